/*
 * Checks how a directory manager works out a program's module, data, plug-in and media folders,
 * using real files in a temporary folder and drives made up by the test. cTestDirManager replaces
 * the questions put to the system, such as the program file and the drive list, and leaves the
 * lookup itself to its base class, so an answer can be traced to a chosen input. The getters
 * resolve on first request and keep the result, so inputs are set before the first getter call.
 * CheckMediaDrive judges the current media root, and the drive scan calls it for its candidates.
 * Two tests call the interface tables by slot number.
 */
#include "foundation/com/dir_manager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/path.h"
#include "platform/fs/file_system.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/table_slots.h"
#include "tests/support/temp_folder.h"

using namespace travonel_test;

namespace {

// A drive as the overridden queries report it. The root may be a whole folder path, which lets a
// temporary folder stand for a disc, and type takes one of the plat::kDrive values.
struct FakeDrive {
    std::string root;
    uint32_t type;
    std::string label;
};

// Roots compare without regard to the case of the drive letter.
bool SameRoot(std::string a, std::string b)
{
    // Keeps the first-character access below off empty strings: two empty roots are equal, an
    // empty and a filled one are not.
    if (a.empty() || b.empty())
        return a == b;
    // Folds the first character and leaves the rest exact, so "C:\Tmp\" equals "c:\Tmp\" but not
    // "C:\tmp\". The cast to unsigned char is needed because std::tolower is undefined for
    // negative values.
    a[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(a[0])));
    b[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(b[0])));
    return a == b;
}

// A directory manager whose program file, drives, labels and application
// name the test chooses; records the drives it was asked to check.
class cTestDirManager : public cWQDirManager {
public:
    bool QueryModuleFileName(cWQString& out) override
    {
        // A failed query leaves the module parts at their defaults: the last row of
        // SplitsTheProgramFile expects the drive "\" and three empty strings.
        if (!mModuleOk)
            return false;
        out = cWQString(mModulePath);
        return true;
    }
    uint32_t QueryLogicalDriveStrings(uint32_t size, char* buffer) override
    {
        if (!mUseFakeDrives)
            return cWQDirManager::QueryLogicalDriveStrings(size, buffer);
        // Builds the double-null-terminated form: every root is closed by a null, and one more
        // null ends the list. "A:\" and "B:\" give 8 characters here, and the copy below adds the
        // ninth.
        std::string list;
        for (const FakeDrive& d : mDrives)
            list += d.root + '\0';
        if (list.empty())
            return 0;
        // The two return values differ by one on purpose. A missing or short buffer gets the size
        // needed with the closing null, 9 for two plain drives, while a filled one gets the length
        // without it, 8. A caller compares the result with its buffer size to tell them apart.
        if (buffer == nullptr || size < list.size() + 1)
            return static_cast<uint32_t>(list.size() + 1);
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = 0;
        return static_cast<uint32_t>(list.size());
    }
    uint32_t QueryDriveType(const char* root) override
    {
        if (!mUseFakeDrives)
            return cWQDirManager::QueryDriveType(root);
        for (const FakeDrive& d : mDrives) {
            if (SameRoot(d.root, root))
                return d.type;
        }
        // A root outside the list is answered here and not by the platform, so with fake drives on
        // the list is the complete set.
        return plat::kDriveNoRootDir;
    }
    bool QueryVolumeLabel(const cWQStringInterface& root, cWQStringInterface& out) override
    {
        // Labels are taken from mDrives even while mUseFakeDrives is off. LabelAndMarkerRule
        // depends on this: it fills the list without switching the flag. A root that is not listed
        // goes to the base class.
        for (const FakeDrive& d : mDrives) {
            if (SameRoot(d.root, root.CStr())) {
                out.AssignCString(d.label.c_str());
                return true;
            }
        }
        return cWQDirManager::QueryVolumeLabel(root, out);
    }
    // Null means that the base class answers, while an empty string is an answer in itself: an
    // application without a name.
    cWQString QueryAppName() override { return mAppName != nullptr ? cWQString(mAppName) : cWQDirManager::QueryAppName(); }
    bool CheckMediaDrive() override
    {
        // Noted before the base class decides, so refused drives are in the record too, in the
        // order they were tried.
        mChecked.push_back(mMediaDrive.Std());
        return cWQDirManager::CheckMediaDrive();
    }

    // Writes the root and nothing else, so CheckMediaDrive can be tried on one folder without any
    // drive list.
    void SetMediaRoot(const std::string& root) { mMediaDrive = cWQString(root); }
    bool MediaResolved() const { return mMediaResolved; }
    // The media members as they stand, without running the lookup.
    const char* MediaApp() const { return mMediaAppDirectory.CStr(); }
    const char* MediaData() const { return mMediaDataDirectory.CStr(); }
    const char* MediaPlugIn() const { return mMediaPlugInDirectory.CStr(); }
    void SetSearchMediaDrives(bool on) { mSearchMediaDrives = on; }
    std::string VolumeLabel() const { return mMediaVolumeLabel.Std(); }
    std::string MarkerFile() const { return mMediaMarkerFile.Std(); }
    // Names the base class explicitly to get past the override above, so mAppName has no influence
    // on the result.
    std::string QueryAppNameForTest() { return cWQDirManager::QueryAppName().Std(); }

    // The application's three setters.
    void SetDataFolder(const char* folder) { PresetDataDirectory(cWQString(folder)); }
    void SetPlugInFolder(const char* folder) { PresetPlugInDirectory(cWQString(folder)); }
    void SetModuleFolder(const char* folder) { PresetModuleDirectory(cWQString(folder)); }

    std::string mModulePath;
    bool mModuleOk = true;
    bool mUseFakeDrives = false;
    std::vector<FakeDrive> mDrives;
    const char* mAppName = nullptr;
    std::vector<std::string> mChecked;
};

class DirManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // without its folder.
        ASSERT_TRUE(tmp.Ok());
        tmp.MakeFolder("bin");
        // No Prog.exe is created, since the path alone decides the module parts. The settings file
        // that the tests write is named after it: bin/Prog.ini.
        mgr.mModulePath = tmp.Windows("bin\\Prog.exe");
    }
    std::string Bin() const { return tmp.Windows("bin\\"); }

    // Declared before mgr, so it is destroyed after it and the folder outlasts the manager.
    cTestTempFolder tmp;
    cTestDirManager mgr;
};

TEST(DirManagerModule, SplitsTheProgramFile)
{
    struct Case {
        const char* path;
        bool ok;
        const char* drive;
        const char* directory;
        const char* name;
        const char* extension;
    };
    // The extension begins at the last dot of the file name, so "archive.tar.gz" splits into
    // "archive.tar" and ".gz", while the dot in "C:\a.b\c" belongs to a folder and gives none.
    // Forward slashes separate as well: the directory keeps them, but the drive is still written
    // "C:\". A network path has no letter, and its drive is a single backslash.
    const Case cases[] = {
        {"C:\\Games\\Tool\\Prog.exe", true, "C:\\", "C:\\Games\\Tool\\", "Prog", ".exe"},
        {"c:\\prog", true, "c:\\", "c:\\", "prog", ""},
        {"C:\\a.b\\c", true, "C:\\", "C:\\a.b\\", "c", ""},
        {"C:\\dir\\archive.tar.gz", true, "C:\\", "C:\\dir\\", "archive.tar", ".gz"},
        {"C:/unix/style/app.bin", true, "C:\\", "C:/unix/style/", "app", ".bin"},
        {"\\\\server\\share\\app.exe", true, "\\", "\\\\server\\share\\", "app", ".exe"},
        {"", false, "\\", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        cTestDirManager mgr;
        mgr.mModulePath = c.path;
        mgr.mModuleOk = c.ok;
        EXPECT_STREQ(mgr.GetModuleDrive(), c.drive);
        EXPECT_STREQ(mgr.GetModuleDirectory(), c.directory);
        EXPECT_STREQ(mgr.GetModuleName(), c.name);
        EXPECT_STREQ(mgr.GetModuleExtension(), c.extension);
        // Worked out once: a later change of the program file is not seen.
        mgr.mModulePath = "C:\\other\\x.y";
        EXPECT_STREQ(mgr.GetModuleName(), c.name);
    }
}

TEST(DirManagerModule, TheRunningProgram)
{
    cWQString program;
    ASSERT_TRUE(WQGetModuleFileName(program));
    cWQString folder;
    ASSERT_TRUE(WQGetPathDirectory(program, folder));
    // The plain class and not the test one, so the real program file is queried and compared with
    // what the path helpers make of it.
    cWQDirManager mgr;
    EXPECT_EQ(std::string(mgr.GetModuleDirectory()), folder.Std());
    // This is the name of the test program itself, so renaming the build target means changing
    // this line.
    EXPECT_STREQ(mgr.GetModuleName(), "test_foundation_dir_manager");
    EXPECT_STREQ(mgr.GetModuleExtension(), "");
    EXPECT_STREQ(mgr.GetModuleDrive(), "C:\\");
}

TEST_F(DirManagerTest, FoldersFromTheSettingsFile)
{
    struct Case {
        const char* what;
        bool write;
        std::string settings;
        std::string data;    // expected; empty: the module directory
        std::string plugIn;  // expected; empty: the module directory
    };
    // Section and key names match in any case, and blanks around a value are dropped while those
    // inside stay, as in "D:\Plug In\". A relative value such as "..\rel" comes back as written,
    // with no backslash added. A key that is empty or missing falls back to the module directory.
    // The binary row passes a length because its text begins with a null, which would otherwise
    // end the string at once.
    const Case cases[] = {
        {"data only", true, "[Directories]\r\nData = C:\\Game\\Data\\\r\n", "C:\\Game\\Data\\", ""},
        {"both, any case, blanks", true, "[directories]\r\n  plugin =   D:\\Plug In\\  \r\nDATA=..\\rel\r\n", "..\\rel",
         "D:\\Plug In\\"},
        {"empty values", true, "[Directories]\r\nData =\r\nPlugIn = \r\n", "", ""},
        {"another section", true, "[Other]\r\nData = X\\\r\n[Directories]\r\n", "", ""},
        {"binary file", true, std::string("\0\xFF[Directories\0]\r\n\x01=\x02", 20), "", ""},
        {"no settings file", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one folder, so a row without a settings file has to remove the one left
        // by the row before.
        if (c.write)
            tmp.Write("bin/Prog.ini", c.settings);
        else
            std::filesystem::remove(tmp.Host("bin/Prog.ini"));
        cTestDirManager m;
        m.mModulePath = tmp.Windows("bin\\Prog.exe");
        EXPECT_EQ(std::string(m.GetDataDirectory()), c.data.empty() ? Bin() : c.data);
        EXPECT_EQ(std::string(m.GetPlugInDirectory()), c.plugIn.empty() ? Bin() : c.plugIn);
        if (c.write) {
            EXPECT_EQ(tmp.Read("bin/Prog.ini"), c.settings) << "the settings file is only read";
        }
    }
}

TEST_F(DirManagerTest, FoldersAreReadOnce)
{
    tmp.Write("bin/Prog.ini", "[Directories]\r\nData = C:\\First\\\r\n");
    EXPECT_STREQ(mgr.GetDataDirectory(), "C:\\First\\");
    // Changes Data and adds PlugIn between the requests. The old Data next to the new PlugIn shows
    // that the answer is kept per folder and that the file's text is not.
    tmp.Write("bin/Prog.ini", "[Directories]\r\nData = C:\\Second\\\r\nPlugIn = C:\\P\\\r\n");
    EXPECT_STREQ(mgr.GetDataDirectory(), "C:\\First\\");
    EXPECT_STREQ(mgr.GetPlugInDirectory(), "C:\\P\\") << "each folder is read on its own first request";
    std::filesystem::remove(tmp.Host("bin/Prog.ini"));
    EXPECT_STREQ(mgr.GetPlugInDirectory(), "C:\\P\\");
}

TEST_F(DirManagerTest, SetDataDirectory)
{
    tmp.Write("bin/Prog.ini", "[Directories]\r\nData = C:\\FromFile\\\r\n");
    // The folder is stored whether or not it exists, and the result reports just that existence.
    // The value set here also beats the Data entry in the file, which had not been read yet.
    EXPECT_FALSE(mgr.SetDataDirectory(cWQString("C:\\does\\not\\exist\\")));
    EXPECT_STREQ(mgr.GetDataDirectory(), "C:\\does\\not\\exist\\");
    tmp.MakeFolder("data");
    EXPECT_TRUE(mgr.SetDataDirectory(cWQString(tmp.Windows("data\\"))));
    EXPECT_EQ(std::string(mgr.GetDataDirectory()), tmp.Windows("data\\"));
}

TEST_F(DirManagerTest, SystemTableGoesOnWithTheManagersOwnThree)
{
    using travonel_test::CallSlot;
    // The manager is a member of the fixture and not a heap object, so this count keeps the
    // Release made through slot 3 from reaching zero. DecRef takes the last count off at the end.
    mgr.AddRef();
    void* system = travonel_test::Face(static_cast<cKXSystem*>(&mgr), kKXIIDSystem);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(CallSlot<KXSID>(system, 4), KXSID{0x2073215D});
    EXPECT_EQ(CallSlot<int32_t>(system, 6), 2000000);
    EXPECT_TRUE(CallSlot<bool>(system, 9)) << "9 Init";
    EXPECT_TRUE(CallSlot<bool>(system, 13)) << "13 Install";

    const cWQString folder(Bin());
    // The string goes in by address, which is how a reference parameter travels in a call through
    // a table.
    EXPECT_TRUE(CallSlot<bool>(system, 14, &folder)) << "14 SetDataDirectory: the folder exists";
    EXPECT_EQ(std::string(mgr.GetDataDirectory()), Bin());
    CallSlot<void>(system, 15);  // 15 ResolveModulePaths
    mgr.mModulePath = tmp.Windows("bin\\Other.exe");
    EXPECT_STREQ(mgr.GetModuleName(), "Prog") << "resolved by slot 15 before the path changed";
    mgr.SetMediaRoot("q:\\");
    // The answer is ignored. What matters is that the slot reaches the override, which shows in
    // mChecked.
    CallSlot<bool>(system, 16);  // 16 CheckMediaDrive
    EXPECT_EQ(mgr.mChecked, std::vector<std::string>{"q:\\"});

    // One count from AddRef and one left by Face make 2, and slot 3 brings it down to 1.
    EXPECT_EQ(mgr.GetRefCount(), 2u);
    EXPECT_EQ(CallSlot<uint32_t>(system, 3), 1u);
    mgr.DecRef();
}

TEST_F(DirManagerTest, DirectoryManagerTableHasItsOwnOrder)
{
    using travonel_test::CallSlot;
    mgr.AddRef();
    void* face = travonel_test::Face(static_cast<cKXSystem*>(&mgr), kWQIIDDirManager);
    ASSERT_NE(face, nullptr);
    // The same slot number means different things in the two tables: slot 4 gives the service id
    // in the system table and the module drive in this one.
    EXPECT_NE(face, travonel_test::Face(static_cast<cKXSystem*>(&mgr), kKXIIDSystem));
    // Takes back the count left by the second Face call. The sum is 1 + 2 - 1 = 2, which slot 3
    // lowers to the 1 expected further down.
    mgr.DecRef();
    const struct {
        // Slot 4 expects the first three characters of the path, such as "C:\". Slots 8 and 9
        // expect the module directory because no settings file was written.
        size_t slot;
        std::string text;
    } getters[] = {{4, tmp.Windows("bin\\").substr(0, 3)}, {5, Bin()}, {6, "Prog"}, {7, ".exe"}, {8, Bin()}, {9, Bin()}};
    for (const auto& g : getters)
        EXPECT_EQ(std::string(CallSlot<const char*>(face, g.slot)), g.text) << "slot " << g.slot;
    const std::string media[] = {mgr.GetMediaDrive(), mgr.GetMediaAppDirectory(), mgr.GetMediaDataDirectory(),
                                 mgr.GetMediaPlugInDirectory()};
    // If the drive and the application folder were the same text, swapped slots could pass
    // unnoticed in the loop below.
    EXPECT_NE(media[0], media[1]) << "the drive is told from the folders";
    // The right-hand side is a std::string, so the texts are compared and not the pointers.
    for (size_t slot = 10; slot <= 13; ++slot)
        EXPECT_EQ(CallSlot<const char*>(face, slot), media[slot - 10]) << "slot " << slot;
    EXPECT_TRUE(CallSlot<bool>(face, 15, true)) << "15 SetUseMediaSettings answers the value given";
    EXPECT_FALSE(CallSlot<bool>(face, 15, false));
    const cWQString label("DISC1"), marker("data\\mark.txt");
    CallSlot<void>(face, 16, &label);
    CallSlot<void>(face, 17, &marker);
    EXPECT_EQ(mgr.VolumeLabel(), "DISC1") << "16 SetMediaVolumeLabel";
    EXPECT_EQ(mgr.MarkerFile(), "data\\mark.txt") << "17 SetMediaMarkerFile";
    EXPECT_EQ(CallSlot<uint32_t>(face, 3), 1u) << "one count behind every table";
    mgr.DecRef();
}

TEST_F(DirManagerTest, PresetsWin)
{
    tmp.Write("bin/Prog.ini", "[Directories]\r\nData = C:\\FromFile\\\r\nPlugIn = C:\\FromFile\\Plug\\\r\n");
    // As the application does: read the module directory, then preset all three.
    EXPECT_EQ(std::string(mgr.GetModuleDirectory()), Bin());
    mgr.SetDataFolder("C:\\Game\\");
    mgr.SetPlugInFolder("C:\\Game\\");
    mgr.SetModuleFolder("C:\\Game\\");
    // With the file gone, the answers below can come from nothing but the presets.
    std::filesystem::remove(tmp.Host("bin/Prog.ini"));
    EXPECT_STREQ(mgr.GetDataDirectory(), "C:\\Game\\");
    EXPECT_STREQ(mgr.GetPlugInDirectory(), "C:\\Game\\");
    EXPECT_STREQ(mgr.GetModuleDirectory(), "C:\\Game\\");
    // Presetting replaces the directory alone. Name and extension still come from the program
    // file.
    EXPECT_STREQ(mgr.GetModuleName(), "Prog");
    EXPECT_STREQ(mgr.GetModuleExtension(), ".exe");

    // Presetting the module directory first still works the other parts out.
    cTestDirManager fresh;
    fresh.mModulePath = "C:\\x\\Tool.bin";
    fresh.SetModuleFolder("C:\\Game\\");
    // Working out the other parts must not put "C:\x\" back over the preset directory, although
    // the drive is taken from that same path.
    EXPECT_STREQ(fresh.GetModuleDirectory(), "C:\\Game\\");
    EXPECT_STREQ(fresh.GetModuleName(), "Tool");
    EXPECT_STREQ(fresh.GetModuleDrive(), "C:\\");
    // The data folder then falls back to the preset module directory.
    EXPECT_STREQ(fresh.GetDataDirectory(), "C:\\Game\\");
}

TEST_F(DirManagerTest, TheOnlyDriveHereCarriesNoMedia)
{
    tmp.Write("bin/Prog.ini", "[Directories]\r\nData = C:\\D\\\r\nPlugIn = C:\\P\\\r\n");
    mgr.SetUseMediaSettings(true);
    // Fake drives are off, so this uses the platform's own list. With no drive accepted, the media
    // drive falls back to the module drive, and the three media folders to the module, data and
    // plug-in directories.
    EXPECT_STREQ(mgr.GetMediaDrive(), "C:\\");
    EXPECT_EQ(std::string(mgr.GetMediaAppDirectory()), Bin());
    EXPECT_STREQ(mgr.GetMediaDataDirectory(), "C:\\D\\");
    EXPECT_STREQ(mgr.GetMediaPlugInDirectory(), "C:\\P\\");
    EXPECT_TRUE(mgr.mChecked.empty()) << "the fixed drive c:\\ is never a candidate";
    EXPECT_FALSE(mgr.ScanMediaDrives());
}

TEST_F(DirManagerTest, WhichDrivesAreTested)
{
    mgr.mUseFakeDrives = true;
    // One drive of every kind that matters. Fixed, remote and RAM drives are passed over, and so
    // are removable drives at A and B, which leaves D and E. The roots reach the check with a
    // lower-case letter, so "D:\" is recorded as "d:\".
    mgr.mDrives = {
        {"A:\\", plat::kDriveRemovable, ""}, {"B:\\", plat::kDriveRemovable, ""}, {"C:\\", plat::kDriveFixed, ""},
        {"D:\\", plat::kDriveCdrom, ""},     {"e:\\", plat::kDriveRemovable, ""}, {"F:\\", plat::kDriveRemote, ""},
        {"G:\\", plat::kDriveRamdisk, ""},
    };
    // No candidate holds this marker, so all are refused and the scan has to go on to the end of
    // the list.
    mgr.SetMediaMarkerFile(cWQString("marker"));
    EXPECT_FALSE(mgr.ScanMediaDrives());
    EXPECT_EQ(mgr.mChecked, (std::vector<std::string>{"d:\\", "e:\\"}));

    cTestDirManager other;
    other.mModulePath = mgr.mModulePath;
    other.mUseFakeDrives = true;
    // Sets the drive type against the letter: A is tested as a CD-ROM drive, while B, removable,
    // is still left out.
    other.mDrives = {{"A:\\", plat::kDriveCdrom, ""}, {"B:\\", plat::kDriveRemovable, ""}};
    other.SetMediaMarkerFile(cWQString("marker"));
    EXPECT_STREQ(other.GetMediaDrive(), "C:\\") << "the module drive when nothing is accepted";
    EXPECT_EQ(other.mChecked, (std::vector<std::string>{"a:\\"})) << "a CD-ROM drive at a is tested";
    EXPECT_TRUE(other.MediaResolved());
    EXPECT_STREQ(other.GetMediaDrive(), "C:\\");
    EXPECT_EQ(other.mChecked.size(), 1u) << "the lookup runs once";
}

TEST_F(DirManagerTest, AcceptedDriveFromTheScan)
{
    tmp.MakeFolder("cd/Game");
    tmp.Write("cd/Quarn.ini", "[TestApp]\r\nApp = Game\\\r\nData = Game\\Data\\\r\n");
    const std::string root = tmp.Windows("cd\\");
    mgr.mUseFakeDrives = true;
    mgr.mDrives = {{"C:\\", plat::kDriveFixed, ""}, {root, plat::kDriveCdrom, ""}};
    mgr.mAppName = "TestApp";
    mgr.SetUseMediaSettings(true);
    std::string lower = root;
    // Adding 0x20 turns an upper-case ASCII letter into its lower-case form, 'C' (0x43) into 'c'
    // (0x63). It needs a root that begins with a capital.
    lower[0] = static_cast<char>(lower[0] + 0x20);
    EXPECT_EQ(std::string(mgr.GetMediaDrive()), lower);
    EXPECT_EQ(std::string(mgr.GetMediaAppDirectory()), lower + "Game\\");
    // "Game\Data" is never created, so the folder is put together from root and value without
    // having to exist.
    EXPECT_EQ(std::string(mgr.GetMediaDataDirectory()), lower + "Game\\Data\\");
    EXPECT_STREQ(mgr.GetMediaPlugInDirectory(), "") << "a missing key keeps the earlier value";
}

TEST_F(DirManagerTest, MediaSettingsRule)
{
    tmp.MakeFolder("cd");
    const std::string root = tmp.Windows("cd\\");
    struct Case {
        const char* what;
        bool write;
        std::string quarn;
        const char* appName;
        bool accepted;
        std::string app, data, plugIn;  // media folders afterwards, relative to the root; "-": unchanged
    };
    // Acceptance hangs on Quarn.ini and a non-empty application name. A file without the
    // application's section is still accepted and simply changes no folder, as the third row
    // shows.
    const Case cases[] = {
        {"all three keys", true, "[TestApp]\r\nApp = A\\\r\nData = D\\\r\nPlugIn = P\\\r\n", "TestApp", true, "A\\", "D\\",
         "P\\"},
        {"section in other case", true, "[testapp]\r\nplugin = P\\\r\n", "TestApp", true, "-", "-", "P\\"},
        {"no section for the application", true, "[Other]\r\nApp = A\\\r\n", "TestApp", true, "-", "-", "-"},
        {"no application name", true, "[TestApp]\r\nApp = A\\\r\n", "", false, "-", "-", "-"},
        {"no Quarn.ini", false, "", "TestApp", false, "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.write)
            tmp.Write("cd/Quarn.ini", c.quarn);
        else
            std::filesystem::remove(tmp.Host("cd/Quarn.ini"));
        cTestDirManager m;
        m.mModulePath = mgr.mModulePath;
        m.mAppName = c.appName;
        m.SetUseMediaSettings(true);
        m.SetMediaRoot(root);
        EXPECT_EQ(m.CheckMediaDrive(), c.accepted);
        // A dash stands for an untouched folder, which on a new manager is the empty string. Other
        // values are expected with the root in front, its letter unchanged because the root was
        // set by hand and not by the scan.
        auto expect = [&](const std::string& want, const char* got) {
            EXPECT_EQ(std::string(got), want == "-" ? std::string() : root + want);
        };
        expect(c.app, m.MediaApp());
        expect(c.data, m.MediaData());
        expect(c.plugIn, m.MediaPlugIn());
    }
}

TEST_F(DirManagerTest, ProgramFileRule)
{
    tmp.Write("bin/Prog.ini", "[Directories]\r\nData = C:\\D\\\r\nPlugIn = C:\\P\\\r\n");
    tmp.MakeFolder("cd/setup/deeper");
    tmp.Write("cd/readme.txt", "x");
    // A near miss: the name begins like the program's but goes on, so it must not count as a
    // match.
    tmp.Write("cd/setup/prog.exe.bak", "x");
    const std::string root = tmp.Windows("cd\\");
    mgr.SetMediaRoot(root);
    EXPECT_FALSE(mgr.CheckMediaDrive()) << "no file of the program's name on the medium";
    EXPECT_STREQ(mgr.MediaApp(), "");

    // Two folders down and in capitals. The search goes through subfolders and ignores case, and
    // the folder where the file lies becomes the media application folder. Data and plug-in
    // folders still come from Prog.ini.
    tmp.Write("cd/setup/deeper/PROG.EXE", "x");
    EXPECT_TRUE(mgr.CheckMediaDrive());
    EXPECT_EQ(std::string(mgr.MediaApp()), root + "setup\\deeper\\");
    EXPECT_STREQ(mgr.MediaData(), "C:\\D\\");
    EXPECT_STREQ(mgr.MediaPlugIn(), "C:\\P\\");

    cTestDirManager off;
    off.mModulePath = mgr.mModulePath;
    off.SetSearchMediaDrives(false);
    off.SetMediaRoot(root);
    EXPECT_FALSE(off.CheckMediaDrive()) << "drive searching off refuses every drive";
    off.SetMediaRoot("");
    EXPECT_FALSE(off.CheckMediaDrive());
}

TEST_F(DirManagerTest, LabelAndMarkerRule)
{
    tmp.MakeFolder("cd/Data");
    tmp.Write("cd/Data/disc.id", "x");
    const std::string root = tmp.Windows("cd\\");
    struct Case {
        const char* what;
        const char* driveLabel;  // null: the label cannot be read
        const char* label;
        const char* marker;
        bool accepted;
        const char* folder;  // the three media folders afterwards, below the root; null: unchanged
    };
    // A label alone decides acceptance and leaves the folders as they were. A marker gives its own
    // folder to all three, spelled as in the setting: "data\DISC.ID" yields "data\" although the
    // disc has "Data". When both are set, both must hold.
    const Case cases[] = {
        {"label alone, other case", "QUARN DISC 1", "Quarn Disc 1", "", true, nullptr},
        {"label alone, different", "OTHER", "Quarn Disc 1", "", false, nullptr},
        {"label unreadable", nullptr, "Quarn Disc 1", "", false, nullptr},
        {"marker alone", "", "", "Data\\disc.id", true, "Data\\"},
        {"marker alone, any case", "", "", "data\\DISC.ID", true, "data\\"},
        {"marker missing", "", "", "Data\\other.id", false, nullptr},
        {"label and marker", "quarn disc 1", "Quarn Disc 1", "Data\\disc.id", true, "Data\\"},
        {"right label, no marker", "Quarn Disc 1", "Quarn Disc 1", "Data\\none.id", false, nullptr},
        {"wrong label, marker present", "Other", "Quarn Disc 1", "Data\\disc.id", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cTestDirManager m;
        m.mModulePath = mgr.mModulePath;
        // Without an entry the label query goes to the base class, which finds no matching label
        // for this folder.
        if (c.driveLabel != nullptr)
            m.mDrives = {{root, plat::kDriveCdrom, c.driveLabel}};
        m.SetMediaVolumeLabel(cWQString(c.label));
        m.SetMediaMarkerFile(cWQString(c.marker));
        m.SetMediaRoot(root);
        EXPECT_EQ(m.CheckMediaDrive(), c.accepted);
        const std::string folder = c.folder != nullptr ? root + c.folder : std::string();
        EXPECT_EQ(std::string(m.MediaApp()), folder);
        EXPECT_EQ(std::string(m.MediaData()), folder);
        EXPECT_EQ(std::string(m.MediaPlugIn()), folder);
    }
}

TEST(DirManagerService, InterfacesAndAccessor)
{
    cWQDirManager* mgr = new cWQDirManager();
    mgr->AddRef();
    EXPECT_EQ(mgr->GetServiceID(), KXSID{0x2073215D});
    EXPECT_EQ(mgr->GetPriority(), 2000000);
    cWQDirManagerInterface* self = nullptr;
    ASSERT_TRUE(KXQuery(mgr, kWQIIDDirManager, &self));
    EXPECT_EQ(self, static_cast<cWQDirManagerInterface*>(mgr));
    cKXSystemInterface* system = nullptr;
    ASSERT_TRUE(KXQuery(mgr, kKXIIDSystem, &system));
    cKXInterface* base = nullptr;
    ASSERT_TRUE(KXQuery(mgr, kKXIIDUnknown, &base));
    // An unknown id must fail and leave base as it was, because base is released further down.
    EXPECT_FALSE(KXQuery(mgr, KXIID{0x54B7D5}, &base));
    EXPECT_TRUE(mgr->Init());
    EXPECT_TRUE(mgr->Shutdown());
    EXPECT_TRUE(mgr->Install());
    EXPECT_TRUE(mgr->SetUseMediaSettings(true));
    EXPECT_FALSE(mgr->SetUseMediaSettings(false));
    self->Release();
    system->Release();
    base->Release();
    // The three queries added three counts and the lines above gave them back, so this drops the
    // first one and reaches zero.
    EXPECT_EQ(mgr->Release(), 0u);

    cWQDirManagerInterface* found = nullptr;
    cWQDirManagerInterface* again = nullptr;
    cWQDirManager* added = nullptr;
    std::string section;
    cFrameworkTest test([&](cTestApp& app) {
        app.mAddSystems = [&](cTestApp& a) {
            // Remembered for comparing addresses after the run, when the framework has let go of
            // the manager.
            added = new cWQDirManager();
            a.AddSystem(added);
        };
        app.mRun = [&] {
            found = KXGetDirectoryManager();
            again = KXGetDirectoryManager();
            // This manager is not registered anywhere. Its base class still finds the running
            // application's name while the framework exists.
            cTestDirManager probe;
            section = probe.QueryAppNameForTest();
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(found, added);
    EXPECT_EQ(again, found);
    EXPECT_EQ(section, "TestApp.exe") << "the media settings section is the application's name";
    // The accessor answered twice during the run, yet it must return null once the framework is
    // gone and not the earlier pointer.
    EXPECT_EQ(KXGetDirectoryManager(), nullptr);
    cTestDirManager alone;
    EXPECT_EQ(alone.QueryAppNameForTest(), "") << "no framework, no application name";
}

}  // namespace
