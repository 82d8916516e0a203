/*
 * Keeps many small records in one growing memory block, which is stored compressed as a single
 * record of another segment. BeginWrite starts an empty block and Save packs it into the record it
 * is given; Load unpacks such a record for reading, so a block is either written or read, not
 * both. While writing, one record at a time grows directly at the used mark, and others collect
 * their bytes apart until they can be copied in behind it. Bytes below the mark are committed, and
 * the directory maps each committed key to its offset there.
 */
#include "resources/store/db_segment_memory.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/byte_order.h"
#include "foundation/compression/compressor.h"
#include "foundation/compression/lz_codec.h"
#include "resources/store/lock_guard.h"

namespace {

// Stored beside a block of the LZ kind. Load reads the version back and keeps it but does not
// compare it with anything.
constexpr char kLZVersion[] = "0.90";

// Neither codec describes a block of more bytes.
constexpr uint32_t kMaxBlockSize = kWQLZMaxSize;

}  // namespace

// ---- In-place record ----

cKXDBMemoryRecord::cKXDBMemoryRecord(cKXDBSegmentMemory* segment, const cKXResKey& key, uint8_t* start,
                                     uint32_t capacity, bool writing)
    : cKXDBRecord(key), mSegment(segment), mStart(start), mCurrent(start), mWriting(writing), mRemaining(capacity),
      mCapacity(capacity)
{
    DestroyAs<cKXDBMemoryRecord>();
}

// The reference added here belongs to the caller, who must release it; MemoryInterface gives it
// back at once.
bool cKXDBMemoryRecord::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDDBMemoryRecord) {
        *out = static_cast<cKXDBMemoryRecordInterface*>(this);
        AddRef();
        return true;
    }
    return cKXDBRecord::QueryInterface(iid, out);
}

uint32_t cKXDBMemoryRecord::AddRef() { return cKXDBRecord::AddRef(); }

uint32_t cKXDBMemoryRecord::Release() { return cKXDBRecord::Release(); }

const cKXResKey* cKXDBMemoryRecord::GetKey() { return cKXDBRecord::GetKey(); }

// The directory holds offsets but no lengths, so a reader's size is all that lies from its start
// to the end of the unpacked block, including later records and the directory table. With a block
// of 500 bytes and an offset of 100, this answers 400. Callers must know from the data itself
// where a record ends.
bool cKXDBMemoryRecord::GetSize(uint32_t* out)
{
    *out = mWriting ? Written() : mCapacity;
    return true;
}

bool cKXDBMemoryRecord::Read(void* buffer, uint32_t size)
{
    // A read is all or nothing: asking for more than is left fails without moving the position.
    if (mWriting || size > mRemaining)
        return false;
    if (size != 0)
        std::memcpy(buffer, mCurrent, size);
    mCurrent += size;
    mRemaining -= size;
    return true;
}

bool cKXDBMemoryRecord::Write(const void* buffer, uint32_t size)
{
    if (!mWriting)
        return false;
    // Growth re-aims this record through Rebase.
    if (size > mRemaining && !mSegment->GrowBy(size - mRemaining))
        return false;
    // Checked again because growth re-aims only the segment's current writer. Had this record not
    // been rebased, its room would be unchanged and the copy would run past the buffer.
    if (size > mRemaining)
        return false;
    if (size != 0)
        std::memcpy(mCurrent, buffer, size);
    mCurrent += size;
    mRemaining -= size;
    return true;
}

bool cKXDBMemoryRecord::Seek(uint32_t count)
{
    if (mWriting || count > mRemaining)
        return false;
    mCurrent += count;
    mRemaining -= count;
    return true;
}

bool cKXDBMemoryRecord::GetBytesLeft(uint32_t* out)
{
    *out = mWriting ? 0 : mRemaining;
    return true;
}

bool cKXDBMemoryRecord::IsWriting() { return mWriting; }

// Called after the block has grown or moved. The position is kept as a byte count, not as a
// pointer: with 30 bytes written in a room of 40, a rebase to 100 leaves 70 and puts the write
// position 30 bytes past the new start.
bool cKXDBMemoryRecord::Rebase(uint8_t* start, uint32_t capacity)
{
    // Taken before the capacity and the pointers change, since the new room and position both
    // follow from it.
    const uint32_t written = Written();
    if (!mWriting || written > capacity)
        return false;
    mCapacity = capacity;
    mRemaining = capacity - written;
    if (start != mStart) {
        mStart = start;
        mCurrent = start + written;
    }
    return true;
}

// Copies nothing, because the bytes were written where they belong. It only confirms that the
// record still starts at the used mark and fits the room, so the segment can commit it by moving
// the mark.
bool cKXDBMemoryRecord::Place(uint8_t* address, uint32_t room)
{
    return mWriting && mStart == address && Written() <= room;
}

uint8_t* cKXDBMemoryRecord::GetStartAddress() { return mStart; }

// ---- Pending record ----

bool cKXDBPendingRecord::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDDBMemoryRecord) {
        *out = static_cast<cKXDBMemoryRecordInterface*>(this);
        AddRef();
        return true;
    }
    return cKXDBRecord::QueryInterface(iid, out);
}

uint32_t cKXDBPendingRecord::AddRef() { return cKXDBRecord::AddRef(); }

uint32_t cKXDBPendingRecord::Release() { return cKXDBRecord::Release(); }

const cKXResKey* cKXDBPendingRecord::GetKey() { return cKXDBRecord::GetKey(); }

bool cKXDBPendingRecord::GetSize(uint32_t* out)
{
    *out = static_cast<uint32_t>(std::min<uint64_t>(mTotal, UINT32_MAX));
    return true;
}

bool cKXDBPendingRecord::Read(void*, uint32_t) { return false; }

// Each write is copied into a piece of its own, so the caller's buffer need not outlive the call
// and no block memory is touched yet. The limit is that of a whole block, so a record that could
// not fit even alone is refused here.
bool cKXDBPendingRecord::Write(const void* buffer, uint32_t size)
{
    if (mTotal + size > kMaxBlockSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    mPieces.emplace_back(bytes, bytes + size);
    mTotal += size;
    return true;
}

bool cKXDBPendingRecord::Seek(uint32_t) { return false; }

bool cKXDBPendingRecord::GetBytesLeft(uint32_t* out)
{
    *out = 0;
    return true;
}

bool cKXDBPendingRecord::IsWriting() { return true; }

// Nothing to re-aim: the pieces do not point into the block.
bool cKXDBPendingRecord::Rebase(uint8_t*, uint32_t) { return true; }

// Joins the pieces in the order they were written. The total is checked first, so a record that
// does not fit leaves the block untouched.
bool cKXDBPendingRecord::Place(uint8_t* address, uint32_t room)
{
    if (mTotal > room)
        return false;
    for (const std::vector<uint8_t>& piece : mPieces) {
        if (!piece.empty())
            std::memcpy(address, piece.data(), piece.size());
        address += piece.size();
    }
    return true;
}

uint8_t* cKXDBPendingRecord::GetStartAddress() { return nullptr; }

// ---- Segment ----

cKXDBSegmentMemory::cKXDBSegmentMemory(uint32_t compressionKind) : mKind(compressionKind)
{
    DestroyAs<cKXDBSegmentMemory>();
}

cKXDBSegmentMemory::~cKXDBSegmentMemory() { DropBlock(); }

// There is no location to bind to: a block comes into being through BeginWrite or Load, and this,
// Shutdown and OpenStorage answer false.
bool cKXDBSegmentMemory::Init(uint32_t, const cWQStringInterface&, bool) { return false; }

bool cKXDBSegmentMemory::Shutdown() { return false; }

// The instance part of the key last passed to BeginWrite or Load.
uint32_t cKXDBSegmentMemory::GetSegmentID() { return mKey.instance; }

// Lists committed records only; the writer and records still waiting for room are left out.
bool cKXDBSegmentMemory::GetRecordKeys(cKXResKeyList* sink)
{
    cKXLockGuard guard(this);
    for (const auto& [key, offset] : mDirectory)
        sink->AddKey(&key);
    return true;
}

bool cKXDBSegmentMemory::OpenStorage(bool, bool) { return false; }

// Turns a caller's record pointer into the interface pointer the segment's lists hold, so that the
// two can be compared. Null when the object does not offer that interface.
cKXDBMemoryRecordInterface* cKXDBSegmentMemory::MemoryInterface(cKXInterface* record)
{
    cKXDBMemoryRecordInterface* memory = nullptr;
    if (record == nullptr || !KXQuery(record, kKXIIDDBMemoryRecord, &memory))
        return nullptr;
    memory->Release();  // the segment's own reference keeps it alive
    return memory;
}

// Looks at every stage a key can be in: committed, being written in place, open, or closed and
// waiting. This keeps two records of one key from reaching the directory, where the later would
// replace the earlier.
bool cKXDBSegmentMemory::KeyInUse(const cKXResKey& key)
{
    if (mDirectory.count(key) != 0)
        return true;
    if (mWriter != nullptr && *mWriter->GetKey() == key)
        return true;
    for (const auto* list : {&mOpen, &mPending}) {
        for (cKXDBMemoryRecordInterface* record : *list) {
            if (*record->GetKey() == key)
                return true;
        }
    }
    return false;
}

bool cKXDBSegmentMemory::DoOpenRecord(const cKXResKey* key, cKXInterface** out)
{
    *out = nullptr;
    // Reading needs a loaded block. While one is being written even its committed records cannot
    // be opened, so growth has no reader's pointers to move.
    if (!mLoaded || mWriting || key == nullptr)
        return false;
    const auto found = mDirectory.find(*key);
    if (found == mDirectory.end())
        return false;
    auto* record = new cKXDBMemoryRecord(this, *key, mBuffer.get() + found->second, mCapacity - found->second, false);
    // This reference is the segment's own, dropped on close, on abort or with the block.
    record->AddRef();
    mOpen.push_back(record);
    *out = static_cast<cKXMainInterface*>(record);
    return true;
}

bool cKXDBSegmentMemory::DoCreateRecord(const cKXResKey* key, cKXInterface** out)
{
    *out = nullptr;
    if (!mLoaded || !mWriting || key == nullptr || KeyInUse(*key))
        return false;
    // Only one record can grow in place, since its end is the open end of the block. The first
    // takes that spot; those created while it is open gather their bytes in pieces.
    if (mWriter == nullptr) {
        mWriter = new cKXDBMemoryRecord(this, *key, mBuffer.get() + mUsed, mCapacity - mUsed, true);
        mWriter->AddRef();
        *out = static_cast<cKXMainInterface*>(mWriter);
    } else {
        auto* record = new cKXDBPendingRecord(*key);
        record->AddRef();
        mOpen.push_back(record);
        *out = static_cast<cKXMainInterface*>(record);
    }
    return true;
}

// No replacing of stored records: a key already in use is refused just as for a new record, and so
// is any key in a block opened for reading.
bool cKXDBSegmentMemory::DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out)
{
    return DoCreateRecord(key, out);
}

bool cKXDBSegmentMemory::DoCloseRecord(cKXInterface** record)
{
    if (!mLoaded || record == nullptr)
        return false;
    cKXDBMemoryRecordInterface* memory = MemoryInterface(*record);
    if (memory == nullptr)
        return false;
    if (mWriter != nullptr && memory == static_cast<cKXDBMemoryRecordInterface*>(mWriter)) {
        const bool ok = FlushWriter();
        if (ok)
            *record = nullptr;
        return ok;
    }
    const auto found = std::find(mOpen.begin(), mOpen.end(), memory);
    if (found == mOpen.end())
        return false;
    mOpen.erase(found);
    // A reader has nothing to commit, so closing it only drops the segment's reference.
    if (!mWriting) {
        memory->Release();
        *record = nullptr;
        return true;
    }
    mPending.push_back(memory);
    bool ok = true;
    // Waiting records can go in only when no writer is open, because the writer's uncommitted
    // bytes start at the used mark and would be overwritten. Closing the writer does not place
    // them either: they wait for the next such close or for Save.
    if (mWriter == nullptr)
        ok = FlushPending();
    *record = nullptr;
    return ok;
}

bool cKXDBSegmentMemory::DoAbortRecord(cKXInterface** record)
{
    if (!mLoaded || record == nullptr)
        return false;
    cKXDBMemoryRecordInterface* memory = MemoryInterface(*record);
    if (memory == nullptr)
        return false;
    // An aborted record never reached the directory, so its key can be used again at once.
    if (mWriter != nullptr && memory == static_cast<cKXDBMemoryRecordInterface*>(mWriter)) {
        // Its bytes past the used mark are simply not counted.
        mWriter->Release();
        mWriter = nullptr;
    } else {
        const auto found = std::find(mOpen.begin(), mOpen.end(), memory);
        if (found == mOpen.end())
            return false;
        mOpen.erase(found);
        memory->Release();
    }
    *record = nullptr;
    return true;
}

// Counts committed and closed records. One still open for writing does not exist yet here, though
// KeyInUse already blocks its key.
bool cKXDBSegmentMemory::DoRecordExists(const cKXResKey* key)
{
    if (key == nullptr)
        return false;
    if (mDirectory.count(*key) != 0)
        return true;
    for (cKXDBMemoryRecordInterface* record : mPending) {
        if (*record->GetKey() == *key)
            return true;
    }
    return false;
}

bool cKXDBSegmentMemory::DoDeleteRecord(const cKXResKey*) { return false; }

// ---- Block ----

bool cKXDBSegmentMemory::BeginWrite(const cKXResKey& key, uint32_t initialCapacity, uint32_t growthStep)
{
    cKXLockGuard guard(this);
    if (mLoaded)
        return false;
    // The block must at least hold its header, whatever capacity was asked for.
    const uint32_t capacity = std::max(initialCapacity, kKXMemoryBlockHeaderSize);
    // Allocated with malloc because GrowTo resizes it with realloc.
    auto* buffer = static_cast<uint8_t*>(std::malloc(capacity));
    if (buffer == nullptr)
        return false;
    std::memset(buffer, 0, kKXMemoryBlockHeaderSize);
    mBuffer.reset(buffer);
    mKey = key;
    mWriting = true;
    mCompressedSize = 0;
    mInitialCapacity = initialCapacity;
    mGrowthStep = growthStep;
    mCapacity = capacity;
    mWriter = nullptr;
    // Records start behind the header, which WriteDirectory fills in at the end.
    mUsed = kKXMemoryBlockHeaderSize;
    mLoaded = true;
    return true;
}

// Makes the block at least this large; a smaller or equal capacity changes nothing and succeeds.
// The size is 64-bit so that callers' sums cannot wrap before the limit is checked.
bool cKXDBSegmentMemory::GrowTo(uint64_t capacity)
{
    if (!mWriting)
        return false;
    if (capacity <= mCapacity)
        return true;
    if (capacity > kMaxBlockSize)
        return false;
    // On failure realloc leaves the old block valid and still owned by mBuffer, so nothing written
    // is lost.
    auto* grown = static_cast<uint8_t*>(std::realloc(mBuffer.get(), static_cast<size_t>(capacity)));
    if (grown == nullptr)
        return false;
    (void)mBuffer.release();
    // The old pointer had to be released first: realloc has already freed or reused it, and reset
    // would free it a second time.
    mBuffer.reset(grown);
    mCapacity = static_cast<uint32_t>(capacity);
    // The writer points into the block and must follow it, with its room counted from the used
    // mark.
    if (mWriter != nullptr)
        return mWriter->Rebase(mBuffer.get() + mUsed, mCapacity - mUsed);
    return true;
}

bool cKXDBSegmentMemory::GrowBy(uint32_t n)
{
    cKXLockGuard guard(this);
    uint64_t increment = n;
    // Rounds the shortfall up to whole growth steps, so that small writes do not each reallocate.
    // With a step of 4096, a shortfall of 10 adds 4096 and one of 5000 adds 8192; a step of 0 adds
    // exactly what is missing.
    if (mGrowthStep != 0)
        increment = (uint64_t{n} + mGrowthStep - 1) / mGrowthStep * mGrowthStep;
    return GrowTo(uint64_t{mCapacity} + increment);
}

// Commits the in-place record: its key gets the current used mark as offset, and the mark then
// moves past its bytes. With no writer open there is nothing to do, which counts as success.
bool cKXDBSegmentMemory::FlushWriter()
{
    if (mWriter == nullptr)
        return true;
    uint32_t size = 0;
    mWriter->GetSize(&size);
    const bool placed = mWriter->Place(mBuffer.get() + mUsed, mCapacity - mUsed);
    if (placed) {
        mDirectory[*mWriter->GetKey()] = mUsed;
        mUsed += size;
    }
    mWriter->Release();
    mWriter = nullptr;
    return placed;
}

// Places the waiting records one behind another at the used mark. The writer must be gone by now.
// All are released and the list emptied whatever happens, so records that could not be placed are
// lost and the answer is false.
bool cKXDBSegmentMemory::FlushPending()
{
    uint64_t sum = 0;
    for (cKXDBMemoryRecordInterface* record : mPending) {
        uint32_t size = 0;
        record->GetSize(&size);
        sum += size;
    }
    bool ok = true;
    // Grows once for the whole batch. With 100 bytes used, 5000 waiting, a capacity of 4096 and a
    // step of 4096, one step gives 8192, which holds the 5100 needed.
    if (mUsed + sum > mCapacity) {
        uint64_t capacity = mCapacity;
        if (mGrowthStep == 0)
            capacity = mUsed + sum;
        while (capacity < mUsed + sum)
            capacity += mGrowthStep;
        ok = GrowTo(capacity);
    }
    for (cKXDBMemoryRecordInterface* record : mPending) {
        uint32_t size = 0;
        record->GetSize(&size);
        if (ok && record->Place(mBuffer.get() + mUsed, mCapacity - mUsed)) {
            mDirectory[*record->GetKey()] = mUsed;
            mUsed += size;
        } else {
            // After one failure the rest are not placed either, only released.
            ok = false;
        }
        record->Release();
    }
    mPending.clear();
    return ok;
}

// Appends the table of keys and offsets behind the last record and fills the header with the entry
// count and the table's start. Must run after the last record is placed, since the used mark
// becomes the table's start.
bool cKXDBSegmentMemory::WriteDirectory()
{
    const uint64_t n = mDirectory.size();
    if (!GrowTo(mUsed + kKXMemoryDirectoryEntrySize * n))
        return false;
    // Fetched only after growing, which may have moved the block.
    uint8_t* buffer = mBuffer.get();
    KXStoreLE32(buffer, static_cast<uint32_t>(n));
    KXStoreLE32(buffer + 4, mUsed);
    uint8_t* entry = buffer + mUsed;
    uint32_t written = 0;
    for (const auto& [key, offset] : mDirectory) {
        // An empty record placed last starts at the table itself: kept.
        if (offset > mUsed)
            continue;
        KXStoreLE32(entry, key.type);
        KXStoreLE32(entry + 4, key.group);
        KXStoreLE32(entry + 8, key.instance);
        KXStoreLE32(entry + 12, offset);
        entry += kKXMemoryDirectoryEntrySize;
        ++written;
    }
    // Only entries inside the records' bytes were written.
    KXStoreLE32(buffer, written);
    // The mark now covers the table too, so CompressAndWrite packs header, records and table
    // together.
    mUsed += kKXMemoryDirectoryEntrySize * written;
    return true;
}

bool cKXDBSegmentMemory::CompressAndWrite(cKXDBRecord* record)
{
    std::vector<uint8_t> block;
    uint32_t compressed = 0;
    if (mKind == kKXMemoryKindLZ) {
        // Room for data that does not shrink, plus the length prefix: 9000 bytes used give 10000 +
        // 1000 + 4 = 11004.
        block.resize(uint64_t{mUsed} * 10 / 9 + 1000 + 4);
        mVersion = cWQString(kLZVersion);
        const uint32_t options = 1;
        const int32_t length = WQLZCompress(mBuffer.get(), static_cast<int32_t>(mUsed), block.data() + 4, &options);
        if (length <= 0)
            return false;
        // The stored size counts the 4-byte prefix, which itself holds that same total; Load skips
        // it before decoding.
        compressed = static_cast<uint32_t>(length) + 4;
        KXStoreLE32(block.data(), compressed);
    } else if (mKind == kKXMemoryKindCompressor) {
        cWQCompressor compressor;
        block.resize(compressor.GetMaxCompressedSize(mUsed));
        compressor.GetVersion(mVersion);
        if (!compressor.Compress(mBuffer.get(), mUsed, block.data(), &compressed) || compressed == 0)
            return false;
    } else {
        return false;
    }
    mCompressedSize = compressed;
    // Load reads these fields back in this order, so the two must change together.
    return record->WriteU32(mKind) && record->WriteString(mVersion) && record->WriteU32(compressed) &&
           record->WriteU32(mUsed) && record->Write(block.data(), compressed);
}

// Ends the block in either mode. One opened for reading is just dropped, and the record is not
// touched. A written one is dropped after packing, even when a step failed, so its contents cannot
// be saved a second time.
bool cKXDBSegmentMemory::Save(cKXDBRecord* record)
{
    cKXLockGuard guard(this);
    if (!mWriting) {
        DropBlock();
        return true;
    }
    // The writer goes first: its bytes already lie at the used mark, where the waiting records
    // would otherwise be copied.
    bool ok = mLoaded && FlushWriter();
    // Records the caller never closed are committed as well, with what was written so far.
    for (cKXDBMemoryRecordInterface* open : mOpen)
        mPending.push_back(open);
    mOpen.clear();
    // Called before ok is looked at, so the waiting records are released even when the writer
    // failed.
    ok = FlushPending() && ok;
    ok = ok && WriteDirectory() && record != nullptr && CompressAndWrite(record);
    DropBlock();
    return ok;
}

// Reads what CompressAndWrite stored, checking each size before relying on it. Refused while a
// block is held; on failure no block is held and another Load or BeginWrite may follow.
bool cKXDBSegmentMemory::Load(const cKXResKey& key, cKXDBRecord* record)
{
    cKXLockGuard guard(this);
    if (mLoaded || record == nullptr)
        return false;
    mKey = key;
    mWriting = false;
    mCapacity = 0;
    mUsed = 0;
    uint32_t kind = 0, compressed = 0, size = 0, left = 0;
    cWQString version;
    if (!record->ReadU32(&kind) || !record->ReadString(version) || !record->ReadU32(&compressed) ||
        !record->ReadU32(&size))
        return false;
    // Sizes against what the record holds and what the codecs can give,
    // before anything is allocated.
    if (!record->GetBytesLeft(&left) || compressed > left || size > kMaxBlockSize ||
        size < kKXMemoryBlockHeaderSize || size > WQLZMostDecodedSize(compressed))
        return false;
    if (kind != kKXMemoryKindLZ && kind != kKXMemoryKindCompressor)
        return false;
    std::vector<uint8_t> block(compressed);
    if (!record->Read(block.data(), compressed))
        return false;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (buffer == nullptr)
        return false;
    mBuffer.reset(buffer);
    bool ok;
    if (kind == kKXMemoryKindLZ) {
        // The test for 4 bytes comes first, as the subtraction would wrap for a shorter block.
        // Decoding must give exactly the stated size, or part of the buffer would stay unset.
        ok = compressed >= 4 && WQLZDecompress(block.data() + 4, compressed - 4, nullptr, buffer, size) == size;
    } else {
        cWQCompressor compressor;
        uint32_t produced = 0;
        ok = compressor.Decompress(block.data(), compressed, buffer, size, &produced) && produced == size;
    }
    if (ok) {
        const uint32_t n = KXLoadLE32(buffer);
        const uint32_t table = KXLoadLE32(buffer + 4);
        // The table must start behind the header and end within the block. The sum is 64-bit, so a
        // huge entry count cannot wrap round and pass.
        ok = table >= kKXMemoryBlockHeaderSize && uint64_t{table} + uint64_t{kKXMemoryDirectoryEntrySize} * n <= size;
        for (uint32_t i = 0; ok && i < n; ++i) {
            const uint8_t* entry = buffer + table + uint64_t{kKXMemoryDirectoryEntrySize} * i;
            const cKXResKey entryKey{KXLoadLE32(entry), KXLoadLE32(entry + 4), KXLoadLE32(entry + 8)};
            const uint32_t offset = KXLoadLE32(entry + 12);
            // An offset equal to the table's start is an empty record placed last; beyond it lies
            // no record, and the entry is skipped. If a key appears twice, the first entry stays.
            if (offset <= table)
                mDirectory.emplace(entryKey, offset);
        }
    }
    if (!ok) {
        mBuffer.reset();
        mDirectory.clear();
        return false;
    }
    mKind = kind;
    mVersion = version;
    mCompressedSize = compressed;
    mCapacity = size;
    mUsed = size;
    mLoaded = true;
    return true;
}

// Returns the segment to its empty state, after which BeginWrite and Load are possible again.
// Records point into the buffer, so the segment's references to them go before the buffer does.
void cKXDBSegmentMemory::DropBlock()
{
    if (mWriter != nullptr)
        mWriter->Release();
    mWriter = nullptr;
    for (auto* list : {&mOpen, &mPending}) {
        for (cKXDBMemoryRecordInterface* record : *list)
            record->Release();
        list->clear();
    }
    mDirectory.clear();
    mBuffer.reset();
    mCapacity = 0;
    mUsed = 0;
    mLoaded = false;
    mWriting = false;
}
