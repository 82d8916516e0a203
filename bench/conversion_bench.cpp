// The whole conversion of the largest sample building (class 5, textured):
// WritePlugin from the building file to the .PIN, and its stages done
// again one by one with the same code: loading the building, the four
// renders into sprites (draw, crop, the four scales, haze and 16-bit
// conversion), run-length encoding and LZ packing of the sixteen sprites,
// and writing the .DAT records. Beside them, in the same run and on the
// same building, the block renderer's peer: the blocks of the four views as
// the conversion hands them to the renderer, drawn again by our renderer
// alone and by Mesa's off-screen OpenGL (where osmesa is built in).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_folder.h"
#include "bench/support/osmesa_peer.h"
#include "building/block_model.h"
#include "building/block_renderer.h"
#include "building/construct_view.h"
#include "building/texture_table.h"
#include "building/conversion_component.h"
#include "building/converter_core.h"
#include "building/plugin_records.h"
#include "building/render_context.h"
#include "building/sprite_segment_file.h"
#include "foundation/com_director.h"
#include "foundation/com_library.h"
#include "foundation/lz_codec.h"
#include "graphics/display_system.h"
#include "graphics/graphics_director.h"
#include "graphics/rle_image.h"
#include "platform/fs/file_system.h"
#include "tests/support/test_display_driver.h"
#include "tools/sample_buildings.h"
#include "tools/sample_installation.h"

namespace {

class cBenchDisplay : public cKXDisplaySystem {
public:
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        *out = cKXPixelFormat(kKXPixelFormat565);
        return out;
    }
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override
    {
        return KXPackRGBOut(kKXPixelFormat565, *out, r, g, b);
    }
};

// The sample installation in a folder of its own, made current so the
// part library is found below it, and a core converting into it.
class cConversionSetup {
public:
    cConversionSetup() : mFolder("conversion")
    {
        KXBufferStaticSetup(&mDriver);
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
        GetAppCOMDirector()->AddClass(kKXCLSIDRLEImage, KXCreateRLEImageBuffer, 0);
        mDisplay.AddRef();
        std::string error;
        std::filesystem::current_path(Host());
        plat::InvalidatePathCache();
        mReady = WriteSampleInstallation(Host(), &error) && WriteSampleBuildings(Host(), &error);
        mCore.GameFolder() = cWQString(plat::HostToWindowsPath(Host()) + "\\");
        mCore.Init();
        const SampleBuilding& largest = SampleBuildingList().back();
        mBuilding = plat::HostToWindowsPath(Host() + "/Buildings/" + largest.file);
    }
    ~cConversionSetup()
    {
        mCore.Shutdown();
        GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
    }
    std::string Host() const
    {
        // The folder's .DAT path names it; the folder is its parent.
        std::string dat;
        plat::MapPath(mFolder.Path().Std(), &dat);
        return std::filesystem::path(dat).parent_path().string();
    }
    void RemovePlugin() const
    {
        std::error_code ec;
        std::filesystem::remove_all(Host() + "/Plugin", ec);
    }

    BenchFolder mFolder;
    travonel_test::cTestDisplayDriver mDriver;
    cKXCOMLibrary mLibrary;
    cBenchDisplay mDisplay;
    cConverterCore mCore{&mDisplay};
    std::string mBuilding;
    bool mReady = false;
};

cConversionSetup& Setup()
{
    static cConversionSetup setup;
    return setup;
}

void BM_WholeConversion(benchmark::State& state)
{
    cConversionSetup& s = Setup();
    if (!s.mReady) {
        state.SkipWithError("sample installation not written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.RemovePlugin();
        state.ResumeTiming();
        const int result = s.mCore.WritePlugin(cWQString(s.mBuilding), cWQString("Bench Tower"), cWQString("t"));
        if (result != kPluginWritten)
            state.SkipWithError("conversion failed");
    }
}
BENCHMARK(BM_WholeConversion)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state)
        for (int32_t v = 0; v < 4; ++v)
            DrawOurs(peer, v);
    size_t blocks = 0;
    for (const auto& list : peer.blocks)
        blocks += list.size();
    state.SetLabel(std::to_string(blocks) + " blocks over four views");
}
BENCHMARK(BM_PeerOursFourViews)->Unit(benchmark::kMillisecond);

#ifdef TRAVONEL_BENCH_OSMESA
// Mesa's software OpenGL drawing the same faces and outlines into a canvas
// of the same size, the textures of the building uploaded once.
void BM_PeerMesaFourViews(benchmark::State& state)
{
    PeerViews& peer = Peer();
    if (!peer.ok) {
        state.SkipWithError("peer views not recorded");
        return;
    }
    cTextureTable* table = nullptr;
    peer.model->GetTextureTable(&table);
    cMesaPeer mesa(640, 1792, peer.origin, *table);
    table->Release();
    if (!mesa.Ready()) {
        state.SkipWithError("Mesa: no off-screen context");
        return;
    }
    for (auto _ : state) {
        for (const auto& batches : peer.batches)
            mesa.Draw(batches);
        mesa.Finish();
    }
    // The last view from both, as a check that they drew the same picture.
    DrawOurs(peer, 3);
    size_t differ = 0, covered = 0;
    if (peer.canvas->Lock(kKXLockPixels)) {
        for (uint32_t y = 0; y < 1792; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(peer.canvas->GetBits()) +
                                                                size_t{y} * peer.canvas->GetPitch());
            for (uint32_t x = 0; x < 640; ++x) {
                const uint32_t a = row[x], b = mesa.Pixels()[size_t{y} * 640 + x];
                int worst = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
                differ += worst > 8;
                covered += a != 0xFFFF00FF;
            }
        }
        peer.canvas->Unlock(kKXLockPixels);
    }
    state.SetLabel(std::string(mesa.Renderer()) + ", " + std::to_string(peer.triangles) + " triangles, " +
                   std::to_string(peer.lines) + " lines; last view " + std::to_string(covered) + " pixels, " +
                   std::to_string(differ) + " differ by more than 8");
}
BENCHMARK(BM_PeerMesaFourViews)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
