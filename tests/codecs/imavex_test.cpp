/*
 * Exercises the imavex codec library from its block allocator up to whole-image reads. The fixture
 * makes codec 0 current before a test and compares the live block count at teardown with the count
 * at construction, so a test must release the blocks it obtains. Small BMP and Targa files are
 * built in memory, then read through memory streams or written to a temp folder and opened by bare
 * name, which needs that folder to be the current directory. The current codec is state shared
 * across library calls, so many checks read it back afterwards.
 */
#include "codecs/imavex.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/codecs/codec_support.h"

namespace travonel_test {
namespace {

// What the library printed during a call.
template <class F>
std::string Printed(F f)
{
    // gtest allows one stdout capture at a time, so f must not start another.
    testing::internal::CaptureStdout();
    f();
    // Moves text still in the stdio buffer into the capture before it is read.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// A name that fills its field may have no terminating zero, so the scan stops at width.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Two 3-byte pixels take 6 bytes, and BMP rows are padded to a multiple of 4, hence the two
// trailing zeros.
cBytes SmallBmp() { return cBmpFile{40, 2, 1, 24, 0, 0, {}, {}, {1, 2, 3, 4, 5, 6, 0, 0}}.Build(); }

// Six data bytes for a width of 2, without the row padding of SmallBmp; fields not set here keep
// cTgaFile's defaults.
cBytes SmallTga()
{
    cTgaFile f;
    f.width = 2;
    f.data = {1, 2, 3, 4, 5, 6};
    return f.Build();
}

void WriteFile(const cTestTempFolder& folder, const std::string& name, const cBytes& bytes)
{
    // Building the string from a range keeps zero bytes, which a C string conversion would cut at.
    folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

class ImavexTest : public testing::Test {
protected:
    void SetUp() override { ImavexSetCodec(0); }
    void TearDown() override { EXPECT_EQ(ImavexLiveBlockCount(), mLiveAtStart); }
    // gtest constructs a new fixture per test, so this is read before SetUp and the test body.
    // Comparing with it instead of 0 tolerates blocks that were already live.
    int32_t mLiveAtStart = ImavexLiveBlockCount();
};

// ---- Allocator ------------------------------------------------------------------------

TEST_F(ImavexTest, AllocatorGuardsItsBlocks)
{
    void* p = nullptr;
    EXPECT_EQ(Printed([&] { p = ialloc(0); }), "ialloc - INVALID SIZE 0\n");
    EXPECT_EQ(p, nullptr);
    // The size is signed, and a negative one is reported as such rather than as a huge request.
    EXPECT_EQ(Printed([&] { p = ialloc(-5); }), "ialloc - INVALID SIZE -5\n");

    uint8_t* block = static_cast<uint8_t*>(ialloc(16));
    ASSERT_NE(block, nullptr);
    // A block is framed by 8 bytes in front and 4 behind. For 16 bytes that is "IMEM" at -8, the
    // size as little-endian 16 at -4, the caller's bytes at 0 to 15 and "IEND" at +16.
    EXPECT_EQ(std::memcmp(block - 8, "IMEM", 4), 0);
    EXPECT_EQ(KXLoadLE32(block - 4), 16u);
    EXPECT_EQ(std::memcmp(block + 16, "IEND", 4), 0);
    EXPECT_EQ(ImavexLiveBlockCount(), mLiveAtStart + 1);
    EXPECT_EQ(ifree(block), 1);
    EXPECT_EQ(ImavexLiveBlockCount(), mLiveAtStart);

    // A second release is recognised without touching the released memory.
    int32_t result = -1;
    EXPECT_EQ(Printed([&] { result = ifree(block); }), "ifree - ATTEMPT TO FREE MEMORY TWICE\n");
    EXPECT_EQ(result, 0);

    EXPECT_EQ(Printed([&] { result = ifree(nullptr); }), "ifree - ATTEMPT TO FREE NULL POINTER\n");
    EXPECT_EQ(result, 0);
    // A very low address such as 100 is refused with the same message as null.
    EXPECT_EQ(Printed([&] { result = ifree(reinterpret_cast<void*>(uintptr_t{100})); }),
              "ifree - ATTEMPT TO FREE NULL POINTER\n");
}

TEST_F(ImavexTest, CorruptedBlocksStayAllocated)
{
    uint8_t* block = static_cast<uint8_t*>(ialloc(8));
    ASSERT_NE(block, nullptr);
    // With a size of 8, index 8 is the first byte of the "IEND" tag, so this imitates a one-byte
    // overrun.
    block[8] = 'X';  // the tail tag
    int32_t result = -1;
    EXPECT_EQ(Printed([&] { result = ifree(block); }), "ifree - SENTINEL CORRUPTED; PROBABLE MEMORY DATA CORRUPTION\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ImavexLiveBlockCount(), mLiveAtStart + 1);
    // The refused block still counts as live. Restoring the tag lets it be released, without which
    // the TearDown count would fail.
    block[8] = 'I';
    EXPECT_EQ(ifree(block), 1);

    // An address the allocator never handed out is not read either.
    uint8_t own[32] = {};
    // Passing the middle of the array keeps the 8 bytes where a header would sit inside it.
    EXPECT_EQ(Printed([&] { result = ifree(own + 16); }), "ifree - SENTINEL CORRUPTED; PROBABLE MEMORY DATA CORRUPTION\n");
    EXPECT_EQ(result, 0);
}

// ---- Byte order and streams --------------------------------------------------------------

TEST_F(ImavexTest, ByteOrderHelpers)
{
    const uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ImavexReadBE(bytes, 4), 0x12345678u);
    EXPECT_EQ(ImavexReadLE(bytes, 4), 0x78563412u);
    EXPECT_EQ(ImavexReadBE(bytes, 2), 0x1234u);
    // A count below 4 uses just the leading bytes: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412.
    EXPECT_EQ(ImavexReadLE(bytes, 3), 0x563412u);
    EXPECT_EQ(ImavexReadLE(bytes, 0), 0u);
    uint8_t out[4] = {};
    // Writes the three low bytes, lowest first; the top byte 0xAA is dropped and out[3] keeps its
    // 0.
    ImavexWriteLE(out, 0xAABBCCDD, 3);
    EXPECT_EQ(cBytes(out, out + 4), (cBytes{0xDD, 0xCC, 0xBB, 0}));
}

TEST_F(ImavexTest, FileStreamsReadBufferedAndSeekInsideTheBuffer)
{
    cTestTempFolder folder;
    std::string data(20000, 0);
    // The pattern repeats after 256 bytes, since 7 is odd, so a read from a slightly wrong offset
    // gives a different value.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    folder.Write("data.bin", data);
    ImavexStream* s = ImavexStreamOpenRead("data.bin");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ImavexStreamSize(s), 20000);
    uint8_t buffer[10000];
    EXPECT_EQ(ImavexStreamRead(s, buffer, 0), 0);
    EXPECT_EQ(ImavexStreamRead(s, buffer, 9000), 9000);
    EXPECT_EQ(buffer[8999], static_cast<uint8_t>(8999 * 7));
    // Steps back 500 bytes from position 9000. The next byte must be 8500 * 7 mod 256 = 108; a
    // stale buffer position would give another value.
    EXPECT_EQ(ImavexStreamSeek(s, 8500), 1);
    EXPECT_EQ(ImavexStreamRead(s, buffer, 2), 2);
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(8500 * 7));
    EXPECT_EQ(ImavexStreamSeek(s, 100), 1);
    EXPECT_EQ(ImavexStreamRead(s, buffer, 1), 1);
    EXPECT_EQ(buffer[0], static_cast<uint8_t>(100 * 7));
    // Beyond the end: the position stops at the size and nothing more comes.
    EXPECT_EQ(ImavexStreamSeek(s, 50000), 1);
    EXPECT_EQ(ImavexStreamRead(s, buffer, 10), 0);
    EXPECT_EQ(ImavexStreamSeek(s, 19995), 1);
    // Just 5 of the 20000 bytes remain after 19995, and a short read returns the count it got.
    EXPECT_EQ(ImavexStreamRead(s, buffer, 10), 5);
    EXPECT_EQ(ImavexStreamClose(s), 1);
    // Closing null counts as success, so callers may close the result of a failed open.
    EXPECT_EQ(ImavexStreamClose(nullptr), 1);
    EXPECT_EQ(ImavexStreamOpenRead("missing.bin"), nullptr);
}

TEST_F(ImavexTest, WriteStreamsFollowTheirHighestPosition)
{
    cTestTempFolder folder;
    ImavexStream* s = ImavexStreamOpenWrite("out.bin");
    ASSERT_NE(s, nullptr);
    // Writing returns 1 for success, not the number of bytes.
    EXPECT_EQ(ImavexStreamWrite(s, "abcdef", 6), 1);
    EXPECT_EQ(ImavexStreamSize(s), 6);
    EXPECT_EQ(ImavexStreamSeek(s, 2), 1);
    EXPECT_EQ(ImavexStreamWrite(s, "XY", 2), 1);
    // The size is the highest position reached: overwriting bytes 2 and 3 ends at 4, which leaves
    // it at 6.
    EXPECT_EQ(ImavexStreamSize(s), 6);
    // A negative offset reports failure and moves the stream, the file too, to 0.
    EXPECT_EQ(ImavexStreamSeek(s, -1), 0);
    EXPECT_EQ(ImavexStreamWrite(s, "Z", 1), 1);
    EXPECT_EQ(ImavexStreamSize(s), 6);
    EXPECT_EQ(ImavexStreamClose(s), 1);
    // "abcdef" becomes "abXYef" after the write at 2, then "ZbXYef" after the write at 0.
    EXPECT_EQ(folder.Read("out.bin"), "ZbXYef");
    EXPECT_EQ(ImavexStreamOpenWrite("no-such-folder/out.bin"), nullptr);
}

TEST_F(ImavexTest, MemoryStreamsAreBoundedByTheirSize)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ImavexStream* s = ImavexStreamOpenMemory(bytes, 5);
    ASSERT_NE(s, nullptr);
    uint8_t out[8] = {};
    EXPECT_EQ(ImavexStreamRead(s, out, 8), 5);
    EXPECT_EQ(ImavexStreamSeek(s, 3), 1);
    // From position 3 two bytes are left, 4 and 5, although 8 are asked for.
    EXPECT_EQ(ImavexStreamRead(s, out, 8), 2);
    EXPECT_EQ(out[0], 4);
    // Memory streams are read-only, so a write reports 0.
    EXPECT_EQ(ImavexStreamWrite(s, bytes, 1), 0);
    EXPECT_EQ(ImavexStreamClose(s), 1);
    // Null with size 0 gives a real, empty stream that still has to be closed.
    ImavexStream* empty = ImavexStreamOpenMemory(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ImavexStreamRead(empty, out, 1), 0);
    ImavexStreamClose(empty);
}

// ---- The codec table ---------------------------------------------------------------------

TEST_F(ImavexTest, AboutRecordsDescribeTheCodecs)
{
    struct {
        int32_t codec;
        uint32_t tag, flags, type1, type2;
        const char *version, *shortName, *shortName2, *longName;
        std::vector<std::string> extensions;
    } const cases[] = {
        {0, kImavexTagNil, 0x1000, 0, 0, "1.02", "Nil", "Nil", "Nil Imavex", {}},
        {1, kImavexTagBmp, 0x93C7, 0x42494E41, 0x2E424D50, "1.21", "BMP", "BMP", "Windows BMP", {".bmp", ".rle"}},
        {2, kImavexTagTga, 0x93D7, 0x54504943, 0, "1.35", "TGA", "Targa", "Targa", {".tga", ".vda", ".icb", ".vst"}},
    };
    EXPECT_EQ(ImavexCodecCount(), 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.longName);
        // Each call hands out a library block that the caller releases with ifree; a skipped
        // release would show in TearDown.
        ImavexAboutRecord* a = ImavexCodecRow(c.codec).about();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->tag, c.tag);
        EXPECT_EQ(a->size, 220u);
        EXPECT_EQ(a->version, 200u);
        EXPECT_EQ(a->flags, c.flags);
        EXPECT_EQ(a->hundred, 100u);
        EXPECT_EQ(a->typeCode1, c.type1);
        EXPECT_EQ(a->typeCode2, c.type2);
        EXPECT_EQ(Text(a->versionText, 8), c.version);
        EXPECT_EQ(Text(a->shortName, 8), c.shortName);
        EXPECT_EQ(Text(a->shortName2, 16), c.shortName2);
        EXPECT_EQ(Text(a->longName, 32), c.longName);
        // Checks all eight slots, so those after the listed extensions must be empty. For Nil that
        // means every slot.
        for (size_t slot = 0; slot < 8; ++slot)
            EXPECT_EQ(Text(a->extensions[slot], 8), slot < c.extensions.size() ? c.extensions[slot] : "");
        EXPECT_EQ(ifree(a), 1);
    }
    // The Nil row answers 0 to everything else.
    const ImavexCodec& nil = ImavexCodecRow(0);
    EXPECT_EQ(nil.is(nullptr), 0);
    EXPECT_EQ(nil.info(nullptr, 0), nullptr);
}

TEST_F(ImavexTest, SetCodecKeepsOnlyKnownRows)
{
    // The order matters: 3 comes right after 2, so reading 0 shows that an unknown index selects
    // Nil instead of keeping the previous codec.
    for (const auto& [given, kept] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}, {3, 0}, {-1, 0}, {0, 0}}) {
        ImavexSetCodec(given);
        EXPECT_EQ(ImavexGetCodec(), kept);
    }
}

TEST_F(ImavexTest, CodecByExtension)
{
    // One leading '.', '-' or '+' is skipped, letter case is ignored and "tga?xyz" matches as
    // "tga". A second dot or a leading space prevents a match. The slot is the extension's place
    // in the codec's list, so "Vst" gives 3.
    const struct {
        const char* text;
        int32_t codec;
        int32_t slot;
    } cases[] = {
        {"bmp", 1, 0}, {".BMP", 1, 0}, {"-bmp", 1, 0}, {"+rle", 1, 1}, {"tga?xyz", 2, 0}, {"Vst", 2, 3},
        {"", 0, -1},   {" bmp", 0, -1}, {"png", 0, -1}, {"..bmp", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t slot = -1;
        // Starts from Targa so that a BMP match has to change the current codec.
        ImavexSetCodec(2);
        EXPECT_EQ(ImavexCodecByExtension(c.text, &slot), c.codec);
        EXPECT_EQ(slot, c.slot);
        if (c.codec != 0) {
            EXPECT_EQ(ImavexGetCodec(), c.codec);
        }
    }
    EXPECT_EQ(ImavexCodecByExtension(std::string(100, 'b').c_str(), nullptr), 0);
    // The last loop pass set codec 2 and neither it nor the call above matched, so 0 here shows
    // that a miss selects Nil. The null slot pointer is accepted too.
    EXPECT_EQ(ImavexGetCodec(), 0);
}

TEST_F(ImavexTest, ChooserScoresProbesAndExtensions)
{
    const cBytes bmp = SmallBmp();
    const cBytes tga = SmallTga();
    // Content outweighs the name: BMP bytes named .tga choose 1, and Targa bytes named .bmp choose
    // 2.
    const struct {
        const char* name;
        const cBytes* bytes;
        int32_t codec;
    } cases[] = {
        {"picture.bmp", &bmp, 1},
        {"picture.tga", &bmp, 1},  // BMP probe 100 - 10 beats the Targa probe's 0
        {"picture", &bmp, 1},
        {"picture.tga", &tga, 2},
        {"picture.bmp", &tga, 2},
        {"picture.VST", &tga, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImavexStream* s = ImavexStreamOpenMemory(c.bytes->data(), c.bytes->size());
        EXPECT_EQ(ImavexChooseCodec(c.name, s), c.codec);
        EXPECT_EQ(ImavexGetCodec(), c.codec);
        ImavexStreamClose(s);
    }
    // Without a stream only the Nil row's names can score.
    EXPECT_EQ(ImavexChooseCodec("picture.bmp", nullptr), 0);
    // Neither codec recognises these bytes, so the .bmp name alone is not enough to choose BMP.
    const cBytes junk(30, 0x55);
    ImavexStream* s = ImavexStreamOpenMemory(junk.data(), junk.size());
    EXPECT_EQ(ImavexChooseCodec("junk.bmp", s), 0);
    ImavexStreamClose(s);
}

// ---- Files ------------------------------------------------------------------------------

TEST_F(ImavexTest, OpenFileTriesTheCodecExtensions)
{
    cTestTempFolder folder;
    WriteFile(folder, "photo.bmp", SmallBmp());
    WriteFile(folder, "shot.tga", SmallTga());
    // The extension fits a codec but the content does not, so the file exists and still must not
    // open.
    folder.Write("junk.bmp", std::string(40, 'x'));
    // A bare name is tried with the codecs' extensions, so "photo" opens photo.bmp. After
    // "missing" fails, the buffer holds the last name tried, which ends in .vst, the last Targa
    // slot.
    const struct {
        const char* name;
        bool found;
        int32_t codec;
        const char* opened;
    } cases[] = {
        {"photo.bmp", true, 1, "photo.bmp"},
        {"photo", true, 1, "photo.bmp"},
        {"shot", true, 2, "shot.tga"},
        {"junk.bmp", false, 0, ""},
        {"missing", false, 0, "missing.vst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The "?" start value shows that the call writes the buffer even when it opens nothing.
        char opened[kImavexNameBufferSize] = "?";
        ImavexStream* s = ImavexOpenFile(c.name, opened);
        EXPECT_EQ(s != nullptr, c.found);
        EXPECT_EQ(ImavexGetCodec(), c.codec);
        EXPECT_STREQ(opened, c.opened);
        ImavexStreamClose(s);
    }
}

TEST_F(ImavexTest, OpenFileRefusesNamesTooLongForItsBuffer)
{
    // One character over the limit, the shortest name that must be refused; the output buffer is
    // emptied rather than left as it was.
    const std::string longName(kImavexMaxNameLength + 1, 'a');
    char opened[kImavexNameBufferSize] = "?";
    EXPECT_EQ(ImavexOpenFile(longName.c_str(), opened), nullptr);
    EXPECT_STREQ(opened, "");
    const std::string longest(2000, 'b');
    // The output buffer is optional, and the length check applies without it as well.
    EXPECT_EQ(ImavexOpenFile(longest.c_str(), nullptr), nullptr);
    EXPECT_EQ(ImavexReadImage(longest.c_str(), 0), nullptr);
}

TEST_F(ImavexTest, ReadImageGivesTheWholeImageAndKeepsTheCurrentCodec)
{
    cTestTempFolder folder;
    WriteFile(folder, "photo.bmp", SmallBmp());
    const cBytes tga = SmallTga();
    // Cuts the last two bytes, so the header is intact but the pixel data falls short.
    WriteFile(folder, "broken.tga", cBytes(tga.begin(), tga.end() - 2));
    // Differs from the codec that photo.bmp needs, so reading it has to switch and then restore 2.
    ImavexSetCodec(2);
    ImavexBitmap* bitmap = ImavexReadImage("photo", 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(ImavexGetCodec(), 2);
    EXPECT_EQ(bitmap->stride, 8);
    EXPECT_EQ(bitmap->info->width, 2);
    // The 24-bit pixels come out as 4 bytes each with 255 added as the fourth, so a width of 2
    // gives the stride of 8.
    EXPECT_EQ(cBytes(bitmap->pixels, bitmap->pixels + 8), (cBytes{1, 2, 3, 255, 4, 5, 6, 255}));
    ImavexFreeBitmap(bitmap);
    ImavexFreeBitmap(nullptr);
    EXPECT_EQ(ImavexReadImage("photo", 1), nullptr);  // one image per file
    EXPECT_EQ(ImavexReadImage("broken.tga", 0), nullptr);
    EXPECT_EQ(ImavexReadImage("missing", 0), nullptr);
    // The failed reads above must restore the codec as well, not just the successful one.
    EXPECT_EQ(ImavexGetCodec(), 2);
}

}  // namespace
}  // namespace travonel_test
