// The construct view's painting: dirty layers of the own picture and of the
// screen, the frame's pass sequence, and the passes of the construct mode
// (guide projections, planes, handles, grid).
#include <algorithm>
#include <cmath>

#include "building/render/block_renderer.h"
#include "building/render/colour_settings.h"
#include "building/construct_view/construct_view.h"
#include "graphics/buffers/buffer.h"
#include "platform/threads/threads.h"

namespace {

// Repaints the view from dirty layers: marks are collected as one bit and one rectangle per layer,
// for the own picture and for the screen, in three ages of which index 0 is the frame being
// collected. PaintFrame clears the marked parts, draws into the own picture, copies the dirty
// parts to the screen and then ages the marks. Layer 0 is the whole view, layer 1 the isometric
// model and layers 2 to 4 the left wall, right wall and floor projections. BuildProjectionRecord
// and LayoutHandles supply the layer rectangles that invalidation reads. Inside the scene
// everything is drawn from back to front, so the order of the passes decides what covers what.
constexpr cKXRect kUnset{-1, -1, -1, -1};
constexpr uint32_t kGridMajor = 0xFF505750;
constexpr uint32_t kDragRepeatMs = 135;

bool IsUnset(const cKXRect& r)
{
    return r.left == -1 && r.top == -1 && r.right == -1;
}
bool IsEmpty(const cKXRect& r)
{
    // Inverted rectangles count as empty too, which is what Intersect returns for two that do not
    // meet, and so does kUnset.
    return r.right <= r.left || r.bottom <= r.top;
}
bool Overlaps(const cKXRect& a, const cKXRect& b)
{
    // The edges are half open: rectangles that merely touch do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
cKXRect Intersect(const cKXRect& a, const cKXRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}
constexpr int32_t Shift(int32_t v, int32_t s)
{
    return s >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(v) << s) : v >> -s;
}
uint32_t GridColour(int32_t index, uint32_t minor)
{
    // Works for negative lines as well, since -8 % 8 is 0.
    return index % 8 == 0 ? kGridMajor : minor;
}

// The three guide planes: left wall (plane y), right wall (plane x), floor
// (plane z). Edge palettes: light, middle, dark.
struct PlanePalette {
    ColourSetting fill;
    uint32_t light, middle, dark;
};
constexpr PlanePalette kPlanes[3] = {
    {ColourSetting::ConstructLeftPlane, 0xFFA4B7C1, 0xFF78899E, 0xFF546A84},
    {ColourSetting::ConstructRightPlane, 0xFFD2939D, 0xFFA36B72, 0xFF8B454A},
    {ColourSetting::ConstructFlatPlane, 0xFFBDD3C5, 0xFF6FA784, 0xFF498F63},
};

}  // namespace

// --- Dirty rectangles ----------------------------------------------------------

void cConstructView::UnionInto(cKXRect& into, const cKXRect& r) const
{
    // An unset rectangle is replaced and not merged, because taking the minimum with its -1 edges
    // would stretch the result to the corner of the screen.
    if (IsUnset(into)) {
        into = r;
        return;
    }
    into = {std::min(into.left, r.left), std::min(into.top, r.top), std::max(into.right, r.right),
            std::max(into.bottom, r.bottom)};
}

void cConstructView::InvalidateIn(uint32_t* masks, cKXRect (*rects)[3], int32_t n)
{
    // Callers rely on this: ProjectionLayer returns -1 for codes that are no projection.
    if (n < 0 || n >= kConstructLayerCount)
        return;
    // The bit is set even for a layer without a rectangle, so the mask alone can trigger its
    // drawing. The rectangle of age 0 grows until the frame is painted.
    masks[0] |= 1u << n;
    if (!IsUnset(mLayerRects[n]))
        UnionInto(rects[n][0], mLayerRects[n]);
    const cKXRect& r = rects[n][0];
    if (r.left > -1 && r.top > -1)
        InvalidateRect(r);
}

void cConstructView::InvalidateLayer(int32_t n)
{
    InvalidateIn(mPictureMask, mPictureRects, n);
}

void cConstructView::InvalidateScreenLayer(int32_t n)
{
    InvalidateIn(mScreenMask, mScreenRects, n);
}

void cConstructView::InvalidateFaceLayers(uint32_t mask)
{
    // Several bits may lead to one layer: a mask of 0x81 marks layers 6 and 1, and 0x180 marks
    // layer 1 twice, which changes nothing since marks are joined.
    static constexpr struct {
        uint32_t bit;
        int32_t layer;
    } kMap[] = {{1, 6}, {2, 7}, {4, 8}, {8, 5}, {16, 2}, {32, 3}, {64, 4}, {0x80, 1}, {0x100, 1}};
    for (const auto& m : kMap)
        if ((mask & m.bit) != 0)
            InvalidateLayer(m.layer);
}

void cConstructView::InvalidateRect(const cKXRect& rect)
{
    const cKXRect& screen = *GetScreenAreaRect();
    if (!Overlaps(rect, screen))
        return;
    // Clipped before it is joined, so mDirtyRect does not grow past the screen area.
    const cKXRect r = Intersect(rect, screen);
    if (IsEmpty(mDirtyRect))
        mDirtyRect = r;
    else
        UnionInto(mDirtyRect, r);
    MarkDirty();
    // Every child is marked, whether or not it touches the rectangle.
    for (cKXWin* child : GetChildren())
        child->MarkDirty();
}

void cConstructView::ValidateRect(const cKXRect& rect)
{
    const cKXRect& screen = *GetScreenAreaRect();
    if (IsEmpty(rect) || !Overlaps(rect, screen))
        return;
    if (rect.left >= screen.left && rect.top >= screen.top && rect.right < screen.right &&
        rect.bottom < screen.bottom)
        mDirtyRect = {0, 0, 0, 0};
}

// Clears age 0 only, so it has to follow AgeDirtyRects; called before it, the marks of the frame
// just painted would be lost to the next one.
void cConstructView::ClearDirty()
{
    mPictureMask[0] = mScreenMask[0] = 0;
    for (int32_t n = 0; n < kConstructLayerCount; ++n)
        mPictureRects[n][0] = mScreenRects[n][0] = kUnset;
}

// Drops the picture's marks of all three ages. The screen's marks are kept.
void cConstructView::ResetDirty()
{
    for (int32_t age = 0; age < 3; ++age) {
        mPictureMask[age] = 0;
        for (int32_t n = 0; n < kConstructLayerCount; ++n)
            mPictureRects[n][age] = kUnset;
    }
    ValidateRect(mDirtyRect);
}

void cConstructView::AgeDirtyRects()
{
    for (uint32_t* masks : {mPictureMask, mScreenMask}) {
        // The oldest is overwritten first. In the other order age 0 would run through into age 2.
        masks[2] = masks[1];
        masks[1] = masks[0];
    }
    for (auto* rects : {mPictureRects, mScreenRects}) {
        for (int32_t n = 0; n < kConstructLayerCount; ++n) {
            ValidateRect(rects[n][2]);
            rects[n][2] = rects[n][1];
            rects[n][1] = rects[n][0];
        }
    }
}

// Joins the three ages of a layer's screen rectangle and clips the result. The output is an empty
// rectangle, not an unset one, when there is nothing to copy, so callers test it with IsEmpty.
void cConstructView::GetScreenDirtyRect(cKXRect& out, int32_t layer) const
{
    out = {0, 0, 0, 0};
    if (layer < 0 || layer >= kConstructLayerCount)
        return;
    cKXRect all = kUnset;
    for (const cKXRect& r : mScreenRects[layer])
        if (r.left != -1)
            UnionInto(all, r);
    if (IsUnset(all))
        return;
    const cKXRect clipped = Intersect(all, *const_cast<cConstructView*>(this)->GetScreenAreaRect());
    if (!IsEmpty(clipped))
        out = clipped;
}

// --- Layout --------------------------------------------------------------------

void cConstructView::BuildProjectionRecord()
{
    // A cell is c pixels wide and drops h = c / 2 over that width. A left wall at zoom 4 with nx =
    // 10 and nz = 8 is 160 + 12 + 32 = 204 pixels wide and 80 + 128 + 14 + 16 = 238 high, margins
    // included.
    const int32_t c = 1 << mAppliedZoom, h = c / 2;
    const int32_t nx = mViewBox.sizeX, ny = mViewBox.sizeY, nz = mViewBox.sizeZ;
    // Per projection: two cell counts, two step vectors, width, height.
    const int32_t rows[4][8] = {
        {nz, nx, c, h, 0, c, nx * c + 12 + 2 * c, nx * h + nz * c + 14 + c},
        {nz, ny, c, h, 0, c, ny * c + 12 + 2 * c, ny * h + nz * c + 14 + c},
        {ny, nx, c, h, c, h, (nx + ny) * c + 12, (nx + ny) * h + 14},
        {ny, nx, c, h, c, h, (nx + ny) * c + 12, (nx + ny) * h + 14 + c},
    };
    // Row r starts at entry r * 8, so mProjection needs room for 32 numbers.
    for (int32_t r = 0; r < 4; ++r)
        std::copy_n(rows[r], 8, mProjection.begin() + r * 8);
    const int32_t wl = rows[0][6], hl = rows[0][7], wr = rows[1][6], hr = rows[1][7];
    const int32_t wf = rows[2][6], hf = rows[3][7];
    const cKXPoint L = mLeftCorner, R = mRightCorner, B = mBottomCorner;
    // A wall's rectangle reaches up by its full height and down by half its width, because the
    // base falls one pixel for every two across.
    mLayerRects[2] = {L.x - wl, L.y - hl, L.x + 2 * c, L.y + wl / 2};
    mLayerRects[3] = {R.x - 2 * c, R.y - hr, R.x + wr, R.y + wr / 2};
    // The floor takes its width from the third row and its height from the fourth, which has one
    // more cell.
    mLayerRects[4] = {B.x - wf / 2, B.y - c, B.x + wf / 2, B.y + hf};
}

// Places the four handles at the cursor cell and derives layer 1 from the box. It has to run again
// whenever the cursor cell, the box or the zoom changes, since hit testing, drawing and
// invalidation all read these rectangles.
void cConstructView::LayoutHandles()
{
    const int32_t x0 = mViewBox.x, y0 = mViewBox.y, z0 = mViewBox.z;
    const int32_t nx = mViewBox.sizeX, ny = mViewBox.sizeY;
    if (mViewMode == 0) {
        // Handles 0 and 1 stand at the cursor's level on the left and right corners. Handles 2 and
        // 3 lie on the two front edges of the floor and follow the cursor's y and x.
        const GridPos at[4] = {{x0 + nx, y0, mCursorCell.z},
                               {x0, y0 + ny, mCursorCell.z},
                               {x0 + nx, mCursorCell.y, z0},
                               {mCursorCell.x, y0 + ny, z0}};
        for (int32_t n = 0; n < 4; ++n) {
            cKXBuffer* image = mHandleImages[n];
            if (image == nullptr) {
                // An unset rectangle keeps a handle without an image from being drawn or hit.
                mHandleRects[n] = kUnset;
                continue;
            }
            const int32_t w = static_cast<int32_t>(image->GetWidth()), h = static_cast<int32_t>(image->GetHeight());
            const cKXPoint p = GridToScreen(at[n]);
            switch (n) {
            // Adding h after taking h / 2 off keeps odd heights whole: 15 runs from -7 to +8.
            case 0: mHandleRects[n] = {p.x - w, p.y - h / 2, p.x, p.y - h / 2 + h}; break;
            case 1: mHandleRects[n] = {p.x, p.y - h / 2, p.x + w, p.y - h / 2 + h}; break;
            case 2: mHandleRects[n] = {p.x - w, p.y, p.x, p.y + h}; break;
            default: mHandleRects[n] = {p.x, p.y, p.x + w, p.y + h}; break;
            }
        }
    }
    cKXBuffer* target = mRenderer ? mRenderer->GetRenderTarget() : nullptr;
    // Without a render target there is no size to clip to, so the layer covers the whole screen
    // area.
    if (target == nullptr) {
        mLayerRects[1] = *GetScreenAreaRect();
    } else {
        const cKXPoint p = GridToScreen(GridPos{x0, y0, z0});
        const int32_t w = Shift(ny, mZoom);
        const int32_t handle = mHandleImages[2] != nullptr ? static_cast<int32_t>(mHandleImages[2]->GetHeight()) : 0;
        mLayerRects[1] = {std::max(0, p.x - w - 1), 0, std::min(p.x + w + 1, static_cast<int32_t>(target->GetWidth())),
                          std::min(p.y + 2 + w, static_cast<int32_t>(target->GetHeight())) + handle};
    }
    // The handles stick out of the model's rectangle. Joined to layer 1, they are cleared and
    // copied together with it and leave no trace when they move.
    if (mViewMode == 0 && mOwnPicture != nullptr)
        for (int32_t n = 0; n < 2; ++n)
            if (!IsUnset(mHandleRects[n]))
                UnionInto(mLayerRects[1], mHandleRects[n]);
}

// Bit 2 is the side toward +x, bit 1 the side toward +y and bit 4 the top. A bit is set where the
// view box cuts the model off and on the three neighbours behind and below the hover column's cell
// at the cursor level. With the hover at (5, 5) and level 3, cell (4, 5, 3) gets 2, (5, 4, 3) gets
// 1 and (5, 5, 2) gets 4.
uint32_t cConstructView::GetBlockEdgeMask(const BlockRecord& block, const GridPos& cell) const
{
    (void)block;
    // The side toward +x lies on the picture's left whatever the turn, the
    // side toward +y on its right.
    constexpr uint32_t s1 = 2, s2 = 1;
    const GridPos& h = mHover.cell;
    const int32_t level = mCursorCell.z;
    uint32_t mask = 0;
    if (cell.x == mViewBox.x + mViewBox.sizeX - 1 || (cell.x == h.x - 1 && cell.y == h.y && cell.z == level))
        mask |= s1;
    if (cell.y == mViewBox.y + mViewBox.sizeY - 1 || (cell.x == h.x && cell.y == h.y - 1 && cell.z == level))
        mask |= s2;
    if (cell.z == mViewBox.z + mViewBox.sizeZ - 1 || (cell.x == h.x && cell.y == h.y && cell.z == level - 1))
        mask |= 4;
    return mask;
}

// --- Frame ---------------------------------------------------------------------

void cConstructView::FillBackground(cKXBuffer* buffer, const cKXRect& r, bool& stop)
{
    // The flag is shared by a run of fills: once one has failed, the rest of the run is skipped
    // until the caller clears it.
    if (stop || IsUnset(r))
        return;
    if (!buffer->FillRect(mBackgroundPixel, &r, nullptr))
        stop = true;
}

void cConstructView::MakeFrameColours()
{
    cKXBuffer* buffer = GetDrawBuffer();
    // Made once, on the first draw that has a buffer, because the pixel values depend on the
    // buffer's format.
    if (buffer == nullptr || mFrameLight != 0 || mFrameDark != 0)
        return;
    mFrameLight = buffer->RGBToPixel(111, 114, 163);
    mFrameDark = buffer->RGBToPixel(49, 54, 124);
}

void cConstructView::DrawFrame()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return;
    MakeFrameColours();
    // No unlock on this path, as the lock was not obtained.
    if (!buffer->Lock(kKXLockLines))
        return;
    const cKXRect& d = GetDrawRectRef();
    const int32_t L = d.left, T = d.top, R = d.right, B = d.bottom;
    const uint32_t light = mFrameLight, dark = mFrameDark;
    // Two lines per edge, with the light one always above or to the left of the dark one, which
    // makes the border look like a raised ridge. Later lines overwrite earlier ones at the
    // corners.
    buffer->DrawLine(L, T, R, T, light, 1);
    buffer->DrawLine(L + 1, T + 1, R, T + 1, dark, 1);
    buffer->DrawLine(L, T, L, B - 1, light, 1);
    buffer->DrawLine(L + 1, T + 1, L + 1, B - 2, dark, 1);
    buffer->DrawLine(R - 1, T - 1, R - 1, B - 2, light, 1);
    buffer->DrawLine(R, T, R, B - 1, dark, 1);
    buffer->DrawLine(L + 1, B - 2, R - 2, B - 2, light, 1);
    buffer->DrawLine(L, B - 1, R, B - 1, dark, 1);
    buffer->Unlock(kKXLockLines);
}

bool cConstructView::Draw()
{
    for (int32_t n = 0; n < kConstructLayerCount; ++n)
        if (!IsUnset(mLayerRects[n]) && Overlaps(mLayerRects[n], mDirtyRect))
            InvalidateScreenLayer(n);
    // Layer 0 is marked on every draw, so PaintFrame copies the whole picture and not single
    // layers.
    InvalidateScreenLayer(0);
    PaintFrame();
    // Drawn after the copy, which would otherwise cover the border.
    DrawFrame();
    return true;
}

void cConstructView::PaintFrame()
{
    if (mOwnPicture == nullptr)
        return;
    const uint32_t t = mClock != nullptr ? mClock() : plat::TimeGetTime();
    const int64_t elapsed = static_cast<int64_t>(t) - static_cast<int64_t>(mPreviousFrameTime);
    // A clock that ran backwards or a pause of over a second counts as 1000 ms. When the 32 bit
    // timer wraps from 4294967290 to 5 the difference is negative and ends up here as well.
    const uint32_t delta = elapsed < 0 || elapsed > 1000 ? 1000 : static_cast<uint32_t>(elapsed);
    mFrameTime = t;
    mLastDelta = delta;

    cKXBuffer* screen = GetDrawBuffer();
    const cKXRect& draw = GetDrawRectRef();
    // Picture rectangles of layers 1 to 4 sit at the draw rectangle's corner.
    auto toScreen = [&](cKXRect r) {
        if (!IsUnset(r))
            r = {r.left + draw.left, r.top + draw.top, r.right + draw.left, r.bottom + draw.top};
        return r;
    };
    if (screen != nullptr && screen->Lock(kKXLockColorFill)) {
        bool stop = false;
        // Age 1 holds the screen marks of the frame before. What that frame drew is wiped here,
        // and the copy further down puts the same parts back.
        if ((mScreenMask[1] & 1) != 0) {
            FillBackground(screen, draw, stop);
        } else {
            if ((mScreenMask[1] & 2) != 0)
                FillBackground(screen, toScreen(mScreenRects[1][1]), stop);
            if (mViewMode == 0)
                for (int32_t n = 2; n <= 4; ++n)
                    if ((mScreenMask[1] & (1u << n)) != 0)
                        FillBackground(screen, toScreen(mScreenRects[n][1]), stop);
        }
        screen->Unlock(kKXLockColorFill);
    }
    // The picture keeps its content between frames, so the marks of the present frame are enough
    // to decide what is drawn anew.
    const uint32_t mask = mPictureMask[0];
    if (mOwnPicture->Lock(kKXLockColorFill)) {
        bool stop = false;  // every fill is tried
        if ((mask & 1) != 0) {
            const cKXRect& r = mPictureRects[0][0];
            // Layer 0's rectangle is in screen coordinates, so only its size is used and the fill
            // starts at the picture's corner.
            FillBackground(mOwnPicture, {0, 0, r.Width(), r.Height()}, stop);
        } else {
            if ((mask & 2) != 0)
                FillBackground(mOwnPicture, mPictureRects[1][0], stop);
            if (mViewMode == 0)
                for (int32_t n = 2; n <= 4; ++n)
                    if ((mask & (1u << n)) != 0) {
                        stop = false;
                        FillBackground(mOwnPicture, mPictureRects[n][0], stop);
                    }
        }
        mOwnPicture->Unlock(kKXLockColorFill);
    }
    // The lot image goes straight onto the fresh background, before the scene, so that grid and
    // blocks cover it. It is needed only when that background was just cleared.
    if ((mask & 3) != 0)
        DrawLotImage();
    if (mModel != nullptr)
        mModel->BuildSliceTables16(mViewBox, mCursorCell);
    if (mRenderer)
        mRenderer->SetScale(mScale);
    const bool scene = mask != 0 && mRenderer;
    if (scene) {
        mRenderer->SetViewAngle(static_cast<uint32_t>(mViewMode),
                                    mModel != nullptr ? mModel->GetRotation() * 128 : 0);
        mRenderer->BeginScene();
    }
    if (scene && mViewMode == 0) {
        for (int32_t which = 0; which < 3; ++which) {
            // A projection is redrawn for the whole view or for its own layer. For the right wall,
            // which = 1, the test mask is 1 | 8 = 9.
            if ((mask & (1u | 1u << (which + 2))) == 0)
                continue;
            // Shadow, grid with the back border, blocks and front border are laid over one another
            // in this order.
            DrawProjectionShadow(which);
            DrawProjectionFrame(which, true);
            DrawProjectionSection(which);
            DrawProjectionFrame(which, false);
        }
        // The volume's back edges and the floor grid have to be there before the planes and blocks
        // that cover them.
        if ((mask & 3) != 0) {
            DrawVolumeEdges(true);
            DrawIsoGrid();
            DrawGuidePlanes();
        }
    } else if (scene && (mask & 3) != 0) {
        DrawModel();
    }
    if (scene)
        mRenderer->EndScene();
    // The scene holds the picture's pixels: the handles' blits come after it.
    if (mViewMode == 0 && (mask & 3) != 0)
        DrawHandles();

    if (screen != nullptr && screen->Lock(kKXLockBlit)) {
        auto copy = [&](int32_t layer) {
            cKXRect r;
            GetScreenDirtyRect(r, layer);
            if (IsEmpty(r))
                return;
            // Each dirty part of the picture goes to its own place.
            cKXRect source = r, dest = r;
            // Layer 0 is measured on the screen and the other layers in the picture, so one side
            // of the copy has to be moved by the draw rectangle's corner.
            if (layer == 0) {
                source = {r.left - draw.left, r.top - draw.top, r.right - draw.left, r.bottom - draw.top};
            } else {
                dest = toScreen(r);
            }
            // The marked part can reach past the picture, and nothing may be read from outside it.
            source = Intersect(source, mPictureRect);
            if (IsEmpty(source))
                return;
            // Takes the size of the clipped source, so both rectangles stay equal and the blit has
            // nothing to stretch.
            dest.right = dest.left + source.Width();
            dest.bottom = dest.top + source.Height();
            screen->Blit(mOwnPicture, &source, &dest, nullptr);
        };
        // Parts marked in the frame before were wiped from the screen at the top of this function,
        // so they are copied again together with the new ones.
        const uint32_t both = mScreenMask[0] | mScreenMask[1];
        if ((both & 1) != 0) {
            // The whole picture includes the single layers, so they are not copied a second time.
            copy(0);
        } else {
            if ((both & 2) != 0)
                copy(1);
            if (mViewMode == 0)
                for (int32_t n = 2; n <= 4; ++n)
                    if ((both & (1u << n)) != 0)
                        copy(n);
        }
        screen->Unlock(kKXLockBlit);
    }
    // Ageing comes first: it hands the marks of this frame to age 1, and ClearDirty then empties
    // age 0 for new ones. Marks set by the drag step below therefore belong to the next frame.
    AgeDirtyRects();
    ClearDirty();

    uint32_t& accumulator = DragAccumulator();
    accumulator += delta;
    // With both buttons up a leftover scroll is dropped, so a new drag does not start by moving
    // the box.
    if (mLeftHeld == 0 && mRightHeld == 0) {
        mAutoScroll = {};
    } else if (accumulator > kDragRepeatMs) {
        // A held drag keeps working; only a scroll restarts the wait, so
        // without one the step runs at every paint until the button is let go.
        RepeatDragStep();
        // DragHandle sets these while the pointer is past the end of an axis. With a paint every
        // 50 ms the sum reaches 150 at the third one, passes 135, and the box scrolls and the wait
        // starts over.
        if (mAutoScroll.x != 0 || mAutoScroll.y != 0 || mAutoScroll.z != 0) {
            ScrollBy(mAutoScroll);
            InvalidateLayer(1);
            accumulator = 0;
        }
    }
    mPreviousFrameTime = t;
}

// --- Passes --------------------------------------------------------------------

void cConstructView::DrawLotImage()
{
    // The image fits one zoom and the lowest level only, so it is left out elsewhere.
    if (mPlotImageFlag == 0 || mViewBox.z != 0 || mZoom != mHomeZoom || mModel == nullptr)
        return;
    const int32_t c = mModel->GetPlotClass();
    // The range test comes first because the class indexes both mPlotImages and the offset table.
    // Class 1 has no image in the construct mode.
    if (c < 1 || c > 5 || mPlotImages[c] == nullptr || (c == 1 && mViewMode == 0))
        return;
    cKXBuffer* image = mPlotImages[c];
    cKXPoint p = mViewMode == 0 ? GridToScreen(GridPos{mViewBox.x, mViewBox.y, mViewBox.z})
                                : cKXPoint{mAnchor.x, mAnchor.y - (1 << mZoom)};
    // Pixel shifts by plot class. Entry 0 is a filler, as classes start at 1.
    static constexpr cKXPoint kOffset[6] = {{0, 0}, {7, -22}, {3, -59}, {3, -3}, {3, -3}, {3, -3}};
    p.x += kOffset[c].x;
    p.y += kOffset[c].y;
    const int32_t w = static_cast<int32_t>(image->GetWidth()), h = static_cast<int32_t>(image->GetHeight());
    const cKXRect dest{p.x - w / 2, p.y - h / 2, p.x + static_cast<int32_t>(std::lround(w * 0.5 + 0.5)),
                       p.y + static_cast<int32_t>(std::lround(h * 0.5 + 0.5))};
    if (!mOwnPicture->Lock(kKXLockBlit))
        return;
    const cKXRect source{0, 0, w, h};
    mOwnPicture->Blit(image, &source, &dest, nullptr);
    mOwnPicture->Unlock(kKXLockBlit);
}

void cConstructView::DrawVolumeEdges(bool back)
{
    // Only the back pass draws anything. The edges at the front would run across the model.
    if (!back || !mRenderer)
        return;
    const cKXPoint p = GridToScreen(GridPos{mViewBox.x, mViewBox.y, mViewBox.z});
    const int32_t w = Shift(mViewBox.sizeY, mZoom), v = Shift(mViewBox.sizeZ, mZoom);
    const uint32_t c = mEdgeColour;
    cBlockRenderer& r = *mRenderer;
    // The upright at the far corner, the two top edges that meet there, and the outer uprights at
    // the left and right.
    r.DrawLineAt(p, {p.x, p.y - v}, c);
    r.DrawLineAt({p.x + w, p.y + w / 2 - v}, {p.x, p.y - v}, c);
    r.DrawLineAt({p.x - w, p.y + w / 2 - v}, {p.x, p.y - v}, c);
    r.DrawLineAt({p.x + w, p.y + w / 2 - v}, {p.x + w, p.y + w / 2}, c);
    r.DrawLineAt({p.x - w, p.y + w / 2 - v}, {p.x - w, p.y + w / 2}, c);
}

void cConstructView::DrawIsoGrid()
{
    if (!mRenderer)
        return;
    const int32_t c = 1 << mAppliedZoom, h = c / 2;
    const int32_t nx = mViewBox.sizeX, ny = mViewBox.sizeY;
    const cKXPoint A = mAnchor;
    // Lines along y, one per step of x; the second loop draws those along x. The loops include the
    // last index, which closes the grid on its front edges. The colour follows the grid coordinate
    // and not i: with the box at x = 5 the heavy line is at i = 3, so it stays with the model
    // while the box scrolls.
    for (int32_t i = 0; i <= ny; ++i)
        mRenderer->DrawLineAt({A.x + 1 - i * c, A.y + i * h},
                                  {A.x + 1 + ny * c - i * c, A.y + ny * h + i * h},
                                  GridColour(mViewBox.x + i, mIsoGridColour));
    for (int32_t i = 0; i <= nx; ++i)
        mRenderer->DrawLineAt({A.x + i * c, A.y + i * h}, {A.x - nx * c + i * c, A.y + nx * h + i * h},
                                  GridColour(mViewBox.y + i, mIsoGridColour));
}

void cConstructView::DrawHandles()
{
    if (mOwnPicture == nullptr || !mOwnPicture->Lock(kKXLockBlit))
        return;
    for (int32_t n = 0; n < 4; ++n) {
        cKXBuffer* image = mHandleImages[n];
        if (image == nullptr || IsUnset(mHandleRects[n]))
            continue;
        // LayoutHandles gave the rectangle the image's own size, so the whole image is copied
        // unscaled.
        const cKXRect source{0, 0, mHandleRects[n].Width(), mHandleRects[n].Height()};
        mOwnPicture->Blit(image, &source, &mHandleRects[n], nullptr);
    }
    mOwnPicture->Unlock(kKXLockBlit);
}

// Without a block the ghost takes the brush's shape and rotation on a freshly initialised record,
// so it carries nothing over from the model.
void cConstructView::DrawGhost(const cKXPoint& at, const BlockRecord* block)
{
    BlockRecord ghost;
    ghost.Init();
    if (block != nullptr)
        ghost = *block;
    else {
        ghost.SetKind(static_cast<uint32_t>(mBrushShape));
        ghost.SetRotation(static_cast<uint32_t>(mBrushRotation));
    }
    mRenderer->DrawBlockFlat(at, ghost, mHighlightColour);
}

// The outline walk over the view box. variant: 'A' every block; 'B' the
// ghost at the hover column and cursor level; otherwise the walk is split
// at the plane through the cursor cell ('C' plane y, 'D' plane x, 'E'
// plane z), with the plane and its edges drawn between the halves.
void cConstructView::DrawOutlineWalk(int32_t variant)
{
    if (mModel == nullptr || !mRenderer)
        return;
    const int32_t x0 = mViewBox.x, y0 = mViewBox.y, z0 = mViewBox.z;
    const int32_t x1 = x0 + mViewBox.sizeX, y1 = y0 + mViewBox.sizeY, top = z0 + mViewBox.sizeZ;
    const GridPos& cur = mCursorCell;
    const GridPos& hov = mHover.cell;
    // One column, levels in [from, to); the ghost replaces the level `ghostLevel`.
    auto column = [&](int32_t x, int32_t y, int32_t from, int32_t to, int32_t ghostLevel) {
        // Taken at level 0, so each block of the column only needs its level subtracted in pixels.
        const cKXPoint base = GridToScreen(GridPos{x, y, 0});
        // A negative ghost level means no ghost, which is the same as one already drawn.
        bool ghostDrawn = ghostLevel < 0;
        uint32_t index = mModel->GetColumnHead(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        // The chain is followed by index. The pool size bounds both the index and the number of
        // steps, so a chain that loops still comes to an end.
        for (uint32_t steps = 0; index != 0 && index < cBlockModel::kPoolSize && steps < cBlockModel::kPoolSize;
             ++steps) {
            const BlockRecord& b = mModel->GetRecord(index);
            const int32_t level = static_cast<int32_t>(b.Level());
            // Blocks in a column are linked by rising level, so the first one too high ends the
            // walk.
            if (level >= top || level >= to)
                break;
            // The ghost goes in just before the first block at or above its level, which keeps the
            // column drawn from the bottom up. With blocks at 0, 2 and 3, a ghost at 2 gives 0,
            // ghost, 3, while a ghost at 1 gives 0, ghost, 2, 3.
            if (!ghostDrawn && level >= ghostLevel) {
                DrawGhost({base.x, base.y - Shift(ghostLevel, mZoom)}, nullptr);
                ghostDrawn = true;
                if (level == ghostLevel) {
                    index = b.Next();
                    continue;
                }
            }
            if (level >= from)
                mRenderer->DrawBlockOutline({base.x, base.y - Shift(level, mZoom)}, b,
                                                GetBlockEdgeMask(b, GridPos{x, y, level}));
            index = b.Next();
        }
        // Reached when the column is empty or ends below the ghost. Levels at or above the top of
        // the box are left out.
        if (!ghostDrawn && ghostLevel < top)
            DrawGhost({base.x, base.y - Shift(ghostLevel, mZoom)}, nullptr);
    };
    const bool hoverInside = mViewBox.Contains(hov);
    switch (variant) {
    case 'A':
    case 'B':
        // Rising x and y run from the far corner toward the viewer, so nearer columns cover
        // farther ones.
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y)
                column(x, y, 0, top, variant == 'B' && hoverInside && x == hov.x && y == hov.y ? cur.z : -1);
        break;
    case 'C':
    case 'D': {
        const int32_t which = variant == 'C' ? 0 : 1;
        auto part = [&](int32_t lo, int32_t hi) {  // rows (plane y) or columns (plane x) in [lo, hi)
            for (int32_t x = x0; x < x1; ++x)
                for (int32_t y = y0; y < y1; ++y) {
                    const int32_t k = which == 0 ? y : x;
                    if (k < lo || k >= hi)
                        continue;
                    // The ghost stands in the slice through the cursor, at the pointer's place
                    // along the other axis and at the pointer's level.
                    const bool ghostHere =
                        k == (which == 0 ? cur.y : cur.x) && (which == 0 ? x == hov.x : y == hov.y);
                    column(x, y, 0, top, ghostHere ? hov.z : -1);
                }
        };
        const int32_t c = which == 0 ? cur.y : cur.x;
        // What lies behind the plane, the plane with its back edges, the slice itself, the front
        // edges, then what lies before it. Swapping any two would let something distant cover
        // something near.
        part(INT32_MIN, c);
        DrawPlane(which);
        DrawPlaneEdges(which, true);
        part(c, c + 1);
        DrawPlaneEdges(which, false);
        part(c + 1, INT32_MAX);
        break;
    }
    default: {  // plane z
        // Here the split is by level, so each column is walked twice: below the plane now, and
        // above it after the slice at the cursor's level.
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y)
                column(x, y, 0, cur.z, -1);
        DrawPlane(2);
        DrawPlaneEdges(2, true);
        // The level is stored unsigned, so a negative cursor level is held at 0.
        mBrushBlock.SetLevel(static_cast<uint32_t>(std::max(cur.z, 0)));
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y) {
                const cKXPoint base = GridToScreen(GridPos{x, y, 0});
                const cKXPoint p{base.x, base.y - Shift(cur.z, mZoom)};
                // The brush replaces the block under the pointer, which is why the cell is not
                // looked up.
                if (x == hov.x && y == hov.y) {
                    mRenderer->DrawBlockFlat(p, mBrushBlock, mHighlightColour);
                    continue;
                }
                const uint32_t index = mModel->FindBlockAt(GridPos{x, y, cur.z});
                if (index != 0)
                    mRenderer->DrawBlockOutline(p, mModel->GetRecord(index),
                                                    GetBlockEdgeMask(mModel->GetRecord(index), GridPos{x, y, cur.z}));
            }
        DrawPlaneEdges(2, false);
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t y = y0; y < y1; ++y)
                column(x, y, cur.z + 1, top, -1);
        break;
    }
    }
}

void cConstructView::DrawGuidePlanes()
{
    auto has = [&](uint16_t a, uint16_t b) {
        // A plane shows while the pointer is on its projection or handle and also during a drag
        // that began there, even if the pointer has moved elsewhere.
        return mHover.faceCode == a || mHover.faceCode == b || mDrag.faceCode == a || mDrag.faceCode == b;
    };
    // The first match wins when hover and drag name different planes: the left wall, then the
    // floor, then the right wall.
    if (has(kFaceCodeLeftWall, kFaceCodePlaneYHandle))
        DrawOutlineWalk('C');
    else if (has(kFaceCodeFloor, kFaceCodeFlatHandle))
        DrawOutlineWalk('E');
    else if (has(kFaceCodeRightWall, kFaceCodePlaneXHandle))
        DrawOutlineWalk('D');
    else if (!mViewBox.Contains(mHover.cell) || mTool == 6 || mTool == 7)
        DrawOutlineWalk('A');
    else
        DrawOutlineWalk('B');
}

void cConstructView::DrawPlane(int32_t which)
{
    if (!mRenderer)
        return;
    const int32_t z = mZoom, nx = mViewBox.sizeX, ny = mViewBox.sizeY, nz = mViewBox.sizeZ;
    const uint32_t colour = GetColourSetting(kPlanes[which].fill);
    cKXPoint p;
    int32_t a, b, c, d;
    // Each case gives one corner and two edge vectors (a, b) and (c, d) in pixels. They are
    // ordered so that a * d - b * c is positive, the same turn that the quads in
    // DrawProjectionBevel are given. At zoom 4 with a box of 10 x 10 x 8 the right wall's plane
    // has (0, -128) and (160, 80), which makes 20480.
    if (which == 0) {
        p = GridToScreen(GridPos{mViewBox.x, mCursorCell.y, mViewBox.z});
        a = -Shift(nx, z), b = Shift(ny, z - 1), c = 0, d = -Shift(nz, z);
    } else if (which == 1) {
        p = GridToScreen(GridPos{mCursorCell.x, mViewBox.y, mViewBox.z});
        a = 0, b = -Shift(nz, z), c = Shift(ny, z), d = Shift(ny, z - 1);
    } else {
        p = GridToScreen(GridPos{mViewBox.x, mViewBox.y, mCursorCell.z});
        a = Shift(nx, z), b = Shift(ny, z - 1), c = -Shift(nx, z), d = Shift(ny, z - 1);
    }
    mRenderer->DrawQuadAt(p, a, b, c, d, 1, colour);
}

// Called twice around the blocks of the slice: the back edges before them, the front edges after,
// so the blocks appear to stand within the plane.
void cConstructView::DrawPlaneEdges(int32_t which, bool back)
{
    if (!mRenderer)
        return;
    const int32_t x0 = mViewBox.x, y0 = mViewBox.y, z0 = mViewBox.z;
    const int32_t x1 = x0 + mViewBox.sizeX, y1 = y0 + mViewBox.sizeY, z1 = z0 + mViewBox.sizeZ;
    const PlanePalette& pal = kPlanes[which];
    cBlockRenderer& r = *mRenderer;
    // A back edge: one pixel above in the light colour, then on the edge;
    // a front edge: on the edge in the light colour, then one and two below.
    auto edge = [&](const GridPos& from, const GridPos& to, uint32_t colour, bool isBack) {
        const cKXPoint a = GridToScreen(from), b = GridToScreen(to);
        if (isBack) {
            r.DrawLineAt({a.x, a.y - 1}, {b.x, b.y - 1}, pal.light);
            r.DrawLineAt(a, b, colour);
        } else {
            r.DrawLineAt(a, b, pal.light);
            r.DrawLineAt({a.x, a.y + 1}, {b.x, b.y + 1}, colour);
            r.DrawLineAt({a.x, a.y + 2}, {b.x, b.y + 2}, colour);
        }
    };
    const int32_t cx = mCursorCell.x, cy = mCursorCell.y, cz = mCursorCell.z;
    if (which == 2) {
        if (back) {
            // The back edges meet at (x0, y0), the corner farthest from the viewer, and the front
            // edges at (x1, y1), the nearest.
            edge({x1, y0, cz}, {x0, y0, cz}, pal.dark, true);
            edge({x0, y0, cz}, {x0, y1, cz}, pal.middle, true);
        } else {
            edge({x1, y0, cz}, {x1, y1, cz}, pal.middle, false);
            edge({x1, y1, cz}, {x0, y1, cz}, pal.dark, false);
        }
    } else if (which == 0) {
        if (back) {
            edge({x0, cy, z1}, {x0, cy, z0}, pal.dark, true);
            edge({x0, cy, z1}, {x1, cy, z1}, pal.middle, true);
        } else {
            edge({x0, cy, z0}, {x1, cy, z0}, pal.middle, false);
            edge({x1, cy, z0}, {x1, cy, z1}, pal.dark, false);
        }
    } else {
        if (back) {
            edge({cx, y0, z1}, {cx, y0, z0}, pal.dark, true);
            edge({cx, y0, z1}, {cx, y1, z1}, pal.middle, true);
        } else {
            edge({cx, y0, z0}, {cx, y1, z0}, pal.middle, false);
            edge({cx, y1, z0}, {cx, y1, z1}, pal.dark, false);
        }
    }
}

bool cConstructView::CellMarked(int32_t which, int32_t a, int32_t b) const
{
    uint8_t* const* table = mMarkTables[which];
    // The signs are tested before the casts; a negative index would turn into a huge unsigned one.
    // Indices are grid coordinates, not offsets into the view box.
    if (table == nullptr || a < 0 || b < 0 || static_cast<uint32_t>(a) >= mTableSide)
        return false;
    // The floor's table is square, while a wall's rows run over the levels.
    const uint32_t rowLength = which == 2 ? mTableSide : mTableHeight;
    return static_cast<uint32_t>(b) < rowLength && table[a][b] != 0;
}

void cConstructView::DrawProjectionFrame(int32_t which, bool back)
{
    if (!mRenderer || mModel == nullptr)
        return;
    // The grid belongs to the back pass, so the blocks of the section are drawn over it.
    if (back)
        DrawProjectionGrid(which);
    DrawProjectionBevel(which, back);
}

// One line per level (below the model's top) and one per cell along the
// other axis.
void cConstructView::DrawProjectionGrid(int32_t which)
{
    const int32_t x0 = mViewBox.x, y0 = mViewBox.y, z0 = mViewBox.z;
    const int32_t nx = mViewBox.sizeX, ny = mViewBox.sizeY, nz = mViewBox.sizeZ;
    const int32_t modelTop = mModel->GetBounds().z + mModel->GetBounds().sizeZ;
    cBlockRenderer& r = *mRenderer;
    if (which == 2) {
        // Runs to nx inclusive: n cells need n + 1 lines.
        for (int32_t i = 0; i <= nx; ++i)
            r.DrawLineAt(FloorNear({x0 + i, y0, 0}), FloorNear({x0 + i, y0 + ny, 0}),
                         GridColour(x0 + i, mIsoGridColour));
        for (int32_t j = 0; j <= ny; ++j)
            r.DrawLineAt(FloorNear({x0, y0 + j, 0}), FloorNear({x0 + nx, y0 + j, 0}),
                         GridColour(y0 + j, mIsoGridColour));
        return;
    }
    const bool left = which == 0;
    const int32_t n = left ? nx : ny, o = left ? x0 : y0;
    auto at = [&](int32_t k, int32_t level) {
        return left ? LeftWallNear({k, 0, level}) : RightWallNear({0, k, level});
    };
    // With z0 = 0, nz = 8 and a model top of 8 the lines are 0 to 7. The line at the model's top
    // is left out, although the upright lines go on to the top of the box.
    for (int32_t level = z0; level <= z0 + nz && level < modelTop; ++level)
        r.DrawLineAt(at(o, level), at(o + n, level), GridColour(level, mIsoGridColour));
    for (int32_t k = 0; k <= n; ++k)
        r.DrawLineAt(at(o + k, z0), at(o + k, z0 + nz), GridColour(o + k, mIsoGridColour));
}

// The bevelled border a few pixels outside a projection, in its plane's
// palette: light and middle on the back half (drawn with the grid), dark
// and middle on the front half (drawn after the section). The walls' border
// is quads, the floor's lines.
void cConstructView::DrawProjectionBevel(int32_t which, bool back)
{
    cBlockRenderer& r = *mRenderer;
    const PlanePalette& pal = kPlanes[which];
    const int32_t x0 = mViewBox.x, y0 = mViewBox.y, z0 = mViewBox.z;
    const int32_t nx = mViewBox.sizeX, ny = mViewBox.sizeY, nz = mViewBox.sizeZ;
    // The outer strip alone tells the halves apart; the inner one is the middle colour in both.
    const uint32_t outer = back ? pal.light : pal.dark;
    if (which == 2) {
        const cKXPoint top = FloorNear({x0, y0, 0}), left = FloorNear({x0 + nx, y0, 0});
        const cKXPoint right = FloorNear({x0, y0 + ny, 0}), bottom = FloorNear({x0 + nx, y0 + ny, 0});
        // Each line is moved k pixels off its edge and reaches k cells of
        // slope further at the side corners, so that the halves meet.
        for (int32_t k = 1; k <= 2; ++k) {
            const uint32_t colour = k == 1 ? pal.middle : outer;
            // The edges fall one pixel for every two across, so a line moved k pixels up or down
            // meets its side corner 2 * k pixels further out: 2 up at the top goes with 4
            // sideways.
            const cKXPoint l{left.x - 2 * k, left.y}, rr{right.x + 2 * k, right.y};
            if (back) {
                r.DrawLineAt({top.x, top.y - k}, l, colour);
                r.DrawLineAt({top.x, top.y - k}, rr, colour);
            } else {
                r.DrawLineAt(l, {bottom.x, bottom.y + k}, colour);
                r.DrawLineAt(rr, {bottom.x, bottom.y + k}, colour);
            }
        }
        return;
    }
    // A wall as seen: from its near bottom corner a runs t pixels across
    // toward the far side (half as many down) and q pixels up.
    const bool left = which == 0;
    const cKXPoint a = left ? LeftWallNear({x0, 0, z0}) : RightWallNear({0, y0, z0});
    const cKXPoint far = left ? LeftWallNear({x0 + nx, 0, z0}) : RightWallNear({0, y0 + ny, z0});
    const cKXPoint up = left ? LeftWallNear({x0, 0, z0 + nz}) : RightWallNear({0, y0, z0 + nz});
    // s turns the direction across, so both walls share the code below. w and h are the wall's
    // size in pixels.
    const int32_t s = left ? -1 : 1, w = std::abs(far.x - a.x), h = a.y - up.y;
    auto at = [&](int32_t t, int32_t q) { return cKXPoint{a.x + s * t, a.y + t / 2 - q}; };
    // Opaque quads at p spanned by e and f, turned to face the screen.
    auto quad = [&](const cKXPoint& p, cKXPoint e, cKXPoint f, uint32_t colour) {
        // The cross product's sign tells which way the quad turns. For w = 160 the top strip spans
        // (-168, 84) and (0, -1) on the left wall, which gives +168. The right wall's (168, 84)
        // gives -168 and is swapped. The product is taken in 64 bits.
        if (int64_t{e.x} * f.y - int64_t{e.y} * f.x < 0)
            std::swap(e, f);
        r.DrawQuadAt(p, e.x, e.y, f.x, f.y, 1, colour);
    };
    // The strips run 4 pixels past the wall at either end: they start at t = -4 and are w + 8
    // long, and the uprights go from 5 below to 5 above.
    const cKXPoint across{s * (w + 8), (w + 8) / 2}, side{2 * s, 1}, tall{0, -(h + 10)};
    if (back) {
        quad(at(-4, h + 1), across, {0, -1}, pal.middle);
        quad(at(-4, h + 2), across, {0, -2}, outer);
        quad(at(-4, -5), side, tall, outer);
    } else {
        quad(at(-4, -2), across, {0, 1}, pal.middle);
        quad(at(-4, -3), across, {0, 2}, outer);
        quad(at(w + 2, -5), side, tall, outer);
    }
}

void cConstructView::DrawProjectionSection(int32_t which)
{
    if (!mRenderer || mModel == nullptr)
        return;
    static constexpr uint16_t kCode[3] = {kFaceCodeLeftWall, kFaceCodeRightWall, kFaceCodeFloor};
    static constexpr uint16_t kHandle[3] = {kFaceCodePlaneYHandle, kFaceCodePlaneXHandle, kFaceCodeFlatHandle};
    // A section appears while its projection is hovered or dragged, or while the handle of its
    // plane is dragged. Otherwise the projection shows just shadow, grid and border.
    const bool shown = mDrag.faceCode == kCode[which] || mDrag.faceCode == kHandle[which] ||
                       mHover.faceCode == kCode[which];
    if (!shown)
        return;
    // A slice's block shows the side that faces its projection, whatever
    // hides that side in the model from outside the slice: the left wall
    // the side toward +y (right-hand on the picture), the right wall the
    // side toward +x (left-hand), the floor plan the top.
    static constexpr uint32_t kFacing[3] = {1, 2, 4};
    const uint32_t extra = kFacing[which];
    const bool ghostTool = mActiveTool == 3 || mActiveTool == 5 || mActiveTool == 6 || mActiveTool == 7;
    const bool markTool = mActiveTool == 6 || mActiveTool == 7;
    const int32_t x0 = mViewBox.x, y0 = mViewBox.y, z0 = mViewBox.z;
    const int32_t na = which == 1 ? mViewBox.sizeY : mViewBox.sizeX;
    const int32_t nb = which == 2 ? mViewBox.sizeY : mViewBox.sizeZ;
    const int32_t oa = which == 1 ? y0 : x0, ob = which == 2 ? y0 : z0;
    for (int32_t a = oa; a < oa + na; ++a)
        for (int32_t b = ob; b < ob + nb; ++b) {
            // Starts from the cursor cell and replaces the two axes of the projection, so the
            // third one keeps the slice.
            GridPos cell = mCursorCell;
            cKXPoint p;
            if (which == 0) {
                cell.x = a, cell.z = b;
                p = LeftWallNear(cell);
            } else if (which == 1) {
                cell.y = a, cell.z = b;
                p = RightWallNear(cell);
            } else {
                cell.x = a, cell.y = b;
                p = FloorNear(cell);
            }
            // The pointer's cell on this projection: its two axes (the
            // third is the slice's, which a key or the wheel may have moved
            // since the pointer was looked at).
            const bool hovered = mHover.faceCode == kCode[which] &&
                                 (which == 1 || mHover.cell.x == cell.x) && (which == 0 || mHover.cell.y == cell.y) &&
                                 (which == 2 || mHover.cell.z == cell.z);
            // Tools 6 and 7 show a ghost in each marked cell as well as under the pointer. The
            // ghost stands in for the block, which is not drawn.
            if ((ghostTool && hovered) || (markTool && CellMarked(which, a, b))) {
                DrawGhost(p, nullptr);
                continue;
            }
            const uint32_t index = mModel->FindBlockAt(cell);
            if (index != 0) {
                const BlockRecord& block = mModel->GetRecord(index);
                mRenderer->DrawBlockOutline(p, block, GetBlockEdgeMask(block, cell) | extra);
            }
        }
}

// The silhouette of the model in each projection, from the shapes' corner
// masks: a cell is filled where the blocks behind it cover it.
void cConstructView::DrawProjectionShadow(int32_t which)
{
    if (!mRenderer || mModel == nullptr)
        return;
    const uint32_t colour = GetColourSetting(ColourSetting::ConstructShadow);
    const int32_t x0 = mViewBox.x, y0 = mViewBox.y, z0 = mViewBox.z;
    // The column cursors are stored with a stride of 40 per row, so neither side may exceed that.
    const int32_t nx = std::min(mViewBox.sizeX, 40), ny = std::min(mViewBox.sizeY, 40);
    const int32_t top = z0 + mViewBox.sizeZ;
    auto maskOf = [&](uint32_t table, const BlockRecord& b) {
        // Four entries per shape, one per quarter turn: kind 5 at rotation 3 is entry 23.
        return mModel->GetFaceMask(table, b.Kind() * 4 + b.Rotation());
    };
    auto kind = [](const BlockRecord& b) { return b.Kind(); };
    if (which == 2) {
        for (int32_t x = x0; x < x0 + nx; ++x)
            for (int32_t y = y0; y < y0 + ny; ++y) {
                uint32_t cover = 0;
                uint32_t index = mModel->GetColumnHead(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                bool first = true;
                for (uint32_t steps = 0; index != 0 && index < cBlockModel::kPoolSize && steps < cBlockModel::kPoolSize;
                     ++steps) {
                    const BlockRecord& b = mModel->GetRecord(index);
                    // Moved on before the tests below, so that a skipped block does not hold the
                    // loop in place.
                    index = b.Next();
                    if (static_cast<int32_t>(b.Level()) >= top)
                        break;
                    // A base tile or full block at the bottom of a column casts no shadow; without
                    // this, every column that stands on one could come out filled. Such a block
                    // higher up does count.
                    const bool skip = first && (kind(b) == BlockRecord::kKindBaseTile || kind(b) == BlockRecord::kKindFull);
                    first = false;
                    if (skip)
                        continue;
                    const uint32_t m = maskOf(0, b);
                    // The high four bits of the mask are the corners of the cell, and any three of
                    // them cover one triangle. 0xD0, for instance, is corners 0x80, 0x40 and 0x10.
                    if ((m & 0xD0) == 0xD0) cover |= 0x80;
                    if ((m & 0xE0) == 0xE0) cover |= 0x40;
                    if ((m & 0xB0) == 0xB0) cover |= 0x10;
                    if ((m & 0x70) == 0x70) cover |= 0x20;
                    // Two triangles that share a diagonal fill the square, even if they come from
                    // different blocks. A mask of 0xE0 sets 0x40 and one of 0xB0 sets 0x10;
                    // together 0x50 makes the cell full, and the rest of the column cannot add to
                    // it.
                    if ((cover & 0x50) == 0x50 || (cover & 0xA0) == 0xA0) {
                        cover = 0xFF;
                        break;
                    }
                }
                if (cover != 0)
                    mRenderer->DrawTopFaces(FloorFar(GridPos{x, y, 0}), cover, colour);
            }
        return;
    }
    // The walls: the levels from the bottom, one block cursor per column.
    std::fill(mColumnCursor.begin(), mColumnCursor.end(), 0u);
    for (int32_t x = x0; x < x0 + nx; ++x)
        for (int32_t y = y0; y < y0 + ny; ++y) {
            // Blocks below the box are passed over, so each cursor starts at the first block at or
            // above z0, or at 0 when the column has none.
            uint32_t index = mModel->GetColumnHead(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            for (uint32_t steps = 0; index != 0 && index < cBlockModel::kPoolSize && steps < cBlockModel::kPoolSize &&
                                     static_cast<int32_t>(mModel->GetRecord(index).Level()) < z0;
                 ++steps)
                index = mModel->GetRecord(index).Next();
            mColumnCursor[size_t(x - x0) * 40 + size_t(y - y0)] = index;
        }
    const bool left = which == 0;
    // The left wall looks along y and has one cell per x; the right wall looks along x and has one
    // per y.
    const int32_t rows = left ? nx : ny, along = left ? ny : nx;
    std::vector<uint32_t> cover(static_cast<size_t>(rows));
    // The levels have to rise one at a time, since the cursors only move forward and give up a
    // block right after its level.
    for (int32_t level = z0; level < top; ++level) {
        std::fill(cover.begin(), cover.end(), 0u);
        for (int32_t a = 0; a < rows; ++a)
            for (int32_t b = 0; b < along && cover[size_t(a)] != 0xFF; ++b) {
                // The layout is fixed as x * 40 + y, so the right wall swaps the roles of a and b.
                const size_t cell = left ? size_t(a) * 40 + size_t(b) : size_t(b) * 40 + size_t(a);
                const uint32_t index = mColumnCursor[cell];
                if (index == 0)
                    continue;
                const BlockRecord& block = mModel->GetRecord(index);
                // A cursor whose block is higher up means that the column is empty at this level.
                if (static_cast<int32_t>(block.Level()) > level || kind(block) == BlockRecord::kKindBaseTile ||
                    kind(block) == BlockRecord::kKindFull)
                    continue;
                const uint32_t m = maskOf(left ? 1 : 2, block);
                uint32_t& c = cover[size_t(a)];
                if (left) {
                    // The same triangle rule as on the floor, with the corners of this wall in
                    // bits 0x01, 0x02, 0x10 and 0x20. A full side of 0x33 sets all four triangles
                    // and becomes 0xFF at once, which also ends the loop over the cells behind.
                    if ((m & 0x32) == 0x32) c |= 0x20;
                    if ((m & 0x31) == 0x31) c |= 0x10;
                    if ((m & 0x23) == 0x23) c |= 0x02;
                    if ((m & 0x13) == 0x13) c |= 0x01;
                    if ((c & 0x21) == 0x21 || (c & 0x12) == 0x12)
                        c = 0xFF;
                } else {
                    // The right wall's corners are bits 0x01, 0x08, 0x10 and 0x80, and the pairs
                    // that fill the cell are 0x81 and 0x18.
                    if ((m & 0x98) == 0x98) c |= 0x80;
                    if ((m & 0x91) == 0x91) c |= 0x10;
                    if ((m & 0x89) == 0x89) c |= 0x08;
                    if ((m & 0x19) == 0x19) c |= 0x01;
                    if ((c & 0x81) == 0x81 || (c & 0x18) == 0x18)
                        c = 0xFF;
                }
            }
        for (int32_t a = 0; a < rows; ++a) {
            if (cover[size_t(a)] == 0)
                continue;
            // The shadow is placed with the far variants of the wall positions, while grid, border
            // and section use the near ones.
            if (left)
                mRenderer->DrawSideFacesA(LeftWallFar(GridPos{x0 + a, 0, level}), cover[size_t(a)], colour);
            else
                mRenderer->DrawSideFacesB(RightWallFar(GridPos{0, y0 + a, level}), cover[size_t(a)], colour);
        }
        // Blocks exactly at this level give way to the next of their column.
        for (uint32_t& index : mColumnCursor)
            if (index != 0 && static_cast<int32_t>(mModel->GetRecord(index).Level()) == level)
                index = mModel->GetRecord(index).Next();
    }
}
