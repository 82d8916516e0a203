// The snapshot: one view of the building rendered into the canvas, cropped,
// scaled to the four zoom scales, hazed and packed into 16-bit sprites;
// and the preview picture of the model.
#include "building/render/snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "building/render/block_renderer.h"
#include "building/construct_view/construct_view.h"
#include "building/render/image_scaling.h"
#include "building/model/pixel_convert.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format.h"

namespace {

// Powers of two, so the products with pixel counts stay exact. The index here is also the index
// into CroppedView::sprites; MakeViewSpritePart turns the order round when it fills a SpriteSet.
constexpr float kZoomScales[4] = {0.5f, 0.25f, 0.125f, 0.0625f};
// The haze of the 1/4, 1/8 and 1/16 copies: factor and red, green, blue offsets.
struct Haze {
    float factor;
    uint8_t red, green, blue;
};
// Entry 0 belongs to scale index 1, as the 1/2 copy gets no haze. The range of a channel shrinks
// and lifts with distance: red in the first entry runs from 16 for black to 229 + 16 = 245 for
// 255, in the last from 49 to 178 + 49 = 227.
constexpr Haze kHaze[3] = {{0.9f, 16, 17, 18}, {0.8f, 33, 34, 35}, {0.7f, 49, 51, 53}};

struct PreviewCanvas {
    uint32_t width, height;
    int32_t zoom;
};
// Indexed by the plot class itself. Entry 0 is a filler: RenderPreview turns away classes outside
// 1 to 5 before it reads the table.
constexpr PreviewCanvas kPreviewCanvas[6] = {
    {0, 0, 0}, {392, 1568, 4}, {392, 1568, 3}, {784, 1960, 3}, {784, 1960, 2}, {784, 1568, 3},
};
constexpr int32_t kPreviewBorder = 4;

// A null display stands for the framework's display system, which can itself be null, so callers
// still test the result.
cKXDisplayInterface* Resolve(cKXDisplayInterface* display)
{
    return display != nullptr ? display : KXGetDisplaySystem();
}

// A new picture of the size and format, or null.
cKXBuffer* NewPicture(cKXDisplayInterface* display, uint32_t width, uint32_t height, const cKXPixelFormat& format)
{
    // The caller owns the one reference returned. An empty size is refused before a buffer is
    // created, and a buffer whose Init fails is released here, so a non-null result has been
    // initialised.
    display = Resolve(display);
    cKXBuffer* b = nullptr;
    if (display == nullptr || width == 0 || height == 0 || !display->CreateBuffer(&b) || b == nullptr)
        return nullptr;
    if (!b->Init(width, height, format, nullptr, 0, 1, 0)) {
        b->Release();
        return nullptr;
    }
    return b;
}

// The colour key of a picture, when it has one.
bool KeyOf(cKXBuffer* image, uint32_t& key)
{
    // The key is set to 0 even when there is none, so callers must go by the returned flag and not
    // by the value: 0 can be a real key.
    key = 0;
    return image->IsColorKeyed() && image->GetColorKeyValue(&key);
}

// Transparency tests on the locked pixels, without a call per pixel.
struct TransparencyTest {
    // The bits pointer, pitch and key are read once, here, so the image has to be locked before
    // the test is made and stay locked while it is used.
    explicit TransparencyTest(cKXBuffer* image)
        : bits(static_cast<const uint8_t*>(image->GetBits())),
          pitch(image->GetPitch()),
          width(static_cast<int32_t>(image->GetWidth())),
          height(static_cast<int32_t>(image->GetHeight())),
          bpp(image->GetBitsPerPixel())
    {
        keyed = KeyOf(image, key);
    }
    bool At(int32_t x, int32_t y) const
    {
        // Pixels outside the picture, and a picture without bits, count as transparent, so scans
        // may run past an edge without reading foreign memory.
        if (bits == nullptr || x < 0 || y < 0 || x >= width || y >= height)
            return true;
        const uint8_t* row = bits + size_t{pitch} * static_cast<uint32_t>(y);
        uint32_t v = 0;
        if (bpp == 32) {
            std::memcpy(&v, row + size_t{4} * static_cast<uint32_t>(x), 4);
            // Two ways to be transparent at 32 bits: equal to the key in all four bytes, or zero
            // alpha whatever the colour. The 8-bit and 16-bit cases below know the key alone.
            return (keyed && v == key) || (v & 0xFF000000u) == 0;
        }
        if (bpp == 16) {
            uint16_t p = 0;
            std::memcpy(&p, row + size_t{2} * static_cast<uint32_t>(x), 2);
            v = p;
        } else if (bpp == 8) {
            v = row[x];
        } else {
            // Pixels of another depth count as opaque, so a crop keeps the whole picture instead
            // of cutting away what it cannot read.
            return false;
        }
        return keyed && v == key;
    }
    const uint8_t* bits;
    uint32_t pitch;
    int32_t width, height;
    uint32_t bpp;
    bool keyed = false;
    uint32_t key = 0;
};

// Converts a 32-bit picture to a new 16-bit one that the caller owns. A failure leaves *out null,
// but a null image returns before *out is cleared, so callers start it at null. Alpha is not
// carried over; transparency survives through the colour key.
void ConvertTo16(cKXBuffer* image, cKXBuffer** out, cKXDisplayInterface* display, bool is565)
{
    if (image == nullptr || out == nullptr)
        return;
    *out = nullptr;
    if (image->GetBitsPerPixel() != 32)
        return;
    const uint32_t w = image->GetWidth(), h = image->GetHeight();
    cKXBuffer* copy = NewPicture(display, w, h, cKXPixelFormat(is565 ? kKXPixelFormat565 : kKXPixelFormat555, 16));
    if (copy == nullptr)
        return;
    uint32_t key = 0;
    if (KeyOf(image, key))
        copy->SetColorKey(is565 ? Pack888To565(key) : Pack888To555(key));
    if (!image->Lock(kKXLockPixels)) {
        copy->Release();
        return;
    }
    // From here a failure has to undo two things, the source's lock and the new picture. *out is
    // set at the very end, so a half-made copy is never handed out.
    if (!copy->Lock(kKXLockPixels)) {
        image->Unlock(kKXLockPixels);
        copy->Release();
        return;
    }
    // The key packs to the packed key, so key pixels need no test of their own.
    if (is565)
        CopyPixels32To565(copy->GetBits(), image->GetBits(), static_cast<int32_t>(copy->GetPitch()),
                          static_cast<int32_t>(image->GetPitch()), w, h);
    else
        CopyPixels32To555(copy->GetBits(), image->GetBits(), static_cast<int32_t>(copy->GetPitch()),
                          static_cast<int32_t>(image->GetPitch()), w, h);
    copy->Unlock(kKXLockPixels);
    image->Unlock(kKXLockPixels);
    *out = copy;
}

// The haze of ScaleImageColours: each channel becomes trunc(v x factor)
// plus its offset, limited to 255, through tables made once.
struct ColourScale {
    ColourScale(float factor, uint8_t red, uint8_t green, uint8_t blue)
    {
        const uint8_t offsets[3] = {red, green, blue};
        for (uint32_t v = 0; v < 256; ++v) {
            const float f = static_cast<float>(v) * factor;
            // Zero or negative products are caught before the cast, since turning a negative float
            // into an unsigned integer is undefined. The cap of 1024 keeps large factors in range
            // for the cast and changes no result, because sums are cut to 255 anyway. Example: v =
            // 200 with factor 0.8 and offset 33 gives 160 + 33 = 193.
            const uint32_t scaled = f <= 0.0f ? 0u : static_cast<uint32_t>(std::min(f, 1024.0f));
            for (int c = 0; c < 3; ++c)
                channel[c][v] = std::min<uint32_t>(scaled + offsets[c], 255);
        }
    }
    // In place; key pixels and alpha stay.
    void Row(uint32_t* row, uint32_t width, bool keyed, uint32_t key) const
    {
        // The key is compared with its alpha byte included. Key pixels must come through
        // unchanged, because they are still recognised by their exact value after the haze:
        // packing turns them into the packed key of the sprite.
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            if (keyed && p == key)
                continue;
            row[x] = (p & 0xFF000000u) | channel[0][(p >> 16) & 0xFF] << 16 | channel[1][(p >> 8) & 0xFF] << 8 |
                     channel[2][p & 0xFF];
        }
    }
    // Red, green, blue in this order. Entries are 32 bits wide so that Row can shift them into
    // place directly.
    uint32_t channel[3][256];
};

}  // namespace

// True for a null image and for a count of zero or less. Takes no lock, so the caller holds one
// while it asks.
bool IsColumnTransparent(cKXBuffer* image, int32_t x, int32_t firstY, int32_t count)
{
    if (image == nullptr)
        return true;
    const TransparencyTest test(image);
    for (int32_t i = 0; i < count; ++i)
        if (!test.At(x, firstY + i))
            return false;
    return true;
}

// The same rules as IsColumnTransparent, along a row.
bool IsRowTransparent(cKXBuffer* image, int32_t y, int32_t firstX, int32_t count)
{
    if (image == nullptr)
        return true;
    const TransparencyTest test(image);
    for (int32_t i = 0; i < count; ++i)
        if (!test.At(firstX + i, y))
            return false;
    return true;
}

// Finds the smallest rectangle that holds the opaque pixels, with right and bottom one past the
// last. Four scans move in from the edges, each ending at its first opaque pixel. A picture with
// nothing opaque, or one that cannot be locked, gives its full rectangle and never an empty one,
// so an empty view is still copied and scaled at canvas size.
void CropToContent(cKXBuffer* image, cKXRect* out)
{
    if (image == nullptr || out == nullptr)
        return;
    int32_t W = static_cast<int32_t>(image->GetWidth()), H = static_cast<int32_t>(image->GetHeight());
    if (!image->Lock(kKXLockPixels)) {
        *out = {0, 0, W, H};
        return;
    }
    // One test object serves the four scans. Calling IsColumnTransparent and IsRowTransparent
    // instead would read the image's properties and key again for each line.
    const TransparencyTest test(image);
    auto column = [&](int32_t x, int32_t y0, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            if (!test.At(x, y0 + i))
                return false;
        return true;
    };
    auto row = [&](int32_t y, int32_t x0, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            if (!test.At(x0 + i, y))
                return false;
        return true;
    };
    int32_t left = 0, top = 0;
    const int32_t fullH = H;
    for (int32_t x = 0; x < W; ++x)
        if (!column(x, 0, fullH)) {
            left = x;
            // W now means the width left of the found column to the right edge. With a width of
            // 128 and content in columns 40 to 90, left becomes 40 and W 88; the next scan starts
            // at 127, stops at 90 and sets W to 51, so the right edge is 91.
            W -= x;
            break;
        }
    for (int32_t x = left + W - 1; x >= left; --x)
        if (!column(x, 0, fullH)) {
            W = x - left + 1;
            break;
        }
    // The rows are tested between the found columns alone, which is why the columns come first:
    // what lies outside is already known to be transparent.
    for (int32_t y = 0; y < H; ++y)
        if (!row(y, left, W)) {
            top = y;
            H -= y;
            break;
        }
    for (int32_t y = top + H - 1; y >= top; --y)
        if (!row(y, left, W)) {
            H = y - top + 1;
            break;
        }
    image->Unlock(kKXLockPixels);
    *out = {left, top, left + W, top + H};
}

// Copies part of a 32-bit picture, with its format and key, into a new picture the caller owns.
// The rectangle is not clipped: one that is empty or reaches outside the image gives null.
void CopyImageRect(cKXBuffer* image, const cKXRect& rect, cKXBuffer** out, cKXDisplayInterface* display)
{
    if (out == nullptr)
        return;
    *out = nullptr;
    if (image == nullptr || image->GetBitsPerPixel() != 32)
        return;
    const int32_t sw = static_cast<int32_t>(image->GetWidth()), sh = static_cast<int32_t>(image->GetHeight());
    if (rect.left < 0 || rect.top < 0 || rect.right > sw || rect.bottom > sh || rect.Width() <= 0 ||
        rect.Height() <= 0)
        return;
    cKXPixelFormat format;
    image->GetPixelFormat(&format);
    cKXBuffer* copy =
        NewPicture(display, static_cast<uint32_t>(rect.Width()), static_cast<uint32_t>(rect.Height()), format);
    if (copy == nullptr)
        return;
    if (!image->Lock(kKXLockPixels)) {
        copy->Release();
        return;
    }
    if (!copy->Lock(kKXLockPixels)) {
        image->Unlock(kKXLockPixels);
        copy->Release();
        return;
    }
    const auto* src = static_cast<const uint8_t*>(image->GetBits());
    auto* dst = static_cast<uint8_t*>(copy->GetBits());
    // Row by row, because the two pictures can have different pitches. The 4 bytes a pixel rest on
    // the depth test above.
    for (int32_t y = 0; y < rect.Height(); ++y)
        std::memcpy(dst + size_t{copy->GetPitch()} * static_cast<uint32_t>(y),
                    src + size_t{image->GetPitch()} * static_cast<uint32_t>(rect.top + y) +
                        size_t{4} * static_cast<uint32_t>(rect.left),
                    size_t{4} * static_cast<uint32_t>(rect.Width()));
    copy->Unlock(kKXLockPixels);
    image->Unlock(kKXLockPixels);
    uint32_t key = 0;
    // Without the key the copy would show the background as opaque, and the sprites made from it
    // would get no key either.
    if (KeyOf(image, key))
        copy->SetColorKey(key);
    *out = copy;
}

void ConvertTo565(cKXBuffer* image, cKXBuffer** out, cKXDisplayInterface* display)
{
    ConvertTo16(image, out, display, true);
}

void ConvertTo555(cKXBuffer* image, cKXBuffer** out, cKXDisplayInterface* display)
{
    ConvertTo16(image, out, display, false);
}

// The haze for a whole picture, in place; pictures that are not 32-bit stay as they are. The
// tables are built anew for each call, 768 entries, so it is meant to be called per picture and
// not per row.
void ScaleImageColours(cKXBuffer* image, float factor, uint8_t redOffset, uint8_t greenOffset, uint8_t blueOffset)
{
    if (image == nullptr || !image->Lock(kKXLockPixels))
        return;
    if (image->GetBitsPerPixel() != 32 || image->GetBits() == nullptr) {
        image->Unlock(kKXLockPixels);
        return;
    }
    const ColourScale scale(factor, redOffset, greenOffset, blueOffset);
    uint32_t key = 0;
    const bool keyed = KeyOf(image, key);
    const uint32_t w = image->GetWidth(), h = image->GetHeight(), pitch = image->GetPitch();
    auto* bits = static_cast<uint8_t*>(image->GetBits());
    for (uint32_t y = 0; y < h; ++y)
        scale.Row(reinterpret_cast<uint32_t*>(bits + size_t{pitch} * y), w, keyed, key);
    image->Unlock(kKXLockPixels);
}

// Whatever a CroppedView holds is held locked, so each picture is unlocked before its reference
// goes. The fields are set to null on the way, which makes a second call do nothing.
void CroppedView::Reset()
{
    for (cKXBuffer*& sprite : sprites)
        if (sprite != nullptr) {
            sprite->Unlock(kKXLockPixels);
            std::exchange(sprite, nullptr)->Release();
        }
    if (picture == nullptr)
        return;
    picture->Unlock(kKXLockPixels);
    std::exchange(picture, nullptr)->Release();
}

// First half of making a view's sprites: crops the canvas into a picture of its own and creates
// the four empty sprites, all locked, for MakeViewSpritePart to fill. The canvas is not read after
// this returns, so it can be drawn into again while the parts run. On failure out holds nothing.
bool CropViewSprites(cKXBuffer* canvas, int32_t anchorY, bool is565, CroppedView* out, cKXDisplayInterface* display)
{
    if (canvas == nullptr || out == nullptr)
        return false;
    out->Reset();
    cKXRect crop;
    CropToContent(canvas, &crop);
    cKXBuffer* copy = nullptr;
    CopyImageRect(canvas, crop, &copy, display);
    if (copy == nullptr)
        return false;
    // Locked for as long as it is held: the parts read it without a lock of
    // their own.
    if (!copy->Lock(kKXLockPixels)) {
        copy->Release();
        return false;
    }
    out->picture = copy;
    out->top = crop.top;
    out->anchorY = anchorY;
    out->is565 = is565;
    // Counts down once per call of MakeViewSpritePart; the call that takes it to zero hands over.
    // It must be set before the first part starts.
    out->partsLeft = kViewSpriteParts;
    out->failed = false;
    // The sprites, keyed with the packed key as ConvertTo565 and
    // ConvertTo555 key them.
    uint32_t key = 0;
    const bool keyed = KeyOf(copy, key);
    const cKXPixelFormat format(is565 ? kKXPixelFormat565 : kKXPixelFormat555, 16);
    for (int32_t i = 0; i < 4; ++i) {
        uint32_t w = 0, h = 0;
        cKXBuffer*& sprite = out->sprites[i];
        // When ScaledImageSize gives no size the sprite stays null, and the test below fails the
        // whole view rather than leave one scale out.
        if (ScaledImageSize(copy->GetWidth(), copy->GetHeight(), kZoomScales[i], &w, &h))
            sprite = NewPicture(display, w, h, format);
        if (sprite != nullptr && keyed)
            sprite->SetColorKey(is565 ? Pack888To565(key) : Pack888To555(key));
        // A sprite that could not be locked is dropped at once, without Unlock, because Reset
        // unlocks every sprite it finds.
        if (sprite != nullptr && !sprite->Lock(kKXLockPixels))
            std::exchange(sprite, nullptr)->Release();
        if (sprite == nullptr) {
            out->Reset();
            return false;
        }
    }
    return true;
}

namespace {

// What a part's rows go through on their way into the sprites.
struct SpriteRows {
    // The key is the 32-bit one of the cropped picture, since the haze works before packing. A
    // null haze entry means none, as for the 1/2 copy.
    const CroppedView& view;
    const ColourScale* haze[4];
    bool keyed;
    uint32_t key;
};

// Row y of scale `copy`: hazed (the three smaller scales), then packed.
void PackSpriteRow(void* context, uint32_t copy, uint32_t y, uint32_t* row, uint32_t width)
{
    const auto& rows = *static_cast<const SpriteRows*>(context);
    if (rows.haze[copy] != nullptr)
        rows.haze[copy]->Row(row, width, rows.keyed, rows.key);
    cKXBuffer* sprite = rows.view.sprites[copy];
    void* dst = static_cast<uint8_t*>(sprite->GetBits()) + size_t{sprite->GetPitch()} * y;
    const int32_t pitch = static_cast<int32_t>(sprite->GetPitch());
    // One row is copied, so the source pitch of 0 is never needed to reach a second one.
    if (rows.view.is565)
        CopyPixels32To565(dst, row, pitch, 0, width, 1);
    else
        CopyPixels32To555(dst, row, pitch, 0, width, 1);
}

// Takes scale index 1 to 3; 0 has no table and would read before the array. The tables are a local
// static, which C++ initialises once even when several threads arrive together.
const ColourScale& HazeOf(int32_t scale)
{
    static const ColourScale kTables[3] = {
        {kHaze[0].factor, kHaze[0].red, kHaze[0].green, kHaze[0].blue},
        {kHaze[1].factor, kHaze[1].red, kHaze[1].green, kHaze[1].blue},
        {kHaze[2].factor, kHaze[2].red, kHaze[2].green, kHaze[2].blue},
    };
    return kTables[scale - 1];
}

}  // namespace

// Second half: makes one share of the rows of the four sprites. After CropViewSprites it must be
// called once for each part number, on any thread and in any order, with the same out, because
// whichever call ends last fills it. The result speaks for this part alone, so the caller has to
// combine the results of all parts.
bool MakeViewSpritePart(CroppedView& view, int32_t part, SpriteSet* out)
{
    bool made = out != nullptr && view.picture != nullptr && part >= 0 && part < kViewSpriteParts;
    if (made) {
        SpriteRows rows{view, {nullptr, &HazeOf(1), &HazeOf(2), &HazeOf(3)}, false, 0};
        rows.keyed = KeyOf(view.picture, rows.key);
        for (cKXBuffer* sprite : view.sprites)
            made = made && sprite != nullptr && sprite->GetBits() != nullptr;
        made = made && ScaleLockedImage32Rows(kZoomScales, 4, view.picture, static_cast<uint32_t>(part),
                                              kViewSpriteParts, PackSpriteRow, &rows);
    }
    // Recorded before the counter drops, so that the last part sees it. A failed part still counts
    // down; otherwise the others would wait for a last one that never comes.
    if (!made)
        view.failed = true;
    // The last part to end hands the sprites over.
    if (view.partsLeft.fetch_sub(1) != 1 || view.failed)
        return made;
    for (int32_t i = 0; i < 4; ++i) {
        // The reference moves from the view to out, whose slots are overwritten without a release,
        // so out must come in empty.
        cKXBuffer* sprite = std::exchange(view.sprites[i], nullptr);
        sprite->Unlock(kKXLockPixels);
        const int32_t w = static_cast<int32_t>(sprite->GetWidth()), h = static_cast<int32_t>(sprite->GetHeight());
        // How far the anchor lies below the top of the crop, in sprite pixels. With the anchor at
        // 512 and the crop starting at row 301 the distance is 211, giving 105, 52, 26 and 13 for
        // the four scales. Rounding goes down, also for an anchor above the crop.
        const int32_t yOffset =
            static_cast<int32_t>(std::floor((view.anchorY - view.top) * static_cast<double>(kZoomScales[i])));
        // Smallest first: the 1/2 sprite goes to index 3 and the 1/16 sprite to index 0, with the
        // placement under the same index.
        out->images[3 - i] = sprite;
        const int32_t placement[4] = {0, yOffset, w, h - yOffset};
        std::copy_n(placement, 4, out->placements[3 - i]);
    }
    return made;
}

// Both halves in a row on the calling thread. Sprites are collected in a local set, and out is
// written when every part has succeeded, so a failure leaves it as it was.
bool MakeViewSprites(cKXBuffer* canvas, int32_t anchorY, bool is565, SpriteSet* out, cKXDisplayInterface* display)
{
    if (canvas == nullptr || out == nullptr)
        return false;
    CroppedView cropped;
    if (!CropViewSprites(canvas, anchorY, is565, &cropped, display))
        return false;
    SpriteSet made;
    bool ok = true;
    for (int32_t part = 0; part < kViewSpriteParts; ++part)
        ok = MakeViewSpritePart(cropped, part, &made) && ok;
    if (!ok)
        return false;
    std::copy_n(made.images, 4, out->images);
    std::copy_n(&made.placements[0][0], 16, &out->placements[0][0]);
    return true;
}

// The three steps on one thread. They are separate so that the drawing and the making of the
// sprites can run elsewhere than the preparation.
bool cConstructView::RenderViewSprites(int32_t view, cKXBuffer* const* canvasHolder, SpriteSet* out)
{
    ViewSpriteDraw draw;
    return out != nullptr && PrepareViewSprites(view, canvasHolder, &draw) && DrawViewSprites(draw) &&
           FinishViewSprites(draw, out);
}

// Sets the view, renderer and model up for one view; the drawing needs nothing more than the
// ViewSpriteDraw filled here. The views have to be asked for in the order 0, 1, 2, 3, because the
// model's turn adds up from call to call. The view's zoom, anchor and origin are not put back.
bool cConstructView::PrepareViewSprites(int32_t view, cKXBuffer* const* canvasHolder, ViewSpriteDraw* draw)
{
    cKXDisplayInterface* display = Display();
    if (display == nullptr || draw == nullptr)
        return false;
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    // The sprites follow the display's 16-bit layout. A display in another format ends the call
    // here, before the model has been turned.
    if (format.code == kKXPixelFormatDisplay16 || format.code == kKXPixelFormat565)
        draw->is565 = true;
    else if (format.code == kKXPixelFormat555 || format.code == kKXPixelFormat1555)
        draw->is565 = false;
    else
        return false;
    cKXBuffer* canvas = canvasHolder != nullptr ? *canvasHolder : nullptr;
    // A view that cannot be drawn is a failure, never an empty picture.
    if (canvas == nullptr || mModel == nullptr || !mRenderer || mRenderer->GetRenderTarget() != canvas ||
        !mRenderer->IsDeviceReady())
        return false;
    cBlockRenderer& renderer = *mRenderer;

    // Called on the class, not on this view's renderer, so it is no setting of a single view.
    cBlockRenderer::SetLightAzimuth(0.0f);
    if (view >= 0 && view <= 3) {
        // Each view after the first adds one turn of 128, so view 3 stands at 384 in the serial
        // order, the same as the angle 3 * 128 given to the renderer. Asking for view 2 alone
        // would turn the model by 128 but set the angle to 256.
        if (view > 0)
            mModel->Rotate(128);
        renderer.SetViewAngle(kConstructViewModePlain, view * 128);
    }
    cKXRect bounds;
    canvas->GetRect(&bounds);
    // Middle of the bottom edge: (64, 512) on a canvas of 128 x 512. The y value is one past the
    // last row, and MakeViewSpritePart measures the offsets from it.
    const cKXPoint anchor{static_cast<int32_t>((bounds.right - bounds.left) * 0.5), bounds.bottom - bounds.top};
    SetAnchor(anchor.x, anchor.y);
    // Anchor and zoom are set before FitGridToWindow, and mViewBox and mScale are read after it;
    // keep this order.
    mZoom = 3;
    FitGridToWindow();
    mModel->BuildSliceTables(mViewBox, mCursorCell);
    renderer.SetScale(mScale);
    SetRendererOrigin(anchor);
    renderer.SetSmoothTextures(true);
    renderer.SetOutlineFlag(true);
    draw->canvas = canvas;
    draw->anchorY = anchor.y;
    return true;
}

bool cConstructView::DrawViewSprites(const ViewSpriteDraw& draw)
{
    // The target must still be the canvas that was prepared, or the drawing would go to one
    // picture and the crop read another.
    if (draw.canvas == nullptr || !mRenderer || mRenderer->GetRenderTarget() != draw.canvas)
        return false;
    cBlockRenderer& renderer = *mRenderer;
    renderer.ClearTarget(kCanvasBackground);
    // BeginScene returns 0 for success; EndScene is called for a scene that has begun and not
    // otherwise.
    if (renderer.BeginScene() != 0)
        return false;
    DrawModel();
    renderer.EndScene();
    return true;
}

bool cConstructView::FinishViewSprites(const ViewSpriteDraw& draw, SpriteSet* out)
{
    if (draw.canvas == nullptr || out == nullptr)
        return false;
    // The colour the canvas was cleared to becomes its key, so pixels the model did not cover
    // count as transparent. This must precede the crop, which looks for that key.
    draw.canvas->SetColorKey(kCanvasBackground);
    return MakeViewSprites(draw.canvas, draw.anchorY, draw.is565, out, Display());
}

// The alternative to FinishViewSprites for a caller that spreads the parts over threads: it stops
// after the crop, and MakeViewSpritePart does the rest.
bool cConstructView::CropViewSprites(const ViewSpriteDraw& draw, CroppedView* out)
{
    if (draw.canvas == nullptr || out == nullptr)
        return false;
    draw.canvas->SetColorKey(kCanvasBackground);
    return ::CropViewSprites(draw.canvas, draw.anchorY, draw.is565, out, Display());
}

bool cConstructView::MakeViewSpritePart(CroppedView& view, int32_t part, SpriteSet* out)
{
    // The leading :: is needed: without it the name means this member, which would call itself
    // without end.
    return ::MakeViewSpritePart(view, part, out);
}

// Draws the model into a temporary canvas, then crops, scales and packs it and centres it in the
// model's preview picture. It borrows this view's own renderer, zoom and rotation for that, and
// puts them back afterwards, drawing the previous target again.
void cConstructView::RenderPreview()
{
    if (mModel == nullptr)
        return;
    const uint32_t savedBackground = mBackgroundPixel;
    cKXBuffer* previous = mRenderer ? mRenderer->GetRenderTarget() : nullptr;
    // Keeps the previous target alive while the renderer points at the temporary canvas; restore
    // gives this reference back on each way out.
    if (previous != nullptr)
        previous->AddRef();
    const cKXPoint savedOrigin = mRendererOrigin;
    auto restore = [&] {
        mBackgroundPixel = savedBackground;
        if (previous != nullptr)
            previous->Release();
    };
    cKXBuffer* preview = mModel->GetPreview();
    const int32_t plotClass = mModel->GetPlotClass();
    if (preview == nullptr || plotClass < 1 || plotClass > 5) {
        restore();
        return;
    }
    const PreviewCanvas& row = kPreviewCanvas[plotClass];
    cKXBuffer* canvas = NewPicture(Display(), row.width, row.height, cKXPixelFormat(kKXPixelFormat32, 32));
    if (canvas == nullptr) {
        restore();
        return;
    }
    // The preview is filled with its key colour first, so the border around the building is
    // transparent, and so is the whole picture if the drawing fails.
    const uint32_t magenta = preview->RGBToPixel(255, 0, 255);
    if (preview->Lock(kKXLockColorFill)) {
        preview->ClearToColor(magenta, nullptr);
        preview->Unlock(kKXLockColorFill);
    }
    preview->SetColorKey(magenta);
    const int32_t savedZoom = mZoom;
    mZoom = row.zoom;
    if (mRenderer) {
        // The origin sits at three quarters of the height and the anchor, set below, at the
        // bottom: (196, 1176) and (196, 1568) for class 1.
        SetRendererOrigin({static_cast<int32_t>(row.width * 0.5), static_cast<int32_t>(row.height * 0.75)});
        mRenderer->SetRenderTarget(canvas);
        mRenderer->ClearTarget(kCanvasBackground);
        cTextureTable* table = nullptr;
        mModel->GetTextureTable(&table);
        mRenderer->SetTextureTable(table);
        // GetTextureTable hands out a reference, which is given back once the renderer has been
        // told of the table.
        if (table != nullptr)
            table->Release();
        mRenderer->SetSmoothTextures(true);
    }
    FitGridToWindow();
    SetAnchor(static_cast<int32_t>(row.width * 0.5), static_cast<int32_t>(row.height));
    InvalidateLayer(0);
    // Kept in a local because the turns below change the model's rotation, and the undo at the end
    // must go by the value from before. Rotations 0 and 2 are drawn as they are.
    const int32_t rotation = mModel->GetRotation();
    if (rotation == 1)
        Rotate(-1, true);
    else if (rotation == 3)
        Rotate(1, true);
    // Built after the turn, so that the tables match the rotation the model is drawn in.
    mModel->BuildSliceTables(mViewBox, mCursorCell);
    bool drawn = false;
    if (mRenderer && mRenderer->IsDeviceReady()) {
        mRenderer->SetScale(mScale);
        mRenderer->SetViewAngle(kConstructViewModePlain, mModel->GetRotation() * 128);
        if (mRenderer->BeginScene() == 0) {
            DrawModel();
            mRenderer->EndScene();
            drawn = true;
        }
    }
    canvas->SetColorKey(kCanvasBackground);
    if (drawn) {
        cKXRect crop;
        CropToContent(canvas, &crop);
        cKXBuffer* cropped = nullptr;
        CopyImageRect(canvas, crop, &cropped, Display());
        cKXBuffer* scaled = nullptr;
        if (cropped != nullptr) {
            cKXRect p;
            preview->GetRect(&p);
            // The smaller of the two factors fits both directions. For a preview of 128 x 128 and
            // a crop of 200 x 500 these are 124 / 500 = 0.248 and 124 / 200 = 0.62; 0.248 gives a
            // picture about 50 wide and 124 high. A small crop can give a factor above 1.
            const double f = std::min(static_cast<double>(p.Height() - kPreviewBorder) / crop.Height(),
                                      static_cast<double>(p.Width() - kPreviewBorder) / crop.Width());
            scaled = ScaleImage32(static_cast<float>(f), cropped, nullptr, nullptr, nullptr, Display());
            cropped->Release();
        }
        cKXBuffer* packed = nullptr;
        if (scaled != nullptr) {
            cKXPixelFormat previewFormat;
            preview->GetPixelFormat(&previewFormat);
            if (previewFormat.code == kKXPixelFormat555)
                ConvertTo555(scaled, &packed, Display());
            else
                ConvertTo565(scaled, &packed, Display());
            scaled->Release();
        }
        if (packed != nullptr) {
            cKXRect t, p;
            packed->GetRect(&t);
            preview->GetRect(&p);
            // Centres the picture; when the space left is odd, the extra pixel goes to the right
            // or the bottom.
            const int32_t dx = (p.Width() - t.Width()) / 2, dy = (p.Height() - t.Height()) / 2;
            const cKXRect dest{t.left + dx, t.top + dy, t.right + dx, t.bottom + dy};
            if (preview->Lock(kKXLockBlit)) {
                preview->Blit(packed, &t, &dest, nullptr);
                preview->Unlock(kKXLockBlit);
            }
            packed->Release();
        }
    }
    // The opposite of the turn made before drawing. It comes before the previous target is drawn
    // again, so that the model appears there as it stood.
    if (rotation == 1)
        Rotate(1, true);
    else if (rotation == 3)
        Rotate(-1, true);
    mZoom = savedZoom;
    if (mRenderer) {
        SetRendererOrigin(savedOrigin);
        if (previous != nullptr) {
            mRenderer->SetRenderTarget(previous);
            cTextureTable* table = nullptr;
            mModel->GetTextureTable(&table);
            mRenderer->SetTextureTable(table);
            if (table != nullptr)
                table->Release();
            mRenderer->SetSmoothTextures(false);
            mModel->BuildSliceTables(mViewBox, mCursorCell);
            // The previous target has its anchor in the middle, unlike the canvases above, which
            // have it at the bottom.
            SetAnchor(static_cast<int32_t>(previous->GetWidth() / 2), static_cast<int32_t>(previous->GetHeight() / 2));
            FitGridToWindow();
            InvalidateLayer(0);
            if (mRenderer->BeginScene() == 0) {
                DrawModel();
                mRenderer->EndScene();
            }
        } else {
            // Without a previous target the renderer must let go of the canvas, which is released
            // next.
            mRenderer->SetRenderTarget(nullptr);
        }
    }
    canvas->Release();
    restore();
}
