// Path resolution: Windows path text worked out to an absolute list of
// components the way Windows does it (".." and "." by text), then each
// component found on the host, as spelled or else without regard to case
// through the kept folder listings; and host paths back to program text.

#include "platform/fs/path_resolution.h"

#include <unistd.h>

#include "platform/fs/file_errors.h"
#include "platform/fs/host_names.h"
#include "platform/fs/listing_cache.h"
#include "platform/fs/path_bindings.h"
#include "platform/fs/path_text.h"
#include "platform/locale/code_page.h"

namespace plat {
namespace {

// A host path as program text: each name as its folder lists it, joined by
// separator (a leading '/' gives a leading separator).
std::string HostPathText(std::string_view hostPath, char separator)
{
    std::string text;
    // Each name is looked up in its own parent, so folder grows with host names while text
    // collects listed ones; mixing the two would send later lookups to a path that may not exist
    // on the host.
    std::string folder = "/";
    size_t start = 0;
    while (start <= hostPath.size()) {
        size_t end = hostPath.find('/', start);
        if (end == std::string_view::npos)
            end = hostPath.size();
        if (end > start) {
            const std::string_view name = hostPath.substr(start, end - start);
            text += ListedNameOf(folder, name);
            folder = JoinHost(folder, name);
        }
        // A separator is written for each slash found, not for each name: "/a/b" gives separator,
        // "a", separator, "b", and nothing after the last name.
        if (end < hostPath.size())
            text.push_back(separator);
        start = end + 1;
    }
    return text;
}

// The current folder as program names.
bool HostCurrentComponents(std::vector<std::string>* out)
{
    char buffer[4096];
    // A current folder whose path does not fit the buffer makes getcwd fail, and the call ends
    // with the error taken from errno.
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return FailErrno();
    out->clear();
    std::string_view cwd(buffer);
    std::string folder = "/";
    size_t start = 0;
    while (start < cwd.size()) {
        size_t end = cwd.find('/', start);
        if (end == std::string_view::npos)
            end = cwd.size();
        if (end > start) {
            const std::string_view name = cwd.substr(start, end - start);
            out->push_back(ListedNameOf(folder, name));
            folder = JoinHost(folder, name);
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

// Walks down from the root one component at a time. An empty list gives "/" with kOwn, and
// hostPath is written only on success.
bool Resolve(const std::vector<std::string>& components, std::string* hostPath, eNameReach* lastReach)
{
    std::string host = "/";
    // Bindings are asked first and match the whole list, so a bound path skips the walk below.
    // Without a match, host must still be "/" here, since the walk starts from it.
    if (!components.empty() && FindBoundPath(components, &host)) {
        // The entry the path was bound to, or nothing once it is gone.
        struct stat st;
        // A bound entry that is gone still returns true with its host path; only lastReach tells,
        // as kMissing. The lstat is spent only when a caller asks.
        if (lastReach != nullptr) {
            std::string name;
            *lastReach = ::lstat(host.c_str(), &st) != 0                ? eNameReach::kMissing
                         : HostNameAsProgramName(HostName(host), &name) ? eNameReach::kOwn
                                                                        : eNameReach::kAlias;
        }
        *hostPath = std::move(host);
        return true;
    }
    bool missing = false;
    eNameReach reach = eNameReach::kOwn;
    for (const std::string& c : components) {
        std::string hostName;
        // A name without a host spelling is not refused yet: the folder listing may still have an
        // entry that answers to it.
        const bool spelled = ProgramNameToHostName(c, &hostName);
        if (!missing) {
            struct stat st;
            // The exact spelling wins over the listing, so entries differing only in case stay
            // reachable by their own names. With lstat, a link whose target is gone still counts
            // as present.
            if (spelled && ::lstat(JoinHost(host, hostName).c_str(), &st) == 0) {
                host = JoinHost(host, hostName);
                reach = eNameReach::kOwn;
                continue;
            }
            const ListedMatch stored = FindListedName(host, c);
            if (stored.reach == eNameReach::kAmbiguous) {
                // Set before failing because ReachOfName reads it after a false return. The
                // ambiguous component need not be the last one.
                if (lastReach != nullptr)
                    *lastReach = stored.reach;
                return Fail(kErrorAccessDenied);
            }
            if (!stored.host.empty()) {
                host = JoinHost(host, stored.host);
                reach = stored.reach;
                continue;
            }
            // Nothing can exist below a missing folder, so later components are only spelled out.
            // With only "/a" present, the list a, x, y gives "/a/x/y", kMissing and a true return.
            missing = true;
        }
        if (!spelled)
            return Fail(kErrorInvalidName);
        host = JoinHost(host, hostName);
        reach = eNameReach::kMissing;
    }
    if (lastReach != nullptr)
        *lastReach = reach;
    *hostPath = std::move(host);
    return true;
}

// Works on text and the current folder alone, never checking that the path exists. The out list is
// replaced only on success.
bool Normalize(std::string_view path, std::vector<std::string>* out, bool wildcardLast)
{
    if (path.empty())
        return Fail(kErrorPathNotFound);
    // The limit holds for the worked-out path; this only bounds the work.
    if (path.size() >= 8 * kMaxPath)
        return Fail(kErrorFilenameTooLong);
    size_t pos = 0;
    const bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                          ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'));
    if (hasDrive) {
        if (path[0] != 'c' && path[0] != 'C')
            return Fail(kErrorPathNotFound);
        // Only the drive is skipped, so "C:x" without a separator is still relative and starts
        // from the current folder, just like "x".
        pos = 2;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        return Fail(kErrorBadNetPath);
    }
    const bool absolute = pos < path.size() && IsSeparator(path[pos]);
    std::vector<std::string> components;
    // The current folder's names go in first, so that a leading ".." can remove them.
    if (!absolute && !HostCurrentComponents(&components))
        return false;
    for (std::string& c : SplitComponents(path.substr(pos))) {
        if (c == ".")
            continue;
        if (c == "..") {
            // At the root ".." has nothing to remove and is dropped, so "C:\..\a" becomes "C:\a".
            if (!components.empty())
                components.pop_back();
            continue;
        }
        components.push_back(std::move(c));
    }
    size_t length = 3;  // "C:\"
    for (size_t k = 0; k < components.size(); ++k) {
        const std::string& c = components[k];
        // Each component after the first adds one for its separator: "C:\ab\cd" counts 3 + 2 + 3 =
        // 8.
        length += c.size() + (k > 0 ? 1 : 0);
        // The wildcard component skips only the character check; its length is already counted
        // above.
        if (wildcardLast && k + 1 == components.size())
            continue;
        for (size_t i = 0; i < c.size();) {
            const size_t n = CharLength(c.data(), i, c.size());
            // Only single-byte characters are tested, as the second byte of a double-byte
            // character may equal a forbidden one.
            if (n == 1 && IsInvalidNameByte(static_cast<uint8_t>(c[i])))
                return Fail(kErrorInvalidName);
            i += n;
        }
    }
    if (length >= kMaxPath)
        return Fail(kErrorFilenameTooLong);
    *out = std::move(components);
    return true;
}

bool FailMissing(const std::string& host)
{
    struct stat st;
    // For a missing "/a/b/c", file-not-found needs "/a/b" to be a folder; if it is absent or a
    // plain file, the error is path-not-found.
    if (::stat(HostParent(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Fail(kErrorFileNotFound);
    return Fail(kErrorPathNotFound);
}

bool StatPath(const char* path, std::string* host, struct stat* st, bool ofLink)
{
    if (path == nullptr || !MapPath(path, host))
        return false;
    if ((ofLink ? ::lstat(host->c_str(), st) : ::stat(host->c_str(), st)) != 0)
        return FailMissing(*host);
    return true;
}

bool MapNewName(const char* path, std::string* host)
{
    std::vector<std::string> components;
    if (!Normalize(path, &components, false))
        return false;
    // The root has no last component to name.
    if (components.empty())
        return Fail(kErrorAccessDenied);
    std::string last;
    if (!ProgramNameToHostName(components.back(), &last))
        return Fail(kErrorInvalidName);
    // Only the folder goes through Resolve. Passing the last name too would find an existing
    // "readme" for "README" and lose the new case.
    components.pop_back();
    if (!Resolve(components, host))
        return false;
    *host = JoinHost(*host, last);
    return true;
}

bool MapPath(std::string_view path, std::string* hostPath)
{
    std::vector<std::string> components;
    if (!Normalize(path, &components, false))
        return false;
    // Success does not mean the entry exists, so callers must check for themselves, as StatPath
    // does.
    return Resolve(components, hostPath);
}

eNameReach ReachOfName(std::string_view path)
{
    std::vector<std::string> components;
    std::string host;
    // Resolve leaves this untouched when a missing name has no host spelling, so it needs a
    // starting value.
    eNameReach reach = eNameReach::kMissing;
    if (!Normalize(path, &components, false) || components.empty())
        return eNameReach::kMissing;
    if (!Resolve(components, &host, &reach))
        return reach == eNameReach::kAmbiguous ? reach : eNameReach::kMissing;
    return reach;
}

std::string HostToWindowsPath(std::string_view hostPath)
{
    // Trailing separators go on the host side: a double-byte character of
    // the result may end in the byte 0x5C.
    while (!hostPath.empty() && hostPath.back() == '/')
        hostPath.remove_suffix(1);
    // The root is empty once its slash is stripped and needs its separator put back; "/a/b/"
    // becomes "C:\a\b" below.
    if (hostPath.empty())
        return "C:\\";
    return "C:" + HostPathText(hostPath, '\\');
}

std::string DisplayPath(std::string_view path)
{
    std::string host;
    // Text that cannot be mapped is returned unchanged, and the caller's error code is put back so
    // that the failed attempt leaves no trace.
    const uint32_t error = GetLastError();
    if (!MapPath(path, &host)) {
        SetLastError(error);
        return std::string(path);
    }
    return HostPathText(host, '/');
}

}  // namespace plat
