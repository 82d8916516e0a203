#include "building/conversion/converter_core.h"

#include <new>
#include <string_view>
#include <utility>

#include "building/model/block_model.h"
#include "building/files/building_info.h"
#include "building/conversion/code_page_chars.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core_testing.h"
#include "building/model/image_library.h"
#include "building/files/plugin_records.h"
#include "building/render/render_context.h"
#include "building/files/sprite_segment_file.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/files/directory.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "foundation/runtime/random.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "platform/fs/file_system.h"
#include "platform/locale/code_page.h"
#include "platform/threads/threads.h"
#include "resources/store/db_segment.h"
#include "windows/core/shown_chars.h"

namespace {

uint32_t FrameworkUniqueID()
{
    uint32_t id = 0;
    if (cKXCOMLibrary* library = KXGetCOMLibrary())
        library->MakeUniqueID(&id);
    return id;
}

ConversionStepHook& StepHook()
{
    static ConversionStepHook hook;
    return hook;
}

void StepReached(eConversionStep step, const cWQString& landmark)
{
    if (StepHook())
        StepHook()(step, landmark.View());
}

// The plot size classes the game knows, each with its canvas.
bool IsPlotClass(uint32_t plotClass) { return plotClass >= 1 && plotClass <= 5; }

// Whether the entry a path reaches is a folder, through a link too.
bool IsFolderEntry(const cWQString& path)
{
    const uint32_t attributes = plat::GetFileAttributes(path.CStr());
    return attributes != plat::kInvalidFileAttributes && (attributes & plat::kAttributeDirectory) != 0;
}

// Whether the landmark's name is another entry's: a folder the name finds
// only as another entry's alias, or that several entries answer, is no
// folder of this landmark's (the .PIN would name a folder the game has
// not), and an entry of the name that is no folder (a file, a link to
// nothing) is not to be written through. Either is there already.
bool IsNameTaken(const cWQString& folder)
{
    switch (plat::ReachOfName(folder.View())) {
    case plat::eNameReach::kAlias:
    case plat::eNameReach::kAmbiguous:
        return true;
    case plat::eNameReach::kOwn:
        return !IsFolderEntry(folder);
    default:
        return false;
    }
}

}  // namespace

void SetConversionStepHook(ConversionStepHook hook)
{
    StepHook() = std::move(hook);
}

// The table entry of zoom z (0 the 1/16 image) and view v is z x 4 + v; a
// view result holds 1/2, 1/4, 1/8, 1/16.
void FillSpriteTable(ViewSpriteResult* views, SpriteSetTable* table)
{
    for (uint32_t view = 0; view < 4; ++view) {
        for (uint32_t zoom = 0; zoom < 4; ++zoom) {
            const uint32_t scale = 3 - zoom;
            const uint32_t n = zoom * 4 + view;
            table->images[n] = views[view].images[scale];
            for (int i = 0; i < 4; ++i)
                table->placements[n][i] = views[view].placements[scale][i];
        }
    }
}

eLandmarkNameFault CheckLandmarkName(const cWQStringInterface& name)
{
    return CheckLandmarkName(name, plat::GetProcessCodePage());
}

eLandmarkNameFault CheckLandmarkName(const cWQStringInterface& name, uint32_t codePage)
{
    const std::string_view text(name.Data(), name.Length());
    if (text.empty())
        return eLandmarkNameFault::kEmpty;
    bool refused = false;
    bool other = false;
    const bool whole = ForEachSingleByteChar(text, codePage, [&](char c) {
        const auto byte = static_cast<uint8_t>(c);
        if (kLandmarkRefusedChars.find(c) != std::string_view::npos)
            refused = true;
        else if (byte < 0x20 || byte == 0x7F || kLandmarkOtherRefusedChars.find(c) != std::string_view::npos)
            other = true;
    });
    if (!whole)
        refused = true;  // half a character
    if (refused)
        return eLandmarkNameFault::kRefusedCharacter;
    if (other)
        return eLandmarkNameFault::kOtherCharacter;
    // A byte the page has no character for: the host could not name the
    // landmark's folder and files with it.
    if (!plat::IsTextOfCodePage(text, codePage))
        return eLandmarkNameFault::kNoCharacter;
    if (text.size() > kLandmarkNameMaxBytes)
        return eLandmarkNameFault::kTooLong;
    // "." and ".." end in a dot as well. No trail byte is a blank or a dot.
    const auto atEnd = [](char c) { return c == ' ' || c == '.'; };
    if (atEnd(text.front()) || atEnd(text.back()))
        return eLandmarkNameFault::kEdge;
    if (IsDeviceName(text, codePage))
        return eLandmarkNameFault::kDeviceName;
    // Saved as shown: whatever put the name in the field (a building's
    // row sets it whole), no character drawn as others or as nothing.
    if (KXFindUnshownChar(text, codePage) != std::string_view::npos)
        return eLandmarkNameFault::kUnshownCharacter;
    return eLandmarkNameFault::kNone;
}

bool IsDeviceName(std::string_view name, uint32_t codePage)
{
    // The part before the first dot, less trailing blanks. Neither byte is
    // a trail byte in any page.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    if (base.size() < 3)
        return false;
    // Whether base begins with word (upper case), in any letter case.
    const auto isWord = [base](std::string_view word) {
        if (base.size() < word.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i) {
            const char c = base[i];
            if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c) != word[i])
                return false;
        }
        return true;
    };
    if (base.size() == 3)
        return isWord("CON") || isWord("PRN") || isWord("AUX") || isWord("NUL");
    // The console's input and output.
    if ((base.size() == 6 && isWord("CONIN$")) || (base.size() == 7 && isWord("CONOUT$")))
        return true;
    if (!isWord("COM") && !isWord("LPT"))
        return false;
    const std::string_view digit = base.substr(3);
    if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9')
        return true;
    // The superscripts where the page has them (one byte in 1252, two in
    // 949, none in 932).
    std::string utf8;
    if (!plat::CodePageToUtf8In(codePage, digit, &utf8))
        return false;
    return utf8 == "\xC2\xB9" || utf8 == "\xC2\xB2" || utf8 == "\xC2\xB3";  // ¹ ² ³
}

bool IsValidLandmarkName(const cWQStringInterface& name)
{
    return CheckLandmarkName(name) == eLandmarkNameFault::kNone;
}

void AssignPluginIdsFrom(ConversionJob& job, uint32_t groupID, uint32_t draw)
{
    job.groupID = groupID;
    job.instanceID = draw;
    job.spriteGroup = draw;
    job.spriteBase = kPluginSpriteBase;
    job.nameGroup = groupID;
    job.nameInstance = draw;
    job.textGroup = groupID;
    job.textInstance = draw + 1;
}

cConverterCore::cConverterCore(cKXDisplaySystem* display)
    : mDisplay(display), mMilliseconds(&plat::TimeGetTime), mUniqueID(&FrameworkUniqueID)
{
}

cConverterCore::~cConverterCore()
{
    // Released by Shutdown; a core destroyed without it leaves them to the
    // end of the process, as the component's own objects are.
    ForgetOutput();
}

bool cConverterCore::Init()
{
    if (mReady)
        return false;
    mComponent = new cConversionComponent(mDisplay);
    mComponent->AddRef();
    static_cast<cKXSystem*>(mComponent)->Init();
    mModel = new cBlockModel(mDisplay != nullptr ? static_cast<cKXDisplayInterface*>(mDisplay) : KXGetDisplaySystem());
    mModel->AddRef();
    mReady = true;
    return true;
}

bool cConverterCore::Shutdown()
{
    if (!mReady || mComponent == nullptr)
        return false;
    std::exchange(mComponent, nullptr)->Release();
    std::exchange(mModel, nullptr)->Release();
    // A later start-up in the same process sets the core up again.
    mReady = false;
    return true;
}

void cConverterCore::SetIdSources(std::function<uint32_t()> milliseconds, std::function<uint32_t()> uniqueID)
{
    mMilliseconds = milliseconds ? std::move(milliseconds) : std::function<uint32_t()>(&plat::TimeGetTime);
    mUniqueID = uniqueID ? std::move(uniqueID) : std::function<uint32_t()>(&FrameworkUniqueID);
}

bool cConverterCore::ReadBuildingInfo(const cWQStringInterface& path)
{
    // The info itself is not kept: the call tells readable buildings.
    cBuildingInfo info;
    return ReadBuildingInfoFile(mDisplay, cWQString(path).CStr(), info);
}

bool cConverterCore::GetBuildingSummary(const cWQString& path, cWQString* text1, cWQString* text2, cWQString* text3,
                                        uint32_t* numberA, uint32_t* numberB, cKXBuffer** preview,
                                        uint32_t* plotSize, plat::FileIdentity* identity)
{
    if (mComponent == nullptr)
        return false;
    cBuildingInfo info;
    cKXBuffer* picture = nullptr;
    if (!mComponent->ReadBuildingSummaryOf(path.CStr(), &picture, info, identity)) {
        if (preview != nullptr)
            *preview = nullptr;
        return false;
    }
    if (text1 != nullptr)
        *text1 = info.Text1();
    if (text2 != nullptr)
        *text2 = info.Text2();
    if (text3 != nullptr)
        *text3 = info.Text3();
    if (numberA != nullptr)
        *numberA = info.GetNumberA();
    if (numberB != nullptr)
        info.GetNumberB(numberB);
    if (plotSize != nullptr)
        *plotSize = info.LotSize();
    if (preview != nullptr)
        *preview = picture;
    else
        picture->Release();
    return true;
}

bool cConverterCore::AssignPluginIds(ConversionJob& job)
{
    const uint32_t stamp = mMilliseconds();
    const uint32_t groupID = mUniqueID();
    cWQRandom random(stamp);
    AssignPluginIdsFrom(job, groupID, random.Next());
    return true;
}

bool cConverterCore::MakeLandmarkFolder(const cWQString& folder, bool* taken)
{
    *taken = false;
    // One that is there is the user's own layout, a link too: used as it
    // is, held from here on.
    if (IsFolderEntry(folder)) {
        mOutput.held = plat::HoldFolder(folder.CStr());
        return true;
    }
    bool made = false;
    mOutput.held = plat::CreateHeldFolder(folder.CStr(), &made);
    if (mOutput.held == plat::kNoHeldFolder) {
        *taken = made;
        return false;
    }
    mOutput.folder = folder;
    return true;
}

void cConverterCore::RecordCreatedFile(const cWQString& path, std::string_view name)
{
    mOutput.files.push_back(path);
    mOutput.fileNames.emplace_back(name);
}

void cConverterCore::ForgetOutput()
{
    plat::ReleaseHeldFolder(mOutput.held);
    mOutput = PluginOutputRecord();
}

bool cConverterCore::RemoveCreatedOutput()
{
    // Through the folder this run holds, each file only while its name
    // still is the file made there: whatever another program put under a
    // name, or wherever it moved the folder, stays.
    bool allGone = true;
    for (const std::string& name : mOutput.fileNames) {
        if (!plat::DeleteMadeFile(mOutput.held, name))
            allGone = false;
    }
    // The folder made here, while it is still under its name: left when
    // something else arrived in it meanwhile.
    if (mOutput.folder.Length() != 0 && !plat::RemoveMadeFolder(mOutput.held))
        allGone = false;
    ForgetOutput();
    return allGone;
}

int cConverterCore::WritePlugin(const cWQStringInterface& path, const cWQStringInterface& name,
                                const cWQStringInterface& text)
{
    return WritePlugin(path, name, text, nullptr);
}

int cConverterCore::WritePlugin(const cWQStringInterface& path, const cWQStringInterface& name,
                                const cWQStringInterface& text, const plat::FileIdentity* shown)
{
    ForgetOutput();
    mHostRefusal = 0;
    plat::ClearHostRefusal();
    // Its memory is not held beside the warm-up's.
    StopConversionHeapWarmUp();
    // Before any path is formed: a name of ".." would make the landmark
    // folder the game folder itself.
    if (!IsValidLandmarkName(name))
        return kPluginFailed;
    const cWQString landmark(name);
    mOutput.pluginFolder = cWQString(mGameFolder.Std() + "Plugin");
    const cWQString folder(mOutput.pluginFolder.Std() + "\\" + landmark.Std());
    mOutputBase = cWQString(folder.Std() + "\\" + landmark.Std());
    const cWQString datPath(mOutputBase.Std() + ".DAT");
    const cWQString pinPath(mOutputBase.Std() + ".PIN");
    const std::string datName = landmark.Std() + ".DAT";
    const std::string pinName = landmark.Std() + ".PIN";
    // A Plugin folder made here stays: it belongs to the installation. Its
    // listing shows the names in it as they are now.
    if (!WQDirectoryExists(mOutput.pluginFolder))
        plat::CreateDirectory(mOutput.pluginFolder.CStr());
    if (IsNameTaken(folder))
        return kPluginDatExists;
    // A folder that cannot be made fails where the .DAT cannot be created
    // in it, with the host's first refusal, the folder's.
    bool taken = false;
    if (!MakeLandmarkFolder(folder, &taken)) {
        if (taken)
            return kPluginFilesChanged;
        if (IsNameTaken(folder))
            return kPluginDatExists;
    }
    StepReached(eConversionStep::kFolderHeld, landmark);
    if (PluginEntryExists(datPath)) {
        RemoveCreatedOutput();
        return kPluginDatExists;
    }
    // The model read, until the sprites take it.
    cKXCounted<cBlockModel> model;
    const int result = [&]() -> int {
        if (mComponent == nullptr)
            return kPluginFailed;
        const cWQString buildingPath(path);
        ConversionJob job;
        // Every record of the landmark from one reading of the building:
        // the info record whole and the model that is measured and drawn.
        cBlockModel* read = nullptr;
        plat::FileIdentity identity;
        if (!mComponent->ReadBuildingOnce(buildingPath.CStr(), job.info, &read, &identity)) {
            // Written or replaced while it was read: no longer the building
            // the caller showed, which it shows again rather than fail.
            plat::FileIdentity now;
            if (shown != nullptr && (!WQGetFileIdentity(buildingPath, &now) || !(now == *shown)))
                return kPluginBuildingChanged;
            return kPluginFailed;
        }
        model = cKXCounted<cBlockModel>::Adopt(read);
        // Not the building the caller showed: another file of the name, or
        // one written since.
        if (shown != nullptr && !(identity == *shown))
            return kPluginBuildingChanged;
        // The occupant record carries the info's plot size class: a class
        // without a canvas is unreadable. A model record the reader skipped
        // (an unknown version, sizes the old versions cannot hold) leaves an
        // empty model: no building. A texture list cut short before
        // textures the blocks use leaves faces bare that the building has
        // textured: not this building.
        if (!IsPlotClass(job.info.LotSize()) || !model->IsAllocated() || model->UsesLostTexture())
            return kPluginFailed;
        job.height = model->GetHeight();
        job.name = landmark;
        job.text = cWQString(text);
        if (!AssignPluginIds(job))
            return kPluginStringsFailed;

        cSpriteSegmentFile* file = new cSpriteSegmentFile(mDisplay);
        cKXDBFileSegment* fileFace = file;
        fileFace->AddRef();
        StepReached(eConversionStep::kDatChecked, landmark);
        // The folder this run holds must still be the landmark's: one moved
        // away, or replaced by a link, gets nothing more.
        if (mOutput.held != plat::kNoHeldFolder && !plat::IsHeldFolderAt(mOutput.held, folder.CStr())) {
            fileFace->Shutdown();
            fileFace->Release();
            return kPluginFilesChanged;
        }
        // Made new in that folder: a .DAT another program put there since
        // the check above is its own, and is neither written nor removed.
        bool made = false;
        const bool created = mOutput.held != plat::kNoHeldFolder &&
                             file->CreateNewFileIn(mOutput.held, datPath, datName, &made);
        const bool appeared =
            mOutput.held != plat::kNoHeldFolder && !made && plat::GetLastError() == plat::kErrorFileExists;
        if (made)
            RecordCreatedFile(datPath, datName);
        cKXDBSegment* segment = nullptr;
        if (!created || !KXQuery(static_cast<cKXDBSegment*>(file), kKXIIDDBSegment, &segment)) {
            fileFace->Shutdown();
            fileFace->Release();
            return appeared ? kPluginDatExists : kPluginDatNotCreated;
        }
        StepReached(eConversionStep::kDatMade, landmark);
        int code = kPluginWritten;
        if (!WriteOccupantRecord(job, segment))
            code = kPluginFailed;
        else if (!WriteStringRecords(job, segment))
            code = kPluginStringsFailed;
        else if (!WriteSprites(job, std::move(model), segment, file))
            code = kPluginFailed;
        segment->Release();
        fileFace->Shutdown();
        fileFace->Release();
        if (code != kPluginWritten)
            return code;
        // The key file names the .DAT: only while the landmark's .DAT is
        // still the one written.
        if (!plat::PathReachesMadeFile(mOutput.held, datName, datPath.CStr()))
            return kPluginFilesChanged;
        if (PluginEntryExists(pinPath))
            return kPluginPinExists;
        StepReached(eConversionStep::kPinChecked, landmark);
        if (!::WritePinFile(mOutput.held, pinName, job)) {
            if (plat::HeldFolderMadeFile(mOutput.held, pinName))
                RecordCreatedFile(pinPath, pinName);
            return kPluginPinExists;
        }
        RecordCreatedFile(pinPath, pinName);
        StepReached(eConversionStep::kFilesWritten, landmark);
        // Whole and ours under the landmark's names, as the game finds
        // them now: else another program changed them meanwhile.
        if (!plat::PathReachesMadeFile(mOutput.held, datName, datPath.CStr()) ||
            !plat::PathReachesMadeFile(mOutput.held, pinName, pinPath.CStr()))
            return kPluginFilesChanged;
        return kPluginWritten;
    }();
    if (result != kPluginWritten) {
        // Taken before the removal, whose own refusals are not the cause.
        mHostRefusal = plat::GetHostRefusal();
        RemoveCreatedOutput();
    } else {
        ForgetOutput();
    }
    return result;
}

bool cConverterCore::WriteSprites(ConversionJob& job, cKXCounted<cBlockModel> read, cKXDBSegment* segment,
                                  cSpriteSegmentFile* file)
{
    cBlockModel* model = read.Get();
    if (model == nullptr || segment == nullptr || file == nullptr || mComponent == nullptr)
        return false;
    mComponent->EnsureConfig();
    cPluginSpriteRenderer* renderer = mRenderer != nullptr ? mRenderer : DefaultPluginSpriteRenderer();
    // Only plot size classes 1 to 5 have a canvas.
    if (!model->IsAllocated() || model->UsesLostTexture() || !IsPlotClass(model->GetPlotClass()))
        return false;
    // The views are drawn from a copy holding only what drawing reads: the
    // read model's record pool and edit history are let go before the
    // canvases fill.
    cBlockModel* copy = model->MakeDrawingCopy();
    read.Reset();
    if (copy == nullptr)
        return false;
    model = copy;
    model->AddRef();
    ViewSpriteResult views[4];
    bool ok = renderer->RenderViews(mComponent, model, views);
    // A view that failed is a failure, never null images written as sprites.
    for (const ViewSpriteResult& view : views)
        ok = ok && view.IsComplete();
    if (ok) {
        SpriteSetTable table;
        FillSpriteTable(views, &table);
        ok = file->WriteSpriteSet(job.spriteGroup, job.spriteBase, table);
    }
    // The renders' textures go; the entries stay for the next conversion.
    if (cImageLibrary* library = mComponent->GetImageLibrary())
        library->ReleaseTextures();
    model->Release();
    return ok;
}

bool cConverterCore::WritePinFile(cWQString path, const ConversionJob& job)
{
    return ::WritePinFile(path, job);
}

cConverterCore& GetConverterCore()
{
    static cConverterCore core;
    return core;
}

cConversionComponent* GetConversionComponent()
{
    return GetConverterCore().GetComponent();
}

cImageLibrary* GetImageLibrary()
{
    cConversionComponent* component = GetConversionComponent();
    return component != nullptr ? component->GetImageLibrary() : nullptr;
}

cKXImageFile* GetImageFileComponent()
{
    cConversionComponent* component = GetConversionComponent();
    return component != nullptr ? component->GetImageFileComponent() : nullptr;
}

cBlockModel* GetCurrentModel()
{
    cConversionComponent* component = GetConversionComponent();
    return component != nullptr ? component->GetCurrentModel() : nullptr;
}
