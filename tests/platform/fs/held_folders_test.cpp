// Held folders: a folder made and held whatever becomes of its name, files
// made through it that are never an entry that is there, and removal of
// only what it made, known by what it is.
#include "platform/fs/held_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/fs/file_system_testing.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace plat;
namespace fs = std::filesystem;

class HeldFolderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mTemp.Ok()); }
    void TearDown() override { ReleaseHeldFolder(mHeld); }

    // The folder "Made" made and held.
    void MakeHeld()
    {
        mHeld = CreateHeldFolder(mTemp.Windows("Made").c_str());
        ASSERT_NE(mHeld, kNoHeldFolder);
    }
    // A file made in the held folder with its bytes, closed.
    bool MakeFile(std::string_view name, const std::string& bytes = "ours")
    {
        FileHandle file = CreateFileInHeldFolder(mHeld, name, kAccessWrite, 0, 0);
        if (file == kInvalidFileHandle)
            return false;
        uint32_t done = 0;
        const bool ok = WriteFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &done);
        return CloseHandle(file) && ok && done == bytes.size();
    }
    // Bytes put under a host path through a file of their own and a rename.
    void RenameIn(const std::string& relative, const std::string& bytes) const
    {
        mTemp.Write("theirs.tmp", bytes);
        fs::rename(mTemp.Host("theirs.tmp"), mTemp.Host(relative));
    }
    std::vector<std::string> Entries(const std::string& relative) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mTemp.Host(relative)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    cTestTempFolder mTemp;
    HeldFolder mHeld = kNoHeldFolder;
};

TEST_F(HeldFolderTest, AFolderIsMadeNewOrNotAtAll)
{
    mTemp.MakeFolder("Folder");
    mTemp.Write("File", "my notes");
    fs::create_directory_symlink("gone", mTemp.Host("Link"));
    for (const char* name : {"Folder", "FOLDER", "File", "Link"}) {
        SCOPED_TRACE(name);
        bool made = true;
        EXPECT_EQ(CreateHeldFolder(mTemp.Windows(name).c_str(), &made), kNoHeldFolder);
        EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
        EXPECT_FALSE(made);
    }
    EXPECT_EQ(mTemp.Read("File"), "my notes");
    EXPECT_EQ(fs::read_symlink(mTemp.Host("Link")), "gone");
    EXPECT_EQ(Entries(""), (std::vector<std::string>{"File", "Folder", "Link"}));
    // In a folder that is not there: nothing made.
    bool made = true;
    EXPECT_EQ(CreateHeldFolder(mTemp.Windows("None\\Made").c_str(), &made), kNoHeldFolder);
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    EXPECT_FALSE(made);
}

// Another program woken the moment the folder stands under its name moves
// it away and puts a folder of its own, or a link, in its place: that is
// never taken for the folder made, nothing goes into it, nothing of it is
// removed.
TEST_F(HeldFolderTest, WhatAnotherProgramPutsInTheNameTheMomentItIsMadeIsNeverHeld)
{
    static std::string tReplacement;
    static bool tLink = false;
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a folder");
        fs::remove_all(mTemp.Host("Plugin"));
        fs::remove_all(mTemp.Host("theirs"));
        mTemp.MakeFolder("Plugin");
        mTemp.MakeFolder("theirs");
        tReplacement = mTemp.Host("theirs");
        tLink = link;
        SetHeldFolderNamedHook([](const std::string& host) {
            fs::rename(host, host + ".moved");
            if (tLink)
                fs::create_directory_symlink(tReplacement, host);
            else
                fs::create_directory(host);
        });
        const std::string path = mTemp.Windows("Plugin\\Made");
        HeldFolder held = CreateHeldFolder(path.c_str());
        SetHeldFolderNamedHook(nullptr);
        if (held != kNoHeldFolder) {
            EXPECT_FALSE(IsHeldFolderAt(held, path.c_str())) << "their entry held as the folder made";
            FileHandle file = CreateFileInHeldFolder(held, "A.DAT", kAccessWrite, 0, 0);
            if (file != kInvalidFileHandle)
                CloseHandle(file);
            EXPECT_TRUE(DeleteMadeFile(held, "A.DAT"));
            EXPECT_FALSE(RemoveMadeFolder(held));
            ReleaseHeldFolder(held);
        }
        EXPECT_TRUE(fs::is_empty(mTemp.Host("theirs")));
        EXPECT_EQ(fs::is_symlink(mTemp.Host("Plugin/Made")), link);
        EXPECT_TRUE(fs::is_directory(mTemp.Host("Plugin/Made"))) << "their entry removed";
        EXPECT_TRUE(fs::is_empty(mTemp.Host("Plugin/Made")));
    }
}

// The folder's name moved (and a link to a folder elsewhere put in its
// place), or the folder it is in renamed: the files go into the folder
// made, never through the link, and it no longer is where its name is.
TEST_F(HeldFolderTest, FilesGoIntoTheFolderMadeWhereverItsNameMoves)
{
    mTemp.MakeFolder("Plugin");
    mTemp.MakeFolder("elsewhere");
    const std::string path = mTemp.Windows("Plugin\\Made");
    mHeld = CreateHeldFolder(path.c_str());
    ASSERT_NE(mHeld, kNoHeldFolder);
    EXPECT_TRUE(IsHeldFolderAt(mHeld, path.c_str()));
    EXPECT_TRUE(IsHeldFolderAt(mHeld, mTemp.Windows("plugin\\MADE").c_str()));
    fs::rename(mTemp.Host("Plugin/Made"), mTemp.Host("Plugin/Moved"));
    fs::create_directory_symlink(mTemp.Host("elsewhere"), mTemp.Host("Plugin/Made"));
    EXPECT_FALSE(IsHeldFolderAt(mHeld, path.c_str()));
    ASSERT_TRUE(MakeFile("A.DAT"));
    fs::rename(mTemp.Host("Plugin"), mTemp.Host("Plugin.old"));
    ASSERT_TRUE(MakeFile("A.PIN"));
    EXPECT_TRUE(fs::is_empty(mTemp.Host("elsewhere")));
    EXPECT_EQ(Entries("Plugin.old/Moved"), (std::vector<std::string>{"A.DAT", "A.PIN"}));
    EXPECT_TRUE(IsMadeFileIn(mHeld, "A.DAT"));
    EXPECT_FALSE(PathReachesMadeFile(mHeld, "A.DAT", (path + "\\A.DAT").c_str()));
    EXPECT_TRUE(PathReachesMadeFile(mHeld, "A.DAT", mTemp.Windows("Plugin.old\\Moved\\A.DAT").c_str()));
}

// A name another entry has is never opened: a file, a link to a file or
// to nothing, the name in other capitals. Their bytes stay.
TEST_F(HeldFolderTest, AFileIsMadeNewNeverAnEntryThatIsThere)
{
    MakeHeld();
    mTemp.Write("Made/File.DAT", "their bytes");
    mTemp.Write("target", "target bytes");
    fs::create_symlink(mTemp.Host("target"), mTemp.Host("Made/ToFile.DAT"));
    fs::create_symlink("gone", mTemp.Host("Made/ToNothing.DAT"));
    mTemp.Write("Made/lower.dat", "lower bytes");
    for (const char* name : {"File.DAT", "ToFile.DAT", "ToNothing.DAT", "LOWER.DAT", "file.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CreateFileInHeldFolder(mHeld, name, kAccessWrite, 0, 0), kInvalidFileHandle);
        EXPECT_EQ(GetLastError(), kErrorFileExists);
        EXPECT_FALSE(HeldFolderMadeFile(mHeld, name));
    }
    EXPECT_EQ(mTemp.Read("Made/File.DAT"), "their bytes");
    EXPECT_EQ(mTemp.Read("target"), "target bytes");
    EXPECT_EQ(mTemp.Read("Made/lower.dat"), "lower bytes");
    EXPECT_FALSE(fs::exists(mTemp.Host("gone")));
    EXPECT_EQ(Entries("Made"), (std::vector<std::string>{"File.DAT", "ToFile.DAT", "ToNothing.DAT", "lower.dat"}));
    // One name, never a path or a name the host cannot spell.
    for (std::string_view name : {"a\\b", "a/b", "..", ".", "", "a*b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CreateFileInHeldFolder(mHeld, name, kAccessWrite, 0, 0), kInvalidFileHandle);
        EXPECT_EQ(GetLastError(), kErrorInvalidName);
    }
    EXPECT_EQ(Entries("Made").size(), 4u);
}

// Names are in the code page and go to the host in UTF-8, as the path
// calls spell them; a two-byte character ending in 0x5C is one character.
TEST_F(HeldFolderTest, NamesAreSpelledOnTheHostAsThePathCallsSpellThem)
{
    MakeHeld();
    {
        travonel_test::cScopedCodePage western(1252);
        ASSERT_TRUE(MakeFile("Caf\xE9.DAT"));
        EXPECT_TRUE(PathReachesMadeFile(mHeld, "Caf\xE9.DAT", mTemp.Windows("Made\\CAF\xC9.dat").c_str()));
    }
    {
        travonel_test::cScopedCodePage japanese(932);
        ASSERT_TRUE(MakeFile("\x83\x5C\x83\x74\x83\x67.PIN"));  // ソフト
    }
    EXPECT_EQ(Entries("Made"), (std::vector<std::string>{"Caf\xC3\xA9.DAT", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.PIN"}));
}

// What it made goes, and only while the name still is that file: a file
// renamed over it, or a link to it, stays as it is.
TEST_F(HeldFolderTest, OnlyTheFileMadeIsRemovedNeverWhatTookItsName)
{
    MakeHeld();
    ASSERT_TRUE(MakeFile("Ours.DAT"));
    ASSERT_TRUE(MakeFile("Replaced.DAT"));
    ASSERT_TRUE(MakeFile("Linked.DAT"));
    ASSERT_TRUE(MakeFile("Moved.DAT"));
    RenameIn("Made/Replaced.DAT", "their bytes");
    fs::rename(mTemp.Host("Made/Linked.DAT"), mTemp.Host("Made/Kept.DAT"));
    fs::create_symlink("Kept.DAT", mTemp.Host("Made/Linked.DAT"));
    fs::rename(mTemp.Host("Made/Moved.DAT"), mTemp.Host("Moved.DAT"));
    EXPECT_TRUE(IsMadeFileIn(mHeld, "Ours.DAT"));
    EXPECT_FALSE(IsMadeFileIn(mHeld, "Replaced.DAT"));
    EXPECT_FALSE(IsMadeFileIn(mHeld, "Linked.DAT"));
    EXPECT_FALSE(PathReachesMadeFile(mHeld, "Linked.DAT", mTemp.Windows("Made\\Linked.DAT").c_str()));
    EXPECT_FALSE(IsMadeFileIn(mHeld, "Other.DAT"));
    for (const char* name : {"Ours.DAT", "Replaced.DAT", "Linked.DAT", "Moved.DAT", "Other.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(DeleteMadeFile(mHeld, name));
    }
    EXPECT_EQ(Entries("Made"), (std::vector<std::string>{"Kept.DAT", "Linked.DAT", "Replaced.DAT"}));
    EXPECT_EQ(mTemp.Read("Made/Replaced.DAT"), "their bytes");
    EXPECT_EQ(mTemp.Read("Made/Kept.DAT"), "ours");
    EXPECT_EQ(mTemp.Read("Moved.DAT"), "ours");
    // A file of ours still open without delete sharing is not removed.
    FileHandle open = CreateFileInHeldFolder(mHeld, "Open.DAT", kAccessWrite, kShareRead, 0);
    ASSERT_NE(open, kInvalidFileHandle);
    EXPECT_FALSE(DeleteMadeFile(mHeld, "Open.DAT"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    // It collides with other opens as any open file does.
    EXPECT_EQ(CreateFile(mTemp.Windows("Made\\Open.DAT").c_str(), kAccessWrite, kShareRead, kOpenExisting, 0),
              kInvalidFileHandle);
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    ASSERT_TRUE(CloseHandle(open));
    EXPECT_TRUE(DeleteMadeFile(mHeld, "Open.DAT"));
    EXPECT_FALSE(fs::exists(mTemp.Host("Made/Open.DAT")));
}

// A file that was there (left by an earlier run) is known from then on by
// what it is: it goes, and a file renamed over it stays. Only a plain file
// is taken, never a link or a folder, and only under the name as spelled.
TEST_F(HeldFolderTest, AFileThatIsThereIsTakenAsItIsAndOnlyThatOneGoes)
{
    MakeHeld();
    mTemp.Write("Made/Left.DAT", "left");
    mTemp.Write("Made/Replaced.DAT", "left");
    mTemp.Write("target", "target bytes");
    fs::create_symlink(mTemp.Host("target"), mTemp.Host("Made/Link.DAT"));
    mTemp.MakeFolder("Made/Folder.DAT");
    for (const char* name : {"Link.DAT", "Folder.DAT", "None.DAT", "left.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(AdoptFileIn(mHeld, name));
        EXPECT_EQ(GetLastError(), kErrorFileNotFound);
        EXPECT_FALSE(HeldFolderMadeFile(mHeld, name));
    }
    ASSERT_TRUE(AdoptFileIn(mHeld, "Left.DAT"));
    ASSERT_TRUE(AdoptFileIn(mHeld, "Replaced.DAT"));
    EXPECT_TRUE(IsMadeFileIn(mHeld, "Left.DAT"));
    RenameIn("Made/Replaced.DAT", "their bytes");
    EXPECT_FALSE(IsMadeFileIn(mHeld, "Replaced.DAT"));
    for (const char* name : {"Left.DAT", "Replaced.DAT", "Link.DAT", "Folder.DAT"})
        EXPECT_TRUE(DeleteMadeFile(mHeld, name)) << name;
    EXPECT_EQ(Entries("Made"), (std::vector<std::string>{"Folder.DAT", "Link.DAT", "Replaced.DAT"}));
    EXPECT_EQ(mTemp.Read("Made/Replaced.DAT"), "their bytes");
    EXPECT_EQ(mTemp.Read("target"), "target bytes");
}

// A file made is renamed to a path, over what is there, only while its
// name is still that file; then the folder no longer knows it.
TEST_F(HeldFolderTest, AFileMadeIsRenamedOnlyWhileItsNameIsStillIt)
{
    MakeHeld();
    mTemp.Write("Target.DAT", "old target");
    ASSERT_TRUE(MakeFile("Ours.DAT"));
    ASSERT_TRUE(MakeFile("Replaced.DAT"));
    ASSERT_TRUE(MakeFile("Linked.DAT"));
    RenameIn("Made/Replaced.DAT", "their bytes");
    fs::rename(mTemp.Host("Made/Linked.DAT"), mTemp.Host("Made/Kept.DAT"));
    fs::create_symlink("Kept.DAT", mTemp.Host("Made/Linked.DAT"));
    const std::string target = mTemp.Windows("target.dat");
    for (const char* name : {"Replaced.DAT", "Linked.DAT", "Other.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(MoveMadeFile(mHeld, name, target.c_str()));
        EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    }
    EXPECT_EQ(mTemp.Read("Made/Replaced.DAT"), "their bytes");
    EXPECT_EQ(mTemp.Read("Target.DAT"), "old target");
    // Ours held open without delete sharing, or a target that is read-only
    // or held so: nothing moves, as for any rename.
    {
        FileHandle open = CreateFileInHeldFolder(mHeld, "Open.DAT", kAccessWrite, kShareRead, 0);
        ASSERT_NE(open, kInvalidFileHandle);
        EXPECT_FALSE(MoveMadeFile(mHeld, "Open.DAT", target.c_str()));
        EXPECT_EQ(GetLastError(), kErrorSharingViolation);
        ASSERT_TRUE(CloseHandle(open));
        FileHandle held = CreateFile(target.c_str(), kAccessRead, kShareRead, kOpenExisting, 0);
        ASSERT_NE(held, kInvalidFileHandle);
        EXPECT_FALSE(MoveMadeFile(mHeld, "Ours.DAT", target.c_str()));
        EXPECT_EQ(GetLastError(), kErrorAccessDenied);
        ASSERT_TRUE(CloseHandle(held));
        fs::permissions(mTemp.Host("Target.DAT"), fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_FALSE(MoveMadeFile(mHeld, "Ours.DAT", target.c_str()));
        EXPECT_EQ(GetLastError(), kErrorAccessDenied);
        fs::permissions(mTemp.Host("Target.DAT"), fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(mTemp.Read("Target.DAT"), "old target");
    // The target's name as the path calls find it, in any case.
    ASSERT_TRUE(MoveMadeFile(mHeld, "Ours.DAT", target.c_str()));
    EXPECT_EQ(mTemp.Read("Target.DAT"), "ours");
    EXPECT_FALSE(fs::exists(mTemp.Host("target.dat")));
    EXPECT_FALSE(HeldFolderMadeFile(mHeld, "Ours.DAT"));
    EXPECT_FALSE(MoveMadeFile(mHeld, "Ours.DAT", target.c_str()));
    EXPECT_EQ(Entries("Made"), (std::vector<std::string>{"Kept.DAT", "Linked.DAT", "Open.DAT", "Replaced.DAT"}));
}

// Another program that puts its own entry under the name the moment the
// removal has found it still the one made: theirs stays as it is.
std::string tTheirs;
TEST_F(HeldFolderTest, WhatTakesTheNameWhileTheMadeEntryIsRemovedStays)
{
    mTemp.MakeFolder("Plugin");
    tTheirs = mTemp.Host("theirs.dat");
    const auto folderInItsPlace = [](const std::string& host) {
        fs::rename(host, host + ".moved");
        fs::create_directory(host);
    };
    const struct {
        const char* what;
        HeldEntryRemovalHook meanwhile;
        bool folder;  // theirs under the name is a folder
    } cases[] = {
        {"a file renamed over it", [](const std::string& host) { fs::rename(tTheirs, host); }, false},
        {"it moved, a folder put in its place", folderInItsPlace, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(mTemp.Host("Plugin/Made"));
        mTemp.Write("theirs.dat", "their bytes");
        mHeld = CreateHeldFolder(mTemp.Windows("Plugin\\Made").c_str());
        ASSERT_NE(mHeld, kNoHeldFolder);
        ASSERT_TRUE(MakeFile("Ours.DAT"));
        SetHeldEntryRemovalHook(c.meanwhile);
        EXPECT_TRUE(DeleteMadeFile(mHeld, "Ours.DAT"));
        SetHeldEntryRemovalHook(nullptr);
        if (c.folder) {
            EXPECT_TRUE(fs::is_directory(mTemp.Host("Plugin/Made/Ours.DAT"))) << "their folder removed";
            EXPECT_EQ(Entries("Plugin/Made"), (std::vector<std::string>{"Ours.DAT", "Ours.DAT.moved"}));
        } else {
            EXPECT_TRUE(fs::is_regular_file(mTemp.Host("Plugin/Made/Ours.DAT"))) << "their file removed";
            EXPECT_EQ(mTemp.Read("Plugin/Made/Ours.DAT"), "their bytes");
            EXPECT_EQ(Entries("Plugin/Made"), std::vector<std::string>{"Ours.DAT"});
        }
        ReleaseHeldFolder(mHeld);
        mHeld = kNoHeldFolder;
    }
    // The folder made, empty, moved away and an empty one of theirs put in
    // its name: both stay.
    fs::remove_all(mTemp.Host("Plugin"));
    mTemp.MakeFolder("Plugin");
    mHeld = CreateHeldFolder(mTemp.Windows("Plugin\\Made").c_str());
    ASSERT_NE(mHeld, kNoHeldFolder);
    SetHeldEntryRemovalHook(folderInItsPlace);
    EXPECT_FALSE(RemoveMadeFolder(mHeld));
    SetHeldEntryRemovalHook(nullptr);
    EXPECT_EQ(Entries("Plugin"), (std::vector<std::string>{"Made", "Made.moved"}));
}

// The folder made goes from the folder it was made in, also once that one
// is renamed, while it is still there under its name and empty.
TEST_F(HeldFolderTest, TheFolderMadeIsRemovedOnlyFromItsOwnName)
{
    mTemp.MakeFolder("Plugin");
    const struct {
        const char* what;
        std::function<void()> meanwhile;
        bool removed;
        std::vector<std::string> left;  // in Plugin (or what it became)
    } cases[] = {
        {"left alone", [] {}, true, {}},
        {"Plugin renamed", [this] { fs::rename(mTemp.Host("Plugin"), mTemp.Host("Plugin.old")); }, true, {}},
        {"something in it", [this] { mTemp.Write("Plugin/Made/notes", "x"); }, false, {"Made"}},
        {"moved, another in its name",
         [this] {
             fs::rename(mTemp.Host("Plugin/Made"), mTemp.Host("Plugin/Moved"));
             mTemp.MakeFolder("Plugin/Made");
         },
         false, {"Made", "Moved"}},
        {"moved, a link in its name",
         [this] {
             fs::rename(mTemp.Host("Plugin/Made"), mTemp.Host("Plugin/Moved"));
             fs::create_directory_symlink(mTemp.Host("Plugin/Moved"), mTemp.Host("Plugin/Made"));
         },
         false, {"Made", "Moved"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(mTemp.Host("Plugin.old"));
        fs::remove_all(mTemp.Host("Plugin"));
        mTemp.MakeFolder("Plugin");
        HeldFolder held = CreateHeldFolder(mTemp.Windows("Plugin\\Made").c_str());
        ASSERT_NE(held, kNoHeldFolder);
        c.meanwhile();
        EXPECT_EQ(RemoveMadeFolder(held), c.removed);
        ReleaseHeldFolder(held);
        EXPECT_EQ(Entries(fs::exists(mTemp.Host("Plugin")) ? "Plugin" : "Plugin.old"), c.left);
    }
    // A folder that was there is held, never removed.
    mTemp.MakeFolder("Theirs");
    HeldFolder theirs = HoldFolder(mTemp.Windows("Theirs").c_str());
    ASSERT_NE(theirs, kNoHeldFolder);
    EXPECT_FALSE(RemoveMadeFolder(theirs));
    ReleaseHeldFolder(theirs);
    EXPECT_TRUE(fs::is_directory(mTemp.Host("Theirs")));
}

// A folder that was there, a link to one elsewhere too, is held as it is.
TEST_F(HeldFolderTest, AFolderThatIsThereIsHeldThroughALink)
{
    mTemp.MakeFolder("elsewhere");
    fs::create_directory_symlink(mTemp.Host("elsewhere"), mTemp.Host("Mine"));
    mHeld = HoldFolder(mTemp.Windows("mine").c_str());
    ASSERT_NE(mHeld, kNoHeldFolder);
    EXPECT_TRUE(IsHeldFolderAt(mHeld, mTemp.Windows("Mine").c_str()));
    ASSERT_TRUE(MakeFile("A.DAT"));
    EXPECT_EQ(mTemp.Read("elsewhere/A.DAT"), "ours");
    EXPECT_TRUE(PathReachesMadeFile(mHeld, "A.DAT", mTemp.Windows("Mine\\A.DAT").c_str()));
    EXPECT_EQ(HoldFolder(mTemp.Windows("None").c_str()), kNoHeldFolder);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    mTemp.Write("File", "x");
    EXPECT_EQ(HoldFolder(mTemp.Windows("File").c_str()), kNoHeldFolder);
}

}  // namespace
