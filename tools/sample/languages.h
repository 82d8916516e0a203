#pragma once
// The sample installation in another language than English: the language's
// folder in the text folder (its English name, as the program looks for
// it) with the string tables and the fonts that the style set-up loads for
// it. The string tables keep the base texts, as the sample has no
// translation of its own. Single-byte languages take the English sheet
// fonts, drawn again in their own code page where it is not 1252; the languages of two-byte and Thai code pages get bitmap font
// files of the program's own format, cut from Debian's faces of their
// scripts (bitmap_fonts.h), and a building whose host name is in the
// script.

#include <cstdint>
#include <string>
#include <vector>

struct SampleLanguage {
    uint32_t id;
    const char* name;      // the English name, the language's folder
    uint32_t codePage;     // of its bitmap fonts; 0 for a language without
    const char* face;      // the family they are cut from
    const char* package;   // the Debian package that installs it
    const char* building;  // host name (UTF-8, without ".bld") of its building in the script
};

// The code page of the language's game, as the program sets it from the
// language; 0 for a language without a folder.
uint32_t SampleLanguageCodePage(uint32_t id);

// Languages 1 to 20, the ones with a folder name; null for any other.
const SampleLanguage* FindSampleLanguage(uint32_t id);
// The language, or null with a message in error when it has no folder.
const SampleLanguage* FindSampleLanguage(uint32_t id, std::string* error);
// The languages of two-byte and Thai code pages, in the order of their ids.
const std::vector<uint32_t>& SampleBitmapFontLanguages();

// Paths below the game folder ('/' separated) of every font of the
// language's folder.
std::vector<std::string> SampleLanguageFontPaths(uint32_t id);

// Writes the language's folder below gameFolder, whose English folder is
// written already, and the language's building into buildingsFolder (a
// copy of a sample building there). Language 1 writes nothing. False with
// a message in error when something could not be written, the language
// has no folder, or a face is missing.
bool WriteSampleLanguage(const std::string& gameFolder, const std::string& buildingsFolder, uint32_t id,
                         std::string* error, int* fonts = nullptr);
