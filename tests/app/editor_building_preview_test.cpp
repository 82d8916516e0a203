// The building preview: the model rendered into the render buffer, cropped
// and scaled into the 171 x 171 composite, the view overlays over a clean
// copy, and clicks in the map modes asking the construct view to scroll.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/editor/building_preview_window.h"
#include "building/model/block_model.h"
#include "building/render/block_renderer.h"
#include "building/construct_view/construct_view.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "tests/app/editor_widget_fixture.h"

namespace travonel_test {
namespace {

class cBuildingPreviewTest : public cEditorWidgetTest {
protected:
    void SetUp() override
    {
        cEditorWidgetTest::SetUp();
        StartEditor(kMsgConstructPan);
        mPreview = new cBuildingPreviewWindow();
        mPreview->SetArea(0, 0, kPreviewSide, kPreviewSide);
        ASSERT_TRUE(mOwner->AddChild(mPreview));
    }
    void TearDown() override
    {
        for (cBlockModel* m : mModels)
            m->Release();
        cEditorWidgetTest::TearDown();
    }
    // A model of side x side cells (lot class side / 8) with its base layer
    // and a column of `height` full blocks in the middle.
    cBlockModel* Model(uint32_t side, uint32_t height)
    {
        auto* model = new cBlockModel(KXGetDisplaySystem());
        model->AddRef();
        EXPECT_TRUE(model->Resize(side, 64));
        model->BuildBaseLayer();
        for (uint32_t level = 1; level <= height; ++level) {
            BlockRecord block;
            block.SetKind(BlockRecord::kKindCube);
            block.SetLevel(level);
            EXPECT_TRUE(model->InsertBlock({int32_t(side / 2), int32_t(side / 2), int32_t(level)}, block));
        }
        mModels.push_back(model);
        return model;
    }
    // Pixels of the composite that differ from the clean composite.
    int CountOverlayPixels()
    {
        cKXBuffer* a = mPreview->GetComposite();
        cKXBuffer* b = mPreview->GetCleanComposite();
        int n = 0;
        EXPECT_TRUE(a->Lock(kKXLockPixels));
        EXPECT_TRUE(b->Lock(kKXLockPixels));
        for (int32_t y = 0; y < kPreviewSide; ++y)
            for (int32_t x = 0; x < kPreviewSide; ++x)
                n += a->GetPixel(x, y) != b->GetPixel(x, y);
        b->Unlock(kKXLockPixels);
        a->Unlock(kKXLockPixels);
        return n;
    }
    // Rows of the clean composite (the background is black here) that hold
    // any picture of the building.
    std::pair<int32_t, int32_t> BuildingRows()
    {
        cKXBuffer* b = mPreview->GetCleanComposite();
        int32_t first = -1, last = -1;
        EXPECT_TRUE(b->Lock(kKXLockPixels));
        for (int32_t y = 0; y < kPreviewSide; ++y)
            for (int32_t x = 0; x < kPreviewSide; ++x)
                if (b->GetPixel(x, y) != 0) {
                    if (first < 0)
                        first = y;
                    last = y;
                }
        b->Unlock(kKXLockPixels);
        return {first, last};
    }

    cBuildingPreviewWindow* mPreview = nullptr;  // held by the owner
    std::vector<cBlockModel*> mModels;
};

TEST_F(cBuildingPreviewTest, StartsDefinedAndDrawsWithoutAModel)
{
    EXPECT_EQ(mPreview->mMode, 0);
    EXPECT_EQ(mPreview->mZoomLevel, 2);
    EXPECT_EQ(mPreview->mViewRect, (cKXRect{}));
    EXPECT_EQ(mPreview->GetDestinationRect(), (cKXRect{0, 0, 171, 171}));
    EXPECT_EQ(mPreview->GetRedrawFlags(), kPreviewRerender | kPreviewOverlay);
    ASSERT_NE(mPreview->GetComposite(), nullptr);
    // No model and a map mode with no view rectangle yet: nothing to
    // overlay, nothing divides by the empty rectangle.
    mPreview->mMode = 2;
    EXPECT_TRUE(mPreview->Draw());
    EXPECT_EQ(mPreview->GetRedrawFlags(), kPreviewPresent);
    EXPECT_EQ(CountOverlayPixels(), 0);
    EXPECT_FLOAT_EQ(mPreview->GetCompositeScale(), 1.0f);
}

TEST_F(cBuildingPreviewTest, SetModelPlacesTheRendererByLotClass)
{
    struct Case {
        uint32_t side;
        int32_t zoomShift, lift;
    };
    for (const Case c : {Case{8, 3, 0}, Case{16, 2, 0}, Case{24, 1, 16}, Case{32, 1, 0}, Case{40, 1, -16}}) {
        SCOPED_TRACE(c.side);
        cBlockModel* model = Model(c.side, 1);
        mPreview->SetModel(model);
        EXPECT_EQ(mPreview->GetModel(), model);
        EXPECT_EQ(mPreview->GetZoomShift(), c.zoomShift);
        EXPECT_EQ(mPreview->GetLift(), c.lift);
        EXPECT_EQ(mPreview->GetSourceRect(), (cKXRect{0, 85, 171, 684}));
        EXPECT_EQ(mPreview->GridToScreen(0, 0, 0), (cKXPoint{84, 599}));
        const int32_t step = 1 << c.zoomShift;
        EXPECT_EQ(mPreview->GridToScreen(1, 0, 0), (cKXPoint{84 - step, 599 + step / 2}));
        EXPECT_EQ(mPreview->GridToScreen(0, 0, 1), (cKXPoint{84, 599 - step}));
        EXPECT_EQ(mPreview->mViewBox.sizeX, int32_t(c.side));
        mPreview->Draw();
        // Bottom-aligned at 171 + lift.
        EXPECT_EQ(mPreview->GetDestinationRect().bottom, 171 + c.lift);
    }
    // A null model is ignored.
    mPreview->SetModel(nullptr);
    EXPECT_EQ(mPreview->GetModel(), mModels.back());
}

TEST_F(cBuildingPreviewTest, ALowBuildingIsCentredUnscaledATallOneScaledDown)
{
    mPreview->SetModel(Model(8, 1));
    mPreview->Draw();
    EXPECT_FLOAT_EQ(mPreview->GetCompositeScale(), 1.0f);
    const cKXRect low = mPreview->GetDestinationRect();
    EXPECT_EQ(low.bottom, 171);
    EXPECT_EQ(low.Width(), 171);
    EXPECT_LT(low.Height(), 171);
    // The crop starts two grid steps above the highest block drawn.
    EXPECT_EQ(mPreview->GetSourceRect().bottom - mPreview->GetSourceRect().top, low.Height());
    const auto [first, last] = BuildingRows();
    ASSERT_GE(first, low.top);  // the model was drawn, and inside its place
    EXPECT_LE(last, 170);

    mPreview->SetModel(Model(8, 40));
    mPreview->Draw();
    const float s = mPreview->GetCompositeScale();
    EXPECT_LT(s, 1.0f);
    const cKXRect& source = mPreview->GetSourceRect();
    EXPECT_FLOAT_EQ(s, 171.0f / float(source.Height()));
    EXPECT_EQ(mPreview->GetDestinationRect().bottom, 171);
    // The scaler rounds the new size up.
    EXPECT_NEAR(mPreview->GetDestinationRect().Height(), 171, 1);
    EXPECT_GE(BuildingRows().first, 0);
}

TEST_F(cBuildingPreviewTest, OverlayIsDrawnOverTheCleanCompositeOnly)
{
    mPreview->SetModel(Model(16, 2));
    mPreview->Draw();
    // Block mode: the view box silhouette in the outline colour.
    const int boxPixels = CountOverlayPixels();
    EXPECT_GT(boxPixels, 0);
    mPreview->mViewBox.sizeZ = 1;
    mPreview->Redraw(kPreviewOverlay);
    mPreview->Draw();
    EXPECT_LT(CountOverlayPixels(), boxPixels);

    // Map mode without a view rectangle: skipped.
    mPreview->mMode = 1;
    mPreview->Redraw(kPreviewOverlay);
    mPreview->Draw();
    EXPECT_EQ(CountOverlayPixels(), 0);
    // With one: a rectangle, kept 3 pixels inside the window.
    mPreview->mViewRect = {-400, -300, 400, 300};
    mPreview->mViewPoint = {0, 0};
    mPreview->mZoomLevel = 4;  // lot class 2: f = 1
    mPreview->Redraw(kPreviewOverlay);
    mPreview->Draw();
    EXPECT_GT(CountOverlayPixels(), 0);
    const cKXRect hot = mPreview->GetHotRect();
    EXPECT_EQ(hot, (cKXRect{3, 3, 168, 168}));
    mPreview->mZoomLevel = 6;  // f = 1/4
    mPreview->Redraw(kPreviewOverlay);
    mPreview->Draw();
    const cKXPoint anchor = mPreview->GetAnchor();
    EXPECT_EQ(mPreview->GetHotRect(), (cKXRect{anchor.x - 21, std::max(anchor.y - 21, 3), std::min(anchor.x + 21, 168),
                                               std::min(anchor.y + 21, 168)}));
}

TEST_F(cBuildingPreviewTest, AClickInAMapModeScrollsTheView)
{
    mPreview->SetModel(Model(16, 2));
    mPreview->Draw();
    // Block mode: a click sends nothing.
    mPreview->OnLeftButtonDown(50, 60, 1);
    mPreview->OnLeftButtonUp(50, 60, 0);
    EXPECT_TRUE(TakeQueued().empty());
    // A release without a press sends nothing either.
    mPreview->mMode = 3;
    mPreview->OnLeftButtonUp(50, 60, 0);
    EXPECT_TRUE(TakeQueued().empty());
    // The press point counts, also when the pointer moved in between.
    mPreview->OnLeftButtonDown(100, 120, 1);
    mPreview->OnMouseMove(10, 10, 1);
    mPreview->OnLeftButtonUp(10, 10, 0);
    const std::vector<cKXMessage> sent = TakeQueued();
    ASSERT_EQ(sent.size(), 1u);
    const int32_t a = 171 * 84 / 171, c = 171 * 599 / 684;
    EXPECT_EQ(sent[0].type, kMsgConstructPan);
    EXPECT_EQ(uint32_t(sent[0].param1), uint32_t(1000000 + 100000 * (100 - a) / 171));
    EXPECT_EQ(uint32_t(sent[0].param2), uint32_t(1000000 + 100000 * (120 - c) / 171));
    EXPECT_EQ(sent[0].param3, 0u);
}

TEST_F(cBuildingPreviewTest, ADragInsideTheRectangleMovesTheOverlayAndLeavingResets)
{
    mPreview->SetModel(Model(16, 2));
    mPreview->mMode = 1;
    mPreview->mViewRect = {-100, -100, 100, 100};
    mPreview->mZoomLevel = 6;
    mPreview->Draw();
    const cKXRect hot = mPreview->GetHotRect();
    mPreview->OnLeftButtonDown(hot.left + 1, hot.top + 1, 1);
    EXPECT_NE(mPreview->GetRedrawFlags() & kPreviewOverlay, 0u);
    mPreview->Draw();
    const int before = CountOverlayPixels();
    mPreview->OnMouseMove(hot.left + 3, hot.top + 1, 1);
    mPreview->Draw();
    EXPECT_EQ(CountOverlayPixels(), before);  // the same rectangle, moved
    EXPECT_EQ(mPreview->GetHotRect(), hot);
    mPreview->OnMouseLeave(nullptr);
    EXPECT_NE(mPreview->GetRedrawFlags() & kPreviewRerender, 0u);
    mPreview->OnLeftButtonUp(0, 0, 0);
    EXPECT_TRUE(TakeQueued().empty());  // the press was cancelled
}

TEST_F(cBuildingPreviewTest, ARerenderClampsTheViewBoxAndSlicePointIntoTheModel)
{
    mPreview->SetModel(Model(16, 2));
    mPreview->mViewBox = {-3, 10, 2, 40, 8, 100};
    mPreview->mSlicePoint = {-5, 30, 70};
    mPreview->Redraw(kPreviewRerender);
    mPreview->Draw();
    const GridBox& box = mPreview->mViewBox;
    // Sizes capped at the model's, origins moved back inside it.
    EXPECT_EQ((std::array{box.x, box.y, box.z, box.sizeX, box.sizeY, box.sizeZ}),
              (std::array{0, 8, 0, 16, 8, 64}));
    EXPECT_EQ(mPreview->mSlicePoint, (GridPos{0, 15, 63}));
}

}  // namespace
}  // namespace travonel_test
