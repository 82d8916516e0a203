#include "building/render/render_context.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>


#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "building/model/block_model.h"
#include "building/render/block_renderer.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "building/render/snapshot.h"
#include "foundation/com/service_accessors.h"
#include "foundation/runtime/large_table_block.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format.h"


ViewSpriteResult::~ViewSpriteResult()
{
    Reset();
}

void ViewSpriteResult::Reset()
{
    for (cKXBuffer*& image : images)
        if (image != nullptr)
            std::exchange(image, nullptr)->Release();
    for (auto& placement : placements)
        for (int32_t& n : placement)
            n = 0;
}

bool ViewSpriteResult::IsComplete() const
{
    for (const cKXBuffer* image : images)
        if (image == nullptr)
            return false;
    return true;
}

namespace {

// The set holds 1/16 first, the result 1/2 first; the references pass over.
void TakeSprites(SpriteSet& set, ViewSpriteResult* out)
{
    for (int i = 0; i < 4; ++i) {
        out->images[i] = set.images[3 - i];
        for (int j = 0; j < 4; ++j)
            out->placements[i][j] = set.placements[3 - i][j];
    }
}

// A view drawn beside the held one: a copy of the model and a construct
// view, one reference each.
struct SideView {
    SideView() = default;
    SideView(const SideView&) = delete;
    SideView& operator=(const SideView&) = delete;
    ~SideView()
    {
        if (view != nullptr) {
            view->Shutdown();
            view->Release();
        }
        if (model != nullptr)
            model->Release();
    }
    cBlockModel* model = nullptr;
    cConstructView* view = nullptr;
};

}  // namespace

cRenderContext::cRenderContext(cKXDisplaySystem* display) : mDisplay(display), mDrawOnThreads(DrawOnThreadsByDefault())
{
}

bool cRenderContext::DrawOnThreadsByDefault()
{
    return std::thread::hardware_concurrency() > 1;
}

cRenderContext::~cRenderContext()
{
    Clear();
}

void cRenderContext::SetView(cConstructView* view)
{
    if (view != nullptr)
        view->AddRef();
    if (mView != nullptr)
        mView->Release();
    mView = view;
}

bool cRenderContext::SetModel(cBlockModel* model)
{
    if (model == nullptr || mView == nullptr)
        return false;
    model->AddRef();
    if (mModel != nullptr)
        mModel->Release();
    mModel = model;
    const uint32_t plotClass = model->GetPlotClass();
    bool ok = SetCanvasClass(plotClass >= 1 && plotClass <= 5 ? plotClass : 0);
    if (mCanvas == nullptr)
        return false;
    mView->ChangeModel(model, mCanvas);
    return ok;
}

bool cRenderContext::SetCanvasClass(uint32_t plotClass)
{
    if (plotClass == mCanvasClass || plotClass == 0)
        return true;
    if (plotClass > 5)
        return false;
    const RenderCanvasSize size = kRenderCanvasSizes[plotClass - 1];
    if (mCanvas != nullptr)
        std::exchange(mCanvas, nullptr)->Release();
    mCanvasClass = 0;
    cKXDisplayInterface* display = mDisplay != nullptr ? mDisplay : KXGetDisplaySystem();
    if (mSideCanvases != nullptr) {
        // Drawing clears it whole: what the last use left there does not show.
        mCanvas = mSideCanvases->GetOwn(display, size.width, size.height);
        mCanvasClass = mCanvas != nullptr ? plotClass : 0;
        return mCanvas != nullptr;
    }
    cKXBuffer* canvas = nullptr;
    if (display == nullptr || !display->CreateBuffer(&canvas) || canvas == nullptr)
        return false;
    mCanvas = canvas;
    mCanvasClass = plotClass;
    return mCanvas->Init(size.width, size.height, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0);
}

bool cRenderContext::RenderView(uint32_t view, ViewSpriteResult* out)
{
    if (out == nullptr)
        return false;
    out->Reset();
    if (mView == nullptr || mCanvas == nullptr)
        return false;
    SpriteSet set{};
    const bool rendered = mView->RenderViewSprites(view, &mCanvas, &set);
    TakeSprites(set, out);
    return rendered && out->IsComplete();
}

bool cRenderContext::RenderViews(ViewSpriteResult* out)
{
    if (out == nullptr)
        return false;
    for (uint32_t v = 0; v < 4; ++v)
        out[v].Reset();
    // Only the plain view draws the same picture from a fresh view.
    if (mDrawOnThreads && mView != nullptr && mCanvas != nullptr && mModel != nullptr &&
        mView->GetModel() == mModel && mView->GetViewMode() == kConstructViewModePlain)
        return RenderViewsOnThreads(out);
    return RenderViewsInTurn(out);
}

bool cRenderContext::RenderViewsInTurn(ViewSpriteResult* out)
{
    bool ok = true;
    for (uint32_t v = 0; v < 4; ++v)
        ok = RenderView(v, &out[v]) && ok;
    return ok;
}

namespace {

// The kept canvas, made anew when it has another size; false without one.
bool KeepCanvas(cKXDisplayInterface* display, uint32_t width, uint32_t height, cKXBuffer*& canvas)
{
    if (canvas != nullptr && (canvas->GetWidth() != width || canvas->GetHeight() != height))
        std::exchange(canvas, nullptr)->Release();
    if (canvas != nullptr)
        return true;
    if (display == nullptr || !display->CreateBuffer(&canvas) || canvas == nullptr)
        return false;
    if (!canvas->Init(width, height, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0)) {
        std::exchange(canvas, nullptr)->Release();
        return false;
    }
    return true;
}

}  // namespace

bool cSideCanvases::Get(cKXDisplayInterface* display, uint32_t width, uint32_t height, cKXBuffer* (&out)[kCount])
{
    for (uint32_t i = 0; i < kCount; ++i) {
        if (!KeepCanvas(display, width, height, mCanvases[i]))
            return false;
        out[i] = mCanvases[i];
    }
    return true;
}

cKXBuffer* cSideCanvases::GetOwn(cKXDisplayInterface* display, uint32_t width, uint32_t height)
{
    cKXBuffer*& canvas = mCanvases[kCount];
    if (!KeepCanvas(display, width, height, canvas))
        return nullptr;
    canvas->AddRef();
    return canvas;
}

void cSideCanvases::Release()
{
    for (cKXBuffer*& canvas : mCanvases)
        if (canvas != nullptr)
            std::exchange(canvas, nullptr)->Release();
}

bool cRenderContext::RenderViewsOnThreads(ViewSpriteResult* out)
{
    // Views 0 to 2 are drawn beside the held view, which draws view 3 and so
    // leaves the model turned as the serial order does. Everything they
    // need is made before the model turns; without it the views go in turn.
    cKXBuffer* sideCanvases[cSideCanvases::kCount] = {};
    cSideCanvases& kept = mSideCanvases != nullptr ? *mSideCanvases : mOwnSideCanvases;
    cKXDisplayInterface* display = mDisplay != nullptr ? mDisplay : KXGetDisplaySystem();
    cBlockRenderer* ownRenderer = mView->GetRenderer();
    if (ownRenderer == nullptr || !kept.Get(display, mCanvas->GetWidth(), mCanvas->GetHeight(), sideCanvases))
        return RenderViewsInTurn(out);
    cKXBuffer* canvases[4] = {sideCanvases[0], sideCanvases[1], sideCanvases[2], mCanvas};
    SideView side[3];
    for (uint32_t v = 0; v < 3; ++v) {
        SideView& s = side[v];
        s.model = mModel->MakeDrawingCopy();
        if (s.model != nullptr)
            s.model->AddRef();
        s.view = new (std::nothrow) cConstructView(mDisplay);
        if (s.view != nullptr)
            s.view->AddRef();
        if (s.model == nullptr || s.view == nullptr || !s.view->AttachCanvas(s.model, canvases[v]))
            return RenderViewsInTurn(out);
        s.view->GetRenderer()->SetFullBlockFlag(ownRenderer->GetFullBlockFlag());
    }
    // Each view turns its model once more as it is prepared.
    side[2].model->Rotate(128);
    mModel->Rotate(128);
    mModel->Rotate(128);

    cConstructView* views[4] = {side[0].view, side[1].view, side[2].view, mView};
    ViewSpriteDraw draws[4];
    bool ok[4] = {};
    for (uint32_t v = 0; v < 4; ++v)
        ok[v] = views[v]->PrepareViewSprites(static_cast<int32_t>(v), &canvases[v], &draws[v]);

    // One thread a view draws it and crops it; the parts of each crop's
    // sprites are then made by whichever thread is free, the calling one
    // too, so that the view drawn last does not make its sprites alone.
    SpriteSet sets[4] = {};
    CroppedView crops[4];
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<uint32_t, int32_t>> parts;  // view, part
    int32_t partsLeft[4] = {kViewSpriteParts, kViewSpriteParts, kViewSpriteParts, kViewSpriteParts};
    uint32_t drawing = 4;
    auto draw = [&](uint32_t v) {
        const bool drawn =
            ok[v] && views[v]->DrawViewSprites(draws[v]) && views[v]->CropViewSprites(draws[v], &crops[v]);
        std::lock_guard<std::mutex> hold(lock);
        ok[v] = drawn;
        for (int32_t i = 0; drawn && i < kViewSpriteParts; ++i)
            parts.emplace_back(v, i);
        --drawing;
        changed.notify_all();
    };
    auto makeParts = [&] {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [&] { return !parts.empty() || drawing == 0; });
            if (parts.empty())
                return;
            const auto [v, i] = parts.front();
            parts.pop_front();
            hold.unlock();
            views[v]->MakeViewSpritePart(crops[v], i, &sets[v]);
            hold.lock();
            // A crop goes once its last part is made, while other views
            // still make theirs.
            if (--partsLeft[v] == 0) {
                hold.unlock();
                crops[v].Reset();
                hold.lock();
            }
        }
    };
    auto work = [&](uint32_t v) {
        draw(v);
        makeParts();
    };
    std::thread threads[4];
    for (uint32_t v = 0; v < 4; ++v) {
        try {
            threads[v] = std::thread(work, v);
        } catch (const std::system_error&) {
            draw(v);
        }
    }
    makeParts();
    // Any thread may still be making any view's sprites.
    for (std::thread& thread : threads)
        if (thread.joinable())
            thread.join();
    bool all = true;
    for (uint32_t v = 0; v < 4; ++v) {
        crops[v].Reset();
        // Sprites of which a part could not be made were not handed over.
        TakeSprites(sets[v], &out[v]);
        const bool whole = ok[v] && out[v].IsComplete();
        if (!whole)
            out[v].Reset();
        all = whole && all;
    }
    return all;
}

bool cRenderContext::Clear()
{
    if (mView != nullptr)
        mView->SetRendererFlag(false);
    if (mCanvas != nullptr)
        std::exchange(mCanvas, nullptr)->Release();
    mCanvasClass = 0;
    if (mModel != nullptr)
        std::exchange(mModel, nullptr)->Release();
    if (mView != nullptr)
        std::exchange(mView, nullptr)->Release();
    return true;
}

bool cRenderContextSpriteRenderer::RenderViews(cConversionComponent* component, cBlockModel* model,
                                               ViewSpriteResult* views)
{
    if (component == nullptr || model == nullptr || views == nullptr)
        return false;
    cConstructView* view = new (std::nothrow) cConstructView(component->GetDisplay());
    if (view == nullptr)
        return false;
    view->AddRef();
    cRenderContext context(component->GetDisplay());
    context.SetDrawOnThreads(mDrawOnThreads);
    context.SetSideCanvases(component->GetSideCanvases());
    context.SetOwner(component->GetImageLibrary());
    context.SetView(view);
    // Views 0 to 3 turn the model on from its base rotation: one saved at a
    // quarter turn either way starts from 0, one at a half turn from 2.
    if (model->GetRotation() == 1)
        model->Rotate(-1);
    else if (model->GetRotation() == 3)
        model->Rotate(1);
    const bool ok = context.SetModel(model) && context.RenderViews(views);
    context.Clear();
    view->Release();
    return ok;
}

cPluginSpriteRenderer* DefaultPluginSpriteRenderer()
{
    static cRenderContextSpriteRenderer renderer;
    return &renderer;
}


void SetUpAllocatorForConversions()
{
    // The largest threshold the allocator takes; a fixed one also keeps it
    // from trimming the heap at every large free.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

namespace {

// Joined at the latest when the process ends.
struct WarmThread {
    ~WarmThread()
    {
        if (thread.joinable())
            thread.join();
    }
    std::thread thread;
    // Set when a conversion will not wait: what is touched by then is kept.
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
};
std::mutex gWarmLock;
WarmThread gWarm;

void TouchAndGiveBack()
{
    // Lowest priority: the program's own start goes first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    TouchLargeTableBlock(&gWarm.stop);
    // Blocks under the mmap threshold come from the heap and go back to it.
    constexpr size_t kBlock = size_t{2} << 20;
    constexpr size_t kBlocks = kConversionHeapBytes / kBlock;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    volatile char* blocks[kBlocks] = {};
    for (volatile char*& block : blocks) {
        block = static_cast<volatile char*>(std::malloc(kBlock));
        for (size_t i = 0; block != nullptr && i < kBlock && !gWarm.stop.load(std::memory_order_relaxed); i += page)
            block[i] = 0;
    }
    for (volatile char* block : blocks)
        std::free(const_cast<char*>(block));
    gWarm.running = false;
}

}  // namespace

void WarmConversionHeap()
{
    std::lock_guard<std::mutex> hold(gWarmLock);
    if (gWarm.thread.joinable())
        return;
    // The kept block of the record pool and the packer's nodes lies below
    // the blocks the heap keeps for the rest; made here, it is there before
    // any building is read, however late the thread comes to run.
    MakeLargeTableBlock();
    gWarm.stop = false;
    gWarm.running = true;
    try {
        gWarm.thread = std::thread(TouchAndGiveBack);
    } catch (const std::system_error&) {
        // Without the thread the first conversion pays its faults.
        gWarm.running = false;
    }
}

void WaitForConversionHeap()
{
    std::lock_guard<std::mutex> hold(gWarmLock);
    if (gWarm.thread.joinable())
        gWarm.thread.join();
}

bool ConversionHeapWarmUpRunning()
{
    return gWarm.running.load();
}

void StopConversionHeapWarmUp()
{
    // A starved warm-up is cut short rather than waited for.
    gWarm.stop = true;
    WaitForConversionHeap();
}
