#pragma once
// cORBDBSegmentSprite: an indexed .DAT segment that also turns the game's
// sprite records (resources/kinds/sprite_record.h) into pictures. An image with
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

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "graphics/buffers/buffer.h"
#include "graphics/sprites/rle_image_data.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/kinds/sprite_record.h"

class cKXDisplaySystem;
class cKXDBSegment;

// A new object of the framework's class library; false (out null) when
// there is no library or it cannot make one.
template <class T>
bool ORBMakeObject(KXCLSID clsid, KXIID iid, T** out)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    *out = nullptr;
    return library != nullptr && library->GetClassObject(clsid, iid, reinterpret_cast<void**>(out)) &&
           *out != nullptr;
}

// The format code of a buffer's pixels.
inline uint32_t ORBFormatCodeOf(cKXBuffer* buffer)
{
    cKXPixelFormat format;
    buffer->GetPixelFormatOut(&format);
    return format.code;
}

// What the sprite writer stored, by kind: bytes stored (header and payload
// not counted, only the payload), bytes the pixels take unencoded, records.
struct cORBSpriteWriterSums {
    uint64_t stored = 0;
    uint64_t unencoded = 0;
    uint64_t records = 0;
};

// Kinds 1, 2, 4, 8, 0x10, 0x80, 0x100, then the 0x8000 and 0xC000 families;
// the packed and 8-bit kinds count in the totals only.
inline constexpr size_t kORBSpriteWriterKindSlots = 9;

struct cORBSpriteWriterStats {
    cORBSpriteWriterSums kinds[kORBSpriteWriterKindSlots];
    cORBSpriteWriterSums total;
};

// The slot of a kind in cORBSpriteWriterStats::kinds; -1 for none.
int ORBSpriteWriterKindSlot(uint32_t kind);

// Raw kinds only the writer produces: the LZ-packed 16-bit rows, and an
// LZ-packed palette (u8 count n, n u16 pixels) followed by an index byte a
// pixel. The decoding dispatch does not read them.
inline constexpr uint32_t kORBSpriteKindPacked16 = 0x8000;
inline constexpr uint32_t kORBSpriteKindPackedPalette = 0xC000;
// The 8-bit kind as the writer stores it.
inline constexpr uint32_t kORBSpriteKind8BitPacked = kORBSpriteKind8Bit | kORBSpriteKindPacked;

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
    // Takes the display's key colour and format, then the indexed file's
    // CreateNewFile: a file made here or none.
    bool CreateNewFile(const cWQStringInterface& path, bool* made);
    // The same for the file of that name in a held folder.
    bool CreateNewFileIn(plat::HeldFolder folder, const cWQStringInterface& path, std::string_view name, bool* made);
    bool Shutdown() override;
    bool ReadImage(cKXBuffer* destination, const cKXResKey* key) override;
    bool AcquireBuffer(cKXBuffer** out, const cKXResKey* key) override;
    bool GetImageInfo(cORBImageInfo* out, const cKXResKey* key) override;

    uint16_t GetKeyColor() const { return mKeyColor; }
    int16_t GetDisplayFormatCode() const { return mDisplayFormatCode; }
    cORBDBSegmentSpriteInterface* AsSpriteInterface() { return this; }

    // The sprite writer (resources/kinds/sprite_tools.cpp).
    //
    // Stores source as the image record of key in target: header, then the
    // payload BuildEncoding chooses. Takes over the caller's reference to
    // source and releases it on every path. Without eightBit the source
    // must be 16-bit, with it 8-bit. targetCode: the layout unpacked pixels
    // are stored in, 1 for the source's own. True when the record was
    // stored.
    bool WriteImage(cKXBuffer* source, cKXDBSegment* target, const cKXResKey* key, uint32_t targetCode,
                    bool eightBit);
    // The payload and kind of source: the 8-bit kind with eightBit, the
    // packed sprite block when pack is set, else the smallest of the packed
    // rows, the packed palette and the plain rows. *storedCode is the format
    // code of what the payload holds. Counts the result in the statistics.
    bool BuildEncoding(cKXBuffer* source, std::vector<uint8_t>& payload, uint32_t* kind, uint32_t targetCode,
                       bool eightBit, uint32_t* storedCode);

    // Puts every record through ORBCheckSpriteHeader. A record that fails
    // makes the answer false and the scan goes on (counted in *damaged when
    // given); one of more than 1,000,000 bytes or one that cannot be read
    // ends the scan with false.
    bool ScanAllRecords(uint32_t* damaged = nullptr);
    // Reads the 16 header bytes of every record; false at the first record
    // that cannot give them.
    bool ReadAllHeaders();

    // Builds a sprite .DAT at outputPath (replacing one there) from every
    // "*.bmp" below folder; see sprite_tools.h for the naming rules. True
    // when every picture and info record was stored.
    bool ImportFolder(const cWQStringInterface& folder, const cWQStringInterface& outputPath);

    void SetWriteBack(bool on) { mWriteBack = on; }
    void SetPack(bool on) { mPack = on; }
    bool GetWriteBack() const { return mWriteBack; }
    bool GetPack() const { return mPack; }
    // The group the folder import stores its records under.
    void SetImportGroup(uint32_t group) { mImportKey[0] = group; }
    const cORBSpriteWriterStats& GetWriterStats() const { return mStats; }

private:
    void TakeDisplayFormat();
    // The whole record of key into mRecord; false when it is missing or
    // cannot be read. The record is closed again before this returns.
    bool ReadRecord(const cKXResKey* key, uint32_t* size);
    // Decodes a raw payload into a destination it locks; false when it
    // wrote nothing (a kind the dispatch has no case for, a refused lock,
    // data that does not fit the destination).
    bool DecodeRaw(const cORBSpriteHeader& header, const uint8_t* payload, size_t size, cKXBuffer* destination);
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
    cORBSpriteWriterStats mStats;
    // The record being decoded; kept between calls so reads of up to
    // kORBSpriteFixedReadSize bytes cost no allocation.
    std::vector<uint8_t> mRecord;
};
