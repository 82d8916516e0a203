// The calls on open files: opening and creating with the Windows creation
// dispositions and sharing, reading, writing, seeking, cutting, flushing
// and closing; and the copy of a whole file, made through them.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fs/file_errors.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_attributes.h"
#include "platform/fs/listing_cache.h"
#include "platform/fs/path_resolution.h"
#include "platform/fs/share_table.h"

namespace plat {
namespace {

// Makes one successful read, not a loop to count: it repeats only when a signal interrupts the
// call. *done may be less than count, and 0 for a nonzero count means end of file. On failure
// *done is untouched and errno still holds the reason for the caller to report.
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

// The writing twin of ReadAll: a partial write is returned as it is, so a caller that needs every
// byte written must go on from *done itself.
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

// A handle a call may use: a valid one, opened with every access bit the
// call needs.
bool UsableHandle(FileHandle file, uint32_t access)
{
    if (file == kInvalidFileHandle)
        return Fail(kErrorInvalidHandle);
    // Every requested bit must be present, so an access of 0 passes for any valid handle; the seek
    // and identity calls use that.
    if ((file->access & access) != access)
        return Fail(kErrorAccessDenied);
    return true;
}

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
        // A write may take part of the block: of 65536 bytes read, a first write of 40000 leaves
        // 25536, and the next starts at offset 40000.
        while (put < got) {
            size_t n = 0;
            if (!WriteOnce(to, buffer.data() + put, got - put, &n))
                return FailChange();
            // Without this a write that takes nothing would keep the loop going forever, as put
            // would never reach got.
            if (n == 0)
                return Fail(kErrorDiskFull);
            put += n;
        }
    }
}

}  // namespace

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

    // O_NONBLOCK keeps the open from waiting on an entry such as a pipe with no writer; it is
    // taken off again once the entry proves to be a regular file.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (access & kAccessWrite)
        flags |= (access & kAccessRead) ? O_RDWR : O_WRONLY;
    else
        flags |= O_RDONLY;
    // Emptying is kept apart from the open instead of passing O_TRUNC, which would cut the file
    // before the read-only and sharing checks below had their say.
    const bool truncate = creation == kCreateAlways || creation == kTruncateExisting;
    // The mode governs later opens only, so a file created read-only can still be written through
    // the handle that created it.
    const mode_t newMode = (attributes & kAttributeReadOnly) ? 0444 : 0666;

    // Held from the open until the file is entered in the table, so that two threads cannot both
    // pass the sharing check before either is entered.
    std::lock_guard<std::mutex> lock(ShareMutex());
    int fd = -1;
    bool existed = false;
    // Opening and creating are separate steps, and another program may act between them. If the
    // name is missing at the open but taken at the create, the next round tries to open it again;
    // after four such rounds the call gives up with a sharing violation.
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
        // O_EXCL makes success here mean that this call made the file, which is what existed and
        // the last error report rest on.
        fd = ::open(host.c_str(), flags | O_CREAT | O_EXCL, newMode);
        if (fd >= 0)
            break;
        if (errno == EEXIST && creation == kCreateNew) {
            Fail(kErrorFileExists);
            return kInvalidFileHandle;
        }
        if (errno != EEXIST) {
            FailChangeInFolder();
            return kInvalidFileHandle;
        }
    }
    if (fd < 0) {
        Fail(kErrorSharingViolation);
        return kInvalidFileHandle;
    }

    struct stat st;
    // A folder can be opened for reading on the host, so the kind of entry is checked on the
    // descriptor itself.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(kErrorAccessDenied);
        return kInvalidFileHandle;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    if (existed) {
        // The mode bits are tested here because a privileged process gets a writable descriptor
        // whatever they say, and because emptying needs no write access in the request. A file
        // just created is exempt.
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
            // ftruncate needs a descriptor open for writing, so a handle asked for reading only
            // has its file cut by path.
            const int r = (access & kAccessWrite) ? ::ftruncate(fd, 0) : ::truncate(host.c_str(), 0);
            if (r != 0) {
                // The failure is recorded before the close, which could overwrite errno.
                FailChange();
                ::close(fd);
                return kInvalidFileHandle;
            }
        }
        // The open succeeds in both cases; kErrorAlreadyExists only tells the caller that the file
        // was there before.
        SetLastError((creation == kCreateAlways || creation == kOpenAlways) ? kErrorAlreadyExists
                                                                            : kErrorSuccess);
    } else {
        // A listing kept for the folder was read before this name existed.
        ForgetParentOf(host);
        SetLastError(kErrorSuccess);
    }

    FileObject* file = EnterOpenFile(fd, access, share, st.st_dev, st.st_ino);
    return file;
}

bool CloseHandle(FileHandle file)
{
    if (file == kInvalidFileHandle)
        return Fail(kErrorInvalidHandle);
    {
        std::lock_guard<std::mutex> lock(ShareMutex());
        auto& files = OpenFiles();
        // The handle is compared by address and not dereferenced until it is found in the table.
        auto it = std::find(files.begin(), files.end(), file);
        if (it == files.end())
            return Fail(kErrorInvalidHandle);
        files.erase(it);
    }
    const int r = ::close(file->fd);
    // The object goes even when close reports an error, so a failed close cannot be tried again
    // with the same handle.
    delete file;
    if (r != 0)
        return FailChange();
    return true;
}

// End of file is a success with *done at 0. *done is cleared first, so it never keeps an old count
// after a failure.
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
        // If 60 of 100 bytes went in and the retry takes 30 more, *done becomes 90 and the call
        // still returns true: callers must compare the counts.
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
    // With base 100, a distance of -101 is refused and -100 reaches the start. The second test
    // subtracts instead of adding, so the check for passing INT64_MAX cannot itself overflow.
    if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance))
        return Fail(kErrorNegativeSeek);
    const off_t target = ::lseek(file->fd, static_cast<off_t>(base + distance), SEEK_SET);
    if (target < 0)
        return FailErrno();
    if (newPosition != nullptr)
        *newPosition = target;
    return true;
}

// Cuts the file at the current position, or extends it with zero bytes when the position lies past
// the end; the position stays where it is.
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
    FileIdentity identity;
    if (!GetFileIdentity(file, &identity))
        return false;
    if (size != nullptr)
        *size = identity.size;
    return true;
}

bool GetFileIdentity(FileHandle file, FileIdentity* identity)
{
    if (!UsableHandle(file, 0))
        return false;
    struct stat st;
    if (::fstat(file->fd, &st) != 0)
        return FailErrno();
    if (identity != nullptr)
        *identity = IdentityOf(st);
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

bool CopyFile(const char* from, const char* to, bool failIfExists)
{
    // The source is opened first, so a missing or refused source leaves the target neither created
    // nor emptied.
    FileHandle source = CreateFile(from, kAccessRead, kShareRead, kOpenExisting, 0);
    if (source == kInvalidFileHandle)
        return false;
    struct stat sourceStat;
    ::fstat(source->fd, &sourceStat);
    FileHandle target = CreateFile(to, kAccessWrite, 0, failIfExists ? kCreateNew : kCreateAlways, 0);
    if (target == kInvalidFileHandle) {
        // Saved because closing the source may set the error code anew.
        const uint32_t error = GetLastError();
        CloseHandle(source);
        return Fail(error);
    }
    bool ok = CopyBytes(source->fd, target->fd);
    const uint32_t error = GetLastError();
    if (ok) {
        // Set after the last write, since each write moves the modification time.
        const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
        ::futimens(target->fd, times);
        // Only a read-only source passes on its permission bits; otherwise the target keeps the
        // mode it was created with or already had.
        if (IsReadOnlyMode(sourceStat.st_mode))
            ::fchmod(target->fd, sourceStat.st_mode & 07777);
    }
    CloseHandle(source);
    CloseHandle(target);
    if (!ok) {
        // A half-written copy is not left behind.
        std::string host;
        // This also removes a target that stood there before the copy, whose old content was
        // already cut when it was opened.
        if (MapPath(to, &host)) {
            ::unlink(host.c_str());
            ForgetParentOf(host);
        }
        return Fail(error);
    }
    return true;
}

}  // namespace plat
