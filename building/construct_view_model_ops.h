/*
 * Forwards the construct view's calls to the block model and the renderer. Each template tests at
 * compile time whether the class has a matching member and calls it; otherwise it does nothing,
 * uses a fallback or answers false. The test covers the arguments too, so a member whose
 * parameters stop matching makes the call vanish without a compile error. The flag accessors are
 * plain functions and need the renderer's real fields. No state is kept here: it all lies in the
 * model or renderer passed in.
 */
#pragma once
// What the construct view asks of the block model and the block renderer,
// in one place. The renderer's two drawing flags are protected fields of
// the renderer; the view reaches them here.

#include <cstdint>

#include "building/block_model.h"
#include "building/block_renderer.h"

namespace construct_ops {

// Access to the renderer's outline and full-block flags.
struct RendererFlags : cBlockRenderer {
    // The pointer to member is formed through RendererFlags because protected access allows that
    // only by naming the derived class. Its type still belongs to the base, so it applies to any
    // renderer without a cast, and no RendererFlags object is ever needed.
    static bool& Outlines(cBlockRenderer& r) { return r.*(&RendererFlags::mOutlines); }
    static bool& FullBlocks(cBlockRenderer& r) { return r.*(&RendererFlags::mFullBlocks); }
};

inline bool GetOutlines(cBlockRenderer& r)
{
    return RendererFlags::Outlines(r);
}
inline void SetOutlines(cBlockRenderer& r, bool on)
{
    RendererFlags::Outlines(r) = on;
}
inline bool GetFullBlocks(cBlockRenderer& r)
{
    return RendererFlags::FullBlocks(r);
}
inline void SetFullBlocks(cBlockRenderer& r, bool on)
{
    RendererFlags::FullBlocks(r) = on;
}

// M is deduced from the argument. This must stay a template: only with a dependent type does a
// missing member make the requires test false, while in an ordinary function it would be a compile
// error.
template <class M = cBlockModel>
void BuildShapeFaceMasks(M& m)
{
    if constexpr (requires { m.BuildShapeFaceMasks(); })
        m.BuildShapeFaceMasks();
}
template <class M = cBlockModel>
void BuildSliceTables(M& m, const GridBox& box, const GridPos& cell)
{
    if constexpr (requires { m.BuildSliceTables(box, cell); })
        m.BuildSliceTables(box, cell);
}
// Without a 16 variant in the model the call goes to BuildSliceTables above, which may itself do
// nothing.
template <class M = cBlockModel>
void BuildSliceTables16(M& m, const GridBox& box, const GridPos& cell)
{
    if constexpr (requires { m.BuildSliceTables16(box, cell); })
        m.BuildSliceTables16(box, cell);
    else
        BuildSliceTables(m, box, cell);
}
template <class M = cBlockModel>
void RotateModel(M& m, int32_t direction)
{
    if constexpr (requires { m.Rotate(direction); })
        m.Rotate(direction);
}
// False means either that the model's own Undo answered false or that the model has none.
template <class M = cBlockModel>
bool Undo(M& m)
{
    if constexpr (requires { m.Undo(); })
        return m.Undo();
    return false;
}
template <class M = cBlockModel>
bool Redo(M& m)
{
    if constexpr (requires { m.Redo(); })
        return m.Redo();
    return false;
}

template <class R = cBlockRenderer>
void SetViewAngle(R& r, uint32_t mode, int32_t angle)
{
    if constexpr (requires { r.SetViewAngle(mode, angle); })
        r.SetViewAngle(mode, angle);
}
template <class R = cBlockRenderer>
void SetLightAzimuth(R& r, int32_t angle)
{
    if constexpr (requires { r.SetLightAzimuth(angle); })
        r.SetLightAzimuth(angle);
}
template <class R = cBlockRenderer>
void SetScale(R& r, float scale)
{
    if constexpr (requires { r.SetScale(scale); })
        r.SetScale(scale);
}
template <class R = cBlockRenderer>
void DrawBlock(R& r, const cKXPoint& p, const BlockRecord& b, bool useColour, uint32_t colour)
{
    if constexpr (requires { r.DrawBlock(p, b, useColour, colour); })
        r.DrawBlock(p, b, useColour, colour);
}
template <class R = cBlockRenderer>
void DrawBlockTop(R& r, const cKXPoint& p, const BlockRecord& b, bool useColour, uint32_t colour)
{
    if constexpr (requires { r.DrawBlockTop(p, b, useColour, colour); })
        r.DrawBlockTop(p, b, useColour, colour);
}
template <class R = cBlockRenderer>
void DrawBlockFlat(R& r, const cKXPoint& p, const BlockRecord& b, uint32_t colour)
{
    if constexpr (requires { r.DrawBlockFlat(p, b, colour); })
        r.DrawBlockFlat(p, b, colour);
}
template <class R = cBlockRenderer>
void DrawBlockOutline(R& r, const cKXPoint& p, const BlockRecord& b, uint32_t mask)
{
    if constexpr (requires { r.DrawBlockOutline(p, b, mask); })
        r.DrawBlockOutline(p, b, mask);
}
template <class R = cBlockRenderer>
void DrawLineAt(R& r, const cKXPoint& a, const cKXPoint& b, uint32_t colour)
{
    if constexpr (requires { r.DrawLineAt(a, b, colour); })
        r.DrawLineAt(a, b, colour);
}
template <class R = cBlockRenderer>
void DrawQuadAt(R& r, const cKXPoint& p, int32_t a, int32_t b, int32_t c, int32_t d, int32_t k, uint32_t colour)
{
    if constexpr (requires { r.DrawQuadAt(p, a, b, c, d, k, colour); })
        r.DrawQuadAt(p, a, b, c, d, k, colour);
}
// Coverage fills of the projections: 0 floor, 1 side A, 2 side B.
template <class R = cBlockRenderer>
void DrawCoverage(R& r, int32_t which, const cKXPoint& p, uint32_t mask, uint32_t colour)
{
    // The branch is chosen at run time, while each member is tested for at compile time. A value
    // other than 0 or 1, such as 3 or -1, takes the side B branch.
    if (which == 0) {
        if constexpr (requires { r.DrawTopFaces(p, mask, colour); })
            r.DrawTopFaces(p, mask, colour);
    } else if (which == 1) {
        if constexpr (requires { r.DrawSideFacesA(p, mask, colour); })
            r.DrawSideFacesA(p, mask, colour);
    } else {
        if constexpr (requires { r.DrawSideFacesB(p, mask, colour); })
            r.DrawSideFacesB(p, mask, colour);
    }
}

}  // namespace construct_ops
