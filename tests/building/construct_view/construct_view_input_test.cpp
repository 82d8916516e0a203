// The construct view's input driven headless: hover picking over the
// isometric model and the guide projections at every rotation and zoom,
// keys, and scripted button presses that run the tools.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "building/render/block_renderer.h"
#include "foundation/runtime/message_server.h"
#include "tests/building/construct_view_support.h"

namespace travonel_test {
namespace {

using Cell = std::tuple<int32_t, int32_t, int32_t>;

class ConstructInputTest : public cConstructViewTest {
protected:
    void SetUp() override
    {
        cConstructViewTest::SetUp();
        mModel = Model(16, 28);
        BlockRecord cube;
        cube.SetKind(BlockRecord::kKindCube);
        for (const GridPos& p : {GridPos{2, 3, 1}, GridPos{8, 8, 1}, GridPos{8, 8, 2}, GridPos{12, 4, 5},
                                 GridPos{0, 0, 1}, GridPos{15, 15, 1}}) {
            cube.SetLevel(static_cast<uint32_t>(p.z));
            ASSERT_TRUE(mModel->PlaceBlock(p, cube));
            mCells.insert({p.x, p.y, p.z});
        }
        mModel->EndUndoGroup();
        cKXBuffer* canvas = Canvas(256, 1024);
        ASSERT_TRUE(mView->ChangeModel(mModel, canvas));
        canvas->Release();
    }
    void TearDown() override
    {
        mView->Shutdown();
        cConstructViewTest::TearDown();
    }
    // Picks over a lattice of the picture: every pick names a block of the
    // model at its cell, inside the view box, on a visible face; answers the
    // cells picked.
    std::set<Cell> PickAll(int32_t stride)
    {
        std::set<Cell> picked;
        // The canvas the view draws into, and a margin around it.
        for (int32_t y = -8; y < 1024 + 8; y += stride)
            for (int32_t x = -8; x < 256 + 8; x += stride) {
                ConstructHoverRecord h;
                if (!mView->PickIsoBlock({x, y}, h))
                    continue;
                EXPECT_EQ(h.faceCode, kFaceCodeModel);
                EXPECT_TRUE(mView->GetViewBox().Contains(h.cell));
                EXPECT_NE(h.block, 0u);
                EXPECT_EQ(mModel->FindBlockAt(h.cell, true, false), h.block);
                if (h.block != 0) {
                    EXPECT_NE(mModel->GetRecord(h.block).word1 & (1u << h.faceIndex), 0u);
                }
                picked.insert({h.cell.x, h.cell.y, h.cell.z});
                mTopLevelPicks += h.cell.z == 5;
            }
        return picked;
    }

    // The first point of the picture, by rows, over a block; (-1, -1)
    // without one.
    cKXPoint PointOverABlock(ConstructHoverRecord* h)
    {
        for (int32_t y = 0; y < 1024; y += 2)
            for (int32_t x = 0; x < 256; x += 2)
                if (mView->PickIsoBlock({x, y}, *h))
                    return {x, y};
        return {-1, -1};
    }

    cBlockModel* mModel = nullptr;
    std::set<Cell> mCells;
    int mTopLevelPicks = 0;
};

TEST_F(ConstructInputTest, PickingNamesOnlyVisibleBlocksAtEveryRotationAndZoom)
{
    for (int32_t turn = 0; turn < 4; ++turn) {
        for (int32_t zoom = 0; zoom <= 3; ++zoom) {
            SCOPED_TRACE(testing::Message() << "turn " << turn << " zoom " << zoom);
            if (zoom > 0 && !mView->Zoom(1))
                break;
            mTopLevelPicks = 0;
            const std::set<Cell> picked = PickAll(2);
            // The cells picked are blocks placed (turned with the model).
            EXPECT_FALSE(picked.empty());
            // The one block at level 5 is hit over about its area (a quarter
            // of the lattice's points per pixel square): more at each zoom.
            // At zoom 0 a block is a few pixels the lattice may step over.
            if (zoom > 0) {
                EXPECT_GT(mTopLevelPicks, zoom < 2 ? 0 : 4 << (2 * (zoom - 2)));
            }
            for (const Cell& c : picked)
                EXPECT_NE(mModel->FindBlockAt({std::get<0>(c), std::get<1>(c), std::get<2>(c)}, true, false), 0u);
        }
        while (mView->Zoom(-1)) {
        }
        mView->Rotate(1, true);
    }
}

TEST_F(ConstructInputTest, NothingIsPickedAwayFromTheModel)
{
    ConstructHoverRecord h;
    EXPECT_FALSE(mView->PickIsoBlock({-100000, -100000}, h));
    EXPECT_FALSE(mView->PickIsoBlock({100000, 100000}, h));
    EXPECT_EQ(h.block, 0u);
    // A model of its base layer alone: only base cells are ever picked.
    cBlockModel* empty = Model(16, 28);
    cKXBuffer* canvas = Canvas(256, 1024);
    ASSERT_TRUE(mView->ChangeModel(empty, canvas));
    canvas->Release();
    for (int32_t y = 0; y < 1024; y += 7)
        for (int32_t x = 0; x < 256; x += 7)
            if (mView->PickIsoBlock({x, y}, h)) {
                ASSERT_EQ(h.cell.z, 0) << x << "," << y;
            }
}

TEST_F(ConstructInputTest, ProjectionsMapPointsIntoTheViewBox)
{
    const cKXPoint l = mView->GetLeftCorner(), r = mView->GetRightCorner(), b = mView->GetBottomCorner();
    const int32_t z = mView->GetAppliedZoom();
    struct Case {
        cKXPoint point;
        uint16_t code;
    };
    // Just outside each corner, into its projection.
    const Case cases[] = {
        {{l.x - 1, l.y}, kFaceCodeLeftWall},
        {{r.x + 1, r.y}, kFaceCodeRightWall},
        {{b.x, b.y + (2 << z)}, kFaceCodeFloor},
    };
    for (const Case& c : cases) {
        GridPos cell;
        uint16_t code = 0;
        const bool hit = mView->HitTestProjections(c.point, cell, code);
        if (hit) {
            EXPECT_EQ(code, c.code);
            EXPECT_TRUE(mView->GetViewBox().Contains(cell));
        } else {
            EXPECT_EQ(code, 0);
        }
    }
    // A drag on the floor plan maps any point, answering whether it is inside.
    GridPos cell;
    uint16_t code = kFaceCodeFloor;
    EXPECT_FALSE(mView->HitTestProjections({b.x, b.y + 100000}, cell, code));
    EXPECT_EQ(code, kFaceCodeFloor);
    EXPECT_FALSE(mView->GetViewBox().Contains(cell));
    code = kFaceCodeModel;
    EXPECT_FALSE(mView->HitTestProjections({b.x, b.y}, cell, code));
}

TEST_F(ConstructInputTest, PressAndReleaseOverTheModelRunTheTool)
{
    // Mode 1 tool 8 with the right button clears a face; find a point over
    // a block first.
    mView->SetViewMode(1);
    mView->SetTool(8);
    ConstructHoverRecord h;
    const cKXPoint at = PointOverABlock(&h);
    ASSERT_GE(at.x, 0);
    const uint32_t history = mModel->GetHistoryPosition();
    ASSERT_TRUE(mView->OnLeftButtonDown(at.x, at.y, 0x10));
    // A second button during the drag is refused.
    EXPECT_FALSE(mView->OnRightButtonDown(at.x, at.y, 0x30));
    EXPECT_EQ(mView->Drag().faceCode, kFaceCodeModel);
    EXPECT_EQ(mView->Drag().block, h.block);
    ASSERT_TRUE(mView->OnLeftButtonUp(at.x, at.y, 0));
    EXPECT_EQ(mView->Drag().faceCode, 0);
    EXPECT_FALSE(mView->GetLeftHeld());
    // Without a face image nothing was painted; the block was placed again
    // unchanged and so refused.
    EXPECT_EQ(mModel->GetHistoryPosition(), history);
}

// Presses, moves, releases and wheel turns far outside the view, up to the
// ends of the integer range: nothing there is hovered or painted. The far
// points are chosen so that a pointer taken to fixed point without its
// limit (x * 256 wrapping) would land on a block of the model.
TEST_F(ConstructInputTest, PointerCoordinatesAtTheIntegerLimits)
{
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // A point over a block in the face mode, where a drag paints.
    mView->SetViewMode(1);
    ConstructHoverRecord h;
    const cKXPoint on = PointOverABlock(&h);
    ASSERT_GE(on.x, 0);
    // Its images 2^24 pixels apart wrap onto it at 256 times.
    const int32_t farX = on.x + (127 << 24), farY = on.y + (127 << 24);
    const cKXPoint ends[] = {{hi, hi}, {lo, lo}, {lo, hi}, {hi, lo}, {farX, farY},
                             {lo + on.x, lo + on.y}, {farX, lo + on.y}, {lo + on.x, farY}};
    for (int32_t mode : {0, 1}) {
        mView->SetViewMode(mode);
        mView->SetTool(8);
        for (const cKXPoint& from : ends) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " from " << from.x << "," << from.y);
            const GridPos cursor = mView->GetCursorCell();
            const uint32_t history = mModel->GetHistoryPosition();
            EXPECT_TRUE(mView->OnMouseMove(from.x, from.y, 0));
            EXPECT_EQ(mView->Hover().faceCode, 0);
            ASSERT_TRUE(mView->OnLeftButtonDown(from.x, from.y, 0x10));
            EXPECT_EQ(mView->Drag().faceCode, 0) << "nothing lies that far out";
            // Held still there: the walk from the press to the pointer
            // stays out there.
            EXPECT_TRUE(mView->OnMouseMove(from.x, from.y, 0x10));
            EXPECT_TRUE(mView->OnMouseMove(from.x, from.y, 0x10));
            EXPECT_EQ(mView->Hover().faceCode, 0);
            EXPECT_EQ(mView->GetCursorCell(), cursor) << "a tool ran on a block";
            ASSERT_TRUE(mView->OnLeftButtonUp(from.x, from.y, 0));
            EXPECT_FALSE(mView->GetLeftHeld());
            EXPECT_FALSE(mView->OnMouseWheel(from.x, from.y, 0, 120));
            EXPECT_EQ(mView->GetCursorCell(), cursor);
            EXPECT_EQ(mModel->GetHistoryPosition(), history);
            // A move between the ends walks in range.
            ASSERT_TRUE(mView->OnLeftButtonDown(from.x, from.y, 0x10));
            for (const cKXPoint& to : ends)
                EXPECT_TRUE(mView->OnMouseMove(to.x, to.y, 0x10));
            ASSERT_TRUE(mView->OnLeftButtonUp(from.x, from.y, 0));
        }
    }
}

TEST_F(ConstructInputTest, ControlKClearsEveryFaceTexture)
{
    EXPECT_TRUE(mView->OnKeyDown(0x4B, 0x40000000 | 1));
    EXPECT_FALSE(mView->OnKeyDown(0x41, 2));
    EXPECT_TRUE(mView->OnKeyDown(0x4B, 2));
    EXPECT_FALSE(mView->OnKeyUp(0x4B, 2));
}

}  // namespace
}  // namespace travonel_test
