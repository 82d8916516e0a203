#pragma once
// cKXCursor and cKXCursorMgr: the mouse cursors windows show. A cursor is a
// system cursor (by its number) or an image with a hot spot; applying it
// makes it the shown one, through the display system's software cursor
// when the display does not use the system's.

#include <cstdint>
#include <map>

#include "foundation/unknown.h"

class cKXBuffer;

// System cursor numbers the manager makes by default.
inline constexpr uint32_t kKXCursorArrow = 0;
inline constexpr uint32_t kKXCursorIBeam = 2;
inline constexpr uint32_t kKXCursorWait = 14;

class cKXCursor : public cKXUnknown {
public:
    // A system cursor.
    explicit cKXCursor(uint32_t systemCursor);
    // An image cursor (one reference on the image).
    cKXCursor(cKXBuffer* image, int32_t hotSpotX, int32_t hotSpotY);
    ~cKXCursor() override;

    // Makes the cursor the shown one.
    virtual bool Apply();

    uint32_t GetSystemCursor() const { return mSystemCursor; }
    cKXBuffer* GetImage() const { return mImage; }

private:
    uint32_t mSystemCursor = 0;
    cKXBuffer* mImage = nullptr;
    int32_t mHotSpotX = 0;
    int32_t mHotSpotY = 0;
};

// The cursor shown last (null before any); for tests and the display.
cKXCursor* KXGetAppliedCursor();

class cKXCursorMgr : public cKXUnknown {
public:
    ~cKXCursorMgr() override;

    // The system cursors 0 (arrow, made current), 14 (wait) and 2 (I-beam).
    virtual bool CreateDefaults();
    // Empties the table.
    virtual void Clear();
    // Keeps a cursor under an id (one reference); null removes.
    virtual bool SetCursor(uint32_t id, cKXCursor* cursor);
    // The cursor of an id, or null (no reference given).
    virtual cKXCursor* GetCursor(uint32_t id);

private:
    std::map<uint32_t, cKXCursor*> mCursors;
};
