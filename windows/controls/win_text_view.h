#pragma once
// cKXWinTextView: a read-only column of entries, each an optional image at
// the left beside a text wrapped to the remaining width, scrolled by pixels.
// Page Up and Page Down move by a window height; a vertical scroll bar
// child can be allowed for content taller than the window.

#include <cstdint>
#include <list>

#include "foundation/text/string_object.h"
#include "windows/core/win.h"

class cKXFont;
class cKXWinScrollBarInterface;

inline constexpr KXCLSID kKXCLSIDWinTextView{0x6505D7B2};
inline constexpr KXIID kKXIIDWinTextView{0x4505D77C};  // cKXWinTextViewInterface*
inline constexpr uint32_t kKXIDTextViewScrollBar = 0x450EBFEB;

// The control interface part, in slot order. It comes first in the object.
class cKXWinTextViewInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual bool AddEntry(cKXBuffer* image, const cWQStringInterface& text, uint32_t colour, int32_t index) = 0;
    virtual bool RemoveEntry(int32_t index) = 0;
    virtual bool Clear() = 0;
    virtual bool SetEntryText(const cWQStringInterface& text, int32_t index) = 0;
    virtual bool SetEntryColor(uint32_t colour, int32_t index) = 0;
    virtual void SetFont(cKXFont* font) = 0;
    virtual void SetFillBackground(uint8_t flag) = 0;
    virtual void SetImageGap(int32_t gap) = 0;
    virtual bool ScrollToEntry(int32_t index) = 0;
    virtual bool PageDown() = 0;
    virtual bool PageUp() = 0;
    virtual bool SetScrollBarOptions(uint8_t allowed, uint8_t second) = 0;
    virtual int32_t GetEntryCount() = 0;
    virtual void SetFrameBevel(uint8_t flag) = 0;
    virtual void SetBevelColors(uint32_t light, uint32_t dark) = 0;

protected:
    ~cKXWinTextViewInterface() = default;
};

class cKXWinTextView : public cKXWinTextViewInterface, public cKXWin {
public:
    // The back colour becomes style colour 1, the bevel colours 19 and 20.
    cKXWinTextView();
    ~cKXWinTextView() override;

    // 0x4505D77C gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    cKXWin* GetWindow() override { return this; }

    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool Draw() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    // The scroll bar's moves set the scroll offset.
    bool OnNotify(uint32_t code, uintptr_t data) override;

    // The interface part.
    bool AddEntry(cKXBuffer* image, const cWQStringInterface& text, uint32_t colour, int32_t index) override;
    bool RemoveEntry(int32_t index) override;
    bool Clear() override;
    bool SetEntryText(const cWQStringInterface& text, int32_t index) override;
    bool SetEntryColor(uint32_t colour, int32_t index) override;
    void SetFont(cKXFont* font) override;
    void SetFillBackground(uint8_t flag) override { mFillBackground = flag != 0; }
    void SetImageGap(int32_t gap) override;
    bool ScrollToEntry(int32_t index) override;
    bool PageDown() override;
    bool PageUp() override;
    bool SetScrollBarOptions(uint8_t allowed, uint8_t second) override;
    int32_t GetEntryCount() override { return static_cast<int32_t>(mEntries.size()); }
    void SetFrameBevel(uint8_t flag) override { mFrameBevel = flag != 0; }
    void SetBevelColors(uint32_t light, uint32_t dark) override;

    void Layout();

    struct cEntry {
        cKXBuffer* image = nullptr;  // one reference
        cWQString text;
        uint32_t colour = 0;
        int32_t top = 0;
        int32_t bottom = 0;
    };
    // For tests.
    const std::list<cEntry>& GetEntries() const { return mEntries; }
    int32_t GetScrollOffset() const { return mScrollOffset; }
    int32_t GetContentHeight() const { return mContentHeight; }
    int32_t GetImageColumnWidth() const { return mImageColumn; }
    int32_t GetTextWidth() const { return mTextWidth; }
    cKXFont* GetFont() const { return mFont; }

private:
    std::list<cEntry>::iterator EntryAt(int32_t index);
    cKXWinScrollBarInterface* QueryScrollBar();
    bool ShowScrollBar();
    void PlaceScrollBar();
    void UpdateScrollBar();
    void ReleaseEntries();

    std::list<cEntry> mEntries;
    cKXFont* mFont = nullptr;  // one reference
    bool mFillBackground = false;
    bool mFrameBevel = false;
    uint32_t mBevelLight = 0;
    uint32_t mBevelDark = 0;
    int32_t mScrollOffset = 0;
    int32_t mContentHeight = 0;
    int32_t mImageColumn = 0;
    int32_t mImageGap = 5;
    bool mScrollBarAllowed = false;
    bool mScrollBarSecond = false;
    int32_t mTextWidth = 0;
};
