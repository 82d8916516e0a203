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

}  // namespace plat
