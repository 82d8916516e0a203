/*
 * Runs the application from start to end through the calls the framework makes on it.
 * RegisterConverterApp supplies the factory, and the constructor looks up the game folder.
 * PreFrameWorkStart settles language and folders and stops the program when no game is found; Init
 * prepares the conversion core and the dialog's controller; PostFrameWorkStart loads resources and
 * makes the frame window. That window calls RunConverterDialog, which quits the framework when the
 * dialog is done. PreFrameWorkShutdown, Shutdown and the destructor then take things down, with
 * the window pointers held uncounted and the controller held by one reference.
 */
#include "app/converter_app.h"

#include "building/render/render_context.h"

#include <cstdio>
#include <utility>

#include "app/converter_controller.h"
#include "app/converter_dir_manager.h"
#include "app/editor/construct_main_window.h"
#include "app/frame_window.h"
#include "app/game_folder.h"
#include "app/registry_values.h"
#include "app/string_table.h"
#include "app/timed_popup.h"
#include "building/conversion/converter_core.h"
#include "foundation/runtime/debug_stream_w95.h"
#include "foundation/files/directory.h"
#include "foundation/com/framework.h"
#include "foundation/files/ini_file.h"
#include "foundation/text/locale_mgr.h"
#include "foundation/files/path.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font_manager.h"
#include "graphics/display/main_window.h"
#include "resources/resource_manager.h"
#include "platform/host/message_box.h"
#include "platform/locale/code_page.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/win.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// The cursors the application loads and gives back.
constexpr uint32_t kAppCursorIds[] = {0, 14, 2, 15, 16, 17};

// Asks for a 16-bit mode of the given size; without a display system nothing happens.
void RequestDisplayMode(uint32_t width, uint32_t height)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    if (display == nullptr)
        return;
    cKXDisplayMode mode;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = 16;
    display->SetRequestedMode(mode);
}

// The registry's install folder with its backslash, or the empty text
// when that folder does not exist.
void ReadGameFolder()
{
    cWQString folder;
    ReadInstalledPath(folder);
    // The existence test sees the folder with its backslash, and later code appends file names
    // directly: an install path of "C:\Game" is stored as "C:\Game\".
    folder.AppendCString("\\");
    // An empty value leaves the one-character "\", which counts as missing.
    if (folder.Length() <= 1 || !WQDirectoryExists(folder))
        folder.AssignCString("");
    SetGameFolder(folder);
}

}  // namespace

cConverterApp::cConverterApp() : cKXSystemWithTable(kConverterModuleName)
{
    // The folder is read this early because AddLibraries builds a path from it.
    ReadGameFolder();
    // The conversion component's main window is the editor's.
    InstallConstructMainWindow();
}

cConverterApp::~cConverterApp()
{
    if (mNotice != nullptr)
        mNotice->Release();
    // The dialog has given its reference back by now.
    if (mController != nullptr)
        std::exchange(mController, nullptr)->Release();
    // The console is owned here and not by the framework, so it has to be taken out of the
    // framework's streams and deleted explicitly.
    ReleaseDebugConsole();
    // The framework has dropped its systems by now.
    delete std::exchange(mResourceManager, nullptr);
}

cSupportNoticePopup* cConverterApp::TakeNoticePopup()
{
    // The reference moves to the caller along with the pointer. Clearing the member keeps the
    // destructor and PreFrameWorkShutdown from releasing it a second time.
    cSupportNoticePopup* notice = mNotice;
    mNotice = nullptr;
    return notice;
}

// gameFolder must end in a backslash, as none is added. With "C:\Game\" and German as the language
// name the result is "C:\Game\Res\Text\German\".
cWQString cConverterApp::LanguageFolder(const cWQString& gameFolder)
{
    cWQString folder(gameFolder);
    folder.AppendCString("Res\\Text\\");
    cWQString name;
    cWQLocaleMgr* locale = KXGetLocaleManager();
    // Languages without a folder name of their own read the English files.
    if (locale == nullptr || !locale->GetEnglishLanguageName(name, 0) || name.Length() == 0)
        name.AssignCString("English");
    folder.AppendCString(name.CStr());
    folder.AppendCString("\\");
    return folder;
}

bool cConverterApp::PreFrameWorkStart()
{
    cWQString moduleFile;
    WQGetModuleFileName(moduleFile);
    cWQPath modulePath(moduleFile);
    // The program's own folder is only a first value; it stays when no game is found and is
    // replaced by the game folder otherwise.
    mAppFolder = modulePath.GetDrive();
    mAppFolder.AppendCString(modulePath.GetDirectory().CStr());

    HookBeforeCommandLine();
    ParseCommandLine();

    // The page is noted before any language is applied, so that a change can be told afterwards.
    const uint32_t startPage = plat::GetProcessCodePage();
    if (cWQLocaleMgr* locale = KXGetLocaleManager())
        ApplyRegistryLanguage(*locale);
    // The folder's text is code-page text: read again in the game's page
    // when its language brought another one.
    if (plat::GetProcessCodePage() != startPage)
        ReadGameFolder();

    // The check waits until the language is settled, so the message below can come up in that
    // language. Quit is called as well as false returned.
    if (GetGameFolder().Length() <= 1) {
        cWQString caption;
        cWQString text;
        LoadStringByLanguage(caption, kStrGameNotFoundCaption);
        LoadStringByLanguage(text, kStrGameNotFoundText);
        plat::MessageBox(0, text.CStr(), caption.CStr(), plat::kMbOk);
        KXGetFrameWork()->Quit(0);
        return false;
    }
    mAppFolder = GetGameFolder();
    mGameFolder = GetGameFolder();

    RequestDisplayMode(800, 600);
    if (cKXDisplayInterface* display = KXGetDisplaySystem())
        display->SetWindowed(false);

    CreateGameCommandTargets();
    return true;
}

void cConverterApp::ParseCommandLine()
{
    const cWQCommandLine commandLine = KXGetFrameWork()->GetCommandLine();
    cWQString value;
    if (commandLine.GetSwitchValue('r', value, true)) {
        unsigned width = 0;
        unsigned height = 0;
        // A value that is not two numbers is ignored.
        if (std::sscanf(value.CStr(), "%ux%u", &width, &height) == 2)
            RequestDisplayMode(width, height);
    }
    value.AssignCString("");
    if (commandLine.GetSwitchValue('l', value, true)) {
        cWQLocaleMgr* locale = KXGetLocaleManager();
        uint32_t language = 1;
        // The English name is tried before the native one, and the language found must also be
        // available before it is applied.
        if (locale != nullptr &&
            (locale->FindLanguageByEnglishName(value, language) || locale->FindLanguageByNativeName(value, language)) &&
            locale->IsLanguageAvailable(language))
            locale->ApplyLanguage(language);
    }
}

// Fails without a directory manager that names a module directory, or without a window manager.
// The controller made here must exist before the frame window runs the dialog.
bool cConverterApp::Init()
{
    cKXWinMgr* winMgr = KXGetWinMgr();
    cKXMainWindowW95* mainWindow = winMgr != nullptr ? winMgr->GetGraphicsSystem() : nullptr;
    cWQDirManagerInterface* dirs = KXGetDirectoryManager();
    if (dirs == nullptr || dirs->GetModuleDirectory() == nullptr || *dirs->GetModuleDirectory() == '\0')
        return false;
    // The three folders point at the game, not at the program's own location. The manager is null
    // when AddSystems could not make it.
    if (mDirManager != nullptr) {
        mDirManager->SetModuleFolder(mGameFolder);
        mDirManager->SetDataFolder(mGameFolder);
        mDirManager->SetPlugInFolder(mGameFolder);
    }
    // The result is ignored, so a settings file that cannot be written does not stop the start.
    WritePluginDirectoryEntry();

    if (winMgr == nullptr)
        return false;
    mRootWindow = winMgr->GetRootWindow();
    const cWQString title(kAppTitle);
    if (mRootWindow != nullptr)
        mRootWindow->SetCaption(title);
    if (mainWindow != nullptr) {
        mainWindow->SetTitle(title);
        mainWindow->Show();
    }
    GetConverterCore().Init();
    // A controller from an earlier Init is kept. The reference counted here is given back by the
    // destructor.
    if (mController == nullptr) {
        mController = new cConverterController();
        mController->AddRef();
    }
    // No frame window yet: this clears the keyboard focus.
    winMgr->SetFocus(mFrameWindow);
    return true;
}

bool cConverterApp::WritePluginDirectoryEntry()
{
    cWQString path(mAppFolder);
    path.AppendCString(kGameSettingsFile);
    cWQIniFile settings(path);
    const bool written = settings.SetString(cWQString("Directories"), cWQString("Plugin"), mAppFolder);
    settings.Close();
    return written;
}

bool cConverterApp::PostFrameWorkStart()
{
    const bool loaders = AddGameResources();
    SetUpFonts();
    cSupportNoticePopup* notice = new cSupportNoticePopup();
    notice->AddRef();
    notice->SetAreaRect(cKXRect{0, 0, 400, 202});
    CreateFrameWindow();
    if (mFrameWindow != nullptr)
        mFrameWindow->SetBackColor(0x30, 0x37, 0x7F);
    // A notice left from an earlier call gives up its reference before the new one takes its
    // place.
    if (mNotice != nullptr)
        mNotice->Release();
    mNotice = notice;
    // The controller owns the notice from here on.
    if (mController != nullptr)
        mController->SetNoticePopup(TakeNoticePopup());
    // The start's own memory is in place: the heap is filled above it.
    WarmConversionHeap();
    return loaders;
}

bool cConverterApp::CreateFrameWindow()
{
    if (mRootWindow == nullptr)
        return true;
    if (mFrameWindow == nullptr) {
        mFrameWindow = new cAppFrameWindow(this);
        // The reference counted here keeps the window alive during AddChild. When the root refuses
        // it, the release destroys nothing else and the pointer is cleared.
        mFrameWindow->AddRef();
        if (!mRootWindow->AddChild(mFrameWindow)) {
            mFrameWindow->Release();
            mFrameWindow = nullptr;
        } else {
            // The root's reference keeps it.
            mFrameWindow->Release();
        }
    }
    mRootWindow->Show();
    return true;
}

bool cConverterApp::DestroyFrameWindow()
{
    // mFrameWindow carries no reference, so it is cleared once the root has destroyed the window.
    if (mFrameWindow != nullptr && mRootWindow != nullptr)
        mRootWindow->DestroyWindow(mFrameWindow);
    mFrameWindow = nullptr;
    mRootWindow = nullptr;
    return true;
}

// RunModal holds control until the dialog ends, and only then is the window shut down and its
// creation reference released. The quit follows even when no dialog could be made.
void cConverterApp::RunConverterDialog()
{
    cKXWin* dialog = nullptr;
    if (mController != nullptr && mController->CreateDialogWindow(&dialog)) {
        if (cKXWinMgr* winMgr = KXGetWinMgr())
            winMgr->RunModal(dialog);
        dialog->Shutdown();
        dialog->Release();
    }
    QuitIfConfirmed(0, 0);
}

bool cConverterApp::QuitIfConfirmed(uint32_t answer, uint32_t)
{
    // Only the low byte is tested for zero, so 0x100 also confirms. The OK answer ends in 0x4A and
    // would fail that test, which is why it is compared on its own.
    if ((answer & 0xFF) == 0 || answer == kConverterMsgBoxOK) {
        KXGetFrameWork()->Quit(0);
        return true;
    }
    return false;
}

bool cConverterApp::PreFrameWorkShutdown()
{
    // A notice nobody took goes while its window manager is still there.
    if (mNotice != nullptr)
        std::exchange(mNotice, nullptr)->Release();
    // The controller may still hold the notice if the dialog never took it.
    if (mController != nullptr)
        mController->DropNoticePopup();
    ReleaseCursors();
    HookAfterReleaseCursors();
    return true;
}

void cConverterApp::ReleaseCursors()
{
    if (cKXWinMgr* winMgr = KXGetWinMgr()) {
        if (cKXCursorMgr* cursors = winMgr->GetCursorManager()) {
            for (uint32_t id : kAppCursorIds)
                cursors->RemoveCursor(id);
        }
    }
    if (cKXWinStyle* style = KXGetWinStyle())
        style->Shutdown();
}

bool cConverterApp::Shutdown()
{
    // The windows go first, before the fonts and the conversion core are shut down.
    DestroyFrameWindow();
    if (cKXFontManager* fonts = KXGetFontManager())
        fonts->Shutdown();
    GetConverterCore().Shutdown();
    return true;
}

cKXApp* CreateConverterApp()
{
    return new (std::nothrow) cConverterApp();
}

void ReleaseConverterApp(cKXSystem* app)
{
    delete app;
}

void RegisterConverterApp()
{
    gKXAppFactory = &CreateConverterApp;
    gKXAppReleaseCallback = &ReleaseConverterApp;
}
