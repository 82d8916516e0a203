/*
 * Lists folders through the platform's find calls and builds on that to collect files recursively,
 * delete trees, create nested folders and enumerate drives. A cWQDirectory holds a folder, kept
 * with a trailing separator, and a pattern; Search joins the two and feeds the matches to a
 * callback. Scan stores the matches as entries, while ListNames runs a fresh search into the
 * caller's list and leaves the entries alone. The recursive file search moves the object from
 * folder to folder and shares a global depth counter.
 */
#include "foundation/files/directory.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/files/path.h"
#include "platform/fs/file_system.h"
#include "platform/locale/code_page.h"

namespace {

bool EndsInSeparator(const cWQString& text)
{
    return WQEndsInPathSeparator(std::string_view(text.CStr(), text.Length()));
}

cWQString WithTrailingSeparator(const cWQString& folder)
{
    cWQString copy(folder);
    if (copy.Length() > 0 && !EndsInSeparator(copy))
        copy.AppendCString("\\");
    return copy;
}

// Calls visit(name, isFolder, hostName) for every entry matching folder +
// pattern, in the order the system lists them; false when nothing matches.
template <class Visit>
bool Search(const cWQString& folder, const cWQString& pattern, Visit visit)
{
    cWQString text(folder);
    text.AppendCString(pattern.CStr());
    plat::FindData data;
    plat::FindHandle find = plat::FindFirstFile(text.CStr(), &data);
    if (find == nullptr)
        return false;
    // The first find call has already filled data, so the visit comes before the next step.
    do {
        visit(data.name, (data.attributes & plat::kAttributeDirectory) != 0, data.hostName);
    } while (plat::FindNextFile(find, &data));
    plat::FindClose(find);
    return true;
}

// A path whose attributes cannot be read counts as no link.
bool IsLink(const cWQString& path)
{
    const uint32_t attributes = plat::GetFileAttributes(path.CStr());
    return attributes != plat::kInvalidFileAttributes && (attributes & plat::kAttributeReparsePoint) != 0;
}

// A "." or ".." component would take a tree deletion outside the folder named.
bool HasDotComponent(const cWQString& path)
{
    const char* s = path.CStr();
    const size_t n = path.Length();
    size_t start = 0;
    // The loop runs one step past the text so that the end closes the last component like a
    // separator. In a\..\b the separator at index 4 closes the component from index 2, whose two
    // dots give true.
    for (size_t i = 0; i <= n;) {
        // Stepping by whole characters keeps the second byte of a double-byte character from being
        // taken for a separator.
        const size_t len = i < n ? plat::CharLength(s, i, n) : 1;
        if (i == n || (len == 1 && WQIsPathSeparator(s[i]))) {
            const size_t count = i - start;
            if ((count == 1 && s[start] == '.') || (count == 2 && s[start] == '.' && s[start + 1] == '.'))
                return true;
            start = i + 1;
        }
        i += len;
    }
    return false;
}

// Nesting level of WQFindFilesRecursive, 1 in the outermost call. It is shared by all directory
// objects, so every path out of that method has to lower it again.
int gFindDepth = 0;

}  // namespace

// Takes what follows the last dot: a.tar.gz gives gz. A name without a dot gives an empty text and
// returns 0.
uint32_t cWQDirEntry::GetExtension(cWQString& out) const
{
    const char* dot = std::strrchr(mName.CStr(), '.');
    out = dot != nullptr ? cWQString(dot + 1) : cWQString();
    return out.Length();
}

// The counterpart of GetExtension, cut at the same last dot: a.tar.gz gives a.tar, and a name
// without a dot comes back whole.
uint32_t cWQDirEntry::GetBaseName(cWQString& out) const
{
    const char* text = mName.CStr();
    const char* dot = std::strrchr(text, '.');
    out = dot != nullptr ? cWQString(text, static_cast<uint32_t>(dot - text)) : mName;
    return out.Length();
}

cWQDirectory::cWQDirectory(const cWQString& folder, bool scanNow, bool withParent, bool withSelf)
    : mFolder(WithTrailingSeparator(folder)), mWithParent(withParent), mWithSelf(withSelf)
{
    if (scanNow)
        Scan();
}

bool cWQDirectory::Scan()
{
    // The old entries go even when the search then finds nothing, so a failed scan leaves an empty
    // list.
    mEntries.clear();
    bool metSelf = false;
    bool metParent = false;
    const bool found = Search(mFolder, mPattern, [&](const std::string& name, bool isFolder, const std::string&) {
        if (!isFolder) {
            mEntries.emplace_back(this, cWQString(name), kWQDirEntryFile);
        } else if (name == ".") {
            metSelf = true;
            if (mWithSelf)
                mEntries.emplace_back(this, cWQString(name), kWQDirEntryFolder);
        } else if (name == "..") {
            metParent = true;
            if (mWithParent)
                mEntries.emplace_back(this, cWQString(name), kWQDirEntryFolder);
        } else {
            mEntries.emplace_back(this, cWQString(name), kWQDirEntryFolder);
        }
    });
    if (!found)
        return false;
    // Dot entries that were requested but not listed by the system are added by hand, and only for
    // the pattern that asks for everything. The parent goes in first and self is then pushed in
    // front of it, giving ".", ".." at the head.
    if (mWithParent && !metParent && mPattern == "*.*" && !Contains(".."))
        mEntries.emplace_front(this, cWQString(".."), kWQDirEntryFolder);
    if (mWithSelf && !metSelf && mPattern == "*.*" && !Contains("."))
        mEntries.emplace_front(this, cWQString("."), kWQDirEntryFolder);
    return true;
}

// Appends to out without clearing it. When hostNames is given, it receives one element for each
// name added, so lists that start at equal length keep matching indexes.
bool cWQDirectory::ListNames(cWQStringList& out, uint32_t mask, std::vector<std::string>* hostNames) const
{
    bool metSelf = false;
    bool metParent = false;
    const auto take = [&](const std::string& name, const std::string& host) {
        out.emplace_back(name);
        if (hostNames != nullptr)
            hostNames->push_back(host);
    };
    const bool found = Search(mFolder, mPattern, [&](const std::string& name, bool isFolder, const std::string& host) {
        if (!isFolder) {
            if (mask & kWQListFiles)
                take(name, host);
        } else if (name == ".") {
            metSelf = true;
            if ((mask & kWQListFolders) && (mask & kWQListSelf))
                take(name, host);
        } else if (name == "..") {
            metParent = true;
            if ((mask & kWQListFolders) && (mask & kWQListParent))
                take(name, host);
        } else if (mask & kWQListFolders) {
            take(name, host);
        }
    });
    if (!found)
        return false;
    const auto putFirst = [&](const char* dots) {
        // Goes to the very front, ahead of anything the caller already had in out; hostNames gets
        // the same insertion to stay aligned.
        out.insert(out.begin(), cWQString(dots));
        if (hostNames != nullptr)
            hostNames->insert(hostNames->begin(), dots);
    };
    if ((mask & kWQListParent) && !metParent && mPattern == "*.*")
        putFirst("..");
    if ((mask & kWQListSelf) && !metSelf && mPattern == "*.*")
        putFirst(".");
    return true;
}

bool cWQDirectory::GetFiles(cWQStringList& out, std::vector<std::string>* hostNames) const
{
    return ListNames(out, kWQListFiles, hostNames);
}

bool cWQDirectory::GetSubdirectories(cWQStringList& out, uint32_t dotBits) const
{
    // The mask lets through only the two dot bits, so a caller cannot bring files into the result.
    return ListNames(out, kWQListFolders | (dotBits & (kWQListSelf | kWQListParent)));
}

uint32_t cWQDirectory::GetCount() const
{
    return static_cast<uint32_t>(mEntries.size());
}

// The pointer refers to an element of mEntries and is invalid after the next scan, including one
// started by SetPath or SetPattern.
cWQDirEntry* cWQDirectory::GetEntry(uint32_t index)
{
    return index < mEntries.size() ? &mEntries[index] : nullptr;
}

bool cWQDirectory::Contains(const cWQString& name) const
{
    for (const cWQDirEntry& e : mEntries)
        if (e.mName == name)
            return true;
    return false;
}

// Returns true even when the requested scan finds nothing; GetCount then gives 0.
bool cWQDirectory::SetPath(const cWQString& folder, bool scan)
{
    mFolder = WithTrailingSeparator(folder);
    if (scan)
        Scan();
    return true;
}

void cWQDirectory::SetPattern(const cWQString& pattern, bool scan)
{
    // An empty pattern stands for everything.
    mPattern = pattern.Length() == 0 ? cWQString("*.*") : pattern;
    if (scan)
        Scan();
}

void cWQDirectory::EnsureTrailingSeparator()
{
    mFolder = WithTrailingSeparator(mFolder);
}

void cWQDirectory::Sort(cWQStringList& names)
{
    // Compares the characters without regard to language or case folding, so "B" comes before "a".
    std::stable_sort(names.begin(), names.end(),
                     [](const cWQString& a, const cWQString& b) { return a.Std() < b.Std(); });
}

// Adds full paths to out, each built by appending a name to folder, so folder must end in a
// separator: c:\a and x.txt would otherwise give c:\ax.txt. The object's folder and entries are
// replaced along the way and are not restored.
bool cWQDirectory::WQFindFilesRecursive(const cWQString& folder, cWQStringList& out, bool withTopFiles)
{
    ++gFindDepth;
    SetPath(folder, true);
    // With withTopFiles false only the files directly in the starting folder are left out; nested
    // calls run at depth 2 or more and take theirs.
    if (withTopFiles || gFindDepth > 1) {
        cWQStringList files;
        GetFiles(files);
        for (const cWQString& name : files) {
            cWQString path(folder);
            path.AppendCString(name.CStr());
            out.push_back(path);
        }
    }
    const cWQString pattern = mPattern;
    // Subfolders are looked up with the catch-all pattern, since with *.txt a folder named docs
    // would not be listed and its files would be missed. The caller's pattern has to be back
    // before the recursion, which uses it to select files.
    mPattern = cWQString("*.*");
    cWQStringList folders;
    GetSubdirectories(folders, 0);
    mPattern = pattern;
    // The names were gathered beforehand because each nested call points mFolder at another
    // folder.
    for (const cWQString& name : folders) {
        cWQString sub(folder);
        sub.AppendCString(name.CStr());
        // A linked folder may lead back up the tree.
        if (IsLink(sub))
            continue;
        sub.AppendCString("\\");
        WQFindFilesRecursive(sub, out, withTopFiles);
    }
    --gFindDepth;
    return true;
}

bool WQGetDrives(cWQStringList& names, std::vector<uint32_t>& kinds)
{
    names.clear();
    kinds.clear();
    // The first call only asks for the size needed; the second fills the buffer.
    const uint32_t size = plat::GetLogicalDriveStrings(0, nullptr);
    if (size == 0)
        return false;
    std::string list(size + 2, '\0');
    const uint32_t length = plat::GetLogicalDriveStrings(size + 1, list.data());
    // A length beyond the buffer size means the list did not fit.
    if (length == 0 || length > size + 1)
        return false;
    for (size_t pos = 0; pos < length && list[pos] != 0;) {
        std::string root(list.c_str() + pos);
        pos += root.size() + 1;
        if (root[0] < 'a' && root[0] >= 'A' && root[0] <= 'Z')
            root[0] = static_cast<char>(root[0] + ('a' - 'A'));
        uint32_t kind = kWQDriveOther;
        switch (plat::GetDriveType(root.c_str())) {
        case plat::kDriveCdrom: kind = kWQDriveCdrom; break;
        case plat::kDriveFixed: kind = kWQDriveFixed; break;
        case plat::kDriveRemovable: kind = kWQDriveRemovable; break;
        case plat::kDriveRamdisk: kind = kWQDriveRamdisk; break;
        case plat::kDriveRemote: kind = kWQDriveRemote; break;
        default: break;
        }
        names.emplace_back(root);
        kinds.push_back(kind);
    }
    return true;
}

// A folder counts as existing when a search inside it yields at least one entry.
bool WQDirectoryExists(const cWQString& folder)
{
    cWQString pattern(folder);
    if (pattern.Length() == 0 || !EndsInSeparator(pattern))
        pattern.AppendCString("\\");
    pattern.AppendCString("*");
    return WQPathMatches(pattern);
}

// One match is enough, so the handle is closed without reading further.
bool WQPathMatches(const cWQString& pattern)
{
    plat::FindData data;
    plat::FindHandle find = plat::FindFirstFile(pattern.CStr(), &data);
    if (find == nullptr)
        return false;
    plat::FindClose(find);
    return true;
}

// Works depth first: subfolders, then files, then the folder itself, because a folder must be
// empty to be removed. It stops at the first failure, and what was deleted up to then stays
// deleted.
bool WQDeleteTree(const cWQString& folder)
{
    if (folder.Length() == 0 || HasDotComponent(folder))
        return false;
    const cWQString copy = WithTrailingSeparator(folder);
    // An empty folder is gone after this one call; the listing below is for folders with contents.
    if (plat::RemoveDirectory(copy.CStr()))
        return true;
    // Must be read before any other platform call, such as the search in WQDirectoryExists, can
    // replace it.
    const uint32_t error = plat::GetLastError();
    if (error == plat::kErrorFileNotFound || error == plat::kErrorPathNotFound || !WQDirectoryExists(copy) ||
        error == plat::kErrorWriteProtect)
        return false;

    cWQDirectory directory(copy);
    cWQStringList folders;
    directory.GetSubdirectories(folders, 0);
    for (const cWQString& name : folders) {
        cWQString sub(copy);
        sub.AppendCString(name.CStr());
        // A link goes as the link; what it points at is not ours to delete.
        const bool removed = IsLink(sub) ? plat::RemoveDirectory(sub.CStr()) : WQDeleteTree(sub);
        if (!removed)
            return false;
    }
    cWQStringList files;
    directory.GetFiles(files);
    for (const cWQString& name : files) {
        cWQString path(copy);
        path.AppendCString(name.CStr());
        if (!plat::DeleteFile(path.CStr()))
            return false;
    }
    return plat::RemoveDirectory(copy.CStr());
}

bool WQMakeDirectories(const cWQString& folder)
{
    if (folder.Length() == 0)
        return false;
    const cWQString copy = WithTrailingSeparator(folder);
    const char* s = copy.CStr();
    const size_t n = copy.Length();
    size_t start = 0;
    if (n >= 3 && s[0] == '\\' && s[1] == '\\' && s[2] != '\\') {
        // The server part of a network path is taken as it is.
        size_t slashes = 0;
        while (start < n && slashes < 3)
            if (s[start++] == '\\')
                ++slashes;
    }
    std::vector<cWQString> created;
    for (size_t i = start; i < n;) {
        const size_t len = plat::CharLength(s, i, n);
        i += len;
        if (len != 1 || !WQIsPathSeparator(s[i - 1]))
            continue;
        const cWQString prefix(s, static_cast<uint32_t>(i));
        if (WQDirectoryExists(prefix))
            continue;
        if (!plat::CreateDirectory(prefix.CStr())) {
            // Takes back the folders made by this call, deepest first so that each is empty when
            // its turn comes. Folders that existed before are not in the list and stay.
            for (auto it = created.rbegin(); it != created.rend(); ++it)
                plat::RemoveDirectory(it->CStr());
            return false;
        }
        created.push_back(prefix);
    }
    return true;
}
