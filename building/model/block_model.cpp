/*
 * Stores a building's blocks as linked chains, one per grid column and ordered by rising level,
 * whose links are indices into a single record pool with 0 as the end mark. Resize allocates the
 * pool and tables, Reset links the free records, and InsertBlock moves records from that free list
 * into the chains. CompactPool, ShiftContents and LoadBlocks rewrite the chains in bulk, then mark
 * columns dirty so that tables derived from them are rebuilt. PrepareForSaving runs the cleanup
 * steps in a fixed order, and MakeDrawingCopy takes a snapshot that shares the texture table.
 */
#include "building/model/block_model.h"

#include <algorithm>
#include <new>

#include "building/model/image_library.h"
#include "graphics/display/display_system.h"
#include "resources/kinds/string_resource.h"

namespace {

// The game's strings that name a building until its info says otherwise.
constexpr uint32_t kDefaultTextGroup = 0x63DE4715;
constexpr uint32_t kDefaultText1 = 0x1D1;
constexpr uint32_t kDefaultText2 = 0x1D2;

}  // namespace

// Starts without a grid: the pool stays empty until Resize fills it, and the editing methods test
// mPool.empty() before they touch a chain. The reference taken on the texture table is given back
// in the destructor.
cBlockModel::cBlockModel(cKXDisplayInterface* display)
    : mDisplay(display),
      mText1(cKXStringResRef(kDefaultText1, kDefaultTextGroup).GetText()),
      mText2(cKXStringResRef(kDefaultText2, kDefaultTextGroup).GetText()),
      mTextureTable(new cTextureTable())
{
    mTextureTable->AddRef();
}

cBlockModel::~cBlockModel()
{
    FreeStorage();
    mTextureTable->Release();
}

uint32_t cBlockModel::Release()
{
    // The count is kept in a local because the member is gone once the object deletes itself.
    const uint32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

// Swapping with an empty temporary gives the memory back at once, which clear() does not promise.
// The preview pointer is nulled after its release because this runs again from the destructor
// after any Resize.
void cBlockModel::FreeStorage()
{
    for (auto* table : {&mColumns, &mSliceAbove, &mSliceLevel, &mSliceAlongX, &mSliceAlongY, &mClipboard})
        std::vector<uint32_t>().swap(*table);
    std::vector<uint8_t>().swap(mDirty);
    RecordPool().swap(mPool);
    if (mPreview != nullptr)
        mPreview->Release();
    mPreview = nullptr;
    mAllocated = 0;
}

// The old contents are dropped before the arguments are checked, so a false answer does not bring
// them back. Two zeros are a valid request for no storage and answer true; a single zero is
// refused.
bool cBlockModel::Resize(uint32_t gridSide, uint32_t heightLimit)
{
    FreeStorage();
    mLostTextures.fill(false);
    if (gridSide == 0 && heightLimit == 0)
        return true;
    if (gridSide == 0 || heightLimit == 0 || gridSide > kMaxGridSide || heightLimit > kMaxHeight)
        return false;
    mBounds = {0, 0, 0, static_cast<int32_t>(gridSide), static_cast<int32_t>(gridSide),
               static_cast<int32_t>(heightLimit)};
    mGridSide = gridSide;
    mHeightLimit = heightLimit;
    // GetHeight uses this class to choose its cap: a side of 24 gives 24 / 8 = 3 and so a cap of
    // 108.
    mPlotClass = static_cast<uint8_t>(static_cast<uint8_t>(gridSide) / 8);
    const size_t cells = size_t{gridSide} * gridSide;
    try {
        BlockRecord zero;
        zero.word0 = zero.word1 = 0;
        mPool.assign(kPoolSize, zero);
        for (auto* table : {&mColumns, &mSliceAbove, &mSliceLevel, &mClipboard})
            table->assign(cells, 0);
        mSliceAlongX.assign(size_t{gridSide} * heightLimit, 0);
        mSliceAlongY.assign(size_t{gridSide} * heightLimit, 0);
        mDirty.assign(cells, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The preview is optional: without a display, or when the buffer cannot be made or locked,
    // Resize still succeeds.
    if (mDisplay != nullptr && mDisplay->CreateBuffer(&mPreview) && mPreview != nullptr) {
        cKXPixelFormat format;
        mDisplay->GetPixelFormat(&format);
        if (mPreview->Init(200, 200, format, nullptr, 0, 1, 0) && mPreview->Lock(kKXLockPixels)) {
            uint8_t* bits = static_cast<uint8_t*>(mPreview->GetBits());
            // Cleared row by row, since the pitch may be wider than the 200 pixels of a row.
            for (uint32_t y = 0; y < 200; ++y)
                std::memset(bits + size_t{mPreview->GetPitch()} * y, 0, size_t{200} * mPreview->GetBytesPerPixel());
            mPreview->Unlock(kKXLockPixels);
        }
    }
    // Reset has to come first: BuildBaseLayer goes through InsertBlock, which takes its records
    // from the free list linked here.
    Reset();
    BuildBaseLayer();
    mAllocated = 1;
    return true;
}

void cBlockModel::Reset()
{
    if (mPool.empty())
        return;
    mBounds = {0, 0, 0, static_cast<int32_t>(mGridSide), static_cast<int32_t>(mGridSide),
               static_cast<int32_t>(mHeightLimit)};
    // Links records 1 to kPoolSize - 1 into the free list in index order, the last one ending it
    // with 0. Old chains need no walk, as the column heads are simply zeroed below.
    mFreeHead = 1;
    mPool[0].SetNext(0);
    mPool[0].SetLevel(0);
    for (uint32_t i = 1; i < kPoolSize - 1; ++i) {
        mPool[i].SetNext(i + 1);
        mPool[i].SetLevel(BlockRecord::kFreeLevel);
    }
    mPool[kPoolSize - 1].Init();
    mPool[kPoolSize - 1].SetNext(0);
    std::fill(mColumns.begin(), mColumns.end(), 0);
    std::fill(mClipboard.begin(), mClipboard.end(), 0);
    std::fill(mSliceLevel.begin(), mSliceLevel.end(), 0);
    std::fill(mDirty.begin(), mDirty.end(), 1);
    mMaxLevel = 1;
    // The count includes the null record, so an empty building has 1 and a building of three
    // blocks has 4. In a compacted pool it is therefore also the index of the first free record.
    mBlockCount = 1;
    mFaceCount = mHiddenFaceCount = 0;
    mClipCount = 0;
    mLostTextures.fill(false);
    ClearHistory();
}

// Answers the highest level in use, not a number of layers: a building with nothing but its base
// layer gives 0. Classes 1 to 5 cap the result, while class 0 and those above 5 leave it as found.
uint32_t cBlockModel::GetHeight() const
{
    uint32_t height = 0;
    for (uint32_t head : mColumns)
        for (uint32_t i = head, steps = 0; i != 0; i = NextInChain(i, steps))
            height = std::max(height, mPool[i].Level());
    static constexpr uint32_t kLimits[6] = {0, 28, 64, 108, 144, 144};
    if (mPlotClass >= 1 && mPlotClass <= 5)
        height = std::min(height, kLimits[mPlotClass]);
    return height;
}

// Trusts the use counts held by the table and does not look at the blocks; RecountTextureUses
// brings those counts in line with them.
uint32_t cBlockModel::CountUsedTextures() const
{
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < kTextureSlotCount; ++slot)
        count += mTextureTable->GetUseCount(slot) != 0 ? 1 : 0;
    return count;
}

// The range is half open and clipped to the table: first 0 and end 4 mark slots 1, 2 and 3.
void cBlockModel::MarkTexturesLost(uint32_t first, uint32_t end)
{
    end = std::min(end, kTextureSlotCount);
    // Slot 0 is no texture: nothing to lose.
    for (uint32_t slot = std::max(first, 1u); slot < end; ++slot)
        mLostTextures[slot] = true;
}

bool cBlockModel::UsesLostTexture() const
{
    // A mark alone is not enough. A slot that has an entry again, or that no face uses, stops
    // counting although its mark stays set.
    for (uint32_t slot = 1; slot < kTextureSlotCount; ++slot)
        if (mLostTextures[slot] && mTextureTable->GetEntry(slot) == nullptr && mTextureTable->GetUseCount(slot) != 0)
            return true;
    return false;
}

uint32_t cBlockModel::CountCustomTextures() const
{
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < kTextureSlotCount; ++slot) {
        const cImageEntry* entry = mTextureTable->GetEntry(slot);
        count += entry != nullptr && entry->IsCustomKind() ? 1 : 0;
    }
    return count;
}

bool cBlockModel::InsertBlock(const GridPos& p, const BlockRecord& block)
{
    if (mPool.empty() || !Inside(p))
        return false;
    BlockRecord b = block;  // before making room, which moves pool records
    if (FreeListShort()) {
        MakeRoom();
        if (FreeListShort())
            return false;
    }
    if (b.Kind() == BlockRecord::kKindCube)
        b.SetRotation(mRotation);
    // The walk starts after MakeRoom because prev and cur are pool indices, which moving the
    // records would make stale. With levels 0 and 3 in the column and p.z = 2, prev ends on level
    // 0 and cur on level 3, so the new record goes between them.
    const size_t cell = Cell(p.x, p.y);
    uint32_t prev = 0, cur = mColumns[cell];
    for (uint32_t steps = 0; cur != 0 && mPool[cur].Level() < static_cast<uint32_t>(p.z);) {
        prev = cur;
        cur = NextInChain(cur, steps);
    }
    if (cur != 0 && mPool[cur].Level() == static_cast<uint32_t>(p.z)) {
        // Taking over the old link keeps the rest of the chain attached, and also stops a
        // differing link from making two otherwise equal blocks compare as different.
        b.SetNext(mPool[cur].Next());
        if (b == mPool[cur])
            return false;
        mPool[cur] = b;
    } else {
        const uint32_t record = mFreeHead;
        // The free list must advance before the record is overwritten, since its link is the sole
        // path to the remaining free records.
        mFreeHead = mPool[record].Next();
        b.SetNext(cur);
        mPool[record] = b;
        if (prev != 0)
            mPool[prev].SetNext(record);
        else
            mColumns[cell] = record;
        ++mBlockCount;
    }
    mMaxLevel = std::max(mMaxLevel, b.Level());
    mDirty[cell] = 1;
    mModified = 1;
    return true;
}

// Fills just the columns that lack a block at level 0, so calling it again changes nothing in a
// complete layer. Looking at the head is enough because chains rise by level.
void cBlockModel::BuildBaseLayer()
{
    if (mPool.empty())
        return;
    const bool tiles = mSettings[0] < 2;
    for (uint32_t x = 0; x < mGridSide; ++x) {
        for (uint32_t y = 0; y < mGridSide; ++y) {
            const uint32_t head = mColumns[Cell(x, y)];
            if (head != 0 && mPool[head].Level() == 0)
                continue;
            BlockRecord base;
            base.SetLevel(0);
            base.SetKind(tiles ? BlockRecord::kKindBaseTile : BlockRecord::kKindCube);
            for (uint32_t face = 0; face < (tiles ? 1u : 5u); ++face)
                SetFacePrimary(base, face, nullptr);
            InsertBlock({static_cast<int32_t>(x), static_cast<int32_t>(y), 0}, base);
        }
    }
}

// Pushes the record on the front of the free list. Unhooking it from its chain and lowering
// mBlockCount are left to the caller.
void cBlockModel::FreeRecord(uint32_t index)
{
    mPool[index].Init();
    mPool[index].SetNext(mFreeHead);
    mFreeHead = index;
}

void cBlockModel::FreeChain(uint32_t head)
{
    for (uint32_t steps = 0; head != 0;) {
        // The next index is read first, because FreeRecord points this record's link at the free
        // list.
        const uint32_t next = NextInChain(head, steps);
        FreeRecord(head);
        --mBlockCount;
        head = next;
    }
}

void cBlockModel::CompactPool()
{
    if (mPool.empty())
        return;
    // Clipboard records are not copied into the new pool, so the clipboard has to be emptied
    // before their indices lose their meaning.
    ClearClipboard();
    // Columns x outer, y inner, each chain by ascending level: the live
    // records become the run 1, 2, 3, ... and the rest the free list.
    RecordPool compacted(kPoolSize);
    compacted[0] = mPool[0];
    uint32_t next = 1;
    for (uint32_t x = 0; x < mGridSide; ++x) {
        for (uint32_t y = 0; y < mGridSide; ++y) {
            uint32_t& head = mColumns[Cell(x, y)];
            if (head == 0)
                continue;
            // Never more records than the pool holds, however the links run.
            if (next >= kPoolSize) {
                head = 0;
                continue;
            }
            const uint32_t first = next;
            for (uint32_t i = head, steps = 0; i != 0 && next < kPoolSize; i = NextInChain(i, steps)) {
                compacted[next] = mPool[i];
                // Links are renumbered to the neighbour in the run. A column of two blocks
                // followed by a column of one gives 1 to 2 to 0, then 3 to 0; the free list starts
                // at 4 and mBlockCount becomes 4.
                compacted[next].SetNext(mPool[i].Next() != 0 && next + 1 < kPoolSize ? next + 1 : 0);
                ++next;
            }
            head = first;
        }
    }
    mBlockCount = next;
    for (uint32_t i = next; i < kPoolSize; ++i) {
        compacted[i].Init();
        compacted[i].SetNext(i + 1 < kPoolSize ? i + 1 : 0);
    }
    // A full pool leaves no free record: head 0 reads as a short list.
    mFreeHead = next < kPoolSize ? next : 0;
    mPool.swap(compacted);
    // Slice tables hold pool indices: they are rebuilt from dirty columns.
    std::fill(mSliceAbove.begin(), mSliceAbove.end(), 0);
    std::fill(mSliceLevel.begin(), mSliceLevel.end(), 0);
    std::fill(mSliceAlongX.begin(), mSliceAlongX.end(), 0);
    std::fill(mSliceAlongY.begin(), mSliceAlongY.end(), 0);
    std::fill(mDirty.begin(), mDirty.end(), 1);
}

// Offsets name where contents come from, so a positive dx moves them towards lower x and a
// positive dz lowers them. An x or y offset as large as the bounds moves nothing along that axis.
// Levels are not clamped, so the caller must keep them in range.
void cBlockModel::ShiftContents(int32_t dx, int32_t dy, int32_t dz)
{
    if (mPool.empty())
        return;
    const int32_t x0 = mBounds.x, y0 = mBounds.y, sx = mBounds.sizeX, sy = mBounds.sizeY;
    // Column (x, y) takes the chain of (x + dx, y + dy) along one axis at a
    // time; a chain that would be overwritten goes back to the free list.
    auto move = [&](int32_t toX, int32_t toY, int32_t fromX, int32_t fromY) {
        uint32_t& to = mColumns[Cell(toX, toY)];
        uint32_t& from = mColumns[Cell(fromX, fromY)];
        FreeChain(to);
        to = from;
        from = 0;
    };
    if (dx != 0 && std::abs(dx) < sx) {
        const int32_t n = sx - std::abs(dx);
        for (int32_t i = 0; i < n; ++i) {
            // The order keeps a source column from being overwritten before it is read. With sx =
            // 4 and dx = 1 the moves are 0 from 1, 1 from 2, 2 from 3, leaving column 3 empty;
            // with dx = -1 they run 3 from 2, 2 from 1, 1 from 0.
            const int32_t x = dx > 0 ? x0 + i : x0 + sx - 1 - i;
            for (int32_t y = y0; y < y0 + sy; ++y)
                move(x, y, x + dx, y);
        }
    }
    if (dy != 0 && std::abs(dy) < sy) {
        const int32_t n = sy - std::abs(dy);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t y = dy > 0 ? y0 + i : y0 + sy - 1 - i;
            for (int32_t x = x0; x < x0 + sx; ++x)
                move(x, y, x, y + dy);
        }
    }
    for (int32_t x = x0; x < x0 + sx; ++x) {
        for (int32_t y = y0; y < y0 + sy; ++y) {
            for (uint32_t i = mColumns[Cell(x, y)], steps = 0; i != 0; i = NextInChain(i, steps))
                mPool[i].SetLevel(static_cast<uint32_t>(static_cast<int32_t>(mPool[i].Level()) - dz));
            mDirty[Cell(x, y)] = 1;
        }
    }
    mModified = 1;
}

// Raises the whole building one level, lays a new base under it, then folds former base tiles into
// that base. The shift must come first, or BuildBaseLayer would find level 0 occupied. Other
// blocks stay one level higher than before.
void cBlockModel::FixOldBaseLayer()
{
    ShiftContents(0, 0, -1);
    BuildBaseLayer();
    for (uint32_t x = 0; x < mGridSide; ++x) {
        for (uint32_t y = 0; y < mGridSide; ++y) {
            const uint32_t head = mColumns[Cell(x, y)];
            if (head == 0)
                continue;
            uint32_t above = head;
            for (uint32_t steps = 0; above != 0 && mPool[above].Level() == 0;)
                above = NextInChain(above, steps);
            if (above == 0 || mPool[above].Kind() != BlockRecord::kKindBaseTile)
                continue;
            // The tile's first face, with its two texture slots, is saved into the new base block
            // before the tile is removed.
            std::memcpy(mPool[head].faces[0], mPool[above].faces[0], 4);
            RemoveBlockAt({static_cast<int32_t>(x), static_cast<int32_t>(y), 1});
        }
    }
}

// Counts from zero, so stale numbers vanish and an empty pool sets all slots to 0. Bytes 0 and 2
// of a face are texture slots; a face with the same slot in both adds two uses. Clipboard blocks
// are not counted.
void cBlockModel::RecountTextureUses()
{
    std::array<uint32_t, kTextureSlotCount> counts{};
    if (!mPool.empty()) {
        for (int32_t x = mBounds.x; x < mBounds.x + mBounds.sizeX; ++x)
            for (int32_t y = mBounds.y; y < mBounds.y + mBounds.sizeY; ++y)
                for (uint32_t i = mColumns[Cell(x, y)], steps = 0; i != 0; i = NextInChain(i, steps))
                    for (const auto& face : mPool[i].faces) {
                        ++counts[face[0]];
                        ++counts[face[2]];
                    }
    }
    for (uint32_t slot = 0; slot < kTextureSlotCount; ++slot)
        mTextureTable->SetUseCount(slot, counts[slot]);
}

// Works on the live building: the clipboard is emptied and pool indices held from before become
// stale. Hidden blocks go before compaction so that their records join the free list, and the
// recount comes last so that it sees just the faces that remain.
void cBlockModel::PrepareForSaving()
{
    BuildBaseLayer();
    // Upgraded first: the faces are then those of the blocks as they are
    // written, and saving the building again finds nothing to change.
    UpgradeBaseStyle();
    RemoveHiddenBlocks();
    CompactPool();
    RecountTextureUses();
}

// The caller receives its own reference and has to release it.
void cBlockModel::GetTextureTable(cTextureTable** out)
{
    mTextureTable->AddRef();
    *out = mTextureTable;
}

// Takes chains whose indices refer to `records`, with entry 0 as the null record. All checks run
// before the first write, so a refusal leaves the current building as it was. Heads must match the
// grid set by Resize, one per cell.
bool cBlockModel::LoadBlocks(const std::vector<uint32_t>& heads, const std::vector<BlockRecord>& records,
                             bool headsTwice)
{
    const size_t count = records.size();
    const size_t cells = size_t{mGridSide} * mGridSide;
    if (mPool.empty() || count > kPoolSize || heads.size() != cells)
        return false;
    // Every chain is walked once against a mark per record, so a cycle or
    // a record claimed twice ends the walk.
    std::vector<uint8_t> seen(count, 0);
    for (uint32_t head : heads) {
        uint32_t previousLevel = 0;
        bool first = true;
        for (uint32_t i = head; i != 0; i = records[i].Next()) {
            if (i >= count || seen[i] != 0)
                return false;
            seen[i] = 1;
            const uint32_t level = records[i].Level();
            // Levels must rise strictly within a column, as InsertBlock relies on that order. The
            // `first` flag lets a chain begin at level 0, which would otherwise fail against the
            // initial previousLevel of 0.
            if (level >= mHeightLimit || (!first && level <= previousLevel))
                return false;
            previousLevel = level;
            first = false;
        }
    }
    std::copy(records.begin(), records.end(), mPool.begin());
    // Record 0 is the null index, never a block: whatever the file held
    // there must not read as the head of the free list of a full pool.
    mPool[0] = BlockRecord();
    mPool[0].word0 = mPool[0].word1 = 0;
    for (size_t i = std::max<size_t>(count, 1); i < kPoolSize; ++i) {
        mPool[i].Init();
        mPool[i].SetNext(i + 1 < kPoolSize ? static_cast<uint32_t>(i + 1) : 0);
    }
    std::copy(heads.begin(), heads.end(), mColumns.begin());
    // Records held by the clipboard are overwritten: it holds none now.
    std::fill(mClipboard.begin(), mClipboard.end(), 0);
    mClipCount = 0;
    if (headsTwice)
        std::copy(heads.begin(), heads.end(), mSliceAbove.begin());
    // Four records, the null one included, give a count of 4 and a free list starting at 4. An
    // empty file gives 1 for both, as after Reset.
    mBlockCount = static_cast<uint32_t>(std::max<size_t>(count, 1));
    // A full pool leaves no free record: head 0 reads as a short list.
    mFreeHead = count < kPoolSize ? mBlockCount : 0;
    mMaxLevel = 1;
    for (uint32_t head : heads)
        for (uint32_t i = head, steps = 0; i != 0; i = NextInChain(i, steps))
            mMaxLevel = std::max(mMaxLevel, mPool[i].Level());
    std::fill(mDirty.begin(), mDirty.end(), 1);
    return true;
}

// Can only lower the limit: the slice tables were sized for the old one, so a higher value is
// ignored. Blocks already above the new limit stay in their chains.
void cBlockModel::LimitHeight(uint32_t heightLimit)
{
    if (heightLimit >= mHeightLimit)
        return;
    mHeightLimit = heightLimit;
    mBounds.sizeZ = std::min<int32_t>(mBounds.sizeZ, static_cast<int32_t>(heightLimit));
}

// Copies the blocks but shares the texture table, holding its own reference. Slice tables keep
// their size and start zeroed, and the clipboard starts empty. The pool may be shorter than
// kPoolSize, so code that runs to the pool's full size, such as Reset, must not be used on the
// copy.
cBlockModel::cBlockModel(const cBlockModel& source, DrawingCopy)
    : mDisplay(nullptr),
      mAllocated(source.mAllocated),
      mPlotClass(source.mPlotClass),
      mText1(source.mText1),
      mText2(source.mText2),
      mText3(source.mText3),
      mNumberA(source.mNumberA),
      mSettings(source.mSettings),
      mNumberB(source.mNumberB),
      mGridSide(source.mGridSide),
      mHeightLimit(source.mHeightLimit),
      mMaxLevel(source.mMaxLevel),
      mBlockCount(source.mBlockCount),
      mBounds(source.mBounds),
      mRotation(source.mRotation),
      mColumns(source.mColumns),
      mSliceAbove(source.mSliceAbove.size(), 0),
      mSliceLevel(source.mSliceLevel.size(), 0),
      mSliceAlongX(source.mSliceAlongX.size(), 0),
      mSliceAlongY(source.mSliceAlongY.size(), 0),
      mClipboard(source.mClipboard.size(), 0),
      mDirty(source.mDirty),
      mFaceCount(source.mFaceCount),
      mHiddenFaceCount(source.mHiddenFaceCount),
      mModified(source.mModified),
      mRegistrationCode(source.mRegistrationCode),
      mBuildingID(source.mBuildingID),
      mTextureTable(source.mTextureTable),
      // Turning records a step only when this is 0.
      mApplyingHistory(1),
      mDrawingCopy(true),
      mImageLibrary(source.mImageLibrary)
{
    mTextureTable->AddRef();
    std::memcpy(mFaceMasks, source.mFaceMasks, sizeof mFaceMasks);
    // The records up to the highest one a column chains.
    size_t used = 1;
    // Links are followed in the source because this object's pool is still empty. Indices are not
    // renumbered: chains using records 1, 2 and 7 need 8 records copied, gaps included.
    for (uint32_t head : mColumns)
        for (uint32_t i = head, steps = 0; i != 0 && i < source.mPool.size() && steps < kPoolSize;
             i = source.mPool[i].Next(), ++steps)
            used = std::max<size_t>(used, size_t{i} + 1);
    if (!source.mPool.empty())
        mPool.assign(source.mPool.begin(), source.mPool.begin() + static_cast<std::ptrdiff_t>(used));
}

// Answers null when memory runs out, so the caller must check before drawing from the copy.
cBlockModel* cBlockModel::MakeDrawingCopy() const
{
    try {
        return new cBlockModel(*this, DrawingCopy{});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
