#pragma once
// cKXWinBevel: a panel filled with the window's background colour and
// framed by up to four one-pixel edge lines, raised or sunken. It takes no
// input of its own: every message goes on to its parent, so a panel laid
// over part of a dialog behaves as part of that dialog.

#include <cstdint>

#include "windows/core/win.h"

inline constexpr KXCLSID kKXCLSIDWinBevel{0xC2AFA76E};
inline constexpr KXIID kKXIIDWinBevel{0xC2AFA76F};  // cKXWinBevelInterface*

// Edge flags.
inline constexpr uint8_t kKXBevelEdgeLeft = 0x1;    // colour 0
inline constexpr uint8_t kKXBevelEdgeTop = 0x2;     // colour 1
inline constexpr uint8_t kKXBevelEdgeRight = 0x4;   // colour 2
inline constexpr uint8_t kKXBevelEdgeBottom = 0x8;  // colour 3
inline constexpr uint8_t kKXBevelEdgesAll = 0x0F;
inline constexpr uint8_t kKXBevelRaised = 0x10;     // SetEdgeFlags: light left and top, all edges
inline constexpr uint8_t kKXBevelSunken = 0x20;     // SetEdgeFlags: dark left and top, all edges
inline constexpr uint8_t kKXBevelNoFill = 0x40;

// Style colours of the raised and sunken looks.
inline constexpr uint32_t kKXBevelStyleDark = 19;
inline constexpr uint32_t kKXBevelStyleLight = 20;

class cKXWinBevelInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual void SetBackColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void SetBackColorNative(uint16_t pixel) = 0;
    virtual void GetBackColor(uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    virtual uint16_t GetBackColorNative() = 0;
    virtual bool SetEdgeFlags(uint8_t flags) = 0;
    virtual uint8_t GetEdgeFlags() = 0;
    virtual bool TestEdgeFlags(uint8_t mask) = 0;
    virtual void SetEdgeColor(uint32_t index, uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void SetAllEdgeColors(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void SetAllEdgeColorsNative(uint16_t pixel) = 0;
    virtual void SetEdgeColorsNative(uint16_t p0, uint16_t p1, uint16_t p2, uint16_t p3) = 0;
    virtual void GetEdgeColorsNative(uint16_t* p0, uint16_t* p1, uint16_t* p2, uint16_t* p3) = 0;
    virtual void GetEdgeColor(uint32_t index, uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    virtual bool SetShape(uint8_t shape) = 0;
    virtual uint8_t GetShape() = 0;
    virtual bool FitToRect(const cKXRect& rect) = 0;

protected:
    ~cKXWinBevelInterface() = default;
};

class cKXWinBevel : public cKXWin, public cKXWinBevelInterface {
public:
    cKXWinBevel() = default;
    cKXWinBevel(cKXWinMgr* manager, cWQKeyboardState* keyboardState) : cKXWin(manager, keyboardState) {}

    // kKXIIDWinBevel gives the interface part; the rest as the window. One
    // reference count for both parts.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    // Every message goes to the parent, left-button and move points moved
    // into the parent's coordinates.
    bool DoMessage(const cKXMessage& message) override;
    bool Draw() override;
    void SetBackColor(uint8_t r, uint8_t g, uint8_t b) override { cKXWin::SetBackColor(r, g, b); }
    void SetBackColorNative(uint16_t pixel) override { cKXWin::SetBackColorNative(pixel); }
    void GetBackColor(uint8_t* r, uint8_t* g, uint8_t* b) override { cKXWin::GetBackColor(r, g, b); }
    uint16_t GetBackColorNative() override { return cKXWin::GetBackColorNative(); }
    // Run only when a derived panel dispatches through the base DoMessage.
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;

    // The interface part.
    cKXWin* GetWindow() override { return this; }
    bool SetEdgeFlags(uint8_t flags) override;
    uint8_t GetEdgeFlags() override { return mEdgeFlags; }
    bool TestEdgeFlags(uint8_t mask) override { return (mEdgeFlags & mask) != 0; }
    void SetEdgeColor(uint32_t index, uint8_t r, uint8_t g, uint8_t b) override;
    void SetAllEdgeColors(uint8_t r, uint8_t g, uint8_t b) override;
    void SetAllEdgeColorsNative(uint16_t pixel) override;
    void SetEdgeColorsNative(uint16_t p0, uint16_t p1, uint16_t p2, uint16_t p3) override;
    void GetEdgeColorsNative(uint16_t* p0, uint16_t* p1, uint16_t* p2, uint16_t* p3) override;
    void GetEdgeColor(uint32_t index, uint8_t* r, uint8_t* g, uint8_t* b) override;
    bool SetShape(uint8_t shape) override
    {
        mShape = shape;
        return true;
    }
    uint8_t GetShape() override { return mShape; }
    // Moves edges of the area to the rectangle (parent coordinates) as the
    // shape says: 3 the right, 4 the bottom, 5 left and right.
    bool FitToRect(const cKXRect& rect) override;

    // Edge colour 0 to 3 as 0x00RRGGBB.
    uint32_t GetEdgeColorValue(uint32_t index) const { return index < 4 ? mEdgeColors[index] : 0; }

private:
    bool SendToOwner(uint32_t type, uint32_t key, uint32_t modifiers);

    uint8_t mShape = 0;
    uint8_t mEdgeFlags = 0;
    uint32_t mEdgeColors[4] = {0, 0, 0, 0};  // left, top, right, bottom
};
