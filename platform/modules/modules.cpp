/*
 * Loads libraries named by Windows path text through dlopen, and keeps a process-wide table of
 * resource bytes. A library name is first turned into a host path; loader failures leave their
 * text in a per-thread string, to be read on the thread that failed. The resource functions do not
 * touch the loader: they share one map under one mutex, and a lookup hands out a pointer into the
 * stored bytes.
 */
#include "platform/modules/modules.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fs/file_system.h"

namespace plat {
namespace {
// A successful call does not clear this, so the text means something only right after a failure.
thread_local std::string gLastError;

// The name is Windows path text like every path of the program (drive C:,
// either separator, any letter case; see the file layer). "x.dll" is looked
// for as "x.so" beside it; other names as given.
bool HostLibraryName(const char* fileName, std::string* hostName)
{
    std::string name(fileName);
    const size_t base = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder: "lib.dll\tool" has no extension to
    // replace.
    if (dot != std::string::npos && (base == std::string::npos || dot > base)) {
        std::string extension = name.substr(dot);
        for (char& c : extension)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (extension == ".dll")
            name.replace(dot, std::string::npos, ".so");
    }
    // An absolute host path: dlopen never searches the library path for it.
    return MapPath(name, hostName);
}
}  // namespace

ModuleHandle LoadLibrary(const char* fileName)
{
    if (fileName == nullptr || *fileName == 0) {
        gLastError = "no library name";
        return nullptr;
    }
    std::string name;
    if (!HostLibraryName(fileName, &name)) {
        gLastError = "no such folder or drive";
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
    // the library's symbols from resolving references in libraries loaded later.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        gLastError = error != nullptr ? error : "cannot load library";
        return nullptr;
    }
    return static_cast<ModuleHandle>(handle);
}

void* GetProcAddress(ModuleHandle module, const char* name)
{
    if (module == nullptr || name == nullptr)
        return nullptr;
    // Drops any error still pending, so that the text read after dlsym belongs to this lookup.
    dlerror();
    void* symbol = dlsym(static_cast<void*>(module), name);
    if (symbol == nullptr) {
        const char* error = dlerror();
        gLastError = error != nullptr ? error : "symbol not found";
    }
    return symbol;
}

void FreeLibrary(ModuleHandle module)
{
    if (module != nullptr)
        dlclose(static_cast<void*>(module));
}

const char* LastLibraryError()
{
    // The pointer holds only until the calling thread's next failure rewrites the string.
    return gLastError.c_str();
}

uintptr_t GetModuleInstance()
{
    // The executable's own handle: stable for the life of the process.
    static void* const self = dlopen(nullptr, RTLD_NOW);
    return reinterpret_cast<uintptr_t>(self);
}

namespace {
using ResourceKey = std::tuple<uintptr_t, uint32_t, uint32_t>;

struct ResourceTable {
    std::mutex lock;
    std::map<ResourceKey, std::vector<uint8_t>> entries;
};

ResourceTable& Resources()
{
    // Made on first use, so registration also works from the initialisers of other static objects.
    static ResourceTable table;
    return table;
}
}  // namespace

void RegisterModuleResource(uintptr_t module, uint32_t type, uint32_t id, const void* data, uint32_t size)
{
    ResourceTable& table = Resources();
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> hold(table.lock);
    // Null data stores an empty entry whatever the size, which lookups then report as not found.
    table.entries[{module, type, id}] = std::vector<uint8_t>(bytes, bytes + (bytes != nullptr ? size : 0));
}

void UnregisterModuleResource(uintptr_t module, uint32_t type, uint32_t id)
{
    ResourceTable& table = Resources();
    std::lock_guard<std::mutex> hold(table.lock);
    table.entries.erase({module, type, id});
}

bool FindModuleResource(uintptr_t module, uint32_t type, uint32_t id, ModuleResource* out)
{
    ResourceTable& table = Resources();
    std::lock_guard<std::mutex> hold(table.lock);
    const auto it = table.entries.find({module, type, id});
    if (it == table.entries.end() || it->second.empty() || out == nullptr)
        return false;
    // The lock covers the lookup, not the caller's later reads. Adding other keys leaves these
    // bytes in place, as map nodes do not move.
    out->data = it->second.data();
    out->size = static_cast<uint32_t>(it->second.size());
    return true;
}

}  // namespace plat
