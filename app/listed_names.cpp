/*
 * Finds files whose names differ only in case, and lists a folder's files in sorted order with
 * their host entries. The clash counts are built once from a whole list and then asked about one
 * name at a time, so the name must come from that list.
 */
#include "app/listed_names.h"

#include <algorithm>
#include <numeric>

#include "platform/locale/code_page.h"

cListedNameClashes::cListedNameClashes(const cWQStringList& files)
{
    for (const cWQString& file : files)
        ++mFolded[plat::TextToUpper(file.View())];
}

bool cListedNameClashes::KeepsWholeName(const cWQString& file) const
{
    const std::string& name = file.Std();
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    // The kinds' extensions are lower case: one spelled so is the kind's.
    cWQString extension(name.substr(dot + 1));
    cWQString lower(extension);
    lower.MakeLower();
    if (extension == lower)
        return false;
    // A file counts itself, so a clash needs 2 or more. "ext.bld" has already answered false
    // above; only "ext.BLD" gets here.
    const auto it = mFolded.find(plat::TextToUpper(file.View()));
    return it != mFolded.end() && it->second > 1;
}

void ListSortedFiles(const cWQDirectory& listing, cWQStringList* names, std::vector<std::string>* hostNames)
{
    cWQStringList listed;
    std::vector<std::string> hosts;
    listing.GetFiles(listed, &hosts);
    // Sorting indices lets one order move both lists in step.
    std::vector<size_t> order(listed.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The comparison of cWQDirectory::Sort, stable as it is.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return listed[a].Std() < listed[b].Std(); });
    names->clear();
    hostNames->clear();
    names->reserve(order.size());
    hostNames->reserve(order.size());
    for (const size_t i : order) {
        names->push_back(std::move(listed[i]));
        hostNames->push_back(std::move(hosts[i]));
    }
}
