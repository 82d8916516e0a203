/*
 * Sends mouse and key messages straight to a push button and compares the notifications its owner
 * receives, then checks draw styles, image strips and size limits. The fixture keeps one button in
 * a recording owner whose hook turns each notification into a short string. Notifications are
 * posted, so they show up only once the manager's queue has been run; Take does that and empties
 * the list. Tests of strips and sizes make buttons of their own, because a strip is refused once a
 * button has been created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/graphics/font_support.h"
#include "tests/windows/win_fixture.h"
#include "windows/controls/win_btn.h"

namespace {

using namespace travonel_test;

// A button in an owner that records every notification it receives.
class cBtnTest : public cWinTest {
protected:
    void SetUp() override
    {
        cWinTest::SetUp();
        // Id 1 is the w1 seen in the log lines of OtherKeysGoToTheOwner.
        mOwner = Add(1, {0, 0, 400, 300});
        mOwner->mOnMessage = [this](const cKXMessage& m) {
            if (m.type == kKXWinMsgNotify)
                mNotes.push_back(Note(m));
        };
        mBtn = new cKXWinBtn(mMgr, mMgr->GetKeyboardState());
        mBtn->SetID(7);
        // Without a font the caption measures 0 by 0: keep the area given.
        mBtn->SetState(kKXBtnSizeToContent, false);
        ASSERT_TRUE(mOwner->AddChild(mBtn));
        // The button is 100 by 32. Mouse points are relative to it, so (5, 5) is inside and x =
        // 500 is far outside.
        mBtn->SetArea(10, 10, 110, 42);
        // Flush delivers but does not clear, so a note posted during setup would show up in the
        // first Take of a test.
        Flush();
    }
    std::string Note(const cKXMessage& m)
    {
        // The string starts with the notification code. Two codes add a detail: which window was
        // clicked, or whether the button went down (1) or up (0).
        std::string s = std::to_string(m.param1);
        // The note carries the address of the window base as a number, so the button is cast to
        // cKXWin first; the two addresses need not be equal.
        if (m.param1 == kKXWinNotifyBtnClickWindow)
            s += m.param2 == reinterpret_cast<uintptr_t>(static_cast<cKXWin*>(mBtn)) ? "(btn)" : "(?)";
        else if (m.param1 == kKXWinNotifyBtnPressed)
            s += "(" + std::to_string(m.param3) + ")";
        return s;
    }
    void Flush()
    {
        mMgr->ProcessPostedMessages();
    }
    std::vector<std::string> Take()
    {
        Flush();
        // Handing the list over and leaving an empty one makes every Take report only what came
        // since the last.
        return std::exchange(mNotes, {});
    }
    bool Send(uint32_t type, uintptr_t p1, uintptr_t p2, uintptr_t p3 = 0)
    {
        // The message skips the manager's own routing, and the result tells whether the button
        // handled it.
        return mBtn->DoMessage({type, p1, p2, p3});
    }
    bool Mouse(uint32_t type, int32_t x, int32_t y)
    {
        return Send(type, KXWinPointWord(x), KXWinPointWord(y), kKXWinBtnLeft);
    }

    // Members are built in the order they are declared, so the display is there before the strip
    // buffer is made.
    cFontTestDisplay mDisplay;
    // At 128 pixels the strip has room for eight frames of 16 or four of 20, the two layouts used
    // below.
    cBufferPtr mStripBuffer = MakeTarget(128, 20, 0x1234);
    // A plain pointer for the calls; mStripBuffer owns the buffer and must outlive its use.
    cKXBuffer* mStrip = mStripBuffer.get();
    cRecordingWin* mOwner = nullptr;
    cKXWinBtn* mBtn = nullptr;
    std::vector<std::string> mNotes;
};

TEST_F(cBtnTest, PushButtonPressedAndReleasedInsideClicks)
{
    Mouse(kKXWinMsgLeftButtonDown, 5, 5);
    // The capture lets the button hear the release even when the pointer has left it.
    EXPECT_TRUE(mBtn->HasCapture());
    EXPECT_EQ(Take(), (std::vector<std::string>{"17(1)"}));
    Mouse(kKXWinMsgLeftButtonUp, 6, 6);
    // The click is reported between press and release: first 2, then 16 with the window, then 1,
    // and 17(0) closes the sequence.
    EXPECT_EQ(Take(), (std::vector<std::string>{"2", "16(btn)", "1", "17(0)"}));
    EXPECT_TRUE(mBtn->IsOn());  // every click of a push button flips the on bit
}

TEST_F(cBtnTest, PushButtonReleasedOutsideDoesNotClick)
{
    Mouse(kKXWinMsgLeftButtonDown, 5, 5);
    Take();
    Mouse(kKXWinMsgLeftButtonUp, 500, 5);
    // The release outside still ends the press with 17(0) and drops the capture, but there is no
    // click and the on bit stays as it was.
    EXPECT_EQ(Take(), (std::vector<std::string>{"17(0)"}));
    EXPECT_FALSE(mBtn->HasCapture());
    EXPECT_FALSE(mBtn->IsOn());
}

TEST_F(cBtnTest, ToggleButtonClicksOnPressAndIgnoresRelease)
{
    mBtn->SetState(kKXBtnToggle, true);
    // Discards anything the change of state posted, so that only the press is compared.
    Take();
    Mouse(kKXWinMsgLeftButtonDown, 5, 5);
    // A toggle button clicks as it goes down, so no 17 is sent and no capture is taken, and the
    // release later has nothing to finish.
    EXPECT_EQ(Take(), (std::vector<std::string>{"2", "16(btn)", "1"}));
    EXPECT_TRUE(mBtn->IsOn());
    EXPECT_FALSE(mBtn->HasCapture());
    Mouse(kKXWinMsgLeftButtonUp, 5, 5);
    EXPECT_TRUE(Take().empty());
    Mouse(kKXWinMsgLeftButtonDown, 5, 5);
    Take();
    EXPECT_FALSE(mBtn->IsOn());
}

TEST_F(cBtnTest, SpaceClicksOnceAndEnterClicksAtOnce)
{
    // Space behaves like the mouse: the press is noted when the key goes down and the click
    // follows when it comes up. The repeat message in between must not start a second press.
    Send(kKXWinMsgKeyDown, 0x20, 0);
    Send(kKXWinMsgKeyDown, 0x20, kKXWinModRepeat);  // held: nothing
    Send(kKXWinMsgKeyUp, 0x20, 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"17(1)", "2", "16(btn)", "1", "17(0)"}));
    Send(kKXWinMsgKeyDown, 0x0D, 0);
    // Enter sends only the two click notes, with neither a pressed state nor the 2 that the space
    // key produces.
    EXPECT_EQ(Take(), (std::vector<std::string>{"16(btn)", "1"}));
}

TEST_F(cBtnTest, OtherKeysGoToTheOwner)
{
    mLog.clear();
    Send(kKXWinMsgKeyDown, 0x41, 2);
    Send(kKXWinMsgKeyUp, 0x41, 2);
    // The log prints the key in decimal, 0x41 being 65, and the second parameter reaches the owner
    // unchanged.
    EXPECT_EQ(mLog, (std::vector<std::string>{"w1 keydown 65 2", "w1 keyup 65 2"}));
}

TEST_F(cBtnTest, DrawStylesNeedARectAndAreStoredFirst)
{
    cKXWinBtn* b = new cKXWinBtn(mMgr, mMgr->GetKeyboardState());
    EXPECT_FALSE(b->SetDrawStyle(0, nullptr, nullptr));
    EXPECT_EQ(b->GetDrawStyle(), 0u);
    EXPECT_FALSE(b->SetDrawStyle(3, nullptr, nullptr));
    // The call fails for want of a rect, yet the style is already stored. The same holds for 0 and
    // for 9.
    EXPECT_EQ(b->GetDrawStyle(), 3u);
    EXPECT_FALSE(b->SetDrawStyle(9, nullptr, nullptr));
    EXPECT_EQ(b->GetDrawStyle(), 9u);
    // No owner ever took this button, so the test takes a reference and drops it to let the button
    // go.
    b->AddRef();
    b->Release();
}

TEST_F(cBtnTest, StripFramesFollowStyleAndKind)
{
    struct Case {
        uint32_t style;
        cKXRect rect;
        uint32_t kind;
        cKXRect frame;
    };
    // The kind sets how many frames the rect is cut into: four for kind 1, so 80 / 4 = 20, and
    // eight for kind 3, so 128 / 8 = 16. Style 5 shows that the origin of the rect is kept: 8 to
    // 88 gives a first frame from 8 to 28. Style 1 uses no strip and leaves the frame empty.
    const Case cases[] = {
        {1, {0, 0, 80, 20}, 0, {0, 0, 0, 0}},
        {2, {0, 0, 80, 20}, 1, {0, 0, 20, 20}},
        {5, {8, 4, 88, 24}, 1, {8, 4, 28, 24}},
        {6, {0, 0, 128, 16}, 3, {0, 0, 16, 16}},
        {7, {0, 0, 128, 16}, 3, {0, 0, 16, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        cKXWinBtn* b = new cKXWinBtn(mMgr, mMgr->GetKeyboardState());
        b->AddRef();
        EXPECT_TRUE(b->SetDrawStyle(c.style, mStrip, &c.rect));
        EXPECT_EQ(b->GetStripKind(), c.kind);
        cKXRect frame;
        b->GetImageRect(&frame);
        EXPECT_EQ(frame, c.frame);
        b->Release();
    }
}

TEST_F(cBtnTest, StripKindsFourAndFiveSetTheirStyles)
{
    // Kinds 4 and 5 also choose a draw style, 3 and 6, while the other accepted kinds leave it at
    // 0. Kinds 2 and 6 are refused, but GetStripKind still returns them afterwards.
    const struct {
        uint32_t kind;
        uint32_t style;
        bool ok;
    } cases[] = {{0, 0, true}, {1, 0, true}, {3, 0, true}, {4, 3, true}, {5, 6, true}, {2, 0, false}, {6, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        cKXWinBtn* b = new cKXWinBtn(mMgr, mMgr->GetKeyboardState());
        b->AddRef();
        const cKXRect frame{0, 0, 16, 16};
        EXPECT_EQ(b->SetImageStrip(nullptr, &frame, c.kind), c.ok);
        EXPECT_EQ(b->GetDrawStyle(), c.style);
        EXPECT_EQ(b->GetStripKind(), c.kind);
        if (c.kind == 5) {
            // Starts at a value that is not expected, so the check cannot pass unless the call
            // writes the result.
            uint32_t alignment = 9;
            b->GetTextAlignment(&alignment);
            EXPECT_EQ(alignment, 2u);
        }
        b->Release();
    }
}

TEST_F(cBtnTest, StripIsRefusedOnceCreated)
{
    const cKXRect frame{0, 0, 16, 16};
    // The same frame and kind are accepted in the test above; the difference is that mBtn has
    // already been added to an owner.
    EXPECT_FALSE(mBtn->SetImageStrip(nullptr, &frame, 1));
}

TEST_F(cBtnTest, PreferredSizesByStyle)
{
    struct Case {
        const char* what;
        uint32_t style;
        bool captionShown;
        bool image;
        cKXRect rect;
        uint8_t margin;
        int32_t minW, minH, maxW, maxH;
    };
    // A maximum of 0xffff means no limit. With an image the frame is a fraction of the rect: 64 /
    // 4 = 16 wide for styles 2 and 3, 128 / 8 = 16 for 6 and 7. Style 6 then adds its margins of 2
    // on both sides for a minimum of 20, and its height is fixed at that of the frame.
    const Case cases[] = {
        {"style 1 bare", 1, true, false, {0, 0, 0, 0}, 0, 0, 0, 0xffff, 0xffff},
        {"style 1 margins", 1, true, false, {0, 0, 0, 0}, 3, 6, 6, 0xffff, 0xffff},
        // Without an image the whole rect is the frame.
        {"style 2 no caption", 2, false, false, {0, 0, 64, 20}, 0, 64, 0, 0xffff, 0xffff},
        {"style 2 image", 2, true, true, {0, 0, 64, 20}, 0, 16, 20, 0xffff, 20},
        {"style 3 image", 3, true, true, {0, 0, 64, 20}, 0, 16, 20, 16, 20},
        {"style 6 image", 6, true, true, {0, 0, 128, 16}, 2, 4 + 16, 16, 0xffff, 16},
        {"style 7 no caption", 7, false, true, {0, 0, 128, 16}, 0, 16, 16, 16, 16},
        // The builders' style 7 without fonts or items: frame 16 by 16, margins 2.
        {"style 7 default", 7, true, false, {0, 0, 16, 16}, 2, 20, 16, 0xffff, 16},
        {"other no image", 8, false, false, {0, 0, 0, 0}, 0, 16, 16, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cKXWinBtn* b = new cKXWinBtn(mMgr, mMgr->GetKeyboardState());
        b->AddRef();
        b->SetState(kKXBtnCaptionShown, c.captionShown);
        b->SetMarginsHV(c.margin, c.margin);
        // The result is not checked, since some of these calls are refused; the style is stored
        // even then, and that is what the sizes depend on.
        b->SetDrawStyle(c.style, c.image ? mStrip : nullptr, c.style == 1 || c.style > 7 ? nullptr : &c.rect);
        int32_t minW = -1, minH = -1, maxW = -1, maxH = -1;
        ASSERT_TRUE(b->GetPreferredSize(&minW, &minH, &maxW, &maxH));
        EXPECT_EQ(minW, c.minW);
        EXPECT_EQ(minH, c.minH);
        EXPECT_EQ(maxW, c.maxW);
        EXPECT_EQ(maxH, c.maxH);
        b->Release();
    }
}

TEST_F(cBtnTest, SecondStripIsRefusedWhileAnImageIsHeld)
{
    cKXWinBtn* b = new cKXWinBtn(mMgr, mMgr->GetKeyboardState());
    b->AddRef();
    const cKXRect strip{0, 0, 128, 16};
    ASSERT_TRUE(b->SetDrawStyle(6, mStrip, &strip));
    const cKXRect other{0, 0, 8, 8};
    // Here the refusal comes before anything is stored: kind 3 and the frame width of 128 / 8 = 16
    // from the first strip remain.
    EXPECT_FALSE(b->SetImageStrip(mStrip, &other, 1));
    EXPECT_EQ(b->GetStripKind(), 3u);
    EXPECT_EQ(b->GetImageWidth(), 16);
    b->Release();
}

TEST_F(cBtnTest, StyleSixAlignedLeftPutsTheImageAtTheRightEdge)
{
    cKXWinBtn* b = new cKXWinBtn(mMgr, mMgr->GetKeyboardState());
    // Otherwise the button could size itself to its caption and image, and the width of 100 used
    // below would not hold.
    b->SetState(kKXBtnSizeToContent, false);
    const cKXRect strip{0, 0, 128, 16};
    b->SetDrawStyle(6, mStrip, &strip);
    b->SetMarginsHV(2, 2);
    b->SetTextAlignment(1);
    ASSERT_TRUE(mOwner->AddChild(b));
    b->SetArea(0, 0, 100, 30);
    // The height is held to the preferred 16; the image is centred in it.
    EXPECT_EQ(b->GetHeight(), 16);
    // With the text at the left the image ends flush with the right edge, at 100 - 16 = 84, and
    // the margin of 2 does not shift it.
    EXPECT_EQ(b->GetImageX(), 100 - 16);
    EXPECT_EQ(b->GetImageY(), 0);
    // Frames of kind 3: off and idle is frame 1; on and pressed frame 4.
    EXPECT_EQ(b->GetCurrentFrameX(), 16);
    b->TurnOn();
    b->SetState(kKXBtnPressed, true);
    EXPECT_EQ(b->GetCurrentFrameX(), 4 * 16);
    b->SetFlag(kKXWinFlagEnabled, false);
    // Being disabled outranks the other states: the button is still on and pressed, yet frame 6 is
    // shown.
    EXPECT_EQ(b->GetCurrentFrameX(), 6 * 16);
}

TEST_F(cBtnTest, FourFrameStripsPickTheirFrameByState)
{
    cKXWinBtn* b = new cKXWinBtn(mMgr, mMgr->GetKeyboardState());
    const cKXRect strip{0, 0, 80, 20};
    b->SetDrawStyle(4, mStrip, &strip);
    ASSERT_TRUE(mOwner->AddChild(b));
    b->SetArea(0, 0, 80, 20);
    // The four frames are 20 wide, in the order disabled, idle, pressed, hover, so the x values 0,
    // 20, 40 and 60 name them.
    EXPECT_EQ(b->GetCurrentFrameX(), 20);
    b->TurnOn();  // style 4: on looks pressed
    EXPECT_EQ(b->GetCurrentFrameX(), 40);
    b->TurnOff();
    b->SetState(kKXBtnHover, true);
    EXPECT_EQ(b->GetCurrentFrameX(), 60);
    b->SetFlag(kKXWinFlagEnabled, false);
    // Hover is still set, but a disabled button shows frame 0.
    EXPECT_EQ(b->GetCurrentFrameX(), 0);
}

TEST_F(cBtnTest, InterfacePartAnswersTheWindowAndTheTable)
{
    cKXWinBtnInterface* face = nullptr;
    ASSERT_TRUE(KXQuery<cKXWinBtnInterface>(static_cast<cKXWin*>(mBtn), kKXIIDWinBtn, &face));
    EXPECT_EQ(face->GetWindow(), mBtn);
    // Set through the interface and read from the window, which shows that both are the same
    // object.
    face->SetID(42);
    EXPECT_EQ(mBtn->GetID(), 42u);
    cKXWin* back = nullptr;
    ASSERT_TRUE(KXQuery<cKXWin>(face, kKXIIDWin, &back));
    EXPECT_EQ(back, mBtn);
    // Each successful query added a reference, so both are given back, leaving the owner's hold on
    // the button as it was.
    back->Release();
    face->Release();
    cWQString name;
    mBtn->GetClassName(name);
    EXPECT_EQ(name, "cKXWinBtn");
}

}  // namespace
