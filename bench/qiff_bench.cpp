// The QIFF chunk file: walk a file of 10,000 chunks of 16 to 2,000 data
// bytes from the first chunk to the last, and find the last chunk by id.
// Chunks per second.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/fs/file_system.h"
#include "resources/store/qiff_file.h"

namespace {

constexpr uint32_t kChunks = 10000;

// Writes the test file once in its constructor and removes the folder in its destructor, so it
// must outlive any reader of Path().
class BenchFile {
public:
    BenchFile()
    {
        // mkdtemp replaces the six X characters in place, so it needs this writable string; mHost
        // then takes the finished name.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/travonel-qiff-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            mHost = pattern;
        mPath = cWQString(plat::HostToWindowsPath(mHost) + "\\bench.qif");
        cKXQIFFFile file(mPath);
        mOk = file.OpenForWrite(0, 0, 0);
        // The fixed seed gives the same sequence of chunk sizes in each run.
        std::mt19937 rng(3);
        std::uniform_int_distribution<uint32_t> size(16, 2000);
        // As long as the largest size drawn, 2,000, so no write reads past its end.
        std::string data(2000, 'q');
        for (uint32_t i = 0; mOk && i < kChunks; ++i) {
            // The third part numbers the chunks from 1 to 10,000, which makes each id unique and
            // lets the benchmark name the last one.
            const uint32_t id[3] = {0x2026960B, 1, i + 1};
            mOk = file.WriteChunkParts(id, data.data(), size(rng));
        }
        // After a failed write the loop stops and neither call is made; mOk stays false.
        mOk = mOk && file.EndChunk() && file.Close();
    }
    ~BenchFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(mHost, ec);
    }
    const cWQString& Path() const { return mPath; }
    bool Ok() const { return mOk; }

private:
    std::string mHost;
    cWQString mPath;
    bool mOk = false;
};

void BM_QIFFWalk(benchmark::State& state)
{
    BenchFile file;
    if (!file.Ok()) {
        state.SkipWithError("writing the file failed");
        return;
    }
    cKXQIFFFile reader(file.Path());
    if (!reader.OpenForRead()) {
        state.SkipWithError("open failed");
        return;
    }
    const uint32_t last[3] = {0x2026960B, 1, kChunks};
    for (auto _ : state) {
        uint32_t steps = 0;
        reader.First();
        while (reader.Next())
            ++steps;
        // First already stands on chunk 1, so a full walk makes 9,999 successful steps, not
        // 10,000.
        if (steps != kChunks - 1 || !reader.Find(last)) {
            state.SkipWithError("walk fell short");
            return;
        }
        benchmark::DoNotOptimize(steps);
    }
    // Each pass counts twice, 20,000 chunks: once for the walk and once for the search for the
    // last id.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2 * kChunks);
}
BENCHMARK(BM_QIFFWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
