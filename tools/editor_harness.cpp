// editor_harness: the construct editor's window tree in the whole program
// (not the product). Writes a sample installation with its buildings and
// registry file into a folder, starts the framework as the converter does
// on it and shows the conversion component's main window on the root
// window.
//
//   editor_harness <folder> [<screenshot.bmp> [building number]] [framework options]
//   editor_harness <folder> start [framework options]
//   editor_harness <folder> walk <shot prefix> [framework options]
//   editor_harness <folder> panel [framework options]
//
// With a screenshot path it opens a sample building in the editor with
// tab 1 open, saves the display once the editor has drawn, prints "view: l
// t r b", "panel: l t r b", "preview: l t r b" and "page: l t r b" (screen
// areas of the view, the tab panel, its building preview and the open page
// of tab 1) and ends with 0; without one it runs until the window is
// closed. With "start" it shows the start screen, as the editor comes up,
// and runs until the window is closed or the start screen's exit button
// ends it (with 0); it prints "start: l t r b" for the start window and
// "modal: l t r b" for each modal dialog as it comes up, each followed by
// "<id>: l t r b" (the id in hexadecimal) for every window with an id
// inside it and by "shown: n", the count of screens reported so far. With
// "panel" it opens a sample building in the editor with tab 1 open, as
// without a screenshot, and once the tab panel is laid out prints "panel:
// l t r b" and the windows inside it the same way, then "shown: 1"; it runs
// until the window is closed. Each way prints "host: x y" first, where its
// window's client area lies on the X screen.
//
// The walk goes from the start screen to the centred screen and back,
// through the preset choice to the editor and opens a sample building
// through the file chooser, saving the display at each stop as
// <prefix><stop>.bmp and printing "<stop>: l t r b" (the screen area of
// what the stop shows) and "mode: n". Its input is real input of the X
// server (through xdotool): the pointer clicks the start screen's centred
// screen button, a key closes that screen, the pointer clicks the new
// building button and the preset dialog's OK button; the chooser is
// answered by real input of the host.
// With TRAVONEL_WALK_KEYS set it goes on with real key presses of the X
// server (through xdotool): in the construct mode ("viewmode: 0") the
// cursor's layer copied, six levels up, pasted there, undone and done
// again, printing "layer: n n n n" (the blocks at the cursor's level before
// the paste, after it, after undo and redo) and "cursor: z". Last it prints
// "walked: 1".
//
// With TRAVONEL_WALK_HOLD set as well, the walk does not end there: the
// editor stays in the construct mode for real input of the X server until
// its window is closed, drawing a frame only when something changed, as the
// program does. It prints the view's camera first (all in the view's
// picture, whose top left is the view's screen area's): "xwindow: id" (the
// X window of the program's window),
// "view: l t r b" (the view's screen area), "preview: l t r b" (the tab
// panel's building preview), "corners: lx ly rx ry bx by"
// (the three guide projections' corner points), "anchor: x y", "zoom: z",
// "box: x y z nx ny nz" (the view box), "cell: x y z" (the cursor cell),
// then "held: 1". With TRAVONEL_WALK_HOLD_TAB=n (1 to 4) the tab panel's
// tab n + 1 is opened first, as its click opens it (tab 5 the plain view),
// and "viewmode: m" printed before the camera.
//
// The product registers no key-map loader; the harness does, with a key map
// of its own: Control+C copy layer, Control+P paste layer, Control+Z undo,
// Control+Y redo, Page Up one level up, Page Down one level down.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "building/files/segment_record.h"
#include "foundation/files/command_line.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/display/display_system.h"
#include "platform/fs/file_system.h"
#include "platform/host/message_queue.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/kinds/keymap_resource.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "windows/core/accel_table.h"
#include "tools/sample/buildings.h"
#include "tools/sample/game_files.h"
#include "tools/sample/part_library.h"
#include "tools/sample/registry.h"
#include "graphics/text/font_manager.h"
#include "windows/core/win_class_factory.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_list_box.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_mgr.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>
#include <SDL_syswm.h>
#endif

namespace {

// Frames drawn before the screenshot: the preview and the view settle.
constexpr int kShotFrame = 30;
constexpr int kLastFrame = 600;
// Frames a walk's stop is shown before its screenshot and its input, and
// the frames a key press is given to reach the view.
constexpr int kStopFrames = 20;
constexpr int kKeyFrames = 6;

std::string gFolder;
std::string gScreenshot;
size_t gBuilding = 0;
bool gWalk = false;
bool gStart = false;
bool gPanel = false;
bool gWalkKeys = false;
bool gWalkHold = false;
uint32_t gHoldTab = 0;

// The key map's file and segment, and its text: Control Alt Shift key =
// the view's command message.
constexpr const char kKeyMapFile[] = "HarnessKeys.dat";
constexpr uint32_t kKeyMapSegment = 0x7E5D0032;
constexpr uint32_t kLevelsUp = 6;
std::string KeyMapText()
{
    const std::string command = " = " + std::to_string(kMsgConstructCommand) + " ";
    std::string text;
    for (const auto& [keys, code] : {std::pair{"1 0 0 67", 0x3D}, std::pair{"1 0 0 80", 0x3F},
                                     std::pair{"1 0 0 90", 0x34}, std::pair{"1 0 0 89", 0x36},
                                     std::pair{"0 0 0 33", 0x27}, std::pair{"0 0 0 34", 0x28}})
        text += std::string(keys) + command + std::to_string(code) + " 0 0\r\n";
    return text;
}

bool WriteKeyMap(const std::string& path, std::string* error)
{
    auto* file = new cKXDBSegmentIndexedFile();
    file->AddRef();
    bool ok = file->CreateFile(cWQString(plat::HostToWindowsPath(path)));
    if (ok) {
        cSegmentRecord record(file, cKXResKey{kKXResTypeKeyMap, kKXAccelKeyMapGroup, kKXAccelKeyMapInstance},
                              cSegmentRecord::Mode::kCreate);
        const std::string text = KeyMapText();
        ok = record && record->Write(text.data(), static_cast<uint32_t>(text.size())) && record.Commit();
    }
    file->Shutdown();
    file->Release();
    if (!ok)
        *error = "cannot write " + path;
    return ok;
}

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
        AddKeyMap();
        // The harness is the editor's host: the exit command ends it.
        SetConstructQuitRequest([](uintptr_t, uint32_t, uint32_t) { KXGetFrameWork()->Quit(0); }, 0);
        if (!ShowMainWindow())
            return false;
        if (!gWalk && !gStart) {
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

    // The style's fonts that the game's files leave unset: a scalable face
    // stands in for them (the combo box cannot start without).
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

    // The harness's key map where the construct view's Init looks for it.
    void AddKeyMap()
    {
        cKXResourceManagerInterface* manager = GetResourceManager();
        if (manager == nullptr || !manager->RegisterLoader(kKXCLSIDKeyMapLoader, kKXResTypeKeyMap) ||
            !AddResourceSegment(kKeyMapSegment, KXValue(kKXCLSIDDBSegmentIndexedFile),
                                cWQString(plat::HostToWindowsPath(gFolder + "/" + kKeyMapFile))))
            std::fprintf(stderr, "editor_harness: the key map is not there\n");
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
        if (frame == 1)
            PrintHostOrigin();
        if (gStart)
            ReportScreens();
        if (gPanel && !mPanelReported)
            ReportPanel();
        // Without a walk or a screenshot the editor runs as the program
        // does: a frame when something changed, none while idle.
        if ((!gWalk && gScreenshot.empty()) || mHeld)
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
    enum eStop {
        kStopStart,
        kStopCentred,
        kStopStartAgain,
        kStopPreset,
        kStopEditor,
        kStopChooser,
        kStopChooserKey,
        kStopOpened,
        kStopFirstTab,
        kStopKeys,
        kStopHoldTab,
        kStopDone
    };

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
            Stop("start", mMain->GetStartWindow(), frame);
            return ClickChild(mMain->GetStartWindow(), kStartCenteredButtonID);
        case kStopCentred:
            // The centred screen runs modally while the main window hides.
            if (modal == nullptr)
                return true;
            Stop("centred", modal, frame);
            // It closes when a key is let go.
            return Keys("key space");
        case kStopStartAgain:
            if (modal != nullptr || !mMain->IsVisible())
                return true;
            mStop = kStopPreset;
            mStopFrame = frame;
            return ClickChild(mMain->GetStartWindow(), kStartNewButtonID);
        case kStopPreset:
            // The new-building dialog: the one modal dialog before the chooser.
            if (modal == nullptr || modal->GetID() == kChooserDialogID)
                return true;
            Stop("preset", modal, frame);
            return ClickChild(modal, kPresetOKButtonID);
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
            if (!gWalkKeys)
                return EndWalk();
            // The chooser left the face-texture tab open: the first tab's
            // click, for the construct mode whose layers the keys work on.
            if (cKXMessageServerInterface* server = KXGetMessageServer())
                server->QueueMessage(cKXMessage{kMsgTabPanelSelectTab, 0, 0, 0}, false);
            break;
        case kStopFirstTab:
            std::printf("viewmode: %d\n", mMain->GetView()->GetViewMode());
            mStop = kStopKeys;
            [[fallthrough]];
        case kStopKeys:
            return KeyStep(frame);
        case kStopHoldTab:
            std::printf("viewmode: %d\n", mMain->GetView()->GetViewMode());
            return Hold();
        case kStopDone: break;
        }
        return true;
    }

    bool EndWalk()
    {
        mStop = kStopDone;
        std::printf("walked: 1\n");
        std::fflush(stdout);
        KXGetFrameWork()->Quit(0);
        return true;
    }

    // Real key presses of the X server, through xdotool; %1 stands for the
    // program's window.
    static bool Keys(std::string arguments)
    {
        const std::string window = std::to_string(HostWindowID());
        for (size_t at = arguments.find("%1"); at != std::string::npos; at = arguments.find("%1"))
            arguments.replace(at, 2, window);
        if (std::system(("xdotool " + arguments).c_str()) != 0)
            return Fail("xdotool failed");
        return true;
    }

    // The key presses, one xdotool call a step, each given the frames to
    // reach the view: Control is held over several frames, as a hand holds
    // it, and the key it changes is pressed in between. A step may first
    // count the blocks at the cursor's level into a slot of mLayer.
    bool KeyStep(int frame)
    {
        struct sStep {
            int measure;  // slot of mLayer, or -1
            const char* keys;  // null: the last step
        };
        static const std::string levelsUp = "key --repeat " + std::to_string(kLevelsUp) + " --delay 30 Prior";
        static const sStep kSteps[] = {
            {-1, "mousemove --window %1 300 300"},  // over the view, which takes the keys
            {-1, "keydown ctrl"}, {-1, "key c"}, {-1, "keyup ctrl"},  // copy the cursor's layer
            {-1, levelsUp.c_str()},                                   // above the building
            {0, "keydown ctrl"},  {-1, "key p"}, {-1, "keyup ctrl"},  // paste
            {1, "keydown ctrl"},  {-1, "key z"}, {-1, "keyup ctrl"},  // undo
            {2, "keydown ctrl"},  {-1, "key y"}, {-1, "keyup ctrl"},  // redo
            {3, nullptr},
        };
        const sStep& step = kSteps[mKeyStep++];
        if (step.measure >= 0)
            mLayer[step.measure] = CursorLayerBlocks();
        mStopFrame = frame - kStopFrames + kKeyFrames;
        if (step.keys != nullptr)
            return Keys(step.keys);
        std::printf("layer: %d %d %d %d\n", mLayer[0], mLayer[1], mLayer[2], mLayer[3]);
        std::printf("cursor: %d\n", mMain->GetView()->GetCursorCell().z);
        Shoot(gScreenshot + "pasted.bmp");
        if (gWalkHold && gHoldTab > 0) {
            if (cKXMessageServerInterface* server = KXGetMessageServer())
                server->QueueMessage(cKXMessage{kMsgTabPanelSelectTab, gHoldTab, 0, 0}, false);
            mStop = kStopHoldTab;
            mStopFrame = frame;
            return true;
        }
        if (gWalkHold)
            return Hold();
        return EndWalk();
    }

    // The tab panel's windows once its column is laid out.
    void ReportPanel()
    {
        cKXWin* panel = nullptr;
        FindTabPanelWindow(mMain->GetEditorWindow(), &panel);
        if (panel == nullptr)
            return;
        cKXWin* column = panel->FindChild(kTabColumnID);
        if (column != nullptr && column->GetHeight() > 0) {
            mPanelReported = true;
            PrintWindows("panel", panel);
        }
        panel->Release();
    }

    // The start window once, then each modal dialog as it comes up.
    void ReportScreens()
    {
        cKXWinMgr* manager = KXGetWinMgr();
        cKXWin* modal = manager != nullptr ? manager->GetModalWindow() : nullptr;
        if (!mStartReported && mMain->GetStartWindow() != nullptr) {
            mStartReported = true;
            PrintWindows("start", mMain->GetStartWindow());
        }
        if (modal != mReportedModal && modal != nullptr)
            PrintWindows("modal", modal);
        mReportedModal = modal;
    }

    void PrintWindows(const char* name, cKXWin* window)
    {
        PrintArea(name, window);
        PrintChildAreas(window);
        std::printf("shown: %d\n", ++mShown);
        std::fflush(stdout);
    }

    static void PrintChildAreas(cKXWin* window)
    {
        for (cKXWin* child : window->GetChildren()) {
            if (child->GetID() != 0) {
                char name[16];
                std::snprintf(name, sizeof name, "%08x", child->GetID());
                PrintArea(name, child);
            }
            PrintChildAreas(child);
        }
    }

    // A click of the X server's pointer in the middle of the window's child.
    static bool ClickChild(cKXWin* window, uint32_t id)
    {
        cKXWin* child = window != nullptr ? window->FindChild(id) : nullptr;
        if (child == nullptr)
            return Fail("a button of the walk is missing");
        cKXRect area;
        child->GetScreenArea(&area);
        return Keys("mousemove --window %1 " + std::to_string((area.left + area.right) / 2) + " " +
                    std::to_string((area.top + area.bottom) / 2) + " click 1");
    }

    // Where the host window's client area lies on the screen.
    static void PrintHostOrigin()
    {
        int x = 0, y = 0;
#ifdef TRAVONEL_HAVE_SDL2
        if (SDL_Window* window = HostWindow())
            SDL_GetWindowPosition(window, &x, &y);
#endif
        std::printf("host: %d %d\n", x, y);
        std::fflush(stdout);
    }

    // The construct mode kept for the X server's input, its camera printed.
    bool Hold()
    {
        mStop = kStopDone;
        mHeld = true;
        cConstructView* view = mMain->GetView();
        std::printf("xwindow: %lu\n", HostWindowID());
        PrintArea("view", view);
        cTabPanel* tabs = mMain->GetEditorScreen() != nullptr ? mMain->GetEditorScreen()->GetTabPanel() : nullptr;
        cTabPageHandlerB* page = tabs != nullptr ? tabs->GetHandlerB() : nullptr;
        PrintArea("preview", page != nullptr ? page->GetPreview() : nullptr);
        const cKXPoint &l = view->GetLeftCorner(), &r = view->GetRightCorner(), &b = view->GetBottomCorner();
        std::printf("corners: %d %d %d %d %d %d\n", l.x, l.y, r.x, r.y, b.x, b.y);
        std::printf("anchor: %d %d\n", view->GetAnchor().x, view->GetAnchor().y);
        std::printf("zoom: %d\n", view->GetAppliedZoom());
        const GridBox& box = view->GetViewBox();
        std::printf("box: %d %d %d %d %d %d\n", box.x, box.y, box.z, box.sizeX, box.sizeY, box.sizeZ);
        const GridPos& cell = view->GetCursorCell();
        std::printf("cell: %d %d %d\n", cell.x, cell.y, cell.z);
        std::printf("held: 1\n");
        std::fflush(stdout);
        return true;
    }

#ifdef TRAVONEL_HAVE_SDL2
    // The program's one host window on the X server; null without one.
    static SDL_Window* HostWindow(SDL_SysWMinfo* out = nullptr)
    {
        for (uint32_t id = 1; id < 64; ++id) {
            SDL_Window* window = SDL_GetWindowFromID(id);
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
                if (out != nullptr)
                    *out = info;
                return window;
            }
        }
        return nullptr;
    }
#endif

    // The X window of the program's one host window; 0 without one.
    static unsigned long HostWindowID()
    {
#ifdef TRAVONEL_HAVE_SDL2
        SDL_SysWMinfo info;
        if (HostWindow(&info) != nullptr)
            return static_cast<unsigned long>(info.info.x11.window);
#endif
        return 0;
    }

    // The blocks of the model at the view cursor's level.
    int CursorLayerBlocks() const
    {
        cConstructView* view = mMain->GetView();
        cBlockModel* model = view != nullptr ? view->GetModel() : nullptr;
        if (model == nullptr)
            return -1;
        const int32_t side = static_cast<int32_t>(model->GetGridSide()), level = view->GetCursorCell().z;
        int n = 0;
        for (int32_t x = 0; x < side; ++x)
            for (int32_t y = 0; y < side; ++y)
                n += model->FindBlockAt({x, y, level}) != 0 ? 1 : 0;
        return n;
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
    int mLayer[4] = {-1, -1, -1, -1};
    size_t mKeyStep = 0;
    bool mStartReported = false;
    bool mPanelReported = false;
    cKXWin* mReportedModal = nullptr;
    int mShown = 0;
    bool mHeld = false;
};

// The game's interface files, string tables, fonts and cursors. They are
// drawn under a framework of their own on a memory display: in a child
// process, so that nothing of it (the host's window system above all) is
// left to the harness's own framework.
bool WriteGameFiles(const std::string& game, std::string* error)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        *error = "cannot start the writer of the game's files";
        return false;
    }
    if (child == 0) {
        ::setenv("TRAVONEL_HEADLESS", "1", 1);
        std::string why;
        const bool ok = WriteSampleGameFiles(game, &why);
        if (!ok)
            std::fprintf(stderr, "editor_harness: %s\n", why.c_str());
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "the game's files could not be written";
        return false;
    }
    return true;
}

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
        std::fprintf(stderr, "usage: editor_harness <folder> [<screenshot.bmp> [building number] | start | panel | "
                             "walk <shot prefix>] [options]\n");
        return 2;
    }
    gFolder = argv[1];
    const char* keys = std::getenv("TRAVONEL_WALK_KEYS");
    gWalkKeys = keys != nullptr && keys[0] != '\0' && std::string(keys) != "0";
    const char* hold = std::getenv("TRAVONEL_WALK_HOLD");
    gWalkHold = gWalkKeys && hold != nullptr && hold[0] != '\0' && std::string(hold) != "0";
    if (const char* tab = std::getenv("TRAVONEL_WALK_HOLD_TAB"))
        gHoldTab = std::min<uint32_t>(static_cast<uint32_t>(std::strtoul(tab, nullptr, 10)), 4u);
    int next = 2;
    if (argc > next + 1 && std::string(argv[next]) == "walk") {
        gWalk = true;
        gScreenshot = argv[next + 1];
        next += 2;
    } else if (argc > next && std::string(argv[next]) == "start") {
        gStart = true;
        ++next;
    } else if (argc > next && std::string(argv[next]) == "panel") {
        gPanel = true;
        ++next;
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
    if (!WriteSampleInstallation(game, &error) || !WriteGameFiles(game, &error) || !WriteSampleBuildings(game, &error) ||
        !WriteSampleBuildings(gFolder, &error) || !WriteSampleRegistry(registry, game, &error) ||
        !WriteKeyMap(gFolder + "/" + kKeyMapFile, &error)) {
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

