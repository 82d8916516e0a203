// The calls on whole files and folders by path: attributes, deleting,
// making and removing folders, moving and renaming.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "platform/fs/file_errors.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_attributes.h"
#include "platform/fs/listing_cache.h"
#include "platform/fs/path_resolution.h"
#include "platform/fs/share_table.h"

namespace plat {

uint32_t GetFileAttributes(const char* path)
{
    std::string host;
    struct stat linkStat;
    if (!StatPath(path, &host, &linkStat, true))
        return kInvalidFileAttributes;
    const bool isLink = S_ISLNK(linkStat.st_mode);
    struct stat target = linkStat;
    // For a link the attributes come from what it points to; a link whose target is gone counts as
    // a missing file.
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
    // The hidden state cannot be changed here, so a request that differs from the present state is
    // refused before the mode is touched.
    if (hidden != ((attributes & kAttributeHidden) != 0))
        return Fail(kErrorAccessDenied);
    // Read-only takes away all three write bits, but clearing it gives back the owner's alone:
    // 0664 becomes 0444 and then 0644.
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
    // Held from the sharing test through the unlink, so that the share table cannot change between
    // them under this mutex.
    std::lock_guard<std::mutex> lock(ShareMutex());
    // A link is removed as itself, so the mode and the open handles of its target do not matter.
    if (!S_ISLNK(st.st_mode)) {
        // unlink asks for write permission on the folder, not on the file, so a read-only file has
        // to be refused here.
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
    if (::mkdir(host.c_str(), 0777) != 0)
        return FailChangeInFolder();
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
        // A link to a file, or one whose target is gone, is not a folder.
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
        // From rmdir this means the folder has entries, not that a name is taken.
        if (errno == EEXIST)
            return Fail(kErrorDirNotEmpty);
        return FailErrno();
    }
    // Both the removed folder's own listing and its parent's are out of date now.
    ForgetListing(host);
    ForgetParentOf(host);
    return true;
}

// Tries a rename first and falls back to copy and delete across file systems. Both paths are
// looked at with lstat, so a link is moved or replaced as the link.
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
    // Renaming an entry to itself changes nothing, so MapNewName supplies the path with the new
    // spelling. Clearing targetExists then keeps the entry from being refused as its own obstacle.
    if (targetExists && targetStat.st_dev == sourceStat.st_dev && targetStat.st_ino == sourceStat.st_ino) {
        // The same entry under another spelling: a change of case.
        if (!MapNewName(to, &target))
            return false;
        targetExists = false;
    }
    {
        // The block ends before the copying below because DeleteFile locks the same mutex, and a
        // std::mutex locked twice by one thread can deadlock.
        std::lock_guard<std::mutex> lock(ShareMutex());
        if (!S_ISLNK(sourceStat.st_mode) && HeldWithoutDeleteSharing(sourceStat.st_dev, sourceStat.st_ino))
            return Fail(kErrorSharingViolation);
        if (targetExists) {
            if ((flags & kMoveReplaceExisting) == 0)
                return Fail(kErrorAlreadyExists);
            // rename would silently replace a read-only or open file, so these cases are refused
            // first. A folder on either side cannot take part in a replacement.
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
            // The source was found above, so a missing part is put down to the target's path.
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
    // If the source cannot be deleted the copy is removed again, so that the file does not end up
    // in both places. The error is saved first because the second DeleteFile may overwrite it.
    if (!DeleteFile(from)) {
        const uint32_t error = GetLastError();
        DeleteFile(to);
        return Fail(error);
    }
    return true;
}

bool MoveFile(const char* from, const char* to)
{
    // Without flags an existing target is refused, and so is a move to another file system.
    return MoveFileEx(from, to, 0);
}

}  // namespace plat
