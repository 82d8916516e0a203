/*
 * Checks where two kinds of font, a glyph sheet and a code page bitmap, end a line of text, and
 * what their wrapped drawing leaves in a target. The fixture writes a small font file into a
 * temporary folder, loads it and hands the font to the test, with cell sizes simple enough to work
 * out the expected numbers by hand. FitLine and the break units are checked in bytes; line counts,
 * the width for a height, alignment, indents and text flow build on the same breaks. Drawn text is
 * read back through Starts, which turns a glyph's one inked pixel into its position.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/text/bitmap_font.h"
#include "graphics/text/line_break.h"
#include "graphics/text/scalable_font.h"
#include "tests/graphics/font_support.h"
#include "tests/support/font_files.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace travonel_test;

// Starts finds glyphs by an exact match with the ink, so the paper has to be a different value.
constexpr uint16_t kKey = 0xF81F;
constexpr uint16_t kInk = 0xFFFF;
constexpr uint16_t kPaper = 0x0841;

uint32_t Len(const char* text)
{
    return static_cast<uint32_t>(std::strlen(text));
}

// Every glyph inks its cell's top-left pixel, so a drawn glyph shows where
// it started.
bool CornerInk(uint32_t c, int32_t x, int32_t y)
{
    // The space and the byte 0 stay blank and so never appear among the starts: a drawn "aaa "
    // gives three positions, not four.
    return c != ' ' && c != 0 && x == 0 && y == 0;
}

struct FontDelete {
    // The fonts are made as derived classes and deleted through cKXFont, which needs a virtual
    // destructor there.
    void operator()(cKXFont* f) const { delete f; }
};
using FontPtr = std::unique_ptr<cKXFont, FontDelete>;

class LineBreak : public testing::Test {
protected:
    // A sheet font of cells 10 wide and 9 high, every advance 10; a few
    // glyphs made wider for the cases that need them.
    FontPtr Sheet(void (*adjust)(cSheetFile&) = nullptr)
    {
        cSheetFile sheet = MakeCellSheet(10, 9, 10, kKey, kInk, &CornerInk);
        // The change has to come before the file is written, since the font is given only a path.
        // The parameter is a plain function pointer, so a lambda passed here cannot capture
        // anything.
        if (adjust != nullptr)
            adjust(sheet);
        mFolder.Write("s.fbf", WriteGlyphSheetFile(sheet));
        FontPtr font(new cKXScalableFont(cWQString(mFolder.Windows("s.fbf")), true));
        // ASSERT_TRUE would not compile here, as it returns without a value and this helper
        // returns a font. A failed Init is reported, but the test goes on with the font.
        EXPECT_TRUE(font->Init());
        return font;
    }
    // A bitmap font of code page 932: single-byte characters 8 wide,
    // double-byte 16, lines 12 high.
    FontPtr Bitmap(uint32_t codePage = 932)
    {
        cBitmapFontFile file;
        file.codePage = codePage;
        file.doubleCount = 4;
        file.Allocate();
        // Starting at 0x21 leaves the space and the control bytes without ink, as CornerInk does
        // for the space in the sheet.
        for (uint32_t c = 0x21; c < 256; ++c)
            file.InkSingle(c, 0, 0);
        for (uint32_t i = 0; i < 4; ++i)
            file.InkDouble(i, 0, 0);
        mFolder.Write("b.fon", WriteBitmapFontFile(file));
        FontPtr font(new cKXBitmapFont(cWQString(mFolder.Windows("b.fon")), true));
        EXPECT_TRUE(font->Init());
        // Glyphs must come out in exactly this colour, or Starts would not find them.
        font->SetColor(kInk);
        return font;
    }
    // Where glyphs started: the inked pixels of a target.
    static std::vector<std::pair<int32_t, int32_t>> Starts(cKXBuffer* target)
    {
        const std::vector<uint32_t> px = ReadPixels(target);
        std::vector<std::pair<int32_t, int32_t>> starts;
        const int32_t w = static_cast<int32_t>(target->GetWidth());
        // Pixels are walked row by row, so the starts come out from top to bottom and, within a
        // row, from left to right; expected lists must use that order. In a target 60 wide, index
        // 125 is x = 5, y = 2.
        for (size_t i = 0; i < px.size(); ++i)
            if (px[i] == kInk)
                starts.emplace_back(static_cast<int32_t>(i) % w, static_cast<int32_t>(i) / w);
        return starts;
    }

    // The tests hold their fonts as locals, so these are destroyed before the folder and the
    // display.
    cTestTempFolder mFolder;
    cFontTestDisplay mDisplay;
};

TEST_F(LineBreak, ScalableFitLine)
{
    FontPtr font = Sheet([](cSheetFile& s) {
        s.glyphs['w'].right = s.glyphs['w'].left + 14;  // drawn wider than it advances
        s.glyphs['!'] = {0, 0, 50, 9, 50};
    });
    struct Case {
        const char* text;
        int32_t width;
        bool wrap;
        uint32_t bytes;
    };
    // Advances of 10 are added up, but the last glyph counts by its drawn width, so "ww" needs 10
    // + 14 = 24. At 23 only one fits, one fewer would be 0, and with wrap the whole first word is
    // taken instead: 2 bytes for "ww", 3 for "wwx". Without wrap a line that has no break gives 0.
    const Case cases[] = {
        {"ab cd", 35, true, 3},     // the line ends after the space
        {"ab cd", 35, false, 3},
        {"abcdef", 25, true, 1},    // two fit, one fewer is taken
        {"abcdef", 25, false, 0},
        {"abc def", 5, true, 4},    // a first glyph too wide: the first word whole, and its space
        {"abc def", 5, false, 0},
        {"ab\ncd", 100, true, 3},   // a new line ends the line
        {"abcd", 100, true, 4},     // all of it fits
        {"abcd", 40, true, 4},
        {"ab-cd", 45, true, 3},     // after a hyphen
        {"a-bcdef", 25, true, 2},   // after the hyphen, where one fewer than fit would be 1
        {"a-bcdef", 25, false, 2},  // and where no break would be 0
        {"ab  cd", 35, true, 3},
        {"ab cd", 25, true, 1},
        {"ww", 24, true, 2},        // the last glyph counts by its width
        {"ww", 23, true, 2},
        {"wwx", 23, true, 3},
        {"", 10, true, 0},
        {"!ab", 10, true, 3},
        {" ab", 5, true, 1},        // a wide space first: at least one byte
        {" ab", 5, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->FitLine(c.text, Len(c.text), c.width, c.wrap), c.bytes)
            << '"' << c.text << "\" " << c.width << (c.wrap ? " wrap" : "");
}

TEST_F(LineBreak, ScalableCountFitChars)
{
    FontPtr font = Sheet();
    // Unlike FitLine this looks for no break: 25 pixels hold two advances of 10, so the answer is
    // 2. A byte 0 reached within the width gives the full length, which is why "ab\0cd" yields 5
    // even at 25.
    const std::tuple<const char*, uint32_t, int32_t, uint32_t> cases[] = {
        {"abcd", 4, 25, 2}, {"abcd", 4, 30, 3}, {"abcd", 4, 0, 0}, {"ab", 2, 100, 2},
        {"abcd", 4, -5, 0}, {"ab\0cd", 5, 100, 5}, {"ab\0cd", 5, 25, 5},
    };
    for (auto [text, length, width, n] : cases)
        EXPECT_EQ(font->CountFitChars(text, length, width), n) << text << " " << width;
}

TEST_F(LineBreak, CountingLinesAlwaysEnds)
{
    FontPtr font = Sheet();
    // At 45 the text "aaa " takes 40 and the next glyph would reach 50, so the lines take 4, 4 and
    // 3 bytes.
    EXPECT_EQ(font->CountLines("aaa bbb ccc", 11, 45), 3u);
    EXPECT_EQ(font->CountLines("aaa bbb ccc", 11, 1000), 1u);
    EXPECT_EQ(font->CountLines("", 0, 10), 0u);
    // A negative width still takes the first word whole, so the count ends after one line.
    EXPECT_EQ(font->CountLines("abc", 3, -10), 1u);
    FontPtr wide = Sheet([](cSheetFile& s) { s.glyphs[' '] = {0, 0, 50, 9, 50}; });
    EXPECT_EQ(wide->CountLines("     ", 5, 10), 5u) << "spaces wider than the line: one a line";
    FontPtr bitmap = Bitmap();
    EXPECT_EQ(bitmap->CountLines("\0\0\0", 3, 100), 3u) << "a byte 0 first still moves on";
    EXPECT_EQ(bitmap->CountLines("ab cd", 5, 16), 2u);
}

TEST_F(LineBreak, WidthForHeight)
{
    FontPtr font = Sheet();
    // A result of 1 stands for no usable width. It comes back when the height is below one line of
    // 9, and also further down, where 500 glyphs of 10 make 5000 pixels.
    EXPECT_EQ(font->GetWidthForHeight("aaa bbb ccc", 11, 8), 1u) << "below one line: no lines allowed";
    EXPECT_EQ(font->GetWidthForHeight("aaa bbb ccc", 11, 9), 110u);
    // A height of 18 allows two lines. At 70 the first breaks after "aaa " and the rest, "bbb
    // ccc", is exactly 70 wide; at 60 the rest would need a third line.
    EXPECT_EQ(font->GetWidthForHeight("aaa bbb ccc", 11, 18), 70u);
    EXPECT_EQ(font->GetWidthForHeight("aaa bbb ccc", 11, 1000), 20u);
    const std::string wide(500, 'a');
    EXPECT_EQ(font->GetWidthForHeight(wide.c_str(), 500, 9), 1u) << "wider than 3990 on one line";
}

TEST_F(LineBreak, BitmapBreakUnits)
{
    FontPtr font = Bitmap();
    // NextBreakUnit is called on the bitmap class itself. The cast is valid because Bitmap creates
    // exactly that type.
    auto& bitmap = static_cast<cKXBitmapFont&>(*font);
    // A unit is the shortest piece that may not be split: a word takes its spaces along, and a new
    // line ends the unit before it but forms a unit of its own when it comes first. The literal
    // before "a" is closed because the letter would otherwise be read as another hex digit of
    // \x9F.
    const std::pair<const char*, uint32_t> cases[] = {
        {"ab cd", 3},
        {"cd", 2},
        {"ab  cd", 4},
        {"a,b", 3},                         // a comma may not start a line
        {"a (b", 2},
        {"(b", 2},                          // an opening bracket may not end one
        {"\x88\x9F\x81\x42\x88\x9F", 4},    // kanji and full stop
        {"\x81\x75\x88\x9F\x88\x9F", 4},    // opening bracket and kanji
        {"\x88\x9F\x88\x9F", 2},
        {"\x88\x9F" "a", 2},
        {"a\x88\x9F", 1},
        {"ab\ncd", 2},
        {"\nab", 1},
        {"\x88", 1},
    };
    for (auto [text, unit] : cases)
        EXPECT_EQ(bitmap.NextBreakUnit(text, Len(text)), unit) << text;
    EXPECT_EQ(bitmap.NextBreakUnit("abc", 0), 0u);
    // The length of 1 covers the terminating byte, so a byte 0 in front gives an empty unit.
    // FitLine has to step over it by itself, as its case "\0ab" shows with 1.
    EXPECT_EQ(bitmap.NextBreakUnit("", 1), 0u);
}

TEST_F(LineBreak, BitmapFitLine)
{
    FontPtr font = Bitmap();
    struct Case {
        const char* text;
        int32_t width;
        bool wrap;
        uint32_t bytes;
        uint32_t length = 0;  // 0: the text's own
    };
    // Trailing spaces do not count against the width: "ab " would be 24 wide but fits in 16.
    // Unlike the sheet font, this one does not cut inside a word, so "abcdef" at 10 takes all 6
    // bytes. Three kanji in 40 pixels give two, 2 * 16 = 32, which is 4 bytes.
    const Case cases[] = {
        {"ab cd", 16, true, 3},   // exactly the width of ab: the unit with its space
        {"ab cd", 40, true, 5},
        {"ab cd", 15, true, 3},   // too narrow: the first unit whole
        {"ab cd", 15, false, 0},
        {"abcdef", 10, true, 6},
        {"ab\ncd", 100, true, 3},
        {"\x88\x9F\x81\x42" "a", 16, true, 4},  // the full stop stays with its kanji
        {"\x88\x9F\x88\x9F\x88\x9F", 40, true, 4},
        {"ab cd", 0, true, 3},
        {"\0ab", 100, true, 1, 3},
        {"", 10, true, 0},
    };
    for (const Case& c : cases) {
        // Text with a byte 0 inside must state its length, since strlen would stop there and give
        // 0 for "\0ab".
        const uint32_t length = c.length != 0 ? c.length : Len(c.text);
        EXPECT_EQ(font->FitLine(c.text, length, c.width, c.wrap), c.bytes)
            << '"' << c.text << "\" " << c.width << (c.wrap ? " wrap" : "");
    }
}

TEST_F(LineBreak, KinsokuTables)
{
    struct Table {
        uint32_t codePage;
        bool start;
        uint32_t distinct;
        uint32_t first;
        uint32_t last;
    };
    // The first and last codes are not the lowest and highest: 0x8191 is listed as first although
    // 0x8170 is smaller.
    const Table tables[] = {
        {932, true, 57, 0x8191, 0x8170}, {936, true, 33, 0xA1A2, 0xA844}, {949, true, 23, 0xA1A2, 0xC6F9},
        {950, true, 141, 0xA1E3, 0xA153}, {932, false, 14, 0x8192, 0x818F}, {936, false, 11, 0xA1AE, 0xA3DA},
        {949, false, 11, 0xA1AE, 0xA3FB}, {950, false, 6, 0xA1A1, 0xA1AB},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(testing::Message() << t.codePage << (t.start ? " start" : " end"));
        auto test = t.start ? &KXCannotStartLine : &KXCannotEndLine;
        uint32_t count = 0;
        // The range holds the two-byte codes, each asked once, so a code entered twice in a table
        // would still count as one.
        for (uint32_t code = 0x100; code < 0x10000; ++code)
            count += test(code, t.codePage);
        EXPECT_EQ(count, t.distinct);
        EXPECT_TRUE(test(t.first, t.codePage));
        EXPECT_TRUE(test(t.last, t.codePage));
        EXPECT_FALSE(test(t.first, 874));
        EXPECT_FALSE(test(t.first, 1252));
    }
    // Single-byte characters, the same in every code page.
    for (uint32_t codePage : {932u, 874u, 1252u}) {
        for (uint32_t c = 0; c < 0x100; ++c) {
            // strchr also finds the terminating 0 of its string, so c = 0 has to be ruled out
            // first.
            EXPECT_EQ(KXCannotStartLine(c, codePage), c != 0 && std::strchr(",.:;?!)]}", static_cast<int>(c)) != nullptr)
                << c;
            EXPECT_EQ(KXCannotEndLine(c, codePage), c == '(' || c == '$') << c;
        }
    }
    FontPtr font = Bitmap(950);
    auto& bitmap = static_cast<cKXBitmapFont&>(*font);
    EXPECT_TRUE(bitmap.CannotStartLine(0xF9DE));
    EXPECT_FALSE(bitmap.CannotStartLine(0x8191)) << "the font's own code page decides";
    EXPECT_TRUE(bitmap.CannotEndLine(0xA1A3));
}

TEST_F(LineBreak, WrappedDrawing)
{
    FontPtr font = Sheet();
    // The rectangle is 40 wide, so "aaa " fits exactly. The lines start at y = 2 and 11; a third
    // would start at 20, the bottom edge.
    const cKXRect rect{5, 2, 45, 20};  // two lines of 9
    cBufferPtr target = MakeTarget(60, 30, kPaper);
    ASSERT_TRUE(font->DrawWrapped(target.get(), &rect, "aaa bbb ccc", 11));
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {5, 2}, {15, 2}, {25, 2}, {5, 11}, {15, 11}, {25, 11},
    };
    EXPECT_EQ(Starts(target.get()), expected) << "the third line lies below the rectangle";

    cBufferPtr clipped = MakeTarget(60, 30, kPaper);
    const cKXRect clip{0, 0, 30, 30};
    ASSERT_TRUE(font->DrawWrappedClipped(clipped.get(), &rect, "aaa bbb ccc", 11, &clip));
    // The glyph at x = 25 reaches to 35, past the clip edge at 30, and is left out whole, although
    // its inked pixel lies inside.
    EXPECT_EQ(Starts(clipped.get()), (std::vector<std::pair<int32_t, int32_t>>{{5, 2}, {15, 2}, {5, 11}, {15, 11}}));

    cBufferPtr indented = MakeTarget(60, 30, kPaper);
    const cKXRect tall{5, 2, 45, 29};
    ASSERT_TRUE(font->DrawWrappedIndent(indented.get(), &tall, 20, "aaa bbb", 7, nullptr));
    // After the single "a" at x = 25, the remaining "aa bbb" is fitted to 40 and breaks after its
    // space, which leaves "bbb" for y = 20.
    EXPECT_EQ(Starts(indented.get()),
              (std::vector<std::pair<int32_t, int32_t>>{{25, 2}, {5, 11}, {15, 11}, {5, 20}, {15, 20}, {25, 20}}))
        << "the first line is fitted to 20 pixels (one fewer than the two that fit), the rest to 40";
    cBufferPtr indentClipped = MakeTarget(60, 30, kPaper);
    ASSERT_TRUE(font->DrawWrappedIndent(indentClipped.get(), &tall, 20, "aaa bbb", 7, &clip));
    EXPECT_EQ(Starts(indentClipped.get()),
              (std::vector<std::pair<int32_t, int32_t>>{{5, 11}, {15, 11}, {5, 20}, {15, 20}}));
    EXPECT_TRUE(font->DrawWrapped(target.get(), &rect, "", 0));
    EXPECT_TRUE(font->DrawWrapped(target.get(), &rect, "\0a", 2));
}

TEST_F(LineBreak, AlignedLines)
{
    // An odd advance shows the rounding: 100 - 31 leaves 69 pixels, and the centred glyph starts
    // at 35, not 34. Alignment 2 starts it at 69, and the value 7 is handled like 0.
    FontPtr font = Sheet([](cSheetFile& s) { s.glyphs['m'].advance = 31; });
    const cKXRect rect{0, 0, 100, 9};
    const std::pair<uint32_t, int32_t> cases[] = {{0, 0}, {1, 35}, {2, 69}, {7, 0}};
    for (auto [alignment, x] : cases) {
        cBufferPtr target = MakeTarget(100, 9, kPaper);
        ASSERT_TRUE(font->DrawWrappedAligned(target.get(), &rect, "m", 1, alignment));
        EXPECT_EQ(Starts(target.get()), (std::vector<std::pair<int32_t, int32_t>>{{x, 0}})) << alignment;
    }
    cBufferPtr target = MakeTarget(100, 9, kPaper);
    ASSERT_TRUE(font->DrawWrappedAlignedColor(target.get(), &rect, "m", 1, 0x1234, 2));
    // Starts matches only the ink, so finding one glyph proves that 0x1234 was not applied.
    EXPECT_EQ(Starts(target.get()).size(), 1u) << "a sheet without a colour table keeps its colours";
}

TEST_F(LineBreak, TextFlow)
{
    FontPtr font = Sheet();
    const cKXRect rect{0, 0, 50, 40};
    // The pen at the right edge: the word goes to the next line.
    cBufferPtr target = MakeTarget(60, 40, kPaper);
    // The pen is passed in and out through x and y. Only 5 pixels remain on its line, too few even
    // for the "a".
    int32_t x = 45;
    int32_t y = 0;
    cKXRect out;
    ASSERT_TRUE(font->DrawTextFlow(target.get(), &x, &y, &rect, &out, "abc", 3));
    EXPECT_EQ(Starts(target.get()), (std::vector<std::pair<int32_t, int32_t>>{{0, 9}, {10, 9}, {20, 9}}));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(out, (cKXRect{0, 0, 50, 18})) << "more than one line: the whole width";

    // Continuing on the pen's line when the text fits.
    cBufferPtr second = MakeTarget(60, 40, kPaper);
    x = 10;
    y = 0;
    ASSERT_TRUE(font->DrawTextFlow(second.get(), &x, &y, &rect, &out, "ab", 2));
    EXPECT_EQ(Starts(second.get()), (std::vector<std::pair<int32_t, int32_t>>{{10, 0}, {20, 0}}));
    // The reported rectangle begins at the left edge of the area, not at the pen's starting x of
    // 10.
    EXPECT_EQ(out, (cKXRect{0, 0, 30, 9}));
    // Wrapping on: the pen goes to the start of each next line.
    x = 20;
    y = 0;
    // From x = 20 there are 30 pixels left, just enough for "ab "; "cdefg" then fills the next
    // line to 50. The target still holds the earlier text, so only the pen and the rectangle are
    // checked.
    ASSERT_TRUE(font->DrawTextFlow(second.get(), &x, &y, &rect, &out, "ab cdefg", 8));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 9);
    EXPECT_EQ(out.right, 50);
    EXPECT_EQ(out.bottom, 18);
    // Below the rectangle nothing happens.
    x = 0;
    y = 40;
    ASSERT_TRUE(font->DrawTextFlow(second.get(), &x, &y, &rect, &out, "ab", 2));
    // The call still succeeds and reports no width, with the bottom at the pen plus one line, 40 +
    // 9.
    EXPECT_EQ(out, (cKXRect{0, 0, 0, 49}));
}

TEST_F(LineBreak, BitmapWrappedDrawing)
{
    FontPtr font = Bitmap();
    const cKXRect rect{0, 0, 24, 24};
    cBufferPtr target = MakeTarget(40, 30, kPaper);
    ASSERT_TRUE(font->DrawWrapped(target.get(), &rect, "ab cd ef", 8));
    // Two lines of 12 fill the height of 24, so "ef" is not drawn. "ab " fits in 24 pixels with
    // "ab" taking 16.
    EXPECT_EQ(Starts(target.get()), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {8, 0}, {0, 12}, {8, 12}}));
    cBufferPtr clipped = MakeTarget(40, 30, kPaper);
    const cKXRect clip{0, 0, 10, 30};
    ASSERT_TRUE(font->DrawWrappedClipped(clipped.get(), &rect, "ab cd ef", 8, &clip));
    EXPECT_EQ(Starts(clipped.get()), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 12}}));
    cBufferPtr centred = MakeTarget(40, 30, kPaper);
    ASSERT_TRUE(font->DrawWrappedAligned(centred.get(), &rect, "ab", 2, kKXAlignCentre));
    // The line "ab" is 16 wide without a space, so (24 - 16) / 2 = 4 is left on each side.
    EXPECT_EQ(Starts(centred.get()), (std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {12, 0}}));
    cBufferPtr flowed = MakeTarget(40, 30, kPaper);
    int32_t x = 16;
    int32_t y = 0;
    cKXRect out;
    ASSERT_TRUE(font->DrawTextFlow(flowed.get(), &x, &y, &rect, &out, "ab", 2));
    // From x = 16 only 8 pixels remain and "ab" needs 16, so it moves down one line of 12.
    EXPECT_EQ(Starts(flowed.get()), (std::vector<std::pair<int32_t, int32_t>>{{0, 12}, {8, 12}}));
    EXPECT_EQ(out, (cKXRect{0, 0, 24, 24}));
}

}  // namespace
