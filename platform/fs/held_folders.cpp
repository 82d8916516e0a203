// Folders held open: made (under a name of their own, held, then renamed
// to theirs) or found once, then every file made, looked at and removed
// relative to the open folder, each file known by its device and inode
// rather than by the name it was made under.

#include "platform/fs/held_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fs/file_errors.h"
#include "platform/fs/file_system_testing.h"
#include "platform/fs/host_attributes.h"
#include "platform/fs/host_names.h"
#include "platform/fs/listing_cache.h"
#include "platform/fs/path_resolution.h"
#include "platform/fs/path_text.h"
#include "platform/fs/share_table.h"
#include "platform/locale/code_page.h"

namespace plat {

// A file a held folder made: its name (host spelling), what it is, and a
// descriptor that keeps its inode from being given to another file while
// the folder remembers it.
struct MadeFile {
    std::string host;
    dev_t dev = 0;
    ino_t ino = 0;
    int pin = -1;
};

struct HeldFolderObject {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    // The host path it was held at, for the kept listings.
    std::string host;
    // Made here: the folder it was made in, held too, and its name there.
    int parent = -1;
    std::string name;
    std::vector<MadeFile> files;
};

namespace {

// The folder's record of the file made under its name, in place of one it
// made there before (a name made again is the newest file).
void RememberMadeFile(HeldFolderObject* folder, MadeFile made)
{
    for (auto it = folder->files.begin(); it != folder->files.end(); ++it) {
        if (it->host == made.host) {
            ::close(it->pin);
            folder->files.erase(it);
            break;
        }
    }
    folder->files.push_back(std::move(made));
}

HeldFolderNamedHook gNamedHook = nullptr;
HeldEntryRemovalHook gRemovalHook = nullptr;

bool SameEntry(const struct stat& st, dev_t dev, ino_t ino)
{
    return st.st_dev == dev && st.st_ino == ino;
}

// A name of this process's own for an entry in a folder.
void OwnName(char* out, size_t size, const char* kind)
{
    static std::atomic<uint32_t> counter{0};
    std::snprintf(out, size, ".travonel-%ld-%u.%s", static_cast<long>(::getpid()), counter++, kind);
}

enum class eTakenAside : uint8_t { kRemoved, kNotMade, kFailed };

// Removes the entry of the name in the folder only when it is the one made
// (dev, ino): whatever stands under the name is first taken to a name of
// its own by a rename that replaces nothing, looked at there, and removed
// only when it is the one made; anything else gets its name back at once
// (left under the other name only when yet another entry took its name
// meanwhile). kFailed leaves errno set.
eTakenAside RemoveIfMade(int dir, const std::string& name, dev_t dev, ino_t ino, int flags)
{
    char aside[64];
    bool moved = false;
    for (int attempt = 0; attempt < 16 && !moved; ++attempt) {
        OwnName(aside, sizeof aside, "gone");
        if (::renameat2(dir, name.c_str(), dir, aside, RENAME_NOREPLACE) == 0) {
            moved = true;
        } else if (errno == ENOENT) {
            return eTakenAside::kNotMade;
        } else if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) {
            // The file system renames nothing so: removed by its name,
            // found the one made just before.
            return ::unlinkat(dir, name.c_str(), flags) == 0 ? eTakenAside::kRemoved : eTakenAside::kFailed;
        } else if (errno != EEXIST) {
            return eTakenAside::kFailed;
        }
    }
    if (!moved) {
        errno = EEXIST;
        return eTakenAside::kFailed;
    }
    struct stat st;
    if (::fstatat(dir, aside, &st, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(st, dev, ino)) {
        if (::unlinkat(dir, aside, flags) == 0)
            return eTakenAside::kRemoved;
        const int e = errno;
        ::renameat2(dir, aside, dir, name.c_str(), RENAME_NOREPLACE);
        errno = e;
        return eTakenAside::kFailed;
    }
    ::renameat2(dir, aside, dir, name.c_str(), RENAME_NOREPLACE);
    return eTakenAside::kNotMade;
}

// The host spelling of one name of a folder; false (kErrorInvalidName) for
// a name that is no single component or that the page has no host
// spelling for.
bool HostNameOf(std::string_view name, std::string* host)
{
    const std::vector<std::string> parts = SplitComponents(name);
    if (parts.size() != 1 || parts[0].size() != name.size() || name == "." || name == "..")
        return Fail(kErrorInvalidName);
    for (size_t i = 0; i < name.size();) {
        const size_t n = CharLength(name.data(), i, name.size());
        if (n == 1 && IsInvalidNameByte(static_cast<uint8_t>(name[i])))
            return Fail(kErrorInvalidName);
        i += n;
    }
    if (!ProgramNameToHostName(name, host))
        return Fail(kErrorInvalidName);
    return true;
}

// Gives match each entry name of the open folder but "." and "..", until it
// answers true: whether one did, or nullopt when the folder cannot be read.
template <class Match>
std::optional<bool> FindEntry(int fd, Match match)
{
    const int listing = ::dup(fd);
    if (listing < 0)
        return std::nullopt;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return std::nullopt;
    }
    ::rewinddir(dir);
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (match(entry->d_name)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Whether an entry of the folder answers the name in another case, as a
// path call would find it.
bool AnswersInAnotherCase(int fd, std::string_view name)
{
    const std::string folded = FoldName(name);
    return FindEntry(fd, [&](const char* host) { return FoldName(HostNameToProgramName(host)) == folded; })
        .value_or(false);
}

// Whether the open folder has no entries (one that cannot be read is not
// taken for empty).
bool IsEmptyFolder(int fd)
{
    return FindEntry(fd, [](const char*) { return true; }) == std::optional<bool>(false);
}

HeldFolderObject* Hold(int fd, const std::string& host)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::close(fd);
        Fail(kErrorDirectory);
        return nullptr;
    }
    auto* folder = new HeldFolderObject;
    folder->fd = fd;
    folder->dev = st.st_dev;
    folder->ino = st.st_ino;
    folder->host = host;
    return folder;
}

// A folder made in parent under a name of its own, held, and renamed to
// name (never over an entry): its descriptor; -1 with the error set, or -2
// when the file system has no rename that leaves an entry alone.
int MakeAndHoldBeside(int parent, const std::string& name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        char own[64];
        OwnName(own, sizeof own, "new");
        if (::mkdirat(parent, own, 0777) != 0) {
            if (errno == EEXIST)
                continue;
            FailChange();
            return -1;
        }
        const int fd = ::openat(parent, own, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;  // taken from its own name: left to whoever took it
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            FailErrno();
            ::close(fd);
            return -1;
        }
        if (::renameat2(parent, own, parent, name.c_str(), RENAME_NOREPLACE) == 0)
            return fd;
        const int e = errno;
        // Not given its name: the folder made goes again, if it is still
        // the one under its own name.
        struct stat now;
        if (::fstatat(parent, own, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameEntry(now, st.st_dev, st.st_ino))
            ::unlinkat(parent, own, AT_REMOVEDIR);
        ::close(fd);
        if (e == EINVAL || e == ENOSYS || e == ENOTSUP)
            return -2;
        errno = e;
        FailChange();
        return -1;
    }
    Fail(kErrorAccessDenied);
    return -1;
}

const MadeFile* FindMade(const HeldFolderObject* folder, const std::string& host)
{
    for (const MadeFile& file : folder->files)
        if (file.host == host)
            return &file;
    return nullptr;
}

}  // namespace

void SetHeldFolderNamedHook(HeldFolderNamedHook hook)
{
    gNamedHook = hook;
}

void SetHeldEntryRemovalHook(HeldEntryRemovalHook hook)
{
    gRemovalHook = hook;
}

HeldFolder CreateHeldFolder(const char* path, bool* made)
{
    if (made != nullptr)
        *made = false;
    std::string host;
    if (path == nullptr)
        return nullptr;
    if (!MapPath(path, &host)) {
        FailUnmappedChange();
        return nullptr;
    }
    if (host == "/") {
        Fail(kErrorAccessDenied);
        return nullptr;
    }
    const std::string parentHost = HostParent(host);
    const std::string name = HostName(host);
    const int parent = ::open(parentHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        FailChangeInFolder();
        return nullptr;
    }
    // Made under a name of its own and held there, then given its name by
    // a rename that never replaces an entry: from the first moment it
    // stands under the name, the folder there is the one held.
    int fd = MakeAndHoldBeside(parent, name);
    if (fd == -2) {
        // The file system renames no folder so: made under its name and
        // held at once, a link put there meanwhile refused.
        if (::mkdirat(parent, name.c_str(), 0777) != 0) {
            FailChange();
            ::close(parent);
            return nullptr;
        }
        if (made != nullptr)
            *made = true;
        if (gNamedHook != nullptr)
            gNamedHook(host);
        fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            Fail(kErrorAccessDenied);
    } else if (fd >= 0) {
        if (made != nullptr)
            *made = true;
        if (gNamedHook != nullptr)
            gNamedHook(host);
    }
    ForgetListing(parentHost);
    if (fd < 0) {
        ::close(parent);
        return nullptr;
    }
    HeldFolderObject* folder = Hold(fd, host);
    if (folder == nullptr) {
        ::close(parent);
        return nullptr;
    }
    folder->parent = parent;
    folder->name = name;
    return folder;
}

HeldFolder HoldFolder(const char* path)
{
    std::string host;
    if (path == nullptr || !MapPath(path, &host))
        return nullptr;
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            FailMissing(host);
        else
            FailErrno();
        return nullptr;
    }
    return Hold(fd, host);
}

void ReleaseHeldFolder(HeldFolder folder)
{
    if (folder == nullptr)
        return;
    for (const MadeFile& file : folder->files)
        ::close(file.pin);
    ::close(folder->fd);
    if (folder->parent >= 0)
        ::close(folder->parent);
    delete folder;
}

bool IsHeldFolderAt(HeldFolder folder, const char* path)
{
    if (folder == nullptr)
        return Fail(kErrorInvalidHandle);
    std::string host;
    struct stat st;
    if (!StatPath(path, &host, &st, false))
        return false;
    return SameEntry(st, folder->dev, folder->ino);
}

FileHandle CreateFileInHeldFolder(HeldFolder folder, std::string_view name, uint32_t access, uint32_t share,
                                  uint32_t attributes)
{
    if (folder == nullptr) {
        Fail(kErrorInvalidHandle);
        return kInvalidFileHandle;
    }
    std::string host;
    if (!HostNameOf(name, &host))
        return kInvalidFileHandle;
    int flags = O_CLOEXEC | O_NOCTTY | O_CREAT | O_EXCL | O_NOFOLLOW;
    if (access & kAccessWrite)
        flags |= (access & kAccessRead) ? O_RDWR : O_WRONLY;
    else
        flags |= O_RDONLY;
    const mode_t mode = (attributes & kAttributeReadOnly) ? 0444 : 0666;

    std::lock_guard<std::mutex> lock(ShareMutex());
    // The name as the path calls find it: an entry that answers it in
    // another case is the entry of the name.
    if (AnswersInAnotherCase(folder->fd, name)) {
        Fail(kErrorFileExists);
        return kInvalidFileHandle;
    }
    const int fd = ::openat(folder->fd, host.c_str(), flags, mode);
    if (fd < 0) {
        if (errno == EEXIST)
            Fail(kErrorFileExists);
        else
            FailChange();
        return kInvalidFileHandle;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        FailErrno();
        ::close(fd);
        return kInvalidFileHandle;
    }
    const int pin = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (pin < 0) {
        FailErrno();
        ::unlinkat(folder->fd, host.c_str(), 0);
        ::close(fd);
        return kInvalidFileHandle;
    }
    ForgetListing(folder->host);
    RememberMadeFile(folder, {host, st.st_dev, st.st_ino, pin});
    FileObject* file = EnterOpenFile(fd, access, share, st.st_dev, st.st_ino);
    SetLastError(kErrorSuccess);
    return file;
}

bool HeldFolderMadeFile(HeldFolder folder, std::string_view name)
{
    std::string host;
    return folder != nullptr && HostNameOf(name, &host) && FindMade(folder, host) != nullptr;
}

bool IsMadeFileIn(HeldFolder folder, std::string_view name)
{
    std::string host;
    if (folder == nullptr || !HostNameOf(name, &host))
        return false;
    const MadeFile* made = FindMade(folder, host);
    struct stat st;
    return made != nullptr && ::fstatat(folder->fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           SameEntry(st, made->dev, made->ino);
}

bool PathReachesMadeFile(HeldFolder folder, std::string_view name, const char* path)
{
    std::string host;
    if (folder == nullptr || !HostNameOf(name, &host))
        return false;
    const MadeFile* made = FindMade(folder, host);
    std::string hostPath;
    struct stat st;
    return made != nullptr && StatPath(path, &hostPath, &st, true) && SameEntry(st, made->dev, made->ino);
}

bool DeleteMadeFile(HeldFolder folder, std::string_view name)
{
    std::string host;
    if (folder == nullptr || !HostNameOf(name, &host))
        return false;
    const MadeFile* made = FindMade(folder, host);
    if (made == nullptr)
        return true;
    std::lock_guard<std::mutex> lock(ShareMutex());
    struct stat st;
    if (::fstatat(folder->fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !SameEntry(st, made->dev, made->ino))
        return true;  // another entry under the name, or none: not ours to remove
    if (HeldWithoutDeleteSharing(st.st_dev, st.st_ino))
        return Fail(kErrorSharingViolation);
    if (gRemovalHook != nullptr)
        gRemovalHook(folder->host + "/" + host);
    const eTakenAside taken = RemoveIfMade(folder->fd, host, made->dev, made->ino, 0);
    const int e = errno;
    ForgetListing(folder->host);
    if (taken == eTakenAside::kFailed) {
        errno = e;
        return FailErrno();
    }
    return true;
}

bool AdoptFileIn(HeldFolder folder, std::string_view name)
{
    std::string host;
    if (folder == nullptr)
        return Fail(kErrorInvalidHandle);
    if (!HostNameOf(name, &host))
        return false;
    // The entry itself, pinned before it is looked at: what it is is what
    // the pin holds.
    const int pin = ::openat(folder->fd, host.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (pin < 0 || ::fstat(pin, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (pin >= 0)
            ::close(pin);
        return Fail(kErrorFileNotFound);
    }
    std::lock_guard<std::mutex> lock(ShareMutex());
    RememberMadeFile(folder, {host, st.st_dev, st.st_ino, pin});
    return true;
}

bool MoveMadeFile(HeldFolder folder, std::string_view name, const char* to)
{
    std::string host;
    if (folder == nullptr)
        return Fail(kErrorInvalidHandle);
    if (!HostNameOf(name, &host))
        return false;
    const MadeFile* made = FindMade(folder, host);
    if (made == nullptr)
        return Fail(kErrorFileNotFound);
    std::string target;
    if (to == nullptr || !MapPath(to, &target))
        return false;
    std::lock_guard<std::mutex> lock(ShareMutex());
    struct stat st;
    if (::fstatat(folder->fd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !SameEntry(st, made->dev, made->ino))
        return Fail(kErrorFileNotFound);  // another entry under the name, or none: not ours to move
    if (HeldWithoutDeleteSharing(st.st_dev, st.st_ino))
        return Fail(kErrorSharingViolation);
    struct stat there;
    if (::lstat(target.c_str(), &there) == 0) {
        if (SameEntry(there, made->dev, made->ino))
            return Fail(kErrorAlreadyExists);
        if (S_ISDIR(there.st_mode) || IsReadOnlyMode(there.st_mode) ||
            HeldWithoutDeleteSharing(there.st_dev, there.st_ino))
            return Fail(kErrorAccessDenied);
    }
    if (::renameat(folder->fd, host.c_str(), AT_FDCWD, target.c_str()) != 0) {
        if (errno == EXDEV)
            return Fail(kErrorNotSameDevice);
        if (errno == ENOENT)
            return Fail(kErrorPathNotFound);
        return FailChange();
    }
    ForgetListing(folder->host);
    ForgetParentOf(target);
    for (auto it = folder->files.begin(); it != folder->files.end(); ++it) {
        if (it->host == host) {
            ::close(it->pin);
            folder->files.erase(it);
            break;
        }
    }
    return true;
}

bool RemoveMadeFolder(HeldFolder folder)
{
    if (folder == nullptr || folder->parent < 0)
        return Fail(kErrorInvalidHandle);
    struct stat st;
    if (::fstatat(folder->parent, folder->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameEntry(st, folder->dev, folder->ino))
        return Fail(kErrorAccessDenied);  // moved away: its name is another's now
    // Left as it is, never taken aside, while anything is in it.
    if (!IsEmptyFolder(folder->fd))
        return Fail(kErrorDirNotEmpty);
    if (gRemovalHook != nullptr)
        gRemovalHook(HostParent(folder->host) + "/" + folder->name);
    const eTakenAside taken = RemoveIfMade(folder->parent, folder->name, folder->dev, folder->ino, AT_REMOVEDIR);
    const int e = errno;
    ForgetParentOf(folder->host);
    if (taken == eTakenAside::kNotMade)
        return Fail(kErrorAccessDenied);  // another entry took its name
    if (taken == eTakenAside::kFailed) {
        if (e == ENOTEMPTY || e == EEXIST)
            return Fail(kErrorDirNotEmpty);
        errno = e;
        return FailErrno();
    }
    ForgetListing(folder->host);
    return true;
}

}  // namespace plat
