// The construct view's input: what is under the pointer (guide
// projections, plane handles, the isometric model), keys, buttons and the
// wheel driving the editing tools.
#include <cmath>

#include "building/block_renderer.h"
#include "building/construct_view.h"

namespace {

constexpr uint32_t kMouseShift = 1;
constexpr uint32_t kMouseControl = 2;
constexpr uint32_t kMouseLeft = 0x10;
constexpr uint32_t kMouseRight = 0x20;
constexpr uint32_t kKeyRepeat = 0x40000000;

// v shifted left by s, or right by -s.
int32_t Shift(int32_t v, int32_t s)
{
    // The left shift goes through unsigned because v can be negative. The other branch is needed
    // because callers pass zoom - 1, which is -1 at zoom 0: Shift(7, -1) gives 3.
    return s >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(v) << s) : v >> -s;
}

bool InsideRect(const cKXRect& r, const cKXPoint& p)
{
    // Four coordinates of -1 stand for a rectangle that is not in use. Without this test the point
    // (-1, -1) would count as inside it. For other rectangles the right and bottom edges belong to
    // the inside.
    if (r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1)
        return false;
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool IsProjection(uint16_t code)
{
    return code == kFaceCodeLeftWall || code == kFaceCodeRightWall || code == kFaceCodeFloor;
}

}  // namespace

// The code is both input and output. With 0 the projection is chosen from the pointer, and cell
// and code are set on a hit inside the view box. With a projection's code that projection is kept,
// and cell is written even outside the box, so callers must not read a false result as an
// untouched cell.
bool cConstructView::HitTestProjections(const cKXPoint& point, GridPos& cell, uint16_t& code) const
{
    const int32_t z = mAppliedZoom, px = point.x, py = point.y;
    const cKXPoint& l = mLeftCorner;
    const cKXPoint& r = mRightCorner;
    const cKXPoint& b = mBottomCorner;
    uint16_t chosen = code;
    if (chosen == 0) {
        // Left of the left corner is the left wall and right of the right corner is the right
        // wall. Between the two, points below the bottom corner belong to the floor and the rest
        // to no projection.
        if (px < l.x)
            chosen = kFaceCodeLeftWall;
        else if (px <= r.x)
            chosen = py > b.y ? kFaceCodeFloor : 0;
        else
            chosen = kFaceCodeRightWall;
        if (chosen == 0)
            return false;
    } else if (!IsProjection(chosen)) {
        return false;
    }
    // Starting from the cursor gives the axis that the projection cannot show the cursor's value.
    // The box test below therefore covers that axis too.
    GridPos c = mCursorCell;
    switch (chosen) {
    case kFaceCodeLeftWall:
        // A cell is 1 << z pixels wide, and the wall's edges drop one pixel for every two across.
        // At zoom 4 with the corner at (100, 200), point (60, 150) gives 40 >> 4 = 2 for x and (40
        // + 100) >> 5 = 4 for z, both counted from the view box. Shifting rounds down, so a point
        // just outside gives -1 and not 0, as a division would.
        c.x = ((l.x - px) >> z) + mViewBox.x;
        c.z = ((l.x - px - 2 * (py - l.y)) >> (z + 1)) + mViewBox.z;
        break;
    case kFaceCodeRightWall:
        c.y = ((px - r.x) >> z) + mViewBox.y;
        c.z = ((px - r.x - 2 * (py - r.y)) >> (z + 1)) + mViewBox.z;
        break;
    default:
        // At zoom 4, a point 16 pixels right of and 40 below the bottom corner gives (80 - 16) >>
        // 5 = 2 for x and (80 + 16) >> 5 = 3 for y.
        c.x = ((2 * (py - b.y) - (px - b.x)) >> (z + 1)) + mViewBox.x;
        c.y = ((2 * (py - b.y) + (px - b.x)) >> (z + 1)) + mViewBox.y;
        break;
    }
    const bool inside = mViewBox.Contains(c);
    if (code != 0) {
        // A drag that started on a projection follows it anywhere.
        cell = c;
        return inside;
    }
    if (!inside) {
        code = 0;
        return false;
    }
    cell = c;
    code = chosen;
    return true;
}

// On a miss the code is left as it was, so UpdateHover keeps a projection found earlier. The first
// matching rectangle wins where they overlap.
bool cConstructView::HitTestHandles(const cKXPoint& point, uint16_t& code) const
{
    if (InsideRect(mHandleRects[0], point) || InsideRect(mHandleRects[1], point))
        code = kFaceCodeFlatHandle;
    else if (InsideRect(mHandleRects[2], point))
        code = kFaceCodePlaneYHandle;
    else if (InsideRect(mHandleRects[3], point))
        code = kFaceCodePlaneXHandle;
    else
        return false;
    return true;
}

// Finds the front-most visible face under the pointer by working out a starting cell from the
// pixel and walking away from the viewer one axis at a time. The record is written on a hit and
// otherwise left alone, so an earlier projection or handle result survives a miss.
bool cConstructView::PickIsoBlock(const cKXPoint& point, ConstructHoverRecord& record)
{
    if (mModel == nullptr || !mRenderer)
        return false;
    const int32_t z = mAppliedZoom, px = point.x, py = point.y;
    const int32_t nx = mViewBox.sizeX, ny = mViewBox.sizeY, nz = mViewBox.sizeZ;
    const cKXPoint& a0 = mAnchor;
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return false;
    // Points outside the rectangle that encloses the drawn view box are rejected before the walk.
    if (px < a0.x - Shift(nx, z) || px >= a0.x + Shift(ny, z) || py < a0.y - Shift(nz, z) ||
        py >= a0.y + Shift(nx + ny, z - 1))
        return false;
    // u is the distance from the left edge and w the height above a line below the anchor. They
    // give the column a and the height k. With a 4 by 4 by 4 view at zoom 4 and the pointer on the
    // anchor, u is 64, w is 96, a is 4 and k is 4, so the walk starts at offset (3, 3, 4), just
    // above the top cell.
    const int32_t u = px - (a0.x - Shift(nx, z));
    const int32_t w = a0.y + Shift(3 * nx, z - 1) - py;
    const int32_t a = u >> z;
    const int32_t k = (2 * w - u + 1) >> (z + 1);
    const int32_t rest = u - Shift(a, z);
    GridPos c{mViewBox.x + 2 * nx - a - 1, mViewBox.y + ny - 1, mViewBox.z + k};
    // The sign tells which half of the start cell's outline was hit, and so whether z or x is
    // stepped first. In the example above t is -30, so z drops first and the walk enters the box
    // at (3, 3, 3).
    const int32_t t = 2 * (w - Shift(a + 2 * k, z - 1)) + 2 - Shift(2, z) + rest;
    // The order in which the walk steps back through the cells.
    int32_t GridPos::*const zxy[3] = {&GridPos::z, &GridPos::x, &GridPos::y};
    int32_t GridPos::*const xzy[3] = {&GridPos::x, &GridPos::z, &GridPos::y};
    int32_t GridPos::*const* order = t < 0 ? zxy : xzy;
    // These must stay in the same sequence as the axes chosen above, because the exit test pairs
    // them by index.
    const int32_t GridBox::*const origins[3] = {t < 0 ? &GridBox::z : &GridBox::x, t < 0 ? &GridBox::x : &GridBox::z,
                                                &GridBox::y};
    // UpdateHover passes the same condition to FindBlockAt for projections; the two have to agree,
    // or the same cell could resolve to different blocks.
    const bool allowFull = mViewMode == 3 && mActiveTool != 11;
    // The faces are tested at the view's present scale, whatever was drawn last.
    mRenderer->SetScale(mScale);
    for (uint32_t step = 0;; ++step) {
        // The walk can start outside the box, so cells are skipped until it enters.
        if (mViewBox.Contains(c)) {
            const uint32_t index = mModel->FindBlockAt(c, allowFull, false);
            if (index != 0) {
                float fx = 0, fy = 0;
                GridToScreenF(c, fx, fy);
                // The block's position is taken relative to the pointer. Adding a half and taking
                // the floor rounds to the nearest pixel for negative offsets too, where a plain
                // cast would round towards zero.
                cKXPoint offset{static_cast<int32_t>(std::floor(fx - (static_cast<float>(px) + 0.5f) + 0.5f)),
                                static_cast<int32_t>(std::floor(fy - (static_cast<float>(py) - 0.5f) + 0.5f))};
                const BlockRecord& block = mModel->GetRecord(index);
                const uint32_t face = mRenderer->HitTestBlock(offset, block);
                // A face counts when its bit is set in word1. Otherwise the pointer passes through
                // and the walk goes on to the cells behind.
                if (face < 8 && (block.word1 & (1u << face)) != 0) {
                    ClampPointToBox(c, mViewBox);
                    record.faceIndex = static_cast<uint8_t>(face);
                    record.block = index;
                    record.cell = c;
                    record.faceCode = kFaceCodeModel;
                    return true;
                }
            }
        }
        // The coordinates only decrease, so once one drops below the box the walk cannot return to
        // it. This is also what ends the loop.
        const uint32_t n = step % 3;
        c.*order[n] -= 1;
        if (c.*order[n] < mViewBox.*origins[n])
            return false;
    }
}

// Later tests override earlier ones: a handle replaces a projection and a model face replaces
// both. The cell is not reset with the other fields, so after a miss it still holds the last cell
// found.
void cConstructView::UpdateHover(cKXPoint point, ConstructHoverRecord& record)
{
    // The point (-1, -1) asks for a new test at the last known position, as OnKeyDown does.
    if (point.x == -1 && point.y == -1)
        point = mLastPointer;
    // The handle rectangles must be current before HitTestHandles reads them.
    LayoutHandles();
    record.faceCode = 0;
    record.block = 0;
    record.faceIndex = 0;
    if (HitTestProjections(point, record.cell, record.faceCode) && mModel != nullptr)
        record.block = mModel->FindBlockAt(record.cell, mViewMode == 3 && mActiveTool != 11, false);
    if (mViewMode == 0)
        HitTestHandles(point, record.faceCode);
    PickIsoBlock(point, record);
    mLastPointer = point;
    // In mode 0 the active tool depends on what is hovered: 0 over the model, 19 over a handle.
    // The drag's code is combined in, so a drag keeps its tool after the pointer leaves its start.
    // Tool 4 is exempt so that a pick in progress is not replaced.
    if (mViewMode == 0 && mActiveTool != 4) {
        if (((record.faceCode | mDrag.faceCode) & kFaceCodeModel) != 0)
            mActiveTool = 0;
        if (((record.faceCode | mDrag.faceCode) & (kFaceCodePlaneXHandle | kFaceCodePlaneYHandle |
                                                   kFaceCodeFlatHandle)) != 0) {
            mActiveTool = 19;
            mCursorOverride = 1;
        } else {
            mCursorOverride = 0;
        }
    }
}

bool cConstructView::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    UpdateHover({-1, -1}, mHover);
    // The test for Control below is an exact comparison, so this bit has to be removed first.
    modifiers &= ~kKeyRepeat;
    if (mModel != nullptr)
        mModel->EndUndoGroup();
    // Key 0x4B is reported as handled whatever the modifiers, though textures are cleared with
    // Control alone.
    if (key != 0x4B)
        return false;
    if (modifiers == kMouseControl && mModel != nullptr) {
        mModel->ClearAllFaceTextures();
        InvalidateLayer(0);
    }
    return true;
}

bool cConstructView::OnKeyUp(uint32_t, uint32_t)
{
    return false;
}

void cConstructView::ApplyToolModifiers(uint32_t flags)
{
    // mTool is the chosen tool and mActiveTool the one that ApplyTool acts on. Starting from mTool
    // drops whatever UpdateHover or an earlier event had put there.
    mActiveTool = mTool;
    if (!mRightHeld || mEraseArmed) {
        SetTool(mTool);
        mEraseArmed = false;
        return;
    }
    // The right button erases with tools 5 to 11; with Control it picks.
    if (mTool >= 5 && mTool <= 11 && (flags & kMouseControl) != 0)
        mActiveTool = 4;
    mEraseArmed = true;
}

bool cConstructView::ButtonDown(bool left, int32_t x, int32_t y, uint32_t flags)
{
    // A press is refused while the other button is down, so the tools can treat the held flags as
    // exclusive.
    if (left ? mRightHeld : mLeftHeld)
        return false;
    (left ? mLeftHeld : mRightHeld) = 1;
    SetCapture();
    if (mModel != nullptr)
        mModel->EndUndoGroup();
    UpdateHover({x, y}, mHover);
    // The drag record must be filled before ApplyTool runs, because the press phase takes its
    // start cell from it.
    mDrag = mHover;
    mPressPoint = {x, y};
    // This has to follow UpdateHover, which may have switched the active tool for what is hovered.
    ApplyToolModifiers(flags);
    ApplyTool(mDrag, 0);
    return true;
}

bool cConstructView::OnLeftButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    return ButtonDown(true, x, y, flags);
}

bool cConstructView::OnRightButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    return ButtonDown(false, x, y, flags);
}

bool cConstructView::OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    UpdateHover({x, y}, mHover);
    mReleasePoint = {x, y};
    const uint16_t d = mDrag.faceCode;
    // Phase 3 is not the release phase that ApplyTool tests for, so a line or box released with
    // Shift down moves the cursor but writes no blocks.
    const int32_t releasePhase = (flags & kMouseShift) != 0 ? 3 : 2;
    if (mViewMode == 0) {
        if (IsProjection(d)) {
            // Line and box put off their edit until this call. Tool 5, by contrast, has already
            // written its cells during the press and drag steps.
            if (mActiveTool == 6 || mActiveTool == 7)
                ApplyTool(mHover, releasePhase);
            InvalidateLayer(0);
        }
    } else if (d == kFaceCodeModel || IsProjection(d)) {
        ApplyTool(mHover, 2);
    } else if (d == kFaceCodePlaneXHandle || d == kFaceCodePlaneYHandle || d == kFaceCodeFlatHandle) {
        ApplyTool(mHover, 2);
        InvalidateLayer(1);
    }
    // The drag code and the held flag are cleared after ApplyTool because it reads both: the flag
    // to choose filling over erasing, the code to recognise a handle drag.
    mDrag.faceCode = 0;
    mLeftHeld = 0;
    ReleaseCapture();
    return true;
}

// The pointer is not tested again here; the tools get the hover left by the last event.
bool cConstructView::OnRightButtonUp(int32_t, int32_t, uint32_t flags)
{
    const uint16_t d = mDrag.faceCode;
    if (mViewMode == 0) {
        if (IsProjection(d)) {
            if (mActiveTool == 6 || mActiveTool == 7)
                ApplyTool(mHover, (flags & kMouseShift) != 0 ? 3 : 2);
            InvalidateLayer(0);
        }
        // A temporary erase or pick ends with the button, and the chosen tool comes back after the
        // release has been applied.
        if (mActiveTool != mTool && (mActiveTool == 3 || mActiveTool == 4))
            SetTool(mTool);
    } else {
        ApplyTool(mHover, 2);
    }
    mRightHeld = 0;
    mEraseArmed = false;
    ReleaseCapture();
    mDrag.faceCode = 0;
    return true;
}

bool cConstructView::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    // Saved first because UpdateHover overwrites the cell. Comparing with it keeps small movements
    // inside one cell from applying the tool again.
    const GridPos before = mHover.cell;
    UpdateHover({x, y}, mHover);
    const bool held = mLeftHeld || mRightHeld;
    if (held)
        ApplyToolModifiers(flags & ~kMouseShift);
    if (held && mViewMode == 0 && IsProjection(mDrag.faceCode)) {
        // The drag stays on the projection it started on.
        GridPos cell = mHover.cell;
        // Passing the drag's code makes HitTestProjections return a cell beyond the view box as
        // well, which the line and box tools need for their scroll steps.
        uint16_t code = mDrag.faceCode;
        HitTestProjections({x, y}, cell, code);
        InvalidateLayer(1);
        if (!(cell == before)) {
            ConstructHoverRecord step = mHover;
            step.cell = cell;
            step.faceCode = mDrag.faceCode;
            ApplyTool(step, 1);
        }
    } else if (held && (mViewMode == 1 || mViewMode == 2) && !(mViewMode == 1 && mTool == 9) &&
               mHover.faceCode == kFaceCodeModel && mHover.block != 0 && !(mHover.cell == before)) {
        // Painting drags in modes 1 and 2 act when a new block cell is reached. Tool 9 is left out
        // in mode 1, as it does its work at the press.
        ApplyTool(mHover, 1);
        InvalidateLayer(1);
    }
    LayoutHandles();
    return true;
}

bool cConstructView::OnMouseWheel(int32_t x, int32_t y, uint32_t flags, int32_t amount)
{
    UpdateHover({x, y}, mHover);
    GridPos direction;
    // The wheel moves along the axis that the hovered projection does not show: y for the left
    // wall, x for the right wall, z for the floor. Elsewhere the event is left unhandled.
    switch (mHover.faceCode) {
    case kFaceCodeLeftWall: direction.y = amount >= 0 ? -1 : 1; break;
    case kFaceCodeRightWall: direction.x = amount >= 0 ? -1 : 1; break;
    case kFaceCodeFloor: direction.z = amount >= 0 ? 1 : -1; break;
    default: return false;
    }
    if (mViewMode == 0) {
        // The flags are compared exactly, so Control together with a button or another modifier
        // does nothing. Control alone scrolls the view, while no flag or a single button moves the
        // cursor.
        if (flags == kMouseControl) {
            ScrollBy(direction);
            if (mModel != nullptr)
                mModel->MarkColumnsDirty(mViewBox);
        } else if (flags == 0 || flags == kMouseLeft || flags == kMouseRight) {
            const GridPos target{mCursorCell.x + direction.x, mCursorCell.y + direction.y,
                                 mCursorCell.z + direction.z};
            // Scrolling is tried when the target lies outside the view, and if it is refused the
            // cursor stays put. With z from 0 to 7 in view and the cursor at 7, a positive turn
            // over the floor asks for 8 and so scrolls by one first.
            if (mViewBox.Contains(target) || ScrollBy(direction))
                SetCursorCell(target);
        }
    }
    // Moving the cursor or the view changes which cell lies under a pointer that has not moved, so
    // the hover is worked out again.
    UpdateHover({x, y}, mHover);
    return true;
}
