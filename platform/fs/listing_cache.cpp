// Folder listings: a host folder's names read and given the names the
// program knows them by (an alias told apart from every other name where
// the page cannot spell a name), matched without regard to case, and kept
// for the lookups after them while the folder's stamp holds and its last
// change lies far enough back for the trust margin.

#include "platform/fs/listing_cache.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/fs/file_errors.h"
#include "platform/fs/file_system_testing.h"
#include "platform/fs/host_attributes.h"
#include "platform/fs/host_names.h"
#include "platform/fs/path_text.h"
#include "platform/locale/code_page.h"

namespace plat {

std::string FoldName(std::string_view name)
{
    return TextToUpper(name);
}

namespace {

// What listings cost: folders read, alias forms made.
std::atomic<uint64_t> gFolderReads{0};
std::atomic<uint64_t> gAliasForms{0};

// Names in a folder except "." and "..", in byte order.
bool ReadHostListing(const std::string& folder, std::vector<std::string>* names)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return FailErrno();
    names->clear();
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names->emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names->begin(), names->end());
    return true;
}

// Names fold a character at a time, so an alias form folds as its stem,
// its tag and its extension folded one by one: bases alike here have
// forms alike, folded.
std::string AliasBaseKey(const HostAliasBase& base)
{
    std::string key = FoldName(base.stem);
    key.push_back('\0');  // in no name
    key += FoldName(base.extension);
    key.push_back('\0');
    for (int shift = 0; shift < 32; shift += 8)
        key.push_back(static_cast<char>(base.hash >> shift & 0xFF));
    return key;
}

// The entries of a host folder with their program names, in byte order of
// the host names. A name the page holds is the entry's own; an alias is
// told apart from every name before it and from every name the page holds,
// without regard to case, so that each name reaches one entry.
bool ReadProgramListing(const std::string& folder, std::vector<HostEntry>* entries)
{
    std::vector<std::string> names;
    if (!ReadHostListing(folder, &names))
        return false;
    entries->clear();
    entries->reserve(names.size());
    std::unordered_set<std::string> taken;
    taken.reserve(names.size());
    for (std::string& host : names) {
        HostEntry e;
        e.alias = !HostNameAsProgramName(host, &e.name);
        if (!e.alias) {
            e.folded = FoldName(e.name);
            taken.insert(e.folded);
        }
        e.host = std::move(host);
        entries->push_back(std::move(e));
    }
    // Each base is made once. Aliases whose bases fold alike have the same
    // forms, folded, so the forms before the next clash of their base are
    // all taken already: probing goes on from there, and a folder of names
    // of one hash costs no more than any other.
    std::unordered_map<std::string, uint32_t> nextClash;
    uint64_t forms = 0;
    for (HostEntry& e : *entries) {
        if (!e.alias)
            continue;
        const HostAliasBase base = MakeHostAliasBase(e.host);
        uint32_t& clash = nextClash[AliasBaseKey(base)];
        for (;; ++clash) {
            e.name = HostAliasForm(base, clash);
            ++forms;
            e.folded = FoldName(e.name);
            if (taken.insert(e.folded).second)
                break;
        }
        ++clash;
    }
    gAliasForms.fetch_add(forms, std::memory_order_relaxed);
    return true;
}

// The entry a name answers in a listing: the one whose program name folds
// as the name does; of several such (names the page holds that differ only
// in case), the one spelled as given, else none: a name two entries could
// answer is never taken for either.
ListedMatch Match(const std::vector<HostEntry>& entries, std::string_view name, const std::string& folded)
{
    ListedMatch found;
    size_t answers = 0;
    for (const HostEntry& e : entries) {
        if (e.folded != folded)
            continue;
        if (e.name == name)
            return {e.alias ? eNameReach::kAlias : eNameReach::kOwn, e.host};
        if (++answers == 1)
            found = {e.alias ? eNameReach::kAlias : eNameReach::kOwn, e.host};
    }
    if (answers > 1)
        return {eNameReach::kAmbiguous, {}};
    return found;
}

// What a folder's listing rests on: a change of its entries moves its
// modification and change times, and often its size.
// A folder's stamp: its identity (device, inode, size, modification and
// change times).
using FolderStamp = FileIdentity;

bool ReadFolderStamp(const std::string& folder, FolderStamp* stamp)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    *stamp = IdentityOf(st);
    return true;
}

int64_t HostClockNanoseconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return HostNanoseconds(now);
}

int64_t HostWallClock()
{
    return HostClockNanoseconds(CLOCK_REALTIME);
}

int64_t HostSteadyClock()
{
    return HostClockNanoseconds(CLOCK_MONOTONIC);
}

// The clocks a listing's trust is timed by (tests drive their own).
std::atomic<ListingClock> gWallClock{&HostWallClock};
std::atomic<ListingClock> gSteadyClock{&HostSteadyClock};

// Two seconds of the coarsest clock a folder may keep (FAT), and a second
// for the tick between the process's clock and the file system's.
constexpr int64_t kTrustMargin = 3000000000;

// Folder listings by host folder, for names that are not found as spelled:
// another case, or an alias, and for the names that host entries list
// under. A listing serves lookups, found or not, only while its folder's
// stamp is the one it was read with and it was read long enough after the
// folder's last change; any other lookup reads the folder again. A
// listing holds for the code page it was read in.
//
// Long enough after the last change: by the wall clock, the margin past
// the newer of the folder's modification and change times; or, by the
// process's steady clock, the margin past the moment this stamp was first
// seen. The second rule lets a folder whose times lie ahead of the clock
// (copied with its times from a machine whose clock runs ahead, a FAT
// stick written in a zone east of this one) be trusted once it has stayed
// as it is. It holds whatever the wall clock says: a change sets the
// folder's change time (on FAT its modification time) by the file
// system's own clock, which had made the stamp's one before the stamp was
// first seen, so a change the margin later moves the stamp.
class ListingCache {
public:
    ListedMatch FindStored(const std::string& folder, std::string_view name)
    {
        const std::string folded = FoldName(name);
        std::lock_guard<std::mutex> lock(mMutex);
        const Listing* listing = Current(folder);
        if (listing == nullptr)
            listing = Read(folder);
        return listing != nullptr ? Match(listing->entries, name, folded) : ListedMatch{};
    }

    // The name a host entry of the folder lists under; an entry that is not
    // there gets the name it would list under alone.
    std::string NameOf(const std::string& folder, std::string_view host)
    {
        std::string name;
        if (HostNameAsProgramName(host, &name))
            return name;
        std::lock_guard<std::mutex> lock(mMutex);
        const Listing* listing = Current(folder);
        if (listing == nullptr)
            listing = Read(folder);
        const HostEntry* entry = listing != nullptr ? Find(*listing, host) : nullptr;
        return entry != nullptr ? entry->name : HostNameAlias(host, 0);
    }

    // The folder's entries read afresh, kept for the lookups that follow a
    // listing.
    bool ReadAfresh(const std::string& folder, std::vector<HostEntry>* entries)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const Listing* listing = Read(folder);
        if (listing == nullptr)
            return false;
        *entries = listing->entries;
        return true;
    }

    void Forget(const std::string& folder)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mListings.erase(folder);
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mListings.clear();
    }

private:
    static constexpr size_t kCapacity = 256;

    struct Listing {
        uint32_t page = 0;
        FolderStamp stamp;
        int64_t stampSeen = 0;  // steady clock: when this stamp was first seen
        bool trusted = false;   // read long enough after the folder's last change
        std::vector<HostEntry> entries;
    };

    // The kept listing of the folder while it still tells what the folder
    // holds; null otherwise. Caller holds the mutex.
    const Listing* Current(const std::string& folder) const
    {
        auto it = mListings.find(folder);
        if (it == mListings.end() || it->second.page != GetProcessCodePage() || !it->second.trusted)
            return nullptr;
        FolderStamp now;
        return ReadFolderStamp(folder, &now) && now == it->second.stamp ? &it->second : nullptr;
    }

    // The folder read again; null (and nothing kept) when it cannot be.
    // Caller holds the mutex.
    const Listing* Read(const std::string& folder)
    {
        const int64_t readAt = gWallClock.load(std::memory_order_relaxed)();
        const int64_t steadyAt = gSteadyClock.load(std::memory_order_relaxed)();
        Listing listing;
        listing.page = GetProcessCodePage();
        const bool stamped = ReadFolderStamp(folder, &listing.stamp);
        if (!ReadProgramListing(folder, &listing.entries)) {
            mListings.erase(folder);
            return nullptr;
        }
        gFolderReads.fetch_add(1, std::memory_order_relaxed);
        const auto old = mListings.find(folder);
        listing.stampSeen =
            old != mListings.end() && old->second.stamp == listing.stamp ? old->second.stampSeen : steadyAt;
        // A folder that changed while it was read, or so lately that a
        // change now could keep its stamp, is read again at the next lookup.
        FolderStamp after;
        listing.trusted = stamped && ReadFolderStamp(folder, &after) && after == listing.stamp &&
                          (readAt - std::max(listing.stamp.writeTime, listing.stamp.changeTime) >= kTrustMargin ||
                           steadyAt - listing.stampSeen >= kTrustMargin);
        if (mListings.size() >= kCapacity)
            mListings.clear();
        Listing& kept = mListings[folder];
        kept = std::move(listing);
        return &kept;
    }

    static const HostEntry* Find(const Listing& listing, std::string_view host)
    {
        const auto it = std::lower_bound(listing.entries.begin(), listing.entries.end(), host,
                                         [](const HostEntry& e, std::string_view h) { return e.host < h; });
        return it != listing.entries.end() && it->host == host ? &*it : nullptr;
    }

    std::mutex mMutex;
    std::unordered_map<std::string, Listing> mListings;
};

ListingCache& Cache()
{
    static ListingCache* cache = new ListingCache;  // lives to process exit
    return *cache;
}

}  // namespace

ListedMatch FindListedName(const std::string& folder, std::string_view name)
{
    return Cache().FindStored(folder, name);
}

std::string ListedNameOf(const std::string& folder, std::string_view host)
{
    return Cache().NameOf(folder, host);
}

bool ReadListingAfresh(const std::string& folder, std::vector<HostEntry>* entries)
{
    return Cache().ReadAfresh(folder, entries);
}

void ForgetListing(const std::string& folder)
{
    Cache().Forget(folder);
}

void ForgetParentOf(const std::string& host)
{
    Cache().Forget(HostParent(host));
}

void InvalidatePathCache()
{
    Cache().Clear();
}

uint64_t GetFolderReadCount()
{
    return gFolderReads.load(std::memory_order_relaxed);
}

uint64_t GetAliasFormCount()
{
    return gAliasForms.load(std::memory_order_relaxed);
}

void SetListingClocks(ListingClock wall, ListingClock steady)
{
    gWallClock.store(wall != nullptr ? wall : &HostWallClock, std::memory_order_relaxed);
    gSteadyClock.store(steady != nullptr ? steady : &HostSteadyClock, std::memory_order_relaxed);
}

}  // namespace plat
