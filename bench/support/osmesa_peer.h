#pragma once
// Mesa's off-screen OpenGL as a peer of the block renderer: what the
// renderer draws for a list of blocks (faces with their textures, overlays,
// blending and key, and the outlines), recorded from the renderer's own
// tables and lights as GL batches, and a fixed-function context that draws
// them into a 32-bit buffer of the canvas's size.
//
// Mesa picks its own thread count (LP_NUM_THREADS); run with
// LP_NUM_THREADS=1 for a single-core comparison. Built only where the
// osmesa package is found (TRAVONEL_BENCH_OSMESA).

#include <cstdint>
#include <vector>

#include "building/model/block_model.h"
#include "building/model/block_shapes.h"
#include "graphics/buffers/raster.h"

class cBlockRenderer;
class cConstructView;
class cImageEntry;
class cTextureTable;

// One block as the renderer is given it: where, and whether only its top
// is drawn (blocks on level 0).
struct sPeerBlock {
    cKXPoint at;
    BlockRecord block;
    bool topOnly = false;
};

// The blocks of the view's model in the order and at the points its
// DrawModel hands them to the renderer (no pointer over the model).
std::vector<sPeerBlock> PeerBlocksOfView(cConstructView& view);

#ifdef TRAVONEL_BENCH_OSMESA

#include <GL/gl.h>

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
    bool SameState(const sGlBatch& o) const;
};

// Records with the renderer's present view angle, lights and scale.
class cGlRecorder {
public:
    cGlRecorder(cBlockRenderer& renderer, const cTextureTable& textures) : mR(renderer), mT(textures) {}

    std::vector<sGlBatch> Record(const std::vector<sPeerBlock>& blocks);
    size_t triangles = 0, lines = 0;

private:
    const cImageEntry* Entry(uint32_t slot) const;
    void Block(const cKXPoint& at, const BlockRecord& block, bool topOnly);
    sGlVertex Corner(int corner, uint32_t argb) const;
    sGlBatch& Batch(sGlBatch key);
    void Face(const ShapeFace& face, const sGlVertex (&v)[4], int a, int b, bool keyed, bool blend,
              bool modulate);
    void Outline(const ShapeFace& face, uint32_t colour);

    cBlockRenderer& mR;
    const cTextureTable& mT;
    std::vector<sGlBatch> mBatches;
};

// A context of width x height with the renderer's mapping for origin, and
// every loaded texture of the table uploaded.
class cMesaPeer {
public:
    cMesaPeer(uint32_t width, uint32_t height, const cKXPoint& origin, const cTextureTable& textures);
    ~cMesaPeer();
    cMesaPeer(const cMesaPeer&) = delete;
    cMesaPeer& operator=(const cMesaPeer&) = delete;

    bool Ready() const { return mReady; }
    const char* Renderer() const;
    const uint32_t* Pixels() const { return mPixels.data(); }
    // Clears to the canvas background and draws the batches.
    void Draw(const std::vector<sGlBatch>& batches);
    void Finish();

private:
    void Unit(GLenum unit, int slot, const float* uv);

    uint32_t mWidth, mHeight;
    std::vector<uint32_t> mPixels;
    void* mContext = nullptr;
    GLuint mNames[256] = {};
    bool mReady = false;
};

#endif
