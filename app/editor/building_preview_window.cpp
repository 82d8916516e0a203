/*
 * Draws a small picture of a block model in a window and turns a mouse press on it into a queued
 * pan message. Redraw collects flag bits and invalidates; Draw then runs up to three stages in
 * order: Rerender draws the model and scales it into a clean picture, the overlay stage copies
 * that and outlines the current view on it, and the last stage blits the result to the window. The
 * buffers live from Init to Shutdown. SetModel needs the renderer made by Init before it can set
 * the scale and origin that drawing and mouse handling share.
 */
#include "app/editor/building_preview_window.h"

#include <algorithm>
#include <cmath>

#include "app/editor/editor_ids.h"
#include "building/render/block_renderer.h"
#include "building/construct_view/construct_view.h"
#include "building/render/image_scaling.h"
#include "building/model/texture_table.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "resources/kinds/orb_buffer.h"

namespace {

// Pixels added to the bottom edge of the scaled model in the composite, by plot class: class 3
// sits 16 lower and class 5 sits 16 higher.
constexpr int32_t kLiftByClass[6] = {0, 0, 0, 16, 0, -16};

void ReleaseBuffer(cKXBuffer*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}

// A picture of width x height in the display's format, or null.
cKXBuffer* MakeBuffer(cKXDisplayInterface* display, int32_t width, int32_t height)
{
    cKXBuffer* buffer = nullptr;
    if (display == nullptr || !display->CreateBuffer(&buffer) || buffer == nullptr)
        return nullptr;
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    if (!buffer->Init(static_cast<uint32_t>(width), static_cast<uint32_t>(height), format, nullptr, 0, 1, 0)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }

// A negative shift divides, which rounds toward zero: ShiftUp(5, 3) is 40 and ShiftUp(-3, -1) is
// -1, where a right shift would commonly give -2. GridToScreen takes this path when mZoomShift is
// 0.
int32_t ShiftUp(int32_t value, int32_t shift)
{
    return shift >= 0 ? value * (1 << shift) : value / (1 << -shift);
}

}  // namespace

cBuildingPreviewWindow::cBuildingPreviewWindow() = default;

cBuildingPreviewWindow::~cBuildingPreviewWindow()
{
    Shutdown();
}

bool cBuildingPreviewWindow::Init()
{
    if (IsCreated())
        return true;
    if (!cKXWin::Init())
        return false;
    cKXDisplayInterface* display = KXGetDisplaySystem();
    // A failure here leaves null buffers and Init still returns true; Draw tests the three
    // pointers and then draws nothing.
    mRenderBuffer = MakeBuffer(display, kPreviewSide, kPreviewRenderHeight);
    if (mRenderBuffer != nullptr) {
        mColourKey = mRenderBuffer->RGBToPixel(255, 0, 255);
        mRenderBuffer->SetColorKey(mColourKey);
        if (mRenderBuffer->Lock(kKXLockColorFill)) {
            mRenderBuffer->ClearToColor(mColourKey, nullptr);
            mRenderBuffer->Unlock(kKXLockColorFill);
        }
        mCleanComposite = MakeBuffer(display, kPreviewSide, kPreviewSide);
        if (mCleanComposite != nullptr) {
            mDestination = {0, 0, kPreviewSide, kPreviewSide};
            mComposite = MakeBuffer(display, kPreviewSide, kPreviewSide);
            if (mComposite != nullptr) {
                mShadowColour = mComposite->RGBToPixel(127, 127, 0);
                mOutlineColour = mComposite->RGBToPixel(191, 191, 0);
            }
        }
    }
    if (!mRenderer)
        mRenderer = std::make_unique<cBlockRenderer>();
    // The renderer maps its origin to the middle of its target, so with the
    // middle as origin the points handed to it are render-buffer pixels.
    mRenderer->SetOrigin({kPreviewSide / 2, kPreviewRenderHeight / 2});
    mRenderer->SetRenderTarget(mRenderBuffer);
    mRenderer->SetMode(mRendererMode);
    const cKXPixelFormat format{4, 16};
    // The holder is a local object, so the picture gets a reference of its own to outlive this
    // scope; Shutdown releases it.
    cORBBuffer background(kPreviewBackgroundInstance, kConstructImageGroup, 0, &format);
    mBackground = background.GetBuffer();
    if (mBackground != nullptr)
        mBackground->AddRef();
    Redraw(kPreviewRerender);
    return true;
}

bool cBuildingPreviewWindow::Shutdown()
{
    if (mRenderer) {
        mRenderer->SetRenderTarget(nullptr);
        mRenderer.reset();
    }
    ReleaseBuffer(mBackground);
    if (mModel != nullptr)
        mModel->Release();
    mModel = nullptr;
    ReleaseBuffer(mComposite);
    ReleaseBuffer(mCleanComposite);
    ReleaseBuffer(mRenderBuffer);
    mRendererMode = 0;
    return cKXWin::Shutdown();
}

void cBuildingPreviewWindow::Redraw(uint32_t bits)
{
    mRedrawFlags |= bits;
    Invalidate();
}

cKXPoint cBuildingPreviewWindow::GridToScreen(int32_t x, int32_t y, int32_t z) const
{
    // One step in x or y moves half as far down as it does sideways, and one in z moves straight
    // up. With mZoomShift 3, cell (1, 2, 0) lands 8 right of the origin and 12 below it; at z = 1
    // it is 4 below.
    return {ShiftUp(y - x, mZoomShift) + mOriginX, ShiftUp(x + y - 2 * z, mZoomShift - 1) + mOriginY};
}

void cBuildingPreviewWindow::SetModel(cBlockModel* model)
{
    if (model == nullptr)
        return;
    // Taken before the old reference is dropped, so that setting the same model again cannot
    // release its last reference in between.
    model->AddRef();
    if (mModel != nullptr)
        mModel->Release();
    mModel = model;
    if (!mRenderer)
        return;
    cTextureTable* table = nullptr;
    model->GetTextureTable(&table);
    mRenderer->SetTextureTable(table);
    if (table != nullptr)
        table->Release();  // the model keeps its table
    const uint8_t lotClass = model->GetPlotClass();
    mLift = lotClass < 6 ? kLiftByClass[lotClass] : 0;
    mOriginX = kPreviewSide / 2 - 1;
    mOriginY = kPreviewRenderHeight - kPreviewSide / 2;
    mSourceRect = {0, kPreviewRenderHeight - mOriginY, kPreviewSide, kPreviewRenderHeight};
    // Smaller plots get larger cells: the scale is 1 << 3 = 8 for class 1, 4 for class 2 and 2 for
    // classes 3 to 5. A class outside this range keeps the shift already in force.
    if (lotClass == 1)
        mZoomShift = 3;
    else if (lotClass == 2)
        mZoomShift = 2;
    else if (lotClass >= 3 && lotClass <= 5)
        mZoomShift = 1;
    mRendererScale = static_cast<float>(1 << mZoomShift);
    mRenderer->SetScale(mRendererScale);
    mModelBounds = model->GetBounds();
    mViewBox = mModelBounds;
    Redraw(kPreviewRerender);
}

void cBuildingPreviewWindow::ClampViewBox()
{
    int32_t* origin[3] = {&mViewBox.x, &mViewBox.y, &mViewBox.z};
    int32_t* size[3] = {&mViewBox.sizeX, &mViewBox.sizeY, &mViewBox.sizeZ};
    const int32_t modelOrigin[3] = {mModelBounds.x, mModelBounds.y, mModelBounds.z};
    const int32_t modelSize[3] = {mModelBounds.sizeX, mModelBounds.sizeY, mModelBounds.sizeZ};
    // The size is cut before the origin is moved back, so that the move cannot push the origin
    // below the model's own. For a model from 0 to 10, a box at 8 with size 4 would end at 12 and
    // is moved to 6. The sums are compared in 64 bits so that they cannot overflow.
    for (int axis = 0; axis < 3; ++axis) {
        if (*origin[axis] < 0)
            *origin[axis] = 0;
        if (*size[axis] > modelSize[axis])
            *size[axis] = modelSize[axis];
        if (int64_t{*origin[axis]} + *size[axis] > int64_t{modelOrigin[axis]} + modelSize[axis])
            *origin[axis] = modelOrigin[axis] + modelSize[axis] - *size[axis];
    }
}

void cBuildingPreviewWindow::RenderModel()
{
    if (mModel == nullptr || !mRenderer)
        return;
    mRenderer->SetViewAngle(4, int32_t{mModel->GetRotation()} * 128);
    // Built for the whole model here and rebuilt for the view box after the drawing, once the box
    // and the slice point have been clamped.
    mModel->BuildSliceTables(mModelBounds, GridPos{});
    mRenderer->BeginScene();
    // Only columns inside the grid are walked, whatever the bounds say.
    const int64_t side = mModel->GetGridSide();
    const int32_t x0 = std::max(mModelBounds.x, 0), y0 = std::max(mModelBounds.y, 0);
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{mModelBounds.x} + mModelBounds.sizeX, side));
    const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{mModelBounds.y} + mModelBounds.sizeY, side));
    const uint32_t levels = static_cast<uint16_t>(mModelBounds.sizeZ);
    bool drawn = false;
    int32_t smallestY = 0;
    for (int32_t x = x0; x < x1; ++x) {
        for (int32_t y = y0; y < y1; ++y) {
            uint32_t index = mModel->GetColumnHead(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            // The chain is bounded by the pool, so a damaged chain still ends.
            for (uint32_t steps = 0; index != 0 && index < cBlockModel::kPoolSize && steps < cBlockModel::kPoolSize;
                 ++steps) {
                const BlockRecord& block = mModel->GetRecord(index);
                const uint32_t level = block.Level();
                // This ends the column, not just this block, so it relies on the chain running
                // from low levels to high ones.
                if (level >= levels)
                    break;
                cKXPoint point = GridToScreen(x, y, 0);
                point.y -= ShiftUp(static_cast<int32_t>(level), mZoomShift);
                if (level == 0)
                    mRenderer->DrawBlockTop(point, block, false, kBlockColour);
                else
                    mRenderer->DrawBlock(point, block, false, kBlockColour);
                smallestY = drawn ? std::min(smallestY, point.y) : point.y;
                drawn = true;
                index = block.Next();
            }
        }
    }
    mRenderer->EndScene();
    // Leaves two cells of room above the highest block, 8 pixels at mZoomShift 2. The result can
    // go below 0, and Rerender clamps its copy. If nothing was drawn the old top stays.
    if (drawn)
        mSourceRect.top = smallestY - ShiftUp(2, mZoomShift);
    ClampViewBox();
    cConstructView::ClampPointToBox(mSlicePoint, mViewBox);
    mModel->BuildSliceTables(mViewBox, mSlicePoint);
}

void cBuildingPreviewWindow::Rerender()
{
    const cKXRect whole{0, 0, kPreviewSide, kPreviewSide};
    if (mBackground != nullptr && mComposite->Lock(kKXLockBlit)) {
        cKXRect picture;
        mBackground->GetRect(&picture);
        mComposite->Blit(mBackground, &picture, &picture, &whole);
        mComposite->Unlock(kKXLockBlit);
    }
    if (mRenderBuffer->Lock(kKXLockColorFill)) {
        mRenderBuffer->ClearToColor(mRenderBuffer->RGBToPixel(255, 0, 255), nullptr);
        mRenderBuffer->Unlock(kKXLockColorFill);
    }
    RenderModel();
    // The scaler reads only inside the render buffer.
    cKXRect source = mSourceRect;
    source.top = std::clamp(source.top, 0, kPreviewRenderHeight);
    float s = 1.0f;
    // The smaller ratio makes the source fit both ways: one of full width and twice kPreviewSide
    // high gives 0.5. The size test also keeps zero out of the divisions.
    if (source.Width() > 0 && source.Height() > 0)
        s = std::min(static_cast<float>(kPreviewSide) / static_cast<float>(source.Width()),
                     static_cast<float>(kPreviewSide) / static_cast<float>(source.Height()));
    mCompositeScale = s;
    cKXBuffer* image = nullptr;
    if (source.Width() > 0 && source.Height() > 0)
        image = ScaleImage(s, mRenderBuffer, &source, nullptr, nullptr);
    if (image != nullptr) {
        image->SetColorKey(mColourKey);
        const int32_t w = static_cast<int32_t>(image->GetWidth()), h = static_cast<int32_t>(image->GetHeight());
        mDestination = {0, 0, kPreviewSide, kPreviewSide};
        mDestination.bottom = kPreviewSide + mLift;
        // A narrower picture is centred on 85: w = 100 gives left Trunc(35.5) = 35 and right
        // Trunc(135.5) = 135.
        if (w < kPreviewSide) {
            mDestination.left = Trunc(85.0 - w * 0.5 + 0.5);
            mDestination.right = Trunc(85.0 + (w + 1) * 0.5);
        }
        mDestination.top = mDestination.bottom - h;
        if (mDestination.Width() > w)
            mDestination.left = mDestination.right - w;
        const int32_t half = mDestination.Width() / 2;
        mAnchorX = mDestination.left + half;
        mAnchorY = mDestination.bottom - half;
        const cKXRect imageRect{0, 0, w, h};
        if (mComposite->Lock(kKXLockBlit)) {
            mComposite->Blit(image, &imageRect, &mDestination, &whole);
            mComposite->Unlock(kKXLockBlit);
        }
        image->Release();
    }
    // Copied before the overlay is drawn, so that a drag can restore the picture from here without
    // rendering the model again.
    if (mCleanComposite->Lock(kKXLockBlit)) {
        mCleanComposite->Blit(mComposite, &whole, &whole, nullptr);
        mCleanComposite->Unlock(kKXLockBlit);
    }
    mRedrawFlags = (mRedrawFlags & ~kPreviewRerender) | kPreviewOverlay | kPreviewPresent;
}

bool cBuildingPreviewWindow::Draw()
{
    // Without its pictures (Init could not make them) there is nothing to show.
    if (mComposite == nullptr || mCleanComposite == nullptr || mRenderBuffer == nullptr)
        return true;
    const cKXRect whole{0, 0, kPreviewSide, kPreviewSide};
    // The stages run in this order because Rerender sets the overlay bit, and the overlay stage
    // the present bit, for the tests that follow in the same call.
    if ((mRedrawFlags & kPreviewRerender) != 0)
        Rerender();
    if ((mRedrawFlags & kPreviewOverlay) != 0) {
        if (mComposite->Lock(kKXLockBlit)) {
            mComposite->Blit(mCleanComposite, &whole, &whole, nullptr);
            mComposite->Unlock(kKXLockBlit);
        }
        DrawOverlay();
        mRedrawFlags = (mRedrawFlags & ~kPreviewOverlay) | kPreviewPresent;
    }
    // This bit is not cleared here, so a later paint without new flags still copies the finished
    // composite to the window.
    if ((mRedrawFlags & kPreviewPresent) != 0) {
        cKXBuffer* buffer = GetDrawBuffer();
        if (buffer != nullptr && buffer->Lock(kKXLockBlit)) {
            const cKXRect& draw = GetDrawRectRef();
            buffer->Blit(mComposite, &whole, &draw, nullptr);
            buffer->Unlock(kKXLockBlit);
        }
    }
    return true;
}

void cBuildingPreviewWindow::DrawOverlay()
{
    // Without a model there is no view to outline.
    if (mModel == nullptr)
        return;
    if (mMode == 0)
        DrawViewBoxOutline();
    else if (mMode <= 4)
        DrawViewRectangle();
}

void cBuildingPreviewWindow::DrawViewBoxOutline()
{
    const cKXPoint at = GridToScreen(mViewBox.x, mViewBox.y, mViewBox.z);
    const int32_t W = ShiftUp(mViewBox.sizeY, mZoomShift);
    const int32_t H = ShiftUp(mViewBox.sizeZ, mZoomShift);
    const int32_t bx = at.x + mDragOffset.x - kPreviewSide / 2;
    const int32_t by = kPreviewRenderHeight - mDragOffset.y - at.y;
    // Here y counts upward. Points 0, 1 and 2 are the right, front and left corners of the base, 3
    // is the top of the back corner, and 4 and 5 lie H above 0 and 2. With W = 16 and H = 8 around
    // (0, 50), they are (16, 42), (0, 34), (-16, 42), (0, 58), (16, 50) and (-16, 50).
    double p[6][2] = {
        {double(bx + W), double(by - W / 2)}, {double(bx), double(by - W)}, {double(bx - W), double(by - W / 2)},
        {double(bx), double(by + H)},         {0, 0},                       {0, 0},
    };
    p[4][0] = p[0][0], p[4][1] = p[0][1] + H;
    p[5][0] = p[2][0], p[5][1] = p[2][1] + H;
    cKXPoint q[6];
    for (int i = 0; i < 6; ++i) {
        double x = p[i][0], y = p[i][1];
        if (mCompositeScale < 1.0f)
            x = Trunc(x * mCompositeScale), y = Trunc(y * mCompositeScale);
        q[i] = {static_cast<int32_t>(x) + kPreviewSide / 2, mLift - static_cast<int32_t>(y) + kPreviewSide};
    }
    static constexpr int kEdges[6][2] = {{1, 0}, {1, 2}, {4, 3}, {5, 3}, {4, 0}, {5, 2}};
    if (!mComposite->Lock(kKXLockLines))
        return;
    // The shadow one pixel to the right first, the outline over it.
    const struct {
        int32_t dx;
        uint32_t colour;
    } passes[2] = {{1, mShadowColour}, {0, mOutlineColour}};
    for (const auto& pass : passes)
        for (const auto& e : kEdges)
            mComposite->DrawLine(q[e[0]].x + pass.dx, q[e[0]].y, q[e[1]].x + pass.dx, q[e[1]].y, pass.colour, 1);
    mComposite->Unlock(kKXLockLines);
}

void cBuildingPreviewWindow::DrawViewRectangle()
{
    // Before the first view rectangle (or for an empty one) there is no
    // rectangle to scale to.
    const int32_t viewWidth = mViewRect.Width(), viewHeight = mViewRect.Height();
    if (viewWidth == 0 || viewHeight == 0)
        return;
    const uint8_t lotClass = mModel->GetPlotClass();
    // The factor f halves with each zoom step above the class's base and doubles with each step
    // below it. For class 1 the base is 5, so zoom 7 gives k = 2 and f = 0.25, and zoom 4 gives f
    // = 2.
    const int32_t k = int32_t{mZoomLevel} - (lotClass == 1 ? 5 : lotClass == 2 ? 4 : 3);
    const double f = k > 0 ? 1.0 / std::ldexp(1.0, k) : std::ldexp(1.0, -k);
    const double ax = 171.0 / viewWidth, ay = 171.0 / viewHeight;
    int32_t v[4] = {
        Trunc((mViewRect.left - mViewPoint.x) * f * ax),
        Trunc((mViewRect.top - mViewPoint.y) * f * ay),
        Trunc((mViewRect.right - mViewPoint.x) * f * ax),
        Trunc((mViewRect.bottom - mViewPoint.y) * f * ay),
    };
    for (int i = 0; i < 4; ++i) {
        // Even entries are x values and odd ones y values, measured from the anchor that Rerender
        // left. The clamp then keeps the resting rectangle three pixels inside the picture.
        v[i] = Trunc(v[i] * double{mCompositeScale}) + (i % 2 == 0 ? mAnchorX : mAnchorY);
        v[i] = std::clamp(v[i], 3, kPreviewSide - 3);
    }
    // Stored without the drag offset, so hit tests keep using the resting place while the drawn
    // rectangle follows the pointer.
    mHotRect = {v[0], v[1], v[2], v[3]};
    const cKXRect r{v[0] + mDragOffset.x, v[1] + mDragOffset.y, v[2] + mDragOffset.x, v[3] + mDragOffset.y};
    if (!mComposite->Lock(kKXLockLines))
        return;
    const auto sides = [this, &r](int32_t d, uint32_t colour) {
        mComposite->DrawLine(r.left + d, r.top + d, r.right + d, r.top + d, colour, 1);
        mComposite->DrawLine(r.right + d, r.top + d, r.right + d, r.bottom + d, colour, 1);
        mComposite->DrawLine(r.right + d, r.bottom + d, r.left + d, r.bottom + d, colour, 1);
        mComposite->DrawLine(r.left + d, r.bottom + d, r.left + d, r.top + d, colour, 1);
    };
    sides(1, mShadowColour);
    sides(0, mOutlineColour);
    mComposite->Unlock(kKXLockLines);
}

bool cBuildingPreviewWindow::InHotRect(int32_t x, int32_t y) const
{
    const cKXRect r = mMode == 0 ? cKXRect{} : mHotRect;
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool cBuildingPreviewWindow::OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons)
{
    mPress = {x, y};
    SetCapture();
    // Bit 1 means that the button is down, bit 2 that a drag has begun. A press outside the hot
    // rectangle sets bit 1 as well.
    mDragFlags |= 1;
    if (InHotRect(x, y))
        Redraw(kPreviewOverlay);
    return cKXWin::OnLeftButtonDown(x, y, buttons);
}

bool cBuildingPreviewWindow::OnMouseMove(int32_t x, int32_t y, uint32_t buttons)
{
    // The drag starts once a pressed pointer is over the hot rectangle and then goes on outside
    // it, since bit 2 stays set until release or leave.
    if ((mDragFlags & 1) != 0 && InHotRect(x, y))
        mDragFlags |= 2;
    if ((mDragFlags & 2) != 0) {
        mDragOffset = {x - Trunc(mPress.x * double{mCompositeScale}), y - Trunc(mPress.y * double{mCompositeScale})};
        Redraw(kPreviewOverlay);
    }
    return cKXWin::OnMouseMove(x, y, buttons);
}

bool cBuildingPreviewWindow::OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons)
{
    // A release without a press here sends nothing.
    if ((mDragFlags & 1) != 0) {
        const int32_t width = GetWidth(), height = GetHeight();
        if (mMode >= 1 && mMode <= 4 && width > 0 && height > 0) {
            const cKXPoint g = GridToScreen(0, 0, 0);
            const int32_t a = Trunc(double(width) * g.x / kPreviewSide);
            const int32_t c = Trunc(double(height) * g.y / kPreviewRenderHeight);
            const double s = mCompositeScale;
            // Pan values are centred on 1000000, with 100000 for one window width: at width 200
            // and scale 1, a press 50 right of a gives 1025000 and one 50 left of it gives 975000.
            // The offset keeps such values positive for the unsigned cast. The point used is that
            // of the press, not of the release.
            const int32_t xv = 1000000 + Trunc(100000.0 * (mPress.x - a) / (width * s));
            const int32_t yv = 1000000 + Trunc(100000.0 * (mPress.y - c) / (height * s));
            if (cKXMessageServerInterface* server = KXGetMessageServer())
                server->QueueMessage(cKXMessage{kMsgConstructPan, static_cast<uintptr_t>(static_cast<uint32_t>(xv)),
                                                static_cast<uintptr_t>(static_cast<uint32_t>(yv)), 0},
                                     false);
        }
        mDragFlags &= ~3u;
        mDragOffset = {0, 0};
        ReleaseCapture();
    }
    return cKXWin::OnLeftButtonUp(x, y, buttons);
}

bool cBuildingPreviewWindow::OnMouseLeave(cKXWin* next)
{
    // Clearing bit 1 here means that a release after the pointer has left sends no pan message.
    if ((mDragFlags & 1) != 0) {
        mDragFlags &= ~3u;
        Redraw(kPreviewRerender);
    }
    return cKXWin::OnMouseLeave(next);
}
