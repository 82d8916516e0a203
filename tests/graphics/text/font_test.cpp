/*
 * Checks scalable fonts from both of their sources: faces rasterised into a sheet, and sheet files
 * loaded from disk. In either case Init fills a sheet buffer and a table of 256 glyph records, and
 * drawing then copies a record's rectangle from the sheet, skipping pixels of the key colour if
 * there is one. Face tests set the synthetic face's widths, inked pixels and failure switches
 * before Init runs; sheet tests build a file in memory, write it and load it. Both fixtures keep a
 * test display alive, since buffers take their pixel layout from it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/blend/palette.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/text/scalable_font.h"
#include "tests/graphics/font_support.h"
#include "tests/support/font_files.h"
#include "tests/support/synthetic_glyphs.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace travonel_test;

// Deletes the font directly instead of going through Release. A font held this way must therefore
// not have its count brought back to zero, or it would be destroyed twice; the counting test uses
// a raw pointer for that reason.
struct FontRelease {
    void operator()(cKXScalableFont* f) const { delete f; }
};
using FontPtr = std::unique_ptr<cKXScalableFont, FontRelease>;

constexpr uint16_t kInk = 0x1234;
// Differs from the ink, from the shadow's 0 and from the magenta key, so a pixel read back tells
// which of them was written.
constexpr uint16_t kBackground = 0x0841;

// Reads one pixel of a buffer.
uint32_t PixelOf(cKXBuffer* b, int32_t x, int32_t y)
{
    // The lock is held for one read only. A buffer left locked for pixels would refuse a later
    // blit.
    b->Lock(kKXLockPixels);
    const uint32_t v = b->GetPixel(x, y);
    b->Unlock(kKXLockPixels);
    return v;
}

// Fixture for fonts made from a synthetic face with a cell height of 12, hence a line height of
// 13. mFace must be declared before mGlyphs, which is constructed from it. Tests change mFace
// before they call Rasterise, because widths and pixels are read during Init.
class FaceFonts : public testing::Test {
protected:
    FaceFonts() : mGlyphs(mFace)
    {
        mFace.metrics = {12, 10, 2, 5, 12};
        mFace.SetAllWidths(2);
    }

    FontPtr Rasterise(int32_t face, uint32_t style, uint32_t colour = kInk)
    {
        FontPtr font(new cKXScalableFont(face, 12, style, colour));
        // A function that returns a value cannot use ASSERT, so after a failed Init the font is
        // still handed back, unloaded.
        EXPECT_TRUE(font->Init());
        return font;
    }

    cFontTestDisplay mDisplay;
    cSyntheticFace mFace;
    cSyntheticGlyphs mGlyphs;
};

// The sheet is one row of total + 4 up to a total of 508, else 512 wide
// with as many rows of cell height + 1 as the widths need.
TEST_F(FaceFonts, SheetSizeFollowsTheWidths)
{
    struct Case {
        const char* what;
        int32_t width;  // of every code but the last two
        int32_t w254;
        int32_t w255;
        uint32_t sheetWidth;
        uint32_t sheetHeight;
        cKXGlyphRecord glyph255;
    };
    // The first 254 codes of width 2 take 508 pixels, so the last two widths decide the layout.
    // With a sum of 511, code 255 ends at 511 and still fits; with 512 it would end at 512, so it
    // moves to a second row at top 13. At width 10 a row holds 51 glyphs: five rows take 255 of
    // them, and code 255 starts the sixth row at top 5 * 13 = 65, giving a height of 78.
    const Case cases[] = {
        {"sum 508", 2, 0, 0, 512, 13, {508, 0, 508, 13, 0}},
        {"sum 509", 2, 0, 1, 512, 13, {508, 0, 509, 13, 1}},
        {"sum 510", 2, 1, 1, 512, 13, {509, 0, 510, 13, 1}},
        {"sum 511", 2, 1, 2, 512, 13, {509, 0, 511, 13, 2}},
        {"sum 512", 2, 2, 2, 512, 26, {0, 13, 2, 26, 2}},
        {"widths 10", 10, 10, 10, 512, 78, {0, 65, 10, 78, 10}},
        {"widths 0", 0, 0, 0, 4, 13, {0, 0, 0, 13, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This has to come first, as it sets every width and would overwrite the two special ones
        // below.
        mFace.SetAllWidths(c.width);
        mFace.widths[254] = c.w254;
        mFace.widths[255] = c.w255;
        // Face 0 takes its advance from A + B + C, so the last two codes need sums equal to their
        // widths for the expected advances to hold.
        mFace.abc[254] = {0, static_cast<uint32_t>(c.w254), 0};
        mFace.abc[255] = {0, static_cast<uint32_t>(c.w255), 0};
        FontPtr font = Rasterise(0, 0);
        ASSERT_NE(font->GetSheet(), nullptr);
        EXPECT_EQ(font->GetSheet()->GetWidth(), c.sheetWidth);
        EXPECT_EQ(font->GetSheet()->GetHeight(), c.sheetHeight);
        const cKXGlyphRecord& g = font->GetGlyphs()[255];
        EXPECT_EQ(g.left, c.glyph255.left);
        EXPECT_EQ(g.top, c.glyph255.top);
        EXPECT_EQ(g.right, c.glyph255.right);
        EXPECT_EQ(g.bottom, c.glyph255.bottom);
        EXPECT_EQ(g.advance, c.glyph255.advance);
        // The line height is the cell height plus 1 and does not depend on how many rows the sheet
        // has.
        EXPECT_EQ(font->GetLineHeight(), 13);
        EXPECT_EQ(font->GetCharHeight('x'), 13);
    }
}

TEST_F(FaceFonts, RequestCarriesSizeAndStyle)
{
    FontPtr font = Rasterise(1, kKXFontBold | kKXFontItalic | kKXFontUnderline | kKXFontStrikeOut);
    ASSERT_EQ(mFace.requests.size(), 1u);
    const plat::GlyphFontSpec& spec = mFace.requests[0];
    EXPECT_EQ(spec.height, 12);
    EXPECT_EQ(spec.weight, 700);
    EXPECT_TRUE(spec.italic && spec.underline && spec.strikeOut);
    EXPECT_EQ(spec.face, "") << "no font manager: the face has no name";
    // The shadow is not part of the request: the glyph source sees a plain font of weight 400, and
    // the font adds the shadow itself.
    FontPtr plain = Rasterise(1, kKXFontShadow);
    EXPECT_EQ(mFace.requests[1].weight, 400);
    EXPECT_FALSE(mFace.requests[1].italic || mFace.requests[1].underline || mFace.requests[1].strikeOut);
    EXPECT_TRUE(font->Init()) << "a loaded font stays loaded";
    // Still the two requests made by the two Rasterise calls; the repeated Init above returned
    // early without a third.
    EXPECT_EQ(mFace.requests.size(), 2u);
}

// Advances: faces 2 and 3 by their widths, others by A + B + C; the shadow
// widens every width but not the ABC sums.
TEST_F(FaceFonts, AdvancesAndShadow)
{
    mFace.SetAllWidths(4);
    // The sum 6 differs from both possible widths, 4 and 5, so the advance shows which source it
    // came from.
    mFace.abc.fill({1, 2, 3});  // sum 6
    for (int32_t face : {0, 1, 2, 3, 4}) {
        for (uint32_t style : {0u, kKXFontShadow}) {
            SCOPED_TRACE(face * 100 + static_cast<int>(style));
            FontPtr font = Rasterise(face, style);
            // The shadow needs one more column. With it, face 2 advances by 5, while face 0 keeps
            // its 6.
            const int32_t width = style ? 5 : 4;
            EXPECT_EQ(font->GetCharWidth('a'), width);
            EXPECT_EQ(font->GetCharAdvance('a'), face == 2 || face == 3 ? width : 6);
        }
    }
}

TEST_F(FaceFonts, GlyphPixelsKeyAndShadow)
{
    mFace.SetAllWidths(3);
    // Three inked pixels, each casting a shadow one right and one down. The shadow of (0,0) falls
    // on the inked (1,1), that of (1,1) on the empty (2,2), and that of (2,0) on (3,1), in the
    // extra column.
    mFace.inked = [](uint8_t, int32_t x, int32_t y) { return (x == 0 && y == 0) || (x == 1 && y == 1) || (x == 2 && y == 0); };
    for (uint32_t style : {0u, kKXFontShadow}) {
        SCOPED_TRACE(style);
        FontPtr font = Rasterise(0, style);
        cKXBuffer* sheet = font->GetSheet();
        const uint32_t key = sheet->RGBToPixel(255, 0, 255);
        uint32_t keyValue = 0;
        EXPECT_TRUE(sheet->GetColorKeyValue(&keyValue));
        EXPECT_EQ(keyValue, key);
        const cKXGlyphRecord& g = font->GetGlyphs()['b'];
        EXPECT_EQ(g.right - g.left, style ? 4 : 3);
        EXPECT_EQ(PixelOf(sheet, g.left, g.top), kInk);
        EXPECT_EQ(PixelOf(sheet, g.left + 2, g.top), kInk) << "the columns of the reported width";
        EXPECT_EQ(PixelOf(sheet, g.left + 1, g.top + 1), kInk) << "a glyph pixel wins over the shadow before it";
        EXPECT_EQ(PixelOf(sheet, g.left, g.top + 1), key) << "the shadow falls below right only";
        EXPECT_EQ(PixelOf(sheet, g.left + 1, g.top), key);
        EXPECT_EQ(PixelOf(sheet, g.left + 2, g.top + 2), style ? 0u : key);
        // Without a shadow the glyph is 3 wide, so this reads the first column of the next glyph,
        // which has no ink in row 1 and shows the key.
        EXPECT_EQ(PixelOf(sheet, g.left + 3, g.top + 1), style ? 0u : key);
        EXPECT_EQ(PixelOf(sheet, g.left, g.top + 5), key);
        EXPECT_EQ(PixelOf(sheet, g.left, g.bottom - 1), key) << "the row under the cell stays key";
    }
}

TEST_F(FaceFonts, MagentaInkGetsANearKey)
{
    cBufferPtr probe = MakeTarget(1, 1, 0);
    const uint32_t magenta = probe->RGBToPixel(255, 0, 255);
    // Ink equal to the usual key would make the glyphs vanish when blitted, so the font has to
    // pick another key for this colour.
    FontPtr font = Rasterise(0, 0, magenta);
    uint32_t key = 0;
    ASSERT_TRUE(font->GetSheet()->GetColorKeyValue(&key));
    EXPECT_EQ(key, probe->RGBToPixel(1, 0, 255));
    EXPECT_NE(key, magenta);
}

TEST_F(FaceFonts, FailuresLeaveNothingLoaded)
{
    mFace.failCreate = true;
    FontPtr none(new cKXScalableFont(0, 12, 0, kInk));
    EXPECT_FALSE(none->Init());
    EXPECT_FALSE(none->IsLoaded());
    mFace.failCreate = false;
    // Drawing fails after the sheet has been made, so this is the case where Init must undo work.
    // The checks below expect null pointers, a zero width and a refused draw instead of remains of
    // the failed load.
    mFace.failDraw = true;
    FontPtr broken(new cKXScalableFont(0, 12, 0, kInk));
    EXPECT_FALSE(broken->Init());
    EXPECT_EQ(broken->GetSheet(), nullptr);
    EXPECT_EQ(broken->GetGlyphs(), nullptr);
    EXPECT_EQ(broken->GetCharWidth('a'), 0);
    cBufferPtr target = MakeTarget(8, 8, 0);
    EXPECT_FALSE(broken->DrawGlyph(target.get(), 0, 0, 'a'));
    // Reset before the next case, so that the zero height is the only reason left for its failure.
    mFace.failDraw = false;
    mFace.metrics.height = 0;
    FontPtr flat(new cKXScalableFont(0, 12, 0, kInk));
    EXPECT_FALSE(flat->Init()) << "a face without height";
}

TEST_F(FaceFonts, ShutdownUnloads)
{
    FontPtr font = Rasterise(0, 0);
    EXPECT_TRUE(font->Shutdown());
    EXPECT_FALSE(font->IsLoaded());
    EXPECT_EQ(font->GetSheet(), nullptr);
    // An unloaded font can be loaded again: Init rasterises anew from the face, size, style and
    // colour kept in the object.
    EXPECT_TRUE(font->Init());
    EXPECT_TRUE(font->IsLoaded());
    cWQString name("x");
    // The call fails for a face font but still empties the caller's string, so the old content
    // must not be relied on.
    EXPECT_FALSE(font->GetFileName(name));
    EXPECT_EQ(name, "");
    EXPECT_EQ(font->GetSourceKind(), kKXFontSourceFace);
}

TEST_F(FaceFonts, DrawingBlitsKeyedGlyphs)
{
    mFace.SetAllWidths(3);
    // Ink only in the middle column of three and the top three rows, which leaves key pixels on
    // both sides and below to prove that they are skipped.
    mFace.inked = [](uint8_t code, int32_t x, int32_t y) { return code != ' ' && x == 1 && y < 3; };
    FontPtr font = Rasterise(0, 0);
    cBufferPtr target = MakeTarget(20, 16, kBackground);
    ASSERT_TRUE(font->DrawText(target.get(), 2, 1, "a\nb c", 5));
    const std::vector<uint32_t> px = ReadPixels(target.get());
    auto at = [&](int32_t x, int32_t y) { return px[static_cast<size_t>(y) * 20 + static_cast<size_t>(x)]; };
    // 'a' at 2, the newline neither draws nor moves, 'b' at 5, ' ' at 8, 'c' at 11.
    for (int32_t x : {3, 6, 12})
        EXPECT_EQ(at(x, 1), kInk) << x;
    EXPECT_EQ(at(9, 1), kBackground);
    EXPECT_EQ(at(2, 1), kBackground) << "key pixels are not copied";
    // The text starts at y 1 and the ink is three rows high, so row 4 is the first one below it.
    EXPECT_EQ(at(3, 4), kBackground);

    cBufferPtr clipped = MakeTarget(20, 16, kBackground);
    // Glyphs are dropped whole, not cut. The third letter covers x 8 to 10 and the clip ends
    // before 10, so its ink at x 9 is missing although that column lies inside.
    const cKXRect clip{4, 0, 10, 16};
    ASSERT_TRUE(font->DrawTextClipped(clipped.get(), 2, 1, "abcd", 4, &clip));
    const std::vector<uint32_t> cp = ReadPixels(clipped.get());
    EXPECT_EQ(cp[1 * 20 + 3], kBackground) << "a starts left of the clip";
    EXPECT_EQ(cp[1 * 20 + 6], kInk) << "b lies inside";
    EXPECT_EQ(cp[1 * 20 + 9], kBackground) << "c ends past the clip";

    // A target whose pixels are locked cannot take the blit lock.
    ASSERT_TRUE(target->Lock(kKXLockPixels));
    EXPECT_FALSE(font->DrawText(target.get(), 0, 0, "a", 1));
    EXPECT_FALSE(font->DrawWrapped(target.get(), &clip, "a", 1));
    target->Unlock(kKXLockPixels);
    // With the pixel lock gone the same target accepts drawing again, so the refusals above left
    // no lock behind.
    EXPECT_TRUE(font->BeginDraw(target.get()));
    EXPECT_TRUE(font->EndDraw(target.get()));
}

TEST_F(FaceFonts, Mnemonics)
{
    mFace.SetAllWidths(4);
    // Each code inks one pixel in a column and row of its own.
    mFace.inked = [](uint8_t code, int32_t x, int32_t y) {
        if (code == '_')
            return y == 11 && x == 0;
        if (code == '&')
            return y == 0 && x == 0;
        return code != ' ' && y == 1 && x == 1;
    };
    FontPtr font = Rasterise(0, 0);
    struct Case {
        const char* text;
        std::vector<std::pair<int32_t, int32_t>> inked;  // pixels of ink at y 0, 1 or 11
    };
    // An ampersand puts an underscore at the pen position of the next letter without moving the
    // pen; a doubled one draws a single ampersand. In "F&ile" the F takes x 0 to 3, the underscore
    // inks (4,11), and the i drawn at the same position inks (5,1). In "&&File" the ampersand inks
    // (0,0) and advances by 4, so F inks (5,1).
    const Case cases[] = {
        {"&&File", {{0, 0}, {5, 1}, {9, 1}, {13, 1}, {17, 1}}},
        {"&File", {{0, 11}, {1, 1}, {5, 1}, {9, 1}, {13, 1}}},
        {"F&ile", {{1, 1}, {4, 11}, {5, 1}, {9, 1}, {13, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cBufferPtr target = MakeTarget(24, 12, kBackground);
        // The test holds the blit lock around this call itself, whereas the DrawText calls in this
        // file are made on unlocked targets.
        ASSERT_TRUE(target->Lock(kKXLockBlit));
        EXPECT_TRUE(font->DrawTextMnemonic(target.get(), 0, 0, c.text, static_cast<uint32_t>(strlen(c.text))));
        target->Unlock(kKXLockBlit);
        const std::vector<uint32_t> px = ReadPixels(target.get());
        size_t count = 0;
        for (uint32_t v : px)
            count += v == kInk;
        // Comparing the total as well as the places catches ink that should not be there, such as
        // an underscore drawn for a doubled ampersand.
        EXPECT_EQ(count, c.inked.size());
        for (auto [x, y] : c.inked)
            EXPECT_EQ(px[static_cast<size_t>(y) * 24 + static_cast<size_t>(x)], kInk) << x << "," << y;
    }
    // The position lies wholly outside the 4 by 4 target, so no glyph can be copied and the result
    // is false.
    cBufferPtr target = MakeTarget(4, 4, 0);
    EXPECT_FALSE(font->DrawTextMnemonic(target.get(), 100, 100, "ab", 2)) << "no blit succeeded";
}

// ---------------------------------------------------------------------------
// Sheet fonts.

bool DiagonalInk(uint32_t c, int32_t x, int32_t y)
{
    // A diagonal that repeats every four rows and starts one column further right for odd codes.
    // 'A' is 65, so row 0 inks column 1 and row 5 column 2; 'B' starts at column 0. Code 0 stays
    // blank, which leaves the sheet's corner pixel in the key colour.
    return c != ' ' && c != 0 && x == y % 4 + static_cast<int32_t>(c % 2);
}

// Fixture for fonts loaded from sheet files; no synthetic face is needed. Load only constructs the
// font, so a test can look at it before Init and can expect Init to fail. The corner argument says
// whether the sheet's corner pixel becomes the transparent key.
class SheetFonts : public testing::Test {
protected:
    std::string Write(const std::string& name, const cSheetFile& sheet)
    {
        mFolder.Write(name, WriteGlyphSheetFile(sheet));
        return mFolder.Windows(name);
    }
    FontPtr Load(const std::string& path, bool corner = true)
    {
        return FontPtr(new cKXScalableFont(cWQString(path), corner));
    }

    cTestTempFolder mFolder;
    cFontTestDisplay mDisplay;
};

TEST_F(SheetFonts, SixteenBitSheetRoundTrip)
{
    const uint16_t key = 0xF81F;
    // The 256 cells stand in a 16 by 16 grid, so cells of 6 by 9 give the sheet of 96 by 144
    // checked below. The advance of 7 leaves a gap of one column between drawn letters.
    cSheetFile sheet = MakeCellSheet(6, 9, 7, key, 0x07E0, &DiagonalInk);
    sheet.glyphs[0] = {0, 0, 6, 9, 7};
    const std::string path = Write("main9.fbf", sheet);
    FontPtr font = Load(path);
    // A sheet font has no face or size of its own and reports these fixed values, before loading
    // and after it.
    EXPECT_EQ(font->GetFace(), 5);
    EXPECT_EQ(font->GetSize(), 1);
    EXPECT_EQ(font->GetStyle(), 0u);
    EXPECT_EQ(font->GetSourceKind(), kKXFontSourceSheet);
    EXPECT_EQ(font->GetLineHeight(), 1) << "1 until loaded";
    ASSERT_TRUE(font->Init());
    EXPECT_EQ(font->GetLineHeight(), 9);
    EXPECT_EQ(font->GetSize(), 1);
    for (uint32_t c = 0; c < 256; ++c) {
        const cKXGlyphRecord& g = font->GetGlyphs()[c];
        const cSheetGlyph& w = sheet.glyphs[c];
        ASSERT_EQ(g.left, w.left);
        ASSERT_EQ(g.top, w.top);
        ASSERT_EQ(g.right, w.right);
        ASSERT_EQ(g.bottom, w.bottom);
        ASSERT_EQ(g.advance, w.advance);
    }
    cKXBuffer* s = font->GetSheet();
    ASSERT_EQ(s->GetWidth(), 96u);
    ASSERT_EQ(s->GetHeight(), 144u);
    const std::vector<uint32_t> px = ReadPixels(s);
    // The file's pixels are two bytes each with the low byte first. They must arrive unchanged,
    // because the display uses the same 5:6:5 layout.
    for (int32_t y = 0; y < 144; ++y)
        for (int32_t x = 0; x < 96; ++x)
            ASSERT_EQ(px[static_cast<size_t>(y) * 96 + static_cast<size_t>(x)],
                      static_cast<uint32_t>(sheet.pixels[(y * 96 + x) * 2] | sheet.pixels[(y * 96 + x) * 2 + 1] << 8));
    cKXColorKeyRecord record;
    s->GetColorKeyRecord(&record);
    EXPECT_EQ(record.low, key);
    EXPECT_EQ(record.flags, kKXColorKeyKeyed);
    EXPECT_EQ(font->GetColor(), 0u) << "no colour table";
    EXPECT_EQ(font->GetBackColor(), 0u);
    // Without a colour table the call succeeds but changes nothing, so the colour still reads 0.
    EXPECT_TRUE(font->SetColor(0x1111));
    EXPECT_EQ(font->GetColor(), 0u);
    cWQString name;
    EXPECT_TRUE(font->GetFileName(name));
    EXPECT_EQ(name.Std(), path);

    // Drawn: the inked pixels only.
    cBufferPtr target = MakeTarget(20, 10, kBackground);
    ASSERT_TRUE(font->DrawText(target.get(), 1, 0, "AB", 2));
    const std::vector<uint32_t> out = ReadPixels(target.get());
    for (int32_t y = 0; y < 9; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            // 'A' is drawn at x 1 and covers 1 to 6. 'B' starts at 1 + 7 = 8, so column 7 between
            // them must stay background.
            const bool a = x >= 1 && x < 7 && DiagonalInk('A', x - 1, y);
            const bool b = x >= 8 && x < 14 && DiagonalInk('B', x - 8, y);
            ASSERT_EQ(out[static_cast<size_t>(y) * 20 + static_cast<size_t>(x)], a || b ? 0x07E0u : kBackground)
                << x << "," << y;
        }
    }
}

TEST_F(SheetFonts, WithoutTheCornerKeyEveryPixelIsCopied)
{
    cSheetFile sheet = MakeCellSheet(4, 4, 4, 0xF81F, 0xFFFF, &DiagonalInk);
    FontPtr font = Load(Write("plain.fbf", sheet), false);
    ASSERT_TRUE(font->Init());
    cBufferPtr target = MakeTarget(8, 4, kBackground);
    ASSERT_TRUE(font->DrawText(target.get(), 0, 0, "A", 1));
    // 'A' inks column 1 in its top row, so column 3 is paper. Its key-coloured value reaches the
    // target because no key was set.
    EXPECT_EQ(ReadPixels(target.get())[3], 0xF81Fu);
}

TEST_F(SheetFonts, SheetsTakeTheDisplayLayout)
{
    plat::SurfaceMachine machine;
    machine.redMask16 = 0x7C00;
    machine.greenMask16 = 0x03E0;
    machine.blueMask16 = 0x001F;
    // This display must exist before the font is loaded, since the sheet's pixels are converted to
    // the display's masks during Init.
    cFontTestDisplay display555(machine);
    cSheetFile sheet = MakeCellSheet(4, 4, 4, 0xF81F, 0xFFFF, &DiagonalInk);
    sheet.SetPixel16(1, 0, 0x07E0);  // green in 5:6:5
    FontPtr font = Load(Write("555.fbf", sheet));
    ASSERT_TRUE(font->Init());
    EXPECT_EQ(PixelOf(font->GetSheet(), 1, 0), 0x03E0u);
    // The corner 0xF81F becomes 0x7C1F in 5:5:5. A key taken before the conversion would match no
    // pixel of the sheet.
    EXPECT_EQ(font->GetSheet()->GetColorKeyPtr()->low, 0x7C1Fu) << "the corner is read after the conversion";
}

TEST_F(SheetFonts, IndexedSheetWithColourRamp)
{
    cSheetFile sheet;
    sheet.width = 8;
    sheet.height = 4;
    // This kind holds one byte per pixel, an index into the palette stored with the sheet, so 8 by
    // 4 pixels need 32 bytes.
    sheet.kind = 1;
    sheet.pixels.assign(32, 0);
    for (int32_t x = 1; x < 4; ++x)
        sheet.SetIndex(x, 1, static_cast<uint8_t>(x));  // indices 1, 2, 3
    sheet.SetIndex(5, 2, 16);
    // A distinct value for each entry makes untouched ones recognisable later: entry 2 is 0x0202
    // and entry 17 is 0x1111.
    for (uint32_t i = 0; i < 256; ++i)
        sheet.palette[i] = static_cast<uint16_t>(i * 0x0101);
    // Entry 1 is what the font reports as its colour and entry 16 as its back colour; the fourteen
    // between them form the ramp.
    sheet.palette[1] = 0xF800;   // red
    sheet.palette[16] = 0x001F;  // blue
    // Each code shows the whole sheet, so drawing one letter brings every test pixel to the
    // target.
    for (auto& g : sheet.glyphs)
        g = {0, 0, 8, 4, 8};
    FontPtr font = Load(Write("title9.fbf", sheet));
    ASSERT_TRUE(font->Init());
    ASSERT_NE(font->GetColorTable(), nullptr);
    EXPECT_EQ(font->GetSheet()->GetBitsPerPixel(), 8u);
    EXPECT_EQ(font->GetColor(), 0xF800u);
    EXPECT_EQ(font->GetBackColor(), 0x001Fu);
    uint32_t entry = 0;
    ASSERT_TRUE(font->GetColorTable()->GetEntry(2, &entry));
    EXPECT_EQ(entry, 0x0202u) << "the table is kept as written (5:6:5 display)";

    // The ramp from white to black: entry i + 1 = 255 - 255 * i / 16.
    ASSERT_TRUE(font->SetColors(0xFFFF, 0x0000));
    // For entry 2, 255 * 1 / 16 is 15, leaving 240 per channel, or 30, 60 and 30 in 5:6:5: 0xF79E.
    // Entry 9 leaves 255 - 127 = 128, which gives 0x8410. Entry 16 is the back colour itself,
    // 0x0000, where one more step of the ramp would have left 16 per channel, 0x1082.
    const uint32_t expected[] = {0xFFFF, 0xF79E, 0xE71C, 0xD69A, 0xC618, 0xB596, 0xA514, 0x9492,
                                 0x8410, 0x738E, 0x630C, 0x528A, 0x4208, 0x3186, 0x2104, 0x0000};
    for (int32_t i = 0; i < 16; ++i) {
        ASSERT_TRUE(font->GetColorTable()->GetEntry(i + 1, &entry));
        EXPECT_EQ(entry, expected[i]) << "entry " << i + 1;
    }
    ASSERT_TRUE(font->GetColorTable()->GetEntry(17, &entry));
    EXPECT_EQ(entry, 0x1111u) << "entries past 16 keep their values";
    ASSERT_TRUE(font->GetColorTable()->GetEntry(0, &entry));
    EXPECT_EQ(entry, 0u);
    // SetColor ramps to the background kept in entry 16.
    ASSERT_TRUE(font->SetColor(0x001F));
    EXPECT_EQ(font->GetColor(), 0x001Fu);
    // Entry 9 is eight steps down: blue 255 - 127 = 128, which is 16 of 31 in five bits, while red
    // and green stay 0.
    ASSERT_TRUE(font->GetColorTable()->GetEntry(9, &entry));
    EXPECT_EQ(entry, 0x0010u) << "half way from blue to the black of entry 16";
    EXPECT_EQ(font->GetBackColor(), 0u);

    // Drawing goes through the table; index 0 (the corner) is the key.
    ASSERT_TRUE(font->SetColors(0xF800, 0x001F));
    cBufferPtr target = MakeTarget(8, 4, kBackground);
    ASSERT_TRUE(font->DrawText(target.get(), 0, 0, "x", 1));
    std::vector<uint32_t> px = ReadPixels(target.get());
    EXPECT_EQ(px[0], kBackground);
    // Row 1, column 1 holds index 1 and row 2, column 5 holds index 16, so these two pixels show
    // the colour and the back colour.
    EXPECT_EQ(px[8 + 1], 0xF800u);
    EXPECT_EQ(px[16 + 5], 0x001Fu);
    // DrawTextColors draws in the given colours and puts the old ones back.
    cBufferPtr second = MakeTarget(8, 4, kBackground);
    ASSERT_TRUE(font->DrawTextColors(second.get(), 0, 0, "x", 1, 0x07E0, 0xFFFF));
    px = ReadPixels(second.get());
    EXPECT_EQ(px[8 + 1], 0x07E0u);
    EXPECT_EQ(px[16 + 5], 0xFFFFu);
    EXPECT_EQ(font->GetColor(), 0xF800u);
    EXPECT_EQ(font->GetBackColor(), 0x001Fu);

    // Another table for the sheet, then the font's own again.
    cKXPalette other;
    // The palette lives on the stack. This reference keeps its count above zero when the sheet
    // gives back whatever it took.
    other.AddRef();
    other.Init();
    other.Alloc(256, 16);
    const uint32_t white = 0xFFFF;
    other.SetEntry(1, &white);
    EXPECT_TRUE(font->SetGlyphPalette(&other));
    EXPECT_EQ(font->GetSheet()->GetPalette(), &other);
    // Null means the font's own table. It also takes the sheet off the local palette, which is
    // destroyed before the font when the test ends.
    EXPECT_TRUE(font->SetGlyphPalette(nullptr));
    EXPECT_EQ(font->GetSheet()->GetPalette(), font->GetColorTable());
}

TEST_F(SheetFonts, MeasuringOperations)
{
    cSheetFile sheet = MakeCellSheet(6, 9, 7, 0xF81F, 0xFFFF, &DiagonalInk);
    // A narrow letter whose width 3 and advance 4 differ from the others' 6 and 7, so the sums
    // below show which value was used.
    sheet.glyphs['i'] = {0, 0, 3, 9, 4};
    FontPtr font = Load(Write("m.fbf", sheet));
    ASSERT_TRUE(font->Init());
    cKXRect r;
    font->GetTextRect("a", 1, &r);
    EXPECT_EQ(r, (cKXRect{0, 0, 6, 9})) << "one character: its width, not its advance";
    font->GetTextRect("ai", 2, &r);
    // Every character but the last counts by its advance, the last by its width: 7 + 3 = 10.
    EXPECT_EQ(r.right, 7 + 3);
    font->GetTextRect("", 0, &r);
    EXPECT_EQ(r.right, 0);
    uint32_t n = 99;
    // The trailing spaces are dropped and the two letters left both count by advance, 7 + 7,
    // unlike in the text rectangle. The out value is the length without the spaces.
    EXPECT_EQ(font->GetTrimmedWidth("ab  ", 4, &n), 14);
    EXPECT_EQ(n, 2u);
    n = 99;
    EXPECT_EQ(font->GetTrimmedWidth("ab", 0, &n), 0);
    EXPECT_EQ(n, 99u) << "length 0 leaves the out length";
    // The explicit length 4 reaches past the byte 0, but only 'a' and 'i' are counted: 7 + 4.
    EXPECT_EQ(font->GetTextWidth("ai\0b", 4), 11) << "measuring stops at a byte 0";
    EXPECT_FALSE(font->IsDrawable(0));
    // Only the low byte matters: 0x100 becomes 0, which is not drawable, and 0x141 becomes 0x41,
    // the letter A.
    EXPECT_FALSE(font->IsDrawable(0x100));
    EXPECT_TRUE(font->IsDrawable(0x141));
    EXPECT_TRUE(font->IsDrawable(0xFF));
    EXPECT_EQ(font->GetCharWidth(0x169), 3) << "the low byte indexes the table";
    EXPECT_TRUE(font->IsBreakChar('-') && font->IsBreakChar(' ') && !font->IsBreakChar('a'));
    EXPECT_TRUE(font->IsNewLine(0x0A) && !font->IsNewLine(0x0D));
    EXPECT_TRUE(font->IsSpace(' ') && !font->IsSpace('\t'));
    EXPECT_FALSE(font->HasStyle(0xFF));

    FontPtr same = Load(Write("m2.fbf", sheet));
    // The two fonts come from files of different names; equality looks at face, size, style and
    // colour and not at the name.
    EXPECT_TRUE(font->IsEqual(same.get())) << "face 5, size 1, style 0, colour 0";
    // Agrees in face, size and style, so the colour 3 alone makes it unequal.
    cKXScalableFont face(5, 1, 0, 3);
    EXPECT_FALSE(font->IsEqual(&face));
    EXPECT_FALSE(font->IsEqual(nullptr));
}

TEST_F(SheetFonts, QueryAndCounting)
{
    // A new font starts at count 0, and the two successful queries bring it to 2. It is held by a
    // raw pointer because the last Release destroys it. Nothing is loaded, so the file need not
    // exist.
    cKXScalableFont* font = new cKXScalableFont(cWQString("x.fbf"), true);
    cKXFont* asFont = nullptr;
    cKXInterface* base = nullptr;
    ASSERT_TRUE(KXQuery(font, kKXIIDFont, &asFont));
    ASSERT_TRUE(KXQuery(font, kKXIIDUnknown, &base));
    cKXInterface* none = nullptr;
    EXPECT_FALSE(KXQuery(font, KXIID{0x673960}, &none));
    // The refused query left the count at 2, so this makes it 3.
    EXPECT_EQ(font->AddRef(), 3u);
    EXPECT_EQ(font->Release(), 2u);
    EXPECT_EQ(font->Release(), 1u);
    EXPECT_EQ(font->Release(), 0u);
}

TEST_F(SheetFonts, MissingFileAndCutFiles)
{
    FontPtr missing = Load(mFolder.Windows("none.fbf"));
    EXPECT_FALSE(missing->Init());
    const std::string whole = WriteGlyphSheetFile(MakeCellSheet(2, 2, 2, 0, 1, nullptr));
    // Every cut of a good file is refused, and nothing is left loaded.
    for (size_t n = 0; n < whole.size(); n += n < 40 ? 1 : 97) {
        // The loop cuts after every byte up to 40, then in steps of 97. The first round writes an
        // empty file.
        mFolder.Write("cut.fbf", whole.substr(0, n));
        FontPtr font = Load(mFolder.Windows("cut.fbf"));
        ASSERT_FALSE(font->Init()) << n;
        ASSERT_EQ(font->GetSheet(), nullptr);
        ASSERT_EQ(font->GetColorTable(), nullptr);
    }
    // The steps of 97 may jump over this length, so the file that lacks only its last byte is
    // tried on its own.
    mFolder.Write("cut.fbf", whole.substr(0, whole.size() - 1));
    EXPECT_FALSE(Load(mFolder.Windows("cut.fbf"))->Init());
    mFolder.Write("whole.fbf", whole + "trailing bytes are not read");
    EXPECT_TRUE(Load(mFolder.Windows("whole.fbf"))->Init());
}

TEST_F(SheetFonts, MalformedFilesAreRefused)
{
    const std::filesystem::path folder = std::filesystem::path(TRAVONEL_FIXTURES) / "malformed";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".fbf")
            continue;
        ++seen;
        SCOPED_TRACE(entry.path().filename().string());
        // Fonts are given Windows paths, so the host path from the directory listing has to be
        // converted first.
        FontPtr font = Load(plat::HostToWindowsPath(entry.path().string()));
        EXPECT_FALSE(font->Init());
        EXPECT_FALSE(font->IsLoaded());
        EXPECT_EQ(font->GetSheet(), nullptr);
        EXPECT_EQ(font->GetColorTable(), nullptr);
    }
    // Without a minimum, a folder with no matching files would let the test pass with nothing
    // checked.
    EXPECT_GE(seen, 12);
}

}  // namespace
