// The handler dialog and its protocol on the real window manager: what the
// handler is asked and when, size limits, bevel children, hit zones and
// drags, closing modal and not.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/converter_director.h"
#include "app/handler_dialog.h"
#include "codecs/image_file.h"
#include "foundation/com/com_library.h"
#include "foundation/runtime/message_server.h"
#include "resources/resource_accessors.h"
#include "tests/windows/win_program_fixture.h"
#include "windows/controls/win_bevel.h"
#include "windows/core/win_class_factory.h"

namespace {

// A handler that records what it is asked and answers as the test says.
class cTestHandler : public cHandlerDialogLoader {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        // Only the base interface and the loader interface are granted. A null out pointer or
        // another id returns false without touching the reference count.
        if (out == nullptr || (iid != kKXIIDUnknown && iid != kKXIIDWinLoader))
            return false;
        *out = this;
        AddRef();
        return true;
    }
    // The counts never delete the object, since the handlers here are a fixture member and a
    // global. A test reads mRefs to see how many references the dialog still holds.
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override { return --mRefs; }
    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t) override
    {
        // Recorded before any of the answers below, so a refused build or an answered limits
        // request still appears in the list, in order of arrival.
        mTypes.push_back(type);
        mWindow = window;
        if (type == kMsgHandlerDialogBuild)
            return mBuild;
        // param1 carries the address of four integers: minimum width, minimum height, maximum
        // width, maximum height, all for the client area. With mLimits off the array stays as the
        // dialog filled it and the call ends at mConsume.
        if (type == kMsgHandlerDialogGetSizeLimits && mLimits) {
            int32_t* limits = reinterpret_cast<int32_t*>(param1);
            for (int i = 0; i < 4; ++i)
                limits[i] = mLimitValues[i];
            return true;
        }
        // The rectangle is copied because the test looks at it after the call. There is no return
        // here, so the dialog gets mConsume as the answer.
        if (type == kMsgHandlerDialogLayout)
            mLayout = *reinterpret_cast<const cKXRect*>(param1);
        // The point is packed as x in the high and y in the low 16 bits. The casts to int16_t
        // restore the sign: 0xFFFD in the high half is read as -3. The verdict goes out through
        // param2, while the return value only says that the question was answered.
        if (type == kMsgHandlerDialogHitTest && mHitTest) {
            *reinterpret_cast<bool*>(param2) = mHitTest(int16_t(param1 >> 16), int16_t(param1 & 0xFFFF));
            return true;
        }
        return mConsume;
    }
    size_t Count(uint32_t type) const { return size_t(std::count(mTypes.begin(), mTypes.end(), type)); }

    uint32_t mRefs = 0;
    // Each message type received, oldest first. Tests compare the whole list for order or clear it
    // to start counting afresh.
    std::vector<uint32_t> mTypes;
    cKXWin* mWindow = nullptr;
    bool mBuild = true;
    bool mLimits = false;
    // Used only while mLimits is set. The order is minimum width and height, then maximum width
    // and height.
    int32_t mLimitValues[4] = {0, 0, 65535, 65535};
    // The answer to messages that have none of their own above. True makes the dialog treat a key
    // as used up by the handler.
    bool mConsume = false;
    cKXRect mLayout;
    // While empty, hit tests fall through to mConsume and the result behind param2 is left alone.
    std::function<bool(int32_t, int32_t)> mHitTest;
};

class HandlerDialogTest : public travonel_test::cWinProgramTest {
protected:
    void SetUp() override
    {
        cWinProgramTest::SetUp();
        // SetUp runs for every test but the application's director lives on, so the static's
        // initialiser adds the two directors just once per process.
        static const bool added = (GetAppCOMDirector()->AddDirector(GetConverterCOMDirector()),
                                   GetAppCOMDirector()->AddDirector(KXGetWinClassFactory()), true);
        (void)added;
    }

    // A dialog made by class id, as a creator makes it, not yet shown.
    cHandlerDialogInterface* Make(uint32_t flagsOn = 0, uint32_t flagsOff = 0)
    {
        void* p = nullptr;
        // The caller owns the reference this hands out. Shown passes the dialog on to the root and
        // releases it; a test that uses Make directly must release it itself.
        EXPECT_TRUE(KXGetCOMLibrary()->GetClassObject(kCLSIDHandlerDialog, kIIDHandlerDialog, &p));
        cHandlerDialogInterface* dialog = static_cast<cHandlerDialogInterface*>(p);
        // Sets the flags one bit at a time. Shifting 0x80000000 left gives 0, which ends the loop
        // after 32 rounds. A bit named in both masks ends up off, since flagsOff is applied
        // second.
        for (uint32_t bit = 1; bit != 0; bit <<= 1) {
            if ((flagsOn & bit) != 0)
                dialog->SetStyleFlag(bit, true);
            if ((flagsOff & bit) != 0)
                dialog->SetStyleFlag(bit, false);
        }
        // The handler goes in before the area, because sizing the dialog already asks the handler
        // for its limits.
        dialog->SetHandler(&mHandler);
        // 603 by 448 is a client area of 595 by 440 with a frame 4 pixels wide on each side. The
        // tests' expected numbers build on this size and on the corner at 98, 76.
        dialog->GetWindow()->SetAreaRect(cKXRect{98, 76, 98 + 603, 76 + 448});
        return dialog;
    }
    cHandlerDialogInterface* Shown(uint32_t flagsOn = kDialogNoFramePanel, uint32_t flagsOff = 0)
    {
        cHandlerDialogInterface* dialog = Make(flagsOn, flagsOff);
        // Sizing it asked for limits and a layout already; Init's own start here.
        mHandler.mTypes.clear();
        EXPECT_TRUE(Root()->AddChild(dialog->GetWindow()));
        // The root holds it now.
        dialog->Release();
        // The pointer is borrowed from here on: it is good until the root destroys the child, and
        // the test must not release it.
        return dialog;
    }

    cTestHandler mHandler;
};

TEST_F(HandlerDialogTest, ItIsMadeByClassIdWithItsDefaults)
{
    cHandlerDialogInterface* dialog = Make();
    EXPECT_EQ(dialog->GetClassID(), 0xA2A79FD0u);
    EXPECT_TRUE(dialog->IsStyleFlagSet(kDialogEscapeCloses));
    EXPECT_TRUE(dialog->IsStyleFlagSet(kDialogCloseButton));
    // The mask leaves out 0x04 and 0x10 and asks about the other thirty bits in one call.
    EXPECT_FALSE(dialog->IsStyleFlagSet(~0x14u));
    uint8_t h = 0, v = 0;
    dialog->GetFrameWidths(&h, &v);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(v, 4);
    cKXScriptWinInterface* script = nullptr;
    // The query hands out a further reference, so the script interface is released separately from
    // the dialog.
    ASSERT_TRUE(KXQuery(dialog, kKXIIDScriptWin, &script));
    EXPECT_EQ(script->GetWindow(), dialog->GetWindow());
    script->Release();
    EXPECT_EQ(mHandler.mRefs, 1u);
    dialog->SetHandler(nullptr);
    EXPECT_EQ(mHandler.mRefs, 0u);
    // An interface the dialog lacks leaves nothing behind.
    void* p = nullptr;
    EXPECT_FALSE(KXGetCOMLibrary()->GetClassObject(kCLSIDHandlerDialog, KXIID{0x12345678}, &p));
    // This dialog was never added to a parent, so the reference from Make is still the test's own.
    dialog->Release();
}

// A registered window class with a loader: the window manager makes the
// dialog by the script window's id, hands it the loader and adds its window.
cTestHandler gRegisteredLoader;
// The class is registered with a plain function pointer, which cannot carry the fixture along.
// That is why the loader is a global and not mHandler.
cKXInterface* MakeRegisteredLoader()
{
    return &gRegisteredLoader;
}

TEST_F(HandlerDialogTest, TheWindowManagerMakesItForARegisteredLoader)
{
    constexpr KXCLSID kLoaderClass{0x7E57D1A1};
    static const bool added = (GetAppCOMDirector()->AddClass(kLoaderClass, &MakeRegisteredLoader, 1), true);
    (void)added;
    // The global outlives a test, so its records and reference count are set back before the
    // window manager uses it.
    gRegisteredLoader = cTestHandler();
    // Leaves the class registered next as the only one, so that exactly one new child of the root
    // can be expected.
    mMgr->ClearWindowClasses();
    mMgr->RegisterWindowClass(1, KXValue(kLoaderClass), KXValue(kCLSIDHandlerDialog), 0, false);
    const uint32_t children = Root()->GetChildCount();
    EXPECT_TRUE(mMgr->CreateRegisteredWindows());
    EXPECT_EQ(Root()->GetChildCount(), children + 1);
    // Added, so started: the loader built the dialog and is its handler.
    EXPECT_EQ(gRegisteredLoader.Count(kMsgHandlerDialogBuild), 1u);
    cKXWin* window = gRegisteredLoader.mWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetParent(), Root());
    cHandlerDialogInterface* dialog = nullptr;
    ASSERT_TRUE(KXQuery(window, kIIDHandlerDialog, &dialog));
    cHandlerDialogLoader* handler = nullptr;
    // GetHandler gives the pointer without a reference for the caller: nothing here releases it,
    // and the count must still come down to zero at the end.
    dialog->GetHandler(&handler);
    EXPECT_EQ(handler, &gRegisteredLoader);
    // Gives back the reference from KXQuery before the window manager destroys the window.
    dialog->Release();
    mMgr->DestroyWindow(window);
    EXPECT_EQ(gRegisteredLoader.mRefs, 0u) << "the dialog let its handler go";
    mMgr->ClearWindowClasses();
}

TEST_F(HandlerDialogTest, InitBuildsThenFitsAndShutdownLetsTheHandlerGo)
{
    cHandlerDialogInterface* dialog = Shown();
    // The focus arrives first (a window message the handler sees too), then
    // the build, then the fit: limits asked, then the layout.
    const std::vector<uint32_t> expected = {kKXWinMsgFocusGained, kMsgHandlerDialogBuild,
                                            kMsgHandlerDialogGetSizeLimits, kMsgHandlerDialogLayout};
    EXPECT_EQ(mHandler.mTypes, expected);
    EXPECT_EQ(mHandler.mWindow, dialog->GetWindow());
    EXPECT_EQ(mHandler.Count(kMsgHandlerDialogLayout), 1u);
    // The client area in the dialog's own coordinates: 603 - 4 = 599 and 448 - 4 = 444. The 4
    // pixel margins stay although the frame panel is switched off.
    EXPECT_EQ(mHandler.mLayout, (cKXRect{4, 4, 599, 444}));
    EXPECT_EQ(mMgr->GetFocus(), dialog->GetWindow());
    Root()->DestroyChild(dialog->GetWindow());
    // Destroying the child tells the handler once and then drops the dialog's reference to it.
    EXPECT_EQ(mHandler.Count(kMsgHandlerDialogDestroy), 1u);
    EXPECT_EQ(mHandler.mRefs, 0u);
}

// The game's state as the game's modules would offer it: slot 29 gives the
// value, whose window takes the focus back.
class cTestGameState : public cORBGameStateInterface {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override { return --mRefs; }
    cKXWin* GetWindow() override { return mWindow; }
    cORBGameStateInterface* Slot29() override { return mValue; }
    cKXWin* mWindow = nullptr;
    cORBGameStateInterface* mValue = nullptr;
    uint32_t mRefs = 0;
};

TEST_F(HandlerDialogTest, ShutdownGivesTheFocusToTheGameStatesWindow)
{
    cKXWin* city = new cKXWin();
    ASSERT_TRUE(Root()->AddChild(city));
    cTestGameState value, game;
    value.mWindow = city;
    game.mValue = &value;
    // Stands in for the application's own query: the dialog finds the game state by its id and
    // gets a counted reference, as from a real module. Other ids are refused.
    mAppQuery = [&](KXIID iid, void** out) {
        if (iid != kORBIIDGameState)
            return false;
        game.AddRef();
        *out = static_cast<cORBGameStateInterface*>(&game);
        return true;
    };
    cHandlerDialogInterface* dialog = Shown();
    ASSERT_EQ(mMgr->GetFocus(), dialog->GetWindow());
    // Shut down directly while still a child of the root, so the change of focus can be checked
    // apart from the window's removal.
    dialog->GetWindow()->Shutdown();
    EXPECT_EQ(mMgr->GetFocus(), city);
    Root()->DestroyChild(dialog->GetWindow());
}

TEST_F(HandlerDialogTest, ABuildRefusedOrNoHandlerFailsInit)
{
    mHandler.mBuild = false;
    cHandlerDialogInterface* dialog = Make(kDialogNoFramePanel);
    // Adding a child to the running root starts it, so the handler's refusal to build comes back
    // as the failure of AddChild.
    EXPECT_FALSE(Root()->AddChild(dialog->GetWindow()));
    dialog->GetWindow()->Shutdown();
    // With no handler at all there is nobody to build the dialog, and Init fails for that reason
    // alone.
    dialog->SetHandler(nullptr);
    EXPECT_FALSE(dialog->GetWindow()->Init());
    dialog->Release();
}

TEST_F(HandlerDialogTest, TheConvertersLimitsHoldTheWidthAndBoundTheHeight)
{
    mHandler.mLimits = true;
    const int32_t limits[4] = {595, 440, 595, 531};
    // The limits have to be in place before Shown, since the first sizing already asks for them.
    std::copy(limits, limits + 4, mHandler.mLimitValues);
    cHandlerDialogInterface* dialog = Shown();
    cKXWin* window = dialog->GetWindow();
    EXPECT_EQ(window->GetWidth(), 603);
    EXPECT_EQ(window->GetHeight(), 448);
    struct Case {
        int32_t width, height, expectWidth, expectHeight;
    };
    // The limits apply to the client area and the frame adds 8 each way: the width is held at 595
    // + 8 = 603, the height lies between 440 + 8 = 448 and 531 + 8 = 539. So 900 by 900 becomes
    // 603 by 539, while a height of 500 passes unchanged.
    const Case cases[] = {{100, 100, 603, 448}, {900, 900, 603, 539}, {603, 500, 603, 500}, {700, 448, 603, 448}};
    for (const Case& c : cases) {
        window->SetSize(c.width, c.height);
        EXPECT_EQ(window->GetWidth(), c.expectWidth);
        EXPECT_EQ(window->GetHeight(), c.expectHeight);
    }
    // A minimum above the maximum wins.
    const int32_t crossed[4] = {300, 200, 100, 100};
    // The dialog asks again at each change of size, so new values in the handler are enough. The
    // minimum gives 300 + 8 = 308 and 200 + 8 = 208, although the maximum would allow only 108.
    std::copy(crossed, crossed + 4, mHandler.mLimitValues);
    window->SetSize(50, 50);
    EXPECT_EQ(window->GetWidth(), 308);
    EXPECT_EQ(window->GetHeight(), 208);
}

TEST_F(HandlerDialogTest, AMoveAsksTheHandlerNothing)
{
    cHandlerDialogInterface* dialog = Shown();
    const size_t before = mHandler.mTypes.size();
    dialog->GetWindow()->MoveTo(10, 20);
    // The size is the same after a move, so there is no reason to ask for limits or lay out again.
    EXPECT_EQ(mHandler.mTypes.size(), before);
    EXPECT_EQ(*dialog->GetWindow()->GetAreaRect(), (cKXRect{10, 20, 613, 468}));
}

TEST_F(HandlerDialogTest, RelayoutRequestsReachOnlyTheirDialog)
{
    cHandlerDialogInterface* dialog = Shown();
    dialog->GetWindow()->SetID(77);
    const size_t layouts = mHandler.Count(kMsgHandlerDialogLayout);
    // The second field names the window the request is for. The dialog has the id 77, so 78 must
    // pass it by.
    cKXMessage other{kMsgHandlerDialogRelayout, 78, 0, 0};
    KXGetMessageServer()->SendMessage(other);
    EXPECT_EQ(mHandler.Count(kMsgHandlerDialogLayout), layouts);
    cKXMessage mine{kMsgHandlerDialogRelayout, 77, 0, 0};
    KXGetMessageServer()->SendMessage(mine);
    EXPECT_EQ(mHandler.Count(kMsgHandlerDialogLayout), layouts + 1);
    // The request is never passed to the handler.
    EXPECT_EQ(mHandler.Count(kMsgHandlerDialogRelayout), 0u);
}

TEST_F(HandlerDialogTest, BevelChildrenAndSeparators)
{
    cHandlerDialogInterface* dialog = Shown();
    EXPECT_TRUE(dialog->CreateChild(5, 0, 0x0F, cKXRect{10, 10, 50, 30}));
    // The id is already taken by the first bevel, so a second child with it is refused.
    EXPECT_FALSE(dialog->CreateChild(5, 0, 0x0F, cKXRect{10, 10, 50, 30}));
    // No child has the id 6 yet, so placing it creates the separator, 8 pixels high at the given
    // y.
    EXPECT_TRUE(dialog->PlaceChild(6, 100));
    cKXWin* separator = dialog->GetWindow()->FindChild(6);
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(*separator->GetAreaRect(), (cKXRect{3, 100, 599, 108}));
    // A resize fits the separator's right edge to the frame.
    dialog->GetWindow()->SetSize(700, 448);
    // 700 - 4 = 696, just as the right edge was 603 - 4 = 599 before.
    EXPECT_EQ(separator->GetRight(), 696);
    EXPECT_TRUE(dialog->DestroyChildByID(5));
    EXPECT_FALSE(dialog->DestroyChildByID(5));
}

TEST_F(HandlerDialogTest, BackgroundKindsTileOrDrawOnce)
{
    // A 30 x 20 picture whose every pixel tells its place.
    auto tone = [&](int32_t x, int32_t y) {
        // The largest values are 29 * 8 = 232 and 19 * 12 = 228, so nothing wraps, and the steps
        // are wide enough to stay distinct in a 16 bit pixel.
        return Native(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 12), 99);
    };
    cKXBuffer* image = nullptr;
    ASSERT_TRUE(KXGetDisplaySystem()->CreateBuffer(&image));
    ASSERT_TRUE(image->Init(30, 20, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 1, 0));
    // The pixels may be written only between Lock and Unlock.
    ASSERT_TRUE(image->Lock(kKXLockPixels));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x)
            image->SetPixel(x, y, tone(x, y));
    image->Unlock(kKXLockPixels);
    const uint32_t clear = Native(255, 255, 255);
    // Kind 0 repeats the picture from the dialog's corner to its far edges;
    // kind 1 stretches it once over the dialog.
    struct Case {
        uint32_t kind;
        cKXPoint at, from;  // a dialog pixel, the picture's pixel it shows
    };
    // For kind 0 the source is the remainder by the picture's size: 97, 47 shows 97 % 30 = 7 and
    // 47 % 20 = 7. For kind 1 the place is scaled: 602 * 30 / 603 gives 29 and 447 * 20 / 448
    // gives 19.
    const Case cases[] = {{0, {1, 1}, {1, 1}},       {0, {29, 19}, {29, 19}}, {0, {31, 2}, {1, 2}},
                          {0, {62, 21}, {2, 1}},     {0, {97, 47}, {7, 7}},   {0, {45, 447}, {15, 7}},
                          {0, {602, 447}, {2, 7}},   {1, {0, 0}, {0, 0}},     {1, {602, 447}, {29, 19}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << ": " << c.at.x << "," << c.at.y);
        // Frame panel and outline are off, since they would cover the corner pixels that some
        // cases look at.
        cHandlerDialogInterface* dialog = Shown(kDialogNoFramePanel | kDialogNoOutline);
        ASSERT_TRUE(dialog->SetBackground(c.kind, image));
        const cKXRect area = *dialog->GetWindow()->GetAreaRect();
        Paint(clear);
        EXPECT_EQ(Pixel(area.left + c.at.x, area.top + c.at.y), tone(c.from.x, c.from.y));
        // Nothing outside the dialog.
        EXPECT_EQ(Pixel(area.right, area.top), clear);
        EXPECT_EQ(Pixel(area.left, area.bottom), clear);
        // Removed at the end of each round so that the next dialog is painted alone at the same
        // place.
        Root()->DestroyChild(dialog->GetWindow());
    }
    image->Release();
}

TEST_F(HandlerDialogTest, HitZonesFollowTheBandsAndTheClientEdges)
{
    cHandlerDialogInterface* dialog = Shown(kDialogNoFramePanel | kDialogResizable);
    cHandlerDialog* d = static_cast<cHandlerDialog*>(dialog->GetWindow());
    struct Case {
        int32_t x, y, zone;
    };
    // The zones are 2 left, 3 right, 4 top, 5 bottom, and 6 to 9 for the corners: top left, top
    // right, bottom left, bottom right. 0 means no resizing there. The bands are the 4 pixel
    // frame, so x = 600 is the first column of the right one.
    const Case cases[] = {
        {300, 200, 0}, {599, 444, 0},  // the client's right and bottom edges are inside
        {0, 0, 6},     {2, 200, 2},    {1, 446, 8},  {601, 1, 7}, {600, 300, 3}, {602, 447, 9},
        {300, 1, 4},   {300, 446, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d->GetHitZone(c.x, c.y), c.zone) << c.x << "," << c.y;
    dialog->SetStyleFlag(kDialogResizable, false);
    EXPECT_EQ(d->GetHitZone(0, 0), 0);
}

TEST_F(HandlerDialogTest, DraggingTheRightEdgeResizesUnderTheLimits)
{
    mHandler.mLimits = true;
    const int32_t limits[4] = {100, 100, 700, 700};
    std::copy(limits, limits + 4, mHandler.mLimitValues);
    cHandlerDialogInterface* dialog = Shown(kDialogNoFramePanel | kDialogResizable);
    cHandlerDialog* d = static_cast<cHandlerDialog*>(dialog->GetWindow());
    // 601 lies in the right band, so the press starts a drag in zone 3. Each move is measured from
    // this point: 50 to the right makes 603 + 50 = 653.
    EXPECT_TRUE(d->OnLeftButtonDown(601, 200, 1));
    EXPECT_EQ(d->GetDragZone(), 3);
    EXPECT_TRUE(d->OnMouseMove(651, 200, 1));
    EXPECT_EQ(d->GetWidth(), 653);
    EXPECT_TRUE(d->OnMouseMove(900, 200, 1));
    // The pointer asks for 603 + 299 = 902, but the maximum client width allows 700 + 8 = 708.
    EXPECT_EQ(d->GetWidth(), 708);
    EXPECT_TRUE(d->OnLeftButtonUp(900, 200, 1));
    EXPECT_EQ(d->GetDragZone(), 0);
    // The drag has ended, so a second release has nothing to finish and is reported as not
    // handled.
    EXPECT_FALSE(d->OnLeftButtonUp(900, 200, 1));
}

TEST_F(HandlerDialogTest, TheHandlerDecidesHitTests)
{
    // The accepted point lies outside the window's area and the refused one inside, so the result
    // can only come from the handler. The negative x also checks that its sign survives the
    // packing.
    mHandler.mHitTest = [](int32_t x, int32_t y) { return x == -3 && y == 7; };
    cHandlerDialogInterface* dialog = Shown();
    cKXWin* window = dialog->GetWindow();
    EXPECT_TRUE(window->ContainsLocalPoint(-3, 7));
    EXPECT_FALSE(window->ContainsLocalPoint(10, 10));
    EXPECT_TRUE(window->ContainsScreenPoint(98 - 3, 76 + 7));
}

TEST_F(HandlerDialogTest, EscapeEndsAModalDialogWithTheCloseButtonsId)
{
    cHandlerDialogInterface* dialog = Make(kDialogNoFramePanel);
    bool sent = false;
    // RunModal does not return until the dialog closes, so the key has to be sent from inside its
    // loop. The flag keeps later ticks from sending it again.
    OnEachTick([&] {
        if (!sent) {
            sent = true;
            mMgr->SendWindowMessage(dialog->GetWindow(), kKXWinMsgKeyDown, 0x1B, 0, 0);
        }
    });
    EXPECT_EQ(mMgr->RunModal(dialog->GetWindow()), int32_t(kFrameCloseButtonID));
    // The callback refers to this test's local variables and must be gone before they are.
    OnEachTick(nullptr);
    dialog->GetWindow()->Shutdown();
    dialog->Release();
}

TEST_F(HandlerDialogTest, CloseWithoutAModalLoopHasTheParentDestroyIt)
{
    cHandlerDialogInterface* dialog = Shown();
    cHandlerDialog* d = static_cast<cHandlerDialog*>(dialog->GetWindow());
    // A consuming handler sees the key first.
    mHandler.mConsume = true;
    EXPECT_TRUE(mMgr->SendWindowMessage(d, kKXWinMsgKeyDown, 0x1B, 0, 0));
    // Closing works through a posted message. Handling the queue here shows that the consumed key
    // posted none, as the dialog is still a child.
    mMgr->ProcessPostedMessages();
    ASSERT_TRUE(Root()->IsChild(d));
    mHandler.mConsume = false;
    EXPECT_TRUE(d->OnNotify(kKXWinNotifyBtnClick, kFrameCloseButtonID));
    EXPECT_FALSE(d->OnNotify(kKXWinNotifyBtnClick, 5));
    // The close button's click has only posted the request; the parent destroys the dialog when
    // the queue is handled.
    mMgr->ProcessPostedMessages();
    EXPECT_FALSE(Root()->IsChild(d));
}

TEST_F(HandlerDialogTest, TheProgramsDirectorMakesItsTwoClasses)
{
    cConverterCOMDirector* director = GetConverterCOMDirector();
    EXPECT_EQ(director, GetConverterCOMDirector());
    EXPECT_EQ(director->GetDirectorID(), kConverterDirectorID);
    void* p = nullptr;
    ASSERT_TRUE(director->GetClassObject(kCLSIDHandlerDialog, kIIDHandlerDialog, &p));
    // Each object is cast to the interface it was asked for and released at once, since only its
    // making is tested.
    static_cast<cHandlerDialogInterface*>(p)->Release();
    p = nullptr;
    ASSERT_TRUE(director->GetClassObject(kKXCLSIDImageFile, kKXIIDUnknown, &p));
    static_cast<cKXInterface*>(p)->Release();
    // A class or an interface it does not know.
    EXPECT_FALSE(director->GetClassObject(kCLSIDHandlerDialog, KXIID{0x7777}, &p));
    EXPECT_FALSE(director->GetClassObject(KXCLSID{0x1234}, kKXIIDUnknown, &p));
}

}  // namespace
