#pragma once
// cKXWinImage: shows one image at its top-left corner, cut to the window's
// size, copied or blended with a weight, over an optional fill. Flag 1 hands
// input on to the parent, flag 4 lets the pointer through to what is below.

#include <cstdint>

#include "windows/core/win.h"

inline constexpr KXCLSID kKXCLSIDWinImage{0x82fe68c4};
inline constexpr KXIID kKXIIDWinImage{0xc12cea13};  // cKXWinImageInterface*

inline constexpr uint32_t kKXImagePassThrough = 0x1;
inline constexpr uint32_t kKXImageTransparent = 0x2;
inline constexpr uint32_t kKXImageNotHit = 0x4;

// The control interface part, in slot order.
class cKXWinImageInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual void SetImage(cKXBuffer* image) = 0;
    virtual void SetBlend(bool on, float weight) = 0;
    virtual bool TestFlags(uint32_t mask) = 0;
    virtual void SetFlags(uint32_t mask, bool on) = 0;

protected:
    ~cKXWinImageInterface() = default;
};

class cKXWinImage : public cKXWin, public cKXWinImageInterface {
public:
    cKXWinImage() = default;
    ~cKXWinImage() override;

    // 0xc12cea13 gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    cKXWin* GetWindow() override { return this; }

    // With flag 1 every message but key down and up goes to the parent, a
    // pointer message in the parent's coordinates.
    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool ContainsScreenPoint(int32_t x, int32_t y) override;
    bool Draw() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;

    // The interface part.
    void SetImage(cKXBuffer* image) override;
    void SetBlend(bool on, float weight) override;
    bool TestFlags(uint32_t mask) override { return (mImageFlags & mask) != 0; }
    void SetFlags(uint32_t mask, bool on) override;

    cKXBuffer* GetImage() const { return mImage; }
    const cKXRect& GetSourceRect() const { return mSource; }

private:
    void UpdateSourceRect(const cKXRect& area);

    cKXBuffer* mImage = nullptr;
    bool mBlend = false;
    float mWeight = 0.5f;
    cKXRect mSource{0, 0, 0, 0};
    uint32_t mImageFlags = kKXImageTransparent;
};
