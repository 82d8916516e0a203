// The slider: track and thumb arithmetic, pointer to value, the position
// rule and its notifications, skins and plain drawing.
#include <gtest/gtest.h>

#include <limits>

#include "tests/graphics/font_support.h"
#include "tests/windows/controls/slider_fixture.h"
#include "windows/controls/win_slider.h"
#include "windows/core/win_style.h"

namespace travonel_test {
namespace {

class cSlider : public cSliderTest {
protected:
    cKXWinSlider* Horizontal()
    {
        StartControls();
        cKXWinSlider* s = new cKXWinSlider();
        s->SetOrientation(kKXOrientHorizontal);
        return Place(s, 5, {0, 0, 100, 20});
    }
    cKXWinSlider* Vertical()
    {
        StartControls();
        return Place(new cKXWinSlider(), 5, {0, 0, 32, 96});
    }
};

TEST_F(cSlider, HorizontalThumbFollowsPositionAndPointer)
{
    cKXWinSlider* s = Horizontal();
    EXPECT_EQ(s->GetThumbWidth(), 20);
    EXPECT_EQ(s->GetTrackStart(), 0);
    EXPECT_EQ(s->GetTrackEnd(), 80);
    ASSERT_TRUE(s->SetPosition(10));
    EXPECT_EQ(s->GetThumbRect(), (cKXRect{25, 0, 45, 20}));
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<uint32_t, uintptr_t>>{{0xe, WinWord(s)}, {0xc, 5}}));

    EXPECT_TRUE(Mouse(s, kKXWinMsgLeftButtonDown, 50, 5));
    EXPECT_TRUE(s->HasCapture());
    EXPECT_EQ(s->GetPosition(), 16);
    EXPECT_TRUE(Mouse(s, kKXWinMsgMouseMove, 90, 5));
    EXPECT_EQ(s->GetPosition(), 32);  // p clamps to the width, the value to the range
    TakeNotes();
    EXPECT_TRUE(Mouse(s, kKXWinMsgLeftButtonUp, 90, 5));
    EXPECT_FALSE(s->HasCapture());
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<uint32_t, uintptr_t>>{{0xd, 5}}));
    // Without the capture neither moves nor releases are taken.
    EXPECT_FALSE(Mouse(s, kKXWinMsgMouseMove, 10, 5));
    EXPECT_FALSE(Mouse(s, kKXWinMsgLeftButtonUp, 10, 5));
    EXPECT_EQ(s->GetPosition(), 32);
}

TEST_F(cSlider, VerticalHasTheMinimumAtTheBottom)
{
    cKXWinSlider* s = Vertical();
    EXPECT_EQ(s->GetTrackStart(), 64);
    EXPECT_EQ(s->GetTrackEnd(), 0);
    EXPECT_EQ(s->GetThumbRect(), (cKXRect{0, 64, 32, 96}));
    struct Case {
        int32_t y;
        int32_t value;
    };
    for (const Case c : {Case{16, 32}, Case{80, 0}, Case{48, 16}, Case{96, 0}}) {
        SCOPED_TRACE(c.y);
        int32_t v = 99;
        s->PointToValue(&v, 0, c.y);
        if (c.y == 96) {
            EXPECT_EQ(v, -8);  // beyond the range: SetPosition clamps it
        }
        Mouse(s, kKXWinMsgLeftButtonDown, 0, c.y);
        Mouse(s, kKXWinMsgLeftButtonUp, 0, c.y);
        EXPECT_EQ(s->GetPosition(), c.value);
    }
    s->SetPosition(32);
    EXPECT_EQ(s->GetThumbRect().top, 0);
}

TEST_F(cSlider, EqualityComesBeforeClamping)
{
    cKXWinSlider* s = Horizontal();
    EXPECT_FALSE(s->SetPosition(0));
    EXPECT_TRUE(TakeNotes().empty());
    EXPECT_TRUE(s->SetPosition(100));
    EXPECT_EQ(s->GetPosition(), 32);
    TakeNotes();
    EXPECT_TRUE(s->SetPosition(100));  // 100 is not the stored 32: announced again
    EXPECT_EQ(TakeNotes().size(), 2u);
    s->SetMinimum(50);
    EXPECT_EQ(s->GetPosition(), 32);  // the range setters do not move it
    EXPECT_TRUE(s->SetPosition(7));
    EXPECT_EQ(s->GetPosition(), 50);  // minimum above maximum: the minimum wins
}

TEST_F(cSlider, TheWholeSignedRangeMapsWithoutOverflow)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    cKXWinSlider* s = Horizontal();  // track 0 to 80
    s->SetMinimum(kMin);
    s->SetMaximum(kMax);
    struct Place {
        int32_t position, left;
    };
    // 80 x (position - minimum) / (2^32 - 1), truncated.
    for (const Place p : {Place{0, 40}, Place{kMax, 80}, Place{kMin, 0}, Place{-1, 39}}) {
        SCOPED_TRACE(p.position);
        s->SetPosition(p.position);
        EXPECT_EQ(s->GetPosition(), p.position);
        EXPECT_EQ(s->GetThumbRect().left, p.left);
    }
    struct Point {
        int32_t x, value;
    };
    // p = x - 10 within [0, 100]: (p x (2^32 - 1) / 80, truncated) + minimum;
    // past the track the value stops at the 32-bit limit.
    for (const Point p : {Point{50, -1}, Point{90, kMax}, Point{100, kMax}, Point{0, kMin}, Point{30, -1073741825}}) {
        SCOPED_TRACE(p.x);
        int32_t v = 7;
        s->PointToValue(&v, p.x, 5);
        EXPECT_EQ(v, p.value);
    }
    // A position far outside a narrow range keeps the thumb off the track,
    // and the thumb rectangle keeps its size.
    s->SetPosition(kMax);
    s->SetMinimum(0);
    s->SetMaximum(1);
    EXPECT_GT(s->GetThumbRect().left, 80);
    EXPECT_EQ(s->GetThumbRect().right - s->GetThumbRect().left, 20);
    s->SetMinimum(kMin);
    s->SetPosition(kMin);
    EXPECT_EQ(s->GetPosition(), kMin);
    s->SetMinimum(kMax - 1);
    s->SetMaximum(kMax);
    EXPECT_LT(s->GetThumbRect().left, 0);
    EXPECT_EQ(s->GetThumbRect().right - s->GetThumbRect().left, 20);
}

TEST_F(cSlider, ChangeFromInsideItsOwnNotificationIsRefused)
{
    cKXWinSlider* s = Horizontal();
    std::vector<bool> answers;
    mOwner->mOnMessage = [&](const cKXMessage& m) {
        if (m.type == kKXWinMsgNotify)
            answers.push_back(s->SetPosition(3));
    };
    EXPECT_TRUE(s->SetPosition(20));
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(s->GetPosition(), 20);
}

TEST_F(cSlider, SkinSetsTheThickness)
{
    cKXWinSlider* s = Horizontal();
    EXPECT_TRUE(s->SetSkin(nullptr, nullptr));
    EXPECT_EQ(s->GetHeight(), 16);
    cBufferPtr skin = MakeTarget(64, 16, 0x1111);
    EXPECT_TRUE(s->SetSkin(skin.get(), nullptr));
    EXPECT_EQ(s->GetSkinFrame(), (cKXRect{0, 0, 16, 16}));
    EXPECT_EQ(s->GetHeight(), 16);
    EXPECT_EQ(s->GetThumbWidth(), 16);
    EXPECT_EQ(s->GetTrackEnd(), 84);
    s->SetArea(0, 0, 100, 40);  // a skinned horizontal slider keeps the skin's height
    EXPECT_EQ(s->GetHeight(), 16);

    cKXWinSlider* v = Place(new cKXWinSlider(), 6, {0, 0, 32, 96});
    cBufferPtr tall = MakeTarget(10, 40, 0x2222);
    EXPECT_TRUE(v->SetSkin(tall.get(), nullptr));
    EXPECT_EQ(v->GetSkinFrame(), (cKXRect{0, 0, 10, 10}));
    EXPECT_EQ(v->GetWidth(), 10);
    v->SetOrientation(3);
    EXPECT_FALSE(v->SetSkin(tall.get(), nullptr));
}

TEST_F(cSlider, PlainDrawingShowsTheThumbInTheComplement)
{
    cKXWinSlider* s = Horizontal();
    const uint16_t back = static_cast<uint16_t>(Native(0, 0, 255));
    s->SetBackColorNative(back);
    ASSERT_TRUE(s->SetBuffered(true));
    s->SetPosition(10);
    ASSERT_TRUE(s->Draw());
    const std::vector<uint32_t> px = ReadPixels(s->GetOwnBuffer());
    const uint16_t fore = static_cast<uint16_t>(~back);
    EXPECT_EQ(px[2 * 100 + 5], back);    // above the line, left of the thumb
    EXPECT_EQ(px[10 * 100 + 5], fore);   // the line at H / 2
    EXPECT_EQ(px[2 * 100 + 30], fore);   // inside the thumb (x 25 to 44)
    EXPECT_EQ(px[2 * 100 + 50], back);
}

TEST_F(cSlider, StyleBuilderSetsRangeAndPosition)
{
    StartControls();
    KXStyleControl* made = mStyle->CreateSlider(9, kKXOrientHorizontal, -10, 10, 4);
    ASSERT_NE(made, nullptr);
    auto* part = static_cast<cKXWinSliderInterface*>(made);
    auto* s = static_cast<cKXWinSlider*>(part->GetWindow());
    EXPECT_EQ(s->GetID(), 9u);
    EXPECT_EQ(s->GetOrientation(), kKXOrientHorizontal);
    EXPECT_EQ(s->GetMinimum(), -10);
    EXPECT_EQ(s->GetMaximum(), 10);
    EXPECT_EQ(part->GetPosition(), 4);
    EXPECT_EQ(s->GetHeight(), 16);  // no skin item: the 16-pixel default
    void* again = nullptr;
    EXPECT_TRUE(s->QueryInterface(kKXIIDWinSlider, &again));
    EXPECT_EQ(again, part);
    part->Release();
    made->Release();
}

}  // namespace
}  // namespace travonel_test
