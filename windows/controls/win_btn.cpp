/*
 * Runs a button window from one word of state bits, mState. Input handlers and setters change the
 * bits, mostly through ChangeState, which posts notifications to the owner and triggers a new
 * layout. LayoutContent measures the caption, picks the frame of the image strip and places both;
 * Draw only reads those results, so a change of size, caption or frame must pass through the
 * layout first. Mouse capture ties hover and press together: it is taken when the pointer arrives,
 * and losing it clears both. The image strip has to be set before the window is created.
 */
#include "windows/controls/win_btn.h"

#include <algorithm>
#include <utility>

#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/core/sound_service.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

constexpr uint32_t kKeyEnter = 0x0D;
constexpr uint32_t kKeySpace = 0x20;
// Reported as the maximum for a size that may grow. SetArea clamps against it like any other
// maximum, so it is a real cap of 65535.
constexpr int32_t kNoLimit = 0xFFFF;

// Compares for equality instead of testing bits, so a mask must hold exactly one of these bits. A
// combined mask such as kKXBtnOn | kKXBtnHover gives false, and ChangeState then stores the bits
// without a new layout.
bool IsLayoutMask(uint32_t mask)
{
    return mask == kKXBtnOn || mask == kKXBtnCaptionShown || mask == kKXBtnSizeToContent ||
           mask == kKXBtnMultiLine || mask == kKXBtnPressed || mask == kKXBtnHover;
}

}  // namespace

cKXWinBtn::cKXWinBtn()
{
    Construct();
}

cKXWinBtn::cKXWinBtn(cKXWinMgr* manager, cWQKeyboardState* keyboardState) : cKXWin(manager, keyboardState)
{
    Construct();
}

void cKXWinBtn::Construct()
{
    // Buttons keep their place among their siblings.
    cKXWin::SetFlag(kKXWinFlagZOrder, false);
    SetBackColor(192, 192, 192);
}

cKXWinBtn::~cKXWinBtn()
{
    // Inside a destructor this call resolves to cKXWinBtn::Shutdown and not to an override in a
    // derived class, so a derived button has to free its own resources itself.
    Shutdown();
}

bool cKXWinBtn::QueryInterface(KXIID iid, void** out)
{
    // The cast matters because the class has two bases, and the interface part has its own address
    // within the object. For this id out must not be null, and the caller owns the reference added
    // here.
    if (iid == kKXIIDWinBtn) {
        *out = static_cast<cKXWinBtnInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinBtn::Init()
{
    if (mInitDone)
        return true;
    // Set before the work below, so a repeated call returns true without applying the style
    // defaults again.
    mInitDone = true;
    // The style fills in only what is still unset: no font, sound id 0 or draw style 0. Values set
    // before Init therefore win. A layout that ran earlier may already have taken the button font
    // in MeasureCaption, and the default font is then not used.
    cKXWinStyle* style = KXGetWinStyle();
    if ((mState & kKXBtnCaptionShown) != 0 && mFont == nullptr && style != nullptr)
        SetFont(style->GetFont(kKXStyleFontDefault));
    if (mSoundId == 0 && style != nullptr)
        mSoundId = style->GetValue(kKXStyleValueClickSound);
    if (mDrawStyle == 0) {
        cKXBuffer* item = style != nullptr ? style->GetItem(15) : nullptr;
        if (item != nullptr) {
            cKXRect rect;
            item->GetRect(&rect);
            SetDrawStyle(2, item, &rect);
        } else {
            // With no rectangle this call returns false, but only after storing style 2. The
            // button then has no strip, and Draw paints a bevel unless kKXBtnNoBevel is set.
            SetDrawStyle(2, nullptr, nullptr);
        }
    }
    // Comes after the font and frame are chosen, since the preferred size is built from both.
    if ((mState & kKXBtnSizeToContent) != 0)
        SizeToContent();
    return cKXWin::Init();
}

// May run more than once, as the destructor calls it again. Each pointer becomes null as it is
// released, so the button gives up its reference only once.
bool cKXWinBtn::Shutdown()
{
    HideTip();
    Hide();
    if (mImage != nullptr)
        std::exchange(mImage, nullptr)->Release();
    if (mFont != nullptr)
        std::exchange(mFont, nullptr)->Release();
    return cKXWin::Shutdown();
}

void cKXWinBtn::GetClassName(cWQStringInterface& out)
{
    out.AssignCString("cKXWinBtn");
}

void cKXWinBtn::Notify(uint32_t code, uintptr_t param2, uintptr_t param3)
{
    PostWindowMessage(GetOwner(), kKXWinMsgNotify, code, param2, param3);
}

// The bits are stored before the layout runs, because LayoutContent reads mState to choose the
// frame. There is no test for a real change: turning on a button that is already on posts the
// toggled notification again. Pass one bit at a time, as the comparisons below look at the whole
// mask.
void cKXWinBtn::ChangeState(uint32_t mask, bool on)
{
    mState = on ? mState | mask : mState & ~mask;
    // The toggled notification does not carry the new state, unlike the pressed one, so an owner
    // that needs it has to ask IsOn.
    if (mask == kKXBtnOn)
        Notify(kKXWinNotifyBtnToggled, GetID(), 0);
    else if (mask == kKXBtnPressed)
        Notify(kKXWinNotifyBtnPressed, GetID(), on ? 1 : 0);
    if (IsLayoutMask(mask))
        LayoutContent(GetWidth(), GetHeight());
    else if (mask == kKXBtnRedrawOnly)
        Invalidate();
}

// Posts two notifications for one click, first with the window pointer and then with the control
// id. The pointer is cast to cKXWin first, because the receiver gets a bare integer and can only
// turn it back into the type it was made from. No state bit changes here.
bool cKXWinBtn::Click(uint32_t)
{
    Notify(kKXWinNotifyBtnClickWindow, reinterpret_cast<uintptr_t>(static_cast<cKXWin*>(this)), 0);
    Notify(kKXWinNotifyBtnClick, GetID(), 0);
    return true;
}

// Translates a draw style into a strip kind and the rectangle of the first frame. Styles 2 to 5
// use four frames side by side and styles 6 and 7 use eight, so a rect 128 wide gives frames of 32
// or 16. The division drops the remainder: a width of 130 still gives 32.
bool cKXWinBtn::SetDrawStyle(uint32_t style, cKXBuffer* image, const cKXRect* rect)
{
    if (style == 0)
        return false;
    mDrawStyle = style;
    uint32_t kind = 0;
    cKXRect frame;
    if (style == 1) {
        kind = 0;
    } else if (style <= 5) {
        if (rect == nullptr)
            return false;
        kind = 1;
        frame = {rect->left, rect->top, rect->left + rect->Width() / 4, rect->bottom};
    } else if (style <= 7) {
        if (rect == nullptr)
            return false;
        kind = 3;
        frame = {rect->left, rect->top, rect->left + rect->Width() / 8, rect->bottom};
    } else {
        return false;
    }
    if (image != nullptr)
        return SetImageStrip(image, &frame, kind);
    // Without an image the rect is taken whole as the frame, not divided. The fallback serves only
    // style 1, since the other styles have already returned when rect is null.
    const cKXRect fallback{0, 0, 128, 32};
    return SetImageStrip(nullptr, rect != nullptr ? rect : &fallback, kind);
}

// Accepts a strip only while the window is not created and no image is held. SetImage can swap the
// picture later, but it keeps the frame rectangle and strip kind chosen here.
bool cKXWinBtn::SetImageStrip(cKXBuffer* image, const cKXRect* frame, uint32_t kind)
{
    if (IsCreated() || mImage != nullptr)
        return false;
    if (image != nullptr)
        image->AddRef();
    mImage = image;
    if (frame != nullptr)
        mFrame = *frame;
    // Starts at frame 0; LayoutContent then moves it along by whole frame widths.
    mFrameX = mFrame.left;
    mStripKind = kind;
    if ((image != nullptr && image->IsColorKeyed()) || kind == 0)
        cKXWin::SetFlag(kKXWinFlagColorKey, true);
    // Kinds 4 and 5 are not produced by SetDrawStyle. They serve direct callers and pick the
    // matching draw style themselves; kind 5 also sets the alignment together with its text code.
    if (kind == 4) {
        mDrawStyle = 3;
    } else if (kind == 5) {
        mDrawStyle = 6;
        mAlignment = 2;
        mTextAlignCode = 2;
    } else if (kind != 0 && kind != 1 && kind != 3) {
        return false;
    }
    if ((mState & kKXBtnSizeToContent) != 0)
        SizeToContent();
    LayoutContent(GetWidth(), GetHeight());
    return true;
}

void cKXWinBtn::GetImageRect(cKXRect* out)
{
    if (out != nullptr)
        *out = mFrame;
}

void cKXWinBtn::SetImage(cKXBuffer* image)
{
    // The new image is referenced before the old one is released, so passing the image already
    // held cannot destroy it in between.
    if (image != nullptr)
        image->AddRef();
    if (mImage != nullptr)
        mImage->Release();
    mImage = image;
    Invalidate();
}

// Colour slots that are still unset are filled from the font, even ones with its colour and odd
// ones with its back colour. Once filled they stay, so a later font changes them only after
// ResetColor has cleared them.
void cKXWinBtn::SetFont(cKXFont* font)
{
    if (font != nullptr)
        font->AddRef();
    if (mFont != nullptr)
        mFont->Release();
    mFont = font;
    if (font != nullptr) {
        for (uint32_t i = 0; i < 6; ++i) {
            if (mColors[i] == kKXColorUnset)
                mColors[i] = (i % 2 == 0) ? font->GetColor() : font->GetBackColor();
        }
    }
    LayoutContent(GetWidth(), GetHeight());
}

bool cKXWinBtn::SetColor(uint32_t index, uint32_t colour)
{
    if (index >= 6)
        return false;
    if (mColors[index] != colour) {
        mColors[index] = colour;
        Invalidate();
    }
    return true;
}

// The multi-line text calls number the alignments differently, so 0, 1 and 2 become 1, 0 and 2.
void cKXWinBtn::SetTextAlignment(uint32_t alignment)
{
    mAlignment = alignment;
    if (alignment == 0)
        mTextAlignCode = 1;
    else if (alignment == 1)
        mTextAlignCode = 0;
    else if (alignment == 2)
        mTextAlignCode = 2;
    LayoutContent(GetWidth(), GetHeight());
}

void cKXWinBtn::GetTextAlignment(uint32_t* out)
{
    if (out != nullptr)
        *out = mAlignment;
}

// Margins are kept as bytes, so values have to be 0 to 255; 300 would be stored as 44.
void cKXWinBtn::SetMargins(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    mMargins[0] = static_cast<uint8_t>(left);
    mMargins[1] = static_cast<uint8_t>(top);
    mMargins[2] = static_cast<uint8_t>(right);
    mMargins[3] = static_cast<uint8_t>(bottom);
    LayoutContent(GetWidth(), GetHeight());
}

void cKXWinBtn::GetMargins(uint8_t* left, uint8_t* top, uint8_t* right, uint8_t* bottom)
{
    if (left != nullptr)
        *left = mMargins[0];
    if (top != nullptr)
        *top = mMargins[1];
    if (right != nullptr)
        *right = mMargins[2];
    if (bottom != nullptr)
        *bottom = mMargins[3];
}

// Reads only left and top, which stand for both sides when the margins came from SetMarginsHV.
void cKXWinBtn::GetMarginsHV(uint8_t* h, uint8_t* v)
{
    if (h != nullptr)
        *h = mMargins[0];
    if (v != nullptr)
        *v = mMargins[1];
}

bool cKXWinBtn::SizeToContent()
{
    int32_t minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (!GetPreferredSize(&minW, &minH, &maxW, &maxH))
        return false;
    return SetSize(minW, minH);
}

// Works out the allowed size range from the caption, frame, margins and draw style; any out
// pointer may be null. It measures first, so it also refreshes the stored caption size and may
// pick up a font from the style.
bool cKXWinBtn::GetPreferredSize(int32_t* minWidth, int32_t* minHeight, int32_t* maxWidth, int32_t* maxHeight)
{
    MeasureCaption();
    const int32_t mw = mMargins[0] + mMargins[2];
    const int32_t mh = mMargins[1] + mMargins[3];
    const int32_t w = mCaptionWidth;
    const int32_t h = mCaptionHeight;
    const int32_t fw = mFrame.Width();
    const int32_t fh = mFrame.Height();
    const bool shown = (mState & kKXBtnCaptionShown) != 0;
    int32_t minW = 0, minH = 0, maxW = kNoLimit, maxH = kNoLimit;
    switch (mDrawStyle) {
    case 1:
        minW = mw + w;
        minH = mh + h;
        break;
    case 2:
    case 4:
        // For a shown caption 50 wide, side margins of 4 and a 32 by 32 frame, the width runs from
        // 58 up to the limit. With an image the height is fixed at 32, because Draw tiles the
        // strip sideways but not downwards.
        minW = shown ? mw + w : fw;
        minH = mh + h;
        if (mImage != nullptr) {
            minW = std::max(minW, fw);
            minH = fh;
            maxH = fh;
        }
        break;
    case 3:
    case 5:
        // The frame alone sets the size here, so a caption does not widen the button.
        minW = maxW = fw;
        minH = maxH = fh;
        break;
    case 6:
    case 7:
        if (shown) {
            // Image and caption sit side by side, so widths add up while the height takes the
            // larger one: a frame 16 wide, a caption 50 wide and side margins of 4 need at least
            // 74.
            minW = mw + w + fw;
            minH = std::max(mh + h, fh);
            maxH = minH;
        } else {
            minW = maxW = fw;
            minH = maxH = fh;
        }
        break;
    default:
        if (mImage == nullptr) {
            minW = shown ? w : 16;
            minH = shown ? h : 16;
        } else {
            minW = shown ? std::max(fw, w) : fw;
            minH = shown ? std::max(fh, h) : fh;
        }
        maxW = minW;
        maxH = minH;
        break;
    }
    if (minWidth != nullptr)
        *minWidth = minW;
    if (minHeight != nullptr)
        *minHeight = minH;
    if (maxWidth != nullptr)
        *maxWidth = maxW;
    if (maxHeight != nullptr)
        *maxHeight = maxH;
    return true;
}

// Clamps only when the size changes, so a plain move keeps the present size. The left top corner
// stays as asked and the other edges give way: with a minimum width of 58, a request from 10 to 50
// becomes 10 to 68.
bool cKXWinBtn::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t width = std::max(right - left, 0);
    int32_t height = std::max(bottom - top, 0);
    if (width != GetWidth() || height != GetHeight()) {
        int32_t minW = 0, minH = 0, maxW = 0, maxH = 0;
        if (GetPreferredSize(&minW, &minH, &maxW, &maxH)) {
            // std::clamp requires an upper bound that is not below the lower one. The inner
            // std::max keeps that true when a very long caption pushes the minimum past kNoLimit.
            width = std::clamp(width, minW, std::max(minW, maxW));
            height = std::clamp(height, minH, std::max(minH, maxH));
        }
    }
    const bool ok = cKXWin::SetArea(left, top, left + width, top + height);
    LayoutContent(width, height);
    return ok;
}

uint32_t cKXWinBtn::SetFlag(uint32_t mask, bool on)
{
    const uint32_t result = cKXWin::SetFlag(mask, on);
    if (mask == kKXWinFlagVisible) {
        Invalidate();
    } else if (mask == kKXWinFlagEnabled) {
        // The disabled look is a different strip frame, and only LayoutContent selects frames, so
        // a repaint alone would show the old one.
        LayoutContent(GetWidth(), GetHeight());
        Invalidate();
    }
    return result;
}

void cKXWinBtn::SetCaption(const cWQStringInterface& caption)
{
    cKXWin::SetCaption(caption);
    MeasureCaption();
    LayoutContent(GetWidth(), GetHeight());
}

void cKXWinBtn::SetHotKey(uint32_t hotKey)
{
    cKXWin::SetHotKey(hotKey);
    // GetCaption returns a reference to the window's own string. The copy keeps SetCaption from
    // being given that same string as its source.
    const cWQString caption(GetCaption());
    SetCaption(caption);
}

// Leaves the caption size at 0 when there is no font or the caption is hidden. A font taken from
// the style gets its own reference here, but unlike SetFont this does not fill mColors, so unset
// colours stay unset.
void cKXWinBtn::MeasureCaption()
{
    if (mFont == nullptr) {
        cKXWinStyle* style = KXGetWinStyle();
        cKXFont* font = nullptr;
        if (style != nullptr) {
            font = style->GetFont(kKXStyleFontButton);
            if (font == nullptr)
                font = style->GetFont(kKXStyleFontDefault);
        }
        if (font != nullptr) {
            font->AddRef();
            mFont = font;
        }
    }
    mCaptionWidth = 0;
    mCaptionHeight = 0;
    if (mFont == nullptr || (mState & kKXBtnCaptionShown) == 0)
        return;
    const cWQString& caption = GetCaption();
    if ((mState & kKXBtnMultiLine) == 0) {
        cKXRect extent;
        mFont->GetTextRect(caption.Data(), caption.Length(), &extent);
        mCaptionWidth = extent.Width();
        mCaptionHeight = extent.Height();
        return;
    }
    // Wraps at the window's present width, which is why SetArea sets the area before it lays out
    // the content. A window 100 wide with side margins of 4 leaves 92.
    const int32_t available = GetWidth() - mMargins[0] - mMargins[2];
    const uint32_t lines = mFont->CountLines(caption.Data(), caption.Length(), available);
    // Three lines of a font 12 high give 36, and for wrapped text that height is then used to ask
    // the font for the width.
    mCaptionHeight = static_cast<int32_t>(lines) * mFont->GetCharHeight(0);
    if (lines <= 1) {
        cKXRect extent;
        mFont->GetTextRect(caption.Data(), caption.Length(), &extent);
        mCaptionWidth = extent.Width();
    } else {
        mCaptionWidth =
            static_cast<int32_t>(mFont->GetWidthForHeight(caption.Data(), caption.Length(), mCaptionHeight));
    }
}

// Centres the caption vertically and puts it in the centre, left or right of the box for alignment
// 0, 1 or 2. In a box from 0 to 100, a caption 40 wide starts at 30, 0 or 60.
void cKXWinBtn::PlaceCaption(const cKXRect& box)
{
    int32_t x = 0;
    int32_t y = 0;
    if (mAlignment <= 2) {
        if (mAlignment == 0)
            x = box.left + (box.Width() - mCaptionWidth) / 2;
        else if (mAlignment == 1)
            x = box.left;
        else
            x = box.right - mCaptionWidth;
        y = box.top + (box.Height() - mCaptionHeight) / 2;
    }
    mCaptionBox = {x, y, x + mCaptionWidth, y + mCaptionHeight};
}

// Recomputes what Draw reads: the strip frame, the image position and the caption box, all
// positions relative to the button's left top corner. Invalidate comes first, so the early returns
// below still lead to a repaint.
void cKXWinBtn::LayoutContent(int32_t width, int32_t height)
{
    Invalidate();
    MeasureCaption();
    const int32_t fw = mFrame.Width();
    const int32_t fh = mFrame.Height();
    const bool disabled = Disabled();
    const bool pressed = (mState & kKXBtnPressed) != 0;
    const bool hover = (mState & kKXBtnHover) != 0;
    const bool on = (mState & kKXBtnOn) != 0;
    const cKXRect inner{mMargins[0], mMargins[1], width - mMargins[2], height - mMargins[3]};
    int32_t n = -1;
    cKXRect box = inner;
    switch (mStripKind) {
    case 0:
        break;
    case 1: {
        // Styles 4 and 5 look pushed while on as well as while pressed. The frames run disabled,
        // normal, pushed, hover, and disabled wins over the rest. With frames 32 wide starting at
        // 0, a pressed button reads from x 64.
        const bool pushed = (mDrawStyle == 4 || mDrawStyle == 5) ? (pressed || on) : pressed;
        n = disabled ? 0 : pushed ? 2 : hover ? 3 : 1;
        mImageX = 0;
        mImageY = 0;
        break;
    }
    case 3:
    case 5:
        // Eight frames in pairs, on before off: 0 and 1 idle, 2 and 3 hover, 4 and 5 pressed, 6
        // and 7 disabled. A hovered button that is on shows frame 2.
        if (mStripKind == 3)
            n = disabled ? (on ? 6 : 7) : pressed ? (on ? 4 : 5) : hover ? (on ? 2 : 3) : (on ? 0 : 1);
        else
            n = disabled ? 0 : pressed ? 2 : on ? 3 : 1;
        if (mAlignment > 2)
            return;
        mImageX = mAlignment == 1 ? width - fw : 0;
        mImageY = (height - fh) / 2;
        // This box is exactly as large as the caption, so PlaceCaption finds the same spot for
        // alignments 0 to 2. The alignment only decides the image's side: 1 puts it on the right,
        // and otherwise the caption moves right by one frame width.
        box = {mMargins[0], mMargins[1], mMargins[0] + mCaptionWidth, mMargins[1] + mCaptionHeight};
        if (mAlignment != 1) {
            box.left += fw;
            box.right += fw;
        }
        break;
    case 4:
        n = disabled ? 0 : pressed ? 2 : 1;
        mImageX = 0;
        mImageY = (height - fh) / 2;
        break;
    default:
        return;
    }
    // Kind 0 has no frames and leaves n at -1, which keeps mFrameX as it was.
    if (n >= 0)
        mFrameX = mFrame.left + n * fw;
    if ((mState & kKXBtnCaptionShown) != 0)
        PlaceCaption(box);
}

// Paints the strip or bevel first and the caption on top. Only a missing buffer gives false; a
// lock that fails skips its own layer and the caption is still drawn.
bool cKXWinBtn::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return false;
    const cKXRect& draw = GetDrawRectRef();
    const bool pressed = (mState & kKXBtnPressed) != 0;
    const bool on = (mState & kKXBtnOn) != 0;
    if (mImage != nullptr) {
        if (buffer->Lock(kKXLockBlit)) {
            const int32_t fw = mFrame.Width();
            const int32_t fh = mFrame.Height();
            if (mDrawStyle == 2 || mDrawStyle == 4) {
                // Left and right thirds at the edges, the middle tiled between.
                const int32_t slice = fw / 3;
                // A frame narrower than 3 gives a slice of 0, with which the tiling loop would
                // never advance. A frame 32 wide gives slices of 10, so its last two columns are
                // not drawn.
                if (slice > 0) {
                    const cKXRect leftSrc{mFrameX, mFrame.top, mFrameX + slice, mFrame.bottom};
                    const cKXRect midSrc{mFrameX + slice, mFrame.top, mFrameX + 2 * slice, mFrame.bottom};
                    const cKXRect rightSrc{mFrameX + 2 * slice, mFrame.top, mFrameX + 3 * slice, mFrame.bottom};
                    const cKXRect leftDst{draw.left, draw.top, draw.left + slice, draw.top + fh};
                    const cKXRect rightDst{draw.right - slice, draw.top, draw.right, draw.top + fh};
                    buffer->Blit(mImage, &leftSrc, &leftDst, &draw);
                    for (int32_t x = draw.left + slice; x < draw.right - slice; x += slice) {
                        // The last tile is cut to the space left, and the source is cut to the
                        // same width so both match. In an area from 0 to 95 with slices of 10, the
                        // last tile runs from 80 to 85 and takes 5 source columns.
                        const cKXRect dst{x, draw.top, std::min(x + slice, draw.right - slice), draw.top + fh};
                        const cKXRect src{midSrc.left, midSrc.top, midSrc.left + dst.Width(), midSrc.bottom};
                        buffer->Blit(mImage, &src, &dst, &draw);
                    }
                    buffer->Blit(mImage, &rightSrc, &rightDst, &draw);
                }
            } else {
                const cKXRect src{mFrameX, mFrame.top, mFrameX + fw, mFrame.bottom};
                const cKXRect dst{draw.left + mImageX, draw.top + mImageY, draw.left + mImageX + fw,
                                  draw.top + mImageY + fh};
                buffer->Blit(mImage, &src, &dst, &draw);
            }
            buffer->Unlock(kKXLockBlit);
        }
    } else if ((mState & kKXBtnNoBevel) == 0) {
        // Styles 2 and 3 look sunk only while pressed, and styles 4 to 7 also while on. Style 1
        // keeps the raised value.
        const bool sunk = ((mDrawStyle == 2 || mDrawStyle == 3) && pressed) ||
                          (mDrawStyle >= 4 && mDrawStyle <= 7 && (pressed || on));
        if (buffer->Lock(kKXLockLines)) {
            buffer->DrawBevel(&draw, GetBackColorNative(), sunk ? 0 : 1, 1);
            if ((mState & kKXBtnHover) != 0) {
                const cKXRect inner{draw.left + 1, draw.top + 1, draw.right - 1, draw.bottom - 1};
                buffer->FrameRect(&inner, 0xFFFF, 1);
            }
            buffer->Unlock(kKXLockLines);
        }
    }
    if ((mState & kKXBtnCaptionShown) != 0 && mFont != nullptr) {
        // Colour slots go in pairs: 0 and 1 normal, 2 and 3 hover, 4 and 5 disabled, with disabled
        // taking priority over hover.
        const uint32_t pair = Disabled() ? 4 : (mState & kKXBtnHover) != 0 ? 2 : 0;
        const uint32_t first = mColors[pair];
        const uint32_t second = mColors[pair + 1];
        // The comparison yields 1 or 0, so a pressed caption moves one pixel right and down if
        // kKXBtnPressOffset is set.
        const int32_t offset = (mState & (kKXBtnPressOffset | kKXBtnPressed)) == (kKXBtnPressOffset | kKXBtnPressed);
        const cWQString& caption = GetCaption();
        // The colour calls need both values, so one unset slot is enough to use the font's own
        // colours.
        const bool own = first == kKXColorUnset || second == kKXColorUnset;
        if ((mState & kKXBtnMultiLine) == 0) {
            const int32_t x = draw.left + mCaptionBox.left + offset;
            const int32_t y = draw.top + mCaptionBox.top + offset;
            if (own)
                mFont->DrawText(buffer, x, y, caption.Data(), caption.Length());
            else
                mFont->DrawTextColors(buffer, x, y, caption.Data(), caption.Length(), first, second);
        } else {
            const cKXRect box{draw.left + mCaptionBox.left + offset, draw.top + mCaptionBox.top + offset,
                              draw.left + mCaptionBox.right + offset, draw.top + mCaptionBox.bottom + offset};
            if (own)
                mFont->DrawWrappedAligned(buffer, &box, caption.Data(), caption.Length(), mTextAlignCode);
            else
                mFont->DrawWrappedAlignedColors(buffer, &box, caption.Data(), caption.Length(), first, second,
                                                mTextAlignCode);
        }
    }
    return true;
}

// Enter clicks at once, with no pressed look, no sound and no change of the on bit. Space goes
// through the mouse handlers and gets all of these. Other keys are handed to the owner.
bool cKXWinBtn::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    if (key == kKeyEnter)
        return Click(0);
    if (key == kKeySpace) {
        // Key repeat brings many key-down events for one press; the held bit lets only the first
        // become a button press.
        if ((mState & kKXBtnSpaceHeld) == 0) {
            mState |= kKXBtnSpaceHeld;
            SendWindowMessage(this, kKXWinMsgLeftButtonDown, KXWinPointWord(1), KXWinPointWord(1), modifiers);
        }
        return true;
    }
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cKXWinBtn::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    if (key == kKeySpace) {
        mState &= ~kKXBtnSpaceHeld;
        // Uses the same point as the press. It lies inside any button larger than that, so
        // OnLeftButtonUp can count the release as a click.
        SendWindowMessage(this, kKXWinMsgLeftButtonUp, KXWinPointWord(1), KXWinPointWord(1), modifiers);
        return true;
    }
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyUp, key, modifiers, 0);
}

// Toggle buttons act on the press: they flip the on bit and click without taking the capture or
// the pressed bit. Others take the capture and leave the click to OnLeftButtonUp. A second press
// while still pressed, by mouse or Space, is swallowed.
bool cKXWinBtn::OnLeftButtonDown(int32_t, int32_t, uint32_t)
{
    if ((mState & kKXBtnPressed) != 0)
        return true;
    HideTip();
    if ((mState & kKXBtnToggle) != 0) {
        ChangeState(kKXBtnOn, (mState & kKXBtnOn) == 0);
        Click(0);
    } else {
        SetCapture();
        ChangeState(kKXBtnPressed, true);
    }
    Invalidate();
    PlayClickSound();
    return true;
}

// Clicks only when released inside while pressed and holding the capture. This flips the on bit
// for push buttons too. The capture is kept after a release inside, so OnMouseMove can still
// notice the pointer leaving.
bool cKXWinBtn::OnLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    if ((mState & kKXBtnToggle) != 0)
        return true;
    if (HasCapture()) {
        if (ContainsLocalPoint(x, y)) {
            if ((mState & kKXBtnPressed) != 0) {
                ChangeState(kKXBtnOn, (mState & kKXBtnOn) == 0);
                Click(0);
            }
        } else {
            ReleaseCapture();
            PlayClickSound();
        }
    }
    // Runs after the click, so the owner's pressed notification with 0 is posted behind the click
    // notifications.
    ChangeState(kKXBtnPressed, false);
    Invalidate();
    return true;
}

// Holding the capture lets the button see moves outside its area, which is how it learns that the
// pointer has left. While pressed nothing changes here, so dragging out and back in does not
// cancel the press.
bool cKXWinBtn::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    if ((mState & kKXBtnPressed) != 0)
        return true;
    if (!HasCapture()) {
        SetCapture();
        ChangeState(kKXBtnHover, true);
        ShowTip();
    } else if (!ContainsLocalPoint(x, y)) {
        ChangeState(kKXBtnHover, false);
        ReleaseCapture();
    } else if ((mState & kKXBtnHover) == 0) {
        ChangeState(kKXBtnHover, true);
        ShowTip();
    }
    return true;
}

bool cKXWinBtn::OnCaptureChanged(cKXWin* capture)
{
    if (capture != this) {
        // Cleared directly and not through ChangeState, so the owner gets no pressed notification
        // when the capture is lost, and one layout covers both bits.
        mState &= ~(kKXBtnHover | kKXBtnPressed);
        LayoutContent(GetWidth(), GetHeight());
        HideTip();
    }
    return true;
}

void cKXWinBtn::PlayClickSound()
{
    KXPlayControlSound(mSoundId);
}

bool cKXWinBtn::SetSoundID(uint32_t index, uint32_t soundId)
{
    if (index != 0)
        return false;
    mSoundId = soundId;
    return true;
}

// Empty text also hides a tip that is on show.
void cKXWinBtn::SetTipText(const cWQStringInterface& text)
{
    if (text.Length() == 0)
        ClearTipText();
    else
        mTipText.AssignString(text);
}

void cKXWinBtn::ClearTipText()
{
    HideTip();
    mTipText.Assign("", 0);
}

void cKXWinBtn::GetTipFlags(uint32_t* out)
{
    if (out != nullptr)
        *out = mTipFlags;
}

// Stored in 16 bits, so each coordinate has to lie between -32768 and 32767.
void cKXWinBtn::SetTipAnchor(int32_t x, int32_t y)
{
    mTipAnchorX = static_cast<int16_t>(x);
    mTipAnchorY = static_cast<int16_t>(y);
}

void cKXWinBtn::GetTipAnchor(int32_t* x, int32_t* y)
{
    if (x != nullptr)
        *x = mTipAnchorX;
    if (y != nullptr)
        *y = mTipAnchorY;
}

// Needs both kKXBtnTip and some text; with either missing nothing is sent and mTipId keeps its old
// value.
void cKXWinBtn::ShowTip()
{
    if ((mState & kKXBtnTip) == 0 || mTipText.Length() == 0)
        return;
    cKXMessageServerInterface* server = KXGetMessageServer();
    if (server == nullptr)
        return;
    cKXTipRequest request;
    request.flags = ((mState & kKXBtnTipFlag1) != 0 ? 1u : 0u) | ((mState & kKXBtnTipFlag2) != 0 ? 2u : 0u) |
                    mTipFlags;
    // Passes the address of the member string, so the text belongs to the button and lives no
    // longer than it does.
    request.text = reinterpret_cast<uintptr_t>(&mTipText);
    // This flag selects the anchor, given relative to the button, as an empty rectangle at one
    // screen point. Otherwise the tip gets the button's whole screen area.
    if ((mTipFlags & 0x10000) != 0) {
        int32_t x = mTipAnchorX;
        int32_t y = mTipAnchorY;
        LocalToScreen(&x, &y);
        request.left = request.right = x;
        request.top = request.bottom = y;
    } else {
        cKXRect screen;
        GetScreenArea(&screen);
        request.left = screen.left;
        request.top = screen.top;
        request.right = screen.right;
        request.bottom = screen.bottom;
    }
    server->SendMessage({kKXMsgShowTip, reinterpret_cast<uintptr_t>(&request), 0, 0});
    // The request lives on the stack, so the receiver has to write the id before SendMessage
    // returns.
    mTipId = request.tipId;
}

// Sends the last known id without tracking whether a tip is on show, so it can be called at any
// time, even with the initial id of 0.
void cKXWinBtn::HideTip()
{
    cKXMessageServerInterface* server = KXGetMessageServer();
    if (server != nullptr)
        server->SendMessage({kKXMsgHideTip, mTipId, 0, 0});
}
