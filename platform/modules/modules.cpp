#include "platform/modules/modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace plat {
namespace {
thread_local std::string gLastError;

// "x.dll" is looked for as "x.so" beside it; other names as given.
std::string HostLibraryName(const char* fileName)
{
    std::string name(fileName);
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    std::filesystem::path path(name);
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (extension == ".dll")
        path.replace_extension(".so");
    std::string result = path.string();
    // dlopen searches the library path for a bare name; a name of ours is a file.
    if (result.find('/') == std::string::npos)
        result = "./" + result;
    return result;
}
}  // namespace

ModuleHandle LoadLibrary(const char* fileName)
{
    if (fileName == nullptr || *fileName == 0) {
        gLastError = "no library name";
        return nullptr;
    }
    const std::string name = HostLibraryName(fileName);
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
    return gLastError.c_str();
}

uintptr_t GetModuleInstance()
{
    // The executable's own handle: stable for the life of the process.
    static void* const self = dlopen(nullptr, RTLD_NOW);
    return reinterpret_cast<uintptr_t>(self);
}

}  // namespace plat
