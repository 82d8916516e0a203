#pragma once
// cKXWinSpinner: an integer clamped to a range, stepped by an upper and a
// lower arrow, the arrow keys, Home and End, with an accelerating repeat
// while an arrow is held (driven from Draw on the repeat clock), shown as
// text in a framed box beside the arrows. The owner hears of the value by a
// window message of type 0.

#include <cstdint>

#include "windows/core/repeat_clock.h"
#include "windows/core/win.h"

class cKXFont;

inline constexpr KXCLSID kKXCLSIDWinSpinner{0x612ce0c4};
inline constexpr KXIID kKXIIDWinSpinner{0x612ce0c3};  // cKXWinSpinnerInterface*

// Window message type of a spinner's value: {0, window id, value, 0}.
inline constexpr uint32_t kKXWinMsgValue = 0;

// Flags.
inline constexpr uint32_t kKXSpinFrame = 0x1;
inline constexpr uint32_t kKXSpinFill = 0x2;
inline constexpr uint32_t kKXSpinShowValue = 0x1000;
inline constexpr uint32_t kKXSpinGrouped = 0x2000;
inline constexpr uint32_t kKXSpinMoney = 0x4000;

// Arrow parts.
inline constexpr uint32_t kKXSpinNone = 0;
inline constexpr uint32_t kKXSpinUp = 1;
inline constexpr uint32_t kKXSpinDown = 2;

inline constexpr uint32_t kKXSpinRepeatStartMs = 400;
inline constexpr uint32_t kKXSpinRepeatShrinkMs = 50;
inline constexpr int32_t kKXSpinMinArrow = 8;
inline constexpr int32_t kKXSpinMaxArrowWidth = 16;

// The control interface part, in slot order.
class cKXWinSpinnerInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual bool SetStyle(uint32_t style) = 0;
    virtual bool GetStyle(uint32_t* out) = 0;
    virtual bool SetFlags(uint32_t mask, bool on) = 0;
    virtual bool TestFlags(uint32_t mask) = 0;
    virtual int32_t GetValue() = 0;
    virtual bool SetValue(int32_t value) = 0;
    virtual bool SetRange(int32_t minimum, int32_t maximum) = 0;
    virtual bool GetRange(int32_t* minimum, int32_t* maximum) = 0;
    virtual bool SetStep(int32_t step) = 0;
    virtual bool GetStep(int32_t* out) = 0;
    virtual bool SetArrowImage(cKXBuffer* image, const cKXRect* rect) = 0;
    virtual bool SetFont(cKXFont* font) = 0;
    virtual bool SetColor(uint32_t index, uint32_t colour) = 0;
    virtual bool ResetColor(uint32_t index) = 0;
    virtual bool SetTextAlignment(uint32_t alignment) = 0;
    virtual bool GetTextAlignment(uint32_t* out) = 0;
    virtual bool SetMargins(uint8_t horizontal, uint8_t vertical) = 0;
    virtual bool GetMargins(uint8_t* horizontal, uint8_t* vertical) = 0;
    virtual bool SetFrameColors(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) = 0;
    virtual bool GetFrameColors(uint32_t* left, uint32_t* top, uint32_t* right, uint32_t* bottom) = 0;

protected:
    ~cKXWinSpinnerInterface() = default;
};

class cKXWinSpinner : public cKXWin, public cKXWinSpinnerInterface {
public:
    cKXWinSpinner() = default;
    ~cKXWinSpinner() override;

    // 0x612ce0c3 gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    cKXWin* GetWindow() override { return this; }

    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool Draw() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnCaptureChanged(cKXWin* capture) override;

    // The interface part.
    bool SetStyle(uint32_t style) override;
    bool GetStyle(uint32_t* out) override;
    bool SetFlags(uint32_t mask, bool on) override;
    bool TestFlags(uint32_t mask) override { return (mFlags & mask) != 0; }
    int32_t GetValue() override { return mValue; }
    bool SetValue(int32_t value) override;
    bool SetRange(int32_t minimum, int32_t maximum) override;
    bool GetRange(int32_t* minimum, int32_t* maximum) override;
    bool SetStep(int32_t step) override;
    bool GetStep(int32_t* out) override;
    bool SetArrowImage(cKXBuffer* image, const cKXRect* rect) override;
    bool SetFont(cKXFont* font) override;
    bool SetColor(uint32_t index, uint32_t colour) override;
    bool ResetColor(uint32_t index) override;
    bool SetTextAlignment(uint32_t alignment) override;
    bool GetTextAlignment(uint32_t* out) override;
    bool SetMargins(uint8_t horizontal, uint8_t vertical) override;
    bool GetMargins(uint8_t* horizontal, uint8_t* vertical) override;
    bool SetFrameColors(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) override;
    bool GetFrameColors(uint32_t* left, uint32_t* top, uint32_t* right, uint32_t* bottom) override;

    // The part under a window-local point.
    bool HitTest(uint32_t* part, int32_t x, int32_t y);
    int32_t GetArrowWidth() const { return mArrowWidth; }
    int32_t GetArrowHeight() const { return mArrowHeight; }
    uint32_t GetRepeatInterval() const { return mRepeatInterval; }
    // The value box and the text rectangle in window coordinates.
    void GetBoxes(cKXRect* box, cKXRect* text);

private:
    void UpdateText();
    void SendValue();
    void DrawPlainArrows(cKXBuffer* buffer, int32_t x0, const cKXRect& draw);
    void DrawImageArrows(cKXBuffer* buffer, int32_t x0, const cKXRect& draw);
    // The layout of a draw rectangle: the box, the text and the arrow column.
    void Layout(const cKXRect& draw, cKXRect* box, cKXRect* text, int32_t* x0);

    uint32_t mFlags = kKXSpinShowValue;
    uint32_t mStyle = 0;
    cKXRepeatWatch mRepeat;
    uint32_t mRepeatInterval = kKXSpinRepeatStartMs;
    uint32_t mPressed = kKXSpinNone;
    uint32_t mHover = kKXSpinNone;
    int32_t mMinimum = 0;
    int32_t mMaximum = 0;
    int32_t mValue = 0;
    int32_t mStep = 1;
    cKXFont* mFont = nullptr;
    int16_t mLineHeight = 0;
    uint8_t mAlignment = 2;
    uint32_t mColors[3] = {0xDEADBEEF, 0xDEADBEEF, 0xDEADBEEF};
    cKXBuffer* mArrows = nullptr;
    uint16_t mImageX = 0;
    uint16_t mImageY = 0;
    int32_t mArrowWidth = 0;
    int32_t mArrowHeight = 0;
    uint8_t mMarginH = 4;
    uint8_t mMarginV = 1;
    uint16_t mFrame[4] = {0, 0, 0, 0};
    // No operation sets the image-less arrows' colour: a mid grey of 565.
    uint16_t mPlainArrowColor = 0x8410;
};
