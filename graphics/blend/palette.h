#pragma once
// cKXPalette: a reference-counted table of colour entries of 16, 24 or 32 bits.
//
// Entries as stored and as read: 16 bits one u16 (a pixel of a 16-bit
// layout); 24 bits three bytes red, green, blue, read as 0x00RRGGBB; 32 bits
// one u32.

#include <cstdint>
#include <memory>

#include "foundation/com/interface.h"

inline constexpr KXIID kKXIIDPalette{0x5DE};  // cKXPalette*

class cKXPalette : public cKXInterface {
public:
    cKXPalette() = default;
    cKXPalette(const cKXPalette&) = delete;
    cKXPalette& operator=(const cKXPalette&) = delete;

    // Ids 1 and kKXIIDPalette give the palette.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // The last reference destroys the palette.
    uint32_t Release() override;
    virtual bool Init();
    virtual bool Shutdown();
    virtual int32_t GetCount();
    virtual int32_t GetBits();
    // False for an index outside 0 .. count - 1 or an entry width other than
    // 16, 24 and 32.
    virtual bool GetEntry(int32_t index, uint32_t* out);
    virtual bool SetEntry(int32_t index, const uint32_t* value);
    // Reads every entry and discards them.
    virtual void Touch(uint32_t unused);
    // Replaces the data by room for count entries (rounded up to even) of
    // bits each; any width is kept, only 16, 24 and 32 are readable.
    virtual bool Alloc(int32_t count, int32_t bits);
    virtual uint8_t* GetData();
    virtual bool Reserved1();
    virtual bool Reserved2(uint32_t unused);
    virtual ~cKXPalette() = default;

    // Bytes of entry data.
    int64_t GetDataSize() const { return mDataSize; }

protected:
    uint32_t mRefCount = 0;
    int32_t mCount = 0;
    int32_t mBits = 0;
    std::unique_ptr<uint8_t[]> mData;
    int64_t mDataSize = 0;
};
