#pragma once
// A fresh folder for one test: made with mkdtemp, made the current folder,
// and removed with everything in it afterwards (write bits restored first,
// the old current folder put back).

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs/file_system.h"

class cTestTempFolder {
public:
    cTestTempFolder()
    {
        char old[4096];
        if (::getcwd(old, sizeof old) != nullptr)
            mOldCurrent = old;
        std::string base = std::filesystem::canonical(std::filesystem::temp_directory_path()).string();
        std::string pattern = base + "/travonel-fs-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            mHost = pattern;
        if (!mHost.empty() && ::chdir(mHost.c_str()) != 0)
            mHost.clear();
        plat::InvalidatePathCache();
    }

    ~cTestTempFolder()
    {
        if (!mOldCurrent.empty() && ::chdir(mOldCurrent.c_str()) != 0)
            ::chdir("/");
        if (mHost.empty())
            return;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(mHost, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_symlink())
                ::chmod(it->path().c_str(), 0755);
        }
        std::filesystem::remove_all(mHost, ec);
    }

    cTestTempFolder(const cTestTempFolder&) = delete;
    cTestTempFolder& operator=(const cTestTempFolder&) = delete;

    bool Ok() const { return !mHost.empty(); }
    // The folder as a host path, without a trailing '/'.
    const std::string& Host() const { return mHost; }
    std::string Host(const std::string& relative) const { return mHost + "/" + relative; }
    // The folder as Windows text with a trailing backslash ("C:\tmp\x\").
    std::string Windows() const { return plat::HostToWindowsPath(mHost) + "\\"; }
    std::string Windows(const std::string& relative) const { return Windows() + relative; }

    // Writes a host file (relative path with '/').
    void Write(const std::string& relative, const std::string& bytes) const
    {
        std::ofstream out(Host(relative), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Read(const std::string& relative) const
    {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void MakeFolder(const std::string& relative) const { std::filesystem::create_directories(Host(relative)); }
    bool HostExists(const std::string& relative) const
    {
        struct stat st;
        return ::lstat(Host(relative).c_str(), &st) == 0;
    }

private:
    std::string mHost;
    std::string mOldCurrent;
};
