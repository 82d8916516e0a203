// The construct view's editing tools: what a press, a drag step and a
// release of each tool do to the model, and the projection marks of the
// line and box tools.
#include <cstdlib>

#include "building/construct_view/construct_view.h"
#include "building/construct_view/construct_view_face_paint.h"
#include "building/model/image_library.h"
#include "building/model/texture_table.h"

namespace {

// ApplyTool compares its phase argument with these values. A phase outside them still runs the
// steps that do not test the phase, such as moving the cursor.
constexpr int32_t kPhasePress = 0;
constexpr int32_t kPhaseDrag = 1;
constexpr int32_t kPhaseRelease = 2;

bool IsProjectionCode(uint32_t code)
{
    return code == kFaceCodeLeftWall || code == kFaceCodeRightWall || code == kFaceCodeFloor;
}

bool IsHandleCode(uint32_t code)
{
    return code == kFaceCodePlaneXHandle || code == kFaceCodePlaneYHandle || code == kFaceCodeFlatHandle;
}

int32_t ClampAxis(int32_t v, int32_t origin, int32_t extent)
{
    // The upper limit is applied first and the origin last, so the origin wins when extent is
    // zero. With origin 4 and extent 3, an input of 9 gives 6 and an input of 1 gives 4; with
    // extent 0 every input gives 4.
    if (v > origin + extent - 1)
        v = origin + extent - 1;
    return v < origin ? origin : v;
}

void ClampToBounds(GridPos& p, const GridBox& box)
{
    p.x = ClampAxis(p.x, box.x, box.sizeX);
    p.y = ClampAxis(p.y, box.y, box.sizeY);
    p.z = ClampAxis(p.z, box.z, box.sizeZ);
}

// -1 below the box, +1 beyond its last cell's successor, else 0.
int32_t ScrollStep(int32_t v, int32_t origin, int32_t extent)
{
    if (v < origin)
        return -1;
    // For origin 0 and extent 10, a value of 10 still gives 0 and 11 gives 1.
    return v > origin + extent ? 1 : 0;
}

// The id of the image in a slot of the model's table; 0 for none.
uint32_t SlotImageID(cBlockModel& model, uint32_t slot)
{
    cTextureTable* table = nullptr;
    model.GetTextureTable(&table);
    if (table == nullptr)
        return 0;
    cImageEntry* entry = nullptr;
    // Slot 0 stops the test before GetSlot is called, so it yields id 0 without a lookup.
    const bool found = slot != 0 && table->GetSlot(slot, &entry) && entry != nullptr;
    table->Release();
    return found ? entry->mID : 0;
}

}  // namespace

cConstructFacePainter& cConstructView::FacePainter()
{
    // The painter is built on first use and kept. It is constructed with a reference to this view,
    // which is why it is reached through the view and not created separately by the tools.
    if (!mFacePainter)
        mFacePainter = std::make_shared<cConstructFacePainter>(*this);
    return *mFacePainter;
}

// The level comes from the cursor's z, so a tool has to call SetCursorCell before it asks for the
// brush. The shape is cut to four bits: 0x13 becomes 3.
BlockRecord cConstructView::MakeBrushBlock() const
{
    BlockRecord brush;
    brush.Init();
    brush.SetKind(static_cast<uint32_t>(mBrushShape) & 0xF);
    brush.SetRotation(static_cast<uint32_t>(mBrushRotation));
    brush.SetLevel(static_cast<uint32_t>(mCursorCell.z));
    return brush;
}

// Closing the undo group here makes the edits since the last close one undo step. Stroke tools
// therefore call this at release and not after each cell. The redraw and the message go out even
// when there is no model.
void cConstructView::NotifyEdited()
{
    if (mModel != nullptr)
        mModel->EndUndoGroup();
    InvalidateLayer(1);
    Notify(kMsgConstructModelEdited);
}

// The record describes what is under the pointer at this step, while mDrag keeps what was under it
// at the press. Tools take the hit cell and face from the record, and the line and box tools also
// use mDrag to know which projection the drag belongs to. The held-button flags choose between
// painting and clearing, so callers must leave them set until this returns.
void cConstructView::ApplyTool(const ConstructHoverRecord& record, int32_t phase)
{
    // ButtonDown fills mDrag before it calls here. The stored cell stays fixed through the drag
    // and becomes the first end of a line or box.
    if (phase == kPhasePress)
        mPressCell = mDrag.cell;
    cBlockModel* model = mModel;
    const uint32_t code = record.faceCode;
    const BlockRecord* hovered = HoveredBlock(model, record);
    const bool onModel = code == kFaceCodeModel;
    const bool release = phase == kPhaseRelease;
    if (model != nullptr) {
        switch (mActiveTool) {
        case 3:  // erase
            if (hovered != nullptr) {
                // Mode 0 takes the cursor from a projection and modes 1 to 3 from a face of the
                // model. Elsewhere the cursor keeps its earlier cell, which is the cell the mode 0
                // removal below then uses.
                if ((mViewMode == 0 && IsProjectionCode(code)) || (mViewMode >= 1 && mViewMode <= 3 && onModel))
                    SetCursorCell(record.cell);
                if (mViewMode == 0) {
                    InvalidateFaceLayers(code);
                    model->RemoveBlockAt(mCursorCell);
                } else if (mViewMode == 1 && record.faceIndex < 6) {
                    // The faces are changed on a copy, and the block changes in the model when
                    // PlaceBlock writes the copy back. The face number is checked first because
                    // PickIsoBlock accepts numbers up to 7, while this branch handles 0 to 5.
                    BlockRecord copy = *hovered;
                    copy.SetLevel(static_cast<uint32_t>(mCursorCell.z));
                    model->SetFacePrimary(copy, record.faceIndex, nullptr);
                    model->SetFaceOverlay(copy, record.faceIndex, nullptr);
                    model->PlaceBlock(mCursorCell, copy);
                } else if (mViewMode == 2) {
                    FacePainter().PaintOverlay(record, 0);
                } else if (mViewMode == 3 && onModel && hovered->IsFull()) {
                    // A full block is erased through its origin, not through whichever of its
                    // cells was hit. The variable starts at the hit cell, so it holds a usable
                    // position even if the call leaves it alone.
                    GridPos origin = record.cell;
                    model->GetSpanCentre(record.cell, &origin, *hovered);
                    BlockRecord fresh;
                    fresh.Init();
                    fresh.SetKind(0);
                    fresh.SetLevel(static_cast<uint32_t>(origin.z));
                    model->PlaceBlock(origin, fresh);
                    model->RemoveBlockAt(origin);
                }
            }
            // This stands outside the test for a hovered block, so a stroke that ends over empty
            // space still closes its undo group.
            if (release) {
                InvalidateFaceLayers(code);
                NotifyEdited();
            }
            break;
        case 4:  // pick
            // Picking waits for the release; a press or a drag step changes nothing here.
            if (!release || hovered == nullptr)
                break;
            if (onModel)
                SetCursorCell(record.cell);
            if (mViewMode == 0) {
                InvalidateFaceLayers(code);
                SetBrushShape(static_cast<int32_t>(hovered->Kind()), static_cast<int32_t>(hovered->Rotation()));
                Notify(kMsgConstructPicked, 0, hovered->Kind(), hovered->Rotation());
            } else if (mViewMode == 3 && onModel && hovered->IsFull()) {
                cFaceTextureSet set;
                if (BlockRecord::GetFaceImage(*model, *hovered, &set)) {
                    cImageEntry* first = nullptr;
                    set.GetImage(0, &first);
                    if (first != nullptr && first->mID != 0) {
                        // Kind and rotation are read before the messages and the texture selection
                        // run, so the last message reports the block as it was when picked.
                        const uint32_t kind = hovered->Kind(), rotation = hovered->Rotation();
                        // Despite its name, mSelectedSlot receives an image id here, the same
                        // value that tool 11 later hands to PaintRegion.
                        mSelectedSlot = first->mID;
                        Notify(kMsgConstructPicked, 3, 0, first->mID);
                        InvalidateFaceLayers(code);
                        SelectTextureSlot(mSelectedSlot, record.cell);
                        Notify(kMsgConstructPicked, 3, kind, rotation);
                    }
                    set.Release();
                }
            } else if ((mViewMode == 1 || mViewMode == 2) && record.faceIndex < 6) {
                // A face's entries hold table slots: entry 2 is read in mode 2 and entry 0 in mode
                // 1. The message carries an image id instead, so the slot is translated first, and
                // a result of 0 sends nothing.
                const uint32_t slot = hovered->faces[record.faceIndex][mViewMode == 2 ? 2 : 0];
                const uint32_t id = SlotImageID(*model, slot);
                if (id != 0)
                    Notify(kMsgConstructPicked, static_cast<uintptr_t>(mViewMode), 0, id);
            }
            break;
        case 5:  // single block
            if (IsProjectionCode(code)) {
                SetCursorCell(record.cell);
                InvalidateFaceLayers(code);
                // The brush is built after SetCursorCell, so its level matches the cell it is
                // placed in.
                if (mLeftHeld)
                    model->PlaceBlock(mCursorCell, MakeBrushBlock());
                else if (mRightHeld)
                    model->RemoveBlockAt(mCursorCell);
            }
            if (release) {
                InvalidateFaceLayers(code);
                model->MarkColumnsDirty(mViewBox);
                NotifyEdited();
            }
            break;
        case 6:  // line
        case 7:  // box
            if (IsProjectionCode(code)) {
                SetCursorCell(record.cell);
                model->MarkColumnsDirty(mViewBox);
                InvalidateFaceLayers(code);
            }
            // While the button is down these two tools draw marks and leave the blocks alone; the
            // model is filled or erased at release. The test uses the projection where the drag
            // began, so the preview continues when the pointer leaves it.
            if ((phase == kPhasePress || phase == kPhaseDrag) && IsProjectionCode(mDrag.faceCode)) {
                const uint32_t drag = mDrag.faceCode;
                // The marks of the previous step must go first, or a shrinking line or box would
                // leave its old cells marked.
                ClearProjectionMarks();
                // The axis that the drag's projection does not show gets no scrolling: x on the
                // right wall, y on the left wall, z on the floor. With a view starting at x 10 and
                // 5 cells wide, a drag to x 8 gives -1 and one to x 16 gives 1.
                mAutoScroll.x = drag != kFaceCodeRightWall ? ScrollStep(record.cell.x, mViewBox.x, mViewBox.sizeX) : 0;
                mAutoScroll.y = drag != kFaceCodeLeftWall ? ScrollStep(record.cell.y, mViewBox.y, mViewBox.sizeY) : 0;
                mAutoScroll.z = drag != kFaceCodeFloor ? ScrollStep(record.cell.z, mViewBox.z, mViewBox.sizeZ) : 0;
                if (mActiveTool == 6)
                    MarkLine(mPressCell, record.cell);
                else
                    MarkBox(mPressCell, record.cell);
            }
            if (release) {
                ClearProjectionMarks();
                const bool line = mActiveTool == 6;
                // The far end is the cursor, not the record's cell. If the pointer is released off
                // the projections, the cursor still stands where the last step put it and the
                // shape ends there. ButtonDown refuses a second button, so one of the two flags at
                // most is set.
                if (mRightHeld)
                    line ? model->EraseLine(mPressCell, mCursorCell) : model->EraseBox(mPressCell, mCursorCell);
                else if (mLeftHeld)
                    line ? model->FillLine(mPressCell, mCursorCell, MakeBrushBlock())
                         : model->FillBox(mPressCell, mCursorCell, MakeBrushBlock());
                // The whole model is marked, not just the view box, because the ends of the shape
                // can lie outside the view.
                model->MarkColumnsDirty(model->GetBounds());
                InvalidateFaceLayers(code);
                NotifyEdited();
            }
            break;
        case 8:  // face texture, cell by cell
            if (hovered != nullptr && onModel && record.faceIndex < 6) {
                SetCursorCell(record.cell);
                model->MarkColumnsDirty(mViewBox);
                BlockRecord copy = *hovered;
                // Left sets the primary image and right clears both primary and overlay. If the
                // library is absent or does not know the image id, the copy goes back with its
                // faces unchanged.
                if (mLeftHeld) {
                    cImageEntry* image = nullptr;
                    const cImageLibrary* library = model->GetImageLibrary();
                    if (library != nullptr && library->FindImageByID(mFaceImage, &image))
                        model->SetFacePrimary(copy, record.faceIndex, image);
                } else if (mRightHeld) {
                    model->SetFacePrimary(copy, record.faceIndex, nullptr);
                    model->SetFaceOverlay(copy, record.faceIndex, nullptr);
                }
                model->PlaceBlock(record.cell, copy);
            }
            if (release)
                NotifyEdited();
            break;
        case 9:  // flood fill
            // Flood fill acts once, at the press, and closes its undo group at once, so later drag
            // steps and the release do nothing more.
            if (phase == kPhasePress && onModel) {
                SetCursorCell(record.cell);
                FacePainter().FillFaceTexture(record, mFaceImage);
                NotifyEdited();
            }
            break;
        case 10:  // overlay
            if (hovered != nullptr && onModel) {
                SetCursorCell(record.cell);
                if (mLeftHeld)
                    FacePainter().PaintOverlay(record, mOverlayImage);
                else if (mRightHeld)
                    FacePainter().PaintOverlay(record, 0);
            }
            // The cells painted during a drag share one undo step because the group is closed here
            // and not after each PaintOverlay.
            if (release)
                NotifyEdited();
            break;
        case 11:  // region
            if (hovered != nullptr && onModel) {
                // Rotation is saved before the painter runs, since the message after TakeRegion
                // needs the value from before that call.
                const uint32_t rotation = hovered->Rotation();
                SetCursorCell(record.cell);
                if (mLeftHeld) {
                    FacePainter().PaintRegion(record, mSelectedSlot);
                } else if (mRightHeld) {
                    const uint32_t id = FacePainter().TakeRegion(record);
                    // An id of 0 means that nothing was taken, and the current selection is kept.
                    if (id != 0) {
                        mSelectedSlot = id;
                        Notify(kMsgConstructPicked, 3, 0, id);
                        SelectTextureSlot(id, record.cell);
                        Notify(kMsgConstructPicked, 3, BlockRecord::kKindFull, rotation);
                    }
                }
            }
            if (release)
                NotifyEdited();
            break;
        default:
            break;
        }
    }
    // This is outside the model test, so a handle drag is reported even with no model attached.
    // The message carries the address of the view's own box, not a copy, so a receiver that keeps
    // the pointer will see later changes.
    if (IsHandleCode(mDrag.faceCode) && release)
        Notify(kMsgConstructViewBoxChanged, reinterpret_cast<uintptr_t>(&mViewBox));
}

void cConstructView::MarkProjectedCell(const GridPos& cell)
{
    // The tables are sized by the attached model; a cell beyond them is
    // never written.
    if (cell.x < 0 || cell.y < 0 || cell.z < 0 || static_cast<uint32_t>(cell.x) >= mTableSide ||
        static_cast<uint32_t>(cell.y) >= mTableSide || static_cast<uint32_t>(cell.z) >= mTableHeight)
        return;
    // One cell leaves a mark in three tables, one per projection: x and z for the left wall, y and
    // z for the right wall, x and y for the floor. Cell (3, 5, 2) sets [3][2], [5][2] and [3][5].
    // A table that is null is skipped.
    if (mMarkTables[0] != nullptr)
        mMarkTables[0][cell.x][cell.z] = 1;
    if (mMarkTables[1] != nullptr)
        mMarkTables[1][cell.y][cell.z] = 1;
    if (mMarkTables[2] != nullptr)
        mMarkTables[2][cell.x][cell.y] = 1;
}

// Steps along the longer axis with an integer error term that decides when to move on the shorter
// one. The axis outside the drag's plane keeps the start cell's value. A floor drag from (0, 0) to
// (4, 2) starts with error 0 and marks (0, 0), (1, 0), (2, 1) and (3, 1).
bool cConstructView::MarkLine(const GridPos& fromCell, const GridPos& toCell)
{
    if (mModel == nullptr)
        return false;
    GridPos from = fromCell, to = toCell;
    ClampToBounds(from, mModel->GetBounds());
    ClampToBounds(to, mModel->GetBounds());
    // The plane's two axes.
    int32_t GridPos::*first = nullptr;
    int32_t GridPos::*second = nullptr;
    // The plane follows from where the drag began, so crossing into another projection does not
    // change the axes. A drag that did not start on a projection marks nothing.
    switch (mDrag.faceCode) {
    case kFaceCodeRightWall:
        first = &GridPos::y, second = &GridPos::z;
        break;
    case kFaceCodeLeftWall:
        first = &GridPos::x, second = &GridPos::z;
        break;
    case kFaceCodeFloor:
        first = &GridPos::x, second = &GridPos::y;
        break;
    default:
        return false;
    }
    const int32_t da = to.*first - from.*first, db = to.*second - from.*second;
    const int32_t sa = da < 0 ? -1 : 1, sb = db < 0 ? -1 : 1;
    // On a tie the first axis is the major one. This keeps minor no larger than major, which the
    // error term below relies on.
    const bool majorIsB = std::abs(db) > std::abs(da);
    int32_t GridPos::*majorAxis = majorIsB ? second : first;
    int32_t GridPos::*minorAxis = majorIsB ? first : second;
    const int32_t majorStep = majorIsB ? sb : sa, minorStep = majorIsB ? sa : sb;
    const int32_t major = majorIsB ? std::abs(db) : std::abs(da);
    const int32_t minor = majorIsB ? std::abs(da) : std::abs(db);
    int32_t error = 2 * minor - major;
    GridPos at = from;
    for (int32_t n = 0; n < major; ++n) {
        MarkProjectedCell(at);
        // Since minor does not exceed major, one subtraction brings the error back to zero or
        // below, so this runs at most once per step. With major 0 the outer loop is not entered,
        // so a subtraction of 0 cannot spin here.
        while (error > 0) {
            at.*minorAxis += minorStep;
            error -= 2 * major;
        }
        at.*majorAxis += majorStep;
        error += 2 * minor;
    }
    return true;
}

bool cConstructView::MarkBox(const GridPos& fromCell, const GridPos& toCell)
{
    if (mModel == nullptr)
        return false;
    // The corners are sorted first, so the drag may run in either direction. Corners (5, 2, 0) and
    // (3, 4, 0) become (3, 2, 0) and (5, 4, 0), nine cells in all.
    GridPos lo{std::min(fromCell.x, toCell.x), std::min(fromCell.y, toCell.y), std::min(fromCell.z, toCell.z)};
    GridPos hi{std::max(fromCell.x, toCell.x), std::max(fromCell.y, toCell.y), std::max(fromCell.z, toCell.z)};
    ClampToBounds(lo, mModel->GetBounds());
    ClampToBounds(hi, mModel->GetBounds());
    // Both ends are included, so a press without movement marks its one cell. Cells that share a
    // projection write the same mark again, which changes nothing.
    for (int32_t x = lo.x; x <= hi.x; ++x)
        for (int32_t y = lo.y; y <= hi.y; ++y)
            for (int32_t z = lo.z; z <= hi.z; ++z)
                MarkProjectedCell({x, y, z});
    return true;
}
