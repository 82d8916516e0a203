// Registry values by one name, and the game's language from them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/registry_values.h"
#include "foundation/files/directory.h"
#include "foundation/files/path.h"
#include "foundation/text/locale_mgr.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_names.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

class RegistryValuesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Ok());
        mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("registry.ini").c_str());
    }

    // The game's key holding the given lines.
    void WriteGameKey(const std::string& lines)
    {
        mFolder.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran]\n" + lines);
    }

    cTestTempFolder mFolder;
    travonel_test::cScopedEnv mEnv;
};

TEST_F(RegistryValuesTest, TextsAndNumbersReadAsText)
{
    WriteGameKey("InstalledPath = REG_SZ:C:\\Games\\Civoran\nLanguage = REG_DWORD:3\nEmpty = REG_SZ:\n");
    cWQString value("untouched");
    ASSERT_TRUE(ReadRegistryString(kRegInstalledPath, value));
    EXPECT_EQ(value, "C:\\Games\\Civoran");
    ASSERT_TRUE(ReadRegistryString(kRegLanguage, value));
    EXPECT_EQ(value, "3");
    ASSERT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran\\Empty", value));
    EXPECT_EQ(value, "");
    cWQString folder;
    EXPECT_EQ(ReadInstalledPath(folder), "C:\\Games\\Civoran");
}

// The folder as a Linux user writes it, in UTF-8, reaches the folder on
// the host; code-page bytes, as older files hold them, read as before.
TEST_F(RegistryValuesTest, AnInstalledPathInUtf8IsTheHostsFolder)
{
    const struct {
        uint32_t codePage;
        std::string hostName;  // the folder made below the test's folder
        std::string stored;    // how the value spells that name
        std::string read;      // the name in the installed path, "" for its alias
    } cases[] = {
        {1252, "jos\xC3\xA9", "jos\xC3\xA9", "jos\xE9"},
        {1252, "jos\xC3\xA9", "jos\xE9", "jos\xE9"},  // code-page text
        {1251, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xCC\xEE\xF1\xEA\xE2\xE0"},
        {1252, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", ""},
        {932, "\xE8\xA1\xA8", "\xE8\xA1\xA8", "\x95\x5C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.stored);
        travonel_test::cScopedCodePage page(c.codePage);
        mFolder.MakeFolder(c.hostName + "/Civoran");
        plat::InvalidatePathCache();
        // The test's folder itself as the host spells it: ASCII.
        WriteGameKey("InstalledPath = REG_SZ:" + mFolder.Host(c.stored + "/Civoran") + "\n");
        cWQString folder;
        ReadInstalledPath(folder);
        const std::string name = c.read.empty() ? plat::HostNameToProgramName(c.hostName) : c.read;
        // The program's path text on drive C:, as the game stores it.
        EXPECT_EQ(folder.Std(), mFolder.Windows(name + "\\Civoran"));
        EXPECT_TRUE(WQDirectoryExists(cWQString(folder.Std() + "\\")));
    }
    // Other texts are the code page's too; a character it has no code for
    // reads as '?'.
    WriteGameKey("Text = REG_SZ:Caf\xC3\xA9 \xE2\x82\xAC \xD0\x96\n");
    cWQString text;
    ASSERT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran\\Text", text));
    EXPECT_EQ(text.Std(), "Caf\xE9 \x80 ?");
}

// A folder whose alias another entry of its folder holds as its real name
// is reached as its folder lists it, not as the other entry.
TEST_F(RegistryValuesTest, AnInstalledPathReachesItsOwnFolderBesideOneNamedLikeItsAlias)
{
    travonel_test::cScopedCodePage page(1252);
    const std::string moscow = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";
    mFolder.MakeFolder(moscow + "/Civoran");
    mFolder.Write(moscow + "/Civoran/orbz.ini", "[Options]\r\n");
    mFolder.MakeFolder(plat::HostNameToProgramName(moscow) + "/Civoran");
    plat::InvalidatePathCache();
    WriteGameKey("InstalledPath = REG_SZ:" + mFolder.Host(moscow + "/Civoran") + "\n");
    cWQString folder;
    ReadInstalledPath(folder);
    std::string host;
    ASSERT_TRUE(plat::MapPath(folder.Std(), &host)) << folder.Std();
    EXPECT_EQ(host, mFolder.Host(moscow + "/Civoran"));
    EXPECT_TRUE(WQFileExists(cWQString(folder.Std() + "\\orbz.ini")));
}

TEST_F(RegistryValuesTest, BadNamesAndMissingValuesFailAndChangeNothing)
{
    WriteGameKey("InstalledPath = REG_SZ:C:\\Games\n");
    const char* names[] = {
        "no backslash at all",
        "HKEY_LOCAL_MACHINE\\InstalledPath",  // no key path
        "hkey_local_machine\\SOFTWARE\\Ostrelle\\Quarn\\Civoran\\InstalledPath",
        "HKEY_PERFORMANCE_DATA\\SOFTWARE\\Ostrelle\\Quarn\\Civoran\\InstalledPath",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran\\Missing",
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\InstalledPath",
    };
    for (const char* name : names) {
        cWQString value("untouched");
        EXPECT_FALSE(ReadRegistryString(name, value)) << name;
        EXPECT_EQ(value, "untouched") << name;
    }
    cWQString value("untouched");
    EXPECT_FALSE(ReadRegistryString(nullptr, value));
    mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("missing.ini").c_str());
    cWQString folder("old");
    EXPECT_EQ(ReadInstalledPath(folder), "");
}

TEST_F(RegistryValuesTest, TextsBeyondTheBufferAreNotRead)
{
    WriteGameKey("Fits = REG_SZ:" + std::string(kRegistryTextLimit, 'f') + "\nLong = REG_SZ:" +
                 std::string(kRegistryTextLimit + 1, 'l') + "\n");
    cWQString value;
    EXPECT_TRUE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran\\Fits", value));
    EXPECT_EQ(value.Length(), kRegistryTextLimit);
    EXPECT_FALSE(ReadRegistryString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran\\Long", value));
}

TEST_F(RegistryValuesTest, NumbersAreAllDigitsAndSaturate)
{
    struct Case {
        const char* stored;
        bool ok;
        uint32_t expected;
    };
    const Case cases[] = {
        {"REG_DWORD:1033", true, 1033},   {"REG_SZ:3", true, 3},
        {"REG_SZ:", true, 0},             {"REG_SZ:007", true, 7},
        {"REG_SZ:4294967295", true, 0xFFFFFFFF},
        {"REG_SZ:4294967296", true, 0xFFFFFFFF},
        {"REG_SZ:99999999999999999999999", true, 0xFFFFFFFF},
        {"REG_SZ:fr", false, 0},          {"REG_SZ:-1", false, 0},
        {"REG_SZ: 3", false, 0},          {"REG_SZ:3x", false, 0},
    };
    for (const Case& c : cases) {
        WriteGameKey(std::string("Language = ") + c.stored + "\n");
        uint32_t value = 0xABCD;
        EXPECT_EQ(ReadRegistryNumber(kRegLanguage, value), c.ok) << c.stored;
        EXPECT_EQ(value, c.ok ? c.expected : 0xABCDu) << c.stored;
    }
}

TEST_F(RegistryValuesTest, TheGamesLanguageIsApplied)
{
    struct Case {
        const char* lines;
        uint32_t expected;
    };
    const Case cases[] = {
        {"Language = REG_DWORD:3\n", 3},
        // A Windows language id goes through the locale service's mapping.
        {"Language = REG_DWORD:1033\n", 1},
        {"Language = REG_DWORD:1036\n", 3},
        {"Language = REG_DWORD:1031\n", 4},
        {"Language = REG_SZ:3\n", 3},
        {"Language = REG_SZ:de\n", 4},
        {"Language = REG_SZ:FR\n", 3},
        {"Language = REG_SZ:zz\n", 1},
        {"Language = REG_DWORD:0\n", 1},
        {"", 1},
    };
    for (const Case& c : cases) {
        WriteGameKey(c.lines);
        cWQLocaleMgr locale;
        ApplyRegistryLanguage(locale);
        EXPECT_EQ(locale.GetLanguage(), c.expected) << c.lines;
    }
}

}  // namespace
