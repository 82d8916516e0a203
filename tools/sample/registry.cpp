#include "tools/sample/registry.h"

#include <filesystem>

#include "platform/fs/file_system.h"
#include "tools/sample/files.h"

bool WriteSampleRegistry(const std::string& registryFile, const std::string& gameFolder, std::string* error)
{
    namespace fs = std::filesystem;
    // As the game stores it: without a final backslash, which the programs
    // add themselves.
    std::error_code ec;
    std::string game = plat::HostToWindowsPath(fs::absolute(gameFolder, ec).lexically_normal().string());
    while (game.size() > 3 && game.back() == '\\')
        game.pop_back();
    const std::string text = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran]\n"
                             "InstalledPath = REG_SZ:" + game + "\n"
                             "Language = REG_DWORD:1\n"
                             "qrgc = REG_SZ:SAMPLE-0001\n";
    return sample::WriteText(registryFile, text, error);
}
