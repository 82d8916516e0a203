#pragma once
// Row cores of the table blends: raw pixel memory given as pointers at the
// first pixel of the walked area (16-bit pixels, 8-bit maps and masks),
// bytes per row, width and height, all inside their memory. Mix and Scale
// cores draw only for codes 5 (5:5:5) and 7 (5:6:5); map bytes above 31
// count as 31.

#include <cstdint>

#include "graphics/blend/blend_tables.h"

// Raw pixel rows: the first pixel and the bytes per row.
struct cKXRowsIn {
    const void* bits = nullptr;
    uint32_t pitch = 0;
};
struct cKXRowsOut {
    void* bits = nullptr;
    uint32_t pitch = 0;
};

// dst := Mix(src, dst, level) per pixel; src pixels equal to *key are skipped.
void KXBlendRows(uint32_t code, cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height, uint32_t level,
                 const uint16_t* key);
// dst := Mix(src, dst, map byte).
void KXBlendMappedRows(uint32_t code, cKXRowsIn src, cKXRowsOut dst, cKXRowsIn map, uint32_t width,
                       uint32_t height, const uint16_t* key);
// dst := Mix(colour, dst, map byte).
void KXBlendColourMappedRows(uint32_t code, uint16_t colour, cKXRowsOut dst, cKXRowsIn map, uint32_t width,
                             uint32_t height);
// dst := Mix(src, dst, blue channel of src).
void KXBlendByBlueRows(uint32_t code, cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height,
                       const uint16_t* key);
// dst := table[dst] where the mask byte is not 0; table has 65536 entries.
void KXRemapMaskedRows(cKXRowsOut dst, cKXRowsIn mask, uint32_t width, uint32_t height, const uint16_t* table);
// dst := Scale(dst, map byte) where the byte is not 15.
void KXLightMapRows(uint32_t code, cKXRowsOut dst, cKXRowsIn map, uint32_t width, uint32_t height);
// dst := Scale(dst, fade level) where the fade level of the byte at column
// fade (0 .. 31) is not 15.
void KXLightMapFadedRows(uint32_t code, cKXRowsOut dst, cKXRowsIn map, uint32_t width, uint32_t height,
                         uint32_t fade);
// Double resolution: destination pixel (x, y) of the walk takes the map byte
// of block (min(x / 2, mapWidth - 1), min(y / 2, mapHeight - 1)). Draws the
// walk pixels [x0, x1) x [y0, y1); dst points at walk pixel (x0, y0), map at
// the byte of the block of (x0, y0). With faded, levels go through the fade
// table at column fade.
void KXLightMap2xRows(uint32_t code, cKXRowsOut dst, cKXRowsIn map, uint32_t mapWidth, uint32_t mapHeight,
                      uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, bool faded, uint32_t fade);
// dst := 0 where src is not *key; without key, everywhere.
void KXSilhouetteRows(cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height, const uint16_t* key);
