/*
 * Keeps records as chunks of one QIFF file, with a key's three words as the chunk's ID. The record
 * stream holds no data: it passes reads, writes and skips to the segment, which owns the file and
 * tracks the bytes left or written. Only one record can be open at a time, and the file is closed
 * when it ends. A new record is written as a further chunk; closing it clears the older chunks of
 * its key, while aborting it marks the new chunk deleted. mKeys, filled by Init, answers whether a
 * record exists.
 */
#include "resources/store/db_segment_qiff.h"

#include <string>

#include "foundation/com/dir_manager.h"
#include "foundation/text/locale_mgr.h"
#include "foundation/com/service_accessors.h"

namespace {

constexpr char kLanguagePlaceholder[] = "%Language%";

// The word order must match GetRecordKeys, which builds keys back from chunk IDs.
void KeyToID(const cKXResKey& key, uint32_t id[3])
{
    id[0] = key.type;
    id[1] = key.group;
    id[2] = key.instance;
}

// A zero ID is what DoAbortRecord gives a discarded chunk, so such a key can never name a record.
bool IsZeroKey(const cKXResKey& key) { return key.type == 0 && key.group == 0 && key.instance == 0; }

}  // namespace

// ---- Record stream ----

bool cKXDBRecordStreamQIFF::GetSize(uint32_t* out)
{
    // The total size is not offered; callers use GetBytesLeft for what remains to be read.
    if (out != nullptr)
        *out = 0;
    return false;
}

bool cKXDBRecordStreamQIFF::Read(void* buffer, uint32_t size) { return mSegment->ReadData(buffer, size); }

bool cKXDBRecordStreamQIFF::Write(const void* buffer, uint32_t size) { return mSegment->WriteData(buffer, size); }

bool cKXDBRecordStreamQIFF::Seek(uint32_t count) { return mSegment->SkipData(count); }

bool cKXDBRecordStreamQIFF::GetBytesLeft(uint32_t* out)
{
    *out = mSegment->GetReadBytesLeft();
    return true;
}

// ---- Segment ----

cKXDBSegmentQIFF::cKXDBSegmentQIFF(const cWQStringInterface& path)
    : mPath(path), mFile(std::make_unique<cKXQIFFFile>(path))
{
    DestroyAs<cKXDBSegmentQIFF>();
}

cKXDBSegmentQIFF::~cKXDBSegmentQIFF()
{
    // A record still open is aborted, not closed, so a half-written one does not replace the older
    // chunk.
    if (mRecord != nullptr) {
        cKXInterface* record = static_cast<cKXMainInterface*>(mRecord);
        DoAbortRecord(&record);
    }
}

bool cKXDBSegmentQIFF::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDDBCompactable) {
        *out = static_cast<cKXDBCompactable*>(this);
        AddRef();
        return true;
    }
    return cKXDBSegment::QueryInterface(iid, out);
}

uint32_t cKXDBSegmentQIFF::AddRef() { return cKXDBSegment::AddRef(); }

uint32_t cKXDBSegmentQIFF::Release() { return cKXDBSegment::Release(); }

bool cKXDBSegmentQIFF::Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal)
{
    std::string path(location.View());
    if (!locationIsFinal) {
        cWQDirManagerInterface* dirs = KXGetDirectoryManager();
        const char* folder = dirs != nullptr ? dirs->GetDataDirectory() : nullptr;
        // The data directory is put in front only for a location that is not final; a missing
        // manager or folder adds nothing.
        path = std::string(folder != nullptr ? folder : "") + path;
        const size_t at = path.find(kLanguagePlaceholder);
        if (at != std::string::npos) {
            cWQString name;
            if (cWQLocaleMgr* locale = KXGetLocaleManager())
                locale->GetEnglishLanguageName(name, locale->GetLanguage());
            // sizeof counts the terminating null: 11 - 1 = 10 characters are replaced. Only the
            // first placeholder is handled.
            path.replace(at, sizeof kLanguagePlaceholder - 1, name.Std());
        }
    }
    mPath = cWQString(path);
    mSegmentID = segmentId;
    if (mRecord != nullptr) {
        cKXInterface* record = static_cast<cKXMainInterface*>(mRecord);
        // Must happen before mFile is replaced, because the abort still ends the begun chunk in
        // the old file.
        DoAbortRecord(&record);
    }
    mFile = std::make_unique<cKXQIFFFile>(mPath);
    // The result is not checked, so Init also returns true for a file that cannot be read, such as
    // one not yet created.
    GetRecordKeys(&mKeys);
    return true;
}

bool cKXDBSegmentQIFF::Shutdown() { return true; }

uint32_t cKXDBSegmentQIFF::GetSegmentID() { return mSegmentID; }

bool cKXDBSegmentQIFF::GetRecordKeys(cKXResKeyList* sink)
{
    if (!mFile || sink == nullptr)
        return false;
    // Call this with no record open: the walk moves the shared file position and the file is
    // closed at the end.
    if (!mFile->IsOpen() && !mFile->OpenForRead())
        return false;
    bool ok = mFile->First();
    if (ok && mFile->HasFirstChunk()) {
        do {
            uint8_t head[kKXQIFFChunkHeaderSize];
            if (!mFile->ReadChunk(head, sizeof head))
                break;
            uint32_t id[3];
            mFile->GetChunkID(id);
            const cKXResKey key{id[0], id[1], id[2]};
            if (!IsZeroKey(key))
                sink->AddKey(&key);
        } while (mFile->Next());
    }
    // Damage makes the result false, but the keys found before it are already in the sink.
    ok = ok && !mFile->IsDamaged();
    mFile->Close();
    return ok;
}

bool cKXDBSegmentQIFF::OpenStorage(bool read, bool write)
{
    // Exactly one of the two must be set; both and neither are refused.
    if (!mFile || read == write)
        return false;
    return read ? mFile->OpenForRead() : mFile->OpenForWrite(0, 0, 0);
}

bool cKXDBSegmentQIFF::DoOpenRecord(const cKXResKey* key, cKXInterface** out)
{
    *out = nullptr;
    // One record at a time, since the file object has a single position and mode.
    if (!mFile || key == nullptr || IsZeroKey(*key) || mRecord != nullptr)
        return false;
    uint32_t id[3];
    KeyToID(*key, id);
    if (!mFile->OpenForRead() || !mFile->Find(id) || !mFile->EnterChunkData()) {
        mFile->Close();
        return false;
    }
    // The limit for ReadData and SkipData, which keeps a reader from running into the next chunk.
    mReadLeft = mFile->GetChunkDataSize();
    mWriting = false;
    mRecord = new cKXDBRecordStreamQIFF(*key, this);
    // This reference is the segment's own and is released in EndRecord; the caller's pointer
    // borrows it.
    mRecord->AddRef();
    *out = static_cast<cKXMainInterface*>(mRecord);
    return true;
}

bool cKXDBSegmentQIFF::DoCreateRecord(const cKXResKey* key, cKXInterface** out)
{
    *out = nullptr;
    if (!mFile || key == nullptr || IsZeroKey(*key) || mRecord != nullptr)
        return false;
    mRecord = new cKXDBRecordStreamQIFF(*key, this);
    mRecord->AddRef();
    *out = static_cast<cKXMainInterface*>(mRecord);
    mWriting = true;
    mWritten = 0;
    uint32_t id[3];
    KeyToID(*key, id);
    // A file that cannot be opened makes the record's writes fail; so does
    // one whose chunks do not run to its end, which is left untouched (the
    // new chunk would lie where no reader finds it).
    const bool appendable = !mFile->OpenForRead() || mFile->WalksToEnd();
    // A failure is remembered, not returned: the caller still gets a record, its writes fail, and
    // DoCloseRecord aborts it and returns false.
    mWriteRefused = !(appendable && mFile->OpenForWrite(0, 0, 0) && mFile->BeginChunk(id));
    // Divides the older chunks of the key from the new one, for DoCloseRecord and DoDeleteRecord.
    mNewChunkOffset = mFile->GetChunkOffset();
    return true;
}

bool cKXDBSegmentQIFF::DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out)
{
    return CreateRecord(key, out);
}

void cKXDBSegmentQIFF::EndRecord(cKXInterface** record)
{
    // Callers finish or discard the chunk first, as nothing can be written to it after this.
    mFile->Close();
    mRecord->Release();
    mRecord = nullptr;
    *record = nullptr;
    mWriting = false;
    mWriteRefused = false;
    mReadLeft = 0;
    mWritten = 0;
}

bool cKXDBSegmentQIFF::DoCloseRecord(cKXInterface** record)
{
    // The pointer must be the very one handed out, so it is compared after the same cast.
    if (!mFile || record == nullptr || *record == nullptr || mRecord == nullptr ||
        *record != static_cast<cKXMainInterface*>(mRecord))
        return false;
    if (mWriting && mWriteRefused) {
        // Part of the record is missing: keep the older chunk.
        DoAbortRecord(record);
        return false;
    }
    const cKXResKey key = *mRecord->GetKey();
    bool ok = true;
    if (mWriting) {
        // Ending the new chunk before clearing older ones means a failure in between leaves two
        // chunks for the key rather than none.
        ok = mFile->EndChunk();
        // The new chunk stands: now the older ones of the key may go.
        uint32_t id[3];
        KeyToID(key, id);
        // With older chunks at 100 and 400 and the new one at 900, the first two are cleared and
        // the third stays.
        if (ok)
            ok = mFile->ClearChunksBefore(id, mNewChunkOffset);
        if (ok)
            mKeys.AddKey(&key);
    }
    EndRecord(record);
    return ok;
}

bool cKXDBSegmentQIFF::DoAbortRecord(cKXInterface** record)
{
    if (!mFile || record == nullptr || *record == nullptr || mRecord == nullptr ||
        *record != static_cast<cKXMainInterface*>(mRecord))
        return false;
    // A refused record may have left the file closed or open for reading; then there is no begun
    // chunk to end.
    if (mWriting && mFile->IsOpen() && mFile->GetMode() == cKXQIFFFile::kModeWrite) {
        // The begun chunk ends as a deleted chunk.
        const uint32_t zero[3] = {0, 0, 0};
        mFile->SetChunkID(zero);
        mFile->EndChunk();
    }
    EndRecord(record);
    return true;
}

// Answered from memory, without touching the file or the position of an open record.
bool cKXDBSegmentQIFF::DoRecordExists(const cKXResKey* key) { return key != nullptr && mKeys.Contains(key); }

bool cKXDBSegmentQIFF::DoDeleteRecord(const cKXResKey* key)
{
    // Works only while the file is open for writing, through OpenStorage or a record being
    // created.
    if (!mFile || key == nullptr || IsZeroKey(*key) || !mFile->IsOpen() ||
        mFile->GetMode() != cKXQIFFFile::kModeWrite)
        return false;
    uint32_t id[3];
    KeyToID(*key, id);
    // A record being written goes on at the end of the file afterwards, and
    // its own begun chunk is not touched.
    const int32_t position = mFile->Tell();
    // Without a record being written the limit is UINT32_MAX, which lets every chunk of the key be
    // cleared.
    const uint32_t before = mRecord != nullptr && mWriting ? mNewChunkOffset : UINT32_MAX;
    if (!mFile->Find(id) || mFile->GetChunkOffset() >= before) {
        // Skip is relative: from 120 back to a saved position of 500 it moves by 380.
        mFile->Skip(position - mFile->Tell());
        return false;
    }
    const bool ok = mFile->ClearChunksBefore(id, before);
    mFile->Skip(position - mFile->Tell());
    if (ok)
        mKeys.RemoveKey(key);
    return ok;
}

// Refused while a record is open, because both would work on the same file object.
bool cKXDBSegmentQIFF::Compact() { return mFile && mRecord == nullptr && mFile->Compact(); }

bool cKXDBSegmentQIFF::ReadData(void* buffer, uint32_t n)
{
    // All or nothing: with 10 bytes left, a read of 12 fails without moving, and the 10 can still
    // be read.
    if (!mFile || !mFile->IsOpen() || mWriting || n > mReadLeft)
        return false;
    if (!mFile->Read(buffer, n))
        return false;
    mReadLeft -= n;
    return true;
}

bool cKXDBSegmentQIFF::SkipData(uint32_t n)
{
    if (!mFile || !mFile->IsOpen() || mWriting || n > mReadLeft)
        return false;
    if (!mFile->Skip(static_cast<int32_t>(n)))
        return false;
    mReadLeft -= n;
    return true;
}

// The limit is tested by subtraction because mWritten never exceeds the maximum, whereas mWritten
// + n could wrap round for a large n.
bool cKXDBSegmentQIFF::WriteData(const void* buffer, uint32_t n)
{
    if (!mFile || !mFile->IsOpen() || !mWriting || mFile->GetMode() != cKXQIFFFile::kModeWrite || mWriteRefused)
        return false;
    // A larger chunk would end the walk and hide every record behind it.
    if (n > kKXQIFFMaxRecordData - mWritten || !mFile->Write(buffer, n)) {
        // Stays set until the record ends, so later pieces are refused too and a record with a gap
        // is never kept.
        mWriteRefused = true;
        return false;
    }
    mWritten += n;
    return true;
}
