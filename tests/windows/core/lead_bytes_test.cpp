/*
 * Checks which byte values begin a two-byte character under a given language number, and which
 * double-byte code page belongs to that number. The first table samples the edges of the ranges,
 * the loops run through whole value ranges, and the last test asks the separate list of single
 * values directly.
 */
#include "windows/core/lead_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace travonel_test {
namespace {

TEST(cLeadBytes, RangesPerLanguage)
{
    // Rows sit on both sides of a boundary: language 15 turns true at 0x81, false at 0xA0, and is
    // true again from 0xE0 to 0xFC. The last row passes 0x1D1, whose low byte 0xD1 is a lead byte
    // for 19, so the value must be compared whole and not cut to eight bits.
    struct Case {
        uint32_t language;
        uint32_t byte;
        bool lead;
    };
    const Case cases[] = {
        {15, 0x80, false}, {15, 0x81, true},  {15, 0x9F, true},  {15, 0xA0, false}, {15, 0xDF, false},
        {15, 0xE0, true},  {15, 0xFC, true},  {15, 0xFD, false}, {18, 0xA0, false}, {18, 0xA1, true},
        {18, 0xFE, true},  {18, 0xFF, false}, {17, 0x80, false}, {17, 0x81, true},  {17, 0xFE, true},
        {17, 0xFF, false}, {20, 0x80, false}, {20, 0x81, true},  {20, 0xFE, true},  {20, 0xFF, false},
        {19, 0xD1, true},  {19, 0xD2, false}, {19, 0xD3, false}, {19, 0xD4, true},  {19, 0xDA, true},
        {19, 0xDB, false}, {19, 0xE7, true},  {19, 0xEE, true},  {19, 0xEF, false}, {19, 0x00, false},
        {19, 0x1D1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.byte));
        EXPECT_EQ(KXIsLeadByte(c.language, c.byte), c.lead);
    }
}

TEST(cLeadBytes, OtherLanguagesHaveNone)
{
    for (uint32_t language : {0u, 1u, 16u, 21u}) {
        for (uint32_t byte = 0; byte < 0x100; ++byte)
            EXPECT_FALSE(KXIsLeadByte(language, byte)) << language << " " << byte;
    }
}

TEST(cLeadBytes, DoubleByteCodePagePerLanguage)
{
    for (uint32_t language = 0; language <= 44; ++language) {
        uint32_t page = 0;
        // Language 19 falls to the default and expects 0, although it has lead bytes in the first
        // table.
        switch (language) {
        case 15: page = 932; break;
        case 17: page = 936; break;
        case 18: page = 950; break;
        case 20: page = 949; break;
        default: break;
        }
        EXPECT_EQ(KXDoubleByteCodePageOf(language), page) << "language " << language;
    }
}

TEST(cLeadBytes, ThaiListHasSixteenEntriesAndNoTerminatorMatch)
{
    uint32_t count = 0;
    for (uint32_t byte = 0; byte < 0x100; ++byte)
        count += KXIsInLeadByteList(static_cast<uint8_t>(byte)) ? 1 : 0;
    EXPECT_EQ(count, 16u);
    EXPECT_FALSE(KXIsInLeadByteList(0));
}

}  // namespace
}  // namespace travonel_test
