// Looking up a name that a folder of aliased names does not hold, as the
// save does for its landmark folder in Plugin: in a folder left alone the
// kept listing answers (one stat of the folder), in a folder changed just
// now each lookup reads the folder again. Names are Cyrillic, so in 1252
// every one lists under an alias.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "bench/support/bench_folder.h"
#include "platform/fs/file_system.h"
#include "platform/fs/file_system_testing.h"
#include "platform/locale/code_page.h"

namespace {

// "Дом" and a number: an alias in 1252.
void FillFolder(const std::string& host, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        std::ofstream(host + "/\xD0\x94\xD0\xBE\xD0\xBC" + std::to_string(i) + ".bld") << 'x';
}

int64_t WallClockNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The listing's clocks: an hour on, for a folder left alone since; or
// standing still at its change, for one changed just now.
int64_t AnHourOn()
{
    return WallClockNow() + int64_t{3600} * 1'000'000'000;
}

int64_t gStandingAt = 0;

int64_t StandingStill()
{
    return gStandingAt;
}

void MissedLookups(benchmark::State& state, bool leftAlone)
{
    plat::SetProcessCodePage(1252);
    BenchFolder folder("lookup");
    FillFolder(folder.Host(), state.range(0));
    gStandingAt = WallClockNow();
    if (leftAlone)
        plat::SetListingClocks(&AnHourOn, nullptr);
    else
        plat::SetListingClocks(&StandingStill, &StandingStill);
    plat::InvalidatePathCache();
    const std::string missing = plat::HostToWindowsPath(folder.Host()) + "\\Missing.bld";
    const uint64_t readsBefore = plat::GetFolderReadCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::GetFileAttributes(missing.c_str()));
    state.counters["reads"] = static_cast<double>(plat::GetFolderReadCount() - readsBefore);
    state.SetItemsProcessed(state.iterations());
    plat::SetListingClocks(nullptr, nullptr);
}

void BM_MissedLookupFolderLeftAlone(benchmark::State& state)
{
    MissedLookups(state, true);
}

void BM_MissedLookupFolderJustChanged(benchmark::State& state)
{
    MissedLookups(state, false);
}

BENCHMARK(BM_MissedLookupFolderLeftAlone)->Arg(256)->Arg(1024)->Arg(4096);
BENCHMARK(BM_MissedLookupFolderJustChanged)->Arg(256)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
