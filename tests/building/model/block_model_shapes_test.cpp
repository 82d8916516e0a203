// Lines and boxes, texture spans and their placing rules, the quarter turn,
// the shapes' corner masks, slices, the layer clipboard and face textures.

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>
#include <set>
#include <tuple>

#include "building/model/block_model.h"
#include "building/model/image_library.h"
#include "tests/building/model/block_model_support.h"
#include "tests/building/component_library.h"

namespace travonel_test {
namespace {

using Cell = std::tuple<int, int, int>;

// Adds an image library to the model fixture, so that spans and face textures can be tested with
// pictures of known size. Prop makes an image with its palette entry, Textured puts it on a
// block's sides, and Occupied reads back which cells were filled. The model does not see the
// library until a test calls Show on the component.
class BlockModelShapesTest : public BlockModelTest {
protected:
    void SetUp() override
    {
        BlockModelTest::SetUp();
        mComponent = std::make_unique<cComponentLibrary>(mDisplay);
        mLibrary = mComponent->Get();
    }
    // The component goes first because it was built on the base fixture's display. mLibrary only
    // points into the component and must not be used after this.
    void TearDown() override
    {
        mComponent.reset();
        BlockModelTest::TearDown();
    }
    // The cells above the base layer that hold a block.
    std::set<Cell> Occupied()
    {
        // Reads the column chains directly instead of asking for each cell, so a block linked on
        // an unexpected level is found too.
        std::set<Cell> cells;
        const int n = static_cast<int>(mModel->GetGridSide());
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                for (uint32_t i = mModel->GetColumnHead(x, y); i != 0; i = mModel->GetRecord(i).Next())
                    if (mModel->GetRecord(i).Level() != 0)
                        cells.insert({x, y, static_cast<int>(mModel->GetRecord(i).Level())});
        return cells;
    }
    // A prop picture in the library with its palette entry; extents 0 make
    // the set measure the pictures.
    cImageEntry* Prop(const char* name, uint32_t colour, cKXRect opaque, uint32_t w = 0, uint32_t h = 0,
                      uint32_t d = 0, const char* further = nullptr)
    {
        // The picture is 4 x 4 pixels whatever size a test asks for. Measured sizes come from the
        // opaque box written at the end, which is why a 4 x 4 picture can stand for one 40 pixels
        // wide.
        cKXBuffer* picture = Filled32(4, 4, colour);
        EXPECT_TRUE(mLibrary->CreateImage(cWQString(name), 16, cWQString(), 0, picture, nullptr, nullptr));
        // Filled32 hands over a reference. CreateImage has been given the buffer by now, so the
        // helper drops its own.
        picture->Release();
        // CreateImage reports only success, so the entry has to be looked up by its name.
        cImageEntry* entry = nullptr;
        EXPECT_TRUE(mLibrary->FindImageByName(cWQString(name), &entry));
        cPaletteEntry* palette = new cPaletteEntry();
        palette->mName = cWQString(name);
        // Column, row and layer become the width, height and depth of the texture set, so 3, 5 and
        // 2 give a set 3 wide, 5 high and 2 deep.
        palette->mColumn = w;
        palette->mRow = h;
        palette->mLayer = d;
        if (further != nullptr)
            palette->mPictureNames[0] = cWQString(further);
        mLibrary->AddPaletteEntry(palette);
        // The link is made by name, which is why the image and the palette entry share one.
        // Without it the image cannot give a texture set.
        mLibrary->LinkPaletteEntry(cWQString(name));
        entry->mOpaqueBox = opaque;
        return entry;
    }
    // A full block whose four sides show the entry.
    BlockRecord Textured(cImageEntry* entry)
    {
        BlockRecord b = Block(0);
        // Faces 1 to 4 are the sides; the top (0) and the bottom (5) stay without a picture.
        for (uint32_t f = 1; f <= 4; ++f)
            mModel->SetFacePrimary(b, f, entry);
        return b;
    }
    std::unique_ptr<cComponentLibrary> mComponent;
    cImageLibrary* mLibrary = nullptr;  // the component's
};

TEST_F(BlockModelShapesTest, LinesWalkTheirVaryingCoordinates)
{
    struct Case {
        GridPos from, to;
        std::set<Cell> cells;
    };
    // A line may vary in one or two coordinates. From (0, 0, 1) to (4, 2, 1), y advances at half
    // the rate of x and rounds down, giving 0, 0, 1, 1, 2. If all three vary, only the end point
    // is filled. A line that starts at x = -3 keeps just the cells from 0 on.
    const Case cases[] = {
        {{2, 5, 3}, {2, 1, 3}, {{2, 5, 3}, {2, 4, 3}, {2, 3, 3}, {2, 2, 3}, {2, 1, 3}}},
        {{1, 1, 1}, {4, 3, 2}, {{4, 3, 2}}},
        {{0, 0, 1}, {4, 2, 1}, {{0, 0, 1}, {1, 0, 1}, {2, 1, 1}, {3, 1, 1}, {4, 2, 1}}},
        {{3, 3, 1}, {3, 3, 4}, {{3, 3, 1}, {3, 3, 2}, {3, 3, 3}, {3, 3, 4}}},
        {{0, 2, 1}, {2, 2, 3}, {{0, 2, 1}, {1, 2, 2}, {2, 2, 3}}},
        {{6, 6, 2}, {6, 6, 2}, {{6, 6, 2}}},
        {{-3, 1, 1}, {2, 1, 1}, {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(mModel->Resize(8, 8));
        // The pattern says level 0 for each line, so the level of a block has to come from the
        // cell it lands in.
        EXPECT_TRUE(mModel->FillLine(c.from, c.to, Block(0, BlockRecord::kKindCube)));
        EXPECT_EQ(Occupied(), c.cells) << c.from.x << "," << c.from.y << "," << c.from.z;
        // Erasing must walk the very same cells as filling, or a block would be left over.
        EXPECT_TRUE(mModel->EraseLine(c.from, c.to));
        EXPECT_TRUE(Occupied().empty());
    }
}

TEST_F(BlockModelShapesTest, BoxesTakeTheirCornersInAnyOrder)
{
    ASSERT_TRUE(mModel->Resize(8, 8));
    // The corners are mixed: x runs down while y runs up. The box is 3 x 2 x 2, so 12 cubes.
    EXPECT_TRUE(mModel->FillBox({3, 1, 2}, {1, 2, 1}, Block(0, BlockRecord::kKindCube)));
    std::set<Cell> expected;
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 2; ++y)
            for (int z = 1; z <= 2; ++z)
                expected.insert({x, y, z});
    EXPECT_EQ(Occupied(), expected);
    // Takes the upper of the two levels, again with mixed corners, which leaves 6 of the 12.
    EXPECT_TRUE(mModel->EraseBox({1, 2, 2}, {3, 1, 2}));
    EXPECT_EQ(Occupied().size(), 6u);
}

TEST_F(BlockModelShapesTest, ASpanGivesItsCentreBackAtEveryRotation)
{
    for (uint8_t rotation = 0; rotation < 4; ++rotation) {
        ASSERT_TRUE(mModel->Resize(16, 16));
        mModel->SetRotation(rotation);
        // The centre is off the middle of the box in y: the offsets run from -2 to 2 in x, -1 to 2
        // in y and -1 to 1 in z. An axis that is swapped or has the wrong sign at some rotation
        // therefore gives a wrong centre.
        const GridPos c{7, 6, 3};
        ASSERT_TRUE(mModel->FillBoxShaped({5, 5, 2}, {9, 8, 4}, c, Block(0)));
        for (int x = 5; x <= 9; ++x)
            for (int y = 5; y <= 8; ++y)
                for (int z = 2; z <= 4; ++z) {
                    const BlockRecord* b = At(x, y, z);
                    ASSERT_NE(b, nullptr);
                    EXPECT_EQ(b->Rotation(), rotation);
                    GridPos back;
                    // Each block stores its offset from the centre in its own turned frame, so
                    // reading the centre back needs the block's rotation as well as its position.
                    ASSERT_TRUE(mModel->GetSpanCentre({x, y, z}, &back, *b));
                    EXPECT_EQ(back, c) << "rotation " << int(rotation) << " at " << x << y << z;
                    EXPECT_TRUE(mModel->MatchesSpanAt({x, y, z}, c, *b));
                    // A centre one cell off must be refused, in the plane as well as in height, or
                    // neighbouring spans would be taken for one.
                    EXPECT_FALSE(mModel->MatchesSpanAt({x, y, z}, {c.x + 1, c.y, c.z}, *b));
                    EXPECT_FALSE(mModel->MatchesSpanAt({x, y, z}, {c.x, c.y, c.z - 1}, *b));
                }
        EXPECT_TRUE(BlockRecord::IsBareFullBlock(*At(7, 6, 3))) << "the centre has no offsets";
        // Faces inside one span hide each other; a corner shows three.
        EXPECT_EQ(At(7, 6, 3)->word1, 0u);
        // The corner is open towards lower x, y and z. Only the number of bits is checked, because
        // which bits they are changes with the rotation.
        EXPECT_EQ(std::popcount(At(5, 5, 2)->word1), 3);
    }
    // A box wholly outside the grid makes this call fail, while FillBox reports success for the
    // same situation.
    EXPECT_FALSE(mModel->FillBoxShaped({-5, 0, 0}, {-1, 3, 3}, {0, 0, 0}, Block(0)));
    EXPECT_FALSE(mModel->FillBoxShaped({20, 0, 0}, {30, 3, 3}, {0, 0, 0}, Block(0)));
    EXPECT_FALSE(mModel->FillBoxShaped({0, 0, 20}, {3, 3, 17}, {0, 0, 0}, Block(0)));
}

TEST_F(BlockModelShapesTest, SpansKeepTheirCellsAndGoWithTheirCentre)
{
    ASSERT_TRUE(mModel->Resize(16, 16));
    // Clearing a span needs the size of its picture, and the model can find that only once it has
    // the library.
    mComponent->Show(mModel);
    cImageEntry* brick = Prop("brick.tga", 0xFF102030, {0, 0, 16, 16}, 3, 3, 1);
    const BlockRecord pattern = Textured(brick);
    // Nine blocks with the picture's own size of 3 x 3 x 1, one level above the base.
    ASSERT_TRUE(mModel->FillBoxShaped({2, 2, 1}, {4, 4, 1}, {3, 3, 1}, pattern));
    ASSERT_EQ(Occupied().size(), 9u);

    // A block of a span whose centre is farther away is refused the cell...
    ASSERT_TRUE(mModel->FillBoxShaped({4, 3, 1}, {4, 3, 1}, {6, 3, 1}, pattern));
    // The cell is 1 away from its present centre at x = 3 and 2 away from the offered one at x =
    // 6, so it keeps its block. The fill itself still reported success.
    EXPECT_TRUE(mModel->MatchesSpanAt({4, 3, 1}, {3, 3, 1}, *At(4, 3, 1)));
    // ...one nearer to its own centre takes it.
    ASSERT_TRUE(mModel->FillBoxShaped({4, 2, 1}, {4, 2, 1}, {4, 2, 1}, pattern));
    // The new block is its own centre, at distance 0, while the old centre is one cell away in
    // both x and y.
    EXPECT_TRUE(mModel->MatchesSpanAt({4, 2, 1}, {4, 2, 1}, *At(4, 2, 1)));

    // Another block on the centre clears the whole span (the picture is
    // 3 x 3 x 1 blocks), and nothing else.
    mModel->EndUndoGroup();
    ASSERT_TRUE(mModel->PlaceBlock({3, 3, 1}, Block(1)));
    // Of the nine cells, the centre holds the new block and (4, 2, 1) now belongs to another span.
    // The other seven still pointed at the old centre and are cleared with it.
    EXPECT_EQ(Occupied(), (std::set<Cell>{{3, 3, 1}, {4, 2, 1}}));
    EXPECT_TRUE(BlockRecord::IsUntexturedFullBlock(*At(3, 3, 1)));
    // The clearing is one group with the placing.
    mModel->EndUndoGroup();
    // One Undo has to bring back the seven cleared cells and the old centre together, which
    // returns the count from 2 to 9.
    ASSERT_TRUE(mModel->Undo());
    EXPECT_EQ(Occupied().size(), 9u);
    EXPECT_TRUE(mModel->MatchesSpanAt({2, 2, 1}, {3, 3, 1}, *At(2, 2, 1)));
}

TEST_F(BlockModelShapesTest, TextureSetsMeasureTheirPictures)
{
    ASSERT_TRUE(mModel->Resize(8, 8));
    cImageEntry* side = Prop("side.tga", 0xFF445566, {0, 0, 20, 50});
    // Names the first picture as its further one, so the set built from it holds two images, and
    // the size depends on both.
    cImageEntry* front = Prop("front.tga", 0xFF112233, {0, 0, 40, 10}, 0, 0, 0, "side.tga");
    cImageEntry* given = Prop("given.tga", 0xFF778899, {0, 0, 40, 10}, 3, 5, 2);
    cImageEntry* loose = nullptr;
    // Has an image entry but no palette entry, so there is nothing to take extents or further
    // pictures from.
    ASSERT_TRUE(mLibrary->CreateImage(cWQString("loose.tga"), 0, cWQString(), 0, nullptr, nullptr, nullptr));
    ASSERT_TRUE(mLibrary->FindImageByName(cWQString("loose.tga"), &loose));

    cFaceTextureSet set;
    EXPECT_FALSE(FillFaceTextureSet(mLibrary, nullptr, &set));
    EXPECT_FALSE(FillFaceTextureSet(mLibrary, loose, &set)) << "no palette entry";
    EXPECT_FALSE(FillFaceTextureSet(nullptr, front, &set));
    // After the refused calls the set is still empty and has its starting width of 1.
    EXPECT_EQ(set.images[0], nullptr);
    EXPECT_EQ(set.width, 1u);

    // Widths 40 and 20: ((20 + 1) / 2 + 40 / 2 + 15) / 16 = 2, made odd.
    ASSERT_TRUE(FillFaceTextureSet(mLibrary, front, &set));
    EXPECT_EQ(set.images[0], front);
    EXPECT_EQ(set.images[1], side);
    EXPECT_EQ(set.images[2], nullptr);
    EXPECT_NE(set.palette[0], nullptr);
    EXPECT_NE(set.palette[1], nullptr);
    EXPECT_EQ(set.width, 3u);
    EXPECT_EQ(set.height, 3u);
    EXPECT_EQ(set.depth, 4u) << "the taller picture: (50 + 15) / 16";
    // The entry put in beforehand shows whether GetImage writes anything: an index past the set's
    // images leaves the caller's pointer alone.
    cImageEntry* out = loose;
    set.GetImage(4, &out);
    EXPECT_EQ(out, loose);
    set.GetImage(1, &out);
    EXPECT_EQ(out, side);
    // Release empties the set, and each set filled in this test is released before it is filled
    // again.
    set.Release();
    EXPECT_EQ(set.palette[0], nullptr);

    EXPECT_FALSE(BlockRecord::GetFaceImageByID(*mModel, given->mID, &set)) << "the model has no library yet";
    mComponent->Show(mModel);
    ASSERT_TRUE(BlockRecord::GetFaceImageByID(*mModel, given->mID, &set));
    // The palette entry gives the extents, so the 40 x 10 opaque box is not measured.
    EXPECT_EQ(set.width, 3u);
    EXPECT_EQ(set.height, 5u);
    EXPECT_EQ(set.depth, 2u);
    set.Release();
    EXPECT_FALSE(BlockRecord::GetFaceImageByID(*mModel, 0x1234, &set));

    // A full block's set comes from the side it shows in front.
    BlockRecord b = Textured(front);
    mModel->SetFacePrimary(b, 1, nullptr);
    // Only face 1 gets the other picture, so the image in the set tells which side was read.
    mModel->SetFacePrimary(b, 1, given);
    ASSERT_TRUE(BlockRecord::GetFaceImage(*mModel, b, &set));
    EXPECT_EQ(set.images[0], given);
    set.Release();
    // After a quarter turn another side is in front, and that one still shows the first picture.
    b.SetRotation(1);
    ASSERT_TRUE(BlockRecord::GetFaceImage(*mModel, b, &set));
    EXPECT_EQ(set.images[0], front);
    set.Release();
    // The faces still hold their slots. It is the kind that makes the call fail, since only full
    // blocks have a set.
    b.SetKind(BlockRecord::kKindCube);
    EXPECT_FALSE(BlockRecord::GetFaceImage(*mModel, b, &set));
    EXPECT_FALSE(mModel->GetSlotTextureSet(200, &set));
}

TEST_F(BlockModelShapesTest, FaceTexturesCountTheirUses)
{
    ASSERT_TRUE(mModel->Resize(8, 8));
    cImageEntry* a = Prop("a.tga", 0xFF000001, {0, 0, 1, 1});
    cImageEntry* b = Prop("b.tga", 0xFF000002, {0, 0, 1, 1});
    cTextureTable* table = mModel->PeekTextureTable();
    BlockRecord block = Block(1);
    mModel->SetFaceTexture(block, 1, a, 9);
    mModel->SetFaceTexture(block, 2, a, 7);
    // Two faces with the same image share one slot, and the table counts each face as a use.
    const uint8_t slotA = block.faces[1][0];
    ASSERT_NE(slotA, 0);
    EXPECT_EQ(block.faces[2][0], slotA);
    EXPECT_EQ(block.faces[1][1], 9);
    EXPECT_EQ(table->GetUseCount(slotA), 2u);
    mModel->SetFaceOverlayParam(block, 3, b, 4);
    // In a face's four bytes, 0 and 1 are the picture's slot and its parameter, and 2 and 3 are
    // the same pair for the overlay.
    const uint8_t slotB = block.faces[3][2];
    ASSERT_NE(slotB, 0);
    EXPECT_NE(slotB, slotA);
    EXPECT_EQ(block.faces[3][3], 4);
    mModel->SetFaceOverlay(block, 4, b);
    EXPECT_EQ(block.faces[4][2], slotB);
    // Setting an overlay without a parameter writes 0 there.
    EXPECT_EQ(block.faces[4][3], 0);
    // A null image clears both bytes of the pair and gives the use back, so the count falls from 2
    // to 1.
    mModel->SetFaceTexture(block, 1, nullptr, 0);
    EXPECT_EQ(block.faces[1][0], 0);
    EXPECT_EQ(block.faces[1][1], 0);
    EXPECT_EQ(table->GetUseCount(slotA), 1u);
    mModel->SetFaceTexture(block, 6, a, 1);  // no such face
    EXPECT_EQ(table->GetUseCount(slotA), 1u);

    ASSERT_TRUE(mModel->PlaceBlock({2, 2, 1}, block));
    // The placed block still uses the first image on face 2 and the second on faces 3 and 4, so
    // clearing has to go through the overlays as well as the pictures.
    mModel->ClearAllFaceTextures();
    const BlockRecord* placed = At(2, 2, 1);
    ASSERT_NE(placed, nullptr);
    for (const auto& face : placed->faces)
        EXPECT_TRUE(face[0] == 0 && face[1] == 0 && face[2] == 0 && face[3] == 0);
    EXPECT_EQ(table->GetUseCount(slotA), 0u);
    EXPECT_EQ(table->GetEntry(slotA), nullptr) << "the last use drops the entry";
    EXPECT_EQ(table->GetEntry(slotB), nullptr);
    EXPECT_EQ(table->GetUseCount(0), 0u) << "slot 0 does not wrap below 0";
}

TEST_F(BlockModelShapesTest, FourQuarterTurnsAreTheIdentity)
{
    ASSERT_TRUE(mModel->Resize(16, 10));
    std::mt19937 random(107);
    for (int i = 0; i < 300; ++i) {
        BlockRecord b;
        b.SetKind(random() % 16);
        b.SetRotation(random() % 4);
        // One random byte on a random face makes the records differ, so a block that comes back in
        // the wrong column is noticed.
        b.faces[random() % 6][random() % 4] = static_cast<uint8_t>(random());
        const int32_t z = 1 + static_cast<int32_t>(random() % 9);
        b.SetLevel(z);
        // The result is ignored on purpose: a cell may come up twice, and a full block is refused
        // on many shapes. Whatever was accepted is the model to turn.
        mModel->PlaceBlock({static_cast<int32_t>(random() % 16), static_cast<int32_t>(random() % 16), z}, b);
    }
    const Snapshot start = Take();
    // Only the sign of the amount decides the direction; the last part of the test turns by 1 and
    // -1 with the same effect.
    for (int32_t direction : {128, -128}) {
        for (int turn = 1; turn <= 4; ++turn) {
            ASSERT_TRUE(mModel->Rotate(direction));
            // Forward turns give 1, 2, 3, 0 and backward turns 3, 2, 1, 0.
            EXPECT_EQ(mModel->GetRotation(), direction > 0 ? turn % 4 : (4 - turn) % 4);
            if (turn < 4) {
                EXPECT_NE(Take().heads, start.heads);
            }
        }
        const Snapshot end = Take();
        // Comparing the pool as well shows that the rotation of each record has wrapped back to
        // its first value.
        EXPECT_EQ(end.pool, start.pool);
        EXPECT_EQ(end.heads, start.heads);
    }
    // One turn forward: column (x, y) comes from (y, s - 1 - x).
    const uint32_t head = mModel->GetColumnHead(1, 2);
    const uint32_t rotation = mModel->GetRecord(head).Rotation();
    ASSERT_TRUE(mModel->Rotate(1));
    // With a side of 16, column (1, 2) moves to x = 15 - 2 = 13 and y = 1. The head index is the
    // same, so a turn moves whole chains and leaves the records where they are.
    EXPECT_EQ(mModel->GetColumnHead(13, 1), head);
    EXPECT_EQ(mModel->GetRecord(head).Rotation(), (rotation + 1) % 4);
    ASSERT_TRUE(mModel->Rotate(-1));
    EXPECT_EQ(mModel->GetColumnHead(1, 2), head);
}

TEST_F(BlockModelShapesTest, AnOddSideTurnsEveryColumn)
{
    // With a side of 5 the column (2, 2) maps to itself and has no partners to change places with,
    // unlike any column of an even side.
    ASSERT_TRUE(mModel->Resize(5, 4));
    ASSERT_TRUE(mModel->PlaceBlock({2, 0, 1}, Block(1, BlockRecord::kKindBaseTile)));
    const Snapshot start = Take();
    for (int turn = 0; turn < 4; ++turn)
        ASSERT_TRUE(mModel->Rotate(1));
    EXPECT_EQ(Take().pool, start.pool);
    EXPECT_EQ(Take().heads, start.heads);
    ASSERT_TRUE(mModel->Rotate(1));
    // The tile from (2, 0, 1) goes to x = 4 - 0 and y = 2.
    EXPECT_NE(At(4, 2, 1), nullptr);
    EXPECT_EQ(At(2, 2, 0)->Rotation(), 1u) << "the middle column turns in place";
}

TEST_F(BlockModelShapesTest, ShapeMasksProjectTheShapesCorners)
{
    // The masks depend on the shapes alone, so they can be built without a Resize.
    mModel->BuildShapeFaceMasks();
    struct Case {
        uint32_t shape, rotation;
        uint8_t masks[3];
    };
    const Case cases[] = {
        {0, 0, {0xF0, 0x33, 0x99}}, {0, 3, {0xF0, 0x33, 0x99}},  {15, 2, {0xF0, 0x33, 0x99}},
        {8, 0, {0xF0, 0x03, 0x09}}, {1, 0, {0xD0, 0x33, 0x99}},  {1, 1, {0xB0, 0x33, 0x99}},
        {10, 0, {0xF1, 0x0B, 0x09}},
    };
    // A table is indexed by shape * 4 + rotation, so shape 10 at rotation 0 is entry 40 and shape
    // 15 at rotation 2 is entry 62.
    for (const Case& c : cases)
        for (uint32_t table = 0; table < 3; ++table)
            EXPECT_EQ(mModel->GetFaceMask(table, c.shape * 4 + c.rotation), c.masks[table])
                << "shape " << c.shape << " rotation " << c.rotation << " table " << table;
}

TEST_F(BlockModelShapesTest, SlicesHoldTheBlocksAroundTheCursor)
{
    ASSERT_TRUE(mModel->Resize(8, 8));
    for (const GridPos& p : {GridPos{2, 3, 2}, GridPos{2, 3, 5}, GridPos{4, 3, 3}, GridPos{2, 6, 4}})
        ASSERT_TRUE(mModel->PlaceBlock(p, Block(p.z, BlockRecord::kKindCube)));
    // Slices hold pool indices, so the expected values are looked up by position and not written
    // as numbers.
    auto index = [&](int x, int y, int z) { return mModel->FindBlockAt({x, y, z}); };
    // A box is an origin followed by sizes, so this one starts at level 1 and leaves the base
    // layer out.
    mModel->BuildSliceTables({0, 0, 1, 8, 8, 6}, {2, 3, 2});
    // GetSliceAbove gives the lowest block from the bottom of the box up, whatever the cursor's
    // level, while GetSliceLevel gives only a block exactly on the cursor's level. At (4, 3) the
    // cube on level 3 answers the first and not the second.
    EXPECT_EQ(mModel->GetSliceAbove(2, 3), index(2, 3, 2));
    EXPECT_EQ(mModel->GetSliceLevel(2, 3), index(2, 3, 2));
    EXPECT_EQ(mModel->GetSliceAbove(4, 3), index(4, 3, 3));
    EXPECT_EQ(mModel->GetSliceLevel(4, 3), 0u);
    EXPECT_EQ(mModel->GetSliceAbove(0, 0), 0u) << "only the base below the box";
    // This slice runs along x at the cursor's y = 3 and is read by x and level. The one along y
    // lies at the cursor's x = 2 and is read by y and level.
    EXPECT_EQ(mModel->GetSliceAlongX(2, 2), index(2, 3, 2));
    EXPECT_EQ(mModel->GetSliceAlongX(2, 5), index(2, 3, 5));
    EXPECT_EQ(mModel->GetSliceAlongX(2, 3), 0u);
    EXPECT_EQ(mModel->GetSliceAlongX(4, 3), index(4, 3, 3));
    EXPECT_EQ(mModel->GetSliceAlongY(3, 5), index(2, 3, 5));
    EXPECT_EQ(mModel->GetSliceAlongY(6, 4), index(2, 6, 4));
    for (uint32_t x = 0; x < 8; ++x)
        for (uint32_t y = 0; y < 8; ++y)
            EXPECT_FALSE(mModel->IsDirty(x, y));
    // The size of 2 x 2 marks columns 1 and 2 in both directions and stops before 3.
    mModel->MarkColumnsDirty({1, 1, 0, 2, 2, 1});
    EXPECT_TRUE(mModel->IsDirty(1, 1) && mModel->IsDirty(2, 2) && mModel->IsDirty(1, 2));
    EXPECT_FALSE(mModel->IsDirty(3, 3));
    // The cursor's own level in the 16-bit form; boxes past the grid clip.
    mModel->BuildSliceTables16({0, 0, 0, 8, 8, 8}, {0, 0, 5});
    EXPECT_EQ(mModel->GetSliceLevel(2, 3), index(2, 3, 5));
    // The box now starts at level 0, so the base block is the lowest one found.
    EXPECT_EQ(mModel->GetSliceAbove(2, 3), index(2, 3, 0));
    mModel->BuildSliceTables({-5, -5, -5, 100, 100, 1000}, {100, -1, 0});
    // Origin plus size does not fit in 32 bits here. A sum that wrapped round could land inside
    // the grid and mark columns there.
    mModel->MarkColumnsDirty({INT32_MAX, INT32_MAX, 0, INT32_MAX, INT32_MAX, 1});
    EXPECT_FALSE(mModel->IsDirty(2, 2));
}

TEST_F(BlockModelShapesTest, LayersCopyCutAndPasteInsideTheirBoxes)
{
    ASSERT_TRUE(mModel->Resize(8, 8));
    for (const GridPos& p : {GridPos{1, 1, 2}, GridPos{2, 1, 2}, GridPos{1, 2, 2}}) {
        BlockRecord b = Block(2, BlockRecord::kKindCube);
        // The mark encodes the source cell, so (2, 1) carries 21 and (1, 2) carries 12, and a
        // pasted cube can be traced to where it came from.
        b.faces[0][1] = static_cast<uint8_t>(10 * p.x + p.y);
        ASSERT_TRUE(mModel->PlaceBlock(p, b));
    }
    const uint32_t freeBefore = FreeCount();
    mModel->PasteLayer({0, 0, 3, 8, 8, 1});
    EXPECT_EQ(Occupied().size(), 3u) << "nothing to paste yet";
    mModel->BuildSliceTables(mModel->GetBounds(), {0, 0, 2});
    mModel->CopyLayer({1, 1, 2, 2, 2, 1});
    // The box covers four cells, of which three hold a block; the empty one takes no clipboard
    // entry.
    EXPECT_EQ(mModel->GetClipCount(), 3u);
    // Clipboard entries are taken from the model's own free list, one for each copied block.
    EXPECT_EQ(FreeCount(), freeBefore - 3);
    // A destination narrower than the clip box takes only what falls in it.
    mModel->PasteLayer({5, 5, 4, 1, 2, 1});
    EXPECT_EQ(Occupied(), (std::set<Cell>{{1, 1, 2}, {2, 1, 2}, {1, 2, 2}, {5, 5, 4}, {5, 6, 4}}));
    // The box is one cell wide and two deep, so (1, 1) and (1, 2) land at (5, 5) and (5, 6), while
    // (2, 1) would fall at x = 6 and is left out.
    EXPECT_EQ(At(5, 6, 4)->faces[0][1], 12);
    EXPECT_EQ(mModel->GetClipCount(), 3u) << "the clipboard stays filled";
    // Cutting empties the source cells and fills the clipboard with them again, which the paste on
    // level 6 then uses.
    mModel->CutLayer({1, 1, 2, 2, 2, 1});
    EXPECT_EQ(Occupied(), (std::set<Cell>{{5, 5, 4}, {5, 6, 4}}));
    mModel->PasteLayer({1, 1, 6, 2, 2, 1});
    EXPECT_EQ(At(2, 1, 6)->faces[0][1], 21);
    mModel->ClearClipboard();
    EXPECT_EQ(mModel->GetClipCount(), 0u);
    // After the clipboard is cleared its records are back on the free list, so live and free
    // records plus record 0 make up the whole pool again.
    EXPECT_EQ(FreeCount() + LiveRecords().size() + 1, cBlockModel::kPoolSize);
}

TEST_F(BlockModelShapesTest, LoadedBlocksAreNotTakenForClipboardRecords)
{
    ASSERT_TRUE(mModel->Resize(2, 4));
    ASSERT_TRUE(mModel->PlaceBlock({0, 0, 1}, Block(1)));
    mModel->BuildSliceTables(mModel->GetBounds(), {0, 0, 1});
    mModel->CopyLayer({0, 0, 1, 2, 2, 1});
    ASSERT_EQ(mModel->GetClipCount(), 1u);
    // A stored model over the same records: one column of many blocks.
    std::vector<BlockRecord> records(1);
    std::vector<uint32_t> heads(4, 0);
    for (uint32_t level = 0; level < 4; ++level) {
        BlockRecord b = Block(level, BlockRecord::kKindCube);
        // The block on level 0 has index 1 and points to 2, and so on up to index 4 on level 3,
        // which ends the chain.
        b.SetNext(level < 3 ? level + 2 : 0);
        records.push_back(b);
    }
    heads[0] = 1;
    ASSERT_TRUE(mModel->LoadBlocks(heads, records, false));
    // Loading writes over the record the clipboard was using. The clipboard has to forget it, or
    // clearing it later would put a loaded block on the free list.
    EXPECT_EQ(mModel->GetClipCount(), 0u);
    mModel->ClearClipboard();
    mModel->CompactPool();
    EXPECT_EQ(LiveRecords().size(), 4u) << "no loaded block went back to the free list";
    EXPECT_EQ(FreeCount() + 4 + 1, cBlockModel::kPoolSize);
}

}  // namespace
}  // namespace travonel_test

namespace travonel_test {
namespace {

// A turned building shows the faces that the same building built turned
// shows: the masks need no recomputing after a turn.
TEST_F(BlockModelShapesTest, ATurnKeepsTheVisibleFaces)
{
    for (int32_t direction : {1, -1}) {
        // The pass before left the model turned, so the rotation is reset before Resize lays a new
        // base layer.
        mModel->SetRotation(0);
        ASSERT_TRUE(mModel->Resize(8, 6));
        cBlockModel* built = new cBlockModel(nullptr);
        built->AddRef();
        // The second model starts out at the rotation the first one will have after its turn, so
        // both base layers agree.
        built->SetRotation(direction > 0 ? 1 : 3);
        ASSERT_TRUE(built->Resize(8, 6));
        std::mt19937 random(5);
        std::vector<std::pair<GridPos, BlockRecord>> blocks;
        for (int i = 0; i < 200; ++i) {
            BlockRecord b;
            b.SetKind(random() % 16);
            b.SetRotation(random() % 4);
            const GridPos p{static_cast<int32_t>(random() % 8), static_cast<int32_t>(random() % 8),
                            static_cast<int32_t>(1 + random() % 5)};
            // Only accepted blocks are noted, and they are read back from the model so that the
            // replay starts from what was really stored. A cell that was hit twice appears twice,
            // in order.
            if (mModel->PlaceBlock(p, b))
                blocks.push_back({p, mModel->GetRecord(mModel->FindBlockAt(p))});
        }
        ASSERT_TRUE(mModel->Rotate(direction));
        for (auto [p, b] : blocks) {
            // Where the turn takes the cell: forward (x, y) -> (7 - y, x).
            const GridPos q = direction > 0 ? GridPos{7 - p.y, p.x, p.z} : GridPos{p.y, 7 - p.x, p.z};
            // Adding 3 and masking with 3 is one step back without going below 0. The cell goes
            // the same way: backward, (x, y) moves to (y, 7 - x).
            b.SetRotation((b.Rotation() + (direction > 0 ? 1 : 3)) & 3);
            // Clears the cell for a position that was filled twice. Otherwise an earlier partial
            // shape could make the model refuse a full block that has to end up there.
            built->RemoveBlockAt(q);
            ASSERT_TRUE(built->PlaceBlock(q, b));
        }
        for (int32_t x = 0; x < 8; ++x)
            for (int32_t y = 0; y < 8; ++y)
                for (int32_t z = 1; z < 6; ++z) {
                    // The two models hand out records in a different order, so the indices are not
                    // compared with each other, only what they lead to.
                    const uint32_t turned = mModel->FindBlockAt({x, y, z});
                    const uint32_t fresh = built->FindBlockAt({x, y, z});
                    ASSERT_EQ(turned != 0, fresh != 0) << x << y << z;
                    if (turned != 0) {
                        // Mask bits stand for a block's own faces, which turn along with it. The
                        // turned model can therefore keep its masks, while the other had them
                        // worked out from the turned neighbours.
                        EXPECT_EQ(mModel->GetRecord(turned).word1, built->GetRecord(fresh).word1)
                            << "direction " << direction << " at " << x << "," << y << "," << z;
                    }
                }
        // The test holds the only reference, so a count other than 0 means that something still
        // keeps the model.
        EXPECT_EQ(built->Release(), 0u);
    }
}

}  // namespace
}  // namespace travonel_test
