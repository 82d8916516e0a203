#pragma once
// cSlidingPanel: a column of item buttons with a vertical scroll bar. When
// the bar moves the items do not jump: they slide to the new offset, one
// step per drawn frame on the frame timer, faster the further they have to
// go. The panel keeps one item selected; clicks are passed to the parent,
// which selects through the panel's own slots.
//
// A plain window: it answers only the window's interface ids, and its own
// operations are reached through its table.

#include <cstdint>
#include <vector>

#include "app/editor/value_ramp.h"
#include "foundation/com/interface.h"
#include "windows/core/win.h"
#include "windows/controls/win_btn.h"

class cKXWinScrollBarInterface;

class cSlidingPanel : public cKXWin {
public:
    cSlidingPanel();
    ~cSlidingPanel() override;

    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool Draw() override;
    bool OnNotify(uint32_t code, uintptr_t data) override;

    // The panel's own slots, in table order.
    virtual cKXWin* GetWindow() { return this; }
    // Places the item at (x, y) whatever the current offset; the next
    // animation step moves it to its home less the offset.
    virtual void AddItem(cKXWinBtnInterface* button, int32_t x, int32_t y);
    // The content extent is a running maximum: it is not reset here.
    virtual void RemoveAllItems();
    // -1 clears the selection (and answers false).
    virtual bool SelectItem(uint32_t id);
    virtual uint32_t GetSelectedItem() { return mSelectedID; }
    // SelectItem, and the found item scrolled into view.
    virtual bool SelectAndShowItem(uint32_t id);
    virtual void SetLineStep(int32_t step);
    virtual void SetUserData(uint32_t word) { mUserData = word; }
    virtual uint32_t GetUserData() { return mUserData; }
    virtual uint32_t GetItemCount() { return static_cast<uint32_t>(mItems.size()); }
    virtual bool SetColor(uint32_t rgb);
    virtual uint32_t GetColor() { return mColor; }

    // Shows, sizes and ranges the scroll bar for a panel of w x h.
    void UpdateScrollBar(int32_t width, int32_t height);
    // Starts the slide to position p (vertical only; x has no effect).
    void ScrollTo(int32_t x, uint32_t position);

    // For tests and the owner.
    bool IsAnimating() const { return mAnimating; }
    int32_t GetContentWidth() const { return mContentWidth; }
    int32_t GetContentHeight() const { return mContentHeight; }
    int32_t GetLineStep() const { return mLineStep; }
    const cValueRamp& GetRamp() const { return mRamp; }

private:
    struct cItem {
        cKXCounted<cKXWinBtnInterface> button;
        int32_t homeX = 0;
        int32_t homeY = 0;
    };
    // The scroll bar child (one reference for the caller), or null.
    cKXWinScrollBarInterface* QueryScrollBar();
    void CreateScrollBar();
    cItem* FindItem(uint32_t id);
    void AllItemsOff();

    uint32_t mSelectedID = 0;
    int32_t mContentWidth = 0;
    int32_t mContentHeight = 0;
    std::vector<cItem> mItems;
    uint32_t mUserData = 0;
    uint32_t mStyleFlags = 1;  // bit 0: Draw fills the back colour
    uint32_t mColor = 0;
    int32_t mLineStep = 1;
    bool mAnimating = false;
    float mFullSpeedDistance = 32.0f;
    uint32_t mScrollPosition = 0;
    cValueRamp mRamp{0.0f};
};
