#pragma once
// cKXRLEImage: one sprite held as a run-length block (graphics/sprites/rle_image_data.h).
//
// The object is a cKXBuffer, so an image can stand wherever a buffer is
// expected (most drawing operations refuse), and it carries a second,
// image-specific interface, cKXRLEImageInterface, which the factory and
// kKXIIDRLEImage hand out.
//
// Ownership of the held block: a block stored by SetData (copied or adopted)
// or made by EncodeRect belongs to the image and is freed by Shutdown, Free,
// the destructor, or a later SetData that replaces it. A caller that lends a
// block (adopts it only for a while) takes it back with SetData(null, true),
// which detaches without freeing. Callers never free a block the image holds.

#include <cstdint>

#include "foundation/com/interface.h"
#include "graphics/buffers/buffer.h"
#include "graphics/sprites/rle_image_data.h"

inline constexpr KXCLSID kKXCLSIDRLEImage{0xA487535D};  // creates a cKXRLEImage
inline constexpr KXIID kKXIIDRLEImage{0x0487534F};      // cKXRLEImageInterface*

// The image interface, in the order of its table.
class cKXRLEImageInterface : public cKXInterface {
public:
    // Stores a block: adopt true keeps the pointer itself, false a copy. Null
    // with adopt true detaches the held block without freeing it. A block that
    // does not hold together (see KXCheckRLEImageData against its own size
    // word) is refused: false, and the image keeps what it had.
    virtual bool SetData(cKXRLEImageData* block, bool adopt) = 0;
    // A new copy of the held block and its size; false (null, 0) without one.
    virtual bool GetDataCopy(cKXRLEImageData** outBlock, uint32_t* outSize) = 0;
    // Encodes a source buffer into a new block handed out to the caller; the
    // held block is left alone. False, nothing handed out, when the source
    // cannot be locked or is not an 8- or 16-bit buffer the block can describe.
    virtual bool Encode(cKXBuffer* source, cKXRLEImageData** outBlock, uint32_t* outSize) = 0;
    // Frees the held block and encodes the source into the image.
    virtual bool EncodeRect(cKXBuffer* source) = 0;

    // Decoding (graphics/sprites/rle_draw.cpp). A block handed in is only read.
    // Whether target, of the block's size, holds what the block decodes to.
    virtual bool CompareWithBuffer(cKXBuffer* target, const cKXRLEImageData* block) = 0;
    virtual bool CompareHeldWithBuffer(cKXBuffer* target) = 0;
    // Fills target with the block's transparent value and draws the block
    // (null: the held one) over it.
    virtual bool DecodeTo(cKXBuffer* target, const cKXRLEImageData* block) = 0;
    // A new pixel buffer of the block's size holding the decoded block; the
    // caller releases what out holds, also after a failure.
    virtual bool DecodeToNewBuffer(cKXBuffer** out, const cKXRLEImageData* block) = 0;

    virtual bool ReservedCall(uint32_t a, uint32_t b) = 0;
    // Stores the edge-blend flag and answers it.
    virtual uint8_t SetFlag(uint8_t flag) = 0;
    // The buffer view of the same object (no reference added).
    virtual cKXBuffer* GetOuter() = 0;

    // Weighted draws into a locked 16-bit target (graphics/sprites/rle_weighted.cpp):
    // each drawn pixel becomes KXBlendPixels(pixel, destination, weight).
    // Every entry clips (a point entry draws at the source's size) and calls
    // its unclipped form. Maps are 8-bit buffers of weights; a map lies over
    // the image, or with a map rectangle over a place of its own.
    virtual bool BlitAlphaMap(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const int32_t* point,
                              const cKXRect* clip) = 0;
    virtual bool BlitAlphaMapUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                                       const cKXRect* dstRect) = 0;
    virtual bool ZoomAlphaMap(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* dstRect,
                              const cKXRect* clip) = 0;
    virtual bool ZoomAlphaMapUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                                       const cKXRect* dstRect) = 0;
    virtual bool BlitAlphaMapRect(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* mapRect,
                                  const int32_t* point, const cKXRect* clip) = 0;
    virtual bool BlitAlphaMapRectUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                                           const cKXRect* mapRect, const cKXRect* dstRect) = 0;
    virtual bool ZoomAlphaMapRect(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* mapRect,
                                  const cKXRect* dstRect, const cKXRect* clip) = 0;
    virtual bool ZoomAlphaMapRectUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                                           const cKXRect* mapRect, const cKXRect* dstRect) = 0;
    virtual bool BlitTranslucent(cKXBuffer* target, float opacity, const cKXRect* srcRect, const int32_t* point,
                                 const cKXRect* clip) = 0;
    virtual bool BlitTranslucentUnclipped(cKXBuffer* target, float opacity, const cKXRect* srcRect,
                                          const cKXRect* dstRect) = 0;
    virtual bool ZoomTranslucent(cKXBuffer* target, float opacity, const cKXRect* srcRect, const cKXRect* dstRect,
                                 const cKXRect* clip) = 0;
    virtual bool ZoomTranslucentUnclipped(cKXBuffer* target, float opacity, const cKXRect* srcRect,
                                          const cKXRect* dstRect) = 0;
    virtual bool BlitAlphaMapScaled(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                                    const int32_t* point, const cKXRect* clip) = 0;
    virtual bool BlitAlphaMapScaledUnclipped(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                                             const cKXRect* dstRect) = 0;
    virtual bool ZoomAlphaMapScaled(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                                    const cKXRect* dstRect, const cKXRect* clip) = 0;
    virtual bool ZoomAlphaMapScaledUnclipped(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                                             const cKXRect* dstRect) = 0;
    virtual bool BlitSelfBlend(cKXBuffer* target, const cKXRect* srcRect, const int32_t* point,
                               const cKXRect* clip) = 0;
    virtual bool BlitSelfBlendUnclipped(cKXBuffer* target, const cKXRect* srcRect, const cKXRect* dstRect) = 0;
    virtual bool BlitTinted(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const int32_t* point,
                            const cKXRect* clip) = 0;
    virtual bool BlitTintedUnclipped(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect,
                                     const cKXRect* dstRect) = 0;
    virtual bool ZoomTinted(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const cKXRect* dstRect,
                            const cKXRect* clip) = 0;
    virtual bool ZoomTintedUnclipped(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect,
                                     const cKXRect* dstRect) = 0;
    virtual bool BlitTwoMaps(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                             const cKXRect* mapBRect, const int32_t* point, const cKXRect* clip) = 0;
    virtual bool BlitTwoMapsUnclipped(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                                      const cKXRect* mapBRect, const cKXRect* dstRect) = 0;
    virtual bool ZoomTwoMaps(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                             const cKXRect* mapBRect, const cKXRect* dstRect, const cKXRect* clip) = 0;
    virtual bool ZoomTwoMapsUnclipped(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                                      const cKXRect* mapBRect, const cKXRect* dstRect) = 0;

protected:
    ~cKXRLEImageInterface() = default;
};

class cKXRLEImage : public cKXBuffer, public cKXRLEImageInterface {
public:
    cKXRLEImage() = default;
    cKXRLEImage(const cKXRLEImage&) = delete;
    cKXRLEImage& operator=(const cKXRLEImage&) = delete;
    ~cKXRLEImage() override;
    // The buffer view's two operations after the destructor: they refuse.
    // Declared before every override of the image interface, which the
    // compiler also gives slots at the end of the view's table.
    virtual bool ReservedViewCall1();
    virtual bool ReservedViewCall2();

    // Ids 1 and kKXIIDBuffer give the buffer view, kKXIIDRLEImage the image
    // interface.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // The last reference (or the first Release of an image nobody counted)
    // destroys the object.
    uint32_t Release() override;

    // Image interface.
    bool SetData(cKXRLEImageData* block, bool adopt) override;
    bool GetDataCopy(cKXRLEImageData** outBlock, uint32_t* outSize) override;
    bool Encode(cKXBuffer* source, cKXRLEImageData** outBlock, uint32_t* outSize) override;
    bool EncodeRect(cKXBuffer* source) override;
    bool CompareWithBuffer(cKXBuffer* target, const cKXRLEImageData* block) override;
    bool CompareHeldWithBuffer(cKXBuffer* target) override;
    bool DecodeTo(cKXBuffer* target, const cKXRLEImageData* block) override;
    bool DecodeToNewBuffer(cKXBuffer** out, const cKXRLEImageData* block) override;
    bool ReservedCall(uint32_t a, uint32_t b) override;
    uint8_t SetFlag(uint8_t flag) override;
    cKXBuffer* GetOuter() override;
    bool BlitAlphaMap(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const int32_t* point,
                      const cKXRect* clip) override;
    bool BlitAlphaMapUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                               const cKXRect* dstRect) override;
    bool ZoomAlphaMap(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* dstRect,
                      const cKXRect* clip) override;
    bool ZoomAlphaMapUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                               const cKXRect* dstRect) override;
    bool BlitAlphaMapRect(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* mapRect,
                          const int32_t* point, const cKXRect* clip) override;
    bool BlitAlphaMapRectUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* mapRect,
                                   const cKXRect* dstRect) override;
    bool ZoomAlphaMapRect(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* mapRect,
                          const cKXRect* dstRect, const cKXRect* clip) override;
    bool ZoomAlphaMapRectUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* mapRect,
                                   const cKXRect* dstRect) override;
    bool BlitTranslucent(cKXBuffer* target, float opacity, const cKXRect* srcRect, const int32_t* point,
                         const cKXRect* clip) override;
    bool BlitTranslucentUnclipped(cKXBuffer* target, float opacity, const cKXRect* srcRect,
                                  const cKXRect* dstRect) override;
    bool ZoomTranslucent(cKXBuffer* target, float opacity, const cKXRect* srcRect, const cKXRect* dstRect,
                         const cKXRect* clip) override;
    bool ZoomTranslucentUnclipped(cKXBuffer* target, float opacity, const cKXRect* srcRect,
                                  const cKXRect* dstRect) override;
    bool BlitAlphaMapScaled(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                            const int32_t* point, const cKXRect* clip) override;
    bool BlitAlphaMapScaledUnclipped(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                                     const cKXRect* dstRect) override;
    bool ZoomAlphaMapScaled(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                            const cKXRect* dstRect, const cKXRect* clip) override;
    bool ZoomAlphaMapScaledUnclipped(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                                     const cKXRect* dstRect) override;
    bool BlitSelfBlend(cKXBuffer* target, const cKXRect* srcRect, const int32_t* point, const cKXRect* clip) override;
    bool BlitSelfBlendUnclipped(cKXBuffer* target, const cKXRect* srcRect, const cKXRect* dstRect) override;
    bool BlitTinted(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const int32_t* point,
                    const cKXRect* clip) override;
    bool BlitTintedUnclipped(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const cKXRect* dstRect) override;
    bool ZoomTinted(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const cKXRect* dstRect,
                    const cKXRect* clip) override;
    bool ZoomTintedUnclipped(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const cKXRect* dstRect) override;
    bool BlitTwoMaps(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                     const cKXRect* mapBRect, const int32_t* point, const cKXRect* clip) override;
    bool BlitTwoMapsUnclipped(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                              const cKXRect* mapBRect, const cKXRect* dstRect) override;
    bool ZoomTwoMaps(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                     const cKXRect* mapBRect, const cKXRect* dstRect, const cKXRect* clip) override;
    bool ZoomTwoMapsUnclipped(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                              const cKXRect* mapBRect, const cKXRect* dstRect) override;

    // Buffer view: the block, its size and format.
    bool Shutdown() override;
    bool Free() override;
    bool CheckReady() override;
    uint32_t GetWidth() override;
    uint32_t GetHeight() override;
    void GetRect(cKXRect* out) override;
    const cKXRect* GetRectPtr() override;
    uint32_t GetMemorySize() override;
    // The format of the header's code (0, 0 without a block).
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override;
    cKXPixelFormat* GetPixelFormatOut(cKXPixelFormat* out) override;
    // 16 and 2 whatever the depth code.
    uint32_t GetBitsPerPixel() override;
    uint32_t GetBytesPerPixel() override;

    // The stored pixel at (x, y), or the key value outside every span (and
    // without a block).
    uint32_t GetPixel(int32_t x, int32_t y) override;
    // Writes a stored pixel; outside every span nothing changes.
    void SetPixel(int32_t x, int32_t y, uint32_t value) override;

    // Colour key: the key value drawing compares with, and the record whose
    // first word the key operations report.
    void SetColorKey(uint32_t value) override;
    bool IsColorKeyed() override;
    bool IsTransparentAt(int32_t x, int32_t y) override;
    bool GetColorKeyValue(uint32_t* out) override;
    void ClearColorKey() override;
    // Copies only the record's first word; the key value is not changed.
    void SetColorKeyRecord(const cKXColorKeyRecord* record) override;
    cKXColorKeyRecord* GetColorKeyPtr() override;
    void GetColorKeyRecord(cKXColorKeyRecord* out) override;

    // Colours of the display's format: the display system's answers (0 or
    // false without a display system).
    uint32_t RGBToPixel(uint8_t r, uint8_t g, uint8_t b) override;
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override;
    bool PixelToRGB(uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b) override;
    // The display buffer's functions; null without a display system, its
    // graphics system or its buffer.
    KXPackFunction GetPackFunction() override;
    KXUnpackFunction GetUnpackFunction() override;

    // Conversion between 5:5:5 (code 5) and 5:6:5 (code 7); code 1 as the
    // target means the display's format. from = to changes nothing (true);
    // any other pair, or a display format that cannot be had, is refused.
    bool ConvertPixel(uint16_t* pixel, uint32_t from, uint32_t to) override;
    // Converts the held block's pixels, writes the target code into its header
    // and converts the key value; an 8-bit block is left as it is (true).
    // False without a block.
    bool ConvertFormat(uint32_t from, uint32_t to) override;

    // Drawing into a locked 16-bit target (graphics/sprites/rle_draw.cpp). The
    // clipping entries clip copies of the rectangles through the target and
    // call the unclipped forms, which refuse (false) an area outside the
    // target, a target that is not 16-bit or not locked, and a block that is
    // not 16-bit or does not hold together.
    bool BlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip) override;
    bool BlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect) override;
    // 2x or 4x by the destination width; other ratios draw nothing (true).
    bool StretchBlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip) override;
    bool StretchBlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect) override;
    // Handed on to the same operation of target.
    bool ClipBlitRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip) override;
    bool ClipStretchRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip, float* scaleX,
                          float* scaleY) override;
    // An image has no surfaces to set up or lock: these succeed doing nothing.
    bool Init(uint32_t width, uint32_t height, cKXPixelFormat format, cKXPalette* palette, uint32_t secondDepth,
              uint32_t memoryKind, uint8_t texture) override;
    bool Lock(uint32_t flags) override;
    bool Unlock(uint32_t flags) override;
    bool IsLocked() override;
    bool LockSecond(uint32_t flags) override;
    bool UnlockSecond(uint32_t flags) override;
    bool IsSecondLocked() override;
    // Writes 0: an image has no depth surface.
    uint32_t* GetSecondDepth(uint32_t* out) override;

    // The held block, or null, and its size as checked when it was stored.
    const cKXRLEImageData* GetData() const { return mBlock; }
    uint32_t GetDataSize() const { return mHeader.totalSize; }
    uint32_t GetKeyValue() const { return mKeyValue; }
    uint8_t GetFlag() const { return mEdgeBlend; }

private:
    void FreeBlock();
    // Resolves a target code of 1; false when it cannot be had.
    bool ResolveTarget(uint32_t& to);

    cKXRLEImageData* mBlock = nullptr;
    cKXRLEHeader mHeader;  // of the held block
    uint8_t mEdgeBlend = 0;
    cKXRect mRect;
    uint32_t mKeyValue = 0xFFFFFFFF;
    cKXColorKeyRecord mColorKey{0, 0, kKXColorKeyKeyed};
    bool mCounted = false;
    uint32_t mUseCount = 0;
};

// The class factory: a new image (count 0) as its image interface, or null.
cKXInterface* KXCreateRLEImage();
