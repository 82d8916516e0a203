#pragma once
// cORBDBSegmentSprite: an indexed .DAT segment that also turns the game's
// sprite records (resources/sprite_record.h) into pictures. An image with
// group G and instance I is two records: the image record (type 0, G, I)
// and an 8-byte info record (type 1, G, I) of four u16 values.
//
// The sprite interface comes first, so the object's address is the sprite
// interface; the indexed file's tables keep their slot order, and their
// QueryInterface, AddRef, Release, Init and Shutdown are the sprite
// object's. Pictures are made in the display's 16-bit layout with magenta
// (255, 0, 255) of that layout as the colour key.

#include <cstdint>
#include <vector>

#include "graphics/buffer.h"
#include "graphics/rle_image_data.h"
#include "resources/db_segment_indexed_file.h"
#include "resources/sprite_record.h"

class cKXDisplaySystem;

inline constexpr KXIID kORBIIDDBSegmentSprite{0x0248AA4A};  // cORBDBSegmentSpriteInterface*

inline constexpr uint32_t kORBSpriteImageType = 0;
inline constexpr uint32_t kORBSpriteInfoType = 1;
inline constexpr uint32_t kORBSpriteInfoSize = 8;

// The image info of one sprite (shared with the sprite image manager).
struct cORBImageInfo {
    // Outstanding acquisitions of the buffer; 0 when filled from a record.
    uint32_t useCount = 0;
    uint32_t instance = 0;
    uint32_t group = 0;
    // Held with one reference while useCount is above 0.
    cKXBuffer* buffer = nullptr;
    uint16_t values[4] = {0, 0, 0, 0};
};

class cORBDBSegmentSpriteInterface : public cKXInterface {
public:
    // Takes the display's key colour and format, then the indexed file's Init.
    virtual bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) = 0;
    virtual bool Shutdown() = 0;
    // Decodes the image record of key into an existing buffer (its own width
    // and height govern). False only when the record cannot be read, or a
    // packed record meets a destination that is no sprite image; a record
    // of a kind it does not know decodes nothing and answers true.
    virtual bool ReadImage(cKXBuffer* destination, const cKXResKey* key) = 0;
    // A new picture of the image record of key, handed out with one
    // reference; null and false on failure, with everything made released.
    virtual bool AcquireBuffer(cKXBuffer** out, const cKXResKey* key) = 0;
    // The info record of key (use count 0, no buffer).
    virtual bool GetImageInfo(cORBImageInfo* out, const cKXResKey* key) = 0;

protected:
    ~cORBDBSegmentSpriteInterface() = default;
};

class cORBDBSegmentSprite : public cORBDBSegmentSpriteInterface, public cKXDBSegmentIndexedFile {
public:
    // Uses the framework's display system at Init.
    cORBDBSegmentSprite();
    // Uses the given display system (tests, tools without a framework).
    explicit cORBDBSegmentSprite(cKXDisplaySystem* display);

    // kORBIIDDBSegmentSprite gives the sprite interface; the rest as the
    // indexed file.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    bool Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal) override;
    bool Shutdown() override;
    bool ReadImage(cKXBuffer* destination, const cKXResKey* key) override;
    bool AcquireBuffer(cKXBuffer** out, const cKXResKey* key) override;
    bool GetImageInfo(cORBImageInfo* out, const cKXResKey* key) override;

    uint16_t GetKeyColor() const { return mKeyColor; }
    int16_t GetDisplayFormatCode() const { return mDisplayFormatCode; }
    cORBDBSegmentSpriteInterface* AsSpriteInterface() { return this; }

private:
    // The whole record of key into mRecord; false when it is missing or
    // cannot be read. The record is closed again before this returns.
    bool ReadRecord(const cKXResKey* key, uint32_t* size);
    // Decodes a raw payload into a destination it locks.
    void DecodeRaw(const cORBSpriteHeader& header, const uint8_t* payload, size_t size, cKXBuffer* destination);
    // A new run-length block of a packed payload, checked to be whole and of
    // the header's size; null on failure.
    cKXRLEImageData* Unpack(const cORBSpriteHeader& header, const uint8_t* payload, size_t size);

    cKXDisplaySystem* mDisplay = nullptr;  // not counted
    // The folder import's key words and settings and the writer's switches
    // (used by the sprite tools only).
    uint32_t mImportKey[2] = {0, 0};
    uint16_t mKeyColor = 0;
    int16_t mDisplayFormatCode = 0;
    uint32_t mImportSetting = 0xFFFFFFFF;
    bool mWriteBack = false;
    bool mPack = true;
    uint32_t mImportSetting2 = 0;
    // The record being decoded; kept between calls so reads of up to
    // kORBSpriteFixedReadSize bytes cost no allocation.
    std::vector<uint8_t> mRecord;
};
