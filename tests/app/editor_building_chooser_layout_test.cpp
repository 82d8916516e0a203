// The building file chooser's layout: the children of each kind at their
// places, the title, the size and centring, the category choice, the
// pictures, and the builds that answer false.

#include "app/editor/building_chooser.h"

#include "tests/app/editor_building_chooser_fixture.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_combo_box.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_poly.h"
#include "windows/controls/win_text.h"
#include "windows/text_edit/win_text_edit.h"

namespace {

using travonel_test::cBuildingChooserTest;

// Expected edges of one child, in the order of the cKXRect fields they are compared with. Right
// and bottom are edges, not sizes: 252, 70, 466, 270 is a child 214 wide and 200 high.
struct Place {
    uint32_t id;
    int32_t left, top, right, bottom;
};

// Adds the titles and labels of the dialog kinds to the shared fixture, and helpers that measure a
// built dialog. A dialog under test is held in mWindow, so the fixture's TearDown closes whichever
// one a test leaves open.
class BuildingChooserLayoutTest : public cBuildingChooserTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: it brings up the screen and the chooser. The strings must
        // then be in place before a test builds a dialog, since the tests expect them as captions.
        cBuildingChooserTest::SetUp();
        PutString(kTitleStringGroup, 0x31, "Open building");
        PutString(kEditorStringGroup, 0x1A5, "Save building");
        PutString(kEditorStringGroup, 0x1A6, "Open set");
        PutString(kEditorStringGroup, 0x1A7, "Save set");
        PutString(kEditorStringGroup, 0x1AB, "Pick set");
        PutString(kEditorStringGroup, 0x1AC, "Save descriptions");
        PutString(kEditorStringGroup, 0x1CF, "Words:");
        PutString(kEditorStringGroup, 0x1D7, "Kind:");
        PutString(kEditorStringGroup, 0x1D6, "More:");
        PutString(kTitleStringGroup, 0x37, "Lot:");
    }
    // Each place checked against the child with its id.
    void ExpectPlaces(cKXWin* window, const std::vector<Place>& places)
    {
        // A missing child ends this helper through ASSERT_NE, so the places after it go unchecked,
        // but the calling test itself carries on. Comparing the four edges as one vector prints
        // the whole rectangle on a mismatch.
        for (const Place& p : places) {
            cKXWin* child = window->FindChild(p.id);
            ASSERT_NE(child, nullptr) << std::hex << p.id;
            cKXRect area{};
            child->GetArea(&area);
            EXPECT_EQ((std::vector<int32_t>{area.left, area.top, area.right, area.bottom}),
                      (std::vector<int32_t>{p.left, p.top, p.right, p.bottom}))
                << std::hex << p.id;
        }
    }
    // Counts the direct children that answer the interface, whatever their id; children of
    // children are not visited. A successful query hands out a reference, which is given back at
    // once so that counting leaves the windows' lifetimes alone.
    int32_t CountChildren(cKXWin* window, KXIID iid)
    {
        int32_t n = 0;
        for (cKXWin* child : window->GetChildren()) {
            void* p = nullptr;
            if (child->QueryInterface(iid, &p)) {
                ++n;
                static_cast<cKXInterface*>(p)->Release();
            }
        }
        return n;
    }
    // The dialog's frame widths (left, top, right, bottom).
    static bool Frame(cKXWin* window, cKXRect* out)
    {
        // False when the window has no dialog interface or the dialog gives no widths; callers
        // assert the result before they use the rectangle. Its four fields then hold border
        // widths, not coordinates, so left + right is what the frame adds to the window's width.
        cHandlerDialogInterface* dialog = nullptr;
        if (!KXQuery(window, kIIDHandlerDialog, &dialog))
            return false;
        const bool got = dialog->GetFrameWidths4(&out->left, &out->top, &out->right, &out->bottom);
        dialog->Release();
        return got;
    }
    // The dialog built as its caller builds it, not yet shown.
    cKXWin* Built(uint32_t kind)
    {
        // The earlier dialog is closed first because mWindow is about to be overwritten and holds
        // the reference to it. Unlike OpenDialog, this stops before Root()->AddChild, so a test
        // can check the size and position the build itself gave; the test adds the window
        // afterwards.
        CloseDialog();
        EXPECT_TRUE(mChooser->CreateDialogWindow(&mWindow));
        EXPECT_TRUE(mChooser->DoMessage(mWindow, kMsgHandlerDialogBuild, kind, 0, 0));
        return mWindow;
    }
    std::string Caption(cKXWin* window, uint32_t id)
    {
        cKXWin* child = window->FindChild(id);
        return child != nullptr ? child->GetCaption().Std() : "<none>";
    }
};

TEST_F(BuildingChooserLayoutTest, TheSaveBuildingDialogShowsTheModelInEditableFields)
{
    // The model is changed before the dialog is built, because the build fills the fields from the
    // current model: Text1 goes to the first info field, Text2 to the file name, Text3 to the
    // third info field and number A to the category.
    cBlockModel* model = ShowSample("plain_class3.bld");
    ASSERT_NE(model, nullptr);
    model->Text1() = cWQString("first");
    model->Text3() = cWQString("third");
    model->SetNumberA(kCategoryB);
    cKXWin* w = Built(kSaveBuildingChooserKind);
    // 470 wide inside its frame and 421 high, centred in the 800 x 600 root, the list
    // with the focus.
    cKXRect frame{};
    ASSERT_TRUE(Frame(w, &frame));
    // The width is checked without the frame but the height with it. Centring uses the whole
    // window and integer division: a height of 421 gives a top of (600 - 421) / 2 = 89.
    EXPECT_EQ(w->GetWidth() - frame.left - frame.right, 470);
    EXPECT_EQ(w->GetHeight(), 421);  // its client within the limits
    EXPECT_EQ(w->GetLeft(), (800 - w->GetWidth()) / 2);
    EXPECT_EQ(w->GetTop(), (600 - w->GetHeight()) / 2);
    EXPECT_EQ(mMgr->GetFocus(), w->FindChild(kChooserFileListID));
    EXPECT_TRUE(Root()->AddChild(w));
    EXPECT_EQ(w->GetCaption().Std(), "Save building");

    // Labels are 94 wide, so the fields start at 119.
    cKXWin* label = w->FindChild(kChooserLocationLabelID);
    ASSERT_NE(label, nullptr);
    cKXWin* lot = w->FindChild(kChooserLotSizeLabelID);
    ASSERT_NE(lot, nullptr);
    // Framed fields lie 2 inside their bevels: the file name runs from 254 to 464 under a list
    // from 252 to 466, and the info fields start at 121, not 119. The location label is aligned by
    // its right edge, 242, which is 10 before the combo box, so its left edge depends on the text.
    // The lot size text starts 4 after its label and is 40 wide.
    ExpectPlaces(w, {
                        {kChooserOKButtonID, 425, 378, 432, 398},
                        {kChooserLocationLabelID, 242 - label->GetWidth(), 40, 242, 40 + label->GetHeight()},
                        {kChooserLocationComboID, 252, 40, 466, 59},
                        {kChooserFileListID, 252, 70, 466, 270},
                        {kChooserFileNameFieldID, 254, 277, 464, 292},
                        {kChooserInfoLabel1ID, 20, 312, 114, 312 + w->FindChild(kChooserInfoLabel1ID)->GetHeight()},
                        {kChooserInfoField1ID, 121, 314, 285, 329},
                        {kChooserCategoryFieldID, 121, 338, 419, 356},
                        {kChooserInfoField3ID, 121, 362, 417, 415},
                        {kChooserPreviewImageID, 17, 70, 217, 270},
                        // Sized to its text after its 40 x 19.
                        {kChooserLotSizeLabelID, 17, 275, 17 + lot->GetWidth(), 275 + lot->GetHeight()},
                        {kChooserLotSizeTextID, 17 + lot->GetWidth() + 4, 275, 17 + lot->GetWidth() + 44, 294},
                    });
    EXPECT_NE(w->FindChild(kChooserPreviewFrameAID), nullptr);
    EXPECT_NE(w->FindChild(kChooserPreviewFrameBID), nullptr);
    // Two bevels for each of the four framed fields.
    EXPECT_EQ(CountChildren(w, kKXIIDWinBevel), 8);

    EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), model->Text2().Std());
    EXPECT_EQ(FieldText(w, kChooserInfoField1ID), "first");
    void* p = nullptr;
    ASSERT_TRUE(w->QueryChild(kChooserInfoField3ID, kKXIIDWinTextEdit, &p));
    auto* edit = static_cast<cKXWinTextEditInterface*>(p);
    cWQString third;
    edit->GetTextString(third);
    EXPECT_EQ(third.Std(), "third");
    EXPECT_TRUE(edit->TestOptions(kKXEditEditable));
    edit->Release();
    ASSERT_TRUE(w->QueryChild(kChooserCategoryFieldID, kKXIIDWinComboBox, &p));
    auto* combo = static_cast<cKXWinComboBoxInterface*>(p);
    // The selection is a row, not a category id: the rows are the categories whose strings exist,
    // here 0x208, 0x20A and 0x217, so kCategoryB is row 1.
    EXPECT_EQ(combo->GetSelection(), 1);  // kCategoryB
    combo->Release();
    EXPECT_EQ(Caption(w, kChooserLotSizeTextID), "3x3");
    // The model's name is a valid name for the save: OK is on.
    EXPECT_TRUE(OKEnabled(w));
}

TEST_F(BuildingChooserLayoutTest, TheCategoryFollowsTheModelsNumberA)
{
    struct Case {
        bool model;
        uint32_t numberA;
        int32_t selected;
    };
    // 0x20F lies between the first and last category but has no string in this fixture, so it
    // falls back to the first row, while 0 and a missing model select the last.
    const Case cases[] = {
        {true, kCategoryA, 0}, {true, kCategoryB, 1},  {true, 0, 2},  // 0: the last category
        {true, 0x20F, 0},      {false, 0, 2},
    };
    for (const Case& c : cases) {
        if (c.model)
            ShowSample()->SetNumberA(c.numberA);
        else
            mComponent->ShowModel(nullptr, true);
        cKXWin* w = OpenDialog(kSaveBuildingChooserKind);
        void* p = nullptr;
        ASSERT_TRUE(w->QueryChild(kChooserCategoryFieldID, kKXIIDWinComboBox, &p));
        auto* combo = static_cast<cKXWinComboBoxInterface*>(p);
        EXPECT_EQ(combo->GetSelection(), c.selected) << std::hex << c.numberA;
        combo->Release();
        if (!c.model) {
            EXPECT_EQ(Caption(w, kChooserLotSizeTextID), "0x0");
            EXPECT_EQ(w->FindChild(kChooserPreviewImageID), nullptr);
        }
    }
}

TEST_F(BuildingChooserLayoutTest, TheOpenBuildingDialogShowsTheFirstFileReadOnly)
{
    cKXWin* w = OpenDialog(kOpenBuildingChooserKind);
    EXPECT_EQ(w->GetCaption().Std(), "Open building");
    // The category has the same id as in the save dialog but is a framed text field here, so it
    // ends at 417, 354 where the combo box ends at 419, 356.
    ExpectPlaces(w, {{kChooserOKButtonID, 425, 378, 432, 398},
                     {kChooserCategoryFieldID, 121, 338, 417, 354},
                     {kChooserPreviewImageID, 17, 70, 217, 270}});
    // The first file is chosen and shown.
    EXPECT_EQ(FieldText(w, kChooserFileNameFieldID), "plain_class1");
    EXPECT_TRUE(OKEnabled(w));
    EXPECT_EQ(Caption(w, kChooserLotSizeTextID), "1x1");
    // The query is part of the check: it succeeds only if the category is a text field in this
    // kind, where the save kind answers as a combo box.
    for (uint32_t id : {kChooserInfoField1ID, kChooserCategoryFieldID}) {
        void* p = nullptr;
        ASSERT_TRUE(w->QueryChild(id, kKXIIDWinTextField, &p));
        auto* field = static_cast<cKXWinTextFieldInterface*>(p);
        EXPECT_FALSE(field->IsEditable());
        field->Release();
    }
    void* p = nullptr;
    ASSERT_TRUE(w->QueryChild(kChooserInfoField3ID, kKXIIDWinTextEdit, &p));
    auto* edit = static_cast<cKXWinTextEditInterface*>(p);
    EXPECT_FALSE(edit->TestOptions(kKXEditEditable));
    edit->Release();
}

TEST_F(BuildingChooserLayoutTest, OtherKindsAre330HighWithTheirPictureArea)
{
    // The picture and the extra texts must exist before the dialogs are built, since the counts
    // below depend on which of them the build finds.
    PutSolidImage(kScreenImageGroup, 7, 100, 60, 0x001F);
    PutString(kTitleStringGroup, 0x30, "Sets");
    PutString(kEditorStringGroup, 0x1F6, "Pick one");
    struct Case {
        uint32_t kind;
        std::string title;
        bool frames;
        int32_t images;  // image windows
        int32_t texts;   // static texts without an id
    };
    const Case cases[] = {
        {kOpenBuildingSetChooserKind, "Open set", false, 1, 2},
        {kSaveBuildingSetChooserKind, "Save set", false, 1, 2},
        {kPickBuildingSetChooserKind, "Pick set", true, 0, 1},
        {kSaveQvsChooserKind, "Save descriptions", true, 0, 0},  // its text is missing
    };
    for (const Case& c : cases) {
        cKXWin* w = Built(c.kind);
        cKXRect frame{};
        ASSERT_TRUE(Frame(w, &frame));
        // 330 high is below the client's least height: the client gets it.
        EXPECT_EQ(w->GetHeight() - frame.top - frame.bottom, 330) << c.title;
        EXPECT_EQ(w->GetTop(), (600 - w->GetHeight()) / 2) << c.title;
        EXPECT_TRUE(Root()->AddChild(w));
        EXPECT_EQ(w->GetCaption().Std(), c.title);
        ExpectPlaces(w, {{kChooserOKButtonID, 425, 330, 432, 350}, {kChooserFileListID, 252, 70, 466, 270}});
        EXPECT_EQ(w->FindChild(kChooserInfoField1ID), nullptr);
        EXPECT_EQ(w->FindChild(kChooserLotSizeTextID), nullptr);
        EXPECT_EQ(w->FindChild(kChooserPreviewFrameAID) != nullptr, c.frames) << c.title;
        EXPECT_EQ(w->FindChild(kChooserPreviewFrameBID) != nullptr, c.frames) << c.title;
        if (c.frames) {
            ExpectPlaces(w, {{kChooserPreviewFrameAID, 17, 70, 217, 270}});
        }
        int32_t images = 0, texts = 0;
        // The picture and these texts have id 0, so FindChild cannot tell them apart and the
        // children are walked instead. Labels with an id are left out of the count.
        for (cKXWin* child : w->GetChildren()) {
            void* p = nullptr;
            if (child->GetID() == 0 && child->QueryInterface(kKXIIDWinImage, &p)) {
                ++images;
                // The picture is centred in the space left of the list, which starts at 252: (252
                // - 100) / 2 = 76.
                EXPECT_EQ(child->GetLeft(), (252 - 100) / 2);
                EXPECT_EQ(child->GetTop(), 120);
                EXPECT_EQ(child->GetWidth(), 100);
                static_cast<cKXInterface*>(p)->Release();
            }
            if (child->GetID() == 0 && child->QueryInterface(kKXIIDWinText, &p)) {
                ++texts;
                static_cast<cKXInterface*>(p)->Release();
            }
        }
        // The counts are needed beside the checks in the loop, which do not run at all when a
        // dialog has no picture.
        EXPECT_EQ(images, c.images) << c.title;
        EXPECT_EQ(texts, c.texts) << c.title;
    }
}

TEST_F(BuildingChooserLayoutTest, OnlyTheSixKindsBuildAndTheDialogsOwnRequestFollowsThem)
{
    CloseDialog();
    // The window is made by hand because Built and OpenDialog expect the build to succeed, and the
    // refused kinds must be tried on a window with nothing built in it. Keeping it in mWindow lets
    // TearDown release it.
    ASSERT_TRUE(mChooser->CreateDialogWindow(&mWindow));
    cKXWin* window = mWindow;
    EXPECT_EQ(window->GetID(), kChooserDialogID);
    // Kind 0 is refused while no kind has been accepted. After the descriptions kind has been
    // built, the same request answers true, so the order of these calls matters.
    EXPECT_FALSE(mChooser->DoMessage(window, kMsgHandlerDialogBuild, 0, 0, 0));
    EXPECT_FALSE(mChooser->DoMessage(window, kMsgHandlerDialogBuild, 0x12345678, 0, 0));
    EXPECT_TRUE(window->GetChildren().empty());
    EXPECT_EQ(mChooser->GetDialogKind(), 0u);
    EXPECT_TRUE(mChooser->DoMessage(window, kMsgHandlerDialogBuild, kSaveQvsChooserKind, 0, 0));
    EXPECT_TRUE(mChooser->DoMessage(window, kMsgHandlerDialogBuild, 0, 0, 0));
    // The size is asserted first because the next lines index the second entry.
    ASSERT_EQ(mChooser->GetFileKinds().size(), 3u);
    EXPECT_EQ(mChooser->GetFileKinds()[1].extension.Std(), "bst");
    EXPECT_EQ(mChooser->GetFileKinds()[1].code.Std(), std::string(1, kEntryBuildingSet));
    EXPECT_TRUE(Root()->AddChild(window));
    // Categories are the strings that exist, in order.
    EXPECT_EQ(mChooser->GetCategoryIDs(), (std::vector<uint32_t>{kCategoryA, kCategoryB, kCategoryLast}));
}

}  // namespace
