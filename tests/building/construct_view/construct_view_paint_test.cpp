// The construct view in the window tree on the memory display: its own
// picture painted layer by layer and copied to the screen, the frame, the
// dirty layers and the paint loop's clock and auto-scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "building/model/block_model.h"
#include "building/render/block_renderer.h"
#include "building/render/colour_settings.h"
#include "building/construct_view/construct_view.h"
#include "building/files/building_file.h"
#include "building/model/image_library.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/buildings.h"
#include "tests/windows/win_display_fixture.h"

namespace travonel_test {
namespace {

uint32_t gNow = 0;
uint32_t TestClock()
{
    return gNow;
}

class ConstructPaintTest : public cWinDisplayTest {
protected:
    void SetUp() override
    {
        cWinDisplayTest::SetUp();
        ResetColourSettingsToInitial();
        gNow = 5000;
    }
    void TearDown() override
    {
        if (mView != nullptr) {
            mRoot->RemoveChild(mView);
            mView->Shutdown();
            mView->Release();
        }
        if (mModel != nullptr)
            mModel->Release();
        cWinDisplayTest::TearDown();
    }
    // A view at (20, 30) of 320 x 240 showing a 16 x 16 model with a cube.
    void Open(const cKXRect& area = {20, 30, 340, 270})
    {
        StartWindows();
        mView = new cConstructView(mMgr, mMgr->GetKeyboardState());
        mView->AddRef();
        mView->SetClock(TestClock);
        mView->SetAreaRect(area);
        ASSERT_TRUE(mRoot->AddChild(mView));
        mModel = new cBlockModel(KXGetDisplaySystem());
        mModel->AddRef();
        ASSERT_TRUE(mModel->Resize(16, 64));
        BlockRecord cube;
        cube.SetLevel(1);
        cube.SetKind(BlockRecord::kKindCube);
        ASSERT_TRUE(mModel->InsertBlock({8, 8, 1}, cube));
        ASSERT_TRUE(mView->SetModel(mModel));
    }
    uint32_t Own(int32_t x, int32_t y)
    {
        cKXBuffer* p = mView->GetOwnPicture();
        if (!p->Lock(kKXLockPixels))
            return 0xFFFFFFFF;
        const uint32_t v = p->GetPixel(x, y);
        p->Unlock(kKXLockPixels);
        return v;
    }
    // Pixels of one colour in a layer's rectangle of a 640 x 480 picture.
    int32_t Count(int32_t layer, uint32_t colour)
    {
        const cKXRect& r = mView->GetLayerRect(layer);
        int32_t n = 0;
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, 480); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, 640); ++x)
                n += Own(x, y) == colour ? 1 : 0;
        return n;
    }
    // The own picture's pixels in a layer's rectangle, by rows.
    std::vector<uint32_t> LayerPixels(int32_t layer)
    {
        const cKXRect& r = mView->GetLayerRect(layer);
        cKXBuffer* p = mView->GetOwnPicture();
        std::vector<uint32_t> out;
        if (!p->Lock(kKXLockPixels))
            return out;
        const int32_t w = static_cast<int32_t>(p->GetWidth()), h = static_cast<int32_t>(p->GetHeight());
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, h); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, w); ++x)
                out.push_back(p->GetPixel(x, y));
        p->Unlock(kKXLockPixels);
        return out;
    }
    cConstructView* mView = nullptr;
    cBlockModel* mModel = nullptr;
};

TEST_F(ConstructPaintTest, ThePictureReachesTheScreenInsideTheFrame)
{
    Open();
    ASSERT_NE(mView->GetOwnPicture(), nullptr);
    EXPECT_EQ(mView->GetOwnPicture()->GetWidth(), 320u);
    EXPECT_EQ(mView->GetViewMode(), 4);
    EXPECT_EQ(mView->GetLayerRect(0), (cKXRect{20, 30, 340, 270}));
    EXPECT_EQ(mView->GetPictureRect(), (cKXRect{0, 0, 320, 240}));
    RunTicks(3);
    // The model is drawn around the picture's middle; the corner stays background.
    EXPECT_EQ(Own(5, 5), GetBackgroundPixel());
    EXPECT_NE(Own(160, 125), GetBackgroundPixel());
    // Every picture pixel inside the frame is what the screen shows.
    int32_t compared = 0;
    for (int32_t y = 4; y < 236; y += 7)
        for (int32_t x = 4; x < 316; x += 9) {
            ASSERT_EQ(VisiblePixel(20 + x, 30 + y), Own(x, y)) << x << "," << y;
            ++compared;
        }
    EXPECT_GT(compared, 800);
    // The bevelled frame: light outside, dark inside, at the top left.
    EXPECT_EQ(VisiblePixel(20, 30), Native(111, 114, 163));
    EXPECT_EQ(VisiblePixel(21, 31), Native(49, 54, 124));
    EXPECT_EQ(VisiblePixel(339, 100), Native(111, 114, 163));
}

TEST_F(ConstructPaintTest, ConstructModePaintsProjectionsAndGrid)
{
    SetColourSetting(ColourSetting::ConstructIsoGrid, 0xFF00FF00);
    Open({20, 30, 660, 510});  // room for the three projections
    mView->SetViewMode(0);
    RunTicks(2);
    for (int32_t layer = 1; layer <= 4; ++layer) {
        SCOPED_TRACE(layer);
        const cKXRect& r = mView->GetLayerRect(layer);
        EXPECT_LT(r.left, r.right);
        EXPECT_LT(r.top, r.bottom);
    }
    // Each projection shows its grid.
    for (int32_t layer = 2; layer <= 4; ++layer) {
        SCOPED_TRACE(layer);
        const cKXRect& r = mView->GetLayerRect(layer);
        int32_t drawn = 0;
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, 480); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, 640); ++x)
                drawn += Own(x, y) != GetBackgroundPixel() ? 1 : 0;
        EXPECT_GT(drawn, 20);
    }
}

TEST_F(ConstructPaintTest, TheDragHandlesAreDrawnIntoThePicture)
{
    Open({20, 30, 660, 510});
    // Four handle pictures of four colours.
    const uint32_t colours[4] = {Native(255, 0, 0), Native(0, 255, 0), Native(0, 0, 255), Native(255, 255, 0)};
    for (int32_t n = 0; n < 4; ++n) {
        cKXBuffer* image = nullptr;
        ASSERT_TRUE(KXGetDisplaySystem()->CreateBuffer(&image));
        ASSERT_TRUE(image->Init(10, 6, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 1, 0));
        image->Lock(kKXLockColorFill);
        image->ClearToColor(colours[n], nullptr);
        image->Unlock(kKXLockColorFill);
        mView->SetHandleImage(n, image);
        image->Release();
    }
    mView->SetViewMode(0);
    const GridBox& box = mView->GetViewBox();
    mView->SetCursorCell({box.x + box.sizeX / 2, box.y + box.sizeY / 2, box.z + box.sizeZ / 2});
    mView->LayoutHandles();
    mView->InvalidateLayer(0);
    RunTicks(2);
    // Drawn last, in the order flat x end, flat y end, plane y, plane x: the
    // middle of each rectangle not covered by a later one shows its picture.
    int32_t seen = 0;
    for (int32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const cKXRect& r = mView->GetHandleRect(n);
        ASSERT_EQ(r.Width(), 10);
        ASSERT_EQ(r.Height(), 6);
        const cKXPoint middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        bool covered = false;
        for (int32_t later = n + 1; later < 4; ++later) {
            const cKXRect& o = mView->GetHandleRect(later);
            covered = covered || (middle.x >= o.left && middle.x < o.right && middle.y >= o.top && middle.y < o.bottom);
        }
        if (!covered) {
            EXPECT_EQ(Own(middle.x, middle.y), colours[n]);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 4);
}

TEST_F(ConstructPaintTest, TheHandlesFollowTheCursorCell)
{
    Open({20, 30, 660, 510});
    for (int32_t n = 0; n < 4; ++n) {
        cKXBuffer* image = nullptr;
        ASSERT_TRUE(KXGetDisplaySystem()->CreateBuffer(&image));
        ASSERT_TRUE(image->Init(10, 6, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 1, 0));
        mView->SetHandleImage(n, image);
        image->Release();
    }
    mView->SetViewMode(0);
    const GridBox& box = mView->GetViewBox();
    mView->SetCursorCell({box.x, box.y, box.z});
    mView->LayoutHandles();
    // Level, row and column each move the handles that stand on them, with
    // no mouse move between: the rectangles are those of a fresh layout.
    const GridPos moves[] = {{box.x, box.y, box.z + 2}, {box.x, box.y + 3, box.z + 2}, {box.x + 1, box.y + 3, box.z + 2}};
    const bool moved[3][4] = {{true, true, false, false}, {false, false, true, false}, {false, false, false, true}};
    for (int32_t m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        cKXRect before[4];
        for (int32_t n = 0; n < 4; ++n)
            before[n] = mView->GetHandleRect(n);
        mView->SetCursorCell(moves[m]);
        cKXRect after[4];
        for (int32_t n = 0; n < 4; ++n)
            after[n] = mView->GetHandleRect(n);
        mView->LayoutHandles();
        for (int32_t n = 0; n < 4; ++n) {
            SCOPED_TRACE(n);
            const cKXRect& laid = mView->GetHandleRect(n);
            EXPECT_EQ(std::tie(after[n].left, after[n].top, after[n].right, after[n].bottom),
                      std::tie(laid.left, laid.top, laid.right, laid.bottom));
            EXPECT_EQ(before[n].left != laid.left || before[n].top != laid.top, moved[m][n]);
        }
    }
}

TEST_F(ConstructPaintTest, TheProjectionsAreFramedByBevels)
{
    Open({20, 30, 660, 510});
    mView->SetViewMode(0);
    RunTicks(2);
    const int32_t c = 1 << mView->GetAppliedZoom();
    const GridBox& box = mView->GetViewBox();
    const int32_t nx = box.sizeX, ny = box.sizeY, nz = box.sizeZ;
    // The walls: a point t pixels from the near bottom corner toward the far
    // side (half as many down) and q pixels up.
    struct Wall {
        cKXPoint corner;
        int32_t side, width;
        uint32_t light, middle, dark;
    };
    const Wall walls[2] = {
        {mView->GetLeftCorner(), -1, nx * c, Native(0xA4, 0xB7, 0xC1), Native(0x78, 0x89, 0x9E),
         Native(0x54, 0x6A, 0x84)},
        {mView->GetRightCorner(), 1, ny * c, Native(0xD2, 0x93, 0x9D), Native(0xA3, 0x6B, 0x72),
         Native(0x8B, 0x45, 0x4A)},
    };
    const int32_t height = nz * c;
    for (const Wall& w : walls) {
        SCOPED_TRACE(w.side);
        auto at = [&](int32_t t, int32_t q) { return Own(w.corner.x + w.side * t, w.corner.y + t / 2 - q); };
        const int32_t t = w.width / 4 * 2;  // even: on whole pixels
        // A pixel's gap, then the middle colour and the outer colour.
        EXPECT_EQ(at(t, height + 1), GetBackgroundPixel());  // the top
        EXPECT_EQ(at(t, height + 2), w.middle);
        EXPECT_EQ(at(t, height + 4), w.light);
        EXPECT_EQ(at(t, height + 5), GetBackgroundPixel());
        EXPECT_EQ(at(t, -1), GetBackgroundPixel());  // the bottom
        EXPECT_EQ(at(t, -2), w.middle);
        EXPECT_EQ(at(t, -4), w.dark);
        EXPECT_EQ(at(-3, height / 2), w.light);          // the near side
        EXPECT_EQ(at(w.width + 3, height / 2), w.dark);  // the far side
    }
    // The floor: two lines along each edge, one and two pixels off it.
    const cKXPoint top = mView->GetBottomCorner();
    const cKXPoint bottom{top.x + (ny - nx) * c, top.y + (nx + ny) * c / 2};
    EXPECT_EQ(Own(top.x, top.y - 1), Native(0x6F, 0xA7, 0x84));
    EXPECT_EQ(Own(top.x, top.y - 2), Native(0xBD, 0xD3, 0xC5));
    EXPECT_EQ(Own(bottom.x - 2, bottom.y), Native(0x6F, 0xA7, 0x84));
    EXPECT_EQ(Own(bottom.x - 2, bottom.y + 1), Native(0x49, 0x8F, 0x63));
}

TEST_F(ConstructPaintTest, ProjectionsShowTheModelsShadow)
{
    SetColourSetting(ColourSetting::ConstructShadow, 0xFF0000FF);
    Open({20, 30, 660, 510});
    mView->SetViewMode(0);
    RunTicks(2);
    const uint32_t blue = Native(0, 0, 255);
    // The cube lies outside the view box; the walls show nothing, the floor
    // the base layer's cubes.
    EXPECT_EQ(Count(2, blue), 0);
    EXPECT_EQ(Count(3, blue), 0);
    EXPECT_GT(Count(4, blue), 0);
    BlockRecord cube;
    cube.SetLevel(1);
    cube.SetKind(BlockRecord::kKindCube);
    const GridBox& box = mView->GetViewBox();
    ASSERT_TRUE(mModel->InsertBlock({box.x + 2, box.y + 3, box.z}, cube));
    mView->InvalidateLayer(0);
    RunTicks(2);
    for (int32_t layer = 2; layer <= 4; ++layer) {
        SCOPED_TRACE(layer);
        // The cube's cell, less what the grid lines cross.
        const int32_t c = 1 << mView->GetAppliedZoom();
        EXPECT_GT(Count(layer, blue), c * c / 2);
    }
}

TEST_F(ConstructPaintTest, LayersCollectRectanglesForThreeFrames)
{
    Open();
    RunTicks(2);
    mView->ClearDirty();
    mView->InvalidateLayer(1);
    EXPECT_EQ(mView->GetPictureMask(0), 2u);
    EXPECT_EQ(mView->GetPictureDirtyRect(1, 0), mView->GetLayerRect(1));
    mView->InvalidateFaceLayers(0x10 | 0x80);  // left wall and the model
    EXPECT_EQ(mView->GetPictureMask(0), 2u | 4u);
    mView->InvalidateScreenLayer(3);
    EXPECT_EQ(mView->GetScreenMask(0), 8u);
    mView->AgeDirtyRects();
    mView->ClearDirty();
    EXPECT_EQ(mView->GetPictureMask(0), 0u);
    EXPECT_EQ(mView->GetPictureMask(1), 6u);
    EXPECT_EQ(mView->GetScreenMask(1), 8u);
    EXPECT_EQ(mView->GetPictureDirtyRect(1, 1), mView->GetLayerRect(1));
    EXPECT_EQ(mView->GetPictureDirtyRect(1, 0).left, -1);
    // The screen rectangle of a layer is the union of its three frames.
    mView->AgeDirtyRects();
    mView->InvalidateScreenLayer(0);
    cKXRect r;
    mView->GetScreenDirtyRect(r, 0);
    EXPECT_EQ(r, (cKXRect{20, 30, 340, 270}));
    for (int32_t age = 0; age < 3; ++age) {
        mView->AgeDirtyRects();
        mView->ClearDirty();
    }
    mView->GetScreenDirtyRect(r, 0);
    EXPECT_EQ(r, (cKXRect{0, 0, 0, 0}));
    // Out-of-range layers change nothing.
    mView->InvalidateLayer(10);
    mView->InvalidateLayer(-1);
    EXPECT_EQ(mView->GetPictureMask(0), 0u);
}

TEST_F(ConstructPaintTest, FrameDeltaIsCappedAfterPausesAndWraps)
{
    Open();
    struct Step {
        uint32_t now;
        uint32_t delta;
    };
    const Step steps[] = {{5100, 100}, {5100, 0}, {9000, 1000}, {9500, 500}, {12, 1000}, {40, 28}};
    mView->PaintFrame();
    for (const Step& s : steps) {
        gNow = s.now;
        mView->PaintFrame();
        EXPECT_EQ(mView->GetLastFrameDelta(), s.delta) << s.now;
        EXPECT_EQ(mView->GetPreviousFrameTime(), s.now);
    }
}

TEST_F(ConstructPaintTest, AHeldDragAutoScrollsOncePer135Milliseconds)
{
    Open();
    mView->SetViewMode(0);
    mView->SetZoom(5);
    mView->FitGridToWindow();
    mView->SetViewBox({0, 0, 1, 4, 4, 4});
    mView->PaintFrame();
    mView->DragAccumulator() = 0;
    mView->SetButtonsHeld(true, false);
    mView->AutoScroll() = {1, 0, 0};
    gNow += 100;
    mView->PaintFrame();
    EXPECT_EQ(mView->GetViewBox().x, 0);  // 100 ms: not yet
    gNow += 100;
    mView->PaintFrame();
    EXPECT_EQ(mView->GetViewBox().x, 1);
    EXPECT_EQ(mView->DragAccumulator(), 0u);
    // Letting go stops the scroll.
    mView->SetButtonsHeld(false, false);
    gNow += 500;
    mView->PaintFrame();
    EXPECT_EQ(mView->AutoScroll().x, 0);
    EXPECT_EQ(mView->GetViewBox().x, 1);
}

TEST_F(ConstructPaintTest, PlotImageOnlyAtHomeZoomOnTheBaseLayer)
{
    Open();
    // A plot image of one colour for plot class 2.
    cKXBuffer* plot = nullptr;
    ASSERT_TRUE(KXGetDisplaySystem()->CreateBuffer(&plot));
    ASSERT_TRUE(plot->Init(40, 20, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 1, 0));
    const uint32_t red = Native(255, 0, 0);
    plot->Lock(kKXLockColorFill);
    plot->ClearToColor(red, nullptr);
    plot->Unlock(kKXLockColorFill);
    mView->SetPlotImage(2, plot);
    plot->Release();
    mModel->Rotate(1);  // no block drawn over the image's spot: turn the cube away
    mView->InvalidateLayer(0);
    mView->PaintFrame();
    // In the plain mode the image sits at (anchor.x + 3, anchor.y - 8 - 59).
    const cKXPoint a = mView->GetAnchor();
    EXPECT_EQ(Own(a.x + 3, a.y - (1 << mView->GetZoom()) - 59), red);
    // Away from the home zoom it is not drawn.
    ASSERT_TRUE(mView->Zoom(1));
    mView->InvalidateLayer(0);
    mView->PaintFrame();
    EXPECT_NE(Own(a.x + 3, a.y - (1 << 3) - 59), red);
}

// Each guide projection shows the slice through one of the cursor's
// coordinates. A key or the wheel that moves the cursor while the pointer
// rests on a projection redraws that slice at once, as a full repaint would
// draw it, with the pointer's ghost block still on the cell under it.
TEST_F(ConstructPaintTest, TheSliceUnderThePointerFollowsTheCursorAtOnce)
{
    Open({20, 30, 660, 510});
    mView->SetViewMode(0);
    const GridBox box = mView->GetViewBox();
    // One cube a level above the box's bottom: in the floor plan's slice of
    // that level, the left wall's of its row and the right wall's of its
    // column only.
    BlockRecord cube;
    cube.SetKind(BlockRecord::kKindCube);
    const GridPos block{box.x + 2, box.y + 3, box.z + 1};
    cube.SetLevel(static_cast<uint32_t>(block.z));
    ASSERT_TRUE(mModel->PlaceBlock(block, cube));
    mModel->EndUndoGroup();
    const int32_t half = 1 << (mView->GetAppliedZoom() - 1);
    // Points in the middle of a projection's cell (picture coordinates, the
    // view's own).
    const auto floorPoint = [&](int32_t x, int32_t y) {
        const cKXPoint p = mView->FloorNear({x, y, 0});
        return cKXPoint{p.x, p.y + half};
    };
    const auto leftPoint = [&](int32_t x, int32_t level) {
        const cKXPoint p = mView->LeftWallNear({x, 0, level});
        return cKXPoint{p.x - half, p.y - half};
    };
    const auto rightPoint = [&](int32_t y, int32_t level) {
        const cKXPoint p = mView->RightWallNear({0, y, level});
        return cKXPoint{p.x + half, p.y - half};
    };
    // The picture around a point: a cell's block and a little more.
    const auto around = [&](const cKXPoint& p) {
        const int32_t r = 2 * half;
        std::vector<uint32_t> out;
        for (int32_t y = p.y - 2 * r; y <= p.y + r; ++y)
            for (int32_t x = p.x - r; x <= p.x + r; ++x)
                out.push_back(Own(x, y));
        return out;
    };
    struct Case {
        const char* what;
        int32_t layer;       // the projection the pointer rests on
        GridPos cursor;      // before the input
        cKXPoint elsewhere;  // where the pointer comes from, on the same projection
        cKXPoint pointer;
        int32_t wheel;       // a wheel turn, or 0
        uint32_t command;    // a key map command, or 0
    };
    const cKXPoint floorA = floorPoint(box.x + 5, box.y + 6), floorB = floorPoint(box.x + 6, box.y + 1);
    const cKXPoint leftA = leftPoint(box.x + 5, box.z + 4), leftB = leftPoint(box.x + 6, box.z + 2);
    const cKXPoint rightA = rightPoint(box.y + 6, box.z + 4), rightB = rightPoint(box.y + 1, box.z + 5);
    const Case cases[] = {
        {"the wheel on the floor plan, a level up", 4, block, floorB, floorA, 120, 0},
        {"Page Up on the floor plan", 4, block, floorB, floorA, 0, 0x27},
        {"Page Down on the floor plan", 4, {block.x, block.y, block.z + 1}, floorA, floorB, 0, 0x28},
        {"the wheel on the left wall, a row further", 2, block, leftB, leftA, -120, 0},
        {"the wheel on the right wall, a column back", 3, {block.x + 1, block.y, block.z}, rightB, rightA, 120, 0},
        {"a key on the right wall, a column on", 3, block, rightB, rightA, 0, 0x26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mView->SetCursorCell(c.cursor);
        ASSERT_TRUE(mView->OnMouseMove(c.elsewhere.x, c.elsewhere.y, 0));
        RunTicks(2);
        const std::vector<uint32_t> empty = around(c.pointer);
        ASSERT_TRUE(mView->OnMouseMove(c.pointer.x, c.pointer.y, 0));
        RunTicks(2);
        const std::vector<uint32_t> before = LayerPixels(c.layer);
        const std::vector<uint32_t> ghost = around(c.pointer);
        ASSERT_TRUE(ghost != empty) << "no ghost block under the pointer";
        if (c.wheel != 0)
            ASSERT_TRUE(mView->OnMouseWheel(c.pointer.x, c.pointer.y, 0, c.wheel));
        else
            ASSERT_TRUE(mView->DoCommand(c.command));
        RunTicks(2);
        EXPECT_FALSE(c.cursor == mView->GetCursorCell());
        // The slice moved off the cube or onto it: the projection changed,
        // and the ghost stayed under the pointer.
        const std::vector<uint32_t> after = LayerPixels(c.layer);
        EXPECT_TRUE(after != before) << "the projection shows the slice it showed before";
        EXPECT_TRUE(around(c.pointer) == ghost) << "the ghost block left the pointer";
        // Nothing is left for a full repaint to put right.
        mView->InvalidateLayer(0);
        RunTicks(2);
        EXPECT_TRUE(LayerPixels(c.layer) == after) << "a full repaint draws the projection otherwise";
    }
}

// A projection's section shows each block of its slice by the side that
// faces the projection (the left wall a block's +y side, the right wall its
// +x side, the floor plan its top). A neighbour outside the slice hides that
// side in the model; the projection shows the block all the same.
TEST_F(ConstructPaintTest, ASectionShowsItsBlocksWhateverStandsOutsideTheSlice)
{
    Open({20, 30, 660, 510});
    mView->SetViewMode(0);
    const GridBox box = mView->GetViewBox();
    const int32_t half = 1 << (mView->GetAppliedZoom() - 1);
    BlockRecord cube;
    cube.SetKind(BlockRecord::kKindCube);
    const GridPos low{box.x + 3, box.y + 3, box.z + 1};
    cube.SetLevel(static_cast<uint32_t>(low.z));
    ASSERT_TRUE(mModel->PlaceBlock(low, cube));
    mModel->EndUndoGroup();
    const cKXPoint left = mView->LeftWallNear({box.x + 7, 0, box.z + 8});
    const cKXPoint right = mView->RightWallNear({0, box.y + 7, box.z + 8});
    const cKXPoint floor = mView->FloorNear({box.x + 7, box.y, 0});
    const struct {
        const char* what;
        int32_t layer;        // the projection the pointer rests on, away from the block
        cKXPoint pointer;
        GridPos neighbour;    // outside the projection's slice
    } cases[] = {
        {"the left wall, a block in front", 2, {left.x - half, left.y - half}, {low.x, low.y + 1, low.z}},
        {"the right wall, a block beside", 3, {right.x + half, right.y - half}, {low.x + 1, low.y, low.z}},
        {"the floor plan, a block on top", 4, {floor.x, floor.y + half}, {low.x, low.y, low.z + 1}},
    };
    // In every turn of the building: the block placed anew, turned with it.
    for (uint32_t turn = 0; turn < 4; ++turn) {
        if (turn != 0) {
            ASSERT_TRUE(mModel->RemoveBlockAt(low));
            mModel->Rotate(1);
            cube.SetLevel(static_cast<uint32_t>(low.z));
            ASSERT_TRUE(mModel->PlaceBlock(low, cube));
            mModel->EndUndoGroup();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", turned " + std::to_string(turn));
            mView->SetCursorCell(low);
            ASSERT_TRUE(mView->OnMouseMove(c.pointer.x + 1, c.pointer.y, 0));
            ASSERT_TRUE(mView->OnMouseMove(c.pointer.x, c.pointer.y, 0));
            mView->InvalidateLayer(0);
            RunTicks(2);
            const std::vector<uint32_t> alone = LayerPixels(c.layer);
            cube.SetLevel(static_cast<uint32_t>(c.neighbour.z));
            ASSERT_TRUE(mModel->PlaceBlock(c.neighbour, cube));
            mModel->EndUndoGroup();
            mView->InvalidateLayer(0);
            RunTicks(2);
            EXPECT_TRUE(LayerPixels(c.layer) == alone) << "the section shows the block otherwise";
            ASSERT_TRUE(mModel->RemoveBlockAt(c.neighbour));
            mModel->EndUndoGroup();
            mView->InvalidateLayer(0);
            RunTicks(2);
            EXPECT_TRUE(LayerPixels(c.layer) == alone) << "removing the neighbour left the section otherwise";
        }
    }
}

// A view box zoomed into a solid building cuts it: the blocks on the box's
// last x, last y and top level show their outer sides, which the
// neighbours beyond the box hide in the model. The picture is the one of
// the building cut off at the box, in every turn of the building, its
// blocks turned with it.
TEST_F(ConstructPaintTest, ABoxCutThroughTheBuildingShowsTheCutSides)
{
    Open({20, 30, 660, 510});
    mView->SetViewMode(0);
    for (uint32_t turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE("turned " + std::to_string(turn));
        if (turn != 0) {
            mModel->Rotate(1);
            mView->Zoom(-1);
        }
        ASSERT_EQ(mModel->GetRotation(), turn);
        ASSERT_TRUE(mView->Zoom(1));
        const GridBox box = mView->GetViewBox();
        ASSERT_GT(box.x, 0);
        ASSERT_GT(box.y, 0);
        const int32_t endX = box.x + box.sizeX, endY = box.y + box.sizeY, top = box.z + box.sizeZ;
        ASSERT_LT(endX, static_cast<int32_t>(mModel->GetGridSide()));
        ASSERT_LT(endY, static_cast<int32_t>(mModel->GetGridSide()));
        ASSERT_LT(top, static_cast<int32_t>(mModel->GetHeightLimit()));
        // Cubes turned as the building is, filling the box and one cell
        // beyond it on each cut side.
        auto each = [&](auto&& act) {
            for (int32_t x = box.x; x <= endX; ++x)
                for (int32_t y = box.y; y <= endY; ++y)
                    for (int32_t z = box.z; z <= top; ++z)
                        act(GridPos{x, y, z}, x == endX || y == endY || z == top);
        };
        each([&](const GridPos& p, bool) {
            BlockRecord cube;
            cube.SetKind(BlockRecord::kKindCube);
            cube.SetRotation(turn);
            cube.SetLevel(static_cast<uint32_t>(p.z));
            ASSERT_TRUE(mModel->PlaceBlock(p, cube));
        });
        mModel->EndUndoGroup();
        mView->InvalidateLayer(0);
        RunTicks(2);
        const std::vector<uint32_t> cut = LayerPixels(1);
        ASSERT_FALSE(cut.empty());
        each([&](const GridPos& p, bool beyond) {
            if (beyond) {
                ASSERT_TRUE(mModel->RemoveBlockAt(p));
            }
        });
        mModel->EndUndoGroup();
        mView->InvalidateLayer(0);
        RunTicks(2);
        EXPECT_TRUE(LayerPixels(1) == cut) << "the cut sides show otherwise than the building's own";
        each([&](const GridPos& p, bool beyond) {
            if (!beyond) {
                ASSERT_TRUE(mModel->RemoveBlockAt(p));
            }
        });
        mModel->EndUndoGroup();
    }
}

// A building saved and read again is drawn as it was: the construct mode's
// picture of the sample buildings, as their files hold them and as an
// editor holds them before their first save, against the picture of what
// saving writes and reading gives back.
class ConstructRoundTripTest : public ConstructPaintTest {
protected:
    void SetUp() override
    {
        ConstructPaintTest::SetUp();
        StartWindows();
        mSamples = std::make_unique<cTestTempFolder>();
        std::string error;
        ASSERT_TRUE(WriteSampleBuildings(mSamples->Host(), &error)) << error;
        mLibrary = std::make_unique<cImageLibrary>(KXGetDisplaySystem());
    }
    void TearDown() override
    {
        for (cBlockModel* m : mHeld)
            EXPECT_EQ(m->Release(), 0u);
        mLibrary.reset();
        ConstructPaintTest::TearDown();
        mSamples.reset();
    }
    cBlockModel* Read(const std::string& path)
    {
        cBuildingFile* file = new cBuildingFile(nullptr);
        file->AddRef();
        file->SetImageLibrary(mLibrary.get());
        cBlockModel* model = nullptr;
        EXPECT_TRUE(file->OpenExisting(cWQString(path)));
        EXPECT_TRUE(file->ReadModel(kKey, &model));
        file->Close();
        file->Release();
        if (model != nullptr)
            mHeld.push_back(model);
        return model;
    }
    // A sized model of the sample's blocks put in one by one, every face
    // marked visible.
    cBlockModel* Made(const SampleBuilding& plan, uint32_t height)
    {
        cBlockModel* model = new cBlockModel(KXGetDisplaySystem());
        model->AddRef();
        mHeld.push_back(model);
        EXPECT_TRUE(model->Resize(plan.plotClass * 8u, height));
        BuildSampleModel(*model, *mLibrary, plan);
        return model;
    }
    // What saving does to the model, written and read again.
    cBlockModel* SavedAndRead(cBlockModel* model)
    {
        model->PrepareForSaving();
        const std::string path = mSamples->Windows("again.bld");
        cBuildingFile* file = new cBuildingFile(nullptr);
        file->AddRef();
        file->SetImageLibrary(mLibrary.get());
        EXPECT_TRUE(file->Create(cWQString(path)));
        EXPECT_TRUE(file->WriteModel(kKey, model));
        file->Close();
        file->Release();
        return Read(path);
    }
    // The construct mode's whole picture of a model, in a view of its own.
    std::vector<uint32_t> Picture(cBlockModel* model)
    {
        std::vector<uint32_t> out;
        cConstructView* view = new cConstructView(mMgr, mMgr->GetKeyboardState());
        view->AddRef();
        view->SetClock(TestClock);
        view->SetAreaRect({0, 0, 800, 600});
        if (mRoot->AddChild(view) && view->SetModel(model)) {
            view->SetViewMode(0);
            view->InvalidateLayer(0);
            RunTicks(3);
            cKXBuffer* p = view->GetOwnPicture();
            if (p != nullptr && p->Lock(kKXLockPixels)) {
                for (uint32_t y = 0; y < p->GetHeight(); ++y)
                    for (uint32_t x = 0; x < p->GetWidth(); ++x)
                        out.push_back(p->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
                p->Unlock(kKXLockPixels);
            }
        }
        mRoot->RemoveChild(view);
        view->Shutdown();
        view->Release();
        return out;
    }

    static constexpr cKXResKey kKey{kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance};
    std::unique_ptr<cTestTempFolder> mSamples;
    std::unique_ptr<cImageLibrary> mLibrary;
    std::vector<cBlockModel*> mHeld;
};

TEST_F(ConstructRoundTripTest, ASavedBuildingReadAgainIsDrawnAsItWas)
{
    struct Case {
        bool made;           // as an editor holds it before the first save, else as its file holds it
        uint32_t turns;      // quarter turns of the model before it is drawn
    };
    static constexpr Case kCases[] = {{false, 0}, {true, 0}, {true, 1}, {true, 2}, {true, 3}};
    for (const SampleBuilding& plan : SampleBuildingList()) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(plan.file + (c.made ? ", as made before its first save" : ", as its file holds it") +
                         ", turned " + std::to_string(c.turns));
            cBlockModel* model = Read(mSamples->Windows("Buildings\\" + plan.file));
            ASSERT_NE(model, nullptr);
            if (c.made)
                model = Made(plan, model->GetHeightLimit());
            for (uint32_t t = 0; t < c.turns; ++t)
                model->Rotate(1);
            const std::vector<uint32_t> before = Picture(model);
            ASSERT_FALSE(before.empty());
            ASSERT_TRUE(std::any_of(before.begin(), before.end(), [&](uint32_t v) { return v != before.front(); }))
                << "nothing drawn";
            cBlockModel* again = SavedAndRead(model);
            ASSERT_NE(again, nullptr);
            ASSERT_EQ(again->GetRotation(), c.turns);
            const std::vector<uint32_t> after = Picture(again);
            ASSERT_EQ(after.size(), before.size());
            size_t differ = 0;
            for (size_t i = 0; i < before.size(); ++i)
                differ += before[i] != after[i] ? 1 : 0;
            EXPECT_EQ(differ, 0u) << "pixels of the picture that saving changed";
        }
    }
}

}  // namespace
}  // namespace travonel_test
