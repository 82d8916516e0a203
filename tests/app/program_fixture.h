#pragma once
// The converter program started in the test's process, headless: a
// registry file and a game folder of the test's, message boxes answered OK
// and recorded, the memory display reset before and after.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/converter_app.h"
#include "app/converter_director.h"
#include "foundation/com/framework.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/display/graphics_director.h"
#include "resources/resource_module.h"
#include "windows/core/win_class_factory.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_mgr.h"
#include "platform/host/keyboard.h"
#include "platform/host/message_box.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace travonel_test {

// Readies a headless start of the converter program: the platform and the
// display statics reset, the program's classes reached through the test
// program's director as through the program's, the platform's message boxes
// answered by the script and the program registered. Answers the script it
// replaced.
inline plat::MessageBoxScript PrepareConverterProgram(plat::MessageBoxScript script)
{
    plat::ResetWindows();
    plat::ResetKeyStates();
    plat::ResetSurfaceMachine();
    plat::ClearMessageQueue();
    KXResetDisplaySettings();
    KXBufferResetStaticSetup();
    static const bool added = (GetAppCOMDirector()->AddDirector(GetConverterCOMDirector()), true);
    (void)added;
    plat::MessageBoxScript previous = plat::SetMessageBoxScript(std::move(script));
    RegisterConverterApp();
    return previous;
}

// Ends what PrepareConverterProgram began, the framework too, and puts the
// previous script back.
inline void EndConverterProgram(plat::MessageBoxScript previous)
{
    KXDestroyFrameWork();
    // The next start-up finds the test program's director as this one did.
    for (cKXCOMDirector* director : {static_cast<cKXCOMDirector*>(GetResourceModule2()),
                                     static_cast<cKXCOMDirector*>(GetResourceModule()), KXGetWinClassFactory(),
                                     static_cast<cKXCOMDirector*>(GetGraphicsDirector())})
        GetAppCOMDirector()->RemoveDirectorTree(director);
    plat::SetMessageBoxScript(std::move(previous));
    gKXAppFactory = nullptr;
    gKXAppReleaseCallback = nullptr;
    plat::ClearMessageQueue();
    KXResetDisplaySettings();
    KXBufferResetStaticSetup();
    plat::ResetWindows();
}

// The registry file of a test folder: the game's key with these lines.
inline void WriteConverterRegistry(cTestTempFolder& folder, const std::string& installedPath,
                                   const std::string& language = "REG_DWORD:1")
{
    folder.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran]\n" + installedPath +
                                     "Language = " + language + "\n");
}

class cConverterProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Ok());
        mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("registry.ini").c_str());
        mPrevious = PrepareConverterProgram([this](const plat::MessageBoxRequest& request) {
            mBoxes.push_back(request);
            return plat::kIdOk;
        });
    }

    void TearDown() override
    {
        EndConverterProgram(std::move(mPrevious));
        mTicker = nullptr;  // the framework held it
    }

    void WriteRegistry(const std::string& installedPath, const std::string& language = "REG_DWORD:1")
    {
        WriteConverterRegistry(mFolder, installedPath, language);
    }

    // A game folder of the test's: its settings file with lines of its own.
    std::string MakeGameFolder(const std::string& language = "REG_DWORD:1")
    {
        std::filesystem::create_directories(mFolder.Host("Game"));
        mFolder.Write("Game/orbz.ini", kSettings);
        WriteRegistry("InstalledPath = REG_SZ:" + mFolder.Windows("Game") + "\n", language);
        return mFolder.Windows("Game") + "\\";
    }

    // Runs fn on every tick of the started framework from now on; the modal
    // loop ticks it while it waits for input.
    void OnEachTick(std::function<void()> fn)
    {
        if (mTicker == nullptr) {
            mTicker = new cTestSystem("ticker", 0x7E57, 0);
            mTicker->mOnTick = [this](uint32_t) {
                if (mTick)
                    mTick();
            };
            KXGetFrameWork()->AddTickSystem(mTicker);
        }
        mTick = std::move(fn);
    }

    // Escape to the modal window on each tick: the converter dialog ends as
    // when the user presses it.
    void EscapeTheDialog()
    {
        OnEachTick([] {
            cKXWinMgr* manager = KXGetWinMgr();
            if (manager != nullptr && manager->GetModalWindow() != nullptr)
                manager->SendWindowMessage(manager->GetModalWindow(), kKXWinMsgKeyDown, 0x1B, 0, 0);
        });
    }

    std::string Read(const std::string& relative)
    {
        std::ifstream in(mFolder.Host(relative), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static constexpr const char* kSettings =
        "; the game's own settings\r\n[Options]\r\nSound=1\r\n\r\n[Directories]\r\nData=D:\\Data\\\r\n"
        "Plugin=old\r\n[Last]\r\nKey=Value\r\n";

    cTestTempFolder mFolder;
    travonel_test::cScopedEnv mEnv;
    std::vector<plat::MessageBoxRequest> mBoxes;
    plat::MessageBoxScript mPrevious;
    cTestSystem* mTicker = nullptr;
    std::function<void()> mTick;
};

}  // namespace travonel_test
