/*
 * Declares a registry that files host and path pairs under a scheme and can look them up, rebuild
 * a URL from its parts or walk one scheme's entries.
 */
#pragma once
// cKXURLRegistry: text entries "scheme://host/path", grouped by scheme.

#include <map>

#include "foundation/string_object.h"
#include "foundation/system.h"

inline constexpr KXCLSID kKXCLSIDURLRegistry{0x82376144};
inline constexpr int32_t kKXURLRegistryPriority = 10000010;

class cKXURLRegistry : public cKXSystem {
public:
    using EnumCallback = void (*)(const cWQString& host, const cWQString& path, uintptr_t context);

    cKXURLRegistry();

    // 0xA237613C gives the registry.
    bool QueryInterface(KXIID iid, void** out) override;

    virtual bool AddURL(const cWQStringInterface& url);
    virtual bool RemoveURL(const cWQStringInterface& url);
    virtual bool FindURL(const char* scheme, const cWQStringInterface& host, cWQStringInterface& outPath);
    virtual bool MakeURL(const char* scheme, const cWQStringInterface& host, const cWQStringInterface& path,
                         cWQStringInterface& outURL);
    // The callback is a plain function pointer and cannot capture anything, so the caller's own
    // state has to travel through context.
    virtual bool EnumURLs(const char* scheme, EnumCallback callback, uintptr_t context);

private:
    // The scheme is not repeated here because it is the key of the multimap.
    struct Entry {
        cWQString host;
        cWQString path;
    };
    // Entries of one scheme keep the order they were added in.
    std::multimap<std::string, Entry> mEntries;
};

cKXInterface* KXCreateURLRegistry();
