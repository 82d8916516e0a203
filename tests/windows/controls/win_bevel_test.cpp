// The bevel panel on the memory display: its edge flags and colours, the
// pixels it draws and the messages it hands to its parent.
#include <string>
#include <vector>

#include "tests/windows/win_program_fixture.h"
#include "tests/windows/win_fixture.h"
#include "windows/controls/win_bevel.h"

namespace travonel_test {
namespace {

// These tests check a bevel panel in two ways. Some build it on the stack without a parent and
// read its getters straight back; others add it to a window, then paint it and read single pixels
// or route mouse messages through the manager. Edges are numbered 0 left, 1 top, 2 right and 3
// bottom, the same order as the low four flag bits. Expected colours come in two forms that must
// not be mixed: 0xRRGGBB values for the getters and Native() pixels for what is drawn.
constexpr uint32_t kDark = 0x404040;   // style colour 19
constexpr uint32_t kLight = 0xC0C0C0;  // style colour 20

// Packs one edge's three components into 0xRRGGBB so that a single comparison covers them. The
// components start at zero, so an index that the getter ignores reads as black.
uint32_t EdgeColor(cKXWinBevel& bevel, uint32_t index)
{
    uint8_t r = 0, g = 0, b = 0;
    bevel.GetEdgeColor(index, &r, &g, &b);
    return static_cast<uint32_t>(r) << 16 | g << 8 | b;
}

class cBevel : public cWinProgramTest {
protected:
    // The panel is attached to the root window and stays there when the test body ends, so callers
    // must not delete the pointer they get.
    cKXWinBevel* AddBevel(cKXRect area)
    {
        cKXWinBevel* bevel = new cKXWinBevel(mMgr, mMgr->GetKeyboardState());
        bevel->SetAreaRect(area);
        EXPECT_TRUE(Root()->AddChild(bevel));
        return bevel;
    }
    // The recording window holds the address of this vector, so it belongs to the fixture and not
    // to a test body that ends while the window still exists.
    std::vector<std::string> mLog;
};

TEST_F(cBevel, SetEdgeFlagsTakesTheStyleColoursForRaisedAndSunken)
{
    struct Case {
        uint8_t flags;
        uint8_t stored;
        // leftTop is expected on edges 0 and 1, rightBottom on edges 2 and 3.
        uint32_t leftTop, rightBottom;
    };
    // Bit 0x10 (raised) or 0x20 (sunken) also turns on all four edge bits: 0x10 is stored as 0x10
    // | 0x0F = 0x1F.
    const Case cases[] = {
        {0x10, 0x1F, kLight, kDark},
        {0x30, 0x3F, kLight, kDark},  // raised wins
        {0x20, 0x2F, kDark, kLight},
        {0x05, 0x05, 0x123456, 0x123456},  // plain bits keep the colours
    };
    // The style colours pass through the display's 16-bit pixels.
    auto shown = [this](uint32_t rgb) {
        // This colour was set by components and never became a pixel, so it must come back
        // exactly.
        if (rgb == 0x123456)
            return rgb;
        // A 16-bit pixel cannot hold 24 bits of colour, so the expected value takes the same round
        // trip as the style colour.
        uint8_t r, g, b;
        mDisplay->PixelToRGB(static_cast<uint16_t>(Native(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)), &r, &g, &b);
        return static_cast<uint32_t>(r) << 16 | g << 8 | b;
    };
    for (const Case& c : cases) {
        cKXWinBevel bevel(mMgr, mMgr->GetKeyboardState());
        // A colour unlike both style colours shows whether SetEdgeFlags replaced it or left it
        // alone.
        bevel.SetAllEdgeColors(0x12, 0x34, 0x56);
        EXPECT_TRUE(bevel.SetEdgeFlags(c.flags));
        EXPECT_EQ(bevel.GetEdgeFlags(), c.stored);
        EXPECT_EQ(EdgeColor(bevel, 0), shown(c.leftTop)) << int(c.flags);
        EXPECT_EQ(EdgeColor(bevel, 1), shown(c.leftTop));
        EXPECT_EQ(EdgeColor(bevel, 2), shown(c.rightBottom));
        EXPECT_EQ(EdgeColor(bevel, 3), shown(c.rightBottom));
    }
}

TEST_F(cBevel, EdgeColourIndexesOutsideZeroToThreeChangeNothing)
{
    cKXWinBevel bevel(mMgr, mMgr->GetKeyboardState());
    bevel.SetEdgeColor(4, 255, 0, 0);
    // 0x102 & 0xFF is 2, so the blue lands on the right edge.
    bevel.SetEdgeColor(0x102, 0, 0, 255);  // only the low byte counts
    EXPECT_EQ(EdgeColor(bevel, 0), 0u);
    EXPECT_EQ(EdgeColor(bevel, 2), 0x0000FFu);
    // Three sevens add up to 21 only if the getter left its outputs alone, as zeros or a real edge
    // colour would not.
    uint8_t r = 7, g = 7, b = 7;
    bevel.GetEdgeColor(4, &r, &g, &b);
    EXPECT_EQ(r + g + b, 21);
    EXPECT_TRUE(bevel.TestEdgeFlags(0xFF) == false);

    // Native colours round-trip through the display's pixels.
    bevel.SetEdgeColorsNative(static_cast<uint16_t>(Native(255, 0, 0)), static_cast<uint16_t>(Native(0, 255, 0)),
                              static_cast<uint16_t>(Native(0, 0, 255)), static_cast<uint16_t>(Native(255, 255, 255)));
    uint16_t p[4] = {};
    bevel.GetEdgeColorsNative(&p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0], Native(255, 0, 0));
    EXPECT_EQ(p[3], Native(255, 255, 255));
    EXPECT_EQ(EdgeColor(bevel, 1), 0x00FF00u);
}

TEST_F(cBevel, APanelDrawsItsFillAndFourEdgesPixelExact)
{
    cKXWinBevel* bevel = AddBevel({10, 10, 110, 40});
    bevel->SetBackColor(0, 0, 128);
    bevel->SetEdgeColor(0, 255, 0, 0);
    bevel->SetEdgeColor(1, 0, 255, 0);
    bevel->SetEdgeColor(2, 0, 0, 255);
    bevel->SetEdgeColor(3, 255, 255, 0);
    // Without 0x10 or 0x20 the flags leave the four colours set above in place.
    bevel->SetEdgeFlags(0x0F);
    const uint32_t clear = Native(9, 9, 9);
    Paint(clear);
    const uint32_t left = Native(255, 0, 0), top = Native(0, 255, 0), right = Native(0, 0, 255),
                   bottom = Native(255, 255, 0), fill = Native(0, 0, 128);
    // The area's right and bottom are exclusive, so the edges lie at x 109 and y 39. Both loops
    // leave out the corners, where two edges meet.
    for (int32_t y = 11; y < 39; ++y) {
        EXPECT_EQ(Pixel(10, y), left) << y;
        EXPECT_EQ(Pixel(109, y), right) << y;
    }
    for (int32_t x = 11; x < 109; ++x) {
        EXPECT_EQ(Pixel(x, 10), top) << x;
        EXPECT_EQ(Pixel(x, 39), bottom) << x;
    }
    // Later lines overwrite the corners of earlier ones.
    EXPECT_EQ(Pixel(10, 10), top);
    // The corners fix the drawing order as left, top, right, bottom: right covers top here, and
    // bottom covers both sides below.
    EXPECT_EQ(Pixel(109, 10), right);
    EXPECT_EQ(Pixel(10, 39), bottom);
    EXPECT_EQ(Pixel(109, 39), bottom);
    EXPECT_EQ(Pixel(11, 11), fill);
    EXPECT_EQ(Pixel(108, 38), fill);
    for (auto [x, y] : {std::pair{9, 10}, {110, 10}, {10, 9}, {10, 40}, {110, 40}})
        EXPECT_EQ(Pixel(x, y), clear) << x << "," << y;
}

TEST_F(cBevel, NoFillLeavesTheBackgroundAndOnlySetEdgesAreDrawn)
{
    cKXWinBevel* bevel = AddBevel({10, 10, 110, 40});
    bevel->SetBackColor(0, 0, 128);
    bevel->SetAllEdgeColors(255, 0, 0);
    const uint32_t clear = Native(9, 9, 9), red = Native(255, 0, 0);

    // 0x40 turns the fill off, and with no edge bit set the panel leaves no pixel at all.
    bevel->SetEdgeFlags(0x40);
    Paint(clear);
    EXPECT_EQ(Pixel(10, 10), clear);
    EXPECT_EQ(Pixel(50, 20), clear);
    EXPECT_EQ(Pixel(109, 39), clear);

    // Adding bit 0 brings back the left edge alone, one pixel wide and including both corner rows.
    bevel->SetEdgeFlags(0x41);
    Paint(clear);
    EXPECT_EQ(Pixel(10, 10), red);
    EXPECT_EQ(Pixel(10, 39), red);
    EXPECT_EQ(Pixel(11, 10), clear);
    EXPECT_EQ(Pixel(50, 20), clear);

    // With 0x40 gone the fill returns, and it reaches the outermost pixels because no edge covers
    // them.
    bevel->SetEdgeFlags(0);
    Paint(clear);
    EXPECT_EQ(Pixel(10, 10), Native(0, 0, 128));
}

TEST_F(cBevel, LeftButtonAndMovePointsReachTheParentInItsCoordinates)
{
    // The parent sits at the origin, so its coordinates equal the routed ones. The panel starts at
    // 20,30, which makes the point 25,35 its own 5,5.
    cRecordingWin* parent = new cRecordingWin(mMgr, &mLog, 7);
    parent->SetAreaRect({0, 0, 400, 300});
    Root()->AddChild(parent);
    cKXWinBevel* bevel = new cKXWinBevel(mMgr, mMgr->GetKeyboardState());
    bevel->SetAreaRect({20, 30, 120, 80});
    parent->AddChild(bevel);
    for (uint32_t type : {kKXWinMsgLeftButtonDown, kKXWinMsgRightButtonDown, kKXWinMsgLeftButtonUp,
                          kKXWinMsgRightButtonUp, kKXWinMsgMouseMove})
        mMgr->RouteMouseMessage({type, KXWinPointWord(25), KXWinPointWord(35), 0});
    // Right buttons keep the panel's own coordinates.
    const std::vector<std::string> expected = {"w7 ldown 25,35 bits 0", "w7 rdown 5,5 bits 0",
                                               "w7 lup 25,35 bits 0", "w7 rup 5,5 bits 0",
                                               "w7 move 25,35 bits 0"};
    std::vector<std::string> mouse;
    // The parent may log other messages too, so only the mouse lines are kept, in their order of
    // arrival.
    for (const std::string& line : mLog) {
        if (line.find("down") != std::string::npos || line.find("up ") != std::string::npos ||
            line.find("move") != std::string::npos)
            mouse.push_back(line);
    }
    EXPECT_EQ(mouse, expected);

    // With no parent to pass the press to, the panel reports it as not handled.
    cKXWinBevel alone(mMgr, mMgr->GetKeyboardState());
    EXPECT_FALSE(alone.DoMessage({kKXWinMsgLeftButtonDown, 1, 1, 0}));
}

TEST_F(cBevel, FitToRectMovesTheEdgesTheShapeNames)
{
    struct Case {
        uint8_t shape;
        cKXRect area;
        bool answer;
        cKXRect result;
    };
    const cKXRect target{0, 0, 300, 200};
    // Shape 3 stretches the right edge to the target, 4 the bottom, and 5 both left and right; 0
    // and 1 succeed without moving anything.
    const Case cases[] = {
        {0, {10, 50, 60, 52}, true, {10, 50, 60, 52}},
        {1, {10, 50, 60, 52}, true, {10, 50, 60, 52}},
        {3, {10, 50, 60, 52}, true, {10, 50, 300, 52}},
        {4, {10, 50, 60, 52}, true, {10, 50, 60, 200}},
        {4, {10, 250, 60, 252}, true, {10, 250, 60, 250}},  // bottom above top: made equal
        {5, {10, 50, 60, 52}, true, {0, 50, 300, 52}},
        {7, {10, 50, 60, 52}, false, {10, 50, 60, 52}},
    };
    for (const Case& c : cases) {
        cKXWinBevel bevel(mMgr, mMgr->GetKeyboardState());
        bevel.SetAreaRect(c.area);
        // SetShape accepts and stores even 7; it is FitToRect that refuses it, leaving the area as
        // it was.
        EXPECT_TRUE(bevel.SetShape(c.shape));
        EXPECT_EQ(bevel.GetShape(), c.shape);
        EXPECT_EQ(bevel.FitToRect(target), c.answer) << int(c.shape);
        EXPECT_EQ(*bevel.GetAreaRect(), c.result) << int(c.shape);
    }
}

TEST_F(cBevel, TheInterfacePartSharesTheWindowsCount)
{
    cKXWinBevel* bevel = AddBevel({0, 0, 10, 10});
    cKXWinBevelInterface* face = nullptr;
    ASSERT_TRUE(bevel->QueryInterface(kKXIIDWinBevel, reinterpret_cast<void**>(&face)));
    EXPECT_EQ(face->GetWindow(), bevel);
    cKXWin* window = nullptr;
    ASSERT_TRUE(face->QueryInterface(kKXIIDWin, reinterpret_cast<void**>(&window)));
    EXPECT_EQ(window, bevel);
    // Each successful query added a reference, so these two releases pay back exactly those, and
    // the panel must still be a live window afterwards.
    window->Release();
    face->Release();
    EXPECT_TRUE(mMgr->IsWindow(bevel));
}

}  // namespace
}  // namespace travonel_test
