/*
 * Shows a column of buttons that slides when its scroll bar moves. AddItem records each button's
 * home position and grows the content extent, from which UpdateScrollBar decides whether the bar
 * shows and how far it ranges. A bar move arrives in OnNotify, which has ScrollTo start a ramp
 * from the present offset; Draw then reads the ramp frame by frame and places the items at their
 * homes less the offset. The selection changes only in SelectItem. The bar is made in Init, and
 * methods that use it look it up by id each time, so they must release it and cope with its
 * absence.
 */
#include "app/editor/sliding_panel.h"

#include <algorithm>
#include <cmath>

#include "app/editor/editor_ids.h"
#include "app/editor/frame_timer.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "graphics/buffers/buffer.h"
#include "resources/kinds/orb_buffer.h"
#include "windows/core/repeat_clock.h"
#include "windows/controls/win_scroll_bar.h"

namespace {

// The speed rule, in pixels per second: the lowest speed at a distance of
// one pixel, the top speed from the full-speed distance on.
constexpr float kLowestSpeed = 0.0025f;
constexpr float kTopSpeed = 550.0f;
// The speeds are per second but the ramp runs on millisecond ticks: 550 becomes 0.55 pixels per
// tick.
constexpr float kPerMillisecond = 0.001f;

}  // namespace

cSlidingPanel::cSlidingPanel()
{
    SetBackColor(65, 65, 65);
}

cSlidingPanel::~cSlidingPanel() = default;

cKXWinScrollBarInterface* cSlidingPanel::QueryScrollBar()
{
    void* bar = nullptr;
    if (!QueryChild(kSlidingPanelScrollBarID, kKXIIDWinScrollBar, &bar))
        return nullptr;
    return static_cast<cKXWinScrollBarInterface*>(bar);
}

bool cSlidingPanel::Init()
{
    // A panel already created answers true at once, so a repeated call adds no second scroll bar.
    if (IsCreated())
        return true;
    cKXWin::Init();
    SetFlag(kKXWinFlagBuffered, true);
    SetFlag(kKXWinFlagColorKey, false);
    SetFlag(kKXWinFlagEraseBackground, false);
    SetFlag(kKXWinFlagShaped, false);
    CreateScrollBar();
    UpdateScrollBar(GetWidth(), GetHeight());
    return true;
}

void cSlidingPanel::CreateScrollBar()
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* out = nullptr;
    if (library == nullptr || !library->GetClassObject(kKXCLSIDWinScrollBar, kKXIIDWinScrollBar, &out) ||
        out == nullptr)
        return;
    auto* bar = static_cast<cKXWinScrollBarInterface*>(out);
    const cKXPixelFormat format{4, 16};
    cORBBuffer skin(kSlidingPanelSkinInstance, kConstructImageGroup, 0, &format);
    cKXWin* window = bar->GetWindow();
    window->SetID(kSlidingPanelScrollBarID);
    cKXWinSliderInterface* slider = bar->GetSliderInterface();
    slider->SetOrientation(kKXOrientVertical);
    slider->SetSkin(skin.GetBuffer(), nullptr);
    slider->SetPosition(0);
    AddChild(window);
    // Gives back the reference from GetClassObject; from here on the bar is reached as a child
    // through QueryScrollBar.
    bar->Release();
}

void cSlidingPanel::UpdateScrollBar(int32_t width, int32_t height)
{
    cKXWinScrollBarInterface* bar = QueryScrollBar();
    if (bar == nullptr)
        return;
    cKXWin* window = bar->GetWindow();
    // Content exactly as high as the panel needs no bar. A hidden bar keeps its old range and
    // position, since the block below is skipped.
    const bool show = mContentHeight > height;
    window->SetFlag(kKXWinFlagVisible, show);
    if (show) {
        // Page and line counts follow the range current when their sizes
        // are set: the range goes first.
        window->SetSize(1, height);
        // The width is read back after SetSize, which asked for only 1, so the bar ends flush with
        // the panel's right edge whatever width it took.
        window->MoveTo(width - window->GetWidth(), 0);
        // Content of 500 in a panel of 200 gives the range 0 to 304 and a page of 100. The extra 4
        // pixels leave a small gap below the last item at the end of the range.
        bar->SetRange(0, mContentHeight - height + 4);
        bar->SetPageSize(height / 2);
        bar->SetLineSize(mLineStep);
    }
    bar->Release();
}

bool cSlidingPanel::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    cKXSizeRange limits;
    if (cKXWinScrollBarInterface* bar = QueryScrollBar()) {
        if (!bar->GetSizeRange(&limits))
            limits = {};
        bar->Release();
    }
    // The panel never gets smaller than the bar's minimum and grows to the right and downwards:
    // left 10, right 15 and a minimum width of 16 give a right edge of 26.
    const int32_t width = std::max(right - left, limits.minWidth);
    const int32_t height = std::max(bottom - top, limits.minHeight);
    cKXWin::SetArea(left, top, left + width, top + height);
    UpdateScrollBar(width, height);
    return true;
}

void cSlidingPanel::AddItem(cKXWinBtnInterface* button, int32_t x, int32_t y)
{
    if (button == nullptr)
        return;
    cKXWin* window = button->GetWindow();
    // An item already here keeps its place and its one entry.
    if (IsChild(window))
        return;
    window->MoveTo(x, y);
    window->SetFlag(kKXWinFlagZOrder, false);
    // A window that cannot become a child is no item: nothing would draw
    // or release it as one.
    if (!AddChild(window))
        return;
    // The home is read back from the window after the move, so it is the place the button really
    // took. Draw works from this home and never from the current position.
    mItems.push_back({cKXCounted<cKXWinBtnInterface>(button), window->GetLeft(), window->GetTop()});
    mContentWidth = std::max(mContentWidth, window->GetRight());
    mContentHeight = std::max(mContentHeight, window->GetBottom());
    UpdateScrollBar(GetWidth(), GetHeight());
    if (cKXWinScrollBarInterface* bar = QueryScrollBar()) {
        // The bar stays above the items.
        cKXWin* barWindow = bar->GetWindow();
        barWindow->SetFlag(kKXWinFlagZOrder, true);
        barWindow->BringToFront();
        barWindow->SetFlag(kKXWinFlagZOrder, false);
        bar->Release();
    }
    Invalidate();
}

void cSlidingPanel::RemoveAllItems()
{
    for (cItem& item : mItems)
        item.button->SetState(kKXBtnOn, false);
    // mItems still holds a reference to each button while its window is destroyed; clear drops
    // those references afterwards.
    for (cItem& item : mItems)
        DestroyChild(item.button->GetWindow());
    mItems.clear();
    BringToFront();
    UpdateScrollBar(GetWidth(), GetHeight());
    Invalidate();
}

cSlidingPanel::cItem* cSlidingPanel::FindItem(uint32_t id)
{
    for (cItem& item : mItems) {
        if (item.button && item.button->GetWindow()->GetID() == id)
            return &item;
    }
    return nullptr;
}

void cSlidingPanel::AllItemsOff()
{
    for (cItem& item : mItems) {
        if (item.button)
            item.button->SetState(kKXBtnOn, false);
    }
}

bool cSlidingPanel::SelectItem(uint32_t id)
{
    const uint32_t old = mSelectedID;
    bool found = false;
    if (id == 0xFFFFFFFFu) {
        mSelectedID = id;
        AllItemsOff();
        Invalidate();
    } else {
        cItem* item = FindItem(id);
        // An unknown id leaves before anything changes, so the old selection and its lit button
        // stay.
        if (item == nullptr)
            return false;
        mSelectedID = id;
        // Turning every item off first leaves at most one button on.
        AllItemsOff();
        item->button->SetState(kKXBtnOn, true);
        found = true;
    }
    // The parent hears only of a real change, and only after the buttons are set. The message
    // carries the low 16 bits, so id 0x12345 arrives as 0x2345; GetSelectedItem has the whole id.
    if (mSelectedID != old) {
        SendWindowMessage(GetParent(), kKXWinMsgNotify, kSlidingPanelNotifySelect, mSelectedID & 0xFFFF, 0);
        Invalidate();
    }
    return found;
}

bool cSlidingPanel::SelectAndShowItem(uint32_t id)
{
    if (!SelectItem(id))
        return false;
    // Looked up again because the notification sent by SelectItem can change mItems, which would
    // leave an earlier pointer dangling.
    const cItem* item = FindItem(id);
    if (item == nullptr)
        return true;  // the parent's answer to the notification removed it
    // The bar is asked for 4 pixels above the item: a home of 120 gives 116, and a home of 2 gives
    // 0.
    const int32_t homeY = item->homeY;
    if (cKXWinScrollBarInterface* bar = QueryScrollBar()) {
        // The bar clamps to its range and, when it moved, tells the panel,
        // whose OnNotify starts the slide.
        bar->SetPosition(std::max(homeY - 4, 0));
        bar->Release();
    }
    return true;
}

void cSlidingPanel::SetLineStep(int32_t step)
{
    if (step < 0)
        step = 1;
    if (cKXWinScrollBarInterface* bar = QueryScrollBar()) {
        bar->SetLineSize(step);
        bar->Release();
    }
    // Kept even when there is no bar yet, because UpdateScrollBar applies it whenever it shows the
    // bar.
    mLineStep = step;
}

bool cSlidingPanel::SetColor(uint32_t rgb)
{
    mColor = rgb;
    SetBackColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
    return true;
}

bool cSlidingPanel::OnNotify(uint32_t code, uintptr_t data)
{
    switch (code) {
    case kKXWinNotifyBtnClick:
        // The click goes up under the list-select code with its data unchanged; nothing is
        // selected here.
        return SendWindowMessage(GetParent(), kKXWinMsgNotify, kKXWinNotifyListSelect, data, 0);
    case kKXWinNotifySliderMoved: {
        if (data != kSlidingPanelScrollBarID)
            return false;
        cKXWinScrollBarInterface* bar = QueryScrollBar();
        if (bar == nullptr)
            return false;
        const uint32_t position = static_cast<uint32_t>(bar->GetPosition());
        bar->Release();
        // ScrollTo must run before mScrollPosition changes, because it takes the old value as the
        // start of a new slide. The other way round, start and target would be equal and the items
        // would jump.
        ScrollTo(0, position);
        mScrollPosition = position;
        return true;
    }
    default:
        return cKXWin::OnNotify(code, data);
    }
}

void cSlidingPanel::ScrollTo(int32_t, uint32_t position)
{
    // Linear in the distance: the lowest speed at one pixel, the top speed
    // at the full-speed distance; held as floats like the rest of the rule.
    const float slope = (kTopSpeed - kLowestSpeed) / (mFullSpeedDistance - 1.0f);
    // Chosen so that slope * 1 + base is the lowest speed. With a full-speed distance of 32 the
    // slope is about 17.74, so a distance of 16 gives about 266 pixels per second. A distance of 0
    // would come out negative, which the clamp below raises to the lowest speed.
    const float base = kLowestSpeed - slope;
    float current;
    // A slide under way is taken over at its present value, so a new target bends the motion
    // without a jump.
    if (mAnimating) {
        current = mRamp.GetValue(gFrameTimer.frameTime);
    } else {
        current = static_cast<float>(mScrollPosition);
        mAnimating = true;
    }
    const float target = static_cast<float>(position);
    const float distance = std::fabs(current - target);
    const float speed = std::clamp(slope * distance + base, kLowestSpeed, kTopSpeed);
    mRamp.Start(current, target, speed * kPerMillisecond, gFrameTimer.frameTime);
    Invalidate();
}

bool cSlidingPanel::Draw()
{
    if (mAnimating) {
        const uint32_t now = gFrameTimer.frameTime;
        // Adding 0.5 before the cast rounds to the nearest pixel: 10.6 becomes 11. As each step
        // starts from the homes, rounding errors do not add up.
        const int32_t offset = static_cast<int32_t>(mRamp.GetValue(now) + 0.5f);
        for (cItem& item : mItems) {
            if (item.button)
                item.button->GetWindow()->MoveTo(item.homeX, item.homeY - offset);
        }
        // Tested after the move, so the step that reaches the end tick still places the items
        // before the slide stops.
        if (now >= mRamp.GetEndTick())
            mAnimating = false;
        // One step per frame: the next frame draws again, and comes even
        // when this step moved nothing by a whole pixel.
        Invalidate();
        if (mAnimating)
            KXRequestNextFrame();
    }
    if ((mStyleFlags & 1) != 0) {
        cKXBuffer* buffer = GetDrawBuffer();
        if (buffer != nullptr && buffer->Lock(kKXLockColorFill)) {
            buffer->FillRect(GetBackColorNative(), &GetDrawRectRef(), nullptr);
            buffer->Unlock(kKXLockColorFill);
        }
    }
    return true;
}

bool cSlidingPanel::DoMessage(const cKXMessage& message)
{
    // Keys the window does not handle go on to the parent; other messages stop at the window.
    if (message.type == kKXWinMsgKeyDown || message.type == kKXWinMsgKeyUp) {
        if (cKXWin::DoMessage(message))
            return true;
        cKXWin* parent = GetParent();
        return parent != nullptr && parent->DoMessage(message);
    }
    return cKXWin::DoMessage(message);
}

bool cSlidingPanel::Shutdown()
{
    // Drops the panel's button references before the window itself shuts down.
    mItems.clear();
    return cKXWin::Shutdown();
}
