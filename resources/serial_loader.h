#pragma once
// cKXSerialLoader: loads and saves resources that read and write themselves.
// The resource type is the class id the component library makes the
// resource from, and the resource answers kKXIIDSelfSerializing.

#include <cstdint>

#include "resources/resource.h"

inline constexpr KXCLSID kKXCLSIDSerialLoader{0x1A1E8FFC};
inline constexpr KXIID kKXIIDSelfSerializing{0x7A1E9434};  // cKXSelfSerializing*

class cKXSelfSerializing : public cKXInterface {
public:
    virtual bool ReadFromRecord(cKXDBRecord* record) = 0;
    virtual bool WriteToRecord(cKXDBRecord* record) = 0;

protected:
    ~cKXSelfSerializing() = default;
};

class cKXSerialLoader : public cKXResourceLoader {
public:
    // The type as class id, through the component library.
    bool CreateResourceObject(uint32_t type, KXIID iid, void** out) override;
    // False for a resource without the self-serialising interface.
    bool DoReadResource(cKXResource* resource, cKXDBRecord* record) override;
    bool DoWriteResource(cKXResource* resource, cKXDBRecord* record) override;
};
