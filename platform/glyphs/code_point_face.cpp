#include "platform/glyphs/code_point_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>

#include "platform/glyphs/freetype_shared.h"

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
        FT_Matrix narrow{static_cast<FT_Fixed>(squeeze), 0, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &narrow);
        advance = static_cast<FT_Pos>((static_cast<int64_t>(advance) * squeeze + 0x8000) >> 16);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.advance = static_cast<int32_t>(std::max<FT_Pos>(0, (advance + 32) >> 6));
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.width == 0 || bitmap.rows == 0)
        return true;
    out.ink = GlyphCell(static_cast<int32_t>(bitmap.width), static_cast<int32_t>(bitmap.rows));
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
        // A negative pitch lists the rows bottom first.
        const int64_t offset = bitmap.pitch >= 0 ? static_cast<int64_t>(row) * bitmap.pitch
                                                 : static_cast<int64_t>(bitmap.rows - 1 - row) * -bitmap.pitch;
        const uint8_t* bits = bitmap.buffer + offset;
        for (uint32_t col = 0; col < bitmap.width; ++col)
            if ((bits[col / 8] >> (7 - col % 8)) & 1)
                out.ink.Ink(static_cast<int32_t>(col), static_cast<int32_t>(row));
    }
    return true;
}

}  // namespace plat
