/*
 * Checks the compressor object that wraps the LZ codec in blocks: a little-endian total size of
 * four bytes, which counts itself, followed by a quick-mode stream. Pack produces a block the way
 * a caller would, with a buffer of the largest possible size that is then cut to the size
 * reported. The tests compare blocks with the codec's own output, decode them again, and feed in
 * damaged ones. Output sizes start at a value that cannot be right, so a call that forgets to
 * write them is noticed. The last tests cover the reference count and the version text.
 */
#include "foundation/compression/compressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/compression/lz_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stretches of 50 bytes: one of zeros, then two of random values from 0 to 7, and so on, which
// gives the encoder both runs and literals. The fixed seed makes the data repeatable.
Bytes SampleData(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = (i / 50) % 3 == 0 ? 0 : static_cast<uint8_t>(rng() % 8);
    return b;
}

Bytes Pack(cWQCompressor& c, const Bytes& in)
{
    Bytes block(c.GetMaxCompressedSize(static_cast<uint32_t>(in.size())));
    uint32_t size = 0;
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. A refused input reports
    // size 0, so the caller then gets an empty block.
    EXPECT_TRUE(c.Compress(in.data(), static_cast<uint32_t>(in.size()), block.data(), &size));
    block.resize(size);
    return block;
}

TEST(Compressor, BlockIsTheSizePrefixAndAQuickStream)
{
    cWQCompressor c;
    for (size_t n : {0u, 3u, 8u, 1000u, 70000u}) {
        SCOPED_TRACE(n);
        const Bytes in = SampleData(n, static_cast<uint32_t>(n));
        const Bytes block = Pack(c, in);
        // The smallest block is that of an empty input: 4 bytes of prefix, 5 of stream header and
        // 1 stop code.
        ASSERT_GE(block.size(), 10u);
        EXPECT_EQ(c.GetCompressedSize(block.data()), block.size());
        // The top byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or
        // more would be shifted into the sign bit.
        EXPECT_EQ(block[0] | block[1] << 8 | block[2] << 16 | static_cast<uint32_t>(block[3]) << 24, block.size());

        Bytes stream(in.size() * 10 / 9 + 1000);
        const uint32_t quick = 1;
        const int32_t len = WQLZCompress(in.data(), static_cast<int32_t>(in.size()), stream.data(), &quick);
        stream.resize(static_cast<size_t>(len));
        EXPECT_TRUE(Bytes(block.begin() + 4, block.end()) == stream);
        EXPECT_EQ(c.GetUncompressedSize(block.data(), static_cast<uint32_t>(block.size())), n);

        // The filler cannot occur in the sample data, whose values stay below 8, so bytes the
        // decoder leaves unwritten show up in the comparison.
        Bytes out(n, 0xEE);
        uint32_t outSize = 99;
        // An empty block decodes to nothing, which reads as failure.
        EXPECT_EQ(c.Decompress(block.data(), static_cast<uint32_t>(block.size()), out.data(),
                               static_cast<uint32_t>(out.size()), &outSize),
                  n != 0);
        EXPECT_EQ(outSize, n);
        EXPECT_TRUE(out == in);
    }
}

TEST(Compressor, EightBytesGiveTheirExactBlock)
{
    cWQCompressor c;
    const Bytes block = Pack(c, Bytes(8, 0x41));
    // The prefix 13 is 4 bytes plus a stream of 9. After the header with size 8, the code 0x11
    // 0x00 means one literal and then 7 bytes copied from distance 1. The literal 0x41 follows, 1
    // + 7 gives the 8 bytes, and 0xFC stops with no literals left.
    const Bytes expected = {13, 0, 0, 0, 0x10, 0xFB, 0, 0, 8, 0x11, 0x00, 0x41, 0xFC};
    EXPECT_EQ(block, expected);
}

TEST(Compressor, MaxCompressedSize)
{
    cWQCompressor c;
    struct Case {
        uint32_t size;
        uint32_t expected;
    };
    // The bound is size * 10 / 9 + 1000 in 32-bit arithmetic, multiplied first and rounded down: 8
    // gives 80 / 9 = 8, so 1008. For the largest size the product wraps to 4294967286, and the
    // result is 477219587.
    for (const Case k : {Case{0, 1000}, Case{900, 2000}, Case{9, 1010}, Case{8, 1008},
                         Case{0xFFFFFFFFu, 0xFFFFFFFFu * 10u / 9u + 1000u}}) {
        EXPECT_EQ(c.GetMaxCompressedSize(k.size), k.expected) << k.size;
    }
}

TEST(Compressor, RefusesWhatTheSizeFieldCannotHold)
{
    cWQCompressor c;
    std::unique_ptr<uint8_t[]> in(new uint8_t[kWQLZMaxSize + 1]());
    // Far too small for the input, so the refusal has to come before any output. The filler shows
    // that nothing was written.
    Bytes block(16, 0xEE);
    uint32_t outSize = 99;
    // The refusal comes before any byte of source or destination is touched.
    EXPECT_FALSE(c.Compress(in.get(), kWQLZMaxSize + 1, block.data(), &outSize));
    EXPECT_EQ(outSize, 0u);
    EXPECT_EQ(block, Bytes(16, 0xEE));
    // This size would be -1 as the signed size the codec takes, and the source buffer is much
    // shorter than it claims.
    EXPECT_FALSE(c.Compress(in.get(), 0xFFFFFFFFu, block.data(), &outSize));
    EXPECT_FALSE(c.Compress(nullptr, 10, block.data(), &outSize));
    EXPECT_FALSE(c.Compress(in.get(), 10, nullptr, &outSize));

    // The largest size that the stream's three-byte size field can hold must still be accepted, so
    // the limit is checked from both sides.
    Bytes big(c.GetMaxCompressedSize(kWQLZMaxSize));
    ASSERT_TRUE(c.Compress(in.get(), kWQLZMaxSize, big.data(), &outSize));
    EXPECT_EQ(c.GetUncompressedSize(big.data(), outSize), kWQLZMaxSize);
}

TEST(Compressor, MalformedBlocksAreRefused)
{
    cWQCompressor c;
    const Bytes in = SampleData(2000, 7);
    const Bytes good = Pack(c, in);
    // Takes the block by value, so each case changes its own copy and the good block stays intact
    // for the final decode.
    auto withPrefix = [](Bytes b, uint32_t total) {
        b[0] = static_cast<uint8_t>(total);
        b[1] = static_cast<uint8_t>(total >> 8);
        b[2] = static_cast<uint8_t>(total >> 16);
        b[3] = static_cast<uint8_t>(total >> 24);
        return b;
    };
    struct Case {
        const char* name;
        Bytes block;
        uint32_t capacity;
    };
    const uint32_t g = static_cast<uint32_t>(good.size());
    // Each case breaks one thing. The prefix may be missing, smaller than itself, or disagree with
    // the block by one byte either way; the destination may be one byte short. In "bad stream" the
    // prefix is right, but the first code copies 3 bytes from distance 1 before any output exists.
    std::vector<Case> cases = {
        {"empty", {}, 2000},
        {"prefix only", {10, 0, 0, 0}, 2000},
        {"short prefix", {10, 0}, 2000},
        {"prefix below 4", withPrefix(good, 3), 2000},
        {"prefix beyond the block", withPrefix(good, g + 1), 2000},
        {"prefix cuts the stream", withPrefix(good, g - 1), 2000},
        {"block cut", Bytes(good.begin(), good.end() - 1), 2000},
        {"destination too small", good, 1999},
        {"bad stream", {11, 0, 0, 0, 0x10, 0xFB, 0, 0, 3, 0x00, 0x00}, 2000},
        {"unknown tag", {13, 0, 0, 0, 0x12, 0xFB, 0, 0, 3, 0xFF, 1, 2, 3}, 2000},
    };
    // Each fixture as the stream of a block.
    const std::filesystem::path dir = std::filesystem::path(TRAVONEL_FIXTURES) / "malformed";
    for (const char* name : {"lz_truncated.bin", "lz_bad_distance.bin", "lz_overrun.bin"}) {
        std::ifstream f(dir / name, std::ios::binary);
        Bytes stream((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // A fixture that could not be opened reads as empty, and its block would then be refused
        // for the wrong reason.
        ASSERT_FALSE(stream.empty()) << name;
        // The prefix matches the stream's real length, so the refusal must come from the codes
        // inside.
        Bytes block = withPrefix(Bytes(4), static_cast<uint32_t>(stream.size() + 4));
        block.insert(block.end(), stream.begin(), stream.end());
        cases.push_back({name, block, 2000});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Exact-size copies, so any read past the end is caught.
        std::unique_ptr<uint8_t[]> block(new uint8_t[std::max<size_t>(k.block.size(), 1)]);
        std::copy(k.block.begin(), k.block.end(), block.get());
        // Allocated at exactly the stated capacity, so a write past the end is caught too.
        std::unique_ptr<uint8_t[]> out(new uint8_t[k.capacity]);
        uint32_t outSize = 99;
        EXPECT_FALSE(
            c.Decompress(block.get(), static_cast<uint32_t>(k.block.size()), out.get(), k.capacity, &outSize));
        EXPECT_EQ(outSize, 0u);
    }
    Bytes out(2000);
    EXPECT_FALSE(c.Decompress(nullptr, 100, out.data(), 2000, nullptr));
    // The output size pointer is optional. This success also shows that the call above failed
    // because of its null source and not because of the missing pointer.
    EXPECT_TRUE(c.Decompress(good.data(), g, out.data(), 2000, nullptr));
    EXPECT_TRUE(out == in);
}

TEST(Compressor, UncompressedSizeOfShortOrForeignBlocksIsZero)
{
    cWQCompressor c;
    struct Case {
        Bytes block;
        uint32_t expected;
    };
    // Only the header is read: the first two blocks contain no codes at all and still report a
    // size, so a size here does not mean that the block decodes. The size is big-endian, straight
    // after the 10 FB tag or after three skipped bytes with 11 FB. The prefix must therefore cover
    // at least 4 + 5 = 9 or 4 + 8 = 12 bytes.
    const Case cases[] = {
        {{9, 0, 0, 0, 0x10, 0xFB, 1, 2, 3}, 0x010203},
        {{12, 0, 0, 0, 0x11, 0xFB, 1, 2, 3, 4, 5, 6}, 0x040506},
        {{8, 0, 0, 0, 0x10, 0xFB, 1, 2, 3}, 0},       // prefix leaves the size out
        {{12, 0, 0, 0, 0x11, 0xFB, 1, 2, 3, 4, 5}, 0},  // prefix beyond the block
        {{12, 0, 0, 0, 0x10, 0xFC, 1, 2, 3, 4, 5, 6}, 0},  // not a stream the decoder takes
        {{12, 0, 0, 0, 0x13, 0xFB, 1, 2, 3, 4, 5, 6}, 0},
        {{3, 0, 0, 0}, 0},
        {{9, 0}, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.GetUncompressedSize(k.block.data(), static_cast<uint32_t>(k.block.size())), k.expected);
    EXPECT_EQ(c.GetUncompressedSize(nullptr, 12), 0u);
    EXPECT_EQ(c.GetCompressedSize(nullptr), 0u);
}

TEST(Compressor, InterfaceAndCount)
{
    auto* c = new cWQCompressor;
    void* p = nullptr;
    EXPECT_FALSE(c->QueryInterface(KXIID{0x69}, &p));
    EXPECT_EQ(p, nullptr);
    ASSERT_TRUE(c->QueryInterface(kWQIIDCompressor, &p));
    EXPECT_EQ(static_cast<cWQCompressor*>(p), c);
    cKXInterface* base = nullptr;
    ASSERT_TRUE(KXQuery(c, kKXIIDUnknown, &base));
    EXPECT_EQ(base, static_cast<cKXInterface*>(c));
    // The refused query took no reference, while the two successful ones took one each, so this is
    // the third.
    EXPECT_EQ(c->AddRef(), 3u);
    EXPECT_EQ(c->Release(), 2u);
    EXPECT_EQ(c->Release(), 1u);
    EXPECT_EQ(c->Release(), 0u);  // deleted here (the sanitizer build sees a leak otherwise)

    auto* fresh = new cWQCompressor;
    EXPECT_EQ(fresh->Release(), 0u);  // a count of 0 deletes too
}

TEST(Compressor, Version)
{
    cWQCompressor c;
    // Old contents show that the version replaces the string and is not appended to it.
    cWQString version("old");
    c.GetVersion(version);
    EXPECT_EQ(version, "0.90");
}

}  // namespace
