/*
 * Generates building files with made-up block models, and the registry text that points programs
 * at the game folder. A list of plans drives the work: for each plan a hollow block model is
 * filled in, then written to its own file together with an info record and a compressed preview
 * picture. The plans of one run share an image library that holds names alone, so the models can
 * refer to textures by entry. Failures come back as false with a message in the caller's error
 * string, and the first one ends the run.
 */
#include "tools/sample_buildings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "building/block_model.h"
#include "building/building_file.h"
#include "building/building_info.h"
#include "building/image_library.h"
#include "building/segment_record.h"
#include "foundation/compressor.h"
#include "platform/fs/file_system.h"

namespace {

// Indexed by plot class, 1 to 5; entry 0 is a filler so that the class needs no offset.
constexpr uint32_t kHeightLimits[6] = {0, 28, 64, 108, 144, 144};
constexpr cKXResKey kModelKey{kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance};
constexpr uint32_t kPreviewSide = 200;

// Pictures of the sample part library the textured buildings use (their
// lower-case file names, as the library names its entries).
constexpr const char* kWallTextures[] = {"brick00.bmp", "brick02.bmp", "brick04.bmp"};
constexpr const char* kRoofTexture = "roof00.bmp";
constexpr const char* kWindowTexture = "window00.bmp";

// A hollow block: walls round an inset footprint and a flat roof, every
// face visible; a textured one puts walls, windows and roof on its faces.
void BuildModel(cBlockModel& model, cImageLibrary& library, const SampleBuilding& plan)
{
    // A class is 8 cells of side, and the inset leaves two free cells on each edge: class 1 has
    // side 8 and fills cells 2 to 5, class 5 has side 40 and fills 2 to 37.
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
    // Levels count from 1, so level 0 stays empty and the roof lies on level plan.levels itself.
    for (int32_t z = 1; z <= top; ++z) {
        for (int32_t x = lo; x <= hi; ++x) {
            for (int32_t y = lo; y <= hi; ++y) {
                const bool wall = x == lo || x == hi || y == lo || y == hi;
                // Inside the walls just the top level is filled, which closes the block with a
                // roof and leaves the rest hollow.
                if (!wall && z != top)
                    continue;
                BlockRecord block;
                block.Init();
                block.SetKind(BlockRecord::kKindCube);
                block.SetLevel(static_cast<uint32_t>(z));
                if (plan.textured) {
                    // Windows sit on levels 2, 5, 8 and so on, at every third cell along a wall;
                    // the other blocks cycle through the three wall pictures by position. At x 2,
                    // y 4, level 2 the sum x + y is 6, so the block gets a window; at level 3 it
                    // gets walls[0], as 9 % 3 is 0.
                    cImageEntry* face = (z % 3 == 2 && (x + y) % 3 == 0) ? window : walls[(x + y + z) % 3];
                    for (uint32_t f = 0; f < 4; ++f)
                        model.SetFacePrimary(block, f, face);
                    // Faces 0 to 3 took the wall or window picture above; face 4 differs from them
                    // on the top level, where it shows the roof.
                    model.SetFacePrimary(block, 4, z == top ? roof : face);
                }
                model.InsertBlock({x, y, z}, block);
            }
        }
    }
}

// The preview record as the editor stores it: 16-bit 5:6:5 rows packed by
// the compressor, a sky and the building's outline.
bool WritePreview(cBuildingFile& file, const SampleBuilding& plan)
{
    std::vector<uint8_t> rows(size_t{kPreviewSide} * kPreviewSide * 2);
    // Half the outline's width in pixels, growing with the class: 34 for class 1 and 90 for class
    // 5, which still fits the 100 pixels on either side of the middle.
    const uint32_t half = 20 + plan.plotClass * 14;
    for (uint32_t y = 0; y < kPreviewSide; ++y) {
        for (uint32_t x = 0; x < kPreviewSide; ++x) {
            // Adding half on the left side of the test avoids an unsigned subtraction that could
            // wrap. For class 1 the body covers columns 66 to 133, from row 61 down to the last
            // row.
            const bool body = x + half >= kPreviewSide / 2 && x < kPreviewSide / 2 + half && y > 60;
            const uint16_t pixel = body ? (plan.textured ? 0xB2A6 : 0x8410) : 0xF81F;
            // Low byte first, whatever the byte order of the host.
            rows[(size_t{y} * kPreviewSide + x) * 2] = static_cast<uint8_t>(pixel);
            rows[(size_t{y} * kPreviewSide + x) * 2 + 1] = static_cast<uint8_t>(pixel >> 8);
        }
    }
    cWQCompressor compressor;
    // Sized for the worst case before packing; blockSize then tells how many of these bytes are
    // real, and only those are written.
    std::vector<uint8_t> block(compressor.GetMaxCompressedSize(static_cast<uint32_t>(rows.size())));
    uint32_t blockSize = 0;
    if (!compressor.Compress(rows.data(), static_cast<uint32_t>(rows.size()), block.data(), &blockSize) ||
        blockSize == 0)
        return false;
    cSegmentRecord record(&file, kBuildingPreviewKey, cSegmentRecord::Mode::kCreate);
    // The chain stops at the first failed write, so the record is committed only when all its
    // parts went in.
    return record && record->WriteU8(kImageRecordMarker16) && record->WriteU8(7) &&
           record->WriteU16(kPreviewSide) && record->WriteU16(kPreviewSide) && record->Write(block.data(), blockSize) &&
           record.Commit();
}

bool WriteBuilding(const std::string& path, const SampleBuilding& plan, cImageLibrary& library, std::string* error)
{
    cBlockModel* model = new cBlockModel(nullptr);
    model->AddRef();
    // Everything after this hangs on ok instead of returning early, so that the close and the
    // releases below run on failure too.
    bool ok = model->Resize(plan.plotClass * 8u, kHeightLimits[plan.plotClass]);
    if (ok)
        BuildModel(*model, library, plan);
    cBuildingFile* file = new cBuildingFile(nullptr);
    file->AddRef();
    // The file gets the library that BuildModel took its face entries from, before the model is
    // written.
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
        info.SetNumberA(plan.plotClass * 1000u);
        info.SetNumberB(1);
        // The lowest bit tells textured from plain and the class fills the bits above, so the two
        // variants of a class never share an id: class 3 gives 0x5A000006 plain and 0x5A000007
        // textured.
        const uint32_t id = 0x5A000000u + plan.plotClass * 2u + (plan.textured ? 1u : 0u);
        info.SetBuildingID(&id);
        ok = file->WriteInfo(kBuildingInfoKey, &info) && WritePreview(*file, plan);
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
    // Built on the first call and kept, so the returned reference stays valid. It holds ten plans,
    // plain before textured within each class, from plain_class1.bld to textured_class5.bld.
    static const std::vector<SampleBuilding> list = [] {
        std::vector<SampleBuilding> buildings;
        for (uint8_t plotClass = 1; plotClass <= 5; ++plotClass) {
            // Six levels per class, held below the class's height limit: class 1 gets 6 of 28,
            // class 5 gets 30 of 144.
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

// A heavier case than the list offers: 46 levels where the list's class 5 has 30. It is kept out
// of SampleBuildingList and has its own writer.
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
    // A folder that exists already is no error here.
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make " + folder.string();
        return false;
    }
    // Only the names matter to the model record: entries without pictures.
    cImageLibrary library(nullptr);
    for (const char* name : kWallTextures)
        library.CreateImage(cWQString(name), 0, cWQString(""), 0, nullptr, nullptr, nullptr);
    for (const char* name : {kRoofTexture, kWindowTexture})
        library.CreateImage(cWQString(name), 0, cWQString(""), 0, nullptr, nullptr, nullptr);
    // Stops at the first failure; files written before it stay on disk.
    for (const SampleBuilding& plan : plans)
        if (!WriteBuilding((folder / plan.file).string(), plan, library, error))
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

bool WriteSampleRegistry(const std::string& registryFile, const std::string& gameFolder, std::string* error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path parent = fs::path(registryFile).parent_path();
    // A bare file name has no parent, and there is then no folder to make. A failure to make one
    // shows up below, when the file cannot be opened.
    if (!parent.empty())
        fs::create_directories(parent, ec);
    // As the game stores it: without a final backslash, which the programs
    // add themselves.
    std::string game = plat::HostToWindowsPath(fs::absolute(gameFolder, ec).lexically_normal().string());
    while (game.size() > 3 && game.back() == '\\')
        game.pop_back();
    const std::string text = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran]\n"
                             "InstalledPath = REG_SZ:" + game + "\n"
                             "Language = REG_DWORD:1\n"
                             "qrgc = REG_SZ:SAMPLE-0001\n";
    std::ofstream out(registryFile, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test flushes the buffer, so a write that fails only at that point is
    // reported as well.
    out.close();
    if (!out) {
        *error = "cannot write " + registryFile;
        return false;
    }
    return true;
}
