#pragma once
// Free functions on files and paths, and cWQPath, a path kept both whole and
// as drive, folder, name and extension.
//
// Paths are 8-bit text; '\' and '/' both separate; a drive is a letter and a
// colon. Nothing here writes past the buffer it is given: a result that does
// not fit is a failure.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/text/string_object.h"

// Each part of WQSplitPath holds at most 255 characters (256 bytes).
inline constexpr uint32_t kWQMaxPathPart = 256;
// Paths composed by WQMakePath and cWQPath, terminator included.
inline constexpr uint32_t kWQMaxPath = 260;
// The work buffer of WQFullPath and WQCombinePath.
inline constexpr uint32_t kWQMaxCombinedPath = 521;

// Attribute bits of WQFileHasAttributes and WQFileSetAttributes.
inline constexpr uint32_t kWQAttributeReadOnly = 1;
inline constexpr uint32_t kWQAttributeHidden = 2;

// True for a folder too.
bool WQFileExists(const cWQStringInterface& path);
bool WQDeleteFile(const cWQStringInterface& path);
// Moves or renames, copying across volumes where needed.
bool WQMoveFile(const cWQStringInterface& from, const cWQStringInterface& to);
// Without overwrite an existing target makes it fail.
bool WQCopyFile(const cWQStringInterface& from, const cWQStringInterface& to, bool overwrite);
// Creates the file when missing, empties it when asked, closes it again.
bool WQCreateFile(const cWQStringInterface& path, bool empty);
// An existing file opens for writing, or a missing one can be created (it
// is deleted again).
bool WQCanWriteFile(const cWQStringInterface& path);
// True when every requested bit is set; false for a missing path.
bool WQFileHasAttributes(const cWQStringInterface& path, uint32_t bits);
bool WQFileSetAttributes(const cWQStringInterface& path, uint32_t bits, bool on);
// Creates a new empty file "WQ_%d.tmp" in the current folder and gives its
// name; the caller deletes the file.
bool WQMakeTempFileName(cWQStringInterface& out);
// The same in a given folder (its text ending in a separator; empty: the
// current folder), e.g. beside a file that is to be replaced by a rename.
bool WQMakeTempFileNameIn(const cWQStringInterface& folder, cWQStringInterface& out);
// 0: the path does not end in ".lnk"; -1: the shortcut does not resolve;
// else the target's length + 1, the target copied into output (when not
// null) cut to size - 1 characters.
int32_t WQResolveShortcut(const char* path, char* output, uint32_t size);
// The running program's full file name, up to 260 characters.
bool WQGetModuleFileName(cWQString& out);

// Splits into drive ("C:"), folder (with its trailing separator), name and
// extension (with its dot); each output of kWQMaxPathPart bytes may be null.
void WQSplitPath(const char* path, char* drive, char* folder, char* name, char* extension);
// Joins the parts (each may be null or empty) into output of outputSize
// bytes. A result that does not fit gives an empty output and false.
bool WQMakePath(char* output, const char* drive, const char* folder, const char* name,
                const char* extension, uint32_t outputSize = kWQMaxPath);
// The absolute form of path on the current drive and folder, ".." and "."
// worked out. With a null output the result is a new block (free it with
// std::free); else null when it does not fit into size bytes.
char* WQFullPath(char* output, const char* path, uint32_t size);
// relative worked out on base, as WQFullPath does.
char* WQCombinePath(char* output, const char* relative, uint32_t size, const char* base);
bool WQIsDriveLetter(char c);
bool WQIsPathSeparator(char c);
// The position of the first separator at or after start (a character's
// first byte), by the characters of the process code page: the second byte
// of a double-byte character is none. npos when there is none.
size_t WQFindPathSeparator(std::string_view text, size_t start = 0);
// The position of the last separator, npos when there is none; and whether
// the last character is one. Characters are taken the same way.
size_t WQFindLastPathSeparator(std::string_view text);
bool WQEndsInPathSeparator(std::string_view text);
// The extension with its dot; true when not empty.
bool WQGetPathExtension(const cWQStringInterface& path, cWQStringInterface& out);
// Drive followed by folder; true when not empty.
bool WQGetPathDirectory(const cWQStringInterface& path, cWQStringInterface& out);
// The name, with the extension when asked; true when not empty.
bool WQGetPathFileName(const cWQStringInterface& path, cWQStringInterface& out, bool withExtension);
// Drive and backslash ("C:\"); false without a drive (out is then not to be used).
bool WQGetPathDrive(const cWQStringInterface& path, cWQStringInterface& out);
// The label of the path's drive; false without a drive or volume information.
bool WQGetVolumeLabel(const cWQStringInterface& path, cWQStringInterface& out);

// Owns at most one block from std::malloc and frees it.
class cWQHeapBlock {
public:
    cWQHeapBlock() = default;
    explicit cWQHeapBlock(void* block) : mBlock(block) {}
    cWQHeapBlock(const cWQHeapBlock&) = delete;
    cWQHeapBlock& operator=(const cWQHeapBlock&) = delete;
    virtual ~cWQHeapBlock();

    void* mBlock = nullptr;
};

// A path kept whole and in parts; handing one side out for change makes the
// other stale, and reading a stale side recomputes it first. A whole path
// that cannot be composed within kWQMaxPath bytes becomes empty.
class cWQPath {
public:
    cWQPath() = default;
    explicit cWQPath(const cWQString& path) : mFullPath(path) {}

    cWQString& GetFullPath();
    const cWQString& GetFullPath() const;
    cWQString& GetDrive();
    cWQString& GetDirectory();
    cWQString& GetName();
    const cWQString& GetName() const;
    cWQString& GetExtension();
    const cWQString& GetExtension() const;

    void SetFullPath(const cWQString& path);
    // Composes when stale, then makes the path absolute (kWQMaxPath bytes);
    // on failure the path stays as it was.
    void MakeFullPath();
    // Something matches the path; a path without name and extension asks
    // whether its folder lists anything.
    bool Exists() const;

private:
    void Compose() const;
    void Split() const;

    mutable cWQString mFullPath;
    mutable bool mFullPathValid = true;
    mutable cWQString mDrive;
    mutable cWQString mDirectory;
    mutable cWQString mName;
    mutable cWQString mExtension;
    mutable bool mPartsValid = false;
};
