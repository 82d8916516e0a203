#pragma once
// cBuildingPreviewWindow: the 171 x 171 miniature of the construct view's
// whole building. It renders the block model with a renderer of its own
// into a tall off-screen buffer, crops and scales the building into a
// composite picture and keeps a clean copy of it, so that the overlay (the
// view box outline in block mode, the visible rectangle in the map modes)
// can be redrawn cheaply whenever the construct view moves. A click in a
// map mode asks the construct view to scroll there.
//
// The preview page handler writes the view fields from the construct
// view's broadcasts; the window does not listen to the message server.

#include <cstdint>
#include <memory>

#include "building/model/block_model.h"
#include "graphics/buffers/raster.h"
#include "graphics/buffers/rect.h"
#include "windows/core/win.h"

class cBlockRenderer;
class cKXBuffer;

inline constexpr int32_t kPreviewSide = 171;
inline constexpr int32_t kPreviewRenderHeight = 684;
// Background picture of the preview in the construct image group.
inline constexpr uint32_t kPreviewBackgroundInstance = 0xB0;

// Redraw flag bits.
inline constexpr uint32_t kPreviewRerender = 1;
inline constexpr uint32_t kPreviewOverlay = 2;
inline constexpr uint32_t kPreviewPresent = 4;

class cBuildingPreviewWindow : public cKXWin {
public:
    cBuildingPreviewWindow();
    ~cBuildingPreviewWindow() override;

    bool Init() override;
    bool Shutdown() override;
    bool Draw() override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseWheel(int32_t x, int32_t y, uint32_t buttons, int32_t amount) override
    {
        return cKXWin::OnMouseWheel(x, y, buttons, amount);
    }
    bool OnMouseLeave(cKXWin* next) override;

    // The window's own slot: marks stages pending and invalidates.
    virtual void Redraw(uint32_t bits);

    // Holds the model (null is ignored) and sets the renderer up for its
    // lot size class; a full re-render follows.
    void SetModel(cBlockModel* model);

    // Grid point to render-buffer pixel.
    cKXPoint GridToScreen(int32_t x, int32_t y, int32_t z) const;

    // The view fields the page handler writes from the construct view.
    GridBox mViewBox;
    GridPos mSlicePoint;
    cKXRect mViewRect;
    cKXPoint mViewPoint;
    uint8_t mMode = 0;
    uint8_t mZoomLevel = 2;

    // For the page handler and tests.
    cBlockModel* GetModel() const { return mModel; }
    uint32_t GetRedrawFlags() const { return mRedrawFlags; }
    float GetCompositeScale() const { return mCompositeScale; }
    int32_t GetZoomShift() const { return mZoomShift; }
    int32_t GetLift() const { return mLift; }
    const cKXRect& GetSourceRect() const { return mSourceRect; }
    const cKXRect& GetDestinationRect() const { return mDestination; }
    const cKXRect& GetHotRect() const { return mHotRect; }
    cKXPoint GetAnchor() const { return {mAnchorX, mAnchorY}; }
    cKXBuffer* GetComposite() const { return mComposite; }
    cKXBuffer* GetCleanComposite() const { return mCleanComposite; }
    cKXBuffer* GetRenderBuffer() const { return mRenderBuffer; }
    cBlockRenderer* GetRenderer() const { return mRenderer.get(); }
    uint32_t GetOutlineColour() const { return mOutlineColour; }
    uint32_t GetShadowColour() const { return mShadowColour; }

private:
    void Rerender();
    void RenderModel();
    void DrawOverlay();
    void DrawViewBoxOutline();
    void DrawViewRectangle();
    bool InHotRect(int32_t x, int32_t y) const;
    void ClampViewBox();

    cBlockModel* mModel = nullptr;  // one reference
    std::unique_ptr<cBlockRenderer> mRenderer;
    uint32_t mRendererMode = 0;
    cKXBuffer* mBackground = nullptr;
    cKXBuffer* mComposite = nullptr;
    cKXBuffer* mCleanComposite = nullptr;
    cKXBuffer* mRenderBuffer = nullptr;
    int32_t mOriginX = 0, mOriginY = 0;
    int32_t mZoomShift = 1;
    float mRendererScale = 2.0f;
    GridBox mModelBounds;
    uint32_t mRedrawFlags = kPreviewOverlay;
    uint32_t mDragFlags = 0;
    float mCompositeScale = 1.0f;
    int32_t mAnchorX = 0, mAnchorY = 0;
    cKXRect mDestination;
    cKXRect mHotRect;
    cKXRect mSourceRect;
    cKXPoint mPress;
    cKXPoint mDragOffset;
    int32_t mLift = 0;
    uint32_t mColourKey = 0;
    uint32_t mShadowColour = 0;
    uint32_t mOutlineColour = 0;
};
