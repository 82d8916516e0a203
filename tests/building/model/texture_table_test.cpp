/*
 * Checks how cTextureTable hands out its slots and counts their uses. An entry already present
 * keeps its slot; otherwise the slot with the lowest count is taken, even if it is occupied.
 * Adding an entry does not count as a use, so AddUse must follow before the next addition to hold
 * the slot. Slot 0 stays empty and stands for "no texture".
 */
#include "building/model/texture_table.h"

#include <gtest/gtest.h>

#include "building/model/image_library.h"

namespace {

class TextureTableTest : public testing::Test {
protected:
    void SetUp() override { mTable->AddRef(); }
    // A result of 0 shows that the fixture's reference was the last one.
    void TearDown() override { EXPECT_EQ(mTable->Release(), 0u); }

    cTextureTable* mTable = new cTextureTable();
    // The table is tested with the addresses of these entries, so they need no display.
    cImageEntry mE{nullptr}, mF{nullptr}, mG{nullptr};
};

TEST_F(TextureTableTest, FindOrAddEntryTakesTheLeastUsedSlot)
{
    uint32_t slot = 99;
    ASSERT_TRUE(mTable->FindOrAddEntry(&mE, &slot));
    EXPECT_EQ(slot, 1u);
    // Without a use, slot 1 is still the least used: F replaces E there.
    ASSERT_TRUE(mTable->FindOrAddEntry(&mF, &slot));
    EXPECT_EQ(slot, 1u);
    EXPECT_EQ(mTable->GetEntry(1), &mF);
    EXPECT_EQ(mTable->AddUse(1), 1u);
    ASSERT_TRUE(mTable->FindOrAddEntry(&mE, &slot));
    EXPECT_EQ(slot, 2u);
    // Found again where it is.
    ASSERT_TRUE(mTable->FindOrAddEntry(&mF, &slot));
    EXPECT_EQ(slot, 1u);
    // A null entry finds the empty slot 0.
    ASSERT_TRUE(mTable->FindOrAddEntry(nullptr, &slot));
    EXPECT_EQ(slot, 0u);
    cImageEntry* out = &mG;
    EXPECT_FALSE(mTable->GetSlot(0, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(mTable->GetSlot(2, &out));
    EXPECT_EQ(out, &mE);
}

TEST_F(TextureTableTest, AddEntryTakesOverTheLeastUsedOccupiedSlot)
{
    // Starts at 1 because slot 0 is not given to entries.
    for (uint32_t s = 1; s < kTextureSlotCount; ++s) {
        mTable->SetSlot(s, &mE);
        mTable->SetUseCount(s, 5);
    }
    // The counts are now 3, 1, 5, 5 and so on, so slot 2 is the lowest and not merely the first
    // candidate.
    mTable->SetUseCount(1, 3);
    mTable->SetUseCount(2, 1);
    uint32_t slot = 0;
    ASSERT_TRUE(mTable->AddEntry(&mF, &slot));
    EXPECT_EQ(slot, 2u);
    EXPECT_EQ(mTable->GetEntry(2), &mF);
    EXPECT_EQ(mTable->GetUseCount(2), 0u) << "the earlier entry's count goes with it";
    // Every count at the limit: no slot.
    for (uint32_t s = 1; s < kTextureSlotCount; ++s)
        mTable->SetUseCount(s, 0xFFFFFFFFu);
    EXPECT_FALSE(mTable->FindFreeSlot(&slot));
    EXPECT_FALSE(mTable->AddEntry(&mG, &slot));
}

TEST_F(TextureTableTest, UseCountsDropTheEntryAtZero)
{
    mTable->SetSlot(4, &mE);
    EXPECT_EQ(mTable->GetUseCount(4), 0u) << "storing keeps the count";
    mTable->AddUse(4);
    mTable->AddUse(4);
    EXPECT_EQ(mTable->RemoveUse(4), 1u);
    EXPECT_EQ(mTable->GetEntry(4), &mE);
    // Reaching zero empties the slot, whereas a count that was zero from the start leaves a stored
    // entry in place.
    EXPECT_EQ(mTable->RemoveUse(4), 0u);
    EXPECT_EQ(mTable->GetEntry(4), nullptr);

    mTable->SetSlot(5, &mF);
    mTable->SetUseCount(5, 7);
    uint32_t count = 0;
    mTable->GetUseCount(5, &count);
    EXPECT_EQ(count, 7u);
    mTable->SetUseCount(5, 0);
    EXPECT_EQ(mTable->GetEntry(5), nullptr);
    // SetSlot over a held entry zeroes the count.
    mTable->SetSlot(6, &mE);
    mTable->SetUseCount(6, 3);
    mTable->SetSlot(6, &mF);
    EXPECT_EQ(mTable->GetUseCount(6), 0u);
    mTable->SetSlot(6, nullptr);
    EXPECT_EQ(mTable->GetEntry(6), nullptr);
}

}  // namespace
