#pragma once
// cBlockModel: a building as a square grid of columns, each a chain of
// 32-byte block records sorted by level, all held in one fixed pool with a
// free list. This file holds the storage and its life: sizing, resetting,
// the base layer, quiet insertion, compaction, shifting and texture counts.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "building/texture_table.h"
#include "foundation/string_object.h"

class cKXBuffer;
class cKXDisplayInterface;
class cImageEntry;

// One block, the unit of the pool. Word 0: bits 0-16 the next record of
// the column (0 ends it), 17-25 the level (511 marks a free record), 26-29
// the shape kind, 30-31 the rotation. Word 1: the visible-face mask (bit 8
// marks a block for removal). Six faces of {primary slot, primary
// parameter, overlay slot, overlay parameter}.
struct BlockRecord {
    static constexpr uint32_t kFreeLevel = 511;
    static constexpr uint32_t kKindCube = 0;
    static constexpr uint32_t kKindBaseTile = 8;
    static constexpr uint32_t kKindFull = 15;

    uint32_t word0 = kFreeLevel << 17;
    uint32_t word1 = 0xFF;
    uint8_t faces[6][4] = {};

    // All zero but level 511 and word 1 = 0xFF.
    void Init() { *this = BlockRecord(); }
    void Reset() { Init(); }

    uint32_t Next() const { return word0 & 0x1FFFF; }
    uint32_t Level() const { return (word0 >> 17) & 0x1FF; }
    uint32_t Kind() const { return (word0 >> 26) & 0xF; }
    uint32_t Rotation() const { return word0 >> 30; }
    void SetNext(uint32_t next) { word0 = (word0 & ~0x1FFFFu) | (next & 0x1FFFF); }
    void SetLevel(uint32_t level) { word0 = (word0 & ~(0x1FFu << 17)) | (level & 0x1FF) << 17; }
    void SetKind(uint32_t kind) { word0 = (word0 & ~(0xFu << 26)) | (kind & 0xF) << 26; }
    void SetRotation(uint32_t rotation) { word0 = (word0 & 0x3FFFFFFFu) | (rotation & 3) << 30; }

    bool operator==(const BlockRecord& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};
static_assert(sizeof(BlockRecord) == 32);

// Word 0 of a block record from its fields.
constexpr uint32_t PackBlockWord(uint32_t kind, uint32_t rotation, uint32_t level, uint32_t next)
{
    return (rotation & 3) << 30 | (kind & 0xF) << 26 | (level & 0x1FF) << 17 | (next & 0x1FFFF);
}

struct GridPos {
    int32_t x = 0, y = 0, z = 0;
    void Clear() { x = y = z = 0; }
};

// Origin cell, then extent.
struct GridBox {
    int32_t x = 0, y = 0, z = 0;
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    bool Contains(const GridPos& p) const
    {
        return p.x >= x && p.y >= y && p.z >= z && p.x < x + sizeX && p.y < y + sizeY && p.z < z + sizeZ;
    }
};

class cBlockModel {
public:
    static constexpr uint32_t kPoolSize = 131072;
    // Levels are 9 bits with 511 reserved, and the grid tables are n x n.
    static constexpr uint32_t kMaxGridSide = 1024;
    static constexpr uint32_t kMaxHeight = 511;

    // display makes the preview image; null leaves the model without one.
    explicit cBlockModel(cKXDisplayInterface* display);
    cBlockModel(const cBlockModel&) = delete;
    cBlockModel& operator=(const cBlockModel&) = delete;

    uint32_t AddRef() { return ++mRefCount; }
    uint32_t Release();

    // (0, 0) frees the storage. Otherwise sizes the grid, resets it and
    // lays the base layer.
    bool Resize(uint32_t gridSide, uint32_t heightLimit);
    void Reset();
    // The highest level of any block, limited by the plot class.
    uint32_t GetHeight() const;
    uint32_t CountUsedTextures() const;
    uint32_t CountCustomTextures() const;
    // Quiet placing: no history, no face visibility.
    bool InsertBlock(const GridPos& position, const BlockRecord& block);
    void BuildBaseLayer();
    void CompactPool();
    void ShiftContents(int32_t dx, int32_t dy, int32_t dz);
    void FixOldBaseLayer();
    void RecountTextureUses();
    // With one added reference.
    void GetTextureTable(cTextureTable** out);

    // Installs stored blocks into a sized model: the column heads (n x n,
    // row x first), records 0 to count - 1, and for old files the heads
    // again in the second column table. The free list restarts at count.
    // False, and the model untouched, unless count fits the pool, every
    // head and link is below count, every level below the height, and each
    // chain rises strictly and shares no record with another.
    bool LoadBlocks(const std::vector<uint32_t>& heads, const std::vector<BlockRecord>& records, bool headsTwice);
    // Lowers the number of levels (the tables keep their size).
    void LimitHeight(uint32_t heightLimit);

    // The primary slot of a face: an entry takes (or finds) its slot and
    // gains a use; null clears the slot, which loses one use.
    void SetFacePrimary(BlockRecord& block, uint32_t face, cImageEntry* entry);

    // Reading the storage.
    bool IsAllocated() const { return mAllocated != 0; }
    uint8_t GetPlotClass() const { return mPlotClass; }
    void SetPlotClass(uint8_t plotClass) { mPlotClass = plotClass; }
    uint32_t GetGridSide() const { return mGridSide; }
    uint32_t GetHeightLimit() const { return mHeightLimit; }
    uint32_t GetMaxLevel() const { return mMaxLevel; }
    uint32_t GetBlockCount() const { return mBlockCount; }
    uint32_t GetFreeHead() const { return mFreeHead; }
    const GridBox& GetBounds() const { return mBounds; }
    uint8_t GetRotation() const { return mRotation; }
    void SetRotation(uint8_t rotation) { mRotation = rotation & 3; }
    std::array<uint8_t, 4>& Settings() { return mSettings; }
    bool IsModified() const { return mModified != 0; }
    void ClearModified() { mModified = 0; }
    bool IsDirty(uint32_t x, uint32_t y) const { return mDirty[Cell(x, y)] != 0; }
    void ClearDirty() { std::fill(mDirty.begin(), mDirty.end(), 0); }
    uint32_t GetColumnHead(uint32_t x, uint32_t y) const { return mColumns[Cell(x, y)]; }
    const BlockRecord& GetRecord(uint32_t index) const { return mPool[index]; }
    // The pool index of the block at exactly the position, 0 when none.
    uint32_t FindBlockAt(const GridPos& position) const;
    cKXBuffer* GetPreview() const { return mPreview; }

    // The building's info as the model keeps it (the info record's mirror).
    cWQString& Text1() { return mText1; }
    cWQString& Text2() { return mText2; }
    cWQString& Text3() { return mText3; }
    cWQString& RegistrationCode() { return mRegistrationCode; }
    uint32_t GetNumberA() const { return mNumberA; }
    void SetNumberA(uint32_t value) { mNumberA = value; }
    uint32_t GetNumberB() const { return mNumberB; }
    void SetNumberB(uint32_t value) { mNumberB = value; }
    uint32_t GetBuildingID() const { return mBuildingID; }
    void SetBuildingID(uint32_t value) { mBuildingID = value; }

private:
    ~cBlockModel();
    size_t Cell(uint32_t x, uint32_t y) const { return size_t{x} * mGridSide + y; }
    bool Inside(const GridPos& p) const
    {
        return p.x >= 0 && p.y >= 0 && p.z >= 0 && static_cast<uint32_t>(p.x) < mGridSide &&
               static_cast<uint32_t>(p.y) < mGridSide && static_cast<uint32_t>(p.z) < mHeightLimit;
    }
    void FreeStorage();
    // Puts a record at the head of the free list.
    void FreeRecord(uint32_t index);
    void FreeChain(uint32_t head);
    void EmptyClipboard();
    // Unlinks and frees the block at exactly the position.
    bool RemoveBlockQuiet(const GridPos& position);
    bool FreeListShort() const { return mPool[mFreeHead].Next() == 0; }

    cKXDisplayInterface* mDisplay;  // not counted
    uint8_t mAllocated = 0;
    uint8_t mPlotClass = 2;
    // The two default texts come from the game's string table (group
    // 0x63DE4715, instances 0x1D1 and 0x1D2) where the caller sets them.
    cWQString mText1;
    cWQString mText2;
    cWQString mText3;
    uint32_t mNumberA = 0;  // set by the info copy and the file reader
    std::array<uint8_t, 4> mSettings{2, 0, 28, 0};
    uint32_t mNumberB = 0;
    cKXBuffer* mPreview = nullptr;  // one reference
    uint32_t mGridSide = 0;
    uint32_t mHeightLimit = 0;
    uint32_t mMaxLevel = 0;
    uint32_t mBlockCount = 0;
    GridBox mBounds;
    uint8_t mRotation = 0;
    uint32_t mFreeHead = 0;
    std::vector<BlockRecord> mPool;
    std::vector<uint32_t> mColumns;     // [x][y] head of each chain
    std::vector<uint32_t> mSliceAbove;  // [x][y]
    std::vector<uint32_t> mSliceLevel;  // [x][y]
    std::vector<uint32_t> mSliceAlongX; // [x][z]
    std::vector<uint32_t> mSliceAlongY; // [y][z]
    std::vector<uint32_t> mClipboard;   // [x][y] records of the copied layer
    std::vector<uint8_t> mDirty;        // [x][y]
    uint32_t mClipCount = 0;
    uint32_t mFaceCount = 0;
    uint32_t mHiddenFaceCount = 0;
    uint8_t mModified = 0;
    cWQString mRegistrationCode;
    uint32_t mBuildingID = 0;
    cTextureTable* mTextureTable;  // one reference
    uint32_t mRefCount = 0;
};
