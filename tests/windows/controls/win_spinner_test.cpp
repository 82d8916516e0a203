// The spinner: clamping, value messages, text, keys, sizes, hit test and
// the accelerating repeat of a held arrow under a hand-stepped clock.
#include <gtest/gtest.h>

#include "tests/windows/controls/slider_fixture.h"
#include "windows/controls/win_spinner.h"
#include "windows/core/win_style.h"

namespace travonel_test {
namespace {

// Fixture for the spinner tests. The owner's handler copies value and key-down messages into
// mSeen. TakeValues picks out the announced values, and DrawAfter plays the part of the frame loop
// under the test clock.
class cSpinner : public cSliderTest {
protected:
    // The handler goes in before the spinner is placed, so the value posted during placing is
    // recorded too. The ID 3 given here is the one TakeValues expects in param1.
    cKXWinSpinner* Make(cKXRect area = {0, 0, 16, 20})
    {
        StartControls();
        mOwner->mOnMessage = [this](const cKXMessage& m) {
            if (m.type == kKXWinMsgValue || m.type == kKXWinMsgKeyDown)
                mSeen.push_back(m);
        };
        cKXWinSpinner* s = Place(new cKXWinSpinner(), 3, area);
        return s;
    }
    // The values announced since the last call (value messages only).
    std::vector<int32_t> TakeValues()
    {
        // Value messages are posted, not sent, so mSeen is incomplete until the queue has been
        // drained.
        mMgr->ProcessPostedMessages();
        std::vector<int32_t> values;
        for (const cKXMessage& m : mSeen) {
            if (m.type == kKXWinMsgValue) {
                EXPECT_EQ(m.param1, 3u);
                values.push_back(static_cast<int32_t>(m.param2));
            }
        }
        // This drops recorded key messages as well, so a test that wants them must read mSeen
        // before calling TakeValues.
        mSeen.clear();
        return values;
    }
    static std::string Text(cKXWinSpinner* s) { return s->GetCaption().Std(); }
    // The repeat of a held arrow advances inside Draw, so the clock has to move first. A wait of 0
    // draws again at the same instant.
    int32_t DrawAfter(cKXWinSpinner* s, uint64_t ms)
    {
        mNow += ms;
        s->Draw();
        return s->GetValue();
    }

    std::vector<cKXMessage> mSeen;
};

TEST_F(cSpinner, ValueClampsAndIsAnnounced)
{
    cKXWinSpinner* s = Make();
    EXPECT_EQ(TakeValues(), (std::vector<int32_t>{0}));  // posted once by Init
    EXPECT_EQ(Text(s), "0");
    // The call succeeds although 5 is clamped back to 0. As the stored value does not change,
    // nothing is announced.
    EXPECT_TRUE(s->SetValue(5));
    EXPECT_EQ(s->GetValue(), 0);  // the new range is 0 to 0
    EXPECT_TRUE(TakeValues().empty());
    s->SetRange(10, 20);
    EXPECT_EQ(s->GetValue(), 0);  // not clamped by the range setter
    EXPECT_EQ(Text(s), "0");
    s->SetValue(25);
    EXPECT_EQ(s->GetValue(), 20);
    EXPECT_EQ(Text(s), "20");
    EXPECT_EQ(TakeValues(), (std::vector<int32_t>{20}));
    // With the ends reversed, 15 is raised to 20 and then cut to 10. The slider settles the same
    // case the other way, in favour of its minimum.
    s->SetRange(20, 10);
    s->SetValue(15);
    EXPECT_EQ(s->GetValue(), 10);  // minimum above maximum: the maximum wins
}

TEST_F(cSpinner, TextFlags)
{
    cKXWinSpinner* s = Make();
    s->SetRange(INT32_MIN, INT32_MAX);
    s->SetValue(-1234567);
    EXPECT_EQ(Text(s), "-1234567");
    s->SetFlags(kKXSpinGrouped, true);
    // The two formats exclude each other: setting money clears grouped, and clearing money
    // afterwards does not bring grouped back, so the text is plain again.
    s->SetFlags(kKXSpinMoney, true);
    EXPECT_FALSE(s->TestFlags(kKXSpinGrouped));
    EXPECT_TRUE(s->TestFlags(kKXSpinMoney));
    s->SetFlags(kKXSpinMoney, false);
    EXPECT_EQ(Text(s), "-1234567");
    s->SetFlags(kKXSpinShowValue, false);
    s->SetValue(8);
    EXPECT_EQ(Text(s), "-1234567");  // the text no longer follows the value
}

TEST_F(cSpinner, KeysStepAndOthersGoToTheOwner)
{
    cKXWinSpinner* s = Make();
    s->SetRange(0, 50);
    s->SetStep(7);
    // Discards what was announced during set-up, so the list checked after the loop holds key
    // steps only.
    TakeValues();
    struct Case {
        uint32_t key;
        int32_t value;
    };
    // Each case starts from the value the one before left: 0x26 adds the step of 7, 0x23 jumps to
    // the maximum, 0x28 subtracts (50 - 7 = 43) and 0x24 jumps to the minimum.
    for (const Case c : {Case{0x26, 7}, Case{0x26, 14}, Case{0x23, 50}, Case{0x28, 43}, Case{0x24, 0}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(s->DoMessage({kKXWinMsgKeyDown, c.key, 0, 0}));
        EXPECT_EQ(s->GetValue(), c.value);
    }
    EXPECT_EQ(TakeValues(), (std::vector<int32_t>{7, 14, 50, 43, 0}));
    s->DoMessage({kKXWinMsgKeyDown, 0x23, 0, 0});
    TakeValues();
    s->DoMessage({kKXWinMsgKeyDown, 0x26, 0, 0});  // Up at the maximum: no change, no message
    EXPECT_TRUE(TakeValues().empty());
    s->DoMessage({kKXWinMsgKeyDown, 0x25, 2, 0});
    // The queue is not drained here, so an unused key must reach the owner during DoMessage
    // itself, with its parameters unchanged.
    ASSERT_EQ(mSeen.size(), 1u);
    EXPECT_EQ(mSeen[0], (cKXMessage{kKXWinMsgKeyDown, 0x25, 2, 0}));
}

TEST_F(cSpinner, StepsSaturateAtTheEndsOf32Bits)
{
    cKXWinSpinner* s = Make();
    s->SetRange(INT32_MIN, INT32_MAX);
    s->SetStep(1000);
    // Only 10 below the limit with a step of 1000: a plain 32-bit addition would overflow before
    // the range could clamp it.
    s->SetValue(INT32_MAX - 10);
    s->DoMessage({kKXWinMsgKeyDown, 0x26, 0, 0});
    EXPECT_EQ(s->GetValue(), INT32_MAX);
    s->SetValue(INT32_MIN + 10);
    s->DoMessage({kKXWinMsgKeyDown, 0x28, 0, 0});
    EXPECT_EQ(s->GetValue(), INT32_MIN);
}

TEST_F(cSpinner, HeldArrowAccelerates)
{
    cKXWinSpinner* s = Make({0, 0, 16, 20});
    s->SetRange(0, 100);
    s->SetStep(5);
    TakeValues();
    Mouse(s, kKXWinMsgMouseMove, 4, 2);  // hover over the upper arrow
    EXPECT_TRUE(s->HasCapture());
    Mouse(s, kKXWinMsgLeftButtonDown, 4, 2);
    // The press itself steps once, and repeats follow only when more than the current interval has
    // passed.
    EXPECT_EQ(s->GetValue(), 5);
    EXPECT_EQ(DrawAfter(s, 400), 5);
    // Between steps the frames keep coming.
    EXPECT_TRUE(AsksForAnotherFrame([&] { DrawAfter(s, 0); }));
    // 401 ms since the press exceeds the first interval of 400. Each repeat then shortens the
    // interval by 50, down to a floor of 50.
    EXPECT_EQ(DrawAfter(s, 1), 10);
    EXPECT_EQ(DrawAfter(s, 350), 10);
    EXPECT_EQ(DrawAfter(s, 1), 15);
    // Each wait is 1 ms over the interval then in force, 300 down to 50 and 50 again. Seven steps
    // of 5 take the value from 15 to 50.
    for (const uint32_t wait : {301u, 251u, 201u, 151u, 101u, 51u, 51u})
        DrawAfter(s, wait);
    EXPECT_EQ(s->GetValue(), 50);
    EXPECT_EQ(s->GetRepeatInterval(), 50u);
    // Leaving the arrow and coming back starts again at 400.
    Mouse(s, kKXWinMsgMouseMove, 4, 15);
    EXPECT_EQ(s->GetRepeatInterval(), 400u);
    // The pointer is now over the lower arrow, but the press began on the upper one, so even a
    // long wait steps neither way.
    EXPECT_EQ(DrawAfter(s, 1000), 50);
    Mouse(s, kKXWinMsgMouseMove, 4, 2);
    EXPECT_EQ(DrawAfter(s, 401), 55);
    Mouse(s, kKXWinMsgLeftButtonUp, 4, 2);
    EXPECT_EQ(DrawAfter(s, 1000), 55);
    EXPECT_FALSE(AsksForAnotherFrame([&] { DrawAfter(s, 0); }));
    // Hovering holds the capture, not just the press, so the release keeps it until the pointer
    // leaves the window.
    EXPECT_TRUE(s->HasCapture());  // still over the arrows
    Mouse(s, kKXWinMsgMouseMove, 40, 2);
    EXPECT_FALSE(s->HasCapture());
}

TEST_F(cSpinner, SizesWithoutArrowImage)
{
    cKXWinSpinner* s = Make({0, 0, 60, 20});
    ASSERT_TRUE(s->SetStyle(1));
    ASSERT_TRUE(s->SetFont(mFont));
    // The heights expected below are worked out from this line height, so a different font would
    // invalidate them.
    ASSERT_EQ(mFont->GetCharHeight(0), 13);  // the test font's line height
    s->SetMargins(4, 1);
    EXPECT_EQ(s->GetHeight(), 20);
    EXPECT_EQ(s->GetArrowHeight(), 10);
    EXPECT_EQ(s->GetArrowWidth(), 10);
    cKXRect box, text;
    s->GetBoxes(&box, &text);
    // The box ends at 60 - 10 for the arrows - 4 for the margin = 46, and the text is inset by 4
    // at both sides.
    EXPECT_EQ(box, (cKXRect{0, 0, 46, 20}));
    EXPECT_EQ(text, (cKXRect{4, 3, 42, 16}));  // top (20 - 13) / 2

    s->SetArea(0, 0, 60, 40);
    EXPECT_EQ(s->GetArrowWidth(), 16);  // 20 clamped to 16
    EXPECT_EQ(s->GetArrowHeight(), 20);
    s->SetArea(0, 0, 2, 2);  // raised to the minimums
    EXPECT_EQ(s->GetWidth(), 16);
    EXPECT_EQ(s->GetHeight(), 15);  // the line and both margins
    EXPECT_FALSE(s->SetStyle(3));
}

// Part 1 is the upper arrow, 2 the lower and 0 neither. Style 0 gives the arrows the whole width,
// style 1 puts them at the right and style 2 at the left. Row 10 of 20 already belongs to the
// lower arrow, and in style 2 column 10 still hits while 11 does not.
TEST_F(cSpinner, HitTestByStyle)
{
    cKXWinSpinner* s = Make({0, 0, 60, 20});
    struct Case {
        uint32_t style;
        int32_t x, y;
        uint32_t part;
    };
    const Case cases[] = {
        {0, 30, 2, 1}, {0, 30, 10, 2}, {1, 10, 2, 0}, {1, 55, 2, 1}, {1, 50, 12, 2},
        {2, 10, 2, 1}, {2, 11, 2, 0}, {2, 5, 19, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.x << "," << c.y);
        s->SetStyle(c.style);
        s->SetArea(0, 0, 60, 20);
        if (c.style != 0) {
            ASSERT_EQ(s->GetArrowWidth(), 10);
        }
        uint32_t part = 99;
        // Any point inside the window counts as a hit, even where the part is 0. Only a point
        // outside returns false, and it still sets the part to 0.
        EXPECT_TRUE(s->HitTest(&part, c.x, c.y));
        EXPECT_EQ(part, c.part);
    }
    uint32_t part = 99;
    EXPECT_FALSE(s->HitTest(&part, 70, 2));
    EXPECT_EQ(part, 0u);
}

TEST_F(cSpinner, StyleBuilderAppliesTheHouseSettings)
{
    StartControls();
    // The range is -5 to 5 and the step 2. The starting value 9 lies above the range, so it is
    // stored as 5.
    KXStyleControl* made = mStyle->CreateSpinner(6, 1, -5, 5, 2, 9);
    ASSERT_NE(made, nullptr);
    auto* part = static_cast<cKXWinSpinnerInterface*>(made);
    EXPECT_EQ(part->GetWindow()->GetID(), 6u);
    EXPECT_EQ(part->GetValue(), 5);
    int32_t step = 0;
    part->GetStep(&step);
    EXPECT_EQ(step, 2);
    uint32_t style = 0;
    part->GetStyle(&style);
    EXPECT_EQ(style, 1u);
    uint32_t l = 0, t = 0, r = 0, b = 0;
    part->GetFrameColors(&l, &t, &r, &b);
    EXPECT_EQ(l, mStyle->GetColorNative(kKXStyleColorDarkEdge));
    EXPECT_EQ(t, l);
    EXPECT_EQ(r, mStyle->GetColorNative(kKXStyleColorLightEdge));
    EXPECT_EQ(b, r);
    made->Release();
}

}  // namespace
}  // namespace travonel_test
