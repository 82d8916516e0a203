#pragma once
// The block model tests' fixture: a counted model on the test display, block
// records by kind and level, and walks over the columns and the free list
// that check the pool's invariants on the way.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "building/model/block_model.h"
#include "tests/building/building_support.h"

namespace travonel_test {

class BlockModelTest : public cBuildingPictureTest {
protected:
    void SetUp() override
    {
        cBuildingPictureTest::SetUp();
        mModel = new cBlockModel(mDisplay);
        mModel->AddRef();
    }
    void TearDown() override
    {
        EXPECT_EQ(mModel->Release(), 0u);
        cBuildingPictureTest::TearDown();
    }
    static BlockRecord Block(uint32_t level, uint32_t kind = BlockRecord::kKindFull, uint8_t slot = 0)
    {
        BlockRecord b;
        b.SetLevel(level);
        b.SetKind(kind);
        b.faces[1][0] = slot;
        return b;
    }
    // Every live record, walked through the columns; checks the chain order.
    std::vector<uint32_t> LiveRecords()
    {
        std::vector<uint32_t> live;
        for (uint32_t x = 0; x < mModel->GetGridSide(); ++x)
            for (uint32_t y = 0; y < mModel->GetGridSide(); ++y) {
                int64_t last = -1;
                for (uint32_t i = mModel->GetColumnHead(x, y); i != 0; i = mModel->GetRecord(i).Next()) {
                    EXPECT_GT(int64_t{mModel->GetRecord(i).Level()}, last);
                    last = mModel->GetRecord(i).Level();
                    live.push_back(i);
                }
            }
        return live;
    }
    uint32_t FreeCount()
    {
        uint32_t n = 0;
        for (uint32_t i = mModel->GetFreeHead(); i != 0; i = mModel->GetRecord(i).Next()) {
            EXPECT_EQ(mModel->GetRecord(i).Level(), BlockRecord::kFreeLevel);
            ++n;
        }
        return n;
    }
    // Everything an operation may change: records, heads and counters.
    struct Snapshot {
        std::vector<BlockRecord> pool;
        std::vector<uint32_t> heads;
        uint32_t blockCount = 0, freeHead = 0, maxLevel = 0, historyPosition = 0, historyCount = 0;
        uint8_t rotation = 0;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const
    {
        Snapshot s;
        if (mModel->IsAllocated())
            for (uint32_t i = 0; i < cBlockModel::kPoolSize; ++i)
                s.pool.push_back(mModel->GetRecord(i));
        for (uint32_t x = 0; x < mModel->GetGridSide(); ++x)
            for (uint32_t y = 0; y < mModel->GetGridSide(); ++y)
                s.heads.push_back(mModel->GetColumnHead(x, y));
        s.blockCount = mModel->GetBlockCount();
        s.freeHead = mModel->GetFreeHead();
        s.maxLevel = mModel->GetMaxLevel();
        s.historyPosition = mModel->GetHistoryPosition();
        s.historyCount = mModel->GetHistoryCount();
        s.rotation = mModel->GetRotation();
        return s;
    }
    // The block at a cell, or null.
    const BlockRecord* At(int32_t x, int32_t y, int32_t z) const
    {
        const uint32_t i = mModel->FindBlockAt({x, y, z});
        return i != 0 ? &mModel->GetRecord(i) : nullptr;
    }
    cBlockModel* mModel = nullptr;
};

}  // namespace travonel_test
