// Editing a class-5 building (40 x 40 columns, 144 levels): placing and
// removing single blocks with their face upkeep and history, filling and
// erasing boxes, and quarter turns of a model of a few thousand blocks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "building/model/block_model.h"

namespace {

constexpr uint32_t kSide = 40;
constexpr uint32_t kHeight = 144;

// The caller owns the one reference taken here and must release it.
cBlockModel* NewModel()
{
    cBlockModel* model = new cBlockModel(nullptr);
    model->AddRef();
    model->Resize(kSide, kHeight);
    return model;
}

// Leaves the level unset; callers that place single blocks set it from the cell.
BlockRecord Shape(uint32_t kind, uint32_t rotation)
{
    BlockRecord b;
    b.SetKind(kind);
    b.SetRotation(rotation);
    return b;
}

// Cells on and around a building's body, so that neighbours meet.
std::vector<GridPos> Cells(size_t count, uint32_t seed)
{
    // A fixed seed repeats the same cells on every run. x and y lie in 8 to 31 and z in 1 to 24,
    // and a cell may come up more than once.
    std::mt19937 random(seed);
    std::vector<GridPos> cells;
    for (size_t i = 0; i < count; ++i)
        cells.push_back({static_cast<int32_t>(8 + random() % 24), static_cast<int32_t>(8 + random() % 24),
                         static_cast<int32_t>(1 + random() % 24)});
    return cells;
}

void BM_PlaceAndRemove(benchmark::State& state)
{
    cBlockModel* model = NewModel();
    const std::vector<GridPos> cells = Cells(4096, 1);
    std::mt19937 random(2);
    std::vector<BlockRecord> blocks;
    // Shapes are drawn ahead of the loop so that the random generator is not timed.
    for (size_t i = 0; i < cells.size(); ++i)
        blocks.push_back(Shape(random() % 16, random() % 4));
    for (auto _ : state) {
        for (size_t i = 0; i < cells.size(); ++i) {
            BlockRecord b = blocks[i];
            b.SetLevel(static_cast<uint32_t>(cells[i].z));
            model->PlaceBlock(cells[i], b);
        }
        for (const GridPos& p : cells)
            model->RemoveBlockAt(p);
        // Without this the history would grow from one iteration to the next and later ones would
        // measure a different load.
        model->ClearHistory();
    }
    // Counts calls, not distinct cells: 4096 placements and 4096 removals make 8192.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cells.size()) * 2);
    model->Release();
}
BENCHMARK(BM_PlaceAndRemove)->Unit(benchmark::kMillisecond);

void BM_FillAndEraseBox(benchmark::State& state)
{
    cBlockModel* model = NewModel();
    for (auto _ : state) {
        model->FillBox({0, 0, 1}, {kSide - 1, kSide - 1, 4}, Shape(BlockRecord::kKindCube, 0));
        model->EraseBox({0, 0, 1}, {kSide - 1, kSide - 1, 4});
        model->ClearHistory();
    }
    // Both corners belong to the box, so it holds 40 * 40 * 4 = 6400 cells, counted once for the
    // fill and once for the erase.
    state.SetItemsProcessed(state.iterations() * kSide * kSide * 4 * 2);
    model->Release();
}
BENCHMARK(BM_FillAndEraseBox)->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& state)
{
    cBlockModel* model = NewModel();
    const std::vector<GridPos> cells = Cells(static_cast<size_t>(state.range(0)), 3);
    for (const GridPos& p : cells) {
        BlockRecord b = Shape(BlockRecord::kKindFull, 0);
        b.SetLevel(static_cast<uint32_t>(p.z));
        model->PlaceBlock(p, b);
    }
    // Drops the history of the placements, so the first timed turn starts with none.
    model->ClearHistory();
    for (auto _ : state) {
        // Each iteration turns the result of the last one further, so the model is not rebuilt in
        // between.
        model->Rotate(128);
        model->ClearHistory();
    }
    state.counters["blocks"] = static_cast<double>(model->GetBlockCount() - 1);
    model->Release();
}
BENCHMARK(BM_Rotate)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
