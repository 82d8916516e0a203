/*
 * Turns a view's blocks into GL batches and draws them through an off-screen Mesa context. The
 * recorder works out faces, lights and texture coordinates with the renderer's help, and cMesaPeer
 * draws them with textures uploaded when it was built. Nothing is depth tested, so the order of
 * blocks, faces and batches decides what covers what. The recorder sets corners and texture cells
 * in the renderer and reads them back, so those calls must stay in step.
 */
#include "bench/support/osmesa_peer.h"

#include <algorithm>

#include "building/render/block_renderer.h"
#include "building/construct_view/construct_view.h"
#include "building/model/image_library.h"
#include "building/model/texture.h"
#include "building/model/texture_table.h"

// Walks the columns with x outside and y inside, following each column's linked records from its
// head; index 0 ends the chain. A view without a model gives an empty list.
std::vector<sPeerBlock> PeerBlocksOfView(cConstructView& view)
{
    std::vector<sPeerBlock> out;
    cBlockModel* model = view.GetModel();
    if (model == nullptr)
        return out;
    const GridBox& bounds = model->GetBounds();
    // A negative size would become a huge unsigned height, so it is raised to 0, which lets no
    // block through.
    const uint32_t height = static_cast<uint32_t>(std::max(bounds.sizeZ, 0));
    for (int32_t x = bounds.x; x < bounds.x + bounds.sizeX; ++x)
        for (int32_t y = bounds.y; y < bounds.y + bounds.sizeY; ++y) {
            const cKXPoint base = view.GridToScreen(GridPos{x, y, 0});
            uint32_t index = model->GetColumnHead(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            for (; index != 0 && index < cBlockModel::kPoolSize; index = model->GetRecord(index).Next()) {
                const BlockRecord& block = model->GetRecord(index);
                if (block.Level() >= height)
                    break;
                // Higher blocks move up the screen: level 3 at applied zoom 4 is 3 << 4 = 48
                // pixels above the base.
                const int32_t rise = static_cast<int32_t>(block.Level()) << view.GetAppliedZoom();
                out.push_back({{base.x, base.y - rise}, block, block.Level() == 0});
            }
        }
    return out;
}

#ifdef TRAVONEL_BENCH_OSMESA

#include <GL/glext.h>
#include <GL/osmesa.h>

bool sGlBatch::SameState(const sGlBatch& o) const
{
    return primitive == o.primitive && textureA == o.textureA && textureB == o.textureB && blend == o.blend &&
           keyed == o.keyed && modulate == o.modulate;
}

// Hands the batches over by move and starts from an empty list next time, while the triangle and
// line counts keep adding up across calls.
std::vector<sGlBatch> cGlRecorder::Record(const std::vector<sPeerBlock>& blocks)
{
    mBatches.clear();
    for (const sPeerBlock& b : blocks)
        Block(b.at, b.block, b.topOnly);
    return std::move(mBatches);
}

// Null stands for slot 0, an empty slot or an entry whose texture is not loaded, so callers need
// only one test.
const cImageEntry* cGlRecorder::Entry(uint32_t slot) const
{
    const cImageEntry* e = slot != 0 ? mT.GetEntry(slot % kTextureSlotCount) : nullptr;
    return e != nullptr && e->PeekTexture() != nullptr ? e : nullptr;
}

// The low byte of word1 is a mask of the faces to draw: 0x05 draws faces 0 and 2, and topOnly
// leaves just face 0 of them unless the kind is kKindFull. Faces go out in the shape's order for
// the rotation, whose list ends early at a value of 8 or more.
void cGlRecorder::Block(const cKXPoint& at, const BlockRecord& block, bool topOnly)
{
    const uint32_t kind = block.Kind(), rotation = block.Rotation();
    if ((block.word1 & 0xFF) == 0)
        return;
    mR.ProjectCorners(at, rotation);
    const sBlockShape& shape = GetBlockShape(kind);
    const uint8_t* list = shape.order[rotation];
    for (uint32_t i = 0; i < kShapeOrderLength && list[i] < 8; ++i) {
        const uint32_t f = list[i];
        if ((block.word1 & (1u << f)) == 0 || (topOnly && f != 0 && kind != BlockRecord::kKindFull))
            continue;
        const sShapeFace& face = shape.faces[f];
        if (kind == BlockRecord::kKindFull) {
            const uint8_t* rec = block.faces[rotation + 1];
            const cImageEntry* t = Entry(rec[0]);
            if (t == nullptr)
                continue;
            // For rotations 0 to 3 the index is 4, 6, 0 and 2; the unsigned subtraction wraps for
            // 0 and 1, and & 7 brings it back into range.
            const uint32_t light = mR.GetLightTableEntry(7, (2 * rotation - 4) & 7);
            sGlVertex v[4];
            for (uint32_t k = 0; k < face.CornerCount(); ++k) {
                const sCornerPoint& c = kBlockCorners[kCornerRotation[rotation][face.corners[k]]];
                v[k] = Corner(face.corners[k], light);
                // With mInvWidth at 1/256 and rec[1] at 10 the start is 160/256 + 0.5 = 1.125,
                // which the repeat mode wraps to 0.125.
                v[k].u0 = 16.0f * rec[1] * t->mInvWidth + 0.5f + 16.0f * t->mInvWidth * c.x;
                v[k].v0 = 8.0f * rec[3] * t->mInvHeight + 0.5f + 16.0f * t->mInvHeight * c.y;
            }
            Face(face, v, rec[0], 0, (t->mFlags & kImageFlagKeyed) != 0, false, true);
            continue;
        }
        const uint8_t* rec = block.faces[f];
        const cImageEntry* t = f < 6 ? Entry(rec[0]) : nullptr;
        const cImageEntry* o = f < 6 ? Entry(rec[2]) : nullptr;
        // A face without textures takes the plain colour plus light; its darker outline is
        // recorded after it so that it lies on top.
        if (t == nullptr && o == nullptr) {
            const uint32_t base = kind == BlockRecord::kKindBaseTile ? kBasePlateColour : kBlockColour;
            const uint32_t colour = cBlockRenderer::AddLight(mR.FaceLight(face.code, rotation), base);
            sGlVertex v[4];
            for (uint32_t k = 0; k < face.CornerCount(); ++k)
                v[k] = Corner(face.corners[k], colour);
            Face(face, v, 0, 0, false, false, false);
            Outline(face, cBlockRenderer::DarkenColour(base, 32));
            continue;
        }
        uint32_t light = mR.FaceLight(face.code, rotation);
        // Levels below 8 are dimmed in steps of 0.025: level 0 keeps 0.8 of the light, level 7
        // keeps 0.975.
        if (block.Level() < 8)
            light = cBlockRenderer::ScaleColour(light, 1.0f - 0.025f * static_cast<float>(8 - block.Level()));
        sGlVertex v[4];
        for (uint32_t k = 0; k < face.CornerCount(); ++k)
            v[k] = Corner(face.corners[k], light);
        const cImageEntry* first = t != nullptr ? t : o;
        // SetAtlasCell replaces the renderer's texture coordinates, so they are copied to u0 and
        // v0 before the overlay's cell is set below.
        mR.SetAtlasCell(t != nullptr ? rec[1] : rec[3], first->mInvWidth, first->mInvHeight);
        for (uint32_t k = 0; k < face.CornerCount(); ++k) {
            v[k].u0 = mR.GetTexCoord(face.texCoords[k]).x;
            v[k].v0 = mR.GetTexCoord(face.texCoords[k]).y;
        }
        if (t != nullptr && o != nullptr) {
            mR.SetAtlasCell(rec[3], o->mInvWidth, o->mInvHeight);
            for (uint32_t k = 0; k < face.CornerCount(); ++k) {
                v[k].u1 = mR.GetTexCoord(face.texCoords[k]).x;
                v[k].v1 = mR.GetTexCoord(face.texCoords[k]).y;
            }
            Face(face, v, rec[0], rec[2], (o->mFlags & kImageFlagKeyed) != 0, false, false);
        } else {
            const bool keyed = (first->mFlags & kImageFlagKeyed) != 0;
            // A keyed texture relies on the alpha test alone; blending is for textures neither
            // keyed nor opaque.
            const bool blend = !keyed && (first->mFlags & kImageFlagOpaque) == 0;
            Face(face, v, t != nullptr ? rec[0] : rec[2], 0, keyed, blend, false);
        }
    }
}

sGlVertex cGlRecorder::Corner(int corner, uint32_t argb) const
{
    const sCornerPoint& c = mR.GetProjectedCorner(static_cast<uint32_t>(corner));
    return {c.x, c.y, argb, 0, 0, 0, 0};
}

// Looks only at the last batch, so the drawing order is kept: states A, A, B, A give three
// batches. The reference holds until the next batch is added.
sGlBatch& cGlRecorder::Batch(sGlBatch key)
{
    if (mBatches.empty() || !mBatches.back().SameState(key))
        mBatches.push_back(std::move(key));
    return mBatches.back();
}

void cGlRecorder::Face(const ShapeFace& face, const sGlVertex (&v)[4], int a, int b, bool keyed, bool blend,
                       bool modulate)
{
    sGlBatch& batch = Batch({GL_TRIANGLES, a, b, blend, keyed, modulate, {}});
    batch.vertices.insert(batch.vertices.end(), {v[0], v[1], v[2]});
    ++triangles;
    // A quad 0 1 2 3 is split along 0-2; for a triangle v[3] is not read, and callers leave it
    // unset.
    if (!face.IsTriangle()) {
        batch.vertices.insert(batch.vertices.end(), {v[0], v[2], v[3]});
        ++triangles;
    }
}

void cGlRecorder::Outline(const ShapeFace& face, uint32_t colour)
{
    sGlBatch& batch = Batch({GL_LINES, 0, 0, false, false, false, {}});
    const uint32_t n = face.CornerCount();
    for (uint32_t k = 0; k < n; ++k) {
        batch.vertices.push_back(Corner(face.corners[k], colour));
        batch.vertices.push_back(Corner(face.corners[(k + 1) % n], colour));
        ++lines;
    }
}

namespace {

// 16-bit texels widened as our device widens them; the key becomes alpha 0.
std::vector<uint8_t> Rgba(const cTexture& t)
{
    const uint32_t n = t.GetWidth() * t.GetHeight();
    std::vector<uint8_t> out(size_t{n} * 4);
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t p = t.GetBits()[i];
        uint8_t* o = &out[size_t{i} * 4];
        if (t.GetFormat() == eTextureFormat::k4444) {
            // Times 17 spreads 0..15 over 0..255 exactly: 8 becomes 136, 15 becomes 255.
            o[0] = static_cast<uint8_t>((p >> 8 & 15) * 17);
            o[1] = static_cast<uint8_t>((p >> 4 & 15) * 17);
            o[2] = static_cast<uint8_t>((p & 15) * 17);
            o[3] = static_cast<uint8_t>((p >> 12) * 17);
        } else {
            o[0] = static_cast<uint8_t>((p >> 11) * 255 / 31);
            o[1] = static_cast<uint8_t>((p >> 5 & 63) * 255 / 63);
            o[2] = static_cast<uint8_t>((p & 31) * 255 / 31);
            o[3] = t.IsColorKeyed() && p == t.GetColorKey() ? 0 : 255;
        }
    }
    return out;
}

}  // namespace

// mPixels is Mesa's drawing target, so it must keep its size and place while the context lives. An
// early return leaves mReady false, and Draw must not be called then.
cMesaPeer::cMesaPeer(uint32_t width, uint32_t height, const cKXPoint& origin, const cTextureTable& textures)
    : mWidth(width), mHeight(height), mPixels(size_t{width} * height)
{
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_BGRA, 0, 0, 0, nullptr);
    mContext = context;
    if (context == nullptr || !OSMesaMakeCurrent(context, mPixels.data(), GL_UNSIGNED_BYTE, width, height))
        return;
    // Row 0 of the buffer is the top one, which matches the projection below with y growing
    // downwards.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Our mapping, with GL's pixel centres at + 0.5.
    glTranslatef(width / 2.0f - origin.x + 0.125f, height / 2.0f - origin.y + 0.125f, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glAlphaFunc(GL_GREATER, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glGenTextures(256, mNames);
    for (uint32_t slot = 1; slot < kTextureSlotCount; ++slot) {
        const cImageEntry* e = textures.GetEntry(slot);
        const cTexture* t = e != nullptr ? e->PeekTexture() : nullptr;
        if (t == nullptr)
            continue;
        const std::vector<uint8_t> rgba = Rgba(*t);
        glBindTexture(GL_TEXTURE_2D, mNames[slot]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->GetWidth(), t->GetHeight(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        // Linear filtering would mix the key colour and its alpha 0 into neighbouring texels. Both
        // filters do without mipmaps, as only level 0 is uploaded.
        const GLint filter = t->IsColorKeyed() ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // Stage 0: texture + diffuse - 0.5; stage 1: the overlay blended by its alpha.
    for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1}) {
        glActiveTexture(unit);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    }
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_ADD_SIGNED);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glActiveTexture(GL_TEXTURE1);
    // Interpolates by the overlay's alpha: 1 shows the overlay, 0 the result of stage 0.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    mReady = true;
}

cMesaPeer::~cMesaPeer()
{
    if (mContext != nullptr)
        OSMesaDestroyContext(static_cast<OSMesaContext>(mContext));
}

const char* cMesaPeer::Renderer() const
{
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

void cMesaPeer::Draw(const std::vector<sGlBatch>& batches)
{
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const sGlBatch& b : batches) {
        const sGlVertex* v = b.vertices.data();
        glVertexPointer(2, GL_FLOAT, sizeof(sGlVertex), &v->x);
        // GL_BGRA reads bytes blue first, which is how a 0xAARRGGBB word lies in little-endian
        // memory.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(sGlVertex), &v->argb);
        Unit(GL_TEXTURE0, b.textureA, &v->u0);
        Unit(GL_TEXTURE1, b.textureB, &v->u1);
        // Unit left unit 1 active, and the alpha mode belongs to unit 0. When modulating, the
        // second alpha comes from GL's default source, on unit 0 the vertex colour.
        glActiveTexture(GL_TEXTURE0);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, b.blend ? GL_MODULATE : GL_REPLACE);
        if (b.blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        if (b.keyed)
            glEnable(GL_ALPHA_TEST);
        else
            glDisable(GL_ALPHA_TEST);
        glDrawArrays(b.primitive, 0, static_cast<GLsizei>(b.vertices.size()));
    }
}

// Draw may return before the pixels are done; call this before reading Pixels or taking an end
// time.
void cMesaPeer::Finish()
{
    glFinish();
}

// The texture enable follows the server's active unit and the coordinate array the client's, so
// both are set. A switched-off unit passes its incoming colour on, so slot 0 leaves that colour as
// it was.
void cMesaPeer::Unit(GLenum unit, int slot, const float* uv)
{
    glActiveTexture(unit);
    glClientActiveTexture(unit);
    if (slot == 0) {
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, mNames[slot]);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, sizeof(sGlVertex), uv);
}

#endif
