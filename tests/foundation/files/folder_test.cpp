/*
 * Drives the folder functions over real temporary trees and compares complete name lists, so
 * order, kind and spelling are checked together. The fixture builds a small Buildings folder for
 * each test, and relative paths such as Buildings resolve inside that temporary tree. The listing
 * tests go from a scan to its entries or names. The later ones make, walk and delete trees, then
 * look at the host's files to see what is left. Links, dot components and half-made paths are
 * included because a mistake there would reach outside the intended folder.
 */
#include "foundation/files/directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/path.h"
#include "platform/fs/file_system.h"
#include "tests/support/temp_folder.h"

namespace {

// Keeps order and duplicates, so comparing with a literal list also checks sorting and appending.
std::vector<std::string> Names(const cWQStringList& list)
{
    std::vector<std::string> names;
    for (const cWQString& s : list)
        names.push_back(s.Std());
    return names;
}

// Folds the kind into the name as a trailing "/", so one list comparison covers names, kinds and
// order. It also checks that each entry points back at the directory that holds it.
std::vector<std::string> Entries(cWQDirectory& directory)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < directory.GetCount(); ++i) {
        const cWQDirEntry* e = directory.GetEntry(i);
        names.push_back(e->mName.Std() + (e->mKind == kWQDirEntryFolder ? "/" : ""));
        EXPECT_EQ(e->mDirectory, &directory);
    }
    return names;
}

using List = std::vector<std::string>;

// The contents are chosen for contrast: two .bld names that differ in case, a name without an
// extension, and one empty subfolder. Adding anything to Buildings changes the expected lists
// below.
class FolderTest : public testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs without its
    // temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(mTemp.Ok());
        mTemp.MakeFolder("Buildings/Sub");
        mTemp.Write("Buildings/house.bld", "");
        mTemp.Write("Buildings/Barn.BLD", "");
        mTemp.Write("Buildings/notes.txt", "");
        mTemp.Write("Buildings/README", "");
    }

    cTestTempFolder mTemp;
};

TEST_F(FolderTest, ListingWithAndWithoutDotEntries)
{
    // The second argument scans at once; the last two ask for the dot entries. The folder is found
    // although its case differs, while the path keeps the caller's spelling and gains a backslash.
    cWQDirectory neither(cWQString("buildings"), true, false, false);
    EXPECT_EQ(neither.GetPath(), "buildings\\");
    // The order ignores case: byte order would put README before house.bld.
    EXPECT_EQ(Entries(neither), (List{"Barn.BLD", "house.bld", "notes.txt", "README", "Sub/"}));
    cWQDirectory both(cWQString("Buildings\\"), true, true, true);
    EXPECT_EQ(Entries(both), (List{"./", "../", "Barn.BLD", "house.bld", "notes.txt", "README", "Sub/"}));
    // An index equal to the count gives null, and the entry just before it still exists.
    EXPECT_EQ(both.GetEntry(both.GetCount()), nullptr);
    EXPECT_NE(both.GetEntry(both.GetCount() - 1), nullptr);
    // Unlike the file system's lookup, this comparison of names is case-sensitive.
    EXPECT_TRUE(both.Contains("README"));
    EXPECT_FALSE(both.Contains("readme"));

    // Synthetic dot entries need the pattern "*.*".
    cWQDirectory blds(cWQString("Buildings"), false, true, true);
    blds.SetPattern(cWQString("*.bld"), true);
    EXPECT_EQ(Entries(blds), (List{"Barn.BLD", "house.bld"}));
    // An empty pattern is stored as "*.*", the pattern that matches everything.
    blds.SetPattern(cWQString(""), false);
    EXPECT_EQ(blds.GetPattern(), "*.*");
    blds.SetPattern(cWQString("*."), true);
    EXPECT_EQ(Entries(blds), (List{"./", "../", "README", "Sub/"}));  // the dots have no extension either

    // The drive root lists no dots itself; asked for, they are put first.
    cWQDirectory root(cWQString("C:\\"), true, true, true);
    // What the root holds depends on the machine, so only the two dots and the presence of at
    // least one real entry are checked.
    List rootEntries = Entries(root);
    ASSERT_GE(rootEntries.size(), 3u);
    EXPECT_EQ(rootEntries[0], "./");
    EXPECT_EQ(rootEntries[1], "../");

    cWQDirectory missing(cWQString("Nowhere"), true, true, true);
    EXPECT_EQ(missing.GetCount(), 0u);
    // Scan reports false both for a missing folder and, further down, for an existing one where
    // nothing matches; the result alone does not tell the two apart.
    EXPECT_FALSE(missing.Scan());
    cWQDirectory nothing(cWQString("Buildings"));
    nothing.SetPattern(cWQString("*.qvs"), false);
    EXPECT_FALSE(nothing.Scan());
    EXPECT_EQ(nothing.GetCount(), 0u);
}

TEST_F(FolderTest, NameListsAppend)
{
    cWQDirectory directory(cWQString("Buildings"));
    // The first element shows that results are added behind what the list already holds, so
    // callers clear it between calls.
    cWQStringList names{cWQString("kept")};
    EXPECT_TRUE(directory.GetFiles(names));
    EXPECT_EQ(Names(names), (List{"kept", "Barn.BLD", "house.bld", "notes.txt", "README"}));
    names.clear();
    EXPECT_TRUE(directory.GetSubdirectories(names, 0));
    EXPECT_EQ(Names(names), (List{"Sub"}));
    names.clear();
    EXPECT_TRUE(directory.GetSubdirectories(names, kWQListSelf | kWQListParent));
    EXPECT_EQ(Names(names), (List{".", "..", "Sub"}));
    names.clear();
    // The system's ".." is a folder: without the folder bit it is left out,
    // and having met it, none is put in front.
    EXPECT_TRUE(directory.ListNames(names, kWQListParent | kWQListFiles));
    EXPECT_EQ(Names(names), (List{"Barn.BLD", "house.bld", "notes.txt", "README"}));
    directory.SetPattern(cWQString("*.bld"), false);
    names.clear();
    // Every kind is asked for, yet "*.bld" matches neither Sub nor the dots, and none are added in
    // front.
    EXPECT_TRUE(directory.ListNames(names, kWQListSelf | kWQListParent | kWQListFolders | kWQListFiles));
    EXPECT_EQ(Names(names), (List{"Barn.BLD", "house.bld"}));
    directory.SetPath(cWQString("Buildings\\Sub"), false);
    names.clear();
    // Nothing in the empty Sub matches "*.bld", so the result is false. With "*.*" the dot entries
    // match and the result is true although no name is added: it reports a match, not an addition.
    EXPECT_TRUE(directory.GetFiles(names) == false);
    directory.SetPattern(cWQString("*.*"), false);
    EXPECT_TRUE(directory.GetFiles(names));  // lists ".." and ".", no file
    EXPECT_TRUE(names.empty());
    // The entries of the old folder stay until the next scan.
    cWQDirectory kept(cWQString("Buildings"), true);
    const uint32_t count = kept.GetCount();
    kept.SetPath(cWQString("Buildings\\Sub"), false);
    EXPECT_EQ(kept.GetCount(), count);
    kept.EnsureTrailingSeparator();
    EXPECT_EQ(kept.GetPath(), "Buildings\\Sub\\");
    // An empty path stays empty, since a backslash added to it would name the root. A forward
    // slash at the end already counts as a separator.
    cWQDirectory emptyFolder(cWQString(""));
    EXPECT_EQ(emptyFolder.GetPath(), "");
    cWQDirectory slash(cWQString("a/"));
    EXPECT_EQ(slash.GetPath(), "a/");
}

TEST(FolderEntry, ExtensionAndBaseName)
{
    // The last dot splits the name, so ".profile" is all extension and "name." has an empty one.
    // Both getters return the length of what they store.
    struct Case {
        const char* name;
        const char* extension;
        const char* base;
    } cases[] = {
        {"archive.tar.gz", "gz", "archive.tar"},
        {"README", "", "README"},
        {".profile", "profile", ""},
        {"name.", "", "name"},
    };
    for (const Case& c : cases) {
        cWQDirEntry entry(nullptr, cWQString(c.name), kWQDirEntryFile);
        // Shared by both calls, so an empty result must overwrite the earlier text: for ".profile"
        // the base name has to clear "profile".
        cWQString out;
        EXPECT_EQ(entry.GetExtension(out), std::strlen(c.extension));
        EXPECT_EQ(out, c.extension);
        EXPECT_EQ(entry.GetBaseName(out), std::strlen(c.base));
        EXPECT_EQ(out, c.base);
    }
    cWQDirEntry blank;
    EXPECT_EQ(blank.mDirectory, nullptr);
    EXPECT_EQ(blank.mName, "");
}

TEST(FolderSort, ByteOrder)
{
    // Bytes compare as unsigned, which puts 0xE9 after "b"; as signed values those names would
    // come before "B". The empty name is first, and "a" comes before the longer "ab".
    cWQStringList names{cWQString("b"), cWQString("a"), cWQString("ab"), cWQString("B"),
                        cWQString("\xE9t\xE9"), cWQString("")};
    cWQDirectory::Sort(names);
    EXPECT_EQ(Names(names), (List{"", "B", "a", "ab", "b", "\xE9t\xE9"}));
}

TEST_F(FolderTest, RecursiveWalkOrderAndLinks)
{
    mTemp.MakeFolder("tree/sub/deeper");
    mTemp.MakeFolder("tree/sub2");
    mTemp.Write("tree/a.txt", "");
    mTemp.Write("tree/sub/b.txt", "");
    mTemp.Write("tree/sub/deeper/c.TXT", "");
    mTemp.Write("tree/sub2/d.txt", "");
    mTemp.Write("tree/sub2/skip.bin", "");
    // A link back up the tree would walk for ever; one to a file is a file.
    std::filesystem::create_directory_symlink(mTemp.Host("tree"), mTemp.Host("tree/sub/loop"));
    std::filesystem::create_symlink(mTemp.Host("tree/a.txt"), mTemp.Host("tree/sub2/e.txt"));

    const std::string t = mTemp.Windows("tree\\");
    // The walk starts at the path passed to the call, not at this object's own ".", but it uses
    // this object's pattern.
    cWQDirectory directory(cWQString("."));
    directory.SetPattern(cWQString("*.txt"), false);
    cWQStringList found;
    // False leaves out the files directly in the start folder, so a.txt is missing here; true puts
    // it first and raises the count from four to five.
    EXPECT_TRUE(directory.WQFindFilesRecursive(cWQString(t), found, false));
    // A folder's own files come before those of its subfolders. The pattern ignores case, which
    // lets c.TXT in, and the linked e.txt is listed while the linked folder is not entered.
    EXPECT_EQ(Names(found), (List{t + "sub\\b.txt", t + "sub\\deeper\\c.TXT", t + "sub2\\d.txt", t + "sub2\\e.txt"}));
    EXPECT_EQ(directory.GetPattern(), "*.txt");
    found.clear();
    EXPECT_TRUE(directory.WQFindFilesRecursive(cWQString(t), found, true));
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0], (t + "a.txt").c_str());
    EXPECT_EQ(found.size(), 5u);
    // The depth count is back at the top: the same call gives the same list.
    found.clear();
    directory.WQFindFilesRecursive(cWQString(t), found, false);
    EXPECT_EQ(found.size(), 4u);
}

TEST(FolderDrives, OneFixedDrive)
{
    // Both lists start with old content to show that they are replaced, not appended to as the
    // directory's name lists are.
    cWQStringList names{cWQString("stale")};
    std::vector<uint32_t> kinds{7};
    ASSERT_TRUE(WQGetDrives(names, kinds));
    EXPECT_EQ(Names(names), (List{"c:\\"}));
    EXPECT_EQ(kinds, (std::vector<uint32_t>{kWQDriveFixed}));
}

TEST_F(FolderTest, ExistenceTests)
{
    mTemp.MakeFolder("Empty");
    EXPECT_TRUE(WQDirectoryExists(cWQString("empty")));
    EXPECT_TRUE(WQDirectoryExists(cWQString("Empty\\")));
    EXPECT_TRUE(WQDirectoryExists(cWQString(mTemp.Windows("BUILDINGS"))));
    EXPECT_TRUE(WQDirectoryExists(cWQString("")));  // the root of the current drive
    EXPECT_TRUE(WQDirectoryExists(cWQString("C:\\")));
    EXPECT_FALSE(WQDirectoryExists(cWQString("Missing")));
    EXPECT_FALSE(WQDirectoryExists(cWQString("Buildings\\README")));
    EXPECT_FALSE(WQDirectoryExists(cWQString("D:\\")));
    // A wildcard path counts as present when at least one name matches, again without regard to
    // case.
    EXPECT_TRUE(WQPathMatches(cWQString("Buildings\\*.BLD")));
    EXPECT_FALSE(WQPathMatches(cWQString("Buildings\\*.qvs")));
}

TEST_F(FolderTest, DeletingTrees)
{
    mTemp.MakeFolder("victim/a/b");
    mTemp.Write("victim/top.txt", "");
    mTemp.Write("victim/a/b/deep.txt", "");
    EXPECT_TRUE(WQDeleteTree(cWQString("VICTIM")));
    EXPECT_FALSE(mTemp.HostExists("victim"));
    // The tree is already gone, and deleting a missing folder is reported as a failure.
    EXPECT_FALSE(WQDeleteTree(cWQString("victim")));
    mTemp.MakeFolder("emptyone");
    EXPECT_TRUE(WQDeleteTree(cWQString("emptyone\\")));
    EXPECT_FALSE(mTemp.HostExists("emptyone"));

    // A read-only file stops the deletion and stays.
    mTemp.MakeFolder("guarded/inner");
    mTemp.Write("guarded/inner/fixed.txt", "fixed");
    ASSERT_TRUE(plat::SetFileAttributes(mTemp.Windows("guarded\\inner\\fixed.txt").c_str(), plat::kAttributeReadOnly));
    EXPECT_FALSE(WQDeleteTree(cWQString("guarded")));
    EXPECT_EQ(mTemp.Read("guarded/inner/fixed.txt"), "fixed");
}

TEST_F(FolderTest, DeletingTreesStaysInside)
{
    // Links inside the tree go as links; what they point at stays.
    mTemp.MakeFolder("outside");
    mTemp.Write("outside/precious.txt", "precious");
    mTemp.MakeFolder("plugin/inner");
    mTemp.Write("plugin/inner/x.dat", "");
    // Following this link would delete precious.txt; following the one to plugin below would lead
    // back into the same tree again and again.
    std::filesystem::create_directory_symlink(mTemp.Host("outside"), mTemp.Host("plugin/inner/out"));
    std::filesystem::create_symlink(mTemp.Host("outside/precious.txt"), mTemp.Host("plugin/file-link"));
    std::filesystem::create_directory_symlink(mTemp.Host("plugin"), mTemp.Host("plugin/inner/self"));
    EXPECT_TRUE(WQDeleteTree(cWQString("plugin\\")));
    EXPECT_FALSE(mTemp.HostExists("plugin"));
    EXPECT_EQ(mTemp.Read("outside/precious.txt"), "precious");

    // A link given as the folder is removed itself.
    std::filesystem::create_directory_symlink(mTemp.Host("outside"), mTemp.Host("alias"));
    EXPECT_TRUE(WQDeleteTree(cWQString("alias")));
    EXPECT_FALSE(mTemp.HostExists("alias"));
    EXPECT_EQ(mTemp.Read("outside/precious.txt"), "precious");

    // Dot components would name some other folder than the one meant.
    mTemp.MakeFolder("game/Plugin");
    mTemp.Write("game/orbz.ini", "settings");
    EXPECT_FALSE(WQDeleteTree(cWQString("game\\Plugin\\..")));
    EXPECT_FALSE(WQDeleteTree(cWQString("game\\Plugin\\..\\")));
    EXPECT_FALSE(WQDeleteTree(cWQString("game\\Plugin\\.")));
    EXPECT_FALSE(WQDeleteTree(cWQString("game/./Plugin")));
    // The existence check takes an empty path as the root of the current drive, so deleting it
    // must be refused.
    EXPECT_FALSE(WQDeleteTree(cWQString("")));
    EXPECT_EQ(mTemp.Read("game/orbz.ini"), "settings");
    EXPECT_TRUE(mTemp.HostExists("game/Plugin"));
    // Names that merely contain dots are names.
    mTemp.MakeFolder("game/Plugin/..odd.");
    // Only components that are exactly "." or ".." are refused; this one merely begins and ends
    // with dots.
    EXPECT_TRUE(WQDeleteTree(cWQString("game\\Plugin\\..odd.")));
    EXPECT_TRUE(mTemp.HostExists("game/Plugin"));
}

TEST_F(FolderTest, MakingTrees)
{
    mTemp.MakeFolder("a");
    const std::string t = mTemp.Windows();
    // The existing folder a is used for "A", and the missing levels are made below it.
    EXPECT_TRUE(WQMakeDirectories(cWQString(t + "A\\b\\c\\")));
    EXPECT_TRUE(mTemp.HostExists("a/b/c"));
    EXPECT_TRUE(WQMakeDirectories(cWQString(t + "a\\b\\c")));  // all there already
    EXPECT_TRUE(WQMakeDirectories(cWQString("rel\\x/y")));
    EXPECT_TRUE(mTemp.HostExists("rel/x/y"));
    EXPECT_FALSE(WQMakeDirectories(cWQString("")));

    // When a level fails, the levels made by this call are removed again.
    EXPECT_FALSE(WQMakeDirectories(cWQString(t + "a\\new\\deeper\\bad<name\\")));
    EXPECT_FALSE(mTemp.HostExists("a/new"));
    EXPECT_TRUE(mTemp.HostExists("a/b/c"));
    mTemp.Write("a/file", "content");
    // file is not a folder, so x cannot be made under it. The ".." leads back out of fresh, which
    // must still not be left behind.
    EXPECT_FALSE(WQMakeDirectories(cWQString("a\\fresh\\..\\file\\x\\")));
    EXPECT_FALSE(mTemp.HostExists("a/fresh"));
    EXPECT_EQ(mTemp.Read("a/file"), "content");

    // The server part of a network path is never made here.
    EXPECT_FALSE(WQMakeDirectories(cWQString("\\\\server\\share\\new\\")));
    EXPECT_FALSE(mTemp.HostExists("server"));
    EXPECT_FALSE(mTemp.HostExists("share"));
}

}  // namespace
