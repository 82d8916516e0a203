#include "app/registry_values.h"

#include <string_view>

#include "foundation/text/locale_mgr.h"
#include "platform/registry/registry.h"

namespace {

constexpr std::string_view kHives[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
                                       "HKEY_CURRENT_CONFIG"};

bool IsKnownHive(std::string_view hive)
{
    for (std::string_view known : kHives) {
        if (hive == known)
            return true;
    }
    return false;
}

}  // namespace

bool ReadRegistryString(const char* name, cWQString& value)
{
    if (name == nullptr)
        return false;
    const std::string_view text(name);
    const size_t first = text.find('\\');
    if (first == std::string_view::npos)
        return false;
    const std::string_view hive = text.substr(0, first);
    const std::string_view rest = text.substr(first + 1);
    const size_t last = rest.rfind('\\');
    if (last == std::string_view::npos || !IsKnownHive(hive))
        return false;
    plat::RegistryValue read;
    if (!plat::ReadRegistryValue(hive, rest.substr(0, last), rest.substr(last + 1), &read))
        return false;
    if (read.type == plat::RegistryType::kDword) {
        value.Sprintf("%u", read.number);
        return true;
    }
    std::string_view chars = read.text;
    // Only a terminating zero that is there is dropped.
    if (!chars.empty() && chars.back() == '\0')
        chars.remove_suffix(1);
    if (chars.size() > kRegistryTextLimit)
        return false;
    value.Assign(chars.data(), static_cast<uint32_t>(chars.size()));
    return true;
}

bool ReadRegistryNumber(const char* name, uint32_t& value)
{
    cWQString text;
    if (!ReadRegistryString(name, text))
        return false;
    uint64_t number = 0;
    for (char c : text.View()) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<uint32_t>(c - '0');
        if (number > UINT32_MAX)
            number = UINT32_MAX;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

cWQString& ReadInstalledPath(cWQString& folder)
{
    if (!ReadRegistryString(kRegInstalledPath, folder))
        folder.AssignCString("");
    return folder;
}

void ApplyRegistryLanguage(cWQLocaleMgr& locale)
{
    uint32_t language = 0;
    if (ReadRegistryNumber(kRegLanguage, language)) {
        if (language >= kWQLanguageBound)
            language = locale.GetSystemLanguage(language);
        locale.AddLanguage(language);
        locale.ApplyLanguage(language);
        return;
    }
    cWQString code;
    if (!ReadRegistryString(kRegLanguage, code))
        return;
    uint32_t found = 1;
    if (locale.FindLanguageByCode(code, found))
        locale.AddLanguage(found);
    else
        found = 1;
    locale.ApplyLanguage(found);
}
