#include "building/conversion/batch_conversion.h"

#include <initializer_list>
#include <new>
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
#include "resources/resource_accessors.h"
#include "windows/controls/win_msg_box.h"

namespace {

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

bool DeleteIfPresent(const cWQString& path)
{
    return !WQFileExists(path) || WQDeleteFile(path);
}

}  // namespace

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
    cWQString staging;
    bool hadTarget = WQFileExists(target);

    // Anything going wrong leaves the target as it was: it is replaced only
    // by the finished file's rename.
    auto fail = [&] {
        oldSet.Destroy();
        newSet.Destroy();
        if (staging.Length() != 0)
            DeleteIfPresent(staging);
        ReportEnd();
        return false;
    };

    if (hadTarget) {
        if (WQFileHasAttributes(target, kWQAttributeReadOnly) &&
            !WQFileSetAttributes(target, kWQAttributeReadOnly, false))
            return false;
        if (!WQCanWriteFile(target))
            return false;
        if (!DeleteIfPresent(backup) || !WQCopyFile(target, backup, false))
            return fail();
        if (oldSet.Get() == nullptr || !oldSet.Get()->OpenExisting(backup))
            return fail();
    }
    cWQString folder;
    WQGetPathDirectory(target, folder);
    if (!WQMakeTempFileNameIn(folder, staging)) {
        staging = cWQString();
        return fail();
    }
    if (newSet.Get() == nullptr || !newSet.Get()->Create(staging))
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

    if (buildingCount == 0 && keptCount == 0) {
        if (WQFileExists(target) && !WQDeleteFile(target))
            return fail();
        DeleteIfPresent(staging);
    } else if (!plat::MoveFileEx(staging.CStr(), target.CStr(), plat::kMoveReplaceExisting)) {
        return fail();
    }
    DeleteIfPresent(backup);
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
