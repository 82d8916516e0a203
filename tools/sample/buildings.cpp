#include "tools/sample/buildings.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "building/model/block_model.h"
#include "building/files/building_file.h"
#include "building/files/building_info.h"
#include "building/render/colour_settings.h"
#include "building/construct_view/construct_view.h"
#include "building/model/image_library.h"
#include "foundation/com/display_driver.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format.h"
#include "platform/fs/file_system.h"
#include "platform/surfaces/surfaces.h"
#include "tools/sample/part_library.h"

namespace {

constexpr uint32_t kHeightLimits[6] = {0, 28, 64, 108, 144, 144};
constexpr cKXResKey kModelKey{kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance};

// Pictures of the sample part library the textured buildings use (their
// lower-case file names, as the library names its entries).
constexpr const char* kWallTextures[] = {"brick00.bmp", "brick02.bmp", "brick04.bmp"};
constexpr const char* kRoofTexture = "roof00.bmp";
constexpr const char* kWindowTexture = "window00.bmp";

}  // namespace

// A hollow block: walls round an inset footprint and a flat roof, every
// face visible; a textured one puts walls, windows and roof on its faces.
void BuildSampleModel(cBlockModel& model, cImageLibrary& library, const SampleBuilding& plan)
{
    const int32_t side = plan.plotClass * 8;
    const int32_t lo = 2, hi = side - 3;
    const int32_t top = static_cast<int32_t>(plan.levels);
    cImageEntry* walls[3] = {};
    cImageEntry* roof = nullptr;
    cImageEntry* window = nullptr;
    if (plan.textured) {
        for (int i = 0; i < 3; ++i)
            library.FindImageByName(cWQString(kWallTextures[i]), &walls[i]);
        library.FindImageByName(cWQString(kRoofTexture), &roof);
        library.FindImageByName(cWQString(kWindowTexture), &window);
    }
    for (int32_t z = 1; z <= top; ++z) {
        for (int32_t x = lo; x <= hi; ++x) {
            for (int32_t y = lo; y <= hi; ++y) {
                const bool wall = x == lo || x == hi || y == lo || y == hi;
                if (!wall && z != top)
                    continue;
                BlockRecord block;
                block.Init();
                block.SetKind(BlockRecord::kKindCube);
                block.SetLevel(static_cast<uint32_t>(z));
                if (plan.textured) {
                    cImageEntry* face = (z % 3 == 2 && (x + y) % 3 == 0) ? window : walls[(x + y + z) % 3];
                    for (uint32_t f = 0; f < 4; ++f)
                        model.SetFacePrimary(block, f, face);
                    model.SetFacePrimary(block, 4, z == top ? roof : face);
                }
                model.InsertBlock({x, y, z}, block);
            }
        }
    }
}

namespace {

// A display of the program's 5:6:5 layout: the models' previews and the
// textures take it, so the previews come out the same in every process.
// Where nothing has given the pixel buffers a display yet (no framework, no
// other set-up), it is their display for its life too, on memory surfaces
// and without a window.
class cPreviewDisplay final : public cKXDisplaySystem, public cKXDisplayDriver {
public:
    // Called once the creator holds its reference.
    void BecomeBufferDisplay()
    {
        if (KXBufferModuleState().setupDone || KXGetFrameWork() != nullptr)
            return;
        plat::ResetSurfaceMachine();
        if (plat::DirectDrawCreate(nullptr, &mDirectDraw) != plat::kDDOk || mDirectDraw == nullptr)
            return;
        mDirectDraw->GetCaps(&mCaps);
        KXBufferStaticSetup(static_cast<cKXDisplayDriver*>(this));
    }
    ~cPreviewDisplay() override
    {
        if (mDirectDraw == nullptr)
            return;
        KXBufferResetStaticSetup();
        mDirectDraw->Release();
    }

    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid == kKXIIDDisplayDriver && out != nullptr) {
            *out = static_cast<cKXDisplayDriver*>(this);
            AddRef();
            return true;
        }
        return cKXDisplaySystem::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        if (out != nullptr)
            *out = cKXPixelFormat(kKXPixelFormat565);
        return out;
    }
    bool UseSystemCursor() override { return true; }

    // The driver part, on the memory DirectDraw object.
    cKXDisplayInterface* GetDisplaySystem() override { return this; }
    bool Reserved() override { return true; }
    bool GetSurfaceMemoryFlag() override { return true; }
    plat::DirectDraw* GetDirectDraw() override { return mDirectDraw; }
    const plat::DriverCaps* GetDriverCaps() override { return &mCaps; }
    bool SetCooperativeLevel(bool) override { return mDirectDraw != nullptr; }
    bool ReapplyCooperativeLevel() override { return mDirectDraw != nullptr; }
    bool IsPrimaryDriver() override { return true; }
    bool IsSecondaryDriver() override { return false; }
    bool OnSurfacesRestored() override { return true; }
    uintptr_t SetWindow(uintptr_t window) override { return window; }
    uintptr_t GetWindow() override { return 0; }
    const cKXDisplayDriverList* GetDrivers() override { return nullptr; }
    const cKXDisplayDriverInfo* GetSelectedDriver() override { return nullptr; }

private:
    plat::DirectDraw* mDirectDraw = nullptr;
    plat::DriverCaps mCaps;
};

// What the editor has loaded when it saves a building: the sample part
// library with its pictures and the colour file with the preview's lights.
// Both come from a sample installation written for the purpose into a
// folder of its own, as the buildings may be written anywhere; the
// process's colour settings are put back at the end.
class cEditorSetting {
public:
    cEditorSetting()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "travonel-sample-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr)
            return;
        mFolder = pattern;
        mDisplay = new cPreviewDisplay();
        mDisplay->AddRef();
        mDisplay->BecomeBufferDisplay();
        mLibrary = std::make_unique<cImageLibrary>(mDisplay);
        std::string error;
        if (!WriteSampleInstallation(mFolder, &error))
            return;
        plat::InvalidatePathCache();
        const std::string data = plat::HostToWindowsPath(mFolder) + "\\";
        LoadPartLibrary(mLibrary.get(), cWQString(data));
        LoadColourSettingsFrom(cWQString(data + "Res\\DV\\DVXConfig.INI"), kKXPixelFormat565);
        mReady = true;
    }
    ~cEditorSetting()
    {
        mLibrary.reset();
        if (mDisplay != nullptr)
            mDisplay->Release();
        if (mFolder.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(mFolder, ec);
        plat::InvalidatePathCache();
    }
    cEditorSetting(const cEditorSetting&) = delete;
    cEditorSetting& operator=(const cEditorSetting&) = delete;

    bool Ready() const { return mReady; }
    cImageLibrary& Library() { return *mLibrary; }
    cKXDisplaySystem* Display() const { return mDisplay; }

private:
    const cKeptColourSettings mKept;
    std::string mFolder;
    cPreviewDisplay* mDisplay = nullptr;
    std::unique_ptr<cImageLibrary> mLibrary;
    bool mReady = false;
};

// The preview record as the editor writes it: the model as loading the file
// gives it, rendered by a construct view into the model's preview picture
// (what a save renders), which goes to the file through its preview writer.
bool WritePreview(cBuildingFile& file, cEditorSetting& editor)
{
    file.SetImageLibrary(&editor.Library());
    cBlockModel* model = nullptr;
    if (!file.ReadModel(kModelKey, &model) || model == nullptr)
        return false;
    // Its notifications go to a server of its own: a program running in
    // this process has no view of these.
    cKXMessageServer* server = new cKXMessageServer();
    server->AddRef();
    cConstructView* view = new cConstructView(editor.Display());
    view->AddRef();
    view->SetMessageServer(server);
    view->SetModel(model);
    view->RenderPreview();
    const bool ok = file.WritePreview(kBuildingPreviewKey, model->GetPreview());
    view->Shutdown();
    view->Release();
    server->Release();
    model->Release();
    return ok;
}

bool WriteBuilding(const std::string& path, const SampleBuilding& plan, cImageLibrary& library, cEditorSetting& editor,
                   std::string* error)
{
    cBlockModel* model = new cBlockModel(nullptr);
    model->AddRef();
    bool ok = model->Resize(plan.plotClass * 8u, kHeightLimits[plan.plotClass]);
    // Stored as the editor saves it: prepared as saving prepares it.
    if (ok) {
        BuildSampleModel(*model, library, plan);
        model->PrepareForSaving();
    }
    cBuildingFile* file = new cBuildingFile(nullptr);
    file->AddRef();
    file->SetImageLibrary(&library);
    ok = ok && file->Create(cWQString(plat::HostToWindowsPath(path))) && file->WriteModel(kModelKey, model);
    if (ok) {
        cBuildingInfo info;
        info.SetLotSize(plan.plotClass);
        const cWQString title(std::string(plan.textured ? "Textured " : "Plain ") + "class " +
                              std::to_string(plan.plotClass));
        const cWQString author("Sample");
        const cWQString note("A sample building of the sample installation");
        info.SetString1(&title);
        info.SetString2(&author);
        info.SetString3(&note);
        // A category the editor's list holds, so that a save keeps it.
        info.SetNumberA(0x217);
        info.SetNumberB(1);
        const uint32_t id = 0x5A000000u + plan.plotClass * 2u + (plan.textured ? 1u : 0u);
        info.SetBuildingID(&id);
        ok = file->WriteInfo(kBuildingInfoKey, &info) && WritePreview(*file, editor);
    }
    file->Close();
    file->Release();
    model->Release();
    if (!ok)
        *error = "cannot write " + path;
    return ok;
}

}  // namespace

const std::vector<SampleBuilding>& SampleBuildingList()
{
    static const std::vector<SampleBuilding> list = [] {
        std::vector<SampleBuilding> buildings;
        for (uint8_t plotClass = 1; plotClass <= 5; ++plotClass) {
            const uint32_t levels = std::min<uint32_t>(6u * plotClass, kHeightLimits[plotClass] - 1);
            for (bool textured : {false, true})
                buildings.push_back({std::string(textured ? "textured" : "plain") + "_class" +
                                         std::to_string(plotClass) + ".bld",
                                     plotClass, textured, levels});
        }
        return buildings;
    }();
    return list;
}

const SampleBuilding& DenseSampleBuilding()
{
    // Walls of 45 levels and the roof: 7,596 blocks.
    static const SampleBuilding dense{"dense_class5.bld", 5, true, 46};
    return dense;
}

namespace {

// The buildings below gameFolder/Buildings.
bool WriteBuildings(const std::string& gameFolder, const std::vector<SampleBuilding>& plans, std::string* error)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(gameFolder) / "Buildings";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make " + folder.string();
        return false;
    }
    cEditorSetting editor;
    if (!editor.Ready()) {
        *error = "cannot load the sample part library to render the previews with";
        return false;
    }
    // Only the names matter to the model record: entries without pictures.
    cImageLibrary library(nullptr);
    for (const char* name : kWallTextures)
        library.CreateImage(cWQString(name), 0, cWQString(""), 0, nullptr, nullptr, nullptr);
    for (const char* name : {kRoofTexture, kWindowTexture})
        library.CreateImage(cWQString(name), 0, cWQString(""), 0, nullptr, nullptr, nullptr);
    for (const SampleBuilding& plan : plans)
        if (!WriteBuilding((folder / plan.file).string(), plan, library, editor, error))
            return false;
    return true;
}

}  // namespace

bool WriteSampleBuildings(const std::string& gameFolder, std::string* error)
{
    return WriteBuildings(gameFolder, SampleBuildingList(), error);
}

bool WriteDenseSampleBuilding(const std::string& gameFolder, std::string* error)
{
    return WriteBuildings(gameFolder, {DenseSampleBuilding()}, error);
}
