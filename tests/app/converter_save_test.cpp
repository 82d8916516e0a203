// The save flow of the converter dialog on the running program: every box
// with its text and buttons, the name and file-name checks (by the
// characters of the game's code page, a building named "表"), ".bld"
// appended, success answered Yes or No, each failure code with what stays on
// disk, the exit ids, and the bytes written through the dialog against the
// converter core called directly with the same clocks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "building/conversion/conversion_component.h"
#include "building/conversion/conversion_component_testing.h"
#include "building/model/block_model.h"
#include "building/files/building_file.h"
#include "building/files/building_info.h"
#include "building/render/render_context.h"
#include "foundation/files/path.h"
#include "tests/app/converter_fixture.h"
#include "tests/support/scoped_code_page.h"

namespace travonel_test {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBoxFailure = 0x10000;
constexpr uint32_t kBoxConfirm = 0x20001;
constexpr uint32_t kBoxSuccess = 0x30003;
constexpr uint32_t kBoxFileName = 0x40000;

const std::string kFailureCaption = "Failed to convert to landmark";
const std::string kRefusedNameText =
    "Building names cannot contain any of the following characters:  <>\":|?*\\/";

std::string ReadFile(const std::string& host)
{
    std::ifstream in(host, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The names of a host folder's entries, as bytes.
std::set<std::string> HostEntries(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error))
        names.insert(e.path().filename().string());
    return names;
}

std::string Confirmation(const std::string& name)
{
    return "Travonel will now begin saving '" + name + "' as a landmark.  This may take a few minutes.";
}

// Renders through the construct view and notes whether the wait cursor was
// up meanwhile.
class cCursorWatchRenderer : public cPluginSpriteRenderer {
public:
    bool RenderViews(cConversionComponent* component, cBlockModel* model, ViewSpriteResult* views) override
    {
        cKXCursorMgr* cursors = KXGetWinMgr()->GetCursorManager();
        mWaitShown = cursors->GetStackDepth() == 1 && cursors->GetCurrentCursor() == cursors->GetCursor(kKXCursorWait);
        return DefaultPluginSpriteRenderer()->RenderViews(component, model, views);
    }
    bool mWaitShown = false;
};

class ConverterSaveTest : public cConverterDialogTest {
protected:
    static void SetUpTestSuite()
    {
        cConverterDialogTest::SetUpTestSuite();
        // A building whose info and preview read but whose model does not.
        cBuildingFile* file = new cBuildingFile();
        file->AddRef();
        ASSERT_TRUE(file->Create(cWQString(Windows("Buildings\\nomodel.bld"))));
        cBlockModel* model = new cBlockModel(KXGetDisplaySystem());
        model->AddRef();
        ASSERT_TRUE(model->Resize(8, 28));
        cBuildingInfo info;
        info.SetLotSize(1);
        ASSERT_TRUE(file->WriteInfo(kBuildingInfoKey, &info));
        ASSERT_TRUE(file->WritePreview(kBuildingPreviewKey, model->GetPreview()));
        model->Release();
        file->Close();
        file->Release();
        GetConverterCore().SetIdSources([] { return 4242u; }, [] { return 0x01020304u; });
        // Buildings whose host names are UTF-8: one that the code page holds
        // and one that it cannot.
        for (const char* name : {"Maison \xC3\xA9t\xC3\xA9.bld", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.bld"})
            fs::copy_file(Host("Buildings/plain_class1.bld"), Host(std::string("Buildings/") + name));
    }
    static void TearDownTestSuite()
    {
        GetConverterCore().SetIdSources(nullptr, nullptr);
        cConverterDialogTest::TearDownTestSuite();
    }
    void TearDown() override
    {
        GetConverterCore().SetSpriteRenderer(nullptr);
        cConverterDialogTest::TearDown();
    }

    // Chooses a listed building and names the landmark.
    void Choose(const std::string& building, const std::string& name, const std::string& second = "")
    {
        Select(IndexOf(Coded(kEntryKindBuilding, building)));
        ASSERT_EQ(UpperDrive(mController->GetBuildingPath()), Windows("Buildings\\" + building + ".bld"));
        Type(kLandmarkNameFieldID, name);
        Type(kSecondTextFieldID, second);
        ASSERT_TRUE(SaveEnabled());
    }
    bool Click() { return mController->OnButtonClick(mDialog, kConverterSaveButtonID); }
    std::string Plugin(const std::string& relative) const { return Host("Game/Plugin/" + relative); }
    std::vector<uint32_t> Styles() const
    {
        std::vector<uint32_t> styles;
        for (const plat::MessageBoxRequest& box : Boxes())
            styles.push_back(box.style);
        return styles;
    }
};

TEST_F(ConverterSaveTest, CancelOnTheConfirmationWritesNothing)
{
    Choose("plain_class1", "Tower");
    Answer({plat::kIdCancel});
    EXPECT_TRUE(Click());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Save as Landmark");
    EXPECT_EQ(Boxes()[0].text, Confirmation("Tower"));
    EXPECT_EQ(Boxes()[0].style, kBoxConfirm);
    EXPECT_FALSE(fs::exists(Plugin("")));
    EXPECT_TRUE(mDialog->IsVisible());
}

TEST_F(ConverterSaveTest, SuccessAnsweredYesKeepsTheDialogAndNoEndsIt)
{
    Choose("plain_class1", "Tower", "Second");
    cCursorWatchRenderer watch;
    GetConverterCore().SetSpriteRenderer(&watch);
    Answer({plat::kIdOk, plat::kIdYes});
    EXPECT_TRUE(Click());
    EXPECT_EQ(Styles(), (std::vector<uint32_t>{kBoxConfirm, kBoxSuccess}));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].caption, "Conversion successful!");
    EXPECT_EQ(Boxes()[1].text,
              "Travonel has saved 'Tower' as a landmark.  Would you like to convert another building?");
    EXPECT_TRUE(fs::exists(Plugin("Tower/Tower.DAT")));
    EXPECT_TRUE(fs::exists(Plugin("Tower/Tower.PIN")));
    // The wait cursor is up for the conversion only, never under a box.
    EXPECT_TRUE(watch.mWaitShown);
    EXPECT_EQ(sState->cursorDepths, (std::vector<size_t>{0, 0}));
    EXPECT_TRUE(mDialog->IsVisible());
    EXPECT_EQ(SelectedItem(), Coded(kEntryKindBuilding, "plain_class1"));
    EXPECT_EQ(FieldText(kLandmarkNameFieldID), "Tower");

    fs::remove_all(Plugin(""));
    Boxes().clear();
    Answer({plat::kIdOk, plat::kIdNo});
    EXPECT_TRUE(Click());
    EXPECT_EQ(Styles(), (std::vector<uint32_t>{kBoxConfirm, kBoxSuccess}));
    EXPECT_TRUE(fs::exists(Plugin("Tower/Tower.PIN")));
    EXPECT_FALSE(mDialog->IsVisible());
}

// The landmark is the building whose preview and lot size the dialog
// shows: a file name typed to pick another building, another file put in
// the place of the one shown (also while the confirmation is up), or the
// file written over while the conversion reads it, is shown first and the
// confirmation asked again.
TEST_F(ConverterSaveTest, ABuildingOtherThanTheOneShownIsShownAndAskedForFirst)
{
    const auto lotSize = [&] { return Child(kLotSizeTextID)->GetCaption().Std(); };
    fs::copy_file(Host("Buildings/textured_class2.bld"), Host("Buildings/mix.bld"));
    fs::copy_file(Host("Buildings/plain_class3.bld"), Host("Buildings/mix3.bld"));
    ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
    Choose("mix", "Mix");
    ASSERT_EQ(lotSize(), "2x2");

    // The file name of another listed building, typed.
    Type(kFileNameFieldID, "plain_class3");
    ASSERT_EQ(lotSize(), "2x2");
    ASSERT_TRUE(SaveEnabled());
    Answer({plat::kIdOk, plat::kIdYes});
    EXPECT_TRUE(Click());
    EXPECT_EQ(Styles(), (std::vector<uint32_t>{kBoxConfirm, kBoxSuccess}));
    EXPECT_EQ(lotSize(), "3x3");
    EXPECT_EQ(mController->GetPreviewPath().Std(), mController->GetBuildingPath().Std());

    // Another file renamed over the one shown, before Save and while the
    // confirmation is up; the file written over while it is read.
    enum class eWhen { kBeforeSave, kWhileAsked, kWhileRead };
    for (const eWhen when : {eWhen::kBeforeSave, eWhen::kWhileAsked, eWhen::kWhileRead}) {
        SCOPED_TRACE(static_cast<int>(when));
        fs::remove_all(Plugin(""));
        Boxes().clear();
        fs::copy_file(Host("Buildings/textured_class2.bld"), Host("Buildings/mix.bld"), fs::copy_options::overwrite_existing);
        Choose("mix", "Mix");
        ASSERT_EQ(lotSize(), "2x2");
        fs::copy_file(Host("Buildings/plain_class3.bld"), Host("Buildings/mix3.bld"), fs::copy_options::overwrite_existing);
        const auto replace = [&] { fs::rename(Host("Buildings/mix3.bld"), Host("Buildings/mix.bld")); };
        cConversionComponent* component = GetConverterCore().GetComponent();
        if (when == eWhen::kWhileAsked) {
            sState->onBox = [&](const plat::MessageBoxRequest& box) {
                if (box.style == kBoxConfirm && Boxes().size() == 1)
                    replace();
            };
            Answer({plat::kIdOk, plat::kIdOk, plat::kIdYes});
        } else if (when == eWhen::kWhileRead) {
            // The same file's bytes made plain_class3's, once.
            SetReadingHook(component, [&] {
                SetReadingHook(component, nullptr);
                std::ifstream in(Host("Buildings/mix3.bld"), std::ios::binary);
                std::ofstream(Host("Buildings/mix.bld"), std::ios::binary | std::ios::trunc) << in.rdbuf();
            });
            Answer({plat::kIdOk, plat::kIdOk, plat::kIdYes});
        } else {
            replace();
            Answer({plat::kIdOk, plat::kIdYes});
        }
        EXPECT_TRUE(Click());
        sState->onBox = nullptr;
        SetReadingHook(component, nullptr);
        EXPECT_EQ(Styles(), when != eWhen::kBeforeSave ? (std::vector<uint32_t>{kBoxConfirm, kBoxConfirm, kBoxSuccess})
                                                       : (std::vector<uint32_t>{kBoxConfirm, kBoxSuccess}));
        EXPECT_EQ(lotSize(), "3x3");
        EXPECT_TRUE(fs::exists(Plugin("Mix/Mix.PIN")));
    }
    fs::remove(Host("Buildings/mix.bld"));
}

// A building that was shown and then no longer reads, before Save or while
// the confirmation is up: its details are cleared and the failure box of a
// building that cannot be read is shown, as its conversion would show it;
// nothing is written.
TEST_F(ConverterSaveTest, AShownBuildingThatNoLongerReadsIsToldAtSave)
{
    const std::string host = Host("Buildings/gone.bld");
    const std::string unreadable =
        "Landmark conversion failed.  Make sure that all other Civoran applications are closed.  If the problem "
        "persists, then the Domivex file may be corrupted.";
    const struct {
        const char* what;
        std::function<void()> change;
    } kChanges[] = {
        {"cut short", [&] { fs::resize_file(host, 100); }},
        {"removed", [&] { fs::remove(host); }},
        {"a folder in its place",
         [&] {
             fs::remove(host);
             fs::create_directory(host);
         }},
        {"a FIFO in its place",
         [&] {
             fs::remove(host);
             EXPECT_EQ(::mkfifo(host.c_str(), 0600), 0);
         }},
    };
    enum class eWhen { kBeforeSave, kWhileAsked };
    for (const auto& change : kChanges) {
        for (const eWhen when : {eWhen::kBeforeSave, eWhen::kWhileAsked}) {
            SCOPED_TRACE(std::string(change.what) + (when == eWhen::kBeforeSave ? ", before Save" : ", while asked"));
            fs::remove_all(Plugin(""));
            fs::remove_all(host);
            fs::copy_file(Host("Buildings/plain_class1.bld"), host);
            ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
            Boxes().clear();
            Choose("gone", "Gone");
            if (when == eWhen::kWhileAsked) {
                sState->onBox = [&](const plat::MessageBoxRequest& box) {
                    if (box.style == kBoxConfirm)
                        change.change();
                };
                Answer({plat::kIdOk, plat::kIdOk});
            } else {
                change.change();
                Answer({plat::kIdOk});
            }
            EXPECT_TRUE(Click());
            sState->onBox = nullptr;
            EXPECT_EQ(Styles(), when == eWhen::kBeforeSave ? (std::vector<uint32_t>{kBoxFailure})
                                                           : (std::vector<uint32_t>{kBoxConfirm, kBoxFailure}));
            if (!Boxes().empty()) {
                EXPECT_EQ(Boxes().back().caption, kFailureCaption);
                EXPECT_EQ(Boxes().back().text, unreadable);
            }
            EXPECT_EQ(Child(kLotSizeTextID)->GetCaption().Std(), "N/A");
            EXPECT_FALSE(SaveEnabled());
            EXPECT_FALSE(fs::exists(Plugin("Gone")));
            EXPECT_TRUE(mDialog->IsVisible());
        }
    }
    fs::remove_all(host);
    ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
}

TEST_F(ConverterSaveTest, RefusedLandmarkNamesAreToldWhyBeforeAnythingIsAsked)
{
    // The converter core's one rule, each refusal with its own text.
    const std::string edges = "Building names cannot begin or end with a blank or a full stop.";
    const std::string others =
        "Building names cannot contain control characters or any of the following characters: %=[];";
    const std::string devices = "Building names cannot be the name of a device (CON, PRN, AUX, NUL, COM1 to COM9, "
                                "LPT1 to LPT9), alone or before a full stop.";
    const struct {
        std::string name, text;
    } refused[] = {
        {"a<b", kRefusedNameText}, {"a>b", kRefusedNameText}, {"a\"b", kRefusedNameText},
        {"a:b", kRefusedNameText}, {"a|b", kRefusedNameText}, {"a?b", kRefusedNameText},
        {"a*b", kRefusedNameText}, {"a\\b", kRefusedNameText}, {"a/b", kRefusedNameText},
        {" a:b", kRefusedNameText},
        {"", "Please enter a name for the landmark."},
        {"100% tall", others}, {"A=B", others}, {"[Tower]", others}, {"a;b", others}, {"a\tb", others},
        {".", edges}, {"..", edges}, {" . ", edges}, {"   ", edges}, {"end.", edges}, {"end ", edges},
        {" Lead", edges}, {".hidden", edges},
        // 0x81 is no character of 1252: the host could not name the folder.
        {"Caf\x81", "Building names can only contain characters of the game's language."},
        {"CON", devices}, {"nul.txt", devices}, {"Com1 .pin", devices}, {"LPT\xB9", devices},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE("'" + c.name + "'");
        Boxes().clear();
        Type(kLandmarkNameFieldID, c.name);
        EXPECT_TRUE(mController->SaveAsLandmark());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, kFailureCaption);
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].style, kBoxFailure);
        EXPECT_FALSE(fs::exists(Plugin("")));
        EXPECT_TRUE(fs::exists(Host("Game/orbz.ini")));
    }
    // Inner dots and blanks, the longest name the field takes and
    // double-byte text pass to the confirmation.
    for (const std::string& name : {std::string("St. Mary's Tower"), std::string(50, 'n'),
                                    std::string("\xC5\xBB\xC3\xB3\xC5\x82w")}) {
        SCOPED_TRACE(name);
        Boxes().clear();
        Answer({plat::kIdCancel});
        Type(kLandmarkNameFieldID, name);
        EXPECT_TRUE(mController->SaveAsLandmark());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, Confirmation(name));
    }
    // In the game's double-byte code page the second byte of a character
    // is no character of its own: "タワー" ends in 0x81 0x5B ("[" alone),
    // "表" is 0x95 0x5C ("\" alone). Half a character is refused.
    const cScopedCodePage japanese(932);
    const struct {
        std::string name, text;
    } names[] = {
        {"\x83\x5E\x83\x8F\x81\x5B", Confirmation("\x83\x5E\x83\x8F\x81\x5B")},
        {"\x95\x5C", Confirmation("\x95\x5C")},
        {"\x83\x5E\x83", kRefusedNameText},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        Boxes().clear();
        if (c.text != kRefusedNameText)
            Answer({plat::kIdCancel});
        Type(kLandmarkNameFieldID, c.name);
        EXPECT_TRUE(mController->SaveAsLandmark());
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, c.text);
    }
    EXPECT_FALSE(fs::exists(Plugin("")));
}

TEST_F(ConverterSaveTest, TypedFileNamesWithRefusedCharactersOrNoFolderAreReportedBeforeAnything)
{
    struct Case {
        std::string typed;
        std::string text;  // empty: no box
    };
    const std::string badName = " holds a character that a file name cannot hold. 100%";
    const Case cases[] = {
        {"a<b", "The name a<b" + badName},   {"a>b", "The name a>b" + badName},   {"a:b", "The name a:b" + badName},
        {"a\"b", "The name a\"b" + badName}, {"a|b", "The name a|b" + badName},   {"a*b", "The name a*b" + badName},
        {"a?b", "The name a?b" + badName},
        // Separators name a folder that is not there.
        {"a/b", "The folder of a/b does not exist."}, {"a\\b", "The folder of a\\b does not exist."},
        // A full stop passes; the button stays off for an unlisted name.
        {"a.b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Boxes().clear();
        Type(kFileNameFieldID, c.typed);
        EXPECT_FALSE(SaveEnabled());
        EXPECT_TRUE(Click());
        if (c.text.empty()) {
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].caption, "Bad file name");
        EXPECT_EQ(Boxes()[0].text, c.text);
        EXPECT_EQ(Boxes()[0].style, kBoxFileName);
    }
    EXPECT_FALSE(fs::exists(Plugin("")));
}

TEST_F(ConverterSaveTest, TypedFileNamesAreCheckedByTheCharactersOfTheGamesCodePage)
{
    // The second byte of a two-byte character is no character of its own:
    // "表" (932) is 0x95 0x5C, "乗" (936) 0x81 0x5C, "功" (950) 0xA5 0x5C,
    // "四" (950) 0xA5 0x7C, "ポ" (932) 0x83 0x7C. Half a character is refused.
    struct Case {
        uint32_t codePage;
        std::string typed;
        bool refused;
    };
    const Case cases[] = {
        {932, "\x95\x5C", false},
        {932, "\x83\x5C\x83\x74\x83\x67", false},
        {932, "\x83\x7C", false},
        {932, "\x95\x5C*", true},
        {932, "a\x95", true},
        {932, "\x95", true},
        {936, "\x81\x5C", false},
        {936, "\xD6\xD0\xCE\xC4", false},
        {936, "\xD6\xD0?", true},
        {936, "\xD6", true},
        {949, "\xC7\xD1\xB1\xDB", false},
        {949, "\xC7\xD1|", true},
        {949, "\xC7\xD1\xB1", true},
        {950, "\xA5\x5C", false},
        {950, "\xA5\x7C", false},
        {950, "\xB3\x5C:", true},
        {950, "\xA5", true},
        // 0x95 leads no character in 950, nor in a single-byte page.
        {950, "\x95\x7C", true},
        // 0x85 stands alone in 950 and the page has no character for it;
        // the path code must not make 0x85 0xBA one character and split at
        // the 0x5C after it.
        {950, "\x85\xBA\x5C", true},
        {950, "\xBA\x5C", false},
        {1252, "a\x81", true},
        {1252, "\x95\x7C", true},
        {1252, "caf\xE9", false},
        {1252, "\xE9", false},
        {1250, "a\x95", false},
    };
    const std::string badName = " holds a character that a file name cannot hold. 100%";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " '" + c.typed + "'");
        const cScopedCodePage page(c.codePage);
        Boxes().clear();
        Type(kFileNameFieldID, c.typed);
        ASSERT_EQ(mController->GetTypedFileName(), c.typed);
        EXPECT_TRUE(Click());
        if (!c.refused) {
            // The folder is there and the name is whole: no box (the
            // button is off for an unlisted name).
            EXPECT_TRUE(Boxes().empty());
            continue;
        }
        if (Boxes().size() != 1u) {
            ADD_FAILURE() << Boxes().size() << " boxes";
            continue;
        }
        EXPECT_EQ(Boxes()[0].caption, "Bad file name");
        EXPECT_EQ(Boxes()[0].text, "The name " + c.typed + badName);
        EXPECT_EQ(Boxes()[0].style, kBoxFileName);
    }
    EXPECT_FALSE(fs::exists(Plugin("")));
}

TEST_F(ConverterSaveTest, ABuildingWhoseNameEndsInATrailByteBackslashIsSaved)
{
    // "表.bld" in 932: the path of the typed name keeps its folder, the list
    // finds it and the building reads and converts.
    const cScopedCodePage japanese(932);
    const std::string name = "\x95\x5C";
    ASSERT_TRUE(WQCopyFile(cWQString(Windows("Buildings\\plain_class1.bld")),
                           cWQString(Windows("Buildings\\" + name + ".bld")), false));
    // Gone again whatever fails: the other tests list the folder.
    const struct cRemoved {
        std::string host;
        ~cRemoved() { fs::remove(host); }
    } removed{Host("Buildings/\xE8\xA1\xA8.bld")};
    // One file on the host under its UTF-8 name, no folder of the lead byte.
    ASSERT_TRUE(fs::is_regular_file(Host("Buildings/\xE8\xA1\xA8.bld")));
    ASSERT_FALSE(fs::exists(Host("Buildings/\x95")));
    ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
    ASSERT_GE(IndexOf(Coded(kEntryKindBuilding, name)), 0);
    Type(kFileNameFieldID, name);
    EXPECT_EQ(UpperDrive(mController->GetBuildingPath()), Windows("Buildings\\" + name + ".bld"));
    Type(kLandmarkNameFieldID, "Tower");
    ASSERT_TRUE(SaveEnabled());
    Answer({plat::kIdOk, plat::kIdYes});
    EXPECT_TRUE(Click());
    EXPECT_EQ(Styles(), (std::vector<uint32_t>{kBoxConfirm, kBoxSuccess}));
    EXPECT_TRUE(fs::exists(Plugin("Tower/Tower.DAT")));
    fs::remove_all(Plugin(""));
}

TEST_F(ConverterSaveTest, TheBuildingPathGainsBldUnlessItEndsExactlyInIt)
{
    const std::string folder = Windows("Buildings\\");
    struct Case {
        std::string path, after;
    };
    const Case cases[] = {
        {folder + "plain_class1", folder + "plain_class1.bld"},
        {folder + "plain_class1.bld", folder + "plain_class1.bld"},
        {folder + "plain_class1.BLD", folder + "plain_class1.BLD.bld"},
        {folder + "tower.bld.old", folder + "tower.bld.old.bld"},
        {"bld", "bld.bld"},
        {".bld", ".bld"},
    };
    // Nothing more than the checks: the button is off.
    cConverterController::SetChildEnabled(mDialog, kConverterSaveButtonID, false);
    for (const Case& c : cases) {
        mController->SetBuildingPath(cWQString(c.path));
        EXPECT_TRUE(Click());
        EXPECT_EQ(UpperDrive(mController->GetBuildingPath()), UpperDrive(cWQString(c.after)));
    }
    EXPECT_FALSE(fs::exists(Plugin("")));
}

TEST_F(ConverterSaveTest, WithoutABuildingSaveShowsTheMissingFolder)
{
    // The parent entry chosen in the list leaves no building chosen; a
    // typed name turns the button on again.
    Select(IndexOf(Coded(kEntryKindParent, "")));
    ASSERT_EQ(mController->GetBuildingPath(), "");
    Type(kLandmarkNameFieldID, "Tower");
    ASSERT_TRUE(SaveEnabled());
    EXPECT_TRUE(Click());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].caption, "Bad file name");
    EXPECT_EQ(Boxes()[0].text, "The folder of  does not exist.");
    EXPECT_EQ(Boxes()[0].style, kBoxFileName);
    EXPECT_FALSE(fs::exists(Plugin("")));
}

TEST_F(ConverterSaveTest, EachFailureCodeIsReportedAndOnlyWhatTheConversionMadeIsRemoved)
{
    struct Case {
        const char* what;
        std::string building, name;
        std::function<void()> before;
        std::string text;
        bool staysOpen;
        std::function<void()> after;
    };
    const Case cases[] = {
        {"1: the model does not read", "nomodel", "Kept",
         [this] {
             fs::create_directories(Plugin("Kept"));
             std::ofstream(Plugin("Kept/notes.txt")) << "mine";
         },
         "Landmark conversion failed.  Make sure that all other Civoran applications are closed.  If the problem "
         "persists, then the Domivex file may be corrupted.",
         true,
         [this] {
             EXPECT_EQ(ReadFile(Plugin("Kept/notes.txt")), "mine");
             EXPECT_FALSE(fs::exists(Plugin("Kept/Kept.DAT")));
         }},
        {"2: the landmark exists", "plain_class1", "Old",
         [this] {
             fs::create_directories(Plugin("Old"));
             std::ofstream(Plugin("Old/Old.DAT")) << "old bytes";
         },
         "The landmark 'Old' already exists.  Please enter a different building name.", true,
         [this] { EXPECT_EQ(ReadFile(Plugin("Old/Old.DAT")), "old bytes"); }},
        {"2: the folder of the name is another's, found through its alias", "plain_class1", "_~2A328B4C",
         [this] { fs::create_directories(Plugin("\xE0\xB8\x81")); },
         "The landmark '_~2A328B4C' already exists.  Please enter a different building name.", true,
         [this] {
             EXPECT_EQ(HostEntries(Plugin("")), std::set<std::string>{"\xE0\xB8\x81"});
             EXPECT_TRUE(HostEntries(Plugin("\xE0\xB8\x81")).empty());
         }},
        {"2: the name in another case of the page's letters", "plain_class1", "CAF\xC9",
         [this] {
             fs::create_directories(Plugin("Caf\xC3\xA9"));
             std::ofstream(Plugin("Caf\xC3\xA9/Caf\xC3\xA9.DAT")) << "old bytes";
         },
         "The landmark 'CAF\xC9' already exists.  Please enter a different building name.", true,
         [this] {
             EXPECT_EQ(HostEntries(Plugin("")), std::set<std::string>{"Caf\xC3\xA9"});
             EXPECT_EQ(ReadFile(Plugin("Caf\xC3\xA9/Caf\xC3\xA9.DAT")), "old bytes");
         }},
        // An entry of the name that is no folder is the user's: nothing
        // is written through it and it stays as it was.
        {"2: the name is a plain file", "plain_class1", "Tower",
         [this] {
             fs::create_directories(Plugin(""));
             std::ofstream(Plugin("Tower")) << "my notes";
         },
         "The landmark 'Tower' already exists.  Please enter a different building name.", true,
         [this] {
             EXPECT_EQ(HostEntries(Plugin("")), std::set<std::string>{"Tower"});
             EXPECT_EQ(ReadFile(Plugin("Tower")), "my notes");
         }},
        {"2: the name is a link to nothing", "plain_class1", "Dang",
         [this] {
             fs::create_directories(Plugin(""));
             fs::create_symlink("gone", Plugin("Dang"));
         },
         "The landmark 'Dang' already exists.  Please enter a different building name.", true,
         [this] {
             EXPECT_EQ(HostEntries(Plugin("")), std::set<std::string>{"Dang"});
             EXPECT_EQ(fs::read_symlink(Plugin("Dang")), "gone");
         }},
        {"2: two folders answer the name in other cases", "plain_class1", "caf\xE9",
         [this] {
             fs::create_directories(Plugin("Caf\xC3\xA9"));
             fs::create_directories(Plugin("CAF\xC3\x89"));
         },
         "The landmark 'caf\xE9' already exists.  Please enter a different building name.", true,
         [this] {
             EXPECT_EQ(HostEntries(Plugin("")), (std::set<std::string>{"CAF\xC3\x89", "Caf\xC3\xA9"}));
             EXPECT_TRUE(HostEntries(Plugin("Caf\xC3\xA9")).empty());
             EXPECT_TRUE(HostEntries(Plugin("CAF\xC3\x89")).empty());
         }},
        // The second folder copied in after the program has looked at the
        // first one (a save under its name found it there).
        {"2: two folders answer the name, the second arrived later", "plain_class1", "caf\xE9",
         [this] {
             fs::create_directories(Plugin("Caf\xC3\xA9"));
             std::ofstream(Plugin("Caf\xC3\xA9/Caf\xC3\xA9.DAT")) << "old bytes";
             EXPECT_EQ(GetConverterCore().WritePlugin(cWQString(Windows("Buildings\\plain_class1.bld")),
                                                      cWQString("CAF\xC9"), cWQString("")),
                       kPluginDatExists);
             fs::create_directories(Plugin("CAF\xC3\x89"));
         },
         "The landmark 'caf\xE9' already exists.  Please enter a different building name.", true,
         [this] {
             EXPECT_EQ(HostEntries(Plugin("")), (std::set<std::string>{"CAF\xC3\x89", "Caf\xC3\xA9"}));
             EXPECT_EQ(HostEntries(Plugin("Caf\xC3\xA9")), std::set<std::string>{"Caf\xC3\xA9.DAT"});
             EXPECT_EQ(ReadFile(Plugin("Caf\xC3\xA9/Caf\xC3\xA9.DAT")), "old bytes");
             EXPECT_TRUE(HostEntries(Plugin("CAF\xC3\x89")).empty());
         }},
        {"2: the .DAT is a link to a missing file", "plain_class1", "Linked",
         [this] {
             fs::create_directories(Plugin("Linked"));
             fs::create_symlink("gone.DAT", Plugin("Linked/Linked.DAT"));
         },
         "The landmark 'Linked' already exists.  Please enter a different building name.", true,
         [this] {
             EXPECT_TRUE(fs::is_symlink(Plugin("Linked/Linked.DAT")));
             EXPECT_EQ(HostEntries(Plugin("Linked")), std::set<std::string>{"Linked.DAT"});
         }},
        // With the host's reason: the landmark's folder cannot be made in
        // a file.
        {"4: the .DAT cannot be made", "plain_class1", "Nowhere",
         [] { std::ofstream(Host("Game/Plugin")) << "not a folder"; },
         "Fatal error.  Please contact Quarn Technical Support.  Not a directory.", false,
         [this] { EXPECT_EQ(ReadFile(Host("Game/Plugin")), "not a folder"); }},
        {"5: the .PIN exists", "plain_class1", "Pinned",
         [this] {
             fs::create_directories(Plugin("Pinned"));
             std::ofstream(Plugin("Pinned/Pinned.PIN")) << "old key file";
         },
         "Please ensure that the file " + Plugin("Pinned/Pinned.PIN") + " does not exist or is in use.", true,
         [this] {
             EXPECT_EQ(ReadFile(Plugin("Pinned/Pinned.PIN")), "old key file");
             EXPECT_FALSE(fs::exists(Plugin("Pinned/Pinned.DAT")));
         }},
        {"5: the .PIN is a link to a missing file", "plain_class1", "PL",
         [this] {
             fs::create_directories(Plugin("PL"));
             fs::create_symlink("gone.PIN", Plugin("PL/PL.PIN"));
         },
         "Please ensure that the file " + Plugin("PL/PL.PIN") + " does not exist or is in use.", true,
         [this] {
             EXPECT_TRUE(fs::is_symlink(Plugin("PL/PL.PIN")));
             EXPECT_EQ(fs::read_symlink(Plugin("PL/PL.PIN")), "gone.PIN");
             EXPECT_EQ(HostEntries(Plugin("PL")), std::set<std::string>{"PL.PIN"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Host("Game/Plugin"));
        mDialog->Show();
        Boxes().clear();
        c.before();
        Choose(c.building, c.name);
        Answer({plat::kIdOk, plat::kIdOk});
        EXPECT_TRUE(Click());
        EXPECT_EQ(Styles(), (std::vector<uint32_t>{kBoxConfirm, kBoxFailure}));
        ASSERT_EQ(Boxes().size(), 2u);
        EXPECT_EQ(Boxes()[1].caption, kFailureCaption);
        EXPECT_EQ(Boxes()[1].text, c.text);
        EXPECT_EQ(mDialog->IsVisible(), c.staysOpen);
        c.after();
        EXPECT_TRUE(fs::exists(Host("Game/orbz.ini")));
        EXPECT_TRUE(fs::exists(Host("Buildings/plain_class1.bld")));
    }
    fs::remove_all(Host("Game/Plugin"));
}

// The host's reason belongs to the conversion that met it: a failure of
// another kind after a refused write shows its own text alone.
TEST_F(ConverterSaveTest, AFailureAfterARefusedWriteCarriesNoOldReason)
{
    const std::string unreadable =
        "Landmark conversion failed.  Make sure that all other Civoran applications are closed.  If the problem "
        "persists, then the Domivex file may be corrupted.";
    const struct {
        const char* what;
        std::string building, name;
        bool pluginIsAFile;
        std::string text;
    } steps[] = {
        {"the landmark's folder cannot be made in a file", "plain_class1", "Nowhere", true,
         "Fatal error.  Please contact Quarn Technical Support.  Not a directory."},
        {"then a building whose model does not read", "nomodel", "Kept", false, unreadable},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        fs::remove_all(Host("Game/Plugin"));
        if (step.pluginIsAFile)
            std::ofstream(Host("Game/Plugin")) << "not a folder";
        mDialog->Show();
        Boxes().clear();
        Choose(step.building, step.name);
        Answer({plat::kIdOk, plat::kIdOk});
        EXPECT_TRUE(Click());
        ASSERT_EQ(Boxes().size(), 2u);
        EXPECT_EQ(Boxes()[1].caption, kFailureCaption);
        EXPECT_EQ(Boxes()[1].text, step.text);
    }
    fs::remove_all(Host("Game/Plugin"));
}

TEST_F(ConverterSaveTest, EveryCodeHasItsTextAndGameTextsAreNeverFormats)
{
    // A run that stops at an existing .DAT sets the output base.
    fs::create_directories(Plugin("Base"));
    std::ofstream(Plugin("Base/Base.DAT")) << "x";
    ASSERT_EQ(GetConverterCore().WritePlugin(cWQString(Windows("Buildings\\plain_class1.bld")), cWQString("Base"),
                                             cWQString("")),
              kPluginDatExists);
    const std::string base = Plugin("Base/Base");
    Type(kLandmarkNameFieldID, "100%s%d%%");
    struct Case {
        uint32_t code;
        std::string text;
    };
    const Case cases[] = {
        {1, "Landmark conversion failed.  Make sure that all other Civoran applications are closed.  If the problem "
            "persists, then the Domivex file may be corrupted."},
        {2, "The landmark '100%s%d%%' already exists.  Please enter a different building name."},
        {3, "Landmark conversion failed.  Make sure that all other Civoran applications are closed."},
        {4, "Fatal error.  Please contact Quarn Technical Support."},
        {5, "Please ensure that the file " + base + ".PIN does not exist or is in use."},
        {6, "Civoran not found!"},
        {7, "Civoran not found!  You must have Civoran installed in order to convert buildings to landmarks."},
        {8, "Building names cannot contain any of the following characters:  <>\":|?*\\/"},
        {9, ""},
        {10, "Landmark conversion failed.  Another program changed the files of the landmark '100%s%d%%' while they "
             "were being written.  Its files were left as they are."},
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mController->ShowConversionError(c.code).Std(), c.text) << c.code;
    fs::remove_all(Plugin(""));
}

TEST_F(ConverterSaveTest, NamesAreUtf8OnTheHostAndInTheCodePageInside)
{
    // "Café" in page 1252 inside; its folder and files in UTF-8 on the host.
    const std::string cafe = "Caf\xE9";
    const std::string cafeHost = "Caf\xC3\xA9";
    Choose("plain_class1", cafe);
    Answer({plat::kIdOk, plat::kIdYes});
    EXPECT_TRUE(Click());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].caption, "Conversion successful!");
    EXPECT_EQ(HostEntries(Plugin("")), std::set<std::string>{cafeHost});
    EXPECT_EQ(HostEntries(Plugin(cafeHost)), (std::set<std::string>{cafeHost + ".DAT", cafeHost + ".PIN"}));
    // The files keep the game's code page.
    const std::string pin = ReadFile(Plugin(cafeHost + "/" + cafeHost + ".PIN"));
    EXPECT_NE(pin.find("%PluginDirectory%" + cafe + "\\" + cafe + ".DAT"), std::string::npos) << pin;
    EXPECT_EQ(pin.find(cafeHost), std::string::npos);
    const std::string dat = ReadFile(Plugin(cafeHost + "/" + cafeHost + ".DAT"));
    EXPECT_NE(dat.find(cafe), std::string::npos);
    EXPECT_EQ(dat.find(cafeHost), std::string::npos);

    // The same name again finds the landmark that is there.
    Boxes().clear();
    Answer({plat::kIdOk, plat::kIdOk});
    EXPECT_TRUE(Click());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "The landmark '" + cafe + "' already exists.  Please enter a different building name.");
    // With only its key file left, the message names the key file by its
    // host path, in the code page the box draws.
    fs::remove(Plugin(cafeHost + "/" + cafeHost + ".DAT"));
    Boxes().clear();
    Answer({plat::kIdOk, plat::kIdOk});
    EXPECT_TRUE(Click());
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "Please ensure that the file " + Plugin(cafe + "/" + cafe + ".PIN") +
                                   " does not exist or is in use.");
    EXPECT_EQ(ReadFile(Plugin(cafeHost + "/" + cafeHost + ".PIN")), pin);
    fs::remove_all(Plugin(""));

    // Buildings listed by their host names: "Maison été" in the code page,
    // the Cyrillic name, which 1252 cannot hold, by its alias. Both convert
    // to what their bytes give.
    ASSERT_EQ(GetConverterCore().WritePlugin(cWQString(Windows("Buildings\\plain_class1.bld")), cWQString("Landmark"),
                                             cWQString("")),
              kPluginWritten);
    const std::string expected = ReadFile(Plugin("Landmark/Landmark.DAT"));
    ASSERT_FALSE(expected.empty());
    std::string alias;
    for (const std::string& item : ListItems())
        if (item.rfind(Coded(kEntryKindBuilding, "______~"), 0) == 0)
            alias = item.substr(2);
    ASSERT_EQ(alias.size(), 15u) << "no alias listed";
    for (const std::string& building : {std::string("Maison \xE9t\xE9"), alias}) {
        SCOPED_TRACE(building);
        fs::remove_all(Plugin(""));
        mDialog->Show();
        Boxes().clear();
        Choose(building, "Landmark");
        Answer({plat::kIdOk, plat::kIdYes});
        EXPECT_TRUE(Click());
        ASSERT_EQ(Boxes().size(), 2u);
        EXPECT_EQ(Boxes()[1].caption, "Conversion successful!");
        EXPECT_TRUE(ReadFile(Plugin("Landmark/Landmark.DAT")) == expected);
    }
    fs::remove_all(Plugin(""));
}

// Folders where names clash once aliases and case count: a textured and a
// plain building side by side. Every row converts the file it was listed
// for, and the two rows convert the two files.
TEST_F(ConverterSaveTest, EachRowConvertsTheFileItWasListedFor)
{
    struct Case {
        const char* what;
        std::string textured, plain;  // host names
    };
    const Case cases[] = {
        {"an alias and a real file of its name in another case", "\xE0\xB8\x81.bld", "_~540df3ac.bld"},
        {"an alias and a real file of its very name", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 2.bld",
         "______ 2~51186CC7.bld"},
        {"two names of one hash", "\xE0\xB8\x85\xE0\xB8\x9E\xE0\xB8\x8C\xE0\xB8\x97.bld",
         "\xE0\xB8\x89\xE0\xB8\x96\xE0\xB8\x9A\xE0\xB8\x81.bld"},
        {"one name with its extension in two cases", "ext.bld", "ext.BLD"},
    };
    // What each building converts to when the core is given its own path.
    std::map<std::string, std::string> dats;
    for (const char* source : {"textured_class1", "plain_class1"}) {
        fs::remove_all(Plugin(""));
        ASSERT_EQ(GetConverterCore().WritePlugin(cWQString(Windows(std::string("Buildings\\") + source + ".bld")),
                                                 cWQString("Landmark"), cWQString("")),
                  kPluginWritten);
        dats[source] = ReadFile(Plugin("Landmark/Landmark.DAT"));
    }
    ASSERT_NE(dats["textured_class1"], dats["plain_class1"]);
    ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
    const std::vector<std::string> before = ListItems();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const struct cRemoved {
            std::vector<std::string> hosts;
            ~cRemoved()
            {
                for (const std::string& host : hosts)
                    fs::remove(host);
            }
        } removed{{Host("Buildings/" + c.textured), Host("Buildings/" + c.plain)}};
        fs::copy_file(Host("Buildings/textured_class1.bld"), Host("Buildings/" + c.textured));
        fs::copy_file(Host("Buildings/plain_class1.bld"), Host("Buildings/" + c.plain));
        ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
        const std::vector<std::string> items = ListItems();
        std::vector<int32_t> rows;
        for (size_t i = 0; i < items.size(); ++i)
            if (std::find(before.begin(), before.end(), items[i]) == before.end())
                rows.push_back(static_cast<int32_t>(i));
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_NE(items[static_cast<size_t>(rows[0])], items[static_cast<size_t>(rows[1])]);
        std::set<std::string> converted;
        for (int32_t row : rows) {
            SCOPED_TRACE(items[static_cast<size_t>(row)]);
            fs::remove_all(Plugin(""));
            mDialog->Show();
            Boxes().clear();
            Select(row);
            Type(kLandmarkNameFieldID, "Landmark");
            ASSERT_TRUE(SaveEnabled());
            Answer({plat::kIdOk, plat::kIdYes});
            EXPECT_TRUE(Click());
            ASSERT_EQ(Boxes().size(), 2u);
            EXPECT_EQ(Boxes()[1].caption, "Conversion successful!");
            const std::string dat = ReadFile(Plugin("Landmark/Landmark.DAT"));
            converted.insert(dat == dats["textured_class1"] ? "textured" : dat == dats["plain_class1"] ? "plain" : "?");
        }
        EXPECT_EQ(converted, (std::set<std::string>{"textured", "plain"}));
    }
    fs::remove_all(Plugin(""));
    ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
}

TEST_F(ConverterSaveTest, TheExitIdsEndTheDialogAndUnknownIdsAreNotHandled)
{
    struct Case {
        uint32_t id;
        bool handled;
    };
    for (const Case& c : {Case{kConverterExitButtonID, true}, Case{kConverterCloseID, true},
                          Case{kFrameCloseButtonID, true}, Case{kConverterDialogID, false}, Case{0, false}}) {
        mDialog->Show();
        EXPECT_EQ(mController->OnButtonClick(mDialog, c.id), c.handled) << std::hex << c.id;
        EXPECT_EQ(mDialog->IsVisible(), !c.handled) << std::hex << c.id;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ConverterSaveTest, SavingThroughTheDialogWritesWhatTheCoreWritesWithTheSameClocks)
{
    for (const char* building : {"plain_class1", "textured_class2"}) {
        SCOPED_TRACE(building);
        fs::remove_all(Plugin(""));
        mDialog->Show();
        Choose(building, "Landmark", "A second text");
        Answer({plat::kIdOk, plat::kIdYes});
        ASSERT_TRUE(Click());
        const std::string dat = ReadFile(Plugin("Landmark/Landmark.DAT"));
        const std::string pin = ReadFile(Plugin("Landmark/Landmark.PIN"));
        ASSERT_FALSE(dat.empty());
        ASSERT_FALSE(pin.empty());

        fs::remove_all(Plugin(""));
        ASSERT_EQ(GetConverterCore().WritePlugin(cWQString(Windows("Buildings\\" + std::string(building) + ".bld")),
                                                 cWQString("Landmark"), cWQString("A second text")),
                  kPluginWritten);
        EXPECT_TRUE(ReadFile(Plugin("Landmark/Landmark.DAT")) == dat);
        EXPECT_TRUE(ReadFile(Plugin("Landmark/Landmark.PIN")) == pin);
    }
    fs::remove_all(Plugin(""));
}

}  // namespace
}  // namespace travonel_test
