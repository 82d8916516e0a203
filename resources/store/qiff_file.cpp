/*
 * Reads and edits a chunk file through one cursor: mOffset, mID and mSize describe the current
 * chunk, and walking leaves the file position at its start. Lookups are linear walks made of First
 * and Next. A writer opens the file, then calls BeginChunk, Write and EndChunk in that order,
 * since the sizes are only known and stored at the end. Deleting overwrites an id with zeros and
 * moves nothing; Compact gets the space back by copying the live chunks to a new file.
 */
#include "resources/store/qiff_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/files/path.h"
#include "platform/fs/file_system.h"

namespace {

bool IsZeroID(const uint32_t id[3]) { return id[0] == 0 && id[1] == 0 && id[2] == 0; }

bool SameID(const uint32_t a[3], const uint32_t b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void StoreID(uint8_t* p, const uint32_t id[3])
{
    for (int i = 0; i < 3; ++i)
        KXStoreLE32(p + 4 * i, id[i]);
}

}  // namespace

cKXQIFFFile::cKXQIFFFile(const cWQStringInterface& path) : mFile(path) {}

cKXQIFFFile::~cKXQIFFFile()
{
    if (mFile.IsOpen())
        Close();
}

const cWQString& cKXQIFFFile::GetPath() { return *mFile.GetPathString(); }

void cKXQIFFFile::SetPath(const cWQStringInterface& path)
{
    // Closing first lets a begun chunk be ended in the old file.
    if (mFile.IsOpen())
        Close();
    mFile.SetPath(path);
}

bool cKXQIFFFile::OpenFile(uint32_t access, uint32_t creation)
{
    // An open file is kept with the access it has and both arguments are ignored, which is why the
    // write openers close a file opened for reading first.
    if (mFile.IsOpen())
        return true;
    return mFile.Open(access, creation, kWQFileShareRead);
}

bool cKXQIFFFile::OpenForRead()
{
    if (!OpenFile(kWQFileRead, kWQFileOpenExisting))
        return false;
    mMode = kModeRead;
    // The results are not checked: true means the file is open, not that it has a header or a
    // chunk.
    ReadHeader();
    First();
    return true;
}

bool cKXQIFFFile::OpenForWrite(uint32_t word1, uint32_t word2, uint32_t word3)
{
    // A file opened for reading has no write access: reopen it.
    if (mFile.IsOpen() && mMode != kModeWrite)
        mFile.Close();
    if (!OpenFile(kWQFileRead | kWQFileWrite, kWQFileOpenAlways))
        return false;
    // Set before WriteHeader, which refuses any other mode.
    mMode = kModeWrite;
    WriteHeader(word1, word2, word3);
    First();
    return true;
}

bool cKXQIFFFile::OpenForAppend()
{
    if (mFile.IsOpen() && mMode != kModeWrite)
        mFile.Close();
    if (!OpenFile(kWQFileRead | kWQFileWrite, kWQFileOpenAlways))
        return false;
    // On a new, empty file this leaves the header all zeros, so the tag comparison below fails and
    // a header is written.
    ReadHeader();
    mMode = kModeWrite;
    if (std::memcmp(mHeader, "QIFF", 4) != 0)
        WriteHeader(1, 1, 1);
    return mFile.SeekToEnd() >= 0;
}

bool cKXQIFFFile::IsOpen() { return mFile.IsOpen(); }

bool cKXQIFFFile::Close()
{
    if (!mFile.IsOpen())
        return true;
    // This runs even with no chunk begun, because EndChunk also stores the total length.
    if (mMode == kModeWrite && !mFinished)
        EndChunk();
    mChunkBegun = false;
    mFile.Close();
    return true;
}

void cKXQIFFFile::GetChunkID(uint32_t out[3]) { std::copy(mID, mID + 3, out); }

void cKXQIFFFile::SetChunkID(const uint32_t id[3]) { std::copy(id, id + 3, mID); }

uint32_t cKXQIFFFile::GetChunkSize() { return mSize; }

// A size below the header (only a walk's end can hold one) has no data.
uint32_t cKXQIFFFile::GetChunkDataSize() { return mSize >= kKXQIFFChunkHeaderSize ? mSize - kKXQIFFChunkHeaderSize : 0; }

uint32_t cKXQIFFFile::GetChunkIndex() { return mIndex; }

bool cKXQIFFFile::IsComplete()
{
    if (!mFile.IsOpen() && !OpenForRead())
        return false;
    return mFile.GetSize() == HeaderWord(5);
}

bool cKXQIFFFile::ReadHeader()
{
    if (!mFile.IsOpen())
        return false;
    mFile.SeekTo(0);
    uint32_t count = kKXQIFFHeaderSize;
    // Bytes that a short file cannot supply stay zero instead of keeping an earlier header's
    // values.
    std::memset(mHeader, 0, sizeof mHeader);
    mFile.ReadSome(mHeader, &count);
    return true;
}

bool cKXQIFFFile::ReadChunkHeader()
{
    uint8_t bytes[kKXQIFFChunkHeaderSize];
    const bool read = mFile.Read(bytes, sizeof bytes);
    // The position returns to the chunk's start on failure too; Next and the callers of First
    // count on that.
    mFile.SeekTo(static_cast<int32_t>(mOffset));
    if (!read)
        return false;
    for (int i = 0; i < 3; ++i)
        mID[i] = KXLoadLE32(bytes + 4 * i);
    mSize = KXLoadLE32(bytes + 12);
    // The sum needs 64 bits: offset 28 plus size 0xFFFFFFF0 would wrap to 12 and pass as inside
    // the file.
    if (uint64_t{mOffset} + mSize > mFile.GetSize()) {
        mDamaged = true;
        return false;
    }
    return true;
}

uint32_t cKXQIFFFile::HeaderWord(uint32_t index) const { return KXLoadLE32(mHeader + 4 * index); }

bool cKXQIFFFile::AskHeaderWord(uint32_t index)
{
    // An open file is answered from the header in memory; a closed one is opened just for the
    // question.
    if (mFile.IsOpen())
        return HeaderWord(index) != 0;
    if (!OpenForRead())
        return false;
    const bool has = HeaderWord(index) != 0;
    Close();
    return has;
}

// Indexes count 32-bit words from the start of the file: the tag is 0 and the format 1, so the
// three header words are 2 to 4.
bool cKXQIFFFile::HasHeaderWord1() { return AskHeaderWord(2); }
bool cKXQIFFFile::HasHeaderWord2() { return AskHeaderWord(3); }
bool cKXQIFFFile::HasHeaderWord3() { return AskHeaderWord(4); }

bool cKXQIFFFile::Walkable() { return mFile.IsOpen() && !mDamaged; }

bool cKXQIFFFile::ReadChunk(void* buffer, uint32_t bufferSize)
{
    if (!Walkable() || buffer == nullptr || bufferSize < kKXQIFFChunkHeaderSize)
        return false;
    auto* out = static_cast<uint8_t*>(buffer);
    StoreID(out, mID);
    KXStoreLE32(out + 12, mSize);
    // The stored size stays the chunk's full size when the data is cut: a 20-byte buffer and a
    // chunk of size 50 give 4 data bytes and a size word of 50.
    const uint32_t n = std::min(bufferSize - kKXQIFFChunkHeaderSize, GetChunkDataSize());
    mFile.SeekTo(static_cast<int32_t>(mOffset + kKXQIFFChunkHeaderSize));
    const bool ok = mFile.Read(out + kKXQIFFChunkHeaderSize, n);
    mFile.SeekTo(static_cast<int32_t>(mOffset));
    return ok;
}

bool cKXQIFFFile::ReadChunkData(void* buffer, uint32_t n)
{
    if (!Walkable())
        return false;
    n = std::min(n, GetChunkDataSize());
    mFile.SeekTo(static_cast<int32_t>(mOffset + kKXQIFFChunkHeaderSize));
    const bool ok = mFile.Read(buffer, n);
    mFile.SeekTo(static_cast<int32_t>(mOffset));
    return ok;
}

bool cKXQIFFFile::First()
{
    if (!Walkable())
        return false;
    mFile.SeekTo(kKXQIFFHeaderSize);
    mIndex = 0;
    mOffset = kKXQIFFHeaderSize;
    // With no chunk header to read, mID and mSize keep their former values and the answer is still
    // true, so callers ask HasFirstChunk before using them.
    ReadChunkHeader();
    return true;
}

bool cKXQIFFFile::Next()
{
    if (!Walkable())
        return false;
    const uint32_t previous = mOffset;
    // A size of 0 would keep the walk on the same chunk forever.
    if (mSize == 0 || mSize > kKXQIFFMaxChunkSize) {
        mFile.SeekTo(static_cast<int32_t>(previous));
        return false;
    }
    const int32_t reached = mFile.SeekTo(static_cast<int32_t>(previous + mSize));
    if (reached < 0) {
        mFile.SeekTo(static_cast<int32_t>(previous));
        return false;
    }
    mOffset = static_cast<uint32_t>(reached);
    if (mOffset > previous && ReadChunkHeader()) {
        ++mIndex;
        return true;
    }
    // Back on the chunk the walk stood on.
    mOffset = previous;
    mFile.SeekTo(static_cast<int32_t>(previous));
    // Loads the id and size of the chunk stepped back to. After damage they remain those of the
    // chunk that runs past the end, although mOffset is back.
    if (!mDamaged)
        ReadChunkHeader();
    return false;
}

uint32_t cKXQIFFFile::Previous()
{
    // Sizes stand only at the front of chunks, so going back means walking again from the first:
    // from index 3, First and two steps. At index 0 it stays there.
    const uint32_t i = mIndex == 0 ? 0 : mIndex - 1;
    GoTo(i);
    return i;
}

bool cKXQIFFFile::Find(const uint32_t id[3])
{
    if (!First())
        return false;
    // FindNext starts behind the current chunk, so the first one is compared here.
    if (HasFirstChunk() && SameID(mID, id))
        return true;
    return FindNext(id);
}

bool cKXQIFFFile::FindNext(const uint32_t id[3])
{
    while (Next()) {
        if (SameID(mID, id))
            return true;
    }
    return false;
}

bool cKXQIFFFile::HasFirstChunk()
{
    return mFile.GetSize() >= kKXQIFFHeaderSize + kKXQIFFChunkHeaderSize;
}

bool cKXQIFFFile::WalksToEnd()
{
    if (!Walkable())
        return false;
    const uint32_t size = mFile.GetSize();
    if (size == 0)
        return true;
    if (size < kKXQIFFHeaderSize || !First())
        return false;
    // A file of exactly 28 bytes passes; one of 30 has stray bytes that would hide an appended
    // chunk.
    if (!HasFirstChunk())
        return size == kKXQIFFHeaderSize;
    while (Next()) {
    }
    // With chunks at 28 (size 20) and 48 (size 16), a 64-byte file passes. At 70 bytes the 6 left
    // over hold no chunk header, the walk stays at 48, and 48 + 16 is not 70.
    return !mDamaged && mSize != 0 && mSize <= kKXQIFFMaxChunkSize && uint64_t{mOffset} + mSize == size;
}

bool cKXQIFFFile::FindFirst(const uint32_t id[3]) { return Find(id); }

bool cKXQIFFFile::GoTo(uint32_t index)
{
    First();
    // An index past the end leaves the cursor on the last chunk reached, and the answer is still
    // true.
    for (uint32_t i = 0; i < index; ++i)
        Next();
    return true;
}

uint32_t cKXQIFFFile::CountSteps()
{
    const bool openedHere = !mFile.IsOpen();
    if (openedHere && !OpenFile(kWQFileRead, kWQFileOpenExisting))
        return 0;
    uint32_t count = 0;
    if (!mDamaged) {
        First();
        while (Next())
            ++count;
        First();
    }
    // Closes the file directly, because Close could run EndChunk if mMode still says write from an
    // earlier opening.
    if (openedHere)
        mFile.Close();
    return count;
}

bool cKXQIFFFile::WriteChunk(void* buffer, uint32_t dataSize)
{
    if (!mFile.IsOpen() || mMode != kModeWrite || dataSize > UINT32_MAX - kKXQIFFChunkHeaderSize)
        return false;
    mFinished = false;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // The size goes into the caller's own buffer, so that buffer must be writable and hold 16
    // bytes more than dataSize.
    KXStoreLE32(bytes + 12, dataSize + kKXQIFFChunkHeaderSize);
    return mFile.Write(bytes, dataSize + kKXQIFFChunkHeaderSize);
}

bool cKXQIFFFile::WriteChunkParts(const uint32_t id[3], const void* data, uint32_t dataSize)
{
    if (!mFile.IsOpen() || mMode != kModeWrite || dataSize > UINT32_MAX - kKXQIFFChunkHeaderSize)
        return false;
    // Makes Close store the total length again, even after an earlier EndChunk.
    mFinished = false;
    uint8_t head[kKXQIFFChunkHeaderSize];
    StoreID(head, id);
    KXStoreLE32(head + 12, dataSize + kKXQIFFChunkHeaderSize);
    bool ok = mFile.Write(head, sizeof head);
    if (dataSize != 0)
        ok = mFile.Write(data, dataSize);
    return ok;
}

bool cKXQIFFFile::WriteHeader(uint32_t word1, uint32_t word2, uint32_t word3)
{
    if (!mFile.IsOpen() || mMode != kModeWrite)
        return false;
    std::memcpy(mHeader, "QIFF", 4);
    // The total length starts as 28 and is right only after EndChunk, so IsComplete answers false
    // for a file with chunks whose writer never finished.
    const uint32_t words[6] = {3, word1, word2, word3, kKXQIFFHeaderSize, 1};
    for (int i = 0; i < 6; ++i)
        KXStoreLE32(mHeader + 4 + 4 * i, words[i]);
    mFinished = false;
    mFile.SeekTo(0);
    return mFile.Write(mHeader, sizeof mHeader);
}

bool cKXQIFFFile::EndChunk()
{
    if (!mFile.IsOpen() || mMode != kModeWrite)
        return false;
    bool ok = true;
    if (mChunkBegun) {
        // The file position is taken as the chunk's end, so it must still stand behind the last
        // byte written. A chunk at 48 with the position at 164 gets size 116: 16 header and 100
        // data bytes.
        const int32_t end = mFile.Tell();
        ok = end >= static_cast<int32_t>(mOffset);
        if (ok) {
            uint8_t head[kKXQIFFChunkHeaderSize];
            mSize = static_cast<uint32_t>(end) - mOffset;
            // Writes the id held now, not the one given to BeginChunk: after SetChunkID with zeros
            // the chunk ends as a deleted one.
            StoreID(head, mID);
            KXStoreLE32(head + 12, mSize);
            ok = mFile.SeekTo(static_cast<int32_t>(mOffset)) >= 0 && mFile.Write(head, sizeof head);
        }
        mChunkBegun = false;
    }
    const uint32_t size = mFile.GetSize();
    KXStoreLE32(mHeader + 20, size);
    ok = ok && mFile.SeekTo(20) >= 0 && mFile.Write(mHeader + 20, 4);
    mFinished = true;
    // Leaves the position where the next chunk is appended.
    mFile.SeekToEnd();
    return ok;
}

bool cKXQIFFFile::ClearChunkID()
{
    if (!Walkable())
        return false;
    static const uint8_t zeros[12] = {};
    mFile.SeekTo(static_cast<int32_t>(mOffset));
    // Only the 12 id bytes change. The size stays, so walks still step over the chunk, and mID
    // keeps the old id in memory.
    const bool ok = mFile.Write(zeros, sizeof zeros);
    mFile.SeekTo(static_cast<int32_t>(mOffset));
    return ok;
}

bool cKXQIFFFile::DeleteChunk(const uint32_t id[3])
{
    // A zero id would match chunks already deleted. Only the first chunk with the id is cleared.
    if (IsZeroID(id) || !Find(id))
        return false;
    return ClearChunkID();
}

bool cKXQIFFFile::ClearChunksBefore(const uint32_t id[3], uint32_t offset)
{
    if (IsZeroID(id) || !First())
        return false;
    bool ok = true;
    bool more = HasFirstChunk();
    // Stopping at offset spares the new chunk, which carries the same id.
    while (more && mOffset < offset) {
        // The clearing call stands first so that it still runs after an earlier one failed.
        if (SameID(mID, id))
            ok = ClearChunkID() && ok;
        more = Next();
    }
    return ok;
}

bool cKXQIFFFile::Compact()
{
    if (mFile.IsOpen() || !OpenForRead())
        return false;
    const cWQString path = GetPath();
    if (mDamaged) {
        Close();
        return false;
    }
    // Beside the original, so the finished copy replaces it in one rename
    // and the original stands until then.
    cWQString folder;
    WQGetPathDirectory(path, folder);
    cWQString tempPath;
    if (!WQMakeTempFileNameIn(folder, tempPath)) {
        Close();
        return false;
    }
    bool ok;
    {
        cKXQIFFFile target(tempPath);
        ok = target.OpenForWrite(0, 0, 0);
        std::vector<uint8_t> data;
        bool more = ok && First() && HasFirstChunk();
        while (ok && more) {
            // Leaving out deleted chunks is what shrinks the file.
            if (!IsZeroID(mID)) {
                const uint32_t n = GetChunkDataSize();
                data.resize(n);
                ok = ReadChunkData(data.data(), n) && target.WriteChunkParts(mID, data.data(), n);
            }
            more = ok && Next();
        }
        // A walk that ended on a damaged chunk copied only part of the file.
        ok = ok && !mDamaged && target.EndChunk();
        target.mFile.Flush();
        target.Close();
    }
    // Both files are closed by now, the copy at the end of its scope, before the rename touches
    // them.
    Close();
    if (ok)
        ok = plat::MoveFileEx(tempPath.CStr(), path.CStr(), plat::kMoveReplaceExisting);
    if (!ok)
        WQDeleteFile(tempPath);
    return ok;
}

uint32_t cKXQIFFFile::GetMode() { return mMode; }

bool cKXQIFFFile::EnterChunkData()
{
    // The position must stand on a chunk's start, as after a successful Find; Read then begins at
    // the data.
    if (!mFile.IsOpen())
        return false;
    const int32_t at = mFile.Tell();
    if (at < 0)
        return false;
    mOffset = static_cast<uint32_t>(at);
    return mFile.SeekRelative(kKXQIFFChunkHeaderSize) >= 0;
}

bool cKXQIFFFile::BeginChunk(const uint32_t id[3])
{
    // Behind bytes the walk cannot reach, the chunk would be lost to every
    // reader.
    if (!mFile.IsOpen() || mMode != kModeWrite || !WalksToEnd())
        return false;
    const int32_t end = mFile.SeekToEnd();
    if (end < 0)
        return false;
    mOffset = static_cast<uint32_t>(end);
    SetChunkID(id);
    // A provisional size that describes a chunk without data until EndChunk stores the real one.
    mSize = kKXQIFFChunkHeaderSize;
    const bool ok = WriteChunkParts(id, nullptr, 0);
    mChunkBegun = true;
    return ok;
}

bool cKXQIFFFile::Read(void* buffer, uint32_t n)
{
    // Chunk bounds are not checked here or in Skip; the caller must count against
    // GetChunkDataSize.
    return mFile.IsOpen() && mFile.Read(buffer, n);
}

bool cKXQIFFFile::Skip(int32_t n) { return mFile.IsOpen() && mFile.SeekRelative(n) >= 0; }

bool cKXQIFFFile::Write(const void* buffer, uint32_t n)
{
    // Bytes land at the current position, so nothing that moves the cursor may run between
    // BeginChunk and EndChunk.
    return mFile.IsOpen() && mMode == kModeWrite && mFile.Write(buffer, n);
}
