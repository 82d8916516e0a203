// Reading and writing a 1024 x 1024 picture as a 24-bit BMP and as a 32-bit
// Targa with run-length packets (about half of each row in runs). Reads come
// from memory; writes go to a temporary file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codecs/bmp_codec.h"
#include "codecs/tga_codec.h"

namespace {

// Times two codecs, reached through their codec rows, on one picture generated from a fixed seed,
// so reads and writes work on the same pixels. A read benchmark first encodes the picture through
// the temporary file and loads the bytes, then decodes them from memory in its timed loop. A write
// benchmark encodes to disk in the timed loop. They share one temporary name, so they must run one
// after another.
constexpr int32_t kSide = 1024;

std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> pixels(size_t{kSide} * kSide * 4);
    uint32_t state = 2024;
    uint32_t colour = 0;
    for (size_t i = 0; i < pixels.size() / 4; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each call. Even
        // groups of 64 pixels take a new colour per pixel; odd groups keep the last one unless the
        // top four bits are zero, about one pixel in 16. A row holds 16 groups, eight of each
        // kind.
        state = state * 1103515245u + 12345u;
        // Runs of one colour alternate with noise.
        if ((i / 64) % 2 == 0 || (state >> 28) == 0)
            colour = state;
        for (int k = 0; k < 4; ++k)
            pixels[4 * i + k] = static_cast<uint8_t>(colour >> (8 * k));
    }
    return pixels;
}

ImavexInfo Description(uint32_t fileDepth, uint32_t runLength)
{
    ImavexInfo info{};
    info.width = kSide;
    info.height = kSide;
    info.depth = 32;
    info.fileDepth = fileDepth;
    info.runLength = runLength;
    info.redBits = info.greenBits = info.blueBits = 8;
    // The pixels in memory have 32 bits either way; a 24-bit file is described with no alpha, so
    // Description(24, 0) gives 0 here.
    info.alphaBits = fileDepth == 32 ? 8 : 0;
    return info;
}

std::string TempName()
{
    // The process id keeps two simultaneous runs from writing over each other's file.
    return "/tmp/travonel-codec-bench-" + std::to_string(::getpid());
}

// Writes the picture with a codec row into the temporary file.
bool WriteWith(const ImavexCodec& row, ImavexInfo info, const std::vector<uint8_t>& pixels, const std::string& name)
{
    ImavexStream* stream = ImavexStreamOpenWrite(name.c_str());
    if (stream == nullptr)
        return false;
    ImavexHandle* handle = nullptr;
    bool ok = false;
    if (row.wopen(&handle, stream, name.c_str(), 1) != 0) {
        ok = row.write(handle, &info, pixels.data(), kSide * 4) != 0;
        // Only a handle that wopen accepted is closed, and before the stream beneath it.
        row.wclose(handle);
    }
    // The close stands first in the condition so that it runs even after a failed write.
    return ImavexStreamClose(stream) == 1 && ok;
}

std::vector<uint8_t> FileOf(const ImavexCodec& row, ImavexInfo info)
{
    const std::string name = TempName();
    std::vector<uint8_t> bytes;
    if (WriteWith(row, info, Picture(), name)) {
        if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
            // An int, since EOF must stay distinct from the byte 0xFF.
            int c;
            while ((c = std::fgetc(f)) != EOF)
                bytes.push_back(static_cast<uint8_t>(c));
            std::fclose(f);
        }
    }
    std::remove(name.c_str());
    return bytes;
}

void Read(benchmark::State& state, const ImavexCodec& row, const std::vector<uint8_t>& file)
{
    std::vector<uint8_t> pixels(size_t{kSide} * kSide * 4);
    for (auto _ : state) {
        ImavexStream* stream = ImavexStreamOpenMemory(file.data(), file.size());
        ImavexHandle* handle = nullptr;
        row.open(&handle, stream, "bench");
        ImavexInfo* info = row.info(handle, 0);
        // A missing description stops the test before read is called with it.
        if (info == nullptr || row.read(handle, info, pixels.data(), kSide * 4) == 0)
            state.SkipWithError("read failed");
        ifree(info);
        row.close(handle);
        ImavexStreamClose(stream);
        benchmark::DoNotOptimize(pixels.data());
    }
    // Counts decoded pixels, 4 MiB an iteration, not file bytes, so both formats' rates compare.
    // Widening comes first because 512 iterations already reach 2^31.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void Write(benchmark::State& state, const ImavexCodec& row, ImavexInfo info)
{
    const std::vector<uint8_t> pixels = Picture();
    const std::string name = TempName();
    for (auto _ : state) {
        if (!WriteWith(row, info, pixels, name))
            state.SkipWithError("write failed");
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_ReadBmp24(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the encoding is done once.
    static const std::vector<uint8_t> file = FileOf(ImavexCodecRow(kImavexCodecBmp), Description(24, 0));
    Read(state, ImavexCodecRow(kImavexCodecBmp), file);
}
BENCHMARK(BM_ReadBmp24)->Unit(benchmark::kMillisecond);

void BM_WriteBmp24(benchmark::State& state) { Write(state, ImavexCodecRow(kImavexCodecBmp), Description(24, 0)); }
BENCHMARK(BM_WriteBmp24)->Unit(benchmark::kMillisecond);

void BM_ReadTga32RunLength(benchmark::State& state)
{
    static const std::vector<uint8_t> file = FileOf(ImavexCodecRow(kImavexCodecTga), Description(32, 1));
    Read(state, ImavexCodecRow(kImavexCodecTga), file);
}
BENCHMARK(BM_ReadTga32RunLength)->Unit(benchmark::kMillisecond);

void BM_WriteTga32RunLength(benchmark::State& state)
{
    Write(state, ImavexCodecRow(kImavexCodecTga), Description(32, 1));
}
BENCHMARK(BM_WriteTga32RunLength)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
