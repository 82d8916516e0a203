#pragma once
// What the FreeType glyph sources share: one library for the process, made
// on first use (null when FreeType cannot start) with its properties set
// in code, and the load flags, fixed so that no setting of the machine
// changes a picture.

#include <ft2build.h>
#include FT_FREETYPE_H

namespace plat {

FT_Library FreeTypeLibrary();

inline constexpr FT_Int32 kFreeTypeLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;

}  // namespace plat
