#pragma once
// Dynamic libraries. Names are Windows path text, as for files; a library
// named "x.dll" is looked for as "x.so" beside it.

#include <cstdint>

namespace plat {

struct ModuleObject;
using ModuleHandle = ModuleObject*;

// Null when the library cannot be loaded.
ModuleHandle LoadLibrary(const char* fileName);
// Null when the library does not export the name.
void* GetProcAddress(ModuleHandle module, const char* name);
void FreeLibrary(ModuleHandle module);
// The loader's text for the last failure.
const char* LastLibraryError();

// The program's own module (the executable), as an instance handle.
uintptr_t GetModuleInstance();

// Module resources: the bytes compiled into a module (its bitmaps, later
// its string table), found by (type, id). A module handle stands for its
// table; the program's own is GetModuleInstance(). The build registers the
// program's generated table at start-up; tests register entries of their
// own.
inline constexpr uint32_t kResourceTypeBitmap = 2;

struct ModuleResource {
    const uint8_t* data = nullptr;  // valid until the entry is replaced or removed
    uint32_t size = 0;
};

// Copies the bytes in; an entry of the same (module, type, id) is replaced.
void RegisterModuleResource(uintptr_t module, uint32_t type, uint32_t id, const void* data, uint32_t size);
void UnregisterModuleResource(uintptr_t module, uint32_t type, uint32_t id);
// False when the module has no such resource (or it is empty).
bool FindModuleResource(uintptr_t module, uint32_t type, uint32_t id, ModuleResource* out);

}  // namespace plat
