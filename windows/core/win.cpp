/*
 * Implements the base window: a counted node in a tree that takes messages, keeps its rectangles
 * and draws into its own buffer or that of the nearest buffered ancestor. Mouse messages go down
 * the tree in RouteMouseMessage and end in DoMessage, which calls the handlers. SetArea is where
 * moves and sizes meet; it brings the draw and screen rectangles of the whole subtree up to date.
 * Invalidate marks a window and its ancestors, and Update draws the marked ones from back to
 * front. Child pointers are checked with the window manager through IsWindow, so much of this
 * fails without a manager.
 */
#include "windows/core/win.h"

#include <algorithm>
#include <vector>

#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format.h"
#include "windows/core/accel_table.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// The point of a mouse message as the routing reads it: the wheel carries
// it whole, the others in their low 16 bits.
void ReadPoint(const cKXMessage& message, int32_t* x, int32_t* y)
{
    if (message.type == kKXWinMsgMouseWheel) {
        *x = static_cast<int32_t>(static_cast<intptr_t>(message.param1));
        *y = static_cast<int32_t>(static_cast<intptr_t>(message.param2));
    } else {
        *x = KXWinPointCoord(message.param1);
        *y = KXWinPointCoord(message.param2);
    }
}

void WritePoint(cKXMessage& message, int32_t x, int32_t y)
{
    message.param1 = KXWinPointWord(x);
    message.param2 = KXWinPointWord(y);
}

}  // namespace

// --- Life ---------------------------------------------------------------------------

cKXWin::cKXWin()
{
    mWinMgr = KXGetWinMgr();
    if (mWinMgr != nullptr) {
        mKeyboardState = mWinMgr->GetKeyboardState();
        mWinMgr->RegisterWindow(this);
    }
}

cKXWin::cKXWin(cKXWinMgr* manager, cWQKeyboardState* keyboardState)
    : mWinMgr(manager), mKeyboardState(keyboardState)
{
    if (mWinMgr != nullptr)
        mWinMgr->RegisterWindow(this);
}

cKXWin::~cKXWin()
{
    if (mAccelerators != nullptr)
        std::exchange(mAccelerators, nullptr)->Release();
    // Children go while the manager still knows this window, because both their destruction and
    // their removal work through it.
    DestroyAllChildren();
    // Children whose destruction the manager deferred leave with this window.
    while (!mChildren.empty()) {
        cKXWin* child = mChildren.front();
        if (!RemoveChild(child))
            mChildren.pop_front();
    }
    // The derived parts are already gone, so a derived Shutdown cannot run from here; a class that
    // needs its own must have it called before destruction.
    cKXWin::Shutdown();
    if (mWinMgr != nullptr) {
        // Last, since Shutdown above still uses the manager.
        mWinMgr->DetachWindow(this);
        mWinMgr->UnregisterWindow(this);
    }
}

bool cKXWin::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // A refused id leaves the out pointer as it was. On success the caller owns the reference
    // added below.
    if (iid != kKXIIDUnknown && iid != kKXIIDWinBase && iid != kKXIIDWin)
        return false;
    *out = this;
    AddRef();
    return true;
}

uint32_t cKXWin::AddRef()
{
    return static_cast<uint32_t>(++mRefCount);
}

uint32_t cKXWin::Release()
{
    if (--mRefCount > 0)
        return static_cast<uint32_t>(mRefCount);
    mRefCount = 0;
    delete this;
    return 0;
}

bool cKXWin::SetWindowManager(cKXWinMgr* manager)
{
    mWinMgr = manager;
    return manager != nullptr;
}

bool cKXWin::SetKeyboardState(cWQKeyboardState* state)
{
    mKeyboardState = state;
    return state != nullptr;
}

cKXWin* cKXWin::GetRootWindow()
{
    return mWinMgr != nullptr ? mWinMgr->GetRootWindow() : nullptr;
}

bool cKXWin::Init()
{
    // AddChild calls this after setting the parent, so the search for a buffered ancestor already
    // works. A hidden window gets no buffer yet; SetFlag makes it when the window is shown.
    SetCreated(true);
    if (IsFlagSet(kKXWinFlagBuffered) && IsVisible())
        SetBuffered(true);
    UpdateDrawBuffers();
    return true;
}

bool cKXWin::Shutdown()
{
    // Undoes Init. It can run more than once for a window, from DestroyChild and again from the
    // destructor, so each step must bear being repeated.
    Hide();
    DestroyAllChildren();
    SetBuffered(false);
    SetCreated(false);
    return true;
}

void cKXWin::SetCreated(bool on)
{
    mFlags = on ? mFlags | kKXWinFlagCreated : mFlags & ~kKXWinFlagCreated;
}

void cKXWin::SetDragAnchor(int32_t x, int32_t y)
{
    mDragAnchorX = x;
    mDragAnchorY = y;
}

void cKXWin::GetDragAnchor(int32_t* x, int32_t* y) const
{
    if (x != nullptr)
        *x = mDragAnchorX;
    if (y != nullptr)
        *y = mDragAnchorY;
}

// --- Messages -----------------------------------------------------------------------

bool cKXWin::DoMessage(const cKXMessage& message)
{
    // Unpacks the message words for the handler of the type. The handler's answer goes back as it
    // is, and an unknown type counts as not handled.
    switch (message.type) {
    case kKXWinMsgDestroy:
        return DestroyWindow(reinterpret_cast<cKXWin*>(message.param1));
    case kKXWinMsgNotify:
        return OnNotify(static_cast<uint32_t>(message.param1), message.param2);
    case kKXWinMsgChar:
        // Only the low byte of the word is the character: 0x141 arrives as 0x41.
        return OnChar(static_cast<uint32_t>(message.param1 & 0xFF));
    case kKXWinMsgKeyDown:
    case kKXWinMsgKeyUp: {
        const uint32_t key = static_cast<uint32_t>(message.param1);
        const uint32_t modifiers = static_cast<uint32_t>(message.param2);
        const bool handled =
            message.type == kKXWinMsgKeyDown ? OnKeyDown(key, modifiers) : OnKeyUp(key, modifiers);
        // The accelerators get a key only after the window's own handler has declined it.
        if (!handled && mAccelerators != nullptr)
            return DoAccelerator(message);
        return handled;
    }
    case kKXWinMsgLeftButtonDown:
    case kKXWinMsgRightButtonDown:
    case kKXWinMsgLeftButtonUp:
    case kKXWinMsgRightButtonUp:
    case kKXWinMsgMouseMove: {
        const int32_t x = KXWinPointCoord(message.param1);
        const int32_t y = KXWinPointCoord(message.param2);
        const uint32_t buttons = static_cast<uint32_t>(message.param3);
        switch (message.type) {
        case kKXWinMsgLeftButtonDown: return OnLeftButtonDown(x, y, buttons);
        case kKXWinMsgRightButtonDown: return OnRightButtonDown(x, y, buttons);
        case kKXWinMsgLeftButtonUp: return OnLeftButtonUp(x, y, buttons);
        case kKXWinMsgRightButtonUp: return OnRightButtonUp(x, y, buttons);
        default: return OnMouseMove(x, y, buttons);
        }
    }
    case kKXWinMsgMouseWheel: {
        // The high half goes on unsigned, the low half signed: 0x0008FF88 gives 8 and -120.
        const uint32_t word = static_cast<uint32_t>(message.param3);
        return OnMouseWheel(static_cast<int32_t>(static_cast<intptr_t>(message.param1)),
                            static_cast<int32_t>(static_cast<intptr_t>(message.param2)), word >> 16,
                            static_cast<int16_t>(word & 0xFFFF));
    }
    case kKXWinMsgFocusLost:
        return OnFocusLost(reinterpret_cast<cKXWin*>(message.param1));
    case kKXWinMsgFocusGained:
        return OnFocusGained(reinterpret_cast<cKXWin*>(message.param1));
    case kKXWinMsgCaptureChanged:
        return OnCaptureChanged(reinterpret_cast<cKXWin*>(message.param1));
    case kKXWinMsgMouseEnter:
        return OnMouseEnter(reinterpret_cast<cKXWin*>(message.param1));
    case kKXWinMsgMouseLeave:
        return OnMouseLeave(reinterpret_cast<cKXWin*>(message.param1));
    default:
        return false;
    }
}

bool cKXWin::OnFocusGained(cKXWin*)
{
    // A hidden window does not keep the focus; it hands it to its owner, if that is still a
    // window.
    if (!IsVisible())
        PassFocus(mOwner);
    return false;
}

uint32_t cKXWin::SetFlag(uint32_t mask, bool on)
{
    // The switch compares the whole mask, so flags joined in one call change together but skip the
    // side effects each has when set alone.
    const uint32_t before = mFlags;
    mFlags = on ? mFlags | mask : mFlags & ~mask;
    switch (mask) {
    case kKXWinFlagVisible:
        // Setting the flag to what it already was does not cause a redraw.
        if (mFlags != before)
            InvalidateAncestors();
        // The buffer lives only while the window is shown: hiding frees it and showing makes it
        // again.
        if (IsFlagSet(kKXWinFlagBuffered))
            SetBuffered(on);
        if (!on && GetFocus() == this)
            PassFocus(mOwner);
        break;
    case kKXWinFlagEnabled:
        if (!on) {
            // A disabled window may hold neither the capture nor the focus, or input would still
            // reach it.
            ReleaseCapture();
            if (GetFocus() == this)
                PassFocus(mOwner);
        }
        break;
    case kKXWinFlagBuffered:
        // While the window is hidden the flag is only remembered; the visible case above makes the
        // buffer later.
        if (!on)
            SetBuffered(false);
        else if (IsVisible())
            SetBuffered(true);
        break;
    case kKXWinFlagColorKey:
        // Without a buffer there is no surface to carry a key; SetBuffered applies the flag once
        // one exists.
        if (IsFlagSet(kKXWinFlagBuffered)) {
            SetColorKey(on);
            Invalidate();
        }
        break;
    default:
        break;
    }
    return mFlags;
}

void cKXWin::SetCaption(const cWQStringInterface& caption)
{
    mCaption.AssignString(caption);
}

void cKXWin::SetAccelerators(cKXAccelTable* table)
{
    KXAssignCounted(mAccelerators, table);
}

bool cKXWin::DoAccelerator(const cKXMessage& message)
{
    return mAccelerators != nullptr && mAccelerators->HandleKeyMessage(message);
}

// --- The tree -----------------------------------------------------------------------

std::list<cKXWin*>::iterator cKXWin::FindNode(cKXWin* child)
{
    return std::find(mChildren.begin(), mChildren.end(), child);
}

bool cKXWin::SetParent(cKXWin* parent)
{
    // The owner follows the parent until it is set to some other window, and then stays. The test
    // needs the old parent, so it comes before mParent changes.
    if (mOwner == nullptr || mOwner == mParent)
        mOwner = parent;
    mParent = parent;
    return true;
}

bool cKXWin::AddChild(cKXWin* child)
{
    // A window may not be its own child: the walks up and down the tree would not end.
    if (!IsWindow(child) || child == this)
        return false;
    {
        // The braces end this walk before Init runs, so the child's own code does not run inside
        // it.
        cChildWalk walk(*this);
        if (FindNode(child) != mChildren.end())
            return false;
    }
    child->SetParent(this);
    // The child is not in the list yet, so a failed Init is undone with Shutdown and a cleared
    // parent alone.
    if (!child->Init()) {
        child->Shutdown();
        child->SetParent(nullptr);
        return false;
    }
    {
        cChildWalk walk(*this);
        // The front of the list is the top: the newest child is hit first and drawn last.
        mChildren.push_front(child);
    }
    // This is the list's reference; RemoveChild gives it back.
    child->AddRef();
    child->UpdateScreenArea();
    // A buffered ancestor shows its children as it last drew them.
    child->InvalidateAncestors();
    return true;
}

bool cKXWin::RemoveChild(cKXWin* child)
{
    cChildWalk walk(*this);
    auto node = FindNode(child);
    if (node == mChildren.end())
        return false;
    // The node goes first, because the Release below may destroy the child. A pointer the manager
    // no longer knows is only taken out of the list and not touched otherwise.
    mChildren.erase(node);
    if (IsWindow(child)) {
        // Must come before the parent is cleared, since the ancestors are found through it.
        if (child->IsVisible())
            child->InvalidateAncestors();
        mWinMgr->DetachWindow(child);
        child->SetParent(nullptr);
        child->Release();
    }
    return true;
}

bool cKXWin::DestroyWindow(cKXWin* window)
{
    return mWinMgr != nullptr && mWinMgr->DestroyWindow(window);
}

bool cKXWin::DestroyChild(cKXWin* child)
{
    const bool alive = IsWindow(child);
    bool shutDown = false;
    if (alive) {
        // This extra reference keeps the child alive through RemoveChild, which gives back the
        // list's, so that the manager can still be called with it afterwards.
        child->AddRef();
        shutDown = child->Shutdown();
    }
    const bool removed = RemoveChild(child);
    if (alive) {
        mWinMgr->DestroyWindow(child);
        child->Release();
    }
    // True only when the child was a live window, shut down well and was in this list.
    return removed && shutDown;
}

bool cKXWin::DestroyAllChildren()
{
    bool ok = true;
    if (mWinMgr == nullptr) {
        // No manager knows these windows: take them out by hand.
        while (!mChildren.empty()) {
            cKXWin* child = mChildren.front();
            mChildren.pop_front();
            // With the parent cleared, the child's Shutdown can no longer reach up into this
            // window.
            child->SetParent(nullptr);
            child->Shutdown();
            child->Release();
        }
        return true;
    }
    while (!mChildren.empty()) {
        cKXWin* head = mChildren.front();
        // The call stands before the test of ok, so one failure does not keep the remaining
        // children from being destroyed.
        ok = mWinMgr->DestroyWindow(head) && ok;
        if (mWinMgr->GetLockCount() > 0) {
            // Deferred: queue the others too (each once) and leave them.
            for (cKXWin* child : std::vector<cKXWin*>(mChildren.begin(), mChildren.end()))
                mWinMgr->DestroyWindow(child);
            return ok;
        }
        // A head the manager could not take out would stop the loop.
        if (!mChildren.empty() && mChildren.front() == head && !RemoveChild(head))
            mChildren.pop_front();
    }
    return ok;
}

bool cKXWin::HasChildID(uint32_t id)
{
    return FindChild(id) != nullptr;
}

bool cKXWin::IsChild(cKXWin* window)
{
    cChildWalk walk(*this);
    return window != nullptr && FindNode(window) != mChildren.end();
}

bool cKXWin::BringToFront()
{
    return mParent != nullptr && mParent->BringChildToFront(this);
}

bool cKXWin::SendToBack()
{
    return mParent != nullptr && mParent->SendChildToBack(this);
}

bool cKXWin::BringChildIDToFront(uint32_t id)
{
    return BringChildToFront(FindChild(id));
}

bool cKXWin::BringChildToFront(cKXWin* child)
{
    if (!IsWindow(child))
        return false;
    cChildWalk walk(*this);
    auto node = FindNode(child);
    if (node == mChildren.end())
        return false;
    // The whole chain of ancestors is raised first, each in its own parent's list. This happens
    // even when the child itself may not change its place, so an answer of false can still have
    // moved windows above.
    if (mParent != nullptr)
        mParent->BringChildToFront(this);
    if (!child->IsFlagSet(kKXWinFlagZOrder))
        return false;
    // Splicing relinks the node without freeing it, so iterators to it stay valid.
    mChildren.splice(mChildren.begin(), mChildren, node);
    return true;
}

bool cKXWin::SendChildToBack(cKXWin* child)
{
    if (!IsWindow(child) || !child->IsFlagSet(kKXWinFlagZOrder))
        return false;
    cChildWalk walk(*this);
    auto node = FindNode(child);
    if (node == mChildren.end())
        return false;
    mChildren.splice(mChildren.end(), mChildren, node);
    return true;
}

bool cKXWin::IsDescendantOf(cKXWin* window)
{
    if (window == nullptr)
        return false;
    // The search starts at the parent, so a window is not its own descendant.
    for (cKXWin* p = mParent; p != nullptr; p = p->mParent) {
        if (p == window)
            return true;
    }
    return false;
}

bool cKXWin::IsAncestorOf(cKXWin* window)
{
    if (window == nullptr)
        return false;
    cChildWalk walk(*this);
    for (cKXWin* child : mChildren) {
        if (child == window || child->IsAncestorOf(window))
            return true;
    }
    return false;
}

bool cKXWin::EnumChildren(KXIID iid, KXWinEnumCallback callback, uintptr_t data)
{
    // An empty list answers false, the same as a callback that refused.
    if (callback == nullptr || mChildren.empty())
        return false;
    bool all = true;
    // The callback may change the list: walk a copy, skipping the dead.
    const std::vector<cKXWin*> children(mChildren.begin(), mChildren.end());
    for (cKXWin* child : children) {
        if (!IsWindow(child))
            continue;
        // The plain window id needs no query and takes no reference. For other ids the reference
        // lasts only for the callback, which must add its own to keep the pointer.
        if (iid == kKXIIDWin) {
            // A callback that answers false makes the result false but does not stop the walk.
            all = callback(this, child->GetID(), child, data) && all;
            continue;
        }
        void* part = nullptr;
        if (!child->QueryInterface(iid, &part))
            continue;
        all = callback(this, child->GetID(), part, data) && all;
        // Every interface of a window shares its count.
        child->Release();
    }
    return all;
}

bool cKXWin::SortChildren(KXWinCompare compare, uintptr_t data, bool all)
{
    // Fewer than two children answer false, although nothing is out of order.
    if (mChildren.size() < 2)
        return false;
    auto before = [compare, data](cKXWin* a, cKXWin* b) {
        return compare != nullptr ? compare(a, b, data) : a->GetID() < b->GetID();
    };
    cChildWalk walk(*this);
    // An order that is not strict could move children for ever: a sorted
    // list needs fewer moves than this.
    const size_t limit = mChildren.size() * mChildren.size() + 1;
    // Each pass moves the first child that belongs before its predecessor, then starts again. Ids
    // 3, 1, 2 become 1, 3, 2, then 1, 2, 3, and the third pass finds nothing to move and answers
    // true.
    for (size_t moves = 0; moves <= limit; ++moves) {
        auto moved = mChildren.end();
        for (auto it = std::next(mChildren.begin()); it != mChildren.end(); ++it) {
            cKXWin* c = *it;
            // Children that may change their z-order are not moved unless all is set, but the
            // others are still compared with them and placed around them.
            if (!all && c->IsFlagSet(kKXWinFlagZOrder))
                continue;
            if (before(c, *std::prev(it))) {
                moved = it;
                break;
            }
        }
        if (moved == mChildren.end())
            return true;
        cKXWin* c = *moved;
        mChildren.erase(moved);
        // The child goes in front of the first one it sorts before, or to the end when there is
        // none.
        auto place = std::find_if(mChildren.begin(), mChildren.end(), [&](cKXWin* w) { return before(c, w); });
        mChildren.insert(place, c);
    }
    return false;
}

cKXWin* cKXWin::FindChild(uint32_t id)
{
    cChildWalk walk(*this);
    for (cKXWin* child : mChildren) {
        // When children share an id, the topmost one is found.
        if (child->GetID() == id)
            return child;
    }
    return nullptr;
}

cKXWin* cKXWin::FindDescendant(uint32_t id)
{
    {
        cChildWalk walk(*this);
        for (cKXWin* child : mChildren) {
            // Deeper windows come first: a descendant with the id wins over this window having the
            // same id.
            if (cKXWin* hit = child->FindDescendant(id))
                return hit;
        }
    }
    return mID == id ? this : nullptr;
}

bool cKXWin::QueryChild(uint32_t id, KXIID iid, void** out)
{
    cKXWin* child = FindChild(id);
    // When no child has the id, the out pointer is not touched.
    return child != nullptr && child->QueryInterface(iid, out);
}

bool cKXWin::QueryDescendant(uint32_t id, KXIID iid, void** out)
{
    cKXWin* window = FindDescendant(id);
    return window != nullptr && window->QueryInterface(iid, out);
}

cKXWin* cKXWin::FindChildByHotKey(uint32_t key, uint32_t modifiers)
{
    cChildWalk walk(*this);
    for (cKXWin* child : mChildren) {
        if (child->IsHotKey(key, modifiers))
            return child;
    }
    return nullptr;
}

// --- Areas and points ---------------------------------------------------------------

cKXWin* cKXWin::WindowFromPoint(int32_t x, int32_t y)
{
    return mWinMgr != nullptr ? mWinMgr->WindowFromPoint(x, y) : nullptr;
}

cKXWin* cKXWin::ChildWindowFromPoint(int32_t x, int32_t y)
{
    {
        cChildWalk walk(*this);
        for (cKXWin* child : mChildren) {
            // A hidden child hides its whole subtree from the search.
            if (!child->IsVisible())
                continue;
            // Children are asked before this window's own area is tested, so a child that sticks
            // out of its parent is still found. RouteMouseMessage is stricter and tests the area
            // at each level.
            if (cKXWin* hit = child->ChildWindowFromPoint(x, y))
                return hit;
        }
    }
    return ContainsScreenPoint(x, y) ? this : nullptr;
}

void cKXWin::GetArea(cKXRect* out)
{
    if (out != nullptr)
        *out = mArea;
}

void cKXWin::GetScreenArea(cKXRect* out)
{
    if (out != nullptr)
        *out = mScreenRect;
}

bool cKXWin::SetWidth(int32_t width)
{
    return SetArea(mArea.left, mArea.top, mArea.left + width, mArea.bottom);
}

bool cKXWin::SetHeight(int32_t height)
{
    return SetArea(mArea.left, mArea.top, mArea.right, mArea.top + height);
}

bool cKXWin::SetSize(int32_t width, int32_t height)
{
    return SetArea(mArea.left, mArea.top, mArea.left + width, mArea.top + height);
}

bool cKXWin::SetSizeFrom(const cKXPoint& size)
{
    return SetSize(size.x, size.y);
}

bool cKXWin::SetAreaRect(const cKXRect& area)
{
    return SetArea(area.left, area.top, area.right, area.bottom);
}

bool cKXWin::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Compared before mArea is overwritten; only a new size needs a new buffer, a move does not.
    const bool resized = right - left != GetWidth() || bottom - top != GetHeight();
    // The parent's picture changes; a buffered one would keep the old place.
    if (mArea != cKXRect{left, top, right, bottom} && IsVisible())
        InvalidateAncestors();
    mArea = {left, top, right, bottom};
    if (IsFlagSet(kKXWinFlagBuffered) && resized)
        SetBuffered(true);
    // Both sets of rectangles derive from mArea and reach down the subtree, so a change of mArea
    // that bypasses this method would leave them stale.
    UpdateDrawRects();
    UpdateScreenArea();
    return true;
}

bool cKXWin::MoveTo(int32_t x, int32_t y)
{
    return SetArea(x, y, x + GetWidth(), y + GetHeight());
}

bool cKXWin::MoveBy(int32_t dx, int32_t dy)
{
    return SetArea(mArea.left + dx, mArea.top + dy, mArea.right + dx, mArea.bottom + dy);
}

bool cKXWin::ConstrainRect(cKXRect* rect, int32_t margin)
{
    if (rect == nullptr)
        return false;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    // Keeps the width while it moves the rectangle in: in a window 100 wide with margin 2, 90 to
    // 120 becomes 68 to 98.
    if (rect->right > width) {
        const int32_t w = rect->right - rect->left;
        rect->right = width - margin;
        rect->left = rect->right - w;
    }
    if (rect->bottom > height) {
        const int32_t h = rect->bottom - rect->top;
        rect->bottom = height - margin;
        rect->top = rect->bottom - h;
    }
    // Here only the left edge moves, so the rectangle gets narrower: -10 to 50 becomes 2 to 50.
    // One too wide on the right ends up cut on both sides, 0 to 150 becoming 2 to 98.
    if (rect->left < 0)
        rect->left = margin;
    if (rect->top < 0)
        rect->top = margin;
    return rect->right - rect->left + margin <= width && rect->bottom - rect->top + margin <= height;
}

bool cKXWin::CenterInRect(const cKXRect& rect)
{
    // The rectangle is in the parent's coordinates, as mArea is. Division drops the odd pixel: 35
    // in 100 starts at 32. A window of 120 starts at -10 and sticks out evenly.
    const int32_t left = rect.left + (rect.Width() - GetWidth()) / 2;
    const int32_t top = rect.top + (rect.Height() - GetHeight()) / 2;
    return SetArea(left, top, left + GetWidth(), top + GetHeight());
}

bool cKXWin::CenterInRectPtr(const cKXRect* rect)
{
    return rect != nullptr && CenterInRect(*rect);
}

void cKXWin::UpdateScreenArea()
{
    cKXRect screen = mArea;
    // Each ancestor's position is added, the root's included. LocalToScreen leaves the root out,
    // so the two agree only while the root stands at 0, 0.
    for (cKXWin* p = mParent; p != nullptr; p = p->mParent) {
        screen.left += p->mArea.left;
        screen.top += p->mArea.top;
        screen.right += p->mArea.left;
        screen.bottom += p->mArea.top;
    }
    mScreenRect = screen;
    cChildWalk walk(*this);
    // The children's rectangles contain this position, so they are worked out again too.
    for (cKXWin* child : mChildren)
        child->UpdateScreenArea();
}

void cKXWin::LocalToScreen(int32_t* x, int32_t* y)
{
    int32_t dx = 0, dy = 0;
    // The root's own position is not part of the screen.
    for (cKXWin* w = this; w != nullptr && w->mParent != nullptr; w = w->mParent) {
        dx += w->mArea.left;
        dy += w->mArea.top;
    }
    if (x != nullptr)
        *x += dx;
    if (y != nullptr)
        *y += dy;
}

void cKXWin::ScreenToLocal(int32_t* x, int32_t* y)
{
    int32_t ox = 0, oy = 0;
    // Converting the point 0, 0 gives this window's origin on the screen, which is then taken off.
    LocalToScreen(&ox, &oy);
    if (x != nullptr)
        *x -= ox;
    if (y != nullptr)
        *y -= oy;
}

bool cKXWin::LocalToWindow(cKXWin* window, int32_t* x, int32_t* y)
{
    // The window itself is accepted without asking the manager, so converting to itself also works
    // without one.
    if (window == nullptr || (window != this && !IsWindow(window)))
        return false;
    LocalToScreen(x, y);
    window->ScreenToLocal(x, y);
    return true;
}

bool cKXWin::ContainsScreenPoint(int32_t x, int32_t y)
{
    // The right and bottom edges lie outside: a window from 5 to 15 holds 5 to 14. The test uses
    // the stored screen rectangle, which UpdateScreenArea keeps current.
    if (x < mScreenRect.left || x >= mScreenRect.right || y < mScreenRect.top || y >= mScreenRect.bottom)
        return false;
    // In a shaped window the transparent pixels do not count, so the point can fall to a window
    // behind it.
    if (IsFlagSet(kKXWinFlagShaped) && mOwnBuffer != nullptr) {
        ScreenToLocal(&x, &y);
        return !IsTransparentAt(x, y);
    }
    return true;
}

bool cKXWin::ContainsLocalPoint(int32_t x, int32_t y)
{
    if (x < 0 || x >= GetWidth() || y < 0 || y >= GetHeight())
        return false;
    return !(IsFlagSet(kKXWinFlagShaped) && mOwnBuffer != nullptr && IsTransparentAt(x, y));
}

bool cKXWin::ContainsParentPoint(int32_t x, int32_t y)
{
    return x >= mArea.left && x < mArea.right && y >= mArea.top && y < mArea.bottom;
}

bool cKXWin::IsTransparentAt(int32_t x, int32_t y)
{
    // Without a buffer, a colour key or the lock, the point counts as solid, so the window still
    // takes the mouse there.
    if (mOwnBuffer == nullptr || !mOwnBuffer->IsColorKeyed() || !mOwnBuffer->Lock(kKXLockCompare))
        return false;
    const bool transparent = mOwnBuffer->IsTransparentAt(x, y);
    mOwnBuffer->Unlock(kKXLockCompare);
    return transparent;
}

// --- Mouse and cursor ---------------------------------------------------------------

bool cKXWin::RouteMouseMessage(cKXMessage& message)
{
    // The point stays in screen coordinates on the way down and becomes local only at the window
    // that takes the message. The message itself is rewritten, so the caller sees the local point
    // afterwards.
    int32_t x = 0, y = 0;
    ReadPoint(message, &x, &y);
    const bool move = message.type == kKXWinMsgMouseMove;
    {
        cChildWalk walk(*this);
        for (cKXWin* child : mChildren) {
            if (!child->IsVisible() || !child->ContainsScreenPoint(x, y))
                continue;
            // A disabled child takes moves only; clicks fall through to the next.
            if (move || child->IsEnabled())
                return child->RouteMouseMessage(message);
        }
    }
    if (!IsVisible())
        return false;
    if (IsEnabled()) {
        if (message.type == kKXWinMsgLeftButtonDown || message.type == kKXWinMsgRightButtonDown) {
            // Raising and focusing come before the message, so the click handler already finds the
            // window in front.
            BringToFront();
            SetFocus();
        }
        ScreenToLocal(&x, &y);
        WritePoint(message, x, y);
        if (move)
            ApplyCursor();
    } else {
        // A disabled window still takes moves, and so the hover, but does not set its cursor.
        if (!move)
            return false;
        ScreenToLocal(&x, &y);
        WritePoint(message, x, y);
    }
    // The hover window is set before the handler runs.
    if (mWinMgr != nullptr)
        mWinMgr->SetHoverWindow(this);
    return DoMessage(message);
}

bool cKXWin::ApplyCursor()
{
    cKXCursorMgr* cursors = GetCursorManager();
    // A window without a cursor adopts the manager's arrow and keeps it. GetCursor gives no
    // reference, so the pointer is not owned.
    if (mCursor == nullptr && cursors != nullptr)
        mCursor = cursors->GetCursor(kKXCursorArrow);
    if (mCursor == nullptr)
        return false;
    // Shown as the manager's current cursor, so that a wait cursor that
    // ends shows this one again rather than an older one.
    return cursors != nullptr ? cursors->MakeCurrent(mCursor) : mCursor->Apply();
}

void cKXWin::SetCursor(cKXCursor* cursor, bool applyNow)
{
    // No reference is taken: the caller must keep the cursor alive for as long as the window may
    // apply it.
    mCursor = cursor;
    if (applyNow)
        ApplyCursor();
}

// --- Drawing ------------------------------------------------------------------------

void cKXWin::Invalidate()
{
    mDirty = true;
    // The ancestors must be marked too, because Update reaches a child only through a parent that
    // is marked.
    InvalidateAncestors();
}

void cKXWin::InvalidateAncestors()
{
    for (cKXWin* p = mParent; p != nullptr; p = p->mParent)
        p->mDirty = true;
}

cKXBuffer* cKXWin::DisplayBuffer()
{
    return mWinMgr != nullptr ? mWinMgr->GetDisplayBuffer() : nullptr;
}

void cKXWin::UpdateDrawBuffer()
{
    cKXBuffer* buffer = mOwnBuffer;
    // The window's own buffer comes first, then the nearest ancestor's, and the display's when
    // there is none on the way up.
    for (cKXWin* p = mParent; buffer == nullptr && p != nullptr; p = p->mParent)
        buffer = p->mOwnBuffer;
    mDrawBuffer = buffer != nullptr ? buffer : DisplayBuffer();
    UpdateDrawRects();
}

void cKXWin::UpdateDrawBuffers()
{
    // The targets are stored, so this must run on the subtree whenever a window in it gains or
    // loses its buffer.
    UpdateDrawBuffer();
    for (cKXWin* child : mChildren)
        child->UpdateDrawBuffers();
}

void cKXWin::UpdateDrawRect()
{
    if (mOwnBuffer != nullptr) {
        // A window with its own buffer draws from 0, 0; its place in the target is kept apart in
        // mBufferRect, which Update uses for the copy.
        mDrawRect = {0, 0, GetWidth(), GetHeight()};
        ComputeOwnBufferRect();
        return;
    }
    cKXRect rect = mArea;
    // The sum stops at the first buffered ancestor, whose buffer starts at 0, 0. At 10, 20 in an
    // unbuffered parent at 100, 50 the window draws at 110, 70; in a buffered parent it draws at
    // 10, 20.
    for (cKXWin* p = mParent; p != nullptr && p->mOwnBuffer == nullptr; p = p->mParent) {
        rect.left += p->mArea.left;
        rect.top += p->mArea.top;
        rect.right += p->mArea.left;
        rect.bottom += p->mArea.top;
    }
    mDrawRect = rect;
}

void cKXWin::ComputeOwnBufferRect()
{
    cKXRect rect = mArea;
    for (cKXWin* p = mParent; p != nullptr && p->mOwnBuffer == nullptr; p = p->mParent) {
        rect.left += p->mArea.left;
        rect.top += p->mArea.top;
        rect.right += p->mArea.left;
        rect.bottom += p->mArea.top;
    }
    mBufferRect = rect;
}

void cKXWin::UpdateDrawRects()
{
    UpdateDrawRect();
    for (cKXWin* child : mChildren) {
        if (child != nullptr)
            child->UpdateDrawRects();
    }
}

bool cKXWin::Update()
{
    if (!IsVisible())
        return false;
    // With the mark clear neither this window nor its children draw; a buffered one shows its last
    // picture.
    if (mDirty) {
        if (mOwnBuffer != nullptr) {
            // Cleared before Draw, so an Invalidate from inside Draw holds for the next update.
            // Only a buffered window with a parent loses the mark; the others have no kept picture
            // and draw again each time.
            if (mParent != nullptr)
                mDirty = false;
            // Filled with the key first, so whatever Draw leaves untouched stays transparent.
            if (IsFlagSet(kKXWinFlagColorKey) && IsFlagSet(kKXWinFlagEraseBackground))
                EraseToColorKey();
        }
        Draw();
        // The topmost child is drawn last.
        for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
            (*it)->Update();
    }
    // The copy is made even when nothing was drawn, since the target may have been redrawn
    // underneath.
    if (mOwnBuffer != nullptr) {
        cKXBuffer* target = mParent != nullptr ? mParent->GetDrawBuffer() : nullptr;
        if (target == nullptr)
            target = DisplayBuffer();
        // A target that cannot be locked skips the copy, and the answer is still true.
        if (target != nullptr && target->Lock(kKXLockBlit)) {
            target->Blit(mOwnBuffer, &mDrawRect, &mBufferRect, nullptr);
            target->Unlock(kKXLockBlit);
        }
    }
    return true;
}

void cKXWin::ReleaseOwnBuffer()
{
    if (mOwnBuffer == nullptr)
        return;
    // The member is cleared first, so nothing called while the buffer goes can find it here.
    cKXBuffer* buffer = std::exchange(mOwnBuffer, nullptr);
    if (buffer->CheckReady())
        buffer->Shutdown();
    buffer->Release();
}

bool cKXWin::SetBuffered(bool on)
{
    bool result = true;
    if (!on) {
        // The buffered flag stays set, which is how a hidden window gets its buffer back when it
        // is shown.
        ReleaseOwnBuffer();
    } else {
        cKXDisplayInterface* display = KXGetDisplaySystem();
        if (display == nullptr)
            return false;
        // An empty window can have no surface. It gives up its buffer and answers false, but the
        // steps at the end still run.
        if (GetWidth() <= 0 || GetHeight() <= 0) {
            ReleaseOwnBuffer();
            result = false;
        } else {
            if (mOwnBuffer == nullptr && !display->CreateBuffer(&mOwnBuffer))
                mOwnBuffer = nullptr;
            if (mOwnBuffer == nullptr) {
                // A buffer that already has the right size is kept with its picture, and nothing
                // is marked for drawing.
                result = false;
            } else if (mOwnBuffer->CheckReady() && static_cast<int32_t>(mOwnBuffer->GetWidth()) == GetWidth() &&
                       static_cast<int32_t>(mOwnBuffer->GetHeight()) == GetHeight()) {
                return true;
            } else {
                mOwnBuffer->Shutdown();
                cKXPixelFormat format;
                display->GetPixelFormat(&format);
                const uint32_t surfaceFlags = IsFlagSet(kKXWinFlagBufferOption) ? 1 : 0;
                // When the surface cannot be made the buffer is dropped, and UpdateDrawBuffers
                // below points the window at an ancestor's buffer or the display's.
                if (!mOwnBuffer->Init(static_cast<uint32_t>(GetWidth()), static_cast<uint32_t>(GetHeight()), format,
                                      nullptr, 0, surfaceFlags, 0)) {
                    std::exchange(mOwnBuffer, nullptr)->Release();
                    result = false;
                } else {
                    // Set directly, because SetFlag would call this method again.
                    mFlags |= kKXWinFlagBuffered;
                    // The key belongs to the surface, so a newly made one needs it again.
                    if (IsFlagSet(kKXWinFlagColorKey))
                        SetColorKey(true);
                    // The same area refreshes the rectangles for the new buffer. The size is
                    // unchanged, so SetArea does not come back here.
                    SetArea(mArea.left, mArea.top, mArea.right, mArea.bottom);
                }
            }
        }
    }
    // The descendants may have drawn into the buffer that has just changed, so the whole subtree
    // looks up its target again.
    UpdateDrawBuffers();
    SetChildrenBuffered(on);
    Invalidate();
    return result;
}

bool cKXWin::SetChildrenBuffered(bool on)
{
    bool ok = true;
    cChildWalk walk(*this);
    const std::vector<cKXWin*> children(mChildren.begin(), mChildren.end());
    for (cKXWin* child : children) {
        // Turning off reaches each buffered child; turning on leaves the hidden ones until they
        // are shown.
        if (child->IsFlagSet(kKXWinFlagBuffered) && (!on || child->IsVisible()))
            ok = child->SetBuffered(on) && ok;
    }
    if (on) {
        // Moving each child to where it already is works out its rectangles again, now relative to
        // the new buffer.
        for (cKXWin* child : children)
            child->MoveTo(child->GetLeft(), child->GetTop());
    }
    return ok;
}

bool cKXWin::EraseToColorKey()
{
    uint32_t key = 0;
    if (mOwnBuffer == nullptr || !mOwnBuffer->GetColorKeyValue(&key) || !mOwnBuffer->Lock(kKXLockColorFill))
        return false;
    // The draw rectangle of a buffered window starts at 0, 0 and has its full size, so this covers
    // the whole surface.
    const bool ok = mOwnBuffer->FillRect(key, &mDrawRect, nullptr);
    mOwnBuffer->Unlock(kKXLockColorFill);
    return ok;
}

bool cKXWin::SetColorKey(bool on)
{
    if (mOwnBuffer == nullptr)
        return false;
    if (!on) {
        mOwnBuffer->ClearColorKey();
        return true;
    }
    cKXWinStyle* style = KXGetWinStyle();
    // The key colour comes from the style service; without it the buffer's key is left as it was.
    if (style == nullptr)
        return false;
    mOwnBuffer->SetColorKey(style->GetColorNative(kKXStyleColorKey));
    return true;
}

// --- Colours ------------------------------------------------------------------------

void cKXWin::SetBackColor(uint8_t r, uint8_t g, uint8_t b)
{
    // Packed as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000.
    mBackColor = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

void cKXWin::SetBackColorNative(uint16_t pixel)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    uint8_t r = 0, g = 0, b = 0;
    // The colour stays as it was when there is no display or the pixel cannot be converted.
    if (display != nullptr && display->PixelToRGB(pixel, &r, &g, &b))
        SetBackColor(r, g, b);
}

void cKXWin::GetBackColor(uint8_t* r, uint8_t* g, uint8_t* b)
{
    // The cast keeps the low byte, so each shift needs no mask.
    if (r != nullptr)
        *r = static_cast<uint8_t>(mBackColor >> 16);
    if (g != nullptr)
        *g = static_cast<uint8_t>(mBackColor >> 8);
    if (b != nullptr)
        *b = static_cast<uint8_t>(mBackColor);
}

uint16_t cKXWin::GetBackColorNative()
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    if (display == nullptr)
        return 0;
    return static_cast<uint16_t>(display->RGBToPixel(static_cast<uint8_t>(mBackColor >> 16),
                                                     static_cast<uint8_t>(mBackColor >> 8),
                                                     static_cast<uint8_t>(mBackColor)));
}

uint16_t cKXWin::RGBToNative(uint8_t r, uint8_t g, uint8_t b)
{
    // The draw buffer's format comes first, since that is where the pixel will be written; the
    // display only stands in before a buffer is known.
    if (mDrawBuffer != nullptr)
        return static_cast<uint16_t>(mDrawBuffer->RGBToPixel(r, g, b));
    cKXDisplayInterface* display = KXGetDisplaySystem();
    return display != nullptr ? static_cast<uint16_t>(display->RGBToPixel(r, g, b)) : 0;
}

// --- Window manager links -----------------------------------------------------------

cKXWin* cKXWin::SetFocus()
{
    return mWinMgr != nullptr ? mWinMgr->SetFocus(this) : nullptr;
}

bool cKXWin::PassFocus(cKXWin* window)
{
    // True from IsWindow also means that mWinMgr is set, so the next call needs no check. The
    // answer tells that the manager was asked, not that the focus moved.
    if (!IsWindow(window))
        return false;
    mWinMgr->SetFocus(window);
    return true;
}

cKXWin* cKXWin::GetFocus()
{
    return mWinMgr != nullptr ? mWinMgr->GetFocus() : nullptr;
}

bool cKXWin::SetCapture()
{
    return mWinMgr != nullptr && mWinMgr->SetCapture(this);
}

bool cKXWin::HasCapture()
{
    return mWinMgr != nullptr && mWinMgr->GetCapture() == this;
}

bool cKXWin::ReleaseCapture()
{
    return mWinMgr != nullptr && mWinMgr->ReleaseCapture(this);
}

bool cKXWin::IsWindow(cKXWin* window)
{
    // Callers rely on the order here: a true answer proves there is a manager, and they use
    // mWinMgr after it without a test.
    return mWinMgr != nullptr && mWinMgr->IsWindow(window);
}

cKXCursorMgr* cKXWin::GetCursorManager()
{
    return mWinMgr != nullptr ? mWinMgr->GetCursorManager() : nullptr;
}

bool cKXWin::PostWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3)
{
    if (!IsWindow(window))
        return false;
    // What the manager does with the message is not passed on; true only says that the target was
    // a window.
    mWinMgr->PostWindowMessage(window, type, param1, param2, param3);
    return true;
}

bool cKXWin::SendWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3)
{
    if (!IsWindow(window))
        return false;
    const cKXMessage message{type, param1, param2, param3};
    // The handler runs before this returns, and its answer is the result, so false can also mean
    // that the window declined the message.
    return window->DoMessage(message);
}

bool cKXWin::ForwardMessage(cKXWin* window, const cKXMessage& message)
{
    // The message goes on unchanged, so a mouse point must already be in the target's coordinates.
    return IsWindow(window) && window->DoMessage(message);
}
