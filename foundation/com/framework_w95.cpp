/*
 * Supplies the process side of the framework: identity and reference counting, quitting, the
 * exception box and the message loop. RunMessageLoop alternates between dispatching messages and
 * calling Tick until Quit reaches it, by a posted message or by a flag, and then stores the exit
 * code for the whole program.
 */
#include "foundation/com/framework_w95.h"

#include <unistd.h>

#include <new>

#include "platform/debug_output.h"
#include "platform/host/message_box.h"
#include "platform/modules/modules.h"

namespace {
// The module instance: fixed for the life of the process.
const uintptr_t gInstance = plat::GetModuleInstance();
}  // namespace

uintptr_t KXGetInstance()
{
    return gInstance;
}

cKXFrameWorkW95::cKXFrameWorkW95() = default;

cKXFrameWorkW95::~cKXFrameWorkW95()
{
    // The systems go while this object is whole: the COM library member is
    // one of them, and a system's destructor may still call the framework.
    ReleaseAll();
}

bool cKXFrameWorkW95::QueryInterface(KXIID iid, void** out)
{
    // Both bases derive from cKXInterface, and the void pointer loses its type, so each id must
    // get the pointer of its own base.
    if (iid == kKXIIDUnknown || iid == kKXIIDFrameWork) {
        *out = static_cast<cKXFrameWork*>(this);
    } else if (iid == kKXIIDFrameWorkW95) {
        *out = static_cast<cKXFrameWorkWin32*>(this);
    } else {
        return false;
    }
    AddRef();
    return true;
}

uint32_t cKXFrameWorkW95::AddRef()
{
    return static_cast<uint32_t>(++mRefCount);
}

uint32_t cKXFrameWorkW95::Release()
{
    if (--mRefCount == 0)
        return OnFinalRelease();
    return static_cast<uint32_t>(mRefCount);
}

uintptr_t cKXFrameWorkW95::GetInstance()
{
    return gInstance;
}

void cKXFrameWorkW95::Quit(int32_t exitCode)
{
    if (IsDeferredQuit()) {
        // RunMessageLoop looks at this after its tick, so the messages and tick of the current
        // round still happen.
        mExitRequest = true;
        mExitCode = exitCode;
    } else {
        plat::PostQuitMessage(exitCode);
    }
}

void cKXFrameWorkW95::AbortiveQuit(int32_t exitCode)
{
    plat::OutputDebugString("cKXFrameWorkW95::AbortiveQuit()\n");
    TellHooks(&cKXFrameWorkHook::AbortiveQuit);
    plat::OutputDebugString("cKXFrameWorkW95::AbortiveQuit(): Calling _exit().\n");
    // Ends the process without static destructors or exit handlers; the hooks above are the last
    // code told.
    _exit(exitCode);
}

void cKXFrameWorkW95::ShowException(const char* text)
{
    SetFrameWorkRunning(false);
    plat::MessageBox(0, text != nullptr ? text : "??? Unknown exception ???", "Exception encountered",
                     plat::kMbOk | plat::kMbIconExclamation);
    SetFrameWorkRunning(true);
}

void cKXFrameWorkW95::UnregisterApp()
{
    mCOMLibrary.UnregisterApp();
}

int32_t cKXFrameWorkW95::RunMessageLoop()
{
    int32_t exitCode = 0;
    for (;;) {
        uint32_t burst = 0;
        plat::Message message;
        bool quit = false;
        while (plat::PeekMessage(&message, true)) {
            if (message.message == plat::kWmQuit) {
                exitCode = static_cast<int32_t>(message.wParam);
                quit = true;
                break;
            }
            plat::TranslateMessage(message);
            plat::DispatchMessage(message);
            // Keeps a flood of messages from starving the ticks: the 501st dispatch in a row ends
            // the burst.
            if (++burst > kBurstLimit)
                break;
        }
        // A quit message ends the loop without a further tick.
        if (quit)
            break;
        if (IsFrameWorkRunning())
            Tick();
        if (IsDeferredQuit() && mExitRequest) {
            exitCode = mExitCode;
            break;
        }
    }
    KXSetExitCode(exitCode);
    return exitCode;
}

cKXFrameWork* KXCreateFrameWork()
{
    // A failed allocation gives null, which KXFrameWorkInit turns into exit code -1.
    return new (std::nothrow) cKXFrameWorkW95();
}

void KXDestroyFrameWorkObject(cKXFrameWork* framework)
{
    delete framework;
}
