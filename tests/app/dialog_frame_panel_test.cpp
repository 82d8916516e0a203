// The handler dialog's caption strip in the running program: its buttons
// from the game's picture, the caption cut to the room left of them, the
// button flags passed on from the dialog.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog_frame_panel.h"
#include "app/handler_dialog.h"
#include "building/files/segment_record.h"
#include "foundation/files/byte_order.h"
#include "foundation/com/com_library.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/kinds/image_resource.h"
#include "tests/app/program_fixture.h"
#include "tests/support/font_files.h"
#include "windows/controls/win_btn.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"
#include "graphics/text/font.h"

namespace {

// A 24-bit BMP file of one colour.
std::vector<uint8_t> SolidBmp(int32_t width, int32_t height)
{
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    std::vector<uint8_t> out(54 + size_t(stride) * height, 0x80);
    out[0] = 'B';
    out[1] = 'M';
    KXStoreLE32(out.data() + 2, uint32_t(out.size()));
    KXStoreLE32(out.data() + 6, 0);
    KXStoreLE32(out.data() + 10, 54);
    KXStoreLE32(out.data() + 14, 40);
    KXStoreLE32(out.data() + 18, uint32_t(width));
    KXStoreLE32(out.data() + 22, uint32_t(height));
    KXStoreLE16(out.data() + 26, 1);
    KXStoreLE16(out.data() + 28, 24);
    KXStoreLE32(out.data() + 30, 0);
    KXStoreLE32(out.data() + 34, stride * uint32_t(height));
    for (size_t i = 38; i < 54; ++i)
        out[i] = 0;
    return out;
}

class cPassiveHandler : public cHandlerDialogLoader {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (out == nullptr || iid != kKXIIDWinLoader)
            return false;
        *out = this;
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override { return --mRefs; }
    bool DoMessage(cKXWin*, uint32_t type, uintptr_t, uintptr_t, uintptr_t) override
    {
        return type == kMsgHandlerDialogBuild;
    }
    uint32_t mRefs = 0;
};

class FramePanelTest : public travonel_test::cConverterProgramTest {
protected:
    void SetUp() override
    {
        cConverterProgramTest::SetUp();
        // The caption font: every character two pixels wide.
        std::filesystem::create_directories(mFolder.Host("Game/Res/Text/English"));
        mFolder.Write("Game/Res/Text/English/system9.fbf",
                      travonel_test::WriteGlyphSheetFile(travonel_test::MakeCellSheet(2, 2, 2, 0, 1, nullptr)));
        // The game's interface file with the caption buttons' picture: four
        // strips of 16 x 8, each four frames of 4 x 8.
        std::filesystem::create_directories(mFolder.Host("Game/Res/UI/Shared"));
        cKXDBSegmentIndexedFile* file = new cKXDBSegmentIndexedFile();
        file->AddRef();
        ASSERT_TRUE(file->CreateFile(cWQString(mFolder.Windows("Game/Res/UI/Shared/SYS.ixf"))));
        {
            cSegmentRecord record(file, cKXResKey{kORBResTypeBuffer, kFrameButtonsGroup, kFrameButtonsInstance},
                                  cSegmentRecord::Mode::kCreate);
            ASSERT_TRUE(record);
            const std::vector<uint8_t> bmp = SolidBmp(16, 32);
            ASSERT_TRUE(record->WriteU8Array(bmp.data(), uint32_t(bmp.size())));
            ASSERT_TRUE(record.Commit());
        }
        file->Shutdown();
        file->Release();
        MakeGameFolder();
        ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
        mStarted = true;
    }
    void TearDown() override
    {
        // The dialog goes before the program gives its fonts back, as the
        // program's own dialogs do: a font given back later is not taken.
        if (mDialog != nullptr)
            KXGetWinMgr()->GetRootWindow()->DestroyChild(mDialog);
        if (mStarted)
            KXFrameWorkShutdown();
        cConverterProgramTest::TearDown();
    }

    cHandlerDialog* Dialog(const char* caption, uint32_t flagsOn = 0)
    {
        void* p = nullptr;
        EXPECT_TRUE(KXGetCOMLibrary()->GetClassObject(kCLSIDHandlerDialog, kIIDHandlerDialog, &p));
        cHandlerDialogInterface* face = static_cast<cHandlerDialogInterface*>(p);
        for (uint32_t bit = 1; bit != 0; bit <<= 1)
            if ((flagsOn & bit) != 0)
                face->SetStyleFlag(bit, true);
        face->SetHandler(&mHandler);
        cHandlerDialog* dialog = static_cast<cHandlerDialog*>(face->GetWindow());
        dialog->SetCaption(cWQString(caption));
        dialog->SetAreaRect(cKXRect{98, 76, 98 + 603, 76 + 448});
        EXPECT_TRUE(KXGetWinMgr()->GetRootWindow()->AddChild(dialog));
        // The root holds it now.
        face->Release();
        mDialog = dialog;
        return dialog;
    }

    cPassiveHandler mHandler;
    cKXWin* mDialog = nullptr;  // the root's
    bool mStarted = false;
};

TEST_F(FramePanelTest, ThePanelSitsInTheFrameWithTheCloseButtonAtItsRight)
{
    cHandlerDialog* dialog = Dialog("Domivex to Travonel");
    cDialogFramePanel* panel = dialog->GetFramePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetID(), kFramePanelID);
    EXPECT_EQ(panel->GetShape(), 5);
    // Left and right from the frame; the height the larger of the font's
    // line plus 8 and the button plus 2.
    EXPECT_EQ(*panel->GetAreaRect(), (cKXRect{4, 4, 599, 14}));
    EXPECT_EQ(dialog->GetMinWidth(), 136);
    EXPECT_EQ(dialog->GetMinHeight(), 18);
    cKXWinBtnInterface* close = panel->GetButton(kFrameCloseButtonID);
    ASSERT_NE(close, nullptr);
    cKXWin* button = close->GetWindow();
    EXPECT_TRUE(button->IsVisible());
    EXPECT_EQ(button->GetRight(), 595 - 4);
    EXPECT_EQ(button->GetOwner(), dialog);
    EXPECT_FALSE(panel->GetButton(kFrameSecondButtonID)->GetWindow()->IsVisible());
    EXPECT_EQ(panel->GetShownText(), "Domivex to Travonel");
    // The client area starts below the panel.
    cKXRect client;
    dialog->GetFrameRect(&client);
    EXPECT_EQ(client.top, 18);
}

TEST_F(FramePanelTest, ALongCaptionEndsInTheEllipsisBeforeTheButtons)
{
    const std::string caption(400, 'w');
    cHandlerDialog* dialog = Dialog(caption.c_str());
    cDialogFramePanel* panel = dialog->GetFramePanel();
    ASSERT_NE(panel, nullptr);
    const int32_t room = panel->GetTextRightLimit() - 4;
    const std::string shown = panel->GetShownText().Std();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    // The cut text and the ellipsis fit the room; one character more would not.
    cKXFont* font = KXGetWinStyle()->GetFont(0);
    ASSERT_NE(font, nullptr);
    const std::string cut = shown.substr(0, shown.size() - 3);
    EXPECT_LE(font->CountFitChars(cut.data(), uint32_t(cut.size()), room - font->GetTextWidth("...", 3)), cut.size());
    EXPECT_EQ(font->CountFitChars(caption.data(), uint32_t(caption.size()), room - font->GetTextWidth("...", 3)),
              cut.size());
    EXPECT_LT(cut.size(), caption.size());
    // One character always shows whole.
    dialog->SetCaption(cWQString("Q"));
    EXPECT_EQ(panel->GetShownText(), "Q");
}

TEST_F(FramePanelTest, HidingTheCloseButtonWidensTheRoomAndFlagsFollowTheDialog)
{
    cHandlerDialog* dialog = Dialog("Title", kDialogCloseDisabled | kDialogSecondButton);
    cDialogFramePanel* panel = dialog->GetFramePanel();
    ASSERT_NE(panel, nullptr);
    cKXWin* close = panel->GetButton(kFrameCloseButtonID)->GetWindow();
    cKXWin* second = panel->GetButton(kFrameSecondButtonID)->GetWindow();
    EXPECT_FALSE(close->IsEnabled());
    EXPECT_TRUE(second->IsVisible());
    // Close at the right edge, the second button left of it.
    EXPECT_EQ(second->GetRight(), close->GetLeft());
    const int32_t before = panel->GetTextRightLimit();
    dialog->SetStyleFlag(kDialogCloseButton, false);
    EXPECT_FALSE(close->IsVisible());
    EXPECT_EQ(second->GetRight(), 595 - 4);
    EXPECT_GT(panel->GetTextRightLimit(), before);
    dialog->SetStyleFlag(kDialogCloseDisabled, false);
    EXPECT_TRUE(close->IsEnabled());
    dialog->SetStyleFlag(kDialogCloseDisabled, true);
    EXPECT_FALSE(close->IsEnabled());
}

TEST_F(FramePanelTest, RemovingThePanelGivesTheFrameBack)
{
    cHandlerDialog* dialog = Dialog("Title");
    ASSERT_NE(dialog->GetFramePanel(), nullptr);
    dialog->SetStyleFlag(kDialogNoFramePanel, true);
    EXPECT_EQ(dialog->GetFramePanel(), nullptr);
    EXPECT_EQ(dialog->FindChild(kFramePanelID), nullptr);
    cKXRect client;
    dialog->GetFrameRect(&client);
    EXPECT_EQ(client.top, 4);
    EXPECT_EQ(dialog->GetMinWidth(), 8);
}

}  // namespace
