#pragma once
// Face painting of a construct view: a flood fill of a face texture over
// the connected faces of the same texture and orientation, the tile
// parameter that tells each painted face which 16 x 16 cell of a larger
// image it shows, and overlays that span several cells. Every change is a
// block placed through the model, so an operation undoes as one group.
//
// The fill's ring queue and the size of the image being painted belong to
// one painter, and each view has its own painter: two views never share a
// fill in progress.

#include <cstdint>

#include "building/model/block_model.h"
#include "building/model/block_shapes.h"

class cConstructView;
class cImageEntry;
struct ConstructHoverRecord;

struct FaceNormalVector {
    float x = 0, y = 0, z = 0;
};

// A shape face code turned by a block rotation: the low three bits (a
// compass direction) move two steps per quarter turn.
constexpr uint8_t TurnedFaceCode(uint8_t code, uint32_t rotation)
{
    return static_cast<uint8_t>((code & 0xF8) | ((code + 2 * rotation) & 7));
}
// The unit normal of a turned face code.
FaceNormalVector FaceNormal(uint8_t code);
// The corners of a shape face at a block rotation (bit per corner).
uint32_t FaceCornerMask(const ShapeFace& face, uint32_t rotation);
// The corners that a face of the neighbouring cell (dx, dy, dz), each -1, 0
// or 1, can share with a face of corner mask m.
uint32_t NeighbourCornerMask(uint32_t m, int32_t dx, int32_t dy, int32_t dz);
// The parameter byte (column nibble, row nibble) of a face of turned code
// at cell p when the painted image of width x height pixels is anchored at
// the cursor cell c; modelRotation orients top faces.
uint8_t TileParameterFor(uint8_t code, const GridPos& p, const GridPos& c, uint16_t width, uint16_t height,
                         uint32_t modelRotation);

// The block a hover record names when it is the one at the record's cell
// (a stale or made-up index never reaches the pool); null otherwise.
const BlockRecord* HoveredBlock(const cBlockModel* model, const ConstructHoverRecord& record);

// The fill's queue: 128 slots, at most 127 waiting; an entry offered to a
// full queue is dropped.
class cFaceQueue {
public:
    static constexpr int32_t kSlots = 128;
    struct Entry {
        uint32_t block = 0;
        uint8_t face = 0;
        GridPos cell;
    };
    void Clear() { mHead = mTail = 0; }
    // False when dropped.
    bool Push(uint32_t block, uint8_t face, const GridPos& cell);
    bool Empty() const { return mHead >= mTail; }
    const Entry& Take() { return mEntries[mHead++ & (kSlots - 1)]; }
    int32_t Head() const { return mHead; }
    int32_t Tail() const { return mTail; }
    int32_t Waiting() const { return mTail - mHead; }

private:
    Entry mEntries[kSlots];
    int32_t mHead = 0;
    int32_t mTail = 0;
};

class cConstructFacePainter {
public:
    // The most queue entries one fill takes.
    static constexpr int32_t kMaxFillEntries = 100001;

    explicit cConstructFacePainter(cConstructView& view) : mView(view) {}
    cConstructFacePainter(const cConstructFacePainter&) = delete;
    cConstructFacePainter& operator=(const cConstructFacePainter&) = delete;

    // Paints the image over the hovered face and the connected coplanar
    // faces that show the same texture; id 0, a full block or an image
    // that the face shows already change nothing.
    void FillFaceTexture(const ConstructHoverRecord& record, uint32_t imageID);
    // Id 0 clears the hovered face's overlay; a 16 x 16 image overlays the
    // hovered face; a larger one covers a block of cells from it. False for
    // an unknown image.
    bool PaintOverlay(const ConstructHoverRecord& record, uint32_t imageID);
    bool PaintOverlayAt(const GridPos& cell, uint32_t face, uint8_t code, cImageEntry* image);
    // Lays a texture region (full blocks carrying a multi-cell image) in
    // front of the hovered face; id 0 lays the found block's own region
    // again.
    void PaintRegion(const ConstructHoverRecord& record, uint32_t imageID);
    // Takes the region in front of the hovered face away; its image's id,
    // 0 when there was none.
    uint32_t TakeRegion(const ConstructHoverRecord& record);
    // Whether a region could go in front of the hovered face: the step out
    // of the face finds a direction and stays inside the grid (a base plate
    // and a full block do not step).
    bool CanLayRegion(const ConstructHoverRecord& record) const;

    // The parameter for a face at cell with the painted image's size and
    // the view's cursor cell.
    uint8_t TileParameter(uint8_t code, const GridPos& cell) const;

    void SetPaintSize(uint16_t width, uint16_t height) { mWidth = width, mHeight = height; }
    uint16_t GetPaintWidth() const { return mWidth; }
    uint16_t GetPaintHeight() const { return mHeight; }
    const cFaceQueue& Queue() const { return mQueue; }

private:
    const BlockRecord* RecordBlock(const ConstructHoverRecord& record) const;
    cImageEntry* FindImage(uint32_t id) const;
    // The cell in front of the record's face; false when the face points
    // nowhere clearly.
    bool StepOutOfFace(const ConstructHoverRecord& record, GridPos* cell) const;
    void VisitNeighbours(const GridPos& cell, uint8_t code, uint8_t oldSlot, const FaceNormalVector& normal,
                         uint32_t mask, cImageEntry* image);
    void TryPaintFace(const GridPos& cell, uint8_t code, uint32_t mask, uint8_t oldSlot, cImageEntry* image);
    void ProcessFaceQueue(uint8_t code, uint8_t oldSlot, const FaceNormalVector& normal, cImageEntry* image);

    cConstructView& mView;
    cFaceQueue mQueue;
    uint16_t mWidth = 0;
    uint16_t mHeight = 0;
};
