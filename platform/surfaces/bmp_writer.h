#pragma once
// Screenshots: a surface (or a part of it) written as a 24-bit BMP file,
// bottom row first, rows padded to four bytes. 16- and 32-bit RGB surfaces
// are widened channel by channel through their masks; 8-bit surfaces go
// through their palette (grey without one). Depth surfaces are refused.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/surfaces/surfaces.h"

namespace plat {

// The file bytes; area null means the whole surface, else it is cut to the
// surface. False when nothing is left or the surface holds no colours.
bool EncodeSurfaceBmp(Surface* surface, const Rect* area, std::vector<uint8_t>& out);
// Writes the bytes to a host path.
bool SaveSurfaceAsBmp(Surface* surface, const std::string& path, const Rect* area = nullptr);

}  // namespace plat
