#pragma once
// cKXWinPoly: a passive shape window. It draws a rectangle frame over its
// area or a polygon of points, optionally filled (even-odd) with its
// background colour, with edges in one colour or two (raised or sunken).
// Every message goes on to its parent, mouse points moved into the
// parent's coordinates. The interface part comes first in the object.

#include <cstdint>
#include <vector>

#include "windows/core/win.h"

inline constexpr KXCLSID kKXCLSIDWinPoly{0x4303e5b6};
inline constexpr KXIID kKXIIDWinPoly{0xe303e5ae};  // cKXWinPolyInterface*

// Style flags.
inline constexpr uint32_t kKXPolyEdgeSingle = 0x1;
inline constexpr uint32_t kKXPolyEdgeTwoTone = 0x2;         // colour 1 on top/left or downward/leftward edges
inline constexpr uint32_t kKXPolyEdgeTwoToneSwapped = 0x4;  // the same, colours exchanged (0x2 wins)
inline constexpr uint32_t kKXPolyShape = 0x10;              // polygon mode; SetPoints sets it
inline constexpr uint32_t kKXPolyFill = 0x20;
inline constexpr uint32_t kKXPolyEdgeMask = 0x7;

struct cKXPolyPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class cKXWinPolyInterface : public cKXInterface {
public:
    virtual void SetStyle(uint32_t flags) = 0;
    virtual uint32_t GetStyle() = 0;
    virtual void SetBackColorNative(uint16_t pixel) = 0;
    virtual void SetEdgeColor1Native(uint16_t pixel) = 0;
    virtual void SetEdgeColor2Native(uint16_t pixel) = 0;
    virtual uint16_t GetBackColorNative() = 0;
    virtual uint16_t GetEdgeColor1Native() = 0;
    virtual uint16_t GetEdgeColor2Native() = 0;
    // Index 0 the background, 1 and 2 the edge colours; others ignored.
    virtual void SetColor(uint32_t index, uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void GetColor(uint32_t index, uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    // Copies count points (window-local) and turns polygon mode on.
    virtual bool SetPoints(int32_t count, const cKXPolyPoint* points) = 0;
    virtual cKXWin* GetWindow() = 0;

protected:
    ~cKXWinPolyInterface() = default;
};

class cKXWinPoly : public cKXWinPolyInterface, public cKXWin {
public:
    // Edge colours 1 and 2 and the background from style colours 19, 20, 1.
    cKXWinPoly();
    cKXWinPoly(cKXWinMgr* manager, cWQKeyboardState* keyboardState);

    // kKXIIDWinPoly gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    bool DoMessage(const cKXMessage& message) override;
    bool Draw() override;
    void SetBackColorNative(uint16_t pixel) override { cKXWin::SetBackColorNative(pixel); }
    uint16_t GetBackColorNative() override { return cKXWin::GetBackColorNative(); }

    void SetStyle(uint32_t flags) override { mStyle = flags; }
    uint32_t GetStyle() override { return mStyle; }
    void SetEdgeColor1Native(uint16_t pixel) override;
    void SetEdgeColor2Native(uint16_t pixel) override;
    uint16_t GetEdgeColor1Native() override;
    uint16_t GetEdgeColor2Native() override;
    void SetColor(uint32_t index, uint8_t r, uint8_t g, uint8_t b) override;
    void GetColor(uint32_t index, uint8_t* r, uint8_t* g, uint8_t* b) override;
    bool SetPoints(int32_t count, const cKXPolyPoint* points) override;
    cKXWin* GetWindow() override { return this; }

    const std::vector<cKXPolyPoint>& GetPoints() const { return mPoints; }

    // The crossings of scan line y (window-local) with the closed polygon,
    // sorted; the fill joins them in pairs.
    static void ScanLineCrossings(const std::vector<cKXPolyPoint>& points, int32_t y, std::vector<int32_t>& out);

private:
    void InitColors();
    bool DrawRectangle(cKXBuffer& buffer, const cKXRect& rect);
    bool DrawPolygon(cKXBuffer& buffer, const cKXRect& rect);
    uint32_t Native(uint32_t rgb);

    uint32_t mStyle = kKXPolyEdgeSingle;
    uint32_t mEdgeColor1 = 0;  // 0x00RRGGBB
    uint32_t mEdgeColor2 = 0;
    std::vector<cKXPolyPoint> mPoints;
    std::vector<int32_t> mCrossings;  // kept between draws
};
