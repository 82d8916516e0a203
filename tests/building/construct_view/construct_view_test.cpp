// The construct view's camera off screen: model attachment, the anchor and
// its guide corners, fitting the grid, the projections and navigation.
#include "building/construct_view/construct_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "building/render/block_renderer.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "foundation/runtime/message_server.h"
#include "tests/building/construct_view_support.h"
#include "tests/support/message_recorder.h"

namespace travonel_test {
namespace {

using ConstructViewTest = cConstructViewTest;

// Drives a construct view through its public calls and compares the state it reports afterwards:
// anchor, corners, view box, cursor cell, zoom, tool and answers. A model and a canvas go in first
// through ChangeModel; zoom, mode and anchor follow, and FitGridToWindow works from those. The
// fixtures build on one another: the navigation fixture shows a model of side 32 in an area of 800
// x 600, and the command fixture adds a message server with a recorder and a freshly built model
// for each case. Canvases and servers made here are counted references that the tests and fixtures
// must release.
TEST_F(ConstructViewTest, ChangeModelKeepsThePlainModeAndShowsTheWholeModel)
{
    cBlockModel* model = Model(24, 64);  // plot class 3
    cKXBuffer* canvas = Canvas(384, 1792);
    ASSERT_TRUE(mView->ChangeModel(model, canvas));
    EXPECT_EQ(mView->GetModel(), model);
    EXPECT_EQ(mView->GetViewMode(), 4);
    EXPECT_EQ(mView->GetTool(), 5);
    const GridBox& box = mView->GetViewBox();
    const GridBox& bounds = model->GetBounds();
    EXPECT_EQ((std::array{box.x, box.y, box.z, box.sizeX, box.sizeY, box.sizeZ}),
              (std::array{bounds.x, bounds.y, bounds.z, bounds.sizeX, bounds.sizeY, bounds.sizeZ}));
    // The grid origin sits at the canvas's middle, three quarters down.
    EXPECT_EQ(mView->GetAnchor(), (cKXPoint{192, 1344}));
    EXPECT_EQ(mView->GetLayerRect(0), (cKXRect{0, 0, 384, 1792}));
    EXPECT_EQ(mView->GetRenderer()->GetRenderTarget(), canvas);
    EXPECT_TRUE(mView->GetRenderer()->IsDeviceReady());
    // The mark tables take their size from the model, not from the canvas: side 24 from its
    // columns and the height from its height limit.
    EXPECT_EQ(mView->GetTableSide(), 24u);
    EXPECT_EQ(mView->GetTableHeight(), model->GetHeightLimit());
    EXPECT_GE(mView->GetID(), kConstructViewFirstID);
    canvas->Release();
}

// Attaching a model of the same side and height must reuse the mark tables, so the address from
// GetMarkTable(0) stays the same. A different side must replace them, and attaching no model must
// leave a null table and a side of 0.
TEST_F(ConstructViewTest, ChangeModelKeepsMarkTablesOfTheSameSizeOnly)
{
    cKXBuffer* canvas = Canvas(256, 1024);
    ASSERT_TRUE(mView->ChangeModel(Model(16, 64), canvas));
    uint8_t* const* first = mView->GetMarkTable(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(mView->ChangeModel(Model(16, 64), canvas));
    EXPECT_EQ(mView->GetMarkTable(0), first);
    ASSERT_TRUE(mView->ChangeModel(Model(24, 64), canvas));
    // The reported side is what proves the replacement. The address would prove nothing, because
    // an allocator may hand out the same memory again after a free.
    EXPECT_EQ(mView->GetTableSide(), 24u);
    ASSERT_NE(mView->GetMarkTable(2), nullptr);
    // The floor table is side by side: its last cell is reachable.
    mView->GetMarkTable(2)[23][23] = 1;
    // Clearing has to cover the whole 24 x 24 floor table. The mark just set at [23][23] would
    // survive a clear that still used the former side of 16.
    mView->ClearProjectionMarks();
    EXPECT_EQ(mView->GetMarkTable(2)[23][23], 0);
    // Detaching frees them.
    ASSERT_TRUE(mView->ChangeModel(nullptr, canvas));
    EXPECT_EQ(mView->GetMarkTable(0), nullptr);
    EXPECT_EQ(mView->GetTableSide(), 0u);
    canvas->Release();
}

// A message server that held a counted reference to its targets would keep a dropped view alive.
// Both passes therefore end in a Release that must return 0, once for a view that only had
// ChangeModel and once for one that also went through SetArea and SetModel.
TEST_F(ConstructViewTest, RegistrationsDoNotKeepADroppedViewAlive)
{
    cKXMessageServer* server = new cKXMessageServer();
    server->AddRef();
    cKXBuffer* canvas = Canvas(256, 1024);
    for (const bool onScreenToo : {false, true}) {
        SCOPED_TRACE(onScreenToo);
        cConstructView* view = new cConstructView(mDisplay);
        // The count starts at zero, so this AddRef makes the test the view's only counted user.
        // That is what lets the single Release below reach 0.
        view->AddRef();
        view->SetMessageServer(server);
        ASSERT_TRUE(view->ChangeModel(Model(16, 64), canvas));
        // ChangeModel alone registers the view for forwarded messages but not for the zoom
        // request, which belongs to the registrations that SetModel adds.
        EXPECT_EQ(server->TargetCount(kMsgConstructForward), 1u);
        EXPECT_EQ(server->TargetCount(kMsgConstructZoomIn), 0u);
        if (onScreenToo) {
            view->SetArea(0, 0, 64, 48);
            view->SetModel(Model(16, 64));  // registers for the rest; no own picture here
            // Going back to ChangeModel after SetModel must leave no registration behind that the
            // final Release fails to undo; the zoom count checked afterwards would show it.
            ASSERT_TRUE(view->ChangeModel(Model(16, 64), canvas));
        }
        // Messages have to be pending at this point, or the release below would not show that a
        // queued notification holds no reference to the view either.
        EXPECT_GT(server->GetQueuedCount(), 0u);  // the notifications
        // The last reference of its user: the view unregisters and goes.
        EXPECT_EQ(view->Release(), 0u);
        EXPECT_EQ(server->TargetCount(kMsgConstructForward), 0u);
        EXPECT_EQ(server->TargetCount(kMsgConstructZoomIn), 0u);
        // Runs the queue after the view is gone: what it had sent must still be deliverable
        // without touching the view.
        server->ProcessMessages(0);
    }
    canvas->Release();
    server->Release();
}

TEST_F(ConstructViewTest, ChangeModelWithoutCanvasFails)
{
    EXPECT_FALSE(mView->ChangeModel(Model(16, 64), nullptr));
}

// The corners lie a fixed pixel distance from the anchor, set by a margin s: left and right are
// 8(s + 4) across and 4(s + 4) up, the bottom is 8s down. Zoom only acts through the choice of s.
// For margin 20 and the anchor (300, 400) the left corner is (108, 304) and the bottom one (300,
// 560).
TEST_F(ConstructViewTest, SetAnchorMarginsFollowScreenPlotClassAndZoom)
{
    struct Case {
        uint32_t screenW, screenH;
        uint32_t side;  // plot class = side / 8
        int32_t zoom;
        int32_t margin;
    };
    // At 1024 x 768 the margin is 28 except for side 16 at zoom 1, which gets 20 like the smaller
    // screens. The zoom 0 row gives -1, which the same formulas must carry through: left corner
    // (276, 388) and bottom corner (300, 392), which is above the anchor.
    const Case cases[] = {
        {1024, 768, 16, 3, 28}, {1024, 768, 16, 1, 20}, {1024, 768, 40, 5, 28}, {1024, 768, 8, 2, 28},
        {800, 600, 16, 3, 20},  {800, 600, 24, 1, 20},  {640, 480, 16, 3, 20},  {1024, 768, 16, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH << " side " << c.side << " zoom " << c.zoom);
        SetScreen(c.screenW, c.screenH);
        cKXBuffer* canvas = Canvas(256, 1024);
        ASSERT_TRUE(mView->ChangeModel(Model(c.side, 64), canvas));
        // The zoom comes before the anchor, so that it is already in force when SetAnchor chooses
        // the margin and places the corners.
        mView->SetZoom(c.zoom);
        mView->SetAnchor(300, 400);
        const int32_t s = c.margin;
        EXPECT_EQ(mView->GetAnchor(), (cKXPoint{300, 400}));
        EXPECT_EQ(mView->GetLeftCorner(), (cKXPoint{300 - 8 * (s + 4), 400 - 4 * (s + 4)}));
        EXPECT_EQ(mView->GetRightCorner(), (cKXPoint{300 + 8 * (s + 4), 400 - 4 * (s + 4)}));
        EXPECT_EQ(mView->GetBottomCorner(), (cKXPoint{300, 400 + 8 * s}));
        canvas->Release();
    }
    // The worked case: margin 28 at zoom 3 for plot class 2 on 1024 x 768.
    SetScreen(1024, 768);
    cKXBuffer* canvas = Canvas(256, 1024);
    ASSERT_TRUE(mView->ChangeModel(Model(16, 64), canvas));
    mView->SetZoom(3);
    mView->SetAnchor(300, 400);
    EXPECT_EQ(mView->GetLeftCorner(), (cKXPoint{300 - 256, 400 - 128}));
    EXPECT_EQ(mView->GetBottomCorner(), (cKXPoint{300, 400 + 224}));
    canvas->Release();
}

// The model is 40 columns wide, so the limit of 32 really bites here; with a narrower model the
// model itself would keep the box small enough. The fitted box must stay square and within levels
// 0 to 64 at zooms 1 to 5.
TEST_F(ConstructViewTest, ConstructModeFitsAtMostThirtyTwoEqualColumns)
{
    cKXBuffer* canvas = Canvas(640, 1792);
    ASSERT_TRUE(mView->ChangeModel(Model(40, 64), canvas));
    mView->SetArea(0, 0, 1000, 700);
    for (int32_t zoom = 1; zoom <= 5; ++zoom) {
        SCOPED_TRACE(zoom);
        mView->SetZoom(zoom);
        mView->SetViewMode(0);
        mView->SetAnchor(500, 350);
        mView->FitGridToWindow();
        const GridBox& box = mView->GetViewBox();
        EXPECT_LE(box.sizeX, 32);
        EXPECT_EQ(box.sizeX, box.sizeY);
        EXPECT_GE(box.z, 0);
        EXPECT_LE(box.z + box.sizeZ, 64);
        EXPECT_EQ(mView->GetAppliedZoom(), zoom);
        // The scale is the pixel width of one step along a grid axis, two to the power of the
        // zoom: 2 at zoom 1 and 32 at zoom 5.
        EXPECT_EQ(mView->GetScale(), static_cast<float>(1 << zoom));
    }
    // Back in the plain mode the box is the model again.
    mView->SetViewMode(4);
    EXPECT_EQ(mView->GetViewBox().sizeX, 40);
    EXPECT_EQ(mView->GetViewBox().sizeZ, 64);
    canvas->Release();
}

// Checks the projections against their formulas for 4 view turns at 5 zooms. A turn shows only
// through the view box and the corners, which are read back from the view each time, so the same
// formulas must hold after each Rotate.
TEST_F(ConstructViewTest, ProjectionsAtEveryZoomAndViewTurn)
{
    cKXBuffer* canvas = Canvas(384, 1792);
    ASSERT_TRUE(mView->ChangeModel(Model(24, 64), canvas));
    const GridPos cells[] = {{0, 0, 0}, {3, 5, 2}, {23, 0, 7}, {10, 17, 63}};
    for (int32_t turn = 0; turn < 4; ++turn) {
        for (int32_t zoom = 1; zoom <= 5; ++zoom) {
            SCOPED_TRACE(testing::Message() << "turn " << turn << " zoom " << zoom);
            mView->SetZoom(zoom);
            mView->SetViewMode(0);
            mView->SetAnchor(192, 900);
            mView->FitGridToWindow();
            const GridBox& box = mView->GetViewBox();
            const cKXPoint A = mView->GetAnchor(), L = mView->GetLeftCorner(), R = mView->GetRightCorner(),
                           B = mView->GetBottomCorner();
            const int32_t z = zoom;
            for (const GridPos& c : cells) {
                // Offsets count from the view box's origin, not the model's, and the cells need
                // not lie inside the box. They can therefore be negative, which is why the
                // expected values multiply by a power of two instead of shifting the offset.
                const int32_t dx = c.x - box.x, dy = c.y - box.y, dz = c.z - box.z;
                // A step in y goes right and down, a step in x left and down, a level straight up.
                // With the box at the origin and zoom 3, cell (3, 5, 2) lies (5 - 3) * 8 = 16
                // right of the anchor and (5 + 3 - 4) * 4 = 16 below it.
                EXPECT_EQ(mView->GridToScreen(c), (cKXPoint{A.x + (dy - dx) * (1 << z),
                                                            A.y + (dy + dx - 2 * dz) * (1 << (z - 1))}));
                float fx = 0, fy = 0;
                mView->GridToScreenF(c, fx, fy);
                // Exact comparison of floats is sound here: the coordinates are small whole
                // numbers, which a float holds without rounding, and halving an even product keeps
                // them whole.
                EXPECT_EQ(fx, static_cast<float>(A.x + (dy - dx) * (1 << z)));
                EXPECT_EQ(fy, static_cast<float>(A.y) + static_cast<float>((dy + dx - 2 * dz) * (1 << z)) * 0.5f);
                // Each projection drops one coordinate: the left wall ignores y, the right wall x
                // and the floor the level. Near and far are opposite corners of the cell's face.
                // For the offsets (3, 5, 2) at zoom 3 the left wall gives (-24, -4) and (-32, -8)
                // from its corner, the floor (16, 32) and (17, 40).
                EXPECT_EQ(mView->LeftWallNear(c), (cKXPoint{L.x - dx * (1 << z), L.y + (dx - 2 * dz) * (1 << (z - 1))}));
                EXPECT_EQ(mView->LeftWallFar(c),
                          (cKXPoint{L.x - (dx + 1) * (1 << z), L.y + (dx - 2 * dz - 1) * (1 << (z - 1))}));
                EXPECT_EQ(mView->RightWallNear(c), (cKXPoint{R.x + dy * (1 << z), R.y + (dy - 2 * dz) * (1 << (z - 1))}));
                EXPECT_EQ(mView->RightWallFar(c),
                          (cKXPoint{R.x + (dy + 1) * (1 << z), R.y + (dy - 2 * dz - 1) * (1 << (z - 1))}));
                EXPECT_EQ(mView->FloorNear(c), (cKXPoint{B.x + (dy - dx) * (1 << z), B.y + (dx + dy) * (1 << (z - 1))}));
                EXPECT_EQ(mView->FloorFar(c),
                          (cKXPoint{B.x + (dy - dx) * (1 << z) + 1, B.y + (dx + dy + 2) * (1 << (z - 1))}));
            }
            // One cell is 2 << z wide and 1 << z high.
            const cKXPoint o = mView->GridToScreen({box.x, box.y, box.z});
            const cKXPoint ox = mView->GridToScreen({box.x + 1, box.y, box.z});
            const cKXPoint oy = mView->GridToScreen({box.x, box.y + 1, box.z});
            // The two neighbours lie one step to the right and one to the left of the same cell,
            // hence twice the step: 16 pixels at zoom 3, with 4 down for a step in y and 8 up for
            // a level.
            EXPECT_EQ(oy.x - ox.x, 2 << z);
            EXPECT_EQ(oy.y - o.y, 1 << (z - 1));
            EXPECT_EQ(mView->GridToScreen({box.x, box.y, box.z + 1}).y, o.y - (1 << z));
        }
        // Turns the view for the next round without setting anything back, so each round starts
        // from the turn the last one left.
        mView->Rotate(1, false);
    }
    canvas->Release();
}

// The home zoom falls as the plot grows: 4 for side 8, 3 for side 16, and 2 from side 24 on. Zoom
// 5 and a cursor away from the origin are set beforehand so that the reset has something to undo.
TEST_F(ConstructViewTest, ResetViewSetsHomeZoomByPlotClass)
{
    struct Case {
        uint32_t side;
        int32_t zoom;
    };
    for (const Case c : {Case{8, 4}, Case{16, 3}, Case{24, 2}, Case{32, 2}, Case{40, 2}}) {
        SCOPED_TRACE(c.side);
        cKXBuffer* canvas = Canvas(256, 1024);
        ASSERT_TRUE(mView->ChangeModel(Model(c.side, 64), canvas));
        mView->SetZoom(5);
        mView->SetCursorCell({3, 3, 3});
        mView->ResetView();
        EXPECT_EQ(mView->GetZoom(), c.zoom);
        EXPECT_EQ(mView->GetHomeZoom(), c.zoom);
        EXPECT_EQ(mView->GetCursorCell().x, 0);
        // The reset puts the anchor at the middle of the 256 x 1024 canvas both ways, whereas
        // ChangeModel sets it three quarters down.
        EXPECT_EQ(mView->GetAnchor(), (cKXPoint{128, 512}));
        canvas->Release();
    }
}

TEST_F(ConstructViewTest, ClampPointToBoxLeavesAnEmptyAxisOpenAbove)
{
    // Only x has a real extent, the cells 2 to 6. The sizes 0 and -1 make y and z empty: there the
    // lower edge still holds, so 1 rises to 3 and 4, but nothing limits the point upwards and 100
    // stays.
    const GridBox box{2, 3, 4, 5, 0, -1};
    GridPos p{0, 100, 9};
    cConstructView::ClampPointToBox(p, box);
    EXPECT_EQ((std::array{p.x, p.y, p.z}), (std::array{2, 100, 9}));
    GridPos q{9, 1, 1};
    cConstructView::ClampPointToBox(q, box);
    EXPECT_EQ((std::array{q.x, q.y, q.z}), (std::array{6, 3, 4}));
}

// Two limits act differently. A cell outside the model's grid is refused and the old cursor stays;
// a cell in the grid but outside the view box is pulled to the nearest one inside, so (10, 10, 10)
// becomes (3, 3, 3) in a box of 4.
TEST_F(ConstructViewTest, CursorCellStaysInsideBoundsAndViewBox)
{
    cKXBuffer* canvas = Canvas(256, 1024);
    ASSERT_TRUE(mView->ChangeModel(Model(16, 64), canvas));
    mView->SetCursorCell({4, 5, 6});
    EXPECT_EQ(mView->GetCursorCell().y, 5);
    mView->SetCursorCell({16, 0, 0});  // outside the grid: ignored
    EXPECT_EQ(mView->GetCursorCell().x, 4);
    mView->SetViewBox({0, 0, 0, 4, 4, 4});
    mView->SetCursorCell({10, 10, 10});
    EXPECT_EQ((std::array{mView->GetCursorCell().x, mView->GetCursorCell().y, mView->GetCursorCell().z}),
              (std::array{3, 3, 3}));
    canvas->Release();
}

class ConstructNavigationTest : public cConstructViewTest {
protected:
    // The base fixture must go first because it supplies the view used here. ResetView comes last,
    // once model and area are known, and leaves the view at home zoom 2, the value for side 32.
    void SetUp() override
    {
        cConstructViewTest::SetUp();
        mCanvas = Canvas(256, 1024);
        ASSERT_TRUE(mView->ChangeModel(Model(32, 64), mCanvas));
        mView->SetArea(0, 0, 800, 600);
        mView->ResetView();
    }
    void TearDown() override
    {
        mCanvas->Release();
        cConstructViewTest::TearDown();
    }
    // Construct mode with a chosen view box.
    void Box(const GridBox& box, int32_t zoom = 3)
    {
        // The box has to be set last: changing the mode can replace the view box, as the return to
        // mode 4 does in the fitting test.
        mView->SetViewMode(0);
        mView->SetZoom(zoom);
        mView->SetViewBox(box);
    }
    // The box as an array, origin in 0 to 2 and extents in 3 to 5. The tests below compare it as a
    // whole or pick single values by these indices.
    std::array<int32_t, 6> BoxNow() const
    {
        const GridBox& b = mView->GetViewBox();
        return {b.x, b.y, b.z, b.sizeX, b.sizeY, b.sizeZ};
    }
    cKXBuffer* mCanvas = nullptr;
};

TEST_F(ConstructNavigationTest, ScrollByMovesWholeBoxesOnly)
{
    Box({4, 4, 1, 8, 8, 8});
    mView->SetCursorCell({6, 6, 3});
    // In the construct mode the answer says whether anything moved, so an empty step is false. The
    // other modes answer true for the same step, as the panning test shows.
    EXPECT_FALSE(mView->ScrollBy({0, 0, 0}));
    EXPECT_TRUE(mView->ScrollBy({1, -1, 0}));
    EXPECT_EQ(BoxNow(), (std::array{5, 3, 1, 8, 8, 8}));
    EXPECT_EQ(mView->GetCursorCell().x, 7);
    EXPECT_EQ(mView->GetCursorCell().y, 5);
    // Past the model's edge nothing moves, not even the cursor.
    mView->SetViewBox({24, 0, 1, 8, 8, 8});
    const GridPos before = mView->GetCursorCell();
    // The box covers x from 24 to 31 and starts at y 0, so either step would take it outside the
    // 32 columns. The step is refused as a whole, not shortened.
    EXPECT_FALSE(mView->ScrollBy({1, 0, 0}));
    EXPECT_FALSE(mView->ScrollBy({0, -1, 0}));
    EXPECT_EQ(BoxNow(), (std::array{24, 0, 1, 8, 8, 8}));
    EXPECT_EQ(mView->GetCursorCell().x, before.x);
    // Down from level 1: the cursor goes down, the box does not.
    mView->SetViewBox({4, 4, 1, 8, 8, 8});
    mView->SetCursorCell({6, 6, 1});
    EXPECT_TRUE(mView->ScrollBy({0, 0, -1}));
    EXPECT_EQ(BoxNow()[2], 1);
    EXPECT_EQ(mView->GetCursorCell().z, 0);
    // Upwards the box follows again, from level 1 to 9, where its 8 levels still end well below
    // 64.
    EXPECT_TRUE(mView->ScrollBy({0, 0, 8}));
    EXPECT_EQ(BoxNow()[2], 9);
}

// Outside the construct mode a step of one means eight cells, and the picture moves against the
// step. At zoom 3 the step in x moves the anchor by 8 * 8 = 64 across and 8 * 4 = 32 up; the step
// in y and z moves it 64 left and (8 + 16) * 4 = 96 up.
TEST_F(ConstructNavigationTest, ScrollByPansThePictureInTheOtherModes)
{
    mView->SetViewMode(4);
    mView->SetZoom(3);
    mView->SetAnchor(400, 300);
    EXPECT_TRUE(mView->ScrollBy({0, 0, 0}));
    EXPECT_EQ(mView->GetAnchor(), (cKXPoint{400, 300}));
    EXPECT_TRUE(mView->ScrollBy({1, 0, 0}));
    // x: -(8 vy - 8 vx) << zoom; y: -(8 vy + 16 vz + 8 vx) << (zoom - 1)
    EXPECT_EQ(mView->GetAnchor(), (cKXPoint{400 + 64, 300 - 32}));
    EXPECT_TRUE(mView->ScrollBy({0, 1, 1}));
    EXPECT_EQ(mView->GetAnchor(), (cKXPoint{464 - 64, 268 - 96}));
}

TEST_F(ConstructNavigationTest, ZoomStaysBetweenHomeAndFive)
{
    Box({8, 8, 1, 16, 16, 16}, 2);
    ASSERT_EQ(mView->GetHomeZoom(), 2);  // plot class 4
    // A step beyond either end of the range answers false and leaves the zoom as it was; it is not
    // counted towards later steps.
    EXPECT_FALSE(mView->Zoom(-1));
    EXPECT_EQ(mView->GetZoom(), 2);
    EXPECT_TRUE(mView->Zoom(1));
    EXPECT_TRUE(mView->Zoom(1));
    EXPECT_TRUE(mView->Zoom(1));
    EXPECT_EQ(mView->GetZoom(), 5);
    EXPECT_FALSE(mView->Zoom(1));
    EXPECT_EQ(mView->GetZoom(), 5);
}

// The expected values are worked out from the extents found, since the fit to the window decides
// those. If zooming out gave 16 columns, the origin would go from 12 to 12 - 8 = 4, and zooming in
// again to 4 + 16 / 4 = 8, not back to 12.
TEST_F(ConstructNavigationTest, ZoomOutAndInDoesNotReturnTheBoxToItsOrigin)
{
    Box({12, 12, 1, 8, 8, 8}, 3);
    ASSERT_TRUE(mView->Zoom(-1));
    const auto out = BoxNow();
    // Out moves back by a whole extent (then the fitted box is kept inside).
    EXPECT_EQ(out[0], std::clamp(12 - 8, 0, 32 - out[3]));
    ASSERT_TRUE(mView->Zoom(1));
    const auto in = BoxNow();
    // In moves forward by a quarter of the extent only.
    EXPECT_EQ(in[0], std::clamp(std::min(out[0] + out[3] / 4, 32 - out[3] / 2), 0, 32 - in[3]));
    EXPECT_NE(in[0], 12);
}

TEST_F(ConstructNavigationTest, ZoomInOtherModesShowsTheModel)
{
    mView->SetViewMode(4);
    mView->SetZoom(2);
    // A small box is set on purpose: in this mode a zoom must discard it and show the model's full
    // bounds.
    mView->SetViewBox({3, 3, 3, 2, 2, 2});
    ASSERT_TRUE(mView->Zoom(1));
    EXPECT_EQ(BoxNow(), (std::array{0, 0, 0, 32, 32, 64}));
    EXPECT_EQ(mView->GetZoom(), 3);
}

TEST_F(ConstructNavigationTest, OppositeTurnsBringTheBoxBack)
{
    // None of these boxes has a corner coordinate of 16, before or after the turn. The rule of the
    // next test, which leaves such corners out, therefore does not disturb the way back.
    const GridBox boxes[] = {{2, 3, 1, 4, 4, 4}, {0, 0, 1, 8, 8, 8}, {20, 5, 1, 10, 10, 4}};
    for (const GridBox& b : boxes) {
        SCOPED_TRACE(b.x);
        Box(b);
        mView->Rotate(1, false);
        const auto turned = BoxNow();
        EXPECT_GE(turned[0], 0);
        EXPECT_LE(turned[0] + turned[3], 32);
        mView->Rotate(-1, false);
        EXPECT_EQ(BoxNow(), (std::array{b.x, b.y, b.z, b.sizeX, b.sizeY, b.sizeZ}));
    }
    // A quarter turn maps (x, y) to (N - y, x): the box (2, 3) of 4 lands at (25, 2).
    Box({2, 3, 1, 4, 4, 4});
    mView->Rotate(1, false);
    // The box's far edge in y decides the new x: 3 + 4 = 7 gives 32 - 7 = 25. The old x of 2
    // becomes the new y unchanged.
    EXPECT_EQ(BoxNow()[0], 32 - 7);
    EXPECT_EQ(BoxNow()[1], 2);
}

TEST_F(ConstructNavigationTest, CornersOnTheMiddleLineDoNotTurn)
{
    // N = 32: corners with a coordinate of 16 take no part.
    Box({16, 4, 1, 4, 4, 4});
    mView->Rotate(1, false);
    // Turned corners: (20, 4) -> (28, 20), (20, 8) -> (24, 20); least (24, 20).
    EXPECT_EQ(BoxNow()[0], 24);
    // The rule shows in y only. The corners (16, 4) and (16, 8) would turn to (28, 16) and (24,
    // 16), so counting them would give y 16 instead of 20, while the least x would be 24 either
    // way.
    EXPECT_EQ(BoxNow()[1], 20);
}

TEST_F(ConstructNavigationTest, CommandsZoomAndMove)
{
    Box({4, 4, 1, 8, 8, 8}, 3);
    mView->SetCursorCell({6, 6, 3});
    EXPECT_TRUE(mView->DoCommand(0x26));
    EXPECT_EQ(mView->GetCursorCell().x, 7);
    EXPECT_EQ(BoxNow()[0], 4);
    // At the box's edge the box scrolls with the cursor.
    mView->SetCursorCell({11, 6, 3});
    EXPECT_TRUE(mView->DoCommand(0x26));
    EXPECT_EQ(mView->GetCursorCell().x, 12);
    EXPECT_EQ(BoxNow()[0], 5);
    // A move that would push the box out of the model does nothing at all.
    mView->SetViewBox({24, 4, 1, 8, 8, 8});
    mView->SetCursorCell({31, 6, 3});
    // The answer true means that the code is a known command, not that something moved. The
    // unknown code 0x99 below is the one that answers false.
    EXPECT_TRUE(mView->DoCommand(0x26));
    EXPECT_EQ(mView->GetCursorCell().x, 31);
    EXPECT_EQ(BoxNow()[0], 24);
    EXPECT_FALSE(mView->DoCommand(0x99));
    EXPECT_TRUE(mView->DoCommand(0x2A));
    EXPECT_EQ(mView->GetTool(), 6);
    EXPECT_TRUE(mView->DoCommand(0x73));
    EXPECT_FALSE(mView->IsPlotImageShown());
}

// The mode decides what becomes of a requested tool: 21 ends up as 10 in mode 2 but is taken as it
// is in mode 4.
TEST_F(ConstructNavigationTest, ToolsRememberedPerMode)
{
    mView->SetViewMode(2);
    mView->SetTool(21);
    EXPECT_EQ(mView->GetTool(), 10);
    mView->SetViewMode(1);
    EXPECT_EQ(mView->GetTool(), 9);
    mView->SetTool(6);
    EXPECT_EQ(mView->GetTool(), 6);
    // Tool 6 is in use in mode 1 without being remembered for it; the remembered tool is still 9.
    EXPECT_EQ(mView->GetRememberedTool(1), 9);
    mView->SetTool(3);
    EXPECT_EQ(mView->GetHighlightColour(), 0xFFF7574Du);
    mView->SetViewMode(4);
    mView->SetTool(21);
    EXPECT_EQ(mView->GetTool(), 21);
}

// The view on a message server of its own: what it sends is recorded.
class ConstructCommandTest : public ConstructNavigationTest {
protected:
    // SetUp and TearDown both walk this list, so a type added here is registered and removed
    // alike. The anchor message is left out and only the pan test records it; otherwise moves of
    // the picture would turn up in the other tests' lists.
    static constexpr uint32_t kRecorded[] = {kMsgConstructSaveBuildingAs, kMsgConstructOpenBuilding,
                                             kMsgConstructFileCommand, kMsgConstructModelEdited};

    void SetUp() override
    {
        ConstructNavigationTest::SetUp();
        mServer = new cKXMessageServer();
        mServer->AddRef();
        mView->SetMessageServer(mServer);
        for (uint32_t type : kRecorded)
            mServer->AddTarget(&mSent, type);
    }
    // The order matters. The recorder leaves the server first, the view shuts down while model and
    // server still exist, and the fixture's model goes next. The server then runs its remaining
    // messages before its reference is given up, and the base fixture releases the canvas last.
    void TearDown() override
    {
        for (uint32_t type : kRecorded)
            mServer->RemoveTarget(&mSent, type);
        mServer->RemoveTarget(&mSent, kMsgConstructAnchorChanged);
        mView->Shutdown();
        mFresh.reset();
        mView->SetMessageServer(nullptr);
        mServer->ProcessMessages(0);
        mServer->Release();
        ConstructNavigationTest::TearDown();
    }
    // Messages wait in the server's queue until it is processed, so the recorder is only up to
    // date after that call. Emptying the list at the same time makes each call return just what
    // was sent since the one before.
    std::vector<uint32_t> TakeSent()
    {
        mServer->ProcessMessages(0);
        return std::exchange(mSent.mTypes, {});
    }
    // A fresh model with a cube at (6, 6, 3), placed as one undo step, in
    // the construct mode on the box (4, 4, 1) of 8 at zoom 3, the cursor on
    // the cube (or in the given mode, cursor likewise).
    cBlockModel* Fresh(int32_t mode)
    {
        // One model at a time: the last one goes when the next is shown.
        cBlockModel* model = new cBlockModel(mDisplay);
        model->AddRef();
        EXPECT_TRUE(model->Resize(32, 64));
        mFresh.reset(model);
        BlockRecord cube;
        cube.SetKind(BlockRecord::kKindCube);
        cube.SetLevel(3);
        EXPECT_TRUE(model->PlaceBlock({6, 6, 3}, cube));
        // Closes the undo step, so that a single undo takes the cube away again; the undo and redo
        // commands are checked by exactly that.
        model->EndUndoGroup();
        EXPECT_TRUE(mView->ChangeModel(model, mCanvas));
        if (mode == 0) {
            Box({4, 4, 1, 8, 8, 8}, 3);
        } else {
            mView->SetViewMode(mode);
            mView->SetZoom(3);
        }
        // The cursor is set after the box because it is held inside the box of that moment. The
        // TakeSent that follows throws away what the preparation sent, so a test starts with an
        // empty record.
        mView->SetCursorCell({6, 6, 3});
        TakeSent();
        return model;
    }

    // The model is reference counted and the view can hold it too, so the fixture gives back its
    // own reference instead of deleting the object.
    struct cReleaseModel {
        void operator()(cBlockModel* model) const { model->Release(); }
    };
    cKXMessageServer* mServer = nullptr;
    cMessageTypeRecorder mSent;
    std::unique_ptr<cBlockModel, cReleaseModel> mFresh;
};

// What a command may change, taken before and after it.
struct sViewState {
    bool answer = true;
    int32_t zoom = 0, modelTurn = 0, tool = 0;
    std::array<int32_t, 3> cursor{}, boxOrigin{};
    cKXPoint anchor;
    bool outlines = false, fullBlocks = false, plotImage = false;
    uint32_t history = 0, clipCount = 0;
    bool cubeAt3 = false, cubeAt4 = false;
    std::vector<uint32_t> sent;
    // Compares member by member, so a new member joins the check by itself. PrintTo below has to
    // be extended by hand for it to show in a failure.
    bool operator==(const sViewState&) const = default;
};

// GoogleTest finds this function by its argument type and uses it to print both states when a
// comparison fails. Without it a failure would show raw bytes.
void PrintTo(const sViewState& s, std::ostream* os)
{
    *os << "answer " << s.answer << " zoom " << s.zoom << " turn " << s.modelTurn << " tool " << s.tool
        << " cursor " << s.cursor[0] << "," << s.cursor[1] << "," << s.cursor[2] << " box " << s.boxOrigin[0] << ","
        << s.boxOrigin[1] << "," << s.boxOrigin[2] << " anchor " << s.anchor.x << "," << s.anchor.y << " flags "
        << s.outlines << s.fullBlocks << s.plotImage << " history " << s.history << " clip " << s.clipCount
        << " cubes " << s.cubeAt3 << s.cubeAt4 << " sent";
    for (uint32_t t : s.sent)
        *os << " " << std::hex << t << std::dec;
}

// Zooms, turns and resets move the camera as the navigation tests check.
void KeepCamera(sViewState& e, const sViewState& a)
{
    // Copying the state found into the expected one takes these values out of the comparison. The
    // zoom, the model's turn, the tool and the messages are still compared.
    e.boxOrigin = a.boxOrigin;
    e.cursor = a.cursor;
    e.anchor = a.anchor;
}

// A turn of the model moves its blocks too.
void KeepTurned(sViewState& e, const sViewState& a)
{
    KeepCamera(e, a);
    e.cubeAt3 = a.cubeAt3, e.cubeAt4 = a.cubeAt4, e.history = a.history;
    e.sent = {kMsgConstructModelEdited};
}

// Each row edits a copy of the state from before the command, and the whole state is compared
// afterwards. A side effect the row does not mention therefore fails the test too, and a row with
// an empty function demands that nothing changes while the answer is true.
TEST_F(ConstructCommandTest, EveryCommandCodeDoesWhatItNames)
{
    using Expect = void (*)(sViewState& expected, const sViewState& after);
    // What is done to the fresh model before the command: pretend the pointer is over the floor,
    // undo the cube, forget the history, copy the cube and move the cursor up one level, or start
    // in mode 3.
    enum ePrepare { kNone, kFloorHover, kUndoFirst, kNoHistory, kCopyThenUp, kMode3 };
    struct Case {
        std::vector<uint32_t> codes;
        ePrepare prepare;
        Expect expect;
    };
    // Being constexpr, it can be named in the table's functions without a capture. They must stay
    // free of captures, or they would not convert to the plain function pointer Expect.
    constexpr uint32_t kEdited = kMsgConstructModelEdited;
    // The moves start from the cursor (6, 6, 3) in a box covering levels 1 to 8. Eight up gives
    // level 11, outside the box, so the box rises by eight as well, from 1 to 9; eight down would
    // be level -5 and is dropped whole.
    const Case cases[] = {
        {{1, 0x65}, kNone, [](sViewState& e, const sViewState& a) { e.zoom = 4, KeepCamera(e, a); }},
        {{2, 0x66}, kNone, [](sViewState& e, const sViewState& a) { e.zoom = 2, KeepCamera(e, a); }},
        {{5}, kNone, [](sViewState& e, const sViewState& a) { e.modelTurn = 1, KeepTurned(e, a); }},
        {{6}, kNone, [](sViewState& e, const sViewState& a) { e.modelTurn = 3, KeepTurned(e, a); }},
        // The level moves act over the floor plan only.
        {{0x17, 0x19, 0x1B, 0x1D}, kNone, [](sViewState&, const sViewState&) {}},
        {{0x17}, kFloorHover, [](sViewState& e, const sViewState&) { e.cursor = {6, 6, 2}; }},
        {{0x19}, kFloorHover, [](sViewState& e, const sViewState&) { e.cursor = {6, 6, 4}; }},
        // Eight down would leave the model; eight up scrolls the box.
        {{0x1B}, kFloorHover, [](sViewState&, const sViewState&) {}},
        {{0x1D}, kFloorHover, [](sViewState& e, const sViewState&) { e.cursor = {6, 6, 11}, e.boxOrigin = {4, 4, 9}; }},
        {{0x1F}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {5, 6, 3}; }},
        {{0x20}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {5, 5, 3}; }},
        {{0x21}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {6, 5, 3}; }},
        {{0x22}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {5, 7, 3}; }},
        {{0x23}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {7, 5, 3}; }},
        {{0x24}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {6, 7, 3}; }},
        {{0x25}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {7, 7, 3}; }},
        {{0x26}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {7, 6, 3}; }},
        {{0x27}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {6, 6, 4}; }},
        {{0x28}, kNone, [](sViewState& e, const sViewState&) { e.cursor = {6, 6, 2}; }},
        // Outside the construct mode the moves pan the picture; 0x23 also
        // sets the cursor in the texture-region mode.
        {{0x1F}, kMode3, [](sViewState& e, const sViewState& a) { e.anchor = a.anchor; }},
        {{0x23}, kMode3, [](sViewState& e, const sViewState& a) { e.anchor = a.anchor, e.cursor = {7, 5, 3}; }},
        {{0x2A}, kNone, [](sViewState& e, const sViewState&) { e.tool = e.tool == 5 ? 6 : e.tool == 6 ? 7 : 5; }},
        {{0x30}, kNone, [](sViewState& e, const sViewState&) { e.tool = 3; }},
        {{0x32}, kNone, [](sViewState& e, const sViewState&) { e.tool = 4; }},
        {{0x34, 0x35}, kNone,
         [](sViewState& e, const sViewState& a) { e.history = a.history, e.cubeAt3 = false, e.sent = {kEdited}; }},
        {{0x34, 0x35, 0x36, 0x37}, kNoHistory, [](sViewState&, const sViewState&) {}},
        {{0x36, 0x37}, kUndoFirst,
         [](sViewState& e, const sViewState& a) { e.history = a.history, e.cubeAt3 = true, e.sent = {kEdited}; }},
        {{0x3D}, kNone, [](sViewState& e, const sViewState&) { e.clipCount = 1; }},
        {{0x3E}, kNone,
         [](sViewState& e, const sViewState& a) { e.clipCount = 1, e.cubeAt3 = false, e.history = a.history; }},
        {{0x3F}, kCopyThenUp, [](sViewState& e, const sViewState& a) { e.cubeAt4 = true, e.history = a.history; }},
        {{0x3D, 0x3E, 0x3F}, kMode3, [](sViewState&, const sViewState&) {}},
        // No component knows a current file here: saving asks for a name.
        {{0x48, 0x57, 0x49, 0x58}, kNone,
         [](sViewState& e, const sViewState&) { e.sent = {kMsgConstructSaveBuildingAs}; }},
        {{0x4A, 0x59}, kNone, [](sViewState& e, const sViewState&) { e.sent = {kMsgConstructOpenBuilding}; }},
        {{0x4B, 0x5A}, kNone, [](sViewState& e, const sViewState&) { e.sent = {kMsgConstructFileCommand}; }},
        {{0x4C, 0x5B, 0x67, 0x68, 0x6A}, kNone, [](sViewState&, const sViewState&) {}},
        {{0x69, 0x6B}, kNone, [](sViewState& e, const sViewState& a) { e.zoom = 2, KeepCamera(e, a); }},
        {{0x72}, kNone, [](sViewState& e, const sViewState&) { e.outlines = !e.outlines; }},
        {{0x73}, kNone, [](sViewState& e, const sViewState&) { e.plotImage = !e.plotImage; }},
        {{0x75}, kNone, [](sViewState& e, const sViewState&) { e.fullBlocks = !e.fullBlocks; }},
        {{0, 3, 4, 0x16, 0x18, 0x29, 0x2B, 0x31, 0x33, 0x38, 0x3C, 0x40, 0x47, 0x4D, 0x56, 0x5C, 0x64, 0x6C, 0x71,
          0x74, 0x76, 0xFFFFFFFF},
         kNone, [](sViewState& e, const sViewState&) { e.answer = false; }},
    };
    // Reading the state also empties the message record. The call after the command thus holds
    // only what the command itself sent.
    auto state = [&](cBlockModel* model, bool answer) {
        sViewState s;
        s.answer = answer;
        s.zoom = mView->GetZoom();
        s.modelTurn = model->GetRotation();
        s.tool = mView->GetTool();
        const GridPos& c = mView->GetCursorCell();
        s.cursor = {c.x, c.y, c.z};
        s.boxOrigin = {mView->GetViewBox().x, mView->GetViewBox().y, mView->GetViewBox().z};
        s.anchor = mView->GetAnchor();
        s.outlines = mView->GetRenderer()->GetOutlineFlag();
        s.fullBlocks = mView->GetRenderer()->GetFullBlockFlag();
        s.plotImage = mView->IsPlotImageShown();
        s.history = model->GetHistoryPosition();
        s.clipCount = model->GetClipCount();
        s.cubeAt3 = model->FindBlockAt({6, 6, 3}) != 0;
        s.cubeAt4 = model->FindBlockAt({6, 6, 4}) != 0;
        s.sent = TakeSent();
        return s;
    };
    int checked = 0;
    for (const Case& c : cases)
        for (uint32_t code : c.codes) {
            SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code << " prepared " << c.prepare);
            // A new model for each code, even within one row, so that no code sees what the one
            // before it did.
            cBlockModel* model = Fresh(c.prepare == kMode3 ? 3 : 0);
            switch (c.prepare) {
            // Writes the hover record directly instead of moving the mouse; the level commands
            // need only this face code to act.
            case kFloorHover: mView->Hover().faceCode = kFaceCodeFloor; break;
            case kUndoFirst: ASSERT_TRUE(model->Undo()); break;
            case kNoHistory: model->ClearHistory(); break;
            case kCopyThenUp:
                ASSERT_TRUE(mView->DoCommand(0x3D));
                // The copy is taken at level 3 and the cursor then moved, so a paste lands in the
                // empty cell above and shows as the second cube.
                mView->SetCursorCell({6, 6, 4});
                break;
            default: break;
            }
            // Taken after the preparation, so that its effects, such as the filled clipboard,
            // count as the starting point and not as the command's doing.
            sViewState expected = state(model, true);
            const bool answer = mView->DoCommand(code);
            const sViewState after = state(model, answer);
            c.expect(expected, after);
            EXPECT_EQ(after, expected);
            ++checked;
        }
    // The table gives 83 runs. The check catches rows being lost, which would otherwise pass
    // unnoticed.
    EXPECT_GT(checked, 70);
}

TEST_F(ConstructCommandTest, RequestsOfTheMessageServer)
{
    cBlockModel* model = Fresh(0);
    // Hands the message straight to the view and not through the server's queue, so the answer and
    // the effect can be checked at once.
    auto send = [&](uint32_t type, uintptr_t p1 = 0, uintptr_t p2 = 0, uintptr_t p3 = 0) {
        return mView->DoMessage(cKXMessage{type, p1, p2, p3});
    };
    // A command is run, its answer the request's.
    EXPECT_TRUE(send(kMsgConstructCommand, 0x26));
    EXPECT_EQ(mView->GetCursorCell().x, 7);
    EXPECT_FALSE(send(kMsgConstructCommand, 0x99));
    // Zoom and turns answer false.
    EXPECT_FALSE(send(kMsgConstructZoomIn));
    EXPECT_EQ(mView->GetZoom(), 4);
    EXPECT_FALSE(send(kMsgConstructZoomOut));
    EXPECT_EQ(mView->GetZoom(), 3);
    EXPECT_FALSE(send(kMsgConstructTurnModelPos));
    EXPECT_EQ(model->GetRotation(), 1);
    EXPECT_FALSE(send(kMsgConstructTurnModelNeg));
    EXPECT_EQ(model->GetRotation(), 0);
    // One message for each turn of the model; the two zooms and the cursor move before them add
    // nothing.
    EXPECT_EQ(TakeSent(), (std::vector<uint32_t>(2, kMsgConstructModelEdited)));
    // The view's turns move the box but leave the model.
    TakeSent();
    model = Fresh(0);
    const std::array<int32_t, 6> box = BoxNow();
    EXPECT_FALSE(send(kMsgConstructTurnViewPos));
    EXPECT_EQ(model->GetRotation(), 0);
    // A quarter turn takes the box from (4, 4) to (20, 4), since 32 - 12 = 20, so it really
    // differs and the turn back is a real test.
    EXPECT_NE(BoxNow(), box);
    EXPECT_FALSE(send(kMsgConstructTurnViewNeg));
    EXPECT_EQ(BoxNow(), box);
    EXPECT_EQ(TakeSent(), (std::vector<uint32_t>(2, kMsgConstructModelEdited)));
    // Tool, brush and the image by mode.
    EXPECT_FALSE(send(kMsgConstructSetTool, 7));
    EXPECT_EQ(mView->GetTool(), 7);
    EXPECT_FALSE(send(kMsgConstructSetBrush, 9, 2));
    EXPECT_EQ(mView->BrushBlock().Kind(), 9u);
    EXPECT_EQ(mView->BrushBlock().Rotation(), 2u);
    EXPECT_FALSE(send(kMsgConstructSetImage, 0x55));
    EXPECT_EQ(mView->GetSelectedSlot(), 0u);  // mode 0 takes no image
    mView->SetViewMode(3);
    EXPECT_FALSE(send(kMsgConstructSetImage, 0x55));
    EXPECT_EQ(mView->GetSelectedSlot(), 0x55u);
    // Forwarded window messages: a notification, key down and key up.
    EXPECT_TRUE(send(kMsgConstructForward, 3, kMsgConstructSetViewMode, 1));
    EXPECT_EQ(mView->GetViewMode(), 1);
    EXPECT_TRUE(send(kMsgConstructForward, 3, kMsgConstructSetTool, 8));
    EXPECT_EQ(mView->GetTool(), 8);
    EXPECT_TRUE(send(kMsgConstructForward, 5, 0x4B, 0));
    EXPECT_FALSE(send(kMsgConstructForward, 5, 0x41, 0));
    EXPECT_FALSE(send(kMsgConstructForward, 6, 0x4B, 0));
    EXPECT_FALSE(send(kMsgConstructForward, 4, 0x4B, 0));
    // Anything else is the base window's.
    EXPECT_FALSE(send(0x63CC69AE));
}

// The offsets travel as unsigned numbers with 1000000 standing for none, so smaller values mean
// the other direction. 500000 above it is 5 pixels at zoom 3, taken off the centre x of 400; at
// zoom 5 it is 20.
TEST_F(ConstructCommandTest, PanMovesTheAnchorFromTheCentre)
{
    constexpr uint32_t kZero = 1000000;
    Fresh(4);
    // Added only after Fresh, so that anchor changes made while the model was being shown are not
    // recorded.
    mServer->AddTarget(&mSent, kMsgConstructAnchorChanged);
    struct Case {
        int32_t zoom;
        uint32_t x, y;
        cKXPoint anchor;
    };
    // 800 x 600, plot class 4: the offsets shift by zoom - 3; 0.00001 a unit.
    const Case cases[] = {
        {3, kZero + 500000, kZero - 300000, {400 - 5, 300 + 3}},
        {5, kZero + 500000, kZero - 300000, {400 - 20, 300 + 12}},
        {2, kZero + 500000, kZero - 300000, {400 - 2, 300 + 1}},
        {3, kZero + 149999, kZero + 150000, {400 - 1, 300 - 2}},  // rounded
        {3, kZero, kZero, {400, 300}},
        {3, kZero - 4000000000u / 4, kZero + 4000000000u / 4, {800, 0}},  // held inside the picture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.x << " " << c.y);
        // The cases share one view without a reset between them. Each result still counts from the
        // centre (400, 300), so a pan replaces the one before instead of adding to it.
        mView->SetZoom(c.zoom);
        EXPECT_FALSE(mView->DoMessage(cKXMessage{kMsgConstructPan, c.x, c.y, 0}));
        EXPECT_EQ(mView->GetAnchor(), c.anchor);
        // One message for each pan, even for the row that asks for no offset.
        EXPECT_EQ(TakeSent(), (std::vector<uint32_t>{kMsgConstructAnchorChanged}));
    }
    // Not in the construct mode.
    Fresh(0);
    const cKXPoint before = mView->GetAnchor();
    EXPECT_FALSE(mView->DoMessage(cKXMessage{kMsgConstructPan, kZero + 500000, kZero, 0}));
    EXPECT_EQ(mView->GetAnchor(), before);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ConstructCommandTest, ZoomingRefreshesWhatIsUnderThePointer)
{
    Fresh(0);
    // A point over the floor plan, a few cells in.
    const cKXPoint b = mView->GetBottomCorner();
    const int32_t c = 1 << mView->GetAppliedZoom();
    // At zoom 3 this is 8 right and 24 down from the bottom corner, the middle of the floor cell
    // two in from the box's origin in x and three in y. Staying clear of the cell's edges keeps
    // the hit certain.
    const cKXPoint point{b.x + c, b.y + 3 * c};
    ASSERT_TRUE(mView->OnMouseMove(point.x, point.y, 0));
    ASSERT_EQ(mView->Hover().faceCode, kFaceCodeFloor);
    const GridPos before = mView->Hover().cell;
    for (int32_t step : {1, -1}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(mView->Zoom(step));
        // What a fresh look at the pointer finds, and not what was there.
        ConstructHoverRecord fresh;
        // Fills a separate record from the same point, which leaves the view's own record as the
        // zoom left it for the comparison.
        mView->UpdateHover(point, fresh);
        EXPECT_EQ(mView->Hover().faceCode, fresh.faceCode);
        // With face code 0 nothing was hit and the cell has no meaning, so only the codes are
        // compared then.
        if (fresh.faceCode != 0) {
            EXPECT_EQ(mView->Hover().cell, fresh.cell);
        }
        if (step == 1) {
            // After zooming in, the pointer must be over something else than before. Otherwise a
            // record that was not refreshed would pass the comparison above as well.
            EXPECT_TRUE(fresh.faceCode != kFaceCodeFloor || !(fresh.cell == before));
        }
    }
}

TEST_F(ConstructCommandTest, TheWheelMovesTheCursorAcrossTheProjections)
{
    Fresh(0);
    // The middle of the cell two in from the box's corner on each projection.
    auto find = [&](uint16_t code) {
        const GridBox& b = mView->GetViewBox();
        const GridPos cell{b.x + 2, b.y + 2, b.z + 2};
        cKXPoint near, far;
        if (code == kFaceCodeLeftWall)
            near = mView->LeftWallNear(cell), far = mView->LeftWallFar(cell);
        else if (code == kFaceCodeRightWall)
            near = mView->RightWallNear(cell), far = mView->RightWallFar(cell);
        else
            near = mView->FloorNear(cell), far = mView->FloorFar(cell);
        const cKXPoint middle{(near.x + far.x) / 2, (near.y + far.y) / 2};
        ConstructHoverRecord h;
        // Confirms that the computed middle really hits the wanted projection; a miss would make
        // the wheel checks below meaningless.
        mView->UpdateHover(middle, h);
        EXPECT_EQ(h.faceCode, code);
        return middle;
    };
    struct Case {
        uint16_t code;
        int32_t amount;
        uint32_t flags;
        std::array<int32_t, 3> step;  // of the cursor
    };
    // The wheel moves the cursor along the axis the projection does not show: y on the left wall,
    // x on the right wall, the level on the floor. Flag 0x10 gives a step even with amount 0,
    // while flag 1, or 0x10 and 0x20 together, gives none.
    const Case cases[] = {
        {kFaceCodeLeftWall, 100, 0, {0, -1, 0}},    {kFaceCodeLeftWall, -100, 0, {0, 1, 0}},
        {kFaceCodeRightWall, 0, 0x10, {-1, 0, 0}},  {kFaceCodeRightWall, -100, 0x20, {1, 0, 0}},
        {kFaceCodeFloor, 100, 0, {0, 0, 1}},        {kFaceCodeFloor, -100, 0, {0, 0, -1}},
        {kFaceCodeFloor, 100, 1, {0, 0, 0}},        {kFaceCodeFloor, 100, 0x30, {0, 0, 0}},
    };
    // Every fresh model shows the same picture: the points hold for all.
    const cKXPoint left = find(kFaceCodeLeftWall), right = find(kFaceCodeRightWall), floor = find(kFaceCodeFloor);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.amount << " " << c.flags);
        Fresh(0);
        const cKXPoint p = c.code == kFaceCodeLeftWall ? left : c.code == kFaceCodeRightWall ? right : floor;
        const GridPos before = mView->GetCursorCell();
        // The answer is true for the rows without a step too: over a projection the wheel counts
        // as handled whether or not the cursor moves.
        EXPECT_TRUE(mView->OnMouseWheel(p.x, p.y, c.flags, c.amount));
        const GridPos& after = mView->GetCursorCell();
        EXPECT_EQ((std::array{after.x - before.x, after.y - before.y, after.z - before.z}), c.step);
    }
    // With Control the box scrolls instead (the cursor with it).
    Fresh(0);
    EXPECT_TRUE(mView->OnMouseWheel(floor.x, floor.y, 2, 100));
    EXPECT_EQ(BoxNow()[2], 2);
    // At the box's edge the cursor takes the box along.
    mView->SetCursorCell({6, 11, 3});
    // Row 11 is the last of the box, which covers y from 4 to 11, so the step to 12 shifts the box
    // from 4 to 5.
    EXPECT_TRUE(mView->OnMouseWheel(left.x, left.y, 0, -100));
    EXPECT_EQ(mView->GetCursorCell().y, 12);
    EXPECT_EQ(BoxNow()[1], 5);
    // Over the model, or nothing, the wheel does nothing.
    Fresh(0);
    const GridPos before = mView->GetCursorCell();
    EXPECT_FALSE(mView->OnMouseWheel(-1000, -1000, 0, 100));
    mView->SetViewMode(4);
    // Mode 4 shows the model without the projections, so a point just above the anchor offers the
    // wheel nothing to act on.
    EXPECT_FALSE(mView->OnMouseWheel(mView->GetAnchor().x, mView->GetAnchor().y - 8, 0, 100));
    EXPECT_EQ(mView->GetCursorCell(), before);
}

}  // namespace
}  // namespace travonel_test
