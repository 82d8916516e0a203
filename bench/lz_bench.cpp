// The LZ codec against liblzo2 (lzo1x_1) and zlib (levels 1 and 6) on the same
// sprite-like and text-like data: MB/s of uncompressed bytes and the
// compressed size of each. The peers run first; each of our rows then gives
// its speed over zlib level 1's and lzo1x's on the same data (processor time
// of the running thread, as the MB/s column). Those rows run apart, minutes
// from each other on a shared machine; the compress_in_turn rows time quick
// matching and zlib level 1 alternately, round by round, and give the
// fastest and the median round of each and their ratios.
#include <benchmark/benchmark.h>

#include <lzo/lzo1x.h>
#include <zlib.h>

#include <time.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/support/round_figures.h"
#include "foundation/compression/lz_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kDataSize = 4 << 20;

// Rows of 16-bit pixels as rendered building sprites come out: runs of the
// key colour around the building, short repeated patterns of wall and window
// colours, and shaded noise.
Bytes MakeSpriteData()
{
    std::mt19937 rng(1);
    Bytes b;
    b.reserve(kDataSize + 8192);
    const uint16_t key = 0xF81F;
    uint16_t palette[32];
    for (auto& p : palette)
        p = static_cast<uint16_t>(rng());
    auto pixel = [&](uint16_t p) {
        b.push_back(static_cast<uint8_t>(p));
        b.push_back(static_cast<uint8_t>(p >> 8));
    };
    const uint32_t width = 256;
    while (b.size() < kDataSize) {
        // One row: key colour margins, then the building.
        const uint32_t margin = 20 + rng() % 80;
        for (uint32_t x = 0; x < margin; ++x)
            pixel(key);
        uint32_t x = margin;
        while (x < width - margin) {
            const uint32_t kind = rng() % 8;
            const uint32_t count = std::min<uint32_t>(2 + rng() % 12, width - margin - x);
            const uint32_t base = rng() % 28;
            for (uint32_t i = 0; i < count; ++i) {
                if (kind < 4)
                    pixel(palette[base + (i & 3)]);
                else if (kind < 6)
                    pixel(palette[base]);
                else if (kind == 6)
                    pixel(static_cast<uint16_t>(palette[base] ^ (rng() & 0x0821)));
                else
                    pixel(key);
            }
            x += count;
        }
        for (; x < width; ++x)
            pixel(key);
    }
    b.resize(kDataSize);
    return b;
}

Bytes MakeTextData()
{
    static const char* const words[] = {
        "the",     "building", "block",   "plug-in", "landmark", "city",    "editor", "colour",  "part",
        "of",      "and",      "a",       "render",  "sprite",   "window",  "tower",  "roof",    "wall",
        "stone",   "glass",    "street",  "park",    "bridge",   "light",   "[Key]",  "Name=",   "Width=",
        "Height=", "Cost=",    "0",       "1",       "16",       "64",      "128",    "=",       "section",
        "value",   "file",     "texture", "grey",    "brick",    "cornice", "lintel", "balcony", "chimney"};
    std::mt19937 rng(2);
    std::string s;
    s.reserve(kDataSize + 64);
    while (s.size() < kDataSize) {
        s += words[rng() % std::size(words)];
        const uint32_t r = rng() % 12;
        s += r == 0 ? "\r\n" : r == 1 ? ", " : r == 2 ? "=" : " ";
    }
    s.resize(kDataSize);
    return Bytes(s.begin(), s.end());
}

const Bytes& Data(int kind)
{
    static const Bytes sprite = MakeSpriteData();
    static const Bytes text = MakeTextData();
    return kind == 0 ? sprite : text;
}

enum Codec { kOursQuick, kOursFull, kLzo1x1, kZlib1, kZlib6 };

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// MB/s by direction (0 compress, 1 decompress), data and codec: the fastest
// run of each, so that with --benchmark_repetitions our rows are set against
// a peer's best run rather than whichever ran last.
std::map<std::tuple<int, int, Codec>, double> gSpeed;

// Records the row's speed; our rows also get their speed over the peers'.
void NoteSpeed(benchmark::State& state, int direction, int kind, Codec codec, double seconds, size_t bytes)
{
    if (seconds <= 0)
        return;
    const double mbs = static_cast<double>(bytes) * static_cast<double>(state.iterations()) / seconds / 1e6;
    double& fastest = gSpeed[{direction, kind, codec}];
    fastest = std::max(fastest, mbs);
    if (codec != kOursQuick && codec != kOursFull)
        return;
    for (const auto& [peer, name] : {std::pair{kZlib1, "vs_zlib1"}, std::pair{kLzo1x1, "vs_lzo1x"}}) {
        const auto it = gSpeed.find({direction, kind, peer});
        if (it != gSpeed.end() && it->second > 0)
            state.counters[name] = mbs / it->second;
    }
}

size_t CompressWith(Codec codec, const Bytes& in, Bytes& out)
{
    out.resize(in.size() * 10 / 9 + 1000 + in.size() / 16 + 64);
    switch (codec) {
    case kOursQuick:
    case kOursFull: {
        const uint32_t quick = codec == kOursQuick ? 1 : 0;
        return static_cast<size_t>(
            WQLZCompress(in.data(), static_cast<int32_t>(in.size()), out.data(), &quick));
    }
    case kLzo1x1: {
        static std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
        lzo_uint n = out.size();
        if (lzo1x_1_compress(in.data(), in.size(), out.data(), &n, work.data()) != LZO_E_OK)
            return 0;
        return n;
    }
    case kZlib1:
    case kZlib6: {
        uLongf n = static_cast<uLongf>(out.size());
        if (compress2(out.data(), &n, in.data(), static_cast<uLong>(in.size()), codec == kZlib1 ? 1 : 6) != Z_OK)
            return 0;
        return n;
    }
    }
    return 0;
}

size_t DecompressWith(Codec codec, const uint8_t* in, size_t inSize, Bytes& out)
{
    switch (codec) {
    case kOursQuick:
    case kOursFull:
        return WQLZDecompress(in, static_cast<uint32_t>(inSize), nullptr, out.data(),
                              static_cast<uint32_t>(out.size()));
    case kLzo1x1: {
        lzo_uint n = out.size();
        if (lzo1x_decompress_safe(in, inSize, out.data(), &n, nullptr) != LZO_E_OK)
            return 0;
        return n;
    }
    case kZlib1:
    case kZlib6: {
        uLongf n = static_cast<uLongf>(out.size());
        if (uncompress(out.data(), &n, in, static_cast<uLong>(inSize)) != Z_OK)
            return 0;
        return n;
    }
    }
    return 0;
}

void BM_Compress(benchmark::State& state, Codec codec, int kind)
{
    const Bytes& in = Data(kind);
    Bytes out;
    size_t size = 0;
    const double start = ThreadSeconds();
    for (auto _ : state) {
        size = CompressWith(codec, in, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    NoteSpeed(state, 0, kind, codec, ThreadSeconds() - start, in.size());
    if (size == 0) {
        state.SkipWithError("compression failed");
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
    state.counters["compressed"] = static_cast<double>(size);
    state.counters["ratio%"] = 100.0 * static_cast<double>(size) / static_cast<double>(in.size());
}

void BM_Decompress(benchmark::State& state, Codec codec, int kind)
{
    const Bytes& in = Data(kind);
    Bytes packed;
    const size_t packedSize = CompressWith(codec, in, packed);
    Bytes out(in.size());
    if (packedSize == 0 || DecompressWith(codec, packed.data(), packedSize, out) != in.size() || out != in) {
        state.SkipWithError("round trip failed");
        return;
    }
    const double start = ThreadSeconds();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecompressWith(codec, packed.data(), packedSize, out));
        benchmark::ClobberMemory();
    }
    NoteSpeed(state, 1, kind, codec, ThreadSeconds() - start, in.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
    state.counters["compressed"] = static_cast<double>(packedSize);
}

// Quick matching and zlib level 1 on the same data in turn, round by
// round, so that a change of the machine's load falls on both. The row's
// time is ours per round; the counters give the processor time of each,
// min and median, and our speed over zlib's at each (its time over ours).
void BM_QuickAgainstZlib1InTurn(benchmark::State& state, int kind)
{
    const Bytes& in = Data(kind);
    Bytes ours;
    Bytes theirs;
    // Each once before the rounds: tables made, buffers touched.
    size_t oursSize = CompressWith(kOursQuick, in, ours);
    size_t zlibSize = CompressWith(kZlib1, in, theirs);
    std::vector<double> oursMs, zlibMs;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        oursSize = CompressWith(kOursQuick, in, ours);
        benchmark::DoNotOptimize(ours.data());
        benchmark::ClobberMemory();
        const double between = ThreadSeconds();
        zlibSize = CompressWith(kZlib1, in, theirs);
        benchmark::DoNotOptimize(theirs.data());
        benchmark::ClobberMemory();
        const double end = ThreadSeconds();
        oursMs.push_back((between - start) * 1e3);
        zlibMs.push_back((end - between) * 1e3);
        state.SetIterationTime(between - start);
    }
    if (oursSize == 0 || zlibSize == 0) {
        state.SkipWithError("compression failed");
        return;
    }
    // Speed over zlib's: its time over ours.
    CountRoundsInTurn(state, "zlib1", zlibMs, "quick", oursMs, "vs_zlib1");
    state.counters["compressed"] = static_cast<double>(oursSize);
    state.counters["zlib1_compressed"] = static_cast<double>(zlibSize);
    state.SetLabel("quick and zlib level 1 in turn each round, processor time of the thread");
}

void RegisterAll()
{
    struct Named {
        const char* name;
        Codec codec;
    };
    // The peers first: our rows compare with them.
    const Named codecs[] = {{"lzo1x_1", kLzo1x1},       {"zlib_1", kZlib1},       {"zlib_6", kZlib6},
                            {"wqlz_quick", kOursQuick}, {"wqlz_full", kOursFull}};
    for (int kind : {0, 1}) {
        const std::string data = kind == 0 ? "sprite" : "text";
        for (const Named& c : codecs)
            benchmark::RegisterBenchmark(("compress/" + data + "/" + c.name).c_str(), BM_Compress, c.codec, kind)
                ->Unit(benchmark::kMillisecond);
        for (const Named& c : codecs) {
            if (c.codec == kOursFull)
                continue;  // the same decoder as the quick stream
            benchmark::RegisterBenchmark(("decompress/" + data + "/" + c.name).c_str(), BM_Decompress, c.codec,
                                         kind)
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("compress_in_turn/" + data + "/wqlz_quick_and_zlib_1").c_str(),
                                     BM_QuickAgainstZlib1InTurn, kind)
            ->Iterations(15)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (lzo_init() != LZO_E_OK)
        return 1;
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
