// The polygon window: its even-odd scan-line fill, its edges in one or two
// colours, the rectangle mode and the messages it hands to its parent.
#include <string>
#include <vector>

#include "tests/windows/win_program_fixture.h"
#include "tests/windows/win_fixture.h"
#include "windows/controls/win_poly.h"

namespace travonel_test {
namespace {

using Points = std::vector<cKXPolyPoint>;

TEST(PolyScanLine, CrossingsOfTheTrianglesAndTheirVertices)
{
    struct Case {
        Points points;
        int32_t y;
        std::vector<int32_t> crossings;
    };
    const Points apexUp = {{5, 0}, {10, 10}, {0, 10}};
    const Points apexDown = {{0, 0}, {10, 0}, {5, 10}};
    const Case cases[] = {
        {apexUp, 0, {5}},       // the apex: one crossing, nothing drawn
        {apexUp, 5, {2, 7}},    // 5 + 5*5/10 and 0 + 5*(-5)/(-10), truncated
        {apexUp, 10, {0, 0}},   // the bottom edge and the edge starting at (0, 10)
        {apexUp, 11, {}},
        {apexUp, -1, {}},
        {apexDown, 0, {0, 10}},
        {apexDown, 9, {5, 6}},  // 10 + (-45 / 10) and 5 + (5 / -10)
        {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, 0, {0, 10}},  // a flat top between two downward edges
        {{{0, 0}, {10, 0}, {10, 5}, {20, -5}}, 0, {10, 15}},  // a flat edge with one side up, one down: none
        {{{0, 0}, {-7, 9}, {3, 9}}, 4, {-3, 2}},  // -28 / 9 and 3 + 15 / -9, toward zero
    };
    std::vector<int32_t> out;
    for (const Case& c : cases) {
        cKXWinPoly::ScanLineCrossings(c.points, c.y, out);
        EXPECT_EQ(out, c.crossings) << "y " << c.y;
    }
    // Far-off points do not overflow.
    cKXWinPoly::ScanLineCrossings({{0, 0}, {2000000000, 2000000000}, {0, 2000000000}}, 1000000000, out);
    EXPECT_EQ(out, (std::vector<int32_t>{0, 1000000000}));
}

class cPoly : public cWinProgramTest {
protected:
    cKXWinPoly* AddPoly(cKXRect area, cKXWin* parent = nullptr)
    {
        cKXWinPoly* poly = new cKXWinPoly(mMgr, mMgr->GetKeyboardState());
        poly->SetAreaRect(area);
        EXPECT_TRUE((parent != nullptr ? parent : Root())->AddChild(poly));
        return poly;
    }
    // The pixels of a window-local row from x0 to x1 as letters: F fill,
    // 1 / 2 edge colours, . the cleared background, ? anything else.
    std::string Row(cKXWinPoly* poly, int32_t y, int32_t x0, int32_t x1)
    {
        std::string s;
        for (int32_t x = x0; x <= x1; ++x) {
            const uint32_t p = Pixel(poly->GetLeft() + x, poly->GetTop() + y);
            s += p == mFill ? 'F' : p == mEdge1 ? '1' : p == mEdge2 ? '2' : p == mClear ? '.' : '?';
        }
        return s;
    }
    void Colour(cKXWinPoly* poly)
    {
        poly->SetColor(0, 0, 0, 200);
        poly->SetColor(1, 255, 0, 0);
        poly->SetColor(2, 0, 255, 0);
        mFill = Native(0, 0, 200);
        mEdge1 = Native(255, 0, 0);
        mEdge2 = Native(0, 255, 0);
    }
    uint32_t mClear = 0, mFill = 0, mEdge1 = 0, mEdge2 = 0;
    std::vector<std::string> mLog;
    void SetUp() override
    {
        cWinProgramTest::SetUp();
        mClear = Native(9, 9, 9);
    }
};

TEST_F(cPoly, ANewWindowTakesTheStyleColoursAndDrawsAOneColourFrame)
{
    cKXWinPoly* poly = AddPoly({100, 100, 110, 106});
    EXPECT_EQ(poly->GetStyle(), kKXPolyEdgeSingle);
    uint8_t r = 0, g = 0, b = 0;
    poly->GetColor(1, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{64, 64, 64}));
    poly->GetColor(2, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{192, 192, 192}));
    r = g = b = 7;
    poly->GetColor(3, &r, &g, &b);
    EXPECT_EQ(r + g + b, 21);
    mEdge1 = Native(64, 64, 64);
    mFill = 0xFFFFFFFF;
    mEdge2 = 0xFFFFFFFE;
    Paint(mClear);
    EXPECT_EQ(Row(poly, 0, -1, 10), ".1111111111.");
    EXPECT_EQ(Row(poly, 3, -1, 10), ".1........1.");
    EXPECT_EQ(Row(poly, 5, -1, 10), ".1111111111.");
    EXPECT_EQ(Row(poly, 6, -1, 10), "............");
}

TEST_F(cPoly, RectangleModeTwoToneAndFill)
{
    struct Case {
        uint32_t style;
        std::vector<std::string> rows;  // local rows 0, 2, 4 from x -1 to 6
    };
    const Case cases[] = {
        // Top and left in the first colour, then right and bottom in the second.
        {0x2, {".111112.", ".1....2.", ".222222."}},
        {0x6, {".111112.", ".1....2.", ".222222."}},  // 0x2 wins
        {0x4, {".222221.", ".2....1.", ".111111."}},
        {0x20, {".111111.", ".1FFFF1.", ".111111."}},  // fill without points, frame still drawn
        {0x0, {".111111.", ".1....1.", ".111111."}},   // the frame whatever the edge bits
    };
    for (const Case& c : cases) {
        cKXWinPoly* poly = AddPoly({50, 60, 56, 65});
        Colour(poly);
        poly->SetStyle(c.style);
        Paint(mClear);
        EXPECT_EQ((std::vector<std::string>{Row(poly, 0, -1, 6), Row(poly, 2, -1, 6), Row(poly, 4, -1, 6)}), c.rows)
            << std::hex << c.style;
        mMgr->DestroyWindow(poly);
    }
}

TEST_F(cPoly, TheTriangleIsFilledEvenOddAndItsEdgesDrawnOnTop)
{
    cKXWinPoly* poly = AddPoly({200, 100, 211, 111});  // 11 pixels high
    Colour(poly);
    const Points triangle = {{5, 0}, {10, 10}, {0, 10}};
    poly->SetStyle(kKXPolyFill);
    ASSERT_TRUE(poly->SetPoints(3, triangle.data()));
    EXPECT_EQ(poly->GetStyle(), kKXPolyFill | kKXPolyShape);
    Paint(mClear);
    EXPECT_EQ(Row(poly, 0, -1, 11), ".............");  // one crossing
    EXPECT_EQ(Row(poly, 5, -1, 11), "...FFFFFF....");  // x 2 to 7
    EXPECT_EQ(Row(poly, 10, -1, 11), ".............");  // crossings 0 and 0

    poly->SetStyle(kKXPolyFill | kKXPolyShape | kKXPolyEdgeSingle);
    Paint(mClear);
    EXPECT_EQ(Row(poly, 0, 4, 6), ".1.");
    EXPECT_EQ(Row(poly, 10, -1, 11), ".11111111111.");
    const std::string middle = Row(poly, 5, -1, 11);
    EXPECT_EQ(middle.find_first_not_of(".1F"), std::string::npos) << middle;
    EXPECT_EQ(middle.substr(5, 3), "FFF");  // x 4 to 6 lie inside both edges

    // Without 0x10 the window draws its rectangle again; the points stay.
    poly->SetStyle(kKXPolyEdgeSingle);
    Paint(mClear);
    EXPECT_EQ(Row(poly, 5, -1, 11), ".1.........1.");
    EXPECT_EQ(poly->GetPoints().size(), 3u);
}

TEST_F(cPoly, AFlatTopIsFilledAndTwoPointsAreNotFilled)
{
    cKXWinPoly* poly = AddPoly({300, 100, 311, 111});
    Colour(poly);
    const Points apexDown = {{0, 0}, {10, 0}, {5, 10}};
    poly->SetStyle(kKXPolyFill);
    poly->SetPoints(3, apexDown.data());
    Paint(mClear);
    EXPECT_EQ(Row(poly, 0, -1, 11), ".FFFFFFFFFFF.");  // x 0 to 10

    const Points two = {{0, 0}, {10, 10}};
    poly->SetStyle(kKXPolyFill | kKXPolyEdgeSingle);
    poly->SetPoints(2, two.data());
    Paint(mClear);
    EXPECT_EQ(Row(poly, 5, -1, 11), "......1......");
    EXPECT_EQ(Row(poly, 0, -1, 1), ".1.");
}

TEST_F(cPoly, TwoToneEdgesFollowTheirDirection)
{
    cKXWinPoly* poly = AddPoly({400, 100, 411, 111});
    Colour(poly);
    // Counter-clockwise on screen from the top-left corner.
    const Points square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    poly->SetStyle(kKXPolyEdgeTwoTone);
    poly->SetPoints(4, square.data());
    Paint(mClear);
    EXPECT_EQ(Row(poly, 0, 1, 9), "111111111");   // top: leftward
    EXPECT_EQ(Row(poly, 10, 1, 9), "222222222");  // bottom: rightward
    EXPECT_EQ(Row(poly, 5, -1, 11), ".1.........2.");
    poly->SetStyle(kKXPolyEdgeTwoToneSwapped | kKXPolyShape);
    Paint(mClear);
    EXPECT_EQ(Row(poly, 5, -1, 11), ".2.........1.");
}

TEST_F(cPoly, BadPointListsLeaveNoPoints)
{
    cKXWinPoly poly(mMgr, mMgr->GetKeyboardState());
    const Points one = {{1, 1}};
    ASSERT_TRUE(poly.SetPoints(1, one.data()));
    EXPECT_FALSE(poly.SetPoints(-1, one.data()));
    EXPECT_TRUE(poly.GetPoints().empty());
    EXPECT_FALSE(poly.SetPoints(2, nullptr));
    EXPECT_TRUE(poly.SetPoints(0, nullptr));
}

TEST_F(cPoly, MouseMessagesReachTheParentAtTheSameScreenPoint)
{
    cRecordingWin* parent = new cRecordingWin(mMgr, &mLog, 7);
    parent->SetAreaRect({0, 0, 400, 300});
    Root()->AddChild(parent);
    cKXWinPoly* poly = AddPoly({100, 50, 140, 80}, parent);
    mMgr->RouteMouseMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(103), KXWinPointWord(54), kKXWinBtnLeft});
    mMgr->RouteMouseMessage({kKXWinMsgRightButtonDown, KXWinPointWord(103), KXWinPointWord(54), kKXWinBtnRight});
    std::vector<std::string> mouse;
    for (const std::string& line : mLog) {
        if (line.find("down") != std::string::npos)
            mouse.push_back(line);
    }
    EXPECT_EQ(mouse, (std::vector<std::string>{"w7 ldown 103,54 bits 16", "w7 rdown 103,54 bits 32"}));
    cKXMessage local{kKXWinMsgLeftButtonDown, KXWinPointWord(3), KXWinPointWord(4), 0};
    mLog.clear();
    EXPECT_TRUE(poly->DoMessage(local));
    EXPECT_EQ(mLog, (std::vector<std::string>{"w7 ldown 103,54 bits 0"}));

    cKXWinPolyInterface* face = nullptr;
    ASSERT_TRUE(poly->QueryInterface(kKXIIDWinPoly, reinterpret_cast<void**>(&face)));
    EXPECT_EQ(face->GetWindow(), poly);
    face->Release();
}

}  // namespace
}  // namespace travonel_test
