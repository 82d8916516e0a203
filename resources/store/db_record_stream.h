#pragma once
// cKXDBRecordStream: the record an indexed .DAT segment hands out. A record
// opened for reading reads its bytes from the segment's file, never past its
// stored size; a record made for writing keeps what is written in memory
// until the segment commits it.

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/store/db_record.h"

class cKXDBSegmentIndexedFile;

inline constexpr KXIID kKXIIDDBRecordRaw{0x20E485D4};  // cKXDBRecordRaw*

// The raw view: size, raw read and the written pieces in order.
class cKXDBRecordRaw : public cKXInterface {
public:
    using PieceCallback = bool (*)(const void* block, uint32_t length, void* context);

    virtual bool GetSize(uint32_t* out) = 0;
    virtual bool Read(void* buffer, uint32_t size) = 0;
    // Stops at the first callback that answers false and answers false then.
    virtual bool ForEachPiece(PieceCallback callback, void* context) = 0;
    virtual bool IsWriting() = 0;

protected:
    ~cKXDBRecordRaw() = default;
};

class cKXDBRecordStream : public cKXDBRecord, public cKXDBRecordRaw {
public:
    // A record for writing under the key.
    cKXDBRecordStream(cKXDBSegmentIndexedFile* segment, const cKXResKey& key);
    // A record for reading the stored bytes at offset.
    cKXDBRecordStream(cKXDBSegmentIndexedFile* segment, const cKXResKey& key, uint32_t offset, uint32_t size);
    ~cKXDBRecordStream();

    // kKXIIDDBRecordRaw gives the raw view; other ids as cKXDBRecord.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // A record its segment owns (the embedded one) is never destroyed here.
    uint32_t Release() override;
    // Writing: the bytes written so far; reading: the stored size.
    bool GetSize(uint32_t* out) override;
    // Fails past the record's stored size; the position moves on by size
    // either way.
    bool Read(void* buffer, uint32_t size) override;
    // Appends to the pieces in memory.
    bool Write(const void* buffer, uint32_t size) override;
    // Skips forward inside the record.
    bool Seek(uint32_t count) override;
    // Takes key, offset and size; a writing record drops its pieces and
    // becomes a reading one.
    virtual void Reopen(const cKXResKey* key, uint32_t offset, uint32_t size);
    virtual uint32_t GetWrittenSize();
    bool GetBytesLeft(uint32_t* out) override;

    bool ForEachPiece(PieceCallback callback, void* context) override;
    bool IsWriting() override;

    // The embedded record: made empty for writing under the key.
    void ResetForWriting(const cKXResKey& key);
    void SetOwnedBySegment(bool owned) { mOwnedBySegment = owned; }
    // The segment is going away: reads fail from now on.
    void DetachFromSegment() { mSegment = nullptr; }
    cKXInterface* AsInterface() { return static_cast<cKXMainInterface*>(this); }

private:
    struct Piece {
        std::unique_ptr<uint8_t[]> block;
        uint32_t length = 0;
        uint32_t capacity = 0;
    };

    uint32_t End() const;
    void DropPieces();
    void DropReadBuffer() { mBufferLength = 0; }

    cKXDBSegmentIndexedFile* mSegment;  // not counted: the segment outlives it
    // Small writes fill one block after another rather than a block each.
    std::vector<Piece> mPieces;
    uint64_t mWrittenSize = 0;
    bool mWriting = false;
    uint32_t mPosition = 0;  // file position of the next read
    uint32_t mStoredSize = 0;
    uint32_t mOffset = 0;  // file position of the record's first byte
    // Read-ahead of the record's own bytes, so small typed reads cost no
    // system call each.
    std::unique_ptr<uint8_t[]> mBuffer;
    uint32_t mBufferStart = 0;
    uint32_t mBufferLength = 0;
    bool mOwnedBySegment = false;
};
