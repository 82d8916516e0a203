/*
 * Loads, saves and summarises building files, and owns what drawing a building needs: the image
 * library, the side canvases, and the main window with its construct view. These are made on first
 * use; EnsureConfig also loads the part library and colour settings, and Shutdown drops it all so
 * that a later call builds it again. A load reads the model record, then adds texts, numbers,
 * code, id and preview from the file's other records; a save writes the three records into a new
 * file. Batch conversions go to cBatchConversion, which calls back into this component.
 */
#include "building/conversion/conversion_component.h"

#include <array>
#include <functional>
#include <mutex>
#include <new>
#include <utility>

#include "building/conversion/batch_conversion.h"
#include "building/conversion/conversion_component_testing.h"
#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "building/files/building_file.h"
#include "building/render/colour_settings.h"
#include "building/model/image_library.h"
#include "building/conversion/registry_string.h"
#include "building/render/render_context.h"
#include "codecs/image_file.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/dir_manager.h"
#include "foundation/runtime/message_server.h"
#include "foundation/files/path.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format.h"


namespace {

constexpr cKXResKey kModelKey{kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance};

// A building file for one operation, closed and released at the end.
class cOpenBuildingFile {
public:
    // A failed allocation leaves mFile null, which Open and Create report as false, so callers
    // need no check of their own.
    cOpenBuildingFile(cKXDisplaySystem* display, cImageLibrary* library)
        : mFile(new (std::nothrow) cBuildingFile(display))
    {
        if (mFile == nullptr)
            return;
        mFile->AddRef();
        mFile->SetImageLibrary(library);
    }
    // Close comes before Release so that the file is closed here even if something else still
    // holds a reference to the object.
    ~cOpenBuildingFile()
    {
        if (mFile == nullptr)
            return;
        mFile->Close();
        mFile->Release();
    }
    cOpenBuildingFile(const cOpenBuildingFile&) = delete;
    cOpenBuildingFile& operator=(const cOpenBuildingFile&) = delete;

    bool Open(const char* path) { return mFile != nullptr && mFile->OpenExisting(cWQString(path)); }
    bool Create(const char* path) { return mFile != nullptr && mFile->Create(cWQString(path)); }
    // Not checked for null: use it only after Open or Create answered true.
    cBuildingFile* operator->() const { return mFile; }
    cBuildingFile* Get() const { return mFile; }

private:
    cBuildingFile* mFile;
};

// The stored preview picture copied into the model's own preview image.
void CopyIntoPreview(cKXBuffer* preview, cKXBuffer* picture)
{
    // The picture's own rectangle serves as both source and destination, so it lands unscaled at
    // its own coordinates. The picture stays the caller's to release.
    if (preview == nullptr || picture == nullptr)
        return;
    cKXRect source;
    picture->GetRect(&source);
    if (!preview->Lock(kKXLockBlit))
        return;
    preview->Blit(picture, &source, &source, nullptr);
    preview->Unlock(kKXLockBlit);
}

// Info into model: the first two texts cross over.
void CopyInfoToModel(cBuildingInfo& info, cBlockModel* model)
{
    // With info texts "A" and "B" the model gets Text1 "B" and Text2 "A"; CopyModelToInfo turns
    // them back to "A" and "B". Change both functions together, or each load and save would swap
    // the texts.
    model->Text1() = info.Text2();
    model->Text2() = info.Text1();
    model->Text3() = info.Text3();
    model->SetNumberA(info.GetNumberA());
    uint32_t numberB = 0;
    info.GetNumberB(&numberB);
    model->SetNumberB(numberB);
    std::array<uint8_t, 4>& settings = model->Settings();
    info.GetFlags(&settings[0], &settings[1], &settings[2], &settings[3]);
}

// Model into info, for saving: the same crossing back.
void CopyModelToInfo(cBlockModel* model, cBuildingInfo* info)
{
    info->SetLotSize(model->GetPlotClass());
    info->SetString1(&model->Text2());
    info->SetString2(&model->Text1());
    info->SetString3(&model->Text3());
    info->SetNumberA(model->GetNumberA());
    info->SetNumberB(model->GetNumberB());
    const std::array<uint8_t, 4>& settings = model->Settings();
    info->SetFlags(settings[0], settings[1], settings[2], settings[3]);
}

// Empty when there is no directory manager or it has no data directory; paths built on it are then
// relative to the current folder.
cWQString DataFolder()
{
    if (cWQDirManagerInterface* dirs = KXGetDirectoryManager())
        if (const char* data = dirs->GetDataDirectory())
            return cWQString(data);
    return {};
}

// While this is null, GetMainWindow makes a plain cConstructMainWindowBase.
ConstructMainWindowFactory gMainWindowFactory = nullptr;

// The one reading hook and the component it is for.
struct ReadingHookState {
    // Guards component and hook as a pair, so that a hook is never matched with another component.
    std::mutex lock;
    const cConversionComponent* component = nullptr;
    std::function<void()> hook;
};

ReadingHookState& ReadingHooks()
{
    static ReadingHookState state;
    return state;
}

// A copy is run: the hook may remove itself.
void RunReadingHook(const cConversionComponent* component)
{
    ReadingHookState& state = ReadingHooks();
    std::function<void()> run;
    {
        // The lock covers only the copying. SetReadingHook takes the same non-recursive mutex, so
        // running the hook inside this block would deadlock as soon as it removed itself.
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.component == component)
            run = state.hook;
    }
    if (run)
        run();
}

}  // namespace

cConstructMainWindowBase::~cConstructMainWindowBase()
{
    // Shutdown sets mView to null when it releases the view itself, so the reference is given up
    // once, whichever comes first.
    if (mView != nullptr)
        std::exchange(mView, nullptr)->Release();
}

void SetConstructMainWindowFactory(ConstructMainWindowFactory factory)
{
    gMainWindowFactory = factory;
}

cConversionComponent::cConversionComponent(cKXDisplaySystem* display)
    : cKXSystem(kConversionServiceID, 0), mRandom(kWQRandomSeedFromClock), mDisplay(display)
{
    if (cKXCOMLibrary* library = KXGetCOMLibrary()) {
        void* out = nullptr;
        if (library->GetClassObject(kKXCLSIDImageFile, kKXIIDImageFile, &out))
            mImageFile = static_cast<cKXImageFile*>(out);
    }
}

cConversionComponent::~cConversionComponent()
{
    // What Shutdown would release, so a component dropped without it leaks
    // nothing.
    cConversionComponent::Shutdown();
    if (mImageFile != nullptr)
        mImageFile->Release();
    // The hook state holds a bare pointer to its component. Left in place, it would outlive this
    // object and could match a later component made at the same address.
    SetReadingHook(this, nullptr);
}

// Each pointer is cast to the requested base before it is stored, since bases of one object may
// lie at different addresses and a void pointer keeps no type. A successful answer carries a
// reference for the caller; an unknown id gives null and false.
bool cConversionComponent::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kIIDConversionComponent) {
        *out = static_cast<cConversionComponentInterface*>(this);
        AddRef();
        return true;
    }
    if (iid == kKXIIDUnknown) {
        *out = static_cast<cInterlockedUnknown*>(this);
        AddRef();
        return true;
    }
    if (iid == kKXIIDSystem)
        return cKXSystem::QueryInterface(iid, out);
    *out = nullptr;
    return false;
}

uint32_t cConversionComponent::Release()
{
    // A release at zero changes nothing, so the count is not taken below zero and FinalRelease is
    // not started again.
    if (GetRefCount() == 0)
        return 0;
    const uint32_t count = DecRef();
    if (count == 0)
        FinalRelease();
    return count;
}

// The display given at construction wins over the shared one. The result may be null, and
// EnsureConfig checks for that.
cKXDisplayInterface* cConversionComponent::Display() const
{
    return mDisplay != nullptr ? static_cast<cKXDisplayInterface*>(mDisplay) : KXGetDisplaySystem();
}

void cConversionComponent::MakeImageLibrary()
{
    if (mImageLibrary == nullptr)
        mImageLibrary = new cImageLibrary(Display());
}

// Called at the start of most operations, and cheap once loaded. The library must exist before
// LoadPartLibrary fills it. Without a display the colour settings are loaded with format code 0.
// The answer is true in either case, so it says nothing about whether the files were found.
bool cConversionComponent::EnsureConfig()
{
    if (mConfigLoaded)
        return true;
    MakeImageLibrary();
    const cWQString data = DataFolder();
    LoadPartLibrary(mImageLibrary, data);
    uint32_t code = 0;
    if (cKXDisplayInterface* display = Display()) {
        cKXPixelFormat format;
        code = display->GetPixelFormat(&format)->code;
    }
    LoadColourSettingsFrom(cWQString(data.Std() + "Res\\DV\\DVXConfig.INI"), code);
    mConfigLoaded = true;
    return true;
}

// Pointers handed out by GetImageLibrary are dead after this. The member is set to null so that
// MakeImageLibrary makes a new library when next asked.
void cConversionComponent::ReleaseImageLibrary()
{
    if (mImageLibrary == nullptr)
        return;
    mImageLibrary->Clear();
    delete mImageLibrary;
    mImageLibrary = nullptr;
}

// May be called repeatedly, as each part is set to null or reset when dropped. The view goes
// before the image library it draws with. Clearing mConfigLoaded makes the next EnsureConfig load
// everything anew; the current path and mImageFile are kept.
bool cConversionComponent::Shutdown()
{
    if (mMainWindow != nullptr) {
        // A main window still in a window tree outlives this component.
        mMainWindow->mOwner = nullptr;
        // The member is emptied before Release runs, so code reached from the release finds null
        // rather than an object on its way out.
        if (mMainWindow->mView != nullptr)
            std::exchange(mMainWindow->mView, nullptr)->Release();
        std::exchange(mMainWindow, nullptr)->Release();
    }
    ReleaseImageLibrary();
    mSideCanvases.reset();
    mConfigLoaded = false;
    return true;
}

cSideCanvases* cConversionComponent::GetSideCanvases()
{
    if (!mSideCanvases)
        mSideCanvases = std::make_unique<cSideCanvases>();
    return mSideCanvases.get();
}

// All ones is the id left when there is no library. It is not 0, so the checks for a missing id,
// which look for 0, take it as an id. The answer is true in that case too.
bool cConversionComponent::MakeBuildingID(uint32_t* out)
{
    *out = 0xFFFFFFFF;
    if (cKXCOMLibrary* library = KXGetCOMLibrary())
        library->MakeUniqueID(out);
    return true;
}

cImageLibrary* cConversionComponent::GetImageLibrary()
{
    EnsureConfig();
    MakeImageLibrary();
    return mImageLibrary;
}

// The component keeps one reference of its own, given up in Shutdown; the caller gets a borrowed
// pointer. Null when neither the factory nor the allocation gave a window.
cConstructMainWindowBase* cConversionComponent::GetMainWindow()
{
    EnsureConfig();
    if (mMainWindow == nullptr) {
        mMainWindow = gMainWindowFactory != nullptr ? gMainWindowFactory(this)
                                                    : new (std::nothrow) cConstructMainWindowBase();
        if (mMainWindow != nullptr) {
            mMainWindow->mOwner = this;
            mMainWindow->AddRef();
        }
    }
    return mMainWindow;
}

// Answers 0 whether or not a window could be made; GetMainWindow shows which.
int32_t cConversionComponent::EnsureMainWindow()
{
    GetMainWindow();
    return 0;
}

// The view hangs on the main window, which holds its reference, so asking for the view also makes
// the window. Callers get a borrowed pointer, or null when either could not be made, and must
// check it.
cConstructView* cConversionComponent::GetConstructView()
{
    EnsureConfig();
    cConstructMainWindowBase* window = GetMainWindow();
    if (window == nullptr)
        return nullptr;
    if (window->mView == nullptr) {
        window->mView = new (std::nothrow) cConstructView(mDisplay);
        if (window->mView != nullptr)
            window->mView->AddRef();
    }
    return window->mView;
}

// May make the window and view as a side effect. Null means no view, or whatever its GetModel
// answers when nothing is shown.
cBlockModel* cConversionComponent::GetCurrentModel()
{
    EnsureConfig();
    if (cConstructView* view = GetConstructView())
        return view->GetModel();
    return nullptr;
}

// With forgetPath false the path set by LoadBuilding stays, so a model just loaded remains tied to
// its file. A null model clears the path, is still passed to the view and still announced by the
// message, yet the answer is false.
bool cConversionComponent::ShowModel(cBlockModel* model, bool forgetPath)
{
    EnsureConfig();
    if (forgetPath || model == nullptr)
        mCurrentPath = cWQString();
    // A model made elsewhere (a new building) takes its span pictures from
    // the library the view draws with.
    if (model != nullptr && model->GetImageLibrary() == nullptr)
        model->SetImageLibrary(mImageLibrary);
    if (cConstructView* view = GetConstructView())
        view->SetModel(model);
    if (cKXMessageServerInterface* server = KXGetMessageServer())
        server->QueueMessage({kMsgConstructModelChanged, 0, 0, 0}, false);
    return model != nullptr;
}

void cConversionComponent::RenderPreviewImage()
{
    if (cConstructView* view = GetConstructView())
        view->RenderPreview();
}

// Shared by both ways of loading. Missing info or a missing preview is no failure: the model then
// keeps what its own record gave it.
void cConversionComponent::FinishLoadedModel(cBuildingFile* file, cBlockModel* model)
{
    model->ClearModified();
    cBuildingInfo info;
    if (file->ReadInfo(kBuildingInfoKey, &info)) {
        CopyInfoToModel(info, model);
        // The code stays in memory: it reaches building files the component
        // saves, never a plug-in.
        if (info.RegistrationCode().Length() == 0) {
            const cWQString code = MakeRegistrationCode();
            info.SetRegistrationCode(&code);
        }
        model->RegistrationCode() = info.RegistrationCode();
        uint32_t id = 0;
        info.GetBuildingID(&id);
        // An id of 0 means the file has none. The new one goes to the model and the local info
        // only; the file on disk is not changed.
        if (id == 0) {
            MakeBuildingID(&id);
            info.SetBuildingID(&id);
        }
        model->SetBuildingID(id);
    }
    cKXBuffer* picture = nullptr;
    // ReadPreview hands over a reference, released here once the pixels are in the model's own
    // preview.
    if (file->ReadPreview(kBuildingPreviewKey, &picture) && picture != nullptr) {
        CopyIntoPreview(model->GetPreview(), picture);
        picture->Release();
    }
}

// Only the model record decides success. On true the caller owns a reference to the model and must
// release it, and the path becomes the current one; on failure after the argument check, out is
// null and the old path stays.
bool cConversionComponent::LoadBuilding(const char* path, cBlockModel** out)
{
    if (path == nullptr || out == nullptr)
        return false;
    *out = nullptr;
    EnsureConfig();
    cOpenBuildingFile file(mDisplay, mImageLibrary);
    if (!file.Open(path))
        return false;
    cBlockModel* model = nullptr;
    if (!file->ReadModel(kModelKey, &model) || model == nullptr)
        return false;
    FinishLoadedModel(file.Get(), model);
    *out = model;
    mCurrentPath = cWQString(path);
    return true;
}

// Stricter than LoadBuilding: the info must be read whole, and the file must be the same at the
// end as when its index was read. The path, the model and the identity are handed out only once
// both hold.
bool cConversionComponent::ReadBuildingOnce(const char* path, cBuildingInfo& info, cBlockModel** out,
                                            plat::FileIdentity* identity)
{
    if (path == nullptr || out == nullptr)
        return false;
    *out = nullptr;
    EnsureConfig();
    // Every record from the one file held open; the index too is that
    // file's (it is read again when another file was opened). The file as
    // it stood when that index was read is the one every record must be
    // of: a write while the index was read leaves it of two states.
    cOpenBuildingFile file(mDisplay, mImageLibrary);
    plat::FileIdentity before;
    if (!file.Open(path) || !file->GetIndexIdentity(&before))
        return false;
    cBlockModel* model = nullptr;
    bool read = file->ReadWholeInfo(kBuildingInfoKey, &info) && file->ReadModel(kModelKey, &model) && model != nullptr;
    if (read)
        FinishLoadedModel(file.Get(), model);
    // Runs after the last record is read and before the second identity is taken, so a write made
    // by the hook is caught by the comparison below. It also runs when reading failed.
    RunReadingHook(this);
    // Written meanwhile: its records may be of two states of the file.
    plat::FileIdentity after;
    read = read && file->GetOpenFileIdentity(&after) && after == before;
    if (!read) {
        // The model may have been read before a later check failed, and its reference is still
        // held here.
        if (model != nullptr)
            model->Release();
        return false;
    }
    mCurrentPath = cWQString(path);
    *out = model;
    if (identity != nullptr)
        *identity = before;
    return true;
}

// Writes model, info and preview in that order. Each save puts a fresh registration code and id
// into the file's info, while the model keeps its old ones; a model with id 5 still has 5
// afterwards, whatever id the file received.
bool cConversionComponent::SaveBuilding(cBlockModel* model, const char* path)
{
    if (model == nullptr || path == nullptr)
        return false;
    EnsureConfig();
    cOpenBuildingFile file(mDisplay, mImageLibrary);
    if (!file.Create(path))
        return false;
    // Must come before WriteModel, which stores the model as this call leaves it.
    model->PrepareForSaving();
    const bool modelWritten = file->WriteModel(kModelKey, model);
    model->ClearModified();

    cBuildingInfo info;
    CopyModelToInfo(model, &info);
    const cWQString code = MakeRegistrationCode();
    info.SetRegistrationCode(&code);
    uint32_t id = 0;
    MakeBuildingID(&id);
    info.SetBuildingID(&id);
    const bool infoWritten = file->WriteInfo(kBuildingInfoKey, &info);

    // Takes no model and works through the construct view, whereas the picture written next is the
    // one held by the model passed in. It must run before WritePreview for a new rendering to
    // reach the file.
    RenderPreviewImage();
    const bool previewWritten = file->WritePreview(kBuildingPreviewKey, model->GetPreview());
    mCurrentPath = cWQString(path);
    // A file that lacks its model or info is no building: say so.
    return modelWritten && infoWritten && previewWritten;
}

// Writes info and preview but no model record, so the result serves ReadBuildingSummary and not
// LoadBuilding, which needs the model.
bool cConversionComponent::WriteBuildingSummary(uint32_t, uint32_t, const char* path)
{
    if (path == nullptr)
        return false;
    cBlockModel* model = GetCurrentModel();
    // Nothing to describe without a model: no file is made.
    if (model == nullptr)
        return false;
    cOpenBuildingFile file(mDisplay, mImageLibrary);
    if (!file.Create(path))
        return false;
    cBuildingInfo info;
    CopyModelToInfo(model, &info);
    const cWQString code = MakeRegistrationCode();
    info.SetRegistrationCode(&code);
    uint32_t id = 0;
    MakeBuildingID(&id);
    info.SetBuildingID(&id);
    file->WriteInfo(kBuildingInfoKey, &info);
    return file->WritePreview(kBuildingPreviewKey, model->GetPreview());
}

namespace {

// The member pointer picks the reader, so ReadInfo and ReadWholeInfo share the opening and
// closing. No image library is passed and EnsureConfig is not called, so reading info does not
// load the part library.
bool ReadInfoOfFile(cKXDisplaySystem* display, const char* path, cBuildingInfo& info,
                    bool (cBuildingFile::*read)(const cKXResKey&, cBuildingInfo*))
{
    if (path == nullptr)
        return false;
    cOpenBuildingFile file(display, nullptr);
    if (!file.Open(path))
        return false;
    return (file.Get()->*read)(kBuildingInfoKey, &info);
}

}  // namespace

bool ReadBuildingInfoFile(cKXDisplaySystem* display, const char* path, cBuildingInfo& info)
{
    return ReadInfoOfFile(display, path, info, &cBuildingFile::ReadInfo);
}

bool ReadWholeBuildingInfoFile(cKXDisplaySystem* display, const char* path, cBuildingInfo& info)
{
    return ReadInfoOfFile(display, path, info, &cBuildingFile::ReadWholeInfo);
}

bool cConversionComponent::ReadBuildingInfo(const char* path, cBuildingInfo& info)
{
    return ReadBuildingInfoFile(mDisplay, path, info);
}

bool cConversionComponent::ReadBuildingSummary(const char* path, cKXBuffer** preview, cBuildingInfo& info)
{
    return ReadBuildingSummaryOf(path, preview, info, nullptr);
}

// The answer depends on the preview alone; info is filled on the way, and its own result is not
// reported. On true the caller must release the picture. If the file can't be opened, preview is
// left untouched, which is why CreateBuildingInfo sets it to null first.
bool cConversionComponent::ReadBuildingSummaryOf(const char* path, cKXBuffer** preview, cBuildingInfo& info,
                                                 plat::FileIdentity* identity)
{
    if (path == nullptr || preview == nullptr)
        return false;
    cOpenBuildingFile file(mDisplay, nullptr);
    if (!file.Open(path))
        return false;
    // The file as its index was read: one written while it is read is
    // another by the time it is converted.
    if (identity != nullptr && !file->GetIndexIdentity(identity))
        *identity = {};
    file->ReadInfo(kBuildingInfoKey, &info);
    cKXBuffer* picture = nullptr;
    const bool read = file->ReadPreview(kBuildingPreviewKey, &picture) && picture != nullptr;
    *preview = read ? picture : nullptr;
    return read;
}

bool cConversionComponent::CreateBuildingInfo(const cWQStringInterface* path, cKXBuffer** preview,
                                              cBuildingInfo** info)
{
    if (path == nullptr || preview == nullptr || info == nullptr)
        return false;
    *preview = nullptr;
    *info = nullptr;
    cBuildingInfo* made = new (std::nothrow) cBuildingInfo();
    if (made == nullptr)
        return false;
    // The reference is taken before reading, so that Release frees the info on failure; on success
    // the same reference passes to the caller.
    made->AddRef();
    const cWQString text(*path);
    if (!ReadBuildingSummary(text.CStr(), preview, *made)) {
        made->Release();
        return false;
    }
    *info = made;
    return true;
}

// A remembered file that has since been deleted is not reported, though its path stays stored and
// counts again if the file returns.
bool cConversionComponent::GetCurrentPath(cWQString& out)
{
    if (mCurrentPath.Length() == 0 || !WQFileExists(mCurrentPath))
        return false;
    out = mCurrentPath;
    return true;
}

// Mode 0: once the batch has rendered anything it shuts this component down, so window, view and
// library pointers taken earlier are dead afterwards. The descriptions must be an array of
// cKXResKey with descriptionCount entries.
bool cConversionComponent::ConvertBatch(const char* target, uint32_t buildingCount, const char* const* buildings,
                                        uint32_t descriptionCount, const void* descriptions)
{
    if (target == nullptr)
        return false;
    cBatchConversion batch(*this, mKeepTextures, 0);
    return batch.Run(cWQString(target), buildingCount, buildings, descriptionCount,
                     static_cast<const cKXResKey*>(descriptions));
}

bool cConversionComponent::ConvertBatchFlagged(const char* target, uint32_t buildingCount,
                                               const char* const* buildings, uint32_t descriptionCount,
                                               const void* descriptions)
{
    // Set before the target is checked and not reset here, so a later ConvertBatch keeps textures
    // between buildings too. Mode 1 makes the batch update the display at the end instead of
    // shutting the component down.
    mKeepTextures = true;
    if (target == nullptr)
        return false;
    cBatchConversion batch(*this, mKeepTextures, 1);
    return batch.Run(cWQString(target), buildingCount, buildings, descriptionCount,
                     static_cast<const cKXResKey*>(descriptions));
}

bool cConversionComponent::SaveBuildingSet(const cWQStringInterface&)
{
    EnsureConfig();
    return false;
}

bool cConversionComponent::LoadBuildingSet(const cWQStringInterface&)
{
    EnsureConfig();
    return false;
}

// There is one slot for the whole process: setting a hook for component B replaces the one set for
// A, and A's later removal then leaves B's in place.
void SetReadingHook(cConversionComponent* component, std::function<void()> hook)
{
    ReadingHookState& state = ReadingHooks();
    std::lock_guard<std::mutex> guard(state.lock);
    // Removing another component's hook leaves it.
    if (hook == nullptr && state.component != component)
        return;
    state.component = hook != nullptr ? component : nullptr;
    state.hook = std::move(hook);
}
