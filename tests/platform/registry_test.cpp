// The registry file: sections, typed values, matching rules and bad lines.
#include "platform/registry/registry.h"

#include "platform/fs/host_names.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/bounded_child.h"
#include "tests/support/sanitizer.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using travonel_test::kAddressSanitizer;

using plat::ReadRegistryValue;
using plat::RegistryType;
using plat::RegistryValue;

// Each test writes its own registry file into a temporary folder, points TRAVONEL_REGISTRY at it
// and reads through the public call. Some tests then set other variables through mEnv, because the
// file's location is itself under test.
class RegistryTest : public testing::Test
{
protected:
    // The stream is a temporary, so the file is flushed and closed at the end of that statement,
    // before a test can read it. Opening it truncates, so a second call in the same test replaces
    // the whole file, which the tables that write once per row rely on.
    void Write(const std::string &text)
    {
        std::ofstream(mPath, std::ios::binary) << text;
        mEnv.Set("TRAVONEL_REGISTRY", mPath.c_str());
    }
    bool Read(const char *hive, const char *key, const char *name, RegistryValue *out)
    {
        return ReadRegistryValue(hive, key, name, out);
    }

    // Declared first because mPath is built from it, and members are initialised in order of
    // declaration. They are destroyed in reverse order, so the folder also outlives the
    // environment settings that point into it.
    cTestTempFolder mFolder;
    std::string mPath = mFolder.Host("registry.ini");
    travonel_test::cScopedEnv mEnv;
};

// Each line varies one thing: a comment, a value that ends in a backslash followed by CRLF, an
// equals sign without blanks, a hexadecimal number and an empty string. Language stands under two
// hives with different types, and the last hive merely begins with the name of another, so a
// prefix match would find Other in the wrong place.
const char kSample[] = "; written by a test\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\n"
                       "InstalledPath = REG_SZ:C:\\Games\\Game\\\r\n"
                       "Language = REG_DWORD:3\n"
                       "Mask=REG_DWORD:0x1F\n"
                       "Empty = REG_SZ:\n"
                       "[HKEY_CURRENT_USER\\Software\\Maker\\Game]\n"
                       "Language = REG_SZ:de\n"
                       "[HKEY_LOCAL_MACHINE_X\\SOFTWARE\\Maker\\Game]\n"
                       "Other = REG_SZ:not this hive\n";

TEST_F(RegistryTest, FindsValuesByTheMatchingRules)
{
    Write(kSample);
    // For a number the expected text is empty, and for a string the expected number is 0, so the
    // field a type does not use is checked too. Rows with found false carry only placeholders in
    // the last three fields.
    struct Case {
        const char *hive;
        const char *key;
        const char *name;
        bool found;
        RegistryType type;
        const char *text;
        uint32_t number;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "InstalledPath", true,
         RegistryType::kString, "C:\\Games\\Game\\", 0},
        // Key paths and names ignore case; a trailing separator names the same key.
        {"HKEY_LOCAL_MACHINE", "Software\\maker\\GAME\\", "installedpath", true,
         RegistryType::kString, "C:\\Games\\Game\\", 0},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Language", true, RegistryType::kDword, "",
         3},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Mask", true, RegistryType::kDword, "",
         0x1F},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Empty", true, RegistryType::kString, "",
         0},
        {"HKEY_CURRENT_USER", "Software\\Maker\\Game", "Language", true, RegistryType::kString,
         "de", 0},
        // Hive names match exactly.
        {"hkey_local_machine", "SOFTWARE\\Maker\\Game", "Language", false, {}, "", 0},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Other", false, {}, "", 0},
        {"HKEY_LOCAL_MACHINE_X", "SOFTWARE\\Maker\\Game", "Other", true, RegistryType::kString,
         "not this hive", 0},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker", "Language", false, {}, "", 0},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Missing", false, {}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.hive) + "\\" + c.key + " " + c.name);
        // Made anew for each row, so a result left by an earlier row cannot satisfy this one.
        RegistryValue value;
        ASSERT_EQ(Read(c.hive, c.key, c.name, &value), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.text, c.text);
        EXPECT_EQ(value.number, c.number);
    }
}

TEST_F(RegistryTest, BadLinesAreSkippedAndLaterOnesStillRead)
{
    // B is 2^32, one more than 32 bits hold, and D is 2^32 - 1, the largest value that fits. K is
    // opened twice, and F in its second section must be found just as D is in the first.
    Write("[HKEY_LOCAL_MACHINE\\K]\n"
          "no equals sign here\n"
          "A = REG_BINARY:00\n"
          "B = REG_DWORD:4294967296\n" // past 32 bits
          "C = REG_DWORD:12x\n"
          "D = REG_DWORD:4294967295\n"
          "[HKEY_LOCAL_MACHINE\\Other\n" // no closing bracket
          "E = REG_SZ:belongs to no key\n"
          "[HKEY_LOCAL_MACHINE\\K]\n"
          "F = REG_SZ:  kept leading blanks\n");
    RegistryValue value;
    // E is looked up under K, the section open before the unclosed header. It must not be found
    // there, so a bad header ends the section before it instead of leaving it open.
    for (const char *name : {"A", "B", "C", "E"})
        EXPECT_FALSE(Read("HKEY_LOCAL_MACHINE", "K", name, &value)) << name;
    ASSERT_TRUE(Read("HKEY_LOCAL_MACHINE", "K", "D", &value));
    EXPECT_EQ(value.number, 0xFFFFFFFFu);
    ASSERT_TRUE(Read("HKEY_LOCAL_MACHINE", "K", "F", &value));
    // Blanks around the equals sign are dropped, but the text begins right after the colon, so its
    // two leading blanks belong to the value.
    EXPECT_EQ(value.text, "  kept leading blanks");
}

TEST_F(RegistryTest, LongTextsAreCutAndTheFirstDefinitionHolds)
{
    // A hundred characters over the limit for a string. The whole line must still fit in
    // kRegistryMaxLineBytes, because a longer line makes the file hold no values at all instead of
    // cutting the text.
    const std::string long_text(plat::kRegistryMaxString + 100, 'x');
    Write("[HKEY_LOCAL_MACHINE\\K]\nLong = REG_SZ:" + long_text +
          "\nTwice = REG_DWORD:1\nTwice = REG_DWORD:2\n");
    RegistryValue value;
    ASSERT_TRUE(Read("HKEY_LOCAL_MACHINE", "K", "Long", &value));
    EXPECT_EQ(value.text, long_text.substr(0, plat::kRegistryMaxString));
    ASSERT_TRUE(Read("HKEY_LOCAL_MACHINE", "K", "Twice", &value));
    // The later definition of 2 neither replaces the first nor makes the name invalid.
    EXPECT_EQ(value.number, 1u);
}

TEST_F(RegistryTest, AMissingFileHasNoValuesAndTheDefaultPathFollowsXdg)
{
    // Nothing creates this file, so the lookup meets a missing file and must report that no value
    // was found.
    mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("none.ini").c_str());
    RegistryValue value;
    EXPECT_FALSE(Read("HKEY_LOCAL_MACHINE", "K", "A", &value));
    EXPECT_FALSE(ReadRegistryValue("HKEY_LOCAL_MACHINE", "K", "A", nullptr));

    // The override has to go first, since it decides the path ahead of the defaults. After it
    // XDG_CONFIG_HOME is used, and when that is cleared too, .config under HOME.
    mEnv.Set("TRAVONEL_REGISTRY", nullptr);
    mEnv.Set("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(plat::RegistryFilePath(), "/cfg/travonel/registry.ini");
    mEnv.Set("XDG_CONFIG_HOME", nullptr);
    mEnv.Set("HOME", "/home/user");
    EXPECT_EQ(plat::RegistryFilePath(), "/home/user/.config/travonel/registry.ini");
    // Without a home there is no file, not one of the current folder.
    mFolder.MakeFolder(".config/travonel");
    mFolder.Write(".config/travonel/registry.ini", "[HKEY_LOCAL_MACHINE\\K]\nA = REG_SZ:planted\n");
    mEnv.Set("HOME", nullptr);
    EXPECT_EQ(plat::RegistryFilePath(), "");
    EXPECT_FALSE(Read("HKEY_LOCAL_MACHINE", "K", "A", &value));
    // An empty HOME counts as none. Simply joining it to the rest would give
    // /.config/travonel/registry.ini, a path at the root.
    mEnv.Set("HOME", "");
    EXPECT_EQ(plat::RegistryFilePath(), "");
    EXPECT_FALSE(Read("HKEY_LOCAL_MACHINE", "K", "A", &value));
}

TEST_F(RegistryTest, AMarkIsSkippedAndFilesBeyondTheBoundsHoldNoValues)
{
    // A stands at the very top, ahead of the padding and the long lines. A row that does not find
    // it therefore shows that the whole file is refused, not just the part past the bound.
    const std::string key = "[HKEY_LOCAL_MACHINE\\K]\nA = REG_SZ:a\n";
    // The sizes meet each bound exactly. The comment's "; " takes two bytes, so
    // kRegistryMaxLineBytes - 2 letters fill a line to the limit, not counting its line end, and
    // one letter more passes it. The file is padded with line ends, so its size is tested without
    // making a long line.
    const struct {
        const char *what;
        std::string bytes;
        bool found;
    } cases[] = {
        {"a byte-order mark", "\xEF\xBB\xBF" + key, true},
        {"half a mark", "\xEF\xBB" + key, false},
        {"the longest file", key + std::string(plat::kRegistryMaxFileBytes - key.size(), '\n'), true},
        {"a byte more", key + std::string(plat::kRegistryMaxFileBytes - key.size() + 1, '\n'), false},
        {"the longest line", key + "; " + std::string(plat::kRegistryMaxLineBytes - 2, 'x') + "\n", true},
        {"a line a byte longer", key + "; " + std::string(plat::kRegistryMaxLineBytes - 1, 'x') + "\n", false},
        {"a long last line without its end", key + std::string(plat::kRegistryMaxLineBytes + 1, ';'), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        RegistryValue value;
        EXPECT_EQ(Read("HKEY_LOCAL_MACHINE", "K", "A", &value), c.found);
    }
}

TEST_F(RegistryTest, AFileThatNeverEndsIsRefusedWithinBoundedMemory)
{
    // This device yields zero bytes without end and never a line end, so neither the end of the
    // file nor the end of a line would stop a reader.
    mEnv.Set("TRAVONEL_REGISTRY", "/dev/zero");
    // Memory of the child bounded well below what reading on would take.
    EXPECT_TRUE(travonel_test::EndsWithin(std::chrono::seconds(60), [] {
        // The sanitizer's shadow memory alone is past any such bound.
        if (!kAddressSanitizer) {
            // 512 << 20 is 536870912 bytes, or 512 MiB, set as both the soft and the hard limit.
            // It has to be in place before the read, so that a reader that keeps collecting bytes
            // runs out of room instead of filling the machine.
            rlimit limit{512u << 20, 512u << 20};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        RegistryValue value;
        EXPECT_FALSE(ReadRegistryValue("HKEY_LOCAL_MACHINE", "K", "A", &value));
    }));
}

// Only a regular file is read: a FIFO that nobody writes, a device or a
// folder holds no values, at once; a link to a file is the file.
TEST_F(RegistryTest, AnythingButARegularFileHoldsNoValuesWithoutWaiting)
{
    Write("[HKEY_LOCAL_MACHINE\\K]\nA = REG_SZ:a\n");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody
    // does here. That is why the reads below run under a time limit.
    ASSERT_EQ(::mkfifo(mFolder.Host("fifo").c_str(), 0600), 0);
    mFolder.MakeFolder("folder");
    // The link must give the value of its target, so the check for a regular file has to look at
    // what the link leads to, not at the link itself.
    std::filesystem::create_symlink(mPath, mFolder.Host("link.ini"));
    const struct {
        const char *what;
        std::string path;
        bool found;
    } cases[] = {
        {"a FIFO nobody writes", mFolder.Host("fifo"), false},
        {"a folder", mFolder.Host("folder"), false},
        {"an empty device", "/dev/null", false},
        {"a device without an end", "/dev/zero", false},
        {"a link to the file", mFolder.Host("link.ini"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the child starts, so that the read inside it sees this row's path.
        mEnv.Set("TRAVONEL_REGISTRY", c.path.c_str());
        // Room for a loaded machine; a wait for a writer never ends.
        EXPECT_TRUE(travonel_test::EndsWithin(std::chrono::seconds(30), [&] {
            RegistryValue value;
            EXPECT_EQ(ReadRegistryValue("HKEY_LOCAL_MACHINE", "K", "A", &value), c.found);
        }));
    }
}

TEST(RegistryText, Utf8IsHostTextAndOtherBytesAreCodePageText)
{
    // A byte such as E9 followed by a slash is not valid UTF-8, so those rows are taken as
    // code-page text. In the 932 row one character becomes 95 5C, whose second byte has the value
    // of a backslash, so the path must not be split or changed there.
    const struct {
        uint32_t codePage;
        std::string stored;
        std::string text;  // RegistryTextToCodePage
        std::string path;  // RegistryPathToCodePage
    } cases[] = {
        {1252, "C:\\Games\\Civoran", "C:\\Games\\Civoran", "C:\\Games\\Civoran"},
        // A Linux path is the program's path text on drive C:.
        {1252, "/opt/Civoran", "/opt/Civoran", "C:\\opt\\Civoran"},
        {1252, "/home/jos\xC3\xA9/jeux", "/home/jos\xE9/jeux", "C:\\home\\jos\xE9\\jeux"},
        // Not UTF-8: code-page text as it stands.
        {1252, "/home/jos\xE9/jeux", "/home/jos\xE9/jeux", "C:\\home\\jos\xE9\\jeux"},
        {1252, "C:\\Jeux\\Caf\xE9\\x", "C:\\Jeux\\Caf\xE9\\x", "C:\\Jeux\\Caf\xE9\\x"},
        {1251, "/srv/\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "/srv/\xCC\xEE\xF1\xEA\xE2\xE0",
         "C:\\srv\\\xCC\xEE\xF1\xEA\xE2\xE0"},
        // A name the page cannot hold: its alias in a path, '?' in a text.
        {1252, "/srv/\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0/Civoran", "/srv/\?\?\?\?\?\?/Civoran",
         "C:\\srv\\" + plat::HostNameToProgramName("\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0") + "\\Civoran"},
        {932, "C:\\\xE8\xA1\xA8\\x", "C:\\\x95\x5C\\x", "C:\\\x95\x5C\\x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " " + c.stored);
        // Lives for one row only, so each row converts under its own page.
        travonel_test::cScopedCodePage page(c.codePage);
        EXPECT_EQ(plat::RegistryTextToCodePage(c.stored), c.text);
        EXPECT_EQ(plat::RegistryPathToCodePage(c.stored), c.path);
    }
}

TEST(RegistryText, APathOnDriveCReachesTheEntryItsFolderListsBesideAFileOfItsAlias)
{
    cTestTempFolder temp;
    ASSERT_TRUE(temp.Ok());
    travonel_test::cScopedCodePage page(1252);
    const std::string moscow = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";
    // A folder the page cannot spell beside one named as its alias would be.
    temp.MakeFolder(moscow);
    // This folder already holds the plain alias, so a path that used that alias for the other
    // folder would lead here instead.
    temp.MakeFolder(plat::HostNameToProgramName(moscow));
    // The same folder in drive form, with a separator at its end. Replacing slashes byte by byte
    // is harmless to the name, as every byte of a multibyte UTF-8 character is 80 or above.
    std::string windows = "C:" + temp.Host() + "/" + moscow + "/";
    for (char &c : windows)
        if (c == '/')
            c = '\\';
    for (const std::string &stored : {temp.Host() + "/" + moscow, windows}) {
        SCOPED_TRACE(stored);
        std::string host;
        ASSERT_TRUE(plat::MapPath(plat::RegistryPathToCodePage(stored), &host)) << plat::GetLastError();
        // Both stored forms must come back to the real folder, and the separator at the end of the
        // drive form does not appear in the host path.
        EXPECT_EQ(host, temp.Host(moscow));
    }
    // The conversion itself keeps the final separator, so a stored folder path still ends in one.
    EXPECT_EQ(plat::RegistryPathToCodePage(windows).back(), '\\');
}

// Bytes of the game's page that are valid UTF-8 as well: D3 A3 is two
// letters in 1250 (C3 93 C5 81 on the host) and one Cyrillic letter as
// UTF-8. The reading that reaches a folder is the path; where both do, or
// neither, the UTF-8 reading holds.
TEST(RegistryText, BytesOfThePageThatReadAsUtf8TooFindTheFolderTheyName)
{
    // In page 1250, D3 is C3 93 and A3 is C5 81 in UTF-8, which gives this name. Read as UTF-8, D3
    // A3 is the single letter U+04E3, and the bytes stay as they are.
    const std::string page = "ST\xC3\x93\xC5\x81";  // host names of the two readings
    const std::string utf8 = "ST\xD3\xA3";
    const struct {
        const char *what;
        std::vector<std::string> folders;
        std::string reached;  // host name the path reaches
    } cases[] = {
        {"only the page's reading is there", {page}, page},
        {"only the UTF-8 reading is there", {utf8}, utf8},
        {"both are there", {page, utf8}, utf8},
        {"neither is there", {}, utf8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row, because a name left from an earlier row would change which
        // reading is found.
        cTestTempFolder temp;
        ASSERT_TRUE(temp.Ok());
        travonel_test::cScopedCodePage codePage(1250);
        for (const std::string &folder : c.folders)
            temp.MakeFolder(folder);
        std::string windows = "C:" + temp.Host() + "/ST\xD3\xA3";
        for (char &ch : windows)
            if (ch == '/')
                ch = '\\';
        for (const std::string &stored : {temp.Host() + "/ST\xD3\xA3", windows}) {
            SCOPED_TRACE(stored);
            const std::string path = plat::RegistryPathToCodePage(stored);
            // The expected path is built from the host name that should be reached, so the test
            // need not spell how page 1250 writes a letter it lacks.
            EXPECT_EQ(path, plat::HostToWindowsPath(temp.Host(c.reached)));
            std::string host;
            // With neither folder present there is nothing to reach, so only the text of the path
            // is checked.
            if (!c.folders.empty()) {
                ASSERT_TRUE(plat::MapPath(path, &host)) << plat::GetLastError();
                EXPECT_EQ(host, temp.Host(c.reached));
            }
        }
    }
}

} // namespace
