// Item buttons of the tab pages' lists: the four-frame strip made from an
// item's image, the button made of it in a sliding panel, and the hidden
// part of an item scrolled out of its panel taking no clicks.
#include <gtest/gtest.h>

#include "app/editor/list_item_button.h"
#include "app/editor/sliding_panel.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "tests/app/editor_widget_fixture.h"

namespace travonel_test {
namespace {

class cListItemButtonTest : public cEditorWidgetTest {
protected:
    void SetUp() override
    {
        cEditorWidgetTest::SetUp();
        StartEditor();
    }
    void TearDown() override
    {
        if (mImage != nullptr)
            mImage->Release();
        if (mStrip != nullptr)
            mStrip->Release();
        cEditorWidgetTest::TearDown();
    }
    // A 64 x 48 image whose pixel (x, y) holds the colour (4 x, 4 y, 200).
    void MakeImage()
    {
        ASSERT_TRUE(KXGetDisplaySystem()->CreateBuffer(&mImage));
        cKXPixelFormat format;
        KXGetDisplaySystem()->GetPixelFormat(&format);
        ASSERT_TRUE(mImage->Init(64, 48, format, nullptr, 0, 0, 0));
        ASSERT_TRUE(mImage->Lock(kKXLockPixels));
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                mImage->SetPixel(x, y, mImage->RGBToPixel(static_cast<uint8_t>(4 * x), static_cast<uint8_t>(4 * y), 200));
        mImage->Unlock(kKXLockPixels);
    }
    uint32_t StripPixel(int32_t x, int32_t y)
    {
        EXPECT_TRUE(mStrip->Lock(kKXLockPixels));
        const uint32_t p = mStrip->GetPixel(x, y);
        mStrip->Unlock(kKXLockPixels);
        return p;
    }
    uint32_t ImagePixel(int32_t x, int32_t y)
    {
        EXPECT_TRUE(mImage->Lock(kKXLockPixels));
        const uint32_t p = mImage->GetPixel(x, y);
        mImage->Unlock(kKXLockPixels);
        return p;
    }
    cSlidingPanel* MakePanel()
    {
        cSlidingPanel* panel = new cSlidingPanel();
        panel->SetArea(0, 0, 170, 100);
        EXPECT_TRUE(mOwner->AddChild(panel));
        return panel;
    }

    cKXBuffer* mImage = nullptr;
    cKXBuffer* mStrip = nullptr;
    const cKXRect mRect{16, 8, 48, 40};  // a 32 x 32 item
};

TEST_F(cListItemButtonTest, TheStripHoldsTheImageFourTimesWithTheFrameOutlines)
{
    MakeImage();
    ASSERT_TRUE(BuildItemStrip(mImage, mRect, true, &mStrip));
    ASSERT_NE(mStrip, nullptr);
    EXPECT_EQ(mStrip->GetWidth(), 128u);
    EXPECT_EQ(mStrip->GetHeight(), 32u);
    EXPECT_FALSE(mStrip->IsColorKeyed());
    // Inside the outlines every frame is the image's rectangle.
    for (int32_t k = 0; k < 4; ++k)
        for (const auto& [x, y] : {std::pair{3, 3}, std::pair{20, 12}, std::pair{28, 27}})
            EXPECT_EQ(StripPixel(k * 32 + x, y), ImagePixel(16 + x, 8 + y)) << k << " " << x << "," << y;
    // Frame 0 is the bare image, corners included.
    EXPECT_EQ(StripPixel(0, 0), ImagePixel(16, 8));
    EXPECT_EQ(StripPixel(31, 31), ImagePixel(47, 39));

    struct cFrame {
        int32_t k;
        uint32_t dark, light;
    };
    for (const cFrame f : {cFrame{1, mStrip->RGBToPixel(0x3F, 0x3F, 0x3F), mStrip->RGBToPixel(0x5F, 0x5F, 0x5F)},
                           cFrame{2, mStrip->RGBToPixel(0xBF, 0xBF, 0x00), mStrip->RGBToPixel(0xDF, 0xDF, 0x00)},
                           cFrame{3, mStrip->RGBToPixel(0x7F, 0x7F, 0x00), mStrip->RGBToPixel(0xBF, 0xBF, 0x00)}}) {
        SCOPED_TRACE(f.k);
        const int32_t l = f.k * 32;
        // The light outline, drawn last, covers the top and left edges and
        // stops a pixel short of the right and bottom ones.
        EXPECT_EQ(StripPixel(l, 0), f.light);
        EXPECT_EQ(StripPixel(l + 30, 10), f.light);
        EXPECT_EQ(StripPixel(l + 10, 30), f.light);
        // The dark outlines: the outer right and bottom edges and the inner
        // top and left ones.
        EXPECT_EQ(StripPixel(l + 31, 0), f.dark);
        EXPECT_EQ(StripPixel(l + 31, 31), f.dark);
        EXPECT_EQ(StripPixel(l, 31), f.dark);
        EXPECT_EQ(StripPixel(l + 10, 1), f.dark);
        EXPECT_EQ(StripPixel(l + 1, 10), f.dark);
    }
}

TEST_F(cListItemButtonTest, UnframedTheSecondFrameIsTheFirst)
{
    MakeImage();
    ASSERT_TRUE(BuildItemStrip(mImage, mRect, false, &mStrip));
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(StripPixel(32 + x, y), StripPixel(x, y)) << x << "," << y;
    EXPECT_NE(StripPixel(64, 0), StripPixel(0, 0));
}

TEST_F(cListItemButtonTest, NoStripForANullImageOrAnEmptyRectangle)
{
    MakeImage();
    cKXBuffer* strip = reinterpret_cast<cKXBuffer*>(0x1);
    EXPECT_FALSE(BuildItemStrip(nullptr, mRect, true, &strip));
    EXPECT_EQ(strip, nullptr);
    for (const cKXRect r : {cKXRect{10, 0, 10, 32}, cKXRect{0, 5, 32, 5}, cKXRect{20, 0, 10, 32}}) {
        strip = reinterpret_cast<cKXBuffer*>(0x1);
        EXPECT_FALSE(BuildItemStrip(mImage, r, true, &strip));
        EXPECT_EQ(strip, nullptr);
    }
    EXPECT_FALSE(BuildItemStrip(mImage, mRect, true, nullptr));
}

TEST_F(cListItemButtonTest, AnItemButtonJoinsThePanelSizedToOneFrame)
{
    MakeImage();
    ASSERT_TRUE(BuildItemStrip(mImage, mRect, true, &mStrip));
    cSlidingPanel* panel = MakePanel();
    EXPECT_FALSE(AddItemButton(nullptr, 5, 0, 0, mStrip));
    EXPECT_FALSE(AddItemButton(panel, 5, 0, 0, nullptr));
    EXPECT_EQ(panel->GetItemCount(), 0u);

    ASSERT_TRUE(AddItemButton(panel, 0x1234, 8, 40, mStrip));
    EXPECT_EQ(panel->GetItemCount(), 1u);
    cKXWin* item = panel->FindChild(0x1234);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetLeft(), 8);
    EXPECT_EQ(item->GetTop(), 40);
    EXPECT_EQ(item->GetWidth(), 32);
    EXPECT_EQ(item->GetHeight(), 32);
    EXPECT_FALSE(item->IsFlagSet(kKXWinFlagZOrder));
    void* button = nullptr;
    ASSERT_TRUE(item->QueryInterface(kKXIIDWinBtn, &button));
    EXPECT_EQ(static_cast<cKXWinBtnInterface*>(button)->GetDrawStyle(), 5u);
    EXPECT_EQ(static_cast<cKXWinBtnInterface*>(button)->GetImage(), mStrip);
    static_cast<cKXWinBtnInterface*>(button)->Release();
    // The selection reaches the new item.
    EXPECT_TRUE(panel->SelectItem(0x1234));
}

TEST_F(cListItemButtonTest, TheHiddenPartOfAnItemTakesNoClick)
{
    MakeImage();
    ASSERT_TRUE(BuildItemStrip(mImage, mRect, true, &mStrip));
    cSlidingPanel* panel = MakePanel();
    // 32 high at y 80 in a panel 100 high: the lower 12 rows lie outside.
    ASSERT_TRUE(AddItemButton(panel, 77, 0, 80, mStrip));
    cKXWin* item = panel->FindChild(77);
    ASSERT_NE(item, nullptr);
    struct cPoint {
        int32_t x, y;
        bool inside;
    };
    for (const cPoint p : {cPoint{5, 5, true}, cPoint{5, 19, true}, cPoint{5, 20, false}, cPoint{5, 31, false},
                           cPoint{40, 5, false}, cPoint{-1, 5, false}})
        EXPECT_EQ(item->ContainsLocalPoint(p.x, p.y), p.inside) << p.x << "," << p.y;

    // Pressed on the visible half, released on the hidden one: no click.
    mNotes.clear();
    EXPECT_TRUE(item->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(5), KXWinPointWord(5), kKXWinBtnLeft}));
    EXPECT_TRUE(item->DoMessage({kKXWinMsgLeftButtonUp, KXWinPointWord(5), KXWinPointWord(25), kKXWinBtnLeft}));
    mMgr->ProcessPostedMessages();
    EXPECT_TRUE(mNotes.empty());
    // Released on the visible half: the panel reports the click.
    EXPECT_TRUE(item->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(5), KXWinPointWord(5), kKXWinBtnLeft}));
    EXPECT_TRUE(item->DoMessage({kKXWinMsgLeftButtonUp, KXWinPointWord(5), KXWinPointWord(10), kKXWinBtnLeft}));
    mMgr->ProcessPostedMessages();
    ASSERT_EQ(mNotes.size(), 1u);
    EXPECT_EQ(mNotes[0].param1, kKXWinNotifyListSelect);
    EXPECT_EQ(mNotes[0].param2, 77u);
}

TEST_F(cListItemButtonTest, WithoutParentTheButtonsOwnAreaCounts)
{
    cListItemButton* item = new cListItemButton();
    item->AddRef();
    const cKXRect frame{0, 0, 40, 20};
    item->SetDrawStyle(5, nullptr, &frame);
    EXPECT_TRUE(item->ContainsLocalPoint(39, 19));
    EXPECT_FALSE(item->ContainsLocalPoint(40, 0));
    item->Release();
}

}  // namespace
}  // namespace travonel_test
