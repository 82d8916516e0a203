/*
 * Reads registry values named by a single text and turns them into program text, numbers, the
 * install folder and the locale's language. Each read splits the name and fetches the raw value;
 * strings are then converted to the code page and checked for length. Numbers are read by way of
 * the text, so a DWORD and a string of the same digits give the same result.
 */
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

// The value named by one text, as the file holds it.
bool ReadNamedValue(const char* name, plat::RegistryValue* read)
{
    if (name == nullptr)
        return false;
    const std::string_view text(name);
    const size_t first = text.find('\\');
    if (first == std::string_view::npos)
        return false;
    const std::string_view hive = text.substr(0, first);
    const std::string_view rest = text.substr(first + 1);
    // In "HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Value" the key path is SOFTWARE\Maker and the value
    // name is Value. A name with a single backslash leaves no key path and is refused.
    const size_t last = rest.rfind('\\');
    if (last == std::string_view::npos || !IsKnownHive(hive))
        return false;
    return plat::ReadRegistryValue(hive, rest.substr(0, last), rest.substr(last + 1), read);
}

// A string value's program text into value; false, value unchanged, when
// it does not fit the reader's buffer.
bool AssignRegistryText(std::string_view chars, cWQString& value)
{
    // Only a terminating zero that is there is dropped.
    if (!chars.empty() && chars.back() == '\0')
        chars.remove_suffix(1);
    if (chars.size() > kRegistryTextLimit)
        return false;
    value.Assign(chars.data(), static_cast<uint32_t>(chars.size()));
    return true;
}

}  // namespace

bool ReadRegistryString(const char* name, cWQString& value)
{
    plat::RegistryValue read;
    if (!ReadNamedValue(name, &read))
        return false;
    if (read.type == plat::RegistryType::kDword) {
        value.Sprintf("%u", read.number);
        return true;
    }
    return AssignRegistryText(plat::RegistryTextToCodePage(read.text), value);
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
        // Clamping after each digit keeps the next product within 64 bits however long the text
        // is: "4294967296" becomes 4294967295, and further digits leave it there.
        if (number > UINT32_MAX)
            number = UINT32_MAX;
    }
    value = static_cast<uint32_t>(number);
    return true;
}

cWQString& ReadInstalledPath(cWQString& folder)
{
    // A path a user wrote in UTF-8 names its folders by the names the file
    // layer lists them with.
    plat::RegistryValue read;
    // Unlike ReadRegistryString, a failed or over-long read empties the text, so nothing the
    // caller had in folder survives.
    if (!ReadNamedValue(kRegInstalledPath, &read))
        folder.AssignCString("");
    else if (read.type == plat::RegistryType::kDword)
        folder.Sprintf("%u", read.number);
    else if (!AssignRegistryText(plat::RegistryPathToCodePage(read.text), folder))
        folder.AssignCString("");
    return folder;
}

void ApplyRegistryLanguage(cWQLocaleMgr& locale)
{
    uint32_t language = 0;
    // An empty text counts as the number 0 and is handled here; a text with any non-digit goes on
    // to the code lookup below.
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
