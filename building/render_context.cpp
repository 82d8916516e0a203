#include "building/render_context.h"

#include <utility>

#include "building/block_model.h"
#include "building/conversion_component.h"
#include "building/converter_core.h"
#include "foundation/service_accessors.h"
#include "graphics/buffer.h"
#include "graphics/display_system.h"
#include "graphics/pixel_format.h"

#if __has_include("building/construct_view.h")
#include "building/construct_view.h"
#define TRAVONEL_HAS_CONSTRUCT_VIEW 1
#endif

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

cRenderContext::cRenderContext(cKXDisplaySystem* display) : mDisplay(display) {}

cRenderContext::~cRenderContext()
{
    Clear();
}

void cRenderContext::SetView(cConstructView* view)
{
#ifdef TRAVONEL_HAS_CONSTRUCT_VIEW
    if (view != nullptr)
        view->AddRef();
    if (mView != nullptr)
        mView->Release();
    mView = view;
#else
    (void)view;
#endif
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
#ifdef TRAVONEL_HAS_CONSTRUCT_VIEW
    mView->ChangeModel(model, mCanvas);
#else
    ok = false;
#endif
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
#ifdef TRAVONEL_HAS_CONSTRUCT_VIEW
    SpriteSet set{};
    const bool rendered = mView->RenderViewSprites(view, &mCanvas, &set);
    // The set holds 1/16 first; the result 1/2 first. References pass over.
    for (int i = 0; i < 4; ++i) {
        out->images[i] = set.images[3 - i];
        for (int j = 0; j < 4; ++j)
            out->placements[i][j] = set.placements[3 - i][j];
    }
    return rendered && out->IsComplete();
#else
    (void)view;
    return false;
#endif
}

bool cRenderContext::Clear()
{
#ifdef TRAVONEL_HAS_CONSTRUCT_VIEW
    if (mView != nullptr)
        mView->SetRendererFlag(false);
#endif
    if (mCanvas != nullptr)
        std::exchange(mCanvas, nullptr)->Release();
    mCanvasClass = 0;
    if (mModel != nullptr)
        std::exchange(mModel, nullptr)->Release();
#ifdef TRAVONEL_HAS_CONSTRUCT_VIEW
    if (mView != nullptr)
        std::exchange(mView, nullptr)->Release();
#endif
    return true;
}
