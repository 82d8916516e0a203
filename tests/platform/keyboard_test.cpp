/*
 * Checks the host's two views of the keyboard: the live table, which GetAsyncKeyState reads, and
 * the answer of GetKeyState, which follows the last key message taken from the queue. In
 * GetKeyState's value bit 15 says the key is down and bit 0 is its toggle. The tables and the
 * queue are shared between tests, so the fixture resets them. A key has to be set before the
 * message that is to carry its state is posted.
 */
#include "platform/host/keyboard.h"

#include <gtest/gtest.h>

#include "platform/host/message_queue.h"
#include "platform/host/window.h"

namespace {

class Keyboard : public testing::Test {
protected:
    void SetUp() override { plat::ResetKeyStates(); }
    // The queue is cleared as well as the keys, since a message left in it would bring its own
    // record of the keys into the next test.
    void TearDown() override
    {
        plat::ClearMessageQueue();
        plat::ResetKeyStates();
    }
};

TEST_F(Keyboard, DownBitFollowsTheKey)
{
    EXPECT_EQ(plat::GetAsyncKeyState(0x41), 0);
    plat::SetAsyncKeyState(0x41, true);
    EXPECT_EQ(plat::GetAsyncKeyState(0x41), 0x8000);
    // The press also flips the toggle bit of this key, so the comparison masks it off and looks at
    // the down bit alone.
    EXPECT_EQ(plat::GetKeyState(0x41) & 0x8000, 0x8000);
    EXPECT_EQ(plat::GetAsyncKeyState(0x42), 0);
    plat::SetAsyncKeyState(0x41, false);
    EXPECT_EQ(plat::GetAsyncKeyState(0x41), 0);
    EXPECT_EQ(plat::GetKeyState(0x41) & 0x8000, 0);
}

// Only a change from up to down flips the toggle. From 0 the first press gives 0x8001, a second
// down without a release leaves that alone, the release clears bit 15 and keeps 0x0001, and the
// next press flips bit 0 back, giving 0x8000.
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

// SetKeyToggle writes bit 0 outright and leaves the down bit alone, while a press flips whatever
// is there: toggle on, then a press, gives 0x8000 and not 0x8001.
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

// Each key message keeps the keys as they stood when it was posted; taking
// it from the queue makes that what GetKeyState answers, whatever the keys
// did since. Other messages change nothing; peeking changes nothing.
TEST_F(Keyboard, KeyStateIsThatOfTheKeyMessageTakenLast)
{
    constexpr uint32_t kCtrl = plat::kVkControl, kZ = 0x5A;
    const struct {
        uint32_t vk;
        bool down;
        uint32_t message;
    } posted[] = {
        {kCtrl, true, plat::kWmKeyDown}, {kZ, true, plat::kWmKeyDown}, {0, false, plat::kWmMouseMove},
        {kZ, false, plat::kWmKeyUp},     {kCtrl, false, plat::kWmKeyUp},
    };
    // The key is changed before the post because the message records the keys at that moment. The
    // entry with key 0 is the mouse message, which changes no key.
    for (const auto& p : posted) {
        if (p.vk != 0)
            plat::SetAsyncKeyState(p.vk, p.down);
        plat::PostMessage(1, p.message, p.vk, 0);
    }
    // Before any is taken: the live keys.
    EXPECT_EQ(plat::GetKeyState(kCtrl) & plat::kKeyStateDown, 0);
    // (Control, Z) after each message is taken.
    const uint16_t down = plat::kKeyStateDown;
    // One row per posted message. The third repeats the second because the mouse message leaves
    // the answer as it was; the fourth has Z released with Control still held.
    const struct {
        uint16_t ctrl, z;
    } taken[] = {{down, 0}, {down, down}, {down, down}, {down, 0}, {0, 0}};
    for (const auto& t : taken) {
        plat::Message m;
        ASSERT_TRUE(plat::PeekMessage(&m, false));
        ASSERT_TRUE(plat::PeekMessage(&m, true));
        EXPECT_EQ(plat::GetKeyState(kCtrl) & down, t.ctrl) << "after message 0x" << std::hex << m.message;
        EXPECT_EQ(plat::GetKeyState(kZ) & down, t.z) << "after message 0x" << std::hex << m.message;
        // Control was released before the first message was taken, so the live table says up
        // throughout, even while GetKeyState reports it as down.
        EXPECT_EQ(plat::GetAsyncKeyState(kCtrl), 0) << "the live state stays apart";
    }
    // Resetting the keys or clearing the queue: the live table again.
    const struct {
        const char* name;
        void (*reset)();
    } resets[] = {{"ResetKeyStates", &plat::ResetKeyStates}, {"ClearMessageQueue", &plat::ClearMessageQueue}};
    for (const auto& r : resets) {
        SCOPED_TRACE(r.name);
        // Press, post, release: the message says down and the live table says up. The two answers
        // differ, so the effect of the reset can be seen.
        plat::SetAsyncKeyState(kZ, true);
        plat::PostMessage(1, plat::kWmKeyDown, kZ, 0);
        plat::SetAsyncKeyState(kZ, false);
        plat::Message m;
        ASSERT_TRUE(plat::PeekMessage(&m, true));
        EXPECT_EQ(plat::GetKeyState(kZ) & down, down);
        r.reset();
        EXPECT_EQ(plat::GetKeyState(kZ) & down, 0);
        // With no message state in force, a live change shows in GetKeyState at once, without any
        // message.
        plat::SetAsyncKeyState(kCtrl, true);
        EXPECT_EQ(plat::GetKeyState(kCtrl) & down, down);
        plat::SetAsyncKeyState(kCtrl, false);
    }
}

TEST_F(Keyboard, CodesOutsideTheTableAreIgnored)
{
    // 0x100 is one past the last code, 0xFF. Cut to its low byte it would land on key 0, which is
    // why key 0 is checked below.
    plat::SetAsyncKeyState(0x100, true);
    plat::SetKeyToggle(0x100, true);
    EXPECT_EQ(plat::GetAsyncKeyState(0x100), 0);
    EXPECT_EQ(plat::GetKeyState(0x100), 0);
    EXPECT_EQ(plat::GetKeyState(0x00), 0);  // no wrap onto key 0
    plat::SetAsyncKeyState(0xFF, true);
    EXPECT_EQ(plat::GetAsyncKeyState(0xFF), 0x8000);
}

}  // namespace
