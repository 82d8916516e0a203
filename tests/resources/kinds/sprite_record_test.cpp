// Sprite record payloads decoded into guarded 16-bit areas: every raw kind
// against hand-laid bytes, the edges of runs, escapes and palettes, data
// that ends early or lies, the packed payload's size field and the
// conversion tables.

#include "resources/kinds/sprite_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/compression/lz_codec.h"
#include "graphics/buffers/pixel_format.h"

namespace {

using cBytes = std::vector<uint8_t>;

constexpr uint16_t kKey = 0xF81F;
constexpr uint16_t kUnwritten = 0xBEEF;
constexpr uint8_t kGuard = 0xA5;

// Low byte first whatever the host's own order, so 0x1234 is laid down as 34 12.
void Put16(cBytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, which makes the four bytes little-endian as a whole: 0x80000 becomes 00
// 00 08 00.
void Put32(cBytes& b, uint32_t v)
{
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}

// A width x height 16-bit area with two spare pixels of row padding and
// guard rows above and below; pixels start as kUnwritten.
class cGuardedArea {
public:
    // Everything starts as guard bytes and the loop then overwrites only the pixels. For width 3
    // and height 2 the pitch is 10 bytes, 6 of pixels and 4 of padding, and the buffer has 4 rows,
    // 40 bytes in all.
    cGuardedArea(uint32_t width, uint32_t height)
        : mWidth(width), mHeight(height), mPitch((width + 2) * 2), mBytes(size_t{mPitch} * (height + 2), kGuard)
    {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                Set(x, y, kUnwritten);
    }
    // The pointer skips the upper guard row, so a write one row too high still lands inside mBytes
    // and is noticed. It points into this object and must not outlive it.
    cORBSpriteTarget Target() { return {mBytes.data() + mPitch, mPitch, mWidth, mHeight}; }
    // Row y of the picture is row y + 1 of the buffer because of the guard row. Copying the two
    // bytes avoids reading a uint16_t through a byte pointer.
    uint16_t At(uint32_t x, uint32_t y) const
    {
        uint16_t v;
        std::memcpy(&v, mBytes.data() + size_t{y + 1} * mPitch + x * 2, 2);
        return v;
    }
    // Whether every byte outside the pixels still holds the guard.
    bool GuardsIntact() const
    {
        for (size_t i = 0; i < mBytes.size(); ++i) {
            // With width 3, height 2 and a pitch of 10, byte 16 is row 1, column 6: just past the
            // 6 pixel bytes, so it has to be a guard. There is no padding on the left, but a write
            // before a row's start hits the padding of the row above.
            const size_t row = i / mPitch, column = i % mPitch;
            const bool pixel = row >= 1 && row <= mHeight && column < size_t{mWidth} * 2;
            if (!pixel && mBytes[i] != kGuard)
                return false;
        }
        return true;
    }
    // The pixels as rows of values.
    std::vector<std::vector<uint16_t>> Rows() const
    {
        std::vector<std::vector<uint16_t>> rows(mHeight);
        for (uint32_t y = 0; y < mHeight; ++y)
            for (uint32_t x = 0; x < mWidth; ++x)
                rows[y].push_back(At(x, y));
        return rows;
    }

private:
    void Set(uint32_t x, uint32_t y, uint16_t v) { std::memcpy(mBytes.data() + size_t{y + 1} * mPitch + x * 2, &v, 2); }
    // mPitch has to stay declared before mBytes, since members are initialised in declaration
    // order and the buffer's size is computed from the pitch.
    uint32_t mWidth, mHeight, mPitch;
    std::vector<uint8_t> mBytes;
};

using cGrid = std::vector<std::vector<uint16_t>>;
// The expected grids below are written with these two: K where the decoder must put the key, U
// where it must leave the pixel alone.
constexpr uint16_t K = kKey;
constexpr uint16_t U = kUnwritten;

// The expected grid is always indexed by row and then column, also for the kinds whose payload
// runs down the columns.
struct cKindCase {
    const char* name;
    uint32_t kind;
    uint32_t width, height;
    cBytes payload;
    cGrid expected;
};

// Each run takes three bytes, a count and then the pixel: {2, 7} becomes 02 07 00.
cBytes Runs(std::initializer_list<std::pair<uint8_t, uint16_t>> runs)
{
    cBytes b;
    for (const auto& [count, pixel] : runs) {
        b.push_back(count);
        Put16(b, pixel);
    }
    return b;
}

// Items of kinds 8 and 0x10: a pixel, or -n for a key run of n.
cBytes KeyItems(std::initializer_list<int> items)
{
    cBytes b;
    for (int item : items) {
        // A key run is the 16-bit escape followed by a single count byte, so -2 takes three bytes
        // and a run can be at most 255 long. Zero counts as a pixel, not as a run.
        if (item < 0) {
            Put16(b, kORBSpriteKeyEscape);
            b.push_back(static_cast<uint8_t>(-item));
        } else {
            Put16(b, static_cast<uint16_t>(item));
        }
    }
    return b;
}

// Lays down the entry count, the escape byte, the entries as 16-bit values and then the items.
// Palette({100}, 5, {0, -1}) gives 01 05 64 00 00 05 01. An item of 0 or more is an index of one
// byte, and a negative one is the escape followed by the run's length.
cBytes Palette(std::initializer_list<uint16_t> entries, uint8_t escape, std::initializer_list<int> items)
{
    cBytes b = {static_cast<uint8_t>(entries.size()), escape};
    for (uint16_t e : entries)
        Put16(b, e);
    for (int item : items) {
        if (item < 0) {
            b.push_back(escape);
            b.push_back(static_cast<uint8_t>(-item));
        } else {
            b.push_back(static_cast<uint8_t>(item));
        }
    }
    return b;
}

cBytes Pixels(std::initializer_list<uint16_t> values)
{
    cBytes b;
    for (uint16_t v : values)
        Put16(b, v);
    return b;
}

// Rows and columns share the rule that a run never crosses a line's end. In the case of {5, 7} on
// a width of 2, two pixels are written, the other three are dropped and the next run starts on row
// 1. Data that stops inside an item leaves that item unwritten: in 02 07 00 01 08 the second run
// lacks its high byte, so the third pixel stays U.
const std::vector<cKindCase>& KindCases()
{
    // For the column kinds the payload has to be read downwards. The palette items 0, -1, 0, 0 on
    // a 2 x 2 image give 100 and K in the first column and 100 twice in the second, which as rows
    // is {100, 100}, {K, 100}.
    static const std::vector<cKindCase> cases = {
        {"pixels by rows", kORBSpriteKindPixels, 3, 2, Pixels({1, 2, 3, 4, 5, 6}), {{1, 2, 3}, {4, 5, 6}}},
        {"pixels ending in the second row", kORBSpriteKindPixels, 3, 2, Pixels({1, 2, 3, 4}), {{1, 2, 3}, {4, U, U}}},
        {"odd byte left over", kORBSpriteKindPixels, 2, 1, cBytes{1, 0, 2}, {{1, U}}},
        {"row runs", kORBSpriteKindRowRuns, 3, 2, Runs({{2, 7}, {1, 8}, {3, 9}}), {{7, 7, 8}, {9, 9, 9}}},
        {"row run of 0 writes nothing", kORBSpriteKindRowRuns, 2, 1, Runs({{0, 7}, {2, 8}}), {{8, 8}}},
        {"row run past the row end stops there", kORBSpriteKindRowRuns, 2, 2, Runs({{5, 7}, {1, 8}}),
         {{7, 7}, {8, U}}},
        {"column runs", kORBSpriteKindColumnRuns, 2, 3, Runs({{3, 7}, {2, 8}, {1, 9}}), {{7, 8}, {7, 8}, {7, 9}}},
        {"row key runs", kORBSpriteKindRowKeyRuns, 4, 2, KeyItems({5, -2, 6, -4}), {{5, K, K, 6}, {K, K, K, K}}},
        {"value 1 is always an escape", kORBSpriteKindRowKeyRuns, 3, 1, KeyItems({-1, 2, 3}), {{K, 2, 3}}},
        {"column key runs", kORBSpriteKindColumnKeyRuns, 2, 2, KeyItems({-2, 5, 6}), {{K, 5}, {K, 6}}},
        {"palette rows", kORBSpriteKindRowPalette, 3, 2, Palette({100, 200}, 9, {0, 1, -1, -3}),
         {{100, 200, K}, {K, K, K}}},
        {"palette escape equal to an entry is still an escape", kORBSpriteKindRowPalette, 2, 1,
         Palette({100, 200}, 1, {0, -1}), {{100, K}}},
        {"palette columns", kORBSpriteKindColumnPalette, 2, 2, Palette({100}, 5, {0, -1, 0, 0}),
         {{100, 100}, {K, 100}}},
        {"truncated run", kORBSpriteKindRowRuns, 3, 1, cBytes{2, 7, 0, 1, 8}, {{7, 7, U}}},
        {"truncated escape", kORBSpriteKindRowKeyRuns, 3, 1, cBytes{4, 0, 1, 0}, {{4, U, U}}},
        {"palette shorter than its count", kORBSpriteKindRowPalette, 2, 1, cBytes{3, 9, 1, 0}, {{U, U}}},
        {"palette index past the entries ends the data", kORBSpriteKindRowPalette, 3, 1,
         Palette({100}, 9, {0, 4, 0}), {{100, U, U}}},
        {"more data than the image", kORBSpriteKindRowRuns, 1, 1, Runs({{1, 7}, {200, 8}}), {{7}}},
        {"empty payload", kORBSpriteKindColumnPalette, 2, 1, cBytes{}, {{U, U}}},
    };
    return cases;
}

TEST(SpriteRecordDecode, EveryRawKindFillsItsArea)
{
    for (const cKindCase& c : KindCases()) {
        SCOPED_TRACE(c.name);
        cGuardedArea area(c.width, c.height);
        cORBSpritePixels pixels;
        pixels.key = kKey;
        // The answer is true for the truncated and empty payloads as well: it tells that the kind
        // is known, not that the area was filled. Only the grid shows how far decoding got.
        EXPECT_TRUE(ORBDecodeSpriteKind(c.kind, c.payload.data(), c.payload.size(), area.Target(), pixels));
        EXPECT_EQ(area.Rows(), c.expected);
        EXPECT_TRUE(area.GuardsIntact());
    }
}

TEST(SpriteRecordDecode, RunOf255WritesThatMany)
{
    cGuardedArea area(300, 1);
    // The counts add up to the width: 255 + 0 + 45 = 300. A count of 255 is an ordinary length
    // with no special meaning, and the empty run between the two moves nothing, so pixel 255 is
    // the first 8.
    const cBytes payload = Runs({{255, 7}, {0, 9}, {45, 8}});
    ASSERT_TRUE(ORBDecodeSpriteKind(kORBSpriteKindRowRuns, payload.data(), payload.size(), area.Target(), {}));
    EXPECT_EQ(area.At(254, 0), 7);
    EXPECT_EQ(area.At(255, 0), 8);
    EXPECT_EQ(area.At(299, 0), 8);
    EXPECT_TRUE(area.GuardsIntact());
}

TEST(SpriteRecordDecode, StoredPixelsGoThroughTheTableAndKeysDoNot)
{
    const uint16_t* table = ORBGetConvertTable(kKXPixelFormat555, kKXPixelFormat565);
    ASSERT_NE(table, nullptr);
    cORBSpritePixels pixels;
    pixels.convert = table;
    pixels.key = 0x7C1F;  // a 5:5:5 magenta, which the table would change
    // Each payload stores the same two pixels; the third, which differs by kind, is appended in
    // the loop.
    struct {
        uint32_t kind;
        cBytes payload;
    } cases[] = {
        {kORBSpriteKindRowRuns, Runs({{1, 0x7FFF}, {1, 0x0421}})},
        {kORBSpriteKindRowKeyRuns, KeyItems({0x7FFF, 0x0421})},
        {kORBSpriteKindRowPalette, Palette({0x7FFF, 0x0421}, 7, {0, 1})},
    };
    for (const auto& c : cases) {
        cGuardedArea area(3, 1);
        cBytes payload = c.payload;
        // The run kind has no escape, so its third item is a run of one stored pixel 0x7C1F. The
        // other two append an escape and a count of 1: the 16-bit value 1 for key runs, the byte 7
        // for this palette.
        if (c.kind == kORBSpriteKindRowRuns)
            payload.insert(payload.end(), {1, 0x1F, 0x7C});
        else if (c.kind == kORBSpriteKindRowKeyRuns)
            payload.insert(payload.end(), {1, 0, 1});
        else
            payload.insert(payload.end(), {7, 1});
        ASSERT_TRUE(ORBDecodeSpriteKind(c.kind, payload.data(), payload.size(), area.Target(), pixels));
        // The expected values come from KXConvertPixel, which changes its argument in place, and
        // not from the table handed to the decoder, so a wrong table would show.
        uint16_t white = 0x7FFF, grey = 0x0421;
        KXConvertPixel(white, 5, 7);
        KXConvertPixel(grey, 5, 7);
        EXPECT_EQ(area.At(0, 0), white);
        EXPECT_EQ(area.At(1, 0), grey);
        // Kind 2 stores a pixel, converted like any other; the others write the key as it is.
        if (c.kind == kORBSpriteKindRowRuns)
            EXPECT_EQ(area.At(2, 0), table[0x7C1F]);
        else
            EXPECT_EQ(area.At(2, 0), 0x7C1F);
    }
}

TEST(SpriteRecordDecode, OtherKindsAreNotDecoded)
{
    cGuardedArea area(1, 1);
    // The payload holds a pixel that could be decoded, so an untouched area shows that the kind
    // was turned down and not that data was lacking. The packed and 8-bit kinds are among those
    // refused, because their payloads have to be unpacked first.
    const cBytes payload = Pixels({5});
    for (uint32_t kind : {0u, 3u, 0x20u, 0x40u, 0x200u, 0x80000u, 0x10080000u, 0x81u}) {
        EXPECT_FALSE(ORBDecodeSpriteKind(kind, payload.data(), payload.size(), area.Target(), {})) << kind;
        EXPECT_EQ(area.At(0, 0), kUnwritten);
    }
}

TEST(SpriteRecordConvert, TablesFollowThePixelRuleAndAreKept)
{
    // Equal formats need no conversion and get a null table, so a caller has to expect null here.
    EXPECT_EQ(ORBGetConvertTable(7, 7), nullptr);
    for (auto [from, to] : {std::pair{5u, 7u}, {7u, 5u}, {6u, 8u}, {4u, 7u}}) {
        const uint16_t* table = ORBGetConvertTable(from, to);
        ASSERT_NE(table, nullptr);
        // Asking again gives the same pointer, not a second table with equal contents.
        EXPECT_EQ(table, ORBGetConvertTable(from, to));
        // The counter is wider than a pixel on purpose: a uint16_t would wrap from 65535 to 0 and
        // the loop would not end.
        for (uint32_t v = 0; v < 65536; ++v) {
            uint16_t p = static_cast<uint16_t>(v);
            KXConvertPixel(p, from, to);
            ASSERT_EQ(table[v], p) << from << "->" << to << " " << v;
        }
    }
}

TEST(SpriteRecordHeader, FieldsAndLimits)
{
    // The header is 16 bytes: format code, encoding, two more bytes, then kind, width and height
    // at offsets 4, 8 and 12.
    cBytes record = {7, 1, 0, 0};
    Put32(record, 0x80000);
    Put32(record, 128);
    Put32(record, 256);
    cORBSpriteHeader header;
    ASSERT_TRUE(ORBReadSpriteHeader(record.data(), record.size(), &header));
    EXPECT_EQ(header.formatCode, 7);
    EXPECT_EQ(header.encoding, 1);
    EXPECT_EQ(header.kind, 0x80000u);
    EXPECT_EQ(header.width, 128u);
    EXPECT_EQ(header.height, 256u);

    // The first case passes a length of 15 for a full record, so only the length can be the
    // reason. 0x10000 x 1 has few pixels but too long a side, while 0xFFFF x 0xFFFF is refused for
    // its product of 4294836225.
    struct {
        const char* name;
        size_t size;
        uint32_t width, height;
    } bad[] = {
        {"shorter than the header", 15, 1, 1},
        {"width past the largest side", 16, 0x10000, 1},
        {"height past the largest side", 16, 1, 0x10000},
        {"more pixels than allowed", 16, 0xFFFF, 0xFFFF},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        cBytes r(record.begin(), record.end());
        KXStoreLE32(r.data() + 8, b.width);
        KXStoreLE32(r.data() + 12, b.height);
        EXPECT_FALSE(ORBReadSpriteHeader(r.data(), b.size, &header));
    }
    // Bit 0x8000 cancels both tests, and the 8-bit kind also needs the packed bit 0x80000 beside
    // 0x10000000.
    EXPECT_TRUE(ORBIsPackedKind(0x80000));
    EXPECT_FALSE(ORBIsPackedKind(0x88000));
    EXPECT_TRUE(ORBIs8BitKind(0x10080000));
    EXPECT_FALSE(ORBIs8BitKind(0x10088000));
    EXPECT_FALSE(ORBIs8BitKind(0x10000000));
}

cBytes PackedPayload(const cBytes& data)
{
    // The buffer leaves room for data that grows when compressed, 1333 bytes for 300, and is then
    // cut to the length the compressor returns.
    cBytes stream(data.size() * 10 / 9 + 1000);
    const int32_t n = WQLZCompress(data.data(), static_cast<int32_t>(data.size()), stream.data(), nullptr);
    stream.resize(static_cast<size_t>(n));
    cBytes payload;
    // The total counts its own four bytes, so a stream of 50 bytes is stored with 54.
    Put32(payload, static_cast<uint32_t>(stream.size() + 4));
    payload.insert(payload.end(), stream.begin(), stream.end());
    return payload;
}

TEST(SpriteRecordPacked, UnpacksExactlyItsSize)
{
    cBytes data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 % 13);
    const cBytes payload = PackedPayload(data);
    EXPECT_EQ(ORBPackedSize(payload.data(), payload.size()), 300u);
    cBytes out(300);
    ASSERT_TRUE(ORBUnpack(payload.data(), payload.size(), out.data(), 300));
    EXPECT_EQ(out, data);
    // Bytes after the total size belong to nothing.
    cBytes longer = payload;
    longer.push_back(0xEE);
    EXPECT_TRUE(ORBUnpack(longer.data(), longer.size(), out.data(), 300));
    // A capacity other than the stored size is refused.
    cBytes bigger(301);
    // The capacity has to match exactly. One byte too many is refused just like one too few, so a
    // caller asks ORBPackedSize first.
    EXPECT_FALSE(ORBUnpack(payload.data(), payload.size(), bigger.data(), 301));
    EXPECT_FALSE(ORBUnpack(payload.data(), payload.size(), out.data(), 299));
}

TEST(SpriteRecordPacked, MalformedPayloadsAreRefused)
{
    cBytes data(64, 3);
    const cBytes good = PackedPayload(data);
    // Each payload breaks one rule and keeps the rest. The cut stream has its total rewritten to
    // match, so the stream itself must be found short. Offset 4 + 4 skips the total and reaches
    // the size field inside the stream. The last case has a correct total of 12, four bytes plus
    // eight that are no stream.
    struct {
        const char* name;
        cBytes payload;
    } cases[] = {
        {"no size field", cBytes{1, 2, 3}},
        {"total size below its own field", [&] { cBytes b = good; KXStoreLE32(b.data(), 3); return b; }()},
        {"total size past the payload", [&] { cBytes b = good; KXStoreLE32(b.data(), uint32_t(b.size() + 1)); return b; }()},
        {"stream cut short", [&] { cBytes b(good.begin(), good.end() - 2); KXStoreLE32(b.data(), uint32_t(b.size())); return b; }()},
        {"stream size field lies", [&] { cBytes b = good; b[4 + 4] ^= 0x01; return b; }()},
        {"not a stream", [] { cBytes b; Put32(b, 12); b.insert(b.end(), 8, 0xFF); return b; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output has the size the good payload unpacks to, so no case is refused merely for a
        // wrong capacity.
        cBytes out(64, 0);
        EXPECT_FALSE(ORBUnpack(c.payload.data(), c.payload.size(), out.data(), 64));
    }
}

}  // namespace
