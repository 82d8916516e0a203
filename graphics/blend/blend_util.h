#pragma once
// cKXBlendUtil: the service that builds the 16-bit blend tables and blits
// through them: constant and mapped blends, colour through a level map,
// light maps (also at double resolution and faded), masked remaps and a
// black silhouette.
//
// The operations lock the buffers, narrow the walk to the part that lies
// inside every buffer involved and run a row core (graphics/blend/blend_rows.h).

#include <cstdint>

#include "foundation/com/service_accessors.h"
#include "foundation/com/system.h"
#include "graphics/blend/blend_rows.h"
#include "graphics/blend/blend_tables.h"
#include "graphics/buffers/buffer.h"

inline constexpr KXCLSID kKXCLSIDBlendUtil{0x63260361};  // creates a cKXBlendUtil
inline constexpr KXIID kKXIIDBlendUtil{0xE3260321};      // cKXBlendInterface*
inline constexpr int32_t kKXBlendUtilPriority = -1000000;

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
