/*
 * Tests a keyboard state with two separate sources. Keys reported through SetKeyDown and SetKeyUp
 * feed the key flags, the ordered list of keys down and the modifier bits, while the Async queries
 * and IsToggled read the platform's key table. The tests change one source and check that the
 * other does not react, and they probe codes at and beyond the end of the 256-entry range.
 */
#include "foundation/runtime/keyboard_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/keyboard.h"

namespace {

// These are the Windows virtual-key codes; letters use the code of their capital.
constexpr uint32_t kShift = 0x10;
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kAlt = 0x12;
constexpr uint32_t kCapsLock = 0x14;
constexpr uint32_t kKeyA = 0x41;
constexpr uint32_t kKeyB = 0x42;
constexpr uint32_t kKeyC = 0x43;

// The operating system's key table is process-wide: every test starts and
// ends with all keys up.
class KeyboardState : public testing::Test {
protected:
    void SetUp() override { plat::ResetKeyStates(); }
    void TearDown() override { plat::ResetKeyStates(); }

    cWQKeyboardState mState;
};

TEST_F(KeyboardState, StartsWithNoKeyDown)
{
    for (uint32_t key = 0; key < 256; ++key)
        EXPECT_FALSE(mState.IsKeyDown(key)) << key;
    EXPECT_TRUE(mState.GetKeysDown().empty());
    EXPECT_EQ(mState.GetModifiers(), 0u);
}

TEST_F(KeyboardState, AKeyGoesDownOnce)
{
    mState.SetKeyDown(kKeyA);
    // A repeated report, as a held key produces, must not put a second entry in the list, or one
    // SetKeyUp would leave the key behind.
    mState.SetKeyDown(kKeyA);
    EXPECT_TRUE(mState.IsKeyDown(kKeyA));
    EXPECT_EQ(mState.GetKeysDown(), std::vector<uint32_t>{kKeyA});
    mState.SetKeyUp(kKeyA);
    EXPECT_FALSE(mState.IsKeyDown(kKeyA));
    EXPECT_TRUE(mState.GetKeysDown().empty());
    // Up again changes nothing.
    mState.SetKeyUp(kKeyA);
    EXPECT_TRUE(mState.GetKeysDown().empty());
}

TEST_F(KeyboardState, KeysDownKeepTheirOrder)
{
    mState.SetKeyDown(kKeyC);
    mState.SetKeyDown(kKeyA);
    mState.SetKeyDown(kKeyB);
    EXPECT_EQ(mState.GetKeysDown(), (std::vector<uint32_t>{kKeyC, kKeyA, kKeyB}));
    mState.SetKeyUp(kKeyA);
    EXPECT_EQ(mState.GetKeysDown(), (std::vector<uint32_t>{kKeyC, kKeyB}));
    // A key pressed again joins at the end and does not return to its old place.
    mState.SetKeyDown(kKeyA);
    EXPECT_EQ(mState.GetKeysDown(), (std::vector<uint32_t>{kKeyC, kKeyB, kKeyA}));
    mState.ResetKeys();
    EXPECT_TRUE(mState.GetKeysDown().empty());
    EXPECT_FALSE(mState.IsKeyDown(kKeyC));
}

TEST_F(KeyboardState, ModifiersAndCombinations)
{
    struct Case {
        std::vector<uint32_t> down;
        uint32_t modifiers;
    };
    // Shift is bit 1, Control 2 and Alt 4, so Shift with Alt gives 5 and all three give 7, in
    // whatever order they went down.
    const Case cases[] = {
        {{}, 0},
        {{kShift}, 1},
        {{kControl}, 2},
        {{kAlt}, 4},
        {{kShift, kAlt}, 5},
        {{kAlt, kControl, kShift}, 7},
        {{0xA0, 0xA2}, 0},  // the left and right variants are not the modifiers
    };
    for (const Case& c : cases) {
        // A fresh state for each case, so that keys from the case before do not count.
        cWQKeyboardState state;
        for (uint32_t key : c.down)
            state.SetKeyDown(key);
        EXPECT_EQ(state.GetModifiers(), c.modifiers);
    }

    mState.SetKeyDown(kShift);
    mState.SetKeyDown(kAlt);
    mState.SetKeyDown(kKeyA);
    EXPECT_EQ(mState.GetModifiers(), 5u);
    EXPECT_TRUE(mState.IsComboDown(kKeyA, 5));
    // The modifiers must match exactly: with Shift and Alt down, asking for Alt alone (4) fails.
    // It succeeds below once Shift is up.
    EXPECT_FALSE(mState.IsComboDown(kKeyA, 4));
    EXPECT_FALSE(mState.IsComboDown(kKeyB, 5));
    mState.SetKeyUp(kShift);
    EXPECT_TRUE(mState.IsComboDown(kKeyA, 4));
}

TEST_F(KeyboardState, IsModifier)
{
    // Runs past 255 so that codes such as 0x110, whose low byte is that of Shift, are checked as
    // well.
    for (uint32_t key = 0; key < 300; ++key)
        EXPECT_EQ(mState.IsModifier(key), key == kShift || key == kControl || key == kAlt) << key;
}

TEST_F(KeyboardState, ReportedStateAndPhysicalStateAreApart)
{
    // Changes the platform's table alone; the reported flags must not pick it up.
    plat::SetAsyncKeyState(kKeyA, true);
    EXPECT_FALSE(mState.IsKeyDown(kKeyA));
    EXPECT_TRUE(mState.IsKeyDownAsync(kKeyA));
    EXPECT_TRUE(KXIsKeyDownAsync(kKeyA));

    mState.SetKeyDown(kKeyB);
    EXPECT_TRUE(mState.IsKeyDown(kKeyB));
    EXPECT_FALSE(mState.IsKeyDownAsync(kKeyB));
    EXPECT_FALSE(KXIsKeyDownAsync(kKeyB));

    plat::SetAsyncKeyState(kKeyA, false);
    EXPECT_FALSE(mState.IsKeyDownAsync(kKeyA));
    EXPECT_FALSE(KXIsKeyDownAsync(kKeyA));
}

TEST_F(KeyboardState, CapsLockTogglesWithEachPress)
{
    EXPECT_FALSE(mState.IsToggled(kCapsLock));
    // The toggle flips when the key goes from up to down. Releasing it leaves the toggle as it is,
    // so the second full press below turns it off.
    plat::SetAsyncKeyState(kCapsLock, true);
    EXPECT_TRUE(mState.IsToggled(kCapsLock));
    plat::SetAsyncKeyState(kCapsLock, true);  // held: a repeat, no new press
    EXPECT_TRUE(mState.IsToggled(kCapsLock));
    plat::SetAsyncKeyState(kCapsLock, false);
    EXPECT_TRUE(mState.IsToggled(kCapsLock));
    plat::SetAsyncKeyState(kCapsLock, true);
    plat::SetAsyncKeyState(kCapsLock, false);
    EXPECT_FALSE(mState.IsToggled(kCapsLock));
    // The reported flags play no part.
    mState.SetKeyDown(kCapsLock);
    EXPECT_FALSE(mState.IsToggled(kCapsLock));
}

TEST_F(KeyboardState, CodesAboveTheTableAreNoKeys)
{
    // 256 is the first code past the table. Cut to one byte, 0x141 would become the letter A and
    // 0xFFFFFFFF would become 255, so these show that codes are rejected and not wrapped.
    for (const uint32_t key : {256u, 0x141u, 0xFFFFFFFFu}) {
        mState.SetKeyDown(key);
        EXPECT_FALSE(mState.IsKeyDown(key));
        EXPECT_TRUE(mState.GetKeysDown().empty());
        mState.SetKeyUp(key);
        plat::SetAsyncKeyState(key, true);
        EXPECT_FALSE(mState.IsKeyDownAsync(key));
        EXPECT_FALSE(mState.IsToggled(key));
    }
    // The ends of the table are keys.
    mState.SetKeyDown(0);
    mState.SetKeyDown(255);
    EXPECT_TRUE(mState.IsKeyDown(0));
    EXPECT_TRUE(mState.IsKeyDown(255));
    EXPECT_EQ(mState.GetKeysDown(), (std::vector<uint32_t>{0, 255}));
    // 0x141 is not the letter A's 0x41.
    EXPECT_FALSE(mState.IsKeyDown(kKeyA));
}

}  // namespace
