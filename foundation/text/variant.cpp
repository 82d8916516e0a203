/*
 * Implements a variant that keeps a tag, an element count and an 8-byte field holding either a
 * scalar's bits or a pointer. The tag decides who owns what: array and block tags own a heap copy,
 * the object tag owns one reference, and scalars own nothing. Setters end up in SetScalar,
 * SetArray or SetObject, which drop the old content through Clear before storing the new value and
 * tag. Copying goes through Assign, which picks the matching setter from the source's tag, so
 * ownership rules live in those few methods.
 */
#include "foundation/text/variant.h"

#include <bit>
#include <cstring>

// Load and Store copy sizeof(T) bytes to or from the 8-byte field, so a wider pointer would run
// past it.
static_assert(sizeof(void*) <= 8, "the value field holds a pointer");

namespace {

// Relies on the array tags being contiguous, 0x8000 to 0x800C. The fixed blocks follow directly
// and have their own test, because their size does not depend on a count.
bool IsArrayTag(uint32_t tag)
{
    return tag >= kWQVarByteArray && tag <= kWQVarString;
}

bool IsBlockTag(uint32_t tag)
{
    return tag >= kWQVarBlock16 && tag <= kWQVarBlock8B;
}

}  // namespace

uint32_t WQVariantElementSize(uint32_t tag)
{
    // Indexed by scalar tag. Array tags follow the same order, so subtracting kWQVarByteArray
    // finds the element: kWQVarU32Array, 0x8003, gives index 3 and 4 bytes. kWQVarByteArray itself
    // would hit index 0, the empty tag, and so is answered separately.
    static constexpr uint8_t kScalarSize[13] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 1, 1};
    if (tag <= kWQVarChar)
        return kScalarSize[tag];
    if (tag == kWQVarByteArray)
        return 1;
    if (IsArrayTag(tag))
        return kScalarSize[tag - kWQVarByteArray];
    if (tag == kWQVarBlock16)
        return 16;
    if (tag == kWQVarBlock8 || tag == kWQVarBlock8B)
        return 8;
    return 0;
}

// Reads the first sizeof(T) bytes without looking at the tag, so the caller must have checked it.
// memcpy avoids reading the byte array through a pointer of another type.
template <class T>
T cWQVariant::Load() const
{
    T v;
    std::memcpy(&v, mValue, sizeof v);
    return v;
}

template <class T>
void cWQVariant::Store(T v)
{
    std::memcpy(mValue, &v, sizeof v);
}

template <class T>
bool cWQVariant::GetScalar(uint32_t tag, T& v) const
{
    if (mTag != tag)
        return false;
    v = Load<T>();
    return true;
}

// Only the first sizeof(T) bytes are written; the rest of the field keeps older bits. The count
// needs no reset, because Clear zeroes it whenever an array goes away.
template <class T>
bool cWQVariant::SetScalar(uint32_t tag, T v)
{
    if (mTag != kWQVarEmpty)
        Clear();
    Store(v);
    mTag = tag;
    return true;
}

cWQVariant::cWQVariant(uint32_t value, uint32_t tag)
{
    // Only what fits the 32-bit word: a wider or non-scalar tag from a raw
    // word would claim bytes or a block the variant does not have.
    switch (tag) {
    case kWQVarU8: SetValue(static_cast<uint8_t>(value)); break;
    case kWQVarU16: SetValue(static_cast<uint16_t>(value)); break;
    case kWQVarU32: SetValue(value); break;
    case kWQVarS8: SetValue(static_cast<int8_t>(value)); break;
    case kWQVarS16: SetValue(static_cast<int16_t>(value)); break;
    case kWQVarS32: SetValue(static_cast<int32_t>(value)); break;
    case kWQVarFloat: SetValue(std::bit_cast<float>(value)); break;
    case kWQVarBool: SetValue(static_cast<uint8_t>(value) != 0); break;
    case kWQVarChar: SetValue(static_cast<char>(value)); break;
    default: break;
    }
}

cWQVariant::cWQVariant(const cWQStringInterface& text)
{
    SetString(text);
}

cWQVariant::cWQVariant(const cWQVariant& other) : cKXInterface()
{
    // The member initialisers have already made this an empty variant with no references, so
    // Assign has nothing to free.
    Assign(&other);
}

cWQVariant& cWQVariant::operator=(const cWQVariant& other)
{
    Assign(&other);
    return *this;
}

cWQVariant::~cWQVariant()
{
    Clear();
}

bool cWQVariant::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDUnknown && iid != kWQIIDVariant)
        return false;
    *out = static_cast<cWQVariant*>(this);
    AddRef();
    return true;
}

uint32_t cWQVariant::AddRef()
{
    return ++mRefCount;
}

uint32_t cWQVariant::Release()
{
    // A count of 0 or 1 deletes, and the destructor then gives up the held block or object. A
    // variant that was not made with new must not be released down to this point.
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

uint32_t cWQVariant::GetType() const
{
    return mTag;
}

uint32_t cWQVariant::GetCount() const
{
    return mCount;
}

bool cWQVariant::Reset()
{
    // Must come before the memset, which would wipe the pointer that Clear needs to free or
    // release.
    Clear();
    std::memset(mValue, 0, sizeof mValue);
    return true;
}

bool cWQVariant::CopyFrom(const cWQVariant& other)
{
    Assign(&other);
    return true;
}

bool cWQVariant::Clone(cWQVariant** out) const
{
    if (out == nullptr)
        return false;
    // The copy starts at count 0 whatever this variant's count is, so the AddRef below leaves
    // exactly the caller's reference.
    cWQVariant* copy = new cWQVariant(*this);
    copy->AddRef();
    *out = copy;
    return true;
}

// In these pairs the argument's C++ type alone chooses the tag. SetValue(5) takes the int32_t
// overload and stores kWQVarS32, after which GetValue with a uint32_t target returns false. Cast
// the argument when a certain tag is needed.
bool cWQVariant::GetValue(bool& v) const { return GetScalar(kWQVarBool, v); }
bool cWQVariant::SetValue(bool v) { return SetScalar(kWQVarBool, v); }
bool cWQVariant::GetValue(int8_t& v) const { return GetScalar(kWQVarS8, v); }
bool cWQVariant::SetValue(int8_t v) { return SetScalar(kWQVarS8, v); }
bool cWQVariant::GetValue(uint8_t& v) const { return GetScalar(kWQVarU8, v); }
bool cWQVariant::SetValue(uint8_t v) { return SetScalar(kWQVarU8, v); }
bool cWQVariant::GetValue(int16_t& v) const { return GetScalar(kWQVarS16, v); }
bool cWQVariant::SetValue(int16_t v) { return SetScalar(kWQVarS16, v); }
bool cWQVariant::GetValue(uint16_t& v) const { return GetScalar(kWQVarU16, v); }
bool cWQVariant::SetValue(uint16_t v) { return SetScalar(kWQVarU16, v); }
bool cWQVariant::GetValue(int32_t& v) const { return GetScalar(kWQVarS32, v); }
bool cWQVariant::SetValue(int32_t v) { return SetScalar(kWQVarS32, v); }
bool cWQVariant::GetValue(uint32_t& v) const { return GetScalar(kWQVarU32, v); }
bool cWQVariant::SetValue(uint32_t v) { return SetScalar(kWQVarU32, v); }
bool cWQVariant::GetValue(int64_t& v) const { return GetScalar(kWQVarS64, v); }
bool cWQVariant::SetValue(int64_t v) { return SetScalar(kWQVarS64, v); }
bool cWQVariant::GetValue(uint64_t& v) const { return GetScalar(kWQVarU64, v); }
bool cWQVariant::SetValue(uint64_t v) { return SetScalar(kWQVarU64, v); }
bool cWQVariant::GetValue(float& v) const { return GetScalar(kWQVarFloat, v); }
bool cWQVariant::SetValue(float v) { return SetScalar(kWQVarFloat, v); }
bool cWQVariant::GetValue(double& v) const { return GetScalar(kWQVarDouble, v); }
bool cWQVariant::SetValue(double v) { return SetScalar(kWQVarDouble, v); }
bool cWQVariant::GetValue(char& v) const { return GetScalar(kWQVarChar, v); }
bool cWQVariant::SetValue(char v) { return SetScalar(kWQVarChar, v); }

bool cWQVariant::GetString(cWQStringInterface** out) const
{
    if (mTag != kWQVarString || out == nullptr)
        return false;
    const char* chars = Load<const char*>();
    *out = WQNewString(std::string_view(chars != nullptr ? chars : "", mCount));
    return true;
}

bool cWQVariant::GetString(cWQStringInterface& out) const
{
    if (mTag != kWQVarString)
        return false;
    const char* chars = Load<const char*>();
    out.Assign(chars != nullptr ? chars : "", mCount);
    return true;
}

bool cWQVariant::SetString(const cWQStringInterface& text)
{
    SetArray(kWQVarString, text.Data(), text.Length());
    return true;
}

bool cWQVariant::QueryObject(KXIID iid, void** out) const
{
    if (mTag != kWQVarObject)
        return false;
    // A variant can carry the object tag with a null pointer, because SetObject accepts null.
    cKXInterface* object = Load<cKXInterface*>();
    if (object == nullptr)
        return false;
    return object->QueryInterface(iid, out);
}

bool cWQVariant::SetObject(cKXInterface* object)
{
    if (object != nullptr)
        object->AddRef();
    // Clear comes after the AddRef: if the variant held the last reference to this same object,
    // clearing first would destroy it.
    if (mTag != kWQVarEmpty)
        Clear();
    Store(object);
    mTag = kWQVarObject;
    return true;
}

// Each accessor only exposes the field's address. Writing through it changes neither tag nor
// count, so the pointer should match the type already held.
#define WQ_VARIANT_VALUE_PTR(Name, T) \
    T* cWQVariant::GetValuePtr##Name() { return GetValuePtr<T>(); }
WQ_VARIANT_VALUE_PTR(Bool, bool)
WQ_VARIANT_VALUE_PTR(S8, int8_t)
WQ_VARIANT_VALUE_PTR(U8, uint8_t)
WQ_VARIANT_VALUE_PTR(S16, int16_t)
WQ_VARIANT_VALUE_PTR(U16, uint16_t)
WQ_VARIANT_VALUE_PTR(S32, int32_t)
WQ_VARIANT_VALUE_PTR(U32, uint32_t)
WQ_VARIANT_VALUE_PTR(S64, int64_t)
WQ_VARIANT_VALUE_PTR(U64, uint64_t)
WQ_VARIANT_VALUE_PTR(Float, float)
WQ_VARIANT_VALUE_PTR(Double, double)
WQ_VARIANT_VALUE_PTR(Char, char)
#undef WQ_VARIANT_VALUE_PTR

#define WQ_VARIANT_ARRAY(Name, T, tag)                                                          \
    void cWQVariant::SetArray##Name(const T* data, uint32_t count) { SetArray(tag, data, count); } \
    T* cWQVariant::GetArrayData##Name() const { return static_cast<T*>(GetArrayData()); }
#define WQ_VARIANT_BLOCK(Name, tag)                                                 \
    void cWQVariant::SetArray##Name(const void* data) { SetArray(tag, data, 0); } \
    void* cWQVariant::GetArrayData##Name() const { return GetArrayData(); }
WQ_VARIANT_ARRAY(U8, uint8_t, kWQVarU8Array)
WQ_VARIANT_ARRAY(U16, uint16_t, kWQVarU16Array)
WQ_VARIANT_ARRAY(U32, uint32_t, kWQVarU32Array)
WQ_VARIANT_ARRAY(U64, uint64_t, kWQVarU64Array)
WQ_VARIANT_ARRAY(S8, int8_t, kWQVarS8Array)
WQ_VARIANT_ARRAY(S16, int16_t, kWQVarS16Array)
WQ_VARIANT_ARRAY(S32, int32_t, kWQVarS32Array)
WQ_VARIANT_ARRAY(S64, int64_t, kWQVarS64Array)
WQ_VARIANT_ARRAY(Float, float, kWQVarFloatArray)
WQ_VARIANT_ARRAY(Double, double, kWQVarDoubleArray)
WQ_VARIANT_ARRAY(Bool, bool, kWQVarBoolArray)
WQ_VARIANT_ARRAY(String, char, kWQVarString)
WQ_VARIANT_BLOCK(Block16, kWQVarBlock16)
WQ_VARIANT_BLOCK(Block8, kWQVarBlock8)
WQ_VARIANT_BLOCK(Block8B, kWQVarBlock8B)
WQ_VARIANT_ARRAY(Bytes, void, kWQVarByteArray)
#undef WQ_VARIANT_ARRAY
#undef WQ_VARIANT_BLOCK

void cWQVariant::SetArray(uint32_t tag, const void* data, uint32_t count)
{
    const bool block = IsBlockTag(tag);
    // Leaves before anything is cleared, so an unsupported tag keeps the old value.
    if (!block && !IsArrayTag(tag))
        return;
    // count is widened before multiplying. With a 64-bit size_t, 0x20000000 elements of 8 bytes
    // give 4 GiB instead of wrapping to 0.
    const size_t size = block ? WQVariantElementSize(tag) : size_t{count} * WQVariantElementSize(tag);
    // Copy before clearing: the data may be this variant's own block.
    unsigned char* copy = nullptr;
    // A size of 0 allocates nothing and stores a null pointer, yet the tag is still set, so an
    // empty array keeps its type.
    if (size != 0) {
        copy = new unsigned char[size];
        if (data != nullptr)
            std::memcpy(copy, data, size);
        else
            std::memset(copy, 0, size);
    }
    // By now the allocation has succeeded; had new thrown, the old value would still be intact.
    Clear();
    Store(copy);
    // Counts elements, not bytes: three uint32_t values give 3, though the block has 12 bytes.
    mCount = block ? 0 : count;
    mTag = tag;
}

void* cWQVariant::GetArrayData() const
{
    // No tag check: for a scalar the result is its bits read as a pointer, so look at GetType
    // first. The variant keeps ownership, and the next setter or Clear ends the block's life.
    return Load<void*>();
}

void cWQVariant::Assign(const cWQVariant* other)
{
    if (other == this)
        return;
    if (other == nullptr || other->mTag == kWQVarEmpty) {
        Clear();
        return;
    }
    const uint32_t tag = other->mTag;
    // Load's type matches the tag, and the overload it selects sets that tag again here. An object
    // is shared through SetObject, which adds a reference; arrays and blocks fall through to the
    // deep copy below.
    switch (tag) {
    case kWQVarU8: SetValue(other->Load<uint8_t>()); return;
    case kWQVarU16: SetValue(other->Load<uint16_t>()); return;
    case kWQVarU32: SetValue(other->Load<uint32_t>()); return;
    case kWQVarU64: SetValue(other->Load<uint64_t>()); return;
    case kWQVarS8: SetValue(other->Load<int8_t>()); return;
    case kWQVarS16: SetValue(other->Load<int16_t>()); return;
    case kWQVarS32: SetValue(other->Load<int32_t>()); return;
    case kWQVarS64: SetValue(other->Load<int64_t>()); return;
    case kWQVarFloat: SetValue(other->Load<float>()); return;
    case kWQVarDouble: SetValue(other->Load<double>()); return;
    case kWQVarBool: SetValue(other->Load<bool>()); return;
    case kWQVarChar: SetValue(other->Load<char>()); return;
    case kWQVarObject: SetObject(other->Load<cKXInterface*>()); return;
    default: break;
    }
    if (IsArrayTag(tag) || IsBlockTag(tag))
        SetArray(tag, other->GetArrayData(), other->mCount);
}

void cWQVariant::Clear()
{
    const uint32_t tag = mTag;
    // Emptied before anything is freed, so a nested or repeated Clear finds nothing left to free
    // or release.
    mTag = kWQVarEmpty;
    // One bit covers every array and block tag, 0x8000 to 0x800F. The object tag 0x7FFF and the
    // scalar tags lack it, so a new tag that owns a block must carry this bit.
    if ((tag & kWQVarByteArray) != 0) {
        unsigned char* block = Load<unsigned char*>();
        Store<unsigned char*>(nullptr);
        mCount = 0;
        // Pairs with the new unsigned char[] in SetArray; the null pointer of an empty array is
        // allowed.
        delete[] block;
    } else if (tag == kWQVarObject) {
        cKXInterface* object = Load<cKXInterface*>();
        Store<cKXInterface*>(nullptr);
        // Last, so the variant is already empty should the release reach it.
        if (object != nullptr)
            object->Release();
    }
}
