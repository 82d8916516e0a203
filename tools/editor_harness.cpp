// editor_harness: the construct editor's window tree in the whole program
// (not the product). Writes a sample installation with its buildings and
// registry file into a folder, starts the framework as the converter does
// on it, opens a sample building in the conversion component and shows the
// component's main window on the root window; as long as that main window
// is no window of its own, the harness puts the tab panel beside the
// component's construct view itself.
//
//   editor_harness <folder> [<screenshot.bmp> [building number]] [framework options]
//
// With a screenshot path it saves the display once the editor has drawn,
// prints "view: l t r b", "panel: l t r b", "preview: l t r b" and "page:
// l t r b" (screen areas of the view, the tab panel, its building preview
// and the open page of tab 1) and ends with 0; without one it runs until
// the window is closed.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/converter_app.h"
#include "app/converter_director.h"
#include "app/editor/building_preview_window.h"
#include "app/editor/preview_page_handler.h"
#include "app/editor/tab_panel.h"
#include "app/game_folder.h"
#include "building/block_model.h"
#include "building/construct_view.h"
#include "building/conversion_component.h"
#include "building/converter_core.h"
#include "foundation/command_line.h"
#include "foundation/framework.h"
#include "foundation/message_server.h"
#include "foundation/service_accessors.h"
#include "graphics/display_system.h"
#include "platform/fs/file_system.h"
#include "platform/host/message_queue.h"
#include "tools/sample_buildings.h"
#include "tools/sample_installation.h"
#include "windows/win_mgr.h"

namespace {

constexpr int32_t kPanelWidth = 202;
// Frames drawn before the screenshot: the preview and the view settle.
constexpr int kShotFrame = 30;
constexpr int kLastFrame = 600;

std::string gFolder;
std::string gScreenshot;
size_t gBuilding = 0;

// The converter's start-up without its dialog: the editor instead.
class cHarnessApp : public cConverterApp {
public:
    bool PreFrameWorkStart() override
    {
        if (!cConverterApp::PreFrameWorkStart())
            return false;
        // A window of the desktop, not the whole screen.
        if (cKXDisplayInterface* display = KXGetDisplaySystem())
            display->SetWindowed(true);
        return true;
    }
    // No frame window: it would start the converter dialog.
    bool CreateFrameWindow() override { return true; }

    void AddSystems() override
    {
        cConverterApp::AddSystems();
        mTicker = new cTicker(this);
        AddSystem(mTicker);
    }

    bool PostFrameWorkStart() override
    {
        cConverterApp::PostFrameWorkStart();
        if (!GetConverterCore().Init() || GetConversionComponent() == nullptr)
            return Fail("no conversion component");
        if (!ShowEditor())
            return false;
        if (!OpenBuilding())
            return false;
        KXGetFrameWork()->AddTickSystem(mTicker);
        return true;
    }

    bool PreFrameWorkShutdown() override
    {
        if (mPanelDialog != nullptr) {
            if (cKXWin* parent = mPanelDialog->GetParent())
                parent->DestroyChild(mPanelDialog);
            std::exchange(mPanelDialog, nullptr)->Release();
        }
        if (mPanel != nullptr)
            std::exchange(mPanel, nullptr)->Release();
        if (mEditor != nullptr) {
            if (cKXWin* parent = mEditor->GetParent())
                parent->DestroyChild(mEditor);
            mEditor = nullptr;
        }
        if (mModel != nullptr)
            std::exchange(mModel, nullptr)->Release();
        GetConverterCore().Shutdown();
        return cConverterApp::PreFrameWorkShutdown();
    }

private:
    class cTicker : public cKXSystem {
    public:
        explicit cTicker(cHarnessApp* app) : cKXSystem(KXSID{0x7E5D0031}, 0), mApp(app) {}
        bool OnTick(uint32_t) override { return mApp->OnFrame(++mFrames); }

    private:
        cHarnessApp* mApp;
        int mFrames = 0;
    };

    static bool Fail(const char* why)
    {
        std::fprintf(stderr, "editor_harness: %s\n", why);
        KXGetFrameWork()->Quit(1);
        return false;
    }

    // The component's main window when it is a window; else the tab panel
    // beside the component's construct view, as the editor screen places it.
    bool ShowEditor()
    {
        cKXWinMgr* manager = KXGetWinMgr();
        cKXWin* root = manager != nullptr ? manager->GetRootWindow() : nullptr;
        cConversionComponent* component = GetConversionComponent();
        if (root == nullptr)
            return Fail("no root window");
        const int32_t width = root->GetWidth(), height = root->GetHeight();
        if (auto* mainWindow = dynamic_cast<cKXWin*>(component->GetMainWindow())) {
            mainWindow->SetArea(0, 0, width, height);
            if (!root->AddChild(mainWindow))
                return Fail("the main window could not be added");
            mEditor = mainWindow;
            return true;
        }
        cConstructView* view = component->GetConstructView();
        if (view == nullptr)
            return Fail("no construct view");
        view->SetArea(0, 0, width - kPanelWidth, height);
        if (!root->AddChild(view))
            return Fail("the construct view could not be added");
        mEditor = view;
        mPanel = new cTabPanel();
        mPanel->AddRef();
        if (!mPanel->CreateDialogWindow(&mPanelDialog))
            return Fail("no tab panel dialog");
        mPanelDialog->SetID(kTabPanelWindowID);
        mPanelDialog->SetArea(width - kPanelWidth, 0, width, height);
        mPanelDialog->Show();
        if (!root->AddChild(mPanelDialog))
            return Fail("the tab panel could not be added");
        return true;
    }

    bool OpenBuilding()
    {
        const auto& buildings = SampleBuildingList();
        const SampleBuilding& building = buildings[gBuilding < buildings.size() ? gBuilding : buildings.size() - 1];
        const std::string path = GetGameFolder().Std() + "Buildings\\" + building.file;
        cConversionComponent* component = GetConversionComponent();
        if (!component->LoadBuilding(path.c_str(), &mModel) || mModel == nullptr)
            return Fail("the sample building could not be read");
        component->ShowModel(mModel, false);
        // Tab 1 open, as the main window asks for it: the block shapes page.
        if (cKXMessageServerInterface* server = KXGetMessageServer())
            server->QueueMessage(cKXMessage{kMsgTabPanelSelectTab, 0, 0, 0}, false);
        return true;
    }

    static void PrintArea(const char* name, cKXWin* window)
    {
        cKXRect area{-1, -1, -1, -1};
        if (window != nullptr)
            window->GetScreenArea(&area);
        std::printf("%s: %d %d %d %d\n", name, area.left, area.top, area.right, area.bottom);
    }

    bool OnFrame(int frame)
    {
        // Redrawing is work that does not show as input: no waiting for it.
        plat::WakeMessageLoop();
        if (gScreenshot.empty())
            return true;
        if (frame == kShotFrame) {
            PrintArea("view", mEditor);
            PrintArea("panel", mPanelDialog);
            cTabPageHandlerB* page = mPanel != nullptr ? mPanel->GetHandlerB() : nullptr;
            PrintArea("preview", page != nullptr ? page->GetPreview() : nullptr);
            PrintArea("page", mPanelDialog != nullptr ? mPanelDialog->FindChild(mPanel->GetCurrentPage()) : nullptr);
            std::fflush(stdout);
            auto* display = dynamic_cast<cKXDisplaySystemW95*>(KXGetDisplaySystem());
            if (display == nullptr || !display->GetGraphicsSystemObject().SaveScreenshot(gScreenshot))
                Fail("the screenshot could not be saved");
            else
                KXGetFrameWork()->Quit(0);
        } else if (frame == kLastFrame) {
            Fail("no frame was drawn");
        }
        return true;
    }

    cTicker* mTicker = nullptr;  // held by the framework
    cKXWin* mEditor = nullptr;   // held by the root window
    cTabPanel* mPanel = nullptr;
    cKXWin* mPanelDialog = nullptr;
    cBlockModel* mModel = nullptr;
};

cKXApp* CreateHarnessApp()
{
    return new cHarnessApp();
}

}  // namespace

cKXCOMDirector* GetAppCOMDirector()
{
    return GetConverterCOMDirector();
}

extern "C" cKXCOMDirector* KXDllGetKXCOMDirector()
{
    return GetAppCOMDirector();
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_harness <folder> [<screenshot.bmp> [building number]] [options]\n");
        return 2;
    }
    gFolder = argv[1];
    int next = 2;
    if (argc > next && argv[next][0] != '-')
        gScreenshot = argv[next++];
    if (argc > next && argv[next][0] != '-')
        gBuilding = static_cast<size_t>(std::strtoul(argv[next++], nullptr, 10));
    std::string error;
    const std::string game = gFolder + "/Game";
    const std::string registry = gFolder + "/registry.ini";
    if (!WriteSampleInstallation(game, &error) || !WriteSampleBuildings(game, &error) ||
        !WriteSampleRegistry(registry, game, &error)) {
        std::fprintf(stderr, "editor_harness: %s\n", error.c_str());
        return 1;
    }
    ::setenv("TRAVONEL_REGISTRY", registry.c_str(), 1);
    plat::InvalidatePathCache();
    std::string commandLine;
    for (int i = next; i < argc; ++i)
        commandLine += (commandLine.empty() ? "" : " ") + std::string(argv[i]);
    gKXAppFactory = &CreateHarnessApp;
    gKXAppReleaseCallback = &ReleaseConverterApp;
    return KXFrameWorkMain(cWQCommandLine(commandLine.c_str()), false);
}
