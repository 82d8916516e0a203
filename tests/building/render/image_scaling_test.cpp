/*
 * Checks the picture scaling functions for sizes, colour keys, refused input and exact output
 * bytes. ScaleImage32 and ScaleImage make one copy of a 32-bit or 16-bit source;
 * ScaleLockedImage32Copies and ScaleLockedImage32Rows make several copies of a locked source
 * together and are held to the bytes ScaleImage32 gives. Sources are built from fixed patterns and
 * seeded noise, so results repeat from run to run. Pictures are reference counted, and a test
 * releases its source as well as the copies it receives.
 */
#include "building/render/image_scaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/buffers/buffer.h"
#include "graphics/buffers/rect.h"
#include "tests/building/building_support.h"

namespace travonel_test {
namespace {

constexpr uint32_t kKey = 0xFFFF00FF;

class ImageScalingTest : public cBuildingPictureTest {
protected:
    // Every pixel of a picture, row by row.
    static std::vector<uint32_t> All32(cKXBuffer* b)
    {
        std::vector<uint32_t> out;
        for (uint32_t y = 0; y < b->GetHeight(); ++y)
            for (uint32_t x = 0; x < b->GetWidth(); ++x)
                out.push_back(Pixel32(b, x, y));
        return out;
    }
    static std::vector<uint16_t> All16(cKXBuffer* b)
    {
        std::vector<uint16_t> out;
        for (uint32_t y = 0; y < b->GetHeight(); ++y)
            for (uint32_t x = 0; x < b->GetWidth(); ++x)
                out.push_back(Pixel16(b, x, y));
        return out;
    }
    // 24 bits of noise a call, from a seed.
    struct Noise {
        // Moves on with each call, so the number and order of calls decide a picture. One call
        // more or less while a picture is built changes the digests in ScalesKeepTheirBytes.
        uint32_t seed;
        uint32_t operator()()
        {
            // The arithmetic relies on unsigned wrap at 32 bits. The low 8 bits, which repeat
            // soonest in a sequence of this kind, are dropped.
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        }
    };
    static std::vector<uint32_t> Pattern(uint32_t count)
    {
        std::vector<uint32_t> p(count);
        // Alpha varies along with the colour, so a copy that loses it shows. For i = 1 alpha is 37
        // (0x25) and the colour 0x3779B1, together 0x253779B1.
        for (uint32_t i = 0; i < count; ++i)
            p[i] = 0x01000000u * ((i * 37) & 0xFF) | (i * 2654435761u & 0xFFFFFF);
        return p;
    }
};

TEST(FilterCubicKernel, Values)
{
    const struct {
        float t, value;
    } kCases[] = {{0, 1}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {1, 0}, {-1, 0}, {2.5f, 0}, {0.25f, 0.84375f}, {0.75f, 0.15625f}};
    for (const auto& c : kCases)
        EXPECT_FLOAT_EQ(FilterCubic(c.t), c.value) << c.t;
}

TEST(PixelLayouts, UnpackLeavesLowBitsZeroAndPackRoundTrips)
{
    EXPECT_EQ(Unpack565(0xFFFF), 0x00F8FCF8u);
    EXPECT_EQ(Pack565(248, 252, 248), 0xFFFF);
    EXPECT_EQ(Unpack555(0x7FFF), 0x00F8F8F8u);
    EXPECT_EQ(Unpack555(0xFFFF), 0x00F8F8F8u);  // the 1:5:5:5 top bit is dropped
    EXPECT_EQ(Pack555(255, 255, 255), 0x7FFF);
    // Steps of 97 cover the range without testing each value, and as 97 is odd the low bits vary
    // too.
    for (uint32_t p = 0; p < 0x10000; p += 97) {
        const uint32_t u = Unpack565(static_cast<uint16_t>(p));
        EXPECT_EQ(Pack565(u >> 16, (u >> 8) & 0xFF, u & 0xFF), p);
    }
}

// At factor 1 a sample lies on its own source pixel, where the kernel is 1, and the neighbours
// weigh 0, so the bytes must come through unchanged, alpha included. Pixels 3 and 12 hold the key
// colour and have to be copied whether or not the key is set.
TEST_F(ImageScalingTest, FactorOneCopiesEveryPixel)
{
    for (bool keyed : {false, true}) {
        std::vector<uint32_t> pixels = Pattern(7 * 5);
        pixels[3] = pixels[12] = kKey;
        cKXBuffer* src = Picture32(7, 5, pixels);
        if (keyed)
            src->SetColorKey(kKey);
        cKXBuffer* out = ScaleImage32(1.0f, src, nullptr, nullptr, nullptr, mDisplay);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetWidth(), 7u);
        EXPECT_EQ(out->GetHeight(), 5u);
        EXPECT_EQ(All32(out), pixels) << keyed;
        EXPECT_EQ(out->IsColorKeyed(), keyed);
        out->Release();
        src->Release();
    }
    for (uint32_t code : {kKXPixelFormat565, kKXPixelFormat555}) {
        std::vector<uint16_t> pixels(6 * 4);
        // Unpacking a 555 pixel drops the top bit, so the pattern keeps it clear for that layout.
        for (uint32_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint16_t>((i * 40503u) & (code == kKXPixelFormat555 ? 0x7FFF : 0xFFFF));
        cKXBuffer* src = Picture16(6, 4, code, pixels);
        cKXBuffer* out = ScaleImage(1.0f, src, nullptr, nullptr, nullptr, mDisplay);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(All16(out), pixels) << code;
        out->Release();
        src->Release();
    }
}

TEST_F(ImageScalingTest, NewSizeRoundsUp)
{
    cKXBuffer* src = Filled32(101, 3, 0xFF336699);
    cKXBuffer* out = ScaleImage32(0.5f, src, nullptr, nullptr, nullptr, mDisplay);
    ASSERT_NE(out, nullptr);
    // 101 x 0.5 = 50.5 becomes 51, and 3 x 0.5 = 1.5 becomes 2.
    EXPECT_EQ(out->GetWidth(), 51u);
    EXPECT_EQ(out->GetHeight(), 2u);
    // A flat picture has to keep its exact colour up to the borders, where part of a sample's
    // reach lies outside the source.
    for (uint32_t v : All32(out))
        EXPECT_EQ(v, 0xFF336699u);
    out->Release();

    // Right and bottom are exclusive: the part is 5 - 2 = 3 wide and 3 - 1 = 2 high, doubled to 6
    // by 4.
    const cKXRect rect{2, 1, 5, 3};
    out = ScaleImage32(2.0f, src, &rect, nullptr, nullptr, mDisplay);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetWidth(), 6u);
    EXPECT_EQ(out->GetHeight(), 4u);
    out->Release();
    src->Release();
}

TEST_F(ImageScalingTest, KeyPixelsAreLeftOutAndLowWeightBecomesKey)
{
    // [K, P] at factor 4: sample 1 sees P with weight 0.15625 (below 0.4),
    // sample 2 with 0.5; a one-row source also mirrors beyond its only row.
    constexpr uint32_t P = 0xFF804020;
    cKXBuffer* src = Picture32(2, 1, {kKey, P});
    src->SetColorKey(kKey);
    cKXBuffer* out = ScaleImage32(4.0f, src, nullptr, nullptr, nullptr, mDisplay);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->GetWidth(), 8u);
    ASSERT_EQ(out->GetHeight(), 4u);
    // Sample x lies at x / 4. Sample 1, at 0.25, is 0.75 away from P and becomes the key. Sample
    // 2, at 0.5, comes out as P itself and not a faded P, so the sum has to be divided by the
    // weight that took part.
    const std::vector<uint32_t> row = {kKey, kKey, P, P, P, P, P, P};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(Pixel32(out, x, y), row[x]) << x << "," << y;
    out->Release();
    src->Release();

    // The same without a key: the magenta pixel takes part.
    src = Picture32(2, 1, {kKey, P});
    out = ScaleImage32(4.0f, src, nullptr, nullptr, nullptr, mDisplay);
    ASSERT_NE(out, nullptr);
    // The sample is now a mix of both colours and so equals neither.
    EXPECT_NE(Pixel32(out, 1, 0), kKey);
    EXPECT_NE(Pixel32(out, 1, 0), P);
    out->Release();
    src->Release();

    // 16-bit: a key pixel among key pixels stays the key.
    cKXBuffer* src16 = Picture16(3, 3, kKXPixelFormat565, {0xF81F, 0xF81F, 0xF81F, 0xF81F, 0x07E0, 0xF81F, 0xF81F, 0xF81F, 0xF81F});
    src16->SetColorKey(0xF81F);
    out = ScaleImage(2.0f, src16, nullptr, nullptr, nullptr, mDisplay);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Pixel16(out, 0, 0), 0xF81F);
    // At factor 2, sample (2, 2) lies on the green middle pixel and sample (0, 0) on a key corner.
    EXPECT_EQ(Pixel16(out, 2, 2), 0x07E0);
    out->Release();
    src16->Release();
}

// Each vertical list reaches about 100 source rows to either side, some 200 entries against 4 for
// the horizontal pass, so storage sized from the horizontal lists alone would be too small.
TEST_F(ImageScalingTest, VerticalPassFarWiderThanHorizontalFitsThePool)
{
    // Horizontal width 1 (4 entries a list), vertical width 100.
    cKXBuffer* src = Filled32(1, 1000, 0xFF102030);
    cKXBuffer* out = ScaleImage32(0.01f, src, nullptr, nullptr, nullptr, mDisplay);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetWidth(), 1u);
    EXPECT_EQ(out->GetHeight(), 10u);
    for (uint32_t v : All32(out))
        EXPECT_EQ(v, 0xFF102030u);
    out->Release();
    src->Release();
}

// Keyed pictures of noise and flat patches at the conversion's scales and
// others, up and down, 32-bit and both 16-bit layouts, as digests of their
// bytes taken once: the sums keep their order whatever the loops become.
TEST_F(ImageScalingTest, ScalesKeepTheirBytes)
{
    struct Case {
        int bits;  // 32, 565 or 555
        uint32_t width, height;
        float factor;
        uint64_t digest;
    };
    const Case cases[] = {
        {32, 157, 301, 0.5f, 0x7BA3FD9E67AB049Eull},   {32, 157, 301, 0.25f, 0xB3E68747E93454D6ull},
        {32, 157, 301, 0.125f, 0x58BAB669F2621959ull}, {32, 157, 301, 0.0625f, 0x8B3AB18250075D43ull},
        {32, 40, 23, 3.0f, 0xF9FD0879BAC98B9Eull},     {32, 211, 67, 0.37f, 0x878CD4C71622D061ull},
        {565, 157, 301, 0.25f, 0x37BC28FB56B98D05ull}, {565, 64, 48, 1.7f, 0x8E8ECB1AFE838CC0ull},
        {555, 120, 90, 0.5f, 0x443A63309557D3Aull},    {555, 33, 77, 0.9f, 0x3BC4A6AC72D39842ull},
    };
    // Takes v in byte by byte from the low end, xor first and then multiply, so the order of the
    // pixels counts. A 16-bit pixel goes in as four bytes too, the upper two being 0.
    const auto digest = [](uint64_t h, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h = (h ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
        return h;
    };
    // Differences are noted and printed instead of ending the test, so one run can list several
    // changed cases, each in the form of a table row.
    bool changed = false;
    for (const Case& c : cases) {
        // The seed depends on the size alone, so cases of equal size start from the same noise.
        Noise random{c.width * 31 + c.height};
        // Patches of key, flat colour and noise, as rendered views have.
        std::vector<uint32_t> wide(size_t{c.width} * c.height);
        std::vector<uint16_t> narrow(wide.size());
        const uint16_t key16 = c.bits == 555 ? 0x7C1F : 0xF81F;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                // Patches are 9 wide and 11 high; kind 0 is key, 1 is flat, 2 and 3 are noise. At
                // x = 27, y = 0 the sum is 3 x 7 = 21 and 21 % 4 = 1, a flat patch.
                const uint32_t patch = ((x / 9) * 7 + (y / 11) * 3) % 4;
                // random is called for noise pixels alone, so a change to the patch layout also
                // shifts the noise that follows.
                const uint32_t v = patch == 0 ? kKey : patch == 1 ? 0xFF7090B0u : (0xFF000000u | random());
                wide[size_t{y} * c.width + x] = v;
                // The 16-bit pixel is the low half of v and not a colour conversion. The key needs
                // its own value, as the low half of kKey is 0x00FF and not key16.
                narrow[size_t{y} * c.width + x] = patch == 0 ? key16 : static_cast<uint16_t>(v);
            }
        cKXBuffer* src = c.bits == 32 ? Picture32(c.width, c.height, wide)
                                      : Picture16(c.width, c.height,
                                                  c.bits == 565 ? kKXPixelFormat565 : kKXPixelFormat555, narrow);
        src->SetColorKey(c.bits == 32 ? kKey : key16);
        cKXBuffer* out = c.bits == 32 ? ScaleImage32(c.factor, src, nullptr, nullptr, nullptr, mDisplay)
                                      : ScaleImage(c.factor, src, nullptr, nullptr, nullptr, mDisplay);
        ASSERT_NE(out, nullptr);
        // The size goes in first, so the same pixels in another shape give another digest.
        uint64_t h = digest(0xCBF29CE484222325ull, out->GetWidth() << 16 | out->GetHeight());
        if (c.bits == 32)
            for (uint32_t v : All32(out)) h = digest(h, v);
        else
            for (uint16_t v : All16(out)) h = digest(h, v);
        if (h != c.digest) {
            changed = true;
            std::printf("{%d, %u, %u, %gf, 0x%llXull}\n", c.bits, c.width, c.height, c.factor,
                        static_cast<unsigned long long>(h));
        }
        out->Release();
        src->Release();
    }
    EXPECT_FALSE(changed);
}

// The pictures of the one-pass copies against ScaleImage32 at each factor,
// byte for byte, whole and cut into bands: rows of key at the top, bottom
// and between, key columns at the edges, odd and one-pixel sizes, pictures
// all key, and magenta and rows of 0 that are no key.
TEST_F(ImageScalingTest, OnePassCopiesAreTheSeparateScales)
{
    enum Fill { kNoise, kKeyRows, kKeyEdges, kAllKey, kUnkeyed };
    struct Case {
        uint32_t width, height;
        Fill fill;
        std::vector<float> factors;
    };
    const std::vector<float> zooms = {0.5f, 0.25f, 0.125f, 0.0625f};
    const Case cases[] = {
        {157, 301, kKeyRows, zooms},  {96, 200, kKeyRows, zooms},       {101, 7, kKeyEdges, zooms},
        {1, 1, kNoise, zooms},        {1, 37, kKeyRows, zooms},         {33, 1, kKeyEdges, zooms},
        {40, 40, kAllKey, zooms},     {45, 61, kUnkeyed, zooms},        {29, 53, kKeyRows, {1.0f, 2.0f, 0.37f}},
        {17, 300, kNoise, {0.01f}},   {64, 33, kKeyEdges, {0.0625f, 0.5f}},
    };
    for (const Case& c : cases) {
        Noise random{c.width * 131 + c.height};
        std::vector<uint32_t> pixels(size_t{c.width} * c.height);
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                // Key rows fill the top fifth, the bottom seventh and three rows in each fifteen,
                // such as 6 to 8 and 21 to 23. For a height of 1 both shares round down to 0, so
                // that picture has no key row.
                const bool keyRow = y < c.height / 5 || y >= c.height - c.height / 7 || (y / 3) % 5 == 2;
                // Written as x + 4 because c.width - 4 would wrap round for pictures narrower than
                // 4.
                const bool keyEdge = x < 3 || x + 4 >= c.width || (x / 5 + y / 4) % 3 == 0;
                const bool key = c.fill == kAllKey || (c.fill == kKeyRows && keyRow) ||
                                 ((c.fill == kKeyEdges || c.fill == kUnkeyed) && keyEdge);
                // Drawn in a statement of its own: two calls within one expression could run in
                // either order and give a different picture.
                const uint32_t alpha = random() & 0xFF;
                const uint32_t noise = 0x01000000u * alpha | (random() & 0xFFFFFF);
                // Without a key, rows of 0 (the low-weight pixel then) still count.
                pixels[size_t{y} * c.width + x] = c.fill == kUnkeyed && keyRow ? 0 : key ? kKey : noise;
            }
        cKXBuffer* src = Picture32(c.width, c.height, pixels);
        if (c.fill != kUnkeyed)
            src->SetColorKey(kKey);
        const uint32_t count = static_cast<uint32_t>(c.factors.size());
        std::vector<std::vector<uint32_t>> expected(count);
        std::vector<uint32_t> widths(count);
        for (uint32_t i = 0; i < count; ++i) {
            // Made by separate calls before the source is locked, these pictures and widths are
            // the standard for both one-pass functions.
            cKXBuffer* one = ScaleImage32(c.factors[i], src, nullptr, nullptr, nullptr, mDisplay);
            ASSERT_NE(one, nullptr);
            expected[i] = All32(one);
            widths[i] = one->GetWidth();
            one->Release();
        }
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + " fill " +
                                 std::to_string(c.fill);

        std::vector<cKXBuffer*> copies(count);
        // The one-pass functions work under a pixel lock that the caller holds. The result is
        // checked after Unlock, since a failed ASSERT returns from the test at once and would
        // leave the source locked.
        ASSERT_TRUE(src->Lock(kKXLockPixels));
        const bool made = ScaleLockedImage32Copies(c.factors.data(), count, src, copies.data(), mDisplay);
        src->Unlock(kKXLockPixels);
        ASSERT_TRUE(made) << name;
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(copies[i]->GetWidth(), widths[i]) << name;
            EXPECT_EQ(All32(copies[i]), expected[i]) << name << " factor " << c.factors[i];
            EXPECT_EQ(copies[i]->IsColorKeyed(), c.fill != kUnkeyed) << name;
            copies[i]->Release();
        }

        // Bands, more of them than some copies have rows: each row once.
        for (uint32_t bands : {2u, 3u, 7u}) {
            // Reaches the sink through its context pointer. pixels gathers the copies, made counts
            // how often each row arrives, and widths lets the sink check the row length it is
            // given.
            struct Rows {
                std::vector<std::vector<uint32_t>> pixels;
                std::vector<std::vector<int>> made;
                const std::vector<uint32_t>* widths;
            } rows{std::vector<std::vector<uint32_t>>(count), std::vector<std::vector<int>>(count), &widths};
            for (uint32_t i = 0; i < count; ++i) {
                rows.pixels[i].assign(expected[i].size(), 0);
                // The number of pixels divided by the width gives the number of rows of that copy.
                rows.made[i].assign(expected[i].size() / widths[i], 0);
            }
            // The lambda captures nothing, so all it needs comes in through context. A failed
            // ASSERT in it leaves the lambda alone and not the test.
            const ScaledRowSink sink = [](void* context, uint32_t copy, uint32_t y, uint32_t* row, uint32_t width) {
                auto& r = *static_cast<Rows*>(context);
                ASSERT_EQ(width, (*r.widths)[copy]);
                ASSERT_LT(y, r.made[copy].size());
                ++r.made[copy][y];
                std::copy_n(row, width, r.pixels[copy].begin() + size_t{y} * width);
            };
            ASSERT_TRUE(src->Lock(kKXLockPixels));
            bool all = true;
            for (uint32_t b = 0; b < bands; ++b)
                all = ScaleLockedImage32Rows(c.factors.data(), count, src, b, bands, sink, &rows) && all;
            src->Unlock(kKXLockPixels);
            EXPECT_TRUE(all) << name;
            for (uint32_t i = 0; i < count; ++i) {
                // A count of 0 is a row that no band made, 2 a row made twice. With 7 bands and a
                // copy of one row, six bands have no row to deliver and must still report success.
                EXPECT_EQ(rows.made[i], std::vector<int>(rows.made[i].size(), 1)) << name << " bands " << bands;
                EXPECT_EQ(rows.pixels[i], expected[i]) << name << " bands " << bands << " factor " << c.factors[i];
            }
        }
        src->Release();
    }

    // Refused factors and pictures make nothing.
    cKXBuffer* src = Filled32(4, 4, 0xFF000000);
    ASSERT_TRUE(src->Lock(kKXLockPixels));
    // A good factor ahead of a refused one: the 0 must hold back the copy at 0.5 as well.
    const float refused[] = {0.5f, 0.0f};
    // Both slots start non-null to show that a failed call clears them.
    cKXBuffer* copies[2] = {src, src};
    EXPECT_FALSE(ScaleLockedImage32Copies(refused, 2, src, copies, mDisplay));
    EXPECT_EQ(copies[0], nullptr);
    EXPECT_EQ(copies[1], nullptr);
    // Fails the test if a row is delivered, so a refusal has to come before the first row.
    const ScaledRowSink none = [](void*, uint32_t, uint32_t, uint32_t*, uint32_t) { ADD_FAILURE(); };
    EXPECT_FALSE(ScaleLockedImage32Rows(refused, 2, src, 0, 1, none, nullptr));
    // With a count of 1 the good factor stands alone. Band 1 of 1 is what is refused here, as
    // bands count from 0.
    EXPECT_FALSE(ScaleLockedImage32Rows(refused, 1, src, 1, 1, none, nullptr));
    src->Unlock(kKXLockPixels);
    src->Release();
    cKXBuffer* src16 = Picture16(2, 2, kKXPixelFormat565, {1, 2, 3, 4});
    ASSERT_TRUE(src16->Lock(kKXLockPixels));
    // Factor and band are both good, so the refusal is due to the 16-bit source.
    EXPECT_FALSE(ScaleLockedImage32Rows(refused, 1, src16, 0, 1, none, nullptr));
    src16->Unlock(kKXLockPixels);
    src16->Release();
}

TEST_F(ImageScalingTest, RefusedInputAnswersNull)
{
    cKXBuffer* src = Filled32(4, 4, 0xFF000000);
    // At 1e9 a side of 4 pixels would grow to 4,000,000,000, which has to be refused and not
    // attempted.
    for (float factor : {0.0f, -1.0f, 1e9f}) {
        cKXBuffer* dest = Filled32(4, 4, 0);
        // The added reference keeps dest alive past the call so that its count can be read: 2,
        // less the one the function drops, less the one dropped below, is 0.
        dest->AddRef();
        EXPECT_EQ(ScaleImage32(factor, src, nullptr, nullptr, dest, mDisplay), nullptr) << factor;
        // The destination passed to the function and was released.
        EXPECT_EQ(dest->Release(), 0u);
    }
    // outside reaches one column past a source 4 wide, empty has its left edge equal to its right,
    // and negative starts before column 0.
    const cKXRect outside{0, 0, 5, 4}, empty{2, 2, 2, 4}, negative{-1, 0, 2, 2};
    for (const cKXRect* rect : {&outside, &empty, &negative})
        EXPECT_EQ(ScaleImage32(1.0f, src, rect, nullptr, nullptr, mDisplay), nullptr);
    // At factor 1 the whole source is 4 by 4, so a supplied picture of 3 by 4 doesn't fit.
    cKXBuffer* wrongSize = Filled32(3, 4, 0);
    EXPECT_EQ(ScaleImage32(1.0f, src, nullptr, wrongSize, nullptr, mDisplay), nullptr);
    EXPECT_EQ(ScaleImage(1.0f, src, nullptr, nullptr, nullptr, mDisplay), nullptr);  // code 14
    src->Release();

    // The 16-bit variant leaves supplied pictures to the caller.
    cKXBuffer* src16 = Picture16(2, 2, kKXPixelFormat565, {1, 2, 3, 4});
    cKXBuffer* given = Picture16(2, 2, kKXPixelFormat565, {0, 0, 0, 0});
    given->AddRef();
    EXPECT_EQ(ScaleImage(0.0f, src16, nullptr, nullptr, given, mDisplay), nullptr);
    // One reference remains after the added one is given back, so ScaleImage dropped none, unlike
    // ScaleImage32 above.
    EXPECT_EQ(given->Release(), 1u);
    given->Release();
    src16->Release();
}

}  // namespace
}  // namespace travonel_test
