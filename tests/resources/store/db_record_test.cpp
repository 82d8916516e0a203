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

// One write and the exact bytes it must leave. The callback takes the record by its typed
// interface, so scalars, arrays and strings share one table.
struct WriteCase {
    const char* name;
    std::function<bool(cKXDBRecord&)> write;
    std::vector<uint8_t> bytes;
};

TEST(DBRecordTest, ScalarsArraysStringsAndKeysWriteGoldenBytes)
{
    // The arrays and the key are captured by reference in the cases below, so they must outlive
    // the loop that runs them.
    const int16_t s16[2] = {-2, 0x1234};
    const uint32_t u32[2] = {1, 0xA0B0C0D0};
    const float floats[1] = {1.0f};
    const int64_t i64[1] = {0x0102030405060708};
    // A key is stored as type, group, instance, four bytes each and low byte first: 0x2026960B
    // becomes 0B 96 26 20, followed by 1 and 2.
    const cKXResKey key{0x2026960B, 1, 2};
    // Arrays are written as bare elements with no count, so the reader must know how many to ask
    // for; strings put a four-byte length first and may hold a NUL. WriteElements with size 4 and
    // count 2 gives the same bytes as the u32 array. For the float, -2.5 is 0xC0200000, hence 00
    // 00 20 C0.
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
        // A fresh record for each case, so the bytes compared come from one write alone.
        cMemoryRecord record;
        EXPECT_TRUE(c.write(record));
        EXPECT_EQ(record.mBytes, c.bytes);
    }
}

TEST(DBRecordTest, ValuesReadBackAsWritten)
{
    // One record is written and then read: the reads start at the first byte, so writing must not
    // move the read position.
    cMemoryRecord record;
    // 0xFFFF and 0x8000 have the top bit set and would show a read that treated them as signed.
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
    // The stream holds no type marks, so the reads must repeat the order and widths of the writes.
    // One wrong width would shift every value after it.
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
    EXPECT_EQ(std::vector<uint16_t>(back, back + 3), std::vector<uint16_t>(u16, u16 + 3));
    EXPECT_EQ(s32, -123456);
    EXPECT_EQ(f, 3.25f);
    EXPECT_EQ(i64, -5);
    EXPECT_EQ(keyBack, key);
    EXPECT_EQ(text, "text");
    // Nothing is left: the next read fails.
    EXPECT_FALSE(record.ReadU8(&u8));
}

TEST(DBRecordTest, TheRecordAndItsBaseShareOneCountAndKey)
{
    const cKXResKey key{1, 2, 3};
    // Starts at count 0; the three queries below take the references, and this raw pointer owns
    // none.
    auto* record = new cMemoryRecord();
    record->SetKey(&key);
    EXPECT_EQ(*record->GetKey(), key);
    cKXDBRecord* typed = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXDBRecord*>(record), kKXIIDDBRecord, &typed));
    EXPECT_EQ(typed, record);
    cKXDBRecordBase* base = nullptr;
    ASSERT_TRUE(KXQuery(typed, kKXIIDDBRecordBase, &base));
    // The base may sit at another address inside the object, so the pointer is compared after a
    // cast, not with the record's own.
    EXPECT_EQ(base, static_cast<cKXDBRecordBase*>(record));
    EXPECT_EQ(*base->GetKey(), key);
    cKXInterface* unknown = nullptr;
    ASSERT_TRUE(KXQuery(typed, kKXIIDUnknown, &unknown));
    // One reference each for typed, base and unknown, all on the same count, although it is read
    // through the base.
    EXPECT_EQ(base->GetRefCount(), 3u);
    // Points at itself to give a non-null value that a failed query must leave alone.
    void* untouched = &untouched;
    EXPECT_FALSE(record->QueryInterface(KXIID{0x1234}, &untouched));
    EXPECT_EQ(untouched, &untouched);
    // Each Release goes through a different interface yet lowers the same count, 3 to 0. After the
    // last one the raw record pointer is dead too.
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(base->Release(), 1u);
    EXPECT_EQ(typed->Release(), 0u);  // destroyed at 1
}

TEST(DBRecordTest, StringsOnEitherSideOfTheFixedBufferReadTheSame)
{
    // 1023, 1024 and 1025 lie just below, at and above 1024, where reading may change from one
    // buffer to another. 0 is the empty case, and 70000 does not fit in 16 bits.
    for (uint32_t length : {0u, 1u, 1023u, 1024u, 1025u, 70000u}) {
        SCOPED_TRACE(length);
        std::string text(length, '\0');
        // The pattern repeats every 23 characters, which does not divide 1024, so a block repeated
        // or placed wrongly shows. Index 1024 gives 1024 % 23 = 12, an 'M', not the 'A' of index
        // 0.
        for (uint32_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('A' + i % 23);
        cMemoryRecord record;
        ASSERT_TRUE(record.WriteString(cWQString(text)));
        // The four-byte length comes on top of the text: 1025 characters take 1029 bytes.
        ASSERT_EQ(record.mBytes.size(), 4u + length);
        // Starts with text so that the length 0 case proves the old content is replaced, not just
        // left alone.
        cWQString back("old");
        EXPECT_TRUE(record.ReadString(back));
        EXPECT_EQ(back.Std(), text);
    }
}

}  // namespace

namespace {

// Like the write cases, but the callback fills a variant. The same variant is later written, read
// back and compared, so one entry tests both directions.
struct VariantCase {
    const char* name;
    std::function<void(cWQVariant&)> make;
    std::vector<uint8_t> bytes;
};

// The stored form is a four-byte tag, then the value. Tags 1 to 12 hold one scalar. The array tags
// set 0x8000 and add a four-byte count before the elements: 02 80 00 00 is 0x8002, u16 elements,
// and a count of 3 means six bytes follow. Text is 0x800C with its length as the count. Tags
// 0x800D to 0x800F are fixed-size blocks with no count.
std::vector<VariantCase> VariantCases()
{
    return {
        {"u8", [](cWQVariant& v) { v.SetValue(uint8_t{0xAB}); }, Bytes({1, 0, 0, 0, 0xAB})},
        {"u16", [](cWQVariant& v) { v.SetValue(uint16_t{0x1234}); }, Bytes({2, 0, 0, 0, 0x34, 0x12})},
        {"u32", [](cWQVariant& v) { v.SetValue(uint32_t{0x12345678}); }, Bytes({3, 0, 0, 0, 0x78, 0x56, 0x34, 0x12})},
        {"u64", [](cWQVariant& v) { v.SetValue(uint64_t{0x8877665544332211}); },
         Bytes({4, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})},
        {"s8", [](cWQVariant& v) { v.SetValue(int8_t{-3}); }, Bytes({5, 0, 0, 0, 0xFD})},
        {"s16", [](cWQVariant& v) { v.SetValue(int16_t{-3}); }, Bytes({6, 0, 0, 0, 0xFD, 0xFF})},
        {"s32", [](cWQVariant& v) { v.SetValue(int32_t{-3}); }, Bytes({7, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF})},
        {"s64", [](cWQVariant& v) { v.SetValue(int64_t{-3}); },
         Bytes({8, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"float", [](cWQVariant& v) { v.SetValue(1.5f); }, Bytes({9, 0, 0, 0, 0, 0, 0xC0, 0x3F})},
        {"double", [](cWQVariant& v) { v.SetValue(-2.0); }, Bytes({10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0})},
        {"bool", [](cWQVariant& v) { v.SetValue(true); }, Bytes({11, 0, 0, 0, 1})},
        {"char", [](cWQVariant& v) { v.SetValue('z'); }, Bytes({12, 0, 0, 0, 'z'})},
        {"byte array", [](cWQVariant& v) { v.SetArray(kWQVarByteArray, "\x01\x02", 2); },
         Bytes({0, 0x80, 0, 0, 2, 0, 0, 0, 1, 2})},
        {"empty byte array", [](cWQVariant& v) { v.SetArray(kWQVarByteArray, nullptr, 0); },
         Bytes({0, 0x80, 0, 0, 0, 0, 0, 0})},
        {"u8 array", [](cWQVariant& v) { v.SetArray(kWQVarU8Array, "\x09", 1); }, Bytes({1, 0x80, 0, 0, 1, 0, 0, 0, 9})},
        {"u16 array",
         [](cWQVariant& v) {
             // This array ends with the lambda, but the variant is written afterwards, so the case
             // passes only if SetArray keeps its own copy. The other local arrays below rely on
             // the same.
             const uint16_t a[3] = {1, 2, 3};
             v.SetArray(kWQVarU16Array, a, 3);
         },
         Bytes({0x02, 0x80, 0, 0, 3, 0, 0, 0, 1, 0, 2, 0, 3, 0})},
        {"u32 array",
         [](cWQVariant& v) {
             const uint32_t a[1] = {0x01020304};
             v.SetArray(kWQVarU32Array, a, 1);
         },
         Bytes({3, 0x80, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1})},
        {"u64 array",
         [](cWQVariant& v) {
             const uint64_t a[1] = {0x0102030405060708};
             v.SetArray(kWQVarU64Array, a, 1);
         },
         Bytes({4, 0x80, 0, 0, 1, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1})},
        {"s8 array", [](cWQVariant& v) { v.SetArray(kWQVarS8Array, "\xFF\x7F", 2); },
         Bytes({5, 0x80, 0, 0, 2, 0, 0, 0, 0xFF, 0x7F})},
        {"s16 array",
         [](cWQVariant& v) {
             // Mixed signs show each element's byte order: -1 is FF FF and 0x0102 is 02 01.
             const int16_t a[2] = {-1, 0x0102};
             v.SetArray(kWQVarS16Array, a, 2);
         },
         Bytes({6, 0x80, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 2, 1})},
        {"s32 array",
         [](cWQVariant& v) {
             const int32_t a[1] = {-2};
             v.SetArray(kWQVarS32Array, a, 1);
         },
         Bytes({7, 0x80, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
        {"s64 array",
         [](cWQVariant& v) {
             const int64_t a[1] = {1};
             v.SetArray(kWQVarS64Array, a, 1);
         },
         Bytes({8, 0x80, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
        {"float array",
         [](cWQVariant& v) {
             // 1.0f is 0x3F800000 and -1.0f is 0xBF800000, so only the last byte of each element
             // differs.
             const float a[2] = {1.0f, -1.0f};
             v.SetArray(kWQVarFloatArray, a, 2);
         },
         Bytes({9, 0x80, 0, 0, 2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0xBF})},
        {"double array",
         [](cWQVariant& v) {
             // The double 1.0 is 0x3FF0000000000000; stored low byte first, it ends in F0 3F.
             const double a[1] = {1.0};
             v.SetArray(kWQVarDoubleArray, a, 1);
         },
         Bytes({10, 0x80, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
        {"bool array", [](cWQVariant& v) { v.SetArray(kWQVarBoolArray, "\x01\x00\x01", 3); },
         Bytes({11, 0x80, 0, 0, 3, 0, 0, 0, 1, 0, 1})},
        {"string", [](cWQVariant& v) { v.SetString(cWQString("hey")); },
         Bytes({12, 0x80, 0, 0, 3, 0, 0, 0, 'h', 'e', 'y'})},
        {"block16",
         [](cWQVariant& v) {
             // The count argument is 0 because the tag alone fixes the size. Four words follow the
             // tag directly, 4 + 16 = 20 bytes in all.
             const uint32_t w[4] = {1, 2, 3, 0xFFFFFFFF};
             v.SetArray(kWQVarBlock16, w, 0);
         },
         Bytes({13, 0x80, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"block8",
         [](cWQVariant& v) {
             const uint32_t w[2] = {5, 6};
             v.SetArray(kWQVarBlock8, w, 0);
         },
         Bytes({14, 0x80, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0})},
        {"block8b",
         [](cWQVariant& v) {
             // Has the same layout as block8, two words after the tag; only the tag, 0x800F
             // against 0x800E, keeps the two kinds apart.
             const uint32_t w[2] = {7, 8};
             v.SetArray(kWQVarBlock8B, w, 0);
         },
         Bytes({15, 0x80, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0})},
    };
}

// The stored form's bytes after the tag, through the variant's own data.
std::vector<uint8_t> ValueBytes(cWQVariant& v)
{
    const uint32_t tag = v.GetType();
    const uint32_t width = WQVariantElementSize(tag);
    const uint8_t* p = nullptr;
    size_t n = 0;
    // The tests depend on the numeric order of the tags: scalars lowest, then counted arrays, then
    // blocks. Blocks must be caught before the last branch, which would multiply their width by
    // the count.
    if (tag <= kWQVarChar) {
        p = static_cast<const uint8_t*>(v.GetValuePtr());
        n = width;
    } else if (tag >= kWQVarBlock16) {
        p = static_cast<const uint8_t*>(v.GetArrayData());
        n = width;
    } else {
        p = static_cast<const uint8_t*>(v.GetArrayData());
        // Widened before the multiplication so that the product is not limited to 32 bits. Three
        // u16 elements give 3 * 2 = 6 bytes.
        n = size_t{v.GetCount()} * width;
    }
    // An empty array may have no data pointer; it then compares as an empty vector, with no
    // pointer arithmetic on null.
    return p == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(p, p + n);
}

TEST(DBRecordVariantTest, EveryStoredTagWritesGoldenBytesAndReadsBack)
{
    for (const VariantCase& c : VariantCases()) {
        SCOPED_TRACE(c.name);
        cWQVariant v;
        c.make(v);
        cMemoryRecord record;
        EXPECT_TRUE(record.WriteVariant(v));
        EXPECT_EQ(record.mBytes, c.bytes);

        // ReadVariant makes the variant itself and hands the caller one reference, which the
        // Release at the end of the loop gives back.
        cWQVariant* back = nullptr;
        ASSERT_TRUE(record.ReadVariant(&back));
        // Stops the test here, since the checks below go through the pointer.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), v.GetType());
        EXPECT_EQ(back->GetCount(), v.GetCount());
        EXPECT_EQ(ValueBytes(*back), ValueBytes(v));
        // The read must use up exactly what the write produced; a byte too few or too many would
        // spoil the value after it in a longer record.
        EXPECT_EQ(record.mPosition, record.mBytes.size());
        back->Release();
    }
}

TEST(DBRecordVariantTest, TextIsWrittenUpToItsFirstNul)
{
    cWQVariant v;
    // Five characters go in, but the stored length is 2. WriteString differs: it keeps a NUL in
    // the middle and stores the full length.
    v.SetArray(kWQVarString, "ab\0cd", 5);
    cMemoryRecord record;
    EXPECT_TRUE(record.WriteVariant(v));
    EXPECT_EQ(record.mBytes, Bytes({12, 0x80, 0, 0, 2, 0, 0, 0, 'a', 'b'}));
}

TEST(DBRecordVariantTest, StoredBoolsOtherThanOneReadAsTrue)
{
    // Tag 11 is a bool and its stored byte is 7, which must read as plain true.
    cMemoryRecord scalar(Bytes({11, 0, 0, 0, 7}));
    cWQVariant* v = nullptr;
    ASSERT_TRUE(scalar.ReadVariant(&v));
    bool b = false;
    EXPECT_TRUE(v->GetValue(b));
    EXPECT_TRUE(b);
    v->Release();

    // The array form is normalised element by element: 0, 2, FF become 0, 1, 1. The raw bytes are
    // checked because a bool comparison would hide a 2.
    cMemoryRecord array(Bytes({11, 0x80, 0, 0, 3, 0, 0, 0, 0, 2, 0xFF}));
    ASSERT_TRUE(array.ReadVariant(&v));
    ASSERT_EQ(v->GetCount(), 3u);
    const auto* bytes = static_cast<const uint8_t*>(v->GetArrayData());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), Bytes({0, 1, 1}));
    v->Release();
}

TEST(DBRecordVariantTest, TagsWithoutAStoredFormWriteOnlyTheTag)
{
    cWQVariant empty;
    cMemoryRecord record;
    // The tag goes out before the write fails and is not taken back, so a false result can still
    // leave four bytes in the record.
    EXPECT_FALSE(record.WriteVariant(empty));
    EXPECT_EQ(record.mBytes, Bytes({0, 0, 0, 0}));

    cWQVariant object;
    // Even a null object sets the object tag, 0x7FFF, so this differs from the empty variant with
    // tag 0.
    object.SetObject(nullptr);
    ASSERT_EQ(object.GetType(), uint32_t{kWQVarObject});
    cMemoryRecord objectRecord;
    EXPECT_FALSE(objectRecord.WriteVariant(object));
    EXPECT_EQ(objectRecord.mBytes, Bytes({0xFF, 0x7F, 0, 0}));
}

// Reads of bytes that are cut short or claim more than the record holds:
// each fails, allocates nothing it was told to, and leaves the out value.
TEST(DBRecordMalformedTest, ShortAndLyingRecordsFail)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool variant;  // else a string
    };
    // The overflow entry claims 0x20000000 elements of eight bytes, exactly 4 GiB: a 32-bit
    // product would be 0 and seem to fit. Tags 13 and 0x8010 are one past the last scalar and the
    // last block. The count past the end asks for three u16 values, six bytes, where four remain.
    const Case cases[] = {
        {"no length", Bytes({1, 0}), false},
        {"string length past the end", Bytes({5, 0, 0, 0, 'a', 'b'}), false},
        {"string length 4 GiB", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'a'}), false},
        {"no tag", Bytes({3, 0}), true},
        {"tag 0", Bytes({0, 0, 0, 0, 1, 2, 3, 4}), true},
        {"tag 13", Bytes({13, 0, 0, 0, 1, 2, 3, 4}), true},
        {"tag 0x7FFF", Bytes({0xFF, 0x7F, 0, 0, 1, 2, 3, 4}), true},
        {"tag 0x8010", Bytes({0x10, 0x80, 0, 0, 1, 2, 3, 4}), true},
        {"cut u32", Bytes({3, 0, 0, 0, 1, 2}), true},
        {"cut double", Bytes({10, 0, 0, 0, 1, 2, 3, 4}), true},
        {"array without count", Bytes({2, 0x80, 0, 0, 1}), true},
        {"array count past the end", Bytes({2, 0x80, 0, 0, 3, 0, 0, 0, 1, 0, 2, 0}), true},
        {"array count overflows 32 bits", Bytes({4, 0x80, 0, 0, 0, 0, 0, 0x20, 1}), true},
        {"huge byte array", Bytes({0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), true},
        {"text length past the end", Bytes({12, 0x80, 0, 0, 9, 0, 0, 0, 'x'}), true},
        {"cut block16", Bytes({13, 0x80, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}), true},
        {"cut block8", Bytes({14, 0x80, 0, 0, 1, 0, 0, 0}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cMemoryRecord record(c.bytes);
        if (c.variant) {
            // Only a recognisable address, compared and never used as a variant.
            cWQVariant* untouched = reinterpret_cast<cWQVariant*>(&record);
            cWQVariant* out = untouched;
            EXPECT_FALSE(record.ReadVariant(&out));
            EXPECT_EQ(out, untouched);
        } else {
            cWQString out("before");
            EXPECT_FALSE(record.ReadString(out));
            EXPECT_EQ(out, "before");
        }
        // Where a failed read stops is left open, but it must not pass the end of the bytes.
        EXPECT_LE(record.mPosition, record.mBytes.size());
    }
}

TEST(DBRecordMalformedTest, ElementCountsThatOverflowFailWithoutReading)
{
    cMemoryRecord record(Bytes({1, 2, 3, 4}));
    uint32_t buffer[1];
    // Both products are exactly 2^32: 0x10000 * 0x10000 here and 0x40000000 * 4 in the next call.
    // Cut to 32 bits they are 0, and the read would seem to succeed.
    EXPECT_FALSE(record.ReadElements(buffer, 0x10000, 0x10000));
    EXPECT_FALSE(record.ReadU32Array(buffer, 0x40000000));
    // The size check must come before any raw read, as the buffer has room for one word only.
    EXPECT_EQ(record.mReads, 0);
    // Two elements of two bytes take all four. That they are still there shows the failed calls
    // moved nothing.
    EXPECT_TRUE(record.ReadElements(buffer, 2, 2));
    EXPECT_EQ(buffer[0], 0x04030201u);
}

}  // namespace
