// Listing a folder of N names of 22 CJK characters that share one hash (so
// their aliases in page 1252 clash and count on) against a folder of N
// random names of the same length, in turn each round: the listing's time
// should grow with the folder's size, whatever the names.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/round_figures.h"
#include "platform/fs/file_system.h"
#include "platform/locale/code_page.h"
#include "tests/support/same_hash_names.h"

namespace {

// Times the listing of two folders against each other within each benchmark round. ListingFolders
// makes both on disk through the host's path and hands out Windows search patterns, which ListAll
// walks to the end through plat's find calls. Each listing's time goes into its own vector, one
// entry a round, and CountRoundsInTurn takes both once the loop is over.
constexpr size_t kCharacters = 22;

// A temporary folder with "same" and "random" of n names each, removed
// afterwards.
class ListingFolders {
public:
    explicit ListingFolders(size_t n)
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/travonel-listing-XXXXXX";
        // mkdtemp writes the real name over the X's in pattern. If it fails, mHost stays empty, so
        // the destructor removes nothing, and mOk stays false.
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        mHost = pattern;
        std::string middle;
        for (uint32_t i = 0; i < kCharacters - 5; ++i)
            middle += travonel_test::CjkCharacter(0x2000 + i * 7);
        const std::vector<std::string> same = travonel_test::NamesOfOneHash(n, middle, ".bld", 0x7A11A5ED);
        const std::vector<std::string> random = travonel_test::RandomCjkNames(n, kCharacters, ".bld", 56);
        mOk = same.size() == n && Fill("same", same) && Fill("random", random);
        mWindows = plat::HostToWindowsPath(mHost) + "\\";
        // The files were made through std::ofstream, not plat, so paths cached earlier are dropped
        // ahead of the first listing.
        plat::InvalidatePathCache();
    }
    ~ListingFolders()
    {
        std::error_code ec;
        if (!mHost.empty())
            std::filesystem::remove_all(mHost, ec);
    }
    ListingFolders(const ListingFolders&) = delete;
    ListingFolders& operator=(const ListingFolders&) = delete;

    bool Ok() const { return mOk; }
    std::string Pattern(const char* folder) const { return mWindows + folder + "\\*.bld"; }

private:
    bool Fill(const char* folder, const std::vector<std::string>& names) const
    {
        const std::string dir = mHost + "/" + folder;
        std::error_code ec;
        std::filesystem::create_directory(dir, ec);
        // Each stream is a temporary that closes after its test, so 2,048 names need only one open
        // file at a time.
        for (const std::string& name : names)
            if (!std::ofstream(dir + "/" + name, std::ios::binary))
                return false;
        return !ec;
    }

    std::string mHost;
    std::string mWindows;
    bool mOk = false;
};

// The entries a listing gives.
size_t ListAll(const std::string& pattern)
{
    plat::FindData data;
    plat::FindHandle find = plat::FindFirstFile(pattern.c_str(), &data);
    if (find == nullptr)
        return 0;
    size_t n = 1;
    while (plat::FindNextFile(find, &data))
        ++n;
    plat::FindClose(find);
    return n;
}

double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_FolderListingSameHashAgainstRandom(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    plat::SetProcessCodePage(1252);
    ListingFolders folders(n);
    if (!folders.Ok()) {
        state.SkipWithError("folders not made");
        return;
    }
    const std::string same = folders.Pattern("same");
    const std::string random = folders.Pattern("random");
    std::vector<double> sameMs, randomMs;
    size_t listed = 0;
    for (auto _ : state) {
        const double start = Seconds();
        listed = ListAll(same);
        const double between = Seconds();
        listed += ListAll(random);
        const double end = Seconds();
        sameMs.push_back((between - start) * 1e3);
        randomMs.push_back((end - between) * 1e3);
    }
    // A name made twice only reopens the same file in Fill, so it would show here as a short
    // count: for n = 256, less than 512.
    if (listed != 2 * n) {
        state.SkipWithError("a listing missed names");
        return;
    }
    // The ratio is the first series over the second: 6 ms against 4 ms gives 1.5.
    CountRoundsInTurn(state, "same_hash", sameMs, "random", randomMs, "same_over_random");
    state.SetLabel("one listing of each folder in turn each round");
}
// From 256 to 1,024 names a listing linear in the folder's size takes about four times as long, a
// quadratic one about sixteen.
BENCHMARK(BM_FolderListingSameHashAgainstRandom)->Arg(256)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
