/*
 * Opens a segment record as a raw handle plus a typed stream queried from it, and ends it exactly
 * once, by Commit or by the destructor.
 */
#include "building/files/segment_record.h"

cSegmentRecord::cSegmentRecord(cKXDBSegment* segment, const cKXResKey& key, Mode mode)
    : mSegment(segment), mMode(mode)
{
    if (mSegment == nullptr)
        return;
    const bool had = mode == Mode::kRead ? mSegment->OpenRecord(&key, &mHandle)
                                         : mSegment->OpenRecordForUpdate(&key, &mHandle);
    // With mHandle null the destructor has nothing to close or abort.
    if (!had || mHandle == nullptr) {
        mHandle = nullptr;
        return;
    }
    if (!KXQuery(mHandle, kKXIIDDBRecord, &mRecord))
        mRecord = nullptr;
}

cSegmentRecord::~cSegmentRecord()
{
    if (mRecord != nullptr)
        mRecord->Release();
    if (mHandle == nullptr)
        return;
    // A record read is simply closed; one written and not committed is
    // dropped.
    if (mMode == Mode::kRead)
        mSegment->CloseRecord(&mHandle);
    else
        mSegment->AbortRecord(&mHandle);
}

bool cSegmentRecord::Commit()
{
    if (mRecord != nullptr)
        mRecord->Release();
    mRecord = nullptr;
    // Taken out of the member before closing, so the destructor cannot abort a record whose close
    // was already tried, even a failed one.
    cKXInterface* handle = mHandle;
    mHandle = nullptr;
    return handle != nullptr && mSegment->CloseRecord(&handle);
}
