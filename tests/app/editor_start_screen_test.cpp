// The start screen: its window built from the game's pictures and texts,
// the hover buttons hit by their pictures' pixels, and the commands its
// clicks queue for the construct main window.

#include "app/editor/start_screen.h"

#include "app/editor/image_region_window.h"
#include "tests/app/editor_screen_fixture.h"
#include "windows/controls/win_text.h"

namespace {

using travonel_test::cEditorScreenTest;

// Tests the start screen from building its window to the commands its buttons queue. Most tests
// first give the fixture pictures and strings, because Open builds the window from what is there
// at that moment, and then compare positions, pixels or hover state. One test drives the buttons
// with mouse messages at screen points; another sends click notices straight to a handler that has
// no window. The handler and window are shared fixture state that TearDown gives back, so a test
// that calls Open must store the result in mWindow.
constexpr uint16_t kGreen = 0x07E0;

class StartScreenTest : public cEditorScreenTest {
protected:
    // The start window on the root; the handler keeps one reference.
    cKXWin* Open()
    {
        // The fixture's own reference keeps the handler alive apart from the window that uses it;
        // TearDown releases it.
        mHandler = new cButtonBarScreen();
        mHandler->AddRef();
        cKXWin* window = nullptr;
        EXPECT_TRUE(mHandler->CreateWindow(&window));
        EXPECT_NE(window, nullptr);
        // The expectation above does not stop the test, so a null window must leave here before it
        // reaches AddChild. Callers assert on the result.
        if (window == nullptr)
            return nullptr;
        EXPECT_TRUE(Root()->AddChild(window));
        // The root now holds the window, so the creation reference is dropped. The returned
        // pointer is borrowed and must not be released by the caller.
        window->Release();
        return window;
    }
    void TearDown() override
    {
        // Null in tests that never call Open. The window goes before the handler, and the base
        // teardown comes last because Root() is still needed here.
        if (mHandler != nullptr) {
            if (mWindow != nullptr)
                Root()->DestroyChild(mWindow);
            mHandler->Release();
        }
        cEditorScreenTest::TearDown();
    }
    // The four button pictures: a circle-ish plus of green on magenta, so
    // the corners are outside.
    void PutButtons()
    {
        // Instance 1 is left out: it is the background, so with these pictures alone the window
        // keeps its 800 x 600 size.
        for (uint32_t instance : {2u, 4u, 5u, 6u})
            PutImage(kScreenImageGroup, instance, 40, 30, [](uint32_t x, uint32_t y) {
                // Two crossing bars, upper bounds excluded: (20, 15) lies in both and is green,
                // (1, 1) lies in neither and is magenta.
                const bool opaque = (x >= 10 && x < 30) || (y >= 10 && y < 20);
                return opaque ? kGreen : kMagenta;
            });
    }

    cButtonBarScreen* mHandler = nullptr;
    cKXWin* mWindow = nullptr;
};

TEST_F(StartScreenTest, WithoutPicturesTheWindowIs800By600AndCentred)
{
    mWindow = Open();
    ASSERT_NE(mWindow, nullptr);
    EXPECT_EQ(mWindow->GetID(), kStartWindowID);
    EXPECT_EQ(*mWindow->GetAreaRect(), (cKXRect{0, 0, 800, 600}));
    // Every button window exists, none has a picture, so no point hits them.
    for (uint32_t id : {kStartOpenButtonID, kStartNewButtonID, kStartExitButtonID, kStartCenteredButtonID}) {
        auto* button = dynamic_cast<cImageRegionWindow*>(mWindow->FindChild(id));
        ASSERT_NE(button, nullptr) << std::hex << id;
        EXPECT_EQ(button->GetImage(), nullptr);
        EXPECT_FALSE(button->ContainsScreenPoint(button->GetLeft(), button->GetTop()));
    }
    // No window is made for this id, yet the handler still answers its click, as
    // ClicksByIdQueueTheirCommands shows.
    EXPECT_EQ(mWindow->FindChild(kStartViewCommandButtonID), nullptr);
}

TEST_F(StartScreenTest, TheBackgroundSetsTheSizeAndTheWindowIsCentred)
{
    PutSolidImage(kScreenImageGroup, 1, 640, 480, 0x001F);
    PutString(kTitleStringGroup, 0x30, "Construct");
    mWindow = Open();
    ASSERT_NE(mWindow, nullptr);
    // Centred in an 800 x 600 root: (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60.
    EXPECT_EQ(*mWindow->GetAreaRect(), (cKXRect{80, 60, 720, 540}));
    EXPECT_STREQ(mWindow->GetCaption().CStr(), "Construct");
    Paint(Native(0, 0, 0));
    // The picture's 0x001F is full blue in 5-6-5 format; the black paint would show through if the
    // background were not drawn.
    EXPECT_EQ(Pixel(400, 300), Native(0, 0, 255));
}

TEST_F(StartScreenTest, LabelsSitUnderTheirButtonsAndTextsInTheCorners)
{
    PutButtons();
    PutString(kEditorStringGroup, 0x29, "Open");        // 4 x 6 = 24 wide
    PutString(kEditorStringGroup, 0x2C, "Exit game");   // 54 wide
    PutString(kTitleStringGroup, 0x30, "Title");
    PutString(0x041F2625, 0x197, "Version 2");
    PutString(kEditorStringGroup, 0x18, "Left");
    mWindow = Open();
    ASSERT_NE(mWindow, nullptr);
    struct Case {
        uint32_t button, label;
        // The offset runs from the button's top to the label's top, so the open label stands at
        // 163 + 172 = 335.
        int32_t x, y, offset;
    };
    // The new button's label string is missing: its label is empty but
    // still centred.
    const Case cases[] = {{kStartOpenButtonID, 0x25BD4213, 56, 163, 172},
                          {kStartNewButtonID, 0x65BD4211, 291, 295, 137},
                          {kStartExitButtonID, 0x35BD4215, 576, 190, 139}};
    for (const Case& c : cases) {
        cKXWin* button = mWindow->FindChild(c.button);
        cKXWin* label = mWindow->FindChild(c.label);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(label, nullptr) << std::hex << c.label;
        EXPECT_EQ(*button->GetAreaRect(), (cKXRect{c.x, c.y, c.x + 40, c.y + 30}));
        // For a label wider than its button the term is negative and the label starts left of it:
        // a width of 54 gives (40 - 54) / 2 = -7.
        EXPECT_EQ(label->GetLeft(), c.x + (40 - label->GetWidth()) / 2);
        EXPECT_EQ(label->GetTop(), c.y + c.offset);
    }
    EXPECT_EQ(*mWindow->FindChild(kStartCenteredButtonID)->GetAreaRect(), (cKXRect{0, 483, 40, 513}));
    cKXWin* title = mWindow->FindChild(kStartTitleID);
    cKXWin* right = mWindow->FindChild(kStartBottomRightID);
    cKXWin* left = mWindow->FindChild(kStartBottomLeftID);
    ASSERT_TRUE(title != nullptr && right != nullptr && left != nullptr);
    // Margins of 4 on each side.
    EXPECT_EQ(title->GetWidth(), 5 * kAdvance + 8);
    // With an advance of 6 the title is 5 x 6 + 8 = 38 wide and starts at 381.
    EXPECT_EQ(title->GetLeft(), (800 - title->GetWidth()) / 2);
    EXPECT_EQ(title->GetTop(), 104);
    // Checked by the outer edges, so the result does not depend on how wide the text is.
    EXPECT_EQ(right->GetRight(), 800);
    EXPECT_EQ(right->GetBottom(), 600);
    EXPECT_EQ(left->GetLeft(), 0);
    EXPECT_EQ(left->GetBottom(), 600);
}

TEST_F(StartScreenTest, ButtonsLightAndClickByTheirPixels)
{
    PutButtons();
    ListenFor({kMsgConstructClose, kMsgConstructOpen, kMsgConstructNewFromPreset, kMsgConstructShowCenteredScreen});
    mWindow = Open();
    ASSERT_NE(mWindow, nullptr);
    auto* open = dynamic_cast<cImageRegionWindow*>(mWindow->FindChild(kStartOpenButtonID));
    ASSERT_NE(open, nullptr);
    // The open button at (56, 163): its corner is magenta, its middle green.
    Mouse(kKXWinMsgMouseMove, 57, 164);
    // Point (57, 164) is picture pixel (1, 1), a key colour pixel inside the button's rectangle:
    // the rectangle alone must not count as a hit.
    EXPECT_FALSE(open->TestFlags(kImageRegionHovered));
    Mouse(kKXWinMsgMouseMove, 76, 178);
    EXPECT_TRUE(open->TestFlags(kImageRegionHovered));
    Paint(Native(0, 0, 0));
    EXPECT_EQ(Pixel(76, 178), Native(0, 255, 0));
    EXPECT_EQ(Pixel(57, 164), Native(0, 0, 0));

    struct Case {
        int32_t x, y;
        uint32_t command;
    };
    // Each button's middle (screen points, the window at the origin).
    const Case cases[] = {{76, 178, kMsgConstructOpen},
                          {311, 310, kMsgConstructNewFromPreset},
                          {596, 205, kMsgConstructClose},
                          {20, 498, kMsgConstructShowCenteredScreen}};
    // Each round expects exactly one command, so TakeCommands must leave nothing behind from the
    // round before.
    for (const Case& c : cases) {
        Mouse(kKXWinMsgMouseMove, c.x, c.y);
        Mouse(kKXWinMsgLeftButtonDown, c.x, c.y, kKXWinBtnLeft);
        Mouse(kKXWinMsgLeftButtonUp, c.x, c.y);
        EXPECT_EQ(TakeCommands(), std::vector<uint32_t>{c.command}) << c.x;
    }
    // A release on a button's key corner queues nothing.
    Mouse(kKXWinMsgMouseMove, 76, 178);
    // The press lands on an opaque pixel, so only the place of the release decides here.
    Mouse(kKXWinMsgLeftButtonDown, 76, 178, kKXWinBtnLeft);
    Mouse(kKXWinMsgLeftButtonUp, 57, 164);
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(StartScreenTest, ClicksByIdQueueTheirCommands)
{
    ListenFor({kMsgConstructClose, kMsgConstructOpen, kMsgConstructNewFromPreset, kMsgConstructShowCenteredScreen,
               kMsgConstructViewCommand});
    cButtonBarScreen& handler = *new cButtonBarScreen();
    handler.AddRef();
    struct Case {
        uintptr_t code, id;
        bool answer;
        std::vector<uint32_t> commands;
    };
    // Two ids share the close command. The last two rows change one half of the pair each: an
    // unknown id, then a known id with another notice code.
    const Case cases[] = {
        {kKXWinNotifyBtnClick, kFrameCloseButtonID, true, {kMsgConstructClose}},
        {kKXWinNotifyBtnClick, kStartExitButtonID, true, {kMsgConstructClose}},
        {kKXWinNotifyBtnClick, kStartCenteredButtonID, true, {kMsgConstructShowCenteredScreen}},
        {kKXWinNotifyBtnClick, kStartNewButtonID, true, {kMsgConstructNewFromPreset}},
        {kKXWinNotifyBtnClick, kStartOpenButtonID, true, {kMsgConstructOpen}},
        {kKXWinNotifyBtnClick, kStartViewCommandButtonID, true, {kMsgConstructViewCommand}},
        {kKXWinNotifyBtnClick, 0x1234, false, {}},
        {kKXWinNotifyBtnToggled, kStartOpenButtonID, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(handler.DoMessage(Root(), kKXWinMsgNotify, c.code, c.id, 0), c.answer) << std::hex << c.id;
        EXPECT_EQ(TakeCommands(), c.commands) << std::hex << c.id;
    }
    EXPECT_TRUE(handler.DoMessage(Root(), kMsgHandlerDialogDestroy, 0, 0, 0));
    EXPECT_FALSE(handler.DoMessage(Root(), kMsgHandlerDialogLayout, 0, 0, 0));
    // Its count: the loader id only for a real out pointer.
    void* out = nullptr;
    // A refused query must not add a reference, or the count checked below would be 2.
    EXPECT_FALSE(handler.QueryInterface(kKXIIDWinLoader, nullptr));
    EXPECT_TRUE(handler.QueryInterface(kKXIIDWinLoader, &out));
    EXPECT_EQ(out, static_cast<cHandlerDialogLoader*>(&handler));
    // One reference from AddRef and one from the successful query make 2, so this release leaves
    // 1.
    EXPECT_EQ(handler.Release(), 1u);
    EXPECT_FALSE(handler.QueryInterface(KXIID{0x77}, &out));
    handler.Release();
}

// Uses no fixture: both helpers must cope with null before any window or manager exists, and even
// white then converts to 0.
TEST(CenterInRootTest, AWindowWithoutARootIsNotMoved)
{
    EXPECT_FALSE(CenterInRoot(nullptr));
    EXPECT_EQ(ToNativeColor(nullptr, 0xFFFFFF), 0u);
}

}  // namespace
