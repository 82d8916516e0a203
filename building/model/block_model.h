#pragma once
// cBlockModel: a building as a square grid of columns, each a chain of
// 32-byte block records sorted by level, all held in one fixed pool with a
// free list. Storage and its life (sizing, resetting, the base layer, quiet
// insertion, compaction, shifting, texture counts) are in block_model.cpp;
// placing, removing, face visibility and the edit history in
// block_model_edit.cpp; lines, boxes, texture spans, the layer clipboard,
// face textures, turning and the slice tables in block_model_shapes.cpp.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "building/model/texture_table.h"
#include "foundation/runtime/large_table_block.h"
#include "foundation/text/string_object.h"

class cKXBuffer;
class cKXDisplayInterface;
class cImageEntry;
class cImageLibrary;
class cPaletteEntry;
class cBlockModel;
struct cFaceTextureSet;

// Queued when the history turns the building, so that the view turns with it.
inline constexpr uint32_t kMsgConstructTurnViewNeg = 0x63CC69B0;
inline constexpr uint32_t kMsgConstructTurnViewPos = 0x63CC69B1;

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

    bool IsFull() const { return Kind() == kKindFull; }
    // A full block on no texture span: every side offset is 0.
    static bool IsBareFullBlock(const BlockRecord& block);
    static bool IsUntexturedFullBlock(const BlockRecord& block);
    // Both full, with the same primary slots on the four sides.
    static bool SameSideTextures(const BlockRecord& a, const BlockRecord& b);
    // The span picture of a full block's front face (face 1 + rotation).
    static bool GetFaceImage(const cBlockModel& model, const BlockRecord& block, cFaceTextureSet* set);
    static bool GetFaceImageByID(const cBlockModel& model, uint32_t id, cFaceTextureSet* set);
};
static_assert(sizeof(BlockRecord) == 32);

// Word 0 of a block record from its fields.
constexpr uint32_t PackBlockWord(uint32_t kind, uint32_t rotation, uint32_t level, uint32_t next)
{
    return (rotation & 3) << 30 | (kind & 0xF) << 26 | (level & 0x1FF) << 17 | (next & 0x1FFFF);
}

inline int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

struct GridPos {
    int32_t x = 0, y = 0, z = 0;
    void Clear() { x = y = z = 0; }
    bool operator==(const GridPos&) const = default;
};

// Origin cell, then extent.
struct GridBox {
    int32_t x = 0, y = 0, z = 0;
    int32_t sizeX = 0, sizeY = 0, sizeZ = 0;
    bool Contains(const GridPos& p) const
    {
        // In 64 bits: an origin near the end of the range must not wrap.
        return p.x >= x && p.y >= y && p.z >= z && int64_t{p.x} < int64_t{x} + sizeX &&
               int64_t{p.y} < int64_t{y} + sizeY && int64_t{p.z} < int64_t{z} + sizeZ;
    }
    static bool Contains(const GridPos& p, const GridBox& box) { return box.Contains(p); }
};

// The picture of a texture span: the image as seen from each of the four
// sides with their palette entries (counted), and the span's extent in
// blocks.
struct cFaceTextureSet {
    cImageEntry* images[4] = {nullptr, nullptr, nullptr, nullptr};
    cPaletteEntry* palette[4] = {nullptr, nullptr, nullptr, nullptr};
    uint32_t width = 1, height = 1, depth = 1;

    // Image i (0 to 3) in out; other indices leave out alone.
    void GetImage(uint32_t index, cImageEntry** out) const
    {
        if (index < 4)
            *out = images[index];
    }
    // Releases the four palette entries.
    void Release();
};

// The set of an image entry: its palette entry in the library, the three
// further pictures it names, and the span extent. False, the set untouched,
// without an entry, a library or a palette entry; else whether the width
// and depth are non-zero.
bool FillFaceTextureSet(const cImageLibrary* library, cImageEntry* entry, cFaceTextureSet* set);

// One step of the edit history. A negative undoOp ends a group.
struct HistoryStep {
    int8_t undoOp = 0;
    int8_t redoOp = 0;
    GridPos position;
    uint32_t removedIndex = 0;  // where the step's block copy is stored
};

class cBlockModel {
public:
    static constexpr uint32_t kPoolSize = 131072;
    // Levels are 9 bits (0 to 511), and the grid tables are n x n.
    static constexpr uint32_t kMaxGridSide = 1024;
    static constexpr uint32_t kMaxHeight = 512;
    static constexpr uint32_t kHistorySize = 32767;
    // Recording stops at these steps and stored copies.
    static constexpr uint32_t kHistoryStepLimit = 32766;
    static constexpr uint32_t kHistoryCopyLimit = 32765;

    // History operation codes (by absolute value).
    static constexpr int8_t kOpPutBack = 1;
    static constexpr int8_t kOpRemove = 2;
    static constexpr int8_t kOpTurnBack = 3;
    static constexpr int8_t kOpTurnForward = 4;
    static constexpr int8_t kOpReplace = 7;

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
    // Slots first to end - 1 whose textures a texture list cut short did not
    // give (Resize and Reset forget them).
    void MarkTexturesLost(uint32_t first, uint32_t end);
    // True when a block uses a slot marked lost that no texture has filled
    // since: the building cannot be drawn as it was saved.
    bool UsesLostTexture() const;
    // Quiet placing: no history, no face visibility.
    bool InsertBlock(const GridPos& position, const BlockRecord& block);
    void BuildBaseLayer();
    void CompactPool();
    void ShiftContents(int32_t dx, int32_t dy, int32_t dz);
    void FixOldBaseLayer();
    void RecountTextureUses();
    // What saving does to the model before it is written: a whole base
    // layer, the old tile style upgraded, the blocks without a visible face
    // dropped, the live records packed below the block count (the only ones
    // the writer stores) and the texture uses counted.
    void PrepareForSaving();
    // With one added reference.
    void GetTextureTable(cTextureTable** out);

    // Installs stored blocks into a sized model: the column heads (n x n,
    // row x first), records 0 to count - 1, and for old files the heads
    // again in the second column table. The free list restarts at count;
    // record 0, the null index, is cleared whatever the file held there.
    // False, and the model untouched, unless count fits the pool, every
    // head and link is below count, every level below the height, and each
    // chain rises strictly and shares no record with another.
    bool LoadBlocks(const std::vector<uint32_t>& heads, const std::vector<BlockRecord>& records, bool headsTwice);
    // Lowers the number of levels (the tables keep their size).
    void LimitHeight(uint32_t heightLimit);

    // Placing and removing single blocks, with face visibility and history.
    // The block's level is the position's z.
    bool PlaceBlock(const GridPos& position, const BlockRecord& block);
    bool RemoveBlockAt(const GridPos& position);
    // As RemoveBlockAt with the face mask cleared first and no dirty mark.
    bool RemoveBlockQuiet(const GridPos& position);
    // Removes a full block only when it has the pattern's side textures and
    // lies on the span of the centre (each when given).
    bool RemoveFullBlockIf(const GridPos& position, const BlockRecord* pattern, const GridPos* centre);
    bool ReplaceBlock(const GridPos& position, const BlockRecord& block);
    void UpdateFaceVisibility(const GridPos& position, BlockRecord& block);
    void ReleaseFaceVisibility(const GridPos& position, const BlockRecord& block);
    void RecomputeFaceVisibility();
    void RemoveHiddenBlocks();
    void UpgradeBaseStyle();
    // The block at exactly the position, 0 when none; a full block only
    // when allowFull, and then only a bare one when bareOnly.
    uint32_t FindBlockAt(const GridPos& position, bool allowFull, bool bareOnly) const;

    // The edit history.
    bool BeginHistoryStep();
    bool Undo();
    bool Redo();
    void EndUndoGroup();
    void ClearHistory();
    void ApplyHistoryStep(int8_t code);
    uint32_t GetHistoryPosition() const { return mHistoryPosition; }
    uint32_t GetHistoryCount() const { return mHistoryCount; }
    uint32_t GetRemovedCount() const { return mRemovedCount; }
    // An empty step past the steps made.
    const HistoryStep& GetHistoryStep(uint32_t index) const;

    // Lines and boxes of blocks (corners inclusive).
    bool FillLine(const GridPos& from, const GridPos& to, const BlockRecord& block);
    bool EraseLine(const GridPos& from, const GridPos& to);
    bool FillBox(const GridPos& a, const GridPos& b, const BlockRecord& block);
    bool EraseBox(const GridPos& a, const GridPos& b);
    // Full blocks of one texture span around the centre.
    bool FillBoxShaped(const GridPos& a, const GridPos& b, const GridPos& centre, const BlockRecord& block);
    bool ReplaceInBoxShaped(const GridPos& a, const GridPos& b, const GridPos& centre, const BlockRecord& pattern);
    bool GetSpanCentre(const GridPos& position, GridPos* centre, const BlockRecord& block) const;
    bool MatchesSpanAt(const GridPos& position, const GridPos& centre, const BlockRecord& block) const;
    bool GetSlotTextureSet(uint32_t slot, cFaceTextureSet* set) const;

    // The one-layer clipboard; the slices must hold the box's level.
    void CopyLayer(const GridBox& box);
    void CutLayer(const GridBox& box);
    void PasteLayer(const GridBox& destination);
    void ClearClipboard();
    uint32_t GetClipCount() const { return mClipCount; }
    const GridBox& GetClipBox() const { return mClipBox; }

    // Face textures through the texture table. An entry takes (or finds)
    // its slot, which gains a use; null clears, and the old slot loses one.
    void SetFaceTexture(BlockRecord& block, uint32_t face, cImageEntry* entry, uint8_t parameter);
    void SetFacePrimary(BlockRecord& block, uint32_t face, cImageEntry* entry);
    void SetFaceOverlay(BlockRecord& block, uint32_t face, cImageEntry* entry);
    void SetFaceOverlayParam(BlockRecord& block, uint32_t face, cImageEntry* entry, uint8_t parameter);
    void ClearAllFaceTextures();
    // The pool record itself, for the face-texture setters.
    BlockRecord& EditRecord(uint32_t index) { return mPool[index]; }

    // A quarter turn of the whole building (positive direction: forward).
    bool Rotate(int32_t direction);

    // A new model (no reference held yet) for drawing this one's building
    // beside it: the columns and the records they chain, the grid and the
    // settings, sharing the texture table (counted) and the image library.
    // It may be turned and drawn, never edited: no preview, no free records,
    // no clipboard, and it keeps no history. Null when the storage cannot be
    // had.
    cBlockModel* MakeDrawingCopy() const;
    bool IsDrawingCopy() const { return mDrawingCopy; }

    // Per shape x 4 + rotation, three corner masks (table 0 to 2).
    void BuildShapeFaceMasks();
    uint8_t GetFaceMask(uint32_t table, uint32_t index) const { return mFaceMasks[table][index]; }
    void BuildSliceTables(const GridBox& box, const GridPos& cursor);
    void BuildSliceTables16(const GridBox& box, const GridPos& cursor);
    void MarkColumnsDirty(const GridBox& box);
    uint32_t GetSliceAbove(uint32_t x, uint32_t y) const { return mSliceAbove[Cell(x, y)]; }
    uint32_t GetSliceLevel(uint32_t x, uint32_t y) const { return mSliceLevel[Cell(x, y)]; }
    uint32_t GetSliceAlongX(uint32_t x, uint32_t z) const { return mSliceAlongX[size_t{x} * mHeightLimit + z]; }
    uint32_t GetSliceAlongY(uint32_t y, uint32_t z) const { return mSliceAlongY[size_t{y} * mHeightLimit + z]; }

    // The library that span pictures and their palette entries come from
    // (not counted; null leaves every full block without a span picture).
    void SetImageLibrary(const cImageLibrary* library) { mImageLibrary = library; }
    const cImageLibrary* GetImageLibrary() const { return mImageLibrary; }
    cTextureTable* PeekTextureTable() const { return mTextureTable; }

    // Reading the storage.
    bool IsAllocated() const { return mAllocated != 0; }
    uint8_t GetPlotClass() const { return mPlotClass; }
    void SetPlotClass(uint8_t plotClass) { mPlotClass = plotClass; }
    uint32_t GetGridSide() const { return mGridSide; }
    uint32_t GetHeightLimit() const { return mHeightLimit; }
    uint32_t GetMaxLevel() const { return mMaxLevel; }
    uint32_t GetBlockCount() const { return mBlockCount; }
    uint32_t GetFreeHead() const { return mFreeHead; }
    uint32_t GetFaceCount() const { return mFaceCount; }
    uint32_t GetHiddenFaceCount() const { return mHiddenFaceCount; }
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
    uint32_t FindBlockAt(const GridPos& position) const { return FindBlockAt(position, true, false); }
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
    struct DrawingCopy {};
    cBlockModel(const cBlockModel& source, DrawingCopy);
    // The model's one table entry: Release destroys it through it, as code
    // built apart from ours does.
    virtual ~cBlockModel();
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
    bool FreeListShort() const { return mPool[mFreeHead].Next() == 0; }
    // One step along a column chain: the next record, or 0 once the walk
    // has visited as many records as the pool holds, so that a damaged link
    // cannot make it endless.
    uint32_t NextInChain(uint32_t index, uint32_t& steps) const
    {
        return ++steps < kPoolSize ? mPool[index].Next() : 0;
    }
    // The three passes that make room when the free list runs short.
    void MakeRoom();
    // The column walk: cur is the first block at or above z, prev the one
    // before it (0 at the head).
    void WalkColumn(const GridPos& p, uint32_t* prev, uint32_t* cur) const;
    uint32_t TakeFreeRecord();
    void LinkAfter(const GridPos& p, uint32_t prev, uint32_t record);
    void Unlink(const GridPos& p, uint32_t prev, uint32_t record);
    bool RemoveAt(const GridPos& p, bool quiet);
    bool RecordStep(int8_t undoOp, int8_t redoOp, const GridPos& p, const BlockRecord* copy);
    // Hides (or shows) face bit j of a mask, keeping the hidden count.
    void SetFaceHidden(uint32_t& mask, uint32_t face, bool hidden);
    void SetFaceSlot(BlockRecord& block, uint32_t face, uint32_t index, cImageEntry* entry,
                     const uint8_t* parameter);
    void SpanOffsets(const GridPos& p, const GridPos& centre, uint8_t s[4], uint8_t v[4]) const;
    // The cells between two corners, each axis ordered and clipped to the
    // grid; false when nothing is left.
    bool ClipBox(GridPos a, GridPos b, GridPos* lo, GridPos* hi) const;
    // The columns of a box on the grid (z of lo and hi is 0).
    bool BoxColumns(const GridBox& box, GridPos* lo, GridPos* hi) const;
    void TurnColumn(uint32_t x, uint32_t y, uint32_t quarter);
    void DropUse(uint32_t slot);

    cKXDisplayInterface* mDisplay;  // not counted
    uint8_t mAllocated = 0;
    uint8_t mPlotClass = 2;
    // The two default texts are the game's strings 0x1D1 and 0x1D2 of group
    // 0x63DE4715 (empty without them), read by the constructor.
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
    // A whole pool is the kept large-table block when that is free.
    using RecordPool = std::vector<BlockRecord, LargeTableAllocator<BlockRecord>>;
    static_assert(sizeof(BlockRecord) * kPoolSize <= kLargeTableBytes);
    RecordPool mPool;
    std::vector<uint32_t> mColumns;     // [x][y] head of each chain
    std::vector<uint32_t> mSliceAbove;  // [x][y]
    std::vector<uint32_t> mSliceLevel;  // [x][y]
    std::vector<uint32_t> mSliceAlongX; // [x][z]
    std::vector<uint32_t> mSliceAlongY; // [y][z]
    std::vector<uint32_t> mClipboard;   // [x][y] records of the copied layer
    std::vector<uint8_t> mDirty;        // [x][y]
    GridBox mClipBox;
    uint32_t mClipCount = 0;
    uint8_t mFaceMasks[3][64] = {};
    uint32_t mFaceCount = 0;
    uint32_t mHiddenFaceCount = 0;
    uint8_t mModified = 0;
    cWQString mRegistrationCode;
    uint32_t mBuildingID = 0;
    cTextureTable* mTextureTable;  // one reference
    std::array<bool, kTextureSlotCount> mLostTextures{};
    uint8_t mApplyingHistory = 0;
    bool mDrawingCopy = false;
    std::vector<HistoryStep> mHistory;       // kHistorySize steps, or none before the first
    uint32_t mHistoryPosition = 0;           // steps in effect
    // Steps recorded (the end of the redo tail). A count rather than the
    // last index, so that an empty history and one of a single step differ.
    uint32_t mHistoryCount = 0;
    std::vector<BlockRecord> mRemovedBlocks;  // kHistorySize copies, made with the steps
    uint32_t mRemovedCount = 0;
    const cImageLibrary* mImageLibrary = nullptr;  // not counted
    uint32_t mRefCount = 0;
};
