#pragma once
// cBlockRenderer: draws the faces of a building's blocks as primitives into a
// picture through our software 3D device. Everything is two-dimensional:
// vertices carry picture coordinates and z = 1, one unit is one pixel, and
// faces are drawn back to front (no depth buffer). This file holds the device
// life cycle, scenes, the clear, the per-primitive state machine, the
// primitive calls and the 4 x 4 matrix helpers.

#include <cstdint>
#include <optional>

#include "graphics/raster.h"
#include "platform/raster3d/raster3d.h"

class cKXBuffer;
class cTextureTable;
class cImageEntry;

// Style flags of a primitive record.
inline constexpr uint32_t kPrimKindMask = 0x7;     // 1 line, 2 triangle, 3 quad (a fan)
inline constexpr uint32_t kPrimKindLine = 1;
inline constexpr uint32_t kPrimKindTriangle = 2;
inline constexpr uint32_t kPrimKindQuad = 3;
inline constexpr uint32_t kPrimTranslucentColour = 0x08;
inline constexpr uint32_t kPrimTextureA = 0x10;
inline constexpr uint32_t kPrimTextureB = 0x20;
inline constexpr uint32_t kPrimTranslucentFlat = 0x40;
inline constexpr uint32_t kPrimTextureBNotOpaque = 0x80;
inline constexpr uint32_t kPrimTextureANotOpaque = 0x100;
inline constexpr uint32_t kPrimModulate = 0x200;
inline constexpr uint32_t kPrimColourKey = 0x400;
inline constexpr uint32_t kPrimAddSigned = 0x800;

// The untextured fill of full blocks without texture.
inline constexpr uint32_t kFullBlockColour = 0xFF208020u;

struct sPrimitiveStyle {
    uint32_t flags = 0;
    cImageEntry* textureA = nullptr;  // stage 0
    cImageEntry* textureB = nullptr;  // stage 1
};

struct sColourVertex {  // position and diffuse colour
    float x = 0, y = 0, z = 1.0f;
    uint32_t argb = 0;
};
struct sTexturedVertex {
    float x = 0, y = 0, z = 1.0f;
    uint32_t argb = 0;
    float u = 0, v = 0;
};
struct sDualTexturedVertex {
    float x = 0, y = 0, z = 1.0f;
    uint32_t argb = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};
static_assert(sizeof(sColourVertex) == 16 && sizeof(sTexturedVertex) == 24 && sizeof(sDualTexturedVertex) == 32);

struct sLineRecord {
    sColourVertex v[2];
    sPrimitiveStyle style;
};
struct sPolygonRecord {
    sColourVertex v[4];
    sPrimitiveStyle style;
};
struct sTexturedRecord {
    sTexturedVertex v[4];
    sPrimitiveStyle style;
};
struct sDualTexturedRecord {
    sDualTexturedVertex v[4];
    sPrimitiveStyle style;
};

// 4 x 4 row-major matrices; m[i][j] is _(i+1)(j+1).
struct sMatrix4 {
    float m[4][4];
};
void MatrixIdentity(sMatrix4& m);
// Identity with _22 = cos a, _23 = sin a, _32 = -sin a, _33 = cos a.
void MatrixRotationX(sMatrix4& m, float angle);
// out = b x a; out may be a or b.
void MatrixMultiply(sMatrix4& out, const sMatrix4& a, const sMatrix4& b);

inline constexpr uint32_t kRendererFailed = 0x80004005u;

class cBlockRenderer {
public:
    cBlockRenderer();
    // Releases nothing: the owner first sets the render target to null.
    virtual ~cBlockRenderer();
    cBlockRenderer(const cBlockRenderer&) = delete;
    cBlockRenderer& operator=(const cBlockRenderer&) = delete;

    // Attaches a new target (one reference held) and makes the device on it;
    // null releases the device and the target.
    void SetRenderTarget(cKXBuffer* image);
    cKXBuffer* GetRenderTarget() const { return mTarget; }
    void SetOrigin(const cKXPoint& origin) { mOrigin = origin; }
    void SetMode(uint32_t mode) { mMode = mode; }
    void SetTextureTable(cTextureTable* table) { mTextureTable = table; }

    uint32_t BeginScene();
    void EndScene();
    void ClearTarget(uint32_t argb);
    void SetSmoothTextures(bool on);

    // The world transform the device was made with (identity while clearing).
    const sMatrix4& GetWorldTransform() const { return mWorld; }
    bool IsDeviceReady() const { return mDeviceReady; }

    // The state machine and primitive calls the face drawing uses.
    bool CreateDevice();
    bool ReleaseDevice();
    void ApplyFlatStates(sPrimitiveStyle& style);
    void ApplyTextureStates(sPrimitiveStyle& style);
    void SetColourKeyMode(bool keyed);
    void DrawLine(sLineRecord& record);
    void DrawTriangle(sPolygonRecord& record);
    void DrawQuad(sPolygonRecord& record);
    void DrawTexturedPrimitive(sTexturedRecord& record);
    void DrawDualTexturedPrimitive(sDualTexturedRecord& record);

protected:
    // Filled in by the face drawing and lighting.
    struct sCorner {
        float x = 0, y = 0;
    };
    sCorner mCornerOffsets[12] = {};
    uint32_t mLightTables[8][8] = {};
    sCorner mProjectedCorners[12] = {};
    sCorner mPlainCorners[12] = {};
    bool mOutlines = false;
    bool mFullBlocks = false;

private:
    // A stage's operations as last set, so that an op alone keeps its arguments.
    struct sStageMirror {
        plat::StageOp colourOp, alphaOp;
        plat::StageArg colourArg1, colourArg2, alphaArg1, alphaArg2;
    };
    void SetStageColour(int stage, plat::StageOp op, plat::StageArg arg1, plat::StageArg arg2);
    void SetStageAlpha(int stage, plat::StageOp op, plat::StageArg arg1, plat::StageArg arg2);
    void DisableStage(int stage);
    void SetBlend(bool on, plat::BlendFactor src, plat::BlendFactor dst);
    void SetFilters(plat::TextureFilter filter);
    void BindTexture(int stage, cImageEntry* entry);
    // Locks the target's pixels unless a scene holds them; true when it did.
    bool LockForDrawing(bool& locked);
    void UnlockAfterDrawing(bool locked);
    void Draw(uint32_t kind, const plat::RasterVertex* v, uint32_t count);

    cKXPoint mOrigin;
    uint32_t mMode = 0;
    cKXBuffer* mTarget = nullptr;        // one reference
    cTextureTable* mTextureTable = nullptr;  // not counted
    std::optional<plat::Raster3D> mDevice;
    sMatrix4 mWorld{}, mView{}, mProjection{};
    plat::RasterTexture mStageTexture[2];
    sStageMirror mStage[2];
    bool mDeviceReady = false;
    bool mInScene = false;
    bool mStageOn[2] = {false, false};
    bool mBlendModeSet = false;   // the blend states differ from the opaque ones
    bool mBlendEnabled = false;   // alpha blending itself, tracked apart from the key
    bool mColourKeyOn = false;
    bool mStageLinear[2] = {false, false};
    bool mSmoothTextures = false;
};
