// The indexed .DAT segment: commit 10,000 records of 100 to 10,000 bytes to a
// new file (each written as a header of typed values and its body), reopen
// it, and read every record back by key. Bytes per second of record data.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_folder.h"
#include "platform/fs/file_system.h"
#include "resources/store/db_segment_indexed_file.h"

namespace {

constexpr uint32_t kRecords = 10000;

// keys[i] and bodies[i] describe the same record. bytes counts each body plus its 12-byte header,
// so it is the total passed to the record writes, not the size of the file.
struct Corpus {
    std::vector<cKXResKey> keys;
    std::vector<std::string> bodies;
    uint64_t bytes = 0;
};

// Built on the first call and shared by the benchmarks, which call it before their timed loops so
// that generating the data is not measured.
const Corpus& TheCorpus()
{
    static const Corpus corpus = [] {
        Corpus c;
        // A fixed seed gives the same sizes and bytes on every run of one build, which keeps
        // results comparable.
        std::mt19937 rng(7);
        std::uniform_int_distribution<uint32_t> size(100, 10000);
        for (uint32_t i = 0; i < kRecords; ++i) {
            // The last part, i + 1, makes every key unique while the first part alternates: i = 0
            // gives {0, 0x4242, 1} and i = 1 gives {1, 0x4242, 2}.
            c.keys.push_back(cKXResKey{i % 2, 0x4242, i + 1});
            // The 12 bytes taken off are the header that Commit writes first: 4 + 2 + 2 + 4. A
            // drawn size of 100 leaves a body of 88 bytes, and 10,000 leaves 9,988.
            std::string body(size(rng) - 12, '\0');
            for (char& ch : body)
                ch = static_cast<char>(rng());
            c.bytes += body.size() + 12;
            c.bodies.push_back(std::move(body));
        }
        return c;
    }();
    return corpus;
}

// Stops at the first record that cannot be created or closed and returns false. The order and
// widths of the writes must match the reads in ReadBack, and their sum must match the 12 bytes
// assumed in TheCorpus.
bool Commit(cKXDBSegment& segment, const Corpus& corpus)
{
    for (uint32_t i = 0; i < kRecords; ++i) {
        cKXInterface* handle = nullptr;
        if (!segment.CreateRecord(&corpus.keys[i], &handle))
            return false;
        cKXDBRecord* record = nullptr;
        KXQuery(handle, kKXIIDDBRecord, &record);
        const std::string& body = corpus.bodies[i];
        record->WriteU32(i);
        record->WriteU16(7);
        record->WriteU16(9);
        record->WriteU32(static_cast<uint32_t>(body.size()));
        record->Write(body.data(), static_cast<uint32_t>(body.size()));
        // The queried interface is a reference of its own, given back before the record is closed
        // through the handle.
        record->Release();
        if (!segment.CloseRecord(&handle))
            return false;
    }
    return true;
}

// Reads the header first, because its length field sizes the buffer for the body. The caller
// passes the buffer in so that its storage is reused from record to record. A record that cannot
// be opened ends the pass with 0.
uint64_t ReadBack(cKXDBSegment& segment, const Corpus& corpus, std::string& buffer)
{
    uint64_t sum = 0;
    for (uint32_t i = 0; i < kRecords; ++i) {
        cKXInterface* handle = nullptr;
        if (!segment.OpenRecord(&corpus.keys[i], &handle))
            return 0;
        cKXDBRecord* record = nullptr;
        KXQuery(handle, kKXIIDDBRecord, &record);
        uint32_t index = 0, length = 0;
        uint16_t a = 0, b = 0;
        record->ReadU32(&index);
        record->ReadU16(&a);
        record->ReadU16(&b);
        record->ReadU32(&length);
        buffer.resize(length);
        record->Read(buffer.data(), length);
        // The sum depends on every header and on one byte from the middle of each body, so the
        // reads have a used result. The shortest body has 88 bytes, which makes the index 44.
        sum += index + a + b + static_cast<uint8_t>(buffer[length / 2]);
        record->Release();
        segment.CloseRecord(&handle);
    }
    return sum;
}

void BM_CommitReopenRead(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    BenchFolder folder("dat");
    std::string buffer;
    for (auto _ : state) {
        // The last iteration's file goes first, so each pass commits to a new one. The removal is
        // part of the measured time.
        folder.RemoveFile();
        {
            // The inner scope shuts down and destroys the writer before the reader opens the same
            // path.
            cKXDBSegmentIndexedFile writer;
            if (!writer.CreateFile(folder.Path()) || !Commit(writer, corpus)) {
                state.SkipWithError("commit failed");
                return;
            }
            writer.Shutdown();
        }
        cKXDBSegmentIndexedFile reader;
        if (!reader.Init(1, folder.Path(), true) || !reader.OpenStorage(true, false)) {
            state.SkipWithError("reopen failed");
            return;
        }
        benchmark::DoNotOptimize(ReadBack(reader, corpus, buffer));
        reader.Shutdown();
    }
    // Twice the corpus, since each iteration writes every byte once and reads it once. Items count
    // each record once.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.bytes * 2));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRecords));
}
BENCHMARK(BM_CommitReopenRead)->Unit(benchmark::kMillisecond);

// The two halves on their own.
void BM_Commit(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    BenchFolder folder("dat");
    for (auto _ : state) {
        folder.RemoveFile();
        cKXDBSegmentIndexedFile writer;
        if (!writer.CreateFile(folder.Path()) || !Commit(writer, corpus)) {
            state.SkipWithError("commit failed");
            return;
        }
        writer.Shutdown();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.bytes));
}
BENCHMARK(BM_Commit)->Unit(benchmark::kMillisecond);

// The file is written once, before timing. Each iteration opens it with a new reader, so the
// measured time covers the opening as well as the reads.
void BM_ReadByKey(benchmark::State& state)
{
    const Corpus& corpus = TheCorpus();
    BenchFolder folder("dat");
    {
        cKXDBSegmentIndexedFile writer;
        if (!writer.CreateFile(folder.Path()) || !Commit(writer, corpus)) {
            state.SkipWithError("commit failed");
            return;
        }
        writer.Shutdown();
    }
    std::string buffer;
    for (auto _ : state) {
        cKXDBSegmentIndexedFile reader;
        if (!reader.Init(1, folder.Path(), true) || !reader.OpenStorage(true, false)) {
            state.SkipWithError("reopen failed");
            return;
        }
        benchmark::DoNotOptimize(ReadBack(reader, corpus, buffer));
        reader.Shutdown();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.bytes));
}
BENCHMARK(BM_ReadByKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
