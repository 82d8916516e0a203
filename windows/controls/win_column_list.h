/*
 * Declares a window control that keeps label and value pairs and shows them as display rows.
 * mItems holds the whole texts and mRows the lines shown for them, so item indexes and row indexes
 * are two separate numberings. Item calls such as AddItem, RemoveItem and SetItemText take the
 * first kind; SetSelection, ScrollToRow and IsRowVisible take the second. Callers hold the object
 * either as its interface part or as a window, and both routes share one reference count. The part
 * on view is the span of mVisibleRows rows that starts at mFirstRow.
 */
#pragma once
// cKXWinColumnList: a scrolling list of label and value pairs in two
// columns. Both texts wrap to their columns, so one item may take several
// display rows; a single display row can be selected, drawn over an opaque
// or blended highlight. A vertical scroll bar child comes and goes with the
// rows; a double click or Enter tells the owner.

#include <cstdint>
#include <list>
#include <vector>

#include "foundation/text/string_object.h"
#include "windows/core/win.h"

// Forward declarations are enough because this header only stores and passes pointers to these
// classes.
class cKXFont;
class cKXWinScrollBarInterface;

inline constexpr KXCLSID kKXCLSIDWinColumnList{0x62FA8FD0};
inline constexpr KXIID kKXIIDWinColumnList{0x82FA8FD9};  // cKXWinColumnListInterface*
inline constexpr uint32_t kKXIDColumnListScrollBar = 0x5367C23D;
inline constexpr uint32_t kKXIDColumnListScrollBar2 = 0x5367C23E;

// The control interface part, in slot order. It comes first in the object.
class cKXWinColumnListInterface : public cKXInterface {
public:
    // Callers reach these methods by their place in the virtual table, so inserting, removing or
    // reordering one shifts the slots behind it and breaks code built against the old order.
    virtual cKXWin* GetWindow() = 0;
    virtual bool AddItem(const cWQStringInterface& label, const cWQStringInterface& value, uint32_t labelColour,
                         uint32_t valueColour, int32_t index) = 0;
    virtual bool AddItemDefault(const cWQStringInterface& label, const cWQStringInterface& value, int32_t index) = 0;
    virtual void SetValueAlignFlag(uint8_t flag) = 0;
    virtual void SetFillBackground(uint8_t flag) = 0;
    virtual void SetColumnX(int32_t x) = 0;
    virtual bool FitHeightToRows() = 0;
    virtual void SetFonts(cKXFont* label, cKXFont* value) = 0;
    virtual bool SetColor(uint32_t index, uint32_t colour) = 0;
    virtual bool GetColor(uint32_t index, uint32_t* out) = 0;
    virtual bool ResetColor(uint32_t index) = 0;
    virtual void SetHighlightColor(uint32_t colour) = 0;
    virtual void SetHighlightOpacity(float opacity) = 0;
    virtual bool LineUp() = 0;
    virtual bool LineDown() = 0;
    virtual bool ScrollHome() = 0;
    virtual bool ScrollEnd() = 0;
    virtual bool PageUp() = 0;
    virtual bool PageDown() = 0;
    virtual bool IsRowVisible(int32_t row) = 0;
    virtual void ScrollToRow(int32_t row) = 0;
    virtual void SetFirstRow(int32_t row) = 0;
    virtual bool SetScrollBarOptions(uint8_t allowed, uint8_t second) = 0;
    virtual int32_t GetRowCount() = 0;
    virtual int32_t GetFirstRow() = 0;
    virtual void SetFrameSingle(uint8_t flag) = 0;
    virtual void SetFrameBevel(uint8_t flag) = 0;
    virtual void SetBevelColors(uint32_t light, uint32_t dark) = 0;
    virtual bool RemoveItem(int32_t index) = 0;
    virtual bool Clear() = 0;
    virtual bool CanSelect(int32_t row) = 0;
    virtual bool GetItem(cWQStringInterface& label, cWQStringInterface& value, int32_t index) = 0;
    virtual bool SetItemText(const cWQStringInterface& text, int32_t index, uint8_t label) = 0;
    virtual bool SetItemColor(uint32_t colour, int32_t index, uint8_t label) = 0;
    // The row counts display rows, not items: if item 0 wraps to three rows, item 1 starts at row
    // 3.
    virtual bool SetSelection(int32_t row, uint8_t notify) = 0;
    virtual int32_t GetSelection() = 0;
    virtual int32_t RowFromPoint(int32_t x, int32_t y, uint8_t clamp) = 0;
    virtual bool ShowScrollBar(uint8_t show, uint8_t unused) = 0;
    virtual void RemoveScrollBar(uint8_t remove, uint8_t unused) = 0;
    virtual void Layout() = 0;
    virtual bool InsertItem(int32_t index, const cWQString& label, const cWQString& value, uint32_t labelColour,
                            uint32_t valueColour) = 0;
    virtual void UpdateScrollBar() = 0;
    virtual void PlaceScrollBar() = 0;

protected:
    // Protected and not virtual, so the control can't be deleted through an interface pointer;
    // holders give it up with Release.
    ~cKXWinColumnListInterface() = default;
};

// With two bases, the interface pointer and the cKXWin pointer to one object hold different
// addresses. Convert with static_cast or GetWindow; reinterpreting a void pointer as the other
// base would call through the wrong table.
class cKXWinColumnList : public cKXWinColumnListInterface, public cKXWin {
public:
    // The back colour becomes style colour 1, the bevel colours 19 and 20.
    cKXWinColumnList();
    ~cKXWinColumnList() override;

    // 0x82FA8FD9 gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    // These overrides send reference calls made through either base to the single count kept by
    // cKXWin.
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    // The implicit conversion moves the pointer to the cKXWin part. No reference is added, so a
    // caller that keeps the window must take its own.
    cKXWin* GetWindow() override { return this; }

    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    uint32_t SetFlag(uint32_t mask, bool on) override;
    bool Draw() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    // The right button runs the left button's code, so a change to either left handler alters both
    // buttons.
    bool OnRightButtonDown(int32_t x, int32_t y, uint32_t buttons) override { return OnLeftButtonDown(x, y, buttons); }
    bool OnRightButtonUp(int32_t x, int32_t y, uint32_t buttons) override { return OnLeftButtonUp(x, y, buttons); }

    // The interface part.
    bool AddItem(const cWQStringInterface& label, const cWQStringInterface& value, uint32_t labelColour,
                 uint32_t valueColour, int32_t index) override;
    // The unset mark in both colour places means that the item brings no colours of its own.
    bool AddItemDefault(const cWQStringInterface& label, const cWQStringInterface& value, int32_t index) override
    {
        return AddItem(label, value, kKXColorUnset, kKXColorUnset, index);
    }
    // Any non-zero value turns the flag on. The setter only stores it and asks for no layout or
    // redraw itself.
    void SetValueAlignFlag(uint8_t flag) override { mValueRight = flag != 0; }
    void SetFillBackground(uint8_t flag) override { mFillBackground = flag != 0; }
    void SetColumnX(int32_t x) override;
    bool FitHeightToRows() override;
    void SetFonts(cKXFont* label, cKXFont* value) override;
    bool SetColor(uint32_t index, uint32_t colour) override;
    bool GetColor(uint32_t index, uint32_t* out) override;
    // Stores the unset mark through SetColor, so an index is accepted or refused exactly as it is
    // there.
    bool ResetColor(uint32_t index) override { return SetColor(index, kKXColorUnset); }
    void SetHighlightColor(uint32_t colour) override;
    void SetHighlightOpacity(float opacity) override;
    bool LineUp() override;
    bool LineDown() override;
    bool ScrollHome() override;
    bool ScrollEnd() override;
    bool PageUp() override;
    bool PageDown() override;
    // The range is half open: with mFirstRow 4 and mVisibleRows 3, rows 4 to 6 answer true and row
    // 7 false. The number of rows is not consulted, so an index past the last row still answers
    // true if it falls inside the span.
    bool IsRowVisible(int32_t row) override { return mFirstRow <= row && row < mFirstRow + mVisibleRows; }
    void ScrollToRow(int32_t row) override;
    void SetFirstRow(int32_t row) override;
    bool SetScrollBarOptions(uint8_t allowed, uint8_t second) override;
    // Counts display rows, so it can exceed GetItemCount: two items taking three rows and one row
    // give 4 here and 2 there.
    int32_t GetRowCount() override { return static_cast<int32_t>(mRows.size()); }
    int32_t GetFirstRow() override { return mFirstRow; }
    void SetFrameSingle(uint8_t flag) override;
    void SetFrameBevel(uint8_t flag) override;
    void SetBevelColors(uint32_t light, uint32_t dark) override;
    bool RemoveItem(int32_t index) override;
    bool Clear() override;
    // The row plays no part in the answer, which is false for every row while this window has the
    // capture. The cast only marks the parameter as used.
    bool CanSelect(int32_t row) override { return (void)row, !HasCapture(); }
    bool GetItem(cWQStringInterface& label, cWQStringInterface& value, int32_t index) override;
    bool SetItemText(const cWQStringInterface& text, int32_t index, uint8_t label) override;
    bool SetItemColor(uint32_t colour, int32_t index, uint8_t label) override;
    bool SetSelection(int32_t row, uint8_t notify) override;
    // Answers a display row index, or -1 on a new object with nothing selected.
    int32_t GetSelection() override { return mSelection; }
    int32_t RowFromPoint(int32_t x, int32_t y, uint8_t clamp) override;
    bool ShowScrollBar(uint8_t show, uint8_t unused) override;
    void RemoveScrollBar(uint8_t remove, uint8_t unused) override;
    void Layout() override;
    bool InsertItem(int32_t index, const cWQString& label, const cWQString& value, uint32_t labelColour,
                    uint32_t valueColour) override;
    void UpdateScrollBar() override;
    void PlaceScrollBar() override;

    // One display row: a line of a label and/or a line of a value.
    struct cRow {
        cWQString label;
        cWQString value;
        uint32_t labelColour = kKXColorUnset;
        uint32_t valueColour = kKXColorUnset;
    };
    // For tests.
    const std::vector<cRow>& GetRows() const { return mRows; }
    int32_t GetVisibleRows() const { return mVisibleRows; }
    int32_t GetRowHeight() const { return mRowHeight; }
    int32_t GetLabelWidth() const { return mLabelWidth; }
    int32_t GetValueWidth() const { return mValueWidth; }
    // The x of the second column inside the draw buffer.
    int32_t GetValueX();
    float GetHighlightOpacity() const { return mOpacity; }
    int32_t GetItemCount() const { return static_cast<int32_t>(mItems.size()); }

private:
    // Has the same four fields as cRow but keeps the text before wrapping, so rows can be built
    // again from it.
    struct cItem {
        cWQString label;
        cWQString value;
        uint32_t labelColour = kKXColorUnset;
        uint32_t valueColour = kKXColorUnset;
    };
    // The item at index, or the end when index is out of range (unsigned).
    std::list<cItem>::iterator ItemAt(int32_t index);
    // The scroll bar child with one reference, or null.
    cKXWinScrollBarInterface* QueryScrollBar();
    void LayoutItem(const cItem& item);
    void Notify(uint32_t code);

    float mOpacity = 1.0f;
    uint32_t mHighlight = kKXColorUnset;
    // Three slots, so an index into this table must stay within 0 to 2.
    uint32_t mColors[3] = {kKXColorUnset, kKXColorUnset, kKXColorUnset};
    uint32_t mFrameColour = kKXColorUnset;
    // Inserting or erasing leaves iterators to the other items valid, but reaching an index means
    // walking node by node, so access slows as the list grows.
    std::list<cItem> mItems;
    // GetRows hands out a reference to this very vector, so a row pointer or iterator taken from
    // it can go stale as soon as the rows change.
    std::vector<cRow> mRows;
    cKXFont* mLabelFont = nullptr;  // one reference
    cKXFont* mValueFont = nullptr;  // one reference
    int32_t mSelection = -1;
    int32_t mVisibleRows = 0;
    int32_t mFirstRow = 0;
    int32_t mRowHeight = 10;
    int32_t mColumnX = -1;
    bool mValueRight = false;
    bool mFillBackground = false;
    bool mFrameSingle = false;
    bool mFrameBevel = false;
    uint32_t mBevelLight = 0;
    uint32_t mBevelDark = 0;
    int8_t mScrollGap = 3;
    int8_t mPadH = 3;
    int8_t mPadV = 1;
    int8_t mColumnGap = 5;
    // Starts at -1, which is no valid row index, so no row counts as clicked on a new object.
    int32_t mLastClickedRow = -1;
    bool mDoubleClickPending = false;
    bool mScrollBarAllowed = true;
    bool mScrollBarSecond = false;
    int32_t mLabelWidth = 0;
    int32_t mValueWidth = 0;
};
