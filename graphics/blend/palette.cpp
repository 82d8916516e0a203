/*
 * Keeps a colour table in one owned byte buffer and converts entries between their stored bytes
 * and a 32-bit value. Alloc sets the entry count, the entry width and the buffer, and the
 * accessors find an entry at its index times its width in bytes. Count and width stay set even
 * when no buffer was made, so the accessors test the buffer separately. The reference count starts
 * at zero and the object deletes itself in Release, so it has to live on the heap.
 */
#include "graphics/blend/palette.h"

#include <new>

#include "foundation/files/byte_order.h"

bool cKXPalette::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr || (iid != kKXIIDUnknown && iid != kKXIIDPalette))
        return false;
    if (iid == kKXIIDUnknown)
        *out = static_cast<cKXInterface*>(this);
    else
        *out = this;
    // The pointer handed out carries its own reference, which the receiver gives back with
    // Release.
    AddRef();
    return true;
}

uint32_t cKXPalette::AddRef()
{
    return ++mRefCount;
}

uint32_t cKXPalette::Release()
{
    // A palette nobody added a reference to goes with its first Release
    // rather than wrapping its count.
    if (mRefCount <= 1) {
        mRefCount = 0;
        delete this;
        return 0;
    }
    return --mRefCount;
}

bool cKXPalette::Init()
{
    return true;
}

bool cKXPalette::Shutdown()
{
    return true;
}

int32_t cKXPalette::GetCount()
{
    return mCount;
}

int32_t cKXPalette::GetBits()
{
    return mBits;
}

bool cKXPalette::GetEntry(int32_t index, uint32_t* out)
{
    if (index < 0 || index >= mCount || mData == nullptr || out == nullptr)
        return false;
    const uint8_t* p;
    switch (mBits) {
    case 16:
        p = mData.get() + static_cast<size_t>(index) * 2;
        *out = KXLoadLE16(p);
        return true;
    case 24:
        // Red is the most significant byte: stored bytes 0x12, 0x34, 0x56 read as 0x123456.
        p = mData.get() + static_cast<size_t>(index) * 3;
        *out = static_cast<uint32_t>(p[0]) * 65536u + static_cast<uint32_t>(p[1]) * 256u + p[2];
        return true;
    case 32:
        p = mData.get() + static_cast<size_t>(index) * 4;
        *out = KXLoadLE32(p);
        return true;
    default:
        return false;
    }
}

bool cKXPalette::SetEntry(int32_t index, const uint32_t* value)
{
    if (index < 0 || index >= mCount || mData == nullptr || value == nullptr)
        return false;
    const uint32_t v = *value;
    uint8_t* p;
    switch (mBits) {
    case 16:
        p = mData.get() + static_cast<size_t>(index) * 2;
        // Only the low 16 bits of the value are kept.
        KXStoreLE16(p, static_cast<uint16_t>(v));
        return true;
    case 24:
        p = mData.get() + static_cast<size_t>(index) * 3;
        p[0] = static_cast<uint8_t>(v >> 16);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v);
        return true;
    case 32:
        p = mData.get() + static_cast<size_t>(index) * 4;
        KXStoreLE32(p, v);
        return true;
    default:
        return false;
    }
}

void cKXPalette::Touch(uint32_t)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < mCount; ++i)
        GetEntry(i, &value);
}

bool cKXPalette::Alloc(int32_t count, int32_t bits)
{
    // The old buffer goes first, so earlier pointers from GetData become invalid and no old
    // entries carry over.
    mData.reset();
    mDataSize = 0;
    mCount = count;
    mBits = bits;
    if (count <= 0 || bits <= 0)
        return true;
    // An odd count gets room for one more entry.
    const int64_t entries = static_cast<int64_t>((count - 1) | 1) + 1;
    // Three entries of 24 bits get room for four: 4 * 24 / 8 = 12 bytes. The 64-bit product cannot
    // overflow, even for the largest count and width.
    const int64_t size = entries * bits / 8;
    // Nothing near this size is a colour table; such a request gets no data.
    constexpr int64_t kMaxBytes = int64_t{1} << 30;
    if (size <= 0 || size > kMaxBytes)
        return true;
    // Cleared, so no stale bytes ever leave the table.
    mData.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
    // The answer is true with or without a buffer; a null GetData tells the difference.
    if (mData != nullptr)
        mDataSize = size;
    return true;
}

uint8_t* cKXPalette::GetData()
{
    return mData.get();
}

bool cKXPalette::Reserved1()
{
    return false;
}

bool cKXPalette::Reserved2(uint32_t)
{
    return false;
}
