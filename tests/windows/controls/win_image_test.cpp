// The image window: source rectangle against window and image, copy and
// blend over the optional fill, and the two input flags.
#include <gtest/gtest.h>

#include "tests/graphics/font_support.h"
#include "tests/windows/control_fixture.h"
#include "windows/controls/win_image.h"
#include "windows/core/win_style.h"

namespace travonel_test {
namespace {

// Checks an image window by its computed source rectangle, its drawn pixels and the messages it
// passes to its owner. Make starts the controls, creates the 100 x 50 picture and attaches the
// window to mOwner. Drawn then paints that window into its own buffer and returns the pixels for
// comparison. The style builder test skips Make, since there the builder creates the window.
class cImageWin : public cControlTest {
protected:
    cKXWinImage* Make(cKXRect area)
    {
        StartControls();
        mPicture = MakeTarget(100, 50, kPicture);
        cKXWinImage* w = new cKXWinImage();
        w->SetID(2);
        EXPECT_TRUE(mOwner->AddChild(w));
        w->SetAreaRect(area);
        return w;
    }
    std::vector<uint32_t> Drawn(cKXWinImage* w)
    {
        // The window's own buffer is first filled with kBelow, so a pixel that still has this
        // value after Draw was not painted. The refill on each call also keeps a second drawing
        // from showing the results of the first.
        EXPECT_TRUE(w->SetBuffered(true));
        cKXBuffer* own = w->GetOwnBuffer();
        if (own->Lock(kKXLockColorFill)) {
            own->FillRect(kBelow, own->GetRectPtr(), nullptr);
            own->Unlock(kKXLockColorFill);
        }
        EXPECT_TRUE(w->Draw());
        return ReadPixels(own);
    }
    static constexpr uint16_t kBelow = 0x0123;
    static constexpr uint16_t kPicture = 0xF800;
    cBufferPtr mPicture;  // 100 x 50, made once the display exists
};

TEST_F(cImageWin, SourceRectangleIsCutToWindowAndImage)
{
    cKXWinImage* w = Make({0, 0, 60, 80});
    EXPECT_EQ(w->GetSourceRect(), (cKXRect{0, 0, 60, 80}));
    w->SetImage(mPicture.get());
    EXPECT_EQ(w->GetSourceRect(), (cKXRect{0, 0, 60, 50}));
    // SetArea takes edges, not sizes: the window becomes 190 x 20. The image limits the width to
    // 100 and the window limits the height to 20. The source rectangle still starts at 0, 0
    // although the window now starts at 10, 10.
    w->SetArea(10, 10, 200, 30);
    EXPECT_EQ(w->GetSourceRect(), (cKXRect{0, 0, 100, 20}));
    w->SetImage(mPicture.get());  // the held image again stays held
    EXPECT_EQ(w->GetImage(), mPicture.get());
    w->SetImage(nullptr);
    EXPECT_EQ(w->GetSourceRect(), (cKXRect{0, 0, 190, 20}));
}

TEST_F(cImageWin, CopiesOverTheFillOrWhatLiesBelow)
{
    cKXWinImage* w = Make({0, 0, 60, 80});
    w->SetImage(mPicture.get());
    const uint16_t back = 0x07E0;
    w->SetBackColorNative(back);
    std::vector<uint32_t> px = Drawn(w);
    // Pixels are stored row by row, 60 to a row. Row 10 lies within the image's 50 rows, while row
    // 60 lies below them and shows what the window does where the image does not reach.
    EXPECT_EQ(px[10 * 60 + 10], kPicture);
    EXPECT_EQ(px[60 * 60 + 10], kBelow);  // transparent at creation: no fill
    w->SetFlags(kKXImageTransparent, false);
    px = Drawn(w);
    EXPECT_EQ(px[10 * 60 + 59], kPicture);
    EXPECT_EQ(px[60 * 60 + 10], back);
}

TEST_F(cImageWin, BlendMixesTheImageIn)
{
    cKXWinImage* w = Make({0, 0, 20, 20});
    cBufferPtr white = MakeTarget(20, 20, 0xFFFF);
    w->SetImage(white.get());
    w->SetBlend(true, 0.5f);
    const std::vector<uint32_t> px = Drawn(w);
    // The same blend made straight on a buffer of what lay below.
    cBufferPtr reference = MakeTarget(20, 20, kBelow);
    const cKXRect all{0, 0, 20, 20};
    const int32_t origin[2] = {0, 0};
    // The expected value comes from the same AlphaBlit, so the test does not depend on how the
    // pixel format rounds. The two inequality checks then rule out a blend that merely copies the
    // image or leaves the background as it was.
    ASSERT_TRUE(reference->AlphaBlit(white.get(), &all, origin, 0.5f, nullptr));
    const uint32_t expected = ReadPixels(reference.get())[5 * 20 + 5];
    EXPECT_NE(expected, 0xFFFFu);
    EXPECT_NE(expected, kBelow);
    EXPECT_EQ(px[5 * 20 + 5], expected);
    EXPECT_EQ(px[19 * 20 + 19], expected);
}

TEST_F(cImageWin, InputFlags)
{
    cKXWinImage* w = Make({10, 20, 60, 80});
    const cKXRect* screen = w->GetScreenAreaRect();
    EXPECT_TRUE(w->ContainsScreenPoint(screen->left + 1, screen->top + 1));
    w->SetFlags(kKXImageNotHit, true);
    // Pass-through has not been switched on here, so a combined mask is expected to match when one
    // of its flags is set.
    EXPECT_TRUE(w->TestFlags(kKXImageNotHit | kKXImagePassThrough));
    EXPECT_FALSE(w->ContainsScreenPoint(screen->left + 1, screen->top + 1));
    w->SetFlags(kKXImageNotHit, false);

    // Without pass-through only keys are taken: a message the base window
    // would act on is not handled.
    auto* other = new cKXWin(mMgr, mMgr->GetKeyboardState());
    ASSERT_TRUE(mOwner->AddChild(other));
    EXPECT_FALSE(w->DoMessage({kKXWinMsgDestroy, reinterpret_cast<uintptr_t>(other), 0, 0}));
    EXPECT_TRUE(mMgr->IsWindow(other));
    mOwner->DestroyChild(other);

    std::vector<cKXMessage> seen;
    mOwner->mOnMessage = [&](const cKXMessage& m) { seen.push_back(m); };
    w->SetFlags(kKXImagePassThrough, true);
    // The owner must see the point in its own coordinates: 5 + 10 = 15 and 6 + 20 = 26, since the
    // window's top left is at 10, 20.
    w->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(5), KXWinPointWord(6), kKXWinBtnLeft});
    w->DoMessage({kKXWinMsgKeyUp, 0x41, 0, 0});  // key up goes on by the key path
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (cKXMessage{kKXWinMsgLeftButtonDown, KXWinPointWord(15), KXWinPointWord(26), kKXWinBtnLeft}));
    EXPECT_EQ(seen[1].type, kKXWinMsgKeyUp);
}

TEST_F(cImageWin, StyleBuilderSizesToTheImage)
{
    StartControls();
    mPicture = MakeTarget(100, 50, kPicture);
    KXStyleControl* made = mStyle->CreateImageWindow(12, mPicture.get(), true);
    ASSERT_NE(made, nullptr);
    // The size is read without any SetArea call, so 100 x 50 can come just from the picture. The
    // window is used before made is released.
    cKXWin* w = static_cast<cKXWinImageInterface*>(made)->GetWindow();
    EXPECT_EQ(w->GetID(), 12u);
    EXPECT_EQ(w->GetWidth(), 100);
    EXPECT_EQ(w->GetHeight(), 50);
    made->Release();
}

}  // namespace
}  // namespace travonel_test
