#pragma once
// Sets (or unsets) environment variables for one scope and puts back what
// was there before, so a test that needs a locale or a time zone leaves the
// process as it found it.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace travonel_test {

class cScopedEnv {
public:
    cScopedEnv() = default;
    cScopedEnv(const cScopedEnv&) = delete;
    cScopedEnv& operator=(const cScopedEnv&) = delete;
    ~cScopedEnv() { Restore(); }

    // Puts back what was there before (the destructor does it too).
    void Restore()
    {
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        mSaved.clear();
    }

    // Null unsets the variable.
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        mSaved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

}  // namespace travonel_test
