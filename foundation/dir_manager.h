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

#include "foundation/service_accessors.h"
#include "foundation/string_object.h"
#include "foundation/system.h"

// The service id and the priority: the service starts in band A.
inline constexpr KXSID kWQCLSIDDirManager = kKXSIDDirManager;
inline constexpr int32_t kWQDirManagerPriority = 2000000;

class cWQDirManager : public cKXSystem {
public:
    cWQDirManager();
    ~cWQDirManager() override;

    // kWQIIDDirManager gives the directory manager; the system and base ids
    // are answered as by every system.
    bool QueryInterface(KXIID iid, void** out) override;

    // Replaces the data folder and marks it worked out; whether the folder
    // exists.
    virtual bool SetDataDirectory(const cWQStringInterface& folder);
    virtual void ResolveModulePaths();
    // Tests the drive whose root is in the media drive.
    virtual bool CheckMediaDrive();

    // "c:\" (a backslash alone for a network path).
    virtual const char* GetModuleDrive();
    // Drive and folder of the program file, ending in a backslash.
    virtual const char* GetModuleDirectory();
    virtual const char* GetModuleName();
    // With its dot; empty for a program file without one.
    virtual const char* GetModuleExtension();
    // As the settings file gives it (callers append names directly, so the
    // value ends in a backslash), else the module directory.
    virtual const char* GetDataDirectory();
    virtual const char* GetPlugInDirectory();
    // The accepted media drive's root, or the module drive.
    virtual const char* GetMediaDrive();
    virtual const char* GetMediaAppDirectory();
    virtual const char* GetMediaDataDirectory();
    virtual const char* GetMediaPlugInDirectory();
    // Tests each CD-ROM drive and each removable drive from c: on; true when
    // one was accepted. Otherwise the media values are the program's own.
    virtual bool ScanMediaDrives();
    // The three media settings count only before the first media request.
    virtual bool SetUseMediaSettings(bool use);
    virtual void SetMediaVolumeLabel(const cWQStringInterface& label);
    virtual void SetMediaMarkerFile(const cWQStringInterface& relativePath);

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
