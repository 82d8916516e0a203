/*
 * Serves one record in one of two modes: a reading record fetches the bytes of its file range
 * through the segment, and a writing record gathers bytes in memory pieces that ForEachPiece walks
 * in order. Positions are absolute in the segment's file, so End, not the stored size alone,
 * bounds what Read may fetch. Small reads share one read-ahead buffer, which counts as empty while
 * mBufferLength is 0. Reopen and ResetForWriting switch a record between the modes and drop what
 * it held before.
 */
#include "resources/store/db_record_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "resources/store/db_segment_indexed_file.h"

namespace {

// Written bytes gather in blocks that double from the first size up to the
// largest (a larger write gets a block of its own size).
constexpr uint32_t kFirstPieceSize = 0x400;
constexpr uint32_t kLargestPieceSize = 0x10000;
// Reads up to this size go through the read-ahead buffer.
constexpr uint32_t kSmallRead = 0x400;
constexpr uint32_t kReadAheadSize = 0x4000;

// Sums stop at the top of the range instead of wrapping to a low file position: 0xFFFFFFF0
// advanced by 0x20 gives 0xFFFFFFFF, not 0x10.
uint32_t Advance(uint32_t position, uint32_t by)
{
    const uint64_t next = uint64_t{position} + by;
    return next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
}

}  // namespace

cKXDBRecordStream::cKXDBRecordStream(cKXDBSegmentIndexedFile* segment, const cKXResKey& key)
    : cKXDBRecord(key), mSegment(segment), mWriting(true)
{
    DestroyAs<cKXDBRecordStream>();
}

cKXDBRecordStream::cKXDBRecordStream(cKXDBSegmentIndexedFile* segment, const cKXResKey& key, uint32_t offset,
                                     uint32_t size)
    : cKXDBRecord(key), mSegment(segment), mPosition(offset), mStoredSize(size), mOffset(offset)
{
    DestroyAs<cKXDBRecordStream>();
}

cKXDBRecordStream::~cKXDBRecordStream()
{
    // Released by a caller instead of closed: the segment forgets it.
    if (mSegment != nullptr)
        mSegment->RecordDestroyed(this);
}

bool cKXDBRecordStream::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDDBRecordRaw) {
        *out = static_cast<cKXDBRecordRaw*>(this);
        AddRef();
        return true;
    }
    return cKXDBRecord::QueryInterface(iid, out);
}

uint32_t cKXDBRecordStream::AddRef()
{
    return cKXDBRecord::AddRef();
}

uint32_t cKXDBRecordStream::Release()
{
    if (mOwnedBySegment) {
        // The segment's own hold is never given up through Release.
        if (mRefCount > 1)
            --mRefCount;
        return mRefCount;
    }
    return cKXDBRecord::Release();
}

uint32_t cKXDBRecordStream::End() const
{
    return Advance(mOffset, mStoredSize);
}

bool cKXDBRecordStream::GetSize(uint32_t* out)
{
    *out = mWriting ? static_cast<uint32_t>(mWrittenSize) : mStoredSize;
    return true;
}

// The position can stand past End after a failed Read or Seek, so it is compared first; the plain
// difference would wrap to a huge count.
bool cKXDBRecordStream::GetBytesLeft(uint32_t* out)
{
    *out = (mWriting || mPosition >= End()) ? 0 : End() - mPosition;
    return true;
}

bool cKXDBRecordStream::Read(void* buffer, uint32_t size)
{
    uint32_t left = 0;
    GetBytesLeft(&left);
    // A read that is too long delivers nothing but still moves the position. With 10 bytes left, a
    // read of 16 leaves it 6 past the end, so a later read of one byte or more fails as well.
    if (size > left || mSegment == nullptr) {
        // Never into the next record's bytes.
        mPosition = Advance(mPosition, size);
        return false;
    }
    if (size == 0)
        return true;
    if (size > kSmallRead) {
        // What the read-ahead already holds, then the rest from the file.
        auto* out = static_cast<uint8_t*>(buffer);
        if (mBufferLength != 0 && mPosition >= mBufferStart && mPosition < mBufferStart + mBufferLength) {
            // With a buffer of 0x4000 bytes from 0x1000 and the position at 0x4C00, a read of
            // 0x800 takes 0x400 bytes here and the other 0x400 from the file.
            const uint32_t n = std::min(size, mBufferStart + mBufferLength - mPosition);
            std::memcpy(out, mBuffer.get() + (mPosition - mBufferStart), n);
            mPosition += n;
            out += n;
            size -= n;
        }
        DropReadBuffer();
        return size == 0 || mSegment->ReadRecordData(out, size, &mPosition);
    }
    // The whole read has to lie in the buffer; one that crosses its end refills the buffer from
    // the current position.
    const bool buffered = mBufferLength != 0 && mPosition >= mBufferStart &&
                          uint64_t{mPosition} + size <= uint64_t{mBufferStart} + mBufferLength;
    if (!buffered) {
        if (!mBuffer) {
            mBuffer.reset(new (std::nothrow) uint8_t[kReadAheadSize]);
            if (!mBuffer)
                return mSegment->ReadRecordData(buffer, size, &mPosition);
        }
        // Bounded by the record's own bytes. It is never below size, which is at most both left
        // and kSmallRead, so the copy at the end stays inside the filled part.
        const uint32_t length = std::min(left, kReadAheadSize);
        uint32_t position = mPosition;
        // Emptied before the read, so that a failure halfway cannot leave overwritten bytes
        // counted as valid.
        mBufferLength = 0;
        if (!mSegment->ReadRecordData(mBuffer.get(), length, &position)) {
            mPosition = Advance(mPosition, size);
            return false;
        }
        mBufferStart = mPosition;
        mBufferLength = length;
    }
    std::memcpy(buffer, mBuffer.get() + (mPosition - mBufferStart), size);
    mPosition += size;
    return true;
}

bool cKXDBRecordStream::Write(const void* buffer, uint32_t size)
{
    // The sum is taken in 64 bits and held to 32, so the casts in GetSize and GetWrittenSize lose
    // nothing.
    if (!mWriting || mWrittenSize + size > UINT32_MAX)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (!mPieces.empty() && size != 0) {
        Piece& last = mPieces.back();
        const uint32_t n = std::min(size, last.capacity - last.length);
        if (n != 0) {
            std::memcpy(last.block.get() + last.length, bytes, n);
            last.length += n;
            mWrittenSize += n;
            bytes += n;
            size -= n;
        }
    }
    if (size == 0)
        return true;
    Piece piece;
    // After a first write of 0x10 bytes in a 0x400 block, a write of 0x500 puts 0x3F0 in that
    // block and the remaining 0x110 in a new one of 0x800.
    const uint32_t next = mPieces.empty() ? kFirstPieceSize : std::min(mPieces.back().capacity * 2, kLargestPieceSize);
    piece.capacity = std::max(size, next);
    piece.block.reset(new (std::nothrow) uint8_t[piece.capacity]);
    if (!piece.block)
        return false;
    std::memcpy(piece.block.get(), bytes, size);
    piece.length = size;
    mWrittenSize += size;
    mPieces.push_back(std::move(piece));
    return true;
}

// Skipping exactly to the end is allowed. The read-ahead stays, since Read checks it against the
// new position.
bool cKXDBRecordStream::Seek(uint32_t count)
{
    uint32_t left = 0;
    GetBytesLeft(&left);
    if (count > left || mSegment == nullptr) {
        mPosition = Advance(mPosition, count);
        return false;
    }
    return mSegment->SkipRecordData(count, &mPosition);
}

void cKXDBRecordStream::Reopen(const cKXResKey* key, uint32_t offset, uint32_t size)
{
    if (key != nullptr)
        mKey = *key;
    mOffset = offset;
    mPosition = offset;
    mStoredSize = size;
    if (mWriting) {
        DropPieces();
        mWriting = false;
    }
    // The buffer is matched by file position alone, so bytes kept from before could otherwise be
    // served as the new record's.
    DropReadBuffer();
}

void cKXDBRecordStream::ResetForWriting(const cKXResKey& key)
{
    mKey = key;
    DropPieces();
    mWriting = true;
    mOffset = 0;
    mPosition = 0;
    mStoredSize = 0;
    DropReadBuffer();
}

uint32_t cKXDBRecordStream::GetWrittenSize()
{
    return static_cast<uint32_t>(mWrittenSize);
}

bool cKXDBRecordStream::ForEachPiece(PieceCallback callback, void* context)
{
    if (callback == nullptr)
        return false;
    for (const Piece& piece : mPieces) {
        if (!callback(piece.block.get(), piece.length, context))
            return false;
    }
    return true;
}

bool cKXDBRecordStream::IsWriting()
{
    return mWriting;
}

void cKXDBRecordStream::DropPieces()
{
    mPieces.clear();
    mWrittenSize = 0;
}
