/*
 * Opens one face of a font file at a fixed pixel size and turns single code points into 1-bit
 * pictures with an advance and a position. Open makes the checks that can fail, so Has and Draw
 * use the face without testing it. Draw looks up the glyph, loads its outline into the slot that
 * belongs to the face, scales it in x if asked, has it rendered and copies the bits into the
 * caller's cell. Each Draw therefore overwrites the outline the last one loaded.
 */
#include "platform/glyphs/code_point_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>

#include "platform/glyphs/freetype_shared.h"
#include "platform/glyphs/mono_render.h"

namespace plat {

struct CodePointFace::Face {
    FT_Face face = nullptr;
};

CodePointFace::~CodePointFace()
{
    if (mFace != nullptr && mFace->face != nullptr)
        FT_Done_Face(mFace->face);
    delete mFace;
}

std::unique_ptr<CodePointFace> CodePointFace::Open(const std::string& path, int32_t index, int32_t emPixels)
{
    FT_Library library = FreeTypeLibrary();
    if (library == nullptr || emPixels <= 0 || emPixels > 1024)
        return nullptr;
    std::unique_ptr<CodePointFace> out(new CodePointFace());
    out->mFace = new Face();
    if (FT_New_Face(library, path.c_str(), index, &out->mFace->face) != 0) {
        // The destructor runs on this early return and calls FT_Done_Face for a non-null face
        // only.
        out->mFace->face = nullptr;
        return nullptr;
    }
    FT_Face face = out->mFace->face;
    if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels)) != 0)
        return nullptr;
    out->mEm = emPixels;
    return out;
}

bool CodePointFace::Has(uint32_t codePoint) const
{
    return FT_Get_Char_Index(mFace->face, codePoint) != 0;
}

bool CodePointFace::Draw(uint32_t codePoint, CodePointGlyph& out, uint32_t squeeze) const
{
    out = CodePointGlyph();
    FT_Face face = mFace->face;
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0 || squeeze == 0 || squeeze > kCodePointWidest || FT_Load_Glyph(face, index, kFreeTypeLoadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    FT_Pos advance = slot->advance.x;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    if (squeeze != kCodePointUnsqueezed) {
        // Only x is scaled, and the advance must follow: a squeeze of 0x8000 turns an advance of
        // 640 (10 pixels in 26.6) into 320, or 5 pixels.
        FT_Matrix narrow{static_cast<FT_Fixed>(squeeze), 0, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &narrow);
        advance = static_cast<FT_Pos>((static_cast<int64_t>(advance) * squeeze + 0x8000) >> 16);
    }
    MonoGlyphPicture picture;
    MonoRenderScratch scratch;
    if (!RenderMonoKeepingMarks(FreeTypeLibrary(), slot, picture, scratch))
        return false;
    out.advance = static_cast<int32_t>(std::max<FT_Pos>(0, (advance + 32) >> 6));
    out.left = picture.left;
    out.top = picture.top;
    // A glyph without ink, such as a space, still succeeds, with its advance set and an empty
    // cell.
    if (picture.width == 0 || picture.rows == 0)
        return true;
    out.ink = GlyphCell(picture.width, picture.rows);
    for (int32_t row = 0; row < picture.rows; ++row) {
        const uint8_t* bits = picture.bits.data() + static_cast<size_t>(row) * picture.stride;
        for (int32_t col = 0; col < picture.width; ++col)
            if ((bits[col / 8] >> (7 - col % 8)) & 1)
                out.ink.Ink(col, row);
    }
    return true;
}

}  // namespace plat
