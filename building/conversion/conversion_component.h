#pragma once
// cConversionComponent: the one service object through which the converter
// core and the application reach the editor's buildings and part library.
// It loads a building file into a block model (the info record copied into
// the model), reads a building's info and preview, saves a model back,
// creates on demand the image library, the construct view and its main
// window, and loads the editor's configuration once.
//
// Three tables: the main interface (kIIDConversionComponent), the system
// face (kKXIIDSystem) and the counted base (id 1).

#include <cstdint>
#include <memory>

#include "building/files/building_info.h"
#include "foundation/runtime/random.h"
#include "foundation/text/string_object.h"
#include "platform/fs/file_system.h"
#include "foundation/com/system.h"
#include "windows/core/win.h"

class cBlockModel;
class cBuildingFile;
class cConversionComponent;
class cConstructView;
class cImageLibrary;
class cKXBuffer;
class cKXDisplayInterface;
class cKXDisplaySystem;
class cKXImageFile;
class cSideCanvases;

inline constexpr KXIID kIIDConversionComponent{0x19F4AABA};  // cConversionComponentInterface*
inline constexpr KXSID kConversionServiceID{0xF9F699CE};

// The info record of a building file, without a component.
bool ReadBuildingInfoFile(cKXDisplaySystem* display, const char* path, cBuildingInfo& info);
// The same, false as well when the info record is missing or cut short
// (cBuildingFile::ReadWholeInfo): what a conversion builds on.
bool ReadWholeBuildingInfoFile(cKXDisplaySystem* display, const char* path, cBuildingInfo& info);

// The part of the construct editor's main window that the component
// reaches: the window and the field that holds the one construct view. The
// editor's window tree derives the real main window from it; without the
// editor a plain one only holds the view.
class cConstructMainWindowBase : public cKXWin {
public:
    cConstructMainWindowBase() = default;
    // Releases a view still held.
    ~cConstructMainWindowBase() override;

    cConstructView* mView = nullptr;        // one reference
    cConversionComponent* mOwner = nullptr;  // not counted; cleared when the owner shuts down
};

// Makes the main window (constructor only, no reference yet) for the
// component that asks; null when it cannot.
using ConstructMainWindowFactory = cConstructMainWindowBase* (*)(cConversionComponent* owner);
// Installed by whoever links the editor's window tree; null restores the
// plain holder.
void SetConstructMainWindowFactory(ConstructMainWindowFactory factory);

class cConversionComponentInterface : public cKXMainInterface {
public:
    // A new info (one reference) filled by ReadBuildingSummary.
    virtual bool CreateBuildingInfo(const cWQStringInterface* path, cKXBuffer** preview, cBuildingInfo** info) = 0;
    // The batch re-rendering of a set of buildings.
    virtual bool ConvertBatch(const char* target, uint32_t buildingCount, const char* const* buildings,
                              uint32_t descriptionCount, const void* descriptions) = 0;
    // The info record (result not looked at) and the preview; the answer is
    // the preview's. out preview: one reference, or null.
    virtual bool ReadBuildingSummary(const char* path, cKXBuffer** preview, cBuildingInfo& info) = 0;
    virtual bool ConvertBatchFlagged(const char* target, uint32_t buildingCount, const char* const* buildings,
                                     uint32_t descriptionCount, const void* descriptions) = 0;
    virtual cConstructMainWindowBase* GetMainWindow() = 0;
    virtual cBlockModel* GetCurrentModel() = 0;
    virtual cConstructView* GetConstructView() = 0;
    virtual int32_t EnsureMainWindow() = 0;
    virtual cImageLibrary* GetImageLibrary() = 0;
    virtual bool ShowModel(cBlockModel* model, bool forgetPath) = 0;
    // A new model with one reference for the caller.
    virtual bool LoadBuilding(const char* path, cBlockModel** out) = 0;
    virtual bool SaveBuilding(cBlockModel* model, const char* path) = 0;
    virtual bool WriteBuildingSummary(uint32_t unused1, uint32_t unused2, const char* path) = 0;
    virtual bool ReadBuildingInfo(const char* path, cBuildingInfo& info) = 0;
    virtual bool GetCurrentPath(cWQString& out) = 0;
    // Building sets are not kept by this program: both load the
    // configuration and answer false.
    virtual bool SaveBuildingSet(const cWQStringInterface& path) = 0;
    virtual bool LoadBuildingSet(const cWQStringInterface& path) = 0;

protected:
    ~cConversionComponentInterface() = default;
};

// The base face (id 1): the three operations of every interface, then the
// one that runs when Release lets the last reference go.
class cInterlockedUnknown : public cKXInterface {
public:
    // Destroys the object.
    virtual void FinalRelease() = 0;
    virtual ~cInterlockedUnknown() = default;
};

class cConversionComponent : public cConversionComponentInterface, public cKXSystem, public cInterlockedUnknown {
public:
    // display: where models, pictures and the library's textures are made;
    // null is the framework's display system.
    explicit cConversionComponent(cKXDisplaySystem* display = nullptr);

    // The main interface first: its slots come before any override of the
    // system part's operations.
    bool CreateBuildingInfo(const cWQStringInterface* path, cKXBuffer** preview, cBuildingInfo** info) override;
    bool ConvertBatch(const char* target, uint32_t buildingCount, const char* const* buildings,
                      uint32_t descriptionCount, const void* descriptions) override;
    bool ReadBuildingSummary(const char* path, cKXBuffer** preview, cBuildingInfo& info) override;
    bool ConvertBatchFlagged(const char* target, uint32_t buildingCount, const char* const* buildings,
                             uint32_t descriptionCount, const void* descriptions) override;
    cConstructMainWindowBase* GetMainWindow() override;
    cBlockModel* GetCurrentModel() override;
    cConstructView* GetConstructView() override;
    int32_t EnsureMainWindow() override;
    cImageLibrary* GetImageLibrary() override;
    bool ShowModel(cBlockModel* model, bool forgetPath) override;
    bool LoadBuilding(const char* path, cBlockModel** out) override;
    bool SaveBuilding(cBlockModel* model, const char* path) override;
    bool WriteBuildingSummary(uint32_t unused1, uint32_t unused2, const char* path) override;
    bool ReadBuildingInfo(const char* path, cBuildingInfo& info) override;
    bool GetCurrentPath(cWQString& out) override;
    bool SaveBuildingSet(const cWQStringInterface& path) override;
    bool LoadBuildingSet(const cWQStringInterface& path) override;

    // 1 the base part, 0x6c the system face, 0x19F4AABA the main
    // interface; a null out pointer answers false for every id.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    // The last reference ends in FinalRelease.
    uint32_t Release() override;
    void FinalRelease() override { delete this; }
    // Releases the view, the main window and the image library and forgets
    // the configuration; the next need loads it again.
    bool Shutdown() override;

    ~cConversionComponent() override;

    // What a conversion reads of a building, from one file held open: the
    // info record whole and the model as LoadBuilding makes it (one
    // reference for the caller). False, *out null, when either does not
    // read or the file was written while it was read. identity (may be
    // null): the file read, as it stood.
    bool ReadBuildingOnce(const char* path, cBuildingInfo& info, cBlockModel** out, plat::FileIdentity* identity);
    // ReadBuildingSummary, and the identity of the file read (all zero when
    // it cannot be told).
    bool ReadBuildingSummaryOf(const char* path, cKXBuffer** preview, cBuildingInfo& info,
                               plat::FileIdentity* identity);

    // The part library and the colour settings, once.
    bool EnsureConfig();
    void ReleaseImageLibrary();
    // The construct view renders its model's preview picture.
    void RenderPreviewImage();
    // A new time-based building id.
    static bool MakeBuildingID(uint32_t* out);

    cKXImageFile* GetImageFileComponent() const { return mImageFile; }
    bool IsConfigLoaded() const { return mConfigLoaded; }
    cKXDisplaySystem* GetDisplay() const { return mDisplay; }
    // The batch's sprite-set groups.
    uint32_t NextRandom() { return mRandom.Next(); }
    // The canvases kept for the views a conversion draws beside its own
    // (made on demand; Shutdown releases them).
    cSideCanvases* GetSideCanvases();

private:
    cKXDisplayInterface* Display() const;
    // The rest of LoadBuilding once the model is read: the info copied into
    // it, the preview picture.
    void FinishLoadedModel(cBuildingFile* file, cBlockModel* model);
    void MakeImageLibrary();

    cImageLibrary* mImageLibrary = nullptr;  // owned
    cConstructMainWindowBase* mMainWindow = nullptr;  // one reference
    cKXImageFile* mImageFile = nullptr;  // one reference
    cWQString mCurrentPath;
    bool mConfigLoaded = false;
    bool mShowProgress = true;
    cWQRandom mRandom;
    bool mKeepTextures = false;
    cKXDisplaySystem* mDisplay;  // not counted
    std::unique_ptr<cSideCanvases> mSideCanvases;
};
