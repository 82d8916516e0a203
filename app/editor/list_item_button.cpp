/*
 * Builds the buttons of a picture list and the pictures they show. BuildItemStrip copies one
 * rectangle of an image four times side by side and draws outlines over the copies; AddItemButton
 * gives such a strip to a new button and hands the button to a panel. The button itself narrows
 * its hit test to the part that lies within its parent.
 */
#include "app/editor/list_item_button.h"

#include <new>

#include "app/editor/sliding_panel.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"

bool cListItemButton::ContainsLocalPoint(int32_t x, int32_t y)
{
    cKXWin* parent = GetParent();
    if (parent == nullptr)
        return cKXWin::ContainsLocalPoint(x, y);
    if (!cKXWin::ContainsLocalPoint(x, y))
        return false;
    // LocalToScreen rewrites x and y in place, so the button's own test on the local point has to
    // come first.
    LocalToScreen(&x, &y);
    return parent->ContainsScreenPoint(x, y);
}

bool AddItemButton(cSlidingPanel* panel, uint32_t id, int32_t x, int32_t y, cKXBuffer* strip)
{
    if (panel == nullptr || strip == nullptr)
        return false;
    cKXRect rect;
    strip->GetRect(&rect);
    cListItemButton* item = new (std::nothrow) cListItemButton();
    if (item == nullptr)
        return false;
    cKXWinBtnInterface* button = item;
    // This reference keeps the button alive through the setup; the Release at the end leaves it to
    // the panel.
    button->AddRef();
    button->GetWindow()->SetID(id);
    button->SetDrawStyle(5, strip, &rect);
    button->SizeToContent();
    button->GetWindow()->SetFlag(kKXWinFlagZOrder, false);
    panel->AddItem(button, x, y);
    button->Release();
    return true;
}

bool BuildItemStrip(cKXBuffer* image, const cKXRect& rect, bool framed, cKXBuffer** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    cKXDisplayInterface* display = KXGetDisplaySystem();
    cKXBuffer* strip = nullptr;
    if (image == nullptr || display == nullptr || !display->CreateBuffer(&strip) || strip == nullptr)
        return false;
    // A rectangle from (10, 0) to (42, 32) gives w and h of 32, so a strip of 128 by 32 with frame
    // 2 at 64 to 96.
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    // A rectangle of no width (or an inverted one) makes no strip.
    if (w <= 0 || h <= 0 ||
        !strip->Init(static_cast<uint32_t>(4 * w), static_cast<uint32_t>(h), format, nullptr, 0, 0, 0)) {
        strip->Release();
        return false;
    }
    strip->ClearColorKey();
    if (strip->Lock(kKXLockBlit)) {
        for (int32_t k = 0; k < 4; ++k) {
            const cKXRect frame{k * w, 0, (k + 1) * w, h};
            strip->Blit(image, &rect, &frame, nullptr);
        }
        strip->Unlock(kKXLockBlit);
    }
    const uint32_t dark1 = strip->RGBToPixel(0x3F, 0x3F, 0x3F);
    const uint32_t light1 = strip->RGBToPixel(0x5F, 0x5F, 0x5F);
    const uint32_t dark2 = strip->RGBToPixel(0xBF, 0xBF, 0x00);
    const uint32_t light2 = strip->RGBToPixel(0xDF, 0xDF, 0x00);
    const uint32_t dark3 = strip->RGBToPixel(0x7F, 0x7F, 0x00);
    const uint32_t light3 = strip->RGBToPixel(0xBF, 0xBF, 0x00);
    if (!strip->Lock(kKXLockPixels)) {
        strip->Release();
        return false;
    }
    // Frame k: two dark outlines (the second one pixel in), then a light one
    // a pixel short at the right and bottom.
    auto outline = [&](int32_t k, uint32_t dark, uint32_t light) {
        const cKXRect outer{k * w, 0, (k + 1) * w, h};
        const cKXRect inner{k * w + 1, 1, (k + 1) * w, h};
        const cKXRect shortened{k * w, 0, (k + 1) * w - 1, h - 1};
        strip->FrameRect(&outer, dark, 1);
        strip->FrameRect(&inner, dark, 1);
        // Drawn last, the light outline covers the dark one at the left and top, while the dark
        // lines at the right and bottom stay: for k 1 and w 32 the outer one runs from 32 to 64,
        // the light one from 32 to 63.
        strip->FrameRect(&shortened, light, 1);
    };
    if (framed)
        outline(1, dark1, light1);
    outline(2, dark2, light2);
    outline(3, dark3, light3);
    strip->Unlock(kKXLockPixels);
    *out = strip;
    return true;
}
