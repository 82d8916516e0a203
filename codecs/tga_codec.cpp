// The Targa codec. The 18-byte header is parsed in one place (TgaParse) for
// the description and the pixels; every field that sizes or places data is
// checked against the stream before anything is allocated or read.

#include "codecs/tga_codec.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/files/byte_order.h"

namespace {

// Header fields in file order, as stored: sizes are unchecked and the origins are still unsigned.
// ReadHeader fills it, and TgaParse or TgaIs then judges the values.
struct cTgaHeader {
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;
};

// Seeks to 0 first, so the result does not depend on where an earlier call left the stream. The
// fields are picked out of a byte array because the file packs them without the padding the struct
// may have. On a failed seek or read h stays untouched.
bool ReadHeader(ImavexStream* stream, cTgaHeader& h)
{
    uint8_t b[18];
    if (ImavexStreamSeek(stream, 0) == 0 || !ImavexStreamReadAll(stream, b, 18))
        return false;
    h.idLength = b[0];
    h.mapType = b[1];
    h.imageType = b[2];
    h.mapFirst = KXLoadLE16(b + 3);
    h.mapLength = KXLoadLE16(b + 5);
    h.mapEntryBits = b[7];
    h.xOrigin = KXLoadLE16(b + 8);
    h.yOrigin = KXLoadLE16(b + 10);
    h.width = KXLoadLE16(b + 12);
    h.height = KXLoadLE16(b + 14);
    h.depth = b[16];
    h.descriptor = b[17];
    return true;
}

// What TgaParse derives from a header it accepted. storedBytes measures a pixel in the file and
// pixelDepth a pixel in memory: a 24-bit file stores 3 bytes but decodes to 4, so the two must not
// be swapped when a buffer is sized.
struct cTgaLayout {
    cTgaHeader h;
    uint32_t fileDepth = 0;   // 15 for 16-bit pixels
    uint32_t pixelDepth = 0;  // 8 or 32
    uint32_t storedBytes = 0;  // bytes of one stored pixel
    uint32_t mapStart = 0;
    uint32_t dataStart = 0;
    bool runLength() const { return (h.imageType & 8) != 0; }
    bool topDown() const { return (h.descriptor & 0x20) != 0; }
    bool mirrored() const { return (h.descriptor & 0x10) != 0; }
};

// Fills a local layout and assigns out only after the last check, so a refused file leaves out
// unchanged. It moves the stream position, so callers seek again before they read the map or the
// pixels.
bool TgaParse(ImavexStream* stream, cTgaLayout& out)
{
    cTgaLayout l;
    if (!ReadHeader(stream, l.h))
        return false;
    const cTgaHeader& h = l.h;
    const uint32_t kind = h.imageType & 7;
    // The low three bits give the kind of pixel and bit 3 marks run-length packets, which leaves
    // types 1, 2, 3, 9, 10 and 11. Types 0 and 8 have no kind and are refused.
    if (h.mapType > 1 || (h.imageType & ~8u) == 0 || kind > 3 || (h.imageType & 0xF0) != 0)
        return false;
    if (h.depth != 8 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
        return false;
    // True colour needs 15 bits or more; colour-mapped and grey pixels are bytes.
    if ((kind == 2) != (h.depth >= 15))
        return false;
    if (kind == 1 && h.mapType == 1 && h.mapFirst >= 256)
        return false;
    l.fileDepth = h.depth == 16 ? 15 : h.depth;
    l.pixelDepth = h.depth < 15 ? 8 : 32;
    // Rounds up to whole bytes: 15 bits give 22 / 8 = 2, the same as 16 bits.
    l.storedBytes = (h.depth + 7u) / 8;
    if (ImavexPixelBlockSize(h.width, h.height, l.pixelDepth) <= 0)
        return false;
    l.mapStart = 18u + h.idLength;
    // The map is stepped over by its declared size whatever the pixel kind, since a true-colour
    // file may carry one too. With a 10-byte id and 256 entries of 24 bits, mapStart is 28 and
    // dataStart is 28 + 768 = 796.
    l.dataStart = l.mapStart + (h.mapType != 0 ? (h.mapEntryBits + 7u) / 8 * h.mapLength : 0);
    const int64_t size = ImavexStreamSize(stream);
    if (l.dataStart > size)
        return false;
    // The product needs 64 bits: 65535 by 65535 pixels of four bytes would wrap in 32.
    if (!l.runLength() && int64_t{l.dataStart} + int64_t{l.storedBytes} * h.width * h.height > size)
        return false;
    // A packet gives at most 128 pixels for its count byte and one stored
    // pixel: packets that cannot fill the picture get no picture made.
    if (l.runLength() && int64_t{h.width} * h.height > (size - l.dataStart) / (1 + l.storedBytes) * 128)
        return false;
    out = l;
    return true;
}

// 16-bit stored pixels (bit 15 unused) as B, G, R, 255.
const uint32_t* Table16()
{
    // Built on first use and kept until the program ends; the language runs this initialisation
    // once even when several threads arrive together. Level 16 becomes 16 * 255 / 31 = 131 and
    // level 31 becomes 255, so full intensity stays full.
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(32768);
        for (uint32_t v = 0; v < 32768; ++v) {
            const uint32_t b = (v & 31) * 255 / 31;
            const uint32_t g = ((v >> 5) & 31) * 255 / 31;
            const uint32_t r = ((v >> 10) & 31) * 255 / 31;
            t[v] = b | (g << 8) | (r << 16) | 0xFF000000u;
        }
        return t;
    }();
    return table.data();
}

// count stored pixels into the pixel row.
void ConvertPixels(uint32_t fileDepth, const uint8_t* in, uint8_t* out, int32_t count)
{
    // Expects the fileDepth of cTgaLayout, where 16 has already become 15. A plain 16 would fall
    // to the default case and copy four bytes for each two-byte pixel.
    switch (fileDepth) {
    case 8:
        std::memcpy(out, in, static_cast<size_t>(count));
        break;
    case 15: {
        const uint32_t* table = Table16();
        for (int32_t i = 0; i < count; ++i, in += 2, out += 4)
            KXStoreLE32(out, table[KXLoadLE16(in) & 0x7FFF]);
        break;
    }
    case 24:
        for (int32_t i = 0; i < count; ++i, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
        break;
    default:
        std::memcpy(out, in, 4 * static_cast<size_t>(count));
        break;
    }
}

// A pixel put count times.
void RepeatPixel(const uint8_t* pixel, uint32_t bytes, uint8_t* out, int32_t count)
{
    // pixelDepth is 8 or 32, so a size other than one byte is handled as four.
    if (bytes == 1) {
        std::memset(out, pixel[0], static_cast<size_t>(count));
        return;
    }
    for (int32_t i = 0; i < count; ++i, out += 4)
        std::memcpy(out, pixel, 4);
}

// Run-length packets; a packet that passes the end of a row goes on in the
// next one, so files whose packets cross rows decode too.
struct cPacketState {
    // Pixels the current packet still owes; at 0 the next stream byte is a packet byte. One state
    // has to serve all rows of a picture, or a packet that crosses a row end would lose its
    // remainder.
    int32_t left = 0;
    bool run = false;
    uint8_t pixel[4] = {};  // the converted pixel of a run
};

// Decodes the next width pixels from the current stream position, so rows must be requested in
// file order. rowBuffer must hold width stored pixels. A short read returns false and may leave
// part of out already written.
bool TgaDecodeRow(ImavexStream* stream, const cTgaLayout& l, cPacketState& state, uint8_t* rowBuffer, uint8_t* out)
{
    const int32_t width = l.h.width;
    const uint32_t outBytes = l.pixelDepth / 8;
    if (!l.runLength()) {
        if (!ImavexStreamReadAll(stream, rowBuffer, static_cast<int32_t>(l.storedBytes * width)))
            return false;
        ConvertPixels(l.fileDepth, rowBuffer, out, width);
        return true;
    }
    int32_t x = 0;
    while (x < width) {
        if (state.left == 0) {
            uint8_t p;
            if (!ImavexStreamReadAll(stream, &p, 1))
                return false;
            // The low seven bits hold the count less one: 0x83 starts a run of 4 pixels, 0x03
            // announces 4 pixels stored one by one.
            state.left = (p & 0x7F) + 1;
            state.run = (p & 0x80) != 0;
            if (state.run) {
                uint8_t stored[4];
                if (!ImavexStreamReadAll(stream, stored, static_cast<int32_t>(l.storedBytes)))
                    return false;
                ConvertPixels(l.fileDepth, stored, state.pixel, 1);
            }
        }
        // Takes no more than the row has room for, which also keeps the read below inside
        // rowBuffer. With 10 pixels owed and 4 places free, n is 4 and the other 6 wait in
        // state.left for the next row.
        const int32_t n = std::min(state.left, width - x);
        uint8_t* at = out + size_t{outBytes} * x;
        if (state.run) {
            RepeatPixel(state.pixel, outBytes, at, n);
        } else {
            if (!ImavexStreamReadAll(stream, rowBuffer, static_cast<int32_t>(l.storedBytes) * n))
                return false;
            ConvertPixels(l.fileDepth, rowBuffer, at, n);
        }
        state.left -= n;
        x += n;
    }
    return true;
}

void TgaMirrorRow(uint8_t* row, int32_t width, uint32_t bytes)
{
    if (width < 2)
        return;
    if (bytes == 1) {
        std::reverse(row, row + width);
        return;
    }
    // Swaps whole pixels from both ends towards the middle; reversing the bytes instead would also
    // turn the channel order around. A middle pixel of an odd width stays put.
    for (int32_t a = 0, b = width - 1; a < b; ++a, --b) {
        uint8_t t[4];
        std::memcpy(t, row + 4 * a, 4);
        std::memcpy(row + 4 * a, row + 4 * b, 4);
        std::memcpy(row + 4 * b, t, 4);
    }
}

// One stored pixel of the output depth from a source pixel.
inline uint8_t* StorePixel(const uint8_t* s, int32_t depth, const uint8_t* greyTable, uint8_t* out)
{
    // Returns the position after the bytes written, so calls can be chained along a row. greyTable
    // is read only in the default case, where the source pixel is an index byte.
    switch (depth) {
    case 32:
        std::memcpy(out, s, 4);
        return out + 4;
    case 24:
        out[0] = s[0], out[1] = s[1], out[2] = s[2];
        return out + 3;
    case 16:
        // Keeps the top five bits of each channel, with red at bit 10, green at bit 5 and blue at
        // bit 0. This undoes Table16 exactly: level 16 was widened to 131, and 131 >> 3 is 16
        // again.
        KXStoreLE16(out, static_cast<uint16_t>(((s[2] & 0xF8) << 7) | ((s[1] & 0xF8) << 2) | (s[0] >> 3)));
        return out + 2;
    default:
        *out = greyTable[*s];
        return out + 1;
    }
}

}  // namespace

ImavexAboutRecord* TgaAbout()
{
    ImavexAboutRecord* a = NilAbout();
    if (a == nullptr)
        return nullptr;
    a->tag = kImavexTagTga;
    a->flags = 0x93D7;
    a->typeCode1 = 0x54504943;
    std::strcpy(a->extensions[0], ".tga");
    std::strcpy(a->extensions[1], ".vda");
    std::strcpy(a->extensions[2], ".icb");
    std::strcpy(a->extensions[3], ".vst");
    std::strcpy(a->versionText, "1.35");
    std::strcpy(a->shortName, "TGA");
    std::strcpy(a->shortName2, "Targa");
    std::strcpy(a->longName, "Targa");
    return a;
}

// Targa has no signature at the start, so the answer is a degree of confidence drawn from the
// header alone. The map and pixel sizes are not compared with the stream here; TgaParse does that
// later.
int32_t TgaIs(ImavexStream* stream)
{
    cTgaHeader h;
    if (!ReadHeader(stream, h))
        return 0;
    const uint32_t type = h.imageType;
    if (h.mapType > 1 || !((type >= 1 && type <= 3) || (type >= 9 && type <= 11)))
        return 0;
    if (h.depth != 8 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
        return 0;
    // Modest sizes, map fields and origins score 100. A header with legal types but larger values,
    // such as a width of 4000, still gets 60.
    const bool plain = h.width >= 1 && h.width <= 2048 && h.height >= 1 && h.height <= 2048 && h.mapFirst <= 255 &&
                       h.mapLength <= 256 && h.mapEntryBits <= 32 && h.xOrigin <= 1024 && h.yOrigin <= 1024;
    return plain ? 100 : 60;
}

// Does not look at the content: a stream that is no Targa file can still get a handle here and is
// refused later by TgaParse. out is set to null when no handle could be made.
int32_t TgaOpen(ImavexHandle** out, ImavexStream* stream, const char*)
{
    if (out == nullptr)
        return 0;
    *out = ImavexNewReadHandle(kImavexTagTga, stream);
    return *out != nullptr ? 1 : 0;
}

// Describes the picture without reading its pixels, and adds a palette for 8-bit pixels. Null
// means a refused header, no info record or a map that could not be read.
ImavexInfo* TgaReadInfo(ImavexHandle* handle, int32_t)
{
    cTgaLayout l;
    if (handle == nullptr || !TgaParse(handle->stream, l))
        return nullptr;
    const cTgaHeader& h = l.h;
    ImavexInfo* info = ImavexNewInfo(kImavexTagTga);
    if (info == nullptr)
        return nullptr;
    info->width = h.width;
    info->height = h.height;
    info->fileSize = static_cast<uint32_t>(ImavexStreamSize(handle->stream));
    info->runLength = l.runLength() ? 1 : 0;
    info->xOrigin = static_cast<int16_t>(h.xOrigin);
    info->yOrigin = static_cast<int16_t>(h.yOrigin);
    if (l.mirrored())
        info->xOrigin = -info->xOrigin;
    // An origin is negated along an axis that the file stores backwards. TgaWrite negates yOrigin
    // once more because it writes bottom-up, so a bottom-up 10 is described as -10 and written as
    // 10 again.
    if (!l.topDown())
        info->yOrigin = -info->yOrigin;
    // Only the bits above 24 count as alpha: depth 32 gives 8, while 24 and below clamp to 0.
    info->alphaBits = static_cast<uint32_t>(std::clamp(int32_t{h.depth} - 24, 0, 8));
    info->fileDepth = l.fileDepth;
    info->depth = l.pixelDepth;
    if (l.pixelDepth == 32) {
        if (l.fileDepth == 15)
            info->redBits = info->greenBits = info->blueBits = 5;
        return info;
    }
    const uint32_t kind = h.imageType & 7;
    // Grey pixels can use all 256 levels. A colour-mapped file with a map length of 0 is also
    // given 256 by the test below.
    uint32_t count = kind == 1 ? h.mapLength : kind == 3 ? 256 : 0;
    if (count == 0)
        count = 256;
    info->firstIndex = h.mapFirst;
    // The entries from the first index on stay inside the 256 of the palette.
    const uint32_t first = std::min<uint32_t>(h.mapFirst, 256);
    // A first index of 16 with 256 entries is cut to 240, so that first + i stays below 256 in the
    // loop that fills the palette.
    count = std::min(count, 256 - first);
    info->paletteCount = count;
    // Without a map the index is its own grey level, so the palette becomes a ramp from black to
    // white.
    if (h.mapType == 0) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint8_t* p = info->palette + 4 * i;
            p[0] = p[1] = p[2] = static_cast<uint8_t>(i);
            p[3] = 255;
        }
        info->alphaBits = 0;
        return info;
    }
    const uint32_t entryBits = h.mapEntryBits;
    if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
        return info;
    const uint32_t entryBytes = (entryBits + 7) / 8;
    // count can exceed the map, as for a grey picture with a short map, and only entries the file
    // holds may be read. As count is at most 256 and an entry at most 4 bytes, stored is large
    // enough.
    const uint32_t entries = std::min<uint32_t>(count, h.mapLength);
    uint8_t stored[256 * 4];
    if (ImavexStreamSeek(handle->stream, static_cast<int32_t>(l.mapStart)) == 0 ||
        !ImavexStreamReadAll(handle->stream, stored, static_cast<int32_t>(entries * entryBytes))) {
        ifree(info);
        return nullptr;
    }
    info->alphaBits = entryBits == 32 ? 8 : 0;
    if (entryBits <= 16)
        info->redBits = info->greenBits = info->blueBits = 5;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* e = stored + i * entryBytes;
        uint8_t* p = info->palette + 4 * (first + i);
        if (entryBits <= 16) {
            KXStoreLE32(p, Table16()[KXLoadLE16(e) & 0x7FFF]);
        } else {
            p[0] = e[0], p[1] = e[1], p[2] = e[2];
            p[3] = entryBits == 32 ? e[3] : 255;
        }
    }
    return info;
}

// Parses the header again instead of relying on the earlier description, because the stream could
// differ from it. On a failure midway it returns 0 with the rows decoded so far left in pixels.
int32_t TgaRead(ImavexHandle* handle, ImavexInfo* info, uint8_t* pixels, int32_t stride)
{
    cTgaLayout l;
    if (handle == nullptr || info == nullptr || pixels == nullptr || !TgaParse(handle->stream, l))
        return 0;
    const int32_t width = l.h.width;
    const int32_t height = l.h.height;
    // The pixel block was sized from the description: the file must match it.
    if (info->width != width || info->height != height || info->depth != l.pixelDepth ||
        int64_t{stride} < int64_t{width} * l.pixelDepth / 8)
        return 0;
    if (ImavexStreamSeek(handle->stream, static_cast<int32_t>(l.dataStart)) == 0)
        return 0;
    // One row of stored pixels is the most that TgaDecodeRow reads at once, raw or packed.
    cImavexHeld<uint8_t> row(ImavexAllocBytes(int64_t{l.storedBytes} * width));
    if (row.Get() == nullptr)
        return 0;
    cPacketState state;
    for (int32_t i = 0; i < height; ++i) {
        // Rows arrive in file order and only their destination changes: in a bottom-up picture of
        // 100 rows, the first one decoded lands in row 99.
        uint8_t* out = pixels + int64_t{l.topDown() ? i : height - 1 - i} * stride;
        if (!TgaDecodeRow(handle->stream, l, state, row.Get(), out))
            return 0;
        if (l.mirrored())
            TgaMirrorRow(out, width, l.pixelDepth / 8);
    }
    return 1;
}

// Looks at 256 entries at most. With a count below 1 the table is not written, so the caller must
// have filled it beforehand, as TgaWrite does with the identity.
int32_t TgaIsGreyPalette(int32_t count, const uint8_t* palette, uint8_t* table)
{
    if (count < 1)
        return 1;
    count = std::min(count, 256);
    bool grey = true;
    for (int32_t i = 0; i < count && grey; ++i) {
        const uint8_t* p = palette + 4 * i;
        grey = p[0] == p[1] && p[1] == p[2];
    }
    for (int32_t i = 0; i < count; ++i)
        table[i] = grey ? palette[4 * i] : static_cast<uint8_t>(i);
    return grey ? 1 : 0;
}

int32_t TgaEncodedRowLimit(int32_t width, int32_t depth)
{
    // Every pixel stored once plus one packet byte per pixel at worst.
    return width * (depth / 8) + width;
}

namespace {

// Source pixels compared whole: index bytes or 4-byte pixels.
template <int SourceBytes>
inline bool SamePixel(const uint8_t* source, int32_t a, int32_t b)
{
    if constexpr (SourceBytes == 1)
        return source[a] == source[b];
    uint32_t x, y;
    std::memcpy(&x, source + 4 * a, 4);
    std::memcpy(&y, source + 4 * b, 4);
    return x == y;
}

// Alternates between run packets and literal packets of up to 128 pixels. Indices A A B B B give a
// literal packet 01 A A and then a run packet 82 B. Pixels are compared before conversion, so
// source pixels that merely become equal at the output depth do not form a run.
template <int SourceBytes>
int32_t EncodeRunLength(const uint8_t* source, int32_t width, int32_t depth, const uint8_t* greyTable, uint8_t* out)
{
    uint8_t* start = out;
    // A run starts at three equal pixels; a mere pair stays in the literal packet. The width test
    // comes first so that no pixel past the row end is read.
    auto threeEqual = [&](int32_t at) {
        return width - at >= 3 && SamePixel<SourceBytes>(source, at, at + 1) &&
               SamePixel<SourceBytes>(source, at, at + 2);
    };
    int32_t x = 0;
    while (x < width) {
        if (threeEqual(x)) {
            int32_t n = 3;
            while (n < 128 && x + n < width && SamePixel<SourceBytes>(source, x, x + n))
                ++n;
            *out++ = static_cast<uint8_t>((n - 1) | 0x80);
            out = StorePixel(source + x * SourceBytes, depth, greyTable, out);
            x += n;
            continue;
        }
        int32_t n = 1;
        // Pixel x needs no test, as threeEqual has just failed there. The packet stops right
        // before the next run, so the outer loop can pack that run on its own.
        while (n < 128 && x + n < width && !threeEqual(x + n))
            ++n;
        *out++ = static_cast<uint8_t>(n - 1);
        for (int32_t i = 0; i < n; ++i)
            out = StorePixel(source + (x + i) * SourceBytes, depth, greyTable, out);
        x += n;
    }
    return static_cast<int32_t>(out - start);
}

}  // namespace

// Each call starts fresh packets, so the files written here have no packet that crosses a row.
int32_t TgaEncodeRow(const uint8_t* source, int32_t width, int32_t depth, bool runLength, const uint8_t* greyTable,
                     uint8_t* out)
{
    const int32_t sourceBytes = depth == 8 ? 1 : 4;
    if (depth == 15)
        depth = 16;
    if (runLength) {
        return sourceBytes == 1 ? EncodeRunLength<1>(source, width, depth, greyTable, out)
                                : EncodeRunLength<4>(source, width, depth, greyTable, out);
    }
    uint8_t* start = out;
    for (int32_t x = 0; x < width; ++x)
        out = StorePixel(source + x * sourceBytes, depth, greyTable, out);
    return static_cast<int32_t>(out - start);
}

// Writes header and map in one block, then the rows. A return of 0 after the first write leaves an
// incomplete file in the stream.
int32_t TgaWrite(ImavexHandle* handle, ImavexInfo* info, const uint8_t* pixels, int32_t stride)
{
    if (handle == nullptr || info == nullptr || pixels == nullptr)
        return 0;
    const uint32_t d = info->fileDepth;
    int32_t depth = 8;
    // Stored 16-bit pixels have five bits of green, so a 16-bit picture with six is written at 24
    // bits to keep the sixth.
    if (d > 8)
        depth = (d < 16 || (d == 16 && info->greenBits <= 5)) ? 16 : d <= 24 ? 24 : 32;
    const uint32_t sourceDepth = depth == 8 ? 8 : 32;
    const int32_t width = info->width;
    const int32_t height = info->height;
    if (info->depth != sourceDepth || ImavexPixelBlockSize(width, height, sourceDepth) <= 0 || width > 0xFFFF ||
        height > 0xFFFF || int64_t{stride} < int64_t{width} * sourceDepth / 8)
        return 0;
    // The entries written from the first index on stay inside the palette.
    const uint32_t first = std::min<uint32_t>(info->firstIndex, 256);
    const uint32_t count = std::min<uint32_t>(info->paletteCount, 256 - first);
    uint8_t greyTable[256];
    for (int i = 0; i < 256; ++i)
        greyTable[i] = static_cast<uint8_t>(i);
    bool grey = false;
    if (depth == 8) {
        uint8_t levels[256];
        grey = TgaIsGreyPalette(static_cast<int32_t>(count), info->palette + 4 * first, levels) != 0;
        if (grey) {
            // Without a map the pixel bytes must be grey levels themselves, so each index is
            // translated through this table. If index 3 has the grey entry 200, every 3 is written
            // as 200.
            for (uint32_t i = 0; i < count; ++i)
                greyTable[first + i] = levels[i];
        }
    }
    // grey stays false above 8 bits, so a true-colour picture with palette entries still writes
    // them as a map, which TgaParse steps over when reading.
    const bool map = count != 0 && !grey;
    uint8_t imageType = depth > 8 ? 2 : grey ? 3 : 1;
    if (info->runLength)
        imageType |= 8;
    uint32_t entryBits = 32;
    if (map) {
        if (info->redBits == 5 && info->greenBits == 5 && info->blueBits == 5)
            entryBits = 16;
        else
            entryBits = info->alphaBits == 8 ? 32 : 24;
    }
    // 256 entries of 24 bits make 18 + 768 = 786 bytes. The zero fill also supplies the id length
    // and the unused map fields.
    std::vector<uint8_t> head(18 + (map ? count * entryBits / 8 : 0), 0);
    uint8_t* h = head.data();
    h[1] = map ? 1 : 0;
    h[2] = imageType;
    if (map) {
        KXStoreLE16(h + 3, static_cast<uint16_t>(first));
        KXStoreLE16(h + 5, static_cast<uint16_t>(count));
    }
    h[7] = static_cast<uint8_t>(entryBits);
    KXStoreLE16(h + 8, static_cast<uint16_t>(info->xOrigin));
    KXStoreLE16(h + 10, static_cast<uint16_t>(-info->yOrigin));
    KXStoreLE16(h + 12, static_cast<uint16_t>(width));
    KXStoreLE16(h + 14, static_cast<uint16_t>(height));
    h[16] = static_cast<uint8_t>(depth);
    // The alpha-bit count of the descriptor tells other readers whether the
    // fourth byte of a 32-bit pixel is alpha.
    h[17] = depth == 32 ? static_cast<uint8_t>(std::min<uint32_t>(info->alphaBits, 8)) : 0;
    uint8_t* m = h + 18;
    for (uint32_t i = 0; map && i < count; ++i) {
        const uint8_t* p = info->palette + 4 * (first + i);
        if (entryBits == 16) {
            KXStoreLE16(m, static_cast<uint16_t>(((p[2] & 0xF8) << 7) | ((p[1] & 0xF8) << 2) | (p[0] >> 3)));
            m += 2;
        } else {
            m[0] = p[0], m[1] = p[1], m[2] = p[2];
            if (entryBits == 32)
                m[3] = p[3];
            m += entryBits / 8;
        }
    }
    if (ImavexStreamWrite(handle->stream, head.data(), static_cast<int32_t>(head.size())) == 0)
        return 0;
    cImavexHeld<uint8_t> row(ImavexAllocBytes(TgaEncodedRowLimit(width, depth)));
    if (row.Get() == nullptr)
        return 0;
    // The descriptor leaves both direction bits at 0, which stands for bottom-up and
    // left-to-right, so the last row in memory has to go out first.
    for (int32_t y = height - 1; y >= 0; --y) {
        const int32_t n = TgaEncodeRow(pixels + int64_t{y} * stride, width, depth, info->runLength != 0, greyTable, row.Get());
        if (ImavexStreamWrite(handle->stream, row.Get(), n) == 0)
            return 0;
    }
    return 1;
}
