#pragma once
// A temporary folder of a benchmark's own holding one file "bench.DAT",
// reached by its Windows path text; removed with everything in it afterwards.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "foundation/text/string_object.h"
#include "platform/fs/file_system.h"

class BenchFolder {
public:
    explicit BenchFolder(const char* name)
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/travonel-" + name + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            mHost = pattern;
        mPath = cWQString(plat::HostToWindowsPath(mHost) + "\\bench.DAT");
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(mHost, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const cWQString& Path() const { return mPath; }
    const std::string& Host() const { return mHost; }
    void RemoveFile() const
    {
        std::error_code ec;
        std::filesystem::remove(mHost + "/bench.DAT", ec);
    }

private:
    std::string mHost;
    cWQString mPath;
};
