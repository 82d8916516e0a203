/*
 * Converts pixels between packed 16-bit layouts, 8-bit channels and 32-bit words, and compares raw
 * pixel areas. One compile-time description of each layout drives both packing and unpacking,
 * while direct 16-bit conversions use their own shift-and-mask rules. The public functions turn a
 * run-time code into a template instance through a switch, so the area routines choose once and
 * then run a loop fixed to that layout. An unknown code yields a null function, which is tested
 * before a pixel is touched. Nothing here checks pointers, coordinates or pitches, so callers must
 * pass valid ones.
 */
#include "graphics/buffers/pixel_format.h"

#include <array>
#include <cstring>

namespace {

// Field value f of n bits as an 8-bit channel: f x 255 / (2^n - 1), truncated.
template <uint32_t Bits>
constexpr std::array<uint8_t, (1u << Bits)> MakeExpandTable()
{
    // Sized to the field's full range, 32 or 64 entries, so a value masked to its width can't
    // index past the end.
    std::array<uint8_t, (1u << Bits)> table{};
    constexpr uint32_t maximum = (1u << Bits) - 1;
    // Truncation gives 131 for 5-bit value 16 (4080 / 31), while the maximum gives exactly 255.
    // Shifting an entry back down by 8 - Bits returns the original f, so unpacking and repacking
    // in one layout keeps every colour field.
    for (uint32_t f = 0; f <= maximum; ++f)
        table[f] = static_cast<uint8_t>(f * 255 / maximum);
    return table;
}

constexpr auto kExpand5 = MakeExpandTable<5>();
constexpr auto kExpand6 = MakeExpandTable<6>();

// Field layout of a 16-bit code: shift and width of red, green and blue.
struct Layout {
    uint32_t redShift, redBits, greenShift, greenBits, blueShift, blueBits;
};

constexpr Layout LayoutOf(uint32_t code)
{
    switch (code) {
    case 6:
        return {10, 6, 5, 5, 0, 5};
    case 7:
        return {11, 5, 5, 6, 0, 5};
    case 8:
        return {11, 5, 6, 5, 0, 6};
    case 9:
        // Same fields as code 8 except that blue starts at bit 1 and has five bits; bit 0 belongs
        // to no field, so packing leaves it clear and unpacking ignores it.
        return {11, 5, 6, 5, 1, 5};
    // This branch would also answer for codes that have no layout, so the switches that pick a
    // template instance must keep those out.
    default:  // 5 and 10
        return {10, 5, 5, 5, 0, 5};
    }
}

constexpr bool HasLayout(uint32_t code) { return code >= 5 && code <= 10; }

template <uint32_t Code>
constexpr uint16_t Pack(uint8_t r, uint8_t g, uint8_t b)
{
    constexpr Layout l = LayoutOf(Code);
    // Each channel drops its low bits and moves to its field. For code 7, (255, 128, 8) becomes
    // 31, 32 and 1, which combine to 0xFC01.
    return static_cast<uint16_t>(((r >> (8 - l.redBits)) << l.redShift) | ((g >> (8 - l.greenBits)) << l.greenShift) |
                                 ((b >> (8 - l.blueBits)) << l.blueShift));
}

// Anything other than 6 bits uses the 32-entry table, so a layout with another field width would
// need its own table here.
constexpr uint8_t Expand(uint32_t field, uint32_t bits) { return bits == 6 ? kExpand6[field] : kExpand5[field]; }

template <uint32_t Code>
constexpr void Unpack(uint16_t v, uint8_t& r, uint8_t& g, uint8_t& b)
{
    constexpr Layout l = LayoutOf(Code);
    // The mask removes the neighbouring fields after the shift and keeps the table index in range.
    r = Expand((v >> l.redShift) & ((1u << l.redBits) - 1), l.redBits);
    g = Expand((v >> l.greenShift) & ((1u << l.greenBits) - 1), l.greenBits);
    b = Expand((v >> l.blueShift) & ((1u << l.blueBits) - 1), l.blueBits);
}

// Gives every layout the same plain signature, so that its address can be handed out as a
// KXPackFunction.
template <uint32_t Code>
void PackFunction(uint16_t& out, uint8_t r, uint8_t g, uint8_t b)
{
    out = Pack<Code>(r, g, b);
}

template <uint32_t Code>
void UnpackFunction(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b)
{
    Unpack<Code>(pixel, r, g, b);
}

// The conversion rules between the 16-bit layouts, kept to 16 bits; ok is
// cleared for a pair without a rule.
constexpr uint16_t Convert(uint32_t from, uint32_t to, uint32_t v, bool& ok)
{
    ok = true;
    // Rules out of 5:5:5, also used as the second step for sources first reduced to that layout.
    // Adding the masked upper fields to themselves shifts just those fields up one bit: for code
    // 7, 0x7FFF + 0x7FE0 = 0xFFDF. The new low bit is 0, so white gets green 62 of 63, whereas
    // unpacking and repacking it would give 0xFFFF.
    auto from5 = [](uint32_t to5, uint32_t w, bool& good) -> uint32_t {
        switch (to5) {
        case 6:
            return w + (w & 0xFC00);
        case 7:
            return w + (w & 0xFFE0);
        case 8:
        case 9:
            return w << 1;
        case 10:
            return w | 0x8000;
        }
        good = false;
        return w;
    };
    uint32_t r = v;
    switch (from) {
    case 5:
        r = from5(to, v, ok);
        break;
    case 6:
        switch (to) {
        case 5:
            // The shift discards red's lowest bit, and the 0x7C00 mask stops it landing in green's
            // top bit; green and blue already sit in place.
            r = ((v >> 1) & 0x7C00) | (v & 0x3FF);
            break;
        case 7:
            r = from5(7, (((v >> 1) & 0x7C00) | (v & 0x3FF)), ok);
            break;
        case 8:
            r = ((v & 0x3FF) << 1) | (v & 0xF800);
            break;
        default:
            ok = false;
        }
        break;
    case 7:
        switch (to) {
        case 5:
            r = ((v >> 1) & 0x7FE0) | (v & 0x1F);
            break;
        case 6:
            // Goes through 5:5:5, so green loses its sixth bit and red gains a zero low bit.
            r = from5(6, ((v >> 1) & 0x7FE0) | (v & 0x1F), ok);
            break;
        case 8:
        case 9:
            // Blue moves up one bit, over the place of green's lowest bit, which 0xFFC0 clears
            // first.
            r = ((v & 0x1F) << 1) | (v & 0xFFC0);
            break;
        case 10:
            r = ((v >> 1) & 0xFFE0) | (v & 0x1F) | 0x8000;
            break;
        default:
            ok = false;
        }
        break;
    case 8:
        switch (to) {
        case 5:
            r = v >> 1;
            break;
        case 6:
        case 7:
            r = from5(to, v >> 1, ok);
            break;
        default:
            ok = false;
        }
        break;
    case 9:
        switch (to) {
        case 5:
        case 10:
            r = v >> 1;
            break;
        case 7:
            r = ((v >> 1) & 0x1F) | (v & 0xFFC0);
            break;
        default:
            ok = false;
        }
        break;
    case 10:
        switch (to) {
        case 5:
            r = v | 0x8000;
            break;
        case 7:
            // With bit 15 set the sum passes 16 bits: 0xFFFF + 0xFFE0 = 0x1FFDF. The final cast
            // drops the carry and leaves 0xFFDF.
            r = v + (v & 0xFFE0);
            break;
        case 9:
            // A rotation by one: the colour fields move up and the old bit 15 ends in the spare
            // bit 0.
            r = (v << 1) | (v >> 15);
            break;
        default:
            ok = false;
        }
        break;
    default:
        ok = false;
    }
    return static_cast<uint16_t>(r);
}

template <uint32_t From, uint32_t To>
void ConvertRow(uint16_t* row, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        bool ok = true;
        // The ok result can go unread because the row function table instantiates only pairs that
        // Convert has a rule for; a pair added there needs a rule first.
        row[i] = Convert(From, To, row[i], ok);
    }
}

template <uint32_t Code>
void UnpackRow(const uint16_t* src, uint32_t* dst, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t r, g, b;
        Unpack<Code>(src[i], r, g, b);
        // The top byte is always 0. Source and destination must not overlap, since each 4-byte
        // write would cover 2-byte pixels still to be read.
        dst[i] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
}

template <uint32_t Code>
void PackRow(const uint32_t* src, uint16_t* dst, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v = src[i];
        // The casts keep the low byte of each shifted value, so the top byte of the source pixel
        // has no effect.
        dst[i] = Pack<Code>(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
    }
}

using UnpackRowFunction = void (*)(const uint16_t*, uint32_t*, uint32_t);
using PackRowFunction = void (*)(const uint32_t*, uint16_t*, uint32_t);

UnpackRowFunction GetUnpackRow(uint32_t code)
{
    switch (code) {
    case 5:
    case 10:
        return UnpackRow<5>;
    case 6:
        return UnpackRow<6>;
    case 7:
        return UnpackRow<7>;
    case 8:
        return UnpackRow<8>;
    case 9:
        return UnpackRow<9>;
    }
    return nullptr;
}

PackRowFunction GetPackRow(uint32_t code)
{
    switch (code) {
    case 5:
    case 10:
        return PackRow<5>;
    case 6:
        return PackRow<6>;
    case 7:
        return PackRow<7>;
    case 8:
        return PackRow<8>;
    case 9:
        return PackRow<9>;
    }
    return nullptr;
}

template <class T>
const T* RowAt(const void* bits, uint32_t pitch, uint32_t y)
{
    // Widening y before the multiplication keeps the offset from wrapping at 32 bits where size_t
    // is larger. The pitch is unsigned, so rows can only follow at rising addresses.
    return reinterpret_cast<const T*>(static_cast<const uint8_t*>(bits) + size_t{y} * pitch);
}

template <class T>
T* RowAt(void* bits, uint32_t pitch, uint32_t y)
{
    return reinterpret_cast<T*>(static_cast<uint8_t*>(bits) + size_t{y} * pitch);
}

template <class T>
int64_t CountDifferent(const void* a, uint32_t pitchA, const void* b, uint32_t pitchB, uint32_t width,
                       uint32_t height)
{
    // Kept in 64 bits because a 65536 x 65536 area can already give 2^32 differences.
    int64_t count = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const T* rowA = RowAt<T>(a, pitchA, y);
        const T* rowB = RowAt<T>(b, pitchB, y);
        // Whole pixels are compared, spare bits included, but padding between the width and the
        // pitch is not.
        for (uint32_t x = 0; x < width; ++x)
            count += rowA[x] != rowB[x];
    }
    return count;
}

}  // namespace

uint32_t KXPackRGB(uint32_t code, uint8_t r, uint8_t g, uint8_t b)
{
    uint16_t v = 0;
    // A 0 may also be packed black; callers that must tell it from failure need KXPackRGBOut.
    return KXPackRGBOut(code, v, r, g, b) ? v : 0;
}

bool KXPackRGBOut(uint32_t code, uint16_t& out, uint8_t r, uint8_t g, uint8_t b)
{
    const KXPackFunction pack = KXGetPackFunction(code);
    if (pack == nullptr)
        return false;
    pack(out, r, g, b);
    return true;
}

bool KXUnpackPixel(uint32_t code, uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b)
{
    const KXUnpackFunction unpack = KXGetUnpackFunction(code);
    if (unpack == nullptr)
        return false;
    unpack(pixel, r, g, b);
    return true;
}

KXPackFunction KXGetPackFunction(uint32_t code)
{
    switch (code) {
    case 5:
    // Code 10 shares the packer of code 5, so bit 15 stays clear here, unlike in a conversion from
    // 5 to 10.
    case 10:
        return PackFunction<5>;
    case 6:
        return PackFunction<6>;
    case 7:
        return PackFunction<7>;
    case 8:
        return PackFunction<8>;
    case 9:
        return PackFunction<9>;
    }
    return nullptr;
}

KXUnpackFunction KXGetUnpackFunction(uint32_t code)
{
    switch (code) {
    case 5:
    case 10:
        return UnpackFunction<5>;
    case 6:
        return UnpackFunction<6>;
    case 7:
        return UnpackFunction<7>;
    case 8:
        return UnpackFunction<8>;
    case 9:
        return UnpackFunction<9>;
    }
    return nullptr;
}

bool KXConvertPixel(uint16_t& pixel, uint32_t from, uint32_t to)
{
    // Tested before any rule is looked up, so equal codes succeed even when they have no 16-bit
    // layout.
    if (from == to)
        return true;
    bool ok = true;
    const uint16_t converted = Convert(from, to, pixel, ok);
    if (ok)
        pixel = converted;
    return ok;
}

uint32_t KXGetPixelAt(const void* bits, uint32_t pitch, uint32_t bitsPerPixel, uint32_t x, uint32_t y)
{
    const uint8_t* row = static_cast<const uint8_t*>(bits) + size_t{y} * pitch;
    if (bitsPerPixel == 16) {
        uint16_t v;
        // Copying the bytes lets x and y address memory that isn't aligned for the pixel size,
        // which the row routines don't allow.
        std::memcpy(&v, row + size_t{x} * 2, 2);
        return v;
    }
    if (bitsPerPixel == 32) {
        uint32_t v;
        std::memcpy(&v, row + size_t{x} * 4, 4);
        return v;
    }
    return row[x];
}

void KXSetPixelAt(void* bits, uint32_t pitch, uint32_t bitsPerPixel, uint32_t x, uint32_t y, uint32_t value)
{
    uint8_t* row = static_cast<uint8_t*>(bits) + size_t{y} * pitch;
    if (bitsPerPixel == 16) {
        // Higher bits of value are dropped without notice; the byte case below does the same.
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(row + size_t{x} * 2, &v, 2);
    } else if (bitsPerPixel == 32) {
        std::memcpy(row + size_t{x} * 4, &value, 4);
    } else {
        row[x] = static_cast<uint8_t>(value);
    }
}

KXConvertRowFunction KXGetConvertRowFunction(uint32_t from, uint32_t to)
{
    switch (from) {
    case 5:
        switch (to) {
        case 6:
            return ConvertRow<5, 6>;
        case 7:
            return ConvertRow<5, 7>;
        case 8:
            return ConvertRow<5, 8>;
        case 9:
            return ConvertRow<5, 9>;
        case 10:
            return ConvertRow<5, 10>;
        }
        break;
    case 6:
        switch (to) {
        case 5:
            return ConvertRow<6, 5>;
        case 7:
            return ConvertRow<6, 7>;
        case 8:
            return ConvertRow<6, 8>;
        }
        break;
    case 7:
        switch (to) {
        case 5:
            return ConvertRow<7, 5>;
        case 6:
            return ConvertRow<7, 6>;
        case 8:
            return ConvertRow<7, 8>;
        case 9:
            return ConvertRow<7, 9>;
        case 10:
            return ConvertRow<7, 10>;
        }
        break;
    case 8:
        switch (to) {
        case 5:
            return ConvertRow<8, 5>;
        case 6:
            return ConvertRow<8, 6>;
        case 7:
            return ConvertRow<8, 7>;
        }
        break;
    }
    // Equal codes also end here, as do sources 9 and 10, although KXConvertPixel accepts equal
    // codes and has some rules for those two.
    return nullptr;
}

bool KXConvertPixelRows(void* bits, uint32_t pitch, uint32_t width, uint32_t height, uint32_t from, uint32_t to)
{
    const KXConvertRowFunction convert = KXGetConvertRowFunction(from, to);
    if (convert == nullptr)
        return false;
    // Converting in place works because both layouts use 16 bits, but lost bits don't come back:
    // 0xFFFF from 7 to 5 and back gives 0xFFDF. An empty area still answers true.
    for (uint32_t y = 0; y < height; ++y)
        convert(RowAt<uint16_t>(bits, pitch, y), width);
    return true;
}

bool KXUnpackPixelRows(const void* src, uint32_t srcPitch, void* dst, uint32_t dstPitch, uint32_t width,
                       uint32_t height, uint32_t code)
{
    const UnpackRowFunction unpack = GetUnpackRow(code);
    if (unpack == nullptr)
        return false;
    for (uint32_t y = 0; y < height; ++y)
        unpack(RowAt<uint16_t>(src, srcPitch, y), RowAt<uint32_t>(dst, dstPitch, y), width);
    return true;
}

bool KXPackPixelRows(const void* src, uint32_t srcPitch, void* dst, uint32_t dstPitch, uint32_t width,
                     uint32_t height, uint32_t code)
{
    const PackRowFunction pack = GetPackRow(code);
    if (pack == nullptr)
        return false;
    for (uint32_t y = 0; y < height; ++y)
        pack(RowAt<uint32_t>(src, srcPitch, y), RowAt<uint16_t>(dst, dstPitch, y), width);
    return true;
}

int64_t KXCountDifferentRows(const void* a, uint32_t pitchA, const void* b, uint32_t pitchB, uint32_t width,
                             uint32_t height, uint32_t bytesPerPixel)
{
    switch (bytesPerPixel) {
    case 1:
        return CountDifferent<uint8_t>(a, pitchA, b, pitchB, width, height);
    case 2:
        return CountDifferent<uint16_t>(a, pitchA, b, pitchB, width, height);
    case 4:
        return CountDifferent<uint32_t>(a, pitchA, b, pitchB, width, height);
    }
    // Negative so that an unsupported size can't be mistaken for 0, which means the areas match.
    return -1;
}
