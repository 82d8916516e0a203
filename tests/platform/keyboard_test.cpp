#include "platform/host/keyboard.h"

#include <gtest/gtest.h>

namespace {

class Keyboard : public testing::Test {
protected:
    void SetUp() override { plat::ResetKeyStates(); }
    void TearDown() override { plat::ResetKeyStates(); }
};

TEST_F(Keyboard, DownBitFollowsTheKey)
{
    EXPECT_EQ(plat::GetAsyncKeyState(0x41), 0);
    plat::SetAsyncKeyState(0x41, true);
    EXPECT_EQ(plat::GetAsyncKeyState(0x41), 0x8000);
    EXPECT_EQ(plat::GetKeyState(0x41) & 0x8000, 0x8000);
    EXPECT_EQ(plat::GetAsyncKeyState(0x42), 0);
    plat::SetAsyncKeyState(0x41, false);
    EXPECT_EQ(plat::GetAsyncKeyState(0x41), 0);
    EXPECT_EQ(plat::GetKeyState(0x41) & 0x8000, 0);
}

TEST_F(Keyboard, EachPressFlipsTheToggleBit)
{
    // (down or up, key state afterwards)
    const struct {
        bool down;
        uint16_t state;
    } steps[] = {
        {true, 0x8001}, {true, 0x8001}, {false, 0x0001}, {false, 0x0001},
        {true, 0x8000}, {false, 0x0000}, {true, 0x8001},
    };
    for (const auto& step : steps) {
        plat::SetAsyncKeyState(plat::kVkCapital, step.down);
        EXPECT_EQ(plat::GetKeyState(plat::kVkCapital), step.state);
        // The asynchronous state has no toggle bit.
        EXPECT_EQ(plat::GetAsyncKeyState(plat::kVkCapital), step.state & 0x8000);
    }
}

TEST_F(Keyboard, ToggleCanBeSetWithoutAPress)
{
    plat::SetKeyToggle(plat::kVkNumLock, true);
    EXPECT_EQ(plat::GetKeyState(plat::kVkNumLock), 0x0001);
    plat::SetAsyncKeyState(plat::kVkNumLock, true);
    EXPECT_EQ(plat::GetKeyState(plat::kVkNumLock), 0x8000);
    plat::SetKeyToggle(plat::kVkNumLock, true);
    EXPECT_EQ(plat::GetKeyState(plat::kVkNumLock), 0x8001);
    plat::SetKeyToggle(plat::kVkNumLock, false);
    EXPECT_EQ(plat::GetKeyState(plat::kVkNumLock), 0x8000);
    plat::ResetKeyStates();
    EXPECT_EQ(plat::GetKeyState(plat::kVkNumLock), 0);
}

TEST_F(Keyboard, CodesOutsideTheTableAreIgnored)
{
    plat::SetAsyncKeyState(0x100, true);
    plat::SetKeyToggle(0x100, true);
    EXPECT_EQ(plat::GetAsyncKeyState(0x100), 0);
    EXPECT_EQ(plat::GetKeyState(0x100), 0);
    EXPECT_EQ(plat::GetKeyState(0x00), 0);  // no wrap onto key 0
    plat::SetAsyncKeyState(0xFF, true);
    EXPECT_EQ(plat::GetAsyncKeyState(0xFF), 0x8000);
}

}  // namespace
