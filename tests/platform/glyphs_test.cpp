/*
 * Checks glyph drawing from the bottom layer up: the one-bit cell, the mapping from a byte to
 * Unicode, the mapping from a face name to a font file, then whole fonts and the mono renderer
 * beneath them. The font tests build a font through Make, size a cell from its metrics, draw into
 * it and compare pixels or widths. They compare fonts with each other or check general relations
 * instead of stored pictures, so they do not depend on the exact shapes of the installed faces.
 * The process code page is shared state: a font takes its letters from the page in force when it
 * is made, so the scoped page must be set before Make.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/glyphs/freetype_shared.h"
#include "platform/glyphs/glyphs.h"
#include "platform/glyphs/mono_render.h"
#include "tests/support/scoped_code_page.h"

namespace {

TEST(GlyphCell, InksInsideOnly)
{
    plat::GlyphCell cell(10, 3);
    // Ten columns at eight to a byte need two bytes a row, which leaves six padding bits at the
    // end of the second.
    EXPECT_EQ(cell.Stride(), 2u);
    cell.Ink(0, 0);
    cell.Ink(9, 2);
    // This write and the next two each miss the cell by one: column 10 of 10, column -1, and row 3
    // of 3. They must be ignored, not wrapped into a neighbouring byte or row.
    cell.Ink(10, 0);
    cell.Ink(-1, 1);
    cell.Ink(3, 3);
    EXPECT_TRUE(cell.IsInked(0, 0));
    EXPECT_TRUE(cell.IsInked(9, 2));
    EXPECT_FALSE(cell.IsInked(1, 0));
    EXPECT_FALSE(cell.IsInked(10, 0));
    EXPECT_FALSE(cell.IsInked(-1, 1));
    // The leftmost pixel is the high bit of a byte. Column 0 gives 0x80 in byte 0, and column 9 is
    // the second bit of byte 1, which gives 0x40.
    EXPECT_EQ(cell.Row(0)[0], 0x80);
    EXPECT_EQ(cell.Row(2)[1], 0x40);
    // The run is cut at the left edge and its end is exclusive: from -5 to 3 it inks columns 0, 1
    // and 2, so column 3 stays clear.
    cell.InkRow(1, -5, 3);
    EXPECT_TRUE(cell.IsInked(2, 1));
    EXPECT_FALSE(cell.IsInked(3, 1));
    cell.Clear();
    EXPECT_FALSE(cell.IsInked(0, 0));
}

TEST(GlyphCodes, CodePage1252)
{
    // A result of 0 stands for a byte with no character in the page, such as 0x81, but it is also
    // the true value of byte 0x00.
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0}, {0x8D, 0}, {0x8F, 0},
        {0x90, 0},      {0x9D, 0},      {0x92, 0x2019}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (auto [code, unicode] : cases) {
        // The byte is printed as an int because a uint8_t would go to the stream as a character.
        EXPECT_EQ(plat::GlyphCodeToUnicode(code, 1252), unicode) << int(code);
        // Without a page argument the process page decides, so this line also expects the tests to
        // start with 1252 in force.
        EXPECT_EQ(plat::GlyphCodeToUnicode(code), unicode) << int(code);
    }
}

// A face font draws the letters of the page the program runs in.
TEST(GlyphCodes, EverySingleBytePageHasItsLetters)
{
    struct Case {
        uint32_t page;
        uint8_t code;
        uint32_t unicode;
    };
    const Case cases[] = {
        {1250, 0x41, 0x0041}, {1250, 0x80, 0x20AC}, {1250, 0x8A, 0x0160}, {1250, 0xA3, 0x0141},
        {1250, 0xB9, 0x0105}, {1250, 0xBF, 0x017C}, {1250, 0xC4, 0x00C4}, {1250, 0xE8, 0x010D},
        {1250, 0x81, 0},      {1251, 0xC4, 0x0414}, {1251, 0xE0, 0x0430}, {1251, 0xFF, 0x044F},
        {1251, 0xA8, 0x0401}, {1251, 0x80, 0x0402}, {1251, 0x98, 0},      {1253, 0xC1, 0x0391},
        {1253, 0xF9, 0x03C9}, {1253, 0xAA, 0},      {1254, 0xD0, 0x011E}, {1254, 0xFD, 0x0131},
        {1255, 0xE0, 0x05D0}, {1255, 0xFA, 0x05EA}, {1255, 0xC8, 0x05B8}, {1255, 0xA4, 0x20AA},
        {1256, 0xC7, 0x0627}, {1257, 0xE8, 0x010D}, {1258, 0xD0, 0x0110}, {874, 0xA1, 0x0E01},
        {874, 0xE8, 0x0E48},  {874, 0xFC, 0},
        // A byte on its own in a double-byte page draws as in 1252.
        {932, 0xC4, 0x00C4},  {936, 0x80, 0x20AC}, {949, 0xE9, 0x00E9}, {950, 0x41, 0x0041},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " byte " << int(c.code));
        EXPECT_EQ(plat::GlyphCodeToUnicode(c.code, c.page), c.unicode);
        // The page is set only after the call with an explicit page, so that call is checked under
        // a process page that may differ. The scope ends with each pass of the loop.
        travonel_test::cScopedCodePage page(c.page);
        EXPECT_EQ(plat::GlyphCodeToUnicode(c.code), c.unicode) << "of the process page";
    }
}

// The faces of the program map to the installed stand-ins.
TEST(GlyphFaces, NamesMapToFiles)
{
    struct Case {
        const char* face;
        int32_t weight;
        bool italic;
        const char* family;
        bool bold;
    };
    // Case in a name does not matter. Bold comes either from the weight or from the word in the
    // name, as "Arial Bold" at 400 shows. An unknown or empty name still succeeds and gets DejaVu
    // Sans.
    const Case cases[] = {
        {"Arial", 400, false, "Liberation Sans", false},
        {"arial", 400, false, "Liberation Sans", false},
        {"Arial", 700, false, "Liberation Sans", true},
        {"Arial Bold", 400, false, "Liberation Sans", true},
        {"Times New Roman", 400, false, "Liberation Serif", false},
        {"Courier New", 400, true, "Liberation Mono", false},
        {"DejaVu Sans Bold", 400, false, "DejaVu Sans", true},
        {"Lucida Console", 400, false, "DejaVu Sans", false},
        {"Wingdings", 400, false, "DejaVu Sans", false},
        {"No Such Face At All", 400, false, "DejaVu Sans", false},
        {"", 700, false, "DejaVu Sans", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        plat::GlyphFaceFile file;
        ASSERT_TRUE(plat::FindFaceFile(c.face, c.weight, c.italic, file));
        EXPECT_EQ(file.family, c.family);
        EXPECT_EQ(file.bold, c.bold);
        EXPECT_TRUE(std::filesystem::exists(file.path)) << file.path;
    }
    // The table does not compare the italic flag, so the one italic case is looked up again here.
    plat::GlyphFaceFile italic;
    ASSERT_TRUE(plat::FindFaceFile("Courier New", 400, true, italic));
    EXPECT_TRUE(italic.italic);
}

// A positive height asks for the height of the whole cell and a negative one for the em size. The
// result can be null, so callers check it before use.
std::unique_ptr<plat::GlyphFont> Make(const char* face, int32_t height, int32_t weight = 400, bool underline = false)
{
    plat::GlyphFontSpec spec;
    spec.face = face;
    spec.height = height;
    spec.weight = weight;
    spec.underline = underline;
    return plat::CreateFreeTypeGlyphFont(spec);
}

// Properties that hold for any version of the installed faces.
TEST(GlyphFonts, MetricsAndWidthsAgree)
{
    for (int32_t height : {9, 12, 21}) {
        SCOPED_TRACE(height);
        auto font = Make("Arial", height);
        ASSERT_NE(font, nullptr);
        // With a positive height the cell is exactly that tall, and ascent and descent share it
        // without a gap: at 21 they must add up to 21.
        const plat::GlyphTextMetrics& m = font->GetTextMetrics();
        EXPECT_EQ(m.height, height);
        EXPECT_EQ(m.ascent + m.descent, height);
        EXPECT_GT(m.ascent, m.descent);
        int32_t widths[256];
        plat::GlyphABCWidth abc[256];
        ASSERT_TRUE(font->GetCharWidths(0, 255, widths));
        ASSERT_TRUE(font->GetCharABCWidths(0, 255, abc));
        for (int c = 0; c < 256; ++c) {
            EXPECT_LE(widths[c], m.maxCharWidth);
            // The space before the ink, the ink and the space after it add up to the advance. The
            // middle part is cast to a signed type first, so that a negative a or c does not turn
            // the sum into a large unsigned number.
            EXPECT_EQ(abc[c].a + static_cast<int32_t>(abc[c].b) + abc[c].c, widths[c]) << c;
        }
        EXPECT_GT(widths['W'], widths['i']);
        EXPECT_GT(widths[' '], 0);
        // Code 256 is past the last byte value, so the whole range is refused; the array has no
        // room for a 257th width either.
        EXPECT_FALSE(font->GetCharWidths(0, 256, widths));
    }
    auto em = Make("Arial", -16);
    ASSERT_NE(em, nullptr);
    EXPECT_GT(em->GetTextMetrics().height, 16) << "an em height gives a taller cell";
}

TEST(GlyphFonts, PicturesInkInsideTheCellAndRepeat)
{
    // Two separate fonts from the same request, so equal pictures show that drawing does not
    // depend on the font object.
    auto a = Make("Arial", 21);
    auto b = Make("Arial", 21);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const plat::GlyphTextMetrics& m = a->GetTextMetrics();
    plat::GlyphCell first(m.maxCharWidth, m.height);
    plat::GlyphCell second(m.maxCharWidth, m.height);
    for (int c = 0; c < 256; ++c) {
        ASSERT_TRUE(a->DrawChar(static_cast<uint8_t>(c), first));
        ASSERT_TRUE(b->DrawChar(static_cast<uint8_t>(c), second));
        for (int32_t y = 0; y < m.height; ++y) {
            // Whole bytes are compared, so the padding bits past the last column must agree too.
            for (uint32_t i = 0; i < first.Stride(); ++i)
                ASSERT_EQ(first.Row(y)[i], second.Row(y)[i]) << "code " << c << " row " << y;
        }
    }
    // The cell is reused between codes, so this relies on DrawChar replacing the earlier picture.
    // A space drawn after code 255 would otherwise still count that letter's ink.
    auto inkCount = [&](uint8_t code) {
        a->DrawChar(code, first);
        int n = 0;
        for (int32_t y = 0; y < m.height; ++y)
            for (int32_t x = 0; x < m.maxCharWidth; ++x)
                n += first.IsInked(x, y);
        return n;
    };
    EXPECT_EQ(inkCount(' '), 0);
    EXPECT_GT(inkCount('A'), 10);
    EXPECT_GT(inkCount('M'), inkCount('.'));
}

TEST(GlyphFonts, BoldAndUnderline)
{
    auto regular = Make("Arial", 16);
    auto bold = Make("Arial", 16, 700);
    auto underlined = Make("Arial", 16, 400, true);
    ASSERT_TRUE(regular && bold && underlined);
    int32_t r[256], b[256];
    regular->GetCharWidths(0, 255, r);
    bold->GetCharWidths(0, 255, b);
    // Advances are whole pixels, so at this size a bold capital may be no wider than the regular
    // one. One wider letter out of 26 is enough.
    int wider = 0;
    for (int c = 'A'; c <= 'Z'; ++c)
        wider += b[c] > r[c];
    EXPECT_GT(wider, 0);
    // A space of an underlined face has its underline across the advance.
    const plat::GlyphTextMetrics& m = underlined->GetTextMetrics();
    plat::GlyphCell cell(m.maxCharWidth, m.height);
    ASSERT_TRUE(underlined->DrawChar(' ', cell));
    // The range holds a single code, so one element is enough.
    int32_t space[1];
    underlined->GetCharWidths(' ', ' ', space);
    bool found = false;
    // The search starts at the baseline, which is row m.ascent, and goes down through the descent.
    // A row counts when it is inked across the whole advance and clear just after it: for an
    // advance of 4, columns 0 to 3 are set and column 4 is not.
    for (int32_t y = m.ascent; y < m.height && !found; ++y) {
        bool full = true;
        for (int32_t x = 0; x < space[0]; ++x)
            full = full && cell.IsInked(x, y);
        found = full && !cell.IsInked(space[0], y);
    }
    EXPECT_TRUE(found);
}

}  // namespace

namespace {

// Joins the rows from top to bottom, Stride() bytes each, so two pictures can be compared as plain
// vectors. The cell is sized by the font's own metrics, so fonts with different metrics can give
// vectors of different lengths.
std::vector<uint8_t> CharPicture(plat::GlyphFont& font, uint8_t code)
{
    const plat::GlyphTextMetrics& m = font.GetTextMetrics();
    plat::GlyphCell cell(m.maxCharWidth, m.height);
    font.DrawChar(code, cell);
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < cell.Height(); ++y)
        out.insert(out.end(), cell.Row(y), cell.Row(y) + cell.Stride());
    return out;
}

// The font as made while the page is in force.
std::vector<uint8_t> CharPictureInPage(uint32_t page, uint8_t code, int32_t* advance)
{
    // Must stand before Make, since the font picks its letters while it is being made.
    travonel_test::cScopedCodePage scoped(page);
    auto font = Make("Arial", 16);
    // An empty vector reports the failure, and advance is then left as the caller set it.
    if (font == nullptr)
        return {};
    font->GetCharWidths(code, code, advance);
    return CharPicture(*font, code);
}

}  // namespace

// The same byte is another letter in another page: the font reads the page
// when it is made and keeps its pictures after the page changes.
TEST(GlyphFonts, SameByteDrawsThePagesLetter)
{
    struct Case {
        uint32_t page;
        uint8_t code;
    };
    // Each of these bytes is a different letter in 1252: 0xC4, for one, is U+0414 in 1251 and
    // U+00C4 in 1252.
    const Case cases[] = {{1251, 0xC4}, {1251, 0xEC}, {1250, 0xE8}, {1250, 0xB9}, {1253, 0xC4}, {1255, 0xE0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << " byte " << int(c.code));
        int32_t latinAdvance = 0, ownAdvance = 0;
        const std::vector<uint8_t> latin = CharPictureInPage(1252, c.code, &latinAdvance);
        const std::vector<uint8_t> own = CharPictureInPage(c.page, c.code, &ownAdvance);
        ASSERT_FALSE(latin.empty());
        ASSERT_FALSE(own.empty());
        EXPECT_NE(own, latin);
        EXPECT_GT(ownAdvance, 0);
        // Compared with a blank picture of the same size, so a letter that came out empty cannot
        // pass merely by differing from the Latin one.
        EXPECT_NE(own, std::vector<uint8_t>(own.size(), 0)) << "the page's letter has ink";
    }
    // Made under 1251, the font keeps its Cyrillic once the page is 1252 again.
    std::unique_ptr<plat::GlyphFont> cyrillic;
    {
        // The inner block ends the scope before anything is drawn, so the picture below is made
        // with the earlier page back in force.
        travonel_test::cScopedCodePage scoped(1251);
        cyrillic = Make("Arial", 16);
    }
    ASSERT_NE(cyrillic, nullptr);
    // Needed only as an output argument; its value is not checked.
    int32_t advance = 0;
    EXPECT_EQ(CharPicture(*cyrillic, 0xC4), CharPictureInPage(1251, 0xC4, &advance));
}

namespace {

// The ink of a glyph above a row: the columns it takes, in runs.
struct InkAbove {
    int32_t pixels = 0;
    int32_t runs = 0;
};

// The row itself is left out, so row 5 looks at rows 0 to 4 and row 0 finds nothing. Ink in
// columns 2, 3, 6 and 7 makes two runs. Neighbouring columns join even when their ink lies on
// different rows, so two dots count as two only with an empty column between them.
InkAbove InkAboveRow(const plat::GlyphCell& cell, int32_t row)
{
    InkAbove out;
    bool inRun = false;
    for (int32_t x = 0; x < cell.Width(); ++x) {
        bool column = false;
        for (int32_t y = 0; y < row; ++y)
            if (cell.IsInked(x, y)) {
                column = true;
                ++out.pixels;
            }
        // A run is counted at its first column, so a run that reaches the right edge needs no
        // closing step.
        if (column && !inRun)
            ++out.runs;
        inRun = column;
    }
    return out;
}

// A blank cell gives its height, one past the last row, and InkAboveRow then covers the whole
// cell.
int32_t TopInkRow(const plat::GlyphCell& cell)
{
    for (int32_t y = 0; y < cell.Height(); ++y)
        for (int32_t x = 0; x < cell.Width(); ++x)
            if (cell.IsInked(x, y))
                return y;
    return cell.Height();
}

}  // namespace

// Every mark of a letter shows at each size the program and the sample
// make: the letter differs from its base, with ink above the base's top
// (the two dots of a diaeresis apart).
TEST(GlyphFonts, MarksOfLettersShowAtEverySize)
{
    struct Face {
        const char* face;
        int32_t height;
        int32_t weight;
    };
    const Face faces[] = {
        {"Arial", 12, 400}, {"Arial", 13, 400},           {"Arial", 14, 400}, {"Arial", 16, 400},
        {"Arial", 12, 700}, {"Arial", 16, 700},           {"Times New Roman", 20, 400},
        {"Arial Bold", 21, 700}, {"", 16, 400},           {"", 16, 700},
    };
    struct Letter {
        uint32_t page;
        uint8_t marked;
        uint8_t base;
        uint8_t top;  // the letter whose top the mark stands above
        // The fewest separate runs of ink the mark must show: two for a diaeresis, one for the
        // others.
        int32_t dots;
    };
    // For 0xEF the top letter is 'u' and not the base 'i', because the dot of the 'i' already
    // stands where the marks do. Measured from that dot, the diaeresis might have no ink above it.
    const Letter letters[] = {
        {1252, 0xFC, 'u', 'u', 2}, {1252, 0xF6, 'o', 'o', 2}, {1252, 0xE4, 'a', 'a', 2}, {1252, 0xEB, 'e', 'e', 2},
        {1252, 0xEF, 'i', 'u', 2}, {1252, 0xFF, 'y', 'y', 2}, {1252, 0xDC, 'U', 'U', 2}, {1252, 0xD6, 'O', 'O', 2},
        {1252, 0xC4, 'A', 'A', 2}, {1252, 0xE5, 'a', 'a', 1}, {1252, 0xC5, 'A', 'A', 1}, {1252, 0xE9, 'e', 'e', 1},
        {1250, 0xBF, 'z', 'z', 1}, {1250, 0xE8, 'c', 'c', 1}, {1250, 0xC8, 'C', 'C', 1}, {1250, 0xEC, 'e', 'e', 1},
        {1250, 0xF8, 'r', 'r', 1}, {1250, 0x9E, 'z', 'z', 1},
    };
    for (const Face& f : faces)
        for (uint32_t page : {1252u, 1250u}) {
            // The font is made inside this scope, once for each page, so that the marked bytes
            // mean the letters of that page.
            travonel_test::cScopedCodePage scoped(page);
            auto font = Make(f.face, f.height, f.weight);
            ASSERT_NE(font, nullptr);
            const plat::GlyphTextMetrics& m = font->GetTextMetrics();
            plat::GlyphCell marked(m.maxCharWidth, m.height), base(m.maxCharWidth, m.height),
                top(m.maxCharWidth, m.height);
            for (const Letter& l : letters) {
                // Under the other page this byte may be a different letter, and the base beside it
                // would not fit.
                if (l.page != page)
                    continue;
                SCOPED_TRACE(testing::Message() << "\"" << f.face << "\" " << f.height << " weight " << f.weight
                                                << " page " << page << " byte " << int(l.marked));
                ASSERT_TRUE(font->DrawChar(l.marked, marked));
                ASSERT_TRUE(font->DrawChar(l.base, base));
                ASSERT_TRUE(font->DrawChar(l.top, top));
                bool differs = false;
                for (int32_t y = 0; y < m.height && !differs; ++y)
                    for (int32_t x = 0; x < m.maxCharWidth && !differs; ++x)
                        differs = marked.IsInked(x, y) != base.IsInked(x, y);
                EXPECT_TRUE(differs) << "drawn as its base letter";
                // If the top letter's first ink is in row 5, the ink of the marked letter in rows
                // 0 to 4 is taken as its mark.
                const InkAbove above = InkAboveRow(marked, TopInkRow(top));
                EXPECT_GT(above.pixels, 0) << "no ink above the base letter";
                // At least, not exactly: a mark that breaks into more runs still passes, while two
                // dots merged into one run fail.
                EXPECT_GE(above.runs, l.dots) << "the marks run together or are lost";
            }
        }
}

namespace {

// The installed face of the family at the em; null when it is missing.
FT_Face OpenFace(const char* family, int32_t emPixels)
{
    plat::GlyphFaceFile file;
    FT_Face face = nullptr;
    // The order matters: the path and index are filled by the lookup before FT_New_Face reads
    // them. FreeType returns 0 on success.
    if (!plat::FindFaceFile(family, plat::kGlyphWeightNormal, false, file) ||
        FT_New_Face(plat::FreeTypeLibrary(), file.path.c_str(), file.index, &face) != 0)
        return nullptr;
    // A width of 0 tells FreeType to use the same size as the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels));
    return face;
}

}  // namespace

// A letter's holes are no marks: a letter that loses no contour keeps the
// plain one-bit picture, with its counters open, pixel for pixel.
TEST(GlyphFonts, HolesOfLettersStayOpen)
{
    // The 12 is only a starting size; the loop below sets the em for each pass.
    FT_Face face = OpenFace("Liberation Sans", 12);
    ASSERT_NE(face, nullptr);
    plat::MonoGlyphPicture kept;
    plat::MonoRenderScratch scratch;
    for (int32_t em : {9, 10, 11, 12}) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
        // Letters and digits with closed counters, the inner contours that could be mistaken for
        // marks.
        for (char c : std::string("ODQ0689")) {
            SCOPED_TRACE(testing::Message() << c << " at " << em << " px");
            ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), plat::kFreeTypeLoadFlags), 0);
            ASSERT_TRUE(plat::RenderMonoKeepingMarks(plat::FreeTypeLibrary(), face->glyph, kept, scratch));
            // Loaded again with the same flags, so the plain rendering starts from a fresh
            // outline. A face has a single glyph slot, and rendering works on that slot in place.
            ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(c), plat::kFreeTypeLoadFlags), 0);
            ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0);
            const FT_Bitmap& plain = face->glyph->bitmap;
            // Position and size must match before any pixel is read, because the loops use kept's
            // rows and width to index both buffers. A mismatch ends the test here.
            ASSERT_EQ(kept.left, face->glyph->bitmap_left);
            ASSERT_EQ(kept.top, face->glyph->bitmap_top);
            ASSERT_EQ(kept.width, static_cast<int32_t>(plain.width));
            ASSERT_EQ(kept.rows, static_cast<int32_t>(plain.rows));
            for (int32_t r = 0; r < kept.rows; ++r)
                for (int32_t x = 0; x < kept.width; ++x) {
                    // The leftmost pixel is the high bit: column 10 is in byte 1, shifted down by
                    // 5. The two pictures may pad their rows differently, so one steps by pitch
                    // and the other by stride.
                    const bool want = (plain.buffer[r * plain.pitch + x / 8] >> (7 - x % 8)) & 1;
                    const bool got = (kept.bits[size_t(r) * kept.stride + size_t(x) / 8] >> (7 - x % 8)) & 1;
                    EXPECT_EQ(got, want) << "column " << x << " row " << r;
                }
        }
    }
    FT_Done_Face(face);
}
