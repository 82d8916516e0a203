// The building file chooser's object and its OK flow: counting, routing,
// size limits, the save-then-open round trip on a sample building, the
// overwrite prompt, the name and folder checks (typed names by the
// characters of the game's code page), the folders each kind
// remembers, and a save that fails.

#include "app/editor/building_chooser.h"

#include <filesystem>

#include "foundation/text/locale_mgr.h"
#include "windows/controls/win_combo_box.h"
#include "tests/app/editor_building_chooser_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scoped_code_page.h"

namespace {

using travonel_test::cBuildingChooserTest;
using travonel_test::gChooserBoxes;

// The tab panel's request to show a tab (param1 the tab).
constexpr uint32_t kSelectTabRequest = 0x63CC69B9;

class BuildingChooserTest : public cBuildingChooserTest {};

// AddRef, QueryInterface and Release keep one count here: two AddRef calls and two successful
// queries make four references, so four releases are needed to balance them.
TEST_F(BuildingChooserTest, CountsAnswerTheirCountBeforeTheCallAndTheLoaderIdsAnswer)
{
    auto* chooser = new cBuildingFileChooser();
    EXPECT_EQ(chooser->AddRef(), 0u);
    EXPECT_EQ(chooser->AddRef(), 1u);
    void* out = nullptr;
    // The cast on the next line matters because a void pointer is compared: it must hold the
    // address of the cHandlerDialogLoader part, which need not be the address of the whole object.
    EXPECT_TRUE(chooser->QueryInterface(kKXIIDWinLoader, &out));
    EXPECT_EQ(out, static_cast<cHandlerDialogLoader*>(chooser));
    EXPECT_TRUE(chooser->QueryInterface(kKXIIDUnknown, &out));
    // Cleared first because the query before left a pointer here. After the refused query it must
    // still be null, and the count must not have grown, which the first Release below confirms
    // with its 4.
    out = nullptr;
    EXPECT_FALSE(chooser->QueryInterface(kIIDHandlerDialog, &out));
    EXPECT_EQ(out, nullptr);
    // Release answers the count before the call, like AddRef, so four references give 4, 3 and 2.
    // The last one breaks the pattern: it answers 0, not 1, and the chooser must not be touched
    // after it.
    EXPECT_EQ(chooser->Release(), 4u);
    EXPECT_EQ(chooser->Release(), 3u);
    EXPECT_EQ(chooser->Release(), 2u);
    EXPECT_EQ(chooser->Release(), 0u);
}

TEST_F(BuildingChooserTest, EveryReferenceLocksTheModuleAndOnlyAReferenceUnlocksIt)
{
    cKXCOMDirector* director = GetAppCOMDirector();
    // Only differences from this value are checked, so locks held before the test do not matter.
    const uint32_t start = director->GetRefCount();
    auto* chooser = new cBuildingFileChooser();
    chooser->AddRef();
    void* out = nullptr;
    // A successful query counts as a reference too, so it takes a module lock just as AddRef does:
    // one of each gives start + 2, and each Release gives one back.
    ASSERT_TRUE(chooser->QueryInterface(kKXIIDWinLoader, &out));
    EXPECT_EQ(director->GetRefCount(), start + 2);
    chooser->Release();
    EXPECT_EQ(director->GetRefCount(), start + 1);
    chooser->Release();
    EXPECT_EQ(director->GetRefCount(), start);
    // One never counted goes without taking a lock it did not add.
    EXPECT_EQ((new cBuildingFileChooser())->Release(), 0u);
    // Had that last Release unlocked the module without a matching lock, the count would now be
    // start - 1, and the module could be taken for unused while others still hold it.
    EXPECT_EQ(director->GetRefCount(), start);
}

TEST_F(BuildingChooserTest, MessagesRouteAsTheirTableSays)
{
    cKXWin* window = OpenDialog(kPickBuildingSetChooserKind);
    int32_t limits[4] = {};
    // The first parameter carries the address of four integers, which the chooser fills in place.
    // With a null address, as in the call further down, it answers false.
    EXPECT_TRUE(mChooser->DoMessage(window, kMsgHandlerDialogGetSizeLimits, reinterpret_cast<uintptr_t>(limits), 0, 0));
    EXPECT_EQ(std::vector<int32_t>(limits, limits + 4), (std::vector<int32_t>{470, 330, 470, 421}));
    EXPECT_FALSE(mChooser->DoMessage(window, kMsgHandlerDialogGetSizeLimits, 0, 0, 0));

    // For a notification p1 is the notify code and p2 the control it came from; for a key message
    // p1 is the key code, 13 for Enter and 27 for Escape. The answer tells whether the chooser
    // took the message.
    struct Case {
        uint32_t type;
        uintptr_t p1, p2;
        bool answer;
    };
    const Case cases[] = {
        {kKXWinMsgNotify, kKXWinNotifyBtnClick, 0x1234, false},       // no such button
        {kKXWinMsgNotify, kKXWinNotifyListSelect, 0, false},
        {kKXWinMsgNotify, kKXWinNotifyTextChanged, kChooserCategoryFieldID, true},
        {kKXWinMsgNotify, kKXWinNotifyTextChanged, 0x1234, false},
        {kKXWinMsgNotify, kKXWinNotifyTextEnter, kChooserInfoField1ID, true},
        {kKXWinMsgNotify, kKXWinNotifyComboSelect, 0, true},
        {kKXWinMsgNotify, kKXWinNotifyListActivate, 0, false},
        {kKXWinMsgKeyDown, 13, 0, true},
        {kKXWinMsgKeyDown, 27, 0, false},
        {kMsgHandlerDialogLayout, 0, 0, false},
        {kMsgHandlerDialogBuild, 0, 0, true},  // the dialog's own request after a build
    };
    for (const Case& c : cases)
        EXPECT_EQ(mChooser->DoMessage(window, c.type, c.p1, c.p2, 0), c.answer) << std::hex << c.type << " " << c.p1;
    // The kind is still set, so none of the cases above ended the dialog. Destroy then clears it
    // to 0, and from there on the Build request that was answered true in the table is answered
    // false.
    EXPECT_EQ(mChooser->GetDialogKind(), kPickBuildingSetChooserKind);
    EXPECT_TRUE(mChooser->DoMessage(window, kMsgHandlerDialogDestroy, 0, 0, 0));
    EXPECT_EQ(mChooser->GetDialogKind(), 0u);
    EXPECT_FALSE(mChooser->DoMessage(window, kMsgHandlerDialogBuild, 0, 0, 0));
}

TEST_F(BuildingChooserTest, ASavedBuildingOpensAgainWithItsNameAndTexts)
{
    cBlockModel* model = ShowSample();
    ASSERT_NE(model, nullptr);
    model->Text1() = cWQString("first words");
    model->Text3() = cWQString("third words");

    // RunDialog hands the open dialog to the step and returns the dialog's result, which is 1
    // after a successful save. The captured model is the one on show, so the step can compare the
    // field with it.
    const int32_t saved = RunDialog(kSaveBuildingChooserKind, {[&](cKXWin* w) {
                                        // The field shows the model's name; a new one is typed.
                                        EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), model->Text2().Std());
                                        // The blanks at both ends test trimming: the file becomes
                                        // "my copy.bld" and the model's name "my copy", while the
                                        // blank in the middle stays.
                                        TypeName(w, "  my copy ");
                                        EXPECT_TRUE(OKEnabled(w));
                                        EXPECT_TRUE(Click(w, kChooserOKButtonID));
                                    }});
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(std::filesystem::exists(mFolder.Host("Buildings/my copy.bld")));
    EXPECT_EQ(gLastBuildingFolder.Std(), Buildings());
    EXPECT_TRUE(gChooserBoxes.shown.empty());
    // Saving also renames the model in memory, so the name shown after the save matches the file.
    EXPECT_EQ(model->Text2().Std(), "my copy");

    // A fresh model, then the saved file opened into the view.
    mComponent->ShowModel(nullptr, true);
    // Must come before the dialog runs, because the tab request is sent while the opening is
    // carried out and would otherwise not be recorded.
    ListenFor({kSelectTabRequest});
    const int32_t opened = RunDialog(kOpenBuildingChooserKind, {[&](cKXWin* w) {
                                         EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Buildings());
                                         const int32_t row = RowOf(kEntryBuilding, "my copy");
                                         // An ASSERT in a step leaves only that step, not the
                                         // test, so the checks after RunDialog still run. It is
                                         // needed here because a missing entry gives a negative
                                         // row, which must not be selected.
                                         ASSERT_GE(row, 0);
                                         ASSERT_TRUE(SelectRow(w, row));
                                         EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), "my copy");
                                         EXPECT_EQ(FieldText(w, kChooserInfoField1ID), "first words");
                                         // Selecting a row is enough to set the path. The field
                                         // shows the name without its extension, while the path
                                         // carries the folder and ".bld".
                                         EXPECT_EQ(mChooser->GetBuildingPath().Std(), Buildings("my copy.bld"));
                                         // Enter is sent to the chooser in place of a click on OK,
                                         // so this run also covers the keyboard way into the same
                                         // OK step.
                                         EXPECT_TRUE(mChooser->DoMessage(w, kKXWinMsgKeyDown, 13, 0, 0));
                                     }});
    EXPECT_EQ(opened, 1);
    cBlockModel* shown = mComponent->GetCurrentModel();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Text2().Std(), "my copy");
    EXPECT_EQ(shown->Text1().Std(), "first words");
    EXPECT_EQ(shown->Text3().Std(), "third words");
    EXPECT_EQ(TakeCommands(), (std::vector<uint32_t>{kSelectTabRequest}));
}

TEST_F(BuildingChooserTest, AnExistingFileIsReplacedOnlyAfterYes)
{
    ASSERT_NE(ShowSample(), nullptr);
    // The size stands for the content: it must be equal after No and different after Yes. This
    // relies on the sample on show not saving to the same number of bytes as the file already
    // there.
    const auto before = std::filesystem::file_size(mFolder.Host("Buildings/plain_class1.bld"));
    // The answers are used in order, one for each box: the first step's click gets No, and the
    // second step's click on the same dialog gets Yes.
    gChooserBoxes.answers = {kKXMsgBoxNo, kKXMsgBoxYes};
    const int32_t result = RunDialog(kSaveBuildingChooserKind, {[&](cKXWin* w) {
                                         TypeName(w, "plain_class1");
                                         EXPECT_TRUE(Click(w, kChooserOKButtonID));
                                         // No: the dialog stays as it was.
                                         EXPECT_TRUE(w->IsVisible());
                                         EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), "plain_class1");
                                         ASSERT_EQ(gChooserBoxes.shown.size(), 1u);
                                         EXPECT_EQ(gChooserBoxes.shown[0].text, "Replace the file?");
                                         EXPECT_EQ(gChooserBoxes.shown[0].caption, "Chooser");
                                         EXPECT_EQ(gChooserBoxes.shown[0].buttons, 0x10003u);
                                         EXPECT_EQ(std::filesystem::file_size(mFolder.Host("Buildings/plain_class1.bld")),
                                                   before);
                                     },
                                                                [&](cKXWin* w) { EXPECT_TRUE(Click(w, kChooserOKButtonID)); }});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gChooserBoxes.shown.size(), 2u);
    EXPECT_NE(std::filesystem::file_size(mFolder.Host("Buildings/plain_class1.bld")), before);
}

TEST_F(BuildingChooserTest, RefusedNamesAndMissingFoldersKeepTheDialogOpen)
{
    // The game's message is data: only its %s is filled.
    PutString(kEditorStringGroup, 0x2CC, "Bad name %d%%: %s %n");
    struct Case {
        uint32_t kind;
        std::string typed;  // into the field; a leading '!' sets the path directly
        std::string box;
    };
    // The first four names each hold a character that no file name may have, spread over three
    // save kinds. The last one differs: a backslash is allowed as a folder separator, so the name
    // passes and the missing folder "gone" is reported with a box of its own.
    const Case cases[] = {
        {kSaveBuildingChooserKind, "why?", "Bad name %d%: why? %n"},
        {kSaveBuildingChooserKind, "st*r", "Bad name %d%: st*r %n"},
        {kSaveQvsChooserKind, "a:b", "Bad name %d%: a:b %n"},
        {kSaveBuildingSetChooserKind, "x|y", "Bad name %d%: x|y %n"},
        {kSaveBuildingChooserKind, "gone\\name", "No folder for gone\\name"},
    };
    for (const Case& c : cases) {
        gChooserBoxes = {};
        cKXWin* w = OpenDialog(c.kind);
        TypeName(w, c.typed);
        EXPECT_TRUE(Click(w, kChooserOKButtonID));
        ASSERT_EQ(gChooserBoxes.shown.size(), 1u) << c.typed;
        EXPECT_EQ(gChooserBoxes.shown[0].text, c.box);
        EXPECT_EQ(gChooserBoxes.shown[0].buttons, 0x40000u);
        EXPECT_TRUE(w->IsVisible()) << c.typed;
        // The lengths are added up so that one check covers all three folders: the sum is 0 only
        // if each is still empty.
        EXPECT_EQ(gLastBuildingFolder.Length() + gLastBuildingSetFolder.Length() + gLastQvsFolder.Length(), 0u);
    }
}

TEST_F(BuildingChooserTest, TypedNamesAreCheckedByTheCharactersOfTheGamesCodePage)
{
    // "表" (932) is 0x95 0x5C and "功" (950) 0xA5 0x5C: their second byte is
    // no backslash. Half a character is refused.
    PutString(kEditorStringGroup, 0x2CC, "Bad name %s");
    struct Case {
        uint32_t codePage;
        std::string typed;
        bool refused;
    };
    // In 932, "\x95\x5C?" is one whole character and then a refused '?', while "a\x95" ends in a
    // lead byte with nothing after it. In 949 the first two bytes form a character and the third
    // is left over. In 1252 each byte is its own character, so the 0x7C of "\x95\x7C" is a plain
    // '|' and is refused.
    const Case cases[] = {
        {932, "\x95\x5C", false}, {932, "\x95\x5C?", true}, {932, "a\x95", true},
        {936, "\x81\x5C", false}, {949, "\xC7\xD1\xB1", true}, {950, "\xA5\x5C", false},
        {950, "\x95\x7C", true},  {1252, "\x95\x7C", true}, {1252, "caf\xE9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.codePage) + " '" + c.typed + "'");
        // Lives to the end of the loop body, so opening, typing, the name check and the box text
        // all happen under this case's code page.
        const travonel_test::cScopedCodePage page(c.codePage);
        gChooserBoxes = {};
        cKXWin* w = OpenDialog(kSaveQvsChooserKind);
        TypeName(w, c.typed);
        // The bytes must reach the chooser unchanged. Otherwise a refusal, or the lack of one,
        // could come from the text field and not from the name check.
        ASSERT_EQ(mChooser->GetTypedFileName(), c.typed);
        EXPECT_TRUE(Click(w, kChooserOKButtonID));
        if (!c.refused) {
            // The name is taken: the dialog ends without a box.
            EXPECT_TRUE(gChooserBoxes.shown.empty());
            EXPECT_FALSE(w->IsVisible());
            continue;
        }
        // Reported by hand and not with ASSERT_EQ, which would end the test and leave out the
        // remaining code pages. The continue also keeps shown[0] from being read when there is no
        // box.
        if (gChooserBoxes.shown.size() != 1u) {
            ADD_FAILURE() << gChooserBoxes.shown.size() << " boxes";
            continue;
        }
        EXPECT_EQ(gChooserBoxes.shown[0].text, "Bad name " + c.typed);
        EXPECT_TRUE(w->IsVisible());
    }
}

TEST_F(BuildingChooserTest, ATypedExtensionIsKeptAndTheOKStepAddsNoSecond)
{
    cKXWin* w = OpenDialog(kSaveQvsChooserKind);
    TypeName(w, "notes");
    EXPECT_EQ(mChooser->GetBuildingPath().Std(), Game() + "notes.qvs");
    // The extension is added to whatever was typed, even if it already ends that way: "notes"
    // gives "notes.qvs" and "notes.qvs" gives "notes.qvs.qvs". The path is complete before OK, so
    // the OK step must leave it as it is.
    TypeName(w, "notes.qvs");
    EXPECT_EQ(mChooser->GetBuildingPath().Std(), Game() + "notes.qvs.qvs");
    EXPECT_TRUE(Click(w, kChooserOKButtonID));
    EXPECT_EQ(mChooser->GetBuildingPath().Std(), Game() + "notes.qvs.qvs");
    EXPECT_FALSE(w->IsVisible());
}

TEST_F(BuildingChooserTest, EachKindRemembersItsFolderOnlyWhenItsActionSucceeds)
{
    ASSERT_NE(ShowSample(), nullptr);
    // Made once for all the cases, so a file saved into it by one case is still there for the
    // next.
    mFolder.MakeFolder("Buildings/sets");
    // The result and the remembered flag are separate because they can differ: an open may answer
    // 0 and still keep its folder.
    struct Case {
        uint32_t kind;
        cWQString* last;
        int32_t result;
        bool remembered;
        size_t boxes;
    };
    // The order matters. The open case needs "name.bld" to be absent from the folder, and the save
    // case after it creates that very file. The other way round, the open would find a building,
    // and a second save of the name would ask before replacing it.
    const Case cases[] = {
        // No building of that name: the load fails, the folder is still kept.
        {kOpenBuildingChooserKind, &gLastBuildingFolder, 0, true, 0},
        {kSaveBuildingChooserKind, &gLastBuildingFolder, 1, true, 0},
        {kOpenBuildingSetChooserKind, &gLastBuildingSetFolder, 1, true, 0},
        {kPickBuildingSetChooserKind, &gLastBuildingSetFolder, 1, true, 0},
        {kSaveQvsChooserKind, &gLastQvsFolder, 1, true, 0},
        // No building sets are kept: the save fails and says so.
        {kSaveBuildingSetChooserKind, &gLastBuildingSetFolder, 0, false, 1},
    };
    const std::string folder = Buildings("sets\\");
    for (const Case& c : cases) {
        // All three folders go back to the same start, so a folder kept by an earlier case cannot
        // pass for one kept by this case.
        for (cWQString* last : {&gLastBuildingFolder, &gLastBuildingSetFolder, &gLastQvsFolder})
            *last = cWQString(Buildings());
        gChooserBoxes = {};
        const int32_t result = RunDialog(c.kind, {[&](cKXWin* w) {
                                              // Every kind starts in its remembered folder.
                                              EXPECT_EQ(mChooser->GetCurrentFolder().Std(), Buildings());
                                              const int32_t row = RowOf(kEntryFolder, "sets");
                                              ASSERT_GE(row, 0);
                                              ASSERT_TRUE(SelectRow(w, row));
                                              // Activating the selected folder row enters it. The
                                              // name is typed only afterwards, so the path is
                                              // built in "sets" and the remembered folder can be
                                              // told apart from the starting one.
                                              mChooser->OnListActivate(w, 0);
                                              EXPECT_EQ(mChooser->GetCurrentFolder().Std(), folder);
                                              TypeName(w, "name");
                                              EXPECT_TRUE(Click(w, kChooserOKButtonID));
                                          }});
        EXPECT_EQ(result, c.result) << std::hex << c.kind;
        EXPECT_EQ(c.last->Std(), c.remembered ? folder : Buildings()) << std::hex << c.kind;
        EXPECT_EQ(gChooserBoxes.shown.size(), c.boxes) << std::hex << c.kind;
    }

    // A cancelled dialog and one closed by Escape remember nothing.
    gLastQvsFolder = cWQString(Buildings());
    // The two ways out give different results: the close button ends the dialog with 0, Escape
    // with the close button's id. A caller that tests only for a non-zero result would take Escape
    // for success.
    for (bool escape : {false, true}) {
        const int32_t result = RunDialog(kSaveQvsChooserKind, {[&](cKXWin* w) {
                                             // Escape goes to the window and not to the chooser,
                                             // because the chooser answers false to key 27 and
                                             // leaves it to the window.
                                             if (escape)
                                                 w->DoMessage({kKXWinMsgKeyDown, 27, 0, 0});
                                             else
                                                 EXPECT_TRUE(Click(w, kFrameCloseButtonID));
                                         }});
        EXPECT_EQ(result, escape ? static_cast<int32_t>(kFrameCloseButtonID) : 0);
        EXPECT_EQ(gLastQvsFolder.Std(), Buildings());
    }
}

TEST_F(BuildingChooserTest, AFailedSaveAnswersZeroWithABoxAndRemembersNoFolder)
{
    ASSERT_NE(ShowSample(), nullptr);
    // Starts at a value that neither outcome gives, so a 0 below must come from the dialog.
    int32_t result = -1;
    {
        // Files of this process cannot grow: nothing the save writes fits.
        travonel_test::cFileSizeLimit limit(64);
        // Without a working limit the save would succeed and the checks below would fail for the
        // wrong reason, so the test stops here. The enclosing block ends the limit before anything
        // else needs to write.
        ASSERT_TRUE(limit.Active());
        result = RunDialog(kSaveBuildingChooserKind, {[&](cKXWin* w) {
                               TypeName(w, "full disk");
                               EXPECT_TRUE(Click(w, kChooserOKButtonID));
                           }});
    }
    EXPECT_EQ(result, 0);
    ASSERT_EQ(gChooserBoxes.shown.size(), 1u);
    EXPECT_EQ(gChooserBoxes.shown[0].text, "The file cannot be written.");
    EXPECT_EQ(gChooserBoxes.shown[0].buttons, 0x40000u);
    EXPECT_EQ(gLastBuildingFolder.Length(), 0u);

    // Without a building to save the same holds.
    mComponent->ShowModel(nullptr, true);
    // Emptied so that the single box counted below belongs to the second save and not to the
    // first.
    gChooserBoxes = {};
    result = RunDialog(kSaveBuildingChooserKind, {[&](cKXWin* w) {
                           TypeName(w, "nothing");
                           EXPECT_TRUE(Click(w, kChooserOKButtonID));
                       }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gChooserBoxes.shown.size(), 1u);
    // A save with no model must stop before it creates the file, so no empty building is left in
    // the list.
    EXPECT_FALSE(std::filesystem::exists(mFolder.Host("Buildings/nothing.bld")));
    EXPECT_EQ(gLastBuildingFolder.Length(), 0u);
}

TEST_F(BuildingChooserTest, EnterStartsOKOnlyWithAPathAndAnEnabledButton)
{
    cKXWin* w = OpenDialog(kSaveQvsChooserKind);
    // Nothing typed: no path, so Enter does nothing.
    EXPECT_EQ(mChooser->GetBuildingPath().Length(), 0u);
    // The key is answered true although nothing happens: the chooser takes Enter in any case, and
    // only the OK step depends on the path and the button.
    EXPECT_TRUE(mChooser->DoMessage(w, kKXWinMsgKeyDown, 13, 0, 0));
    EXPECT_TRUE(w->IsVisible());
    // A path but the button disabled: still nothing.
    TypeName(w, "name");
    // Disabled after the name is typed, so the path is already set and the button alone holds
    // Enter back.
    mChooser->SetChildEnabled(w, kChooserOKButtonID, false);
    EXPECT_TRUE(mChooser->DoMessage(w, kKXWinMsgKeyDown, 13, 0, 0));
    // Enter pressed inside the text field arrives by this separate way and must obey the same
    // condition as the key message.
    EXPECT_TRUE(mChooser->OnTextEnter(w, kChooserFileNameFieldID));
    EXPECT_TRUE(w->IsVisible());
    mChooser->SetChildEnabled(w, kChooserOKButtonID, true);
    EXPECT_TRUE(mChooser->DoMessage(w, kKXWinMsgKeyDown, 13, 0, 0));
    EXPECT_FALSE(w->IsVisible());
    // No "BuildingSets" beside the game: the data folder was shown.
    EXPECT_EQ(gLastQvsFolder.Std(), Game());
}

// A sample building saved through the chooser unchanged keeps its
// category: the sample's is one the list holds.
TEST_F(BuildingChooserTest, ASampleBuildingSavedUnchangedKeepsItsCategory)
{
    for (const SampleBuilding& plan : SampleBuildingList()) {
        SCOPED_TRACE(plan.file);
        cBlockModel* model = ShowSample(plan.file);
        ASSERT_NE(model, nullptr);
        // Read before the save, because saving writes the choice of the category box into number
        // A. No name is typed, so each sample is saved under the name it already has.
        const uint32_t category = model->GetNumberA();
        EXPECT_EQ(RunDialog(kSaveBuildingChooserKind, {[&](cKXWin* w) { EXPECT_TRUE(Click(w, kChooserOKButtonID)); }}),
                  1);
        EXPECT_EQ(model->GetNumberA(), category);
    }
}

TEST_F(BuildingChooserTest, SavingCopiesTheFieldsIntoTheModelAndMarksEditsWithTheLanguage)
{
    // The language written into number B comes from the locale manager, so one must be registered
    // before any text is edited.
    ASSERT_TRUE(KXGetFrameWork()->AddSystem(new cWQLocaleMgr()));
    ASSERT_NE(KXGetLocaleManager(), nullptr);
    cBlockModel* model = ShowSample();
    ASSERT_NE(model, nullptr);
    model->SetNumberA(kCategoryA);
    // 99 is a marker that differs from the default language 1, so a number B that was left alone
    // can be told from one that was rewritten.
    model->SetNumberB(99);
    // Unchanged texts and a new category: number B stays.
    EXPECT_EQ(RunDialog(kSaveBuildingChooserKind, {[&](cKXWin* w) {
                  void* p = nullptr;
                  // The child is handed out with a reference of its own, which is why the step
                  // releases it once the selection is made.
                  ASSERT_TRUE(w->QueryChild(kChooserCategoryFieldID, kKXIIDWinComboBox, &p));
                  auto* combo = static_cast<cKXWinComboBoxInterface*>(p);
                  combo->SetSelection(1, false);
                  combo->Release();
                  EXPECT_TRUE(Click(w, kChooserOKButtonID));
              }}),
              1);
    EXPECT_EQ(model->GetNumberA(), kCategoryB);
    EXPECT_EQ(model->GetNumberB(), 99u);
    // Choosing another category does not count as a text edit, which is why number B kept its 99.
    EXPECT_FALSE(mChooser->IsTextEdited());

    // An edited first text: number B becomes the current language.
    EXPECT_EQ(RunDialog(kSaveBuildingChooserKind, {[&](cKXWin* w) {
                  void* p = nullptr;
                  ASSERT_TRUE(w->QueryChild(kChooserInfoField1ID, kKXIIDWinTextField, &p));
                  auto* field = static_cast<cKXWinTextFieldInterface*>(p);
                  field->SetTextString(cWQString("new first"));
                  field->Release();
                  // The save before this one already wrote a file of this name, so this save asks
                  // whether to replace it and needs a Yes to go through.
                  gChooserBoxes.answers = {kKXMsgBoxYes};
                  EXPECT_TRUE(Click(w, kChooserOKButtonID));
              }}),
              1);
    EXPECT_EQ(model->Text1().Std(), "new first");
    // The edit mark outlives the dialog that set it. It is still set here, after the save has
    // ended, and is cleared only by the opening below.
    EXPECT_TRUE(mChooser->IsTextEdited());
    EXPECT_EQ(model->GetNumberB(), 1u);  // the default language

    // Reading a building's summary forgets the edit.
    OpenDialog(kOpenBuildingChooserKind);
    EXPECT_FALSE(mChooser->IsTextEdited());
}

}  // namespace
