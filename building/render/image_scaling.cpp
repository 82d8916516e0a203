#include "building/render/image_scaling.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/buffers/rect.h"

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
    std::vector<float> totals;               // each list's weights summed in its order
    uint32_t room = 0;

    // Room for `outCount` lists of `listRoom` entries.
    void Resize(uint32_t outCount, uint32_t listRoom)
    {
        pool.resize(size_t{outCount} * listRoom);
        counts.resize(outCount);
        lowest.resize(outCount);
        highest.resize(outCount);
        totals.resize(outCount);
    }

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
            float total = 0;
            for (uint32_t e = 0; e < count; ++e)
                total += list[e].weight;
            totals[i] = total;
            lowest[i] = static_cast<uint32_t>(low);
            highest[i] = static_cast<uint32_t>(std::max(low, high));
        }
    }
};

// Pixel access of the two variants.
struct Pixels32 {
    using Pixel = uint32_t;
    static uint32_t Unpack(Pixel p) { return p; }
    static Pixel Pack(const uint32_t (&v)[4]) { return v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3]; }
};

template <uint32_t (*UnpackFn)(uint16_t), uint16_t (*PackFn)(uint32_t, uint32_t, uint32_t)>
struct Pixels16 {
    using Pixel = uint16_t;
    static uint32_t Unpack(Pixel p) { return UnpackFn(p); }
    static Pixel Pack(const uint32_t (&v)[4]) { return PackFn(v[1], v[2], v[3]); }
};

// The four channels of a pixel as floats, in the order A, R, G, B, and their
// sums. Each lane takes its own product and sum, in the order a scalar loop
// would, so the lanes give the scalar bytes.
using Lanes = float __attribute__((vector_size(16)));
using Counts = int32_t __attribute__((vector_size(16)));

using Bytes = uint8_t __attribute__((vector_size(4)));
static_assert(std::endian::native == std::endian::little, "the bytes of 0xAARRGGBB are B, G, R, A");

inline Lanes Channels(uint32_t argb)
{
    Bytes bytes;
    std::memcpy(&bytes, &argb, sizeof bytes);
    const Counts wide = __builtin_convertvector(bytes, Counts);
    return __builtin_convertvector(__builtin_shufflevector(wide, wide, 3, 2, 1, 0), Lanes);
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
    // Each lane: v = sum / total; v < 0 gives 0, v > 255 gives 255, else
    // trunc(v + 0.5). The lanes that a variant does not average are 0 and
    // not packed.
    Lanes value = c / total;
    value = value < 0.0f ? Lanes{} : value;
    value = value > 255.0f ? Lanes{} + 255.0f : value;
    const auto rounded = __builtin_convertvector(value + 0.5f, Counts);
    const uint32_t v[4] = {static_cast<uint32_t>(rounded[0]), static_cast<uint32_t>(rounded[1]),
                           static_cast<uint32_t>(rounded[2]), static_cast<uint32_t>(rounded[3])};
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

// One source row unpacked for the horizontal pass: channels and a weight
// factor a pixel, 0 for the key. A key pixel then adds +0 to sums that are
// never negative (the filter is not), as if it were left out.
struct UnpackedRow {
    std::vector<Lanes> channels;
    std::vector<float> live;
    std::vector<uint32_t> liveBefore;  // live pixels left of each

    explicit UnpackedRow(uint32_t width) : channels(width), live(width), liveBefore(width + 1) {}

    template <class P>
    void Unpack(const typename P::Pixel* in, uint32_t width, KeyTest key)
    {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = P::Unpack(in[x]);
            const bool keyed = key.keyed && p == key.unpackedKey;
            channels[x] = Channels(p);
            live[x] = keyed ? 0.0f : 1.0f;
            liveBefore[x + 1] = liveBefore[x] + !keyed;
        }
    }

    // The row resampled to the width of `lists`. A sample whose entries are
    // all key pixels has no weight and is the low-weight pixel. The others
    // are summed four at a time, each in its own list order, so that the
    // four chains of additions overlap. A sample that sees no key pixel
    // takes its list's total (the same sum) and multiplies by no factor
    // (each is 1).
    template <class P>
    void Resample(const ContributionLists& lists, uint32_t outCount, typename P::Pixel lowWeight,
                  typename P::Pixel* out) const
    {
        uint32_t group[2][kGroup];
        uint32_t grouped[2] = {0, 0};
        for (uint32_t i = 0; i < outCount; ++i) {
            const uint32_t low = lists.lowest[i], high = lists.highest[i];
            const uint32_t live = liveBefore[high + 1] - liveBefore[low];
            if (lists.counts[i] == 0 || live == 0) {
                out[i] = lowWeight;
                continue;
            }
            const uint32_t whole = live == high - low + 1;
            group[whole][grouped[whole]++] = i;
            if (grouped[whole] < kGroup)
                continue;
            if (whole)
                SumGroup<P, kGroup, true>(lists, group[1], lowWeight, out);
            else
                SumGroup<P, kGroup, false>(lists, group[0], lowWeight, out);
            grouped[whole] = 0;
        }
        for (uint32_t g = 0; g < grouped[0]; ++g)
            SumGroup<P, 1, false>(lists, &group[0][g], lowWeight, out);
        for (uint32_t g = 0; g < grouped[1]; ++g)
            SumGroup<P, 1, true>(lists, &group[1][g], lowWeight, out);
    }

    static constexpr uint32_t kGroup = 4;

    template <class P, uint32_t N, bool kWhole>
    void SumGroup(const ContributionLists& lists, const uint32_t* samples, typename P::Pixel lowWeight,
                  typename P::Pixel* out) const
    {
        const Contribution* list[N];
        uint32_t count[N];
        Lanes c[N];
        float total[N];
        uint32_t common = ~0u;
        for (uint32_t g = 0; g < N; ++g) {
            list[g] = &lists.pool[size_t{samples[g]} * lists.room];
            count[g] = lists.counts[samples[g]];
            common = std::min(common, count[g]);
            c[g] = Lanes{};
            total[g] = kWhole ? lists.totals[samples[g]] : 0;
        }
        const auto add = [&](uint32_t g, uint32_t e) {
            const int32_t n = list[g][e].index;
            if (kWhole) {
                c[g] += channels[n] * list[g][e].weight;
                return;
            }
            const float weight = list[g][e].weight * live[n];
            c[g] += channels[n] * weight;
            total[g] += weight;
        };
        for (uint32_t e = 0; e < common; ++e) {
#pragma GCC unroll 4
            for (uint32_t g = 0; g < N; ++g)
                add(g, e);
        }
        for (uint32_t g = 0; g < N; ++g) {
            for (uint32_t e = common; e < count[g]; ++e)
                add(g, e);
            out[samples[g]] = Finish<P>(c[g], total[g], lowWeight);
        }
    }
};

// Rows of `src` (from x0, y0) resampled to the width of `lists` into `dst`,
// each source row unpacked once.
template <class P>
void HorizontalPass(const Plane& src, uint32_t x0, uint32_t y0, uint32_t rows, uint32_t width,
                    const ContributionLists& lists, uint32_t outCount, KeyTest key, typename P::Pixel lowWeight,
                    const Plane& dst)
{
    using Pixel = typename P::Pixel;
    UnpackedRow row(width);
    for (uint32_t k = 0; k < rows; ++k) {
        row.Unpack<P>(src.Row<Pixel>(y0 + k) + x0, width, key);
        row.Resample<P>(lists, outCount, lowWeight, dst.Row<Pixel>(k));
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

// What differs between the two variants.
struct Variant {
    bool wide;                  // 32-bit
    bool releaseGivenPictures;  // the given intermediate (and, on failure, destination) pass to the function
};

// The colour key of a source, or kNoKey.
constexpr uint64_t kNoKey = ~uint64_t{0};
uint64_t KeyValue(cKXBuffer* source, bool wide)
{
    cKXColorKeyRecord keyRecord;
    source->GetColorKeyRecord(&keyRecord);
    if ((keyRecord.flags & kKXColorKeyKeyed) == 0)
        return kNoKey;
    return wide ? keyRecord.low : keyRecord.low & 0xFFFF;
}

// The size of a copy at a factor and its scales; not ok when refused.
struct ScaledSize {
    ScaledSize(uint32_t sw, uint32_t sh, float factor)
    {
        const double newWidth = std::ceil(static_cast<double>(sw) * factor);
        const double newHeight = std::ceil(static_cast<double>(sh) * factor);
        ok = newWidth >= 1 && newHeight >= 1 && newWidth <= kMaxScaledSide && newHeight <= kMaxScaledSide;
        if (!ok)
            return;
        width = static_cast<uint32_t>(newWidth);
        height = static_cast<uint32_t>(newHeight);
        sx = static_cast<double>(width) / sw;
        sy = static_cast<double>(height) / sh;
    }
    bool ok = false;
    uint32_t width = 0, height = 0;
    double sx = 0, sy = 0;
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

    const uint64_t keyValue = KeyValue(source, variant.wide);
    const bool keyed = keyValue != kNoKey;
    const uint32_t K = keyed ? static_cast<uint32_t>(keyValue) : 0;
    const KeyTest key{keyed, P::Unpack(static_cast<Pixel>(K))};
    const Pixel lowWeight = static_cast<Pixel>(K);

    const ScaledSize size(sw, sh, factor);
    if (!size.ok)
        return fail();
    const uint32_t nw = size.width, nh = size.height;
    const double sx = size.sx, sy = size.sy;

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
    lists.totals.resize(lists.counts.size());

    lists.Build(nw, sx, sw, roomH);
    lockedI = I->Lock(kKXLockPixels);
    lockedS = lockedI && source->Lock(kKXLockPixels);
    if (!lockedS || source->GetBits() == nullptr)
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

// One copy of the fused pass: its lists, the output rows of its band, and a
// ring of the intermediate rows that those still read.
struct FusedCopy {
    uint32_t width = 0;
    ContributionLists across, down;
    uint32_t first = 0, end = 0;          // output rows of the band
    uint32_t needFirst = 0, needEnd = 0;  // the source rows they read
    uint32_t next = 0;                    // the next output row
    // The ring: row n at n % ringRows, unpacked once as the vertical pass
    // reads it, key pixels as 0 channels and 0 weight factor (they then add
    // +0 as in the horizontal pass); a row all key is left out.
    uint32_t ringRows = 1;
    std::vector<Lanes> channels;
    std::vector<float> live;
    std::vector<uint8_t> blank;
    // The ring rows that one output row reads, in list order.
    std::vector<const Lanes*> readChannels;
    std::vector<const float*> readLive;
    std::vector<float> readWeight;

    // Lists and ring for rows [first, end) of a copy of sw x sh pixels.
    bool Prepare(uint32_t sw, uint32_t sh, float factor, uint32_t band, uint32_t bands)
    {
        const ScaledSize size(sw, sh, factor);
        if (!size.ok)
            return false;
        width = size.width;
        const uint32_t roomH = ListRoom(true, ContributionLists::Width(size.sx));
        const uint32_t roomV = ListRoom(true, ContributionLists::Width(size.sy));
        across.Resize(width, roomH);
        across.Build(width, size.sx, sw, roomH);
        down.Resize(size.height, roomV);
        down.Build(size.height, size.sy, sh, roomV);
        first = next = static_cast<uint32_t>(uint64_t{size.height} * band / bands);
        end = static_cast<uint32_t>(uint64_t{size.height} * (band + 1) / bands);
        // Row i is made once every row up to it can be, when the source row
        // reaches the highest any of them reads; the ring then still holds
        // the lowest row i reads.
        uint32_t low = sh, reach = 0;
        for (uint32_t i = first; i < end; ++i) {
            low = std::min(low, down.lowest[i]);
            reach = std::max(reach, down.highest[i]);
            ringRows = std::max(ringRows, reach - down.lowest[i] + 1);
        }
        if (first < end) {
            needFirst = low;
            needEnd = reach + 1;
        }
        channels.resize(size_t{ringRows} * width);
        live.resize(channels.size());
        blank.resize(ringRows);
        readChannels.resize(roomV);
        readLive.resize(roomV);
        readWeight.resize(roomV);
        return true;
    }

    // Intermediate row n into the ring.
    void Keep(uint32_t n, const uint32_t* row, KeyTest key)
    {
        const uint32_t at = n % ringRows;
        blank[at] = row == nullptr;
        if (row == nullptr)
            return;
        Lanes* c = &channels[size_t{at} * width];
        float* l = &live[size_t{at} * width];
        for (uint32_t x = 0; x < width; ++x) {
            const bool keyed = key.keyed && row[x] == key.unpackedKey;
            c[x] = keyed ? Lanes{} : Channels(row[x]);
            l[x] = keyed ? 0.0f : 1.0f;
        }
    }

    // Output row i from the ring: each sample sums its entries in list
    // order, four columns side by side.
    void MakeRow(uint32_t i, uint32_t lowWeight, uint32_t* out)
    {
        const Contribution* list = &down.pool[size_t{i} * down.room];
        uint32_t used = 0;
        for (uint32_t e = 0; e < down.counts[i]; ++e) {
            const uint32_t at = static_cast<uint32_t>(list[e].index) % ringRows;
            if (blank[at])
                continue;
            readChannels[used] = &channels[size_t{at} * width];
            readLive[used] = &live[size_t{at} * width];
            readWeight[used++] = list[e].weight;
        }
        if (used == 0) {
            std::fill_n(out, width, lowWeight);
            return;
        }
        uint32_t k = 0;
        for (; k + 4 <= width; k += 4)
            Columns<4>(k, used, lowWeight, out);
        for (; k < width; ++k)
            Columns<1>(k, used, lowWeight, out);
    }

    template <uint32_t N>
    void Columns(uint32_t k, uint32_t used, uint32_t lowWeight, uint32_t* out) const
    {
        Lanes c[N];
        float total[N];
        for (uint32_t g = 0; g < N; ++g) {
            c[g] = Lanes{};
            total[g] = 0;
        }
        for (uint32_t u = 0; u < used; ++u) {
            const float weight = readWeight[u];
            const Lanes* in = readChannels[u] + k;
            const float* l = readLive[u] + k;
#pragma GCC unroll 4
            for (uint32_t g = 0; g < N; ++g) {
                c[g] += in[g] * weight;
                total[g] += l[g] * weight;
            }
        }
        for (uint32_t g = 0; g < N; ++g)
            out[k + g] = Finish<Pixels32>(c[g], total[g], lowWeight);
    }
};

bool FusedScale(const float* factors, uint32_t count, cKXBuffer* source, uint32_t band, uint32_t bands,
                ScaledRowSink sink, void* context)
{
    if (factors == nullptr || count == 0 || source == nullptr || sink == nullptr || band >= bands ||
        source->GetBitsPerPixel() != 32 || source->GetBits() == nullptr)
        return false;
    const uint32_t sw = source->GetWidth(), sh = source->GetHeight();
    if (sw == 0 || sh == 0)
        return false;
    const uint64_t keyValue = KeyValue(source, true);
    const bool keyed = keyValue != kNoKey;
    const uint32_t K = keyed ? static_cast<uint32_t>(keyValue) : 0;
    const KeyTest key{keyed, K};

    std::vector<FusedCopy> copies(count);
    uint32_t from = sh, to = 0, widest = 0;
    for (uint32_t c = 0; c < count; ++c) {
        FusedCopy& copy = copies[c];
        if (!copy.Prepare(sw, sh, factors[c], band, bands))
            return false;
        if (copy.needFirst < copy.needEnd) {
            from = std::min(from, copy.needFirst);
            to = std::max(to, copy.needEnd);
        }
        widest = std::max(widest, copy.width);
    }

    const Plane plane{static_cast<uint8_t*>(source->GetBits()), source->GetPitch()};
    UnpackedRow row(sw);
    std::vector<uint32_t> out(widest);
    for (uint32_t k = from; k < to; ++k) {
        const uint32_t* in = plane.Row<uint32_t>(k);
        // A row that is all key makes all-key rows at every width, and such
        // rows only add +0 to the vertical sums.
        const bool allKey = keyed && std::all_of(in, in + sw, [K](uint32_t p) { return p == K; });
        bool unpacked = false;
        for (uint32_t c = 0; c < count; ++c) {
            FusedCopy& copy = copies[c];
            if (k < copy.needFirst || k >= copy.needEnd)
                continue;
            if (!allKey) {
                if (!unpacked)
                    row.Unpack<Pixels32>(in, sw, key);
                unpacked = true;
                row.Resample<Pixels32>(copy.across, copy.width, K, out.data());
            }
            copy.Keep(k, allKey ? nullptr : out.data(), key);
            for (; copy.next < copy.end && copy.down.highest[copy.next] <= k; ++copy.next) {
                copy.MakeRow(copy.next, K, out.data());
                sink(context, c, copy.next, out.data(), copy.width);
            }
        }
    }
    return true;
}

// A sink that copies rows into locked pictures.
void CopyRowInto(void* context, uint32_t copy, uint32_t y, uint32_t* row, uint32_t width)
{
    const Plane& plane = static_cast<const Plane*>(context)[copy];
    std::copy_n(row, width, plane.Row<uint32_t>(y));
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

bool ScaledImageSize(uint32_t width, uint32_t height, float factor, uint32_t* newWidth, uint32_t* newHeight)
{
    const ScaledSize size(width, height, factor);
    if (newWidth != nullptr)
        *newWidth = size.width;
    if (newHeight != nullptr)
        *newHeight = size.height;
    return size.ok && width > 0 && height > 0;
}

bool ScaleLockedImage32Rows(const float* factors, uint32_t count, cKXBuffer* source, uint32_t band, uint32_t bands,
                            ScaledRowSink sink, void* context)
{
    return FusedScale(factors, count, source, band, bands, sink, context);
}

bool ScaleLockedImage32Copies(const float* factors, uint32_t count, cKXBuffer* source, cKXBuffer** out,
                              cKXDisplayInterface* display)
{
    if (out == nullptr)
        return false;
    std::fill_n(out, count, nullptr);
    if (factors == nullptr || source == nullptr || source->GetBitsPerPixel() != 32)
        return false;
    if (display == nullptr)
        display = KXGetDisplaySystem();
    cKXPixelFormat format;
    source->GetPixelFormat(&format);
    const uint64_t keyValue = KeyValue(source, true);
    std::vector<Plane> planes(count);
    bool ok = true;
    uint32_t locked = 0;
    for (uint32_t c = 0; ok && c < count; ++c) {
        uint32_t nw = 0, nh = 0;
        ok = ScaledImageSize(source->GetWidth(), source->GetHeight(), factors[c], &nw, &nh) &&
             (out[c] = MakePicture(display, nw, nh, format)) != nullptr && out[c]->Lock(kKXLockPixels);
        if (!ok)
            break;
        ++locked;
        if (keyValue != kNoKey)
            out[c]->SetColorKey(static_cast<uint32_t>(keyValue));
        planes[c] = {static_cast<uint8_t*>(out[c]->GetBits()), out[c]->GetPitch()};
    }
    ok = ok && FusedScale(factors, count, source, 0, 1, CopyRowInto, planes.data());
    for (uint32_t c = 0; c < count; ++c) {
        if (c < locked)
            out[c]->Unlock(kKXLockPixels);
        if (!ok && out[c] != nullptr)
            std::exchange(out[c], nullptr)->Release();
    }
    return ok;
}
