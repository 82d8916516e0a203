/*
 * Builds a cluster in two steps. KXThaiComposeCluster takes the first byte as the base, sorts the
 * next two with KXThaiClass and passes those that fit to KXThaiAddToCluster, which works out
 * offsets and width from the two tables. The attachment x travels through that function's argument
 * and return value; the rest of the state is in the caller's cluster. The final count tells how
 * many text bytes were used.
 */
#include "graphics/text/thai_text.h"

#include <algorithm>

namespace {

constexpr int8_t kThaiWidth[256] = {
    12, 12, 4, 5, 5, 5, 12, 12, 12, 12, 12, 5, 12, 12, 12, 12,  // 0x00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 0, 1,  // 0x10
    5, 2, 3, 5, 5, 5, 5, 1, 2, 2, 5, 5, 2, 5, 2, 5,  // 0x20
    5, 3, 5, 5, 5, 5, 5, 5, 5, 5, 2, 2, 4, 5, 4, 5,  // 0x30
    5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 5, 5, 5, 5, 5, 5,  // 0x40
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 5, 3, 5, 5,  // 0x50
    3, 5, 5, 5, 5, 5, 5, 5, 5, 3, 5, 5, 2, 5, 5, 5,  // 0x60
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 1, 3, 5, 4,  // 0x70
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10,  // 0x90
    0, 8, 8, 8, 7, 7, 9, 6, 7, 9, 8, 9, 10, 10, 8, 8,  // 0xA0
    7, 10, 11, 12, 7, 7, 8, 8, 7, 9, 8, 8, 7, 7, 9, 9,  // 0xB0
    8, 7, 6, 7, 8, 6, 8, 7, 8, 10, 6, 8, 11, 6, 7, 6,  // 0xC0
    6, 6, 6, 11, 7, 6, 7, 6, 3, 5, 2, 0, 0, 0, 0, 8,  // 0xD0
    3, 7, 6, 6, 7, 6, 6, 6, 1, 5, 6, 3, 5, 3, 3, 8,  // 0xE0
    7, 7, 9, 8, 10, 10, 7, 9, 8, 8, 11, 11, 0, 0, 9, 0,  // 0xF0
};
// The x inside each glyph that is matched with the attachment point of the cluster. Indexed by the
// raw byte, like the widths, so an entry must not be shifted.
constexpr int8_t kThaiAttachment[256] = {
    12, 12, 4, 5, 5, 5, 12, 12, 12, 12, 12, 5, 12, 12, 12, 12,  // 0x00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 0, 1,  // 0x10
    5, 2, 5, 5, 5, 5, 5, 2, 2, 2, 5, 5, 2, 5, 2, 5,  // 0x20
    5, 3, 5, 5, 5, 5, 5, 5, 5, 5, 2, 2, 4, 5, 4, 5,  // 0x30
    5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 5, 5, 5, 5, 5, 5,  // 0x40
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 5, 3, 5, 5,  // 0x50
    3, 5, 5, 5, 5, 5, 5, 5, 5, 3, 5, 5, 2, 5, 5, 5,  // 0x60
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 3, 1, 3, 5, 4,  // 0x70
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9,  // 0x90
    0, 7, 7, 7, 6, 6, 8, 5, 6, 7, 6, 7, 9, 9, 7, 7,  // 0xA0
    5, 9, 9, 9, 6, 6, 7, 7, 5, 7, 7, 4, 6, 3, 8, 5,  // 0xB0
    7, 6, 5, 5, 8, 5, 8, 6, 6, 7, 5, 7, 8, 5, 5, 6,  // 0xC0
    6, 3, 6, 1, 6, 5, 6, 5, 2, 4, 1, 0, 0, 0, 0, 8,  // 0xD0
    3, 7, 6, 6, 7, 6, 6, 6, 0, 3, 3, 1, 2, 1, 1, 8,  // 0xE0
    7, 7, 9, 8, 10, 10, 7, 9, 8, 8, 11, 11, 0, 0, 9, 0,  // 0xF0
};

constexpr int32_t kBaseYOffset = 1;
// For a mark with no vowel between it and the top of the consonant.
constexpr int32_t kLoweredYOffset = 4;

}  // namespace

uint8_t KXThaiClass(uint8_t b)
{
    if (b <= 0xA0)
        return kKXThaiNotThai;
    if (b == 0xC4 || b == 0xC6 || b == 0xD0 || b == 0xD2 || b == 0xE5)
        return kKXThaiFollowingVowel;
    // Needs the test for following vowels before it: 0xC4 and 0xC6 lie inside this range and would
    // otherwise come out as consonants.
    if (b <= 0xCE)
        return kKXThaiConsonant;
    if (b == 0xD1 || (b >= 0xD4 && b <= 0xD7))
        return kKXThaiAboveVowel;
    if (b == 0xD3)
        return kKXThaiSaraAm;
    if (b == 0xD8 || b == 0xD9)
        return kKXThaiBelowVowel;
    if (b == 0xDA)
        return kKXThaiPhinthu;
    if (b >= 0xE0 && b <= 0xE4)
        return kKXThaiLeadingVowel;
    if (b == 0xE7 || b == 0xED || b == 0xEE)
        return kKXThaiAboveMark;
    if (b >= 0xE8 && b <= 0xEB)
        return kKXThaiToneMark;
    if (b == 0xEC)
        return kKXThaiThanthakhat;
    return kKXThaiNotThai;  // 0xCF, 0xDB to 0xDF, 0xE6, 0xEF to 0xFF
}

bool KXThaiIsMark(uint8_t b)
{
    const uint8_t c = KXThaiClass(b);
    // Depends on the numeric order of the class constants. Sara am (10) falls between the two
    // tests and is no mark here, though a cluster can still take it in.
    return (c >= kKXThaiBelowVowel && c <= kKXThaiPhinthu) || c == kKXThaiThanthakhat;
}

int32_t KXThaiWidth(uint8_t b)
{
    return kThaiWidth[b];
}

int32_t KXThaiAttachment(uint8_t b)
{
    return kThaiAttachment[b];
}

// Places a glyph by the difference of the attachments. After base 0xA1 (width 8, attachment 7),
// sara am 0xD3 (width 11, attachment 1) gets x offset 6, and the width becomes max(8, 11 - 1 + 7)
// = 17.
int32_t KXThaiAddToCluster(uint8_t b, cKXThaiCluster& cluster, int32_t attachX, int32_t yOffset)
{
    if (cluster.count >= 3)
        return attachX;
    const int32_t w = KXThaiWidth(b);
    const int32_t a = KXThaiAttachment(b);
    const uint32_t i = cluster.count;
    cluster.glyphs[i] = b;
    cluster.width = std::max(cluster.width, w - a + attachX);
    // A mark attached further right than the current point gets offset 0 instead of a negative
    // one, and its attachment becomes the new point. After 0xBD (attachment 3), 0xD4 (attachment
    // 6) raises the width from 7 to 10.
    if (a > attachX) {
        cluster.width += a - attachX;
        attachX = a;
    }
    cluster.xOffsets[i] = static_cast<int8_t>(attachX - a);
    cluster.yOffsets[i] = static_cast<int8_t>(yOffset);
    cluster.count = i + 1;
    return attachX;
}

void KXThaiComposeCluster(cKXThaiCluster& cluster, const char* text, uint32_t length)
{
    cluster = cKXThaiCluster();
    if (text == nullptr || length == 0)
        return;
    const uint8_t* t = reinterpret_cast<const uint8_t*>(text);
    const uint8_t c0 = t[0];
    cluster.glyphs[0] = c0;
    cluster.xOffsets[0] = 0;
    cluster.yOffsets[0] = kBaseYOffset;
    cluster.width = KXThaiWidth(c0);
    int32_t attach = KXThaiAttachment(c0);
    cluster.count = 1;
    // Any first byte is taken, so a text that is not empty gives a count of at least 1. Anything
    // but a consonant stands alone, even a mark without a base.
    if (length == 1 || KXThaiClass(c0) != kKXThaiConsonant)
        return;
    const uint8_t c1 = t[1];
    const bool third = length > 2;
    const uint8_t c2 = third ? t[2] : 0;
    // Class 0 belongs to no character, so a missing third byte fails the comparisons below.
    const uint8_t class2 = third ? KXThaiClass(c2) : 0;
    switch (KXThaiClass(c1)) {
    case kKXThaiBelowVowel:
    case kKXThaiPhinthu:
        // Width and attachment were read for 0xAD and stay valid, as 0x9F has the same table
        // values (10 and 9).
        if (cluster.glyphs[0] == 0xAD)
            cluster.glyphs[0] = 0x9F;  // the form without its lower stroke
        attach = KXThaiAddToCluster(c1, cluster, attach, kBaseYOffset);
        if (class2 == kKXThaiToneMark || class2 == kKXThaiThanthakhat)
            KXThaiAddToCluster(c2, cluster, attach, kLoweredYOffset);
        else if (class2 == kKXThaiAboveMark)
            KXThaiAddToCluster(c2, cluster, attach, kBaseYOffset);
        break;
    case kKXThaiAboveVowel:
        attach = KXThaiAddToCluster(c1, cluster, attach, kBaseYOffset);
        // The vowel takes the lower place above the consonant, so the mark stays at the base
        // offset.
        if (class2 == kKXThaiToneMark || class2 == kKXThaiThanthakhat)
            KXThaiAddToCluster(c2, cluster, attach, kBaseYOffset);
        break;
    case kKXThaiToneMark:
    case kKXThaiThanthakhat:
        // Lowered because no above vowel is in the way. A third byte other than sara am is left
        // for the next cluster.
        attach = KXThaiAddToCluster(c1, cluster, attach, kLoweredYOffset);
        if (class2 == kKXThaiSaraAm) {
            KXThaiAddToCluster(c2, cluster, attach, kBaseYOffset);
            // Sara am takes the space below: the mark goes back up.
            cluster.yOffsets[1] = kBaseYOffset;
        }
        break;
    case kKXThaiAboveMark:
    case kKXThaiSaraAm:
        KXThaiAddToCluster(c1, cluster, attach, kBaseYOffset);
        break;
    default:
        break;
    }
}
