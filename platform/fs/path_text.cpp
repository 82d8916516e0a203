// Windows path text split into components, and host paths joined and
// taken apart.

#include "platform/fs/path_text.h"

#include "platform/locale/code_page.h"

namespace plat {

// Tests a lone byte; callers must first make sure it is a whole character, as SplitComponents does
// with CharLength.
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::vector<std::string> SplitComponents(std::string_view text)
{
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data(), i, text.size());
        if (n == 1 && IsSeparator(text[i])) {
            // Empty pieces are dropped, so "\a\\b\" gives just "a" and "b".
            if (!current.empty())
                parts.push_back(std::move(current));
            // After the move the string's content is unspecified, so it must be cleared before
            // reuse.
            current.clear();
        } else {
            current.append(text.data() + i, n);
        }
        i += n;
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

// "ab\cd" gives 3; text ending in a separator gives its own size.
size_t AfterLastSeparator(std::string_view text)
{
    size_t after = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data(), i, text.size());
        if (n == 1 && IsSeparator(text[i]))
            after = i + 1;
        i += n;
    }
    return after;
}

std::string JoinHost(const std::string& folder, std::string_view name)
{
    std::string path = folder;
    // Keeps the root from doubling its slash: "/" and "a" give "/a".
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

std::string HostParent(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    // The slash of "/a" is the root itself and must stay.
    if (slash == std::string::npos || slash == 0)
        return "/";
    return host.substr(0, slash);
}

std::string HostName(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    // A path ending in a slash gives an empty name.
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

}  // namespace plat
