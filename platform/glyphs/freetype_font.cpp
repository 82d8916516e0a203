// The FreeType glyph source: monochrome, unhinted, 72 dpi, keeping the
// marks of letters (mono_render.h).

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_DRIVER_H
#include FT_LCD_FILTER_H
#include FT_MODULE_H

#include <algorithm>
#include <array>

#include "platform/glyphs/freetype_shared.h"
#include "platform/glyphs/glyphs.h"
#include "platform/glyphs/mono_render.h"
#include "platform/locale/code_page.h"

namespace plat {

namespace {

// Every property that the environment (FREETYPE_PROPERTIES) or the build's
// defaults could set differently is set here; a property a build does not
// know is left, as it cannot act there either.
void PinFreeTypeProperties(FT_Library library)
{
    // The values are read through the pointers during each call, so locals are enough.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(library, "truetype", "interpreter-version", &interpreter);
    FT_UInt engine = FT_HINTING_ADOBE;
    FT_Bool noDarkening = 1;
    for (const char* module : {"cff", "type1", "t1cid"}) {
        FT_Property_Set(library, module, "hinting-engine", &engine);
        FT_Property_Set(library, module, "no-stem-darkening", &noDarkening);
    }
    FT_Property_Set(library, "autofitter", "no-stem-darkening", &noDarkening);
    FT_Library_SetLcdFilter(library, FT_LCD_FILTER_NONE);
}

}  // namespace

FT_Library FreeTypeLibrary()
{
    // Made once for all callers. A failed start is kept as null and not tried again.
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        // Must follow FT_Init_FreeType, which applies the environment's properties itself; setting
        // ours afterwards overrides them.
        PinFreeTypeProperties(l);
        return l;
    }();
    return library;
}

namespace {

// The slant of a synthetic italic (about 12 degrees), 16.16.
constexpr FT_Fixed kObliqueShear = 0x0366A;

// a * b / c rounded to nearest, for non-negative a, b and positive c.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c)
{
    // Doubling both sides allows half of an odd divisor to be added exactly: 5 * 1 / 2 gives 12 /
    // 4 = 3, and 7 * 1 / 3 gives 17 / 6 = 2.
    return (a * b * 2 + c) / (c * 2);
}

// A font whose 256 characters are all rendered in Open and kept as bitmaps. Widths and drawing
// afterwards read only that table and the metrics, so the object is usable only once Open has
// returned true.
class cFreeTypeGlyphFont : public GlyphFont {
public:
    ~cFreeTypeGlyphFont() override
    {
        if (mFace != nullptr)
            FT_Done_Face(mFace);
    }

    bool Open(const GlyphFontSpec& spec)
    {
        FT_Library library = FreeTypeLibrary();
        if (library == nullptr)
            return false;
        GlyphFaceFile file;
        const bool bold = spec.weight >= 600;
        if (!FindFaceFile(spec.face, spec.weight, spec.italic, file))
            return false;
        if (FT_New_Face(library, file.path.c_str(), file.index, &mFace) != 0) {
            // Keeps the destructor from closing a face that was never opened. The later failures
            // leave mFace set, and the destructor closes it.
            mFace = nullptr;
            return false;
        }
        if (!FT_IS_SCALABLE(mFace))
            return false;
        if (FT_Select_Charmap(mFace, FT_ENCODING_UNICODE) != 0) {
            // Symbol fonts often have no Unicode map, only one of their own; Load then looks
            // characters up by byte.
            if (FT_Select_Charmap(mFace, FT_ENCODING_MS_SYMBOL) != 0)
                return false;
            mSymbol = true;
        }
        // A style is made up only when it was asked for and the file found does not have it
        // already.
        mSyntheticBold = bold && !file.bold;
        mSyntheticItalic = spec.italic && !file.italic;
        mUnderline = spec.underline;
        mStrikeOut = spec.strikeOut;

        // The cell is the Windows ascent plus descent of the face; the em
        // size follows from the cell height asked for.
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_OS2));
        int64_t ascentUnits = 0;
        int64_t descentUnits = 0;
        // FreeType marks a missing OS/2 table with version 0xFFFF. Both Windows values count away
        // from the baseline, whereas the face's descender is normally negative and has its sign
        // turned below.
        if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        } else {
            ascentUnits = mFace->ascender;
            descentUnits = -static_cast<int64_t>(mFace->descender);
        }
        const int64_t em = mFace->units_per_EM > 0 ? mFace->units_per_EM : 2048;
        int64_t cellUnits = ascentUnits + descentUnits;
        if (cellUnits <= 0 || ascentUnits < 0 || descentUnits < 0) {
            // Unusable metrics are replaced by a cell of one em, split four to one: an em of 2048
            // gives 1638 above the baseline and 410 below.
            ascentUnits = em * 4 / 5;
            descentUnits = em - ascentUnits;
            cellUnits = em;
        }
        int64_t height = spec.height;
        // A negative height gives the em instead of the cell, as in Windows font requests. With a
        // cell of 2288 units and an em of 2048, -16 becomes a cell of 18 pixels.
        if (height < 0)
            height = std::max<int64_t>(1, MulDivRound(-height, cellUnits, em));
        if (height == 0)
            height = kGlyphDefaultHeight;
        height = std::min<int64_t>(height, 2048);
        // In 1/64 pixel and at least one pixel. The 18-pixel cell above gives 1152 * 2048 / 2288 =
        // 1031, about 16.1 pixels; at 72 dpi a point is a pixel, so the size passes straight
        // through.
        const int64_t emPixels64 = std::max<int64_t>(64, MulDivRound(height * 64, em, cellUnits));
        if (FT_Set_Char_Size(mFace, 0, static_cast<FT_F26Dot6>(emPixels64), 72, 72) != 0)
            return false;
        mMetrics.height = static_cast<int32_t>(height);
        mMetrics.ascent = static_cast<int32_t>(MulDivRound(ascentUnits, height, cellUnits));
        // Taken as the remainder, not rounded separately, so that ascent and descent always add up
        // to the height.
        mMetrics.descent = mMetrics.height - mMetrics.ascent;
        // ScaleSigned divides by this and multiplies by the height, so both must be set before the
        // first call below.
        mCellUnits = cellUnits;

        // Underline and strike-out rows in whole pixels.
        int64_t underlinePos = mFace->underline_position;
        int64_t underlineSize = mFace->underline_thickness;
        if (underlineSize <= 0) {
            underlinePos = -em / 10;
            underlineSize = em / 14;
        }
        int64_t strikePos = em / 4;
        int64_t strikeSize = underlineSize;
        if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            strikePos = os2->yStrikeoutPosition;
            strikeSize = os2->yStrikeoutSize;
        }
        // Font positions count upwards from the baseline and cell rows downwards, hence the
        // subtraction: an ascent of 15 and a scaled position of -2 put the line at row 17.
        mUnderlineTop = mMetrics.ascent - ScaleSigned(underlinePos);
        mUnderlineRows = std::max<int32_t>(1, ScaleSigned(underlineSize));
        mStrikeTop = mMetrics.ascent - ScaleSigned(strikePos);
        mStrikeRows = std::max<int32_t>(1, ScaleSigned(strikeSize));

        // The glyph codes are bytes of the code page the program runs in now.
        const uint32_t codePage = GetProcessCodePage();
        int32_t widest = 1;
        // The page is read once, so a later change of the process code page does not alter this
        // font. One character that fails to load or render fails the whole font.
        for (uint32_t code = 0; code < 256; ++code) {
            if (!Load(static_cast<uint8_t>(code), GlyphCodeToUnicode(static_cast<uint8_t>(code), codePage)))
                return false;
            widest = std::max(widest, mGlyphs[code].advance);
        }
        mMetrics.maxCharWidth = widest;
        // The fall-back needs the advance of 'x', so this has to come after the loading loop.
        if (os2 != nullptr && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
            mMetrics.averageCharWidth = ScaleSigned(os2->xAvgCharWidth);
        else
            mMetrics.averageCharWidth = mGlyphs['x'].advance;
        return true;
    }

    const GlyphTextMetrics& GetTextMetrics() const override { return mMetrics; }

    bool GetCharWidths(uint32_t first, uint32_t last, int32_t* out) override
    {
        // The limit of 255 keeps the index inside the table; out must have room for last - first +
        // 1 entries.
        if (out == nullptr || first > last || last > 255)
            return false;
        for (uint32_t c = first; c <= last; ++c)
            *out++ = mGlyphs[c].advance;
        return true;
    }

    bool GetCharABCWidths(uint32_t first, uint32_t last, GlyphABCWidth* out) override
    {
        if (out == nullptr || first > last || last > 255)
            return false;
        for (uint32_t c = first; c <= last; ++c) {
            const Glyph& g = mGlyphs[c];
            GlyphABCWidth& abc = *out++;
            abc.a = g.left;
            abc.b = static_cast<uint32_t>(g.width);
            // The three parts add up to the advance: 10 with left 1 and width 8 leaves 1. The
            // result is negative when the ink reaches past the advance.
            abc.c = g.advance - g.left - g.width;
        }
        return true;
    }

    // Draws into a cell the caller has sized; ink outside it is dropped by the cell, not wrapped
    // into another row.
    bool DrawChar(uint8_t code, GlyphCell& cell) override
    {
        cell.Clear();
        const Glyph& g = mGlyphs[code];
        const int32_t top = mMetrics.ascent - g.top;
        for (int32_t row = 0; row < g.rows; ++row) {
            const uint8_t* bits = g.bits.data() + static_cast<size_t>(row) * g.stride;
            for (int32_t col = 0; col < g.width; ++col) {
                if ((bits[col / 8] >> (7 - col % 8)) & 1)
                    cell.Ink(g.left + col, top + row);
            }
        }
        if (mUnderline) {
            // Lines run over the full advance, not just the ink, so they join up between
            // neighbouring characters and under spaces.
            for (int32_t r = 0; r < mUnderlineRows; ++r)
                cell.InkRow(mUnderlineTop + r, 0, g.advance);
        }
        if (mStrikeOut) {
            for (int32_t r = 0; r < mStrikeRows; ++r)
                cell.InkRow(mStrikeTop + r, 0, g.advance);
        }
        return true;
    }

private:
    struct Glyph {
        int32_t advance = 0;
        int32_t left = 0;   // first column right of the origin
        int32_t top = 0;    // rows above the baseline
        int32_t width = 0;
        int32_t rows = 0;
        uint32_t stride = 0;
        std::vector<uint8_t> bits;
    };

    // Font units to whole pixels of the cell, rounded to nearest.
    int32_t ScaleSigned(int64_t units) const
    {
        // The magnitude is rounded and the sign put back, since MulDivRound takes no negative
        // values; -2.5 thus becomes -3, just as 2.5 becomes 3.
        const int64_t magnitude = MulDivRound(units < 0 ? -units : units, mMetrics.height, mCellUnits);
        return static_cast<int32_t>(units < 0 ? -magnitude : magnitude);
    }

    bool Load(uint8_t code, uint32_t unicode)
    {
        Glyph& g = mGlyphs[code];
        // A symbol face is indexed by the byte itself, whatever the page.
        FT_UInt index = 0;
        // Symbol maps place their characters from 0xF000 on. When nothing is found the index stays
        // 0, the face's missing-character glyph, which is drawn and is not an error.
        if (mSymbol)
            index = FT_Get_Char_Index(mFace, 0xF000 + code);
        else if (unicode != 0)
            index = FT_Get_Char_Index(mFace, unicode);
        if (FT_Load_Glyph(mFace, index, kFreeTypeLoadFlags) != 0)
            return false;
        FT_GlyphSlot slot = mFace->glyph;
        FT_Pos advance = slot->advance.x;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (mSyntheticBold) {
                // 64 is one pixel in 26.6 units. The outline grows in x only, and the advance
                // grows with it so that letters keep their spacing.
                FT_Outline_EmboldenXY(&slot->outline, 64, 0);
                advance += 64;
            }
            if (mSyntheticItalic) {
                // Moves each point right by about 0.21 of its height: 10 pixels above the baseline
                // shifts 2.1 pixels, and the baseline stays put. The advance is left alone.
                FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        if (!RenderMonoKeepingMarks(FreeTypeLibrary(), slot, mPicture, mScratch))
            return false;
        // Rounds 26.6 to whole pixels: 672 (10.5) gives 11 and 650 gives 10. A negative advance
        // becomes 0.
        g.advance = static_cast<int32_t>(std::max<FT_Pos>(0, (advance + 32) >> 6));
        g.left = mPicture.left;
        g.top = mPicture.top;
        g.width = mPicture.width;
        g.rows = mPicture.rows;
        g.stride = mPicture.stride;
        // A copy, because the next character is rendered into the same picture.
        g.bits = mPicture.bits;
        return true;
    }

    FT_Face mFace = nullptr;
    bool mSymbol = false;
    bool mSyntheticBold = false;
    bool mSyntheticItalic = false;
    bool mUnderline = false;
    bool mStrikeOut = false;
    GlyphTextMetrics mMetrics;
    // Starts at 1 so that ScaleSigned has a non-zero divisor from the beginning.
    int64_t mCellUnits = 1;
    int32_t mUnderlineTop = 0;
    int32_t mUnderlineRows = 1;
    int32_t mStrikeTop = 0;
    int32_t mStrikeRows = 1;
    std::array<Glyph, 256> mGlyphs;
    MonoGlyphPicture mPicture;
    MonoRenderScratch mScratch;
};

}  // namespace

std::unique_ptr<GlyphFont> CreateFreeTypeGlyphFont(const GlyphFontSpec& spec)
{
    auto font = std::make_unique<cFreeTypeGlyphFont>();
    // On failure the half-opened font is destroyed here, which also closes its face.
    if (!font->Open(spec))
        return nullptr;
    return font;
}

}  // namespace plat
