#pragma once
// The picture of a plain message box that the host draws itself where the
// window system has no box of its own to offer: a title bar with the
// caption, the text broken into lines, the buttons of the style's set in a
// row below it. Texts are bytes of the process code page.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/glyphs/glyphs.h"
#include "platform/host/message_box.h"

namespace plat::host {

struct MessageBoxButton {
    int answer;
    const char* label;
};
// The buttons of the style's set, left to right; the first is the default.
std::vector<MessageBoxButton> MessageBoxButtons(uint32_t style);
// What Escape or closing the box answers: Cancel or No where the set has
// one, else the only button.
int MessageBoxEscapeAnswer(uint32_t style);

// Colours (0xRRGGBB).
inline constexpr uint32_t kMessageBoxFace = 0xC0C0C0;
inline constexpr uint32_t kMessageBoxFrame = 0x000000;
inline constexpr uint32_t kMessageBoxTitle = 0x000080;
inline constexpr uint32_t kMessageBoxTitleText = 0xFFFFFF;
inline constexpr uint32_t kMessageBoxText = 0x000000;
// Lines of text are broken to fit this width.
inline constexpr int32_t kMessageBoxTextWidth = 420;

struct MessageBoxHit {
    int32_t left, top, right, bottom;  // right and bottom exclusive
    int answer;
};

struct MessageBoxPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, rows top first
    std::vector<MessageBoxHit> buttons;
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False when no face could be opened.
bool DrawMessageBoxPicture(const MessageBoxRequest& request, MessageBoxPicture& out);

// The ink of one line in the box's font (bold for the title), as wide as
// its advances; an empty cell when no face could be opened.
GlyphCell DrawMessageBoxLine(const std::string& text, bool title);

// The text broken into lines no wider than the width in the box's font:
// at blanks (which the break drops) and at line feeds; a word wider than
// the width is broken between characters.
std::vector<std::string> BreakMessageBoxText(const std::string& text, int32_t width);

}  // namespace plat::host
