/*
 * Measures and draws text with a font whose 256 glyphs lie on one sheet buffer, each with a record
 * of its rectangle and advance. Init fills sheet and records either by rasterizing a system face
 * or by reading a sheet file, and Shutdown gives them back; without them no glyph is drawn.
 * Measuring reads the records, and drawing ends in DrawGlyph, which blits one rectangle from the
 * sheet. The wrapped forms come back into this class through FitLine and the text drawing calls.
 * Only an indexed sheet file brings a colour table, so only such a font can change its colours
 * after loading.
 */
#include "graphics/text/scalable_font.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/files/file.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/text/font_manager.h"
#include "graphics/text/line_break.h"
#include "graphics/blend/palette.h"
#include "platform/glyphs/glyphs.h"

namespace {

constexpr int32_t kSheetFace = 5;
// Serves both as the number of steps in the colour ramp and as the index of its last entry, the
// background; the foreground sits in entry 1.
constexpr uint32_t kRampEntries = 16;
// Faces 2 and 3 (the fixed-pitch ones) advance by their widths.
bool AdvancesByWidth(int32_t face)
{
    return face == 2 || face == 3;
}

// A new sheet buffer with one reference, as the display system makes them.
cKXBuffer* NewSheet(uint32_t width, uint32_t height, uint32_t formatCode)
{
    cKXBufferW95* sheet = new cKXBufferW95();
    sheet->AddRef();
    if (!sheet->Init(width, height, cKXPixelFormat(formatCode), nullptr, 0, kKXMemorySystem, 0)) {
        sheet->Release();
        return nullptr;
    }
    return sheet;
}

// Fills a locked 16-bit buffer row by row.
void FillRows(cKXBuffer* buffer, uint16_t value)
{
    uint8_t* bits = static_cast<uint8_t*>(buffer->GetBits());
    if (bits == nullptr)
        return;
    const uint32_t pitch = buffer->GetPitch();
    const uint32_t width = buffer->GetWidth();
    for (uint32_t y = 0; y < buffer->GetHeight(); ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(bits + static_cast<size_t>(y) * pitch);
        std::fill(row, row + width, value);
    }
}

}  // namespace

// Only stores the request; Init makes the glyphs. Until then the line height is the requested
// size, afterwards the real cell height plus one.
cKXScalableFont::cKXScalableFont(int32_t face, int32_t size, uint32_t style, uint32_t colour)
    : cKXFontBase(face, size, style, colour, kKXLockBlit, true), mSourceKind(kKXFontSourceFace), mLineHeight(size),
      mTransparentCorner(true)
{
}

cKXScalableFont::cKXScalableFont(const cWQStringInterface& fileName, bool transparentCorner)
    : cKXFontBase(kSheetFace, 1, 0, 0, kKXLockBlit, true), mSourceKind(kKXFontSourceSheet), mLineHeight(1),
      mTransparentCorner(transparentCorner), mFileName(fileName)
{
}

cKXScalableFont::~cKXScalableFont()
{
    Shutdown();
}

bool cKXScalableFont::Init()
{
    if (mSourceKind == kKXFontSourceFace)
        return RasterizeGlyphs(true);
    if (mSourceKind == kKXFontSourceSheet)
        return LoadFromFile(true);
    return false;
}

// The loader's unloading branch runs first, and the releases after it catch what it left, since
// RasterizeGlyphs drops its sheet only when the font counts as loaded. A second call finds null
// pointers and releases nothing twice.
bool cKXScalableFont::Shutdown()
{
    bool result = false;
    if (mSourceKind == kKXFontSourceFace)
        result = RasterizeGlyphs(false);
    else if (mSourceKind == kKXFontSourceSheet)
        result = LoadFromFile(false);
    mGlyphs.reset();
    ReleaseSheet();
    ReleaseColorTable();
    return result;
}

void cKXScalableFont::ReleaseSheet()
{
    if (mSheet != nullptr)
        std::exchange(mSheet, nullptr)->Release();
}

void cKXScalableFont::ReleaseColorTable()
{
    if (mColorTable != nullptr)
        std::exchange(mColorTable, nullptr)->Release();
}

// Works in stages: read the metrics, count the rows, make the sheet and fill it with the key
// colour, then draw the 256 characters. A failure leaves mLoaded false, so a later Init can try
// again. With load false it drops the result and answers true, loaded or not.
bool cKXScalableFont::RasterizeGlyphs(bool load)
{
    if (!load) {
        if (mLoaded) {
            ReleaseSheet();
            mGlyphs.reset();
            mLoaded = false;
        }
        return true;
    }
    if (mLoaded)
        return true;

    // The face name is read now: a face changed later affects later fonts.
    cWQString faceName;
    if (cKXFontManager* manager = KXGetFontManager())
        manager->GetFace(mFace, faceName);
    plat::GlyphFontSpec spec;
    spec.face = faceName.Std();
    spec.height = mSize;
    spec.weight = (mStyle & kKXFontBold) ? plat::kGlyphWeightBold : plat::kGlyphWeightNormal;
    spec.italic = (mStyle & kKXFontItalic) != 0;
    spec.underline = (mStyle & kKXFontUnderline) != 0;
    spec.strikeOut = (mStyle & kKXFontStrikeOut) != 0;
    std::unique_ptr<plat::GlyphFont> face = plat::CreateGlyphFont(spec);
    if (!face)
        return false;
    const plat::GlyphTextMetrics& metrics = face->GetTextMetrics();
    const int32_t cellHeight = metrics.height;
    if (cellHeight < 1 || cellHeight > static_cast<int32_t>(kKXGlyphSheetMaxSide) / 256)
        return false;

    int32_t widths[256];
    plat::GlyphABCWidth abc[256];
    if (!face->GetCharWidths(0, 255, widths) || !face->GetCharABCWidths(0, 255, abc))
        return false;
    const bool shadow = (mStyle & kKXFontShadow) != 0;
    for (int32_t& w : widths) {
        // The clamp keeps odd widths out of the sums that follow. A shadowed glyph gets one more
        // column for the shadow drawn one pixel to the right, so a width of 7 becomes 8.
        w = std::clamp(w, 0, kKXGlyphSheetRowWidth);
        if (shadow)
            ++w;
    }

    // Counts rows with the rule of the drawing loop: a glyph that would reach the row width, even
    // exactly, starts a new row. The two rules must stay alike, or glyphs could land below the
    // sheet sized from this count.
    int32_t rows = 1;
    int32_t x = 0;
    int64_t total = 0;
    for (int32_t w : widths) {
        x += w;
        if (x >= kKXGlyphSheetRowWidth) {
            ++rows;
            x = w;
        }
        total += w;
    }

    ReleaseSheet();
    // The extra row takes the shadow of the lowest pixels and is there without a shadow too: a
    // cell 16 high gives a line height of 17.
    const uint32_t rowHeight = static_cast<uint32_t>(cellHeight) + 1;
    // The four spare columns keep the drawing loop from starting a second row: a total of 300
    // would make a sheet 304 wide, with the last glyph ending at 300.
    const bool oneRow = total <= kKXGlyphSheetRowWidth - 4;
    const uint32_t sheetWidth = oneRow ? static_cast<uint32_t>(total) + 4 : kKXGlyphSheetRowWidth;
    const uint32_t sheetHeight = oneRow ? rowHeight : rowHeight * static_cast<uint32_t>(rows);
    mSheet = NewSheet(sheetWidth, sheetHeight, kKXPixelFormatDisplay16);
    if (mSheet == nullptr)
        return false;

    // The key is magenta, or nearly magenta when that is the glyphs' colour.
    if (!mSheet->Lock(kKXLockColorFill)) {
        ReleaseSheet();
        return false;
    }
    // Ink with the key's value would turn transparent, so both are compared as pixel values of
    // this sheet. On a match red falls from 255 to 1 and the key is (1, 0, 255).
    const uint8_t keyRed = mColor == mSheet->RGBToPixel(255, 0, 255) ? 1 : 255;
    const uint32_t key = mSheet->RGBToPixel(keyRed, 0, 255);
    const bool filled = mSheet->ClearToColor(key, nullptr);
    mSheet->Unlock(kKXLockColorFill);
    mSheet->SetColorKey(key);

    mGlyphs = std::make_unique<cKXGlyphRecord[]>(256);
    if (!mSheet->Lock(kKXLockCompare)) {
        ReleaseSheet();
        mGlyphs.reset();
        return false;
    }
    // A buffer without colour fills gets the key written row by row.
    if (!filled)
        FillRows(mSheet, static_cast<uint16_t>(key));

    uint8_t* bits = static_cast<uint8_t*>(mSheet->GetBits());
    const uint32_t pitch = mSheet->GetPitch();
    const int32_t width = static_cast<int32_t>(sheetWidth);
    const int32_t height = static_cast<int32_t>(sheetHeight);
    const uint16_t ink = static_cast<uint16_t>(mColor);
    auto put = [&](int32_t px, int32_t py, uint16_t value) {
        if (px >= 0 && py >= 0 && px < width && py < height)
            reinterpret_cast<uint16_t*>(bits + static_cast<size_t>(py) * pitch)[px] = value;
    };

    plat::GlyphCell cell(metrics.maxCharWidth, cellHeight);
    const int32_t s = shadow ? 1 : 0;
    bool result = bits != nullptr;
    x = 0;
    int32_t y = 0;
    for (uint32_t c = 0; c < 256 && result; ++c) {
        const int32_t w = widths[c];
        if (x + w >= width) {
            x = 0;
            y += static_cast<int32_t>(rowHeight);
        }
        cKXGlyphRecord& g = mGlyphs[c];
        // The rectangle spans the full row height, so all glyphs share one height and glyph 0 can
        // stand for the line height.
        g = {x, y, x + w, y + static_cast<int32_t>(rowHeight), 0};
        x += w;
        // The ABC parts are summed, so 1 + 6 + 1 moves the pen by 8. That sum leaves out the extra
        // shadow column, while the width used for faces 2 and 3 includes it.
        g.advance = AdvancesByWidth(mFace) ? w : abc[c].a + static_cast<int32_t>(abc[c].b) + abc[c].c;
        if (!face->DrawChar(static_cast<uint8_t>(c), cell)) {
            result = false;
            break;
        }
        // Rows run downwards, so a shadow written one pixel down and right is overwritten later if
        // that pixel is inked itself: ink wins over shadow. Stopping s columns early keeps the
        // shadow inside the glyph's own rectangle.
        for (int32_t r = 0; r < cellHeight; ++r) {
            for (int32_t k = 0; k < w - s; ++k) {
                if (!cell.IsInked(k, r))
                    continue;
                put(g.left + k, g.top + r, ink);
                if (shadow)
                    put(g.left + k + 1, g.top + r + 1, 0);
            }
        }
    }
    mSheet->Unlock(kKXLockCompare);
    if (!result) {
        ReleaseSheet();
        mGlyphs.reset();
    }
    mLoaded = result;
    if (result)
        mLineHeight = mGlyphs[0].bottom - mGlyphs[0].top;
    return result;
}

bool cKXScalableFont::LoadFromFile(bool load)
{
    if (!load) {
        mLoaded = false;
        ReleaseSheet();
        mGlyphs.reset();
        ReleaseColorTable();
        return true;
    }
    if (mLoaded)
        return true;
    if (!LoadSheetFile(mFileName))
        return false;
    // The top left pixel gives the transparent colour. It is read after LoadSheetFile has
    // converted the pixels, so the key is in the sheet's final format. If the lock fails, the font
    // still loads, without this key.
    if (mTransparentCorner && mSheet->Lock(kKXLockPixels)) {
        const uint32_t corner = mSheet->GetPixel(0, 0);
        mSheet->Unlock(kKXLockPixels);
        const cKXColorKeyRecord record{corner, 0, kKXColorKeyKeyed};
        mSheet->SetColorKeyRecord(&record);
    }
    mLoaded = true;
    mLineHeight = mGlyphs[0].bottom - mGlyphs[0].top;
    return true;
}

// The file holds header, pixels, optional palette and glyph table, in that order. The old sheet is
// released only after the table has passed, so a refused header or table leaves the font as it
// was. The new records are stored last.
bool cKXScalableFont::LoadSheetFile(const cWQStringInterface& fileName)
{
    cWQFile file(fileName);
    if (!file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead))
        return false;
    const uint64_t size = file.GetSize();
    uint8_t header[kKXGlyphSheetHeaderSize];
    if (size == 0xFFFFFFFFu || size < kKXGlyphSheetHeaderSize || !file.Read(header, sizeof header))
        return false;
    const int32_t w = KXLoadLE32Signed(header + 4);
    const int32_t h = KXLoadLE32Signed(header + 8);
    const bool indexed = KXLoadLE32(header + 12) == kKXGlyphSheetIndexed;
    if (w <= 0 || h <= 0 || w > static_cast<int32_t>(kKXGlyphSheetMaxSide) ||
        h > static_cast<int32_t>(kKXGlyphSheetMaxSide))
        return false;
    const uint32_t rowBytes = static_cast<uint32_t>(w) * (indexed ? 1 : 2);
    // An indexed sheet of 256 by 64 needs 16384 pixel bytes, a 16-bit one 32768. A file longer
    // than the sum is accepted; the table is found from the sum, not from the file's end.
    const uint64_t need = kKXGlyphSheetHeaderSize + static_cast<uint64_t>(rowBytes) * static_cast<uint32_t>(h) +
                          (indexed ? kKXGlyphSheetPaletteSize : 0) + kKXGlyphSheetTableSize;
    if (size < need)
        return false;

    // The glyph table first: a rectangle outside the sheet refuses the file
    // before anything is made.
    const int32_t tableOffset = static_cast<int32_t>(need - kKXGlyphSheetTableSize);
    uint8_t table[kKXGlyphSheetTableSize];
    if (file.SeekTo(tableOffset) != tableOffset || !file.Read(table, sizeof table))
        return false;
    auto glyphs = std::make_unique<cKXGlyphRecord[]>(256);
    for (uint32_t c = 0; c < 256; ++c) {
        // Left, top, right, bottom and advance, four bytes each; the record of character 65 starts
        // at 65 x 20 = 1300.
        const uint8_t* p = table + c * 20;
        cKXGlyphRecord& g = glyphs[c];
        g = {KXLoadLE32Signed(p), KXLoadLE32Signed(p + 4), KXLoadLE32Signed(p + 8), KXLoadLE32Signed(p + 12),
             KXLoadLE32Signed(p + 16)};
        // Right and bottom are exclusive, so they may equal the sheet's sides, and an empty
        // rectangle passes. Drawing and measuring later use the records without checking them
        // again.
        if (g.left < 0 || g.top < 0 || g.left > g.right || g.top > g.bottom || g.right > w || g.bottom > h ||
            g.advance < 0 || g.advance > static_cast<int32_t>(kKXGlyphSheetMaxSide))
            return false;
    }
    // Glyph 0 gives the line height, which must be a real one.
    if (glyphs[0].bottom - glyphs[0].top < 1)
        return false;

    ReleaseSheet();
    ReleaseColorTable();
    mSheet = NewSheet(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                      indexed ? kKXPixelFormat8Bit : kKXPixelFormatDisplay16);
    if (mSheet == nullptr)
        return false;
    if (!mSheet->Lock(kKXLockPixels)) {
        ReleaseSheet();
        return false;
    }
    bool ok = file.SeekTo(static_cast<int32_t>(kKXGlyphSheetHeaderSize)) ==
              static_cast<int32_t>(kKXGlyphSheetHeaderSize);
    uint8_t* bits = static_cast<uint8_t*>(mSheet->GetBits());
    const uint32_t pitch = mSheet->GetPitch();
    if (bits == nullptr || pitch < rowBytes)
        ok = false;
    // Without padding in the buffer one read takes all rows; otherwise each row goes to its own
    // pitch offset. Either way the file position ends at the palette, which is read below without
    // a seek.
    if (ok && pitch == rowBytes) {
        ok = file.Read(bits, rowBytes * static_cast<uint32_t>(h));
    } else {
        for (int32_t row = 0; ok && row < h; ++row)
            ok = file.Read(bits + static_cast<size_t>(row) * pitch, rowBytes);
    }
    mSheet->Unlock(kKXLockPixels);
    if (!ok) {
        ReleaseSheet();
        return false;
    }

    if (indexed) {
        uint8_t entries[kKXGlyphSheetPaletteSize];
        cKXPalette* palette = new cKXPalette();
        palette->AddRef();
        // Stored in the member before the steps that can fail, so that ReleaseColorTable gives the
        // reference back on the error path.
        mColorTable = palette;
        if (!file.Read(entries, sizeof entries) || !palette->Init() || !palette->Alloc(256, 16) ||
            palette->GetData() == nullptr) {
            ReleaseSheet();
            ReleaseColorTable();
            return false;
        }
        const uint32_t display = KXFontDisplayFormat();
        uint16_t* data = reinterpret_cast<uint16_t*>(palette->GetData());
        for (uint32_t i = 0; i < 256; ++i) {
            // Entries are 565 values, low byte first: the bytes 0x1F and 0xF8 make 0xF81F.
            uint16_t v = static_cast<uint16_t>(entries[i * 2] | entries[i * 2 + 1] << 8);
            KXConvertPixel(v, kKXPixelFormat565, display);
            data[i] = v;
        }
        mSheet->SetPalette(palette);
    } else {
        mSheet->ConvertFormat(kKXPixelFormat565, 1);
    }
    mGlyphs = std::move(glyphs);
    return true;
}

bool cKXScalableFont::SetGlyphPalette(cKXPalette* palette)
{
    // A null palette puts the font's own colour table back.
    if (mSheet != nullptr)
        mSheet->SetPalette(palette != nullptr ? palette : mColorTable);
    return true;
}

uint32_t cKXScalableFont::GetColor()
{
    uint32_t v = 0;
    if (mColorTable != nullptr && mColorTable->GetEntry(1, &v))
        return v;
    return mColor;
}

uint32_t cKXScalableFont::GetBackColor()
{
    uint32_t v = 0;
    if (mColorTable != nullptr && mColorTable->GetEntry(kRampEntries, &v))
        return v;
    return 0;
}

bool cKXScalableFont::SetColor(uint32_t colour)
{
    // Keeps the background and recomputes the ramp between the two. Without a colour table the ink
    // is fixed in the sheet's pixels, so nothing changes and the answer is still true.
    if (mColorTable != nullptr)
        return SetColors(colour, GetBackColor());
    return true;
}

bool cKXScalableFont::SetColors(uint32_t foreground, uint32_t background)
{
    if (mColorTable == nullptr)
        return true;
    uint8_t fr, fg, fb, br, bg, bb;
    KXFontPixelToRGB(foreground, fr, fg, fb);
    KXFontPixelToRGB(background, br, bg, bb);
    // Moves a channel i sixteenths of the way to the background, in signed arithmetic so that it
    // can also fall. From 0 to 160, entry 1 gets 0, entry 2 gets 10 and entry 15 gets 140; entry
    // 16 then takes the background itself. Entry 0 is not touched.
    auto step = [](int32_t from, int32_t to, int32_t i) {
        return static_cast<uint8_t>(from + (to - from) * i / static_cast<int32_t>(kRampEntries));
    };
    for (int32_t i = 0; i < 15; ++i) {
        const uint32_t v = KXFontRGBToPixel(step(fr, br, i), step(fg, bg, i), step(fb, bb, i));
        mColorTable->SetEntry(i + 1, &v);
    }
    const uint32_t back = KXFontRGBToPixel(br, bg, bb);
    mColorTable->SetEntry(kRampEntries, &back);
    return true;
}

bool cKXScalableFont::IsDrawable(uint32_t c)
{
    const uint32_t low = c & 0xFF;
    // The first code itself is excluded: with a first code of 0 and 256 codes, 1 to 255 pass and a
    // zero byte ends a measurement.
    return low > mFirstCode && low < mFirstCode + mCodeCount;
}

// Adds the advances of all characters but the last and the full cell width of the last, which can
// differ from its advance: three characters with advance 8 and width 9 give 8 + 8 + 9 = 25. Empty
// text still gets the line height as bottom.
void cKXScalableFont::GetTextRect(const char* text, uint32_t length, cKXRect* out)
{
    if (out == nullptr)
        return;
    *out = {};
    if (!mGlyphs)
        return;
    out->bottom = mGlyphs[0].bottom - mGlyphs[0].top;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    uint32_t n = 0;
    while (t != nullptr && n < length && t[n] != 0)
        ++n;
    if (n == 0)
        return;
    int32_t right = 0;
    for (uint32_t i = 0; i + 1 < n; ++i)
        right += Glyph(t[i]).advance;
    out->right = right + GetCharWidth(t[n - 1]);
}

int32_t cKXScalableFont::GetCharWidth(uint32_t c)
{
    if (!mGlyphs)
        return 0;
    const cKXGlyphRecord& g = Glyph(c);
    return g.right - g.left;
}

int32_t cKXScalableFont::GetCharHeight(uint32_t)
{
    return mLineHeight;
}

int32_t cKXScalableFont::GetCharAdvance(uint32_t c)
{
    return mGlyphs ? Glyph(c).advance : 0;
}

// Answers how many bytes belong to the first line. With all widths and advances at 10, "ab cd" in
// a width of 35 grows to 40 when 'c' is added, and the break noted after the space gives 3. A
// newline belongs to the line it ends.
uint32_t cKXScalableFont::FitLine(const char* text, uint32_t length, int32_t width, bool wrap)
{
    if (length == 0 || text == nullptr)
        return 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    int32_t w = GetCharWidth(t[0]);
    uint32_t brk = 0;
    uint32_t n = 0;
    bool found = false;
    if (w <= width) {
        for (;;) {
            ++n;
            if (n >= length)
                return n;
            const uint8_t c = t[n - 1];
            if (c == 0x0A) {
                brk = n;
                found = true;
                break;
            }
            if (c == ' ' || c == '-')
                brk = n;
            // The former last character now counts by its advance, and the next one is added with
            // its full cell width.
            w = w - GetCharWidth(c) + GetCharAdvance(c) + GetCharWidth(t[n]);
            if (w > width)
                break;
        }
    }
    if (!found && brk == 0) {
        if (!wrap)
            return 0;
        if (n > 1) {
            brk = n - 1;
        } else {
            // The first word whole, however wide.
            brk = 0;
            // The answer can be wider than the line, which KXDrawTextFlow takes as the sign to try
            // again at the left edge. A leading space, newline or zero byte leaves 0, which the
            // last test raises to 1.
            while (brk < length && t[brk] != 0 && t[brk] != 0x0A && t[brk] != ' ')
                ++brk;
        }
    }
    // Takes the space after a hyphen along, so that the next line does not begin with it: a break
    // after the hyphen in "ab- cd" grows from 3 to 4.
    if (brk > 1 && t[brk - 1] != ' ' && brk < length && t[brk] == ' ')
        ++brk;
    // A wrapped line always takes something, so wrapping ends.
    if (wrap && brk == 0)
        brk = 1;
    return brk;
}

// Adds advances until the width is reached and takes one character back if it was passed: advances
// of 10 in a width of 25 go 10, 20, 30, and the answer is 2. After the first undrawable byte the
// width stands still, so the remaining bytes count as fitting.
uint32_t cKXScalableFont::CountFitChars(const char* text, uint32_t length, int32_t width)
{
    if (text == nullptr)
        return 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    uint32_t n = 0;
    int32_t w = 0;
    bool ended = false;  // widths stop growing at the first byte not drawn
    while (w < width && n < length) {
        if (!ended && IsDrawable(t[n]))
            w += GetCharAdvance(t[n]);
        else
            ended = true;
        ++n;
    }
    if (w > width && n > 0)
        --n;
    return n;
}

int32_t cKXScalableFont::GetTextWidth(const char* text, uint32_t length)
{
    if (text == nullptr || !mGlyphs)
        return 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    int32_t w = 0;
    for (uint32_t i = 0; i < length && IsDrawable(t[i]); ++i)
        w += Glyph(t[i]).advance;
    return w;
}

// Cuts trailing spaces and undrawable bytes, then measures the rest. For null or empty text
// outLength is not written.
int32_t cKXScalableFont::GetTrimmedWidth(const char* text, uint32_t length, uint32_t* outLength)
{
    if (length == 0 || text == nullptr)
        return 0;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    uint32_t n = length;
    while (n > 0 && (t[n - 1] == ' ' || !IsDrawable(t[n - 1])))
        --n;
    if (outLength != nullptr)
        *outLength = n;
    return GetTextWidth(text, n);
}

bool cKXScalableFont::DrawGlyph(cKXBuffer* target, int32_t x, int32_t y, uint32_t c)
{
    if (target == nullptr || mSheet == nullptr || !mGlyphs)
        return false;
    const cKXGlyphRecord& g = Glyph(c);
    const cKXRect src{g.left, g.top, g.right, g.bottom};
    const cKXRect dst{x, y, x + (g.right - g.left), y + (g.bottom - g.top)};
    return target->Blit(mSheet, &src, &dst, nullptr);
}

bool cKXScalableFont::DrawTextClipped(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length,
                                      const cKXRect* clip)
{
    if (target == nullptr)
        return false;
    // Under the wrapped drawing functions the lock is already held and is left to them; a direct
    // call takes it here and gives it back on return.
    const cKXFontDrawLock lock(WrapState(), target);
    if (!lock.Ok())
        return false;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    for (uint32_t i = 0; t != nullptr && i < length && t[i] != 0; ++i) {
        const uint8_t c = t[i];
        if (c == 0x0A)
            continue;
        const int32_t advance = GetCharAdvance(c);
        // A character is drawn whole or not at all: at x 95 with an advance of 8 and a clip ending
        // at 100 it is left out, as 103 is past the edge. The pen moves on either way, so later
        // characters keep their places.
        if (clip == nullptr || (x + advance <= clip->right && y + mLineHeight <= clip->bottom &&
                                clip->left <= x && clip->top <= y))
            DrawGlyph(target, x, y, c);
        x += advance;
    }
    return true;
}

bool cKXScalableFont::DrawText(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length)
{
    return DrawTextClipped(target, x, y, text, length, nullptr);
}

// A single & marks the next character: "&File" draws '_' and F at the same x, then the rest. "&&"
// draws one &, and a lone & at the end draws nothing. The answer is true once at least one glyph
// was drawn.
bool cKXScalableFont::DrawTextMnemonic(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length)
{
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    bool any = false;
    bool marked = false;
    for (uint32_t i = 0; t != nullptr && i < length && t[i] != 0; ++i) {
        const uint8_t c = t[i];
        if (c == '&') {
            if (i + 1 < length && t[i + 1] == '&') {
                any |= DrawGlyph(target, x, y, '&');
                x += GetCharAdvance('&');
                ++i;
            } else {
                marked = true;
            }
            continue;
        }
        if (marked)
            any |= DrawGlyph(target, x, y, '_');
        any |= DrawGlyph(target, x, y, c);
        x += GetCharAdvance(c);
        marked = false;
    }
    return any;
}

bool cKXScalableFont::DrawWrappedClipped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                                         const cKXRect* clip)
{
    return KXDrawWrappedClipped(*this, WrapState(), target, rect, text, length, clip);
}

bool cKXScalableFont::DrawWrapped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length)
{
    return KXDrawWrapped(*this, WrapState(), target, rect, text, length);
}

bool cKXScalableFont::GetFileName(cWQStringInterface& out)
{
    // A font made from a face has no file, so out is emptied rather than left with old text.
    if (mSourceKind != kKXFontSourceSheet) {
        out.AssignCString("");
        return false;
    }
    out.AssignString(mFileName);
    return true;
}
