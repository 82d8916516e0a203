// Path bindings: path text bound, owner by owner, to the host entry a
// listing gave for its last name, so that the text reaches that entry
// alone whatever its folder holds meanwhile.

#include "platform/fs/path_bindings.h"

#include <atomic>
#include <mutex>

#include "platform/fs/file_errors.h"
#include "platform/fs/file_system.h"
#include "platform/fs/path_resolution.h"
#include "platform/fs/path_text.h"

namespace plat {
namespace {

// Paths bound to the host entries their rows were listed for, by owner.
class PathBindings {
public:
    void Bind(const void* owner, std::vector<std::string> components, std::string host)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        UnbindLocked(owner);
        mBindings.push_back({owner, std::move(components), std::move(host)});
        mCount.store(mBindings.size(), std::memory_order_release);
    }

    void Unbind(const void* owner)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        UnbindLocked(owner);
        mCount.store(mBindings.size(), std::memory_order_release);
    }

    bool Any() const { return mCount.load(std::memory_order_acquire) != 0; }

    // The host path bound to exactly these components.
    bool Find(const std::vector<std::string>& components, std::string* host)
    {
        if (!Any())
            return false;
        std::lock_guard<std::mutex> lock(mMutex);
        for (const Binding& b : mBindings) {
            if (b.components == components) {
                *host = b.host;
                return true;
            }
        }
        return false;
    }

private:
    struct Binding {
        const void* owner;
        std::vector<std::string> components;
        std::string host;
    };

    // Caller holds the mutex.
    void UnbindLocked(const void* owner)
    {
        std::erase_if(mBindings, [owner](const Binding& b) { return b.owner == owner; });
    }

    std::mutex mMutex;
    std::vector<Binding> mBindings;
    std::atomic<size_t> mCount{0};
};

PathBindings& Bindings()
{
    static PathBindings* bindings = new PathBindings;  // lives to process exit
    return *bindings;
}

}  // namespace

bool FindBoundPath(const std::vector<std::string>& components, std::string* host)
{
    return Bindings().Find(components, host);
}

bool FindBoundText(std::string_view path, std::string* host)
{
    if (!Bindings().Any())
        return false;
    const uint32_t error = GetLastError();
    std::vector<std::string> components;
    const bool found = Normalize(path, &components, false) && !components.empty() && Bindings().Find(components, host);
    SetLastError(error);
    return found;
}

bool BindPath(const void* owner, std::string_view path, std::string_view hostName)
{
    Bindings().Unbind(owner);
    if (hostName.empty() || hostName == "." || hostName == ".." || hostName.find('/') != std::string_view::npos ||
        hostName.find('\0') != std::string_view::npos)
        return Fail(kErrorInvalidName);
    std::vector<std::string> components;
    if (!Normalize(path, &components, false))
        return false;
    if (components.empty())
        return Fail(kErrorInvalidName);
    std::vector<std::string> folder(components.begin(), components.end() - 1);
    std::string host;
    if (!Resolve(folder, &host))
        return false;
    Bindings().Bind(owner, std::move(components), JoinHost(host, hostName));
    return true;
}

void UnbindPath(const void* owner)
{
    Bindings().Unbind(owner);
}

}  // namespace plat
