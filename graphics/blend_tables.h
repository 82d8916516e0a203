#pragma once
// The process-wide 5-bit channel tables of 16-bit blending. They hold zeros
// until they are built for the display's layout, so every table blend
// answers black before then.

#include <cstdint>

// Mix table [source channel a][destination channel b][level l], index
// (a x 32 + b) x 32 + l.
inline constexpr uint32_t kKXMixTableSize = 32 * 32 * 32;
extern uint8_t gKXMixTable[kKXMixTableSize];

// Scale table [channel v][light level l], index v x 32 + l.
inline constexpr uint32_t kKXScaleTableSize = 32 * 32;
extern uint8_t gKXScaleTable[kKXScaleTableSize];
