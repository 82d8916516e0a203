// Listing a folder: the entries whose names match a pattern, dots first,
// then in case-insensitive name order.

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fs/file_errors.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_attributes.h"
#include "platform/fs/listing_cache.h"
#include "platform/fs/path_bindings.h"
#include "platform/fs/path_text.h"

namespace plat {

struct FindObject {
    std::vector<FindData> entries;
    size_t next = 0;
};

namespace {

// The entry at a host path as a listing gives it, under the name given;
// false when it is gone.
bool ReadEntry(const std::string& entryHost, const std::string& name, const std::string& hostName,
               FindData* entry)
{
    struct stat linkStat;
    if (::lstat(entryHost.c_str(), &linkStat) != 0)
        return false;
    const bool isLink = S_ISLNK(linkStat.st_mode);
    struct stat target = linkStat;
    if (isLink && ::stat(entryHost.c_str(), &target) != 0)
        target = linkStat;  // a dangling link lists as itself
    entry->name = name;
    entry->hostName = hostName;
    entry->attributes = AttributesOf(hostName, target, isLink);
    entry->size = S_ISDIR(target.st_mode) ? 0 : static_cast<uint64_t>(target.st_size);
    entry->writeTime = target.st_mtim.tv_sec;
    return true;
}

// The find of the entries, from the first; null when there are none.
FindHandle StartFind(std::vector<FindData> entries, FindData* data)
{
    if (entries.empty()) {
        Fail(kErrorFileNotFound);
        return nullptr;
    }
    FindObject* find = new FindObject{std::move(entries), 1};
    if (data != nullptr)
        *data = find->entries[0];
    SetLastError(kErrorSuccess);
    return find;
}

}  // namespace

FindHandle FindFirstFile(const char* pattern, FindData* data)
{
    if (pattern == nullptr || *pattern == 0) {
        Fail(kErrorPathNotFound);
        return nullptr;
    }
    const std::string_view text(pattern);
    size_t split = AfterLastSeparator(text);
    if (split == 0 && text.size() >= 2 && text[1] == ':')
        split = 2;
    const std::string_view namePattern = text.substr(split);
    if (namePattern.empty()) {
        Fail(kErrorFileNotFound);
        return nullptr;
    }
    // A name without wildcards names one path. Where that path is bound,
    // the find gives its entry alone, as every other call on the path
    // reaches it (nothing once it is gone).
    std::string bound;
    if (namePattern.find_first_of("*?") == std::string_view::npos && namePattern != "." && namePattern != ".." &&
        FindBoundText(text, &bound)) {
        std::vector<FindData> entries(1);
        if (!ReadEntry(bound, std::string(namePattern), HostName(bound), &entries[0]))
            entries.clear();
        return StartFind(std::move(entries), data);
    }
    std::string folderText(text.substr(0, split));
    if (folderText.empty() || (folderText.size() == 2 && folderText[1] == ':'))
        folderText += ".";
    std::string host;
    if (!MapPath(folderText, &host))
        return nullptr;
    struct stat folderStat;
    if (::stat(host.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) {
        Fail(kErrorPathNotFound);
        return nullptr;
    }
    std::vector<HostEntry> names;
    if (!ReadListingAfresh(host, &names)) {
        Fail(kErrorPathNotFound);
        return nullptr;
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const HostEntry& a, const HostEntry& b) { return a.folded < b.folded; });
    if (host != "/") {
        names.insert(names.begin(), HostEntry{"..", "..", "..", false});
        names.insert(names.begin(), HostEntry{".", ".", ".", false});
    }

    std::vector<FindData> entries;
    for (const HostEntry& name : names) {
        if (!MatchesWildcard(namePattern, name.name))
            continue;
        const std::string entryHost = name.host == "."    ? host
                                      : name.host == ".." ? HostParent(host)
                                                          : JoinHost(host, name.host);
        FindData entry;
        if (ReadEntry(entryHost, name.name, name.host, &entry))  // else gone meanwhile
            entries.push_back(std::move(entry));
    }
    return StartFind(std::move(entries), data);
}

bool FindNextFile(FindHandle find, FindData* data)
{
    if (find == nullptr)
        return Fail(kErrorInvalidHandle);
    if (find->next >= find->entries.size())
        return Fail(kErrorNoMoreFiles);
    if (data != nullptr)
        *data = find->entries[find->next];
    ++find->next;
    return true;
}

void FindClose(FindHandle find)
{
    delete find;
}

}  // namespace plat
