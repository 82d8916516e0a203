/*
 * Keeps a buffer's pixels in one vector that a test can inspect after some drawing code has run.
 * Init lays the memory out once; drawing code then goes through Lock, GetBits and GetPitch, which
 * yield null and 0 until a lock is held, while the test reads and writes through Row and the At
 * functions at any time. GuardsIntact afterwards compares the bytes around the pixels with the
 * value Init left there. Lock calls go to one log shared by all memory buffers. Objects start with
 * no references and delete themselves in Release, so they belong on the heap with a counted
 * holder.
 */
#pragma once
// A buffer on plain memory for graphics tests: pixels behind guard bytes
// (and row padding) that show any write outside the buffer, locks that can
// be made to fail, and a log of lock calls.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/com/com_director.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/buffers/raster.h"

namespace travonel_test {

// One log for the whole test program, in call order across buffers. Nothing here empties it, so a
// test that compares entries clears it first.
inline std::vector<std::string>& BufferLockLog()
{
    static std::vector<std::string> log;
    return log;
}

class cMemoryBuffer : public cKXBuffer {
public:
    // Bytes before the first row and after the last. A stray write further out than this leaves
    // the vector's memory altogether.
    static constexpr size_t kGuard = 64;
    // A stray write of this same value goes unnoticed.
    static constexpr uint8_t kGuardByte = 0xA5;
    // The layout code 4 (the display's) becomes.
    static inline uint32_t sDisplayCode = kKXPixelFormat565;
    // Objects constructed and not yet destroyed; a test can compare it before and after to find a
    // lost reference.
    static inline int sLive = 0;

    cMemoryBuffer() { ++sLive; }
    // The result of Init is dropped: with a zero width or height the buffer stays without pixel
    // memory, and Row must not be used.
    cMemoryBuffer(uint32_t width, uint32_t height, uint32_t code, std::string name = "buffer") : mName(std::move(name))
    {
        ++sLive;
        Init(width, height, cKXPixelFormat(code), nullptr, 0, 0, 0);
    }
    ~cMemoryBuffer() override { --sLive; }

    // Success adds a reference the caller has to release. A refusal leaves *out as it was.
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDUnknown && iid != kKXIIDBuffer)
            return false;
        *out = static_cast<cKXBuffer*>(this);
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefCount; }
    // Needs an earlier AddRef: the count is unsigned and starts at 0, so a lone Release would wrap
    // it instead of deleting.
    uint32_t Release() override
    {
        if (--mRefCount == 0) {
            delete this;
            return 0;
        }
        return mRefCount;
    }

    bool Init(uint32_t width, uint32_t height, cKXPixelFormat format, cKXPalette*, uint32_t, uint32_t,
              uint8_t) override
    {
        // A second Init is refused, so row pointers a test has taken stay valid.
        if (mReady || width == 0 || height == 0)
            return false;
        // Resolved before anything is computed, so the pitch and the reported format are those of
        // the real layout.
        if (format.code == kKXPixelFormatDisplay16)
            format = cKXPixelFormat(sDisplayCode);
        mFormat = format;
        mWidth = width;
        mHeight = height;
        // Padding after every row, so row overruns show as well.
        mPitch = ((width * (format.bitsPerPixel == 0 ? 8 : format.bitsPerPixel) + 7) / 8 + 6 + 3) & ~3u;
        // Everything starts as guard bytes, then the loop zeroes just the pixels. For 4 x 2 at 16
        // bits a row has 8 pixel bytes and a pitch of (8 + 9) & ~3 = 16, so the vector holds 64 +
        // 32 + 64 = 160 bytes.
        mMemory.assign(kGuard * 2 + size_t{mPitch} * height, kGuardByte);
        for (uint32_t y = 0; y < height; ++y)
            std::memset(Row(y), 0, width * GetBytesPerPixel());
        mRect = {0, 0, int32_t(width), int32_t(height)};
        mReady = true;
        return true;
    }

    bool Lock(uint32_t flags) override
    {
        if (mFailLock) {
            BufferLockLog().push_back("refuse " + mName);
            return false;
        }
        BufferLockLog().push_back("lock " + mName + " " + std::to_string(flags));
        ++mLocks;
        return true;
    }
    bool Unlock(uint32_t flags) override
    {
        BufferLockLog().push_back("unlock " + mName + " " + std::to_string(flags));
        // An unlock without a lock is logged but keeps the count at 0, so the next Lock still
        // opens the memory.
        if (mLocks > 0)
            --mLocks;
        return true;
    }
    bool IsLocked() override { return mLocks > 0; }

    uint32_t GetWidth() override { return mWidth; }
    uint32_t GetHeight() override { return mHeight; }
    void GetRect(cKXRect* out) override { *out = mRect; }
    const cKXRect* GetRectPtr() override { return &mRect; }
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        *out = mFormat;
        return out;
    }
    cKXPixelFormat* GetPixelFormatOut(cKXPixelFormat* out) override { return GetPixelFormat(out); }
    uint32_t GetBitsPerPixel() override { return mFormat.bitsPerPixel; }
    uint32_t GetBytesPerPixel() override { return mFormat.bitsPerPixel / 8; }

    bool ClipStretchRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip, float*,
                          float*) override
    {
        // The two scale outputs are not written; callers must not read them.
        return ClipStretchRectPair(target, src, dst, clip);
    }

    void SetColorKey(uint32_t value) override
    {
        mKey.low = value;
        mKey.flags |= kKXColorKeyKeyed;
    }
    bool IsColorKeyed() override { return (mKey.flags & kKXColorKeyKeyed) != 0; }
    bool GetColorKeyValue(uint32_t* out) override
    {
        if (!IsColorKeyed())
            return false;
        *out = mKey.low;
        return true;
    }
    void ClearColorKey() override { mKey.flags &= ~kKXColorKeyKeyed; }

    KXPackFunction GetPackFunction() override { return KXGetPackFunction(mFormat.code); }
    KXUnpackFunction GetUnpackFunction() override { return KXGetUnpackFunction(mFormat.code); }

    // Pixel memory only under a lock, as a surface gives it.
    void* GetBits() override { return mLocks > 0 ? Row(0) : nullptr; }
    uint32_t GetPitch() override { return mLocks > 0 ? mPitch : 0; }

    // Test access, lock or not.
    uint8_t* Row(uint32_t y) { return mMemory.data() + kGuard + size_t{y} * mPitch; }
    // No range check. The pitch is a multiple of 4 and so is the guard size, which keeps 16 and
    // 32-bit pixels aligned in every row.
    uint16_t& At16(uint32_t x, uint32_t y) { return reinterpret_cast<uint16_t*>(Row(y))[x]; }
    uint8_t& At8(uint32_t x, uint32_t y) { return Row(y)[x]; }
    uint32_t& At32(uint32_t x, uint32_t y) { return reinterpret_cast<uint32_t*>(Row(y))[x]; }
    void Fill16(uint16_t v)
    {
        for (uint32_t y = 0; y < mHeight; ++y)
            for (uint32_t x = 0; x < mWidth; ++x)
                At16(x, y) = v;
    }
    void Fill8(uint8_t v)
    {
        // Writes one byte per pixel, so it covers whole rows in 8-bit layouts only.
        for (uint32_t y = 0; y < mHeight; ++y)
            std::memset(Row(y), v, mWidth);
    }
    // Guards and row padding untouched.
    bool GuardsIntact()
    {
        const size_t rowBytes = size_t{mWidth} * GetBytesPerPixel();
        // One index checks both guards, the back one from its end inwards.
        for (size_t i = 0; i < kGuard; ++i) {
            if (mMemory[i] != kGuardByte || mMemory[mMemory.size() - 1 - i] != kGuardByte)
                return false;
        }
        for (uint32_t y = 0; y < mHeight; ++y) {
            for (size_t i = rowBytes; i < mPitch; ++i) {
                if (Row(y)[i] != kGuardByte)
                    return false;
            }
        }
        return true;
    }

    std::string mName = "buffer";
    bool mFailLock = false;
    int mLocks = 0;

private:
    uint32_t mRefCount = 0;
    bool mReady = false;
    cKXPixelFormat mFormat;
    uint32_t mWidth = 0, mHeight = 0, mPitch = 0;
    cKXRect mRect;
    cKXColorKeyRecord mKey;
    std::vector<uint8_t> mMemory;
};

// A test's reference to a new memory buffer.
inline cKXCounted<cMemoryBuffer> MakeMemoryBuffer(uint32_t width, uint32_t height, uint32_t code,
                                                  std::string name = "buffer")
{
    return cKXCounted<cMemoryBuffer>(new cMemoryBuffer(width, height, code, std::move(name)));
}

inline cKXInterface* CreateMemoryBufferObject()
{
    // Returned without a reference and before Init; the receiver does both.
    return static_cast<cKXBuffer*>(new cMemoryBuffer());
}

// Makes kKXCLSIDBuffer create memory buffers through the program's director.
inline void RegisterMemoryBufferClass()
{
    // The initialiser of the static runs once per process, so repeated calls add the class a
    // single time.
    static const bool registered = [] {
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, CreateMemoryBufferObject, 0);
        return true;
    }();
    (void)registered;
}

}  // namespace travonel_test
