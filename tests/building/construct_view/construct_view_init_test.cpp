// The construct view's Init in a running framework: the key map of the
// resource manager becomes the view's accelerator table, so that a key
// press reaches the view as a command; the image library comes from the
// conversion component.
#include <gtest/gtest.h>

#include <string>

#include "building/conversion/converter_core.h"
#include "foundation/com/com_director.h"
#include "foundation/runtime/message_server.h"
#include "resources/kinds/keymap_resource.h"
#include "resources/resource_manager.h"
#include "tests/building/construct_view_support.h"
#include "tests/resources/resource_support.h"
#include "tests/support/framework_fixture.h"
#include "windows/core/accel_table.h"
#include "windows/core/win_messages.h"

namespace travonel_test {
namespace {

cKXInterface* MakeKeyMapLoader()
{
    return static_cast<cKXMainInterface*>(new cKXKeyMapLoader());
}

cKXInterface* MakeAccelTable()
{
    return new cKXAccelTable();
}

constexpr cKXResKey kKeyMapKey{kKXResTypeKeyMap, kKXAccelKeyMapGroup, kKXAccelKeyMapInstance};

class ConstructInitTest : public cConstructViewTest {
protected:
    // Runs body in a framework with a message server and a resource manager
    // whose one segment holds the key map text, when there is one.
    void InFramework(const std::string* keyMap, const std::function<void()>& body)
    {
        GetAppCOMDirector()->AddClass(kKXCLSIDKeyMapLoader, &MakeKeyMapLoader, 0);
        GetAppCOMDirector()->AddClass(kKXCLSIDAccelTable, &MakeAccelTable, 0);
        auto* manager = new cKXResourceManager;
        bool ran = false;
        cFrameworkTest test([&](cTestApp& app) {
            app.mAddSystems = [&](cTestApp& a) {
                a.AddSystem(manager);
                a.AddSystem(new cKXMessageServer());
            };
            app.mRun = [&] {
                EXPECT_TRUE(manager->RegisterLoader(kKXCLSIDKeyMapLoader, kKXResTypeKeyMap));
                auto* segment = new cTestSegment;
                if (keyMap != nullptr)
                    segment->Put(kKeyMapKey, std::vector<uint8_t>(keyMap->begin(), keyMap->end()));
                manager->AddSegment(segment);
                body();
                ran = true;
                return true;
            };
        });
        EXPECT_EQ(test.Run(""), 0);
        EXPECT_TRUE(ran);
        delete manager;
    }
    // The view on the screen: a model attached, registered with the server.
    void Attach()
    {
        mView->SetArea(0, 0, 320, 240);
        ASSERT_TRUE(mView->SetModel(Model(16, 28)));
    }
    bool Key(uint32_t key, uint32_t modifiers)
    {
        return mView->DoMessage(cKXMessage{kKXWinMsgKeyDown, key, modifiers, 0});
    }
};

TEST_F(ConstructInitTest, TheKeyMapBecomesTheAcceleratorTable)
{
    // Control+P and Shift+P toggle the plot image (command 0x73); P alone
    // is bound to a command the view does not know.
    const std::string text = "1 0 0 80 = " + std::to_string(kMsgConstructCommand) + " 115 0 0\r" +
                             "0 0 1 80 = " + std::to_string(kMsgConstructCommand) + " 115 0 0\r" +
                             "0 0 0 80 = " + std::to_string(kMsgConstructCommand) + " 4095 0 0\r";
    InFramework(&text, [&] {
        Attach();
        ASSERT_TRUE(mView->Init());
        cKXAccelTable* table = mView->GetAccelerators();
        ASSERT_NE(table, nullptr);
        EXPECT_TRUE(table->IsLoaded());
        EXPECT_EQ(table->GetCount(), 3u);
        ASSERT_TRUE(mView->IsPlotImageShown());
        EXPECT_TRUE(Key(0x50, 2));
        EXPECT_FALSE(mView->IsPlotImageShown());
        EXPECT_TRUE(Key(0x50, 1));
        EXPECT_TRUE(mView->IsPlotImageShown());
        // A bound key is handled even when the view does nothing with it.
        EXPECT_TRUE(Key(0x50, 0));
        EXPECT_TRUE(mView->IsPlotImageShown());
        // Unbound keys and repeats go on unhandled.
        EXPECT_FALSE(Key(0x51, 2));
        EXPECT_FALSE(Key(0x50, 2 | 0x40000000));
        EXPECT_TRUE(mView->IsPlotImageShown());
        // A second Init keeps the table it has.
        EXPECT_TRUE(mView->Init());
        EXPECT_EQ(mView->GetAccelerators(), table);
        mView->Shutdown();
    });
}

TEST_F(ConstructInitTest, WithoutAKeyMapTheViewHasNoTable)
{
    InFramework(nullptr, [&] {
        Attach();
        ASSERT_TRUE(mView->Init());
        EXPECT_EQ(mView->GetAccelerators(), nullptr);
        EXPECT_FALSE(Key(0x50, 2));
        mView->Shutdown();
    });
}

TEST_F(ConstructInitTest, OnTheScreenTheViewHearsEachOfItsTypesOnce)
{
    InFramework(nullptr, [&] {
        auto* server = dynamic_cast<cKXMessageServer*>(KXGetMessageServer());
        ASSERT_NE(server, nullptr);
        Attach();
        // A second model: no type is taken twice.
        ASSERT_TRUE(mView->SetModel(Model(16, 28)));
        for (uint32_t type :
             {kMsgConstructCommand, kMsgConstructZoomIn, kMsgConstructZoomOut, kMsgConstructTurnModelNeg,
              kMsgConstructTurnModelPos, kMsgConstructSetTool, kMsgConstructSetImage, kMsgConstructSetBrush,
              kMsgConstructPan, kMsgConstructTurnViewNeg, kMsgConstructTurnViewPos, kMsgConstructForward,
              kMsgConstructModelChanged, kMsgConstructModelEdited, 0x63CC69AEu, 0x63CC69AFu,
              kMsgConstructViewBoxChanged})
            EXPECT_EQ(server->TargetCount(type), 1u) << std::hex << type;
        // What the editor's windows relay reaches it: the edit mode, then the tool.
        ASSERT_EQ(mView->GetViewMode(), 4);
        server->QueueMessage({kMsgConstructForward, kKXWinMsgNotify, kMsgConstructSetViewMode, 0}, false);
        server->QueueMessage({kMsgConstructForward, kKXWinMsgNotify, kMsgConstructSetTool, 6}, false);
        server->ProcessMessages(0);
        EXPECT_EQ(mView->GetViewMode(), 0);
        EXPECT_EQ(mView->GetTool(), 6);
        mView->Shutdown();
        for (uint32_t type : {kMsgConstructForward, kMsgConstructZoomIn})
            EXPECT_EQ(server->TargetCount(type), 0u) << std::hex << type;
    });
}

TEST_F(ConstructInitTest, TheImageLibraryIsTheComponents)
{
    ASSERT_TRUE(mView->Init());
    EXPECT_EQ(mView->GetViewImageLibrary(), nullptr);  // no component yet
    mView->Shutdown();
    ASSERT_TRUE(GetConverterCore().Init());
    cImageLibrary* library = GetImageLibrary();
    ASSERT_NE(library, nullptr);
    cConstructView* view = new cConstructView(mDisplay);
    view->AddRef();
    ASSERT_TRUE(view->Init());
    EXPECT_EQ(view->GetViewImageLibrary(), library);
    view->Shutdown();
    EXPECT_EQ(view->Release(), 0u);
    GetConverterCore().Shutdown();
}

}  // namespace
}  // namespace travonel_test
