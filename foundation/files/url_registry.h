#pragma once
// cKXURLRegistry: text entries "scheme://host/path", grouped by scheme.

#include <map>

#include "foundation/text/string_object.h"
#include "foundation/com/system.h"

inline constexpr KXCLSID kKXCLSIDURLRegistry{0x82376144};
inline constexpr int32_t kKXURLRegistryPriority = 10000010;

// The registry interface (kKXIIDURLRegistry): the registry's second table,
// after its system part.
class cKXURLRegistryInterface : public cKXInterface {
public:
    using EnumCallback = void (*)(const cWQString& host, const cWQString& path, uintptr_t context);

    virtual bool AddURL(const cWQStringInterface& url) = 0;
    virtual bool RemoveURL(const cWQStringInterface& url) = 0;
    virtual bool FindURL(const char* scheme, const cWQStringInterface& host, cWQStringInterface& outPath) = 0;
    virtual bool MakeURL(const char* scheme, const cWQStringInterface& host, const cWQStringInterface& path,
                         cWQStringInterface& outURL) = 0;
    virtual bool EnumURLs(const char* scheme, EnumCallback callback, uintptr_t context) = 0;

protected:
    ~cKXURLRegistryInterface() = default;
};

class cKXURLRegistry : public cKXSystem, public cKXURLRegistryInterface {
public:
    cKXURLRegistry();

    // 0xA237613C gives the registry interface; the rest as cKXSystem.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }

    bool AddURL(const cWQStringInterface& url) override;
    bool RemoveURL(const cWQStringInterface& url) override;
    bool FindURL(const char* scheme, const cWQStringInterface& host, cWQStringInterface& outPath) override;
    bool MakeURL(const char* scheme, const cWQStringInterface& host, const cWQStringInterface& path,
                 cWQStringInterface& outURL) override;
    bool EnumURLs(const char* scheme, EnumCallback callback, uintptr_t context) override;

private:
    struct Entry {
        cWQString host;
        cWQString path;
    };
    // Entries of one scheme keep the order they were added in.
    std::multimap<std::string, Entry> mEntries;
};

cKXInterface* KXCreateURLRegistry();
