/*
 * Joins one indexed file and a set of compressed memory segments into a single segment. For
 * reading, OpenPackFile binds the file and checks its directory, then Load fills mPacks and
 * unpacks each entry; lookups try the inner file before the packs. For writing, CreatePackFile
 * binds the file, CreatePack and SelectPack steer where new records land, and nothing of a pack
 * reaches the file until Shutdown. mOpenRecords ties each record handed out to the segment that
 * made it, so that closing or aborting goes back to that segment.
 */
#include "resources/store/db_segment_packed.h"

#include <algorithm>

#include "resources/store/lock_guard.h"

namespace {

// Instance 0 belongs to the directory; CreatePack numbers its packs from 1 under the same type and
// group.
constexpr cKXResKey kDirectoryKey{kKXResTypePackedDirectory, kKXResTypePackedDirectory, 0};
// Three u32 words for each key, used to bound the directory's count by the bytes that are there.
constexpr uint32_t kStoredKeySize = 12;

bool ValidVersion(uint32_t version)
{
    return version == kKXMemoryKindLZ || version == kKXMemoryKindCompressor;
}

// Gives a borrowed pointer: the reference the query added is dropped at once, so the result must
// not be used after the handle is closed or aborted.
cKXDBRecord* RecordOf(cKXInterface* handle)
{
    cKXDBRecord* record = nullptr;
    if (handle == nullptr || !KXQuery(handle, kKXIIDDBRecord, &record))
        return nullptr;
    record->Release();  // the handle's reference keeps it
    return record;
}

}  // namespace

// A writable segment that was never shut down stores its packs and directory here. After an
// explicit Shutdown the inner file is gone and this call does nothing.
cKXDBSegmentPacked::~cKXDBSegmentPacked() { Shutdown(); }

bool cKXDBSegmentPacked::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDDBPackedFile) {
        *out = static_cast<cKXDBPackedFile*>(this);
        AddRef();
        return true;
    }
    return cKXDBSegment::QueryInterface(iid, out);
}

// Both base classes declare AddRef and Release; sending them to cKXDBSegment keeps one count for
// either interface pointer.
uint32_t cKXDBSegmentPacked::AddRef() { return cKXDBSegment::AddRef(); }

uint32_t cKXDBSegmentPacked::Release() { return cKXDBSegment::Release(); }

void cKXDBSegmentPacked::ReleaseInnerFile()
{
    // Shut down explicitly, because entries in mOpenRecords can hold further references and
    // dropping this one need not destroy the file object.
    if (mInner)
        mInner->Shutdown();
    mInner.Reset();
}

bool cKXDBSegmentPacked::Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal)
{
    cKXLockGuard guard(this);
    ReleaseInnerFile();
    cKXCounted<cKXDBSegmentIndexedFile> inner(new cKXDBSegmentIndexedFile());
    const bool ok = inner->Init(segmentId, location, locationIsFinal);
    // The new file is kept only once its Init has succeeded. The former one is already released by
    // then, so a failure leaves the segment unbound.
    if (ok) {
        mInner = inner;
        mWritable = false;
        mCurrentPack.Reset();
    } else {
        inner->Shutdown();
    }
    return ok;
}

bool cKXDBSegmentPacked::OpenPackFile(const cWQStringInterface& path)
{
    cKXLockGuard guard(this);
    const bool ok = Init(0, path, true);
    // Needed although Init clears the flag too: a failed Init leaves it as it was, and ReadVersion
    // answers true for a writable segment without reading anything.
    mWritable = false;
    if (!ReadVersion()) {
        ReleaseInnerFile();
        return false;
    }
    return ok;
}

bool cKXDBSegmentPacked::CreatePackFile(const cWQStringInterface& path)
{
    cKXLockGuard guard(this);
    const bool ok = Init(0, path, true);
    // Set after Init, which clears the flag when it succeeds.
    mWritable = true;
    return ok;
}

bool cKXDBSegmentPacked::OpenStorage(bool read, bool write)
{
    cKXLockGuard guard(this);
    if ((read && write) || !mInner)
        return false;
    // The path is copied out first, since both branches call Init, which releases the inner file
    // it came from.
    cWQString path;
    if (!mInner->GetFileName(path))
        return false;
    if (read)
        return OpenPackFile(path);
    if (write)
        return CreatePackFile(path);
    return false;
}

bool cKXDBSegmentPacked::GetFileName(cWQStringInterface& out)
{
    cKXLockGuard guard(this);
    return mInner && mInner->GetFileName(out);
}

uint32_t cKXDBSegmentPacked::GetVersion()
{
    cKXLockGuard guard(this);
    return mInner ? mVersion : 0;
}

uint32_t cKXDBSegmentPacked::GetSegmentID()
{
    cKXLockGuard guard(this);
    return mInner ? mInner->GetSegmentID() : 0;
}

bool cKXDBSegmentPacked::ReadDirectoryRecord(std::vector<cKXDBPackEntry>& packs)
{
    cKXInterface* handle = nullptr;
    if (!mInner->OpenRecord(&kDirectoryKey, &handle))
        return false;
    cKXDBRecord* record = RecordOf(handle);
    uint32_t version = 0, n = 0, left = 0;
    // The version is checked before the count is read, as it later becomes the compression kind
    // given to every loaded pack.
    bool ok = record != nullptr && record->ReadU32(&version) && ValidVersion(version) && record->ReadU32(&n);
    // The count against the record's bytes before any entry is made.
    if (ok && static_cast<int32_t>(n) > 0)
        ok = record->GetBytesLeft(&left) && n <= left / kStoredKeySize;
    for (uint32_t i = 0; ok && static_cast<int32_t>(n) > 0 && i < n; ++i) {
        cKXDBPackEntry entry;
        ok = record->ReadKey(&entry.key);
        if (ok)
            packs.push_back(std::move(entry));
    }
    if (ok) {
        // Set only after every key was read, so a directory that breaks off leaves the earlier
        // version in place.
        mVersion = version;
        return mInner->CloseRecord(&handle);
    }
    mInner->AbortRecord(&handle);
    return false;
}

bool cKXDBSegmentPacked::ReadVersion()
{
    // While writing there is no directory to read yet; Shutdown creates it.
    if (mWritable)
        return true;
    if (!mInner)
        return false;
    // The whole directory, as Load will read it: a file bound for reading
    // has one.
    std::vector<cKXDBPackEntry> packs;
    return ReadDirectoryRecord(packs);
}

bool cKXDBSegmentPacked::ReadDirectory()
{
    if (mWritable || !mInner)
        return false;
    // Entries already present are kept, so the keys are not appended a second time.
    if (!mPacks.empty())
        return true;
    return ReadDirectoryRecord(mPacks);
}

bool cKXDBSegmentPacked::LoadPack(cKXDBPackEntry& entry)
{
    // An entry whose pack is present is refused rather than loaded over, since records handed out
    // may still point into its block.
    if (mWritable || entry.pack || !mInner)
        return false;
    cKXInterface* handle = nullptr;
    if (!mInner->OpenRecord(&entry.key, &handle))
        return false;
    cKXDBRecord* record = RecordOf(handle);
    // mVersion must already hold the directory's value, which is why ReadDirectory runs before
    // LoadPacks.
    cKXCounted<cKXDBSegmentMemory> pack(new cKXDBSegmentMemory(mVersion));
    if (record != nullptr && pack->Load(entry.key, record) && mInner->CloseRecord(&handle)) {
        entry.pack = pack;
        return true;
    }
    // CloseRecord is given the handle's address and may have cleared it before failing, hence the
    // test.
    if (handle != nullptr)
        mInner->AbortRecord(&handle);
    return false;
}

bool cKXDBSegmentPacked::LoadPacks()
{
    if (mWritable || mPacks.empty())
        return false;
    bool ok = true;
    // LoadPack stands left of the && so that one bad pack does not keep the later ones from being
    // loaded.
    for (cKXDBPackEntry& entry : mPacks)
        ok = LoadPack(entry) && ok;
    return ok;
}

bool cKXDBSegmentPacked::Load()
{
    cKXLockGuard guard(this);
    return ReadDirectory() && LoadPacks();
}

bool cKXDBSegmentPacked::CreatePack(cKXResKey* out, uint32_t initialCapacity, uint32_t growthStep)
{
    cKXLockGuard guard(this);
    if (!mWritable || out == nullptr)
        return false;
    // The first pack gets instance 1, the next 2. The counter moves on only after success, so a
    // failed BeginWrite uses up no number.
    const cKXResKey key{kKXResTypePackedDirectory, kKXResTypePackedDirectory, mPackCounter + 1};
    cKXCounted<cKXDBSegmentMemory> pack(new cKXDBSegmentMemory(mVersion));
    if (!pack->BeginWrite(key, initialCapacity, growthStep))
        return false;
    mPacks.push_back(cKXDBPackEntry{pack, key});
    mCurrentPack = pack;
    *out = key;
    ++mPackCounter;
    return true;
}

bool cKXDBSegmentPacked::SelectPack(const cKXResKey* key)
{
    cKXLockGuard guard(this);
    if (!mWritable || mPacks.empty() || key == nullptr)
        return false;
    for (cKXDBPackEntry& entry : mPacks) {
        // Only a pack still in memory can take records; the key alone is not enough.
        if (entry.key == *key && entry.pack) {
            mCurrentPack = entry.pack;
            return true;
        }
    }
    // No loaded pack has the key: the current pack stays, and the caller
    // learns it.
    return false;
}

bool cKXDBSegmentPacked::SelectNoPack()
{
    cKXLockGuard guard(this);
    if (!mWritable || !mCurrentPack)
        return false;
    mCurrentPack.Reset();
    return true;
}

bool cKXDBSegmentPacked::DoOpenRecord(const cKXResKey* key, cKXInterface** out)
{
    cKXLockGuard guard(this);
    *out = nullptr;
    if (!mInner)
        return false;
    if (mInner->OpenRecord(key, out) && *out != nullptr) {
        // The entry counts a reference to the segment, which keeps the owner of the record's bytes
        // alive until EndRecord.
        mOpenRecords.push_back({*out, cKXCounted<cKXDBSegment>(mInner.Get())});
        return true;
    }
    for (cKXDBPackEntry& entry : mPacks) {
        if (entry.pack && entry.pack->OpenRecord(key, out) && *out != nullptr) {
            mOpenRecords.push_back({*out, cKXCounted<cKXDBSegment>(entry.pack.Get())});
            return true;
        }
    }
    *out = nullptr;
    return false;
}

bool cKXDBSegmentPacked::DoCreateRecord(const cKXResKey* key, cKXInterface** out)
{
    *out = nullptr;
    if (!mInner || !mWritable)
        return false;
    // Without a current pack the record is written straight into the inner file, uncompressed by
    // this class.
    cKXDBSegment* target = mCurrentPack ? static_cast<cKXDBSegment*>(mCurrentPack.Get()) : mInner.Get();
    if (!target->CreateRecord(key, out) || *out == nullptr) {
        *out = nullptr;
        return false;
    }
    mOpenRecords.push_back({*out, cKXCounted<cKXDBSegment>(target)});
    return true;
}

bool cKXDBSegmentPacked::DoOpenRecordForUpdate(const cKXResKey* key, cKXInterface** out)
{
    // No old contents are offered to the caller: an update writes the whole record anew.
    return DoCreateRecord(key, out);
}

bool cKXDBSegmentPacked::EndRecord(cKXInterface** record, bool close)
{
    cKXLockGuard guard(this);
    if (record == nullptr || *record == nullptr)
        return false;
    const auto found = std::find_if(mOpenRecords.begin(), mOpenRecords.end(),
                                    [record](const OpenRecordEntry& e) { return e.record == *record; });
    if (found == mOpenRecords.end() || !found->segment)
        return false;
    // Copied before the erase, which destroys the entry and its reference and invalidates the
    // iterator.
    cKXCounted<cKXDBSegment> segment = found->segment;
    // Removed before the outcome is known, so a record can be ended only once here, even when its
    // close fails.
    mOpenRecords.erase(found);
    // The owning segment's answer tells whether the bytes were kept.
    return close ? segment->CloseRecord(record) : segment->AbortRecord(record);
}

bool cKXDBSegmentPacked::DoCloseRecord(cKXInterface** record) { return EndRecord(record, true); }

bool cKXDBSegmentPacked::DoAbortRecord(cKXInterface** record) { return EndRecord(record, false); }

bool cKXDBSegmentPacked::DoRecordExists(const cKXResKey* key)
{
    cKXLockGuard guard(this);
    if (!mInner)
        return false;
    if (mInner->RecordExists(key))
        return true;
    for (cKXDBPackEntry& entry : mPacks) {
        if (entry.pack && entry.pack->RecordExists(key))
            return true;
    }
    return false;
}

bool cKXDBSegmentPacked::DoDeleteRecord(const cKXResKey*) { return false; }

bool cKXDBSegmentPacked::GetRecordKeys(cKXResKeyList* sink)
{
    cKXLockGuard guard(this);
    if (!mInner || sink == nullptr || !mInner->GetRecordKeys(sink))
        return false;
    bool ok = true;
    for (cKXDBPackEntry& entry : mPacks) {
        if (!entry.pack)
            continue;
        // Each pack fills its own list, which is then merged. A pack that fails makes the result
        // false, but the later packs are still asked.
        cKXResKeyList keys;
        ok = entry.pack->GetRecordKeys(&keys) && sink->AddKeys(&keys) && ok;
    }
    return ok;
}

bool cKXDBSegmentPacked::WriteDirectory(const std::vector<cKXResKey>& packs)
{
    if (!mWritable || !mInner)
        return false;
    cKXInterface* handle = nullptr;
    if (!mInner->CreateRecord(&kDirectoryKey, &handle))
        return false;
    cKXDBRecord* record = RecordOf(handle);
    // Same order as ReadDirectoryRecord expects: version, count, keys. Two packs give 4 + 4 + 2 *
    // 12 = 32 bytes.
    bool ok = record != nullptr && record->WriteU32(mVersion) &&
              record->WriteU32(static_cast<uint32_t>(packs.size()));
    for (size_t i = 0; ok && i < packs.size(); ++i)
        ok = record->WriteKey(&packs[i]);
    if (ok)
        return mInner->CloseRecord(&handle);
    mInner->AbortRecord(&handle);
    return false;
}

bool cKXDBSegmentPacked::SavePack(cKXDBPackEntry& entry)
{
    if (!mWritable || !entry.pack || !mInner)
        return false;
    // A pack being stored must not stay current, or DoCreateRecord could still direct records into
    // it.
    if (mCurrentPack.Get() == entry.pack.Get())
        mCurrentPack.Reset();
    cKXInterface* handle = nullptr;
    bool ok = mInner->CreateRecord(&entry.key, &handle);
    cKXDBRecord* record = ok ? RecordOf(handle) : nullptr;
    // The inner record is closed only if the pack was saved completely; otherwise it is aborted
    // and the key stays out of the directory.
    ok = record != nullptr && entry.pack->Save(record);
    if (ok)
        ok = mInner->CloseRecord(&handle);
    else if (handle != nullptr)
        mInner->AbortRecord(&handle);
    // Dropped on failure too: Save gives up the block either way, so there is nothing left to try
    // again with.
    entry.pack.Reset();
    return ok;
}

bool cKXDBSegmentPacked::SavePacks(std::vector<cKXResKey>* stored)
{
    // Records still open are kept as they stand.
    for (OpenRecordEntry& open : mOpenRecords) {
        // This has to come before the packs are saved, while each owning segment can still finish
        // its record. A local copy is passed because CloseRecord takes the pointer's address.
        cKXInterface* record = open.record;
        open.segment->CloseRecord(&record);
    }
    mOpenRecords.clear();
    bool ok = true;
    for (cKXDBPackEntry& entry : mPacks) {
        // If the second of three packs fails, stored holds the keys of the first and third and the
        // result is false.
        if (SavePack(entry))
            stored->push_back(entry.key);
        else
            ok = false;
    }
    mPacks.clear();
    return ok;
}

bool cKXDBSegmentPacked::Shutdown()
{
    cKXLockGuard guard(this);
    // Makes repeated calls harmless, including the one from the destructor.
    if (!mInner)
        return true;
    bool ok = true;
    if (mWritable) {
        // Packs first, the directory last: it never names a pack that was
        // not stored.
        std::vector<cKXResKey> stored;
        ok = SavePacks(&stored);
        // WriteDirectory comes first in the expression so that it runs even after a pack failed;
        // the packs that were stored remain reachable.
        ok = WriteDirectory(stored) && ok;
    } else {
        // Records open for reading have nothing to keep, so they are aborted before the packs they
        // read from are released.
        for (OpenRecordEntry& open : mOpenRecords) {
            cKXInterface* record = open.record;
            open.segment->AbortRecord(&record);
        }
        mOpenRecords.clear();
    }
    for (cKXDBPackEntry& entry : mPacks)
        entry.pack.Reset();
    mCurrentPack.Reset();
    ReleaseInnerFile();
    return ok;
}
