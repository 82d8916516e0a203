#pragma once
// cImageRegionWindow: a hover button made of one picture. The picture is
// drawn only while the mouse is over it, its transparent pixels lie outside
// the window, and a click is told to the parent as a button click.

#include <cstdint>

#include "graphics/buffers/rect.h"
#include "windows/core/win.h"

class cKXBuffer;

// Flags of the window (SetFlags, TestFlags).
inline constexpr uint32_t kImageRegionHovered = 0x1;
inline constexpr uint32_t kImageRegionPixelHitTest = 0x4;
inline constexpr uint32_t kImageRegionPressed = 0x8;

class cImageRegionWindow : public cKXWin {
public:
    cImageRegionWindow() = default;
    ~cImageRegionWindow() override;

    bool DoMessage(const cKXMessage& message) override;
    bool ContainsScreenPoint(int32_t x, int32_t y) override;
    bool Draw() override;
    bool ContainsLocalPoint(int32_t x, int32_t y) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnCaptureChanged(cKXWin* capture) override;

    // Slots of its own.
    virtual cKXWin* GetWindow() { return this; }
    // Holds a reference to the image (or none); the whole image is drawn.
    virtual bool SetImage(cKXBuffer* image);
    // The window takes the image's size; false without an image.
    virtual bool SizeToImage();
    virtual bool SetFlags(uint32_t mask, bool on);
    virtual bool TestFlags(uint32_t mask) { return (mRegionFlags & mask) != 0; }

    cKXBuffer* GetImage() const { return mImage; }
    const cKXRect& GetSourceRect() const { return mSource; }

private:
    // True where the picture does not cover the local point.
    bool IsTransparentAtLocal(int32_t x, int32_t y);

    cKXBuffer* mImage = nullptr;  // one reference
    cKXRect mSource{};
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    uint32_t mRegionFlags = kImageRegionPixelHitTest;
};
