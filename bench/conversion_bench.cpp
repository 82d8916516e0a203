// The whole conversion of the largest sample building (class 5, textured):
// WritePlugin from the building file to the .PIN, with the four views drawn
// on threads of their own and in turn (each after a conversion untimed),
// and its stages done again one by one with the same code: loading the
// building, the four renders into sprites (draw, crop, the four scales,
// haze and 16-bit conversion), run-length encoding and LZ packing of the
// sixteen sprites, and writing the .DAT records. Beside them, in the same
// run and on the same building, the block renderer's peer: the blocks of
// the four views as the conversion hands them to the renderer, drawn again
// by our renderer alone and by Mesa's off-screen OpenGL (where osmesa is
// built in), in one context kept and warmed up before timing. Once, in a
// child process, with LP_NUM_THREADS=1 (its ratios set the rows above
// against it); once with Mesa's own thread count in this process, our
// threaded conversion and Mesa's four views timed in turn round by round,
// with the min and median of each and their ratios. Then how the cost grows
// with the blocks (every textured sample building converted with the views
// in turn, a line fitted to processor time over blocks). Last the memory:
// a process of its own that only converts (no Mesa loaded, the sample
// written by this one beforehand) converts the largest sample building, and
// then the dense class-5 one, 20 times; its peak resident memory after 1, 5
// and 20 conversions and its first conversion's processor time against a
// later one's.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/conversion_setup.h"
#include "bench/support/round_figures.h"
#include "bench/support/osmesa_peer.h"
#include "building/model/block_model.h"
#include "building/render/block_renderer.h"
#include "building/construct_view/construct_view.h"
#include "building/model/texture_table.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "building/files/plugin_records.h"
#include "building/render/render_context.h"
#include "building/files/sprite_segment_file.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/compression/lz_codec.h"
#include "graphics/display/display_system.h"
#include "graphics/display/graphics_director.h"
#include "graphics/sprites/rle_image.h"
#include "platform/fs/file_system.h"
#include "tests/support/test_display_driver.h"
#include "tools/sample/buildings.h"
#include "tools/sample/part_library.h"

namespace {

// Wall time summed over the timed rounds.
class WallClock {
public:
    void Start() { mStart = std::chrono::steady_clock::now(); }
    void Stop()
    {
        mTotal += std::chrono::steady_clock::now() - mStart;
        ++mRounds;
    }
    double MsPerRound() const
    {
        return mRounds == 0 ? 0.0 : std::chrono::duration<double, std::milli>(mTotal).count() / mRounds;
    }

private:
    std::chrono::steady_clock::time_point mStart;
    std::chrono::steady_clock::duration mTotal{};
    int64_t mRounds = 0;
};

// Our wall times per round, for the Mesa rows' ratios (0 when not run).
enum { kConversionOnThreads, kConversionInTurn, kOurDrawing, kOurTimes };
double gOurWallMs[kOurTimes] = {};

cConversionSetup& Setup()
{
    static cConversionSetup setup;
    return setup;
}

// Argument 1: the four views drawn on threads of their own; 0: in turn.
void BM_WholeConversion(benchmark::State& state)
{
    cConversionSetup& s = Setup();
    if (!s.mReady) {
        state.SkipWithError("sample installation not written");
        return;
    }
    cRenderContextSpriteRenderer renderer;
    renderer.SetDrawOnThreads(state.range(0) != 0);
    s.mCore.SetSpriteRenderer(&renderer);
    // A conversion before timing: the first in a process pays for its
    // fresh memory (the memory row gives it apart).
    if (!s.Convert(s.mBuilding)) {
        state.SkipWithError("conversion failed");
        s.mCore.SetSpriteRenderer(nullptr);
        return;
    }
    WallClock wall;
    for (auto _ : state) {
        state.PauseTiming();
        s.RemovePlugin();
        state.ResumeTiming();
        wall.Start();
        const int result = s.mCore.WritePlugin(cWQString(s.mBuilding), cWQString("Bench Tower"), cWQString("t"));
        wall.Stop();
        if (result != kPluginWritten)
            state.SkipWithError("conversion failed");
    }
    s.mCore.SetSpriteRenderer(nullptr);
    gOurWallMs[state.range(0) != 0 ? kConversionOnThreads : kConversionInTurn] = wall.MsPerRound();
    state.SetLabel(state.range(0) != 0 ? "views on threads" : "views in turn");
}
BENCHMARK(BM_WholeConversion)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_StageLoad(benchmark::State& state)
{
    cConversionSetup& s = Setup();
    for (auto _ : state) {
        cBlockModel* model = nullptr;
        s.mCore.GetComponent()->LoadBuilding(s.mBuilding.c_str(), &model);
        if (model == nullptr) {
            state.SkipWithError("load failed");
            break;
        }
        model->Release();
    }
}
BENCHMARK(BM_StageLoad)->Unit(benchmark::kMillisecond);

// The four views rendered into their sixteen sprites, kept for the stages
// after them.
struct RenderedViews {
    ViewSpriteResult views[4];
    bool ok = false;
};

void RenderAll(cConversionSetup& s, RenderedViews& out)
{
    cBlockModel* model = nullptr;
    s.mCore.GetComponent()->LoadBuilding(s.mBuilding.c_str(), &model);
    out.ok = model != nullptr &&
             DefaultPluginSpriteRenderer()->RenderViews(s.mCore.GetComponent(), model, out.views);
    if (model != nullptr)
        model->Release();
}

void BM_StageFourRenders(benchmark::State& state)
{
    cConversionSetup& s = Setup();
    for (auto _ : state) {
        RenderedViews rendered;
        RenderAll(s, rendered);
        if (!rendered.ok)
            state.SkipWithError("render failed");
    }
}
BENCHMARK(BM_StageFourRenders)->Unit(benchmark::kMillisecond);

void BM_StageRunLengthAndLZ(benchmark::State& state)
{
    cConversionSetup& s = Setup();
    RenderedViews rendered;
    RenderAll(s, rendered);
    if (!rendered.ok) {
        state.SkipWithError("render failed");
        return;
    }
    const bool lz = state.range(0) != 0;
    std::vector<uint8_t> packed;
    for (auto _ : state) {
        for (const ViewSpriteResult& view : rendered.views) {
            for (cKXBuffer* image : view.images) {
                cKXRLEImage encoder;
                cKXRLEImageData* data = nullptr;
                uint32_t size = 0;
                encoder.Encode(image, &data, &size);
                if (lz) {
                    packed.resize(size_t{size} * 10 / 9 + 1000);
                    const uint32_t quick = 1;
                    benchmark::DoNotOptimize(WQLZCompress(data, static_cast<int32_t>(size), packed.data(), &quick));
                }
                KXFreeRLEImageData(data);
            }
        }
    }
    state.SetLabel(lz ? "run-length + LZ" : "run-length");
}
BENCHMARK(BM_StageRunLengthAndLZ)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StageWriting(benchmark::State& state)
{
    cConversionSetup& s = Setup();
    RenderedViews rendered;
    RenderAll(s, rendered);
    if (!rendered.ok) {
        state.SkipWithError("render failed");
        return;
    }
    SpriteSetTable table;
    for (uint32_t n = 0; n < 16; ++n) {
        table.images[n] = rendered.views[n % 4].images[3 - n / 4];
        for (int i = 0; i < 4; ++i)
            table.placements[n][i] = rendered.views[n % 4].placements[3 - n / 4][i];
    }
    ConversionJob job;
    job.info.SetLotSize(5);
    job.name = "Bench";
    AssignPluginIdsFrom(job, 0x1234, 0x5678);
    for (auto _ : state) {
        s.mFolder.RemoveFile();
        cSpriteSegmentFile* file = new cSpriteSegmentFile(&s.mDisplay);
        file->AddRef();
        cKXDBSegment* segment = nullptr;
        if (!file->Create(s.mFolder.Path()) || !KXQuery(static_cast<cKXDBSegment*>(file), kKXIIDDBSegment, &segment)) {
            state.SkipWithError("cannot create the .DAT");
            file->Release();
            break;
        }
        WriteOccupantRecord(job, segment);
        WriteStringRecords(job, segment);
        file->WriteSpriteSet(job.spriteGroup, job.spriteBase, table);
        segment->Release();
        file->Close();
        file->Release();
    }
    state.SetLabel("records, run-length, LZ and file");
}
BENCHMARK(BM_StageWriting)->Unit(benchmark::kMillisecond);

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Processor time of a whole conversion over the blocks of the building, for
// every textured sample building (views in turn, the best of five rounds),
// and the line fitted to it.
void BM_CostPerBlock(benchmark::State& state)
{
    cConversionSetup& s = Setup();
    if (!s.mReady) {
        state.SkipWithError("sample installation not written");
        return;
    }
    cRenderContextSpriteRenderer renderer;
    renderer.SetDrawOnThreads(false);
    s.mCore.SetSpriteRenderer(&renderer);
    std::vector<double> blocks, ms;
    std::string points;
    for (auto _ : state) {
        blocks.clear();
        ms.clear();
        points.clear();
        for (const SampleBuilding& b : SampleBuildingList()) {
            if (!b.textured)
                continue;
            const std::string file = plat::HostToWindowsPath(s.Host() + "/Buildings/" + b.file);
            cBlockModel* model = nullptr;
            s.mCore.GetComponent()->LoadBuilding(file.c_str(), &model);
            if (model == nullptr) {
                state.SkipWithError("sample building not read");
                break;
            }
            const uint32_t count = model->GetBlockCount();
            model->Release();
            double best = 0;
            for (int round = 0; round < 5; ++round) {
                s.RemovePlugin();
                const double start = ThreadCpuMs();
                const int result = s.mCore.WritePlugin(cWQString(file), cWQString("Bench Tower"), cWQString("t"));
                const double took = ThreadCpuMs() - start;
                if (result != kPluginWritten)
                    state.SkipWithError("conversion failed");
                best = round == 0 ? took : std::min(best, took);
            }
            blocks.push_back(count);
            ms.push_back(best);
            char point[48];
            std::snprintf(point, sizeof point, " %u:%.0fms", count, best);
            points += point;
        }
    }
    s.mCore.SetSpriteRenderer(nullptr);
    const size_t n = blocks.size();
    if (n < 2)
        return;
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i) {
        mx += blocks[i] / n;
        my += ms[i] / n;
    }
    double sxx = 0, sxy = 0, syy = 0;
    for (size_t i = 0; i < n; ++i) {
        sxx += (blocks[i] - mx) * (blocks[i] - mx);
        sxy += (blocks[i] - mx) * (ms[i] - my);
        syy += (ms[i] - my) * (ms[i] - my);
    }
    if (sxx <= 0 || syy <= 0)
        return;
    state.counters["us_per_block"] = sxy / sxx * 1e3;
    state.counters["fixed_ms"] = my - sxy / sxx * mx;
    state.counters["r2"] = sxy * sxy / (sxx * syy);
    state.SetLabel("blocks:cpu" + points);
}
BENCHMARK(BM_CostPerBlock)->Iterations(1)->Unit(benchmark::kMillisecond);

// What a process that only converts (conversion_memory: no peer's
// libraries, the sample written beforehand by this one) shows over 20
// conversions of one building: its peak resident memory (VmHWM) once the
// core is started and after conversions 1, 5 and 20, and the processor
// time of its first conversion and the median of the later ones.
struct ConversionMemory {
    long setUpKb = 0, peakKb[3] = {};
    double firstCpuMs = 0, laterCpuMs = 0;
    bool ok = false;
};

constexpr int kMemoryRounds = 20;
constexpr int kPeakAfter[3] = {1, 5, 20};

ConversionMemory MeasureConversionMemory(const std::string& host, const std::string& file)
{
    ConversionMemory m;
    const std::string command = std::string("'") + TRAVONEL_CONVERSION_MEMORY + "' '" + host + "' '" + host +
                                "/Buildings/" + file + "' " + std::to_string(kMemoryRounds);
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return m;
    std::vector<double> later;
    long rss = 0;
    int rounds = 0;
    char line[160];
    while (std::fgets(line, sizeof line, child) != nullptr) {
        int round = 0;
        double cpu = 0, wall = 0;
        long hwm = 0;
        if (std::sscanf(line, "set-up %ld %ld", &m.setUpKb, &rss) == 2)
            continue;
        if (std::sscanf(line, "round %d %lf %lf %ld %ld", &round, &cpu, &wall, &hwm, &rss) < 5)
            continue;
        rounds = round;
        if (round == 1)
            m.firstCpuMs = cpu;
        else
            later.push_back(cpu);
        for (int i = 0; i < 3; ++i)
            if (round == kPeakAfter[i])
                m.peakKb[i] = hwm;
    }
    m.ok = pclose(child) == 0 && rounds == kMemoryRounds;
    if (!later.empty()) {
        std::sort(later.begin(), later.end());
        m.laterCpuMs = later[later.size() / 2];
    }
    return m;
}

// Argument 0: the largest sample building (class 5 textured); 1: the dense
// class-5 building.
void BM_PeakMemory(benchmark::State& state)
{
    cConversionSetup& s = Setup();
    if (!s.mReady) {
        state.SkipWithError("sample installation not written");
        return;
    }
    const SampleBuilding& building = state.range(0) == 0 ? SampleBuildingList().back() : DenseSampleBuilding();
    ConversionMemory m;
    for (auto _ : state) {
        m = MeasureConversionMemory(s.Host(), building.file);
        if (!m.ok)
            state.SkipWithError("the converting process gave no figures");
    }
    state.counters["set_up_MB"] = m.setUpKb / 1024.0;
    state.counters["peak_MB_1"] = m.peakKb[0] / 1024.0;
    state.counters["peak_MB_5"] = m.peakKb[1] / 1024.0;
    state.counters["peak_MB_20"] = m.peakKb[2] / 1024.0;
    state.counters["first_cpu_ms"] = m.firstCpuMs;
    state.counters["later_cpu_ms"] = m.laterCpuMs;
    state.counters["first/later"] = m.laterCpuMs > 0 ? m.firstCpuMs / m.laterCpuMs : 0;
    state.SetLabel("a process converting only: " + building.file + " 20 times (views on threads); peak memory " +
                   "after 1, 5, 20; cpu of the first and the median later one");
}
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The four views of the building drawn once through the conversion's own
// render path (the construct view's RenderViewSprites on a fresh model),
// each followed by the blocks it handed to the renderer.
struct PeerViews {
    PeerViews() = default;
    PeerViews(const PeerViews&) = delete;
    PeerViews& operator=(const PeerViews&) = delete;
    ~PeerViews()
    {
        if (view != nullptr) {
            view->Shutdown();
            view->Release();
        }
        if (canvas != nullptr)
            canvas->Release();
        if (model != nullptr)
            model->Release();
    }
    cBlockModel* model = nullptr;
    cKXBuffer* canvas = nullptr;
    cConstructView* view = nullptr;
    std::vector<sPeerBlock> blocks[4];
    cKXPoint origin;
    bool ok = false;
#ifdef TRAVONEL_BENCH_OSMESA
    std::vector<sGlBatch> batches[4];
    size_t triangles = 0, lines = 0;
#endif
};

PeerViews& Peer()
{
    // The setup first, so that it outlives the views made on it.
    cConversionSetup& s = Setup();
    static PeerViews peer;
    static bool made = false;
    if (made)
        return peer;
    made = true;
    s.mCore.GetComponent()->LoadBuilding(s.mBuilding.c_str(), &peer.model);
    if (peer.model == nullptr || !s.mDisplay.CreateBuffer(&peer.canvas) ||
        !peer.canvas->Init(640, 1792, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0))
        return peer;
    peer.view = new cConstructView(&s.mDisplay);
    peer.view->AddRef();
    if (!peer.view->ChangeModel(peer.model, peer.canvas))
        return peer;
    cTextureTable* table = nullptr;
    peer.model->GetTextureTable(&table);
    if (table == nullptr)
        return peer;
    // The device keeps the origin ChangeModel gave it (half the width,
    // three quarters of the height); the renders move only the anchor.
    peer.origin = {320, 1344};
#ifdef TRAVONEL_BENCH_OSMESA
    cGlRecorder recorder(*peer.view->GetRenderer(), *table);
#endif
    peer.ok = true;
    for (int32_t v = 0; v < 4; ++v) {
        SpriteSet set;
        peer.ok = peer.ok && peer.view->RenderViewSprites(v, &peer.canvas, &set);
        for (cKXBuffer* image : set.images)
            if (image != nullptr)
                image->Release();
        peer.blocks[v] = PeerBlocksOfView(*peer.view);
#ifdef TRAVONEL_BENCH_OSMESA
        peer.batches[v] = recorder.Record(peer.blocks[v]);
#endif
    }
#ifdef TRAVONEL_BENCH_OSMESA
    peer.triangles = recorder.triangles;
    peer.lines = recorder.lines;
#endif
    table->Release();
    return peer;
}

void DrawOurs(PeerViews& peer, int32_t v)
{
    cBlockRenderer& r = *peer.view->GetRenderer();
    r.SetViewAngle(kConstructViewModePlain, v * 128);
    r.ClearTarget(0xFFFF00FF);
    r.BeginScene();
    for (const sPeerBlock& b : peer.blocks[v]) {
        if (b.topOnly)
            r.DrawBlockTop(b.at, b.block, false, 0);
        else
            r.DrawBlock(b.at, b.block, false, 0);
    }
    r.EndScene();
}

// Our renderer drawing the recorded blocks of the four views: the draw
// alone, without crop, scales, haze or encoding.
void BM_PeerOursFourViews(benchmark::State& state)
{
    PeerViews& peer = Peer();
    if (!peer.ok) {
        state.SkipWithError("peer views not recorded");
        return;
    }
    WallClock wall;
    for (auto _ : state) {
        wall.Start();
        for (int32_t v = 0; v < 4; ++v)
            DrawOurs(peer, v);
        wall.Stop();
    }
    gOurWallMs[kOurDrawing] = wall.MsPerRound();
    size_t blocks = 0;
    for (const auto& list : peer.blocks)
        blocks += list.size();
    state.SetLabel(std::to_string(blocks) + " blocks over four views");
}
BENCHMARK(BM_PeerOursFourViews)->Unit(benchmark::kMillisecond);

#ifdef TRAVONEL_BENCH_OSMESA
// The four views drawn by Mesa, each finished before the next as ours are.
void DrawMesa(cMesaPeer& mesa, const PeerViews& peer)
{
    for (const auto& batches : peer.batches) {
        mesa.Draw(batches);
        mesa.Finish();
    }
}

// A context of the canvas's size with the building's textures, warmed up:
// llvmpipe compiles its pipelines on the first draws of each state.
std::unique_ptr<cMesaPeer> MakeWarmMesa(const PeerViews& peer)
{
    cTextureTable* table = nullptr;
    peer.model->GetTextureTable(&table);
    auto mesa = std::make_unique<cMesaPeer>(640, 1792, peer.origin, *table);
    table->Release();
    if (!mesa->Ready())
        return nullptr;
    for (int round = 0; round < 3; ++round)
        DrawMesa(*mesa, peer);
    return mesa;
}

double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Mesa's wall and processor time (all its threads) per four views.
struct MesaTimes {
    double wallMs = 0, cpuMs = 0;
    bool ok = false;
};

MesaTimes TimeMesa(cMesaPeer& mesa, const PeerViews& peer)
{
    MesaTimes t;
    WallClock wall;
    const double cpu = ProcessCpuMs();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int rounds = 0;
    while (rounds < 3 || std::chrono::steady_clock::now() < end) {
        wall.Start();
        DrawMesa(mesa, peer);
        wall.Stop();
        ++rounds;
    }
    t.wallMs = wall.MsPerRound();
    t.cpuMs = (ProcessCpuMs() - cpu) / rounds;
    t.ok = true;
    return t;
}

// The times of a Mesa started with LP_NUM_THREADS=1, in a child process:
// llvmpipe takes its thread count once a process. Called before this
// process makes a context of its own.
MesaTimes TimeSingleThreadMesa(const PeerViews& peer)
{
    MesaTimes t;
    int fds[2];
    if (pipe(fds) != 0)
        return t;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        setenv("LP_NUM_THREADS", "1", 1);
        MesaTimes c;
        if (std::unique_ptr<cMesaPeer> mesa = MakeWarmMesa(peer))
            c = TimeMesa(*mesa, peer);
        const ssize_t written = write(fds[1], &c, sizeof c);
        _exit(written == static_cast<ssize_t>(sizeof c) ? 0 : 1);
    }
    close(fds[1]);
    if (child > 0 && read(fds[0], &t, sizeof t) != static_cast<ssize_t>(sizeof t))
        t = MesaTimes();
    close(fds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return t;
}

// Our wall times over Mesa's, as counters.
void SetRatios(benchmark::State& state, double mesaWallMs)
{
    const char* const names[kOurTimes] = {"threads/mesa", "in_turn/mesa", "our_draw/mesa"};
    for (int i = 0; i < kOurTimes; ++i)
        if (gOurWallMs[i] > 0 && mesaWallMs > 0)
            state.counters[names[i]] = gOurWallMs[i] / mesaWallMs;
}

bool gMesaInProcess = false;

// LP_NUM_THREADS=1, timed in a child process; the counter holds the
// child's processor time per four views.
void BM_PeerMesaFourViewsOneThread(benchmark::State& state)
{
    PeerViews& peer = Peer();
    if (!peer.ok) {
        state.SkipWithError("peer views not recorded");
        return;
    }
    if (gMesaInProcess) {
        state.SkipWithError("a Mesa context already runs here; run this row first");
        return;
    }
    const MesaTimes times = TimeSingleThreadMesa(peer);
    if (!times.ok) {
        state.SkipWithError("Mesa: no off-screen context");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(times.wallMs / 1e3);
    state.counters["mesa_cpu_ms"] = times.cpuMs;
    SetRatios(state, times.wallMs);
    state.SetLabel("LP_NUM_THREADS=1, " + std::to_string(peer.triangles) + " triangles, " +
                   std::to_string(peer.lines) + " lines");
}
BENCHMARK(BM_PeerMesaFourViewsOneThread)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

double WallMsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Mesa with its own thread count, in one context kept across runs, and our
// whole conversion with the views on threads, both warmed up, then timed in
// turn round by round (ours, then Mesa's four views) so that a change of
// the machine's load falls on both. The row's time is Mesa's per round;
// the counters give the wall time of each, min and median, and ours over
// Mesa's at each.
void BM_PeerMesaFourViews(benchmark::State& state)
{
    cConversionSetup& s = Setup();
    PeerViews& peer = Peer();
    if (!peer.ok || !s.mReady) {
        state.SkipWithError("peer views not recorded");
        return;
    }
    static std::unique_ptr<cMesaPeer> mesa;
    if (!mesa) {
        gMesaInProcess = true;
        mesa = MakeWarmMesa(peer);
    }
    if (!mesa) {
        state.SkipWithError("Mesa: no off-screen context");
        return;
    }
    // The last view from both, as a check that they drew the same picture:
    // before this row's conversions, which let the building's textures go.
    DrawOurs(peer, 3);
    size_t differ = 0, covered = 0;
    if (peer.canvas->Lock(kKXLockPixels)) {
        for (uint32_t y = 0; y < 1792; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(peer.canvas->GetBits()) +
                                                                size_t{y} * peer.canvas->GetPitch());
            for (uint32_t x = 0; x < 640; ++x) {
                const uint32_t a = row[x], b = mesa->Pixels()[size_t{y} * 640 + x];
                int worst = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
                differ += worst > 8;
                covered += a != 0xFFFF00FF;
            }
        }
        peer.canvas->Unlock(kKXLockPixels);
    }
    cRenderContextSpriteRenderer renderer;
    renderer.SetDrawOnThreads(true);
    s.mCore.SetSpriteRenderer(&renderer);
    bool converted = true;
    for (int warm = 0; warm < 2; ++warm)
        converted = s.Convert(s.mBuilding) && converted;
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        state.PauseTiming();
        s.RemovePlugin();
        state.ResumeTiming();
        ours.push_back(WallMsOf([&] {
            converted = s.mCore.WritePlugin(cWQString(s.mBuilding), cWQString("Bench Tower"), cWQString("t")) ==
                            kPluginWritten &&
                        converted;
        }));
        const double mesaMs = WallMsOf([&] { DrawMesa(*mesa, peer); });
        theirs.push_back(mesaMs);
        state.SetIterationTime(mesaMs / 1e3);
    }
    s.mCore.SetSpriteRenderer(nullptr);
    if (!converted)
        state.SkipWithError("conversion failed");
    CountRoundsInTurn(state, "threads", ours, "mesa", theirs, "threads/mesa");
    const double mesaMedian = MedianOf(theirs);
    if (gOurWallMs[kOurDrawing] > 0 && mesaMedian > 0)
        state.counters["our_draw/mesa_median"] = gOurWallMs[kOurDrawing] / mesaMedian;
    state.SetLabel(std::string(mesa->Renderer()) + ", " + std::to_string(peer.triangles) + " triangles, " +
                   std::to_string(peer.lines) + " lines; ours (views on threads) and Mesa in turn each round; " +
                   "last view " + std::to_string(covered) + " pixels, " + std::to_string(differ) +
                   " differ by more than 8");
}
BENCHMARK(BM_PeerMesaFourViews)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
