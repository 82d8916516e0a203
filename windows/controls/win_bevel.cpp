/*
 * Draws a panel with optional edge lines and hands its messages to the parent window. The setters
 * only store flags and colours, which Draw reads later. Edge colours are kept as 0x00RRGGBB and
 * become native pixels when drawn or asked for. Choosing a raised or sunken look overwrites all
 * four edge colours, so colours of one's own must be set after SetEdgeFlags.
 */
#include "windows/controls/win_bevel.h"

#include "graphics/buffers/buffer.h"
#include "windows/controls/native_color.h"
#include "windows/core/win_style.h"

bool cKXWinBevel::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // The cast matters: the interface is the second base, so its address differs from that of the
    // window part.
    if (iid == kKXIIDWinBevel) {
        *out = static_cast<cKXWinBevelInterface*>(this);
        // The reference belongs to the caller, who has to release it.
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinBevel::DoMessage(const cKXMessage& message)
{
    cKXWin* parent = GetParent();
    if (parent == nullptr)
        return false;
    cKXMessage moved = message;
    if (message.type == kKXWinMsgLeftButtonDown || message.type == kKXWinMsgLeftButtonUp ||
        message.type == kKXWinMsgMouseMove) {
        // The corner is sign-extended before the unsigned addition, so a negative one subtracts by
        // wrapping: with left at -10 a point at 30 becomes 20. With left at 100 a point at 100
        // becomes 200.
        moved.param1 += static_cast<uintptr_t>(static_cast<intptr_t>(GetLeft()));
        moved.param2 += static_cast<uintptr_t>(static_cast<intptr_t>(GetTop()));
    }
    return parent->DoMessage(moved);
}

bool cKXWinBevel::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    // With nowhere to draw, this succeeds only if no flag besides the no-fill one is set.
    if (buffer == nullptr)
        return (mEdgeFlags & ~kKXBevelNoFill) == 0;
    const cKXRect& rect = GetDrawRectRef();
    // A failed lock here skips just the fill; the edges are still tried.
    if ((mEdgeFlags & kKXBevelNoFill) == 0 && buffer->Lock(kKXLockColorFill)) {
        uint8_t r, g, b;
        KXUnpackRGB(GetBackColorValue(), &r, &g, &b);
        buffer->FillRect(RGBToNative(r, g, b), &rect, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    if ((mEdgeFlags & ~kKXBevelNoFill) == 0)
        return true;

    uint32_t native[4];
    for (int i = 0; i < 4; ++i) {
        uint8_t r, g, b;
        KXUnpackRGB(mEdgeColors[i], &r, &g, &b);
        native[i] = RGBToNative(r, g, b);
    }
    if (!buffer->Lock(kKXLockLines))
        return false;
    // Last column and row inside the area: 100 to 400 gives l = 100 and r = 399. With all edges of
    // a raised panel on, only the top left corner stays light, as the dark right and bottom lines
    // come later.
    const int32_t l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    // Later lines overwrite the corners of earlier ones.
    if (mEdgeFlags & kKXBevelEdgeLeft)
        buffer->DrawLine(l, t, l, b, native[0], 1);
    if (mEdgeFlags & kKXBevelEdgeTop)
        buffer->DrawLine(l, t, r, t, native[1], 1);
    if (mEdgeFlags & kKXBevelEdgeRight)
        buffer->DrawLine(r, t, r, b, native[2], 1);
    if (mEdgeFlags & kKXBevelEdgeBottom)
        buffer->DrawLine(l, b, r, b, native[3], 1);
    buffer->Unlock(kKXLockLines);
    return true;
}

// The owner may be gone already, so it is checked with IsWindow before use. False means that
// nobody took the key.
bool cKXWinBevel::SendToOwner(uint32_t type, uint32_t key, uint32_t modifiers)
{
    cKXWin* owner = GetOwner();
    if (owner == nullptr || !IsWindow(owner))
        return false;
    return owner->DoMessage({type, key, modifiers, 0});
}

bool cKXWinBevel::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    return SendToOwner(kKXWinMsgKeyDown, key, modifiers);
}

bool cKXWinBevel::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return SendToOwner(kKXWinMsgKeyUp, key, modifiers);
}

bool cKXWinBevel::SetEdgeFlags(uint8_t flags)
{
    mEdgeFlags = flags;
    // Plain edge flags leave the colours as they were.
    if ((flags & (kKXBevelRaised | kKXBevelSunken)) == 0)
        return true;
    // Used when there is no style service.
    uint16_t dark = 0, light = 0xFFFF;
    if (cKXWinStyle* style = KXGetWinStyle()) {
        dark = style->GetColorNative(kKXBevelStyleDark);
        light = style->GetColorNative(kKXBevelStyleLight);
    }
    // Raised wins when both looks are given.
    if (flags & kKXBevelRaised)
        SetEdgeColorsNative(light, light, dark, dark);
    else
        SetEdgeColorsNative(dark, dark, light, light);
    // A look turns on all four edges and keeps the other bits: 0x10 is stored as 0x1F, 0x50 as
    // 0x5F.
    mEdgeFlags |= kKXBevelEdgesAll;
    return true;
}

void cKXWinBevel::SetEdgeColor(uint32_t index, uint8_t r, uint8_t g, uint8_t b)
{
    // Only the low byte counts: 256 means edge 0, while 4 to 255 change nothing.
    const uint32_t i = index & 0xFF;
    if (i < 4)
        mEdgeColors[i] = KXPackRGB(r, g, b);
}

void cKXWinBevel::SetAllEdgeColors(uint8_t r, uint8_t g, uint8_t b)
{
    for (uint32_t& colour : mEdgeColors)
        colour = KXPackRGB(r, g, b);
}

void cKXWinBevel::SetAllEdgeColorsNative(uint16_t pixel)
{
    uint8_t r, g, b;
    KXUnpackRGB(KXNativeToPackedRGB(pixel), &r, &g, &b);
    SetAllEdgeColors(r, g, b);
}

void cKXWinBevel::SetEdgeColorsNative(uint16_t p0, uint16_t p1, uint16_t p2, uint16_t p3)
{
    const uint16_t pixels[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i)
        mEdgeColors[i] = KXNativeToPackedRGB(pixels[i]);
}

void cKXWinBevel::GetEdgeColorsNative(uint16_t* p0, uint16_t* p1, uint16_t* p2, uint16_t* p3)
{
    uint16_t* outs[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) {
        if (outs[i] != nullptr)
            *outs[i] = KXPackedRGBToNative(mEdgeColors[i]);
    }
}

void cKXWinBevel::GetEdgeColor(uint32_t index, uint8_t* r, uint8_t* g, uint8_t* b)
{
    // On a bad index or a null pointer none of the outputs is written.
    if (index >= 4 || r == nullptr || g == nullptr || b == nullptr)
        return;
    KXUnpackRGB(mEdgeColors[index], r, g, b);
}

bool cKXWinBevel::FitToRect(const cKXRect& rect)
{
    // Shape 0 leaves the area alone and still counts as success.
    if (mShape == 0)
        return true;
    cKXRect area = *GetAreaRect();
    switch (mShape) {
    // These shapes take no edge from the rectangle, but the area still passes the checks below and
    // is set again.
    case 1:
    case 2:
    case 6:
        break;
    case 3:
        area.right = rect.right;
        break;
    case 4:
        area.bottom = rect.bottom;
        break;
    case 5:
        area.left = rect.left;
        area.right = rect.right;
        break;
    default:
        return false;
    }
    // Keeps the area from turning inside out: with top 50 and a new bottom of 20, the bottom
    // becomes 50 and the height 0.
    if (area.bottom < area.top)
        area.bottom = area.top;
    if (area.right < area.left)
        area.right = area.left;
    SetAreaRect(area);
    return true;
}
