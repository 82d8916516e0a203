#pragma once
// The standard controls on the memory display: the window manager and the
// style service running, a sound service that records what it plays, a test
// font of fixed advances (every byte kAdvance pixels) so that layouts are
// exact, and an owner window that records the notifications it receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/scalable_font.h"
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
