#pragma once
// A minimal shell-link image for the tests that follow links: the header,
// then link information only, with a local base path and a common path
// suffix.

#include <cstdint>
#include <string>

namespace travonel_test {

inline std::string MakeShellLink(const std::string& basePath, const std::string& suffix)
{
    auto le32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string link;
    le32(link, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    link.append(reinterpret_cast<const char*>(clsid), 16);
    le32(link, 0x2);  // link information only
    link.append(0x4C - link.size(), '\0');
    const uint32_t baseOffset = 28;
    const uint32_t suffixOffset = baseOffset + static_cast<uint32_t>(basePath.size()) + 1;
    le32(link, suffixOffset + static_cast<uint32_t>(suffix.size()) + 1);
    le32(link, 28);
    le32(link, 1);
    le32(link, 0);
    le32(link, baseOffset);
    le32(link, 0);
    le32(link, suffixOffset);
    link += basePath;
    link.push_back('\0');
    link += suffix;
    link.push_back('\0');
    return link;
}

}  // namespace travonel_test
