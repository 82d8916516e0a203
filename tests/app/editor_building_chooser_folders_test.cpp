// The building file chooser's folder list: entries in byte order with the
// folders first, kind codes from the extension in lower case, the combo
// box's drive and level items, entering folders and going up (a folder
// named "表" in 932 among them), the open and
// save kinds' handling of the file name, and the start folder with its
// fallbacks.

#include "app/editor/building_chooser.h"

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/path.h"
#include "platform/fs/file_system.h"
#include "tests/app/editor_building_chooser_fixture.h"
#include "tests/support/scoped_code_page.h"
#include "windows/controls/win_combo_box.h"

namespace {

using travonel_test::cBuildingChooserTest;

class BuildingChooserFoldersTest : public cBuildingChooserTest {
protected:
    static constexpr const char* kLongName = "a name far too wide for the list's column";

    void SetUp() override
    {
        cBuildingChooserTest::SetUp();
        for (const char* folder : {"Tree/b", "Tree/A", "Tree/a/deeper"})
            mFolder.MakeFolder(folder);
        for (const std::string file : {"Zed.bld", "abc.bld", "ab.bld", "X.BLD", "skip.txt", "a/deeper/in.bld"})
            mFolder.Write("Tree/" + file, "not a building");
        mFolder.Write(std::string("Tree/") + kLongName + ".bld", "");
        gLastBuildingFolder = cWQString(Tree());
    }
    std::string Tree(const std::string& relative = "") const { return Listed(mFolder.Windows("Tree\\" + relative)); }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> out;
        for (const cWQString& entry : mChooser->GetEntries())
            out.push_back(entry.Std());
        return out;
    }
    static std::string E(char code, const std::string& name) { return std::string(1, code) + " " + name; }
    std::vector<std::string> ComboItems(cKXWin* window)
    {
        std::vector<std::string> items;
        auto* combo = ChooserChildFace<cKXWinComboBoxInterface>(window, kChooserLocationComboID, kKXIIDWinComboBox);
        if (combo == nullptr)
            return items;
        cWQString item;
        for (int32_t i = 0; combo->GetItemText(i, item); ++i)
            items.push_back(item.Std());
        combo->Release();
        return items;
    }
    std::string ListItem(cKXWin* window, int32_t row)
    {
        auto* list = ChooserChildFace<cKXWinListBoxInterface>(window, kChooserFileListID, kKXIIDWinListBox);
        cWQString item;
        list->GetItemText(row, item);
        list->Release();
        return item.Std();
    }
    int32_t ListSelection(cKXWin* window)
    {
        auto* list = ChooserChildFace<cKXWinListBoxInterface>(window, kChooserFileListID, kKXIIDWinListBox);
        const int32_t row = list->GetSelection();
        list->Release();
        return row;
    }
    // Activates a row as a double click does.
    void Activate(cKXWin* window, int32_t row)
    {
        ASSERT_GE(row, 0);
        ASSERT_TRUE(SelectRow(window, row));
        mChooser->DoMessage(window, kKXWinMsgNotify, kKXWinNotifyListActivateIndex, static_cast<uint32_t>(row), 0);
    }
};

TEST_F(BuildingChooserFoldersTest, FoldersComeFirstThenFilesEachInByteOrder)
{
    cKXWin* w = OpenDialog(kOpenBuildingChooserKind);
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Tree());
    // Capitals first, a name before its longer forms; BLD counts as bld;
    // the text file is not listed.
    EXPECT_EQ(Entries(), (std::vector<std::string>{E(kEntryParent, ""), E(kEntryFolder, "A"), E(kEntryFolder, "a"),
                                                   E(kEntryFolder, "b"), E(kEntryBuilding, "X"),
                                                   E(kEntryBuilding, "Zed"), E(kEntryBuilding, kLongName),
                                                   E(kEntryBuilding, "ab"), E(kEntryBuilding, "abc")}));
    EXPECT_EQ(ListItem(w, 1), E(kEntryFolder, "A"));
    EXPECT_EQ(ListItem(w, 4), E(kEntryBuilding, "X"));

    // The open kinds choose the first file at once.
    EXPECT_EQ(ListSelection(w), 4);
    EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), "X");
    EXPECT_EQ(mChooser->GetBuildingPath().Std(), Tree("X.bld"));
    EXPECT_TRUE(OKEnabled(w));
    // It is no building: its summary shows nothing.
    EXPECT_EQ(w->FindChild(kChooserLotSizeTextID)->GetCaption().Std(), "");
    EXPECT_EQ(FieldText(w, kChooserInfoField1ID), "");

    // The drive item, then one indented level item per folder of the path.
    const std::vector<std::string> items = ComboItems(w);
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0], E(kEntryFixedDrive, "c:"));
    EXPECT_EQ(items.back(), std::string(5 * (items.size() - 1), ' ') + E(kEntryFolder, "Tree"));
}

TEST_F(BuildingChooserFoldersTest, AWideNameIsCutInTheListOnly)
{
    cKXWin* w = OpenDialog(kOpenBuildingChooserKind);
    const int32_t row = RowOf(kEntryBuilding, kLongName);
    ASSERT_EQ(row, 6);
    const std::string item = ListItem(w, row);
    EXPECT_LT(item.size(), E(kEntryBuilding, kLongName).size());
    EXPECT_LE(static_cast<int32_t>(item.size() - 2) * kAdvance, 168);
    ASSERT_TRUE(SelectRow(w, row));
    EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), kLongName);
    EXPECT_EQ(mChooser->GetBuildingPath().Std(), Tree(std::string(kLongName) + ".bld"));
}

TEST_F(BuildingChooserFoldersTest, EnteringAndLeavingFoldersInAnOpenKind)
{
    cKXWin* w = OpenDialog(kOpenBuildingChooserKind);
    // A folder without files: the name empties and OK goes off.
    Activate(w, RowOf(kEntryFolder, "A"));
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Tree("A\\"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{E(kEntryParent, "")}));
    EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), "");
    EXPECT_FALSE(OKEnabled(w));

    // Two levels down, a file again; then up one level at a time.
    Activate(w, 0);
    Activate(w, RowOf(kEntryFolder, "a"));
    Activate(w, RowOf(kEntryFolder, "deeper"));
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Tree("a\\deeper\\"));
    EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), "in");
    EXPECT_TRUE(OKEnabled(w));
    Activate(w, 0);
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Tree("a\\"));
    const std::vector<std::string> items = ComboItems(w);
    EXPECT_EQ(items.back(), std::string(5 * (items.size() - 1), ' ') + E(kEntryFolder, "a"));
    Activate(w, 0);
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Tree());
    EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), "X");

    // A level item lists its folder and drops the levels under it.
    auto* combo = ChooserChildFace<cKXWinComboBoxInterface>(w, kChooserLocationComboID, kKXIIDWinComboBox);
    ASSERT_NE(combo, nullptr);
    combo->SetSelection(static_cast<int32_t>(items.size()) - 3, true);
    combo->Release();
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Listed(mFolder.Windows()));
    EXPECT_EQ(ComboItems(w).size(), items.size() - 2);
    EXPECT_GE(RowOf(kEntryFolder, "Tree"), 0);

    // The drive item lists the drive's root, which has no parent entry.
    combo = ChooserChildFace<cKXWinComboBoxInterface>(w, kChooserLocationComboID, kKXIIDWinComboBox);
    combo->SetSelection(0, true);
    combo->Release();
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), "c:\\");
    EXPECT_EQ(ComboItems(w).size(), 1u);
    EXPECT_EQ(RowOf(kEntryParent, ""), -1);
    EXPECT_GE(RowOf(kEntryFolder, "tmp"), 0);
}

TEST_F(BuildingChooserFoldersTest, AFolderWhoseNameEndsInATrailByteBackslashIsOneLevel)
{
    // "表" in 932 is 0x95 0x5C: its second byte splits no level, the level
    // chosen in the combo lists the folder again, and the parent is the
    // folder above it.
    const travonel_test::cScopedCodePage japanese(932);
    const std::string name = "\x95\x5C";
    const std::string host = "\xE8\xA1\xA8";  // the host's UTF-8 name
    mFolder.MakeFolder("Tree/" + host);
    mFolder.Write("Tree/" + host + "/in.bld", "not a building");
    cKXWin* w = OpenDialog(kOpenBuildingChooserKind);
    Activate(w, RowOf(kEntryFolder, name));
    ASSERT_EQ(mChooser->GetCurrentFolder().Std(), Tree(name + "\\"));
    const std::vector<std::string> items = ComboItems(w);
    EXPECT_EQ(items.back(), std::string(5 * (items.size() - 1), ' ') + E(kEntryFolder, name));
    EXPECT_EQ(items[items.size() - 2], std::string(5 * (items.size() - 2), ' ') + E(kEntryFolder, "Tree"));
    auto* combo = ChooserChildFace<cKXWinComboBoxInterface>(w, kChooserLocationComboID, kKXIIDWinComboBox);
    ASSERT_NE(combo, nullptr);
    combo->SetSelection(static_cast<int32_t>(items.size()) - 1, true);
    combo->Release();
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Tree(name + "\\"));
    EXPECT_EQ(Entries(), (std::vector<std::string>{E(kEntryParent, ""), E(kEntryBuilding, "in")}));
    Activate(w, 0);
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Tree());
}

TEST_F(BuildingChooserFoldersTest, ASaveKindKeepsTheTypedNameAcrossFolders)
{
    cKXWin* w = OpenDialog(kSaveBuildingChooserKind);
    // Nothing is chosen in a save kind.
    EXPECT_EQ(ListSelection(w), -1);
    TypeName(w, "  house ");
    EXPECT_EQ(mChooser->GetTypedFileName().Std(), "house");
    EXPECT_EQ(mChooser->GetBuildingPath().Std(), Tree("house.bld"));
    Activate(w, RowOf(kEntryFolder, "b"));
    EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Tree("b\\"));
    EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), "  house ");
    // The folder's code has no extension: the OK step adds it.
    EXPECT_EQ(mChooser->GetBuildingPath().Std(), Tree("b\\house"));
    EXPECT_TRUE(OKEnabled(w));
    Activate(w, 0);
    EXPECT_EQ(mChooser->GetBuildingPath().Std(), Tree("house"));

    // A single click on a file takes its name.
    ASSERT_TRUE(SelectRow(w, RowOf(kEntryBuilding, "Zed")));
    EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), "Zed");
    EXPECT_EQ(mChooser->GetBuildingPath().Std(), Tree("Zed.bld"));
}

TEST_F(BuildingChooserFoldersTest, AnOpenKindAcceptsOnlyListedNamesIgnoringCase)
{
    cKXWin* w = OpenDialog(kOpenBuildingChooserKind);
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {{"zed", true}, {"ZED", true}, {"zed ", false}, {"ze", false}, {"a", true}, {"", false}};
    for (const auto& c : cases) {
        mChooser->SetChildEnabled(w, kChooserOKButtonID, !c.enabled);
        TypeName(w, c.typed);
        EXPECT_EQ(OKEnabled(w), c.enabled) << "'" << c.typed << "'";
    }
}

TEST_F(BuildingChooserFoldersTest, ActivatingAFileRunsOK)
{
    ListenFor({0x63CC69B9});
    EXPECT_EQ(RunDialog(kOpenBuildingChooserKind, {[&](cKXWin* w) { Activate(w, RowOf(kEntryBuilding, "ab")); }}), 0);
    // Not a building: nothing loads, but the folder is kept.
    EXPECT_EQ(gLastBuildingFolder.Std(), Tree());
    EXPECT_EQ(TakeCommands().size(), 1u);
}

// Beside "ext.bld", "ext.BLD" keeps its whole name in its row: the name
// and the kind's extension would reach the other file. Each row, chosen and
// confirmed, names its own file.
TEST_F(BuildingChooserFoldersTest, EachRowNamesItsOwnFileWhereNamesDifferOnlyInCase)
{
    mFolder.Write("Tree/ext.bld", "lower");
    mFolder.Write("Tree/ext.BLD", "upper");
    const struct {
        std::string row, host;
    } cases[] = {{"ext", "Tree/ext.bld"}, {"ext.BLD", "Tree/ext.BLD"}, {"X", "Tree/X.BLD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ListenFor({0x63CC69B9});
        int32_t row = -1;
        RunDialog(kOpenBuildingChooserKind, {[&](cKXWin* w) {
                      row = RowOf(kEntryBuilding, c.row);
                      Activate(w, row);
                  }});
        ASSERT_GE(row, 0);
        std::string host;
        ASSERT_TRUE(plat::MapPath(mChooser->GetBuildingPath().View(), &host)) << mChooser->GetBuildingPath().Std();
        EXPECT_EQ(host, mFolder.Host(c.host));
        TakeCommands();
    }
}

// A row keeps the host entry it was listed for while another program
// changes the folder: a plain file written under the name ก.bld's row
// shows ("_~540DF3AC.bld") leaves the row with ก.bld; the first of two hash
// twins removed leaves its row with nothing, not with the second twin.
TEST_F(BuildingChooserFoldersTest, ARowKeepsItsFileWhenTheFolderChanges)
{
    const std::string twinA = "\xE0\xB8\x85\xE0\xB8\x9E\xE0\xB8\x8C\xE0\xB8\x97.bld";
    const std::string twinB = "\xE0\xB8\x89\xE0\xB8\x96\xE0\xB8\x9A\xE0\xB8\x81.bld";
    const struct {
        const char* what;
        std::vector<std::string> files;
        std::string row, chosen;          // the row's text and the host file it was listed for
        std::string written, removed;     // what another program does then
    } cases[] = {
        {"a file of the row's name written", {"\xE0\xB8\x81.bld"}, "_~540DF3AC", "\xE0\xB8\x81.bld",
         "_~540DF3AC.bld", ""},
        {"the row's twin removed", {twinA, twinB}, "____~380480C3", twinA, "", twinA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& file : c.files)
            mFolder.Write("Tree/" + file, file);
        cKXWin* w = OpenDialog(kOpenBuildingChooserKind);
        const int32_t row = RowOf(kEntryBuilding, c.row);
        ASSERT_GE(row, 0);
        ASSERT_TRUE(SelectRow(w, row));
        ASSERT_EQ(mChooser->GetBuildingPath().Std(), Tree(c.row + ".bld"));
        if (!c.written.empty())
            mFolder.Write("Tree/" + c.written, "plain");
        if (!c.removed.empty())
            std::filesystem::remove(mFolder.Host("Tree/" + c.removed));
        std::string host;
        ASSERT_TRUE(plat::MapPath(mChooser->GetBuildingPath().View(), &host));
        EXPECT_EQ(host, mFolder.Host("Tree/" + c.chosen));
        EXPECT_EQ(WQFileExists(mChooser->GetBuildingPath()), c.removed.empty());
        CloseDialog();
        for (const std::string& file : {c.written, c.files[0], c.files.back()})
            if (!file.empty())
                std::filesystem::remove(mFolder.Host("Tree/" + file));
    }
}

// The typed name is matched to the rows by the code page's letters.
TEST_F(BuildingChooserFoldersTest, AnOpenKindAcceptsAListedNameInAnotherCaseOfThePagesLetters)
{
    mFolder.Write("Tree/Caf\xC3\xA9.bld", "not a building");
    cKXWin* w = OpenDialog(kOpenBuildingChooserKind);
    ASSERT_GE(RowOf(kEntryBuilding, "Caf\xE9"), 0);
    for (const char* typed : {"CAF\xC9", "caf\xE9"}) {
        mChooser->SetChildEnabled(w, kChooserOKButtonID, false);
        TypeName(w, typed);
        EXPECT_TRUE(OKEnabled(w)) << typed;
    }
}

TEST_F(BuildingChooserFoldersTest, TheStartFolderFallsBackToFoldersThatExist)
{
    struct Case {
        std::string remembered;  // Windows text
        std::string data;        // the directory manager's data folder
        std::string expected;
    };
    const std::string tree = mFolder.Windows("Tree\\");
    const std::string game = mFolder.Windows("Game\\");
    const std::string gone = mFolder.Windows("gone\\");
    const Case cases[] = {
        {tree, game, Tree()},
        // A remembered folder that went away: the data folder.
        {gone, game, Game()},
        // Neither exists: the game folder, never a missing one.
        {gone, mFolder.Windows("nodata\\"), Tree()},
    };
    for (const Case& c : cases) {
        gLastBuildingFolder = cWQString(c.remembered);
        mDirs->SetDataFolder(cWQString(c.data));
        SetGameFolder(cWQString(tree));
        OpenDialog(kSaveBuildingChooserKind);
        EXPECT_EQ(mChooser->GetCurrentFolder().Std(), c.expected) << c.remembered << " " << c.data;
    }
}

}  // namespace
