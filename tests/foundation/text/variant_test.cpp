/*
 * Tests a tagged value that can hold a scalar, a string, an array, a fixed-size block or a counted
 * object. The tag decides which getter answers, and a getter that refuses must leave its target
 * alone, so targets are often filled with a known value first. Strings, arrays and blocks are
 * owned as copies, whereas objects are shared by reference count. Two helpers carry the scalar
 * tests, and a small counted class reports its own destruction through a flag, which shows the
 * moment a variant lets go of it.
 */
#include "foundation/text/variant.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Tries every typed getter; answers how many succeeded and checks that the
// failing ones left their targets alone.
int CountAnsweringGetters(const cWQVariant& v)
{
    int answered = 0;
    // The type of the sentinel selects the GetValue overload, so the exact types in the calls
    // below matter, not their values.
    auto probe = [&](auto sentinel) {
        auto target = sentinel;
        if (v.GetValue(target)) {
            ++answered;
        } else {
            // Comparing raw bytes shows a partial write as well.
            EXPECT_EQ(std::memcmp(&target, &sentinel, sizeof target), 0);
        }
    };
    probe(true);
    probe(int8_t{-7});
    probe(uint8_t{7});
    probe(int16_t{-7});
    probe(uint16_t{7});
    probe(int32_t{-7});
    probe(uint32_t{7});
    probe(int64_t{-7});
    probe(uint64_t{7});
    probe(7.5f);
    probe(7.5);
    // In C++ char is a type apart from int8_t and uint8_t, so it needs a probe of its own.
    probe('z');
    return answered;
}

// Stores one value and reads it back through the getter and through the typed pointer. Exactly one
// getter may answer, which rules out the neighbours of the same width. The floating values can be
// compared with ==, as they are stored and read back without arithmetic.
template <class T>
void CheckScalar(T value, uint32_t tag)
{
    cWQVariant v;
    EXPECT_TRUE(v.SetValue(value));
    EXPECT_EQ(v.GetType(), tag);
    // A scalar reports 0 elements, not 1, so the count cannot be used to tell whether a variant is
    // empty.
    EXPECT_EQ(v.GetCount(), 0u);
    T back{};
    EXPECT_TRUE(v.GetValue(back)) << tag;
    EXPECT_EQ(back, value) << tag;
    EXPECT_EQ(*v.GetValuePtr<T>(), value) << tag;
    EXPECT_EQ(CountAnsweringGetters(v), 1) << tag;
    EXPECT_EQ(WQVariantElementSize(tag), sizeof(T)) << tag;
}

TEST(Variant, NewVariantIsEmpty)
{
    cWQVariant v;
    EXPECT_EQ(v.GetType(), 0u);
    EXPECT_EQ(v.GetCount(), 0u);
    EXPECT_EQ(CountAnsweringGetters(v), 0);
    EXPECT_EQ(v.GetArrayData(), nullptr);
    cWQString s("keep");
    EXPECT_FALSE(v.GetString(s));
    EXPECT_EQ(s.Std(), "keep");
    // A known address in out shows that the refused query writes nothing, not even null.
    void* out = &s;
    EXPECT_FALSE(v.QueryObject(kKXIIDUnknown, &out));
    EXPECT_EQ(out, &s);
}

TEST(Variant, EachScalarAnswersOnlyItsOwnGetter)
{
    // The values are picked so that a wrong width or sign would alter them: 200 as a signed byte
    // is -56, 60000 as a signed 16-bit number is -5536, and 2.0e-300 would become 0 in a float.
    CheckScalar(true, kWQVarBool);
    CheckScalar(int8_t{-100}, kWQVarS8);
    CheckScalar(uint8_t{200}, kWQVarU8);
    CheckScalar(int16_t{-30000}, kWQVarS16);
    CheckScalar(uint16_t{60000}, kWQVarU16);
    CheckScalar(int32_t{-2000000000}, kWQVarS32);
    CheckScalar(uint32_t{4000000000u}, kWQVarU32);
    CheckScalar(int64_t{-5000000000000}, kWQVarS64);
    CheckScalar(uint64_t{0xFEDCBA9876543210}, kWQVarU64);
    CheckScalar(-1.5f, kWQVarFloat);
    CheckScalar(2.0e-300, kWQVarDouble);
    CheckScalar('Q', kWQVarChar);
}

TEST(Variant, NoConversionBetweenTypes)
{
    cWQVariant v;
    v.SetValue(uint32_t{5});
    int32_t s = 9;
    // The value 5 fits both types, yet the signed getter refuses: the tag has to match and the
    // range plays no part.
    EXPECT_FALSE(v.GetValue(s));
    EXPECT_EQ(s, 9);
    uint32_t u = 0;
    EXPECT_TRUE(v.GetValue(u));
    EXPECT_EQ(u, 5u);
}

TEST(Variant, RawConstructorTakesOnlyNarrowScalars)
{
    struct Case {
        uint32_t value;
        uint32_t tag;
        uint32_t expectedTag;
    };
    const std::vector<Case> cases = {
        {5, kWQVarU32, kWQVarU32},
        {0x1FF, kWQVarU8, kWQVarU8},
        {0x12345, kWQVarU16, kWQVarU16},
        {0xFFFFFFFF, kWQVarS8, kWQVarS8},
        {0xFFFF8000, kWQVarS16, kWQVarS16},
        {0xFFFFFFFF, kWQVarS32, kWQVarS32},
        {std::bit_cast<uint32_t>(1.5f), kWQVarFloat, kWQVarFloat},
        {1, kWQVarBool, kWQVarBool},
        {'A', kWQVarChar, kWQVarChar},
        // Wider or owning tags would claim bytes or a block the word cannot give.
        {5, kWQVarEmpty, kWQVarEmpty},
        {5, kWQVarU64, kWQVarEmpty},
        {5, kWQVarS64, kWQVarEmpty},
        {5, kWQVarDouble, kWQVarEmpty},
        {5, kWQVarObject, kWQVarEmpty},
        {5, kWQVarByteArray, kWQVarEmpty},
        {5, kWQVarString, kWQVarEmpty},
        {5, kWQVarBlock16, kWQVarEmpty},
        {5, kWQVarBlock8B, kWQVarEmpty},
        {5, 13, kWQVarEmpty},
        {5, 0x8010, kWQVarEmpty},
    };
    for (const Case& c : cases) {
        cWQVariant v(c.value, c.tag);
        EXPECT_EQ(v.GetType(), c.expectedTag) << std::hex << c.tag;
        EXPECT_EQ(v.GetCount(), 0u) << std::hex << c.tag;
        // A refused tag must also drop the word, or the 5 could later be taken for the address of
        // a block.
        if (c.expectedTag == kWQVarEmpty) {
            EXPECT_EQ(v.GetArrayData(), nullptr) << std::hex << c.tag;
        }
    }

    uint8_t u8 = 0;
    // The word is narrowed to its low bytes, so 0x1FF leaves 0xFF and 0x12345 leaves 0x2345.
    EXPECT_TRUE(cWQVariant(0x1FF, kWQVarU8).GetValue(u8));
    EXPECT_EQ(u8, 0xFF);
    uint16_t u16 = 0;
    EXPECT_TRUE(cWQVariant(0x12345, kWQVarU16).GetValue(u16));
    EXPECT_EQ(u16, 0x2345);
    int8_t s8 = 0;
    EXPECT_TRUE(cWQVariant(0xFFFFFFFF, kWQVarS8).GetValue(s8));
    EXPECT_EQ(s8, -1);
    int16_t s16 = 0;
    // The low 16 bits are 0x8000, which read as a signed number are -32768.
    EXPECT_TRUE(cWQVariant(0xFFFF8000, kWQVarS16).GetValue(s16));
    EXPECT_EQ(s16, -32768);
    int32_t s32 = 0;
    EXPECT_TRUE(cWQVariant(0xFFFFFFFF, kWQVarS32).GetValue(s32));
    EXPECT_EQ(s32, -1);
    float f = 0;
    // For a float the word holds the bit pattern and not the number, hence the bit_cast; a plain 1
    // would not come back as 1.0f.
    EXPECT_TRUE(cWQVariant(std::bit_cast<uint32_t>(1.5f), kWQVarFloat).GetValue(f));
    EXPECT_EQ(f, 1.5f);
    bool b = false;
    EXPECT_TRUE(cWQVariant(1, kWQVarBool).GetValue(b));
    EXPECT_TRUE(b);
    char ch = 0;
    EXPECT_TRUE(cWQVariant('A', kWQVarChar).GetValue(ch));
    EXPECT_EQ(ch, 'A');
    uint32_t u32 = 0;
    EXPECT_TRUE(cWQVariant(5, kWQVarU32).GetValue(u32));
    EXPECT_EQ(u32, 5u);
}

TEST(Variant, Strings)
{
    cWQVariant empty;
    // An empty string is still a value: the tag is set and GetString succeeds, though the count is
    // 0 as in an empty variant.
    EXPECT_TRUE(empty.SetString(cWQString()));
    EXPECT_EQ(empty.GetType(), kWQVarString);
    EXPECT_EQ(empty.GetCount(), 0u);
    cWQString out("not yet");
    EXPECT_TRUE(empty.GetString(out));
    EXPECT_EQ(out.Std(), "");

    // Bytes after a zero belong to the string too.
    const std::string text("hel\0lo", 6);
    // The braces are needed here. With parentheses the line would declare a function that takes a
    // cWQString named text.
    cWQVariant v{cWQString(text)};
    EXPECT_EQ(v.GetType(), kWQVarString);
    EXPECT_EQ(v.GetCount(), 6u);
    EXPECT_EQ(std::memcmp(v.GetArrayData(), text.data(), 6), 0);
    EXPECT_TRUE(v.GetString(out));
    EXPECT_EQ(out.Std(), text);

    cWQStringInterface* made = nullptr;
    // This form creates a string object and passes it to the caller, who has to Release it; the
    // other form copies into a string the caller already has.
    EXPECT_TRUE(v.GetString(&made));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(std::string(made->View()), text);
    EXPECT_EQ(made->Release(), 0u);  // it came with exactly one reference

    cWQVariant number(7, kWQVarU32);
    cWQStringInterface* none = nullptr;
    EXPECT_FALSE(number.GetString(&none));
    EXPECT_EQ(none, nullptr);
    out.AssignCString("same");
    EXPECT_FALSE(number.GetString(out));
    EXPECT_EQ(out.Std(), "same");
}

TEST(Variant, SettingAScalarFreesTheBlock)
{
    cWQVariant v{cWQString("some text")};
    EXPECT_EQ(v.GetCount(), 9u);
    // The old block must be let go while the tag still says there is one. Afterwards the count
    // falls from 9 to 0, so nothing takes the scalar for a block.
    v.SetValue(uint8_t{3});
    EXPECT_EQ(v.GetType(), kWQVarU8);
    EXPECT_EQ(v.GetCount(), 0u);
    uint8_t back = 0;
    EXPECT_TRUE(v.GetValue(back));
    EXPECT_EQ(back, 3);
}

TEST(Variant, ArraysAndBlocksAreCopied)
{
    // The first 24 bytes are nonzero, which covers the longest comparison below, three elements of
    // 8 bytes.
    const uint8_t source[64] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    struct Case {
        uint32_t tag;
        uint32_t elementSize;
    };
    const std::vector<Case> arrays = {
        {kWQVarByteArray, 1}, {kWQVarU8Array, 1}, {kWQVarU16Array, 2}, {kWQVarU32Array, 4},
        {kWQVarU64Array, 8}, {kWQVarS8Array, 1}, {kWQVarS16Array, 2}, {kWQVarS32Array, 4},
        {kWQVarS64Array, 8}, {kWQVarFloatArray, 4}, {kWQVarDoubleArray, 8}, {kWQVarBoolArray, 1},
        {kWQVarString, 1},
    };
    for (const Case& c : arrays) {
        uint8_t data[64];
        std::memcpy(data, source, sizeof data);
        cWQVariant v;
        // The count is in elements and not in bytes: 3 copies 3 bytes for a byte array but 24 for
        // 64-bit numbers.
        v.SetArray(c.tag, data, 3);
        data[0] = 0xEE;  // the variant owns its own copy
        EXPECT_EQ(v.GetType(), c.tag);
        EXPECT_EQ(v.GetCount(), 3u);
        EXPECT_EQ(WQVariantElementSize(c.tag), c.elementSize);
        ASSERT_NE(v.GetArrayData(), nullptr);
        EXPECT_EQ(std::memcmp(v.GetArrayData(), source, 3 * c.elementSize), 0) << std::hex << c.tag;
    }

    const std::vector<Case> blocks = {{kWQVarBlock16, 16}, {kWQVarBlock8, 8}, {kWQVarBlock8B, 8}};
    for (const Case& c : blocks) {
        cWQVariant v;
        // If the 99 were used, even an 8-byte block would read 792 bytes from a source of 64.
        v.SetArray(c.tag, source, 99);  // the count does not apply to a block
        EXPECT_EQ(v.GetType(), c.tag);
        EXPECT_EQ(v.GetCount(), 0u);
        EXPECT_EQ(WQVariantElementSize(c.tag), c.elementSize);
        EXPECT_EQ(std::memcmp(v.GetArrayData(), source, c.elementSize), 0) << std::hex << c.tag;
        // The count of a block is 0, so the copy has to take its size from the tag. The differing
        // addresses show that each variant has a block of its own to free.
        cWQVariant copy(v);
        EXPECT_EQ(copy.GetType(), c.tag);
        EXPECT_NE(copy.GetArrayData(), v.GetArrayData());
        EXPECT_EQ(std::memcmp(copy.GetArrayData(), source, c.elementSize), 0) << std::hex << c.tag;
    }

    // A tag that is no array changes nothing.
    cWQVariant v;
    v.SetValue(int16_t{4});
    v.SetArray(0x8010, source, 3);
    v.SetArray(kWQVarU32, source, 3);
    EXPECT_EQ(v.GetType(), kWQVarS16);
    // Size 0 is the answer for an unknown tag and also for object and empty, which have no
    // elements to copy.
    EXPECT_EQ(WQVariantElementSize(0x8010), 0u);
    EXPECT_EQ(WQVariantElementSize(kWQVarObject), 0u);
    EXPECT_EQ(WQVariantElementSize(kWQVarEmpty), 0u);

    // Zero elements and missing data.
    v.SetArray(kWQVarU32Array, nullptr, 0);
    EXPECT_EQ(v.GetType(), kWQVarU32Array);
    EXPECT_EQ(v.GetCount(), 0u);
    // Missing data with a count gives elements filled with zeros, here 2 * 2 = 4 bytes.
    v.SetArray(kWQVarU16Array, nullptr, 2);
    EXPECT_EQ(v.GetCount(), 2u);
    const uint8_t zeros[4] = {};
    EXPECT_EQ(std::memcmp(v.GetArrayData(), zeros, 4), 0);
}

TEST(Variant, CloneIsIndependent)
{
    const int32_t values[3] = {10, -20, 30};
    cWQVariant source;
    source.SetArray(kWQVarS32Array, values, 3);
    cWQVariant* clone = nullptr;
    EXPECT_TRUE(source.Clone(&clone));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), kWQVarS32Array);
    EXPECT_EQ(clone->GetCount(), 3u);
    // The write goes into the clone's block; if the two shared one, the source would show 99
    // instead of -20.
    static_cast<int32_t*>(clone->GetArrayData())[1] = 99;
    EXPECT_EQ(static_cast<int32_t*>(source.GetArrayData())[1], -20);
    EXPECT_EQ(clone->Release(), 0u);  // one reference, now gone

    cWQVariant scalar;
    scalar.SetValue(2.5);
    // The pointer still holds the address of the clone released above, so Clone must overwrite it
    // without using the old value.
    ASSERT_TRUE(scalar.Clone(&clone));
    double d = 0;
    EXPECT_TRUE(clone->GetValue(d));
    EXPECT_EQ(d, 2.5);
    clone->Release();
}

TEST(Variant, AssignCases)
{
    cWQVariant text{cWQString("abc")};
    cWQVariant target;
    target.Assign(&text);
    EXPECT_EQ(target.GetType(), kWQVarString);
    EXPECT_NE(target.GetArrayData(), text.GetArrayData());
    cWQString out;
    EXPECT_TRUE(target.GetString(out));
    EXPECT_EQ(out.Std(), "abc");

    cWQVariant number;
    number.SetValue(int64_t{-9});
    // The target owns a text block at this point, which has to make way for the scalar.
    EXPECT_TRUE(target.CopyFrom(number));
    int64_t n = 0;
    EXPECT_TRUE(target.GetValue(n));
    EXPECT_EQ(n, -9);

    // Null is a legal source for Assign and empties the target.
    target.Assign(nullptr);
    EXPECT_EQ(target.GetType(), kWQVarEmpty);

    // The target is filled again first, so that assigning an empty variant has something to
    // remove.
    target = text;
    cWQVariant empty;
    target = empty;
    EXPECT_EQ(target.GetType(), kWQVarEmpty);
    EXPECT_EQ(target.GetCount(), 0u);
}

TEST(Variant, CopyFromItselfKeepsTheBlock)
{
    const uint16_t values[4] = {1, 2, 3, 4};
    cWQVariant v;
    v.SetArray(kWQVarU16Array, values, 4);
    // Source and target are one object here. Freeing the old block before copying would leave
    // nothing to copy from.
    v.CopyFrom(v);
    EXPECT_EQ(v.GetType(), kWQVarU16Array);
    ASSERT_EQ(v.GetCount(), 4u);
    EXPECT_EQ(std::memcmp(v.GetArrayData(), values, sizeof values), 0);

    // Its own block as the source of a shorter array.
    v.SetArray(kWQVarU16Array, v.GetArrayData(), 2);
    ASSERT_EQ(v.GetCount(), 2u);
    // Two of the four elements remain, so 4 bytes are compared.
    EXPECT_EQ(std::memcmp(v.GetArrayData(), values, 4), 0);
}

TEST(Variant, ClearKeepsScalarBitsAndResetZeroesThem)
{
    cWQVariant v;
    v.SetValue(uint32_t{7});
    v.Clear();
    EXPECT_EQ(v.GetType(), kWQVarEmpty);
    // The typed pointer does not look at the tag, so the 7 can still be read although the variant
    // counts as empty. Code that reads this way must check GetType itself.
    EXPECT_EQ(*v.GetValuePtr<uint32_t>(), 7u);
    EXPECT_TRUE(v.Reset());
    // Reading 64 bits covers the width of the largest scalar, not just the four bytes that held
    // the 7.
    EXPECT_EQ(*v.GetValuePtr<uint64_t>(), 0u);

    // The value field is writable through its pointer.
    v.SetValue(int32_t{0});
    *v.GetValuePtr<int32_t>() = -12;
    // Writing through the pointer does not touch the tag. The getter finds -12 because the variant
    // was set to an int32_t beforehand.
    int32_t back = 0;
    EXPECT_TRUE(v.GetValue(back));
    EXPECT_EQ(back, -12);
    EXPECT_EQ(v.GetValuePtr(), static_cast<void*>(v.GetValuePtr<int32_t>()));
}

// Counts its references and notes its destruction.
class cTracked : public cKXInterface {
public:
    // The flag belongs to the test and must outlive the object, as the destructor writes through
    // it.
    explicit cTracked(bool* destroyed) : mDestroyed(destroyed) {}
    virtual ~cTracked() { *mDestroyed = true; }
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDUnknown)
            return false;
        *out = static_cast<cKXInterface*>(this);
        // The pointer handed out counts as a reference, which the caller has to give back.
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefs; }
    // Returns a literal 0 after the delete, since mRefs may no longer be read then. Someone must
    // have called AddRef before: from 0 the count would wrap to 0xFFFFFFFF and the object would
    // stay.
    uint32_t Release() override
    {
        if (--mRefs == 0) {
            delete this;
            return 0;
        }
        return mRefs;
    }
    // Starts at 0, so the first holder brings it to 1. It is public so that the tests can read it
    // without changing it.
    uint32_t mRefs = 0;
    bool* mDestroyed;
};

TEST(Variant, HeldObjectsAreCounted)
{
    bool destroyed = false;
    cTracked* object = new cTracked(&destroyed);
    object->AddRef();  // the test's own reference
    {
        cWQVariant a;
        EXPECT_TRUE(a.SetObject(object));
        EXPECT_EQ(a.GetType(), kWQVarObject);
        // One reference is the test's own and one belongs to the variant.
        EXPECT_EQ(object->mRefs, 2u);
        EXPECT_EQ(a.GetArrayData(), static_cast<cKXInterface*>(object));

        cWQVariant b;
        b.Assign(&a);
        EXPECT_EQ(object->mRefs, 3u);

        void* out = nullptr;
        EXPECT_TRUE(b.QueryObject(kKXIIDUnknown, &out));
        EXPECT_EQ(out, static_cast<cKXInterface*>(object));
        EXPECT_EQ(object->mRefs, 4u);
        // Gives back the reference that QueryObject added, so the count is 3 again: the test, a
        // and b.
        object->Release();
        void* untouched = &destroyed;
        // The variant passes the question to the object, which knows just one id and refuses this
        // one.
        EXPECT_FALSE(b.QueryObject(kWQIIDVariant, &untouched));
        EXPECT_EQ(untouched, &destroyed);

        // Holding the same object again must not let it go in between.
        object->Release();
        // The test's reference has just been given up, so the object now lives through a and b
        // alone, and clearing b leaves 1.
        b.Clear();
        EXPECT_EQ(object->mRefs, 1u);  // a holds the only reference
        object = nullptr;
        // The count is 1 here. Releasing the old object before adding a reference to the new one
        // would destroy it within this call, as both are the same.
        EXPECT_TRUE(a.SetObject(static_cast<cKXInterface*>(a.GetArrayData())));
        EXPECT_FALSE(destroyed);
        // The void pointer holds the address of the interface, so it must be cast back to that
        // type before the step down to cTracked.
        EXPECT_EQ(static_cast<cTracked*>(static_cast<cKXInterface*>(a.GetArrayData()))->mRefs, 1u);
    }
    // Leaving the block destroyed a, which gave up the last reference.
    EXPECT_TRUE(destroyed);
}

TEST(Variant, ObjectReplacedByValueIsReleased)
{
    bool destroyed = false;
    cWQVariant v;
    // The new object has count 0 and the test keeps no reference, so the variant's is the only one
    // and replacing the value destroys it.
    v.SetObject(new cTracked(&destroyed));
    v.SetValue(1.0f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(v.GetType(), kWQVarFloat);

    // A null object still sets the object tag. The tag alone does not prove there is something to
    // call, so QueryObject must fail here without going through the pointer.
    v.SetObject(nullptr);
    EXPECT_EQ(v.GetType(), kWQVarObject);
    void* out = nullptr;
    EXPECT_FALSE(v.QueryObject(kKXIIDUnknown, &out));
    EXPECT_EQ(out, nullptr);
}

TEST(Variant, QueryInterfaceAndRelease)
{
    bool destroyed = false;
    cWQVariant* v = new cWQVariant;
    v->SetObject(new cTracked(&destroyed));
    // A variant made with new starts at 0, as the strings do. This reference and the two
    // successful queries make 3, so the third Release below is the last.
    EXPECT_EQ(v->AddRef(), 1u);
    void* out = nullptr;
    EXPECT_TRUE(v->QueryInterface(kWQIIDVariant, &out));
    EXPECT_EQ(out, v);
    EXPECT_TRUE(v->QueryInterface(kKXIIDUnknown, &out));
    EXPECT_EQ(out, static_cast<cKXInterface*>(v));
    void* untouched = &destroyed;
    EXPECT_FALSE(v->QueryInterface(kWQIIDString, &untouched));
    EXPECT_EQ(untouched, &destroyed);
    EXPECT_EQ(v->Release(), 2u);
    EXPECT_EQ(v->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(v->Release(), 0u);  // destroys the variant, which lets the object go
    EXPECT_TRUE(destroyed);
}

}  // namespace
