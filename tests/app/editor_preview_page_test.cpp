// The preview page: its dialog, the preview window and the four buttons over
// it, their clicks as requests for the construct view, and the view's
// broadcasts passed on to the preview.
#include <gtest/gtest.h>

#include <vector>

#include "app/converter_director.h"
#include "app/editor/building_preview_window.h"
#include "app/editor/preview_page_handler.h"
#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "foundation/com/service_accessors.h"
#include "tests/app/editor_widget_fixture.h"
#include "windows/core/win_messages.h"

namespace travonel_test {
namespace {

// The model that SourceModel answers, null for none. The page takes its source as a plain
// function, which cannot reach the fixture's members, hence the global. It holds one reference,
// released in TearDown.
cBlockModel* gSourceModel = nullptr;
cBlockModel* SourceModel() { return gSourceModel; }

// Builds the page in an owner window and watches both directions of its traffic: mQueued collects
// the requests that button clicks send, and Broadcast plays the construct view, whose messages
// should end up in the preview's state. Open must come before anything that needs the dialog or
// the preview.
class cPreviewPageTest : public cEditorWidgetTest {
protected:
    void SetUp() override
    {
        cEditorWidgetTest::SetUp();
        // A static initialiser runs once per process, so the director is added a single time
        // however many tests use the fixture.
        static const bool sAdded = (GetAppCOMDirector()->AddDirector(GetConverterCOMDirector()), true);
        (void)sAdded;
        // The zoom-in request is given to StartEditor and the other three are added here, so that
        // TakeQueued sees all four.
        StartEditor(kMsgConstructZoomIn);
        mServer->AddTarget(&mQueued, kMsgConstructZoomOut);
        mServer->AddTarget(&mQueued, kMsgConstructTurnModelNeg);
        mServer->AddTarget(&mQueued, kMsgConstructTurnModelPos);
        mHandler = new cTabPageHandlerB();
        mHandler->AddRef();
    }
    void TearDown() override
    {
        if (mDialog != nullptr) {
            mOwner->DestroyChild(mDialog);
            mDialog->Release();
        }
        mHandler->Release();
        // The source is static and would outlast the test. It is cleared before the model is
        // released, so that it cannot hand out a dead one.
        cTabPageHandlerB::SetModelSource(nullptr);
        if (gSourceModel != nullptr)
            gSourceModel->Release();
        gSourceModel = nullptr;
        cEditorWidgetTest::TearDown();
    }
    // The page built in the owner window.
    void Open()
    {
        ASSERT_TRUE(mHandler->CreatePageDialog(&mDialog));
        ASSERT_TRUE(mOwner->AddChild(mDialog));
        ASSERT_TRUE(mHandler->IsBuilt());
    }
    // Queues the message and processes the queue at once. Delivery is over on return, which is why
    // the tests can pass the addresses of their locals.
    void Broadcast(uint32_t type, uintptr_t p1 = 0, uintptr_t p2 = 0, uintptr_t p3 = 0)
    {
        mServer->QueueMessage(cKXMessage{type, p1, p2, p3}, false);
        mServer->ProcessMessages(0);
    }
    cTabPageHandlerB* mHandler = nullptr;
    cKXWin* mDialog = nullptr;
};

TEST_F(cPreviewPageTest, DialogWithoutBackgroundIsTwoHundredSquareWithoutLimits)
{
    EXPECT_FALSE(mHandler->CreatePageDialog(nullptr));
    Open();
    EXPECT_EQ(mDialog->GetWidth(), 200);
    EXPECT_EQ(mDialog->GetHeight(), 200);
    int32_t limits[4] = {};
    // The page sets no limits of its own, whether or not an array is given.
    EXPECT_FALSE(mHandler->GetSizeLimits(mDialog, limits));
    EXPECT_FALSE(mHandler->GetSizeLimits(mDialog, nullptr));
    EXPECT_FALSE(mHandler->DoMessage(mDialog, kMsgHandlerDialogGetSizeLimits, 0, 0, 0));
}

TEST_F(cPreviewPageTest, BuildPlacesThePreviewAndTheFourButtonsOnce)
{
    Open();
    cKXWin* preview = mDialog->FindChild(kBuildingPreviewWindowID);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview, mHandler->GetPreview());
    // A square of 171 each way: 188 - 17 and 187 - 16.
    EXPECT_EQ(*preview->GetAreaRect(), (cKXRect{17, 16, 188, 187}));
    struct Place {
        uint32_t id;
        int32_t x, y;
    };
    for (const Place p : {Place{kPreviewZoomInButtonID, 25, 143}, Place{kPreviewRotateMinusButtonID, 53, 158},
                          Place{kPreviewRotatePlusButtonID, 124, 158}, Place{kPreviewZoomOutButtonID, 152, 144}}) {
        cKXWin* button = mDialog->FindChild(p.id);
        ASSERT_NE(button, nullptr) << std::hex << p.id;
        EXPECT_EQ(button->GetLeft(), p.x);
        EXPECT_EQ(button->GetTop(), p.y);
    }
    // A second build message is accepted but must not create the children again.
    const uint32_t children = mDialog->GetChildCount();
    EXPECT_TRUE(mHandler->DoMessage(mDialog, kMsgHandlerDialogBuild, 0, 0, 0));
    EXPECT_EQ(mDialog->GetChildCount(), children);
}

TEST_F(cPreviewPageTest, ButtonClicksBecomeRequestsForTheView)
{
    Open();
    // Empties the queue of whatever opening the page left there, so that each click below can be
    // held to exactly one request.
    TakeQueued();
    struct Case {
        uint32_t sender, request;
    };
    for (const Case c : {Case{kPreviewZoomInButtonID, kMsgConstructZoomIn}, Case{kPreviewZoomOutButtonID, kMsgConstructZoomOut},
                         Case{kPreviewRotateMinusButtonID, kMsgConstructTurnModelNeg},
                         Case{kPreviewRotatePlusButtonID, kMsgConstructTurnModelPos}}) {
        EXPECT_TRUE(mHandler->DoMessage(mDialog, kKXWinMsgNotify, kKXWinNotifyBtnClick, c.sender, 0));
        const std::vector<cKXMessage> sent = TakeQueued();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], (cKXMessage{c.request, 0, 0, 0}));
    }
    // Other senders and other codes are not consumed.
    EXPECT_FALSE(mHandler->DoMessage(mDialog, kKXWinMsgNotify, kKXWinNotifyBtnClick, kBuildingPreviewWindowID, 0));
    // The sender is a real button, but the code is not a click.
    EXPECT_FALSE(mHandler->DoMessage(mDialog, kKXWinMsgNotify, 2, kPreviewZoomInButtonID, 0));
    EXPECT_TRUE(TakeQueued().empty());
}

TEST_F(cPreviewPageTest, BroadcastsOfTheViewReachThePreview)
{
    Open();
    cBuildingPreviewWindow* preview = mHandler->GetPreview();
    // No model source: a model change shows nothing.
    Broadcast(kMsgConstructModelChanged);
    EXPECT_EQ(preview->GetModel(), nullptr);
    gSourceModel = new cBlockModel(KXGetDisplaySystem());
    gSourceModel->AddRef();
    ASSERT_TRUE(gSourceModel->Resize(16, 32));
    cTabPageHandlerB::SetModelSource(&SourceModel);
    Broadcast(kMsgConstructModelChanged);
    // The preview shows the very model of the source, not a copy.
    EXPECT_EQ(preview->GetModel(), gSourceModel);

    // Drawing clears the flags left by the model change; otherwise the exact comparison after the
    // cursor move would fail.
    preview->Draw();
    // Only the low bits count as the level: 0x104 arrives as 4.
    Broadcast(kMsgConstructZoomChanged, 0x104);
    EXPECT_EQ(preview->mZoomLevel, 4);
    const GridPos cursor{3, 4, 5};
    Broadcast(kMsgConstructCursorMoved, reinterpret_cast<uintptr_t>(&cursor));
    EXPECT_EQ(preview->mSlicePoint, cursor);
    EXPECT_EQ(preview->GetRedrawFlags(), kPreviewPresent);
    const GridBox box{1, 2, 3, 4, 5, 6};
    Broadcast(kMsgConstructViewBoxChanged, reinterpret_cast<uintptr_t>(&box));
    EXPECT_EQ(preview->mViewBox.sizeZ, 6);
    // Tested by mask, as the present flag of the cursor move may still be set.
    EXPECT_NE(preview->GetRedrawFlags() & kPreviewOverlay, 0u);
    const cKXPoint point{7, 8};
    const cKXRect rect{-10, -20, 30, 40};
    Broadcast(kMsgConstructAnchorChanged, reinterpret_cast<uintptr_t>(&point), reinterpret_cast<uintptr_t>(&rect));
    EXPECT_EQ(preview->mViewPoint, point);
    EXPECT_EQ(preview->mViewRect, rect);
    // A forwarded message carries the inner message in its second parameter and that one's value
    // in the third. The view mode reaches the preview, while the tool message after it leaves the
    // mode at 3.
    Broadcast(kMsgConstructForward, 0, kMsgConstructSetViewMode, 3);
    EXPECT_EQ(preview->mMode, 3);
    Broadcast(kMsgConstructForward, 0, kMsgConstructSetTool, 1);
    EXPECT_EQ(preview->mMode, 3);
    // Draws again so that the rerender flag can only come from the edit.
    preview->Draw();
    Broadcast(kMsgConstructModelEdited);
    EXPECT_NE(preview->GetRedrawFlags() & kPreviewRerender, 0u);
}

TEST_F(cPreviewPageTest, DestroyLetsThePreviewGoAndStopsListening)
{
    Open();
    mOwner->DestroyChild(mDialog);
    mDialog->Release();
    // The dialog is already released; the null keeps TearDown from doing it twice. The handler
    // itself lives on, so its state can still be asked.
    mDialog = nullptr;
    EXPECT_FALSE(mHandler->IsBuilt());
    EXPECT_EQ(mHandler->GetPreview(), nullptr);
    Broadcast(kMsgConstructZoomChanged, 3);  // nobody to receive it, nothing breaks
}

}  // namespace
}  // namespace travonel_test
