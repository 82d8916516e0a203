#pragma once
// Palette records (type 0x5E2): 768 bytes, 256 entries of red, green, blue.
// cKXPaletteResource holds them as 256 16-bit pixels of the display's
// format at the time of the load; cKXPaletteLoader reads and writes such
// records, and reads the same layout from the start of a plain file.

#include <cstdint>

#include "foundation/text/string_object.h"
#include "graphics/blend/palette.h"
#include "resources/resource.h"

inline constexpr uint32_t kKXResTypePalette = 0x000005E2;
inline constexpr KXCLSID kKXCLSIDPaletteLoader{0x000005E3};
inline constexpr KXIID kKXIIDPaletteFile{0x000005E1};  // cKXPaletteFileInterface*

inline constexpr uint32_t kKXPaletteEntries = 256;
inline constexpr uint32_t kKXPaletteRecordSize = 3 * kKXPaletteEntries;

// The palette part first, the resource part second; one reference count,
// the resource part's.
class cKXPaletteResource : public cKXPalette, public cKXResource {
public:
    // kKXIIDPalette gives the palette part; other ids as cKXResource.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    bool Reserved1() override { return false; }
    bool Reserved2(uint32_t) override { return false; }
};

class cKXPaletteFileInterface : public cKXInterface {
public:
    // A new palette with one reference for the caller; false and null when
    // the file does not hold 768 bytes.
    virtual bool LoadPaletteFile(const cWQStringInterface& path, cKXPalette** out) = 0;

protected:
    ~cKXPaletteFileInterface() = default;
};

class cKXPaletteLoader : public cKXResourceLoader, public cKXPaletteFileInterface {
public:
    // kKXIIDPaletteFile gives the palette-file interface; other ids as
    // cKXResourceLoader.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    bool CreateResourceObject(uint32_t type, KXIID iid, void** out) override;
    // 768 bytes into 256 pixels of the display's format; false without a
    // display system.
    bool DoReadResource(cKXResource* resource, cKXDBRecord* record) override;
    // Only 256 entries of 16 bits are written.
    bool DoWriteResource(cKXResource* resource, cKXDBRecord* record) override;
    bool LoadPaletteFile(const cWQStringInterface& path, cKXPalette** out) override;

    // The 768 bytes as 256 display pixels into palette.
    static bool FillPalette(cKXPalette* palette, const uint8_t* rgb);
};
