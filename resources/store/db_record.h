#pragma once
// cKXDBRecord: the typed stream over one record's bytes that every segment
// hands out, and cKXDBRecordBase, the part that carries key and count.
//
// Values are stored little-endian with no byte-order setting: strings as a
// u32 length and the bytes, keys as type, group, instance, variants as a u32
// tag and the tag's stored form. Concrete streams supply only the raw
// operations: GetSize, Read, Write, Seek and GetBytesLeft (of the record
// base).

#include <cstdint>

#include "foundation/com/deleting_destructor.h"
#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"
#include "foundation/text/variant.h"
#include "resources/store/res_key.h"

inline constexpr KXIID kKXIIDDBRecord{0x00199627};      // cKXDBRecord*
inline constexpr KXIID kKXIIDDBRecordBase{0x4019960A};  // cKXDBRecordBase*

class cKXDBRecordBase : public cKXInterface {
public:
    cKXDBRecordBase() = default;
    explicit cKXDBRecordBase(const cKXResKey& key) : mKey(key) {}
    cKXDBRecordBase(const cKXDBRecordBase&) = delete;
    cKXDBRecordBase& operator=(const cKXDBRecordBase&) = delete;

    // kKXIIDDBRecordBase and 1 give the record base itself.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // Destroys the record at a count of 1 or less.
    uint32_t Release() override;
    virtual const cKXResKey* GetKey();
    virtual uint32_t GetRefCount();
    // Release destroys the record through it. No record class has a virtual
    // destructor (its two slots would lie in the record table where derived
    // records go on); each names its own type in its constructor (DestroyAs).
    virtual void DeletingDestructor(uint32_t flags) { mDestroy.Destroy(this, flags); }
    virtual void SetKey(const cKXResKey* key);
    // Raw: the bytes a read may still take before the record's end. Lengths
    // read from the record are checked against it before anything is
    // allocated for them. Here, after the record base's slots, it takes no
    // slot of the record table; a record class declares its override after
    // the record-table slots it adds, as an override of this second base's
    // operation takes a slot of the record table where it is declared.
    virtual bool GetBytesLeft(uint32_t* out) = 0;

protected:
    ~cKXDBRecordBase() = default;
    template <class Record>
    void DestroyAs()
    {
        mDestroy.template Set<Record>();
    }

    // Unlocked: a record is used by one thread at a time.
    uint32_t mRefCount = 0;
    cKXResKey mKey;

private:
    cKXDestroyAs<cKXDBRecordBase> mDestroy;
};

class cKXDBRecord : public cKXMainInterface, public cKXDBRecordBase {
public:
    cKXDBRecord() = default;
    explicit cKXDBRecord(const cKXResKey& key) : cKXDBRecordBase(key) {}

    // kKXIIDDBRecord gives the record; the record base's ids give the
    // record base of the same object.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const cKXResKey* GetKey() override;
    // Raw: the record's size in bytes (stored, or written so far).
    virtual bool GetSize(uint32_t* out) = 0;

    // Each typed operation answers whether every byte moved.
    virtual bool ReadU8Array(uint8_t* buffer, uint32_t count);
    virtual bool ReadU8(uint8_t* out);
    virtual bool ReadS8Array(int8_t* buffer, uint32_t count);
    virtual bool ReadS8(int8_t* out);
    virtual bool ReadU16Array(uint16_t* buffer, uint32_t count);
    virtual bool ReadU16(uint16_t* out);
    virtual bool ReadS16Array(int16_t* buffer, uint32_t count);
    virtual bool ReadS16(int16_t* out);
    virtual bool ReadU32Array(uint32_t* buffer, uint32_t count);
    virtual bool ReadU32(uint32_t* out);
    virtual bool ReadS32Array(int32_t* buffer, uint32_t count);
    virtual bool ReadS32(int32_t* out);
    virtual bool ReadFloatArray(float* buffer, uint32_t count);
    virtual bool ReadFloat(float* out);
    // Eight raw bytes each; integer or double is the caller's reading.
    virtual bool ReadInt64Array(int64_t* buffer, uint32_t count);
    virtual bool ReadInt64(int64_t* out);
    // A length longer than what is left of the record fails before anything
    // is allocated, leaving the string as it was.
    virtual bool ReadString(cWQStringInterface& out);
    virtual bool ReadKey(cKXResKey* out);
    // Raw read.
    virtual bool Read(void* buffer, uint32_t size) = 0;
    // A new variant with one reference in *out; on failure *out is left.
    virtual bool ReadVariant(cWQVariant** out);

    virtual bool WriteU8Array(const uint8_t* buffer, uint32_t count);
    virtual bool WriteU8(uint8_t value);
    virtual bool WriteS8Array(const int8_t* buffer, uint32_t count);
    virtual bool WriteS8(int8_t value);
    virtual bool WriteU16Array(const uint16_t* buffer, uint32_t count);
    virtual bool WriteU16(uint16_t value);
    virtual bool WriteS16Array(const int16_t* buffer, uint32_t count);
    virtual bool WriteS16(int16_t value);
    virtual bool WriteU32Array(const uint32_t* buffer, uint32_t count);
    virtual bool WriteU32(uint32_t value);
    virtual bool WriteS32Array(const int32_t* buffer, uint32_t count);
    virtual bool WriteS32(int32_t value);
    virtual bool WriteFloatArray(const float* buffer, uint32_t count);
    virtual bool WriteFloat(float value);
    virtual bool WriteInt64Array(const int64_t* buffer, uint32_t count);
    virtual bool WriteInt64(int64_t value);
    virtual bool WriteString(const cWQStringInterface& text);
    virtual bool WriteKey(const cKXResKey* key);
    // Raw write.
    virtual bool Write(const void* buffer, uint32_t size) = 0;
    // A tag without a stored form writes only the tag and answers false.
    virtual bool WriteVariant(const cWQVariant& value);
    // Raw: moves the read position forward.
    virtual bool Seek(uint32_t count) = 0;
    // One raw read or write of elementSize x count bytes.
    virtual bool ReadElements(void* buffer, uint32_t elementSize, uint32_t count);
    virtual bool WriteElements(const void* buffer, uint32_t elementSize, uint32_t count);

private:
    template <class T>
    bool ReadValues(T* buffer, uint32_t count);
    template <class T>
    bool WriteValues(const T* buffer, uint32_t count);
    // False when n bytes are more than the record still holds.
    bool HasBytes(uint64_t n);
};
