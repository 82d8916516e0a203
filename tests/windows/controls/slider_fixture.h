#pragma once
// Sliders and scroll bars in the control fixture's owner: mouse messages by
// local point, and the repeat clock stepped by hand.

#include <cstdint>

#include "tests/support/idle_wait.h"
#include "tests/windows/control_fixture.h"
#include "windows/core/repeat_clock.h"
#include "windows/core/win_messages.h"

namespace travonel_test {

class cSliderTest : public cControlTest {
protected:
    void SetUp() override
    {
        cControlTest::SetUp();
        KXSetRepeatClockSource([](uintptr_t data) { return *reinterpret_cast<uint64_t*>(data); },
                               reinterpret_cast<uintptr_t>(&mNow));
    }
    void TearDown() override
    {
        KXSetRepeatClockSource(nullptr, 0);
        cControlTest::TearDown();
    }
    // Puts a control into the owner (its notifications go there).
    template <class T>
    T* Place(T* control, uint32_t id, cKXRect area)
    {
        control->SetID(id);
        EXPECT_TRUE(mOwner->AddChild(control));
        control->SetAreaRect(area);
        mNotes.clear();
        return control;
    }
    static bool Mouse(cKXWin* w, uint32_t type, int32_t x, int32_t y)
    {
        return w->DoMessage({type, KXWinPointWord(x), KXWinPointWord(y), kKXWinBtnLeft});
    }
    // The notifications since the last call as (code, param2) pairs.
    std::vector<std::pair<uint32_t, uintptr_t>> TakeNotes()
    {
        mMgr->ProcessPostedMessages();
        std::vector<std::pair<uint32_t, uintptr_t>> notes;
        for (const cKXMessage& m : mNotes)
            notes.emplace_back(static_cast<uint32_t>(m.param1), m.param2);
        mNotes.clear();
        return notes;
    }
    static uintptr_t WinWord(cKXWin* w) { return reinterpret_cast<uintptr_t>(w); }

    uint64_t mNow = 1000;
};

}  // namespace travonel_test
