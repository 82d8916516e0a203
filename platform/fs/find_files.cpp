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
#include "platform/fs/path_text.h"

namespace plat {

struct FindObject {
    std::vector<FindData> entries;
    size_t next = 0;
};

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

    FindObject* find = new FindObject;
    for (const HostEntry& name : names) {
        if (!MatchesWildcard(namePattern, name.name))
            continue;
        const std::string entryHost = name.host == "."    ? host
                                      : name.host == ".." ? HostParent(host)
                                                          : JoinHost(host, name.host);
        struct stat linkStat;
        if (::lstat(entryHost.c_str(), &linkStat) != 0)
            continue;  // gone meanwhile
        const bool isLink = S_ISLNK(linkStat.st_mode);
        struct stat target = linkStat;
        if (isLink && ::stat(entryHost.c_str(), &target) != 0)
            target = linkStat;  // a dangling link lists as itself
        FindData entry;
        entry.name = name.name;
        entry.hostName = name.host;
        entry.attributes = AttributesOf(name.host, target, isLink);
        entry.size = S_ISDIR(target.st_mode) ? 0 : static_cast<uint64_t>(target.st_size);
        entry.writeTime = target.st_mtim.tv_sec;
        find->entries.push_back(std::move(entry));
    }
    if (find->entries.empty()) {
        delete find;
        Fail(kErrorFileNotFound);
        return nullptr;
    }
    if (data != nullptr)
        *data = find->entries[0];
    find->next = 1;
    SetLastError(kErrorSuccess);
    return find;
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
