/*
 * Runs the Windows-style file calls of plat against real files on the host and checks both their
 * results and the error number each leaves behind. Most tests work in a temporary folder that
 * relative names resolve against, spell a name in Windows text, and then look at the host side to
 * see what really happened. GetLastError is read directly after the call it belongs to, since a
 * later file call may replace it. The last tests put hand-driven clocks under the cache of folder
 * listings and count folder reads, which shows when a kept listing is used and when the folder is
 * read again.
 */
#include "platform/fs/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fs/file_system_testing.h"
#include "platform/locale/code_page.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/shell_link_image.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace plat;

// Folds a failed mapping into the returned text, so that one comparison covers path and error
// alike: an ambiguous name gives "<fail 5>". Host paths here start with '/', so the two cannot be
// mistaken for each other.
std::string Mapped(const std::string& windowsPath)
{
    std::string host;
    if (!MapPath(windowsPath, &host))
        return "<fail " + std::to_string(GetLastError()) + ">";
    return host;
}

using travonel_test::MakeShellLink;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error, so a caller that needs content has to check for that itself.
std::string ReadFixture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The numbers are written out because code and messages that carry Windows error values depend on
// them; comparing the constants with each other would not notice a renumbering. "<fail 5>" further
// down rests on the access-denied value here.
TEST(FileSystemErrors, KeepWindowsNumbers)
{
    EXPECT_EQ(kErrorFileNotFound, 2u);
    EXPECT_EQ(kErrorPathNotFound, 3u);
    EXPECT_EQ(kErrorAccessDenied, 5u);
    EXPECT_EQ(kErrorWriteProtect, 19u);
    EXPECT_EQ(kErrorSharingViolation, 32u);
    EXPECT_EQ(kErrorFileExists, 80u);
    EXPECT_EQ(kErrorAlreadyExists, 183u);
    EXPECT_EQ(kDriveRemovable, 2u);
    EXPECT_EQ(kDriveCdrom, 5u);
}

// The entries mix capitals, so a test that spells them differently succeeds only through the
// lookup that ignores case, even on a host whose file names are case-sensitive.
class FileSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs its
        // deletes and moves without its temporary folder.
        ASSERT_TRUE(mTemp.Ok());
        mTemp.MakeFolder("Res/UI");
        mTemp.MakeFolder("Buildings");
        mTemp.Write("Res/UI/Main.ixf", "layout");
        mTemp.Write("Buildings/House.BLD", "house");
    }

    cTestTempFolder mTemp;
};

// Parts that exist take the host's spelling and parts that do not keep the spelling given:
// "res\New\File.txt" becomes Res/New/File.txt, with the first part corrected and the rest as
// typed. The last row is 60 times 7 characters plus "res", 423 in all, yet is accepted because
// length counts after the ".." parts are worked out.
TEST_F(FileSystemTest, MapsWindowsTextToHostPaths)
{
    // Ends in a backslash, so names are appended to it directly.
    const std::string t = mTemp.Windows();  // "C:\...\travonel-fs-xxxx\"
    // The temporary folder's own name, for the row that steps out with ".." and comes back in by
    // name.
    const std::string leaf = std::filesystem::path(mTemp.Host()).filename().string();
    // "C:RES" without a separator after the colon is relative to the current folder, while "C:\"
    // starts at the root; ".." at the root stays there.
    struct Case {
        std::string windows;
        std::string host;
    } cases[] = {
        {"C:\\", "/"},
        {"c:/", "/"},
        {"/", "/"},
        {"\\", "/"},
        {"C:\\..", "/"},
        {t + "res\\ui\\main.IXF", mTemp.Host("Res/UI/Main.ixf")},
        {"RES/ui/MAIN.ixf", mTemp.Host("Res/UI/Main.ixf")},
        {"C:RES\\ui\\MAIN.ixf", mTemp.Host("Res/UI/Main.ixf")},
        {"..\\" + leaf + "\\buildings\\house.bld", mTemp.Host("Buildings/House.BLD")},
        {".\\Res\\.\\UI\\..\\ui\\\\main.ixf", mTemp.Host("Res/UI/Main.ixf")},
        {"res\\New\\File.txt", mTemp.Host("Res/New/File.txt")},
        {"res\\ui\\new.txt", mTemp.Host("Res/UI/new.txt")},
        {mTemp.Host("res/ui"), mTemp.Host("Res/UI")},
        // Long text whose worked-out path is short.
        {[] { std::string s; for (int i = 0; i < 60; ++i) s += "abc\\..\\"; return s + "res"; }(), mTemp.Host("Res")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mapped(c.windows), c.host) << c.windows;
}

// Other drives count as a missing path, network shares have an error of their own, and wildcards
// or reserved characters make the name invalid, also in a middle part such as "a|b".
TEST_F(FileSystemTest, RefusesWhatIsNotOnTheOneDrive)
{
    // The first long row has 260 characters, one more than fits in MAX_PATH with its terminator.
    // The second keeps each name short, 200 and 60, but adds up to 264, so the whole path is
    // measured and not just its parts.
    struct Case {
        std::string windows;
        uint32_t error;
    } cases[] = {
        {"", kErrorPathNotFound},
        {"D:\\Games\\x.dat", kErrorPathNotFound},
        {"\\\\server\\share\\x", kErrorBadNetPath},
        {"//server/share", kErrorBadNetPath},
        {"Res\\a<b", kErrorInvalidName},
        {"Res\\a|b\\c", kErrorInvalidName},
        {"Res\\a*", kErrorInvalidName},
        {"C:\\" + std::string(257, 'a'), kErrorFilenameTooLong},
        {"C:\\" + std::string(200, 'a') + "\\" + std::string(60, 'b'), kErrorFilenameTooLong},
        {std::string(3000, 'x'), kErrorFilenameTooLong},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_FALSE(MapPath(c.windows, &host)) << c.windows;
        EXPECT_EQ(GetLastError(), c.error) << c.windows;
    }
}

// A trailing slash is dropped, except at the root, where "C:\" needs its backslash: "C:" alone
// would mean the current folder.
TEST_F(FileSystemTest, HostPathsBecomeDriveText)
{
    EXPECT_EQ(HostToWindowsPath("/work/build/travonel"), "C:\\work\\build\\travonel");
    EXPECT_EQ(HostToWindowsPath("/"), "C:\\");
    EXPECT_EQ(HostToWindowsPath("/tmp/"), "C:\\tmp");
}

TEST_F(FileSystemTest, CaseInsensitiveLookupFollowsChangesOnDisk)
{
    mTemp.Write("Data.TXT", "1");
    // This first lookup also gets the folder's listing cached, which the steps after it then make
    // out of date.
    EXPECT_EQ(Mapped("data.txt"), mTemp.Host("Data.TXT"));
    // Renamed behind our back: the cached spelling is checked and refreshed.
    std::filesystem::rename(mTemp.Host("Data.TXT"), mTemp.Host("DATA.txt"));
    EXPECT_EQ(Mapped("data.txt"), mTemp.Host("DATA.txt"));
    // A new entry is found although the folder's listing is cached.
    mTemp.Write("Extra.Bin", "2");
    EXPECT_EQ(Mapped("EXTRA.BIN"), mTemp.Host("Extra.Bin"));
    // The exact spelling wins; a spelling that two entries answer in other
    // cases reaches neither.
    mTemp.Write("a.txt", "3");
    // Two names that differ only in case can stand side by side here because the host folder is
    // case-sensitive, something the Windows calls have no way to express.
    mTemp.Write("A.TXT", "4");
    EXPECT_EQ(Mapped("a.txt"), mTemp.Host("a.txt"));
    EXPECT_EQ(Mapped("A.TXT"), mTemp.Host("A.TXT"));
    // "a.TXT" is spelled like neither entry and matches both, so it is refused with access denied
    // instead of picking one of them.
    EXPECT_EQ(Mapped("a.TXT"), "<fail 5>");
    // Our own creation is seen at once.
    FileHandle f = CreateFile("new.Bin", kAccessWrite, 0, kCreateNew, 0);
    ASSERT_NE(f, kInvalidFileHandle);
    CloseHandle(f);
    EXPECT_EQ(Mapped("NEW.BIN"), mTemp.Host("new.Bin"));
}

TEST(FileSystemWildcards, FollowWindowsRules)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},
        {"*.*", "a.b", true},
        {"*.*", ".", true},
        {"*", "anything.at.all", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.txt", "a.b.txt", true},
        {"*.txt", "txt", false},
        {"*.bld", "House.BLD", true},
        {"*.bld", "House.bldx", false},
        {"*.", "README", true},
        {"*.", "a.txt", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a.c", false},
        {"a??", "a", true},
        {"a??", "abc", true},
        {"a??", "abcd", false},
        {"*.???", "x.c", true},
        {"*.???", "x.txt", true},
        {"*.???", "x.html", false},
        {"*.???", "x", true},
        {"*.b?d", "x.bld", true},
        {"*.b?d", "x.bd", false},
        {"a*.*", "abc", true},
        {"a*.*", "bcd", false},
        {"WQ_*.tmp", "wq_123.TMP", true},
        {"*", ".", true},
        {"main.ixf", "MAIN.IXF", true},
        {"main.ixf", "main.ixf2", false},
        {"*a*b", "xaxxb", true},
        {"*a*b", "xaxxbc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

// kCreateAlways and kOpenAlways report kErrorAlreadyExists on a successful open when the file was
// there. The handle decides whether the call worked; the error only tells an existing file from a
// new one. The values 0 and 6 lie just outside the Windows range of 1 to 5 and must leave the file
// untouched.
TEST_F(FileSystemTest, OpensWithWindowsCreationDispositions)
{
    struct Case {
        bool exists;
        uint32_t creation;
        bool opens;
        const char* content;  // afterwards
        uint32_t error;
    } cases[] = {
        {false, kCreateNew, true, "", kErrorSuccess},
        {true, kCreateNew, false, "old", kErrorFileExists},
        {false, kCreateAlways, true, "", kErrorSuccess},
        {true, kCreateAlways, true, "", kErrorAlreadyExists},
        {false, kOpenExisting, false, nullptr, kErrorFileNotFound},
        {true, kOpenExisting, true, "old", kErrorSuccess},
        {false, kOpenAlways, true, "", kErrorSuccess},
        {true, kOpenAlways, true, "old", kErrorAlreadyExists},
        {false, kTruncateExisting, false, nullptr, kErrorFileNotFound},
        {true, kTruncateExisting, true, "", kErrorSuccess},
        {true, 0, false, "old", kErrorInvalidParameter},
        {true, 6, false, "old", kErrorInvalidParameter},
    };
    for (const Case& c : cases) {
        // Each case starts without the file, whatever the case before left; removing a file that
        // is not there is no error for this call.
        std::filesystem::remove(mTemp.Host("f.dat"));
        if (c.exists)
            mTemp.Write("f.dat", "old");
        FileHandle f = CreateFile("f.dat", kAccessRead | kAccessWrite, 0, c.creation, 0);
        EXPECT_EQ(f != kInvalidFileHandle, c.opens) << c.creation << " " << c.exists;
        // Read before CloseHandle, which could set an error of its own. A successful open is
        // expected to clear the error left by the case before.
        EXPECT_EQ(GetLastError(), c.error) << c.creation << " " << c.exists;
        if (f != kInvalidFileHandle)
            CloseHandle(f);
        // Null content stands for no file at all, while "" stands for an empty one: a failed open
        // of a missing file must not create it.
        if (c.content == nullptr)
            EXPECT_FALSE(mTemp.HostExists("f.dat"));
        else
            EXPECT_EQ(mTemp.Read("f.dat"), c.content) << c.creation << " " << c.exists;
    }
    // A missing folder is path-not-found; a folder is not a file.
    EXPECT_EQ(CreateFile("nowhere\\x.dat", kAccessRead, 0, kOpenAlways, 0), kInvalidFileHandle);
    // kOpenAlways creates a missing file but not the folder it should be in.
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_EQ(CreateFile("Res", kAccessRead, 0, kOpenExisting, 0), kInvalidFileHandle);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

TEST_F(FileSystemTest, SharingCollidesAsOnWindows)
{
    // Both directions are checked: what the second open wants must be shared by the first, and
    // what the first holds must be shared by the second. Read and write sharing read, then read
    // sharing read, collides because the first one's write is not shared by the second. An open
    // with no access still blocks others if it shares nothing, as {0, 0} then a read shows.
    struct Case {
        uint32_t access1, share1, access2, share2;
        bool collides;
    } cases[] = {
        {kAccessRead, kShareRead, kAccessRead, kShareRead, false},
        {kAccessRead, kShareRead, kAccessWrite, kShareRead, true},
        {kAccessWrite, 0, kAccessRead, kShareRead | kShareWrite, true},
        {kAccessRead, kShareRead | kShareWrite, kAccessWrite, kShareRead, false},
        {kAccessRead | kAccessWrite, kShareRead, kAccessRead, kShareRead | kShareWrite, false},
        {kAccessRead | kAccessWrite, kShareRead, kAccessRead, kShareRead, true},
        {0, 0, kAccessRead, kShareRead | kShareWrite, true},
        {kAccessRead, 0, 0, kShareRead | kShareWrite, false},
        {kAccessRead, 0, 0, 0, true},
    };
    mTemp.Write("shared.dat", "keep me");
    for (const Case& c : cases) {
        FileHandle first = CreateFile("shared.dat", c.access1, c.share1, kOpenExisting, 0);
        ASSERT_NE(first, kInvalidFileHandle);
        // Spelled in other capitals, so the collision has to be found by the file itself and not
        // by the text it was opened with.
        FileHandle second = CreateFile("SHARED.DAT", c.access2, c.share2, kOpenExisting, 0);
        EXPECT_EQ(second == kInvalidFileHandle, c.collides)
            << c.access1 << "/" << c.share1 << " then " << c.access2 << "/" << c.share2;
        if (second == kInvalidFileHandle)
            EXPECT_EQ(GetLastError(), kErrorSharingViolation);
        else
            CloseHandle(second);
        CloseHandle(first);
    }
    // A refused open that would have emptied the file leaves it alone.
    FileHandle exclusive = CreateFile("shared.dat", kAccessRead, 0, kOpenExisting, 0);
    ASSERT_NE(exclusive, kInvalidFileHandle);
    // The sharing check has to come before any truncation. Emptying the file as part of the host's
    // open would destroy its content even though the call is then refused.
    EXPECT_EQ(CreateFile("shared.dat", kAccessWrite, 0, kCreateAlways, 0), kInvalidFileHandle);
    EXPECT_EQ(CreateFile("shared.dat", kAccessWrite, 0, kTruncateExisting, 0), kInvalidFileHandle);
    EXPECT_EQ(mTemp.Read("shared.dat"), "keep me");
    // An open file is neither deleted nor moved, nor copied over.
    EXPECT_FALSE(DeleteFile("shared.dat"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    EXPECT_FALSE(MoveFile("shared.dat", "moved.dat"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    mTemp.Write("other.dat", "other");
    // Copying over an open file counts as writing to it, so the exclusive handle stops it before
    // any byte changes.
    EXPECT_FALSE(CopyFile("other.dat", "shared.dat", false));
    EXPECT_EQ(mTemp.Read("shared.dat"), "keep me");
    CloseHandle(exclusive);
    EXPECT_TRUE(DeleteFile("shared.dat"));
    // With delete sharing the file may go while open.
    mTemp.Write("temp.dat", "x");
    FileHandle deletable = CreateFile("temp.dat", kAccessRead, kShareRead | kShareDelete, kOpenExisting, 0);
    ASSERT_NE(deletable, kInvalidFileHandle);
    EXPECT_TRUE(DeleteFile("temp.dat"));
    CloseHandle(deletable);
}

TEST_F(FileSystemTest, ReadsWritesSeeksAndCuts)
{
    FileHandle f = CreateFile("rw.bin", kAccessRead | kAccessWrite, 0, kCreateNew, 0);
    ASSERT_NE(f, kInvalidFileHandle);
    uint32_t done = 0;
    EXPECT_TRUE(WriteFile(f, "0123456789", 10, &done));
    EXPECT_EQ(done, 10u);
    int64_t position = -1;
    // Four back from the end of ten bytes is position 6, so asking for ten bytes next gives the
    // four that are left.
    EXPECT_TRUE(SetFilePointer(f, -4, kFileEnd, &position));
    EXPECT_EQ(position, 6);
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(f, buffer, 10, &done));
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // Reading at the end of the file succeeds with zero bytes; callers detect the end by the
    // count, not by a failed call.
    EXPECT_TRUE(ReadFile(f, buffer, 10, &done));
    EXPECT_EQ(done, 0u);
    // From position 10, eleven back would be -1. The seek is refused and the position stays at 10,
    // as the following query by a zero move shows.
    EXPECT_FALSE(SetFilePointer(f, -11, kFileCurrent, &position));
    EXPECT_EQ(GetLastError(), kErrorNegativeSeek);
    EXPECT_TRUE(SetFilePointer(f, 0, kFileCurrent, &position));
    EXPECT_EQ(position, 10);
    EXPECT_TRUE(SetFilePointer(f, 3, kFileBegin, &position));
    // The file is cut at the current position, so moving to 3 first leaves "012".
    EXPECT_TRUE(SetEndOfFile(f));
    uint64_t size = 0;
    EXPECT_TRUE(GetFileSize(f, &size));
    EXPECT_EQ(size, 3u);
    EXPECT_TRUE(FlushFileBuffers(f));
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_EQ(mTemp.Read("rw.bin"), "012");

    // The access asked for is the access granted.
    FileHandle r = CreateFile("rw.bin", kAccessRead, kShareRead, kOpenExisting, 0);
    ASSERT_NE(r, kInvalidFileHandle);
    // Write access is checked on the handle, not on the file: rw.bin itself is writable, but this
    // handle was opened for reading.
    EXPECT_FALSE(WriteFile(r, "x", 1, &done));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(SetEndOfFile(r));
    CloseHandle(r);
    EXPECT_FALSE(ReadFile(kInvalidFileHandle, buffer, 1, &done));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST_F(FileSystemTest, ReadOnlyIsTheMissingWriteBit)
{
    mTemp.Write("ro.txt", "fixed");
    EXPECT_EQ(GetFileAttributes("ro.txt") & kAttributeReadOnly, 0u);
    ASSERT_TRUE(SetFileAttributes("ro.txt", kAttributeReadOnly));
    struct stat st;
    ASSERT_EQ(::stat(mTemp.Host("ro.txt").c_str(), &st), 0);
    // All three write bits, for owner, group and others, must be gone, not just the owner's.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_NE(GetFileAttributes("RO.TXT") & kAttributeReadOnly, 0u);
    // Refused also when running as root, where the host would allow it.
    EXPECT_EQ(CreateFile("ro.txt", kAccessWrite, 0, kOpenExisting, 0), kInvalidFileHandle);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    // Read access alone would be allowed on a read-only file, but kCreateAlways would empty it, so
    // the disposition is refused too.
    EXPECT_EQ(CreateFile("ro.txt", kAccessRead, 0, kCreateAlways, 0), kInvalidFileHandle);
    EXPECT_FALSE(DeleteFile("ro.txt"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_EQ(mTemp.Read("ro.txt"), "fixed");
    FileHandle r = CreateFile("ro.txt", kAccessRead, kShareRead, kOpenExisting, 0);
    EXPECT_NE(r, kInvalidFileHandle);
    CloseHandle(r);
    // Hidden is the leading dot of the name and cannot be set.
    EXPECT_FALSE(SetFileAttributes("ro.txt", kAttributeReadOnly | kAttributeHidden));
    mTemp.Write(".hidden", "");
    EXPECT_NE(GetFileAttributes(".hidden") & kAttributeHidden, 0u);
    // The normal attribute gives the write bit back, without which the delete after it would be
    // refused.
    ASSERT_TRUE(SetFileAttributes("ro.txt", kAttributeNormal));
    EXPECT_TRUE(DeleteFile("ro.txt"));
    EXPECT_EQ(GetFileAttributes("ro.txt"), kInvalidFileAttributes);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    // A missing last name is file-not-found, a missing folder before it path-not-found; callers
    // can tell from this whether creating the file could work.
    EXPECT_EQ(GetFileAttributes("gone\\ro.txt"), kInvalidFileAttributes);
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    // A new file may be created read-only and still written through its handle.
    FileHandle n = CreateFile("new-ro.txt", kAccessWrite, 0, kCreateNew, kAttributeReadOnly);
    ASSERT_NE(n, kInvalidFileHandle);
    uint32_t done = 0;
    EXPECT_TRUE(WriteFile(n, "abc", 3, &done));
    CloseHandle(n);
    EXPECT_NE(GetFileAttributes("new-ro.txt") & kAttributeReadOnly, 0u);
}

TEST_F(FileSystemTest, MovesAndCopies)
{
    mTemp.Write("a.txt", "alpha");
    mTemp.Write("b.txt", "beta");
    EXPECT_FALSE(MoveFile("a.txt", "b.txt"));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    // The replaced entry keeps its host spelling: the target is asked for as "B.TXT", and the
    // content ends up in "b.txt".
    EXPECT_TRUE(MoveFileEx("a.txt", "B.TXT", kMoveReplaceExisting));
    EXPECT_EQ(mTemp.Read("b.txt"), "alpha");
    EXPECT_FALSE(mTemp.HostExists("a.txt"));
    // A change of case only renames.
    EXPECT_TRUE(MoveFile("b.txt", "B.txt"));
    EXPECT_TRUE(mTemp.HostExists("B.txt"));
    EXPECT_FALSE(mTemp.HostExists("b.txt"));
    EXPECT_FALSE(MoveFile("missing.txt", "x.txt"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(MoveFile("B.txt", "nowhere\\x.txt"));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);

    EXPECT_TRUE(CopyFile("b.TXT", "c.txt", true));
    EXPECT_EQ(mTemp.Read("c.txt"), "alpha");
    EXPECT_FALSE(CopyFile("b.txt", "c.txt", true));
    EXPECT_EQ(GetLastError(), kErrorFileExists);
    mTemp.Write("d.txt", "delta");
    EXPECT_TRUE(CopyFile("d.txt", "c.txt", false));
    EXPECT_EQ(mTemp.Read("c.txt"), "delta");
    // Copying a file onto itself must be refused before the target is opened for writing, or the
    // truncation would empty the source as well.
    EXPECT_FALSE(CopyFile("c.txt", "c.txt", false));
    EXPECT_EQ(mTemp.Read("c.txt"), "delta");
    EXPECT_FALSE(CopyFile("missing.txt", "e.txt", false));
    EXPECT_FALSE(mTemp.HostExists("e.txt"));

    // Folders.
    EXPECT_TRUE(CreateDirectory("NewFolder"));
    EXPECT_FALSE(CreateDirectory("newfolder"));
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    // One level is made at a time: with "a" missing, nothing is created.
    EXPECT_FALSE(CreateDirectory("a\\b\\c"));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    mTemp.Write("NewFolder/x", "");
    EXPECT_FALSE(RemoveDirectory("newfolder"));
    EXPECT_EQ(GetLastError(), kErrorDirNotEmpty);
    EXPECT_FALSE(RemoveDirectory("c.txt"));
    EXPECT_EQ(GetLastError(), kErrorDirectory);
    EXPECT_FALSE(DeleteFile("NewFolder"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    // The folder has to be emptied before it can go. The file is found as "X" although it was
    // written as "x".
    EXPECT_TRUE(DeleteFile("newfolder\\X"));
    // A trailing backslash on the folder's name is accepted.
    EXPECT_TRUE(RemoveDirectory("newfolder\\"));
    EXPECT_FALSE(RemoveDirectory("newfolder"));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}


// A file of 64 KiB is copied while files may not grow past 16 KiB, so the copy starts well and
// fails in the middle. The part already written is removed. With a target that existed, its old
// content is lost as well, and no file is left under that name.
TEST_F(FileSystemTest, ACopyThatFailsPartWayLeavesNoTargetBehind)
{
    const std::string big(64 * 1024, 'x');
    mTemp.Write("big.dat", big);
    mTemp.Write("old.dat", "the old target");
    const struct {
        const char* what;
        const char* target;
        bool failIfExists;
    } cases[] = {
        {"a new target", "new.dat", true},
        {"a target copied over", "old.dat", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool copied = true;
        {
            // The limit ends with this block, before the checks run and before the final copy that
            // has to succeed. The source file is written ahead of it for the same reason.
            travonel_test::cFileSizeLimit limit(16 * 1024);
            ASSERT_TRUE(limit.Active());
            copied = CopyFile("big.dat", c.target, c.failIfExists);
        }
        EXPECT_FALSE(copied);
        EXPECT_FALSE(mTemp.HostExists(c.target)) << "no half-written copy stays";
        EXPECT_EQ(GetFileAttributes(c.target), kInvalidFileAttributes) << "nor a name cached for it";
    }
    EXPECT_EQ(mTemp.Read("big.dat"), big) << "the source is untouched";
    // Without the limit the same copy goes through.
    EXPECT_TRUE(CopyFile("big.dat", "new.dat", true));
    EXPECT_EQ(mTemp.Read("new.dat"), big);
}
TEST_F(FileSystemTest, SymbolicLinksAreFollowedButRemovedAsLinks)
{
    mTemp.MakeFolder("target");
    mTemp.Write("target/inside.txt", "precious");
    std::filesystem::create_directory_symlink(mTemp.Host("target"), mTemp.Host("link"));
    std::filesystem::create_symlink(mTemp.Host("target/inside.txt"), mTemp.Host("file-link"));
    // The attributes are the target's, here a folder, with the reparse-point bit added to mark the
    // link itself.
    EXPECT_EQ(GetFileAttributes("LINK") & (kAttributeDirectory | kAttributeReparsePoint),
              kAttributeDirectory | kAttributeReparsePoint);
    FileHandle f = CreateFile("link\\inside.txt", kAccessRead, kShareRead, kOpenExisting, 0);
    ASSERT_NE(f, kInvalidFileHandle);
    char buffer[8];
    uint32_t done = 0;
    EXPECT_TRUE(ReadFile(f, buffer, 8, &done));
    EXPECT_EQ(std::string(buffer, done), "precious");
    CloseHandle(f);
    EXPECT_TRUE(DeleteFile("file-link"));
    // The target folder still holds a file, so following the link would fail as not empty. Success
    // means that just the link was removed, and the read afterwards shows the content intact.
    EXPECT_TRUE(RemoveDirectory("link"));
    EXPECT_FALSE(mTemp.HostExists("link"));
    EXPECT_EQ(mTemp.Read("target/inside.txt"), "precious");
    // A dangling link has no attributes.
    std::filesystem::create_symlink(mTemp.Host("nothing"), mTemp.Host("dangling"));
    EXPECT_EQ(GetFileAttributes("dangling"), kInvalidFileAttributes);
}

TEST_F(FileSystemTest, ListsDotsFirstThenByNameWithoutCase)
{
    mTemp.MakeFolder("list");
    for (const char* name : {"b.txt", "A.txt", "c.BLD", "a.bld", "Sub"})
        mTemp.Write(std::string("list/") + name, "");
    // The loop wrote "Sub" as a file like the others; it makes way for a folder of the same name.
    std::filesystem::remove(mTemp.Host("list/Sub"));
    mTemp.MakeFolder("list/Sub");
    // Collects the names a pattern finds, in the order given, with "/" after folders. The first
    // entry comes from FindFirstFile itself, hence the do loop. When nothing matches, the handle
    // is null and the list stays empty, with nothing to close.
    auto list = [](const std::string& pattern) {
        std::vector<std::string> names;
        FindData data;
        FindHandle find = FindFirstFile(pattern.c_str(), &data);
        if (find == nullptr)
            return names;
        do {
            names.push_back(data.name + ((data.attributes & kAttributeDirectory) ? "/" : ""));
        } while (FindNextFile(find, &data));
        // This error marks the regular end of a search. It is checked before FindClose, which
        // might change it.
        EXPECT_EQ(GetLastError(), kErrorNoMoreFiles);
        FindClose(find);
        return names;
    };
    // Ignoring case puts "a.bld" before "A.txt"; plain byte order would have put the capital
    // first.
    EXPECT_EQ(list("LIST\\*.*"), (std::vector<std::string>{"./", "../", "a.bld", "A.txt", "b.txt", "c.BLD", "Sub/"}));
    EXPECT_EQ(list("list/*.bld"), (std::vector<std::string>{"a.bld", "c.BLD"}));
    // A pattern without wildcards finds that one entry and returns it in the host's spelling.
    EXPECT_EQ(list("list\\sub"), (std::vector<std::string>{"Sub/"}));
    EXPECT_EQ(list(mTemp.Windows("list\\b*")), (std::vector<std::string>{"b.txt"}));
    // The root lists no dot entries.
    std::vector<std::string> root = list("C:\\*");
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root[0], "./");
    FindData data;
    EXPECT_EQ(FindFirstFile("list\\*.xyz", &data), nullptr);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_EQ(FindFirstFile("missing\\*.*", &data), nullptr);
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    // A path that ends in a backslash names no pattern, so nothing is found, although the folder
    // exists.
    EXPECT_EQ(FindFirstFile("list\\", &data), nullptr);
}

TEST_F(FileSystemTest, DrivesCurrentFolderAndProgramFile)
{
    char drives[8];
    // The list is "c:\" with its terminator and one more that ends the list. The size query counts
    // all five characters, while the filling call returns 4 and leaves the last one out.
    EXPECT_EQ(GetLogicalDriveStrings(0, nullptr), 5u);
    ASSERT_EQ(GetLogicalDriveStrings(sizeof drives, drives), 4u);
    EXPECT_EQ(std::string(drives, 5), std::string("c:\\\0\0", 5));
    EXPECT_EQ(GetDriveType("c:\\"), kDriveFixed);
    EXPECT_EQ(GetDriveType("C:"), kDriveFixed);
    EXPECT_EQ(GetDriveType("d:\\"), kDriveNoRootDir);
    std::string label = "x";
    EXPECT_TRUE(GetVolumeInformation("c:\\", &label));
    EXPECT_EQ(label, "");
    EXPECT_FALSE(GetVolumeInformation("e:\\", &label));

    ASSERT_TRUE(SetCurrentDirectory("res\\ui"));
    char current[kMaxPath];
    const uint32_t n = GetCurrentDirectory(sizeof current, current);
    EXPECT_EQ(std::string(current, n), plat::HostToWindowsPath(mTemp.Host("Res/UI")));
    // A buffer that is too small gets the size needed, terminator included, whereas success
    // returns the length without it. That is the reason for n + 1 against n.
    EXPECT_EQ(GetCurrentDirectory(3, current), n + 1);
    EXPECT_FALSE(SetCurrentDirectory("no\\such"));

    char module[kMaxPath];
    const uint32_t m = GetModuleFileName(module, sizeof module);
    ASSERT_GT(m, 3u);
    EXPECT_EQ(std::string(module, m), HostToWindowsPath(std::filesystem::read_symlink("/proc/self/exe").string()));
    // Unlike the current-folder call, this one cuts the text to fit: of four characters, three
    // hold "C:\" and the last is the terminator. The return value equals the buffer size, which
    // together with the error is the sign of a cut.
    EXPECT_EQ(GetModuleFileName(module, 4), 4u);
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    EXPECT_EQ(std::string(module), std::string("C:\\"));
}

TEST_F(FileSystemTest, TemporaryNames)
{
    char first[kMaxPath];
    char second[kMaxPath];
    // With 0 as the number, a free name is chosen and the file is created at once. That is why the
    // second call with the same arguments gives another name. The prefix counts for three
    // characters, so "KXB_" becomes "KXB".
    const uint32_t a = GetTempFileName(mTemp.Windows().c_str(), "KXB_", 0, first);
    const uint32_t b = GetTempFileName(mTemp.Windows().c_str(), "KXB_", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_STRNE(first, second);
    EXPECT_NE(GetFileAttributes(first), kInvalidFileAttributes);
    EXPECT_NE(GetFileAttributes(second), kInvalidFileAttributes);
    EXPECT_EQ(std::string(first).rfind(mTemp.Windows() + "KXB", 0), 0u);
    char named[kMaxPath];
    // A number that is given is used as it is, in its low 16 bits and written in hex: 0x12345
    // becomes 2345. The name is just put together, so the folder C:\x need not exist.
    EXPECT_EQ(GetTempFileName("C:\\x", "KXB_", 0x12345, named), 0x2345u);
    EXPECT_STREQ(named, "C:\\x\\KXB2345.TMP");
    // Choosing a free name means creating the file, so a missing folder makes this call fail where
    // the one with a given number succeeded.
    EXPECT_EQ(GetTempFileName("no\\such\\", "KXB", 0, named), 0u);
    char path[kMaxPath];
    const uint32_t n = GetTempPath(sizeof path, path);
    ASSERT_GT(n, 3u);
    EXPECT_EQ(path[n - 1], '\\');
    EXPECT_EQ(std::string(path, 3), "C:\\");
}

TEST(FileSystemShellLink, ReadsTheHandMadeFixture)
{
    const std::string bytes = ReadFixture(TRAVONEL_FIXTURES "/shell_link.lnk");
    ASSERT_FALSE(bytes.empty());
    std::string target;
    ASSERT_TRUE(ParseShellLink(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &target));
    EXPECT_EQ(target, "C:\\Games\\Civoran\\orbz.ini");
    // Every cut of the file is refused or read within its bytes.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // An exact-size copy, so that a read past the end shows under the sanitizer.
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        std::string cut;
        // A cut may still parse if it loses only bytes the target does not depend on. In that case
        // the result must be the complete target, not a shortened one.
        if (ParseShellLink(part.data(), part.size(), &cut)) {
            EXPECT_EQ(cut, target);
        }
    }
}

TEST(FileSystemShellLink, RefusesMalformedFiles)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TRAVONEL_FIXTURES "/malformed")) {
        const std::string name = entry.path().filename().string();
        // The folder may hold malformed files of other kinds; the name prefix picks out the shell
        // links.
        if (name.rfind("shell_link_", 0) != 0)
            continue;
        ++count;
        const std::string text = ReadFixture(entry.path().string());
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        // The marker shows that a refused file leaves the caller's string as it was.
        std::string target = "untouched";
        EXPECT_FALSE(ParseShellLink(bytes.data(), bytes.size(), &target)) << name;
        EXPECT_EQ(target, "untouched") << name;
        EXPECT_FALSE(ResolveShellLink(entry.path().c_str(), &target)) << name;
    }
    // Without a minimum, an emptied folder or a changed prefix would let the test pass with
    // nothing checked.
    EXPECT_GE(count, 10);
}

TEST_F(FileSystemTest, ResolvesShortcutsToExistingTargets)
{
    const std::string link = MakeShellLink(mTemp.Windows("Res\\"), "UI\\Main.ixf");
    mTemp.Write("main.lnk", link);
    std::string target;
    // The link stores a base folder and the rest of the path apart; the result joins them to
    // Res\UI\Main.ixf. The shortcut itself is found without regard to case, like any other file.
    ASSERT_TRUE(ResolveShellLink("MAIN.LNK", &target));
    EXPECT_EQ(target, mTemp.Windows("Res\\UI\\Main.ixf"));
    mTemp.Write("gone.lnk", MakeShellLink(mTemp.Windows("Res\\"), "missing.ixf"));
    // The shortcut is well formed, but its target is not on the disk. Parsing alone would accept
    // it; resolving does not.
    EXPECT_FALSE(ResolveShellLink("gone.lnk", &target));
    EXPECT_FALSE(ResolveShellLink("absent.lnk", &target));
}

TEST_F(FileSystemTest, DoubleByteNamesKeepTheirTrailBytes)
{
    // The code page belongs to the whole process, so it is set to 1252 further down before the
    // checks that need single bytes.
    SetProcessCodePage(932);
    // 0x95 0x5C is one character whose trail byte has the value of '\'.
    // On the host it is the UTF-8 of the same character.
    const std::string name = std::string("\x95\x5C", 2) + ".txt";
    mTemp.Write("\xE8\xA1\xA8.txt", "dbcs");
    // Splitting at the byte 0x5C would look for a folder named by the lone byte 0x95 and miss the
    // file.
    EXPECT_EQ(Mapped(name), mTemp.Host("\xE8\xA1\xA8.txt"));
    EXPECT_TRUE(MatchesWildcard("*.TXT", name));
    // Trail bytes are not letters: 0x82 0x61 and 0x82 0x41 differ.
    EXPECT_FALSE(MatchesWildcard(std::string("\x82\x61", 2), std::string("\x82\x41", 2)));
    EXPECT_TRUE(IsDBCSLeadByte(0x95));
    SetProcessCodePage(1252);
    EXPECT_FALSE(IsDBCSLeadByte(0x95));
    // In 1252 the same bytes are two characters each. The second ones are the letters 'a' and 'A',
    // which match without regard to case, unlike a moment ago in 932.
    EXPECT_TRUE(MatchesWildcard(std::string("\x82\x61", 2), std::string("\x82\x41", 2)));
}

// The listing cache's clocks in the tests below: they stand still but where
// the test moves them (nanoseconds).
std::atomic<int64_t> gTestWallClock{0};
// Two clocks, because they answer different questions: the wall clock is set against the times
// stamped on a folder, while the steady one measures how long a stamp has been seen unchanged.
std::atomic<int64_t> gTestSteadyClock{0};

int64_t TestWallClock()
{
    return gTestWallClock;
}

int64_t TestSteadyClock()
{
    return gTestSteadyClock;
}

constexpr int64_t kSecond = 1'000'000'000;

// Together with Timespec this turns times into one number and back: 1.5 seconds is 1'500'000'000
// and returns as {1, 500'000'000}. The way back expects a time not before 1970, as a negative
// remainder is no valid tv_nsec.
int64_t Nanoseconds(const timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * kSecond + t.tv_nsec;
}

timespec Timespec(int64_t nanoseconds)
{
    return {static_cast<time_t>(nanoseconds / kSecond), static_cast<long>(nanoseconds % kSecond)};
}

int64_t HostNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

class ListingClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.Ok());
        SetProcessCodePage(1252);
        // Starts at the host's real time, so that stamps the file system sets during the test lie
        // near the wall clock the cache sees.
        gTestWallClock = HostNow();
        gTestSteadyClock = 0;
        SetListingClocks(&TestWallClock, &TestSteadyClock);
    }
    // The clocks are global, so they are taken out again for the tests that follow.
    void TearDown() override { SetListingClocks(nullptr, nullptr); }

    // Folder d with a few names the page cannot spell.
    void MakeFolder() const
    {
        mTemp.MakeFolder("d");
        for (int i = 0; i < 8; ++i)
            mTemp.Write("d/\xD0\x9C" + std::to_string(i) + ".bld", "x");
    }
    // The folder as one left alone since its last change: the file
    // system's clock, which ticks every few milliseconds and cannot be
    // driven, has passed the folder's stamp, so a change now moves it; and
    // the listing's wall clock stands this long after that change.
    void LeaveAlone(const std::string& folder, int64_t sinceChange) const
    {
        struct stat st;
        ASSERT_EQ(::stat(mTemp.Host(folder).c_str(), &st), 0);
        // Either time may be the later one, for example when the modification time was set by
        // hand, so the later of the two counts as the last change.
        const int64_t changed = std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim));
        // The probe lies next to the folder, not inside it: creating an entry in the folder would
        // move the very stamp being waited out.
        const std::string probe = mTemp.Host("clock-probe");
        mTemp.Write("clock-probe", "");
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);; ) {
            ASSERT_EQ(::utimensat(AT_FDCWD, probe.c_str(), nullptr, 0), 0);
            ASSERT_EQ(::stat(probe.c_str(), &st), 0);
            // The change time is compared because a program cannot set it; it shows the file
            // system's own clock. The five-second limit turns a clock that does not move into a
            // failure instead of an endless loop.
            if (Nanoseconds(st.st_ctim) > changed)
                break;
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "the file system's clock stands still";
        }
        gTestWallClock = changed + sinceChange;
    }
    // The folder reads that lookups of a name folder d lacks cost.
    static uint64_t ReadsOfMisses(int count)
    {
        // The counter keeps running across tests, so the difference is taken. A miss adds one read
        // when the folder has to be listed again and none when a kept listing answers.
        const uint64_t before = GetFolderReadCount();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(GetFileAttributes("d\\Missing.bld"), kInvalidFileAttributes);
        return GetFolderReadCount() - before;
    }
    cTestTempFolder mTemp;
};

// A folder copied with its times from a machine whose clock runs an hour
// ahead: its modification time lies in the future, its change time is now
// (and, by the wall clock, long past). Each miss reads it again until its
// stamp has held for the margin of the process's own clock, then the kept
// listing answers.
TEST_F(ListingClockTest, AFolderDatedAheadIsTrustedOnceItsStampHasHeld)
{
    MakeFolder();
    const timespec ahead[2] = {Timespec(HostNow() + 3600 * kSecond), Timespec(HostNow() + 3600 * kSecond)};
    ASSERT_EQ(::utimensat(AT_FDCWD, mTemp.Host("d").c_str(), ahead, 0), 0);
    // By the change time alone the folder would look settled, ten seconds old. What holds the
    // listing back is the modification time an hour ahead, and no wait on this clock within the
    // test would cure that.
    gTestWallClock = HostNow() + 10 * kSecond;
    struct Step {
        int64_t steady;  // the steady clock since the stamp was first seen
        uint64_t reads;  // of two misses
    } steps[] = {
        {0, 2}, {kSecond, 2}, {3 * kSecond - 1'000'000, 2}, {3 * kSecond, 1}, {4 * kSecond, 0}, {60 * kSecond, 0},
    };
    // The margin is three seconds. One millisecond short of it, both misses still read the folder.
    // At exactly three seconds the first miss reads it and that listing is kept, so the second
    // costs nothing: one read. From then on there are none.
    for (const Step& step : steps) {
        gTestSteadyClock = step.steady;
        EXPECT_EQ(ReadsOfMisses(2), step.reads) << step.steady / 1'000'000 << " ms";
    }
    // A change is seen at the next lookup.
    mTemp.Write("d/MISSING.bld", "y");
    // The write moves the folder's modification time from an hour ahead back to the present, so
    // the stamp differs from the one kept.
    EXPECT_EQ(Mapped("d\\Missing.bld"), mTemp.Host("d/MISSING.bld"));
}

// A stamp holds the folder's change time: a program that adds an entry
// and sets the folder's modification time back leaves size and
// modification time as they were, and the kept listing is not taken for
// the folder.
TEST_F(ListingClockTest, AFolderWhoseModificationTimeWasSetBackIsReadAgain)
{
    mTemp.MakeFolder("d");
    mTemp.Write("d/Caf\xC3\xA9.txt", "first");
    mTemp.Write("d/Other.txt", "second");
    LeaveAlone("d", 10 * kSecond);
    // Puts into the cache a listing in which this name has a single match. The rename below adds
    // the second.
    EXPECT_EQ(Mapped("d\\caf\xE9.txt"), mTemp.Host("d/Caf\xC3\xA9.txt"));
    struct stat before;
    ASSERT_EQ(::stat(mTemp.Host("d").c_str(), &before), 0);
    // Renaming instead of adding keeps the number of entries the same, which helps the folder's
    // size stay as it was.
    std::filesystem::rename(mTemp.Host("d/Other.txt"), mTemp.Host("d/CAF\xC3\x89.txt"));
    // UTIME_OMIT leaves the access time alone; only the modification time goes back. The host sets
    // the change time itself in the same call.
    const timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, mTemp.Host("d").c_str(), times, 0), 0);
    struct stat after;
    ASSERT_EQ(::stat(mTemp.Host("d").c_str(), &after), 0);
    // A precondition of the test: had the size changed, the cache could notice that and the change
    // time would go untested.
    ASSERT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(Mapped("d\\caf\xE9.txt"), "<fail " + std::to_string(kErrorAccessDenied) + ">");
    // Access denied has other causes too; this call tells that the name was refused for having two
    // matches.
    EXPECT_EQ(ReachOfName("d\\caf\xE9.txt"), eNameReach::kAmbiguous);
}

// A kept listing serves lookups only while it tells what the folder holds:
// a name that two entries answer is refused even where the kept listing
// had one of them, and a name that is not there costs no second read of
// an unchanged folder. A listing read less than the margin after its
// folder's last change is not kept, whatever the lookups after it cost on
// the process's clock.
struct ListingCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* what;
    int64_t sinceChange;  // when the listing is read, on the wall clock
    bool kept;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the same namespace as
// ListingCase. Failure messages then show the description instead of raw bytes.
void PrintTo(const ListingCase& c, std::ostream* os)
{
    *os << c.what;
}

// The ages lie on both sides of the three-second margin: 0 and 1.5 seconds are too fresh to be
// kept, 10 seconds is old enough.
const ListingCase kListingCases[] = {
    {"Recent", "a listing read just after a change", 0, false},
    {"WithinATickOfFat", "a listing read 1.5 s after a change, within a FAT folder's 2 s tick", 1'500'000'000, false},
    {"Trusted", "a listing of a folder left alone", 10 * kSecond, true},
};

class ListingCacheTest : public ListingClockTest, public testing::WithParamInterface<ListingCase> {
protected:
    // Hides the base version that takes a time, so the tests below cannot use an age other than
    // that of their case.
    void LeaveAlone(const std::string& folder) const { ListingClockTest::LeaveAlone(folder, GetParam().sinceChange); }
};

TEST_P(ListingCacheTest, ANameThatASecondEntryAnswersIsRefused)
{
    mTemp.MakeFolder("d");
    mTemp.Write("d/Caf\xC3\xA9.txt", "first");
    LeaveAlone("d");
    // In the case of the folder left alone this listing is kept with one match, and the next
    // lookup has to notice that it is out of date. In the recent cases the folder is read anew
    // anyway.
    EXPECT_EQ(Mapped("d\\caf\xE9.txt"), mTemp.Host("d/Caf\xC3\xA9.txt"));
    mTemp.Write("d/CAF\xC3\x89.txt", "second");
    EXPECT_EQ(Mapped("d\\caf\xE9.txt"), "<fail " + std::to_string(kErrorAccessDenied) + ">");
    EXPECT_EQ(ReachOfName("d\\caf\xE9.txt"), eNameReach::kAmbiguous);
    EXPECT_EQ(GetFileAttributes("d\\caf\xE9.txt"), kInvalidFileAttributes);
    // Each spelled as it is still reaches its own.
    EXPECT_EQ(Mapped("d\\CAF\xC9.txt"), mTemp.Host("d/CAF\xC3\x89.txt"));
    // One of them gone: the name answers the other alone.
    std::filesystem::remove(mTemp.Host("d/Caf\xC3\xA9.txt"));
    EXPECT_EQ(Mapped("d\\caf\xE9.txt"), mTemp.Host("d/CAF\xC3\x89.txt"));
}

TEST_P(ListingCacheTest, AMissedNameReadsAnUnchangedFolderOnce)
{
    MakeFolder();
    LeaveAlone("d");
    // The wall clock stands still in between, so all four misses see the folder at the same age:
    // either the first read is kept for the rest or none is.
    const uint64_t reads = ReadsOfMisses(4);
    if (GetParam().kept)
        EXPECT_EQ(reads, 1u);
    else
        EXPECT_EQ(reads, 4u);  // each could have missed a change of the same tick
    // A change is seen at the next lookup.
    mTemp.Write("d/MISSING.bld", "y");
    EXPECT_EQ(Mapped("d\\Missing.bld"), mTemp.Host("d/MISSING.bld"));
}

// The lambda names each run after its case, for example ".../Trusted" instead of ".../2", so
// adding a row does not shift the names of the others.
INSTANTIATE_TEST_SUITE_P(Listings, ListingCacheTest, testing::ValuesIn(kListingCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
