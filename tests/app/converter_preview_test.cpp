// The preview of the chosen building, the clearing of its details and the
// three text fields that switch the save button.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/converter_controller.h"
#include "tests/app/converter_fixture.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_text_field.h"

namespace {

using travonel_test::cConverterBuildTest;

class ConverterPreviewTest : public cConverterBuildTest {
protected:
    void SetUp() override
    {
        cConverterBuildTest::SetUp();
        ASSERT_NE(Build(), nullptr);
    }
    cKXBuffer* ShownImage() { return static_cast<cKXWinImage*>(Child(kPreviewImageID))->GetImage(); }
    std::string LotSize() { return Child(kLotSizeTextID)->GetCaption().Std(); }
    void Preview(const std::string& path)
    {
        mController->SetBuildingPath(cWQString(path));
        mController->ShowBuildingPreview(mDialog);
    }
};

TEST_F(ConverterPreviewTest, EverySampleBuildingShowsItsPictureAndLotSize)
{
    for (const SampleBuilding& b : SampleBuildingList()) {
        Preview(SamplePath(b.file));
        EXPECT_EQ(LotSize(), std::to_string(b.plotClass) + "x" + std::to_string(b.plotClass)) << b.file;
        EXPECT_NE(ShownImage(), nullptr) << b.file;
        EXPECT_EQ(mController->GetPreviewPath().Std(), SamplePath(b.file));
    }
}

TEST_F(ConverterPreviewTest, TheSameBuildingIsReadOnce)
{
    const std::string path = SamplePath(SampleBuildingList().back().file);
    Preview(path);
    ASSERT_NE(ShownImage(), nullptr);
    static_cast<cKXWinImage*>(Child(kPreviewImageID))->SetImage(nullptr);
    Child(kLotSizeTextID)->SetCaption(cWQString("-"));
    Preview(path);
    EXPECT_EQ(ShownImage(), nullptr);
    EXPECT_EQ(LotSize(), "-");
    // Clearing the details forgets it: the next preview reads it again.
    mController->ClearBuildingDetails(mDialog);
    Preview(path);
    EXPECT_NE(ShownImage(), nullptr);
}

// A preview is kept while its file is the one read: another file put in
// its place, or the file written again, is read again.
TEST_F(ConverterPreviewTest, AKeptPreviewIsNotUsedForAnotherFileOfItsPath)
{
    const std::string path = SamplePath("mix.bld");
    const std::string host = mFolder.Host("Buildings/mix.bld");
    std::filesystem::copy_file(mFolder.Host("Buildings/textured_class2.bld"), host);
    Preview(path);
    ASSERT_EQ(LotSize(), "2x2");
    std::filesystem::copy_file(mFolder.Host("Buildings/plain_class3.bld"), mFolder.Host("Buildings/mix3.bld"));
    std::filesystem::rename(mFolder.Host("Buildings/mix3.bld"), host);
    Preview(path);
    EXPECT_EQ(LotSize(), "3x3");
    // The same bytes written again: read again all the same.
    Child(kLotSizeTextID)->SetCaption(cWQString("-"));
    std::filesystem::last_write_time(host, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    Preview(path);
    EXPECT_EQ(LotSize(), "3x3");
}

TEST_F(ConverterPreviewTest, AnUnreadableBuildingClearsEveryDetail)
{
    Preview(SamplePath(SampleBuildingList().front().file));
    Type(kSecondTextFieldID, "A description");
    Type(kLandmarkNameFieldID, "Tower");
    ASSERT_TRUE(SaveEnabled());
    Preview(SamplePath("missing.bld"));
    EXPECT_EQ(LotSize(), "N/A");
    EXPECT_EQ(ShownImage(), nullptr);
    for (uint32_t id : {kFileNameFieldID, kLandmarkNameFieldID, kSecondTextFieldID})
        EXPECT_EQ(FieldText(id), "") << std::hex << id;
    EXPECT_TRUE(mController->GetLandmarkName() == "");
    EXPECT_TRUE(mController->GetSecondText() == "");
    EXPECT_TRUE(mController->GetTypedFileName() == "");
    EXPECT_TRUE(mController->GetPreviewPath() == "");
    EXPECT_FALSE(SaveEnabled());
}

TEST_F(ConverterPreviewTest, TheNameFieldSwitchesTheSaveButton)
{
    Type(kLandmarkNameFieldID, "Tower");
    EXPECT_TRUE(mController->GetLandmarkName() == "Tower");
    EXPECT_TRUE(mController->IsTextEdited());
    EXPECT_TRUE(SaveEnabled());
    Type(kLandmarkNameFieldID, "");
    EXPECT_FALSE(SaveEnabled());
    Type(kLandmarkNameFieldID, "x");
    EXPECT_TRUE(SaveEnabled());
    Type(kSecondTextFieldID, "Second");
    EXPECT_TRUE(mController->GetSecondText() == "Second");
}

TEST_F(ConverterPreviewTest, TypingAFileNameFollowsTheListedNames)
{
    // Names as the list shows them: without the extension.
    const std::string listed = SampleBuildingList().front().file.substr(0, SampleBuildingList().front().file.size() - 4);
    std::string upper = listed;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, listed);
    std::filesystem::create_directories(mFolder.Host("Buildings/Sub"));
    // The list learns of the folder when it is listed again.
    ASSERT_TRUE(mController->LoadFolderEntries(mDialog));
    struct Case {
        const char* what;
        std::string typed;
        bool enabled;
    };
    const Case cases[] = {
        {"a listed building", listed, true},
        {"other case", upper, false},
        {"a listed folder", "Sub", false},
        {"not listed", "nothing", false},
        {"emptied", "", false},
    };
    for (const Case& c : cases) {
        Type(kLandmarkNameFieldID, "before");
        Type(kFileNameFieldID, c.typed);
        EXPECT_EQ(SaveEnabled(), c.enabled) << c.what;
        if (c.typed.empty())
            continue;
        // The name follows the typed name; the path gets the extension.
        EXPECT_EQ(FieldText(kLandmarkNameFieldID), c.typed) << c.what;
        EXPECT_EQ(mController->GetBuildingPath().Std(), mController->GetCurrentFolder().Std() + c.typed + ".bld")
            << c.what;
    }
}

TEST_F(ConverterPreviewTest, EnterInTheFileNameFieldSavesWhenSaveIsOn)
{
    AnswerBoxes();
    // The build chose the first building: its name is in both fields.
    const std::string name = FieldText(kFileNameFieldID);
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(SaveEnabled());
    // The confirmation, declined.
    EXPECT_TRUE(mController->OnTextEnter(mDialog, kFileNameFieldID));
    EXPECT_EQ(mBoxCount, 1);
    EXPECT_EQ(Child(kLandmarkNameFieldID)->GetCaption(), name);
    // Save off: nothing runs.
    cConverterController::SetChildEnabled(mDialog, kConverterSaveButtonID, false);
    EXPECT_TRUE(mController->OnTextEnter(mDialog, kFileNameFieldID));
    EXPECT_EQ(mBoxCount, 1);
}

TEST_F(ConverterPreviewTest, EnterInTheFieldsKeepsTheirTexts)
{
    // An empty file name does nothing.
    Type(kFileNameFieldID, "");
    EXPECT_TRUE(mController->OnTextEnter(mDialog, kFileNameFieldID));
    Type(kSecondTextFieldID, "Words");
    EXPECT_TRUE(mController->OnTextEnter(mDialog, kSecondTextFieldID));
    EXPECT_TRUE(mController->GetSecondText() == "Words");
    EXPECT_TRUE(mController->OnTextEnter(mDialog, kLandmarkNameFieldID));
    EXPECT_FALSE(mController->OnTextEnter(mDialog, 0x77));
    EXPECT_FALSE(mController->OnTextChanged(mDialog, 0x77));
}

}  // namespace
