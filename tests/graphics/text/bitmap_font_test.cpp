#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "graphics/text/bitmap_font.h"
#include "graphics/text/thai_text.h"
#include "tests/graphics/font_support.h"
#include "tests/support/font_files.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace travonel_test;

constexpr uint32_t kInk = 0xABCD;
constexpr uint32_t kPaper = 0x0841;

bool SingleInk(uint32_t c, int32_t x, int32_t y)
{
    return (x + y + static_cast<int32_t>(c)) % 5 == 0;
}

bool DoubleInk(uint32_t i, int32_t x, int32_t y)
{
    return (x * 3 + y + static_cast<int32_t>(i)) % 7 == 0;
}

cBitmapFontFile MakeFile(uint32_t codePage, int32_t doubleCount = 300)
{
    cBitmapFontFile f;
    f.codePage = codePage;
    f.singleWidth = 8;
    f.singleHeight = 12;
    f.singleSpacing = 1;
    f.doubleWidth = 16;
    f.doubleHeight = 14;
    f.doubleSpacing = 2;
    f.singleSize = 13;  // larger than the 12 bytes of the picture
    f.doubleSize = 28;
    f.doubleCount = doubleCount;
    f.topRows = 1;
    f.bottomRows = 2;
    f.Allocate();
    for (uint32_t c = 0; c < 256; ++c)
        for (int32_t y = 0; y < f.singleHeight; ++y)
            for (int32_t x = 0; x < f.singleWidth; ++x)
                if (SingleInk(c, x, y))
                    f.InkSingle(c, x, y);
    for (int32_t i = 0; i < doubleCount; ++i)
        for (int32_t y = 0; y < f.doubleHeight; ++y)
            for (int32_t x = 0; x < f.doubleWidth; ++x)
                if (DoubleInk(static_cast<uint32_t>(i), x, y))
                    f.InkDouble(static_cast<uint32_t>(i), x, y);
    return f;
}

// What a target should hold: glyphs stamped by the rules of the format.
struct cImage {
    cImage(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kPaper) {}
    void Set(int32_t x, int32_t y, uint32_t v)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = v;
    }
    // A glyph of the test file at (x, y), its picture T rows down.
    void Stamp(int32_t x, int32_t y, bool doubleByte, uint32_t glyph, bool partial = false, int32_t columns = 16)
    {
        if (!partial && (x < 0 || y < 0))
            return;
        const int32_t w = std::min(doubleByte ? 16 : 8, columns);
        const int32_t h = doubleByte ? 14 : 12;
        for (int32_t r = 0; r < h; ++r)
            for (int32_t k = 0; k < w; ++k)
                if (doubleByte ? DoubleInk(glyph, k, r) : SingleInk(glyph, k, r))
                    Set(x + k, y + 1 + r, kInk);
    }
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
};

void ExpectImage(cKXBuffer* target, const cImage& image)
{
    const std::vector<uint32_t> px = ReadPixels(target);
    ASSERT_EQ(px.size(), image.pixels.size());
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            ASSERT_EQ(px[static_cast<size_t>(y) * image.width + x], image.pixels[static_cast<size_t>(y) * image.width + x])
                << "at " << x << "," << y;
}

struct FontDelete {
    void operator()(cKXBitmapFont* f) const { delete f; }
};
using FontPtr = std::unique_ptr<cKXBitmapFont, FontDelete>;

class BitmapFont : public testing::Test {
protected:
    BitmapFont() { cKXBitmapFont::ResetDrawingState(); }

    std::string Write(const std::string& name, const cBitmapFontFile& file)
    {
        mFolder.Write(name, WriteBitmapFontFile(file));
        return mFolder.Windows(name);
    }
    FontPtr Load(uint32_t codePage, int32_t doubleCount = 300)
    {
        const std::string path = Write("f" + std::to_string(codePage) + ".fon", MakeFile(codePage, doubleCount));
        FontPtr font(new cKXBitmapFont(cWQString(path), true));
        EXPECT_TRUE(font->Init());
        font->SetColor(kInk);
        return font;
    }
    // A font of a face request with its style, given the test file by hand.
    FontPtr Styled(uint32_t style, uint32_t codePage = 932)
    {
        const std::string path = Write("s.fon", MakeFile(codePage));
        FontPtr font(new cKXBitmapFont(0, 12, style, kInk));
        EXPECT_TRUE(font->LoadFile(cWQString(path)));
        return font;
    }

    cTestTempFolder mFolder;
    cFontTestDisplay mDisplay;
};

TEST_F(BitmapFont, LoadsTheTrailer)
{
    FontPtr font = Load(932);
    EXPECT_EQ(font->GetCodePage(), 932u);
    EXPECT_EQ(font->GetSize(), 15) << "top + bottom + the height of A";
    EXPECT_EQ(font->GetLineHeight(), 15);
    EXPECT_EQ(font->GetFace(), 5);
    EXPECT_EQ(font->GetStyle(), 0u);
    EXPECT_EQ(font->GetSourceKind(), 1);
    EXPECT_EQ(font->GetCharWidth('A'), 9);
    EXPECT_EQ(font->GetCharAdvance('A'), 9);
    EXPECT_EQ(font->GetCharWidth(0x82), 18) << "a lead byte";
    EXPECT_EQ(font->GetCharWidth(0x82A0), 18);
    EXPECT_EQ(font->GetCharHeight('A'), 15);
    EXPECT_EQ(font->GetCharHeight(0x82A0), 17);
    EXPECT_EQ(font->GetCharHeight(0), 15);
    cWQString name;
    EXPECT_TRUE(font->GetFileName(name));
    EXPECT_TRUE(name.EndsWith("f932.fon", 8));
    EXPECT_TRUE(font->SetColors(0x1111, 0x2222));
    EXPECT_EQ(font->GetColor(), 0x1111u);
    EXPECT_EQ(font->GetBackColor(), 0x1111u) << "the background is ignored";
    EXPECT_TRUE(font->SetGlyphPalette(nullptr));
    for (auto [c, drawable] : {std::pair{0x0Au, true}, {0x1Fu, false}, {0x20u, true}, {0xFFu, true},
                               {0x8140u, true}, {0u, false}})
        EXPECT_EQ(font->IsDrawable(c), drawable) << c;
    font->AddRef();
    cKXFont* asFont = nullptr;
    ASSERT_TRUE(KXQuery(font.get(), kKXIIDFont, &asFont));
    EXPECT_EQ(asFont->Release(), 1u);

    // Shut down: the data goes, the trailer stays, a second Init reloads.
    EXPECT_TRUE(font->Shutdown());
    EXPECT_FALSE(font->IsLoaded());
    EXPECT_EQ(font->GlyphPointer('A', false), nullptr);
    EXPECT_EQ(font->GetCharWidth('A'), 9);
    EXPECT_TRUE(font->Init());
    EXPECT_NE(font->GlyphPointer('A', false), nullptr);

    FontPtr face(new cKXBitmapFont(1, 12, 0, 0));
    EXPECT_FALSE(face->Init()) << "a face request has no file";
    EXPECT_FALSE(face->GetFileName(name));
    FontPtr missing(new cKXBitmapFont(cWQString(mFolder.Windows("none.fon")), true));
    EXPECT_FALSE(missing->Init());
}

TEST_F(BitmapFont, LeadBytesByCodePage)
{
    struct Case {
        uint32_t codePage;
        std::vector<std::pair<uint32_t, bool>> values;
    };
    const Case cases[] = {
        {932, {{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xDF, false}, {0xE0, true}, {0xFC, true},
               {0xFD, false}, {0x8240, true}, {0x4182, false}}},
        {936, {{0xA0, false}, {0xA1, true}, {0xFC, true}, {0xFD, false}, {0x81, false}}},
        {949, {{0xAF, false}, {0xB0, true}, {0xC8, true}, {0xC9, false}, {0xA1, false}}},
        {950, {{0x80, false}, {0x81, true}, {0xFE, true}, {0xFF, false}}},
        {874, {{0x81, false}, {0xA1, false}, {0xE8, false}}},
        {1252, {{0x81, false}, {0xE0, false}}},
    };
    for (const Case& c : cases) {
        FontPtr font = Load(c.codePage);
        for (auto [value, lead] : c.values)
            EXPECT_EQ(font->IsLeadByte(value), lead) << c.codePage << " " << std::hex << value;
    }
}

TEST_F(BitmapFont, DoubleByteGlyphIndexes)
{
    struct Case {
        uint32_t code;
        uint32_t codePage;
        uint32_t index;
    };
    const Case cases[] = {
        {0x82A0, 932, 283},   {0x8140, 932, 0},          {0x817E, 932, 62},        {0x817F, 932, 0},
        {0x8180, 932, 63},    {0x81FC, 932, 187},        {0x81FD, 932, 0},         {0x9F40, 932, 30 * 188},
        {0xE040, 932, 31 * 188}, {0xFCFC, 932, 59 * 188 + 187}, {0xA040, 932, 0},  {0x823F, 932, 0},
        {0xA1A1, 936, 0},     {0xB0A1, 936, 15 * 94},    {0xFCFE, 936, 91 * 94 + 93}, {0xA1A0, 936, 0},
        {0xB0A1, 949, 0},     {0xC8FE, 949, 24 * 94 + 93}, {0xC9A1, 949, 0},       {0xA1A1, 949, 0},
        {0xA140, 950, 0},     {0xA17E, 950, 62},         {0xA1A1, 950, 63},        {0xA1FE, 950, 156},
        {0xA240, 950, 157},   {0xF9FE, 950, 88 * 157 + 156}, {0xA180, 950, 0},     {0x8140, 950, 0},
        {0xFA40, 950, 0},     {0x82A0, 874, 0},          {0x82A0, 1252, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cKXBitmapFont::GlyphIndexDBCS(c.code, c.codePage), c.index)
            << c.codePage << " " << std::hex << c.code;
    // Glyph 0 is a table's first code; every other code of index 0 lies
    // outside the table.
    const Case firsts[] = {{0x8140, 932, 0}, {0xA1A1, 936, 0}, {0xB0A1, 949, 0}, {0xA140, 950, 0}};
    for (const Case& c : cases) {
        const bool first = std::any_of(std::begin(firsts), std::end(firsts),
                                       [&](const Case& f) { return f.code == c.code && f.codePage == c.codePage; });
        EXPECT_EQ(cKXBitmapFont::IsGlyphCodeOf(c.codePage, c.code), c.index != 0 || first)
            << c.codePage << " " << std::hex << c.code;
    }
}

TEST_F(BitmapFont, DrawGlyphHoldsTheLeadByteAcrossCallsAndFonts)
{
    FontPtr font = Load(932);
    cBufferPtr target = MakeTarget(40, 20, kPaper);
    ASSERT_TRUE(font->BeginDraw(target.get()));
    EXPECT_TRUE(font->DrawGlyph(target.get(), 2, 1, 0x82));
    EXPECT_TRUE(font->EndDraw(target.get()));
    ExpectImage(target.get(), cImage(40, 20));  // nothing yet
    FontPtr other = Load(932);
    ASSERT_TRUE(other->BeginDraw(target.get()));
    EXPECT_TRUE(other->DrawGlyph(target.get(), 2, 1, 0xA0));
    EXPECT_TRUE(other->DrawGlyph(target.get(), 20, 1, 'A'));
    other->EndDraw(target.get());
    cImage image(40, 20);
    image.Stamp(2, 1, true, 283);
    image.Stamp(20, 1, false, 'A');
    ExpectImage(target.get(), image);
}

TEST_F(BitmapFont, OutOfRangeCodesDrawGlyphZero)
{
    FontPtr font = Load(932, 300);
    FontPtr big5 = Load(950, 300);
    struct Case {
        cKXBitmapFont* font;
        const char* text;
    };
    const Case cases[] = {
        {font.get(), "\x8A\x40"},  // index 1692, past the 300 glyphs
        {font.get(), "\x81\x3F"},  // trail byte outside the ranges
        {big5.get(), "\x81\x40"},  // a lead byte without glyph indexes
    };
    for (const Case& c : cases) {
        cBufferPtr target = MakeTarget(24, 20, kPaper);
        ASSERT_TRUE(c.font->DrawText(target.get(), 1, 2, c.text, 2));
        cImage image(24, 20);
        image.Stamp(1, 2, true, 0);
        ExpectImage(target.get(), image);
    }
    // A font without double-byte glyphs draws nothing for them.
    FontPtr none = Load(932, 0);
    cBufferPtr target = MakeTarget(24, 20, kPaper);
    ASSERT_TRUE(none->DrawText(target.get(), 1, 2, "\x82\xA0", 2));
    ExpectImage(target.get(), cImage(24, 20));
}

// Mixed text in each double-byte code page: single-byte glyphs, a
// double-byte glyph, a new line that neither draws nor moves.
TEST_F(BitmapFont, TextInEveryCodePage)
{
    struct Case {
        uint32_t codePage;
        const char* text;
        uint32_t index;
    };
    const Case cases[] = {
        {932, "A\x82\xA0\nB", 283},
        {936, "A\xA2\xA3\nB", 94 + 2},
        {949, "A\xB0\xA3\nB", 2},
        {950, "A\xA1\xA1\nB", 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        FontPtr font = Load(c.codePage);
        cBufferPtr target = MakeTarget(60, 20, kPaper);
        ASSERT_TRUE(font->DrawText(target.get(), 3, 2, c.text, 5));
        cImage image(60, 20);
        image.Stamp(3, 2, false, 'A');
        image.Stamp(12, 2, true, c.index);
        image.Stamp(30, 2, false, 'B');
        ExpectImage(target.get(), image);
        EXPECT_EQ(font->GetTextWidth(c.text, 5), 9 + 18 + 9 + 9) << "the new line counts as a character";
    }
}

TEST_F(BitmapFont, ClippingAndTheTargetEdges)
{
    FontPtr font = Load(932);
    // A glyph wholly inside the clip is drawn; the pen moves for every one.
    cBufferPtr target = MakeTarget(60, 20, kPaper);
    const cKXRect clip{5, 0, 30, 20};
    ASSERT_TRUE(font->DrawTextClipped(target.get(), 0, 2, "ABCD", 4, &clip));
    cImage image(60, 20);
    image.Stamp(9, 2, false, 'B');
    image.Stamp(18, 2, false, 'C');
    ExpectImage(target.get(), image);

    // Without a left edge a double-byte glyph skips the test.
    cBufferPtr open = MakeTarget(60, 20, kPaper);
    const cKXRect narrow{-kKXFontNoClip, 0, 5, 3};
    ASSERT_TRUE(font->DrawTextClipped(open.get(), 0, 2, "\x82\xA0" "A", 3, &narrow));
    cImage openImage(60, 20);
    openImage.Stamp(0, 2, true, 283);
    ExpectImage(open.get(), openImage);

    // Left of or above the target nothing of the glyph is drawn; past the
    // right and the bottom the part inside is.
    cBufferPtr edges = MakeTarget(20, 12, kPaper);
    ASSERT_TRUE(font->DrawText(edges.get(), -2, 0, "A", 1));
    ASSERT_TRUE(font->DrawText(edges.get(), 4, -1, "B", 1));
    ASSERT_TRUE(font->DrawText(edges.get(), 15, 3, "C", 1));
    cImage edgeImage(20, 12);
    edgeImage.Stamp(15, 3, false, 'C');
    ExpectImage(edges.get(), edgeImage);
}

TEST_F(BitmapFont, ThaiGlyphsCutAtTheTargetEdges)
{
    FontPtr font = Load(874);
    cBufferPtr target = MakeTarget(20, 12, kPaper);
    ASSERT_TRUE(font->BeginDraw(target.get()));
    EXPECT_TRUE(font->DrawGlyph(target.get(), -2, -1, 'A'));
    font->EndDraw(target.get());
    cImage image(20, 12);
    image.Stamp(-2, -1, false, 'A', true, KXThaiWidth('A') + 1);
    ExpectImage(target.get(), image);
}

// A buffer whose bounding rectangle is larger than its pixels (as the
// screen of the graphics system can be), drawing through SetPixel: it has no
// pixel memory, though it answers a pitch (as an unlocked pixel buffer
// does), so a row pointer formed from its null bits would be caught by the
// sanitizers.
class cRecordingBuffer : public cKXBuffer {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool Lock(uint32_t) override { return true; }
    bool Unlock(uint32_t) override { return true; }
    uint32_t GetWidth() override { return 10; }
    uint32_t GetHeight() override { return 8; }
    uint32_t GetPitch() override { return 24; }
    const cKXRect* GetRectPtr() override { return &mScreen; }
    void SetPixel(int32_t x, int32_t y, uint32_t) override
    {
        ++mCalls;
        if (x < 0 || y < 0 || x >= 10 || y >= 8)
            ++mOutside;
    }
    cKXRect mScreen{0, 0, 800, 600};
    int mCalls = 0;
    int mOutside = 0;
};

TEST_F(BitmapFont, DrawingStaysInsideTheBuffersOwnSize)
{
    for (uint32_t codePage : {932u, 874u}) {
        for (uint32_t style : {0u, kKXFontShadow | kKXFontUnderline}) {
            FontPtr font = Styled(style, codePage);
            cRecordingBuffer buffer;
            ASSERT_TRUE(font->DrawText(&buffer, 4, 3, "ABC\x82\xA0", 5));
            EXPECT_GT(buffer.mCalls, 0);
            EXPECT_EQ(buffer.mOutside, 0) << codePage << " " << style;
        }
    }
}

TEST_F(BitmapFont, ShadowAndUnderline)
{
    FontPtr font = Styled(kKXFontShadow | kKXFontUnderline);
    EXPECT_EQ(font->GetCharWidth('A'), 9);
    EXPECT_EQ(font->GetCharAdvance('A'), 10);
    EXPECT_EQ(font->GetCharHeight('A'), 16);
    EXPECT_EQ(font->GetSize(), 12) << "the request's size";
    cBufferPtr target = MakeTarget(20, 20, kPaper);
    ASSERT_TRUE(font->DrawText(target.get(), 2, 0, "A", 1));
    cImage image(20, 20);
    // Each glyph pixel also sets below and below right to 0, and a later
    // glyph pixel wins.
    for (int32_t r = 0; r < 12; ++r) {
        for (int32_t k = 0; k < 8; ++k) {
            if (!SingleInk('A', k, r))
                continue;
            image.Set(2 + k, 1 + r, kInk);
            image.Set(2 + k, 2 + r, 0);
            image.Set(3 + k, 2 + r, 0);
        }
    }
    // The underline row lies at the size + 1, the glyph's width long.
    for (int32_t k = 0; k < 9; ++k)
        image.Set(2 + k, 13, kInk);
    ExpectImage(target.get(), image);
}

TEST_F(BitmapFont, Mnemonics)
{
    FontPtr font = Load(932);
    struct Case {
        const char* text;
        std::vector<std::pair<int32_t, uint32_t>> glyphs;  // x, glyph
    };
    const Case cases[] = {
        {"&&A", {{0, '&'}, {9, 'A'}}},
        {"&AB", {{0, '_'}, {0, 'A'}, {9, 'B'}}},
        {"A&B\nC", {{0, 'A'}, {9, '_'}, {9, 'B'}, {18, 'C'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cBufferPtr target = MakeTarget(40, 16, kPaper);
        ASSERT_TRUE(target->Lock(kKXLockPixels));
        EXPECT_TRUE(font->DrawTextMnemonic(target.get(), 0, 0, c.text, static_cast<uint32_t>(strlen(c.text))));
        target->Unlock(kKXLockPixels);
        cImage image(40, 16);
        for (auto [x, g] : c.glyphs)
            image.Stamp(x, 0, false, g);
        ExpectImage(target.get(), image);
    }
}

TEST_F(BitmapFont, Measuring)
{
    FontPtr font = Load(932);
    EXPECT_EQ(font->GetTextWidth("A\x82\xA0" "B", 4), 36);
    EXPECT_EQ(font->GetTextWidth("A\x82", 2), 9) << "a lead byte without its trail byte";
    EXPECT_EQ(font->GetTextWidth("A\0B", 3), 9);
    cKXRect r;
    font->GetTextRect("A\x82\xA0", 3, &r);
    EXPECT_EQ(r, (cKXRect{0, 0, 27, 15}));
    uint32_t n = 0;
    EXPECT_EQ(font->GetTrimmedWidth("A\x82\xA0  ", 5, &n), 27);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(font->GetTrimmedWidth("   ", 3, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(font->CharLength("\x82\xA0", 2), 2u);
    EXPECT_EQ(font->CharLength("\x82", 1), 1u) << "never past the length";
    EXPECT_EQ(font->CharLength("", 1), 0u);
    EXPECT_EQ(font->CharLength("A", 1), 1u);
    // Whole characters that fit; one that runs past is taken off.
    EXPECT_EQ(font->CountFitChars("AB\x82\xA0" "C", 5, 18), 2u);
    EXPECT_EQ(font->CountFitChars("AB\x82\xA0" "C", 5, 30), 2u);
    EXPECT_EQ(font->CountFitChars("AB\x82\xA0" "C", 5, 36), 4u);
    EXPECT_EQ(font->CountFitChars("AB\x82\xA0" "C", 5, 100), 5u);
    EXPECT_EQ(font->CountFitChars("A\x82", 2, 100), 1u) << "the lead byte would run past the length";
    EXPECT_EQ(font->CountFitChars("AB", 2, 0), 0u);
}

TEST_F(BitmapFont, LockFailureAndNoGlyphs)
{
    FontPtr font = Load(932);
    cKXBufferW95* bare = new cKXBufferW95();  // no surfaces: its pixels cannot be locked
    bare->AddRef();
    EXPECT_FALSE(font->DrawTextClipped(bare, 0, 0, "A", 1, &kKXFontUnclipped));
    EXPECT_FALSE(font->DrawWrapped(bare, &kKXFontUnclipped, "A", 1));
    EXPECT_FALSE(font->BeginDraw(bare));
    bare->Release();

    cBitmapFontFile empty = MakeFile(932);
    empty.present = 0;
    FontPtr blank(new cKXBitmapFont(cWQString(Write("blank.fon", empty)), true));
    ASSERT_TRUE(blank->Init());
    EXPECT_EQ(blank->GlyphPointer('A', false), nullptr);
    EXPECT_FALSE(blank->GlyphPixel(nullptr, false, 0, 1));
    cBufferPtr target = MakeTarget(20, 20, kPaper);
    ASSERT_TRUE(blank->DrawText(target.get(), 0, 0, "A\x82\xA0", 3));
    ExpectImage(target.get(), cImage(20, 20));
}

TEST_F(BitmapFont, GlyphPixels)
{
    FontPtr font = Load(932);
    const uint8_t* a = font->GlyphPointer('A', false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(font->GlyphPointer('B', false), a + 13);
    EXPECT_EQ(font->GlyphPointer(0x82A0, true), a - 'A' * 13 + 256 * 13 + 283 * 28);
    for (int32_t r = 0; r < 16; ++r) {
        for (int32_t k = -1; k < 10; ++k) {
            const bool inside = r >= 1 && r < 13 && k >= 0 && k < 8;
            EXPECT_EQ(font->GlyphPixel(a, false, k, r), inside && SingleInk('A', k, r - 1)) << k << "," << r;
        }
    }
}

// ---------------------------------------------------------------------------
// Thai.

TEST(ThaiText, Classes)
{
    const std::pair<uint8_t, uint8_t> cases[] = {
        {0x00, 1}, {0x41, 1}, {0xA0, 1}, {0xA1, 2}, {0xC3, 2}, {0xC4, 4}, {0xC5, 2}, {0xC6, 4}, {0xC7, 2},
        {0xCE, 2}, {0xCF, 1}, {0xD0, 4}, {0xD1, 6}, {0xD2, 4}, {0xD3, 10}, {0xD4, 6}, {0xD7, 6}, {0xD8, 5},
        {0xD9, 5}, {0xDA, 9}, {0xDB, 1}, {0xDF, 1}, {0xE0, 3}, {0xE4, 3}, {0xE5, 4}, {0xE6, 1}, {0xE7, 8},
        {0xE8, 7}, {0xEB, 7}, {0xEC, 11}, {0xED, 8}, {0xEE, 8}, {0xEF, 1}, {0xFF, 1},
    };
    for (auto [byte, cls] : cases) {
        EXPECT_EQ(KXThaiClass(byte), cls) << std::hex << int(byte);
        EXPECT_EQ(KXThaiIsMark(byte), (cls >= 5 && cls <= 9) || cls == 11) << std::hex << int(byte);
    }
    // Spot checks of the two tables and where they differ.
    EXPECT_EQ(KXThaiWidth(0x00), 12);
    EXPECT_EQ(KXThaiWidth(0x41), 5);
    EXPECT_EQ(KXThaiWidth(0x9F), 10);
    EXPECT_EQ(KXThaiWidth(0xB3), 12);
    EXPECT_EQ(KXThaiWidth(0xFE), 9);
    EXPECT_EQ(KXThaiAttachment(0x41), 5);
    EXPECT_EQ(KXThaiAttachment(0x22), 5);
    EXPECT_EQ(KXThaiWidth(0x22), 3);
    EXPECT_EQ(KXThaiAttachment(0xA1), 7);
    EXPECT_EQ(KXThaiAttachment(0xE8), 0);
    EXPECT_EQ(KXThaiWidth(0xE8), 1);
    int differences = 0;
    for (int b = 0; b < 256; ++b)
        differences += KXThaiWidth(static_cast<uint8_t>(b)) != KXThaiAttachment(static_cast<uint8_t>(b));
    EXPECT_LE(differences, 63);
    EXPECT_GE(differences, 55);
}

TEST(ThaiText, Clusters)
{
    struct Case {
        const char* text;
        uint32_t length;
        uint32_t count;
        int32_t width;
        std::vector<uint8_t> glyphs;
        std::vector<int8_t> x;
        std::vector<int8_t> y;
    };
    const Case cases[] = {
        {"\xA1\xD8\xE8", 3, 3, 8, {0xA1, 0xD8, 0xE8}, {0, 5, 7}, {1, 1, 4}},
        {"\xAD\xD8", 2, 2, 10, {0x9F, 0xD8}, {0, 7, 0}, {1, 1, 0}},
        {"\xA1\xE8", 2, 2, 8, {0xA1, 0xE8}, {0, 7, 0}, {1, 4, 0}},
        {"\xA1\xE8\xD3", 3, 3, 17, {0xA1, 0xE8, 0xD3}, {0, 7, 6}, {1, 1, 1}},
        {"\xA1\xD4\xE8", 3, 3, 8, {0xA1, 0xD4, 0xE8}, {0, 1, 7}, {1, 1, 1}},
        {"\xA1\xD8\xED", 3, 3, 9, {0xA1, 0xD8, 0xED}, {0, 5, 6}, {1, 1, 1}},
        {"\xA1\xA2", 2, 1, 8, {0xA1}, {0}, {1}},
        {"\xE0\xA1", 2, 1, 3, {0xE0}, {0}, {1}},
        {"\xA1\xD8\xE8", 1, 1, 8, {0xA1}, {0}, {1}},
        {"", 0, 0, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        cKXThaiCluster cluster;
        KXThaiComposeCluster(cluster, c.text, c.length);
        EXPECT_EQ(cluster.count, c.count);
        EXPECT_EQ(cluster.width, c.width);
        for (size_t i = 0; i < c.glyphs.size(); ++i) {
            EXPECT_EQ(cluster.glyphs[i], c.glyphs[i]) << i;
            EXPECT_EQ(cluster.xOffsets[i], c.x[i]) << i;
            EXPECT_EQ(cluster.yOffsets[i], c.y[i]) << i;
        }
    }
}

class ThaiFont : public BitmapFont {};

TEST_F(ThaiFont, MarksCentreOverTheCharacterBefore)
{
    FontPtr font = Load(874);
    EXPECT_EQ(font->GetCharWidth(0xA1), 9);
    EXPECT_EQ(font->GetCharWidth(0xE8), 2);
    EXPECT_EQ(font->GetCharWidth(0x100), 0);
    EXPECT_EQ(font->GetCharHeight(0xA1), 15);
    cBufferPtr target = MakeTarget(30, 16, kPaper);
    ASSERT_TRUE(font->BeginDraw(target.get()));
    EXPECT_TRUE(font->DrawGlyph(target.get(), 10, 0, 0xA1));
    EXPECT_TRUE(font->DrawGlyph(target.get(), 19, 0, 0xE8));  // at 19 - (9 + 2) / 2 = 14
    font->EndDraw(target.get());
    cImage image(30, 16);
    image.Stamp(10, 0, false, 0xA1, true, 9);
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t k = 0; k < 2; ++k)
            if (SingleInk(0xE8, k, r))
                image.Set(14 + k, 1 + r, kInk);  // a glyph two pixels wide
    ExpectImage(target.get(), image);
    EXPECT_EQ(font->DrawGlyphAt(target.get(), 0, 0, 0xE8), 0) << "a mark has no width of its own";
    EXPECT_EQ(font->DrawGlyphAt(target.get(), 0, 0, 0xA1), 9);
}

TEST_F(ThaiFont, ClustersDrawAndMeasure)
{
    FontPtr font = Load(874);
    // Consonant, below vowel and tone mark: one cluster of width 8.
    EXPECT_EQ(font->GetTextWidth("\xA1\xD8\xE8", 3), 8);
    EXPECT_EQ(font->GetTextWidth("\xA1\xD8\xE8\xA1", 4), 8 + 1 + 8);
    EXPECT_EQ(font->GetTextWidth("\xA1 \xA1", 3), 8 + 1 + 5 + 8) << "a space adds no extra pixel";
    // An underscore is a character like any other (6 wide), measured and
    // drawn.
    EXPECT_EQ(font->GetTextWidth("\xA1_\xA1", 3), 8 + 1 + 5 + 1 + 8);
    cKXRect r;
    font->GetTextRect("\xA1_\xA1", 3, &r);
    EXPECT_EQ(r.right, 8 + 1 + 5 + 1 + 8);
    uint32_t n = 0;
    EXPECT_EQ(font->GetTrimmedWidth("\xA1\xA1  ", 4, &n), 17);
    EXPECT_EQ(n, 2u);

    cBufferPtr target = MakeTarget(40, 20, kPaper);
    ASSERT_TRUE(font->DrawText(target.get(), 2, 0, "\xA1\xD8\xE8\xBB\xD8", 5));
    cImage image(40, 20);
    auto stamp = [&](int32_t x, int32_t y, uint8_t g) {
        const int32_t w = KXThaiWidth(g) + 1;
        for (int32_t row = 0; row < 12; ++row)
            for (int32_t k = 0; k < std::min(w, 8); ++k)
                if (SingleInk(g, k, row))
                    image.Set(x + k, y + 1 + row, kInk);
    };
    stamp(2, 1, 0xA1);
    stamp(2 + 5, 1, 0xD8);
    stamp(2 + 7, 4, 0xE8);
    // Second cluster at 2 + 8 + 1; a vowel below 0xBB moves 3 right.
    const int32_t second = 11;
    cKXThaiCluster bb;
    KXThaiComposeCluster(bb, "\xBB\xD8", 2);
    stamp(second, 1, 0xBB);
    stamp(second + bb.xOffsets[1] + 3, 1, 0xD8);
    ExpectImage(target.get(), image);

    cBufferPtr underscores = MakeTarget(20, 20, kPaper);
    EXPECT_TRUE(font->DrawText(underscores.get(), 0, 0, "__", 2));
    cImage lines(20, 20);
    for (int32_t x0 : {0, 6})
        for (int32_t row = 0; row < 12; ++row)
            for (int32_t k = 0; k < 6; ++k)
                if (SingleInk('_', k, row))
                    lines.Set(x0 + k, 2 + row, kInk);  // a cluster sits a row down
    ExpectImage(underscores.get(), lines);
    cBufferPtr blank = MakeTarget(10, 10, kPaper);
    const cKXRect narrow{0, 0, 4, 15};
    EXPECT_FALSE(font->DrawTextClipped(blank.get(), 0, 0, "\xA1", 1, &narrow)) << "outside the clip";
}

TEST_F(ThaiFont, BreakUnitsEndAfterSpacesAndBeforeControls)
{
    FontPtr font = Load(874);
    const std::pair<const char*, uint32_t> cases[] = {
        {"ab cd", 3}, {"ab-cd", 3}, {"ab\x01" "c", 2}, {"\x01" "ab", 1}, {"abc", 3}, {"ab\ncd", 2}, {"\xA1\xA2 ", 3},
    };
    for (auto [text, unit] : cases)
        EXPECT_EQ(font->NextBreakUnit(text, static_cast<uint32_t>(strlen(text))), unit) << text;
    EXPECT_EQ(font->NextBreakUnit("abc", 2), 2u);
    EXPECT_EQ(font->NextBreakUnit("abc", 0), 0u);
    EXPECT_EQ(font->CharLength("abcdef", 6), 3u) << "a Thai character is a unit of at most 3 bytes";
    EXPECT_EQ(font->CharLength("abcdef", 2), 2u);
}

// ---------------------------------------------------------------------------

TEST_F(BitmapFont, MalformedFilesAreRefused)
{
    // The writer's file itself loads.
    ASSERT_NE(Load(932), nullptr);
    const std::filesystem::path folder = std::filesystem::path(TRAVONEL_FIXTURES) / "malformed";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".fon")
            continue;
        ++seen;
        SCOPED_TRACE(entry.path().filename().string());
        FontPtr font(new cKXBitmapFont(cWQString(plat::HostToWindowsPath(entry.path().string())), true));
        EXPECT_FALSE(font->Init());
        EXPECT_FALSE(font->IsLoaded());
        EXPECT_EQ(font->GlyphPointer('A', false), nullptr);
    }
    EXPECT_GE(seen, 16);
    // Every cut of a good file is refused.
    const std::string whole = WriteBitmapFontFile(MakeFile(932, 2));
    for (size_t n = 0; n < whole.size(); n += 53) {
        mFolder.Write("cut.fon", whole.substr(0, n));
        FontPtr font(new cKXBitmapFont(cWQString(mFolder.Windows("cut.fon")), true));
        ASSERT_FALSE(font->Init()) << n;
    }
}

}  // namespace
