// Operations on more than one block or on a block's faces: lines and boxes,
// texture spans, the layer clipboard, face textures, the quarter turn, the
// corner masks of the shapes and the slice tables.

#include <algorithm>

#include "building/model/block_model.h"
#include "building/model/block_shapes.h"
#include "building/model/image_library.h"

namespace {

// WalkLine relies on this check for its bounds: with both endpoints in range, a coordinate
// difference is at most 65,535, so the doubled values in its error term fit an int32_t.
bool Fits16(const GridPos& p)
{
    auto fits = [](int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    return fits(p.x) && fits(p.y) && fits(p.z);
}

int32_t& Axis(GridPos& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
int32_t Axis(const GridPos& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Bresenham from `from` toward `to` over the coordinates that differ (at
// most two), then `to` itself. Coordinates are 16-bit: endpoints beyond
// that range give only the end point, so no walk outlasts 65,535 steps.
template <typename Handle>
void WalkLine(const GridPos& from, const GridPos& to, Handle handle)
{
    if (Fits16(from) && Fits16(to)) {
        // A bit is set for each coordinate that stays equal, so the mask indexes kPairs. Equal z
        // gives mask 4 and the pair {0, 1}: walk x and y. Mask 0 (all three differ) and mask 7
        // (same cell) have no pair, and just the end point is handled.
        const uint32_t mask = (from.x == to.x ? 1u : 0u) | (from.y == to.y ? 2u : 0u) | (from.z == to.z ? 4u : 0u);
        // The pair of coordinates walked for each mask; -1 for none.
        static constexpr int kPairs[8][2] = {{-1, -1}, {1, 2}, {0, 2}, {2, -1}, {0, 1}, {1, -1}, {0, -1}, {-1, -1}};
        const int first = kPairs[mask][0], second = kPairs[mask][1];
        if (first >= 0) {
            const int32_t d1 = Axis(to, first) - Axis(from, first);
            const int32_t d2 = second >= 0 ? Axis(to, second) - Axis(from, second) : 0;
            // The longer difference sets the number of steps. With a single differing coordinate
            // d2 is 0, so `first` is the major axis and minor is 0; the error then stays negative
            // and the minor axis of -1 is never used to step.
            const bool firstMajor = std::abs(d1) >= std::abs(d2);
            const int majorAxis = firstMajor ? first : second;
            const int minorAxis = firstMajor ? second : first;
            const int32_t major = std::abs(firstMajor ? d1 : d2), minor = std::abs(firstMajor ? d2 : d1);
            const int32_t majorStep = (firstMajor ? d1 : d2) < 0 ? -1 : 1;
            const int32_t minorStep = (firstMajor ? d2 : d1) < 0 ? -1 : 1;
            GridPos cur = from;
            // From (0,0) to (4,2), major is 4, minor is 2 and the error starts at 0. The loop
            // handles (0,0), (1,0), (2,1) and (3,1), and the call after it handles (4,2).
            int32_t error = 2 * minor - major;
            for (int32_t i = 0; i < major; ++i) {
                // The cell is handled before stepping, so the loop covers the start but stops
                // short of the end point, which would otherwise be handled twice.
                handle(cur);
                while (error > 0) {
                    Axis(cur, minorAxis) += minorStep;
                    error -= 2 * major;
                }
                Axis(cur, majorAxis) += majorStep;
                error += 2 * minor;
            }
        }
    }
    handle(to);
}

// The side and vertical span offsets of faces 1 to 4 at rotation 0; the
// other rotations turn (dx, dy) first.
void OffsetsAtRotation0(int64_t dx, int64_t dy, int64_t t, uint8_t s[4], uint8_t v[4])
{
    // An example with dx = 2, dy = 1 and t = -6: the sides are -1, 3, 1, -3 and the verticals -3,
    // -5, -9, -7. The mask keeps the low byte, so -1 is stored as 255 and larger offsets wrap
    // modulo 256.
    const int64_t side[4] = {dy - dx, dx + dy, dx - dy, -(dx + dy)};
    const int64_t vertical[4] = {t + dx + dy, t + dx - dy, t - dx - dy, t - dx + dy};
    for (int k = 0; k < 4; ++k) {
        s[k] = static_cast<uint8_t>(side[k] & 0xFF);
        v[k] = static_cast<uint8_t>(vertical[k] & 0xFF);
    }
}

// (dx, dy) as rotation 0 sees it at rotation r.
void TurnOffsets(uint32_t rotation, int64_t dx, int64_t dy, int64_t* outX, int64_t* outY)
{
    // At rotation 1 the offset (2, 1) becomes (1, -2). GetSpanCentre holds the inverse of these
    // four cases, so a change here must be mirrored there.
    switch (rotation & 3) {
    case 0: *outX = dx; *outY = dy; break;
    case 1: *outX = dy; *outY = -dx; break;
    case 2: *outX = -dx; *outY = -dy; break;
    default: *outX = -dy; *outY = dx; break;
    }
}

// Corner projections of the three mask tables.
constexpr uint8_t kMaskProjection[3][12] = {
    {4, 5, 6, 7, 4, 5, 6, 7, 0, 1, 1, 0},
    {0, 1, 1, 0, 4, 5, 5, 4, 0, 0, 3, 3},
    {0, 0, 3, 3, 4, 4, 7, 7, 31, 31, 31, 31},
};

}  // namespace

// Lines and boxes.

bool cBlockModel::FillLine(const GridPos& from, const GridPos& to, const BlockRecord& block)
{
    // The copy keeps the pattern steady even if `block` refers to a record that placing changes.
    // The level is then set from each cell's z, so a sloped line gets the right level at every
    // step.
    const BlockRecord pattern = block;
    WalkLine(from, to, [&](const GridPos& p) {
        BlockRecord b = pattern;
        b.SetLevel(static_cast<uint32_t>(p.z));
        PlaceBlock(p, b);
    });
    return true;
}

// Visits the same cells as FillLine does for the same two endpoints, so it covers exactly the line
// that call walked. The result is true whatever the removals report.
bool cBlockModel::EraseLine(const GridPos& from, const GridPos& to)
{
    WalkLine(from, to, [&](const GridPos& p) { RemoveBlockAt(p); });
    return true;
}

bool cBlockModel::BoxColumns(const GridBox& box, GridPos* lo, GridPos* hi) const
{
    // A box with no width or depth covers no columns, and callers treat false as nothing to do.
    if (box.sizeX <= 0 || box.sizeY <= 0)
        return false;
    // Sizes become inclusive last cells, so x = 3 with sizeX = 4 ends at 6. The sum is made in 64
    // bits and clamped so that a large size cannot overflow. Both z values are 0 because the
    // result is used for its columns; the box's own z and sizeZ play no part.
    return ClipBox({box.x, box.y, 0},
                   {ClampToInt32(int64_t{box.x} + box.sizeX - 1), ClampToInt32(int64_t{box.y} + box.sizeY - 1), 0}, lo,
                   hi);
}

// Sorts the two corners on every axis and cuts them to the grid, giving inclusive bounds. Corners
// at x = 5 and x = -3 give 0 to 5. On false, lo and hi may be partly written and must not be used.
bool cBlockModel::ClipBox(GridPos a, GridPos b, GridPos* lo, GridPos* hi) const
{
    // With no pool there is no grid to work on. This check also shields callers that index the
    // per-column tables after a successful clip.
    if (mPool.empty())
        return false;
    const int32_t limits[3] = {static_cast<int32_t>(mGridSide) - 1, static_cast<int32_t>(mGridSide) - 1,
                               static_cast<int32_t>(mHeightLimit) - 1};
    for (int axis = 0; axis < 3; ++axis) {
        const int32_t low = std::min(Axis(a, axis), Axis(b, axis));
        const int32_t high = std::max(Axis(a, axis), Axis(b, axis));
        Axis(*lo, axis) = std::max(low, 0);
        Axis(*hi, axis) = std::min(high, limits[axis]);
        if (Axis(*lo, axis) > Axis(*hi, axis))
            return false;
    }
    return true;
}

// Cells outside the grid would each be refused, so the walk is clipped
// first: the result is the same and a hostile box costs nothing.
bool cBlockModel::FillBox(const GridPos& a, const GridPos& b, const BlockRecord& block)
{
    GridPos lo, hi;
    // A box that misses the grid counts as success here, whereas FillBoxShaped and
    // ReplaceInBoxShaped report false for it.
    if (!ClipBox(a, b, &lo, &hi))
        return true;
    const BlockRecord pattern = block;
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            for (int32_t z = lo.z; z <= hi.z; ++z) {
                BlockRecord cell = pattern;
                cell.SetLevel(static_cast<uint32_t>(z));
                PlaceBlock({x, y, z}, cell);
            }
    return true;
}

// Corners may come in any order, since ClipBox sorts them, and both are included in the erased
// range.
bool cBlockModel::EraseBox(const GridPos& a, const GridPos& b)
{
    GridPos lo, hi;
    if (!ClipBox(a, b, &lo, &hi))
        return true;
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            for (int32_t z = lo.z; z <= hi.z; ++z)
                RemoveBlockAt({x, y, z});
    return true;
}

// Texture spans.

void cBlockModel::SpanOffsets(const GridPos& p, const GridPos& c, uint8_t s[4], uint8_t v[4]) const
{
    int64_t dx = 0, dy = 0;
    // The horizontal offset from the centre is turned into rotation 0's view first, so one set of
    // formulas serves all four rotations. The differences are taken in 64 bits to avoid overflow.
    TurnOffsets(mRotation, int64_t{p.x} - c.x, int64_t{p.y} - c.y, &dx, &dy);
    OffsetsAtRotation0(dx, dy, 2 * (int64_t{c.z} - p.z), s, v);
}

bool cBlockModel::FillBoxShaped(const GridPos& a, const GridPos& b, const GridPos& centre, const BlockRecord& block)
{
    GridPos lo, hi;
    if (!ClipBox(a, b, &lo, &hi))
        return false;
    const BlockRecord pattern = block;
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            for (int32_t z = lo.z; z <= hi.z; ++z) {
                const GridPos p{x, y, z};
                uint8_t s[4], v[4];
                SpanOffsets(p, centre, s, v);
                BlockRecord cell = pattern;
                for (int k = 0; k < 4; ++k) {
                    // Entry k belongs to face k + 1. Bytes 1 and 3 of faces 1 to 4 receive the
                    // offsets; faces 0 and 5 keep the pattern's values. GetSpanCentre and
                    // MatchesSpanAt read the same bytes back.
                    cell.faces[k + 1][1] = s[k];
                    cell.faces[k + 1][3] = v[k];
                }
                cell.SetLevel(static_cast<uint32_t>(z));
                // A pattern taken from the pool may carry a link to another record, which must not
                // travel with the new cell.
                cell.SetNext(0);
                PlaceBlock(p, cell);
            }
    return true;
}

bool cBlockModel::ReplaceInBoxShaped(const GridPos& a, const GridPos& b, const GridPos& centre,
                                     const BlockRecord& pattern)
{
    GridPos lo, hi;
    if (!ClipBox(a, b, &lo, &hi))
        return false;
    // The pattern is copied because removals may change the record it refers to. The cells are
    // passed to RemoveFullBlockIf with this copy and the centre; nothing is placed here.
    const BlockRecord kept = pattern;
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            for (int32_t z = lo.z; z <= hi.z; ++z)
                RemoveFullBlockIf({x, y, z}, &kept, &centre);
    return true;
}

// Solves the offset formulas backwards from three stored bytes of faces 1 and 2. The bytes are
// read as signed, so the centre comes out right only while those offsets lie within -128 to 127; a
// wrapped offset gives a different centre.
bool cBlockModel::GetSpanCentre(const GridPos& p, GridPos* centre, const BlockRecord& block) const
{
    const int32_t s1 = static_cast<int8_t>(block.faces[2][1]);
    const int32_t v0 = static_cast<int8_t>(block.faces[1][3]);
    const int32_t v1 = static_cast<int8_t>(block.faces[2][3]);
    // Rotation 0's view of the offsets, then turned back.
    const int64_t a = (2 * s1 - v0 + v1) / 2, b = (v0 - v1) / 2, up = (s1 - v0) / 2;
    int64_t dx = 0, dy = 0;
    switch (mRotation & 3) {
    case 0: dx = a; dy = b; break;
    case 1: dx = -b; dy = a; break;
    case 2: dx = -a; dy = -b; break;
    default: dx = b; dy = -a; break;
    }
    centre->x = static_cast<int32_t>(p.x - dx);
    centre->y = static_cast<int32_t>(p.y - dy);
    centre->z = static_cast<int32_t>(p.z - up);
    return true;
}

bool cBlockModel::MatchesSpanAt(const GridPos& p, const GridPos& centre, const BlockRecord& block) const
{
    uint8_t s[4], v[4];
    SpanOffsets(p, centre, s, v);
    // Faces 1 and 2 are enough to describe the offsets, as those of faces 3 and 4 follow from
    // them: s[2] is -s[0] and v[2] is v[0] - 2 * s[1], modulo 256. Comparing wrapped bytes also
    // lets blocks far from the centre match, where GetSpanCentre could not recover it.
    return block.faces[1][1] == s[0] && block.faces[2][1] == s[1] && block.faces[1][3] == v[0] &&
           block.faces[2][3] == v[1];
}

// Texture sets.

void cFaceTextureSet::Release()
{
    // The set holds a reference on its palette entries but not on its images, so just the palettes
    // are released. Nulling the pointers makes a second call harmless.
    for (cPaletteEntry*& entry : palette) {
        if (entry != nullptr)
            entry->Release();
        entry = nullptr;
    }
}

bool FillFaceTextureSet(const cImageLibrary* library, cImageEntry* entry, cFaceTextureSet* set)
{
    if (entry == nullptr || library == nullptr)
        return false;
    cPaletteEntry* prop = nullptr;
    // The lookup comes before the set is released, so a failure here leaves the caller's earlier
    // contents in place.
    if (!library->FindPaletteEntryByID(entry->mID, &prop) || prop == nullptr)
        return false;
    set->Release();
    set->images[0] = entry;
    set->palette[0] = prop;
    for (int i = 1; i < 4; ++i) {
        set->images[i] = nullptr;
        set->palette[i] = nullptr;
        // The first entry names the other three pictures. One that is not found leaves a null in
        // its place and does not fail the call; it then adds nothing to the sizes below.
        const uint32_t id = prop->mPictureIDs[i - 1];
        cImageEntry* image = nullptr;
        if (library->FindImageByID(id, &image))
            set->images[i] = image;
        cPaletteEntry* own = nullptr;
        if (library->FindPaletteEntryByID(id, &own))
            set->palette[i] = own;
    }
    int64_t widths[4] = {0, 0, 0, 0}, tallest = 0;
    for (int i = 0; i < 4; ++i) {
        if (const cImageEntry* image = set->images[i]) {
            widths[i] = std::max<int64_t>(int64_t{image->mOpaqueBox.right} - image->mOpaqueBox.left, 0);
            tallest = std::max<int64_t>(tallest, int64_t{image->mOpaqueBox.bottom} - image->mOpaqueBox.top);
        }
    }
    uint32_t w = prop->mColumn, h = prop->mRow, d = prop->mLayer;
    // If either stored side is 0, both are derived from the images. Opposite views share a width,
    // so the wider of 0 and 2 gives a, and the wider of 1 and 3 gives b.
    if (w == 0 || h == 0) {
        const int64_t a = std::max(widths[0], widths[2]), b = std::max(widths[1], widths[3]);
        // Half of each width is added and the sum rounded up to units of 16. With a = 33 and b =
        // 32, w is (16 + 16 + 15) / 16 = 2 and h is (17 + 16 + 15) / 16 = 3; making the sides odd
        // then gives 3 and 3.
        w = static_cast<uint32_t>(((b + 1) / 2 + a / 2 + 15) / 16);
        h = static_cast<uint32_t>(((a + 1) / 2 + b / 2 + 15) / 16);
    }
    // A span has a centre block: its sides are odd.
    w |= 1;
    h |= 1;
    // A stored depth of 0 is replaced by the tallest opaque height, rounded up to units of 16: a
    // height of 40 gives 3.
    if (d == 0)
        d = static_cast<uint32_t>((tallest + 15) / 16);
    set->width = w;
    set->height = h;
    set->depth = d;
    // The result is false when no depth is stored and no image has any opaque height. The set is
    // already filled by then and still holds its palette references.
    return w != 0 && d != 0;
}

bool BlockRecord::GetFaceImage(const cBlockModel& model, const BlockRecord& block, cFaceTextureSet* set)
{
    if (!block.IsFull())
        return false;
    // The block's rotation selects which of faces 1 to 4 supplies the texture slot, so the lookup
    // follows the block as it turns.
    return model.GetSlotTextureSet(block.faces[1 + block.Rotation()][0], set);
}

bool BlockRecord::GetFaceImageByID(const cBlockModel& model, uint32_t id, cFaceTextureSet* set)
{
    const cImageLibrary* library = model.GetImageLibrary();
    cImageEntry* entry = nullptr;
    if (library == nullptr || !library->FindImageByID(id, &entry))
        return false;
    return FillFaceTextureSet(library, entry, set);
}

bool cBlockModel::GetSlotTextureSet(uint32_t slot, cFaceTextureSet* set) const
{
    cImageEntry* entry = mTextureTable->GetEntry(slot & 0xFF);
    if (entry == nullptr)
        return false;
    return FillFaceTextureSet(mImageLibrary, entry, set);
}

// The layer clipboard.

void cBlockModel::ClearClipboard()
{
    // Clipboard records live in the same pool as placed blocks, so emptying the clipboard returns
    // them to the free list.
    for (uint32_t& record : mClipboard) {
        if (record != 0) {
            FreeRecord(record);
            if (mClipCount != 0)
                --mClipCount;
        }
        record = 0;
    }
}

void cBlockModel::CopyLayer(const GridBox& box)
{
    // The old records are freed first, which also gives their room back to the pool for the new
    // copy. The box is kept even if nothing is copied, since PasteLayer measures from its corner.
    ClearClipboard();
    mClipBox = box;
    GridPos lo, hi;
    if (!BoxColumns(box, &lo, &hi))
        return;
    for (int32_t x = lo.x; x <= hi.x; ++x) {
        for (int32_t y = lo.y; y <= hi.y; ++y) {
            // This relies on the slice table built by BuildSliceTables, which holds the blocks at
            // the cursor's level. The level check skips entries when that was not box.z.
            const uint32_t index = mSliceLevel[Cell(x, y)];
            if (index == 0 || mPool[index].Level() != static_cast<uint32_t>(box.z))
                continue;
            // The last free record stays: the pool never hands out its end.
            if (FreeListShort())
                return;
            const uint32_t record = TakeFreeRecord();
            mPool[record] = mPool[index];
            // The copy belongs to the clipboard and not to a column, so the link it took from the
            // original is cut.
            mPool[record].SetNext(0);
            mClipboard[Cell(x, y)] = record;
            ++mClipCount;
        }
    }
}

void cBlockModel::CutLayer(const GridBox& box)
{
    // Copying must come first, as the removals below take away the blocks it reads.
    CopyLayer(box);
    GridPos lo, hi;
    if (!BoxColumns(box, &lo, &hi))
        return;
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y) {
            const uint32_t index = mSliceLevel[Cell(x, y)];
            if (index != 0 && mPool[index].Level() == static_cast<uint32_t>(box.z))
                RemoveBlockAt({x, y, box.z});
        }
}

void cBlockModel::PasteLayer(const GridBox& d)
{
    if (mClipCount == 0 || mPool.empty())
        return;
    const GridBox clip = mClipBox;
    GridPos lo, hi;
    if (!BoxColumns(clip, &lo, &hi))
        return;
    for (int32_t cx = lo.x; cx <= hi.x; ++cx) {
        for (int32_t cy = lo.y; cy <= hi.y; ++cy) {
            // Making room while placing empties the clipboard.
            if (mPool.empty() || mClipboard[Cell(cx, cy)] == 0)
                continue;
            // A cell keeps its distance from the corner of the copied box: with that corner at
            // (10, 10) and the destination at (3, 4), cell (12, 11) goes to (5, 5). Cells that
            // fall outside the destination box are skipped.
            const GridPos target{ClampToInt32(int64_t{d.x} + cx - clip.x), ClampToInt32(int64_t{d.y} + cy - clip.y), d.z};
            if (!d.Contains(target))
                continue;
            BlockRecord& held = mPool[mClipboard[Cell(cx, cy)]];
            held.SetLevel(static_cast<uint32_t>(d.z));
            // PlaceBlock gets a local copy because making room may free the held record or change
            // the pool while the call runs; `held` must not be used after it.
            const BlockRecord copy = held;
            PlaceBlock(target, copy);
        }
    }
}

// Face textures.

void cBlockModel::DropUse(uint32_t slot)
{
    // A count already at 0 stays there rather than wrapping.
    if (mTextureTable->GetUseCount(slot) != 0)
        mTextureTable->RemoveUse(slot);
}

// Byte `slot` of the face takes the entry's texture slot; with a parameter
// the next byte takes it too. A null entry clears them and drops the use.
void cBlockModel::SetFaceSlot(BlockRecord& block, uint32_t face, uint32_t index, cImageEntry* entry,
                              const uint8_t* parameter)
{
    if (face >= 6)
        return;
    uint8_t* bytes = block.faces[face];
    if (entry != nullptr) {
        uint32_t slot = 0;
        // Slot 0 stands for no texture. If the table yields no usable slot, the face keeps its
        // bytes and no use is counted.
        if (mTextureTable->FindOrAddEntry(entry, &slot) && slot != 0) {
            bytes[index] = static_cast<uint8_t>(slot);
            if (parameter != nullptr)
                bytes[index + 1] = *parameter;
            mTextureTable->AddUse(slot);
        }
        return;
    }
    // The old slot is read before the byte is cleared, or the wrong use would be dropped. When
    // clearing, the parameter only signals that its byte is to be cleared too; its value is
    // ignored.
    const uint32_t old = bytes[index];
    bytes[index] = 0;
    if (parameter != nullptr)
        bytes[index + 1] = 0;
    DropUse(old);
}

void cBlockModel::SetFaceTexture(BlockRecord& block, uint32_t face, cImageEntry* entry, uint8_t parameter)
{
    SetFaceSlot(block, face, 0, entry, &parameter);
}

void cBlockModel::SetFacePrimary(BlockRecord& block, uint32_t face, cImageEntry* entry)
{
    SetFaceSlot(block, face, 0, entry, nullptr);
}

void cBlockModel::SetFaceOverlay(BlockRecord& block, uint32_t face, cImageEntry* entry)
{
    // The overlay sits in bytes 2 and 3 of the face, after the primary slot and its parameter in
    // bytes 0 and 1. Byte 3 also holds the vertical span offset, so this form leaves it alone.
    SetFaceSlot(block, face, 2, entry, nullptr);
}

void cBlockModel::SetFaceOverlayParam(BlockRecord& block, uint32_t face, cImageEntry* entry, uint8_t parameter)
{
    SetFaceSlot(block, face, 2, entry, &parameter);
}

void cBlockModel::ClearAllFaceTextures()
{
    if (mPool.empty())
        return;
    GridPos lo, hi;
    if (!BoxColumns(mBounds, &lo, &hi))
        return;
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            for (uint32_t i = mColumns[Cell(x, y)], steps = 0; i != 0; i = NextInChain(i, steps))
                for (uint32_t face = 0; face < 6; ++face) {
                    // Going through the setters, rather than zeroing the bytes directly, keeps the
                    // use counts in the texture table in step. Both pairs of a face are cleared,
                    // so the span offsets in bytes 1 and 3 go as well.
                    SetFaceTexture(mPool[i], face, nullptr, 0);
                    SetFaceOverlayParam(mPool[i], face, nullptr, 0);
                }
}

// The quarter turn.

void cBlockModel::TurnColumn(uint32_t x, uint32_t y, uint32_t quarter)
{
    // Moving a column does not turn its blocks, so Rotate calls this for every column it covers,
    // including the middle one of an odd side, which stays in place.
    for (uint32_t i = mColumns[Cell(x, y)], steps = 0; i != 0; i = NextInChain(i, steps))
        mPool[i].SetRotation((mPool[i].Rotation() + quarter) & 3);
}

bool cBlockModel::Rotate(int32_t direction)
{
    const bool forward = direction > 0;
    // Three quarter turns forward equal one back, which keeps the sums unsigned. A direction of 0
    // counts as back.
    const uint32_t quarter = forward ? 1 : 3;
    mRotation = static_cast<uint8_t>((mRotation + quarter) & 3);
    if (!mPool.empty()) {
        const uint32_t s = static_cast<uint32_t>(std::clamp<int64_t>(mBounds.sizeX, 0, mGridSide));
        auto at = [&](uint32_t x, uint32_t y) -> uint32_t& { return mColumns[Cell(x, y)]; };
        // Four-way exchanges; j runs to the middle so an odd side turns too.
        for (uint32_t i = 0; i < s / 2; ++i) {
            for (uint32_t j = 0; j < (s + 1) / 2; ++j) {
                const uint32_t m = s - 1;
                // Just the column heads move; the chains hang from them and follow. Going forward,
                // column (x, y) ends at (m - y, x), so with s = 3 the head at (0, 0) moves to (2,
                // 0). The first head is kept aside because the first assignment overwrites it.
                const uint32_t keep = at(i, j);
                if (forward) {
                    at(i, j) = at(j, m - i);
                    at(j, m - i) = at(m - i, m - j);
                    at(m - i, m - j) = at(m - j, i);
                    at(m - j, i) = keep;
                } else {
                    at(i, j) = at(m - j, i);
                    at(m - j, i) = at(m - i, m - j);
                    at(m - i, m - j) = at(j, m - i);
                    at(j, m - i) = keep;
                }
            }
        }
        for (uint32_t x = 0; x < s; ++x)
            for (uint32_t y = 0; y < s; ++y) {
                TurnColumn(x, y, quarter);
                mDirty[Cell(x, y)] = 1;
            }
        mModified = 1;
    }
    // The step is recorded with the opposite turn first and the turn just made second. This
    // happens even with an empty pool, since mRotation has changed in that case too.
    return forward ? RecordStep(kOpTurnBack, kOpTurnForward, {}, nullptr)
                   : RecordStep(kOpTurnForward, kOpTurnBack, {}, nullptr);
}

// Corner masks and slices.

void cBlockModel::BuildShapeFaceMasks()
{
    for (uint32_t shape = 0; shape < kShapeCount; ++shape) {
        const BlockShape& s = kBlockShapeTable[shape];
        const uint32_t faces = ShapeFaceCount(shape);
        for (uint32_t rotation = 0; rotation < 4; ++rotation) {
            for (uint32_t table = 0; table < 3; ++table) {
                // Collects the corners of all faces of the shape, turned by the rotation and then
                // projected to a bit number. In the third table corners 8 to 11 project to bit 31,
                // which the cast to 8 bits drops, so they leave no mark.
                uint32_t mask = 0;
                for (uint32_t f = 0; f < faces; ++f)
                    for (uint32_t k = 0; k < s.faces[f].CornerCount(); ++k)
                        mask |= 1u << kMaskProjection[table][kCornerPermutation[rotation][s.faces[f].corners[k]]];
                mFaceMasks[table][shape * 4 + rotation] = static_cast<uint8_t>(mask);
            }
        }
    }
}

void cBlockModel::BuildSliceTables(const GridBox& box, const GridPos& cursor)
{
    GridPos lo, hi;
    if (!BoxColumns(box, &lo, &hi))
        return;
    // The first block at or above a level, walking on from a block.
    auto firstFrom = [&](uint32_t i, int64_t level) {
        // Stopping at the first block that is high enough is correct only because a column's chain
        // runs upward by level.
        for (uint32_t steps = 0; i != 0 && int64_t{mPool[i].Level()} < level;)
            i = NextInChain(i, steps);
        return i;
    };
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y) {
            const uint32_t above = firstFrom(mColumns[Cell(x, y)], box.z);
            mSliceAbove[Cell(x, y)] = above;
            // The search goes on from the block already found instead of from the column's head.
            // With blocks at levels 0, 3 and 5, box.z = 2 and cursor.z = 4, `above` is the block
            // at 3 and `at` the one at 5, so the slice entry becomes 0.
            const uint32_t at = firstFrom(above, cursor.z);
            mSliceLevel[Cell(x, y)] = at != 0 && int64_t{mPool[at].Level()} == cursor.z ? at : 0;
        }
    const int64_t zLow = std::max<int64_t>(box.z, 0);
    const int64_t zHigh = std::min<int64_t>(int64_t{box.z} + box.sizeZ, mHeightLimit);
    // Rows through the cursor: the blocks at each level of the box.
    auto row = [&](uint32_t column, uint32_t* table) {
        uint32_t i = firstFrom(column, box.z);
        for (int64_t z = zLow; z < zHigh; ++z) {
            // The index only moves up the chain, so a whole row costs one walk of the column.
            // Levels without a block get 0, and levels outside the box keep their former entries.
            i = firstFrom(i, z);
            table[z] = i != 0 && int64_t{mPool[i].Level()} == z ? i : 0;
        }
    };
    // A cursor outside the grid has no row to follow, so the table is left as it was. The x and y
    // rows are checked separately, and one can be rebuilt without the other.
    if (cursor.y >= 0 && static_cast<uint32_t>(cursor.y) < mGridSide)
        for (int32_t x = lo.x; x <= hi.x; ++x)
            row(mColumns[Cell(x, cursor.y)], &mSliceAlongX[size_t(x) * mHeightLimit]);
    if (cursor.x >= 0 && static_cast<uint32_t>(cursor.x) < mGridSide)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            row(mColumns[Cell(cursor.x, y)], &mSliceAlongY[size_t(y) * mHeightLimit]);
    // The marks are cleared last, once the tables for these columns have been rebuilt. Columns
    // outside the box keep theirs.
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            mDirty[Cell(x, y)] = 0;
}

// Levels are 9 bits: 16-bit comparisons give the same tables.
void cBlockModel::BuildSliceTables16(const GridBox& box, const GridPos& cursor) { BuildSliceTables(box, cursor); }

// Marks whole columns, whatever the box's height range, and ignores the part of the box beyond the
// grid. The marks last until BuildSliceTables covers those columns.
void cBlockModel::MarkColumnsDirty(const GridBox& box)
{
    GridPos lo, hi;
    if (!BoxColumns(box, &lo, &hi))
        return;
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            mDirty[Cell(x, y)] = 1;
}
