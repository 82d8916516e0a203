// The construct view's input: what is under the pointer (guide
// projections, plane handles, the isometric model), keys, buttons and the
// wheel driving the editing tools.
#include <algorithm>
#include <cmath>

#include "building/render/block_renderer.h"
#include "building/render/colour_settings.h"
#include "building/construct_view/construct_view.h"

namespace {

// Turns pointer, button, wheel and key events into calls of the editing tools. UpdateHover works
// out what lies under the pointer and keeps it in mHover. A press copies that record to mDrag,
// whose face code then decides until the release which kind of drag is running. The press applies
// the tool in phase 0, the cells met on the way in phase 1, and the release in phase 2 or 3. mTool
// holds the chosen tool, mActiveTool the one in force for the moment. Pointer coordinates have to
// pass LimitPointer before ToFixed, and mPreviousFixed has to keep the last point until a drag
// step has used it.
constexpr uint32_t kMouseShift = 1;
constexpr uint32_t kMouseControl = 2;
constexpr uint32_t kMouseLeft = 0x10;
constexpr uint32_t kMouseRight = 0x20;
constexpr uint32_t kKeyRepeat = 0x40000000;

// v shifted left by s, or right by -s.
int32_t Shift(int32_t v, int32_t s)
{
    // The left shift goes through unsigned because shifting a negative signed value was undefined
    // before C++20. Callers pass zoom - 1 to get half cells, so at zoom 0 the shift is -1 and
    // Shift(6, -1) gives 3.
    return s >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(v) << s) : v >> -s;
}

bool InsideRect(const cKXRect& r, const cKXPoint& p)
{
    // Four times -1 marks a handle that has no image. Without this test the point (-1, -1) would
    // count as inside it, since the edges below are inclusive.
    if (r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1)
        return false;
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

constexpr uint32_t kEraseHighlight = 0xFFF7574D;
constexpr uint32_t kEraseCursor = 0x237A84E9;
constexpr uint32_t kPickCursor = 0xA37A855B;
// Pointer coordinates beyond any screen are held here, so that their fixed
// point form stays inside 32 bits; a drag step visits at most this many
// points (a pointer jump across a whole screen at zoom 0 needs about 4000).
constexpr int32_t kMaxPointer = 1 << 21;
constexpr uint64_t kMaxWalkPoints = 8192;

bool IsProjection(uint16_t code)
{
    return code == kFaceCodeLeftWall || code == kFaceCodeRightWall || code == kFaceCodeFloor;
}

bool IsHandle(uint16_t code)
{
    return code == kFaceCodePlaneXHandle || code == kFaceCodePlaneYHandle || code == kFaceCodeFlatHandle;
}

// The layer of a guide projection; -1 (no layer) for any other code.
int32_t ProjectionLayer(uint16_t code)
{
    // The -1 can be handed on as it is: InvalidateLayer ignores layer numbers outside its range.
    return code == kFaceCodeLeftWall ? 2 : code == kFaceCodeRightWall ? 3 : code == kFaceCodeFloor ? 4 : -1;
}

void LimitPointer(int32_t& x, int32_t& y)
{
    x = std::clamp(x, -kMaxPointer, kMaxPointer);
    y = std::clamp(y, -kMaxPointer, kMaxPointer);
}

// Of a pointer that LimitPointer held.
cKXPoint ToFixed(int32_t x, int32_t y)
{
    // At the limit of 2^21 the product is 2^29, which leaves room for the differences that
    // DragWalk takes.
    return {x * 256, y * 256};
}

uint64_t ISqrt(uint64_t v)
{
    // A double holds 53 bits of precision, so for large v the root may come out one too high or
    // too low. The two loops correct it to the exact floor.
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r > 0 && r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

}  // namespace

// The code is input and output. With 0 the pointer's place picks the projection: left of the left
// corner, right of the right corner, or below the bottom corner between them. With a projection's
// code that projection is kept wherever the pointer is, and any other code is refused.
bool cConstructView::HitTestProjections(const cKXPoint& point, GridPos& cell, uint16_t& code) const
{
    const int32_t z = mAppliedZoom, px = point.x, py = point.y;
    const cKXPoint& l = mLeftCorner;
    const cKXPoint& r = mRightCorner;
    const cKXPoint& b = mBottomCorner;
    uint16_t chosen = code;
    if (chosen == 0) {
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
    GridPos c = mCursorCell;
    switch (chosen) {
    case kFaceCodeLeftWall:
        // Cells are 1 << z pixels wide and x grows to the left. At zoom 4 a pointer 40 pixels left
        // of the corner is in column 40 >> 4 = 2.
        c.x = ((l.x - px) >> z) + mViewBox.x;
        // The wall's base drops half a pixel per pixel across, so that drop is added before
        // dividing by the cell height. At zoom 4, 40 pixels left and 20 above the corner gives (40
        // + 40) >> 5 = level 2.
        c.z = ((l.x - px - 2 * (py - l.y)) >> (z + 1)) + mViewBox.z;
        break;
    case kFaceCodeRightWall:
        c.y = ((px - r.x) >> z) + mViewBox.y;
        c.z = ((px - r.x - 2 * (py - r.y)) >> (z + 1)) + mViewBox.z;
        break;
    default:
        // Solves the two floor axes from the offset to the bottom corner. At zoom 4 an offset of
        // 16 right and 24 down gives x = (48 - 16) >> 5 = 1 and y = (48 + 16) >> 5 = 2. The shift
        // rounds down, so a point just past an edge falls into cell -1 and not into cell 0.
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
    // On a miss the cell stays as the caller had it, and only the code is cleared.
    if (!inside) {
        code = 0;
        return false;
    }
    cell = c;
    code = chosen;
    return true;
}

// The order settles overlaps: the two level handles win over the plane handles. A miss leaves the
// code alone, so a projection found before it still stands.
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

// Follows the line of sight through the pointer from the front of the view box to the back and
// takes the first face hit. One cell back along x, y and z together lands on the same spot of the
// picture, so stepping the three axes in turn visits the cells behind one pixel. The record is
// written on a hit only.
bool cConstructView::PickIsoBlock(const cKXPoint& point, ConstructHoverRecord& record)
{
    if (mModel == nullptr || !mRenderer)
        return false;
    const int32_t z = mAppliedZoom, px = point.x, py = point.y;
    const int32_t nx = mViewBox.sizeX, ny = mViewBox.sizeY, nz = mViewBox.sizeZ;
    const cKXPoint& a0 = mAnchor;
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return false;
    // Rejects points outside the box's outline on the picture: nx cells to the left of the anchor,
    // ny to the right, nz above it and half of nx + ny below.
    if (px < a0.x - Shift(nx, z) || px >= a0.x + Shift(ny, z) || py < a0.y - Shift(nz, z) ||
        py >= a0.y + Shift(nx + ny, z - 1))
        return false;
    const int32_t u = px - (a0.x - Shift(nx, z));
    const int32_t w = a0.y + Shift(3 * nx, z - 1) - py;
    const int32_t a = u >> z;
    const int32_t k = (2 * w - u + 1) >> (z + 1);
    const int32_t rest = u - Shift(a, z);
    // The start is on the front row in y but may lie beyond the box in x or z. The walk skips such
    // cells until it enters the box.
    GridPos c{mViewBox.x + 2 * nx - a - 1, mViewBox.y + ny - 1, mViewBox.z + k};
    // The sign of t tells which half of the cell the pixel is in, and with it whether the line of
    // sight leaves through z or through x first.
    const int32_t t = 2 * (w - Shift(a + 2 * k, z - 1)) + 2 - Shift(2, z) + rest;
    // The order in which the walk steps back through the cells.
    int32_t GridPos::*const zxy[3] = {&GridPos::z, &GridPos::x, &GridPos::y};
    int32_t GridPos::*const xzy[3] = {&GridPos::x, &GridPos::z, &GridPos::y};
    int32_t GridPos::*const* order = t < 0 ? zxy : xzy;
    const int32_t GridBox::*const origins[3] = {t < 0 ? &GridBox::z : &GridBox::x, t < 0 ? &GridBox::x : &GridBox::z,
                                                &GridBox::y};
    const bool allowFull = mViewMode == 3 && mActiveTool != 11;
    // The faces are tested at the view's present scale, whatever was drawn last.
    mRenderer->SetScale(mScale);
    for (uint32_t step = 0;; ++step) {
        if (mViewBox.Contains(c)) {
            const uint32_t index = mModel->FindBlockAt(c, allowFull, false);
            if (index != 0) {
                float fx = 0, fy = 0;
                GridToScreenF(c, fx, fy);
                // The halves cancel in x and add up in y, so the offset is floor(fx - px) and
                // floor(fy - py) + 1. A block at (100.25, 50) and a pointer at (90, 40) give (10,
                // 11).
                cKXPoint offset{static_cast<int32_t>(std::floor(fx - (static_cast<float>(px) + 0.5f) + 0.5f)),
                                static_cast<int32_t>(std::floor(fy - (static_cast<float>(py) - 0.5f) + 0.5f))};
                const BlockRecord& block = mModel->GetRecord(index);
                const uint32_t face = mRenderer->HitTestBlock(offset, block);
                // The range test also keeps the shift valid. A block that is missed, or whose face
                // has no bit in word1, does not end the walk, so what lies behind it can still be
                // picked.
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
        const uint32_t n = step % 3;
        c.*order[n] -= 1;
        // Each step lowers one coordinate, so the walk must end here once an axis passes the box's
        // origin.
        if (c.*order[n] < mViewBox.*origins[n])
            return false;
    }
}

// Projections, handles and the model are tried in this order and a later hit overwrites the face
// code of an earlier one. The point (-1, -1) stands for the last pointer position, which lets key
// handling refresh the record without coordinates.
void cConstructView::UpdateHover(cKXPoint point, ConstructHoverRecord& record)
{
    if (point.x == -1 && point.y == -1)
        point = mLastPointer;
    // The handles move with the cursor cell, so their rectangles are laid out again before they
    // are tested.
    LayoutHandles();
    record.faceCode = 0;
    record.block = 0;
    record.faceIndex = 0;
    // The hit test stands first in the condition because it also fills in the cell and the code,
    // which are needed even without a model.
    if (HitTestProjections(point, record.cell, record.faceCode) && mModel != nullptr)
        record.block = mModel->FindBlockAt(record.cell, mViewMode == 3 && mActiveTool != 11, false);
    if (mViewMode == 0)
        HitTestHandles(point, record.faceCode);
    PickIsoBlock(point, record);
    mLastPointer = point;
    // The drag's code is joined with the hover's, so a handle drag keeps tool 19 and the cursor
    // override after the pointer has left the handle. Tool 4 is left alone and can pick on the
    // model.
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
    // Auto-repeat sets an extra bit. It has to go, or the exact comparison with Control below
    // would fail while the key is held.
    modifiers &= ~kKeyRepeat;
    // Closes the group for any key, so that a change made by this one undoes apart from the edits
    // before it.
    if (mModel != nullptr)
        mModel->EndUndoGroup();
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

// Derives mActiveTool from mTool and the buttons, so mRightHeld has to be up to date before the
// call. For example, with tool 6 a right press with Control arms tool 4, and letting go of Control
// during the drag does not bring tool 6 back.
void cConstructView::ApplyToolModifiers(uint32_t flags)
{
    mActiveTool = mTool;
    if (!mRightHeld) {
        SetTool(mTool);
        mEraseArmed = false;
        return;
    }
    // Once armed, the variant chosen when the right button went down holds
    // until it is released, so the cursor and the tool do not flip from one
    // move to the next.
    if (mEraseArmed) {
        mActiveTool = mArmedTool;
        return;
    }
    if (mTool < 5 || mTool > 11) {
        mHighlightColour = GetColourSetting(ColourSetting::ConstructSelectedBlock);
    } else {
        // The right button erases with tools 5 to 11; with Control it picks.
        uint32_t cursor = kEraseCursor;
        mHighlightColour = kEraseHighlight;
        if ((flags & kMouseControl) != 0) {
            mActiveTool = 4;
            mHighlightColour = GetColourSetting(ColourSetting::ConstructSelectedBlock);
            cursor = kPickCursor;
        }
        SetWindowCursor(cursor, false);
    }
    // Also set for tools outside 5 to 11, where only the highlight changes, so the block above
    // runs once per right press.
    mEraseArmed = true;
    mArmedTool = mActiveTool;
}

bool cConstructView::ButtonDown(bool left, int32_t x, int32_t y, uint32_t flags)
{
    // A second button is refused while the other is down. Both share mDrag, mWalkCell and the
    // pointer capture, which can describe one drag at a time.
    if (left ? mRightHeld : mLeftHeld)
        return false;
    (left ? mLeftHeld : mRightHeld) = 1;
    LimitPointer(x, y);
    SetCapture();
    if (mModel != nullptr)
        mModel->EndUndoGroup();
    UpdateHover({x, y}, mHover);
    // The order matters: the drag record is a copy of the fresh hover, the modifiers choose the
    // tool, and only then does phase 0 run with both.
    mDrag = mHover;
    mPressPoint = {x, y};
    // Seeded with the pressed cell so that WalkProjection does not apply the tool there a second
    // time.
    mWalkCell = mDrag.cell;
    ApplyToolModifiers(flags);
    ApplyTool(mDrag, 0);
    mPreviousFixed = ToFixed(x, y);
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

// The end of a press on a guide projection in the construct mode. The line
// and box tools fill or erase what they marked and the pick tool picks;
// the block and erase tools changed the model on press and drag already,
// so their release is run without a record, which leaves only the redraw
// and the edit report.
void cConstructView::ReleaseOnProjection(const ConstructHoverRecord& record, int32_t phase)
{
    if (mActiveTool == 6 || mActiveTool == 7)
        ApplyTool(record, phase);
    else if (mActiveTool == 4)
        ApplyTool(record, 2);
    else
        ApplyTool(ConstructHoverRecord{}, 2);
}

bool cConstructView::OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    LimitPointer(x, y);
    UpdateHover({x, y}, mHover);
    mReleasePoint = {x, y};
    const uint16_t d = mDrag.faceCode;
    // Shift turns the release into phase 3, which only reaches tools 6 and 7 on a projection; the
    // other paths pass 2.
    const int32_t releasePhase = (flags & kMouseShift) != 0 ? 3 : 2;
    if (mViewMode == 0) {
        // The place where the press began decides, not the place of the release: a drag from a
        // wall that ends over the model is still finished as a projection drag.
        if (IsProjection(d)) {
            ReleaseOnProjection(mHover, releasePhase);
            InvalidateLayer(0);
        } else if (d == kFaceCodeModel && mActiveTool == 4) {
            ApplyTool(mHover, 2);  // the pick tool picks on the model too
        }
    } else if (d == kFaceCodeModel || IsProjection(d)) {
        ApplyTool(mHover, 2);
    } else if (d == kFaceCodePlaneXHandle || d == kFaceCodePlaneYHandle || d == kFaceCodeFlatHandle) {
        ApplyTool(mHover, 2);
        InvalidateLayer(1);
    }
    mDrag.faceCode = 0;
    mLeftHeld = 0;
    ReleaseCapture();
    return true;
}

// Works from the last hover record, since the coordinates are ignored. The tool has to run before
// the held flag and the armed tool are cleared.
bool cConstructView::OnRightButtonUp(int32_t, int32_t, uint32_t flags)
{
    const uint16_t d = mDrag.faceCode;
    if (mViewMode == 0) {
        if (IsProjection(d)) {
            ReleaseOnProjection(mHover, (flags & kMouseShift) != 0 ? 3 : 2);
            InvalidateLayer(0);
        } else if (d == kFaceCodeModel && mActiveTool == 4) {
            ApplyTool(mHover, 2);
        }
        // Gives the chosen tool and its highlight back when the press had swapped in tool 3 or 4.
        if (mActiveTool != mTool && (mActiveTool == 3 || mActiveTool == 4)) {
            SetTool(mTool);
            mHighlightColour = GetColourSetting(ColourSetting::ConstructSelectedBlock);
        }
    } else {
        ApplyTool(mHover, 2);
    }
    mRightHeld = 0;
    mEraseArmed = false;
    ReleaseCapture();
    mDrag.faceCode = 0;
    return true;
}

// The points of one drag step from the previous pointer to the current
// one, in 24.8 fixed point: about one per quarter cell of travel.
struct cConstructView::DragWalk {
    cKXPoint start, step;
    int32_t count = 1;

    DragWalk(const cKXPoint& previous, const cKXPoint& current, int32_t zoom)
    {
        // Each difference can reach 2^30, so the squares need 64 bits.
        const int64_t dx = int64_t{previous.x} - current.x, dy = int64_t{previous.y} - current.y;
        // A quarter cell is 1 << (zoom + 6) in 24.8 units. At zoom 4 a move of 40 pixels is 10240
        // units, and 10240 >> 10 gives 10 points for two and a half cells.
        const uint64_t length = ISqrt(static_cast<uint64_t>(dx * dx + dy * dy)) >> (std::clamp(zoom, 0, 20) + 6);
        // At least one point, so a resting pointer still yields a step and the divisions below are
        // never by zero.
        count = static_cast<int32_t>(std::clamp<uint64_t>(length, 1, kMaxWalkPoints));
        step = {static_cast<int32_t>(dx / -count), static_cast<int32_t>(dy / -count)};
        // Counted back from the current point, so the rounding of the step falls on the start.
        // From 0 to 1000 in 3 points the step is 333, the start 1 and the last point exactly 1000.
        start = {current.x - count * step.x, current.y - count * step.y};
    }
    // Point i in pixels; point `count` is the current pointer itself.
    cKXPoint At(int32_t i) const { return {(start.x + i * step.x) >> 8, (start.y + i * step.y) >> 8}; }
};

void cConstructView::WalkFacePaint(const cKXPoint& current)
{
    const DragWalk walk(mPreviousFixed, current, mZoom);
    // Face textures visit the previous point too, overlays only the new ones.
    const int32_t first = mViewMode == 1 ? 0 : 1;
    GridPos previousCell;
    for (int32_t i = first; i <= walk.count; ++i) {
        // Read before UpdateHover overwrites it: this is the face of the point before.
        const uint8_t faceBefore = mHover.faceIndex;
        UpdateHover(walk.At(i), mHover);
        // A cell spans several points of the walk, so the tool runs again only on the first point,
        // in a new cell, or when the point before was on another face than the pressed one.
        if (mHover.faceCode == kFaceCodeModel && mHover.block != 0 &&
            (i == first || !(mHover.cell == previousCell) || faceBefore != mDrag.faceIndex)) {
            ApplyTool(mHover, 1);
            InvalidateLayer(1);
        }
        previousCell = mHover.cell;
    }
}

void cConstructView::WalkProjection(const cKXPoint& current)
{
    InvalidateLayer(ProjectionLayer(mDrag.faceCode));
    InvalidateLayer(1);
    const DragWalk walk(mPreviousFixed, current, mZoom);
    GridPos& cell = mHover.cell;
    for (int32_t i = 1; i <= walk.count; ++i) {
        // A fresh copy for each point. Being nonzero it holds the walk to the dragged projection,
        // and the cell is used even when it lies outside the view box.
        uint16_t code = mDrag.faceCode;
        HitTestProjections(walk.At(i), cell, code);
        // Lock 0 waits for the first cell that differs from the anchor. Should several axes differ
        // at once, the last test wins: z before y before x.
        if (mAxisLock == 0 && !(cell == mLineAnchor)) {
            if (cell.x != mLineAnchor.x)
                mAxisLock = 1;
            if (cell.y != mLineAnchor.y)
                mAxisLock = 2;
            if (cell.z != mLineAnchor.z)
                mAxisLock = 3;
        }
        // Keeps one free axis. With the anchor (3, 4, 0) and lock 1, a pointer at (7, 6, 0) gives
        // (7, 4, 0).
        if (mAxisLock > 0) {
            const GridPos free = cell;
            cell = mLineAnchor;
            if (mAxisLock == 1)
                cell.x = free.x;
            else if (mAxisLock == 2)
                cell.y = free.y;
            else
                cell.z = free.z;
        }
        // Runs the tool once per cell entered, though about four points fall into each.
        if (!(cell == mWalkCell)) {
            mWalkCell = cell;
            ApplyTool(mHover, 1);
        }
    }
}

void cConstructView::DragHandle(int32_t x, int32_t y)
{
    const GridBox& b = mViewBox;
    const GridPos cursor = mCursorCell;
    const int32_t z = std::clamp(mZoom, 0, 30);
    // t counts half-cells from the plane's far edge along the handle's axis.
    auto along = [&](int32_t t, int32_t extent, int32_t& scroll, int32_t belowScroll, int32_t aboveScroll) {
        // Past either end the cell is held at the edge and the scroll is set. PaintFrame does the
        // scrolling while the button stays down.
        if (t < 0) {
            t = 0;
            scroll = belowScroll;
        }
        // One cell along the axis changes t by 1 << z pixels, half from the sideways part and half
        // from the vertical one.
        int32_t c = t >> z;
        if (c >= extent) {
            scroll = aboveScroll;
            c = extent - 1;
        }
        return c;
    };
    switch (mDrag.faceCode) {
    case kFaceCodePlaneXHandle: {
        mAutoScroll.x = 0;
        const cKXPoint p = GridToScreen({b.x + b.sizeX, b.y + b.sizeY, b.z});
        const int32_t c = along((x - p.x) / 2 - (y - p.y), b.sizeX, mAutoScroll.x, 1, -1);
        // Counted down from the near corner. At zoom 4, 32 pixels right and 16 up from it make t =
        // 16 + 16 = 32, so c = 2 and the cursor goes to the third column from the front.
        SetCursorCell({b.x + b.sizeX - 1 - c, cursor.y, cursor.z});
        break;
    }
    case kFaceCodePlaneYHandle: {
        mAutoScroll.y = 0;
        const cKXPoint p = GridToScreen({b.x + b.sizeX, b.y, b.z});
        const int32_t c = along((x - p.x) / 2 + (y - p.y), b.sizeY, mAutoScroll.y, -1, 1);
        SetCursorCell({cursor.x, b.y + c, cursor.z});
        break;
    }
    default: {
        mAutoScroll.z = 0;
        const cKXPoint origin = GridToScreen({b.x, b.y, b.z});
        // A level handle sits at each side corner, so the corner on the pointer's side is the one
        // to measure from.
        const cKXPoint p = x >= origin.x ? GridToScreen({b.x, b.y + b.sizeY, b.z}) : GridToScreen({b.x + b.sizeX, b.y, b.z});
        const int32_t c = along((x - p.x) / 2 - (y - p.y), b.sizeZ, mAutoScroll.z, -1, 1);
        SetCursorCell({cursor.x, cursor.y, b.z + c});
        break;
    }
    }
    InvalidateLayer(1);
}

// Compares the hover with the one last handled and marks just the layers it affects. Codes that
// name no projection give layer -1, which is ignored.
void cConstructView::InvalidateHoverChanges()
{
    const bool cellChanged = !(mHover.cell == mPreviousHover.cell);
    const bool codeChanged = mHover.faceCode != mPreviousHover.faceCode;
    const int32_t tool = mActiveTool;
    const bool marksCell = tool == 3 || tool == 4 ||
                           ((mViewMode == 1 || mViewMode == 2) && (tool == 8 || tool == 9 || tool == 10));
    if (marksCell && mHover.faceCode == kFaceCodeModel && cellChanged)
        InvalidateLayer(1);
    if (mViewMode == 0) {
        if (codeChanged) {
            // The remembered cell stays, so the next move redraws it too.
            mPreviousHover.faceCode = mHover.faceCode;
            InvalidateLayer(0);
            return;
        }
        if (cellChanged) {
            if (mLeftHeld || mRightHeld) {
                InvalidateLayer(ProjectionLayer(mDrag.faceCode));
                InvalidateLayer(1);
            } else if (mDrag.faceCode == 0) {
                InvalidateLayer(ProjectionLayer(mHover.faceCode));
                InvalidateLayer(1);
            }
        }
        mPreviousHover = mHover;
        return;
    }
    if (codeChanged) {
        mPreviousHover.faceCode = mHover.faceCode;
        if (mViewMode != 4)
            InvalidateLayer(1);
    }
    if (cellChanged) {
        if (mViewMode != 4)
            InvalidateLayer(1);
        mPreviousHover = mHover;
    }
}

void cConstructView::DragStep(int32_t x, int32_t y)
{
    const cKXPoint current = ToFixed(x, y);
    if ((mViewMode == 1 || mViewMode == 2) && !(mViewMode == 1 && mActiveTool == 9))
        WalkFacePaint(current);
    if (mViewMode == 0) {
        if (IsHandle(mDrag.faceCode))
            DragHandle(x, y);
        else if (IsProjection(mDrag.faceCode))
            WalkProjection(current);
    }
}

// Called by PaintFrame while a button is held. The shift by 8 undoes ToFixed exactly.
void cConstructView::RepeatDragStep()
{
    // The pointer has not moved since the last step: the walk from it to
    // itself is the one point under the pointer, so painting tools paint
    // on and a handle or projection drag past the view box follows the
    // scroll.
    DragStep(mPreviousFixed.x >> 8, mPreviousFixed.y >> 8);
}

bool cConstructView::OnMouseMove(int32_t x, int32_t y, uint32_t flags)
{
    LimitPointer(x, y);
    UpdateHover({x, y}, mHover);
    const cKXPoint current = ToFixed(x, y);
    const bool held = mLeftHeld || mRightHeld;
    if ((flags & kMouseShift) != 0 && held) {
        // The lock starts from the pressed cell, once per hold of Shift. Releasing Shift or the
        // button sets it back to -1, so the next hold can choose another axis.
        if (mAxisLock == -1) {
            mAxisLock = 0;
            mLineAnchor = mDrag.cell;
        }
        flags &= ~kMouseShift;
    } else {
        mAxisLock = -1;
    }
    ApplyToolModifiers(flags);
    if (held)
        DragStep(x, y);
    InvalidateHoverChanges();
    // Stored only after DragStep, whose walk starts at the old value.
    mPreviousFixed = current;
    // The ghost brush over an empty cursor cell shows no face texture.
    if (mModel != nullptr && mModel->FindBlockAt(mCursorCell, mViewMode == 3 && mActiveTool != 11, false) == 0)
        mBrushBlock.faces[0][0] = 0;
    LayoutHandles();
    SetFocus();
    return true;
}

bool cConstructView::OnMouseWheel(int32_t x, int32_t y, uint32_t flags, int32_t amount)
{
    LimitPointer(x, y);
    UpdateHover({x, y}, mHover);
    GridPos direction;
    // The wheel moves along the axis that the projection under the pointer does not show. An
    // amount of 0 counts as positive.
    switch (mHover.faceCode) {
    case kFaceCodeLeftWall: direction.y = amount >= 0 ? -1 : 1; break;
    case kFaceCodeRightWall: direction.x = amount >= 0 ? -1 : 1; break;
    case kFaceCodeFloor: direction.z = amount >= 0 ? 1 : -1; break;
    default: return false;
    }
    if (mViewMode == 0) {
        // The flags are compared as a whole, so Control together with a button does neither this
        // nor the cursor move, although the event still counts as handled.
        if (flags == kMouseControl) {
            ScrollBy(direction);
            if (mModel != nullptr)
                mModel->MarkColumnsDirty(mViewBox);
        } else if (flags == 0 || flags == kMouseLeft || flags == kMouseRight) {
            const GridPos target{mCursorCell.x + direction.x, mCursorCell.y + direction.y,
                                 mCursorCell.z + direction.z};
            // A target outside the box first scrolls it. The cursor stays where it is when that
            // scroll reports failure.
            if (mViewBox.Contains(target) || ScrollBy(direction))
                SetCursorCell(target);
        }
    }
    // The cells under a resting pointer may have changed with the scroll, so the record is read
    // again.
    UpdateHover({x, y}, mHover);
    return true;
}
