#include "app/listed_names.h"

#include "platform/locale/code_page.h"

cListedNameClashes::cListedNameClashes(const cWQStringList& files)
{
    for (const cWQString& file : files)
        ++mFolded[plat::TextToUpper(file.View())];
}

bool cListedNameClashes::KeepsWholeName(const cWQString& file) const
{
    const std::string& name = file.Std();
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    // The kinds' extensions are lower case: one spelled so is the kind's.
    cWQString extension(name.substr(dot + 1));
    cWQString lower(extension);
    lower.MakeLower();
    if (extension == lower)
        return false;
    const auto it = mFolded.find(plat::TextToUpper(file.View()));
    return it != mFolded.end() && it->second > 1;
}
