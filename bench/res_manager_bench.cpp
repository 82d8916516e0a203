// Resource-manager lookups that hit the cache: GetResource by key and the
// caller's Release, over caches of 100 to 10,000 resources. A hit must not
// reach any segment; the benchmark fails when one is asked.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "resources/store/db_record.h"
#include "resources/resource_manager.h"

namespace {

constexpr uint32_t kBenchType = 0xBE0C0001;
constexpr KXCLSID kBenchLoaderClass{0xBE0C0002};

class cBenchResource : public cKXResource {};

// Makes empty resources for the manager. Reading and writing a record succeed without touching it,
// so the cached objects carry no data of their own.
class cBenchLoader : public cKXResourceLoader {
public:
    bool CreateResourceObject(uint32_t, KXIID iid, void** out) override
    {
        auto* resource = new cBenchResource;
        // Holds the object while QueryInterface runs. The Release below gives this reference back,
        // so on success the caller's reference is the one that remains.
        resource->AddRef();
        bool ok = resource->QueryInterface(iid, out);
        resource->Release();
        return ok;
    }
    bool DoReadResource(cKXResource*, cKXDBRecord*) override { return true; }
    bool DoWriteResource(cKXResource*, cKXDBRecord*) override { return true; }
};

// A segment that holds nothing and counts every question it is asked.
class cCountingSegment : public cKXDBSegment {
public:
    // Set-up, key listing and storage calls succeed without being counted; only the record
    // operations below go through Count.
    bool Init(uint32_t, const cWQStringInterface&, bool) override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetSegmentID() override { return 0; }
    bool GetRecordKeys(cKXResKeyList*) override { return true; }
    bool OpenStorage(bool, bool) override { return true; }
    bool DoOpenRecord(const cKXResKey*, cKXInterface**) override { return Count(); }
    bool DoCloseRecord(cKXInterface**) override { return Count(); }
    bool DoAbortRecord(cKXInterface**) override { return Count(); }
    bool DoRecordExists(const cKXResKey*) override { return Count(); }
    bool DoCreateRecord(const cKXResKey*, cKXInterface**) override { return Count(); }
    bool DoOpenRecordForUpdate(const cKXResKey*, cKXInterface**) override { return Count(); }
    bool DoDeleteRecord(const cKXResKey*) override { return Count(); }

    // Answering false also makes the operation fail, so a lookup that did reach the segment would
    // get nothing from it.
    bool Count()
    {
        ++mCalls;
        return false;
    }
    uint64_t mCalls = 0;
};

// Fills the cache first, then times lookups that go round the keys in the order they were made.
// The loader class is added to the director before the manager registers it by class id.
void BM_CacheHitByKey(benchmark::State& state)
{
    cKXCOMLibrary library;
    GetAppCOMDirector()->InitializeCOM(&library, cWQString(""));
    GetAppCOMDirector()->AddClass(kBenchLoaderClass, [] {
        // The inner cast picks the cKXInterface that belongs to cKXMainInterface before the
        // pointer is returned as the plain interface.
        return static_cast<cKXInterface*>(static_cast<cKXMainInterface*>(new cBenchLoader));
    }, 0);
    {
        // The inner scope ends the manager's life before the COM library is forgotten at the end
        // of the function.
        cKXResourceManager manager;
        manager.RegisterLoader(kBenchLoaderClass, kBenchType);
        // The plain pointer is kept so that the call count can be read later.
        auto* segment = new cCountingSegment;
        manager.AddSegment(segment);

        const auto count = static_cast<uint32_t>(state.range(0));
        std::vector<cKXResKey> keys;
        for (uint32_t i = 0; i < count; ++i) {
            // Spread over groups and instances as a game's data files are.
            cKXResKey key{kBenchType, i % 37, i * 7919u};
            cKXResource* made = nullptr;
            if (!manager.CreateResource(&key, kKXIIDResource, reinterpret_cast<void**>(&made))) {
                // The break leaves only the filling loop. The benchmark loop then runs no pass,
                // because the state has already been marked as failed, so a short or empty key
                // list is not indexed.
                state.SkipWithError("CreateResource failed");
                break;
            }
            // From here on the manager's cache has to keep the resource alive for the lookups to
            // hit.
            made->Release();
            keys.push_back(key);
        }
        size_t next = 0;
        for (auto _ : state) {
            cKXResource* resource = nullptr;
            manager.GetResource(&keys[next], kKXIIDResource, reinterpret_cast<void**>(&resource));
            benchmark::DoNotOptimize(resource);
            // Balances the reference from GetResource; without it the counts would grow with every
            // pass.
            resource->Release();
            // Wraps without a division: with 100 keys, index 99 is followed by 0.
            next = next + 1 == keys.size() ? 0 : next + 1;
        }
        // Read before Shutdown, while the manager still has the segment. The count isn't reset
        // after filling, so a CreateResource that asked the segment would fail the benchmark too.
        if (segment->mCalls != 0)
            state.SkipWithError("a cache hit reached a segment");
        state.SetItemsProcessed(state.iterations());
        manager.Shutdown();
    }
    GetAppCOMDirector()->ForgetCOMLibrary(&library);
}
BENCHMARK(BM_CacheHitByKey)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
