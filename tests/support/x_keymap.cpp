/*
 * Makes the characters of a text typeable on an X display by binding missing ones to unused key
 * codes. The text is decoded to code points, the server's map is read once for the symbols present
 * and the empty codes, and each missing symbol takes the next empty code. Without the X libraries
 * only the text check runs, and the call fails.
 */
#include "tests/support/x_keymap.h"

#include <cstdint>
#include <set>
#include <vector>

#ifdef TRAVONEL_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace travonel_test {

namespace {

// The code points of well-formed UTF-8; false for anything else.
bool CodePoints(const std::string& utf8, std::vector<uint32_t>* out)
{
    for (size_t i = 0; i < utf8.size();) {
        const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(utf8[i + k])); };
        const uint32_t lead = b(0);
        // The lead byte gives the length; a continuation byte such as 0x80 gives 0 and is refused.
        const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (n == 0 || i + n > utf8.size())
            return false;
        // The mask keeps the lead's payload bits: for C3 A9, n is 2, 0xC3 & 0x1F is 3, and 3 << 6
        // | 0x29 gives 0xE9.
        uint32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            if ((b(k) & 0xC0) != 0x80)
                return false;
            c = c << 6 | (b(k) & 0x3F);
        }
        out->push_back(c);
        i += n;
    }
    return true;
}

}  // namespace

bool AddKeysFor(const std::string& display, const std::string& utf8, std::string* error)
{
    std::vector<uint32_t> characters;
    if (!CodePoints(utf8, &characters)) {
        *error = "the text is no UTF-8";
        return false;
    }
#ifndef TRAVONEL_HAVE_X11
    *error = "built without the X libraries";
    return false;
#else
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        *error = "cannot open the display " + display;
        return false;
    }
    int first = 0, last = 0, perKey = 0;
    XDisplayKeycodes(x, &first, &last);
    KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &perKey);
    bool ok = map != nullptr && perKey >= 2;
    std::set<KeySym> present;
    std::vector<int> free;
    for (int code = first; ok && code <= last; ++code) {
        bool empty = true;
        for (int level = 0; level < perKey; ++level) {
            // The map is flat: with first 8 and perKey 7, level 1 of code 10 is index 15.
            const KeySym s = map[(code - first) * perKey + level];
            if (s != NoSymbol) {
                present.insert(s);
                empty = false;
            }
        }
        if (empty)
            free.push_back(code);
    }
    size_t next = 0;
    for (uint32_t c : characters) {
        if (!ok)
            break;
        // Latin-1 has symbols of its own value; every other character the
        // Unicode symbol.
        const KeySym symbol = (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF) ? c : 0x01000000u | c;
        if (present.count(symbol) != 0)
            continue;
        if (next == free.size()) {
            *error = "not enough free keys";
            ok = false;
            break;
        }
        std::vector<KeySym> symbols(static_cast<size_t>(perKey), NoSymbol);
        // Filling the first two levels gives the same symbol with and without Shift.
        symbols[0] = symbols[1] = symbol;
        XChangeKeyboardMapping(x, free[next++], perKey, symbols.data(), 1);
        // A character repeated in the text then takes no second code.
        present.insert(symbol);
    }
    if (map != nullptr)
        XFree(map);
    else
        *error = "no keyboard map";
    // Waits until the server has processed the changes before the connection closes.
    XSync(x, False);
    XCloseDisplay(x);
    return ok;
#endif
}

}  // namespace travonel_test
