// The construct view's interactive work on a class-5 building (40 x 40
// columns, 144 levels): hover picking with one pick per mouse move across
// an 800 x 600 view, and a flood fill over a 40 x 40 region of top faces.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "building/construct_view/construct_view_face_paint.h"
#include "building/model/image_library.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/display/graphics_director.h"
#include "graphics/buffers/pixel_format.h"
#include "tests/support/test_display_driver.h"

namespace {

// Builds a synthetic building, a display and a construct view without a window, then times two
// interactive operations on them. Each benchmark makes its own setup, so painting in one cannot
// change what the other picks. The setup goes from driver and COM registration to model, canvas
// and view, and is taken down with the view first. Whether the view accepted the model is kept in
// a flag that both benchmarks check before they touch the view.
constexpr uint32_t kSide = 40;
constexpr uint32_t kHeight = 144;
constexpr int32_t kViewWidth = 800;
constexpr int32_t kViewHeight = 600;

class cBenchDisplay : public cKXDisplaySystem {
public:
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        *out = cKXPixelFormat(kKXPixelFormat565);
        return out;
    }
    // Packs in the same 565 layout that GetPixelFormat reports; the two have to change together.
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override
    {
        return KXPackRGBOut(kKXPixelFormat565, *out, r, g, b);
    }
};

// A view over a class-5 model: a 40 x 40 floor of cubes at level 1 and a
// stepped tower on it, two 64 x 64 images to paint with.
class cViewSetup {
public:
    cViewSetup()
    {
        // The driver, the COM library and the buffer class are in place before the first
        // CreateBuffer call below.
        KXBufferStaticSetup(&mDriver);
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
        mDisplay.AddRef();
        mImages = new cImageLibrary(&mDisplay);
        mModel = new cBlockModel(&mDisplay);
        mModel->AddRef();
        mModel->Resize(kSide, kHeight);
        mModel->SetImageLibrary(mImages);
        BlockRecord cube;
        cube.SetKind(BlockRecord::kKindCube);
        for (int32_t x = 0; x < static_cast<int32_t>(kSide); ++x)
            for (int32_t y = 0; y < static_cast<int32_t>(kSide); ++y) {
                // The one record is reused for all cubes, so the level has to be put back to 1
                // after a tower column has raised it.
                cube.SetLevel(1);
                mModel->PlaceBlock({x, y, 1}, cube);
                // An exclusive upper level for the column, 0 outside the 16 x 16 footprint. At
                // (12, 13) it is 2 + 25 % 24 = 3, so one cube goes on the floor; at (20, 27) it is
                // 25, giving levels 2 to 24. At (12, 12) it is 2 and the floor stays bare. Tower
                // columns cover 248 of the 1600 floor cubes.
                const int32_t tower = x >= 12 && x < 28 && y >= 12 && y < 28 ? 2 + (x + y) % 24 : 0;
                for (int32_t z = 2; z < tower; ++z) {
                    cube.SetLevel(static_cast<uint32_t>(z));
                    mModel->PlaceBlock({x, y, z}, cube);
                }
            }
        mModel->ClearHistory();
        mCanvas = nullptr;
        mDisplay.CreateBuffer(&mCanvas);
        mCanvas->Init(kViewWidth, kViewHeight, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0);
        mView = new cConstructView(&mDisplay);
        mView->AddRef();
        mReady = mView->ChangeModel(mModel, mCanvas);
        for (uint32_t n = 0; n < 2; ++n) {
            const char* name = n == 0 ? "first" : "second";
            cKXBuffer* picture = nullptr;
            mDisplay.CreateBuffer(&picture);
            picture->Init(64, 64, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0);
            picture->Lock(kKXLockPixels);
            auto* bits = static_cast<uint8_t*>(picture->GetBits());
            for (uint32_t y = 0; y < 64; ++y)
                for (uint32_t x = 0; x < 64; ++x) {
                    // The shift binds tighter than the or, so the ramp lands in bits 8 to 15 under
                    // a full top byte: x = 10 in the first image gives 0xFF002800. One image
                    // varies along x and the other along y, and 63 * 4 = 252 still fits the byte.
                    const uint32_t v = 0xFF000000u | (n == 0 ? x * 4 : y * 4) << 8;
                    // Rows are stepped by the buffer's own pitch, which need not equal 64 * 4.
                    std::memcpy(bits + size_t{y} * picture->GetPitch() + x * 4, &v, 4);
                }
            picture->Unlock(kKXLockPixels);
            const cKXRect rect{0, 0, 64, 64};
            mImages->CreateImage(cWQString(name), kImageKindSwatch, cWQString(), 0, picture, &rect, nullptr);
            picture->Release();
            cImageEntry* entry = nullptr;
            mImages->FindImageByName(cWQString(name), &entry);
            // 0 marks an image that was not found; the flood fill refuses to run with it.
            mImageIDs[n] = entry != nullptr ? entry->mID : 0;
        }
    }
    ~cViewSetup()
    {
        // The view goes before the canvas and model it was given, and the model before the image
        // library it points to. The COM library is forgotten while the member still exists.
        mView->Shutdown();
        mView->Release();
        mCanvas->Release();
        mModel->Release();
        delete mImages;
        GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
    }

    // Members are destroyed in reverse order after the destructor's body, so the display, the
    // library and the driver outlive the objects released there.
    travonel_test::cTestDisplayDriver mDriver;
    cKXCOMLibrary mLibrary;
    cBenchDisplay mDisplay;
    cImageLibrary* mImages = nullptr;
    cBlockModel* mModel = nullptr;
    cKXBuffer* mCanvas = nullptr;
    cConstructView* mView = nullptr;
    uint32_t mImageIDs[2] = {};
    bool mReady = false;
};

void BM_HoverAcrossTheView(benchmark::State& state)
{
    cViewSetup s;
    if (!s.mReady) {
        state.SkipWithError("the view did not take the model");
        return;
    }
    // Zoom 3 (8 pixels a cell): the floor and the tower span the view.
    s.mView->SetViewMode(1);
    // Ends at zoom 3 or as soon as the view refuses a step; the label below shows the zoom really
    // reached.
    while (s.mView->GetAppliedZoom() < 3 && s.mView->Zoom(1)) {
    }
    s.mView->SetAnchor(kViewWidth / 2, 240);
    state.SetLabel("zoom " + std::to_string(s.mView->GetAppliedZoom()) + " anchor " +
                   std::to_string(s.mView->GetAnchor().x) + "," + std::to_string(s.mView->GetAnchor().y));
    // One record is carried from move to move, so each pick starts with the result of the one
    // before.
    ConstructHoverRecord hover;
    int64_t moves = 0, hits = 0;
    for (auto _ : state) {
        // The pointer sweeps the view row by row, a move every four pixels.
        for (int32_t y = 0; y < kViewHeight; y += 8)
            for (int32_t x = 0; x < kViewWidth; x += 4) {
                // Odd rows run backwards, from 799 down to 3, so the pointer never jumps across
                // the view between rows. One sweep is 75 rows of 200 moves, 15000 picks.
                s.mView->UpdateHover({(y & 8) != 0 ? kViewWidth - 1 - x : x, y}, hover);
                hits += hover.faceCode == kFaceCodeModel;
                ++moves;
            }
    }
    // The rate makes this moves per second, while the hit figure is a plain fraction from 0 to 1.
    state.counters["moves"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    state.counters["model hits"] = static_cast<double>(hits) / static_cast<double>(moves);
}
BENCHMARK(BM_HoverAcrossTheView)->Unit(benchmark::kMillisecond);

void BM_FloodFillFortyByForty(benchmark::State& state)
{
    cViewSetup s;
    if (!s.mReady || s.mImageIDs[0] == 0 || s.mImageIDs[1] == 0) {
        state.SkipWithError("no view or images");
        return;
    }
    ConstructHoverRecord corner;
    corner.cell = {0, 0, 1};
    corner.faceIndex = 0;  // the cube's top face
    corner.faceCode = kFaceCodeModel;
    // The hover record is filled by hand, without a pick, for the floor cube at the corner, which
    // lies outside the tower.
    corner.block = s.mModel->FindBlockAt(corner.cell, true, false);
    cConstructFacePainter& painter = s.mView->FacePainter();
    // Kept outside the loop so that the images alternate across iterations: first, second, first
    // again.
    uint32_t n = 0;
    for (auto _ : state) {
        // Each fill replaces the other image everywhere the floor shows.
        painter.FillFaceTexture(corner, s.mImageIDs[n++ & 1]);
        // Runs inside the timed loop, so its cost is part of the figure for each fill.
        s.mModel->ClearHistory();
    }
}
BENCHMARK(BM_FloodFillFortyByForty)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
