/*
 * Paints images onto the faces of blocks in a grid, one 16-pixel tile per cell, and lays or takes
 * whole image regions. Painting starts from a hover record, which is checked against the model
 * before use. A texture fill spreads through a queue to touching faces with the same turned code
 * and old texture slot, while an overlay covers a rectangle sized by its image. Both anchor the
 * image at the view's cursor cell, so the cursor and paint size must be set before tile parameters
 * are computed. Edits are made on a copy of a block record, stored with PlaceBlock and closed with
 * EndUndoGroup.
 */
#include "building/construct_view/construct_view_face_paint.h"

#include <cmath>
#include <cstdlib>

#include "building/construct_view/construct_view.h"
#include "building/model/image_library.h"
#include "building/model/texture_table.h"

namespace {

// Half the square root of two and half the square root of three, so the direction and tilt tables
// below give normals of unit length.
constexpr float kHalfRoot = 0.70710677f;
constexpr float kRoot3Half = 0.8660254f;

// Horizontal direction of the low three bits of a code.
constexpr float kDirectionX[8] = {kHalfRoot, 0, -kHalfRoot, -1, -kHalfRoot, 0, kHalfRoot, 1};
// The directions go round in steps of 45 degrees: 1 is +y, 3 is -x, 5 is -y and 7 is +x, with the
// even values on the diagonals between them.
constexpr float kDirectionY[8] = {kHalfRoot, 1, kHalfRoot, 0, -kHalfRoot, -1, -kHalfRoot, 0};
// By tilt class: the normal's vertical part and the scale of its horizontal part.
constexpr float kClassZ[8] = {0, kHalfRoot, 1, 0.5f, kRoot3Half, -1, 0, 1};
// Each pair with kClassZ has squares that add up to one, as in class 3 with 0.75 + 0.25. Change
// the two tables together or normals lose their unit length.
constexpr float kClassS[8] = {1, kHalfRoot, 0, kRoot3Half, 0.5f, 0, 1, 0};

// The bits above the low three are the tilt class. Classes 2 and 7 both face straight up and share
// the tile layout that depends on the model's rotation.
bool IsTopFace(uint8_t code)
{
    return (code >> 3) == 2 || (code >> 3) == 7;
}

// Remainder with the sign of the dividend; 0 for a zero divisor.
int32_t Rem(int32_t value, int32_t divisor)
{
    return divisor == 0 ? 0 : value % divisor;
}

// Packs pixel offsets into one byte, with the column in the high four bits and the row in the low
// four. Each step is 16 pixels, so a = 32 and b = 48 give 0x23. A zero height leaves the row at 0.
uint8_t Pack(int32_t a, int32_t b, uint16_t height)
{
    const uint8_t column = static_cast<uint8_t>(a) & 0xF0;
    if (height == 0)
        return column;
    return static_cast<uint8_t>(column | (static_cast<uint8_t>(b) >> 4));
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2. A plain cast would round
// toward zero and treat the two sides of the anchor differently.
int32_t RoundHalfUp(float v)
{
    return static_cast<int32_t>(std::floor(v + 0.5f));
}

// Gives a pointer into the static shape table, or null when the slot is out of range or holds the
// end marker. The face code in it is unturned, so callers still have to apply the block's
// rotation.
const ShapeFace* ShapeFaceOf(const BlockRecord& block, uint32_t face)
{
    if (face >= kShapeFaceSlots)
        return nullptr;
    const ShapeFace& f = kBlockShapeTable[block.Kind()].faces[face];
    return f.code == kShapeFaceEnd ? nullptr : &f;
}

// The sign tests come first because the limits are unsigned: a negative coordinate must be
// rejected before the cast turns it into a huge value.
bool InsideGrid(const cBlockModel& model, const GridPos& p)
{
    return p.x >= 0 && p.y >= 0 && p.z >= 0 && static_cast<uint32_t>(p.x) < model.GetGridSide() &&
           static_cast<uint32_t>(p.y) < model.GetGridSide() && static_cast<uint32_t>(p.z) < model.GetHeightLimit();
}

}  // namespace

// Splits the code into a tilt class and a direction. Code 7 is class 0 with direction 7, which
// gives (1, 0, 0); code 9 is class 1 with direction 1, which gives about (0, 0.707, 0.707).
FaceNormalVector FaceNormal(uint8_t code)
{
    const uint32_t tilt = code >> 3;
    // Classes from 7 up count as facing up, which also keeps the index inside the eight-entry
    // tables, as a code can hold classes up to 31.
    if (tilt == 2 || tilt >= 7)
        return {0, 0, 1};
    const uint32_t d = code & 7;
    return {kDirectionX[d] * kClassS[tilt], kDirectionY[d] * kClassS[tilt], kClassZ[tilt]};
}

uint32_t FaceCornerMask(const ShapeFace& face, uint32_t rotation)
{
    return FaceCornerSet(face, rotation);
}

// Renames the corners of a cell as the neighbour at the given offset sees them, dropping those the
// two cells don't share. Each group of four bits is one layer, with bit 0 at +x+y, bit 1 at -x+y,
// bit 2 at -x-y and bit 3 at +x-y. For 0x0F0 and dx = 1, bits 4 and 7 survive and become bits 5
// and 6, giving 0x060.
uint32_t NeighbourCornerMask(uint32_t m, int32_t dx, int32_t dy, int32_t dz)
{
    if (dx < 0)
        m = ((m & 0x444) << 1) | ((m >> 1) & 0x111);
    else if (dx > 0)
        m = ((m >> 1) & 0x444) | ((m & 0x111) << 1);
    if (dy > 0)
        m = (((m & 0x111) << 2) | (m & 0x222)) << 1;
    else if (dy < 0)
        m = (((m >> 2) & 0x222) | (m & 0x444)) >> 1;
    // Stepping up turns the second layer into the neighbour's lowest, and stepping down does the
    // reverse. The third group of bits survives only when dz is 0.
    if (dz > 0)
        m = (m >> 4) & 0xF;
    else if (dz < 0)
        m = (m & 0xF) << 4;
    return m;
}

// Works out which 16-pixel tile of the image belongs on cell p when the image is anchored at cell
// c. The row and column wrap at the image size, so the image repeats over a larger area.
uint8_t TileParameterFor(uint8_t code, const GridPos& p, const GridPos& c, uint16_t width, uint16_t height,
                         uint32_t modelRotation)
{
    const int32_t w = width, h = height;
    int32_t t = 0, a = 0, b = 0;
    // On faces that look up, the model's rotation decides which grid axis carries the image's
    // columns and which its rows. With rotation 0 and a 64 by 64 image, the anchor cell gives a =
    // 48 and b = 0, so 0x30; the cell at x - 1 gives b = 16, so 0x31.
    if (IsTopFace(code)) {
        switch (modelRotation) {
        case 0:
            t = p.x - c.x;
            a = Rem(16 * (c.y - p.y - 1) + w, w);
            break;
        case 1:
            t = p.y - c.y + 1;
            a = Rem(w - 16 * (c.x - p.x + 1), w);
            break;
        case 2:
            t = c.x - p.x + 1;
            a = Rem(w - 16 * (c.y - p.y), w);
            break;
        case 3:
            t = c.y - p.y;
            a = Rem(w - 16 * (p.x - c.x), w);
            break;
        default:
            return 0;
        }
        b = Rem(h - 16 * t, h);
        return Pack(a, b, height);
    }
    // Codes 1 and 7 are the upright faces toward +y and +x. The cells of one such face differ
    // along a single horizontal axis, so the larger of the two offsets is the distance along the
    // wall.
    if (code == 1 || code == 7) {
        const int32_t ox = p.x - c.x, oy = p.y - c.y;
        t = std::abs(ox) > std::abs(oy) ? ox : oy;
        a = code == 1 ? Rem(-16 * t, w) : Rem(16 * t + w, w);
        // Rows count downward while z counts upward. For h = 64 the anchor cell gives 120 % 64 =
        // 56, which is row 3, and the cell above it gives 104 % 64 = 40, which is row 2.
        b = Rem(2 * h + 16 * (c.z - p.z) - h / 8, h);
        return Pack(a, b, height);
    }
    if (p == c)
        return 0;
    // Other faces: the offset laid on the face, the column along the face's
    // horizontal direction, the row down its slope, as the upright faces do.
    const FaceNormalVector n = FaceNormal(code);
    // A face with no horizontal part, such as tilt class 5, has no direction for its columns.
    // Leaving here also keeps the divisions by length and vLength away from zero.
    const float flat = n.x * n.x + n.y * n.y;
    if (flat <= 0.01f)
        return 0;
    const float length = std::sqrt(flat);
    // The horizontal direction lying in the face. For codes 1 and 7 this formula would give -x and
    // +y, which is the way the upright branch above runs its columns.
    const float ux = -n.y / length, uy = n.x / length;
    // Up in the face's plane: the vertical with its part along the normal taken off.
    float vx = -n.z * n.x, vy = -n.z * n.y, vz = 1 - n.z * n.z;
    const float vLength = std::sqrt(vx * vx + vy * vy + vz * vz);
    vx /= vLength, vy /= vLength, vz /= vLength;
    const float ox = static_cast<float>(p.x - c.x), oy = static_cast<float>(p.y - c.y),
                oz = static_cast<float>(p.z - c.z);
    const int32_t column = RoundHalfUp(16 * (ox * ux + oy * uy));
    // Distance is measured along the slope, not per level. On code 9 an offset of (0, -1, 1) is 16
    // * 1.414, rounded to 23, so with h = 64 the row comes from (128 - 23 - 8) % 64 = 33, which is
    // row 2.
    const int32_t row = RoundHalfUp(16 * (ox * vx + oy * vy + oz * vz));
    a = Rem(column, w);
    b = Rem(2 * h - row - h / 8, h);
    return Pack(a, b, height);
}

// Adds to a ring buffer whose head and tail only get masked when an entry is addressed, so kSlots
// has to be a power of two. It holds at most kSlots - 1 entries and refuses further ones, leaving
// the queue unchanged.
bool cFaceQueue::Push(uint32_t block, uint8_t face, const GridPos& cell)
{
    if (mTail - mHead >= kSlots - 1)
        return false;
    mEntries[mTail & (kSlots - 1)] = {block, face, cell};
    ++mTail;
    return true;
}

// Depends on the view's cursor cell as the anchor and on mWidth and mHeight as the image size, so
// a painting method sets these before it calls here. Without a model the rotation counts as 0.
uint8_t cConstructFacePainter::TileParameter(uint8_t code, const GridPos& cell) const
{
    cBlockModel* model = mView.GetModel();
    return TileParameterFor(code, cell, mView.GetCursorCell(), mWidth, mHeight,
                            model != nullptr ? model->GetRotation() : 0);
}

// A hover record can outlive the block it names, so the index is looked up again at the recorded
// cell and must still match. Index 0 means no block. The result points at the model's own record,
// which is why callers copy it before editing.
const BlockRecord* HoveredBlock(const cBlockModel* model, const ConstructHoverRecord& record)
{
    if (model == nullptr || record.block == 0 || model->FindBlockAt(record.cell, true, false) != record.block)
        return nullptr;
    return &model->GetRecord(record.block);
}

const BlockRecord* cConstructFacePainter::RecordBlock(const ConstructHoverRecord& record) const
{
    return HoveredBlock(mView.GetModel(), record);
}

cImageEntry* cConstructFacePainter::FindImage(uint32_t id) const
{
    cBlockModel* model = mView.GetModel();
    cImageEntry* entry = nullptr;
    if (model == nullptr || model->GetImageLibrary() == nullptr || !model->GetImageLibrary()->FindImageByID(id, &entry))
        return nullptr;
    return entry;
}

// Fills outward from the hovered face over connected faces that share its turned code and its old
// texture slot. Nothing changes for image ID 0, a full block, a face index above 5 or an unknown
// image.
void cConstructFacePainter::FillFaceTexture(const ConstructHoverRecord& record, uint32_t imageID)
{
    if (imageID == 0)
        return;
    mView.SetCursorCell(record.cell);
    cBlockModel* model = mView.GetModel();
    const BlockRecord* found = RecordBlock(record);
    if (found == nullptr || found->IsFull() || record.faceIndex >= 6)
        return;
    // A copy, so the rotation and face data used below stay the same while PlaceBlock changes the
    // model.
    const BlockRecord block = *found;
    const ShapeFace* face = ShapeFaceOf(block, record.faceIndex);
    cImageEntry* image = FindImage(imageID);
    if (face == nullptr || image == nullptr)
        return;
    SetPaintSize(static_cast<uint16_t>(image->mPictureRect.right - image->mPictureRect.left),
                 static_cast<uint16_t>(image->mPictureRect.bottom - image->mPictureRect.top));
    // The slot before painting is what the fill looks for in its neighbours. Slot 0 has no image
    // to look up, so oldImage then stays null.
    const uint8_t oldSlot = block.faces[record.faceIndex][0];
    cTextureTable* table = nullptr;
    model->GetTextureTable(&table);
    cImageEntry* oldImage = nullptr;
    if (table != nullptr) {
        if (oldSlot != 0)
            table->GetSlot(oldSlot, &oldImage);
        table->Release();
    }
    // Painting the same image again would leave faces still matching oldSlot, and the fill would
    // keep queueing the same ones until it reached its limit.
    if (oldImage == image)
        return;
    const uint32_t mask = FaceCornerMask(*face, block.Rotation());
    const uint8_t code = TurnedFaceCode(face->code, block.Rotation());
    const FaceNormalVector normal = FaceNormal(code);
    mQueue.Clear();
    // The start face seeds the queue with its neighbours and is then painted itself. It has to be
    // stored before the queue is processed, because those neighbours look back at this cell and
    // would otherwise find the old slot there.
    VisitNeighbours(record.cell, code, oldSlot, normal, mask, image);
    BlockRecord copy = block;
    model->SetFaceTexture(copy, record.faceIndex, image, TileParameter(code, record.cell));
    model->PlaceBlock(record.cell, copy);
    ProcessFaceQueue(code, oldSlot, normal, image);
    model->EndUndoGroup();
}

// Tries the up to 26 cells around this one. Negative coordinates are skipped here, while cells
// past the upper edges are left to the block lookup in TryPaintFace.
void cConstructFacePainter::VisitNeighbours(const GridPos& cell, uint8_t code, uint8_t oldSlot,
                                            const FaceNormalVector& normal, uint32_t mask, cImageEntry* image)
{
    const uint32_t tilt = code >> 3;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        if (dx < 0 && cell.x == 0)
            continue;
        for (int32_t dy = -1; dy <= 1; ++dy) {
            if (dy < 0 && cell.y == 0)
                continue;
            for (int32_t dz = -1; dz <= 1; ++dz) {
                if ((dx == 0 && dy == 0 && dz == 0) || (dz < 0 && cell.z == 0))
                    continue;
                const float dot = static_cast<float>(dx) * normal.x + static_cast<float>(dy) * normal.y +
                                  static_cast<float>(dz) * normal.z;
                const uint32_t shared = NeighbourCornerMask(mask, dx, dy, dz);
                // A dot product near zero means the neighbour lies in the plane of the face. Tilt
                // classes 3 and 4 rise by a slope that no whole-cell step follows: for a class 3
                // face toward +x, one step out and one down gives 0.866 - 0.5 = 0.366. These
                // accept a shared corner instead.
                if (std::fabs(dot) < 0.01f || ((tilt == 3 || tilt == 4) && shared != 0))
                    TryPaintFace({cell.x + dx, cell.y + dy, cell.z + dz}, code, shared, oldSlot, image);
            }
        }
    }
}

// Paints the face at this cell that continues the fill, then queues it so that its own neighbours
// are tried. An empty shared mask matches no face, so lying in the same plane is not enough
// without a common corner.
void cConstructFacePainter::TryPaintFace(const GridPos& cell, uint8_t code, uint32_t mask, uint8_t oldSlot,
                                         cImageEntry* image)
{
    cBlockModel* model = mView.GetModel();
    const uint32_t index = model->FindBlockAt(cell, false, false);
    if (index == 0)
        return;
    const BlockRecord& block = model->GetRecord(index);
    const BlockShape& shape = kBlockShapeTable[block.Kind()];
    for (uint32_t f = 0; f < kShapeFaceSlots && shape.faces[f].code != kShapeFaceEnd; ++f) {
        const ShapeFace& face = shape.faces[f];
        if (TurnedFaceCode(face.code, block.Rotation()) != code ||
            (FaceCornerMask(face, block.Rotation()) & mask) == 0)
            continue;
        // The first face with the right code and a shared corner settles the matter. A different
        // slot marks the edge of the fill, and it also stops faces already painted from being
        // queued again.
        if (f >= 6 || (block.word1 & (1u << f)) == 0 || block.faces[f][0] != oldSlot)
            return;
        BlockRecord copy = block;
        model->SetFaceTexture(copy, f, image, TileParameter(code, cell));
        model->PlaceBlock(cell, copy);
        mQueue.Push(index, static_cast<uint8_t>(f), cell);
        return;
    }
}

// Takes entries in the order they were queued, so the fill grows outward in rings. The count of
// taken entries caps the work on very large surfaces, and faces beyond the cap keep their old
// texture.
void cConstructFacePainter::ProcessFaceQueue(uint8_t code, uint8_t oldSlot, const FaceNormalVector& normal,
                                             cImageEntry* image)
{
    cBlockModel* model = mView.GetModel();
    for (int32_t taken = 0; !mQueue.Empty() && taken < kMaxFillEntries; ++taken) {
        const cFaceQueue::Entry entry = mQueue.Take();
        // The entry's block as it is now; one gone since is passed over.
        if (model->FindBlockAt(entry.cell, false, false) != entry.block)
            continue;
        const BlockRecord& block = model->GetRecord(entry.block);
        const ShapeFace* face = ShapeFaceOf(block, entry.face);
        if (face == nullptr)
            continue;
        VisitNeighbours(entry.cell, code, oldSlot, normal, FaceCornerMask(*face, block.Rotation()), image);
    }
}

// Image ID 0 clears the overlay of the hovered face. False is returned only when the image can't
// be found; a record without a usable block or face still returns true, with nothing painted.
bool cConstructFacePainter::PaintOverlay(const ConstructHoverRecord& record, uint32_t imageID)
{
    mView.SetCursorCell(record.cell);
    cBlockModel* model = mView.GetModel();
    const BlockRecord* found = RecordBlock(record);
    if (imageID == 0) {
        if (found == nullptr || record.faceIndex >= 6)
            return true;
        BlockRecord copy = *found;
        model->SetFaceOverlay(copy, record.faceIndex, nullptr);
        model->PlaceBlock(record.cell, copy);
        model->EndUndoGroup();
        return true;
    }
    cImageEntry* image = FindImage(imageID);
    if (image == nullptr)
        return false;
    const int32_t w = image->mPictureRect.right - image->mPictureRect.left;
    const int32_t h = image->mPictureRect.bottom - image->mPictureRect.top;
    SetPaintSize(static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    if (found == nullptr || record.faceIndex >= 6)
        return true;
    // An image of exactly one cell needs no tile parameter, so it takes the plain overlay call.
    if (w == 16 && h == 16) {
        BlockRecord copy = *found;
        model->SetFaceOverlay(copy, record.faceIndex, image);
        model->PlaceBlock(record.cell, copy);
        model->EndUndoGroup();
        return true;
    }
    const ShapeFace* face = ShapeFaceOf(*found, record.faceIndex);
    if (face == nullptr)
        return true;
    const uint8_t code = TurnedFaceCode(face->code, found->Rotation());
    const FaceNormalVector n = FaceNormal(code);
    // The image size in whole cells: 64 by 32 pixels is 4 by 2 cells. A side under 16 pixels gives
    // 0, and the loops below then paint nothing.
    const int32_t wc = w >> 4, hc = h >> 4;
    const GridPos p = record.cell;
    const GridBox& bounds = model->GetBounds();
    auto paint = [&](int32_t x, int32_t y, int32_t z) {
        const GridPos cell{x, y, z};
        if (bounds.Contains(cell))
            PaintOverlayAt(cell, record.faceIndex, code, image);
    };
    if (n.z > 0.01f) {
        // An odd rotation swaps the axes, matching the cases in TileParameterFor. At rotation 0 a
        // 64 by 32 image covers 2 cells toward -x and 4 toward +y, with parameters from 0x30 at
        // the anchor to 0x01 at the far corner.
        const bool even = (model->GetRotation() & 1) == 0;
        const int32_t alongX = even ? hc : wc, alongY = even ? wc : hc;
        for (int32_t i = 0; i < alongX; ++i)
            for (int32_t j = 0; j < alongY; ++j)
                paint(p.x - i, p.y + j, p.z);
    } else if (n.x > 0.01f) {
        // Upright faces toward +x and +y grow upward from the hovered cell, so the anchor lies in
        // the image's bottom row. Faces toward -x or -y match no branch and stay unpainted.
        for (int32_t j = 0; j < wc; ++j)
            for (int32_t k = hc - 1; k >= 0; --k)
                paint(p.x, p.y + j, p.z + k);
    } else if (n.y > 0.01f) {
        for (int32_t i = 0; i < wc; ++i)
            for (int32_t k = hc - 1; k >= 0; --k)
                paint(p.x - i, p.y, p.z + k);
    }
    model->EndUndoGroup();
    return true;
}

bool cConstructFacePainter::PaintOverlayAt(const GridPos& cell, uint32_t face, uint8_t code, cImageEntry* image)
{
    cBlockModel* model = mView.GetModel();
    const uint32_t index = model != nullptr ? model->FindBlockAt(cell, false, false) : 0;
    if (index == 0)
        return false;
    BlockRecord copy = model->GetRecord(index);
    model->SetFaceOverlayParam(copy, face, image, TileParameter(code, cell));
    return model->PlaceBlock(cell, copy);
}

// Finds the cell in which a block laid against the hovered face would stand. The output is set to
// the record's cell first, so it holds that cell even when false is returned; TakeRegion relies on
// this.
bool cConstructFacePainter::StepOutOfFace(const ConstructHoverRecord& record, GridPos* cell) const
{
    *cell = record.cell;
    const BlockRecord* block = RecordBlock(record);
    if (block == nullptr)
        return false;
    if (block->IsFull())
        return true;
    const ShapeFace* face = ShapeFaceOf(*block, record.faceIndex);
    if (face == nullptr)
        return false;
    // A base tile gives its own cell, as a full block does, and not the cell above.
    if (block->Kind() == BlockRecord::kKindBaseTile)
        return true;
    const FaceNormalVector n = FaceNormal(TurnedFaceCode(face->code, block->Rotation()));
    // The 0.9 limits accept only faces along an axis. Slopes with 0.866 or 0.707 and upright
    // diagonals with 0.707 fall through to false, as does a face looking down.
    if (n.z >= 0.9f)
        ++cell->z;
    else if (n.x > 0.9f)
        ++cell->x;
    else if (n.x < -0.9f)
        --cell->x;
    else if (n.y > 0.9f)
        ++cell->y;
    else if (n.y < -0.9f)
        --cell->y;
    else
        return false;
    return true;
}

bool cConstructFacePainter::CanLayRegion(const ConstructHoverRecord& record) const
{
    GridPos p;
    // The order matters: a true result from StepOutOfFace means a block was found, and so that the
    // model exists before it is dereferenced.
    return StepOutOfFace(record, &p) && InsideGrid(*mView.GetModel(), p);
}

// Removes the region at the hovered place and returns the ID of its first image, or 0 when there
// is no full block to take or no image in it.
uint32_t cConstructFacePainter::TakeRegion(const ConstructHoverRecord& record)
{
    cBlockModel* model = mView.GetModel();
    const BlockRecord* found = RecordBlock(record);
    if (found == nullptr)
        return 0;
    GridPos p = record.cell;
    uint32_t index = record.block;
    if (!found->IsFull()) {
        StepOutOfFace(record, &p);
        if (!InsideGrid(*model, p))
            return 0;
        index = model->FindBlockAt(p, true, false);
        if (index == 0)
            return 0;
        // Over a base tile the step stays in the tile's own cell, so the full block standing on it
        // is looked for one level higher.
        if (!model->GetRecord(index).IsFull()) {
            ++p.z;
            index = model->FindBlockAt(p, true, false);
            if (index == 0)
                return 0;
        }
    }
    const BlockRecord block = model->GetRecord(index);
    if (!block.IsFull())
        return 0;
    cFaceTextureSet set;
    BlockRecord::GetFaceImage(*model, block, &set);
    GridPos origin = p;
    model->GetSpanCentre(p, &origin, block);
    BlockRecord fresh;
    fresh.Init();
    fresh.Reset();
    fresh.SetLevel(static_cast<uint32_t>(origin.z));
    model->PlaceBlock(origin, fresh);
    model->RemoveBlockAt(origin);
    model->EndUndoGroup();
    cImageEntry* first = nullptr;
    set.GetImage(0, &first);
    // The ID is read while the set still holds its images; the release comes after.
    const uint32_t id = first != nullptr ? first->mID : 0;
    set.Release();
    return id;
}

// Puts a full block at the target cell, then spreads it over a box sized by an image set. With an
// image ID the set is looked up and its images go on the side faces; with ID 0 the block's own set
// gives the size and the box is replaced.
void cConstructFacePainter::PaintRegion(const ConstructHoverRecord& record, uint32_t imageID)
{
    cBlockModel* model = mView.GetModel();
    const BlockRecord* found = RecordBlock(record);
    if (found == nullptr)
        return;
    const uint32_t r = model->GetRotation();
    GridPos p = record.cell;
    if (!found->IsFull() && (!StepOutOfFace(record, &p) || !InsideGrid(*model, p)))
        return;
    BlockRecord fullBlock;
    fullBlock.Init();
    fullBlock.SetKind(BlockRecord::kKindFull);
    fullBlock.SetLevel(static_cast<uint32_t>(p.z));
    // A block may be stored from here on, so each return below closes the undo group first.
    bool placed = model->PlaceBlock(p, fullBlock);
    uint32_t index = model->FindBlockAt(p, true, false);
    // When the cell still holds something other than a full block, as a base tile might, the block
    // goes one level higher.
    if (index != 0 && !model->GetRecord(index).IsFull()) {
        ++p.z;
        fullBlock.SetLevel(static_cast<uint32_t>(p.z));
        placed = model->PlaceBlock(p, fullBlock);
        index = model->FindBlockAt(p, true, false);
    }
    if (index == 0 || !model->GetRecord(index).IsFull()) {
        model->EndUndoGroup();
        return;
    }
    mView.SetCursorCell(p);
    cFaceTextureSet set;
    bool replace = false;
    if (imageID != 0) {
        if (!BlockRecord::GetFaceImageByID(*model, imageID, &set)) {
            model->EndUndoGroup();
            return;
        }
        const int32_t height = static_cast<int32_t>(model->GetHeightLimit());
        // Raises the centre so that the box starts at the chosen level. Depth 4 gives dz = 1, and
        // the box then runs from one below the raised centre to two above it. The clamps keep the
        // centre between level 0 and the height limit.
        int32_t dz = set.depth == 0 ? 0 : static_cast<int32_t>((set.depth - 1) / 2);
        if (p.z + dz >= height)
            dz = height - 1 - p.z;
        if (p.z + dz < 0)
            dz = -p.z;
        if (dz != 0) {
            // Takes back the block at the old level before placing it at the new one. Without the
            // check, Undo would run when this call had placed nothing.
            if (placed)
                model->Undo();
            p.z += dz;
            fullBlock.SetLevel(static_cast<uint32_t>(p.z));
            model->PlaceBlock(p, fullBlock);
            index = model->FindBlockAt(p, true, false);
            if (index == 0 || !model->GetRecord(index).IsFull()) {
                set.Release();
                model->EndUndoGroup();
                return;
            }
        }
    } else {
        const BlockRecord& block = model->GetRecord(index);
        if (BlockRecord::IsUntexturedFullBlock(block) || !BlockRecord::IsBareFullBlock(block) ||
            !BlockRecord::GetFaceImage(*model, block, &set)) {
            model->EndUndoGroup();
            return;
        }
        replace = true;
    }
    const int32_t sx = static_cast<int32_t>(set.width), sy = static_cast<int32_t>(set.height),
                  sz = static_cast<int32_t>(set.depth);
    const int32_t hx = sx >> 1, hy = sy >> 1, hz = sz >> 1;
    // An even depth has no middle level, so the lower half is one shorter: depth 4 spans 1 down
    // and 2 up, and depth 3 spans 1 each way.
    const int32_t lz = (sz % 2 == 0 && sz != 0) ? hz - 1 : hz;
    const GridPos a{p.x - hx, p.y - hy, p.z - lz}, b{p.x + hx, p.y + hy, p.z + hz};
    BlockRecord copy = model->GetRecord(index);
    if (replace) {
        model->ReplaceInBoxShaped(a, b, p, copy);
    } else {
        for (uint32_t i = 0; i < 4; ++i) {
            cImageEntry* image = nullptr;
            set.GetImage(i, &image);
            if (image == nullptr)
                continue;
            // The four side images go on faces 1 to 4, shifted by the model's rotation. With r =
            // 1, image 0 goes on face 2 and image 3 wraps round to face 1.
            const uint32_t face = ((i + r) & 3) + 1;
            model->SetFacePrimary(copy, face, image);
            copy.faces[face][1] = 0;
            copy.faces[face][3] = 0;
        }
        model->PlaceBlock(p, copy);
        model->FillBoxShaped(a, b, p, copy);
    }
    set.Release();
    model->EndUndoGroup();
}
