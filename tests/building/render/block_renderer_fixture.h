#pragma once
// The block renderer on 32-bit memory canvases: making a canvas, reading its
// pixels and counting them by colour.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "building/render/block_renderer.h"
#include "tests/graphics/pixel_buffer_fixture.h"

namespace travonel_test {

class BlockRendererTest : public PixelBufferTest {
protected:
    static cKXBufferW95* Make32(uint32_t w, uint32_t h) { return Make(w, h, kKXPixelFormat32); }
    static uint32_t Pixel32(const cMemoryImage& image, uint32_t x, uint32_t y)
    {
        uint32_t v;
        std::memcpy(&v, image.bytes.data() + size_t{y} * image.pitch + x * 4, 4);
        return v;
    }
    static uint32_t At32(cKXBuffer* b, uint32_t x, uint32_t y) { return Pixel32(Snapshot(b), x, y); }
    static size_t CountNot(cKXBuffer* b, uint32_t value)
    {
        size_t n = 0;
        for (const auto& [colour, count] : CountColours(b))
            n += colour != value ? count : 0;
        return n;
    }
    // Pixels by colour, in colour order.
    static std::map<uint32_t, size_t> CountColours(cKXBuffer* b)
    {
        const cMemoryImage image = Snapshot(b);
        std::map<uint32_t, size_t> counts;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) ++counts[Pixel32(image, x, y)];
        return counts;
    }
    // A one-pixel quad whose corner is the vertex (x, y).
    static sPolygonRecord Quad(float x, float y, float size, uint32_t argb, uint32_t flags = kPrimKindQuad)
    {
        sPolygonRecord r;
        const float c[4][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
        for (int i = 0; i < 4; ++i) r.v[i] = {c[i][0], c[i][1], 1.0f, argb};
        r.style.flags = flags;
        return r;
    }
};

}  // namespace travonel_test
