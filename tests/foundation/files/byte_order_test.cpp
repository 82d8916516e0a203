#include "foundation/files/byte_order.h"

#include <gtest/gtest.h>

namespace {

// The high bytes set in every field, so a sign carried into a wider number
// or a byte taken from the wrong end shows.
constexpr uint8_t kBytes[] = {0x81, 0xF2, 0x03, 0xC4, 0x95, 0x06, 0xE7, 0xF8};

TEST(cByteOrder, LoadsTakeTheFirstByteAsTheLowest)
{
    EXPECT_EQ(KXLoadLE16(kBytes), 0xF281u);
    EXPECT_EQ(KXLoadLE32(kBytes), 0xC403F281u);
    EXPECT_EQ(KXLoadLE64(kBytes), 0xF8E70695C403F281ull);
    EXPECT_EQ(KXLoadLE32Signed(kBytes), static_cast<int32_t>(0xC403F281u));
    EXPECT_EQ(KXLoadLE32Signed(kBytes + 4), static_cast<int32_t>(0xF8E70695u));
}

TEST(cByteOrder, StoresGiveBackWhatTheLoadsRead)
{
    uint8_t out[8] = {};
    KXStoreLE16(out, 0xF281);
    EXPECT_EQ(KXLoadLE16(out), 0xF281u);
    KXStoreLE32(out, 0xC403F281u);
    EXPECT_EQ(KXLoadLE32(out), 0xC403F281u);
    KXStoreLE64(out, 0xF8E70695C403F281ull);
    for (size_t i = 0; i < sizeof kBytes; ++i)
        EXPECT_EQ(out[i], kBytes[i]) << i;
}

}  // namespace
