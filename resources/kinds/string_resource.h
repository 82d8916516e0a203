#pragma once
// String resources: one text per record of type kKXResTypeString (a u32
// length and the bytes, as the record stream stores strings), loaded by
// cKXStringLoader, cached by the resource manager and held by
// cKXStringResRef values named by (instance, group). The first segment in
// the manager's search order that holds a key supplies its text.

#include <cstdint>
#include <vector>

#include "foundation/text/string_object.h"
#include "resources/store/res_key.h"
#include "resources/resource.h"

inline constexpr uint32_t kKXResTypeString = 0x2026960B;
inline constexpr KXCLSID kKXCLSIDStringLoader{0x00436EB4};

// A string and a cached resource in one object with one count, the
// resource part's. The string part answers 1 and kWQIIDString, and gives
// the resource part for kKXIIDResource; the resource part asks the string
// part for everything.
class cKXStringResource : public cWQString, public cKXResource {
public:
    cKXStringResource() = default;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXResource::AddRef(); }
    // The last reference destroys the whole object.
    uint32_t Release() override { return cKXResource::Release(); }
};

class cKXStringLoader : public cKXResourceLoader {
public:
    // A new empty string resource for kKXResTypeString; false for others.
    bool CreateResourceObject(uint32_t type, KXIID iid, void** out) override;
    // The record's string into a string resource of the string type.
    bool DoReadResource(cKXResource* resource, cKXDBRecord* record) override;
    bool DoWriteResource(cKXResource* resource, cKXDBRecord* record) override;
};

// The factory of kKXCLSIDStringLoader: a new loader, or null.
cKXInterface* KXCreateStringLoader();

// Names a string resource and holds it (one reference) while it lives. A
// key that no segment holds leaves it empty: not loaded, no interface, an
// empty text.
class cORBTokenText;

class cKXStringResRef {
public:
    cKXStringResRef() = default;
    cKXStringResRef(uint32_t instance, uint32_t group);
    // Fetches again: each copy holds its own reference.
    cKXStringResRef(const cKXStringResRef& other);
    cKXStringResRef& operator=(const cKXStringResRef& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~cKXStringResRef();

    // Takes the other's group and instance and fetches again; nothing for
    // itself.
    void Assign(const cKXStringResRef& other);
    // Borrowed; null when no string is held.
    cWQStringInterface* GetInterface() const { return mString; }
    bool IsLoaded() const { return mString != nullptr; }
    cWQString GetText() const;
    bool IsEqual(const cWQStringInterface& text) const;
    const cKXResKey* GetKeyPtr() const { return &mKey; }
    void GetKey(cKXResKey* out) const;
    // Fetches the string of the held key when none is held.
    void Load();
    void Unload();

    // The held string with game tokens replaced (resources/kinds/token_text.h);
    // empty when none is held.
    void GetExpandedText(cWQString& out) const;
    // out's text becomes the expanded string; false when none is held.
    bool ExpandInto(cWQStringInterface& out) const;
    bool ExpandIntoWithTokens(cWQStringInterface& out, const std::vector<cORBTokenText>& tokens) const;

private:
    cWQStringInterface* mString = nullptr;
    cKXResKey mKey;
};
