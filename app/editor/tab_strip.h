#pragma once
// cTabStrip: one tab of the construct editor's tab column: a header button
// (placed by the stacked panel, not here) and a column of item buttons
// that the stacked panel shows beside the header while the tab is open.
// The interface face comes first, the window part after it.

#include <cstdint>
#include <vector>

#include "foundation/com/interface.h"
#include "windows/core/win.h"
#include "windows/controls/win_btn.h"

inline constexpr KXIID kIIDTabStrip{0x240374FF};  // cTabStripInterface*

class cTabStripInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    // Holds the button (not null), releasing the previous header.
    virtual bool SetHeader(cKXWinBtnInterface* header) = 0;
    // No reference added.
    virtual cKXWinBtnInterface* GetHeader() = 0;
    virtual bool AddItem(cKXWinBtnInterface* item) = 0;
    virtual uint32_t GetItemCount() = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool on) = 0;

protected:
    ~cTabStripInterface() = default;
};

class cTabStrip : public cTabStripInterface, public cKXWin {
public:
    cTabStrip() = default;
    ~cTabStrip() override;

    // kIIDTabStrip gives the interface face; every other id the window's.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    bool DoMessage(const cKXMessage& message) override;
    // Places the items held so far in one column at x 0; later ones are
    // not placed.
    bool Init() override;
    bool Shutdown() override;

    cKXWin* GetWindow() override { return this; }
    bool SetHeader(cKXWinBtnInterface* header) override;
    cKXWinBtnInterface* GetHeader() override { return mHeader.Get(); }
    bool AddItem(cKXWinBtnInterface* item) override;
    uint32_t GetItemCount() override { return static_cast<uint32_t>(mItems.size()); }
    // Serves the window's table too: both read the visible flag.
    bool IsVisible() override { return IsFlagSet(kKXWinFlagVisible); }
    void SetVisible(bool on) override { SetFlag(kKXWinFlagVisible, on); }

private:
    cKXCounted<cKXWinBtnInterface> mHeader;
    // Shutdown empties the places but keeps the length.
    std::vector<cKXCounted<cKXWinBtnInterface>> mItems;
};
