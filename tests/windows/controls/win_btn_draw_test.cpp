// Buttons drawn on the memory display: a skin strip cut in three slices
// whose middle is tiled, and the frame that follows the state.
#include <gtest/gtest.h>

#include "graphics/buffers/buffer.h"
#include "tests/graphics/font_support.h"
#include "tests/windows/control_fixture.h"
#include "windows/controls/win_btn.h"

namespace travonel_test {
namespace {

using cBtnDraw = cControlTest;

TEST_F(cBtnDraw, StyleTwoStretchesTheFrameByTilingItsMiddle)
{
    StartControls();
    const uint32_t red = Native(255, 0, 0), green = Native(0, 255, 0), blue = Native(0, 0, 255),
                   grey = Native(128, 128, 128);
    // Four frames of 15 by 10; frame 1 (the idle one) is red, green, blue thirds.
    cBufferPtr strip = MakeTarget(60, 10, static_cast<uint16_t>(grey));
    ASSERT_TRUE(strip->Lock(kKXLockPixels));
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 15; x < 30; ++x)
            strip->SetPixel(x, y, x < 20 ? red : x < 25 ? green : blue);
    }
    strip->Unlock(kKXLockPixels);

    cKXWinBtn* b = new cKXWinBtn(mMgr, mMgr->GetKeyboardState());
    b->SetState(kKXBtnCaptionShown, false);
    const cKXRect whole{0, 0, 60, 10};
    ASSERT_TRUE(b->SetDrawStyle(2, strip.get(), &whole));
    ASSERT_TRUE(mOwner->AddChild(b));
    b->SetArea(10, 10, 50, 30);
    EXPECT_EQ(b->GetHeight(), 10);  // held to the frame's height
    RunTicks(2);
    EXPECT_EQ(VisiblePixel(10, 12), red);
    EXPECT_EQ(VisiblePixel(14, 12), red);
    EXPECT_EQ(VisiblePixel(15, 12), green);
    EXPECT_EQ(VisiblePixel(30, 15), green);
    EXPECT_EQ(VisiblePixel(44, 19), green);
    EXPECT_EQ(VisiblePixel(45, 12), blue);
    EXPECT_EQ(VisiblePixel(49, 12), blue);
    EXPECT_NE(VisiblePixel(50, 12), blue);

    // Disabled: frame 0, all grey.
    b->SetFlag(kKXWinFlagEnabled, false);
    RunTicks(2);
    EXPECT_EQ(VisiblePixel(12, 12), grey);
    EXPECT_EQ(VisiblePixel(30, 12), grey);
}

}  // namespace
}  // namespace travonel_test
