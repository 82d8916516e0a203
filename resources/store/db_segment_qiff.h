#pragma once
// cKXDBSegmentQIFF: a segment whose records are the chunks of one QIFF
// chunk file, the chunk id being the record's key (type, group, instance).
//
// A new record is appended as a new chunk; only when it is committed does
// an older chunk of the key become a deleted chunk, so an aborted or failed
// write loses nothing. The space of deleted chunks comes back through
// Compact. One cursor: one record is in use at a time.

#include <cstdint>
#include <memory>

#include "resources/store/db_record.h"
#include "resources/store/db_segment.h"
#include "resources/store/qiff_file.h"
#include "resources/store/res_key_list.h"

inline constexpr KXCLSID kKXCLSIDDBSegmentQIFF{0x00199925};
inline constexpr KXIID kKXIIDDBCompactable{0x40674664};  // cKXDBCompactable*

// The largest record data a chunk carries while every chunk behind it stays
// reachable.
inline constexpr uint32_t kKXQIFFMaxRecordData = kKXQIFFMaxChunkSize - kKXQIFFChunkHeaderSize;

class cKXDBCompactable : public cKXInterface {
public:
    virtual bool Compact() = 0;

protected:
    ~cKXDBCompactable() = default;
};

class cKXDBSegmentQIFF;

class cKXDBRecordStreamQIFF : public cKXDBRecord {
public:
    cKXDBRecordStreamQIFF(const cKXResKey& key, cKXDBSegmentQIFF* segment) : cKXDBRecord(key), mSegment(segment)
    {
        DestroyAs<cKXDBRecordStreamQIFF>();
    }

    // The size is not known: 0 and false.
    bool GetSize(uint32_t* out) override;
    bool Read(void* buffer, uint32_t size) override;
    bool Write(const void* buffer, uint32_t size) override;
    bool Seek(uint32_t count) override;
    // What is left of the chunk's data; 0 for a record being written.
    bool GetBytesLeft(uint32_t* out) override;

private:
    cKXDBSegmentQIFF* mSegment;  // not counted: the segment outlives it
};

class cKXDBSegmentQIFF : public cKXDBSegment, public cKXDBCompactable {
public:
    cKXDBSegmentQIFF() { DestroyAs<cKXDBSegmentQIFF>(); }
    explicit cKXDBSegmentQIFF(const cWQStringInterface& path);
    ~cKXDBSegmentQIFF();

    // kKXIIDDBCompactable gives the compaction interface.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Without locationIsFinal the path lies in the data folder, its first
    // "%Language%" the current language's English name.
    bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) override;
    bool Shutdown() override;
    uint32_t GetSegmentID() override;
    // The live chunks' ids; false for a damaged file.
    bool GetRecordKeys(cKXResKeyList* sink) override;
    // Exactly one of read and write.
    bool OpenStorage(bool read, bool write) override;

    bool DoOpenRecord(const cKXResKey* key, cKXInterface** out) override;
    // A written record's chunk is ended and only then are older chunks of
    // its key deleted. A record one of whose writes was refused is ended as
    // a deleted chunk and answers false.
    bool DoCloseRecord(cKXInterface** record) override;
    // A written record's chunk ends as a deleted chunk; the older one stays.
    bool DoAbortRecord(cKXInterface** record) override;
    bool DoRecordExists(const cKXResKey* key) override;
    // Refused while another record is in use: the file has one cursor.
    bool DoCreateRecord(const cKXResKey* key, cKXInterface** out) override;
    bool DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out) override;
    // Only with the file open for writing; the key leaves the key set.
    bool DoDeleteRecord(const cKXResKey* key) override;

    // The record stream's raw operations. Reads and skips stay inside the
    // record's chunk; writes stop at kKXQIFFMaxRecordData bytes.
    virtual bool ReadData(void* buffer, uint32_t n);
    virtual bool SkipData(uint32_t n);
    virtual bool WriteData(const void* buffer, uint32_t n);

    // After the segment slots: an override of the second base's operation
    // takes a slot of the segment table where it is declared.
    bool Compact() override;
    uint32_t GetReadBytesLeft() const { return mWriting ? 0 : mReadLeft; }

    cKXQIFFFile* GetChunkFile() { return mFile.get(); }

private:
    // Ends the record in use: the stream goes, the file closes.
    void EndRecord(cKXInterface** record);

    cWQString mPath;
    uint32_t mSegmentID = 0;
    std::unique_ptr<cKXQIFFFile> mFile;
    cKXResKeyList mKeys;
    bool mWriting = false;
    // The record handed out and not yet ended.
    cKXDBRecordStreamQIFF* mRecord = nullptr;
    uint32_t mReadLeft = 0;
    uint32_t mWritten = 0;
    bool mWriteRefused = false;
    // Where the chunk of the record being written begins.
    uint32_t mNewChunkOffset = 0;
};
