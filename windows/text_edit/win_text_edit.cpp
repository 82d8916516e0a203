// The text edit's class, options, text, lines, editing and history.
#include "windows/text_edit/win_text_edit.h"

#include <algorithm>
#include <utility>

#include "foundation/text/locale_mgr.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/lead_bytes.h"
#include "windows/core/sound_service.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"

namespace {

constexpr uint32_t kCursorIBeam = 2;
constexpr uint32_t kLineStartsReserved = 32;
constexpr uint32_t kBlinkMin = 250;
constexpr uint32_t kBlinkMax = 10000;
constexpr uint32_t kColorDefaults[6] = {0, kKXEditColorSame, 0, kKXEditColorSame, 0xFFFFFFFF, kKXEditColorSame};

bool IsDoubleByteLanguage(int32_t language)
{
    return language == static_cast<int32_t>(kKXLangJapanese) ||
           language == static_cast<int32_t>(kKXLangSimplifiedChinese) ||
           language == static_cast<int32_t>(kKXLangTraditionalChinese) ||
           language == static_cast<int32_t>(kKXLangThai) || language == static_cast<int32_t>(kKXLangKorean);
}

}  // namespace

// Timer callbacks get this post rather than the window, so a tick touches no window state itself:
// it queues a message that DoMessage handles later. The test of mManager and its use sit under one
// lock, and a null manager drops the tick.
void cKXEditTimerPost::Post()
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mManager != nullptr)
        mManager->PostWindowMessage(mTarget, mType, 0, 0, 0);
}

// --- Construction and life --------------------------------------------------------

cKXWinTextEdit::cKXWinTextEdit(uint32_t options)
{
    Setup(options);
}

cKXWinTextEdit::cKXWinTextEdit(cKXWinMgr* manager, cWQKeyboardState* keyboardState, uint32_t options)
    : cKXWin(manager, keyboardState)
{
    Setup(options);
}

cKXWinTextEdit::~cKXWinTextEdit()
{
    Shutdown();
    // The timers carry the posts as bare addresses in their callback context, so they are stopped
    // before the posts are detached and released.
    mBlinkTimer.Stop();
    mAutoScrollTimer.Stop();
    for (cKXEditTimerPost* post : {mBlinkPost, mAutoScrollPost}) {
        if (post != nullptr) {
            post->Detach();
            post->Release();
        }
    }
}

void cKXWinTextEdit::Setup(uint32_t options)
{
    mCaret = {};
    mTopLine = 0;
    mGoalX = -1;
    mUndoLimit = 16384;
    SetBackColor(255, 255, 255);
    for (uint32_t i = 0; i < 6; ++i)
        ResetColor(i);
    mSelectionColor = 0;
    mFocusFrameColor = 0;
    mCaretColor = 0;
    KXAssignCounted(mVSkin, static_cast<cKXBuffer*>(nullptr));
    KXAssignCounted(mHSkin, static_cast<cKXBuffer*>(nullptr));
    mClickWatch.Stop();
    mDoubleClickTime = 500;
    mBlinkInterval = 1000;
    // The posts are made once and kept if Setup runs again; the window holds one reference on each
    // until its destructor.
    if (mBlinkPost == nullptr) {
        mBlinkPost = new cKXEditTimerPost(GetWindowManager(), this, kKXWinMsgEditBlink);
        mBlinkPost->AddRef();
        mAutoScrollPost = new cKXEditTimerPost(GetWindowManager(), this, kKXWinMsgEditAutoScroll);
        mAutoScrollPost->AddRef();
    }
    mBlinkTimer.SetCallback(&OnBlinkTimer, reinterpret_cast<uintptr_t>(mBlinkPost));
    mAutoScrollTimer.SetCallback(&OnAutoScrollTimer, reinterpret_cast<uintptr_t>(mAutoScrollPost));
    // Comes last because it can start the blink timer at once, which needs the post, the callback
    // and the interval set above.
    SetOptions(options);
}

bool cKXWinTextEdit::QueryInterface(KXIID iid, void** out)
{
    // The cast picks the interface part of this object, whose address can differ from that of the
    // window. The caller owns the reference added here; a null out is left to the base class.
    if (iid == kKXIIDWinTextEdit && out != nullptr) {
        *out = static_cast<cKXWinTextEditInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinTextEdit::DoMessage(const cKXMessage& message)
{
    if (message.type == kKXWinMsgEditBlink) {
        BlinkStep();
        return true;
    }
    if (message.type == kKXWinMsgEditAutoScroll) {
        AutoScroll();
        return true;
    }
    return cKXWin::DoMessage(message);
}

bool cKXWinTextEdit::Init()
{
    // A second call is harmless: it answers true without laying out the text or starting the timer
    // again. Shutdown resets mInitDone so that the window can be initialised once more.
    if (IsCreated() || mInitDone)
        return true;
    mInitDone = true;
    // A font set before Init is kept. SetFont does no layout until the window is created, hence
    // the separate Relayout below.
    if (mFont == nullptr) {
        if (cKXWinStyle* style = KXGetWinStyle())
            SetFont(style->GetFont(kKXStyleFontDefault));
    }
    mLineStarts.reserve(kLineStartsReserved);
    // The font's line height and the text size take effect here.
    Relayout();
    if ((mOptions & kKXEditEditable) != 0)
        ApplyEditCursor();
    if ((mOptions & (kKXEditBlink | kKXEditEditable)) == (kKXEditBlink | kKXEditEditable))
        StartBlinkTimer();
    cWQLocaleMgr* locale = KXGetLocaleManager();
    SetLanguage(locale != nullptr ? static_cast<int32_t>(locale->GetLanguage()) : 1);
    return cKXWin::Init();
}

bool cKXWinTextEdit::Shutdown()
{
    // The member is nulled before the release, so nothing reached from Release can find the old
    // font through it.
    if (mFont != nullptr)
        std::exchange(mFont, nullptr)->Release();
    // A callback already past its timer's stop finds its post detached only
    // at destruction; until then it can only queue a message, which the
    // manager drops for a dead window.
    mBlinkTimer.Stop();
    mAutoScrollTimer.Stop();
    KXAssignCounted(mVBar, static_cast<cKXWinScrollBarInterface*>(nullptr));
    KXAssignCounted(mHBar, static_cast<cKXWinScrollBarInterface*>(nullptr));
    KXAssignCounted(mVSkin, static_cast<cKXBuffer*>(nullptr));
    KXAssignCounted(mHSkin, static_cast<cKXBuffer*>(nullptr));
    mInitDone = false;
    return cKXWin::Shutdown();
}

void cKXWinTextEdit::SetLanguage(int32_t language)
{
    mLanguage = language;
    mDoubleByte = IsDoubleByteLanguage(language);
}

void cKXWinTextEdit::ApplyEditCursor()
{
    cKXCursorMgr* cursors = GetCursorManager();
    // With no cursor manager, or no cursor under this id, the window is given a null cursor.
    SetCursor(cursors != nullptr ? cursors->GetCursor(kCursorIBeam) : nullptr, false);
}

void cKXWinTextEdit::StartBlinkTimer()
{
    if (!mBlinkTimer.IsRunning()) {
        // The manager is read again at each start, so one the window gained after Setup is picked
        // up.
        mBlinkPost->SetManager(GetWindowManager());
        // Ticks come at half the interval, so two of them make one full interval: 1000 gives a
        // message every 500 ms.
        mBlinkTimer.StartPeriodic(mBlinkInterval / 2, mBlinkPost);
    }
}

void cKXWinTextEdit::OnBlinkTimer(uintptr_t context)
{
    reinterpret_cast<cKXEditTimerPost*>(context)->Post();
}

void cKXWinTextEdit::OnAutoScrollTimer(uintptr_t context)
{
    reinterpret_cast<cKXEditTimerPost*>(context)->Post();
}

// --- Options and settings --------------------------------------------------------

void cKXWinTextEdit::SetOptions(uint32_t options)
{
    if (options == mOptions)
        return;
    // Conflicting options are settled before they are stored. Wrapped lines need no horizontal
    // scroll bar, and a single line has neither wrapping nor that bar, so asking for all three
    // leaves just the single-line bit.
    if ((options & kKXEditWordWrap) != 0)
        options &= ~kKXEditHScrollBar;
    if ((options & kKXEditSingleLine) != 0)
        options &= ~(kKXEditWordWrap | kKXEditHScrollBar);
    // Compared after the conflicts are settled, so a bit that was asked for but dropped does not
    // count as a change.
    const uint32_t changed = options ^ mOptions;
    mOptions = options;
    // Blinking needs both bits: a read-only text never runs the timer, and losing either bit stops
    // it.
    if ((options & (kKXEditBlink | kKXEditEditable)) == (kKXEditBlink | kKXEditEditable))
        StartBlinkTimer();
    else if (mBlinkTimer.IsRunning())
        mBlinkTimer.Stop();
    // Only these three options lead to a new layout, a redraw and a choice of cursor here; other
    // bits are just stored, apart from their effect on the blink timer.
    if ((changed & (kKXEditEditable | kKXEditWordWrap | kKXEditVScrollBar)) != 0) {
        Relayout();
        Redraw();
        if ((options & kKXEditEditable) != 0)
            ApplyEditCursor();
        else
            SetCursor(nullptr, false);
    }
}

void cKXWinTextEdit::SetOptionBits(uint32_t bits)
{
    // Skipped only when all the bits are already on, while ClearOptionBits acts as soon as one of
    // them is on.
    if ((mOptions & bits) != bits)
        SetOptions(mOptions | bits);
}

void cKXWinTextEdit::ClearOptionBits(uint32_t bits)
{
    if ((mOptions & bits) != 0)
        SetOptions(mOptions & ~bits);
}

bool cKXWinTextEdit::SetBlinkInterval(uint32_t milliseconds)
{
    // Values outside the range are moved to its nearer end: 100 becomes 250 and 20000 becomes
    // 10000.
    mBlinkInterval = std::clamp(milliseconds, kBlinkMin, kBlinkMax);
    if (IsCreated() && TestOptions(kKXEditBlink)) {
        // The period is taken when the timer starts.
        ClearOptionBits(kKXEditBlink);
        SetOptionBits(kKXEditBlink);
    }
    return true;
}

bool cKXWinTextEdit::SetColor(uint32_t index, uint32_t colour)
{
    if (index >= 6)
        return false;
    mColors[index] = colour;
    return true;
}

bool cKXWinTextEdit::GetColor(uint32_t index, uint32_t* out)
{
    if (index >= 6 || out == nullptr)
        return false;
    *out = mColors[index];
    return true;
}

bool cKXWinTextEdit::ResetColor(uint32_t index)
{
    // An index past 5 changes nothing but still answers true, where SetColor and GetColor answer
    // false.
    if (index < 6)
        mColors[index] = kColorDefaults[index];
    return true;
}

void cKXWinTextEdit::SetBackColorNative(uint16_t pixel)
{
    cKXWin::SetBackColorNative(pixel);
    // The new colour shows only if the window paints its own background, so otherwise no redraw is
    // asked for.
    if ((mOptions & kKXEditFillBackground) != 0)
        Redraw();
}

void cKXWinTextEdit::SetFocusFrame(bool on, uint16_t pixel)
{
    mOptions = on ? (mOptions | kKXEditFocusFrame) : (mOptions & ~kKXEditFocusFrame);
    mFocusFrameColor = pixel;
}

void cKXWinTextEdit::SetFont(cKXFont* font)
{
    KXAssignCounted(mFont, font);
    // Line height and wrapping both depend on the font, so a live window is laid out again. Before
    // creation this is left to Init.
    if (IsCreated()) {
        Relayout();
        Redraw();
    }
}

bool cKXWinTextEdit::SetSound(uint32_t index, uint32_t soundId)
{
    if (index >= 4)
        return false;
    mSounds[index] = soundId;
    return true;
}

bool cKXWinTextEdit::PlaySound(uint32_t index)
{
    // A sound id of 0 marks a silent slot and answers false, as does an index past 3.
    if (index >= 4 || mSounds[index] == 0)
        return false;
    bool played = false;
    KXPlayControlSound(mSounds[index], &played);
    return played;
}

void cKXWinTextEdit::Redraw()
{
    Invalidate();
}

// --- Characters ------------------------------------------------------------------

uint32_t cKXWinTextEdit::CharLengthIn(std::string_view text, uint32_t position) const
{
    const uint32_t length = static_cast<uint32_t>(text.size());
    if (position >= length)
        return 0;
    if (!mDoubleByte)
        return 1;
    const auto* t = reinterpret_cast<const uint8_t*>(text.data());
    const uint32_t remaining = length - position;
    // A Thai cell is one byte plus up to two following bytes found in the list. The first byte is
    // not tested, and the cell stops at the end of the text.
    if (mLanguage == static_cast<int32_t>(kKXLangThai)) {
        uint32_t n = 1;
        while (n < 3 && n < remaining && KXIsInLeadByteList(t[position + n]))
            ++n;
        return n;
    }
    // A lead byte at the very end stands alone: a cell never passes the text.
    return KXIsLeadByte(static_cast<uint32_t>(mLanguage), t[position]) && remaining >= 2 ? 2 : 1;
}

uint32_t cKXWinTextEdit::CharLengthAt(uint32_t position) const
{
    return CharLengthIn(mText, position);
}

// Gives the size of the character that ends at position, for stepping backwards. Position is first
// held to the text, and 0 is returned only at the start.
uint32_t cKXWinTextEdit::CharLengthBefore(uint32_t position) const
{
    position = std::min(position, Length());
    if (position == 0)
        return 0;
    if (position == 1 || !mDoubleByte)
        return 1;
    const auto* t = reinterpret_cast<const uint8_t*>(mText.data());
    if (mLanguage == static_cast<int32_t>(kKXLangThai)) {
        uint32_t n = 1;
        // The same Thai rule read backwards: each listed byte belongs to the one before it, up to
        // three bytes in all. The test against 0 keeps the scan inside the text.
        while (n < 3 && position - n > 0 && KXIsInLeadByteList(t[position - n]))
            ++n;
        return n;
    }
    // Lead and trail bytes are only known by walking from the start.
    uint32_t i = 0;
    // Looking at the previous byte alone is not enough, since a trail byte can have the value of a
    // lead byte. For a single byte, a lead and a trail with position 3, the walk goes 0, 1, 3; the
    // last step covered two bytes, so the answer is 2. The cost grows with position.
    bool trailBefore = false;
    while (i < position) {
        if (i + 1 < position && KXIsLeadByte(static_cast<uint32_t>(mLanguage), t[i])) {
            trailBefore = i + 2 == position;
            i += 2;
        } else {
            trailBefore = false;
            i += 1;
        }
    }
    return trailBefore ? 2 : 1;
}

bool cKXWinTextEdit::IsAcceptedChar(const char* bytes, uint32_t length) const
{
    if (!mDoubleByte || length < 2)
        return true;
    // Only two-byte characters are judged, by their first byte: Korean refuses 0xC9 to 0xFE,
    // Simplified Chinese 0xFD and 0xFE. Single bytes pass in every language.
    const uint8_t first = static_cast<uint8_t>(bytes[0]);
    if (mLanguage == static_cast<int32_t>(kKXLangKorean) && first >= 0xC9 && first <= 0xFE)
        return false;
    if (mLanguage == static_cast<int32_t>(kKXLangSimplifiedChinese) && (first == 0xFD || first == 0xFE))
        return false;
    return true;
}

// Removes refused characters in place, and newlines too in a single-line edit, and returns the
// number of bytes dropped. It goes by whole characters, so a trail byte is never tested alone.
uint32_t cKXWinTextEdit::FilterText(std::string& text) const
{
    std::string kept;
    uint32_t dropped = 0;
    const uint32_t length = static_cast<uint32_t>(text.size());
    for (uint32_t p = 0; p < length;) {
        const uint32_t n = CharLengthIn(text, p);
        const bool newline = text[p] == '\n' && (mOptions & kKXEditSingleLine) != 0;
        if (newline || !IsAcceptedChar(text.data() + p, n)) {
            // The copy begins at the first drop, so text with nothing to remove is left as it is.
            // For a single-line "a\nb", kept becomes "a" at position 1, then "b" is appended, and
            // 1 is returned.
            if (dropped == 0)
                kept.assign(text, 0, p);
            dropped += n;
        } else if (dropped != 0) {
            kept.append(text, p, n);
        }
        p += n;
    }
    if (dropped != 0)
        text = std::move(kept);
    return dropped;
}

uint32_t cKXWinTextEdit::CutAtBoundary(const std::string& text, uint32_t room) const
{
    const uint32_t length = static_cast<uint32_t>(text.size());
    if (!mDoubleByte)
        return std::min(room, length);
    uint32_t p = 0;
    while (p < room && p < length)
        p += CharLengthIn(text, p);
    return p;
}

// --- Lines -----------------------------------------------------------------------

uint32_t cKXWinTextEdit::LineStart(uint32_t line) const
{
    if (mLineStarts.empty())
        return 0;
    return mLineStarts[std::min<size_t>(line, mLineStarts.size() - 1)];
}

uint32_t cKXWinTextEdit::LineLength(uint32_t line) const
{
    const uint32_t length = Length();
    if (length == 0 || line >= mLineStarts.size())
        return 0;
    const uint32_t start = std::min(mLineStarts[line], length);
    // A line runs up to the next line's start, so its length includes the newline that ends it.
    const uint32_t next = line + 1 < mLineStarts.size() ? std::min(mLineStarts[line + 1], length) : length;
    return next > start ? next - start : 0;
}

void cKXWinTextEdit::Rewrap(int32_t firstLine)
{
    RewrapLines(firstLine, nullptr);
}

// mText must already hold the edit, while mLineStarts still describes the text before it. A null
// edit rebuilds every break from firstLine on. With an edit, the rebuild stops at the first new
// break that was also a break before, and the later starts are only shifted. The start of
// firstLine is kept as it is, so it must lie at or before the edit.
void cKXWinTextEdit::RewrapLines(int32_t firstLine, const cEdit* edit)
{
    const uint32_t length = Length();
    if (mFont == nullptr) {
        // No lines are broken without a font: the whole text is one line.
        mLineStarts.assign(length == 0 ? 0 : 1, 0);
        return;
    }
    if (length == 0) {
        // Empty text has no lines at all, not one empty line, so code that reads mLineStarts must
        // allow for an empty vector.
        mLineStarts.clear();
        mCaret.line = mCaret.column = mCaret.offset = 0;
        return;
    }
    if (firstLine < 0 || mLineStarts.empty())
        firstLine = 0;
    if (mLineStarts.empty())
        mLineStarts.push_back(0);
    uint32_t first = std::min<uint32_t>(static_cast<uint32_t>(firstLine), static_cast<uint32_t>(mLineStarts.size() - 1));
    // Old starts past the edit, to stop the rebuild where they hold again.
    std::vector<uint32_t>& tail = mOldStarts;
    tail.clear();
    uint32_t newEnd = 0;
    int64_t delta = 0;
    // Inserting "x" at 4 in "ab\ncd\nef" has old starts 0, 3, 6. With first 0, tail is 3, 6,
    // newEnd is 5 and delta is 1. Break 3 lies before newEnd and is simply stored; break 7 maps
    // back to the old 6, which is in tail, so 7 is stored and the work ends.
    if (edit != nullptr) {
        tail.assign(mLineStarts.begin() + first + 1, mLineStarts.end());
        newEnd = edit->offset + edit->inserted;
        delta = int64_t{edit->inserted} - edit->removed;
    }
    size_t j = 0;
    mLineStarts.resize(first + 1);
    uint32_t p = std::min(mLineStarts[first], length);
    const bool wrap = (mOptions & kKXEditWordWrap) != 0;
    while (p < length) {
        uint32_t n = 0;
        if (wrap) {
            n = mFont->FitLine(mText.data() + p, length - p, mTextWidth, true);
        } else {
            // Without wrapping, a line ends just after its newline, or at the end of the text.
            const size_t newline = mText.find('\n', p);
            n = newline == std::string::npos ? length - p : static_cast<uint32_t>(newline - p + 1);
        }
        // A width narrower than the first character still moves on.
        if (n == 0)
            n = std::max<uint32_t>(CharLengthAt(p), 1);
        n = std::min(n, length - p);
        p += n;
        // Text that ends without a newline opens no further line, but a final newline does: "ab"
        // has the single start 0, while "ab\n" has 0 and 3, so the caret can stand on the empty
        // last line.
        if (p == length && mText[length - 1] != '\n')
            break;
        if (edit != nullptr && p >= newEnd) {
            // The place this break had before the edit. Both lists ascend, so j only moves forward
            // and the search costs one pass over tail in total.
            const int64_t old = int64_t{p} - delta;
            while (j < tail.size() && tail[j] < old)
                ++j;
            if (j < tail.size() && tail[j] == old) {
                // From here on the text and its breaks are the old ones, shifted.
                for (; j < tail.size(); ++j)
                    mLineStarts.push_back(static_cast<uint32_t>(tail[j] + delta));
                return;
            }
        }
        mLineStarts.push_back(p);
    }
}

// The order matters: line height and text size come first, because wrapping and the page size use
// them; then the lines are rebuilt, and only then can the caret and top line be fitted to them.
void cKXWinTextEdit::Relayout()
{
    // At least 1, because the page size divides by it; without a font 16 is used.
    mLineHeight = mFont != nullptr ? std::max<int32_t>(mFont->GetCharHeight(0), 1) : 16;
    ComputeTextSize();
    // Only whole lines count: a height of 100 with lines of 16 gives 6.
    mLinesPerPage = mTextHeight > 0 ? static_cast<uint32_t>(mTextHeight) / static_cast<uint32_t>(mLineHeight) : 0;
    Rewrap(0);
    UpdateVScrollBar(true);
    ClampCaret();
    if (mLineStarts.empty())
        mTopLine = 0;
    else if (mTopLine >= mLineStarts.size())
        mTopLine = static_cast<uint32_t>(mLineStarts.size() - 1);
    UpdateScrollBars();
}

void cKXWinTextEdit::ClampCaret()
{
    const uint32_t length = Length();
    if (length == 0) {
        mCaret = {};
        return;
    }
    mCaret.offset = std::min(mCaret.offset, length);
    // Line and column are derived from the offset, so they are worked out again after it is
    // limited and need current line starts.
    OffsetToLineCol(mCaret.offset, &mCaret.line, &mCaret.column);
    mCaret.end = std::min(mCaret.end, length);
    mCaret.anchor = std::min(mCaret.anchor, length);
}

uint32_t cKXWinTextEdit::LineOfOffset(uint32_t offset) const
{
    const auto it = std::upper_bound(mLineStarts.begin(), mLineStarts.end(), offset);
    return it == mLineStarts.begin() ? 0 : static_cast<uint32_t>(it - mLineStarts.begin() - 1);
}

void cKXWinTextEdit::OffsetToLineCol(uint32_t offset, uint32_t* line, uint32_t* column) const
{
    uint32_t l = 0;
    uint32_t c = 0;
    if (!mLineStarts.empty() && !mText.empty() && offset != 0) {
        offset = std::min(offset, Length());
        l = LineOfOffset(offset);
        c = offset - mLineStarts[l];
    }
    if (line != nullptr)
        *line = l;
    if (column != nullptr)
        *column = c;
}

// Always writes an offset inside the text. False means that the text is empty or the place lay
// past its end and was moved there. Only the end of the text is checked, so a column longer than
// its line runs on into the following ones.
bool cKXWinTextEdit::LineColToOffset(uint32_t line, uint32_t column, uint32_t* offset) const
{
    const uint32_t length = Length();
    if (length == 0) {
        *offset = 0;
        return false;
    }
    // Added in 64 bits, so a huge column cannot wrap round to a small offset.
    const uint64_t at = uint64_t{LineStart(line)} + column;
    if (at > length) {
        *offset = length;
        return false;
    }
    *offset = static_cast<uint32_t>(at);
    return true;
}

void cKXWinTextEdit::FollowOffset()
{
    OffsetToLineCol(mCaret.offset, &mCaret.line, &mCaret.column);
}

// --- Setting, inserting, deleting and finding -------------------------------------

bool cKXWinTextEdit::SetText(const char* bytes, uint32_t length)
{
    std::string copy;
    if (bytes != nullptr)
        copy.assign(bytes, length);
    // Cleared before the empty case below, whose Relayout then sees no text and resets the caret
    // and top line.
    mText.clear();
    FilterText(copy);
    if (copy.empty()) {
        Relayout();
        Redraw();
        mUndo.clear();
        mRedo.clear();
        return true;
    }
    if (copy.size() > mMaxLength) {
        copy.resize(CutAtBoundary(copy, mMaxLength));
        PlaySound(kKXEditSoundRefused);
    }
    mText = std::move(copy);
    Rewrap(0);
    UpdateVScrollBar(true);
    mCaret = {};
    UpdateScrollBars();
    Redraw();
    // History records hold offsets into the text just replaced, so they go with it.
    mUndo.clear();
    mRedo.clear();
    return true;
}

// Returns the bytes really inserted, after filtering and the length limit, which can be fewer than
// length. A result of 0 means that text, lines and caret are unchanged. Records no history, and
// neither do the delete methods.
uint32_t cKXWinTextEdit::InsertText(const char* bytes, uint32_t length, uint32_t offset)
{
    if (bytes == nullptr || length == 0)
        return 0;
    // Copied first, so filtering and cutting leave the caller's bytes alone.
    std::string copy(bytes, length);
    offset = std::min(offset, Length());
    FilterText(copy);
    if (copy.empty())
        return 0;
    // Tested before subtracting, since the unsigned difference would wrap if the text were already
    // longer than the limit.
    const uint32_t room = Length() >= mMaxLength ? 0 : mMaxLength - Length();
    if (copy.size() > room) {
        copy.resize(room == 0 ? 0 : CutAtBoundary(copy, room));
        PlaySound(kKXEditSoundRefused);
        if (copy.empty())
            return 0;
    }
    const uint32_t n = static_cast<uint32_t>(copy.size());
    if (mLineStarts.empty())
        mLineStarts.push_back(0);
    uint32_t line = 0;
    OffsetToLineCol(offset, &line, nullptr);
    mText.insert(offset, copy);
    mCaret.offset = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{mCaret.offset} + n, Length()));
    const cEdit edit{offset, 0, n};
    RewrapLines(static_cast<int32_t>(line) - 1, &edit);
    // Line and column from the rebuilt lines: a wrap may have moved the caret.
    FollowOffset();
    UpdateVScrollBar(true);
    ScrollToCaret();
    UpdateScrollBars();
    Redraw();
    return n;
}

uint32_t cKXWinTextEdit::InsertTextAt(const char* bytes, uint32_t length, uint32_t line, uint32_t column)
{
    uint32_t offset = 0;
    // The result is not needed: a place past the end has become the end of the text, so the bytes
    // are appended there.
    LineColToOffset(line, column, &offset);
    return InsertText(bytes, length, offset);
}

uint32_t cKXWinTextEdit::DeleteText(uint32_t offset, uint32_t count, cWQStringInterface* removed)
{
    const uint32_t length = Length();
    if (offset >= length)
        return 0;
    // A count of 0 still moves the caret and rebuilds from there.
    count = std::min(count, length - offset);
    if (removed != nullptr)
        removed->Assign(mText.data() + offset, count);
    uint32_t line = 0;
    OffsetToLineCol(offset, &line, nullptr);
    mText.erase(offset, count);
    mCaret.offset = offset;
    const cEdit edit{offset, count, 0};
    RewrapLines(static_cast<int32_t>(line) - 1, &edit);
    FollowOffset();
    UpdateVScrollBar(true);
    const int64_t spare = int64_t{mLinesPerPage} - static_cast<int64_t>(mLineStarts.size()) + mTopLine;
    if (spare > 0 && mTopLine > 0) {
        mTopLine = static_cast<uint32_t>(std::max<int64_t>(int64_t{mTopLine} - spare, 0));
        UpdateVScrollBar(false);
    }
    ScrollToCaret();
    UpdateScrollBars();
    Redraw();
    return count;
}

uint32_t cKXWinTextEdit::DeleteTextAt(uint32_t line, uint32_t column, uint32_t count, cWQStringInterface* removed)
{
    uint32_t offset = 0;
    LineColToOffset(line, column, &offset);
    return DeleteText(offset, count, removed);
}

uint32_t cKXWinTextEdit::DeleteRange(uint32_t line1, uint32_t column1, uint32_t line2, uint32_t column2)
{
    uint32_t a = 0;
    uint32_t b = 0;
    LineColToOffset(line1, column1, &a);
    LineColToOffset(line2, column2, &b);
    // The two places may come in either order; the smaller offset is where the deletion starts.
    return DeleteText(std::min(a, b), std::max(a, b) - std::min(a, b), nullptr);
}

bool cKXWinTextEdit::DeleteChar(uint32_t offset, uint32_t, cWQStringInterface* removed)
{
    const uint32_t length = Length();
    if (length == 0)
        return false;
    // Past the end means the last character (never half of one).
    if (offset >= length)
        offset = length - CharLengthBefore(length);
    const uint32_t n = CharLengthAt(offset);
    if (removed != nullptr)
        removed->Assign(mText.data() + offset, n);
    uint32_t line = 0;
    OffsetToLineCol(offset, &line, nullptr);
    mText.erase(offset, n);
    mCaret.offset = offset;
    const cEdit edit{offset, n, 0};
    RewrapLines(static_cast<int32_t>(line) - 1, &edit);
    UpdateVScrollBar(true);
    FollowOffset();
    const int64_t spare = int64_t{mLinesPerPage} - static_cast<int64_t>(mLineStarts.size()) + mTopLine;
    if (spare > 0 && mTopLine > 0) {
        mTopLine = static_cast<uint32_t>(std::max<int64_t>(int64_t{mTopLine} - spare, 0));
        UpdateVScrollBar(false);
    }
    ScrollToCaret();
    UpdateScrollBars();
    // When all lines fit on one page, the view goes back to the first line.
    if (mLineStarts.size() <= mLinesPerPage) {
        mTopLine = 0;
        UpdateVScrollBar(false);
    }
    Redraw();
    return true;
}

int32_t cKXWinTextEdit::Find(const char* bytes, uint32_t length, uint32_t start, bool forward)
{
    if (bytes == nullptr && length != 0)
        return -1;
    const std::string_view needle(bytes != nullptr ? bytes : "", length);
    const std::string_view text(mText);
    // Forward takes the first match starting at or after start, backward the last one starting at
    // or before it. Case and bytes must match exactly.
    const size_t at = forward ? text.find(needle, start) : text.rfind(needle, start);
    // An empty needle can match at the very end of the text, which is not a character position, so
    // that counts as not found.
    if (at == std::string_view::npos || at >= text.size())
        return -1;
    return static_cast<int32_t>(at);
}

// On entry count is the room in out, on return the bytes available within it. A null out copies
// nothing and returns 0 but still sets count, so a large count asks for the length: 100 on a
// 5-byte text becomes 5. No terminating zero is written.
uint32_t cKXWinTextEdit::GetTextChars(char* out, uint32_t* count)
{
    if (count == nullptr)
        return 0;
    *count = std::min(*count, Length());
    if (out == nullptr)
        return 0;
    std::copy_n(mText.data(), *count, out);
    return *count;
}

void cKXWinTextEdit::GetTextString(cWQStringInterface& out)
{
    out.Assign(mText.data(), Length());
}

// --- Undo and redo ---------------------------------------------------------------

void cKXWinTextEdit::PushUndo(cKXTextEditUndoRecord record)
{
    if (mUndo.size() >= mUndoLimit) {
        // The oldest quarter goes; a small limit still drops enough to hold it.
        const size_t keep = mUndoLimit == 0 ? 0 : mUndoLimit - 1;
        // At the limit of 16384, 4096 records go at once, so the vector is not shifted again on
        // each push. With a limit of 2 a quarter rounds down to 0, and the second term drops 1
        // instead.
        const size_t drop = std::max(mUndo.size() / 4, mUndo.size() - std::min(mUndo.size(), keep));
        mUndo.erase(mUndo.begin(), mUndo.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    mUndo.push_back(std::move(record));
    // A new edit changes the text that the redo records were made for, so they can no longer be
    // applied.
    mRedo.clear();
}

// One record covers text inserted over a selection: the new span and the bytes it replaced share
// one offset, so a single undo restores both.
void cKXWinTextEdit::RecordInsertion(const cKXTextEditCaret& before, uint32_t offset, uint32_t length,
                                     const std::string& removed)
{
    if ((mOptions & kKXEditUndo) == 0)
        return;
    cKXTextEditUndoRecord r;
    r.hasInsertion = true;
    r.insertionOffset = offset;
    r.insertionLength = length;
    r.hasRemoval = !removed.empty();
    r.removalOffset = offset;
    r.removed = removed;
    r.before = before;
    PushUndo(std::move(r));
}

void cKXWinTextEdit::RecordDeletion(const cKXTextEditCaret& before, uint32_t offset, const std::string& removed)
{
    if ((mOptions & kKXEditUndo) == 0)
        return;
    cKXTextEditUndoRecord r;
    r.hasRemoval = true;
    r.removalOffset = offset;
    r.removed = removed;
    r.before = before;
    PushUndo(std::move(r));
}

// Undoes the last record of one stack and pushes its opposite onto the other, so the same code
// serves undo and redo. It pushes directly, since PushUndo would clear the redo stack.
bool cKXWinTextEdit::ApplyHistory(std::vector<cKXTextEditUndoRecord>& from, std::vector<cKXTextEditUndoRecord>& to)
{
    if ((mOptions & kKXEditUndo) == 0 || from.empty())
        return false;
    const cKXTextEditUndoRecord& r = from.back();
    // The inserted span, held to the text (records never come from outside,
    // but the text may have been set around them).
    const uint32_t at = std::min(r.insertionOffset, Length());
    const uint32_t span = r.hasInsertion ? std::min(r.insertionLength, Length() - at) : 0;
    // The inverse is built before the text changes, because it must save the bytes about to be
    // erased. If "XY" had replaced "abc" at 4, undoing erases 2 bytes there and puts "abc" back,
    // while the inverse notes an insertion of 3 bytes and the removed "XY".
    cKXTextEditUndoRecord inverse;
    inverse.before = mCaret;
    if (r.hasRemoval) {
        inverse.hasInsertion = true;
        inverse.insertionOffset = r.removalOffset;
        inverse.insertionLength = static_cast<uint32_t>(r.removed.size());
    }
    if (r.hasInsertion) {
        inverse.hasRemoval = true;
        inverse.removalOffset = at;
        inverse.removed = mText.substr(at, span);
    }
    if (r.hasInsertion)
        mText.erase(at, span);
    if (r.hasRemoval)
        mText.insert(std::min(r.removalOffset, Length()), r.removed);
    mCaret = r.before;
    // r refers to this element, so it may be popped only after its last use above.
    from.pop_back();
    to.push_back(std::move(inverse));
    // Rebuilds all lines and fits the restored caret to the text.
    Relayout();
    ScrollToCaret();
    Redraw();
    return true;
}

bool cKXWinTextEdit::Undo()
{
    return ApplyHistory(mUndo, mRedo);
}

bool cKXWinTextEdit::Redo()
{
    return ApplyHistory(mRedo, mUndo);
}
