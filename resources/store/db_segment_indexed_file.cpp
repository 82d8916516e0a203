#include "resources/store/db_segment_indexed_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "foundation/files/byte_order.h"
#include "foundation/com/dir_manager.h"
#include "foundation/text/locale_mgr.h"
#include "foundation/files/path.h"
#include "platform/fs/file_system.h"
#include "resources/store/db_segment_indexed_file_testing.h"
#include "resources/store/lock_guard.h"

namespace {

// Files are addressed through 32-bit signed seeks.
constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;
// Bytes moved per read and write when data is moved or copied.
constexpr uint32_t kCopyChunk = 0x100000;
// Index bytes read at a time when the index is loaded.
constexpr uint32_t kIndexChunk = 0x5000;

constexpr char kDataPlaceholder[] = "%DataDirectory%";
constexpr char kPluginPlaceholder[] = "%PluginDirectory%";
constexpr char kLanguagePlaceholder[] = "%Language%";

bool IsTerminator(const cKXResKey& key)
{
    return key.type == 0 && key.group == 0 && key.instance == 0;
}

void StoreEntry(uint8_t* p, const cKXResKey& key, uint32_t offset, uint32_t size)
{
    KXStoreLE32(p, key.group);
    KXStoreLE32(p + 4, key.instance);
    KXStoreLE32(p + 8, key.type);
    KXStoreLE32(p + 12, offset);
    KXStoreLE32(p + 16, size);
}

cKXResKey LoadEntryKey(const uint8_t* p)
{
    return cKXResKey{KXLoadLE32(p + 8), KXLoadLE32(p), KXLoadLE32(p + 4)};
}

// Copies [from, to) of source to the current position of target.
bool CopyRange(cWQFile& source, cWQFile& target, uint32_t from, uint32_t to, std::vector<uint8_t>& buffer)
{
    if (from >= to)
        return true;
    if (source.SeekTo(static_cast<int32_t>(from)) < 0)
        return false;
    for (uint32_t at = from; at < to;) {
        const uint32_t n = std::min(to - at, kCopyChunk);
        if (!source.Read(buffer.data(), n) || !target.Write(buffer.data(), n))
            return false;
        at += n;
    }
    return true;
}

struct IndexReadingHook {
    std::mutex lock;
    std::function<void()> hook;
    std::atomic<bool> set{false};
};

IndexReadingHook& ReadingHook()
{
    static IndexReadingHook hook;
    return hook;
}

// A copy is run: the hook may remove itself.
void RunIndexReadingHook()
{
    IndexReadingHook& hook = ReadingHook();
    if (!hook.set.load(std::memory_order_acquire))
        return;
    std::function<void()> run;
    {
        std::lock_guard<std::mutex> guard(hook.lock);
        run = hook.hook;
    }
    if (run)
        run();
}

}  // namespace

void KXSetIndexReadingHook(std::function<void()> hook)
{
    IndexReadingHook& state = ReadingHook();
    std::lock_guard<std::mutex> guard(state.lock);
    state.set.store(static_cast<bool>(hook), std::memory_order_release);
    state.hook = std::move(hook);
}

cKXDBSegmentIndexedFile::cKXDBSegmentIndexedFile() : mEmbeddedRecord(this, cKXResKey{})
{
    // The segment's own hold: the embedded record is never destroyed by a
    // Release of its users.
    mEmbeddedRecord.SetOwnedBySegment(true);
    mEmbeddedRecord.AddRef();
    DestroyAs<cKXDBSegmentIndexedFile>();
}

cKXDBSegmentIndexedFile::~cKXDBSegmentIndexedFile()
{
    // Records still out lose their segment; the segment's holds go.
    std::vector<cKXDBRecordStream*> records;
    records.swap(mHandedOut);
    mEmbeddedRecord.DetachFromSegment();
    for (cKXDBRecordStream* record : records) {
        if (record != &mEmbeddedRecord) {
            record->DetachFromSegment();
            record->Release();
        }
    }
}

void cKXDBSegmentIndexedFile::RecordDestroyed(cKXDBRecordStream* record)
{
    cKXLockGuard guard(this);
    const auto it = std::find(mHandedOut.begin(), mHandedOut.end(), record);
    if (it == mHandedOut.end())
        return;
    mHandedOut.erase(it);
    CloseFile();
}

uint32_t cKXDBSegmentIndexedFile::GetIndexAreaSize(uint32_t slotCount)
{
    const uint64_t size = uint64_t{slotCount / kKXIndexSlotsPerArea} * kKXIndexAreaStep + kKXIndexAreaStep + 4;
    return size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
}

bool cKXDBSegmentIndexedFile::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDDBFileSegment) {
        *out = static_cast<cKXDBFileSegment*>(this);
        AddRef();
        return true;
    }
    return cKXDBSegment::QueryInterface(iid, out);
}

uint32_t cKXDBSegmentIndexedFile::AddRef()
{
    return cKXDBSegment::AddRef();
}

uint32_t cKXDBSegmentIndexedFile::Release()
{
    return cKXDBSegment::Release();
}

// ---- Binding ----

void KXExpandSegmentPath(const cWQStringInterface& location, bool plainInDataFolder, cWQString& out)
{
    const std::string_view path = location.View();
    cWQDirManagerInterface* dirs = KXGetDirectoryManager();
    auto folder = [dirs](bool plugIn) -> std::string {
        if (dirs == nullptr)
            return {};
        const char* text = plugIn ? dirs->GetPlugInDirectory() : dirs->GetDataDirectory();
        return text != nullptr ? text : "";
    };
    std::string result;
    size_t at;
    if ((at = path.find(kDataPlaceholder)) != std::string_view::npos)
        result = folder(false).append(path.substr(at + sizeof kDataPlaceholder - 1));
    else if ((at = path.find(kPluginPlaceholder)) != std::string_view::npos)
        result = folder(true).append("PlugIn\\").append(path.substr(at + sizeof kPluginPlaceholder - 1));
    else
        result = (plainInDataFolder ? folder(false) : std::string()).append(path);
    if ((at = result.find(kLanguagePlaceholder)) != std::string::npos) {
        cWQString name;
        if (cWQLocaleMgr* locale = KXGetLocaleManager())
            locale->GetEnglishLanguageName(name, locale->GetLanguage());
        result.replace(at, sizeof kLanguagePlaceholder - 1, name.Std());
    }
    out = cWQString(result);
}

void cKXDBSegmentIndexedFile::ExpandPath(const cWQStringInterface& location, cWQString& out)
{
    KXExpandSegmentPath(location, true, out);
}

bool cKXDBSegmentIndexedFile::Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal)
{
    if (mBound)
        return true;
    mBound = true;
    while (mOpenCount > 0)
        CloseFile();
    mIndex.clear();
    mSlotCount = 0;
    mLowestData = UINT32_MAX;
    mIndexUnknown = false;
    mPendingCompact.reset();
    if (locationIsFinal)
        mPath = cWQString(location);
    else
        ExpandPath(location, mPath);
    mFile.SetPath(mPath);
    mSegmentID = segmentId;

    if (!mFile.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead)) {
        // Bound and empty; a file that is there but held by a writer is read
        // before anything is written to it.
        mIndexUnknown = WQFileExists(mPath);
        mKnownFileValid = false;
        return true;
    }
    const bool loaded = LoadIndex();
    mFile.Close();
    if (!loaded) {
        // Not ours to write into: stay unbound, so no record operation
        // touches the file.
        mIndex.clear();
        mSlotCount = 0;
        mBound = false;
    }
    return loaded;
}

bool cKXDBSegmentIndexedFile::LoadIndex()
{
    mIndex.clear();
    mSlotCount = 0;
    mLowestData = UINT32_MAX;
    // Noted before anything is read: a write from here on makes the file
    // another than the one the index is known to be of.
    mKnownFileValid = mFile.GetIdentity(&mKnownFile);
    if (mFile.SeekToBegin() != 0)
        return false;
    const uint32_t size = mFile.GetSize();
    if (size == 0xFFFFFFFF)
        return false;
    RunIndexReadingHook();
    if (size == 0)
        return true;
    uint8_t magic[4];
    if (!mFile.Read(magic, 4) || KXLoadLE32(magic) != kKXIndexedFileMagic)
        return false;
    // Only the magic: what creating and closing an empty segment leaves.
    if (size == 4)
        return true;

    std::vector<uint8_t> chunk(kIndexChunk);
    uint32_t at = 4;
    while (true) {
        if (size - at < kKXIndexEntrySize)
            return false;  // no terminator
        const uint32_t n = std::min(size - at, kIndexChunk) / kKXIndexEntrySize * kKXIndexEntrySize;
        if (!mFile.Read(chunk.data(), n))
            return false;
        for (uint32_t i = 0; i < n; i += kKXIndexEntrySize) {
            const uint8_t* p = chunk.data() + i;
            const cKXResKey key = LoadEntryKey(p);
            if (IsTerminator(key))
                return true;
            ++mSlotCount;
            const Location location{KXLoadLE32(p + 12), KXLoadLE32(p + 16)};
            if (location.offset == kKXDeletedEntryWord || location.size == kKXDeletedEntryWord)
                continue;
            // A key stored twice: the earlier entry stays.
            if (mIndex.emplace(key, location).second)
                mLowestData = std::min(mLowestData, location.offset);
        }
        at += n;
    }
}

bool cKXDBSegmentIndexedFile::Shutdown()
{
    if (!mBound)
        return true;
    CloseFile();
    if (mFile.IsOpen())
        mFile.Close();
    mFileWritable = false;
    mIndex.clear();
    mSlotCount = 0;
    mLowestData = UINT32_MAX;
    mPendingCompact.reset();
    mBound = false;
    return true;
}

uint32_t cKXDBSegmentIndexedFile::GetSegmentID()
{
    return mSegmentID;
}

bool cKXDBSegmentIndexedFile::GetRecordKeys(cKXResKeyList* sink)
{
    if (sink == nullptr)
        return false;
    for (const auto& [key, location] : mIndex)
        sink->AddKey(&key);
    return true;
}

bool cKXDBSegmentIndexedFile::OpenStorage(bool read, bool write)
{
    if (read && !write)
        return OpenExistingFile(mPath);
    if (write && !read)
        return CreateFile(mPath);
    return false;
}

bool cKXDBSegmentIndexedFile::GetFileName(cWQStringInterface& out)
{
    out.AssignString(mPath);
    return true;
}

bool cKXDBSegmentIndexedFile::OpenExistingFile(const cWQStringInterface& path)
{
    if (!mBound) {
        if (!WQFileExists(path) || !Init(0, path, true))
            return false;
    }
    return OpenFile(false);
}

bool cKXDBSegmentIndexedFile::CreateFile(const cWQStringInterface& path)
{
    // A file that is not an indexed file is never written into.
    if (!mBound && !Init(0, path, true))
        return false;
    return OpenFile(true);
}

bool cKXDBSegmentIndexedFile::CreateNewFile(const cWQStringInterface& path, bool* made)
{
    return CreateNew(path, made,
                     [this] { return mFile.Open(kWQFileRead | kWQFileWrite, kWQFileCreateNew, kWQFileShareRead); });
}

bool cKXDBSegmentIndexedFile::CreateNewFileIn(plat::HeldFolder folder, const cWQStringInterface& path,
                                              std::string_view name, bool* made)
{
    return CreateNew(path, made,
                     [&] { return mFile.OpenNewIn(folder, name, kWQFileRead | kWQFileWrite, kWQFileShareRead); });
}

template <class OpenNew>
bool cKXDBSegmentIndexedFile::CreateNew(const cWQStringInterface& path, bool* made, OpenNew&& openNew)
{
    if (made != nullptr)
        *made = false;
    if (mBound)
        return false;
    mPath = cWQString(path);
    mFile.SetPath(mPath);
    mSegmentID = 0;
    mIndex.clear();
    mSlotCount = 0;
    mLowestData = UINT32_MAX;
    mIndexUnknown = false;
    mPendingCompact.reset();
    mKnownFileValid = false;
    // Made here or not at all: a file another program put there meanwhile
    // is not this segment's.
    if (!openNew())
        return false;
    if (made != nullptr)
        *made = true;
    mBound = true;
    mFileWritable = true;
    mSlotVerified = false;
    if (!WriteMagic()) {
        mFile.Close();
        mFileWritable = false;
        mBound = false;
        return false;
    }
    ++mOpenCount;
    return true;
}

// ---- The file ----

bool cKXDBSegmentIndexedFile::WriteMagic()
{
    uint8_t magic[4];
    KXStoreLE32(magic, kKXIndexedFileMagic);
    return WriteAt(0, magic, 4);
}

bool cKXDBSegmentIndexedFile::OpenHandle(bool write)
{
    if (!write)
        return mFile.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead);
    return mFile.Open(kWQFileRead | kWQFileWrite, kWQFileOpenAlways, kWQFileShareRead);
}

bool cKXDBSegmentIndexedFile::OpenFile(bool write)
{
    if (!mBound)
        return false;
    if (mFile.IsOpen()) {
        if (write && !mFileWritable) {
            // Held for reading and now written: the same file again, for
            // reading and writing (reads seek for themselves).
            mFile.Close();
            if (!OpenHandle(true)) {
                OpenHandle(false);
                return false;
            }
            mFileWritable = true;
            mSlotVerified = false;
            if (!WriteMagic())
                return false;
        }
        ++mOpenCount;
        return true;
    }
    if (!OpenHandle(write))
        return false;
    mFileWritable = write;
    mSlotVerified = false;
    // A file that changed since this segment last had it open was written
    // by someone else, or is another file of the name: its index is read
    // again before it is used.
    plat::FileIdentity now;
    const bool known = mKnownFileValid && mFile.GetIdentity(&now) && now == mKnownFile;
    if (mIndexUnknown || !known) {
        if (!LoadIndex()) {
            mFile.Close();
            return false;
        }
        mIndexUnknown = false;
    }
    if (write && !WriteMagic()) {
        mFile.Close();
        return false;
    }
    ++mOpenCount;
    return true;
}

bool cKXDBSegmentIndexedFile::CloseFile()
{
    if (mOpenCount > 0 && --mOpenCount == 0) {
        // Written here, the file is as this segment left it. Only read, it is
        // still the one the index is of only when nobody wrote it meanwhile,
        // which the next open tells.
        if (mFileWritable)
            mKnownFileValid = mFile.GetIdentity(&mKnownFile);
        mFile.Close();
        mFileWritable = false;
    }
    return true;
}

bool cKXDBSegmentIndexedFile::WriteAt(uint32_t offset, const void* bytes, uint32_t size)
{
    if (uint64_t{offset} + size > kMaxFileSize || mFile.SeekTo(static_cast<int32_t>(offset)) < 0)
        return false;
    return mFile.Write(bytes, size);
}

bool cKXDBSegmentIndexedFile::ReadAt(uint32_t offset, void* bytes, uint32_t size)
{
    if (uint64_t{offset} + size > kMaxFileSize || mFile.SeekTo(static_cast<int32_t>(offset)) < 0)
        return false;
    return mFile.Read(bytes, size);
}

bool cKXDBSegmentIndexedFile::ReadRecordData(void* buffer, uint32_t size, uint32_t* position)
{
    const uint32_t at = *position;
    const uint64_t next = uint64_t{at} + size;
    *position = next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
    return ReadAt(at, buffer, size);
}

bool cKXDBSegmentIndexedFile::SkipRecordData(uint32_t count, uint32_t* position)
{
    const uint64_t next = uint64_t{*position} + count;
    if (next > kMaxFileSize || mFile.SeekTo(static_cast<int32_t>(next)) < 0)
        return false;
    *position = static_cast<uint32_t>(next);
    return true;
}

uint32_t cKXDBSegmentIndexedFile::GetRecordSize(const cKXResKey* key)
{
    if (key == nullptr)
        return 0;
    const auto it = mIndex.find(*key);
    return it != mIndex.end() ? it->second.size : 0;
}

void cKXDBSegmentIndexedFile::SetReuseRecordObject(bool reuse)
{
    mReuseRecordObject = reuse;
}

// ---- Records ----

cKXDBRecordStream* cKXDBSegmentIndexedFile::FindHandedOut(cKXInterface* record)
{
    for (cKXDBRecordStream* stream : mHandedOut) {
        if (stream->AsInterface() == record)
            return stream;
    }
    return nullptr;
}

void cKXDBSegmentIndexedFile::EndRecord(cKXDBRecordStream* record)
{
    mHandedOut.erase(std::find(mHandedOut.begin(), mHandedOut.end(), record));
    if (record == &mEmbeddedRecord)
        mEmbeddedInUse = false;
    else
        record->Release();
}

bool cKXDBSegmentIndexedFile::DoRecordExists(const cKXResKey* key)
{
    return key != nullptr && mIndex.count(*key) != 0;
}

bool cKXDBSegmentIndexedFile::DoOpenRecord(const cKXResKey* key, cKXInterface** out)
{
    if (key == nullptr || out == nullptr)
        return false;
    const auto it = mIndex.find(*key);
    if (it == mIndex.end())
        return false;
    if (!OpenFile(false))
        return false;
    cKXDBRecordStream* record;
    if (mReuseRecordObject && !mEmbeddedInUse) {
        record = &mEmbeddedRecord;
        record->Reopen(key, it->second.offset, it->second.size);
        mEmbeddedInUse = true;
    } else {
        record = new cKXDBRecordStream(this, *key, it->second.offset, it->second.size);
        record->AddRef();
    }
    mHandedOut.push_back(record);
    *out = record->AsInterface();
    return true;
}

bool cKXDBSegmentIndexedFile::DoCreateRecord(const cKXResKey* key, cKXInterface** out)
{
    if (key == nullptr || out == nullptr)
        return false;
    // Its entry would read as the terminator.
    if (IsTerminator(*key))
        return false;
    // A record already stored under the key stays readable until the new
    // one is committed, so an aborted replacement loses nothing.
    if (!OpenFile(true))
        return false;
    cKXDBRecordStream* record;
    if (mReuseRecordObject && !mEmbeddedInUse) {
        record = &mEmbeddedRecord;
        record->ResetForWriting(*key);
        mEmbeddedInUse = true;
    } else {
        record = new cKXDBRecordStream(this, *key);
        record->AddRef();
    }
    mHandedOut.push_back(record);
    *out = record->AsInterface();
    return true;
}

bool cKXDBSegmentIndexedFile::DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out)
{
    return DoCreateRecord(key, out);
}

bool cKXDBSegmentIndexedFile::DoCloseRecord(cKXInterface** record)
{
    if (record == nullptr)
        return false;
    cKXDBRecordStream* stream = FindHandedOut(*record);
    if (stream == nullptr)
        return false;
    const bool committed = !stream->IsWriting() || AddIndexEntry(stream);
    EndRecord(stream);
    CloseFile();
    if (mPendingCompact) {
        const Location gone = *mPendingCompact;
        mPendingCompact.reset();
        // Only a closed file is rewritten; otherwise the marked entry stays.
        // A failed rewrite leaves the file as it was, which is whole.
        if (mOpenCount == 0)
            Compact(gone);
    }
    return committed;
}

bool cKXDBSegmentIndexedFile::DoAbortRecord(cKXInterface** record)
{
    if (record == nullptr)
        return false;
    cKXDBRecordStream* stream = FindHandedOut(*record);
    if (stream == nullptr)
        return false;
    EndRecord(stream);
    CloseFile();
    return true;
}

// ---- Commit ----

bool cKXDBSegmentIndexedFile::AddIndexEntry(cKXDBRecordStream* record)
{
    if (record == nullptr || !mFileWritable)
        return false;
    const cKXResKey key = *record->GetKey();
    uint32_t size = 0;
    record->GetSize(&size);
    uint32_t fileSize = mFile.GetSize();
    if (fileSize == 0xFFFFFFFF)
        return false;
    // The next slot must hold the terminator; anything else means another
    // segment wrote to the file since its index was read. Once per open is
    // enough: while this segment holds the file for writing nobody else may.
    if (!mSlotVerified) {
        if (!NextSlotIsFree(fileSize) && (!LoadIndex() || !NextSlotIsFree(fileSize)))
            return false;
        mSlotVerified = true;
    }
    const uint32_t originalSize = fileSize;

    // Zero fill up to the index area, in one write.
    const uint32_t area = GetIndexAreaSize(mSlotCount);
    if (fileSize < area) {
        std::vector<uint8_t> zeros(area - fileSize);
        if (!WriteAt(fileSize, zeros.data(), static_cast<uint32_t>(zeros.size()))) {
            mFile.SeekTo(static_cast<int32_t>(originalSize));
            mFile.SetLength(static_cast<int32_t>(originalSize));
            return false;
        }
        fileSize = area;
    }
    if ((mSlotCount + 1) % kKXIndexSlotsPerArea == 0 && !GrowIndexArea(&fileSize))
        return false;

    // The entry and a new terminator must stay below every record's data.
    const uint32_t slotAt = 4 + mSlotCount * kKXIndexEntrySize;
    const uint32_t dataOffset = fileSize;
    if (uint64_t{slotAt} + 2 * kKXIndexEntrySize > std::min(mLowestData, dataOffset) ||
        uint64_t{dataOffset} + size > kMaxFileSize)
        return false;

    // Data first: an entry is written only once its bytes are in the file.
    bool written = mFile.SeekTo(static_cast<int32_t>(dataOffset)) >= 0 &&
                   record->ForEachPiece(
                       [](const void* block, uint32_t length, void* file) {
                           return static_cast<cWQFile*>(file)->Write(block, length);
                       },
                       &mFile);
    uint8_t entry[2 * kKXIndexEntrySize] = {};
    StoreEntry(entry, key, dataOffset, size);
    if (written && !WriteAt(slotAt, entry, sizeof entry)) {
        // Put the terminator back where it was.
        const uint8_t zeros[kKXIndexEntrySize] = {};
        WriteAt(slotAt, zeros, sizeof zeros);
        written = false;
    }
    if (!written) {
        mFile.SeekTo(static_cast<int32_t>(dataOffset));
        mFile.SetLength(static_cast<int32_t>(dataOffset));
        return false;
    }

    // A replaced record: its entry is marked now, its bytes go when the file
    // is next closed.
    const auto old = mIndex.find(key);
    if (old != mIndex.end()) {
        const Location gone = old->second;
        if (!MarkDeleted(key, gone)) {
            // Two live entries would bring the old record back on reload.
            uint8_t marks[kKXIndexEntrySize];
            std::memset(marks, 0xFF, sizeof marks);
            WriteAt(slotAt, marks, sizeof marks);
            ++mSlotCount;
            return false;
        }
        mIndex.erase(old);
        mPendingCompact = gone;
        RecomputeLowestData();
    }
    mIndex[key] = Location{dataOffset, size};
    mLowestData = std::min(mLowestData, dataOffset);
    ++mSlotCount;
    mFile.SeekTo(static_cast<int32_t>(dataOffset + size));
    return true;
}

bool cKXDBSegmentIndexedFile::NextSlotIsFree(uint32_t fileSize)
{
    const uint32_t slotAt = 4 + mSlotCount * kKXIndexEntrySize;
    if (fileSize <= slotAt)
        return true;  // zeros once the area is filled
    uint8_t entry[kKXIndexEntrySize];
    return ReadAt(slotAt, entry, sizeof entry) && IsTerminator(LoadEntryKey(entry));
}

std::vector<std::pair<cKXResKey, cKXDBSegmentIndexedFile::Location>>
cKXDBSegmentIndexedFile::EntriesInDataOrder() const
{
    std::vector<std::pair<cKXResKey, Location>> entries(mIndex.begin(), mIndex.end());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        if (a.second.offset != b.second.offset)
            return a.second.offset < b.second.offset;
        return KXResKeyLess(a.first, b.first);
    });
    return entries;
}

bool cKXDBSegmentIndexedFile::GrowIndexArea(uint32_t* fileSize)
{
    const uint32_t from = GetIndexAreaSize(mSlotCount);
    const uint32_t end = *fileSize;
    if (mLowestData < from || uint64_t{end} + kKXIndexAreaStep > kMaxFileSize)
        return false;
    const auto entries = EntriesInDataOrder();
    // The old index, to put back when a later step fails.
    std::vector<uint8_t> oldIndex(uint64_t{mSlotCount + 1} * kKXIndexEntrySize);
    if (!ReadAt(4, oldIndex.data(), static_cast<uint32_t>(oldIndex.size())))
        return false;

    // Move the data up, last chunk first, so no byte is overwritten before
    // it was copied.
    std::vector<uint8_t> buffer(std::min<uint32_t>(kCopyChunk, std::max<uint32_t>(end - from, 1)));
    uint32_t moved = end;  // [moved, end) already lies at +0x5000
    bool ok = true;
    while (moved > from) {
        const uint32_t n = std::min<uint32_t>(moved - from, static_cast<uint32_t>(buffer.size()));
        if (!ReadAt(moved - n, buffer.data(), n) || !WriteAt(moved - n + kKXIndexAreaStep, buffer.data(), n)) {
            ok = false;
            break;
        }
        moved -= n;
    }
    if (ok) {
        // The whole new index area in one write: the entries, a terminator,
        // and zeros over the stale bytes up to the moved data.
        std::vector<uint8_t> index(from + kKXIndexAreaStep - 4, 0);
        for (size_t i = 0; i < entries.size(); ++i)
            StoreEntry(index.data() + i * kKXIndexEntrySize, entries[i].first,
                       entries[i].second.offset + kKXIndexAreaStep, entries[i].second.size);
        ok = WriteAt(4, index.data(), static_cast<uint32_t>(index.size()));
    }
    if (!ok) {
        // Best effort back to the old layout: the moved bytes down again,
        // the old index, the old length.
        for (uint32_t at = moved; at < end;) {
            const uint32_t n = std::min<uint32_t>(end - at, static_cast<uint32_t>(buffer.size()));
            if (!ReadAt(at + kKXIndexAreaStep, buffer.data(), n) || !WriteAt(at, buffer.data(), n))
                break;
            at += n;
        }
        WriteAt(4, oldIndex.data(), static_cast<uint32_t>(oldIndex.size()));
        mFile.SeekTo(static_cast<int32_t>(end));
        mFile.SetLength(static_cast<int32_t>(end));
        return false;
    }
    for (auto& [key, location] : mIndex)
        location.offset += kKXIndexAreaStep;
    if (mLowestData != UINT32_MAX)
        mLowestData += kKXIndexAreaStep;
    mSlotCount = static_cast<uint32_t>(entries.size());
    *fileSize = end + kKXIndexAreaStep;
    return true;
}

// ---- Deletion ----

bool cKXDBSegmentIndexedFile::DoDeleteRecord(const cKXResKey* key)
{
    if (key == nullptr)
        return false;
    const auto it = mIndex.find(*key);
    if (it == mIndex.end())
        return false;
    const Location location = it->second;
    if (mOpenCount > 0) {
        // The slot stays in use, marked.
        if (!MarkDeleted(*key, location))
            return false;
        mIndex.erase(it);
        RecomputeLowestData();
        return true;
    }
    mIndex.erase(it);
    if (!Compact(location)) {
        mIndex.emplace(*key, location);
        RecomputeLowestData();
        return false;
    }
    return true;
}

bool cKXDBSegmentIndexedFile::MarkDeleted(const cKXResKey& key, const Location& location)
{
    std::vector<uint8_t> index(uint64_t{mSlotCount} * kKXIndexEntrySize);
    if (!index.empty() && !ReadAt(4, index.data(), static_cast<uint32_t>(index.size())))
        return false;
    for (uint32_t slot = 0; slot < mSlotCount; ++slot) {
        const uint8_t* p = index.data() + slot * kKXIndexEntrySize;
        if (LoadEntryKey(p) == key && KXLoadLE32(p + 12) == location.offset && KXLoadLE32(p + 16) == location.size) {
            uint8_t marks[kKXIndexEntrySize];
            std::memset(marks, 0xFF, sizeof marks);
            return WriteAt(4 + slot * kKXIndexEntrySize, marks, sizeof marks);
        }
    }
    return true;
}

bool cKXDBSegmentIndexedFile::IsFreeOfData(uint64_t from, uint64_t size) const
{
    for (const auto& [key, location] : mIndex) {
        if (location.size != 0 && location.offset < from + size && from < uint64_t{location.offset} + location.size)
            return false;
    }
    return true;
}

void cKXDBSegmentIndexedFile::RecomputeLowestData()
{
    mLowestData = UINT32_MAX;
    for (const auto& [key, location] : mIndex)
        mLowestData = std::min(mLowestData, location.offset);
}

bool cKXDBSegmentIndexedFile::Compact(const Location& gone)
{
    cWQFile source(mPath);
    if (!source.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead))
        return false;
    const uint32_t size = source.GetSize();
    const uint32_t area = GetIndexAreaSize(mSlotCount);
    if (size == 0xFFFFFFFF || mLowestData < area)
        return false;
    // Cut exactly the record's bytes, and only where nothing else lies.
    uint32_t cut = gone.size;
    if (gone.offset < area || uint64_t{gone.offset} + gone.size > size || !IsFreeOfData(gone.offset, gone.size))
        cut = 0;
    const uint32_t cutEnd = gone.offset + cut;

    auto entries = EntriesInDataOrder();
    for (auto& [key, location] : entries) {
        if (cut != 0 && location.offset >= cutEnd)
            location.offset -= cut;
    }
    const bool hasData = size > area && size - area > cut;
    std::vector<uint8_t> head(hasData ? area : 4 + (entries.size() + 1) * kKXIndexEntrySize, 0);
    KXStoreLE32(head.data(), kKXIndexedFileMagic);
    for (size_t i = 0; i < entries.size(); ++i)
        StoreEntry(head.data() + 4 + i * kKXIndexEntrySize, entries[i].first, entries[i].second.offset,
                   entries[i].second.size);

    // Beside the original, so the rename below replaces it in one step.
    cWQString folder;
    WQGetPathDirectory(mPath, folder);
    cWQString tempPath;
    if (!WQMakeTempFileNameIn(folder, tempPath))
        return false;
    bool ok;
    uint32_t newSize = 0;
    {
        cWQFile target(tempPath);
        std::vector<uint8_t> buffer(kCopyChunk);
        ok = target.Open(kWQFileRead | kWQFileWrite, kWQFileOpenExisting, 0) &&
             target.Write(head.data(), static_cast<uint32_t>(head.size()));
        if (ok && hasData) {
            const uint32_t before = cut != 0 ? gone.offset : size;
            ok = CopyRange(source, target, area, before, buffer) &&
                 (cut == 0 || CopyRange(source, target, cutEnd, size, buffer));
        }
        ok = ok && target.Flush();
        newSize = target.GetSize();
        target.Close();
    }
    source.Close();
    if (ok)
        ok = plat::MoveFileEx(tempPath.CStr(), mPath.CStr(), plat::kMoveReplaceExisting);
    if (!ok) {
        WQDeleteFile(tempPath);
        return false;
    }
    for (const auto& [key, location] : entries)
        mIndex[key] = location;
    mSlotCount = static_cast<uint32_t>(entries.size());
    // Another file now: its index is the one just written.
    mKnownFileValid = WQGetFileIdentity(mPath, &mKnownFile) && mKnownFile.size == newSize;
    RecomputeLowestData();
    return true;
}
