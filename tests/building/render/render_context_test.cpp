// The render context: the canvas per plot size class, kept while the class
// stays, the model given to the view only with a canvas, and one view's
// four sprites in the order 1/2, 1/4, 1/8, 1/16.
#include "building/render/render_context.h"

#include <gtest/gtest.h>

#include "building/construct_view/construct_view.h"
#include "building/conversion/conversion_component.h"
#include "tests/building/construct_view_support.h"

namespace travonel_test {
namespace {

class RenderContextTest : public cConstructViewTest {
protected:
    // A class-1 model with a column of full blocks on levels 1 to levels.
    cBlockModel* ColumnModel(int32_t levels)
    {
        cBlockModel* model = Model(8, 28);
        BlockRecord block;
        block.Init();
        block.SetKind(1);
        for (int32_t level = 1; level <= levels; ++level) {
            block.SetLevel(static_cast<uint32_t>(level));
            EXPECT_TRUE(model->InsertBlock({3, 3, level}, block));
        }
        return model;
    }
};

constexpr uint32_t kHeights[6] = {0, 28, 64, 108, 144, 144};

TEST_F(RenderContextTest, CanvasFollowsThePlotSizeClass)
{
    cRenderContext context(mDisplay);
    context.SetView(mView);
    for (uint32_t plotClass = 1; plotClass <= 5; ++plotClass) {
        SCOPED_TRACE(plotClass);
        ASSERT_TRUE(context.SetModel(Model(plotClass * 8, kHeights[plotClass])));
        ASSERT_NE(context.GetCanvas(), nullptr);
        EXPECT_EQ(context.GetCanvasClass(), plotClass);
        EXPECT_EQ(context.GetCanvas()->GetWidth(), kRenderCanvasSizes[plotClass - 1].width);
        EXPECT_EQ(context.GetCanvas()->GetHeight(), kRenderCanvasSizes[plotClass - 1].height);
        EXPECT_EQ(mView->GetModel(), context.GetModel());
    }
    EXPECT_EQ(kRenderCanvasSizes[2].width, 384u);
    EXPECT_EQ(kRenderCanvasSizes[2].height, 1792u);

    // The same class keeps its canvas; another class makes a new one.
    ASSERT_TRUE(context.SetModel(Model(24, 108)));
    cKXBuffer* canvas = context.GetCanvas();
    canvas->AddRef();
    ASSERT_TRUE(context.SetModel(Model(24, 108)));
    EXPECT_EQ(context.GetCanvas(), canvas);
    ASSERT_TRUE(context.SetModel(Model(40, 144)));
    EXPECT_NE(context.GetCanvas(), canvas);
    EXPECT_EQ(canvas->Release(), 0u);  // the context let the old one go
    EXPECT_TRUE(context.Clear());
    EXPECT_EQ(context.GetCanvas(), nullptr);
    EXPECT_EQ(context.GetModel(), nullptr);
    EXPECT_EQ(context.GetView(), nullptr);
}

TEST_F(RenderContextTest, NoCanvasNoModelForTheView)
{
    cRenderContext context(mDisplay);
    EXPECT_FALSE(context.SetModel(Model(8, 28)));  // no view yet
    context.SetView(mView);
    for (uint8_t bad : {uint8_t{0}, uint8_t{6}}) {
        cBlockModel* model = Model(8, 28);
        model->SetPlotClass(bad);
        EXPECT_FALSE(context.SetModel(model)) << int{bad};
        EXPECT_EQ(context.GetCanvas(), nullptr);
        EXPECT_NE(mView->GetModel(), model);
    }
    ViewSpriteResult result;
    EXPECT_FALSE(context.RenderView(0, &result));
    EXPECT_FALSE(result.IsComplete());
    cRenderContext fresh(mDisplay);
    EXPECT_TRUE(fresh.Clear());
}

TEST_F(RenderContextTest, RenderViewGivesTheHalfScaleFirst)
{
    cBlockModel* model = ColumnModel(6);
    cRenderContext context(mDisplay);
    context.SetView(mView);
    ASSERT_TRUE(context.SetModel(model));
    ViewSpriteResult result;
    ASSERT_TRUE(context.RenderView(0, &result));
    ASSERT_TRUE(result.IsComplete());
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(result.images[i]->GetWidth(), result.images[i - 1]->GetWidth());
        EXPECT_EQ(result.placements[i][2], static_cast<int32_t>(result.images[i]->GetWidth()));
        EXPECT_EQ(result.placements[i][0], 0);
    }
    // The anchor lies at the canvas's bottom: the 1/2 placement's y offset
    // is half the distance from the crop's top to there.
    const int32_t canvasHeight = 512;
    EXPECT_GT(result.placements[0][1], 0);
    EXPECT_LE(result.placements[0][1], canvasHeight / 2);
    EXPECT_EQ(result.placements[0][3], static_cast<int32_t>(result.images[0]->GetHeight()) - result.placements[0][1]);
    context.Clear();
}

// Views drawn on threads whose pictures run out at each count in turn: the
// views that could not be made whole hand out nothing, and once the
// context and the views are gone nothing is held. With enough, all four.
TEST_F(RenderContextTest, ViewsOnThreadsThatRunOutOfPicturesKeepNothing)
{
    cBlockModel* model = ColumnModel(4);
    bool whole = false;
    int32_t budget = 0;
    for (; !whole && budget < 200; ++budget) {
        SCOPED_TRACE(budget);
        cKXCounted<cCountedBufferDisplay> display(new cCountedBufferDisplay(budget));
        cConstructView* view = new cConstructView(display.Get());
        view->AddRef();
        {
            cRenderContext context(display.Get());
            context.SetDrawOnThreads(true);
            context.SetView(view);
            ViewSpriteResult views[4];
            whole = context.SetModel(model) && context.RenderViews(views);
            for (const ViewSpriteResult& v : views) {
                if (!v.IsComplete()) {
                    for (const cKXBuffer* image : v.images)
                        EXPECT_EQ(image, nullptr);
                }
            }
            if (whole) {
                for (const ViewSpriteResult& v : views)
                    EXPECT_TRUE(v.IsComplete());
            }
            context.Clear();
        }
        view->Shutdown();
        EXPECT_EQ(view->Release(), 0u);
        EXPECT_EQ(display->HeldElsewhere(), 0u);
    }
    EXPECT_TRUE(whole);
    EXPECT_GT(budget, 20);
}

}  // namespace
}  // namespace travonel_test

namespace travonel_test {
namespace {

TEST_F(RenderContextTest, PluginRendersStartFromTheBaseRotation)
{
    cConversionComponent component(mDisplay);
    component.AddRef();
    // Saved at r, turned to its base (1 and 3 to 0, 2 stays), then three
    // further quarter turns for views 1 to 3.
    const uint8_t after[4] = {3, 3, 1, 3};
    for (uint8_t saved = 0; saved < 4; ++saved) {
        SCOPED_TRACE(int{saved});
        cBlockModel* model = Model(8, 28);
        BlockRecord block;
        block.Init();
        block.SetKind(1);
        block.SetLevel(2);
        ASSERT_TRUE(model->InsertBlock({2, 3, 2}, block));
        model->SetRotation(saved);
        ViewSpriteResult views[4];
        ASSERT_TRUE(DefaultPluginSpriteRenderer()->RenderViews(&component, model, views));
        for (const ViewSpriteResult& view : views)
            EXPECT_TRUE(view.IsComplete());
        EXPECT_EQ(model->GetRotation(), after[saved]);
    }
    static_cast<cKXSystem&>(component).Shutdown();
    component.DecRef();
}

}  // namespace
}  // namespace travonel_test
