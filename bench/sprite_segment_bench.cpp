// Sprite records of 128 x 256 out of a .DAT segment: 200 LZ-packed
// run-length records made into sprite images (in the display's layout and
// from 5:5:5), and 200 row-run records of 5:5:5 decoded into one 16-bit
// buffer through the conversion table.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/compression/lz_codec.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/display/graphics_director.h"
#include "graphics/sprites/rle_image.h"
#include "platform/fs/file_system.h"
#include "resources/kinds/sprite_segment.h"
#include "tests/support/test_display_driver.h"

namespace {

constexpr uint32_t kWidth = 128;
constexpr uint32_t kHeight = 256;
constexpr uint32_t kCount = 200;

// Stands in for a display whose layout is 5:6:5. Records in that layout match it as they are,
// while 5:5:5 records differ from it, which is what separates the two packed benchmarks.
class cBenchDisplay : public cKXDisplaySystem {
public:
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        *out = cKXPixelFormat(kKXPixelFormat565);
        return out;
    }
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override
    {
        return KXPackRGBOut(kKXPixelFormat565, *out, r, g, b);
    }
};

// Appends the low bytes of v, lowest first: Put(s, 0x1234, 2) adds 0x34 and then 0x12. The record
// and file builders below use it for their numbers, so the bytes don't depend on the machine's own
// order.
void Put(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

// Makes the 16 bytes that open a record: four single bytes, then kind, width and height at four
// bytes each.
std::string Header(uint8_t code, uint8_t encoding, uint32_t kind)
{
    // The brace list gives the string four characters, zeros included; a C string literal would
    // end at the first zero.
    std::string r = {static_cast<char>(code), static_cast<char>(encoding), 0, 0};
    Put(r, kind, 4);
    Put(r, kWidth, 4);
    Put(r, kHeight, 4);
    return r;
}

// A sprite with key runs: about a third transparent.
std::vector<uint16_t> Picture(uint32_t seed, uint16_t key)
{
    std::vector<uint16_t> pixels(size_t{kWidth} * kHeight);
    // The added 1 keeps seed 0 from starting at state 0, and each record number gives a different
    // picture.
    uint32_t state = seed * 2654435761u + 1;
    bool keyRun = false;
    for (uint16_t& p : pixels) {
        state = state * 1103515245u + 12345u;
        if ((state >> 24) < 40)
            keyRun = (state >> 20 & 15) < 5;
        // Clears the top bit, so a value can equal the key 0x7C1F but not 0xF81F. The check on the
        // next line turns such a match into 0.
        const uint16_t v = static_cast<uint16_t>((state >> 8) & 0x7FFF);
        p = keyRun ? key : (v == key ? 0 : v);
    }
    return pixels;
}

// Encodes the picture into runs, compresses that block and puts the header and a length in front.
std::string PackedRecord(uint32_t seed, uint8_t code, uint16_t key)
{
    const std::vector<uint16_t> pixels = Picture(seed, key);
    cKXRLESource source{pixels.data(), kWidth * 2, kWidth, kHeight, 16, code, key};
    cKXRLEImageData* block = nullptr;
    uint32_t size = 0;
    KXEncodeRLEImageData(source, &block, &size);
    // Leaves room for data that grows when packed: a block of 9,000 bytes gets 10,000 + 1,000.
    std::string stream(size_t{size} * 10 / 9 + 1000, '\0');
    const int32_t n = WQLZCompress(block, static_cast<int32_t>(size), stream.data(), nullptr);
    KXFreeRLEImageData(block);
    std::string r = Header(code, 1, kORBSpriteKindPacked);
    // The stored length is the packed size plus four, the size of this field itself: 100 packed
    // bytes are stored as 104.
    Put(r, static_cast<uint32_t>(n) + 4, 4);
    // Cuts the generous buffer down to the bytes that were produced.
    return r + stream.substr(0, static_cast<size_t>(n));
}

// Writes each row as three-byte runs, a count and a 16-bit pixel, directly after the header with
// no length field.
std::string RowRunRecord(uint32_t seed)
{
    const std::vector<uint16_t> pixels = Picture(seed, 0x7C1F);
    std::string r = Header(kKXPixelFormat555, 0, kORBSpriteKindRowRuns);
    for (uint32_t y = 0; y < kHeight; ++y) {
        const uint16_t* row = pixels.data() + size_t{y} * kWidth;
        for (uint32_t x = 0; x < kWidth;) {
            uint32_t n = 1;
            // A run stops at the end of its row and at 255, the largest count that fits in one
            // byte. A row of 128 equal pixels becomes a single run.
            while (x + n < kWidth && n < 255 && row[x + n] == row[x])
                ++n;
            Put(r, n, 1);
            Put(r, row[x], 2);
            x += n;
        }
    }
    return r;
}

// A .DAT file of records (instances 1 to n of group 1, type 0).
void WriteDat(const std::string& path, const std::vector<std::string>& records)
{
    const uint32_t n = static_cast<uint32_t>(records.size());
    // Room for the 4-byte file mark and blocks of 1,024 index entries of 20 bytes (0x5000). 200
    // records need one block, so the data starts at 0x5004, byte 20,484; 1,024 records take a
    // second block, which leaves space for the closing entry.
    const uint32_t indexArea = n / 1024 * 0x5000 + 0x5004;
    std::string file;
    Put(file, 0x80C381D7, 4);
    // Offsets count from the start of the file, and records follow one another without gaps, in
    // index order.
    uint32_t offset = indexArea;
    for (uint32_t i = 0; i < n; ++i) {
        Put(file, 1, 4);
        Put(file, i + 1, 4);
        Put(file, 0, 4);
        Put(file, offset, 4);
        Put(file, static_cast<uint32_t>(records[i].size()), 4);
        offset += static_cast<uint32_t>(records[i].size());
    }
    // An all-zero entry closes the index. With 200 records the index then ends at 4 + 4,000 + 20 =
    // 4,024 bytes, and the resize pads it to the start of the data.
    file.append(20, '\0');
    file.resize(indexArea, '\0');
    for (const std::string& r : records)
        file += r;
    // The temporary stream closes at the end of this statement, so the data is written out before
    // a segment opens the file.
    std::ofstream(path, std::ios::binary) << file;
}

class cSetUp {
public:
    // Prepares what a sprite segment needs, in order: the buffer driver, the COM library with the
    // buffer and run-length image classes, the file on disk, and last the segment that opens it.
    explicit cSetUp(const std::vector<std::string>& records)
    {
        KXBufferStaticSetup(&mDriver);
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
        GetAppCOMDirector()->AddClass(kKXCLSIDRLEImage, KXCreateRLEImageBuffer, 0);
        mPath = (std::filesystem::temp_directory_path() / ("sprite_bench_" + std::to_string(::getpid()) + ".DAT")).string();
        WriteDat(mPath, records);
        mSegment = new cORBDBSegmentSprite(&mDisplay);
        mSegment->AddRef();
        mSegment->Init(1, cWQString(plat::HostToWindowsPath(mPath)), true);
    }
    // Releases the segment before its file is deleted and before the library is forgotten. The
    // driver and display are members, so they outlive the segment.
    ~cSetUp()
    {
        mSegment->Release();
        std::filesystem::remove(mPath);
        GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
        KXBufferResetStaticSetup();
    }
    cORBDBSegmentSprite* Segment() const { return mSegment; }

private:
    travonel_test::cTestDisplayDriver mDriver;
    cKXCOMLibrary mLibrary;
    cBenchDisplay mDisplay;
    std::string mPath;
    cORBDBSegmentSprite* mSegment = nullptr;
};

// Builds all records and the file before timing, so a pass measures only fetching the 200 pictures
// and releasing them.
void AcquireAll(benchmark::State& state, uint8_t code, uint16_t key)
{
    std::vector<std::string> records;
    for (uint32_t i = 0; i < kCount; ++i)
        records.push_back(PackedRecord(i, code, key));
    cSetUp setUp(records);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kCount; ++i) {
            // Type 0, group 1 and instances from 1, the same numbering that WriteDat puts in the
            // index.
            const cKXResKey key{0, 1, i + 1};
            cKXBuffer* picture = nullptr;
            if (!setUp.Segment()->AcquireBuffer(&picture, &key)) {
                state.SkipWithError("record not decoded");
                // Leaves the loop at once, as SkipWithError requires; setUp still cleans up
                // through its destructor.
                return;
            }
            // Drops the reference from AcquireBuffer, so pictures don't pile up over the passes.
            picture->Release();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_AcquirePackedDisplayLayout(benchmark::State& state) { AcquireAll(state, kKXPixelFormat565, 0xF81F); }
BENCHMARK(BM_AcquirePackedDisplayLayout)->Unit(benchmark::kMillisecond);

void BM_AcquirePackedFrom555(benchmark::State& state) { AcquireAll(state, kKXPixelFormat555, 0x7C1F); }
BENCHMARK(BM_AcquirePackedFrom555)->Unit(benchmark::kMillisecond);

void BM_ReadRowRunsFrom555(benchmark::State& state)
{
    std::vector<std::string> records;
    for (uint32_t i = 0; i < kCount; ++i)
        records.push_back(RowRunRecord(i));
    cSetUp setUp(records);
    // One buffer in the display's 16-bit layout takes every record in turn, so creating a buffer
    // is not part of the time.
    cKXBufferW95* target = new cKXBufferW95();
    target->AddRef();
    target->Init(kWidth, kHeight, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 0, 0);
    for (auto _ : state) {
        for (uint32_t i = 0; i < kCount; ++i) {
            const cKXResKey key{0, 1, i + 1};
            setUp.Segment()->ReadImage(target, &key);
        }
    }
    // Released here, before setUp's destructor resets the static buffer setup that this buffer was
    // made under.
    target->Release();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ReadRowRunsFrom555)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
