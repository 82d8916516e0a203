/*
 * Keeps one line of text as bytes, with a caret, a selection and a scroll position, and edits,
 * measures and draws it. A typed byte goes from OnChar through TakesTyped and the length check to
 * Insert, which tells the owner; keys and mouse move the caret and the selection ends, and most of
 * them then call ScrollToCaret and Invalidate. Draw only reads that state. Positions are byte
 * indexes, so the CharStart and CaretStop helpers keep edits off the middle of a two-byte
 * character or of a Thai letter and its marks. Cached widths hold until mPrefixValid is cleared,
 * which each change of text or font must do.
 */
#include "windows/controls/win_text_field.h"

#include <algorithm>
#include <utility>

#include "foundation/text/locale_mgr.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/bitmap_font.h"
#include "graphics/text/font.h"
#include "platform/locale/code_page.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/shown_chars.h"
#include "windows/core/sound_service.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// Key values are Windows virtual key codes, as OnKeyDown receives them; typed characters arrive
// separately through OnChar.
constexpr uint32_t kKeyBackspace = 0x08;
constexpr uint32_t kKeyTab = 0x09;
constexpr uint32_t kKeyEnter = 0x0D;
constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyHome = 0x24;
constexpr uint32_t kKeyLeft = 0x25;
constexpr uint32_t kKeyRight = 0x27;
constexpr uint32_t kKeyDelete = 0x2E;
constexpr uint32_t kCursorIBeam = 2;
constexpr uint32_t kLockFrame = 0x8;
// These two are indexes into mSoundIds for PlaySound, not sound IDs themselves.
constexpr uint32_t kSoundControlChar = 0;
constexpr uint32_t kSoundFull = 1;

}  // namespace

// Thai counts here too, so its text is measured by the font as a run. Its characters are still
// single bytes, told apart by the lead byte list rather than by a code page walk.
bool KXIsDoubleByteLanguage(uint32_t language)
{
    return language == kKXLangJapanese || language == kKXLangSimplifiedChinese ||
           language == kKXLangTraditionalChinese || language == kKXLangThai || language == kKXLangKorean;
}

bool KXTextFieldFontIsLeadByte(uint32_t byte, uint32_t language)
{
    return byte > 0xFF || cKXBitmapFont::IsLeadByteOf(KXDoubleByteCodePageOf(language), byte);
}

// The length is 1 when the language has no double-byte code page or the index is at or past the
// end, so a loop that adds the result keeps moving forward.
uint32_t KXCodePageCharLength(const char* text, uint32_t length, uint32_t index, uint32_t language)
{
    const uint32_t codePage = KXDoubleByteCodePageOf(language);
    if (codePage == 0 || index >= length)
        return 1;
    return static_cast<uint32_t>(plat::CharLengthOf(codePage, text, index, length));
}

// The kind is 0 for a single byte or an index past the end, 1 for a lead byte and 2 for a trail
// byte; in Thai it is 1 for a byte in the lead byte list, else 0. A two-byte character followed by
// a single one gives 1, 2, 0.
uint32_t KXCharKindAt(const char* text, uint32_t length, uint32_t index, uint32_t language)
{
    if (index >= length)
        return 0;
    const auto* t = reinterpret_cast<const uint8_t*>(text);
    if (language == kKXLangThai)
        return KXIsInLeadByteList(t[index]) ? 1 : 0;
    // The walk starts at the first byte because trail values can overlap lead values: a byte's
    // role depends on the characters before it.
    uint32_t i = 0;
    while (i < length) {
        const uint32_t n = KXCodePageCharLength(text, length, i, language);
        if (index < i + n)
            return n == 1 ? 0 : index == i ? 1 : 2;
        i += n;
    }
    return 0;
}

// --- Construction ---------------------------------------------------------------

cKXWinTextField::cKXWinTextField(bool editable) : mEditable(editable)
{
    Construct();
}

cKXWinTextField::cKXWinTextField(cKXWinMgr* manager, cWQKeyboardState* keyboardState, bool editable)
    : cKXWin(manager, keyboardState), mEditable(editable)
{
    Construct();
}

// Shared by both constructors. During construction the virtual SetArea resolves to this class's
// version, even when a derived object is being built.
void cKXWinTextField::Construct()
{
    SetArea(0, 0, 128, 64);
    if (cKXWinStyle* style = KXGetWinStyle())
        SetBackColorNative(style->GetColorNative(kKXStyleColorWindow));
}

// Shutdown may have run already; it clears mFont as it releases it, so the font's reference is
// given back once.
cKXWinTextField::~cKXWinTextField()
{
    Shutdown();
}

bool cKXWinTextField::QueryInterface(KXIID iid, void** out)
{
    // The cast matters: the interface base may lie at another address than the window, and the
    // caller reads the pointer back as the interface. The reference added here is the caller's to
    // release.
    if (iid == kKXIIDWinTextField) {
        *out = static_cast<cKXWinTextFieldInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

// Runs once, and takes from the style only what is still unset, so a font or colour given before
// Init stays.
bool cKXWinTextField::Init()
{
    if (mInitDone)
        return true;
    mInitDone = true;
    mFirstVisible = 0;
    if (cKXWinStyle* style = KXGetWinStyle()) {
        if (mFont == nullptr)
            SetFont(style->GetFont(kKXStyleFontDefault));
        if (mColors[1] == kKXTextFieldColorUnset)
            mColors[1] = style->GetColorNative(kKXStyleColorDisabledText);
        if (mColors[2] == kKXTextFieldColorUnset)
            mColors[2] = style->GetColorNative(kKXStyleColorSelectedText);
        // A back colour value of 0 counts as not set here.
        if (GetBackColorValue() == 0)
            SetBackColorNative(style->GetColorNative(kKXStyleColorWindow));
        if (mHighlightColor == kKXTextFieldColorUnset)
            mHighlightColor = style->GetColorNative(kKXStyleColorHighlight);
    }
    if (mEditable)
        ApplyEditCursor(false);
    cWQLocaleMgr* locale = KXGetLocaleManager();
    // The language comes after the font, because SetLanguage picks the caret glyph and measures it
    // in that font. Without a locale manager the language is 1.
    SetLanguage(locale != nullptr ? locale->GetLanguage() : 1);
    // Applies the preferred minimum.
    SetSize(GetWidth(), GetHeight());
    return cKXWin::Init();
}

bool cKXWinTextField::Shutdown()
{
    Hide();
    // The pointer is emptied before Release is called, so nothing reached from there can find the
    // old font in mFont.
    if (mFont != nullptr)
        std::exchange(mFont, nullptr)->Release();
    mAdvances.Reset(nullptr);
    mPrefixValid = false;
    return cKXWin::Shutdown();
}

// The caret is drawn as a character of the font, and which one depends on the language, so its
// width is measured again here as well as in SetFont.
void cKXWinTextField::SetLanguage(uint32_t language)
{
    mLanguage = language;
    mDoubleByte = KXIsDoubleByteLanguage(language);
    mCaretGlyph[0] = mDoubleByte ? 0x1F : 0x7C;
    if (mFont != nullptr)
        mCaretWidth = mFont->GetCharWidth(static_cast<uint8_t>(mCaretGlyph[0]));
}

void cKXWinTextField::ApplyEditCursor(bool applyNow)
{
    cKXCursorMgr* cursors = GetCursorManager();
    SetCursor(cursors != nullptr ? cursors->GetCursor(kCursorIBeam) : nullptr, applyNow);
}

uint32_t cKXWinTextField::SetFlag(uint32_t mask, bool on)
{
    // Only a mask of exactly the enabled flag switches the cursor; a combined mask goes straight
    // to the base. Enabling a read-only field leaves its cursor as it is.
    if (mask == kKXWinFlagEnabled) {
        if (!on)
            SetCursor(nullptr, false);
        else if (mEditable)
            ApplyEditCursor(false);
    }
    return cKXWin::SetFlag(mask, on);
}

void cKXWinTextField::SetEditable(bool on)
{
    mEditable = on;
    if (on)
        ApplyEditCursor(false);
    else
        SetCursor(nullptr, true);
}

// --- Settings --------------------------------------------------------------------

void cKXWinTextField::SetFont(cKXFont* font)
{
    // The new font gains its reference before the old one loses its own: setting the same font
    // again must not drop the last reference in between.
    if (font != nullptr)
        font->AddRef();
    if (mFont != nullptr)
        mFont->Release();
    mFont = font;
    // Without a font the line height and caret width fall back to 1, so the minimum size can still
    // be worked out.
    mLineHeight = font != nullptr ? font->GetCharHeight(0) : 1;
    mCaretWidth = font != nullptr ? font->GetCharWidth(static_cast<uint8_t>(mCaretGlyph[0])) : 1;
    // The advances and the prefix sums made from them belong to the old font.
    mAdvances.Reset(font);
    mPrefixValid = false;
}

// Index 0 is normal text, 1 disabled text and 2 selected text. An entry left unset makes DrawRun
// use the font's own colours.
bool cKXWinTextField::SetColor(uint32_t index, uint32_t colour)
{
    if (index >= 3)
        return false;
    if (mColors[index] != colour) {
        mColors[index] = colour;
        Invalidate();
    }
    return true;
}

bool cKXWinTextField::GetColor(uint32_t index, uint32_t* out)
{
    if (index >= 3 || out == nullptr)
        return false;
    *out = mColors[index];
    return true;
}

void cKXWinTextField::SetFillBackground(bool on)
{
    mFill = on;
    Invalidate();
}

void cKXWinTextField::GetBorderStyle(uint32_t* out)
{
    if (out != nullptr)
        *out = mBorderStyle;
}

// Entries 0 and 1 colour the outer lines, 2 and 3 the inner lines that only border style 3 has.
bool cKXWinTextField::SetBorderColorN(uint32_t index, uint32_t colour)
{
    if (index >= 4)
        return false;
    if (mBorderColors[index] != colour) {
        mBorderColors[index] = colour;
        Invalidate();
    }
    return true;
}

bool cKXWinTextField::GetBorderColorN(uint32_t index, uint32_t* out)
{
    if (index >= 4 || out == nullptr)
        return false;
    *out = mBorderColors[index];
    return true;
}

void cKXWinTextField::SetHighlightColor(uint32_t colour)
{
    mHighlightColor = colour;
    Invalidate();
}

void cKXWinTextField::GetHighlightColor(uint32_t* out)
{
    if (out != nullptr)
        *out = mHighlightColor;
}

void cKXWinTextField::SetHighlightOpacity(float opacity)
{
    // The clamp also serves Draw, which compares with exactly 0 and 1: an opacity of 1.5 becomes 1
    // and takes the solid fill.
    mHighlightOpacity = std::clamp(opacity, 0.0f, 1.0f);
    Invalidate();
}

void cKXWinTextField::GetHighlightOpacity(float* out)
{
    if (out != nullptr)
        *out = mHighlightOpacity;
}

// Margins are kept as signed bytes, so values must lie in -128 to 127. The minimum size that
// depends on them is applied at the next SetArea, not here.
void cKXWinTextField::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    mMargins[0] = static_cast<int8_t>(left);
    mMargins[1] = static_cast<int8_t>(top);
    mMargins[2] = static_cast<int8_t>(right);
    mMargins[3] = static_cast<int8_t>(bottom);
    Invalidate();
}

void cKXWinTextField::GetMargins(int8_t* left, int8_t* top, int8_t* right, int8_t* bottom)
{
    if (left != nullptr)
        *left = mMargins[0];
    if (top != nullptr)
        *top = mMargins[1];
    if (right != nullptr)
        *right = mMargins[2];
    if (bottom != nullptr)
        *bottom = mMargins[3];
}

bool cKXWinTextField::SetSoundID(uint32_t index, uint32_t soundId)
{
    if (index >= 3)
        return false;
    mSoundIds[index] = soundId;
    return true;
}

bool cKXWinTextField::PlaySound(uint32_t index)
{
    return index < 3 && KXPlayControlSound(mSoundIds[index]);
}

// The minimum holds the margins, the border on both sides and, in height, one line of text. With
// margins of 2, a line height of 12 and border style 3, that is 2 + 2 + 2 * 2 = 8 wide and 2 + 2 +
// 12 + 2 * 2 = 20 high. Null outputs are skipped.
bool cKXWinTextField::GetPreferredSize(int32_t* minWidth, int32_t* minHeight, int32_t* maxWidth, int32_t* maxHeight)
{
    const int32_t bw = (mBorderStyle == 1 || mBorderStyle == 2) ? 1 : mBorderStyle == 3 ? 2 : 0;
    if (minWidth != nullptr)
        *minWidth = mMargins[0] + mMargins[2] + 2 * bw;
    if (minHeight != nullptr)
        *minHeight = mMargins[1] + mMargins[3] + mLineHeight + 2 * bw;
    if (maxWidth != nullptr)
        *maxWidth = 0x7FFFFFFF;
    if (maxHeight != nullptr)
        *maxHeight = 0x7FFFFFFF;
    return true;
}

// An area that is too small grows to the right and downwards, its left top corner staying put:
// with a minimum width of 8, edges 10 and 12 become 10 and 18. The sums are done in 64 bits so
// that far apart edges cannot overflow, and if no rectangle can be made the window keeps its area.
bool cKXWinTextField::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t minW = 0;
    int32_t minH = 0;
    GetPreferredSize(&minW, &minH, nullptr, nullptr);
    const int64_t width = std::max<int64_t>(int64_t{right} - left, minW);
    const int64_t height = std::max<int64_t>(int64_t{bottom} - top, minH);
    cKXRect area;
    if (!KXRectFromEdges(left, top, left + width, top + height, area))
        return false;
    return cKXWin::SetArea(area.left, area.top, area.right, area.bottom);
}

// --- Text ------------------------------------------------------------------------

uint32_t cKXWinTextField::GetText(cWQStringInterface& out)
{
    out.Assign(mText.data(), static_cast<uint32_t>(mText.size()));
    return static_cast<uint32_t>(mText.size());
}

void cKXWinTextField::SetTextChars(const char* text)
{
    const cWQString s(text);
    SetText(&s);
}

void cKXWinTextField::SetText(const cWQStringInterface* text)
{
    if (text == nullptr) {
        mText.clear();
    } else {
        mText.assign(text->Data(), text->Length());
        // With a limit of 5 and a two-byte character at 4 and 5, CharEndAt(5) is 6, over the
        // limit, so the text is cut at CharStartAt(5), which is 4.
        if (mText.size() > mMaxLength) {
            // A cut never leaves half of a two-byte character behind.
            mText.resize(mMaxLength == 0 ? 0 : CharEndAt(mMaxLength) > mMaxLength ? CharStartAt(mMaxLength) : mMaxLength);
        }
    }
    mPrefixValid = false;
    mTypedLead = {};
    // An owner may set the text again while it handles this notification. The flag lets the inner
    // call store its text without notifying in turn, which would otherwise recurse. Until the
    // owner returns, the caret and selection keep their old values; they are reset afterwards,
    // whatever the owner did to them.
    if (!mNotifying) {
        mNotifying = true;
        NotifyOwner(kKXWinNotifyTextChanged);
        mNotifying = false;
    }
    mCaret = mAnchor = mEnd = mFirstVisible = 0;
    mNotifying = false;
    Invalidate();
}

// The field's ID goes along, so an owner of several fields can tell which one is speaking.
void cKXWinTextField::NotifyOwner(uint32_t code)
{
    SendWindowMessage(GetOwner(), kKXWinMsgNotify, code, GetID(), 0);
}

void cKXWinTextField::TextChanged()
{
    // The widths are dropped before the owner is told, as its handler may cause the field to
    // measure or draw. Insert and Delete come through here before their callers move the caret.
    mPrefixValid = false;
    NotifyOwner(kKXWinNotifyTextChanged);
}

// Steps through the characters from the first byte until one covers the index. At or past the end,
// or in text not split by characters, the index comes back unchanged.
uint32_t cKXWinTextField::CharStartAt(uint32_t index) const
{
    const uint32_t length = static_cast<uint32_t>(mText.size());
    if (!SplitsByCharacters() || index >= length)
        return index;
    uint32_t i = 0;
    for (;;) {
        const uint32_t next = i + KXCodePageCharLength(mText.data(), length, i, mLanguage);
        if (index < next)
            return i;
        i = next;
    }
}

// Rounds up to a boundary, where CharStartAt rounds down. With a two-byte character at 2 and 3,
// index 2 stays 2 and index 3 gives 4.
uint32_t cKXWinTextField::CharEndAt(uint32_t index) const
{
    const uint32_t start = CharStartAt(index);
    return start == index ? index : NextCharStart(index);
}

// At the end of the text this gives one more than the length, so callers ask only for an index
// inside the text.
uint32_t cKXWinTextField::NextCharStart(uint32_t index) const
{
    const uint32_t start = CharStartAt(index);
    return start + KXCodePageCharLength(mText.data(), static_cast<uint32_t>(mText.size()), start, mLanguage);
}

// A caret stop is a place where the caret may rest. In Thai the marks belong to the letter before
// them: with a letter at 3 and marks at 4 and 5, indexes 4 and 5 both go back to 3. The walk ends
// at 0 even if the text begins with a mark.
uint32_t cKXWinTextField::CaretStopAt(uint32_t index) const
{
    if (mLanguage != kKXLangThai)
        return CharStartAt(index);
    const uint32_t length = static_cast<uint32_t>(mText.size());
    if (index >= length)
        return index;
    while (index > 0 && KXIsInLeadByteList(static_cast<uint8_t>(mText[index])))
        --index;
    return index;
}

// For the same Thai letter at 3 with marks at 4 and 5, any index from 3 to 5 gives 6.
uint32_t cKXWinTextField::NextCaretStop(uint32_t index) const
{
    if (mLanguage != kKXLangThai)
        return NextCharStart(index);
    const uint32_t length = static_cast<uint32_t>(mText.size());
    uint32_t next = CaretStopAt(index) + 1;
    while (next < length && KXIsInLeadByteList(static_cast<uint8_t>(mText[next])))
        ++next;
    return next;
}

// Rounds up to a caret stop: in that example 3 stays 3, while 4 gives 6.
uint32_t cKXWinTextField::CaretStopFrom(uint32_t index) const
{
    return CaretStopAt(index) == index ? index : NextCaretStop(index);
}

// The position is where the byte would land. The lead result is true for a lead byte even when it
// is refused, which tells OnChar to swallow the trail byte that follows.
bool cKXWinTextField::TakesTyped(uint8_t c, uint32_t position, bool* lead) const
{
    // What is kept is what is shown: the rule the name check reads the
    // text by. A character of the code page that the field's fonts would
    // draw as others is refused whole.
    *lead = false;
    const uint32_t page = KXTextCodePageOf(mLanguage);
    const char typed = static_cast<char>(c);
    if (!SplitsByCharacters())
        return KXIsShownChar(std::string_view(&typed, 1), page);
    // The second byte of a character whose first byte came before it.
    if (TrailOfLeadBefore(c, position)) {
        const char pair[2] = {mText[position - 1], typed};
        return KXIsShownChar(std::string_view(pair, 2), page);
    }
    *lead = KXIsLeadByte(mLanguage, c);
    return *lead ? KXStartsShownChar(c, page) : KXIsShownChar(std::string_view(&typed, 1), page);
}

// The last test is needed because a trail byte may have a lead byte's value. After a complete
// character at 0 and 1, position 2 looks at byte 1; CharStartAt(1) is 0, so that byte opens
// nothing and the answer is no.
bool cKXWinTextField::TrailOfLeadBefore(uint8_t c, uint32_t position) const
{
    return position > 0 && plat::IsTrailByte(c) && KXIsLeadByte(mLanguage, static_cast<uint8_t>(mText[position - 1])) &&
           CharStartAt(position - 1) == position - 1;
}

// The limit counts bytes, and a position past the end appends. Moving the caret is left to the
// caller.
bool cKXWinTextField::Insert(uint8_t character, uint32_t position)
{
    if (mText.size() >= mMaxLength) {
        PlaySound(kSoundFull);
        return false;
    }
    position = std::min<uint32_t>(position, static_cast<uint32_t>(mText.size()));
    mText.insert(mText.begin() + position, static_cast<char>(character));
    TextChanged();
    return true;
}

// The position counts from 1: Delete(5, 1) removes the byte at index 4, the one before a caret at
// 5. BackSpace can therefore pass the caret as it is, and at caret 0 nothing is deleted. A count
// that runs past the end is cut by erase.
bool cKXWinTextField::Delete(uint32_t position, uint32_t count)
{
    if (position == 0 || position > mText.size() || count == 0)
        return false;
    mText.erase(position - 1, count);
    TextChanged();
    return true;
}

bool cKXWinTextField::DeleteSelection()
{
    // Whole characters, whatever set the ends.
    const uint32_t lo = CaretStopAt(std::min(mAnchor, mEnd));
    const uint32_t hi = CaretStopFrom(std::min<uint32_t>(std::max(mAnchor, mEnd), static_cast<uint32_t>(mText.size())));
    if (mEditable && hi > lo)
        Delete(lo + 1, hi - lo);
    // A read-only field loses its selection but keeps its text. The bound is taken after Delete,
    // whose notification gives the owner a chance to set other text.
    mCaret = mAnchor = mEnd = std::min<uint32_t>(lo, static_cast<uint32_t>(mText.size()));
    return true;
}

// Collapses the selection onto the caret. Scrolling and redrawing are left to the caller.
bool cKXWinTextField::SetCaretPos(uint32_t index)
{
    mCaret = mAnchor = mEnd = CaretStopAt(std::min<uint32_t>(index, static_cast<uint32_t>(mText.size())));
    return true;
}

bool cKXWinTextField::SetSelection(uint32_t start, uint32_t count)
{
    const uint32_t length = static_cast<uint32_t>(mText.size());
    // A start past the end moves to the last byte, and the count is cut to what remains before the
    // two are added. In a text of 5 single bytes, start 9 with count 3 selects from 4 to 5.
    if (start >= length)
        start = length == 0 ? 0 : length - 1;
    count = std::min(count, length - start);
    mAnchor = CaretStopAt(start);
    mEnd = mCaret = CaretStopFrom(start + count);
    ScrollToCaret();
    Invalidate();
    return true;
}

// --- Typing and keys -------------------------------------------------------------

bool cKXWinTextField::OnChar(uint32_t code)
{
    const uint8_t c = static_cast<uint8_t>(code & 0xFF);
    if (!mEditable)
        return false;
    // The saved state is taken out at once, so it serves only the very next byte typed after a
    // lead byte.
    cTypedLead typedLead = std::exchange(mTypedLead, {});
    // The second half of a refused character is dropped without another sound. If the next byte is
    // no trail byte, the flag is cleared and the byte is handled as usual.
    if (std::exchange(mDropTrail, false) && plat::IsTrailByte(c))
        return false;
    if (c < 0x20) {
        PlaySound(kSoundControlChar);
        return false;
    }
    // Both ends are widened to whole characters, so the room worked out below matches what goes
    // away.
    const uint32_t lo = CharStartAt(std::min(mAnchor, mEnd));
    const uint32_t hi = CharEndAt(std::min<uint32_t>(std::max(mAnchor, mEnd), static_cast<uint32_t>(mText.size())));
    bool lead = false;
    const uint32_t position = mAnchor != mEnd ? lo : mCaret;
    if (!TakesTyped(c, position, &lead)) {
        PlaySound(kSoundControlChar);
        mDropTrail = lead;
        // A character refused by its second byte changes nothing: its
        // first, typed just before, gives back what it replaced, the
        // selection with both its ends.
        if (typedLead.at != kKXTextFieldNoLimit && typedLead.at + 1 == position && TrailOfLeadBefore(c, position)) {
            mText = std::move(typedLead.text);
            TextChanged();
            mCaret = typedLead.caret;
            mAnchor = typedLead.anchor;
            mEnd = typedLead.end;
            mFirstVisible = typedLead.firstVisible;
            Invalidate();
        }
        return false;
    }
    // Bytes left once the selection is replaced. With a limit of 10 and a full text, a selection
    // of 1 leaves 9: a single byte fits, a lead byte does not, as 9 + 2 is 11. A selection of 2
    // leaves 8, and both fit.
    const uint64_t kept = mText.size() - std::min<uint64_t>(hi - lo, mText.size());
    if (mMaxLength != kKXTextFieldNoLimit) {
        // A lead byte needs room for its trail byte too, or neither goes in.
        if (kept >= mMaxLength || (lead && kept + 2 > mMaxLength)) {
            PlaySound(kSoundFull);
            mDropTrail = lead;
            return false;
        }
    }
    // The state is copied before the selection goes, since a refused trail byte must be able to
    // bring it back.
    cTypedLead before;
    if (lead)
        before = {kKXTextFieldNoLimit, mText, mCaret, mAnchor, mEnd, mFirstVisible};
    // BackSpace removes the selection and also clears mTypedLead. That is why the copy waits in a
    // local variable and is stored only after the insertion. The owner hears of the removal and
    // the insertion separately.
    if (mAnchor != mEnd)
        OnKeyDown(kKeyBackspace, 0);
    if (!Insert(c, mCaret))
        return false;
    if (lead) {
        // The caret goes on to the byte its trail byte takes.
        before.at = mCaret;
        mTypedLead = std::move(before);
        mCaret += 1;
    } else {
        // On to the next caret stop: a Thai letter typed before a mark
        // takes the mark after it.
        mCaret = CaretStopFrom(mCaret + 1);
    }
    mAnchor = mEnd = mCaret;
    ScrollToCaret();
    Invalidate();
    return true;
}

bool cKXWinTextField::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // A key pressed ends the text typed with a refused lead byte, and the
    // character a lead byte typed began.
    mDropTrail = false;
    mTypedLead = {};
    const uint32_t length = static_cast<uint32_t>(mText.size());
    const bool shift = ShiftHeld(modifiers);
    switch (key) {
    case kKeyEnd:
        if (mCaret != length)
            mCaret = mAnchor = mEnd = length;
        break;
    case kKeyHome:
        if (mCaret != 0)
            mCaret = mAnchor = mEnd = 0;
        break;
    // Tab and Escape are the owner's to act on, and its answer is returned as the field's own.
    case kKeyTab:
    case kKeyEscape:
        return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
    case kKeyEnter:
        if (mEditable)
            NotifyOwner(kKXWinNotifyTextEnter);
        mAnchor = mEnd = mCaret;
        break;
    case kKeyLeft:
        if (mCaret == 0) {
            if (!shift)
                mCaret = mAnchor = mEnd = 0;
            break;
        }
        // Each end steps over the character before it.
        if (!shift) {
            SetCaretPos(CaretStopAt(mCaret - 1));
        } else {
            // The anchor stays, so the selection changes at mEnd. Dragging the mouse moves mEnd
            // but not the caret, so the two may stand apart and each steps from its own place.
            mCaret = CaretStopAt(mCaret - 1);
            if (mEnd > 0)
                mEnd = CaretStopAt(std::min(mEnd, length) - 1);
        }
        break;
    case kKeyRight:
        if (mCaret >= length) {
            if (!shift)
                mCaret = mAnchor = mEnd = length;
            break;
        }
        if (!shift) {
            SetCaretPos(NextCaretStop(mCaret));
        } else {
            mCaret = NextCaretStop(mCaret);
            if (mEnd < length)
                mEnd = NextCaretStop(mEnd);
        }
        break;
    case kKeyBackspace:
    case kKeyDelete:
        // Both keys treat a selection alike; DeleteSelection itself checks whether the field is
        // editable.
        if (mAnchor != mEnd) {
            DeleteSelection();
        } else if (mEditable && key == kKeyBackspace) {
            if (!SplitsByCharacters()) {
                // The byte before the caret: in Thai a mark goes alone, and
                // a letter once its marks are gone.
                if (Delete(mCaret, 1))
                    mCaret -= 1;
            } else if (mCaret > 0) {
                // The whole character before the caret.
                const uint32_t start = CharStartAt(mCaret - 1);
                // With a two-byte character at 2 and 3 and the caret at 4, the start is 2 and
                // Delete(3, 2) removes both bytes. A caret at 3, between the halves, removes the
                // same two.
                if (Delete(start + 1, std::max(mCaret, NextCharStart(start)) - start))
                    mCaret = start;
            }
            mAnchor = mEnd = mCaret;
            // Back by 10 bytes; the scroll to the caret below puts the view
            // at the start of the character there.
            if (mCaret == mFirstVisible)
                mFirstVisible = mFirstVisible > 10 ? mFirstVisible - 10 : 0;
        } else if (mEditable) {
            // The character at the caret, in Thai with its marks.
            if (mCaret < length) {
                // For a Thai letter at 3 with marks at 4 and 5 this is Delete(4, 3), where
                // BackSpace would take one byte at a time.
                const uint32_t start = CaretStopAt(mCaret);
                if (Delete(start + 1, NextCaretStop(start) - start))
                    mCaret = start;
            }
            mCaret = std::min<uint32_t>(mCaret, static_cast<uint32_t>(mText.size()));
            mAnchor = mEnd = mCaret;
        }
        break;
    default:
        return true;
    }
    ScrollToCaret();
    Invalidate();
    return true;
}

// --- Mouse -----------------------------------------------------------------------

bool cKXWinTextField::OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons)
{
    if (!mEditable) {
        cKXWin* parent = GetParent();
        void* combo = nullptr;
        if (parent != nullptr && parent->QueryInterface(kKXIIDWinComboBox, &combo)) {
            // The query serves only to learn that the parent is a combo box, so the reference it
            // added is given back at once. The click then goes to the owner.
            static_cast<cKXInterface*>(combo)->Release();
            return SendWindowMessage(GetOwner(), kKXWinMsgLeftButtonDown, KXWinPointWord(x), KXWinPointWord(y),
                                     buttons);
        }
        return true;
    }
    if (!SetCapture())
        return true;
    // A click ends a half typed character, just as a key does.
    mTypedLead = {};
    const uint32_t index = CharIndexFromX(x);
    if ((buttons & kKXWinBtnShift) == 0) {
        SetCaretPos(index);
    } else {
        // With Shift the anchor stays where it was, and the selection reaches to the click.
        mCaret = mEnd = index;
    }
    ScrollToCaret();
    Invalidate();
    return true;
}

// Dragging moves only mEnd; the caret stays where the press put it. Deleting or typing over the
// selection reads mAnchor and mEnd, and puts the caret right again.
bool cKXWinTextField::OnMouseMove(int32_t x, int32_t, uint32_t)
{
    if (!HasCapture())
        return true;
    const uint32_t index = CharIndexFromX(x);
    if (index != mEnd) {
        mEnd = index;
        Invalidate();
    }
    return true;
}

bool cKXWinTextField::OnLeftButtonUp(int32_t x, int32_t, uint32_t)
{
    if (HasCapture()) {
        ReleaseCapture();
        mEnd = CharIndexFromX(x);
        Invalidate();
    }
    return true;
}

// The caret and the highlight are drawn only with the focus, hence the redraw both here and on its
// loss. A read-only field answers false.
bool cKXWinTextField::OnFocusGained(cKXWin*)
{
    Invalidate();
    return mEditable;
}

bool cKXWinTextField::OnFocusLost(cKXWin*)
{
    Invalidate();
    return true;
}

// --- Measuring -------------------------------------------------------------------

int32_t cKXWinTextField::Width(uint32_t from, uint32_t to)
{
    if (mFont == nullptr || to <= from)
        return 0;
    const uint32_t length = static_cast<uint32_t>(mText.size());
    to = std::min(to, length);
    if (to <= from)
        return 0;
    // Double-byte text is measured by the font on each call. Other text uses sums over the whole
    // line, built at the first request and kept until text or font changes, so a width is then a
    // lookup.
    if (mDoubleByte)
        return mFont->GetTextWidth(mText.data() + from, to - from);
    if (!mPrefixValid) {
        mPrefix.Build(mAdvances, mText.data(), length);
        mPrefixValid = true;
    }
    return mPrefix.Width(from, to);
}

// Picks the character edge nearest to x, counted from the first byte shown; a tie goes left. For a
// character from 10 to 18, 14 gives the index before it and 15 the one after. Left of the text the
// result is the first byte shown, right of it the end.
uint32_t cKXWinTextField::CharIndexFromX(int32_t x)
{
    const int32_t xr = x - mMargins[0];
    const uint32_t length = static_cast<uint32_t>(mText.size());
    if (!mDoubleByte) {
        uint32_t i = mFirstVisible;
        for (; i < length; ++i) {
            const int32_t w = Width(mFirstVisible, i + 1);
            if (xr < w) {
                const int32_t previous = Width(mFirstVisible, i);
                return xr - previous <= w - xr ? i : i + 1;
            }
        }
        return i == mFirstVisible ? mFirstVisible : length;
    }
    if (xr < 1)
        return mFirstVisible;
    uint32_t pos = mFirstVisible;
    // Stepping by caret stops keeps the result off the second half of a character and off a Thai
    // mark.
    while (pos < length) {
        const uint32_t next = NextCaretStop(pos);
        const int32_t w = Width(mFirstVisible, next);
        if (w > xr) {
            const int32_t previous = Width(mFirstVisible, pos);
            return xr - previous <= w - xr ? pos : next;
        }
        pos = next;
    }
    return length;
}

void cKXWinTextField::ScrollToCaret()
{
    const uint32_t length = static_cast<uint32_t>(mText.size());
    if (length == 0) {
        mCaret = mFirstVisible = 0;
        return;
    }
    if (mCaret > mFirstVisible) {
        // The view starts where a character does: after BackSpace's step
        // back, and when a mark typed at the first byte shown joins the
        // letter before it.
        mFirstVisible = CaretStopAt(mFirstVisible);
        const int32_t room = GetWidth() - mMargins[0] - mMargins[2];
        // Drops characters on the left until the caret fits. With room for 40 pixels, characters 8
        // wide, the view at 0 and the caret at 7, 56 is too wide and the view moves to 2, leaving
        // exactly 40. The minimum keeps a step from passing a caret that stands after a lone lead
        // byte.
        while (mFirstVisible < mCaret && Width(mFirstVisible, mCaret) > room)
            mFirstVisible = std::min(NextCaretStop(mFirstVisible), mCaret);
    } else {
        // A caret at or before the left edge pulls the view back to itself, but at the end of the
        // text no further right than the last character.
        mFirstVisible = CaretStopAt(std::min(mCaret, length - 1));
    }
}

// --- Drawing ---------------------------------------------------------------------

void cKXWinTextField::DrawRun(cKXBuffer* buffer, int32_t x, int32_t y, uint32_t from, uint32_t to,
                              uint32_t colourIndex)
{
    if (to <= from)
        return;
    const uint32_t colour = mColors[colourIndex];
    // The font must be set; Draw returns before its first call here when there is none.
    if (colour == kKXTextFieldColorUnset)
        mFont->DrawText(buffer, x, y, mText.data() + from, to - from);
    else
        mFont->DrawTextColor(buffer, x, y, mText.data() + from, to - from, colour);
}

bool cKXWinTextField::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return false;
    const cKXRect& draw = GetDrawRectRef();
    // If the lock fails the fill is left out, and the rest is still drawn.
    if (mFill && buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(GetBackColorNative(), &draw, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    if (mFont == nullptr)
        return true;
    const cKXRect box{draw.left + mMargins[0], draw.top + mMargins[1], draw.right - mMargins[2],
                      draw.bottom - mMargins[3]};
    // Centres the line in the box: a height of 20 with a line height of 12 puts the text 4 below
    // the top.
    const int32_t textY = box.top + (box.bottom - mLineHeight - box.top) / 2;
    const uint32_t length = static_cast<uint32_t>(mText.size());
    // The view may still point past a text just shortened, for instance if the owner causes a draw
    // while being notified.
    const uint32_t first = std::min(mFirstVisible, length);
    const uint32_t n = mFont->CountFitChars(mText.data() + first, length - first, box.Width());
    const uint32_t last = std::min(first + n, length);
    const uint32_t normal = IsEnabled() ? 0 : 1;
    cKXWinMgr* manager = GetWindowManager();
    const bool focused = manager != nullptr && manager->GetFocus() == this;
    if (focused && mAnchor == mEnd) {
        DrawRun(buffer, box.left, textY, first, last, normal);
        if (mEditable) {
            int32_t x = box.left;
            // The caret glyph sits over the boundary rather than after it: at a width of 30 with a
            // caret 4 wide, x is 30 - 1 - 2 = 27 from the left of the box. Double-byte text leaves
            // out the half width. At the first byte shown it stays at the left edge.
            if (mCaret != 0 && mCaret != first) {
                x = box.left + Width(first, mCaret) - 1;
                if (!mDoubleByte)
                    x -= mCaretWidth / 2;
            }
            mFont->DrawText(buffer, x, textY, mCaretGlyph, 1);
        }
    } else if (focused) {
        // The selection is clipped to the bytes in view. One that lies wholly outside can leave hi
        // at or below lo, so both the highlight and the selected run test for it.
        const uint32_t lo = std::max(std::min(mAnchor, mEnd), first);
        const uint32_t hi = std::min({std::max(mAnchor, mEnd), length, last});
        const int32_t base = Width(0, first);
        const int32_t xs = Width(0, lo) - base;
        const int32_t xe = Width(0, hi) - base;
        if (mHighlightOpacity != 0.0f && hi > lo) {
            const cKXRect rect{box.left + xs, box.top, box.left + xe, box.bottom};
            // A solid highlight is a plain fill; anything between blends with the pixels beneath
            // and needs the other kind of lock.
            if (mHighlightOpacity == 1.0f) {
                if (buffer->Lock(kKXLockColorFill)) {
                    buffer->FillRect(mHighlightColor, &rect, &draw);
                    buffer->Unlock(kKXLockColorFill);
                }
            } else if (buffer->Lock(kKXLockPixels)) {
                buffer->FadeRectChecked(mHighlightColor, &rect, mHighlightOpacity, &draw);
                buffer->Unlock(kKXLockPixels);
            }
        }
        // The whole run is drawn first and the selected part again over it in its own colour, so
        // the text around the selection needs no splitting.
        DrawRun(buffer, box.left, textY, first, last, 0);
        if (hi > lo)
            DrawRun(buffer, box.left + xs, textY, lo, hi, 2);
    } else {
        // Without the focus neither caret nor selection shows, though both are kept for when it
        // returns.
        DrawRun(buffer, box.left, textY, first, last, normal);
    }
    if (mBorderStyle != 0)
        DrawBorder(buffer);
    return true;
}

void cKXWinTextField::DrawBorder(cKXBuffer* buffer)
{
    const cKXRect& d = GetDrawRectRef();
    // Right and bottom lie just outside the area, so its last pixels are at r - 1 and b - 1.
    const int32_t l = d.left, t = d.top, r = d.right, b = d.bottom;
    const uint32_t* c = mBorderColors;
    if (mBorderStyle == 1) {
        if (buffer->Lock(kLockFrame)) {
            buffer->FrameRect(&d, c[0], 1);
            buffer->Unlock(kLockFrame);
        }
        return;
    }
    if (!buffer->Lock(kKXLockLines))
        return;
    if (mBorderStyle == 2) {
        // Left and top take the first colour, right and bottom the second, which gives a raised or
        // sunken edge depending on the colours.
        buffer->DrawLine(l, t, l, b - 1, c[0], 1);
        buffer->DrawLine(l, t, r - 1, t, c[0], 1);
        buffer->DrawLine(r - 1, t, r - 1, b - 1, c[1], 1);
        buffer->DrawLine(l, b - 1, r - 1, b - 1, c[1], 1);
    } else if (mBorderStyle == 3) {
        // Here the right and bottom lines come first, so the top and left ones win any pixel they
        // share, the reverse of style 2. The inner ring lies one pixel further in, which makes up
        // the border width of 2 counted by GetPreferredSize.
        buffer->DrawLine(r - 1, t, r - 1, b - 1, c[1], 1);
        buffer->DrawLine(l, b - 1, r - 1, b - 1, c[1], 1);
        buffer->DrawLine(l, t, r - 1, t, c[0], 1);
        buffer->DrawLine(l, t, l, b - 1, c[0], 1);
        buffer->DrawLine(r - 2, t + 1, r - 2, b - 2, c[3], 1);
        buffer->DrawLine(l + 1, b - 2, r - 2, b - 2, c[3], 1);
        buffer->DrawLine(l + 1, t + 1, r - 2, t + 1, c[2], 1);
        buffer->DrawLine(l + 1, t + 1, l + 1, b - 2, c[2], 1);
    }
    buffer->Unlock(kKXLockLines);
}
