#pragma once
// cKXWinScrollBar: a slider with an arrow at each end and page areas beside
// the thumb. Arrows step by lines, page areas by pages, the thumb drags;
// a held arrow or page area repeats from Draw every 200 ms of the repeat
// clock (no timer thread touches the bar). The minimum is at the left or top.

#include <cstdint>

#include "windows/core/repeat_clock.h"
#include "windows/controls/win_slider.h"

inline constexpr KXCLSID kKXCLSIDWinScrollBar{0x61325a2e};
inline constexpr KXIID kKXIIDWinScrollBar{0x61325a2d};  // cKXWinScrollBarInterface*

// Parts under a point.
inline constexpr uint32_t kKXScrollNone = 0;
inline constexpr uint32_t kKXScrollArrowMin = 1;
inline constexpr uint32_t kKXScrollArrowMax = 2;
inline constexpr uint32_t kKXScrollPageMin = 3;
inline constexpr uint32_t kKXScrollPageMax = 4;
inline constexpr uint32_t kKXScrollThumb = 5;

inline constexpr uint32_t kKXScrollRepeatMs = 200;

struct cKXSizeRange {
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
};

// The second interface part, in slot order.
class cKXWinScrollBarInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual cKXWinSliderInterface* GetSliderInterface() = 0;
    virtual bool SetPosition(int32_t value) = 0;
    virtual int32_t GetPosition() = 0;
    virtual bool SetRange(int32_t minimum, int32_t maximum) = 0;
    virtual bool GetRange(int32_t* minimum, int32_t* maximum) = 0;
    virtual bool SetOrientation(uint32_t orientation) = 0;
    virtual uint32_t GetOrientation() = 0;
    virtual bool SetPageSize(int32_t size) = 0;
    virtual uint32_t GetPageSize() = 0;
    virtual bool SetLineSize(int32_t size) = 0;
    virtual uint32_t GetLineSize() = 0;
    virtual void SetLineAndPageCounts(uint32_t lines, uint32_t pages) = 0;
    virtual void SetSkin(uintptr_t first, cKXBuffer* image, uintptr_t third) = 0;
    virtual bool GetSizeRange(cKXSizeRange* out) = 0;

protected:
    ~cKXWinScrollBarInterface() = default;
};

// The scroll-bar part's SetOrientation answers and clamps, the slider
// part's does not: the bar routes this one through its own name.
class cKXWinScrollBarPart : public cKXWinScrollBarInterface {
public:
    bool SetOrientation(uint32_t orientation) final { return SetBarOrientation(orientation); }

protected:
    virtual bool SetBarOrientation(uint32_t orientation) = 0;
    ~cKXWinScrollBarPart() = default;
};

class cKXWinScrollBar : public cKXWinSlider, public cKXWinScrollBarPart {
public:
    cKXWinScrollBar();
    ~cKXWinScrollBar() override = default;

    // 0x61325a2d gives the scroll-bar part; the rest as the slider.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    bool Draw() override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    void UpdateTrack() override;

    // Window operations of the scroll bar.
    virtual void LineUp();
    virtual void LineDown();
    virtual void PageUp();
    virtual void PageDown();
    virtual bool HitTest(uint32_t* part, int32_t x, int32_t y);
    virtual int32_t GetArrowWidth() { return GetThumbWidth(); }
    virtual int32_t GetArrowHeight() { return GetThumbHeight(); }
    virtual int32_t GetLine();
    virtual int32_t LineToPosition(int32_t line);
    virtual int32_t GetPage();
    virtual int32_t PageToPosition(int32_t page);

    // The slider part's skin: a strip of twelve frames.
    bool SetSkin(cKXBuffer* image, const cKXRect* frame) override;

    // The scroll-bar part.
    cKXWin* GetWindow() override { return this; }
    cKXWinSliderInterface* GetSliderInterface() override { return this; }
    bool SetPosition(int32_t value) override { return cKXWinSlider::SetPosition(value); }
    int32_t GetPosition() override { return cKXWinSlider::GetPosition(); }
    bool SetRange(int32_t minimum, int32_t maximum) override;
    bool GetRange(int32_t* minimum, int32_t* maximum) override;
    uint32_t GetOrientation() override { return cKXWinSlider::GetOrientation(); }
    bool SetPageSize(int32_t size) override;
    uint32_t GetPageSize() override;
    bool SetLineSize(int32_t size) override;
    uint32_t GetLineSize() override;
    void SetLineAndPageCounts(uint32_t lines, uint32_t pages) override;
    void SetSkin(uintptr_t first, cKXBuffer* image, uintptr_t third) override;
    bool GetSizeRange(cKXSizeRange* out) override;
    // The part's SetOrientation: 1 or 2, any other value stores 0.
    bool SetBarOrientation(uint32_t orientation) override;

    uint32_t GetLineCount() const { return mLines; }
    uint32_t GetPageCount() const { return mPages; }
    uint32_t GetPressedPart() const { return mPressed; }
    bool IsRepeatArmed() const { return mArmed; }

private:
    // The step of a part (1 to 4).
    void StepPart(uint32_t part);
    int32_t AxisLength() { return IsHorizontal() ? GetWidth() : GetHeight(); }
    static int32_t IndexOf(int32_t position, int32_t minimum, int32_t maximum, uint32_t count);
    static int32_t PositionOf(int32_t index, int32_t minimum, int32_t maximum, uint32_t count);
    void DrawSkin(cKXBuffer* buffer, const cKXRect& draw);
    void DrawPlain(cKXBuffer* buffer, const cKXRect& draw);

    uint32_t mLines;
    uint32_t mPages;
    cKXRepeatWatch mRepeat;
    uint32_t mPressed = kKXScrollNone;
    bool mArmed = true;
};
