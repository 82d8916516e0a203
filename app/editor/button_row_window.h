#pragma once
// cButtonRowWindow: a plain window holding a row of image buttons side by
// side at its top edge, sized to them, that passes their clicks to its own
// parent. The tab panel builds one per tab for the common tools.

#include <cstdint>

#include "foundation/text/string_object.h"
#include "windows/core/win.h"

class cKXBuffer;

class cButtonRowWindow : public cKXWin {
public:
    cButtonRowWindow() = default;
    ~cButtonRowWindow() override = default;

    // Button clicks go on to the parent; every other notification of the
    // buttons stops here.
    bool DoMessage(const cKXMessage& message) override;

    // A draw-style-3 button of the image behind the others; the result of
    // adding it as a child, false for a null image or no button.
    virtual bool AddButton(uint32_t id, cKXBuffer* image, const cWQStringInterface& tip);
    // The buttons in the order of adding, touching, at the top; the row as
    // wide as their sum and as high as the highest.
    virtual bool LayoutRow();
    // Sizes the row to 0 x 0 and moves nothing.
    virtual bool CollapseLayout();
};
