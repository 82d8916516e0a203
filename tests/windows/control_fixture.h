#pragma once
// The standard controls on the memory display: the window manager and the
// style service running, a sound service that records what it plays, a test
// font of fixed advances (every byte kAdvance pixels) so that layouts are
// exact, and an owner window that records the notifications it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/text/scalable_font.h"
#include "tests/graphics/font_support.h"
#include "tests/support/synthetic_glyphs.h"
#include "tests/windows/sound_fixture.h"
#include "tests/windows/win_display_fixture.h"

namespace travonel_test {

class cControlTest : public cWinDisplayTest {
protected:
    static constexpr int32_t kAdvance = 6;

    void SetUp() override
    {
        cWinDisplayTest::SetUp();
        mFace.SetAllWidths(kAdvance);
        mSound = new cSoundSystem();
        mSound->AddRef();
        auto more = mAddMoreSystems;
        mAddMoreSystems = [this, more](cTestApp& app) {
            app.AddSystem(mSound);
            more(app);
        };
    }
    void TearDown() override
    {
        if (mFont != nullptr)
            mFont->Release();
        mFont = nullptr;
        cWinDisplayTest::TearDown();
        mSound->Release();
    }
    // Starts the framework with the test font as style font 0 and an owner
    // window (id 1) filling the screen.
    void StartControls()
    {
        StartWindows();
        mFont = new cKXScalableFont(0, 12, 0, Native(255, 255, 255));
        mFont->AddRef();
        ASSERT_TRUE(mFont->Init());
        mOwner = AddFill(1, {0, 0, 800, 600}, Native(0, 0, 0));
        mOwner->mOnMessage = [this](const cKXMessage& m) {
            if (m.type == kKXWinMsgNotify)
                mNotes.push_back(m);
        };
    }
    // The codes of the notifications received since the last call.
    std::vector<uint32_t> TakeCodes()
    {
        mMgr->ProcessPostedMessages();
        std::vector<uint32_t> codes;
        for (const cKXMessage& m : mNotes)
            codes.push_back(static_cast<uint32_t>(m.param1));
        mNotes.clear();
        return codes;
    }
    // Draws a control with a bevel frame into its own buffer: the light
    // edges on the first row and column, the dark ones on the last (right
    // and bottom are exclusive), the back colour just inside.
    template <class Control>
    void ExpectBevelInside(Control* control)
    {
        constexpr uint32_t kBackColour = 0x0101, kLight = 0x07E0, kDark = 0xF800;
        control->SetFillBackground(1);
        control->SetBackColorNative(kBackColour);
        control->SetFrameBevel(1);
        control->SetBevelColors(kLight, kDark);
        ASSERT_TRUE(control->SetBuffered(true));
        ASSERT_TRUE(control->Draw());
        const std::vector<uint32_t> px = ReadPixels(control->GetOwnBuffer());
        const int32_t w = control->GetWidth(), h = control->GetHeight();
        auto at = [&](int32_t x, int32_t y) { return px[static_cast<size_t>(y * w + x)]; };
        EXPECT_EQ(at(w / 2, 0), kLight);
        EXPECT_EQ(at(0, h / 2), kLight);
        EXPECT_EQ(at(w / 2, h - 1), kDark);
        EXPECT_EQ(at(w - 1, h / 2), kDark);
        EXPECT_EQ(at(w - 2, h / 2), kBackColour);
    }
    std::vector<uint32_t> TakeSounds()
    {
        std::vector<uint32_t> ids;
        for (const auto& s : mSound->mPlayed)
            ids.push_back(s[0]);
        mSound->mPlayed.clear();
        return ids;
    }

    cSyntheticFace mFace;
    cSyntheticGlyphs mGlyphs{mFace};
    cSoundSystem* mSound = nullptr;
    cKXScalableFont* mFont = nullptr;
    cFillWin* mOwner = nullptr;
    std::vector<cKXMessage> mNotes;
};

}  // namespace travonel_test
