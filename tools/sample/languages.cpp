/*
 * Fills the text folder of a chosen language from the English files already on disk and answers
 * which languages exist and which fonts each one gets. One table drives it all: an id is looked up
 * there, and whether its row has a code page decides between sheet fonts and bitmap fonts, both
 * when paths are listed and when files are written. The writing stops at the first failure with a
 * message and leaves what it has written so far. It reads the English string tables and fonts and
 * a sample building, so those must exist before it runs.
 */
#include "tools/sample/languages.h"

#include <filesystem>

#include "foundation/text/locale_mgr.h"
#include "foundation/text/string_object.h"
#include "platform/locale/c_locale.h"
#include "tools/sample/bitmap_fonts.h"
#include "tools/sample/files.h"
#include "tools/sample/fonts.h"
#include "tools/sample/string_tables.h"
#include "tools/sample/tool_framework.h"

namespace {

namespace fs = std::filesystem;

// Rows stand in id order, which SampleBitmapFontLanguages passes on to its callers. A row with a
// code page must also name a building, because WriteSampleLanguage builds a string from that
// pointer without testing it for null.
const SampleLanguage kLanguages[] = {
    {1, "English", 0, nullptr, nullptr, nullptr},
    {2, "English-UK", 0, nullptr, nullptr, nullptr},
    {3, "French", 0, nullptr, nullptr, nullptr},
    {4, "German", 0, nullptr, nullptr, nullptr},
    {5, "Italian", 0, nullptr, nullptr, nullptr},
    {6, "Spanish", 0, nullptr, nullptr, nullptr},
    {7, "Dutch", 0, nullptr, nullptr, nullptr},
    {8, "Danish", 0, nullptr, nullptr, nullptr},
    {9, "Swedish", 0, nullptr, nullptr, nullptr},
    {10, "Norwegian", 0, nullptr, nullptr, nullptr},
    {11, "Finnish", 0, nullptr, nullptr, nullptr},
    {12, "Hebrew", 0, nullptr, nullptr, nullptr},
    {13, "Russian", 0, nullptr, nullptr, nullptr},
    {14, "Portuguese", 0, nullptr, nullptr, nullptr},
    // The second byte of "表" is 0x5C, a backslash on its own.
    {15, "Japanese", 932, "IPAGothic", "fonts-ipafont-gothic", "表参道タワー"},
    {16, "Polish", 0, nullptr, nullptr, nullptr},
    {17, "SimplifiedChinese", 936, "WenQuanYi Micro Hei Mono", "fonts-wqy-microhei", "天坛"},
    // So is the second byte of "許" here.
    {18, "TraditionalChinese", 950, "WenQuanYi Micro Hei Mono", "fonts-wqy-microhei", "許願塔"},
    {19, "Thai", 874, "Loma", "fonts-tlwg-loma-ttf", "วัดอรุณ"},
    {20, "Korean", 949, "LexiGulim", "fonts-lexi-gulim", "남산타워"},
};

// The building copied under the language's name.
constexpr const char kCopiedBuilding[] = "plain_class1.bld";


std::string LanguageFolder(const SampleLanguage& language)
{
    return std::string("Res/Text/") + language.name + "/";
}

// The path of an English file in the language's folder.
std::string InLanguageFolder(const std::string& englishPath, const SampleLanguage& language)
{
    // The sizeof of the folder's character array counts its closing zero, so one less is the
    // length of the prefix to cut. The path must begin with that folder, as nothing here checks
    // it.
    return LanguageFolder(language) + englishPath.substr(sizeof sample::kTextFolder - 1);
}

bool CopyFile(const fs::path& from, const fs::path& to, std::string* error)
{
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    // A folder that could not be made shows up here as a failed copy, so the earlier error code
    // needs no test of its own. With overwriting on, false means an error and not a file already
    // there, and a repeated run replaces its files.
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
        *error = "cannot copy " + from.string() + " to " + to.string();
        return false;
    }
    return true;
}

}  // namespace

uint32_t SampleLanguageCodePage(uint32_t id)
{
    // As the program sets it: the language's runtime locale and its page.
    cWQLocaleMgr languages;
    cWQString name;
    // An id outside the table gives 0 before the locale manager is asked for a name.
    if (FindSampleLanguage(id) == nullptr || !languages.GetLanguageName(name, id))
        return 0;
    return plat::LookUpCLocaleCodePage(name.CStr());
}

const SampleLanguage* FindSampleLanguage(uint32_t id)
{
    for (const SampleLanguage& language : kLanguages)
        if (language.id == id)
            return &language;
    return nullptr;
}

const SampleLanguage* FindSampleLanguage(uint32_t id, std::string* error)
{
    const SampleLanguage* language = FindSampleLanguage(id);
    // The message is written through error only on failure, so the pointer must be valid and its
    // text means nothing after a success.
    if (language == nullptr)
        *error = "language " + std::to_string(id) + " has no folder of its own (languages 1 to 20 have one)";
    return language;
}

const std::vector<uint32_t>& SampleBitmapFontLanguages()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The present table gives 15, 17, 18, 19 and 20.
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> out;
        for (const SampleLanguage& language : kLanguages)
            if (language.codePage != 0)
                out.push_back(language.id);
        return out;
    }();
    return ids;
}

std::vector<std::string> SampleLanguageFontPaths(uint32_t id)
{
    const SampleLanguage* language = FindSampleLanguage(id);
    if (language == nullptr)
        return {};
    std::vector<std::string> out;
    if (language->codePage == 0) {
        for (const std::string& path : SampleFontPaths())
            out.push_back(InLanguageFolder(path, *language));
        return out;
    }
    for (const SampleBitmapFont& font : SampleBitmapFonts(id))
        out.push_back(LanguageFolder(*language) + font.file);
    // The sheet font beside the bitmap fonts comes last, the same order in which
    // WriteSampleLanguage writes them.
    out.push_back(LanguageFolder(*language) + sample::kBesideSheetFont);
    return out;
}

bool WriteSampleLanguage(const std::string& gameFolder, const std::string& buildingsFolder, uint32_t id,
                         std::string* error, int* fonts)
{
    int written = 0;
    const SampleLanguage* language = FindSampleLanguage(id, error);
    if (language == nullptr)
        return false;
    // English is its own source, and copying it would put each file onto itself. The caller's font
    // count is left as it was, so it should be set beforehand.
    if (id == 1)
        return true;
    const fs::path root(gameFolder);
    for (const std::string& path : SampleStringTablePaths())
        if (!CopyFile(root / path, root / InLanguageFolder(path, *language), error))
            return false;
    const uint32_t sheetPage = SampleLanguageCodePage(id);
    // Tells apart two kinds of language without bitmap fonts: on the English page the finished
    // fonts are copied, on another page they are drawn anew. Japanese, with 932 in its row, passes
    // both tests and reaches the last branch.
    if (language->codePage == 0 && sheetPage == kSampleEnglishCodePage) {
        for (const std::string& path : SampleFontPaths()) {
            if (!CopyFile(root / path, root / InLanguageFolder(path, *language), error))
                return false;
            ++written;
        }
    } else if (language->codePage == 0) {
        // Drawn in the page of the language's game, so its names show in
        // its script.
        const sample::cToolFramework framework;
        if (!sample::WriteSheetFonts(root / LanguageFolder(*language), sheetPage, &written, error))
            return false;
    } else {
        int32_t listBaseline = 0;
        for (const SampleBitmapFont& font : SampleBitmapFonts(id)) {
            // An empty result is how the font maker reports failure, so nothing is written for it.
            const std::vector<uint8_t> bytes = MakeSampleBitmapFont(id, font.cell, error);
            if (bytes.empty() || !sample::WriteBytes(root / (LanguageFolder(*language) + font.file), bytes, error))
                return false;
            // Taken from the finished font's bytes, so this loop has to run before the sheet font
            // below is written. Of several list fonts the last would count, and without one the
            // baseline stays 0.
            if (font.list)
                listBaseline = SampleBitmapFontBaseline(bytes);
            ++written;
        }
        // The lists draw their items' kind codes with it on their font's
        // line.
        const sample::cToolFramework framework;
        if (!sample::WriteBesideSheetFont(root / (LanguageFolder(*language) + sample::kBesideSheetFont),
                                          listBaseline, error))
            return false;
        ++written;
        if (!CopyFile(fs::path(buildingsFolder) / kCopiedBuilding,
                      fs::path(buildingsFolder) / (std::string(language->building) + ".bld"), error))
            return false;
    }
    // The count is optional. For a bitmap language it is the bitmap fonts and the sheet font, so
    // three of the former give 4; the copied building is not in it.
    if (fonts != nullptr)
        *fonts = written;
    return true;
}
