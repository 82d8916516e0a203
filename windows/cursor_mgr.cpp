/*
 * Keeps cursors by id and records which one was applied last. The manager holds one reference per
 * entry and looks cursors up for its callers, while a cursor's Apply records itself and then
 * passes its image, or none, to the display system. The record is a plain pointer without a
 * reference, so a cursor clears it when destroyed.
 */
#include "windows/cursor_mgr.h"

#include "foundation/service_accessors.h"
#include "graphics/buffer.h"
#include "graphics/display_system.h"

namespace {
cKXCursor* gAppliedCursor = nullptr;
}

cKXCursor* KXGetAppliedCursor()
{
    return gAppliedCursor;
}

cKXCursor::cKXCursor(uint32_t systemCursor) : mSystemCursor(systemCursor) {}

cKXCursor::cKXCursor(cKXBuffer* image, int32_t hotSpotX, int32_t hotSpotY)
    : mImage(image), mHotSpotX(hotSpotX), mHotSpotY(hotSpotY)
{
    if (mImage != nullptr)
        mImage->AddRef();
}

cKXCursor::~cKXCursor()
{
    if (gAppliedCursor == this)
        gAppliedCursor = nullptr;
    if (mImage != nullptr)
        mImage->Release();
}

bool cKXCursor::Apply()
{
    gAppliedCursor = this;
    cKXDisplayInterface* display = KXGetDisplaySystem();
    if (display == nullptr)
        return true;
    // The host shows system cursors itself; an image (or a display that
    // draws its own cursor) goes to the display's software cursor.
    if (display->UseSystemCursor() && mImage == nullptr) {
        display->SetCursorImage(nullptr, 0, 0);
        return true;
    }
    display->SetCursorImage(mImage, mHotSpotX, mHotSpotY);
    return true;
}

cKXCursorMgr::~cKXCursorMgr()
{
    Clear();
}

bool cKXCursorMgr::CreateDefaults()
{
    for (uint32_t id : {kKXCursorArrow, kKXCursorWait, kKXCursorIBeam}) {
        // An id that already has a cursor keeps it, so one set earlier under 0 is the one applied
        // below.
        if (mCursors.count(id) == 0)
            SetCursor(id, new cKXCursor(id));
    }
    GetCursor(kKXCursorArrow)->Apply();
    return true;
}

void cKXCursorMgr::Clear()
{
    // The table is emptied before any release, so code run by a destructor finds no dying entries.
    std::map<uint32_t, cKXCursor*> gone;
    gone.swap(mCursors);
    for (auto& [id, cursor] : gone)
        cursor->Release();
}

bool cKXCursorMgr::SetCursor(uint32_t id, cKXCursor* cursor)
{
    // Taken before the old one is released, so setting the same cursor again cannot destroy it.
    if (cursor != nullptr)
        cursor->AddRef();
    auto it = mCursors.find(id);
    if (it != mCursors.end()) {
        cKXCursor* old = it->second;
        mCursors.erase(it);
        old->Release();
    }
    if (cursor != nullptr)
        mCursors[id] = cursor;
    return true;
}

cKXCursor* cKXCursorMgr::GetCursor(uint32_t id)
{
    auto it = mCursors.find(id);
    return it != mCursors.end() ? it->second : nullptr;
}
