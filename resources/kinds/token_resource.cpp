/*
 * Keeps a record's typed entries in a map by id, fills it from a text or binary record, and writes
 * it back when a resource made for writing closes. Opening picks a reader by the record's tag and
 * loops over keys, each key building an entry that then reads its own values. Typed getters and
 * setters go through one lookup on the full key and then through the entry's Element, which checks
 * type and index. Closing writes the tag, the entries and the end record before it lets go of the
 * record and the entries. The loader joins this to resources that answer for the token target
 * interface, using a temporary token resource for each load or save.
 */
#include "resources/kinds/token_resource.h"

#include <utility>
#include <vector>

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "resources/store/db_record.h"

namespace {

// The overloads let the entry template pick the reader call from its element type. The non-const
// references bind only to the exact type, so an element type without an overload here does not
// compile.
bool ReadItem(cKXTokenIO& io, uint8_t& v) { return io.ReadU8(&v); }
bool ReadItem(cKXTokenIO& io, uint16_t& v) { return io.ReadU16(&v); }
bool ReadItem(cKXTokenIO& io, uint32_t& v) { return io.ReadU32(&v); }
bool ReadItem(cKXTokenIO& io, int32_t& v) { return io.ReadS32(&v); }
bool ReadItem(cKXTokenIO& io, float& v) { return io.ReadF32(&v); }
bool ReadItem(cKXTokenIO& io, int64_t& v) { return io.ReadS64(&v); }
bool ReadItem(cKXTokenIO& io, cWQString& v) { return io.ReadString(v); }
bool ReadItem(cKXTokenIO& io, cKXResKey& v) { return io.ReadResKey(&v); }

bool WriteItem(cKXTokenIO& io, uint8_t v) { return io.WriteU8(v); }
bool WriteItem(cKXTokenIO& io, uint16_t v) { return io.WriteU16(v); }
bool WriteItem(cKXTokenIO& io, uint32_t v) { return io.WriteU32(v); }
bool WriteItem(cKXTokenIO& io, int32_t v) { return io.WriteS32(v); }
bool WriteItem(cKXTokenIO& io, float v) { return io.WriteF32(v); }
bool WriteItem(cKXTokenIO& io, int64_t v) { return io.WriteS64(v); }
bool WriteItem(cKXTokenIO& io, const cWQString& v) { return io.WriteString(v); }
bool WriteItem(cKXTokenIO& io, const cKXResKey& v) { return io.WriteResKey(v); }

// The entry of one value type; its values start value-initialised (zero
// numbers, empty strings, zero keys), so no unset byte reaches a record.
template <class T, KXTokenType kType>
class cKXTokenValueOf final : public cKXTokenValue {
public:
    // The vector gets its full size here and is never resized, so a pointer from Element stays
    // good for the entry's life. The count is 16 bits wide, so an entry holds at most 65535
    // values.
    explicit cKXTokenValueOf(const cKXTokenKey& key) : cKXTokenValue(key), mValues(key.count) {}

    bool Read(cKXTokenIO& reader) override
    {
        for (T& v : mValues)
            if (!ReadItem(reader, v))
                return false;
        return true;
    }
    bool Write(cKXTokenIO& writer) override
    {
        for (const T& v : mValues)
            if (!WriteItem(writer, v))
                return false;
        return true;
    }
    void* Element(KXTokenType type, uint32_t index) override
    {
        // This type check is what makes the cast from void* in GetAs, SetAs and the string calls
        // valid. With a count of 3, indexes 0 to 2 pass and 3 gives null.
        if (type != kType || index >= mValues.size())
            return nullptr;
        return &mValues[index];
    }

private:
    std::vector<T> mValues;
};

}  // namespace

using cKXTokenValueU8 = cKXTokenValueOf<uint8_t, kKXTokenU8>;
using cKXTokenValueU16 = cKXTokenValueOf<uint16_t, kKXTokenU16>;
using cKXTokenValueU32 = cKXTokenValueOf<uint32_t, kKXTokenU32>;
using cKXTokenValueS32 = cKXTokenValueOf<int32_t, kKXTokenS32>;
using cKXTokenValueF32 = cKXTokenValueOf<float, kKXTokenF32>;
using cKXTokenValueS64 = cKXTokenValueOf<int64_t, kKXTokenS64>;
using cKXTokenValueString = cKXTokenValueOf<cWQString, kKXTokenString>;
using cKXTokenValueResKey = cKXTokenValueOf<cKXResKey, kKXTokenResKey>;

// The type code may come straight from a record, so unknown codes do arrive here; the null then
// makes CreateEntry fail, and with it the whole read.
std::unique_ptr<cKXTokenValue> cKXTokenValue::Make(const cKXTokenKey& key)
{
    switch (key.type) {
    case kKXTokenU8: return std::make_unique<cKXTokenValueU8>(key);
    case kKXTokenU16: return std::make_unique<cKXTokenValueU16>(key);
    case kKXTokenU32: return std::make_unique<cKXTokenValueU32>(key);
    case kKXTokenS32: return std::make_unique<cKXTokenValueS32>(key);
    case kKXTokenF32: return std::make_unique<cKXTokenValueF32>(key);
    case kKXTokenS64: return std::make_unique<cKXTokenValueS64>(key);
    case kKXTokenString: return std::make_unique<cKXTokenValueString>(key);
    case kKXTokenResKey: return std::make_unique<cKXTokenValueResKey>(key);
    default: return nullptr;
    }
}

bool cKXTokenValue::GetString(cWQStringInterface* out, uint32_t index)
{
    // Only kKXTokenString is ever asked for, so a non-null element is a cWQString and the cast
    // below holds.
    void* element = out != nullptr ? Element(kKXTokenString, index) : nullptr;
    if (element == nullptr)
        return false;
    out->AssignCString(static_cast<cWQString*>(element)->CStr());
    return true;
}

bool cKXTokenValue::SetString(const cWQStringInterface* value, uint32_t index)
{
    void* element = value != nullptr ? Element(kKXTokenString, index) : nullptr;
    if (element == nullptr)
        return false;
    static_cast<cWQString*>(element)->AssignString(*value);
    return true;
}

// ---- the token resource ----------------------------------------------------------

bool cKXTokenResource::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDUnknown && iid != kKXIIDTokenResource)
        return false;
    *out = this;
    // The caller receives its own reference and must release it. A refused id leaves *out
    // untouched.
    AddRef();
    return true;
}

uint32_t cKXTokenResource::AddRef() { return ++mRefCount; }

uint32_t cKXTokenResource::Release()
{
    // A new object starts at 0, so its creator must call AddRef first; a Release before that
    // returns here and does not delete.
    if (mRefCount == 0)
        return 0;
    if (--mRefCount != 0)
        return mRefCount;
    delete this;
    return 0;
}

cKXTokenResource::~cKXTokenResource() { Close(); }

bool cKXTokenResource::Attach(cKXDBRecord* record)
{
    // An open resource must be closed before it can take another record. The reference stored
    // below is given back in Close.
    if (mOpen || record == nullptr)
        return false;
    KXAssignCounted(mRecord, record);
    return true;
}

bool cKXTokenResource::Open(cKXDBRecord* record)
{
    if (mOpen || record == nullptr)
        return false;
    uint32_t tag = 0;
    // A tag that cannot be read becomes 0, which matches neither form, so OpenWithFormat fails and
    // closes.
    if (!record->ReadU32(&tag))
        tag = 0;
    return OpenWithFormat(record, tag);
}

bool cKXTokenResource::OpenWithFormat(cKXDBRecord* record, uint32_t tag)
{
    if (!Attach(record))
        return false;
    // The Close after a failed read must only detach; with this flag set it would write to the
    // record that was being read.
    mWriteOnClose = false;
    mTag = tag;
    if (tag == kKXTokenTagText) {
        mText = true;
        cKXTokenTextIO reader(mRecord);
        mOpen = ReadAll(reader);
    } else if (tag == kKXTokenTagBinary) {
        mText = false;
        cKXTokenBinaryIO reader(mRecord);
        mOpen = ReadAll(reader);
    }
    // Reached with an unknown tag too, since Attach only succeeds while mOpen is false. Close
    // drops the entries read before the failure and releases the record.
    if (!mOpen)
        Close();
    return mOpen;
}

bool cKXTokenResource::CreateText(cKXDBRecord* record)
{
    if (!Attach(record))
        return false;
    // Nothing is written yet: the setters fill the map and Close does the output. Being open also
    // blocks a second Attach until then.
    mOpen = mWriteOnClose = mText = true;
    mTag = kKXTokenTagText;
    return true;
}

bool cKXTokenResource::CreateBinary(cKXDBRecord* record)
{
    if (!Attach(record))
        return false;
    mOpen = mWriteOnClose = true;
    mText = false;
    mTag = kKXTokenTagBinary;
    return true;
}

bool cKXTokenResource::Close()
{
    bool written = true;
    if (mRecord != nullptr) {
        if (mWriteOnClose) {
            // The tag must go first, because the loading side reads it before any entry to choose
            // the form. If this write fails, neither branch below runs.
            written = mRecord->WriteU32(mText ? kKXTokenTagText : kKXTokenTagBinary);
            if (written && mText) {
                cKXTokenTextIO writer(mRecord);
                written = WriteAll(writer);
            } else if (written) {
                cKXTokenBinaryIO writer(mRecord);
                written = WriteAll(writer);
            }
        }
        // The record is released even when the write failed. Clearing the pointer means a later
        // Close, including the destructor's, finds nothing to write and answers true, so only the
        // first call tells the outcome.
        std::exchange(mRecord, nullptr)->Release();
    }
    mWriteOnClose = false;
    mEntries.clear();
    mOpen = false;
    return written;
}

bool cKXTokenResource::GetKey(cKXResKey* out)
{
    if (mRecord == nullptr || out == nullptr)
        return false;
    *out = *mRecord->GetKey();
    return true;
}

uint32_t cKXTokenResource::GetFormat() { return mOpen ? mTag : 0; }

cKXTokenValue* cKXTokenResource::FindMatching(const cKXTokenKey& key)
{
    // The map is keyed by id alone, so an id has one entry, but a match also needs equal type and
    // count. With {7, kKXTokenU32, 3} stored, asking for {7, kKXTokenU32, 2} gives null.
    auto it = mEntries.find(key.id);
    if (it == mEntries.end() || !(it->second->Key() == key))
        return nullptr;
    return it->second.get();
}

bool cKXTokenResource::HasEntry(const cKXTokenKey& key) { return FindMatching(key) != nullptr; }

bool cKXTokenResource::SetEntryName(const cKXTokenKey& key, const cWQStringInterface& name)
{
    cKXTokenValue* entry = FindMatching(key);
    if (entry == nullptr)
        return false;
    // The name is not part of the key, so changing it does not affect lookups. Entries read from a
    // record get no name, as ReadTokenKey hands back only the key.
    entry->Name().AssignString(name);
    return true;
}

cKXTokenValue* cKXTokenResource::CreateEntry(const cKXTokenKey& key)
{
    if (key.count == 0)
        return nullptr;
    auto it = mEntries.find(key.id);
    if (it != mEntries.end()) {
        // An equal key is refused instead of reset, so the setters look for a match before coming
        // here. For ReadAll this means a record that repeats a key fails, while the same id with
        // another type or count replaces the earlier entry.
        if (it->second->Key() == key)
            return nullptr;
        mEntries.erase(it);
    }
    std::unique_ptr<cKXTokenValue> entry = cKXTokenValue::Make(key);
    if (entry == nullptr)
        return nullptr;
    // Taken before the move empties the unique_ptr; the entry itself does not move, so the pointer
    // stays valid until the entry is erased.
    cKXTokenValue* made = entry.get();
    mEntries.emplace(key.id, std::move(entry));
    return made;
}

bool cKXTokenResource::ReadAll(cKXTokenIO& reader)
{
    for (;;) {
        cKXTokenKey key;
        if (!reader.ReadTokenKey(&key))
            return false;
        // The id alone marks the end, whatever type and count come with it, and the value after it
        // is left unread. Running out of input before this point is a failure.
        if (key.id == kKXTokenEndID)
            return true;
        cKXTokenValue* entry = CreateEntry(key);
        if (entry == nullptr || !entry->Read(reader))
            return false;
    }
}

bool cKXTokenResource::WriteAll(cKXTokenIO& writer)
{
    // The map yields entries by ascending id, so the order in the record does not depend on the
    // order they were set.
    for (auto& [id, entry] : mEntries)
        if (!writer.WriteTokenKey(entry->Name(), entry->Key()) || !entry->Write(writer))
            return false;
    const cWQString endName(kKXTokenEndName);
    // The end key announces one u32, so a value has to follow it; 0 fills that place.
    return writer.WriteTokenKey(endName, kKXTokenEndKey) && writer.WriteU32(0);
}

// Two types are checked: the key's against the stored entry in FindMatching, and the getter's in
// Element. GetU16 with a key of type kKXTokenU32 may find the entry but still answers false.
template <class T>
bool cKXTokenResource::Get(const cKXTokenKey& key, KXTokenType type, T* out, uint32_t index)
{
    cKXTokenValue* entry = FindMatching(key);
    return entry != nullptr && entry->GetAs(type, out, index);
}

// The entry is created before value and index are checked. Setting index 2 under a new key {20,
// kKXTokenU16, 4} gives 0, 0, value, 0; index 4 answers false but leaves four zeros stored.
template <class T>
bool cKXTokenResource::Set(const cKXTokenKey& key, KXTokenType type, const T* value, uint32_t index)
{
    cKXTokenValue* entry = FindMatching(key);
    if (entry == nullptr)
        entry = CreateEntry(key);
    return entry != nullptr && entry->SetAs(type, value, index);
}

bool cKXTokenResource::GetU8(const cKXTokenKey& k, uint8_t* out, uint32_t i) { return Get(k, kKXTokenU8, out, i); }
bool cKXTokenResource::GetU16(const cKXTokenKey& k, uint16_t* out, uint32_t i) { return Get(k, kKXTokenU16, out, i); }
bool cKXTokenResource::GetU32(const cKXTokenKey& k, uint32_t* out, uint32_t i) { return Get(k, kKXTokenU32, out, i); }
bool cKXTokenResource::GetF32(const cKXTokenKey& k, float* out, uint32_t i) { return Get(k, kKXTokenF32, out, i); }
bool cKXTokenResource::GetS32(const cKXTokenKey& k, int32_t* out, uint32_t i) { return Get(k, kKXTokenS32, out, i); }
bool cKXTokenResource::GetS64(const cKXTokenKey& k, int64_t* out, uint32_t i) { return Get(k, kKXTokenS64, out, i); }
bool cKXTokenResource::GetResKey(const cKXTokenKey& k, cKXResKey* out, uint32_t i)
{
    return Get(k, kKXTokenResKey, out, i);
}

// Strings bypass the Get template because the caller's string is a cWQStringInterface, not the
// stored cWQString, so the text is assigned across and not copied as one type.
bool cKXTokenResource::GetString(const cKXTokenKey& key, cWQStringInterface& out, uint32_t index)
{
    cKXTokenValue* entry = FindMatching(key);
    return entry != nullptr && entry->GetString(&out, index);
}

bool cKXTokenResource::SetU8(const cKXTokenKey& k, const uint8_t* v, uint32_t i) { return Set(k, kKXTokenU8, v, i); }
bool cKXTokenResource::SetU16(const cKXTokenKey& k, const uint16_t* v, uint32_t i) { return Set(k, kKXTokenU16, v, i); }
bool cKXTokenResource::SetU32(const cKXTokenKey& k, const uint32_t* v, uint32_t i) { return Set(k, kKXTokenU32, v, i); }
bool cKXTokenResource::SetF32(const cKXTokenKey& k, const float* v, uint32_t i) { return Set(k, kKXTokenF32, v, i); }
bool cKXTokenResource::SetS32(const cKXTokenKey& k, const int32_t* v, uint32_t i) { return Set(k, kKXTokenS32, v, i); }
bool cKXTokenResource::SetS64(const cKXTokenKey& k, const int64_t* v, uint32_t i) { return Set(k, kKXTokenS64, v, i); }
bool cKXTokenResource::SetResKey(const cKXTokenKey& k, const cKXResKey* v, uint32_t i)
{
    return Set(k, kKXTokenResKey, v, i);
}

bool cKXTokenResource::SetString(const cKXTokenKey& key, const cWQStringInterface* value, uint32_t index)
{
    cKXTokenValue* entry = FindMatching(key);
    if (entry == nullptr)
        entry = CreateEntry(key);
    return entry != nullptr && entry->SetString(value, index);
}

// ---- the loader ------------------------------------------------------------------

bool cKXTokenLoader::CreateResourceObject(uint32_t type, KXIID iid, void** out)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    return library != nullptr && library->GetClassObject(KXCLSID{type}, iid, out);
}

uint32_t cKXTokenLoader::GetRecordFormat(cKXDBRecord* record)
{
    // This consumes the tag, so a caller must go on with OpenWithFormat; Open would take the next
    // four bytes for a tag.
    uint32_t tag = 0;
    return record != nullptr && record->ReadU32(&tag) ? tag : 0;
}

bool cKXTokenLoader::DoReadResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXTokenTarget* target = nullptr;
    // Asked before the record is touched, so a resource that cannot take tokens fails with nothing
    // read. Success brings a reference, released at the end.
    if (!KXQuery(resource, kKXIIDTokenTarget, &target))
        return false;
    bool ok = false;
    if (uint32_t tag = GetRecordFormat(record); tag != 0) {
        cKXTokenResource* tokens = new cKXTokenResource;
        // Raises the count from 0 to 1, so that the Release below can destroy the object.
        tokens->AddRef();
        ok = tokens->OpenWithFormat(record, tag) && target->ReadTokens(tokens);
        tokens->Release();
    }
    target->Release();
    return ok;
}

bool cKXTokenLoader::DoWriteResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXTokenTarget* target = nullptr;
    if (!KXQuery(resource, kKXIIDTokenTarget, &target))
        return false;
    cKXTokenResource* tokens = new cKXTokenResource;
    tokens->AddRef();
    bool ok = target->IsText() ? tokens->CreateText(record) : tokens->CreateBinary(record);
    // A false from here stays in the answer, though the close below still runs.
    ok = ok && target->WriteTokens(tokens);
    // Closing writes the record; its outcome is part of the answer.
    ok = tokens->Close() && ok;
    // The resource is closed by now, so destroying it writes nothing more.
    tokens->Release();
    target->Release();
    return ok;
}
