/*
 * Checks the block model by driving its calls and reading back records, counters, column chains
 * and the free list. Tests on the contents first lay a base layer with Resize, since a model
 * without storage refuses inserts, then run an operation and compare. Record 0 counts as used but
 * sits in no column, because index 0 ends a chain and also means that no block was found; the
 * block count is therefore one above the number of live blocks. The text test at the end needs a
 * running framework with string resources, and the kept-block test depends on a large block that
 * models compete for.
 */
#include "building/model/block_model.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <set>

#include "building/model/image_library.h"
#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "resources/resource_manager.h"
#include "resources/kinds/string_resource.h"
#include "tests/building/model/block_model_support.h"
#include "tests/resources/resource_support.h"
#include "tests/support/bounded_child.h"
#include "tests/support/framework_fixture.h"

namespace travonel_test {
namespace {

// The link takes bits 0 to 16, the level 17 to 25, the kind 26 to 29 and the rotation 30 and 31. A
// setter must replace its own bits and leave the others alone.
TEST(BlockRecordTest, FieldsPackIntoTheFirstWord)
{
    BlockRecord b;
    // A fresh record has level 511 while its link, kind and rotation are zero.
    EXPECT_EQ(b.word0, 511u << 17);
    EXPECT_EQ(b.word1, 0xFFu);
    // Link, kind and rotation get their largest values, so a setter that spills into a neighbour
    // shows up in the whole-word comparison below.
    b.SetNext(0x1FFFF);
    b.SetLevel(300);
    b.SetKind(15);
    b.SetRotation(3);
    EXPECT_EQ(b.word0, 0x1FFFFu | 300u << 17 | 15u << 26 | 3u << 30);
    // Going from all ones to 5 proves that the old link bits are cleared first; merely or-ing the
    // new value in would leave 0x1FFFF.
    b.SetNext(5);
    EXPECT_EQ(b.Next(), 5u);
    EXPECT_EQ(b.Level(), 300u);
    EXPECT_EQ(b.Kind(), 15u);
    EXPECT_EQ(b.Rotation(), 3u);
}

TEST_F(BlockModelTest, ResizeLaysTheBaseLayer)
{
    // A new model has its defaults and no storage.
    EXPECT_FALSE(mModel->IsAllocated());
    EXPECT_EQ(mModel->GetPlotClass(), 2);
    EXPECT_EQ(mModel->Settings()[2], 28);
    EXPECT_EQ(mModel->GetBlockCount(), 0u);
    // There is no pool to take a record from yet, so even the first cell is refused.
    EXPECT_FALSE(mModel->InsertBlock({0, 0, 0}, Block(0)));
    EXPECT_EQ(mModel->GetHeight(), 0u);
    ASSERT_TRUE(mModel->Resize(16, 64));
    EXPECT_TRUE(mModel->IsAllocated());
    EXPECT_EQ(mModel->GetPlotClass(), 2);
    // 16 by 16 columns get one base record each, which makes 256, and record 0 brings the count to
    // 257.
    EXPECT_EQ(mModel->GetBlockCount(), 257u);
    EXPECT_EQ(mModel->GetHeight(), 0u);
    EXPECT_EQ(LiveRecords().size(), 256u);
    for (uint32_t x = 0; x < 16; ++x)
        for (uint32_t y = 0; y < 16; ++y) {
            const BlockRecord& head = mModel->GetRecord(mModel->GetColumnHead(x, y));
            EXPECT_EQ(head.Kind(), BlockRecord::kKindCube);
            EXPECT_EQ(head.Level(), 0u);
            // A zero link means the base block is the only one in its column.
            EXPECT_EQ(head.Next(), 0u);
        }
    ASSERT_NE(mModel->GetPreview(), nullptr);
    EXPECT_EQ(mModel->GetPreview()->GetWidth(), 200u);
    EXPECT_EQ(FreeCount(), cBlockModel::kPoolSize - 257);

    // Settings below 2 give flat base tiles.
    mModel->Settings()[0] = 1;
    ASSERT_TRUE(mModel->Resize(8, 28));
    EXPECT_EQ(mModel->GetPlotClass(), 1);
    EXPECT_EQ(mModel->GetRecord(mModel->GetColumnHead(3, 3)).Kind(), BlockRecord::kKindBaseTile);

    // A zero size is a valid request: it succeeds and lets the pool and the preview go, after
    // which inserts fail as on a new model.
    EXPECT_TRUE(mModel->Resize(0, 0));
    EXPECT_FALSE(mModel->IsAllocated());
    EXPECT_EQ(mModel->GetPreview(), nullptr);
    EXPECT_FALSE(mModel->InsertBlock({0, 0, 1}, Block(1)));
    EXPECT_FALSE(mModel->Resize(16, 600)) << "levels are 9 bits";
    // The refused height must not leave a pool behind.
    EXPECT_FALSE(mModel->IsAllocated());
}

TEST_F(BlockModelTest, FiveHundredTwelveLevelsAreTheMost)
{
    // Levels 0 to 511 fit the record's nine bits.
    ASSERT_TRUE(mModel->Resize(16, 512));
    EXPECT_EQ(mModel->GetHeightLimit(), 512u);
    // The test stops at 510 because 511 is the level a default record carries.
    EXPECT_TRUE(mModel->InsertBlock({2, 2, 510}, Block(510)));
    EXPECT_EQ(mModel->GetMaxLevel(), 510u);
    EXPECT_FALSE(mModel->Resize(16, 513));
}

TEST_F(BlockModelTest, EveryWalkEndsOnALinkThatLoops)
{
    ASSERT_TRUE(mModel->Resize(8, 28));
    ASSERT_TRUE(mModel->InsertBlock({1, 1, 3}, Block(3, BlockRecord::kKindCube, 1)));
    // A damaged pool: the column's top block links back to itself.
    const uint32_t top = mModel->FindBlockAt({1, 1, 3});
    // The chain now never reaches link 0, so a walk that waits only for the zero link would run
    // forever.
    mModel->EditRecord(top).SetNext(top);
    // The walks run in a child: an endless one fails the test by itself.
    using namespace std::chrono_literals;
    EXPECT_TRUE(EndsWithin(60s, [&] {
        EXPECT_EQ(mModel->GetHeight(), 3u);
        mModel->RecountTextureUses();
        // Slot 0 is used by the base blocks and slot 1 by the inserted cube. Counting must stay
        // right although the chain is damaged.
        EXPECT_EQ(mModel->CountUsedTextures(), 2u);
        // Level 5 lies above the looping block at level 3, so the search has to go past the bad
        // link before it can give up.
        EXPECT_EQ(mModel->FindBlockAt({1, 1, 5}), 0u);
        mModel->BuildSliceTables(mModel->GetBounds(), {1, 1, 4});
        mModel->ShiftContents(0, 0, 0);
        mModel->Rotate(1);
        mModel->ClearAllFaceTextures();
        mModel->Settings()[0] = 1;
        mModel->UpgradeBaseStyle();
        mModel->CompactPool();
        // Compaction ends with the pool: no index beyond it is handed out.
        EXPECT_LE(mModel->GetBlockCount(), cBlockModel::kPoolSize);
        // The count may equal the pool size when the pool is full, but the free head is an index
        // and must stay below it.
        EXPECT_LT(mModel->GetFreeHead(), cBlockModel::kPoolSize);
    }));
}

TEST_F(BlockModelTest, InsertBlockRefusesOutsideAndEqualRecords)
{
    ASSERT_TRUE(mModel->Resize(16, 64));
    // Cleared after Resize so that the check below sees only what the refused inserts did.
    mModel->ClearModified();
    // The grid is 16 by 16 by 64, so 16 and 64 are the first values past the end. The negative
    // ones catch a coordinate that is turned unsigned before it is checked.
    const GridPos outside[] = {{-1, 0, 1}, {16, 0, 1}, {0, 16, 1}, {0, 0, 64}, {0, 0, -1}};
    for (const GridPos& p : outside)
        EXPECT_FALSE(mModel->InsertBlock(p, Block(1)));
    EXPECT_FALSE(mModel->IsModified());

    ASSERT_TRUE(mModel->InsertBlock({2, 3, 5}, Block(5)));
    // Level 2 goes in after level 5, so the insert has to link it between the base and the upper
    // block instead of appending it.
    ASSERT_TRUE(mModel->InsertBlock({2, 3, 2}, Block(2)));
    EXPECT_EQ(mModel->GetBlockCount(), 259u);
    EXPECT_EQ(mModel->GetMaxLevel(), 5u);
    EXPECT_TRUE(mModel->IsDirty(2, 3));
    EXPECT_NE(mModel->FindBlockAt({2, 3, 2}), 0u);
    EXPECT_EQ(mModel->FindBlockAt({2, 3, 3}), 0u);
    // The same record again: false, nothing changes.
    EXPECT_FALSE(mModel->InsertBlock({2, 3, 5}, Block(5)));
    EXPECT_EQ(mModel->GetBlockCount(), 259u);
    // Another record at the same level replaces it in place.
    EXPECT_TRUE(mModel->InsertBlock({2, 3, 5}, Block(5, 3)));
    EXPECT_EQ(mModel->GetBlockCount(), 259u);
    EXPECT_EQ(mModel->GetRecord(mModel->FindBlockAt({2, 3, 5})).Kind(), 3u);
    // Cubes take the model's rotation.
    mModel->SetRotation(2);
    // The block is built with rotation 0, so the 2 read back can only come from the model.
    ASSERT_TRUE(mModel->InsertBlock({1, 1, 4}, Block(4, BlockRecord::kKindCube)));
    EXPECT_EQ(mModel->GetRecord(mModel->FindBlockAt({1, 1, 4})).Rotation(), 2u);
    // Called for the checks inside the walk: levels must rise strictly in every column. The
    // returned list is not needed.
    LiveRecords();
}

TEST_F(BlockModelTest, AFullPoolRefusesWithItsLastRecordFree)
{
    ASSERT_TRUE(mModel->Resize(32, 200));
    uint32_t placed = 0;
    bool refused = false;
    // Level 0 already holds the base. The 199 levels above it offer 203,776 cells, more than the
    // 131,072 indices a 17-bit link can name, so the pool runs out before the cells do.
    for (int32_t z = 1; z < 200 && !refused; ++z)
        for (int32_t x = 0; x < 32 && !refused; ++x)
            for (int32_t y = 0; y < 32 && !refused; ++y) {
                if (mModel->InsertBlock({x, y, z}, Block(static_cast<uint32_t>(z))))
                    ++placed;
                else
                    refused = true;
            }
    ASSERT_TRUE(refused);
    EXPECT_EQ(mModel->GetBlockCount(), cBlockModel::kPoolSize - 1);
    // The 1024 base blocks and the placed ones fill the pool except for record 0 and the one
    // record left free.
    EXPECT_EQ(placed + 1024, cBlockModel::kPoolSize - 2);
    EXPECT_EQ(FreeCount(), 1u);
    // The short list is checked first: even an overwrite is refused.
    EXPECT_FALSE(mModel->InsertBlock({0, 0, 1}, Block(1, 3)));
    // Compaction keeps every block.
    mModel->CompactPool();
    EXPECT_EQ(mModel->GetBlockCount(), cBlockModel::kPoolSize - 1);
    EXPECT_EQ(LiveRecords().size(), cBlockModel::kPoolSize - 2);
}

TEST_F(BlockModelTest, HeightIsLimitedByThePlotClass)
{
    // The height is the top level, capped by a limit that grows with the side. At side 16 a block
    // at level 40 gives 40, while one at level 100 is cut to 64; at side 48 level 200 passes
    // uncut.
    const struct {
        uint32_t side, level, height;
    } cases[] = {{8, 40, 28}, {16, 40, 40}, {16, 100, 64}, {24, 200, 108}, {40, 200, 144}, {48, 200, 200}};
    for (const auto& c : cases) {
        // A limit of 300 is above all the levels tried, so the inserts succeed and only GetHeight
        // does the capping.
        ASSERT_TRUE(mModel->Resize(c.side, 300));
        ASSERT_TRUE(mModel->InsertBlock({0, 0, static_cast<int32_t>(c.level)}, Block(c.level)));
        EXPECT_EQ(mModel->GetHeight(), c.height) << c.side;
    }
}

TEST_F(BlockModelTest, CompactPoolRenumbersColumnsInOrder)
{
    ASSERT_TRUE(mModel->Resize(8, 28));
    // The blocks go in out of column and level order, so the pool order has to change for the
    // numbering below to hold.
    ASSERT_TRUE(mModel->InsertBlock({7, 7, 3}, Block(3)));
    ASSERT_TRUE(mModel->InsertBlock({0, 1, 2}, Block(2, 15, 9)));
    ASSERT_TRUE(mModel->InsertBlock({0, 1, 1}, Block(1)));
    const uint32_t count = mModel->GetBlockCount();
    mModel->CompactPool();
    EXPECT_EQ(mModel->GetBlockCount(), count);
    // With 64 base blocks, three inserted ones and record 0 the count is 68. The live records
    // become 1 to 67, and the free list starts right behind them at 68.
    EXPECT_EQ(mModel->GetFreeHead(), count);
    const std::vector<uint32_t> live = LiveRecords();
    ASSERT_EQ(live.size(), count - 1);
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ(live[i], i + 1);
    // Column (0, 1) is the second: records 2, 3, 4 at levels 0, 1, 2.
    EXPECT_EQ(mModel->GetColumnHead(0, 1), 2u);
    EXPECT_EQ(mModel->GetRecord(4).Level(), 2u);
    // Slot 9 was set on the level 2 block, so this shows that the faces moved along with the
    // record.
    EXPECT_EQ(mModel->GetRecord(4).faces[1][0], 9);
    EXPECT_EQ(FreeCount(), cBlockModel::kPoolSize - count);
}

// The record pool is the kept large-table block while no other pool holds
// it, so that the pools of the buildings read one after another never want
// a fresh 4 MiB hole in the heap.
TEST_F(BlockModelTest, AWholePoolIsTheKeptBlockWhileNoOtherHoldsIt)
{
    // Taken and given back at once, just to learn the block's address and to know that it is free
    // before the model asks for a pool.
    void* kept = TakeLargeTableBlock(kLargeTableBytes);
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(GiveBackLargeTableBlock(kept));
    ASSERT_TRUE(mModel->Resize(8, 28));
    EXPECT_EQ(&mModel->GetRecord(0), kept);
    // A second model's pool comes from the heap; both work as pools.
    cBlockModel* second = new cBlockModel(mDisplay);
    second->AddRef();
    ASSERT_TRUE(second->Resize(8, 28));
    EXPECT_NE(&second->GetRecord(0), kept);
    for (cBlockModel* model : {mModel, second}) {
        ASSERT_TRUE(model->InsertBlock({2, 3, 4}, Block(4)));
        EXPECT_EQ(model->GetRecord(model->GetColumnHead(2, 3)).Level(), 0u);
        EXPECT_NE(model->FindBlockAt({2, 3, 4}, true, false), 0u);
    }
    // Compacting makes the new pool while the old one is still held, then
    // lets the old one (the block) go.
    mModel->CompactPool();
    EXPECT_NE(&mModel->GetRecord(0), kept);
    EXPECT_NE(mModel->FindBlockAt({2, 3, 4}, true, false), 0u);
    // The first model has moved to a heap pool by now, so the kept block is free and the second
    // model's new pool gets it.
    ASSERT_TRUE(second->Resize(8, 28));
    EXPECT_EQ(&second->GetRecord(0), kept);
    EXPECT_EQ(second->Release(), 0u);
    // Released with its model, the block is free again.
    void* again = TakeLargeTableBlock(kLargeTableBytes);
    EXPECT_EQ(again, kept);
    // Given back so that the block is not left taken after the test.
    GiveBackLargeTableBlock(again);
}

// A model that is only read and drawn holds no edit history: it is made at
// the first step.
TEST_F(BlockModelTest, TheEditHistoryIsMadeAtTheFirstStep)
{
    // Heap bytes in use, the blocks mapped apart included.
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd;
    };
    const size_t before = inUse();
    cBlockModel* model = new cBlockModel(mDisplay);
    model->AddRef();
    // The bound is 256 KiB. The difference is unsigned, so a drop in heap use would wrap to a huge
    // number and fail the check.
    EXPECT_LT(inUse() - before, size_t{256} << 10);
    // Reading a step before any has been recorded must still work and give an empty one.
    EXPECT_EQ(model->GetHistoryStep(0).undoOp, 0);
    ASSERT_TRUE(model->Resize(8, 28));
    EXPECT_EQ(model->GetHistoryCount(), 0u);
    EXPECT_FALSE(model->Undo());
    ASSERT_TRUE(model->PlaceBlock({2, 3, 4}, Block(4)));
    ASSERT_EQ(model->GetHistoryCount(), 1u);
    // The step stores the operation that reverses it: undoing a placed block means removing it.
    EXPECT_EQ(model->GetHistoryStep(0).undoOp, cBlockModel::kOpRemove);
    EXPECT_TRUE(model->Undo());
    EXPECT_EQ(model->FindBlockAt({2, 3, 4}, true, false), 0u);
    EXPECT_TRUE(model->Redo());
    EXPECT_NE(model->FindBlockAt({2, 3, 4}, true, false), 0u);
    EXPECT_EQ(model->Release(), 0u);
}

TEST_F(BlockModelTest, ShiftContentsMovesColumnsAndLevels)
{
    ASSERT_TRUE(mModel->Resize(8, 28));
    ASSERT_TRUE(mModel->InsertBlock({3, 4, 5}, Block(5)));
    const uint32_t count = mModel->GetBlockCount();
    // Column x takes the chain of x + 1; the overwritten chain is freed.
    mModel->ShiftContents(1, 0, 0);
    EXPECT_NE(mModel->FindBlockAt({2, 4, 5}), 0u);
    EXPECT_EQ(mModel->FindBlockAt({3, 4, 5}), 0u);
    EXPECT_EQ(mModel->GetColumnHead(7, 0), 0u) << "the high end is emptied";
    // The chains of column x = 0 are overwritten. They hold one base block for each of the 8
    // values of y, hence 8 fewer.
    EXPECT_EQ(mModel->GetBlockCount(), count - 8);
    // Free records, live records and record 0 must add up to the whole pool; a chain dropped
    // without being freed would make the sum too small.
    EXPECT_EQ(FreeCount() + LiveRecords().size() + 1, cBlockModel::kPoolSize);
    // A negative shift moves contents up: the block goes from y = 4 to y = 6, and the low rows are
    // emptied.
    mModel->ShiftContents(0, -2, 0);
    EXPECT_NE(mModel->FindBlockAt({2, 6, 5}), 0u);
    EXPECT_EQ(mModel->GetColumnHead(0, 0), 0u);
    mModel->ShiftContents(0, 0, -1);
    EXPECT_NE(mModel->FindBlockAt({2, 6, 6}), 0u);
    // This is the column's base block, raised from level 0 to 1 together with the block above it.
    EXPECT_NE(mModel->FindBlockAt({2, 6, 1}), 0u);
}

TEST_F(BlockModelTest, FixOldBaseLayerMovesTheTileFaceDown)
{
    mModel->Settings()[0] = 1;
    ASSERT_TRUE(mModel->Resize(8, 28));
    // An old file: base tiles with a ground texture, a wall on top.
    BlockRecord tile = Block(0, BlockRecord::kKindBaseTile);
    tile.faces[0][0] = 7;
    tile.faces[0][1] = 3;
    ASSERT_TRUE(mModel->InsertBlock({1, 1, 0}, tile));
    ASSERT_TRUE(mModel->InsertBlock({1, 1, 1}, Block(1)));
    const uint32_t count = mModel->GetBlockCount();
    mModel->FixOldBaseLayer();
    const uint32_t head = mModel->GetColumnHead(1, 1);
    EXPECT_EQ(mModel->GetRecord(head).Level(), 0u);
    EXPECT_EQ(mModel->GetRecord(head).faces[0][0], 7);
    EXPECT_EQ(mModel->GetRecord(head).faces[0][1], 3);
    EXPECT_EQ(mModel->FindBlockAt({1, 1, 1}), 0u) << "the raised tile is gone";
    EXPECT_NE(mModel->FindBlockAt({1, 1, 2}), 0u) << "the wall rose by one";
    // The column still has two blocks, now at levels 0 and 2, so the total is unchanged.
    EXPECT_EQ(mModel->GetBlockCount(), count);
    LiveRecords();
}

// The recount replaces the stored use counts with what the live blocks hold, and a slot that no
// block uses loses its entry.
TEST_F(BlockModelTest, RecountTextureUsesSetsEverySlot)
{
    ASSERT_TRUE(mModel->Resize(8, 28));
    cImageEntry entry(nullptr);
    cTextureTable* table = nullptr;
    mModel->GetTextureTable(&table);
    uint32_t slot = 0;
    ASSERT_TRUE(table->FindOrAddEntry(&entry, &slot));
    ASSERT_EQ(slot, 1u);
    table->SetSlot(2, &entry);
    // A stale count on a slot that no block refers to; the recount must bring it to 0 and clear
    // the entry.
    table->SetUseCount(2, 40);
    BlockRecord b = Block(3, 15, 1);
    // Together with the slot 1 that Block puts in faces[1][0], this makes two uses of slot 1 in a
    // single record.
    b.faces[4][2] = 1;
    ASSERT_TRUE(mModel->InsertBlock({0, 0, 3}, b));
    mModel->RecountTextureUses();
    EXPECT_EQ(table->GetUseCount(1), 2u);
    EXPECT_EQ(table->GetEntry(1), &entry);
    EXPECT_EQ(table->GetUseCount(2), 0u);
    EXPECT_EQ(table->GetEntry(2), nullptr);
    // Each of the 64 base blocks adds 12 uses of slot 0. The inserted block adds 10, as two of its
    // 12 go to slot 1.
    EXPECT_EQ(table->GetUseCount(0), 64u * 12 + 10);
    EXPECT_EQ(mModel->CountUsedTextures(), 2u);
    EXPECT_EQ(mModel->CountCustomTextures(), 0u);
    table->Release();
}

// Builds a string resource as a 4-byte little-endian length followed by the characters, with no
// terminator. "New building" has 12 characters, so its bytes start with 0C 00 00 00.
std::vector<uint8_t> StoredString(const std::string& text)
{
    std::vector<uint8_t> bytes(4);
    KXStoreLE32(bytes.data(), static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

TEST(BlockModelTexts, ANewModelIsNamedByTheGamesStrings)
{
    // The loader class has to be known to the director before the manager registers it by its
    // class id inside the run.
    GetAppCOMDirector()->AddClass(kKXCLSIDStringLoader, KXCreateStringLoader, 0);
    auto* manager = new cKXResourceManager;
    std::string text1, text2, text3;
    cFrameworkTest test([&](cTestApp& app) {
        app.mAddSystems = [&](cTestApp& a) { a.AddSystem(manager); };
        app.mRun = [&] {
            EXPECT_TRUE(manager->RegisterLoader(kKXCLSIDStringLoader, kKXResTypeString));
            auto* strings = new cTestSegment;
            strings->Put({kKXResTypeString, 0x63DE4715, 0x1D1}, StoredString("New building"));
            strings->Put({kKXResTypeString, 0x63DE4715, 0x1D2}, StoredString("By nobody"));
            manager->AddSegment(strings);
            // The model is made inside the run, while the manager can still serve the strings. The
            // texts are copied out because the model is released before the checks.
            cBlockModel* model = new cBlockModel(nullptr);
            model->AddRef();
            text1 = model->Text1().Std();
            text2 = model->Text2().Std();
            text3 = model->Text3().Std();
            model->Release();
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    delete manager;
    EXPECT_EQ(text1, "New building");
    EXPECT_EQ(text2, "By nobody");
    // Just two strings are supplied, and the third text stays empty.
    EXPECT_EQ(text3, "");
    // Without the game's strings both are empty.
    cBlockModel* bare = new cBlockModel(nullptr);
    // The manager has been deleted by now, so this model finds no strings and must still be
    // created without failing.
    bare->AddRef();
    EXPECT_EQ(bare->Text1().Length(), 0u);
    EXPECT_EQ(bare->Text2().Length(), 0u);
    bare->Release();
}

}  // namespace
}  // namespace travonel_test
