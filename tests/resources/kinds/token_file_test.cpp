// Token records in their two stored forms: golden bytes, the text line
// format, the lenient text reader (comments, blanks, octal and hex), the
// read guards, and a table of malformed records.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/kinds/token_io.h"
#include "resources/kinds/token_resource.h"
#include "tests/resources/memory_record.h"

namespace {

using travonel_test::Bytes;
using travonel_test::cMemoryRecord;

std::vector<uint8_t> ToBytes(const std::string& text) { return {text.begin(), text.end()}; }
std::string ToText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Writes whatever fill() sets through a token resource created in the given
// form, closing it by its last Release; answers the record's bytes.
template <class Fill>
std::vector<uint8_t> Written(bool text, Fill fill)
{
    // The record lives on the stack and holds a reference of its own, so its count does not fall
    // to zero when the token resource lets go of it.
    cMemoryRecord record;
    record.AddRef();
    auto* tokens = new cKXTokenResource;
    tokens->AddRef();
    // EXPECT is used because this function returns a value, which ASSERT does not allow.
    EXPECT_TRUE(text ? tokens->CreateText(&record) : tokens->CreateBinary(&record));
    fill(*tokens);
    // The entries reach the record only during this Release, so the bytes must be taken
    // afterwards. The 0 also proves that fill kept no reference to the resource.
    EXPECT_EQ(tokens->Release(), 0u);
    return record.mBytes;
}

// A token resource opened on the bytes (held in the out record).
struct Opened {
    // Opening happens in the constructor body, when both members exist. The result goes to ok, so
    // a test can expect success or failure.
    explicit Opened(std::vector<uint8_t> bytes) : record(std::move(bytes))
    {
        record.AddRef();
        tokens.AddRef();
        ok = tokens.Open(&record);
    }
    // Closing here detaches the token resource from the record while both members are still alive.
    ~Opened() { tokens.Close(); }
    cMemoryRecord record;
    // Declared after record, and so destroyed before it. Swapping the two would destroy the record
    // first.
    cKXTokenResource tokens;
    bool ok = false;
};

constexpr cKXTokenKey kU32Key{101, kKXTokenU32, 1};

TEST(TokenFileTest, BinaryRecordOfOneEntryIsTheGolden28Bytes)
{
    auto bytes = Written(false, [](cKXTokenResource& t) {
        uint32_t v = 18000;
        EXPECT_TRUE(t.SetU32(kU32Key, &v, 0));
    });
    // The 28 bytes are 4 of tag, 8 of key, 4 of value, then 8 and 4 for the end record. A key is a
    // 32-bit id, a 16-bit type and a 16-bit count, all little-endian: 101 is 0x65, and the value
    // 18000 is 0x4650, stored as 0x50, 0x46, 0, 0.
    EXPECT_EQ(bytes, Bytes({'T', 'K', 'B', '1', 0x65, 0, 0, 0, 3, 0, 1, 0, 0x50, 0x46, 0, 0,  //
                            1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0}));
    Opened read(bytes);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.tokens.GetFormat(), kKXTokenTagBinary);
    EXPECT_FALSE(read.tokens.IsText());
    uint32_t v = 0;
    EXPECT_TRUE(read.tokens.GetU32(kU32Key, &v, 0));
    EXPECT_EQ(v, 18000u);
}

TEST(TokenFileTest, TextRecordWritesOneLinePerEntryAndTheEndRecord)
{
    auto bytes = Written(true, [](cKXTokenResource& t) {
        uint32_t v = 18000;
        EXPECT_TRUE(t.SetU32(kU32Key, &v, 0));
    });
    // Each value is followed by a comma and a blank, and the line break stands in front of the
    // next entry. The record therefore ends right after the end record's value, with no closing
    // line break.
    EXPECT_EQ(ToText(bytes), "TKT1\r\n[ 101, 3, 1 ]= 18000, \r\nTK_TKR_End[ 1, 3, 1 ]= 0, ");
}

TEST(TokenFileTest, EntriesGoInUnsignedIdOrderAndTopBitIdsPrintNegative)
{
    auto bytes = Written(true, [](cKXTokenResource& t) {
        uint8_t v = 7;
        // The ids are set from highest to lowest, so the sorted output cannot come from the order
        // of the calls. Compared as signed numbers, 0x80000000 would be the smallest and come
        // first. The end record stays last although its id is 1.
        EXPECT_TRUE(t.SetU8({0x80000000u, kKXTokenU8, 1}, &v, 0));
        EXPECT_TRUE(t.SetU8({300, kKXTokenU8, 1}, &v, 0));
        EXPECT_TRUE(t.SetU8({2, kKXTokenU8, 1}, &v, 0));
        EXPECT_TRUE(t.SetEntryName({300, kKXTokenU8, 1}, cWQString("Width")));
    });
    EXPECT_EQ(ToText(bytes), "TKT1\r\n[ 2, 1, 1 ]= 7, \r\nWidth[ 300, 1, 1 ]= 7, \r\n[ -2147483648, 1, 1 ]= 7, "
                             "\r\nTK_TKR_End[ 1, 3, 1 ]= 0, ");
}

TEST(TokenFileTest, EveryTypeRoundTripsInBothForms)
{
    // The u8 and string keys have a count of 2, so the second index is covered in both forms as
    // well.
    const cKXTokenKey u8{10, kKXTokenU8, 2}, u16{11, kKXTokenU16, 1}, u32{12, kKXTokenU32, 1},
        s32{13, kKXTokenS32, 1}, f32{14, kKXTokenF32, 1}, s64{15, kKXTokenS64, 1}, str{16, kKXTokenString, 2},
        key{17, kKXTokenResKey, 1};
    // Long enough that no fixed formatting buffer could hold it.
    const std::string longText(40000, 'x');
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        auto bytes = Written(text, [&](cKXTokenResource& t) {
            // The values sit at the edges of their types: 4000000000 does not fit a signed 32-bit
            // number, and g needs 64 bits. The float -2.5 is exact in binary and in six decimals,
            // so it can be compared for equality after the text form too.
            uint8_t a = 255, b = 0;
            uint16_t c = 65535;
            uint32_t d = 4000000000u;
            int32_t e = -123456;
            float f = -2.5f;
            int64_t g = -9000000000000000000;
            cWQString h("name with trailing blank "), i(longText);
            cKXResKey j{0x2026960B, 0xFFFFFFFF, 3};
            EXPECT_TRUE(t.SetU8(u8, &a, 0));
            EXPECT_TRUE(t.SetU8(u8, &b, 1));
            EXPECT_TRUE(t.SetU16(u16, &c, 0));
            EXPECT_TRUE(t.SetU32(u32, &d, 0));
            EXPECT_TRUE(t.SetS32(s32, &e, 0));
            EXPECT_TRUE(t.SetF32(f32, &f, 0));
            EXPECT_TRUE(t.SetS64(s64, &g, 0));
            EXPECT_TRUE(t.SetString(str, &h, 0));
            EXPECT_TRUE(t.SetString(str, &i, 1));
            EXPECT_TRUE(t.SetResKey(key, &j, 0));
        });
        Opened read(bytes);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.tokens.IsText(), text);
        // Each variable starts with something other than the stored value, for example b with 1
        // where 0 was written. A getter that answers true without storing anything is caught that
        // way.
        uint8_t a = 1, b = 1;
        uint16_t c = 0;
        uint32_t d = 0;
        int32_t e = 0;
        float f = 0;
        int64_t g = 0;
        cWQString h, i;
        cKXResKey j;
        EXPECT_TRUE(read.tokens.GetU8(u8, &a, 0));
        EXPECT_TRUE(read.tokens.GetU8(u8, &b, 1));
        EXPECT_TRUE(read.tokens.GetU16(u16, &c, 0));
        EXPECT_TRUE(read.tokens.GetU32(u32, &d, 0));
        EXPECT_TRUE(read.tokens.GetS32(s32, &e, 0));
        EXPECT_TRUE(read.tokens.GetF32(f32, &f, 0));
        EXPECT_TRUE(read.tokens.GetS64(s64, &g, 0));
        EXPECT_TRUE(read.tokens.GetString(str, h, 0));
        EXPECT_TRUE(read.tokens.GetString(str, i, 1));
        EXPECT_TRUE(read.tokens.GetResKey(key, &j, 0));
        EXPECT_EQ(a, 255);
        EXPECT_EQ(b, 0);
        EXPECT_EQ(c, 65535);
        EXPECT_EQ(d, 4000000000u);
        EXPECT_EQ(e, -123456);
        EXPECT_EQ(f, -2.5f);
        EXPECT_EQ(g, -9000000000000000000);
        EXPECT_EQ(h, "name with trailing blank ");
        EXPECT_EQ(i.Length(), longText.size());
        EXPECT_EQ(j, (cKXResKey{0x2026960B, 0xFFFFFFFF, 3}));
    }
}

TEST(TokenFileTest, TextValuesArePrintedWithTheirFixedFormats)
{
    auto bytes = Written(true, [](cKXTokenResource& t) {
        float f = 1.25f;
        int32_t s = -5;
        // 2 to the power of 40 is 1099511627776, too large for a 32-bit format.
        int64_t g = 1LL << 40;
        cKXResKey k{1, 2, 4294967295u};
        EXPECT_TRUE(t.SetF32({20, kKXTokenF32, 1}, &f, 0));
        EXPECT_TRUE(t.SetS32({21, kKXTokenS32, 1}, &s, 0));
        EXPECT_TRUE(t.SetS64({22, kKXTokenS64, 1}, &g, 0));
        EXPECT_TRUE(t.SetResKey({23, kKXTokenResKey, 1}, &k, 0));
    });
    // Floats get six decimals. A resource key prints as three unsigned numbers but is one value,
    // so the count in its brackets is 1.
    EXPECT_EQ(ToText(bytes), "TKT1\r\n[ 20, 5, 1 ]= 1.250000, \r\n[ 21, 4, 1 ]= -5, \r\n[ 22, 6, 1 ]= 1099511627776, "
                             "\r\n[ 23, 8, 1 ]= 1, 2, 4294967295, \r\nTK_TKR_End[ 1, 3, 1 ]= 0, ");
}

// Text records as a person might write them.
struct TextCase {
    const char* name;
    const char* text;
    cKXTokenKey key;
    // The value expected after reading. A u8 entry is widened to 32 bits before the comparison.
    uint32_t value;
};

TEST(TokenFileTest, TheTextReaderIsLenient)
{
    // Some results need tracing. In "4;note\r2" the comment goes together with its carriage
    // return, so 4 and 2 join to 42. In "6 apples" the scan stops at the first character that is
    // no digit. For the u8 entry 258 is 0x102, of which the low byte 2 remains.
    const TextCase cases[] = {
        {"octal", "TKT1\r\n[ 5, 3, 1 ]= 010, \r\n[1,3,1]=0,", {5, 3, 1}, 8},
        {"hex", "TKT1\r\n[ 5, 3, 1 ]= 0x10, \r\n[1,3,1]=0,", {5, 3, 1}, 16},
        {"hex key fields", "TKT1 x[0x5,3,01]=7,[1,3,1]=0,", {5, 3, 1}, 7},
        {"comment line", "TKT1; a comment\r\n[ 5, 3, 1 ]= 9, [1,3,1]=0,", {5, 3, 1}, 9},
        {"comment inside a value", "TKT1[ 5, 3, 1 ]= 4;note\r2, [1,3,1]=0,", {5, 3, 1}, 42},
        {"bare line feeds", "TKT1\n[ 5, 3, 1 ]= 12,\n[ 1, 3, 1 ]= 0,\n", {5, 3, 1}, 12},
        {"tabs and trailing text", "TKT1\t[\t5,\t3,\t1\t]\t=\t6 apples,[1,3,1]=0,", {5, 3, 1}, 6},
        {"negative wraps", "TKT1[ 5, 3, 1 ]= -1, [1,3,1]=0,", {5, 3, 1}, 0xFFFFFFFF},
        {"above 2^31", "TKT1[ 5, 3, 1 ]= 4294967295, [1,3,1]=0,", {5, 3, 1}, 0xFFFFFFFF},
        {"u8 keeps the low byte", "TKT1[ 5, 1, 1 ]= 258, [1,3,1]=0,", {5, 1, 1}, 2},
        // On a bare line feed a comment runs on to the next carriage return.
        {"comment swallows to the next CR", "TKT1;c\n[ 6, 3, 1 ]= 1,\r[ 5, 3, 1 ]= 3, [1,3,1]=0,", {5, 3, 1}, 3},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        Opened read(ToBytes(c.text));
        ASSERT_TRUE(read.ok);
        // The end record is not counted as an entry. In the last case this also proves that the
        // entry with id 6 vanished inside the comment.
        EXPECT_EQ(read.tokens.GetEntryCount(), 1u);
        uint32_t v32 = 0;
        uint8_t v8 = 0;
        // A getter refuses an entry of another type, so the u8 case needs its own call.
        if (c.key.type == kKXTokenU8) {
            EXPECT_TRUE(read.tokens.GetU8(c.key, &v8, 0));
            v32 = v8;
        } else {
            EXPECT_TRUE(read.tokens.GetU32(c.key, &v32, 0));
        }
        EXPECT_EQ(v32, c.value);
    }
}

TEST(TokenFileTest, TextStringsLoseLeadingBlanksAndKeepTrailingOnes)
{
    // The string runs up to the comma. The three blanks before it are dropped and the two after
    // "words" belong to the value.
    Opened read(ToBytes("TKT1[ 5, 7, 1 ]=   two words  , [1,3,1]=0,"));
    ASSERT_TRUE(read.ok);
    cWQString s;
    EXPECT_TRUE(read.tokens.GetString({5, 7, 1}, s, 0));
    EXPECT_EQ(s, "two words  ");
}

TEST(TokenFileTest, AnEntryWithIdOneEndsTheReading)
{
    auto bytes = Written(false, [](cKXTokenResource& t) {
        uint32_t v = 9;
        EXPECT_TRUE(t.SetU32({0, 3, 1}, &v, 0));
        // This entry has the very key of the end record. Entries are written in id order, so it
        // lands between ids 0 and 2, and the reader stops there without reaching id 2. Its value
        // of 9 makes no difference.
        EXPECT_TRUE(t.SetU32({1, 3, 1}, &v, 0));
        EXPECT_TRUE(t.SetU32({2, 3, 1}, &v, 0));
    });
    Opened read(bytes);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.tokens.HasEntry({0, 3, 1}));
    EXPECT_FALSE(read.tokens.HasEntry({2, 3, 1}));
}

TEST(TokenFileTest, NumberScansAreThirtyTwoBitsOnEveryPlatform)
{
    uint32_t v = 7;
    EXPECT_TRUE(KXTokenScanInt32("4294967296", &v));  // wraps, as a 32-bit long did
    EXPECT_EQ(v, 0u);
    // Minus 16 modulo 2 to the power of 32 is 0xFFFFFFF0. Leading blanks and a sign may stand
    // before the hex prefix.
    EXPECT_TRUE(KXTokenScanInt32("  -0x10", &v));
    EXPECT_EQ(v, 0xFFFFFFF0u);
    EXPECT_TRUE(KXTokenScanInt32("09", &v));  // octal: the 9 is not a digit
    EXPECT_EQ(v, 0u);
    // The 0 alone already counts as a number, so a prefix with no hex digits after it still
    // succeeds.
    EXPECT_TRUE(KXTokenScanInt32("0x", &v));
    EXPECT_EQ(v, 0u);
    // A scan fails when it finds no digit at all; blanks or a sign alone are not enough.
    for (const char* bad : {"", "   ", "-", "+x", "abc"})
        EXPECT_FALSE(KXTokenScanInt32(bad, &v)) << bad;
    uint64_t w = 0;
    // This number needs 33 bits, so a 32-bit scan would lose its top digit.
    EXPECT_TRUE(KXTokenScanInt64("0x123456789", &w));
    EXPECT_EQ(w, 0x123456789u);
    float f = 0;
    EXPECT_TRUE(KXTokenScanFloat(" +1.5e2x", &f));
    EXPECT_EQ(f, 150.0f);
    // An exponent needs digits in front of it, while text after a complete number, such as the x
    // above, is ignored.
    EXPECT_FALSE(KXTokenScanFloat("e5", &f));
}

// Records that must not open, and leave the resource closed and empty.
struct MalformedCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

// The golden record of the first test: the tag ends at byte 4, the entry's key at 12, its value at
// 16, the end record's key at 24 and its value at 28. The cuts in the table below are chosen from
// these offsets.
std::vector<uint8_t> Golden28()
{
    return Bytes({'T', 'K', 'B', '1', 0x65, 0, 0, 0, 3, 0, 1, 0, 0x50, 0x46, 0, 0, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0});
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t n)
{
    // A size above the current one would pad with zeros instead of cutting; the table uses only 9,
    // 16 and 24 on 28 bytes.
    bytes.resize(n);
    return bytes;
}

// The first argument is a copy, so the shared header can be used for many cases without growing.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TokenFileTest, MalformedRecordsFailToOpen)
{
    const std::vector<uint8_t> header = Bytes({'T', 'K', 'B', '1'});
    // In the count and type cases a valid end record follows the bad key, so the key alone must
    // cause the failure. Count 0xFFFF with u32 values asks for 262140 bytes where 4 are present.
    // In the comment case a line feed does not end the comment, so the end record is swallowed
    // with it.
    const MalformedCase cases[] = {
        {"empty", {}},
        {"unknown tag", ToBytes("TKX1[ 1, 3, 1 ]= 0, ")},
        {"tag only", header},
        {"cut after the values, before the end record", Cut(Golden28(), 16)},
        {"cut right after the end record's key", Cut(Golden28(), 24)},
        {"cut inside a key", Cut(Golden28(), 9)},
        {"count 0", Concat(header, Bytes({5, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0}))},
        {"type 0", Concat(header, Bytes({5, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0}))},
        {"type 9", Concat(header, Bytes({5, 0, 0, 0, 9, 0, 1, 0, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0}))},
        {"the same key twice", Concat(header, Bytes({5, 0, 0, 0, 1, 0, 1, 0, 7, 5, 0, 0, 0, 1, 0, 1, 0, 7,  //
                                                     1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0}))},
        {"string longer than the record",
         Concat(header, Bytes({5, 0, 0, 0, 7, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0}))},
        {"count larger than the data", Concat(header, Bytes({5, 0, 0, 0, 3, 0, 0xFF, 0xFF, 1, 2, 3, 4}))},
        {"text without end record", ToBytes("TKT1\r\n[ 5, 3, 1 ]= 7, ")},
        {"text end record without its =", ToBytes("TKT1\r\n[ 5, 3, 1 ]= 7, [ 1, 3, 1 ]")},
        {"text value that is no number", ToBytes("TKT1[ 5, 3, 1 ]= seven, [1,3,1]=0,")},
        {"text key field that is no number", ToBytes("TKT1[ five, 3, 1 ]= 7, [1,3,1]=0,")},
        {"text comment without carriage return", ToBytes("TKT1[ 5, 3, 1 ]= 7; no end\n[1,3,1]=0,")},
        {"text count 0", ToBytes("TKT1[ 5, 3, 0 ]= [1,3,1]=0,")},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Opened read(c.bytes);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.tokens.GetEntryCount(), 0u);
        // The format must be 0 again even where the tag itself was valid and had been recognised.
        EXPECT_EQ(read.tokens.GetFormat(), 0u);
        cKXResKey key;
        EXPECT_FALSE(read.tokens.GetKey(&key));  // the record is detached again
    }
}

TEST(TokenFileTest, TheBinaryGuardStopsReadsAtTheRecordsEnd)
{
    // A record whose end record lies beyond its size: every read is refused
    // once the guard passes the size, even though the stream holds bytes.
    cMemoryRecord record(Golden28());
    record.AddRef();
    uint32_t tag = 0;
    ASSERT_TRUE(record.ReadU32(&tag));
    // The tag was read from the record directly, yet it counts towards the guard's position: after
    // the tag, one key and one value, the reader stands at byte 16.
    cKXTokenBinaryIO reader(&record);
    cKXTokenKey key;
    ASSERT_TRUE(reader.ReadTokenKey(&key));
    EXPECT_EQ(key, kU32Key);
    uint32_t v = 0;
    ASSERT_TRUE(reader.ReadU32(&v));
    // This key ends at byte 24, short of the size of 28, and is still served. A read has to end
    // before the size, not on it, which also explains why a record cut at exactly 24 bytes does
    // not open.
    ASSERT_TRUE(reader.ReadTokenKey(&key));
    EXPECT_EQ(key, kKXTokenEndKey);
    // The end record's value would reach the size: refused.
    EXPECT_FALSE(reader.ReadU32(&v));
}

}  // namespace
