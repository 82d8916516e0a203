// Block faces: the corner points, and how one block
// becomes shaded or textured faces, outlines and hit tests.

#include <algorithm>
#include <cmath>

#include "building/render/block_renderer.h"
#include "building/model/image_library.h"
#include "building/model/texture_table.h"
#include "foundation/files/byte_order.h"

using plat::BlendFactor;

// Units are half a block's width, with y growing downwards. Corner i + 4 is corner i raised by one
// unit and corner i + 8 is it raised by a half: 1 at (1, 0.5), 5 at (1, -0.5), 9 at (1, 0).
// Corners 2 and 4 fall on the same point of the picture.
const sCornerPoint kBlockCorners[12] = {
    {0, 1},    {1, 0.5f},  {0, 0},     {-1, 0.5f},  // base: front, right, back, left
    {0, 0},    {1, -0.5f}, {0, -1},    {-1, -0.5f}, // top
    {0, 0.5f}, {1, 0},     {0, -0.5f}, {-1, 0},     // half height
};

namespace {

// The sign of a cross product tells the side: with y downwards, p must lie to the right of the way
// from a to b, or on the line. For a (0, 0), b (1, 0) and p (0.5, 1) this is 1 >= 0, so p is
// inside.
bool EdgeKeepsInside(const sCornerPoint& p, const sCornerPoint& a, const sCornerPoint& b)
{
    return (p.y - a.y) * (b.x - a.x) >= (b.y - a.y) * (p.x - a.x);
}

template <size_t N>
bool PointInOutline(const sCornerPoint& p, const sCornerPoint (&c)[N])
{
    // The modulo closes the outline back to corner 0. Corners have to run clockwise on the
    // picture, since the other direction turns the test round and refuses inner points.
    for (size_t i = 0; i < N; ++i)
        if (!EdgeKeepsInside(p, c[i], c[(i + 1) % N]))
            return false;
    return true;
}

uint32_t KindOf(const sShapeFace& face) { return face.IsTriangle() ? kPrimKindTriangle : kPrimKindQuad; }
bool Translucent(uint32_t argb) { return (argb >> 24) < 255; }
// Subtracts in unsigned arithmetic, so the lowest int32_t comes back as itself and does not
// overflow.
int32_t Negated(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

// The first entries of a shape's order list, up to its end mark.
struct sOrder {
    const uint8_t* faces;
    uint32_t count;
};
sOrder OrderOf(const sBlockShape& shape, uint32_t rotation)
{
    const uint8_t* list = shape.order[rotation & 3];
    // A list of 2, 1, 0 and a mark of 8 gives a count of 3. The bound of 6 is tested first, so a
    // full list without a mark is not read past its sixth entry.
    uint32_t n = 0;
    while (n < 6 && list[n] < 8) ++n;
    return {list, n};
}

}  // namespace

bool PointInTriangle(const sCornerPoint& p, const sCornerPoint (&c)[3]) { return PointInOutline(p, c); }
bool PointInQuad(const sCornerPoint& p, const sCornerPoint (&c)[4]) { return PointInOutline(p, c); }

// Gathers word0 from the old record's values at bytes 0, 4, 6 and 72 through the other overload,
// and word1 from bytes 8 to 11. The loads are little-endian, whatever the machine. out.faces is
// left untouched.
void PackBlockWord(const uint8_t (&oldRecord)[kOldBlockRecordBytes], BlockRecord& out)
{
    out.word0 = PackBlockWord(KXLoadLE32(oldRecord), oldRecord[4], KXLoadLE16(oldRecord + 6),
                              KXLoadLE16(oldRecord + 72));
    out.word1 = KXLoadLE32(oldRecord + 8);
}

// Works on the three colour channels and carries alpha over unscaled: 0xFF804020 at 0.5 becomes
// 0xFF402010. Rounding is to nearest, and the clamp keeps a factor above 1 from spilling into the
// next channel.
uint32_t cBlockRenderer::ScaleColour(uint32_t colour, float f)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float scaled = static_cast<float>((colour >> shift) & 0xFF) * f;
        const float rounded = std::floor(scaled + 0.5f);
        out |= static_cast<uint32_t>(std::clamp(rounded, 0.0f, 255.0f)) << shift;
    }
    return out;
}

uint32_t cBlockRenderer::DarkenColour(uint32_t colour, uint32_t k)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF;
        // Compared first because the unsigned difference would wrap: with k 32, 0xFF401030 becomes
        // 0xFF200010, the middle channel stopping at 0.
        out |= (c > k ? c - k : 0u) << shift;
    }
    return out;
}

// The results are single bits that DrawBlockOutline tests against a class mask; 0 matches no mask.
uint32_t cBlockRenderer::FaceClass(uint8_t code)
{
    switch (code) {
    case 0x01:
    case 0x03: return 1;
    case 0x05:
    case 0x07: return 2;
    case 0x10:
    case 0x38: return 4;
    default: return 0;
    }
}

uint32_t cBlockRenderer::FaceClassOnPicture(uint8_t code, uint32_t rotation)
{
    // The four sides turn with the block, a quarter turn two eighths.
    const bool side = (code & 0xF9) == 0x01;
    // Codes 1, 3, 5 and 7 pass the side test. Code 7 at rotation 1 becomes 9 & 7 = 1, class 1;
    // code 1 at rotation 2 becomes 5, class 2. Other codes keep their class at every rotation.
    return FaceClass(side ? static_cast<uint8_t>((code + 2 * rotation) & 7) : code);
}

// Has to run before any projection, corner drawing or hit test, which all read these offsets. At s
// = 16 corner 1 lies at (16, 8) from the block's position.
void cBlockRenderer::SetScale(float s)
{
    for (int i = 0; i < 12; ++i) mCornerOffsets[i] = {s * kBlockCorners[i].x, s * kBlockCorners[i].y};
}

// Prepares the block about to be drawn: the face methods read these arrays and take no position of
// their own, so it must run again for each block. Turning is a renumbering of corners through
// kCornerRotation.
void cBlockRenderer::ProjectCorners(const cKXPoint& position, uint32_t rotation)
{
    const int8_t* perm = kCornerRotation[rotation & 3];
    const float px = static_cast<float>(position.x), py = static_cast<float>(position.y);
    for (int i = 0; i < 12; ++i) {
        const sCorner& offset = mCornerOffsets[perm[i]];
        mProjectedCorners[i] = {px + offset.x, py + offset.y};
        mPlainCorners[i] = kBlockCorners[perm[i]];
    }
}

// Serves the plain, single and dual textured records alike. Each corner gets the same colour, and
// the modulo keeps a corner number inside the 12 projected points.
template <typename Vertex>
void cBlockRenderer::PlaceFaceVertices(const sShapeFace& face, Vertex* v, uint32_t argb) const
{
    for (uint32_t k = 0; k < face.CornerCount(); ++k) {
        const sCorner& c = mProjectedCorners[face.corners[k] % 12];
        v[k].x = c.x;
        v[k].y = c.y;
        v[k].z = 1.0f;
        v[k].argb = argb;
    }
}

// A null result tells the callers to treat the slot as having no texture, whether it is slot 0,
// empty, or the table is missing.
cImageEntry* cBlockRenderer::SlotEntry(uint32_t slot) const
{
    if (slot == 0 || mTextureTable == nullptr)
        return nullptr;
    cImageEntry* entry = mTextureTable->GetEntry(slot % kTextureSlotCount);
    // An entry whose picture is not loaded has nothing to show: shade instead.
    return entry != nullptr && entry->PeekTexture() != nullptr ? entry : nullptr;
}

void cBlockRenderer::DrawShadedFace(const sShapeFace& face, uint32_t colour, uint32_t rotation)
{
    if (face.code == kNoFace)
        return;
    const uint32_t argb = AddLight(FaceLight(face.code, rotation), colour);
    sPolygonRecord record;
    record.style.flags = KindOf(face) | (Translucent(argb) ? kPrimTranslucentFlat : 0u) | kPrimAddSigned;
    PlaceFaceVertices(face, record.v, argb);
    if (face.IsTriangle())
        DrawTriangle(record);
    else
        DrawQuad(record);
}

void cBlockRenderer::DrawFaceOutline(const sShapeFace& face, uint32_t colour)
{
    if (face.code == kNoFace)
        return;
    // The outline passes its vertices straight to Draw without a style record, so blending and
    // texture stages have to be switched off here. The flags are cleared with them to keep
    // matching the state actually set.
    if (mBlendModeSet) {
        SetBlend(false, BlendFactor::One, BlendFactor::Zero);
        mBlendModeSet = false;
    }
    if (mStageOn[0] || mStageOn[1]) {
        DisableStage(0);
        mStageOn[0] = mStageOn[1] = false;
    }
    const uint32_t n = face.CornerCount();
    plat::RasterVertex v[8];
    for (uint32_t k = 0; k < n; ++k) {
        const sCorner& a = mProjectedCorners[face.corners[k] % 12];
        const sCorner& b = mProjectedCorners[face.corners[(k + 1) % n] % 12];
        v[2 * k].x = a.x;
        v[2 * k].y = a.y;
        v[2 * k].argb = colour;
        v[2 * k + 1].x = b.x;
        v[2 * k + 1].y = b.y;
        v[2 * k + 1].argb = colour;
    }
    Draw(kPrimKindLine, v, 2 * n);
}

// The upper four bits of cell are the column and the lower four the row, in cells of 16 by 16
// texels. On a 256 by 256 picture cell 0x23 spans u 0.125 to 0.1875 and v 0.1875 to 0.25. The
// result goes into the shared mTexCoords and lasts until the next call.
void cBlockRenderer::SetAtlasCell(uint32_t cell, float uScale, float vScale)
{
    const float uL = 16.0f * static_cast<float>((cell >> 4) & 15) * uScale;
    const float uR = uL + 16.0f * uScale;
    const float vT = 16.0f * static_cast<float>(cell & 15) * vScale;
    const float vB = vT + 16.0f * vScale;
    // Half-height corners sit halfway down a side of the face: the cell's
    // side midpoints (4 and 7 on the left, 5 and 6 on the right), 8 its centre.
    const float vM = vT + 8.0f * vScale, uM = uL + 8.0f * uScale;
    mTexCoords[0] = {uL, vT};
    mTexCoords[1] = {uR, vT};
    mTexCoords[2] = {uR, vB};
    mTexCoords[3] = {uL, vB};
    mTexCoords[4] = {uL, vM};
    mTexCoords[5] = {uR, vM};
    mTexCoords[6] = {uR, vM};
    mTexCoords[7] = {uL, vM};
    mTexCoords[8] = {uM, vM};
}

namespace {

uint32_t KeyBit(const cImageEntry* entry) { return (entry->mFlags & kImageFlagKeyed) ? kPrimColourKey : 0u; }
bool NotOpaque(const cImageEntry* entry) { return (entry->mFlags & kImageFlagOpaque) == 0; }

}  // namespace

void cBlockRenderer::SetDualTexCoords(sDualTexturedRecord& record, const sFaceTextures& textures)
{
    // A negative fourth coordinate number marks a triangle.
    const uint32_t n = textures.texCoords[3] < 0 ? 3 : 4;
    if (textures.texture != nullptr) {
        record.style.flags = (record.style.flags | kPrimTextureA) & ~kPrimColourKey;
        record.style.flags |= KeyBit(textures.texture);
        record.style.textureA = textures.texture;
        SetAtlasCell(textures.textureCell, textures.texture->mInvWidth, textures.texture->mInvHeight);
        // Copied out now, because the overlay's SetAtlasCell below overwrites mTexCoords.
        for (uint32_t k = 0; k < n; ++k) {
            record.v[k].u0 = mTexCoords[textures.texCoords[k] % 9].x;
            record.v[k].v0 = mTexCoords[textures.texCoords[k] % 9].y;
        }
    }
    if (textures.overlay != nullptr) {
        // Clears the key bit set for the first texture, so with both present the overlay alone
        // decides it.
        record.style.flags = (record.style.flags | kPrimTextureB) & ~kPrimColourKey;
        record.style.flags |= KeyBit(textures.overlay);
        record.style.textureB = textures.overlay;
        SetAtlasCell(textures.overlayCell, textures.overlay->mInvWidth, textures.overlay->mInvHeight);
        for (uint32_t k = 0; k < n; ++k) {
            record.v[k].u1 = mTexCoords[textures.texCoords[k] % 9].x;
            record.v[k].v1 = mTexCoords[textures.texCoords[k] % 9].y;
        }
    }
}

// Takes the texture if there is one, else the overlay, which then goes through the first texture's
// place; the not-opaque flag still tells which of the two it was.
void cBlockRenderer::SetSingleTexCoords(sTexturedRecord& record, const sFaceTextures& textures)
{
    const bool useTexture = textures.texture != nullptr;
    cImageEntry* entry = useTexture ? textures.texture : textures.overlay;
    if (entry == nullptr)
        return;
    record.style.flags = (record.style.flags | kPrimTextureA) & ~kPrimColourKey;
    record.style.flags |= KeyBit(entry);
    if (NotOpaque(entry))
        record.style.flags |= useTexture ? kPrimTextureANotOpaque : kPrimTextureBNotOpaque;
    record.style.textureA = entry;
    SetAtlasCell(useTexture ? textures.textureCell : textures.overlayCell, entry->mInvWidth, entry->mInvHeight);
    const uint32_t n = textures.texCoords[3] < 0 ? 3 : 4;
    for (uint32_t k = 0; k < n; ++k) {
        record.v[k].u = mTexCoords[textures.texCoords[k] % 9].x;
        record.v[k].v = mTexCoords[textures.texCoords[k] % 9].y;
    }
}

// Here the cell numbers are offsets, not atlas cells: textureCell moves by 16 texels in u,
// overlayCell by 8 in v. With a picture 64 wide and textureCell 2, uBase is 32 / 64 + 0.5 = 1.0,
// and corners at x -1 and 1 get u 0.75 and 1.25.
void cBlockRenderer::SetFullBlockTexCoords(sTexturedRecord& record, const sShapeFace& face,
                                           const sFaceTextures& textures)
{
    const cImageEntry* t = textures.texture;
    record.style.flags = (record.style.flags | kPrimTextureA) & ~kPrimColourKey;
    record.style.flags |= KeyBit(t);
    record.style.textureA = textures.texture;
    // The picture laid over the whole block in picture space, 16 texels per
    // corner unit, moved by whole cells (it wraps).
    const float uBase = 16.0f * static_cast<float>(textures.textureCell) * t->mInvWidth + 0.5f;
    const float vBase = 8.0f * static_cast<float>(textures.overlayCell) * t->mInvHeight + 0.5f;
    for (uint32_t k = 0; k < face.CornerCount(); ++k) {
        // Unscaled corners without the position, so the texture does not slide with zoom or place.
        const sCorner& c = mPlainCorners[face.corners[k] % 12];
        record.v[k].u = uBase + 16.0f * t->mInvWidth * c.x;
        record.v[k].v = vBase + 16.0f * t->mInvHeight * c.y;
    }
}

void cBlockRenderer::DrawTexturedFace(const sShapeFace& face, const sFaceTextures& textures, uint32_t rotation,
                                      uint32_t level, bool useColour, uint32_t colour)
{
    if (face.code == kNoFace || (textures.texture == nullptr && textures.overlay == nullptr))
        return;
    uint32_t argb = useColour ? colour : FaceLight(face.code, rotation);
    // Levels below 8 dim the colour by 2.5% a step: level 4 gives a factor of 0.9, level 0 gives
    // 0.8, so 255 becomes 204. The test also keeps the unsigned 8 - level from wrapping.
    if (level < 8)
        argb = ScaleColour(argb, 1.0f - 0.025f * static_cast<float>(8 - level));
    const uint32_t flags = KindOf(face) | (Translucent(argb) ? kPrimTranslucentColour : 0u) | kPrimAddSigned;
    sFaceTextures withCoords = textures;
    withCoords.texCoords = face.texCoords;
    if (textures.texture != nullptr && textures.overlay != nullptr) {
        sDualTexturedRecord record;
        record.style.flags = flags;
        PlaceFaceVertices(face, record.v, argb);
        SetDualTexCoords(record, withCoords);
        DrawDualTexturedPrimitive(record);
    } else {
        sTexturedRecord record;
        record.style.flags = flags;
        PlaceFaceVertices(face, record.v, argb);
        SetSingleTexCoords(record, withCoords);
        DrawTexturedPrimitive(record);
    }
}

void cBlockRenderer::DrawFullBlockFace(const sShapeFace& face, const sFaceTextures& textures, uint32_t rotation,
                                       uint32_t /*level*/, bool useColour, uint32_t colour)
{
    if (face.code == kNoFace || textures.texture == nullptr)
        return;
    // Rotations 0 to 3 pick columns 4, 6, 0 and 2 of row 7: for rotation 0 the unsigned 2 * 0 - 4
    // wraps and the mask leaves 4. The face's code plays no part, so the block's faces share one
    // light.
    const uint32_t argb = useColour ? colour : mLightTables[7][(2 * rotation - 4) & 7];
    sTexturedRecord record;
    record.style.flags = KindOf(face) | kPrimModulate | kPrimAddSigned;
    PlaceFaceVertices(face, record.v, argb);
    SetFullBlockTexCoords(record, face, textures);
    DrawTexturedPrimitive(record);
}

// The outline is drawn second so that the face does not cover it, and it is darkened from the
// colour passed in, not from the lit one.
void cBlockRenderer::DrawShadedOutlined(const sShapeFace& face, uint32_t colour, uint32_t rotation)
{
    DrawShadedFace(face, colour, rotation);
    if (mOutlines)
        DrawFaceOutline(face, DarkenColour(colour, 32));
}

// Reads the corners left by ProjectCorners, so the caller must have projected this block. Faces go
// out in the shape's order for the rotation, each shaded or textured by what its own record holds.
void cBlockRenderer::DrawListedFaces(const BlockRecord& block, bool useColour, uint32_t colour, bool topOnly)
{
    const uint32_t kind = block.Kind(), rotation = block.Rotation();
    const sBlockShape& shape = GetBlockShape(kind);
    uint32_t base = useColour ? colour : kBlockColour;
    // For shaded faces of a base tile this overrides even a colour passed in.
    if (kind == BlockRecord::kKindBaseTile)
        base = kBasePlateColour;
    const sOrder order = OrderOf(shape, rotation);
    for (uint32_t i = 0; i < order.count; ++i) {
        const uint32_t f = order.faces[i];
        // Bit f of word1 says that face f is drawn: 0x05 gives faces 0 and 2, of which topOnly
        // leaves face 0.
        if ((topOnly && f != 0) || (block.word1 & (1u << f)) == 0)
            continue;
        const sShapeFace& face = shape.faces[f];
        // Only faces 0 to 5 have a record; the shapes list no others.
        const uint8_t* record = f < 6 ? block.faces[f] : nullptr;
        sFaceTextures textures;
        if (record != nullptr) {
            textures.texture = SlotEntry(record[0]);
            textures.overlay = SlotEntry(record[2]);
            textures.textureCell = record[1];
            textures.overlayCell = record[3];
        }
        textures.texCoords = face.texCoords;
        if (textures.texture == nullptr && textures.overlay == nullptr)
            DrawShadedOutlined(face, base, rotation);
        else
            DrawTexturedFace(face, textures, rotation, block.Level(), useColour, colour);
    }
}

void cBlockRenderer::DrawBlock(const cKXPoint& position, const BlockRecord& block, bool useColour, uint32_t colour)
{
    if (block.Kind() == BlockRecord::kKindFull) {
        DrawFullBlock(position, block, useColour, colour);
        return;
    }
    if ((block.word1 & 0xFF) == 0)
        return;
    ProjectCorners(position, block.Rotation());
    DrawListedFaces(block, useColour, colour, false);
}

// A full block is drawn whole here too; other shapes are cut down to face 0.
void cBlockRenderer::DrawBlockTop(const cKXPoint& position, const BlockRecord& block, bool useColour, uint32_t colour)
{
    if (block.Kind() == BlockRecord::kKindFull) {
        DrawFullBlock(position, block, useColour, colour);
        return;
    }
    if ((block.word1 & 0xFF) == 0)
        return;
    ProjectCorners(position, block.Rotation());
    DrawListedFaces(block, useColour, colour, true);
}

void cBlockRenderer::DrawFullBlock(const cKXPoint& position, const BlockRecord& block, bool useColour,
                                   uint32_t colour)
{
    if ((block.word1 & 0xFF) == 0)
        return;
    const uint32_t rotation = block.Rotation();
    ProjectCorners(position, rotation);
    // One face record serves every face: the one after the rotation's number.
    const uint8_t* record = block.faces[rotation + 1];
    sFaceTextures textures;
    textures.texture = SlotEntry(record[0]);
    textures.overlay = SlotEntry(record[2]);
    textures.textureCell = record[1];
    textures.overlayCell = record[3];
    // An overlay alone does not count as a picture here: such a block is shaded, and that only
    // while mFullBlocks is on.
    if (textures.texture == nullptr && !mFullBlocks)
        return;
    const sBlockShape& shape = GetBlockShape(BlockRecord::kKindFull);
    const sOrder order = OrderOf(shape, rotation);
    for (uint32_t i = 0; i < order.count; ++i) {
        const uint32_t f = order.faces[i];
        if ((block.word1 & (1u << f)) == 0)
            continue;
        const sShapeFace& face = shape.faces[f];
        textures.texCoords = face.texCoords;
        if (textures.texture != nullptr)
            DrawFullBlockFace(face, textures, rotation, block.Level(), useColour, colour);
        else
            DrawShadedOutlined(face, kFullBlockColour, rotation);
    }
}

// Draws whole shaded faces, with the outline following mOutlines. A face is taken by its bit in
// word1 or by its class as turned on the picture, so a mask of 4 adds faces of code 0x10 or 0x38
// at any rotation.
void cBlockRenderer::DrawBlockOutline(const cKXPoint& position, const BlockRecord& block, uint32_t classMask)
{
    const uint32_t kind = block.Kind(), rotation = block.Rotation();
    const bool full = kind == BlockRecord::kKindFull;
    if (full && !mFullBlocks)
        return;
    ProjectCorners(position, rotation);
    const uint32_t colour =
        full ? kFullBlockColour : (kind == BlockRecord::kKindBaseTile ? kBasePlateColour : kBlockColour);
    const sBlockShape& shape = GetBlockShape(kind);
    const sOrder order = OrderOf(shape, rotation);
    for (uint32_t i = 0; i < order.count; ++i) {
        const uint32_t f = order.faces[i];
        const sShapeFace& face = shape.faces[f];
        if ((block.word1 & (1u << f)) != 0 || (FaceClassOnPicture(face.code, rotation) & classMask) != 0)
            DrawShadedOutlined(face, colour, rotation);
    }
}

// Ignores word1 and textures and draws each listed face. Alpha is forced to 255 except for full
// blocks, which keep the alpha passed in and so can be translucent.
void cBlockRenderer::DrawBlockFlat(const cKXPoint& position, const BlockRecord& block, uint32_t colour)
{
    const uint32_t kind = block.Kind(), rotation = block.Rotation();
    ProjectCorners(position, rotation);
    if (kind != BlockRecord::kKindFull)
        colour |= 0xFF000000u;
    const sBlockShape& shape = GetBlockShape(kind);
    const sOrder order = OrderOf(shape, rotation);
    for (uint32_t i = 0; i < order.count; ++i) DrawShadedOutlined(shape.faces[order.faces[i]], colour, rotation);
}

// Takes the offsets as they stand, so the corners are unrotated numbers of kBlockCorners and
// SetScale is needed but not ProjectCorners.
void cBlockRenderer::DrawCornerTriangle(const cKXPoint& position, int a, int b, int c, uint32_t colour)
{
    sPolygonRecord record;
    record.style.flags = kPrimKindTriangle | (Translucent(colour) ? kPrimTranslucentColour : 0u);
    const int corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        const sCorner& offset = mCornerOffsets[corners[k] % 12];
        record.v[k] = {static_cast<float>(position.x) + offset.x, static_cast<float>(position.y) + offset.y, 1.0f,
                       colour};
    }
    DrawTriangle(record);
}

void cBlockRenderer::DrawCornerQuad(const cKXPoint& position, int a, int b, int c, int d, uint32_t colour)
{
    sPolygonRecord record;
    record.style.flags = kPrimKindQuad | (Translucent(colour) ? kPrimTranslucentColour : 0u);
    const int corners[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) {
        const sCorner& offset = mCornerOffsets[corners[k] % 12];
        record.v[k] = {static_cast<float>(position.x) + offset.x, static_cast<float>(position.y) + offset.y, 1.0f,
                       colour};
    }
    DrawQuad(record);
}

// A mask of exactly 0xFF draws the whole side as one quad. Otherwise each matching bit draws a
// triangle of half the side; these halves overlap, so all four bits without the rest paint the
// area twice.
void cBlockRenderer::DrawCornerFaces(const cKXPoint& position, uint32_t partMask, uint32_t colour,
                                     const int (&quad)[4], const uint32_t (&bits)[4], const int (&triangles)[4][3])
{
    if (partMask == 0xFF) {
        DrawCornerQuad(position, quad[0], quad[1], quad[2], quad[3], colour);
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (partMask & bits[i])
            DrawCornerTriangle(position, triangles[i][0], triangles[i][1], triangles[i][2], colour);
}

void cBlockRenderer::DrawTopFaces(const cKXPoint& position, uint32_t partMask, uint32_t colour)
{
    static constexpr int kQuad[4] = {4, 7, 6, 5};
    static constexpr uint32_t kBits[4] = {0x10, 0x20, 0x40, 0x80};
    // Each triangle is the top without one corner: 0x10 leaves out 6 and gives the front half,
    // 0x20 the right, 0x40 the back and 0x80 the left.
    static constexpr int kTriangles[4][3] = {{5, 4, 7}, {4, 6, 5}, {5, 7, 6}, {4, 7, 6}};
    DrawCornerFaces(position, partMask, colour, kQuad, kBits, kTriangles);
}

void cBlockRenderer::DrawSideFacesA(const cKXPoint& position, uint32_t partMask, uint32_t colour)
{
    static constexpr int kQuad[4] = {0, 4, 5, 1};
    static constexpr uint32_t kBits[4] = {0x20, 0x10, 0x01, 0x02};
    // The side right of the front corner: 0x20 and 0x10 keep its upper edge 4 to 5, 0x01 and 0x02
    // its base edge 0 to 1.
    static constexpr int kTriangles[4][3] = {{4, 5, 1}, {0, 4, 5}, {1, 0, 4}, {5, 1, 0}};
    DrawCornerFaces(position, partMask, colour, kQuad, kBits, kTriangles);
}

void cBlockRenderer::DrawSideFacesB(const cKXPoint& position, uint32_t partMask, uint32_t colour)
{
    static constexpr int kQuad[4] = {0, 3, 7, 4};
    static constexpr uint32_t kBits[4] = {0x80, 0x10, 0x01, 0x08};
    // The side left of the front corner: 0x80 and 0x10 keep its upper edge 7 to 4, 0x01 and 0x08
    // its base edge 0 to 3.
    static constexpr int kTriangles[4][3] = {{3, 7, 4}, {0, 7, 4}, {0, 3, 4}, {0, 3, 7}};
    DrawCornerFaces(position, partMask, colour, kQuad, kBits, kTriangles);
}

void cBlockRenderer::DrawLineAt(const cKXPoint& a, const cKXPoint& b, uint32_t colour)
{
    sLineRecord record;
    record.style.flags = kPrimKindLine | (Translucent(colour) ? kPrimTranslucentColour : 0u);
    record.v[0] = {static_cast<float>(a.x), static_cast<float>(a.y), 1.0f, colour};
    record.v[1] = {static_cast<float>(b.x), static_cast<float>(b.y), 1.0f, colour};
    DrawLine(record);
}

void cBlockRenderer::DrawQuadAt2(const cKXPoint (&points)[4], uint32_t colour)
{
    sPolygonRecord record;
    record.style.flags = kPrimKindQuad | (Translucent(colour) ? kPrimTranslucentColour : 0u);
    for (int k = 0; k < 4; ++k)
        record.v[k] = {static_cast<float>(points[k].x), static_cast<float>(points[k].y), 1.0f, colour};
    DrawQuad(record);
}

void cBlockRenderer::DrawQuadAt(const cKXPoint& p, int32_t a, int32_t b, int32_t c, int32_t d, int32_t k,
                                uint32_t colour)
{
    // In 64 bits: a caller's long edges must not wrap.
    const int64_t px = p.x, py = p.y;
    // A parallelogram with edges k * (a, b) and k * (c, d) from p. With p (10, 10), a 2, b 1, c
    // -2, d 1 and k 8 the corners are (10, 10), (26, 18), (10, 26) and (-6, 18).
    const int64_t corners[4][2] = {{px, py},
                                   {px + int64_t{k} * a, py + int64_t{k} * b},
                                   {px + int64_t{k} * (int64_t{a} + c), py + int64_t{k} * (int64_t{b} + d)},
                                   {px + int64_t{k} * c, py + int64_t{k} * d}};
    sPolygonRecord record;
    record.style.flags = kPrimKindQuad | (Translucent(colour) ? kPrimTranslucentFlat : 0u);
    for (int i = 0; i < 4; ++i)
        record.v[i] = {static_cast<float>(corners[i][0]), static_cast<float>(corners[i][1]), 1.0f, colour};
    DrawQuad(record);
}

// Turns the corners itself and leaves the projected ones alone, so it needs SetScale but no
// ProjectCorners; point is measured from the block's position. Points on an edge count as hits.
bool cBlockRenderer::HitTestFace(const sShapeFace& face, const cKXPoint& point, uint32_t rotation) const
{
    if (face.code == kNoFace)
        return false;
    const int8_t* perm = kCornerRotation[rotation & 3];
    const sCornerPoint p{static_cast<float>(point.x), static_cast<float>(point.y)};
    if (face.IsTriangle()) {
        const sCornerPoint c[3] = {mCornerOffsets[perm[face.corners[0] % 12]],
                                   mCornerOffsets[perm[face.corners[1] % 12]],
                                   mCornerOffsets[perm[face.corners[2] % 12]]};
        return PointInTriangle(p, c);
    }
    const sCornerPoint c[4] = {
        mCornerOffsets[perm[face.corners[0] % 12]], mCornerOffsets[perm[face.corners[1] % 12]],
        mCornerOffsets[perm[face.corners[2] % 12]], mCornerOffsets[perm[face.corners[3] % 12]]};
    return PointInQuad(p, c);
}

// Expects the block's position minus the tested point and flips it in place, so the caller's point
// comes back negated: (-3, -8) is tested as (3, 8). word1 is not looked at, so undrawn faces can
// be hit too. The first listed face holding the point wins, which settles shared edges.
uint32_t cBlockRenderer::HitTestBlock(cKXPoint& point, const BlockRecord& block)
{
    point.x = Negated(point.x);
    point.y = Negated(point.y);
    const uint32_t rotation = block.Rotation();
    const sBlockShape& shape = GetBlockShape(block.Kind());
    const sOrder order = OrderOf(shape, rotation);
    for (uint32_t i = 0; i < order.count; ++i)
        if (HitTestFace(shape.faces[order.faces[i]], point, rotation))
            return order.faces[i];
    return kNoFace;
}
