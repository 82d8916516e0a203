#pragma once
// What the building tests share: an indexed .DAT segment in a fresh folder
// and reading a whole record back as bytes.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "resources/store/db_record.h"
#include "resources/store/db_segment_indexed_file.h"
#include "tests/support/temp_folder.h"

namespace travonel_test {

// The whole record, or nothing when it does not open or read.
inline std::optional<std::string> ReadWholeRecord(cKXDBSegment& segment, const cKXResKey& key)
{
    cKXInterface* handle = nullptr;
    if (!segment.OpenRecord(&key, &handle))
        return std::nullopt;
    cKXDBRecord* record = nullptr;
    std::optional<std::string> out;
    if (KXQuery(handle, kKXIIDDBRecord, &record)) {
        uint32_t size = 0;
        record->GetSize(&size);
        std::string bytes(size, '\0');
        if (record->Read(bytes.data(), size))
            out = bytes;
        record->Release();
    }
    segment.CloseRecord(&handle);
    return out;
}

// A new .DAT in the test's folder, created for writing, one reference held.
class cNewDatFile {
public:
    explicit cNewDatFile(const cTestTempFolder& folder, const char* name = "plugin.DAT")
        : mPath(folder.Windows(name))
    {
        mSegment = new cKXDBSegmentIndexedFile();
        mSegment->AddRef();
        mCreated = mSegment->CreateFile(mPath);
    }
    ~cNewDatFile()
    {
        mSegment->Shutdown();
        mSegment->Release();
    }
    cNewDatFile(const cNewDatFile&) = delete;
    cNewDatFile& operator=(const cNewDatFile&) = delete;

    bool Created() const { return mCreated; }
    cKXDBSegmentIndexedFile* Segment() { return mSegment; }
    const cWQString& Path() const { return mPath; }

private:
    cWQString mPath;
    cKXDBSegmentIndexedFile* mSegment = nullptr;
    bool mCreated = false;
};

}  // namespace travonel_test
