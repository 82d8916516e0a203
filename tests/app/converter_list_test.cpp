// The converter dialog's folder browser on the running program: the start
// folder beside the game's, the location combo box's drive and levels, the
// list's order and grouping, names fitted to the column, entering folders
// and going up (a folder named "表" in 932 among them), a row that reaches
// the file it was listed for whatever is written beside it, and the guards
// without controls.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"
#include "tests/app/converter_fixture.h"
#include "tests/support/scoped_code_page.h"

namespace travonel_test {
namespace {

constexpr uint8_t kParent = kEntryKindParent;
constexpr uint8_t kFolder = kEntryKindFolder;
constexpr uint8_t kBuilding = kEntryKindBuilding;

// 40 characters: wider than the 168-pixel column at 6 pixels each.
const std::string kLongName = "Long" + std::string(36, 'x');
// Bytes above 0x7F sort after every ASCII name: "été" in page 1252, its
// file named in UTF-8 on the host.
const std::string kHighName = "\xE9t\xE9";
const std::string kHighHostName = "\xC3\xA9t\xC3\xA9";

class ConverterListTest : public cConverterDialogTest {
protected:
    static void SetUpTestSuite()
    {
        namespace fs = std::filesystem;
        cConverterDialogTest::SetUpTestSuite();
        const fs::path buildings = Host("Buildings");
        const fs::path sample = buildings / "plain_class1.bld";
        for (const char* folder : {"b", "A", "a", "A/Deep"})
            fs::create_directories(buildings / folder);
        for (const std::string& name : {std::string("A/Inner"), std::string("Zoo"), std::string("apple"), kLongName,
                                        kHighHostName, std::string("plain_class1x")})
            fs::copy_file(sample, buildings / (name + ".bld"));
        for (const char* other : {"notes.txt", "set.bst", "third.qvs"})
            fs::copy_file(sample, buildings / other);
    }

    std::string Current() const { return UpperDrive(mController->GetCurrentFolder()); }

    // The combo box's items for a Windows folder: the drive, then one level
    // item per folder, five blanks deeper each.
    static std::vector<std::string> LevelItems(const std::string& folder)
    {
        std::vector<std::string> items{Coded(kEntryKindDriveA, "c:")};
        std::string indent;
        size_t start = 3;
        while (start < folder.size()) {
            size_t end = folder.find('\\', start);
            if (end == std::string::npos)
                end = folder.size();
            indent += "     ";
            items.push_back(indent + Coded(kFolder, folder.substr(start, end - start)));
            start = end + 1;
        }
        return items;
    }
};

TEST_F(ConverterListTest, StartsInTheGamesSiblingBuildingsFolderWithTheFirstBuildingChosen)
{
    // The drive letter of the folder is upper case, the drive item's lower.
    ASSERT_EQ(Windows("").substr(0, 2), "C:");
    EXPECT_EQ(Current(), Windows("Buildings\\"));
    EXPECT_EQ(SelectedItem().substr(0, 6), Coded(kBuilding, "Long"));
    // The whole name is chosen, though the list shows it cut.
    EXPECT_EQ(FieldText(kFileNameFieldID), kLongName);
    EXPECT_EQ(mController->GetBuildingPath().Std(), mController->GetCurrentFolder().Std() + kLongName + ".bld");
    EXPECT_EQ(mController->GetPreviewPath(), mController->GetBuildingPath());
    EXPECT_TRUE(SaveEnabled());
}

TEST_F(ConverterListTest, ListsParentThenFoldersThenBuildingsEachInUnsignedByteOrder)
{
    const std::string fitted = kLongName.substr(0, (168 - 3 * kAdvance) / kAdvance) + "...";
    const std::vector<std::string> expected = {
        Coded(kParent, ""),
        Coded(kFolder, "A"),
        Coded(kFolder, "a"),
        Coded(kFolder, "b"),
        Coded(kBuilding, fitted),
        Coded(kBuilding, "Zoo"),
        Coded(kBuilding, "apple"),
        Coded(kBuilding, "plain_class1"),
        Coded(kBuilding, "plain_class1x"),
        Coded(kBuilding, "plain_class2"),
        Coded(kBuilding, "plain_class3"),
        Coded(kBuilding, "plain_class4"),
        Coded(kBuilding, "plain_class5"),
        Coded(kBuilding, "textured_class1"),
        Coded(kBuilding, "textured_class2"),
        Coded(kBuilding, "textured_class3"),
        Coded(kBuilding, "textured_class4"),
        Coded(kBuilding, "textured_class5"),
        Coded(kBuilding, kHighName),
    };
    EXPECT_EQ(ListItems(), expected);
    // The entries keep whole names in the same order.
    std::vector<std::string> entries;
    for (const cWQString& entry : mController->GetEntries())
        entries.push_back(entry.Std());
    std::vector<std::string> whole = expected;
    whole[4] = Coded(kBuilding, kLongName);
    EXPECT_EQ(entries, whole);
    EXPECT_LE(sState->look.font->GetTextWidth(fitted.c_str(), static_cast<uint32_t>(fitted.size())), 168);
}

TEST_F(ConverterListTest, TheComboShowsTheDriveAndEveryLevelWithTheLastSelected)
{
    const std::vector<std::string> expected = LevelItems(Windows("Buildings"));
    EXPECT_EQ(ComboItems(), expected);
    EXPECT_EQ(Combo()->GetSelection(), static_cast<int32_t>(expected.size()) - 1);
}

TEST_F(ConverterListTest, EnteringAFolderChoosesItsFirstBuildingAndTheParentGoesBack)
{
    const std::string buildings = Windows("Buildings\\");
    Select(IndexOf(Coded(kFolder, "A")));
    // A folder chosen in the list is no building.
    EXPECT_EQ(mController->GetBuildingPath(), "");
    EXPECT_FALSE(mController->OnListActivate(mDialog, 1));
    EXPECT_EQ(Current(), buildings + "A\\");
    EXPECT_EQ(ListItems(), (std::vector<std::string>{Coded(kParent, ""), Coded(kFolder, "Deep"),
                                                     Coded(kBuilding, "Inner")}));
    EXPECT_EQ(SelectedItem(), Coded(kBuilding, "Inner"));
    EXPECT_EQ(FieldText(kFileNameFieldID), "Inner");
    EXPECT_EQ(mController->GetBuildingPath().Std(), mController->GetCurrentFolder().Std() + "Inner.bld");
    EXPECT_EQ(mController->GetPreviewPath(), mController->GetBuildingPath());
    EXPECT_EQ(ComboItems(), LevelItems(Windows("Buildings\\A")));
    EXPECT_TRUE(SaveEnabled());

    Select(0);
    EXPECT_FALSE(mController->OnListActivate(mDialog, 0));
    EXPECT_EQ(Current(), buildings);
    EXPECT_EQ(ComboItems(), LevelItems(Windows("Buildings")));
    EXPECT_EQ(SelectedItem().substr(0, 6), Coded(kBuilding, "Long"));
}

TEST_F(ConverterListTest, AFolderWithoutBuildingsSelectsItsFirstEntryAndClearsTheDetails)
{
    Select(IndexOf(Coded(kFolder, "b")));
    mController->OnListActivate(mDialog, 3);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{Coded(kParent, "")}));
    EXPECT_EQ(SelectedItem(), Coded(kParent, ""));
    EXPECT_EQ(FieldText(kFileNameFieldID), "");
    EXPECT_EQ(mDialog->FindChild(kLotSizeTextID)->GetCaption(), "N/A");
    EXPECT_EQ(mController->GetBuildingPath(), "");
    EXPECT_FALSE(SaveEnabled());
    // Save has nothing to save even when a name enables the button: the
    // path names no folder, and the box says so.
    Type(kLandmarkNameFieldID, "Something");
    ASSERT_TRUE(SaveEnabled());
    EXPECT_TRUE(mController->OnButtonClick(mDialog, kConverterSaveButtonID));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "The folder of  does not exist.");
    EXPECT_FALSE(std::filesystem::exists(Host("Game/Plugin")));
}

TEST_F(ConverterListTest, ChoosingAComboLevelOrTheDriveListsThatFolder)
{
    const std::vector<std::string> levels = LevelItems(Windows("Buildings"));
    Combo()->SetSelection(1, true);
    const std::string first = levels[1].substr(levels[1].find(' ', 5) + 1);
    EXPECT_EQ(Current(), "C:\\" + first + "\\");
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{levels[0], levels[1]}));
    ASSERT_FALSE(ListItems().empty());
    EXPECT_EQ(ListItems()[0], Coded(kParent, ""));

    // The drive's root: no parent entry, no level items.
    Combo()->SetSelection(0, true);
    EXPECT_EQ(Current(), "C:\\");
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{levels[0]}));
    EXPECT_EQ(Combo()->GetSelection(), 0);
    ASSERT_FALSE(ListItems().empty());
    EXPECT_NE(ListItems()[0], Coded(kParent, ""));
    EXPECT_NE(IndexOf(Coded(kFolder, first)), -1);
}

TEST_F(ConverterListTest, AFolderWhoseNameEndsInATrailByteBackslashIsOneLevel)
{
    // "表" in 932 is 0x95 0x5C: its second byte splits no level, the level
    // chosen in the combo lists the folder again, and the parent is the
    // folder above it.
    namespace fs = std::filesystem;
    const cScopedCodePage japanese(932);
    const std::string name = "\x95\x5C";
    const std::string host = "\xE8\xA1\xA8";  // the host's UTF-8 name
    fs::create_directories(Host("Buildings/" + host));
    fs::copy_file(Host("Buildings/plain_class1.bld"), Host("Buildings/" + host + "/in.bld"));
    // Gone again whatever fails: the other tests list the folder.
    const struct cRemoved {
        std::string host;
        ~cRemoved() { fs::remove_all(host); }
    } removed{Host("Buildings/" + host)};
    ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
    Select(IndexOf(Coded(kFolder, name)));
    mController->OnListActivate(mDialog, IndexOf(Coded(kFolder, name)));
    const std::string folder = Windows("Buildings\\") + name + "\\";
    ASSERT_EQ(Current(), folder);
    std::vector<std::string> levels = LevelItems(Windows("Buildings"));
    levels.push_back(std::string(5 * levels.size(), ' ') + Coded(kFolder, name));
    EXPECT_EQ(ComboItems(), levels);
    Combo()->SetSelection(static_cast<int32_t>(levels.size()) - 1, true);
    EXPECT_EQ(Current(), folder);
    EXPECT_EQ(ListItems(), (std::vector<std::string>{Coded(kParent, ""), Coded(kBuilding, "in")}));
    // The parent entry goes up past the whole name.
    Select(0);
    mController->OnListActivate(mDialog, 0);
    EXPECT_EQ(Current(), Windows("Buildings\\"));
}

// What the program's file calls read at a path; "<none>" when it opens
// nothing.
std::string ReadThroughTheProgram(const cWQString& path)
{
    const plat::FileHandle file = plat::CreateFile(path.Std().c_str(), plat::kAccessRead, plat::kShareRead,
                                                   plat::kOpenExisting, 0);
    if (file == plat::kInvalidFileHandle)
        return "<none>";
    std::string bytes;
    char buffer[4096];
    uint32_t done = 0;
    while (plat::ReadFile(file, buffer, sizeof buffer, &done) && done > 0)
        bytes.append(buffer, done);
    plat::CloseHandle(file);
    return bytes;
}

std::string ReadHost(const std::string& hostPath)
{
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ConverterListTest, ARowKeepsItsFileWhenAnotherProgramWritesItsListedName)
{
    // "ก.bld" has no name in page 1252: it lists under its alias, and
    // another program then writes a plain building under that alias.
    namespace fs = std::filesystem;
    const std::string listed = Host("Buildings/\xE0\xB8\x81.bld");
    fs::copy_file(Host("Buildings/textured_class2.bld"), listed);
    std::string written;
    // Gone again whatever fails: the other tests list the folder.
    const struct cRemoved {
        const std::string& listed;
        const std::string& written;
        ~cRemoved()
        {
            fs::remove(listed);
            if (!written.empty())
                fs::remove(written);
        }
    } removed{listed, written};
    // Which of the two files the program's file calls open at a path.
    const auto reached = [&](const cWQString& path) -> std::string {
        const std::string bytes = ReadThroughTheProgram(path);
        if (bytes == ReadHost(listed))
            return "the listed file";
        if (!written.empty() && bytes == ReadHost(written))
            return "the file written under its alias";
        return bytes == "<none>" ? "nothing" : "another file";
    };
    ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
    int32_t row = -1;
    std::string alias;
    const std::vector<std::string> items = ListItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].rfind(Coded(kBuilding, "_~"), 0) == 0) {
            row = static_cast<int32_t>(i);
            alias = items[i].substr(2);
        }
    }
    ASSERT_NE(row, -1) << "no row lists the file under an alias";
    Select(row);
    const cWQString path = mController->GetBuildingPath();
    ASSERT_EQ(path.Std(), mController->GetCurrentFolder().Std() + alias + ".bld");
    const std::string lotSize = mDialog->FindChild(kLotSizeTextID)->GetCaption().Std();
    ASSERT_EQ(reached(path), "the listed file");

    written = Host("Buildings/" + alias + ".bld");
    fs::copy_file(Host("Buildings/plain_class1.bld"), written);
    ASSERT_NE(ReadHost(written), ReadHost(listed));
    // The path the row opened, and the row opened again, reach the file
    // the row was listed for.
    EXPECT_EQ(reached(path), "the listed file");
    Select(row - 1);
    Select(row);
    EXPECT_EQ(mController->GetBuildingPath(), path);
    EXPECT_EQ(reached(mController->GetBuildingPath()), "the listed file");
    EXPECT_EQ(mDialog->FindChild(kLotSizeTextID)->GetCaption().Std(), lotSize);
}

TEST_F(ConverterListTest, ActivatingABuildingStartsTheSave)
{
    Answer({plat::kIdCancel});
    EXPECT_TRUE(mController->OnListActivate(mDialog, 4));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Save as Landmark");
    EXPECT_FALSE(std::filesystem::exists(Host("Game/Plugin")));
}

TEST_F(ConverterListTest, WithoutTheBuildingsFolderTheGameFolderIsListed)
{
    namespace fs = std::filesystem;
    fs::rename(Host("Buildings"), Host("Elsewhere"));
    // A building there keeps the dialog's first opening in that folder.
    fs::copy_file(Host("Elsewhere/plain_class2.bld"), Host("Game/Here.bld"));
    cConverterController* controller = new cConverterController;
    controller->AddRef();
    cKXWin* dialog = nullptr;
    ASSERT_TRUE(controller->CreateDialogWindow(&dialog));
    cKXWin* root = KXGetWinMgr()->GetRootWindow();
    EXPECT_TRUE(root->AddChild(dialog));
    EXPECT_EQ(UpperDrive(controller->GetCurrentFolder()), Windows("Game\\"));
    EXPECT_EQ(controller->GetBuildingPath().Std(), controller->GetCurrentFolder().Std() + "Here.bld");
    root->RemoveChild(dialog);
    dialog->Shutdown();
    dialog->Release();
    controller->Release();
    fs::rename(Host("Elsewhere"), Host("Buildings"));
    fs::remove(Host("Game/Here.bld"));
}

TEST_F(ConverterListTest, TheKindTableAnswersByExtensionAndByCode)
{
    struct Case {
        const char* extension;
        uint32_t code;
    };
    for (const Case& c : {Case{"bld", 18}, Case{"BLD", 18}, Case{"bst", 30}, Case{"Qvs", 19}, Case{"txt", 0},
                          Case{"", 0}}) {
        cWQString extension(c.extension);
        EXPECT_EQ(mController->KindOfExtension(extension), c.code) << c.extension;
        cWQString lower(c.extension);
        lower.MakeLower();
        EXPECT_EQ(extension, lower);
    }
    cWQString out;
    EXPECT_TRUE(mController->ExtensionOfKind(19, &out));
    EXPECT_EQ(out, "qvs");
    EXPECT_FALSE(mController->ExtensionOfKind(kFolder, &out));
    EXPECT_EQ(out, "qvs");
}

TEST_F(ConverterListTest, WithoutTheirControlsTheOperationsAnswerFalseAndKeepTheFolder)
{
    cKXWin* bare = new cKXWin;
    bare->AddRef();
    const cWQString before = mController->GetCurrentFolder();
    EXPECT_FALSE(mController->LoadFolderEntries(bare));
    EXPECT_FALSE(mController->OnComboSelect(bare));
    EXPECT_FALSE(mController->OpenListEntry(bare, true));
    EXPECT_FALSE(mController->OnListSelect(bare));
    EXPECT_FALSE(mController->OnListActivate(bare, 0));
    EXPECT_FALSE(mController->ScanBuildingFolder(nullptr, nullptr));
    EXPECT_EQ(mController->GetCurrentFolder(), before);
    bare->Release();
    // The guards were let go: the dialog still lists.
    EXPECT_TRUE(mController->LoadFolderEntries(mDialog));
    EXPECT_TRUE(mController->OnComboSelect(mDialog));
}

}  // namespace
}  // namespace travonel_test
