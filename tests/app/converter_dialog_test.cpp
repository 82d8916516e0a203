// The converter dialog after its build: every child at its place with its
// id, the footer lines on the root, the notice in front, the lot size and
// the dialog centred on the 800 x 600 root.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/converter_controller.h"
#include "app/timed_popup.h"
#include "building/conversion/converter_core.h"
#include "tests/app/converter_fixture.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_poly.h"
#include "windows/controls/win_text.h"

namespace {

using travonel_test::cConverterBuildTest;

// Checks the finished converter dialog against fixed numbers, on a program the base fixture starts
// afresh for each test. A test first sets what the build will read, such as game strings, style
// fonts or the state of the converter core, then calls Build(), which has the controller make the
// dialog and adds it to the root window. After that it looks children up by id and compares areas,
// captions and flags. Changes made after Build() come too late for the values checked here. The
// base fixture's TearDown closes whatever dialog mDialog still holds.
class ConverterDialogTest : public cConverterBuildTest {
protected:
    void PutDialogStrings(bool lotSizeCaption)
    {
        PutString(kDialogStringGroup, 0x25C, "Exit");
        PutString(kDialogStringGroup, 0x1CC, "Look in:");
        PutString(kDialogStringGroup, 0x1CD, "File name:");
        PutString(kDialogStringGroup, 0x17, "Right footer");
        PutString(kDialogStringGroup, 0x18, "Left footer");
        // At the drawn font's 6 pixels a character this text measures 14 x 6 = 84 and
        // "Description:" 12 x 6 = 72, so this is the wider label, the one the name fields are
        // placed by. A longer text in either string can move the places expected below.
        PutString(kDialogStringGroup, 0x1D0, "Landmark name:");
        PutString(kQueryStringGroup, 0x132, "Description:");
        // Leaving this string out is how a test gets a dialog without the caption child.
        if (lotSizeCaption)
            PutString(kAppStringGroup, 0x37, "Lot size:");
    }

    // The file of the first building the list shows (names in byte order).
    static std::string FirstSample()
    {
        std::vector<std::string> names;
        for (const SampleBuilding& b : SampleBuildingList())
            names.push_back(b.file);
        // std::string compares its characters as unsigned bytes, which is the order the dialog
        // lists buildings in, so the front name is the one chosen at the start.
        std::sort(names.begin(), names.end());
        return names.front();
    }
    static const SampleBuilding& Sample(const std::string& file)
    {
        for (const SampleBuilding& b : SampleBuildingList())
            if (b.file == file)
                return b;
        // Reached only for a name outside the sample list; names from FirstSample() are always
        // found in the loop.
        return SampleBuildingList().front();
    }
};

TEST_F(ConverterDialogTest, EveryChildIsAtItsPlaceWithItsId)
{
    PutDialogStrings(true);
    // Fetched before Build(), because afterwards the controller answers null and the test could no
    // longer tell the notice from the other children.
    cSupportNoticePopup* notice = mController->GetNoticePopup();
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(Build(), nullptr);
    // The dialog took the notice; the controller forgets it.
    EXPECT_EQ(mController->GetNoticePopup(), nullptr);

    // A multiset, so that an id given to two children shows up as a difference; a plain set would
    // hide the second one.
    std::multiset<uint32_t> ids;
    int bevels = 0;
    for (cKXWin* child : mDialog->GetChildren()) {
        if (child == notice)
            continue;
        void* bevel = nullptr;
        // Bevels all carry id 0 and cannot be told apart by id, so they are recognised by their
        // interface and counted. A successful query hands out a reference, which the Release gives
        // back.
        if (child->QueryInterface(kKXIIDWinBevel, &bevel)) {
            static_cast<cKXWinBevelInterface*>(bevel)->Release();
            ++bevels;
            EXPECT_EQ(child->GetID(), 0u);
            continue;
        }
        ids.insert(child->GetID());
    }
    EXPECT_EQ(bevels, 6);
    const std::multiset<uint32_t> expected = {
        kConverterExitButtonID, kConverterSaveButtonID, kLocationLabelID,  kFileNameLabelID, kConverterTitleID,
        kFileNameFieldID,       kBuildingListID,        kLandmarkNameLabelID, kSecondTextLabelID, kSecondTextFieldID,
        kLandmarkNameFieldID,   kLocationComboID,       kPreviewImageID,   kLotSizeLabelID,  kLotSizeTextID,
        kPreviewFrameAID,       kPreviewFrameBID};
    EXPECT_EQ(ids, expected);

    struct Place {
        const char* what;
        uint32_t id;
        cKXRect area;
    };
    // Name fields: 65 + the wider label (119).
    const Place places[] = {
        {"title", kConverterTitleID, {205, 5, 605, 45}},
        {"file-name field", kFileNameFieldID, {360, 302, 570, 317}},
        {"list", kBuildingListID, {358, 95, 572, 295}},
        {"second field", kSecondTextFieldID, {186, 363, 362, 379}},
        {"name field", kLandmarkNameFieldID, {186, 339, 362, 354}},
        {"preview", kPreviewImageID, {117, 95, 317, 295}},
        {"frame A", kPreviewFrameAID, {117, 95, 317, 295}},
        {"frame B", kPreviewFrameBID, {117, 95, 317, 295}},
    };
    // These children have both corners fixed. The preview and its two frames share one 200 x 200
    // rectangle: 317 - 117 across and 295 - 95 down.
    for (const Place& p : places) {
        cKXWin* child = Child(p.id);
        ASSERT_NE(child, nullptr) << p.what;
        EXPECT_EQ(*child->GetAreaRect(), p.area) << p.what;
    }
    struct Corner {
        const char* what;
        uint32_t id;
        int32_t x, y;
    };
    // Only the left and top are compared here. The assertion inside also stops the test before a
    // missing child is dereferenced, here and in the width check that follows.
    for (const Corner& c : {Corner{"exit", kConverterExitButtonID, 465, 398},
                            Corner{"save", kConverterSaveButtonID, 382, 335},
                            Corner{"name label", kLandmarkNameLabelID, 60, 337},
                            Corner{"second label", kSecondTextLabelID, 60, 361},
                            Corner{"combo", kLocationComboID, 358, 65},
                            Corner{"lot size caption", kLotSizeLabelID, 117, 300}}) {
        ASSERT_NE(Child(c.id), nullptr) << c.what;
        EXPECT_EQ(Child(c.id)->GetLeft(), c.x) << c.what;
        EXPECT_EQ(Child(c.id)->GetTop(), c.y) << c.what;
    }
    for (uint32_t id : {kLandmarkNameLabelID, kSecondTextLabelID})
        EXPECT_EQ(Child(id)->GetWidth(), 119);
    // Right-aligned labels end at x 348.
    EXPECT_EQ(Child(kLocationLabelID)->GetRight(), 348);
    EXPECT_EQ(Child(kLocationLabelID)->GetTop(), 65);
    EXPECT_EQ(Child(kFileNameLabelID)->GetRight(), 348);
    EXPECT_EQ(Child(kFileNameLabelID)->GetTop(), 300);
    // The right edge alone would also hold for a label of no width.
    EXPECT_GT(Child(kLocationLabelID)->GetWidth(), 0);
    // The lot size sits 4 pixels right of its caption.
    cKXWin* lotSize = Child(kLotSizeTextID);
    EXPECT_EQ(*lotSize->GetAreaRect(), (cKXRect{Child(kLotSizeLabelID)->GetRight() + 4, 300,
                                                 Child(kLotSizeLabelID)->GetRight() + 44, 319}));
    // Both frames were asserted to exist in the loop over places, so they can be used here without
    // another null check.
    for (uint32_t id : {kPreviewFrameAID, kPreviewFrameBID}) {
        EXPECT_FALSE(Child(id)->IsFlagSet(kKXWinFlagZOrder));
        EXPECT_EQ(static_cast<cKXWinPoly*>(Child(id))->GetStyle(), 2u);
    }
    EXPECT_EQ(Child(kConverterTitleID)->GetCaption(), "Domivex to Travonel");
    EXPECT_EQ(mDialog->GetCaption(), "Domivex to Travonel");

    // The footer lines belong to the root.
    EXPECT_EQ(mDialog->FindChild(kFooterRightLabelID), nullptr);
    ASSERT_NE(mRoot->FindChild(kFooterRightLabelID), nullptr);
    ASSERT_NE(mRoot->FindChild(kFooterLeftLabelID), nullptr);
    EXPECT_EQ(*mRoot->FindChild(kFooterRightLabelID)->GetAreaRect(), (cKXRect{412, 510, 712, 560}));
    EXPECT_EQ(*mRoot->FindChild(kFooterLeftLabelID)->GetAreaRect(), (cKXRect{96, 510, 396, 560}));

    // 603 x 448 outside on the 800 x 600 root.
    EXPECT_EQ(*mDialog->GetAreaRect(), (cKXRect{98, 76, 701, 524}));
    // The notice: in front, centred in the dialog's own rectangle.
    ASSERT_FALSE(mDialog->GetChildren().empty());
    EXPECT_EQ(mDialog->GetChildren().front(), notice);
    // Relative to the dialog, not the root: (603 - 400) / 2 = 101, and below (448 - 202) / 2 =
    // 123.
    EXPECT_EQ(notice->GetLeft(), (mDialog->GetWidth() - 400) / 2);
    EXPECT_EQ(notice->GetTop(), (mDialog->GetHeight() - 202) / 2);
    EXPECT_EQ(notice->GetDuration(), 5000u);
    // The keyboard goes to the building list.
    EXPECT_EQ(KXGetWinMgr()->GetFocus(), Child(kBuildingListID));

    const std::vector<cFileKindEntry>& kinds = mController->GetFileKinds();
    // Must stop the test on a wrong size, since the loop indexes three entries.
    ASSERT_EQ(kinds.size(), 3u);
    const std::pair<const char*, char> rows[] = {{"bld", 18}, {"bst", 30}, {"qvs", 19}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kinds[i].extension, rows[i].first);
        // A kind code is kept as a string of one character whose value is the code, so 18 is
        // compared as a single byte and not as the text "18".
        EXPECT_EQ(kinds[i].kindCode, std::string(1, rows[i].second));
    }
}

TEST_F(ConverterDialogTest, WithoutItsCaptionTheLotSizeStandsAtTheLeft)
{
    PutDialogStrings(false);
    ASSERT_NE(Build(), nullptr);
    EXPECT_EQ(Child(kLotSizeLabelID), nullptr);
    ASSERT_NE(Child(kLotSizeTextID), nullptr);
    // With no caption to stand beside, the text takes the caption's own left edge, 117, and keeps
    // its width of 40.
    EXPECT_EQ(*Child(kLotSizeTextID)->GetAreaRect(), (cKXRect{117, 300, 157, 319}));
}

TEST_F(ConverterDialogTest, TheFirstBuildingIsPreviewedWithItsLotSize)
{
    ASSERT_NE(Build(), nullptr);
    const std::string first = FirstSample();
    const int plot = Sample(first).plotClass;
    EXPECT_EQ(mController->GetPreviewPath().Std(), mController->GetCurrentFolder().Std() + first);
    // The building reads: the save button is on.
    EXPECT_TRUE(Child(kConverterSaveButtonID)->IsFlagSet(kKXWinFlagEnabled));
    // Lots are square here: a plotClass of 2 reads "2x2".
    EXPECT_EQ(Child(kLotSizeTextID)->GetCaption(), std::to_string(plot) + "x" + std::to_string(plot));
    EXPECT_NE(static_cast<cKXWinImage*>(Child(kPreviewImageID))->GetImage(), nullptr);
}

TEST_F(ConverterDialogTest, WithoutAModelTheLotSizeReadsZeroAndSaveIsOff)
{
    // Without the list font the location box cannot be made, so nothing is
    // listed or previewed and the build's own values stay.
    KXGetWinStyle()->SetFont(0, nullptr);
    // Both fonts have to go before Build(), which makes the location box.
    KXGetWinStyle()->SetFont(17, nullptr);
    GetConverterCore().Shutdown();
    ASSERT_NE(Build(), nullptr);
    EXPECT_EQ(Child(kLocationComboID), nullptr);
    // Clearing the details, as on entering a folder without buildings, would write "N/A"; "0x0"
    // shows that this did not run either.
    EXPECT_EQ(Child(kLotSizeTextID)->GetCaption(), "0x0");
    ASSERT_NE(Child(kConverterSaveButtonID), nullptr);
    EXPECT_FALSE(Child(kConverterSaveButtonID)->IsFlagSet(kKXWinFlagEnabled));
}

TEST_F(ConverterDialogTest, EachBuildAppendsTheThreeKindsAgain)
{
    ASSERT_NE(Build(), nullptr);
    mRoot->RemoveChild(mDialog);
    mDialog->Shutdown();
    // The same steps as CloseDialog(): out of the root, shut down, then released. The exchange
    // empties mDialog first, so TearDown does not release the old dialog again if the second build
    // fails.
    std::exchange(mDialog, nullptr)->Release();
    ASSERT_NE(Build(), nullptr);
    // The controller outlives its dialogs and its table is not emptied between builds: 3 + 3 = 6.
    EXPECT_EQ(mController->GetFileKinds().size(), 6u);
}

}  // namespace
