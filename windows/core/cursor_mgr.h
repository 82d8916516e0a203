#pragma once
// The mouse cursor: cursor objects (a file cursor, or one of the system's
// standard cursors), the cursor manager the window manager owns (cursors by
// id, the current one, and a stack for temporary ones) and the scoped guard
// that shows the wait cursor for the length of a block.
//
// A cursor shows either as the system cursor or as a picture the display
// system draws itself (the software cursor); the display decides which at
// start-up. A file cursor reads "name.cur" in system mode and the ".bmp" of
// the same name, with an optional hot-spot trailer, in software mode.

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"

class cKXBuffer;
class cKXDisplayInterface;

inline constexpr KXIID kKXIIDCursor{0x834C471E};     // cKXCursor*
inline constexpr KXIID kKXIIDCursorMgr{0xA34C498A};  // cKXCursorMgr*

// Cursor ids (the numbering of the standard cursors); the application adds
// 15, 16 and 17 of its own.
inline constexpr uint32_t kKXCursorArrow = 0;
inline constexpr uint32_t kKXCursorIBeam = 2;
inline constexpr uint32_t kKXCursorWait = 14;

// The cursor interface, in slot order.
class cKXCursor : public cKXInterface {
public:
    // Ids 1 and kKXIIDCursor; the out pointer is cleared first.
    bool QueryInterface(KXIID iid, void** out) override = 0;
    uint32_t AddRef() override = 0;
    // The last reference destroys the cursor.
    uint32_t Release() override = 0;
    virtual bool Load(const cWQString& name) = 0;
    // Makes this the shown cursor; false when it had nothing to show.
    virtual bool Apply() = 0;
    virtual void GetHotSpot(int32_t* x, int32_t* y) = 0;
    virtual ~cKXCursor() = default;
};

class cKXCursorW95 : public cKXCursor {
public:
    // Loads nothing.
    cKXCursorW95();
    // Load(name).
    explicit cKXCursorW95(const cWQStringInterface& name);
    explicit cKXCursorW95(const cWQString& name);
    // Forgets the system handle without freeing it; releases the image.
    ~cKXCursorW95() override;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    bool Load(const cWQString& name) override;
    bool Apply() override;
    void GetHotSpot(int32_t* x, int32_t* y) override;

    // For tests and the display: what the cursor holds.
    bool IsSystemMode() const { return mSystemCursor; }
    const cWQString& GetName() const { return mName; }
    cKXBuffer* GetImage() const { return mImage; }
    uintptr_t GetHandle() const { return mHandle; }
    uint32_t GetRefCount() const { return mRefCount; }

protected:
    bool mSystemCursor = false;
    cKXDisplayInterface* mDisplay = nullptr;  // not counted
    cWQString mName;
    cKXBuffer* mImage = nullptr;  // counted
    int16_t mHotSpotX = 0;
    int16_t mHotSpotY = 0;
    uint32_t mRefCount = 0;
    uintptr_t mHandle = 0;

private:
    bool LoadSoftware();
    void ReadHotSpot();
};

// One of the system's standard cursors by index (0 arrow, 1 cross, 2 I-beam,
// 4 no, 5 to 9 the sizing arrows, 10 up arrow, 14 wait); other indexes have
// no handle and show nothing.
class cKXSystemCursorW95 : public cKXCursorW95 {
public:
    explicit cKXSystemCursorW95(uint32_t index);
    ~cKXSystemCursorW95() override;
    // A standard cursor loads no file.
    bool Load(const cWQString& name) override;
    // Leaves the outputs untouched.
    void GetHotSpot(int32_t* x, int32_t* y) override;
};

class cKXCursorMgr : public cKXInterface {
public:
    cKXCursorMgr() = default;
    cKXCursorMgr(const cKXCursorMgr&) = delete;
    cKXCursorMgr& operator=(const cKXCursorMgr&) = delete;

    // Ids 1 and kKXIIDCursorMgr; a null out pointer gives false.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Standard cursors 0 (made current), 14 and 2.
    virtual bool CreateDefaults();
    // Drops the current cursor and empties the table; the stack stays.
    virtual bool Clear();
    // False (nothing changes) for an id not in the table.
    virtual bool SetCurrentByID(uint32_t id);
    // Makes the id's cursor current and keeps the old one on the stack;
    // false and no change when the id is not in the table.
    virtual bool PushCursor(uint32_t id);
    // Makes the last pushed cursor current again; false on an empty stack.
    virtual bool PopCursor();
    virtual bool AddCursorFile(const cWQStringInterface& name, uint32_t id);
    // Replaces the id's entry (one reference held); null removes the id.
    virtual bool AddCursor(cKXCursor* cursor, uint32_t id);
    // No reference given; null for an id not in the table.
    virtual cKXCursor* GetCursor(uint32_t id);
    // The current cursor and the stack keep their own references.
    virtual bool RemoveCursor(uint32_t id);
    virtual bool SetCurrentCursor(cKXCursor* cursor);
    virtual ~cKXCursorMgr();

    // SetCurrentCursor answering what the cursor's Apply answered.
    bool MakeCurrent(cKXCursor* cursor);
    cKXCursor* GetCurrentCursor() const { return mCurrent; }
    size_t GetStackDepth() const { return mStack.size(); }
    uint32_t GetRefCount() const { return mRefCount; }

private:
    std::map<uint32_t, cKXCursor*> mTable;
    std::vector<cKXCursor*> mStack;
    cKXCursor* mCurrent = nullptr;
    uint32_t mRefCount = 0;
};

// Shows a cursor (the wait cursor, 14) until the end of the scope; guards
// nest. Does nothing without a window manager or cursor manager.
class cKXScopedCursor {
public:
    explicit cKXScopedCursor(uint32_t id = kKXCursorWait);
    ~cKXScopedCursor();
    cKXScopedCursor(const cKXScopedCursor&) = delete;
    cKXScopedCursor& operator=(const cKXScopedCursor&) = delete;

    bool IsPushed() const { return mPushed; }

private:
    bool mPushed = false;
};
