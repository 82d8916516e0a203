#pragma once
// The Targa codec (row 2 of the codec table): colour-mapped, true-colour and
// grey images, raw or with run-length packets, bottom-up or top-down,
// left-to-right or mirrored. Written files are bottom-up, left-to-right.

#include <cstdint>

#include "codecs/imavex.h"

ImavexAboutRecord* TgaAbout();
int32_t TgaIs(ImavexStream* stream);
int32_t TgaOpen(ImavexHandle** out, ImavexStream* stream, const char* name);
ImavexInfo* TgaReadInfo(ImavexHandle* handle, int32_t index);
int32_t TgaRead(ImavexHandle* handle, ImavexInfo* info, uint8_t* pixels, int32_t stride);
int32_t TgaWrite(ImavexHandle* handle, ImavexInfo* info, const uint8_t* pixels, int32_t stride);

// Encodes one row of width source pixels (4 bytes B, G, R, A above 8 bits,
// index bytes at 8) at the output depth into out; returns the byte count.
// greyTable maps index bytes at 8 bits. out must hold TgaEncodedRowLimit bytes.
int32_t TgaEncodeRow(const uint8_t* source, int32_t width, int32_t depth, bool runLength,
                     const uint8_t* greyTable, uint8_t* out);
int32_t TgaEncodedRowLimit(int32_t width, int32_t depth);
// 1 when every entry has equal blue, green and red; fills table with each
// entry's grey level then, else with the identity. A count below 1 answers 1.
int32_t TgaIsGreyPalette(int32_t count, const uint8_t* palette, uint8_t* table);
