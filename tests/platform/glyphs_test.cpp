#include <gtest/gtest.h>

#include <filesystem>

#include "platform/glyphs/glyphs.h"

namespace {

TEST(GlyphCell, InksInsideOnly)
{
    plat::GlyphCell cell(10, 3);
    EXPECT_EQ(cell.Stride(), 2u);
    cell.Ink(0, 0);
    cell.Ink(9, 2);
    cell.Ink(10, 0);
    cell.Ink(-1, 1);
    cell.Ink(3, 3);
    EXPECT_TRUE(cell.IsInked(0, 0));
    EXPECT_TRUE(cell.IsInked(9, 2));
    EXPECT_FALSE(cell.IsInked(1, 0));
    EXPECT_FALSE(cell.IsInked(10, 0));
    EXPECT_FALSE(cell.IsInked(-1, 1));
    EXPECT_EQ(cell.Row(0)[0], 0x80);
    EXPECT_EQ(cell.Row(2)[1], 0x40);
    cell.InkRow(1, -5, 3);
    EXPECT_TRUE(cell.IsInked(2, 1));
    EXPECT_FALSE(cell.IsInked(3, 1));
    cell.Clear();
    EXPECT_FALSE(cell.IsInked(0, 0));
}

TEST(GlyphCodes, CodePage1252)
{
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0}, {0x8D, 0}, {0x8F, 0},
        {0x90, 0},      {0x9D, 0},      {0x92, 0x2019}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (auto [code, unicode] : cases)
        EXPECT_EQ(plat::GlyphCodeToUnicode(code), unicode) << int(code);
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
    plat::GlyphFaceFile italic;
    ASSERT_TRUE(plat::FindFaceFile("Courier New", 400, true, italic));
    EXPECT_TRUE(italic.italic);
}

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
            EXPECT_EQ(abc[c].a + static_cast<int32_t>(abc[c].b) + abc[c].c, widths[c]) << c;
        }
        EXPECT_GT(widths['W'], widths['i']);
        EXPECT_GT(widths[' '], 0);
        EXPECT_FALSE(font->GetCharWidths(0, 256, widths));
    }
    auto em = Make("Arial", -16);
    ASSERT_NE(em, nullptr);
    EXPECT_GT(em->GetTextMetrics().height, 16) << "an em height gives a taller cell";
}

TEST(GlyphFonts, PicturesInkInsideTheCellAndRepeat)
{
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
            for (uint32_t i = 0; i < first.Stride(); ++i)
                ASSERT_EQ(first.Row(y)[i], second.Row(y)[i]) << "code " << c << " row " << y;
        }
    }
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
    int wider = 0;
    for (int c = 'A'; c <= 'Z'; ++c)
        wider += b[c] > r[c];
    EXPECT_GT(wider, 0);
    // A space of an underlined face has its underline across the advance.
    const plat::GlyphTextMetrics& m = underlined->GetTextMetrics();
    plat::GlyphCell cell(m.maxCharWidth, m.height);
    ASSERT_TRUE(underlined->DrawChar(' ', cell));
    int32_t space[1];
    underlined->GetCharWidths(' ', ' ', space);
    bool found = false;
    for (int32_t y = m.ascent; y < m.height && !found; ++y) {
        bool full = true;
        for (int32_t x = 0; x < space[0]; ++x)
            full = full && cell.IsInked(x, y);
        found = full && !cell.IsInked(space[0], y);
    }
    EXPECT_TRUE(found);
}

}  // namespace
