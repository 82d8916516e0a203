// The button row: image buttons side by side in the order of adding, the
// row sized to them, and only their clicks passed on to its parent.
#include <gtest/gtest.h>

#include <vector>

#include "app/editor/button_row_window.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "tests/app/editor_widget_fixture.h"
#include "windows/controls/win_btn.h"

namespace travonel_test {
namespace {

// Drives a button row inside the fixture's owner window. Strip builds the four-frame images,
// AddButton turns each into a child button, and LayoutRow must run before positions or the row's
// size mean anything. Clicks are checked at the far end: the button posts its notices, the message
// queue is processed, and whatever the row lets through lands in mNotes. The fixture keeps its own
// reference to each strip until TearDown, so an image outlives the test body that used it.
class cButtonRowTest : public cEditorWidgetTest {
protected:
    void SetUp() override
    {
        cEditorWidgetTest::SetUp();
        StartEditor();
    }
    void TearDown() override
    {
        // Gives back the reference each strip was created with, while the base fixture is still
        // up.
        for (cKXBuffer* image : mImages)
            image->Release();
        cEditorWidgetTest::TearDown();
    }
    // A strip of four frames, each width x height.
    cKXBuffer* Strip(int32_t width, int32_t height)
    {
        cKXBuffer* image = nullptr;
        EXPECT_TRUE(KXGetDisplaySystem()->CreateBuffer(&image));
        cKXPixelFormat format;
        KXGetDisplaySystem()->GetPixelFormat(&format);
        // The buffer is four frames wide and one high: Strip(24, 24) makes 96 x 24, and the button
        // made from it is 24 wide.
        EXPECT_TRUE(image->Init(static_cast<uint32_t>(4 * width), static_cast<uint32_t>(height), format, nullptr, 0, 0, 0));
        mImages.push_back(image);
        return image;
    }
    cButtonRowWindow* MakeRow(bool inOwner = true)
    {
        cButtonRowWindow* row = new cButtonRowWindow();
        if (inOwner) {
            EXPECT_TRUE(mOwner->AddChild(row));
        }
        return row;
    }
    cKXWinBtnInterface* Button(cKXWin* row, uint32_t id)
    {
        void* out = nullptr;
        if (!row->QueryChild(id, kKXIIDWinBtn, &out))
            return nullptr;
        auto* button = static_cast<cKXWinBtnInterface*>(out);
        // QueryChild hands out a reference. Dropping it here keeps callers free of cleanup, but
        // the pointer is valid only as long as the row keeps the child.
        button->Release();  // the row holds it
        return button;
    }
    std::vector<cKXBuffer*> mImages;
};

TEST_F(cButtonRowTest, ButtonsStandSideBySideAtTheTop)
{
    cButtonRowWindow* row = MakeRow();
    const cWQString tip("Tip");
    EXPECT_TRUE(row->AddButton(11, Strip(24, 24), tip));
    EXPECT_TRUE(row->AddButton(12, Strip(32, 24), tip));
    EXPECT_TRUE(row->AddButton(13, Strip(24, 30), tip));
    EXPECT_TRUE(row->LayoutRow());
    struct cPlace {
        uint32_t id;
        int32_t x, width, height;
    };
    // Each x is the sum of the widths before it: 0, then 24, then 24 + 32 = 56. The row ends at 56
    // + 24 = 80 and takes the tallest button's height, 30.
    for (const cPlace p : {cPlace{11, 0, 24, 24}, cPlace{12, 24, 32, 24}, cPlace{13, 56, 24, 30}}) {
        cKXWin* w = row->FindChild(p.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetLeft(), p.x) << p.id;
        EXPECT_EQ(w->GetTop(), 0) << p.id;
        EXPECT_EQ(w->GetWidth(), p.width) << p.id;
        EXPECT_EQ(w->GetHeight(), p.height) << p.id;
        EXPECT_FALSE(w->IsFlagSet(kKXWinFlagZOrder));
    }
    EXPECT_EQ(row->GetWidth(), 80);
    EXPECT_EQ(row->GetHeight(), 30);
    // The children keep the order of adding.
    std::vector<uint32_t> ids;
    for (cKXWin* c : row->GetChildren())
        ids.push_back(c->GetID());
    EXPECT_EQ(ids, (std::vector<uint32_t>{11, 12, 13}));

    // Collapsing moves nothing and leaves the row 0 x 0.
    EXPECT_TRUE(row->CollapseLayout());
    EXPECT_EQ(row->GetWidth(), 0);
    EXPECT_EQ(row->GetHeight(), 0);
    EXPECT_EQ(row->FindChild(13)->GetLeft(), 56);
}

TEST_F(cButtonRowTest, AButtonShowsItsTipAndNoCaption)
{
    cButtonRowWindow* row = MakeRow();
    ASSERT_TRUE(row->AddButton(11, Strip(24, 24), cWQString("Rotate")));
    cKXWinBtnInterface* button = Button(row, 11);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->TestState(kKXBtnTip));
    EXPECT_FALSE(button->TestState(kKXBtnCaptionShown));
    uint32_t flags = 0;
    button->GetTipFlags(&flags);
    EXPECT_EQ(flags, 0x1000000u);
    EXPECT_EQ(button->GetDrawStyle(), 3u);
    cWQString text;
    button->GetTipText(text);
    EXPECT_STREQ(text.CStr(), "Rotate");
}

TEST_F(cButtonRowTest, AnEmptyRowAndANullImage)
{
    cButtonRowWindow* row = MakeRow();
    // A size other than zero first, so that the 0 x 0 below can only come from LayoutRow.
    row->SetSize(50, 50);
    EXPECT_FALSE(row->AddButton(11, nullptr, cWQString("")));
    EXPECT_EQ(row->GetChildCount(), 0u);
    EXPECT_TRUE(row->LayoutRow());
    EXPECT_EQ(row->GetWidth(), 0);
    EXPECT_EQ(row->GetHeight(), 0);
}

TEST_F(cButtonRowTest, OnlyClicksReachTheParent)
{
    cButtonRowWindow* row = MakeRow();
    ASSERT_TRUE(row->AddButton(11, Strip(24, 24), cWQString("")));
    row->LayoutRow();
    mNotes.clear();
    Button(row, 11)->Click(0);
    // The click's notices are posted, so mNotes stays empty until the queue is run.
    mMgr->ProcessPostedMessages();
    // The click with the window pointer (0x10) stops at the row.
    ASSERT_EQ(mNotes.size(), 1u);
    EXPECT_EQ(mNotes[0].param1, kKXWinNotifyBtnClick);
    EXPECT_EQ(mNotes[0].param2, 11u);
    mNotes.clear();
    EXPECT_FALSE(row->DoMessage({kKXWinMsgNotify, kKXWinNotifyBtnToggled, 11, 0}));
    EXPECT_TRUE(mNotes.empty());
}

TEST_F(cButtonRowTest, WithoutParentAClickIsTheRowsOwn)
{
    cButtonRowWindow* row = MakeRow(false);
    // No parent holds this row, so the test takes a reference of its own and the Release at the
    // end lets the row go.
    row->AddRef();
    EXPECT_FALSE(row->DoMessage({kKXWinMsgNotify, kKXWinNotifyBtnClick, 11, 0}));
    row->Release();
}

}  // namespace
}  // namespace travonel_test
