#pragma once
// What tests and benchmarks of the file layer look into and drive; the
// rest of the tree goes by platform/fs/file_system.h alone.

#include <cstdint>

namespace plat {

// The margin a listing is read after its folder's last change to be kept
// (nanoseconds; below 0 restores the default of three seconds).
void SetListingTrustDelay(int64_t nanoseconds);
// The folder listings read so far.
uint64_t GetFolderReadCount();

// The clocks a folder listing's trust is timed by, in nanoseconds: the
// wall clock that the folder's times are compared with, and the process's
// steady clock. Null gives back the host's own.
using ListingClock = int64_t (*)();
void SetListingClocks(ListingClock wall, ListingClock steady);

}  // namespace plat
