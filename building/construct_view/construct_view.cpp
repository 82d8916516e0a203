/*
 * Runs the editing window of a building: messages, commands and notifications become changes of
 * mode, tool, zoom, view box and cursor cell, and the model's columns are drawn through the
 * renderer. SetModel sets up a view on the screen with a picture of its own, ChangeModel one that
 * renders into a canvas it is given. Mode 0 shows the model with two wall projections and a floor
 * plan, and the other modes show the model alone and pan it. The camera is shared state: SetAnchor
 * places the three projection corners, then FitGridToWindow derives the scale, view box and slice
 * tables from them, so the anchor has to come first. The projection functions read what that last
 * fit left behind.
 */
#include "building/construct_view/construct_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "building/render/block_renderer.h"
#include "building/render/colour_settings.h"
#include "building/construct_view/construct_view_face_paint.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/display/display_system.h"
#include "platform/threads/threads.h"
#include "resources/kinds/keymap_resource.h"
#include "resources/kinds/orb_buffer.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "windows/core/accel_table.h"
#include "windows/core/cursor_mgr.h"

namespace {

// The message types the view takes on the screen (requests and the
// notifications it also hears), and the one the off-screen view takes.
constexpr uint32_t kScreenTypes[17] = {
    kMsgConstructCommand,      kMsgConstructZoomIn,       kMsgConstructZoomOut,     kMsgConstructTurnModelNeg,
    kMsgConstructTurnModelPos, kMsgConstructSetTool,      kMsgConstructSetImage,    kMsgConstructSetBrush,
    kMsgConstructPan,          kMsgConstructTurnViewNeg,  kMsgConstructTurnViewPos, kMsgConstructForward,
    kMsgConstructModelChanged, kMsgConstructModelEdited,  0x63CC69AE,               0x63CC69AF,
    kMsgConstructViewBoxChanged,
};

// Margins of the guide projections by plot class and zoom on the two
// screen sizes the editor knows; row and column 0 are never used.
constexpr int32_t kMargin800[6][6] = {
    {-1, -1, -1, -1, -1, -1}, {-1, 20, 20, 20, 20, 20}, {-1, 20, 20, 20, 20, 20},
    {-1, 20, 20, 20, 20, 20}, {-1, 20, 20, 20, 20, 20}, {-1, 20, 20, 20, 20, 20},
};
// Differs from the smaller screen's table only in columns 2 to 5, where the margin is 28 instead
// of 20; zoom 1 keeps 20.
constexpr int32_t kMargin1024[6][6] = {
    {-1, -1, -1, -1, -1, -1}, {-1, 20, 28, 28, 28, 28}, {-1, 20, 28, 28, 28, 28},
    {-1, 20, 28, 28, 28, 28}, {-1, 20, 28, 28, 28, 28}, {-1, 20, 28, 28, 28, 28},
};

// Indexed by tool code, 0 to 21; a 0 means the tool has no cursor of its own. SetTool checks the
// range before it indexes.
constexpr uint32_t kToolCursor[22] = {
    0,          0,          0,          0x237A84E9, 0xA37A855B, 0x237A8577, 0x237A8578, 0x237A8579,
    0x237A856B, 0xC37A856F, 0x237A857A, 0x0485D108, 0,          0,          0,          0,
    0,          0,          0,          0x637A8564, 0,          0,
};
// Used for tool 3, and for tools 5 to 8, 10 and 11 while mRightHeld is set.
constexpr uint32_t kEraseHighlight = 0xFFF7574D;
constexpr uint32_t kOverrideCursor = 0x637A8564;

// Handle images (plane y, plane x, the two flat-plane ends) and plot images
// live in one resource group.
constexpr uint32_t kImageGroup = 0xC41602B3;

// Ids are handed out per attachment, not per view: each SetModel call takes the next of the first
// counter and each ChangeModel call the next of the second, even when the attachment then fails.
uint32_t gScreenCounter = kConstructViewFirstID;
uint32_t gCanvasCounter = kConstructViewFirstID;

// lround takes halves away from zero, so a picture 801 wide has its middle at 401 and -2.5 becomes
// -3.
int32_t RoundHalf(double v)
{
    return static_cast<int32_t>(std::lround(v));
}

}  // namespace

// For a view made without a window manager. A null display is allowed: Display() then falls back
// to the system's.
cConstructView::cConstructView(cKXDisplayInterface* display) : mDisplay(display)
{
    Construct();
}

cConstructView::cConstructView(cKXWinMgr* manager, cWQKeyboardState* keyboardState, cKXDisplayInterface* display)
    : cKXWin(manager, keyboardState), mDisplay(display)
{
    Construct();
}

// The setup both constructors share. It needs neither a model nor a renderer; those come with
// SetModel or AttachCanvas. Of the colours read here, the highlight is chosen again by SetTool.
void cConstructView::Construct()
{
    mHighlightColour = GetColourSetting(ColourSetting::ConstructSelectedBlock);
    mIsoGridColour = GetColourSetting(ColourSetting::ConstructIsoGrid);
    mEdgeColour = GetColourSetting(ColourSetting::ConstructIsoVolumeEdge);
    mBackgroundPixel = GetBackgroundPixel();
    mBrushBlock.Init();
    for (cKXRect& r : mLayerRects)
        r = {-1, -1, -1, -1};
    for (cKXRect& r : mHandleRects)
        r = {-1, -1, -1, -1};
    mDirtyRect = {0, 0, 0, 0};
    ResetDirty();
    for (int32_t n = 0; n < kConstructLayerCount; ++n)
        for (cKXRect& r : mScreenRects[n])
            r = {-1, -1, -1, -1};
    ValidateRect(mDirtyRect);
}

// A virtual call in a destructor reaches this class's own Shutdown, even for a derived object.
// Shutdown clears each pointer it releases, so an earlier call by the owner does no harm.
cConstructView::~cConstructView()
{
    Shutdown();
}

// The origin is remembered even while there is no renderer, but a renderer made later does not
// fetch it. SetModel and AttachCanvas therefore make the renderer before they call this.
void cConstructView::SetRendererOrigin(const cKXPoint& origin)
{
    mRendererOrigin = origin;
    if (mRenderer)
        mRenderer->SetOrigin(origin);
}

// May still be null when there is neither an own display nor a system one; callers check.
cKXDisplayInterface* cConstructView::Display() const
{
    return mDisplay != nullptr ? mDisplay : KXGetDisplaySystem();
}

cKXMessageServerInterface* cConstructView::Server() const
{
    return mServer != nullptr ? mServer : KXGetMessageServer();
}

// Addresses of members such as mAnchor and mViewBox travel as plain numbers. A receiver sees the
// value the member has when it looks, not when the message was posted, and may look only while the
// view lives. Without a server the message is dropped.
void cConstructView::Notify(uint32_t type, uintptr_t p1, uintptr_t p2, uintptr_t p3)
{
    if (cKXMessageServerInterface* server = Server())
        server->QueueMessage(cKXMessage{type, p1, p2, p3}, false);
}

// Switching on with all set takes the seventeen screen types, without it just
// kMsgConstructForward. Switching off ignores all and takes the view off every type.
// mRegistrations must stay equal to the references the server holds, because Release compares its
// count with it.
void cConstructView::RegisterTypes(bool all, bool on)
{
    cKXMessageServerInterface* server = Server();
    if (server == nullptr)
        return;
    for (size_t i = 0; i < std::size(kScreenTypes); ++i) {
        const uint32_t type = kScreenTypes[i];
        if (!on) {
            // Asked for every type, registered or not; the bookkeeping is cleared after the loop.
            server->RemoveTarget(this, type);
            continue;
        }
        // Each type once: a second registration would hold a second reference.
        if (mRegistered[i] || (!all && type != kMsgConstructForward))
            continue;
        server->AddTarget(this, type);
        mRegistered[i] = true;
        ++mRegistrations;
    }
    if (!on) {
        mRegistered.reset();
        mRegistrations = 0;
    }
}

// The server's registrations hold references, so the count alone would never reach zero. When the
// references left are exactly the registrations, nobody else holds the view and it takes itself
// off the server. With 17 registrations and one owner the count is 18; the owner's release leaves
// 17, which starts the detaching.
uint32_t cConstructView::Release()
{
    const uint32_t count = cKXWin::Release();
    if (count == 0 || mDetaching || mRegistrations == 0 || count != mRegistrations)
        return count;
    // Each removal below releases the view again, and mRegistrations is reset only after the loop.
    // The flag keeps those nested calls from starting a second detaching.
    mDetaching = true;
    // Keeps the object alive while the server drops its references; otherwise the last removal
    // would destroy it in the middle of RegisterTypes.
    AddRef();
    RegisterTypes(true, false);
    // Gives back the reference taken above. The object may be gone afterwards, so no member may be
    // touched after this call.
    return cKXWin::Release();
}

// --- Model attachment ------------------------------------------------------

void cConstructView::AllocateMarkTables()
{
    // The first two tables have a cell per level in each row, the third a cell per grid column.
    // ClearProjectionMarks repeats these lengths, so both places must change together.
    const uint32_t rowLength[3] = {mTableHeight, mTableHeight, mTableSide};
    // Tables that already exist are kept with their marks; only empty slots are filled. A side of
    // 0 makes no tables.
    for (int32_t t = 0; t < 3; ++t) {
        if (mMarkTables[t] != nullptr || mTableSide == 0)
            continue;
        mMarkTables[t] = new uint8_t*[mTableSide];
        // The trailing parentheses zero the cells, so a new table starts unmarked. A height of 0
        // still gives one byte per row.
        for (uint32_t row = 0; row < mTableSide; ++row)
            mMarkTables[t][row] = new uint8_t[std::max<uint32_t>(rowLength[t], 1)]();
    }
}

// side must be the number of rows the tables were made with: a smaller one leaks rows, a larger
// one deletes pointers that were never there. The tables become null, which lets
// AllocateMarkTables make them again.
void cConstructView::FreeMarkTables(uint32_t side)
{
    for (uint8_t**& table : mMarkTables) {
        if (table == nullptr)
            continue;
        for (uint32_t row = 0; row < side; ++row)
            delete[] table[row];
        delete[] table;
        table = nullptr;
    }
}

void cConstructView::ClearProjectionMarks()
{
    // The lengths have to match those in AllocateMarkTables, or the fill runs past the end of a
    // row.
    const uint32_t rowLength[3] = {mTableHeight, mTableHeight, mTableSide};
    for (int32_t t = 0; t < 3; ++t) {
        if (mMarkTables[t] == nullptr)
            continue;
        for (uint32_t row = 0; row < mTableSide; ++row)
            std::fill_n(mMarkTables[t][row], rowLength[t], uint8_t{0});
    }
}

void cConstructView::AttachModel(cBlockModel* model, uint32_t oldSide, uint32_t oldHeight)
{
    // The new reference is taken before the old one is given up. When the same model is attached
    // again and the view holds its last reference, the other order would destroy it.
    if (model != nullptr)
        model->AddRef();
    if (mModel != nullptr)
        mModel->Release();
    // No model counts as size 0 by 0, so detaching a model that had a size also frees the tables.
    const uint32_t newSide = model != nullptr ? model->GetGridSide() : 0;
    const uint32_t newHeight = model != nullptr ? model->GetHeightLimit() : 0;
    // The rows are counted with the side the tables were made with, which
    // a model resized since then no longer tells.
    if (newSide != oldSide || newHeight != oldHeight)
        FreeMarkTables(mTableSide);
    mModel = model;
    if (model != nullptr) {
        mTableSide = newSide;
        mTableHeight = newHeight;
        AllocateMarkTables();
    } else {
        mTableSide = mTableHeight = 0;
    }
}

// Attaches a model to a view on the screen: makes the renderer and the view's own picture if
// needed, resets the camera, registers for all types and applies the current mode. It returns
// false when there is no display, the draw area is empty or the buffer fails. The model is
// attached by then, but the view is not yet registered for messages.
bool cConstructView::SetModel(cBlockModel* model)
{
    uint32_t oldSide = 0, oldHeight = 0;
    if (mModel != nullptr) {
        oldSide = mModel->GetGridSide();
        oldHeight = mModel->GetHeightLimit();
    }
    AttachModel(model, oldSide, oldHeight);
    SetID(gScreenCounter++);
    SetFlag(kKXWinFlagZOrder, false);
    Show();
    if (mModel != nullptr) {
        mModel->BuildShapeFaceMasks();
        ClearProjectionMarks();
    }
    if (!mRenderer)
        mRenderer = std::make_unique<cBlockRenderer>();
    if (mImageLibrary == nullptr)
        mImageLibrary = ::GetImageLibrary();
    // Layer 0 takes the draw area in its own coordinates, while mPictureRect is the same area
    // moved to start at 0, 0.
    const cKXRect draw = GetDrawRectRef();
    mLayerRects[0] = draw;
    mPictureRect = {0, 0, draw.Width(), draw.Height()};
    // The picture is made once; a later call with another model draws into the same one.
    if (mOwnPicture == nullptr) {
        cKXDisplayInterface* display = Display();
        cKXBuffer* picture = nullptr;
        cKXPixelFormat format;
        if (display == nullptr || draw.Width() <= 0 || draw.Height() <= 0 || !display->CreateBuffer(&picture))
            return false;
        display->GetPixelFormat(&format);
        // CreateBuffer handed over a reference, which must go back when Init fails. mOwnPicture
        // stays null, so the next call tries again.
        if (!picture->Init(draw.Width(), draw.Height(), format, nullptr, 0, 1, 0)) {
            picture->Release();
            return false;
        }
        mOwnPicture = picture;
        if (mOwnPicture->Lock(kKXLockColorFill)) {
            mOwnPicture->ClearToColor(mBackgroundPixel, nullptr);
            mOwnPicture->Unlock(kKXLockColorFill);
        }
    }
    // The origin is the middle of the picture: 800 by 600 gives 400, 300. AttachCanvas puts its
    // origin lower.
    SetRendererOrigin({RoundHalf(mPictureRect.right * 0.5), RoundHalf(mPictureRect.bottom * 0.5)});
    mRenderer->SetRenderTarget(mOwnPicture);
    if (mModel != nullptr) {
        // GetTextureTable adds a reference, and the renderer keeps the pointer without counting
        // it. The reference can go back at once because the model holds its own, so the renderer
        // may use the table only as long as the model lives.
        cTextureTable* table = nullptr;
        mModel->GetTextureTable(&table);
        mRenderer->SetTextureTable(table);
        if (table != nullptr)
            table->Release();
    }
    // Sets the zoom and view box from the new model before SetViewMode below fits the grid again
    // with them.
    ResetView();
    mHover = {};
    RegisterTypes(true, true);
    // Entering the current mode again is not idle: it picks the mode's remembered tool, recomputes
    // the camera and tells the listeners.
    SetViewMode(mViewMode);
    InvalidateLayer(0);
    Notify(kMsgConstructModelChanged);
    return true;
}

// The counterpart of SetModel for a canvas owned elsewhere. The view registers only for
// kMsgConstructForward, through which notifications and keys reach it. A null canvas makes it
// fail, with the model already attached.
bool cConstructView::ChangeModel(cBlockModel* model, cKXBuffer* canvas)
{
    SetID(gCanvasCounter++);
    if (!AttachCanvas(model, canvas))
        return false;
    RegisterTypes(false, true);
    Notify(kMsgConstructModelChanged);
    return true;
}

bool cConstructView::AttachCanvas(cBlockModel* model, cKXBuffer* canvas)
{
    AttachModel(model, mTableSide, mTableHeight);
    SetFlag(kKXWinFlagZOrder, false);
    if (mModel != nullptr)
        mModel->BuildShapeFaceMasks();
    // A canvas view starts from fixed choices: the cube unrotated, tool 5 and slot 0 for face,
    // overlay and region.
    SetBrushShape(0, 0);
    SetTool(5);
    SetFaceImage(0);
    SetOverlayImage(0);
    SelectTextureSlot(0, GridPos{});
    ClearProjectionMarks();
    if (!mRenderer)
        mRenderer = std::make_unique<cBlockRenderer>();
    // Without a canvas there is nothing to render into.
    if (canvas == nullptr)
        return false;
    const int32_t w = static_cast<int32_t>(canvas->GetWidth()), h = static_cast<int32_t>(canvas->GetHeight());
    mLayerRects[0] = {0, 0, w, h};
    // The origin lies at three quarters of the height, 450 on a canvas 600 high. Higher levels are
    // drawn further up, so the building needs more room above its base than below.
    const cKXPoint origin{RoundHalf(w * 0.5), RoundHalf(h * 0.75)};
    SetRendererOrigin(origin);
    mRenderer->SetRenderTarget(canvas);
    if (mModel != nullptr) {
        cTextureTable* table = nullptr;
        mModel->GetTextureTable(&table);
        mRenderer->SetTextureTable(table);
        if (table != nullptr)
            table->Release();
    }
    mHover = {};
    // Must come before FitGridToWindow, which reads the corners this sets.
    SetAnchor(origin.x, origin.y);
    FitGridToWindow();
    InvalidateLayer(0);
    return true;
}

cBlockModel* cConstructView::GetModel()
{
    return mModel;
}

// Takes a reference to the new object before dropping the old one, so passing the same object
// again is harmless. Null clears the link, and Shutdown releases what is left.
bool cConstructView::SetLinkedObject(cKXInterface* object)
{
    if (object != nullptr)
        object->AddRef();
    if (mLinked != nullptr)
        mLinked->Release();
    mLinked = object;
    return true;
}

// --- Window slots ------------------------------------------------------------

void cConstructView::LoadImages()
{
    const cKXPixelFormat format(kKXPixelFormat565, 16);
    // A slot that already holds an image is skipped, so images given through SetHandleImage or
    // SetPlotImage before Init are not replaced. A resource that fails to load leaves its slot
    // null.
    auto load = [&](cKXBuffer*& slot, uint32_t instance) {
        if (slot != nullptr)
            return;
        cORBBuffer image(instance, kImageGroup, 0, &format);
        if (!image.IsValid())
            return;
        slot = image.GetBuffer();
        // The slot needs its own reference, because the local image object ends with this call.
        slot->AddRef();
        // Magenta marks the transparent pixels. In the 565 format requested above it is 0xF81F,
        // full red and blue without green.
        slot->SetColorKey(slot->RGBToPixel(255, 0, 255));
    };
    load(mHandleImages[2], 0xC5);
    load(mHandleImages[3], 0xC4);
    load(mHandleImages[0], 0xC6);
    load(mHandleImages[1], 0xC7);
    load(mPlotImages[1], 0xC1);
    load(mPlotImages[2], 0xC2);
    // Plot classes 3 to 5 show the same image, yet each slot has its own reference, so
    // ReleaseImages can treat the slots alike.
    for (int32_t c = 3; c <= 5; ++c)
        load(mPlotImages[c], 0xC3);
}

// Each slot is set to null before its image is released, so a second call finds nothing to do.
void cConstructView::ReleaseImages()
{
    for (cKXBuffer*& image : mHandleImages)
        if (image != nullptr)
            std::exchange(image, nullptr)->Release();
    for (cKXBuffer*& image : mPlotImages)
        if (image != nullptr)
            std::exchange(image, nullptr)->Release();
}

// Takes a reference of its own; null empties the slot, and a number outside 0 to 3 is ignored.
void cConstructView::SetHandleImage(int32_t n, cKXBuffer* image)
{
    if (n < 0 || n >= 4)
        return;
    if (image != nullptr)
        image->AddRef();
    if (mHandleImages[n] != nullptr)
        mHandleImages[n]->Release();
    mHandleImages[n] = image;
}

// Plot classes count from 1, so slot 0 is refused like any number above 5.
void cConstructView::SetPlotImage(int32_t plotClass, cKXBuffer* image)
{
    if (plotClass < 1 || plotClass > 5)
        return;
    if (image != nullptr)
        image->AddRef();
    if (mPlotImages[plotClass] != nullptr)
        mPlotImages[plotClass]->Release();
    mPlotImages[plotClass] = image;
}

// When the key map or the table is not to be had, the view goes on without accelerators. The
// references taken here go back on each path, whether or not the table was attached.
void cConstructView::LoadAccelerators()
{
    cKXResourceManagerInterface* resources = GetResourceManager();
    if (resources == nullptr)
        return;
    const cKXResKey key{kKXResTypeKeyMap, kKXAccelKeyMapGroup, kKXAccelKeyMapInstance};
    cKXKeyMap* keyMap = nullptr;
    if (!resources->GetResource(&key, kKXIIDKeyMap, reinterpret_cast<void**>(&keyMap)) || keyMap == nullptr)
        return;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    cKXAccelTable* table = nullptr;
    if (library != nullptr &&
        library->GetClassObject(kKXCLSIDAccelTable, kKXIIDAccelTable, reinterpret_cast<void**>(&table)) &&
        table != nullptr) {
        // Only a table that took the map is attached.
        if (table->LoadKeyMap(keyMap))
            SetAccelerators(table);
        table->Release();
    }
    keyMap->Release();
}

// A second call on a created window does nothing and reports success. The id set here lasts until
// SetModel or ChangeModel hands out the next one.
bool cConstructView::Init()
{
    if (IsCreated())
        return true;
    SetID(kConstructViewInitID);
    if (mImageLibrary == nullptr)
        mImageLibrary = ::GetImageLibrary();
    // Runs before the base class creates the window and fills only slots that are still empty.
    LoadImages();
    SetFlag(kKXWinFlagZOrder, false);
    ResetDirty();
    LoadAccelerators();
    return cKXWin::Init();
}

// Gives up what the view holds, in an order that matters: the renderer goes before the model,
// because it points at the model's texture table without a reference to it.
bool cConstructView::Shutdown()
{
    if (IsCreated())
        cKXWin::Shutdown();
    if (mRenderer) {
        // The renderer's destructor releases nothing, so the target has to be taken away first to
        // free the device and the reference to the picture.
        mRenderer->SetRenderTarget(nullptr);
        mRenderer.reset();
    }
    if (mLinked != nullptr)
        std::exchange(mLinked, nullptr)->Release();
    if (mOwnPicture != nullptr)
        std::exchange(mOwnPicture, nullptr)->Release();
    if (mModel != nullptr)
        std::exchange(mModel, nullptr)->Release();
    // Needs the side before the next line sets it to 0; with 0 the rows would leak.
    FreeMarkTables(mTableSide);
    mTableSide = mTableHeight = 0;
    ReleaseImages();
    RegisterTypes(true, false);
    return true;
}

// A new size moves the anchor to the middle of the window and then fits the grid around it. Both
// happen even when the base class reports failure, whose result is passed on.
bool cConstructView::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const bool ok = cKXWin::SetArea(left, top, right, bottom);
    SetAnchor(GetWidth() / 2, GetHeight() / 2);
    FitGridToWindow();
    return ok;
}

bool cConstructView::DoMessage(const cKXMessage& message)
{
    switch (message.type) {
    case kMsgConstructCommand:
        return DoCommand(static_cast<uint32_t>(message.param1));
    case kMsgConstructZoomIn:
    case kMsgConstructZoomOut:
        // Both zoom messages ask for a redraw even when the zoom is at its limit, unlike the same
        // commands in DoCommand.
        Zoom(message.type == kMsgConstructZoomIn ? 1 : -1);
        InvalidateLayer(0);
        return false;
    case kMsgConstructTurnModelNeg:
    case kMsgConstructTurnModelPos:
    case kMsgConstructTurnViewNeg:
    case kMsgConstructTurnViewPos:
        // The model messages turn the blocks and the view box, the view messages the view box
        // alone.
        Rotate(message.type == kMsgConstructTurnModelPos || message.type == kMsgConstructTurnViewPos ? 1 : -1,
               message.type == kMsgConstructTurnModelNeg || message.type == kMsgConstructTurnModelPos);
        InvalidateLayer(0);
        return false;
    case kMsgConstructSetTool:
        SetTool(static_cast<int32_t>(message.param1));
        return false;
    case kMsgConstructSetImage:
        // Goes through OnNotify because the meaning of the image depends on the view mode.
        OnNotify(kMsgConstructSetImage, message.param1);
        return false;
    case kMsgConstructSetBrush:
        SetBrushShape(static_cast<int32_t>(message.param1), static_cast<int32_t>(message.param2));
        return false;
    case kMsgConstructPan:
        if (mViewMode >= 1 && mViewMode <= 4)
            Pan(static_cast<int32_t>(message.param1), static_cast<int32_t>(message.param2));
        return false;
    case kMsgConstructForward:
        // The forwarding message wraps another event: param1 says which (3 a notification, 5 a key
        // pressed, 6 a key released), and the other two parameters are its arguments. Other values
        // are ignored.
        if (message.param1 == 3)
            return OnNotify(static_cast<uint32_t>(message.param2), message.param3);
        if (message.param1 == 5)
            return OnKeyDown(static_cast<uint32_t>(message.param2), static_cast<uint32_t>(message.param3));
        if (message.param1 == 6)
            return OnKeyUp(static_cast<uint32_t>(message.param2), static_cast<uint32_t>(message.param3));
        return false;
    default:
        return cKXWin::DoMessage(message);
    }
}

bool cConstructView::OnNotify(uint32_t code, uintptr_t data)
{
    const uint32_t value = static_cast<uint32_t>(data);
    if (code == kMsgConstructSetViewMode) {
        SetViewMode(static_cast<int32_t>(value));
    } else if (code == kMsgConstructSetTool) {
        SetTool(static_cast<int32_t>(value));
    } else if (code == kMsgConstructSetImage) {
        // The same slot number becomes the face image in mode 1, the overlay in mode 2 and the
        // texture region in mode 3. Mode 0 has no use for it and drops it.
        if (mViewMode == 1)
            SetFaceImage(value);
        else if (mViewMode == 2)
            SetOverlayImage(value);
        else if (mViewMode == 3)
            SelectTextureSlot(value, GridPos{});
    }
    return true;
}

bool cConstructView::DoCommand(uint32_t code)
{
    // A move scrolls the view box only when the cursor would leave it;
    // outside the construct mode it pans the picture.
    auto move = [&](int32_t vx, int32_t vy, int32_t vz, bool alsoMode3, int32_t layer2) {
        // Computed before ScrollBy runs, which may itself move mCursorCell by the same step;
        // adding the step afterwards would count it twice.
        const GridPos target{mCursorCell.x + vx, mCursorCell.y + vy, mCursorCell.z + vz};
        if ((mViewMode != 0 || !mViewBox.Contains(target)) && !ScrollBy(GridPos{vx, vy, vz}))
            return;
        // After a scroll in mode 0 the cursor already stands on the target. The call is still
        // needed to lay out the handles, rebuild the slices for the view box and announce the
        // cursor.
        if (mViewMode == 0 || (alsoMode3 && mViewMode == 3))
            SetCursorCell(target);
        InvalidateLayer(1);
        if (layer2 >= 0)
            InvalidateLayer(layer2);
    };
    switch (code) {
    case 1:
    case 0x65:
        if (Zoom(1))
            InvalidateLayer(0);
        return true;
    case 2:
    case 0x66:
        if (Zoom(-1))
            InvalidateLayer(0);
        return true;
    case 5:
    case 6:
        // For the view box Rotate looks only at the sign, so 128 acts there like the 1 sent by the
        // turn messages; the model receives the number itself.
        Rotate(code == 5 ? 128 : -128, true);
        InvalidateLayer(0);
        return true;
    case 0x17:
    case 0x19:
    case 0x1B:
    case 0x1D: {
        // Half the distance from 0x17 is the index: 0x17 gives -1, 0x19 gives 1, 0x1B gives -8 and
        // 0x1D gives 8 levels.
        static constexpr int32_t kLevels[4] = {-1, 1, -8, 8};
        // The level changes only while the pointer is over the floor plan, the projection that
        // shows one level.
        if (mViewMode == 0 && mHover.faceCode == kFaceCodeFloor)
            move(0, 0, kLevels[(code - 0x17) / 2], false, 4);
        return true;
    }
    case 0x1F: move(-1, 0, 0, false, -1); return true;
    case 0x20: move(-1, -1, 0, false, -1); return true;
    case 0x21: move(0, -1, 0, false, -1); return true;
    case 0x22: move(-1, 1, 0, false, -1); return true;
    case 0x23: move(1, -1, 0, true, -1); return true;
    case 0x24: move(0, 1, 0, false, -1); return true;
    case 0x25: move(1, 1, 0, false, -1); return true;
    case 0x26: move(1, 0, 0, false, -1); return true;
    case 0x27: move(0, 0, 1, false, -1); return true;
    case 0x28: move(0, 0, -1, false, -1); return true;
    case 0x2A: {
        // Steps to the mode's next tool: 5, 6, 7 and back to 5 in mode 0, 8 and 9 in turn in mode
        // 1. Modes 2 and 3 have one tool each, and a higher mode falls to tool 0.
        int32_t next = 0;
        if (mViewMode == 0)
            next = mTool == 5 ? 6 : mTool == 6 ? 7 : 5;
        else if (mViewMode == 1)
            next = mTool == 8 ? 9 : 8;
        else if (mViewMode == 2)
            next = 10;
        else if (mViewMode == 3)
            next = 11;
        SetTool(next);
        return true;
    }
    case 0x30: SetTool(3); return true;
    case 0x32: SetTool(4); return true;
    case 0x34:
    case 0x35:
    case 0x36:
    case 0x37:
        // Codes 0x34 and 0x35 undo, 0x36 and 0x37 redo. The redraw and the notification follow
        // only when the model says something changed.
        if (mModel != nullptr && (code <= 0x35 ? mModel->Undo() : mModel->Redo())) {
            InvalidateLayer(0);
            Notify(kMsgConstructModelEdited);
        }
        return true;
    case 0x3D:
    case 0x3E:
    case 0x3F:
        if (mViewMode == 0 && mModel != nullptr) {
            // The layer is the floor plan's: the view box's columns at the
            // cursor's level, the level the model's slice tables are built for.
            GridBox layer = mViewBox;
            layer.z = mCursorCell.z;
            mModel->BuildSliceTables(mViewBox, mCursorCell);
            // Copying leaves the blocks as they are, so it skips the second build of the slice
            // tables and the redraw that cutting and pasting need.
            if (code == 0x3D) {
                mModel->CopyLayer(layer);
                return true;
            }
            if (code == 0x3E)
                mModel->CutLayer(layer);
            else
                mModel->PasteLayer(layer);
            mModel->BuildSliceTables(mViewBox, mCursorCell);
            InvalidateLayer(0);
        }
        return true;
    case 0x48:
    case 0x57: {
        cConversionComponent* component = GetConversionComponentGlobal();
        cWQString path;
        // Saves to the current path. No component, no model, no path or a failed save all end in
        // the request to save under a name.
        if (component == nullptr || mModel == nullptr || !component->GetCurrentPath(path) ||
            !component->SaveBuilding(mModel, path.CStr()))
            Notify(kMsgConstructSaveBuildingAs);
        return true;
    }
    case 0x49:
    case 0x58: Notify(kMsgConstructSaveBuildingAs); return true;
    case 0x4A:
    case 0x59: Notify(kMsgConstructOpenBuilding); return true;
    case 0x4B:
    case 0x5A: Notify(kMsgConstructFileCommand); return true;
    case 0x4C:
    case 0x5B:
    case 0x67:
    case 0x68:
    case 0x6A:
        return true;
    case 0x69:
    case 0x6B:
        ResetView();
        InvalidateLayer(0);
        return true;
    case 0x72:
        if (mRenderer)
            mRenderer->SetOutlineFlag(!mRenderer->GetOutlineFlag());
        InvalidateLayer(0);
        return true;
    case 0x73:
        mPlotImageFlag = mPlotImageFlag != 0 ? 0 : 1;
        InvalidateLayer(0);
        return true;
    case 0x75:
        if (mRenderer)
            mRenderer->SetFullBlockFlag(!mRenderer->GetFullBlockFlag());
        InvalidateLayer(0);
        return true;
    default:
        // Tells the caller that the code is not one of the view's commands.
        return false;
    }
}

// --- Mode, tool, brush -------------------------------------------------------

void cConstructView::SetViewMode(int32_t mode)
{
    // Two anchors are kept, one for mode 0 and one shared by the other modes. This has to run
    // before mViewMode changes, or the anchor would be saved for the wrong mode.
    if (mViewMode == 0)
        mSavedAnchorConstruct = mAnchor;
    else
        mSavedAnchorOther = mAnchor;
    mViewMode = mode;
    // Mode 0 goes through SetAnchor because its walls and floor plan hang on the three corners
    // computed there; the other modes take the point alone.
    if (mode == 0)
        SetAnchor(mSavedAnchorConstruct.x, mSavedAnchorConstruct.y);
    else
        mAnchor = mSavedAnchorOther;
    if (mRenderer)
        mRenderer->SetViewAngle(static_cast<uint32_t>(mode), 0);
    // Each of the modes 0 to 3 comes back with the tool last used in it. Other modes have no
    // memory and get tool 0.
    SetTool(mode >= 0 && mode <= 3 ? mRememberedTool[mode] : 0);
    InvalidateLayer(0);
    FitGridToWindow();
    // Listeners learn what positions the picture in the new mode: the view box in mode 0, the
    // anchor and the area of layer 0 elsewhere.
    if (mode == 0)
        Notify(kMsgConstructViewBoxChanged, reinterpret_cast<uintptr_t>(&mViewBox));
    else
        Notify(kMsgConstructAnchorChanged, reinterpret_cast<uintptr_t>(&mAnchor),
               reinterpret_cast<uintptr_t>(&mLayerRects[0]));
}

void cConstructView::SetTool(int32_t code)
{
    // Codes 1 and 2 are single actions, undo and redo. They return early, so the tool in hand, its
    // cursor and its highlight stay.
    if (code == 1 || code == 2) {
        if (mModel == nullptr)
            return;
        if (code == 1)
            mModel->Undo();
        else
            mModel->Redo();
        InvalidateLayer(0);
        Notify(kMsgConstructModelEdited);
        return;
    }
    // Code 21 asks for the mode's own tool again: the remembered one or, with nothing remembered,
    // the default, such as 9 in mode 1. Outside modes 0 to 3 the code stays 21 and gets no cursor.
    if (code == 21) {
        static constexpr int32_t kDefault[4] = {5, 9, 10, 11};
        if (mViewMode >= 0 && mViewMode <= 3)
            code = mRememberedTool[mViewMode] != 0 ? mRememberedTool[mViewMode] : kDefault[mViewMode];
    }
    mTool = mActiveTool = code;
    uint32_t cursorId = 0;
    if (code >= 0 && code < 22 && code != 21)
        cursorId = kToolCursor[code];
    // Sets the colour of the hovered face. Codes not named here leave the last colour in place.
    if (code == 4 || code == 9)
        mHighlightColour = GetColourSetting(ColourSetting::ConstructSelectedBlock);
    else if (code == 3)
        mHighlightColour = kEraseHighlight;
    else if ((code >= 5 && code <= 8) || code == 10 || code == 11)
        mHighlightColour =
            mRightHeld != 0 ? kEraseHighlight : GetColourSetting(ColourSetting::ConstructSelectedBlock);
    // An override beats the tool's own cursor, including a tool that has none.
    if (mCursorOverride != 0)
        cursorId = kOverrideCursor;
    // Only a tool that belongs to the current mode is remembered. Tools 3 and 4 are not, so after
    // 6 and then 3 in mode 0, code 21 leads back to 6.
    if (mViewMode == 0 && code >= 5 && code <= 7)
        mRememberedTool[0] = code;
    else if (mViewMode == 1 && (code == 8 || code == 9))
        mRememberedTool[1] = code;
    else if (mViewMode == 2 && code == 10)
        mRememberedTool[2] = code;
    else if (mViewMode == 3 && code == 11)
        mRememberedTool[3] = code;
    SetWindowCursor(cursorId, true);
}

// The id is recorded even when the cursor is not found or the window is hidden; the cursor itself
// changes only if it exists and, with onlyVisible, the window is visible.
void cConstructView::SetWindowCursor(uint32_t id, bool onlyVisible)
{
    mCursorID = id;
    cKXCursorMgr* cursors = GetCursorManager();
    cKXCursor* cursor = cursors != nullptr ? cursors->GetCursor(id) : nullptr;
    if (cursor != nullptr && (!onlyVisible || IsVisible()))
        SetCursor(cursor, true);
}

void cConstructView::SetBrushShape(int32_t shape, int32_t rotation)
{
    mBrushShape = shape;
    mBrushRotation = rotation;
    // The ghost drawn at the hover column shows the block the tools place.
    mBrushBlock.SetKind(static_cast<uint32_t>(shape) & 0xF);
    // The record keeps the low bits alone, four of the shape and two of the rotation: a rotation
    // of -1 becomes 3. mBrushShape and mBrushRotation hold the numbers as given.
    mBrushBlock.SetRotation(static_cast<uint32_t>(rotation));
}

void cConstructView::SelectTextureSlot(uint32_t slot, const GridPos& cell)
{
    (void)cell;
    mSelectedSlot = slot;
}

// Has no effect before SetModel or AttachCanvas has made the renderer, and the request is not
// remembered.
void cConstructView::SetRendererFlag(bool on)
{
    if (mRenderer)
        mRenderer->SetOutlineFlag(on);
}

// --- Camera ------------------------------------------------------------------

int32_t cConstructView::PlotClass() const
{
    // Without a model the answer is 2, the class a new cBlockModel starts with.
    return mModel != nullptr ? mModel->GetPlotClass() : 2;
}

// Puts the grid's origin at a point of the picture and sets the corners of the three guide
// projections around it. FitGridToWindow moves the left and right corners afterwards, so each call
// here starts them afresh.
void cConstructView::SetAnchor(int32_t x, int32_t y)
{
    const int32_t c = PlotClass();
    cKXDisplayMode screen;
    if (cKXDisplayInterface* display = Display())
        display->GetRequestedMode(&screen);
    int32_t s = 20;
    // Guards the two tables: a class or zoom outside 0 to 5 keeps the margin of 20, as does any
    // other screen size.
    const bool inTable = c >= 0 && c <= 5 && mZoom >= 0 && mZoom <= 5;
    if (inTable && screen.width == 800 && screen.height == 600)
        s = kMargin800[c][mZoom];
    else if (inTable && screen.width == 1024 && screen.height == 768)
        s = kMargin1024[c][mZoom];
    mAnchor = {x, y};
    // 0x7FFFFFFF in both coordinates means never set. The first anchor fills both saved ones, so
    // the first change of mode has a place to go to.
    if (mSavedAnchorConstruct.x == 0x7FFFFFFF && mSavedAnchorConstruct.y == 0x7FFFFFFF)
        mSavedAnchorConstruct = {x, y};
    if (mSavedAnchorOther.x == 0x7FFFFFFF && mSavedAnchorOther.y == 0x7FFFFFFF)
        mSavedAnchorOther = {x, y};
    // With a margin of 20 the side corners lie 192 pixels to each side and 96 above the anchor,
    // the bottom corner 160 below. An anchor at 400, 300 gives 208, 204 and 592, 204 and 400, 460.
    mLeftCorner = {x - 8 * (s + 4), y - 4 * (s + 4)};
    mRightCorner = {x + 8 * (s + 4), y - 4 * (s + 4)};
    mBottomCorner = {x, y + 8 * s};
}

// Derives the camera from zoom, anchor and corners. In mode 0 it first moves the side corners
// until the floor plan fits above the window's lower edge, then counts the cells that fit. In the
// other modes the view box covers the model's bounds.
void cConstructView::FitGridToWindow()
{
    const int32_t z = std::clamp(mZoom, 0, 30);
    // The projections use this value and mScale, not mZoom, so they stay in step with the last
    // fit.
    mAppliedZoom = z;
    // Pixels per cell along the horizontal: zoom 3 gives 8. The clamp to 30 keeps the shift within
    // 32 bits.
    mScale = static_cast<float>(1 << z);
    if (mModel != nullptr) {
        const GridBox& bounds = mModel->GetBounds();
        if (mViewMode == 0) {
            const int32_t H = GetHeight() - 9, W = GetWidth() - 9;
            const int32_t k = std::min(z, 2);
            int32_t nx = (mAnchor.x - mLeftCorner.x) >> k;
            int32_t ny = (mRightCorner.x - mAnchor.x) >> k;
            auto recompute = [&] {
                nx = (mAnchor.x - mLeftCorner.x) >> z;
                ny = (mRightCorner.x - mAnchor.x) >> z;
            };
            while ((ny << z) + mBottomCorner.y < H && mLeftCorner.x - 2 > 0) {
                mLeftCorner.x -= 2;
                mRightCorner.x += 2;
                recompute();
            }
            // The plan is too tall, so the corners move inwards and the count falls. In a window
            // of 800 by 600 with the anchor at 400, 300, a margin of 20 and zoom 3, H is 591. The
            // loop stops at corners 266 and 534 with 16 cells, since 16 * 8 + 460 = 588 fits.
            while ((ny << z) + mBottomCorner.y > H && mRightCorner.x - 2 > 0) {
                mLeftCorner.x += 2;
                mRightCorner.x -= 2;
                recompute();
            }
            // Spreads the walls into the free width without counting again, so the number of cells
            // stays. In the same example the corners end at 138 and 662, the walls reaching from
            // there to 10 and 790.
            while (mLeftCorner.x - (nx << z) > 11 && (ny << z) + mRightCorner.x < W) {
                mLeftCorner.x -= 2;
                mRightCorner.x += 2;
            }
            nx = std::min(nx, 32);
            ny = std::min(ny, 32);
            // The view box is kept square, at most 32 cells and never wider than the grid.
            nx = ny = std::min(nx, ny);
            nx = ny = std::min<int32_t>(nx, static_cast<int32_t>(mModel->GetGridSide()));
            // A negative difference makes a huge count, which the cap brings
            // down to the model's height.
            const uint32_t rows = static_cast<uint32_t>(std::min(mLeftCorner.y, mRightCorner.y) - 12) >> z;
            // With the walls starting at y 204 and zoom 3 there is room for 192 >> 3 = 24 levels,
            // of which at most 23 are shown.
            const uint32_t nz = std::min<uint32_t>(rows - 1, static_cast<uint32_t>(std::max(bounds.sizeZ, 0)));
            mViewBox.sizeX = std::max(nx, 0);
            mViewBox.sizeY = std::max(ny, 0);
            mViewBox.sizeZ = static_cast<int32_t>(nz);
        } else {
            mViewBox.sizeX = bounds.sizeX;
            mViewBox.sizeY = bounds.sizeY;
            mViewBox.sizeZ = bounds.sizeZ;
        }
        if (mViewMode == 0 && mViewBox.z == 0)
            mViewBox.z = 1;
        // Pulls the box back inside the bounds: in 64 cells, a box of 16 starting at 60 moves to
        // 48. The final 0 holds when the box is larger than the bounds.
        auto limit = [](int32_t& origin, int32_t boundsOrigin, int32_t boundsSize, int32_t size) {
            origin = std::max(std::min(origin, boundsOrigin + boundsSize - size), 0);
        };
        limit(mViewBox.x, bounds.x, bounds.sizeX, mViewBox.sizeX);
        limit(mViewBox.y, bounds.y, bounds.sizeY, mViewBox.sizeY);
        limit(mViewBox.z, bounds.z, bounds.sizeZ, mViewBox.sizeZ);
        // The order counts: the cursor is clamped to the finished box, and the slice tables are
        // built from both.
        ClampPointToBox(mCursorCell, mViewBox);
        mModel->BuildSliceTables(mViewBox, mCursorCell);
        if (mViewMode == 0)
            BuildProjectionRecord();
    }
    LayoutHandles();
    Notify(kMsgConstructAnchorChanged, reinterpret_cast<uintptr_t>(&mAnchor),
           reinterpret_cast<uintptr_t>(&mLayerRects[0]));
    Notify(kMsgConstructZoomChanged, static_cast<uintptr_t>(mZoom));
}

// Returns to the starting view: home zoom, cursor at cell 0, anchor in the middle and the view box
// fitted from the whole bounds.
void cConstructView::ResetView()
{
    if (mModel == nullptr)
        return;
    const int32_t c = mModel->GetPlotClass();
    // Smaller zooms for higher plot classes: 16, 8 or 4 pixels per cell. mHomeZoom is also the
    // floor below which Zoom will not go. Another class number leaves both as they were.
    if (c == 1)
        mZoom = mHomeZoom = 4;
    else if (c == 2)
        mZoom = mHomeZoom = 3;
    else if (c >= 3 && c <= 5)
        mZoom = mHomeZoom = 2;
    mViewBox = mModel->GetBounds();
    mCursorCell = {};
    ClearDirty();
    // The render target's size comes before the window's, because a canvas view draws into a
    // picture that need not match its window.
    cKXBuffer* target = mRenderer ? mRenderer->GetRenderTarget() : nullptr;
    if (target != nullptr)
        SetAnchor(static_cast<int32_t>(target->GetWidth() / 2), static_cast<int32_t>(target->GetHeight() / 2));
    else
        SetAnchor(GetWidth() / 2, GetHeight() / 2);
    FitGridToWindow();
}

// --- Projections -----------------------------------------------------------

namespace {

// v << s for the projections; a shift of -1 (zoom 0, vertical axis) halves
// toward minus infinity instead of shifting by a negative count.
constexpr int32_t Shift(int32_t v, int32_t s)
{
    // Shift(-3, 2) is -12 and Shift(-3, -1) is -2. The left shift runs on the unsigned value, so
    // negative differences are no special case.
    return s >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(v) << s) : v >> -s;
}

}  // namespace

// The point of a cell relative to the view box. At zoom 3 a step in y goes 8 right and 4 down, a
// step in x 8 left and 4 down, and a level goes 8 up.
cKXPoint cConstructView::GridToScreen(const GridPos& cell) const
{
    const int32_t dx = cell.x - mViewBox.x, dy = cell.y - mViewBox.y, dz = cell.z - mViewBox.z;
    const int32_t z = mAppliedZoom;
    return {mAnchor.x + Shift(dy - dx, z), mAnchor.y + Shift(dy + dx - 2 * dz, z - 1)};
}

// The same projection without rounding. At zoom 0 one step in y is half a pixel down here, while
// GridToScreen gives 0.
void cConstructView::GridToScreenF(const GridPos& cell, float& x, float& y) const
{
    const int32_t dx = cell.x - mViewBox.x, dy = cell.y - mViewBox.y, dz = cell.z - mViewBox.z;
    x = static_cast<float>(mAnchor.x) + static_cast<float>(dy - dx) * mScale;
    y = static_cast<float>(mAnchor.y) + static_cast<float>(dy + dx - 2 * dz) * mScale * 0.5f;
}

// The left wall shows rows and levels: x runs left and down from the corner, levels go up. At zoom
// 3, two rows and one level from the box's origin lie 16 to the left at the corner's own height.
cKXPoint cConstructView::LeftWallNear(const GridPos& cell) const
{
    const int32_t dx = cell.x - mViewBox.x, dz = cell.z - mViewBox.z, z = mAppliedZoom;
    return {mLeftCorner.x - Shift(dx, z), mLeftCorner.y + Shift(dx - 2 * dz, z - 1)};
}

// Equals the near point of the cell one row and one level further, so the two points span the
// cell's tile on the wall.
cKXPoint cConstructView::LeftWallFar(const GridPos& cell) const
{
    const int32_t dx = cell.x - mViewBox.x, dz = cell.z - mViewBox.z, z = mAppliedZoom;
    return {mLeftCorner.x - Shift(dx + 1, z), mLeftCorner.y + Shift(dx - 2 * dz - 1, z - 1)};
}

// Mirrors LeftWallNear with y in place of x, running right from its corner.
cKXPoint cConstructView::RightWallNear(const GridPos& cell) const
{
    const int32_t dy = cell.y - mViewBox.y, dz = cell.z - mViewBox.z, z = mAppliedZoom;
    return {mRightCorner.x + Shift(dy, z), mRightCorner.y + Shift(dy - 2 * dz, z - 1)};
}

// The near point of the cell one column and one level further, as on the left wall.
cKXPoint cConstructView::RightWallFar(const GridPos& cell) const
{
    const int32_t dy = cell.y - mViewBox.y, dz = cell.z - mViewBox.z, z = mAppliedZoom;
    return {mRightCorner.x + Shift(dy + 1, z), mRightCorner.y + Shift(dy - 2 * dz - 1, z - 1)};
}

// The floor plan ignores the level; otherwise it follows GridToScreen, measured from the bottom
// corner.
cKXPoint cConstructView::FloorNear(const GridPos& cell) const
{
    const int32_t dx = cell.x - mViewBox.x, dy = cell.y - mViewBox.y, z = mAppliedZoom;
    return {mBottomCorner.x + Shift(dy - dx, z), mBottomCorner.y + Shift(dx + dy, z - 1)};
}

// The opposite corner of the same tile, one step further in both x and y, and one pixel to the
// right.
cKXPoint cConstructView::FloorFar(const GridPos& cell) const
{
    const int32_t dx = cell.x - mViewBox.x, dy = cell.y - mViewBox.y, z = mAppliedZoom;
    return {mBottomCorner.x + Shift(dy - dx, z) + 1, mBottomCorner.y + Shift(dx + dy + 2, z - 1)};
}

// --- Block drawing -----------------------------------------------------------

void cConstructView::DrawModel()
{
    if (mModel == nullptr || !mRenderer)
        return;
    const GridBox& bounds = mModel->GetBounds();
    const uint32_t colour = GetColourSetting(ColourSetting::SelectedHighlight);
    // Growing x and y is the order from back to front. The renderer has no depth buffer, so nearer
    // columns must be drawn later to cover those behind.
    for (int32_t x = bounds.x; x < bounds.x + bounds.sizeX; ++x)
        for (int32_t y = bounds.y; y < bounds.y + bounds.sizeY; ++y)
            DrawColumn(x, y, colour);
}

void cConstructView::DrawColumn(int32_t x, int32_t y, uint32_t colour)
{
    if (mModel == nullptr || !mRenderer)
        return;
    const int32_t side = static_cast<int32_t>(mModel->GetGridSide());
    if (x < 0 || y < 0 || x >= side || y >= side)
        return;
    uint32_t index = mModel->GetColumnHead(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    if (index == 0)
        return;
    // Projected once for level 0; each block below is then raised from this point.
    const cKXPoint base = GridToScreen(GridPos{x, y, 0});
    const uint32_t height = static_cast<uint32_t>(std::max(mModel->GetBounds().sizeZ, 0));
    const GridPos& h = mHover.cell;
    const bool overModel = mHover.faceCode == kFaceCodeModel;
    const bool hoverColumn = overModel && h.x == x && h.y == y;
    // Texture regions (mode 3): the hovered region and, with the region
    // tool, the box it would fill are drawn highlighted.
    const bool regions = overModel && mViewMode == 3;
    const bool regionTool = regions && mActiveTool == 11;
    int32_t sx = 1, sy = 1, sz = 1;
    const BlockRecord* hovered = nullptr;
    GridPos centre;
    bool centreKnown = false;
    if (regions) {
        cFaceTextureSet set;
        if (BlockRecord::GetFaceImageByID(*mModel, mSelectedSlot, &set)) {
            sx = static_cast<int32_t>(set.width);
            sy = static_cast<int32_t>(set.height);
            sz = static_cast<int32_t>(set.depth);
        }
        set.Release();
        // A hover record of 0 means no block, and the upper limit keeps the index inside the pool.
        if (mHover.block != 0 && mHover.block < cBlockModel::kPoolSize) {
            hovered = &mModel->GetRecord(mHover.block);
            centreKnown = mModel->GetSpanCentre(h, &centre, *hovered);
        }
        if (mActiveTool == 3)
            colour = GetColourSetting(ColourSetting::ErasableHighlight);
    }
    // The region tool marks the columns around the hovered one: a width of 3 covers h.x - 1 to h.x
    // + 1.
    const bool marked = hoverColumn || (regionTool && std::abs(x - h.x) <= sx / 2 && std::abs(y - h.y) <= sy / 2);
    // A chain is at most the pool long; a broken one cannot loop the walk.
    for (uint32_t steps = 0; index != 0 && index < cBlockModel::kPoolSize && steps < cBlockModel::kPoolSize;
         ++steps) {
        const BlockRecord& block = mModel->GetRecord(index);
        const uint32_t level = block.Level();
        // Chains rise by level, so the first block above the bounds ends the column.
        if (level >= height)
            break;
        const int32_t z = static_cast<int32_t>(level);
        bool highlight = false;
        // Full blocks light up as a whole region: those with the same side textures and the same
        // span centre as the hovered one. Other blocks go by the box below, where level 4 and a
        // depth of 3 cover levels 4 to 6.
        if (regions && hovered != nullptr && block.IsFull() && hovered->IsFull()) {
            GridPos own;
            highlight = centreKnown && BlockRecord::SameSideTextures(block, *hovered) &&
                        mModel->GetSpanCentre(GridPos{x, y, z}, &own, block) && own.x == centre.x &&
                        own.y == centre.y && own.z == centre.z;
        } else if (marked && regionTool && !block.IsFull()) {
            highlight = z >= h.z && z <= h.z + sz - 1;
        }
        // A level is one full cell size upwards, the same as GridToScreen gives for the block's
        // own position.
        const cKXPoint p{base.x, base.y - Shift(z, mAppliedZoom)};
        // Blocks at level 0 are the base layer, of which only the top is drawn.
        if (level == 0)
            mRenderer->DrawBlockTop(p, block, highlight, colour);
        else
            mRenderer->DrawBlock(p, block, highlight, colour);
        // Right after the block at the hover level, the screen marks it.
        if (hoverColumn && z == h.z && (mViewMode != 3 || mActiveTool == 11))
            MarkHoveredBlock(p, block);
        index = block.Next();
    }
}

void cConstructView::MarkHoveredBlock(const cKXPoint& p, const BlockRecord& block)
{
    // Full blocks get no face mark; they are painted over flat, and only while the renderer's
    // full-block flag is on.
    if (block.Kind() == BlockRecord::kKindFull) {
        if (mRenderer->GetFullBlockFlag())
            mRenderer->DrawBlockFlat(p, block, GetColourSetting(ColourSetting::ConstructRegBlock));
        return;
    }
    if (block.Level() == 0 && mHover.faceIndex != 0)
        return;
    const uint32_t hovered = mHover.block;
    // The face index belongs to the hovered record, so the shape is taken from there; the drawn
    // block stands in when the hover names no record.
    const BlockRecord& hoveredBlock = hovered != 0 && hovered < cBlockModel::kPoolSize ? mModel->GetRecord(hovered) : block;
    if (mHover.faceIndex >= 8)
        return;
    const sShapeFace& face = GetBlockShape(hoveredBlock.Kind()).faces[mHover.faceIndex];
    if (face.code == kNoFace)
        return;
    // Has to come first: the two calls after it receive no position and draw at the corners
    // projected here.
    mRenderer->ProjectCorners(p, hoveredBlock.Rotation());
    mRenderer->DrawShadedFace(face, HoveredFaceColour(), hoveredBlock.Rotation());
    mRenderer->DrawFaceOutline(face, 0);
}

// In mode 3 the colour tells beforehand whether the region could be laid at the hovered place;
// otherwise the tool's highlight is used.
uint32_t cConstructView::HoveredFaceColour()
{
    if (mViewMode == 3 && !FacePainter().CanLayRegion(mHover))
        return kConstructRegionBlockedColour;
    return mHighlightColour;
}

// --- Navigation ----------------------------------------------------------------

void cConstructView::ClampPointToBox(GridPos& cell, const GridBox& box)
{
    // An extent of 8 from 4 allows 4 to 11. With an extent of 0 only the lower limit applies, as
    // the upper one would push the value below the origin.
    auto clamp = [](int32_t& v, int32_t origin, int32_t extent) {
        if (v < origin)
            v = origin;
        if (extent > 0 && v >= origin + extent)
            v = origin + extent - 1;
    };
    clamp(cell.x, box.x, box.sizeX);
    clamp(cell.y, box.y, box.sizeY);
    clamp(cell.z, box.z, box.sizeZ);
}

// A cell outside the model's bounds is ignored without notice. One inside the bounds but outside
// the view box is pulled to the box's nearest cell. The message goes out even when the cursor did
// not move.
void cConstructView::SetCursorCell(const GridPos& cell)
{
    if (mModel == nullptr || !mModel->GetBounds().Contains(cell))
        return;
    const GridPos before = mCursorCell;
    mCursorCell = cell;
    ClampPointToBox(mCursorCell, mViewBox);
    mModel->BuildSliceTables(mViewBox, mCursorCell);
    if (mViewMode == 0) {
        // The handles stand at the cursor's level, row and column: the
        // picture gives up where they were and takes them where they go.
        InvalidateLayer(1);
        LayoutHandles();
        InvalidateLayer(1);
        // Each projection shows the slice through one of the cursor's
        // coordinates (left wall its row, right wall its column, floor plan
        // its level): a slice that moved is drawn again.
        if (mCursorCell.y != before.y)
            InvalidateLayer(2);
        if (mCursorCell.x != before.x)
            InvalidateLayer(3);
        if (mCursorCell.z != before.z)
            InvalidateLayer(4);
    }
    Notify(kMsgConstructCursorMoved, reinterpret_cast<uintptr_t>(&mCursorCell));
}

bool cConstructView::ScrollBy(const GridPos& v)
{
    if (mViewMode != 0) {
        // Outside mode 0 one step pans by eight cells, against the direction of the step: at zoom
        // 3, one step in y moves the anchor 64 left and 32 up. Nothing limits this, so it always
        // succeeds.
        mAnchor.x -= Shift(8 * v.y - 8 * v.x, mZoom);
        mAnchor.y -= Shift(8 * v.y + 16 * v.z + 8 * v.x, mZoom - 1);
        InvalidateLayer(0);
        LayoutHandles();
        Notify(kMsgConstructAnchorChanged, reinterpret_cast<uintptr_t>(&mAnchor),
               reinterpret_cast<uintptr_t>(&mLayerRects[0]));
        return true;
    }
    if (v.x == 0 && v.y == 0 && v.z == 0)
        return false;
    if (mModel == nullptr)
        return false;
    const GridBox& b = mModel->GetBounds();
    // All three axes are tested before any moves, so a scroll happens whole or not at all. With
    // bounds of 32, a box of 16 at 10 can move by 6 but not by 7.
    auto fits = [](int32_t origin, int32_t size, int32_t step, int32_t bOrigin, int32_t bSize) {
        return step == 0 || (origin + step >= bOrigin && origin + step + size <= bOrigin + bSize);
    };
    if (!fits(mViewBox.x, mViewBox.sizeX, v.x, b.x, b.sizeX) ||
        !fits(mViewBox.y, mViewBox.sizeY, v.y, b.y, b.sizeY) || !fits(mViewBox.z, mViewBox.sizeZ, v.z, b.z, b.sizeZ))
        return false;
    bool moved = false;
    auto inside = [](int32_t value, int32_t bOrigin, int32_t bSize) {
        return value >= bOrigin && value < bOrigin + bSize;
    };
    if (v.x != 0) {
        mViewBox.x += v.x;
        // The cursor travels with the box and so keeps its place within it; it stays behind when
        // the step would take it out of the bounds.
        if (inside(mCursorCell.x + v.x, b.x, b.sizeX))
            mCursorCell.x += v.x;
        moved = true;
    }
    if (v.y != 0) {
        mViewBox.y += v.y;
        if (inside(mCursorCell.y + v.y, b.y, b.sizeY))
            mCursorCell.y += v.y;
        moved = true;
    }
    // The box never starts at level 0 in this mode; the cursor still may.
    if (v.z != 0) {
        if (mViewBox.z + v.z != 0) {
            mViewBox.z += v.z;
            moved = true;
        }
        if (inside(mCursorCell.z + v.z, b.z, b.sizeZ)) {
            mCursorCell.z += v.z;
            moved = true;
        }
    }
    if (moved) {
        InvalidateLayer(0);
        Notify(kMsgConstructViewBoxChanged, reinterpret_cast<uintptr_t>(&mViewBox));
        mModel->BuildSliceTables(b, mCursorCell);
    }
    return true;
}

// Turns the blocks if asked, then moves the view box by a quarter turn, so that it keeps showing
// the same part of the building. The box's extents are not swapped; in mode 0 FitGridToWindow
// makes them equal.
void cConstructView::Rotate(int32_t direction, bool turnModel)
{
    if (mModel == nullptr)
        return;
    if (turnModel)
        mModel->Rotate(direction);
    const int32_t n = mModel->GetBounds().sizeX;
    // Corners on the grid's middle line are left out: 4 for a side of 8, 3 and 4 for a side of 7.
    // When no corner is left, the box stays where it is.
    auto onMiddle = [n](int32_t c) { return n % 2 == 0 ? c == n / 2 : c == (n - 1) / 2 || c == (n + 1) / 2; };
    const int32_t x0 = mViewBox.x, y0 = mViewBox.y, nx = mViewBox.sizeX, ny = mViewBox.sizeY;
    const int32_t corners[4][2] = {{x0, y0}, {x0 + nx, y0}, {x0, y0 + ny}, {x0 + nx, y0 + ny}};
    bool any = false;
    int32_t minX = 0, minY = 0;
    for (const auto& c : corners) {
        if (onMiddle(c[0]) || onMiddle(c[1]))
            continue;
        // A positive turn takes x, y to n - y, x, a negative one to y, n - x. For a side of 16 and
        // a 4 by 4 box at 2, 3 the turned corners span 9 to 13 and 2 to 6, so the new origin is 9,
        // 2.
        const int32_t tx = direction > 0 ? n - c[1] : c[1];
        const int32_t ty = direction > 0 ? c[0] : n - c[0];
        minX = any ? std::min(minX, tx) : tx;
        minY = any ? std::min(minY, ty) : ty;
        any = true;
    }
    if (any) {
        auto place = [n](int32_t origin, int32_t extent) {
            origin = std::max(origin, 0);
            if (origin + extent > n)
                origin = std::max(n - extent, 0);
            return origin;
        };
        mViewBox.x = place(minX, nx);
        mViewBox.y = place(minY, ny);
    }
    // Setting the same cell again clamps it to the moved box and rebuilds the slice tables, which
    // the turned model has made out of date.
    SetCursorCell(mCursorCell);
    Notify(kMsgConstructModelEdited);
}

bool cConstructView::Zoom(int32_t step)
{
    if (step != 1 && step != -1)
        return false;
    // The home zoom is the lowest step allowed and kConstructMaxZoom the highest. A refused step
    // changes nothing, and the false lets DoCommand skip the redraw.
    if ((mZoom == mHomeZoom && step < 0) || mZoom + step >= kConstructMaxZoom + 1 || mZoom + step < 0)
        return false;
    if (mViewMode != 0) {
        mZoom += step;
        if (mModel != nullptr)
            mViewBox = mModel->GetBounds();
    } else {
        if (step < 0) {
            mViewBox.x -= mViewBox.sizeX;
            mViewBox.y -= mViewBox.sizeY;
            mViewBox.sizeX *= 2;
            mViewBox.sizeY *= 2;
            mViewBox.sizeZ *= 2;
        } else {
            // Zooming in halves the box around its middle: 16 cells from 8 become 8 cells from 12,
            // and the middle stays at 16.
            mViewBox.x += mViewBox.sizeX / 4;
            mViewBox.y += mViewBox.sizeY / 4;
            mViewBox.sizeX /= 2;
            mViewBox.sizeY /= 2;
            mViewBox.sizeZ /= 2;
        }
        mZoom += step;
    }
    if (mModel != nullptr) {
        const GridBox& b = mModel->GetBounds();
        auto limit = [](int32_t& origin, int32_t size, int32_t bOrigin, int32_t bSize) {
            origin = std::max(std::min(origin, bOrigin + bSize - size), 0);
        };
        limit(mViewBox.x, mViewBox.sizeX, b.x, b.sizeX);
        limit(mViewBox.y, mViewBox.sizeY, b.y, b.sizeY);
        limit(mViewBox.z, mViewBox.sizeZ, b.z, b.sizeZ);
    }
    ClampPointToBox(mCursorCell, mViewBox);
    // In mode 0 this computes the box's sizes anew from the window, so those set above serve
    // mainly to place the origin.
    FitGridToWindow();
    // The pointer now lies over another cell: the tools act on that one.
    UpdateHover({-1, -1}, mHover);
    if (mModel != nullptr)
        mModel->BuildSliceTables(mViewBox, mCursorCell);
    InvalidateLayer(0);
    if (mViewMode == 0)
        Notify(kMsgConstructViewBoxChanged, reinterpret_cast<uintptr_t>(&mViewBox));
    else
        Notify(kMsgConstructAnchorChanged, reinterpret_cast<uintptr_t>(&mAnchor),
               reinterpret_cast<uintptr_t>(&mLayerRects[0]));
    Notify(kMsgConstructZoomChanged, static_cast<uintptr_t>(mZoom));
    return true;
}

// Moves the picture to an offset given in hundred-thousandths around kConstructPanOffset. The
// result depends on the message's values alone, not on the present anchor.
void cConstructView::Pan(int32_t x, int32_t y)
{
    // Shifts below zero at a plot class's lowest zooms halve the offset
    // instead of shifting it by a negative count.
    const int32_t c = PlotClass();
    // At the home zoom of each plot class the shift is -1 (4 - 5, 3 - 4 and 2 - 3), so offsets are
    // halved there and double with each further zoom step.
    const int32_t shift = mZoom - (c == 1 ? 5 : c == 2 ? 4 : 3);
    auto offset = [shift](int32_t value) {
        const double f = static_cast<double>(int64_t{value} - kConstructPanOffset) * 0.00001;
        // The magnitude is shifted and the sign put back, so both directions round alike: 123 at a
        // shift of -1 gives 61 and -123 gives -61, where shifting the negative number would give
        // -62.
        const int64_t a = std::llabs(std::llround(f));
        const int64_t scaled = shift >= 0 ? a << shift : a >> -shift;
        return f > 0 ? scaled : -scaled;
    };
    const int32_t width = GetWidth(), height = GetHeight();
    // The picture moves against the offset: in a window 800 wide an offset of 61 puts the anchor
    // at 339. The sums stay in 64 bits until they are clamped.
    const int64_t ax = width / 2 - offset(x), ay = height / 2 - offset(y);
    // A left edge of -1 means that no picture area has been set; the window's height is the limit
    // then.
    const bool picture = mPictureRect.left != -1;
    mAnchor.x = static_cast<int32_t>(std::clamp<int64_t>(ax, 0, width));
    mAnchor.y = static_cast<int32_t>(
        std::clamp<int64_t>(ay, picture ? mPictureRect.top : 0, picture ? mPictureRect.bottom : height));
    LayoutHandles();
    Notify(kMsgConstructAnchorChanged, reinterpret_cast<uintptr_t>(&mAnchor),
           reinterpret_cast<uintptr_t>(&mLayerRects[0]));
    InvalidateLayer(0);
}
