/*
 * Checks the path and file functions against literal inputs and results, from splitting and
 * joining text up to copying, attributes and shortcuts on a real folder. The splitting and joining
 * tests work on strings alone. Tests built on PathFileTest run with the temporary folder's "work"
 * as current directory, so "a.txt" given to a function and "work/a.txt" given to mTemp reach the
 * same file. Current directory and code page belong to the whole process: the fixture sets the
 * first before each of its tests, and the double-byte test leaves the second at 1252.
 */
#include "foundation/files/path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "foundation/files/file.h"
#include "platform/locale/code_page.h"
#include "tests/support/temp_folder.h"

namespace {

// Holds the four outputs as one value, so a table row is compared in a single EXPECT_EQ. The
// separator stays with the folder and the dot with the extension, so joining the four parts in
// order gives the path back unless a part was cut.
struct SplitParts {
    std::string drive, folder, name, extension;
    bool operator==(const SplitParts&) const = default;
};

// googletest finds this through the argument's namespace and uses it for failure messages. The
// bars keep empty parts visible: "C:" prints as [C:|||].
std::ostream& operator<<(std::ostream& out, const SplitParts& p)
{
    return out << "[" << p.drive << "|" << p.folder << "|" << p.name << "|" << p.extension << "]";
}

// WQSplitPath is told no buffer sizes, so each array must have the full kWQMaxPathPart bytes. The
// return copies them into strings before the arrays go out of scope.
SplitParts Split(const char* path)
{
    char d[kWQMaxPathPart], f[kWQMaxPathPart], n[kWQMaxPathPart], e[kWQMaxPathPart];
    WQSplitPath(path, d, f, n, e);
    return {d, f, n, e};
}

TEST(PathSplit, Table)
{
    // The extension starts at the last dot behind the last separator: "archive.tar.gz" splits at
    // ".gz", while the dot in "dir.old" belongs to the folder. A leading dot counts too, which
    // leaves ".profile" without a name, and a final dot is an extension of its own.
    struct Case {
        const char* path;
        SplitParts parts;
    } cases[] = {
        {"C:\\dir.old\\file", {"C:", "\\dir.old\\", "file", ""}},
        {"archive.tar.gz", {"", "", "archive.tar", ".gz"}},
        {".profile", {"", "", "", ".profile"}},
        {"C:", {"C:", "", "", ""}},
        {"C:file.txt", {"C:", "", "file", ".txt"}},
        {"a/b\\c.txt", {"", "a/b\\", "c", ".txt"}},
        {"\\\\server\\share\\x.dat", {"", "\\\\server\\share\\", "x", ".dat"}},
        {"C:\\Games\\", {"C:", "\\Games\\", "", ""}},
        {"name.", {"", "", "name", "."}},
        {"", {"", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.path), c.parts) << c.path;
    // Null outputs are skipped.
    char name[kWQMaxPathPart];
    WQSplitPath("C:\\a\\b.c", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "b");
    // Parts are cut at 255 characters.
    const std::string longName(400, 'n');
    // The name loses 145 of its 400 letters, yet ".ext" comes out whole. The cut therefore applies
    // to each output and not to the path being scanned.
    const SplitParts cut = Split(("C:\\" + longName + ".ext").c_str());
    EXPECT_EQ(cut.name, std::string(255, 'n'));
    EXPECT_EQ(cut.extension, ".ext");
}

TEST(PathSplit, DoubleByteTrailBytesAreNoSeparators)
{
    // In code page 932 the byte 0x95 opens a two-byte character, and the 0x5C behind it is that
    // character's second half although it has the value of a backslash.
    plat::SetProcessCodePage(932);
    // The dot ends the hex escape. A letter from a to f straight after 5C would be read as a
    // further digit of it.
    const std::string path = std::string("C:\\\x95\x5C.bld");
    EXPECT_EQ(Split(path.c_str()), (SplitParts{"C:", "\\", std::string("\x95\x5C"), ".bld"}));
    // A folder's levels: "a\表\b/" has separators at 1, 4 and 6 only.
    const std::string levels = "a\\\x95\x5C\\b/";
    EXPECT_EQ(WQFindPathSeparator(levels), 1u);
    // The second argument is the offset where the search starts. Offset 2 is the lead byte, so the
    // search steps over bytes 2 and 3 together and stops at 4.
    EXPECT_EQ(WQFindPathSeparator(levels, 2), 4u);
    EXPECT_EQ(WQFindPathSeparator(levels, 5), 6u);
    EXPECT_EQ(WQFindPathSeparator("\x95\x5C"), std::string_view::npos);
    // Looking at the last byte alone would give 3 here. The answer 1 needs knowledge of where
    // characters begin, which a backward scan over single bytes does not have.
    EXPECT_EQ(WQFindLastPathSeparator("a\\\x95\x5C"), 1u);
    EXPECT_EQ(WQFindLastPathSeparator("\x95\x5C"), std::string_view::npos);
    EXPECT_FALSE(WQEndsInPathSeparator("a\\\x95\x5C"));
    EXPECT_TRUE(WQEndsInPathSeparator("\x95\x5C\\"));
    // In a single-byte code page the same 0x5C is a real separator, so the folder now runs up to
    // it and the name is empty. The checks above are EXPECTs, which do not leave the test, so this
    // switch is reached even after one of them fails.
    plat::SetProcessCodePage(1252);
    EXPECT_EQ(Split(path.c_str()), (SplitParts{"C:", std::string("\\\x95\\"), "", ".bld"}));
    EXPECT_EQ(WQFindPathSeparator(levels, 2), 3u);
    EXPECT_EQ(WQFindLastPathSeparator("a\\\x95\x5C"), 3u);
    EXPECT_TRUE(WQEndsInPathSeparator("a\\\x95\x5C"));
}

TEST(PathMake, Table)
{
    // Missing punctuation is filled in and present punctuation is not doubled: "D" gains a colon,
    // "dir" a backslash and "txt" a dot, while "\\a\\" and ".c" stay as they are. A slash at the
    // end of "x/" counts as a separator as well. Null and empty parts add nothing, and having no
    // parts at all is still a success.
    struct Case {
        const char *drive, *folder, *name, *extension, *result;
    } cases[] = {
        {nullptr, "dir", "file", "txt", "dir\\file.txt"},
        {"C:", "\\a\\", "b", ".c", "C:\\a\\b.c"},
        {"D", "x/", "y", nullptr, "D:x/y"},
        {"", "", "name", "", "name"},
        {"C:", nullptr, nullptr, nullptr, "C:"},
        {nullptr, nullptr, nullptr, "ext", ".ext"},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        char out[kWQMaxPath];
        EXPECT_TRUE(WQMakePath(out, c.drive, c.folder, c.name, c.extension));
        EXPECT_STREQ(out, c.result);
    }
}

TEST(PathMake, NeverWritesPastItsBuffer)
{
    // 259 characters fit into 260 bytes; 260 do not.
    const std::string fits(259 - 4, 'f');
    // The eight extra bytes lie behind the limit and are filled with '#', so a terminator or
    // letter written one place too far shows up at out[kWQMaxPath].
    char out[kWQMaxPath + 8];
    std::memset(out, '#', sizeof out);
    EXPECT_TRUE(WQMakePath(out, nullptr, nullptr, fits.c_str(), "txt"));
    EXPECT_EQ(std::strlen(out), 259u);
    // 256 letters plus ".txt" make 260 characters, which need 261 bytes with the terminator. The
    // result is then an empty string and not a shortened path that could name another file.
    const std::string tooLong(260 - 4, 'f');
    std::memset(out, '#', sizeof out);
    EXPECT_FALSE(WQMakePath(out, nullptr, nullptr, tooLong.c_str(), "txt"));
    EXPECT_STREQ(out, "");
    EXPECT_EQ(out[kWQMaxPath], '#');
    char small[8];
    // "C:\\dir\\name.ext" has 15 characters and cannot fit into 8 bytes; "C:\\a.b" below needs 7
    // with its terminator.
    EXPECT_FALSE(WQMakePath(small, "C:", "\\dir\\", "name", "ext", sizeof small));
    EXPECT_TRUE(WQMakePath(small, "C:", "\\", "a", "b", sizeof small));
    EXPECT_STREQ(small, "C:\\a.b");
    EXPECT_FALSE(WQMakePath(nullptr, "C:", "\\", "a", "b"));
}

class PathFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to
        // write relative names into whatever folder was current before.
        ASSERT_TRUE(mTemp.Ok());
        mTemp.MakeFolder("work");
        ASSERT_TRUE(plat::SetCurrentDirectory("work"));
        mWork = mTemp.Windows("work\\");  // plays the part of C:\work\ ...
    }

    // Turns a null result into "<null>", so refused paths can stand in the same table as good
    // ones; a std::string must not be built from a null pointer. The size passed on may be smaller
    // than the real array, which is how the limit is tested, but must not be larger.
    std::string Full(const char* path, uint32_t size = kWQMaxPath)
    {
        char out[kWQMaxCombinedPath];
        const char* result = WQFullPath(out, path, size);
        return result != nullptr ? std::string(result) : std::string("<null>");
    }

    cTestTempFolder mTemp;
    // Ends in a backslash, so an expected path is made by appending a name. The "a\\.." case takes
    // that last character off again.
    std::string mWork;
};

TEST_F(PathFileTest, FullPathsWorkOutDots)
{
    const std::string t = mTemp.Windows();  // the parent of work
    // Dots are worked out from left to right: "..\\x\\.\\y\\" drops "work", adds x, skips the
    // single dot and keeps the final separator. Going above a root gives null. Only whole "." and
    // ".." parts count, so "name." and "x.." are ordinary names. "C:a" starts from the current
    // directory, whereas "D:a" has none to start from and is refused, although "D:\\a\\..\\b"
    // needs nothing but its own text.
    struct Case {
        std::string path;
        std::string full;
    } cases[] = {
        {"..\\x\\.\\y\\", t + "x\\y\\"},
        {"C:\\..", "<null>"},
        {"a\\..", mWork.substr(0, mWork.size() - 1)},
        {"a\\b.txt", mWork + "a\\b.txt"},
        {"C:a", mWork + "a"},
        {"\\dir\\file", "C:\\dir\\file"},
        {"/dir/./file/", "C:\\dir/file\\"},  // separators stay as written
        {"C:\\", "C:\\"},
        {"C:\\a\\..\\..", "<null>"},
        {"D:\\a\\..\\b", "D:\\b"},
        {"D:a", "<null>"},
        {"name.\\x..\\", mWork + "name.\\x..\\"},
        {"C:\\a\\\\b", "C:\\a\\b"},
        {"", mWork},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Full(c.path.c_str()), c.full) << c.path;
    // The size includes the terminator: "C:\\abc" is 6 characters and just fits into 7 bytes. One
    // letter more gives null, not a cut path.
    EXPECT_EQ(Full("C:\\abc", 7), "C:\\abc");
    EXPECT_EQ(Full("C:\\abcd", 7), "<null>");
    EXPECT_EQ(WQFullPath(nullptr, nullptr, 10), nullptr);

    // A null output gets a new block of the caller's.
    cWQHeapBlock block(WQFullPath(nullptr, "x", 0));
    // Size 0 with a null output is no limit of zero bytes; the path comes back whole. This has to
    // be an ASSERT because the next line reads through the pointer.
    ASSERT_NE(block.mBlock, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(block.mBlock)), mWork + "x");
}

TEST_F(PathFileTest, CombinesOnABase)
{
    char out[kWQMaxCombinedPath];
    // The base takes the place of the current directory, so "..\\b" on "C:\\a" removes a and adds
    // b. A base works with or without a final backslash, and an empty path gives the base itself
    // while a null one is refused.
    EXPECT_STREQ(WQCombinePath(out, "..\\b", sizeof out, "C:\\a"), "C:\\b");
    EXPECT_STREQ(WQCombinePath(out, "b\\", sizeof out, "C:\\a\\"), "C:\\a\\b\\");
    EXPECT_STREQ(WQCombinePath(out, "", sizeof out, "C:\\"), "C:\\");
    EXPECT_EQ(WQCombinePath(out, "..", sizeof out, "C:\\"), nullptr);
    EXPECT_EQ(WQCombinePath(out, nullptr, sizeof out, "C:\\"), nullptr);
    // The base has 3 + 510 = 513 characters; with a separator and "b" the result is 515, the
    // length checked below.
    const std::string longBase = "C:\\" + std::string(510, 'a');
    cWQHeapBlock fits(WQCombinePath(nullptr, "b", 0, longBase.c_str()));
    ASSERT_NE(fits.mBlock, nullptr);
    EXPECT_EQ(std::strlen(static_cast<char*>(fits.mBlock)), 515u);
    // 519 characters of base plus a separator and "b" come to 521, which is refused. The bare base
    // of 521 characters further down fails too, although nothing is appended to it.
    const std::string tooLong = "C:\\" + std::string(516, 'a');
    EXPECT_EQ(WQCombinePath(out, "b", sizeof out, tooLong.c_str()), nullptr);
    const std::string baseTooLong(521, 'a');
    EXPECT_EQ(WQCombinePath(out, "", sizeof out, baseTooLong.c_str()), nullptr);
    cWQHeapBlock block(WQCombinePath(nullptr, "x\\y", 0, "C:\\base"));
    ASSERT_NE(block.mBlock, nullptr);
    EXPECT_STREQ(static_cast<char*>(block.mBlock), "C:\\base\\x\\y");
}

TEST(PathPredicates, DriveLettersAndSeparators)
{
    for (char c : {'a', 'z', 'A', 'Z'})
        EXPECT_TRUE(WQIsDriveLetter(c)) << c;
    // '@', '[', '`' and '{' are the direct neighbours of A to Z and a to z in ASCII, so a range
    // that is off by one at either end fails here.
    for (char c : {'0', '@', '[', '`', '{', ':'})
        EXPECT_FALSE(WQIsDriveLetter(c)) << c;
    EXPECT_TRUE(WQIsPathSeparator('\\'));
    EXPECT_TRUE(WQIsPathSeparator('/'));
    EXPECT_FALSE(WQIsPathSeparator(':'));
}

TEST(PathParts, Getters)
{
    // The getters return whether the part is non-empty. The directory includes the drive, and the
    // drive comes back as a root: "d:x.y" gives "d:\\" although no backslash was written.
    struct Case {
        const char* path;
        const char* extension;
        const char* directory;
        const char* name;
        const char* nameWithExtension;
        const char* drive;  // null: none
    } cases[] = {
        {"C:\\Games\\House.bld", ".bld", "C:\\Games\\", "House", "House.bld", "C:\\"},
        {"README", "", "", "README", "README", nullptr},
        {"d:x.y", ".y", "d:", "x", "x.y", "d:\\"},
        {"\\dir\\", "", "\\dir\\", "", "", nullptr},
    };
    for (const Case& c : cases) {
        // The old text shows that a missing part is written as an empty string and does not leave
        // the output alone.
        cWQString out("stale");
        EXPECT_EQ(WQGetPathExtension(cWQString(c.path), out), c.extension[0] != 0);
        EXPECT_EQ(out, c.extension);
        EXPECT_EQ(WQGetPathDirectory(cWQString(c.path), out), c.directory[0] != 0);
        EXPECT_EQ(out, c.directory);
        EXPECT_EQ(WQGetPathFileName(cWQString(c.path), out, false), c.name[0] != 0);
        EXPECT_EQ(out, c.name);
        EXPECT_EQ(WQGetPathFileName(cWQString(c.path), out, true), c.nameWithExtension[0] != 0);
        EXPECT_EQ(out, c.nameWithExtension);
        EXPECT_EQ(WQGetPathDrive(cWQString(c.path), out), c.drive != nullptr);
        // Without a drive just the false result is fixed; what the output then holds is left open.
        if (c.drive != nullptr) {
            EXPECT_EQ(out, c.drive);
        }
    }
    // A path on C: succeeds with an empty label, so true means that the volume was found, not that
    // it has a name. A path without a drive and one on E: both fail.
    cWQString label("stale");
    EXPECT_TRUE(WQGetVolumeLabel(cWQString("C:\\x"), label));
    EXPECT_EQ(label, "");
    EXPECT_FALSE(WQGetVolumeLabel(cWQString("x"), label));
    EXPECT_FALSE(WQGetVolumeLabel(cWQString("E:\\x"), label));
}

TEST_F(PathFileTest, PathObjectKeepsBothSides)
{
    cWQPath path(cWQString("C:\\dir\\file.txt"));
    // The non-const getters return references, so the object is not told when a part is assigned.
    // It has to bring the whole path and the parts into step when one of them is read next. The
    // casts to const pick the const overloads, which must do the same.
    path.GetName() = "other";
    EXPECT_EQ(static_cast<const cWQPath&>(path).GetFullPath(), "C:\\dir\\other.txt");
    path.GetExtension() = "bld";
    path.GetDirectory() = "\\Games";
    EXPECT_EQ(path.GetFullPath(), "C:\\Games\\other.bld");
    path.GetFullPath() = "D:\\x\\y.z";
    EXPECT_EQ(path.GetDrive(), "D:");
    // Here the directory comes without its drive, unlike the result of WQGetPathDirectory.
    EXPECT_EQ(path.GetDirectory(), "\\x\\");
    EXPECT_EQ(static_cast<const cWQPath&>(path).GetName(), "y");
    EXPECT_EQ(static_cast<const cWQPath&>(path).GetExtension(), ".z");

    cWQPath root(cWQString("C:\\.."));
    // There is nothing above the root, so no full path exists, and the object keeps its text
    // instead of becoming empty.
    root.MakeFullPath();
    EXPECT_EQ(root.GetFullPath(), "C:\\..");
    cWQPath relative(cWQString("..\\Buildings\\"));
    relative.MakeFullPath();
    EXPECT_EQ(relative.GetFullPath(), mTemp.Windows("Buildings\\"));
    EXPECT_EQ(relative.GetName(), "");
    // SetFullPath resolves against the current directory in the same step, so no MakeFullPath call
    // has to follow.
    relative.SetFullPath(cWQString("x\\..\\y.bld"));
    EXPECT_EQ(relative.GetFullPath(), mWork + "y.bld");

    // A whole path that cannot be composed is empty, not cut.
    cWQPath tooLong(cWQString("C:\\a.txt"));
    // The composed path would have 3 + 300 + 4 = 307 characters, more than the 259 that fit into
    // kWQMaxPath bytes.
    tooLong.GetName() = std::string(300, 'n');
    EXPECT_EQ(tooLong.GetFullPath(), "");
}

TEST_F(PathFileTest, PathObjectExists)
{
    mTemp.MakeFolder("Buildings");
    mTemp.Write("Buildings/House.bld", "x");
    // The folder was made as "Buildings", so a match here and for "house.BLD" means that case is
    // ignored even where the host's file system tells it apart. A pattern exists as soon as one
    // entry matches it.
    EXPECT_TRUE(cWQPath(cWQString("..\\buildings\\")).Exists());
    EXPECT_TRUE(cWQPath(cWQString("..\\Buildings\\house.BLD")).Exists());
    EXPECT_TRUE(cWQPath(cWQString("..\\Buildings\\*.bld")).Exists());
    EXPECT_FALSE(cWQPath(cWQString("..\\Buildings\\*.qvs")).Exists());
    EXPECT_FALSE(cWQPath(cWQString("..\\Missing\\")).Exists());
    mTemp.MakeFolder("Empty");
    EXPECT_TRUE(cWQPath(cWQString(mTemp.Windows("Empty\\"))).Exists());  // it lists "." and ".."
}

TEST_F(PathFileTest, FileFunctions)
{
    mTemp.Write("work/a.txt", "alpha");
    mTemp.MakeFolder("work/Folder");
    EXPECT_TRUE(WQFileExists(cWQString("A.TXT")));
    EXPECT_TRUE(WQFileExists(cWQString("folder")));
    EXPECT_FALSE(WQFileExists(cWQString("b.txt")));

    // The last argument permits replacing, the opposite sense of the flag in the Windows CopyFile
    // call. With false the second copy fails because b.txt is there by then.
    EXPECT_TRUE(WQCopyFile(cWQString("a.txt"), cWQString("b.txt"), false));
    EXPECT_FALSE(WQCopyFile(cWQString("a.txt"), cWQString("b.txt"), false));
    mTemp.Write("work/c.txt", "gamma");
    EXPECT_TRUE(WQCopyFile(cWQString("c.txt"), cWQString("b.txt"), true));
    EXPECT_EQ(mTemp.Read("work/b.txt"), "gamma");
    EXPECT_TRUE(WQMoveFile(cWQString("b.txt"), cWQString("folder\\b.txt")));
    EXPECT_EQ(mTemp.Read("work/Folder/b.txt"), "gamma");
    // The move above took b.txt away, so this fails for want of a source, and the next one because
    // its target exists.
    EXPECT_FALSE(WQMoveFile(cWQString("b.txt"), cWQString("d.txt")));
    EXPECT_FALSE(WQMoveFile(cWQString("a.txt"), cWQString("c.txt")));  // no replacing
    EXPECT_TRUE(WQDeleteFile(cWQString("c.txt")));
    EXPECT_FALSE(WQDeleteFile(cWQString("c.txt")));

    EXPECT_TRUE(WQCreateFile(cWQString("new.txt"), false));
    EXPECT_TRUE(mTemp.HostExists("work/new.txt"));
    // With false an existing file counts as success and keeps its content; with true it is
    // emptied. A missing folder is not created in either case.
    EXPECT_TRUE(WQCreateFile(cWQString("a.txt"), false));
    EXPECT_EQ(mTemp.Read("work/a.txt"), "alpha");
    EXPECT_TRUE(WQCreateFile(cWQString("a.txt"), true));
    EXPECT_EQ(mTemp.Read("work/a.txt"), "");
    EXPECT_FALSE(WQCreateFile(cWQString("missing\\x.txt"), false));
}

TEST_F(PathFileTest, WriteTestsAndAttributes)
{
    mTemp.Write("work/w.txt", "keep");
    // The test for writing must leave no trace: the content stays, and a name that was free is
    // free again afterwards.
    EXPECT_TRUE(WQCanWriteFile(cWQString("w.txt")));
    EXPECT_EQ(mTemp.Read("work/w.txt"), "keep");
    EXPECT_TRUE(WQCanWriteFile(cWQString("fresh.txt")));
    EXPECT_FALSE(mTemp.HostExists("work/fresh.txt"));
    EXPECT_FALSE(WQCanWriteFile(cWQString("missing\\fresh.txt")));

    // Held without sharing by someone else: not writable now.
    cWQFile holder("w.txt");
    ASSERT_TRUE(holder.Open(kWQFileRead, kWQFileOpenExisting, 0));
    EXPECT_FALSE(WQCanWriteFile(cWQString("w.txt")));
    holder.Close();

    EXPECT_FALSE(WQFileHasAttributes(cWQString("w.txt"), kWQAttributeReadOnly));
    // An empty mask asks for nothing, so it holds for a file that exists and fails for one that
    // does not. With several bits all of them must be set, which is why read-only plus hidden
    // fails below.
    EXPECT_TRUE(WQFileHasAttributes(cWQString("w.txt"), 0));
    EXPECT_FALSE(WQFileHasAttributes(cWQString("missing.txt"), 0));
    EXPECT_TRUE(WQFileSetAttributes(cWQString("w.txt"), kWQAttributeReadOnly, true));
    EXPECT_TRUE(WQFileHasAttributes(cWQString("W.TXT"), kWQAttributeReadOnly));
    EXPECT_FALSE(WQFileHasAttributes(cWQString("w.txt"), kWQAttributeReadOnly | kWQAttributeHidden));
    EXPECT_FALSE(WQCanWriteFile(cWQString("w.txt")));
    EXPECT_TRUE(WQFileSetAttributes(cWQString("w.txt"), kWQAttributeReadOnly, false));
    EXPECT_TRUE(WQCanWriteFile(cWQString("w.txt")));
    EXPECT_FALSE(WQFileSetAttributes(cWQString("missing.txt"), kWQAttributeReadOnly, true));
    // Hidden follows the name here and cannot be given.
    EXPECT_FALSE(WQFileSetAttributes(cWQString("w.txt"), kWQAttributeHidden, true));
    mTemp.Write("work/.dot", "");
    EXPECT_TRUE(WQFileHasAttributes(cWQString(".dot"), kWQAttributeHidden));
    // The file already counts as hidden through its name, and that must not get in the way of
    // setting another attribute.
    EXPECT_TRUE(WQFileSetAttributes(cWQString(".dot"), kWQAttributeReadOnly, true));
}

TEST_F(PathFileTest, TemporaryNamesCountDownFromTheTime)
{
    const int32_t now = static_cast<int32_t>(std::time(nullptr));
    // Taken: a few seconds ahead too, so a clock tick during the test
    // still meets only taken names down to now - 1.
    for (int32_t n = now - 1; n <= now + 3; ++n)
        mTemp.Write("work/WQ_" + std::to_string(n) + ".tmp", "taken");
    cWQString name;
    // Say now is 1000: 999 to 1003 are taken, so a call made at 1000 or at 1002 counts down to 998
    // alike. A delay of four seconds or more would start at a free name and fail the test.
    ASSERT_TRUE(WQMakeTempFileName(name));
    EXPECT_EQ(name, ("WQ_" + std::to_string(now - 2) + ".tmp").c_str());
    // The call creates the file, empty, and does not just propose a name, so the next caller finds
    // it taken.
    EXPECT_TRUE(mTemp.HostExists("work/" + name.Std()));
    EXPECT_EQ(mTemp.Read("work/" + name.Std()), "");
    EXPECT_EQ(mTemp.Read("work/WQ_" + std::to_string(now) + ".tmp"), "taken");
}

TEST_F(PathFileTest, TemporaryNamesInAGivenFolder)
{
    mTemp.MakeFolder("other");
    const int32_t now = static_cast<int32_t>(std::time(nullptr));
    for (int32_t n = now - 1; n <= now + 3; ++n)
        mTemp.Write("other/WQ_" + std::to_string(n) + ".tmp", "taken");
    const std::string folder = mTemp.Windows("other\\");
    cWQString name;
    ASSERT_TRUE(WQMakeTempFileNameIn(cWQString(folder), name));
    // With a given folder the result carries that folder in front, while the variant above returns
    // the bare name for the current directory.
    EXPECT_EQ(name.Std(), folder + "WQ_" + std::to_string(now - 2) + ".tmp");
    EXPECT_EQ(mTemp.Read("other/WQ_" + std::to_string(now - 2) + ".tmp"), "");
    EXPECT_FALSE(mTemp.HostExists("work/WQ_" + std::to_string(now - 2) + ".tmp"));
}

TEST_F(PathFileTest, ShortcutsResolve)
{
    char out[kWQMaxPath + 1];
    // 0 means that the name is not that of a shortcut: the last part must end in exactly ".lnk",
    // in either case. -1 means that the name fits but the file is missing, unreadable as a
    // shortcut or without an existing target.
    EXPECT_EQ(WQResolveShortcut("target.lnkx", out, sizeof out), 0);
    EXPECT_EQ(WQResolveShortcut("no-dot", out, sizeof out), 0);
    EXPECT_EQ(WQResolveShortcut("dir.lnk\\file", out, sizeof out), 0);
    EXPECT_EQ(WQResolveShortcut(nullptr, out, sizeof out), 0);
    mTemp.Write("work/bad.lnk", "not a shortcut at all");
    EXPECT_EQ(WQResolveShortcut("bad.LNK", out, sizeof out), -1);
    EXPECT_EQ(WQResolveShortcut("missing.lnk", out, sizeof out), -1);

    // An unopened fixture yields an empty string, which the ASSERT after the lambda reports. At
    // most 512 bytes are read.
    const std::string bytes = [] {
        std::string fixture;
        std::FILE* f = std::fopen(TRAVONEL_FIXTURES "/shell_link.lnk", "rb");
        if (f != nullptr) {
            char buffer[512];
            const size_t n = std::fread(buffer, 1, sizeof buffer, f);
            fixture.assign(buffer, n);
            std::fclose(f);
        }
        return fixture;
    }();
    ASSERT_FALSE(bytes.empty());
    // The fixture points at C:\Games\Civoran\orbz.ini, which is not here.
    mTemp.Write("work/game.lnk", bytes);
    EXPECT_EQ(WQResolveShortcut("game.lnk", out, sizeof out), -1);
}

TEST_F(PathFileTest, ShortcutTargetIsCutToTheCallersSize)
{
    // The target has to exist, since a shortcut to a missing file resolves to -1.
    mTemp.Write("work/target.txt", "x");
    const std::string target = mWork + "target.txt";
    // Header with link information only, then the information block.
    std::string link;
    // Appends a number with its lowest byte first, as the format demands: 0x4C becomes 4C 00 00
    // 00.
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            link.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    le32(0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    link.append(reinterpret_cast<const char*>(clsid), 16);
    le32(0x2);
    // 4 + 16 + 4 = 24 bytes are written so far, so this adds 52 zeros to reach the header length
    // of 0x4C given at its start.
    link.append(0x4C - link.size(), '\0');
    // The seven numbers take 28 bytes, and offsets count from the start of this block. For a
    // target of 20 characters the block is 50 bytes long, the path begins at 28 and the empty
    // suffix at 49. The two zeros at the end terminate the path and that suffix.
    le32(28 + static_cast<uint32_t>(target.size()) + 2);
    le32(28);
    le32(1);
    le32(0);
    le32(28);
    le32(0);
    le32(28 + static_cast<uint32_t>(target.size()) + 1);
    link += target;
    link.append(2, '\0');
    mTemp.Write("work/t.lnk", link);

    char out[kWQMaxPath + 1];
    // The result is the full length with its terminator, whatever size the caller gave. A call
    // with null and 0 can thus ask for the space needed, and a result above the given size tells
    // that the text was cut.
    EXPECT_EQ(WQResolveShortcut("t.lnk", out, sizeof out), static_cast<int32_t>(target.size() + 1));
    EXPECT_EQ(std::string(out), target);
    char small[6];
    EXPECT_EQ(WQResolveShortcut("t.lnk", small, sizeof small), static_cast<int32_t>(target.size() + 1));
    EXPECT_EQ(std::string(small), target.substr(0, 5));
    EXPECT_EQ(WQResolveShortcut("t.lnk", nullptr, 0), static_cast<int32_t>(target.size() + 1));
}

TEST(PathModule, ProgramFileName)
{
    cWQString name;
    ASSERT_TRUE(WQGetModuleFileName(name));
    EXPECT_TRUE(name.StartsWith("C:\\", 3));
    // 20 is the length of the expected ending. The check ties the test to its program's name, so
    // renaming the program or giving it an extension means changing this line.
    EXPECT_TRUE(name.EndsWith("test_foundation_path", 20)) << name.Std();
    EXPECT_TRUE(WQFileExists(name));
}

}  // namespace
