#pragma once
// cWQDirManager: where things lie on disk. The program file's drive,
// folder, name and extension; the data and plug-in folders, from section
// "Directories" (keys "Data" and "PlugIn") of the settings file named like
// the program file with ".ini", else the program's folder; and, on request,
// a CD-ROM or removable drive that carries the program's media.
//
// Each group of values is worked out on its first request and kept. A
// derived class may preset a folder: the getters then answer the preset
// text and never read the settings file.

#include <cstdint>

#include "foundation/com/service_accessors.h"
#include "foundation/text/string_object.h"
#include "foundation/com/system.h"

// The service id and the priority: the service starts in band A.
inline constexpr KXSID kWQCLSIDDirManager = kKXSIDDirManager;
inline constexpr int32_t kWQDirManagerPriority = 2000000;

// The directory manager's system table: the system operations, then three
// of its own.
class cWQDirManagerSystemInterface : public cKXSystemInterface {
public:
    // Replaces the data folder and marks it worked out; whether the folder
    // exists.
    virtual bool SetDataDirectory(const cWQStringInterface& folder) = 0;
    virtual void ResolveModulePaths() = 0;
    // Tests the drive whose root is in the media drive.
    virtual bool CheckMediaDrive() = 0;

protected:
    ~cWQDirManagerSystemInterface() = default;
};

// The directory-manager interface (kWQIIDDirManager), the third table.
class cWQDirManagerInterface : public cKXInterface {
public:
    // "c:\" (a backslash alone for a network path).
    virtual const char* GetModuleDrive() = 0;
    // Drive and folder of the program file, ending in a backslash.
    virtual const char* GetModuleDirectory() = 0;
    virtual const char* GetModuleName() = 0;
    // With its dot; empty for a program file without one.
    virtual const char* GetModuleExtension() = 0;
    // As the settings file gives it (callers append names directly, so the
    // value ends in a backslash), else the module directory.
    virtual const char* GetDataDirectory() = 0;
    virtual const char* GetPlugInDirectory() = 0;
    // The accepted media drive's root, or the module drive.
    virtual const char* GetMediaDrive() = 0;
    virtual const char* GetMediaAppDirectory() = 0;
    virtual const char* GetMediaDataDirectory() = 0;
    virtual const char* GetMediaPlugInDirectory() = 0;
    // Tests each CD-ROM drive and each removable drive from c: on; true when
    // one was accepted. Otherwise the media values are the program's own.
    virtual bool ScanMediaDrives() = 0;
    // The three media settings count only before the first media request.
    virtual bool SetUseMediaSettings(bool use) = 0;
    virtual void SetMediaVolumeLabel(const cWQStringInterface& label) = 0;
    virtual void SetMediaMarkerFile(const cWQStringInterface& relativePath) = 0;

protected:
    ~cWQDirManagerInterface() = default;
};

// Three tables on one count: the system table (with the manager's three
// operations after the system slots), the cKXUnknown part and the
// directory-manager interface.
class cWQDirManager : public cKXSystemWithTable<cWQDirManagerSystemInterface>, public cWQDirManagerInterface {
public:
    cWQDirManager();
    ~cWQDirManager() override;

    // kWQIIDDirManager gives the directory-manager interface; the system and
    // base ids are answered as by every system.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }

    bool SetDataDirectory(const cWQStringInterface& folder) override;
    void ResolveModulePaths() override;
    bool CheckMediaDrive() override;

    const char* GetModuleDrive() override;
    const char* GetModuleDirectory() override;
    const char* GetModuleName() override;
    const char* GetModuleExtension() override;
    const char* GetDataDirectory() override;
    const char* GetPlugInDirectory() override;
    const char* GetMediaDrive() override;
    const char* GetMediaAppDirectory() override;
    const char* GetMediaDataDirectory() override;
    const char* GetMediaPlugInDirectory() override;
    bool ScanMediaDrives() override;
    bool SetUseMediaSettings(bool use) override;
    void SetMediaVolumeLabel(const cWQStringInterface& label) override;
    void SetMediaMarkerFile(const cWQStringInterface& relativePath) override;

protected:
    // What the system is asked; a test may answer instead.
    virtual bool QueryModuleFileName(cWQString& out);
    virtual uint32_t QueryLogicalDriveStrings(uint32_t size, char* buffer);
    virtual uint32_t QueryDriveType(const char* root);
    virtual bool QueryVolumeLabel(const cWQStringInterface& root, cWQStringInterface& out);
    // The running application's name; empty without one.
    virtual cWQString QueryAppName();

    // Presets of a derived class. The module directory's preset keeps the
    // other three module values, worked out first when they are not.
    void PresetDataDirectory(const cWQStringInterface& folder);
    void PresetPlugInDirectory(const cWQStringInterface& folder);
    void PresetModuleDirectory(const cWQStringInterface& folder);

    bool mDataResolved = false;
    bool mPlugInResolved = false;
    bool mModuleResolved = false;
    cWQString mModuleDrive;
    cWQString mModuleDirectory;
    cWQString mModuleName;
    cWQString mModuleExtension;
    cWQString mDataDirectory;
    cWQString mPlugInDirectory;
    bool mMediaResolved = false;
    cWQString mMediaDrive;
    cWQString mMediaAppDirectory;
    cWQString mMediaDataDirectory;
    cWQString mMediaPlugInDirectory;
    cWQString mMediaVolumeLabel;
    cWQString mMediaMarkerFile;
    bool mUseMediaSettings = false;
    bool mSearchMediaDrives = true;

private:
    // A folder from the settings file's "Directories" section.
    void ResolveFolder(const char* key, cWQString& folder, bool& resolved);
};

cKXInterface* KXCreateDirManager();
