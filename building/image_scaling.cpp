#include "building/image_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "foundation/service_accessors.h"
#include "graphics/buffer.h"
#include "graphics/display_system.h"
#include "graphics/pixel_format.h"
#include "graphics/rect.h"

namespace {

// Larger pictures than this are refused before anything is allocated.
constexpr uint32_t kMaxScaledSide = 32768;

struct Contribution {
    int32_t index;
    float weight;
};

// The contribution lists of one pass; list i starts at entry i x room.
struct ContributionLists {
    std::vector<Contribution> pool;
    std::vector<uint32_t> counts;
    std::vector<uint32_t> lowest, highest;  // the lowest and highest index of each list
    uint32_t room = 0;

    // Filter width of a pass and its list room, by the variant's rule.
    static double Width(double scale) { return scale >= 1.0 ? 1.0 : 1.0 / scale; }

    // Lists for `outCount` samples over `size` source pixels. Mirrored
    // indices that would still leave the picture are clamped to its edge.
    void Build(uint32_t outCount, double scale, uint32_t size, uint32_t listRoom)
    {
        room = listRoom;
        const double width = Width(scale);
        const int32_t last = static_cast<int32_t>(size) - 1;
        for (uint32_t i = 0; i < outCount; ++i) {
            const double centre = i / scale;
            const int32_t left = static_cast<int32_t>(std::ceil(centre - width));
            const int32_t right = static_cast<int32_t>(std::floor(centre + width));
            Contribution* list = &pool[size_t{i} * room];
            uint32_t count = 0;
            int32_t low = last, high = 0;
            for (int32_t j = left; j <= right && count < room; ++j) {
                int32_t n = j < 0 ? -j : j > last ? 2 * last + 1 - j : j;
                n = std::clamp(n, 0, last);
                const float weight = FilterCubic(static_cast<float>((centre - j) / width)) / static_cast<float>(width);
                list[count++] = {n, weight};
                low = std::min(low, n);
                high = std::max(high, n);
            }
            counts[i] = count;
            lowest[i] = static_cast<uint32_t>(low);
            highest[i] = static_cast<uint32_t>(std::max(low, high));
        }
    }
};

// Pixel access of the two variants.
struct Pixels32 {
    using Pixel = uint32_t;
    static constexpr int kChannels = 4;
    static uint32_t Unpack(Pixel p) { return p; }
    static Pixel Pack(const uint32_t (&v)[4]) { return v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3]; }
};

template <uint32_t (*UnpackFn)(uint16_t), uint16_t (*PackFn)(uint32_t, uint32_t, uint32_t)>
struct Pixels16 {
    using Pixel = uint16_t;
    static constexpr int kChannels = 3;
    static uint32_t Unpack(Pixel p) { return UnpackFn(p); }
    static Pixel Pack(const uint32_t (&v)[4]) { return PackFn(v[1], v[2], v[3]); }
};

// The four channels of a pixel as floats, in the order A, R, G, B, and their
// sums. Each lane takes its own product and sum, in the order a scalar loop
// would, so the lanes give the scalar bytes.
using Lanes = float __attribute__((vector_size(16)));

inline Lanes Channels(uint32_t argb)
{
    return Lanes{static_cast<float>(argb >> 24), static_cast<float>((argb >> 16) & 0xFF),
                 static_cast<float>((argb >> 8) & 0xFF), static_cast<float>(argb & 0xFF)};
}

// Channel sums of one output sample.
struct Sums {
    Lanes c;
    float total;
};

template <class P>
typename P::Pixel Finish(const Lanes& c, float total, typename P::Pixel lowWeight)
{
    if (!(total >= kScaleMinWeight))
        return lowWeight;
    uint32_t v[4] = {0, 0, 0, 0};
    for (int ch = 4 - P::kChannels; ch < 4; ++ch) {
        const float value = c[ch] / total;
        v[ch] = value < 0.0f ? 0u : value > 255.0f ? 255u : static_cast<uint32_t>(value + 0.5f);
    }
    return P::Pack(v);
}

struct Plane {
    uint8_t* bits;
    uint32_t pitch;
    template <class Pixel>
    Pixel* Row(uint32_t y) const
    {
        return reinterpret_cast<Pixel*>(bits + size_t{pitch} * y);
    }
};

struct KeyTest {
    bool keyed;
    uint32_t unpackedKey;
};

// Rows of `src` (from x0, y0) resampled to the width of `lists` into `dst`.
// Each source row is unpacked once into channels and a weight factor a
// pixel, 0 for the key: a key pixel then adds +0 to sums that are never
// negative (the filter is not), as if it were left out. A sample whose
// entries are all key pixels has no weight and is the low-weight pixel.
template <class P>
void HorizontalPass(const Plane& src, uint32_t x0, uint32_t y0, uint32_t rows, uint32_t width,
                    const ContributionLists& lists, uint32_t outCount, KeyTest key, typename P::Pixel lowWeight,
                    const Plane& dst)
{
    using Pixel = typename P::Pixel;
    std::vector<Lanes> channels(width);
    std::vector<float> live(width);
    std::vector<uint32_t> liveBefore(width + 1);  // live pixels left of each
    for (uint32_t k = 0; k < rows; ++k) {
        const Pixel* in = src.Row<Pixel>(y0 + k) + x0;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = P::Unpack(in[x]);
            const bool keyed = key.keyed && p == key.unpackedKey;
            channels[x] = Channels(p);
            live[x] = keyed ? 0.0f : 1.0f;
            liveBefore[x + 1] = liveBefore[x] + !keyed;
        }
        Pixel* out = dst.Row<Pixel>(k);
        for (uint32_t i = 0; i < outCount; ++i) {
            const uint32_t count = lists.counts[i];
            if (count == 0 || liveBefore[lists.highest[i] + 1] == liveBefore[lists.lowest[i]]) {
                out[i] = lowWeight;
                continue;
            }
            Lanes c{};
            float total = 0;
            const Contribution* list = &lists.pool[size_t{i} * lists.room];
            for (uint32_t e = 0; e < count; ++e) {
                const int32_t n = list[e].index;
                const float weight = list[e].weight * live[n];
                c += channels[n] * weight;
                total += weight;
            }
            out[i] = Finish<P>(c, total, lowWeight);
        }
    }
}

// Columns of `src` resampled to the height of `lists` into `dst`. Walks whole
// rows for the cache; each sample still sums its entries in list order, key
// pixels adding +0 as in the horizontal pass.
template <class P>
void VerticalPass(const Plane& src, uint32_t columns, const ContributionLists& lists, uint32_t outCount, KeyTest key,
                  typename P::Pixel lowWeight, const Plane& dst, std::vector<Sums>& sums)
{
    using Pixel = typename P::Pixel;
    for (uint32_t i = 0; i < outCount; ++i) {
        std::fill(sums.begin(), sums.end(), Sums{});
        const Contribution* list = &lists.pool[size_t{i} * lists.room];
        for (uint32_t e = 0; e < lists.counts[i]; ++e) {
            const Pixel* in = src.Row<Pixel>(static_cast<uint32_t>(list[e].index));
            const float weight = list[e].weight;
            for (uint32_t k = 0; k < columns; ++k) {
                const uint32_t p = P::Unpack(in[k]);
                const float w = key.keyed && p == key.unpackedKey ? 0.0f : weight;
                sums[k].c += Channels(p) * w;
                sums[k].total += w;
            }
        }
        Pixel* out = dst.Row<Pixel>(i);
        for (uint32_t k = 0; k < columns; ++k)
            out[k] = lists.counts[i] == 0 ? lowWeight : Finish<P>(sums[k].c, sums[k].total, lowWeight);
    }
}

cKXBuffer* MakePicture(cKXDisplayInterface* display, uint32_t width, uint32_t height, cKXPixelFormat format)
{
    cKXBuffer* picture = nullptr;
    if (display == nullptr || !display->CreateBuffer(&picture) || picture == nullptr)
        return nullptr;
    if (!picture->Init(width, height, format, nullptr, 0, 0, 0)) {
        picture->Release();
        return nullptr;
    }
    return picture;
}

bool HasSize(cKXBuffer* picture, uint32_t width, uint32_t height, uint32_t bits)
{
    return picture->GetWidth() == width && picture->GetHeight() == height && picture->GetBitsPerPixel() == bits;
}

// What differs between the two variants, and whether the caller holds the
// source's lock.
struct Variant {
    bool wide;                  // 32-bit
    bool releaseGivenPictures;  // the given intermediate (and, on failure, destination) pass to the function
    bool sourceLocked = false;
};

uint32_t ListRoom(bool wide, double width)
{
    return wide ? static_cast<uint32_t>(3 * width + 1) : static_cast<uint32_t>(2 * (width + 1));
}

template <class P>
cKXBuffer* Scale(const Variant& variant, float factor, cKXBuffer* source, const cKXRect* rect, cKXBuffer* givenI,
                 cKXBuffer* givenD, cKXDisplayInterface* display)
{
    using Pixel = typename P::Pixel;
    cKXBuffer* I = givenI;
    cKXBuffer* D = givenD;
    const bool madeI = givenI == nullptr, madeD = givenD == nullptr;
    bool lockedS = false, lockedI = false, lockedD = false;
    auto fail = [&]() -> cKXBuffer* {
        if (lockedD)
            D->Unlock(kKXLockPixels);
        if (lockedI)
            I->Unlock(kKXLockPixels);
        if (lockedS)
            source->Unlock(kKXLockPixels);
        if (I != nullptr && (madeI || variant.releaseGivenPictures))
            I->Release();
        if (D != nullptr && (madeD || variant.releaseGivenPictures))
            D->Release();
        return nullptr;
    };
    if (source == nullptr)
        return fail();
    const uint32_t bits = variant.wide ? 32 : 16;
    if (source->GetBitsPerPixel() != bits)
        return fail();

    const uint32_t width = source->GetWidth(), height = source->GetHeight();
    uint32_t x0 = 0, y0 = 0, sw = width, sh = height;
    if (rect != nullptr) {
        if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
            static_cast<uint32_t>(rect->right) > width || static_cast<uint32_t>(rect->bottom) > height)
            return fail();
        x0 = static_cast<uint32_t>(rect->left);
        y0 = static_cast<uint32_t>(rect->top);
        sw = static_cast<uint32_t>(rect->right - rect->left);
        sh = static_cast<uint32_t>(rect->bottom - rect->top);
    }
    if (sw == 0 || sh == 0)
        return fail();

    cKXColorKeyRecord keyRecord;
    source->GetColorKeyRecord(&keyRecord);
    const bool keyed = (keyRecord.flags & kKXColorKeyKeyed) != 0;
    const uint32_t K = keyed ? (variant.wide ? keyRecord.low : keyRecord.low & 0xFFFF) : 0;
    const KeyTest key{keyed, P::Unpack(static_cast<Pixel>(K))};
    const Pixel lowWeight = static_cast<Pixel>(K);

    const double newWidth = std::ceil(static_cast<double>(sw) * factor);
    const double newHeight = std::ceil(static_cast<double>(sh) * factor);
    if (!(newWidth >= 1 && newHeight >= 1 && newWidth <= kMaxScaledSide && newHeight <= kMaxScaledSide))
        return fail();
    const uint32_t nw = static_cast<uint32_t>(newWidth), nh = static_cast<uint32_t>(newHeight);
    const double sx = static_cast<double>(nw) / sw, sy = static_cast<double>(nh) / sh;

    if (display == nullptr)
        display = KXGetDisplaySystem();
    cKXPixelFormat format;
    source->GetPixelFormat(&format);
    if (D == nullptr)
        D = MakePicture(display, nw, nh, format);
    if (I == nullptr)
        I = MakePicture(display, nw, sh, format);
    if (D == nullptr || I == nullptr || !HasSize(D, nw, nh, bits) || !HasSize(I, nw, sh, bits))
        return fail();
    if (keyed) {
        D->SetColorKey(K);
        I->SetColorKey(K);
    }

    // One pool for both passes, with room for the larger of the two.
    const uint32_t roomH = ListRoom(variant.wide, ContributionLists::Width(sx));
    const uint32_t roomV = ListRoom(variant.wide, ContributionLists::Width(sy));
    ContributionLists lists;
    lists.pool.resize(std::max(size_t{nw} * roomH, size_t{nh} * roomV));
    lists.counts.resize(std::max(nw, nh));
    lists.lowest.resize(lists.counts.size());
    lists.highest.resize(lists.counts.size());

    lists.Build(nw, sx, sw, roomH);
    lockedI = I->Lock(kKXLockPixels);
    lockedS = lockedI && !variant.sourceLocked && source->Lock(kKXLockPixels);
    if (!lockedI || (!lockedS && !variant.sourceLocked) || source->GetBits() == nullptr)
        return fail();
    const Plane planeS{static_cast<uint8_t*>(source->GetBits()), source->GetPitch()};
    const Plane planeI{static_cast<uint8_t*>(I->GetBits()), I->GetPitch()};
    HorizontalPass<P>(planeS, x0, y0, sh, sw, lists, nw, key, lowWeight, planeI);
    if (lockedS)
        source->Unlock(kKXLockPixels);
    lockedS = false;

    lists.Build(nh, sy, sh, roomV);
    lockedD = D->Lock(kKXLockPixels);
    if (!lockedD)
        return fail();
    const Plane planeD{static_cast<uint8_t*>(D->GetBits()), D->GetPitch()};
    std::vector<Sums> sums(nw);
    VerticalPass<P>(planeI, nw, lists, nh, key, lowWeight, planeD, sums);
    I->Unlock(kKXLockPixels);
    D->Unlock(kKXLockPixels);
    if (madeI || variant.releaseGivenPictures)
        I->Release();
    return D;
}

}  // namespace

float FilterCubic(float t)
{
    if (t < 0.0f)
        t = -t;
    return t < 1.0f ? (2.0f * t - 3.0f) * t * t + 1.0f : 0.0f;
}

uint32_t Unpack555(uint16_t p) { return (uint32_t{p} & 0x7C00) << 9 | (uint32_t{p} & 0x03E0) << 6 | (uint32_t{p} & 0x001F) << 3; }
uint16_t Pack555(uint32_t r, uint32_t g, uint32_t b) { return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | (b & 0xFF) >> 3); }
uint32_t Unpack565(uint16_t p) { return (uint32_t{p} & 0xF800) << 8 | (uint32_t{p} & 0x07E0) << 5 | (uint32_t{p} & 0x001F) << 3; }
uint16_t Pack565(uint32_t r, uint32_t g, uint32_t b) { return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | (b & 0xFF) >> 3); }

cKXBuffer* ScaleImage32(float factor, cKXBuffer* source, const cKXRect* rect, cKXBuffer* intermediate,
                        cKXBuffer* destination, cKXDisplayInterface* display)
{
    return Scale<Pixels32>({true, true}, factor, source, rect, intermediate, destination, display);
}

cKXBuffer* ScaleLockedImage32(float factor, cKXBuffer* source, cKXDisplayInterface* display)
{
    return Scale<Pixels32>({true, true, true}, factor, source, nullptr, nullptr, nullptr, display);
}

cKXBuffer* ScaleImage(float factor, cKXBuffer* source, const cKXRect* rect, cKXBuffer* intermediate,
                      cKXBuffer* destination, cKXDisplayInterface* display)
{
    if (source == nullptr)
        return nullptr;
    cKXPixelFormat format;
    source->GetPixelFormat(&format);
    constexpr Variant k16{false, false};
    switch (format.code) {
    case kKXPixelFormat555:
    case kKXPixelFormat1555:
        return Scale<Pixels16<Unpack555, Pack555>>(k16, factor, source, rect, intermediate, destination, display);
    case kKXPixelFormat565:
        return Scale<Pixels16<Unpack565, Pack565>>(k16, factor, source, rect, intermediate, destination, display);
    default:
        return nullptr;
    }
}
