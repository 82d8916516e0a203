/*
 * Checks a file object against real files in a temporary folder. The object keeps a path and at
 * most one open handle: reading, writing and seeking need the handle, while existence, copying,
 * renaming and deleting work from the path. The tests act through the object and compare with what
 * the temporary folder sees on the host, so a wrong return value and a wrong effect on disk both
 * show. Many names are given in a different case from the one on disk, because lookups have to
 * ignore case.
 */
#include "foundation/files/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/shell_link_image.h"
#include "tests/support/temp_folder.h"

namespace {

using travonel_test::MakeShellLink;

// GoogleTest builds a new fixture for each test, so each one gets its own folder object. If the
// folder could not be set up, the fatal check in SetUp keeps the test body from running. Relative
// names passed to cWQFile are looked up in that folder.
class FileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mTemp.Ok()); }
    cTestTempFolder mTemp;
};

TEST_F(FileTest, AnswersItsIdsAndCountsReferences)
{
    cWQFile* file = new cWQFile("x.bin");
    void* out = nullptr;
    EXPECT_TRUE(file->QueryInterface(kWQIIDFile, &out));
    EXPECT_EQ(out, file);
    EXPECT_TRUE(file->QueryInterface(kKXIIDUnknown, &out));
    out = nullptr;
    EXPECT_FALSE(file->QueryInterface(KXIID{0x69}, &out));
    EXPECT_EQ(out, nullptr);
    // Each of the two successful queries took a reference and the refused one took none, so this
    // is the third.
    EXPECT_EQ(file->AddRef(), 3u);
    EXPECT_EQ(file->Release(), 2u);
    EXPECT_EQ(file->Release(), 1u);
    EXPECT_EQ(file->Release(), 0u);  // destroyed

    cWQFile empty;
    EXPECT_STREQ(empty.GetPathText(), "");
    // The cast selects the constructor that takes text. A null path is stored as an empty one, so
    // GetPathText still gives a string.
    cWQFile fromNull(static_cast<const char*>(nullptr));
    EXPECT_STREQ(fromNull.GetPathText(), "");
    cWQString path("a\\b.txt");
    cWQFile fromString(path);
    EXPECT_STREQ(fromString.GetPathText(), "a\\b.txt");
    EXPECT_FALSE(fromString.IsOpen());
}

TEST_F(FileTest, CreationModes)
{
    // Each row pairs a creation mode with a file that is there or not. An existing file holds
    // "old", which tells a file that was kept from one that was emptied. The value 5 is refused in
    // both states and changes nothing.
    struct Case {
        bool exists;
        uint32_t creation;
        bool opens;
        const char* content;  // afterwards; null: no file
    } cases[] = {
        {false, kWQFileCreateNew, true, ""},
        {true, kWQFileCreateNew, false, "old"},
        {true, kWQFileCreateAlways, true, ""},
        {false, kWQFileCreateAlways, true, ""},
        {false, kWQFileOpenExisting, false, nullptr},
        {true, kWQFileOpenExisting, true, "old"},
        {false, kWQFileOpenAlways, true, ""},
        {true, kWQFileOpenAlways, true, "old"},
        {false, kWQFileTruncateExisting, false, nullptr},
        {true, kWQFileTruncateExisting, true, ""},
        {false, 5, false, nullptr},
        {true, 5, false, "old"},
    };
    for (const Case& c : cases) {
        // Both spellings have to go: on a host that tells case apart, an earlier round may have
        // left either the written "mode.dat" or a newly created "MODE.dat".
        std::filesystem::remove(mTemp.Host("mode.dat"));
        std::filesystem::remove(mTemp.Host("MODE.dat"));
        if (c.exists)
            mTemp.Write("mode.dat", "old");
        // Opened in a case other than the one written, so every row with an existing file also
        // checks that it is found and not created a second time beside it.
        cWQFile file("MODE.dat");
        EXPECT_EQ(file.Open(kWQFileRead | kWQFileWrite, c.creation, 0), c.opens) << c.creation << " " << c.exists;
        EXPECT_EQ(file.IsOpen(), c.opens);
        // Closes before the content is read. The result is not checked, because it is false in the
        // rows where the open failed.
        file.Close();
        if (c.content == nullptr)
            EXPECT_FALSE(mTemp.HostExists("mode.dat") || mTemp.HostExists("MODE.dat")) << c.creation;
        else
            EXPECT_EQ(mTemp.Read(mTemp.HostExists("mode.dat") ? "mode.dat" : "MODE.dat"), c.content)
                << c.creation << " " << c.exists;
    }
}

TEST_F(FileTest, SecondOpenKeepsTheFirstHandle)
{
    mTemp.Write("twice.txt", "abc");
    cWQFile file("twice.txt");
    ASSERT_TRUE(file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
    // Opening an open object returns true but ignores the new arguments: no write access is
    // gained, and kWQFileCreateAlways does not empty the file.
    EXPECT_TRUE(file.Open(kWQFileRead | kWQFileWrite, kWQFileCreateAlways, 0));
    EXPECT_FALSE(file.Write("x", 1));  // still the read-only handle
    EXPECT_EQ(mTemp.Read("twice.txt"), "abc");
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Close());
}

TEST_F(FileTest, SharingBetweenObjects)
{
    mTemp.Write("locked.ini", "[Directories]\r\n");
    cWQFile holder("locked.ini");
    // Shares nothing, so while this handle is open the others are refused, whatever they offer to
    // share themselves.
    ASSERT_TRUE(holder.Open(kWQFileRead | kWQFileWrite, kWQFileOpenAlways, 0));
    // Another spelling of the same file: the lock has to belong to the file and not to the text of
    // the path.
    cWQFile other("LOCKED.INI");
    EXPECT_FALSE(other.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead | kWQFileShareWrite));
    // A refused open never empties the file someone holds.
    EXPECT_FALSE(other.Open(kWQFileWrite, kWQFileCreateAlways, 0));
    EXPECT_FALSE(other.Delete());
    EXPECT_EQ(mTemp.Read("locked.ini"), "[Directories]\r\n");
    holder.Close();
    cWQFile reader1("locked.ini");
    cWQFile reader2("locked.ini");
    EXPECT_TRUE(reader1.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
    EXPECT_TRUE(reader2.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
    cWQFile writer("locked.ini");
    // The readers get along because each shares reading. Neither shares writing, so a writer is
    // refused although it shares reading itself.
    EXPECT_FALSE(writer.Open(kWQFileWrite, kWQFileOpenExisting, kWQFileShareRead));
}

TEST_F(FileTest, ShortcutsOpenTheirTarget)
{
    mTemp.MakeFolder("Data");
    mTemp.Write("Data/target.txt", "through the link");
    // The link names its target as "data\\" and "TARGET.TXT", while the disk has Data/target.txt,
    // so resolving it has to ignore case as well.
    mTemp.Write("Target.LNK", MakeShellLink(mTemp.Windows("data\\"), "TARGET.TXT"));
    cWQFile file("Target.LNK");
    ASSERT_TRUE(file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
    char buffer[32] = {};
    // Goes in as the room in the buffer and comes back as the number of bytes read, here 16.
    uint32_t count = sizeof buffer;
    EXPECT_TRUE(file.ReadSome(buffer, &count));
    EXPECT_EQ(std::string(buffer, count), "through the link");
    // The object keeps the path of the link. Only the handle belongs to the target.
    EXPECT_STREQ(file.GetPathText(), "Target.LNK");
    file.Close();

    // A .lnk that does not resolve opens as itself.
    mTemp.Write("plain.lnk", "not a shortcut");
    cWQFile plain("plain.lnk");
    ASSERT_TRUE(plain.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
    // The 14 bytes of "not a shortcut" show that the .lnk file itself was opened.
    EXPECT_EQ(plain.GetSize(), 14u);
    // A symbolic link is followed as it is.
    std::filesystem::create_symlink(mTemp.Host("Data/target.txt"), mTemp.Host("sym.txt"));
    cWQFile sym("sym.txt");
    ASSERT_TRUE(sym.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
    EXPECT_EQ(sym.GetSize(), 16u);
}

TEST_F(FileTest, ShortReadsAndSeeks)
{
    mTemp.Write("data.bin", "0123456789");
    cWQFile file("data.bin");
    ASSERT_TRUE(file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
    EXPECT_EQ(file.GetSize(), 10u);
    EXPECT_EQ(file.SeekToEnd(), 10);
    EXPECT_EQ(file.SeekRelative(-4), 6);
    char buffer[10];
    std::memset(buffer, '-', sizeof buffer);
    // From offset 6 only four bytes are left, so a full read of 10 fails. Those four are delivered
    // all the same and the rest of the buffer is not touched.
    EXPECT_FALSE(file.Read(buffer, 10));
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(buffer[4], '-');
    // The failed read moved the position to the end, so it has to be set back before the same
    // bytes can be read again.
    EXPECT_EQ(file.SeekTo(6), 6);
    uint32_t count = 10;
    EXPECT_TRUE(file.ReadSome(buffer, &count));
    EXPECT_EQ(count, 4u);
    count = 10;
    // At the end of the file ReadSome still succeeds, with a count of 0. A loop has to stop on the
    // count and not on the result.
    EXPECT_TRUE(file.ReadSome(buffer, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_EQ(file.Seek(3, 7), 10);  // unknown origin: no move
    // A target before the start of the file gives -1 and leaves the position where it was, at 10.
    EXPECT_EQ(file.Seek(-20, kWQSeekCurrent), -1);
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_EQ(file.SeekToBegin(), 0);
    EXPECT_TRUE(file.Read(buffer, 3));
    EXPECT_EQ(std::string(buffer, 3), "012");
    // The read above left the position at 3, so two further is 5.
    EXPECT_EQ(file.Seek(2, kWQSeekCurrent), 5);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.Flush());  // a read handle has nothing to flush
}

TEST_F(FileTest, ClosedFileFailsWithoutTouchingTheSystem)
{
    mTemp.Write("closed.bin", "abc");
    cWQFile file("closed.bin");
    char buffer[4];
    uint32_t count = 3;
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Seek(0, kWQSeekBegin), -1);
    // The missing handle is noticed before the unknown origin; on an open file such an origin
    // gives the current position.
    EXPECT_EQ(file.Seek(0, 9), -1);
    EXPECT_EQ(file.SeekToEnd(), -1);
    EXPECT_EQ(file.GetSize(), 0xFFFFFFFFu);
    EXPECT_FALSE(file.SetLength(0));
    EXPECT_FALSE(file.Read(buffer, 3));
    EXPECT_FALSE(file.ReadSome(buffer, &count));
    // The count is set to 0 on failure, so a caller who looks only at it does not take the 3 asked
    // for as bytes read.
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(file.Write("x", 1));
    count = 1;
    EXPECT_FALSE(file.WriteSome("x", &count));
    EXPECT_FALSE(file.Flush());
    EXPECT_FALSE(file.Close());
    // Works from the path, so no open handle is needed.
    EXPECT_TRUE(file.Exists());
    EXPECT_EQ(mTemp.Read("closed.bin"), "abc");
}

TEST_F(FileTest, WritesAndSetsLength)
{
    cWQFile file("out.bin");
    ASSERT_TRUE(file.Open(kWQFileRead | kWQFileWrite, kWQFileCreateNew, 0));
    EXPECT_TRUE(file.Write("hello world", 11));
    uint32_t count = 3;
    EXPECT_TRUE(file.WriteSome("!!!", &count));
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(file.GetSize(), 14u);
    EXPECT_TRUE(file.SetLength(5));
    // Setting the length also moves the position to the new end, here from 14 back to 5, and to 8
    // when the file grows.
    EXPECT_EQ(file.Tell(), 5);
    EXPECT_EQ(file.GetSize(), 5u);
    EXPECT_TRUE(file.SetLength(8));  // grows with zeros
    EXPECT_EQ(file.Tell(), 8);
    EXPECT_TRUE(file.SetLength(0));
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_FALSE(file.SetLength(-1));
    // Written at 0, where SetLength(0) left the position; the refused -1 must not have moved it.
    // From a later position the file would begin with a gap before "abc".
    EXPECT_TRUE(file.Write("abc", 3));
    file.Close();
    EXPECT_EQ(mTemp.Read("out.bin"), "abc");
}

TEST_F(FileTest, PathOperations)
{
    mTemp.Write("one.txt", "1");
    cWQFile file("one.txt");
    ASSERT_TRUE(file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
    // Renaming closes first, then moves.
    EXPECT_TRUE(file.Rename(cWQString("two.txt")));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(file.GetPathText(), "two.txt");
    EXPECT_TRUE(mTemp.HostExists("two.txt"));
    EXPECT_FALSE(mTemp.HostExists("one.txt"));
    // A failed move still takes the new path.
    EXPECT_FALSE(file.Rename(cWQString("missing\\three.txt")));
    EXPECT_STREQ(file.GetPathText(), "missing\\three.txt");
    EXPECT_TRUE(mTemp.HostExists("two.txt"));
    // Renaming onto our own path string.
    file.SetPath("two.txt");
    // The argument is the object's own path string, so Rename must not overwrite it before it has
    // been used. The result is left open; what counts is that file and path survive.
    file.Rename(*file.GetPathString());
    EXPECT_TRUE(mTemp.HostExists("two.txt"));
    EXPECT_STREQ(file.GetPathText(), "two.txt");

    cWQFile copy("copy.txt");
    // Copies from the argument to the object's own path. The flag allows an existing target to be
    // replaced: without it the second copy fails and "1" stays.
    EXPECT_TRUE(copy.CopyFrom(file, false));
    EXPECT_EQ(mTemp.Read("copy.txt"), "1");
    // New content in the source, so that a refused copy and a completed one leave different bytes
    // in the target.
    mTemp.Write("two.txt", "2");
    EXPECT_FALSE(copy.CopyFrom(file, false));
    EXPECT_EQ(mTemp.Read("copy.txt"), "1");
    EXPECT_TRUE(copy.CopyFrom(cWQString("TWO.TXT"), true));
    EXPECT_EQ(mTemp.Read("copy.txt"), "2");

    cWQString path;
    copy.GetPath(path);
    EXPECT_EQ(path, "copy.txt");
    ASSERT_TRUE(copy.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
    copy.SetPath(cWQString("elsewhere.txt"));
    EXPECT_TRUE(copy.IsOpen());  // the old handle stays
    // The size comes from the handle, still on copy.txt, while Exists below asks for the new path.
    // After SetPath the two can speak of different files.
    EXPECT_EQ(copy.GetSize(), 1u);
    EXPECT_FALSE(copy.Exists());
    copy.SetPath("copy.txt");
    // Deleting works although this object has the file open, and leaves it closed. A handle held
    // by another object blocks it, as the sharing test shows.
    EXPECT_TRUE(copy.Delete());
    EXPECT_FALSE(copy.IsOpen());
    EXPECT_FALSE(mTemp.HostExists("copy.txt"));
    EXPECT_FALSE(copy.Delete());

    mTemp.MakeFolder("Folder");
    cWQFile folder("folder");
    // A folder counts as existing, so a true result does not mean that the path can be opened as a
    // file.
    EXPECT_TRUE(folder.Exists());
    EXPECT_FALSE(folder.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
}

TEST_F(FileTest, BadInputLeavesFilesAlone)
{
    // A read-only file refuses writing and emptying, and keeps its bytes.
    mTemp.Write("ro.bin", std::string("\0\1\2\3binary", 10));
    ASSERT_TRUE(plat::SetFileAttributes("ro.bin", plat::kAttributeReadOnly));
    cWQFile file("ro.bin");
    EXPECT_FALSE(file.Open(kWQFileWrite, kWQFileOpenExisting, 0));
    // Asks only for reading, but this mode would empty the file, so the read-only attribute
    // refuses it too.
    EXPECT_FALSE(file.Open(kWQFileRead, kWQFileCreateAlways, 0));
    EXPECT_FALSE(file.Delete());
    // The length of 10 is given because the content starts with a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(mTemp.Read("ro.bin"), std::string("\0\1\2\3binary", 10));
    // A missing file in a missing folder.
    cWQFile missing("no\\such\\file.bin");
    EXPECT_FALSE(missing.Open(kWQFileRead, kWQFileOpenExisting, 0));
    // This mode creates a missing file but not the folders above it, so "no" must not appear on
    // disk either.
    EXPECT_FALSE(missing.Open(kWQFileRead | kWQFileWrite, kWQFileOpenAlways, 0));
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(mTemp.HostExists("no"));
}

}  // namespace
