// Placing and removing single blocks, the visible-face upkeep around them,
// the maintenance passes that make room in the pool, and the edit history.

#include <algorithm>
#include <new>

#include "building/model/block_model.h"
#include "building/model/block_shapes.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"

namespace {

// The six neighbours in the order the face upkeep visits them, with the
// corners (bits 0-7) of the side facing each.
struct Neighbour {
    int32_t dx, dy, dz;
    uint32_t corners;
};
// The row number is the direction d used throughout the face upkeep and also picks the row of
// kCornerRemap, so both tables must keep the same order. The corner sets overlap where sides meet:
// corner 0 is in 15, 51 and 153, so it is the low corner towards +y and +x.
constexpr Neighbour kNeighbourTable[6] = {
    {0, 0, -1, 15}, {0, 0, 1, 240}, {0, 1, 0, 51}, {0, -1, 0, 204}, {-1, 0, 0, 102}, {1, 0, 0, 153},
};

// Per neighbour direction: a corner of the neighbour's face as the corner
// of this block's side it meets; kOffSide when it is not on that side.
constexpr uint8_t kOffSide = 31;
// Rows are directions and columns are the neighbour's corners after its rotation. In row 0, the
// block below, the neighbour's top corner 4 meets this block's bottom corner 0. In row 2, towards
// +y, its corner 2 meets corner 1. Corners 8 to 11 map only in the four sideways rows.
constexpr uint8_t kCornerRemap[6][12] = {
    {31, 31, 31, 31, 0, 1, 2, 3, 31, 31, 31, 31}, {4, 5, 6, 7, 31, 31, 31, 31, 31, 31, 31, 31},
    {31, 31, 1, 0, 31, 31, 5, 4, 31, 31, 8, 9},   {3, 2, 31, 31, 7, 6, 31, 31, 11, 10, 31, 31},
    {1, 31, 31, 2, 5, 31, 31, 6, 9, 31, 31, 10},  {31, 0, 3, 31, 31, 4, 7, 31, 31, 8, 11, 31},
};

// The corners of a neighbour's face on the shared side, false when one is off it.
bool SharedCorners(const ShapeFace& face, uint32_t rotation, uint32_t direction, uint32_t* set)
{
    uint32_t g = 0;
    for (uint32_t c = 0; c < face.CornerCount(); ++c) {
        // The rotation is applied first, because the remap row expects corners as they lie in the
        // grid and not as the shape table lists them. One corner off the side rejects the whole
        // face and leaves *set unwritten.
        const uint8_t corner = kCornerRemap[direction][kCornerPermutation[rotation][face.corners[c]]];
        if (corner == kOffSide)
            return false;
        g |= 1u << corner;
    }
    *set = g;
    return true;
}

GridPos Offset(const GridPos& p, const Neighbour& n) { return {p.x + n.dx, p.y + n.dy, p.z + n.dz}; }

// Meant for comparison with other squared distances, so no root is taken. The operands are widened
// before subtracting, since the difference of two 32-bit coordinates may not fit in 32 bits.
int64_t SquaredDistance(const GridPos& a, const GridPos& b)
{
    const int64_t dx = int64_t{a.x} - b.x, dy = int64_t{a.y} - b.y, dz = int64_t{a.z} - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// A span's extent is at most the grid; larger numbers only widen the clip.
int64_t Half(uint32_t extent) { return std::min<uint32_t>(extent, 2 * cBlockModel::kMaxGridSide) / 2; }


}  // namespace

// Looks at both the primary and the overlay parameter of faces 1 to 4; faces 0 and 5 have no say.
// PlaceBlock treats a textured block that passes this test as the centre of its span.
bool BlockRecord::IsBareFullBlock(const BlockRecord& b)
{
    if (!b.IsFull())
        return false;
    for (int f = 1; f <= 4; ++f)
        if (b.faces[f][1] != 0 || b.faces[f][3] != 0)
            return false;
    return true;
}

// Only the primary slots of faces 1 to 4 count, so a full block with nothing but an overlay on its
// sides still passes.
bool BlockRecord::IsUntexturedFullBlock(const BlockRecord& b)
{
    if (!b.IsFull())
        return false;
    for (int f = 1; f <= 4; ++f)
        if (b.faces[f][0] != 0)
            return false;
    return true;
}

// Parameters and overlays are not compared, and two full blocks with all four side slots 0 also
// match.
bool BlockRecord::SameSideTextures(const BlockRecord& a, const BlockRecord& b)
{
    if (!a.IsFull() || !b.IsFull())
        return false;
    for (int f = 1; f <= 4; ++f)
        if (a.faces[f][0] != b.faces[f][0])
            return false;
    return true;
}

uint32_t cBlockModel::FindBlockAt(const GridPos& p, bool allowFull, bool bareOnly) const
{
    // Index 0 is the null record, so it can stand for "none" here. Inside also rules out negative
    // coordinates, which makes the unsigned casts below valid.
    if (mPool.empty() || !Inside(p))
        return 0;
    uint32_t prev = 0, cur = 0;
    WalkColumn(p, &prev, &cur);
    // The walk stops at the first block at or above z, which may be higher up, so the level has to
    // be compared again.
    if (cur == 0 || mPool[cur].Level() != static_cast<uint32_t>(p.z))
        return 0;
    if (mPool[cur].IsFull() && (!allowFull || (bareOnly && !BlockRecord::IsBareFullBlock(mPool[cur]))))
        return 0;
    return cur;
}

void cBlockModel::WalkColumn(const GridPos& p, uint32_t* prev, uint32_t* cur) const
{
    *prev = 0;
    *cur = mColumns[Cell(p.x, p.y)];
    for (uint32_t steps = 0; *cur != 0 && mPool[*cur].Level() < static_cast<uint32_t>(p.z);) {
        *prev = *cur;
        *cur = NextInChain(*cur, steps);
    }
}

// Takes the head without checking for an empty list, so callers test FreeListShort first. The
// record still has its old contents until the caller writes the new block over it.
uint32_t cBlockModel::TakeFreeRecord()
{
    const uint32_t record = mFreeHead;
    mFreeHead = mPool[record].Next();
    return record;
}

// Sets only the link that leads to the record. The caller must give the record its own link to the
// rest of the chain, or everything above it in the column is lost.
void cBlockModel::LinkAfter(const GridPos& p, uint32_t prev, uint32_t record)
{
    if (prev != 0)
        mPool[prev].SetNext(record);
    else
        mColumns[Cell(p.x, p.y)] = record;
}

void cBlockModel::Unlink(const GridPos& p, uint32_t prev, uint32_t record)
{
    if (prev != 0)
        mPool[prev].SetNext(mPool[record].Next());
    else
        mColumns[Cell(p.x, p.y)] = mPool[record].Next();
    // The link is cleared after it has been passed on, so a copy taken from the record afterwards
    // carries no stale link.
    mPool[record].SetNext(0);
}

// Compaction comes after the removal so that the freed records are packed too. Pool indices and
// references held from before this call may no longer be valid, so callers walk their column
// afterwards.
void cBlockModel::MakeRoom()
{
    RemoveHiddenBlocks();
    CompactPool();
    UpgradeBaseStyle();
}

// Places a block under the rules for occupied cells: an identical block is refused, a full block
// displaces a non-full one only if that is a base tile, and between textured full blocks the
// distance to the span centre decides. Returns false with the cell unchanged when refused.
bool cBlockModel::PlaceBlock(const GridPos& p, const BlockRecord& block)
{
    if (mPool.empty() || !Inside(p))
        return false;
    // Copied first: the block may be a pool record, and making room moves them.
    BlockRecord b = block;
    // A free head with link 0 is either the last free record or none at all. Requiring more than
    // that means TakeFreeRecord below cannot run into record 0.
    if (FreeListShort()) {
        MakeRoom();
        if (FreeListShort())
            return false;
    }
    // The record's own level and link never decide where it goes.
    b.SetLevel(static_cast<uint32_t>(p.z));
    b.SetNext(0);
    const bool full = b.IsFull();
    bool bare = false;
    int64_t distance = 0;
    // Cubes and full blocks take the building's current rotation; other shapes keep the rotation
    // they came with.
    if (b.Kind() == BlockRecord::kKindCube || full)
        b.SetRotation(mRotation);
    if (full) {
        bare = BlockRecord::IsBareFullBlock(b);
        GridPos c;
        GetSpanCentre(p, &c, b);
        distance = SquaredDistance(p, c);
    }

    uint32_t prev = 0, cur = 0;
    WalkColumn(p, &prev, &cur);
    bool replace = false;
    if (cur != 0 && mPool[cur].Level() == static_cast<uint32_t>(p.z)) {
        const BlockRecord& e = mPool[cur];
        BlockRecord probe = b;
        // The comparison covers all 32 bytes, so the links are made equal first. A complete match
        // returns before anything is recorded in the history.
        probe.SetNext(e.Next());
        if (probe == e)
            return false;
        if (full && !e.IsFull()) {
            if (e.Kind() != BlockRecord::kKindBaseTile)
                return false;
            replace = true;
        } else {
            const bool textured = e.IsFull() && !BlockRecord::IsUntexturedFullBlock(e);
            if (full && textured) {
                // The block nearer to the centre of its span keeps the cell.
                GridPos c;
                GetSpanCentre(p, &c, e);
                // Only a strictly greater distance loses; on a tie the new block takes the cell.
                if (distance > SquaredDistance(p, c))
                    return false;
            }
            // A bare new block with the same side textures would be the same centre again, so it
            // skips this branch and simply replaces the record.
            if (textured && BlockRecord::IsBareFullBlock(e) && (!bare || !BlockRecord::SameSideTextures(b, e))) {
                // e is the centre of a span: the whole span goes.
                const BlockRecord old = e;
                cFaceTextureSet set;
                BlockRecord::GetFaceImage(*this, old, &set);
                GridPos c;
                GetSpanCentre(p, &c, old);
                const int64_t halfW = Half(set.width), halfH = Half(set.height), halfD = Half(set.depth);
                // An even depth has no middle level, so the extra level lies above the centre.
                // Depth 4 gives halfD 2 and below 1, levels c.z - 1 to c.z + 2, four in all; depth
                // 3 gives one level either side, three in all.
                const int64_t below = (set.depth != 0 && set.depth % 2 == 0) ? halfD - 1 : halfD;
                const GridPos from{ClampToInt32(c.x - halfW), ClampToInt32(c.y - halfH), ClampToInt32(c.z - below)};
                const GridPos to{ClampToInt32(c.x + halfW), ClampToInt32(c.y + halfH), ClampToInt32(c.z + halfD)};
                if (const uint32_t centre = FindBlockAt(c, true, true)) {
                    // Copied because the centre's own record lies in the box being worked on, and
                    // the pattern must outlast it.
                    const BlockRecord pattern = mPool[centre];
                    ReplaceInBoxShaped(from, to, c, pattern);
                }
                // Gives back the palette entries that the set holds counted.
                set.Release();
                // Working through the span may have unlinked cur or prev, so both are looked up
                // again. If the cell is now empty, the block goes in as a new record instead of a
                // replacement.
                WalkColumn(p, &prev, &cur);
                replace = cur != 0 && mPool[cur].Level() == static_cast<uint32_t>(p.z);
            } else {
                replace = true;
            }
        }
    }

    uint32_t record = 0;
    if (replace) {
        record = cur;
        const BlockRecord old = mPool[cur];
        // A replacement makes two steps, old block out and new block in. Undo runs them backwards,
        // removing the new block and then putting the old one back; redo runs them forwards. The
        // edit goes ahead even when RecordStep refuses because the history is full.
        RecordStep(kOpPutBack, kOpRemove, p, &old);
        // The neighbours' faces that the old block hid are judged afresh.
        ReleaseFaceVisibility(p, old);
        // The record is reused in place, so it must keep the old link to the blocks above; prev or
        // the column head already points at it.
        b.SetNext(old.Next());
    } else {
        record = TakeFreeRecord();
        b.SetNext(cur);
        LinkAfter(p, prev, record);
        ++mBlockCount;
    }
    mPool[record] = b;
    // Passes the pool record rather than b, so that the mask is stored where later neighbours will
    // update it, and the copy recorded next includes it.
    UpdateFaceVisibility(p, mPool[record]);
    RecordStep(kOpRemove, kOpPutBack, p, &mPool[record]);
    mMaxLevel = std::max(mMaxLevel, b.Level());
    mDirty[Cell(p.x, p.y)] = 1;
    mModified = 1;
    return true;
}

bool cBlockModel::RemoveAt(const GridPos& p, bool quiet)
{
    if (mPool.empty() || !Inside(p))
        return false;
    uint32_t prev = 0, cur = 0;
    WalkColumn(p, &prev, &cur);
    if (cur == 0 || mPool[cur].Level() != static_cast<uint32_t>(p.z))
        return false;
    // Also wipes the removal mark 256 that RemoveHiddenBlocks sets, so that the history copy does
    // not carry it. With the mask 0, ReleaseFaceVisibility treats every face as hidden.
    if (quiet)
        mPool[cur].word1 = 0;
    Unlink(p, prev, cur);
    // Taken after unlinking and before the record returns to the free list, since both the history
    // and the neighbours' upkeep need the block's contents.
    const BlockRecord copy = mPool[cur];
    RecordStep(kOpPutBack, kOpRemove, p, &copy);
    ReleaseFaceVisibility(p, copy);
    FreeRecord(cur);
    --mBlockCount;
    if (!quiet)
        mDirty[Cell(p.x, p.y)] = 1;
    mModified = 1;
    return true;
}

bool cBlockModel::RemoveBlockAt(const GridPos& p) { return RemoveAt(p, false); }

bool cBlockModel::RemoveBlockQuiet(const GridPos& p) { return RemoveAt(p, true); }

bool cBlockModel::RemoveFullBlockIf(const GridPos& p, const BlockRecord* pattern, const GridPos* centre)
{
    const uint32_t index = FindBlockAt(p, true, false);
    if (index == 0 || !mPool[index].IsFull())
        return false;
    if (pattern != nullptr && !BlockRecord::SameSideTextures(mPool[index], *pattern))
        return false;
    // The span test uses the stored block's own textures and parameters, so a block with the right
    // pictures that belongs to another centre stays.
    if (centre != nullptr && !MatchesSpanAt(p, *centre, mPool[index]))
        return false;
    return RemoveBlockAt(p);
}

// Overwrites whatever stands at the position without PlaceBlock's rules about base tiles and
// spans. It also makes no room: a short free list fails at once, even if the cell is occupied.
bool cBlockModel::ReplaceBlock(const GridPos& p, const BlockRecord& block)
{
    if (mPool.empty() || !Inside(p) || FreeListShort())
        return false;
    BlockRecord b = block;
    b.SetLevel(static_cast<uint32_t>(p.z));
    b.SetNext(0);
    if (b.Kind() == BlockRecord::kKindCube || b.IsFull())
        b.SetRotation(mRotation);
    uint32_t prev = 0, cur = 0;
    WalkColumn(p, &prev, &cur);
    uint32_t record = 0;
    if (cur != 0 && mPool[cur].Level() == static_cast<uint32_t>(p.z)) {
        const BlockRecord old = mPool[cur];
        b.SetNext(old.Next());
        if (b == old)
            return false;
        RecordStep(kOpPutBack, kOpRemove, p, &old);
        ReleaseFaceVisibility(p, old);
        record = cur;
    } else {
        record = TakeFreeRecord();
        b.SetNext(cur);
        LinkAfter(p, prev, record);
        ++mBlockCount;
    }
    mPool[record] = b;
    UpdateFaceVisibility(p, mPool[record]);
    RecordStep(kOpRemove, kOpPutBack, p, &mPool[record]);
    mModified = 1;
    return true;
}

// The hidden count moves only when the bit really changes, so hiding the same face again for a
// second neighbour does not count it twice.
void cBlockModel::SetFaceHidden(uint32_t& mask, uint32_t face, bool hidden)
{
    const uint32_t bit = 1u << face;
    if (hidden && (mask & bit) != 0) {
        mask &= ~bit;
        ++mHiddenFaceCount;
    } else if (!hidden && (mask & bit) == 0) {
        mask |= bit;
        if (mHiddenFaceCount != 0)
            --mHiddenFaceCount;
    }
}

// Rebuilds the block's mask from nothing and corrects the touching faces of its neighbours in the
// same pass. Dropping the old mask does not take its faces out of the totals, so a block being
// replaced goes through ReleaseFaceVisibility first.
void cBlockModel::UpdateFaceVisibility(const GridPos& p, BlockRecord& block)
{
    block.word1 = 0;
    const BlockShape& shape = kBlockShapeTable[block.Kind()];
    const uint32_t rotation = block.Rotation();
    const bool full = block.IsFull();
    GridPos centre;
    if (full)
        GetSpanCentre(p, &centre, block);
    const uint32_t faces = ShapeFaceCount(block.Kind());
    for (uint32_t j = 0; j < faces; ++j) {
        block.word1 |= 1u << j;
        ++mFaceCount;
        const uint32_t f = FaceCornerSet(shape.faces[j], rotation);
        for (uint32_t d = 0; d < 6; ++d) {
            // Only a face lying wholly on this side can be covered from there. A bottom face with
            // corners 0 to 3 is 15: against row 0, 15 & 15 is 15 and it goes on; against row 2, 15
            // & 51 is 3 and the direction is skipped.
            if ((f & kNeighbourTable[d].corners) != f)
                continue;
            const GridPos q = Offset(p, kNeighbourTable[d]);
            if (!mBounds.Contains(q)) {
                // The base layer's outer faces are never seen.
                if (mSettings[0] > 1 && p.z == 0 && j != 0 && block.Kind() == BlockRecord::kKindCube)
                    SetFaceHidden(block.word1, j, true);
                continue;
            }
            // A non-full block does not see full neighbours at all, so neither hides the other. A
            // full block finds both sorts, but a non-full neighbour then makes alike false.
            const uint32_t n = FindBlockAt(q, full, false);
            if (n == 0)
                continue;
            BlockRecord& neighbour = mPool[n];
            // Full blocks hide each other's faces only within one span: same side textures, and
            // the neighbour fits the same centre.
            bool alike = full == neighbour.IsFull();
            if (alike && full)
                alike = BlockRecord::SameSideTextures(block, neighbour) && MatchesSpanAt(q, centre, neighbour);
            const BlockShape& other = kBlockShapeTable[neighbour.Kind()];
            const uint32_t otherFaces = ShapeFaceCount(neighbour.Kind());
            for (uint32_t k = 0; k < otherFaces; ++k) {
                uint32_t g = 0;
                if (!SharedCorners(other.faces[k], neighbour.Rotation(), d, &g))
                    continue;
                // The side whose corners are all contained in the other's is the one hidden. A
                // triangle f = 7 against a square g = 15 gives 7, equal to f but not to g, so the
                // triangle is hidden and the square stays visible. Equal sets hide both.
                if ((g & f) == f)
                    SetFaceHidden(block.word1, j, alike);
                if ((g & f) == g)
                    SetFaceHidden(neighbour.word1, k, alike);
            }
        }
    }
}

// Undoes the block's share of the totals and shows the neighbours' faces that touch it. It works
// from the mask in the given block, so that must be the mask the block had while it was in place.
void cBlockModel::ReleaseFaceVisibility(const GridPos& p, const BlockRecord& block)
{
    const BlockShape& shape = kBlockShapeTable[block.Kind()];
    const uint32_t rotation = block.Rotation();
    const bool full = block.IsFull();
    const uint32_t faces = ShapeFaceCount(block.Kind());
    for (uint32_t j = 0; j < faces; ++j) {
        if (mFaceCount != 0)
            --mFaceCount;
        const uint32_t f = FaceCornerSet(shape.faces[j], rotation);
        bool counted = (block.word1 & (1u << j)) != 0;  // a visible face was never counted hidden
        for (uint32_t d = 0; d < 6; ++d) {
            if ((f & kNeighbourTable[d].corners) != f)
                continue;
            const GridPos q = Offset(p, kNeighbourTable[d]);
            if (!mBounds.Contains(q))
                continue;
            const uint32_t n = FindBlockAt(q, full, false);
            if (n == 0)
                continue;
            BlockRecord& neighbour = mPool[n];
            const BlockShape& other = kBlockShapeTable[neighbour.Kind()];
            const uint32_t otherFaces = ShapeFaceCount(neighbour.Kind());
            for (uint32_t k = 0; k < otherFaces; ++k) {
                uint32_t g = 0;
                if (!SharedCorners(other.faces[k], neighbour.Rotation(), d, &g))
                    continue;
                // A hidden face leaves the hidden total once, at the first neighbour face that
                // covers it; the flag stops further matches from taking it off again.
                if ((g & f) == f && !counted) {
                    if (mHiddenFaceCount != 0)
                        --mHiddenFaceCount;
                    counted = true;
                }
                SetFaceHidden(neighbour.word1, k, false);
            }
        }
    }
}

void cBlockModel::RecomputeFaceVisibility()
{
    if (mPool.empty())
        return;
    // Every column, each block's faces worked out afresh: a column passed
    // over keeps the faces it was read or turned with (the tops and bottoms
    // its own blocks cover among them), and a save writes them.
    for (uint32_t x = 0; x < mGridSide; ++x)
        for (uint32_t y = 0; y < mGridSide; ++y)
            for (uint32_t i = mColumns[Cell(x, y)], steps = 0; i != 0; i = NextInChain(i, steps))
                UpdateFaceVisibility(
                    {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(mPool[i].Level())}, mPool[i]);
}

void cBlockModel::RemoveHiddenBlocks()
{
    if (mPool.empty())
        return;
    // Removing hidden blocks changes nothing the user sees; whether the
    // building has unsaved edits stays as it was.
    const uint8_t modified = mModified;
    // The slice tables are built for this pass with the cursor at level 1 and built again with
    // level 0 at the end.
    BuildSliceTables(mBounds, {0, 0, 1});
    RecomputeFaceVisibility();
    // The recomputation added each face to the totals again without a release, so they are zeroed
    // and counted from the finished masks.
    mFaceCount = mHiddenFaceCount = 0;
    std::vector<GridPos> marked;
    const int32_t x0 = std::max(mBounds.x, 0), y0 = std::max(mBounds.y, 0);
    // Summed in 64 bits before clipping to the grid, so an origin near the end of the range cannot
    // wrap.
    const int32_t x1 = std::min<int64_t>(int64_t{mBounds.x} + mBounds.sizeX, mGridSide);
    const int32_t y1 = std::min<int64_t>(int64_t{mBounds.y} + mBounds.sizeY, mGridSide);
    for (int32_t x = x0; x < x1; ++x) {
        for (int32_t y = y0; y < y1; ++y) {
            for (uint32_t i = mColumns[Cell(x, y)], steps = 0; i != 0; i = NextInChain(i, steps)) {
                BlockRecord& b = mPool[i];
                const uint32_t faces = ShapeFaceCount(b.Kind());
                for (uint32_t j = 0; j < faces; ++j) {
                    ++mFaceCount;
                    if ((b.word1 & (1u << j)) == 0)
                        ++mHiddenFaceCount;
                }
                // Full blocks and level 0 stay even with no visible face, so the base layer is not
                // hollowed out.
                if (b.word1 == 0 && !b.IsFull() && b.Level() != 0) {
                    b.word1 = 256;
                    marked.push_back({x, y, static_cast<int32_t>(b.Level())});
                }
            }
        }
    }
    // Removal waits until the scan is over: it clears the record's link, which would cut the chain
    // walk short, and it uncovers neighbours, which would change the test for blocks not yet
    // visited.
    for (const GridPos& p : marked)
        RemoveBlockQuiet(p);
    BuildSliceTables(mBounds, {0, 0, 0});
    mModified = modified;
}

// Applies only to a style below 2 in a building that has some kind above 8. Base tiles turn into
// cubes at level 0 and everything above moves up one level; the settings change even if no corner
// column starts with a tile.
void cBlockModel::UpgradeBaseStyle()
{
    if (mPool.empty() || mSettings[0] >= 2)
        return;
    bool raised = false;
    for (uint32_t head : mColumns)
        for (uint32_t i = head, steps = 0; i != 0 && !raised; i = NextInChain(i, steps))
            raised = mPool[i].Kind() > BlockRecord::kKindBaseTile;
    if (!raised)
        return;
    mSettings = {2, 0, 28, 0};
    const uint32_t n = mGridSide;
    auto tileHead = [&](uint32_t x, uint32_t y) {
        const uint32_t head = mColumns[Cell(x, y)];
        return head != 0 && mPool[head].Kind() == BlockRecord::kKindBaseTile && mPool[head].Level() == 0;
    };
    // One base tile at level 0 in any of the four corner columns is enough to convert the whole
    // grid.
    if (!tileHead(0, 0) && !tileHead(0, n - 1) && !tileHead(n - 1, 0) && !tileHead(n - 1, n - 1))
        return;
    std::vector<uint32_t> chain;
    for (uint32_t x = 0; x < n; ++x) {
        for (uint32_t y = 0; y < n; ++y) {
            uint32_t first = mColumns[Cell(x, y)];
            if (tileHead(x, y)) {
                mPool[first].SetKind(BlockRecord::kKindCube);
                first = mPool[first].Next();
            }
            chain.clear();
            // The indices are gathered beforehand because RemoveBlockAt clears the link that a
            // walk along the chain would need.
            for (uint32_t i = first, steps = 0; i != 0; i = NextInChain(i, steps))
                chain.push_back(i);
            // From the top down, so that the chain stays ordered; a block
            // that would leave the grid's levels, or reach the free records'
            // level 511, is removed instead.
            const uint32_t limit = std::min(mHeightLimit, BlockRecord::kFreeLevel);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                const uint32_t level = mPool[*it].Level();
                // With a limit of 20, level 18 moves to 19 and level 19 is removed. With height
                // 512 the limit is 511, so level 510 is removed rather than raised to the mark of
                // a free record.
                if (level + 1 >= limit)
                    RemoveBlockAt({static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(level)});
                else
                    mPool[*it].SetLevel(level + 1);
            }
            mDirty[Cell(x, y)] = 1;
        }
    }
    mMaxLevel = std::min(mMaxLevel + 1, mHeightLimit - 1);
    mModified = 1;
}

// The edit history.

bool cBlockModel::BeginHistoryStep()
{
    // Refusing while a step is applied keeps undo and redo from recording the edits they make
    // themselves.
    if (mApplyingHistory != 0 || mHistoryPosition >= kHistoryStepLimit || mRemovedCount >= kHistoryCopyLimit)
        return false;
    // Made at the first step: a model that is only read and drawn never
    // holds them (1.6 MB).
    if (mHistory.empty()) {
        try {
            mHistory.resize(kHistorySize);
            mRemovedBlocks.resize(kHistorySize);
        } catch (const std::bad_alloc&) {
            // Both are emptied, even if only the second allocation failed, so that an empty
            // mHistory still means the storage is not made and a later step can try again.
            std::vector<HistoryStep>().swap(mHistory);
            std::vector<BlockRecord>().swap(mRemovedBlocks);
            return false;
        }
    }
    // Remembers the step's copy slot, so that undo can wind the copy count back to it.
    mHistory[mHistoryPosition].removedIndex = mRemovedCount;
    mHistoryCount = mHistoryPosition;  // the redo tail is dropped
    return true;
}

bool cBlockModel::RecordStep(int8_t undoOp, int8_t redoOp, const GridPos& p, const BlockRecord* copy)
{
    if (!BeginHistoryStep())
        return false;
    HistoryStep& step = mHistory[mHistoryPosition];
    step.undoOp = undoOp;
    step.redoOp = redoOp;
    step.position = p;
    // Every step takes one copy slot, so that a redone step's copy is
    // never overwritten by the next recording.
    if (copy != nullptr)
        mRemovedBlocks[mRemovedCount] = *copy;
    else
        mRemovedBlocks[mRemovedCount].Init();
    ++mRemovedCount;
    ++mHistoryPosition;
    mHistoryCount = mHistoryPosition;
    return true;
}

// Steps back until the step before the position is a group end. With undo codes 1, -2, 1, -2 and
// position 4, steps 3 and 2 are undone and the loop stops at position 2, because step 1 is
// negative.
bool cBlockModel::Undo()
{
    if (mHistoryPosition == 0)
        return false;
    do {
        --mHistoryPosition;
        // The position is lowered first because ApplyHistoryStep reads the step at
        // mHistoryPosition; Redo applies before it raises the position for the same reason.
        ApplyHistoryStep(mHistory[mHistoryPosition].undoOp);
    } while (mHistoryPosition > 0 && mHistory[mHistoryPosition - 1].undoOp > 0);
    return true;
}

bool cBlockModel::Redo()
{
    if (mHistoryPosition >= mHistoryCount)
        return false;
    do {
        ApplyHistoryStep(mHistory[mHistoryPosition].redoOp);
        // The step is in effect again: its copy stays kept.
        mRemovedCount = mHistory[mHistoryPosition].removedIndex + 1;
        // The loop condition then looks at the step just redone, so the negative step that closes
        // the group is still carried out and redo stops at the same boundary as undo.
        ++mHistoryPosition;
    } while (mHistoryPosition < mHistoryCount && mHistory[mHistoryPosition - 1].undoOp > 0);
    return true;
}

void cBlockModel::EndUndoGroup()
{
    // Only a positive code is negated, so ending a group twice in a row, or with no steps, changes
    // nothing.
    if (mHistoryPosition > 0 && mHistory[mHistoryPosition - 1].undoOp > 0)
        mHistory[mHistoryPosition - 1].undoOp = static_cast<int8_t>(-mHistory[mHistoryPosition - 1].undoOp);
}

// Only the counts are reset; the allocated steps and copies stay for the next recording.
void cBlockModel::ClearHistory() { mHistoryPosition = mHistoryCount = mRemovedCount = 0; }

const HistoryStep& cBlockModel::GetHistoryStep(uint32_t index) const
{
    static const HistoryStep kNoStep{};
    return index < mHistory.size() ? mHistory[index] : kNoStep;
}

void cBlockModel::ApplyHistoryStep(int8_t code)
{
    // Also covers a history whose storage was not yet made, where the size is 0.
    if (mHistoryPosition >= mHistory.size())
        return;
    const HistoryStep& step = mHistory[mHistoryPosition];
    const BlockRecord copy = mRemovedBlocks[step.removedIndex];
    mApplyingHistory = 1;
    uint32_t message = 0;
    // The sign marks only the end of a group, so the operation is chosen by the absolute value.
    switch (code < 0 ? -code : code) {
    case kOpPutBack:
        PlaceBlock(step.position, copy);
        break;
    case kOpRemove:
        RemoveBlockAt(step.position);
        break;
    case kOpTurnBack:
        Rotate(-128);
        message = kMsgConstructTurnViewNeg;
        break;
    case kOpTurnForward:
        Rotate(128);
        message = kMsgConstructTurnViewPos;
        break;
    case kOpReplace:
        ReplaceBlock(step.position, copy);
        break;
    default:
        break;
    }
    mApplyingHistory = 0;
    // After an undo the next recording reuses this slot, which is fine because recording also
    // drops the undone steps. Redo raises the count again past the slot.
    mRemovedCount = step.removedIndex;
    if (message != 0)
        if (cKXMessageServerInterface* server = KXGetMessageServer())
            server->QueueMessage({message, 0, 0, 0}, false);
}
