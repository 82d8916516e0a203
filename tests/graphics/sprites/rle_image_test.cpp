/*
 * Exercises the run-length image block from both ends: encoding pictures into it, and reading,
 * checking, converting and owning finished blocks through cKXRLEImage. Encoding tests fill a
 * Picture, pass it on directly or through a PictureBuffer, and compare the result with literal
 * bytes or with ExpectEncoderInvariants, which parses the block without the library's row reader.
 * Reading tests start from the small GoodBlock and patch single fields, so that one broken rule at
 * a time has to be noticed. Object tests follow who owns a block, using BlockHolder for those the
 * test must free itself. The last tests need a running display system and call Start and Stop
 * themselves, because conversions and colours must also fail properly once it is gone.
 */
#include "graphics/sprites/rle_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "graphics/display/display_system.h"
#include "tests/support/display_fixture.h"

namespace {

// A source picture in memory: rows of pitch bytes (wider than the pixels, so
// a reader that ignores the pitch is caught).
struct Picture {
    uint32_t width = 0, height = 0, bitsPerPixel = 16, pitch = 0;
    std::vector<uint8_t> bytes;

    Picture(uint32_t w, uint32_t h, uint32_t bits) : width(w), height(h), bitsPerPixel(bits)
    {
        // Adding 7 before rounding down to a multiple of 4 leaves 4 to 7 bytes of padding after
        // each row: 4 pixels of 2 bytes give (8 + 7) & ~3 = 12, and 3 pixels of 1 byte give 8.
        pitch = (w * (bits / 8) + 7) & ~3u;
        // A picture of height 0 still gets one row of storage, so data() points at real memory.
        // The 0xA5 filler makes padding and unset pixels differ from the keys used in these tests.
        bytes.assign(size_t{pitch} * (h == 0 ? 1 : h), 0xA5);
    }
    // Reads one pixel in the picture's own width: two bytes at 16 bits, otherwise a single byte.
    // Coordinates are not checked, so they must lie inside the picture.
    uint32_t Get(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = bytes.data() + size_t{y} * pitch;
        if (bitsPerPixel == 16) {
            uint16_t v;
            // The bytes carry no alignment promise for uint16_t, so the value is copied out rather
            // than read through a cast pointer.
            std::memcpy(&v, p + x * 2, 2);
            return v;
        }
        return p[x];
    }
    // Counterpart of Get. Bits above the pixel width are dropped, so 0x1234 stored in an 8-bit
    // picture reads back as 0x34.
    void Set(uint32_t x, uint32_t y, uint32_t v)
    {
        uint8_t* p = bytes.data() + size_t{y} * pitch;
        if (bitsPerPixel == 16) {
            const uint16_t w = static_cast<uint16_t>(v);
            std::memcpy(p + x * 2, &w, 2);
        } else {
            p[x] = static_cast<uint8_t>(v);
        }
    }
    // Fills a row from column 0. A list shorter than the width leaves the remaining columns at
    // their old value; a longer one would run into the padding.
    void SetRow(uint32_t y, std::initializer_list<uint32_t> values)
    {
        uint32_t x = 0;
        for (uint32_t v : values)
            Set(x++, y, v);
    }
};

// A buffer over a Picture, offering what encoding asks of a source.
class PictureBuffer : public cKXBuffer {
public:
    // Keeps a reference to the picture, which must outlive the buffer. Only the low word of the
    // key record is set from key.
    PictureBuffer(Picture& picture, uint32_t formatCode, uint32_t key)
        : mPicture(picture), mFormat(formatCode, picture.bitsPerPixel)
    {
        mKey.low = key;
    }

    // Hands out the pointer without counting a reference, in line with AddRef and Release, which
    // do nothing: the test's stack frame owns this object.
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDUnknown && iid != kKXIIDBuffer)
            return false;
        *out = static_cast<cKXBuffer*>(this);
        return true;
    }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool Lock(uint32_t flags) override
    {
        // A refused lock returns before the count goes up, so mLocks still reads 0 afterwards and
        // no Unlock is owed.
        if (mRefuseLock)
            return false;
        EXPECT_EQ(flags, kKXLockPixels);
        ++mLocks;
        return true;
    }
    bool Unlock(uint32_t flags) override
    {
        EXPECT_EQ(flags, kKXLockPixels);
        --mLocks;
        return true;
    }
    // A nonzero mWidth or mHeight overrides the picture's real size. Tests use this to claim sizes
    // that the pixels behind them do not have, so such a source has to be refused before its
    // pixels are read.
    uint32_t GetWidth() override { return mWidth != 0 ? mWidth : mPicture.width; }
    uint32_t GetHeight() override { return mHeight != 0 ? mHeight : mPicture.height; }
    cKXPixelFormat* GetPixelFormatOut(cKXPixelFormat* out) override
    {
        *out = mFormat;
        return out;
    }
    void GetColorKeyRecord(cKXColorKeyRecord* out) override { *out = mKey; }
    // Pixels and pitch are available only between Lock and Unlock. An encoder that asks too early
    // gets a null pointer and a pitch of 0 instead of working by accident.
    void* GetBits() override { return mLocks > 0 ? mPicture.bytes.data() : nullptr; }
    uint32_t GetPitch() override { return mLocks > 0 ? mPitch.value_or(mPicture.pitch) : 0; }

    Picture& mPicture;
    cKXPixelFormat mFormat;
    cKXColorKeyRecord mKey;
    bool mRefuseLock = false;
    // Locks taken minus locks released; tests expect 0 after an encode, whether it succeeded or
    // not.
    int mLocks = 0;
    uint32_t mWidth = 0, mHeight = 0;  // sizes claimed beyond the picture
    std::optional<uint32_t> mPitch;
};

// Takes the length from the block's first four bytes, its own little-endian size field. The block
// must therefore be non-null and its size field must not exceed what was allocated.
std::vector<uint8_t> BlockBytes(const cKXRLEImageData* block)
{
    const uint8_t* p = KXRLEBytes(block);
    return std::vector<uint8_t>(p, p + KXLoadLE32(p));
}

// Owns a block handed out by the encoder or a copy.
struct BlockHolder {
    // Freed when the holder goes out of scope. A block that an image has adopted must not stay in
    // a holder as well, or it would be freed twice.
    cKXRLEImageData* block = nullptr;
    ~BlockHolder() { KXFreeRLEImageData(block); }
};

// Allocates by the length of the vector, not by the size field inside it, so a block with a
// patched size field still has all its bytes in memory. The caller owns the result until an image
// adopts it.
cKXRLEImageData* BlockFromBytes(const std::vector<uint8_t>& bytes)
{
    cKXRLEImageData* block = KXAllocRLEImageData(static_cast<uint32_t>(bytes.size()));
    std::memcpy(KXRLEBytes(block), bytes.data(), bytes.size());
    return block;
}

// Checks every invariant the encoder promises, independently of the reader.
void ExpectEncoderInvariants(const std::vector<uint8_t>& b, const Picture& source, uint32_t key)
{
    // The ASSERT macros leave only this function. A caller carries on after a fatal failure here,
    // though its test is already marked as failed.
    ASSERT_GE(b.size(), 16u);
    // Fields are put together byte by byte, low byte first, so the reading depends on neither the
    // host's byte order nor alignment.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(b[at] | (b[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    const uint32_t bpp = source.bitsPerPixel / 8;
    // Pixels are compared with the key cut to their own width, while the header check below
    // expects the low 16 bits of the key at both depths.
    const uint32_t tkey = source.bitsPerPixel == 16 ? (key & 0xFFFF) : (key & 0xFF);
    ASSERT_EQ(u32(0), b.size());
    ASSERT_EQ(u16(4), source.width);
    ASSERT_EQ(u16(6), source.height);
    ASSERT_EQ(u16(8), bpp == 2 ? 4u : 3u);
    ASSERT_EQ(u16(12), key & 0xFFFF);
    ASSERT_EQ(u16(14), 0u);
    // Pixels follow the 16-byte header and one 8-byte record per row: with 2 rows they begin at
    // byte 32.
    const size_t pixelStart = 16 + 8 * size_t{source.height};
    // Running total of the counts so far. Each row's first must equal it, which means the rows'
    // pixels lie end to end in row order without gaps or sharing. It counts pixels, not bytes.
    uint32_t expectedFirst = 0;
    for (uint32_t y = 0; y < source.height; ++y) {
        SCOPED_TRACE(testing::Message() << "row " << y);
        const size_t r = 16 + 8 * size_t{y};
        const uint32_t first = u32(r), lead = u16(r + 4), raw = u16(r + 6);
        // The last word of a record holds two things: the low 15 bits are the count and the top
        // bit says that no stored pixel equals the key. 0x8002 is thus a count of 2 without keys
        // inside.
        const uint32_t count = raw & 0x7FFF;
        const bool noKey = (raw & 0x8000) != 0;
        ASSERT_EQ(first, expectedFirst);
        ASSERT_LE(lead + count, source.width);
        auto stored = [&](uint32_t i) {
            const size_t at = pixelStart + size_t{first + i} * bpp;
            return bpp == 2 ? u16(at) : uint32_t{b[at]};
        };
        if (count == 0) {
            // An empty row has a single valid form: lead equal to the width, count 0 and the
            // no-key bit set. Its first still has to continue the running total.
            ASSERT_EQ(lead, source.width);
            ASSERT_TRUE(noKey);
        } else {
            // The span must be as tight as possible, beginning and ending with an opaque pixel.
            // Key pixels may occur only between the two.
            ASSERT_NE(stored(0), tkey);
            ASSERT_NE(stored(count - 1), tkey);
        }
        bool anyKey = false;
        for (uint32_t x = 0; x < source.width; ++x) {
            // Columns outside the span have no stored pixel, so leaving them out is right only if
            // the source holds the key there. Together with the other branch this accounts for
            // every column of the row.
            if (x < lead || x >= lead + count) {
                ASSERT_EQ(source.Get(x, y), tkey) << "column " << x << " left out but not transparent";
            } else {
                ASSERT_EQ(stored(x - lead), source.Get(x, y)) << "column " << x;
                anyKey |= source.Get(x, y) == tkey;
            }
        }
        // The bit has to agree with the pixels in both directions: set when the span holds no key,
        // clear as soon as it holds one.
        ASSERT_EQ(noKey, !anyKey);
        expectedFirst += count;
    }
    // Nothing may follow the last pixel. The encoder is held to the exact size, although the block
    // checker accepts spare bytes at the end.
    ASSERT_EQ(b.size(), pixelStart + size_t{expectedFirst} * bpp);
}

// ---------------------------------------------------------------------------
// The format, byte for byte.

TEST(RLEImageEncode, WorkedExampleByteForByte)
{
    // 4 x 2, key K: row 0 = K, A, K, B; row 1 = K, K, K, K.
    constexpr uint32_t K = 0xF81F, A = 0x1234, B = 0xABCD;
    Picture picture(4, 2, 16);
    picture.SetRow(0, {K, A, K, B});
    picture.SetRow(1, {K, K, K, K});
    PictureBuffer source(picture, 7, K);

    cKXRLEImage image;
    BlockHolder out;
    uint32_t size = 0;
    ASSERT_TRUE(image.Encode(&source, &out.block, &size));
    // The source has to be unlocked by the time Encode returns.
    EXPECT_EQ(source.mLocks, 0);
    const std::vector<uint8_t> expected = {
        0x26, 0x00, 0x00, 0x00, 0x04, 0x00, 0x02, 0x00,  // size 38, width 4, height 2
        0x04, 0x00, 0x07, 0x00, 0x1F, 0xF8, 0x00, 0x00,  // 16-bit, 5:6:5, transparent K
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x00,  // first 0, lead 1, count 3
        0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x80,  // first 3, lead 4, count 0 | no key
        0x34, 0x12, 0x1F, 0xF8, 0xCD, 0xAB,              // A, K, B
    };
    // 16 bytes of header, 2 records of 8 and 3 pixels of 2 bytes make 38. The key pixel between A
    // and B is stored, since only the ends of a row are trimmed.
    EXPECT_EQ(size, 38u);
    EXPECT_EQ(BlockBytes(out.block), expected);
    EXPECT_EQ(image.GetData(), nullptr) << "Encode hands the block out and keeps none";
    // The image takes over the size of the source even though it keeps no block.
    EXPECT_EQ(*image.GetRectPtr(), (cKXRect{0, 0, 4, 2}));
}

TEST(RLEImageEncode, EightBitSourceComparesTheLowByteOfTheKey)
{
    // Key 0x1200: 8-bit pixels equal to 0x00 are transparent.
    Picture picture(3, 3, 8);
    picture.SetRow(0, {0x00, 0x05, 0x00});
    // 0x12 is the high byte of the key. It is stored as an ordinary opaque pixel, so this row has
    // count 3 and the no-key bit; comparing with either byte of the key would clear that bit.
    picture.SetRow(1, {0x07, 0x12, 0x09});
    picture.SetRow(2, {0x00, 0x00, 0x00});
    PictureBuffer source(picture, 3, 0x1200);
    cKXRLEImage image;
    BlockHolder out;
    uint32_t size = 0;
    ASSERT_TRUE(image.Encode(&source, &out.block, &size));
    const std::vector<uint8_t> expected = {
        0x2C, 0x00, 0x00, 0x00, 0x03, 0x00, 0x03, 0x00,  // size 44, 3 x 3
        0x03, 0x00, 0x03, 0x00, 0x00, 0x12, 0x00, 0x00,  // 8-bit, code 3, transparent 0x1200
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x80,  // first 0, lead 1, count 1, no key
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x80,  // first 1, lead 0, count 3, no key
        0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x80,  // first 4, all transparent
        0x05, 0x07, 0x12, 0x09,
    };
    EXPECT_EQ(BlockBytes(out.block), expected);
}

// One picture and the row records expected from it. The height is rows.size(), and records needs
// one entry for each row.
struct RowCase {
    const char* name;
    uint32_t width;
    std::vector<std::vector<uint32_t>> rows;  // 1 marks the key, others opaque values
    std::vector<std::tuple<uint32_t, uint32_t, bool>> records;  // lead, count, no-key bit
};

TEST(RLEImageEncode, RowShapes)
{
    // The key and the opaque values all fit in one byte, which lets the same table run at 8 and at
    // 16 bits with equal records; only the total size differs.
    constexpr uint32_t K = 1;
    const RowCase cases[] = {
        {"all transparent", 5, {{K, K, K, K, K}, {K, K, K, K, K}}, {{5, 0, true}, {5, 0, true}}},
        {"one opaque pixel", 6, {{K, K, K, 9, K, K}}, {{3, 1, true}}},
        {"opaque at both ends", 4, {{9, K, K, 8}}, {{0, 4, false}}},
        {"key inside the span", 5, {{K, 9, K, 8, K}}, {{1, 3, false}}},
        {"fully opaque", 3, {{7, 8, 9}}, {{0, 3, true}}},
        {"mixed rows", 4, {{K, 2, 3, K}, {K, K, K, K}, {4, K, K, K}}, {{1, 2, true}, {4, 0, true}, {0, 1, true}}},
        {"width 0", 0, {{}, {}, {}}, {{0, 0, true}, {0, 0, true}, {0, 0, true}}},
        {"height 0", 7, {}, {}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t bits : {8u, 16u}) {
            SCOPED_TRACE(bits);
            Picture picture(c.width, static_cast<uint32_t>(c.rows.size()), bits);
            for (uint32_t y = 0; y < c.rows.size(); ++y)
                for (uint32_t x = 0; x < c.width; ++x)
                    picture.Set(x, y, c.rows[y][x]);
            // Calls the encoder directly on memory, with no buffer to lock and no image to hold
            // the result. This also lets pictures of width 0 or height 0 reach it.
            cKXRLESource source{picture.bytes.data(), picture.pitch, picture.width, picture.height, bits, 5, K};
            BlockHolder out;
            uint32_t size = 0;
            ASSERT_TRUE(KXEncodeRLEImageData(source, &out.block, &size));
            const uint8_t* b = KXRLEBytes(out.block);
            uint32_t stored = 0;
            for (uint32_t y = 0; y < c.records.size(); ++y) {
                const cKXRLERow row = KXReadRLERow(b, y);
                EXPECT_EQ(row.lead, std::get<0>(c.records[y])) << "row " << y;
                EXPECT_EQ(row.count, std::get<1>(c.records[y])) << "row " << y;
                EXPECT_EQ(row.noKey, std::get<2>(c.records[y])) << "row " << y;
                stored += row.count;
            }
            // Example: "key inside the span" stores 3 pixels in one row, giving 16 + 8 + 3 = 27
            // bytes at 8 bits and 30 at 16 bits. With height 0 just the 16-byte header is left.
            EXPECT_EQ(size, 16 + 8 * c.rows.size() + stored * (bits / 8));
            ExpectEncoderInvariants(BlockBytes(out.block), picture, K);
        }
    }
}

// Random keyed pictures of odd sizes: encode, check, decode through the
// image, compare with the source.
TEST(RLEImageEncode, RoundTripsOfRandomKeyedPictures)
{
    // The fixed seed makes every run use the same pictures, so a failure can be repeated.
    std::mt19937 random(20240611);
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {3, 5}, {17, 9}, {31, 33}, {64, 1}, {1, 64}, {127, 3}};
    for (uint32_t bits : {8u, 16u}) {
        for (auto [w, h] : sizes) {
            // The two ends are exact cases: a share of 0 puts no key pixel in the picture and 100
            // leaves nothing else, because the remainder drawn below is between 0 and 99.
            for (uint32_t keyShare : {0u, 30u, 50u, 90u, 100u}) {
                SCOPED_TRACE(testing::Message() << bits << " bits " << w << "x" << h << " keyed " << keyShare << "%");
                const uint32_t key = bits == 16 ? 0x7C1F : 0xE3;
                Picture picture(w, h, bits);
                for (uint32_t y = 0; y < h; ++y) {
                    for (uint32_t x = 0; x < w; ++x) {
                        uint32_t v = random() & (bits == 16 ? 0xFFFF : 0xFF);
                        // A random value that happens to equal the key is moved to its neighbour,
                        // such as 0x7C1F to 0x7C1E. Otherwise a picture with share 0 could still
                        // contain transparent pixels.
                        if (v == key)
                            v ^= 1;
                        picture.Set(x, y, random() % 100 < keyShare ? key : v);
                    }
                }
                PictureBuffer source(picture, bits == 16 ? 5 : 3, key);
                cKXRLEImage image;
                // EncodeRect keeps the new block in the image, where Encode would hand it to the
                // caller.
                ASSERT_TRUE(image.EncodeRect(&source));
                ASSERT_NE(image.GetData(), nullptr);
                const std::vector<uint8_t> bytes = BlockBytes(image.GetData());
                ExpectEncoderInvariants(bytes, picture, key);
                ASSERT_TRUE(KXCheckRLEImageData(bytes.data(), bytes.size()));
                EXPECT_EQ(image.GetKeyValue(), key);
                for (uint32_t y = 0; y < h; ++y) {
                    for (uint32_t x = 0; x < w; ++x) {
                        // Columns outside the span answer the key value, which is what the source
                        // holds there, so the whole picture can be compared without looking at the
                        // records.
                        ASSERT_EQ(image.GetPixel(x, y), picture.Get(x, y)) << x << "," << y;
                        ASSERT_EQ(image.IsTransparentAt(x, y), picture.Get(x, y) == key);
                    }
                }
                // Copy in, copy out: the same bytes.
                cKXRLEImage copy;
                ASSERT_TRUE(copy.SetData(const_cast<cKXRLEImageData*>(image.GetData()), false));
                BlockHolder again;
                uint32_t size = 0;
                // The copy handed out belongs to the caller, hence the holder; the image keeps its
                // own block.
                ASSERT_TRUE(copy.GetDataCopy(&again.block, &size));
                EXPECT_EQ(BlockBytes(again.block), bytes);
                EXPECT_EQ(size, bytes.size());
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Sources the block cannot describe.

TEST(RLEImageEncode, RefusesSourcesOfOtherDepthsAndSizes)
{
    for (uint32_t bits : {4u, 24u, 32u}) {
        // Picture works in whole bytes per pixel, so the 4-bit case borrows an 8-bit picture and
        // only its buffer claims a depth of 4.
        Picture picture(4, 4, bits == 4 ? 8 : bits);
        PictureBuffer source(picture, bits == 32 ? 14 : 0, 0);
        source.mFormat.bitsPerPixel = bits;
        cKXRLEImage image;
        cKXRLEImageData* out = nullptr;
        // An arbitrary starting value, to show that a refused Encode leaves the size alone.
        // GetDataCopy behaves differently and sets it to 0 when it has nothing to copy.
        uint32_t size = 77;
        EXPECT_FALSE(image.Encode(&source, &out, &size)) << bits;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(size, 77u);
        EXPECT_EQ(source.mLocks, 0) << "the source is unlocked again";
    }
    Picture small(2, 2, 16);
    // The first two sizes are each one past a limit: the count has 15 bits, so the width ends at
    // 32767, and the height field has 16, so it ends at 65535. The third breaks both limits.
    for (auto [w, h] : {std::pair{32768u, 1u}, {1u, 65536u}, {40000u, 70000u}}) {
        // The picture behind the claimed size is only 2 x 2, so the size has to be refused before
        // any pixel is read.
        PictureBuffer source(small, 7, 0);
        source.mWidth = w;
        source.mHeight = h;
        cKXRLEImage image;
        cKXRLEImageData* out = nullptr;
        uint32_t size = 0;
        EXPECT_FALSE(image.Encode(&source, &out, &size)) << w << "x" << h;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(source.mLocks, 0);
    }
}

TEST(RLEImageEncode, RefusesABlockBeyondTheSizeField)
{
    // 32767 x 65535 opaque 16-bit pixels need more than 4 GiB; one row read
    // again for every row (pitch 0) stands for the whole source.
    std::vector<uint16_t> row(kKXRLEMaxWidth, 0x1234);
    row[1] = 0;  // a key pixel inside the span ends the no-key scan early
    // The pixels alone take 32767 * 65535 * 2 = 4,294,770,690 bytes, which still fits in 32 bits.
    // The header and records add 524,296 and bring the total to 4,295,294,986, past 4,294,967,296.
    // A size check that forgets the records, or adds in 32 bits, would let this through.
    cKXRLESource source{row.data(), 0, kKXRLEMaxWidth, kKXRLEMaxHeight, 16, 7, 0};
    cKXRLEImageData* out = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(KXEncodeRLEImageData(source, &out, &size));
    EXPECT_EQ(out, nullptr);
    // The same rows at 8 bits fit.
    std::vector<uint8_t> narrow(kKXRLEMaxWidth, 0x12);
    narrow[1] = 0;
    // Two rows are enough here: 16 for the header, 16 for the records and 65,534 pixel bytes make
    // 65,566. Pitch 0 again reads the one row twice.
    cKXRLESource fits{narrow.data(), 0, kKXRLEMaxWidth, 2, 8, 3, 0};
    BlockHolder ok;
    ASSERT_TRUE(KXEncodeRLEImageData(fits, &ok.block, &size));
    EXPECT_EQ(size, 16 + 16 + 2 * kKXRLEMaxWidth);
}

TEST(RLEImageEncode, ASourceThatCannotBeLockedLeavesNoBlock)
{
    Picture picture(3, 3, 16);
    PictureBuffer source(picture, 5, 0);
    cKXRLEImage image;
    // First gives the image a block, so that the two failing calls below can be told apart by what
    // they do to it.
    ASSERT_TRUE(image.EncodeRect(&source));
    ASSERT_TRUE(image.CheckReady());
    source.mRefuseLock = true;
    cKXRLEImageData* out = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(image.Encode(&source, &out, &size));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(image.CheckReady()) << "Encode leaves the held block alone";
    // EncodeRect replaces the held block, and a failure still drops the old one: afterwards the
    // image is empty and reports width 0.
    EXPECT_FALSE(image.EncodeRect(&source));
    EXPECT_FALSE(image.CheckReady());
    EXPECT_EQ(image.GetWidth(), 0u);
}

// ---------------------------------------------------------------------------
// Reading blocks from outside.

std::vector<uint8_t> GoodBlock()
{
    // 3 x 2, 16-bit: row 0 lead 1 count 2, row 1 lead 0 count 1.
    return {0x26, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x80, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x80,
            0x11, 0x11, 0x22, 0x22, 0x33, 0x33};
}

// One damaged block together with the number of bytes the checker is told about.
struct MalformedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t available;  // 0: the bytes' own length
};

// Overwrites bytes in a copy, starting at offset at; the values must fit inside the block. In
// GoodBlock the size is at 0, width at 4, height at 6, depth code at 8, format code at 10 and
// transparent value at 12. The row records start at 16 and 24, each with first, then lead at +4
// and count at +6. Pixels start at 32.
std::vector<uint8_t> Patched(std::vector<uint8_t> b, size_t at, std::initializer_list<uint8_t> values)
{
    for (uint8_t v : values)
        b[at++] = v;
    return b;
}

TEST(RLEImageData, MalformedBlocksAreRefused)
{
    const std::vector<uint8_t> good = GoodBlock();
    ASSERT_TRUE(KXCheckRLEImageData(good.data(), good.size()));
    // Grows the block from 38 to 39 bytes and raises its size field to match. The size may exceed
    // what the rows need, but not the bytes at hand.
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    trailing[0] = static_cast<uint8_t>(trailing.size());
    EXPECT_TRUE(KXCheckRLEImageData(trailing.data(), trailing.size())) << "spare bytes after the pixels";

    // Several cases aim at sums that wrap. Height 0xFFFF puts the pixels at 16 + 8 * 65535 =
    // 524,296, which cut to 16 bits is 8 and looks harmless. First 0xFFFFFFFF plus count 1 is 0 in
    // 32 bits, and lead 0xFFFF plus count 1 is 0 in 16 bits. The last case leaves 5 pixel bytes,
    // two whole pixels and a half, while row 1 needs the third.
    const MalformedCase cases[] = {
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 15), 0},
        {"size below the header", Patched(good, 0, {15, 0, 0, 0}), 0},
        {"size beyond the data", Patched(good, 0, {0x27, 0, 0, 0}), 0},
        {"size far beyond the data", Patched(good, 0, {0xFF, 0xFF, 0xFF, 0xFF}), 0},
        {"data cut short", good, good.size() - 1},
        {"depth code 0", Patched(good, 8, {0, 0}), 0},
        {"depth code 7", Patched(good, 8, {7, 0}), 0},
        {"rows beyond the size", Patched(good, 6, {0x10, 0}), 0},
        {"height beyond 16-bit size", Patched(good, 6, {0xFF, 0xFF}), 0},
        {"span beyond the pixels", Patched(good, 24, {0x02, 0, 0, 0, 0, 0, 0x02, 0}), 0},
        {"first far beyond the pixels", Patched(good, 24, {0xFF, 0xFF, 0xFF, 0xFF}), 0},
        {"count beyond the pixels", Patched(good, 22, {0x7F, 0x7F}), 0},
        {"span beyond the width", Patched(good, 20, {0x02, 0x00}), 0},
        {"lead beyond the width", Patched(good, 28, {0xFF, 0xFF}), 0},
        {"16-bit pixel cut in half", Patched(std::vector<uint8_t>(good.begin(), good.end() - 1), 0, {0x25}), 0},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t available = c.available != 0 ? c.available : c.bytes.size();
        // A copy of exactly the available bytes, so a read beyond them is caught.
        std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.begin() + std::min(available, c.bytes.size()));
        EXPECT_FALSE(KXCheckRLEImageData(exact.data(), exact.size()));
    }
    // A null pointer is refused whatever length comes with it.
    EXPECT_FALSE(KXCheckRLEImageData(nullptr, 100));
}

TEST(RLEImageData, SetDataRefusesABlockThatDoesNotHoldTogether)
{
    cKXRLEImage image;
    BlockHolder good;
    good.block = BlockFromBytes(GoodBlock());
    ASSERT_TRUE(image.SetData(good.block, false));
    // One block each with an unknown depth code, with lead 2 + count 2 in a row 3 wide, and with a
    // size field smaller than the header.
    const std::vector<uint8_t> bads[] = {Patched(GoodBlock(), 8, {7, 0}), Patched(GoodBlock(), 20, {0x02, 0x00}),
                                         Patched(GoodBlock(), 0, {8, 0, 0, 0})};
    for (const std::vector<uint8_t>& bad : bads) {
        BlockHolder holder;
        holder.block = BlockFromBytes(bad);
        EXPECT_FALSE(image.SetData(holder.block, false));
        // Refusal must leave ownership untouched even when adoption was asked for: holder still
        // frees the block at the end of the loop, which would be a second free if the image had
        // taken it.
        EXPECT_FALSE(image.SetData(holder.block, true)) << "refused blocks stay with the caller";
        EXPECT_EQ(BlockBytes(image.GetData()), GoodBlock()) << "the image keeps what it had";
    }
}

// ---------------------------------------------------------------------------
// The image object.

TEST(RLEImageObject, SetDataCopiesAdoptsReplacesAndDetaches)
{
    cKXRLEImage image;
    // The second argument decides about ownership: false copies the block, true takes over the
    // pointer. Null is therefore an error for the first and means "let go" for the second, as
    // shown further down.
    EXPECT_FALSE(image.SetData(nullptr, false)) << "nothing to copy";

    // A copy: the caller keeps its own block.
    BlockHolder mine;
    mine.block = BlockFromBytes(GoodBlock());
    ASSERT_TRUE(image.SetData(mine.block, false));
    EXPECT_NE(image.GetData(), mine.block);
    EXPECT_EQ(image.GetKeyValue(), 0u);
    EXPECT_EQ(*image.GetRectPtr(), (cKXRect{0, 0, 3, 2}));

    // Adopting replaces the copy, which the image frees (the leak checker
    // sees it otherwise).
    cKXRLEImageData* adopted = BlockFromBytes(Patched(GoodBlock(), 12, {0x34, 0x12}));
    ASSERT_TRUE(image.SetData(adopted, true));
    EXPECT_EQ(image.GetData(), adopted);
    // Key value and colour key record are both loaded from the transparent value in the block's
    // header.
    EXPECT_EQ(image.GetKeyValue(), 0x1234u);
    EXPECT_EQ(image.GetColorKeyPtr()->low, 0x1234u);

    // Adopting the held block again keeps it.
    ASSERT_TRUE(image.SetData(adopted, true));
    EXPECT_EQ(image.GetData(), adopted);

    // A lent block is detached, not freed: the lender frees it.
    ASSERT_TRUE(image.SetData(nullptr, true));
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_FALSE(image.CheckReady());
    EXPECT_EQ(image.GetKeyValue(), 0x1234u) << "detaching leaves the key";
    EXPECT_EQ(*image.GetRectPtr(), (cKXRect{0, 0, 3, 2})) << "and the rect";
    KXFreeRLEImageData(adopted);

    // An adopted block is freed with the image.
    {
        cKXRLEImage scoped;
        ASSERT_TRUE(scoped.SetData(BlockFromBytes(GoodBlock()), true));
    }
    // And by Shutdown / Free.
    ASSERT_TRUE(image.SetData(BlockFromBytes(GoodBlock()), true));
    EXPECT_TRUE(image.Shutdown());
    EXPECT_FALSE(image.CheckReady());
    // After Shutdown the image is empty but still usable and can take another block.
    ASSERT_TRUE(image.SetData(BlockFromBytes(GoodBlock()), true));
    EXPECT_TRUE(image.Free());
    EXPECT_EQ(image.GetData(), nullptr);
}

TEST(RLEImageObject, PixelLookupAndStores)
{
    cKXRLEImage image;
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFFFFFFFu) << "without a block: the initial key value";
    image.SetPixel(0, 0, 5);  // nothing to change

    // The patched transparent value equals the second pixel of row 0, so this block has a key
    // pixel stored inside a span as well as columns that are left out.
    ASSERT_TRUE(image.SetData(BlockFromBytes(Patched(GoodBlock(), 12, {0x22, 0x22})), true));
    // Row 0: lead 1, pixels 0x1111 0x2222 (0x2222 is the key); row 1: 0x3333.
    EXPECT_EQ(image.GetPixel(0, 0), 0x2222u);  // left of the span: the key value
    EXPECT_EQ(image.GetPixel(1, 0), 0x1111u);
    EXPECT_EQ(image.GetPixel(2, 0), 0x2222u);
    EXPECT_EQ(image.GetPixel(0, 1), 0x3333u);
    EXPECT_EQ(image.GetPixel(1, 1), 0x2222u);  // right of the span
    EXPECT_EQ(image.GetPixel(3, 0), 0x2222u);  // outside the image
    EXPECT_EQ(image.GetPixel(0, 2), 0x2222u);
    EXPECT_EQ(image.GetPixel(-1, 0), 0x2222u);  // negative is outside
    EXPECT_EQ(image.GetPixel(0, -1), 0x2222u);
    EXPECT_TRUE(image.IsTransparentAt(0, 0));
    EXPECT_FALSE(image.IsTransparentAt(1, 0));
    EXPECT_FALSE(image.IsTransparentAt(0, 1));

    const std::vector<uint8_t> before = BlockBytes(image.GetData());
    // Covers both sides of a span and each way of leaving the image. The format has no room for a
    // pixel outside a span, so these stores are dropped.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {3, 0}, {-1, 0}, {0, -5}, {0, 2}})
        image.SetPixel(x, y, 0xBEEF);
    EXPECT_EQ(BlockBytes(image.GetData()), before) << "stores outside every span change nothing";
    // Only the low 16 bits reach the pixel: 0x1ABCD is stored as 0xABCD.
    image.SetPixel(2, 0, 0x1ABCD);
    EXPECT_EQ(image.GetPixel(2, 0), 0xABCDu);
    std::vector<uint8_t> after = before;
    // Pixels start at 16 + 2 * 8 = 32. Column 2 minus lead 1 is the second pixel of row 0, whose
    // first is 0, so its two bytes are at 34 and 35.
    after[34] = 0xCD;
    after[35] = 0xAB;
    EXPECT_EQ(BlockBytes(image.GetData()), after) << "little-endian, records and no-key bits untouched";

    // 8-bit blocks store and answer one byte.
    Picture picture(2, 1, 8);
    picture.SetRow(0, {0x40, 0x41});
    PictureBuffer source(picture, 3, 0);
    ASSERT_TRUE(image.EncodeRect(&source));
    // Both pixels differ from key 0 and are therefore stored, so column 1 can be written. 0x1FF is
    // cut to 0xFF, and the neighbour checked below shows that a single byte was written.
    image.SetPixel(1, 0, 0x1FF);
    EXPECT_EQ(image.GetPixel(1, 0), 0xFFu);
    EXPECT_EQ(image.GetPixel(0, 0), 0x40u);
    EXPECT_EQ(image.GetBitsPerPixel(), 16u) << "whatever the depth code";
    EXPECT_EQ(image.GetBytesPerPixel(), 2u);
}

TEST(RLEImageObject, ColourKeyOperations)
{
    cKXRLEImage image;
    EXPECT_EQ(image.GetKeyValue(), 0xFFFFFFFFu);
    // The image holds two keys, the key value and the colour key record, and they start out
    // different: all ones in one, a low word of 0 in the other.
    EXPECT_EQ(*image.GetColorKeyPtr(), (cKXColorKeyRecord{0, 0, 2}));
    EXPECT_TRUE(image.IsColorKeyed());

    image.SetColorKey(0x7C1F);
    EXPECT_EQ(image.GetKeyValue(), 0x7C1Fu);
    uint32_t value = 0;
    EXPECT_TRUE(image.GetColorKeyValue(&value));
    EXPECT_EQ(value, 0x7C1Fu);

    const cKXColorKeyRecord other{0x1234, 0x99, 0x10};
    // Writes only the record; the key value set by SetColorKey is unaffected. Code that needs both
    // to agree has to set both.
    image.SetColorKeyRecord(&other);
    cKXColorKeyRecord record;
    image.GetColorKeyRecord(&record);
    EXPECT_EQ(record, (cKXColorKeyRecord{0x1234, 0, 2})) << "only the first word is copied";
    EXPECT_EQ(image.GetKeyValue(), 0x7C1Fu) << "the key value drawing uses stays";

    // The one call here that resets both keys, to 0.
    image.ClearColorKey();
    EXPECT_EQ(image.GetKeyValue(), 0u);
    EXPECT_EQ(image.GetColorKeyPtr()->low, 0u);
    EXPECT_TRUE(image.IsColorKeyed()) << "keying stays on";
}

TEST(RLEImageObject, SizeAndFormatAnswers)
{
    cKXRLEImage image;
    EXPECT_FALSE(image.CheckReady());
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(image.GetHeight(), 0u);
    // Four bytes are counted on top of the block, so an empty image answers 4 and one holding
    // GoodBlock 38 + 4.
    EXPECT_EQ(image.GetMemorySize(), 4u);
    cKXPixelFormat format(7);
    EXPECT_EQ(image.GetPixelFormat(&format), &format);
    EXPECT_EQ(format, cKXPixelFormat());
    // A non-null marker that is never dereferenced. It shows that a failed GetDataCopy writes null
    // and a size of 0 over whatever the caller passed in.
    cKXRLEImageData* none = reinterpret_cast<cKXRLEImageData*>(1);
    uint32_t size = 9;
    EXPECT_FALSE(image.GetDataCopy(&none, &size));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(size, 0u);

    ASSERT_TRUE(image.SetData(BlockFromBytes(GoodBlock()), true));
    EXPECT_TRUE(image.CheckReady());
    EXPECT_EQ(image.GetWidth(), 3u);
    EXPECT_EQ(image.GetHeight(), 2u);
    EXPECT_EQ(image.GetMemorySize(), 38u + 4);
    image.GetPixelFormatOut(&format);
    EXPECT_EQ(format, cKXPixelFormat(7, 16));
    cKXRect rect;
    image.GetRect(&rect);
    EXPECT_EQ(rect, (cKXRect{0, 0, 3, 2}));

    // The format code is read back as a signed 16-bit value.
    ASSERT_TRUE(image.SetData(BlockFromBytes(Patched(GoodBlock(), 10, {0xFF, 0xFF})), true));
    image.GetPixelFormat(&format);
    // 0xFFFF is -1 as a signed 16-bit value and widens to 0xFFFFFFFF, not to 0x0000FFFF.
    EXPECT_EQ(format, cKXPixelFormat(0xFFFFFFFF, 0));
}

TEST(RLEImageObject, ConvertsBetween555And565)
{
    // 2 x 1 16-bit, code 5, pixels 0x7FFF and 0x03E0, key 0x7C1F.
    Picture picture(2, 1, 16);
    picture.SetRow(0, {0x7FFF, 0x03E0});
    PictureBuffer source(picture, 5, 0x7C1F);
    cKXRLEImage image;
    ASSERT_TRUE(image.EncodeRect(&source));

    ASSERT_TRUE(image.ConvertFormat(5, 7));
    // Red and green move up one bit, blue stays, and the new lowest green bit is 0: 0x7FFF becomes
    // 0xFFC0 | 0x1F = 0xFFDF. In the same way 0x03E0 becomes 0x07C0, and the key 0x7C1F becomes
    // 0xF81F.
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFDFu);
    EXPECT_EQ(image.GetPixel(1, 0), 0x07C0u);
    cKXPixelFormat format;
    image.GetPixelFormat(&format);
    EXPECT_EQ(format.code, 7u);
    EXPECT_EQ(KXReadRLEHeader(KXRLEBytes(image.GetData())).formatCode, 7);
    EXPECT_EQ(KXReadRLEHeader(KXRLEBytes(image.GetData())).transparent, 0x7C1F) << "the header's value stays";
    EXPECT_EQ(image.GetKeyValue(), 0xF81Fu) << "the key value follows the pixels";

    // White in 5:6:5 has the lowest green bit set. The way back drops that bit, so the result is
    // 0x7FFF and not a value with a stray bit in blue.
    image.SetPixel(0, 0, 0xFFFF);
    ASSERT_TRUE(image.ConvertFormat(7, 5));
    EXPECT_EQ(image.GetPixel(0, 0), 0x7FFFu);
    EXPECT_EQ(image.GetKeyValue(), 0x7C1Fu);

    // Taken once for the whole group: neither the conversion to the same format nor the refused
    // ones may change a byte.
    const std::vector<uint8_t> before = BlockBytes(image.GetData());
    EXPECT_TRUE(image.ConvertFormat(5, 5));
    EXPECT_FALSE(image.ConvertFormat(5, 6)) << "only 5:5:5 and 5:6:5";
    EXPECT_FALSE(image.ConvertFormat(8, 7));
    EXPECT_FALSE(image.ConvertFormat(5, 1)) << "no display system, no display format";
    EXPECT_EQ(BlockBytes(image.GetData()), before);

    uint16_t pixel = 0x7FFF;
    // Converts a single value in place, under the same rules for the two codes as ConvertFormat.
    EXPECT_TRUE(image.ConvertPixel(&pixel, 5, 7));
    EXPECT_EQ(pixel, 0xFFDF);
    EXPECT_TRUE(image.ConvertPixel(&pixel, 7, 5));
    EXPECT_EQ(pixel, 0x7FFF);
    EXPECT_TRUE(image.ConvertPixel(&pixel, 7, 7));
    EXPECT_FALSE(image.ConvertPixel(&pixel, 6, 7));

    // 8-bit blocks are left as they are.
    Picture bytes(2, 1, 8);
    bytes.SetRow(0, {0x10, 0x20});
    PictureBuffer eight(bytes, 3, 0);
    ASSERT_TRUE(image.EncodeRect(&eight));
    const std::vector<uint8_t> eightBefore = BlockBytes(image.GetData());
    // True here means that nothing stands in the way, not that pixels have changed.
    EXPECT_TRUE(image.ConvertFormat(5, 7));
    EXPECT_EQ(BlockBytes(image.GetData()), eightBefore);

    image.Shutdown();
    EXPECT_FALSE(image.ConvertFormat(5, 7)) << "no block";
}

TEST(RLEImageObject, InterfacesAndReferenceCounting)
{
    // A new image starts with no counted reference. The three successful queries below take one
    // each, which is where the results 2, 1 and 0 of the releases come from.
    cKXInterface* created = KXCreateRLEImage();
    ASSERT_NE(created, nullptr);
    auto* imageInterface = static_cast<cKXRLEImageInterface*>(created);

    cKXBuffer* view = nullptr;
    ASSERT_TRUE(KXQuery(imageInterface, kKXIIDBuffer, &view));
    // The buffer view is a separate interface of the same object, reached through GetOuter.
    // Queries must lead from one to the other and back to the same pointers.
    EXPECT_EQ(view, imageInterface->GetOuter());
    cKXRLEImageInterface* again = nullptr;
    ASSERT_TRUE(KXQuery(view, kKXIIDRLEImage, &again));
    EXPECT_EQ(again, imageInterface);
    cKXBuffer* base = nullptr;
    ASSERT_TRUE(KXQuery(view, kKXIIDUnknown, &base));
    EXPECT_EQ(base, view);
    // A recognisable value to show that a failed query leaves the output pointer as it was.
    void* untouched = &base;
    EXPECT_FALSE(view->QueryInterface(KXIID{0x12345678}, &untouched));
    EXPECT_EQ(untouched, &base);

    EXPECT_EQ(imageInterface->SetFlag(3), 3);
    EXPECT_FALSE(imageInterface->ReservedCall(1, 2));
    EXPECT_FALSE(view->ReservedCall(1, 2));
    ASSERT_TRUE(imageInterface->SetData(BlockFromBytes(GoodBlock()), true));

    // Three references taken above; the last release destroys the object and
    // its block (the leak checker sees it otherwise).
    EXPECT_EQ(view->Release(), 2u);
    EXPECT_EQ(again->Release(), 1u);
    // The object is gone after this release, and with it each of the four pointers to it.
    EXPECT_EQ(base->Release(), 0u);

    // An image nobody counted goes with its first release.
    cKXInterface* loose = KXCreateRLEImage();
    static_cast<cKXRLEImageInterface*>(loose)->SetData(BlockFromBytes(GoodBlock()), true);
    // The count is already 0 here, so the release must destroy the image and answer 0 instead of
    // counting below zero.
    EXPECT_EQ(loose->Release(), 0u);
}


// The slot of a virtual operation in its class's primary table (Itanium C++
// ABI: a pointer to a virtual member holds 1 + the slot's byte offset).
template <class F>
ptrdiff_t SlotOf(F function)
{
    // Such a pointer consists of two words: the table offset plus 1, and an adjustment of the
    // object pointer, which is not needed here.
    ptrdiff_t words[2];
    static_assert(sizeof(function) == sizeof(words));
    std::memcpy(words, &function, sizeof(words));
    // With 8-byte entries the third slot is stored as 1 + 16 = 17, and (17 - 1) / 8 gives index 2.
    return (words[0] - 1) / static_cast<ptrdiff_t>(sizeof(void*));
}

TEST(RLEImageObject, TheBufferViewEndsWithTwoRefusingOperationsAfterItsDestructor)
{
    // The buffer table's last operation, then the destructor's two entries.
    const ptrdiff_t last = SlotOf(&cKXBuffer::CountDifferentSecondPixels);
    // The destructor occupies last + 1 and last + 2, so the two extra operations follow at + 3 and
    // + 4. Adding a virtual operation to either class in front of them shifts these numbers and
    // breaks the layout this test pins down.
    EXPECT_EQ(SlotOf(&cKXRLEImage::ReservedViewCall1), last + 3);
    EXPECT_EQ(SlotOf(&cKXRLEImage::ReservedViewCall2), last + 4);
    cKXRLEImage image;
    EXPECT_FALSE(image.ReservedViewCall1());
    EXPECT_FALSE(image.ReservedViewCall2());
}

// Colours and conversions "of the display" come from the running display
// system; here a 5:5:5 display, so that they differ from the 5:6:5 blocks.
class RLEImageOnDisplay : public travonel_test::cDisplayTest {
protected:
    // The masks describe 5 bits for each colour and leave the top bit unused. They are in place
    // before a test calls Start, which is why Start is left to the tests.
    void SetUp() override
    {
        cDisplayTest::SetUp();
        mMachine.redMask16 = 0x7C00;
        mMachine.greenMask16 = 0x03E0;
        mMachine.blueMask16 = 0x001F;
    }
    cKXRLEImage mImage;
};

TEST_F(RLEImageOnDisplay, ConvertsToTheDisplaysFormat)
{
    ASSERT_TRUE(Start());
    cKXPixelFormat display;
    mDisplay->GetPixelFormat(&display);
    // Guards the rest of the test: if the display had the blocks' own code 7, converting to it
    // would change nothing.
    ASSERT_EQ(display.code, 5u);

    ASSERT_TRUE(mImage.SetData(BlockFromBytes(GoodBlock()), true));  // code 7
    // Column 0 lies left of row 0's span, so this read and the one after the conversion both give
    // the key value, which has to be converted along with the pixels.
    const uint16_t before = static_cast<uint16_t>(mImage.GetPixel(0, 0));
    // Target code 1 stands for whatever format the display has; it is resolved to the real code
    // before the header is written.
    ASSERT_TRUE(mImage.ConvertFormat(7, 1));
    EXPECT_EQ(KXReadRLEHeader(KXRLEBytes(mImage.GetData())).formatCode, 5) << "the display's code, not 1";
    EXPECT_EQ(mImage.GetPixel(0, 0), KXConvertRLEPixel(before, 7));
    const std::vector<uint8_t> converted = BlockBytes(mImage.GetData());
    EXPECT_TRUE(mImage.ConvertFormat(5, 1)) << "already in the display's format";
    EXPECT_EQ(BlockBytes(mImage.GetData()), converted);

    uint16_t pixel = 0xFFFF;
    // From 5:6:5 to the display's 5:5:5, 0xFFFF becomes 0x7FFF. The second call starts from code
    // 5, which already is the display's, so the value stays.
    EXPECT_TRUE(mImage.ConvertPixel(&pixel, 7, 1));
    EXPECT_EQ(pixel, 0x7FFF);
    EXPECT_TRUE(mImage.ConvertPixel(&pixel, 5, 1));
    EXPECT_EQ(pixel, 0x7FFF);

    Stop();
    // Code 1 can no longer be resolved, so even a block already in code 5 is refused, where the
    // same call succeeded while the display ran.
    EXPECT_FALSE(mImage.ConvertFormat(5, 1)) << "the display system is gone";
    EXPECT_FALSE(mImage.ConvertPixel(&pixel, 7, 1));
}

TEST_F(RLEImageOnDisplay, AnswersColoursAndPackingOfTheDisplay)
{
    ASSERT_TRUE(Start());
    // The colour operations are called through the buffer interface, the way code that knows only
    // cKXBuffer would reach them.
    cKXBuffer& view = mImage;
    // Full red keeps its top 5 bits, 31, and moves to bits 10 to 14: 31 * 1024 = 0x7C00.
    EXPECT_EQ(view.RGBToPixel(255, 0, 0), 0x7C00u);
    EXPECT_EQ(view.RGBToPixel(0, 255, 0), mDisplay->RGBToPixel(0, 255, 0));
    uint16_t out = 0;
    EXPECT_TRUE(view.RGBToPixelOut(&out, 0, 0, 255));
    EXPECT_EQ(out, 0x001F);
    uint8_t r = 0, g = 0, b = 0;
    EXPECT_TRUE(view.PixelToRGB(0x03E0, &r, &g, &b));
    // A full 5-bit green of 31 comes back as 255, not as 31 * 8 = 248.
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(uint8_t{0}, uint8_t{255}, uint8_t{0}));
    cKXBuffer* displayBuffer = mDisplay->GetGraphicsSystem()->GetBuffer();
    EXPECT_NE(view.GetPackFunction(), nullptr);
    // The image passes on the display buffer's own packing functions, which for this display are
    // those of code 5, although the image holds no block at all.
    EXPECT_EQ(view.GetPackFunction(), displayBuffer->GetPackFunction());
    EXPECT_EQ(view.GetUnpackFunction(), displayBuffer->GetUnpackFunction());
    EXPECT_EQ(view.GetPackFunction(), KXGetPackFunction(5));

    Stop();
    // With the display system stopped, the operation that returns a colour answers 0, those with a
    // result flag answer false, and the function getters answer null, so callers have to check
    // before calling through them.
    EXPECT_EQ(view.RGBToPixel(255, 0, 0), 0u);
    out = 0x1234;
    EXPECT_FALSE(view.RGBToPixelOut(&out, 255, 0, 0));
    EXPECT_FALSE(view.PixelToRGB(0x7C00, &r, &g, &b));
    EXPECT_EQ(view.GetPackFunction(), nullptr);
    EXPECT_EQ(view.GetUnpackFunction(), nullptr);
}

}  // namespace
