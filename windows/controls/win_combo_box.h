/*
 * Declares a combo box as two parts: an abstract interface for callers and a window class that
 * implements it on top of cKXWin. Both parts share the window's reference count, so a reference
 * taken through either one keeps the same object alive. The items, the selected index and the
 * appearance settings are members of the combo box itself. Colours start as kKXColorUnset, which
 * marks them as not yet chosen.
 */
#pragma once
// cKXWinComboBox: the drop-down choice. A text field shows the chosen item,
// a button sits at the right edge, and the combo box keeps its own item
// list. A press on it, or Alt+Down, opens a popup list box right below it
// as a modal loop and takes the chosen index; Up and Down change the
// selection in place. Every change made by the user notifies the owner
// with 0xB.

#include <cstdint>
#include <vector>

#include "foundation/text/string_object.h"
#include "windows/core/win.h"
#include "windows/controls/win_list_box.h"
#include "windows/controls/win_text_field.h"

// The header handles these two types through pointers alone, so a declaration is enough; code that
// calls into them must include their full headers.
class cKXBuffer;
class cKXFont;

inline constexpr KXCLSID kKXCLSIDWinComboBox{0x59B};
inline constexpr uint32_t kKXIDComboTextField = 0x53430D98;
inline constexpr uint32_t kKXIDComboList = 0x53430D99;
// The style item of the button strip.
inline constexpr uint32_t kKXStyleItemComboButton = 10;

// The order of the virtual functions fixes their places in the function table. Moving or inserting
// one breaks callers that were built against the old order.
class cKXWinComboBoxInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual cKXWinTextFieldInterface* GetTextField() = 0;
    virtual bool SetFont(cKXFont* font) = 0;
    virtual bool SetColor(int32_t index, uint32_t colour) = 0;
    virtual uint32_t GetColor(int32_t index) = 0;
    virtual bool ResetColor(int32_t index) = 0;
    virtual bool SetHighlightColor(uint32_t colour) = 0;
    virtual bool SetHighlightOpacity(float opacity) = 0;
    virtual bool IsEditable() = 0;
    virtual bool SetEditable(bool on) = 0;
    virtual bool SetListBorderColor(uint32_t colour) = 0;
    virtual bool GetListBorderColor(uint32_t* out) = 0;
    virtual bool RemoveItemAt(int32_t index) = 0;
    virtual bool RemoveString(const cWQStringInterface& text) = 0;
    virtual bool Clear() = 0;
    virtual bool InsertString(const cWQStringInterface& text, int32_t index) = 0;
    virtual bool SetSelection(int32_t index, bool notify) = 0;
    virtual bool GetSelectionText(int32_t* outIndex, cWQStringInterface* outText) = 0;
    virtual int32_t GetSelection() = 0;
    virtual bool GetItemText(int32_t index, cWQStringInterface& out) = 0;
    virtual bool FindString(int32_t* outIndex, const cWQStringInterface& text) = 0;
    virtual bool SetButtonImage(cKXBuffer* image, const cKXRect* rect) = 0;
    virtual bool SetButtonColor(uint32_t colour) = 0;
    virtual bool GetButtonColor(uint32_t* out) = 0;
    virtual bool SetButtonGap(int8_t gap) = 0;
    virtual bool GetButtonGap(int8_t* out) = 0;
    virtual bool SetTextMargins(int8_t horizontal, int8_t vertical) = 0;
    virtual bool GetTextMargins(int8_t* horizontal, int8_t* vertical) = 0;
    virtual bool GetSizeLimits(int32_t* minWidth, int32_t* minHeight, int32_t* maxWidth, int32_t* maxHeight) = 0;

protected:
    // Protected and not virtual, so an interface pointer cannot be deleted by mistake; a holder
    // gives up the object through Release.
    ~cKXWinComboBoxInterface() = default;
};

// The window is the first base and the interface the second, so the two base pointers hold
// different addresses. Convert between them with static_cast; passing one through void* and
// reading it back as the other would call the wrong functions.
class cKXWinComboBox : public cKXWin, public cKXWinComboBoxInterface {
public:
    // Explicit, so a bare bool does not turn into a combo box by accident.
    explicit cKXWinComboBox(bool editable = true);
    ~cKXWinComboBox() override;

    bool QueryInterface(KXIID iid, void** out) override;
    // Both bases bring their own AddRef and Release. These overrides send the two to the window's
    // count, so there is one lifetime and not two.
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    uint32_t SetFlag(uint32_t mask, bool on) override;
    bool Draw() override;
    void SetBackColorNative(uint16_t pixel) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnNotify(uint32_t code, uintptr_t data) override;

    // Slots the class adds to the window.
    virtual cKXWinTextFieldInterface* GetTextFieldWindow();
    virtual bool CreateTextField();
    virtual bool GetItemPtr(int32_t index, cWQString** out);
    virtual bool Layout(int32_t width, int32_t height);
    virtual bool DropDown();
    virtual bool NotifySelect();

    // Hands out the plain pointer without adding a reference; a caller that keeps it must take
    // one.
    cKXWin* GetWindow() override { return this; }
    cKXWinTextFieldInterface* GetTextField() override;
    bool SetFont(cKXFont* font) override;
    bool SetColor(int32_t index, uint32_t colour) override;
    uint32_t GetColor(int32_t index) override;
    // A reset is a colour change to the unset marker, so it goes the same way as any other
    // SetColor call.
    bool ResetColor(int32_t index) override { return SetColor(index, kKXColorUnset); }
    bool SetHighlightColor(uint32_t colour) override;
    bool SetHighlightOpacity(float opacity) override;
    bool IsEditable() override { return mEditable; }
    bool SetEditable(bool on) override;
    bool SetListBorderColor(uint32_t colour) override;
    bool GetListBorderColor(uint32_t* out) override;
    bool RemoveItemAt(int32_t index) override;
    bool RemoveString(const cWQStringInterface& text) override;
    bool Clear() override;
    bool InsertString(const cWQStringInterface& text, int32_t index) override;
    bool SetSelection(int32_t index, bool notify) override;
    bool GetSelectionText(int32_t* outIndex, cWQStringInterface* outText) override;
    int32_t GetSelection() override { return mSelection; }
    bool GetItemText(int32_t index, cWQStringInterface& out) override;
    bool FindString(int32_t* outIndex, const cWQStringInterface& text) override;
    bool SetButtonImage(cKXBuffer* image, const cKXRect* rect) override;
    bool SetButtonColor(uint32_t colour) override;
    bool GetButtonColor(uint32_t* out) override;
    bool SetButtonGap(int8_t gap) override;
    bool GetButtonGap(int8_t* out) override;
    bool SetTextMargins(int8_t horizontal, int8_t vertical) override;
    bool GetTextMargins(int8_t* horizontal, int8_t* vertical) override;
    bool GetSizeLimits(int32_t* minWidth, int32_t* minHeight, int32_t* maxWidth, int32_t* maxHeight) override;

    bool IsDroppedDown() const { return mDroppedDown; }
    int32_t GetFrameX() const { return mFrameX; }
    // The right and bottom edges are exclusive, being the origin plus the size: the initial values
    // give {0, 0, 16, 8}.
    cKXRect GetButtonRect() const { return {mButtonX, mButtonY, mButtonX + mButtonWidth, mButtonY + mButtonHeight}; }

private:
    std::vector<cWQString> mItems;
    // An index into mItems, with -1 for no selection, so test it before using it as a subscript.
    int32_t mSelection = -1;
    bool mDroppedDown = false;
    cKXFont* mFont = nullptr;  // one reference
    // Three slots, so a valid colour index is 0 to 2.
    uint32_t mTextColors[3] = {kKXColorUnset, kKXColorUnset, kKXColorUnset};
    uint32_t mHighlightColor = kKXColorUnset;
    float mHighlightOpacity = 1.0f;
    uint32_t mListBorderColor = 0;
    // Has no initial value here, unlike the other plain members, so the constructor has to set it
    // before IsEditable can read it.
    bool mEditable;
    cKXBuffer* mButtonImage = nullptr;  // one reference
    int32_t mSourceX = 0;
    int32_t mSourceY = 0;
    int32_t mButtonWidth = 16;
    int32_t mButtonHeight = 8;
    int32_t mButtonX = 0;
    int32_t mButtonY = 0;
    int32_t mFrameX = 0;
    uint32_t mButtonColor = kKXColorUnset;
    // The gap and the margins are signed 8-bit values. A wider number passed to their setters is
    // narrowed at the call, so 200 arrives as -56.
    int8_t mButtonGap = 1;
    int8_t mMarginX = 3;
    int8_t mMarginY = 0;
};
