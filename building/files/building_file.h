#pragma once
// cBuildingFile: a building of the editor (".bld", ".bst", ".qvs"), an
// indexed .DAT segment whose building records share the group
// kBuildingRecordGroup. This class reads and writes the preview picture,
// the info record with its five property records, the custom textures with
// their pictures and palette entries, and the descriptions of rendered
// buildings, and enumerates records by type in key order.
//
// Info record: u8 plot size, u8 length and the first text, u8 length and the
// second text. Property records (type, instance for the building's own info
// instance 0x63FBE1CC; other info keys use their own instance):
//   0x644D7178 0xA44D71AA  u8 length and the third text
//   0x644D7179 0xA44D71AB  u32 number A
//   0xB9EC8F72 0x99EC9601  u32 number B (the language id)
//   0x99F88B9E 0xB9F88BD2  four flag bytes
//   0xDA6DC9A9 0x63FBE1CC  string registration code, u32 building id
// Description record (0x856CD19A, group and instance of its sprite set):
//   u8 plot size, sprite-set key (0x6300, group, instance), strings text 1,
//   2, 3 and registration code, u32 building id.

#include <cstdint>
#include <vector>

#include "building/files/building_info.h"
#include "building/files/sprite_segment_file.h"
#include "resources/store/res_key.h"

class cImageLibrary;
class cImageEntry;
class cPaletteEntry;

inline constexpr uint32_t kBuildingRecordGroup = 0xC3F8D4A9;

inline constexpr uint32_t kBuildingModelRecordType = 0xE3F87B0C;
inline constexpr uint32_t kCustomTextureRecordType = 0xE3F87B0D;
inline constexpr uint32_t kBuildingPreviewRecordType = 0xE3F87B0E;
inline constexpr uint32_t kBuildingInfoRecordType = 0xE3F87B0F;
inline constexpr uint32_t kCustomTextureImageRecordType = 0xE3F87B10;
inline constexpr uint32_t kCustomTextureDataRecordType = 0xFA662D17;
inline constexpr uint32_t kBuildingPropertyRecordType1 = 0x644D7178;
inline constexpr uint32_t kBuildingPropertyRecordType2 = 0x644D7179;
inline constexpr uint32_t kBuildingPropertyRecordType3 = 0xB9EC8F72;
inline constexpr uint32_t kBuildingPropertyRecordType4 = 0x99F88B9E;
inline constexpr uint32_t kBuildingPropertyRecordType5 = 0xDA6DC9A9;
inline constexpr uint32_t kBuildingDescriptionRecordType = 0x856CD19A;

inline constexpr uint32_t kBuildingModelInstance = 0xA3F8D615;
inline constexpr uint32_t kBuildingPreviewInstance = 0xE3F8D655;
inline constexpr uint32_t kBuildingInfoInstance = 0x63FBE1CC;

inline constexpr cKXResKey kBuildingInfoKey{kBuildingInfoRecordType, kBuildingRecordGroup, kBuildingInfoInstance};
inline constexpr cKXResKey kBuildingPreviewKey{kBuildingPreviewRecordType, kBuildingRecordGroup,
                                               kBuildingPreviewInstance};

// The version the writers put in front of custom-texture and palette-entry
// records; lower custom-texture versions are the old form.
inline constexpr uint8_t kCustomTextureVersion = 10;

class cBlockModel;

// Drops a " |%08lx" id ending from a stored texture name.
void StripIdSuffix(cWQString& name);

class cBuildingFile : public cSpriteSegmentFile {
public:
    using KeyCallback = void (*)(const cKXResKey* key, void* context);

    cBuildingFile() { DestroyAs<cBuildingFile>(); }
    explicit cBuildingFile(cKXDisplaySystem* display) : cSpriteSegmentFile(display) { DestroyAs<cBuildingFile>(); }

    // The model record (versions 4 to 8) into a new model with one
    // reference, wired to the file's image library; false, *out null, when
    // the record is missing, cut short before its texture list (a list cut
    // short leaves the rest of its slots empty), has a grid of side 0 and
    // height 0 (no block pool) or breaks the block pool's invariants. Needs
    // the image library.
    virtual bool ReadModel(const cKXResKey& key, cBlockModel** out);
    // Version 8, then the custom-texture records of the textures in use;
    // false when the model record cannot be written.
    virtual bool WriteModel(const cKXResKey& key, cBlockModel* model);
    virtual bool ReadPreview(const cKXResKey& key, cKXBuffer** out);
    virtual bool WritePreview(const cKXResKey& key, cKXBuffer* image);
    // A new entry with one reference and its picture; false, *out null,
    // when the record or its picture cannot be read. The flag is not used.
    virtual bool ReadCustomTexture(const cKXResKey& key, cImageEntry** out, uint8_t flag);
    // The version-10 record and its picture under (0xE3F87B10, group,
    // instance of key); false when either cannot be written.
    virtual bool WriteCustomTexture(const cKXResKey& key, cImageEntry* entry);
    // True when at least one of the six records could be read; what is
    // missing takes the defaults of the property records.
    virtual bool ReadInfo(const cKXResKey& key, cBuildingInfo* info);
    // True only when all six records were written.
    virtual bool WriteInfo(const cKXResKey& key, cBuildingInfo* info);
    // A new palette entry with one reference in *out in any case; true when
    // the record was read whole.
    virtual bool ReadPaletteEntry(const cKXResKey& key, cPaletteEntry** out);
    virtual bool WritePaletteEntry(const cKXResKey& key, cPaletteEntry* entry);
    // The description of a rendered building from the fields the model
    // copies from its info: plot size, three texts, registration code,
    // building id. True when it was written.
    virtual bool WriteDescription(uint32_t group, uint32_t instance, cBuildingInfo* model);
    // Each calls back for every record of its type, in key order; true.
    virtual bool ForEachModelRecord(KeyCallback callback, void* context);
    virtual bool ForEachPreviewRecord(KeyCallback callback, void* context);
    virtual bool ForEachCustomTextureRecord(KeyCallback callback, void* context);
    virtual bool ForEachInfoRecord(KeyCallback callback, void* context);
    virtual bool ForEachCustomTextureImageRecord(KeyCallback callback, void* context);
    virtual bool ForEachDescriptionRecord(KeyCallback callback, void* context);
    virtual bool ForEachPaletteEntryRecord(KeyCallback callback, void* context);
    // Gathers every record's key by type and reads each custom-texture
    // record once; keeps nothing.
    virtual void SortRecordKeys();

    ~cBuildingFile() = default;

    // Not counted; the caller keeps it alive while the file is in use.
    void SetImageLibrary(cImageLibrary* library) { mLibrary = library; }
    cImageLibrary* GetImageLibrary() const { return mLibrary; }
    // The sprite-set key a description record names; true when it could be
    // read.
    bool ReadDescriptionSetKey(const cKXResKey& key, cKXResKey* out);
    bool GetSetKeys(const cKXResKey& key, std::vector<cKXResKey>* infoKeys, std::vector<cKXResKey>* imageKeys)
    {
        return GetSpriteSetKeys(key, infoKeys, imageKeys);
    }

    // The key of property record n (1 to 5) of an info key.
    static cKXResKey PropertyKey(const cKXResKey& infoKey, int n);
    // ReadInfo, true only when the info record itself holds all its fields
    // (plot size and both texts); the property records may be missing.
    bool ReadWholeInfo(const cKXResKey& key, cBuildingInfo* info);

private:
    bool ForEachOfType(uint32_t type, KeyCallback callback, void* context);
    // ReadInfo; *whole (when given) tells whether the info record was there
    // with all its fields.
    bool ReadInfoRecords(const cKXResKey& key, cBuildingInfo* info, bool* whole);

    cImageLibrary* mLibrary = nullptr;
};
