/*
 * Stores URL texts as host and path pairs in a multimap keyed by scheme and offers them as a
 * service. AddURL and RemoveURL cut a text in the same way, so a text removes what it added.
 * Lookups stay within one scheme, compared byte for byte, and meet its entries in the order they
 * were added.
 */
#include "foundation/files/url_registry.h"

#include "foundation/com/service_accessors.h"

namespace {
const char kSchemeSeparator[] = "://";
const char kPathSeparator[] = "/";

// The text before the first separator, and the text after it; the whole
// text and nothing when there is no separator.
std::pair<std::string_view, std::string_view> Cut(std::string_view text, std::string_view separator)
{
    const size_t p = text.find(separator);
    if (p == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, p), text.substr(p + separator.size())};
}
}  // namespace

cKXURLRegistry::cKXURLRegistry() : cKXSystem(kKXSIDURLRegistry, kKXURLRegistryPriority) {}

bool cKXURLRegistry::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDURLRegistry) {
        *out = static_cast<cKXURLRegistryInterface*>(this);
        // The caller gets a reference of its own and must release it.
        AddRef();
        return true;
    }
    return cKXSystem::QueryInterface(iid, out);
}

bool cKXURLRegistry::AddURL(const cWQStringInterface& url)
{
    // A text without "://" is all scheme; without a "/" after the host, all host.
    const auto [scheme, afterScheme] = Cut(url.View(), kSchemeSeparator);
    const auto [host, afterHost] = Cut(afterScheme, kPathSeparator);
    const auto [path, rest] = Cut(afterHost, kPathSeparator);
    (void)rest;
    // Equal entries are not merged; the views point into url, so their text is copied here.
    mEntries.emplace(std::string(scheme), Entry{cWQString(host), cWQString(path)});
    return true;
}

bool cKXURLRegistry::RemoveURL(const cWQStringInterface& url)
{
    // Removes the first entry that the same text would have added.
    const auto [scheme, afterScheme] = Cut(url.View(), kSchemeSeparator);
    const auto [host, afterHost] = Cut(afterScheme, kPathSeparator);
    const auto [path, rest] = Cut(afterHost, kPathSeparator);
    (void)rest;
    auto [first, last] = mEntries.equal_range(std::string(scheme));
    for (auto it = first; it != last; ++it) {
        if (it->second.host.Std() == host && it->second.path.Std() == path) {
            // Erasing invalidates the iterator, so the loop must stop; a text added twice needs
            // two removals. No match is still a success.
            mEntries.erase(it);
            break;
        }
    }
    return true;
}

// The entry added first wins; outPath is untouched when false.
bool cKXURLRegistry::FindURL(const char* scheme, const cWQStringInterface& host, cWQStringInterface& outPath)
{
    if (scheme == nullptr)
        return false;
    auto [first, last] = mEntries.equal_range(scheme);
    for (auto it = first; it != last; ++it) {
        if (it->second.host.IsEqual(host)) {
            outPath.Assign(it->second.path.Data(), it->second.path.Length());
            return true;
        }
    }
    return false;
}

bool cKXURLRegistry::MakeURL(const char* scheme, const cWQStringInterface& host, const cWQStringInterface& path,
                             cWQStringInterface& outURL)
{
    if (scheme == nullptr)
        return false;
    std::string url(scheme);
    url.append(kSchemeSeparator).append(host.View()).append(kPathSeparator).append(path.View());
    outURL.Assign(url.data(), static_cast<uint32_t>(url.size()));
    return true;
}

// Refuses a zero context; an unknown scheme succeeds without a call. The callback must not remove
// the entry it is given, as the loop steps on from it.
bool cKXURLRegistry::EnumURLs(const char* scheme, EnumCallback callback, uintptr_t context)
{
    if (callback == nullptr || context == 0)
        return false;
    if (scheme == nullptr)
        return true;
    auto [first, last] = mEntries.equal_range(scheme);
    for (auto it = first; it != last; ++it)
        callback(it->second.host, it->second.path, context);
    return true;
}

cKXInterface* KXCreateURLRegistry()
{
    // Both bases derive from cKXInterface, so the cast has to choose one; it takes the system
    // part.
    return static_cast<cKXSystem*>(new cKXURLRegistry());
}

namespace {
cKXServiceCache gURLRegistryCache;
}

cKXURLRegistryInterface* KXGetURLRegistry()
{
    return KXCachedService<cKXURLRegistryInterface, kKXSIDURLRegistry, kKXIIDURLRegistry>(gURLRegistryCache);
}
