#pragma once
// Folder listings through a search pattern, whole-tree file lists, the drive
// list, and making and deleting folder trees.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "foundation/text/string_object.h"

class cWQDirectory;

// Entry kinds.
inline constexpr uint32_t kWQDirEntryFolder = 4;
inline constexpr uint32_t kWQDirEntryFile = 8;

// Mask bits of cWQDirectory::ListNames.
inline constexpr uint32_t kWQListSelf = 1;     // "."
inline constexpr uint32_t kWQListParent = 2;   // ".."
inline constexpr uint32_t kWQListFolders = 4;
inline constexpr uint32_t kWQListFiles = 8;

// Drive kinds of WQGetDrives.
inline constexpr uint32_t kWQDriveOther = 0;
inline constexpr uint32_t kWQDriveFixed = 1;
inline constexpr uint32_t kWQDriveRemovable = 2;
inline constexpr uint32_t kWQDriveCdrom = 3;
inline constexpr uint32_t kWQDriveRamdisk = 4;
inline constexpr uint32_t kWQDriveRemote = 5;

using cWQStringList = std::vector<cWQString>;

class cWQDirEntry {
public:
    cWQDirEntry() = default;
    cWQDirEntry(cWQDirectory* directory, const cWQString& name, uint32_t kind)
        : mDirectory(directory), mName(name), mKind(kind)
    {
    }

    // The text after the last dot, without it; returns its length.
    uint32_t GetExtension(cWQString& out) const;
    // The text before the last dot (the whole name without one); its length.
    uint32_t GetBaseName(cWQString& out) const;

    cWQDirectory* mDirectory = nullptr;
    cWQString mName;
    uint32_t mKind = 0;
};

class cWQDirectory {
public:
    // The folder keeps a trailing separator; the pattern starts as "*.*".
    explicit cWQDirectory(const cWQString& folder, bool scanNow = false, bool withParent = false,
                          bool withSelf = false);
    cWQDirectory(const cWQDirectory&) = delete;
    cWQDirectory& operator=(const cWQDirectory&) = delete;
    ~cWQDirectory() = default;

    // Lists the folder into the entries; false when nothing matches.
    bool Scan();
    // Appends the names the mask selects from a fresh listing; false when
    // nothing matches. hostNames, when given, is kept in step with out: the
    // host entry each name was listed for (plat::FindData::hostName).
    bool ListNames(cWQStringList& out, uint32_t mask, std::vector<std::string>* hostNames = nullptr) const;
    bool GetFiles(cWQStringList& out, std::vector<std::string>* hostNames = nullptr) const;
    // dotBits: kWQListSelf and kWQListParent.
    bool GetSubdirectories(cWQStringList& out, uint32_t dotBits) const;
    uint32_t GetCount() const;
    // Null when index is not below the count.
    cWQDirEntry* GetEntry(uint32_t index);
    // Byte-for-byte name comparison.
    bool Contains(const cWQString& name) const;
    // The old entries stay until the next scan. Always true.
    bool SetPath(const cWQString& folder, bool scan);
    // An empty pattern means "*.*".
    void SetPattern(const cWQString& pattern, bool scan);
    void EnsureTrailingSeparator();
    // Ascending byte order; a prefix sorts before the longer name.
    static void Sort(cWQStringList& names);
    // Appends folder + name for every file matching the pattern in the
    // folder's sub-folders at any depth, and in the folder itself when
    // withTopFiles. folder must end in a separator. Folders reached through
    // symbolic links are not entered. Always true.
    bool WQFindFilesRecursive(const cWQString& folder, cWQStringList& out, bool withTopFiles);

    const cWQString& GetPath() const { return mFolder; }
    const cWQString& GetPattern() const { return mPattern; }

private:
    std::deque<cWQDirEntry> mEntries;
    cWQString mFolder;
    cWQString mPattern{"*.*"};
    bool mWithParent = false;
    bool mWithSelf = false;
};

// The drive roots ("c:\") and their kinds.
bool WQGetDrives(cWQStringList& names, std::vector<uint32_t>& kinds);
// The folder exists (it lists at least its own entries).
bool WQDirectoryExists(const cWQString& folder);
// At least one entry matches the pattern.
bool WQPathMatches(const cWQString& pattern);
// Deletes the folder with everything in it. Stays inside the folder:
// symbolic links inside are removed, never followed. A read-only file
// stops the deletion (false, the rest may be partly deleted).
bool WQDeleteTree(const cWQString& folder);
// Creates every missing folder of the path; on failure removes the folders
// it created.
bool WQMakeDirectories(const cWQString& folder);
