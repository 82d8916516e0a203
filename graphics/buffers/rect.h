#pragma once
// cKXRect: {left, top, right, bottom}, right and bottom exclusive.

#include <cstdint>
#include <initializer_list>

struct cKXRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool operator==(const cKXRect&) const = default;
};

// A rectangle of 64-bit edges as a cKXRect; false (out untouched) when an
// edge does not fit in 32 bits.
constexpr bool KXRectFromEdges(int64_t left, int64_t top, int64_t right, int64_t bottom, cKXRect& out)
{
    for (const int64_t v : {left, top, right, bottom}) {
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
    }
    out = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
           static_cast<int32_t>(bottom)};
    return true;
}

// The overlap of a and b and true; {0, 0, 0, 0} and false when they do not overlap.
constexpr bool KXRectIntersect(cKXRect& result, const cKXRect& a, const cKXRect& b)
{
    if (a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom) {
        result = {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                  a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
        return true;
    }
    result = {};
    return false;
}

// Moves the rectangle so its top-left corner is (x, y); the size stays.
constexpr void KXRectMoveTo(cKXRect& rect, int32_t x, int32_t y)
{
    rect.right += x - rect.left;
    rect.bottom += y - rect.top;
    rect.left = x;
    rect.top = y;
}
