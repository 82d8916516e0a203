#pragma once
// cKXWinBtnGroup: a titled set of child buttons of which at most one is on
// (radio behaviour). It lays its buttons out in columns under the title, or
// leaves them where they were put, gives the title and the buttons their
// fonts and caption colours, and posts its owner a note when a button is
// selected.

#include <cstdint>

#include "windows/core/win.h"

class cKXFont;
class cKXWinTextInterface;

inline constexpr KXCLSID kKXCLSIDWinBtnGroup{0xa1336cc1};
inline constexpr KXIID kKXIIDWinBtnGroup{0xa1336cc0};  // cKXWinBtnGroupInterface*
inline constexpr uint32_t kKXIDBtnGroupTitle = 0x2e3a3e5;

// Group flags.
inline constexpr uint32_t kKXBtnGroupTitle = 0x1;
inline constexpr uint32_t kKXBtnGroupCaptions = 0x2;
inline constexpr uint32_t kKXBtnGroupFill = 0x4;
inline constexpr uint32_t kKXBtnGroupFrame = 0x8;
inline constexpr uint32_t kKXBtnGroupTitleColor = 0x100000;     // colour 0 is not the font's
inline constexpr uint32_t kKXBtnGroupTitleOffColor = 0x400000;  // colour 1 is not the font's
inline constexpr uint32_t kKXBtnGroupNormalColor = 0x1000000;
inline constexpr uint32_t kKXBtnGroupHoverColor = 0x2000000;
inline constexpr uint32_t kKXBtnGroupOffColor = 0x4000000;
inline constexpr uint32_t kKXBtnGroupFlagsDefault = 0xb;

// Colours not given yet.
inline constexpr uint32_t kKXBtnGroupColorUnset = 0xffffffff;

// Layout modes.
inline constexpr uint32_t kKXBtnGroupColumns = 0;
inline constexpr uint32_t kKXBtnGroupFree = 1;

// The style font of the title and the buttons.
inline constexpr uint32_t kKXStyleFontGroup = 2;

// The control interface part, in slot order.
class cKXWinBtnGroupInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual bool TestFlags(uint32_t mask) = 0;
    virtual bool SetFlags(uint32_t mask, bool on) = 0;
    virtual bool SetSpacing(uint8_t horizontal, uint8_t vertical) = 0;
    virtual bool GetSpacing(uint32_t* horizontal, uint32_t* vertical) = 0;
    virtual bool SetTitleFont(cKXFont* font) = 0;
    virtual bool SetButtonFont(cKXFont* font) = 0;
    virtual bool SetColor(uint32_t index, uint32_t colour) = 0;
    virtual bool ResetColor(uint32_t index) = 0;
    virtual uint32_t GetSelection() = 0;
    virtual bool Select(uint32_t id) = 0;
    virtual bool AddButton(uint32_t id, const cWQStringInterface& caption, uint32_t hotKey, cKXBuffer* image,
                           const cKXRect* frame) = 0;
    virtual bool RemoveButton(uint32_t id) = 0;
    virtual bool MoveButton(uint32_t id, int32_t x, int32_t y) = 0;
    virtual bool SizeButton(uint32_t id, int32_t width, int32_t height) = 0;
    virtual bool QueryButton(uint32_t id, void** out) = 0;
    virtual bool SetBackgroundImage(cKXBuffer* image) = 0;
    virtual bool SetFrameColors(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) = 0;
    virtual bool SetReservedValue(uint32_t value) = 0;
    virtual bool SizeToContent() = 0;
    virtual bool ReservedGroup1(uintptr_t) { return false; }
    virtual bool ReservedGroup2(uintptr_t) { return false; }
    virtual bool GetSizeRange(cKXRect* out) = 0;
    virtual bool SetLayout(uint32_t mode, int32_t columnHeight) = 0;

protected:
    ~cKXWinBtnGroupInterface() = default;
};

class cKXWinBtnGroup : public cKXWin, public cKXWinBtnGroupInterface {
public:
    cKXWinBtnGroup() = default;
    ~cKXWinBtnGroup() override;

    // 0xa1336cc0 gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    cKXWin* GetWindow() override { return this; }

    // Needs the style's font 2; without it the group is not added.
    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    uint32_t SetFlag(uint32_t mask, bool on) override;
    void SetCaption(const cWQStringInterface& caption) override;
    bool Draw() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    // A child button's click selects it.
    bool OnNotify(uint32_t code, uintptr_t data) override;

    // The interface part.
    bool TestFlags(uint32_t mask) override { return (mGroupFlags & mask) != 0; }
    bool SetFlags(uint32_t mask, bool on) override;
    bool SetSpacing(uint8_t horizontal, uint8_t vertical) override;
    bool GetSpacing(uint32_t* horizontal, uint32_t* vertical) override;
    bool SetTitleFont(cKXFont* font) override;
    bool SetButtonFont(cKXFont* font) override;
    bool SetColor(uint32_t index, uint32_t colour) override;
    bool ResetColor(uint32_t index) override;
    uint32_t GetSelection() override { return mSelection; }
    bool Select(uint32_t id) override;
    bool AddButton(uint32_t id, const cWQStringInterface& caption, uint32_t hotKey, cKXBuffer* image,
                   const cKXRect* frame) override;
    bool RemoveButton(uint32_t id) override;
    bool MoveButton(uint32_t id, int32_t x, int32_t y) override;
    bool SizeButton(uint32_t id, int32_t width, int32_t height) override;
    bool QueryButton(uint32_t id, void** out) override;
    bool SetBackgroundImage(cKXBuffer* image) override;
    bool SetFrameColors(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) override;
    bool SetReservedValue(uint32_t value) override
    {
        mReserved = value;
        return true;
    }
    bool SizeToContent() override;
    bool GetSizeRange(cKXRect* out) override;
    bool SetLayout(uint32_t mode, int32_t columnHeight) override;

    // For tests.
    uint32_t GetLayoutMode() const { return mLayoutMode; }
    int32_t GetColumnHeight() const { return mColumnHeight; }
    uint32_t GetColor(uint32_t index) const { return index < 5 ? mColors[index] : kKXBtnGroupColorUnset; }
    cKXFont* GetTitleFont() const { return mTitleFont; }
    cKXFont* GetButtonFont() const { return mButtonFont; }
    const uint16_t* GetFrameColors() const { return mFrame; }

private:
    bool InitButtonFont();
    bool InitTitleFont();
    bool CreateTitle();
    // The title's text interface with one reference, or null.
    cKXWinTextInterface* QueryTitle();
    bool UpdateTitleColorFlags();
    bool ApplyTitleColor();
    bool UpdateButtonColorFlags();
    void ApplyButtonColors();
    bool LayoutButtons(int32_t width, int32_t height);
    bool GetColumnRange(cKXRect* out);
    bool GetExtentRange(cKXRect* out);
    // The title's height after sizing it to its text; -1 without a title.
    int32_t SizeTitle();
    void SetMaintained(uint32_t bit, bool on) { mGroupFlags = on ? mGroupFlags | bit : mGroupFlags & ~bit; }

    uint32_t mGroupFlags = kKXBtnGroupFlagsDefault;
    uint32_t mReserved = 0;
    uint32_t mLayoutMode = kKXBtnGroupColumns;
    int32_t mColumnHeight = 128;
    uint8_t mSpaceH = 4;
    uint8_t mSpaceV = 4;
    uint16_t mFrame[4] = {0, 0, 0, 0};
    uint32_t mSelection = 0;
    cKXBuffer* mBackground = nullptr;  // one reference
    cKXFont* mTitleFont = nullptr;     // one reference
    cKXFont* mButtonFont = nullptr;    // one reference
    uint32_t mColors[5] = {kKXBtnGroupColorUnset, kKXBtnGroupColorUnset, kKXBtnGroupColorUnset,
                           kKXBtnGroupColorUnset, kKXBtnGroupColorUnset};
};
