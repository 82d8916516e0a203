// The rectangle helpers on their own: overlap, moving, and 64-bit edges.

#include "graphics/buffers/rect.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// True means that the four edge comparisons passed, not that the overlap has an area: an empty
// rect inside another one counts. On false the result is all zeros.
TEST(Rect, IntersectTakesTheOverlapOrClearsTheResult)
{
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    const struct {
        const char* name;
        cKXRect a, b;
        bool overlap;
        cKXRect result;
    } cases[] = {
        {"crossing", {0, 0, 10, 10}, {5, 3, 15, 8}, true, {5, 3, 10, 8}},
        {"the other way round", {5, 3, 15, 8}, {0, 0, 10, 10}, true, {5, 3, 10, 8}},
        {"one inside the other", {0, 0, 10, 10}, {2, 2, 4, 4}, true, {2, 2, 4, 4}},
        {"the same", {1, 2, 3, 4}, {1, 2, 3, 4}, true, {1, 2, 3, 4}},
        {"negative corners", {-8, -6, -2, -1}, {-4, -10, 0, -3}, true, {-4, -6, -2, -3}},
        {"one pixel", {0, 0, 5, 5}, {4, 4, 9, 9}, true, {4, 4, 5, 5}},
        // Right and bottom are exclusive: touching edges do not overlap.
        {"touching on the right", {0, 0, 5, 5}, {5, 0, 9, 5}, false, {}},
        {"touching at the bottom", {0, 0, 5, 5}, {0, 5, 5, 9}, false, {}},
        {"touching on the left", {5, 0, 9, 5}, {0, 0, 5, 5}, false, {}},
        {"touching at the top", {0, 5, 5, 9}, {0, 0, 5, 5}, false, {}},
        {"apart", {0, 0, 2, 2}, {7, 7, 9, 9}, false, {}},
        {"overlapping columns only", {0, 0, 5, 5}, {2, 6, 4, 8}, false, {}},
        // An empty rectangle inside the other still passes the four tests.
        {"an empty one inside", {2, 2, 2, 4}, {0, 0, 5, 5}, true, {2, 2, 2, 4}},
        {"the whole range", {kMin, kMin, kMax, kMax}, {-3, 4, 7, 9}, true, {-3, 4, 7, 9}},
        {"at the ends of the range", {kMin, kMin, kMin + 2, kMin + 2}, {kMax - 2, kMax - 2, kMax, kMax}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with sevens so that a result left unwritten on false would show.
        cKXRect result{7, 7, 7, 7};
        EXPECT_EQ(KXRectIntersect(result, c.a, c.b), c.overlap);
        EXPECT_EQ(result, c.result);
        // The result may be one of the inputs, as callers cut a rectangle in place.
        cKXRect inPlace = c.a;
        // When the result is also an input, an edge already written must not be read again as if
        // it were the old one. Both input positions are tried for that reason.
        EXPECT_EQ(KXRectIntersect(inPlace, inPlace, c.b), c.overlap);
        EXPECT_EQ(inPlace, c.result);
        inPlace = c.b;
        EXPECT_EQ(KXRectIntersect(inPlace, c.a, inPlace), c.overlap);
        EXPECT_EQ(inPlace, c.result);
    }
    // Evaluated during compilation, so the build breaks if KXRectIntersect stops being usable in
    // constant expressions.
    static_assert([] {
        cKXRect r;
        return KXRectIntersect(r, {0, 0, 4, 4}, {2, 2, 6, 6}) && r == cKXRect{2, 2, 4, 4};
    }());
}

// The target is the new top left corner, not an offset. Width 5 and height 8 carry over, so -4 + 5
// = 1 and 20 + 8 = 28, and a second move to the same place changes nothing.
TEST(Rect, MoveToKeepsTheSize)
{
    cKXRect r{2, 3, 7, 11};
    KXRectMoveTo(r, -4, 20);
    EXPECT_EQ(r, (cKXRect{-4, 20, 1, 28}));
    KXRectMoveTo(r, -4, 20);
    EXPECT_EQ(r, (cKXRect{-4, 20, 1, 28}));
}

TEST(Rect, EdgesOf64BitsBecomeARectOnlyWhenTheyFit)
{
    cKXRect r{1, 1, 1, 1};
    EXPECT_TRUE(KXRectFromEdges(INT32_MIN, -1, INT32_MAX, 0, r));
    EXPECT_EQ(r, (cKXRect{INT32_MIN, -1, INT32_MAX, 0}));
    // Each row has a single edge out of range, so the four checks are tried one at a time. 2^40
    // cut to 32 bits is 0 and would look valid, so the range has to be tested before narrowing.
    const int64_t beyond[][4] = {{int64_t{INT32_MIN} - 1, 0, 0, 0},
                                 {0, int64_t{INT32_MAX} + 1, 0, 0},
                                 {0, 0, int64_t{1} << 40, 0},
                                 {0, 0, 0, -(int64_t{1} << 40)}};
    for (const auto& e : beyond) {
        EXPECT_FALSE(KXRectFromEdges(e[0], e[1], e[2], e[3], r));
        EXPECT_EQ(r, (cKXRect{INT32_MIN, -1, INT32_MAX, 0})) << "left as it was";
    }
}

}  // namespace
