#pragma once
// cKXWinText: a line or block of text in one font, placed by one of nine
// alignments inside two margins, over an optional fill in the back colour.
// It takes no input: keys go on to the parent, and with the pass-through
// flag every other message too, so a label can stand in for its parent
// (the message box is dragged by its caption strip this way).

#include <cstdint>

#include "windows/core/win.h"

class cKXFont;

inline constexpr KXCLSID kKXCLSIDWinText{0x592};
inline constexpr KXIID kKXIIDWinText{0x212cdc1f};  // cKXWinTextInterface*

// Flags of the static text.
inline constexpr uint32_t kKXWinTextPassThrough = 0x1;
inline constexpr uint32_t kKXWinTextMultiLine = 0x2;
inline constexpr uint32_t kKXWinTextFill = 0x4;
inline constexpr uint32_t kKXWinTextFontColors = 0x10000;  // colours are the font's own

// A colour not set by the user: filled from the font.
inline constexpr uint32_t kKXWinTextColorUnset = 0xdeadbeef;

class cKXWinTextInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual void SetText(const cWQStringInterface& text) = 0;
    virtual bool SizeToText() = 0;
    virtual bool TestFlags(uint32_t mask) = 0;
    virtual bool SetFlags(uint32_t mask, bool on) = 0;
    virtual bool SetColor(uint32_t index, uint32_t colour) = 0;
    virtual void SetTextColor(uint32_t colour) = 0;
    virtual bool GetColor(uint32_t index, uint32_t* out) = 0;
    virtual void GetTextColor(uint32_t* out) = 0;
    virtual bool ResetColor(uint32_t index) = 0;
    virtual void ResetTextColor() = 0;
    virtual void SetFillBackground(bool on) = 0;
    virtual bool GetFillBackground() = 0;
    virtual bool SetFont(cKXFont* font) = 0;
    // 3 x horizontal (left, centre, right) + vertical (top, middle, bottom).
    virtual bool SetAlignment(uint32_t alignment) = 0;
    virtual bool SetMargins(int8_t horizontal, int8_t vertical) = 0;
    virtual bool GetMargins(int8_t* horizontal, int8_t* vertical) = 0;
    virtual bool SetMargins2(int8_t first, int8_t second) = 0;
    virtual bool GetMargins2(int8_t* first, int8_t* second) = 0;

protected:
    ~cKXWinTextInterface() = default;
};

class cKXWinText : public cKXWin, public cKXWinTextInterface {
public:
    cKXWinText() = default;
    cKXWinText(cKXWinMgr* manager, cWQKeyboardState* keyboardState) : cKXWin(manager, keyboardState) {}
    ~cKXWinText() override;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void SetCaption(const cWQStringInterface& caption) override;
    bool Draw() override;
    void SetBackColorNative(uint16_t pixel) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;

    // The interface part.
    cKXWin* GetWindow() override { return this; }
    void SetText(const cWQStringInterface& text) override { SetCaption(text); }
    bool SizeToText() override;
    bool TestFlags(uint32_t mask) override { return (mTextFlags & mask) != 0; }
    bool SetFlags(uint32_t mask, bool on) override;
    bool SetColor(uint32_t index, uint32_t colour) override;
    void SetTextColor(uint32_t colour) override { SetColor(0, colour); }
    bool GetColor(uint32_t index, uint32_t* out) override;
    void GetTextColor(uint32_t* out) override { GetColor(0, out); }
    bool ResetColor(uint32_t index) override;
    void ResetTextColor() override { ResetColor(0); }
    void SetFillBackground(bool on) override { SetFlags(kKXWinTextFill, on); }
    bool GetFillBackground() override { return TestFlags(kKXWinTextFill); }
    bool SetFont(cKXFont* font) override;
    bool SetAlignment(uint32_t alignment) override;
    bool SetMargins(int8_t horizontal, int8_t vertical) override;
    bool GetMargins(int8_t* horizontal, int8_t* vertical) override;
    bool SetMargins2(int8_t first, int8_t second) override;
    bool GetMargins2(int8_t* first, int8_t* second) override;

    cKXFont* GetFont() const { return mFont; }
    uint32_t GetAlignment() const { return mAlignment; }
    const cKXRect& GetTextRect() const { return mTextRect; }
    // The caption's extent as the layout sees it.
    cKXRect MeasureText();

private:
    void LayoutText();

    cKXFont* mFont = nullptr;  // one reference
    int8_t mMarginH = 2;
    int8_t mMarginV = 2;
    int8_t mMargins2[2] = {0, 0};
    cKXRect mTextRect{0, 0, 8, 8};
    uint32_t mTextFlags = kKXWinTextMultiLine | kKXWinTextFill;
    uint32_t mAlignment = 0;
    uint32_t mColors[2] = {kKXWinTextColorUnset, kKXWinTextColorUnset};
    uint32_t mJustification = 0;
};
