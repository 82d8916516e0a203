/*
 * Checks reading, editing and listing of INI files against exact bytes, because an edit must leave
 * the rest of the file as it was. A table of edits runs through one object per case, and each
 * result is read from disk, through that object and through a new one. The object carries an open
 * file and a section index between calls, so many tests run with keep open on and off and check
 * that state. The remaining tests cover sharing, number and hex conversion, refused input, damaged
 * files and failed writes. The enumeration tests share one callback and a global pointer that must
 * be set before they start.
 */
#include "foundation/files/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::string_literals;
using travonel_test::cFileSizeLimit;

// One SetString call. The edits of a case run in order on the same file, so each expected text
// includes the effects of the earlier ones.
struct Edit {
    const char* section;
    const char* key;
    const char* value;
    std::string expected;  // the whole file afterwards
};

struct EditCase {
    const char* name;
    // A missing file and an existing empty one differ: the first new section starts at byte 0 in a
    // missing file, but gets a line break in front in an empty one.
    bool exists;  // false: the file is missing at the start
    // A std::string can hold zero bytes; a plain C string would end at the first.
    std::string initial;
    std::vector<Edit> edits;
};

// Golden bytes after every edit.
const std::vector<EditCase>& EditCases()
{
    // The rules behind the expected texts: a written line is "key = value" plus CR LF, whatever
    // breaks the file uses. A new key goes directly before the next line starting with "[", even
    // after empty lines, or else at the end. A new section gets a CR LF in front, which makes an
    // empty line or finishes an unfinished one. Replacing a key rewrites its whole line in the
    // caller's spelling and takes the run of line breaks after it, so "k=1\n\r\r\n\nm=2" becomes
    // "k = 5\r\nm=2".
    static const std::vector<EditCase> cases = {
        {"new file, then an appended section with its empty line",
         false,
         "",
         {{"Admin", "Enabled", "ON", "[Admin]\r\nEnabled = ON\r\n"},
          {"DBSegments", "K", "V", "[Admin]\r\nEnabled = ON\r\n\r\n[DBSegments]\r\nK = V\r\n"},
          {"admin", "Extra", "1", "[Admin]\r\nEnabled = ON\r\n\r\nExtra = 1\r\n[DBSegments]\r\nK = V\r\n"}}},
        {"existing key in the middle section of three",
         true,
         "[A]\r\nx = 1\r\n[B]\r\nk = old\r\ny = 2\r\n[C]\r\nz = 3\r\n",
         {{"B", "k", "new", "[A]\r\nx = 1\r\n[B]\r\nk = new\r\ny = 2\r\n[C]\r\nz = 3\r\n"},
          {"C", "z", "33", "[A]\r\nx = 1\r\n[B]\r\nk = new\r\ny = 2\r\n[C]\r\nz = 33\r\n"},
          {"A", "x", "", "[A]\r\nx = \r\n[B]\r\nk = new\r\ny = 2\r\n[C]\r\nz = 33\r\n"}}},
        {"new key before the next header, after the empty line",
         true,
         "[A]\r\nx = 1\r\n\r\n[B]\r\ny = 2\r\n",
         {{"A", "n", "v", "[A]\r\nx = 1\r\n\r\nn = v\r\n[B]\r\ny = 2\r\n"},
          {"B", "m", "w", "[A]\r\nx = 1\r\n\r\nn = v\r\n[B]\r\ny = 2\r\nm = w\r\n"}}},
        {"key appended to the last section",
         true,
         "[A]\r\nx = 1\r\n",
         {{"A", "y", "2", "[A]\r\nx = 1\r\ny = 2\r\n"}}},
        {"key appended after a last line without a line break",
         true,
         "[A]\r\nx = 1",
         {{"A", "y", "2", "[A]\r\nx = 1\r\ny = 2\r\n"}}},
        {"key appended after a header without a line break",
         true,
         "[A]",
         {{"A", "y", "2", "[A]\r\ny = 2\r\n"}}},
        {"key appended after a bare line feed",
         true,
         "[A]\nx=1\n",
         {{"A", "y", "2", "[A]\nx=1\ny = 2\r\n"}}},
        {"section appended after a last line without a line break",
         true,
         "[A]\r\nx = 1",
         {{"B", "y", "2", "[A]\r\nx = 1\r\n[B]\r\ny = 2\r\n"}}},
        {"section appended to an empty file",
         true,
         "",
         {{"A", "k", "v", "\r\n[A]\r\nk = v\r\n"}}},
        {"replacing removes the run of line breaks after the line",
         true,
         "[A]\r\nk = 1\r\n\r\n\r\n[B]\r\nj = 2\r\n",
         {{"A", "K", "2", "[A]\r\nK = 2\r\n[B]\r\nj = 2\r\n"}}},
        {"a run of mixed line breaks goes as one before the next key",
         true,
         "[A]\r\nk=1\n\r\r\n\nm=2\n\n",
         {{"A", "k", "5", "[A]\r\nk = 5\r\nm=2\n\n"}, {"A", "m", "6", "[A]\r\nk = 5\r\nm = 6\r\n"}}},
        {"replacing a line with a bare line feed",
         true,
         "[A]\nk=1\n; c\n[B]\n",
         {{"a", "k", "2", "[A]\nk = 2\r\n; c\n[B]\n"}}},
        {"replacing a last line without a line break",
         true,
         "[A]\r\nk = 1",
         {{"A", "k", "22", "[A]\r\nk = 22\r\n"}}},
        {"comments are not keys",
         true,
         "[A]\r\n; k = 0\r\nk = 1\r\n;k = 3\r\n",
         {{"A", "k", "2", "[A]\r\n; k = 0\r\nk = 2\r\n;k = 3\r\n"}}},
        {"leading blanks before the header and the key",
         true,
         "  [A]\r\n   k   =  1  \r\n",
         {{"A", "k", "2", "  [A]\r\nk = 2\r\n"}}},
        {"the first of two equal sections counts",
         true,
         "[A]\r\nk = 1\r\n[a]\r\nk = 9\r\n",
         {{"A", "k", "2", "[A]\r\nk = 2\r\n[a]\r\nk = 9\r\n"},
          {"A", "n", "3", "[A]\r\nk = 2\r\nn = 3\r\n[a]\r\nk = 9\r\n"}}},
        {"a '[' line without ']' ends the section",
         true,
         "[A]\r\nk = 1\r\n[oops\r\nj = 2\r\n",
         {{"A", "j", "3", "[A]\r\nk = 1\r\nj = 3\r\n[oops\r\nj = 2\r\n"}}},
        {"a tab is part of the key",
         true,
         "[A]\r\n\tk = 1\r\n",
         {{"A", "k", "2", "[A]\r\n\tk = 1\r\nk = 2\r\n"}}},
        {"section names without regard to case",
         true,
         "[admin]\r\n",
         {{"ADMIN", "E", "1", "[admin]\r\nE = 1\r\n"}}},
        {"offsets after a rewrite in the middle",
         true,
         "[A]\r\nk = 1\r\n[B]\r\nj = 2\r\n[C]\r\n",
         {{"A", "k", "a much longer value", "[A]\r\nk = a much longer value\r\n[B]\r\nj = 2\r\n[C]\r\n"},
          {"B", "j", "3", "[A]\r\nk = a much longer value\r\n[B]\r\nj = 3\r\n[C]\r\n"},
          {"C", "c", "4", "[A]\r\nk = a much longer value\r\n[B]\r\nj = 3\r\n[C]\r\nc = 4\r\n"},
          {"D", "d", "5", "[A]\r\nk = a much longer value\r\n[B]\r\nj = 3\r\n[C]\r\nc = 4\r\n\r\n[D]\r\nd = 5\r\n"},
          {"D", "e", "6",
           "[A]\r\nk = a much longer value\r\n[B]\r\nj = 3\r\n[C]\r\nc = 4\r\n\r\n[D]\r\nd = 5\r\ne = 6\r\n"}}},
        {"a zero byte and a long line are kept byte for byte",
         true,
         "[A]\r\nz = a\0b\r\n"s + std::string(100, 'x') + " = 1\r\n[B]\r\n",
         {{"B", "k", "v", "[A]\r\nz = a\0b\r\n"s + std::string(100, 'x') + " = 1\r\n[B]\r\nk = v\r\n"},
          {"A", "z", "c", "[A]\r\nz = c\r\n"s + std::string(100, 'x') + " = 1\r\n[B]\r\nk = v\r\n"}}},
    };
    return cases;
}

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.Ok()); }
    // Gives a full path, so the tests here do not depend on the current folder.
    cWQString Path(const char* name = "a.ini") const { return cWQString(tmp.Windows(name)); }

    cTestTempFolder tmp;
};

TEST_F(IniFileTest, EditsGiveTheGoldenBytes)
{
    // Both modes must give the same bytes. Kept open, offsets survive from one edit to the next;
    // closed each time, they are found afresh.
    for (const bool keepOpen : {true, false}) {
        for (const EditCase& c : EditCases()) {
            SCOPED_TRACE(std::string(c.name) + (keepOpen ? ", kept open" : ", closed each time"));
            // The number is the case's position in the table, taken by pointer subtraction, so c
            // must stay a reference: a copy would have an unrelated address. The prefix gives the
            // second round files of its own.
            const std::string file = std::string(keepOpen ? "open_" : "closed_") + std::to_string(&c - EditCases().data()) + ".ini";
            if (c.exists)
                tmp.Write(file, c.initial);
            {
                cWQIniFile ini(Path(file.c_str()));
                ini.SetKeepOpen(keepOpen);
                bool created = !c.exists;
                for (const Edit& e : c.edits) {
                    SCOPED_TRACE(std::string(e.section) + "/" + e.key);
                    ASSERT_TRUE(ini.SetString(e.section, e.key, e.value));
                    // Creating the file closes it again.
                    EXPECT_EQ(ini.IsFileOpen(), keepOpen && !created);
                    created = false;
                    // The object may still hold the file open here, so the bytes must have reached
                    // the file before SetString returns.
                    EXPECT_EQ(tmp.Read(file), e.expected);
                    cWQString back;
                    // Reading back through the same object would show offsets that went stale in
                    // the edit.
                    EXPECT_TRUE(ini.GetString(e.section, e.key, back));
                    EXPECT_EQ(back.Std(), e.value);
                }
            }
            // A fresh object reads what was written (the first one has let
            // the file go).
            cWQIniFile fresh(Path(file.c_str()));
            const Edit& last = c.edits.back();
            cWQString back;
            EXPECT_TRUE(fresh.GetString(last.section, last.key, back));
            EXPECT_EQ(back.Std(), last.value);
        }
    }
}

// Shared by several tests. It mixes blanks and a tab before keys, a comment, a line without "=", a
// value containing "=", text after a header, an empty header, a repeated section and a last line
// without a break. Changing a line affects the lookups and the enumeration lists.
const std::string kSample =
    "[Admin]\r\n"
    "Enabled = ON\r\n"
    "  spaced   =   padded value   \r\n"
    "\ttabbed = T\r\n"
    "; Commented = yes\r\n"
    "noequals\r\n"
    "two = a = b\r\n"
    "\r\n\r\n"
    "[DBSegments] trailing text\r\n"
    "K = V\r\n"
    "Empty =\r\n"
    "[]\r\n"
    "Orphan = 1\r\n"
    "[Admin]\r\n"
    "Late = 1\r\n"
    "[b]\r\n"
    "[A]\r\n"
    "x = 1";

TEST_F(IniFileTest, ReadsWithoutRegardToCaseAndBlanks)
{
    struct Lookup {
        const char* section;
        const char* key;
        bool found;
        const char* value;
    };
    // The first "=" splits a line, so "two" has the value "a = b". Blanks around the key and value
    // are dropped, and a header's name ends at its "]" whatever follows.
    const Lookup lookups[] = {
        {"admin", "ENABLED", true, "ON"},
        {"Admin", "spaced", true, "padded value"},
        {"Admin", "tabbed", false, ""},  // tabs are not blanks
        {"Admin", "\ttabbed", true, "T"},
        {"Admin", "Commented", false, ""},
        {"Admin", "; Commented", false, ""},
        {"Admin", "two", true, "a = b"},
        {"Admin", "K", false, ""},  // a key after a later header belongs to that section
        {"Admin", "Late", false, ""},  // the second [Admin] is not looked at
        {"Admin", "", false, ""},
        {"DBSEGMENTS", "k", true, "V"},
        {"DBSegments", "Empty", true, ""},
        {"DBSegments", "Orphan", false, ""},  // "[]" is no header but ends the section
        {"A", "x", true, "1"},
        {"b", "x", false, ""},
        {"Missing", "K", false, ""},
        {"", "K", false, ""},
    };
    tmp.Write("a.ini", kSample);
    for (const bool keepOpen : {true, false}) {
        cWQIniFile ini(Path());
        ini.SetKeepOpen(keepOpen);
        for (const Lookup& l : lookups) {
            SCOPED_TRACE(std::string(l.section) + "/" + l.key);
            // A failed lookup must leave the caller's text alone, so a default placed there
            // beforehand survives.
            cWQString out("untouched");
            EXPECT_EQ(ini.GetString(l.section, l.key, out), l.found);
            EXPECT_EQ(out.Std(), l.found ? l.value : "untouched");
            EXPECT_EQ(ini.IsFileOpen(), keepOpen);
            // The index lives no longer than the open file, and a failed lookup leaves the same
            // state as a successful one.
            EXPECT_EQ(ini.IsIndexed(), keepOpen);
        }
    }
    EXPECT_EQ(tmp.Read("a.ini"), kSample) << "reading changes nothing";
}

TEST_F(IniFileTest, LinesAcrossChunksAndZeroBytes)
{
    // With "long = " in front the line has 107 bytes, so it takes three chunks of 40, 40 and 27
    // bytes and must be joined again.
    const std::string longValue(100, 'v');
    // In the k line, "k = v", the zero byte and the 34 letters fill exactly 40 bytes. TAIL
    // therefore starts the next chunk and survives, giving "vTAIL". In the z line, b shares the
    // chunk with the zero byte and is lost.
    tmp.Write("a.ini", "[A]\r\n" + std::string(90, '\n') + "long = " + longValue + "\r\n" +
                           "k = v\0"s + std::string(34, 'j') + "TAIL\r\n" + "z = a\0b\r\n"s + "last = 1");
    cWQIniFile ini(Path());
    cWQString out;
    ASSERT_TRUE(ini.GetString("A", "long", out));
    EXPECT_EQ(out.Std(), longValue);
    // A zero byte cuts the rest of its 40-byte chunk only.
    ASSERT_TRUE(ini.GetString("A", "k", out));
    EXPECT_EQ(out.Std(), "vTAIL");
    ASSERT_TRUE(ini.GetString("A", "z", out));
    EXPECT_EQ(out.Std(), "a");
    ASSERT_TRUE(ini.GetString("A", "last", out));
    EXPECT_EQ(out.Std(), "1");
}

TEST_F(IniFileTest, EveryRunOfLineBreaksIsOneBreak)
{
    // Fifty carriage returns are more than one 40-byte chunk, so a run must be recognised across a
    // chunk border too.
    tmp.Write("a.ini", "[A]\r\n\r\n\n\rk = 1\n" + std::string(50, '\r') + "j = 2\n\r\n");
    cWQIniFile ini(Path());
    cWQString out;
    ASSERT_TRUE(ini.GetString("A", "j", out));
    EXPECT_EQ(out.Std(), "2");
    // Adding a key leaves the existing runs as they are; only replacing a line shortens the run
    // behind it.
    ASSERT_TRUE(ini.SetString("A", "i", "3"));
    EXPECT_EQ(tmp.Read("a.ini"), "[A]\r\n\r\n\n\rk = 1\n" + std::string(50, '\r') + "j = 2\n\r\ni = 3\r\n");
}

// The callback is a plain function and cannot capture the vector, so it gets there through this
// pointer. A test sets it before enumerating and clears it before its vector goes away.
std::vector<std::string>* gCalls = nullptr;
// The context must arrive unchanged. Sections come with an empty value, so their records end in
// "|".
void Record(const cWQString& key, const cWQString& value, uintptr_t context)
{
    EXPECT_EQ(context, 77u);
    gCalls->push_back(key.Std() + "|" + value.Std());
}

TEST_F(IniFileTest, EnumeratesKeysAndSections)
{
    tmp.Write("a.ini", kSample);
    std::vector<std::string> calls;
    gCalls = &calls;
    for (const bool keepOpen : {true, false}) {
        cWQIniFile ini(Path());
        ini.SetKeepOpen(keepOpen);
        calls.clear();
        ASSERT_TRUE(ini.EnumKeys("ADMIN", Record, 77));
        // Keys come in file order with their own spelling. The comment, the line without "=" and
        // the second [Admin]'s Late are not reported.
        EXPECT_EQ(calls, (std::vector<std::string>{"Enabled|ON", "spaced|padded value", "\ttabbed|T", "two|a = b"}));
        EXPECT_EQ(ini.IsFileOpen(), keepOpen);
        calls.clear();
        ASSERT_TRUE(ini.EnumKeys("dbsegments", Record, 77));
        // GetString does find Empty and gives an empty value, so enumeration and lookup differ
        // here.
        EXPECT_EQ(calls, (std::vector<std::string>{"K|V"})) << "a key without a value is left out";
        calls.clear();
        ASSERT_TRUE(ini.EnumSections(Record, 77));
        // Sections come sorted and in upper case, not in file order. The repeated [Admin] appears
        // once and "[]" not at all.
        EXPECT_EQ(calls, (std::vector<std::string>{"A|", "ADMIN|", "B|", "DBSEGMENTS|"}));
        EXPECT_EQ(ini.IsFileOpen(), keepOpen);
        EXPECT_FALSE(ini.EnumKeys("Missing", Record, 77));
        EXPECT_FALSE(ini.EnumKeys("Admin", nullptr, 77));
    }
    gCalls = nullptr;
}

TEST_F(IniFileTest, HasSectionWithKeepOpenOnAndOff)
{
    tmp.Write("a.ini", kSample);
    for (const bool keepOpen : {true, false}) {
        cWQIniFile ini(Path());
        // Keep open is on for a new object, before anything is set.
        EXPECT_TRUE(ini.IsKeepOpen());
        EXPECT_TRUE(ini.SetKeepOpen(keepOpen));
        for (const char* name : {"admin", "DBSegments", "b", "A"}) {
            EXPECT_TRUE(ini.HasSection(name)) << name;
            EXPECT_EQ(ini.IsFileOpen(), keepOpen);
            EXPECT_EQ(ini.IsIndexed(), keepOpen);
        }
        for (const char* name : {"", "c", "Admin2", "DBSegments] trailing text"})
            EXPECT_FALSE(ini.HasSection(name)) << name;
    }
    // Turning keep open off closes the file at once.
    cWQIniFile ini(Path());
    // This lookup opens the file and builds the index, so that turning keep open off has something
    // to drop.
    ASSERT_TRUE(ini.HasSection("A"));
    ASSERT_TRUE(ini.IsFileOpen());
    ini.SetKeepOpen(false);
    EXPECT_FALSE(ini.IsFileOpen());
    EXPECT_FALSE(ini.IsIndexed());
}

TEST_F(IniFileTest, KeptOpenFileIsSharedForReadingOnly)
{
    tmp.Write("a.ini", kSample);
    const std::string host = tmp.Windows("a.ini");
    cWQIniFile ini(Path());
    ASSERT_TRUE(ini.HasSection("A"));
    // Both sides must agree: the kept handle allows other readers, and this open in turn allows
    // the reading that handle does.
    plat::FileHandle reader = plat::CreateFile(host.c_str(), plat::kAccessRead, plat::kShareRead, plat::kOpenExisting, 0);
    EXPECT_NE(reader, plat::kInvalidFileHandle) << "open for reading, others may read";
    plat::CloseHandle(reader);
    // Sharing everything does not help here, because the handle already open does not share
    // writing. A refused open returns no handle to close.
    EXPECT_EQ(plat::CreateFile(host.c_str(), plat::kAccessWrite, plat::kShareRead | plat::kShareWrite,
                               plat::kOpenExisting, 0),
              plat::kInvalidFileHandle);
    // After a write the file stays open without any sharing.
    ASSERT_TRUE(ini.SetString("A", "x", "2"));
    EXPECT_EQ(plat::CreateFile(host.c_str(), plat::kAccessRead, plat::kShareRead | plat::kShareWrite,
                               plat::kOpenExisting, 0),
              plat::kInvalidFileHandle);
    cWQString out;
    EXPECT_TRUE(ini.GetString("A", "x", out)) << "reading works on the file opened for writing";
    EXPECT_EQ(out.Std(), "2");
    ini.Close();
    reader = plat::CreateFile(host.c_str(), plat::kAccessRead, plat::kShareRead, plat::kOpenExisting, 0);
    EXPECT_NE(reader, plat::kInvalidFileHandle);
    plat::CloseHandle(reader);
}

TEST_F(IniFileTest, IndexStaysAfterAppendsAndIsRebuiltAfterRewrites)
{
    tmp.Write("a.ini", "[A]\r\nk = 1\r\n[B]\r\n");
    cWQIniFile ini(Path());
    ASSERT_TRUE(ini.SetString("New", "n", "1"));
    EXPECT_TRUE(ini.IsIndexed()) << "an appended section is added to the index";
    ASSERT_TRUE(ini.SetString("New", "m", "2"));
    EXPECT_TRUE(ini.IsIndexed()) << "a key appended at the end moves no section";
    // The value grows from one byte to six, which moves [B] and [New] five bytes on. The stored
    // offsets would be wrong, so the index is dropped, and the next lookup builds it again.
    ASSERT_TRUE(ini.SetString("A", "k", "longer"));
    EXPECT_FALSE(ini.IsIndexed());
    cWQString out;
    ASSERT_TRUE(ini.GetString("new", "M", out));
    EXPECT_EQ(out.Std(), "2");
    EXPECT_TRUE(ini.IsIndexed());
}

TEST_F(IniFileTest, Numbers)
{
    tmp.Write("a.ini", "[N]\r\na = 12abc\r\nb = abc\r\nc = -5\r\nd =   +7\r\ne =\r\nf = - 3\r\ng = 4294967297\r\n");
    struct Case {
        const char* key;
        bool ok;
        int32_t value;
    };
    // Parsing takes leading digits after an optional sign and ignores what follows, so "12abc"
    // gives 12, while "- 3" fails because a blank follows the sign. 4294967297 is 2^32 + 1 and
    // wraps to 1 in 32 bits without an error.
    const Case cases[] = {
        {"a", true, 12}, {"b", false, 0}, {"c", true, -5}, {"d", true, 7},
        {"e", false, 0}, {"f", false, 0}, {"g", true, 1}, {"missing", false, 0},
    };
    cWQIniFile ini(Path());
    for (const Case& c : cases) {
        // Starting at 99 shows that a failure stores 0, unlike GetString, which leaves its output
        // alone.
        int32_t out = 99;
        EXPECT_EQ(ini.GetInt("N", c.key, out), c.ok) << c.key;
        EXPECT_EQ(out, c.value) << c.key;
    }
    ASSERT_TRUE(ini.SetInt("N", "h", -123));
    // b already exists and is rewritten in its place, whereas h is new and goes to the end.
    ASSERT_TRUE(ini.SetInt("N", "b", 2147483647));
    EXPECT_FALSE(ini.SetInt("", "h", 1));
    EXPECT_FALSE(ini.SetInt("N", "", 1));
    EXPECT_EQ(tmp.Read("a.ini"),
              "[N]\r\na = 12abc\r\nb = 2147483647\r\nc = -5\r\nd =   +7\r\ne =\r\nf = - 3\r\ng = 4294967297\r\n"
              "h = -123\r\n");
    int32_t out = 0;
    EXPECT_TRUE(ini.GetInt("N", "h", out));
    EXPECT_EQ(out, -123);
}

TEST_F(IniFileTest, BinaryValues)
{
    const uint8_t bytes[] = {0x01, 0xAB, 0xFF, 0x00, 0x7E};
    cWQIniFile ini(Path());
    // A length of zero is refused before anything is written: the file compared below holds no
    // such key.
    EXPECT_FALSE(ini.SetBinary("B", "none", bytes, 0));
    // Each byte becomes two upper-case hex digits without separators, so the zero byte is kept as
    // "00". Reading accepts lower case as well.
    ASSERT_TRUE(ini.SetBinary("B", "bytes", bytes, sizeof bytes));
    EXPECT_EQ(tmp.Read("a.ini"), "[B]\r\nbytes = 01ABFF007E\r\n");

    tmp.Write("b.ini", "[B]\r\nbytes = 01ABFF007E\r\nlower = 0aff\r\nodd = 01A\r\nbad = 0G12\r\nempty =\r\n");
    cWQIniFile in(Path("b.ini"));
    uint8_t buffer[8] = {};
    EXPECT_EQ(in.GetBinary("B", "bytes", buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5), std::vector<uint8_t>(bytes, bytes + 5));
    uint8_t small[2] = {};
    EXPECT_EQ(in.GetBinary("B", "bytes", small, sizeof small), 2u) << "no more than the buffer holds";
    EXPECT_EQ(small[1], 0xAB);
    EXPECT_EQ(in.GetBinary("B", "lower", buffer, sizeof buffer), 2u);
    EXPECT_EQ(buffer[0], 0x0A);
    EXPECT_EQ(buffer[1], 0xFF);
    // With room for all of it, the three digits of "01A" leave half a byte and the value is
    // refused. A one-byte buffer needs just "01", so the odd digit is never reached.
    EXPECT_EQ(in.GetBinary("B", "odd", buffer, sizeof buffer), 0u);
    EXPECT_EQ(in.GetBinary("B", "odd", buffer, 1), 1u) << "only the first two digits are decoded";
    EXPECT_EQ(in.GetBinary("B", "bad", buffer, sizeof buffer), 0u);
    EXPECT_EQ(in.GetBinary("B", "missing", buffer, sizeof buffer), 0u);
    EXPECT_EQ(in.GetBinary("B", "bytes", nullptr, 8), 0u);

    // Any non-null address serves as a marker here. It shows whether the call wrote to the
    // pointer, and it must not be freed.
    uint8_t* block = reinterpret_cast<uint8_t*>(&buffer);
    EXPECT_EQ(in.GetBinaryAlloc("B", "missing", &block), 0u);
    EXPECT_EQ(block, reinterpret_cast<uint8_t*>(&buffer)) << "untouched for a missing key";
    // These keys exist but give no bytes, so the pointer is set to null; a missing key leaves it
    // alone.
    for (const char* key : {"odd", "bad", "empty"}) {
        block = reinterpret_cast<uint8_t*>(&buffer);
        EXPECT_EQ(in.GetBinaryAlloc("B", key, &block), 0u) << key;
        EXPECT_EQ(block, nullptr) << key;
    }
    ASSERT_EQ(in.GetBinaryAlloc("B", "bytes", &block), 5u);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 5), std::vector<uint8_t>(bytes, bytes + 5));
    // The caller owns the block and returns it with free, not delete.
    std::free(block);
}

TEST_F(IniFileTest, RefusedWrites)
{
    tmp.Write("a.ini", "[A]\r\nk = 1\r\n");
    cWQIniFile ini(Path());
    EXPECT_FALSE(ini.SetString("", "k", "v"));
    EXPECT_FALSE(ini.SetString("A", "", "v"));
    // A line break would add lines and sections of its own.
    EXPECT_FALSE(ini.SetString("A", "k", "x\r\n[Evil]\r\nk = 2"));
    EXPECT_FALSE(ini.SetString("A]\n[B", "k", "v"));
    EXPECT_FALSE(ini.SetString("A", "k\rj", "v"));
    EXPECT_EQ(tmp.Read("a.ini"), "[A]\r\nk = 1\r\n");
    EXPECT_FALSE(tmp.HostExists("b.ini"));
    cWQIniFile missing(Path("b.ini"));
    // The value is refused before the file is opened for writing, so no empty file appears.
    EXPECT_FALSE(missing.SetString("A", "k", "\n"));
    EXPECT_FALSE(tmp.HostExists("b.ini"));
}

TEST_F(IniFileTest, MissingFile)
{
    cWQIniFile ini(Path("missing.ini"));
    cWQString out("untouched");
    EXPECT_FALSE(ini.GetString("A", "k", out));
    EXPECT_EQ(out.Std(), "untouched");
    EXPECT_FALSE(ini.HasSection("A"));
    // No vector is set for Record here, so the callback must not run for a missing file.
    EXPECT_FALSE(ini.EnumSections(Record, 77));
    EXPECT_FALSE(ini.EnumKeys("A", Record, 77));
    EXPECT_FALSE(ini.BuildIndex());
    int32_t n = 5;
    EXPECT_FALSE(ini.GetInt("A", "k", n));
    // The number is set to 0 when the file is missing, just as when the key is.
    EXPECT_EQ(n, 0);
    uint8_t buffer[4];
    EXPECT_EQ(ini.GetBinary("A", "k", buffer, 4), 0u);
    EXPECT_FALSE(ini.IsFileOpen());
    EXPECT_FALSE(tmp.HostExists("missing.ini")) << "reading creates nothing";
    // A missing folder cannot take a new file.
    cWQIniFile nowhere(Path("no\\such\\folder.ini"));
    EXPECT_FALSE(nowhere.SetString("A", "k", "v"));
    EXPECT_FALSE(tmp.HostExists("no"));
}

TEST_F(IniFileTest, TruncatedFile)
{
    // The file breaks off inside a header. Without its "]" the last line names no section.
    const std::string text = "[A]\r\nk = 1\r\nj = 2\r\n[B";
    tmp.Write("a.ini", text);
    cWQIniFile ini(Path());
    cWQString out;
    EXPECT_TRUE(ini.GetString("A", "j", out));
    EXPECT_EQ(out.Std(), "2");
    EXPECT_FALSE(ini.HasSection("B"));
    EXPECT_EQ(tmp.Read("a.ini"), text);
    // The unfinished "[B" still ends [A], so the new key goes in front of it.
    ASSERT_TRUE(ini.SetString("A", "n", "3"));
    EXPECT_EQ(tmp.Read("a.ini"), "[A]\r\nk = 1\r\nj = 2\r\nn = 3\r\n[B");
    // No section B is found, so one is appended; its leading CR LF finishes the broken line first.
    ASSERT_TRUE(ini.SetString("B", "x", "4"));
    EXPECT_EQ(tmp.Read("a.ini"), "[A]\r\nk = 1\r\nj = 2\r\nn = 3\r\n[B\r\n[B]\r\nx = 4\r\n");
}

TEST_F(IniFileTest, BinaryFileIsReadSafelyAndLeftAlone)
{
    std::string bytes;
    // A fixed start value gives the same noise on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the top byte is used because the low bits of
    // such a generator repeat quickly.
    uint32_t state = 12345;
    for (int i = 0; i < 5000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    // Some structure inside the noise.
    bytes.insert(1000, "\r\n[Noise]\r\nkey = value\r\n");
    bytes.insert(3000, "\n[\0x]\n="s);
    tmp.Write("a.bin", bytes);
    cWQIniFile ini(Path("a.bin"));
    std::vector<std::string> calls;
    gCalls = &calls;
    EXPECT_TRUE(ini.EnumSections(Record, 77));
    EXPECT_TRUE(ini.HasSection("noise"));
    EXPECT_TRUE(ini.EnumKeys("Noise", Record, 77));
    cWQString out;
    EXPECT_TRUE(ini.GetString("Noise", "key", out));
    EXPECT_EQ(out.Std(), "value");
    // Names found in the noise are looked up in turn, whatever bytes they hold. Their results do
    // not matter; the calls must end normally and leave the file unchanged.
    for (const std::string& s : calls)
        ini.GetString(cWQString(s.substr(0, s.find('|'))), "key", out);
    gCalls = nullptr;
    EXPECT_EQ(tmp.Read("a.bin"), bytes);
}

TEST_F(IniFileTest, LockedReadOnlyAndFolderPathsFailWithoutChanges)
{
    const std::string text = "[A]\r\nk = 1\r\n";
    tmp.Write("locked.ini", text);
    tmp.Write("readonly.ini", text);
    ASSERT_TRUE(plat::SetFileAttributes(tmp.Windows("readonly.ini").c_str(), plat::kAttributeReadOnly));
    tmp.MakeFolder("folder.ini");
    // A share mode of 0 refuses other opens, for reading as well as writing, while this handle
    // lives.
    plat::FileHandle lock = plat::CreateFile(tmp.Windows("locked.ini").c_str(), plat::kAccessRead | plat::kAccessWrite,
                                             0, plat::kOpenExisting, 0);
    ASSERT_NE(lock, plat::kInvalidFileHandle);

    // Each of these is tried again for about three seconds; they run side
    // by side so the test waits only once.
    auto read = [this](const char* name) {
        cWQIniFile ini(Path(name));
        cWQString out("untouched");
        const bool ok = ini.GetString("A", "k", out);
        return ok || out.Std() != "untouched";
    };
    auto write = [this](const char* name) {
        cWQIniFile ini(Path(name));
        return ini.SetString("A", "k", "2");
    };
    // The async policy gives each call its own thread. The default policy might defer them until
    // get() and so add up the waiting times. Each call uses its own object, so no file state is
    // shared.
    auto lockedRead = std::async(std::launch::async, read, "locked.ini");
    auto lockedWrite = std::async(std::launch::async, write, "locked.ini");
    auto readOnlyWrite = std::async(std::launch::async, write, "readonly.ini");
    auto folderRead = std::async(std::launch::async, read, "folder.ini");
    auto folderWrite = std::async(std::launch::async, write, "folder.ini");
    // All results are collected before the lock is closed. Released earlier, it would let a call
    // that is still retrying succeed.
    EXPECT_FALSE(lockedRead.get());
    EXPECT_FALSE(lockedWrite.get());
    EXPECT_FALSE(readOnlyWrite.get());
    EXPECT_FALSE(folderRead.get());
    EXPECT_FALSE(folderWrite.get());
    plat::CloseHandle(lock);

    EXPECT_EQ(tmp.Read("locked.ini"), text);
    EXPECT_EQ(tmp.Read("readonly.ini"), text);
    cWQIniFile readOnly(Path("readonly.ini"));
    cWQString out;
    EXPECT_TRUE(readOnly.GetString("A", "k", out)) << "a read-only file can still be read";
    cWQIniFile unlocked(Path("locked.ini"));
    EXPECT_TRUE(unlocked.SetString("A", "k", "2")) << "once the lock is gone";
}

TEST_F(IniFileTest, FailedWritesAreReportedAndLeaveTheFileAsItWas)
{
    // These are 24 bytes, so the limit below is 32. The long value has 30 characters: adding it as
    // a key takes 36 more bytes, and replacing k brings the file to 53. Every case therefore
    // exceeds the limit.
    const std::string text = "[A]\r\nk = 1\r\n[B]\r\nj = 2\r\n";
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"a new section", "C", "c", "a value too long for the limit"},
        {"a key at the end", "B", "i", "a value too long for the limit"},
        {"a key before a header", "A", "i", "a value too long for the limit"},
        {"a longer value", "A", "k", "a value too long for the limit"},
    };
    for (const bool keepOpen : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            tmp.Write("a.ini", text);
            cWQIniFile ini(Path());
            ini.SetKeepOpen(keepOpen);
            // Opens the file and builds the index before the limit applies, so the write fails on
            // an object already in use.
            ASSERT_TRUE(ini.HasSection("A"));
            bool written = true;
            {
                // The inner block ends the limit before the checks, so it cannot affect them or
                // the next case's file.
                cFileSizeLimit limit(text.size() + 8);
                ASSERT_TRUE(limit.Active());
                written = ini.SetString(c.section, c.key, c.value);
            }
            EXPECT_FALSE(written);
            // The old bytes must be back in full, even where part of the new text had already been
            // written.
            EXPECT_EQ(tmp.Read("a.ini"), text);
            ini.Close();
            cWQString out;
            EXPECT_TRUE(ini.GetString("A", "k", out));
            EXPECT_EQ(out.Std(), "1");
        }
    }
    // A new file that cannot be written is reported too, and left empty.
    {
        cWQIniFile ini(Path("new.ini"));
        // Four bytes cannot hold "[Section]". The limit is declared after ini and so ends before
        // it, and the file is examined once both are gone.
        cFileSizeLimit limit(4);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(ini.SetString("Section", "key", "value"));
    }
    EXPECT_EQ(tmp.Read("new.ini"), "");
}

TEST_F(IniFileTest, PathChangesCloseTheOldFile)
{
    tmp.Write("a.ini", "[A]\r\nk = 1\r\n");
    tmp.Write("b.ini", "[A]\r\nk = 2\r\n");
    cWQIniFile ini;
    EXPECT_EQ(ini.GetPath()->Std(), "");
    ini.SetPath(Path("a.ini"));
    cWQString out;
    ASSERT_TRUE(ini.GetString("A", "k", out));
    EXPECT_EQ(out.Std(), "1");
    ASSERT_TRUE(ini.IsFileOpen());
    // Both files hold the same section and key, so a leftover handle or index would show as the
    // old value 1 instead of 2.
    ini.SetPath(Path("b.ini"));
    EXPECT_FALSE(ini.IsFileOpen());
    EXPECT_FALSE(ini.IsIndexed());
    EXPECT_EQ(ini.GetPath()->Std(), tmp.Windows("b.ini"));
    ASSERT_TRUE(ini.GetString("A", "k", out));
    EXPECT_EQ(out.Std(), "2");
    EXPECT_TRUE(ini.Close());
    EXPECT_FALSE(ini.IsFileOpen());
}

}  // namespace
