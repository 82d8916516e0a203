/*
 * Exercises the binary and text streams through small in-memory doubles, which replace just the
 * raw Write, Read or PutCString call, so that the typed calls, shift operators and string formats
 * run through the stream classes themselves. Writers are compared with exact expected bytes or
 * text; readers are fed hand-built bytes and checked for value, failure flag and bytes left over.
 * Byte order is a setting held by the stream and not recorded in the data, so a test that changes
 * it does so before moving values. Later tests cover the plain base streams, reference counting
 * and the decimal and hex output of the text stream.
 */
#include "foundation/files/byte_streams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Collects what is written.
class cMemoryOut : public cWQOutStream {
public:
    // Appends, so mBytes holds the output of all the calls made on this stream, in order. A count
    // of zero gives an empty range and adds nothing.
    void Write(const void* bytes, uint32_t count) override
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        mBytes.insert(mBytes.end(), p, p + count);
    }
    Bytes mBytes;
};

// Serves a fixed block of bytes; a read past the end fails and reads nothing.
class cMemoryIn : public cWQInStream {
public:
    explicit cMemoryIn(Bytes bytes) : mBytes(std::move(bytes)) {}
    void Read(void* bytes, uint32_t count) override
    {
        // Recorded before the bounds check, so a refused request is listed too.
        // GetStringAcceptsFiveBytePrefix relies on this to see the final 255.
        mReads.push_back(count);
        // Compared with what is left rather than by adding count to the position, which could
        // overflow. The position advances only after this check passes, so the subtraction cannot
        // go below zero.
        if (count > mBytes.size() - mPosition) {
            SetFailed();
            return;
        }
        std::memcpy(bytes, mBytes.data() + mPosition, count);
        // Moves on success only. After a failed read Remaining still counts the bytes that were
        // not delivered, as the "short text" case expects.
        mPosition += count;
    }
    size_t Remaining() const { return mBytes.size() - mPosition; }
    Bytes mBytes;
    size_t mPosition = 0;
    std::vector<uint32_t> mReads;
};

// Keeps the text and each PutCString call.
class cTextCapture : public cWQTextOutStream {
public:
    void PutCString(const char* text) override
    {
        mText += text;
        mCalls.push_back(text);
    }
    std::string mText;
    std::vector<std::string> mCalls;
};

// Copies the characters without a terminating zero, since neither string format puts one in the
// stream.
Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The first block is taken by value and extended as a copy. That keeps the caller's block
// unchanged and makes Concat(x, x) valid, because a vector may not insert a range of itself.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ByteOrder, SwapFunctionsReverseBytes)
{
    EXPECT_EQ(WQSwap16(0x1234), 0x3412);
    EXPECT_EQ(WQSwap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(WQSwap64(0x0102030405060708ull), 0x0807060504030201ull);
    // Swapping twice must give back the starting value.
    EXPECT_EQ(WQSwap64(WQSwap64(0xDEADBEEF00C0FFEEull)), 0xDEADBEEF00C0FFEEull);
}

// One row of the byte table. With native false the stream keeps its default big-endian order. The
// braced type inside write selects the Put overload being tested.
struct GoldenCase {
    const char* name;
    bool native;
    std::function<void(cWQOutStream&)> write;
    Bytes expected;
};

// The "little" rows expect native order to put the lowest byte first, so the table holds on a
// little-endian machine. Floating-point values do not follow the setting: 1.0f has the bits
// 0x3F800000 and comes out as 00 00 80 3F in both orders, and 1.0 likewise ends in F0 3F with
// big-endian integers.
TEST(OutStream, GoldenBytesInBothOrders)
{
    const std::vector<GoldenCase> cases = {
        {"u32 big", false, [](cWQOutStream& s) { s.Put(uint32_t{0x12345678}); }, {0x12, 0x34, 0x56, 0x78}},
        {"u32 little", true, [](cWQOutStream& s) { s.Put(uint32_t{0x12345678}); }, {0x78, 0x56, 0x34, 0x12}},
        {"s32 big", false, [](cWQOutStream& s) { s.Put(int32_t{-2}); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"u16 big", false, [](cWQOutStream& s) { s.Put(uint16_t{0x1234}); }, {0x12, 0x34}},
        {"u16 little", true, [](cWQOutStream& s) { s.Put(uint16_t{0x1234}); }, {0x34, 0x12}},
        {"s16 little", true, [](cWQOutStream& s) { s.Put(int16_t{-2}); }, {0xFE, 0xFF}},
        {"u64 big", false, [](cWQOutStream& s) { s.Put(uint64_t{0x0102030405060708}); },
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {"u64 little", true, [](cWQOutStream& s) { s.Put(uint64_t{0x0102030405060708}); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"s64 big", false, [](cWQOutStream& s) { s.Put(int64_t{-256}); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
        {"u8", false, [](cWQOutStream& s) { s.Put(uint8_t{0xAB}); }, {0xAB}},
        {"s8", true, [](cWQOutStream& s) { s.Put(int8_t{-1}); }, {0xFF}},
        {"float big", false, [](cWQOutStream& s) { s.Put(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"float little", true, [](cWQOutStream& s) { s.Put(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"double big", false, [](cWQOutStream& s) { s.Put(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"double little", true, [](cWQOutStream& s) { s.Put(-2.0); }, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
    };
    for (const GoldenCase& c : cases) {
        cMemoryOut out;
        // The other rows make no call at all, so they also pin big-endian as the order of a new
        // stream.
        if (c.native) {
            EXPECT_TRUE(out.SetByteOrder(true));
        }
        c.write(out);
        EXPECT_EQ(out.mBytes, c.expected) << c.name;
    }
}

// Without the reset the writer would give 78 56 34 12 and the reader 0x3412, so both directions
// show whether the order really went back.
TEST(OutStream, ResetByteOrderReturnsToBigEndian)
{
    cMemoryOut out;
    out.SetByteOrder(true);
    EXPECT_TRUE(out.ResetByteOrder());
    out.Put(uint32_t{0x12345678});
    EXPECT_EQ(out.mBytes, (Bytes{0x12, 0x34, 0x56, 0x78}));

    cMemoryIn in({0x12, 0x34});
    in.SetByteOrder(true);
    EXPECT_TRUE(in.ResetByteOrder());
    uint16_t v = 0;
    in.Get(v);
    EXPECT_EQ(v, 0x1234);
}

// The prefix carries seven bits per byte, lowest group first, with the high bit set on every byte
// but the last. For 300 the low seven bits are 0x2C, stored as 0xAC, and 300 >> 7 leaves 0x02.
struct LengthCase {
    uint32_t length;
    Bytes prefix;
};

// The lengths sit on both sides of the points where the prefix grows: 127 is the last to fit one
// byte and 16383 the last to fit two. From 300 up the text is also longer than one 255-character
// read chunk.
const std::vector<LengthCase> kLengthCases = {
    {0, {0x00}},
    {1, {0x01}},
    {127, {0x7F}},
    {128, {0x80, 0x01}},
    {300, {0xAC, 0x02}},
    {16383, {0xFF, 0x7F}},
    {16384, {0x80, 0x80, 0x01}},
};

TEST(OutStream, PutStringWritesVariableLengthPrefix)
{
    for (const LengthCase& c : kLengthCases) {
        std::string text(c.length, 'x');
        // A repeating alphabet instead of one letter, so that lost or shifted characters show in
        // the comparison.
        for (uint32_t i = 0; i < c.length; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        cMemoryOut out;
        out.PutString(cWQString(text));
        EXPECT_EQ(out.mBytes, Concat(c.prefix, Text(text))) << c.length;
    }
}

TEST(InStream, GetStringReadsVariableLengthPrefix)
{
    for (const LengthCase& c : kLengthCases) {
        const std::string text(c.length, 'q');
        cMemoryIn in(Concat(c.prefix, Text(text)));
        cWQString target;
        in.GetString(target);
        EXPECT_FALSE(in.IsFailed()) << c.length;
        EXPECT_EQ(target.Std(), text) << c.length;
        // Nothing may be left over: prefix and text together must be consumed exactly, or the next
        // value in a stream would start at the wrong byte.
        EXPECT_EQ(in.Remaining(), 0u) << c.length;
    }
}

TEST(InStream, GetStringAcceptsFiveBytePrefix)
{
    // 2^28 in five bytes: a valid length, so the characters are asked for.
    cMemoryIn in({0x80, 0x80, 0x80, 0x80, 0x01, 'a', 'b'});
    cWQString target("keep");
    in.GetString(target);
    EXPECT_TRUE(in.IsFailed());  // far fewer characters than announced
    // Five single-byte reads fetch the prefix, then one read asks for the first chunk of 255. Its
    // failure ends the loop, so an announced length of 268435456 causes no further requests.
    EXPECT_EQ(in.mReads, (std::vector<uint32_t>{1, 1, 1, 1, 1, 255}));
    EXPECT_EQ(target.Std(), "keep");
}

// The fifth byte still has its continuation bit set, so no valid 32-bit length can follow.
// GetString must set the failure flag and leave the target alone. The last row would have ended
// properly at its sixth byte, but that byte must not be read.
TEST(InStream, GetStringRejectsEndlessContinuationBytes)
{
    const std::vector<Bytes> corrupt = {
        Bytes(6, 0x80),
        Bytes(40, 0xFF),
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 'a'},
    };
    for (const Bytes& bytes : corrupt) {
        cMemoryIn in(bytes);
        cWQString target("untouched");
        in.GetString(target);
        EXPECT_TRUE(in.IsFailed());
        EXPECT_EQ(target.Std(), "untouched");
        // No more than the five bytes a 32-bit length can have were taken.
        EXPECT_EQ(in.mPosition, 5u);
    }
}

TEST(InStream, GetStringAppendsInChunksAndStopsAtFailure)
{
    {
        // The target is not cleared first: "ab" followed by the three characters read gives
        // "abxyz".
        cMemoryIn in(Concat({0x03}, Text("xyz")));
        cWQString target("ab");
        in.GetString(target);
        EXPECT_EQ(target.Std(), "abxyz");
    }
    {
        // 300 announced, 260 present: the first chunk of 255 arrives, the
        // failed second one is not appended.
        cMemoryIn in(Concat({0xAC, 0x02}, Bytes(260, 'k')));
        // After the first chunk 5 characters remain while 45 are requested. The target keeps the
        // 255 already appended, so a caller has to check IsFailed and not judge by the text alone.
        cWQString target;
        in.GetString(target);
        EXPECT_TRUE(in.IsFailed());
        EXPECT_EQ(target.Std(), std::string(255, 'k'));
    }
    {
        // Each chunk is appended as a C string: a zero byte ends its chunk.
        Bytes body(300, 'm');
        body[10] = 0;
        cMemoryIn in(Concat({0xAC, 0x02}, body));
        cWQString target;
        in.GetString(target);
        EXPECT_FALSE(in.IsFailed());
        // The 300 characters arrive as chunks of 255 and 45. The first is cut at index 10 and
        // loses the rest of its characters; the second has no zero and is kept whole, which leaves
        // 55 in total. The stream does not count this as a failure.
        EXPECT_EQ(target.Std(), std::string(10, 'm') + std::string(45, 'm'));
    }
}

// This format uses one plain length byte, not the seven-bit prefix of PutString, so 254 is the
// single byte FE. A length of 256 reduced to a byte would be 0 and announce an empty string; the
// table expects 255.
TEST(OutStream, PutCStringLengthByte)
{
    struct Case {
        size_t length;
        uint8_t lengthByte;
    };
    // Longer than 255: clamped to the first 255 characters, never wrapped.
    const std::vector<Case> cases = {{0, 0}, {3, 3}, {254, 254}, {255, 255}, {256, 255}, {300, 255}, {1000, 255}};
    for (const Case& c : cases) {
        std::string text(c.length, ' ');
        for (size_t i = 0; i < c.length; ++i)
            text[i] = static_cast<char>('A' + i % 23);
        cMemoryOut out;
        out.PutCString(text.c_str());
        EXPECT_EQ(out.mBytes, Concat({c.lengthByte}, Text(text.substr(0, c.lengthByte)))) << c.length;
    }
}

// The announced length is 6 but the maximum is 4. Four characters are stored with a terminator,
// which needs the fifth buffer byte, and "et" stays in the stream. The next Get therefore returns
// 'e': a caller that truncates must deal with the rest itself.
TEST(InStream, GetCStringHonoursMaximum)
{
    cMemoryIn in(Concat({0x06}, Text("planet")));
    char buffer[5];
    std::memset(buffer, '#', sizeof buffer);
    in.GetCString(buffer, 4);
    EXPECT_FALSE(in.IsFailed());
    EXPECT_STREQ(buffer, "plan");
    EXPECT_EQ(in.Remaining(), 2u);
    uint8_t next = 0;
    in.Get(next);
    EXPECT_EQ(next, 'e');
}

// On failure the buffer must still become an empty string, whether the length byte or the text is
// missing. A maximum of zero is no failure: the length byte is consumed and both characters stay
// unread.
TEST(InStream, GetCStringCases)
{
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t maximum;
        std::string expected;
        bool failed;
        size_t remaining;
    };
    const std::vector<Case> cases = {
        {"fits", Concat({0x03}, Text("abc!")), 10, "abc", false, 1},
        {"exact", Concat({0x03}, Text("abc")), 3, "abc", false, 0},
        {"empty", {0x00, 'z'}, 10, "", false, 1},
        {"maximum zero", Concat({0x02}, Text("ab")), 0, "", false, 2},
        {"no length byte", {}, 10, "", true, 0},
        {"short text", Concat({0x05}, Text("ab")), 10, "", true, 2},
    };
    for (const Case& c : cases) {
        cMemoryIn in(c.bytes);
        // One byte more than the maximum, for the terminator. The '#' filling means the zero that
        // ends the string has to come from GetCString.
        std::vector<char> buffer(c.maximum + 1, '#');
        in.GetCString(buffer.data(), c.maximum);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.name;
        EXPECT_EQ(in.IsFailed(), c.failed) << c.name;
        EXPECT_EQ(in.Remaining(), c.remaining) << c.name;
    }
}

// A small record that writes and reads itself.
class cPoint : public cWQStreamable {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    // The count is constant because points are local variables here; a Release that deleted the
    // object would break them.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool WriteToStream(cWQOutStream& stream) override
    {
        // Six bytes without any tag: four for mX, then two for mY. ReadFromStream must take the
        // same fields in the same order.
        stream << mX << mY;
        return true;
    }
    bool ReadFromStream(cWQInStream& stream) override
    {
        stream >> mX >> mY;
        // The shift operators return the stream and not a result, so success is read from the
        // failure flag after both fields.
        return !stream.IsFailed();
    }
    int32_t mX = 0;
    int16_t mY = 0;
};

TEST(Streams, RoundTripInBothOrders)
{
    for (const bool native : {false, true}) {
        cMemoryOut out;
        out.SetByteOrder(native);
        cPoint point;
        point.mX = -70000;
        point.mY = 1234;
        out << int8_t{-5} << uint8_t{250} << int16_t{-30000} << uint16_t{60000} << int32_t{-2000000000}
            << uint32_t{4000000000u} << int64_t{-5000000000000} << uint64_t{0xFEDCBA9876543210} << 3.25f
            << -0.1 << cWQString("words") << "short" << point;
        // The point is written a second time, now through PutObject, which also passes on the
        // object's answer. The reading side mirrors this with the operator first and GetObject
        // second.
        EXPECT_TRUE(out.PutObject(point));

        cMemoryIn in(out.mBytes);
        // The bytes do not say which order they were written in, so the reader must be given the
        // same setting as the writer.
        in.SetByteOrder(native);
        int8_t s8 = 0;
        uint8_t u8 = 0;
        int16_t s16 = 0;
        uint16_t u16 = 0;
        int32_t s32 = 0;
        uint32_t u32 = 0;
        int64_t s64 = 0;
        uint64_t u64 = 0;
        float f = 0;
        double d = 0;
        cWQString text;
        in >> s8 >> u8 >> s16 >> u16 >> s32 >> u32 >> s64 >> u64 >> f >> d >> text;
        char cstring[16];
        in.GetCString(cstring, 15);
        cPoint back;
        in >> back;
        cPoint again;
        EXPECT_TRUE(in.GetObject(again));

        EXPECT_FALSE(in.IsFailed());
        // Confirms that every reader took exactly as many bytes as its writer produced, including
        // both ways of reading an object.
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(s8, -5);
        EXPECT_EQ(u8, 250);
        EXPECT_EQ(s16, -30000);
        EXPECT_EQ(u16, 60000);
        EXPECT_EQ(s32, -2000000000);
        EXPECT_EQ(u32, 4000000000u);
        EXPECT_EQ(s64, -5000000000000);
        EXPECT_EQ(u64, 0xFEDCBA9876543210u);
        EXPECT_EQ(f, 3.25f);
        EXPECT_EQ(d, -0.1);
        EXPECT_EQ(text.Std(), "words");
        EXPECT_STREQ(cstring, "short");
        EXPECT_EQ(back.mX, -70000);
        EXPECT_EQ(back.mY, 1234);
        EXPECT_EQ(again.mX, -70000);
        EXPECT_EQ(again.mY, 1234);
    }
}

TEST(InStream, ReadOfWrongOrderGivesReversedValue)
{
    cMemoryIn in({0x12, 0x34, 0x56, 0x78});
    // The lowest byte now comes first, so 0x12 lands at the bottom and 0x78 at the top of the
    // value.
    in.SetByteOrder(true);
    uint32_t v = 0;
    in.Get(v);
    EXPECT_EQ(v, 0x78563412u);
}

// The base input stream has no data, so each call must set the failure flag. Numbers and cWQString
// targets keep their old value, while GetCString empties its buffer. Values such as 0x1234 read
// differently when reversed, so a byte swap applied after a failed read would show.
TEST(InStream, PlainStreamFailsEveryRead)
{
    const std::vector<std::function<void(cWQInStream&)>> reads = {
        [](cWQInStream& s) { int8_t v = 7; s.Get(v); EXPECT_EQ(v, 7); },
        [](cWQInStream& s) { uint8_t v = 7; s >> v; EXPECT_EQ(v, 7); },
        [](cWQInStream& s) { int16_t v = 7; s.Get(v); EXPECT_EQ(v, 7); },
        [](cWQInStream& s) { uint16_t v = 0x1234; s >> v; EXPECT_EQ(v, 0x1234); },
        [](cWQInStream& s) { int32_t v = 7; s.Get(v); EXPECT_EQ(v, 7); },
        [](cWQInStream& s) { uint32_t v = 0x12345678; s >> v; EXPECT_EQ(v, 0x12345678u); },
        [](cWQInStream& s) { int64_t v = 7; s.Get(v); EXPECT_EQ(v, 7); },
        [](cWQInStream& s) { uint64_t v = 7; s >> v; EXPECT_EQ(v, 7u); },
        [](cWQInStream& s) { float v = 7; s.Get(v); EXPECT_EQ(v, 7); },
        [](cWQInStream& s) { double v = 7; s >> v; EXPECT_EQ(v, 7); },
        [](cWQInStream& s) {
            cWQString t("same");
            s.GetString(t);
            EXPECT_EQ(t.Std(), "same");
        },
        [](cWQInStream& s) {
            char b[4] = {'x', 'y', 'z', 0};
            s.GetCString(b, 3);
            EXPECT_EQ(b[0], 0);
        },
        [](cWQInStream& s) { s.ReservedCall(42); },
    };
    for (size_t i = 0; i < reads.size(); ++i) {
        // Each entry gets a new stream, so the flag checked below can only have been set by that
        // entry's call.
        cWQInStream plain;
        EXPECT_FALSE(plain.IsFailed());
        reads[i](plain);
        EXPECT_TRUE(plain.IsFailed()) << i;
    }
}

// The base output stream accepts everything and keeps nothing. PutObject still runs the object's
// WriteToStream and returns its answer, true for cPoint.
TEST(OutStream, PlainStreamDiscardsEverything)
{
    cWQOutStream plain;
    cPoint point;
    plain << "text" << cWQString("more") << 1.5 << uint64_t{1} << point;
    plain.ReservedCall();
    EXPECT_TRUE(plain.PutObject(point));
}

// Counts its own destruction.
class cCountedOut : public cWQOutStream {
public:
    // The counter lives outside the stream, so it can still be read after the stream has deleted
    // itself.
    explicit cCountedOut(int* destroyed) : mDestroyed(destroyed) {}
    ~cCountedOut() override { ++*mDestroyed; }
    int* mDestroyed;
};

class cCountedIn : public cWQInStream {
public:
    explicit cCountedIn(int* destroyed) : mDestroyed(destroyed) {}
    ~cCountedIn() override { ++*mDestroyed; }
    int* mDestroyed;
};

// A new stream starts with a count of zero. AddRef makes it 1 and the two successful queries add
// one each, so three Release calls return 2, 1 and 0, and the last destroys the stream. The input
// stream follows the same rules. destroyed runs on through the test as 1, 2 and 3.
TEST(Streams, QueryInterfaceAndReferenceCounts)
{
    int destroyed = 0;
    cWQOutStream* out = new cCountedOut(&destroyed);
    EXPECT_EQ(out->AddRef(), 1u);
    void* p = nullptr;
    EXPECT_TRUE(out->QueryInterface(kWQIIDOutStream, &p));
    EXPECT_EQ(p, static_cast<cWQOutStream*>(out));
    p = nullptr;
    EXPECT_TRUE(out->QueryInterface(kKXIIDUnknown, &p));
    EXPECT_EQ(p, static_cast<cKXInterface*>(out));
    // Starts as a known non-null address, so that a refused query that cleared the pointer would
    // be noticed. The counts below also show that a refusal adds no reference.
    void* untouched = &destroyed;
    EXPECT_FALSE(out->QueryInterface(kWQIIDInStream, &untouched));
    EXPECT_EQ(untouched, &destroyed);
    EXPECT_EQ(out->Release(), 2u);
    EXPECT_EQ(out->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(out->Release(), 0u);
    EXPECT_EQ(destroyed, 1);

    cWQInStream* in = new cCountedIn(&destroyed);
    in->AddRef();
    p = nullptr;
    EXPECT_TRUE(in->QueryInterface(kWQIIDInStream, &p));
    EXPECT_EQ(p, static_cast<cWQInStream*>(in));
    EXPECT_TRUE(in->QueryInterface(kKXIIDUnknown, &p));
    untouched = &destroyed;
    EXPECT_FALSE(in->QueryInterface(kWQIIDOutStream, &untouched));
    EXPECT_EQ(untouched, &destroyed);
    EXPECT_EQ(in->Release(), 2u);
    EXPECT_EQ(in->Release(), 1u);
    EXPECT_EQ(in->Release(), 0u);
    EXPECT_EQ(destroyed, 2);

    // A stream nobody referenced goes on its first Release too.
    cWQOutStream* fresh = new cCountedOut(&destroyed);
    EXPECT_EQ(fresh->Release(), 0u);
    EXPECT_EQ(destroyed, 3);

    // The framework's default streams are plain objects held by a counted pointer.
    cKXCounted<cWQOutStream> held(new cWQOutStream());
    cKXCounted<cWQInStream> heldIn(new cWQInStream());
    void* q = nullptr;
    EXPECT_TRUE(held->QueryInterface(kWQIIDOutStream, &q));
    // Gives back the reference added by the query. Without it the count would not reach zero when
    // the counted pointer lets go, and the stream would leak.
    static_cast<cWQOutStream*>(q)->Release();
}

// The same Put calls and operators give decimal text here. Eight-bit values appear as numbers, not
// characters, floating-point values have six decimals, and strings carry no length. The byte-order
// row uses 258, which would read 33619968 if its four bytes were swapped.
TEST(TextOutStream, NumbersAsText)
{
    struct Case {
        const char* name;
        std::function<void(cWQOutStream&)> write;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"s8 -1", [](cWQOutStream& s) { s.Put(int8_t{-1}); }, "-1"},
        {"u8 255", [](cWQOutStream& s) { s.Put(uint8_t{255}); }, "255"},
        {"s16 min", [](cWQOutStream& s) { s << int16_t{-32768}; }, "-32768"},
        {"u16 max", [](cWQOutStream& s) { s << uint16_t{65535}; }, "65535"},
        {"s32 min", [](cWQOutStream& s) { s << int32_t{-2147483647 - 1}; }, "-2147483648"},
        {"u32 max", [](cWQOutStream& s) { s << uint32_t{4294967295u}; }, "4294967295"},
        {"s64 2^40", [](cWQOutStream& s) { s.Put(int64_t{1} << 40); }, "1099511627776"},
        {"u64 2^40", [](cWQOutStream& s) { s.Put(uint64_t{1} << 40); }, "1099511627776"},
        {"s64 min", [](cWQOutStream& s) { s << int64_t{INT64_MIN}; }, "-9223372036854775808"},
        {"u64 max", [](cWQOutStream& s) { s << uint64_t{UINT64_MAX}; }, "18446744073709551615"},
        {"float 0.5", [](cWQOutStream& s) { s.Put(0.5f); }, "0.500000"},
        {"float widened", [](cWQOutStream& s) { s << 0.1f; }, "0.100000"},
        {"double", [](cWQOutStream& s) { s << -1.25; }, "-1.250000"},
        {"no separator", [](cWQOutStream& s) { s << int32_t{1} << int32_t{2}; }, "12"},
        {"strings without length", [](cWQOutStream& s) { s << cWQString("ab") << "cd"; }, "abcd"},
        {"byte order does not matter", [](cWQOutStream& s) { s.SetByteOrder(true); s << uint32_t{258}; }, "258"},
    };
    for (const Case& c : cases) {
        cTextCapture text;
        c.write(text);
        EXPECT_EQ(text.mText, c.expected) << c.name;
    }
}

TEST(TextOutStream, HugeDoubleIsWrittenInFull)
{
    cTextCapture text;
    text << 1e300;
    // 301 digits, the point and six decimals: more than a 256-byte buffer.
    ASSERT_EQ(text.mText.size(), 308u);
    // Only the leading digits are compared, because 1e300 has no exact double and its later digits
    // are not all zeros. The point stands at index 301, straight after the integer digits.
    EXPECT_EQ(text.mText.substr(0, 4), "1000");
    EXPECT_EQ(text.mText.substr(301), ".000000");
}

// A dump is a header, then two hex digits and a space per byte, with a line break after every 25
// bytes and one more at the end. Hence 25 bytes end in two breaks, 26 put "ab " on a line of its
// own, and an empty block is the header plus one break.
TEST(TextOutStream, HexDump)
{
    struct Case {
        Bytes bytes;
        std::string expected;
    };
    std::string line25;
    Bytes bytes25;
    for (int i = 0; i < 25; ++i) {
        bytes25.push_back(static_cast<uint8_t>(i * 10));
        // Two digits, the space and the terminating zero. The largest value is 24 * 10 = 240, so
        // two digits are enough.
        char item[4];
        std::snprintf(item, sizeof item, "%02x ", i * 10);
        line25 += item;
    }
    const std::vector<Case> cases = {
        {{}, "\nHEXDUMP:\n\n"},
        {{0x00, 0x7F, 0xFF}, "\nHEXDUMP:\n00 7f ff \n"},
        {bytes25, "\nHEXDUMP:\n" + line25 + "\n\n"},
        {Concat(bytes25, {0xAB}), "\nHEXDUMP:\n" + line25 + "\nab \n"},
        {Concat(bytes25, bytes25), "\nHEXDUMP:\n" + line25 + "\n" + line25 + "\n\n"},
    };
    for (const Case& c : cases) {
        cTextCapture text;
        text.Write(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(text.mText, c.expected) << c.bytes.size();
    }
}

// Writes raw bytes, which the text stream shows as a dump.
class cBlob : public cWQStreamable {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Returns false although the bytes were written, so the test can tell the object's own answer
    // from a fixed true in PutObject.
    bool WriteToStream(cWQOutStream& stream) override
    {
        const uint8_t b[2] = {0x0A, 0xB0};
        stream.Write(b, 2);
        return false;
    }
    bool ReadFromStream(cWQInStream&) override { return false; }
};

TEST(TextOutStream, ObjectsWriteThroughTheStream)
{
    cTextCapture text;
    cBlob blob;
    EXPECT_FALSE(text.PutObject(blob));  // the object's own answer
    // The operator has no way to report the object's false, but it writes all the same, so the
    // text holds two complete dumps.
    text << blob;
    EXPECT_EQ(text.mText, "\nHEXDUMP:\n0a b0 \n\nHEXDUMP:\n0a b0 \n");
    text.ReservedCall();
}

}  // namespace
