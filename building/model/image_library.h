#pragma once
// The catalogue of the editor's part library: image entries (texture
// pictures, colour swatches, props) by name and by id, the palette entries
// of the prop lists, and the sheets of the .met and .plt files.
//
// Kinds of entries (the number also names the folder the loader scans):
//   0 ground, 1 roof, 2 wall paints; 3 colour swatches; 4 contemporary and
//   5 traditional details; 6 custom paints; 7 custom details; 8 to 15 props
//   (architecture, building decoration, plaza and street, yard objects,
//   flora, industrial, rooftops, vehicles); 16 custom props; 255 none.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "building/model/texture.h"
#include "foundation/text/string_object.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/rect.h"

class cKXDisplayInterface;
class cKXImageFile;
class cImageLibrary;

inline constexpr uint8_t kImageKindNone = 255;
inline constexpr uint8_t kImageKindSwatch = 3;
inline constexpr uint32_t kImageKindCount = 17;

// Entry flags.
inline constexpr uint32_t kImageFlagOpaque = 0x1;     // no transparent pixel
inline constexpr uint32_t kImageFlagKeyed = 0x2;      // 0xFFFF00FF is transparent (BMP files)
inline constexpr uint32_t kImageFlagTarga = 0x4;      // Targa files and colour swatches
inline constexpr uint32_t kImageFlagNotStored = 0x8;  // never written to files

// The colour key of 32-bit pictures: opaque magenta.
inline constexpr uint32_t kImageKeyColor = 0xFFFF00FF;

constexpr bool IsCustomImageKind(uint32_t kind) { return kind == 6 || kind == 7 || kind == 16; }
constexpr bool IsPropImageKind(uint32_t kind) { return kind >= 8 && kind <= 16; }
constexpr bool IsPaintImageKind(uint32_t kind) { return kind <= 2 || kind == 6; }

// One picture of the library. Owned by the library (or by whoever made it
// until AddImage takes it); not counted.
class cImageEntry {
public:
    // display gives the pixel layout of textures and makes GetImage's
    // buffers; null leaves every entry without texture.
    explicit cImageEntry(cKXDisplayInterface* display);
    ~cImageEntry();
    cImageEntry(const cImageEntry&) = delete;
    cImageEntry& operator=(const cImageEntry&) = delete;

    // Entries are not counted; these answer 1.
    uint32_t AddRef() { return 1; }
    uint32_t Release() { return 1; }

    // The texture with one added reference in out (null when not loaded).
    cTexture* GetTexture(cTexture** out);
    const cTexture* PeekTexture() const { return mTexture; }
    void ReleaseTexture() { SetTextureImage(nullptr); }
    bool IsCustomKind() const { return IsCustomImageKind(mKind); }
    bool IsPropKind() const { return IsPropImageKind(mKind); }

    // Builds the texture from a picture: size, id (CRC of the pixels), the
    // opaque box and flag bit 0, the 16-bit layout (4444 for partial
    // transparency, else the display's). A 16-bit picture is first widened
    // to 32 bits, its magenta key becoming 0xFFFF00FF and flag bit 1. Custom
    // kinds keep the picture. Null releases picture and texture.
    void SetTextureImage(cKXBuffer* picture);

    // A new buffer in the display's 16-bit layout holding the texture (from
    // its top-left pixel; rect gives only the size), keyed pixels and alpha
    // blended over background (0x00RRGGBB). Custom kinds answer their own
    // picture for background 0xFFFFFF. One reference for the caller; null on
    // any failure.
    cKXBuffer* GetImage(const cKXRect* rect, uint32_t background);

    cKXDisplayInterface* GetDisplay() const { return mDisplay; }

    cKXBuffer* mPicture = nullptr;  // one reference; custom kinds only
    cTexture* mTexture = nullptr;   // one reference
    uint8_t mKind = kImageKindNone;
    uint32_t mID = 0;
    uint32_t mFlags = 0;
    float mHeight = 0, mWidth = 0;
    float mInvHeight = 0, mInvWidth = 0;
    cKXRect mPictureRect{0, 0, 0, 0};
    cKXRect mSwatchRect{0, 0, 0, 0};
    cWQString mName;  // lower-case file name with extension, or a swatch name
    cWQString mPath;  // lower-case full path; empty for swatches and stored pictures
    cKXRect mOpaqueBox{0, 0, 0, 0};  // inclusive pixel coordinates

private:
    cKXDisplayInterface* mDisplay;  // not counted
};

// A prop of a .met list: its place on the sheet and three further pictures.
class cPaletteEntry {
public:
    cPaletteEntry() = default;
    cPaletteEntry(const cPaletteEntry&) = delete;
    cPaletteEntry& operator=(const cPaletteEntry&) = delete;

    uint32_t AddRef() { return ++mRefCount; }
    uint32_t Release();

    uint32_t mID = 0;  // id of the image entry of the same name, once linked
    cWQString mName;
    uint32_t mColumn = 0;  // 0 to 39
    uint32_t mRow = 0;     // 0 to 39
    uint32_t mLayer = 0;   // 0 to 19
    cWQString mPictureNames[3];
    uint32_t mPictureIDs[3] = {0, 0, 0};

private:
    ~cPaletteEntry() = default;
    uint32_t mRefCount = 0;
};

struct cSheetCell {
    uint8_t column = 0;
    uint8_t row = 0;
    cWQString pictureName;
};

// The layout of one .met or .plt file on the 16-pixel grid.
struct cSheet {
    cWQString name;  // the file's name without folder and extension
    int32_t height = 0;
    int32_t width = 0;
    std::vector<cSheetCell> cells;
};

struct cSheetGroup {
    cWQString name;
    std::vector<cSheet> sheets;  // sorted by name
};

struct cKindFile {
    uint32_t kind = 0;
    cWQString path;
};

class cImageLibrary {
public:
    // display: as for cImageEntry; the library's pictures are read through
    // its own image-file component on that display.
    explicit cImageLibrary(cKXDisplayInterface* display);
    ~cImageLibrary();
    cImageLibrary(const cImageLibrary&) = delete;
    cImageLibrary& operator=(const cImageLibrary&) = delete;

    // Lookups. By name the entry added last wins; names are byte-compared.
    bool FindImageByName(const cWQString& name, cImageEntry** out) const;
    bool FindImageByID(uint32_t id, cImageEntry** out) const;
    // Found palette entries come with one added reference.
    bool FindPaletteEntryByName(const cWQString& name, cPaletteEntry** out) const;
    bool FindPaletteEntryByID(uint32_t id, cPaletteEntry** out) const;
    using ImageCallback = void (*)(const cWQString& name, cImageLibrary* library, void* context);
    // Calls back for every entry of the kind in the order added; answers the count.
    uint32_t ForEachImageOfKind(uint32_t kind, ImageCallback callback, void* context);

    // Takes the entry when true; a refused entry stays the caller's.
    bool AddImage(cImageEntry* entry);
    // A new entry with these fields (a picture builds its texture, rectangles
    // are copied) through AddImage.
    bool CreateImage(const cWQString& name, uint32_t kind, const cWQString& path, uint32_t flags,
                     cKXBuffer* picture, const cKXRect* pictureRect, const cKXRect* swatchRect);
    // Adds one reference when no entry of the name is present. Always false.
    bool AddPaletteEntry(cPaletteEntry* entry);

    bool LoadImageByName(const cWQString& name);
    bool LinkPaletteEntry(const cWQString& name);
    bool PrepareImagesOfKind(uint32_t kind);

    // Drops the textures of the registered pictures that their files give
    // back when next needed; the entries and their ids stay.
    void ReleaseTextures();
    void Clear();

    // The part library's folders and sheet files.
    bool ScanFolder(uint32_t kind, const cWQString& folder);
    bool AddImageFile(uint32_t kind, const cWQString& path);
    void ReadPropSheets(uint32_t kind);
    void ReadLayoutSheets(uint32_t kind);
    void ReadPropSheet(uint32_t kind, const cWQString& path);
    void ReadLayoutSheet(uint32_t kind, const cWQString& path);
    // Sizes every sheet of the kind from its pictures' swatches as they are
    // now (reading the kind's layout sheets when it has none yet).
    void MeasureSheet(uint32_t kind);

    cKXDisplayInterface* GetDisplay() const { return mDisplay; }
    const std::vector<cImageEntry*>& GetImages() const { return mImages; }
    const std::vector<cPaletteEntry*>& GetPaletteEntries() const { return mPaletteEntries; }
    const std::vector<cKindFile>& GetLayoutFiles() const { return mLayoutFiles; }
    const std::vector<cKindFile>& GetPropFiles() const { return mPropFiles; }
    const cSheetGroup& GetGroup(uint32_t kind) const { return mGroups[kind]; }
    size_t GetImageIDCount() const { return mImagesByID.size(); }

private:
    void LoadImagePicture(const cWQString& name);
    void AddSheet(uint32_t kind, cSheet sheet);
    void MeasureLayoutSheet(cSheet& sheet) const;

    cKXDisplayInterface* mDisplay;  // not counted
    cKXImageFile* mImageFile = nullptr;  // one reference
    std::vector<cKindFile> mLayoutFiles;
    std::vector<cKindFile> mPropFiles;
    std::vector<cSheetGroup> mGroups;  // 255, one per kind 0 to 254
    std::map<uint32_t, cImageEntry*> mImagesByID;
    std::map<uint32_t, cPaletteEntry*> mPaletteByID;  // counted
    std::vector<cImageEntry*> mImages;
    std::vector<cPaletteEntry*> mPaletteEntries;  // counted
    // Name -> index of the last entry of that name in mImages (and in
    // mPaletteEntries): lookups from the end without a search.
    std::map<std::string, size_t> mImageIndex;
    std::map<std::string, size_t> mPaletteIndex;
};

// The sheet readers: both leave the sheet alone when the file is missing,
// unreadable or empty. The prop reader adds palette entries to the library.
void ParsePropSheetFile(cImageLibrary* library, cSheet* sheet, const cWQString& path);
void ParseLayoutSheetFile(cSheet* sheet, const cWQString& path);
// The 220 colour swatches of kind 3, named "color R,G,B".
void AddColourSwatches(cImageLibrary* library);
// Scans the seventeen folders under the data folder (ends with a
// backslash) into the library, with the swatches and the prop sheets.
void LoadPartLibrary(cImageLibrary* library, const cWQString& dataFolder);
