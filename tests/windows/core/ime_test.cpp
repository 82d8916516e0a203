// The input-method filter: its answers by message, the client windows it
// shows, hides and fills, and the composition text it reads.
#include "windows/core/ime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/input_method.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tests/windows/win_fixture.h"

namespace travonel_test {
namespace {

// Leaves the host window without any input-method handling of its own. The tests call the filter
// directly instead of sending messages through this procedure.
intptr_t Plain(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

class cImeTest : public cWinTest {
protected:
    void SetUp() override
    {
        // The base comes first because MakeClient needs its window manager and root window. The
        // host is reset next, before the class and the window are made.
        cWinTest::SetUp();
        plat::ResetWindows();
        plat::ClearMessageQueue();
        plat::ResetImeContexts();
        plat::WindowClass c;
        c.name = "ImeHost";
        c.procedure = &Plain;
        c.instance = 7;
        ASSERT_TRUE(plat::RegisterClass(c));
        mHandle = plat::CreateWindowEx(0, "ImeHost", "", 0, 0, 0, 100, 100, 0, 0, 7, 0);
        mComposition = MakeClient(2);
        mCandidates = MakeClient(3);
    }
    void TearDown() override
    {
        // The two client pointers are globals that outlive the fixture. They are cleared before
        // the base takes its windows down, so the next test does not start with stale ones.
        KXImeCompositionClient = nullptr;
        KXImeCandidateClient = nullptr;
        plat::ResetImeContexts();
        plat::ResetWindows();
        plat::ClearMessageQueue();
        cWinTest::TearDown();
    }
    cKXImeClient* MakeClient(uint32_t id)
    {
        // The client starts hidden, so a test can see the filter show it. It is not yet known to
        // the filter: a test does that by setting one of the global pointers.
        cKXImeClient* w = new cKXImeClient(mMgr, mMgr->GetKeyboardState());
        w->SetID(id);
        w->SetAreaRect({0, 0, 50, 20});
        w->Hide();
        EXPECT_TRUE(mRoot->AddChild(w));
        return w;
    }
    int32_t Filter(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        return KXImeFilterMessage(mHandle, message, wParam, lParam);
    }

    plat::WindowHandle mHandle = 0;
    cKXImeClient* mComposition = nullptr;
    cKXImeClient* mCandidates = nullptr;
};

TEST_F(cImeTest, AnswersWithoutClients)
{
    // An answer of 1 means that the filter has dealt with the message, and 0 leaves it to the
    // default processing. With no client set, the composition text goes to the default, but the
    // start and end messages are still held back.
    const struct {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
        int32_t answer;
    } cases[] = {
        {plat::kWmCreate, 0, 0, 0},
        {plat::kWmImeStartComposition, 0, 0, 1},
        {plat::kWmImeEndComposition, 0, 0, 1},
        {plat::kWmImeComposition, 0, 0x18, 0},
        {plat::kWmImeSetContext, 1, 0, 0},
        {plat::kWmImeNotify, 3, 1, 1},
        {plat::kWmImeNotify, 4, 1, 1},
        {plat::kWmImeNotify, 5, 1, 1},
        {plat::kWmImeNotify, 9, 0, 1},
        {plat::kWmImeCompositionFull, 0, 0, 1},
        {plat::kWmChar, 0x41, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Filter(c.message, c.wParam, c.lParam), c.answer);
    }
    EXPECT_FALSE(mComposition->IsVisible());
}

TEST_F(cImeTest, CompositionClientIsShownFilledAndHidden)
{
    KXImeCompositionClient = mComposition;
    // Sent to the back first, so that finding it at the front of the child list proves that the
    // filter raised it.
    mRoot->SendChildToBack(mComposition);
    EXPECT_EQ(Filter(plat::kWmImeStartComposition), 1);
    EXPECT_TRUE(mComposition->IsVisible());
    EXPECT_EQ(mRoot->GetChildren().front(), mComposition);

    // The literal is split because "ab" would otherwise be read as further hex digits of the
    // escape. The text is four bytes long, and the attributes number one per byte, hence the 4
    // below.
    plat::SetImeComposition(mHandle, "\x82\xA0" "ab");
    EXPECT_EQ(Filter(plat::kWmImeComposition, 0, plat::kGcsCompStr | plat::kGcsCompAttr), 1);
    EXPECT_STREQ(mComposition->mCompositionText, "\x82\xA0" "ab");
    EXPECT_EQ(mComposition->mAttributeLength, 4);
    // With the result string the message goes on to the default processing.
    EXPECT_EQ(Filter(plat::kWmImeComposition, 0, 0x808), 0);
    // The result alone touches nothing.
    mComposition->mCompositionText[0] = 'Q';
    // Without the composition-string bit the filter does not read the text, so the planted 'Q'
    // survives. In 0x808 that bit, 8, was set beside the result bit.
    EXPECT_EQ(Filter(plat::kWmImeComposition, 0, 0x800), 0);
    EXPECT_EQ(mComposition->mCompositionText[0], 'Q');

    EXPECT_EQ(Filter(plat::kWmImeEndComposition), 1);
    EXPECT_FALSE(mComposition->IsVisible());
}

TEST_F(cImeTest, LongCompositionIsCutAndTerminated)
{
    KXImeCompositionClient = mComposition;
    plat::SetImeComposition(mHandle, std::string(1500, 'k'));
    EXPECT_EQ(Filter(plat::kWmImeComposition, 0, plat::kGcsCompStr | plat::kGcsCompAttr), 1);
    // The text buffer holds 1024 bytes, so 1500 characters are cut to 1023 and a terminator. The
    // attributes need no terminator and fill all 1024.
    EXPECT_EQ(std::string(mComposition->mCompositionText).size(), 1023u);
    EXPECT_EQ(mComposition->mAttributeLength, 1024);
}

TEST_F(cImeTest, NoContextLeavesTheMessageToTheDefault)
{
    KXImeCompositionClient = mComposition;
    // A window handle of 0 has no input context. The client is set, so the answer 0 comes from the
    // missing context and not from a missing client.
    mHandle = 0;
    EXPECT_EQ(Filter(plat::kWmImeComposition, 0, plat::kGcsCompStr), 0);
}

TEST_F(cImeTest, CandidateChangeShowsTheClientAndReplacesItsList)
{
    KXImeCandidateClient = mCandidates;
    // An old list for the filter to dispose of. The test does not free it, because the client's
    // pointer is expected to be null afterwards.
    mCandidates->mCandidateList = std::calloc(1, 16);
    mCandidates->mCandidateSize = 16;
    mRoot->SendChildToBack(mCandidates);
    EXPECT_EQ(Filter(plat::kWmImeNotify, plat::kImnChangeCandidate, 1), 1);
    EXPECT_TRUE(mCandidates->IsVisible());
    EXPECT_EQ(mRoot->GetChildren().front(), mCandidates);
    // The host has no candidate lists: the old one is gone, none replaces it.
    EXPECT_EQ(mCandidates->mCandidateList, nullptr);
    // The client must be redrawn even though no new list arrived, since the old one is gone.
    EXPECT_TRUE(mCandidates->IsDirty());
    EXPECT_EQ(Filter(plat::kWmImeNotify, plat::kImnCloseCandidate, 1), 1);
    EXPECT_FALSE(mCandidates->IsVisible());
}

}  // namespace
}  // namespace travonel_test
