#pragma once
// cORBCitySpriteImageMgr: the game's sprite images by (group, instance).
// Image infos come from the ".SII" files of "Res\Sprites" (one map per
// file, searched in list order) or, failing those, from the info records
// of the sprite segments made from that folder's .DAT files; pictures are
// loaded on first acquisition and released when the last user gives them
// back. Records live in a fixed-size pool and are freed at Shutdown.

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "foundation/text/string_object.h"
#include "foundation/com/system.h"
#include "foundation/runtime/threads.h"
#include "resources/kinds/image_info_file.h"
#include "resources/resource_accessors.h"
#include "resources/kinds/sprite_segment.h"

inline constexpr KXSID kORBCLSIDCitySpriteImageMgr{0x64111139};
inline constexpr int32_t kORBCitySpriteImageMgrPriority = -3000000;

class cORBCitySpriteImageMgrInterface : public cKXInterface {
public:
    virtual bool IsInitialised() = 0;
    virtual bool Init() = 0;
    virtual bool Slot5() = 0;
    virtual bool Shutdown() = 0;
    // Always false (the entry is added unless its path is listed).
    virtual bool AddSpriteFile(const cWQStringInterface& path, bool front) = 0;
    virtual bool RemoveSpriteFile(const cWQStringInterface& path) = 0;
    // The list takes no reference; false when the segment is listed.
    virtual bool AddSegment(cORBDBSegmentSprite* segment, bool front) = 0;
    virtual bool AddSegmentFile(const cWQStringInterface& path, bool front) = 0;
    virtual bool RemoveSegment(cORBDBSegmentSprite* segment, bool destroy) = 0;
    virtual bool RemoveSegmentFile(const cWQStringInterface& path) = 0;
    virtual cORBImageInfo* GetImageInfo(uint32_t instance, uint32_t group) = 0;
    // Loads the picture when needed and counts one more user; out's buffer
    // field holds it.
    virtual bool default_buffer_acquire(uint32_t instance, uint32_t group, cORBImageInfo** out) = 0;
    // One user less; the remaining count (0 for an image never acquired).
    virtual uint32_t ReleaseBuffer(uint32_t instance, uint32_t group) = 0;

protected:
    ~cORBCitySpriteImageMgrInterface() = default;
};

namespace orb_detail {
// Keeps the manager's Shutdown (slot 6) apart from the system part's,
// which does nothing.
class cSpriteMgrSlots : public cORBCitySpriteImageMgrInterface {
public:
    bool Shutdown() final { return ShutdownManager(); }

protected:
    ~cSpriteMgrSlots() = default;
    virtual bool ShutdownManager() = 0;
};
class cSpriteMgrSystem : public cKXSystem {
public:
    using cKXSystem::cKXSystem;
    bool Shutdown() final { return true; }
};
}  // namespace orb_detail

class cORBCitySpriteImageMgr : public orb_detail::cSpriteMgrSlots, public orb_detail::cSpriteMgrSystem {
public:
    // Gives the colour the loaded pictures get as their key; false when
    // there is none (the key stays 0, as it does without a source). Whoever
    // registers the manager gives it the window style's colour 0 as a
    // native pixel (KXStyleKeyColor of the window system): this library
    // lies below the window system and does not reach up to it.
    using KeyColorSource = std::function<bool(uint16_t* out)>;

    cORBCitySpriteImageMgr();
    ~cORBCitySpriteImageMgr() override;

    void SetKeyColorSource(KeyColorSource source) { mKeyColorSource = std::move(source); }
    uint16_t GetKeyColor() const { return mKeyColor; }

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    // Counts down only: the manager is a static object.
    uint32_t Release() override { return KXStaticRelease(); }

    bool IsInitialised() override { return mInitialised; }
    bool Init() override;
    bool Slot5() override { return true; }
    bool AddSpriteFile(const cWQStringInterface& path, bool front) override;
    bool RemoveSpriteFile(const cWQStringInterface& path) override;
    bool AddSegment(cORBDBSegmentSprite* segment, bool front) override;
    bool AddSegmentFile(const cWQStringInterface& path, bool front) override;
    bool RemoveSegment(cORBDBSegmentSprite* segment, bool destroy) override;
    bool RemoveSegmentFile(const cWQStringInterface& path) override;
    cORBImageInfo* GetImageInfo(uint32_t instance, uint32_t group) override;
    bool default_buffer_acquire(uint32_t instance, uint32_t group, cORBImageInfo** out) override;
    uint32_t ReleaseBuffer(uint32_t instance, uint32_t group) override;

    size_t SpriteFileCount() const { return mFiles.size(); }
    size_t SegmentCount() const { return mSegments.size(); }

protected:
    bool ShutdownManager() override;

private:
    struct FileEntry {
        cWQString path;
        cORBImageInfoMap map;
    };

    void ScanSpriteFolder();
    void ReadEmptyMaps();
    // A new record in the first file's map; null (the image is absent)
    // when no image-info file is listed.
    cORBImageInfo* InsertRecord(uint32_t instance, uint32_t group);
    cKXBuffer* LoadBuffer(uint32_t instance, uint32_t group);
    // Releases the pictures and returns the records to the pool.
    void FreeMap(cORBImageInfoMap& map);
    void ReleaseAll();

    bool mInitialised = false;
    cWQCriticalSection mLock;
    std::list<FileEntry> mFiles;
    std::vector<cORBDBSegmentSprite*> mSegments;  // not counted
    uint16_t mKeyColor = 0;
    KeyColorSource mKeyColorSource;
    cORBImageInfoPool mPool{sizeof(cORBImageInfo)};
};
