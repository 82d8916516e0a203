#pragma once
// cKXWinSlider: a horizontal or vertical track with a thumb standing for an
// integer position between a minimum and a maximum. Drawn plainly (a line
// and a square thumb in the complement of the back colour) or from a skin
// strip of four frames. The owner hears of every position change at once.

#include <cstdint>

#include "windows/core/win.h"

inline constexpr KXCLSID kKXCLSIDWinSlider{0x21325208};
inline constexpr KXIID kKXIIDWinSlider{0x21325207};  // cKXWinSliderInterface*

inline constexpr uint32_t kKXOrientHorizontal = 1;
inline constexpr uint32_t kKXOrientVertical = 2;

// The control interface part, in slot order.
class cKXWinSliderInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual int32_t GetPosition() = 0;
    virtual bool SetPosition(int32_t value) = 0;
    virtual void SetMinimum(int32_t value) = 0;
    virtual void SetMaximum(int32_t value) = 0;
    virtual void SetOrientation(uint32_t orientation) = 0;
    virtual bool SetSkin(cKXBuffer* image, const cKXRect* frame) = 0;

protected:
    ~cKXWinSliderInterface() = default;
};

class cKXWinSlider;

// The interface part's operations, each forwarding to the slider. Declared
// here rather than in cKXWinSlider, they take no entries of the slider's
// window table, which the scroll bar goes on with.
class cKXWinSliderPart : public cKXWinSliderInterface {
public:
    cKXWin* GetWindow() override;
    int32_t GetPosition() override;
    bool SetPosition(int32_t value) override;
    void SetMinimum(int32_t value) override;
    void SetMaximum(int32_t value) override;
    void SetOrientation(uint32_t orientation) override;
    bool SetSkin(cKXBuffer* image, const cKXRect* frame) override;

protected:
    ~cKXWinSliderPart() = default;

private:
    cKXWinSlider& Slider();
};

class cKXWinSlider : public cKXWin, public cKXWinSliderPart {
public:
    cKXWinSlider();
    ~cKXWinSlider() override;

    // 0x21325207 gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool Draw() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;

    // Window operations of the slider.
    virtual bool PointToValue(int32_t* out, int32_t x, int32_t y);
    virtual void PlaceThumb();
    virtual void UpdateTrack();
    virtual int32_t GetThumbWidth();
    virtual int32_t GetThumbHeight();

    // The interface part's operations.
    int32_t GetSliderPosition() const { return mPosition; }
    bool SetSliderPosition(int32_t value);
    void SetSliderMinimum(int32_t value);
    void SetSliderMaximum(int32_t value);
    void SetSliderOrientation(uint32_t orientation) { mOrientation = orientation; }
    bool SetSliderSkin(cKXBuffer* image, const cKXRect* frame);

    uint32_t GetOrientation() const { return mOrientation; }
    int32_t GetMinimum() const { return mMinimum; }
    int32_t GetMaximum() const { return mMaximum; }
    int32_t GetTrackStart() const { return mTrackStart; }
    int32_t GetTrackEnd() const { return mTrackEnd; }
    int32_t GetThumbCoord() const { return mThumbCoord; }
    const cKXRect& GetThumbRect() const { return mThumb; }
    const cKXRect& GetSkinFrame() const { return mSkinFrame; }
    cKXBuffer* GetSkin() const { return mSkin; }

protected:
    bool IsHorizontal() const { return mOrientation == kKXOrientHorizontal; }
    // Holds a new skin image (reference taken before the old one is released).
    void HoldSkin(cKXBuffer* image);
    // Sends 0xe with the window, then 0xc with the id, to the owner.
    void NotifyMoved();
    void SetTrack(int32_t start, int32_t end)
    {
        mTrackStart = start;
        mTrackEnd = end;
    }
    void SetSkinFrame(const cKXRect& frame) { mSkinFrame = frame; }

private:
    void DrawSkin(cKXBuffer* buffer, const cKXRect& draw);
    void DrawPlain(cKXBuffer* buffer, const cKXRect& draw);

    uint32_t mOrientation = kKXOrientVertical;
    int32_t mMinimum = 0;
    int32_t mMaximum = 32;
    int32_t mPosition = 0;
    int32_t mTrackStart = 0;
    int32_t mThumbCoord = 0;
    int32_t mTrackEnd = 0;
    cKXRect mThumb{0, 0, 0, 0};
    bool mBusy = false;
    cKXBuffer* mSkin = nullptr;
    cKXRect mSkinFrame{0, 0, 16, 16};
};

inline cKXWinSlider& cKXWinSliderPart::Slider() { return static_cast<cKXWinSlider&>(*this); }
inline cKXWin* cKXWinSliderPart::GetWindow() { return &Slider(); }
inline int32_t cKXWinSliderPart::GetPosition() { return Slider().GetSliderPosition(); }
inline bool cKXWinSliderPart::SetPosition(int32_t value) { return Slider().SetSliderPosition(value); }
inline void cKXWinSliderPart::SetMinimum(int32_t value) { Slider().SetSliderMinimum(value); }
inline void cKXWinSliderPart::SetMaximum(int32_t value) { Slider().SetSliderMaximum(value); }
inline void cKXWinSliderPart::SetOrientation(uint32_t orientation) { Slider().SetSliderOrientation(orientation); }
inline bool cKXWinSliderPart::SetSkin(cKXBuffer* image, const cKXRect* frame)
{
    return Slider().SetSliderSkin(image, frame);
}
