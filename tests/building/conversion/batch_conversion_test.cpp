// The batch conversion on the sample installation: buildings rendered by
// plot size class into one sprite file of descriptions, kept descriptions
// carried over with their sprite sets, progress reports, buildings not read
// whole left out, pictures of the same name kept apart, the previous file
// kept whole through every failure, and another program's file under a
// name the batch uses left as it is.
#include "building/conversion/batch_conversion.h"
#include "building/conversion/batch_conversion_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "building/model/image_library.h"
#include "building/conversion/registry_string.h"
#include "building/files/segment_record.h"
#include "foundation/files/path.h"
#include "foundation/text/variant.h"
#include "platform/fs/file_system.h"
#include "tests/building/converter_core_support.h"
#include "tests/building/segment_support.h"
#include "tests/resources/dat_fixture.h"
#include "tests/support/scoped_env.h"
#include "tools/sample/buildings.h"
#include "tools/sample/part_library.h"
#include "tools/sample/registry.h"
#include "windows/controls/win_msg_box.h"

namespace travonel_test {
namespace {

// What the progress commands were given, one line per report.
struct ProgressLog {
    // False makes the factory below answer null, as if no progress command could be had.
    bool available = true;
    std::vector<std::string> reports;
};
// The factory is a plain function without a context argument, so the commands write to a global;
// SetUp empties it before each test.
ProgressLog gProgress;

// Records one progress report: each parameter is added to a line of text, and Execute files that
// line. Parameters 0, 0, 292 and an empty string become the report 0 0 292 "".
class cProgressCommand final : public cKXMsgBoxCommand {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDMsgBoxCommand && iid != kKXIIDUnknown)
            return false;
        *out = static_cast<cKXMsgBoxCommand*>(this);
        AddRef();
        return true;
    }
    // The count starts at 0, not 1, so a new command belongs to nobody until its first AddRef or
    // QueryInterface.
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        if (--mRefs != 0)
            return mRefs;
        // After the delete no member may be read, so the final count is returned as a literal.
        delete this;
        return 0;
    }
    // A value of another type, or one that cannot be read, is noted as a question mark and still
    // accepted, so a wrong report shows up in the comparison and does not stop the batch.
    bool AddParameter(cWQVariant* value) override
    {
        cWQString text;
        uint32_t number = 0;
        if (!mLine.empty())
            mLine += ' ';
        if (value->GetType() == kWQVarString && value->GetString(text))
            mLine += "\"" + text.Std() + "\"";
        else if (value->GetType() == kWQVarU32 && value->GetValue(number))
            mLine += std::to_string(number);
        else
            mLine += "?";
        return true;
    }
    bool GetResult(cWQVariant*) override { return false; }
    bool Execute() override
    {
        gProgress.reports.push_back(mLine);
        return true;
    }

private:
    uint32_t mRefs = 0;
    std::string mLine;
};

cKXInterface* MakeProgressCommand()
{
    return gProgress.available ? new cProgressCommand() : nullptr;
}

// Notes the order in which buildings are rendered.
class cRecordingBatch : public cBatchConversion {
public:
    using cBatchConversion::cBatchConversion;
    bool RenderBuildingToSet(cBuildingFile* file, const cWQStringInterface* path) override
    {
        // The path is copied and noted before the base class renders, so the list also holds
        // buildings that later fail and get no description.
        rendered.push_back(cWQString(*path).Std());
        return cBatchConversion::RenderBuildingToSet(file, path);
    }
    std::vector<std::string> rendered;
};

std::map<uint32_t, int> CountByType(const std::vector<DatEntry>& entries)
{
    std::map<uint32_t, int> counts;
    for (const DatEntry& e : entries)
        ++counts[e.type];
    return counts;
}

// Puts a whole sample installation, its buildings and a registry file into a temporary folder and
// runs real batches on it. Host paths serve std::filesystem and the reading helpers; the batch
// itself takes Windows paths, so the same file has both a Target and a TargetHost.
class BatchConversionTest : public ConverterCoreTest {
protected:
    void SetUp() override
    {
        ConverterCoreTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteSampleInstallation(mFolder.Host(), &error)) << error;
        ASSERT_TRUE(WriteSampleBuildings(mFolder.Host(), &error)) << error;
        ASSERT_TRUE(WriteSampleRegistry(mFolder.Host("registry.ini"), mFolder.Host(), &error)) << error;
        mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("registry.ini").c_str());
        // The backup of a previous target goes to Res/DV; without that folder a run over an
        // existing target fails, as a test below shows.
        mFolder.MakeFolder("Res/DV");
        mFolder.MakeFolder("out");
        // The class registration outlives a single test, so it is done once per process, while the
        // progress log is emptied for each test.
        static bool registered = false;
        if (!registered) {
            GetAppCOMDirector()->AddClass(kBatchProgressClass, &MakeProgressCommand, 1);
            registered = true;
        }
        gProgress = ProgressLog();
        mComponent = mCore->GetComponent();
    }
    std::string Building(const std::string& name) const { return mFolder.Windows("Buildings\\" + name); }
    std::string Target() const { return mFolder.Windows("out\\Rendered.IXF"); }
    std::string TargetHost() const { return mFolder.Host("out/Rendered.IXF"); }
    std::string BackupHost() const { return mFolder.Host("Res/DV/RenderedBuildingsBackup.IXF"); }
    std::vector<DatEntry> TargetIndex() const
    {
        auto index = ReadDatIndex(ReadHostFile(TargetHost()));
        EXPECT_TRUE(index.has_value());
        return index.value_or(std::vector<DatEntry>{});
    }
    bool Run(cBatchConversion& batch, const std::vector<const char*>& buildings,
             const std::vector<cKXResKey>& kept = {})
    {
        return batch.Run(cWQString(Target()), static_cast<uint32_t>(buildings.size()), buildings.data(),
                         static_cast<uint32_t>(kept.size()), kept.data());
    }
    // Files of the output folder, by name.
    std::set<std::string> OutFiles() const
    {
        // Working files left beside the target would show up here too, which is why several tests
        // compare the whole set of names.
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.Host("out")))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Renders plain_class1 into the target; answers its description key.
    cKXResKey RenderOne()
    {
        // Makes the previous file that later runs replace or copy from. It runs a full batch of
        // its own, so its progress reports land in the log too, and a test that checks reports
        // must reset the log afterwards.
        const std::string path = Building("plain_class1.bld");
        cBatchConversion batch(*mComponent, false, 0);
        EXPECT_TRUE(Run(batch, {path.c_str()}));
        for (const DatEntry& e : TargetIndex())
            if (e.type == kBuildingDescriptionRecordType)
                return {e.type, e.group, e.instance};
        ADD_FAILURE() << "no description";
        return {};
    }

    cScopedEnv mEnv;
    cConversionComponent* mComponent = nullptr;
};

TEST_F(BatchConversionTest, BuildingsRenderByPlotClassInTheirGivenOrder)
{
    // A class-0 copy of a building is read but never rendered.
    const std::string zero = mFolder.Host("Buildings/zero.bld");
    std::filesystem::copy_file(mFolder.Host("Buildings/plain_class1.bld"), zero);
    {
        cKXCounted<cBuildingFile> file(new cBuildingFile(&mDisplay));
        ASSERT_TRUE(file->OpenExisting(cWQString(Building("zero.bld"))));
        cBuildingInfo info;
        ASSERT_TRUE(file->ReadInfo(kBuildingInfoKey, &info));
        info.SetLotSize(0);
        ASSERT_TRUE(file->WriteInfo(kBuildingInfoKey, &info));
        file->Close();
    }
    const std::string c3a = Building("textured_class3.bld"), c1 = Building("plain_class1.bld"),
                      c3b = Building("plain_class3.bld"), missing = Building("missing.bld"),
                      c0 = Building("zero.bld");
    cRecordingBatch batch(*mComponent, false, 0);
    // A null entry, a missing file and a class-0 building are passed over without failing the run.
    // All six entries, these three included, still count towards the progress total.
    ASSERT_TRUE(Run(batch, {c3a.c_str(), nullptr, c1.c_str(), missing.c_str(), c0.c_str(), c3b.c_str()}));
    // Classes come in rising order, and within class 3 the order given is kept: c3a before c3b.
    EXPECT_EQ(batch.rendered, (std::vector<std::string>{c1, c3a, c3b}));

    const std::vector<DatEntry> index = TargetIndex();
    std::map<uint32_t, int> counts = CountByType(index);
    EXPECT_EQ(counts[kBuildingDescriptionRecordType], 3);
    EXPECT_EQ(counts[kSpriteSetRecordType], 3);
    EXPECT_EQ(counts[kSpriteImageRecordType], 48);
    EXPECT_EQ(counts[kSpriteImageInfoRecordType], 48);
    std::multiset<int> plotSizes;
    for (const DatEntry& e : index)
        if (e.type == kBuildingDescriptionRecordType) {
            ASSERT_FALSE(e.data.empty());
            // The record starts with one byte of plot size, then a 12-byte key whose first
            // little-endian word is the type; hence at least 1 + 12 = 13 bytes.
            plotSizes.insert(static_cast<uint8_t>(e.data[0]));
            // The description names its sprite set under its own key.
            ASSERT_GE(e.data.size(), 13u);
            EXPECT_EQ(KXLoadLE32(reinterpret_cast<const uint8_t*>(e.data.data()) + 1), kSpriteSetRecordType);
        }
    EXPECT_EQ(plotSizes, (std::multiset<int>{1, 3, 3}));

    // Six buildings given: 6 x 32 + 100; classes 1 to 5 each move it on by 16.
    EXPECT_EQ(gProgress.reports, (std::vector<std::string>{"0 0 292 \"\"", "1 0", "1 100", "1 116", "1 132",
                                                           "1 148", "1 164", "1 180", "2"}));
    // Mode 0 ends with the component shut down; nothing is left beside the target.
    EXPECT_FALSE(mComponent->IsConfigLoaded());
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"Rendered.IXF"}));
    EXPECT_FALSE(std::filesystem::exists(BackupHost()));
}

TEST_F(BatchConversionTest, ABuildingWhoseModelWasNotReadWholeIsLeftOut)
{
    // The records of a good building with a model record the reader skips
    // (a version it does not know): its info is read, its model is empty.
    constexpr cKXResKey kModelKey{kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance};
    std::string info, preview;
    {
        cKXCounted<cBuildingFile> file(new cBuildingFile(&mDisplay));
        ASSERT_TRUE(file->OpenExisting(cWQString(Building("plain_class1.bld"))));
        info = ReadWholeRecord(*file.Get(), kBuildingInfoKey).value_or("");
        preview = ReadWholeRecord(*file.Get(), kBuildingPreviewKey).value_or("");
        file->Close();
    }
    // Without a readable info record the building would be left out for the wrong reason, so the
    // test stops here if the source gave none.
    ASSERT_FALSE(info.empty());
    mFolder.Write("Buildings/unread.bld", MakeDatFile({{kModelKey, std::string(1, '\x09')},
                                                       {kBuildingInfoKey, info},
                                                       {kBuildingPreviewKey, preview}}));
    // A texture list whose entry 0 cannot be read loses the walls' texture;
    // one that counts more entries than it stores loses only unused slots.
    const std::string own = Building("own.bld"), cut = Building("cut.bld"), counted = Building("counted.bld");
    WriteOwnPictureBuilding(own, true);
    CopyWithDamagedTextureList(mFolder.Host("Buildings/own.bld"), mFolder.Host("Buildings/cut.bld"),
                               eListDamage::kEntry0NameLength);
    CopyWithDamagedTextureList(mFolder.Host("Buildings/own.bld"), mFolder.Host("Buildings/counted.bld"),
                               eListDamage::kEntryCount);
    const std::string unread = Building("unread.bld"), good = Building("plain_class3.bld");
    cRecordingBatch batch(*mComponent, false, 0);
    ASSERT_TRUE(Run(batch, {unread.c_str(), cut.c_str(), counted.c_str(), good.c_str()}));
    // All four are handed to rendering; the two with an unread model or a lost texture are dropped
    // after that, and the run still succeeds. What remains is counted.bld and the good building,
    // so 2 descriptions and 2 * 16 = 32 images.
    EXPECT_EQ(batch.rendered, (std::vector<std::string>{unread, cut, counted, good}));
    std::map<uint32_t, int> counts = CountByType(TargetIndex());
    EXPECT_EQ(counts[kBuildingDescriptionRecordType], 2);
    EXPECT_EQ(counts[kSpriteSetRecordType], 2);
    EXPECT_EQ(counts[kSpriteImageRecordType], 32);
}

TEST_F(BatchConversionTest, EachBuildingWearsItsOwnPictureOfASharedName)
{
    const std::string a = Building("a.bld"), b = Building("b.bld");
    // Both files carry a picture called myface.bmp with different colours. Rendering them
    // alternately shows whether a picture is looked up by its name alone: then B would wear A's
    // colours, or the second A would wear B's.
    WriteOwnPictureBuilding(a, true, "myface.bmp", 0xFFC02010u, 0xFF1040E0u);
    WriteOwnPictureBuilding(b, true, "myface.bmp", 0xFF20E040u, 0xFFF0F0F0u);
    cBatchConversion batch(*mComponent, false, 0);
    ASSERT_TRUE(Run(batch, {a.c_str(), b.c_str(), a.c_str(), b.c_str()}));
    // Each building's sixteen images share its sprite group; the buildings
    // in the order written.
    std::map<uint32_t, std::pair<uint32_t, std::string>> byGroup;  // group -> first offset, images
    for (const DatEntry& e : TargetIndex()) {
        if (e.type != kSpriteImageRecordType)
            continue;
        // try_emplace adds a group once; the lines after it lower the group's offset to the least
        // one seen and append the image bytes in index order.
        auto [it, added] = byGroup.try_emplace(e.group, e.offset, std::string());
        it->second.first = std::min(it->second.first, e.offset);
        it->second.second += e.data;
    }
    std::vector<std::pair<uint32_t, std::string>> sets;
    for (const auto& [group, set] : byGroup)
        sets.push_back(set);
    // The pair's first member is the offset, so sorting puts the sets in the order they were
    // written: a, b, a, b.
    std::sort(sets.begin(), sets.end());
    ASSERT_EQ(sets.size(), 4u);
    // The strings are compared inside EXPECT_FALSE and EXPECT_TRUE, so a failure prints the
    // message and not all the image bytes.
    EXPECT_FALSE(sets[0].second == sets[1].second) << "B wears its own picture";
    EXPECT_TRUE(sets[2].second == sets[0].second) << "A again wears A's picture";
    EXPECT_TRUE(sets[3].second == sets[1].second);
}

TEST_F(BatchConversionTest, DescriptionsHoldTheInfosTextsInTheirOrder)
{
    // The model keeps the info's first two texts crossed over; the
    // description stores them as the info has them.
    const std::string path =
        WriteBuilding("texts.bld", {.plotClass = 1, .text2 = "second", .text3 = "third", .registration = "code"});
    cBatchConversion batch(*mComponent, false, 0);
    ASSERT_TRUE(Run(batch, {path.c_str()}));
    std::string description;
    for (const DatEntry& e : TargetIndex())
        if (e.type == kBuildingDescriptionRecordType)
            description = e.data;
    // Builds a text as the record stores it, a 32-bit little-endian length and then the
    // characters: code becomes 4, 0, 0, 0 and its four letters.
    const auto text = [](const std::string& t) {
        std::string s(4, '\0');
        KXStoreLE32(reinterpret_cast<uint8_t*>(s.data()), static_cast<uint32_t>(t.size()));
        return s + t;
    };
    ASSERT_GE(description.size(), 13u);
    // The texts start after the 13 bytes of plot size and sprite set key and end before the last 4
    // bytes, which this check leaves out. With lengths 16, 6, 5 and 4 they take 4 * 4 + 31 = 47
    // bytes.
    EXPECT_EQ(description.substr(13, description.size() - 13 - 4),
              text("Sample texts.bld") + text("second") + text("third") + text("code"));
}

TEST_F(BatchConversionTest, KeptDescriptionsComeOverWithTheirSpriteSets)
{
    const cKXResKey kept = RenderOne();
    const std::vector<DatEntry> before = TargetIndex();
    ASSERT_EQ(before.size(), 1u + 1u + 16u + 16u);
    gProgress = ProgressLog();

    // A key the old file does not hold is passed over.
    cBatchConversion batch(*mComponent, false, 0);
    // No building is given, so whatever the new file holds was copied. Two keys are listed and
    // only one exists, yet the reported position moves on by 50 twice before it ends at 200.
    ASSERT_TRUE(Run(batch, {}, {kept, {kBuildingDescriptionRecordType, 1, 2}}));
    const std::vector<DatEntry> after = TargetIndex();
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::string> old;
    for (const DatEntry& e : before)
        old[{e.type, e.group, e.instance}] = e.data;
    ASSERT_EQ(after.size(), before.size());
    for (const DatEntry& e : after) {
        const auto found = old.find({e.type, e.group, e.instance});
        ASSERT_NE(found, old.end()) << std::hex << e.type << " " << e.instance;
        EXPECT_EQ(e.data, found->second) << std::hex << e.type << " " << e.instance;
    }
    EXPECT_EQ(gProgress.reports, (std::vector<std::string>{"0 0 200 \"\"", "1 0", "1 50", "1 100", "1 200", "2"}));
    EXPECT_FALSE(std::filesystem::exists(BackupHost()));
}

TEST_F(BatchConversionTest, ABatchOfNothingRemovesTargetAndBackup)
{
    RenderOne();
    gProgress = ProgressLog();
    // Nothing to render and nothing to keep counts as success: the target is deleted, and so is a
    // backup that an earlier run left behind.
    mFolder.Write("Res/DV/RenderedBuildingsBackup.IXF", "stale");
    cBatchConversion batch(*mComponent, false, 0);
    ASSERT_TRUE(Run(batch, {}));
    EXPECT_TRUE(OutFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(BackupHost()));
    EXPECT_EQ(gProgress.reports, (std::vector<std::string>{"0 0 0 \"\"", "1 0", "2"}));
}

TEST_F(BatchConversionTest, AReadOnlyTargetIsMadeWritableAndReplaced)
{
    RenderOne();
    ASSERT_TRUE(WQFileSetAttributes(cWQString(Target()), kWQAttributeReadOnly, true));
    // A fresh log also sets available back to true, so the factory can be switched off only after
    // this line.
    gProgress = ProgressLog();
    gProgress.available = false;  // no progress class: the batch goes on
    const std::string path = Building("plain_class2.bld");
    cBatchConversion batch(*mComponent, false, 0);
    ASSERT_TRUE(Run(batch, {path.c_str()}));
    std::map<uint32_t, int> counts = CountByType(TargetIndex());
    // One description only: the previous building was not named as kept, so it does not come over.
    EXPECT_EQ(counts[kBuildingDescriptionRecordType], 1);
    EXPECT_EQ(counts[kSpriteImageRecordType], 16);
    EXPECT_TRUE(gProgress.reports.empty());
}

TEST_F(BatchConversionTest, EveryFailureLeavesThePreviousFileWhole)
{
    struct Case {
        const char* name;
        std::function<void(cTestTempFolder&)> arrange;
    };
    const Case cases[] = {
        {"backup folder missing", [](cTestTempFolder& f) { std::filesystem::remove_all(f.Host("Res")); }},
        {"previous file unreadable", [](cTestTempFolder& f) { f.Write("out/Rendered.IXF", "not a set"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderOne();
        c.arrange(mFolder);
        // Read after the arranging, because in the second case the damaged file is itself the
        // previous one and must survive byte for byte.
        const std::string previous = ReadHostFile(TargetHost());
        const std::string path = Building("plain_class2.bld");
        cBatchConversion batch(*mComponent, false, 0);
        EXPECT_FALSE(Run(batch, {path.c_str()}));
        EXPECT_EQ(ReadHostFile(TargetHost()), previous);
        EXPECT_EQ(OutFiles(), (std::set<std::string>{"Rendered.IXF"}));
        // Puts back what the first case removed; the next RenderOne needs the folder for its own
        // backup.
        mFolder.MakeFolder("Res/DV");
    }
    // A target in a folder that does not exist: nothing is made anywhere.
    const std::string path = Building("plain_class1.bld");
    const char* buildings[] = {path.c_str()};
    cBatchConversion batch(*mComponent, false, 0);
    EXPECT_FALSE(batch.Run(cWQString(mFolder.Windows("nowhere\\Rendered.IXF")), 1, buildings, 0, nullptr));
    EXPECT_FALSE(std::filesystem::exists(mFolder.Host("nowhere")));
}

// Looks at the target while the batch renders and can hold it open there
// without delete sharing, so that the final rename fails.
class cTargetWatchingBatch : public cBatchConversion {
public:
    cTargetWatchingBatch(cConversionComponent& component, std::string targetHost, std::string target, bool hold)
        : cBatchConversion(component, false, 0), mTargetHost(std::move(targetHost)), mTarget(std::move(target)),
          mHold(hold)
    {
    }
    // The handle stays open until the batch is destroyed, so it still blocks the rename at the end
    // of Run and is closed before the next pass begins.
    ~cTargetWatchingBatch() override
    {
        if (mHolder != plat::kInvalidFileHandle)
            plat::CloseHandle(mHolder);
    }
    bool RenderBuildingToSet(cBuildingFile* file, const cWQStringInterface* path) override
    {
        seenWhileRendering = ReadHostFile(mTargetHost);
        // The file is opened once. Read and write sharing let the batch and the test go on reading
        // it, but a rename over it needs delete sharing, which is not granted.
        if (mHold && mHolder == plat::kInvalidFileHandle)
            mHolder = plat::CreateFile(mTarget.c_str(), plat::kAccessRead, plat::kShareRead | plat::kShareWrite,
                                       plat::kOpenExisting, 0);
        return cBatchConversion::RenderBuildingToSet(file, path);
    }
    std::string seenWhileRendering;

private:
    std::string mTargetHost, mTarget;
    bool mHold;
    plat::FileHandle mHolder = plat::kInvalidFileHandle;
};

TEST_F(BatchConversionTest, TheTargetChangesOnlyByTheFinalRename)
{
    const std::string path = Building("plain_class2.bld");
    for (bool renameFails : {false, true}) {
        SCOPED_TRACE(renameFails ? "rename fails" : "rename succeeds");
        RenderOne();
        const std::string previous = ReadHostFile(TargetHost());
        cTargetWatchingBatch batch(*mComponent, TargetHost(), Target(), renameFails);
        EXPECT_EQ(Run(batch, {path.c_str()}), !renameFails);
        // The target still has its old bytes during rendering, so the new set must be built under
        // another name.
        EXPECT_EQ(batch.seenWhileRendering, previous);
        if (renameFails) {
            // The previous file and its backup are both still there.
            EXPECT_EQ(ReadHostFile(TargetHost()), previous);
            EXPECT_EQ(ReadHostFile(BackupHost()), previous);
            EXPECT_EQ(OutFiles(), (std::set<std::string>{"Rendered.IXF"}));
        } else {
            EXPECT_NE(ReadHostFile(TargetHost()), previous);
            EXPECT_FALSE(std::filesystem::exists(BackupHost()));
        }
    }
}

// Another program acts on a name the batch uses at one of its steps: it
// renames a file of its own (a set that lacks the kept description) over
// the name, or writes into the file there. What it put there stays byte
// for byte; the target is either the previous file or the whole new set
// made from the previous file's copy.
TEST_F(BatchConversionTest, AnotherProgramsFileUnderANameTheBatchUsesStaysAsItIs)
{
    // Renaming puts a different file under the name, while writing keeps the same file and changes
    // its contents; the batch has to notice both.
    enum class eAct : uint8_t { kRenameOver, kWriteInto };
    enum class eBackup : uint8_t { kNone, kTheirs, kPrevious };
    const struct {
        const char* what;
        eBatchStep step;
        bool staleBackup;  // a backup an earlier run left behind
        eAct act;
        bool succeeds;
        eBackup backup;  // what stands under the backup's name afterwards
    } cases[] = {
        {"over the old backup before its removal", eBatchStep::kBackupFound, true, eAct::kRenameOver, false,
         eBackup::kTheirs},
        {"over the backup before it is read", eBatchStep::kBackupCopied, false, eAct::kRenameOver, false,
         eBackup::kTheirs},
        {"into the backup before it is read", eBatchStep::kBackupCopied, false, eAct::kWriteInto, false,
         eBackup::kTheirs},
        {"under the new file's name before it is made", eBatchStep::kStagingNamed, false, eAct::kRenameOver, true,
         eBackup::kNone},
        {"over the new file before the target is replaced", eBatchStep::kSetsWritten, false, eAct::kRenameOver,
         false, eBackup::kPrevious},
    };
    // This is a valid set, so a batch that took it for its backup could open it without an error
    // and would merely not find the kept description.
    const std::string theirs =
        MakeDatFile({{cKXResKey{kBuildingDescriptionRecordType, 7, 7}, std::string("their record")}});
    const std::string path = Building("plain_class2.bld");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may leave the other program's file in the output folder or under the backup's
        // name, so both are cleared before the next one.
        std::filesystem::remove_all(mFolder.Host("out"));
        mFolder.MakeFolder("out");
        std::filesystem::remove(BackupHost());
        const cKXResKey kept = RenderOne();
        const std::string previous = ReadHostFile(TargetHost());
        if (c.staleBackup)
            mFolder.Write("Res/DV/RenderedBuildingsBackup.IXF", "stale");
        // Where the other program acted, on the host, and what it left there.
        std::string where, left;
        // The hook acts once, at the chosen step. It takes the new file's name from the path it is
        // given, because the test does not know that name beforehand; the backup's name is fixed.
        SetBatchStepHook([&](eBatchStep step, std::string_view windowsPath) {
            if (step != c.step || !where.empty())
                return;
            const std::string name(windowsPath.substr(windowsPath.rfind('\\') + 1));
            where = step == eBatchStep::kStagingNamed || step == eBatchStep::kSetsWritten
                        ? mFolder.Host("out/" + name)
                        : BackupHost();
            if (c.act == eAct::kRenameOver) {
                mFolder.Write("theirs.tmp", theirs);
                std::filesystem::rename(mFolder.Host("theirs.tmp"), where);
            } else {
                // The temporary stream is closed at the end of the statement, so the read below
                // sees the added bytes.
                std::ofstream(where, std::ios::binary | std::ios::app) << "their tail";
            }
            left = ReadHostFile(where);
        });
        cBatchConversion batch(*mComponent, false, 0);
        const bool ran = Run(batch, {path.c_str()}, {kept});
        // The hook refers to local variables, so it is removed before the first ASSERT that could
        // leave the test.
        SetBatchStepHook(nullptr);
        ASSERT_FALSE(where.empty()) << "the step was never reached";
        EXPECT_EQ(ran, c.succeeds);
        EXPECT_TRUE(ReadHostFile(where) == left) << "their file was changed";
        std::set<std::string> outFiles{"Rendered.IXF"};
        // If the other program used the new file's name, its file stays beside the target; a
        // working file of the batch's own must not.
        if (where != BackupHost())
            outFiles.insert(std::filesystem::path(where).filename().string());
        EXPECT_EQ(OutFiles(), outFiles);
        if (c.succeeds) {
            // The kept description came from the copy of the previous file.
            std::map<uint32_t, int> counts = CountByType(TargetIndex());
            EXPECT_EQ(counts[kBuildingDescriptionRecordType], 2);
            EXPECT_EQ(counts[kSpriteImageRecordType], 32);
        } else {
            EXPECT_TRUE(ReadHostFile(TargetHost()) == previous) << "the target was changed";
        }
        // The backup goes after success. When the target could not be replaced it is still the
        // copy of the previous file, unless the other program put its own there.
        switch (c.backup) {
        case eBackup::kNone: EXPECT_FALSE(std::filesystem::exists(BackupHost())); break;
        case eBackup::kTheirs: EXPECT_TRUE(ReadHostFile(BackupHost()) == left) << "not their backup"; break;
        case eBackup::kPrevious: EXPECT_TRUE(ReadHostFile(BackupHost()) == previous) << "not our backup"; break;
        }
    }
}

// Once the target is replaced, the backup this run copied goes, and only
// that file: one another program renamed over it stays.
TEST_F(BatchConversionTest, OnlyTheBackupThisRunCopiedIsRemoved)
{
    RenderOne();
    const std::string theirs = "their backup";
    bool acted = false;
    SetBatchStepHook([&](eBatchStep step, std::string_view) {
        // The exchange is reached only at the right step, so earlier steps leave acted false; from
        // then on it answers true and the hook does nothing more.
        if (step != eBatchStep::kSetsWritten || std::exchange(acted, true))
            return;
        mFolder.Write("theirs.tmp", theirs);
        std::filesystem::rename(mFolder.Host("theirs.tmp"), BackupHost());
    });
    const std::string path = Building("plain_class2.bld");
    cBatchConversion batch(*mComponent, false, 0);
    const bool ran = Run(batch, {path.c_str()});
    SetBatchStepHook(nullptr);
    ASSERT_TRUE(acted);
    // The sets are already written at that step, so swapping the backup no longer affects the
    // result; only its removal is at stake.
    EXPECT_TRUE(ran);
    EXPECT_EQ(CountByType(TargetIndex())[kBuildingDescriptionRecordType], 1);
    EXPECT_EQ(ReadHostFile(BackupHost()), theirs);
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"Rendered.IXF"}));
}

TEST_F(BatchConversionTest, TheFlaggedBatchKeepsTheConfigurationAndTheFlag)
{
    const std::string path = Building("plain_class1.bld");
    const char* buildings[] = {path.c_str()};
    // Target() returns a temporary, whose text lives until the call ends. The flagged form leaves
    // the component loaded, and the plain call after it works on that loaded component and then
    // shuts it down.
    ASSERT_TRUE(mComponent->ConvertBatchFlagged(Target().c_str(), 1, buildings, 0, nullptr));
    EXPECT_TRUE(mComponent->IsConfigLoaded());
    EXPECT_EQ(CountByType(TargetIndex())[kBuildingDescriptionRecordType], 1);
    ASSERT_TRUE(mComponent->ConvertBatch(Target().c_str(), 1, buildings, 0, nullptr));
    EXPECT_FALSE(mComponent->IsConfigLoaded());
    EXPECT_FALSE(mComponent->ConvertBatch(nullptr, 0, nullptr, 0, nullptr));
}

// Records of every length around the piece size copy byte for byte; a
// missing source stores nothing.
TEST_F(BatchConversionTest, CopyRecordMovesWholeRecordsInPieces)
{
    cKXCounted<cBuildingFile> fromFile(new cBuildingFile(&mDisplay)), toFile(new cBuildingFile(&mDisplay));
    cBuildingFile& from = *fromFile.Get();
    cBuildingFile& to = *toFile.Get();
    ASSERT_TRUE(from.Create(cWQString(mFolder.Windows("from.DAT"))));
    ASSERT_TRUE(to.Create(cWQString(mFolder.Windows("to.DAT"))));
    // The lengths lie on both sides of one piece and include an empty record; three pieces and 17
    // bytes need three full rounds and a short last one.
    const uint32_t sizes[] = {0, 1, kRecordCopyPiece - 1, kRecordCopyPiece, kRecordCopyPiece + 1,
                              3 * kRecordCopyPiece + 17};
    for (uint32_t size : sizes) {
        std::string bytes(size, '\0');
        // The content depends on position and length, modulo 256: the one-byte record holds the
        // value 1.
        for (uint32_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + size);
        const cKXResKey key{0x1234, 5, size};
        {
            // The inner block closes the record before it is copied. Commit comes after the write;
            // a length of 0 has no bytes to write but is still committed.
            cSegmentRecord record(&from, key, cSegmentRecord::Mode::kCreate);
            ASSERT_TRUE(record);
            ASSERT_TRUE(size == 0 || record->Write(bytes.data(), size));
            ASSERT_TRUE(record.Commit());
        }
        // The copy gets another type and group, so reading it back also shows that the
        // destination's key is used.
        const cKXResKey copy{0x4321, 6, size};
        ASSERT_TRUE(cBatchConversion::CopyRecord(&from, key, &to, copy)) << size;
        cSegmentRecord back(&to, copy, cSegmentRecord::Mode::kRead);
        ASSERT_TRUE(back);
        uint32_t got = 0;
        ASSERT_TRUE(back->GetSize(&got));
        ASSERT_EQ(got, size);
        std::string read(size, '\0');
        ASSERT_TRUE(size == 0 || back->Read(read.data(), size));
        EXPECT_EQ(read, bytes) << size;
    }
    // A missing or null source answers false, and the failed copy may not leave an empty record
    // behind in the destination.
    EXPECT_FALSE(cBatchConversion::CopyRecord(&from, {9, 9, 9}, &to, {9, 9, 9}));
    const cKXResKey absent{9, 9, 9};
    EXPECT_FALSE(to.RecordExists(&absent));
    EXPECT_FALSE(cBatchConversion::CopyRecord(nullptr, {9, 9, 9}, &to, {9, 9, 9}));
    from.Close();
    to.Close();
}

}  // namespace
}  // namespace travonel_test
