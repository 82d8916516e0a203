#pragma once
// Files, folders, drives and temporary names for a program that keeps
// Windows path text ("C:\a\b\", "..\Buildings\").
//
// Every path given here is Windows text: both '\' and '/' separate, the one
// drive "C:" is the host root '/', a path starting with a separator lies on
// C:, and a component that does not exist as spelled is matched to an
// existing entry without regard to case, by the code page's letters; one
// that several entries answer so is matched to none of them. Wildcards follow the Windows rules
// ('*' and '?', "*.*" also matches names without a dot), case-insensitive.
//
// Path text is in the process code page; host names are UTF-8. Each name
// is converted where the layer meets the host, both ways; a host name that
// the page cannot hold lists under an alias that finds it again (see
// platform/fs/host_names.h). A name with a byte that has no character in
// the page is not created (kErrorInvalidName).
//
// Failures set a per-thread error code with the Windows numbers, so callers
// can compare them as they would there.
//
// Where it is done, in platform/fs: the calls on open files (open_files),
// on whole files and folders (entry_calls), folder listings (find_files),
// drives, the current folder and temporary names (drive_calls), folders
// held open and the files made through them (held_folders.h); under
// them, path text to host paths (path_resolution, path_text), bound paths
// (path_bindings), the kept folder listings with their aliases
// (listing_cache), the share table (share_table) and the error code
// (file_errors).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Error codes (the Windows values).
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorInvalidDrive = 15;
inline constexpr uint32_t kErrorNotSameDevice = 17;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorWriteProtect = 19;
inline constexpr uint32_t kErrorGenFailure = 31;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorBadNetPath = 53;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorNegativeSeek = 131;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorFilenameTooLong = 206;
inline constexpr uint32_t kErrorDirectory = 267;

uint32_t GetLastError();
void SetLastError(uint32_t code);

// The host's reason (an errno value, 0 for none) for the first change to
// files or folders that it refused on this thread since ClearHostRefusal:
// creating, opening to write, writing, truncating, flushing, closing,
// making folders, renaming. An existing entry is no refusal; a path too
// long for this layer counts as ENAMETOOLONG. Lookups and removals leave
// it alone.
void ClearHostRefusal();
int GetHostRefusal();
// The host's text for an errno value, as the C locale words it ("No space
// left on device").
std::string HostErrorText(int error);

// The longest path text the layer accepts, terminator included.
inline constexpr uint32_t kMaxPath = 260;

// ---- Open files ------------------------------------------------------------

// Access bits.
inline constexpr uint32_t kAccessRead = 1;
inline constexpr uint32_t kAccessWrite = 2;
// Sharing bits: what other opens of the same file may do meanwhile.
inline constexpr uint32_t kShareRead = 1;
inline constexpr uint32_t kShareWrite = 2;
inline constexpr uint32_t kShareDelete = 4;
// Creation dispositions (the Windows values).
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kTruncateExisting = 5;

struct FileObject;
using FileHandle = FileObject*;
inline constexpr FileHandle kInvalidFileHandle = nullptr;

// Opens or creates a file. Opens of one file within this process collide as
// on Windows: each open's access must be allowed by every other open's
// sharing and the other way round (kErrorSharingViolation otherwise).
// A read-only file (no owner write bit) refuses write access and
// kCreateAlways / kTruncateExisting with kErrorAccessDenied, also for root.
// attributes: kAttributeReadOnly gives a new file no write bits.
// kErrorAlreadyExists is set after a successful kCreateAlways or
// kOpenAlways that found the file, as Windows does.
FileHandle CreateFile(const char* path, uint32_t access, uint32_t share, uint32_t creation,
                      uint32_t attributes);
// Closes the handle; false for an invalid handle.
bool CloseHandle(FileHandle file);
// One system read or write; *done receives the bytes moved (0 at the end).
// A write that a full disk cuts short is tried once more for the rest, so
// the host's reason is known (GetHostRefusal); the short count stands.
bool ReadFile(FileHandle file, void* buffer, uint32_t count, uint32_t* done);
bool WriteFile(FileHandle file, const void* bytes, uint32_t count, uint32_t* done);

inline constexpr uint32_t kFileBegin = 0;
inline constexpr uint32_t kFileCurrent = 1;
inline constexpr uint32_t kFileEnd = 2;
// Moves the position; a negative result position fails with
// kErrorNegativeSeek and moves nothing.
bool SetFilePointer(FileHandle file, int64_t distance, uint32_t method, int64_t* newPosition);
// Ends the file at the current position (grows or shrinks it).
bool SetEndOfFile(FileHandle file);
bool GetFileSize(FileHandle file, uint64_t* size);
// Which file an open handle holds and how it stands: the volume and the
// file's number on it, its size, and the times of its last write and of the
// last change to it (nanoseconds since 1970). Equal identities taken at two
// moments are one file that nothing wrote or renamed in between.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    uint64_t size = 0;
    int64_t writeTime = 0;
    int64_t changeTime = 0;
    bool operator==(const FileIdentity&) const = default;
};
bool GetFileIdentity(FileHandle file, FileIdentity* identity);
bool FlushFileBuffers(FileHandle file);

// ---- Whole files and folders -----------------------------------------------

inline constexpr uint32_t kAttributeReadOnly = 0x1;
inline constexpr uint32_t kAttributeHidden = 0x2;
inline constexpr uint32_t kAttributeSystem = 0x4;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeArchive = 0x20;
inline constexpr uint32_t kAttributeNormal = 0x80;
// The entry itself is a symbolic link (its other bits describe the target).
inline constexpr uint32_t kAttributeReparsePoint = 0x400;
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// Read-only is the absence of the owner write bit; hidden is a name that
// begins with a dot. Symbolic links are followed; a link whose target is
// missing reports no attributes.
uint32_t GetFileAttributes(const char* path);
// Only the read-only bit can be changed; asking to change hidden fails with
// kErrorAccessDenied (a name decides it here).
bool SetFileAttributes(const char* path, uint32_t attributes);

// A read-only file, or one open here without delete sharing, is not deleted.
// A symbolic link is removed itself, never its target.
bool DeleteFile(const char* path);
// An existing folder gives kErrorAlreadyExists.
bool CreateDirectory(const char* path);
// Removes an empty folder, or a symbolic link to a folder (the link only).
bool RemoveDirectory(const char* path);

inline constexpr uint32_t kMoveReplaceExisting = 0x1;
inline constexpr uint32_t kMoveCopyAllowed = 0x2;
// Without kMoveReplaceExisting an existing target fails (kErrorAlreadyExists).
// Across file systems the move copies only with kMoveCopyAllowed.
bool MoveFileEx(const char* from, const char* to, uint32_t flags);
bool MoveFile(const char* from, const char* to);
// With failIfExists an existing target fails with kErrorFileExists.
bool CopyFile(const char* from, const char* to, bool failIfExists);

// ---- Listing -----------------------------------------------------------------

struct FindData {
    uint32_t attributes = 0;
    uint64_t size = 0;
    int64_t writeTime = 0;  // seconds since 1970
    std::string name;       // the entry's name in the code page, or its alias
    std::string hostName;   // the entry's own name on the host (for BindPath)
};

struct FindObject;
using FindHandle = FindObject*;

// Lists the entries of the folder before the last separator whose names
// match the pattern after it (wildcards only there). The folder's "." and
// ".." come first, as Windows reports them (not for the drive root); the
// other entries follow in case-insensitive name order, the same on every
// machine. Null with kErrorFileNotFound when nothing matches, or
// kErrorPathNotFound when the folder is missing. A pattern without
// wildcards whose path is bound (BindPath) finds the bound entry alone,
// under the pattern's name, or nothing once it is gone, as every other
// call on that path; a pattern with wildcards lists the folder as it
// stands, each entry under the name it lists with now.
FindHandle FindFirstFile(const char* pattern, FindData* data);
// False with kErrorNoMoreFiles after the last entry.
bool FindNextFile(FindHandle find, FindData* data);
void FindClose(FindHandle find);

// Windows wildcard matching of one file name, without regard to case.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// ---- Drives, current folder, program file, temporary files -----------------

// Windows drive-type values.
inline constexpr uint32_t kDriveUnknown = 0;
inline constexpr uint32_t kDriveNoRootDir = 1;
inline constexpr uint32_t kDriveRemovable = 2;
inline constexpr uint32_t kDriveFixed = 3;
inline constexpr uint32_t kDriveRemote = 4;
inline constexpr uint32_t kDriveCdrom = 5;
inline constexpr uint32_t kDriveRamdisk = 6;

// The drive roots as a list of texts each ended by a zero, the list ended by
// one more zero: the one fixed drive "c:\". Returns the length without the
// last zero, or the size needed when the buffer is too small.
uint32_t GetLogicalDriveStrings(uint32_t size, char* buffer);
// kDriveFixed for the root of C: ("c:\", "C:" or "C:\"), kDriveNoRootDir for
// any other drive.
uint32_t GetDriveType(const char* root);
// Label of the drive of root (empty for C:); false for any other drive.
bool GetVolumeInformation(const char* root, std::string* label);

// The current folder as Windows text ("C:\work", no trailing separator but
// for the root "C:\"). Returns the length, or the size needed (terminator
// included) when the buffer is too small; 0 on failure.
uint32_t GetCurrentDirectory(uint32_t size, char* buffer);
bool SetCurrentDirectory(const char* path);

// The running program as Windows text ("C:\work\build\travonel"). Returns the
// length copied; a cut name returns size with kErrorInsufficientBuffer.
uint32_t GetModuleFileName(char* buffer, uint32_t size);

// The folder for temporary files as Windows text with its trailing separator
// (from TMPDIR, else /tmp). Length as GetCurrentDirectory.
uint32_t GetTempPath(uint32_t size, char* buffer);
// Names folder + first three characters of prefix + hexadecimal number +
// ".TMP" into out (kMaxPath bytes). With unique 0 it counts from a
// time-based number until it creates a new empty file; else it only forms
// the name. Returns the number used, 0 on failure.
uint32_t GetTempFileName(const char* folder, const char* prefix, uint32_t unique, char* out);

// ---- Host paths ----------------------------------------------------------------

// The host path for Windows path text, each existing component in its
// stored spelling. Missing components keep the spelling given, in UTF-8.
// False for a missing component that has no UTF-8 spelling
// (kErrorInvalidName), for
// other drives (kErrorPathNotFound), network paths (kErrorBadNetPath) and
// empty or over-long text.
bool MapPath(std::string_view path, std::string* hostPath);
// How the last name of a path finds its entry: none answers it (or the
// path cannot be mapped); the entry of that name, as spelled or in another
// case; an entry the page cannot spell, through its alias; or none, since
// several entries answer it in other cases (a path through such a name
// maps to nothing: kErrorAccessDenied).
enum class eNameReach : uint8_t { kMissing, kOwn, kAlias, kAmbiguous };
eNameReach ReachOfName(std::string_view path);
// Windows text for a host path: "C:" followed by the path with '\', each
// name in the code page or as its alias.
std::string HostToWindowsPath(std::string_view hostPath);
// The path that Windows path text names as the host shows it to the user
// ("/tmp/x/a.PIN"), in the code page for drawing: each name as the program
// lists it. The text as given when it names no host path.
std::string DisplayPath(std::string_view path);
// Forgets every cached folder listing (changes made behind our back).
// A listing is kept while its folder's stamp (device, inode, size, change
// and modification times) stays as it was read; one read within three
// seconds after the folder's last change is not kept, since a change in
// the same tick of the file system's clock leaves the stamp alone. A
// folder whose times lie ahead of the clock is kept once its stamp has
// held that long by the process's own clock.
void InvalidatePathCache();

// ---- Bound paths ---------------------------------------------------------------

// Binds path text to the host entry a listing gave for its last name
// (FindData::hostName), in the folder the rest of the path reaches now.
// While bound, that text reaches that entry alone, whatever the folder
// holds meanwhile: once the entry is gone it finds nothing. Each owner
// holds at most one binding; a new one replaces it. False (and no binding
// for the owner) when the folder cannot be reached or hostName is no
// entry name.
bool BindPath(const void* owner, std::string_view path, std::string_view hostName);
void UnbindPath(const void* owner);

// ---- Shortcuts ---------------------------------------------------------------

// The target of a shell-link (.lnk) file image: its local base path
// followed by its common path suffix. False for anything else (network
// targets, links without link information, malformed data); every length
// and offset is checked against the data.
bool ParseShellLink(const uint8_t* data, size_t size, std::string* target);
// Reads the .lnk file at path (at most 1 MiB) and parses it; the target must
// exist. False otherwise.
bool ResolveShellLink(const char* path, std::string* target);

}  // namespace plat
