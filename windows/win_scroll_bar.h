#pragma once
// cKXWinScrollBar: the scroll bar control, as far as the list box needs it.
// It holds a range, a position and the line and page steps, draws a track
// with a thumb, and pages on a press above or below the thumb. The full
// control (slider skin, arrows, dragging) comes with the slider.

#include <cstdint>

#include "windows/win.h"

inline constexpr KXCLSID kKXCLSIDWinScrollBar{0x61325A2E};
inline constexpr KXIID kKXIIDWinScrollBar{0x61325A2D};

class cKXWinScrollBarInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    // The slider part; none yet.
    virtual cKXInterface* GetSlider() = 0;
    // Limited to the range; true when it changed (the owner hears 0xE, 0xC).
    virtual bool SetPosition(int32_t position) = 0;
    virtual int32_t GetPosition() = 0;
    virtual bool SetRange(int32_t minimum, int32_t maximum) = 0;
    virtual bool Reserved8() { return false; }
    virtual bool Reserved9() { return false; }
    virtual bool Reserved10() { return false; }
    virtual bool Reserved11() { return false; }
    virtual bool Reserved12() { return false; }
    virtual bool Reserved13() { return false; }
    virtual bool Reserved14() { return false; }
    // A line step of (maximum - minimum) / lines (the whole range for 0), a
    // page step of (maximum - minimum + 1) / pages (the line step for 0).
    virtual bool SetStepCounts(int32_t lines, int32_t pages) = 0;

protected:
    ~cKXWinScrollBarInterface() = default;
};

class cKXWinScrollBar : public cKXWin, public cKXWinScrollBarInterface {
public:
    // orientation: 1 horizontal, 2 vertical.
    explicit cKXWinScrollBar(uint32_t orientation = 2);

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    bool Draw() override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;

    cKXWin* GetWindow() override { return this; }
    cKXInterface* GetSlider() override { return nullptr; }
    bool SetPosition(int32_t position) override;
    int32_t GetPosition() override { return mPosition; }
    bool SetRange(int32_t minimum, int32_t maximum) override;
    bool SetStepCounts(int32_t lines, int32_t pages) override;

    int32_t GetMinimum() const { return mMinimum; }
    int32_t GetMaximum() const { return mMaximum; }
    int32_t GetLineStep() const { return mLineStep; }
    int32_t GetPageStep() const { return mPageStep; }
    // The thumb's span along the bar, in local coordinates.
    void GetThumb(int32_t* start, int32_t* end);

private:
    uint32_t mOrientation;
    int32_t mMinimum = 0;
    int32_t mMaximum = 0;
    int32_t mPosition = 0;
    int32_t mLineStep = 1;
    int32_t mPageStep = 1;
};
