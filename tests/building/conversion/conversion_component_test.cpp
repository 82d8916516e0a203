// The conversion component: loading a building copies its info into the
// model (the first two texts crossing over), makes a registration code and
// a building id where the file has none, and saving writes them afresh;
// the summary, the current path and the three faces; a building written
// while its index is read.
#include "building/conversion/conversion_component.h"

#include <gtest/gtest.h>

#include <fstream>
#include <cstdio>
#include <string>

#include "building/model/image_library.h"
#include "building/conversion/registry_string.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "resources/store/db_segment_indexed_file_testing.h"
#include "tests/building/converter_core_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/table_slots.h"
#include "tools/sample/buildings.h"
#include "tools/sample/part_library.h"
#include "tools/sample/registry.h"

namespace travonel_test {
namespace {

class ConversionComponentTest : public ConverterCoreTest {
protected:
    void SetUp() override
    {
        ConverterCoreTest::SetUp();
        mFolder.Write("registry.ini",
                      "[HKEY_LOCAL_MACHINE\\Software\\Ostrelle\\Quarn\\Civoran]\nqrgc = REG_SZ:AB\n");
        mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("registry.ini").c_str());
        mComponent = mCore->GetComponent();
    }
    cBlockModel* Load(const std::string& path)
    {
        cBlockModel* model = nullptr;
        EXPECT_TRUE(mComponent->LoadBuilding(path.c_str(), &model));
        return model;
    }

    cScopedEnv mEnv;
    cConversionComponent* mComponent = nullptr;
};

TEST_F(ConversionComponentTest, LoadCopiesTheInfoWithTheTextsCrossed)
{
    const std::string path = WriteBuilding("a.bld", {.text2 = "second", .text3 = "third"});
    cBlockModel* model = Load(path);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Text1().Std(), "second");
    EXPECT_EQ(model->Text2().Std(), "Sample a.bld");
    EXPECT_EQ(model->Text3().Std(), "third");
    EXPECT_EQ(model->GetNumberA(), 0xA0u);
    EXPECT_EQ(model->GetNumberB(), 7u);
    EXPECT_EQ(model->Settings(), (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(model->IsModified());

    // Saved and loaded again, each text stays in its place.
    const std::string copy = mFolder.Windows("game\\Buildings\\copy.bld");
    ASSERT_TRUE(mComponent->SaveBuilding(model, copy.c_str()));
    cBuildingInfo info;
    ASSERT_TRUE(mComponent->ReadBuildingInfo(copy.c_str(), info));
    EXPECT_EQ(info.Text1().Std(), "Sample a.bld");
    EXPECT_EQ(info.Text2().Std(), "second");
    cBlockModel* again = Load(copy);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Text1().Std(), "second");
    EXPECT_EQ(again->Text2().Std(), "Sample a.bld");
    again->Release();
    model->Release();
}

TEST_F(ConversionComponentTest, MissingCodeAndIdAreMadeEachLoad)
{
    const std::string path = WriteBuilding("a.bld", {});
    cBlockModel* first = Load(path);
    cBlockModel* second = Load(path);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // "AB" and its stored zero, scrambled: three bytes, the last zero.
    std::string scrambled(3, '\0');
    ScrambleString("AB", scrambled.data(), nullptr);
    EXPECT_EQ(first->RegistrationCode().Std(), scrambled);
    EXPECT_NE(first->GetBuildingID(), 0u);
    EXPECT_NE(first->GetBuildingID(), second->GetBuildingID());
    first->Release();
    second->Release();

    // Without a registry value the code stays empty.
    mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("none.ini").c_str());
    cBlockModel* bare = Load(path);
    EXPECT_EQ(bare->RegistrationCode().Length(), 0u);
    bare->Release();
}

TEST_F(ConversionComponentTest, StoredCodeIsKeptOnLoadAndReplacedOnSave)
{
    const std::string path = WriteBuilding("a.bld", {.registration = "stored", .buildingID = 77});
    cBlockModel* model = Load(path);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->RegistrationCode().Std(), "stored");
    EXPECT_EQ(model->GetBuildingID(), 77u);
    const std::string saved = mFolder.Windows("game\\Buildings\\saved.bld");
    ASSERT_TRUE(mComponent->SaveBuilding(model, saved.c_str()));
    cBuildingInfo info;
    ASSERT_TRUE(mComponent->ReadBuildingInfo(saved.c_str(), info));
    EXPECT_EQ(info.RegistrationCode().Std(), MakeRegistrationCode().Std());
    uint32_t id = 0;
    info.GetBuildingID(&id);
    EXPECT_NE(id, 77u);
    model->Release();
}

TEST_F(ConversionComponentTest, SummaryAndInfoAnswers)
{
    const std::string noPreview = WriteBuilding("np.bld", {.plotClass = 4, .preview = false});
    cBuildingInfo info;
    cKXBuffer* preview = reinterpret_cast<cKXBuffer*>(0x1);
    EXPECT_FALSE(mComponent->ReadBuildingSummary(noPreview.c_str(), &preview, info));
    EXPECT_EQ(preview, nullptr);
    EXPECT_EQ(info.LotSize(), 4u);  // the info is filled all the same

    const std::string noInfo = WriteBuilding("ni.bld", {.info = false});
    cBuildingInfo defaults;
    ASSERT_TRUE(mComponent->ReadBuildingSummary(noInfo.c_str(), &preview, defaults));
    ASSERT_NE(preview, nullptr);
    preview->Release();
    EXPECT_EQ(defaults.LotSize(), 0u);
    EXPECT_FALSE(mComponent->ReadBuildingInfo(noInfo.c_str(), defaults));
    EXPECT_FALSE(mComponent->ReadBuildingInfo(mFolder.Windows("nothing.bld").c_str(), defaults));

    cBuildingInfo* made = nullptr;
    const cWQString path(WriteBuilding("ok.bld", {.plotClass = 3}));
    ASSERT_TRUE(mComponent->CreateBuildingInfo(&path, &preview, &made));
    EXPECT_EQ(made->LotSize(), 3u);
    EXPECT_EQ(made->GetRefCount(), 1u);
    made->Release();
    preview->Release();
    EXPECT_FALSE(mComponent->CreateBuildingInfo(nullptr, &preview, &made));
    cBlockModel* none = reinterpret_cast<cBlockModel*>(0x1);
    EXPECT_FALSE(mComponent->LoadBuilding(noInfo.c_str(), nullptr));
    EXPECT_FALSE(mComponent->LoadBuilding(WriteBuilding("nm.bld", {.model = false}).c_str(), &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(mComponent->SaveBuilding(nullptr, noInfo.c_str()));
}

// Another program writes the building in place (a few bytes appended) at
// the first reads of its index: at the opening's first read, or at that one
// and at the read again that the change makes. The reading holds only
// when every record is of the file as it stood when the index in use was
// read; the summary tells that file.
TEST_F(ConversionComponentTest, ABuildingWrittenWhileItsIndexIsReadIsRefused)
{
    const std::string path = WriteBuilding("a.bld", {.plotClass = 2});
    const std::string host = mFolder.Host("game/Buildings/a.bld");
    // The part library's files are read before the building's.
    mComponent->EnsureConfig();
    const struct {
        const char* what;
        int writes;  // at the first index reads
        bool reads;
    } kCases[] = {
        {"written at the first read: read again as it then stands", 1, true},
        {"written again at the read again", 2, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        int seen = 0;
        KXSetIndexReadingHook([&] {
            if (seen++ < c.writes)
                std::ofstream(host, std::ios::binary | std::ios::app) << "written";
        });
        cBuildingInfo info;
        cBlockModel* model = reinterpret_cast<cBlockModel*>(0x1);
        plat::FileIdentity identity;
        const bool read = mComponent->ReadBuildingOnce(path.c_str(), info, &model, &identity);
        KXSetIndexReadingHook(nullptr);
        EXPECT_GE(seen, c.writes);
        EXPECT_EQ(read, c.reads);
        plat::FileIdentity now;
        ASSERT_TRUE(WQGetFileIdentity(cWQString(path), &now));
        if (read) {
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(info.LotSize(), 2u);
            EXPECT_TRUE(identity == now);
            model->Release();
        } else {
            EXPECT_EQ(model, nullptr);
        }

        // The summary's file is the one its index was read from.
        seen = 0;
        KXSetIndexReadingHook([&] {
            if (seen++ < c.writes)
                std::ofstream(host, std::ios::binary | std::ios::app) << "written";
        });
        cKXBuffer* preview = nullptr;
        plat::FileIdentity shown;
        const bool summary = mComponent->ReadBuildingSummaryOf(path.c_str(), &preview, info, &shown);
        KXSetIndexReadingHook(nullptr);
        ASSERT_TRUE(summary);
        preview->Release();
        ASSERT_TRUE(WQGetFileIdentity(cWQString(path), &now));
        EXPECT_EQ(shown == now, c.reads);
    }
    // Left alone, it reads.
    cBuildingInfo info;
    cBlockModel* model = nullptr;
    ASSERT_TRUE(mComponent->ReadBuildingOnce(path.c_str(), info, &model, nullptr));
    model->Release();
}

TEST_F(ConversionComponentTest, CurrentPathFollowsTheFileAndShowModel)
{
    const std::string path = WriteBuilding("a.bld", {});
    cWQString current;
    EXPECT_FALSE(mComponent->GetCurrentPath(current));
    cBlockModel* model = Load(path);
    ASSERT_TRUE(mComponent->GetCurrentPath(current));
    EXPECT_EQ(current.Std(), path);
    EXPECT_TRUE(mComponent->ShowModel(model, false));
    EXPECT_EQ(mComponent->GetCurrentModel(), model);
    EXPECT_TRUE(mComponent->GetCurrentPath(current));
    EXPECT_TRUE(mComponent->ShowModel(model, true));
    EXPECT_FALSE(mComponent->GetCurrentPath(current));

    Load(path)->Release();
    ASSERT_TRUE(WQDeleteFile(cWQString(path)));
    EXPECT_FALSE(mComponent->GetCurrentPath(current));
    EXPECT_FALSE(mComponent->ShowModel(nullptr, false));
    model->Release();
}

TEST_F(ConversionComponentTest, ThreeFacesAndTheConfigurationOnce)
{
    void* out = reinterpret_cast<void*>(0x1);
    for (KXIID iid : {kKXIIDUnknown, kKXIIDSystem, kIIDConversionComponent, KXIID{0x1234}})
        EXPECT_FALSE(mComponent->QueryInterface(iid, nullptr));
    EXPECT_FALSE(mComponent->QueryInterface(KXIID{0x1234}, &out));
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(mComponent->QueryInterface(kKXIIDSystem, &out));
    auto* system = static_cast<cKXSystemInterface*>(out);
    EXPECT_EQ(system->GetServiceID(), kConversionServiceID);
    EXPECT_EQ(system->GetPriority(), 0);
    system->Release();
    ASSERT_TRUE(mComponent->QueryInterface(kIIDConversionComponent, &out));
    auto* main = static_cast<cConversionComponentInterface*>(out);
    // Slot 12 is GetImageLibrary, as a plug-in calls it.
    EXPECT_EQ(CallSlot<cImageLibrary*>(main, 12), mComponent->GetImageLibrary());
    main->Release();

    EXPECT_TRUE(mComponent->IsConfigLoaded());
    EXPECT_NE(mComponent->GetConstructView(), nullptr);
    EXPECT_EQ(mComponent->GetConstructView(), mComponent->GetConstructView());
    EXPECT_FALSE(mComponent->SaveBuildingSet(cWQString("a.bst")));
    EXPECT_FALSE(mComponent->LoadBuildingSet(cWQString("a.bst")));
    EXPECT_TRUE(system->Shutdown());
    EXPECT_FALSE(mComponent->IsConfigLoaded());
    EXPECT_NE(mComponent->GetImageLibrary(), nullptr);  // loaded again on need
    EXPECT_TRUE(mComponent->IsConfigLoaded());
}

TEST_F(ConversionComponentTest, SavingDropsHiddenBlocksAndUpgradesTheTileStyle)
{
    cBlockModel* model = new cBlockModel(&mDisplay);
    model->AddRef();
    model->Settings()[0] = 1;  // flat base tiles
    ASSERT_TRUE(model->Resize(16, 64));
    // A cube walled in on all six sides, and a full block: a cube style's.
    BlockRecord cube;
    cube.Init();
    cube.SetKind(BlockRecord::kKindCube);
    const GridPos inner{8, 8, 2};
    for (const GridPos& p : {inner, GridPos{8, 8, 1}, GridPos{8, 8, 3}, GridPos{7, 8, 2}, GridPos{9, 8, 2},
                             GridPos{8, 7, 2}, GridPos{8, 9, 2}}) {
        cube.SetLevel(static_cast<uint32_t>(p.z));
        ASSERT_TRUE(model->PlaceBlock(p, cube));
    }
    BlockRecord full;
    full.Init();
    full.SetKind(BlockRecord::kKindFull);
    full.SetLevel(1);
    ASSERT_TRUE(model->PlaceBlock({3, 3, 1}, full));
    const std::string path = mFolder.Windows("game\\Buildings\\upgraded.bld");
    ASSERT_TRUE(mComponent->SaveBuilding(model, path.c_str()));
    model->Release();

    cBlockModel* saved = Load(path);
    ASSERT_NE(saved, nullptr);
    // Every block rose one level over cubes that were the tiles.
    EXPECT_EQ(saved->Settings(), (std::array<uint8_t, 4>{2, 0, 28, 0}));
    EXPECT_EQ(saved->GetRecord(saved->GetColumnHead(0, 0)).Kind(), BlockRecord::kKindCube);
    EXPECT_NE(saved->FindBlockAt({3, 3, 2}), 0u);
    EXPECT_NE(saved->FindBlockAt({8, 8, 2}), 0u);
    EXPECT_NE(saved->FindBlockAt({8, 8, 4}), 0u);
    EXPECT_EQ(saved->FindBlockAt({8, 8, 3}), 0u) << "the walled-in cube is gone";
    saved->Release();
}

TEST_F(ConversionComponentTest, ModelsItLoadsOrShowsTakeItsImageLibrary)
{
    cImageLibrary* library = mComponent->GetImageLibrary();
    // A prop picture of three by three blocks, as the part library has them.
    cKXBufferW95* picture = Make32(4, 4, [](uint32_t, uint32_t) { return 0xFF102030u; });
    picture->AddRef();
    ASSERT_TRUE(library->CreateImage(cWQString("span.tga"), 16, cWQString(), 0, picture, nullptr, nullptr));
    picture->Release();
    cImageEntry* span = nullptr;
    ASSERT_TRUE(library->FindImageByName(cWQString("span.tga"), &span));
    cPaletteEntry* palette = new cPaletteEntry();  // the library holds it
    palette->mName = cWQString("span.tga");
    palette->mColumn = 3;
    palette->mRow = 3;
    palette->mLayer = 1;
    library->AddPaletteEntry(palette);
    library->LinkPaletteEntry(cWQString("span.tga"));

    cBlockModel* model = Load(WriteBuilding("a.bld", {}));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetImageLibrary(), library);
    // So a block placed on a span's centre clears the whole span.
    BlockRecord pattern;
    pattern.Init();
    pattern.SetKind(BlockRecord::kKindFull);
    for (uint32_t face = 1; face <= 4; ++face)
        model->SetFacePrimary(pattern, face, span);
    ASSERT_TRUE(model->FillBoxShaped({4, 4, 1}, {6, 6, 1}, {5, 5, 1}, pattern));
    BlockRecord plain;
    plain.Init();
    plain.SetKind(BlockRecord::kKindFull);
    plain.SetLevel(1);
    ASSERT_TRUE(model->PlaceBlock({5, 5, 1}, plain));
    int left = 0;
    for (int32_t x = 4; x <= 6; ++x)
        for (int32_t y = 4; y <= 6; ++y)
            left += model->FindBlockAt({x, y, 1}) != 0 ? 1 : 0;
    EXPECT_EQ(left, 1) << "only the block placed on the centre";
    model->Release();

    // A new building made elsewhere takes the library when it is shown.
    cBlockModel* made = new cBlockModel(&mDisplay);
    made->AddRef();
    ASSERT_TRUE(made->Resize(8, 28));
    ASSERT_TRUE(mComponent->ShowModel(made, true));
    EXPECT_EQ(made->GetImageLibrary(), library);
    mComponent->ShowModel(nullptr, true);
    made->Release();
}

// The sample installation in the test's folder: the part library is found
// below the current folder, the buildings below it too.
class ConversionComponentSampleTest : public ConversionComponentTest {
protected:
    void SetUp() override
    {
        ConversionComponentTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteSampleInstallation(mFolder.Host(), &error)) << error;
        ASSERT_TRUE(WriteSampleBuildings(mFolder.Host(), &error)) << error;
    }
    // The blocks column by column (links left out, pool places differ), the
    // texture each face names, the grid and the settings.
    static std::string Blocks(cBlockModel* model)
    {
        std::string out = std::to_string(model->GetGridSide()) + "x" + std::to_string(model->GetHeightLimit()) + " s";
        for (uint8_t v : model->Settings())
            out += " " + std::to_string(v);
        cTextureTable* table = nullptr;
        model->GetTextureTable(&table);
        for (uint32_t x = 0; x < model->GetGridSide(); ++x)
            for (uint32_t y = 0; y < model->GetGridSide(); ++y) {
                out += "\n" + std::to_string(x) + "," + std::to_string(y) + ":";
                for (uint32_t i = model->GetColumnHead(x, y), n = 0; i != 0 && n < 512; i = model->GetRecord(i).Next(), ++n) {
                    const BlockRecord& b = model->GetRecord(i);
                    char word[32];
                    std::snprintf(word, sizeof word, " %08x/%x", b.word0 & ~0x1FFFFu, b.word1);
                    out += word;
                    for (const auto& face : b.faces) {
                        out += "|";
                        for (int k : {0, 2}) {
                            const cImageEntry* entry = face[k] != 0 ? table->GetEntry(face[k]) : nullptr;
                            out += (entry != nullptr ? entry->mName.Std() : std::to_string(face[k])) + "," +
                                   std::to_string(face[k + 1]) + ";";
                        }
                    }
                }
            }
        table->Release();
        return out;
    }
};

TEST_F(ConversionComponentSampleTest, ASampleBuildingSavedUnchangedReadsBackAsItWas)
{
    for (const SampleBuilding& plan : SampleBuildingList()) {
        SCOPED_TRACE(plan.file);
        cBlockModel* original = Load(mFolder.Windows("Buildings\\" + plan.file));
        ASSERT_NE(original, nullptr);
        const std::string read = Blocks(original);
        const std::string copy = mFolder.Windows("Buildings\\copy.bld");
        ASSERT_TRUE(mComponent->SaveBuilding(original, copy.c_str()));
        const std::string saved = Blocks(original);
        original->Release();
        cBlockModel* again = Load(copy);
        ASSERT_NE(again, nullptr);
        const std::string reread = Blocks(again);
        again->Release();
        EXPECT_TRUE(reread == saved) << "the file does not hold what was saved";
        EXPECT_TRUE(reread == read) << "saving changed the building";
    }
}

// A building of the old tile style is upgraded by its first save; saved
// again, it is the building the first save wrote.
TEST_F(ConversionComponentSampleTest, AnUpgradedBuildingSavedAgainIsTheSame)
{
    cBlockModel* model = new cBlockModel(&mDisplay);
    model->AddRef();
    model->Settings()[0] = 1;  // flat base tiles
    ASSERT_TRUE(model->Resize(16, 64));
    BlockRecord block;
    block.Init();
    for (const GridPos& p : {GridPos{0, 0, 1}, GridPos{5, 5, 1}, GridPos{5, 6, 1}, GridPos{5, 5, 2}, GridPos{15, 9, 1}}) {
        block.SetKind(p.x == 5 && p.z == 2 ? 9u : BlockRecord::kKindCube);
        block.SetLevel(static_cast<uint32_t>(p.z));
        ASSERT_TRUE(model->PlaceBlock(p, block));
    }
    const std::string first = mFolder.Windows("Buildings\\first.bld");
    const std::string second = mFolder.Windows("Buildings\\second.bld");
    ASSERT_TRUE(mComponent->SaveBuilding(model, first.c_str()));
    model->Release();
    cBlockModel* read = Load(first);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Settings()[0], 2);
    const std::string once = Blocks(read);
    ASSERT_TRUE(mComponent->SaveBuilding(read, second.c_str()));
    read->Release();
    cBlockModel* again = Load(second);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Blocks(again) == once) << "the second save changed the building";
    again->Release();
}

// The faces a save works out are those of the building, whatever was done
// to it before: a sample building turned a full round and saved is the one
// saved unturned, and saved again it stays so.
TEST_F(ConversionComponentSampleTest, ABuildingTurnedAFullRoundSavesAsItDoesUnturned)
{
    for (const SampleBuilding& plan : SampleBuildingList()) {
        SCOPED_TRACE(plan.file);
        const std::string path = mFolder.Windows("Buildings\\" + plan.file);
        const std::string still = mFolder.Windows("Buildings\\still.bld");
        const std::string turned = mFolder.Windows("Buildings\\turned.bld");
        cBlockModel* model = Load(path);
        ASSERT_NE(model, nullptr);
        ASSERT_TRUE(mComponent->SaveBuilding(model, still.c_str()));
        model->Release();
        model = Load(path);
        ASSERT_NE(model, nullptr);
        for (int turn = 0; turn < 4; ++turn) {
            model->Rotate(1);
            // Saved at each turn, as the user may.
            ASSERT_TRUE(mComponent->SaveBuilding(model, turned.c_str()));
        }
        model->Release();
        cBlockModel* a = Load(still);
        cBlockModel* b = Load(turned);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetRotation(), 0);
        EXPECT_TRUE(Blocks(a) == Blocks(b)) << "the turned building saves other blocks";
        a->Release();
        b->Release();
    }
}

}  // namespace
}  // namespace travonel_test
