/*
 * Ties a child window and a reference-counted control interface into one object, so input,
 * messages and drawing arrive through the window side while other code drives the edit through the
 * interface. The text is one byte string and its display lines are only start offsets into it, so
 * those starts must be rebuilt after a text, font, margin or width change before the caret, the
 * scrolling or the drawing can rely on them. Scroll bars take room from the text area, which can
 * change the lines again, so layout and bars are settled together. Timer threads reach the edit
 * only through a small counted object guarded by a mutex.
 */
#pragma once
// cKXWinTextEdit: the multi-line text edit. A byte text in the language's
// code page broken into display lines (by newline or by word wrap at the
// text width), a caret and a selection, typing with double-byte characters
// assembled from their two bytes, caret keys and mouse selection, undo and
// redo, and vertical and horizontal scroll bars that come and go with the
// text. The caret-blink and auto-scroll timers only post window messages;
// all work happens on the main thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/string_object.h"
#include "foundation/runtime/timers.h"
#include "windows/core/repeat_clock.h"
#include "windows/core/win.h"

class cKXFont;
class cKXBuffer;
class cKXWinMgr;
class cKXWinScrollBarInterface;

inline constexpr KXCLSID kKXCLSIDWinTextEdit{0x231A1C58};
inline constexpr KXIID kKXIIDWinTextEdit{0x231A1C57};  // cKXWinTextEditInterface*

// Options.
inline constexpr uint32_t kKXEditEditable = 0x1;
// While this bit is set UpdateScrollBars keeps no horizontal bar, even with kKXEditHScrollBar also
// set, and Draw takes whole lines without a sideways scroll.
inline constexpr uint32_t kKXEditWordWrap = 0x2;
// This bit and the next permit a bar rather than show one. The bar is made when the lines overflow
// the text area and removed when they fit again, and CreateScrollBars clears the bit if the style
// cannot make the bar.
inline constexpr uint32_t kKXEditHScrollBar = 0x4;
inline constexpr uint32_t kKXEditVScrollBar = 0x8;
inline constexpr uint32_t kKXEditFocusFrame = 0x10;
// Without this bit Draw paints nothing behind the text, so whatever the buffer already held stays
// visible there.
inline constexpr uint32_t kKXEditFillBackground = 0x20;
// Draw paints the caret only while this bit is set, so clearing it hides the caret instead of
// leaving it steady.
inline constexpr uint32_t kKXEditBlink = 0x40;
inline constexpr uint32_t kKXEditInsertToggle = 0x80;
inline constexpr uint32_t kKXEditUndo = 0x100;
inline constexpr uint32_t kKXEditSingleLine = 0x200;
// All nine bits below kKXEditSingleLine: a default edit is editable, multi-line and word-wrapped,
// with both bars permitted. Because wrapping is on, the horizontal bar stays away until
// kKXEditWordWrap is cleared.
inline constexpr uint32_t kKXEditDefaultOptions = 0x1FF;

// Event sound indexes.
inline constexpr uint32_t kKXEditSoundRefused = 1;
inline constexpr uint32_t kKXEditSoundCannotMove = 2;
inline constexpr uint32_t kKXEditSoundNoUndo = 3;

// The edit's own window messages, posted by its timers.
inline constexpr uint32_t kKXWinMsgEditBlink = 0x631B56CC;
inline constexpr uint32_t kKXWinMsgEditAutoScroll = 0x631B56CD;

// Colour entry 1 or 5 with this value follows entry 0 or 4.
inline constexpr uint32_t kKXEditColorSame = 0x40000000;
// The largest 32-bit value, so no length held in a uint32_t can exceed it and a comparison with
// the limit needs no special case.
inline constexpr uint32_t kKXEditNoLimit = 0xFFFFFFFF;
inline constexpr uint32_t kKXEditAutoScrollMs = 250;

// The caret's place, held both as a byte offset and as line and column, together with the
// selection. Equal anchor and end mean no selection. The anchor may lie after the end, so users
// take the smaller and the larger: anchor 8 and end 3 select bytes 3 to 7, the larger value being
// exclusive.
struct cKXTextEditCaret {
    uint32_t line = 0;
    uint32_t column = 0;
    // Counts bytes from the start of the text, so it keeps its meaning when the lines are broken
    // differently. The line and column hold only for the line starts they were worked out from.
    uint32_t offset = 0;
    uint32_t anchor = 0;
    uint32_t end = 0;
    // Compares all five fields, so two carets at the same offset but with different selections are
    // not equal.
    bool operator==(const cKXTextEditCaret&) const = default;
};

// One step of history. It can carry an insertion, a removal or both, as when typed text replaces a
// selection. Only the removed bytes are stored; the inserted ones are described by offset and
// length, since they stand in the text for as long as the step can be undone.
struct cKXTextEditUndoRecord {
    bool hasInsertion = false;
    uint32_t insertionOffset = 0;
    uint32_t insertionLength = 0;
    bool hasRemoval = false;
    uint32_t removalOffset = 0;
    std::string removed;
    // A whole caret and not just an offset, so the selection that an edit replaced can come back
    // with its text.
    cKXTextEditCaret before;
};

// The control interface part, in slot order after QueryInterface, AddRef
// and Release.
class cKXWinTextEditInterface : public cKXInterface {
public:
    // Adding, removing or reordering a virtual here moves the slot of each one after it, and
    // callers built against the old order would then reach the wrong method. The implementing
    // class may order its overrides freely.
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual cKXWin* GetWindow() = 0;
    virtual bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void GetTextRect(cKXRect* out) = 0;
    virtual void SetFont(cKXFont* font) = 0;
    virtual bool SetColor(uint32_t index, uint32_t colour) = 0;
    virtual bool SetTextColor(uint32_t colour) = 0;
    virtual bool GetColor(uint32_t index, uint32_t* out) = 0;
    virtual bool ResetColor(uint32_t index) = 0;
    virtual void SetCaretColor(uint16_t pixel) = 0;
    virtual void SetBackColorNative(uint16_t pixel) = 0;
    virtual uint16_t GetSelectionColor() = 0;
    virtual void SetSelectionColor(uint16_t pixel) = 0;
    // This and the five scroll calls below return true when the top line moved and false when the
    // text was already at that end, so a caller can tell whether anything happened.
    virtual bool ScrollUp() = 0;
    virtual bool ScrollDown() = 0;
    virtual bool ScrollToTop() = 0;
    virtual bool ScrollToBottom() = 0;
    virtual bool PageUp() = 0;
    virtual bool PageDown() = 0;
    virtual uint32_t GetMaxLength() = 0;
    virtual uint32_t SetMaxLength(uint32_t bytes) = 0;
    virtual uint32_t GetTopLine() = 0;
    virtual uint32_t GetLineCount() = 0;
    virtual uint32_t GetLineHeight() = 0;
    virtual void SetFocusFrame(bool on, uint16_t pixel) = 0;
    virtual int32_t GetHorizontalMargin() = 0;
    virtual void SetHorizontalMargin(int32_t margin) = 0;
    virtual int32_t GetVerticalMargin() = 0;
    virtual void SetVerticalMargin(int32_t margin) = 0;
    virtual bool FitHeightToLines() = 0;
    virtual uint32_t GetTextChars(char* out, uint32_t* count) = 0;
    virtual void GetTextString(cWQStringInterface& out) = 0;
    virtual const char* GetTextData() = 0;
    virtual uint32_t GetTextLength() = 0;
    virtual void SetTextString(const cWQStringInterface& text) = 0;
    virtual bool SetText(const char* bytes, uint32_t length) = 0;
    virtual uint32_t InsertTextAt(const char* bytes, uint32_t length, uint32_t line, uint32_t column) = 0;
    virtual uint32_t InsertText(const char* bytes, uint32_t length, uint32_t offset) = 0;
    virtual bool DeleteChar(uint32_t offset, uint32_t flag, cWQStringInterface* removed) = 0;
    virtual uint32_t DeleteRange(uint32_t line1, uint32_t column1, uint32_t line2, uint32_t column2) = 0;
    virtual uint32_t DeleteTextAt(uint32_t line, uint32_t column, uint32_t count, cWQStringInterface* removed) = 0;
    virtual uint32_t DeleteText(uint32_t offset, uint32_t count, cWQStringInterface* removed) = 0;
    virtual int32_t Find(const char* bytes, uint32_t length, uint32_t start, bool forward) = 0;
    virtual bool SetInsertMode(bool on) = 0;
    virtual bool SetCaretOffset(uint32_t offset) = 0;
    virtual bool SetCaretLineCol(uint32_t line, uint32_t column) = 0;
    virtual void MoveCaret(int32_t count) = 0;
    virtual bool SetBlinkInterval(uint32_t milliseconds) = 0;
    virtual void SetOptionBits(uint32_t bits) = 0;
    virtual void SetOptions(uint32_t options) = 0;
    virtual void ClearOptionBits(uint32_t bits) = 0;
    virtual bool TestOptions(uint32_t bits) = 0;
    virtual uint32_t GetOptions() = 0;
    virtual uint32_t SetUndoLimit(uint32_t records) = 0;
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    virtual bool SetVScrollSkin(cKXBuffer* image, uintptr_t unused) = 0;
    virtual bool SetHScrollSkin(cKXBuffer* image, uintptr_t unused) = 0;
    virtual bool SetSound(uint32_t index, uint32_t soundId) = 0;
    virtual bool PlaySound(uint32_t index) = 0;

protected:
    // Protected and not virtual: code holding an interface pointer cannot delete through it and
    // has to give its reference back with Release.
    ~cKXWinTextEditInterface() = default;
};

// What a timer callback posts through. The callback runs on the timer
// thread and may still be running after the timer was stopped, so it holds
// this small object (as the timer's keep-alive) rather than the edit, and
// posts only while the edit has not let it go. Nothing of the edit is
// touched off the main thread.
class cKXEditTimerPost final : public cKXInterface {
public:
    cKXEditTimerPost(cKXWinMgr* manager, cKXWin* target, uint32_t type)
        : mManager(manager), mTarget(target), mType(type)
    {
    }
    // Offers no other interface and does not write the out pointer, so a caller has to go by the
    // result.
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        // The decrement's own result is kept, because after the delete the counter no longer
        // exists. As the counter is atomic, exactly one caller sees zero even when the main thread
        // and the timer thread release at the same moment.
        const uint32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    // From the timer thread.
    void Post();
    // The manager to post through (main thread, before the timer starts).
    void SetManager(cKXWinMgr* manager)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mManager = manager;
    }
    // After this no callback posts any more.
    void Detach()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mManager = nullptr;
    }

private:
    // Private, so the object can end only through Release and cannot live on the stack or be
    // deleted directly.
    virtual ~cKXEditTimerPost() = default;
    // Starts at zero and not at one: whoever creates the object must AddRef it before passing it
    // on, since a lone AddRef and Release pair brings the count back to zero and deletes it.
    std::atomic<uint32_t> mRefs{0};
    // Guards mManager, which the main thread changes while a callback on the timer thread may want
    // to read it.
    std::mutex mLock;
    // Null means the edit has let go. No reference is taken on the manager or the target, so
    // Detach has to come before either of them goes away.
    cKXWinMgr* mManager;
    cKXWin* mTarget;
    uint32_t mType;
};

// The window and the interface part are separate bases at different addresses within the object.
// Convert between them with GetWindow or QueryInterface, never by reinterpreting the pointer.
class cKXWinTextEdit : public cKXWin, public cKXWinTextEditInterface {
public:
    explicit cKXWinTextEdit(uint32_t options = kKXEditDefaultOptions);
    cKXWinTextEdit(cKXWinMgr* manager, cWQKeyboardState* keyboardState, uint32_t options = kKXEditDefaultOptions);
    ~cKXWinTextEdit() override;

    // 0x231A1C57 gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    // Both parts count on the window's single counter, so a reference taken through either pointer
    // keeps the whole object alive and may be released through the other.
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool Draw() override;
    void SetBackColorNative(uint16_t pixel) override;
    bool OnChar(uint32_t character) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnFocusGained(cKXWin* previous) override;
    bool OnFocusLost(cKXWin* next) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseWheel(int32_t x, int32_t y, uint32_t buttons, int32_t amount) override;

    // Window slots of the edit's own.
    virtual void Setup(uint32_t options);
    virtual void MoveCaretWords(int32_t count);
    virtual void SetSelection(uint32_t anchor, uint32_t end);

    // The control interface.
    cKXWin* GetWindow() override { return this; }
    void GetTextRect(cKXRect* out) override;
    void SetFont(cKXFont* font) override;
    bool SetColor(uint32_t index, uint32_t colour) override;
    bool SetTextColor(uint32_t colour) override { return SetColor(0, colour); }
    bool GetColor(uint32_t index, uint32_t* out) override;
    bool ResetColor(uint32_t index) override;
    // Takes a pixel in the buffer's own layout, unlike SetColor, and only stores it. Nothing is
    // redrawn here, so the colour shows with the next draw; the selection colour below works the
    // same way.
    void SetCaretColor(uint16_t pixel) override { mCaretColor = pixel; }
    uint16_t GetSelectionColor() override { return mSelectionColor; }
    void SetSelectionColor(uint16_t pixel) override { mSelectionColor = pixel; }
    bool ScrollUp() override;
    bool ScrollDown() override;
    bool ScrollToTop() override;
    bool ScrollToBottom() override;
    bool PageUp() override;
    bool PageDown() override;
    uint32_t GetMaxLength() override { return mMaxLength; }
    // Returns the limit just set, not the previous one. Text that is already longer is not cut
    // here.
    uint32_t SetMaxLength(uint32_t bytes) override { return mMaxLength = bytes; }
    uint32_t GetTopLine() override { return mTopLine; }
    // Counts display lines, so a paragraph wrapped over three rows counts three, and the number
    // can change with the width or the font while the text stays the same.
    uint32_t GetLineCount() override { return static_cast<uint32_t>(mLineStarts.size()); }
    uint32_t GetLineHeight() override { return static_cast<uint32_t>(mLineHeight); }
    void SetFocusFrame(bool on, uint16_t pixel) override;
    int32_t GetHorizontalMargin() override { return mHMargin; }
    void SetHorizontalMargin(int32_t margin) override;
    int32_t GetVerticalMargin() override { return mVMargin; }
    void SetVerticalMargin(int32_t margin) override;
    bool FitHeightToLines() override;
    uint32_t GetTextChars(char* out, uint32_t* count) override;
    void GetTextString(cWQStringInterface& out) override;
    // Points into the edit's own string, so the pointer goes stale with the next change of the
    // text. Copy the bytes to keep them.
    const char* GetTextData() override { return mText.data(); }
    uint32_t GetTextLength() override { return Length(); }
    void SetTextString(const cWQStringInterface& text) override { SetText(text.Data(), text.Length()); }
    bool SetText(const char* bytes, uint32_t length) override;
    uint32_t InsertTextAt(const char* bytes, uint32_t length, uint32_t line, uint32_t column) override;
    uint32_t InsertText(const char* bytes, uint32_t length, uint32_t offset) override;
    bool DeleteChar(uint32_t offset, uint32_t flag, cWQStringInterface* removed) override;
    uint32_t DeleteRange(uint32_t line1, uint32_t column1, uint32_t line2, uint32_t column2) override;
    uint32_t DeleteTextAt(uint32_t line, uint32_t column, uint32_t count, cWQStringInterface* removed) override;
    uint32_t DeleteText(uint32_t offset, uint32_t count, cWQStringInterface* removed) override;
    int32_t Find(const char* bytes, uint32_t length, uint32_t start, bool forward) override;
    // The comma operator stores the mode first and then yields true, so the result says nothing
    // about whether the mode changed.
    bool SetInsertMode(bool on) override { return mInsertMode = on, true; }
    bool SetCaretOffset(uint32_t offset) override;
    bool SetCaretLineCol(uint32_t line, uint32_t column) override;
    void MoveCaret(int32_t count) override;
    bool SetBlinkInterval(uint32_t milliseconds) override;
    void SetOptionBits(uint32_t bits) override;
    void SetOptions(uint32_t options) override;
    void ClearOptionBits(uint32_t bits) override;
    // True when at least one of the given bits is set, not only when all are: with options 0x2,
    // asking for 0x6 gives true. To require several bits, test them one at a time.
    bool TestOptions(uint32_t bits) override { return (mOptions & bits) != 0; }
    uint32_t GetOptions() override { return mOptions; }
    // Stores and returns the new limit; records already beyond it are not dropped by this call.
    uint32_t SetUndoLimit(uint32_t records) override { return mUndoLimit = records; }
    bool Undo() override;
    bool Redo() override;
    bool SetVScrollSkin(cKXBuffer* image, uintptr_t unused) override;
    bool SetHScrollSkin(cKXBuffer* image, uintptr_t unused) override;
    bool SetSound(uint32_t index, uint32_t soundId) override;
    bool PlaySound(uint32_t index) override;

    // Language rules (Init takes the locale service's language).
    void SetLanguage(int32_t language);
    int32_t GetLanguage() const { return mLanguage; }
    bool IsDoubleByteMode() const { return mDoubleByte; }
    uint32_t CharLengthAt(uint32_t position) const;
    uint32_t CharLengthBefore(uint32_t position) const;
    bool IsAcceptedChar(const char* bytes, uint32_t length) const;
    // Drops refused characters (and newlines on a single-line edit).
    uint32_t FilterText(std::string& text) const;

    // Lines and the mapping between offsets, lines, columns and points.
    void Rewrap(int32_t firstLine);
    void Relayout();
    uint32_t LineStart(uint32_t line) const;
    // In bytes, and with the newline counted when the line ends in one. Code that draws the line
    // has to take that byte off, as Draw does.
    uint32_t LineLength(uint32_t line) const;
    void OffsetToLineCol(uint32_t offset, uint32_t* line, uint32_t* column) const;
    bool LineColToOffset(uint32_t line, uint32_t column, uint32_t* offset) const;
    void LineColToPoint(uint32_t line, uint32_t column, int32_t* x, int32_t* y);
    void PointToLineCol(int32_t x, int32_t y, uint32_t* line, uint32_t* column);
    uint32_t ColumnAtX(uint32_t line, int32_t x);
    // A reference to the live line starts, as Text gives one to the live string. A rebuild or an
    // edit changes what it shows, so do not hold iterators or elements across such calls.
    const std::vector<uint32_t>& GetLineStarts() const { return mLineStarts; }
    const std::string& Text() const { return mText; }

    const cKXTextEditCaret& GetCaretState() const { return mCaret; }
    int32_t GetGoalX() const { return mGoalX; }
    bool GetInsertMode() const { return mInsertMode; }
    uint32_t GetBlinkInterval() const { return mBlinkInterval; }
    bool IsCaretShown() const { return mCaretShown; }
    int32_t GetTextAreaWidth() const { return mTextWidth; }
    int32_t GetTextAreaHeight() const { return mTextHeight; }
    uint32_t GetLinesPerPage() const { return mLinesPerPage; }
    size_t GetUndoCount() const { return mUndo.size(); }
    size_t GetRedoCount() const { return mRedo.size(); }
    // Null while no bar exists. No reference is added for the caller, and a relayout may remove
    // the bar, so fetch the pointer anew instead of storing it.
    cKXWinScrollBarInterface* GetVScrollBar() const { return mVBar; }
    cKXWinScrollBarInterface* GetHScrollBar() const { return mHBar; }
    cKXTimer& GetBlinkTimer() { return mBlinkTimer; }
    cKXTimer& GetAutoScrollTimer() { return mAutoScrollTimer; }
    void ScrollToCaret();

private:
    // Where an edit changed the text, so that a rebuild can stop where the
    // old line starts take over again.
    struct cEdit {
        // Replacing 3 bytes at offset 10 with 5 gives offset 10, removed 3 and inserted 5. A line
        // that started at 20 in the old text then starts at 22, moved by inserted minus removed.
        uint32_t offset = 0;
        uint32_t removed = 0;
        uint32_t inserted = 0;
    };
    // Offsets and lengths are 32-bit throughout the edit, so this cast is exact only for a text
    // shorter than 4 GB.
    uint32_t Length() const { return static_cast<uint32_t>(mText.size()); }
    uint32_t CharLengthIn(std::string_view text, uint32_t position) const;
    void RewrapLines(int32_t firstLine, const cEdit* edit);
    uint32_t LineOfOffset(uint32_t offset) const;
    void FollowOffset();
    void ClampCaret();
    // Tests for inequality, not for order, because a selection made backwards has its anchor after
    // its end.
    bool HasSelection() const { return mCaret.anchor != mCaret.end; }
    void CollapseSelection();
    void KeepCaretBeforeNewline();
    uint32_t CutAtBoundary(const std::string& text, uint32_t room) const;
    void Redraw();
    void ComputeTextSize();
    int32_t Width(uint32_t offset, uint32_t count);
    int32_t TrimmedWidth(uint32_t offset, uint32_t count);
    void UpdateVScrollBar(bool newRange);
    void UpdateScrollBars();
    int32_t GetMaxLineWidth(bool all);
    void CreateScrollBars(bool vertical, bool horizontal);
    void DestroyScrollBars(bool vertical, bool horizontal);
    void LayoutScrollBars();
    bool SetTopLine(uint32_t line);
    // The bytes of an unwrapped line shown when it is scrolled left by a
    // number of pixels, and the x they start at.
    void GetVisibleRange(uint32_t line, int32_t scroll, uint32_t* first, uint32_t* count, int32_t* x);
    void DrawLineText(cKXBuffer* buffer, const cKXRect& draw, int32_t x, int32_t y, uint32_t first, uint32_t count);
    void ApplyEditCursor();
    void RecordInsertion(const cKXTextEditCaret& before, uint32_t offset, uint32_t length, const std::string& removed);
    void RecordDeletion(const cKXTextEditCaret& before, uint32_t offset, const std::string& removed);
    void PushUndo(cKXTextEditUndoRecord record);
    bool ApplyHistory(std::vector<cKXTextEditUndoRecord>& from, std::vector<cKXTextEditUndoRecord>& to);
    void Finish(bool shift);
    void FinishAndForget(bool shift);
    void VerticalMove(uint32_t line, bool shift);
    void DeleteKey(bool backspace);
    void SelectWord();
    void BlinkStep();
    void AutoScroll();
    void StartBlinkTimer();
    static void OnBlinkTimer(uintptr_t context);
    static void OnAutoScrollTimer(uintptr_t context);

    std::string mText;
    std::vector<uint32_t> mLineStarts;
    std::vector<uint32_t> mOldStarts;  // a rebuild's copy of the starts past the edit
    cKXTextEditCaret mCaret;
    uint32_t mOptions = 0;
    bool mInsertMode = true;
    int32_t mLanguage = 0;
    bool mDoubleByte = false;
    bool mSkipNextByte = false;
    std::string mPending;
    std::string mReplacement = "-";
    int32_t mHMargin = 5;
    int32_t mVMargin = 0;
    int32_t mTextWidth = 0;
    int32_t mTextHeight = 0;
    // Starts at zero, so code that divides by it must check first, as UpdateVScrollBar does.
    uint32_t mLinesPerPage = 0;
    // While a vertical bar exists Draw overwrites this from the bar's position. Change it through
    // SetTopLine, which moves the bar as well; a bare assignment would be lost at the next draw.
    uint32_t mTopLine = 0;
    int32_t mGoalX = -1;
    uint32_t mUndoLimit = 16384;
    std::vector<cKXTextEditUndoRecord> mUndo;
    std::vector<cKXTextEditUndoRecord> mRedo;
    cKXFont* mFont = nullptr;  // one reference
    // Kept as 0x00RRGGBB. Entries 0 and 1 are the pair given to the font for normal text, 4 and 5
    // the pair for selected text. Entries 1 and 5 may hold kKXEditColorSame, which has to be
    // replaced by its partner before conversion to a pixel.
    uint32_t mColors[6] = {};
    uint16_t mSelectionColor = 0;
    // Used as a divisor when points become lines, so those places raise it to at least 1 in case a
    // font reports no height.
    int32_t mLineHeight = 16;
    uint32_t mMaxLength = kKXEditNoLimit;
    uint16_t mFocusFrameColor = 0;
    // Null is itself the state of having no bar: sizing, layout and drawing test this pointer, not
    // the option bit, which only says that a bar is allowed.
    cKXWinScrollBarInterface* mVBar = nullptr;  // one reference
    cKXWinScrollBarInterface* mHBar = nullptr;  // one reference
    // Kept whether or not the bar exists, so a bar that is removed and later made again gets the
    // same skin from CreateScrollBars.
    cKXBuffer* mVSkin = nullptr;                // one reference
    cKXBuffer* mHSkin = nullptr;                // one reference
    cKXRepeatWatch mClickWatch;
    uint32_t mDoubleClickTime = 500;
    uint32_t mBlinkInterval = 1000;
    uint16_t mCaretColor = 0;
    bool mCaretShown = false;
    cKXTimer mBlinkTimer;
    cKXTimer mAutoScrollTimer;
    uint32_t mSounds[4] = {};
    // What the timer callbacks post through; see OnBlinkTimer.
    cKXEditTimerPost* mBlinkPost = nullptr;
    cKXEditTimerPost* mAutoScrollPost = nullptr;
    bool mInitDone = false;
    bool mUpdatingBars = false;
};
