/*
 * Runs the separate writers in turn over one folder and one set of counts. A small framework is
 * held for the whole run, and the first step that fails ends it.
 */
#include "tools/sample/game_files.h"

#include <filesystem>

#include "graphics/display/display_system.h"
#include "tools/sample/cursors.h"
#include "tools/sample/files.h"
#include "tools/sample/fonts.h"
#include "tools/sample/interface_files.h"
#include "tools/sample/string_tables.h"
#include "tools/sample/tool_framework.h"

namespace {

bool WriteSettingsFile(const std::filesystem::path& root, std::string* error)
{
    // The program records the Plugin folder here and keeps the rest.
    const std::string text = "; Civoran settings of the sample installation\r\n[Options]\r\nSound=0\r\n\r\n"
                             "[Directories]\r\nPlugin=\r\n";
    return sample::WriteText(root / "orbz.ini", text, error);
}

}  // namespace

bool WriteSampleGameFiles(const std::string& gameFolder, std::string* error, SampleGameFileCounts* counts)
{
    SampleGameFileCounts local;
    // Without counts from the caller a local set takes them, so the writers need no null check;
    // the reset below keeps an earlier run's numbers out.
    SampleGameFileCounts& n = counts != nullptr ? *counts : local;
    n = SampleGameFileCounts();
    const std::filesystem::path root(gameFolder);
    // Must stand before the display check and live until the last writer returns.
    const sample::cToolFramework framework;
    if (KXGetDisplaySystem() == nullptr) {
        *error = "no display system to draw the pictures with";
        return false;
    }
    return sample::WriteInterfaceFiles(root, n, error) && sample::WriteStringTables(root, n, error) &&
           sample::WriteFonts(root, n, error) && sample::WriteCursors(root, n, error) &&
           WriteSettingsFile(root, error);
}
