#pragma once
// cListItemButton: an item of a tab page's list, an image button in a
// sliding panel whose picture is a strip of four frames made from the
// item's image (plain, and with a coloured frame for its other states).

#include <cstdint>

#include "graphics/buffers/rect.h"
#include "windows/controls/win_btn.h"

class cKXBuffer;
class cSlidingPanel;

class cListItemButton : public cKXWinBtn {
public:
    cListItemButton() = default;
    ~cListItemButton() override = default;

    // Inside the button and, with a parent, inside the parent's screen
    // area too: the hidden part of an item scrolled half out of its panel
    // takes no clicks.
    bool ContainsLocalPoint(int32_t x, int32_t y) override;
};

// Makes an item button of the strip (draw style 5) with the id and adds it
// to the panel at (x, y); the panel keeps it. False for a null panel or
// strip, or when no button could be made.
bool AddItemButton(cSlidingPanel* panel, uint32_t id, int32_t x, int32_t y, cKXBuffer* strip);

// The four-frame strip of the image's rectangle in the display's format:
// frame 0 the image, frames 1 to 3 the image with their outlines (frame 1's
// only when framed). True with a counted strip in out.
bool BuildItemStrip(cKXBuffer* image, const cKXRect& rect, bool framed, cKXBuffer** out);
