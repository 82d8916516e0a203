/*
 * Joins a window and a control interface in one object, so that callers can hold either pointer
 * and reach the same state. The setters store their value and in many cases run LayoutContent,
 * which turns state, margins, caption and frame into the positions that Draw uses. Tips travel
 * separately, as a request structure handed to the message server, which fills in an id that is
 * kept for hiding the tip later. Font and image are held by reference count and given up in
 * Shutdown.
 */
#pragma once
// cKXWinBtn: the one button control. Push, toggle, check-box-like and image
// buttons are this class in draw styles 1 to 7. It tracks press, hover and
// toggle state, answers Enter and Space, plays its click sound, offers a
// help tip and tells its owner about clicks and state changes.

#include <cstdint>

#include "foundation/text/string_object.h"
#include "windows/core/win.h"

class cKXFont;

inline constexpr KXCLSID kKXCLSIDWinBtn{0x22ECFC47};
inline constexpr KXIID kKXIIDWinBtn{0x8810};  // cKXWinBtnInterface*

// Help-tip messages sent through the message server.
inline constexpr uint32_t kKXMsgShowTip = 0x22C010D0;  // param1: a cKXTipRequest*
inline constexpr uint32_t kKXMsgHideTip = 0x22C010D8;  // param1: the tip id

// The tip request as the receiver reads it: eleven words.
struct cKXTipRequest {
    uint32_t one = 1;
    // Bit 1 comes from kKXBtnTipFlag1 and bit 2 from kKXBtnTipFlag2, joined with whatever
    // SetTipFlags stored.
    uint32_t flags = 0;
    uintptr_t text = 0;  // const cWQString*
    // Screen coordinates. For an anchored tip left equals right and top equals bottom.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t word7 = 0;
    uint32_t word8 = 0x00FFFFE0;
    uint32_t word9 = 0;
    uint32_t tipId = 0;  // the receiver writes the tip id here
};

// State bits.
inline constexpr uint32_t kKXBtnOn = 0x1;
// A mode and not a momentary state: with it the button flips kKXBtnOn on the press instead of on
// the release.
inline constexpr uint32_t kKXBtnToggle = 0x2;
inline constexpr uint32_t kKXBtnCaptionShown = 0x4;
inline constexpr uint32_t kKXBtnNoBevel = 0x10;
// Acted on by Init and SetImageStrip. Turning it on later through SetState only lays out the
// content again; call SizeToContent to resize.
inline constexpr uint32_t kKXBtnSizeToContent = 0x20;
inline constexpr uint32_t kKXBtnMultiLine = 0x40;
// Shifts the caption by one pixel both ways while the button is pressed.
inline constexpr uint32_t kKXBtnPressOffset = 0x80;
// Not among the default bits, so tip text alone shows nothing until this is turned on.
inline constexpr uint32_t kKXBtnTip = 0x100;
inline constexpr uint32_t kKXBtnTipFlag1 = 0x200;
inline constexpr uint32_t kKXBtnTipFlag2 = 0x400;
inline constexpr uint32_t kKXBtnPressed = 0x1000;
inline constexpr uint32_t kKXBtnHover = 0x2000;
// Set from the first Space key-down to its key-up, to filter out key repeat.
inline constexpr uint32_t kKXBtnSpaceHeld = 0x4000;
// Passing this alone to SetState asks for a repaint with no new layout and no notification.
inline constexpr uint32_t kKXBtnRedrawOnly = 0x1000000;
// Made of 0x400, 0x200, 0x80, 0x20 and 0x4: both tip flags, the press offset, size to content and
// the shown caption.
inline constexpr uint32_t kKXBtnStateDefault = 0x6A4;

// The control interface part, in slot order.
class cKXWinBtnInterface : public cKXInterface {
public:
    // Callers go through the virtual table, so the order of declarations is part of the contract.
    // Moving or inserting a method shifts the slots after it and breaks code built against the old
    // order.
    virtual void SetID(uint32_t id) = 0;
    virtual uint32_t GetID() = 0;
    virtual void SetCaption(const cWQStringInterface& caption) = 0;
    virtual cWQString& GetCaption() = 0;
    virtual cKXWin* GetWindow() = 0;
    virtual bool TestState(uint32_t mask) = 0;
    virtual void SetState(uint32_t mask, bool on) = 0;
    virtual void TurnOn() = 0;
    virtual void TurnOff() = 0;
    virtual bool IsOn() = 0;
    virtual void SetOn(bool on) = 0;
    // The same as IsOn (a second slot of the same name).
    virtual bool IsOnAgain() = 0;
    virtual uint32_t GetDrawStyle() = 0;
    virtual bool SetDrawStyle(uint32_t style, cKXBuffer* image, const cKXRect* rect) = 0;
    virtual int32_t GetImageWidth() = 0;
    virtual int32_t GetImageHeight() = 0;
    virtual void GetImageRect(cKXRect* out) = 0;
    // Holds a slot, as does the next one, so the methods after them keep their positions.
    virtual bool ReservedBtn20() { return false; }
    virtual bool ReservedBtn21() { return false; }
    virtual void SetImage(cKXBuffer* image) = 0;
    virtual cKXBuffer* GetImage() = 0;
    virtual void SetFont(cKXFont* font) = 0;
    virtual bool SetColor(uint32_t index, uint32_t colour) = 0;
    virtual bool ResetColor(uint32_t index) = 0;
    virtual void SetTextAlignment(uint32_t alignment) = 0;
    virtual void GetTextAlignment(uint32_t* out) = 0;
    virtual void SetMargins(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) = 0;
    virtual void SetMarginsHV(uint32_t h, uint32_t v) = 0;
    virtual void GetMargins(uint8_t* left, uint8_t* top, uint8_t* right, uint8_t* bottom) = 0;
    virtual void GetMarginsHV(uint8_t* h, uint8_t* v) = 0;
    virtual bool SizeToContent() = 0;
    virtual bool GetPreferredSize(int32_t* minWidth, int32_t* minHeight, int32_t* maxWidth, int32_t* maxHeight) = 0;
    virtual void SetTipText(const cWQStringInterface& text) = 0;
    virtual void GetTipText(cWQStringInterface& out) = 0;
    virtual void ClearTipText() = 0;
    virtual void SetTipFlags(uint32_t flags) = 0;
    virtual void GetTipFlags(uint32_t* out) = 0;
    virtual void SetTipAnchor(int32_t x, int32_t y) = 0;
    virtual void GetTipAnchor(int32_t* x, int32_t* y) = 0;
    virtual bool SetSoundID(uint32_t index, uint32_t soundId) = 0;
    virtual uint32_t GetSoundID(uint32_t index) = 0;
    virtual bool SetImageStrip(cKXBuffer* image, const cKXRect* frame, uint32_t kind) = 0;
    virtual bool Click(uint32_t unused) = 0;

protected:
    // Protected and not virtual, so nobody can delete a button through this interface; holders
    // give it up with Release.
    ~cKXWinBtnInterface() = default;
};

// Several methods, such as SetCaption and GetID, are declared by the interface and also exist in
// the window. The overrides here serve both, mostly by forwarding to the window.
class cKXWinBtn : public cKXWin, public cKXWinBtnInterface {
public:
    cKXWinBtn();
    cKXWinBtn(cKXWinMgr* manager, cWQKeyboardState* keyboardState);
    ~cKXWinBtn() override;

    // 0x8810 gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    // Forwarding to the window gives both bases one shared count, so a reference taken through one
    // pointer may be released through the other.
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    uint32_t GetID() override { return cKXWin::GetID(); }
    void SetID(uint32_t id) override { cKXWin::SetID(id); }
    uint32_t SetFlag(uint32_t mask, bool on) override;
    cWQString& GetCaption() override { return cKXWin::GetCaption(); }
    void SetCaption(const cWQStringInterface& caption) override;
    void SetHotKey(uint32_t hotKey) override;
    bool Draw() override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnCaptureChanged(cKXWin* capture) override;

    // The control interface.
    cKXWin* GetWindow() override { return this; }
    bool TestState(uint32_t mask) override { return (mState & mask) != 0; }
    // More than a bit setter: the on and pressed bits also post a notification to the owner, and
    // the layout bits rearrange the content.
    void SetState(uint32_t mask, bool on) override { ChangeState(mask, on); }
    void TurnOn() override { ChangeState(kKXBtnOn, true); }
    void TurnOff() override { ChangeState(kKXBtnOn, false); }
    bool IsOn() override { return (mState & kKXBtnOn) != 0; }
    void SetOn(bool on) override { ChangeState(kKXBtnOn, on); }
    bool IsOnAgain() override { return IsOn(); }
    uint32_t GetDrawStyle() override { return mDrawStyle; }
    bool SetDrawStyle(uint32_t style, cKXBuffer* image, const cKXRect* rect) override;
    int32_t GetImageWidth() override { return mFrame.right - mFrame.left; }
    int32_t GetImageHeight() override { return mFrame.bottom - mFrame.top; }
    void GetImageRect(cKXRect* out) override;
    void SetImage(cKXBuffer* image) override;
    cKXBuffer* GetImage() override { return mImage; }
    void SetFont(cKXFont* font) override;
    bool SetColor(uint32_t index, uint32_t colour) override;
    // While a slot is unset, Draw uses the font's own colours for its pair. The next SetFont with
    // a font fills the slot again.
    bool ResetColor(uint32_t index) override { return SetColor(index, kKXColorUnset); }
    void SetTextAlignment(uint32_t alignment) override;
    void GetTextAlignment(uint32_t* out) override;
    void SetMargins(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) override;
    // Left and right get h, top and bottom get v.
    void SetMarginsHV(uint32_t h, uint32_t v) override { SetMargins(h, v, h, v); }
    void GetMargins(uint8_t* left, uint8_t* top, uint8_t* right, uint8_t* bottom) override;
    void GetMarginsHV(uint8_t* h, uint8_t* v) override;
    bool SizeToContent() override;
    bool GetPreferredSize(int32_t* minWidth, int32_t* minHeight, int32_t* maxWidth, int32_t* maxHeight) override;
    void SetTipText(const cWQStringInterface& text) override;
    void GetTipText(cWQStringInterface& out) override { out.AssignString(mTipText); }
    void ClearTipText() override;
    // Read when the next tip is shown; one already on show is not updated.
    void SetTipFlags(uint32_t flags) override { mTipFlags = flags; }
    void GetTipFlags(uint32_t* out) override;
    void SetTipAnchor(int32_t x, int32_t y) override;
    void GetTipAnchor(int32_t* x, int32_t* y) override;
    bool SetSoundID(uint32_t index, uint32_t soundId) override;
    // Only index 0 has a sound; other indexes give 0, which is also the value of an unset sound.
    uint32_t GetSoundID(uint32_t index) override { return index == 0 ? mSoundId : 0; }
    bool SetImageStrip(cKXBuffer* image, const cKXRect* frame, uint32_t kind) override;
    bool Click(uint32_t unused) override;

    // Slots of the button's own, after the window's.
    virtual void GetClassName(cWQStringInterface& out);
    // Called from many setters and from state changes, even before Init, so an override must not
    // count on a finished window. The size is passed in, as SetArea hands over the clamped values.
    virtual void LayoutContent(int32_t width, int32_t height);

    // For tests and derived buttons.
    uint32_t GetStateBits() const { return mState; }
    cKXFont* GetFontPtr() const { return mFont; }
    const cKXRect& GetCaptionBox() const { return mCaptionBox; }
    int32_t GetCurrentFrameX() const { return mFrameX; }
    int32_t GetImageX() const { return mImageX; }
    int32_t GetImageY() const { return mImageY; }
    uint32_t GetStripKind() const { return mStripKind; }
    uint32_t GetTipId() const { return mTipId; }
    uint32_t GetColor(uint32_t index) const { return index < 6 ? mColors[index] : kKXColorUnset; }

private:
    void Construct();
    void ChangeState(uint32_t mask, bool on);
    void MeasureCaption();
    void PlaceCaption(const cKXRect& box);
    void PlayClickSound();
    void ShowTip();
    void HideTip();
    void Notify(uint32_t code, uintptr_t param2, uintptr_t param3);
    // Asked from the window flag each time and not kept in mState, so SetFlag has to lay out again
    // when it changes.
    bool Disabled() { return !IsFlagSet(kKXWinFlagEnabled); }

    uint32_t mState = kKXBtnStateDefault;
    cKXRect mCaptionBox;  // x, y relative to the draw rectangle; as left, top, right, bottom
    // Text size without margins, written by MeasureCaption; both are 0 while the caption is
    // hidden.
    int32_t mCaptionWidth = 0;
    int32_t mCaptionHeight = 0;
    // 0 centres the caption, 1 puts it left and 2 right. For strip kinds 3 and 5 it chooses the
    // image's side instead.
    uint32_t mAlignment = 0;
    // The same choice in the numbering of the multi-line text calls; 1 goes with alignment 0.
    uint16_t mTextAlignCode = 1;
    // In the order left, top, right, bottom.
    uint8_t mMargins[4] = {0, 0, 0, 0};
    cKXFont* mFont = nullptr;  // one reference
    uint32_t mColors[6] = {kKXColorUnset, kKXColorUnset, kKXColorUnset,
                           kKXColorUnset, kKXColorUnset, kKXColorUnset};
    // 0 counts as unset, and Init then takes the click sound from the style.
    uint32_t mSoundId = 0;
    // 0 means not chosen yet; Init turns it into 2.
    uint32_t mDrawStyle = 0;
    // Tells LayoutContent how the frames are ordered: kinds 1 and 5 use four, kind 3 uses eight,
    // kind 4 uses three and kind 0 none.
    uint32_t mStripKind = 0;
    // Frame 0 of the strip in image coordinates. The other frames follow to its right with the
    // same width and height.
    cKXRect mFrame;
    // Left edge, in the image, of the frame to draw now. With mFrame.left 10 and frames 20 wide,
    // frame 3 starts at 70.
    int32_t mFrameX = 0;
    // Offset of the image from the left top corner of the draw rectangle. Draw styles 2 and 4
    // ignore it and tile from the edge.
    int32_t mImageX = 0;
    int32_t mImageY = 0;
    cKXBuffer* mImage = nullptr;  // one reference
    cWQString mTipText;
    // The id from the latest ShowTip; HideTip sends it but does not reset it.
    uint32_t mTipId = 0;
    uint32_t mTipFlags = 0;
    int16_t mTipAnchorX = 0;
    int16_t mTipAnchorY = 0;
    bool mInitDone = false;
};
