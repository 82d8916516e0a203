// Plain and zoomed sprite draws, decoding a block into a buffer, and the
// buffer operations an image answers for itself.

#include "graphics/sprites/rle_draw.h"

#include <bit>
#include <cstring>

#include "graphics/blend/pixel_blend.h"
#include "graphics/buffers/raster.h"
#include "graphics/sprites/rle_image.h"
#include "graphics/sprites/rle_span_walk.h"

namespace {

using kxrle::cLayout;
using kxrle::cSpan;
using kxrle::eLayout;

// The edge blend mixes half and half.
constexpr uint32_t kEdgeWeight = 16;

// On a little-endian host the stored bytes already are the pixels, so one block copy does; other
// hosts load them one by one.
void CopyPixels(uint16_t* d, const uint8_t* s, uint32_t count)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(d, s, size_t{count} * 2);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            d[i] = kxrle::LoadPixel(s + size_t{i} * 2);
    }
}

void CopyKeyed(uint16_t* d, const uint8_t* s, uint32_t count, uint16_t key)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t pixel = kxrle::LoadPixel(s + size_t{i} * 2);
        if (pixel != key)
            d[i] = pixel;
    }
}

// Puts image row st + k on target row top + k. With st = -2 and top = 10, k = 0 and 1 are skipped
// and image row 0 lands on target row 12. EdgeBlend is a template argument so that plain draws
// carry no edge test in the loop.
template <bool EdgeBlend>
void DrawRows(const cKXRLESpans& spans, const cLayout& layout, const cKXPixelRows16& target, bool keyed, uint16_t key)
{
    const KXBlendPixelsFunction blend = KXBlendPixels;
    uint8_t* rowBytes = target.bits + size_t(layout.top) * target.pitch;
    for (int32_t k = 0; k < layout.rows; ++k, rowBytes += target.pitch) {
        // A skipped row still moves rowBytes on, because the loop header does it; stepping at the
        // end of the body instead would shift the rows that follow.
        const int32_t y = layout.st + k;
        if (y < 0 || y >= int32_t{spans.header.height})
            continue;
        cSpan span;
        if (!kxrle::ClipSpan(spans, static_cast<uint32_t>(y), layout.sx, layout.sr, span))
            continue;
        uint16_t* d = reinterpret_cast<uint16_t*>(rowBytes) + layout.left + span.column;
        const uint8_t* s = span.pixels;
        uint32_t begin = 0;
        uint32_t end = span.count;
        if constexpr (EdgeBlend) {
            // The blended ends are taken out of begin .. end so that the copy below does not
            // overwrite them. A span of 5 with both ends inside blends pixels 0 and 4 and copies 1
            // to 3. The ends are blended without a key test.
            if (span.startsInside) {
                d[0] = blend(kxrle::LoadPixel(s), d[0], kEdgeWeight);
                begin = 1;
            }
            // A span of one drawn pixel is blended at most once.
            if (span.endsInside && span.count >= 2) {
                d[end - 1] = blend(kxrle::LoadPixel(s + size_t{end - 1} * 2), d[end - 1], kEdgeWeight);
                --end;
            }
        }
        // Reached with nothing left when a single pixel was blended as the start, or when both
        // pixels of a span of 2 were.
        if (begin >= end)
            continue;
        // A span marked noKey holds no pixels to leave out, so it takes the block copy even in a
        // keyed draw.
        if (keyed && !span.noKey)
            CopyKeyed(d + begin, s + size_t{begin} * 2, end - begin, key);
        else
            CopyPixels(d + begin, s + size_t{begin} * 2, end - begin);
    }
}

// The target's locked rows, when it is a 16-bit buffer that can be written.
bool TargetRows(cKXBuffer* target, cKXPixelRows16* out)
{
    // Takes no lock itself: the caller must hold the pixel lock until the drawing is done. When
    // the final check fails, out has already been filled in, so it must not be used after false.
    if (target == nullptr || target->GetBitsPerPixel() != 16)
        return false;
    out->bits = static_cast<uint8_t*>(target->GetBits());
    out->pitch = target->GetPitch();
    out->width = target->GetWidth();
    out->height = target->GetHeight();
    return KXCheckPixelRows16(*out);
}

// Writes value into every pixel of a locked buffer (8, 16 or 32 bits).
void FillLocked(cKXBuffer* target, uint32_t value)
{
    uint8_t* bits = static_cast<uint8_t*>(target->GetBits());
    const uint32_t pitch = target->GetPitch();
    const uint32_t width = target->GetWidth();
    const uint32_t height = target->GetHeight();
    const uint32_t bytes = target->GetBitsPerPixel() / 8;
    // Other depths leave the target untouched, such as 4 bits, where 4 / 8 gives 0 bytes. The
    // pitch test keeps each row's writes within that row.
    if (bits == nullptr || (bytes != 1 && bytes != 2 && bytes != 4) || pitch < width * bytes)
        return;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = bits + size_t{y} * pitch;
        for (uint32_t x = 0; x < width; ++x)
            std::memcpy(row + size_t{x} * bytes, &value, bytes);
    }
}

}  // namespace

bool KXOpenRLESpans(const void* block, size_t size, cKXRLESpans* out)
{
    cKXRLEHeader header;
    if (out == nullptr || !KXCheckRLEImageData(block, size, &header) || header.depthCode != kKXRLEDepth16)
        return false;
    // Written only after every check has passed, so a refused block leaves out as it was. The
    // spans point into the block and do not copy it; it must stay alive and unchanged while they
    // are in use.
    out->block = static_cast<const uint8_t*>(block);
    out->header = header;
    out->pixels = out->block + header.PixelOffset();
    return true;
}

bool KXCheckPixelRows16(const cKXPixelRows16& rows)
{
    // An even first address and an even pitch together keep every row 2-byte aligned, which the
    // uint16_t access in the draws relies on.
    if (rows.bits == nullptr || (reinterpret_cast<uintptr_t>(rows.bits) & 1) != 0 || (rows.pitch & 1) != 0)
        return false;
    // Compared in 64 bits: a width of 0x80000000 doubled in 32 bits would wrap to 0 and pass with
    // any pitch.
    return uint64_t{rows.pitch} >= uint64_t{rows.width} * 2;
}

bool KXOpenRLEDraw(const void* block, size_t size, cKXBuffer* target, cKXRLESpans* spans, cKXPixelRows16* rows)
{
    // The target is looked at before the block, so rows may be filled in although the block is
    // then refused.
    return block != nullptr && TargetRows(target, rows) && KXOpenRLESpans(block, size, spans);
}

bool KXDrawRLESpans(const cKXRLESpans& spans, uint32_t key, bool edgeBlend, const cKXRect& src, const cKXRect& dst,
                    const cKXPixelRows16& target)
{
    if (spans.block == nullptr || !KXCheckPixelRows16(target))
        return false;
    cLayout layout;
    // An empty draw counts as success; any result other than kDraw and kNothing is a refusal and
    // returns false before a pixel is written.
    const eLayout found = kxrle::UnscaledLayout(src, dst, target, layout);
    if (found != eLayout::kDraw)
        return found == eLayout::kNothing;
    // A key beyond 16 bits matches no stored pixel.
    const bool keyed = key <= 0xFFFF;
    if (edgeBlend)
        DrawRows<true>(spans, layout, target, keyed, static_cast<uint16_t>(key));
    else
        DrawRows<false>(spans, layout, target, keyed, static_cast<uint16_t>(key));
    return true;
}

bool KXZoomRLESpans(const cKXRLESpans& spans, uint32_t key, const cKXRect& src, const cKXRect& dst,
                    const cKXPixelRows16& target)
{
    if (spans.block == nullptr || !KXCheckPixelRows16(target))
        return false;
    cLayout layout;
    // Handles its results as the plain draw does: nothing to draw is true, a refusal false.
    const eLayout found = kxrle::ZoomLayout(src, dst, true, target, layout);
    if (found != eLayout::kDraw)
        return found == eLayout::kNothing;
    kxrle::cCopyOp op;
    kxrle::WalkRows(spans, layout, target, key <= 0xFFFF, static_cast<uint16_t>(key), op);
    return true;
}

// ---------------------------------------------------------------------------
// cKXRLEImage: drawing operations of the buffer view.

bool cKXRLEImage::ClipBlitRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip)
{
    // An image clips nothing itself; handing an image to itself would never end.
    if (target == nullptr || target == this)
        return false;
    // The target gets itself as the target argument, so the clipping is done by the buffer that
    // will receive the pixels, and its answer is passed on.
    return target->ClipBlitRects(target, src, dst, clip);
}

bool cKXRLEImage::ClipStretchRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip,
                                   float* scaleX, float* scaleY)
{
    if (target == nullptr || target == this)
        return false;
    return target->ClipStretchRects(target, src, dst, clip, scaleX, scaleY);
}

bool cKXRLEImage::BlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip)
{
    if (dest == nullptr || dest == this || srcRect == nullptr || dstRect == nullptr)
        return false;
    // The clip adjusts both rectangles in place, so it works on copies and the caller's stay as
    // they were. The clipped pair then goes to BlitToUnclipped, which expects the target's pixel
    // lock to be held already.
    cKXRect src = *srcRect;
    cKXRect dst = *dstRect;
    if (!dest->ClipBlitRects(dest, &src, &dst, clip))
        return false;
    return BlitToUnclipped(dest, &src, &dst);
}

bool cKXRLEImage::BlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect)
{
    cKXRLESpans spans;
    cKXPixelRows16 rows;
    // The block is checked again on each draw, against the total size kept in the image's header,
    // and a target that is not 16-bit is refused here.
    if (srcRect == nullptr || dstRect == nullptr || !KXOpenRLEDraw(mBlock, mHeader.totalSize, dest, &spans, &rows))
        return false;
    return KXDrawRLESpans(spans, mKeyValue, mEdgeBlend != 0, *srcRect, *dstRect, rows);
}

bool cKXRLEImage::StretchBlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip)
{
    if (dest == nullptr || dest == this || srcRect == nullptr || dstRect == nullptr)
        return false;
    cKXRect src = *srcRect;
    cKXRect dst = *dstRect;
    // An odd height at 2x keeps its last row through the clip.
    const int64_t srcWidth = int64_t{src.right} - src.left;
    // These sizes must be taken before the clip changes the rectangles. They are 64-bit because
    // the difference of two int32_t edges can overflow.
    const int64_t srcHeight = int64_t{src.bottom} - src.top;
    const int64_t dstWidth = int64_t{dst.right} - dst.left;
    const int64_t dstHeight = int64_t{dst.bottom} - dst.top;
    // A 10 x 5 source into 20 x 11 sets it: 10 equals 20 / 2, and 2 x 5 is not 11. A width of 21
    // also halves to 10, so an odd width still counts as 2x.
    const bool lowerRow = srcWidth == dstWidth / 2 && 2 * srcHeight != dstHeight;
    if (!kxrle::ClipZoomRects(dest, src, dst, clip, lowerRow))
        return false;
    return StretchBlitToUnclipped(dest, &src, &dst);
}

bool cKXRLEImage::StretchBlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect)
{
    cKXRLESpans spans;
    cKXPixelRows16 rows;
    if (srcRect == nullptr || dstRect == nullptr || !KXOpenRLEDraw(mBlock, mHeader.totalSize, dest, &spans, &rows))
        return false;
    return KXZoomRLESpans(spans, mKeyValue, *srcRect, *dstRect, rows);
}

// The image draws from its block, not from a surface, so these calls have nothing to do. They
// report success, and the image always as locked, so code that treats it as an ordinary buffer can
// carry on.
bool cKXRLEImage::Init(uint32_t, uint32_t, cKXPixelFormat, cKXPalette*, uint32_t, uint32_t, uint8_t) { return true; }
bool cKXRLEImage::Lock(uint32_t) { return true; }
bool cKXRLEImage::Unlock(uint32_t) { return true; }
bool cKXRLEImage::IsLocked() { return true; }
bool cKXRLEImage::LockSecond(uint32_t) { return true; }
bool cKXRLEImage::UnlockSecond(uint32_t) { return true; }
bool cKXRLEImage::IsSecondLocked() { return true; }

uint32_t* cKXRLEImage::GetSecondDepth(uint32_t* out)
{
    if (out != nullptr)
        *out = 0;
    return out;
}

// ---------------------------------------------------------------------------
// cKXRLEImage: decoding.

bool cKXRLEImage::DecodeTo(cKXBuffer* target, const cKXRLEImageData* block)
{
    // A null block means the one this image holds; with neither there is nothing to decode.
    const cKXRLEImageData* source = block != nullptr ? block : mBlock;
    if (target == nullptr || source == nullptr)
        return false;
    // A stand-in image lends the block for the one draw; it never writes it.
    cKXRLEImage temporary;
    if (!temporary.SetData(const_cast<cKXRLEImageData*>(source), true))
        return false;
    const cKXRLEHeader header = temporary.mHeader;
    // The blit leaves transparent pixels alone, so the target must first hold the transparent
    // colour everywhere. This comes before the lock; the fallback fill needs the bits and so waits
    // until the lock is held.
    const bool cleared = target->ClearToColor(header.transparent, nullptr);
    bool drawn = false;
    // A refused lock returns false, although the target may already have been cleared.
    if (target->Lock(kKXLockPixels)) {
        // A target that cannot fill itself is filled here, so no earlier
        // pixel shows through the transparent ones.
        if (!cleared)
            FillLocked(target, header.transparent);
        const cKXRect whole{0, 0, header.width, header.height};
        drawn = temporary.BlitTo(target, &whole, &whole, nullptr);
        target->Unlock(kKXLockPixels);
        cKXPixelFormat format;
        target->GetPixelFormatOut(&format);
        const uint32_t blockCode = static_cast<uint32_t>(int32_t{header.formatCode});
        // Done after the unlock and whether or not the blit succeeded. Its outcome is ignored: the
        // return value tells only about the blit.
        if (header.depthCode == kKXRLEDepth16 && format.code != blockCode)
            target->ConvertFormat(blockCode, 1);
    }
    temporary.SetData(nullptr, true);
    return drawn;
}

bool cKXRLEImage::DecodeToNewBuffer(cKXBuffer** out, const cKXRLEImageData* block)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    cKXRLEHeader header;
    // The size is read from the start of the block itself, so the caller must make sure that at
    // least that many bytes are readable there.
    if (block == nullptr || !KXCheckRLEImageData(block, KXLoadLE32(KXRLEBytes(block)), &header))
        return false;
    cKXBuffer* buffer = KXCreateBufferObject();
    if (buffer == nullptr)
        return false;
    *out = buffer;
    // The buffer is already in out at this point. If Init or the decode fails, the caller gets
    // false together with a buffer it still has to release.
    if (!buffer->Init(header.width, header.height, cKXPixelFormat(header.depthCode), nullptr, 0, 0, 0))
        return false;
    return DecodeTo(buffer, block);
}

bool cKXRLEImage::CompareWithBuffer(cKXBuffer* target, const cKXRLEImageData* block)
{
    cKXRLEHeader header;
    if (target == nullptr || block == nullptr || !KXCheckRLEImageData(block, KXLoadLE32(KXRLEBytes(block)), &header))
        return false;
    // Tested before decoding, so a buffer of another size costs no allocation.
    if (target->GetWidth() != header.width || target->GetHeight() != header.height)
        return false;
    cKXBuffer* decoded = nullptr;
    const bool made = DecodeToNewBuffer(&decoded, block);
    const bool same = made && target->CountDifferentPixels(decoded) == 0;
    // Released even when the decode failed, because DecodeToNewBuffer can return false and still
    // hand over a buffer.
    if (decoded != nullptr)
        decoded->Release();
    return same;
}

// An image that holds no block gives false, through the null check in CompareWithBuffer.
bool cKXRLEImage::CompareHeldWithBuffer(cKXBuffer* target) { return CompareWithBuffer(target, mBlock); }
