#pragma once
// What tests and benchmarks of the file layer look into and drive; the
// rest of the tree goes by platform/fs/file_system.h alone.

#include <cstdint>
#include <string>

namespace plat {

// The folder listings read so far, and the alias forms they made (each
// form tried for an entry the page cannot spell, taken or not).
uint64_t GetFolderReadCount();
uint64_t GetAliasFormCount();

// The clocks a folder listing's trust is timed by, in nanoseconds: the
// wall clock that the folder's times are compared with, and the process's
// steady clock. Null gives back the host's own.
using ListingClock = int64_t (*)();
void SetListingClocks(ListingClock wall, ListingClock steady);

// Called by CreateHeldFolder the moment the folder it makes stands under
// its name, with that host path, as another program woken by it would act;
// null: none.
using HeldFolderNamedHook = void (*)(const std::string& hostPath);
void SetHeldFolderNamedHook(HeldFolderNamedHook hook);

// Called by DeleteMadeFile and RemoveMadeFolder the moment they have found
// the name still the entry made, before it goes, with the host path of the
// name, as another program acting then would; null: none.
using HeldEntryRemovalHook = void (*)(const std::string& hostPath);
void SetHeldEntryRemovalHook(HeldEntryRemovalHook hook);

}  // namespace plat
