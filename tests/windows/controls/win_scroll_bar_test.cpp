// The scroll bar: hit test, line and page steps, sizes, skins, thumb drags
// and the auto-repeat of held parts under a hand-stepped clock.
#include <gtest/gtest.h>

#include <limits>

#include "tests/graphics/font_support.h"
#include "tests/windows/controls/slider_fixture.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"

namespace travonel_test {
namespace {

class cScrollBar : public cSliderTest {
protected:
    // A vertical bar 16 x 100 without skin: arrows and thumb 16, track 16..68.
    cKXWinScrollBar* Vertical()
    {
        StartControls();
        return Place(new cKXWinScrollBar(), 8, {0, 0, 16, 100});
    }
    cKXWinScrollBar* Horizontal(int32_t thickness = 20)
    {
        StartControls();
        cKXWinScrollBar* b = new cKXWinScrollBar();
        b->SetBarOrientation(kKXOrientHorizontal);
        return Place(b, 8, {0, 0, 200, thickness});
    }
    // Draws once after the clock moved on by ms; the position afterwards.
    int32_t DrawAfter(cKXWinScrollBar* b, uint64_t ms)
    {
        mNow += ms;
        b->Draw();
        return b->GetPosition();
    }
};

TEST_F(cScrollBar, HitTestFindsArrowsPagesAndThumb)
{
    cKXWinScrollBar* b = Vertical();
    EXPECT_EQ(b->GetTrackStart(), 16);
    EXPECT_EQ(b->GetTrackEnd(), 68);
    b->SetRange(0, 52);
    b->SetPosition(24);  // 16 + 52 * 24 / 52 = 40
    ASSERT_EQ(b->GetThumbCoord(), 40);
    struct Case {
        int32_t y;
        uint32_t part;
    };
    for (const Case c : {Case{10, 1}, Case{95, 2}, Case{30, 3}, Case{50, 5}, Case{60, 4}, Case{84, 2}}) {
        SCOPED_TRACE(c.y);
        uint32_t part = 99;
        EXPECT_TRUE(b->HitTest(&part, 4, c.y));
        EXPECT_EQ(part, c.part);
    }
    uint32_t part = 99;
    EXPECT_FALSE(b->HitTest(&part, 20, 50));
    EXPECT_EQ(part, 0u);
}

TEST_F(cScrollBar, LineAndPageSteps)
{
    cKXWinScrollBar* b = Vertical();
    EXPECT_EQ(b->GetLineCount(), 32u);
    EXPECT_EQ(b->GetPageCount(), 32u);
    b->SetRange(0, 100);
    EXPECT_EQ(b->GetLineCount(), 32u);  // the counts do not follow the range
    b->LineDown();
    EXPECT_EQ(b->GetPosition(), 3);  // 100 / 32
    b->PageDown();
    EXPECT_EQ(b->GetPosition(), 6);  // 101 / 32

    EXPECT_TRUE(b->SetLineSize(1));
    EXPECT_EQ(b->GetLineCount(), 100u);
    EXPECT_EQ(b->GetLineSize(), 1u);
    EXPECT_TRUE(b->SetPageSize(10));
    EXPECT_EQ(b->GetPageCount(), 10u);
    EXPECT_EQ(b->GetPageSize(), 10u);
    b->PageDown();
    EXPECT_EQ(b->GetPosition(), 16);
    EXPECT_FALSE(b->SetLineSize(0));
    EXPECT_FALSE(b->SetPageSize(0));
    EXPECT_EQ(b->GetLineCount(), 100u);
    EXPECT_EQ(b->GetPageCount(), 10u);

    // Up steps stop at the minimum; a step that would pass it lands on it.
    b->SetPosition(1);
    b->SetLineAndPageCounts(10, 0);  // lines 10 (step 10), pages follow the lines
    EXPECT_EQ(b->GetPageCount(), 10u);
    b->LineUp();
    EXPECT_EQ(b->GetPosition(), 0);
    TakeNotes();
    b->LineUp();
    EXPECT_TRUE(TakeNotes().empty());
    b->SetPosition(99);
    b->PageDown();
    EXPECT_EQ(b->GetPosition(), 100);

    // More lines than the range: the step is 0 and nothing is announced.
    b->SetRange(0, 10);
    b->SetLineAndPageCounts(40, 40);
    b->SetPosition(5);
    TakeNotes();
    b->LineDown();
    b->LineUp();
    EXPECT_EQ(b->GetPosition(), 5);
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(cScrollBar, LineAndPageIndexes)
{
    cKXWinScrollBar* b = Vertical();
    b->SetRange(0, 100);
    b->SetLineAndPageCounts(11, 5);
    b->SetPosition(55);
    EXPECT_EQ(b->GetLine(), 5);  // 55 * 10 / 100
    EXPECT_EQ(b->GetPage(), 2);  // 55 * 4 / 100
    EXPECT_EQ(b->LineToPosition(3), 30);
    EXPECT_EQ(b->PageToPosition(4), 100);
    b->SetLineAndPageCounts(1, 1);
    EXPECT_EQ(b->GetLine(), 0);
    EXPECT_EQ(b->LineToPosition(7), 0);
}

TEST_F(cScrollBar, TheWholeSignedRangeStepsWithoutOverflow)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    constexpr uint32_t kSpan = 0xFFFFFFFFu;
    cKXWinScrollBar* b = Vertical();
    b->SetRange(kMin, kMax);
    b->SetPosition(kMin);
    // Steps are unsigned 32-bit: the line step (2^32 - 1) / 32, the page
    // step (2^32 - 1 + 1 wraps to 0) / 32.
    EXPECT_EQ(b->GetLineSize(), kSpan / 32);
    EXPECT_EQ(b->GetPageSize(), 0u);
    b->LineDown();
    EXPECT_EQ(b->GetPosition(), kMin + static_cast<int32_t>(kSpan / 32));
    b->LineUp();
    EXPECT_EQ(b->GetPosition(), kMin);
    b->SetPosition(kMax - 5);
    b->LineDown();
    EXPECT_EQ(b->GetPosition(), kMax);

    b->SetLineAndPageCounts(0, 0);
    EXPECT_EQ(b->GetLineCount(), kSpan);
    EXPECT_EQ(b->GetPageCount(), kSpan);
    EXPECT_EQ(b->GetLineSize(), 1u);
    EXPECT_TRUE(b->SetLineSize(1));
    EXPECT_EQ(b->GetLineCount(), kSpan);
    EXPECT_TRUE(b->SetPageSize(-2));  // signed: -(2^32 - 1) / 2 in 32 bits
    EXPECT_EQ(b->GetPageCount(), static_cast<uint32_t>(-static_cast<int64_t>(kSpan / 2)));

    // Indexes and positions in double precision, held to 32 bits.
    b->SetLineAndPageCounts(32, 3);
    b->SetPosition(0);
    EXPECT_EQ(b->GetLine(), 15);  // 2^31 x 31 / (2^32 - 1)
    EXPECT_EQ(b->GetPage(), 1);
    EXPECT_EQ(b->LineToPosition(31), kMax);
    EXPECT_EQ(b->LineToPosition(0), kMin);
    EXPECT_EQ(b->LineToPosition(62), kMax) << "past the last line";
    EXPECT_EQ(b->LineToPosition(-31), kMin);
    // The thumb lies halfway along the track (16 to 68).
    EXPECT_EQ(b->GetThumbCoord(), 16 + 26);
}

TEST_F(cScrollBar, PressOnTrackPagesAndOnThumbDrags)
{
    cKXWinScrollBar* b = Horizontal();
    b->SetRange(0, 100);
    b->SetPageSize(25);  // pages 4, step 25
    EXPECT_TRUE(Mouse(b, kKXWinMsgLeftButtonDown, 150, 5));
    EXPECT_EQ(b->GetPressedPart(), kKXScrollPageMax);
    EXPECT_EQ(b->GetPosition(), 25);  // a page, not the point under the pointer
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<uint32_t, uintptr_t>>{{0xe, WinWord(b)}, {0xc, 8}}));
    EXPECT_TRUE(Mouse(b, kKXWinMsgLeftButtonUp, 150, 5));
    EXPECT_FALSE(b->HasCapture());

    // The thumb sits at 20 + 140 * 25 / 100 = 55; drag its centre to x 100.
    ASSERT_EQ(b->GetThumbCoord(), 55);
    EXPECT_TRUE(Mouse(b, kKXWinMsgLeftButtonDown, 60, 5));
    EXPECT_EQ(b->GetPressedPart(), kKXScrollThumb);
    EXPECT_EQ(b->GetPosition(), 25);
    EXPECT_TRUE(Mouse(b, kKXWinMsgMouseMove, 100, 5));
    EXPECT_EQ(b->GetPosition(), 50);  // (90 - 20) * 100 / 140
    TakeNotes();
    EXPECT_TRUE(Mouse(b, kKXWinMsgLeftButtonUp, 100, 5));
    EXPECT_TRUE(TakeNotes().empty());  // no release notification
    EXPECT_EQ(b->GetPressedPart(), kKXScrollNone);

    // Outside the bar a press does nothing.
    EXPECT_TRUE(Mouse(b, kKXWinMsgLeftButtonDown, 250, 5));
    EXPECT_FALSE(b->HasCapture());
}

TEST_F(cScrollBar, HeldArrowRepeatsEveryMoreThan200Milliseconds)
{
    cKXWinScrollBar* b = Vertical();
    b->SetRange(0, 100);
    b->SetLineSize(1);
    EXPECT_TRUE(Mouse(b, kKXWinMsgLeftButtonDown, 4, 95));
    EXPECT_EQ(b->GetPosition(), 1);  // the press steps once
    EXPECT_EQ(DrawAfter(b, 200), 1);  // exactly 200: not yet
    EXPECT_TRUE(b->IsDirty());        // but it keeps itself drawn
    EXPECT_TRUE(AsksForAnotherFrame([&] { DrawAfter(b, 0); }));  // and the frames coming
    EXPECT_EQ(DrawAfter(b, 1), 2);
    EXPECT_EQ(DrawAfter(b, 150), 2);
    EXPECT_EQ(DrawAfter(b, 51), 3);
    // Off the arrow the repeat stops; back on it goes on at the next draw.
    EXPECT_TRUE(Mouse(b, kKXWinMsgMouseMove, 4, 50));
    EXPECT_FALSE(b->IsRepeatArmed());
    EXPECT_EQ(DrawAfter(b, 1000), 3);
    EXPECT_FALSE(AsksForAnotherFrame([&] { DrawAfter(b, 0); }));
    EXPECT_TRUE(Mouse(b, kKXWinMsgMouseMove, 4, 90));
    EXPECT_TRUE(b->IsRepeatArmed());
    EXPECT_EQ(DrawAfter(b, 0), 4);
    // The release ends it.
    EXPECT_TRUE(Mouse(b, kKXWinMsgLeftButtonUp, 4, 90));
    EXPECT_EQ(DrawAfter(b, 1000), 4);
    EXPECT_FALSE(AsksForAnotherFrame([&] { DrawAfter(b, 0); }));
}

TEST_F(cScrollBar, HeldPageAreaRepeatsTowardTheMinimum)
{
    cKXWinScrollBar* b = Vertical();
    b->SetRange(0, 100);
    b->SetPageSize(10);
    b->SetPosition(100);  // thumb at 68
    EXPECT_TRUE(Mouse(b, kKXWinMsgLeftButtonDown, 4, 20));
    EXPECT_EQ(b->GetPressedPart(), kKXScrollPageMin);
    EXPECT_EQ(b->GetPosition(), 90);
    EXPECT_EQ(DrawAfter(b, 201), 80);
    EXPECT_EQ(DrawAfter(b, 201), 70);
}

TEST_F(cScrollBar, SizeRangeAndOrientation)
{
    cKXWinScrollBar* b = Horizontal(20);
    cKXSizeRange range;
    ASSERT_TRUE(b->GetSizeRange(&range));
    EXPECT_EQ(range.minWidth, 60);
    EXPECT_EQ(range.minHeight, 20);
    EXPECT_EQ(range.maxWidth, 0xffff);
    EXPECT_EQ(range.maxHeight, 20);
    cKXWinScrollBarInterface* part = b;
    EXPECT_TRUE(part->SetOrientation(3));
    EXPECT_EQ(part->GetOrientation(), 0u);
    EXPECT_FALSE(b->GetSizeRange(&range));
    cBufferPtr skin = MakeTarget(192, 16, 0x1234);
    EXPECT_FALSE(part->GetSliderInterface()->SetSkin(skin.get(), nullptr));
}

TEST_F(cScrollBar, SkinOfTwelveFrames)
{
    cKXWinScrollBar* b = Vertical();
    cBufferPtr skin = MakeTarget(192, 16, 0x1234);
    cKXWinScrollBarInterface* part = b;
    part->SetSkin(0, skin.get(), 0);
    EXPECT_EQ(b->GetSkinFrame(), (cKXRect{96, 0, 112, 16}));  // frame 6 for a vertical bar
    EXPECT_EQ(b->GetWidth(), 16);
    EXPECT_EQ(b->GetThumbWidth(), 16);

    cKXWinScrollBar* h = new cKXWinScrollBar();
    h->SetBarOrientation(kKXOrientHorizontal);
    Place(h, 9, {0, 0, 200, 30});
    EXPECT_TRUE(h->SetSkin(skin.get(), nullptr));
    EXPECT_EQ(h->GetSkinFrame(), (cKXRect{0, 0, 16, 16}));
    EXPECT_EQ(h->GetHeight(), 16);
    EXPECT_EQ(h->GetTrackEnd(), 200 - 32);
}

TEST_F(cScrollBar, PlainDrawingOfArrowsTrackAndThumb)
{
    cKXWinScrollBar* b = Vertical();
    const uint16_t back = static_cast<uint16_t>(Native(0, 255, 0));
    b->SetBackColorNative(back);
    ASSERT_TRUE(b->SetBuffered(true));
    b->SetRange(0, 52);
    b->SetPosition(24);  // thumb rows 40..55
    ASSERT_TRUE(b->Draw());
    const std::vector<uint32_t> px = ReadPixels(b->GetOwnBuffer());
    const uint16_t track = static_cast<uint16_t>(~back);
    auto at = [&](int32_t y) { return px[static_cast<size_t>(y) * 16 + 8]; };
    EXPECT_EQ(at(5), back);    // arrow toward the minimum
    EXPECT_EQ(at(30), track);  // page area
    EXPECT_EQ(at(45), back);   // thumb
    EXPECT_EQ(at(70), track);
    EXPECT_EQ(at(90), back);   // arrow toward the maximum
}

TEST_F(cScrollBar, StyleBuilderAndInterfaces)
{
    StartControls();
    KXStyleControl* made = mStyle->CreateScrollBar(4, kKXOrientHorizontal, 0, 200, 100);
    ASSERT_NE(made, nullptr);
    auto* part = static_cast<cKXWinScrollBarInterface*>(made);
    auto* b = static_cast<cKXWinScrollBar*>(part->GetWindow());
    EXPECT_EQ(b->GetID(), 4u);
    EXPECT_EQ(part->GetOrientation(), kKXOrientHorizontal);
    int32_t lo = 0, hi = 0;
    part->GetRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 200);
    EXPECT_EQ(part->GetPosition(), 100);
    void* slider = nullptr;
    ASSERT_TRUE(b->QueryInterface(kKXIIDWinSlider, &slider));
    EXPECT_EQ(slider, part->GetSliderInterface());
    static_cast<cKXWinSliderInterface*>(slider)->Release();
    void* win = nullptr;
    ASSERT_TRUE(b->QueryInterface(kKXIIDWin, &win));
    static_cast<cKXInterface*>(win)->Release();
    made->Release();
}

}  // namespace
}  // namespace travonel_test
