// The construct view's camera off screen: model attachment, the anchor and
// its guide corners, fitting the grid, the projections and navigation.
#include "building/construct_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "building/block_renderer.h"
#include "foundation/message_server.h"
#include "tests/building/construct_view_support.h"

namespace travonel_test {
namespace {

using ConstructViewTest = cConstructViewTest;

// Attaching a model to a fresh view leaves it in mode 4 with tool 5 and takes the model's bounds
// as the view box at once, with no fit to the window.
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
    EXPECT_EQ(mView->GetTableSide(), 24u);
    EXPECT_EQ(mView->GetTableHeight(), model->GetHeightLimit());
    EXPECT_GE(mView->GetID(), kConstructViewFirstID);
    canvas->Release();
}

TEST_F(ConstructViewTest, ChangeModelKeepsMarkTablesOfTheSameSizeOnly)
{
    cKXBuffer* canvas = Canvas(256, 1024);
    ASSERT_TRUE(mView->ChangeModel(Model(16, 64), canvas));
    // The table's address is kept to tell reuse from a new allocation: a second model of side 16
    // must leave it as it is, while side 24 needs larger tables.
    uint8_t* const* first = mView->GetMarkTable(0);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(mView->ChangeModel(Model(16, 64), canvas));
    EXPECT_EQ(mView->GetMarkTable(0), first);
    ASSERT_TRUE(mView->ChangeModel(Model(24, 64), canvas));
    EXPECT_EQ(mView->GetTableSide(), 24u);
    ASSERT_NE(mView->GetMarkTable(2), nullptr);
    // The floor table is side by side: its last cell is reachable.
    mView->GetMarkTable(2)[23][23] = 1;
    mView->ClearProjectionMarks();
    EXPECT_EQ(mView->GetMarkTable(2)[23][23], 0);
    // Detaching frees them.
    ASSERT_TRUE(mView->ChangeModel(nullptr, canvas));
    EXPECT_EQ(mView->GetMarkTable(0), nullptr);
    EXPECT_EQ(mView->GetTableSide(), 0u);
    canvas->Release();
}

// The view registers with the server when a model is attached, yet Release must still reach zero,
// so the server may not count as an owner. The second pass also gives the view an area and further
// registrations.
TEST_F(ConstructViewTest, RegistrationsDoNotKeepADroppedViewAlive)
{
    cKXMessageServer* server = new cKXMessageServer();
    server->AddRef();
    cKXBuffer* canvas = Canvas(256, 1024);
    for (const bool onScreenToo : {false, true}) {
        SCOPED_TRACE(onScreenToo);
        cConstructView* view = new cConstructView(mDisplay);
        view->AddRef();
        view->SetMessageServer(server);
        ASSERT_TRUE(view->ChangeModel(Model(16, 64), canvas));
        // With a canvas alone the view is registered for forward moves but not for zooming in, so
        // the two counts differ here; after the release both must be zero in either pass.
        EXPECT_EQ(server->TargetCount(kMsgConstructForward), 1u);
        EXPECT_EQ(server->TargetCount(kMsgConstructZoomIn), 0u);
        if (onScreenToo) {
            view->SetArea(0, 0, 64, 48);
            view->SetModel(Model(16, 64));  // registers for the rest; no own picture here
            ASSERT_TRUE(view->ChangeModel(Model(16, 64), canvas));
        }
        EXPECT_GT(server->GetQueuedCount(), 0u);  // the notifications
        // The last reference of its user: the view unregisters and goes.
        EXPECT_EQ(view->Release(), 0u);
        EXPECT_EQ(server->TargetCount(kMsgConstructForward), 0u);
        EXPECT_EQ(server->TargetCount(kMsgConstructZoomIn), 0u);
        // The notifications are processed only after the view is gone, so delivering them must not
        // need it.
        server->ProcessMessages(0);
    }
    canvas->Release();
    server->Release();
}

TEST_F(ConstructViewTest, ChangeModelWithoutCanvasFails)
{
    EXPECT_FALSE(mView->ChangeModel(Model(16, 64), nullptr));
}

// The margin s puts the left and right corners 8(s + 4) to the side and 4(s + 4) above the anchor,
// and the bottom corner 8s below it. For s = 20 that is 192, 96 and 160 pixels.
TEST_F(ConstructViewTest, SetAnchorMarginsFollowScreenPlotClassAndZoom)
{
    struct Case {
        uint32_t screenW, screenH;
        uint32_t side;  // plot class = side / 8
        int32_t zoom;
        int32_t margin;
    };
    // Zoom alone does not decide the margin: for plot class 2, zoom 3 gives 28 at 1024 x 768 but
    // 20 on the smaller screens. At zoom 0 it is -1, so the bottom corner lies 8 pixels above the
    // anchor, at 392.
    const Case cases[] = {
        {1024, 768, 16, 3, 28}, {1024, 768, 16, 1, 20}, {1024, 768, 40, 5, 28}, {1024, 768, 8, 2, 28},
        {800, 600, 16, 3, 20},  {800, 600, 24, 1, 20},  {640, 480, 16, 3, 20},  {1024, 768, 16, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH << " side " << c.side << " zoom " << c.zoom);
        // The screen size is a shared display setting. It is set before SetAnchor, as are the
        // model and the zoom, because the margin depends on all three.
        SetScreen(c.screenW, c.screenH);
        cKXBuffer* canvas = Canvas(256, 1024);
        ASSERT_TRUE(mView->ChangeModel(Model(c.side, 64), canvas));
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

// The model has 40 columns, so a box of the whole model would break the limit of 32 and the fit
// has to choose a part. The box must stay square in plan and within the 64 levels at each zoom.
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
        EXPECT_EQ(mView->GetScale(), static_cast<float>(1 << zoom));
    }
    // Back in the plain mode the box is the model again.
    mView->SetViewMode(4);
    EXPECT_EQ(mView->GetViewBox().sizeX, 40);
    EXPECT_EQ(mView->GetViewBox().sizeZ, 64);
    canvas->Release();
}

TEST_F(ConstructViewTest, ProjectionsAtEveryZoomAndViewTurn)
{
    cKXBuffer* canvas = Canvas(384, 1792);
    ASSERT_TRUE(mView->ChangeModel(Model(24, 64), canvas));
    const GridPos cells[] = {{0, 0, 0}, {3, 5, 2}, {23, 0, 7}, {10, 17, 63}};
    for (int32_t turn = 0; turn < 4; ++turn) {
        // Zoom starts at 1 because the vertical steps below use 1 << (zoom - 1), which has no
        // meaning for zoom 0.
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
                // Positions are relative to the view box, not the model, and are negative for a
                // cell that lies before the box's origin; the formulas must hold there too.
                const int32_t dx = c.x - box.x, dy = c.y - box.y, dz = c.z - box.z;
                // A step along y goes right, one along x goes left, and both go down; a level up
                // counts twice as much as either. At zoom 3 an offset of (3, 5, 2) lands (5 - 3) *
                // 8 = 16 right of the anchor and (5 + 3 - 4) * 4 = 16 below it.
                EXPECT_EQ(mView->GridToScreen(c), (cKXPoint{A.x + (dy - dx) * (1 << z),
                                                            A.y + (dy + dx - 2 * dz) * (1 << (z - 1))}));
                float fx = 0, fy = 0;
                mView->GridToScreenF(c, fx, fy);
                EXPECT_EQ(fx, static_cast<float>(A.x + (dy - dx) * (1 << z)));
                EXPECT_EQ(fy, static_cast<float>(A.y) + static_cast<float>((dy + dx - 2 * dz) * (1 << z)) * 0.5f);
                // The left wall is measured from the left corner and ignores y; the right wall is
                // measured from the right corner and ignores x.
                EXPECT_EQ(mView->LeftWallNear(c), (cKXPoint{L.x - dx * (1 << z), L.y + (dx - 2 * dz) * (1 << (z - 1))}));
                // Far is the opposite corner of the same wall cell: one step along x goes half a
                // cell down and one level goes a whole cell up. At zoom 3 that is 8 left and 4 up
                // from Near.
                EXPECT_EQ(mView->LeftWallFar(c),
                          (cKXPoint{L.x - (dx + 1) * (1 << z), L.y + (dx - 2 * dz - 1) * (1 << (z - 1))}));
                EXPECT_EQ(mView->RightWallNear(c), (cKXPoint{R.x + dy * (1 << z), R.y + (dy - 2 * dz) * (1 << (z - 1))}));
                EXPECT_EQ(mView->RightWallFar(c),
                          (cKXPoint{R.x + (dy + 1) * (1 << z), R.y + (dy - 2 * dz - 1) * (1 << (z - 1))}));
                EXPECT_EQ(mView->FloorNear(c), (cKXPoint{B.x + (dy - dx) * (1 << z), B.y + (dx + dy) * (1 << (z - 1))}));
                // The opposite floor corner is one step along both axes: the sideways parts cancel
                // and the downward ones add up to 1 << z. At zoom 3 Far is 8 below Near, and one
                // extra pixel to the right.
                EXPECT_EQ(mView->FloorFar(c),
                          (cKXPoint{B.x + (dy - dx) * (1 << z) + 1, B.y + (dx + dy + 2) * (1 << (z - 1))}));
            }
            // One cell is 2 << z wide and 1 << z high.
            const cKXPoint o = mView->GridToScreen({box.x, box.y, box.z});
            const cKXPoint ox = mView->GridToScreen({box.x + 1, box.y, box.z});
            const cKXPoint oy = mView->GridToScreen({box.x, box.y + 1, box.z});
            EXPECT_EQ(oy.x - ox.x, 2 << z);
            EXPECT_EQ(oy.y - o.y, 1 << (z - 1));
            EXPECT_EQ(mView->GridToScreen({box.x, box.y, box.z + 1}).y, o.y - (1 << z));
        }
        mView->Rotate(1, false);
    }
    canvas->Release();
}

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
        EXPECT_EQ(mView->GetAnchor(), (cKXPoint{128, 512}));
        canvas->Release();
    }
}

TEST_F(ConstructViewTest, ClampPointToBoxLeavesAnEmptyAxisOpenAbove)
{
    // The x axis allows 2 to 2 + 5 - 1 = 6. Sizes of 0 and -1 make y and z empty axes: only their
    // lower ends, 3 and 4, still hold, so 100 and 9 pass unchanged while 1 is raised.
    const GridBox box{2, 3, 4, 5, 0, -1};
    GridPos p{0, 100, 9};
    cConstructView::ClampPointToBox(p, box);
    EXPECT_EQ((std::array{p.x, p.y, p.z}), (std::array{2, 100, 9}));
    GridPos q{9, 1, 1};
    cConstructView::ClampPointToBox(q, box);
    EXPECT_EQ((std::array{q.x, q.y, q.z}), (std::array{6, 3, 4}));
}

TEST_F(ConstructViewTest, CursorCellStaysInsideBoundsAndViewBox)
{
    cKXBuffer* canvas = Canvas(256, 1024);
    ASSERT_TRUE(mView->ChangeModel(Model(16, 64), canvas));
    mView->SetCursorCell({4, 5, 6});
    EXPECT_EQ(mView->GetCursorCell().y, 5);
    mView->SetCursorCell({16, 0, 0});  // outside the grid: ignored
    EXPECT_EQ(mView->GetCursorCell().x, 4);
    // A cell outside the model is refused outright, but one inside the model and outside the view
    // box is moved to the nearest cell of the box: 10 becomes 3, the last index for a size of 4.
    mView->SetViewBox({0, 0, 0, 4, 4, 4});
    mView->SetCursorCell({10, 10, 10});
    EXPECT_EQ((std::array{mView->GetCursorCell().x, mView->GetCursorCell().y, mView->GetCursorCell().z}),
              (std::array{3, 3, 3}));
    canvas->Release();
}

class ConstructNavigationTest : public cConstructViewTest {
protected:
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
        // The box is set last because choosing a mode can itself replace the box, as going back to
        // mode 4 does with the model's bounds.
        mView->SetViewMode(0);
        mView->SetZoom(zoom);
        mView->SetViewBox(box);
    }
    // Copies the six values, since GetViewBox returns a reference that later moves would change.
    // Indices 0 to 2 are the origin and 3 to 5 the sizes.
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
    EXPECT_FALSE(mView->ScrollBy({0, 0, 0}));
    EXPECT_TRUE(mView->ScrollBy({1, -1, 0}));
    EXPECT_EQ(BoxNow(), (std::array{5, 3, 1, 8, 8, 8}));
    EXPECT_EQ(mView->GetCursorCell().x, 7);
    EXPECT_EQ(mView->GetCursorCell().y, 5);
    // Past the model's edge nothing moves, not even the cursor.
    mView->SetViewBox({24, 0, 1, 8, 8, 8});
    const GridPos before = mView->GetCursorCell();
    // 24 + 8 = 32 is the model's edge in x, and y is already 0, so both steps would leave the
    // model.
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
    EXPECT_TRUE(mView->ScrollBy({0, 0, 8}));
    EXPECT_EQ(BoxNow()[2], 9);
}

// Outside construct mode the anchor moves, by 8 cells for each unit of the step, and a zero step
// answers true, unlike in construct mode.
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
    // At zoom 3 this step adds -8 * 8 = -64 to x and -(8 + 16) * 4 = -96 to y, starting from the
    // (464, 268) that the step before left.
    EXPECT_TRUE(mView->ScrollBy({0, 1, 1}));
    EXPECT_EQ(mView->GetAnchor(), (cKXPoint{464 - 64, 268 - 96}));
}

TEST_F(ConstructNavigationTest, ZoomStaysBetweenHomeAndFive)
{
    Box({8, 8, 1, 16, 16, 16}, 2);
    ASSERT_EQ(mView->GetHomeZoom(), 2);  // plot class 4
    EXPECT_FALSE(mView->Zoom(-1));
    EXPECT_EQ(mView->GetZoom(), 2);
    EXPECT_TRUE(mView->Zoom(1));
    EXPECT_TRUE(mView->Zoom(1));
    EXPECT_TRUE(mView->Zoom(1));
    EXPECT_EQ(mView->GetZoom(), 5);
    EXPECT_FALSE(mView->Zoom(1));
    EXPECT_EQ(mView->GetZoom(), 5);
}

TEST_F(ConstructNavigationTest, ZoomOutAndInDoesNotReturnTheBoxToItsOrigin)
{
    // Were the fitted box 16 wide after zooming out, its origin would be 12 - 8 = 4, and zooming
    // in would then aim at 4 + 16 / 4 = 8, not 12. The widths are read from the view because the
    // fit chooses them.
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
    mView->SetViewBox({3, 3, 3, 2, 2, 2});
    ASSERT_TRUE(mView->Zoom(1));
    EXPECT_EQ(BoxNow(), (std::array{0, 0, 0, 32, 32, 64}));
    EXPECT_EQ(mView->GetZoom(), 3);
}

TEST_F(ConstructNavigationTest, OppositeTurnsBringTheBoxBack)
{
    // None of these boxes has a corner coordinate of 16, half the side, so all four corners turn
    // and the opposite turn restores the box. For (20, 5) of 10 the turned origin is (32 - 15, 20)
    // = (17, 20).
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
    // Had the corners with x = 16 counted, (16, 4) and (16, 8) would turn to (28, 16) and (24,
    // 16), and the least y would be 16 instead of 20.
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
    // The answer tells that the command is known, not that it did something: it is true here
    // although cursor and box stay, and false for 0x99.
    EXPECT_TRUE(mView->DoCommand(0x26));
    EXPECT_EQ(mView->GetCursorCell().x, 31);
    EXPECT_EQ(BoxNow()[0], 24);
    EXPECT_FALSE(mView->DoCommand(0x99));
    EXPECT_TRUE(mView->DoCommand(0x2A));
    EXPECT_EQ(mView->GetTool(), 6);
    EXPECT_TRUE(mView->DoCommand(0x73));
    EXPECT_FALSE(mView->IsPlotImageShown());
}

TEST_F(ConstructNavigationTest, ToolsRememberedPerMode)
{
    mView->SetViewMode(2);
    mView->SetTool(21);
    EXPECT_EQ(mView->GetTool(), 10);
    mView->SetViewMode(1);
    EXPECT_EQ(mView->GetTool(), 9);
    mView->SetTool(6);
    EXPECT_EQ(mView->GetTool(), 6);
    // Tool 6 is in use but not remembered: the tool stored for mode 1 is still 9.
    EXPECT_EQ(mView->GetRememberedTool(1), 9);
    mView->SetTool(3);
    EXPECT_EQ(mView->GetHighlightColour(), 0xFFF7574Du);
    mView->SetViewMode(4);
    mView->SetTool(21);
    EXPECT_EQ(mView->GetTool(), 21);
}

}  // namespace
}  // namespace travonel_test
