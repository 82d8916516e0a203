#pragma once
// cStackedPanel: the tab column of the construct editor's tab panel: a
// column of tab headers (toggle buttons), one per tab strip, with the open
// tab's strip shown to the left of the headers, level with its header. At
// most one strip is open; every click goes on to the parent, which decides
// what the tab means. The interface face comes first, the window after it.

#include <cstdint>
#include <vector>

#include "app/editor/tab_strip.h"
#include "foundation/com/interface.h"
#include "windows/core/win.h"

inline constexpr KXIID kIIDStackedPanel{0x84037517};  // cStackedPanelInterface*

class cStackedPanelInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual int32_t GetHeaderX() = 0;
    // Where what follows the column may start.
    virtual int32_t GetHeadersBottom() = 0;
    virtual void CloseActive() = 0;
    virtual cTabStripInterface* GetActiveStrip() = 0;
    // Refuses a null strip and one without header.
    virtual bool AddStrip(cTabStripInterface* strip) = 0;
    virtual void SetOverlap(int32_t overlap) = 0;
    // 0: each header's own height.
    virtual void SetHeaderStep(int32_t step) = 0;
    virtual bool ReservedStacked11(uintptr_t) = 0;

protected:
    ~cStackedPanelInterface() = default;
};

class cStackedPanel : public cStackedPanelInterface, public cKXWin {
public:
    cStackedPanel() = default;
    ~cStackedPanel() override;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    bool DoMessage(const cKXMessage& message) override;
    // Adds headers and strips, all closed, and places them.
    bool Init() override;
    bool Shutdown() override;

    cKXWin* GetWindow() override { return this; }
    int32_t GetHeaderX() override { return mHeaderX; }
    int32_t GetHeadersBottom() override { return mHeadersBottom; }
    void CloseActive() override;
    cTabStripInterface* GetActiveStrip() override { return mActive; }
    bool AddStrip(cTabStripInterface* strip) override;
    void SetOverlap(int32_t overlap) override { mOverlap = overlap; }
    void SetHeaderStep(int32_t step) override { mHeaderStep = step; }
    bool ReservedStacked11(uintptr_t) override { return true; }

    // A click on a closed tab's header opens it (the header flipped its on
    // state before it reported the click), on the open one closes it; any
    // click then goes to the parent.
    bool ToggleStrip(uint32_t id);

private:
    static void ToFront(cKXWin* window);

    cTabStripInterface* mActive = nullptr;  // no reference of its own
    std::vector<cKXCounted<cTabStripInterface>> mStrips;
    int32_t mHeaderX = 0;
    int32_t mHeadersBottom = 0;
    int32_t mOverlap = 0;
    int32_t mHeaderStep = 0;
};
