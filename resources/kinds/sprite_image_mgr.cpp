/*
 * Finds sprite infos and pictures by group and instance, and counts the users of each picture.
 * Lookups go through the maps of the listed info files first, then through the segments, and an
 * info found in a segment is stored in the first file's map for next time. Acquiring loads the
 * picture into the record on demand, and the last release drops it while the record stays. Records
 * are built in pool storage, so they are destroyed by hand in FreeMap and not by the maps.
 */
#include "resources/kinds/sprite_image_mgr.h"

#include <algorithm>
#include <new>

#include "foundation/com/dir_manager.h"
#include "foundation/files/directory.h"
#include "foundation/com/service_accessors.h"
#include "resources/store/lock_guard.h"

cORBCitySpriteImageMgr::cORBCitySpriteImageMgr()
    : cSpriteMgrSystem(kORBCLSIDCitySpriteImageMgr, kORBCitySpriteImageMgrPriority)
{
}

// At exit everything goes, whether or not the manager was initialised.
cORBCitySpriteImageMgr::~cORBCitySpriteImageMgr() { ReleaseAll(); }

bool cORBCitySpriteImageMgr::QueryInterface(KXIID iid, void** out)
{
    if (iid == kORBIIDCitySpriteImageMgr) {
        *out = static_cast<cORBCitySpriteImageMgrInterface*>(this);
        AddRef();
        return true;
    }
    return cKXSystem::QueryInterface(iid, out);
}

bool cORBCitySpriteImageMgr::Init()
{
    if (mInitialised)
        return true;
    cKXLockGuard guard(&mLock);
    uint16_t key = 0;
    // Read before the manager counts as initialised; LoadBuffer stamps this colour on each picture
    // it loads, and no later call asks the source again.
    if (mKeyColorSource && mKeyColorSource(&key))
        mKeyColor = key;
    // The scan runs while mInitialised is still false, so AddSpriteFile only lists the paths and
    // ReadEmptyMaps then reads them all in one pass.
    ScanSpriteFolder();
    ReadEmptyMaps();
    mInitialised = true;
    return true;
}

void cORBCitySpriteImageMgr::ScanSpriteFolder()
{
    cWQString folder;
    if (cWQDirManagerInterface* dirs = KXGetDirectoryManager())
        folder = cWQString(dirs->GetDataDirectory());
    // The parts are joined as they stand, so the data directory has to end in a separator.
    folder = cWQString((std::string(folder.View()) + "Res\\Sprites").c_str());
    cWQDirectory directory(folder);
    const cWQString& path = directory.GetPath();
    cWQStringList names;
    directory.SetPattern(cWQString("*.SII"), false);
    if (directory.GetFiles(names)) {
        // Adding at the front reverses the order: if A.SII is listed before B.SII, B.SII is
        // searched first.
        for (const cWQString& name : names)
            AddSpriteFile(cWQString((std::string(path.View()) + std::string(name.View())).c_str()), true);
    }
    // Emptied so that no image-info name can be opened as a segment.
    names.clear();
    directory.SetPattern(cWQString("*.DAT"), false);
    if (directory.GetFiles(names)) {
        for (const cWQString& name : names)
            AddSegmentFile(cWQString((std::string(path.View()) + std::string(name.View())).c_str()), true);
    }
}

void cORBCitySpriteImageMgr::ReadEmptyMaps()
{
    for (FileEntry& entry : mFiles) {
        // Maps that already hold records are skipped, so adding a file later leaves the records
        // handed out earlier in place.
        if (entry.map.empty())
            cORBImageInfoFile::Read(entry.path, entry.map, mPool);  // a bad file keeps what it gave
    }
}

bool cORBCitySpriteImageMgr::AddSpriteFile(const cWQStringInterface& path, bool front)
{
    cWQString copy(path);
    for (const FileEntry& entry : mFiles) {
        if (entry.path.View() == copy.View())
            return false;
    }
    FileEntry entry{copy, {}};
    entry.map.reserve(100);
    if (front)
        mFiles.push_front(std::move(entry));
    else
        mFiles.push_back(std::move(entry));
    // Before Init the new entry waits with an empty map; afterwards it is read at once.
    if (mInitialised) {
        cKXLockGuard guard(&mLock);
        ReadEmptyMaps();
    }
    return false;
}

// Record pointers obtained from this file's map are dead after a successful call, whatever their
// use counts were.
bool cORBCitySpriteImageMgr::RemoveSpriteFile(const cWQStringInterface& path)
{
    cWQString copy(path);
    cKXLockGuard guard(&mLock);
    for (auto it = mFiles.begin(); it != mFiles.end(); ++it) {
        if (it->path.View() == copy.View()) {
            // Its records go back to the pool with their pictures released.
            FreeMap(it->map);
            mFiles.erase(it);
            return true;
        }
    }
    return false;
}

bool cORBCitySpriteImageMgr::AddSegment(cORBDBSegmentSprite* segment, bool front)
{
    // Duplicates are refused because ReleaseAll releases once per list entry, so a segment listed
    // twice would be released twice.
    if (segment == nullptr || std::find(mSegments.begin(), mSegments.end(), segment) != mSegments.end())
        return false;
    if (front)
        mSegments.insert(mSegments.begin(), segment);
    else
        mSegments.push_back(segment);
    return true;
}

bool cORBCitySpriteImageMgr::AddSegmentFile(const cWQStringInterface& path, bool front)
{
    cWQString copy(path);
    for (cORBDBSegmentSprite* segment : mSegments) {
        cWQString name;
        if (segment->GetFileName(name) && name.View() == copy.View())
            return false;
    }
    // The list takes over the reference that comes with the new segment, so there is no Release on
    // success. RemoveSegmentFile or ReleaseAll drops it later.
    auto* segment = new (std::nothrow) cORBDBSegmentSprite();
    if (segment == nullptr)
        return false;
    if (!segment->OpenExistingFile(copy)) {
        segment->Release();
        return false;
    }
    if (!AddSegment(segment, front)) {
        segment->Release();
        return false;
    }
    return true;
}

bool cORBCitySpriteImageMgr::RemoveSegment(cORBDBSegmentSprite* segment, bool destroy)
{
    // The pointer leaves the list before the release, so the list does not keep a pointer to a
    // segment that may be gone. Without destroy, the caller keeps the reference.
    mSegments.erase(std::remove(mSegments.begin(), mSegments.end(), segment), mSegments.end());
    if (destroy && segment != nullptr)
        segment->Release();
    return true;
}

bool cORBCitySpriteImageMgr::RemoveSegmentFile(const cWQStringInterface& path)
{
    cWQString copy(path);
    for (auto it = mSegments.begin(); it != mSegments.end(); ++it) {
        cWQString name;
        if ((*it)->GetFileName(name) && name.View() == copy.View()) {
            cORBDBSegmentSprite* segment = *it;
            mSegments.erase(it);
            segment->Release();
            return true;
        }
    }
    return false;
}

// The key must be absent from the first file's map: emplace keeps an existing entry, and the new
// record would then belong to no map. The callers insert only after a lookup has found nothing.
cORBImageInfo* cORBCitySpriteImageMgr::InsertRecord(uint32_t instance, uint32_t group)
{
    if (mFiles.empty())
        return nullptr;
    void* slot = mPool.Take();
    if (slot == nullptr)
        return nullptr;
    // The pool gives raw storage, so the record is constructed in place; FreeMap makes the
    // matching destructor call.
    auto* record = new (slot) cORBImageInfo;
    record->instance = instance;
    record->group = group;
    mFiles.front().map.emplace(cORBImageInfoKey{group, instance}, record);
    return record;
}

cORBImageInfo* cORBCitySpriteImageMgr::GetImageInfo(uint32_t instance, uint32_t group)
{
    // default_buffer_acquire and ReleaseBuffer come here with mLock already held, so the lock must
    // let the same thread enter again.
    cKXLockGuard guard(&mLock);
    const cORBImageInfoKey key{group, instance};
    for (FileEntry& entry : mFiles) {
        auto it = entry.map.find(key);
        if (it != entry.map.end())
            return it->second;
    }
    const cKXResKey infoKey{kORBSpriteInfoType, group, instance};
    for (cORBDBSegmentSprite* segment : mSegments) {
        cORBImageInfo answer;
        if (!segment->GetImageInfo(&answer, &infoKey))
            continue;
        // Without an image-info file there is no map to keep it in.
        cORBImageInfo* record = InsertRecord(instance, group);
        if (record != nullptr)
            std::copy(answer.values, answer.values + 4, record->values);
        // The first segment that answers ends the search, even when no record could be made and
        // the result is null.
        return record;
    }
    return nullptr;
}

cKXBuffer* cORBCitySpriteImageMgr::LoadBuffer(uint32_t instance, uint32_t group)
{
    const cKXResKey imageKey{kORBSpriteImageType, group, instance};
    for (cORBDBSegmentSprite* segment : mSegments) {
        cKXBuffer* buffer = nullptr;
        if (segment->AcquireBuffer(&buffer, &imageKey) && buffer != nullptr) {
            // The acquired reference passes to the caller, which stores it in the record until
            // ReleaseBuffer or FreeMap drops it.
            buffer->SetColorKey(mKeyColor);
            return buffer;
        }
    }
    return nullptr;
}

bool cORBCitySpriteImageMgr::default_buffer_acquire(uint32_t instance, uint32_t group, cORBImageInfo** out)
{
    cKXLockGuard guard(&mLock);
    cORBImageInfo* record = GetImageInfo(instance, group);
    if (record != nullptr) {
        // A record can exist without a picture: infos are read ahead of the pictures, and the last
        // ReleaseBuffer clears the pointer.
        if (record->buffer == nullptr) {
            record->buffer = LoadBuffer(instance, group);
            if (record->buffer == nullptr)
                return false;
        }
        ++record->useCount;
        *out = record;
        return true;
    }
    // No file or segment gave an info, so a new record is made and its values are derived from the
    // picture's size.
    record = InsertRecord(instance, group);
    if (record == nullptr)
        return false;
    record->buffer = LoadBuffer(instance, group);
    if (record->buffer == nullptr)
        return false;
    record->useCount = 1;
    const uint32_t width = record->buffer->GetWidth();
    const uint32_t height = record->buffer->GetHeight();
    // A picture of 33 by 20 gives 16, 19, 17 and 1. The third value is the remainder of the width,
    // so the first and third add up to 33 even for an odd width.
    record->values[0] = static_cast<uint16_t>(width / 2);
    record->values[1] = static_cast<uint16_t>(height - 1);
    record->values[2] = static_cast<uint16_t>(width - width / 2);
    record->values[3] = 1;
    *out = record;
    return true;
}

uint32_t cORBCitySpriteImageMgr::ReleaseBuffer(uint32_t instance, uint32_t group)
{
    cKXLockGuard guard(&mLock);
    cORBImageInfo* record = GetImageInfo(instance, group);
    // The zero test keeps the unsigned count from wrapping when a release has no matching
    // acquisition.
    if (record == nullptr || record->useCount == 0)
        return 0;
    if (--record->useCount == 0 && record->buffer != nullptr) {
        record->buffer->Release();
        record->buffer = nullptr;
    }
    return record->useCount;
}

// Pictures are released here regardless of the use count, so buffers borrowed through a record
// must no longer be in use.
void cORBCitySpriteImageMgr::FreeMap(cORBImageInfoMap& map)
{
    for (auto& [key, record] : map) {
        if (record->buffer != nullptr)
            record->buffer->Release();
        // The destructor runs before the storage returns to the pool, which may hand the slot out
        // again.
        record->~cORBImageInfo();
        mPool.GiveBack(record);
    }
    map.clear();
}

bool cORBCitySpriteImageMgr::ShutdownManager()
{
    if (!mInitialised)
        return true;
    cKXLockGuard guard(&mLock);
    // The file and segment lists are emptied too, so a later Init starts again from a fresh folder
    // scan.
    ReleaseAll();
    mInitialised = false;
    return true;
}

void cORBCitySpriteImageMgr::ReleaseAll()
{
    // The maps hold plain pointers, so each must be freed before the list is cleared, or the
    // records and pictures would be lost.
    for (FileEntry& entry : mFiles)
        FreeMap(entry.map);
    mFiles.clear();
    for (cORBDBSegmentSprite* segment : mSegments)
        segment->Release();
    mSegments.clear();
}
