#pragma once
// cSegmentRecord: one record of a segment for the length of a scope, its
// typed stream reached. A record opened for writing is stored only by
// Commit; any other end (an early return) drops it, so a record written
// half-way never reaches the file.

#include "resources/store/db_record.h"
#include "resources/store/db_segment.h"

class cSegmentRecord {
public:
    enum class Mode { kRead, kCreate };

    cSegmentRecord(cKXDBSegment* segment, const cKXResKey& key, Mode mode);
    ~cSegmentRecord();
    cSegmentRecord(const cSegmentRecord&) = delete;
    cSegmentRecord& operator=(const cSegmentRecord&) = delete;

    // Null when the record could not be had.
    cKXDBRecord* Record() { return mRecord; }
    cKXDBRecord* operator->() { return mRecord; }
    explicit operator bool() const { return mRecord != nullptr; }

    // Stores a written record; false when it cannot be stored.
    bool Commit();

private:
    cKXDBSegment* mSegment;
    cKXInterface* mHandle = nullptr;
    cKXDBRecord* mRecord = nullptr;
    Mode mMode;
};
