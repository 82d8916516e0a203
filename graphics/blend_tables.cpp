/*
 * Defines the zero-filled storage of the two channel lookup tables.
 */
#include "graphics/blend_tables.h"

uint8_t gKXMixTable[kKXMixTableSize] = {};
uint8_t gKXScaleTable[kKXScaleTableSize] = {};
