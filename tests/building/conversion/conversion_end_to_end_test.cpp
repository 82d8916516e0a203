// The whole conversion on the sample installation: every sample building,
// each plot size class plain and textured, converted through the real
// renderer, and the plug-in pair checked with a reader written here from
// the formats (index, records, sprite headers, key file), not our readers.
// Buildings that carry pictures of their own under one name each keep
// theirs, as do buildings with props of one name (in their landmarks and
// when saved again), and a texture list that lost used textures makes no
// landmark.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "building/model/image_library.h"
#include "building/conversion/registry_string.h"
#include "platform/fs/file_system.h"
#include "tests/building/converter_core_support.h"
#include "tests/building/plugin_checks.h"
#include "tests/building/segment_support.h"
#include "tests/support/scoped_env.h"
#include "tools/sample/buildings.h"
#include "tools/sample/part_library.h"
#include "tools/sample/registry.h"

namespace travonel_test {
namespace {

class ConversionEndToEnd : public ConverterCoreTest {
protected:
    void SetUp() override
    {
        ConverterCoreTest::SetUp();
        // The installation is the test's folder itself: the part library is
        // found below the current folder, as the data folder is unset.
        std::string error;
        ASSERT_TRUE(WriteSampleInstallation(mFolder.Host(), &error)) << error;
        ASSERT_TRUE(WriteSampleBuildings(mFolder.Host(), &error)) << error;
        ASSERT_TRUE(WriteSampleRegistry(mFolder.Host("registry.ini"), mFolder.Host(), &error)) << error;
        mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("registry.ini").c_str());
        const cWQString key("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran\\InstalledPath");
        cWQString installed;
        ASSERT_TRUE(ReadRegistryString(&key, &installed));
        // The stored terminator is not part of the folder, a Linux path as
        // the user writes it; the game folder is its path text on drive C:
        // and ends in a backslash, as the application makes it.
        const std::string host(installed.Data(), installed.Length() - 1);
        mCore->GameFolder() = cWQString(plat::HostToWindowsPath(host).c_str());
        mCore->GameFolder().AppendCString("\\");
        ASSERT_EQ(mCore->GameFolder().Std(), mFolder.Windows());
        mCore->SetSpriteRenderer(nullptr);
    }
    std::string BuildingPath(const std::string& name) const { return mFolder.Windows("Buildings\\" + name); }

    cScopedEnv mEnv;
};

TEST_F(ConversionEndToEnd, EverySampleBuildingBecomesACompletePlugin)
{
    const std::string code = MakeRegistrationCode().Std();
    ASSERT_FALSE(code.empty());
    std::map<std::string, std::string> spriteBytes;  // by building, for plain vs textured
    uint32_t lastHalfWidth = 0;
    for (const SampleBuilding& plan : SampleBuildingList()) {
        SCOPED_TRACE(plan.file);
        const std::string name = "Landmark " + plan.file.substr(0, plan.file.size() - 4);
        mClock += 1000;
        ASSERT_EQ(Write(mFolder.Windows("Buildings\\" + plan.file), name, "By the sample"), kPluginWritten);
        const std::string dat = ReadHostFile(mFolder.Host("Plugin/" + name + "/" + name + ".DAT"));
        PluginSprites sprites;
        ExpectCompletePlugin(dat, ReadHostFile(mFolder.Host("Plugin/" + name + "/" + name + ".PIN")), name,
                             "By the sample", &sprites);
        EXPECT_GE(sprites.widths[12], lastHalfWidth);  // larger lots, wider sprites
        if (plan.textured)
            lastHalfWidth = sprites.widths[12];
        spriteBytes[plan.file] = sprites.images;
        // The registration code stays in memory.
        EXPECT_EQ(dat.find(code), std::string::npos);
    }
    for (uint8_t plotClass = 1; plotClass <= 5; ++plotClass) {
        const std::string suffix = "_class" + std::to_string(plotClass) + ".bld";
        EXPECT_NE(spriteBytes["plain" + suffix], spriteBytes["textured" + suffix]) << int{plotClass};
    }
}

TEST_F(ConversionEndToEnd, SameBuildingAndClocksGiveByteIdenticalFiles)
{
    const std::string building = mFolder.Windows("Buildings\\" + SampleBuildingList().back().file);
    std::string first[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        std::filesystem::remove_all(mFolder.Host("Plugin"));
        ASSERT_EQ(Write(building, "Twice"), kPluginWritten);
        const std::string dat = ReadHostFile(mFolder.Host("Plugin/Twice/Twice.DAT"));
        const std::string pin = ReadHostFile(mFolder.Host("Plugin/Twice/Twice.PIN"));
        if (run == 0) {
            first[0] = dat;
            first[1] = pin;
        } else {
            EXPECT_TRUE(dat == first[0]);
            EXPECT_EQ(pin, first[1]);
        }
    }
}

// The sixteen sprites of four views as bytes: size, key and pixels of each
// image, and its placement.
std::string SpriteBytes(const ViewSpriteResult (&views)[4])
{
    std::string bytes;
    for (const ViewSpriteResult& view : views)
        for (int i = 0; i < 4; ++i) {
            cKXBuffer* image = view.images[i];
            if (image == nullptr) {
                bytes += "<none>";
                continue;
            }
            uint32_t key = 0;
            const bool keyed = image->IsColorKeyed() && image->GetColorKeyValue(&key);
            for (uint32_t v : {image->GetWidth(), image->GetHeight(), image->GetBitsPerPixel(), uint32_t{keyed}, key})
                bytes += Le32(v);
            for (int32_t n : view.placements[i])
                bytes += Le32(static_cast<uint32_t>(n));
            if (!image->Lock(kKXLockPixels))
                return "<not locked>";
            const auto* bits = static_cast<const char*>(image->GetBits());
            for (uint32_t y = 0; y < image->GetHeight(); ++y)
                bytes.append(bits + size_t{y} * image->GetPitch(), size_t{image->GetWidth()} * image->GetBitsPerPixel() / 8);
            image->Unlock(kKXLockPixels);
        }
    return bytes;
}

// Drawing the four views on threads of their own gives the bytes of the
// serial order: every sample building through the plug-in's renderer, and
// the textured ones one after another through one context and view, as a
// batch draws them; the model is left turned as the serial order leaves it. The
// whole plug-in of the largest building comes out the same.
TEST_F(ConversionEndToEnd, ViewsDrawnOnThreadsGiveTheSerialBytes)
{
    cConversionComponent* component = mCore->GetComponent();
    component->EnsureConfig();
    struct Drawn {
        std::string sprites;
        uint8_t rotation = 0;
        uint32_t history = 0;
    };
    auto load = [&](const SampleBuilding& plan) {
        cBlockModel* model = nullptr;
        EXPECT_TRUE(component->LoadBuilding(mFolder.Windows("Buildings\\" + plan.file).c_str(), &model));
        return model;
    };
    auto done = [&](cBlockModel* model, const ViewSpriteResult (&views)[4]) {
        Drawn drawn{SpriteBytes(views), model->GetRotation(), model->GetHistoryCount()};
        component->GetImageLibrary()->ReleaseTextures();
        model->Release();
        return drawn;
    };
    std::map<std::string, Drawn> byPlugin[2], byBatch[2];
    for (int threads = 0; threads < 2; ++threads) {
        cRenderContextSpriteRenderer renderer;
        renderer.SetDrawOnThreads(threads != 0);
        for (const SampleBuilding& plan : SampleBuildingList()) {
            cBlockModel* model = load(plan);
            ASSERT_NE(model, nullptr);
            ViewSpriteResult views[4];
            EXPECT_TRUE(renderer.RenderViews(component, model, views)) << plan.file;
            byPlugin[threads][plan.file] = done(model, views);
        }
        cConstructView* view = new cConstructView(component->GetDisplay());
        view->AddRef();
        cRenderContext context(component->GetDisplay());
        context.SetDrawOnThreads(threads != 0);
        context.SetView(view);
        for (const SampleBuilding& plan : SampleBuildingList()) {
            if (!plan.textured)
                continue;
            cBlockModel* model = load(plan);
            ASSERT_NE(model, nullptr);
            ViewSpriteResult views[4];
            EXPECT_TRUE(context.SetModel(model) && context.RenderViews(views)) << plan.file;
            byBatch[threads][plan.file] = done(model, views);
        }
        context.Clear();
        view->Shutdown();
        view->Release();
    }
    for (const SampleBuilding& plan : SampleBuildingList()) {
        SCOPED_TRACE(plan.file);
        for (auto* drawn : {byPlugin, byBatch}) {
            if (drawn == byBatch && !plan.textured)
                continue;
            EXPECT_GT(drawn[0][plan.file].sprites.size(), 16u * 36u);
            EXPECT_TRUE(drawn[0][plan.file].sprites == drawn[1][plan.file].sprites);
            EXPECT_EQ(drawn[0][plan.file].rotation, drawn[1][plan.file].rotation);
            EXPECT_EQ(drawn[0][plan.file].history, drawn[1][plan.file].history);
        }
    }

    std::string plugins[2];
    for (int threads = 0; threads < 2; ++threads) {
        cRenderContextSpriteRenderer renderer;
        renderer.SetDrawOnThreads(threads != 0);
        mCore->SetSpriteRenderer(&renderer);
        std::filesystem::remove_all(mFolder.Host("Plugin"));
        ASSERT_EQ(Write(mFolder.Windows("Buildings\\" + SampleBuildingList().back().file), "Threads"), kPluginWritten);
        plugins[threads] = ReadHostFile(mFolder.Host("Plugin/Threads/Threads.DAT"));
        mCore->SetSpriteRenderer(nullptr);
    }
    EXPECT_GT(plugins[0].size(), 1000u);
    EXPECT_TRUE(plugins[0] == plugins[1]);
}

// The sprites of every sample building, as digests of their bytes taken
// once: the renderer, the crop, the scales and the haze give the same bytes
// on every machine, at every optimisation level and whatever the drawing's
// inner loops become. A change of these values is a change of the output.
TEST_F(ConversionEndToEnd, SampleSpritesKeepTheirBytes)
{
    const std::map<std::string, uint64_t> expected = {
        {"plain_class1.bld", 0x110CFA24B504B752ull},
        {"textured_class1.bld", 0xD4D25964ADADC940ull},
        {"plain_class2.bld", 0xA69C78986CA548FFull},
        {"textured_class2.bld", 0x470E773D564F63B9ull},
        {"plain_class3.bld", 0xB89B686B38FCDEC7ull},
        {"textured_class3.bld", 0xB621C50519311FBull},
        {"plain_class4.bld", 0xECDC69600640034Aull},
        {"textured_class4.bld", 0x4C9C96FBF03A7EACull},
        {"plain_class5.bld", 0x4088B751E7A92363ull},
        {"textured_class5.bld", 0x52E00EE1A1B9DF4Eull},
    };
    cConversionComponent* component = mCore->GetComponent();
    component->EnsureConfig();
    const auto digest = [](const std::string& bytes) {
        uint64_t h = 0xCBF29CE484222325ull;
        for (const char c : bytes)
            h = (h ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
        return h;
    };
    std::ostringstream seen;
    for (const SampleBuilding& plan : SampleBuildingList()) {
        cBlockModel* model = nullptr;
        ASSERT_TRUE(component->LoadBuilding(mFolder.Windows("Buildings\\" + plan.file).c_str(), &model));
        ViewSpriteResult views[4];
        EXPECT_TRUE(DefaultPluginSpriteRenderer()->RenderViews(component, model, views)) << plan.file;
        const uint64_t value = digest(SpriteBytes(views));
        component->GetImageLibrary()->ReleaseTextures();
        model->Release();
        seen << "        {\"" << plan.file << "\", 0x" << std::hex << std::uppercase << value << "ull},\n";
        const auto it = expected.find(plan.file);
        EXPECT_TRUE(it != expected.end() && it->second == value) << plan.file;
    }
    if (HasFailure())
        std::printf("The sprites' digests now:\n%s", seen.str().c_str());
}

// Conversions after the first reuse its canvases: what one left there
// never shows in the next. The largest sample and the dense class-5
// building each give the same plug-in bytes first, again, and again after
// the other was converted in between, the views on threads and in turn.
TEST_F(ConversionEndToEnd, LaterConversionsWriteTheSameBytesAsTheFirst)
{
    std::string error;
    ASSERT_TRUE(WriteDenseSampleBuilding(mFolder.Host(), &error)) << error;
    const std::string buildings[2] = {SampleBuildingList().back().file, DenseSampleBuilding().file};
    for (const bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "views on threads" : "views in turn");
        cRenderContextSpriteRenderer renderer;
        renderer.SetDrawOnThreads(threads);
        mCore->SetSpriteRenderer(&renderer);
        const auto convert = [&](const std::string& building) {
            std::filesystem::remove_all(mFolder.Host("Plugin"));
            EXPECT_EQ(Write(mFolder.Windows("Buildings\\" + building), "Again"), kPluginWritten) << building;
            return ReadHostFile(mFolder.Host("Plugin/Again/Again.DAT"));
        };
        const std::string first[2] = {convert(buildings[0]), convert(buildings[1])};
        EXPECT_GT(first[0].size(), 1000u);
        EXPECT_FALSE(first[0] == first[1]);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(buildings[i]);
            EXPECT_TRUE(convert(buildings[i]) == first[i]) << "again";
            EXPECT_TRUE(convert(buildings[1 - i]) == first[1 - i]) << "the other";
            EXPECT_TRUE(convert(buildings[i]) == first[i]) << "after the other";
        }
        mCore->SetSpriteRenderer(nullptr);
    }
}

TEST_F(ConversionEndToEnd, PicturesOfTheBuildingFileServeEveryConversion)
{
    const std::string own = BuildingPath("own.bld"), bare = BuildingPath("bare.bld");
    WriteOwnPictureBuilding(own, true);
    WriteOwnPictureBuilding(bare, false);
    const auto convert = [&](const std::string& building) {
        std::filesystem::remove_all(mFolder.Host("Plugin"));
        EXPECT_EQ(Write(building, "Own"), kPluginWritten);
        return ReadHostFile(mFolder.Host("Plugin/Own/Own.DAT"));
    };
    // The same clocks: the second conversion of the building writes the
    // same bytes, its walls textured as in the first.
    const std::string first = convert(own);
    EXPECT_TRUE(convert(own) == first);
    EXPECT_FALSE(convert(bare) == first) << "the picture shows in the sprites";

    // An editor save after the conversions still stores the picture.
    cConversionComponent* component = mCore->GetComponent();
    cBlockModel* model = nullptr;
    ASSERT_TRUE(component->LoadBuilding(own.c_str(), &model));
    const std::string copy = mFolder.Windows("Buildings\\copy.bld");
    ASSERT_TRUE(component->SaveBuilding(model, copy.c_str()));
    model->Release();
    cBuildingFile* file = new cBuildingFile(&mDisplay);
    file->AddRef();
    ASSERT_TRUE(file->OpenExisting(cWQString(copy)));
    cKXBuffer* picture = nullptr;
    EXPECT_TRUE(file->ReadImageRecord({kCustomTextureImageRecordType, kBuildingRecordGroup, 0}, &picture));
    if (picture != nullptr)
        picture->Release();
    file->Close();
    file->Release();
}

// The sixteen sprite images of a plug-in's .DAT, in file order.
std::string SpriteImages(const std::string& dat)
{
    std::string images;
    for (const DatEntry& e : ReadDatIndex(dat).value_or(std::vector<DatEntry>{}))
        if (e.type == kSpriteImageRecordType)
            images += e.data;
    return images;
}

TEST_F(ConversionEndToEnd, EachBuildingWearsItsOwnPictureOfASharedName)
{
    // Two buildings, each with a picture of its own named "myface.bmp".
    const std::string a = BuildingPath("a.bld"), b = BuildingPath("b.bld");
    WriteOwnPictureBuilding(a, true, "myface.bmp", 0xFFC02010u, 0xFF1040E0u);
    WriteOwnPictureBuilding(b, true, "myface.bmp", 0xFF20E040u, 0xFFF0F0F0u);
    const auto convert = [&](const std::string& building) {
        std::filesystem::remove_all(mFolder.Host("Plugin"));
        EXPECT_EQ(Write(building, "Face"), kPluginWritten);
        return SpriteImages(ReadHostFile(mFolder.Host("Plugin/Face/Face.DAT")));
    };
    const std::string a1 = convert(a), b2 = convert(b), a3 = convert(a), b4 = convert(b);
    ASSERT_FALSE(a1.empty());
    EXPECT_FALSE(a1 == b2) << "B wears its own picture";
    EXPECT_TRUE(a3 == a1) << "A again wears A's picture";
    EXPECT_TRUE(b4 == b2);

    // An editor save of A after all that stores A's picture.
    cConversionComponent* component = mCore->GetComponent();
    cBlockModel* model = nullptr;
    ASSERT_TRUE(component->LoadBuilding(a.c_str(), &model));
    const std::string copy = BuildingPath("copy.bld");
    ASSERT_TRUE(component->SaveBuilding(model, copy.c_str()));
    model->Release();
    const auto picture = [&](const std::string& path) {
        cKXCounted<cBuildingFile> file(new cBuildingFile(&mDisplay));
        EXPECT_TRUE(file->OpenExisting(cWQString(path)));
        const std::string bytes =
            ReadWholeRecord(*file.Get(), {kCustomTextureImageRecordType, kBuildingRecordGroup, 0}).value_or("");
        file->Close();
        return bytes;
    };
    ASSERT_FALSE(picture(a).empty());
    EXPECT_TRUE(picture(copy) == picture(a));
    EXPECT_FALSE(picture(copy) == picture(b));
}

TEST_F(ConversionEndToEnd, ATextureListCutBeforeUsedTexturesIsNoLandmark)
{
    const std::string own = BuildingPath("own.bld");
    WriteOwnPictureBuilding(own, true);
    const auto blocksRead = [&](const std::string& path) {
        cBlockModel* model = nullptr;
        EXPECT_TRUE(mCore->GetComponent()->LoadBuilding(path.c_str(), &model));
        if (model == nullptr)
            return 0u;
        const uint32_t count = model->IsAllocated() ? model->GetBlockCount() : 0;
        model->Release();
        return count;
    };
    ASSERT_GT(blocksRead(own), 12u);
    const struct {
        const char* file;
        eListDamage damage;
        uint8_t version;
        int result;
    } kCases[] = {
        // Nothing after entry 0 reads: the walls' texture is gone.
        {"cut.bld", eListDamage::kEntry0NameLength, 8, kPluginFailed},
        // More entries counted than stored: the ones missing are unused.
        {"counted.bld", eListDamage::kEntryCount, 8, kPluginWritten},
        // Version 7 lays its list out as 8 does.
        {"cut7.bld", eListDamage::kEntry0NameLength, 7, kPluginFailed},
        {"counted7.bld", eListDamage::kEntryCount, 7, kPluginWritten},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        const auto copy = [&](const std::string& file, eListDamage damage) {
            CopyWithDamagedTextureList(mFolder.Host("Buildings/own.bld"), mFolder.Host("Buildings/" + file), damage,
                                       c.version);
            return BuildingPath(file);
        };
        const std::string damaged = copy(c.file, c.damage);
        std::filesystem::remove_all(mFolder.Host("Plugin"));
        EXPECT_EQ(Write(damaged, "Damaged"), c.result);
        EXPECT_EQ(std::filesystem::exists(mFolder.Host("Plugin/Damaged")), c.result == kPluginWritten);
        // The editor reads the building either way, as it reads the whole list.
        const uint32_t whole = blocksRead(copy("whole.bld", eListDamage::kNone));
        EXPECT_GT(whole, 12u);
        EXPECT_EQ(blocksRead(damaged), whole);
    }
}

// A building whose sides wear a custom prop: the prop's picture named
// `prop`, its three further pictures, its palette entry naming them with
// the extents given; each picture a plain colour.
struct PropLook {
    const char* prop;
    const char* sides[3];
    uint32_t colours[4];
    uint32_t extent;
};

class CustomPropConversion : public ConversionEndToEnd {
protected:
    void WritePropBuilding(const std::string& path, const PropLook& look)
    {
        cImageLibrary library(&mDisplay);
        const char* names[4] = {look.prop, look.sides[0], look.sides[1], look.sides[2]};
        cImageEntry* images[4] = {};
        for (int i = 0; i < 4; ++i) {
            cKXBufferW95* picture = Make32(16, 16, [&](uint32_t, uint32_t) { return look.colours[i]; });
            picture->AddRef();
            EXPECT_TRUE(library.CreateImage(cWQString(names[i]), 16, cWQString(), 0, picture, nullptr, nullptr));
            picture->Release();
            EXPECT_TRUE(library.FindImageByName(cWQString(names[i]), &images[i]));
        }
        // The library takes references of its own; this one is ours.
        cKXCounted<cPaletteEntry> palette(new cPaletteEntry());
        palette->mName = cWQString(look.prop);
        for (int i = 0; i < 3; ++i)
            palette->mPictureNames[i] = cWQString(look.sides[i]);
        palette->mColumn = palette->mRow = palette->mLayer = look.extent;
        library.AddPaletteEntry(palette.Get());
        EXPECT_TRUE(library.LinkPaletteEntry(cWQString(look.prop)));
        cKXCounted<cBlockModel> model(new cBlockModel(&mDisplay));
        EXPECT_TRUE(model->Resize(8, 28));
        BlockRecord block;
        block.Init();
        block.SetKind(BlockRecord::kKindFull);
        for (uint32_t face = 1; face <= 4; ++face)
            model->SetFacePrimary(block, face, images[face - 1]);
        for (int32_t level = 1; level <= 4; ++level) {
            block.SetLevel(static_cast<uint32_t>(level));
            EXPECT_TRUE(model->InsertBlock({3, 3, level}, block));
        }
        WriteClassOneBuilding(path, &library, model.Get());
        library.Clear();
    }
    std::string Convert(const std::string& building)
    {
        std::filesystem::remove_all(mFolder.Host("Plugin"));
        EXPECT_EQ(Write(building, "Prop"), kPluginWritten) << building;
        return SpriteImages(ReadHostFile(mFolder.Host("Plugin/Prop/Prop.DAT")));
    }
    // A conversion core that has converted nothing yet.
    void FreshCore()
    {
        const cWQString folder = mCore->GameFolder();
        mCore->Shutdown();
        mCore = std::make_unique<cConverterCore>(&mDisplay);
        ASSERT_TRUE(mCore->Init());
        mCore->GameFolder() = folder;
        mCore->SetIdSources([this] { return mClock; }, [this] { return mUnique; });
    }
    // The palette-entry records a building file holds, in instance order.
    std::string PaletteRecords(const std::string& path)
    {
        cKXCounted<cBuildingFile> file(new cBuildingFile(&mDisplay));
        EXPECT_TRUE(file->OpenExisting(cWQString(path)));
        std::string records;
        for (uint32_t k = 0; k < 8; ++k)
            records += ReadWholeRecord(*file.Get(), {kCustomTextureDataRecordType, kBuildingRecordGroup, k})
                           .value_or("");
        file->Close();
        return records;
    }
    std::string Resaved(const std::string& path, const std::string& copy)
    {
        cBlockModel* model = nullptr;
        EXPECT_TRUE(mCore->GetComponent()->LoadBuilding(path.c_str(), &model));
        if (model == nullptr)
            return "";
        EXPECT_TRUE(mCore->GetComponent()->SaveBuilding(model, copy.c_str()));
        model->Release();
        return PaletteRecords(copy);
    }
};

TEST_F(CustomPropConversion, EachBuildingKeepsItsOwnPropOfASharedName)
{
    const struct {
        const char* trace;
        PropLook a, b;
    } kCases[] = {
        {"further pictures of the same names",
         {"myprop.bmp", {"side1.bmp", "side2.bmp", "side3.bmp"}, {0xFFC02010u, 0xFF1040E0u, 0xFF20E040u, 0xFFF0F000u}, 1},
         {"myprop.bmp", {"side1.bmp", "side2.bmp", "side3.bmp"}, {0xFF8080F0u, 0xFF00F0F0u, 0xFFF000F0u, 0xFF404040u}, 3}},
        {"further pictures of their own names",
         {"myprop.bmp", {"a1.bmp", "a2.bmp", "a3.bmp"}, {0xFFC02010u, 0xFF1040E0u, 0xFF20E040u, 0xFFF0F000u}, 1},
         {"myprop.bmp", {"b1.bmp", "b2.bmp", "b3.bmp"}, {0xFF8080F0u, 0xFF00F0F0u, 0xFFF000F0u, 0xFF404040u}, 3}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.trace);
        FreshCore();
        const std::string a = BuildingPath("a.bld"), b = BuildingPath("b.bld");
        WritePropBuilding(a, c.a);
        WritePropBuilding(b, c.b);
        const std::string aAlone = Convert(a), aStored = PaletteRecords(a);
        FreshCore();
        const std::string bAlone = Convert(b), bStored = PaletteRecords(b);
        ASSERT_FALSE(aAlone.empty());
        ASSERT_FALSE(aStored.empty());
        EXPECT_FALSE(aAlone == bAlone);
        EXPECT_FALSE(aStored == bStored);

        FreshCore();
        EXPECT_TRUE(Convert(a) == aAlone);
        EXPECT_TRUE(Convert(b) == bAlone) << "B after A wears B's prop";
        EXPECT_TRUE(Resaved(b, BuildingPath("b copy.bld")) == bStored) << "B saved after A keeps B's prop";
        EXPECT_TRUE(Convert(a) == aAlone) << "A again wears A's prop";
        EXPECT_TRUE(Resaved(a, BuildingPath("a copy.bld")) == aStored) << "A saved after B keeps A's prop";
        EXPECT_TRUE(Convert(b) == bAlone);
    }
}

}  // namespace
}  // namespace travonel_test
