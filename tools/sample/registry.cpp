#include "tools/sample/registry.h"

#include <filesystem>

#include "tools/sample/files.h"

bool WriteSampleRegistry(const std::string& registryFile, const std::string& gameFolder, std::string* error,
                         uint32_t language)
{
    namespace fs = std::filesystem;
    // As a Linux user writes it: the host path in UTF-8, without a final
    // slash, which the programs add themselves.
    std::error_code ec;
    std::string game = fs::absolute(gameFolder, ec).lexically_normal().string();
    while (game.size() > 1 && game.back() == '/')
        game.pop_back();
    const std::string text = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran]\n"
                             "InstalledPath = REG_SZ:" + game + "\n"
                             "Language = REG_DWORD:" + std::to_string(language) + "\n"
                             "qrgc = REG_SZ:SAMPLE-0001\n";
    return sample::WriteText(registryFile, text, error);
}
