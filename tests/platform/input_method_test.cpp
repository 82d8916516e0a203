// The host's input-method contexts, its empty candidate lists and the
// double-click time.
#include "platform/host/input_method.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/host/double_click.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"

namespace {

// Passes each message straight to the default procedure, so the window adds no behaviour of its
// own to what the tests observe.
intptr_t Plain(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

class InputMethod : public testing::Test {
protected:
    // Windows, queue and contexts are shared state that outlives a test, so they are reset before
    // the class is registered: a window or message left by an earlier test could otherwise show up
    // here.
    void SetUp() override
    {
        plat::ResetWindows();
        plat::ClearMessageQueue();
        plat::ResetImeContexts();
        plat::WindowClass c;
        c.name = "Ime";
        c.procedure = &Plain;
        c.instance = 7;
        ASSERT_TRUE(plat::RegisterClass(c));
        mWindow = plat::CreateWindowEx(0, "Ime", "", 0, 0, 0, 100, 100, 0, 0, 7, 0);
        ASSERT_NE(mWindow, 0u);
        // Throws away whatever creating the window may have posted. The message test compares the
        // whole queue with an exact list, so one extra entry at the front would fail it.
        Drain();
    }
    void TearDown() override
    {
        plat::ResetImeContexts();
        plat::ResetWindows();
        plat::ClearMessageQueue();
    }
    // Takes messages off the queue, oldest first, until PeekMessage returns false; a second call
    // straight after gives an empty vector.
    std::vector<plat::Message> Drain()
    {
        std::vector<plat::Message> out;
        plat::Message m;
        while (plat::PeekMessage(&m, true))
            out.push_back(m);
        return out;
    }
    plat::WindowHandle mWindow = 0;
};

TEST_F(InputMethod, CompositionStartsChangesAndEndsWithMessages)
{
    plat::SetImeComposition(mWindow, "ab");
    plat::SetImeComposition(mWindow, "abc");
    EXPECT_TRUE(plat::IsImeComposing(mWindow));
    // An empty string ends the composition instead of changing it.
    plat::SetImeComposition(mWindow, "");
    EXPECT_FALSE(plat::IsImeComposing(mWindow));
    std::vector<uint32_t> kinds;
    for (const plat::Message& m : Drain()) {
        EXPECT_EQ(m.window, mWindow);
        kinds.push_back(m.message);
        if (m.message == plat::kWmImeComposition) {
            EXPECT_EQ(m.lParam, static_cast<intptr_t>(plat::kGcsCompStr | plat::kGcsCompAttr));
        }
    }
    // Three calls give four messages: the first text posts a start and a change, the second only a
    // change, and the empty text only an end.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{plat::kWmImeStartComposition, plat::kWmImeComposition,
                                            plat::kWmImeComposition, plat::kWmImeEndComposition}));
}

TEST_F(InputMethod, ContextHandsOutTextAttributesAndNoCandidates)
{
    // The z is no hex digit and so closes the \xA0 escape: the text is three bytes, a double-byte
    // character and one ASCII letter.
    plat::SetImeComposition(mWindow, "\x82\xA0z");
    const plat::ImeContext context = plat::ImmGetContext(mWindow);
    ASSERT_NE(context, 0u);
    // A null buffer of size 0 asks for the length in bytes.
    EXPECT_EQ(plat::ImmGetCompositionString(context, plat::kGcsCompStr, nullptr, 0), 3);
    char text[2] = {};
    // A buffer too small gets the bytes that fit, and the result is the number copied, here 2 of
    // 3.
    EXPECT_EQ(plat::ImmGetCompositionString(context, plat::kGcsCompStr, text, 2), 2);
    EXPECT_EQ(std::string(text, 2), "\x82\xA0");
    // The nines are markers: after a three-byte answer attrs[3] must still be 9, which shows that
    // nothing was written past the text's length although the buffer had room.
    uint8_t attrs[8] = {9, 9, 9, 9};
    EXPECT_EQ(plat::ImmGetCompositionString(context, plat::kGcsCompAttr, attrs, 8), 3);
    EXPECT_EQ(attrs[2], plat::kImeAttrInput);
    EXPECT_EQ(attrs[3], 9);
    EXPECT_EQ(plat::ImmGetCompositionString(context, 0x800, attrs, 8), -1);
    EXPECT_EQ(plat::ImmGetCandidateList(context, 0, nullptr, 0), 0u);
    EXPECT_EQ(plat::ImmGetDefaultIMEWnd(mWindow), 0u);
    EXPECT_TRUE(plat::ImmReleaseContext(mWindow, context));
    EXPECT_EQ(plat::ImmGetContext(mWindow + 1000), 0u);
    plat::SetImeComposition(mWindow + 1000, "x");  // no such window: nothing
    EXPECT_FALSE(plat::IsImeComposing(mWindow + 1000));
}

TEST(DoubleClick, TimeIsFiveHundredUnlessATestSetsIt)
{
    EXPECT_EQ(plat::GetDoubleClickTime(), 500u);
    plat::SetDoubleClickTime(40);
    EXPECT_EQ(plat::GetDoubleClickTime(), 40u);
    // Zero stands for the default, so this also puts 500 back for later tests.
    plat::SetDoubleClickTime(0);
    EXPECT_EQ(plat::GetDoubleClickTime(), 500u);
}

}  // namespace
