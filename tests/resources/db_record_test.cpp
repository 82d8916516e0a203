// The typed record stream: golden bytes of every value kind, round trips,
// and lengths that claim more than the record holds.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/resources/memory_record.h"

using travonel_test::Bytes;
using travonel_test::cMemoryRecord;

namespace {

// Checks the byte layout that cKXDBRecord's typed writes produce and that the matching reads
// restore the values, using cMemoryRecord, whose contents the tests inspect through mBytes. Each
// table row pairs one write with its expected bytes, and later tests write and then read the same
// record. The stream carries no type tags, so reads must follow the order of the writes. Reading
// starts without a rewind, so the tests count on writes leaving the read position at the start.
struct WriteCase {
    const char* name;
    std::function<bool(cKXDBRecord&)> write;
    std::vector<uint8_t> bytes;
};

TEST(DBRecordTest, ScalarsArraysStringsAndKeysWriteGoldenBytes)
{
    // Negative and many-digit values make byte order visible: -2 is 0xFFFE in 16 bits and is
    // stored as FE FF.
    const int16_t s16[2] = {-2, 0x1234};
    const uint32_t u32[2] = {1, 0xA0B0C0D0};
    const float floats[1] = {1.0f};
    const int64_t i64[1] = {0x0102030405060708};
    const cKXResKey key{0x2026960B, 1, 2};
    // Lambdas with [&] refer to the locals above, which must outlive the table. As a worked value,
    // -2.5 is -1.25 x 2, or 0xC0200000, hence 00 00 20 C0. Strings carry a 32-bit length and no
    // terminator, so an embedded NUL counts as an ordinary byte.
    const WriteCase cases[] = {
        {"u8", [](cKXDBRecord& r) { return r.WriteU8(0xAB); }, Bytes({0xAB})},
        {"s8", [](cKXDBRecord& r) { return r.WriteS8(-1); }, Bytes({0xFF})},
        {"u16", [](cKXDBRecord& r) { return r.WriteU16(0x1234); }, Bytes({0x34, 0x12})},
        {"s16", [](cKXDBRecord& r) { return r.WriteS16(-2); }, Bytes({0xFE, 0xFF})},
        {"u32", [](cKXDBRecord& r) { return r.WriteU32(0x12345678); }, Bytes({0x78, 0x56, 0x34, 0x12})},
        {"s32", [](cKXDBRecord& r) { return r.WriteS32(-2); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"float", [](cKXDBRecord& r) { return r.WriteFloat(-2.5f); }, Bytes({0x00, 0x00, 0x20, 0xC0})},
        {"int64", [](cKXDBRecord& r) { return r.WriteInt64(0x0102030405060708); },
         Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
        {"s16 array", [&](cKXDBRecord& r) { return r.WriteS16Array(s16, 2); }, Bytes({0xFE, 0xFF, 0x34, 0x12})},
        {"u32 array", [&](cKXDBRecord& r) { return r.WriteU32Array(u32, 2); },
         Bytes({1, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0})},
        {"float array", [&](cKXDBRecord& r) { return r.WriteFloatArray(floats, 1); }, Bytes({0, 0, 0x80, 0x3F})},
        {"int64 array", [&](cKXDBRecord& r) { return r.WriteInt64Array(i64, 1); }, Bytes({8, 7, 6, 5, 4, 3, 2, 1})},
        {"empty string", [](cKXDBRecord& r) { return r.WriteString(cWQString("")); }, Bytes({0, 0, 0, 0})},
        {"string", [](cKXDBRecord& r) { return r.WriteString(cWQString("ab")); }, Bytes({2, 0, 0, 0, 'a', 'b'})},
        {"string with NUL", [](cKXDBRecord& r) { return r.WriteString(cWQString("a\0b", 3)); },
         Bytes({3, 0, 0, 0, 'a', 0, 'b'})},
        {"key", [&](cKXDBRecord& r) { return r.WriteKey(&key); },
         Bytes({0x0B, 0x96, 0x26, 0x20, 1, 0, 0, 0, 2, 0, 0, 0})},
        {"elements", [&](cKXDBRecord& r) { return r.WriteElements(u32, 4, 2); },
         Bytes({1, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0})},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record per case lets the whole of mBytes be compared, so extra bytes fail as
        // well as wrong ones.
        cMemoryRecord record;
        EXPECT_TRUE(c.write(record));
        EXPECT_EQ(record.mBytes, c.bytes);
    }
}

TEST(DBRecordTest, ValuesReadBackAsWritten)
{
    cMemoryRecord record;
    const uint16_t u16[3] = {1, 0xFFFF, 0x8000};
    const cKXResKey key{7, 8, 9};
    ASSERT_TRUE(record.WriteU8(200));
    ASSERT_TRUE(record.WriteS8(-100));
    ASSERT_TRUE(record.WriteU16Array(u16, 3));
    ASSERT_TRUE(record.WriteS32(-123456));
    ASSERT_TRUE(record.WriteFloat(3.25f));
    ASSERT_TRUE(record.WriteInt64(-5));
    ASSERT_TRUE(record.WriteKey(&key));
    ASSERT_TRUE(record.WriteString(cWQString("text")));

    uint8_t u8 = 0;
    int8_t s8 = 0;
    uint16_t back[3] = {};
    int32_t s32 = 0;
    float f = 0;
    int64_t i64 = 0;
    cKXResKey keyBack;
    cWQString text;
    EXPECT_TRUE(record.ReadU8(&u8));
    EXPECT_TRUE(record.ReadS8(&s8));
    EXPECT_TRUE(record.ReadU16Array(back, 3));
    EXPECT_TRUE(record.ReadS32(&s32));
    EXPECT_TRUE(record.ReadFloat(&f));
    EXPECT_TRUE(record.ReadInt64(&i64));
    EXPECT_TRUE(record.ReadKey(&keyBack));
    EXPECT_TRUE(record.ReadString(text));
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(s8, -100);
    // Copying into vectors compares the elements; the bare arrays would compare as pointers.
    EXPECT_EQ(std::vector<uint16_t>(back, back + 3), std::vector<uint16_t>(u16, u16 + 3));
    EXPECT_EQ(s32, -123456);
    // 3.25 is exact in binary, so no tolerance is needed.
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(i64, -5);
    EXPECT_EQ(keyBack, key);
    EXPECT_EQ(text, "text");
    // Nothing is left: the next read fails.
    EXPECT_FALSE(record.ReadU8(&u8));
}

TEST(DBRecordTest, StringsOnEitherSideOfTheFixedBufferReadTheSame)
{
    // The lengths step across 1024 and also pass 65535, which a 16-bit length could not hold.
    for (uint32_t length : {0u, 1u, 1023u, 1024u, 1025u, 70000u}) {
        SCOPED_TRACE(length);
        std::string text(length, '\0');
        // The pattern repeats every 23 characters, which does not divide 1024: index 1024 gives
        // 'M', not 'A', so a block repeated or dropped at that boundary shows.
        for (uint32_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('A' + i % 23);
        cMemoryRecord record;
        ASSERT_TRUE(record.WriteString(cWQString(text)));
        ASSERT_EQ(record.mBytes.size(), 4u + length);
        // The old text must be replaced even when the stored length is 0.
        cWQString back("old");
        EXPECT_TRUE(record.ReadString(back));
        EXPECT_EQ(back.Std(), text);
    }
}

}  // namespace
