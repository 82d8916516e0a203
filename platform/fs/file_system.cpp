// The file layer on POSIX. Windows path text is worked out to an absolute
// list of components the way Windows does it (".." and "." by text), then
// each component is found on the host, as spelled or else without regard
// to case through a cache of folder listings.

#include "platform/fs/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/fs/host_names.h"
#include "platform/locale/code_page.h"

namespace plat {

struct FileObject {
    int fd = -1;
    uint32_t access = 0;
    uint32_t share = 0;
    dev_t dev = 0;
    ino_t ino = 0;
};

struct FindObject {
    std::vector<FindData> entries;
    size_t next = 0;
};

namespace {

thread_local uint32_t tLastError = kErrorSuccess;

bool Fail(uint32_t code)
{
    tLastError = code;
    return false;
}

uint32_t ErrorFromErrno(int e)
{
    switch (e) {
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kErrorAccessDenied;
    case EEXIST:
        return kErrorAlreadyExists;
    case ENOTEMPTY:
        return kErrorDirNotEmpty;
    case EROFS:
        return kErrorWriteProtect;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kErrorDiskFull;
    case ENAMETOOLONG:
        return kErrorFilenameTooLong;
    case EXDEV:
        return kErrorNotSameDevice;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EBADF:
        return kErrorInvalidHandle;
    case EINVAL:
        return kErrorInvalidParameter;
    case EBUSY:
    case ETXTBSY:
        return kErrorSharingViolation;
    default:
        return kErrorGenFailure;
    }
}

bool FailErrno()
{
    return Fail(ErrorFromErrno(errno));
}

thread_local int tHostRefusal = 0;

void NoteRefusal(int e)
{
    if (tHostRefusal == 0 && e != 0 && e != EEXIST)
        tHostRefusal = e;
}

// A change to files or folders that the host refused: its reason is kept
// for the report before the usual error is set.
bool FailChange()
{
    const int e = errno;
    NoteRefusal(e);
    return Fail(ErrorFromErrno(e));
}

// A change whose path the layer could not map: text too long for it is
// the host's limit of path length, as far as the user is concerned.
bool FailUnmappedChange()
{
    if (tLastError == kErrorFilenameTooLong)
        NoteRefusal(ENAMETOOLONG);
    return false;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Components between separators; a trail byte that looks like a separator
// belongs to its double-byte character.
std::vector<std::string> SplitComponents(std::string_view text)
{
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data(), i, text.size());
        if (n == 1 && IsSeparator(text[i])) {
            if (!current.empty())
                parts.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text.data() + i, n);
        }
        i += n;
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

// Position just after the last separator, 0 without one.
size_t AfterLastSeparator(std::string_view text)
{
    size_t after = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data(), i, text.size());
        if (n == 1 && IsSeparator(text[i]))
            after = i + 1;
        i += n;
    }
    return after;
}

std::string JoinHost(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

std::string HostParent(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return host.substr(0, slash);
}

std::string HostName(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

// A name as names compare without regard to case: by the page's letters.
std::string FoldName(std::string_view name)
{
    return TextToUpper(name);
}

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

// One entry of a host folder: its host name, the name the program knows
// it by (folded for case-blind comparing), and whether that is an alias.
struct HostEntry {
    std::string host;
    std::string name;
    std::string folded;
    bool alias = false;
};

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
    for (HostEntry& e : *entries) {
        if (!e.alias)
            continue;
        const HostAliasBase base = MakeHostAliasBase(e.host);
        uint32_t& clash = nextClash[AliasBaseKey(base)];
        for (;; ++clash) {
            e.name = HostAliasForm(base, clash);
            e.folded = FoldName(e.name);
            if (taken.insert(e.folded).second)
                break;
        }
        ++clash;
    }
    return true;
}

// What a name finds in a folder's listing.
struct Found {
    eNameReach reach = eNameReach::kMissing;
    std::string host;  // the entry's host name (kOwn and kAlias)
};

// The entry a name answers in a listing: the one whose program name folds
// as the name does; of several such (names the page holds that differ only
// in case), the one spelled as given, else none: a name two entries could
// answer is never taken for either.
Found Match(const std::vector<HostEntry>& entries, std::string_view name, const std::string& folded)
{
    Found found;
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
struct FolderStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t modified = 0;  // nanoseconds since 1970
    int64_t changed = 0;

    bool operator==(const FolderStamp&) const = default;
};

int64_t StampNanoseconds(const timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool ReadFolderStamp(const std::string& folder, FolderStamp* stamp)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    *stamp = {st.st_dev, st.st_ino, st.st_size, StampNanoseconds(st.st_mtim), StampNanoseconds(st.st_ctim)};
    return true;
}

int64_t NowNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return StampNanoseconds(now);
}

// Two seconds of the coarsest clock a folder may keep (FAT), and a second
// for the tick between the process's clock and the file system's.
constexpr int64_t kDefaultTrustDelay = 3000000000;
std::atomic<int64_t> gTrustDelay{kDefaultTrustDelay};
std::atomic<uint64_t> gFolderReads{0};

// Folder listings by host folder, for names that are not found as spelled:
// another case, or an alias, and for the names that host entries list
// under. A listing serves lookups, found or not, only while its folder's
// stamp is the one it was read with and it was read long enough after the
// folder's last change; any other lookup reads the folder again. A
// listing holds for the code page it was read in.
class ListingCache {
public:
    Found FindStored(const std::string& folder, std::string_view name)
    {
        const std::string folded = FoldName(name);
        std::lock_guard<std::mutex> lock(mMutex);
        const Listing* listing = Current(folder);
        if (listing == nullptr)
            listing = Read(folder);
        return listing != nullptr ? Match(listing->entries, name, folded) : Found{};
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
        bool trusted = false;  // read long enough after the folder's last change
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
        const int64_t readAt = NowNanoseconds();
        Listing listing;
        listing.page = GetProcessCodePage();
        const bool stamped = ReadFolderStamp(folder, &listing.stamp);
        if (!ReadProgramListing(folder, &listing.entries)) {
            mListings.erase(folder);
            return nullptr;
        }
        gFolderReads.fetch_add(1, std::memory_order_relaxed);
        // A folder that changed while it was read, or so lately that a
        // change now could keep its stamp, is read again at the next lookup.
        FolderStamp after;
        listing.trusted = stamped && ReadFolderStamp(folder, &after) && after == listing.stamp &&
                          readAt - std::max(listing.stamp.modified, listing.stamp.changed) >=
                              gTrustDelay.load(std::memory_order_relaxed);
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

void ForgetParentOf(const std::string& host)
{
    Cache().Forget(HostParent(host));
}

// Paths bound to the host entries their rows were listed for, by owner.
class PathBindings {
public:
    void Bind(const void* owner, std::vector<std::string> components, std::string host)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        UnbindLocked(owner);
        mBindings.push_back({owner, std::move(components), std::move(host)});
        mCount.store(mBindings.size(), std::memory_order_release);
    }

    void Unbind(const void* owner)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        UnbindLocked(owner);
        mCount.store(mBindings.size(), std::memory_order_release);
    }

    // The host path bound to exactly these components.
    bool Find(const std::vector<std::string>& components, std::string* host)
    {
        if (mCount.load(std::memory_order_acquire) == 0)
            return false;
        std::lock_guard<std::mutex> lock(mMutex);
        for (const Binding& b : mBindings) {
            if (b.components == components) {
                *host = b.host;
                return true;
            }
        }
        return false;
    }

private:
    struct Binding {
        const void* owner;
        std::vector<std::string> components;
        std::string host;
    };

    // Caller holds the mutex.
    void UnbindLocked(const void* owner)
    {
        std::erase_if(mBindings, [owner](const Binding& b) { return b.owner == owner; });
    }

    std::mutex mMutex;
    std::vector<Binding> mBindings;
    std::atomic<size_t> mCount{0};
};

PathBindings& Bindings()
{
    static PathBindings* bindings = new PathBindings;  // lives to process exit
    return *bindings;
}

// The host path of a component list: each component as the host spells
// it, or the entry it answers in its folder's listing; from the first
// missing one on, the host spelling of the rest. False (kErrorInvalidName)
// for a missing component that has no host spelling, and
// (kErrorAccessDenied) for one that several entries answer. lastReach, when
// given, tells how the last component found its entry.
bool Resolve(const std::vector<std::string>& components, std::string* hostPath, eNameReach* lastReach = nullptr)
{
    std::string host = "/";
    if (!components.empty() && Bindings().Find(components, &host)) {
        // The entry the path was bound to, or nothing once it is gone.
        struct stat st;
        if (lastReach != nullptr) {
            std::string name;
            *lastReach = ::lstat(host.c_str(), &st) != 0                ? eNameReach::kMissing
                         : HostNameAsProgramName(HostName(host), &name) ? eNameReach::kOwn
                                                                        : eNameReach::kAlias;
        }
        *hostPath = std::move(host);
        return true;
    }
    bool missing = false;
    eNameReach reach = eNameReach::kOwn;
    for (const std::string& c : components) {
        std::string hostName;
        const bool spelled = ProgramNameToHostName(c, &hostName);
        if (!missing) {
            struct stat st;
            if (spelled && ::lstat(JoinHost(host, hostName).c_str(), &st) == 0) {
                host = JoinHost(host, hostName);
                reach = eNameReach::kOwn;
                continue;
            }
            const Found stored = Cache().FindStored(host, c);
            if (stored.reach == eNameReach::kAmbiguous) {
                if (lastReach != nullptr)
                    *lastReach = stored.reach;
                return Fail(kErrorAccessDenied);
            }
            if (!stored.host.empty()) {
                host = JoinHost(host, stored.host);
                reach = stored.reach;
                continue;
            }
            missing = true;
        }
        if (!spelled)
            return Fail(kErrorInvalidName);
        host = JoinHost(host, hostName);
        reach = eNameReach::kMissing;
    }
    if (lastReach != nullptr)
        *lastReach = reach;
    *hostPath = std::move(host);
    return true;
}

// A host path as program text: each name as its folder lists it, joined by
// separator (a leading '/' gives a leading separator).
std::string HostPathText(std::string_view hostPath, char separator)
{
    std::string text;
    std::string folder = "/";
    size_t start = 0;
    while (start <= hostPath.size()) {
        size_t end = hostPath.find('/', start);
        if (end == std::string_view::npos)
            end = hostPath.size();
        if (end > start) {
            const std::string_view name = hostPath.substr(start, end - start);
            text += Cache().NameOf(folder, name);
            folder = JoinHost(folder, name);
        }
        if (end < hostPath.size())
            text.push_back(separator);
        start = end + 1;
    }
    return text;
}

// The current folder as program names.
bool HostCurrentComponents(std::vector<std::string>* out)
{
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return FailErrno();
    out->clear();
    std::string_view cwd(buffer);
    std::string folder = "/";
    size_t start = 0;
    while (start < cwd.size()) {
        size_t end = cwd.find('/', start);
        if (end == std::string_view::npos)
            end = cwd.size();
        if (end > start) {
            const std::string_view name = cwd.substr(start, end - start);
            out->push_back(Cache().NameOf(folder, name));
            folder = JoinHost(folder, name);
        }
        start = end + 1;
    }
    return true;
}

// Windows text to an absolute component list on C:.
bool Normalize(std::string_view path, std::vector<std::string>* out, bool wildcardLast)
{
    if (path.empty())
        return Fail(kErrorPathNotFound);
    // The limit holds for the worked-out path; this only bounds the work.
    if (path.size() >= 8 * kMaxPath)
        return Fail(kErrorFilenameTooLong);
    size_t pos = 0;
    const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                          ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    if (hasDrive) {
        if (path[0] != 'c' && path[0] != 'C')
            return Fail(kErrorPathNotFound);
        pos = 2;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        return Fail(kErrorBadNetPath);
    }
    const bool absolute = pos < path.size() && IsSeparator(path[pos]);
    std::vector<std::string> components;
    if (!absolute && !HostCurrentComponents(&components))
        return false;
    for (std::string& c : SplitComponents(path.substr(pos))) {
        if (c == ".")
            continue;
        if (c == "..") {
            if (!components.empty())
                components.pop_back();
            continue;
        }
        components.push_back(std::move(c));
    }
    size_t length = 3;  // "C:\"
    for (size_t k = 0; k < components.size(); ++k) {
        const std::string& c = components[k];
        length += c.size() + (k > 0 ? 1 : 0);
        if (wildcardLast && k + 1 == components.size())
            continue;
        for (size_t i = 0; i < c.size();) {
            const size_t n = CharLength(c.data(), i, c.size());
            if (n == 1 && IsInvalidNameByte(static_cast<uint8_t>(c[i])))
                return Fail(kErrorInvalidName);
            i += n;
        }
    }
    if (length >= kMaxPath)
        return Fail(kErrorFilenameTooLong);
    *out = std::move(components);
    return true;
}

// The error for a path that is not there: file-not-found when its folder
// exists, else path-not-found.
bool FailMissing(const std::string& host)
{
    struct stat st;
    if (::stat(HostParent(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(kErrorFileNotFound);
    return Fail(kErrorPathNotFound);
}

bool IsReadOnlyMode(mode_t mode)
{
    return (mode & S_IWUSR) == 0;
}

// The host path of a path argument and what is there (with ofLink, the
// link itself rather than what it points to); false with the missing-path
// error when nothing is.
bool StatPath(const char* path, std::string* host, struct stat* st, bool ofLink)
{
    if (path == nullptr || !MapPath(path, host))
        return false;
    if ((ofLink ? ::lstat(host->c_str(), st) : ::stat(host->c_str(), st)) != 0)
        return FailMissing(*host);
    return true;
}

// ---- The share table ----

std::mutex& ShareMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::vector<FileObject*>& OpenFiles()
{
    static std::vector<FileObject*>* files = new std::vector<FileObject*>;
    return *files;
}

constexpr uint32_t kAccessMask = kAccessRead | kAccessWrite;

// Caller holds the share mutex.
bool SharingCollides(dev_t dev, ino_t ino, uint32_t access, uint32_t share)
{
    for (const FileObject* f : OpenFiles()) {
        if (f->dev != dev || f->ino != ino)
            continue;
        if ((access & kAccessMask & ~f->share) != 0 || (f->access & kAccessMask & ~share) != 0)
            return true;
    }
    return false;
}

// Caller holds the share mutex.
bool HeldWithoutDeleteSharing(dev_t dev, ino_t ino)
{
    for (const FileObject* f : OpenFiles())
        if (f->dev == dev && f->ino == ino && (f->share & kShareDelete) == 0)
            return true;
    return false;
}

bool ReadAll(int fd, void* buffer, size_t count, size_t* done)
{
    for (;;) {
        const ssize_t r = ::read(fd, buffer, count);
        if (r >= 0) {
            *done = static_cast<size_t>(r);
            return true;
        }
        if (errno != EINTR)
            return false;
    }
}

bool WriteOnce(int fd, const void* bytes, size_t count, size_t* done)
{
    for (;;) {
        const ssize_t r = ::write(fd, bytes, count);
        if (r >= 0) {
            *done = static_cast<size_t>(r);
            return true;
        }
        if (errno != EINTR)
            return false;
    }
}

uint32_t AttributesOf(const std::string& host, const struct stat& target, bool isLink)
{
    uint32_t attributes = 0;
    if (S_ISDIR(target.st_mode))
        attributes |= kAttributeDirectory;
    if (IsReadOnlyMode(target.st_mode))
        attributes |= kAttributeReadOnly;
    const std::string name = HostName(host);
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= kAttributeHidden;
    if (isLink)
        attributes |= kAttributeReparsePoint;
    if (attributes == 0)
        attributes = kAttributeNormal;
    return attributes;
}

bool IsDriveRoot(const char* root)
{
    if (root == nullptr)
        return true;  // the current drive
    if (!(root[0] == 'c' || root[0] == 'C') || root[1] != ':')
        return false;
    return root[2] == 0 || (IsSeparator(root[2]) && root[3] == 0);
}

// A handle a call may use: a valid one, opened with every access bit the
// call needs.
bool UsableHandle(FileHandle file, uint32_t access)
{
    if (file == kInvalidFileHandle)
        return Fail(kErrorInvalidHandle);
    if ((file->access & access) != access)
        return Fail(kErrorAccessDenied);
    return true;
}

size_t CopyOut(const std::string& text, char* buffer, uint32_t size)
{
    if (buffer == nullptr || size < text.size() + 1)
        return text.size() + 1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return text.size();
}

}  // namespace

uint32_t GetLastError()
{
    return tLastError;
}

void ClearHostRefusal()
{
    tHostRefusal = 0;
}

int GetHostRefusal()
{
    return tHostRefusal;
}

std::string HostErrorText(int error)
{
    // The C locale's texts, whatever locale the process runs in.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* text = c != static_cast<locale_t>(nullptr) ? strerror_l(error, c) : nullptr;
    return text != nullptr ? text : "error " + std::to_string(error);
}

void SetLastError(uint32_t code)
{
    tLastError = code;
}

bool MapPath(std::string_view path, std::string* hostPath)
{
    std::vector<std::string> components;
    if (!Normalize(path, &components, false))
        return false;
    return Resolve(components, hostPath);
}

eNameReach ReachOfName(std::string_view path)
{
    std::vector<std::string> components;
    std::string host;
    eNameReach reach = eNameReach::kMissing;
    if (!Normalize(path, &components, false) || components.empty())
        return eNameReach::kMissing;
    if (!Resolve(components, &host, &reach))
        return reach == eNameReach::kAmbiguous ? reach : eNameReach::kMissing;
    return reach;
}

std::string HostToWindowsPath(std::string_view hostPath)
{
    // Trailing separators go on the host side: a double-byte character of
    // the result may end in the byte 0x5C.
    while (!hostPath.empty() && hostPath.back() == '/')
        hostPath.remove_suffix(1);
    if (hostPath.empty())
        return "C:\\";
    return "C:" + HostPathText(hostPath, '\\');
}

std::string DisplayPath(std::string_view path)
{
    std::string host;
    const uint32_t error = GetLastError();
    if (!MapPath(path, &host)) {
        SetLastError(error);
        return std::string(path);
    }
    return HostPathText(host, '/');
}

void InvalidatePathCache()
{
    Cache().Clear();
}

void SetListingTrustDelay(int64_t nanoseconds)
{
    gTrustDelay.store(nanoseconds < 0 ? kDefaultTrustDelay : nanoseconds, std::memory_order_relaxed);
}

uint64_t GetFolderReadCount()
{
    return gFolderReads.load(std::memory_order_relaxed);
}

bool BindPath(const void* owner, std::string_view path, std::string_view hostName)
{
    Bindings().Unbind(owner);
    if (hostName.empty() || hostName == "." || hostName == ".." || hostName.find('/') != std::string_view::npos ||
        hostName.find('\0') != std::string_view::npos)
        return Fail(kErrorInvalidName);
    std::vector<std::string> components;
    if (!Normalize(path, &components, false))
        return false;
    if (components.empty())
        return Fail(kErrorInvalidName);
    std::vector<std::string> folder(components.begin(), components.end() - 1);
    std::string host;
    if (!Resolve(folder, &host))
        return false;
    Bindings().Bind(owner, std::move(components), JoinHost(host, hostName));
    return true;
}

void UnbindPath(const void* owner)
{
    Bindings().Unbind(owner);
}

// ---- Open files ----

FileHandle CreateFile(const char* path, uint32_t access, uint32_t share, uint32_t creation,
                      uint32_t attributes)
{
    if (path == nullptr || creation < kCreateNew || creation > kTruncateExisting) {
        Fail(kErrorInvalidParameter);
        return kInvalidFileHandle;
    }
    // Anything but opening an existing file to read changes the file system.
    const bool change = (access & kAccessWrite) != 0 || creation != kOpenExisting;
    std::string host;
    if (!MapPath(path, &host)) {
        if (change)
            FailUnmappedChange();
        return kInvalidFileHandle;
    }

    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (access & kAccessWrite)
        flags |= (access & kAccessRead) ? O_RDWR : O_WRONLY;
    else
        flags |= O_RDONLY;
    const bool truncate = creation == kCreateAlways || creation == kTruncateExisting;
    const mode_t newMode = (attributes & kAttributeReadOnly) ? 0444 : 0666;

    std::lock_guard<std::mutex> lock(ShareMutex());
    int fd = -1;
    bool existed = false;
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt) {
        if (creation != kCreateNew) {
            fd = ::open(host.c_str(), flags);
            if (fd >= 0) {
                existed = true;
                break;
            }
            if (errno != ENOENT || creation == kOpenExisting || creation == kTruncateExisting) {
                if (errno == ENOENT)
                    FailMissing(host);
                else if (change)
                    FailChange();
                else
                    FailErrno();
                return kInvalidFileHandle;
            }
        }
        fd = ::open(host.c_str(), flags | O_CREAT | O_EXCL, newMode);
        if (fd >= 0)
            break;
        if (errno == EEXIST && creation == kCreateNew) {
            Fail(kErrorFileExists);
            return kInvalidFileHandle;
        }
        if (errno != EEXIST) {
            if (errno == ENOENT) {
                NoteRefusal(ENOENT);
                Fail(kErrorPathNotFound);
            } else {
                FailChange();
            }
            return kInvalidFileHandle;
        }
    }
    if (fd < 0) {
        Fail(kErrorSharingViolation);
        return kInvalidFileHandle;
    }

    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(kErrorAccessDenied);
        return kInvalidFileHandle;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    if (existed) {
        if (IsReadOnlyMode(st.st_mode) && ((access & kAccessWrite) || truncate)) {
            ::close(fd);
            Fail(kErrorAccessDenied);
            return kInvalidFileHandle;
        }
        // Decided before anything changes, so a refused open never empties
        // a file that someone else holds.
        if (SharingCollides(st.st_dev, st.st_ino, access, share)) {
            ::close(fd);
            Fail(kErrorSharingViolation);
            return kInvalidFileHandle;
        }
        if (truncate) {
            const int r = (access & kAccessWrite) ? ::ftruncate(fd, 0) : ::truncate(host.c_str(), 0);
            if (r != 0) {
                FailChange();
                ::close(fd);
                return kInvalidFileHandle;
            }
        }
        SetLastError((creation == kCreateAlways || creation == kOpenAlways) ? kErrorAlreadyExists
                                                                            : kErrorSuccess);
    } else {
        ForgetParentOf(host);
        SetLastError(kErrorSuccess);
    }

    FileObject* file = new FileObject;
    file->fd = fd;
    file->access = access & kAccessMask;
    file->share = share;
    file->dev = st.st_dev;
    file->ino = st.st_ino;
    OpenFiles().push_back(file);
    return file;
}

bool CloseHandle(FileHandle file)
{
    if (file == kInvalidFileHandle)
        return Fail(kErrorInvalidHandle);
    {
        std::lock_guard<std::mutex> lock(ShareMutex());
        auto& files = OpenFiles();
        auto it = std::find(files.begin(), files.end(), file);
        if (it == files.end())
            return Fail(kErrorInvalidHandle);
        files.erase(it);
    }
    const int r = ::close(file->fd);
    delete file;
    if (r != 0)
        return FailChange();
    return true;
}

bool ReadFile(FileHandle file, void* buffer, uint32_t count, uint32_t* done)
{
    if (done != nullptr)
        *done = 0;
    if (!UsableHandle(file, kAccessRead))
        return false;
    if (buffer == nullptr && count > 0)
        return Fail(kErrorInvalidParameter);
    size_t got = 0;
    if (!ReadAll(file->fd, buffer, count, &got))
        return FailErrno();
    if (done != nullptr)
        *done = static_cast<uint32_t>(got);
    return true;
}

bool WriteFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* done)
{
    if (done != nullptr)
        *done = 0;
    if (!UsableHandle(file, kAccessWrite))
        return false;
    if (bytes == nullptr && count > 0)
        return Fail(kErrorInvalidParameter);
    size_t put = 0;
    if (count > 0 && !WriteOnce(file->fd, bytes, count, &put))
        return FailChange();
    if (put > 0 && put < count) {
        // A full disk takes part of a write; the rest, tried once more,
        // tells why. The short count stands as the answer either way.
        size_t more = 0;
        if (!WriteOnce(file->fd, static_cast<const char*>(bytes) + put, count - put, &more))
            NoteRefusal(errno);
        put += more;
    }
    if (done != nullptr)
        *done = static_cast<uint32_t>(put);
    return true;
}

bool SetFilePointer(FileHandle file, int64_t distance, uint32_t method, int64_t* newPosition)
{
    if (!UsableHandle(file, 0))
        return false;
    int64_t base = 0;
    if (method == kFileCurrent) {
        const off_t current = ::lseek(file->fd, 0, SEEK_CUR);
        if (current < 0)
            return FailErrno();
        base = current;
    } else if (method == kFileEnd) {
        struct stat st;
        if (::fstat(file->fd, &st) != 0)
            return FailErrno();
        base = st.st_size;
    } else if (method != kFileBegin) {
        return Fail(kErrorInvalidParameter);
    }
    if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance))
        return Fail(kErrorNegativeSeek);
    const off_t target = ::lseek(file->fd, static_cast<off_t>(base + distance), SEEK_SET);
    if (target < 0)
        return FailErrno();
    if (newPosition != nullptr)
        *newPosition = target;
    return true;
}

bool SetEndOfFile(FileHandle file)
{
    if (!UsableHandle(file, kAccessWrite))
        return false;
    const off_t current = ::lseek(file->fd, 0, SEEK_CUR);
    if (current < 0 || ::ftruncate(file->fd, current) != 0)
        return FailChange();
    return true;
}

bool GetFileSize(FileHandle file, uint64_t* size)
{
    if (!UsableHandle(file, 0))
        return false;
    struct stat st;
    if (::fstat(file->fd, &st) != 0)
        return FailErrno();
    if (size != nullptr)
        *size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool GetFileIdentity(FileHandle file, FileIdentity* identity)
{
    if (!UsableHandle(file, 0))
        return false;
    struct stat st;
    if (::fstat(file->fd, &st) != 0)
        return FailErrno();
    if (identity != nullptr) {
        const auto ns = [](const struct timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
        *identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                     static_cast<uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
    }
    return true;
}

bool FlushFileBuffers(FileHandle file)
{
    if (!UsableHandle(file, kAccessWrite))
        return false;
    if (::fdatasync(file->fd) != 0)
        return FailChange();
    return true;
}

// ---- Whole files and folders ----

uint32_t GetFileAttributes(const char* path)
{
    std::string host;
    struct stat linkStat;
    if (!StatPath(path, &host, &linkStat, true))
        return kInvalidFileAttributes;
    const bool isLink = S_ISLNK(linkStat.st_mode);
    struct stat target = linkStat;
    if (isLink && ::stat(host.c_str(), &target) != 0) {
        Fail(kErrorFileNotFound);
        return kInvalidFileAttributes;
    }
    return AttributesOf(host, target, isLink);
}

bool SetFileAttributes(const char* path, uint32_t attributes)
{
    std::string host;
    struct stat st;
    if (!StatPath(path, &host, &st, false))
        return false;
    const bool hidden = (AttributesOf(host, st, false) & kAttributeHidden) != 0;
    if (hidden != ((attributes & kAttributeHidden) != 0))
        return Fail(kErrorAccessDenied);
    mode_t mode = st.st_mode & 07777;
    if (attributes & kAttributeReadOnly)
        mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && ::chmod(host.c_str(), mode) != 0)
        return FailErrno();
    return true;
}

bool DeleteFile(const char* path)
{
    std::string host;
    struct stat st;
    if (!StatPath(path, &host, &st, true))
        return false;
    if (S_ISDIR(st.st_mode))
        return Fail(kErrorAccessDenied);
    std::lock_guard<std::mutex> lock(ShareMutex());
    if (!S_ISLNK(st.st_mode)) {
        if (IsReadOnlyMode(st.st_mode))
            return Fail(kErrorAccessDenied);
        if (HeldWithoutDeleteSharing(st.st_dev, st.st_ino))
            return Fail(kErrorSharingViolation);
    }
    if (::unlink(host.c_str()) != 0)
        return FailErrno();
    ForgetParentOf(host);
    return true;
}

bool CreateDirectory(const char* path)
{
    std::string host;
    if (path == nullptr)
        return false;
    if (!MapPath(path, &host))
        return FailUnmappedChange();
    if (host == "/")
        return Fail(kErrorAccessDenied);
    if (::mkdir(host.c_str(), 0777) != 0) {
        if (errno == ENOENT) {
            NoteRefusal(ENOENT);
            return Fail(kErrorPathNotFound);
        }
        return FailChange();
    }
    ForgetParentOf(host);
    return true;
}

bool RemoveDirectory(const char* path)
{
    std::string host;
    struct stat st;
    if (!StatPath(path, &host, &st, true))
        return false;
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder goes as the link; nothing behind it is touched.
        struct stat target;
        if (::stat(host.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
            return Fail(kErrorDirectory);
        if (::unlink(host.c_str()) != 0)
            return FailErrno();
        ForgetParentOf(host);
        return true;
    }
    if (!S_ISDIR(st.st_mode))
        return Fail(kErrorDirectory);
    if (host == "/")
        return Fail(kErrorAccessDenied);
    if (::rmdir(host.c_str()) != 0) {
        if (errno == EEXIST)
            return Fail(kErrorDirNotEmpty);
        return FailErrno();
    }
    Cache().Forget(host);
    ForgetParentOf(host);
    return true;
}

namespace {

// Copies the bytes of one open file into another; false on any failure.
bool CopyBytes(int from, int to)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        size_t got = 0;
        if (!ReadAll(from, buffer.data(), buffer.size(), &got))
            return FailErrno();
        if (got == 0)
            return true;
        size_t put = 0;
        while (put < got) {
            size_t n = 0;
            if (!WriteOnce(to, buffer.data() + put, got - put, &n))
                return FailChange();
            if (n == 0)
                return Fail(kErrorDiskFull);
            put += n;
        }
    }
}

// The target text's host path for a new name: its folder found as usual,
// its last component as spelled (so a rename may change only the case).
bool MapNewName(const char* path, std::string* host)
{
    std::vector<std::string> components;
    if (!Normalize(path, &components, false))
        return false;
    if (components.empty())
        return Fail(kErrorAccessDenied);
    std::string last;
    if (!ProgramNameToHostName(components.back(), &last))
        return Fail(kErrorInvalidName);
    components.pop_back();
    if (!Resolve(components, host))
        return false;
    *host = JoinHost(*host, last);
    return true;
}

}  // namespace

bool CopyFile(const char* from, const char* to, bool failIfExists)
{
    FileHandle source = CreateFile(from, kAccessRead, kShareRead, kOpenExisting, 0);
    if (source == kInvalidFileHandle)
        return false;
    struct stat sourceStat;
    ::fstat(source->fd, &sourceStat);
    FileHandle target = CreateFile(to, kAccessWrite, 0, failIfExists ? kCreateNew : kCreateAlways, 0);
    if (target == kInvalidFileHandle) {
        const uint32_t error = GetLastError();
        CloseHandle(source);
        return Fail(error);
    }
    bool ok = CopyBytes(source->fd, target->fd);
    const uint32_t error = GetLastError();
    if (ok) {
        const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        ::futimens(target->fd, times);
        if (IsReadOnlyMode(sourceStat.st_mode))
            ::fchmod(target->fd, sourceStat.st_mode & 07777);
    }
    CloseHandle(source);
    CloseHandle(target);
    if (!ok) {
        // A half-written copy is not left behind.
        std::string host;
        if (MapPath(to, &host)) {
            ::unlink(host.c_str());
            ForgetParentOf(host);
        }
        return Fail(error);
    }
    return true;
}

bool MoveFileEx(const char* from, const char* to, uint32_t flags)
{
    std::string source;
    std::string target;
    if (from == nullptr || to == nullptr || !MapPath(from, &source))
        return false;
    struct stat sourceStat;
    if (::lstat(source.c_str(), &sourceStat) != 0)
        return FailMissing(source);
    if (!MapPath(to, &target))
        return false;
    struct stat targetStat;
    bool targetExists = ::lstat(target.c_str(), &targetStat) == 0;
    if (targetExists && targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino) {
        // The same entry under another spelling: a change of case.
        if (!MapNewName(to, &target))
            return false;
        targetExists = false;
    }
    {
        std::lock_guard<std::mutex> lock(ShareMutex());
        if (!S_ISLNK(sourceStat.st_mode) && HeldWithoutDeleteSharing(sourceStat.st_dev, sourceStat.st_ino))
            return Fail(kErrorSharingViolation);
        if (targetExists) {
            if ((flags & kMoveReplaceExisting) == 0)
                return Fail(kErrorAlreadyExists);
            if (S_ISDIR(targetStat.st_mode) || S_ISDIR(sourceStat.st_mode) ||
                IsReadOnlyMode(targetStat.st_mode) ||
                HeldWithoutDeleteSharing(targetStat.st_dev, targetStat.st_ino))
                return Fail(kErrorAccessDenied);
        }
        if (::rename(source.c_str(), target.c_str()) == 0) {
            ForgetParentOf(source);
            ForgetParentOf(target);
            return true;
        }
        if (errno != EXDEV) {
            if (errno == ENOENT)
                return Fail(kErrorPathNotFound);
            return FailChange();
        }
    }
    // Across file systems only a file moves, and only when copying is allowed.
    if ((flags & kMoveCopyAllowed) == 0 || !S_ISREG(sourceStat.st_mode))
        return Fail(kErrorNotSameDevice);
    if (!CopyFile(from, to, false))
        return false;
    if (!DeleteFile(from)) {
        const uint32_t error = GetLastError();
        DeleteFile(to);
        return Fail(error);
    }
    return true;
}

bool MoveFile(const char* from, const char* to)
{
    return MoveFileEx(from, to, 0);
}

// ---- Listing ----

FindHandle FindFirstFile(const char* pattern, FindData* data)
{
    if (pattern == nullptr || *pattern == 0) {
        Fail(kErrorPathNotFound);
        return nullptr;
    }
    const std::string_view text(pattern);
    size_t split = AfterLastSeparator(text);
    if (split == 0 && text.size() >= 2 && text[1] == ':')
        split = 2;
    const std::string_view namePattern = text.substr(split);
    if (namePattern.empty()) {
        Fail(kErrorFileNotFound);
        return nullptr;
    }
    std::string folderText(text.substr(0, split));
    if (folderText.empty() || (folderText.size() == 2 && folderText[1] == ':'))
        folderText += ".";
    std::string host;
    if (!MapPath(folderText, &host))
        return nullptr;
    struct stat folderStat;
    if (::stat(host.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) {
        Fail(kErrorPathNotFound);
        return nullptr;
    }
    std::vector<HostEntry> names;
    if (!Cache().ReadAfresh(host, &names)) {
        Fail(kErrorPathNotFound);
        return nullptr;
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const HostEntry& a, const HostEntry& b) { return a.folded < b.folded; });
    if (host != "/") {
        names.insert(names.begin(), HostEntry{"..", "..", "..", false});
        names.insert(names.begin(), HostEntry{".", ".", ".", false});
    }

    FindObject* find = new FindObject;
    for (const HostEntry& name : names) {
        if (!MatchesWildcard(namePattern, name.name))
            continue;
        const std::string entryHost = name.host == "."    ? host
                                      : name.host == ".." ? HostParent(host)
                                                          : JoinHost(host, name.host);
        struct stat linkStat;
        if (::lstat(entryHost.c_str(), &linkStat) != 0)
            continue;  // gone meanwhile
        const bool isLink = S_ISLNK(linkStat.st_mode);
        struct stat target = linkStat;
        if (isLink && ::stat(entryHost.c_str(), &target) != 0)
            target = linkStat;  // a dangling link lists as itself
        FindData entry;
        entry.name = name.name;
        entry.hostName = name.host;
        entry.attributes = AttributesOf(name.host, target, isLink);
        entry.size = S_ISDIR(target.st_mode) ? 0 : static_cast<uint64_t>(target.st_size);
        entry.writeTime = target.st_mtim.tv_sec;
        find->entries.push_back(std::move(entry));
    }
    if (find->entries.empty()) {
        delete find;
        Fail(kErrorFileNotFound);
        return nullptr;
    }
    if (data != nullptr)
        *data = find->entries[0];
    find->next = 1;
    SetLastError(kErrorSuccess);
    return find;
}

bool FindNextFile(FindHandle find, FindData* data)
{
    if (find == nullptr)
        return Fail(kErrorInvalidHandle);
    if (find->next >= find->entries.size())
        return Fail(kErrorNoMoreFiles);
    if (data != nullptr)
        *data = find->entries[find->next];
    ++find->next;
    return true;
}

void FindClose(FindHandle find)
{
    delete find;
}

// ---- Drives, current folder, program file, temporary files ----

uint32_t GetLogicalDriveStrings(uint32_t size, char* buffer)
{
    static constexpr char kList[] = "c:\\\0";  // with the array's own zero: two
    constexpr uint32_t kLength = sizeof kList - 1;  // without the last zero
    if (buffer == nullptr || size < kLength + 1)
        return kLength + 1;
    std::memcpy(buffer, kList, kLength + 1);
    return kLength;
}

uint32_t GetDriveType(const char* root)
{
    return IsDriveRoot(root) ? kDriveFixed : kDriveNoRootDir;
}

bool GetVolumeInformation(const char* root, std::string* label)
{
    if (root == nullptr || !IsDriveRoot(root))
        return Fail(kErrorPathNotFound);
    if (label != nullptr)
        label->clear();
    return true;
}

uint32_t GetCurrentDirectory(uint32_t size, char* buffer)
{
    char host[4096];
    if (::getcwd(host, sizeof host) == nullptr) {
        FailErrno();
        return 0;
    }
    return static_cast<uint32_t>(CopyOut(HostToWindowsPath(host), buffer, size));
}

bool SetCurrentDirectory(const char* path)
{
    std::string host;
    if (path == nullptr || !MapPath(path, &host))
        return false;
    if (::chdir(host.c_str()) != 0) {
        if (errno == ENOENT)
            return FailMissing(host);
        return FailErrno();
    }
    return true;
}

uint32_t GetModuleFileName(char* buffer, uint32_t size)
{
    char host[4096];
    const ssize_t n = ::readlink("/proc/self/exe", host, sizeof host - 1);
    if (n <= 0) {
        FailErrno();
        return 0;
    }
    host[n] = 0;
    const std::string text = HostToWindowsPath(host);
    if (buffer == nullptr || size == 0) {
        Fail(kErrorInsufficientBuffer);
        return 0;
    }
    if (text.size() + 1 > size) {
        std::memcpy(buffer, text.data(), size - 1);
        buffer[size - 1] = 0;
        Fail(kErrorInsufficientBuffer);
        return size;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<uint32_t>(text.size());
}

uint32_t GetTempPath(uint32_t size, char* buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string host = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    std::string text = HostToWindowsPath(host);
    if (text.back() != '\\')
        text.push_back('\\');
    return static_cast<uint32_t>(CopyOut(text, buffer, size));
}

uint32_t GetTempFileName(const char* folder, const char* prefix, uint32_t unique, char* out)
{
    if (folder == nullptr || out == nullptr) {
        Fail(kErrorInvalidParameter);
        return 0;
    }
    std::string base = folder;
    if (!base.empty() && !IsSeparator(base.back()))
        base.push_back('\\');
    if (prefix != nullptr)
        base.append(prefix, strnlen(prefix, 3));
    auto nameFor = [&](uint32_t n) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X.TMP", n);
        return base + hex;
    };
    if (nameFor(0xFFFF).size() >= kMaxPath) {
        Fail(kErrorFilenameTooLong);
        return 0;
    }
    if (unique != 0) {
        const uint32_t n = unique & 0xFFFF;
        const std::string name = nameFor(n);
        std::memcpy(out, name.c_str(), name.size() + 1);
        return n;
    }
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    uint32_t n = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(ticks).count()) & 0xFFFF;
    for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
        if (n == 0)
            n = 1;
        const std::string name = nameFor(n);
        FileHandle file = CreateFile(name.c_str(), kAccessWrite, 0, kCreateNew, 0);
        if (file != kInvalidFileHandle) {
            CloseHandle(file);
            std::memcpy(out, name.c_str(), name.size() + 1);
            return n;
        }
        if (GetLastError() != kErrorFileExists)
            return 0;
        n = (n + 1) & 0xFFFF;
    }
    Fail(kErrorFileExists);
    return 0;
}

}  // namespace plat
