/*
 * Holds one run-length block and answers buffer queries from it, together with a cached copy of
 * its header. A block enters through SetData, which checks it first, or through EncodeRect, which
 * builds it from a locked source buffer; both then refresh the cached header and the colour key.
 * Pixel reads and writes go through KXRLEPixelIndex, which maps a position to a place in the
 * block's pixel area. Colour packing and the meaning of format code 1 come from the display
 * system, looked up on each call. Whatever replaces or rewrites the block must keep the cached
 * header in step, since sizes, depth and pixel offset are taken from the cache.
 */
#include "graphics/sprites/rle_image.h"

#include <new>

#include "graphics/display/display_system.h"

namespace {

// The block's size word, read before the block is known to hold together.
uint32_t SizeWord(const cKXRLEImageData* block) { return KXLoadLE32(KXRLEBytes(block)); }

}  // namespace

cKXRLEImage::~cKXRLEImage() { FreeBlock(); }

// An unknown id leaves both *out and the use count untouched. The casts matter because out is
// untyped: the two base classes sit at different addresses in the object, so the caller must get
// the pointer for exactly the interface it asked for.
bool cKXRLEImage::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDUnknown || iid == kKXIIDBuffer) {
        *out = static_cast<cKXBuffer*>(this);
    } else if (iid == kKXIIDRLEImage) {
        *out = static_cast<cKXRLEImageInterface*>(this);
    } else {
        return false;
    }
    AddRef();
    return true;
}

uint32_t cKXRLEImage::AddRef()
{
    mCounted = true;
    return ++mUseCount;
}

// A new image has count 0 and mCounted false, so a Release without any AddRef destroys it at once.
// After two AddRef calls the first Release answers 1 and the second finds the count at 1, deletes
// the object and answers 0. Nothing may touch a member after the delete.
uint32_t cKXRLEImage::Release()
{
    if (mCounted && mUseCount != 1)
        return --mUseCount;
    mUseCount = 0;
    delete this;
    return 0;
}

// Works without a block too, since deleting a null array does nothing. Clearing the header along
// with the pointer keeps the size queries from describing a block that is gone.
void cKXRLEImage::FreeBlock()
{
    KXFreeRLEImageData(mBlock);
    mBlock = nullptr;
    mHeader = {};
}

bool cKXRLEImage::SetData(cKXRLEImageData* block, bool adopt)
{
    if (block == nullptr) {
        if (adopt) {
            // Detach: a lent block goes back to its owner untouched.
            mBlock = nullptr;
            mHeader = {};
            return true;
        }
        // Nothing to copy.
        return false;
    }
    cKXRLEHeader header;
    // The caller passes no length, so the block is measured against its own size word; the check
    // shows that it is consistent in itself, not that the memory behind it is that long.
    if (!KXCheckRLEImageData(block, SizeWord(block), &header))
        return false;
    // Handing back the held pointer only refreshes the header and key; going through FreeBlock
    // here would free the very block being stored. For any other block the copy is made before the
    // old one is freed, so a failed allocation leaves the image as it was. An adopted block must
    // come from KXAllocRLEImageData, because FreeBlock later releases it the same way.
    if (block != mBlock) {
        cKXRLEImageData* kept = adopt ? block : KXCopyRLEImageData(block);
        if (kept == nullptr)
            return false;
        FreeBlock();
        mBlock = kept;
    }
    mHeader = header;
    SetColorKey(header.transparent);
    mRect = {0, 0, header.width, header.height};
    return true;
}

bool cKXRLEImage::GetDataCopy(cKXRLEImageData** outBlock, uint32_t* outSize)
{
    if (outBlock == nullptr || outSize == nullptr)
        return false;
    *outBlock = nullptr;
    *outSize = 0;
    if (mBlock == nullptr)
        return false;
    cKXRLEImageData* copy = KXCopyRLEImageData(mBlock);
    if (copy == nullptr)
        return false;
    *outBlock = copy;
    *outSize = mHeader.totalSize;
    return true;
}

bool cKXRLEImage::Encode(cKXBuffer* source, cKXRLEImageData** outBlock, uint32_t* outSize)
{
    if (source == nullptr || outBlock == nullptr || outSize == nullptr)
        return false;
    // From here on there is a single way out, so that a successful Lock is matched by the Unlock
    // below even when the source is refused or encoding fails.
    if (!source->Lock(kKXLockPixels))
        return false;
    cKXPixelFormat format;
    source->GetPixelFormatOut(&format);
    cKXColorKeyRecord key;
    source->GetColorKeyRecord(&key);
    cKXRLESource area;
    area.bits = source->GetBits();
    area.pitch = source->GetPitch();
    area.width = source->GetWidth();
    area.height = source->GetHeight();
    area.bitsPerPixel = format.bitsPerPixel;
    area.formatCode = format.code;
    area.key = key.low;

    bool encoded = false;
    const bool describable = (area.bitsPerPixel == 8 || area.bitsPerPixel == 16) &&
                             area.width <= kKXRLEMaxWidth && area.height <= kKXRLEMaxHeight;
    if (describable) {
        mRect = {0, 0, static_cast<int32_t>(area.width), static_cast<int32_t>(area.height)};
        encoded = KXEncodeRLEImageData(area, outBlock, outSize);
    }
    source->Unlock(kKXLockPixels);
    return encoded;
}

// Unlike SetData, the old block goes first, so a failure leaves the image without a block. On
// success Encode has already set mRect, and the header is read back unchecked because the encoder
// has just written it.
bool cKXRLEImage::EncodeRect(cKXBuffer* source)
{
    FreeBlock();
    cKXRLEImageData* block = nullptr;
    uint32_t size = 0;
    if (!Encode(source, &block, &size))
        return false;
    mBlock = block;
    mHeader = KXReadRLEHeader(KXRLEBytes(block));
    SetColorKey(mHeader.transparent);
    return true;
}

bool cKXRLEImage::ReservedCall(uint32_t, uint32_t) { return false; }

uint8_t cKXRLEImage::SetFlag(uint8_t flag)
{
    mEdgeBlend = flag;
    return flag;
}

cKXBuffer* cKXRLEImage::GetOuter() { return this; }

bool cKXRLEImage::Shutdown()
{
    FreeBlock();
    return true;
}

bool cKXRLEImage::Free() { return Shutdown(); }

bool cKXRLEImage::CheckReady() { return mBlock != nullptr; }

uint32_t cKXRLEImage::GetWidth() { return mHeader.width; }

uint32_t cKXRLEImage::GetHeight() { return mHeader.height; }

void cKXRLEImage::GetRect(cKXRect* out)
{
    if (out != nullptr)
        *out = mRect;
}

const cKXRect* cKXRLEImage::GetRectPtr() { return &mRect; }

uint32_t cKXRLEImage::GetMemorySize() { return mHeader.totalSize + 4; }

cKXPixelFormat* cKXRLEImage::GetPixelFormat(cKXPixelFormat* out)
{
    if (out != nullptr) {
        // The header's code is read as a signed 16-bit value.
        *out = mBlock == nullptr ? cKXPixelFormat()
                                 : cKXPixelFormat(static_cast<uint32_t>(int32_t{mHeader.formatCode}));
    }
    return out;
}

cKXPixelFormat* cKXRLEImage::GetPixelFormatOut(cKXPixelFormat* out) { return GetPixelFormat(out); }

uint32_t cKXRLEImage::GetBitsPerPixel() { return 16; }

uint32_t cKXRLEImage::GetBytesPerPixel() { return 2; }

uint32_t cKXRLEImage::GetPixel(int32_t x, int32_t y)
{
    if (mBlock == nullptr)
        return mKeyValue;
    const uint8_t* bytes = KXRLEBytes(mBlock);
    // A negative coordinate turns into a huge unsigned one, -1 into 4294967295, and so fails the
    // index function's width or height test without a check of its own here.
    const int64_t index = KXRLEPixelIndex(bytes, mHeader, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    if (index < 0)
        return mKeyValue;
    const uint8_t* pixels = bytes + mHeader.PixelOffset();
    if (mHeader.depthCode == kKXRLEDepth16)
        return KXLoadLE16(pixels + index * 2);
    return pixels[index];
}

void cKXRLEImage::SetPixel(int32_t x, int32_t y, uint32_t value)
{
    if (mBlock == nullptr)
        return;
    uint8_t* bytes = KXRLEBytes(mBlock);
    const int64_t index = KXRLEPixelIndex(bytes, mHeader, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    if (index < 0)
        return;
    uint8_t* pixels = bytes + mHeader.PixelOffset();
    if (mHeader.depthCode == kKXRLEDepth16)
        KXStoreLE16(pixels + index * 2, static_cast<uint16_t>(value));
    else
        pixels[index] = static_cast<uint8_t>(value);
}

// Sets both copies of the key: mKeyValue, which GetPixel answers outside the spans, and the
// record's first word, which IsTransparentAt compares with.
void cKXRLEImage::SetColorKey(uint32_t value)
{
    mKeyValue = value;
    mColorKey.low = value;
}

bool cKXRLEImage::IsColorKeyed() { return true; }

bool cKXRLEImage::IsTransparentAt(int32_t x, int32_t y) { return GetPixel(x, y) == mColorKey.low; }

bool cKXRLEImage::GetColorKeyValue(uint32_t* out)
{
    if (out != nullptr)
        *out = mColorKey.low;
    return true;
}

void cKXRLEImage::ClearColorKey() { SetColorKey(0); }

void cKXRLEImage::SetColorKeyRecord(const cKXColorKeyRecord* record)
{
    if (record != nullptr)
        mColorKey.low = record->low;
}

cKXColorKeyRecord* cKXRLEImage::GetColorKeyPtr() { return &mColorKey; }

void cKXRLEImage::GetColorKeyRecord(cKXColorKeyRecord* out)
{
    if (out != nullptr)
        *out = mColorKey;
}

// Replaces a code of 1 in place and passes other codes through unexamined; the callers decide
// which pairs they support.
bool cKXRLEImage::ResolveTarget(uint32_t& to)
{
    if (to != 1)
        return true;
    cKXDisplayInterface* display = KXGetDisplaySystem();
    if (display == nullptr)
        return false;
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    // A display without an open buffer has no format to convert to.
    if (format.code == 0 || format.code == 1)
        return false;
    to = format.code;
    return true;
}

// The 0 given without a display cannot be told from a colour whose pixel value is 0; RGBToPixelOut
// reports that case as false.
uint32_t cKXRLEImage::RGBToPixel(uint8_t r, uint8_t g, uint8_t b)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    return display != nullptr ? display->RGBToPixel(r, g, b) : 0;
}

bool cKXRLEImage::RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    return display != nullptr && display->RGBToPixelOut(out, r, g, b);
}

bool cKXRLEImage::PixelToRGB(uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    return display != nullptr && display->PixelToRGB(pixel, r, g, b);
}

namespace {
cKXBuffer* DisplayBuffer()
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    cKXGraphicsSystem* graphics = display != nullptr ? display->GetGraphicsSystem() : nullptr;
    return graphics != nullptr ? graphics->GetBuffer() : nullptr;
}
}  // namespace

KXPackFunction cKXRLEImage::GetPackFunction()
{
    cKXBuffer* buffer = DisplayBuffer();
    return buffer != nullptr ? buffer->GetPackFunction() : nullptr;
}

KXUnpackFunction cKXRLEImage::GetUnpackFunction()
{
    cKXBuffer* buffer = DisplayBuffer();
    return buffer != nullptr ? buffer->GetUnpackFunction() : nullptr;
}

bool cKXRLEImage::ReservedViewCall1() { return false; }

bool cKXRLEImage::ReservedViewCall2() { return false; }

bool cKXRLEImage::ConvertPixel(uint16_t* pixel, uint32_t from, uint32_t to)
{
    if (pixel == nullptr || !ResolveTarget(to))
        return false;
    // Compared after the target is resolved, so from 5 to 1 on a display of code 5 succeeds with
    // the pixel unchanged.
    if (from == to)
        return true;
    if (!((from == 5 && to == 7) || (from == 7 && to == 5)))
        return false;
    *pixel = KXConvertRLEPixel(*pixel, from);
    return true;
}

bool cKXRLEImage::ConvertFormat(uint32_t from, uint32_t to)
{
    if (mBlock == nullptr || !ResolveTarget(to))
        return false;
    if (mHeader.depthCode != kKXRLEDepth16 || from == to)
        return true;
    if (!KXConvertRLEImageData(mBlock, from, to))
        return false;
    // KXConvertRLEImageData has changed the code inside the block, so the cached header must
    // follow. It has also refused pairs other than 5 and 7, which KXConvertRLEPixel relies on for
    // the key.
    mHeader.formatCode = static_cast<int16_t>(static_cast<uint16_t>(to));
    mKeyValue = KXConvertRLEPixel(static_cast<uint16_t>(mKeyValue), from);
    return true;
}

// The caller should take a reference with AddRef before sharing the pointer, as the count starts
// at 0.
cKXInterface* KXCreateRLEImage()
{
    cKXRLEImage* image = new (std::nothrow) cKXRLEImage();
    if (image == nullptr)
        return nullptr;
    return static_cast<cKXRLEImageInterface*>(image);
}
