// Placing and removing blocks: the visible-face masks against the
// neighbours actually present, the placing rules of full blocks, the
// maintenance passes, the edit history, and hostile positions and a full
// pool.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <tuple>

#include "building/model/block_model.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "tests/building/model/block_model_support.h"
#include "tests/support/message_recorder.h"
#include "tests/support/framework_fixture.h"

namespace travonel_test {
namespace {

// The neighbour each face of a cube at rotation 0 looks at.
constexpr int32_t kCubeFaceDirection[6][3] = {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}};

// Adds cube helpers to the shared model fixture. ExpectCubeMasks works out each expected mask from
// the placed blocks alone, so calling it after an edit shows whether the model also updated the
// neighbours of the cell that changed. It holds only for cubes at rotation 0 above the base layer,
// since the direction table is written for that turn.
class BlockModelEditTest : public BlockModelTest {
protected:
    // The mark goes into the byte beside the top face's texture slot and the slot itself is not
    // set here, so a cube can be told apart without needing an image or a texture table entry.
    static BlockRecord Cube(uint8_t mark = 0)
    {
        BlockRecord b;
        b.SetKind(BlockRecord::kKindCube);
        b.faces[0][1] = mark;  // tells placed cubes apart from the base layer's
        return b;
    }
    // The record comes in by value, so writing the level into it leaves the caller's pattern as it
    // was. Position and stored level agree for each block placed this way; the test of outside
    // positions covers the case where they differ.
    bool Place(int32_t x, int32_t y, int32_t z, BlockRecord b)
    {
        b.SetLevel(static_cast<uint32_t>(z));
        return mModel->PlaceBlock({x, y, z}, b);
    }
    // One side length bounds both x and y, and the limits are exclusive: after Resize(8, 6) the
    // cells run from 0 to 7 and the levels from 0 to 5. The limits are cast to signed so that a
    // neighbour at -1 compares as below 0 instead of as a huge number.
    bool Inside(int32_t x, int32_t y, int32_t z) const
    {
        const int32_t n = static_cast<int32_t>(mModel->GetGridSide());
        return x >= 0 && y >= 0 && z >= 0 && x < n && y < n && z < static_cast<int32_t>(mModel->GetHeightLimit());
    }
    // In a model of cubes, a face is visible exactly when no block is in
    // front of it or the grid ends there; base blocks are checked on top.
    void ExpectCubeMasks(const std::string& where)
    {
        // Each column is a chain of pool indices that ends at 0, so record 0 can never be a block.
        // Walking the chains visits the blocks that exist and skips empty cells.
        const int32_t n = static_cast<int32_t>(mModel->GetGridSide());
        for (int32_t x = 0; x < n; ++x)
            for (int32_t y = 0; y < n; ++y)
                for (uint32_t i = mModel->GetColumnHead(x, y); i != 0; i = mModel->GetRecord(i).Next()) {
                    const BlockRecord& b = mModel->GetRecord(i);
                    const int32_t z = static_cast<int32_t>(b.Level());
                    if (z == 0) {
                        // Bit 0 is the top face. It is the only bit checked for a base block,
                        // because whether its sides and bottom are hidden depends on the base
                        // style.
                        EXPECT_EQ((b.word1 & 1) != 0, At(x, y, 1) == nullptr) << where << " base " << x << "," << y;
                        continue;
                    }
                    // A mask has one bit for each of the six faces, so a cube standing free has
                    // 0x3F and nothing may be set from bit 6 up.
                    EXPECT_EQ(b.word1 >> 6, 0u) << where;
                    for (uint32_t f = 0; f < 6; ++f) {
                        // Bit f of the mask belongs to row f of the direction table. A cube at (3,
                        // 3, 2) with a single neighbour at (4, 3, 2) loses bit 3, which leaves
                        // 0x37.
                        const int32_t qx = x + kCubeFaceDirection[f][0], qy = y + kCubeFaceDirection[f][1],
                                      qz = z + kCubeFaceDirection[f][2];
                        // Inside is asked first, so At is not called for a cell beyond the grid. A
                        // cube at x = 0 looks at x = -1 through face 1 and must show that face.
                        const bool visible = !Inside(qx, qy, qz) || At(qx, qy, qz) == nullptr;
                        EXPECT_EQ((b.word1 >> f & 1) != 0, visible)
                            << where << " block " << x << "," << y << "," << z << " face " << f;
                    }
                }
    }
    // Compares the records and the column heads and leaves out anything else a snapshot may carry.
    // Equal pools mean that the blocks also sit at the same indices, not just in the same cells.
    bool SamePlacement(const Snapshot& a, const Snapshot& b) { return a.pool == b.pool && a.heads == b.heads; }
};

// Each case runs a full cycle: the cube alone, its neighbours arriving one at a time, the
// neighbours leaving one at a time, then the cube itself removed. The masks are checked after each
// change, so a failure names the step that broke them.
TEST_F(BlockModelEditTest, CubeFacesFollowTheirNeighboursAtEveryEdge)
{
    struct Case {
        const char* name;
        GridPos p;
    };
    // In an 8 x 8 x 6 grid these are one cell away from any border, one cell at each border, and a
    // corner where three borders meet. The column bottom is level 1, which rests on the base
    // layer.
    const Case cases[] = {
        {"inside", {3, 3, 2}},      {"low x edge", {0, 3, 2}},      {"high x edge", {7, 3, 2}},
        {"low y edge", {3, 0, 2}},  {"high y edge", {3, 7, 2}},     {"column bottom", {3, 3, 1}},
        {"column top", {3, 3, 5}},  {"top corner", {0, 7, 5}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mModel->Resize(8, 6));
        // Read after Resize, so the count already holds the base layer and can be compared once
        // the cubes are gone.
        const uint32_t baseCount = mModel->GetBlockCount();
        ASSERT_TRUE(Place(c.p.x, c.p.y, c.p.z, Cube(1))) << c.name;
        ExpectCubeMasks(std::string(c.name) + " alone");
        std::vector<GridPos> placed;
        for (const auto& d : kCubeFaceDirection) {
            const GridPos q{c.p.x + d[0], c.p.y + d[1], c.p.z + d[2]};
            // Level 0 is left out because a cube there would replace the base block, and removing
            // it later would leave the column without one, so the count could not return to
            // baseCount. At the top corner (0, 7, 5) three of the six neighbours remain: those at
            // x + 1, y - 1 and z - 1.
            if (Inside(q.x, q.y, q.z) && q.z >= 1) {
                ASSERT_TRUE(Place(q.x, q.y, q.z, Cube(2)));
                placed.push_back(q);
                ExpectCubeMasks(std::string(c.name) + " with neighbours");
            }
        }
        // The neighbours leave in the order they came, so the cube is checked with many partial
        // sets of neighbours on the way down as well as on the way up.
        for (const GridPos& q : placed) {
            ASSERT_TRUE(mModel->RemoveBlockAt(q));
            ExpectCubeMasks(std::string(c.name) + " neighbours leaving");
        }
        ASSERT_TRUE(mModel->RemoveBlockAt(c.p));
        ExpectCubeMasks(std::string(c.name) + " removed");
        EXPECT_EQ(mModel->GetBlockCount(), baseCount) << c.name;
    }
}

TEST_F(BlockModelEditTest, RandomPlacingAndRemovingKeepsMasksAndPool)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    // A fixed seed gives the same sequence on each run, so a step number in a failure message can
    // be reproduced.
    std::mt19937 random(15);
    for (int step = 0; step < 600; ++step) {
        const int32_t x = static_cast<int32_t>(random() % 8), y = static_cast<int32_t>(random() % 8);
        // Levels 1 to 5 keep the base layer out of play. That leaves 8 * 8 * 5 = 320 cells for 600
        // steps, so cells are hit again and both branches below are taken.
        const int32_t z = static_cast<int32_t>(1 + random() % 5);
        // Each step flips one cell: an empty one gets a cube, a filled one loses its block.
        if (At(x, y, z) == nullptr)
            ASSERT_TRUE(Place(x, y, z, Cube(3)));
        else
            ASSERT_TRUE(mModel->RemoveBlockAt({x, y, z}));
        ExpectCubeMasks("step " + std::to_string(step));
        if (step % 100 == 0) {
            // A record is either in a column or on the free list, and the extra 1 is record 0,
            // which is neither. A leaked record makes the sum too small, and one that is both
            // freed and linked makes it too large.
            EXPECT_EQ(LiveRecords().size() + FreeCount() + 1, cBlockModel::kPoolSize);
            // GetBlockCount includes record 0, so an 8 x 8 grid with only its base layer counts
            // 65.
            EXPECT_EQ(LiveRecords().size() + 1, mModel->GetBlockCount());
        }
    }
}

TEST_F(BlockModelEditTest, BaseLayerCubesHideTheirOuterFacesOnlyInTheCubeStyle)
{
    struct Case {
        uint8_t style;
        bool outerHidden, bottomHidden, innerHidden;
    };
    // The cube stands at (0, 3, 0). Face 1 (bit 2) looks out of the grid at x = -1, face 5 (bit
    // 32) looks down, and face 3 (bit 8) looks at the base block at x = 1. Style 2 hides all
    // three, style 1 shows them.
    for (const Case& c : {Case{2, true, true, true}, Case{1, false, false, false}}) {
        // The style is written before Resize, because Resize lays the base layer that the new cube
        // is then placed in.
        mModel->Settings()[0] = c.style;
        ASSERT_TRUE(mModel->Resize(8, 6));
        ASSERT_TRUE(Place(0, 3, 0, Cube(4))) << "replaces the base block";
        const BlockRecord* b = At(0, 3, 0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->faces[0][1], 4);
        EXPECT_NE(b->word1 & 1, 0u) << "the top is seen";
        EXPECT_EQ((b->word1 & 2) == 0, c.outerHidden) << "style " << int(c.style);
        EXPECT_EQ((b->word1 & 32) == 0, c.bottomHidden) << "style " << int(c.style);
        EXPECT_EQ((b->word1 & 8) == 0, c.innerHidden) << "style " << int(c.style);
    }
}

TEST_F(BlockModelEditTest, ReplacingABlockShowsWhatItNoLongerCovers)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    ASSERT_TRUE(Place(3, 3, 2, Cube(1)));
    ASSERT_TRUE(Place(4, 3, 2, Cube(1)));
    // Bit 8 is face 3, which looks towards x + 1, so the second cube covers it.
    EXPECT_EQ(At(3, 3, 2)->word1 & 8, 0u);
    BlockRecord tile;
    tile.SetKind(BlockRecord::kKindBaseTile);
    // The cell stays occupied, but a tile does not cover the side of its neighbour. Replacing a
    // block therefore has to refresh the masks around it and not only its own.
    ASSERT_TRUE(Place(4, 3, 2, tile));
    EXPECT_EQ(At(4, 3, 2)->Kind(), BlockRecord::kKindBaseTile);
    EXPECT_NE(At(3, 3, 2)->word1 & 8, 0u) << "the face the cube hid is seen past the tile";
}

// FindBlockAt answers with a pool index, and 0 means no match. As the calls show, the first flag
// admits full blocks and the second narrows those to bare ones, which carry no span offsets.
TEST_F(BlockModelEditTest, FindBlockAtAnswersExactLevelsAndFullBlockRules)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    ASSERT_TRUE(Place(2, 2, 3, Cube(1)));
    EXPECT_EQ(mModel->FindBlockAt({2, 2, 2}, true, false), 0u) << "the empty level below";
    EXPECT_NE(mModel->FindBlockAt({2, 2, 3}, false, false), 0u);
    ASSERT_TRUE(Place(5, 5, 1, Block(1)));
    EXPECT_EQ(mModel->FindBlockAt({5, 5, 1}, false, false), 0u) << "full blocks only when allowed";
    EXPECT_NE(mModel->FindBlockAt({5, 5, 1}, true, true), 0u) << "a full block off any span is bare";
    BlockRecord span = Block(1);
    // One nonzero byte beside a side face's slot is enough to make the block count as part of a
    // span, so the last lookup, which wants a bare block, passes it over.
    span.faces[1][1] = 3;
    ASSERT_TRUE(Place(6, 5, 1, span));
    EXPECT_NE(mModel->FindBlockAt({6, 5, 1}, true, false), 0u);
    EXPECT_EQ(mModel->FindBlockAt({6, 5, 1}, true, true), 0u);
}

TEST_F(BlockModelEditTest, AFullBlockReplacesOnlyAFlatTile)
{
    mModel->Settings()[0] = 1;
    ASSERT_TRUE(mModel->Resize(8, 6));
    for (uint32_t kind = 0; kind < 15; ++kind) {
        // Each kind gets a cell of its own in the first two rows, for example kind 9 at (1, 1), so
        // one result does not depend on the block left by the kind before it.
        const int32_t x = static_cast<int32_t>(kind % 8), y = static_cast<int32_t>(kind / 8);
        BlockRecord partial;
        partial.SetKind(kind);
        ASSERT_TRUE(Place(x, y, 1, partial)) << kind;
        // Placing fails for kinds other than the flat tile. The next check then makes sure that a
        // refused placing left the old block standing and did not remove it first.
        EXPECT_EQ(Place(x, y, 1, Block(1)), kind == BlockRecord::kKindBaseTile) << "kind " << kind;
        EXPECT_EQ(At(x, y, 1)->Kind(), kind == BlockRecord::kKindBaseTile ? BlockRecord::kKindFull : kind);
    }
    EXPECT_TRUE(Place(3, 3, 0, Block(0))) << "the base tile itself";
}

TEST_F(BlockModelEditTest, RemoveHiddenBlocksKeepsFullBlocksAndTheBase)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    // The box holds 5 * 5 * 3 = 75 cubes, directly on the base layer.
    ASSERT_TRUE(mModel->FillBox({1, 1, 1}, {5, 5, 3}, Cube(1)));
    // The cube has to go first, because a full block is refused on a cell that holds any partial
    // shape except a flat tile.
    ASSERT_TRUE(mModel->RemoveBlockAt({3, 3, 2}));
    ASSERT_TRUE(Place(3, 3, 2, Block(2)));
    // A cube with a non-full block on all six sides cannot be seen.
    std::set<std::tuple<int, int, int>> hidden;
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y)
            for (int z = 1; z <= 3; ++z) {
                // Full blocks are kept by the pass even when they are surrounded, so they are
                // never expected to vanish.
                if (At(x, y, z)->IsFull())
                    continue;
                bool covered = true;
                for (const auto& d : kCubeFaceDirection) {
                    // The box keeps one free cell on each side, so x + d, y + d and z + d stay
                    // inside the grid.
                    const BlockRecord* n = At(x + d[0], y + d[1], z + d[2]);
                    covered = covered && n != nullptr && !n->IsFull();
                }
                // The set is complete before the pass runs. Hidden cubes can be neighbours of each
                // other, as (2, 2, 1) and (2, 2, 2) are, so the pass must not spare the second
                // because the first has just gone. Level 1 gives 8 such cubes and level 2 gives 4;
                // the cells touching the full block drop out.
                if (covered)
                    hidden.insert({x, y, z});
            }
    // Guards against a pass over an empty set. One of the two cubes has the base layer under it,
    // which shows that a base block counts as cover.
    ASSERT_TRUE(hidden.count({2, 2, 2}) == 1 && hidden.count({2, 2, 1}) == 1);
    const uint32_t before = mModel->GetBlockCount();
    // Filling the box marked the model as modified, so the flag is cleared to see what the pass
    // alone does to it.
    mModel->ClearModified();
    mModel->RemoveHiddenBlocks();
    EXPECT_EQ(mModel->GetBlockCount(), before - hidden.size());
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y) {
            EXPECT_NE(At(x, y, 0), nullptr) << "level 0 stays";
            for (int z = 1; z < 6; ++z) {
                const bool wasThere = x >= 1 && x <= 5 && y >= 1 && y <= 5 && z <= 3;
                EXPECT_EQ(At(x, y, z) != nullptr, wasThere && hidden.count({x, y, z}) == 0) << x << y << z;
            }
        }
    EXPECT_NE(At(3, 3, 2), nullptr);
    EXPECT_FALSE(mModel->IsModified()) << "removing unseen blocks is no edit of the user's";
}

TEST_F(BlockModelEditTest, TheBaseStyleUpgradeRaisesBlocksOverCubes)
{
    mModel->Settings()[0] = 1;
    ASSERT_TRUE(mModel->Resize(8, 6));
    mModel->UpgradeBaseStyle();
    EXPECT_EQ(mModel->Settings()[0], 1) << "only tiles and flat blocks: nothing to do";
    BlockRecord slope;
    // Blocks other than the tiles and flat blocks of a fresh grid are what gives the second
    // upgrade something to do.
    slope.SetKind(9);
    ASSERT_TRUE(Place(2, 2, 1, slope));
    // This cube sits on level 5, the highest of the six, so raising it by one has no level to go
    // to.
    ASSERT_TRUE(Place(2, 2, 5, Cube(1)));
    ASSERT_TRUE(Place(4, 4, 3, Cube(2)));
    const uint32_t count = mModel->GetBlockCount();
    mModel->UpgradeBaseStyle();
    EXPECT_EQ(mModel->Settings(), (std::array<uint8_t, 4>{2, 0, 28, 0}));
    for (int32_t x = 0; x < 8; ++x)
        for (int32_t y = 0; y < 8; ++y)
            ASSERT_EQ(At(x, y, 0)->Kind(), BlockRecord::kKindCube);
    // Each block above the base moves up one level with its kind and bytes intact: the slope from
    // 1 to 2, the marked cube from 3 to 4.
    EXPECT_EQ(At(2, 2, 2)->Kind(), 9u);
    EXPECT_EQ(At(4, 4, 4)->faces[0][1], 2);
    EXPECT_EQ(At(2, 2, 5), nullptr) << "the top block would leave the grid's levels";
    // Turning the base tiles into cubes reuses the cells they had, so the count changes only by
    // the block that was dropped.
    EXPECT_EQ(mModel->GetBlockCount(), count - 1);
    LiveRecords();
}

TEST_F(BlockModelEditTest, ReplaceBlockOverwritesOrAddsWithHistory)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    mModel->SetRotation(2);
    ASSERT_TRUE(mModel->ReplaceBlock({1, 1, 1}, Cube(1)));
    EXPECT_EQ(At(1, 1, 1)->Rotation(), 2u) << "cubes take the model's turn";
    // Replacing a block with an identical record is refused, so it counts as no edit.
    EXPECT_FALSE(mModel->ReplaceBlock({1, 1, 1}, *At(1, 1, 1)));
    ASSERT_TRUE(mModel->ReplaceBlock({1, 1, 1}, Cube(2)));
    mModel->EndUndoGroup();
    // The count fits one step for the added cube, two for the overwrite (the old block out, the
    // new one in) and none for the refused call.
    EXPECT_EQ(mModel->GetHistoryPosition(), 3u);
    // Both edits lie in one group, since no group was ended between them. One Undo therefore
    // passes over the first cube and goes straight back to the empty cell.
    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(At(1, 1, 1), nullptr);
    ASSERT_TRUE(mModel->Redo());
    EXPECT_EQ(At(1, 1, 1)->faces[0][1], 2);
    // Removal by pattern and span: only a full block that matches.
    ASSERT_TRUE(Place(3, 3, 1, Block(1, BlockRecord::kKindFull, 5)));
    // Differs from the placed block in its last argument alone, so the pattern is the only reason
    // for that refusal.
    const BlockRecord other = Block(1, BlockRecord::kKindFull, 6);
    const GridPos here{3, 3, 1}, there{4, 3, 1};
    EXPECT_FALSE(mModel->RemoveFullBlockIf({1, 1, 1}, nullptr, nullptr)) << "not a full block";
    EXPECT_FALSE(mModel->RemoveFullBlockIf(here, &other, nullptr));
    // A null pattern leaves that test out, so this call is refused for its centre alone.
    EXPECT_FALSE(mModel->RemoveFullBlockIf(here, nullptr, &there));
    // A bare full block is the centre of its own span, so its own position matches. The pattern
    // passed is the pool's own record, which means it has to be compared before the record is
    // freed.
    EXPECT_TRUE(mModel->RemoveFullBlockIf(here, At(3, 3, 1), &here));
    EXPECT_EQ(At(3, 3, 1), nullptr);
}

TEST_F(BlockModelEditTest, UndoAndRedoMoveByGroups)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    // Resize leaves nothing to undo, so laying the base layer is not an edit.
    EXPECT_FALSE(mModel->Undo());
    EXPECT_FALSE(mModel->Redo());
    const Snapshot empty = Take();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Place(i, 0, 1, Cube(1)));
    // Ending the group ties the three placings together, and a single Undo has to take back all
    // three.
    mModel->EndUndoGroup();
    const Snapshot three = Take();
    ASSERT_TRUE(Place(5, 5, 2, Cube(2)));
    mModel->EndUndoGroup();
    const Snapshot four = Take();

    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(At(5, 5, 2), nullptr);
    EXPECT_NE(At(2, 0, 1), nullptr);
    ASSERT_TRUE(mModel->Undo());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(At(i, 0, 1), nullptr);
    EXPECT_EQ(Take().heads, empty.heads);
    // With the last group undone there is nothing earlier, and Undo reports that instead of doing
    // partial work.
    EXPECT_FALSE(mModel->Undo());
    // After undoing every group, redo still brings them back one by one.
    ASSERT_TRUE(mModel->Redo());
    EXPECT_EQ(Take().heads, three.heads);
    EXPECT_EQ(At(5, 5, 2), nullptr);
    ASSERT_TRUE(mModel->Redo());
    EXPECT_NE(At(5, 5, 2), nullptr);
    EXPECT_EQ(Take().heads, four.heads);
    EXPECT_FALSE(mModel->Redo());
    // Redo links blocks back in without going through Place, so the masks are checked once more
    // against the neighbours.
    ExpectCubeMasks("after redo");
}

// The marks 7 and 8 name the two contents of one cell. History has to pass through empty, 7 and 8
// in both directions, with the replaced block coming back as it was and not as an empty cell.
TEST_F(BlockModelEditTest, UndoPutsAReplacedBlockBack)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    ASSERT_TRUE(Place(1, 1, 1, Cube(7)));
    mModel->EndUndoGroup();
    ASSERT_TRUE(Place(1, 1, 1, Cube(8)));
    mModel->EndUndoGroup();
    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(At(1, 1, 1)->faces[0][1], 7);
    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(At(1, 1, 1), nullptr);
    ASSERT_TRUE(mModel->Redo());
    EXPECT_EQ(At(1, 1, 1)->faces[0][1], 7);
    ASSERT_TRUE(mModel->Redo());
    EXPECT_EQ(At(1, 1, 1)->faces[0][1], 8);
    // A removal is recorded as well, and undoing it needs the copy of the block that was taken
    // out.
    ASSERT_TRUE(mModel->RemoveBlockAt({1, 1, 1}));
    mModel->EndUndoGroup();
    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(At(1, 1, 1)->faces[0][1], 8);
}

TEST_F(BlockModelEditTest, ARedoneStepKeepsItsCopyWhenEditingGoesOn)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    ASSERT_TRUE(Place(1, 1, 1, Cube(1)));
    mModel->EndUndoGroup();
    ASSERT_TRUE(Place(2, 2, 1, Cube(2)));
    mModel->EndUndoGroup();
    ASSERT_TRUE(mModel->Undo());
    ASSERT_TRUE(mModel->Redo());
    // This edit comes right after a redo. It has to store its copy behind the one of the redone
    // step; if it took the same place, the later redo at (2, 2, 1) would bring back mark 3.
    ASSERT_TRUE(Place(3, 3, 1, Cube(3)));
    mModel->EndUndoGroup();
    ASSERT_TRUE(mModel->Undo());
    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(At(2, 2, 1), nullptr);
    ASSERT_TRUE(mModel->Redo());
    ASSERT_NE(At(2, 2, 1), nullptr);
    EXPECT_EQ(At(2, 2, 1)->faces[0][1], 2) << "the block redone, not the one placed after it";
}

TEST_F(BlockModelEditTest, ANewEditDropsTheRedoTail)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    ASSERT_TRUE(Place(1, 1, 1, Cube(1)));
    mModel->EndUndoGroup();
    ASSERT_TRUE(mModel->Undo());
    // The new cube goes to another cell, so a redo that wrongly survived would show up as a block
    // at (1, 1, 1).
    ASSERT_TRUE(Place(2, 1, 1, Cube(1)));
    mModel->EndUndoGroup();
    EXPECT_FALSE(mModel->Redo());
    EXPECT_EQ(At(1, 1, 1), nullptr);
}

TEST_F(BlockModelEditTest, ATurnIsUndoneByTheOtherTurn)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    ASSERT_TRUE(Place(1, 2, 1, Cube(1)));
    mModel->EndUndoGroup();
    const Snapshot before = Take();
    ASSERT_TRUE(mModel->Rotate(128));
    mModel->EndUndoGroup();
    const Snapshot turned = Take();
    EXPECT_EQ(mModel->GetRotation(), 1);
    // The history position counts the steps taken, so the latest step is at position - 1. Ending
    // the group added no step of its own.
    EXPECT_EQ(mModel->GetHistoryStep(mModel->GetHistoryPosition() - 1).redoOp, cBlockModel::kOpTurnForward);
    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(mModel->GetRotation(), 0);
    // The turn back must restore record indices and column heads exactly, because later steps in
    // the history rely on them.
    EXPECT_TRUE(SamePlacement(Take(), before));
    ASSERT_TRUE(mModel->Redo());
    EXPECT_TRUE(SamePlacement(Take(), turned));
}

TEST_F(BlockModelEditTest, UndoingATurnTellsTheViewToTurnBack)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    cMessageTypeRecorder target;  // the turn messages the history queues for the view
    cFrameworkTest test([&](cTestApp& app) {
        app.mAddSystems = [](cTestApp& a) { a.AddSystem(new cKXMessageServer()); };
        app.mRun = [&] {
            // Without a server the function ends the run early. The checks after the run then
            // fail, since no message was recorded and the rotation is still 0.
            cKXMessageServerInterface* server = KXGetMessageServer();
            if (server == nullptr)
                return true;
            server->AddTarget(&target, kMsgConstructTurnViewNeg);
            server->AddTarget(&target, kMsgConstructTurnViewPos);
            mModel->Rotate(128);
            mModel->EndUndoGroup();
            mModel->Undo();
            // Messages are delivered when the queue is processed. Doing that after each history
            // step keeps the order clear and would also bring in a message from Rotate itself,
            // which the expected list does not contain.
            server->ProcessMessages(0);
            mModel->Redo();
            server->ProcessMessages(0);
            // The recorder is a local of the test, so its registrations are taken back while the
            // server still exists.
            server->RemoveTarget(&target, kMsgConstructTurnViewNeg);
            server->RemoveTarget(&target, kMsgConstructTurnViewPos);
            return true;  // no message loop
        };
    });
    test.Run("");
    EXPECT_EQ(target.mTypes, (std::vector<uint32_t>{kMsgConstructTurnViewNeg, kMsgConstructTurnViewPos}));
    EXPECT_EQ(mModel->GetRotation(), 1);
}

TEST_F(BlockModelEditTest, AFullHistoryStopsRecordingButNotEditing)
{
    ASSERT_TRUE(mModel->Resize(40, 144));
    const uint32_t base = mModel->GetBlockCount();
    // The box asks for 40 * 40 * 21 = 33600 cubes, more than the history has room to copy.
    ASSERT_TRUE(mModel->FillBox({0, 0, 1}, {39, 39, 21}, Cube(1)));
    EXPECT_EQ(mModel->GetBlockCount(), base + 40 * 40 * 21);
    EXPECT_EQ(mModel->GetRemovedCount(), cBlockModel::kHistoryCopyLimit);
    // Each cube placed in an empty cell takes one copy and one step, so both counts stop at the
    // same limit while the placing goes on.
    EXPECT_EQ(mModel->GetHistoryPosition(), cBlockModel::kHistoryCopyLimit);
    mModel->EndUndoGroup();
    ASSERT_TRUE(mModel->Undo());
    // Undo can reach only the recorded cubes. The ones placed after the limit stay in the model,
    // and Redo adds the recorded ones back on top of them.
    EXPECT_EQ(mModel->GetBlockCount(), base + 40 * 40 * 21 - cBlockModel::kHistoryCopyLimit);
    ASSERT_TRUE(mModel->Redo());
    EXPECT_EQ(mModel->GetBlockCount(), base + 40 * 40 * 21);
}

TEST_F(BlockModelEditTest, PositionsOutsideTheGridChangeNothing)
{
    ASSERT_TRUE(mModel->Resize(8, 6));
    // Gives the refused calls something to damage, at the corner cell next to several of the
    // outside positions.
    ASSERT_TRUE(Place(0, 0, 1, Block(1)));
    const Snapshot before = Take();
    const GridPos outside[] = {{-1, 0, 1}, {8, 0, 1},   {0, -1, 1}, {0, 8, 1},
                               {0, 0, -1}, {0, 0, 6},   {0, 0, 511}, {INT_MIN, INT_MIN, INT_MIN},
                               {INT_MAX, INT_MAX, INT_MAX}};
    const BlockRecord full = Block(1);
    const GridPos centre{0, 0, 1};
    for (const GridPos& p : outside) {
        BlockRecord b = full;
        b.SetLevel(static_cast<uint32_t>(p.z));
        EXPECT_FALSE(mModel->PlaceBlock(p, b));
        EXPECT_FALSE(mModel->ReplaceBlock(p, b));
        EXPECT_FALSE(mModel->RemoveBlockAt(p));
        EXPECT_FALSE(mModel->RemoveBlockQuiet(p));
        EXPECT_FALSE(mModel->RemoveFullBlockIf(p, &full, &centre));
        EXPECT_EQ(mModel->FindBlockAt(p, true, false), 0u);
        // A box that clips to nothing still succeeds, unlike the single-block calls, because there
        // was nothing to do and nothing failed.
        EXPECT_TRUE(mModel->FillBox(p, p, full));
        EXPECT_TRUE(mModel->EraseLine(p, {p.x / 3, p.y / 3, INT_MAX})) << "only the end point, refused";
        EXPECT_EQ(Take(), before) << p.x << "," << p.y << "," << p.z;
    }
    // A box over the whole range is clipped to the grid, not walked.
    EXPECT_TRUE(mModel->EraseBox({INT_MIN, INT_MIN, INT_MIN}, {INT_MAX, INT_MAX, INT_MAX}));
    // The box covers level 0 too, so the base layer is gone and the 1 that remains is record 0.
    EXPECT_EQ(mModel->GetBlockCount(), 1u);
    EXPECT_TRUE(mModel->FillBox({INT_MAX, INT_MAX, 1}, {INT_MIN, INT_MIN, 1}, full));
    EXPECT_EQ(mModel->GetBlockCount(), 1u + 64);
    // A block's own level never overrides its position.
    BlockRecord b = Block(4);
    // The record still says level 4 while the position says 1, and the block has to end up on
    // level 1.
    ASSERT_TRUE(mModel->PlaceBlock({2, 2, 1}, b));
    EXPECT_NE(At(2, 2, 1), nullptr);
    EXPECT_EQ(At(2, 2, 4), nullptr);
    LiveRecords();
}

// No Resize is called, so there is no pool and there are no columns. The calls without a result
// are there to show that they return, and the last check that none of them allocated storage on
// the way.
TEST_F(BlockModelEditTest, AModelWithoutStorageRefusesEverything)
{
    const GridPos p{0, 0, 0};
    EXPECT_FALSE(mModel->PlaceBlock(p, Cube()));
    EXPECT_FALSE(mModel->RemoveBlockAt(p));
    EXPECT_FALSE(mModel->ReplaceBlock(p, Cube()));
    EXPECT_EQ(mModel->FindBlockAt(p, true, false), 0u);
    EXPECT_FALSE(mModel->Undo());
    EXPECT_FALSE(mModel->Redo());
    EXPECT_FALSE(mModel->FillBoxShaped(p, p, p, Block(0)));
    mModel->RecomputeFaceVisibility();
    mModel->RemoveHiddenBlocks();
    mModel->UpgradeBaseStyle();
    mModel->BuildSliceTables({0, 0, 0, 4, 4, 4}, p);
    mModel->CopyLayer({0, 0, 0, 4, 4, 1});
    mModel->PasteLayer({0, 0, 0, 4, 4, 1});
    mModel->ClearAllFaceTextures();
    EXPECT_FALSE(mModel->IsAllocated());
}

TEST_F(BlockModelEditTest, AFullPoolRefusesPlacingAndKeepsItsLastRecord)
{
    ASSERT_TRUE(mModel->Resize(40, 144));
    // Full blocks: the maintenance passes cannot free any of them.
    const uint32_t room = cBlockModel::kPoolSize - mModel->GetBlockCount() - 1;
    uint32_t placed = 0;
    // The bound on placed is repeated in each loop, so filling stops in the middle of a level as
    // soon as the room is used up.
    for (int32_t z = 1; placed < room; ++z)
        for (int32_t x = 0; x < 40 && placed < room; ++x)
            for (int32_t y = 0; y < 40 && placed < room; ++y, ++placed)
                ASSERT_TRUE(Place(x, y, z, Block(z)));
    EXPECT_EQ(mModel->GetBlockCount(), cBlockModel::kPoolSize - 1);
    // One record is still free at this point, but it may not be used. Placing, inserting and
    // replacing all have to respect that.
    EXPECT_FALSE(Place(39, 39, 100, Block(100)));
    EXPECT_FALSE(mModel->InsertBlock({39, 39, 101}, Block(101)));
    EXPECT_FALSE(mModel->ReplaceBlock({39, 39, 102}, Block(102)));
    EXPECT_EQ(At(39, 39, 100), nullptr);
    // The whole pool is accounted for by the live records, record 0 and the one free record.
    EXPECT_EQ(LiveRecords().size(), cBlockModel::kPoolSize - 2);
    EXPECT_EQ(FreeCount(), 1u);
    // Copying a layer takes no record the pool cannot spare.
    mModel->BuildSliceTables(mModel->GetBounds(), {0, 0, 1});
    mModel->CopyLayer({0, 0, 1, 40, 40, 1});
    // Clipboard entries are records of the same pool, so with nothing to spare the clipboard stays
    // empty.
    EXPECT_EQ(mModel->GetClipCount(), 0u);
    EXPECT_EQ(FreeCount(), 1u);
    // Removing one block makes room for exactly one.
    ASSERT_TRUE(mModel->RemoveBlockAt({0, 0, 1}));
    EXPECT_TRUE(Place(39, 39, 100, Block(100)));
    EXPECT_EQ(LiveRecords().size(), cBlockModel::kPoolSize - 2);
}

}  // namespace
}  // namespace travonel_test
