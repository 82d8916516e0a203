#pragma once
// cTextureTable: the 256 slots that turn a face's one-byte texture number
// into an image entry, with a use count per slot. Slot 0 means no texture.
// Entries belong to the image library; the table does not own them.

#include <array>
#include <cstdint>

class cImageEntry;

inline constexpr uint32_t kTextureSlotCount = 256;

class cTextureTable {
public:
    cTextureTable() = default;
    cTextureTable(const cTextureTable&) = delete;
    cTextureTable& operator=(const cTextureTable&) = delete;

    uint32_t AddRef() { return ++mRefCount; }
    // Destroys the table at 0.
    uint32_t Release();

    // Slot numbers are 0 to 255; callers keep them in range.
    bool GetSlot(uint32_t slot, cImageEntry** out) const;
    cImageEntry* GetEntry(uint32_t slot) const { return mSlots[slot].entry; }
    // A held entry is dropped and its count zeroed; storing keeps the count.
    void SetSlot(uint32_t slot, cImageEntry* entry);
    void GetUseCount(uint32_t slot, uint32_t* out) const { *out = mSlots[slot].useCount; }
    uint32_t GetUseCount(uint32_t slot) const { return mSlots[slot].useCount; }
    // Count 0 drops the entry.
    void SetUseCount(uint32_t slot, uint32_t count);
    uint32_t AddUse(uint32_t slot) { return ++mSlots[slot].useCount; }
    // From 1 to 0 drops the entry.
    uint32_t RemoveUse(uint32_t slot);
    // The first slot holding the entry (a null entry finds an empty slot 0),
    // else one given by AddEntry.
    bool FindOrAddEntry(cImageEntry* entry, uint32_t* outSlot);
    bool AddEntry(cImageEntry* entry, uint32_t* outSlot);
    // Among slots 1 to 255 the least used, the lowest number on ties; a slot
    // still holding an entry may be taken over.
    bool FindFreeSlot(uint32_t* outSlot) const;

private:
    ~cTextureTable() = default;

    struct Slot {
        uint32_t useCount = 0;
        cImageEntry* entry = nullptr;
    };
    std::array<Slot, kTextureSlotCount> mSlots{};
    uint32_t mRefCount = 0;
};
