/*
 * Hands out numbered texture slots and counts their uses. FindOrAddEntry looks for the entry first
 * and otherwise goes through AddEntry, which has FindFreeSlot pick a slot and SetSlot fill it.
 * Adding an entry counts no use: callers do that with AddUse or SetUseCount, and until then the
 * slot, at count 0, may be picked again.
 */
#include "building/model/texture_table.h"

uint32_t cTextureTable::Release()
{
    const uint32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

bool cTextureTable::GetSlot(uint32_t slot, cImageEntry** out) const
{
    *out = mSlots[slot].entry;
    return *out != nullptr;
}

void cTextureTable::SetSlot(uint32_t slot, cImageEntry* entry)
{
    if (mSlots[slot].entry != nullptr) {
        mSlots[slot].entry = nullptr;
        mSlots[slot].useCount = 0;
    }
    if (entry != nullptr)
        mSlots[slot].entry = entry;
}

void cTextureTable::SetUseCount(uint32_t slot, uint32_t count)
{
    if (count == 0)
        mSlots[slot].entry = nullptr;
    mSlots[slot].useCount = count;
}

uint32_t cTextureTable::RemoveUse(uint32_t slot)
{
    // The count must be above 0 here: from 0 it would wrap to 0xFFFFFFFF and the entry would stay.
    const uint32_t count = --mSlots[slot].useCount;
    if (count == 0)
        mSlots[slot].entry = nullptr;
    return count;
}

bool cTextureTable::FindOrAddEntry(cImageEntry* entry, uint32_t* outSlot)
{
    for (uint32_t slot = 0; slot < kTextureSlotCount; ++slot) {
        if (mSlots[slot].entry == entry) {
            *outSlot = slot;
            return true;
        }
    }
    return AddEntry(entry, outSlot);
}

bool cTextureTable::AddEntry(cImageEntry* entry, uint32_t* outSlot)
{
    uint32_t slot = 0;
    if (!FindFreeSlot(&slot))
        return false;
    SetSlot(slot, entry);
    *outSlot = slot;
    return true;
}

bool cTextureTable::FindFreeSlot(uint32_t* outSlot) const
{
    // A slot can be picked only while its count is below this start value.
    uint32_t limit = 0xFFFFFFFFu;
    bool found = false;
    for (uint32_t slot = 1; slot < kTextureSlotCount; ++slot) {
        if (mSlots[slot].useCount < limit) {
            limit = mSlots[slot].useCount;
            *outSlot = slot;
            found = true;
        }
    }
    return found;
}
