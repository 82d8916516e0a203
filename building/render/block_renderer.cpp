/*
 * Draws flat and textured primitives into a pixel buffer through a software raster device, and
 * keeps that device's state in step with what is drawn. Attaching a target creates the device; a
 * primitive call then turns its style flags into blend, colour-key and stage settings and hands
 * its vertices to Draw, which locks the pixels unless a scene already holds them. The settings are
 * mirrored in members that outlive the device, so a new device is brought to the same state when
 * it is made. A scene keeps one lock over many primitives, and releasing the device closes an open
 * scene first.
 */
#include "building/render/block_renderer.h"

#include <cmath>
#include <numbers>

#include "building/model/image_library.h"
#include "building/model/texture.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_format.h"

using plat::BlendFactor;
using plat::StageArg;
using plat::StageOp;
using plat::TextureFilter;

void MatrixIdentity(sMatrix4& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = i == j ? 1.0f : 0.0f;
}

// The angle is in radians and the layout suits row vectors: a turn by pi takes (x, y, z) to (x,
// -y, -z), up to rounding, which is how CreateDevice flips the y axis.
void MatrixRotationX(sMatrix4& m, float angle)
{
    MatrixIdentity(m);
    const float c = std::cos(angle), s = std::sin(angle);
    m.m[1][1] = c;
    m.m[1][2] = s;
    m.m[2][1] = -s;
    m.m[2][2] = c;
}

// For row vectors the result applies b first and then a, so swapping the arguments changes the
// transform.
void MatrixMultiply(sMatrix4& out, const sMatrix4& a, const sMatrix4& b)
{
    // The product is built in a local and copied out last; writing straight into out would
    // overwrite elements still to be read when it is also an input.
    sMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum = sum + b.m[i][k] * a.m[k][j];
            r.m[i][j] = sum;
        }
    out = r;
}

cBlockRenderer::cBlockRenderer()
{
    SetScale(2.0f);
    MatrixIdentity(mWorld);
    MatrixIdentity(mView);
    MatrixIdentity(mProjection);
    // The device's own defaults.
    mStage[0] = {StageOp::Modulate, StageOp::SelectArg1, StageArg::Texture, StageArg::Current, StageArg::Texture,
                 StageArg::Current};
    // sStageMirror has no initialisers of its own and CreateDevice replays both stages, so both
    // must hold valid values from construction on.
    mStage[1] = {StageOp::Disable, StageOp::Disable, StageArg::Texture, StageArg::Current, StageArg::Texture,
                 StageArg::Current};
}

cBlockRenderer::~cBlockRenderer() = default;

// If no device can be made, the target stays attached with its reference held and drawing does
// nothing. The origin is read when the device is made, so a new origin for the same image takes
// effect only after the target has been set to null and attached again.
void cBlockRenderer::SetRenderTarget(cKXBuffer* image)
{
    if (mDeviceReady && image != nullptr && image == mTarget)
        return;
    if (mTarget != nullptr) {
        // The device goes before the reference, because closing an open scene still has to unlock
        // the target.
        ReleaseDevice();
        mTarget->Release();
        mTarget = nullptr;
    }
    if (image != nullptr && !mDeviceReady) {
        image->AddRef();
        mTarget = image;
        CreateDevice();
    }
}

// Fails without a target, for a pixel layout the device lacks and for an empty picture. A 32-bit
// target is accepted by its depth alone; other depths go by the format code.
bool cBlockRenderer::CreateDevice()
{
    if (mTarget == nullptr)
        return false;
    const uint32_t w = mTarget->GetWidth(), h = mTarget->GetHeight();
    cKXPixelFormat format;
    mTarget->GetPixelFormat(&format);
    plat::RasterTarget target;
    target.width = w;
    target.height = h;
    if (mTarget->GetBitsPerPixel() == 32) {
        target.format = plat::RasterTargetFormat::Argb8888;
    } else if (format.code == kKXPixelFormat565) {
        target.format = plat::RasterTargetFormat::Rgb565;
    } else if (format.code == kKXPixelFormat555 || format.code == kKXPixelFormat1555) {
        target.format = plat::RasterTargetFormat::Rgb555;
    } else {
        return false;  // no device draws into this layout
    }
    if (w == 0 || h == 0)
        return false;
    // The pixels are reached under a lock for each scene or primitive.
    mDevice.emplace(target, mOrigin.x, mOrigin.y);

    // The transforms as the device applies them (it works from their net map).
    MatrixIdentity(mWorld);
    // An origin of (10, 20) gives a translation of (-10.375, -20.375). Later calls of SetOrigin
    // change neither this matrix nor the device.
    mWorld.m[3][0] = -(static_cast<float>(mOrigin.x) + 0.375f);
    mWorld.m[3][1] = -(static_cast<float>(mOrigin.y) + 0.375f);
    MatrixRotationX(mView, std::numbers::pi_v<float>);
    mView.m[3][2] = static_cast<float>(w);
    MatrixIdentity(mProjection);
    mProjection.m[0][0] = 2.0f;
    mProjection.m[1][1] = 2.0f;
    // The identity leaves m[3][3] at 1, so the divisor is the view depth plus 1. With w = 200 a
    // vertex at z = 1 has depth -1 + 200 = 199 and divisor 200; x = 50 becomes 2 * 50 / 200 = 0.5,
    // halfway from the centre to the right edge, which is 50 pixels.
    mProjection.m[2][3] = 1.0f;
    mProjection.m[3][2] = -1.0f;

    // The caches are kept from before; make the new device agree with them.
    mDevice->SetColourKeyEnable(mColourKeyOn);
    mDevice->SetAlphaBlendEnable(mBlendEnabled);
    // The factors are not stored but worked out again here. mBlendModeSet is also true while
    // keying, so the key flag is needed to tell keyed drawing (One, Zero) from translucent
    // drawing.
    mDevice->SetBlendFactors(mBlendModeSet && !mColourKeyOn ? BlendFactor::SrcAlpha : BlendFactor::One,
                             mBlendModeSet && !mColourKeyOn ? BlendFactor::InvSrcAlpha : BlendFactor::Zero);
    // Textures are not replayed, since ApplyTextureStates binds both stages again for each
    // textured primitive.
    for (int s = 0; s < 2; ++s) {
        mDevice->SetColourOp(s, mStage[s].colourOp, mStage[s].colourArg1, mStage[s].colourArg2);
        mDevice->SetAlphaOp(s, mStage[s].alphaOp, mStage[s].alphaArg1, mStage[s].alphaArg2);
        mDevice->SetFilter(s, mStageLinear[s] ? TextureFilter::Linear : TextureFilter::Point);
    }
    mDeviceReady = true;
    return true;
}

bool cBlockRenderer::ReleaseDevice()
{
    // EndScene uses both the device and the target, so it has to run before the reset.
    if (mInScene)
        EndScene();
    mDevice.reset();
    mDeviceReady = false;
    return true;
}

uint32_t cBlockRenderer::BeginScene()
{
    // The lock is tried last, so a call refused for a missing device or an open scene takes no
    // lock that would need giving back.
    if (!mDeviceReady || mInScene || !mTarget->Lock(kKXLockPixels))
        return kRendererFailed;
    mDevice->SetPixels(static_cast<uint8_t*>(mTarget->GetBits()), mTarget->GetPitch());
    mInScene = true;
    return 0;
}

void cBlockRenderer::EndScene()
{
    if (!mInScene)
        return;
    // The device loses its pixel pointer before the unlock, because the address is good only while
    // the lock is held.
    mDevice->SetPixels(nullptr, 0);
    mTarget->Unlock(kKXLockPixels);
    mInScene = false;
}

// The result says whether drawing may go on; locked says whether this call took a lock that
// UnlockAfterDrawing must return. Inside a scene the result is true and locked is false, so the
// scene's own lock survives the primitive.
bool cBlockRenderer::LockForDrawing(bool& locked)
{
    locked = false;
    if (!mDeviceReady)
        return false;
    if (mInScene)
        return true;
    if (!mTarget->Lock(kKXLockPixels))
        return false;
    mDevice->SetPixels(static_cast<uint8_t*>(mTarget->GetBits()), mTarget->GetPitch());
    locked = true;
    return true;
}

void cBlockRenderer::UnlockAfterDrawing(bool locked)
{
    if (!locked)
        return;
    mDevice->SetPixels(nullptr, 0);
    mTarget->Unlock(kKXLockPixels);
}

void cBlockRenderer::ClearTarget(uint32_t argb)
{
    if (!mDeviceReady)
        return;
    BeginScene();
    mDevice->SetIdentityWorld(true);
    const float w = static_cast<float>(mDevice->Target().width), h = static_cast<float>(mDevice->Target().height);
    sPolygonRecord quad;
    // With the identity world the coordinates are centred on the picture. A width of 100 gives
    // corners at -60 and 60, so the quad overhangs the left and right edges by 10 units each.
    const float corners[4][2] = {{-0.6f * w, -0.6f * h}, {0.6f * w, -0.6f * h}, {0.6f * w, 0.6f * h}, {-0.6f * w, 0.6f * h}};
    for (int i = 0; i < 4; ++i) quad.v[i] = {corners[i][0], corners[i][1], 1.0f, argb};
    // Without a translucent flag ApplyFlatStates leaves blending off, so the clear replaces the
    // old pixels instead of mixing with them.
    quad.style.flags = kPrimKindQuad;
    DrawQuad(quad);
    mDevice->SetIdentityWorld(false);
    EndScene();
}

void cBlockRenderer::SetFilters(TextureFilter filter)
{
    if (mDevice) {
        mDevice->SetFilter(0, filter);
        mDevice->SetFilter(1, filter);
    }
    // The mirror is set even without a device, and CreateDevice passes it on later.
    mStageLinear[0] = mStageLinear[1] = filter == TextureFilter::Linear;
}

void cBlockRenderer::SetSmoothTextures(bool on)
{
    mSmoothTextures = on;
    SetFilters(on ? TextureFilter::Linear : TextureFilter::Point);
}

void cBlockRenderer::SetColourKeyMode(bool keyed)
{
    if (keyed) {
        if (!mColourKeyOn) {
            if (mDevice) mDevice->SetColourKeyEnable(true);
            mColourKeyOn = true;
        }
        // Tested even when keying is already on, because SetSmoothTextures may have switched to
        // linear since the last keyed primitive. Averaging texels would mix the key colour into
        // its neighbours.
        if (mStageLinear[0] || mStageLinear[1])
            SetFilters(TextureFilter::Point);
        return;
    }
    if (mSmoothTextures)
        SetFilters(TextureFilter::Linear);
    if (mColourKeyOn) {
        if (mDevice) mDevice->SetColourKeyEnable(false);
        mColourKeyOn = false;
    }
}

// The enable switch goes to the device only when it changes, but the factors are sent on each call
// because no copy of them is kept to compare with.
void cBlockRenderer::SetBlend(bool on, BlendFactor src, BlendFactor dst)
{
    if (mBlendEnabled != on) {
        if (mDevice) mDevice->SetAlphaBlendEnable(on);
        mBlendEnabled = on;
    }
    if (mDevice) mDevice->SetBlendFactors(src, dst);
}

void cBlockRenderer::SetStageColour(int stage, StageOp op, StageArg arg1, StageArg arg2)
{
    mStage[stage].colourOp = op;
    mStage[stage].colourArg1 = arg1;
    mStage[stage].colourArg2 = arg2;
    if (mDevice) mDevice->SetColourOp(stage, op, arg1, arg2);
}

void cBlockRenderer::SetStageAlpha(int stage, StageOp op, StageArg arg1, StageArg arg2)
{
    mStage[stage].alphaOp = op;
    mStage[stage].alphaArg1 = arg1;
    mStage[stage].alphaArg2 = arg2;
    if (mDevice) mDevice->SetAlphaOp(stage, op, arg1, arg2);
}

void cBlockRenderer::DisableStage(int stage)
{
    // The arguments are passed back unchanged, so the mirror still has them when a later call sets
    // an operation alone.
    SetStageColour(stage, StageOp::Disable, mStage[stage].colourArg1, mStage[stage].colourArg2);
    SetStageAlpha(stage, StageOp::Disable, mStage[stage].alphaArg1, mStage[stage].alphaArg2);
    mStageOn[stage] = false;
}

// Prepares for untextured drawing: either translucent flag selects alpha blending, otherwise
// leftover blending or keying is undone, and stages still marked on are disabled.
void cBlockRenderer::ApplyFlatStates(sPrimitiveStyle& style)
{
    if (style.flags & (kPrimTranslucentFlat | kPrimTranslucentColour)) {
        SetColourKeyMode(false);
        SetBlend(true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        mBlendModeSet = true;
    } else if (mBlendModeSet) {
        // Back to opaque: key and blending both off.
        SetColourKeyMode(false);
        mBlendModeSet = false;
        SetBlend(false, BlendFactor::One, BlendFactor::Zero);
    }
    for (int s = 0; s < 2; ++s)
        if (mStageOn[s])
            DisableStage(s);
}

void cBlockRenderer::BindTexture(int stage, cImageEntry* entry)
{
    const plat::RasterTexture* view = nullptr;
    // Read only, without a reference: the entry keeps its own while the
    // views of a conversion draw on threads of their own.
    const cTexture* texture = entry != nullptr ? entry->PeekTexture() : nullptr;
    if (texture != nullptr) {
        // The view is kept in a member because its address goes to the device and is used after
        // this call returns. It points at the texture's own texels, which must stay in place until
        // the primitive is drawn.
        plat::RasterTexture& t = mStageTexture[stage];
        t.texels = texture->GetBits();
        t.width = texture->GetWidth();
        t.height = texture->GetHeight();
        // The pitch is counted in texels, not bytes: rows follow each other without padding.
        t.pitch = texture->GetWidth();
        t.format = texture->GetFormat() == eTextureFormat::k565   ? plat::RasterTexelFormat::Rgb565
                   : texture->GetFormat() == eTextureFormat::k555 ? plat::RasterTexelFormat::Rgb555
                                                                  : plat::RasterTexelFormat::Argb4444;
        t.hasKey = texture->IsColorKeyed();
        t.key = texture->GetColorKey();
        view = &t;
    }
    if (mDevice) mDevice->SetTexture(stage, view);
}

// Sets blending and keying first, then the stage operations, then the textures. The style is an
// in-out parameter: texture bits without an entry are cleared in the caller's record.
void cBlockRenderer::ApplyTextureStates(sPrimitiveStyle& style)
{
    const uint32_t f = style.flags;
    // The key is tested first, so a record with both the key and a translucent flag is drawn keyed
    // with blending off.
    if (f & kPrimColourKey) {
        SetBlend(false, BlendFactor::One, BlendFactor::Zero);
        // Set although blending is off, so that the next opaque primitive takes the branch that
        // switches keying off again.
        mBlendModeSet = true;
        SetColourKeyMode(true);
    } else if (f & (kPrimTextureBNotOpaque | kPrimTranslucentColour | kPrimTextureANotOpaque)) {
        SetBlend(true, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        mBlendModeSet = true;
        SetColourKeyMode(false);
    } else if (mBlendModeSet) {
        SetColourKeyMode(false);
        mBlendModeSet = false;
        SetBlend(false, BlendFactor::One, BlendFactor::Zero);
    }

    const bool translucent = (f & kPrimTranslucentColour) != 0;
    // Picks stage 0's alpha: a translucent colour wins over everything, then the texture's own
    // alpha if select is true, otherwise the alpha operation is disabled.
    auto stageZeroAlpha = [&](bool select) {
        if (translucent)
            SetStageAlpha(0, StageOp::BlendDiffuseAlpha, StageArg::Current, StageArg::Diffuse);
        else if (select)
            SetStageAlpha(0, StageOp::SelectArg1, StageArg::Texture, mStage[0].alphaArg2);
        else
            SetStageAlpha(0, StageOp::Disable, mStage[0].alphaArg1, mStage[0].alphaArg2);
    };
    // Bit 0 stands for texture A and bit 1 for texture B: flags 0x10 give 1, 0x20 give 2 and 0x30
    // give 3.
    const uint32_t t = ((f & kPrimTextureB) ? 2u : 0u) + ((f & kPrimTextureA) ? 1u : 0u);
    if (t == 3) {
        SetStageColour(0, StageOp::AddSigned, StageArg::Texture, StageArg::Diffuse);
        stageZeroAlpha(false);
        // Texture B is laid over the lit texture A by its own alpha. The diffuse colour is not an
        // argument here, so B itself is not lit.
        SetStageColour(1, StageOp::BlendTextureAlpha, StageArg::Texture, StageArg::Current);
        SetStageAlpha(1, StageOp::SelectArg1, StageArg::Texture, mStage[1].alphaArg2);
        mStageOn[1] = true;
    } else if (t != 0) {
        // When both flags are set, signed addition takes precedence over modulation.
        if (f & kPrimAddSigned)
            SetStageColour(0, StageOp::AddSigned, StageArg::Texture, StageArg::Diffuse);
        else if (f & kPrimModulate)
            SetStageColour(0, StageOp::Modulate, StageArg::Texture, StageArg::Diffuse);
        else
            SetStageColour(0, StageOp::SelectArg1, StageArg::Texture, mStage[0].colourArg2);
        stageZeroAlpha((f & kPrimModulate) != 0);
        if (mStageOn[1])
            DisableStage(1);
    } else {
        if (mStageOn[0] || mStageOn[1])
            DisableStage(0);
        mStageOn[0] = mStageOn[1] = false;
    }

    // Binding: a stage is on when its bit is set and its entry is there.
    const bool on0 = (f & kPrimTextureA) && style.textureA != nullptr;
    const bool on1 = (f & kPrimTextureB) && style.textureB != nullptr;
    mStageOn[0] = on0;
    mStageOn[1] = on1;
    BindTexture(0, on0 ? style.textureA : nullptr);
    BindTexture(1, on1 ? style.textureB : nullptr);
    if (!on0) style.flags &= ~kPrimTextureA;
    if (!on1) style.flags &= ~kPrimTextureB;
}

void cBlockRenderer::Draw(uint32_t kind, const plat::RasterVertex* v, uint32_t count)
{
    bool locked = false;
    // A failed lock drops the primitive without any report to the caller.
    if (!LockForDrawing(locked))
        return;
    switch (kind) {
    case kPrimKindLine: mDevice->DrawLineList(v, count); break;
    case kPrimKindTriangle: mDevice->DrawTriangleList(v, count); break;
    // The fan joins vertices 0, 1, 2 and 0, 2, 3, so the four corners must follow the outline in
    // order.
    case kPrimKindQuad: mDevice->DrawTriangleFan(v, count); break;
    default: break;
    }
    UnlockAfterDrawing(locked);
}

namespace {

plat::RasterVertex FromColour(const sColourVertex& c)
{
    plat::RasterVertex v;
    v.x = c.x;
    v.y = c.y;
    v.z = c.z;
    v.argb = c.argb;
    return v;
}

// Anything that is neither a line nor a triangle counts as four vertices, so callers check the
// kind first.
uint32_t VertexCount(uint32_t kind) { return kind == kPrimKindLine ? 2 : (kind == kPrimKindTriangle ? 3 : 4); }

}  // namespace

void cBlockRenderer::DrawLine(sLineRecord& record)
{
    ApplyFlatStates(record.style);
    const plat::RasterVertex v[2] = {FromColour(record.v[0]), FromColour(record.v[1])};
    Draw(kPrimKindLine, v, 2);
}

// Reads the first three vertices only, and takes the shape from the method, not from the kind bits
// in the style.
void cBlockRenderer::DrawTriangle(sPolygonRecord& record)
{
    ApplyFlatStates(record.style);
    const plat::RasterVertex v[3] = {FromColour(record.v[0]), FromColour(record.v[1]), FromColour(record.v[2])};
    Draw(kPrimKindTriangle, v, 3);
}

void cBlockRenderer::DrawQuad(sPolygonRecord& record)
{
    ApplyFlatStates(record.style);
    plat::RasterVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = FromColour(record.v[i]);
    Draw(kPrimKindQuad, v, 4);
}

void cBlockRenderer::DrawTexturedPrimitive(sTexturedRecord& record)
{
    ApplyTextureStates(record.style);
    const uint32_t kind = record.style.flags & kPrimKindMask;
    // The states are already applied by now, so an unknown kind draws nothing but still changes
    // them.
    if (kind < kPrimKindLine || kind > kPrimKindQuad)
        return;
    plat::RasterVertex v[4];
    // The record has room for four vertices whatever its kind, so copying them all stays in
    // bounds; VertexCount limits what is drawn.
    for (int i = 0; i < 4; ++i) {
        const sTexturedVertex& s = record.v[i];
        v[i].x = s.x;
        v[i].y = s.y;
        v[i].z = s.z;
        v[i].argb = s.argb;
        // Both stages get the same coordinates, so either one samples the same spot of its
        // texture.
        v[i].u0 = v[i].u1 = s.u;
        v[i].v0 = v[i].v1 = s.v;
    }
    Draw(kind, v, VertexCount(kind));
}

void cBlockRenderer::DrawDualTexturedPrimitive(sDualTexturedRecord& record)
{
    ApplyTextureStates(record.style);
    const uint32_t kind = record.style.flags & kPrimKindMask;
    if (kind < kPrimKindLine || kind > kPrimKindQuad)
        return;
    plat::RasterVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const sDualTexturedVertex& s = record.v[i];
        v[i].x = s.x;
        v[i].y = s.y;
        v[i].z = s.z;
        v[i].argb = s.argb;
        // Each stage has its own coordinates here, so the two textures may come from different
        // atlas cells.
        v[i].u0 = s.u0;
        v[i].v0 = s.v0;
        v[i].u1 = s.u1;
        v[i].v1 = s.v1;
    }
    Draw(kind, v, VertexCount(kind));
}
