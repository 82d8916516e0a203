// The converter program's start-up and end, driven through the framework
// headless: the game found or not in the registry, its settings file, the
// frame window, the quit at the end.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/converter_app.h"
#include "app/converter_controller.h"
#include "app/converter_director.h"
#include "app/frame_window.h"
#include "app/game_folder.h"
#include "app/timed_popup.h"
#include "foundation/com/framework.h"
#include "foundation/com/framework_w95.h"
#include "foundation/files/directory.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "platform/host/keyboard.h"
#include "platform/host/message_box.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "tests/app/program_fixture.h"
#include "tests/support/scoped_code_page.h"
#include "windows/core/win.h"
#include "foundation/com/dir_manager.h"
#include "foundation/com/service_accessors.h"
#include "resources/store/db_segment.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "windows/core/win_mgr.h"

namespace {

using StartupTest = travonel_test::cConverterProgramTest;

TEST_F(StartupTest, WithoutTheGameOnlyTheBoxShowsAndStartUpFails)
{
    struct Case {
        const char* what;
        std::string registry;
    };
    std::filesystem::create_directories(mFolder.Host("Game"));
    const Case cases[] = {
        {"no value", ""},
        {"empty value", "InstalledPath = REG_SZ:\n"},
        {"missing folder", "InstalledPath = REG_SZ:" + mFolder.Windows("Gone") + "\n"},
    };
    for (const Case& c : cases) {
        mBoxes.clear();
        plat::ClearMessageQueue();
        KXResetDisplaySettings();
        WriteRegistry(c.registry);
        EXPECT_EQ(KXFrameWorkMain(cWQCommandLine(""), false), -1) << c.what;
        ASSERT_EQ(mBoxes.size(), 1u) << c.what;
        EXPECT_EQ(mBoxes[0].caption, "Civoran not found!");
        EXPECT_EQ(mBoxes[0].text,
                  "Civoran not found!  You must have Civoran installed in order to convert buildings to landmarks.");
        EXPECT_EQ(mBoxes[0].style & 0xF, plat::kMbOk);
        EXPECT_EQ(mBoxes[0].owner, 0u);
        // No display: no mode was asked for and no driver opened.
        EXPECT_EQ(KXDisplaySettings().requestedMode.width, 640u) << c.what;
        EXPECT_EQ(KXDisplaySettings().directDraw, nullptr) << c.what;
        EXPECT_EQ(GetGameFolder(), "") << c.what;
        KXDestroyFrameWork();
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder.Host("Game/orbz.ini")));
    EXPECT_FALSE(std::filesystem::exists(mFolder.Host("orbz.ini")));
}

TEST_F(StartupTest, TheGameFolderIsRecordedAndEveryOtherLineKept)
{
    const std::string game = MakeGameFolder();
    ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
    EscapeTheDialog();
    KXFrameWorkRun();
    EXPECT_EQ(KXGetExitCode(), 0);
    KXFrameWorkShutdown();
    EXPECT_TRUE(mBoxes.empty());
    EXPECT_EQ(GetGameFolder(), game);
    EXPECT_EQ(Read("Game/orbz.ini"),
              "; the game's own settings\r\n[Options]\r\nSound=1\r\n\r\n[Directories]\r\nData=D:\\Data\\\r\n"
              "Plugin = " + game + "\r\n[Last]\r\nKey=Value\r\n");
}

// The folder's text is code-page text: a UTF-8 name the start-up page
// cannot hold is read again in the page the game's language brings, and a
// name written in that page is found by it, also where its bytes read as
// UTF-8 too (D3 A3, two letters in 1250, is one Cyrillic letter).
TEST_F(StartupTest, TheGameFolderIsSpelledInTheGamesCodePage)
{
    const struct {
        const char* what;
        std::string host;    // the folder's host name
        std::string stored;  // its name as registry.ini holds it
        const char* language;
        uint32_t codePage;
        std::string inPage;  // its name in the game's page
    } cases[] = {
        {"a Russian game written in UTF-8", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "REG_DWORD:13", 1251,
         "\xCC\xEE\xF1\xEA\xE2\xE0"},
        {"a Polish game written in its page", "ST\xC3\x93\xC5\x81", "ST\xD3\xA3", "REG_DWORD:16", 1250,
         "ST\xD3\xA3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const travonel_test::cScopedCodePage page(1252);
        std::filesystem::create_directories(mFolder.Host(c.host));
        mFolder.Write(c.host + "/orbz.ini", "[Options]\r\n");
        WriteRegistry("InstalledPath = REG_SZ:" + mFolder.Host("") + c.stored + "\n", c.language);
        mBoxes.clear();
        ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
        EXPECT_TRUE(mBoxes.empty());
        EXPECT_EQ(plat::GetProcessCodePage(), c.codePage);
        EXPECT_EQ(GetGameFolder(), mFolder.Windows(c.inPage + "\\"));
        EXPECT_TRUE(WQDirectoryExists(GetGameFolder()));
        KXFrameWorkShutdown();
    }
}

TEST_F(StartupTest, TheFrameWindowCoversTheDisplayAndTheProgramQuitsAfterIt)
{
    const std::string game = MakeGameFolder();
    ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine("-r1024x768"), false));
    // The command line's size gives way to the program's own mode.
    EXPECT_EQ(KXDisplaySettings().requestedMode.width, 800u);
    EXPECT_EQ(KXDisplaySettings().requestedMode.height, 600u);
    EXPECT_FALSE(KXDisplaySettings().windowed);

    cConverterApp* app = dynamic_cast<cConverterApp*>(KXGetFrameWork()->GetApp()->GetObjectStart());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetAppFolder(), game);
    cKXWinMgr* manager = KXGetWinMgr();
    ASSERT_NE(manager, nullptr);
    cKXWin* root = manager->GetRootWindow();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetCaption(), kAppTitle);
    cKXFrameWorkWin32* win32 = nullptr;
    ASSERT_TRUE(KXQuery(KXGetFrameWork(), kKXIIDFrameWorkW95, &win32));
    EXPECT_EQ(plat::GetWindowText(win32->GetMainWindow()), kAppTitle);
    win32->Release();

    cAppFrameWindow* frame = app->GetFrameWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetID(), kAppFrameWindowID);
    EXPECT_EQ(frame->GetParent(), root);
    EXPECT_EQ(*frame->GetAreaRect(), (cKXRect{0, 0, 800, 600}));
    uint8_t r = 0, g = 0, b = 0;
    frame->GetBackColor(&r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0x30, 0x37, 0x7F}));
    EXPECT_FALSE(frame->IsFlagSet(kKXWinFlagZOrder));

    // The notice is made and handed to the controller; the application
    // keeps no pointer to it.
    ASSERT_NE(app->GetController(), nullptr);
    cSupportNoticePopup* notice = app->GetController()->GetNoticePopup();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(*notice->GetAreaRect(), (cKXRect{0, 0, 400, 202}));
    EXPECT_EQ(app->TakeNoticePopup(), nullptr);

    // The frame's start message runs the dialog; its end ends the program
    // with 0.
    EscapeTheDialog();
    KXFrameWorkRun();
    EXPECT_EQ(KXGetExitCode(), 0);
    KXFrameWorkShutdown();
}

TEST_F(StartupTest, TheFrameWindowQuitsOnQAndSwallowsTheRest)
{
    MakeGameFolder();
    ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
    cConverterApp* app = dynamic_cast<cConverterApp*>(KXGetFrameWork()->GetApp()->GetObjectStart());
    ASSERT_NE(app, nullptr);
    cAppFrameWindow* frame = app->GetFrameWindow();
    ASSERT_NE(frame, nullptr);
    plat::ClearMessageQueue();
    EXPECT_TRUE(frame->OnKeyDown('A', 0));
    EXPECT_TRUE(frame->OnLeftButtonDown(5, 5, 1));
    EXPECT_TRUE(frame->OnNotify(kKXWinNotifyBtnClick, 7));
    plat::Message message;
    EXPECT_FALSE(plat::PeekMessage(&message, true));
    EXPECT_TRUE(frame->OnKeyDown(0x51, 0));
    ASSERT_TRUE(plat::PeekMessage(&message, true));
    EXPECT_EQ(message.message, plat::kWmQuit);
    EXPECT_EQ(message.wParam, 0u);
    KXFrameWorkShutdown();
}

TEST_F(StartupTest, TheServicesAndTheGamesFilesAreInPlace)
{
    MakeGameFolder();
    ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
    cKXFrameWork* framework = KXGetFrameWork();
    const KXSID services[] = {kKXSIDDirManager,  kKXSIDMessageServer, kKXSIDDisplaySystem,
                              kKXSIDFontManager, kKXSIDWinMgr,        kKXSIDWinStyle,
                              kKXSIDLocaleMgr,   kKXSIDResourceManager, kKXSIDMessageTargetSystem,
                              kKXSIDURLRegistry};
    for (KXSID sid : services) {
        void* p = nullptr;
        EXPECT_TRUE(framework->GetSystemService(sid, kKXIIDSystem, &p)) << std::hex << KXValue(sid);
        if (p != nullptr)
            static_cast<cKXSystemInterface*>(p)->Release();
    }
    // The console carries the standard streams but is not a system.
    void* console = nullptr;
    EXPECT_FALSE(framework->GetSystemService(kKXSIDDebugConsole, kKXIIDSystem, &console));
    EXPECT_NE(framework->GetOutStream0(), nullptr);
    EXPECT_EQ(framework->GetOutStream0(), framework->GetOutStream1());

    // Every folder of the directory manager is the game folder.
    cWQDirManagerInterface* dirs = KXGetDirectoryManager();
    ASSERT_NE(dirs, nullptr);
    EXPECT_EQ(std::string(dirs->GetModuleDirectory()), GetGameFolder().Std());
    EXPECT_EQ(std::string(dirs->GetDataDirectory()), GetGameFolder().Std());
    EXPECT_EQ(std::string(dirs->GetPlugInDirectory()), GetGameFolder().Std());

    // The string tables are searched before the interface files, the last
    // added first.
    cKXResourceManagerInterface* manager = GetResourceManager();
    ASSERT_NE(manager, nullptr);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < manager->GetSegmentCount(); ++i)
        ids.push_back(manager->GetSegmentAt(i)->GetSegmentID());
    const std::vector<uint32_t> expected = {0x82E0074C, 0x9A0884AD, 0x9A0884AD, 0x63DE4715, 0x62B9DA24,
                                            0x62B9DA24, 0x62B9DA24, 0x62B9DA24, 0x62B9DA24, 0x62B9DA24};
    ASSERT_GE(ids.size(), expected.size());
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.begin() + expected.size()), expected);
    EXPECT_GE(manager->GetLoaderCount(), 2u);
    KXFrameWorkShutdown();
}

}  // namespace
