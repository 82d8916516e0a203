#include "building/conversion/batch_conversion.h"
#include "building/conversion/batch_conversion_testing.h"

#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "building/model/block_model.h"
#include "building/files/building_file.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "building/model/image_library.h"
#include "building/render/render_context.h"
#include "building/files/segment_record.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/files/path.h"
#include "foundation/com/service_accessors.h"
#include "foundation/text/variant.h"
#include "graphics/display/display_system.h"
#include "platform/fs/file_system.h"
#include "platform/fs/held_folders.h"
#include "resources/resource_accessors.h"
#include "windows/controls/win_msg_box.h"

namespace {

// The previous file is copied into the backup in pieces of this many bytes.
constexpr uint32_t kBackupCopyPiece = 64 * 1024;
// Names tried for the new file beside the target.
constexpr int kStagingTries = 10000;

// One reference, released with the scope; Close first for set files.
class cSetFile {
public:
    explicit cSetFile(cKXDisplaySystem* display) : mFile(new (std::nothrow) cBuildingFile(display))
    {
        if (mFile != nullptr)
            mFile->AddRef();
    }
    ~cSetFile() { Destroy(); }
    cSetFile(const cSetFile&) = delete;
    cSetFile& operator=(const cSetFile&) = delete;

    cBuildingFile* Get() const { return mFile; }
    void Destroy()
    {
        if (mFile == nullptr)
            return;
        mFile->Close();
        std::exchange(mFile, nullptr)->Release();
    }

private:
    cBuildingFile* mFile;
};

// A progress report: one new command, its parameters, run, released.
void SendProgress(std::initializer_list<uint32_t> numbers, const char* text)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* made = nullptr;
    if (library == nullptr || !library->GetClassObject(kBatchProgressClass, kKXIIDMsgBoxCommand, &made) ||
        made == nullptr)
        return;
    cKXCounted<cKXMsgBoxCommand> command =
        cKXCounted<cKXMsgBoxCommand>::Adopt(static_cast<cKXMsgBoxCommand*>(made));
    for (uint32_t number : numbers) {
        cKXCounted<cWQVariant> value(new cWQVariant(number, kWQVarU32));
        command->AddParameter(value.Get());
    }
    if (text != nullptr) {
        cKXCounted<cWQVariant> value(new cWQVariant(cWQString(text)));
        command->AddParameter(value.Get());
    }
    command->Execute();
}

BatchStepHook& BatchHook()
{
    static BatchStepHook hook;
    return hook;
}

void BatchStepReached(eBatchStep step, const cWQString& path)
{
    if (BatchHook())
        BatchHook()(step, path.View());
}

// A held folder, let go with the scope.
class cHeldFolder {
public:
    cHeldFolder() = default;
    ~cHeldFolder() { plat::ReleaseHeldFolder(mFolder); }
    cHeldFolder(const cHeldFolder&) = delete;
    cHeldFolder& operator=(const cHeldFolder&) = delete;

    // The folder of a path's folder text ("" the current one).
    void Hold(const cWQString& folder) { mFolder = plat::HoldFolder(folder.Length() != 0 ? folder.CStr() : "."); }
    plat::HeldFolder Get() const { return mFolder; }
    explicit operator bool() const { return mFolder != plat::kNoHeldFolder; }

private:
    plat::HeldFolder mFolder = plat::kNoHeldFolder;
};

std::string NameOf(const cWQString& path)
{
    cWQString name;
    WQGetPathFileName(path, name, true);
    return name.Std();
}

// The previous file's bytes into a new file of the name in the held folder;
// *copied: what that file is once written. A copy cut short goes again.
bool CopyIntoBackup(const cWQString& from, plat::HeldFolder folder, std::string_view name,
                    plat::FileIdentity* copied)
{
    plat::FileHandle source =
        plat::CreateFile(from.CStr(), plat::kAccessRead, plat::kShareRead | plat::kShareWrite, plat::kOpenExisting, 0);
    if (source == plat::kInvalidFileHandle)
        return false;
    plat::FileHandle copy =
        plat::CreateFileInHeldFolder(folder, name, plat::kAccessRead | plat::kAccessWrite, plat::kShareRead, 0);
    bool ok = copy != plat::kInvalidFileHandle;
    std::vector<uint8_t> piece(kBackupCopyPiece);
    // No set is larger than 32-bit offsets reach.
    uint64_t total = 0;
    while (ok) {
        uint32_t got = 0;
        ok = plat::ReadFile(source, piece.data(), kBackupCopyPiece, &got);
        if (!ok || got == 0)
            break;
        total += got;
        uint32_t put = 0;
        ok = total <= UINT32_MAX && plat::WriteFile(copy, piece.data(), got, &put) && put == got;
    }
    ok = ok && plat::GetFileIdentity(copy, copied);
    if (copy != plat::kInvalidFileHandle) {
        plat::CloseHandle(copy);
        if (!ok)
            plat::DeleteMadeFile(folder, name);
    }
    plat::CloseHandle(source);
    return ok;
}

// Whether the set's index was read from the file noted and the file it
// holds open is that one, both as they stood when noted.
bool ReadsTheFile(cBuildingFile* set, const plat::FileIdentity& noted)
{
    plat::FileIdentity index;
    plat::FileIdentity open;
    return set->GetIndexIdentity(&index) && index == noted && set->GetOpenFileIdentity(&open) && open == noted;
}

// The new set in a file made new beside the target under a name of its
// own: a name another program has taken is passed over, never opened.
bool MakeStaging(cBuildingFile* set, plat::HeldFolder folder, const cWQString& folderText, cWQString* path,
                 std::string* name)
{
    int32_t n = static_cast<int32_t>(std::time(nullptr));
    for (int tries = 0; tries < kStagingTries; ++tries, --n) {
        char own[32];
        std::snprintf(own, sizeof own, "WQ_%d.tmp", n);
        const cWQString at(folderText.Std() + own);
        BatchStepReached(eBatchStep::kStagingNamed, at);
        bool made = false;
        const bool created = set->CreateNewFileIn(folder, at, own, &made);
        if (made) {
            *path = at;
            *name = own;
        }
        if (created)
            return true;
        if (made || plat::GetLastError() != plat::kErrorFileExists)
            return false;
    }
    return false;
}

}  // namespace

void SetBatchStepHook(BatchStepHook hook)
{
    BatchHook() = std::move(hook);
}

cBatchConversion::cBatchConversion(cConversionComponent& component, bool keepTextures, uint32_t modeFlag)
    : mComponent(component), mKeepTextures(keepTextures), mModeFlag(modeFlag)
{
}

cWQString cBatchConversion::BackupPath()
{
    cWQString path;
    GetDataFolder(path);
    path.AppendCString(kBatchBackupPath);
    return path;
}

void cBatchConversion::ReportBegin(uint32_t total)
{
    mBegun = true;
    SendProgress({0, 0, total}, "");
}

void cBatchConversion::ReportPosition(uint32_t position)
{
    mPosition = position;
    SendProgress({1, position}, nullptr);
}

void cBatchConversion::ReportEnd()
{
    if (std::exchange(mBegun, false))
        SendProgress({2}, nullptr);
}

bool cBatchConversion::Run(const cWQStringInterface& targetText, uint32_t buildingCount,
                           const char* const* buildings, uint32_t keptCount, const cKXResKey* kept)
{
    const cWQString target(targetText);
    const cWQString backup = BackupPath();
    if (buildings == nullptr)
        buildingCount = 0;
    if (kept == nullptr)
        keptCount = 0;

    cKXDisplaySystem* display = mComponent.GetDisplay();
    cSetFile oldSet(display);
    cSetFile newSet(display);
    cHeldFolder backupFolder;
    cHeldFolder targetFolder;
    const std::string backupName = NameOf(backup);
    cWQString staging;
    std::string stagingName;
    const bool hadTarget = WQFileExists(target);

    // Anything going wrong leaves the target as it was: it is replaced only
    // by the finished file's rename. The new file goes again only while its
    // name is still the file made.
    auto fail = [&] {
        oldSet.Destroy();
        newSet.Destroy();
        if (!stagingName.empty())
            plat::DeleteMadeFile(targetFolder.Get(), stagingName);
        ReportEnd();
        return false;
    };

    if (hadTarget) {
        if (WQFileHasAttributes(target, kWQAttributeReadOnly) &&
            !WQFileSetAttributes(target, kWQAttributeReadOnly, false))
            return false;
        if (!WQCanWriteFile(target))
            return false;
    }
    // A backup an earlier run left under the backup's name is the program's
    // own: known from here on by what it is, so that only that file goes,
    // never one another program puts under the name later.
    cWQString backupFolderText;
    WQGetPathDirectory(backup, backupFolderText);
    backupFolder.Hold(backupFolderText);
    const bool leftBackup = backupFolder && plat::AdoptFileIn(backupFolder.Get(), backupName);
    BatchStepReached(eBatchStep::kBackupFound, backup);
    if (hadTarget) {
        plat::FileIdentity copied;
        if (!backupFolder || (leftBackup && !plat::DeleteMadeFile(backupFolder.Get(), backupName)) ||
            !CopyIntoBackup(target, backupFolder.Get(), backupName, &copied))
            return fail();
        BatchStepReached(eBatchStep::kBackupCopied, backup);
        // The old set is the copy just made, as it was written.
        if (oldSet.Get() == nullptr || !oldSet.Get()->OpenExisting(backup) || !ReadsTheFile(oldSet.Get(), copied))
            return fail();
    }
    cWQString folder;
    WQGetPathDirectory(target, folder);
    targetFolder.Hold(folder);
    if (!targetFolder || newSet.Get() == nullptr ||
        !MakeStaging(newSet.Get(), targetFolder.Get(), folder, &staging, &stagingName))
        return fail();

    ReportBegin(32 * buildingCount + (buildingCount > 0 ? 100 : 0) + (keptCount > 0 ? 200 : 0));
    ReportPosition(0);

    // By plot size class, each list in the order given.
    std::vector<cWQString> lists[6];
    for (uint32_t n = 0; n < buildingCount; ++n) {
        if (buildings[n] == nullptr)
            continue;
        const cWQString path(buildings[n]);
        cBuildingInfo info;
        if (!WQFileExists(path) || !mComponent.ReadBuildingInfo(path.CStr(), info))
            continue;
        if (info.LotSize() <= 5)
            lists[info.LotSize()].push_back(path);
    }
    bool anyToRender = false;
    for (uint32_t c = 1; c <= 5; ++c)
        anyToRender = anyToRender || !lists[c].empty();
    if (anyToRender)
        RenderAll(newSet.Get(), lists);

    if (keptCount > 0 && oldSet.Get() != nullptr)
        CopyKept(oldSet.Get(), newSet.Get(), keptCount, kept);
    oldSet.Destroy();
    newSet.Destroy();
    BatchStepReached(eBatchStep::kSetsWritten, staging);

    if (buildingCount == 0 && keptCount == 0) {
        if (WQFileExists(target) && !WQDeleteFile(target))
            return fail();
        plat::DeleteMadeFile(targetFolder.Get(), stagingName);
    } else if (!plat::MoveMadeFile(targetFolder.Get(), stagingName, target.CStr())) {
        return fail();
    }
    // The copy this run made, or without a previous file the one an earlier
    // run left: only while the name is still that file.
    if (backupFolder)
        plat::DeleteMadeFile(backupFolder.Get(), backupName);
    ReportEnd();
    return true;
}

void cBatchConversion::RenderAll(cBuildingFile* set, const std::vector<cWQString> (&lists)[6])
{
    mComponent.EnsureConfig();
    ReportPosition(100);
    cConstructView* view = mComponent.GetConstructView();
    if (view != nullptr) {
        view->Hide();
        if (mModeFlag == 0)
            view->Init();
    }
    cRenderContext context(mComponent.GetDisplay());
    context.SetSideCanvases(mComponent.GetSideCanvases());
    context.SetOwner(mComponent.GetImageLibrary());
    context.SetView(view);
    mContext = &context;
    for (uint32_t c = 1; c <= 5; ++c) {
        for (const cWQString& path : lists[c])
            RenderBuildingToSet(set, &path);
        ReportPosition(mPosition + 16);
    }
    context.Clear();
    mContext = nullptr;
    if (mModeFlag == 1) {
        if (mComponent.GetDisplay() != nullptr)
            mComponent.GetDisplay()->Update();
        else if (cKXDisplayInterface* display = KXGetDisplaySystem())
            display->Update();
    } else {
        if (view != nullptr)
            view->Shutdown();
        mComponent.Shutdown();
    }
}

bool cBatchConversion::RenderBuildingToSet(cBuildingFile* file, const cWQStringInterface* path)
{
    if (file == nullptr || path == nullptr || mContext == nullptr)
        return false;
    cBlockModel* model = nullptr;
    if (!mComponent.LoadBuilding(cWQString(*path).CStr(), &model) || model == nullptr)
        return false;
    // A model record the reader skipped leaves an empty model, and a texture
    // list cut short before textures its blocks use a bare one: no building.
    if (!model->IsAllocated() || model->UsesLostTexture()) {
        model->Release();
        return false;
    }
    const uint32_t group = mComponent.NextRandom();
    uint32_t instance = model->GetBuildingID();
    if (instance == 0)
        cConversionComponent::MakeBuildingID(&instance);
    // Views 0 to 3 start from the base rotation, as for a plug-in.
    if (model->GetRotation() == 1)
        model->Rotate(-1);
    else if (model->GetRotation() == 3)
        model->Rotate(1);

    bool ok = true;
    if (mContext->SetModel(model)) {
        ViewSpriteResult views[4];
        bool rendered = mContext->RenderViews(views);
        // A view that left images out writes nothing rather than null sprites.
        for (const ViewSpriteResult& view : views)
            rendered = rendered && view.IsComplete();
        ok = rendered;
        if (ok) {
            SpriteSetTable table;
            FillSpriteTable(views, &table);
            ok = file->WriteSpriteSet(group, instance, table);
        }
        if (ok) {
            cBuildingInfo description;
            // The info's texts in their own order: the model keeps the first
            // two crossed over.
            description.SetLotSize(model->GetPlotClass());
            description.SetString1(&model->Text2());
            description.SetString2(&model->Text1());
            description.SetString3(&model->Text3());
            description.SetRegistrationCode(&model->RegistrationCode());
            const uint32_t id = model->GetBuildingID();
            description.SetBuildingID(&id);
            ok = file->WriteDescription(group, instance, &description);
        }
    }
    if (!mKeepTextures)
        if (cImageLibrary* library = mComponent.GetImageLibrary())
            library->ReleaseTextures();
    model->Release();
    return ok;
}

void cBatchConversion::CopyKept(cBuildingFile* from, cBuildingFile* to, uint32_t keptCount, const cKXResKey* kept)
{
    std::vector<cKXResKey> setKeys;
    for (uint32_t n = 0; n < keptCount; ++n) {
        cKXResKey setKey;
        if (from->ReadDescriptionSetKey(kept[n], &setKey))
            setKeys.push_back(setKey);
    }
    ReportPosition(mPosition + 50);
    std::vector<cKXResKey> infoKeys;
    std::vector<cKXResKey> imageKeys;
    for (const cKXResKey& key : setKeys)
        from->GetSpriteSetKeys(key, &infoKeys, &imageKeys);
    ReportPosition(mPosition + 50);
    // A key met again (a set's extra entries name sprites it holds already)
    // is copied once: a second copy would only leave a dead index entry.
    std::unordered_set<cKXResKey, cKXResKeyHasher> copied;
    auto copy = [&](const cKXResKey& key) {
        if (copied.insert(key).second)
            CopyRecord(from, key, to, key);
    };
    for (uint32_t n = 0; n < keptCount; ++n)
        copy(kept[n]);
    for (const std::vector<cKXResKey>* keys : {&setKeys, &infoKeys, &imageKeys})
        for (const cKXResKey& key : *keys)
            copy(key);
    ReportPosition(mPosition + 100);
}

bool cBatchConversion::CopyRecord(cKXDBSegment* source, const cKXResKey& sourceKey, cKXDBSegment* target,
                                  const cKXResKey& targetKey)
{
    if (source == nullptr || target == nullptr)
        return false;
    cSegmentRecord from(source, sourceKey, cSegmentRecord::Mode::kRead);
    if (!from)
        return false;
    cSegmentRecord to(target, targetKey, cSegmentRecord::Mode::kCreate);
    uint32_t size = 0;
    if (!to || !from->GetSize(&size))
        return false;
    uint8_t piece[kRecordCopyPiece];
    for (uint32_t done = 0; done < size;) {
        const uint32_t count = size - done < kRecordCopyPiece ? size - done : kRecordCopyPiece;
        if (!from->Read(piece, count) || !to->Write(piece, count))
            return false;
        done += count;
    }
    return to.Commit();
}
