#pragma once
// cGridListWindow: the page window of a list tab: a framed area holding one
// or more sliding panels of which exactly one is shown. With more than one,
// a combo box above them lists their captions and chooses the one shown.
// The item selection is unique across all panels, and the chosen item is
// reported to the owner. The interface face follows the window part.

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"
#include "windows/core/win.h"

class cKXBuffer;
class cKXWinComboBoxInterface;
class cSlidingPanel;

inline constexpr KXIID kIIDGridListWindow{0x35B808D8};  // cGridListInterface*

class cGridListInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    // Bit 0: Draw fills the back colour; bit 1: Draw paints the frame image.
    virtual bool SetStyleFlags(uint32_t flags) = 0;
    virtual bool SetColor(uint32_t rgb) = 0;
    virtual bool SetFrameStyle(uint32_t style) = 0;
    virtual bool SetFrameImage(cKXBuffer* image) = 0;
    virtual bool SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual bool SetSpacing(int32_t spacing) = 0;

protected:
    ~cGridListInterface() = default;
};

// The 0x00RRGGBB colour with each channel times the factor, truncated and
// kept within 0 to 255.
uint32_t ScaleRGB(uint32_t rgb, float factor);

class cGridListWindow : public cKXWin, public cGridListInterface {
public:
    cGridListWindow();
    ~cGridListWindow() override;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    // Never smaller than the margins (and the spacing).
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool Draw() override;

    // The window's own slots, in table order.
    virtual bool AddEntry(cSlidingPanel* panel, const cWQStringInterface& caption);
    // Selects the item in the first panel that has it and shows that
    // panel, the combo box going to the given index (the caller passes
    // that panel's index). False when no panel newly selected it.
    virtual bool SelectItemIn(uint8_t index, uint32_t id);
    virtual bool HasEntry(uint32_t windowId);
    virtual bool GetEntryFlag(uint32_t windowId);
    virtual void SetEntryFlag(uint32_t windowId, uint8_t flag);
    // out: the panel with a reference added, or null.
    virtual bool GetEntryPanel(uint32_t windowId, cSlidingPanel** out);

    // The interface face.
    cKXWin* GetWindow() override { return this; }
    bool SetStyleFlags(uint32_t flags) override;
    bool SetColor(uint32_t rgb) override;
    bool SetFrameStyle(uint32_t style) override;
    bool SetFrameImage(cKXBuffer* image) override;
    bool SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool SetSpacing(int32_t spacing) override;

    // For tests.
    uint32_t GetStyleFlags() const { return mStyleFlags; }
    uint32_t GetColor() const { return mColor; }
    uint32_t GetFrameStyle() const { return mFrameStyle; }
    cKXBuffer* GetFrameImage() const { return mFrameImage; }
    std::array<int32_t, 4> GetMargins() const { return {mMargins[0], mMargins[1], mMargins[2], mMargins[3]}; }
    const cKXRect& GetInnerRect() const { return mInner; }
    uint32_t GetShade() const { return mShade; }
    uint32_t GetHighlight() const { return mHighlight; }
    cKXWinComboBoxInterface* GetComboBox() const { return mCombo; }
    uint32_t GetEntryCount() const { return static_cast<uint32_t>(mEntries.size()); }

private:
    struct cEntry {
        cSlidingPanel* panel = nullptr;
        cKXCounted<cKXWin> window;  // the same object as the panel
        cWQString caption;
        uint8_t flag = 0;
    };
    void Layout(int32_t width, int32_t height);
    void CreateComboBox();
    void OnComboSelect();
    void QueuePageFill(uint32_t windowId);
    cEntry* FindEntry(uint32_t windowId);

    uint32_t mStyleFlags = 1;
    uint32_t mColor = 0xA0A0A0;
    uint32_t mShade = 0;
    uint32_t mHighlight = 0xFFFF;
    uint32_t mFrameStyle = 0;
    cKXBuffer* mFrameImage = nullptr;  // one reference
    cKXRect mInner;
    int32_t mMargins[4] = {4, 4, 4, 4};  // left, top, right, bottom
    int32_t mSpacing = 4;
    cKXWinComboBoxInterface* mCombo = nullptr;  // one reference
    std::vector<cEntry> mEntries;
};
