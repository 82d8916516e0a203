#pragma once
// cBlockRenderer: draws the faces of a building's blocks as primitives into a
// picture through our software 3D device. Everything is two-dimensional:
// vertices carry picture coordinates and z = 1, one unit is one pixel, and
// faces are drawn back to front (no depth buffer). This file holds the device
// life cycle, scenes, the clear, the per-primitive state machine, the
// primitive calls and the 4 x 4 matrix helpers; block_lighting.cpp the face
// lights, block_faces.cpp the shapes and how a block becomes faces.

#include <cstdint>
#include <optional>

#include "building/model/block_model.h"
#include "building/model/block_shapes.h"
#include "graphics/buffers/raster.h"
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

// Default face colours: blocks grey, base plates green.
inline constexpr uint32_t kBlockColour = 0xFFA0A0A0u;
inline constexpr uint32_t kBasePlateColour = 0xFF709750u;

// A point on the picture, or a block corner relative to its picture point.
struct sCornerPoint {
    float x = 0, y = 0;
};

// The shapes' faces and drawing orders (building/model/block_shapes.h), shared with
// the block model.
using sShapeFace = ShapeFace;
using sBlockShape = BlockShape;
inline constexpr uint8_t kNoFace = kShapeFaceEnd;
inline constexpr uint8_t kFaceCodeBottom = 0x30;
inline constexpr uint32_t kBlockShapeCount = kShapeCount;
inline const sBlockShape& GetBlockShape(uint32_t shape) { return kBlockShapeTable[shape % kShapeCount]; }
// Corner i of a block turned by r takes the offset of corner kCornerRotation[r][i].
inline constexpr const auto& kCornerRotation = kCornerPermutation;
// The isometric corners in units of the block scale (x right, y down).
extern const sCornerPoint kBlockCorners[12];

// The textures of one face: the entries (null for none), their atlas cells
// and the face's texture-coordinate numbers.
struct sFaceTextures {
    cImageEntry* texture = nullptr;
    cImageEntry* overlay = nullptr;
    uint8_t textureCell = 0;
    uint8_t overlayCell = 0;
    const int8_t* texCoords = nullptr;  // four numbers, as the face's
};

// Both points strictly inside or on an edge; the outline runs clockwise on
// the picture (y down), as every face of the shape table does.
bool PointInTriangle(const sCornerPoint& p, const sCornerPoint (&c)[3]);
bool PointInQuad(const sCornerPoint& p, const sCornerPoint (&c)[4]);

// The 76-byte block record of old model records into word 0 and the
// visible-face mask of a block; the face records are not touched.
inline constexpr uint32_t kOldBlockRecordBytes = 76;
void PackBlockWord(const uint8_t (&oldRecord)[kOldBlockRecordBytes], BlockRecord& out);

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

    // Face lighting. Lights live in one table shared by every renderer: the
    // azimuth of the construct and texture lights is their base plus angle
    // (512ths of a turn); the preview lights do not turn.
    static void SetLightAzimuth(float angle);
    // Rebuilds the eight light tables for a view mode (0 construct, 1 to 3
    // texture, 4 preview) and an angle in 512ths of a turn.
    void SetViewAngle(uint32_t mode, int32_t angle);
    // The light colour of a normal under the lights of a view mode.
    static uint32_t ComputeLightColour(float x, float y, float z, uint32_t mode);
    // Each channel light + colour - 127, limited to 0..255; the colour's alpha.
    static uint32_t AddLight(uint32_t light, uint32_t colour);
    uint32_t GetLightTableEntry(uint32_t table, uint32_t entry) const { return mLightTables[table & 7][entry & 7]; }
    // The light of a face code turned by a rotation.
    uint32_t FaceLight(uint8_t code, uint32_t rotation) const
    {
        return mLightTables[(code >> 3) & 7][(code + 2 * rotation) & 7];
    }

    // Block faces. The scale is 1 << zoom: a block is 2 s pixels across.
    void SetScale(float s);
    // Projected corner i = position + offset of corner kCornerRotation[rotation][i].
    void ProjectCorners(const cKXPoint& position, uint32_t rotation);
    const sCornerPoint& GetProjectedCorner(uint32_t i) const { return mProjectedCorners[i % 12]; }
    const sCornerPoint& GetCornerOffset(uint32_t i) const { return mCornerOffsets[i % 12]; }
    void SetOutlineFlag(bool on) { mOutlines = on; }
    bool GetOutlineFlag() const { return mOutlines; }
    void SetFullBlockFlag(bool on) { mFullBlocks = on; }
    bool GetFullBlockFlag() const { return mFullBlocks; }

    // The visible faces of a block, shaded or textured from the texture table.
    void DrawBlock(const cKXPoint& position, const BlockRecord& block, bool useColour, uint32_t colour);
    // Only face 0 (the top); full blocks are drawn whole.
    void DrawBlockTop(const cKXPoint& position, const BlockRecord& block, bool useColour, uint32_t colour);
    // Shaded faces: visible ones and those whose class on the picture
    // (FaceClassOnPicture) is in the mask.
    void DrawBlockOutline(const cKXPoint& position, const BlockRecord& block, uint32_t classMask);
    // Every listed face in one colour, visible or not.
    void DrawBlockFlat(const cKXPoint& position, const BlockRecord& block, uint32_t colour);
    // Parts of a block's top and two front sides at the position, unturned:
    // mask 0xFF the whole face, else one triangle per bit.
    void DrawTopFaces(const cKXPoint& position, uint32_t partMask, uint32_t colour);
    void DrawSideFacesA(const cKXPoint& position, uint32_t partMask, uint32_t colour);
    void DrawSideFacesB(const cKXPoint& position, uint32_t partMask, uint32_t colour);
    void DrawLineAt(const cKXPoint& a, const cKXPoint& b, uint32_t colour);
    void DrawQuadAt2(const cKXPoint (&points)[4], uint32_t colour);
    // The parallelogram p, p + k (a, b), p + k (a + c, b + d), p + k (c, d).
    void DrawQuadAt(const cKXPoint& p, int32_t a, int32_t b, int32_t c, int32_t d, int32_t k, uint32_t colour);
    // point holds the block's picture point minus the point asked about and
    // is negated in place (relative to the block afterwards). The first face
    // of the rotation's order list holding the point, visible or not; 0xFF.
    uint32_t HitTestBlock(cKXPoint& point, const BlockRecord& block);

    // The face drawing underneath, on the corners ProjectCorners left.
    void DrawFullBlock(const cKXPoint& position, const BlockRecord& block, bool useColour, uint32_t colour);
    void DrawShadedFace(const sShapeFace& face, uint32_t colour, uint32_t rotation);
    void DrawFaceOutline(const sShapeFace& face, uint32_t colour);
    void DrawTexturedFace(const sShapeFace& face, const sFaceTextures& textures, uint32_t rotation, uint32_t level,
                          bool useColour, uint32_t colour);
    // Lit from above whatever its direction; the level is not shown.
    void DrawFullBlockFace(const sShapeFace& face, const sFaceTextures& textures, uint32_t rotation, uint32_t level,
                           bool useColour, uint32_t colour);
    void DrawCornerTriangle(const cKXPoint& position, int a, int b, int c, uint32_t colour);
    void DrawCornerQuad(const cKXPoint& position, int a, int b, int c, int d, uint32_t colour);
    // Rebuilds the texture-coordinate table for an atlas cell (high nibble
    // the column of 16-texel cells, low nibble the row).
    void SetAtlasCell(uint32_t cell, float uScale, float vScale);
    const sCornerPoint& GetTexCoord(uint32_t entry) const { return mTexCoords[entry % 9]; }
    void SetDualTexCoords(sDualTexturedRecord& record, const sFaceTextures& textures);
    void SetSingleTexCoords(sTexturedRecord& record, const sFaceTextures& textures);
    void SetFullBlockTexCoords(sTexturedRecord& record, const sShapeFace& face, const sFaceTextures& textures);
    bool HitTestFace(const sShapeFace& face, const cKXPoint& point, uint32_t rotation) const;

    // Red, green and blue times f, rounded (limited to 255); alpha kept.
    static uint32_t ScaleColour(uint32_t colour, float f);
    // Red, green and blue each less k, not below 0; alpha kept.
    static uint32_t DarkenColour(uint32_t colour, uint32_t k);
    // 1 right-hand faces, 2 left-hand faces, 4 tops, else 0.
    static uint32_t FaceClass(uint8_t code);
    // The class of a face as the block's rotation turns it: a side face is
    // right-hand or left-hand by where it lies on the picture.
    static uint32_t FaceClassOnPicture(uint8_t code, uint32_t rotation);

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
    using sCorner = sCornerPoint;
    sCorner mCornerOffsets[12] = {};
    uint32_t mLightTables[8][8] = {};
    sCorner mProjectedCorners[12] = {};
    sCorner mPlainCorners[12] = {};
    bool mOutlines = false;
    bool mFullBlocks = false;
    // The cell's texture coordinates: its corners clockwise from the top
    // left, then the points halfway down its left and right sides and its centre.
    sCorner mTexCoords[9] = {};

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
    // A face's vertices on the projected corners, z 1.
    template <typename Vertex>
    void PlaceFaceVertices(const sShapeFace& face, Vertex* v, uint32_t argb) const;
    cImageEntry* SlotEntry(uint32_t slot) const;
    void DrawListedFaces(const BlockRecord& block, bool useColour, uint32_t colour, bool topOnly);
    void DrawShadedOutlined(const sShapeFace& face, uint32_t colour, uint32_t rotation);
    void DrawCornerFaces(const cKXPoint& position, uint32_t partMask, uint32_t colour, const int (&quad)[4],
                         const uint32_t (&bits)[4], const int (&triangles)[4][3]);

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
