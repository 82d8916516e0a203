#include "building/conversion/registry_string.h"

#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"

namespace {

constexpr std::string_view kHives[] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG",
};

// The buffer a string value is read into, its terminator included.
constexpr size_t kStringValueBuffer = 1024;

bool IsHive(std::string_view name)
{
    for (std::string_view hive : kHives)
        if (hive == name)
            return true;
    return false;
}

}  // namespace

bool ReadRegistryString(const cWQString* text, cWQString* out)
{
    if (text == nullptr || out == nullptr)
        return false;
    const std::string_view all(text->Data(), text->Length());
    const size_t hiveEnd = all.find('\\');
    if (hiveEnd == std::string_view::npos)
        return false;
    const std::string_view hive = all.substr(0, hiveEnd);
    const std::string_view rest = all.substr(hiveEnd + 1);
    const size_t nameStart = rest.rfind('\\');
    if (nameStart == std::string_view::npos)
        return false;
    if (!IsHive(hive))
        return false;
    plat::RegistryValue value;
    if (!plat::ReadRegistryValue(hive, rest.substr(0, nameStart), rest.substr(nameStart + 1), &value))
        return false;
    if (value.type == plat::RegistryType::kDword) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%" PRIu32, value.number);
        out->AssignCString(digits);
        return true;
    }
    // The registry hands a string out in the code page, with its
    // terminating zero.
    std::string bytes = plat::RegistryTextToCodePage(value.text);
    if (bytes.size() + 1 > kStringValueBuffer)
        return false;
    bytes.push_back('\0');
    out->Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return true;
}

bool ScrambleString(const char* text, char* out, const char* key)
{
    if (key == nullptr || key[0] == '\0')
        key = kScrambleDefaultKey;
    size_t i = 0;
    size_t k = 0;
    for (; text[i] != '\0'; ++i) {
        const auto mask = static_cast<uint8_t>(static_cast<uint8_t>(key[k]) + 100);
        out[i] = static_cast<char>(static_cast<uint8_t>(text[i]) ^ mask);
        if (key[++k] == '\0')
            k = 0;
    }
    out[i] = '\0';
    return true;
}

cWQString MakeRegistrationCode()
{
    const cWQString name(kRegistrationCodeValue);
    cWQString value;
    if (!ReadRegistryString(&name, &value))
        return {};
    // The scrambler reads up to the first zero: the stored terminator, or an
    // earlier zero inside the value, after which it writes zeros.
    const uint32_t n = value.Length();
    std::vector<char> scrambled(static_cast<size_t>(n) + 1, '\0');
    std::string text(value.Data(), n);
    ScrambleString(text.c_str(), scrambled.data(), nullptr);
    return cWQString(scrambled.data(), n);
}
