/*
 * Turns a block model into sprites: four views, each at four scales. A render context holds one
 * reference each to a view object, a model and a canvas whose size follows the model's plot class.
 * The view must be set before the model, since SetModel hands model and canvas on to it, and
 * RenderView then draws through both. RenderViews runs that whole order in a context of its own
 * and stops at the first step that fails.
 */
#include "building/render_context.h"

#include <new>
#include <utility>

#include "building/block_model.h"
#include "building/construct_view.h"
#include "building/conversion_component.h"
#include "building/converter_core.h"
#include "foundation/service_accessors.h"
#include "graphics/buffer.h"
#include "graphics/display_system.h"
#include "graphics/pixel_format.h"


ViewSpriteResult::~ViewSpriteResult()
{
    Reset();
}

void ViewSpriteResult::Reset()
{
    // Each slot is emptied before its picture is released, so a second Reset, such as the
    // destructor's, finds nothing to release.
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
    // The new view is referenced before the old one is released, so setting the view already held
    // cannot drop its last reference.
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
    // A class outside 1 to 5 is passed as 0, which keeps the present canvas; without one, the null
    // test below ends the call before the view sees the model.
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
    // Class 1 uses entry 0 of the table, class 5 entry 4.
    const RenderCanvasSize size = kRenderCanvasSizes[plotClass - 1];
    if (mCanvas != nullptr)
        std::exchange(mCanvas, nullptr)->Release();
    // Stays 0 until a new canvas exists, so that after a failed creation the same class is tried
    // again and not taken as present.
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
    SpriteSet set{};
    const bool rendered = mView->RenderViewSprites(view, &mCanvas, &set);
    // The set holds 1/16 first; the result 1/2 first. References pass over.
    for (int i = 0; i < 4; ++i) {
        out->images[i] = set.images[3 - i];
        for (int j = 0; j < 4; ++j)
            out->placements[i][j] = set.placements[3 - i][j];
    }
    // The pictures were taken over even if rendering failed, so `out` owns whatever the set held
    // and releases it in its next Reset.
    return rendered && out->IsComplete();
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
    // This reference keeps the view alive after the context drops its own in Clear; the Release at
    // the end gives it back.
    view->AddRef();
    cRenderContext context(component->GetDisplay());
    context.SetOwner(component->GetImageLibrary());
    context.SetView(view);
    // Views 0 to 3 turn the model on from its base rotation: one saved at a
    // quarter turn either way starts from 0, one at a half turn from 2.
    if (model->GetRotation() == 1)
        model->Rotate(-1);
    else if (model->GetRotation() == 3)
        model->Rotate(1);
    bool ok = context.SetModel(model);
    // After a failure the remaining views are not rendered, while those already done keep their
    // sprites in `views`.
    for (uint32_t v = 0; v < 4 && ok; ++v)
        ok = context.RenderView(v, &views[v]);
    context.Clear();
    view->Release();
    return ok;
}

cPluginSpriteRenderer* DefaultPluginSpriteRenderer()
{
    static cRenderContextSpriteRenderer renderer;
    return &renderer;
}
