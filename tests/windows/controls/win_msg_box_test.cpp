// The message box laid out on the memory display with the test font: the
// widths of its button sets, the caption strip, widening for long texts,
// stored captions, failures, dragging and the drawn frame. The keys and
// results through the modal loop are in win_modal_test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/runtime/message.h"
#include "graphics/buffers/buffer.h"
#include "tests/windows/control_fixture.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_msg_box.h"
#include "windows/controls/win_text.h"

namespace travonel_test {
namespace {

// Builds message boxes under the root and compares their layout, colours and reactions with values
// worked out from the test font. Show sets the texts and style before AddChild, because adding the
// box runs the Init that lays it out. Buttons then picks the buttons out of the box's children for
// the position and caption checks. Later tests send mouse and key messages to the finished box,
// read its drawn pixels and close it.
class cMsgBox : public cControlTest {
protected:
    void SetUp() override
    {
        cControlTest::SetUp();
        StartControls();
        // StartControls comes first because the font is set on mStyle. The font must be in place
        // before a box is shown, since the expected sizes are computed from mFont.
        mStyle->SetFont(kKXStyleFontDefault, mFont);
    }
    // A box with the text, caption and style, added to the root (its Init runs).
    cKXWinMsgBox* Show(const char* text, const char* caption, uint32_t style, bool expectAdded = true)
    {
        // The box is returned even when AddChild refuses it, so a caller passing expectAdded as
        // false has to deal with the box itself.
        cKXWinMsgBox* box = new cKXWinMsgBox(mMgr, mMgr->GetKeyboardState());
        box->SetMessageAndCaption(cWQString(text), cWQString(caption), style);
        EXPECT_EQ(mRoot->AddChild(box), expectAdded);
        return box;
    }
    // The buttons, left to right.
    static std::vector<cKXWin*> Buttons(cKXWinMsgBox* box)
    {
        std::vector<cKXWin*> out;
        for (cKXWin* child : box->GetChildren()) {
            if (child->GetID() >= static_cast<uint32_t>(kKXMsgBoxResultFirst) &&
                child->GetID() <= static_cast<uint32_t>(kKXMsgBoxResultLast))
                out.insert(out.begin(), child);
        }
        return out;
    }
    int32_t LineHeight() { return mFont->GetCharHeight(0); }
};

TEST_F(cMsgBox, EachButtonSetGivesItsButtonsAndWidth)
{
    struct Case {
        uint32_t style;
        std::vector<uint32_t> ids;
        std::vector<std::string> captions;
        int32_t firstX;
        int32_t boxWidth;
    };
    const uint32_t ok = kKXMsgBoxOK, cancel = kKXMsgBoxCancel, retry = kKXMsgBoxRetry, yes = kKXMsgBoxYes,
                   no = kKXMsgBoxNo, abort = kKXMsgBoxAbort, ignore = kKXMsgBoxIgnore;
    // Buttons are 100 wide and 8 apart, so three start at 8, 116 and 224; the last ends at 324 and
    // the box is 332 wide. A single button is centred in the minimum width of 200: (200 - 100) / 2
    // + 8 = 58, in a box of 208. Style 0x30003 expects the Yes and No pair that style 3 gives, so
    // its high bits must not affect the choice of set.
    const Case cases[] = {
        {0, {ok}, {"OK"}, 58, 208},  // OK from x 58 to 157
        // Two or three buttons: the row starts at 8; the box is the last right edge + 8.
        {1, {ok, cancel}, {"OK", "Cancel"}, 8, 224},
        {2, {retry, cancel}, {"Retry", "Cancel"}, 8, 224},
        {0x30003, {yes, no}, {"Yes", "No"}, 8, 224},
        {4, {yes, no, cancel}, {"Yes", "No", "Cancel"}, 8, 332},
        {5, {abort, retry, ignore}, {"Abort", "Retry", "Ignore"}, 8, 332},
    };
    for (const Case& c : cases) {
        cKXWinMsgBox* box = Show("Short", "", c.style);
        const std::vector<cKXWin*> buttons = Buttons(box);
        ASSERT_EQ(buttons.size(), c.ids.size()) << c.style;
        int32_t x = c.firstX;
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->GetID(), c.ids[i]) << c.style;
            EXPECT_EQ(buttons[i]->GetCaption(), c.captions[i].c_str()) << c.style;
            EXPECT_EQ(buttons[i]->GetLeft(), x) << c.style << " button " << i;
            EXPECT_EQ(buttons[i]->GetWidth(), 100) << c.style;
            x += 108;
        }
        EXPECT_EQ(box->GetWidth(), c.boxWidth) << c.style;
        // The leftmost button is the default and the rightmost is the cancel button, whatever
        // their IDs. With OK alone both are the same window.
        EXPECT_EQ(box->GetDefaultButton()->GetWindow(), buttons.front());
        EXPECT_EQ(box->GetCancelButton()->GetWindow(), buttons.back());
        // Centred on the root, under the message with a 16-pixel gap.
        EXPECT_EQ(box->GetLeft(), (800 - box->GetWidth()) / 2);
        EXPECT_EQ(box->GetTop(), (600 - box->GetHeight()) / 2);
        cKXWin* message = box->GetMessageText()->GetWindow();
        EXPECT_EQ(message->GetLeft(), 8);
        EXPECT_EQ(message->GetTop(), 8);
        EXPECT_EQ(buttons.front()->GetTop(), message->GetBottom() + 16);
        EXPECT_EQ(box->GetHeight(), buttons.back()->GetBottom() + 8);
        // Removed so that the next style starts without an earlier box on the root.
        mRoot->DestroyChild(box);
    }
}

TEST_F(cMsgBox, ACaptionMakesAStripAboveTheMessage)
{
    cKXWinMsgBox* box = Show("Short", "Travonel", 0);
    cKXWinTextInterface* strip = box->GetCaptionText();
    ASSERT_NE(strip, nullptr);
    cKXWin* s = strip->GetWindow();
    cKXWin* message = box->GetMessageText()->GetWindow();
    EXPECT_EQ(s->GetCaption(), "Travonel");
    // The strip runs from 8 to 200, which is 192 wide like the message below it, and is one text
    // line plus 4 pixels high.
    EXPECT_EQ(*s->GetAreaRect(), (cKXRect{8, 8, 200, 8 + LineHeight() + 4}));
    EXPECT_TRUE(strip->GetFillBackground());
    EXPECT_TRUE(strip->TestFlags(kKXWinTextPassThrough));
    EXPECT_EQ(s->GetBackColorNative(), Native(124, 144, 255));
    EXPECT_EQ(message->GetTop(), s->GetBottom() + 8);
    EXPECT_EQ(message->GetWidth(), 192);
    // With a caption the gap between message and buttons is 8 pixels, not the 16 of a box without
    // one.
    EXPECT_EQ(Buttons(box).front()->GetTop(), message->GetBottom() + 8);
    // A caption wider than the row widens the box to its width + 16.
    mRoot->DestroyChild(box);
    const std::string wide(40, 'C');
    box = Show("Short", wide.c_str(), 0);
    EXPECT_EQ(box->GetWidth(), 40 * kAdvance + 4 + 16 + 8);
    // The row is centred on the width before the last 8 pixels.
    const int32_t w = 40 * kAdvance + 4 + 16;
    EXPECT_EQ(Buttons(box).front()->GetLeft(), (w - 100) / 2 + 8);
}

TEST_F(cMsgBox, ALongMessageWidensTheBoxUntilItIsLessThanHalfAsTall)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "word ";
    cKXWinMsgBox* box = Show(text.c_str(), "", 0);
    // The layout width leaves out the last 8 pixels of the box. It starts at 200 and grows in
    // steps of 16 until twice the message height is less than the width; at 216, for example, the
    // text must be under 108 high.
    const int32_t width = box->GetWidth() - 8;
    EXPECT_GT(width, 200);
    EXPECT_EQ((width - 200) % 16, 0);
    // Repeats the box's own measurement: lines wrapped at w - 4, times the line height, plus 4.
    auto heightAt = [&](int32_t w) {
        return static_cast<int32_t>(mFont->CountLines(text.data(), static_cast<uint32_t>(text.size()), w - 4)) *
                   LineHeight() +
               4;
    };
    EXPECT_LT(2 * heightAt(width), width);
    // One step narrower must still fail the condition, which shows that the box did not widen
    // further than needed.
    EXPECT_GE(2 * heightAt(width - 16), width - 16);
    EXPECT_EQ(box->GetMessageText()->GetWindow()->GetHeight(), heightAt(width));
}

TEST_F(cMsgBox, StoredCaptionsReplaceTheLiterals)
{
    cWQString* stored = new cWQString("Ja");
    stored->AddRef();
    // A caption is stored under the ID of its button and must be there before the box is shown. No
    // has nothing stored, so it keeps its literal.
    mStyle->SetObject(kKXMsgBoxYes, stored);
    cKXWinMsgBox* box = Show("Short", "", 3);
    const std::vector<cKXWin*> buttons = Buttons(box);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->GetCaption(), "Ja");
    EXPECT_EQ(buttons[1]->GetCaption(), "No");
    // The slot is emptied before the test drops its own reference to the string.
    mStyle->SetObject(kKXMsgBoxYes, nullptr);
    stored->Release();
}

TEST_F(cMsgBox, AnUnknownSetIsRefusedAndSetMessageLeavesTheCaptionColourBlack)
{
    // The sets run from 0 to 5, so style 6 makes Init fail and AddChild return false.
    cKXWinMsgBox* refused = Show("Short", "", 6, false);
    EXPECT_FALSE(refused->IsCreated());
    refused->AddRef();
    refused->Release();

    cKXWinMsgBox* box = new cKXWinMsgBox(mMgr, mMgr->GetKeyboardState());
    EXPECT_EQ(box->GetCaptionColor(), Native(124, 144, 255));
    // SetMessage resets the caption colour to 0, and a caption set afterwards does not bring the
    // blue back. Boxes made through SetMessageAndCaption keep it.
    EXPECT_TRUE(box->SetMessage(cWQString("text"), 0));
    EXPECT_EQ(box->GetCaptionColor(), 0u);
    box->SetCaption(cWQString("Late"));
    ASSERT_TRUE(mRoot->AddChild(box));
    EXPECT_EQ(box->GetCaptionText()->GetWindow()->GetBackColorNative(), 0);
}

TEST_F(cMsgBox, KeysAndCharactersAreConsumedAndTheBoxDragsByItsStrip)
{
    cKXWinMsgBox* box = Show("Short", "Travonel", 0);
    EXPECT_TRUE(box->DoMessage({kKXWinMsgChar, 'a', 0, 0}));
    EXPECT_TRUE(box->DoMessage({kKXWinMsgKeyUp, 0x41, 0, 0}));
    EXPECT_TRUE(box->DoMessage({kKXWinMsgKeyDown, 0x41, 0, 0}));
    const int32_t left = box->GetLeft(), top = box->GetTop();
    cKXWin* strip = box->GetCaptionText()->GetWindow();
    // A press on the strip reaches the box at the box's coordinates.
    EXPECT_TRUE(strip->DoMessage({kKXWinMsgLeftButtonDown, 2, 2, kKXWinBtnLeft}));
    EXPECT_TRUE(box->IsFlagSet(kKXWinFlagDragging));
    EXPECT_TRUE(box->HasCapture());
    EXPECT_TRUE(box->DoMessage({kKXWinMsgMouseMove, 30, 20, kKXWinBtnLeft}));
    EXPECT_EQ(box->GetLeft(), left + 20);
    EXPECT_EQ(box->GetTop(), top + 10);
    EXPECT_TRUE(box->DoMessage({kKXWinMsgLeftButtonUp, 10, 10, 0}));
    EXPECT_FALSE(box->IsFlagSet(kKXWinFlagDragging));
    EXPECT_FALSE(box->HasCapture());
    // With the drag over, a second release is not handled, and the next move leaves the box where
    // it is.
    EXPECT_FALSE(box->DoMessage({kKXWinMsgLeftButtonUp, 10, 10, 0}));
    box->DoMessage({kKXWinMsgMouseMove, 50, 50, 0});
    EXPECT_EQ(box->GetLeft(), left + 20);
}

TEST_F(cMsgBox, TheFrameIsLightAtTheTopLeftAndDarkAtTheBottomRight)
{
    cKXWinMsgBox* box = Show("", "", 0);
    // Lets the box be drawn before its pixels are read.
    RunTicks(2);
    // Right and bottom edges are exclusive, so 1 is taken off to reach the last drawn column and
    // row.
    const int32_t l = box->GetLeft(), t = box->GetTop(), r = box->GetRight() - 1, b = box->GetBottom() - 1;
    const uint32_t light = Native(255, 255, 255), dark = Native(128, 128, 128), back = Native(124, 144, 255);
    EXPECT_EQ(VisiblePixel(l + 5, t), light);
    EXPECT_EQ(VisiblePixel(l, t + 5), light);
    EXPECT_EQ(VisiblePixel(r, t + 5), dark);
    EXPECT_EQ(VisiblePixel(l + 5, b), dark);
    // Three pixels in, the background already shows, so the frame is at most three pixels thick.
    EXPECT_EQ(VisiblePixel(l + 3, t + 3), back);
}

TEST_F(cMsgBox, ShutdownReleasesTheHeldPartsAndInitRunsOnce)
{
    cKXWinMsgBox* box = Show("Short", "Cap", 1);
    // A second Init reports success without building anything; otherwise four buttons would be
    // found.
    EXPECT_TRUE(box->Init());  // already created
    EXPECT_EQ(Buttons(box).size(), 2u);
    // The box is still read after Close, so this test relies on Close dropping the parts and
    // children but not the box object.
    box->Close();
    EXPECT_EQ(box->GetDefaultButton(), nullptr);
    EXPECT_EQ(box->GetCancelButton(), nullptr);
    EXPECT_EQ(box->GetCaptionText(), nullptr);
    EXPECT_EQ(box->GetMessageText(), nullptr);
    EXPECT_EQ(box->GetChildCount(), 0u);
    EXPECT_FALSE(box->IsVisible());
}

}  // namespace
}  // namespace travonel_test
