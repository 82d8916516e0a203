#pragma once
// Our deterministic software 3D device: untransformed, unlit vertices drawn in
// two dimensions onto a pixel view, two texture stages, alpha blending and a
// colour key, no depth buffer. Every choice is fixed so that the same calls give
// the same bytes on every machine (see docs/rasteriser.md).

#include <cstdint>
#include <memory>

namespace plat {

enum class RasterTargetFormat : uint8_t { Argb8888, Rgb565, Rgb555 };
enum class RasterTexelFormat : uint8_t { Rgb565, Rgb555, Argb4444 };

// The picture drawn into: 32-bit pixels are bytes B, G, R, A in memory.
struct RasterTarget {
    uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;  // bytes per row
    RasterTargetFormat format = RasterTargetFormat::Argb8888;
};

// A 16-bit texture; the device only reads it. Any size; powers of two wrap by mask.
struct RasterTexture {
    const uint16_t* texels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;  // texels per row
    RasterTexelFormat format = RasterTexelFormat::Rgb565;
    bool hasKey = false;
    uint16_t key = 0;  // raw texel value
};

// One vertex of every layout the renderer uses: position, diffuse colour and
// the coordinates of both stages (unused ones are ignored).
struct RasterVertex {
    float x = 0, y = 0, z = 1.0f;
    uint32_t argb = 0xFF000000u;
    float u0 = 0, v0 = 0;
    float u1 = 0, v1 = 0;
};

enum class StageOp : uint8_t { Disable, SelectArg1, Modulate, AddSigned, BlendTextureAlpha, BlendDiffuseAlpha };
enum class StageArg : uint8_t { Texture, Diffuse, Current };
enum class TextureFilter : uint8_t { Point, Linear };
enum class BlendFactor : uint8_t { One, Zero, SrcAlpha, InvSrcAlpha };

class Raster3D {
public:
    // The origin is taken now: a vertex (x, y) lands on the pixel-space point
    // (x - ox - 0.375 + W/2, y - oy - 0.375 + H/2) for the life of the device.
    Raster3D(const RasterTarget& target, int32_t originX, int32_t originY);
    ~Raster3D();
    Raster3D(Raster3D&&) noexcept;
    Raster3D& operator=(Raster3D&&) noexcept;

    const RasterTarget& Target() const { return mTarget; }
    // Points the device at the same picture's memory anew (it may move between
    // locks); the size and layout stay as made.
    void SetPixels(uint8_t* pixels, uint32_t pitch)
    {
        mTarget.pixels = pixels;
        mTarget.pitch = pitch;
    }

    // Render states.
    void SetAlphaBlendEnable(bool on) { mBlendEnable = on; }
    void SetBlendFactors(BlendFactor src, BlendFactor dst) { mSrcBlend = src; mDstBlend = dst; }
    void SetColourKeyEnable(bool on) { mColourKeyEnable = on; }
    // The identity world transform maps (x, y) to (x + W/2, y + H/2) (the clear uses it).
    void SetIdentityWorld(bool on) { mIdentityWorld = on; }

    // Texture-stage states (stage 0 or 1; others are ignored).
    void SetTexture(int stage, const RasterTexture* texture);
    void SetColourOp(int stage, StageOp op, StageArg arg1, StageArg arg2);
    void SetAlphaOp(int stage, StageOp op, StageArg arg1, StageArg arg2);
    void SetFilter(int stage, TextureFilter filter);

    // Primitives. Counts that do not make whole primitives drop the rest.
    void DrawLineList(const RasterVertex* vertices, uint32_t count);
    void DrawTriangleList(const RasterVertex* vertices, uint32_t count);
    void DrawTriangleFan(const RasterVertex* vertices, uint32_t count);

    // An opaque quad over the whole target: every pixel becomes the colour, alpha included.
    void Clear(uint32_t argb);

    struct Stage {
        const RasterTexture* texture = nullptr;
        StageOp colourOp = StageOp::Disable;
        StageArg colourArg1 = StageArg::Texture, colourArg2 = StageArg::Current;
        StageOp alphaOp = StageOp::Disable;
        StageArg alphaArg1 = StageArg::Texture, alphaArg2 = StageArg::Current;
        TextureFilter filter = TextureFilter::Point;
    };

private:
    struct Point { float x, y; };
    Point Map(const RasterVertex& v) const;
    void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    void DrawLine(const RasterVertex& a, const RasterVertex& b);

    RasterTarget mTarget;
    float mOriginX, mOriginY;
    bool mIdentityWorld = false;
    bool mBlendEnable = false;
    BlendFactor mSrcBlend = BlendFactor::One;
    BlendFactor mDstBlend = BlendFactor::Zero;
    bool mColourKeyEnable = false;
    Stage mStages[2];
    // What single-stage primitives of one colour make of each texel, made
    // when first needed.
    std::unique_ptr<struct RasterTexelTables> mTables;
};

}  // namespace plat
