#pragma once
// The names that the file lists of the converter and the editor's chooser
// give their building files. A row names a file by its name without its
// extension, and choosing it adds the kind's extension ("bld"), which finds
// the file without regard to case. Where the folder also holds the same
// name in another case ("ext.bld" beside "ext.BLD"), that would reach the
// other file, or none: such a file whose extension is not spelled as the
// kind's keeps its whole name in its row and is chosen as it is spelled.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/files/directory.h"

class cListedNameClashes {
public:
    explicit cListedNameClashes(const cWQStringList& files);
    // Whether the row of file (one of the files) keeps its whole name.
    bool KeepsWholeName(const cWQString& file) const;

private:
    std::unordered_map<std::string, uint32_t> mFolded;  // files by their folded names
};

// The file names of a listing (cWQDirectory::GetFiles) in the order of
// cWQDirectory::Sort, each with the host entry it was listed for, in step:
// a row keeps that entry and opens it alone (plat::BindPath).
void ListSortedFiles(const cWQDirectory& listing, cWQStringList* names, std::vector<std::string>* hostNames);
