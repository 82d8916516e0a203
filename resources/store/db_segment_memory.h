#pragma once
// cKXDBSegmentMemory: a segment whose records all lie in one growable block
// in memory, stored compressed as a single record of another segment.
//
// Stored block (one record): u32 compression kind (0x65 the LZ codec with a
// u32 size word before its stream, 0x67 the compressor component), the
// compressor's version text, u32 compressed size C, u32 uncompressed size U,
// then C bytes. Uncompressed block:
//   0   u32 N, the directory's entry count
//   4   u32 T, the directory's offset
//   8   the records' bytes, each contiguous, in the order they were placed
//   T   N entries of u32 type, group, instance, offset, in key order
// A record reads from its offset up to the end of the block.
//
// A segment is either loaded (records are only read) or begun for writing
// (records are only created, and Save stores the block). One record at a
// time writes straight into the block's free tail; records created
// meanwhile collect their bytes in pieces and are copied in when placed.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "resources/store/db_record.h"
#include "resources/store/db_segment.h"

inline constexpr KXIID kKXIIDDBMemoryRecord{0x035B2D97};  // cKXDBMemoryRecordInterface*

inline constexpr uint32_t kKXMemoryKindLZ = 0x65;
inline constexpr uint32_t kKXMemoryKindCompressor = 0x67;
inline constexpr uint32_t kKXMemoryBlockHeaderSize = 8;
inline constexpr uint32_t kKXMemoryDirectoryEntrySize = 16;

// What the segment needs of the records it hands out.
class cKXDBMemoryRecordInterface : public cKXInterface {
public:
    virtual const cKXResKey* GetKey() = 0;
    virtual bool GetSize(uint32_t* out) = 0;
    virtual bool Read(void* buffer, uint32_t size) = 0;
    virtual bool Write(const void* buffer, uint32_t size) = 0;
    virtual bool IsWriting() = 0;
    // The block moved or grew: the record's bytes now start at start.
    virtual bool Rebase(uint8_t* start, uint32_t capacity) = 0;
    // Puts the record's bytes at address, which has room bytes.
    virtual bool Place(uint8_t* address, uint32_t room) = 0;

protected:
    ~cKXDBMemoryRecordInterface() = default;
};

class cKXDBSegmentMemory;

// A record over the block: a read record from its offset to the block's
// end, or the one writer in the block's free tail.
class cKXDBMemoryRecord : public cKXDBRecord, public cKXDBMemoryRecordInterface {
public:
    cKXDBMemoryRecord(cKXDBSegmentMemory* segment, const cKXResKey& key, uint8_t* start, uint32_t capacity,
                      bool writing);

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const cKXResKey* GetKey() override;
    // Writing: the bytes written; reading: up to the block's end.
    bool GetSize(uint32_t* out) override;
    // Past the block's end fails without moving.
    bool Read(void* buffer, uint32_t size) override;
    // Grows the block when the tail is too short.
    bool Write(const void* buffer, uint32_t size) override;
    bool Seek(uint32_t count) override;
    // The first slot after the record table's.
    virtual uint8_t* GetStartAddress();
    bool GetBytesLeft(uint32_t* out) override;
    bool IsWriting() override;
    bool Rebase(uint8_t* start, uint32_t capacity) override;
    bool Place(uint8_t* address, uint32_t room) override;

private:
    uint32_t Written() const { return static_cast<uint32_t>(mCurrent - mStart); }

    cKXDBSegmentMemory* mSegment;  // not counted: the segment owns the record
    uint8_t* mStart;
    uint8_t* mCurrent;
    bool mWriting;
    uint32_t mRemaining;
    uint32_t mCapacity;
};

// A record written while the tail is taken: its bytes wait in pieces.
class cKXDBPendingRecord : public cKXDBRecord, public cKXDBMemoryRecordInterface {
public:
    explicit cKXDBPendingRecord(const cKXResKey& key) : cKXDBRecord(key) { DestroyAs<cKXDBPendingRecord>(); }

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const cKXResKey* GetKey() override;
    bool GetSize(uint32_t* out) override;
    // Write only.
    bool Read(void* buffer, uint32_t size) override;
    bool Write(const void* buffer, uint32_t size) override;
    bool Seek(uint32_t count) override;
    // The first slot after the record table's: none.
    virtual uint8_t* GetStartAddress();
    bool GetBytesLeft(uint32_t* out) override;
    bool IsWriting() override;
    bool Rebase(uint8_t* start, uint32_t capacity) override;
    // Copies the pieces back to back when they fit.
    bool Place(uint8_t* address, uint32_t room) override;

private:
    uint64_t mTotal = 0;
    std::vector<std::vector<uint8_t>> mPieces;
};

class cKXDBSegmentMemory : public cKXDBSegment {
public:
    explicit cKXDBSegmentMemory(uint32_t compressionKind);
    ~cKXDBSegmentMemory();

    // Not bound to a location: false.
    bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) override;
    bool Shutdown() override;
    // The instance of the block's key.
    uint32_t GetSegmentID() override;
    bool GetRecordKeys(cKXResKeyList* sink) override;
    bool OpenStorage(bool read, bool write) override;

    // Records handed out are owned by the segment: the caller's pointer
    // borrows the segment's reference until the close or abort.
    bool DoOpenRecord(const cKXResKey* key, cKXInterface** out) override;
    bool DoCloseRecord(cKXInterface** record) override;
    bool DoAbortRecord(cKXInterface** record) override;
    bool DoRecordExists(const cKXResKey* key) override;
    bool DoCreateRecord(const cKXResKey* key, cKXInterface** out) override;
    bool DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out) override;
    bool DoDeleteRecord(const cKXResKey* key) override;

    // An empty block for writing; false when a block is present.
    virtual bool BeginWrite(const cKXResKey& key, uint32_t initialCapacity, uint32_t growthStep);
    // Reads a stored block from record; every size is checked against the
    // record and the codecs' limit before anything is allocated. A bad block
    // leaves the segment empty.
    virtual bool Load(const cKXResKey& key, cKXDBRecord* record);
    // Writing: places every record, writes the directory, stores the block
    // into record. Either way the block is dropped afterwards.
    virtual bool Save(cKXDBRecord* record);

    // Grows the block by the smallest multiple of the growth step that is
    // at least n (exactly n for a step of 0).
    bool GrowBy(uint32_t n);

    uint32_t GetCompressionKind() const { return mKind; }
    bool IsLoaded() const { return mLoaded; }
    uint32_t GetCapacity() const { return mCapacity; }
    uint32_t GetUsed() const { return mUsed; }

private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    bool GrowTo(uint64_t capacity);
    bool FlushWriter();
    bool FlushPending();
    bool WriteDirectory();
    bool CompressAndWrite(cKXDBRecord* record);
    void DropBlock();
    bool KeyInUse(const cKXResKey& key);
    // The handed-out record behind a caller's pointer, or null.
    cKXDBMemoryRecordInterface* MemoryInterface(cKXInterface* record);

    cKXResKey mKey;
    uint32_t mKind;
    uint32_t mCompressedSize = 0;
    cWQString mVersion;
    bool mLoaded = false;
    bool mWriting = false;
    uint32_t mInitialCapacity = 0;
    uint32_t mGrowthStep = 0;
    uint32_t mCapacity = 0;
    uint32_t mUsed = 0;
    std::unique_ptr<uint8_t, FreeDeleter> mBuffer;
    // Each list holds the segment's one reference of its records.
    std::vector<cKXDBMemoryRecordInterface*> mOpen;
    cKXDBMemoryRecord* mWriter = nullptr;
    std::vector<cKXDBMemoryRecordInterface*> mPending;
    std::map<cKXResKey, uint32_t> mDirectory;
};
