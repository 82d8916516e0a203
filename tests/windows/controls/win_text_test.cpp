// The static text: layout by alignment and margins, measuring, colours
// against the font's own, the fill flag and messages to the parent.
#include <gtest/gtest.h>

#include "foundation/runtime/message.h"
#include "graphics/buffers/buffer.h"
#include "tests/windows/control_fixture.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"

namespace travonel_test {
namespace {

// Puts a text control into a test owner and checks the state it reports, the rectangle it lays its
// text out in, the pixels it leaves on screen and the messages it hands on. Tests mostly start
// from MakeText, change one property at a time and read the result back, directly or after
// RunTicks has drawn. The last test gets its control from the style's builder instead. Expected
// sizes are built from the font's line height, kAdvance per character and a margin of 2 pixels on
// each side.
class cStaticText : public cControlTest {
protected:
    // A text of the test font in the owner at (10, 10), w by h.
    cKXWinText* MakeText(const char* caption, int32_t w, int32_t h)
    {
        StartControls();
        // The style needs the font before the control exists: the control is never given one here,
        // yet the tests expect it to come up with mFont.
        mStyle->SetFont(kKXStyleFontDefault, mFont);
        cKXWinText* t = new cKXWinText(mMgr, mMgr->GetKeyboardState());
        EXPECT_TRUE(mOwner->AddChild(t));
        // Right and bottom lie just outside the control: 30 by 12 gives (10, 10, 40, 22), whose
        // last pixel is (39, 21).
        t->SetArea(10, 10, 10 + w, 10 + h);
        t->SetText(cWQString(caption));
        return t;
    }
    int32_t LineHeight() { return mFont->GetCharHeight(0); }
};

TEST_F(cStaticText, InitTakesTheStyleFontAndItsColours)
{
    cKXWinText* t = MakeText("abc", 60, 20);
    EXPECT_EQ(t->GetFont(), mFont);
    uint32_t c0 = 0, c1 = 0;
    ASSERT_TRUE(t->GetColor(0, &c0));
    ASSERT_TRUE(t->GetColor(1, &c1));
    EXPECT_EQ(c0, mFont->GetColor());
    EXPECT_EQ(c1, mFont->GetBackColor());
    EXPECT_TRUE(t->TestFlags(kKXWinTextFontColors));
    // One colour of its own clears the marker; the font's again sets it.
    EXPECT_TRUE(t->SetColor(0, 0x1234));
    EXPECT_FALSE(t->TestFlags(kKXWinTextFontColors));
    EXPECT_TRUE(t->ResetColor(0));
    EXPECT_TRUE(t->TestFlags(kKXWinTextFontColors));
    // Without a font a reset colour is unset again, and the next font fills it.
    t->SetTextColor(0x1234);
    // With the font gone there is no colour to fall back on, so the reset stores the unset value.
    // GetColor still succeeds and returns that value.
    t->SetFont(nullptr);
    EXPECT_TRUE(t->ResetColor(0));
    EXPECT_TRUE(t->GetColor(0, &c0));
    EXPECT_EQ(c0, kKXWinTextColorUnset);
    t->SetFont(mFont);
    EXPECT_TRUE(t->GetColor(0, &c0));
    EXPECT_EQ(c0, mFont->GetColor());
    EXPECT_FALSE(t->ResetColor(2));
}

TEST_F(cStaticText, VerticalPlacementFollowsTheAlignment)
{
    cKXWinText* t = MakeText("ab", 60, 20);
    // One line only, so the text's height is exactly th and the rows below can be worked out from
    // it.
    ASSERT_TRUE(t->SetFlags(kKXWinTextMultiLine, false));
    const int32_t th = LineHeight();
    struct Case {
        uint32_t alignment;
        int32_t height;
        int32_t top, bottom;
    };
    // For the bottom rows the lower edge is H - 2 and the top is th above it. H = th + 9 gives th
    // + 7 and 7; H = th - 4 gives th - 6 and -6, so a line too tall for the window is cut at the
    // top.
    const Case cases[] = {
        {0, th + 9, 2, th + 9 - 2},        // top: the margins, nothing measured
        {1, th + 9, 4, 4 + th},            // middle: (H - th) / 2
        {4, th - 3, -1, -1 + th},          // toward zero, not -2
        {2, th + 9, 7, th + 7},  // bottom: above the lower margin
        {8, th - 4, -6, th - 6},  // bottom: starts above the window
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(t->SetAlignment(c.alignment));
        // The first two rows share a height, so in the second one the new rectangle has to come
        // from SetAlignment alone.
        t->SetHeight(c.height);
        const cKXRect& r = t->GetTextRect();
        EXPECT_EQ(r.left, 2) << c.alignment;
        EXPECT_EQ(r.right, 58) << c.alignment;
        EXPECT_EQ(r.top, c.top) << c.alignment;
        EXPECT_EQ(r.bottom, c.bottom) << c.alignment;
    }
}

TEST_F(cStaticText, AlignmentRefusalsAndTheEmptyCaptionKeepTheRectangle)
{
    cKXWinText* t = MakeText("", 60, 20);
    // Taken as a copy, since a reference could follow a later layout and the comparison below
    // would then prove nothing.
    const cKXRect before = t->GetTextRect();
    EXPECT_FALSE(t->SetAlignment(9));
    EXPECT_EQ(t->GetAlignment(), 0u);
    EXPECT_TRUE(t->SetAlignment(4));
    EXPECT_TRUE(t->SetMargins(5, 5));
    EXPECT_EQ(t->GetTextRect(), before);  // no caption, no layout
    EXPECT_TRUE(t->SetAlignment(4));      // the same value: nothing to do
    EXPECT_FALSE(t->SetColor(2, 0));
    uint32_t untouched = 77;
    // The cast turns -1 into the largest unsigned value, which must be refused like 2 and leave
    // the output variable alone.
    EXPECT_FALSE(t->GetColor(static_cast<uint32_t>(-1), &untouched));
    EXPECT_EQ(untouched, 77u);
}

TEST_F(cStaticText, SizeToTextMeasuresOneLineOrWrappedLines)
{
    cKXWinText* t = MakeText("abcd efgh", 40, 20);
    const int32_t lh = LineHeight();
    // Wrapped in 40 - 4 = 36 pixels: six characters a line, two lines.
    ASSERT_TRUE(t->SizeToText());
    EXPECT_EQ(t->GetWidth(), 40);
    EXPECT_EQ(t->GetHeight(), 2 * lh + 4);
    // Wrapped text keeps the window's width and grows in height. A single line ignores the old
    // width of 40 and takes nine characters plus 2 + 2 of margin.
    t->SetFlags(kKXWinTextMultiLine, false);
    ASSERT_TRUE(t->SizeToText());
    EXPECT_EQ(t->GetWidth(), 9 * kAdvance + 4);
    EXPECT_EQ(t->GetHeight(), lh + 4);
    // Without a font: one pixel inside the margins.
    t->SetFont(nullptr);
    // The two margins differ so that a mix-up would show: 1 + 2 * 3 = 7 wide and 1 + 2 * 1 = 3
    // high.
    t->SetMargins(3, 1);
    ASSERT_TRUE(t->SizeToText());
    EXPECT_EQ(t->GetWidth(), 7);
    EXPECT_EQ(t->GetHeight(), 3);
}

TEST_F(cStaticText, TheFillFlagSwitchesTheColourKeyAndTheFillIsDrawn)
{
    cKXWinText* t = MakeText("", 30, 12);
    t->SetBackColorNative(static_cast<uint16_t>(Native(0, 0, 255)));
    t->SetFillBackground(false);
    EXPECT_TRUE(t->IsFlagSet(kKXWinFlagColorKey));
    EXPECT_TRUE(t->IsFlagSet(kKXWinFlagEraseBackground));
    // The caption is empty, so blue on the screen can only come from the background fill.
    RunTicks(2);
    EXPECT_NE(VisiblePixel(20, 15), Native(0, 0, 255));
    t->SetFillBackground(true);
    EXPECT_FALSE(t->IsFlagSet(kKXWinFlagColorKey));
    EXPECT_FALSE(t->IsFlagSet(kKXWinFlagEraseBackground));
    RunTicks(2);
    EXPECT_EQ(VisiblePixel(10, 10), Native(0, 0, 255));
    EXPECT_EQ(VisiblePixel(39, 21), Native(0, 0, 255));
    EXPECT_NE(VisiblePixel(40, 21), Native(0, 0, 255));
}

TEST_F(cStaticText, TextIsDrawnInsideTheMarginsInEitherColourPath)
{
    mFace.inked = [](uint8_t code, int32_t, int32_t) { return code == 'X'; };
    cKXWinText* t = MakeText("XXXX", 60, 20);
    // A background of 0 lets the loop below count every pixel that isn't 0 as ink.
    t->SetBackColorNative(0);
    const uint32_t fontColour = mFont->GetColor();
    for (bool own : {true, false}) {
        // Setting the very colour the font has turns the marker flag on, and 0x1234 turns it off,
        // so the two rounds cover both ways of drawing.
        t->SetTextColor(own ? fontColour : 0x1234);
        EXPECT_EQ(t->TestFlags(kKXWinTextFontColors), own);
        RunTicks(2);
        int32_t inked = 0, outside = 0;
        for (int32_t y = 10; y < 30; ++y) {
            for (int32_t x = 10; x < 70; ++x) {
                if (VisiblePixel(x, y) == 0)
                    continue;
                ++inked;
                if (x < 12 || x >= 12 + 4 * kAdvance || y < 12 || y >= 12 + LineHeight())
                    ++outside;
            }
        }
        EXPECT_GT(inked, 0) << own;
        EXPECT_EQ(outside, 0) << own;
        // Drawing in other colours leaves the font's own as they were.
        EXPECT_EQ(mFont->GetColor(), fontColour);
    }
}

TEST_F(cStaticText, KeysGoToTheParentAndOtherMessagesOnlyWhenPassingThrough)
{
    cKXWinText* t = MakeText("abc", 60, 20);
    std::vector<cKXMessage> seen;
    mOwner->mOnMessage = [&](const cKXMessage& m) { seen.push_back(m); };
    EXPECT_FALSE(t->DoMessage({kKXWinMsgLeftButtonDown, 5, 6, kKXWinBtnLeft}));
    EXPECT_TRUE(seen.empty());
    // The pass-through flag is still off here: keys reach the owner without it, while the button
    // press above did not.
    t->DoMessage({kKXWinMsgKeyDown, 0x41, kKXWinModShift, 0});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, kKXWinMsgKeyDown);
    EXPECT_EQ(seen[0].param1, 0x41u);
    EXPECT_EQ(seen[0].param2, kKXWinModShift);
    seen.clear();
    t->SetFlags(kKXWinTextPassThrough, true);
    t->DoMessage({kKXWinMsgLeftButtonDown, 5, 6, kKXWinBtnLeft});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].param1, 15u);  // in the owner's coordinates
    EXPECT_EQ(seen[0].param2, 16u);
}

TEST_F(cStaticText, TheStyleBuilderMakesAOneLineLabelSizedToItsText)
{
    StartControls();
    mStyle->SetFont(kKXStyleFontDefault, mFont);
    // The builder hands back the interface part, and GetWindow leads from it to the control. Both
    // belong to one object, so t must not be used after made is released.
    auto* made = static_cast<cKXWinTextInterface*>(mStyle->CreateStaticText(42, "Hello"));
    ASSERT_NE(made, nullptr);
    cKXWinText* t = static_cast<cKXWinText*>(made->GetWindow());
    EXPECT_EQ(t->GetID(), 42u);
    EXPECT_EQ(t->GetCaption(), "Hello");
    EXPECT_EQ(t->GetFont(), mFont);
    EXPECT_EQ(t->GetAlignment(), 1u);
    EXPECT_FALSE(made->GetFillBackground());
    EXPECT_FALSE(made->TestFlags(kKXWinTextMultiLine));
    EXPECT_EQ(t->GetWidth(), 5 * kAdvance + 4);
    EXPECT_EQ(t->GetHeight(), mFont->GetCharHeight(0) + 4);
    made->Release();
}

}  // namespace
}  // namespace travonel_test
