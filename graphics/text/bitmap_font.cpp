#include "graphics/text/bitmap_font.h"

#include <algorithm>

#include "foundation/files/byte_order.h"
#include "foundation/files/file.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/line_break.h"
#include "graphics/text/thai_text.h"

namespace {

constexpr int32_t kFileFace = 5;
constexpr int32_t kFileSize = 12;

// Shared by every bitmap font: a lead byte given to DrawGlyph waits here for
// its trail byte, and Thai marks are centred over the last base drawn.
struct cDrawingState {
    uint32_t pendingLead = 0;
    int32_t lastBaseWidth = 0;    // DrawGlyph
    int32_t lastBaseWidthAt = 0;  // DrawGlyphAt
};
cDrawingState gDrawing;

bool InSide(int32_t v)
{
    return v >= 0 && v <= kKXBitmapFontMaxSide;
}

int64_t RowBytes(int32_t width)
{
    return (static_cast<int64_t>(width) + 7) / 8;
}

// Where glyph pixels go: straight into the locked pixel memory of the
// target, or through SetPixel when it offers none. Bounds are the buffer's
// own size.
struct cPixelSink {
    explicit cPixelSink(cKXBuffer* target) : buffer(target)
    {
        width = static_cast<int32_t>(std::min<uint32_t>(target->GetWidth(), 0x7FFFFFFF));
        height = static_cast<int32_t>(std::min<uint32_t>(target->GetHeight(), 0x7FFFFFFF));
        bits = static_cast<uint8_t*>(target->GetBits());
        pitch = target->GetPitch();
        bytes = target->GetBytesPerPixel();
        if (bits == nullptr || (bytes != 1 && bytes != 2 && bytes != 4))
            bytes = 0;
    }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    cKXBuffer* buffer;
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;
    uint32_t bytes = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Bytes 0: the target has no pixel memory (bits is null), so no row
// pointer is formed at all.
template <uint32_t Bytes>
inline void Put(const cPixelSink& sink, int32_t x, int32_t y, uint32_t value)
{
    if constexpr (Bytes == 0) {
        sink.buffer->SetPixel(x, y, value);
    } else {
        uint8_t* row = sink.bits + static_cast<size_t>(y) * sink.pitch;
        if constexpr (Bytes == 1)
            row[x] = static_cast<uint8_t>(value);
        else if constexpr (Bytes == 2)
            reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value);
        else
            reinterpret_cast<uint32_t*>(row)[x] = value;
    }
}

// One glyph's picture: rows T to T + height - 1 of the cell are the stored
// bits, the rest empty.
struct cGlyphPicture {
    const uint8_t* bits = nullptr;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool Pixel(int32_t k, int32_t r) const
    {
        if (bits == nullptr || r < top)
            return false;
        r -= top;
        if (k < 0 || k >= width || r < 0 || r >= height)
            return false;
        return (bits[static_cast<size_t>(r) * static_cast<size_t>(RowBytes(width)) + static_cast<uint32_t>(k) / 8] >>
                (7 - k % 8)) & 1;
    }
};

// Cell of W x H at (x, y). partial: pixels inside are drawn of a glyph that
// lies partly outside; otherwise a glyph starting left of or above the
// target is not drawn.
template <uint32_t Bytes>
void PaintCell(const cPixelSink& sink, const cGlyphPicture& picture, int32_t x, int32_t y, int32_t w, int32_t h,
               uint32_t colour, bool shadow, bool partial)
{
    if (!partial && (x < 0 || y < 0))
        return;
    const int32_t rows = std::min<int64_t>(h, static_cast<int64_t>(sink.height) - y) > 0
                             ? static_cast<int32_t>(std::min<int64_t>(h, static_cast<int64_t>(sink.height) - y))
                             : 0;
    const int32_t columns = std::min<int64_t>(w, static_cast<int64_t>(sink.width) - x) > 0
                                ? static_cast<int32_t>(std::min<int64_t>(w, static_cast<int64_t>(sink.width) - x))
                                : 0;
    const int32_t firstRow = y < 0 ? -y : 0;
    const int32_t firstColumn = x < 0 ? -x : 0;
    for (int32_t r = firstRow; r < rows; ++r) {
        for (int32_t k = firstColumn; k < columns; ++k) {
            if (!picture.Pixel(k, r))
                continue;
            Put<Bytes>(sink, x + k, y + r, colour);
            if (shadow && y + r + 1 < sink.height) {
                Put<Bytes>(sink, x + k, y + r + 1, 0);
                if (x + k + 1 < sink.width)
                    Put<Bytes>(sink, x + k + 1, y + r + 1, 0);
            }
        }
    }
}

template <uint32_t Bytes>
void PaintRow(const cPixelSink& sink, int32_t x, int32_t y, int32_t w, uint32_t colour)
{
    if (y < 0 || y >= sink.height)
        return;
    for (int32_t k = std::max(0, -x); k < w && static_cast<int64_t>(x) + k < sink.width; ++k)
        Put<Bytes>(sink, x + k, y, colour);
}

void Cell(const cPixelSink& sink, const cGlyphPicture& picture, int32_t x, int32_t y, int32_t w, int32_t h,
          uint32_t colour, bool shadow, bool partial)
{
    switch (sink.bytes) {
    case 1: PaintCell<1>(sink, picture, x, y, w, h, colour, shadow, partial); break;
    case 2: PaintCell<2>(sink, picture, x, y, w, h, colour, shadow, partial); break;
    case 4: PaintCell<4>(sink, picture, x, y, w, h, colour, shadow, partial); break;
    default: PaintCell<0>(sink, picture, x, y, w, h, colour, shadow, partial); break;
    }
}

void Row(const cPixelSink& sink, int32_t x, int32_t y, int32_t w, uint32_t colour)
{
    switch (sink.bytes) {
    case 1: PaintRow<1>(sink, x, y, w, colour); break;
    case 2: PaintRow<2>(sink, x, y, w, colour); break;
    case 4: PaintRow<4>(sink, x, y, w, colour); break;
    default: PaintRow<0>(sink, x, y, w, colour); break;
    }
}

bool Fits(int64_t x, int64_t y, int64_t w, int64_t h, const cKXRect& clip)
{
    return x + w <= clip.right && y + h <= clip.bottom && clip.left <= x && clip.top <= y;
}

// Text walked byte by byte: a lead byte waits in lead for the byte after it.
// False while it waits; otherwise code is the whole character.
bool TakeCode(const cKXBitmapFont& font, uint32_t& lead, uint8_t b, uint32_t& code)
{
    if (lead == 0 && font.IsLeadByte(b)) {
        lead = b;
        return false;
    }
    code = lead != 0 ? lead << 8 | b : b;
    lead = 0;
    return true;
}

}  // namespace

void cKXBitmapFont::ResetDrawingState()
{
    gDrawing = cDrawingState();
}

cKXBitmapFont::cKXBitmapFont(int32_t face, int32_t size, uint32_t style, uint32_t colour)
    : cKXFontBase(face, size, style, colour, kKXLockPixels, false)
{
}

cKXBitmapFont::cKXBitmapFont(const cWQStringInterface& fileName, bool)
    : cKXFontBase(kFileFace, kFileSize, 0, 0, kKXLockPixels, false), mFileName(fileName)
{
}

cKXBitmapFont::~cKXBitmapFont()
{
    Shutdown();
}

bool cKXBitmapFont::Init()
{
    if (!mLoaded && LoadFile(mFileName)) {
        mLoaded = true;
        mSize = mLineHeight = GetCharHeight(0x41);
    }
    return mLoaded;
}

bool cKXBitmapFont::Shutdown()
{
    if (mLoaded) {
        mData.clear();
        mData.shrink_to_fit();
        mLoaded = false;
    }
    return true;
}

bool cKXBitmapFont::LoadFile(const cWQStringInterface& fileName)
{
    mData.clear();
    if (fileName.Length() == 0)
        return false;
    cWQFile file(fileName);
    if (!file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead))
        return false;
    const uint32_t size = file.GetSize();
    if (size == 0xFFFFFFFFu || size < kKXBitmapFontTrailerSize || size > 0x7FFFFFFFu)
        return false;
    std::vector<uint8_t> data(size);
    if (!file.Read(data.data(), size))
        return false;
    const uint8_t* t = data.data() + size - kKXBitmapFontTrailerSize;
    const uint32_t codePage = KXLoadLE32(t + 4);
    const uint32_t present = KXLoadLE32(t + 8);
    const int32_t ws = KXLoadLE32Signed(t + 12), hs = KXLoadLE32Signed(t + 16), ss = KXLoadLE32Signed(t + 20);
    const int32_t wd = KXLoadLE32Signed(t + 24), hd = KXLoadLE32Signed(t + 28), sd = KXLoadLE32Signed(t + 32);
    const int32_t singleSize = KXLoadLE32Signed(t + 36), doubleSize = KXLoadLE32Signed(t + 40);
    const int32_t count = KXLoadLE32Signed(t + 44);
    const int32_t top = KXLoadLE32Signed(t + 48), bottom = KXLoadLE32Signed(t + 52);

    // Every size is sane, every glyph fits in its stored size, and the
    // glyphs all lie before the trailer.
    if (!InSide(ws) || !InSide(hs) || !InSide(wd) || !InSide(hd) || !InSide(top) || !InSide(bottom))
        return false;
    if (ss < -ws || ss > kKXBitmapFontMaxSide || sd < -wd || sd > kKXBitmapFontMaxSide)
        return false;
    if (singleSize < 0 || doubleSize < 0 || count < 0)
        return false;
    if (RowBytes(ws) * hs > singleSize || (count > 0 && RowBytes(wd) * hd > doubleSize))
        return false;
    const int64_t glyphBytes = int64_t{256} * singleSize + static_cast<int64_t>(count) * doubleSize;
    if (present != 0 && glyphBytes > static_cast<int64_t>(size) - kKXBitmapFontTrailerSize)
        return false;
    // A font without height draws nothing and cannot lay out lines.
    if (top + bottom + hs < 1)
        return false;

    mCodePage = codePage;
    mGlyphsPresent = present;
    mSingleWidth = ws;
    mSingleHeight = hs;
    mSingleSpacing = ss;
    mDoubleWidth = wd;
    mDoubleHeight = hd;
    mDoubleSpacing = sd;
    mSingleSize = singleSize;
    mDoubleSize = doubleSize;
    mDoubleCount = static_cast<uint32_t>(count);
    mTopRows = top;
    mBottomRows = bottom;
    mData = std::move(data);
    return true;
}

bool cKXBitmapFont::IsLeadByte(uint32_t value) const
{
    return IsLeadByteOf(mCodePage, value);
}

bool cKXBitmapFont::IsLeadByteOf(uint32_t codePage, uint32_t value)
{
    const uint32_t b = value > 0xFF ? (value >> 8) & 0xFF : value;
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936: return b >= 0xA1 && b <= 0xFC;
    case 949: return b >= 0xB0 && b <= 0xC8;
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

namespace {

// The glyph index of a two-byte code in the page's table; false for a pair
// outside it.
bool GlyphIndexIn(uint32_t code, uint32_t codePage, uint32_t* index)
{
    const uint32_t lead = (code >> 8) & 0xFF;
    const uint32_t trail = code & 0xFF;
    switch (codePage) {
    case 932:
        if (((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
            ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) {
            *index = (lead >= 0xE0 ? lead - 0xC1 : lead - 0x81) * 188 + (trail >= 0x80 ? trail - 0x41 : trail - 0x40);
            return true;
        }
        return false;
    case 936:
        if (lead >= 0xA1 && lead <= 0xFC && trail >= 0xA1 && trail <= 0xFE) {
            *index = (lead - 0xA1) * 94 + (trail - 0xA1);
            return true;
        }
        return false;
    case 949:
        if (lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1 && trail <= 0xFE) {
            *index = (lead - 0xB0) * 94 + (trail - 0xA1);
            return true;
        }
        return false;
    case 950:
        if (lead >= 0xA1 && lead <= 0xF9 && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE))) {
            *index = (lead - 0xA1) * 157 + (trail >= 0xA1 ? trail - 0x62 : trail - 0x40);
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace

uint32_t cKXBitmapFont::GlyphIndexDBCS(uint32_t code, uint32_t codePage)
{
    uint32_t index = 0;
    return GlyphIndexIn(code, codePage, &index) ? index : 0;
}

bool cKXBitmapFont::IsGlyphCodeOf(uint32_t codePage, uint32_t code)
{
    uint32_t index = 0;
    return GlyphIndexIn(code, codePage, &index);
}

const uint8_t* cKXBitmapFont::GlyphPointer(uint32_t code, bool doubleByte) const
{
    if (mGlyphsPresent == 0 || mData.empty())
        return nullptr;
    if (doubleByte) {
        // A font without double-byte glyphs has no glyph 0 to fall back on.
        if (mDoubleCount == 0)
            return nullptr;
        uint32_t index = GlyphIndexDBCS(code, mCodePage);
        if (index >= mDoubleCount)
            index = 0;
        return mData.data() + int64_t{256} * mSingleSize + static_cast<int64_t>(mDoubleSize) * index;
    }
    return mData.data() + static_cast<int64_t>(mSingleSize) * (code & 0xFF);
}

bool cKXBitmapFont::GlyphPixel(const uint8_t* glyph, bool doubleByte, int32_t column, int32_t row) const
{
    if (mGlyphsPresent == 0)
        return false;
    const cGlyphPicture picture{glyph, mTopRows, doubleByte ? mDoubleWidth : mSingleWidth,
                                doubleByte ? mDoubleHeight : mSingleHeight};
    return picture.Pixel(column, row);
}

uint32_t cKXBitmapFont::CharLength(const char* text, uint32_t length)
{
    if (text == nullptr || length == 0)
        return 0;
    if (IsThai())
        return NextBreakUnit(text, std::min<uint32_t>(length, 3));
    const uint8_t b = static_cast<uint8_t>(text[0]);
    if (b == 0)
        return 0;
    return IsLeadByte(b) ? std::min<uint32_t>(2, length) : 1;
}

uint32_t cKXBitmapFont::CodeAt(const uint8_t* text, uint32_t length, uint32_t& bytes)
{
    bytes = CharLength(reinterpret_cast<const char*>(text), length);
    if (bytes == 2 && !IsThai())
        return static_cast<uint32_t>(text[0]) << 8 | text[1];
    return bytes > 0 ? text[0] : 0;
}

bool cKXBitmapFont::SetGlyphPalette(cKXPalette*)
{
    return true;
}

bool cKXBitmapFont::SetColor(uint32_t colour)
{
    mColor = colour;
    return true;
}

bool cKXBitmapFont::SetColors(uint32_t foreground, uint32_t)
{
    mColor = foreground;
    return true;
}

bool cKXBitmapFont::IsDrawable(uint32_t c)
{
    return c == 0x0A || c >= 0x20;
}

int32_t cKXBitmapFont::GetCharWidth(uint32_t c)
{
    if (IsThai())
        return c < 0x100 ? KXThaiWidth(static_cast<uint8_t>(c)) + 1 : 0;
    if (IsLeadByte(c))
        return mDoubleWidth + mDoubleSpacing;
    return mSingleWidth + mSingleSpacing;
}

int32_t cKXBitmapFont::GetCharAdvance(uint32_t c)
{
    return GetCharWidth(c) + ((mStyle & kKXFontShadow) ? 1 : 0);
}

int32_t cKXBitmapFont::GetCharHeight(uint32_t c)
{
    return mTopRows + mBottomRows + (IsLeadByte(c) ? mDoubleHeight : mSingleHeight) +
           ((mStyle & kKXFontShadow) ? 1 : 0);
}

int32_t cKXBitmapFont::ThaiTextWidth(const char* text, uint32_t length)
{
    int32_t width = 0;
    int32_t lastExtra = 0;
    cKXThaiCluster cluster;
    for (uint32_t pos = 0; pos < length && text[pos] != 0; pos += cluster.count) {
        KXThaiComposeCluster(cluster, text + pos, length - pos);
        lastExtra = cluster.glyphs[0] == ' ' ? 0 : 1;
        width += cluster.width + lastExtra;
    }
    return width - lastExtra;
}

void cKXBitmapFont::GetTextRect(const char* text, uint32_t length, cKXRect* out)
{
    if (out == nullptr)
        return;
    *out = {0, 0, 0, GetCharHeight(0)};
    if (text == nullptr)
        return;
    if (IsThai()) {
        out->right = ThaiTextWidth(text, length);
        return;
    }
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    int32_t right = 0;
    uint32_t last = 0;
    bool any = false;
    for (uint32_t pos = 0, bytes = 0; pos < length && t[pos] != 0; pos += bytes) {
        const uint32_t code = CodeAt(t + pos, length - pos, bytes);
        if (bytes == 0)
            break;
        right += GetCharAdvance(code);
        last = code;
        any = true;
    }
    if (any)
        right += GetCharWidth(last) - GetCharAdvance(last);
    out->right = right;
}

int32_t cKXBitmapFont::GetTextWidth(const char* text, uint32_t length)
{
    if (text == nullptr)
        return 0;
    if (IsThai())
        return ThaiTextWidth(text, length);
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    int32_t width = 0;
    for (uint32_t pos = 0; pos < length && t[pos] != 0;) {
        uint32_t bytes = 0;
        CodeAt(t + pos, length - pos, bytes);
        if (bytes == 0 || (bytes == 1 && IsLeadByte(t[pos])))
            break;  // a lead byte without its trail byte is not a character yet
        width += GetCharAdvance(t[pos]);
        pos += bytes;
    }
    return width;
}

int32_t cKXBitmapFont::GetTrimmedWidth(const char* text, uint32_t length, uint32_t* outLength)
{
    if (text == nullptr || length == 0)
        return 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    uint32_t n = 0;
    if (IsThai()) {
        n = length;
        while (n > 0 && t[n - 1] == ' ')
            --n;
    } else {
        for (uint32_t pos = 0, bytes = 0; pos < length && t[pos] != 0; pos += bytes) {
            CodeAt(t + pos, length - pos, bytes);
            if (bytes == 0)
                break;
            if (bytes > 1 || t[pos] != ' ')
                n = pos + bytes;
        }
    }
    if (outLength != nullptr)
        *outLength = n;
    return n > 0 ? GetTextWidth(text, n) : 0;
}

uint32_t cKXBitmapFont::NextBreakUnit(const char* text, uint32_t length)
{
    if (text == nullptr || length == 0)
        return 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    if (IsThai()) {
        uint32_t count = 0;
        for (;;) {
            const uint8_t a = t[count++];
            if (a < 0x20 || count >= length || t[count] < 0x20 || a == ' ' || a == '-')
                return count;
        }
    }
    uint32_t bytes = 0;
    uint32_t prev = CodeAt(t, length, bytes);
    if (bytes == 0)
        return 0;
    uint32_t n = bytes;
    while (n < length) {
        const uint32_t next = CodeAt(t + n, length - n, bytes);
        if (bytes == 0 || prev < 0x20 || next < 0x20)
            break;
        const bool join = CannotStartLine(next) || CannotEndLine(prev) ||
                          (prev <= 0xFF && next <= 0xFF && !(IsBreakChar(prev) && !IsBreakChar(next)));
        if (!join)
            break;
        n += bytes;
        prev = next;
    }
    return std::min(n, length);
}

bool cKXBitmapFont::CannotStartLine(uint32_t code)
{
    return KXCannotStartLine(code, mCodePage);
}

bool cKXBitmapFont::CannotEndLine(uint32_t code)
{
    return KXCannotEndLine(code, mCodePage);
}

uint32_t cKXBitmapFont::FitLine(const char* text, uint32_t length, int32_t width, bool wrap)
{
    if (text == nullptr)
        return 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    uint32_t n = 0;
    int64_t w = 0;
    if (width != 0) {
        while (n < length && t[n] != 0) {
            if (t[n] == 0x0A) {
                ++n;
                break;
            }
            const uint32_t u = NextBreakUnit(text + n, length - n);
            if (u == 0 || n + u > length)
                break;
            if (w + GetTrimmedWidth(text + n, u, nullptr) > width)
                break;
            w += GetTextWidth(text + n, u);
            n += u;
            if (w >= width)
                break;
        }
    }
    if (n == 0) {
        if (!wrap)
            return 0;
        n = NextBreakUnit(text, length);
    }
    if (n > 1 && t[n - 1] != ' ' && n < length && t[n] == ' ')
        n += std::max<uint32_t>(1, CharLength(text + n, length - n));
    // A wrapped line always takes something, so wrapping ends.
    if (wrap && n == 0 && length > 0)
        n = 1;
    return std::min(n, length);
}

uint32_t cKXBitmapFont::CountFitChars(const char* text, uint32_t length, int32_t width)
{
    if (text == nullptr)
        return 0;
    uint32_t n = 0;
    uint32_t last = 0;
    int32_t w = 0;
    while (w < width && n < length) {
        // A lead byte always means two bytes here, so a character cut by
        // the length is not counted.
        uint32_t bytes = !IsThai() && IsLeadByte(static_cast<uint8_t>(text[n])) ? 2 : CharLength(text + n, length - n);
        if (bytes == 0)
            bytes = 1;  // a byte 0 counts as one
        if (n + bytes > length)
            break;
        n += bytes;
        last = bytes;
        w = GetTextWidth(text, n);
    }
    if (w > width)
        n -= last;
    return n;
}

void cKXBitmapFont::PaintGlyph(cKXBuffer* target, int32_t x, int32_t y, uint32_t code, bool thaiMark)
{
    const cPixelSink sink(target);
    const bool doubleByte = !IsThai() && code > 0xFF && IsLeadByte(code);
    const cGlyphPicture picture{GlyphPointer(code, doubleByte), mTopRows, doubleByte ? mDoubleWidth : mSingleWidth,
                                doubleByte ? mDoubleHeight : mSingleHeight};
    const int32_t w = GetCharWidth(code);
    Cell(sink, picture, x, y, w, GetCharHeight(code), mColor, (mStyle & kKXFontShadow) != 0, IsThai());
    if ((mStyle & kKXFontUnderline) && !thaiMark)
        Row(sink, x, y + GetSize() + 1, w, mColor);
}

bool cKXBitmapFont::DrawGlyph(cKXBuffer* target, int32_t x, int32_t y, uint32_t c)
{
    if (target == nullptr)
        return false;
    if (IsThai()) {
        const uint8_t b = static_cast<uint8_t>(c);
        const int32_t w = GetCharWidth(c);
        const bool mark = KXThaiIsMark(b);
        if (mark)
            x -= (gDrawing.lastBaseWidth + w) / 2;
        else
            gDrawing.lastBaseWidth = w;
        PaintGlyph(target, x, y, b, mark);
        return true;
    }
    uint32_t code = c;
    if (gDrawing.pendingLead == 0) {
        if (c < 0x100 && IsLeadByte(c)) {
            gDrawing.pendingLead = c;
            return true;
        }
    } else {
        code = gDrawing.pendingLead << 8 | (c & 0xFF);
        gDrawing.pendingLead = 0;
    }
    PaintGlyph(target, x, y, code, false);
    return true;
}

int32_t cKXBitmapFont::DrawGlyphAt(cKXBuffer* target, int32_t x, int32_t y, uint32_t code)
{
    if (target == nullptr)
        return 0;
    const int32_t w = GetCharWidth(code);
    if (IsThai()) {
        const uint8_t b = static_cast<uint8_t>(code);
        const bool mark = KXThaiIsMark(b);
        if (mark)
            x -= (gDrawing.lastBaseWidthAt + w) / 2;
        else
            gDrawing.lastBaseWidthAt = w;
        PaintGlyph(target, x, y, b, mark);
        return mark ? 0 : w;
    }
    PaintGlyph(target, x, y, code, false);
    return w;
}

int32_t cKXBitmapFont::DrawCluster(cKXBuffer* target, int32_t x, int32_t y, const cKXThaiCluster& cluster)
{
    // An underscore is drawn like any other character: names of files
    // hold them, and a name must read as it is spelt.
    if (target == nullptr || cluster.count == 0)
        return 0;
    int32_t xOffsets[3] = {cluster.xOffsets[0], cluster.xOffsets[1], cluster.xOffsets[2]};
    // These consonants reach down: a vowel below them moves right.
    const uint8_t g0 = cluster.glyphs[0];
    const uint8_t g1 = cluster.glyphs[1];
    if (cluster.count > 1 && (g0 == 0xBB || g0 == 0xBD || g0 == 0xBF) && (g1 == 0xD8 || g1 == 0xD9 || g1 == 0xDA))
        xOffsets[1] += 3;
    const cPixelSink sink(target);
    for (uint32_t i = 0; i < cluster.count && i < 3; ++i) {
        const uint8_t g = cluster.glyphs[i];
        const cGlyphPicture picture{GlyphPointer(g, false), mTopRows, mSingleWidth, mSingleHeight};
        Cell(sink, picture, x + xOffsets[i], y + cluster.yOffsets[i], GetCharWidth(g), GetCharHeight(g), mColor,
             false, true);
    }
    if (mStyle & kKXFontUnderline)
        Row(sink, x, y + GetCharHeight(0) - 3, cluster.width + 1, mColor);
    return g0 == ' ' ? cluster.width : cluster.width + 1;
}

bool cKXBitmapFont::DrawTextClipped(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length,
                                    const cKXRect* clip)
{
    if (target == nullptr)
        return false;
    const cKXRect c = clip != nullptr ? *clip : kKXFontUnclipped;
    const cKXFontDrawLock lock(WrapState(), target);
    if (!lock.Ok())
        return false;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    bool result = true;
    int32_t pen = 0;
    if (t != nullptr && IsThai()) {
        cKXThaiCluster cluster;
        for (uint32_t pos = 0; pos < length && t[pos] != 0; pos += cluster.count) {
            KXThaiComposeCluster(cluster, text + pos, length - pos);
            if (cluster.glyphs[0] == 0x0A)
                continue;
            const int64_t left = static_cast<int64_t>(x) + pen;
            if (Fits(left, y, cluster.width, GetCharHeight(cluster.glyphs[0]), c))
                pen += DrawCluster(target, x + pen, y, cluster);
        }
        result = pen > 0;
    } else if (t != nullptr) {
        uint32_t lead = 0;
        for (uint32_t i = 0; i < length && t[i] != 0; ++i) {
            uint32_t code = 0;
            if (!TakeCode(*this, lead, t[i], code))
                continue;
            if (code == 0x0A)
                continue;
            const int32_t w = GetCharWidth(code);
            const int64_t left = static_cast<int64_t>(x) + pen;
            if ((code > 0xFF && c.left == -kKXFontNoClip) || Fits(left, y, w, GetCharHeight(code), c))
                DrawGlyphAt(target, x + pen, y, code);
            pen += w;
        }
    }
    return result;
}

bool cKXBitmapFont::DrawText(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length)
{
    return DrawTextClipped(target, x, y, text, length, &kKXFontUnclipped);
}

bool cKXBitmapFont::DrawTextMnemonic(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length)
{
    if (target == nullptr)
        return false;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    if (t == nullptr)
        return true;
    int32_t pen = 0;
    if (IsThai()) {
        cKXThaiCluster cluster;
        for (uint32_t pos = 0; pos < length && t[pos] != 0; pos += cluster.count) {
            KXThaiComposeCluster(cluster, text + pos, length - pos);
            const uint8_t first = cluster.glyphs[0];
            const bool more = pos + cluster.count < length && t[pos + cluster.count] != 0;
            if (first == '&' && more && t[pos + cluster.count] == '&')
                continue;  // the second one is drawn as it is
            if (first == '&' && more) {
                DrawCluster(target, x + pen, y, cluster);
                continue;
            }
            if (first == 0x0A)
                continue;
            pen += DrawCluster(target, x + pen, y, cluster);
        }
        return true;
    }
    uint32_t lead = 0;
    for (uint32_t i = 0; i < length && t[i] != 0; ++i) {
        uint32_t code = 0;
        if (!TakeCode(*this, lead, t[i], code))
            continue;
        const bool more = i + 1 < length && t[i + 1] != 0;
        if (code == '&' && more) {
            if (t[i + 1] == '&') {
                ++i;
                DrawGlyphAt(target, x + pen, y, '&');
                pen += GetCharWidth('&');
            } else {
                DrawGlyphAt(target, x + pen, y, '_');
            }
            continue;
        }
        if (code == 0x0A)
            continue;
        DrawGlyphAt(target, x + pen, y, code);
        pen += GetCharWidth(code);
    }
    return true;
}

bool cKXBitmapFont::DrawWrappedClipped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                                       const cKXRect* clip)
{
    if (clip == nullptr || clip->left == -kKXFontNoClip)
        return KXDrawWrapped(*this, WrapState(), target, rect, text, length);
    return KXDrawWrappedClipped(*this, WrapState(), target, rect, text, length, clip);
}

bool cKXBitmapFont::DrawWrapped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length)
{
    return DrawWrappedClipped(target, rect, text, length, &kKXFontUnclipped);
}

bool cKXBitmapFont::GetFileName(cWQStringInterface& out)
{
    out.AssignString(mFileName);
    return mFileName.Length() > 0;
}
