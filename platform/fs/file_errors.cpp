// The file layer's error state: the last error code and the host's reason
// for the first refused change, both per thread.

#include "platform/fs/file_errors.h"

#include <locale.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fs/file_system.h"

namespace plat {
namespace {

// Turns failed host calls into error codes and a false result for callers to return. Fail
// overwrites the code each time, while the refusal keeps its first value until ClearHostRefusal.
// The helpers that read errno must run before another call can change it.
thread_local uint32_t tLastError = kErrorSuccess;
thread_local int tHostRefusal = 0;

}  // namespace

bool Fail(uint32_t code)
{
    tLastError = code;
    return false;
}

uint32_t ErrorFromErrno(int e)
{
    // Several errno values share one code, so the exact reason is lost here: ENOSPC, EDQUOT and
    // EFBIG all give kErrorDiskFull.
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

void NoteRefusal(int e)
{
    // Zero means nothing is kept yet, so EACCES followed by ENOSPC leaves EACCES.
    if (tHostRefusal == 0 && e != 0 && e != EEXIST)
        tHostRefusal = e;
}

bool FailChange()
{
    const int e = errno;
    NoteRefusal(e);
    return Fail(ErrorFromErrno(e));
}

bool FailChangeInFolder()
{
    // ENOENT is handled apart because ErrorFromErrno would make it kErrorFileNotFound.
    if (errno != ENOENT)
        return FailChange();
    NoteRefusal(ENOENT);
    return Fail(kErrorPathNotFound);
}

bool FailUnmappedChange()
{
    // Relies on the code the failed mapping left, so nothing may set another in between; that code
    // stays for the caller.
    if (tLastError == kErrorFilenameTooLong)
        NoteRefusal(ENAMETOOLONG);
    return false;
}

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
    // Without a text, error 5 reads "error 5".
    return text != nullptr ? text : "error " + std::to_string(error);
}

void SetLastError(uint32_t code)
{
    tLastError = code;
}

}  // namespace plat
