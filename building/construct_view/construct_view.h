#pragma once
// cConstructView: the isometric view window of a block model. It owns the
// camera of a building (the view box of the grid that is shown, the anchor
// of the grid origin on the picture, the zoom and the view mode), a block
// renderer, and hands the model's blocks to the renderer column by column.
// The conversion uses it off screen (ChangeModel with a canvas, then the
// snapshot); in the window tree it paints its own picture layer by layer.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "building/model/block_model.h"
#include "graphics/buffers/rect.h"
#include "windows/core/win.h"

class cBlockRenderer;
struct CroppedView;
class cConstructFacePainter;
class cImageLibrary;
class cKXDisplayInterface;
class cKXMessageServerInterface;

// Notifications the view sends through the message server.
inline constexpr uint32_t kMsgConstructModelChanged = 0x63CC69AC;
inline constexpr uint32_t kMsgConstructModelEdited = 0x63CC69AD;
inline constexpr uint32_t kMsgConstructZoomChanged = 0x63CC69B2;
inline constexpr uint32_t kMsgConstructCursorMoved = 0x63CC69B3;
inline constexpr uint32_t kMsgConstructViewBoxChanged = 0x63CC69B4;
inline constexpr uint32_t kMsgConstructAnchorChanged = 0x63CC69B5;
inline constexpr uint32_t kMsgConstructPicked = 0x63CC69B6;
// Commands for the editor's main window, sent by the file commands.
inline constexpr uint32_t kMsgConstructFileCommand = 0x63CC6993;
inline constexpr uint32_t kMsgConstructOpenBuilding = 0x63CC6995;
inline constexpr uint32_t kMsgConstructSaveBuildingAs = 0x63CC6996;
// Requests the view accepts.
inline constexpr uint32_t kMsgConstructCommand = 0x22CCA9D3;
inline constexpr uint32_t kMsgConstructZoomIn = 0x63CC699F;
inline constexpr uint32_t kMsgConstructZoomOut = 0x63CC69A0;
inline constexpr uint32_t kMsgConstructTurnModelNeg = 0x63CC69A1;
inline constexpr uint32_t kMsgConstructTurnModelPos = 0x63CC69A2;
inline constexpr uint32_t kMsgConstructSetViewMode = 0x63CC69A6;
inline constexpr uint32_t kMsgConstructSetTool = 0x63CC69A7;
inline constexpr uint32_t kMsgConstructSetImage = 0x63CC69A8;
inline constexpr uint32_t kMsgConstructSetBrush = 0x63CC69A9;
inline constexpr uint32_t kMsgConstructPan = 0x63CC69AB;
inline constexpr uint32_t kMsgConstructForward = 0x63CC69B7;
// The pan request's coordinates are offset by this.
inline constexpr int64_t kConstructPanOffset = 1000000;
// The hovered face's mark where a texture region cannot be laid.
inline constexpr uint32_t kConstructRegionBlockedColour = 0xFF734040;

// The first window id of each of the two attach counters.
inline constexpr uint32_t kConstructViewFirstID = 0x6104489A;
// The window id Init gives the view.
inline constexpr uint32_t kConstructViewInitID = 0xB1D0B1D0;

inline constexpr uint32_t kConstructViewModeConstruct = 0;
inline constexpr uint32_t kConstructViewModePlain = 4;
inline constexpr int32_t kConstructMaxZoom = 5;
inline constexpr int32_t kConstructLayerCount = 10;

// What the pointer is over (hover and drag codes).
inline constexpr uint16_t kFaceCodePlaneXHandle = 1;
inline constexpr uint16_t kFaceCodePlaneYHandle = 2;
inline constexpr uint16_t kFaceCodeFlatHandle = 4;
inline constexpr uint16_t kFaceCodeLeftWall = 16;
inline constexpr uint16_t kFaceCodeRightWall = 32;
inline constexpr uint16_t kFaceCodeFloor = 64;
inline constexpr uint16_t kFaceCodeModel = 0x80;

// The snapshot's result: images and placements for the zoom scales 1/16,
// 1/8, 1/4 and 1/2, in this order. The caller makes it zeroed and owns
// the images put into it (one reference each).
struct SpriteSet {
    uint32_t reserved = 0;
    cKXBuffer* images[4] = {};
    uint32_t reserved2[4] = {};
    int32_t placements[4][4] = {};
};

// One view of the snapshot between its steps: the canvas it is drawn into
// (not counted), the anchor row its sprites are placed against, and their
// 16-bit layout.
struct ViewSpriteDraw {
    cKXBuffer* canvas = nullptr;
    int32_t anchorY = 0;
    bool is565 = true;
};

// The picture under the pointer, or where a drag started.
struct ConstructHoverRecord {
    uint8_t faceIndex = 0;
    uint32_t block = 0;
    GridPos cell;
    uint16_t faceCode = 0;
};

class cConstructView : public cKXWin {
public:
    // `display` makes the pictures and answers the pixel format (the
    // display system when null).
    explicit cConstructView(cKXDisplayInterface* display = nullptr);
    cConstructView(cKXWinMgr* manager, cWQKeyboardState* keyboardState, cKXDisplayInterface* display = nullptr);

    // Window slots.
    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool Draw() override;
    bool OnMouseLeave(cKXWin* next) override { return (void)next, false; }
    bool OnNotify(uint32_t code, uintptr_t data) override;
    // The message server's registrations hold references too: when only
    // they are left, the view takes itself off and goes away, so that a view
    // dropped without Shutdown is not kept alive by its own registrations.
    uint32_t Release() override;
    ~cConstructView() override;

    // Own slots.
    virtual bool DoCommand(uint32_t code);
    virtual bool SetLinkedObject(cKXInterface* object);
    // Attaches a model for off-screen rendering into the canvas.
    virtual bool ChangeModel(cBlockModel* model, cKXBuffer* canvas);
    // Attaches a model for use on the screen.
    virtual bool SetModel(cBlockModel* model);
    virtual cBlockModel* GetModel();
    virtual void InvalidateRect(const cKXRect& rect);
    virtual void ValidateRect(const cKXRect& rect);

    // Mode, tool and brush.
    void SetViewMode(int32_t mode);
    void SetTool(int32_t code);
    void SetBrushShape(int32_t shape, int32_t rotation);
    void SetFaceImage(uint32_t id) { mFaceImage = id; }
    void SetOverlayImage(uint32_t id) { mOverlayImage = id; }
    void SelectTextureSlot(uint32_t slot, const GridPos& cell);
    void SetRendererFlag(bool on);

    // Camera.
    void SetAnchor(int32_t x, int32_t y);
    void FitGridToWindow();
    void ResetView();
    void SetCursorCell(const GridPos& cell);
    static void ClampPointToBox(GridPos& cell, const GridBox& box);
    bool ScrollBy(const GridPos& vector);
    void Rotate(int32_t direction, bool turnModel);
    bool Zoom(int32_t step);
    // The pan request (modes 1 to 4): the anchor leaves the picture's centre
    // by the offsets, each given plus kConstructPanOffset as a signed word.
    void Pan(int32_t x, int32_t y);

    // Projections of a cell onto the picture.
    cKXPoint GridToScreen(const GridPos& cell) const;
    void GridToScreenF(const GridPos& cell, float& x, float& y) const;
    cKXPoint LeftWallNear(const GridPos& cell) const;
    cKXPoint LeftWallFar(const GridPos& cell) const;
    cKXPoint RightWallNear(const GridPos& cell) const;
    cKXPoint RightWallFar(const GridPos& cell) const;
    cKXPoint FloorNear(const GridPos& cell) const;
    cKXPoint FloorFar(const GridPos& cell) const;

    // Block drawing.
    void DrawModel();
    void DrawColumn(int32_t x, int32_t y, uint32_t colour);
    // The colour the hovered face is marked with: the tool's highlight, or
    // in the texture-region mode kConstructRegionBlockedColour where no
    // region can be laid in front of the face.
    uint32_t HoveredFaceColour();

    // Painting (dirty layers, passes).
    void InvalidateLayer(int32_t n);
    void InvalidateScreenLayer(int32_t n);
    void InvalidateFaceLayers(uint32_t mask);
    void ClearDirty();
    void ResetDirty();
    void AgeDirtyRects();
    void GetScreenDirtyRect(cKXRect& out, int32_t layer) const;
    void PaintFrame();
    void BuildProjectionRecord();
    void LayoutHandles();
    uint32_t GetBlockEdgeMask(const BlockRecord& block, const GridPos& cell) const;
    void ClearProjectionMarks();

    // Attaches a model for drawing into the canvas off screen, as ChangeModel
    // does but without a window id, the message server or a notification.
    bool AttachCanvas(cBlockModel* model, cKXBuffer* canvas);

    // The snapshot. RenderViewSprites runs its three steps, which let views
    // be drawn on threads of their own: PrepareViewSprites turns the model
    // and sets up the camera and the renderer; DrawViewSprites draws into
    // the canvas, touching nothing but this view, its model, renderer and
    // canvas, and reading the textures; FinishViewSprites crops, scales and
    // packs the sprites, making their pictures through the display (which
    // any thread may do).
    bool RenderViewSprites(int32_t view, cKXBuffer* const* canvasHolder, SpriteSet* out);
    bool PrepareViewSprites(int32_t view, cKXBuffer* const* canvasHolder, ViewSpriteDraw* draw);
    bool DrawViewSprites(const ViewSpriteDraw& draw);
    bool FinishViewSprites(const ViewSpriteDraw& draw, SpriteSet* out);
    // FinishViewSprites in two steps: the crop, then the sprites in parts,
    // the last part to end putting all four into out (see
    // MakeViewSpritePart in snapshot.h); the parts of one crop may be made
    // on threads of their own.
    bool CropViewSprites(const ViewSpriteDraw& draw, CroppedView* out);
    bool MakeViewSpritePart(CroppedView& view, int32_t part, SpriteSet* out);
    void RenderPreview();

    // State, for the users of the view and its tests.
    cBlockRenderer* GetRenderer() const { return mRenderer.get(); }
    cKXBuffer* GetOwnPicture() const { return mOwnPicture; }
    cImageLibrary* GetViewImageLibrary() const { return mImageLibrary; }
    int32_t GetViewMode() const { return mViewMode; }
    int32_t GetTool() const { return mTool; }
    int32_t GetActiveTool() const { return mActiveTool; }
    int32_t GetRememberedTool(int32_t mode) const { return mRememberedTool[mode]; }
    uint32_t GetHighlightColour() const { return mHighlightColour; }
    const cKXPoint& GetAnchor() const { return mAnchor; }
    const cKXPoint& GetLeftCorner() const { return mLeftCorner; }
    const cKXPoint& GetRightCorner() const { return mRightCorner; }
    const cKXPoint& GetBottomCorner() const { return mBottomCorner; }
    const GridBox& GetViewBox() const { return mViewBox; }
    void SetViewBox(const GridBox& box) { mViewBox = box; }
    const GridPos& GetCursorCell() const { return mCursorCell; }
    int32_t GetZoom() const { return mZoom; }
    void SetZoom(int32_t zoom) { mZoom = zoom; }
    int32_t GetHomeZoom() const { return mHomeZoom; }
    int32_t GetAppliedZoom() const { return mAppliedZoom; }
    float GetScale() const { return mScale; }
    uint32_t GetTableSide() const { return mTableSide; }
    uint32_t GetTableHeight() const { return mTableHeight; }
    uint8_t* const* GetMarkTable(int32_t which) const { return mMarkTables[which]; }
    const cKXRect& GetLayerRect(int32_t n) const { return mLayerRects[n]; }
    const cKXRect& GetPictureRect() const { return mPictureRect; }
    const cKXRect& GetDirtyRect() const { return mDirtyRect; }
    uint32_t GetPictureMask(int32_t age) const { return mPictureMask[age]; }
    uint32_t GetScreenMask(int32_t age) const { return mScreenMask[age]; }
    const cKXRect& GetPictureDirtyRect(int32_t layer, int32_t age) const { return mPictureRects[layer][age]; }
    const cKXRect& GetScreenDirtyRectAt(int32_t layer, int32_t age) const { return mScreenRects[layer][age]; }
    const cKXRect& GetHandleRect(int32_t n) const { return mHandleRects[n]; }
    const std::array<int32_t, 32>& GetProjectionRecord() const { return mProjection; }
    ConstructHoverRecord& Hover() { return mHover; }
    ConstructHoverRecord& Drag() { return mDrag; }
    bool GetLeftHeld() const { return mLeftHeld != 0; }
    void SetButtonsHeld(bool left, bool right) { mLeftHeld = left, mRightHeld = right; }
    GridPos& AutoScroll() { return mAutoScroll; }
    bool IsPlotImageShown() const { return mPlotImageFlag != 0; }
    // Images the view would load from the game's resources (tests give them).
    void SetHandleImage(int32_t n, cKXBuffer* image);
    void SetPlotImage(int32_t plotClass, cKXBuffer* image);
    // The message server (the framework's when none is given).
    void SetMessageServer(cKXMessageServerInterface* server) { mServer = server; }
    // The frame clock (the multimedia timer when none is given).
    void SetClock(uint32_t (*clock)()) { mClock = clock; }
    uint32_t GetFrameTime() const { return mFrameTime; }
    uint32_t GetPreviousFrameTime() const { return mPreviousFrameTime; }
    uint32_t GetLastFrameDelta() const { return mLastDelta; }
    // Milliseconds a held drag has waited for its next repeated step and
    // auto-scroll; per view, so that two views never speed up each other's
    // drags.
    uint32_t& DragAccumulator() { return mDragAccumulator; }

private:
    void Construct();
    void SetRendererOrigin(const cKXPoint& origin);
    cKXDisplayInterface* Display() const;
    cKXMessageServerInterface* Server() const;
    void Notify(uint32_t type, uintptr_t p1 = 0, uintptr_t p2 = 0, uintptr_t p3 = 0);
    void RegisterTypes(bool all, bool on);
    // The three mark tables: allocated for side and height, freed by rows.
    void AllocateMarkTables();
    void FreeMarkTables(uint32_t side);
    // Steps 1 and 2 of both attaches; `oldSide`/`oldHeight` is the size the
    // previous model was noted with.
    void AttachModel(cBlockModel* model, uint32_t oldSide, uint32_t oldHeight);
    void LoadImages();
    // The key map of the view's commands as its accelerator table.
    void LoadAccelerators();
    void MarkHoveredBlock(const cKXPoint& p, const BlockRecord& block);
    void ReleaseImages();
    int32_t PlotClass() const;
    void UnionInto(cKXRect& into, const cKXRect& r) const;
    void InvalidateIn(uint32_t* masks, cKXRect (*rects)[3], int32_t n);
    void MakeFrameColours();
    void FillBackground(cKXBuffer* buffer, const cKXRect& r, bool& stop);

    // Passes of the painting.
    void DrawLotImage();
    void DrawVolumeEdges(bool back);
    void DrawIsoGrid();
    void DrawGuidePlanes();
    void DrawHandles();
    void DrawOutlineWalk(int32_t variant);
    void DrawPlane(int32_t which);
    void DrawPlaneEdges(int32_t which, bool back);
    void DrawGhost(const cKXPoint& at, const BlockRecord* block);
    void DrawProjectionFrame(int32_t which, bool back);
    void DrawProjectionGrid(int32_t which);
    void DrawProjectionBevel(int32_t which, bool back);
    void DrawProjectionSection(int32_t which);
    void DrawProjectionShadow(int32_t which);
    void DrawFrame();
    bool CellMarked(int32_t which, int32_t a, int32_t b) const;

    cKXDisplayInterface* mDisplay;  // not counted
    uint32_t mPictureMask[3] = {};
    uint32_t mScreenMask[3] = {};
    cKXRect mDirtyRect{-1, -1, -1, -1};
    cKXRect mLayerRects[kConstructLayerCount];
    cKXRect mScreenRects[kConstructLayerCount][3];
    cKXRect mPictureRects[kConstructLayerCount][3];
    cBlockModel* mModel = nullptr;   // one reference
    cKXBuffer* mOwnPicture = nullptr;  // one reference
    cKXRect mPictureRect{-1, -1, -1, -1};
    cImageLibrary* mImageLibrary = nullptr;
    std::unique_ptr<cBlockRenderer> mRenderer;
    cKXInterface* mLinked = nullptr;  // one reference
    int32_t mViewMode = kConstructViewModePlain;
    cKXPoint mAnchor;
    cKXPoint mSavedAnchorConstruct{0x7FFFFFFF, 0x7FFFFFFF};
    cKXPoint mSavedAnchorOther{0x7FFFFFFF, 0x7FFFFFFF};
    GridBox mViewBox;
    cKXPoint mLeftCorner, mRightCorner, mBottomCorner;
    int32_t mAppliedZoom = 0;
    float mScale = 1.0f;
    GridPos mCursorCell;
    BlockRecord mBrushBlock;
    uint32_t mHighlightColour = 0;
    GridPos mAutoScroll;
    int32_t mZoom = 0;
    int32_t mHomeZoom = 0;
    uint8_t mLeftHeld = 0, mRightHeld = 0;
    ConstructHoverRecord mHover;
    ConstructHoverRecord mDrag;
    ConstructHoverRecord mPreviousHover;
    uint32_t mFrameTime = 0, mPreviousFrameTime = 0, mLastDelta = 0;
    uint32_t mDragAccumulator = 0;
    uint32_t mTableSide = 0, mTableHeight = 0;
    uint8_t** mMarkTables[3] = {};  // left wall, right wall, floor
    int32_t mBrushShape = 0, mBrushRotation = 0;
    uint32_t mOverlayImage = 0, mFaceImage = 0;
    uint32_t mSelectedSlot = 0;
    int32_t mTool = 0, mActiveTool = 0;
    int32_t mRememberedTool[4] = {5, 9, 10, 11};
    uint32_t mBackgroundPixel = 0;
    uint32_t mFrameLight = 0, mFrameDark = 0;
    uint8_t mPlotImageFlag = 1;
    cKXBuffer* mHandleImages[4] = {};  // flat x end, flat y end, plane y, plane x
    cKXBuffer* mPlotImages[6] = {};
    cKXRect mHandleRects[4];
    uint8_t mCursorOverride = 0;
    uint32_t mIsoGridColour = 0, mVolumeColour = 0xFF505750, mEdgeColour = 0;
    std::vector<uint32_t> mColumnCursor = std::vector<uint32_t>(40 * 40);
    std::array<int32_t, 32> mProjection{};
    cKXPoint mRendererOrigin;  // as last given to the renderer
    uint32_t (*mClock)() = nullptr;
    cKXMessageServerInterface* mServer = nullptr;  // not counted
    uint32_t mRegistrations = 0;                   // types the server holds us for
    std::bitset<17> mRegistered;                   // which of them
    bool mDetaching = false;

public:
    // Editing tools (construct_view_tools.cpp). Phase 0 press, 1 drag step,
    // 2 release, 3 release with Shift.
    void ApplyTool(const ConstructHoverRecord& record, int32_t phase);
    bool MarkLine(const GridPos& from, const GridPos& to);
    bool MarkBox(const GridPos& from, const GridPos& to);
    const GridPos& GetPressCell() const { return mPressCell; }
    uint32_t GetSelectedSlot() const { return mSelectedSlot; }
    // This view's face painting; its fill queue is the view's own.
    cConstructFacePainter& FacePainter();

    // Input (construct_view_input.cpp): the picking chain, keys, buttons
    // and the wheel. A point of (-1, -1) is the last pointer position.
    void UpdateHover(cKXPoint point, ConstructHoverRecord& record);
    bool HitTestProjections(const cKXPoint& point, GridPos& cell, uint16_t& code) const;
    bool PickIsoBlock(const cKXPoint& point, ConstructHoverRecord& record);
    bool HitTestHandles(const cKXPoint& point, uint16_t& code) const;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    bool OnRightButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    bool OnRightButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    bool OnMouseWheel(int32_t x, int32_t y, uint32_t flags, int32_t amount) override;
    const cKXPoint& GetLastPointer() const { return mLastPointer; }
    // The Shift-drag line lock: -1 off, 0 armed, 1/2/3 locked to x/y/z.
    int32_t GetAxisLock() const { return mAxisLock; }
    const GridPos& GetLineAnchor() const { return mLineAnchor; }
    // The cursor id the view last asked the cursor manager for.
    uint32_t GetCursorID() const { return mCursorID; }
    BlockRecord& BrushBlock() { return mBrushBlock; }

private:
    BlockRecord MakeBrushBlock() const;
    void MarkProjectedCell(const GridPos& cell);
    void NotifyEdited();
    GridPos mPressCell;  // where the active drag was pressed, per view
    bool ButtonDown(bool left, int32_t x, int32_t y, uint32_t flags);
    void ApplyToolModifiers(uint32_t flags);
    void ReleaseOnProjection(const ConstructHoverRecord& record, int32_t phase);
    cKXPoint mLastPointer{0, 0};   // per view: two views never mix their pointers
    cKXPoint mPressPoint{0, 0};
    cKXPoint mReleasePoint{0, 0};
    // Set while the right button holds the erase (or, with Control, pick)
    // variant of the tool; mArmedTool is the active tool it chose.
    bool mEraseArmed = false;
    int32_t mArmedTool = 0;
    // Shift-drags along one axis, per view like the rest of the drag state.
    int32_t mAxisLock = -1;
    GridPos mLineAnchor;
    // The pointer of the last move in 24.8 fixed point, and the cell the
    // last projection walk stopped on.
    cKXPoint mPreviousFixed{0, 0};
    GridPos mWalkCell;
    uint32_t mCursorID = 0;
    // Notes the id and sets the cursor found for it (SetTool only while visible).
    void SetWindowCursor(uint32_t id, bool onlyVisible);
    // The drag steps of one mouse move.
    struct DragWalk;
    void WalkFacePaint(const cKXPoint& current);
    void WalkProjection(const cKXPoint& current);
    void DragHandle(int32_t x, int32_t y);
    // The drag part of a mouse move to (x, y), by the drag record's code.
    void DragStep(int32_t x, int32_t y);
    // The paint loop's repeat of the drag step while the pointer is held still.
    void RepeatDragStep();
    void InvalidateHoverChanges();
    std::shared_ptr<cConstructFacePainter> mFacePainter;
};
