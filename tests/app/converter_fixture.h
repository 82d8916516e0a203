#pragma once
// The converter program started headless on a game folder of the test's,
// with the sample buildings in the game's sibling Buildings folder and a
// segment of game strings the test fills and one drawn font for every style
// font the dialog asks for; the converter dialog is built by
// adding it to the root window, as the modal run does.

#include <gtest/gtest.h>

#include <string>

#include "app/converter_app.h"
#include "app/converter_controller.h"
#include "foundation/byte_order.h"
#include "graphics/scalable_font.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "resources/string_resource.h"
#include "tests/app/program_fixture.h"
#include "tests/resources/resource_support.h"
#include "tests/support/synthetic_glyphs.h"
#include "tools/sample_buildings.h"
#include "windows/win.h"
#include "windows/win_mgr.h"
#include "windows/win_style.h"

namespace travonel_test {

class cConverterBuildTest : public cConverterProgramTest {
protected:
    void SetUp() override
    {
        cConverterProgramTest::SetUp();
        MakeGameFolder();
        std::string error;
        ASSERT_TRUE(WriteSampleBuildings(mFolder.Host(""), &error)) << error;
        ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
        mApp = dynamic_cast<cConverterApp*>(KXGetFrameWork()->GetApp()->GetObjectStart());
        ASSERT_NE(mApp, nullptr);
        mController = mApp->GetController();
        ASSERT_NE(mController, nullptr);
        mRoot = KXGetWinMgr()->GetRootWindow();
        ASSERT_NE(mRoot, nullptr);
        // The frame window goes, and with it its start message, which would
        // run the application's own dialog.
        mApp->DestroyFrameWindow();
        plat::ClearMessageQueue();
        mStrings = new cTestSegment;
        GetResourceManager()->AddSegment(mStrings);
        // The test's game has no font files.
        mFace.SetAllWidths(kAdvance);
        mFont = new cKXScalableFont(0, 12, 0, mRoot->RGBToNative(255, 255, 255));
        mFont->AddRef();
        ASSERT_TRUE(mFont->Init());
        for (uint32_t id : {0u, 1u, 15u, 17u, 1020u})
            KXGetWinStyle()->SetFont(id, mFont);
    }

    void TearDown() override
    {
        if (mDialog != nullptr) {
            mRoot->RemoveChild(mDialog);
            mDialog->Shutdown();
            mDialog->Release();
        }
        if (KXGetFrameWork() != nullptr && mApp != nullptr)
            KXFrameWorkShutdown();
        if (mFont != nullptr)
            mFont->Release();
        cConverterProgramTest::TearDown();
    }

    // A game string the dialog reads.
    void PutString(uint32_t group, uint32_t instance, const std::string& text)
    {
        std::vector<uint8_t> bytes(4);
        KXStoreLE32(bytes.data(), static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        mStrings->Put({kKXResTypeString, group, instance}, std::move(bytes));
    }

    // The dialog as the application makes it, built by joining the root.
    cKXWin* Build()
    {
        EXPECT_TRUE(mController->CreateDialogWindow(&mDialog));
        if (mDialog == nullptr)
            return nullptr;
        EXPECT_TRUE(mRoot->AddChild(mDialog));
        return mDialog;
    }

    // Every message box is answered with Escape (its last button) and
    // counted.
    void AnswerBoxes()
    {
        OnEachTick([this] {
            cKXWinMgr* manager = KXGetWinMgr();
            cKXWin* modal = manager != nullptr ? manager->GetModalWindow() : nullptr;
            if (modal == nullptr || modal == mDialog)
                return;
            if (modal != mLastBox) {
                mLastBox = modal;
                ++mBoxCount;
            }
            manager->SendWindowMessage(modal, kKXWinMsgKeyDown, 0x1B, 0, 0);
        });
    }

    cKXWin* Child(uint32_t id) { return mDialog != nullptr ? mDialog->FindChild(id) : nullptr; }

    // Program path of a sample building.
    std::string SamplePath(const std::string& file) { return mFolder.Windows("Buildings") + "\\" + file; }

    static constexpr int32_t kAdvance = 6;

    cSyntheticFace mFace;
    cSyntheticGlyphs mGlyphs{mFace};
    cKXScalableFont* mFont = nullptr;
    cConverterApp* mApp = nullptr;
    cConverterController* mController = nullptr;
    cKXWin* mRoot = nullptr;
    cKXWin* mDialog = nullptr;
    cTestSegment* mStrings = nullptr;  // the resource manager holds it
    cKXWin* mLastBox = nullptr;
    int mBoxCount = 0;
};

}  // namespace travonel_test
