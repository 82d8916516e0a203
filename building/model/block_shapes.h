#pragma once
// The sixteen block shapes: their faces as corners of the block, the order
// in which each rotation draws them, and the corner permutation of the four
// rotations. Shared by the block model (face visibility, corner masks) and
// the renderer; program-wide and constant.
//
// Corners 0-3 are the base (front, right, back, left), 4-7 the top in the
// same order, 8-11 the half-height points of the four vertical edges.

#include <cstdint>

inline constexpr uint8_t kShapeFaceEnd = 0xFF;  // an empty face slot, an ended list
inline constexpr uint32_t kShapeCount = 16;
inline constexpr uint32_t kShapeFaceSlots = 8;
inline constexpr uint32_t kShapeOrderLength = 6;

// One face: its code (low three bits a direction in eighths of a turn,
// upper bits the light table), three or four corners (a fourth of -1 makes
// a triangle) and the texture-coordinate numbers of those corners.
struct ShapeFace {
    uint8_t code = kShapeFaceEnd;
    int8_t corners[4] = {-1, -1, -1, -1};
    int8_t texCoords[4] = {-1, -1, -1, -1};

    bool IsTriangle() const { return corners[3] < 0; }
    uint32_t CornerCount() const { return IsTriangle() ? 3 : 4; }
};
static_assert(sizeof(ShapeFace) == 9);

struct BlockShape {
    ShapeFace faces[kShapeFaceSlots];
    // Lists 0-3: the faces each rotation draws, back to front, ended by
    // 0xFF or after six.
    uint8_t order[8][kShapeOrderLength];
};
static_assert(sizeof(BlockShape) == 120);

extern const BlockShape kBlockShapeTable[kShapeCount];
// Corner i of a face at rotation r sits where corner kCornerPermutation[r][i]
// sits at rotation 0.
extern const int8_t kCornerPermutation[4][12];

// The number of faces of a shape (the records before the first empty one).
uint32_t ShapeFaceCount(uint32_t shape);

// One bit per corner the face covers at the rotation (bits 0-11).
inline uint32_t FaceCornerSet(const ShapeFace& face, uint32_t rotation)
{
    uint32_t set = 0;
    for (uint32_t k = 0; k < face.CornerCount(); ++k)
        set |= 1u << kCornerPermutation[rotation & 3][face.corners[k]];
    return set;
}
