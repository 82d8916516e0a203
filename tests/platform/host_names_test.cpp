// File names between the program's code page and the host's UTF-8: what the
// file layer writes on the host for a program name, what a listing gives for
// a host name, and that the listed name reaches that same host entry for
// reading, writing, checking, deleting, renaming and making folders, with
// no entry added under another name.

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/fs/file_system_testing.h"
#include "platform/locale/code_page.h"
#include "tests/support/same_hash_names.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

struct NameCase {
    const char* what;
    uint32_t codePage;
    std::string host;  // the entry's bytes on the host
    // The name the program knows it by; empty for a name the page cannot
    // hold, which lists as aliasStart, '~', eight hexadecimal digits and
    // aliasEnd.
    std::string program;
    std::string aliasStart = {};
    std::string aliasEnd = {};
};

const NameCase kNames[] = {
    {"ASCII", 1252, "House.bld", "House.bld"},
    {"Latin-1 in 1252", 1252, "Maison \xC3\xA9t\xC3\xA9.bld", "Maison \xE9t\xE9.bld"},
    {"a German name in 1252", 1252, "Br\xC3\xBC" "cke", "Br\xFC" "cke"},
    {"the euro sign in 1252", 1252, "\xE2\x82\xAC.txt", "\x80.txt"},
    {"Cyrillic in 1251", 1251, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.txt", "\xCC\xEE\xF1\xEA\xE2\xE0.txt"},
    {"Japanese in 932", 932, "\xE3\x82\xBF\xE3\x83\xAF\xE3\x83\xBC.txt", "\x83\x5E\x83\x8F\x81\x5B.txt"},
    {"a trail byte of the value of a backslash in 932", 932, "\xE8\xA1\xA8", "\x95\x5C"},
    {"Cyrillic in 1252", 1252, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.txt", "", "______", ".txt"},
    {"Japanese in 1252", 1252, "\xE3\x82\xBF\xE3\x83\xAF\xE3\x83\xBC.bld", "", "___", ".bld"},
    {"Chinese in 932", 932, "\xE4\xB8\xAD\xE6\x96\x87\xE7\x89\x88\xE8\xBF\x99.txt", "", "\x92\x86\x95\xB6\x94\xC5_", ".txt"},
    {"Latin-1 bytes that are no UTF-8", 1252, "Caf\xE9.txt", "", "Caf_", ".txt"},
    {"a stray continuation byte", 1252, "a\x80z", "", "a_z", ""},
    {"an overlong slash", 1252, "a\xC0\xAF" "b", "", "a__b", ""},
    {"an accent the page has no code for", 1252, "Cafe\xCC\x81.dat", "", "Cafe_", ".dat"},
    {"characters Windows refuses", 1252, "a:b?.txt", "", "a_b_", ".txt"},
    {"a backslash", 1252, "a\\b.txt", "", "a_b", ".txt"},
};

// The host entries of a folder of the test's, as bytes.
std::set<std::string> HostEntries(const cTestTempFolder& temp, const std::string& folder = ".")
{
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(temp.Host(folder)))
        names.insert(e.path().filename().string());
    return names;
}

// A file's bytes read through the layer.
std::string ReadAll(const std::string& path)
{
    FileHandle file = CreateFile(path.c_str(), kAccessRead, kShareRead, kOpenExisting, 0);
    if (file == kInvalidFileHandle)
        return "<fail " + std::to_string(GetLastError()) + ">";
    char buffer[64];
    uint32_t done = 0;
    ReadFile(file, buffer, sizeof buffer, &done);
    CloseHandle(file);
    return std::string(buffer, done);
}

bool WriteAll(const std::string& path, uint32_t creation, const std::string& bytes)
{
    FileHandle file = CreateFile(path.c_str(), kAccessWrite, 0, creation, 0);
    if (file == kInvalidFileHandle)
        return false;
    uint32_t done = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &done);
    CloseHandle(file);
    return ok && done == bytes.size();
}

class HostNamesTest : public testing::TestWithParam<NameCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.Ok());
        mTemp.MakeFolder("d");
        SetProcessCodePage(GetParam().codePage);
    }
    void TearDown() override { SetProcessCodePage(1252); }

    std::set<std::string> HostEntries() const { return ::HostEntries(mTemp, "d"); }
    // The names a listing of folder d gives, dots left out.
    static std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        FindData data;
        FindHandle find = FindFirstFile("d\\*", &data);
        if (find == nullptr)
            return names;
        do {
            if (data.name != "." && data.name != "..")
                names.push_back(data.name);
        } while (FindNextFile(find, &data));
        FindClose(find);
        return names;
    }
    cTestTempFolder mTemp;
};

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

TEST_P(HostNamesTest, AHostNameListsUnderANameThatReachesIt)
{
    const NameCase& c = GetParam();
    mTemp.Write("d/" + c.host, "first");
    const std::vector<std::string> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    const std::string& name = listed[0];
    if (!c.program.empty()) {
        EXPECT_EQ(name, c.program);
    } else {
        const size_t tag = c.aliasStart.size();
        ASSERT_EQ(name.size(), tag + 9 + c.aliasEnd.size()) << name;
        EXPECT_EQ(name.substr(0, tag), c.aliasStart);
        EXPECT_EQ(name[tag], '~');
        for (size_t i = tag + 1; i < tag + 9; ++i)
            EXPECT_TRUE(IsHexDigit(name[i])) << name;
        EXPECT_EQ(name.substr(tag + 9), c.aliasEnd);
    }
    const std::string path = "d\\" + name;
    EXPECT_EQ(GetFileAttributes(path.c_str()), kAttributeNormal);
    EXPECT_EQ(ReadAll(path), "first");
    // Case-blind as every name: the single-byte letters of the listed name
    // folded.
    std::string lower = path;
    for (size_t i = 0; i < lower.size(); i += CharLength(lower.data(), i, lower.size()))
        lower[i] = CharLength(lower.data(), i, lower.size()) == 1 ? CharToLower(lower[i]) : lower[i];
    EXPECT_EQ(ReadAll(lower), "first");
    // Written again under the listed name: the same host entry.
    ASSERT_TRUE(WriteAll(path, kCreateAlways, "second"));
    EXPECT_EQ(HostEntries(), std::set<std::string>{c.host});
    EXPECT_EQ(mTemp.Read("d/" + c.host), "second");
    // Moved away and back under the listed name.
    ASSERT_TRUE(MoveFile(path.c_str(), "d\\moved")) << GetLastError();
    EXPECT_EQ(HostEntries(), std::set<std::string>{"moved"});
    fs::rename(mTemp.Host("d/moved"), mTemp.Host("d/" + c.host));
    InvalidatePathCache();
    ASSERT_TRUE(DeleteFile(path.c_str())) << GetLastError();
    EXPECT_TRUE(HostEntries().empty());
    EXPECT_EQ(GetFileAttributes(path.c_str()), kInvalidFileAttributes);

    // A folder of that name: made on the host, entered under the listed name,
    // and the current folder reads back as that name.
    mTemp.MakeFolder("d/" + c.host);
    EXPECT_EQ(GetFileAttributes(path.c_str()), kAttributeDirectory);
    ASSERT_TRUE(SetCurrentDirectory(path.c_str())) << GetLastError();
    EXPECT_EQ(fs::current_path().filename().string(), c.host);
    char current[kMaxPath];
    const uint32_t n = GetCurrentDirectory(sizeof current, current);
    EXPECT_EQ(std::string(current, n), mTemp.Windows(path));
    EXPECT_TRUE(WriteAll("inside.txt", kCreateNew, "x"));
    EXPECT_EQ(mTemp.Read("d/" + c.host + "/inside.txt"), "x");
    ASSERT_TRUE(SetCurrentDirectory(mTemp.Windows().c_str()));
    EXPECT_EQ(HostToWindowsPath(mTemp.Host("d/" + c.host)), mTemp.Windows(path));
    EXPECT_EQ(DisplayPath(mTemp.Windows(path + "\\inside.txt")),
              mTemp.Host() + "/d/" + name + "/inside.txt");
    ASSERT_TRUE(DeleteFile((path + "\\inside.txt").c_str()));
    ASSERT_TRUE(RemoveDirectory(path.c_str())) << GetLastError();
    EXPECT_TRUE(HostEntries().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, HostNamesTest, testing::ValuesIn(kNames), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c != 0; ++c)
        name.push_back((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ? *c : '_');
    return name;
});

TEST(HostNames, AProgramNameIsWrittenInUtf8)
{
    for (const NameCase& c : kNames) {
        if (c.program.empty())
            continue;
        SCOPED_TRACE(c.what);
        cTestTempFolder temp;
        ASSERT_TRUE(temp.Ok());
        SetProcessCodePage(c.codePage);
        const std::string copy = "copy " + c.program;
        ASSERT_TRUE(WriteAll(c.program, kCreateNew, "made")) << GetLastError();
        EXPECT_EQ(HostEntries(temp), std::set<std::string>{c.host});
        EXPECT_EQ(temp.Read(c.host), "made");
        EXPECT_EQ(GetFileAttributes(c.program.c_str()), kAttributeNormal);
        ASSERT_TRUE(CopyFile(c.program.c_str(), copy.c_str(), true));
        EXPECT_EQ(temp.Read("copy " + c.host), "made");
        ASSERT_TRUE(DeleteFile(copy.c_str()));
        ASSERT_TRUE(DeleteFile(c.program.c_str()));
        EXPECT_TRUE(HostEntries(temp).empty());

        ASSERT_TRUE(CreateDirectory(c.program.c_str())) << GetLastError();
        ASSERT_TRUE(CreateDirectory((c.program + "\\" + c.program).c_str())) << GetLastError();
        EXPECT_TRUE(fs::is_directory(temp.Host(c.host + "/" + c.host)));
        EXPECT_EQ(DisplayPath(temp.Windows(c.program)), temp.Host() + "/" + c.program);
        SetProcessCodePage(1252);
    }
}

TEST(HostNames, AByteWithoutACharacterMakesNothing)
{
    cTestTempFolder temp;
    ASSERT_TRUE(temp.Ok());
    // 0x81 has no character in 1252; 0x81 0x20 is no character in 932.
    struct Case {
        uint32_t page;
        std::string name;
    };
    for (const auto& [page, name] : {Case{1252, "a\x81.txt"}, Case{932, "a\x81 .txt"}}) {
        SetProcessCodePage(page);
        EXPECT_EQ(CreateFile(name.c_str(), kAccessWrite, 0, kCreateAlways, 0), kInvalidFileHandle) << page;
        EXPECT_EQ(GetLastError(), kErrorInvalidName) << page;
        EXPECT_FALSE(CreateDirectory(name.c_str())) << page;
        EXPECT_EQ(GetLastError(), kErrorInvalidName) << page;
        SetProcessCodePage(1252);
    }
    EXPECT_TRUE(HostEntries(temp).empty());
}

TEST(HostNames, AliasesOfNamesThatDifferOnlyInBytesDiffer)
{
    cTestTempFolder temp;
    ASSERT_TRUE(temp.Ok());
    // Both are "Caf_.txt" without their hash; each reaches its own entry.
    temp.Write("Caf\xE9.txt", "latin");
    temp.Write("Caf\xE8.txt", "other");
    std::vector<std::string> names;
    FindData data;
    FindHandle find = FindFirstFile("Caf*", &data);
    ASSERT_NE(find, nullptr);
    do
        names.push_back(data.name);
    while (FindNextFile(find, &data));
    FindClose(find);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
    std::set<std::string> contents;
    for (const std::string& name : names)
        contents.insert(ReadAll(name));
    EXPECT_EQ(contents, (std::set<std::string>{"latin", "other"}));
}

// Folders whose entries' names clash once aliases and case are taken into
// account: every listed name is one of its own, without regard to case, and
// reaches the entry it was listed for.
struct FolderCase {
    const char* what;
    uint32_t codePage;
    std::vector<std::string> hosts;
    // Names looked up that no entry may be taken for: two answer them.
    std::vector<std::string> ambiguous = {};
};

const FolderCase kFolders[] = {
    {"an alias and a real file of its name in another case", 1252, {"\xE0\xB8\x81.bld", "_~540df3ac.bld"}},
    {"an alias and a real file of its very name", 1252,
     {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.bld", "______~0530D965.bld"}},
    {"two names of one hash", 1252,
     {"\xE0\xB8\x85\xE0\xB8\x9E\xE0\xB8\x8C\xE0\xB8\x97.bld", "\xE0\xB8\x89\xE0\xB8\x96\xE0\xB8\x9A\xE0\xB8\x81.bld"}},
    {"two names of one hash beside the first one's alias", 1252,
     {"\xE0\xB8\x85\xE0\xB8\x9E\xE0\xB8\x8C\xE0\xB8\x97.bld", "\xE0\xB8\x89\xE0\xB8\x96\xE0\xB8\x9A\xE0\xB8\x81.bld",
      "____~380480C3.bld"}},
    {"one name with its extension in two cases", 1252, {"ext.bld", "ext.BLD"}, {"EXT.bld", "ext.Bld"}},
    {"accented capitals in two spellings", 1252, {"Caf\xC3\xA9", "CAF\xC3\x89"}, {"caf\xC9", "CAF\xE9"}},
    {"Cyrillic in two cases in 1251", 1251, {"\xD0\xB4\xD0\xBE\xD0\xBC", "\xD0\x94\xD0\x9E\xD0\x9C"}, {"\xC4\xEE\xEC"}},
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.what;
}

// A case's folder in a temporary one, listed in the case's code page.
template <typename Case>
class cPagedFolderTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.Ok());
        SetProcessCodePage(this->GetParam().codePage);
    }
    void TearDown() override { SetProcessCodePage(1252); }
    cTestTempFolder mTemp;
};

class HostFolderTest : public cPagedFolderTest<FolderCase> {};

TEST_P(HostFolderTest, EveryListedNameReachesItsOwnEntry)
{
    const FolderCase& c = GetParam();
    mTemp.MakeFolder("d");
    for (const std::string& host : c.hosts)
        mTemp.Write("d/" + host, host);
    std::vector<std::string> listed;
    FindData data;
    FindHandle find = FindFirstFile("d\\*", &data);
    ASSERT_NE(find, nullptr);
    do
        if (data.name != "." && data.name != "..")
            listed.push_back(data.name);
    while (FindNextFile(find, &data));
    FindClose(find);
    ASSERT_EQ(listed.size(), c.hosts.size());
    std::set<std::string> read;
    std::set<std::string> distinct;
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        const std::string contents = ReadAll("d\\" + name);
        read.insert(contents);
        EXPECT_EQ(DisplayPath(mTemp.Windows("d\\" + name)), mTemp.Host() + "/d/" + name);
        // An alias reaches its entry in another case too, as every name.
        if (name.find('~') != std::string::npos) {
            distinct.insert(TextToUpper(name));
            std::string lower = name;
            for (char& ch : lower)
                ch = CharToLower(ch);
            EXPECT_EQ(ReadAll("d\\" + lower), contents);
        }
    }
    // Each entry read once: no two names reach one entry.
    EXPECT_EQ(read, std::set<std::string>(c.hosts.begin(), c.hosts.end()));
    for (const std::string& name : c.ambiguous) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadAll("d\\" + name), "<fail " + std::to_string(kErrorAccessDenied) + ">");
        EXPECT_EQ(GetFileAttributes(("d\\" + name).c_str()), kInvalidFileAttributes);
        EXPECT_FALSE(WriteAll("d\\" + name, kCreateAlways, "x"));
        EXPECT_EQ(ReachOfName("d\\" + name), eNameReach::kAmbiguous);
    }
    // Nothing was added or changed.
    EXPECT_EQ(HostEntries(mTemp, "d"), std::set<std::string>(c.hosts.begin(), c.hosts.end()));
    for (const std::string& host : c.hosts)
        EXPECT_EQ(mTemp.Read("d/" + host), host);
}

TEST_P(HostFolderTest, TheCurrentFolderReadsBackAsTheNameThatReachesIt)
{
    const FolderCase& c = GetParam();
    for (const std::string& host : c.hosts)
        mTemp.MakeFolder(host);
    InvalidatePathCache();
    for (const std::string& host : c.hosts) {
        SCOPED_TRACE(host);
        ASSERT_TRUE(SetCurrentDirectory(mTemp.Windows().c_str()));
        fs::current_path(mTemp.Host(host));
        char current[kMaxPath];
        const uint32_t n = GetCurrentDirectory(sizeof current, current);
        const std::string text(current, n);
        // Back into it by that text: a file made there lands in this folder.
        ASSERT_TRUE(SetCurrentDirectory(mTemp.Windows().c_str()));
        ASSERT_TRUE(SetCurrentDirectory(text.c_str())) << text;
        ASSERT_TRUE(WriteAll("inside.txt", kCreateNew, host)) << text;
        EXPECT_EQ(mTemp.Read(host + "/inside.txt"), host);
        ASSERT_TRUE(DeleteFile("inside.txt"));
    }
    ASSERT_TRUE(SetCurrentDirectory(mTemp.Windows().c_str()));
}

INSTANTIATE_TEST_SUITE_P(Folders, HostFolderTest, testing::ValuesIn(kFolders), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c != 0; ++c)
        name.push_back((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ? *c : '_');
    return name;
});

// A name in another case finds the entry of the name by the page's letters:
// it exists already, and is listed and reached under its own spelling.
struct OtherCase {
    uint32_t codePage;
    std::string host;   // the entry on the host
    std::string other;  // the name in another case, in the page's bytes
};

const OtherCase kOtherCases[] = {
    {1252, "Tower", "TOWER"},
    {1252, "Caf\xC3\xA9", "CAF\xC9"},
    {1252, "\xC5\x93uvre \xC3\xBF", "\x8C" "UVRE \x9F"},
    {1250, "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xA3\xD3" "D\x8F"},
    {1251, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xEC\xCE\xD1\xCA\xC2\xC0"},
    {1253, "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", "\xC1\xC8\xB9\xCD\xC1"},
    {1254, "\xC5\x9F" "ehir", "\xDE" "EHIR"},
    {1257, "\xC4\x85\xC5\xBE", "\xC0\xDE"},
    {932, "\xEF\xBD\x81\xEF\xBD\x82", "\x82\x60\x82\x61"},
    {936, "\xEF\xBD\x81\xEF\xBD\x82", "\xA3\xC1\xA3\xC2"},
    {949, "\xEF\xBD\x81\xEF\xBD\x82", "\xA3\xC1\xA3\xC2"},
    {950, "\xEF\xBD\x81\xEF\xBD\x82", "\xA2\xCF\xA2\xD0"},
};

TEST(HostNames, ANameInAnotherCaseOfThePagesLettersExistsAlready)
{
    for (const OtherCase& c : kOtherCases) {
        SCOPED_TRACE(c.host);
        cTestTempFolder temp;
        ASSERT_TRUE(temp.Ok());
        SetProcessCodePage(c.codePage);
        temp.MakeFolder(c.host);
        EXPECT_FALSE(CreateDirectory(c.other.c_str()));
        EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
        EXPECT_EQ(GetFileAttributes(c.other.c_str()), kAttributeDirectory);
        EXPECT_EQ(ReachOfName(c.other), eNameReach::kOwn);
        EXPECT_FALSE(WriteAll(c.other + "\\..\\" + c.other, kCreateNew, "x"));
        ASSERT_TRUE(WriteAll(c.other + "\\inside.txt", kCreateNew, "x"));
        EXPECT_EQ(temp.Read(c.host + "/inside.txt"), "x");
        FindData data;
        FindHandle find = FindFirstFile(c.other.c_str(), &data);
        ASSERT_NE(find, nullptr);
        EXPECT_NE(data.name, c.other);
        EXPECT_EQ(TextToUpper(data.name), TextToUpper(c.other));
        EXPECT_FALSE(FindNextFile(find, &data));
        FindClose(find);
        EXPECT_EQ(HostEntries(temp), std::set<std::string>{c.host});
        SetProcessCodePage(1252);
    }
}

// The names a folder lists under, entry by entry, are the ones users have
// seen and saved: an alias is assigned in byte order of the host names and
// takes the first of "~HASH", "~HASH~2", ... that no name before it and no
// name the page holds takes, without regard to case.
struct ListedName {
    std::string host;
    std::string listed;
};

struct ListingCase {
    std::string what;
    uint32_t codePage;
    std::vector<ListedName> entries;
};

void PrintTo(const ListingCase& c, std::ostream* os)
{
    *os << c.what;
}

std::string HashTag(uint32_t hash)
{
    char tag[16];
    std::snprintf(tag, sizeof tag, "~%08X", hash);
    return tag;
}

// The alias form number (1 the first) of a base and an extension.
std::string AliasForm(const std::string& base, uint32_t hash, uint32_t form, const std::string& extension)
{
    return base + HashTag(hash) + (form > 1 ? "~" + std::to_string(form) : "") + extension;
}

// Names of one hash in byte order, as a listing assigns them.
std::vector<std::string> SortedTwins(size_t count, std::string_view middle, std::string_view extension, uint32_t hash)
{
    std::vector<std::string> names = travonel_test::NamesOfOneHash(count, middle, extension, hash);
    std::sort(names.begin(), names.end());
    return names;
}

// Twins listed under the forms given, in their byte order.
void AddTwins(ListingCase* c, const std::vector<std::string>& twins, const std::string& base, uint32_t hash,
              const std::string& extension, const std::vector<uint32_t>& forms)
{
    for (size_t i = 0; i < twins.size(); ++i)
        c->entries.push_back({twins[i], AliasForm(base, hash, forms[i], extension)});
}

void AddPlain(ListingCase* c, const std::string& name)
{
    c->entries.push_back({name, name});
}

std::vector<ListingCase> ListingCases()
{
    constexpr uint32_t kHash = 0x7A11A5ED;
    const std::string thai = "\xE0\xB8\x81.bld";  // lists as "_~540DF3AC.bld" alone
    const std::string five = "_____";             // five characters 1252 lacks
    std::vector<ListingCase> cases;

    ListingCase c{"three names of one hash", 1252, {}};
    AddTwins(&c, SortedTwins(3, "", ".bld", kHash), five, kHash, ".bld", {1, 2, 3});
    cases.push_back(c);

    c = {"names of one hash beside a real file of the second form", 1252, {}};
    AddTwins(&c, SortedTwins(3, "", ".bld", kHash), five, kHash, ".bld", {1, 3, 4});
    AddPlain(&c, AliasForm(five, kHash, 2, ".bld"));
    cases.push_back(c);

    c = {"names of one hash beside a real file of a later form", 1252, {}};
    AddTwins(&c, SortedTwins(2, "", ".bld", kHash), five, kHash, ".bld", {1, 2});
    AddPlain(&c, AliasForm(five, kHash, 3, ".bld"));
    cases.push_back(c);

    c = {"an alias beside a real file of its very name", 1252, {{thai, "_~540DF3AC~2.bld"}}};
    AddPlain(&c, "_~540DF3AC.bld");
    cases.push_back(c);

    c = {"an alias beside a real file of its name in another case", 1252, {{thai, "_~540DF3AC~2.bld"}}};
    AddPlain(&c, "_~540df3ac.bld");
    cases.push_back(c);

    c = {"an alias beside real files of its first two forms in other cases", 1252, {{thai, "_~540DF3AC~3.bld"}}};
    AddPlain(&c, "_~540df3ac.BLD");
    AddPlain(&c, "_~540DF3AC~2.Bld");
    cases.push_back(c);

    // "__a___" and "__A___" fold alike: one run of forms between them.
    c = {"names of one hash whose aliases differ only in case", 1252, {}};
    {
        std::vector<std::string> twins = travonel_test::NamesOfOneHash(3, "a", ".bld", kHash);
        const std::vector<std::string> capitals = travonel_test::NamesOfOneHash(3, "A", ".bld", kHash);
        twins.insert(twins.end(), capitals.begin(), capitals.end());
        std::sort(twins.begin(), twins.end());
        for (size_t i = 0; i < twins.size(); ++i) {
            const std::string base = twins[i][6] == 'a' ? "__a___" : "__A___";
            c.entries.push_back({twins[i], AliasForm(base, kHash, static_cast<uint32_t>(i + 1), ".bld")});
        }
    }
    cases.push_back(c);

    c = {"names of one hash under different aliases", 1252, {}};
    AddTwins(&c, SortedTwins(3, "a", ".bld", kHash), "__a___", kHash, ".bld", {1, 2, 3});
    AddTwins(&c, SortedTwins(2, "b", ".bld", kHash), "__b___", kHash, ".bld", {1, 2});
    cases.push_back(c);

    c = {"names of one hash with and without an extension", 1252, {}};
    AddTwins(&c, SortedTwins(2, "", ".bld", kHash), five, kHash, ".bld", {1, 2});
    AddTwins(&c, SortedTwins(3, "", "", kHash), five, kHash, "", {1, 3, 4});
    AddPlain(&c, "_____~7a11a5ed~2");
    cases.push_back(c);

    c = {"many names of one hash among real files of their forms", 1252, {}};
    {
        std::vector<uint32_t> forms;
        for (uint32_t form = 1; forms.size() < 200; ++form)
            if (form != 5 && form != 7 && form != 150)
                forms.push_back(form);
        AddTwins(&c, SortedTwins(200, "", ".bld", kHash), five, kHash, ".bld", forms);
        AddPlain(&c, AliasForm(five, kHash, 5, ".bld"));
        AddPlain(&c, "_____~7a11a5ed~7.BLD");
        AddPlain(&c, AliasForm(five, kHash, 150, ".bld"));
        AddPlain(&c, AliasForm(five, kHash, 210, ".bld"));
    }
    cases.push_back(c);

    return cases;
}

class HostListingTest : public cPagedFolderTest<ListingCase> {};

TEST_P(HostListingTest, EachEntryListsUnderTheNameItAlwaysHad)
{
    const ListingCase& c = GetParam();
    mTemp.MakeFolder("d");
    // Entry i holds i + 1 bytes: its size tells which one a listed name is.
    std::map<uint64_t, const ListedName*> bySize;
    for (size_t i = 0; i < c.entries.size(); ++i) {
        mTemp.Write("d/" + c.entries[i].host, std::string(i + 1, 'x'));
        bySize[i + 1] = &c.entries[i];
    }
    ASSERT_EQ(HostEntries(mTemp, "d").size(), c.entries.size()) << "names made twice";
    std::map<std::string, std::string> listed;  // host name -> listed name
    FindData data;
    FindHandle find = FindFirstFile("d\\*", &data);
    ASSERT_NE(find, nullptr);
    do {
        if (data.name == "." || data.name == "..")
            continue;
        const auto entry = bySize.find(data.size);
        ASSERT_NE(entry, bySize.end()) << data.name;
        listed[entry->second->host] = data.name;
    } while (FindNextFile(find, &data));
    FindClose(find);
    ASSERT_EQ(listed.size(), c.entries.size());
    for (const ListedName& e : c.entries)
        EXPECT_EQ(listed[e.host], e.listed);
}

INSTANTIATE_TEST_SUITE_P(Listings, HostListingTest, testing::ValuesIn(ListingCases()), [](const auto& info) {
    std::string name;
    for (char c : info.param.what)
        name.push_back((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_');
    return name;
});

// A listing makes each alias form once: names of one hash go on from the
// last form their base gave, rather than trying every form from the first
// again, so a folder of them lists in linear time. A real file of a form
// between them costs the one form it takes.
TEST(HostNames, AListingMakesEachAliasFormOnce)
{
    constexpr uint32_t kHash = 0x7A11A5ED;
    cTestTempFolder temp;
    ASSERT_TRUE(temp.Ok());
    SetProcessCodePage(1252);
    temp.MakeFolder("d");
    const std::vector<std::string> twins = travonel_test::NamesOfOneHash(300, "", ".bld", kHash);
    for (const std::string& twin : twins)
        temp.Write("d/" + twin, "x");
    temp.Write("d/" + AliasForm("_____", kHash, 5, ".bld"), "x");
    temp.Write("d/_____~7a11a5ed~7.BLD", "x");
    const uint64_t before = GetAliasFormCount();
    FindData data;
    FindHandle find = FindFirstFile("d\\*", &data);
    ASSERT_NE(find, nullptr);
    FindClose(find);
    EXPECT_EQ(GetAliasFormCount() - before, twins.size() + 2);
}

// A row keeps the host entry its listing gave; another program then writes
// or removes entries in the folder. The row's path, bound to that entry,
// still reaches it, or nothing once it is gone, never another entry.
struct BoundCase {
    const char* what;
    std::vector<std::string> hosts;  // the folder when it is listed
    std::string row;                 // the host entry of the row chosen
    std::string written = {};        // then written by another program
    std::string removed = {};        // or removed by it
    bool reaches = true;             // the row still reads its entry
};

const std::string kThaiKo = "\xE0\xB8\x81.bld";  // lists as "_~540DF3AC.bld"
const std::string kTwinA = "\xE0\xB8\x85\xE0\xB8\x9E\xE0\xB8\x8C\xE0\xB8\x97.bld";
const std::string kTwinB = "\xE0\xB8\x89\xE0\xB8\x96\xE0\xB8\x9A\xE0\xB8\x81.bld";

const BoundCase kBoundCases[] = {
    {"a file of the alias's very name written", {kThaiKo}, kThaiKo, "_~540DF3AC.bld"},
    {"a file of the alias's name in another case written", {kThaiKo}, kThaiKo, "_~540df3ac.BLD"},
    {"the first of two hash twins removed", {kTwinA, kTwinB}, kTwinA, {}, kTwinA, false},
    {"the second of two hash twins removed", {kTwinA, kTwinB}, kTwinB, {}, kTwinB, false},
    {"a real name beside an alias of it removed", {kThaiKo, "_~540df3ac.bld"}, "_~540df3ac.bld", {},
     "_~540df3ac.bld", false},
    {"the other hash twin removed", {kTwinA, kTwinB}, kTwinB, {}, kTwinA},
};

void PrintTo(const BoundCase& c, std::ostream* os)
{
    *os << c.what;
}

class BoundRowTest : public testing::TestWithParam<BoundCase> {
protected:
    void SetUp() override { ASSERT_TRUE(mTemp.Ok()); }
    void TearDown() override { UnbindPath(this); }
    cTestTempFolder mTemp;
};

TEST_P(BoundRowTest, ARowReachesTheEntryItWasListedForOrNothing)
{
    const BoundCase& c = GetParam();
    mTemp.MakeFolder("d");
    for (const std::string& host : c.hosts)
        mTemp.Write("d/" + host, host);
    std::string listed;
    FindData data;
    FindHandle find = FindFirstFile("d\\*.bld", &data);
    ASSERT_NE(find, nullptr);
    do
        if (data.hostName == c.row)
            listed = data.name;
    while (FindNextFile(find, &data));
    FindClose(find);
    ASSERT_FALSE(listed.empty());
    const std::string path = mTemp.Windows("d\\" + listed);
    ASSERT_TRUE(BindPath(this, path, c.row));
    EXPECT_EQ(ReadAll(path), c.row);

    if (!c.written.empty())
        mTemp.Write("d/" + c.written, "plain");
    if (!c.removed.empty())
        std::filesystem::remove(mTemp.Host("d/" + c.removed));
    if (c.reaches) {
        EXPECT_EQ(ReadAll(path), c.row);
        EXPECT_NE(GetFileAttributes(path.c_str()), kInvalidFileAttributes);
    } else {
        EXPECT_EQ(ReadAll(path), "<fail " + std::to_string(kErrorFileNotFound) + ">");
        EXPECT_EQ(GetFileAttributes(path.c_str()), kInvalidFileAttributes);
        EXPECT_EQ(ReachOfName(path), eNameReach::kMissing);
    }
    // A find of the row's path, without wildcards, gives that entry alone.
    FindData found;
    FindHandle one = FindFirstFile(path.c_str(), &found);
    if (c.reaches) {
        EXPECT_NE(one, nullptr);
        EXPECT_EQ(found.hostName, c.row);
        EXPECT_EQ(found.name, listed);
        EXPECT_EQ(found.size, c.row.size());
        EXPECT_FALSE(one != nullptr && FindNextFile(one, &found));
    } else {
        EXPECT_EQ(one, nullptr);
        EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    }
    FindClose(one);
    // Unbound, the text is a name of the folder as it is now.
    UnbindPath(this);
    if (!c.written.empty()) {
        EXPECT_EQ(ReadAll(path), "plain");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundRowTest, testing::ValuesIn(kBoundCases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c != 0; ++c)
        name.push_back((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ? *c : '_');
    return name;
});

TEST(HostNames, ABindingGoesWithItsOwnerAndIsReplaced)
{
    cTestTempFolder temp;
    ASSERT_TRUE(temp.Ok());
    temp.Write("a.bld", "a");
    temp.Write("b.bld", "b");
    int owner = 0;
    int other = 0;
    ASSERT_TRUE(BindPath(&owner, "x.bld", "a.bld"));
    ASSERT_TRUE(BindPath(&other, "y.bld", "b.bld"));
    EXPECT_EQ(ReadAll("x.bld"), "a");
    EXPECT_EQ(ReadAll(temp.Windows("y.bld")), "b");
    // The owner's second binding replaces its first.
    ASSERT_TRUE(BindPath(&owner, "z.bld", "b.bld"));
    EXPECT_EQ(ReadAll("x.bld"), "<fail " + std::to_string(kErrorFileNotFound) + ">");
    EXPECT_EQ(ReadAll("z.bld"), "b");
    UnbindPath(&owner);
    EXPECT_EQ(ReadAll("z.bld"), "<fail " + std::to_string(kErrorFileNotFound) + ">");
    EXPECT_EQ(ReadAll("y.bld"), "b");
    // No entry name: nothing is bound.
    EXPECT_FALSE(BindPath(&other, "y.bld", "../a.bld"));
    EXPECT_FALSE(BindPath(&other, "y.bld", ""));
    EXPECT_EQ(ReadAll("y.bld"), "<fail " + std::to_string(kErrorFileNotFound) + ">");
}

}  // namespace
