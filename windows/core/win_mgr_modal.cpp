// The modal loop, message boxes and window-class registrations of the
// window manager.
#include <map>
#include <string>

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "foundation/files/url_registry.h"
#include "foundation/text/variant.h"
#include "platform/host/message_queue.h"
#include "windows/core/script_win.h"
#include "windows/core/sound_service.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_msg_box.h"
#include "windows/core/win_style.h"

namespace {

constexpr uint32_t kKXMsgModalBegin = 0x62BA7B42;  // param1: window id
constexpr uint32_t kKXMsgModalEnd = 0x62BA7B43;    // param1: window id, param2: remaining depth
// A run of this many messages in a row is followed by a tick.
constexpr uint32_t kModalBurstLimit = 500;
constexpr uint32_t kMsgBoxSoundParameter = 0x400;

// Does nothing without a framework. The modal loop calls this between runs of messages, and
// RunModal calls it once more after the window has left the root.
void TickFrameWork()
{
    if (cKXFrameWork* framework = KXGetFrameWork())
        framework->Tick();
}

// RunMessageBoxCommand takes any other number as no answer, which sends MessageBox on to the box
// itself.
bool IsAcceptedBoxResult(int32_t result)
{
    return (result >= kKXMsgBoxResultFirst && result <= kKXMsgBoxResultLast) || result == kKXModalQuit;
}

// "KXMsgBoxCMDID": host = command class id, path = its priority.
void OnMsgBoxCommandURL(const cWQString& host, const cWQString& path, uintptr_t context)
{
    const uint32_t classId = WQTextToUInt(host.CStr());
    const uint32_t priority = WQTextToUInt(path.CStr());
    // Zero in either field drops the entry: class 0 is how MessageBox recognises that no command
    // is set. The entry goes in unforced, so priorities decide between several URLs, whatever
    // order they are listed in.
    if (classId != 0 && priority != 0)
        reinterpret_cast<cKXWinMgr*>(context)->SetMessageBoxCommand(classId, priority, false);
}

// Reads up to three comma-separated numbers; answers how many were read.
int ReadNumbers(const char* text, uint32_t (&out)[3])
{
    // "12,34,5" gives 3 numbers, while "12,,5" stops at the empty field and gives 1. Entries not
    // reached keep what the caller put in them, and a fourth field is ignored.
    int count = 0;
    const char* p = text;
    while (count < 3 && p != nullptr && *p != '\0') {
        const char* comma = p;
        while (*comma != '\0' && *comma != ',')
            ++comma;
        const std::string field(p, comma);
        if (field.empty())
            break;
        out[count++] = WQTextToUInt(field.c_str());
        // Steps past a comma, or stays on the terminator, which ends the loop. A trailing comma as
        // in "7," therefore adds no number.
        p = *comma == ',' ? comma + 1 : comma;
    }
    return count;
}

// "KXRegWin": host = key, path = "loader,window,priority".
void OnRegWinURL(const cWQString& host, const cWQString& path, uintptr_t context)
{
    const uint32_t key = WQTextToUInt(host.CStr());
    if (key == 0)
        return;
    uint32_t numbers[3] = {0, 0, 0};
    // Loader and window are required, the priority is not: "5,9" registers loader 5 and window 9
    // with the priority 0 set above.
    if (ReadNumbers(path.CStr(), numbers) < 2)
        return;
    reinterpret_cast<cKXWinMgr*>(context)->RegisterWindowClass(key, numbers[0], numbers[1], numbers[2], false);
}

// On success the caller owns the reference in out and must release or adopt it. A missing library
// counts as a class not found.
bool GetClass(KXCLSID clsid, KXIID iid, void** out)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    return library != nullptr && library->GetClassObject(clsid, iid, out);
}

}  // namespace

// The manager travels through the registry as an integer, and both callbacks cast it back to
// cKXWinMgr. Without a registry the tables stay as they are.
void cKXWinMgr::ReadConfiguration()
{
    cKXURLRegistryInterface* registry = KXGetURLRegistry();
    if (registry == nullptr)
        return;
    const uintptr_t context = reinterpret_cast<uintptr_t>(this);
    registry->EnumURLs("KXMsgBoxCMDID", &OnMsgBoxCommandURL, context);
    registry->EnumURLs("KXRegWin", &OnRegWinURL, context);
}

// --- The modal loop -----------------------------------------------------------------

int32_t cKXWinMgr::RunModal2(uintptr_t, cKXWin* window)
{
    // The first argument is ignored.
    return RunModal(window);
}

// Puts the window under the root, pumps messages until it ends, then restores the modal window and
// focus of the caller. Runs may nest, since the outer state is kept in locals of each call. Both
// the window and the root must be known to the manager, or the call fails before anything has
// changed.
int32_t cKXWinMgr::RunModal(cKXWin* window)
{
    if (!IsWindow(window) || !IsWindow(mRoot))
        return kKXModalFailed;
    // Read now because the window may be gone when the end message is sent.
    const uint32_t windowId = window->GetID();
    // These are plain pointers held across the loop, where either window can be destroyed. They
    // are tested with IsWindow before being put back.
    cKXWin* const outerFocus = mFocus;
    cKXWin* const outerModal = mModal;
    if (cKXMessageServerInterface* server = KXGetMessageServer())
        server->SendMessage({kKXMsgModalBegin, windowId, 0, 0});

    window->SetFlag(kKXWinFlagModal, true);
    SetFocus(window);
    // A capture taken before the modal run must not carry over into it.
    SetCapture(nullptr);
    // The end message carries the depth after the decrement. From depth 0, a message box opened
    // over a dialog raises it to 2; the box ends with 1 and the dialog with 0.
    ++mModalDepth;

    int32_t result = kKXModalFailed;
    // When the root refuses the window the loop is skipped and the result stays kKXModalFailed,
    // but the depth still drops and the end message still goes out, so listeners see matching
    // pairs.
    if (mRoot->AddChild(window)) {
        mModal = window;
        // The window shows at once: run from a tick that followed a frame
        // with nothing new, the loop's first wait would be the idle one,
        // which only input ends.
        plat::WakeMessageLoop();
        result = RunModalLoop(window);
        // The loop also ends when the window has been destroyed, so it is touched only if still
        // known. The root gets the same test, as it can go down in the loop too.
        if (IsWindow(window)) {
            window->SetFlag(kKXWinFlagModal, false);
            // This only undoes AddChild. Shutting the window down is left to the caller, as
            // MessageBox does.
            if (IsWindow(mRoot))
                mRoot->RemoveChild(window);
        }
        mModal = IsWindow(outerModal) ? outerModal : nullptr;
        // If the old focus window is gone, focus falls to the outer modal window, or to none when
        // this was the outermost run.
        SetFocus(IsWindow(outerFocus) ? outerFocus : mModal);
        // Runs with the window already removed and the focus restored, before the caller gets the
        // result.
        TickFrameWork();
    }

    --mModalDepth;
    if (cKXMessageServerInterface* server = KXGetMessageServer())
        server->SendMessage({kKXMsgModalEnd, windowId, static_cast<uintptr_t>(mModalDepth), 0});
    return result;
}

// Ends in one of three ways: the window's own end message gives its result, a quit message gives
// kKXModalQuit, and a vanished window gives kKXModalFailed.
int32_t cKXWinMgr::RunModalLoop(cKXWin* window)
{
    const uint32_t endMessage = KXWinTypeToOSMessage(kKXWinMsgModalDone);
    uint32_t burst = 0;
    for (;;) {
        // A window destroyed meanwhile can never post its end.
        if (!IsWindow(window))
            return kKXModalFailed;
        // On an empty queue PeekMessage waits for the next message, at most
        // up to the next frame, as in the program's main loop.
        plat::Message message;
        if (plat::PeekMessage(&message, true)) {
            // Taking the quit message off the queue would hide it from the loops further out, so
            // it is posted again before this one returns. Nested modal loops unwind one after
            // another this way.
            if (message.message == plat::kWmQuit) {
                // The outer loop ends the program too.
                plat::PostMessage(message.window, message.message, message.wParam, message.lParam);
                return kKXModalQuit;
            }
            if (message.message == endMessage) {
                // The ending window is named by its address in wParam, and its result travels in
                // lParam.
                if (message.wParam == reinterpret_cast<uintptr_t>(window))
                    return static_cast<int32_t>(message.lParam);
            } else {
                plat::TranslateMessage(message);
                plat::DispatchMessage(message);
            }
            // Messages 1 to 500 go straight back to the next peek, and number 501 falls through to
            // the tick. Without the limit a steady stream of messages would keep the framework
            // from ticking.
            if (++burst <= kModalBurstLimit)
                continue;
        }
        // Reached on an empty queue or after a long run. Either way the count starts again.
        burst = 0;
        TickFrameWork();
    }
}

// --- Message boxes ------------------------------------------------------------------

int32_t cKXWinMgr::MessageBox(const char* text, const char* caption, uint32_t buttons, bool sound, uint32_t soundId)
{
    // Sound id 0 asks for the style's message box sound. If there is no style, or it has no value
    // 0, the id passed on is still 0.
    if (sound) {
        if (soundId == 0) {
            if (cKXWinStyle* style = KXGetWinStyle())
                soundId = style->GetValue(0);
        }
        KXPlaySound(soundId, kMsgBoxSoundParameter);
    }
    // A registered command is tried first. When it gives no usable answer, control falls through
    // to the box below.
    if (mMsgBoxClass != 0) {
        int32_t result = 0;
        if (RunMessageBoxCommand(&result, text, caption, buttons))
            return result;
    }

    // A module may make the box; the built-in one stands in when none does.
    void* p = nullptr;
    cKXWinMsgBoxInterface* box = nullptr;
    if (GetClass(kKXCLSIDWinMsgBox, kKXIIDWinMsgBox, &p)) {
        box = static_cast<cKXWinMsgBoxInterface*>(p);
    } else {
        cKXWinMsgBox* made = new cKXWinMsgBox();
        // Either path leaves box with a reference that the Release at the end gives back.
        made->QueryInterface(kKXIIDWinMsgBox, reinterpret_cast<void**>(&box));
    }
    // The answer when the box refuses its message, in which case no modal loop runs.
    int32_t result = -1;
    if (box->SetMessageAndCaption(cWQString(text != nullptr ? text : ""), cWQString(caption != nullptr ? caption : ""),
                                  buttons)) {
        cKXWin* window = box->GetWindow();
        result = RunModal(window);
        // RunModal leaves the window alive but off the root, so it is shut down here, unless it
        // was destroyed while the loop ran. The box is released only afterwards.
        if (IsWindow(window))
            window->Shutdown();
    }
    box->Release();
    return result;
}

// Passes text, caption and buttons to the command in that order and reads the pressed button from
// its result. Writes to result only when it returns true. It can return false after Execute has
// run, and MessageBox then still shows its own box.
bool cKXWinMgr::RunMessageBoxCommand(int32_t* result, const char* text, const char* caption, uint32_t buttons)
{
    void* p = nullptr;
    if (!GetClass(KXCLSID{mMsgBoxClass}, kKXIIDMsgBoxCommand, &p))
        return false;
    // Adopt takes over the reference from GetClass without adding one, so the early returns below
    // release the command too.
    cKXCounted<cKXMsgBoxCommand> command = cKXCounted<cKXMsgBoxCommand>::Adopt(static_cast<cKXMsgBoxCommand*>(p));
    for (cWQVariant* value : {new cWQVariant(cWQString(text != nullptr ? text : "")),
                              new cWQVariant(cWQString(caption != nullptr ? caption : "")),
                              new cWQVariant(buttons, kWQVarU32)}) {
        // Holds the new variant while it is handed over and lets go at the end of the round.
        cKXCounted<cWQVariant> held(value);
        command->AddParameter(value);
    }
    if (!command->Execute())
        return false;
    cKXCounted<cWQVariant> answer(new cWQVariant());
    if (!command->GetResult(answer.Get()))
        return false;
    // The answer is a variant of its own, so the command can be released before it is read.
    command.Reset();
    uint32_t value = 0;
    if (answer->GetType() != kWQVarU32 || !answer->GetValue(value))
        return false;
    // Results are signed but arrive as unsigned: 0xFFFFFFFF becomes -1 before the range test.
    const int32_t pressed = static_cast<int32_t>(value);
    if (!IsAcceptedBoxResult(pressed))
        return false;
    *result = pressed;
    return true;
}

// Only a strictly higher priority replaces the current command: with 5 stored, 5 is refused and 6
// accepted. Force skips the test. The forced mark is only recorded, so a later unforced call with
// a higher priority still replaces a forced command.
bool cKXWinMgr::SetMessageBoxCommand(uint32_t classId, uint32_t priority, bool force)
{
    if (!force && !(mMsgBoxPriority < priority))
        return false;
    mMsgBoxClass = classId;
    mMsgBoxPriority = priority;
    mMsgBoxForced = force;
    return true;
}

// A null pointer skips that value. A class id of 0 means that no command is set.
bool cKXWinMgr::GetMessageBoxCommand(uint32_t* classId, uint32_t* priority, bool* forced)
{
    if (classId != nullptr)
        *classId = mMsgBoxClass;
    if (priority != nullptr)
        *priority = mMsgBoxPriority;
    if (forced != nullptr)
        *forced = mMsgBoxForced;
    return true;
}

// --- Window-class registrations -----------------------------------------------------

bool cKXWinMgr::EnumWindowClasses(KXWinClassEnumCallback callback)
{
    if (callback == nullptr)
        return true;
    // A copy: the callback may change the table.
    const std::map<uint32_t, cKXWinClassRegistration> entries = mWindowClasses;
    // Entries come in ascending key order. One that the callback unregisters on the way is still
    // reported, because the copy keeps it.
    for (const auto& [key, e] : entries)
        callback(e.key, e.loaderClass, e.windowClass, e.priority, e.forced);
    return true;
}

// With priority 3 stored under a key, 2 is refused while 3 and 4 replace it, unlike
// SetMessageBoxCommand, where a tie keeps the old one. Force skips the test but gives no
// protection against later calls.
bool cKXWinMgr::RegisterWindowClass(uint32_t key, uint32_t loaderClass, uint32_t windowClass, uint32_t priority,
                                    bool force)
{
    auto it = mWindowClasses.find(key);
    // Ties go to the newer registration.
    if (it != mWindowClasses.end() && !force && !(it->second.priority <= priority))
        return false;
    mWindowClasses[key] = cKXWinClassRegistration{key, loaderClass, windowClass, priority, force};
    return true;
}

bool cKXWinMgr::UnregisterWindowClass(uint32_t key)
{
    // False when the key was not registered.
    return mWindowClasses.erase(key) != 0;
}

bool cKXWinMgr::ClearWindowClasses()
{
    while (!mWindowClasses.empty())
        mWindowClasses.erase(mWindowClasses.begin());
    return true;
}

bool cKXWinMgr::GetWindowClass(uint32_t key, uint32_t* loaderClass, uint32_t* windowClass, uint32_t* priority,
                               bool* forced)
{
    auto it = mWindowClasses.find(key);
    // For an unknown key the outputs are left untouched.
    if (it == mWindowClasses.end())
        return false;
    if (loaderClass != nullptr)
        *loaderClass = it->second.loaderClass;
    if (windowClass != nullptr)
        *windowClass = it->second.windowClass;
    if (priority != nullptr)
        *priority = it->second.priority;
    if (forced != nullptr)
        *forced = it->second.forced;
    return true;
}

// Makes a window for the registered classes in key order and puts it under the root. An entry
// whose class cannot be had is skipped, and the result is true even then.
bool cKXWinMgr::CreateRegisteredWindows()
{
    // Making an object runs other code that may register or unregister classes, so the walk uses a
    // copy.
    const std::map<uint32_t, cKXWinClassRegistration> entries = mWindowClasses;
    for (const auto& [key, e] : entries) {
        // Tested in each round, since adding an earlier window may have brought the root down.
        if (!IsWindow(mRoot))
            break;
        void* p = nullptr;
        // Without a loader the window class is itself the window. With one, the class is a script
        // window that takes the loader as its handler.
        if (e.loaderClass == 0) {
            if (!GetClass(KXCLSID{e.windowClass}, kKXIIDWin, &p))
                continue;
            cKXWin* window = static_cast<cKXWin*>(p);
            mRoot->AddChild(window);
            window->Release();  // the root keeps its own
            continue;
        }
        if (!GetClass(KXCLSID{e.loaderClass}, kKXIIDWinLoader, &p))
            continue;
        // The holder drops this reference at the end of the round, including the early continue
        // below.
        cKXCounted<cKXInterface> loader = cKXCounted<cKXInterface>::Adopt(static_cast<cKXInterface*>(p));
        if (!GetClass(KXCLSID{e.windowClass}, kKXIIDScriptWin, &p))
            continue;
        cKXScriptWinInterface* script = static_cast<cKXScriptWinInterface*>(p);
        // The handler is set before the window joins the root, so it is in place for whatever
        // joining sets off.
        script->SetHandler(loader.Get());
        if (cKXWin* window = script->GetWindow())
            mRoot->AddChild(window);
        // Gives back the reference from GetClass, also when there was no window to add.
        script->Release();
    }
    return true;
}
