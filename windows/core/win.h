/*
 * Defines what a window can be asked to do and the default way it answers. Simple queries are
 * answered inline from private fields, while the handlers for keys, mouse, focus and notices
 * return false until a control overrides them. Much of the state is shared: one flag word carries
 * visible, enabled and created, one rectangle gives the size and edges, and a second one caches
 * the screen position. Children are reference-counted through a list whose guard byte is raised
 * during walks. Focus, capture and message posting go through the window manager links.
 */
#pragma once
// cKXWin: the base window. Every window and control is one: a counted object
// in the window manager's tree that paints itself into a pixel buffer and
// reacts to window messages. cKXWinInterface is the abstract window
// interface (slots 0 to 100); cKXWin adds its own slots after it.

#include <cstdint>
#include <list>

#include "foundation/runtime/keyboard_state.h"
#include "foundation/runtime/message.h"
#include "foundation/text/string_object.h"
#include "graphics/buffers/raster.h"
#include "graphics/buffers/rect.h"
#include "windows/core/win_messages.h"

// Forward declarations are enough here because these types appear below as pointers or, for the
// window, in callback signatures before its definition. Code that looks inside a buffer, cursor or
// manager has to include the header that defines it.
class cKXBuffer;
class cKXWin;
class cKXWinMgr;
class cKXCursor;
class cKXCursorMgr;
class cKXAccelTable;

inline constexpr KXIID kKXIIDWinBase{0x58D};     // cKXWin*
inline constexpr KXIID kKXIIDWin{0x22BA0121};    // cKXWin*

// A colour or setting of a control not given yet (filled from the style service).
inline constexpr uint32_t kKXColorUnset = 0xDEADBEEF;

// Flag bits of a window.
inline constexpr uint32_t kKXWinFlagVisible = 0x1;
inline constexpr uint32_t kKXWinFlagEnabled = 0x2;
inline constexpr uint32_t kKXWinFlag100 = 0x100;        // kept, never read
inline constexpr uint32_t kKXWinFlagZOrder = 0x800;     // raised on a click, lowered by SendChildToBack
inline constexpr uint32_t kKXWinFlagModal = 0x1000;     // runs a modal loop
inline constexpr uint32_t kKXWinFlagCreated = 0x4000;   // between Init and Shutdown
inline constexpr uint32_t kKXWinFlagBuffered = 0x10000;
inline constexpr uint32_t kKXWinFlagColorKey = 0x20000;          // the own buffer is keyed (style colour 0)
inline constexpr uint32_t kKXWinFlagEraseBackground = 0x40000;   // with 0x20000: cleared to the key first
inline constexpr uint32_t kKXWinFlagShaped = 0x80000;            // key pixels lie outside the window
inline constexpr uint32_t kKXWinFlagBufferOption = 0x100000;     // the own buffer's surface option
// 0x903 is 0x800 + 0x100 + 0x2 + 0x1: stacking by click, the kept bit, enabled and visible. The
// created bit 0x4000 is absent, as are the modal and all the buffer bits, so those have to be
// switched on later.
inline constexpr uint32_t kKXWinFlagsDefault = 0x903;

// EnumChildren's callback: (parent, child id, the child's interface, data);
// false stops nothing but makes EnumChildren answer false.
using KXWinEnumCallback = bool (*)(cKXWin* parent, uint32_t childId, void* child, uintptr_t data);
// SortChildren's order: true when a belongs before b.
using KXWinCompare = bool (*)(cKXWin* a, cKXWin* b, uintptr_t data);

// The order of declaration is the slot number, counted from QueryInterface at 0: GetWindowManager
// is 4, RouteMouseMessage is 76 and Reserved98 is 98. Inserting, removing or reordering a virtual
// shifts each slot after it, and callers built against the old order would then reach the wrong
// method.
class cKXWinInterface : public cKXMessageTarget {
public:
    // 0 to 3: QueryInterface, AddRef, Release, DoMessage.
    virtual cKXWinMgr* GetWindowManager() = 0;
    virtual bool SetWindowManager(cKXWinMgr* manager) = 0;
    virtual cWQKeyboardState* GetKeyboardState() = 0;
    virtual bool SetKeyboardState(cWQKeyboardState* state) = 0;
    virtual cKXWin* GetRootWindow() = 0;
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual cKXWin* GetParent() = 0;
    virtual bool SetParent(cKXWin* parent) = 0;
    virtual bool AddChild(cKXWin* child) = 0;
    virtual bool RemoveChild(cKXWin* child) = 0;
    virtual bool DestroyWindow(cKXWin* window) = 0;
    virtual bool DestroyChild(cKXWin* child) = 0;
    virtual bool DestroyAllChildren() = 0;
    virtual bool HasChildID(uint32_t id) = 0;
    virtual bool IsChild(cKXWin* window) = 0;
    virtual bool BringToFront() = 0;
    virtual bool SendToBack() = 0;
    virtual bool BringChildIDToFront(uint32_t id) = 0;
    virtual bool BringChildToFront(cKXWin* child) = 0;
    virtual bool SendChildToBack(cKXWin* child) = 0;
    virtual bool IsDescendantOf(cKXWin* window) = 0;
    virtual bool IsAncestorOf(cKXWin* window) = 0;
    virtual uint32_t GetChildCount() = 0;
    virtual bool EnumChildren(KXIID iid, KXWinEnumCallback callback, uintptr_t data) = 0;
    virtual bool SortChildren(KXWinCompare compare, uintptr_t data, bool all) = 0;
    virtual cKXWin* FindChild(uint32_t id) = 0;
    virtual cKXWin* FindDescendant(uint32_t id) = 0;
    virtual bool QueryChild(uint32_t id, KXIID iid, void** out) = 0;
    virtual bool QueryDescendant(uint32_t id, KXIID iid, void** out) = 0;
    virtual cKXWin* WindowFromPoint(int32_t x, int32_t y) = 0;
    virtual cKXWin* ChildWindowFromPoint(int32_t x, int32_t y) = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t GetLeft() = 0;
    virtual int32_t GetTop() = 0;
    virtual int32_t GetRight() = 0;
    virtual int32_t GetBottom() = 0;
    // The area can be had in two ways: GetArea fills a rectangle the caller supplies, and
    // GetAreaRect hands back a pointer. The same pair exists for the screen area.
    virtual void GetArea(cKXRect* out) = 0;
    virtual const cKXRect* GetAreaRect() = 0;
    virtual void GetScreenArea(cKXRect* out) = 0;
    virtual const cKXRect* GetScreenAreaRect() = 0;
    virtual bool SetWidth(int32_t width) = 0;
    virtual bool SetHeight(int32_t height) = 0;
    virtual bool SetSize(int32_t width, int32_t height) = 0;
    virtual bool SetAreaRect(const cKXRect& area) = 0;
    virtual bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual bool MoveTo(int32_t x, int32_t y) = 0;
    virtual bool MoveBy(int32_t dx, int32_t dy) = 0;
    virtual bool ConstrainRect(cKXRect* rect, int32_t margin) = 0;
    // The coordinates go in and come out through the same two pointers, so a caller that still
    // needs the original point must copy it before the call. LocalToScreen works the same way.
    virtual void ScreenToLocal(int32_t* x, int32_t* y) = 0;
    virtual void LocalToScreen(int32_t* x, int32_t* y) = 0;
    virtual bool LocalToWindow(cKXWin* window, int32_t* x, int32_t* y) = 0;
    virtual bool ContainsScreenPoint(int32_t x, int32_t y) = 0;
    virtual uint32_t GetID() = 0;
    virtual void SetID(uint32_t id) = 0;
    virtual bool IsFlagSet(uint32_t mask) = 0;
    virtual uint32_t SetFlag(uint32_t mask, bool on) = 0;
    virtual uint32_t Show() = 0;
    virtual uint32_t Hide() = 0;
    virtual bool IsVisible() = 0;
    virtual bool IsEnabled() = 0;
    virtual cWQString& GetCaption() = 0;
    virtual void SetCaption(const cWQStringInterface& caption) = 0;
    virtual cKXAccelTable* GetAccelerators() = 0;
    virtual void SetAccelerators(cKXAccelTable* table) = 0;
    virtual bool DoAccelerator(const cKXMessage& message) = 0;
    virtual uint32_t GetHotKey() = 0;
    virtual void SetHotKey(uint32_t hotKey) = 0;
    virtual bool IsHotKey(uint32_t key, uint32_t modifiers) = 0;
    virtual uint32_t MakeHotKey(uint32_t key, uint32_t modifiers) = 0;
    virtual cKXWin* FindChildByHotKey(uint32_t key, uint32_t modifiers) = 0;
    // The point is in screen coordinates and is rewritten in place to the
    // receiver's local coordinates before its DoMessage.
    virtual bool RouteMouseMessage(cKXMessage& message) = 0;
    virtual bool ApplyCursor() = 0;
    virtual void SetCursor(cKXCursor* cursor, bool applyNow) = 0;
    virtual void SetOwner(cKXWin* owner) = 0;
    virtual cKXWin* GetOwner() = 0;
    virtual bool Draw() = 0;
    virtual bool Update() = 0;
    virtual void UpdateScreenArea() = 0;
    virtual void MarkDirty() = 0;
    virtual void Invalidate() = 0;
    virtual cKXBuffer* GetDrawBuffer() = 0;
    virtual void UpdateDrawBuffer() = 0;
    virtual void UpdateDrawBuffers() = 0;
    virtual void UpdateDrawRect() = 0;
    virtual void UpdateDrawRects() = 0;
    virtual cKXBuffer* GetOwnBuffer() = 0;
    virtual bool SetBuffered(bool on) = 0;
    virtual void SetBackColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void SetBackColorNative(uint16_t pixel) = 0;
    virtual void GetBackColor(uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    virtual uint16_t GetBackColorNative() = 0;
    // 24 bits of colour go into a 16-bit pixel, so different colours can share one pixel. A pixel
    // turned back into red, green and blue need not give the exact values that went in.
    virtual uint16_t RGBToNative(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual bool Reserved98(uintptr_t, uintptr_t) = 0;
    virtual bool Reserved99(uintptr_t, uintptr_t) = 0;
    virtual bool Reserved100(uintptr_t) = 0;

protected:
    // Protected and not virtual, so code holding just an interface pointer cannot delete the
    // window through it. It has to give up its reference with Release instead.
    ~cKXWinInterface() = default;
};

// The fields are private, so a derived control reads and changes them through the accessors and
// operations of this class. Virtuals added here come after interface slot 100, which makes
// SetSizeFrom the first of them.
class cKXWin : public cKXWinInterface {
public:
    // Takes the window manager from KXGetWinMgr (and its keyboard state).
    cKXWin();
    cKXWin(cKXWinMgr* manager, cWQKeyboardState* keyboardState);
    // A window holds counted references to its children, its own buffer and its accelerator table.
    // A memberwise copy would duplicate those pointers without adding references, and both windows
    // would then release the same objects.
    cKXWin(const cKXWin&) = delete;
    cKXWin& operator=(const cKXWin&) = delete;

    // 1, 0x58D and 0x22BA0121 give the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // The last reference deletes the window.
    uint32_t Release() override;
    bool DoMessage(const cKXMessage& message) override;

    // Like the other inline pointer getters, this returns the stored pointer without adding a
    // reference, and the field starts out null. A caller that keeps a counted object for longer
    // needs its own AddRef.
    cKXWinMgr* GetWindowManager() override { return mWinMgr; }
    bool SetWindowManager(cKXWinMgr* manager) override;
    cWQKeyboardState* GetKeyboardState() override { return mKeyboardState; }
    bool SetKeyboardState(cWQKeyboardState* state) override;
    cKXWin* GetRootWindow() override;
    bool Init() override;
    bool Shutdown() override;
    cKXWin* GetParent() override { return mParent; }
    bool SetParent(cKXWin* parent) override;
    bool AddChild(cKXWin* child) override;
    bool RemoveChild(cKXWin* child) override;
    bool DestroyWindow(cKXWin* window) override;
    bool DestroyChild(cKXWin* child) override;
    bool DestroyAllChildren() override;
    bool HasChildID(uint32_t id) override;
    bool IsChild(cKXWin* window) override;
    bool BringToFront() override;
    bool SendToBack() override;
    bool BringChildIDToFront(uint32_t id) override;
    bool BringChildToFront(cKXWin* child) override;
    bool SendChildToBack(cKXWin* child) override;
    bool IsDescendantOf(cKXWin* window) override;
    bool IsAncestorOf(cKXWin* window) override;
    // Counts direct children, not deeper descendants. Hidden and disabled children are included,
    // since the size of the list is all that is looked at.
    uint32_t GetChildCount() override { return static_cast<uint32_t>(mChildren.size()); }
    bool EnumChildren(KXIID iid, KXWinEnumCallback callback, uintptr_t data) override;
    bool SortChildren(KXWinCompare compare, uintptr_t data, bool all) override;
    cKXWin* FindChild(uint32_t id) override;
    cKXWin* FindDescendant(uint32_t id) override;
    bool QueryChild(uint32_t id, KXIID iid, void** out) override;
    bool QueryDescendant(uint32_t id, KXIID iid, void** out) override;
    cKXWin* WindowFromPoint(int32_t x, int32_t y) override;
    cKXWin* ChildWindowFromPoint(int32_t x, int32_t y) override;
    // Right and bottom are exclusive edges: left 10 and right 110 give a width of 100. Nothing is
    // clamped here, so a rectangle whose right is less than its left gives a negative width.
    int32_t GetWidth() override { return mArea.right - mArea.left; }
    int32_t GetHeight() override { return mArea.bottom - mArea.top; }
    int32_t GetLeft() override { return mArea.left; }
    int32_t GetTop() override { return mArea.top; }
    int32_t GetRight() override { return mArea.right; }
    int32_t GetBottom() override { return mArea.bottom; }
    void GetArea(cKXRect* out) override;
    // Points at the live member, not at a copy. The values change under the caller when the window
    // is moved or resized, and the pointer dies with the window; use GetArea for a snapshot.
    const cKXRect* GetAreaRect() override { return &mArea; }
    void GetScreenArea(cKXRect* out) override;
    // Returns the cached rectangle without recomputing it from the area or the parents, so it is
    // as fresh as the last update of mScreenRect.
    const cKXRect* GetScreenAreaRect() override { return &mScreenRect; }
    bool SetWidth(int32_t width) override;
    bool SetHeight(int32_t height) override;
    bool SetSize(int32_t width, int32_t height) override;
    bool SetAreaRect(const cKXRect& area) override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool MoveTo(int32_t x, int32_t y) override;
    bool MoveBy(int32_t dx, int32_t dy) override;
    bool ConstrainRect(cKXRect* rect, int32_t margin) override;
    void ScreenToLocal(int32_t* x, int32_t* y) override;
    void LocalToScreen(int32_t* x, int32_t* y) override;
    bool LocalToWindow(cKXWin* window, int32_t* x, int32_t* y) override;
    bool ContainsScreenPoint(int32_t x, int32_t y) override;
    uint32_t GetID() override { return mID; }
    void SetID(uint32_t id) override { mID = id; }
    // True when at least one bit of the mask is set, not when all are: flags 0x1 tested with mask
    // 0x3 answer true. A mask of 0 answers false. To require several bits, test them one at a
    // time.
    bool IsFlagSet(uint32_t mask) override { return (mFlags & mask) != 0; }
    uint32_t SetFlag(uint32_t mask, bool on) override;
    // Show and Hide go through the virtual SetFlag, so a control that overrides SetFlag sees both
    // changes. The result is whatever SetFlag returns.
    uint32_t Show() override { return SetFlag(kKXWinFlagVisible, true); }
    uint32_t Hide() override { return SetFlag(kKXWinFlagVisible, false); }
    // Looks at this window's own bit and does not ask the parents. A child with the bit set still
    // answers true while its parent is hidden.
    bool IsVisible() override { return IsFlagSet(kKXWinFlagVisible); }
    bool IsEnabled() override { return IsFlagSet(kKXWinFlagEnabled); }
    // The reference is writable, so text changed through it bypasses SetCaption and anything an
    // override of SetCaption does.
    cWQString& GetCaption() override { return mCaption; }
    void SetCaption(const cWQStringInterface& caption) override;
    cKXAccelTable* GetAccelerators() override { return mAccelerators; }
    void SetAccelerators(cKXAccelTable* table) override;
    bool DoAccelerator(const cKXMessage& message) override;
    uint32_t GetHotKey() override { return mHotKey; }
    // Expects the packed form MakeHotKey builds, with the key in the low half and the modifiers in
    // the high half. A bare key code matches just the case without modifiers.
    void SetHotKey(uint32_t hotKey) override { mHotKey = hotKey; }
    // Packs the pressed key the same way as the stored one and compares both halves at once, so
    // the modifiers must match exactly: a hot key stored with modifiers 2 does not answer to
    // modifiers 3.
    bool IsHotKey(uint32_t key, uint32_t modifiers) override { return MakeHotKey(key, modifiers) == mHotKey; }
    // Key 0x41 with modifiers 2 gives 0x20041. The key is cut to 16 bits so that its upper bits
    // cannot spill into the modifiers, and modifier bits above the low 16 are shifted out and
    // lost.
    uint32_t MakeHotKey(uint32_t key, uint32_t modifiers) override { return modifiers << 16 | (key & 0xFFFF); }
    cKXWin* FindChildByHotKey(uint32_t key, uint32_t modifiers) override;
    bool RouteMouseMessage(cKXMessage& message) override;
    bool ApplyCursor() override;
    void SetCursor(cKXCursor* cursor, bool applyNow) override;
    // Stores the pointer without adding a reference, so this link does not keep the owner alive.
    // The owner is separate from the parent: setting it does not change the window's place in the
    // tree.
    void SetOwner(cKXWin* owner) override { mOwner = owner; }
    cKXWin* GetOwner() override { return mOwner; }
    // The base window has nothing of its own to paint and reports success. A control with visible
    // content overrides this.
    bool Draw() override { return true; }
    bool Update() override;
    void UpdateScreenArea() override;
    // Sets this window's own flag and nothing else: it paints nothing and leaves parents and
    // children as they are.
    void MarkDirty() override { mDirty = true; }
    void Invalidate() override;
    cKXBuffer* GetDrawBuffer() override { return mDrawBuffer; }
    void UpdateDrawBuffer() override;
    void UpdateDrawBuffers() override;
    void UpdateDrawRect() override;
    void UpdateDrawRects() override;
    cKXBuffer* GetOwnBuffer() override { return mOwnBuffer; }
    bool SetBuffered(bool on) override;
    void SetBackColor(uint8_t r, uint8_t g, uint8_t b) override;
    void SetBackColorNative(uint16_t pixel) override;
    void GetBackColor(uint8_t* r, uint8_t* g, uint8_t* b) override;
    uint16_t GetBackColorNative() override;
    uint16_t RGBToNative(uint8_t r, uint8_t g, uint8_t b) override;
    // The reserved slots do nothing and answer false, but they must stay: removing one would move
    // the window's own virtuals, which start right after slot 100.
    bool Reserved98(uintptr_t, uintptr_t) override { return false; }
    bool Reserved99(uintptr_t, uintptr_t) override { return false; }
    bool Reserved100(uintptr_t) override { return false; }

    // Slots of the window's own.
    virtual bool SetSizeFrom(const cKXPoint& size);
    virtual bool CenterInRect(const cKXRect& rect);
    virtual bool CenterInRectPtr(const cKXRect* rect);
    virtual bool ContainsLocalPoint(int32_t x, int32_t y);
    virtual bool ContainsParentPoint(int32_t x, int32_t y);
    // False is the default answer of the input handlers. The cast to void keeps the compiler quiet
    // about the unused parameter, and the comma expression takes the value of its last operand,
    // false.
    virtual bool OnChar(uint32_t character) { return (void)character, false; }
    virtual bool OnKeyDown(uint32_t key, uint32_t modifiers) { return (void)key, (void)modifiers, false; }
    virtual bool OnKeyUp(uint32_t key, uint32_t modifiers) { return (void)key, (void)modifiers, false; }
    // Passes the focus to the owner when the window is hidden.
    virtual bool OnFocusGained(cKXWin* previous);
    virtual bool OnFocusLost(cKXWin* next) { return (void)next, false; }
    // The button, move and wheel handlers share one helper for their default answer. An override
    // replaces that answer for its own event and leaves the others alone.
    virtual bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) { return Unhandled(x, y, buttons); }
    virtual bool OnRightButtonDown(int32_t x, int32_t y, uint32_t buttons) { return Unhandled(x, y, buttons); }
    virtual bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) { return Unhandled(x, y, buttons); }
    virtual bool OnRightButtonUp(int32_t x, int32_t y, uint32_t buttons) { return Unhandled(x, y, buttons); }
    virtual bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) { return Unhandled(x, y, buttons); }
    virtual bool OnMouseWheel(int32_t x, int32_t y, uint32_t buttons, int32_t amount)
    {
        return (void)amount, Unhandled(x, y, buttons);
    }
    // Window arguments of the notice handlers may be dead: test with IsWindow.
    virtual bool OnCaptureChanged(cKXWin* capture) { return (void)capture, false; }
    virtual bool OnMouseEnter(cKXWin* previous) { return (void)previous, false; }
    virtual bool OnMouseLeave(cKXWin* next) { return (void)next, false; }
    virtual bool OnNotify(uint32_t code, uintptr_t data) { return (void)code, (void)data, false; }
    // Virtual from this class down, so deleting through a cKXWin pointer also runs the derived
    // control's destructor. Release depends on that when it deletes the window on the last
    // reference.
    virtual ~cKXWin();

    // Operations controls call.
    bool IsCreated() const { return (mFlags & kKXWinFlagCreated) != 0; }
    void SetCreated(bool on);
    void SetDragAnchor(int32_t x, int32_t y);
    void GetDragAnchor(int32_t* x, int32_t* y) const;
    // The guard is a plain bool, not a count: locking twice and unlocking once leaves the list
    // unlocked. Calling this with false in the middle of a walk also drops the walk's guard before
    // the walk has ended.
    void LockChildList(bool on) { mChildListLocked = on; }
    bool IsChildListLocked() const { return mChildListLocked; }
    void InvalidateAncestors();
    // Not virtual itself, but it calls the virtual DestroyWindow, so a control changes the
    // behaviour by overriding that one.
    bool OnDestroyMessage(cKXWin* window) { return DestroyWindow(window); }
    uint32_t GetFlags() const { return mFlags; }
    bool IsDirty() const { return mDirty; }
    const cKXRect& GetDrawRectRef() const { return mDrawRect; }
    const cKXRect& GetBufferRect() const { return mBufferRect; }
    // Gives the full 32-bit field, whereas GetBackColorNative returns 16 bits. Use this one where
    // the upper half of the value matters.
    uint32_t GetBackColorValue() const { return mBackColor; }
    cKXCursor* GetCursor() const { return mCursor; }
    // The children from the topmost; for tests and walkers that only read.
    const std::list<cKXWin*>& GetChildren() const { return mChildren; }

    // Window manager links.
    cKXWin* SetFocus();
    bool PassFocus(cKXWin* window);
    cKXWin* GetFocus();
    bool SetCapture();
    bool HasCapture();
    bool ReleaseCapture();
    bool IsWindow(cKXWin* window);
    cKXCursorMgr* GetCursorManager();
    // Main thread only (it reads the live set); other threads post through
    // cKXWinMgr::PostWindowMessage, which tests the window at delivery.
    bool PostWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3);
    bool SendWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3);
    bool ForwardMessage(cKXWin* window, const cKXMessage& message);

    // Drawing helpers.
    bool SetChildrenBuffered(bool on);
    bool EraseToColorKey();
    bool SetColorKey(bool on);
    void ComputeOwnBufferRect();
    bool IsTransparentAt(int32_t x, int32_t y);

private:
    static bool Unhandled(int32_t, int32_t, uint32_t) { return false; }
    std::list<cKXWin*>::iterator FindNode(cKXWin* child);
    cKXBuffer* DisplayBuffer();
    void ReleaseOwnBuffer();
    // Sets the guard byte for one walk; a nested walk leaves it set.
    struct cChildWalk {
        // The old value is saved in the initializer list, before the body sets the guard. In a
        // nested walk the outer object saves false and the inner one saves true.
        explicit cChildWalk(cKXWin& w) : window(w), was(w.mChildListLocked) { w.mChildListLocked = true; }
        // Restores the saved value instead of writing false, so the end of an inner walk leaves
        // the outer one guarded. It writes through the reference, so the window must outlive this
        // object: hold a reference if a callback might release the window during the walk.
        ~cChildWalk() { window.mChildListLocked = was; }
        cKXWin& window;
        bool was;
    };

    cKXWinMgr* mWinMgr = nullptr;
    cWQKeyboardState* mKeyboardState = nullptr;
    // Starts at 0, not 1, so the field does not count the creator as a holder. Whoever keeps the
    // window takes the first reference with AddRef.
    int32_t mRefCount = 0;
    uint32_t mID = 0;
    cKXRect mScreenRect;
    cKXRect mDrawRect;
    // Taking a node out has to be matched by releasing the reference it stood for, and putting one
    // in by adding one. Erasing a list node invalidates iterators to that node and leaves the
    // others usable.
    std::list<cKXWin*> mChildren;  // head = topmost; one reference each
    bool mChildListLocked = false;
    cKXWin* mParent = nullptr;
    cKXWin* mOwner = nullptr;
    cWQString mCaption;
    cKXBuffer* mOwnBuffer = nullptr;   // one reference
    cKXBuffer* mDrawBuffer = nullptr;
    // Starts true, so a window that has never been painted already counts as needing it.
    bool mDirty = true;
    cKXCursor* mCursor = nullptr;
    cKXAccelTable* mAccelerators = nullptr;  // one reference
    uint32_t mBackColor = 0;
    uint32_t mHotKey = 0;
    int32_t mDragAnchorX = 0;
    int32_t mDragAnchorY = 0;
    // The source for the width, height and edge getters. mScreenRect is a separate field, so
    // writing here does not by itself bring the screen rectangle up to date.
    cKXRect mArea;
    cKXRect mBufferRect;
    uint32_t mFlags = kKXWinFlagsDefault;
};

// A point word of a mouse message (handlers read its low 16 bits signed).
constexpr uintptr_t KXWinPointWord(int32_t coord)
{
    // The sign is kept when the value is widened: -5 becomes a word whose low 16 bits are 0xFFFB,
    // which reads back as -5. The round trip holds from -32768 to 32767; beyond that it wraps, so
    // 40000 would read back as -25536.
    return static_cast<uintptr_t>(static_cast<intptr_t>(coord));
}
