// The converter core: a whole plug-in from a building file, its ids under
// an injected clock, each failure code from a fixture, the landmark name
// refused before any path is formed, and removal of exactly what a failed
// run created.
#include "building/conversion/converter_core.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "building/conversion/conversion_component_testing.h"
#include "building/conversion/converter_core_testing.h"
#include "building/conversion/registry_string.h"
#include "foundation/files/file.h"
#include "foundation/files/path.h"
#include "tests/building/building_fixture.h"
#include "tests/building/converter_core_support.h"
#include "tests/building/segment_support.h"
#include "tests/support/bounded_child.h"
#include "tests/support/private_mounts.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/scoped_env.h"

namespace travonel_test {
namespace {

uint32_t DrawFromSeed(uint32_t seed)
{
    return static_cast<uint32_t>((uint64_t{seed} * 1103515245u + 12345u) >> 16);
}

std::string Le32(uint32_t v)
{
    std::string s(4, '\0');
    KXStoreLE32(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}

TEST_F(ConverterCoreTest, WritesTheDatInCommitOrderAndThePin)
{
    const std::string building = WriteBuilding("house.bld", {});
    ASSERT_EQ(Write(building, "My Tower"), kPluginWritten);
    EXPECT_TRUE(mRenderer.mDrawingCopySeen);
    const uint32_t r = DrawFromSeed(mClock);
    const uint32_t g = mUnique;
    EXPECT_EQ(mCore->GetOutputBase().Std(), mFolder.Windows("game\\Plugin\\My Tower\\My Tower"));

    const std::string dat = ReadHostFile(PluginHost("My Tower/My Tower.DAT"));
    const auto entries = ReadDatIndex(dat);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 36u);
    struct Key {
        uint32_t type, group, instance;
    };
    std::vector<Key> expected = {{0x207EDC0E, g, r}, {0x2026960B, g, r}, {0x2026960B, g, r + 1}, {0x6300, r, 0}};
    for (uint32_t n = 0; n < 16; ++n) {
        expected.push_back({1, r, n});
        expected.push_back({0, r, n});
    }
    uint32_t nextOffset = 0x5004;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const DatEntry& e = (*entries)[i];
        EXPECT_EQ(e.type, expected[i].type);
        EXPECT_EQ(e.group, expected[i].group);
        EXPECT_EQ(e.instance, expected[i].instance);
        EXPECT_EQ(e.offset, nextOffset);  // data follows the index in commit order
        nextOffset = e.offset + e.size;
    }
    EXPECT_EQ((*entries)[1].data, Le32(8) + "My Tower");
    EXPECT_EQ((*entries)[2].data, Le32(11) + "Second text");
    EXPECT_EQ((*entries)[0].data.substr(0, 4), "TKB1");

    // Entry n = zoom x 4 + view, zoom 0 the 1/16 image; the info holds its
    // placement, the image record its size.
    for (uint32_t n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        const uint32_t view = n % 4;
        const uint32_t scale = 3 - n / 4;  // index in the view result, 1/2 first
        const std::string& info = (*entries)[4 + 2 * n].data;
        ASSERT_EQ(info.size(), 8u);
        const auto* p = reinterpret_cast<const uint8_t*>(info.data());
        EXPECT_EQ(KXLoadLE16(p + 2), static_cast<uint16_t>(-static_cast<int32_t>(view * 10 + scale)));
        EXPECT_EQ(KXLoadLE16(p + 4), 4 + view);
        const std::string& image = (*entries)[5 + 2 * n].data;
        ASSERT_GE(image.size(), 16u);
        const auto* q = reinterpret_cast<const uint8_t*>(image.data());
        EXPECT_EQ(KXLoadLE32(q + 8), 4 + view);
        EXPECT_EQ(KXLoadLE32(q + 12), 2 + scale);
    }

    const std::string pin = ReadHostFile(PluginHost("My Tower/My Tower.PIN"));
    char occupant[64];
    std::snprintf(occupant, sizeof occupant, "0x207edc0e,0x%x,0x%x = %d My Tower", g, r, static_cast<int32_t>(r));
    EXPECT_EQ(pin, std::string("[Admin]\r\nEnabled = ON\r\n\r\n[DBSegments]\r\n"
                               "0x00000001 = 0x80C381D7;%PluginDirectory%My Tower\\My Tower.DAT\r\n\r\n"
                               "[SpriteSegments]\r\nMy Tower = addon-enabled\r\n\r\n[OccupantKeys]\r\n") +
                       occupant + "\r\n");
    EXPECT_TRUE(mCore->GetOutputRecord().files.empty());  // nothing to remove after success
}

TEST_F(ConverterCoreTest, RendersThroughTheConstructViewByDefault)
{
    mCore->SetSpriteRenderer(nullptr);
    for (uint8_t rotation : {uint8_t{0}, uint8_t{3}}) {
        SCOPED_TRACE(int{rotation});
        const std::string building = WriteBuilding("small.bld", {.plotClass = 1, .topLevel = 5, .rotation = rotation});
        const std::string name = "Small" + std::to_string(rotation);
        ASSERT_EQ(Write(building, name), kPluginWritten);
        const auto entries = ReadDatIndex(ReadHostFile(PluginHost(name + "/" + name + ".DAT")));
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(entries->size(), 36u);
        uint32_t widths[16];
        for (uint32_t n = 0; n < 16; ++n) {
            const auto* q = reinterpret_cast<const uint8_t*>((*entries)[5 + 2 * n].data.data());
            EXPECT_EQ(q[0], 7u);  // 5:6:5 sprites on a 5:6:5 display
            widths[n] = KXLoadLE32(q + 8);
        }
        for (uint32_t view = 0; view < 4; ++view)
            for (uint32_t zoom = 1; zoom < 4; ++zoom)
                EXPECT_GT(widths[zoom * 4 + view], widths[(zoom - 1) * 4 + view]) << view << " " << zoom;
    }
}

TEST_F(ConverterCoreTest, SameInputsAndClocksGiveIdenticalFiles)
{
    const std::string building = WriteBuilding("house.bld", {});
    ASSERT_EQ(Write(building, "First"), kPluginWritten);
    const std::string dat = ReadHostFile(PluginHost("First/First.DAT"));
    const std::string pin = ReadHostFile(PluginHost("First/First.PIN"));
    std::filesystem::remove_all(PluginHost("First"));
    ASSERT_EQ(Write(building, "First"), kPluginWritten);
    EXPECT_EQ(ReadHostFile(PluginHost("First/First.DAT")), dat);
    EXPECT_EQ(ReadHostFile(PluginHost("First/First.PIN")), pin);
    mClock += 1;
    std::filesystem::remove_all(PluginHost("First"));
    ASSERT_EQ(Write(building, "First"), kPluginWritten);
    EXPECT_NE(ReadHostFile(PluginHost("First/First.DAT")), dat);
}

TEST(PluginIds, OneDrawGivesEveryInstanceAndTheTextWraps)
{
    ConversionJob job;
    AssignPluginIdsFrom(job, 31, 0xFFFFFFFF);
    EXPECT_EQ(job.groupID, 31u);
    EXPECT_EQ(job.instanceID, 0xFFFFFFFFu);
    EXPECT_EQ(job.spriteGroup, 0xFFFFFFFFu);
    EXPECT_EQ(job.nameGroup, 31u);
    EXPECT_EQ(job.nameInstance, 0xFFFFFFFFu);
    EXPECT_EQ(job.textGroup, 31u);
    EXPECT_EQ(job.textInstance, 0u);
}

TEST_F(ConverterCoreTest, EachFailureCodeFromAFixtureLeavesOnlyWhatWasThere)
{
    const std::string good = WriteBuilding("good.bld", {});

    // 2: an existing .DAT is not touched, nor its folder.
    mFolder.MakeFolder("game/Plugin/Old");
    mFolder.Write("game/Plugin/Old/Old.DAT", "old bytes");
    EXPECT_EQ(Write(good, "Old"), kPluginDatExists);
    EXPECT_EQ(mFolder.Read("game/Plugin/Old/Old.DAT"), "old bytes");

    // 5: an existing .PIN stays; the .DAT this run made goes, the folder
    // that was there stays.
    mFolder.MakeFolder("game/Plugin/Pinned");
    mFolder.Write("game/Plugin/Pinned/Pinned.PIN", "old key file");
    EXPECT_EQ(Write(good, "Pinned"), kPluginPinExists);
    EXPECT_EQ(mFolder.Read("game/Plugin/Pinned/Pinned.PIN"), "old key file");
    EXPECT_FALSE(mFolder.HostExists("game/Plugin/Pinned/Pinned.DAT"));

    // A view that failed is failure 1, reported or not, never null sprites.
    for (bool reported : {true, false}) {
        mRenderer.mFailView = 2;
        mRenderer.mReportFailure = reported;
        EXPECT_EQ(Write(good, "Broken"), kPluginFailed);
        EXPECT_FALSE(mFolder.HostExists("game/Plugin/Broken"));
    }
    mRenderer.mFailView = -1;
    EXPECT_TRUE(mFolder.HostExists("game/Plugin/Pinned/Pinned.PIN"));
    EXPECT_TRUE(mFolder.HostExists("game/Plugin/Old/Old.DAT"));
}

TEST_F(ConverterCoreTest, BuildingsTheReadersSkipOrCannotFillWriteNothing)
{
    // The records of a good building, put together again with broken ones.
    const std::string good = WriteBuilding("good.bld", {});
    constexpr cKXResKey kModelKey{kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance};
    std::string model, preview;
    {
        cBuildingFile* file = new cBuildingFile(&mDisplay);
        file->AddRef();
        ASSERT_TRUE(file->OpenExisting(cWQString(good)));
        model = ReadWholeRecord(*file, kModelKey).value_or("");
        preview = ReadWholeRecord(*file, kBuildingPreviewKey).value_or("");
        file->Close();
        file->Release();
    }
    ASSERT_FALSE(model.empty());
    const std::string info = cFieldBytes().U8(2).ShortStr("Tower").ShortStr("By me");
    const auto records = [&](const std::string& modelRecord, const std::string& infoRecord) {
        return MakeDatFile({{kModelKey, modelRecord}, {kBuildingInfoKey, infoRecord}, {kBuildingPreviewKey, preview}});
    };
    // A whole file from our writers.
    const auto written = [&](const BuildingSpec& spec) {
        WriteBuilding("spec.bld", spec);
        return ReadHostFile(mFolder.Host("game/Buildings/spec.bld"));
    };
    // A model record of side 0 and height 0 that counts blocks: there is
    // no grid to hold them.
    const auto gridless = [](uint8_t version, uint32_t count) -> std::string {
        cFieldBytes header;
        header.U8(version).U8(0).U8(0);
        if (version >= 6)
            header.U8(0);
        header.U8(0xEA).U16(0).U16(0xEAEA).U32(count);
        for (int i = 0; i < 5; ++i)
            header.U32(0xEAEAEAEA);
        cFieldBytes old;
        old.U32(1).U8(0).U8(0).U16(1).U32(0x3F).Raw(std::string(60, '\x55')).U16(0).U16(0);
        cFieldBytes block;
        block.U32(0).U32(0x3F).Raw(std::string(24, '\0'));
        std::string data;
        for (uint32_t i = 0; i < count; ++i)
            data += version <= 5 ? std::string(old) : std::string(block);
        if (version == 4)
            return header.Raw(data);
        if (version == 5)
            return header.U32(static_cast<uint32_t>(CompressorBlock(data).size())).Raw(CompressorBlock(data));
        header.U32(0xEAEAEAEA).U32(static_cast<uint32_t>(CompressorBlock(data).size())).Raw(CompressorBlock(data));
        return header.U32(0xEAEAEAEA).U32(0).U32(0xEAEAEAEA);
    };
    ASSERT_EQ(gridless(4, 1).size(), 108u);
    struct Case {
        const char* what;
        std::string building;
        int code;
    };
    const Case cases[] = {
        {"the good records", records(model, info), kPluginWritten},
        {"a version-4 record of side 0 and height 0 with a block", records(gridless(4, 1), info), kPluginFailed},
        {"a version-4 record of side 0 and height 0 with blocks", records(gridless(4, 3), info), kPluginFailed},
        {"a version-5 record of side 0 and height 0 with a block", records(gridless(5, 1), info), kPluginFailed},
        {"a version-6 record of side 0 and height 0 with a block", records(gridless(6, 1), info), kPluginFailed},
        {"a version-8 record of side 0 and height 0 with a block", records(gridless(8, 1), info), kPluginFailed},
        {"no info record", written({.info = false}), kPluginFailed},
        {"no model record", written({.model = false}), kPluginFailed},
        {"a model of plot size class 0", written({.storedClass = 0}), kPluginFailed},
        {"a model of plot size class 6", written({.storedClass = 6}), kPluginFailed},
        {"a model record of version 9", records(std::string(1, '\x09'), info), kPluginFailed},
        {"a version 3", records(std::string("\x03\x00\x10\x00\x1C\x00", 6), info), kPluginFailed},
        {"an old record too wide to read", records(cFieldBytes().U8(5).U8(0).U8(40).U8(0).U16(28), info),
         kPluginFailed},
        {"an info record of no bytes", records(model, ""), kPluginFailed},
        {"an info record without its texts", records(model, std::string(1, '\x02')), kPluginFailed},
        {"an info record cut in its second text",
         records(model, cFieldBytes().U8(2).ShortStr("").U8(4).Raw("ab")), kPluginFailed},
        {"plot size class 0", records(model, cFieldBytes().U8(0).ShortStr("").ShortStr("")), kPluginFailed},
        {"plot size class 6", records(model, cFieldBytes().U8(6).ShortStr("").ShortStr("")), kPluginFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mFolder.Write("game/Buildings/case.bld", c.building);
        const int calls = mRenderer.mCalls;
        EXPECT_EQ(Write(mFolder.Windows("game\\Buildings\\case.bld"), "Landmark"), c.code);
        if (c.code == kPluginWritten) {
            std::filesystem::remove_all(PluginHost("Landmark"));
            continue;
        }
        EXPECT_EQ(mRenderer.mCalls, calls) << "nothing rendered";
        // The landmark folder was made by this run, so it went again.
        EXPECT_FALSE(mFolder.HostExists("game/Plugin/Landmark"));
    }
    // The editor's reading refuses a gridless record as well.
    for (const uint8_t version : {4, 5, 6, 8}) {
        mFolder.Write("game/Buildings/case.bld", records(gridless(version, 1), info));
        cBlockModel* loaded = reinterpret_cast<cBlockModel*>(0x1);
        EXPECT_FALSE(mCore->GetComponent()->LoadBuilding(mFolder.Windows("game\\Buildings\\case.bld").c_str(),
                                                         &loaded))
            << int{version};
        EXPECT_EQ(loaded, nullptr) << int{version};
    }
}

// Another program makes the landmark's .DAT after the core looked for it
// and before the core makes it (the ids are drawn in between): its text, or
// a copy of another landmark's .DAT.
TEST_F(ConverterCoreTest, ADatAnotherProgramMakesMeanwhileIsThereAlreadyAndStaysAsItWas)
{
    const std::string good = WriteBuilding("good.bld", {});
    ASSERT_EQ(Write(good, "Other"), kPluginWritten);
    const std::string otherDat = mFolder.Read("game/Plugin/Other/Other.DAT");
    for (const std::string& foreign : {std::string("its own text"), otherDat}) {
        SCOPED_TRACE(foreign.size());
        mCore->SetIdSources(
            [&] {
                mFolder.Write("game/Plugin/Race/Race.DAT", foreign);
                return mClock;
            },
            [this] { return mUnique; });
        EXPECT_EQ(Write(good, "Race"), kPluginDatExists);
        EXPECT_TRUE(mFolder.Read("game/Plugin/Race/Race.DAT") == foreign) << "the other program's bytes";
        EXPECT_FALSE(mFolder.HostExists("game/Plugin/Race/Race.PIN"));
        // The application's removal after the report takes nothing either.
        mCore->RemoveCreatedOutput();
        EXPECT_TRUE(mFolder.Read("game/Plugin/Race/Race.DAT") == foreign) << "the other program's bytes";
        std::filesystem::remove_all(PluginHost("Race"));
    }
}

// Another program acting on the landmark's files from a step of the
// conversion, as a sync tool restoring a landmark pair does (a file of its
// own renamed over ours) or a script replacing a folder: the step and what
// it does, the code, and what must stand afterwards. Its files stay byte
// for byte, success is never reported, and nothing of ours is left.
class ConverterCoreStepTest : public ConverterCoreTest {
protected:
    void TearDown() override
    {
        SetConversionStepHook(nullptr);
        ConverterCoreTest::TearDown();
    }
    // Bytes put under a host path through a file of their own and a rename,
    // as such a tool does.
    void RenameIn(const std::string& host, const std::string& bytes) const
    {
        const std::string temporary = mFolder.Host("game/restored.tmp");
        std::ofstream(temporary, std::ios::binary) << bytes;
        std::filesystem::rename(temporary, host);
    }
    // The host entries of a folder, sorted.
    static std::vector<std::string> Entries(const std::string& host)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(host))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ConverterCoreStepTest, FilesAnotherProgramPutsUnderTheLandmarksNamesStayAndAreNeverReportedAsOurs)
{
    const std::string good = WriteBuilding("good.bld", {});
    ASSERT_EQ(Write(good, "Other"), kPluginWritten);
    const std::string otherDat = mFolder.Read("game/Plugin/Other/Other.DAT");
    const std::string theirPin = "their own key file";
    const std::string theirDat = "their own .DAT";
    using S = eConversionStep;
    struct Case {
        const char* what;
        S step;
        std::string dat;  // what they rename over the .DAT (nothing when empty)
        std::string pin;  // what they put under the .PIN's name
        int code;
    };
    const Case cases[] = {
        {"a pair restored the moment our .DAT is there", S::kDatMade, theirDat, theirPin, kPluginFilesChanged},
        {"another landmark's .DAT the moment ours is there", S::kDatMade, otherDat, "", kPluginFilesChanged},
        {"another landmark's .DAT once both files are written", S::kFilesWritten, otherDat, "", kPluginFilesChanged},
        {"a pair restored once both files are written", S::kFilesWritten, theirDat, theirPin, kPluginFilesChanged},
        {"a .PIN of its own once ours is written", S::kFilesWritten, "", theirPin, kPluginFilesChanged},
        // Made between the .PIN's check and its making: never written.
        {"a .PIN made after the check", S::kPinChecked, "", theirPin, kPluginPinExists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(PluginHost("Race"));
        SetConversionStepHook([&](S step, std::string_view landmark) {
            if (step != c.step || landmark != "Race")
                return;
            if (!c.dat.empty())
                RenameIn(PluginHost("Race/Race.DAT"), c.dat);
            if (!c.pin.empty())
                RenameIn(PluginHost("Race/Race.PIN"), c.pin);
        });
        EXPECT_EQ(Write(good, "Race"), c.code);
        std::vector<std::string> left;
        if (!c.dat.empty())
            left.push_back("Race.DAT");
        if (!c.pin.empty())
            left.push_back("Race.PIN");
        // The application's removal after the report takes nothing either.
        mCore->RemoveCreatedOutput();
        ASSERT_TRUE(std::filesystem::is_directory(PluginHost("Race")));
        EXPECT_EQ(Entries(PluginHost("Race")), left) << "only their files, none of ours";
        if (!c.dat.empty()) {
            EXPECT_TRUE(mFolder.Read("game/Plugin/Race/Race.DAT") == c.dat) << "their .DAT changed";
        }
        if (!c.pin.empty()) {
            EXPECT_EQ(mFolder.Read("game/Plugin/Race/Race.PIN"), c.pin);
        }
    }
    EXPECT_TRUE(mFolder.Read("game/Plugin/Other/Other.DAT") == otherDat);
}

// The landmark's folder this run made, or the Plugin folder, moved while
// the conversion runs: nothing is written through the name's new entry,
// nothing of ours is left in the moved folder, and success is not told.
TEST_F(ConverterCoreStepTest, AFolderMovedWhileTheConversionRunsGetsNothingAndKeepsNothingOfOurs)
{
    const std::string good = WriteBuilding("good.bld", {});
    const std::string outside = mFolder.Host("outside");
    using S = eConversionStep;
    struct Case {
        const char* what;
        S step;
        bool plugin;  // the Plugin folder moved, else the landmark's folder and a link put in its place
        std::string movedTo;
    };
    const Case cases[] = {
        {"the folder made, moved at once", S::kFolderHeld, false, "game/Plugin/Race.moved"},
        {"the folder moved out of Plugin at once", S::kFolderHeld, false, "elsewhere"},
        {"the folder moved once the .DAT is made", S::kDatMade, false, "game/Plugin/Race.moved"},
        {"the folder moved once both files are written", S::kFilesWritten, false, "elsewhere"},
        {"Plugin moved once the .DAT is made", S::kDatMade, true, "game/Plugin.old"},
        {"Plugin moved once both files are written", S::kFilesWritten, true, "game/Plugin.old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(mFolder.Host("game/Plugin"));
        std::filesystem::remove_all(mFolder.Host(c.movedTo));
        std::filesystem::remove_all(outside);
        std::filesystem::create_directories(outside);
        mFolder.MakeFolder("game/Plugin");
        SetConversionStepHook([&](S step, std::string_view) {
            if (step != c.step)
                return;
            if (c.plugin) {
                std::filesystem::rename(mFolder.Host("game/Plugin"), mFolder.Host(c.movedTo));
                return;
            }
            std::filesystem::rename(PluginHost("Race"), mFolder.Host(c.movedTo));
            std::filesystem::create_directory_symlink(outside, PluginHost("Race"));
        });
        EXPECT_EQ(Write(good, "Race"), kPluginFilesChanged);
        mCore->RemoveCreatedOutput();
        EXPECT_TRUE(std::filesystem::is_empty(outside)) << "written through the link";
        if (c.plugin) {
            EXPECT_TRUE(Entries(mFolder.Host(c.movedTo)).empty()) << "ours left in the moved Plugin folder";
            EXPECT_FALSE(std::filesystem::exists(mFolder.Host("game/Plugin")));
        } else {
            EXPECT_TRUE(Entries(mFolder.Host(c.movedTo)).empty()) << "ours left in the moved folder";
            EXPECT_TRUE(std::filesystem::is_symlink(PluginHost("Race")));
        }
    }
}

// A landmark folder that was there is the user's own layout, a link to a
// folder elsewhere too: the files go where it leads, as always.
TEST_F(ConverterCoreStepTest, ALandmarkFolderThatWasThereIsUsedAsItIsALinkToo)
{
    const std::string good = WriteBuilding("good.bld", {});
    mFolder.MakeFolder("game/Plugin");
    mFolder.MakeFolder("mine");
    std::filesystem::create_directory_symlink(mFolder.Host("mine"), PluginHost("Mine"));
    mFolder.MakeFolder("game/Plugin/Plain");
    ASSERT_EQ(Write(good, "Mine"), kPluginWritten);
    EXPECT_EQ(Entries(mFolder.Host("mine")), (std::vector<std::string>{"Mine.DAT", "Mine.PIN"}));
    ASSERT_EQ(Write(good, "Plain"), kPluginWritten);
    EXPECT_EQ(Entries(PluginHost("Plain")), (std::vector<std::string>{"Plain.DAT", "Plain.PIN"}));
    // A failure removes our files from it and leaves the folder.
    SetConversionStepHook([&](eConversionStep step, std::string_view) {
        if (step == eConversionStep::kFilesWritten)
            RenameIn(PluginHost("Again/Again.PIN"), "theirs");
    });
    mFolder.MakeFolder("game/Plugin/Again");
    EXPECT_EQ(Write(good, "Again"), kPluginFilesChanged);
    EXPECT_EQ(Entries(PluginHost("Again")), std::vector<std::string>{"Again.PIN"});
    EXPECT_EQ(mFolder.Read("game/Plugin/Again/Again.PIN"), "theirs");
}

// Another program renames a building of class 3 over the class 2 building
// being converted, once it has been read (the ids are drawn after): the
// landmark is the class 2 building's, its occupant record and its sprites.
TEST_F(ConverterCoreTest, ABuildingReplacedWhileItIsConvertedGivesTheLandmarkOfTheOneRead)
{
    const std::string path = WriteBuilding("mix.bld", {.plotClass = 2, .topLevel = 9});
    WriteBuilding("class3.bld", {.plotClass = 3, .topLevel = 20});
    mCore->SetIdSources(
        [this] {
            std::filesystem::rename(mFolder.Host("game/Buildings/class3.bld"), mFolder.Host("game/Buildings/mix.bld"));
            return mClock;
        },
        [this] { return mUnique; });
    ASSERT_EQ(Write(path, "Mix"), kPluginWritten);
    EXPECT_EQ(mRenderer.mPlotClassSeen, 2) << "the sprites are of the building put in its place";
    // The occupant record's plot size is the info's: 2.
    EXPECT_EQ(mRenderer.mCalls, 1);
}

// Another program writes the building while it is read (the same bytes
// again, with a new time): the reading is refused, nothing is written; a
// caller that showed the building is told it changed, to show it again.
TEST_F(ConverterCoreTest, ABuildingWrittenWhileItIsReadIsRefused)
{
    const std::string path = WriteBuilding("written.bld", {});
    const std::string host = mFolder.Host("game/Buildings/written.bld");
    const std::string bytes = mFolder.Read("game/Buildings/written.bld");
    SetReadingHook(mCore->GetComponent(), [&] {
        std::ofstream(host, std::ios::binary | std::ios::trunc) << bytes;
        std::filesystem::last_write_time(host, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    });
    EXPECT_EQ(Write(path, "Written"), kPluginFailed);
    plat::FileIdentity shown;
    ASSERT_TRUE(WQGetFileIdentity(cWQString(path), &shown));
    EXPECT_EQ(mCore->WritePlugin(cWQString(path), cWQString("Written"), cWQString("t"), &shown),
              kPluginBuildingChanged);
    SetReadingHook(mCore->GetComponent(), nullptr);
    EXPECT_FALSE(mFolder.HostExists("game/Plugin/Written"));
    EXPECT_EQ(mRenderer.mCalls, 0);
    // Left alone, the same file converts.
    EXPECT_EQ(Write(path, "Written"), kPluginWritten);
}

// The building the caller showed is the one converted, or none: the file
// whose preview was read, as it stood then.
TEST_F(ConverterCoreTest, OnlyTheFileWhosePreviewWasShownIsConverted)
{
    const std::string path = WriteBuilding("shown.bld", {.plotClass = 2});
    const auto shownNow = [&] {
        plat::FileIdentity identity;
        cKXBuffer* preview = nullptr;
        EXPECT_TRUE(mCore->GetBuildingSummary(cWQString(path), nullptr, nullptr, nullptr, nullptr, nullptr, &preview,
                                              nullptr, &identity));
        if (preview != nullptr)
            preview->Release();
        return identity;
    };
    const auto write = [&](const plat::FileIdentity& shown) {
        return mCore->WritePlugin(cWQString(path), cWQString("Shown"), cWQString("t"), &shown);
    };
    plat::FileIdentity shown = shownNow();
    // Another file put in its place, then the same bytes written again.
    WriteBuilding("other.bld", {.plotClass = 3});
    std::filesystem::rename(mFolder.Host("game/Buildings/other.bld"), mFolder.Host("game/Buildings/shown.bld"));
    EXPECT_EQ(write(shown), kPluginBuildingChanged);
    EXPECT_FALSE(mFolder.HostExists("game/Plugin/Shown"));
    shown = shownNow();
    const std::string bytes = mFolder.Read("game/Buildings/shown.bld");
    mFolder.Write("game/Buildings/shown.bld", bytes);
    std::filesystem::last_write_time(mFolder.Host("game/Buildings/shown.bld"),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(write(shown), kPluginBuildingChanged);
    EXPECT_FALSE(mFolder.HostExists("game/Plugin/Shown"));
    EXPECT_EQ(mRenderer.mCalls, 0);
    // As shown: converted.
    EXPECT_EQ(write(shownNow()), kPluginWritten);
    EXPECT_EQ(mRenderer.mPlotClassSeen, 3);
}

TEST_F(ConverterCoreTest, DatThatCannotBeCreatedIsFailureFour)
{
    // A file where the Plugin folder should be: no landmark folder, no .DAT.
    mFolder.Write("game/Plugin", "not a folder");
    const std::string good = WriteBuilding("good.bld", {});
    EXPECT_EQ(Write(good, "Nowhere"), kPluginDatNotCreated);
    EXPECT_EQ(mFolder.Read("game/Plugin"), "not a folder");
}

// A write the host refuses keeps the step's code and hands on the host's
// reason: a disk that is full, a folder that is read-only, a path too long.
TEST_F(ConverterCoreTest, AWriteTheHostRefusesKeepsItsCodeAndGivesTheHostsReason)
{
    const std::string good = WriteBuilding("good.bld", {});
    // A game folder so deep that the landmark's paths pass the longest a
    // path may be.
    std::string deep = "game/deep";
    while (deep.size() < 220)
        deep += "/folder";
    mFolder.MakeFolder(deep + "/Plugin");
    mFolder.MakeFolder("game/Plugin");
    const std::string plugin = PluginHost("");
    struct Case {
        const char* what;
        std::function<bool()> before;  // in the child; false: it could not be made
        bool mounts;
        int code;
        int refusal;
    };
    const Case cases[] = {
        // The .DAT is made; its records are not.
        {"a full disk", [&] { return MountSmallFolder(plugin, 4096); }, true, kPluginFailed, ENOSPC},
        {"a read-only Plugin folder", [&] { return MountReadOnly(plugin); }, true, kPluginDatNotCreated, EROFS},
        {"a path too long",
         [&] {
             mCore->GameFolder() = cWQString(mFolder.Windows(deep + "/"));
             return true;
         },
         false, kPluginDatNotCreated, ENAMETOOLONG},
    };
    const bool mounts = PrivateMountsAvailable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mounts && !mounts) {
            ADD_FAILURE() << "no mount namespace for this test";
            continue;
        }
        EXPECT_TRUE(EndsWithin(std::chrono::seconds(120), [&] {
            ASSERT_TRUE(!c.mounts || EnterPrivateMounts());
            ASSERT_TRUE(c.before());
            plat::InvalidatePathCache();
            EXPECT_EQ(Write(good, "Landmark"), c.code);
            EXPECT_EQ(mCore->GetHostRefusal(), c.refusal) << plat::HostErrorText(mCore->GetHostRefusal());
            EXPECT_FALSE(std::filesystem::exists(plugin + "Landmark"));
        }));
    }
    // Success and a refusal of the program's own leave no reason.
    EXPECT_EQ(Write(good, "Landmark"), kPluginWritten);
    EXPECT_EQ(mCore->GetHostRefusal(), 0);
    EXPECT_EQ(Write(good, "Landmark"), kPluginDatExists);
    EXPECT_EQ(mCore->GetHostRefusal(), 0);
    EXPECT_EQ(plat::HostErrorText(ENOSPC), "No space left on device");
    EXPECT_EQ(plat::HostErrorText(EROFS), "Read-only file system");
    EXPECT_EQ(plat::HostErrorText(ENAMETOOLONG), "File name too long");
}

TEST_F(ConverterCoreTest, FailureKeepsAFolderAndFilesThatWereThere)
{
    mFolder.MakeFolder("game/Plugin/Kept");
    mFolder.Write("game/Plugin/Kept/notes.txt", "mine");
    const std::string noInfo = WriteBuilding("noinfo.bld", {.info = false});
    EXPECT_EQ(Write(noInfo, "Kept"), kPluginFailed);
    EXPECT_EQ(mFolder.Read("game/Plugin/Kept/notes.txt"), "mine");
    // The application's removal goes through the same record: nothing more.
    EXPECT_TRUE(mCore->RemoveCreatedOutput());
    EXPECT_TRUE(mFolder.HostExists("game/Plugin/Kept/notes.txt"));
    // An empty folder that was there stays too.
    mFolder.MakeFolder("game/Plugin/Empty");
    EXPECT_EQ(Write(noInfo, "Empty"), kPluginFailed);
    EXPECT_TRUE(mFolder.HostExists("game/Plugin/Empty"));
}

TEST_F(ConverterCoreTest, RefusedNamesChangeNothingOnDisk)
{
    const std::string good = WriteBuilding("good.bld", {});
    const std::string names[] = {
        "", ".", "..", "a\\b", "a/b", "c:x", "a*", "a?", "a\"b", "a<b", "a>b", "a|b", "a%b", "a=b", "a[b", "a]b",
        "a;b", std::string("a\tb"), std::string("a\x7f"), std::string("a\0b", 3), " lead", "trail ", ".lead",
        "trail.", std::string(65, 'n'),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mCore->WritePlugin(cWQString(good), cWQString(name.data(), static_cast<uint32_t>(name.size())),
                                     cWQString("t")),
                  kPluginFailed);
        EXPECT_FALSE(mFolder.HostExists("game/Plugin"));
        EXPECT_TRUE(mFolder.HostExists("game/Buildings/good.bld"));
    }
    EXPECT_EQ(mRenderer.mCalls, 0);
    // Each refusal names its cause; the nine characters of the refused-name
    // message come first.
    const struct {
        std::string name;
        eLandmarkNameFault fault;
    } causes[] = {
        {"", eLandmarkNameFault::kEmpty},
        {" a:b", eLandmarkNameFault::kRefusedCharacter},
        {std::string(70, 'n') + "?", eLandmarkNameFault::kRefusedCharacter},
        {"a%b", eLandmarkNameFault::kOtherCharacter},
        {std::string("a\x01"), eLandmarkNameFault::kOtherCharacter},
        {std::string(65, 'n'), eLandmarkNameFault::kTooLong},
        {"..", eLandmarkNameFault::kEdge},
        {" lead", eLandmarkNameFault::kEdge},
        {"St. Mary's Tower", eLandmarkNameFault::kNone},
    };
    for (const auto& c : causes)
        EXPECT_EQ(CheckLandmarkName(cWQString(c.name)), c.fault) << "'" << c.name << "'";
    // The longest name and inner blanks and dots are fine.
    EXPECT_TRUE(IsValidLandmarkName(cWQString(std::string(64, 'n'))));
    EXPECT_TRUE(IsValidLandmarkName(cWQString("St. Mary's Tower")));
    EXPECT_TRUE(IsValidLandmarkName(cWQString("\xC5\xBB\xC3\xB3\xC5\x82w")));
}

// A name in a code page and the check's answer for it.
struct NameCase {
    uint32_t codePage;
    std::string name;
    eLandmarkNameFault fault;
};

template <size_t N>
void ExpectNameFaults(const NameCase (&cases)[N])
{
    for (const NameCase& c : cases) {
        const cWQString name(c.name.data(), static_cast<uint32_t>(c.name.size()));
        EXPECT_EQ(CheckLandmarkName(name, c.codePage), c.fault) << c.codePage << " '" << c.name << "'";
    }
}

TEST(LandmarkNameTest, NamesAreCheckedByCharactersOfTheCodePage)
{
    using F = eLandmarkNameFault;
    const NameCase cases[] = {
        // Two-byte characters whose second byte equals "[", "\", "]" or "|".
        {932, "\x83\x5E\x83\x8F\x81\x5B", F::kNone},          // タワー
        {932, "\x83\x5C\x83\x74\x83\x67", F::kNone},          // ソフト
        {932, "\x95\x5C", F::kNone},                          // 表
        {932, "\x83\x7C\x83\x8B", F::kNone},                  // ポル
        {936, "\xDF\x5C\xBA\xD3\xCB\xFE", F::kUnshownCharacter},  // 運河塔: no glyph of the fonts for 運
        {936, "\xCB\x5C", F::kUnshownCharacter},
        {936, "\x8E\x5B\xC2\xB4", F::kUnshownCharacter},      // 嶽麓: the fonts start no character with 0x8E
        {949, "\xB3\xB2\xBB\xEA\xC5\xB8\xBF\xF6", F::kNone},  // 남산타워
        {950, "\xB3\x5C\xA4\xF3\xB6\xF0", F::kNone},          // 許氏塔
        {950, "\xB7\x7C\xC0\x5D", F::kNone},                  // 會館
        // A refused character after a two-byte character is still refused.
        {932, "\x83\x5E:", F::kRefusedCharacter},
        {950, "\xB3\x5C;", F::kOtherCharacter},
        // Half a character: a lead byte at the end, or before a byte that
        // follows no lead byte (a control character, a blank, ":").
        {932, "\x83\x5E\x83", F::kRefusedCharacter},
        {936, "\xCB", F::kRefusedCharacter},
        {949, "\xB3\xB2\xC5", F::kRefusedCharacter},
        {950, "\xB6\xF0\xB6", F::kRefusedCharacter},
        {932, "\x83\x01x", F::kRefusedCharacter},
        {949, "\xC5 x", F::kRefusedCharacter},
        {936, "\xCB:", F::kRefusedCharacter},
        // Bytes the page has as single characters: half-width katakana in
        // 932, 0x80 in 936, and no page's second byte is a blank or a dot.
        {932, "\xB1[", F::kOtherCharacter},
        {932, "\xB1\xDF", F::kNone},
        {936, "\x80]", F::kOtherCharacter},
        {932, "\x83\x5E ", F::kEdge},
        {932, [] { std::string s; for (int i = 0; i < 33; ++i) s += "\x83\x5E"; return s; }(), F::kTooLong},
        // Single-byte pages: every byte is a character.
        {1252, "\x83\x5E\x83\x8F\x81\x5B", F::kOtherCharacter},
        {1252, "\x95\x5C", F::kRefusedCharacter},
        {1252, "Caf\xE9", F::kNone},
        {1250, "\xC5\xBB\xC3\xB3\xC5\x82w", F::kNone},
        {874, "\xD1[", F::kOtherCharacter},  // a Thai mark is no lead byte
        {874, "\xB5\xD1", F::kNone},
        // Bytes the page's table has no character for. In 950 no character
        // starts below 0xA1, so 0x97 and 0x8F stand alone (and would else
        // take the separator after them), and the user-defined rows from
        // 0xFA on have no host character.
        {950, "\x97", F::kNoCharacter},
        {950, "\x8F\xAE\xAE", F::kNoCharacter},
        {950, "\xAE\xAE", F::kNone},
        {950, "\xFA\xA1", F::kNoCharacter},
        {932, "\x83\x5E\xA0", F::kNoCharacter},
        {1252, "Caf\x81", F::kNoCharacter},
    };
    ExpectNameFaults(cases);
    // Without a page given, the game's: the process code page.
    const cWQString tower("\x83\x5E\x83\x8F\x81\x5B");
    EXPECT_EQ(CheckLandmarkName(tower), F::kOtherCharacter);
    cScopedCodePage japanese(932);
    EXPECT_EQ(CheckLandmarkName(tower), F::kNone);
    EXPECT_TRUE(IsValidLandmarkName(tower));
}

// A name is saved as the text fields show it: a character they draw as
// others or as nothing is refused, whatever put the name in the field (a
// building's row sets it whole).
TEST(LandmarkNameTest, ACharacterTheTextFieldsDoNotShowIsRefused)
{
    using F = eLandmarkNameFault;
    const NameCase cases[] = {
        // Two-byte characters of the page whose lead byte the fonts do not
        // start one with: drawn as two other glyphs.
        {949, "\x8C\x63", F::kUnshownCharacter},               // 똠
        {949, "\xB0\xA1\x8C\x63", F::kUnshownCharacter},
        {936, "\x82\x83", F::kUnshownCharacter},               // 們
        {936, "A\x82\x83" "B", F::kUnshownCharacter},
        {949, "\xB0\xA1\xC5\xB8", F::kNone},
        // Pairs the fonts' glyph table lacks: drawn as its first glyph.
        {949, "\xB0\x41", F::kUnshownCharacter},
        {936, "A\xB1\x40", F::kUnshownCharacter},
        {936, "\xB1\xB1\xBE\xA9", F::kNone},
        // Format marks: LRM and RLM in 1255, ZWNJ and ZWJ in 1256.
        {1255, "A\xFD" "B\xFE" "C", F::kUnshownCharacter},
        {1255, "\xFE" "ABC", F::kUnshownCharacter},
        {1256, "\xC7\x9D\xE1", F::kUnshownCharacter},
        {1256, "\xC7\x9E\xE1", F::kUnshownCharacter},
        // Bytes the Thai fonts give no width: the dash, the ellipsis, the
        // quotes and the euro sign of 874, the no-break space.
        {874, "A\x96" "B\x85" "C", F::kUnshownCharacter},
        {874, "x\x91y\x92z\x80w", F::kUnshownCharacter},
        {874, "A\xA0" "B", F::kUnshownCharacter},
        // The script's combining marks are shown: Thai vowels and tone
        // marks, Hebrew points; and letters beyond ASCII.
        {874, "\xA1\xE9\xA2\xD4\xE8", F::kNone},
        {874, "\xE0\xA8\xB4\xD5\xC2\xEC", F::kNone},
        {1255, "\xF9\xC8\xEC\xE5\xC9\xED", F::kNone},
        {1255, "\xE9\xF8\xE5\xF9\xEC\xE9\xED", F::kNone},
        {1252, "Caf\xE9", F::kNone},
    };
    ExpectNameFaults(cases);
    // The game's page, when none is given.
    cScopedCodePage hebrew(1255);
    EXPECT_EQ(CheckLandmarkName(cWQString("A\xFE" "B")), F::kUnshownCharacter);
    EXPECT_FALSE(IsValidLandmarkName(cWQString("A\xFE" "B")));
}

TEST(LandmarkNameTest, DeviceNamesAreRefusedInEveryCaseAndPage)
{
    using F = eLandmarkNameFault;
    const NameCase cases[] = {
        // Each device, in any letter case, alone or before an extension.
        {1252, "CON", F::kDeviceName},
        {1252, "con", F::kDeviceName},
        {1252, "cOn", F::kDeviceName},
        {1252, "PRN", F::kDeviceName},
        {1252, "Aux", F::kDeviceName},
        {1252, "nul", F::kDeviceName},
        {1252, "COM1", F::kDeviceName},
        {1252, "com9", F::kDeviceName},
        {1252, "LPT1", F::kDeviceName},
        {1252, "lpt5", F::kDeviceName},
        {1252, "con.txt", F::kDeviceName},
        {1252, "CON.txt.bak", F::kDeviceName},
        {1252, "Con .txt", F::kDeviceName},
        {1252, "nul   .x", F::kDeviceName},
        {1252, "COM3.DAT", F::kDeviceName},
        // The superscript digits where the page has them.
        {1252, "COM\xB9", F::kDeviceName},
        {1252, "lpt\xB2", F::kDeviceName},
        {1252, "LPT\xB3.txt", F::kDeviceName},
        {1257, "COM\xB9", F::kDeviceName},
        {1253, "COM\xB2", F::kDeviceName},
        {949, "COM\xA9\xF6", F::kDeviceName},
        {949, "lpt\xA9\xF8.a", F::kDeviceName},
        // The same bytes are other characters in another page: ą in 1250,
        // and 1253 has no superscript one.
        {1250, "COM\xB9", F::kNone},
        {1253, "COM\xB9", F::kNone},
        {932, "COM\xA9", F::kNone},
        {1251, "LPT\xB2", F::kNone},
        // The console's input and output.
        {1252, "CONIN$", F::kDeviceName},
        {1252, "conout$", F::kDeviceName},
        {1252, "ConIn$.txt", F::kDeviceName},
        {1252, "CONOUT$ .x", F::kDeviceName},
        {1252, "CONIN", F::kNone},
        {1252, "CONOUT", F::kNone},
        {1252, "CONIN$$", F::kNone},
        {1252, "XCONIN$", F::kNone},
        // Devices in double-byte pages too.
        {932, "CON", F::kDeviceName},
        {950, "aux.\xB3\x5C", F::kDeviceName},
        // Not devices: no digit or zero, a longer or shorter word, the word
        // after the first dot, a full-width word, another digit.
        {1252, "COM", F::kNone},
        {1252, "COM0", F::kNone},
        {1252, "LPT10", F::kNone},
        {1252, "CONS", F::kNone},
        {1252, "CO", F::kNone},
        {1252, "ACON", F::kNone},
        {1252, "CON1", F::kNone},
        {1252, "NUL2.txt", F::kNone},
        {1252, "Tower.con", F::kNone},
        {1252, "a.CON", F::kNone},
        {1252, "CON Tower", F::kNone},
        {1252, "COM 1", F::kNone},
        {1252, "COM\xBD", F::kNone},  // ½
        // Exactly one superscript digit makes a device.
        {1252, "COM\xB9\xB9", F::kNone},
        {1252, "LPT\xB2x", F::kNone},
        {1252, "com\xB3\xB3.txt", F::kNone},
        {949, "COM\xA9\xF6\xA9\xF6", F::kUnshownCharacter},  // no device, but the fonts start no character with 0xA9
        {932, "\x82\x62\x82\x6E\x82\x6D", F::kNone},  // ＣＯＮ
        {949, "COM\xA3\xB1", F::kUnshownCharacter},  // full-width 1: no device, but not shown either
        // The other checks come first.
        {1252, "CON.", F::kEdge},
        {1252, "CON ", F::kEdge},
        {1252, "CON:", F::kRefusedCharacter},
    };
    ExpectNameFaults(cases);
}

TEST_F(ConverterCoreTest, ADeviceNameWritesNothing)
{
    const std::string good = WriteBuilding("good.bld", {});
    for (const std::string name : {"CON", "nul.txt", "Com1", "LPT\xB9"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsValidLandmarkName(cWQString(name)));
        EXPECT_EQ(Write(good, name), kPluginFailed);
        EXPECT_FALSE(mFolder.HostExists("game/Plugin"));
    }
    EXPECT_EQ(mRenderer.mCalls, 0);
}

TEST_F(ConverterCoreTest, ALandmarkInOtherCapitalsIsThereWhicheverCodeSpellsItsCharacters)
{
    const std::string good = WriteBuilding("good.bld", {});
    // 神 as EE 62 (NEC-selected row) and FB 7E (IBM row) in 932; 十 as
    // A2 CC and A4 51 in 950.
    const struct {
        uint32_t page;
        std::string saved;
        std::vector<std::string> again;
    } cases[] = {
        {932, "a\xEE\x62", {"A\xEE\x62", "A\xFB\x7E", "a\xFB\x7E"}},
        {932, "b\xFB\x7E", {"B\xEE\x62", "B\xFB\x7E"}},
        {950, "c\xA2\xCC", {"C\xA2\xCC", "C\xA4\x51", "c\xA4\x51"}},
    };
    size_t folders = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        cScopedCodePage page(c.page);
        ASSERT_EQ(Write(good, c.saved), kPluginWritten);
        ++folders;
        for (const std::string& name : c.again) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Write(good, name), kPluginDatExists);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder.Host("game/Plugin")),
                                std::filesystem::directory_iterator()),
                  static_cast<std::ptrdiff_t>(folders));
    }
}

TEST_F(ConverterCoreTest, ATwoByteNameBecomesAPlugin)
{
    const std::string good = WriteBuilding("good.bld", {});
    cScopedCodePage japanese(932);
    // ソフト: its first character's second byte is a backslash.
    const std::string name = "\x83\x5C\x83\x74\x83\x67";
    ASSERT_EQ(Write(good, name), kPluginWritten);
    const std::string base = mFolder.Windows("game\\Plugin\\" + name + "\\" + name);
    EXPECT_TRUE(WQFileExists(cWQString(base + ".DAT")));
    EXPECT_TRUE(WQFileExists(cWQString(base + ".PIN")));
    // One landmark folder holding the pair: the second byte split no path.
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Host("game/Plugin")))
        folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders[0]), std::filesystem::directory_iterator()), 2);
}

// The host names of a pointed Hebrew landmark hold each point after its
// letter, as the game's file system names them: vav and holam stay two
// characters, not the one precomposed U+FB4B.
TEST_F(ConverterCoreTest, APointedHebrewNameKeepsItsPointsApartInItsHostNames)
{
    const std::string good = WriteBuilding("good.bld", {});
    cScopedCodePage hebrew(1255);
    ASSERT_EQ(Write(good, "\xF9\xC8\xEC\xE5\xC9\xED"), kPluginWritten);  // shin qamats lamed vav holam mem
    const std::string host = "\xD7\xA9\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D";
    EXPECT_TRUE(mFolder.HostExists("game/Plugin/" + host + "/" + host + ".DAT"));
    EXPECT_TRUE(mFolder.HostExists("game/Plugin/" + host + "/" + host + ".PIN"));
}

TEST_F(ConverterCoreTest, RegistrationCodeNeverReachesThePlugin)
{
    mFolder.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\Ostrelle\\Quarn\\Civoran]\nqrgc = REG_SZ:CODE-1234-SECRET\n");
    cScopedEnv env;
    env.Set("TRAVONEL_REGISTRY", mFolder.Host("registry.ini").c_str());
    const cWQString code = MakeRegistrationCode();
    ASSERT_EQ(code.Length(), 17u);
    const std::string building = WriteBuilding("house.bld", {});
    cBlockModel* model = nullptr;
    ASSERT_TRUE(mCore->GetComponent()->LoadBuilding(building.c_str(), &model));
    EXPECT_EQ(model->RegistrationCode().Std(), code.Std());  // in memory only
    model->Release();
    ASSERT_EQ(Write(building, "Clean"), kPluginWritten);
    const std::string dat = ReadHostFile(PluginHost("Clean/Clean.DAT"));
    EXPECT_EQ(dat.find(code.Std().substr(0, 16)), std::string::npos);
    EXPECT_EQ(dat.find("CODE-1234"), std::string::npos);
}

// A renderer that notes whether the heap's warm-up was still going when
// the views were drawn.
class cWarmUpWatch : public cMarkedRenderer {
public:
    bool RenderViews(cConversionComponent* component, cBlockModel* model, ViewSpriteResult* views) override
    {
        mWarmUpRunning = ConversionHeapWarmUpRunning();
        return cMarkedRenderer::RenderViews(component, model, views);
    }
    bool mWarmUpRunning = true;
};

// Its memory is never held beside a conversion's: a conversion ends it
// first, even one refused at once, long before it could have finished by
// itself. In a process of its own, where the warm-up starts.
TEST_F(ConverterCoreTest, AConversionEndsTheHeapWarmUpFirst)
{
    const std::string building = WriteBuilding("house.bld", {});
    EXPECT_TRUE(EndsWithin(std::chrono::seconds(120), [&] {
        WarmConversionHeap();
        EXPECT_EQ(Write(building, ".."), kPluginFailed);
        EXPECT_FALSE(ConversionHeapWarmUpRunning());
        cWarmUpWatch watch;
        watch.mMake = mRenderer.mMake;
        mCore->SetSpriteRenderer(&watch);
        WarmConversionHeap();
        EXPECT_EQ(Write(building, "Tower"), kPluginWritten);
        EXPECT_EQ(watch.mCalls, 1);
        EXPECT_FALSE(watch.mWarmUpRunning);
        mCore->SetSpriteRenderer(&mRenderer);
    }));
}

TEST_F(ConverterCoreTest, InitOnceShutdownAfterInitAndTheSummary)
{
    EXPECT_FALSE(mCore->Init());
    cConverterCore fresh(&mDisplay);
    EXPECT_FALSE(fresh.Shutdown());
    cWQString t1("x");
    cKXBuffer* preview = reinterpret_cast<cKXBuffer*>(0x1);
    const std::string building = WriteBuilding("house.bld", {.plotClass = 3});
    EXPECT_FALSE(fresh.GetBuildingSummary(cWQString(building), &t1, nullptr, nullptr, nullptr, nullptr, &preview,
                                          nullptr));
    EXPECT_EQ(t1.Std(), "x");
    EXPECT_EQ(preview, reinterpret_cast<cKXBuffer*>(0x1));

    uint32_t plot = 0, a = 9, b = 9;
    cWQString t2, t3;
    ASSERT_TRUE(mCore->GetBuildingSummary(cWQString(building), &t1, &t2, &t3, &a, &b, &preview, &plot));
    EXPECT_EQ(t1.Std(), "Sample house.bld");
    EXPECT_EQ(plot, 3u);
    EXPECT_EQ(a, 0xA0u);
    EXPECT_EQ(b, 7u);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->GetWidth(), 200u);
    preview->Release();
    EXPECT_TRUE(mCore->ReadBuildingInfo(cWQString(building)));
    EXPECT_FALSE(mCore->ReadBuildingInfo(cWQString(mFolder.Windows("game\\Buildings\\none.bld"))));
    EXPECT_FALSE(mCore->ReadBuildingInfo(cWQString(WriteBuilding("bare.bld", {.info = false}))));
}

}  // namespace
}  // namespace travonel_test
