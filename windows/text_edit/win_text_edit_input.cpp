// The text edit's caret, keys, typing, mouse and blinking.
#include <algorithm>

#include "foundation/runtime/keyboard_state.h"
#include "windows/core/lead_bytes.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/text_edit/win_text_edit.h"

namespace {

// Windows virtual-key codes, compared with the key that OnKeyDown and OnKeyUp receive. Letter keys
// carry the upper-case ASCII code whether or not Shift is held, so one value covers both cases.
constexpr uint32_t kKeyBackspace = 0x08;
constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kKeyPageUp = 0x21;
constexpr uint32_t kKeyPageDown = 0x22;
constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyHome = 0x24;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyRight = 0x27;
constexpr uint32_t kKeyDown = 0x28;
constexpr uint32_t kKeyInsert = 0x2D;
constexpr uint32_t kKeyDelete = 0x2E;
constexpr uint32_t kKeyY = 0x59;
constexpr uint32_t kKeyZ = 0x5A;
constexpr uint32_t kKeyControl = 0x11;
constexpr uint32_t kKeyAlt = 0x12;

// Only space and newline separate words here. A tab or punctuation mark counts as part of a word
// for MoveCaretWords and SelectWord.
bool IsBlank(char c)
{
    return c == ' ' || c == '\n';
}

}  // namespace

// --- Caret operations ------------------------------------------------------------

void cKXWinTextEdit::CollapseSelection()
{
    mCaret.anchor = mCaret.end = mCaret.offset;
}

// An offset just past a newline is also the start of the next line, so a caret set by line and
// column could show one line too low. On "ab\n" at the start of the text, column 3 gives offset 3,
// and this steps back to offset 2, column 2. The column test spares a caret that really stands at
// column 0 after a newline.
void cKXWinTextEdit::KeepCaretBeforeNewline()
{
    if (mCaret.offset > 0 && mCaret.column > 0 && mCaret.offset <= Length() && mText[mCaret.offset - 1] == '\n') {
        --mCaret.offset;
        --mCaret.column;
    }
}

void cKXWinTextEdit::ScrollToCaret()
{
    uint32_t top = mTopLine;
    if (mCaret.line < mTopLine)
        top = mCaret.line;
    else if (uint64_t{mCaret.line} >= uint64_t{mTopLine} + mLinesPerPage)
        top = mLinesPerPage == 0 ? mCaret.line : mCaret.line - mLinesPerPage + 1;
    else
        return;
    mTopLine = top;
    UpdateVScrollBar(false);
}

// Moves only the caret. Anchor and end keep their old values, so a caller that wants no selection
// left must follow with CollapseSelection, as DeleteKey and OnChar do.
bool cKXWinTextEdit::SetCaretOffset(uint32_t offset)
{
    mCaret.offset = std::min(offset, Length());
    FollowOffset();
    Redraw();
    return true;
}

// Clamps the line first, because the column limit depends on the line finally chosen. The early
// return also keeps size() - 1 from wrapping when there are no lines. Neither the selection nor
// the display is touched; callers handle both.
bool cKXWinTextEdit::SetCaretLineCol(uint32_t line, uint32_t column)
{
    if (mLineStarts.empty() || mText.empty()) {
        mCaret.line = mCaret.column = mCaret.offset = 0;
        return true;
    }
    line = std::min<uint32_t>(line, static_cast<uint32_t>(mLineStarts.size() - 1));
    column = std::min(column, LineLength(line));
    mCaret.line = line;
    mCaret.column = column;
    LineColToOffset(line, column, &mCaret.offset);
    return true;
}

// The count is in characters while offsets are in bytes. In double-byte mode each step asks for
// the length of the neighbouring character, so moving left from offset 5 over a two-byte character
// gives 3. The signed 64-bit offset lets a move past the start go negative and be clamped to 0
// instead of wrapping.
void cKXWinTextEdit::MoveCaret(int32_t count)
{
    int64_t offset = mCaret.offset;
    if (!mDoubleByte) {
        offset += count;
    } else if (count > 0) {
        for (int32_t i = 0; i < count && offset < Length(); ++i)
            offset += CharLengthAt(static_cast<uint32_t>(offset));
    } else {
        for (int32_t i = 0; i > count && offset > 0; --i)
            offset -= CharLengthBefore(static_cast<uint32_t>(offset));
    }
    mCaret.offset = static_cast<uint32_t>(std::clamp<int64_t>(offset, 0, Length()));
    FollowOffset();
}

// The caret sits at the end, which may lie before the anchor when selecting backwards. Code that
// needs the range therefore takes the minimum and maximum of the two.
void cKXWinTextEdit::SetSelection(uint32_t anchor, uint32_t end)
{
    mCaret.anchor = std::min(anchor, Length());
    mCaret.end = mCaret.offset = std::min(end, Length());
    FollowOffset();
    Redraw();
}

// Both directions stop at a word's first character, meaning a non-blank that follows a blank. In
// "ab cd", going right from 0 stops at 3 and then at the end, 5; going left from 5 stops at 3 and
// then at 0. The selection is left to the caller.
void cKXWinTextEdit::MoveCaretWords(int32_t count)
{
    const uint32_t length = Length();
    if (length == 0)
        return;
    uint32_t p = mCaret.offset;
    if (count > 0) {
        for (int32_t i = 0; i < count; ++i) {
            if (p + 1 >= length) {
                p = length;
                break;
            }
            uint32_t q = p;
            while (q + 1 < length && !(IsBlank(mText[q]) && !IsBlank(mText[q + 1])))
                ++q;
            if (q + 1 >= length) {
                p = length;
                break;
            }
            p = q + 1;
        }
    } else {
        for (int32_t i = 0; i > count; --i) {
            if (p <= 1) {
                p = 0;
                break;
            }
            // Starting one place back makes a caret already at a word's start go on to the
            // previous word instead of staying put.
            uint32_t q = p - 1;
            while (q > 0 && !(IsBlank(mText[q - 1]) && !IsBlank(mText[q])))
                --q;
            p = q;
            if (q == 0)
                break;
        }
    }
    mCaret.offset = std::min(p, length);
    FollowOffset();
}

// A caret on the blank right after a word takes that word: in "ab cd" with the caret at 2, the
// search starts from 1 and selects 0 to 2. A blank with no word directly before it leaves the
// caret and selection as they were. The caret ends up behind the word.
void cKXWinTextEdit::SelectWord()
{
    const uint32_t length = Length();
    if (length == 0)
        return;
    uint32_t at = std::min(mCaret.offset, length);
    if (at < length && IsBlank(mText[at])) {
        if (at == 0 || IsBlank(mText[at - 1]))
            return;
        --at;
    }
    uint32_t anchor = std::min(at, length);
    while (anchor > 0 && !IsBlank(mText[anchor - 1]))
        --anchor;
    uint32_t end = at;
    while (end < length && !IsBlank(mText[end]))
        ++end;
    mCaret.anchor = anchor;
    mCaret.end = mCaret.offset = end;
    ClampCaret();
}

// --- Keys ------------------------------------------------------------------------

void cKXWinTextEdit::Finish(bool shift)
{
    // The end follows the caret in every case; keeping the anchor is what makes Shift extend the
    // selection. The caret must already be in its final place, since the scrolling reads its line.
    mCaret.end = mCaret.offset;
    if (!shift)
        mCaret.anchor = mCaret.offset;
    ScrollToCaret();
    Redraw();
}

// For moves that set a new horizontal position: the next vertical move then measures its goal
// afresh. VerticalMove calls Finish directly so that its goal survives.
void cKXWinTextEdit::FinishAndForget(bool shift)
{
    Finish(shift);
    mGoalX = -1;
}

// The goal is a pixel position, measured only on the first of a run of vertical moves. Going from
// x 120 through a short line to a long one therefore returns to about x 120, not to where the
// short line ended. -1 means no goal is held.
void cKXWinTextEdit::VerticalMove(uint32_t line, bool shift)
{
    if (mGoalX == -1) {
        int32_t y = 0;
        LineColToPoint(mCaret.line, mCaret.column, &mGoalX, &y);
    }
    line = std::min<uint32_t>(line, mLineStarts.empty() ? 0 : static_cast<uint32_t>(mLineStarts.size() - 1));
    mCaret.line = line;
    mCaret.column = ColumnAtX(line, mGoalX);
    LineColToOffset(line, mCaret.column, &mCaret.offset);
    KeepCaretBeforeNewline();
    Finish(shift);
}

void cKXWinTextEdit::DeleteKey(bool backspace)
{
    // Copied before the text changes, so the undo record has the caret and selection as they were
    // before the key.
    const cKXTextEditCaret before = mCaret;
    cWQString removed;
    if (HasSelection()) {
        const uint32_t start = std::min(mCaret.anchor, mCaret.end);
        const uint32_t count = std::max(mCaret.anchor, mCaret.end) - start;
        if (DeleteText(start, count, &removed) == 0)
            PlaySound(kKXEditSoundRefused);
        else
            RecordDeletion(before, start, std::string(removed.View()));
        SetCaretOffset(start);
    } else if ((backspace && mCaret.offset == 0) || (!backspace && mCaret.offset >= Length())) {
        PlaySound(kKXEditSoundRefused);
    } else {
        // Backspace deletes the character that ends at the caret, so its start is found by that
        // character's length: with a two-byte character before offset 5, deletion starts at 3.
        const uint32_t at = backspace ? mCaret.offset - CharLengthBefore(mCaret.offset) : mCaret.offset;
        if (DeleteChar(at, 0, &removed))
            RecordDeletion(before, at, std::string(removed.View()));
        else
            PlaySound(kKXEditSoundRefused);
    }
    CollapseSelection();
    mGoalX = -1;
}

bool cKXWinTextEdit::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    const bool shift = (modifiers & kKXWinModShift) != 0;
    const bool ctrl = (modifiers & kKXWinModControl) != 0;
    const bool alt = (modifiers & kKXWinModAlt) != 0;
    // Alt is excluded because AltGr reports as Ctrl plus Alt on Windows and would otherwise
    // trigger undo or redo.
    if (ctrl && !alt && (key == kKeyZ || key == kKeyY)) {
        std::vector<cKXTextEditUndoRecord>& stack = key == kKeyZ ? mUndo : mRedo;
        if (stack.empty())
            PlaySound(kKXEditSoundNoUndo);
        else if (key == kKeyZ)
            Undo();
        else
            Redo();
        return true;
    }
    if ((mOptions & kKXEditEditable) == 0)
        return true;
    const uint32_t lastLine = mLineStarts.empty() ? 0 : static_cast<uint32_t>(mLineStarts.size() - 1);
    switch (key) {
    case kKeyUp:
    case kKeyPageUp:
        if (mCaret.line > 0) {
            const uint32_t step = key == kKeyUp ? 1 : mLinesPerPage;
            VerticalMove(mCaret.line > step ? mCaret.line - step : 0, shift);
        } else if (HasSelection()) {
            Finish(shift);
        } else {
            PlaySound(kKXEditSoundCannotMove);
        }
        break;
    case kKeyDown:
    case kKeyPageDown:
        if (mCaret.line < lastLine) {
            uint32_t line = mCaret.line + 1;
            if (key == kKeyPageDown) {
                const int64_t room = static_cast<int64_t>(mLineStarts.size()) - mLinesPerPage;
                line = mCaret.line < room ? mCaret.line + mLinesPerPage : lastLine;
            }
            VerticalMove(line, shift);
        } else if (HasSelection()) {
            Finish(shift);
        } else {
            PlaySound(kKXEditSoundCannotMove);
        }
        break;
    case kKeyHome:
        // Nothing to do only when the caret is already where the key goes.
        if (mCaret.column == 0 && !HasSelection() && (!ctrl || mCaret.offset == 0)) {
            mGoalX = -1;
            break;
        }
        if (ctrl) {
            mCaret.offset = 0;
            FollowOffset();
        } else {
            SetCaretLineCol(mCaret.line, 0);
        }
        FinishAndForget(shift);
        break;
    case kKeyEnd:
        if (mCaret.column == LineLength(mCaret.line) && !HasSelection() && (!ctrl || mCaret.offset == Length())) {
            mGoalX = -1;
            break;
        }
        if (ctrl) {
            mCaret.offset = Length();
            FollowOffset();
        } else {
            SetCaretLineCol(mCaret.line, LineLength(mCaret.line));
            // The line length can include the closing newline, and the caret has to stop in front
            // of it.
            KeepCaretBeforeNewline();
        }
        FinishAndForget(shift);
        break;
    case kKeyLeft:
    case kKeyRight: {
        const bool left = key == kKeyLeft;
        if (left ? mCaret.offset > 0 : mCaret.offset < Length()) {
            if (ctrl)
                MoveCaretWords(left ? -1 : 1);
            else
                MoveCaret(left ? -1 : 1);
            // At either end of the text the key still has an effect if there is a selection:
            // without Shift it is dropped, and the sound is kept for when nothing can change.
            FinishAndForget(shift);
        } else if (HasSelection()) {
            FinishAndForget(shift);
        } else {
            PlaySound(kKXEditSoundCannotMove);
            mGoalX = -1;
        }
        break;
    }
    case kKeyBackspace:
    case kKeyDelete:
        DeleteKey(key == kKeyBackspace);
        Redraw();
        break;
    case kKeyInsert:
        if ((mOptions & kKXEditInsertToggle) != 0)
            mInsertMode = !mInsertMode;
        break;
    case kKeyEscape:
        if (HasSelection()) {
            CollapseSelection();
            Redraw();
        }
        // Escape is also passed to the owner, after the selection is dropped, and the owner's
        // answer becomes the result.
        return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
    default: break;
    }
    return true;
}

bool cKXWinTextEdit::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    if (key == kKeyEscape)
        return SendWindowMessage(GetOwner(), kKXWinMsgKeyUp, key, modifiers, 0);
    return true;
}

// --- Typing ----------------------------------------------------------------------

bool cKXWinTextEdit::OnChar(uint32_t character)
{
    // Characters arrive one byte at a time. In double-byte mode a lead byte waits in mPending,
    // returning true, until the next call brings its trail byte; the two are then inserted
    // together as one character.
    const uint8_t byte = static_cast<uint8_t>(character & 0xFF);
    cWQKeyboardState* keys = GetKeyboardState();
    const bool ctrl = keys != nullptr && keys->IsKeyDown(kKeyControl);
    const bool alt = keys != nullptr && keys->IsKeyDown(kKeyAlt);
    if (mSkipNextByte) {
        mSkipNextByte = false;
        return true;
    }
    uint8_t typed = byte;
    // The test for an empty mPending matters because a trail byte can have a value that is also
    // valid as a lead byte; with a lead already waiting, the byte must complete it.
    if (mDoubleByte && mPending.empty() && KXIsLeadByte(static_cast<uint32_t>(mLanguage), byte)) {
        const bool refused = (mLanguage == static_cast<int32_t>(kKXLangKorean) && byte >= 0xC9 && byte <= 0xFE) ||
                             (mLanguage == static_cast<int32_t>(kKXLangSimplifiedChinese) && byte >= 0xFD);
        if (!refused) {
            mPending.assign(1, static_cast<char>(byte));
            return true;
        }
        // Its trail byte is dropped, the replacement stands for both.
        mSkipNextByte = true;
        mPending.assign(1, mReplacement.empty() ? '-' : mReplacement[0]);
    } else {
        // Enter arrives as carriage return, but lines in the text end with a newline.
        if (typed == 13)
            typed = 10;
        if (mDoubleByte)
            mPending.push_back(static_cast<char>(typed));
        else
            mPending.assign(1, static_cast<char>(typed));
    }
    // Drops control characters other than newline, among them the backspace character, whose key
    // OnKeyDown has already handled.
    const bool printable = typed >= 0x20 || typed == 10;
    if ((mOptions & kKXEditEditable) != 0 && printable && !ctrl && !alt && !HasCapture() && !mPending.empty()) {
        if ((mOptions & kKXEditSingleLine) != 0 && mPending[0] == '\n') {
            CollapseSelection();
            Redraw();
        } else {
            const cKXTextEditCaret before = mCaret;
            cWQString removed;
            uint32_t at = mCaret.offset;
            if (HasSelection()) {
                at = std::min(mCaret.anchor, mCaret.end);
                DeleteText(at, std::max(mCaret.anchor, mCaret.end) - at, &removed);
                SetCaretOffset(at);
                CollapseSelection();
            } else if (!mInsertMode && mCaret.offset < Length()) {
                DeleteChar(mCaret.offset, 0, &removed);
            }
            // Read again because removing a selection has moved the caret to its start.
            at = mCaret.offset;
            const uint32_t n = InsertText(mPending.data(), static_cast<uint32_t>(mPending.size()), at);
            if (n != 0) {
                // The inserted count, not the typed one: undo takes back exactly that.
                RecordInsertion(before, at, n, std::string(removed.View()));
            } else {
                PlaySound(kKXEditSoundRefused);
                // The old text may be gone even though the new text was refused, so the deletion
                // gets its own record and undo can bring it back.
                if (removed.Length() != 0)
                    RecordDeletion(before, at, std::string(removed.View()));
            }
            mGoalX = -1;
            CollapseSelection();
            ScrollToCaret();
        }
    }
    mPending.clear();
    return false;
}

// --- Mouse -----------------------------------------------------------------------

bool cKXWinTextEdit::OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons)
{
    if ((mOptions & kKXEditEditable) == 0)
        return true;
    // The second press stops the watch, so a third quick press counts as a new first click. Only
    // the time between presses is compared.
    const bool doubleClick = mClickWatch.IsRunning() && mClickWatch.GetElapsed() < mDoubleClickTime;
    if (doubleClick)
        mClickWatch.Stop();
    else
        mClickWatch.Restart();
    SetCapture();
    uint32_t line = 0;
    uint32_t column = 0;
    PointToLineCol(x, y, &line, &column);
    SetCaretLineCol(line, column);
    KeepCaretBeforeNewline();
    mCaret.end = mCaret.offset;
    // With Shift held the old anchor stays, and the selection stretches from it to the clicked
    // place.
    if ((buttons & kKXWinBtnShift) == 0)
        mCaret.anchor = mCaret.offset;
    if (doubleClick)
        SelectWord();
    Redraw();
    mGoalX = -1;
    return true;
}

bool cKXWinTextEdit::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    if ((mOptions & kKXEditEditable) == 0)
        return true;
    if (!HasCapture()) {
        if (mAutoScrollTimer.IsRunning())
            mAutoScrollTimer.Stop();
        return true;
    }
    // The timer starts with the first move of a drag, not with the press, so a plain click never
    // scrolls. The anchor set by the press stays fixed while the end follows the mouse.
    if (!mAutoScrollTimer.IsRunning()) {
        mAutoScrollPost->SetManager(GetWindowManager());
        mAutoScrollTimer.StartPeriodic(kKXEditAutoScrollMs, mAutoScrollPost);
    }
    uint32_t line = 0;
    uint32_t column = 0;
    PointToLineCol(x, y, &line, &column);
    SetCaretLineCol(line, column);
    KeepCaretBeforeNewline();
    if (mCaret.end != mCaret.offset) {
        mCaret.end = mCaret.offset;
        Redraw();
    }
    return true;
}

bool cKXWinTextEdit::OnLeftButtonUp(int32_t, int32_t, uint32_t)
{
    if ((mOptions & kKXEditEditable) == 0)
        return true;
    if (HasCapture()) {
        ReleaseCapture();
        mAutoScrollTimer.Stop();
    }
    return true;
}

// Scrolls while a drag is held outside the edit, with a margin of 3 pixels: at height 100,
// scrolling down starts at y 103 and scrolling up at -4. After each scroll, OnMouseMove is called
// with a point half a line inside the edge, so the selection grows onto the newly shown line.
void cKXWinTextEdit::AutoScroll()
{
    if (!HasCapture())
        return;
    cKXWinMgr* manager = GetWindowManager();
    int32_t x = 0;
    int32_t y = 0;
    if (manager == nullptr || !manager->GetCursorPosIn(this, &x, &y))
        return;
    if (y < -3) {
        if (ScrollUp())
            OnMouseMove(x, mLineHeight / 2, 0);
    } else if (y >= GetHeight() + 3) {
        if (ScrollDown())
            OnMouseMove(x, GetHeight() - mLineHeight / 2, 0);
    }
}

bool cKXWinTextEdit::OnMouseWheel(int32_t, int32_t, uint32_t, int32_t amount)
{
    if (HasCapture())
        return true;
    // Stops at the first line that does not move: the rest would not either.
    for (int32_t i = 0; i < amount / 100 && ScrollUp(); ++i) {
    }
    for (int32_t i = 0; i < amount / -100 && ScrollDown(); ++i) {
    }
    return true;
}

// --- Focus and blinking ----------------------------------------------------------

bool cKXWinTextEdit::OnFocusGained(cKXWin* previous)
{
    if ((mOptions & kKXEditEditable) != 0)
        Redraw();
    return cKXWin::OnFocusGained(previous);
}

bool cKXWinTextEdit::OnFocusLost(cKXWin* next)
{
    if ((mOptions & kKXEditEditable) != 0)
        Redraw();
    return cKXWin::OnFocusLost(next);
}

void cKXWinTextEdit::BlinkStep()
{
    // A message still queued when blinking was switched off shows nothing.
    if ((mOptions & kKXEditBlink) == 0) {
        mCaretShown = false;
        return;
    }
    // The caret toggles only while this edit has the focus; otherwise its state stays as it was.
    cKXWinMgr* manager = GetWindowManager();
    if (manager == nullptr || manager->GetFocus() != this)
        return;
    mCaretShown = !mCaretShown;
    Redraw();
}
