#pragma once
// Key-map records (type 0xA2E3D533): text lines, each ended by a carriage
// return (line feeds ignored), of the form
//   control alt shift virtual-key = value value value value
// with blanks allowed between the fields. A line of nothing but blanks ends
// the map; any other line that does not give eight numbers with modifiers 0
// or 1 and a key up to 255 is skipped. A binding's key is the modifier bits
// (shift 0x1, control 0x2, alt 0x4) with the virtual key above bit 16; the
// first line for a binding key wins.

#include <array>
#include <cstdint>
#include <map>
#include <string_view>

#include "resources/resource.h"

inline constexpr uint32_t kKXResTypeKeyMap = 0xA2E3D533;
inline constexpr KXCLSID kKXCLSIDKeyMapLoader{0x42E411C2};
inline constexpr KXIID kKXIIDKeyMap{0x42E3EA4B};  // cKXKeyMap*

inline constexpr uint32_t kKXKeyMapShift = 0x1;
inline constexpr uint32_t kKXKeyMapControl = 0x2;
inline constexpr uint32_t kKXKeyMapAlt = 0x4;

// What Enumerate hands each binding to, as the accelerator table takes them.
class cKXKeyBindingSink {
public:
    virtual bool AddBinding(uint32_t modifiers, uint32_t virtualKey, const uint32_t* values) = 0;

protected:
    ~cKXKeyBindingSink() = default;
};

class cKXKeyMap : public cKXInterface {
public:
    // Every binding in ascending binding key (virtual key, then modifiers).
    virtual bool Enumerate(cKXKeyBindingSink* sink) = 0;
    // True also when no binding was found.
    virtual bool Parse(cKXDBRecord* record) = 0;
    // A key map is not written back: false.
    virtual bool Write(cKXDBRecord* record) = 0;

protected:
    ~cKXKeyMap() = default;
};

// The key-map part first, the resource part second; one reference count,
// the resource part's.
class cKXKeyMapResource : public cKXKeyMap, public cKXResource {
public:
    // kKXIIDKeyMap gives the key-map part; other ids as cKXResource.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    bool Enumerate(cKXKeyBindingSink* sink) override;
    bool Parse(cKXDBRecord* record) override;
    bool Write(cKXDBRecord* record) override;

    // One line without its carriage return: false when it holds nothing but
    // blanks (the map's end); a line that binds nothing answers true.
    bool ParseLine(std::string_view line);
    uint32_t GetCount() const { return static_cast<uint32_t>(mBindings.size()); }

private:
    std::map<uint32_t, std::array<uint32_t, 4>> mBindings;
};

class cKXKeyMapLoader : public cKXResourceLoader {
public:
    bool CreateResourceObject(uint32_t type, KXIID iid, void** out) override;
    bool DoReadResource(cKXResource* resource, cKXDBRecord* record) override;
    // Always false.
    bool DoWriteResource(cKXResource* resource, cKXDBRecord* record) override;
};
