#pragma once
// cKXBlendUtil: the service that builds the 16-bit blend tables and blits
// through them: constant and mapped blends, colour through a level map,
// light maps (also at double resolution and faded), masked remaps and a
// black silhouette.
//
// The row cores below work on raw pixel memory: pointers at the first pixel
// of the walked area (16-bit pixels, 8-bit maps and masks), bytes per row,
// width and height, all inside their memory. The buffer operations lock the
// buffers, narrow the walk to the part that lies inside every buffer
// involved and run a core; Mix and Scale cores draw only for codes 5 and 7.

#include <cstdint>

#include "foundation/service_accessors.h"
#include "foundation/system.h"
#include "graphics/blend_tables.h"
#include "graphics/buffer.h"

inline constexpr KXCLSID kKXCLSIDBlendUtil{0x63260361};  // creates a cKXBlendUtil
inline constexpr KXIID kKXIIDBlendUtil{0xE3260321};      // cKXBlendInterface*
inline constexpr int32_t kKXBlendUtilPriority = -1000000;

// Raw pixel rows: the first pixel and the bytes per row.
struct cKXRowsIn {
    const void* bits = nullptr;
    uint32_t pitch = 0;
};
struct cKXRowsOut {
    void* bits = nullptr;
    uint32_t pitch = 0;
};

// dst := Mix(src, dst, level) per pixel; src pixels equal to *key are skipped.
void KXBlendRows(uint32_t code, cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height, uint32_t level,
                 const uint16_t* key);
// dst := Mix(src, dst, map byte).
void KXBlendMappedRows(uint32_t code, cKXRowsIn src, cKXRowsOut dst, cKXRowsIn map, uint32_t width,
                       uint32_t height, const uint16_t* key);
// dst := Mix(colour, dst, map byte).
void KXBlendColourMappedRows(uint32_t code, uint16_t colour, cKXRowsOut dst, cKXRowsIn map, uint32_t width,
                             uint32_t height);
// dst := Mix(src, dst, blue channel of src).
void KXBlendByBlueRows(uint32_t code, cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height,
                       const uint16_t* key);
// dst := table[dst] where the mask byte is not 0; table has 65536 entries.
void KXRemapMaskedRows(cKXRowsOut dst, cKXRowsIn mask, uint32_t width, uint32_t height, const uint16_t* table);
// dst := Scale(dst, map byte) where the byte is not 15.
void KXLightMapRows(uint32_t code, cKXRowsOut dst, cKXRowsIn map, uint32_t width, uint32_t height);
// dst := Scale(dst, fade level) where the fade level of the byte at column
// fade (0 .. 31) is not 15.
void KXLightMapFadedRows(uint32_t code, cKXRowsOut dst, cKXRowsIn map, uint32_t width, uint32_t height,
                         uint32_t fade);
// Double resolution: destination pixel (x, y) of the walk takes the map byte
// of block (min(x / 2, mapWidth - 1), min(y / 2, mapHeight - 1)). Draws the
// walk pixels [x0, x1) x [y0, y1); dst points at walk pixel (x0, y0), map at
// the byte of the block of (x0, y0). With faded, levels go through the fade
// table at column fade.
void KXLightMap2xRows(uint32_t code, cKXRowsOut dst, cKXRowsIn map, uint32_t mapWidth, uint32_t mapHeight,
                      uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, bool faded, uint32_t fade);
// dst := 0 where src is not *key; without key, everywhere.
void KXSilhouetteRows(cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height, const uint16_t* key);

// The blend utility's own interface, in slot order. Points are two int32_t
// (x, y). Clipped forms make the destination rectangle from the point and
// the size of the source (map, mask) rectangle and clip the pair against the
// destination and the clip rectangle; false when nothing is left. The Rect
// forms take the pair as given: the source (map, mask) rectangle gives the
// size walked from the destination rectangle's top-left. Every form answers
// false when a lock fails or an argument is missing, else true (also when an
// unsupported layout draws nothing).
class cKXBlendInterface : public cKXInterface {
public:
    virtual bool ClipRects(cKXBuffer* buffer, cKXRect* src, cKXRect* dst, const cKXRect* clip) = 0;
    virtual bool BuildBlendTables(cKXPixelFormat format) = 0;
    virtual uint32_t GetLevelCount() = 0;
    // New 8-bit buffers from 8-bit BMP files (one reference for the caller);
    // null when the file cannot be read.
    virtual cKXBuffer* LoadLevelMapBMP(const char* path, uint32_t levels) = 0;
    virtual cKXBuffer* LoadBMP8(const char* path) = 0;
    // The level map is read at the source rectangle's positions.
    virtual bool BlendMapped(cKXBuffer* src, cKXBuffer* dst, cKXBuffer* map, const cKXRect* srcRect,
                             const int32_t* point, const cKXRect* clip) = 0;
    virtual bool BlendMappedRect(cKXBuffer* src, cKXBuffer* dst, cKXBuffer* map, const cKXRect* srcRect,
                                 const cKXRect* dstRect) = 0;
    virtual bool Blend(cKXBuffer* src, cKXBuffer* dst, float alpha, const cKXRect* srcRect, const int32_t* point,
                       const cKXRect* clip) = 0;
    virtual bool BlendRect(cKXBuffer* src, cKXBuffer* dst, float alpha, const cKXRect* srcRect,
                           const cKXRect* dstRect) = 0;
    virtual bool BlendColourMapped(uint32_t colour, cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect,
                                   const int32_t* point, const cKXRect* clip) = 0;
    virtual bool BlendColourMappedRect(uint32_t colour, cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect,
                                       const cKXRect* dstRect) = 0;
    // table: 65536 entries, one for every 16-bit pixel value.
    virtual bool RemapMasked(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const int32_t* point,
                             const uint16_t* table, const cKXRect* clip) = 0;
    virtual bool RemapMaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const cKXRect* dstRect,
                                 const uint16_t* table) = 0;
    virtual bool HalveMasked(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const int32_t* point,
                             const cKXRect* clip) = 0;
    virtual bool HalveMaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect,
                                 const cKXRect* dstRect) = 0;
    virtual bool DoubleMasked(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const int32_t* point,
                              const cKXRect* clip) = 0;
    virtual bool DoubleMaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect,
                                  const cKXRect* dstRect) = 0;
    virtual bool LightMap(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const int32_t* point,
                          const cKXRect* clip) = 0;
    virtual bool LightMapRect(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const cKXRect* dstRect) = 0;
    virtual bool LightMap2x(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const cKXRect* dstRect,
                            const cKXRect* clip) = 0;
    virtual bool LightMap2xRect(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect,
                                const cKXRect* dstRect) = 0;
    virtual bool LightMapFaded(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                               const int32_t* point, const cKXRect* clip) = 0;
    virtual bool LightMapFadedRect(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                                   const cKXRect* dstRect) = 0;
    virtual bool LightMap2xFaded(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                                 const cKXRect* dstRect, const cKXRect* clip) = 0;
    virtual bool LightMap2xFadedRect(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                                     const cKXRect* dstRect) = 0;
    virtual bool BlendByBlue(cKXBuffer* src, cKXBuffer* dst, const cKXRect* srcRect, const int32_t* point,
                             const cKXRect* clip) = 0;
    virtual bool BlendByBlueRect(cKXBuffer* src, cKXBuffer* dst, const cKXRect* srcRect,
                                 const cKXRect* dstRect) = 0;
    // The value is not read.
    virtual bool Silhouette(cKXBuffer* src, cKXBuffer* dst, uint32_t value, const cKXRect* srcRect,
                            const int32_t* point, const cKXRect* clip) = 0;
    virtual bool SilhouetteRect(cKXBuffer* src, cKXBuffer* dst, uint32_t value, const cKXRect* srcRect,
                                const cKXRect* dstRect) = 0;

protected:
    ~cKXBlendInterface() = default;
};

class cKXBlendUtil : public cKXSystem, public cKXBlendInterface {
public:
    cKXBlendUtil();

    // kKXIIDBlendUtil gives the blend interface; every other id goes to the system.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }

    bool ClipRects(cKXBuffer* buffer, cKXRect* src, cKXRect* dst, const cKXRect* clip) override;
    bool BuildBlendTables(cKXPixelFormat format) override;
    uint32_t GetLevelCount() override { return kKXLevelCount; }
    cKXBuffer* LoadLevelMapBMP(const char* path, uint32_t levels) override;
    cKXBuffer* LoadBMP8(const char* path) override;
    bool BlendMapped(cKXBuffer* src, cKXBuffer* dst, cKXBuffer* map, const cKXRect* srcRect, const int32_t* point,
                     const cKXRect* clip) override;
    bool BlendMappedRect(cKXBuffer* src, cKXBuffer* dst, cKXBuffer* map, const cKXRect* srcRect,
                         const cKXRect* dstRect) override;
    bool Blend(cKXBuffer* src, cKXBuffer* dst, float alpha, const cKXRect* srcRect, const int32_t* point,
               const cKXRect* clip) override;
    bool BlendRect(cKXBuffer* src, cKXBuffer* dst, float alpha, const cKXRect* srcRect,
                   const cKXRect* dstRect) override;
    bool BlendColourMapped(uint32_t colour, cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect,
                           const int32_t* point, const cKXRect* clip) override;
    bool BlendColourMappedRect(uint32_t colour, cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect,
                               const cKXRect* dstRect) override;
    bool RemapMasked(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const int32_t* point,
                     const uint16_t* table, const cKXRect* clip) override;
    bool RemapMaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const cKXRect* dstRect,
                         const uint16_t* table) override;
    bool HalveMasked(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const int32_t* point,
                     const cKXRect* clip) override;
    bool HalveMaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const cKXRect* dstRect) override;
    bool DoubleMasked(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const int32_t* point,
                      const cKXRect* clip) override;
    bool DoubleMaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect,
                          const cKXRect* dstRect) override;
    bool LightMap(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const int32_t* point,
                  const cKXRect* clip) override;
    bool LightMapRect(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const cKXRect* dstRect) override;
    bool LightMap2x(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const cKXRect* dstRect,
                    const cKXRect* clip) override;
    bool LightMap2xRect(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const cKXRect* dstRect) override;
    bool LightMapFaded(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                       const int32_t* point, const cKXRect* clip) override;
    bool LightMapFadedRect(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                           const cKXRect* dstRect) override;
    bool LightMap2xFaded(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                         const cKXRect* dstRect, const cKXRect* clip) override;
    bool LightMap2xFadedRect(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                             const cKXRect* dstRect) override;
    bool BlendByBlue(cKXBuffer* src, cKXBuffer* dst, const cKXRect* srcRect, const int32_t* point,
                     const cKXRect* clip) override;
    bool BlendByBlueRect(cKXBuffer* src, cKXBuffer* dst, const cKXRect* srcRect, const cKXRect* dstRect) override;
    bool Silhouette(cKXBuffer* src, cKXBuffer* dst, uint32_t value, const cKXRect* srcRect, const int32_t* point,
                    const cKXRect* clip) override;
    bool SilhouetteRect(cKXBuffer* src, cKXBuffer* dst, uint32_t value, const cKXRect* srcRect,
                        const cKXRect* dstRect) override;
};

// The factory of kKXCLSIDBlendUtil: a new blend utility's system interface,
// null when it cannot be allocated.
cKXInterface* KXCreateBlendUtil();
