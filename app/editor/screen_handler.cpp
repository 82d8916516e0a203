/*
 * Gives the editor's screens one counted handler object and a few free helpers for placing
 * windows, colours, strings, pictures and commands. A screen calls MakeDialog, which creates the
 * dialog through the COM library and passes this object to it as its handler. The count starts at
 * 0, and every AddRef also takes a module reference, which DropReference gives back together with
 * the count. The helpers keep no state of their own.
 */
#include "app/editor/screen_handler.h"

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "foundation/com/unknown.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_format.h"
#include "resources/kinds/orb_buffer.h"
#include "resources/kinds/string_resource.h"
#include "windows/core/script_win.h"
#include "windows/core/win.h"

bool cScreenHandler::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr || (iid != kKXIIDUnknown && iid != kKXIIDWinLoader))
        return false;
    *out = static_cast<cHandlerDialogLoader*>(this);
    AddRef();
    return true;
}

uint32_t cScreenHandler::AddRef()
{
    KXCOMDirectorAddRef();
    return ++mRefCount;
}

bool cScreenHandler::DropReference(uint32_t* count)
{
    *count = mRefCount.load();
    // Stopping at 0 keeps the count from wrapping to 0xFFFFFFFF and the module from being released
    // more often than AddRef held it.
    if (*count == 0)
        return false;
    KXCOMDirectorRelease();
    *count = --mRefCount;
    return *count == 0;
}

cHandlerDialogInterface* cScreenHandler::MakeDialog(std::initializer_list<std::pair<uint32_t, bool>> flags,
                                                    bool* answer)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* p = nullptr;
    if (library == nullptr || !library->GetClassObject(kCLSIDHandlerDialog, kIIDHandlerDialog, &p) || p == nullptr)
        return nullptr;
    auto* dialog = static_cast<cHandlerDialogInterface*>(p);
    for (const auto& [mask, on] : flags)
        dialog->SetStyleFlag(mask, on);
    const bool set = dialog->SetHandler(this);
    // The dialog is returned even when SetHandler answers false, so a caller that needs the
    // handler in place must pass answer and check it.
    if (answer != nullptr)
        *answer = set;
    return dialog;
}

bool CenterInRoot(cKXWin* window)
{
    cKXWin* root = window != nullptr ? window->GetRootWindow() : nullptr;
    if (root == nullptr)
        return false;
    // A root 800 wide and a window 300 wide give x = 250; a window 1000 wide gives -100, so it
    // overhangs both sides equally.
    return window->MoveTo((root->GetWidth() - window->GetWidth()) / 2, (root->GetHeight() - window->GetHeight()) / 2);
}

uint32_t ToNativeColor(cKXWin* window, uint32_t rgb)
{
    if (window == nullptr)
        return 0;
    // The casts keep the low byte of each shift: 0x00336699 becomes 0x33, 0x66 and 0x99.
    return window->RGBToNative(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                               static_cast<uint8_t>(rgb));
}

cWQString LoadGameString(uint32_t group, uint32_t instance, bool* exists)
{
    cKXStringResRef ref(instance, group);
    if (exists != nullptr)
        *exists = ref.IsLoaded();
    return ref.IsLoaded() ? ref.GetText() : cWQString("");
}

cKXBuffer* LoadGameImage(uint32_t group, uint32_t instance)
{
    const cKXPixelFormat format{4, 16};
    cORBBuffer image(instance, group, 0, &format);
    cKXBuffer* buffer = image.GetBuffer();
    // The local image object goes away on return, so the caller needs a reference of its own.
    if (buffer != nullptr)
        buffer->AddRef();
    return buffer;
}

void KeyMagenta(cKXBuffer* image)
{
    if (image != nullptr)
        image->SetColorKey(image->RGBToPixel(255, 0, 255));
}

bool QueueCommand(uint32_t type)
{
    cKXMessageServerInterface* server = KXGetMessageServer();
    return server != nullptr && server->QueueMessage(cKXMessage{type, 0, 0, 0}, false);
}
