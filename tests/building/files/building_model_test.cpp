// The building model record against records generated here from the
// format (blocks packed as literal-only LZ), versions 4 to 8, the version-8
// writer's round trip, and records that break the block pool's rules.

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "building/model/block_model.h"
#include "building/files/building_file.h"
#include "building/model/image_library.h"
#include "tests/building/building_fixture.h"
#include "tests/building/segment_support.h"
#include "tests/building/sprite_segment_support.h"

namespace {

using travonel_test::cDatFixtureRecord;
using travonel_test::cFieldBytes;
using travonel_test::CompressorBlock;
using travonel_test::MakeDatFile;

constexpr cKXResKey kModelKey{kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance};

// A 32-byte block record; face 0's primary slot given.
std::string Block(uint32_t word0, uint32_t word1 = 0x3F, uint8_t slot = 0)
{
    cFieldBytes b;
    b.U32(word0).U32(word1).U8(slot).U8(0).U8(0).U8(0);
    for (int i = 0; i < 20; ++i)
        b.U8(0);
    return b;
}

// A 76-byte record of versions 4 and 5.
std::string OldBlock(uint32_t kind, uint8_t rotation, uint16_t level, uint32_t maskWord, uint16_t next)
{
    cFieldBytes b;
    b.U32(kind).U8(rotation).U8(0).U16(level).U32(maskWord);
    for (int i = 0; i < 60; ++i)
        b.U8(0x55);
    return b.U16(next).U16(0);
}

// The model record as its description lays it out.
struct ModelFixture {
    uint8_t version = 8;
    uint8_t rotation = 1, side = 2, plotClass = 3;
    uint16_t height = 10;
    std::vector<uint32_t> heads = {1, 0, 0, 3};
    std::vector<std::string> blocks = {Block(0, 0), Block(PackBlockWord(0, 0, 0, 2), 0x3F, 1),
                                       Block(PackBlockWord(1, 2, 3, 0), 0x3F, 2), Block(PackBlockWord(0, 0, 0, 0))};
    int32_t countOverride = -1;
    std::vector<std::pair<std::string, uint32_t>> textures = {{"", 0}, {"Brick 01.tga |0096ff59", 7}, {"unused.tga", 0}};
    std::vector<std::pair<uint32_t, uint32_t>> v6Slots;  // slot i = entry i

    std::string Bytes() const
    {
        const bool old = version <= 5;
        cFieldBytes b;
        b.U8(version).U8(rotation).U8(side);
        if (!old)
            b.U8(plotClass);
        b.U8(0xEA).U16(height).U16(0xEAEA);
        b.U32(countOverride >= 0 ? static_cast<uint32_t>(countOverride) : static_cast<uint32_t>(blocks.size()));
        b.U32(0xEAEAEAEA).U32(4).U32(old ? 76 : 32).U32(0xEAEAEAEA).U32(side * side * 4u);
        for (uint32_t h : heads)
            old ? b.U16(static_cast<uint16_t>(h)) : b.U32(h);
        std::string data;
        for (const std::string& block : blocks)
            data += block;
        if (version == 4)
            return b.Raw(data);
        if (version == 5)
            return b.U32(static_cast<uint32_t>(CompressorBlock(data).size())).Raw(CompressorBlock(data));
        b.U32(0xEAEAEAEA).U32(static_cast<uint32_t>(CompressorBlock(data).size())).Raw(CompressorBlock(data));
        if (version == 6) {
            b.U32(0).U32(0);
            for (uint32_t i = 0; i < 256; ++i)
                i < v6Slots.size() ? b.U32(v6Slots[i].first).U32(v6Slots[i].second) : b.U32(0).U32(0);
            return b.U32(0);
        }
        b.U32(0xEAEAEAEA).U32(static_cast<uint32_t>(textures.size()));
        for (const auto& [name, word] : textures)
            b.Str(name).U32(word);
        return b.U32(0xEAEAEAEA);
    }
};

// Where the entries of a version-7 or -8 fixture's texture list begin: after
// the block data, a spare and the entry count.
size_t TextureListStart(ModelFixture f)
{
    f.textures.clear();
    return f.Bytes().size() - 4;
}

class BuildingModelTest : public travonel_test::SpriteFileTest {
protected:
    void SetUp() override
    {
        SpriteFileTest::SetUp();
        mImages = new cImageLibrary(&mDisplay);
        for (const char* name : {"brick 01.tga", "unused.tga", "customv6textureid1193046", "mine.bmp"})
            mImages->CreateImage(cWQString(name), 0, cWQString(""), 0, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        CloseBuilding();
        delete mImages;
        SpriteFileTest::TearDown();
    }
    void CloseBuilding()
    {
        if (mBuilding == nullptr)
            return;
        mBuilding->Close();
        mBuilding->Release();
        mBuilding = nullptr;
    }
    cBuildingFile* Open(const std::vector<cDatFixtureRecord>& records)
    {
        CloseBuilding();
        mFolder.Write("house.bld", MakeDatFile(records));
        mBuilding = new cBuildingFile(&mDisplay);
        mBuilding->AddRef();
        mBuilding->SetImageLibrary(mImages);
        EXPECT_TRUE(mBuilding->OpenExisting(Path("house.bld")));
        return mBuilding;
    }
    // ReadModel of one record; the model (or null) is the caller's.
    bool Read(const std::string& bytes, cBlockModel** model)
    {
        return Open({{kModelKey, bytes}})->ReadModel(kModelKey, model);
    }
    static std::string SlotName(cBlockModel* model, uint32_t slot)
    {
        cTextureTable* table = nullptr;
        model->GetTextureTable(&table);
        const cImageEntry* entry = table->GetEntry(slot);
        std::string name = entry != nullptr ? entry->mName.Std() : "";
        table->Release();
        return name;
    }

    cImageLibrary* mImages = nullptr;
    cBuildingFile* mBuilding = nullptr;
};

TEST(BlockWord, PacksItsFields)
{
    EXPECT_EQ(PackBlockWord(15, 3, 2, 7), 0xFC040007u);
    EXPECT_EQ(PackBlockWord(0x1F, 7, 0x3FF, 0x3FFFF), 0xFFFFFFFFu);  // each field masked to its bits
}

TEST_F(BuildingModelTest, Version8ReadsTheGridPoolAndTextures)
{
    ModelFixture f;
    cBlockModel* model = nullptr;
    ASSERT_TRUE(Read(f.Bytes(), &model));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetGridSide(), 2u);
    EXPECT_EQ(model->GetPlotClass(), 3);
    EXPECT_EQ(model->GetRotation(), 1);
    EXPECT_EQ(model->GetHeightLimit(), 10u);
    EXPECT_EQ(model->GetBlockCount(), 4u);
    EXPECT_EQ(model->GetFreeHead(), 4u);
    EXPECT_EQ(model->GetColumnHead(0, 0), 1u);
    EXPECT_EQ(model->GetColumnHead(1, 1), 3u);
    EXPECT_EQ(model->GetColumnHead(0, 1), 0u);
    EXPECT_EQ(model->GetRecord(2).word0, PackBlockWord(1, 2, 3, 0));
    EXPECT_EQ(model->FindBlockAt({0, 0, 3}), 2u);
    // The id ending is dropped and the name lower-cased; a block uses slot 2.
    EXPECT_EQ(SlotName(model, 1), "brick 01.tga");
    EXPECT_EQ(SlotName(model, 2), "unused.tga");
    model->Release();

    // A slot that no block uses comes back empty.
    f.blocks[2] = Block(PackBlockWord(1, 2, 3, 0));
    ASSERT_TRUE(Read(f.Bytes(), &model));
    EXPECT_EQ(SlotName(model, 2), "");
    EXPECT_EQ(SlotName(model, 1), "brick 01.tga");
    model->Release();
}

TEST_F(BuildingModelTest, Version7AddsALevelAndRepairsTheBase)
{
    ModelFixture f;
    f.version = 7;
    f.height = 39;
    cBlockModel* model = nullptr;
    ASSERT_TRUE(Read(f.Bytes(), &model));
    EXPECT_EQ(model->GetHeightLimit(), 40u);
    // Every block rose by one level over a new base layer.
    EXPECT_NE(model->FindBlockAt({0, 0, 4}), 0u);
    EXPECT_EQ(model->FindBlockAt({0, 0, 3}), 0u);
    EXPECT_NE(model->FindBlockAt({0, 1, 0}), 0u);
    EXPECT_EQ(SlotName(model, 1), "brick 01.tga");
    model->Release();
}

// A version-6 record whose blocks use texture slots 3 and 4; entry i of
// the list is slots[i].
ModelFixture Version6Fixture(std::vector<std::pair<uint32_t, uint32_t>> slots)
{
    ModelFixture f;
    f.version = 6;
    f.blocks[1] = Block(PackBlockWord(0, 0, 0, 2), 0x3F, 3);
    f.blocks[2] = Block(PackBlockWord(1, 2, 3, 0), 0x3F, 4);
    f.v6Slots = std::move(slots);
    return f;
}

TEST_F(BuildingModelTest, Version6NamesTexturesByBuiltInIds)
{
    const ModelFixture f = Version6Fixture({{0, 0}, {0x0096FF59, 1}, {0, 0}, {0x0096FF59, 5}, {0x00123456, 1}});
    cBlockModel* model = nullptr;
    ASSERT_TRUE(Read(f.Bytes(), &model));
    EXPECT_EQ(SlotName(model, 3), "brick 01.tga");
    EXPECT_EQ(SlotName(model, 4), "customv6textureid1193046");
    EXPECT_EQ(SlotName(model, 1), "");  // named, but no block uses it
    EXPECT_EQ(model->GetPlotClass(), 3);
    model->Release();
}

TEST_F(BuildingModelTest, Versions4And5ConvertOldRecords)
{
    for (uint8_t version : {4, 5}) {
        ModelFixture f;
        f.version = version;
        f.side = 16;
        f.heads.assign(256, 0);
        f.heads[17] = 1;  // column (1, 1)
        f.blocks = {OldBlock(0, 0, 0, 0, 0), OldBlock(0x1F, 7, 0x202, 0x0000013F, 2), OldBlock(15, 3, 5, 0x3F, 0)};
        cBlockModel* model = nullptr;
        ASSERT_TRUE(Read(f.Bytes(), &model)) << int{version};
        EXPECT_EQ(model->GetPlotClass(), 2);
        EXPECT_EQ(model->GetRecord(1).word0, PackBlockWord(15, 3, 2, 2));
        EXPECT_EQ(model->GetRecord(1).word1, 0x13Fu);
        EXPECT_EQ(model->GetRecord(2).word0, PackBlockWord(15, 3, 5, 0));
        EXPECT_EQ(model->GetColumnHead(1, 1), 1u);
        EXPECT_EQ(model->GetBlockCount(), 3u);
        model->Release();
    }
    // Too wide for the old versions: an empty model and success.
    ModelFixture wide;
    wide.version = 5;
    wide.side = 40;
    wide.heads.assign(1600, 0);
    cBlockModel* model = nullptr;
    ASSERT_TRUE(Read(wide.Bytes(), &model));
    EXPECT_FALSE(model->IsAllocated());
    model->Release();
}

TEST_F(BuildingModelTest, BrokenRecordsAreRefused)
{
    auto with = [](auto change) {
        ModelFixture f;
        change(f);
        return f.Bytes();
    };
    const struct {
        const char* what;
        std::string bytes;
    } kCases[] = {
        {"count above the pool", with([](ModelFixture& f) { f.countOverride = 131073; })},
        {"unpacked size differs", with([](ModelFixture& f) { f.countOverride = 5; })},
        {"head beyond the count", with([](ModelFixture& f) { f.heads[1] = 4; })},
        {"link beyond the count", with([](ModelFixture& f) { f.blocks[3] = Block(PackBlockWord(0, 0, 0, 9)); })},
        {"level at the height", with([](ModelFixture& f) { f.blocks[2] = Block(PackBlockWord(1, 2, 10, 0)); })},
        {"chain falls", with([](ModelFixture& f) { f.blocks[1] = Block(PackBlockWord(0, 0, 5, 2)); })},
        {"chain loops", with([](ModelFixture& f) { f.blocks[2] = Block(PackBlockWord(1, 2, 3, 1)); })},
        {"self loop", with([](ModelFixture& f) { f.blocks[3] = Block(PackBlockWord(0, 0, 0, 3)); })},
        {"record in two columns", with([](ModelFixture& f) { f.heads[3] = 2; })},
        {"old head beyond the count", with([](ModelFixture& f) {
             f.version = 4;
             f.blocks = {OldBlock(0, 0, 0, 0, 0)};
             f.heads = {1, 0, 0, 0};
         })},
        {"empty", ""},
    };
    for (const auto& c : kCases) {
        cBlockModel* model = reinterpret_cast<cBlockModel*>(1);
        EXPECT_FALSE(Read(c.bytes, &model)) << c.what;
        EXPECT_EQ(model, nullptr) << c.what;
    }
    // Every cut of a good record before its texture list is refused
    // without a crash.
    const std::string good = ModelFixture().Bytes();
    for (size_t cut = 1; cut < TextureListStart(ModelFixture()) - 8; cut += 3) {
        cBlockModel* model = nullptr;
        EXPECT_FALSE(Read(good.substr(0, cut), &model)) << cut;
    }
    // A missing record; an unknown version reads as an empty model.
    cBlockModel* model = nullptr;
    EXPECT_FALSE(Open({})->ReadModel(kModelKey, &model));
    ASSERT_TRUE(Read(std::string(1, '\x09'), &model));
    EXPECT_FALSE(model->IsAllocated());
    model->Release();
}

// A grid of side 0 and height 0 sizes no block pool: such a record is no
// building in any version, whatever blocks it counts, whole or cut short.
// (Version 7 stores its height one less: 0 is a height of 1.)
TEST_F(BuildingModelTest, ARecordWithoutAGridIsRefused)
{
    struct Case {
        uint8_t version;
        size_t blocks;
        uint16_t height = 0;
        uint8_t side = 0;
    };
    const Case kCases[] = {
        {4, 1}, {4, 3}, {4, 0}, {5, 1}, {5, 3}, {5, 0}, {6, 1}, {6, 3}, {6, 0},
        {7, 1}, {7, 3}, {7, 0}, {8, 1}, {8, 3}, {8, 0},
        // One of the two sizes alone is refused by the sizing.
        {4, 1, 10, 0}, {5, 1, 0, 2}, {8, 1, 10, 0}, {8, 1, 0, 2},
    };
    for (const Case& c : kCases) {
        ModelFixture f;
        f.version = c.version;
        f.side = c.side;
        f.height = c.height;
        f.heads.assign(size_t{c.side} * c.side, 0);
        const bool old = c.version <= 5;
        f.blocks.clear();
        for (size_t i = 0; i < c.blocks; ++i)
            f.blocks.push_back(old ? OldBlock(1, 0, static_cast<uint16_t>(i), 0x3F, 0)
                                   : Block(PackBlockWord(1, 0, 0, 0)));
        const std::string bytes = f.Bytes();
        SCOPED_TRACE("version " + std::to_string(c.version) + ", " + std::to_string(c.blocks) + " blocks, side " +
                     std::to_string(c.side) + ", height " + std::to_string(c.height));
        if (c.version == 4 && c.blocks == 1 && c.side == 0 && c.height == 0) {
            EXPECT_EQ(bytes.size(), 108u);  // the record as another program left it
        }
        for (size_t cut = bytes.size();; cut = cut > 7 ? cut - 7 : 0) {
            cBlockModel* model = reinterpret_cast<cBlockModel*>(1);
            EXPECT_FALSE(Read(bytes.substr(0, cut), &model)) << "cut at " << cut;
            EXPECT_EQ(model, nullptr) << "cut at " << cut;
            if (cut == 0)
                break;
        }
    }
}

TEST_F(BuildingModelTest, ATextureListCutShortKeepsTheModel)
{
    struct Case {
        uint8_t version;
        const char* what;
        std::string bytes;
        std::string first, second;  // the names in the two slots the blocks use
        bool lost;                  // the model knows when the cut took either
    };
    std::map<uint8_t, std::string> whole;
    // Version 6: two dropped words, 256 entries of 8 bytes, a closing word;
    // the blocks use slots 3 and 4.
    const std::string v6 = whole[6] =
        Version6Fixture({{0, 0}, {0, 0}, {0, 0}, {0x0096FF59, 5}, {0x00123456, 1}}).Bytes();
    const size_t v6List = v6.size() - 4 - 256 * 8 - 8;
    const size_t entry4 = v6List + 8 + 4 * 8;
    const std::string custom = "customv6textureid1193046";
    std::vector<Case> cases = {
        {6, "right after the block data", v6.substr(0, v6List), "", "", true},
        {6, "in the dropped words", v6.substr(0, v6List + 6), "", "", true},
        {6, "in the id of entry 4", v6.substr(0, entry4 + 2), "brick 01.tga", "", true},
        {6, "before the use count of entry 4", v6.substr(0, entry4 + 4), "brick 01.tga", "", true},
        {6, "after entry 4", v6.substr(0, entry4 + 8), "brick 01.tga", custom, false},
        {6, "before the closing word", v6.substr(0, v6.size() - 4), "brick 01.tga", custom, false},
    };
    // Versions 7 and 8 lay the list out alike: entries 0 (8 bytes), 1
    // (26 + 4) and 2 (14 + 4) follow the count; the blocks use slots 1 and 2.
    for (uint8_t version : {7, 8}) {
        ModelFixture f;
        f.version = version;
        f.textures[2].second = 1;  // version 7's use count (a count of none lets the slot go)
        const std::string good = whole[version] = f.Bytes();
        const size_t list = TextureListStart(f);
        // Entry 0's name claims 0xFFFFFFF0 characters: nothing after it reads.
        const std::string longName =
            good.substr(0, list) + cFieldBytes().U32(0xFFFFFFF0u).Bytes() + good.substr(list + 4);
        const Case cuts[] = {
            {version, "right after the block data", good.substr(0, list - 8), "", "", true},
            {version, "in the entry count", good.substr(0, list - 2), "", "", true},
            {version, "a name too long in entry 0", longName, "", "", true},
            {version, "inside the name of entry 2", good.substr(0, list + 8 + 30 + 6), "brick 01.tga", "", true},
            // Version 7's number is the use count: cut off, the blocks give it.
            {version, "before the number of entry 2", good.substr(0, list + 8 + 30 + 14), "brick 01.tga",
             "unused.tga", false},
            {version, "before the closing spare", good.substr(0, good.size() - 4), "brick 01.tga", "unused.tga",
             false},
            // A count beyond the entries present ends with the record's
            // bytes; the slots it names in vain hold nothing a block uses.
            {version, "a count of 0xFFFFFFF0",
             good.substr(0, list - 4) + cFieldBytes().U32(0xFFFFFFF0u).Bytes() + good.substr(list), "brick 01.tga",
             "unused.tga", false},
            {version, "whole", good, "brick 01.tga", "unused.tga", false},
        };
        cases.insert(cases.end(), std::begin(cuts), std::end(cuts));
    }
    // The blocks and columns a model holds.
    const auto shape = [](cBlockModel* model) {
        std::vector<uint32_t> held = {model->GetBlockCount()};
        for (uint32_t x = 0; x < model->GetGridSide(); ++x)
            for (uint32_t y = 0; y < model->GetGridSide(); ++y)
                held.push_back(model->GetColumnHead(x, y));
        return held;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int{c.version} << ", " << c.what);
        cBlockModel* model = nullptr;
        ASSERT_TRUE(Read(whole.at(c.version), &model));
        const std::vector<uint32_t> wholeShape = shape(model);
        model->Release();
        ASSERT_EQ(wholeShape.size(), 5u);
        EXPECT_GE(wholeShape[0], 4u);

        model = nullptr;
        ASSERT_TRUE(Read(c.bytes, &model));
        EXPECT_TRUE(model->IsAllocated());
        EXPECT_EQ(shape(model), wholeShape) << "the blocks are the whole record's";
        const uint32_t first = c.version == 6 ? 3 : 1;
        EXPECT_EQ(SlotName(model, first), c.first);
        EXPECT_EQ(SlotName(model, first + 1), c.second);
        EXPECT_EQ(model->UsesLostTexture(), c.lost);
        model->Release();
    }
}

TEST_F(BuildingModelTest, ALostTextureCountsOnlyWhileABlockUsesItsEmptySlot)
{
    cBlockModel* model = nullptr;
    ASSERT_TRUE(Read(ModelFixture().Bytes(), &model));
    cTextureTable* table = nullptr;
    model->GetTextureTable(&table);
    model->MarkTexturesLost(0, 2);
    EXPECT_FALSE(model->UsesLostTexture()) << "slot 1 holds its texture";
    table->SetSlot(1, nullptr);
    table->SetUseCount(1, 1);
    EXPECT_TRUE(model->UsesLostTexture());
    table->SetUseCount(1, 0);
    EXPECT_FALSE(model->UsesLostTexture()) << "no block uses the slot";
    table->SetUseCount(1, 1);
    model->Reset();
    EXPECT_FALSE(model->UsesLostTexture()) << "a new building";
    table->Release();
    model->Release();
}

TEST_F(BuildingModelTest, FiveHundredTwelveLevelsAreRead)
{
    // Versions 4 to 6 store up to 512 levels, version 7 one less.
    ModelFixture old;
    old.version = 5;
    old.side = 16;
    old.height = 512;
    old.heads.assign(256, 0);
    old.heads[17] = 1;
    old.blocks = {OldBlock(0, 0, 0, 0, 0), OldBlock(1, 0, 300, 0x3F, 0)};
    ModelFixture v6;
    v6.version = 6;
    v6.height = 512;
    ModelFixture v7;
    v7.version = 7;
    v7.height = 511;
    for (const ModelFixture* f : {&old, &v6, &v7}) {
        SCOPED_TRACE(int{f->version});
        cBlockModel* model = nullptr;
        ASSERT_TRUE(Read(f->Bytes(), &model));
        EXPECT_TRUE(model->IsAllocated());
        EXPECT_EQ(model->GetHeightLimit(), 512u);
        model->Release();
    }
    // A 513th level is beyond what the old versions hold: an empty model.
    v6.height = 513;
    cBlockModel* model = nullptr;
    ASSERT_TRUE(Read(v6.Bytes(), &model));
    EXPECT_FALSE(model->IsAllocated());
    model->Release();
}

TEST_F(BuildingModelTest, AFullPoolsRecordZeroNeverHeadsTheFreeList)
{
    // A pool stored whole: no record is free, and record 0 (the null index)
    // links to the top of the only column, as a free list would.
    ModelFixture f;
    f.version = 7;
    f.side = 1;
    f.heads = {1};
    f.blocks.assign(cBlockModel::kPoolSize, Block(PackBlockWord(0, 0, 511, 0)));
    f.blocks[0] = Block(PackBlockWord(0, 0, 0, 2));
    f.blocks[1] = Block(PackBlockWord(0, 0, 0, 2));
    f.blocks[2] = Block(PackBlockWord(0, 0, 1, 0));
    cBlockModel* model = nullptr;
    ASSERT_TRUE(Read(f.Bytes(), &model));
    // The base-layer repair raised the column over a new base: three
    // blocks in one chain, every record once.
    std::vector<uint32_t> levels;
    std::set<uint32_t> seen;
    for (uint32_t i = model->GetColumnHead(0, 0); i != 0 && seen.insert(i).second; i = model->GetRecord(i).Next())
        levels.push_back(model->GetRecord(i).Level());
    EXPECT_EQ(levels, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(model->GetHeight(), 2u);
    model->Release();
}

TEST_F(BuildingModelTest, Version8RoundTrips)
{
    for (const auto& [side, height, written] : {std::tuple{16u, 300u, 300u}, std::tuple{3u, 200u, 108u}}) {
        cBlockModel* model = new cBlockModel(nullptr);
        model->AddRef();
        ASSERT_TRUE(model->Resize(side, height));
        model->SetRotation(2);
        cImageEntry* brick = nullptr;
        ASSERT_TRUE(mImages->FindImageByName(cWQString("brick 01.tga"), &brick));
        BlockRecord block;
        block.Init();
        block.SetKind(1);
        block.word1 = 0x21;
        model->SetFacePrimary(block, 2, brick);
        block.SetLevel(7);
        ASSERT_TRUE(model->InsertBlock({1, 2, 7}, block));
        block.SetLevel(5);
        ASSERT_TRUE(model->InsertBlock({2, 2, 5}, block));

        CloseBuilding();
        mBuilding = new cBuildingFile(&mDisplay);
        mBuilding->AddRef();
        mBuilding->SetImageLibrary(mImages);
        ASSERT_TRUE(mBuilding->Create(Path("made.bld")));
        ASSERT_TRUE(mBuilding->WriteModel(kModelKey, model));
        EXPECT_EQ(model->GetHeightLimit(), written);
        const auto bytes = travonel_test::ReadWholeRecord(*mBuilding, kModelKey);
        ASSERT_TRUE(bytes.has_value());
        const std::string head = cFieldBytes()
                                     .U8(8).U8(2).U8(static_cast<uint8_t>(side)).U8(model->GetPlotClass())
                                     .U8(0xEA).U16(static_cast<uint16_t>(written)).U16(0xEAEA)
                                     .U32(model->GetBlockCount()).U32(0xEAEAEAEA).U32(4).U32(32)
                                     .U32(0xEAEAEAEA).U32(side * side * 4);
        EXPECT_EQ(bytes->substr(0, head.size()), head);

        cBlockModel* back = nullptr;
        ASSERT_TRUE(mBuilding->ReadModel(kModelKey, &back));
        EXPECT_EQ(back->GetGridSide(), side);
        EXPECT_EQ(back->GetPlotClass(), model->GetPlotClass());
        EXPECT_EQ(back->GetHeightLimit(), written);
        EXPECT_EQ(back->GetRotation(), 2);
        ASSERT_EQ(back->GetBlockCount(), model->GetBlockCount());
        for (uint32_t i = 0; i < model->GetBlockCount(); ++i)
            EXPECT_EQ(back->GetRecord(i), model->GetRecord(i)) << i;
        for (uint32_t x = 0; x < side; ++x)
            for (uint32_t y = 0; y < side; ++y)
                EXPECT_EQ(back->GetColumnHead(x, y), model->GetColumnHead(x, y));
        const uint8_t slot = back->GetRecord(back->FindBlockAt({1, 2, 7})).faces[2][0];
        EXPECT_NE(slot, 0);
        EXPECT_EQ(SlotName(back, slot), "brick 01.tga");
        back->Release();
        model->Release();
    }
}

}  // namespace
