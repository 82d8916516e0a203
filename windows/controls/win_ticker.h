#pragma once
// cKXWinTicker: a one-line news ticker. Queued messages are written into an
// off-screen strip a character at a time while the strip scrolls left by a
// fixed step at a fixed interval; each drawing copies the strip into the
// window. The last message repeats while nothing new is queued. A click on
// a message on screen runs its callback and queues its framework message.

#include <cstdint>
#include <list>

#include "foundation/runtime/message.h"
#include "foundation/text/string_object.h"
#include "windows/core/repeat_clock.h"
#include "windows/core/win.h"

class cKXFont;

inline constexpr KXCLSID kKXCLSIDWinTicker{0xE32F0B31};
inline constexpr KXIID kKXIIDWinTicker{0x032F0B3C};  // cKXWinTickerInterface*

// Message flags.
inline constexpr uint32_t kKXTickerUnderline = 0x1;
// The cursor the ticker shows (the application registers it).
inline constexpr uint32_t kKXTickerCursorId = 17;

// A click callback: (message id, context).
using KXTickerCallback = void (*)(uint32_t id, uintptr_t context);

// The bytes of the character at text (at most length) in the ticker's rule
// for the language: the East Asian lead-byte ranges, Thai marks after their
// base character; 1 for other languages. 0 for no bytes.
uint32_t KXTickerCharLength(uint32_t language, const uint8_t* text, uint32_t length);

// One queued or shown message.
class cKXTickerMsg {
public:
    cKXTickerMsg(uint32_t id, uint32_t flags, const cWQStringInterface& text, cKXFont* font, uint32_t colour,
                 uint32_t background);
    cKXTickerMsg(const cKXTickerMsg&) = delete;
    cKXTickerMsg& operator=(const cKXTickerMsg&) = delete;
    virtual ~cKXTickerMsg();

    uint32_t id;
    uint32_t flags;
    cWQString text;
    cKXFont* font = nullptr;  // one reference
    int32_t xStart = 0xFFFE;
    int32_t xEnd = 0xFFFF;
    uint32_t colour;
    uint32_t background;
    cKXMessage click;
    KXTickerCallback callback = nullptr;
    uintptr_t context = 0;
};

// The control interface part, in slot order. It comes first in the object.
class cKXWinTickerInterface : public cKXInterface {
public:
    // Without a ticker font: 0, nothing queued.
    virtual uint32_t AddMessage(const cWQStringInterface& text, uint32_t colour, uint32_t background, uint32_t flags,
                                const cKXMessage* click) = 0;
    virtual uint32_t AddMessageCallback(const cWQStringInterface& text, uint32_t colour, uint32_t background,
                                        uint32_t flags, KXTickerCallback callback, uintptr_t context) = 0;
    // Only messages still queued.
    virtual bool RemoveMessage(uint32_t id) = 0;
    virtual bool Clear() = 0;
    virtual bool SetFont(cKXFont* font) = 0;
    virtual void SetStepPixels(int32_t pixels) = 0;
    virtual void SetStepInterval(uint32_t milliseconds) = 0;
    virtual cKXWin* GetWindow() = 0;
    virtual void StartNext() = 0;
    virtual void StartMessage(cKXTickerMsg* record) = 0;

protected:
    ~cKXWinTickerInterface() = default;
};

class cKXWinTicker : public cKXWinTickerInterface, public cKXWin {
public:
    // Makes the (empty) strip through the display system.
    cKXWinTicker();
    ~cKXWinTicker() override;

    // 0x032F0B3C gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    // One line of the font high; false when the strip cannot be made.
    bool Init() override;
    bool Shutdown() override;
    void SetCaption(const cWQStringInterface& caption) override { (void)caption; }
    // Steps at most once per drawing and per interval, then copies the strip.
    bool Draw() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;

    // The interface part.
    uint32_t AddMessage(const cWQStringInterface& text, uint32_t colour, uint32_t background, uint32_t flags,
                        const cKXMessage* click) override;
    uint32_t AddMessageCallback(const cWQStringInterface& text, uint32_t colour, uint32_t background, uint32_t flags,
                                KXTickerCallback callback, uintptr_t context) override;
    bool RemoveMessage(uint32_t id) override;
    bool Clear() override;
    bool SetFont(cKXFont* font) override;
    void SetStepPixels(int32_t pixels) override { mStepPixels = pixels; }
    void SetStepInterval(uint32_t milliseconds) override { mStepInterval = milliseconds; }
    cKXWin* GetWindow() override { return this; }
    void StartNext() override;
    void StartMessage(cKXTickerMsg* record) override;

    // One step of the strip.
    void Step();

    // For tests.
    cKXBuffer* GetStrip() const { return mStrip; }
    int32_t GetPending() const { return mPending; }
    uint32_t GetLanguage() const { return mLanguage; }
    void SetLanguage(uint32_t language) { mLanguage = language; }
    const std::list<cKXTickerMsg*>& GetShown() const { return mShown; }
    const std::list<cKXTickerMsg*>& GetQueue() const { return mQueue; }
    const cKXTickerMsg* GetCurrent() const { return mCurrent; }
    // Bytes of the current text already written; the text's length when none.
    uint32_t GetCharOffset() const { return mCharOffset; }

private:
    uint32_t Queue(cKXTickerMsg* record);
    void NextMessage();
    void ClearStrip();
    static void DeleteAll(std::list<cKXTickerMsg*>& records);

    cKXRepeatWatch mWatch;
    int32_t mPending = 0;
    cKXBuffer* mStrip = nullptr;  // one reference
    uint32_t mCurrentFlags = 0;
    uint32_t mLanguage = 0;
    cKXTickerMsg* mCurrent = nullptr;  // in the shown list
    bool mHasChar = false;             // the character position is valid
    uint32_t mCharOffset = 0;
    uint32_t mNextId = 0;
    cKXFont* mFont = nullptr;  // one reference
    cKXFont* mCurrentFont = nullptr;
    uint32_t mCurrentColour = 0;
    uint32_t mCurrentBackground = 0;
    std::list<cKXTickerMsg*> mShown;  // oldest first, owned
    std::list<cKXTickerMsg*> mQueue;  // owned
    int32_t mStepPixels = 2;
    uint32_t mStepInterval = 50;
};
