#pragma once
// Thai text of code page 874: character classes, the width and attachment
// tables of the bitmap fonts, and the composing of a base character with
// its marks into one cluster drawn as a unit.

#include <cstdint>

// A base character and up to two marks: how many text bytes it takes, its
// width, and each glyph with its offsets from the cluster's origin.
struct cKXThaiCluster {
    uint32_t count = 0;  // 1 to 3; 0 for an empty text
    int32_t width = 0;
    uint8_t glyphs[3] = {};
    int8_t xOffsets[3] = {};
    int8_t yOffsets[3] = {};
};

// Character classes.
inline constexpr uint8_t kKXThaiNotThai = 1;
inline constexpr uint8_t kKXThaiConsonant = 2;
inline constexpr uint8_t kKXThaiLeadingVowel = 3;
inline constexpr uint8_t kKXThaiFollowingVowel = 4;
inline constexpr uint8_t kKXThaiBelowVowel = 5;
inline constexpr uint8_t kKXThaiAboveVowel = 6;
inline constexpr uint8_t kKXThaiToneMark = 7;
inline constexpr uint8_t kKXThaiAboveMark = 8;
inline constexpr uint8_t kKXThaiPhinthu = 9;
inline constexpr uint8_t kKXThaiSaraAm = 10;
inline constexpr uint8_t kKXThaiThanthakhat = 11;

uint8_t KXThaiClass(uint8_t byte);
// Classes 5 to 9 and 11: drawn over or under the character before.
bool KXThaiIsMark(uint8_t byte);
// Per byte value; a glyph is drawn and measured this + 1 pixels wide.
int32_t KXThaiWidth(uint8_t byte);
int32_t KXThaiAttachment(uint8_t byte);

// The cluster at the start of the text (length bytes).
void KXThaiComposeCluster(cKXThaiCluster& cluster, const char* text, uint32_t length);
// Appends a mark at the attachment point; returns the new attachment point.
int32_t KXThaiAddToCluster(uint8_t byte, cKXThaiCluster& cluster, int32_t attachX, int32_t yOffset);
