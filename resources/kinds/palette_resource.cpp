/*
 * Converts palettes between 768 bytes of colour triples and 256 16-bit pixels in the display's
 * format. The loader creates the resource objects, fills them from records or plain files through
 * FillPalette, and turns the pixels back into bytes for writing. Both directions need the display
 * system, so it must exist before a palette is read or written.
 */
#include "resources/kinds/palette_resource.h"

#include "foundation/files/file.h"
#include "foundation/com/service_accessors.h"
#include "graphics/display/display_system.h"
#include "resources/store/db_record.h"

// ---- Resource ----

bool cKXPaletteResource::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDPalette) {
        *out = static_cast<cKXPalette*>(this);
        AddRef();
        return true;
    }
    return cKXResource::QueryInterface(iid, out);
}

uint32_t cKXPaletteResource::AddRef() { return cKXResource::AddRef(); }

uint32_t cKXPaletteResource::Release() { return cKXResource::Release(); }

// ---- Loader ----

bool cKXPaletteLoader::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDPaletteFile) {
        *out = static_cast<cKXPaletteFileInterface*>(this);
        AddRef();
        return true;
    }
    return cKXResourceLoader::QueryInterface(iid, out);
}

uint32_t cKXPaletteLoader::AddRef() { return cKXResourceLoader::AddRef(); }

uint32_t cKXPaletteLoader::Release() { return cKXResourceLoader::Release(); }

bool cKXPaletteLoader::CreateResourceObject(uint32_t type, KXIID iid, void** out)
{
    if (type != kKXResTypePalette)
        return false;
    auto* resource = new cKXPaletteResource;
    // Holds the object during the query. The Release below then frees it if the id was refused, or
    // leaves the caller's reference as the only one.
    resource->AddRef();
    const bool ok = resource->QueryInterface(iid, out);
    resource->Release();
    return ok;
}

bool cKXPaletteLoader::FillPalette(cKXPalette* palette, const uint8_t* rgb)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    // The display is checked before Alloc, so without one the palette keeps its contents.
    if (display == nullptr || !palette->Alloc(kKXPaletteEntries, 16))
        return false;
    for (uint32_t i = 0; i < kKXPaletteEntries; ++i) {
        // Entry i starts at byte 3 * i: entry 2 takes bytes 6, 7 and 8.
        const uint8_t* c = rgb + 3 * i;
        const uint32_t pixel = display->RGBToPixel(c[0], c[1], c[2]) & 0xFFFF;
        palette->SetEntry(static_cast<int32_t>(i), &pixel);
    }
    return true;
}

bool cKXPaletteLoader::DoReadResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXPalette* palette = nullptr;
    if (!KXQuery(resource, kKXIIDPalette, &palette))
        return false;
    uint8_t rgb[kKXPaletteRecordSize];
    const bool ok = record->ReadU8Array(rgb, kKXPaletteRecordSize) && FillPalette(palette, rgb);
    palette->Release();
    return ok;
}

bool cKXPaletteLoader::DoWriteResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXPalette* palette = nullptr;
    if (!KXQuery(resource, kKXIIDPalette, &palette))
        return false;
    cKXDisplayInterface* display = KXGetDisplaySystem();
    // This flag also gates the loop, so a palette of another size or depth is never read entry by
    // entry.
    bool ok = display != nullptr && palette->GetCount() == static_cast<int32_t>(kKXPaletteEntries) &&
              palette->GetBits() == 16;
    uint8_t rgb[kKXPaletteRecordSize];
    for (uint32_t i = 0; ok && i < kKXPaletteEntries; ++i) {
        uint32_t pixel = 0;
        uint8_t* c = rgb + 3 * i;
        ok = palette->GetEntry(static_cast<int32_t>(i), &pixel) &&
             display->PixelToRGB(static_cast<uint16_t>(pixel), &c[0], &c[1], &c[2]);
    }
    palette->Release();
    // The array is completely filled only when ok is still true; testing it first keeps a partial
    // palette out of the record.
    return ok && record->WriteU8Array(rgb, kKXPaletteRecordSize);
}

bool cKXPaletteLoader::LoadPaletteFile(const cWQStringInterface& path, cKXPalette** out)
{
    *out = nullptr;
    uint8_t rgb[kKXPaletteRecordSize];
    cWQFile file(path);
    if (!file.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead))
        return false;
    const bool read = file.Read(rgb, kKXPaletteRecordSize);
    file.Close();
    if (!read)
        return false;
    auto* palette = new cKXPalette;
    // This reference passes to the caller on success; on failure it is dropped and the output
    // stays null.
    palette->AddRef();
    if (!FillPalette(palette, rgb)) {
        palette->Release();
        return false;
    }
    *out = palette;
    return true;
}
