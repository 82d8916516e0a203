/*
 * Puts a whole sample installation together below one root by running the writers of the single
 * parts in turn. The paths are worked out first and handed to each writer, and the counts that
 * come back are joined into a summary for people. The first writer to fail ends the run, with its
 * message in error.
 */
#include "tools/sample/layout.h"

#include "tools/sample/buildings.h"
#include "tools/sample/game_files.h"
#include "tools/sample/languages.h"
#include "tools/sample/part_library.h"
#include "tools/sample/registry.h"

// Paths are joined as plain text, so root should come without a closing slash; "out" gives
// "out/Civoran".
SampleLayout SampleLayoutAt(const std::string& root)
{
    SampleLayout layout;
    layout.gameFolder = root + "/Civoran";
    layout.buildingsFolder = root + "/Buildings";
    layout.registryFile = root + "/registry.ini";
    return layout;
}

bool WriteSampleLayout(const std::string& root, SampleLayout* layout, std::string* error, uint32_t language)
{
    *layout = SampleLayoutAt(root);
    // A language without a folder is refused before anything is written.
    const SampleLanguage* written = FindSampleLanguage(language, error);
    // The paths in layout are set even on this return, while its summary is still empty.
    if (written == nullptr)
        return false;
    SampleInstallationCounts library;
    SampleGameFileCounts files;
    // Stays 0 for language 1, which writes no fonts of its own. The order of the calls below
    // matters: the language step copies English game files and a sample building, so both must be
    // there before it.
    int languageFonts = 0;
    // The buildings' folder is the one WriteSampleBuildings makes below root.
    if (!WriteSampleInstallation(layout->gameFolder, error, &library) ||
        !WriteSampleGameFiles(layout->gameFolder, error, &files) || !WriteSampleBuildings(root, error) ||
        !WriteSampleLanguage(layout->gameFolder, layout->buildingsFolder, language, error, &languageFonts) ||
        !WriteSampleRegistry(layout->registryFile, layout->gameFolder, error, language))
        return false;
    // A language with a building name adds one copy to the sample's list, so language 15 counts
    // one building more than language 1.
    const bool inScript = written->building != nullptr;
    layout->summary = std::to_string(library.pictures) + " pictures and " + std::to_string(library.sheets) +
                      " sheets of the part library, " + std::to_string(files.interfaceFiles) + " interface files with " +
                      std::to_string(files.images) + " pictures, " + std::to_string(files.stringTables) +
                      " string tables with " + std::to_string(files.strings) + " strings, " +
                      std::to_string(files.fonts) + " fonts and " + std::to_string(files.cursors) +
                      " cursors in " + layout->gameFolder +
                      (language == 1 ? std::string()
                                     : ", " + std::to_string(languageFonts) + " fonts of language " +
                                           std::to_string(language)) +
                      "; " + std::to_string(SampleBuildingList().size() + (inScript ? 1 : 0)) +
                      " buildings in " + layout->buildingsFolder + "; registry file " + layout->registryFile;
    return true;
}
