// The packed segment: store 5,000 records of 1,000 to 7,000 bytes (about
// 20 MB unpacked) in packs of 500 records, reopen the file, load every pack
// and read every record back by key. Bytes per second of record data.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_folder.h"
#include "platform/fs/file_system.h"
#include "resources/store/db_segment_packed.h"

namespace {

// Measures a full round trip through a pack file on disk. Save writes the corpus with one
// cKXDBSegmentPacked and shuts it down; Load then opens the file with a second one, so no state
// passes between them but the file. Both take their keys from the same corpus, which stays
// unchanged from round to round.
constexpr uint32_t kRecords = 5000;
constexpr uint32_t kPerPack = 500;

// keys[i] belongs to bodies[i]; bytes adds up the bodies alone, without the length Save puts
// before each.
struct Corpus {
    std::vector<cKXResKey> keys;
    std::vector<std::string> bodies;
    uint64_t bytes = 0;
};

// Words drawn from a small vocabulary: text-like data the LZ codec packs.
const Corpus& TheCorpus()
{
    // Built once, on the first call, which BM_PackedSaveLoad makes before its loop, so generating
    // the text is not timed.
    static const Corpus corpus = [] {
        static const char* const words[] = {"tower ", "wall ", "roof ", "brick ", "stone ", "arch ", "gate ",
                                            "window ", "door ", "stair ", "0x1F ", "42 ", "\x01\x02\x03 "};
        Corpus c;
        std::mt19937 rng(11);
        std::uniform_int_distribution<uint32_t> size(1000, 7000);
        std::uniform_int_distribution<uint32_t> pick(0, std::size(words) - 1);
        for (uint32_t i = 0; i < kRecords; ++i) {
            c.keys.push_back(cKXResKey{0x2026960B, 0x4242, i + 1});
            std::string body;
            const uint32_t n = size(rng);
            // Whole words run past the end and resize cuts them back: for n = 1000 the body stops
            // growing at 1,000 to 1,006 bytes.
            while (body.size() < n)
                body += words[pick(rng)];
            body.resize(n);
            c.bytes += body.size();
            c.bodies.push_back(std::move(body));
        }
        return c;
    }();
    return corpus;
}

bool Save(const cWQString& path, const Corpus& corpus)
{
    cKXDBSegmentPacked writer;
    if (!writer.CreatePackFile(path))
        return false;
    for (uint32_t i = 0; i < kRecords; ++i) {
        cKXResKey pack{};
        // A pack is created at i = 0, 500 and so on to 4500, ten in all, each before its first
        // record.
        if (i % kPerPack == 0 && !writer.CreatePack(&pack, 1 << 20, 1 << 20))
            return false;
        cKXInterface* handle = nullptr;
        if (!writer.CreateRecord(&corpus.keys[i], &handle))
            return false;
        cKXDBRecord* record = nullptr;
        KXQuery(handle, kKXIIDDBRecord, &record);
        const std::string& body = corpus.bodies[i];
        // The length goes first because Load must size its buffer before it reads the body.
        record->WriteU32(static_cast<uint32_t>(body.size()));
        record->Write(body.data(), static_cast<uint32_t>(body.size()));
        record->Release();
        if (!writer.CloseRecord(&handle))
            return false;
    }
    // Shutdown's result is the save's result, so a failure it reports fails the round.
    return writer.Shutdown();
}

uint64_t Load(const cWQString& path, const Corpus& corpus, std::string& buffer)
{
    cKXDBSegmentPacked reader;
    if (!reader.OpenPackFile(path) || !reader.Load())
        return 0;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < kRecords; ++i) {
        cKXInterface* handle = nullptr;
        if (!reader.OpenRecord(&corpus.keys[i], &handle))
            return 0;
        cKXDBRecord* record = nullptr;
        KXQuery(handle, kKXIIDDBRecord, &record);
        uint32_t length = 0;
        record->ReadU32(&length);
        buffer.resize(length);
        record->Read(buffer.data(), length);
        sum += static_cast<uint8_t>(buffer[length / 2]);
        record->Release();
        reader.CloseRecord(&handle);
    }
    // Zero means failure to the caller, so one is added to keep a sum of zero from looking like
    // it.
    return sum + 1;
}

void BM_PackedSaveLoad(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    BenchFolder folder("packed");
    std::string buffer;
    for (auto _ : state) {
        folder.RemoveFile();
        if (!Save(folder.Path(), corpus)) {
            state.SkipWithError("save failed");
            return;
        }
        const uint64_t sum = Load(folder.Path(), corpus, buffer);
        if (sum == 0) {
            state.SkipWithError("load failed");
            return;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Bytes count once a round although they are both written and read: 20 MB in a round of half a
    // second gives 40 MB/s.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.bytes));
}
BENCHMARK(BM_PackedSaveLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
