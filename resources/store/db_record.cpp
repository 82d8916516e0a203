/*
 * Builds typed reads and writes on a record stream's raw byte operations, and keeps the record's
 * key and reference count. Single values pass through a small byte buffer and the little-endian
 * load and store helpers, while arrays move in one raw call and are swapped per element only on a
 * big-endian host. Strings, keys and variants are composed from these, so their readers must take
 * the fields in the order the writers put them. A failed call does not rewind the stream: bytes
 * already moved stay consumed or written.
 */
#include "resources/store/db_record.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/files/byte_order.h"

namespace {

// Known at compile time, so the swapping branches drop out as constant conditions on little-endian
// hosts.
constexpr bool kLittleEndianHost = std::endian::native == std::endian::little;

// Reverses each width-byte element in place (big-endian hosts only).
void SwapElements(void* data, uint32_t width, uint32_t count)
{
    auto* p = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i, p += width) {
        // The two indexes walk inwards: for width 4, bytes 0 and 3 swap, then 1 and 2. Width 1
        // swaps nothing.
        for (uint32_t a = 0, b = width - 1; a < b; ++a, --b) {
            const uint8_t t = p[a];
            p[a] = p[b];
            p[b] = t;
        }
    }
}

// The fixed buffer through which short strings are read without the heap.
constexpr uint32_t kStringBufferSize = 0x400;

}  // namespace

// ---- cKXDBRecordBase ----

bool cKXDBRecordBase::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDDBRecordBase && iid != kKXIIDUnknown)
        return false;
    *out = this;
    AddRef();
    return true;
}

// The count starts at 0, so a new record has no owner until the first AddRef.
uint32_t cKXDBRecordBase::AddRef()
{
    return ++mRefCount;
}

uint32_t cKXDBRecordBase::Release()
{
    if (mRefCount <= 1) {
        // The object is gone after this call, so the result is a literal and no member is read
        // again.
        DeletingDestructor(1);
        return 0;
    }
    return --mRefCount;
}

// Points into the record itself: the pointer lasts as long as the record, and a later SetKey
// changes what it shows.
const cKXResKey* cKXDBRecordBase::GetKey()
{
    return &mKey;
}

uint32_t cKXDBRecordBase::GetRefCount()
{
    return mRefCount;
}

// A null key leaves the current one in place.
void cKXDBRecordBase::SetKey(const cKXResKey* key)
{
    if (key != nullptr)
        mKey = *key;
}

// ---- cKXDBRecord: interface ----

bool cKXDBRecord::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDDBRecord) {
        *out = this;
        AddRef();
        return true;
    }
    // Other ids are answered with the record base's address. As out is a void pointer, the caller
    // must cast it to exactly the type that belongs to the id it asked for.
    return cKXDBRecordBase::QueryInterface(iid, out);
}

uint32_t cKXDBRecord::AddRef()
{
    // Both interfaces of the object share the record base's single count, so a reference taken
    // through one may be released through the other.
    return cKXDBRecordBase::AddRef();
}

uint32_t cKXDBRecord::Release()
{
    return cKXDBRecordBase::Release();
}

const cKXResKey* cKXDBRecord::GetKey()
{
    return cKXDBRecordBase::GetKey();
}

// Takes 64 bits so that callers can pass an unwrapped count times width. A failing GetBytesLeft
// counts as too few bytes.
bool cKXDBRecord::HasBytes(uint64_t n)
{
    uint32_t left = 0;
    return GetBytesLeft(&left) && n <= left;
}

// ---- Arrays and single values ----

template <class T>
bool cKXDBRecord::ReadValues(T* buffer, uint32_t count)
{
    const uint64_t size = uint64_t{count} * sizeof(T);
    // Read takes a 32-bit size, so larger products are refused before anything moves: 0x40000000
    // elements of 4 bytes make 2^32 and fail.
    if (size > UINT32_MAX)
        return false;
    const bool ok = Read(buffer, static_cast<uint32_t>(size));
    if (!kLittleEndianHost && sizeof(T) > 1)
        SwapElements(buffer, sizeof(T), count);
    return ok;
}

template <class T>
bool cKXDBRecord::WriteValues(const T* buffer, uint32_t count)
{
    const uint64_t size = uint64_t{count} * sizeof(T);
    if (size > UINT32_MAX)
        return false;
    if (kLittleEndianHost || sizeof(T) == 1)
        return Write(buffer, static_cast<uint32_t>(size));
    // The caller's values are const, so they are swapped in a copy.
    std::vector<T> copy(buffer, buffer + count);
    SwapElements(copy.data(), sizeof(T), count);
    return Write(copy.data(), static_cast<uint32_t>(size));
}

// The array forms differ only in element type, whose size sets both the byte count and the swap
// width; floats are thus swapped as plain 4-byte elements.
bool cKXDBRecord::ReadU8Array(uint8_t* buffer, uint32_t count) { return ReadValues(buffer, count); }
bool cKXDBRecord::ReadS8Array(int8_t* buffer, uint32_t count) { return ReadValues(buffer, count); }
bool cKXDBRecord::ReadU16Array(uint16_t* buffer, uint32_t count) { return ReadValues(buffer, count); }
bool cKXDBRecord::ReadS16Array(int16_t* buffer, uint32_t count) { return ReadValues(buffer, count); }
bool cKXDBRecord::ReadU32Array(uint32_t* buffer, uint32_t count) { return ReadValues(buffer, count); }
bool cKXDBRecord::ReadS32Array(int32_t* buffer, uint32_t count) { return ReadValues(buffer, count); }
bool cKXDBRecord::ReadFloatArray(float* buffer, uint32_t count) { return ReadValues(buffer, count); }
bool cKXDBRecord::ReadInt64Array(int64_t* buffer, uint32_t count) { return ReadValues(buffer, count); }
bool cKXDBRecord::WriteU8Array(const uint8_t* buffer, uint32_t count) { return WriteValues(buffer, count); }
bool cKXDBRecord::WriteS8Array(const int8_t* buffer, uint32_t count) { return WriteValues(buffer, count); }
bool cKXDBRecord::WriteU16Array(const uint16_t* buffer, uint32_t count) { return WriteValues(buffer, count); }
bool cKXDBRecord::WriteS16Array(const int16_t* buffer, uint32_t count) { return WriteValues(buffer, count); }
bool cKXDBRecord::WriteU32Array(const uint32_t* buffer, uint32_t count) { return WriteValues(buffer, count); }
bool cKXDBRecord::WriteS32Array(const int32_t* buffer, uint32_t count) { return WriteValues(buffer, count); }
bool cKXDBRecord::WriteFloatArray(const float* buffer, uint32_t count) { return WriteValues(buffer, count); }
bool cKXDBRecord::WriteInt64Array(const int64_t* buffer, uint32_t count) { return WriteValues(buffer, count); }

// One byte has no order, so the 8-bit forms go straight to the raw call.
bool cKXDBRecord::ReadU8(uint8_t* out)
{
    return Read(out, 1);
}

bool cKXDBRecord::ReadS8(int8_t* out)
{
    return Read(out, 1);
}

// The output is assigned only after both bytes arrived; a failed read leaves it as it was. The
// wider single reads below keep the same rule.
bool cKXDBRecord::ReadU16(uint16_t* out)
{
    uint8_t b[2];
    if (!Read(b, 2))
        return false;
    *out = KXLoadLE16(b);
    return true;
}

bool cKXDBRecord::ReadS16(int16_t* out)
{
    uint16_t v;
    if (!ReadU16(&v))
        return false;
    *out = static_cast<int16_t>(v);
    return true;
}

bool cKXDBRecord::ReadU32(uint32_t* out)
{
    uint8_t b[4];
    if (!Read(b, 4))
        return false;
    *out = KXLoadLE32(b);
    return true;
}

bool cKXDBRecord::ReadS32(int32_t* out)
{
    uint32_t v;
    if (!ReadU32(&v))
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Copies the bit pattern instead of converting the number: stored 0x3F800000 gives 1.0f.
bool cKXDBRecord::ReadFloat(float* out)
{
    uint32_t v;
    if (!ReadU32(&v))
        return false;
    *out = std::bit_cast<float>(v);
    return true;
}

bool cKXDBRecord::ReadInt64(int64_t* out)
{
    uint8_t b[8];
    if (!Read(b, 8))
        return false;
    *out = static_cast<int64_t>(KXLoadLE64(b));
    return true;
}

bool cKXDBRecord::WriteU8(uint8_t value)
{
    return Write(&value, 1);
}

bool cKXDBRecord::WriteS8(int8_t value)
{
    return Write(&value, 1);
}

bool cKXDBRecord::WriteU16(uint16_t value)
{
    uint8_t b[2];
    KXStoreLE16(b, value);
    return Write(b, 2);
}

bool cKXDBRecord::WriteS16(int16_t value)
{
    return WriteU16(static_cast<uint16_t>(value));
}

bool cKXDBRecord::WriteU32(uint32_t value)
{
    uint8_t b[4];
    KXStoreLE32(b, value);
    return Write(b, 4);
}

bool cKXDBRecord::WriteS32(int32_t value)
{
    return WriteU32(static_cast<uint32_t>(value));
}

bool cKXDBRecord::WriteFloat(float value)
{
    return WriteU32(std::bit_cast<uint32_t>(value));
}

// The cast to unsigned keeps all 64 bits, so negative values return unchanged through ReadInt64.
bool cKXDBRecord::WriteInt64(int64_t value)
{
    uint8_t b[8];
    KXStoreLE64(b, static_cast<uint64_t>(value));
    return Write(b, 8);
}

// ---- Strings and keys ----

bool cKXDBRecord::ReadString(cWQStringInterface& out)
{
    uint32_t length = 0;
    if (!ReadU32(&length))
        return false;
    // The length comes from the record, so it is checked before it can size an allocation.
    if (!HasBytes(length))
        return false;
    char fixed[kStringBufferSize];
    std::unique_ptr<char[]> heap;
    char* buffer = fixed;
    // No terminator is read, so a length of exactly 0x400 still fits the fixed buffer and 0x401 is
    // the first to need the heap.
    if (length > kStringBufferSize) {
        // The non-throwing form turns a failed allocation into a false answer.
        heap.reset(new (std::nothrow) char[length]);
        if (!heap)
            return false;
        buffer = heap.get();
    }
    const bool ok = Read(buffer, length);
    out.Assign(buffer, length);
    return ok;
}

// Stores no terminator: "abc" becomes the bytes 03 00 00 00 followed by its three characters.
bool cKXDBRecord::WriteString(const cWQStringInterface& text)
{
    if (!WriteU32(text.Length()))
        return false;
    return Write(text.Data(), text.Length());
}

// Stops at the first field that fails, so fields read before it have already been changed in out.
bool cKXDBRecord::ReadKey(cKXResKey* out)
{
    return ReadU32(&out->type) && ReadU32(&out->group) && ReadU32(&out->instance);
}

bool cKXDBRecord::WriteKey(const cKXResKey* key)
{
    return WriteU32(key->type) && WriteU32(key->group) && WriteU32(key->instance);
}

// ---- Elements ----

bool cKXDBRecord::ReadElements(void* buffer, uint32_t elementSize, uint32_t count)
{
    const uint64_t size = uint64_t{elementSize} * count;
    return size <= UINT32_MAX && Read(buffer, static_cast<uint32_t>(size));
}

bool cKXDBRecord::WriteElements(const void* buffer, uint32_t elementSize, uint32_t count)
{
    const uint64_t size = uint64_t{elementSize} * count;
    return size <= UINT32_MAX && Write(buffer, static_cast<uint32_t>(size));
}

// ---- Variants ----

bool cKXDBRecord::ReadVariant(cWQVariant** out)
{
    uint32_t tag = 0;
    if (!ReadU32(&tag))
        return false;
    // Held through the reads: released at the end, so a failure destroys it.
    cKXCounted<cWQVariant> variant(new cWQVariant());
    cWQVariant& v = *variant.Get();
    bool ok = false;
    switch (tag) {
    case kWQVarU8: {
        uint8_t x;
        ok = ReadU8(&x) && v.SetValue(x);
        break;
    }
    case kWQVarU16: {
        uint16_t x;
        ok = ReadU16(&x) && v.SetValue(x);
        break;
    }
    case kWQVarU32: {
        uint32_t x;
        ok = ReadU32(&x) && v.SetValue(x);
        break;
    }
    case kWQVarU64: {
        int64_t x;
        // Stored as the same eight bytes as a signed value; the cast restores the upper half of
        // the range.
        ok = ReadInt64(&x) && v.SetValue(static_cast<uint64_t>(x));
        break;
    }
    case kWQVarS8: {
        int8_t x;
        ok = ReadS8(&x) && v.SetValue(x);
        break;
    }
    case kWQVarS16: {
        int16_t x;
        ok = ReadS16(&x) && v.SetValue(x);
        break;
    }
    case kWQVarS32: {
        int32_t x;
        ok = ReadS32(&x) && v.SetValue(x);
        break;
    }
    case kWQVarS64: {
        int64_t x;
        ok = ReadInt64(&x) && v.SetValue(x);
        break;
    }
    case kWQVarFloat: {
        float x;
        ok = ReadFloat(&x) && v.SetValue(x);
        break;
    }
    case kWQVarDouble: {
        int64_t x;
        // The eight bytes are the double's bit pattern, so they are reinterpreted and not
        // converted.
        ok = ReadInt64(&x) && v.SetValue(std::bit_cast<double>(x));
        break;
    }
    case kWQVarBool: {
        uint8_t x;
        // Any non-zero byte becomes true.
        ok = ReadU8(&x) && v.SetValue(x != 0);
        break;
    }
    case kWQVarChar: {
        int8_t x;
        ok = ReadS8(&x) && v.SetValue(static_cast<char>(x));
        break;
    }
    case kWQVarString: {
        cWQString text;
        ok = ReadString(text);
        if (ok)
            v.SetArray(kWQVarString, text.Data(), text.Length());
        break;
    }
    case kWQVarBlock16:
    case kWQVarBlock8:
    case kWQVarBlock8B: {
        uint32_t words[4] = {};
        // No count is stored for a block; its tag alone fixes the number of 32-bit words. That
        // size must stay within the 16 bytes of words.
        const uint32_t n = WQVariantElementSize(tag) / 4;
        ok = ReadU32Array(words, n);
        if (ok)
            v.SetArray(tag, words, 0);
        break;
    }
    default:
        // Array tags lie in this half-open range; the string tag that ends it has its own case
        // above.
        if (tag >= kWQVarByteArray && tag < kWQVarString) {
            uint32_t count = 0;
            const uint32_t width = WQVariantElementSize(tag);
            // The 64-bit product matters: 0x40000001 elements of width 4 would wrap to 4 bytes in
            // 32 bits. Once this passes, the product fits 32 bits, which the plain multiplication
            // in the read below relies on.
            if (!ReadU32(&count) || !HasBytes(uint64_t{count} * width))
                break;
            // Read straight into the variant's own block.
            v.SetArray(tag, nullptr, count);
            void* data = v.GetArrayData();
            // An empty array is complete with its count, so its data pointer is not used.
            ok = count == 0 || Read(data, count * width);
            if (ok && !kLittleEndianHost && width > 1)
                SwapElements(data, width, count);
            // Stored bools are "0 false, other true"; held ones are 0 or 1.
            if (ok && tag == kWQVarBoolArray) {
                auto* bytes = static_cast<uint8_t*>(data);
                for (uint32_t i = 0; i < count; ++i)
                    bytes[i] = bytes[i] != 0 ? 1 : 0;
            }
        }
        break;
    }
    if (!ok)
        return false;
    *out = variant.Get();
    (*out)->AddRef();
    // The added reference is the caller's; the local holder drops its own on return.
    return true;
}

// Writes the tag, then the form ReadVariant expects for it. Each scalar case fetches the value in
// its exact type, so the stored width follows the tag.
bool cKXDBRecord::WriteVariant(const cWQVariant& value)
{
    const uint32_t tag = value.GetType();
    if (!WriteU32(tag))
        return false;
    switch (tag) {
    case kWQVarU8: {
        uint8_t x = 0;
        value.GetValue(x);
        return WriteU8(x);
    }
    case kWQVarU16: {
        uint16_t x = 0;
        value.GetValue(x);
        return WriteU16(x);
    }
    case kWQVarU32: {
        uint32_t x = 0;
        value.GetValue(x);
        return WriteU32(x);
    }
    case kWQVarU64: {
        uint64_t x = 0;
        value.GetValue(x);
        return WriteInt64(static_cast<int64_t>(x));
    }
    case kWQVarS8: {
        int8_t x = 0;
        value.GetValue(x);
        return WriteS8(x);
    }
    case kWQVarS16: {
        int16_t x = 0;
        value.GetValue(x);
        return WriteS16(x);
    }
    case kWQVarS32: {
        int32_t x = 0;
        value.GetValue(x);
        return WriteS32(x);
    }
    case kWQVarS64: {
        int64_t x = 0;
        value.GetValue(x);
        return WriteInt64(x);
    }
    case kWQVarFloat: {
        float x = 0;
        value.GetValue(x);
        return WriteFloat(x);
    }
    case kWQVarDouble: {
        double x = 0;
        value.GetValue(x);
        return WriteInt64(std::bit_cast<int64_t>(x));
    }
    case kWQVarBool: {
        bool x = false;
        value.GetValue(x);
        // Stores exactly 0 or 1, whereas the reader accepts any non-zero byte as true.
        return WriteU8(x ? 1 : 0);
    }
    case kWQVarChar: {
        char x = 0;
        value.GetValue(x);
        return WriteS8(static_cast<int8_t>(x));
    }
    case kWQVarString: {
        // The text up to its first NUL.
        const char* chars = static_cast<const char*>(value.GetArrayData());
        // A held text of five bytes, "ab", NUL, "cd", is stored with length 2 and two characters.
        // Missing characters are stored as length 0.
        uint32_t length = value.GetCount();
        if (chars == nullptr)
            length = 0;
        else if (const void* nul = std::memchr(chars, 0, length))
            length = static_cast<uint32_t>(static_cast<const char*>(nul) - chars);
        return WriteU32(length) && Write(chars, length);
    }
    case kWQVarBlock16:
    case kWQVarBlock8:
    case kWQVarBlock8B: {
        // Starts as zeros, so a variant without a block still writes its full number of words and
        // the stream stays readable.
        uint32_t words[4] = {};
        const uint32_t n = WQVariantElementSize(tag) / 4;
        if (const void* block = value.GetArrayData())
            std::memcpy(words, block, n * 4);
        return WriteU32Array(words, n);
    }
    default:
        break;
    }
    // What remains must be an array tag; its count and elements follow the tag already written.
    if (tag < kWQVarByteArray || tag >= kWQVarString)
        return false;
    const uint32_t count = value.GetCount();
    const uint32_t width = WQVariantElementSize(tag);
    if (!WriteU32(count))
        return false;
    const void* data = value.GetArrayData();
    // An empty array ends after its count. A count above zero without data answers false, with tag
    // and count already in the stream.
    if (count == 0 || data == nullptr)
        return count == 0;
    const uint64_t size = uint64_t{count} * width;
    // The raw write takes a 32-bit size: 0x20000000 elements of width 8 make 2^32 bytes and are
    // refused.
    if (size > UINT32_MAX)
        return false;
    if (kLittleEndianHost || width == 1)
        return Write(data, static_cast<uint32_t>(size));
    // The variant is const and must keep host order, so a copy is swapped into stored order.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    SwapElements(copy.data(), width, count);
    return Write(copy.data(), static_cast<uint32_t>(size));
}
