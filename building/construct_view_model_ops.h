#pragma once
// What the construct view asks of the block model, in one place.

#include <cstdint>

#include "building/block_model.h"
#include "building/block_renderer.h"

namespace construct_ops {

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

}  // namespace construct_ops
