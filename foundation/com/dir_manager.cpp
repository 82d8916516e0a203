/*
 * Splits the program file's path into its parts, reads the data and plug-in folders from a
 * settings file beside it, and looks for a drive that carries the program's media. The groups
 * build on each other: the folders need the module values, and the media scan falls back on both.
 * A flag per group marks it as worked out, and presetting a folder sets the same flag, which keeps
 * the later lookup from overwriting it. The getters return text held in the members, so a pointer
 * from one should not be kept across a change of that folder.
 */
#include "foundation/com/dir_manager.h"

#include <algorithm>
#include <string>

#include "foundation/com/app.h"
#include "foundation/files/directory.h"
#include "foundation/com/framework.h"
#include "foundation/files/ini_file.h"
#include "foundation/files/path.h"
#include "platform/fs/file_system.h"

namespace {

const char kSettingsExtension[] = ".ini";
const char kSettingsSection[] = "Directories";
// These two keys are read from both settings files: the program's own, and the one on a media
// drive, where the section is the application's name.
const char kDataKey[] = "Data";
const char kPlugInKey[] = "PlugIn";
const char kMediaSettingsFile[] = "Quarn.ini";

// The letter must already be in lower case, as ScanMediaDrives makes it: 'D' sorts before 'c', so
// a removable drive D would be refused.
bool IsMediaCandidate(char letter, uint32_t type)
{
    // Floppy drives a and b are never asked.
    return type == plat::kDriveCdrom || (type == plat::kDriveRemovable && letter >= 'c');
}

// Equal without regard to the case of A-Z.
bool SameText(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char ca = *a;
        char cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        // A prefix is not equal: for "ABC" and "abcd" the terminator meets 'd' and the answer is
        // false.
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

}  // namespace

cWQDirManager::cWQDirManager() : cKXSystemWithTable(kWQCLSIDDirManager, kWQDirManagerPriority) {}

cWQDirManager::~cWQDirManager() = default;

bool cWQDirManager::QueryInterface(KXIID iid, void** out)
{
    // The caller turns the void pointer back into this interface, so the cast must select exactly
    // that base; the object's other bases can lie at other addresses.
    if (iid == kWQIIDDirManager) {
        *out = static_cast<cWQDirManagerInterface*>(this);
        AddRef();
        return true;
    }
    return cKXSystemWithTable::QueryInterface(iid, out);
}

bool cWQDirManager::QueryModuleFileName(cWQString& out)
{
    return WQGetModuleFileName(out);
}

uint32_t cWQDirManager::QueryLogicalDriveStrings(uint32_t size, char* buffer)
{
    return plat::GetLogicalDriveStrings(size, buffer);
}

uint32_t cWQDirManager::QueryDriveType(const char* root)
{
    return plat::GetDriveType(root);
}

bool cWQDirManager::QueryVolumeLabel(const cWQStringInterface& root, cWQStringInterface& out)
{
    return WQGetVolumeLabel(root, out);
}

cWQString cWQDirManager::QueryAppName()
{
    // With no framework, application or name the result is empty, which CheckMediaDrive takes as a
    // refusal.
    cKXFrameWork* framework = KXGetFrameWork();
    cKXAppInterface* app = framework != nullptr ? framework->GetApp() : nullptr;
    const char* name = app != nullptr ? app->GetAppName() : nullptr;
    return cWQString(name);
}

void cWQDirManager::ResolveModulePaths()
{
    cWQString path;
    if (!QueryModuleFileName(path))
        path.AssignCString("");
    char drive[kWQMaxPathPart];
    char folder[kWQMaxPathPart];
    char name[kWQMaxPathPart];
    char extension[kWQMaxPathPart];
    // For "c:\games\play.exe" the drive becomes "c:\", the directory "c:\games\", the name "play"
    // and the extension ".exe". A path without a drive letter leaves the drive as a backslash
    // alone.
    WQSplitPath(path.CStr(), drive, folder, name, extension);
    mModuleDrive.AssignCString(drive);
    if (!mModuleDrive.EndsWith("\\", 1))
        mModuleDrive.AppendCString("\\");
    // Built from the bare drive part, not from mModuleDrive, whose added backslash would double
    // the one that starts the folder.
    mModuleDirectory.AssignCString(drive);
    mModuleDirectory.AppendCString(folder);
    mModuleName.AssignCString(name);
    mModuleExtension.AssignCString(extension);
    mModuleResolved = true;
}

const char* cWQDirManager::GetModuleDrive()
{
    if (!mModuleResolved)
        ResolveModulePaths();
    // ResolveModulePaths is virtual; setting the flag here too means an override that leaves it
    // clear is not run again on the next request.
    mModuleResolved = true;
    return mModuleDrive.CStr();
}

const char* cWQDirManager::GetModuleDirectory()
{
    if (!mModuleResolved)
        ResolveModulePaths();
    mModuleResolved = true;
    return mModuleDirectory.CStr();
}

const char* cWQDirManager::GetModuleName()
{
    if (!mModuleResolved)
        ResolveModulePaths();
    mModuleResolved = true;
    return mModuleName.CStr();
}

const char* cWQDirManager::GetModuleExtension()
{
    if (!mModuleResolved)
        ResolveModulePaths();
    mModuleResolved = true;
    return mModuleExtension.CStr();
}

// Serves both folders, with the caller's own string and flag. The path comes from the getters, so
// a preset module directory also moves the settings file: "c:\games\" and "play" give
// "c:\games\play.ini".
void cWQDirManager::ResolveFolder(const char* key, cWQString& folder, bool& resolved)
{
    // The program file's own path with the extension replaced.
    cWQString settings(GetModuleDirectory());
    settings.AppendCString(GetModuleName()).AppendCString(kSettingsExtension);
    {
        cWQIniFile ini(settings);
        ini.GetString(kSettingsSection, key, folder);
    }
    // A missing file, section or key shows up here as an empty folder.
    if (folder.Length() == 0)
        folder.AssignCString(GetModuleDirectory());
    resolved = true;
}

const char* cWQDirManager::GetDataDirectory()
{
    if (!mDataResolved)
        ResolveFolder(kDataKey, mDataDirectory, mDataResolved);
    return mDataDirectory.CStr();
}

const char* cWQDirManager::GetPlugInDirectory()
{
    if (!mPlugInResolved)
        ResolveFolder(kPlugInKey, mPlugInDirectory, mPlugInResolved);
    return mPlugInDirectory.CStr();
}

// The folder is taken over even when it does not exist; the result just reports that. Media values
// already worked out keep their copy of the earlier folder.
bool cWQDirManager::SetDataDirectory(const cWQStringInterface& folder)
{
    mDataDirectory.Assign(folder.Data(), folder.Length());
    mDataResolved = true;
    return WQFileExists(mDataDirectory);
}

void cWQDirManager::PresetDataDirectory(const cWQStringInterface& folder)
{
    mDataDirectory.Assign(folder.Data(), folder.Length());
    mDataResolved = true;
}

void cWQDirManager::PresetPlugInDirectory(const cWQStringInterface& folder)
{
    mPlugInDirectory.Assign(folder.Data(), folder.Length());
    mPlugInResolved = true;
}

void cWQDirManager::PresetModuleDirectory(const cWQStringInterface& folder)
{
    // Must come before the assignment: resolving later would overwrite the preset.
    if (!mModuleResolved)
        ResolveModulePaths();
    mModuleDirectory.Assign(folder.Data(), folder.Length());
    mModuleResolved = true;
}

const char* cWQDirManager::GetMediaDrive()
{
    if (!mMediaResolved) {
        if (!mModuleResolved)
            ResolveModulePaths();
        // Called for their effect, so that both folders are settled before the scan may fall back
        // on them.
        GetDataDirectory();
        GetPlugInDirectory();
        ScanMediaDrives();
    }
    return mMediaDrive.CStr();
}

const char* cWQDirManager::GetMediaAppDirectory()
{
    if (!mMediaResolved)
        GetMediaDrive();
    return mMediaAppDirectory.CStr();
}

const char* cWQDirManager::GetMediaDataDirectory()
{
    if (!mMediaResolved)
        GetMediaDrive();
    return mMediaDataDirectory.CStr();
}

const char* cWQDirManager::GetMediaPlugInDirectory()
{
    if (!mMediaResolved)
        GetMediaDrive();
    return mMediaPlugInDirectory.CStr();
}

bool cWQDirManager::ScanMediaDrives()
{
    bool accepted = false;
    // Size 0 asks for the length the list needs.
    const uint32_t size = QueryLogicalDriveStrings(0, nullptr);
    if (size > 0 && size < 0x10000) {
        std::string list(static_cast<size_t>(size) + 2, '\0');
        const uint32_t length = QueryLogicalDriveStrings(size + 1, list.data());
        // The list is read only as far as it was filled, and never past the
        // buffer, whatever the answer says.
        const size_t end = std::min<size_t>(std::min(length, size), list.size() - 2);
        size_t pos = 0;
        // The list is a run of terminated roots closed by an empty one, such as "c:\", "d:\", "".
        // The spare zero bytes in the buffer end the last root even when the answer is cut short.
        while (pos + 1 < end && list[pos] != 0) {
            char* root = &list[pos];
            if (static_cast<unsigned char>(root[0]) < 'a')
                root[0] = static_cast<char>(root[0] + 0x20);  // drive letters in lower case
            if (IsMediaCandidate(root[0], QueryDriveType(root))) {
                // Set before the test, because CheckMediaDrive reads the root from this member.
                mMediaDrive.AssignCString(root);
                if (CheckMediaDrive()) {
                    accepted = true;
                    break;
                }
            }
            // From "c:\" this steps 3 + 1 = 4 bytes to the next root.
            pos += std::char_traits<char>::length(root) + 1;
        }
    }
    // Also replaces the root of the last refused drive, which is still in mMediaDrive.
    if (!accepted) {
        mMediaDrive.AssignCString(GetModuleDrive());
        mMediaAppDirectory.AssignCString(GetModuleDirectory());
        mMediaDataDirectory.AssignCString(GetDataDirectory());
        mMediaPlugInDirectory.AssignCString(GetPlugInDirectory());
    }
    mMediaResolved = true;
    return accepted;
}

bool cWQDirManager::CheckMediaDrive()
{
    if (mMediaDrive.Length() == 0)
        return false;

    // With this flag on, the settings file alone decides, and the rules further down are not
    // tried.
    if (mUseMediaSettings) {
        cWQString path(mMediaDrive);
        path.AppendCString(kMediaSettingsFile);
        if (!WQFileExists(path))
            return false;
        const cWQString section = QueryAppName();
        if (section.Length() == 0)
            return false;
        cWQIniFile ini(path);
        struct Entry {
            const char* key;
            cWQString* folder;
        };
        const Entry entries[] = {
            {"App", &mMediaAppDirectory},
            {kDataKey, &mMediaDataDirectory},
            {kPlugInKey, &mMediaPlugInDirectory},
        };
        for (const Entry& e : entries) {
            cWQString value;
            if (ini.GetString(section, e.key, value)) {
                // Values are relative to the drive: "d:\" and "data\" give "d:\data\".
                e.folder->AssignString(mMediaDrive);
                e.folder->AppendCString(value.CStr());
            }
        }
        return true;
    }

    if (!mSearchMediaDrives)
        return false;

    if (mMediaVolumeLabel.Length() == 0 && mMediaMarkerFile.Length() == 0) {
        // Program-file rule: a file of the program's own name somewhere on it.
        cWQString pattern(GetModuleName());
        pattern.AppendCString(GetModuleExtension());
        cWQDirectory directory(mMediaDrive);
        directory.SetPattern(pattern, false);
        cWQStringList found;
        directory.WQFindFilesRecursive(mMediaDrive, found, true);
        if (found.empty())
            return false;
        // The first match decides the application folder; data and plug-ins stay where the program
        // has them.
        WQGetPathDirectory(found.front(), mMediaAppDirectory);
        mMediaDataDirectory.AssignCString(GetDataDirectory());
        mMediaPlugInDirectory.AssignCString(GetPlugInDirectory());
        return true;
    }

    // When both a label and a marker file are set, both must match; one that is empty is not
    // tested.
    bool result = true;
    if (mMediaVolumeLabel.Length() != 0) {
        cWQString label;
        if (!QueryVolumeLabel(mMediaDrive, label) || !SameText(label.CStr(), mMediaVolumeLabel.CStr()))
            return false;
    }
    if (mMediaMarkerFile.Length() != 0) {
        cWQString path(mMediaDrive);
        path.AppendCString(mMediaMarkerFile.CStr());
        if (WQFileExists(path)) {
            cWQString folder;
            WQGetPathDirectory(path, folder);
            // The folder that holds the marker file serves for all three.
            mMediaAppDirectory = folder;
            mMediaDataDirectory = folder;
            mMediaPlugInDirectory = folder;
        } else {
            result = false;
        }
    }
    return result;
}

bool cWQDirManager::SetUseMediaSettings(bool use)
{
    mUseMediaSettings = use;
    return use;
}

void cWQDirManager::SetMediaVolumeLabel(const cWQStringInterface& label)
{
    mMediaVolumeLabel.Assign(label.Data(), label.Length());
}

void cWQDirManager::SetMediaMarkerFile(const cWQStringInterface& relativePath)
{
    mMediaMarkerFile.Assign(relativePath.Data(), relativePath.Length());
}

cKXInterface* KXCreateDirManager()
{
    // The cast picks the system part, since cKXInterface is also a base of cWQDirManagerInterface
    // and a direct conversion would be ambiguous.
    return static_cast<cKXSystem*>(new cWQDirManager());
}

namespace {
cKXServiceCache gDirManagerCache;
}

cWQDirManagerInterface* KXGetDirectoryManager()
{
    return KXCachedService<cWQDirManagerInterface, kWQCLSIDDirManager, kWQIIDDirManager>(gDirManagerCache);
}
