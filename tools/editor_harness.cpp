// editor_harness: the construct editor's window tree in the whole program
// (not the product). Writes a sample installation with its buildings and
// registry file into a folder, starts the framework as the converter does
// on it and shows the conversion component's main window on the root
// window.
//
//   editor_harness <folder> [<screenshot.bmp> [building number]] [framework options]
//   editor_harness <folder> walk <shot prefix> [framework options]
//
// With a screenshot path it opens a sample building in the editor with
// tab 1 open, saves the display once the editor has drawn, prints "view: l
// t r b", "panel: l t r b", "preview: l t r b" and "page: l t r b" (screen
// areas of the view, the tab panel, its building preview and the open page
// of tab 1) and ends with 0; without one it runs until the window is
// closed.
//
// The walk goes from the start screen through the preset choice to the
// editor and opens a sample building through the file chooser, saving the
// display at each stop as <prefix><stop>.bmp and printing "<stop>: l t r b"
// (the screen area of what the stop shows) and last "mode: n". The screens'
// buttons have no pictures in the sample installation, so the walk sends
// what their clicks send; the chooser is answered by real input of the host.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/converter_app.h"
#include "app/converter_director.h"
#include "app/editor/building_chooser.h"
#include "app/editor/building_preview_window.h"
#include "app/editor/construct_main_window.h"
#include "app/editor/editor_screen.h"
#include "app/editor/preset_choice_screen.h"
#include "app/editor/preview_page_handler.h"
#include "app/editor/start_screen.h"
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
#include "graphics/font_manager.h"
#include "windows/win_class_factory.h"
#include "windows/win_style.h"
#include "windows/win_list_box.h"
#include "windows/win_messages.h"
#include "windows/win_mgr.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

// Frames drawn before the screenshot: the preview and the view settle.
constexpr int kShotFrame = 30;
constexpr int kLastFrame = 600;
// Frames a walk's stop is shown before its screenshot and its input.
constexpr int kStopFrames = 20;

std::string gFolder;
std::string gScreenshot;
size_t gBuilding = 0;
bool gWalk = false;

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

    // The game's interface library is no part of the sample installation:
    // the window system's own controls stand in for its classes.
    void AddCOMDirectors() override
    {
        cConverterApp::AddCOMDirectors();
        GetAppCOMDirector()->AddDirector(KXGetWinClassFactory());
    }

    void AddSystems() override
    {
        cConverterApp::AddSystems();
        mTicker = new cTicker(this);
        AddSystem(mTicker);
    }

    bool PostFrameWorkStart() override
    {
        cConverterApp::PostFrameWorkStart();
        // The application's Init starts the converter core.
        if (GetConversionComponent() == nullptr)
            return Fail("no conversion component");
        StandInFonts();
        if (!ShowMainWindow())
            return false;
        if (!gWalk) {
            if (!OpenBuilding())
                return false;
            mMain->ShowEditor();
        }
        KXGetFrameWork()->AddTickSystem(mTicker);
        return true;
    }

    bool PreFrameWorkShutdown() override
    {
        if (mMain != nullptr) {
            if (cKXWin* parent = mMain->GetParent())
                parent->DestroyChild(mMain);
            mMain = nullptr;
        }
        if (mModel != nullptr)
            std::exchange(mModel, nullptr)->Release();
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

    // The sample installation has no sheet fonts: a scalable face stands in
    // for the style's missing ones (the combo box cannot start without).
    static void StandInFonts()
    {
        cKXWinStyle* style = KXGetWinStyle();
        cKXFontManager* fonts = KXGetFontManager();
        cKXFont* font = fonts != nullptr ? fonts->CreateFont(0, 12, 0, 0) : nullptr;
        if (style == nullptr || font == nullptr)
            return;
        for (uint32_t id = 0; id < 0x20; ++id)
            if (style->GetFont(id) == nullptr)
                style->SetFont(id, font);
        font->Release();
    }

    // The component's main window on the root window.
    bool ShowMainWindow()
    {
        cKXWinMgr* manager = KXGetWinMgr();
        cKXWin* root = manager != nullptr ? manager->GetRootWindow() : nullptr;
        if (root == nullptr)
            return Fail("no root window");
        mMain = dynamic_cast<cConstructMainWindow*>(GetConversionComponent()->GetMainWindow());
        if (mMain == nullptr)
            return Fail("no construct main window");
        if (!root->AddChild(mMain))
            return Fail("the main window could not be added");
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
        // Without a walk or a screenshot the editor runs as the program
        // does: a frame when something changed, none while idle.
        if (!gWalk && gScreenshot.empty())
            return true;
        // The walk and the screenshot count frames: no waiting for input.
        plat::WakeMessageLoop();
        if (gWalk)
            return OnWalkFrame(frame);
        if (frame == kShotFrame) {
            cKXWin* panel = nullptr;
            FindTabPanelWindow(mMain->GetEditorWindow(), &panel);
            PrintArea("view", mMain->GetView());
            PrintArea("panel", panel);
            cTabPanel* tabs = mMain->GetEditorScreen() != nullptr ? mMain->GetEditorScreen()->GetTabPanel() : nullptr;
            cTabPageHandlerB* page = tabs != nullptr ? tabs->GetHandlerB() : nullptr;
            PrintArea("preview", page != nullptr ? page->GetPreview() : nullptr);
            PrintArea("page", panel != nullptr && tabs != nullptr ? panel->FindChild(tabs->GetCurrentPage()) : nullptr);
            if (panel != nullptr)
                panel->Release();
            Shoot(gScreenshot);
        } else if (frame == kLastFrame) {
            Fail("no frame was drawn");
        }
        return true;
    }

    void Shoot(const std::string& path)
    {
        std::fflush(stdout);
        auto* display = dynamic_cast<cKXDisplaySystemW95*>(KXGetDisplaySystem());
        if (display == nullptr || !display->GetGraphicsSystemObject().SaveScreenshot(path))
            Fail("the screenshot could not be saved");
        else if (!gWalk)
            KXGetFrameWork()->Quit(0);
    }

    // The walk's stops, each shown for kStopFrames frames, then its
    // screenshot and the input that leads to the next. Modal dialogs run
    // the frames of their own loops, so the stops inside them come here
    // from within the command that runs them.
    enum eStop { kStopStart, kStopPreset, kStopEditor, kStopChooser, kStopChooserKey, kStopOpened, kStopDone };

    bool OnWalkFrame(int frame)
    {
        if (frame > kLastFrame * 4)
            return Fail("the walk did not end");
        if (frame - mStopFrame < kStopFrames)
            return true;
        cKXWinMgr* manager = KXGetWinMgr();
        cKXWin* modal = manager->GetModalWindow();
        switch (mStop) {
        case kStopStart:
            // The new building button's click, as it reaches the screen.
            Stop("start", mMain->GetStartWindow(), frame);
            manager->SendWindowMessage(mMain->GetStartWindow(), kKXWinMsgNotify, kKXWinNotifyBtnClick,
                                       kStartNewButtonID, 0);
            break;
        case kStopPreset:
            // The new-building dialog: the one modal dialog before the chooser.
            if (modal == nullptr || modal->GetID() == kChooserDialogID)
                return true;
            Stop("preset", modal, frame);
            manager->SendWindowMessage(modal, kKXWinMsgNotify, kKXWinNotifyBtnClick, kPresetOKButtonID, 0);
            break;
        case kStopEditor:
            if (modal != nullptr || mMain->GetMode() != kConstructModeEditor)
                return true;
            Stop("editor", mMain->GetView(), frame);
            // What the tab panel's open button posts.
            QueueCommand(kMsgConstructOpen);
            break;
        case kStopChooser:
            if (modal == nullptr || modal->GetID() != kChooserDialogID)
                return true;
            Stop("chooser", modal, frame);
            // The first building of the folder is chosen: a click on its row
            // gives the list the keys, Enter opens it.
            ClickSelectedRow(modal);
            break;
        case kStopChooserKey:
            PressKey(true);
            mStop = kStopOpened;
            mStopFrame = frame;
            break;
        case kStopOpened:
            if (modal != nullptr)
                return true;
            Stop("opened", mMain->GetView(), frame);
            std::printf("mode: %u\n", mMain->GetMode());
            std::fflush(stdout);
            KXGetFrameWork()->Quit(0);
            break;
        case kStopDone: break;
        }
        return true;
    }

    void Stop(const char* name, cKXWin* shown, int frame)
    {
        PrintArea(name, shown);
        Shoot(gScreenshot + name + ".bmp");
        mStop = static_cast<eStop>(mStop + 1);
        mStopFrame = frame;
    }

    // A real left click of the host in the middle of the list's selected row.
    static void ClickSelectedRow(cKXWin* dialog)
    {
        void* p = nullptr;
        if (!dialog->QueryChild(kChooserFileListID, kKXIIDWinListBox, &p)) {
            Fail("the chooser has no file list");
            return;
        }
        auto* list = static_cast<cKXWinListBoxInterface*>(p);
        cKXRect area;
        list->GetWindow()->GetScreenArea(&area);
        const int32_t row = list->GetSelection() - list->GetTopIndex();
        const int32_t x = area.left + 40;
        const int32_t y = area.top + row * list->GetRowHeight() + list->GetRowHeight() / 2;
        list->Release();
#ifdef TRAVONEL_HAVE_SDL2
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        e = SDL_Event{};
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.clicks = 1;
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            e.type = type;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
#else
        (void)x;
        (void)y;
        Fail("built without SDL2");
#endif
    }

    // A real key press of the host: Enter, or Escape.
    static void PressKey(bool enter)
    {
#ifdef TRAVONEL_HAVE_SDL2
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = enter ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE;
        e.key.keysym.sym = enter ? SDLK_RETURN : SDLK_ESCAPE;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
#else
        (void)enter;
        Fail("built without SDL2");
#endif
    }

    cTicker* mTicker = nullptr;              // held by the framework
    cConstructMainWindow* mMain = nullptr;   // held by the component and the root window
    cBlockModel* mModel = nullptr;
    eStop mStop = kStopStart;
    int mStopFrame = 0;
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
        std::fprintf(stderr, "usage: editor_harness <folder> [<screenshot.bmp> [building number] | walk <shot prefix>] [options]\n");
        return 2;
    }
    gFolder = argv[1];
    int next = 2;
    if (argc > next + 1 && std::string(argv[next]) == "walk") {
        gWalk = true;
        gScreenshot = argv[next + 1];
        next += 2;
    } else if (argc > next && argv[next][0] != '-') {
        gScreenshot = argv[next++];
    }
    if (argc > next && argv[next][0] != '-')
        gBuilding = static_cast<size_t>(std::strtoul(argv[next++], nullptr, 10));
    std::string error;
    const std::string game = gFolder + "/Game";
    const std::string registry = gFolder + "/registry.ini";
    // The buildings also beside the game folder, where the file chooser
    // starts.
    if (!WriteSampleInstallation(game, &error) || !WriteSampleBuildings(game, &error) ||
        !WriteSampleBuildings(gFolder, &error) || !WriteSampleRegistry(registry, game, &error)) {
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

