#pragma once
// cKXWinListBox: a single-selection list of text lines. It shows as many
// whole rows as fit, grows a vertical scroll bar child when the items do
// not, moves its selection by keys and mouse, knows a double click and
// notifies its owner (6 select, 0xF and 7 activate). Built with the popup
// flag it is the drop-down of the combo box: it holds the mouse capture
// while shown and ends the modal loop that shows it with the chosen index.
// Item texts may start with a colour prefix ("#RRGGBB", "##" for a "#").

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/text/string_object.h"
#include "windows/core/win.h"

class cKXBuffer;
class cKXFont;
class cKXWinScrollBarInterface;

inline constexpr KXCLSID kKXCLSIDWinListBox{0x598};
inline constexpr KXIID kKXIIDWinListBox{0x4132242B};  // cKXWinListBoxInterface*
inline constexpr uint32_t kKXIDListBoxVScrollBar = 0x4377EA2C;
inline constexpr uint32_t kKXIDListBoxHScrollBar = 0x4377EA2D;
// The style font of leading blanks in East Asian and Thai lists.
inline constexpr uint32_t kKXStyleFontBlanks = 1001;
// The style item of a popup list's skin.
inline constexpr uint32_t kKXStyleItemPopupSkin = 13;

// The double-click time in milliseconds: 500 unless a test sets another.
uint32_t KXGetDoubleClickTime();
void KXSetDoubleClickTime(uint32_t milliseconds);

// The colour prefix of an item text.
struct cKXListMarkup {
    std::string_view text;  // what is drawn
    bool hasColor = false;  // a colour prefix was read
    uint8_t r = 0, g = 0, b = 0;
};
// "##x" shows "#x"; "#" and six hex digits colour the rest; a "#" text
// shorter than seven characters shows nothing.
cKXListMarkup KXParseListMarkup(std::string_view text);

class cKXWinListBoxInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual bool RemoveItemAt(int32_t index) = 0;
    virtual bool RemoveString(const cWQStringInterface& text) = 0;
    virtual bool Clear() = 0;
    virtual bool InsertString(const cWQStringInterface& text, int32_t index) = 0;
    virtual bool SetItemText(const cWQStringInterface& text, int32_t index) = 0;
    virtual bool FitHeightToRows() = 0;
    virtual bool SetSelection(int32_t index, bool notify) = 0;
    virtual int32_t GetSelection() = 0;
    virtual bool SortOnce() = 0;
    virtual bool Sort() = 0;
    virtual bool SetPopup(bool on) = 0;
    virtual bool GetItemsRect(cKXRect* out) = 0;
    virtual bool SelectPrevious() = 0;
    virtual bool SelectNext() = 0;
    virtual bool ScrollToTop() = 0;
    virtual bool ScrollToBottom() = 0;
    virtual bool PageUp() = 0;
    virtual bool PageDown() = 0;
    virtual bool IsItemVisible(int32_t index) = 0;
    virtual bool EnsureVisible(int32_t index) = 0;
    virtual bool SelectByFirstChar(uint8_t character) = 0;
    virtual bool SetTopIndex(int32_t index) = 0;
    virtual int32_t GetCount() = 0;
    virtual int32_t GetRowHeight() = 0;
    virtual int32_t GetVisibleRows() = 0;
    virtual int32_t GetTopIndex() = 0;
    virtual int32_t ItemFromPoint(int32_t x, int32_t y, bool clamp) = 0;
    virtual bool SetScrollBarFlags(bool vertical, bool horizontal) = 0;
    virtual bool SetBackgroundImage(cKXBuffer* image) = 0;
    virtual bool SetFont(cKXFont* font) = 0;
    virtual bool SetColor(int32_t index, uint32_t colour) = 0;
    virtual bool GetColor(int32_t index, uint32_t* out) = 0;
    virtual bool ResetColor(int32_t index) = 0;
    virtual bool SetHighlightColor(uint32_t colour) = 0;
    virtual bool SetHighlightOpacity(float opacity) = 0;
    virtual bool FitHeightToItems() = 0;
    virtual bool FitWidthToItems() = 0;
    virtual bool GetItemText(int32_t index, cWQStringInterface& out) = 0;
    virtual bool FindString(int32_t* outIndex, const cWQStringInterface& text) = 0;
    virtual bool SetFlatBorder(bool on) = 0;
    virtual bool SetSunkenBorder(bool on) = 0;
    virtual bool SetBorderColors(uint32_t dark, uint32_t light) = 0;
    virtual bool SetScrollBarGap(int8_t gap, int8_t second) = 0;
    virtual bool SetTextMargins(int8_t horizontal, int8_t vertical) = 0;
    virtual bool SetMinRowHeight(uint8_t height) = 0;

protected:
    ~cKXWinListBoxInterface() = default;
};

class cKXWinListBox : public cKXWin, public cKXWinListBoxInterface {
public:
    explicit cKXWinListBox(bool popup = false);
    ~cKXWinListBox() override;

    // kKXIIDWinListBox gives the list interface; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    uint32_t SetFlag(uint32_t mask, bool on) override;
    bool Draw() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;

    // Slots the class adds to the window.
    virtual bool RemoveItemByText(const cWQString& text);
    virtual bool InsertItem(const cWQString& text, int32_t index);
    virtual bool TypeAheadChar(uint8_t character);
    virtual bool SetPopupSkin(cKXBuffer* image);
    virtual bool GetItemString(int32_t index, cWQString* out);
    virtual bool FindItem(int32_t* outIndex, const cWQString& text);
    virtual bool RecalcRows();
    virtual bool GetItemPtr(int32_t index, cWQString** out);
    virtual bool EraseItem(int32_t index);
    virtual bool InsertItemRaw(int32_t index, const cWQString& text);
    virtual bool UpdateScrollBarRange();
    virtual bool LayoutScrollBar();
    virtual bool ShowScrollBars(bool vertical, bool horizontal);
    virtual bool RemoveScrollBars(bool vertical, bool horizontal);
    virtual bool NotifySelect();
    virtual bool NotifyActivate();
    virtual bool EndPopup(int32_t index);

    // The list interface.
    cKXWin* GetWindow() override { return this; }
    bool RemoveItemAt(int32_t index) override;
    bool RemoveString(const cWQStringInterface& text) override;
    bool Clear() override;
    bool InsertString(const cWQStringInterface& text, int32_t index) override;
    bool SetItemText(const cWQStringInterface& text, int32_t index) override;
    bool FitHeightToRows() override;
    bool SetSelection(int32_t index, bool notify) override;
    int32_t GetSelection() override { return mSelection; }
    bool SortOnce() override;
    bool Sort() override;
    bool SetPopup(bool on) override;
    bool GetItemsRect(cKXRect* out) override;
    bool SelectPrevious() override;
    bool SelectNext() override;
    bool ScrollToTop() override;
    bool ScrollToBottom() override;
    bool PageUp() override;
    bool PageDown() override;
    bool IsItemVisible(int32_t index) override;
    bool EnsureVisible(int32_t index) override;
    bool SelectByFirstChar(uint8_t character) override;
    bool SetTopIndex(int32_t index) override;
    int32_t GetCount() override { return static_cast<int32_t>(mItems.size()); }
    int32_t GetRowHeight() override { return mRowHeight; }
    int32_t GetVisibleRows() override { return mVisibleRows; }
    int32_t GetTopIndex() override { return mTopIndex; }
    int32_t ItemFromPoint(int32_t x, int32_t y, bool clamp) override;
    bool SetScrollBarFlags(bool vertical, bool horizontal) override;
    bool SetBackgroundImage(cKXBuffer* image) override;
    bool SetFont(cKXFont* font) override;
    bool SetColor(int32_t index, uint32_t colour) override;
    bool GetColor(int32_t index, uint32_t* out) override;
    bool ResetColor(int32_t index) override { return SetColor(index, kKXColorUnset); }
    bool SetHighlightColor(uint32_t colour) override;
    bool SetHighlightOpacity(float opacity) override;
    bool FitHeightToItems() override;
    bool FitWidthToItems() override;
    bool GetItemText(int32_t index, cWQStringInterface& out) override;
    bool FindString(int32_t* outIndex, const cWQStringInterface& text) override;
    bool SetFlatBorder(bool on) override;
    bool SetSunkenBorder(bool on) override;
    bool SetBorderColors(uint32_t dark, uint32_t light) override;
    bool SetScrollBarGap(int8_t gap, int8_t second) override;
    bool SetTextMargins(int8_t horizontal, int8_t vertical) override;
    bool SetMinRowHeight(uint8_t height) override;

    // The scroll bars, no reference kept; null when absent.
    cKXWinScrollBarInterface* GetVScrollBar();
    cKXWinScrollBarInterface* GetHScrollBar();

    bool IsPopup() const { return mPopup; }
    bool IsFlatBorder() const { return mFlatBorder; }
    bool IsSunkenBorder() const { return mSunkenBorder; }
    float GetHighlightOpacity() const { return mHighlightOpacity; }
    uint32_t GetHighlightColor() const { return mHighlightColor; }
    cKXFont* GetFont() const { return mFont; }
    int32_t GetLanguage() const { return mLanguage; }

private:
    static constexpr uint32_t kFitUnknown = 0xFFFFFFFF;
    void ForgetFits() { mFitCache.clear(); }
    cKXWin* ScrollBarWindow();
    void ApplyPopupFits();
    // The scroll bar window under a local point, the point made its own.
    cKXWin* ScrollBarAt(int32_t* x, int32_t* y);
    bool ForwardToScrollBar(cKXWin* bar, uint32_t type, int32_t x, int32_t y, uint32_t buttons);
    // Drawing layers.
    void DrawText(cKXBuffer* buffer, const cKXRect& area);
    void DrawBorder(cKXBuffer* buffer, const cKXRect& area);

    std::vector<cWQString> mItems;  // display order
    // How many bytes of each item's text fit a row, for one font and width:
    // rows are fitted every redraw, items change far less often.
    std::vector<uint32_t> mFitCache;  // kFitUnknown until measured
    cKXFont* mFitFont = nullptr;
    int32_t mFitCacheWidth = 0;
    float mHighlightOpacity = 0.6f;
    uint32_t mHighlightColor = kKXColorUnset;
    int32_t mLanguage = 1;
    cKXFont* mFont = nullptr;  // one reference
    uint32_t mTextColors[3] = {kKXColorUnset, kKXColorUnset, kKXColorUnset};
    int32_t mSelection = -1;
    int32_t mVisibleRows = 0;
    int32_t mTopIndex = 0;
    int32_t mRowHeight = 10;
    int32_t mMinRowHeight = 0;
    bool mSorted = false;
    bool mFlatBorder = false;
    bool mSunkenBorder = false;
    bool mPopup;
    bool mFitHeight = true;
    bool mFitWidth = false;
    cKXBuffer* mPopupSkin = nullptr;   // one reference
    cKXBuffer* mBackground = nullptr;  // one reference
    bool mDoubleClickPending = false;
    int32_t mLastClicked = -1;
    uint32_t mBorderDark = kKXColorUnset;
    uint32_t mBorderLight = kKXColorUnset;
    int8_t mScrollBarGap = 3;
    int8_t mMarginX = 3;
    int8_t mMarginY = 1;
    bool mVScrollAllowed = true;
};
