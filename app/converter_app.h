#pragma once
// cConverterApp: the program's application object. It finds the game in
// the registry, applies its language, makes the framework's services,
// points the folders at the game, loads the game's interface files, fonts
// and cursors, and runs the converter dialog from its frame window.

#include <cstdint>

#include "foundation/com/app.h"
#include "foundation/text/string_object.h"

class cKXWin;
class cAppFrameWindow;
class cSupportNoticePopup;
class cConverterController;
class cConverterDirManager;
class cKXDebugStreamW95;
class cKXResourceManager;

inline constexpr const char* kConverterModuleName = "EmptyApp.exe";
inline constexpr const char* kAppTitle = "KXBuffer App";
inline constexpr const char* kGameSettingsFile = "orbz.ini";
// The answer of a message box's OK button, which also confirms quitting.
inline constexpr uint32_t kConverterMsgBoxOK = 0x5301814A;

// The system table (0x6c) goes on with the application's own operations.
class cConverterAppSystemInterface : public cKXSystemInterface {
public:
    virtual bool CreateFrameWindow() = 0;
    virtual bool DestroyFrameWindow() = 0;
    virtual void HookBeforeCommandLine() = 0;
    virtual void HookAfterReleaseCursors() = 0;
    virtual void ParseCommandLine() = 0;
    virtual void Reserved18() = 0;
    virtual bool SetUpFonts() = 0;
    virtual void ReleaseCursors() = 0;
    virtual bool QuitIfConfirmed(uint32_t answer, uint32_t ignored) = 0;

protected:
    ~cConverterAppSystemInterface() = default;
};

class cConverterApp : public cKXSystemWithTable<cConverterAppSystemInterface, cKXApp> {
public:
    cConverterApp();
    ~cConverterApp() override;

    // System operations.
    bool Init() override;
    bool Shutdown() override;
    bool OnSlowTick(uint32_t) override { return false; }
    bool CreateFrameWindow() override;
    bool DestroyFrameWindow() override;
    void HookBeforeCommandLine() override {}
    void HookAfterReleaseCursors() override {}
    void ParseCommandLine() override;
    void Reserved18() override {}
    bool SetUpFonts() override;
    void ReleaseCursors() override;
    bool QuitIfConfirmed(uint32_t answer, uint32_t ignored) override;

    // Application interface operations.
    bool PreFrameWorkStart() override;
    bool PostFrameWorkStart() override;
    bool PreFrameWorkShutdown() override;
    void AddLibraries() override;
    void AddCOMDirectors() override;
    void AddSystems() override;

    // Called by the frame window when it starts.
    void RunConverterDialog();
    // Records the game folder as the plug-in folder in the game's settings
    // file; false when the file could not be written.
    bool WritePluginDirectoryEntry();
    void SetExtraText(const cWQStringInterface& text) { mExtraText.AssignString(text); }
    const cWQString& GetExtraText() const { return mExtraText; }

    // Adds one string table at the front of the resource manager's search.
    bool AddResourceSegment(uint32_t segmentId, uint32_t segmentClass, const cWQString& path);

    // The start-up notice, made by PostFrameWorkStart. Taking it hands its
    // reference to the caller and forgets it here.
    cSupportNoticePopup* TakeNoticePopup();
    cAppFrameWindow* GetFrameWindow() const { return mFrameWindow; }
    // The converter dialog's handler, made by Init.
    cConverterController* GetController() const { return mController; }
    const cWQString& GetAppFolder() const { return mAppFolder; }

    // The language folder: gameFolder + "Res\Text\" + the English name of
    // the current language (English when it has none) + "\".
    static cWQString LanguageFolder(const cWQString& gameFolder);

private:
    bool AddGameResources();
    void AddDebugConsole();
    void ReleaseDebugConsole();
    void CreateGameCommandTargets();

    cKXWin* mRootWindow = nullptr;
    cAppFrameWindow* mFrameWindow = nullptr;
    cWQString mAppFolder;
    cWQString mGameFolder;
    cWQString mExtraText;
    cSupportNoticePopup* mNotice = nullptr;  // one reference until taken
    cConverterController* mController = nullptr;  // one reference
    cConverterDirManager* mDirManager = nullptr;  // the framework holds it
    cKXDebugStreamW95* mConsole = nullptr;  // owned
    cKXResourceManager* mResourceManager = nullptr;  // owned once the framework is done with it
};

// The factory and release callback the framework calls.
cKXApp* CreateConverterApp();
void ReleaseConverterApp(cKXSystem* app);
// Stores them in the framework's application hooks.
void RegisterConverterApp();
