/*
 * Turns integers, floating-point values and strings into bytes and back, with the transport left
 * to derived classes. On the binary side values are converted in registers and then pass through
 * Write or Read; the base Write drops its bytes and the base Read marks the stream failed.
 * Integers go through three order functions kept per stream, so both ends must choose the same
 * order, because nothing in the bytes records it. Reading reports trouble through the stream's
 * failed state rather than through return values. The text stream formats numbers as decimal text
 * instead and shows raw blocks as a hex dump.
 */
#include "foundation/files/byte_streams.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>

uint16_t WQSwap16(uint16_t v)
{
    // The operands are promoted to int, so the left shift leaves bits above the sixteenth that the
    // cast drops: 0x1234 gives 0x12 | 0x123400 = 0x123412, cut to 0x3412.
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

uint32_t WQSwap32(uint32_t v)
{
    return __builtin_bswap32(v);
}

uint64_t WQSwap64(uint64_t v)
{
    return __builtin_bswap64(v);
}

namespace {

// The identity functions let a stream whose order matches the host call through the same pointers
// as one that swaps, so Put and Get need no test of the order.
uint16_t Identity16(uint16_t v) { return v; }
uint32_t Identity32(uint32_t v) { return v; }
uint64_t Identity64(uint64_t v) { return v; }

constexpr bool kHostLittle = std::endian::native == std::endian::little;

// The order functions that put a value in memory as little-endian
// ("native", the order the stored files were written in) or big-endian
// bytes, whatever the host.
struct OrderSet {
    // All three are taken from one OrderFor result, so the widths of a stream cannot disagree
    // about the order.
    uint16_t (*order16)(uint16_t);
    uint32_t (*order32)(uint32_t);
    uint64_t (*order64)(uint64_t);
};

OrderSet OrderFor(bool little)
{
    // Swapping is needed only when the wanted order differs from the host's. A swap undoes itself,
    // so the same set serves for writing and reading.
    if (little == kHostLittle)
        return {Identity16, Identity32, Identity64};
    return {WQSwap16, WQSwap32, WQSwap64};
}

// Floats are always little-endian.
template <class Bits>
Bits FloatToLittle(Bits bits)
{
    // The stream's order setting has no part here: in a big-endian stream the integer 1 is written
    // 00 00 00 01, while 1.0f is still written 00 00 80 3F.
    if constexpr (kHostLittle)
        return bits;
    else if constexpr (sizeof(Bits) == 4)
        return WQSwap32(bits);
    else
        return WQSwap64(bits);
}

// A 32-bit length takes at most five groups of seven bits.
constexpr int kMaxLengthBytes = 5;

}  // namespace

// ---------------------------------------------------------------------------
// cWQOutStream

cWQOutStream::cWQOutStream(bool native)
{
    const OrderSet set = OrderFor(native);
    mOrder16 = set.order16;
    mOrder32 = set.order32;
    mOrder64 = set.order64;
}

bool cWQOutStream::QueryInterface(KXIID iid, void** out)
{
    // A refused id leaves *out untouched, so callers must go by the return value.
    if (iid != kKXIIDUnknown && iid != kWQIIDOutStream)
        return false;
    *out = static_cast<cWQOutStream*>(this);
    // The pointer handed out carries its own reference, which the caller gives back with Release.
    AddRef();
    return true;
}

uint32_t cWQOutStream::AddRef()
{
    return ++mRefCount;
}

uint32_t cWQOutStream::Release()
{
    // A count of 0 is treated like 1, so a Release on an object that nobody has referenced also
    // destroys it. The object must therefore live on the heap, and nothing may touch a member
    // after the delete.
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

void cWQOutStream::Put(int8_t v)
{
    Write(&v, 1);
}

void cWQOutStream::Put(uint8_t v)
{
    Write(&v, 1);
}

void cWQOutStream::Put(int16_t v)
{
    // The cast keeps the two's-complement bits, so the order function works on the plain pattern:
    // -2 becomes 0xFFFE and is written FF FE in a big-endian stream.
    const uint16_t bits = mOrder16(static_cast<uint16_t>(v));
    Write(&bits, 2);
}

void cWQOutStream::Put(uint16_t v)
{
    const uint16_t bits = mOrder16(v);
    Write(&bits, 2);
}

void cWQOutStream::Put(int32_t v)
{
    const uint32_t bits = mOrder32(static_cast<uint32_t>(v));
    Write(&bits, 4);
}

void cWQOutStream::Put(uint32_t v)
{
    const uint32_t bits = mOrder32(v);
    Write(&bits, 4);
}

void cWQOutStream::Put(int64_t v)
{
    const uint64_t bits = mOrder64(static_cast<uint64_t>(v));
    Write(&bits, 8);
}

void cWQOutStream::Put(uint64_t v)
{
    const uint64_t bits = mOrder64(v);
    Write(&bits, 8);
}

void cWQOutStream::Put(float v)
{
    const uint32_t bits = FloatToLittle(std::bit_cast<uint32_t>(v));
    Write(&bits, 4);
}

void cWQOutStream::Put(double v)
{
    const uint64_t bits = FloatToLittle(std::bit_cast<uint64_t>(v));
    Write(&bits, 8);
}

void cWQOutStream::PutCString(const char* text)
{
    // A null text is written like an empty one, as a single zero byte. No terminator is written:
    // "abc" gives 03 61 62 63.
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // The length byte cannot say more than 255: a longer text is cut there
    // rather than written with a wrapped length the reader would misparse.
    const uint8_t n = length > 255 ? 255 : static_cast<uint8_t>(length);
    Put(n);
    if (n != 0)
        Write(text, n);
}

// Writes the length in groups of seven bits, lowest first, with the top bit set on each byte that
// has a successor. Length 300 gives 0x2C | 0x80 = AC, then 300 >> 7 = 02. An empty string is the
// single byte 00. The groups go out as single bytes, so the stream's order does not affect them.
void cWQOutStream::PutString(const cWQStringInterface& text)
{
    const uint32_t length = text.Length();
    uint32_t rest = length;
    while (rest >= 0x80) {
        Put(static_cast<uint8_t>((rest & 0x7F) | 0x80));
        rest >>= 7;
    }
    Put(static_cast<uint8_t>(rest));
    if (length != 0)
        Write(text.Data(), length);
}

bool cWQOutStream::PutObject(cWQStreamable& object)
{
    return object.WriteToStream(*this);
}

void cWQOutStream::Write(const void*, uint32_t)
{
}

cWQOutStream& cWQOutStream::operator<<(cWQStreamable& object)
{
    // The object's own result is dropped here; a caller that needs it must use PutObject.
    PutObject(object);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(const cWQStringInterface& text)
{
    PutString(text);
    return *this;
}

// Text given as a plain pointer gets the one-byte length, unlike a string object. From 128
// characters on the two forms differ: 200 is written C8 here but C8 01 by PutString, so the reader
// must use the matching GetCString or GetString.
cWQOutStream& cWQOutStream::operator<<(const char* text)
{
    PutCString(text);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(double v)
{
    Put(v);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(float v)
{
    Put(v);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(uint64_t v)
{
    Put(v);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(int64_t v)
{
    Put(v);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(uint32_t v)
{
    Put(v);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(int32_t v)
{
    Put(v);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(uint16_t v)
{
    Put(v);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(int16_t v)
{
    Put(v);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(uint8_t v)
{
    Put(v);
    return *this;
}

cWQOutStream& cWQOutStream::operator<<(int8_t v)
{
    Put(v);
    return *this;
}

// Applies to integers written from now on. No mark goes into the stream, so a reader has to switch
// at the same point.
bool cWQOutStream::SetByteOrder(bool native)
{
    const OrderSet set = OrderFor(native);
    mOrder16 = set.order16;
    mOrder32 = set.order32;
    mOrder64 = set.order64;
    return true;
}

bool cWQOutStream::ResetByteOrder()
{
    // A stream never runs without order functions: forgetting the chosen
    // order returns to that of a new stream.
    return cWQOutStream::SetByteOrder(false);
}

// ---------------------------------------------------------------------------
// cWQInStream

cWQInStream::cWQInStream(bool native)
{
    const OrderSet set = OrderFor(native);
    mOrder16 = set.order16;
    mOrder32 = set.order32;
    mOrder64 = set.order64;
}

bool cWQInStream::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDUnknown && iid != kWQIIDInStream)
        return false;
    *out = static_cast<cWQInStream*>(this);
    AddRef();
    return true;
}

uint32_t cWQInStream::AddRef()
{
    return ++mRefCount;
}

uint32_t cWQInStream::Release()
{
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

void cWQInStream::ReservedCall(uint32_t)
{
    SetFailed();
}

// A failed read leaves the target as it was.
void cWQInStream::Get(int8_t& v)
{
    int8_t t = 0;
    Read(&t, 1);
    if (!IsFailed())
        v = t;
}

void cWQInStream::Get(uint8_t& v)
{
    uint8_t t = 0;
    Read(&t, 1);
    if (!IsFailed())
        v = t;
}

void cWQInStream::Get(int16_t& v)
{
    // The raw bytes land in an unsigned temporary and are put in order only after the failure
    // test, so a partly filled value never reaches v.
    uint16_t t = 0;
    Read(&t, 2);
    if (!IsFailed())
        v = static_cast<int16_t>(mOrder16(t));
}

void cWQInStream::Get(uint16_t& v)
{
    uint16_t t = 0;
    Read(&t, 2);
    if (!IsFailed())
        v = mOrder16(t);
}

void cWQInStream::Get(int32_t& v)
{
    uint32_t t = 0;
    Read(&t, 4);
    if (!IsFailed())
        v = static_cast<int32_t>(mOrder32(t));
}

void cWQInStream::Get(uint32_t& v)
{
    uint32_t t = 0;
    Read(&t, 4);
    if (!IsFailed())
        v = mOrder32(t);
}

void cWQInStream::Get(int64_t& v)
{
    uint64_t t = 0;
    Read(&t, 8);
    if (!IsFailed())
        v = static_cast<int64_t>(mOrder64(t));
}

void cWQInStream::Get(uint64_t& v)
{
    uint64_t t = 0;
    Read(&t, 8);
    if (!IsFailed())
        v = mOrder64(t);
}

void cWQInStream::Get(float& v)
{
    uint32_t t = 0;
    Read(&t, 4);
    if (!IsFailed())
        v = std::bit_cast<float>(FloatToLittle(t));
}

void cWQInStream::Get(double& v)
{
    uint64_t t = 0;
    Read(&t, 8);
    if (!IsFailed())
        v = std::bit_cast<double>(FloatToLittle(t));
}

// The buffer must hold maximum + 1 bytes, since the terminator may go at index maximum. With a
// stored length of 10 and a maximum of 4, four characters are read and buffer[4] is set to 0. A
// null buffer consumes nothing, not even the length byte. After a failed read the buffer is an
// empty string.
void cWQInStream::GetCString(char* buffer, uint32_t maximum)
{
    if (buffer == nullptr)
        return;
    uint8_t n = 0;
    Get(n);
    uint32_t got = 0;
    if (!IsFailed() && n != 0) {
        const uint32_t want = n < maximum ? n : maximum;
        if (want != 0) {
            Read(buffer, want);
            if (!IsFailed())
                got = want;
        }
    }
    // The characters beyond the maximum stay in the stream.
    buffer[got] = 0;
}

// Reads what PutString writes. Nothing clears the target first, so the text is added to what it
// already holds, and a failure part way leaves the pieces appended before it.
void cWQInStream::GetString(cWQStringInterface& target)
{
    uint32_t length = 0;
    int shift = 0;
    for (int i = 0;; ++i) {
        uint8_t b = 0;
        Get(b);
        if (IsFailed())
            return;
        // AC 02 is rebuilt as 0x2C | (2 << 7) = 300. The fifth group is shifted by 28, so just its
        // low four bits fit in the length.
        length |= static_cast<uint32_t>(b & 0x7F) << shift;
        shift += 7;
        if ((b & 0x80) == 0)
            break;
        // A sixth byte cannot belong to a 32-bit length: the stream is corrupt.
        if (i + 1 == kMaxLengthBytes) {
            SetFailed();
            return;
        }
    }

    char chunk[256];
    uint32_t rest = length;
    while (rest != 0) {
        // At most 255 bytes at a time leaves room in the chunk for the terminator that
        // AppendCString needs; 600 bytes arrive as 255, 255 and 90. Working in pieces also means
        // that a corrupt, huge length reserves no memory up front: the loop ends at the first
        // failed read.
        const uint32_t n = rest < 255 ? rest : 255;
        Read(chunk, n);
        if (IsFailed())
            return;
        chunk[n] = 0;
        target.AppendCString(chunk);
        rest -= n;
    }
}

bool cWQInStream::GetObject(cWQStreamable& object)
{
    return object.ReadFromStream(*this);
}

void cWQInStream::Read(void*, uint32_t)
{
    // Without a source every read fails, so the Get methods leave their targets unchanged.
    SetFailed();
}

cWQInStream& cWQInStream::operator>>(cWQStreamable& object)
{
    GetObject(object);
    return *this;
}

cWQInStream& cWQInStream::operator>>(cWQStringInterface& text)
{
    GetString(text);
    return *this;
}

cWQInStream& cWQInStream::operator>>(double& v)
{
    Get(v);
    return *this;
}

cWQInStream& cWQInStream::operator>>(float& v)
{
    Get(v);
    return *this;
}

cWQInStream& cWQInStream::operator>>(uint64_t& v)
{
    Get(v);
    return *this;
}

cWQInStream& cWQInStream::operator>>(int64_t& v)
{
    Get(v);
    return *this;
}

cWQInStream& cWQInStream::operator>>(uint32_t& v)
{
    Get(v);
    return *this;
}

cWQInStream& cWQInStream::operator>>(int32_t& v)
{
    Get(v);
    return *this;
}

cWQInStream& cWQInStream::operator>>(uint16_t& v)
{
    Get(v);
    return *this;
}

cWQInStream& cWQInStream::operator>>(int16_t& v)
{
    Get(v);
    return *this;
}

cWQInStream& cWQInStream::operator>>(uint8_t& v)
{
    Get(v);
    return *this;
}

cWQInStream& cWQInStream::operator>>(int8_t& v)
{
    Get(v);
    return *this;
}

bool cWQInStream::SetByteOrder(bool native)
{
    const OrderSet set = OrderFor(native);
    mOrder16 = set.order16;
    mOrder32 = set.order32;
    mOrder64 = set.order64;
    return true;
}

bool cWQInStream::ResetByteOrder()
{
    // The qualified call runs this class's version even when a derived class overrides
    // SetByteOrder.
    return cWQInStream::SetByteOrder(false);
}

// ---------------------------------------------------------------------------
// cWQTextOutStream

namespace {
// Large enough for any "%f" of a double (309 digits before the point).
constexpr size_t kNumberBuffer = 512;
}  // namespace

void cWQTextOutStream::Put(int8_t v)
{
    char text[kNumberBuffer];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
    PutCString(text);
}

void cWQTextOutStream::Put(uint8_t v)
{
    char text[kNumberBuffer];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(v));
    PutCString(text);
}

void cWQTextOutStream::Put(int16_t v)
{
    char text[kNumberBuffer];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
    PutCString(text);
}

void cWQTextOutStream::Put(uint16_t v)
{
    char text[kNumberBuffer];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(v));
    PutCString(text);
}

void cWQTextOutStream::Put(int32_t v)
{
    char text[kNumberBuffer];
    std::snprintf(text, sizeof text, "%" PRId32, v);
    PutCString(text);
}

void cWQTextOutStream::Put(uint32_t v)
{
    char text[kNumberBuffer];
    std::snprintf(text, sizeof text, "%" PRIu32, v);
    PutCString(text);
}

void cWQTextOutStream::Put(int64_t v)
{
    char text[kNumberBuffer];
    std::snprintf(text, sizeof text, "%" PRId64, v);
    PutCString(text);
}

void cWQTextOutStream::Put(uint64_t v)
{
    char text[kNumberBuffer];
    std::snprintf(text, sizeof text, "%" PRIu64, v);
    PutCString(text);
}

void cWQTextOutStream::Put(float v)
{
    // Shares the double format, so both types print six decimals: 0.5f gives "0.500000".
    Put(static_cast<double>(v));
}

void cWQTextOutStream::Put(double v)
{
    char text[kNumberBuffer];
    // "%f" keeps six places whatever the magnitude, so 1e-7 comes out as "0.000000". The decimal
    // point follows the C locale in force.
    std::snprintf(text, sizeof text, "%f", v);
    PutCString(text);
}

void cWQTextOutStream::PutString(const cWQStringInterface& text)
{
    // Passes the characters without the seven-bit length groups of the binary form; being a C
    // string, the text ends at its first zero byte.
    PutCString(text.CStr());
}

void cWQTextOutStream::Write(const void* bytes, uint32_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    PutCString("\nHEXDUMP:\n");
    for (uint32_t i = 0; i < count; ++i) {
        // Two hex digits, a space and the terminator fill the four bytes exactly.
        char text[4];
        std::snprintf(text, sizeof text, "%02x ", static_cast<unsigned>(p[i]));
        PutCString(text);
        // Breaks the row after each 25 bytes. The closing newline is written regardless, so a
        // count that is a multiple of 25 ends with an empty line, and a count of 0 gives the
        // heading followed by one.
        if ((i + 1) % 25 == 0)
            PutCString("\n");
    }
    PutCString("\n");
}
