#pragma once
// cKXQIFFFile: the chunk file tagged "QIFF".
//
//   0    "QIFF", u32 format (3), three header words, u32 total length (the
//        file's size once a writer has finished), u32 1          28 bytes
//   28   chunks end to end: 12-byte id, u32 size (these 16 bytes included),
//        then size - 16 data bytes; an id of three zeros is a deleted chunk
//
// One cursor (the current chunk) walks the chunks. A size of 0 or above
// 0x8000 ends the walk; a chunk running past the end of the file marks the
// object damaged, and a damaged object refuses every walk for its life.

#include <cstdint>

#include "foundation/files/file.h"
#include "foundation/text/string_object.h"

inline constexpr uint32_t kKXQIFFHeaderSize = 28;
inline constexpr uint32_t kKXQIFFChunkHeaderSize = 16;
inline constexpr uint32_t kKXQIFFMaxChunkSize = 0x8000;

class cKXQIFFFile {
public:
    enum Mode : uint32_t { kModeNone = 0, kModeRead = 1, kModeWrite = 2 };

    explicit cKXQIFFFile(const cWQStringInterface& path);
    cKXQIFFFile(const cKXQIFFFile&) = delete;
    cKXQIFFFile& operator=(const cKXQIFFFile&) = delete;
    // Closes an open file, ending a begun chunk.
    virtual ~cKXQIFFFile();

    virtual const cWQString& GetPath();
    virtual void SetPath(const cWQStringInterface& path);
    // An existing file only; the walk starts at the first chunk.
    virtual bool OpenForRead();
    // Created when missing (its chunks kept when not); the header is written
    // anew with the three words.
    virtual bool OpenForWrite(uint32_t word1, uint32_t word2, uint32_t word3);
    // As OpenForWrite, keeping a header that carries the tag.
    virtual bool OpenForAppend();
    virtual bool IsOpen();
    // In write mode a writer that has not finished ends its chunk first.
    virtual bool Close();
    virtual void GetChunkID(uint32_t out[3]);
    // In memory only.
    virtual void SetChunkID(const uint32_t id[3]);
    virtual uint32_t GetChunkSize();
    virtual uint32_t GetChunkDataSize();
    virtual uint32_t GetChunkIndex();
    // The file's size equals the header's total length.
    virtual bool IsComplete();
    virtual bool ReadHeader();
    virtual bool ReadChunkHeader();
    virtual bool HasHeaderWord1();
    virtual bool HasHeaderWord2();
    virtual bool HasHeaderWord3();
    // The 16 header bytes, then as much data as fits; a buffer smaller than
    // the header is refused.
    virtual bool ReadChunk(void* buffer, uint32_t bufferSize);
    // At most the data size.
    virtual bool ReadChunkData(void* buffer, uint32_t n);
    virtual bool First();
    virtual bool Next();
    virtual uint32_t Previous();
    virtual bool Find(const uint32_t id[3]);
    virtual bool FindNext(const uint32_t id[3]);
    virtual bool FindFirst(const uint32_t id[3]);
    virtual bool GoTo(uint32_t index);
    // Successful steps after First: n - 1 for n chunks.
    virtual uint32_t CountSteps();
    // The buffer holds the id, room for the size, then dataSize bytes.
    virtual bool WriteChunk(void* buffer, uint32_t dataSize);
    virtual bool WriteChunkParts(const uint32_t id[3], const void* data, uint32_t dataSize);
    virtual bool WriteHeader(uint32_t word1, uint32_t word2, uint32_t word3);
    // Gives a begun chunk its size and the header the file's length.
    virtual bool EndChunk();
    virtual bool ClearChunkID();
    virtual bool DeleteChunk(const uint32_t id[3]);
    // Copies the live chunks into a file beside this one and renames it over
    // this one; false for an open or damaged file, which stays as it was.
    virtual bool Compact();
    virtual uint32_t GetMode();
    virtual bool EnterChunkData();
    virtual bool BeginChunk(const uint32_t id[3]);
    virtual bool Read(void* buffer, uint32_t n);
    virtual bool Skip(int32_t n);
    virtual bool Write(const void* buffer, uint32_t n);

    // The file is long enough for a first chunk's header (a file of only
    // the header leaves the current id as it was at First).
    bool HasFirstChunk();
    // The walk from the first chunk ends exactly at the end of the file, on
    // a chunk it can step over, so a chunk appended there is found again.
    // An empty file counts: a writer gives it the header first. Moves the
    // current chunk.
    bool WalksToEnd();
    bool IsDamaged() const { return mDamaged; }
    uint32_t GetChunkOffset() const { return mOffset; }
    // The file position; -1 when closed.
    int32_t Tell() { return mFile.Tell(); }
    // Overwrites the id of every live chunk with that id lying before
    // offset: the older copies of a record whose new chunk starts there.
    bool ClearChunksBefore(const uint32_t id[3], uint32_t offset);

private:
    bool Walkable();
    bool OpenFile(uint32_t access, uint32_t creation);
    uint32_t HeaderWord(uint32_t index) const;
    bool AskHeaderWord(uint32_t index);

    uint32_t mOffset = 0;
    uint32_t mID[3] = {0, 0, 0};
    uint32_t mSize = 0;
    uint32_t mIndex = 0;
    uint32_t mMode = kModeNone;
    bool mFinished = false;
    bool mDamaged = false;
    uint8_t mHeader[kKXQIFFHeaderSize] = {};
    cWQFile mFile;
    // BeginChunk wrote a provisional header that EndChunk has not fixed yet.
    bool mChunkBegun = false;
};
