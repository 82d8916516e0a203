// The part library: scanning the sample installation's seventeen folders
// (300 pictures), scanning and loading every picture, and the CRC id and
// 5:6:5 conversion of a 1024 x 1024 picture.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "building/model/image_library.h"
#include "building/model/pixel_convert.h"
#include "foundation/com/display_driver.h"
#include "graphics/buffers/buffer_w95.h"
#include "platform/fs/file_system.h"
#include "tests/building/format_display.h"
#include "tests/support/test_display_driver.h"
#include "tools/sample/part_library.h"

namespace {

// Width and height of the square picture that both pixel benchmarks work on; at four bytes a pixel
// it takes 1024 * 1024 * 4 = 4,194,304 bytes.
constexpr uint32_t kSide = 1024;

// Fills the picture from a linear congruential generator with a fixed seed, so that repeated runs
// measure the same pixels.
std::vector<uint32_t> Pattern32()
{
    std::vector<uint32_t> pixels(size_t{kSide} * kSide);
    uint32_t state = 12345;
    for (uint32_t& p : pixels) {
        state = state * 1103515245u + 12345u;
        // The shift binds before the OR: the upper 24 bits of the state become the colour, and the
        // top byte is forced to 0xFF. The lowest generator bits repeat after short periods and are
        // dropped.
        p = 0xFF000000u | state >> 8;
    }
    return pixels;
}

void BM_ImageCRC1024(benchmark::State& state)
{
    const std::vector<uint32_t> pixels = Pattern32();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeImageCRC(pixels.data(), kSide, kSide, kSide * 4));
    state.SetBytesProcessed(state.iterations() * kSide * kSide * 4);
}
BENCHMARK(BM_ImageCRC1024);

void BM_Convert32To565(benchmark::State& state)
{
    const std::vector<uint32_t> pixels = Pattern32();
    std::vector<uint16_t> out(size_t{kSide} * kSide);
    for (auto _ : state) {
        CopyPixels32To565(out.data(), pixels.data(), kSide * 2, kSide * 4, kSide, kSide);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler assume that the output is read, so the stores of a pass can't be
        // dropped as dead.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Convert32To565);

// The sample installation in a temporary folder, with a display for the
// textures and buffers.
struct cSampleLibrary {
    cSampleLibrary()
    {
        KXBufferStaticSetup(&driver);
        display.AddRef();
        // The process id keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("travonel-bench-parts-" + std::to_string(::getpid()));
        std::string error;
        ok = WriteSampleInstallation(folder.string(), &error);
        plat::InvalidatePathCache();
        windows = plat::HostToWindowsPath(folder.string()) + "\\";
    }
    ~cSampleLibrary()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        // The destructor body runs before the members are destroyed, so the static buffer setup is
        // reset while the driver it was given still exists.
        KXBufferResetStaticSetup();
    }
    travonel_test::cTestDisplayDriver driver;
    travonel_test::cFormatDisplay display{kKXPixelFormat565};
    std::filesystem::path folder;
    std::string windows;
    bool ok = false;
};

// Builds a new library in each pass, so no pass starts with the pictures of the one before.
// Constructing and clearing the library are part of the measured time; writing the sample is not.
void RunLibrary(benchmark::State& state, bool loadPictures)
{
    cSampleLibrary sample;
    if (!sample.ok) {
        state.SkipWithError("the sample installation could not be written");
        return;
    }
    size_t images = 0;
    for (auto _ : state) {
        cImageLibrary library(&sample.display);
        LoadPartLibrary(&library, cWQString(sample.windows));
        if (loadPictures)
            for (uint32_t kind = 0; kind < kImageKindCount; ++kind)
                library.PrepareImagesOfKind(kind);
        // Must be read before Clear; the last pass supplies the reported counter.
        images = library.GetImages().size();
        library.Clear();
    }
    state.counters["images"] = static_cast<double>(images);
}

void BM_ScanPartLibrary(benchmark::State& state) { RunLibrary(state, false); }
void BM_ScanAndLoadPartLibrary(benchmark::State& state) { RunLibrary(state, true); }
BENCHMARK(BM_ScanPartLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanAndLoadPartLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
