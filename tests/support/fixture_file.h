#pragma once
// The bytes of a file under tests/fixtures (TRAVONEL_FIXTURES), by its path
// relative to that folder; empty when it cannot be read.

#include <fstream>
#include <iterator>
#include <string>

namespace travonel_test {

inline std::string FixtureFileBytes(const std::string& relative)
{
    std::string path = TRAVONEL_FIXTURES "/";
    path.append(relative);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace travonel_test
