// The BMP codec. The header is parsed in one place (BmpParse) for both the
// description and the pixels, and every field that sizes or places data is
// checked against the stream before anything is allocated or read.

#include "codecs/bmp_codec.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/files/byte_order.h"

namespace {

// Largest header whose fields are read; longer headers are skipped past.
constexpr uint32_t kKnownHeaderBytes = 108;

// What BmpParse learns from the headers. It is filled as a local and copied out at the end, so a
// failed parse leaves the caller's copy as it was.
struct cBmpLayout {
    uint32_t headerSize = 0;
    uint32_t headerKind = 0;
    uint32_t compression = 0;
    uint32_t bits = 0;       // bits per stored pixel (0 taken as 8)
    uint32_t fileDepth = 0;  // 15 for 16-bit pixels without bit fields
    int32_t width = 0;
    int32_t rows = 0;
    bool topDown = false;
    uint32_t masks[4] = {};  // red, green, blue, alpha
    // A file offset, like dataOffset; entries are blue, green, red, with a fourth byte when
    // paletteEntryBytes is 4.
    uint32_t paletteStart = 0;
    uint32_t paletteEntryBytes = 0;
    uint32_t paletteCount = 0;
    uint32_t dataOffset = 0;
    // Stored bytes of one uncompressed row, including the padding to a multiple of four.
    uint32_t rowBytes = 0;
    bool runLength() const { return compression == 1 || compression == 2; }
    // Depth of the decoded pixels, not the stored ones: one index byte up to 8 bits, otherwise
    // four bytes in the order blue, green, red, alpha.
    uint32_t pixelDepth() const { return bits <= 8 ? 8 : 32; }
};

// Reads the fixed part, then the rest of the header, and derives masks, palette and row layout
// from it. It rewinds the stream itself but leaves it behind the header, so callers must seek
// before they read palette or pixels.
bool BmpParse(ImavexStream* stream, cBmpLayout& out)
{
    cBmpLayout l;
    // Zeroed, so fields beyond the end of a short header read as 0: a 16-byte header ends at
    // offset 30, which gives compression 0 and no colour count.
    uint8_t work[14 + kKnownHeaderBytes] = {};
    const int64_t size = ImavexStreamSize(stream);
    // 18 bytes are the 14-byte file header and the size field that opens the next header.
    if (ImavexStreamSeek(stream, 0) == 0 || !ImavexStreamReadAll(stream, work, 18))
        return false;
    if (work[0] != 'B' || work[1] != 'M')
        return false;
    l.headerSize = KXLoadLE32(work + 14);
    if (l.headerSize < 12 || l.headerSize > 124)
        return false;
    const uint32_t known = std::min(l.headerSize, kKnownHeaderBytes);
    // The size field is already in the buffer, hence the 4 less. A 12-byte header needs 8 more
    // bytes, a 124-byte one is read up to 108 only, which just fills the buffer.
    if (!ImavexStreamReadAll(stream, work + 18, static_cast<int32_t>(known - 4)))
        return false;
    // 64 bits wide, so that negating the lowest 32-bit height further down cannot overflow.
    int64_t height = 0;
    uint32_t colorsUsed = 0;
    if (l.headerSize == 12) {
        l.headerKind = kBmpHeaderOS2;
        // This header's sizes are unsigned 16-bit values, so its height cannot be negative and its
        // rows run bottom-up.
        l.width = KXLoadLE16(work + 18);
        height = KXLoadLE16(work + 20);
        l.bits = KXLoadLE16(work + 24);
    } else {
        l.width = KXLoadLE32Signed(work + 18);
        height = KXLoadLE32Signed(work + 22);
        l.bits = KXLoadLE16(work + 28);
        l.compression = KXLoadLE32(work + 30);
        colorsUsed = KXLoadLE32(work + 46);
        // Only the 40-byte header has its masks stored behind it; longer ones carry them inside.
        // The kind therefore also decides where the palette starts.
        if (l.headerSize == 40 && l.compression == 3)
            l.headerKind = kBmpHeaderBitFields;
        else if (l.headerSize >= 108)
            l.headerKind = kBmpHeaderV4;
        else
            l.headerKind = kBmpHeaderWindows;
    }
    if (l.bits == 0)
        l.bits = 8;
    if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 16 && l.bits != 24 && l.bits != 32)
        return false;
    l.fileDepth = l.bits;
    switch (l.compression) {
    case 0:
        // Plain 16-bit pixels are 5-5-5 with the top bit unused, so they are reported as depth 15.
        if (l.bits == 16) {
            l.fileDepth = 15;
            l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
        } else if (l.bits == 32) {
            l.masks[0] = 0x00FF0000, l.masks[1] = 0x0000FF00, l.masks[2] = 0x000000FF;
        }
        break;
    // The two run-length codes are not told apart: the bit depth alone decides how the decoder
    // reads a run.
    case 1:
    case 2:
        if (l.bits == 16 || l.bits == 32)
            return false;
        break;
    case 3:
        if (l.bits != 16 && l.bits != 32)
            return false;
        // The stream stands at offset 54, right behind the 40-byte header, so the three masks are
        // simply the next 12 bytes.
        if (l.headerKind == kBmpHeaderBitFields) {
            uint8_t m[12];
            if (!ImavexStreamReadAll(stream, m, 12))
                return false;
            for (int i = 0; i < 3; ++i)
                l.masks[i] = KXLoadLE32(m + 4 * i);
        } else if (l.headerSize >= 52) {
            // Inside a longer header the masks lie at the same offset 54, already in the buffer.
            // Three of them need a header of 52 bytes, the alpha mask behind them 56.
            for (int i = 0; i < 3; ++i)
                l.masks[i] = KXLoadLE32(work + 54 + 4 * i);
            if (l.headerSize >= 56 && l.bits == 32)
                l.masks[3] = KXLoadLE32(work + 66);
        } else {
            // A header too short to hold masks names none.
            return false;
        }
        break;
    default:
        return false;
    }
    // Rows run bottom-up unless the height is negative; run-length data is
    // always bottom-up.
    l.topDown = height < 0;
    if (l.topDown && l.runLength())
        return false;
    const int64_t rows = l.topDown ? -height : height;
    // Bounds width, rows and their product before they are narrowed or multiplied below; the
    // decoded depth is used because that is the block the caller will hold.
    if (ImavexPixelBlockSize(l.width, rows, l.pixelDepth()) <= 0)
        return false;
    l.rows = static_cast<int32_t>(rows);
    // Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    l.rowBytes = static_cast<uint32_t>((int64_t{l.bits} * l.width + 31) / 32 * 4);
    if (l.bits <= 8) {
        const uint32_t full = 1u << l.bits;
        // A count of 0 means the full palette, 16 entries at 4 bits. Larger counts are cut to 256,
        // which the fixed buffers in BmpReadInfo rely on.
        l.paletteCount = l.headerKind == kBmpHeaderOS2 || colorsUsed == 0 ? full : colorsUsed;
        l.paletteCount = std::min<uint32_t>(l.paletteCount, 256);
        l.paletteEntryBytes = l.headerKind == kBmpHeaderOS2 ? 3 : 4;
    }
    l.paletteStart = 14 + l.headerSize + (l.headerKind == kBmpHeaderBitFields ? 12 : 0);
    l.dataOffset = KXLoadLE32(work + 10);
    // Without an offset the pixels are taken to follow the palette: with a 40-byte header and 256
    // four-byte entries that is 54 + 1024 = 1078.
    if (l.dataOffset == 0)
        l.dataOffset = l.paletteStart + l.paletteCount * l.paletteEntryBytes;
    if (l.dataOffset > size)
        return false;
    // Summed in 64 bits, so a large offset plus many rows cannot wrap round and pass.
    if (!l.runLength() && int64_t{l.dataOffset} + int64_t{l.rowBytes} * l.rows > size)
        return false;
    // The densest run-length code is a run: a count byte and a value (three
    // bytes of it at 24 bits) for at most 255 pixels of one row. Pixels left
    // to the escapes that skip (end of line, delta, end of bitmap) describe
    // nothing, so a size that runs cannot fill gets no picture made.
    if (l.runLength()) {
        const int64_t runBytes = l.bits == 24 ? 4 : 2;
        const int64_t perRun = std::min<int64_t>(255, l.width);
        // For example, 1000 x 1000 pixels at 8 bits need at least 3922 runs of 255, so 7844 bytes
        // of data; with fewer the file is refused.
        if (int64_t{l.width} * l.rows > (size - l.dataOffset) / runBytes * perRun)
            return false;
    }
    out = l;
    return true;
}

// ---- Bit-field channels ---------------------------------------------------------

// One channel of a 16- or 32-bit pixel: where it lies and how its value
// scales to 8 bits, (x * 255 + 2^(n-1)) / (2^n - 1), looked up for n <= 12.
struct cChannel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t bits = 0;
    // The largest channel value, 2^bits - 1. It is both the divisor of the scaling and the mask
    // that keeps table lookups in range.
    uint64_t maximum = 0;
    uint8_t absent = 0;  // the value of a channel without bits
    std::vector<uint8_t> table;

    void Setup(uint32_t m, uint32_t n, uint8_t valueWhenAbsent)
    {
        mask = m;
        shift = BmpMaskShift(m);
        // The table built below depends on this width, so every change of mask has to go through
        // Setup.
        bits = m == 0 ? 0 : std::min<uint32_t>(n, 32);
        maximum = (uint64_t{1} << bits) - 1;
        absent = valueWhenAbsent;
        table.clear();
        // Wider channels are computed for each pixel, since a table doubles in size with each bit.
        if (bits >= 1 && bits <= 12) {
            table.resize(static_cast<size_t>(maximum) + 1);
            for (uint64_t x = 0; x <= maximum; ++x)
                table[x] = Compute(x);
        }
    }
    // Half the divisor is added to round to nearest: 16 of 31 in a 5-bit channel gives (4080 + 16)
    // / 31 = 132. The maximum must not be 0, which Get ensures by returning early for a channel
    // without bits.
    uint8_t Compute(uint64_t x) const { return static_cast<uint8_t>((x * 255 + (maximum + 1) / 2) / maximum); }
    uint8_t Get(uint32_t pixel) const
    {
        if (bits == 0)
            return absent;
        // A mask with gaps counts only its lowest run of ones. For 0xF00F the width is 4, and the
        // last AND drops the upper bits that would otherwise index past the 16 table entries.
        const uint64_t x = ((pixel & mask) >> shift) & maximum;
        return table.empty() ? Compute(x) : table[x];
    }
};

struct cChannels {
    cChannel red, green, blue, alpha;

    explicit cChannels(const cBmpLayout& l)
    {
        red.Setup(l.masks[0], BmpMaskWidth(l.masks[0]), 0);
        green.Setup(l.masks[1], BmpMaskWidth(l.masks[1]), 0);
        blue.Setup(l.masks[2], BmpMaskWidth(l.masks[2]), 0);
        // Without an alpha mask pixels come out opaque, while a missing colour channel reads as 0.
        alpha.Setup(l.masks[3], BmpMaskWidth(l.masks[3]), 255);
    }
};

template <int Bytes>
void DecodeFieldRow(const uint8_t* in, uint8_t* out, int32_t width, const cChannels& c)
{
    // Both pointers step by whole pixels; the row's padding is never reached because the loop
    // counts pixels and not bytes.
    for (int32_t x = 0; x < width; ++x, in += Bytes, out += 4) {
        const uint32_t v = Bytes == 2 ? KXLoadLE16(in) : KXLoadLE32(in);
        out[0] = c.blue.Get(v);
        out[1] = c.green.Get(v);
        out[2] = c.red.Get(v);
        out[3] = c.alpha.Get(v);
    }
}

// One stored row into one pixel row.
void BmpDecodeRow(const cBmpLayout& l, const cChannels& c, const uint8_t* in, uint8_t* out)
{
    const int32_t width = l.width;
    switch (l.bits) {
    case 1:
        // The leftmost pixel is the top bit of its byte: x = 10 is read from byte 1, shifted right
        // by 5.
        for (int32_t x = 0; x < width; ++x)
            out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
        break;
    case 4:
        // Even pixels take the high half of the byte, odd ones the low half.
        for (int32_t x = 0; x < width; ++x)
            out[x] = (x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4);
        break;
    case 8:
        std::memcpy(out, in, static_cast<size_t>(width));
        break;
    case 24:
        for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            // 24-bit files store no alpha, so the pixel is made opaque.
            out[3] = 255;
        }
        break;
    case 16:
        DecodeFieldRow<2>(in, out, width, c);
        break;
    case 32:
        DecodeFieldRow<4>(in, out, width, c);
        break;
    default:
        break;
    }
}

// Pixel i of packed data at 1, 4, 8 or 24 bits as an index or B, G, R, 255.
inline void PutPacked(const uint8_t* data, uint32_t i, uint32_t bits, uint8_t* out)
{
    switch (bits) {
    case 1:
        *out = (data[i >> 3] >> (7 - (i & 7))) & 1;
        break;
    case 4:
        *out = (i & 1) ? (data[i >> 1] & 0x0F) : (data[i >> 1] >> 4);
        break;
    case 8:
        *out = data[i];
        break;
    default:
        out[0] = data[3 * i];
        out[1] = data[3 * i + 1];
        out[2] = data[3 * i + 2];
        out[3] = 255;
        break;
    }
}

// Run-length data by the published rules: (count, value) runs; escapes 0
// end of line, 1 end of bitmap, 2 delta (dx, dy), 3 and more an absolute
// run padded to a 16-bit boundary. A run that fills its row ends the row
// (the rest of a longer run is dropped), and an end of line right behind
// such a run ends nothing more. Pixels no run reaches stay 0. Data that
// ends before the last row is a failure.
bool BmpDecodeRunLength(ImavexStream* stream, const cBmpLayout& l, uint8_t* pixels, int32_t stride)
{
    const uint32_t pixelBytes = l.pixelDepth() / 8;
    // Only the pixels of each row are cleared, not the rest of the stride. This has to come first,
    // as skipped pixels are not written later.
    for (int32_t y = 0; y < l.rows; ++y)
        std::memset(pixels + int64_t{y} * stride, 0, size_t{pixelBytes} * l.width);
    int64_t x = 0;
    int64_t y = 0;  // counted from the bottom row
    bool filled = false;  // the row before was ended by filling up
    // Room for the longest absolute run: 255 pixels of 24 bits are 765 bytes, padded to 766.
    uint8_t absolute[768];
    // Turns the bottom-up row count into an address in the top-down block. It reads the current y,
    // so it is valid only while y is below the row count and the column below the width.
    auto at = [&](int64_t column) { return pixels + (l.rows - 1 - y) * int64_t{stride} + column * pixelBytes; };
    // Run after both kinds of run. It moves on to the next row at once, which is why the
    // end-of-line code that may follow has to be swallowed.
    auto endFullRow = [&] {
        filled = x >= l.width;
        if (filled) {
            x = 0;
            ++y;
        }
    };
    // Ends as soon as the last row is complete, so data without an end-of-bitmap code is accepted
    // too.
    while (y < l.rows) {
        uint8_t pair[2];
        if (!ImavexStreamReadAll(stream, pair, 2))
            return false;
        // Without this, an encoder that closes each full row with an end of line would leave every
        // second row blank.
        if (filled && pair[0] == 0 && pair[1] == 0) {
            filled = false;
            continue;
        }
        // Anything else cancels the pardon, so a later end of line counts again.
        filled = false;
        const uint32_t count = pair[0];
        if (count > 0) {
            // At 24 bits the byte after the count is the blue one; green and red follow and must
            // be read before the next code.
            uint8_t value[3] = {pair[1], 0, 0};
            if (l.bits == 24 && !ImavexStreamReadAll(stream, value + 1, 2))
                return false;
            for (uint32_t i = 0; i < count && x < l.width; ++i, ++x) {
                uint8_t* out = at(x);
                // The value is a pattern that starts afresh with each run: at 4 bits, three pixels
                // of 0x12 become 1, 2, 1; at 1 bit the eight bits repeat.
                if (l.bits == 1)
                    *out = (value[0] >> (7 - (i & 7))) & 1;
                else if (l.bits == 4)
                    *out = (i & 1) ? (value[0] & 0x0F) : (value[0] >> 4);
                else if (l.bits == 8)
                    *out = value[0];
                else
                    PutPacked(value, 0, 24, out);
            }
            endFullRow();
            continue;
        }
        const uint32_t code = pair[1];
        if (code == 0) {
            x = 0;
            ++y;
        } else if (code == 1) {
            // A success even with rows left over; they keep the zeros set at the start.
            return true;
        } else if (code == 2) {
            uint8_t delta[2];
            if (!ImavexStreamReadAll(stream, delta, 2))
                return false;
            // Held at the width so that no later write lands beyond the row; a run that starts
            // there writes nothing and ends the row. A jump past the top row ends the loop.
            x = std::min<int64_t>(x + delta[0], l.width);
            y += delta[1];
        } else {
            // Whole bytes rounded up to an even number: 3 pixels take 2 bytes at 4 bits, but 4
            // bytes at 8 bits.
            const int32_t bytes = static_cast<int32_t>((code * l.bits + 15) / 16 * 2);
            // The full run is read even when it overshoots the row, so the stream stands at the
            // next code afterwards.
            if (!ImavexStreamReadAll(stream, absolute, bytes))
                return false;
            for (uint32_t i = 0; i < code && x < l.width; ++i, ++x)
                PutPacked(absolute, i, l.bits, at(x));
            endFullRow();
        }
    }
    return true;
}

// ---- Writing ---------------------------------------------------------------------

struct cWriteLayout {
    uint32_t depth = 0;
    uint32_t headerSize = 40;
    uint32_t compression = 0;
    // Bytes of masks written between a 40-byte header and the palette; 0 where the masks are part
    // of the header or not needed.
    uint32_t maskBytes = 0;
    uint32_t masks[4] = {};  // red, green, blue, alpha as written in the header
    // These widths also fix the positions: cPacker stacks the channels from bit 0 as blue, green,
    // red, alpha, so masks and widths must be changed together.
    uint32_t bits[4] = {};   // red, green, blue, alpha channel bits of 16- and 32-bit pixels
};

void SetChannels(cWriteLayout& w, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    w.bits[0] = r, w.bits[1] = g, w.bits[2] = b, w.bits[3] = a;
}

// The case of 32 is separate because shifting a 32-bit value by 32 is undefined.
uint32_t LowMask(uint32_t bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// Picks the stored form from the description: the depth is rounded up to one the format knows,
// then the header kind decides header size, masks and channel widths. Run-length compression is
// not chosen here, so such pictures are written plain.
cWriteLayout PlanWrite(const ImavexInfo& info)
{
    cWriteLayout w;
    const uint32_t d = info.fileDepth;
    // Depth 15, which BmpReadInfo reports for 5-5-5 files, becomes 16 here.
    w.depth = d <= 1 ? 1 : d <= 4 ? 4 : d <= 8 ? 8 : d <= 16 ? 16 : d <= 24 ? 24 : 32;
    const bool fields = w.depth == 16 || w.depth == 32;
    const uint32_t kind = info.headerKind;
    if (kind == kBmpHeaderV4) {
        w.headerSize = 108;
        if (w.depth == 32) {
            w.compression = 3;
            SetChannels(w, 8, 8, 8, 8);
            w.masks[0] = 0x00FF0000, w.masks[1] = 0x0000FF00, w.masks[2] = 0x000000FF, w.masks[3] = 0xFF000000;
        } else if (w.depth == 16) {
            w.compression = 3;
            // 5-6-5 is taken only when green has 6 bits and there is no alpha; other 16-bit
            // descriptions become 5-5-5 with one alpha bit.
            if (info.redBits <= 5 && info.blueBits <= 5 && info.greenBits == 6 && info.alphaBits == 0) {
                SetChannels(w, 5, 6, 5, 0);
                w.masks[0] = 0xF800, w.masks[1] = 0x07E0, w.masks[2] = 0x001F;
            } else {
                SetChannels(w, 5, 5, 5, 1);
                w.masks[0] = 0x7C00, w.masks[1] = 0x03E0, w.masks[2] = 0x001F;
            }
        }
        return w;
    }
    if (kind == kBmpHeaderBitFields && fields) {
        // Channels that do not fit into 16 bits move the picture to 32. With each width limited to
        // 8 below, their sum then fits.
        if (w.depth == 16 && info.alphaBits + info.redBits + info.greenBits + info.blueBits > 16)
            w.depth = 32;
        const uint32_t r = std::min<uint32_t>(info.redBits, 8), g = std::min<uint32_t>(info.greenBits, 8),
                       b = std::min<uint32_t>(info.blueBits, 8), a = std::min<uint32_t>(info.alphaBits, 8);
        SetChannels(w, r, g, b, a);
        w.compression = 3;
        w.maskBytes = 12;
        // Red lies above green, green above blue: widths 5, 6 and 5 give 0xF800, 0x07E0 and
        // 0x001F, the same places that cPacker computes.
        w.masks[0] = LowMask(r) << (g + b), w.masks[1] = LowMask(g) << b, w.masks[2] = LowMask(b);
        return w;
    }
    if (kind == kBmpHeader565 && w.depth == 16) {
        // 16-bit pixels without bit fields are 5-5-5 to every reader: 5-6-5
        // needs its masks.
        SetChannels(w, 5, 6, 5, 0);
        w.compression = 3;
        w.maskBytes = 12;
        w.masks[0] = 0xF800, w.masks[1] = 0x07E0, w.masks[2] = 0x001F;
        return w;
    }
    // No masks are written here, so the widths have to be those a reader assumes for plain 16- and
    // 32-bit pixels. Lower depths leave them 0, as their rows bypass the packer.
    if (w.depth == 16)
        SetChannels(w, 5, 5, 5, 1);
    else if (w.depth == 32)
        SetChannels(w, 8, 8, 8, 8);
    return w;
}

// 8-bit channel values scaled to n bits: (c x (2^n - 1) + 128) / 255.
struct cPackTable {
    uint32_t value[256] = {};
    void Setup(uint32_t n)
    {
        const uint32_t maximum = LowMask(n);
        // The counterpart of cChannel::Compute, also rounded: 132 at 5 bits gives (4092 + 128) /
        // 255 = 16, the value that decodes to 132. A channel of 0 bits packs as 0.
        for (uint32_t c = 0; c < 256; ++c)
            value[c] = n == 0 ? 0 : (c * maximum + 128) / 255;
    }
};

// Built once for a picture: four tables and the shifts that follow from the widths, so that
// packing a pixel takes only lookups and ORs.
struct cPacker {
    cPackTable red, green, blue, alpha;
    uint32_t redShift = 0, greenShift = 0, alphaShift = 0;

    explicit cPacker(const cWriteLayout& w)
    {
        red.Setup(w.bits[0]);
        green.Setup(w.bits[1]);
        blue.Setup(w.bits[2]);
        alpha.Setup(w.bits[3]);
        // For 5-6-5 green starts at bit 5, red at 11 and alpha at 16, where its zero width adds
        // nothing.
        greenShift = w.bits[2];
        redShift = w.bits[2] + w.bits[1];
        alphaShift = redShift + w.bits[0];
    }
    uint32_t Pack(const uint8_t* p) const
    {
        uint32_t v = blue.value[p[0]] | (green.value[p[1]] << greenShift) | (red.value[p[2]] << redShift);
        if (alphaShift < 32)
            v |= alpha.value[p[3]] << alphaShift;
        return v;
    }
};

// One pixel row into one stored row.
void BmpPackRow(const cWriteLayout& w, const cPacker& packer, const uint8_t* in, int32_t width, uint8_t* out)
{
    // Writes the pixels only and leaves the padding at the row's end alone; BmpWrite clears the
    // buffer for that.
    switch (w.depth) {
    case 32:
        for (int32_t x = 0; x < width; ++x, in += 4, out += 4)
            KXStoreLE32(out, packer.Pack(in));
        break;
    case 16:
        for (int32_t x = 0; x < width; ++x, in += 4, out += 2)
            KXStoreLE16(out, static_cast<uint16_t>(packer.Pack(in)));
        break;
    case 24:
        for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        break;
    case 8:
        std::memcpy(out, in, static_cast<size_t>(width));
        break;
    case 4:
        // With an odd width the last byte has no second pixel, and its low half is set to 0.
        for (int32_t x = 0; x < width; x += 2)
            out[x >> 1] = static_cast<uint8_t>(((in[x] & 0x0F) << 4) | (x + 1 < width ? (in[x + 1] & 0x0F) : 0));
        break;
    case 1:
        for (int32_t x = 0; x < width; x += 8) {
            uint8_t byte = 0;
            // The first pixel goes to the top bit, and only the lowest bit of each index is kept.
            // Bits past the width stay 0.
            for (int32_t i = 0; i < 8 && x + i < width; ++i)
                byte |= static_cast<uint8_t>((in[x + i] & 1) << (7 - i));
            out[x >> 3] = byte;
        }
        break;
    default:
        break;
    }
}

}  // namespace

uint32_t BmpMaskShift(uint32_t mask)
{
    // A zero mask must return here, as the loop below would find no set bit to stop at.
    if (mask == 0)
        return 0;
    uint32_t shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Counts the lowest unbroken run of ones: 0x07E0 gives 6, and 0xF00F gives 4. Zero gives 0.
uint32_t BmpMaskWidth(uint32_t mask)
{
    mask >>= BmpMaskShift(mask);
    uint32_t width = 0;
    while (mask & 1) {
        mask >>= 1;
        ++width;
    }
    return width;
}

ImavexAboutRecord* BmpAbout()
{
    ImavexAboutRecord* a = NilAbout();
    if (a == nullptr)
        return nullptr;
    a->tag = kImavexTagBmp;
    a->flags = 0x93C7;
    a->typeCode1 = 0x42494E41;
    a->typeCode2 = 0x2E424D50;
    std::strcpy(a->extensions[0], ".bmp");
    std::strcpy(a->extensions[1], ".rle");
    std::strcpy(a->versionText, "1.21");
    std::strcpy(a->shortName, "BMP");
    std::strcpy(a->shortName2, "BMP");
    std::strcpy(a->longName, "Windows BMP");
    return a;
}

// Looks at the two signature bytes only, so a match does not mean that BmpParse will accept the
// file. The stream is rewound first and left behind those bytes.
int32_t BmpIs(ImavexStream* stream)
{
    uint8_t magic[2];
    if (ImavexStreamSeek(stream, 0) == 0 || !ImavexStreamReadAll(stream, magic, 2))
        return 0;
    return magic[0] == 'B' && magic[1] == 'M' ? 100 : 0;
}

// Parses nothing: a broken header shows up in BmpReadInfo or BmpRead, each of which parses the
// stream itself.
int32_t BmpOpen(ImavexHandle** out, ImavexStream* stream, const char*)
{
    if (out == nullptr)
        return 0;
    *out = ImavexNewReadHandle(kImavexTagBmp, stream);
    return *out != nullptr ? 1 : 0;
}

ImavexInfo* BmpReadInfo(ImavexHandle* handle, int32_t)
{
    cBmpLayout l;
    if (handle == nullptr || !BmpParse(handle->stream, l))
        return nullptr;
    ImavexInfo* info = ImavexNewInfo(kImavexTagBmp);
    if (info == nullptr)
        return nullptr;
    info->width = l.width;
    info->height = l.rows;
    info->depth = l.pixelDepth();
    info->fileDepth = l.fileDepth;
    info->headerKind = l.headerKind;
    info->runLength = l.runLength() ? 1 : 0;
    // Above 8 bits no palette is read, and the description is complete once the channel widths are
    // set.
    if (l.bits > 8) {
        if (l.compression == 3) {
            // PlanWrite reads these widths back, so a picture written again with this description
            // can keep its channel layout.
            info->redBits = BmpMaskWidth(l.masks[0]);
            info->greenBits = BmpMaskWidth(l.masks[1]);
            info->blueBits = BmpMaskWidth(l.masks[2]);
            info->alphaBits = BmpMaskWidth(l.masks[3]);
        } else if (l.fileDepth == 15) {
            info->redBits = info->greenBits = info->blueBits = 5;
        }
        return info;
    }
    info->paletteCount = l.paletteCount;
    const uint32_t bytes = l.paletteCount * l.paletteEntryBytes;
    // 1024 bytes hold the largest palette BmpParse lets through, 256 entries of 4 bytes.
    uint8_t stored[1024];
    if (ImavexStreamSeek(handle->stream, static_cast<int32_t>(l.paletteStart)) == 0 ||
        !ImavexStreamReadAll(handle->stream, stored, static_cast<int32_t>(bytes))) {
        ifree(info);
        return nullptr;
    }
    bool anyAlpha = false;
    for (uint32_t i = 0; i < l.paletteCount; ++i) {
        const uint8_t* e = stored + i * l.paletteEntryBytes;
        uint8_t* p = info->palette + 4 * i;
        p[0] = e[0], p[1] = e[1], p[2] = e[2];
        p[3] = l.paletteEntryBytes == 4 ? e[3] : 255;
        anyAlpha = anyAlpha || (l.paletteEntryBytes == 4 && e[3] != 0);
    }
    // When the fourth byte is 0 in every entry it is taken as unused and not as alpha; otherwise
    // the whole palette would be transparent. One nonzero byte is enough to keep them all as
    // stored.
    if (l.paletteEntryBytes == 4) {
        info->alphaBits = anyAlpha ? 8 : 0;
        if (!anyAlpha) {
            for (uint32_t i = 0; i < l.paletteCount; ++i)
                info->palette[4 * i + 3] = 255;
        }
    }
    return info;
}

// Parses the headers again rather than trusting the description for the layout. On a failure
// part-way, the rows decoded so far remain in the caller's block.
int32_t BmpRead(ImavexHandle* handle, ImavexInfo* info, uint8_t* pixels, int32_t stride)
{
    cBmpLayout l;
    if (handle == nullptr || info == nullptr || pixels == nullptr || !BmpParse(handle->stream, l))
        return 0;
    // The pixel block was sized from the description: the file must match it.
    if (info->width != l.width || info->height != l.rows || info->depth != l.pixelDepth() ||
        int64_t{stride} < int64_t{l.width} * l.pixelDepth() / 8)
        return 0;
    if (ImavexStreamSeek(handle->stream, static_cast<int32_t>(l.dataOffset)) == 0)
        return 0;
    if (l.runLength())
        return BmpDecodeRunLength(handle->stream, l, pixels, stride) ? 1 : 0;
    // Built once before the loop because its lookup tables serve all rows.
    const cChannels channels(l);
    cImavexHeld<uint8_t> row(ImavexAllocBytes(l.rowBytes));
    if (row.Get() == nullptr)
        return 0;
    for (int32_t i = 0; i < l.rows; ++i) {
        if (!ImavexStreamReadAll(handle->stream, row.Get(), static_cast<int32_t>(l.rowBytes)))
            return 0;
        // Stored row 0 of a bottom-up file is the lowest: with 3 rows it goes to pixel row 2.
        const int64_t y = l.topDown ? i : l.rows - 1 - i;
        BmpDecodeRow(l, channels, row.Get(), pixels + y * stride);
    }
    return 1;
}

// Plans the layout, writes headers, masks and palette as one block, then the rows. A failed write
// returns 0 and leaves what is already in the stream.
int32_t BmpWrite(ImavexHandle* handle, ImavexInfo* info, const uint8_t* pixels, int32_t stride)
{
    if (handle == nullptr || info == nullptr || pixels == nullptr)
        return 0;
    const cWriteLayout w = PlanWrite(*info);
    // The pixels handed in must be indices for stored depths up to 8 and four-byte pixels above
    // that; no conversion between the two is made.
    const uint32_t sourceDepth = w.depth <= 8 ? 8 : 32;
    const int32_t width = info->width;
    const int32_t height = info->height;
    if (info->depth != sourceDepth || ImavexPixelBlockSize(width, height, sourceDepth) <= 0 ||
        int64_t{stride} < int64_t{width} * sourceDepth / 8)
        return 0;
    const uint32_t paletteCount = w.depth <= 8 ? std::min<uint32_t>(info->paletteCount, 256) : 0;
    const int64_t rowBytes = (int64_t{w.depth} * width + 31) / 32 * 4;
    // Must equal the size of the block written first, since readers find the pixels by it. An
    // 8-bit picture with 256 colours gives 14 + 40 + 0 + 1024 = 1078.
    const uint32_t dataOffset = 14 + w.headerSize + w.maskBytes + 4 * paletteCount;
    const int64_t fileSize = dataOffset + rowBytes * height;
    // The header's size field has only 32 bits.
    if (fileSize > UINT32_MAX)
        return 0;

    // Zeroed, so header fields that are not set below are written as 0.
    std::vector<uint8_t> head(dataOffset, 0);
    uint8_t* h = head.data();
    h[0] = 'B', h[1] = 'M';
    KXStoreLE32(h + 2, static_cast<uint32_t>(fileSize));
    KXStoreLE32(h + 10, dataOffset);
    KXStoreLE32(h + 14, w.headerSize);
    KXStoreLE32(h + 18, static_cast<uint32_t>(width));
    // A positive height declares bottom-up rows, which the loop at the end must match.
    KXStoreLE32(h + 22, static_cast<uint32_t>(height));
    KXStoreLE16(h + 26, 1);
    KXStoreLE16(h + 28, static_cast<uint16_t>(w.depth));
    KXStoreLE32(h + 30, w.compression);
    KXStoreLE32(h + 34, static_cast<uint32_t>(rowBytes * height));
    KXStoreLE32(h + 46, paletteCount);
    if (w.headerSize == 108) {
        // At offset 54 the masks are inside the 108-byte header; the other branch writes to the
        // same offset, which there lies just behind the 40-byte one.
        for (int i = 0; i < 4; ++i)
            KXStoreLE32(h + 54 + 4 * i, w.masks[i]);
        KXStoreLE32(h + 70, 1);
    } else if (w.maskBytes == 12) {
        for (int i = 0; i < 3; ++i)
            KXStoreLE32(h + 54 + 4 * i, w.masks[i]);
    }
    uint8_t* palette = h + 14 + w.headerSize + w.maskBytes;
    std::memcpy(palette, info->palette, 4 * size_t{paletteCount});
    if (ImavexStreamWrite(handle->stream, head.data(), static_cast<int32_t>(head.size())) == 0)
        return 0;

    const cPacker packer(w);
    cImavexHeld<uint8_t> row(ImavexAllocBytes(rowBytes));
    if (row.Get() == nullptr)
        return 0;
    // Cleared once for all rows: the padding is never written afterwards, so it goes out as zeros
    // and not as stale memory.
    std::memset(row.Get(), 0, static_cast<size_t>(rowBytes));
    for (int32_t y = height - 1; y >= 0; --y) {
        BmpPackRow(w, packer, pixels + int64_t{y} * stride, width, row.Get());
        if (ImavexStreamWrite(handle->stream, row.Get(), static_cast<int32_t>(rowBytes)) == 0)
            return 0;
    }
    return 1;
}
