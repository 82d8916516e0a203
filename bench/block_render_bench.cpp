// The four views of a generated class-5 building (a few thousand blocks,
// shaded, textured, keyed, overlaid and full blocks) drawn at zoom 3 into a
// 640 x 1792 canvas, back to front, by the block renderer; and, when Mesa's
// off-screen OpenGL is there, the same faces and outlines drawn by its
// fixed-function pipeline into a buffer of the same size (the same textures,
// blending, and the key as an alpha test). Prints both times and their ratio.
//
// Mesa picks its own thread count (LP_NUM_THREADS); run with LP_NUM_THREADS=1
// for a single-core comparison.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "building/block_renderer.h"
#include "building/image_library.h"
#include "building/texture.h"
#include "building/texture_table.h"
#include "graphics/buffer_w95.h"
#include "tests/support/test_display_driver.h"

#ifdef TRAVONEL_BENCH_OSMESA
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#endif

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 1792;
constexpr int32_t kSide = 40;  // class 5: eight cells per class
constexpr float kScale = 8.0f;  // zoom 3
constexpr uint32_t kBackground = 0xFFFF00FFu;
constexpr cKXPoint kOrigin{320, 1344};

uint32_t gSeed = 12345;
uint32_t Random(uint32_t n)
{
    gSeed = gSeed * 1103515245u + 12345u;
    return (gSeed >> 16) % n;
}

// Texture slots: 1 a 16 x 16 swatch, 2 a 256 x 256 atlas, 3 a keyed picture,
// 4 a translucent 4:4:4:4 overlay, 5 the picture of the full blocks.
struct sTextures {
    cImageEntry entries[6] = {cImageEntry(nullptr), cImageEntry(nullptr), cImageEntry(nullptr),
                              cImageEntry(nullptr), cImageEntry(nullptr), cImageEntry(nullptr)};
    cTextureTable* table = new cTextureTable;

    sTextures()
    {
        table->AddRef();
        Make(1, 16, eTextureFormat::k565, kImageFlagOpaque);
        Make(2, 256, eTextureFormat::k565, kImageFlagOpaque);
        Make(3, 64, eTextureFormat::k565, kImageFlagKeyed);
        Make(4, 256, eTextureFormat::k4444, 0);
        Make(5, 128, eTextureFormat::k565, kImageFlagOpaque);
    }
    ~sTextures() { table->Release(); }
    void Make(uint32_t slot, uint32_t size, eTextureFormat format, uint32_t flags)
    {
        cImageEntry& e = entries[slot];
        e.mTexture = cTexture::Create(size, size, format);
        uint16_t* bits = e.mTexture->GetBits();
        for (uint32_t i = 0; i < size * size; ++i) {
            bits[i] = static_cast<uint16_t>(Random(65536));
            if (format == eTextureFormat::k565 && bits[i] == kTextureKey565)
                bits[i] = 0;
        }
        if (flags & kImageFlagKeyed) {
            for (uint32_t i = 0; i < size * size; i += 7) bits[i] = kTextureKey565;
            e.mTexture->SetColorKey(kTextureKey565);
        }
        e.mFlags = flags;
        e.mWidth = e.mHeight = static_cast<float>(size);
        e.mInvWidth = e.mInvHeight = 1.0f / static_cast<float>(size);
        table->SetSlot(slot, &e);
    }
};

struct sPlacedBlock {
    int32_t x, y, z;
    BlockRecord block;
};

// Columns of random height with towers, random shapes on top, faces
// shaded or textured; faces against a neighbouring cube are hidden.
std::vector<sPlacedBlock> GenerateModel()
{
    std::vector<int32_t> height(kSide * kSide);
    for (int32_t x = 0; x < kSide; ++x)
        for (int32_t y = 0; y < kSide; ++y) {
            int32_t h = 1 + static_cast<int32_t>(Random(3));
            if ((x / 8 + y / 8) % 3 == 0 && x % 8 > 1 && y % 8 > 1)
                h += 4 + static_cast<int32_t>(Random(6));
            height[x * kSide + y] = h;
        }
    auto cubeAt = [&](int32_t x, int32_t y, int32_t z) {
        return x >= 0 && y >= 0 && x < kSide && y < kSide && z < height[x * kSide + y] - 1;
    };
    std::vector<sPlacedBlock> blocks;
    for (int32_t x = 0; x < kSide; ++x)
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t z = 0; z < height[x * kSide + y]; ++z) {
                const bool top = z == height[x * kSide + y] - 1;
                uint32_t shape = 0;
                if (top) {
                    const uint32_t pick = Random(20);
                    shape = pick < 8 ? 0 : (pick < 10 ? 15 : 1 + Random(14));
                    if (shape == 8)
                        shape = 0;
                }
                BlockRecord b;
                b.word0 = PackBlockWord(shape, top ? Random(4) : 0, static_cast<uint32_t>(z), 0);
                uint32_t mask = 0xFF;
                if (shape == 0) {
                    if (cubeAt(x, y, z + 1) || (!top && z + 1 < height[x * kSide + y])) mask &= ~0x01u;
                    if (cubeAt(x, y - 1, z)) mask &= ~0x02u;
                    if (cubeAt(x - 1, y, z)) mask &= ~0x04u;
                    if (cubeAt(x, y + 1, z)) mask &= ~0x08u;
                    if (cubeAt(x + 1, y, z)) mask &= ~0x10u;
                }
                b.word1 = mask;
                for (uint32_t f = 0; f < 6; ++f) {
                    const uint32_t pick = Random(20);
                    uint8_t* face = b.faces[f];
                    face[0] = pick < 8 ? 0 : (pick < 14 ? 1 : (pick < 17 ? 2 : 3));
                    face[1] = static_cast<uint8_t>(Random(256));
                    face[2] = pick == 19 ? 4 : 0;
                    face[3] = static_cast<uint8_t>(Random(256));
                }
                if (shape == 15)
                    for (uint32_t r = 1; r < 5; ++r) b.faces[r][0] = 5;
                blocks.push_back({x, y, z, b});
            }
    return blocks;
}

// A view turns the grid by quarter turns; blocks turn with it.
struct sViewBlock {
    cKXPoint at;
    BlockRecord block;
    int32_t depth, z, x;
};
std::vector<sViewBlock> ViewOrder(const std::vector<sPlacedBlock>& blocks, uint32_t view)
{
    std::vector<sViewBlock> out;
    out.reserve(blocks.size());
    for (const sPlacedBlock& p : blocks) {
        int32_t x = p.x, y = p.y;
        for (uint32_t i = 0; i < view; ++i) {
            const int32_t t = x;
            x = kSide - 1 - y;
            y = t;
        }
        BlockRecord b = p.block;
        b.SetRotation(b.Rotation() + view);
        const int32_t s = static_cast<int32_t>(kScale);
        const cKXPoint at{kOrigin.x + (x - y) * s, kOrigin.y - 320 + (x + y) * s / 2 - p.z * s};
        out.push_back({at, b, x + y, p.z, x});
    }
    std::sort(out.begin(), out.end(), [](const sViewBlock& a, const sViewBlock& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.z != b.z) return a.z < b.z;
        return a.x < b.x;
    });
    return out;
}

using Clock = std::chrono::steady_clock;
double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void RenderOurs(cBlockRenderer& r, const std::vector<std::vector<sViewBlock>>& views)
{
    for (uint32_t v = 0; v < 4; ++v) {
        r.SetViewAngle(4, static_cast<int32_t>(v * 128));
        r.SetLightAzimuth(0);
        r.ClearTarget(kBackground);
        r.BeginScene();
        for (const sViewBlock& b : views[v]) r.DrawBlock(b.at, b.block, false, 0);
        r.EndScene();
    }
}

#ifdef TRAVONEL_BENCH_OSMESA

// What the renderer draws, as GL primitives: faces with their states and
// the outlines, recorded from the renderer's own tables and lights.
struct sGlVertex {
    float x, y;
    uint32_t argb;
    float u0, v0, u1, v1;
};
struct sGlBatch {
    GLenum primitive;
    int textureA, textureB;  // slots, 0 none
    bool blend, keyed, modulate;
    std::vector<sGlVertex> vertices;
    bool SameState(const sGlBatch& o) const
    {
        return primitive == o.primitive && textureA == o.textureA && textureB == o.textureB && blend == o.blend &&
               keyed == o.keyed && modulate == o.modulate;
    }
};

class cGlRecorder {
public:
    cGlRecorder(cBlockRenderer& r, const sTextures& t) : mR(r), mT(t) {}

    std::vector<sGlBatch> Record(const std::vector<sViewBlock>& blocks)
    {
        mBatches.clear();
        for (const sViewBlock& b : blocks) Block(b.at, b.block);
        return std::move(mBatches);
    }
    size_t triangles = 0, lines = 0;

private:
    const cImageEntry* Entry(uint32_t slot) const
    {
        return slot > 0 && slot < 6 && mT.entries[slot].mTexture != nullptr ? &mT.entries[slot] : nullptr;
    }
    void Block(const cKXPoint& at, const BlockRecord& block)
    {
        const uint32_t kind = block.Kind(), rotation = block.Rotation();
        if ((block.word1 & 0xFF) == 0)
            return;
        mR.ProjectCorners(at, rotation);
        const sBlockShape& shape = GetBlockShape(kind);
        const uint8_t* list = shape.order[rotation];
        for (uint32_t i = 0; i < 6 && list[i] < 8; ++i) {
            const uint32_t f = list[i];
            if ((block.word1 & (1u << f)) == 0)
                continue;
            const sShapeFace& face = shape.faces[f];
            if (kind == BlockRecord::kKindFull) {
                const uint8_t* rec = block.faces[rotation + 1];
                const cImageEntry* t = Entry(rec[0]);
                if (t == nullptr)
                    continue;
                const uint32_t light = mR.GetLightTableEntry(7, (2 * rotation - 4) & 7);
                sGlVertex v[4];
                for (uint32_t k = 0; k < face.CornerCount(); ++k) {
                    const sCornerPoint& c = kBlockCorners[kCornerRotation[rotation][face.corners[k]]];
                    v[k] = Corner(face.corners[k], light);
                    v[k].u0 = 16.0f * rec[1] * t->mInvWidth + 0.5f + 16.0f * t->mInvWidth * c.x;
                    v[k].v0 = 8.0f * rec[3] * t->mInvHeight + 0.5f + 16.0f * t->mInvHeight * c.y;
                }
                Face(face, v, rec[0], 0, (t->mFlags & kImageFlagKeyed) != 0, false, true);
                continue;
            }
            const uint8_t* rec = block.faces[f];
            const cImageEntry* t = f < 6 ? Entry(rec[0]) : nullptr;
            const cImageEntry* o = f < 6 ? Entry(rec[2]) : nullptr;
            if (t == nullptr && o == nullptr) {
                const uint32_t base = kind == BlockRecord::kKindBaseTile ? kBasePlateColour : kBlockColour;
                const uint32_t colour = cBlockRenderer::AddLight(mR.FaceLight(face.code, rotation), base);
                sGlVertex v[4];
                for (uint32_t k = 0; k < face.CornerCount(); ++k) v[k] = Corner(face.corners[k], colour);
                Face(face, v, 0, 0, false, false, false);
                Outline(face, cBlockRenderer::DarkenColour(base, 32));
                continue;
            }
            uint32_t light = mR.FaceLight(face.code, rotation);
            if (block.Level() < 8)
                light = cBlockRenderer::ScaleColour(light, 1.0f - 0.025f * static_cast<float>(8 - block.Level()));
            sGlVertex v[4];
            for (uint32_t k = 0; k < face.CornerCount(); ++k) v[k] = Corner(face.corners[k], light);
            const cImageEntry* first = t != nullptr ? t : o;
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
                const bool blend = !keyed && (first->mFlags & kImageFlagOpaque) == 0;
                Face(face, v, t != nullptr ? rec[0] : rec[2], 0, keyed, blend, false);
            }
        }
    }
    sGlVertex Corner(int corner, uint32_t argb) const
    {
        const sCornerPoint& c = mR.GetProjectedCorner(static_cast<uint32_t>(corner));
        return {c.x, c.y, argb, 0, 0, 0, 0};
    }
    sGlBatch& Batch(sGlBatch key)
    {
        if (mBatches.empty() || !mBatches.back().SameState(key))
            mBatches.push_back(std::move(key));
        return mBatches.back();
    }
    void Face(const sShapeFace& face, const sGlVertex (&v)[4], int a, int b, bool keyed, bool blend, bool modulate)
    {
        sGlBatch& batch = Batch({GL_TRIANGLES, a, b, blend, keyed, modulate, {}});
        batch.vertices.insert(batch.vertices.end(), {v[0], v[1], v[2]});
        ++triangles;
        if (!face.IsTriangle()) {
            batch.vertices.insert(batch.vertices.end(), {v[0], v[2], v[3]});
            ++triangles;
        }
    }
    void Outline(const sShapeFace& face, uint32_t colour)
    {
        sGlBatch& batch = Batch({GL_LINES, 0, 0, false, false, false, {}});
        const uint32_t n = face.CornerCount();
        for (uint32_t k = 0; k < n; ++k) {
            batch.vertices.push_back(Corner(face.corners[k], colour));
            batch.vertices.push_back(Corner(face.corners[(k + 1) % n], colour));
            ++lines;
        }
    }

    cBlockRenderer& mR;
    const sTextures& mT;
    std::vector<sGlBatch> mBatches;
};

// 16-bit texels widened as our device widens them; the key becomes alpha 0.
std::vector<uint8_t> Rgba(const cImageEntry& e)
{
    const cTexture* t = e.mTexture;
    const uint32_t n = t->GetWidth() * t->GetHeight();
    std::vector<uint8_t> out(size_t{n} * 4);
    for (uint32_t i = 0; i < n; ++i) {
        const uint16_t p = t->GetBits()[i];
        uint8_t* o = &out[size_t{i} * 4];
        if (t->GetFormat() == eTextureFormat::k4444) {
            o[0] = static_cast<uint8_t>((p >> 8 & 15) * 17);
            o[1] = static_cast<uint8_t>((p >> 4 & 15) * 17);
            o[2] = static_cast<uint8_t>((p & 15) * 17);
            o[3] = static_cast<uint8_t>((p >> 12) * 17);
        } else {
            o[0] = static_cast<uint8_t>((p >> 11) * 255 / 31);
            o[1] = static_cast<uint8_t>((p >> 5 & 63) * 255 / 63);
            o[2] = static_cast<uint8_t>((p & 31) * 255 / 31);
            o[3] = t->IsColorKeyed() && p == t->GetColorKey() ? 0 : 255;
        }
    }
    return out;
}

class cMesa {
public:
    explicit cMesa(const sTextures& t) : mPixels(size_t{kWidth} * kHeight)
    {
        mContext = OSMesaCreateContextExt(OSMESA_BGRA, 0, 0, 0, nullptr);
        if (mContext == nullptr || !OSMesaMakeCurrent(mContext, mPixels.data(), GL_UNSIGNED_BYTE, kWidth, kHeight))
            return;
        OSMesaPixelStore(OSMESA_Y_UP, 0);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, kWidth, kHeight, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Our mapping, with GL's pixel centres at + 0.5.
        glTranslatef(kWidth / 2.0f - kOrigin.x + 0.125f, kHeight / 2.0f - kOrigin.y + 0.125f, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glAlphaFunc(GL_GREATER, 0.0f);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glGenTextures(6, mNames);
        for (uint32_t slot = 1; slot < 6; ++slot) {
            const cImageEntry& e = t.entries[slot];
            const std::vector<uint8_t> rgba = Rgba(e);
            glBindTexture(GL_TEXTURE_2D, mNames[slot]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.mTexture->GetWidth(), e.mTexture->GetHeight(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, rgba.data());
            const GLint filter = e.mTexture->IsColorKeyed() ? GL_NEAREST : GL_LINEAR;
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
    ~cMesa()
    {
        if (mContext != nullptr)
            OSMesaDestroyContext(mContext);
    }
    bool Ready() const { return mReady; }
    const char* Renderer() const { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }
    const uint32_t* Pixels() const { return mPixels.data(); }

    void Draw(const std::vector<sGlBatch>& batches)
    {
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (const sGlBatch& b : batches) {
            const sGlVertex* v = b.vertices.data();
            glVertexPointer(2, GL_FLOAT, sizeof(sGlVertex), &v->x);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(sGlVertex), &v->argb);
            Unit(GL_TEXTURE0, b.textureA, &v->u0);
            Unit(GL_TEXTURE1, b.textureB, &v->u1);
            glActiveTexture(GL_TEXTURE0);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, b.blend ? GL_MODULATE : GL_REPLACE);
            if (b.blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
            if (b.keyed) glEnable(GL_ALPHA_TEST); else glDisable(GL_ALPHA_TEST);
            glDrawArrays(b.primitive, 0, static_cast<GLsizei>(b.vertices.size()));
        }
    }
    void Finish() { glFinish(); }

private:
    void Unit(GLenum unit, int slot, const float* uv)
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

    std::vector<uint32_t> mPixels;
    OSMesaContext mContext = nullptr;
    GLuint mNames[6] = {};
    bool mReady = false;
};

#endif

}  // namespace

int main()
{
    travonel_test::cTestDisplayDriver driver;
    KXBufferStaticSetup(&driver);
    {
        sTextures textures;
        const std::vector<sPlacedBlock> model = GenerateModel();
        std::vector<std::vector<sViewBlock>> views;
        for (uint32_t v = 0; v < 4; ++v) views.push_back(ViewOrder(model, v));

        cKXBufferW95* canvas = new cKXBufferW95();
        canvas->AddRef();
        canvas->Init(kWidth, kHeight, cKXPixelFormat(kKXPixelFormat32), nullptr, 0, 1, 0);
        cBlockRenderer r;
        r.SetOrigin(kOrigin);
        r.SetTextureTable(textures.table);
        r.SetRenderTarget(canvas);
        r.SetScale(kScale);
        r.SetSmoothTextures(true);
        r.SetOutlineFlag(true);

        constexpr int kRuns = 7;
        std::vector<double> ours;
        RenderOurs(r, views);  // warm up
        for (int i = 0; i < kRuns; ++i) {
            const Clock::time_point start = Clock::now();
            RenderOurs(r, views);
            ours.push_back(Millis(Clock::now() - start));
        }
        std::printf("blocks %zu, canvas %u x %u, zoom 3\n", model.size(), kWidth, kHeight);
        std::printf("block renderer: four views %.2f ms (median of %d)\n", Median(ours), kRuns);

#ifdef TRAVONEL_BENCH_OSMESA
        cGlRecorder recorder(r, textures);
        std::vector<std::vector<sGlBatch>> batches;
        for (uint32_t v = 0; v < 4; ++v) {
            r.SetViewAngle(4, static_cast<int32_t>(v * 128));
            batches.push_back(recorder.Record(views[v]));
        }
        std::printf("faces: %zu triangles, %zu outline lines over four views\n", recorder.triangles,
                    recorder.lines);
        cMesa mesa(textures);
        if (!mesa.Ready()) {
            std::printf("Mesa: no off-screen context\n");
        } else {
            auto drawMesa = [&] {
                for (uint32_t v = 0; v < 4; ++v) mesa.Draw(batches[v]);
                mesa.Finish();
            };
            drawMesa();
            std::vector<double> gl;
            for (int i = 0; i < kRuns; ++i) {
                const Clock::time_point start = Clock::now();
                drawMesa();
                gl.push_back(Millis(Clock::now() - start));
            }
            std::printf("Mesa (%s): four views %.2f ms (median of %d)\n", mesa.Renderer(), Median(gl), kRuns);
            std::printf("ratio Mesa / ours: %.2f\n", Median(gl) / Median(ours));
            // The last view from both, as a check that they drew the same picture.
            canvas->Lock(kKXLockPixels);
            size_t differ = 0, covered = 0;
            for (uint32_t y = 0; y < kHeight; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(canvas->GetBits()) + size_t{y} * canvas->GetPitch());
                for (uint32_t x = 0; x < kWidth; ++x) {
                    const uint32_t a = row[x], b = mesa.Pixels()[size_t{y} * kWidth + x];
                    int worst = 0;
                    for (int s = 0; s < 24; s += 8)
                        worst = std::max(worst, std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)));
                    differ += worst > 8;
                    covered += a != kBackground;
                }
            }
            canvas->Unlock(kKXLockPixels);
            std::printf("last view: %zu pixels drawn, %zu differ by more than 8 in a channel\n", covered, differ);
        }
#else
        std::printf("Mesa comparison not built (no osmesa)\n");
#endif
        r.SetRenderTarget(nullptr);
        canvas->Release();
    }
    KXBufferResetStaticSetup();
    return 0;
}
