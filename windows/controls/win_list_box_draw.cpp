// The list box's painting: background, popup skin, highlight, one line of
// text per visible row with its colour prefix, and the border.
#include <algorithm>

#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/controls/win_list_box.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"

namespace {

// The value of one hex digit, -1 for another byte.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One field of at most two hex digits, as "%02x" reads it; false when it
// reads none (the fields after it are then not read).
bool ReadHexField(std::string_view s, size_t& at, uint8_t& out)
{
    int value = 0;
    size_t n = 0;
    // Stops at the first byte that is not a hex digit and leaves "at" on it, so the next field
    // starts there and reads nothing. With "1G2030" the first field gives 1, and the second fails
    // at "G".
    while (n < 2 && at < s.size() && HexDigit(s[at]) >= 0) {
        value = value * 16 + HexDigit(s[at]);
        ++at;
        ++n;
    }
    if (n == 0)
        return false;
    out = static_cast<uint8_t>(value);
    return true;
}

// Languages whose leading blanks DrawText treats apart from the rest of the line.
bool IsBlankRuleLanguage(int32_t language)
{
    return language == 15 || language == 17 || language == 18 || language == 19 || language == 20;
}

}  // namespace

cKXListMarkup KXParseListMarkup(std::string_view text)
{
    cKXListMarkup m;
    if (text.empty() || text[0] != '#') {
        m.text = text;
        return m;
    }
    if (text.size() >= 2 && text[1] == '#') {
        m.text = text.substr(1);
        return m;
    }
    if (text.size() < 7)
        return m;  // nothing drawn
    m.text = text.substr(7);
    // Set before the digits are read, so a prefix with unreadable digits still counts as a colour:
    // "#zzzzzzAb" draws "Ab" in black.
    m.hasColor = true;
    // The six characters are scanned; fields that cannot be read stay 0.
    const std::string_view digits = text.substr(1, 6);
    size_t at = 0;
    // The && stops at the first field that fails, so "#1G2030" gives r = 1 and leaves g and b at
    // 0.
    if (ReadHexField(digits, at, m.r) && ReadHexField(digits, at, m.g))
        ReadHexField(digits, at, m.b);
    return m;
}

bool cKXWinListBox::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    // A copy, because it is narrowed below to leave out the scroll bar and its gap. The plain fill
    // still uses the full rectangle, while the later layers stay within the narrowed one.
    cKXRect area = GetDrawRectRef();
    if (cKXWinScrollBarInterface* bar = GetVScrollBar()) {
        area.right -= bar->GetWindow()->GetWidth() + mScrollBarGap;
        // Dragging the bar scrolls the list: its position is the top row.
        // Anyone may give the bar a range below 0; rows start at item 0.
        mTopIndex = std::max(bar->GetPosition(), 0);
    }

    if (mBackground == nullptr) {
        // Unlock is called only after a successful Lock. When a lock fails, that layer is skipped
        // and the drawing goes on.
        if (buffer->Lock(kKXLockColorFill)) {
            buffer->FillRect(GetBackColorNative(), &GetDrawRectRef(), nullptr);
            buffer->Unlock(kKXLockColorFill);
        }
    } else if (buffer->Lock(kKXLockBlit)) {
        cKXRect tile;
        mBackground->GetRect(&tile);
        buffer->TileBlit(mBackground, &tile, &area, 0, 0, nullptr);
        buffer->Unlock(kKXLockBlit);
    }

    if (mPopup && mPopupSkin != nullptr && buffer->Lock(kKXLockBlit)) {
        // Only the top left ninth of the skin is used, stretched over the whole area.
        const cKXRect cell{0, 0, static_cast<int32_t>(mPopupSkin->GetWidth() / 3),
                           static_cast<int32_t>(mPopupSkin->GetHeight() / 3)};
        buffer->StretchBlit(mPopupSkin, &cell, &area, nullptr);
        buffer->Unlock(kKXLockBlit);
    }

    if (mHighlightOpacity != 0.0f && mSelection >= 0 && IsItemVisible(mSelection)) {
        cKXRect row;
        row.left = area.left + 1;
        row.right = area.right - 1;
        // Counts rows from mTopIndex, so it must come after the scroll bar position is read. With
        // area.top 0, margin 1, row height 10, top index 2 and selection 4, the row spans 21 to
        // 31.
        row.top = area.top + mMarginY + mRowHeight * (mSelection - mTopIndex);
        row.bottom = std::min(row.top + mRowHeight, area.bottom);
        if (mHighlightOpacity == 1.0f) {
            if (buffer->Lock(kKXLockColorFill)) {
                buffer->FillRect(mHighlightColor, &row, nullptr);
                buffer->Unlock(kKXLockColorFill);
            }
        } else if (buffer->Lock(kKXLockPixels)) {
            buffer->FadeRectChecked(mHighlightColor, &row, mHighlightOpacity, nullptr);
            buffer->Unlock(kKXLockPixels);
        }
    }

    // DrawText uses mFont without a check of its own, so this return has to come before it.
    if (mFont == nullptr)
        return true;
    DrawText(buffer, area);
    DrawBorder(buffer, area);
    return true;
}

void cKXWinListBox::DrawText(cKXBuffer* buffer, const cKXRect& area)
{
    const int32_t x = area.left + mMarginX;
    const int32_t width = area.right - mMarginX - x;
    int32_t y = area.top + mMarginY + (mRowHeight - mFont->GetCharHeight(0)) / 2;
    const bool enabled = IsFlagSet(kKXWinFlagEnabled);
    cKXFont* blankFont = nullptr;
    if (IsBlankRuleLanguage(mLanguage)) {
        if (cKXWinStyle* style = KXGetWinStyle())
            blankFont = style->GetFont(kKXStyleFontBlanks);
    }
    const int32_t count = GetCount();
    // The cached counts hold for one font, one width and one number of items. ForgetFits empties
    // the cache, which makes the sizes differ here and forces a new measurement; a text changed in
    // place needs that call, since the item count stays the same.
    if (mFitFont != mFont || mFitCacheWidth != width || mFitCache.size() != mItems.size()) {
        mFitCache.assign(mItems.size(), kFitUnknown);
        mFitFont = mFont;
        mFitCacheWidth = width;
    }
    // y advances in the loop header, so a line skipped by "continue" still takes up its row.
    for (int32_t i = mTopIndex, row = 0; i < count && row < mVisibleRows; ++i, ++row, y += mRowHeight) {
        // Colour 0 is for normal rows, 2 for the selected row and 1 for every row of a disabled
        // list. A colour prefix overrides the first two, but not the disabled colour.
        uint32_t colour = enabled ? mTextColors[i == mSelection ? 2 : 0] : mTextColors[1];
        const cKXListMarkup markup = KXParseListMarkup(mItems[static_cast<size_t>(i)].View());
        if (markup.hasColor && enabled)
            colour = RGBToNative(markup.r, markup.g, markup.b);
        std::string_view text = markup.text;
        int32_t shift = 0;
        if (IsBlankRuleLanguage(mLanguage) && !text.empty()) {
            size_t n = 0;
            // The cast keeps bytes from 0x80 up from turning negative where char is signed, which
            // would make them count as blanks.
            while (n < text.size() && static_cast<uint8_t>(text[n]) <= 0x20)
                ++n;
            if (n > 0) {
                if (blankFont != nullptr) {
                    blankFont->DrawText(buffer, x, y, text.data(), static_cast<uint32_t>(n));
                    shift = blankFont->GetTextWidth(text.data(), static_cast<uint32_t>(n));
                }
                // The blanks are dropped even without a blank font; the text then starts at x with
                // no shift.
                text.remove_prefix(n);
            }
        }
        if (text.empty())
            continue;
        // A reference, so a new measurement is stored for later redraws. It counts bytes of the
        // text left after the colour prefix and any removed blanks, not of the whole item.
        uint32_t& k = mFitCache[static_cast<size_t>(i)];
        if (k == kFitUnknown)
            k = mFont->CountFitChars(text.data(), static_cast<uint32_t>(text.size()), width);
        if (colour != kKXColorUnset)
            mFont->DrawTextColor(buffer, x + shift, y, text.data(), k, colour);
        else
            mFont->DrawText(buffer, x + shift, y, text.data(), k);
    }
}

void cKXWinListBox::DrawBorder(cKXBuffer* buffer, const cKXRect& area)
{
    // The sunken border wins when both flags are set.
    if (mSunkenBorder) {
        if (!buffer->Lock(kKXLockLines))
            return;
        // The right and bottom edges lie outside the area, so the last pixel is one less: a right
        // edge of 100 puts the line at 99.
        const int32_t r = area.right - 1, b = area.bottom - 1;
        buffer->DrawLine(area.left, area.top, r, area.top, mBorderDark, 1);
        buffer->DrawLine(area.left, area.top, area.left, b, mBorderDark, 1);
        buffer->DrawLine(area.left, b, r, b, mBorderLight, 1);
        buffer->DrawLine(r, area.top, r, b, mBorderLight, 1);
        buffer->Unlock(kKXLockLines);
    } else if (mFlatBorder) {
        if (!buffer->Lock(0x8))
            return;
        buffer->FrameRect(&area, mBorderDark, 1);
        buffer->Unlock(0x8);
    }
}
