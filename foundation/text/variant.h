#pragma once
// cWQVariant: one value of a run-time type (a scalar, a copied array or
// block, or a counted framework object). The tag numbers are stored in
// resource records, so they never change.

#include <cstdint>
#include <type_traits>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"

inline constexpr KXIID kWQIIDVariant{0x60FD4D2B};  // cWQVariant*

enum WQVariantType : uint32_t {
    kWQVarEmpty = 0,
    kWQVarU8 = 1,
    kWQVarU16 = 2,
    kWQVarU32 = 3,
    kWQVarU64 = 4,
    kWQVarS8 = 5,
    kWQVarS16 = 6,
    kWQVarS32 = 7,
    kWQVarS64 = 8,
    kWQVarFloat = 9,
    kWQVarDouble = 10,
    kWQVarBool = 11,
    kWQVarChar = 12,
    // Holds one reference to a framework object.
    kWQVarObject = 0x7FFF,
    // Tags with this bit own a heap block.
    kWQVarByteArray = 0x8000,
    kWQVarU8Array = 0x8001,
    kWQVarU16Array = 0x8002,
    kWQVarU32Array = 0x8003,
    kWQVarU64Array = 0x8004,
    kWQVarS8Array = 0x8005,
    kWQVarS16Array = 0x8006,
    kWQVarS32Array = 0x8007,
    kWQVarS64Array = 0x8008,
    kWQVarFloatArray = 0x8009,
    kWQVarDoubleArray = 0x800A,
    kWQVarBoolArray = 0x800B,
    // The characters of a text, count = length, no terminator.
    kWQVarString = 0x800C,
    // Fixed blocks; their count stays 0.
    kWQVarBlock16 = 0x800D,
    kWQVarBlock8 = 0x800E,
    kWQVarBlock8B = 0x800F,
};

// Bytes of one value of a scalar tag or one element of an array tag; the
// whole size of a fixed block (16 or 8); 0 for any other tag.
uint32_t WQVariantElementSize(uint32_t tag);

class cWQVariant : public cKXInterface {
public:
    cWQVariant() = default;
    // A scalar of at most 32 bits from its raw value (the low bytes of value);
    // any other tag gives an empty variant.
    cWQVariant(uint32_t value, uint32_t tag);
    // A text (tag kWQVarString).
    explicit cWQVariant(const cWQStringInterface& text);
    // Deep copies of arrays and blocks; a held object is shared. The
    // reference count is never copied.
    cWQVariant(const cWQVariant& other);
    cWQVariant& operator=(const cWQVariant& other);

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    virtual uint32_t GetType() const;
    virtual uint32_t GetCount() const;
    // Clears and zeroes the value field.
    virtual bool Reset();
    virtual bool CopyFrom(const cWQVariant& other);
    // A new copy with one reference.
    virtual bool Clone(cWQVariant** out) const;

    // A getter answers only for exactly its own tag (no conversion) and
    // otherwise leaves the target alone; a setter replaces what was held.
    virtual bool GetValue(bool& v) const;
    virtual bool SetValue(bool v);
    virtual bool GetValue(int8_t& v) const;
    virtual bool SetValue(int8_t v);
    virtual bool GetValue(uint8_t& v) const;
    virtual bool SetValue(uint8_t v);
    virtual bool GetValue(int16_t& v) const;
    virtual bool SetValue(int16_t v);
    virtual bool GetValue(uint16_t& v) const;
    virtual bool SetValue(uint16_t v);
    virtual bool GetValue(int32_t& v) const;
    virtual bool SetValue(int32_t v);
    virtual bool GetValue(uint32_t& v) const;
    virtual bool SetValue(uint32_t v);
    virtual bool GetValue(int64_t& v) const;
    virtual bool SetValue(int64_t v);
    virtual bool GetValue(uint64_t& v) const;
    virtual bool SetValue(uint64_t v);
    virtual bool GetValue(float& v) const;
    virtual bool SetValue(float v);
    virtual bool GetValue(double& v) const;
    virtual bool SetValue(double v);
    virtual bool GetValue(char& v) const;
    virtual bool SetValue(char v);

    // Only for kWQVarString: a new string with one reference.
    virtual bool GetString(cWQStringInterface** out) const;
    // Only for kWQVarString: assigns exactly the held characters.
    virtual bool GetString(cWQStringInterface& out) const;
    virtual bool SetString(const cWQStringInterface& text);
    // Only for kWQVarObject with an object: that object's QueryInterface.
    virtual bool QueryObject(KXIID iid, void** out) const;
    // References the new object before letting the old one go, so setting
    // the held object again is safe. Null is allowed.
    virtual bool SetObject(cKXInterface* object);

    // The address of the value field, whatever the tag; one entry per type
    // in the order of the pairs above.
    virtual bool* GetValuePtrBool();
    virtual int8_t* GetValuePtrS8();
    virtual uint8_t* GetValuePtrU8();
    virtual int16_t* GetValuePtrS16();
    virtual uint16_t* GetValuePtrU16();
    virtual int32_t* GetValuePtrS32();
    virtual uint32_t* GetValuePtrU32();
    virtual int64_t* GetValuePtrS64();
    virtual uint64_t* GetValuePtrU64();
    virtual float* GetValuePtrFloat();
    virtual double* GetValuePtrDouble();
    virtual char* GetValuePtrChar();

    // One setter and one getter per array tag, kWQVarU8Array to
    // kWQVarBlock8B, then kWQVarByteArray: see SetArray; a fixed block takes
    // its whole size from data. The getters are GetArrayData, whatever the tag.
    virtual void SetArrayU8(const uint8_t* data, uint32_t count);
    virtual uint8_t* GetArrayDataU8() const;
    virtual void SetArrayU16(const uint16_t* data, uint32_t count);
    virtual uint16_t* GetArrayDataU16() const;
    virtual void SetArrayU32(const uint32_t* data, uint32_t count);
    virtual uint32_t* GetArrayDataU32() const;
    virtual void SetArrayU64(const uint64_t* data, uint32_t count);
    virtual uint64_t* GetArrayDataU64() const;
    virtual void SetArrayS8(const int8_t* data, uint32_t count);
    virtual int8_t* GetArrayDataS8() const;
    virtual void SetArrayS16(const int16_t* data, uint32_t count);
    virtual int16_t* GetArrayDataS16() const;
    virtual void SetArrayS32(const int32_t* data, uint32_t count);
    virtual int32_t* GetArrayDataS32() const;
    virtual void SetArrayS64(const int64_t* data, uint32_t count);
    virtual int64_t* GetArrayDataS64() const;
    virtual void SetArrayFloat(const float* data, uint32_t count);
    virtual float* GetArrayDataFloat() const;
    virtual void SetArrayDouble(const double* data, uint32_t count);
    virtual double* GetArrayDataDouble() const;
    virtual void SetArrayBool(const bool* data, uint32_t count);
    virtual bool* GetArrayDataBool() const;
    virtual void SetArrayString(const char* data, uint32_t count);
    virtual char* GetArrayDataString() const;
    virtual void SetArrayBlock16(const void* data);
    virtual void* GetArrayDataBlock16() const;
    virtual void SetArrayBlock8(const void* data);
    virtual void* GetArrayDataBlock8() const;
    virtual void SetArrayBlock8B(const void* data);
    virtual void* GetArrayDataBlock8B() const;
    virtual void SetArrayBytes(const void* data, uint32_t count);
    virtual void* GetArrayDataBytes() const;

    // Second entries of the same operations.
    virtual bool SetObjectAgain(cKXInterface* object) { return SetObject(object); }
    virtual bool QueryObjectAgain(KXIID iid, void** out) const { return QueryObject(iid, out); }
    // The value field as a pointer: the owned block, or the held object.
    virtual void* GetArrayData() const;

    virtual ~cWQVariant();
    // Copies another variant (null: clears).
    virtual void Assign(const cWQVariant* other);
    // Frees a block, releases an object, sets the tag to empty; a scalar's
    // bits stay in the value field.
    virtual void Clear();

    // The address of the value field; a scalar lies at its start.
    void* GetValuePtr() { return mValue; }
    template <class T>
    T* GetValuePtr()
    {
        static_assert(std::is_arithmetic_v<T>, "a scalar type of the variant");
        return static_cast<T*>(GetValuePtr());
    }
    // Replaces what was held by a copy of count elements of an array tag
    // (kWQVarByteArray to kWQVarString), or of the whole block of a fixed
    // block tag (count ignored). Other tags change nothing. Null data gives
    // zero bytes.
    void SetArray(uint32_t tag, const void* data, uint32_t count);

private:
    template <class T>
    bool GetScalar(uint32_t tag, T& v) const;
    template <class T>
    bool SetScalar(uint32_t tag, T v);
    template <class T>
    T Load() const;
    template <class T>
    void Store(T v);

    uint32_t mTag = kWQVarEmpty;
    alignas(8) unsigned char mValue[8] = {};
    uint32_t mCount = 0;
    uint32_t mRefCount = 0;
};
