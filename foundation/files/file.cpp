/*
 * Wraps one system file handle in an object named by a path. Open or OpenNewIn stores the handle
 * and sets mOpen, the handle operations test mOpen before they touch the handle, and Close resets
 * both. Read and Write are strict forms of ReadSome and WriteSome, and the four short seek methods
 * go through Seek, which keeps positions within 31 bits. Delete, Rename, Exists and CopyFrom work
 * on mPath instead, and the first two close an open handle before they act.
 */
#include "foundation/files/file.h"

#include "foundation/files/path.h"

// On success the caller owns one more reference and must Release it. On failure *out is left
// untouched.
bool cWQFile::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr || (iid != kWQIIDFile && iid != kKXIIDUnknown))
        return false;
    *out = this;
    AddRef();
    return true;
}

uint32_t cWQFile::AddRef()
{
    return ++mRefCount;
}

uint32_t cWQFile::Release()
{
    // The count starts at 0, so an object that nobody called AddRef on is destroyed by its first
    // Release. Testing before the decrement also keeps the unsigned count from wrapping below 0.
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

namespace {

// Translates bit by bit; bits other than read and write are dropped, and 0 stays 0.
uint32_t SystemAccess(uint32_t access)
{
    uint32_t systemAccess = 0;
    if (access & kWQFileRead)
        systemAccess |= plat::kAccessRead;
    if (access & kWQFileWrite)
        systemAccess |= plat::kAccessWrite;
    return systemAccess;
}

uint32_t SystemShare(uint32_t sharing)
{
    uint32_t systemShare = 0;
    if (sharing & kWQFileShareRead)
        systemShare |= plat::kShareRead;
    if (sharing & kWQFileShareWrite)
        systemShare |= plat::kShareWrite;
    return systemShare;
}

}  // namespace

bool cWQFile::Open(uint32_t access, uint32_t creation, uint32_t sharing)
{
    if (mOpen)
        return true;
    // Indexed by the creation mode, so the order must follow the kWQFile constants: mode 3,
    // kWQFileOpenAlways, picks kOpenAlways. The range check below guards the index.
    static constexpr uint32_t kDispositions[] = {plat::kCreateNew, plat::kCreateAlways, plat::kOpenExisting,
                                                 plat::kOpenAlways, plat::kTruncateExisting};
    if (creation > kWQFileTruncateExisting)
        return false;
    const uint32_t systemAccess = SystemAccess(access);
    const uint32_t systemShare = SystemShare(sharing);

    // The buffer must live until CreateFile returns, because openPath may point into it. mPath is
    // not changed, so later path operations still use the shortcut's own path.
    char target[kWQMaxPath + 1];
    const char* openPath = mPath.CStr();
    if (WQResolveShortcut(openPath, target, sizeof target) > 0)
        openPath = target;

    plat::FileHandle handle =
        plat::CreateFile(openPath, systemAccess, systemShare, kDispositions[creation], plat::kAttributeNormal);
    if (handle == plat::kInvalidFileHandle)
        return false;
    mHandle = handle;
    mOpen = true;
    return true;
}

// The name goes to the system as given, without the shortcut lookup that Open does, and mPath is
// not consulted.
bool cWQFile::OpenNewIn(plat::HeldFolder folder, std::string_view name, uint32_t access, uint32_t sharing)
{
    if (mOpen)
        return true;
    plat::FileHandle handle = plat::CreateFileInHeldFolder(folder, name, SystemAccess(access), SystemShare(sharing),
                                                           plat::kAttributeNormal);
    if (handle == plat::kInvalidFileHandle)
        return false;
    mHandle = handle;
    mOpen = true;
    return true;
}

bool cWQFile::IsOpen()
{
    return mOpen;
}

bool cWQFile::Close()
{
    if (!mOpen)
        return false;
    plat::CloseHandle(mHandle);
    mHandle = plat::kInvalidFileHandle;
    mOpen = false;
    return true;
}

int32_t cWQFile::Tell()
{
    if (!mOpen)
        return -1;
    // A move by 0 from the current place reports the position without changing it.
    int64_t position = 0;
    if (!plat::SetFilePointer(mHandle, 0, plat::kFileCurrent, &position) || position > INT32_MAX)
        return -1;
    return static_cast<int32_t>(position);
}

uint32_t cWQFile::GetSize()
{
    uint64_t size = 0;
    if (!mOpen || !plat::GetFileSize(mHandle, &size))
        return 0xFFFFFFFF;
    return static_cast<uint32_t>(size);
}

bool cWQFile::GetIdentity(plat::FileIdentity* identity)
{
    return mOpen && plat::GetFileIdentity(mHandle, identity);
}

// Goes through Open, so a shortcut yields the identity of its target. Sharing both ways lets the
// file be opened while others are reading or writing it.
bool WQGetFileIdentity(const cWQStringInterface& path, plat::FileIdentity* identity)
{
    cWQFile file(path);
    if (!file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead | kWQFileShareWrite))
        return false;
    const bool known = file.GetIdentity(identity);
    file.Close();
    return known;
}

bool cWQFile::SetLength(int32_t length)
{
    if (!mOpen || length < 0)
        return false;
    // The system ends the file at its current position, so the move has to come first.
    int64_t position = 0;
    if (!plat::SetFilePointer(mHandle, length, plat::kFileBegin, &position))
        return false;
    return plat::SetEndOfFile(mHandle);
}

int32_t cWQFile::SeekToBegin()
{
    return Seek(0, kWQSeekBegin);
}

int32_t cWQFile::SeekToEnd()
{
    return Seek(0, kWQSeekEnd);
}

int32_t cWQFile::SeekRelative(int32_t offset)
{
    return Seek(offset, kWQSeekCurrent);
}

int32_t cWQFile::SeekTo(int32_t offset)
{
    return Seek(offset, kWQSeekBegin);
}

int32_t cWQFile::Seek(int32_t offset, uint32_t origin)
{
    if (!mOpen)
        return -1;
    if (origin > kWQSeekEnd)
        return Tell();
    // Indexed by origin, in the order begin, current, end; unknown origins have already left
    // through Tell.
    static constexpr uint32_t kMethods[] = {plat::kFileBegin, plat::kFileCurrent, plat::kFileEnd};
    // Positions are 32-bit: a target past 2 GB fails without moving.
    int64_t base = 0;
    if (origin == kWQSeekCurrent) {
        if (!plat::SetFilePointer(mHandle, 0, plat::kFileCurrent, &base))
            return -1;
    } else if (origin == kWQSeekEnd) {
        uint64_t size = 0;
        if (!plat::GetFileSize(mHandle, &size))
            return -1;
        base = static_cast<int64_t>(size);
    }
    // The sum is 64-bit and cannot overflow: base 2147483640 plus offset 10 gives 2147483650,
    // above INT32_MAX, so the result is -1 and the position stays.
    if (base + offset > INT32_MAX)
        return -1;
    int64_t position = 0;
    if (!plat::SetFilePointer(mHandle, offset, kMethods[origin], &position))
        return -1;
    return static_cast<int32_t>(position);
}

bool cWQFile::Read(void* buffer, uint32_t count)
{
    // done goes in as the wanted count and comes back as the real one: asking for 10 bytes with 6
    // left gives done 6 and false.
    uint32_t done = count;
    return ReadSome(buffer, &done) && done == count;
}

bool cWQFile::ReadSome(void* buffer, uint32_t* count)
{
    if (count == nullptr)
        return false;
    // Cleared before the open check, so a caller who ignores the result still sees 0 bytes on a
    // closed file.
    const uint32_t wanted = *count;
    *count = 0;
    if (!mOpen)
        return false;
    return plat::ReadFile(mHandle, buffer, wanted, count);
}

bool cWQFile::Write(const void* bytes, uint32_t count)
{
    uint32_t done = count;
    return WriteSome(bytes, &done) && done == count;
}

bool cWQFile::WriteSome(const void* bytes, uint32_t* count)
{
    if (count == nullptr)
        return false;
    const uint32_t wanted = *count;
    *count = 0;
    if (!mOpen)
        return false;
    return plat::WriteFile(mHandle, bytes, wanted, count);
}

bool cWQFile::Flush()
{
    if (!mOpen)
        return false;
    return plat::FlushFileBuffers(mHandle);
}

bool cWQFile::Delete()
{
    if (mOpen)
        Close();
    return WQDeleteFile(mPath);
}

bool cWQFile::Rename(const cWQStringInterface& newPath)
{
    if (mOpen)
        Close();
    // Copy first: newPath may be our own path string.
    const cWQString target(newPath);
    const bool moved = WQMoveFile(mPath, target);
    mPath = target;
    return moved;
}

bool cWQFile::Exists()
{
    return WQFileExists(mPath);
}

bool cWQFile::CopyFrom(cWQFile& source, bool overwrite)
{
    // This object is the destination. The copy runs between the two paths and uses neither
    // object's handle.
    return WQCopyFile(*source.GetPathString(), mPath, overwrite);
}

bool cWQFile::CopyFrom(const cWQStringInterface& sourcePath, bool overwrite)
{
    return WQCopyFile(sourcePath, mPath, overwrite);
}

// Gives out the live member, so a change made through the pointer changes the path of this file.
cWQString* cWQFile::GetPathString()
{
    return &mPath;
}

void cWQFile::GetPath(cWQStringInterface& out)
{
    out.AssignString(mPath);
}

const char* cWQFile::GetPathText()
{
    return mPath.CStr();
}

void cWQFile::SetPath(const char* path)
{
    mPath.AssignCString(path);
}

void cWQFile::SetPath(const cWQStringInterface& path)
{
    mPath.AssignString(path);
}

cWQFile::~cWQFile()
{
    if (mOpen)
        Close();
}
