// The whole conversion of the largest sample building (class 5, textured):
// WritePlugin from the building file to the .PIN, and its stages done
// again one by one with the same code: loading the building, the four
// renders into sprites (draw, crop, the four scales, haze and 16-bit
// conversion), run-length encoding and LZ packing of the sixteen sprites,
// and writing the .DAT records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_folder.h"
#include "building/block_model.h"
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

}  // namespace

BENCHMARK_MAIN();
