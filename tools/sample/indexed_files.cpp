/*
 * Wraps the life of an indexed file round a callback: the path is cleared, the file created, the
 * callback run and the file shut down, whatever the callback returned.
 */
#include "tools/sample/indexed_files.h"

#include "platform/fs/file_system.h"
#include "resources/store/db_segment_indexed_file.h"
#include "tools/sample/files.h"

namespace sample {

namespace fs = std::filesystem;

namespace {

cKXDBSegmentIndexedFile* CreateIndexedFile(const fs::path& path, std::string* error)
{
    if (!MakeParent(path, error))
        return nullptr;
    std::error_code ec;
    // The error code keeps a missing file from throwing; its value is not read, as CreateFile
    // decides below.
    fs::remove(path, ec);
    cKXDBSegmentIndexedFile* file = new cKXDBSegmentIndexedFile();
    // This reference passes to the caller on success, and CloseIndexedFile gives it back.
    file->AddRef();
    if (!file->CreateFile(cWQString(plat::HostToWindowsPath(path.string())))) {
        file->Release();
        *error = "cannot make " + path.string();
        return nullptr;
    }
    return file;
}

bool CloseIndexedFile(cKXDBSegmentIndexedFile* file, bool ok, const fs::path& path, std::string* error)
{
    file->Shutdown();
    file->Release();
    if (!ok)
        *error = "cannot write " + path.string();
    return ok;
}

}  // namespace

bool WriteIndexedFile(const fs::path& path, std::string* error,
                      const std::function<bool(cKXDBSegmentIndexedFile* file)>& fill)
{
    cKXDBSegmentIndexedFile* file = CreateIndexedFile(path, error);
    // fill runs as an argument, so before the close, and not at all without a file.
    return file != nullptr && CloseIndexedFile(file, fill(file), path, error);
}

}  // namespace sample
