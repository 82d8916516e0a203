#pragma once
// cRenderContext: what rendering one building's four views into sprites
// needs: the model, the construct view that draws it, and a 32-bit canvas
// sized by the building's plot size class. The snapshot itself is the
// view's RenderViewSprites; the context prepares its inputs and puts its
// results into the order the plug-in writer uses.

#include <cstddef>
#include <cstdint>

#include "building/conversion/converter_core.h"

class cBlockModel;
class cConstructView;
class cImageLibrary;
class cKXBuffer;
class cKXDisplayInterface;
class cKXDisplaySystem;

// Canvas of plot size class 1 to 5 (width x height).
struct RenderCanvasSize {
    uint32_t width;
    uint32_t height;
};
inline constexpr RenderCanvasSize kRenderCanvasSizes[5] = {
    {128, 512}, {256, 1024}, {384, 1792}, {512, 1792}, {640, 1792},
};

// The four 16-bit sprites of one view, for the zoom scales 1/2, 1/4, 1/8
// and 1/16 in this order, each with {0, y offset, width, height - y offset}.
struct ViewSpriteResult {
    ViewSpriteResult() = default;
    ViewSpriteResult(const ViewSpriteResult&) = delete;
    ViewSpriteResult& operator=(const ViewSpriteResult&) = delete;
    // Releases the images it holds.
    ~ViewSpriteResult();
    void Reset();
    // Every image present.
    bool IsComplete() const;

    uint32_t reserved = 0;
    cKXBuffer* images[4] = {};  // one reference each
    uint32_t reserved2[4] = {};
    int32_t placements[4][4] = {};
};

// The canvases of a context, its own and those of the views drawn beside
// it, kept from one use to the next while their size stays: fresh memory
// for them can cost more than the drawing. Made and released on the
// calling thread.
class cSideCanvases {
public:
    cSideCanvases() = default;
    cSideCanvases(const cSideCanvases&) = delete;
    cSideCanvases& operator=(const cSideCanvases&) = delete;
    ~cSideCanvases() { Release(); }

    static constexpr uint32_t kCount = 3;
    // kCount 32-bit canvases of the size, made through display when none of
    // that size are kept; false when one cannot be made.
    bool Get(cKXDisplayInterface* display, uint32_t width, uint32_t height, cKXBuffer* (&out)[kCount]);
    // The context's own 32-bit canvas of the size, kept the same way, with
    // a reference for the caller; null when it cannot be made.
    cKXBuffer* GetOwn(cKXDisplayInterface* display, uint32_t width, uint32_t height);
    void Release();

private:
    cKXBuffer* mCanvases[kCount + 1] = {};  // one reference each; the own one last
};

class cRenderContext {
public:
    // display makes the canvas; null is the framework's display system.
    explicit cRenderContext(cKXDisplaySystem* display = nullptr);
    ~cRenderContext();
    cRenderContext(const cRenderContext&) = delete;
    cRenderContext& operator=(const cRenderContext&) = delete;

    // Kept, not counted.
    void SetOwner(cImageLibrary* owner) { mOwner = owner; }
    cImageLibrary* GetOwner() const { return mOwner; }
    // Holds the view (null allowed), releasing the one held before.
    void SetView(cConstructView* view);
    // Holds the model and gives it and a canvas of its class to the view;
    // false without a view, a model or a canvas (the view is then left as
    // it was).
    bool SetModel(cBlockModel* model);
    // Makes the canvas of a plot size class; the same class keeps the
    // canvas, class 0 keeps whatever is held.
    bool SetCanvasClass(uint32_t plotClass);
    // Renders view 0 to 3 into out. False when the view did not render or
    // left any image out.
    bool RenderView(uint32_t view, ViewSpriteResult* out);
    // Renders views 0 to 3 into out[0] to out[3], as RenderView for each in
    // turn would. Drawing on threads, one a view, views 0 to 2 are each drawn
    // by a construct view of their own into a canvas of their own, from a
    // copy of the model turned as the serial order turns it, and the held
    // view draws view 3; the calling thread prepares them, each thread
    // crops its view, and the four scales of every view are made by
    // whichever thread is free. The sprites are the same bytes. False when
    // a view failed; a view that could not be made whole hands out nothing.
    bool RenderViews(ViewSpriteResult* out);
    // Whether RenderViews draws on threads (on where there is more than one
    // core); the calling thread waits for them.
    void SetDrawOnThreads(bool on) { mDrawOnThreads = on; }
    bool GetDrawOnThreads() const { return mDrawOnThreads; }
    static bool DrawOnThreadsByDefault();
    // Where the canvases of the views drawn beside come from, and the
    // context's own canvas when it is made after this call (not counted;
    // null: canvases of the context's own, kept while it lives).
    void SetSideCanvases(cSideCanvases* canvases) { mSideCanvases = canvases; }
    // Drops view, model and canvas; the owner stays.
    bool Clear();

    cBlockModel* GetModel() const { return mModel; }
    cConstructView* GetView() const { return mView; }
    uint32_t GetCanvasClass() const { return mCanvasClass; }
    cKXBuffer* GetCanvas() const { return mCanvas; }

private:
    bool RenderViewsInTurn(ViewSpriteResult* out);
    bool RenderViewsOnThreads(ViewSpriteResult* out);

    cImageLibrary* mOwner = nullptr;
    cBlockModel* mModel = nullptr;    // one reference
    cConstructView* mView = nullptr;  // one reference
    uint32_t mCanvasClass = 0;
    cKXBuffer* mCanvas = nullptr;     // one reference
    cKXDisplaySystem* mDisplay;       // not counted
    bool mDrawOnThreads;
    cSideCanvases mOwnSideCanvases;
    cSideCanvases* mSideCanvases = nullptr;  // not counted
};

// The plug-in writer's renderer: a new construct view and a render context
// for each conversion.
class cRenderContextSpriteRenderer : public cPluginSpriteRenderer {
public:
    bool RenderViews(cConversionComponent* component, cBlockModel* model, ViewSpriteResult* views) override;
    // As the render context's (on where there is more than one core). The
    // canvases are the component's, kept for the next conversion.
    void SetDrawOnThreads(bool on) { mDrawOnThreads = on; }

private:
    bool mDrawOnThreads = cRenderContext::DrawOnThreadsByDefault();
};

// The one the converter core uses unless it is given another.
cPluginSpriteRenderer* DefaultPluginSpriteRenderer();

// Sets the allocator up for a process that converts, before it starts any
// thread: the views' threads share one arena (arenas of their own each
// keep what their thread freed), and pictures come from the heap and go
// back to it rather than to the system, so that the next conversion finds
// their memory resident instead of paying its page faults again.
void SetUpAllocatorForConversions();

// Fills the heap once, on a thread of low priority, with as much memory as
// converting a building of the largest class takes from it, touched and
// given back: the heap keeps it (see above), so that the first conversion
// does not pay the page faults of its fresh memory; the kept block of the
// largest tables (foundation/runtime/large_table_block.h) is made below it
// and touched first. Call once after SetUpAllocatorForConversions.
// WaitForConversionHeap waits for it to be done (at once when it never
// started); StopConversionHeapWarmUp, called before a conversion so that it
// never holds its memory beside the warm-up's, stops it where it is and
// waits for that. ConversionHeapWarmUpRunning: started and neither done nor
// stopped.
void WarmConversionHeap();
void WaitForConversionHeap();
void StopConversionHeapWarmUp();
bool ConversionHeapWarmUpRunning();
// The heap bytes WarmConversionHeap touches: the four canvases of the
// largest class (17.5 MiB), kept from one conversion to the next, and what
// a conversion makes and frees beside them while its views draw (the
// crops, the views' copies of the model, the sprites: about 10 MiB for a
// dense building of that class), with room for the heap's own splits.
inline constexpr size_t kConversionHeapBytes = size_t{30} << 20;
