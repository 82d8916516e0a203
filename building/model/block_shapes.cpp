/*
 * Builds the constant tables that describe sixteen block shapes and answers how many faces a shape
 * has. Quad and Tri make face records, and Shape packs them with eight drawing lists into one
 * table entry. The lists hold positions in the shape's own face array, so moving a face means
 * renumbering that shape's lists. Rotation changes no geometry: a reader picks another list and
 * maps corner numbers through the permutation table.
 */
#include "building/model/block_shapes.h"

#include <array>
#include <initializer_list>

namespace {

// Plain ints are narrowed to int8_t here. Corners must be 0 to 11 because they index
// kCornerPermutation; -1 is only for a triangle's fourth corner.
constexpr ShapeFace Quad(uint8_t code, int a, int b, int c, int d, int ta, int tb, int tc, int td)
{
    ShapeFace f;
    f.code = code;
    const int corners[4] = {a, b, c, d};
    const int tex[4] = {ta, tb, tc, td};
    for (int i = 0; i < 4; ++i) {
        f.corners[i] = static_cast<int8_t>(corners[i]);
        f.texCoords[i] = static_cast<int8_t>(tex[i]);
    }
    return f;
}

constexpr ShapeFace Tri(uint8_t code, int a, int b, int c, int ta, int tb, int tc)
{
    // IsTriangle tests the -1, so FaceCornerSet stops at three corners and never indexes with it.
    return Quad(code, a, b, c, -1, ta, tb, tc, -1);
}

using Order = std::initializer_list<int>;

// Faces and the four drawing orders; lists 4-7 repeat 0-3 unless given.
constexpr BlockShape Shape(std::initializer_list<ShapeFace> faces, std::initializer_list<Order> orders,
                           std::initializer_list<Order> alternates = {}, int firstAlternate = 4)
{
    BlockShape s{};
    int i = 0;
    for (const ShapeFace& f : faces)
        s.faces[i++] = f;
    for (; i < 8; ++i)
        s.faces[i] = ShapeFace{};
    // The value-initialised lists hold zeros, and 0 is a valid face number, so unused entries must
    // become 0xFF.
    for (auto& list : s.order)
        for (auto& entry : list)
            entry = kShapeFaceEnd;
    int r = 0;
    for (const Order& o : orders) {
        int k = 0;
        for (int face : o) {
            s.order[r][k] = static_cast<uint8_t>(face);
            s.order[r + 4][k] = static_cast<uint8_t>(face);
            ++k;
        }
        ++r;
    }
    r = firstAlternate;
    // An empty alternate keeps the copy but still uses up its list number. In shape 1, {{0, 3, 1},
    // {}, {0, 2, 1}} replaces lists 4 and 6; list 5 stays 0, 2, 3 and list 7 stays 0, 1.
    for (const Order& o : alternates) {
        if (o.size() != 0) {
            // Without clearing the copied list first, a shorter alternate would leave old face
            // numbers behind its end.
            for (auto& entry : s.order[r])
                entry = kShapeFaceEnd;
            int k = 0;
            for (int face : o)
                s.order[r][k++] = static_cast<uint8_t>(face);
        }
        ++r;
    }
    return s;
}

// Each list holds the top, face 0, and the two sides that meet at the corner standing in corner
// 0's place. At rotation 1 faces 2 and 3 share corner 3, and kCornerPermutation[1][3] is 0. The
// bottom, face 5, is in no list.
constexpr BlockShape kCube = Shape(
    {Quad(0x10, 4, 7, 6, 5, 0, 1, 2, 3), Quad(0x03, 5, 6, 2, 1, 0, 1, 2, 3), Quad(0x05, 6, 7, 3, 2, 0, 1, 2, 3),
     Quad(0x07, 7, 4, 0, 3, 0, 1, 2, 3), Quad(0x01, 4, 5, 1, 0, 0, 1, 2, 3), Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
    {{0, 3, 4}, {0, 2, 3}, {0, 1, 2}, {0, 1, 4}});

}  // namespace

// Indexed by shape number; entries 0 and 15 are the same cube. Faces coded 0x30 are in no drawing
// list, yet ShapeFaceCount counts them. Shape 8 is one face on the base corners, drawn in every
// rotation.
const BlockShape kBlockShapeTable[kShapeCount] = {
    kCube,
    Shape({Tri(0x10, 4, 7, 6, 0, 1, 2), Quad(0x02, 4, 6, 2, 0, 0, 1, 2, 3), Quad(0x05, 6, 7, 3, 2, 0, 1, 2, 3),
           Quad(0x07, 7, 4, 0, 3, 0, 1, 2, 3), Tri(0x30, 2, 3, 0, 1, 2, 3)},
          {{0, 3}, {0, 2, 3}, {0, 2}, {0, 1}}, {{0, 3, 1}, {}, {0, 2, 1}}),
    Shape({Tri(0x01, 4, 1, 0, 0, 2, 3), Quad(0x0B, 4, 7, 2, 1, 0, 1, 2, 3), Tri(0x05, 7, 3, 2, 1, 2, 3),
           Quad(0x07, 7, 4, 0, 3, 0, 1, 2, 3), Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3}, {2, 3}, {1, 2}, {0, 1}}, {{0, 3, 1}, {2, 3, 1}}),
    Shape({Tri(0x09, 7, 6, 1, 0, 1, 2), Tri(0x0B, 4, 7, 1, 0, 1, 3), Quad(0x05, 6, 7, 3, 2, 0, 1, 2, 3),
           Quad(0x07, 7, 4, 0, 3, 0, 1, 2, 3), Tri(0x01, 4, 1, 0, 0, 2, 3), Tri(0x03, 6, 2, 1, 1, 2, 3),
           Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3, 4}, {2, 3}, {1, 5, 2}, {0, 5, 4, 1}}, {{0, 3, 4, 1}, {2, 3, 0, 1}, {1, 5, 2, 0}}),
    Shape({Tri(0x09, 7, 1, 0, 0, 2, 3), Tri(0x0B, 7, 2, 1, 1, 2, 3), Tri(0x05, 7, 3, 2, 1, 2, 3),
           Tri(0x07, 7, 0, 3, 0, 2, 3), Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3}, {2, 3}, {1, 2}, {0, 1}}),
    Shape({Quad(0x10, 4, 7, 6, 5, 0, 1, 2, 3), Tri(0x05, 6, 7, 3, 0, 1, 2), Quad(0x07, 7, 4, 0, 3, 0, 1, 2, 3),
           Tri(0x01, 4, 5, 0, 0, 1, 3), Quad(0x28, 5, 6, 3, 0, 0, 1, 2, 3)},
          {{0, 2, 3}, {0, 1, 2}, {0, 1}, {0, 3}}),
    Shape({Tri(0x10, 4, 7, 6, 0, 1, 2), Tri(0x03, 6, 2, 1, 1, 2, 3), Quad(0x05, 6, 7, 3, 2, 0, 1, 2, 3),
           Quad(0x07, 7, 4, 0, 3, 0, 1, 2, 3), Tri(0x01, 4, 1, 0, 0, 2, 3), Tri(0x1A, 4, 6, 1, 0, 1, 3),
           Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3, 4, 5}, {0, 2, 3}, {0, 1, 2, 5}, {0, 1, 4, 5}}),
    Shape({Tri(0x1A, 7, 2, 0, 1, 2, 3), Tri(0x05, 7, 3, 2, 1, 2, 3), Tri(0x07, 7, 0, 3, 0, 2, 3),
           Tri(0x30, 2, 3, 0, 1, 2, 3)},
          {{0, 2}, {1, 2}, {0, 1}, {0}}),
    Shape({Quad(0x38, 0, 3, 2, 1, 0, 1, 2, 3)}, {{0}, {0}, {0}, {0}}),
    Shape({Quad(0x01, 4, 9, 1, 0, 0, 6, 2, 3), Quad(0x23, 4, 7, 10, 9, 0, 1, 2, 3), Quad(0x05, 7, 3, 2, 10, 1, 2, 3, 4),
           Quad(0x07, 7, 4, 0, 3, 0, 1, 2, 3), Quad(0x03, 9, 10, 2, 1, 4, 6, 2, 3), Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3, 1}, {2, 3, 1}, {1, 2, 4}, {0, 1, 4}}),
    Shape({Tri(0x01, 8, 1, 0, 4, 2, 3), Quad(0x23, 8, 11, 2, 1, 0, 1, 2, 3), Tri(0x05, 11, 3, 2, 6, 2, 3),
           Quad(0x07, 11, 8, 0, 3, 4, 6, 2, 3), Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3, 1}, {2, 3, 1}, {1, 2}, {0, 1}}),
    Shape({Tri(0x21, 7, 6, 9, 0, 1, 2), Tri(0x23, 4, 7, 9, 0, 1, 3), Quad(0x05, 6, 7, 3, 2, 0, 1, 2, 3),
           Quad(0x07, 7, 4, 0, 3, 0, 1, 2, 3), Quad(0x01, 4, 9, 1, 0, 0, 6, 2, 3), Quad(0x03, 6, 2, 1, 9, 1, 2, 3, 4),
           Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3, 4, 1}, {2, 3, 0, 1}, {1, 5, 2, 0}, {0, 5, 4, 1}}),
    Shape({Tri(0x21, 11, 10, 1, 0, 1, 2), Tri(0x23, 8, 11, 1, 0, 1, 3), Quad(0x05, 10, 11, 3, 2, 4, 6, 2, 3),
           Quad(0x07, 11, 8, 0, 3, 4, 5, 2, 3), Tri(0x01, 8, 1, 0, 4, 2, 3), Tri(0x03, 10, 2, 1, 6, 2, 3),
           Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3, 4, 1}, {2, 3, 0, 1}, {1, 5, 2, 0}, {0, 5, 4, 1}}),
    Shape({Tri(0x21, 7, 9, 8, 0, 2, 3), Tri(0x23, 7, 10, 9, 1, 2, 3), Quad(0x05, 7, 3, 2, 10, 1, 2, 3, 4),
           Quad(0x07, 7, 8, 0, 3, 0, 6, 2, 3), Quad(0x01, 8, 9, 1, 0, 4, 6, 2, 3), Quad(0x03, 9, 10, 2, 1, 4, 6, 2, 3),
           Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3, 1, 4}, {2, 3, 0, 1}, {1, 2, 0, 5}, {0, 1, 4, 5}}),
    Shape({Tri(0x21, 11, 1, 0, 0, 2, 3), Tri(0x23, 11, 2, 1, 1, 2, 3), Tri(0x05, 11, 3, 2, 6, 2, 3),
           Tri(0x07, 11, 0, 3, 4, 2, 3), Quad(0x30, 0, 3, 2, 1, 0, 1, 2, 3)},
          {{0, 3, 1}, {2, 3, 0, 1}, {1, 2, 0}, {0, 1}}),
    kCube,
};

// Each row turns base, top and half-height corners separately, by (i + r) % 4 within the group, so
// a corner keeps its level. The cube's face 3 (corners 7, 4, 0, 3) gives the set 0x99 at rotation
// 0 and 0x33 at rotation 1.
const int8_t kCornerPermutation[4][12] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8},
    {2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9},
    {3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10},
};

// The mask wraps the shape number, so 16 reads shape 0. The slot limit ends the count when all
// eight slots are filled and no 0xFF follows. The cube gives 6.
uint32_t ShapeFaceCount(uint32_t shape)
{
    const BlockShape& s = kBlockShapeTable[shape & 15];
    uint32_t n = 0;
    while (n < kShapeFaceSlots && s.faces[n].code != kShapeFaceEnd)
        ++n;
    return n;
}
