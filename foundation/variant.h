#pragma once
// cWQVariant: one value of a run-time type (a scalar, a copied array or
// block, or a counted framework object). The tag numbers are stored in
// resource records, so they never change.

#include <cstdint>
#include <type_traits>

#include "foundation/interface.h"
#include "foundation/string_object.h"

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

    // The address of the value field, whatever the tag; a scalar lies at its
    // start.
    virtual void* GetValuePtr();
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
    virtual void SetArray(uint32_t tag, const void* data, uint32_t count);
    // The value field as a pointer: the owned block, or the held object.
    virtual void* GetArrayData() const;

    virtual ~cWQVariant();
    // Copies another variant (null: clears).
    virtual void Assign(const cWQVariant* other);
    // Frees a block, releases an object, sets the tag to empty; a scalar's
    // bits stay in the value field.
    virtual void Clear();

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
