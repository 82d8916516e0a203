/*
 * Looks up the program's texts among a module's resources, trying the language's variant first and
 * the base entry second, and fills one argument into a text's placeholders.
 */
#include "app/string_table.h"

#include <algorithm>

#include "foundation/text/locale_mgr.h"
#include "platform/modules/modules.h"

namespace {

bool LoadEntry(uintptr_t module, uint32_t id, cWQString& text)
{
    plat::ModuleResource resource;
    // Only the low 16 bits name the resource: id 100100 is looked up as 34564.
    if (!plat::FindModuleResource(module, kStringResourceType, id & 0xFFFF, &resource))
        return false;
    // The text ends at its first zero or at the buffer's length.
    const char* chars = reinterpret_cast<const char*>(resource.data);
    const uint32_t limit = std::min(resource.size, kMaxStringLength);
    const uint32_t length = static_cast<uint32_t>(std::find(chars, chars + limit, '\0') - chars);
    // An empty entry counts as absent, so an empty variant falls back to the base text.
    if (length == 0)
        return false;
    text.Assign(chars, length);
    return true;
}

}  // namespace

uint32_t StringVariantId(uint32_t id, uint32_t language)
{
    if (language <= 1)
        return id;
    // Languages 0 and 1 have already returned, so the subtraction cannot wrap. From id 100100,
    // language 3 gives 100110 and language 20 gives 100195; language 21 reaches offset 100 and
    // keeps 100100.
    const uint32_t offset = 5 * (language - 1);
    return offset < 100 ? id + offset : id;
}

cWQString& LoadStringForLanguage(cWQString& text, uint32_t id, uint32_t language, uintptr_t module)
{
    if (!LoadEntry(module, StringVariantId(id, language), text) && !LoadEntry(module, id, text))
        text.AssignCString("");
    return text;
}

cWQString& LoadStringByLanguage(cWQString& text, uint32_t id)
{
    cWQLocaleMgr* locale = KXGetLocaleManager();
    const uint32_t language = locale != nullptr ? locale->GetLanguage() : 1;
    return LoadStringForLanguage(text, id, language, plat::GetModuleInstance());
}

cWQString FormatText(const cWQStringInterface& format, std::string_view argument)
{
    const std::string_view in = format.View();
    std::string out;
    out.reserve(in.size() + argument.size());
    // The argument is appended without being scanned, so a "%s" inside it stays as it is. "%%s"
    // gives "%s", and a '%' at the very end is copied.
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 1 < in.size()) {
            const char next = in[i + 1];
            if (next == 's' || next == 'd') {
                out.append(argument);
                ++i;
                continue;
            }
            if (next == '%') {
                out.push_back('%');
                ++i;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    return cWQString(out);
}
