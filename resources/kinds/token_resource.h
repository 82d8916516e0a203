#pragma once
// cKXTokenResource: the numbered, typed entries of one token record in
// memory, read from a record or written into one (when created for writing,
// at its last Release or at an explicit Close). cKXTokenLoader loads and
// saves resources that store themselves as tokens.

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/text/string_object.h"
#include "resources/resource.h"
#include "resources/kinds/token_io.h"

class cKXDBRecord;

inline constexpr KXIID kKXIIDTokenResource{0xA2ACE662};  // cKXTokenResource*
inline constexpr KXIID kKXIIDTokenTarget{0xA2ACE668};    // cKXTokenTarget*
inline constexpr KXCLSID kKXCLSIDTokenLoader{0x02AE197F};

// One entry: its key, its name (stored only in the text form) and count
// values of its type, which start zeroed, empty or as zero keys.
class cKXTokenValue {
public:
    explicit cKXTokenValue(const cKXTokenKey& key) : mKey(key) {}
    virtual ~cKXTokenValue() = default;
    cKXTokenValue(const cKXTokenValue&) = delete;
    cKXTokenValue& operator=(const cKXTokenValue&) = delete;

    // All count values in index order, stopping at the first failure.
    virtual bool Read(cKXTokenIO& reader) = 0;
    virtual bool Write(cKXTokenIO& writer) = 0;
    // Element index copied out or replaced. Each entry answers only the pair
    // of its own type; any other, a null pointer or an index not below the
    // count answer false and touch nothing.
    virtual bool GetResKey(cKXResKey* out, uint32_t index) { return GetAs(kKXTokenResKey, out, index); }
    // The element's text up to its first zero byte.
    virtual bool GetString(cWQStringInterface* out, uint32_t index);
    virtual bool GetF32(float* out, uint32_t index) { return GetAs(kKXTokenF32, out, index); }
    virtual bool GetS64(int64_t* out, uint32_t index) { return GetAs(kKXTokenS64, out, index); }
    virtual bool GetS32(int32_t* out, uint32_t index) { return GetAs(kKXTokenS32, out, index); }
    virtual bool GetU32(uint32_t* out, uint32_t index) { return GetAs(kKXTokenU32, out, index); }
    virtual bool GetU16(uint16_t* out, uint32_t index) { return GetAs(kKXTokenU16, out, index); }
    virtual bool GetU8(uint8_t* out, uint32_t index) { return GetAs(kKXTokenU8, out, index); }
    virtual bool SetResKey(const cKXResKey* value, uint32_t index) { return SetAs(kKXTokenResKey, value, index); }
    virtual bool SetString(const cWQStringInterface* value, uint32_t index);
    virtual bool SetF32(const float* value, uint32_t index) { return SetAs(kKXTokenF32, value, index); }
    virtual bool SetS64(const int64_t* value, uint32_t index) { return SetAs(kKXTokenS64, value, index); }
    virtual bool SetS32(const int32_t* value, uint32_t index) { return SetAs(kKXTokenS32, value, index); }
    virtual bool SetU32(const uint32_t* value, uint32_t index) { return SetAs(kKXTokenU32, value, index); }
    virtual bool SetU16(const uint16_t* value, uint32_t index) { return SetAs(kKXTokenU16, value, index); }
    virtual bool SetU8(const uint8_t* value, uint32_t index) { return SetAs(kKXTokenU8, value, index); }
    // Element index when the entry holds values of the type and the index is
    // below the count; null otherwise. The typed getters and setters of the
    // token resource go through it.
    virtual void* Element(KXTokenType type, uint32_t index) = 0;

    const cKXTokenKey& Key() const { return mKey; }
    cWQString& Name() { return mName; }

    // The entry class of the key's type code; null for a code outside 1..8.
    static std::unique_ptr<cKXTokenValue> Make(const cKXTokenKey& key);

    // The typed operations' work, for the token resource too.
    template <class T>
    bool GetAs(KXTokenType type, T* out, uint32_t index)
    {
        void* element = out != nullptr ? Element(type, index) : nullptr;
        if (element == nullptr)
            return false;
        *out = *static_cast<T*>(element);
        return true;
    }
    template <class T>
    bool SetAs(KXTokenType type, const T* value, uint32_t index)
    {
        void* element = value != nullptr ? Element(type, index) : nullptr;
        if (element == nullptr)
            return false;
        *static_cast<T*>(element) = *value;
        return true;
    }

protected:
    cKXTokenKey mKey;
    cWQString mName;
};

class cKXTokenResource : public cKXInterface {
public:
    cKXTokenResource() = default;
    cKXTokenResource(const cKXTokenResource&) = delete;
    cKXTokenResource& operator=(const cKXTokenResource&) = delete;

    // 1 and kKXIIDTokenResource give the object itself.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // The last reference destroys the object, which closes it (writing the
    // record when it was created for writing). A count of 0 stays 0.
    uint32_t Release() override;

    // Reads the tag, then the entries; a failed read leaves it closed, empty.
    virtual bool Open(cKXDBRecord* record);
    // The same for a record whose tag the caller has read already.
    virtual bool OpenWithFormat(cKXDBRecord* record, uint32_t tag);
    // Attach the record for writing in the text or the binary form; entries
    // already held stay.
    virtual bool CreateText(cKXDBRecord* record);
    virtual bool CreateBinary(cKXDBRecord* record);
    // The attached record's key; false when none is attached.
    virtual bool GetKey(cKXResKey* out);
    // The tag while open, else 0.
    virtual uint32_t GetFormat();
    virtual bool IsText() { return mText; }
    // Whether the entry of the key's id exists with exactly this key.
    virtual bool HasEntry(const cKXTokenKey& key);
    virtual bool SetEntryName(const cKXTokenKey& key, const cWQStringInterface& name);
    // Getters: the matching entry's element index; false when there is no
    // such entry, it holds another type or the index is not below its count.
    virtual bool GetU8(const cKXTokenKey& key, uint8_t* out, uint32_t index);
    virtual bool GetU16(const cKXTokenKey& key, uint16_t* out, uint32_t index);
    virtual bool GetU32(const cKXTokenKey& key, uint32_t* out, uint32_t index);
    virtual bool GetF32(const cKXTokenKey& key, float* out, uint32_t index);
    virtual bool GetS32(const cKXTokenKey& key, int32_t* out, uint32_t index);
    virtual bool GetS64(const cKXTokenKey& key, int64_t* out, uint32_t index);
    virtual bool GetString(const cKXTokenKey& key, cWQStringInterface& out, uint32_t index);
    virtual bool GetResKey(const cKXTokenKey& key, cKXResKey* out, uint32_t index);
    // Setters create the entry of the key first when there is no matching
    // one (an entry of the same id with another key is replaced); a setter
    // of another type than the entry's then answers false.
    virtual bool SetU8(const cKXTokenKey& key, const uint8_t* value, uint32_t index);
    virtual bool SetU16(const cKXTokenKey& key, const uint16_t* value, uint32_t index);
    virtual bool SetU32(const cKXTokenKey& key, const uint32_t* value, uint32_t index);
    virtual bool SetF32(const cKXTokenKey& key, const float* value, uint32_t index);
    virtual bool SetS32(const cKXTokenKey& key, const int32_t* value, uint32_t index);
    virtual bool SetS64(const cKXTokenKey& key, const int64_t* value, uint32_t index);
    virtual bool SetString(const cKXTokenKey& key, const cWQStringInterface* value, uint32_t index);
    virtual bool SetResKey(const cKXTokenKey& key, const cKXResKey* value, uint32_t index);
    // Closes (see Close) before freeing.
    virtual ~cKXTokenResource();

    // Writes the record when the object was created for writing, detaches
    // the record, drops every entry. Answers whether that write succeeded
    // (true when there was nothing to write): callers that must know the
    // outcome close explicitly before the last Release.
    bool Close();

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(mEntries.size()); }

private:
    cKXTokenValue* FindMatching(const cKXTokenKey& key);
    // Null when the count is 0, the type unknown, or an entry with an equal
    // key exists; an entry of the same id with another key is replaced.
    cKXTokenValue* CreateEntry(const cKXTokenKey& key);
    bool Attach(cKXDBRecord* record);
    bool ReadAll(cKXTokenIO& reader);
    bool WriteAll(cKXTokenIO& writer);
    template <class T>
    bool Get(const cKXTokenKey& key, KXTokenType type, T* out, uint32_t index);
    template <class T>
    bool Set(const cKXTokenKey& key, KXTokenType type, const T* value, uint32_t index);

    uint32_t mRefCount = 0;
    cKXDBRecord* mRecord = nullptr;
    uint32_t mTag = 0;
    bool mOpen = false;
    bool mText = false;
    bool mWriteOnClose = false;
    std::map<uint32_t, std::unique_ptr<cKXTokenValue>> mEntries;
};

// What a resource that stores itself as tokens answers for kKXIIDTokenTarget.
class cKXTokenTarget : public cKXInterface {
public:
    virtual bool ReadTokens(cKXTokenResource* tokens) = 0;
    virtual bool WriteTokens(cKXTokenResource* tokens) = 0;
    virtual bool ReservedCall5(uintptr_t) { return false; }
    // True: saved in the text form.
    virtual bool IsText() = 0;

protected:
    ~cKXTokenTarget() = default;
};

class cKXTokenLoader : public cKXResourceLoader {
public:
    // The resource type is taken as the class id of the resource to make.
    bool CreateResourceObject(uint32_t type, KXIID iid, void** out) override;
    bool DoReadResource(cKXResource* resource, cKXDBRecord* record) override;
    // The answer includes the write of the record itself.
    bool DoWriteResource(cKXResource* resource, cKXDBRecord* record) override;
    // The record's first u32; 0 when it cannot be read.
    uint32_t GetRecordFormat(cKXDBRecord* record) override;
};
