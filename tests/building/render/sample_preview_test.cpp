// The sample buildings' previews are what the editor writes: each is the
// picture the construct view renders from the building's own model with the
// sample part library's pictures and colour file, not one flat colour,
// textured ones in their textures' colours, every building its own, and the
// same bytes whoever writes them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "building/model/block_model.h"
#include "building/files/building_file.h"
#include "building/conversion/conversion_component.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/buffer_w95.h"
#include "platform/surfaces/surfaces.h"
#include "resources/store/res_key_list.h"
#include "tests/building/converter_core_support.h"
#include "tests/building/segment_support.h"
#include "tests/support/test_display_driver.h"
#include "tools/sample/buildings.h"
#include "tools/sample/part_library.h"

namespace travonel_test {
namespace {

// A preview's pixels.
struct cPreviewPixels {
    uint32_t width = 0, height = 0;
    std::vector<uint16_t> packed;  // 5:6:5, row by row

    static cPreviewPixels Of(cKXBuffer* b)
    {
        cPreviewPixels p;
        if (b == nullptr || !b->Lock(kKXLockPixels))
            return p;
        p.width = b->GetWidth();
        p.height = b->GetHeight();
        const auto* bits = static_cast<const uint8_t*>(b->GetBits());
        for (uint32_t y = 0; y < p.height; ++y)
            for (uint32_t x = 0; x < p.width; ++x)
                p.packed.push_back(KXLoadLE16(bits + size_t{b->GetPitch()} * y + 2 * x));
        b->Unlock(kKXLockPixels);
        return p;
    }
    // Pixels that are not the magenta of the background.
    std::vector<uint16_t> Drawn() const
    {
        std::vector<uint16_t> out;
        for (uint16_t v : packed)
            if (v != 0xF81F)
                out.push_back(v);
        return out;
    }
};

int Red(uint16_t v) { return (v >> 11) << 3; }
int Green(uint16_t v) { return ((v >> 5) & 0x3F) << 2; }
int Blue(uint16_t v) { return (v & 0x1F) << 3; }

class SamplePreviewTest : public ConverterCoreTest {
protected:
    void SetUp() override
    {
        ConverterCoreTest::SetUp();
        // The installation is the test's folder: the component finds its
        // part library and colour file below the current folder.
        std::string error;
        ASSERT_TRUE(WriteSampleInstallation(mFolder.Host(), &error)) << error;
        ASSERT_TRUE(WriteSampleBuildings(mFolder.Host(), &error)) << error;
        mComponent = mCore->GetComponent();
    }
    std::string Path(const std::string& file) const { return mFolder.Windows("Buildings\\" + file); }
    std::string PreviewRecord(const std::string& path)
    {
        cKXCounted<cBuildingFile> file(new cBuildingFile(&mDisplay));
        EXPECT_TRUE(file->OpenExisting(cWQString(path)));
        std::string bytes = ReadWholeRecord(*file.Get(), kBuildingPreviewKey).value_or("");
        file->Close();
        return bytes;
    }
    cPreviewPixels StoredPreview(const std::string& path)
    {
        cBuildingInfo info;
        cKXBuffer* picture = nullptr;
        EXPECT_TRUE(mComponent->ReadBuildingSummary(path.c_str(), &picture, info));
        const cPreviewPixels p = cPreviewPixels::Of(picture);
        if (picture != nullptr)
            picture->Release();
        return p;
    }

    cConversionComponent* mComponent = nullptr;
};

TEST_F(SamplePreviewTest, EachPreviewIsWhatTheEditorRendersFromTheModel)
{
    for (const SampleBuilding& plan : SampleBuildingList()) {
        SCOPED_TRACE(plan.file);
        // Opened in the editor: the construct view renders the shown model
        // into its preview, and the component writes that preview beside
        // the building's info as its save does.
        cBlockModel* model = nullptr;
        ASSERT_TRUE(mComponent->LoadBuilding(Path(plan.file).c_str(), &model));
        ASSERT_TRUE(mComponent->ShowModel(model, false));
        mComponent->RenderPreviewImage();
        const std::string summary = mFolder.Windows("summary.bld");
        ASSERT_TRUE(mComponent->WriteBuildingSummary(0, 0, summary.c_str()));
        mComponent->ShowModel(nullptr, true);
        model->Release();
        const std::string stored = PreviewRecord(Path(plan.file));
        ASSERT_FALSE(stored.empty());
        EXPECT_TRUE(stored == PreviewRecord(summary)) << "the stored preview is not the one the editor renders";
    }
}

TEST_F(SamplePreviewTest, PreviewsShowTheBuildingInItsOwnColours)
{
    std::map<std::string, std::vector<uint16_t>> seen;
    for (const SampleBuilding& plan : SampleBuildingList()) {
        SCOPED_TRACE(plan.file);
        const cPreviewPixels p = StoredPreview(Path(plan.file));
        ASSERT_EQ(p.width, 200u);
        ASSERT_EQ(p.height, 200u);
        const std::vector<uint16_t> drawn = p.Drawn();
        // The building fills much of the picture, round it the background.
        EXPECT_GT(drawn.size(), p.packed.size() / 5);
        EXPECT_LT(drawn.size(), p.packed.size());
        const std::set<uint16_t> colours(drawn.begin(), drawn.end());
        EXPECT_GE(colours.size(), plan.textured ? 200u : 10u) << "a flat picture";
        // Plain blocks are grey and white under tinted lights; the sample
        // bricks and roofs are red-brown.
        size_t brick = 0;
        for (uint16_t v : drawn)
            brick += Red(v) - Blue(v) > 60 && Red(v) - Green(v) > 30;
        if (plan.textured)
            EXPECT_GT(brick, drawn.size() / 3) << "the textures' colours are missing";
        else
            EXPECT_EQ(brick, 0u);
        seen[plan.file] = p.packed;
    }
    std::set<std::vector<uint16_t>> different;
    for (const auto& [file, pixels] : seen)
        different.insert(pixels);
    EXPECT_EQ(different.size(), seen.size()) << "two buildings share a preview";
}

// Every record but the preview, as digests taken before the previews were
// rendered: the model, its info and its texture list stay as they were.
TEST_F(SamplePreviewTest, EveryOtherRecordKeepsItsBytes)
{
    const std::map<std::string, uint64_t> expected = {
        {"plain_class1.bld", 0xA905E8D4474999DBull},
        {"textured_class1.bld", 0xEDA97C4D49EB54D0ull},
        {"plain_class2.bld", 0xD603D3A367D51980ull},
        {"textured_class2.bld", 0x14DAB4C78065380Full},
        {"plain_class3.bld", 0x1F8965D25CFFB1F1ull},
        {"textured_class3.bld", 0x4C63BC6CD7194AEFull},
        {"plain_class4.bld", 0xE8ADF814144703Cull},
        {"textured_class4.bld", 0x19EA147023584DACull},
        {"plain_class5.bld", 0x6ED50811818484B2ull},
        {"textured_class5.bld", 0x720B989CF0584021ull},
    };
    std::ostringstream seen;
    for (const SampleBuilding& plan : SampleBuildingList()) {
        cKXCounted<cBuildingFile> file(new cBuildingFile(&mDisplay));
        ASSERT_TRUE(file->OpenExisting(cWQString(Path(plan.file))));
        cKXResKeyList keys;
        file->GetRecordKeys(&keys);
        uint64_t h = 0xCBF29CE484222325ull;
        const auto add = [&h](const void* data, size_t size) {
            for (size_t i = 0; i < size; ++i)
                h = (h ^ static_cast<const uint8_t*>(data)[i]) * 0x100000001B3ull;
        };
        uint32_t counted = 0;
        for (uint32_t i = 0; i < keys.GetCount(); ++i) {
            const cKXResKey key = *keys.GetKeyAt(i);
            if (key == kBuildingPreviewKey)
                continue;
            const std::string bytes = ReadWholeRecord(*file.Get(), key).value_or("");
            for (uint32_t word : {key.type, key.group, key.instance, static_cast<uint32_t>(bytes.size())})
                add(&word, sizeof word);
            add(bytes.data(), bytes.size());
            ++counted;
        }
        file->Close();
        EXPECT_EQ(counted + 1, keys.GetCount()) << plan.file << ": no preview record";
        seen << "        {\"" << plan.file << "\", 0x" << std::hex << std::uppercase << h << "ull},\n";
        const auto it = expected.find(plan.file);
        EXPECT_TRUE(it != expected.end() && it->second == h) << plan.file;
    }
    if (HasFailure())
        std::printf("The records' digests now:\n%s", seen.str().c_str());
}

// Written where nothing had set up a display (a program of its own) and
// where one was (a test's): the same bytes, and the display it made for
// itself is gone again with every surface it made.
TEST(SamplePreviewFiles, TheSameBytesWithOrWithoutADisplay)
{
    cTestTempFolder own, given;
    ASSERT_FALSE(KXBufferModuleState().setupDone);
    std::string error;
    ASSERT_TRUE(WriteSampleBuildings(own.Host(), &error)) << error;
    EXPECT_FALSE(KXBufferModuleState().setupDone);
    EXPECT_EQ(plat::GetLiveSurfaceCount(), 0u);
    {
        cTestDisplayDriver driver;
        KXBufferStaticSetup(&driver);
        ASSERT_TRUE(WriteSampleBuildings(given.Host(), &error)) << error;
        EXPECT_TRUE(KXBufferModuleState().setupDone) << "the test's display was taken down";
        KXBufferResetStaticSetup();
    }
    for (const SampleBuilding& plan : SampleBuildingList())
        EXPECT_TRUE(ReadHostFile(own.Host("Buildings/" + plan.file)) ==
                    ReadHostFile(given.Host("Buildings/" + plan.file)))
            << plan.file;
    plat::ResetSurfaceMachine();
}

}  // namespace
}  // namespace travonel_test
