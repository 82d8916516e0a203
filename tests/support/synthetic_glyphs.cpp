/*
 * Serves glyph fonts from a test's own cSyntheticFace. The cSyntheticGlyphs constructor stores the
 * face in gFace and registers Create, and the fonts Create makes read widths, ABC widths and
 * pictures straight from that face. Changes to the face therefore show in fonts already made, and
 * the face must outlive them.
 */
#include "tests/support/synthetic_glyphs.h"

namespace travonel_test {

namespace {

cSyntheticFace* gFace = nullptr;

class cSyntheticFont : public plat::GlyphFont {
public:
    explicit cSyntheticFont(cSyntheticFace& face) : mFace(face) {}
    const plat::GlyphTextMetrics& GetTextMetrics() const override { return mFace.metrics; }
    bool GetCharWidths(uint32_t first, uint32_t last, int32_t* out) override
    {
        // The 256 bound keeps the index inside the table: a request for 250 to 300 writes six
        // entries and leaves the rest of out alone.
        for (uint32_t c = first; c <= last && c < 256; ++c)
            *out++ = mFace.widths[c];
        return true;
    }
    bool GetCharABCWidths(uint32_t first, uint32_t last, plat::GlyphABCWidth* out) override
    {
        for (uint32_t c = first; c <= last && c < 256; ++c)
            *out++ = mFace.abc[c];
        return true;
    }
    bool DrawChar(uint8_t code, plat::GlyphCell& cell) override
    {
        if (mFace.failDraw)
            return false;
        cell.Clear();
        if (!mFace.inked)
            return true;
        for (int32_t y = 0; y < cell.Height(); ++y) {
            for (int32_t x = 0; x < cell.Width(); ++x) {
                if (mFace.inked(code, x, y))
                    cell.Ink(x, y);
            }
        }
        return true;
    }

private:
    cSyntheticFace& mFace;
};

std::unique_ptr<plat::GlyphFont> Create(const plat::GlyphFontSpec& spec)
{
    if (gFace == nullptr)
        return nullptr;
    // Recorded before failCreate is read, so refused requests are listed too.
    gFace->requests.push_back(spec);
    if (gFace->failCreate)
        return nullptr;
    return std::make_unique<cSyntheticFont>(*gFace);
}

}  // namespace

void cSyntheticFace::SetAllWidths(int32_t w)
{
    widths.fill(w);
    abc.fill(plat::GlyphABCWidth{0, static_cast<uint32_t>(w), 0});
}

cSyntheticGlyphs::cSyntheticGlyphs(cSyntheticFace& face)
{
    gFace = &face;
    plat::SetGlyphFontFactory(&Create);
}

cSyntheticGlyphs::~cSyntheticGlyphs()
{
    plat::SetGlyphFontFactory(nullptr);
    gFace = nullptr;
}

}  // namespace travonel_test
