/*
 * Loads mouse cursors, shows them and keeps track of which one is current. A cursor is either a
 * platform handle or a picture with a hot spot that is handed to the display system, and Apply
 * picks between the two. The manager keeps a table of cursors by id, one current cursor and a
 * stack of earlier ones, and each of these places holds its own reference. The scoped cursor at
 * the end pushes an id when constructed and pops it when destroyed.
 */
#include "windows/core/cursor_mgr.h"

#include <utility>

#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/files/file.h"
#include "foundation/com/framework.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "platform/host/window.h"
#include "resources/kinds/image_buffer_loader.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// The software cursor's picture when its file gives none.
constexpr uint32_t kEmptyCursorSide = 32;
constexpr uint32_t kCursorPixelFormat = 4;
constexpr uint32_t kCursorSurfaceFlags = 1;

}  // namespace

// --- cKXCursorW95 ------------------------------------------------------------------

cKXCursorW95::cKXCursorW95()
{
    // Software mode needs both a framework and a display that draws its own cursor.
    if (KXGetFrameWork() != nullptr) {
        mDisplay = KXGetDisplaySystem();
        // The mode is chosen once, here. Load follows it even if the display changes its setting
        // later.
        mSystemCursor = mDisplay != nullptr && mDisplay->UseSystemCursor();
    }
}

cKXCursorW95::cKXCursorW95(const cWQStringInterface& name) : cKXCursorW95()
{
    // A constructor has no result to return, so a failed load shows up later as Apply returning
    // false.
    Load(cWQString(name));
}

cKXCursorW95::cKXCursorW95(const cWQString& name) : cKXCursorW95()
{
    Load(name);
}

cKXCursorW95::~cKXCursorW95()
{
    mHandle = 0;
    if (mImage != nullptr)
        mImage->Release();
}

bool cKXCursorW95::QueryInterface(KXIID iid, void** out)
{
    *out = nullptr;
    if (iid != kKXIIDUnknown && iid != kKXIIDCursor)
        return false;
    *out = static_cast<cKXCursor*>(this);
    AddRef();
    return true;
}

uint32_t cKXCursorW95::AddRef()
{
    return ++mRefCount;
}

uint32_t cKXCursorW95::Release()
{
    if (--mRefCount != 0)
        return mRefCount;
    delete this;
    return 0;
}

bool cKXCursorW95::Load(const cWQString& name)
{
    mName = name;
    if (mSystemCursor) {
        mHandle = plat::LoadCursorFromFile(mName.Std());
        return mHandle != 0;
    }
    return LoadSoftware();
}

bool cKXCursorW95::LoadSoftware()
{
    // The picture lies beside the system cursor file: "x.cur" -> "x.bmp".
    std::string name = mName.Std();
    // The last three characters are swapped whatever they are, so "wait.cur" becomes "wait.bmp". A
    // shorter name stays as it is.
    if (name.size() >= 3)
        name.replace(name.size() - 3, 3, "bmp");
    // Stored before loading, because the image loader and ReadHotSpot both open the file by this
    // name.
    mName = cWQString(name);

    if (cKXCOMLibrary* library = KXGetCOMLibrary()) {
        void* out = nullptr;
        if (library->GetClassObject(kKXCLSIDImageBufferLoader, kORBIIDBufferLoader, &out)) {
            auto* loader = static_cast<cORBBufferLoaderInterface*>(out);
            const cKXPixelFormat format(kCursorPixelFormat, 16);
            cKXBuffer* image = nullptr;
            // The old picture is released only once a new one has arrived, so a failed reload
            // keeps it. The cursor takes over the reference the loader hands out.
            if (loader->LoadImageFile(mName, &image, true, &format) && image != nullptr) {
                if (mImage != nullptr)
                    mImage->Release();
                mImage = image;
            }
            loader->Release();
        }
    }
    // Reached with no picture at all: a 32 by 32 buffer stands in, so a missing file need not make
    // the load fail.
    if (mImage == nullptr && mDisplay != nullptr) {
        cKXBuffer* empty = nullptr;
        if (mDisplay->CreateBuffer(&empty) && empty != nullptr) {
            if (empty->Init(kEmptyCursorSide, kEmptyCursorSide, cKXPixelFormat(kCursorPixelFormat, 16), nullptr, 0,
                            kCursorSurfaceFlags, 0))
                mImage = empty;
            else
                empty->Release();
        }
    }
    if (mImage == nullptr)
        return false;
    if (cKXWinStyle* style = KXGetWinStyle())
        mImage->SetColorKey(style->GetColorNative(0));
    // Must follow the picture, whose width and height limit the hot spot.
    ReadHotSpot();
    return true;
}

void cKXCursorW95::ReadHotSpot()
{
    // "BM", the file-size field at 2; the trailer (x, y as signed 32-bit)
    // sits at the offset that field gives, when the file is long enough.
    cWQFile file(mName);
    // Every early return in this method leaves the hot spot as it was.
    if (!file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead))
        return;
    const uint32_t length = file.GetSize();
    uint8_t head[6];
    if (length == 0xFFFFFFFF || !file.Read(head, sizeof head) || head[0] != 'B' || head[1] != 'M')
        return;
    // Held in 64 bits so that adding 8 cannot wrap: 0xFFFFFFFF + 8 would be 7 in 32 bits and pass
    // the length test. An offset of 3126 needs a file of at least 3134 bytes. The upper limit is
    // there because SeekTo is given a signed 32-bit position.
    const uint64_t trailer = KXLoadLE32(head + 2);
    if (static_cast<uint64_t>(length) < trailer + 8 || trailer > 0x7FFFFFFF)
        return;
    uint8_t spot[8];
    if (file.SeekTo(static_cast<int32_t>(trailer)) != static_cast<int32_t>(trailer) || !file.Read(spot, sizeof spot))
        return;
    // Only the low 16 bits count, read as signed, so 0xFFFF is -1. Values outside the picture
    // become 0: with a width of 32, 31 is kept and 32 is not.
    const auto x = static_cast<int16_t>(KXLoadLE32(spot) & 0xFFFF);
    const auto y = static_cast<int16_t>(KXLoadLE32(spot + 4) & 0xFFFF);
    mHotSpotX = x >= 0 && static_cast<uint32_t>(x) < mImage->GetWidth() ? x : 0;
    mHotSpotY = y >= 0 && static_cast<uint32_t>(y) < mImage->GetHeight() ? y : 0;
}

bool cKXCursorW95::Apply()
{
    // A cursor made in software mode draws its picture while the display
    // still draws the cursor itself.
    const bool softwareNow = !mSystemCursor && mDisplay != nullptr && !mDisplay->UseSystemCursor();
    if (mHandle != 0 && !softwareNow) {
        plat::SetCursor(mHandle);
        return true;
    }
    if (mDisplay == nullptr)
        return false;
    // A missing picture is passed on as well, and the result is then false.
    mDisplay->SetCursorImage(mImage, mHotSpotX, mHotSpotY);
    return mImage != nullptr;
}

void cKXCursorW95::GetHotSpot(int32_t* x, int32_t* y)
{
    *x = mHotSpotX;
    *y = mHotSpotY;
}

// --- cKXSystemCursorW95 ------------------------------------------------------------

cKXSystemCursorW95::cKXSystemCursorW95(uint32_t index)
{
    mHandle = plat::LoadStandardCursor(index);
}

cKXSystemCursorW95::~cKXSystemCursorW95()
{
    mHandle = 0;
}

// The handle comes from a standard index, so there is no file to load.
bool cKXSystemCursorW95::Load(const cWQString&)
{
    return false;
}

// Both outputs are left untouched, so callers should set them beforehand.
void cKXSystemCursorW95::GetHotSpot(int32_t*, int32_t*) {}

// --- cKXCursorMgr ------------------------------------------------------------------

bool cKXCursorMgr::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    if (iid != kKXIIDUnknown && iid != kKXIIDCursorMgr)
        return false;
    *out = this;
    AddRef();
    return true;
}

uint32_t cKXCursorMgr::AddRef()
{
    return ++mRefCount;
}

uint32_t cKXCursorMgr::Release()
{
    if (--mRefCount != 0)
        return mRefCount;
    delete this;
    return 0;
}

bool cKXCursorMgr::CreateDefaults()
{
    cKXCursor* arrow = new cKXSystemCursorW95(kKXCursorArrow);
    AddCursor(arrow, kKXCursorArrow);
    // The arrow now has two references, one from the table and one as the current cursor.
    SetCurrentCursor(arrow);
    AddCursor(new cKXSystemCursorW95(kKXCursorWait), kKXCursorWait);
    AddCursor(new cKXSystemCursorW95(kKXCursorIBeam), kKXCursorIBeam);
    return true;
}

bool cKXCursorMgr::Clear()
{
    // The member is emptied before the release, and the table is swapped out likewise, so code run
    // by a cursor's deletion finds neither. The stack is not touched, so a later pop can still
    // bring a cursor back.
    if (mCurrent != nullptr)
        std::exchange(mCurrent, nullptr)->Release();
    std::map<uint32_t, cKXCursor*> gone;
    gone.swap(mTable);
    for (auto& [id, cursor] : gone)
        cursor->Release();
    return true;
}

bool cKXCursorMgr::SetCurrentByID(uint32_t id)
{
    cKXCursor* cursor = GetCursor(id);
    if (cursor == nullptr)
        return false;
    cursor->Apply();
    // Add before releasing: if this cursor is already current, the other order could drop its last
    // reference.
    cursor->AddRef();
    if (mCurrent != nullptr)
        mCurrent->Release();
    mCurrent = cursor;
    return true;
}

bool cKXCursorMgr::PushCursor(uint32_t id)
{
    // With no current cursor (only after Clear) the push still works and
    // its pop leaves no cursor current.
    cKXCursor* old = mCurrent;
    // This reference keeps the old cursor alive while SetCurrentByID releases it, and then passes
    // to the stack. A cursor held by the table and as current goes from 2 to 3 and back to 2. If
    // the id is unknown, the reference is given back.
    if (old != nullptr)
        old->AddRef();
    if (!SetCurrentByID(id)) {
        if (old != nullptr)
            old->Release();
        return false;
    }
    mStack.push_back(old);
    return true;
}

bool cKXCursorMgr::PopCursor()
{
    if (mStack.empty())
        return false;
    cKXCursor* cursor = mStack.back();
    mStack.pop_back();
    // Takes a reference of its own, so the stack's can be released afterwards.
    SetCurrentCursor(cursor);
    if (cursor != nullptr)
        cursor->Release();
    return true;
}

bool cKXCursorMgr::AddCursorFile(const cWQStringInterface& name, uint32_t id)
{
    return AddCursor(new cKXCursorW95(name), id);
}

bool cKXCursorMgr::AddCursor(cKXCursor* cursor, uint32_t id)
{
    // Taken first so that adding a cursor again under its own id does not delete it. A null cursor
    // just removes the id's entry.
    if (cursor != nullptr)
        cursor->AddRef();
    auto it = mTable.find(id);
    if (it != mTable.end()) {
        cKXCursor* old = it->second;
        mTable.erase(it);
        old->Release();
    }
    if (cursor != nullptr)
        mTable.emplace(id, cursor);
    return true;
}

// The pointer is borrowed: no reference is added, so a caller that keeps it must call AddRef.
cKXCursor* cKXCursorMgr::GetCursor(uint32_t id)
{
    auto it = mTable.find(id);
    return it != mTable.end() ? it->second : nullptr;
}

bool cKXCursorMgr::RemoveCursor(uint32_t id)
{
    auto it = mTable.find(id);
    if (it == mTable.end())
        return false;
    cKXCursor* cursor = it->second;
    mTable.erase(it);
    // The cursor lives on if it is also current or on the stack.
    cursor->Release();
    return true;
}

bool cKXCursorMgr::SetCurrentCursor(cKXCursor* cursor)
{
    // The result of Apply is dropped, so this returns true even when nothing could be shown.
    MakeCurrent(cursor);
    return true;
}

bool cKXCursorMgr::MakeCurrent(cKXCursor* cursor)
{
    if (cursor != nullptr)
        cursor->AddRef();
    if (mCurrent != nullptr)
        mCurrent->Release();
    mCurrent = cursor;
    return cursor != nullptr && cursor->Apply();
}

cKXCursorMgr::~cKXCursorMgr()
{
    Clear();
    // The stack's references go with the manager.
    for (cKXCursor* cursor : mStack) {
        // A push made with no current cursor left a null here.
        if (cursor != nullptr)
            cursor->Release();
    }
    mStack.clear();
}

// --- cKXScopedCursor ---------------------------------------------------------------

cKXScopedCursor::cKXScopedCursor(uint32_t id)
{
    cKXWinMgr* manager = KXGetWinMgr();
    cKXCursorMgr* cursors = manager != nullptr ? manager->GetCursorManager() : nullptr;
    // Remembers whether the push worked, so an unknown id is not followed by a pop of someone
    // else's entry. Scopes must nest, because PopCursor takes whatever is on top.
    if (cursors != nullptr)
        mPushed = cursors->PushCursor(id);
}

cKXScopedCursor::~cKXScopedCursor()
{
    if (!mPushed)
        return;
    // Looked up again rather than kept, since the manager may have gone while the scope was open.
    cKXWinMgr* manager = KXGetWinMgr();
    cKXCursorMgr* cursors = manager != nullptr ? manager->GetCursorManager() : nullptr;
    if (cursors != nullptr)
        cursors->PopCursor();
}
