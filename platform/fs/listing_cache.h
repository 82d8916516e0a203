#pragma once
// The kept folder listings (platform/fs internal): each host folder's
// entries with the names the program knows them by, aliases assigned, and
// kept while the folder's stamp says they still hold.

#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file_system.h"

namespace plat {

// A name as names compare without regard to case: by the page's letters.
std::string FoldName(std::string_view name);

// One entry of a host folder: its host name, the name the program knows
// it by (folded for case-blind comparing), and whether that is an alias.
struct HostEntry {
    std::string host;
    std::string name;
    std::string folded;
    bool alias = false;
};

// What a name finds in a folder's listing.
struct ListedMatch {
    eNameReach reach = eNameReach::kMissing;
    std::string host;  // the entry's host name (kOwn and kAlias)
};

// The entry a name not found as spelled answers in the folder: the one
// whose program name folds as the name does; of several such, the one
// spelled as given, else none (kAmbiguous).
ListedMatch FindListedName(const std::string& folder, std::string_view name);
// The name a host entry of the folder lists under; an entry that is not
// there gets the name it would list under alone.
std::string ListedNameOf(const std::string& folder, std::string_view host);
// The folder's entries read afresh, in byte order of their host names, and
// kept for the lookups that follow a listing.
bool ReadListingAfresh(const std::string& folder, std::vector<HostEntry>* entries);
// Forgets the folder's listing, or that of the folder holding host.
void ForgetListing(const std::string& folder);
void ForgetParentOf(const std::string& host);

}  // namespace plat
