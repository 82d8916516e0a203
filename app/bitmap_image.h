#pragma once
// The program's own bitmaps (device-independent bitmaps of 24 bits per
// pixel compiled into the program) turned into pixel buffers.

#include <cstdint>

#include "graphics/buffers/pixel_format.h"

class cKXBuffer;
class cKXBufferW95;

inline constexpr uint32_t kBitmapExitButton = 19008;   // 432 x 33
inline constexpr uint32_t kBitmapSaveButton = 19009;   // 768 x 33
inline constexpr uint32_t kBitmapDialogBackground = 20000;  // 603 x 448

// A new buffer (one reference for the caller) holding the bitmap of the
// program's module under the id's low 16 bits; null when there is none or
// it is not an uncompressed 24-bit bitmap that its bytes hold whole.
cKXBufferW95* LoadBitmapImage(uint32_t id, bool surfaceFlag, cKXPixelFormat format);
// The same from the bitmap's bytes (header and pixels).
cKXBufferW95* MakeBitmapImage(const uint8_t* bytes, uint32_t size, bool surfaceFlag, cKXPixelFormat format);

// Copies rows of 24-bit pixels (blue, green, red), the first row being the
// picture's bottom row and each row padded to four bytes, into a 16-bit
// buffer of the same size.
bool CopyBitmapRows(cKXBuffer* buffer, const uint8_t* rows, uint32_t width, uint32_t height);
