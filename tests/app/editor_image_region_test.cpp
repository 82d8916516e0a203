// The image region window: pixel hit tests against its picture, hover by
// capture, clicks told to the parent, keys passed on.

#include "app/editor/image_region_window.h"

#include "app/editor/screen_handler.h"
#include "graphics/buffers/buffer.h"
#include "tests/app/editor_screen_fixture.h"

namespace {

using travonel_test::cEditorScreenTest;

// Records the messages that reach it and answers the keys as told.
class cParentWin : public cKXWin {
public:
    // The message is stored before it is answered, so a key the parent refuses still shows in the
    // record. Key messages get mTakeKeys as their result and do not reach cKXWin; the rest take
    // the base class's handling.
    bool DoMessage(const cKXMessage& message) override
    {
        mMessages.push_back(message);
        if (message.type == kKXWinMsgKeyDown || message.type == kKXWinMsgKeyUp)
            return mTakeKeys;
        return cKXWin::DoMessage(message);
    }
    // Returns the notifications in the order they came and empties the whole record, the other
    // messages too. A test can therefore call it just to start counting afresh.
    std::vector<cKXMessage> Notes()
    {
        std::vector<cKXMessage> notes;
        for (const cKXMessage& m : mMessages)
            if (m.type == kKXWinMsgNotify)
                notes.push_back(m);
        mMessages.clear();
        return notes;
    }
    std::vector<cKXMessage> mMessages;
    // The answer to both key down and key up; a test sets it to false to play a parent that
    // refuses keys.
    bool mTakeKeys = true;
};

// The button is a child of a recording parent that covers 800 x 600 from the origin, so what it
// tells its parent can be read back through Notes().
class ImageRegionTest : public cEditorScreenTest {
protected:
    static constexpr uint32_t kID = 0x1234;
    static constexpr uint16_t kRed = 0xF800;

    // A 20 x 10 picture, its left half magenta, on a button at (100, 100).
    void SetUp() override
    {
        cEditorScreenTest::SetUp();
        // Columns 0 to 9 are magenta and 10 to 19 red; with the button at x 100, screen x 100 to
        // 109 is key and 110 to 119 is picture.
        PutImage(kScreenImageGroupForTest, 1, 20, 10, [](uint32_t x, uint32_t) { return x < 10 ? kMagenta : kRed; });
        mParent = new cParentWin();
        mParent->SetAreaRect({0, 0, 800, 600});
        ASSERT_TRUE(Root()->AddChild(mParent));
        mButton = new cImageRegionWindow();
        mButton->SetID(kID);
        ASSERT_TRUE(mParent->AddChild(mButton));
        cKXBuffer* image = LoadGameImage(kScreenImageGroupForTest, 1);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // null picture.
        ASSERT_NE(image, nullptr);
        KeyMagenta(image);
        EXPECT_TRUE(mButton->SetImage(image));
        // Gives up the fixture's own reference; from here on the tests reach the picture only
        // through the button.
        image->Release();
        EXPECT_TRUE(mButton->SizeToImage());
        mButton->MoveTo(100, 100);
    }

    static constexpr uint32_t kScreenImageGroupForTest = 0x6410B233;
    cParentWin* mParent = nullptr;
    cImageRegionWindow* mButton = nullptr;
};

TEST_F(ImageRegionTest, PointsOnKeyPixelsLieOutside)
{
    EXPECT_EQ(mButton->GetWidth(), 20);
    EXPECT_EQ(mButton->GetHeight(), 10);
    EXPECT_EQ(mButton->GetSourceRect(), (cKXRect{0, 0, 20, 10}));
    struct Case {
        int32_t x, y;
        bool pixelTest, inside;
    };
    const Case cases[] = {
        {100, 100, true, false},  // magenta
        {115, 105, true, true},   // red
        {120, 110, true, true},   // the far edges count, and lie beyond the picture
        {121, 105, true, false}, {115, 111, true, false}, {99, 105, true, false},
        {100, 100, false, true},  // without the pixel test the area alone counts
        {120, 110, false, true},  {121, 110, false, false},
    };
    for (const Case& c : cases) {
        mButton->SetFlags(kImageRegionPixelHitTest, c.pixelTest);
        EXPECT_EQ(mButton->ContainsScreenPoint(c.x, c.y), c.inside) << c.x << "," << c.y << " " << c.pixelTest;
        // The parent lies at the origin and the button at (100, 100), so screen (115, 105) is
        // local (15, 5), and both tests must agree.
        EXPECT_EQ(mButton->ContainsLocalPoint(c.x - 100, c.y - 100), c.inside);
    }
}

TEST_F(ImageRegionTest, WithoutAPictureItContainsNothingAndDrawsNothing)
{
    EXPECT_TRUE(mButton->SetImage(nullptr));
    EXPECT_EQ(mButton->GetSourceRect(), (cKXRect{}));
    EXPECT_FALSE(mButton->SizeToImage());
    EXPECT_FALSE(mButton->ContainsScreenPoint(115, 105));
    // Hover is what makes the button draw, so it is set by hand: the background then stays because
    // there is no picture, not because the button is unlit.
    mButton->SetFlags(kImageRegionHovered, true);
    Paint(Native(0, 0, 255));
    EXPECT_EQ(Pixel(115, 105), Native(0, 0, 255));
}

TEST_F(ImageRegionTest, ItLightsWhileTheMouseIsOverItsPicture)
{
    Paint(Native(0, 0, 255));
    EXPECT_EQ(Pixel(115, 105), Native(0, 0, 255));
    // A move onto a key pixel does not reach it.
    Mouse(kKXWinMsgMouseMove, 102, 105);
    EXPECT_FALSE(mButton->TestFlags(kImageRegionHovered));
    Mouse(kKXWinMsgMouseMove, 115, 105);
    EXPECT_TRUE(mButton->TestFlags(kImageRegionHovered));
    EXPECT_TRUE(mButton->HasCapture());
    Paint(Native(0, 0, 255));
    EXPECT_EQ(Pixel(115, 105), Native(255, 0, 0));
    EXPECT_EQ(Pixel(105, 105), Native(0, 0, 255));  // the key stays see-through
    // Onto its key half: the capture goes and the picture with it.
    Mouse(kKXWinMsgMouseMove, 104, 105);
    // x 104 is column 4, still within the button's rectangle, so it is the key pixel and not the
    // area that ends the hover.
    EXPECT_FALSE(mButton->HasCapture());
    EXPECT_FALSE(mButton->TestFlags(kImageRegionHovered));
    Paint(Native(0, 0, 255));
    EXPECT_EQ(Pixel(115, 105), Native(0, 0, 255));
}

TEST_F(ImageRegionTest, AClickIsToldOnlyWhenReleasedOverThePicture)
{
    struct Case {
        int32_t upX, upY;
        size_t notes;
    };
    // Released on column 16 (red) it tells one click; on column 3 (key) or far outside the button,
    // none.
    const Case cases[] = {{116, 104, 1}, {103, 104, 0}, {300, 300, 0}};
    for (const Case& c : cases) {
        Mouse(kKXWinMsgMouseMove, 115, 105);
        Mouse(kKXWinMsgLeftButtonDown, 115, 105, kKXWinBtnLeft);
        EXPECT_TRUE(mButton->TestFlags(kImageRegionPressed));
        // While pressed the button keeps the capture wherever the mouse goes.
        Mouse(kKXWinMsgMouseMove, c.upX, c.upY, kKXWinBtnLeft);
        EXPECT_TRUE(mButton->HasCapture());
        // Drops whatever the press and the move told the parent, so the count below covers the
        // release alone.
        mParent->Notes();
        Mouse(kKXWinMsgLeftButtonUp, c.upX, c.upY);
        EXPECT_FALSE(mButton->TestFlags(kImageRegionPressed));
        const std::vector<cKXMessage> notes = mParent->Notes();
        ASSERT_EQ(notes.size(), c.notes) << c.upX;
        if (c.notes == 1) {
            EXPECT_EQ(notes[0].param1, kKXWinNotifyBtnClick);
            EXPECT_EQ(notes[0].param2, kID);
        }
        // Leaves the picture, so that the next round starts with a fresh hover.
        Mouse(kKXWinMsgMouseMove, 300, 300);
        Mouse(kKXWinMsgMouseMove, 301, 300);
    }
}

TEST_F(ImageRegionTest, AnotherCaptureDarkensAndUnpressesIt)
{
    Mouse(kKXWinMsgMouseMove, 115, 105);
    Mouse(kKXWinMsgLeftButtonDown, 115, 105, kKXWinBtnLeft);
    // No button-up is sent: losing the capture is all that ends the press here.
    mParent->SetCapture();
    EXPECT_FALSE(mButton->TestFlags(kImageRegionHovered | kImageRegionPressed));
    mParent->ReleaseCapture();
}

TEST_F(ImageRegionTest, KeysItDoesNotTakeGoToItsParent)
{
    for (bool parentTakes : {true, false}) {
        mParent->mTakeKeys = parentTakes;
        mParent->mMessages.clear();
        for (uint32_t type : {kKXWinMsgKeyDown, kKXWinMsgKeyUp}) {
            const cKXMessage key{type, 0x41, 0, 0};
            // The key goes straight to the button, whose result must be the parent's own answer,
            // taken or refused.
            EXPECT_EQ(mButton->DoMessage(key), parentTakes);
        }
        // Both keys are on record in the refusing round too, since the parent stores a message
        // before it answers.
        ASSERT_EQ(mParent->mMessages.size(), 2u);
        EXPECT_EQ(mParent->mMessages[0].type, kKXWinMsgKeyDown);
    }
    // Other messages stay with the button.
    mParent->mMessages.clear();
    mButton->DoMessage({kKXWinMsgChar, 'a', 0, 0});
    EXPECT_TRUE(mParent->mMessages.empty());
}

}  // namespace
