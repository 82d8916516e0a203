// The centred information screen: its size from the background, the title
// with its picture, the two columns of entries with shadowed texts, and
// closing on a key release or a left press.

#include "app/editor/centered_screen.h"

#include "app/editor/construct_messages.h"
#include "tests/app/editor_screen_fixture.h"
#include "windows/controls/win_text.h"

namespace {

using travonel_test::cEditorScreenTest;

class CenteredScreenTest : public cEditorScreenTest {
protected:
    void SetUp() override
    {
        cEditorScreenTest::SetUp();
        mHandler = new cCenteredScreen();
        mHandler->AddRef();
    }
    void TearDown() override
    {
        if (mWindow != nullptr) {
            if (Root()->IsChild(mWindow))
                Root()->DestroyChild(mWindow);
            mWindow->Release();
        }
        mHandler->Release();
        cEditorScreenTest::TearDown();
    }
    cKXWin* Made()
    {
        EXPECT_TRUE(mHandler->CreateWindow(&mWindow));
        return mWindow;
    }
    cKXWin* Shown()
    {
        if (Made() != nullptr) {
            EXPECT_TRUE(Root()->AddChild(mWindow));
        }
        return mWindow;
    }
    // The text window of a shadowed text placed at (x, y), front or shadow.
    cKXWin* TextAt(int32_t x, int32_t y, bool front)
    {
        return mWindow->FindChild(static_cast<uint32_t>(1000 * y + x + (front ? 1 : 0)));
    }

    cCenteredScreen* mHandler = nullptr;
    cKXWin* mWindow = nullptr;
};

TEST_F(CenteredScreenTest, ItsSizeComesFromTheBackgroundOrIs800By600)
{
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(*mWindow->GetAreaRect(), (cKXRect{0, 0, 800, 600}));
    EXPECT_TRUE(mWindow->IsFlagSet(kKXWinFlagBuffered));
    Root()->DestroyChild(mWindow);
    mWindow->Release();
    mWindow = nullptr;
    PutSolidImage(kScreenImageGroup, 0x200, 600, 400, 0x07E0);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(*mWindow->GetAreaRect(), (cKXRect{100, 100, 700, 500}));
    Paint(Native(0, 0, 0));
    EXPECT_EQ(Pixel(400, 300), Native(0, 255, 0));
}

TEST_F(CenteredScreenTest, TheTitleTextNeedsItsPicture)
{
    PutString(kTitleStringGroup, 0x30, "Construct");
    ASSERT_NE(Shown(), nullptr);
    // Without picture 7 no text starts at x 20.
    for (cKXWin* child : mWindow->GetChildren())
        EXPECT_NE(child->GetLeft(), 20);
    Root()->DestroyChild(mWindow);
    mWindow->Release();
    mWindow = nullptr;
    PutSolidImage(kScreenImageGroup, 7, 100, 30, kMagenta);
    ASSERT_NE(Shown(), nullptr);
    cKXWin* front = TextAt(20, 58, true);
    cKXWin* shadow = TextAt(20, 58, false);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(front->GetLeft(), 20);
    EXPECT_EQ(front->GetTop(), 58);
    EXPECT_EQ(shadow->GetLeft(), 22);
    EXPECT_EQ(shadow->GetTop(), 59);
    // The shadow lies under the front text.
    EXPECT_EQ(mWindow->GetChildren().front(), front);
}

TEST_F(CenteredScreenTest, EntriesStackInTwoColumnsWithTheirIcons)
{
    PutSolidImage(kScreenImageGroup, 0x100, 12, 10, 0x001F);
    PutSolidImage(kScreenImageGroup, 0x101, 12, 10, 0x001F);
    PutString(kEditorStringGroup, 0x320, "Heading");
    PutString(kEditorStringGroup, 0x334, "Text");
    // Entry two (0x323, 0x337) has no strings; entry three only a heading.
    PutString(kEditorStringGroup, 0x325, "Third");
    PutString(kEditorStringGroup, 0x321, "Right");
    ASSERT_NE(Shown(), nullptr);
    cKXWin* heading = TextAt(305, 126, true);
    ASSERT_NE(heading, nullptr);
    const int32_t h1 = heading->GetHeight();
    cKXWin* text = TextAt(320, 126 + h1, true);
    ASSERT_NE(text, nullptr);
    const int32_t h2 = text->GetHeight();
    EXPECT_EQ(text->GetLeft(), 320);
    // The icon left of the column.
    bool iconFound = false;
    for (cKXWin* child : mWindow->GetChildren())
        if (*child->GetAreaRect() == (cKXRect{305 - 12 - 5, 126, 305 - 5, 136}))
            iconFound = true;
    EXPECT_TRUE(iconFound);
    // Entry two: only its icon, 35 below entry one; entry three 35 below that.
    const int32_t second = 126 + h1 + h2 + 35;
    bool secondIcon = false;
    for (cKXWin* child : mWindow->GetChildren())
        if (*child->GetAreaRect() == (cKXRect{288, second, 300, second + 10}))
            secondIcon = true;
    EXPECT_TRUE(secondIcon);
    EXPECT_NE(TextAt(305, second + 35, true), nullptr);
    // The right column starts again at 126.
    EXPECT_NE(TextAt(538, 126, true), nullptr);
}

TEST_F(CenteredScreenTest, AKeyReleaseOrALeftPressEndsTheModalLoop)
{
    struct Case {
        std::vector<uint32_t> types;
    };
    const Case cases[] = {{{kKXWinMsgKeyDown, kKXWinMsgKeyUp}}, {{kKXWinMsgRightButtonDown, kKXWinMsgLeftButtonDown}}};
    for (const Case& c : cases) {
        ASSERT_NE(Made(), nullptr);
        size_t sent = 0;
        OnEachTick([&] {
            if (sent < c.types.size()) {
                // The first message of each pair leaves the screen open.
                if (sent == 1) {
                    EXPECT_TRUE(mWindow->IsFlagSet(kKXWinFlagModal));
                }
                mMgr->SendWindowMessage(mWindow, c.types[sent++], 0x41, 0, 0);
            }
        });
        EXPECT_EQ(mMgr->RunModal(mWindow), 0);
        OnEachTick(nullptr);
        EXPECT_EQ(sent, 2u);
        mWindow->Shutdown();
        mWindow->Release();
        mWindow = nullptr;
    }
}

TEST_F(CenteredScreenTest, OutsideAModalLoopTheParentDestroysIt)
{
    ASSERT_NE(Shown(), nullptr);
    EXPECT_FALSE(mHandler->DoMessage(mWindow, kKXWinMsgNotify, 1, 2, 0));
    EXPECT_TRUE(mHandler->DoMessage(mWindow, kKXWinMsgKeyDown, 0x41, 0, 0));
    mMgr->ProcessPostedMessages();
    EXPECT_TRUE(Root()->IsChild(mWindow));
    EXPECT_FALSE(mHandler->DoMessage(mWindow, kKXWinMsgRightButtonDown, 0, 0, 0));
    EXPECT_TRUE(mHandler->DoMessage(mWindow, kKXWinMsgKeyUp, 0x41, 0, 0));
    mMgr->ProcessPostedMessages();
    EXPECT_FALSE(Root()->IsChild(mWindow));
    EXPECT_FALSE(mHandler->CreateWindow(nullptr));
}

}  // namespace
