#pragma once
// A keyboard of the test's X server that has a key for every character of
// a text: keys without a symbol get the characters the map lacks, on both
// of their levels, so that xdotool types them as a keyboard of that
// layout would, without binding a key of its own for each character (a
// binding that it takes back before the program has read the key, so the
// character is lost).

#include <string>

namespace travonel_test {

// False, with the reason, when the display cannot be reached or there are
// not enough free keys.
bool AddKeysFor(const std::string& display, const std::string& utf8, std::string* error);

}  // namespace travonel_test
