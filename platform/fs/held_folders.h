#pragma once
// Folders held by what they are rather than by their names: a folder made
// (or found) once and held open, the files made in it created, checked and
// removed through that hold, wherever another program moves the folder's
// name meanwhile, and never through a name another program has taken.
//
// Names and paths are Windows text in the process code page, as everywhere
// in the file layer (platform/fs/file_system.h); a name in a folder is one
// component, converted to its host spelling as the path calls do. Failures
// set the per-thread error code with the Windows numbers.

#include <string_view>

#include "platform/fs/file_system.h"

namespace plat {

struct HeldFolderObject;
using HeldFolder = HeldFolderObject*;
inline constexpr HeldFolder kNoHeldFolder = nullptr;

// Makes the folder new and holds it: made under a name of its own beside
// the name, held, and then given the name by a rename that never replaces
// an entry, so whatever stands under the name later is told from it. An
// entry of the name that is there already gives kErrorAlreadyExists and is
// not held. (Where the file system has no such rename, it is made under its
// name and held at once, a link put in its place meanwhile refused with
// kErrorAccessDenied.) Refusals of the host count as changes it refused
// (GetHostRefusal). *made (may be null) tells whether a folder was made,
// also one that another program took from its name before it was held.
HeldFolder CreateHeldFolder(const char* path, bool* made = nullptr);
// Holds a folder that is there, through a link too (the user's own layout).
HeldFolder HoldFolder(const char* path);
// Lets go of the folder and of the files made in it (nothing is removed).
void ReleaseHeldFolder(HeldFolder folder);

// Whether the path reaches the held folder now (through links, as the path
// calls do).
bool IsHeldFolderAt(HeldFolder folder, const char* path);

// A new file of that name in the held folder, opened as CreateFile opens
// with kCreateNew: never an entry that is there (a link included, or a
// name that an entry answers in another case: kErrorFileExists). The
// folder remembers the file it made under the name.
FileHandle CreateFileInHeldFolder(HeldFolder folder, std::string_view name, uint32_t access, uint32_t share,
                                  uint32_t attributes);
// Whether the folder made a file under the name.
bool HeldFolderMadeFile(HeldFolder folder, std::string_view name);
// Whether the name in the held folder is still the file the folder made
// under it (not a link to it, nor another file renamed over it).
bool IsMadeFileIn(HeldFolder folder, std::string_view name);
// Whether the path (Windows text, links followed up to its last name, as
// the path calls find it) reaches the file the folder made under the name.
bool PathReachesMadeFile(HeldFolder folder, std::string_view name, const char* path);
// Removes the name from the held folder only when it is still the file the
// folder made under it; whatever else stands under the name stays, also
// what another program renames over it while it is removed (the entry is
// taken to a name of its own, looked at there, and given back its name
// when it is not the one made). True when no file the folder made stands
// under the name any more.
bool DeleteMadeFile(HeldFolder folder, std::string_view name);
// Takes the plain file that stands under the name now, spelled as given
// (the entry itself, never what a link names), as one the folder made: a
// file the program left under a name of its own in an earlier run, known
// from here on by what it is. False (kErrorFileNotFound) when no plain file
// stands there.
bool AdoptFileIn(HeldFolder folder, std::string_view name);
// Renames the file the folder made under the name to the path (found as
// the path calls find it; an entry there replaced as MoveFileEx with
// kMoveReplaceExisting replaces it, on the same volume only), and only
// while the name still is that file: another entry under the name, or
// none, gives kErrorFileNotFound and nothing moves. The folder forgets the
// file once it is moved.
bool MoveMadeFile(HeldFolder folder, std::string_view name, const char* to);
// Removes a folder that CreateHeldFolder made, from the folder it was made
// in (wherever that one has moved), when it is still there under its name
// and empty. True when it is gone; false, the folder left, when another
// entry stands under its name or anything is in it.
bool RemoveMadeFolder(HeldFolder folder);

}  // namespace plat
