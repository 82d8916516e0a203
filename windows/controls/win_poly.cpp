/*
 * Paints a rectangle or a polygon into the window's draw buffer. Edge colours are kept as packed
 * RGB and turned into native pixels when drawn. SetPoints stores window-local points and switches
 * Draw to the polygon path, where ScanLineCrossings finds the spans to fill on each line and the
 * edges are drawn afterwards, on top of the fill. Input is not handled here, since DoMessage hands
 * it to the parent.
 */
#include "windows/controls/win_poly.h"

#include <algorithm>
#include <new>

#include "graphics/buffers/buffer.h"
#include "windows/controls/native_color.h"
#include "windows/core/win_style.h"

cKXWinPoly::cKXWinPoly()
{
    InitColors();
}

cKXWinPoly::cKXWinPoly(cKXWinMgr* manager, cWQKeyboardState* keyboardState) : cKXWin(manager, keyboardState)
{
    InitColors();
}

void cKXWinPoly::InitColors()
{
    cKXWinStyle* style = KXGetWinStyle();
    // Without a style the edge colours keep their initial 0, which is black.
    if (style == nullptr)
        return;
    // Each pair is a colour index of SetColor followed by the style's colour id.
    const uint32_t ids[3][2] = {{1, 19}, {2, 20}, {0, 1}};
    for (const auto& [index, id] : ids) {
        uint8_t r = 0, g = 0, b = 0;
        style->GetColor(id, &r, &g, &b);
        SetColor(index, r, g, b);
    }
}

bool cKXWinPoly::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDWinPoly) {
        *out = static_cast<cKXWinPolyInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinPoly::DoMessage(const cKXMessage& message)
{
    cKXWin* parent = GetParent();
    if (parent == nullptr)
        return false;
    // The message is const, so a copy is moved. Shapes nested in one another each add their own
    // offset on the way up.
    cKXMessage moved = message;
    if (KXIsWinMouseMessage(message.type)) {
        // Widening through the signed type lets a negative position subtract: a left of -5 turns
        // 20 into 15 by wrap-around.
        moved.param1 += static_cast<uintptr_t>(static_cast<intptr_t>(GetLeft()));
        moved.param2 += static_cast<uintptr_t>(static_cast<intptr_t>(GetTop()));
    }
    return parent->DoMessage(moved);
}

// --- Colours ------------------------------------------------------------------------

void cKXWinPoly::SetColor(uint32_t index, uint8_t r, uint8_t g, uint8_t b)
{
    // Only the low byte counts, so 0x101 sets edge colour 1.
    switch (index & 0xFF) {
    case 0:
        SetBackColor(r, g, b);
        break;
    case 1:
        mEdgeColor1 = KXPackRGB(r, g, b);
        break;
    case 2:
        mEdgeColor2 = KXPackRGB(r, g, b);
        break;
    default:
        break;
    }
}

void cKXWinPoly::GetColor(uint32_t index, uint8_t* r, uint8_t* g, uint8_t* b)
{
    // One null pointer is enough for nothing to be written; an unknown index also leaves the
    // caller's values as they were.
    if (r == nullptr || g == nullptr || b == nullptr)
        return;
    switch (index) {
    case 0:
        KXUnpackRGB(GetBackColorValue(), r, g, b);
        break;
    case 1:
        KXUnpackRGB(mEdgeColor1, r, g, b);
        break;
    case 2:
        KXUnpackRGB(mEdgeColor2, r, g, b);
        break;
    default:
        break;
    }
}

void cKXWinPoly::SetEdgeColor1Native(uint16_t pixel)
{
    // Stored in the same packed form SetColor uses, so drawing needs only one conversion.
    mEdgeColor1 = KXNativeToPackedRGB(pixel);
}

void cKXWinPoly::SetEdgeColor2Native(uint16_t pixel)
{
    mEdgeColor2 = KXNativeToPackedRGB(pixel);
}

uint16_t cKXWinPoly::GetEdgeColor1Native()
{
    return KXPackedRGBToNative(mEdgeColor1);
}

uint16_t cKXWinPoly::GetEdgeColor2Native()
{
    return KXPackedRGBToNative(mEdgeColor2);
}

uint32_t cKXWinPoly::Native(uint32_t rgb)
{
    uint8_t r, g, b;
    KXUnpackRGB(rgb, &r, &g, &b);
    return RGBToNative(r, g, b);
}

// --- Points -------------------------------------------------------------------------

bool cKXWinPoly::SetPoints(int32_t count, const cKXPolyPoint* points)
{
    // The old points go before the arguments are checked, so a failed call leaves an empty polygon
    // and not the previous shape.
    mPoints.clear();
    mPoints.shrink_to_fit();
    // SetStyle replaces the whole word: flags set after this call must include kKXPolyShape, or
    // Draw goes back to the rectangle.
    mStyle |= kKXPolyShape;
    if (count < 0 || (count > 0 && points == nullptr))
        return false;
    try {
        // A count of 0 is accepted and gives an empty polygon. Running out of memory becomes a
        // false result instead of an exception.
        mPoints.assign(points, points + count);
    } catch (const std::bad_alloc&) {
        mPoints.clear();
        return false;
    }
    return true;
}

void cKXWinPoly::ScanLineCrossings(const std::vector<cKXPolyPoint>& points, int32_t y, std::vector<int32_t>& out)
{
    out.clear();
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const cKXPolyPoint& p1 = points[i];
        // The remainder joins the last point to the first and so closes the polygon.
        const cKXPolyPoint& p2 = points[(i + 1) % n];
        if (p1.y == p2.y) {
            if (p1.y != y)
                continue;
            // A horizontal edge counts once when both neighbours lie on the
            // same side of it (a peak or a valley), else not at all.
            const int32_t a = points[(i + n - 1) % n].y;
            const int32_t b = points[(i + 2) % n].y;
            if ((a < y && b < y) || (a > y && b > y))
                out.push_back(std::min(p1.x, p2.x));
            continue;
        }
        // A side that runs through a vertex at y is therefore counted once, by the edge that
        // starts there, and not twice.
        if (p2.y == y)
            continue;  // the end point is the next edge's start
        if ((p1.y < y && p2.y < y) || (p1.y > y && p2.y > y))
            continue;
        if (p1.y == y) {
            out.push_back(p1.x);
            continue;
        }
        // 64 bits: no overflow on far-off points; truncates toward zero.
        const int64_t x = static_cast<int64_t>(p1.x) + (static_cast<int64_t>(p2.x) - p1.x) *
                                                           (static_cast<int64_t>(y) - p1.y) /
                                                           (static_cast<int64_t>(p2.y) - p1.y);
        out.push_back(static_cast<int32_t>(x));
    }
    // Edges come in point order, but the fill pairs crossings from left to right.
    std::sort(out.begin(), out.end());
}

// --- Drawing ------------------------------------------------------------------------

bool cKXWinPoly::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return false;
    const cKXRect& rect = GetDrawRectRef();
    return (mStyle & kKXPolyShape) ? DrawPolygon(*buffer, rect) : DrawRectangle(*buffer, rect);
}

bool cKXWinPoly::DrawRectangle(cKXBuffer& buffer, const cKXRect& rect)
{
    // The fill has to come first or it would cover the frame; if its lock fails, the frame is not
    // drawn either.
    if (mStyle & kKXPolyFill) {
        if (!buffer.Lock(kKXLockColorFill))
            return false;
        buffer.FillRect(Native(GetBackColorValue()), &rect, nullptr);
        buffer.Unlock(kKXLockColorFill);
    }
    const uint32_t c1 = Native(mEdgeColor1), c2 = Native(mEdgeColor2);
    // The first colour goes to the top and left, the second to the bottom and right. The frame is
    // drawn even with no edge flag set, then in colour 1 throughout.
    uint32_t first = c1, second = c1;
    if (mStyle & kKXPolyEdgeTwoTone)
        second = c2;
    else if (mStyle & kKXPolyEdgeTwoToneSwapped)
        first = c2;
    if (!buffer.Lock(kKXLockLines))
        return false;
    const int32_t l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    buffer.DrawLine(l, t, r, t, first, 1);
    buffer.DrawLine(l, t, l, b, first, 1);
    buffer.DrawLine(r, t, r, b, second, 1);
    buffer.DrawLine(l, b, r, b, second, 1);
    buffer.Unlock(kKXLockLines);
    return true;
}

bool cKXWinPoly::DrawPolygon(cKXBuffer& buffer, const cKXRect& rect)
{
    const int32_t left = rect.left, top = rect.top;
    // Fewer than three points enclose no area; they can still get edges below.
    if ((mStyle & kKXPolyFill) && mPoints.size() >= 3) {
        if (!buffer.Lock(kKXLockLines))
            return false;
        const uint32_t fill = Native(GetBackColorValue());
        const int32_t lines = rect.bottom - rect.top;
        for (int32_t y = 0; y < lines; ++y) {
            ScanLineCrossings(mPoints, y, mCrossings);
            // Even-odd filling: crossings 2, 8, 12, 15 fill 2 to 8 and 12 to 15 and leave the gap
            // between. A last crossing without a partner is passed over.
            for (size_t i = 0; i + 1 < mCrossings.size(); i += 2) {
                const int32_t a = mCrossings[i], b = mCrossings[i + 1];
                if (a != b)
                    buffer.DrawLine(left + a, top + y, left + b, top + y, fill, 1);
            }
        }
        buffer.Unlock(kKXLockLines);
    }
    if ((mStyle & kKXPolyEdgeMask) == 0 || mPoints.empty())
        return true;
    const uint32_t c1 = Native(mEdgeColor1), c2 = Native(mEdgeColor2);
    if (!buffer.Lock(kKXLockLines))
        return false;
    const size_t n = mPoints.size();
    for (size_t i = 0; i < n; ++i) {
        const cKXPolyPoint& p1 = mPoints[i];
        const cKXPolyPoint& p2 = mPoints[(i + 1) % n];
        // The direction of travel picks the colour, so the order of the points matters. A square
        // listed counter-clockwise on screen goes down its left side and leftward along its top,
        // and both get colour 1 in two-tone mode, as in the rectangle; listed clockwise, they get
        // colour 2.
        const bool downOrLeft = p2.y > p1.y || (p2.y == p1.y && p2.x < p1.x);
        uint32_t colour = c1;
        if (mStyle & kKXPolyEdgeTwoTone)
            colour = downOrLeft ? c1 : c2;
        else if (mStyle & kKXPolyEdgeTwoToneSwapped)
            colour = downOrLeft ? c2 : c1;
        buffer.DrawLine(left + p1.x, top + p1.y, left + p2.x, top + p2.y, colour, 1);
    }
    buffer.Unlock(kKXLockLines);
    return true;
}
