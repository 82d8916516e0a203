#pragma once
// cWQFile: a file named by path that, while open, holds a system handle.
// No buffering: every read or write is one system call.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"
#include "platform/fs/file_system.h"
#include "platform/fs/held_folders.h"

inline constexpr KXIID kWQIIDFile{0xE0203645};  // cWQFile*

// Access bits.
inline constexpr uint32_t kWQFileRead = 1;
inline constexpr uint32_t kWQFileWrite = 2;
// Creation modes.
inline constexpr uint32_t kWQFileCreateNew = 0;       // fails when the file exists
inline constexpr uint32_t kWQFileCreateAlways = 1;    // an existing file is emptied
inline constexpr uint32_t kWQFileOpenExisting = 2;
inline constexpr uint32_t kWQFileOpenAlways = 3;      // created when missing
inline constexpr uint32_t kWQFileTruncateExisting = 4;
// Sharing bits: what others may do while the file is open.
inline constexpr uint32_t kWQFileShareRead = 1;
inline constexpr uint32_t kWQFileShareWrite = 2;
// Seek origins.
inline constexpr uint32_t kWQSeekBegin = 0;
inline constexpr uint32_t kWQSeekCurrent = 1;
inline constexpr uint32_t kWQSeekEnd = 2;

// The identity of the file a path names now (opened for reading, and
// closed again); false when it does not open.
bool WQGetFileIdentity(const cWQStringInterface& path, plat::FileIdentity* identity);

class cWQFile : public cKXInterface {
public:
    cWQFile() = default;
    explicit cWQFile(const cWQStringInterface& path) : mPath(path) {}
    // A null pointer gives an empty path.
    explicit cWQFile(const char* path) : mPath(path) {}
    cWQFile(const cWQFile&) = delete;
    cWQFile& operator=(const cWQFile&) = delete;

    // 0xE0203645 and 1 give the file itself.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // A count of 0 or 1 destroys the object.
    uint32_t Release() override;

    // Already open: true at once, the new choices are ignored. A path ending
    // in ".lnk" opens the shortcut's target when the shortcut resolves.
    virtual bool Open(uint32_t access, uint32_t creation, uint32_t sharing);
    virtual bool IsOpen();
    virtual bool Close();
    // -1 when not open or on failure.
    virtual int32_t Tell();
    // 0xFFFFFFFF when not open or on failure.
    virtual uint32_t GetSize();
    // Ends the file at length; the position stays at the new end.
    virtual bool SetLength(int32_t length);
    virtual int32_t SeekToBegin();
    virtual int32_t SeekToEnd();
    virtual int32_t SeekRelative(int32_t offset);
    virtual int32_t SeekTo(int32_t offset);
    // The new position, -1 on failure; an unknown origin returns Tell.
    virtual int32_t Seek(int32_t offset, uint32_t origin);
    // True only when exactly count bytes were read (a short read keeps the
    // bytes it got in the buffer).
    virtual bool Read(void* buffer, uint32_t count);
    // count in: wanted; out: read. True whenever the system read succeeded.
    virtual bool ReadSome(void* buffer, uint32_t* count);
    virtual bool Write(const void* bytes, uint32_t count);
    virtual bool WriteSome(const void* bytes, uint32_t* count);
    virtual bool Flush();
    // These four work on the path and need no open file.
    virtual bool Delete();
    // Closes, moves, and takes the new path whether the move worked or not.
    virtual bool Rename(const cWQStringInterface& newPath);
    // True for a folder too.
    virtual bool Exists();
    virtual bool CopyFrom(cWQFile& source, bool overwrite);
    virtual bool CopyFrom(const cWQStringInterface& sourcePath, bool overwrite);
    virtual cWQString* GetPathString();
    virtual void GetPath(cWQStringInterface& out);
    virtual const char* GetPathText();
    // An open file stays open on its old handle.
    virtual void SetPath(const char* path);
    virtual void SetPath(const cWQStringInterface& path);
    virtual ~cWQFile();

    // Which file the open handle holds and how it stands; false when not
    // open.
    bool GetIdentity(plat::FileIdentity* identity);
    // Opens a file made new under the name in a held folder (never one that
    // is there), the path staying the one set. Already open: true at once.
    bool OpenNewIn(plat::HeldFolder folder, std::string_view name, uint32_t access, uint32_t sharing);

private:
    cWQString mPath;
    bool mOpen = false;
    plat::FileHandle mHandle = plat::kInvalidFileHandle;
    uint32_t mRefCount = 0;
};
