#pragma once
// Colour-space conversions between RGB bytes and hue, saturation and value
// (hexcone) or hue, lightness and saturation (double hexcone), in a byte
// form and a float form.
//
// Scales: red, green and blue are bytes in both forms. Byte form: hue 0 to
// 255 for the full circle, saturation, value and lightness 0 to 255. Float
// form: hue in degrees (0 to below 360), the others 0.0 to 1.0. Every result
// that becomes a byte is rounded to the nearest integer (halves to even)
// and taken modulo 256; sector numbers and integer divisions truncate
// toward zero.

#include <cstdint>

void KXRGBToHSV(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* s, uint8_t* v);
void KXRGBToHSVf(uint8_t r, uint8_t g, uint8_t b, float* h, float* s, float* v);
void KXHSVToRGB(uint8_t h, uint8_t s, uint8_t v, uint8_t* r, uint8_t* g, uint8_t* b);
void KXHSVToRGBf(float h, float s, float v, uint8_t* r, uint8_t* g, uint8_t* b);
void KXRGBToHLS(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* l, uint8_t* s);
void KXRGBToHLSf(uint8_t r, uint8_t g, uint8_t b, float* h, float* l, float* s);
void KXHLSToRGB(uint8_t h, uint8_t l, uint8_t s, uint8_t* r, uint8_t* g, uint8_t* b);
void KXHLSToRGBf(float h, float l, float s, uint8_t* r, uint8_t* g, uint8_t* b);
// The value function of the HLS conversion: one channel byte for a hue in
// degrees (brought into range first).
uint8_t KXHueToChannel(double m1, double m2, double hue);
