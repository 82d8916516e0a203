#pragma once
// The file layer's failures (platform/fs internal): the per-thread error
// code with the Windows numbers, and the host's reason for the first
// change it refused.

#include <cstdint>

namespace plat {

// Sets the error code; false, for returning.
bool Fail(uint32_t code);
// The error code for an errno value.
uint32_t ErrorFromErrno(int e);
// Fail with the code for errno.
bool FailErrno();
// Keeps e as the host's reason unless one is kept already (an existing
// entry is no refusal).
void NoteRefusal(int e);
// A change to files or folders that the host refused: its reason is kept
// for the report before the usual error is set.
bool FailChange();
// FailChange for a change within a folder: a folder missing on its way
// (ENOENT) is a path not found.
bool FailChangeInFolder();
// A change whose path the layer could not map: text too long for it is
// the host's limit of path length, as far as the user is concerned.
bool FailUnmappedChange();

}  // namespace plat
