#pragma once
// cKXWinTextField: the single-line text control. A byte string with caret,
// selection and horizontal scrolling, an optional maximum length, editable
// or read-only, margins, a border in three styles, three text colours and a
// selection highlight drawn opaque or blended. In the East-Asian languages
// a two-byte character is never split, in Thai a base letter and its mark
// move together.

#include <cstdint>
#include <string>

#include "foundation/text/string_object.h"
#include "windows/core/lead_bytes.h"
#include "windows/core/text_widths.h"
#include "windows/core/win.h"

class cKXFont;

inline constexpr KXCLSID kKXCLSIDWinTextField{0x21335C5A};
inline constexpr KXIID kKXIIDWinTextField{0x21335C59};  // cKXWinTextFieldInterface*
// The combo box's interface, which a read-only field hands its presses to.
inline constexpr KXIID kKXIIDWinComboBox{0x412CE496};  // cKXWinComboBoxInterface*

inline constexpr uint32_t kKXTextFieldNoLimit = 0xFFFFFFFF;
inline constexpr uint32_t kKXTextFieldColorUnset = 0xDEADBEEF;

// The language rules, shared with the other text controls.
bool KXIsDoubleByteLanguage(uint32_t language);
// The field's fonts' table: the lead bytes of the two-byte characters the
// field takes as they are typed, those its fonts draw as one character
// (narrower for the Chinese and Korean code pages than KXIsLeadByte);
// values above 0xFF count as lead bytes, Thai has none (its marks are
// KXIsInLeadByteList).
bool KXTextFieldFontIsLeadByte(uint32_t byte, uint32_t language);
// The code page's walk: the bytes of the character at index, split as the
// name check and the path code split text (KXIsLeadByte before a trail
// byte): 1 or 2; Thai and the single-byte languages 1.
uint32_t KXCodePageCharLength(const char* text, uint32_t length, uint32_t index, uint32_t language);
// 0 single byte, 1 first byte of a two-byte character (Thai: a combining
// mark), 2 its second byte; characters as KXCodePageCharLength splits.
uint32_t KXCharKindAt(const char* text, uint32_t length, uint32_t index, uint32_t language);

// The control interface part, in slot order.
class cKXWinTextFieldInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual void SetFont(cKXFont* font) = 0;
    virtual bool SetColor(uint32_t index, uint32_t colour) = 0;
    virtual bool SetTextColor(uint32_t colour) = 0;
    virtual bool GetColor(uint32_t index, uint32_t* out) = 0;
    virtual bool ResetColor(uint32_t index) = 0;
    virtual void SetFillBackground(bool on) = 0;
    virtual bool GetFillBackground() = 0;
    virtual void SetBorderStyle(uint32_t style) = 0;
    virtual void GetBorderStyle(uint32_t* out) = 0;
    virtual bool SetBorderColor(uint32_t colour) = 0;
    virtual bool SetBorderColorN(uint32_t index, uint32_t colour) = 0;
    virtual bool GetBorderColorN(uint32_t index, uint32_t* out) = 0;
    virtual void SetBorder(bool on) = 0;
    virtual void SetHighlightColor(uint32_t colour) = 0;
    virtual void GetHighlightColor(uint32_t* out) = 0;
    virtual void SetHighlightOpacity(float opacity) = 0;
    virtual void GetHighlightOpacity(float* out) = 0;
    virtual uint32_t GetText(cWQStringInterface& out) = 0;
    virtual void SetTextChars(const char* text) = 0;
    virtual void SetText(const cWQStringInterface* text) = 0;
    virtual void SetTextString(const cWQStringInterface& text) = 0;
    virtual bool SetCaretPos(uint32_t index) = 0;
    virtual bool IsEditable() = 0;
    virtual void SetEditable(bool on) = 0;
    virtual void SetMaxLength(uint32_t length) = 0;
    virtual bool SetSelection(uint32_t start, uint32_t count) = 0;
    virtual void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void GetMargins(int8_t* left, int8_t* top, int8_t* right, int8_t* bottom) = 0;
    virtual bool GetPreferredSize(int32_t* minWidth, int32_t* minHeight, int32_t* maxWidth, int32_t* maxHeight) = 0;
    virtual bool SetSoundID(uint32_t index, uint32_t soundId) = 0;
    virtual bool PlaySound(uint32_t index) = 0;

protected:
    ~cKXWinTextFieldInterface() = default;
};

class cKXWinTextField : public cKXWin, public cKXWinTextFieldInterface {
public:
    explicit cKXWinTextField(bool editable);
    cKXWinTextField(cKXWinMgr* manager, cWQKeyboardState* keyboardState, bool editable);
    ~cKXWinTextField() override;

    // 0x21335C59 gives the interface part; the rest as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }

    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    uint32_t SetFlag(uint32_t mask, bool on) override;
    bool Draw() override;
    bool OnChar(uint32_t character) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnFocusGained(cKXWin* previous) override;
    bool OnFocusLost(cKXWin* next) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnCaptureChanged(cKXWin*) override { return true; }

    // The control interface.
    cKXWin* GetWindow() override { return this; }
    void SetFont(cKXFont* font) override;
    bool SetColor(uint32_t index, uint32_t colour) override;
    bool SetTextColor(uint32_t colour) override { return SetColor(0, colour); }
    bool GetColor(uint32_t index, uint32_t* out) override;
    bool ResetColor(uint32_t index) override { return SetColor(index, kKXTextFieldColorUnset); }
    void SetFillBackground(bool on) override;
    bool GetFillBackground() override { return mFill; }
    void SetBorderStyle(uint32_t style) override { mBorderStyle = style; }
    void GetBorderStyle(uint32_t* out) override;
    bool SetBorderColor(uint32_t colour) override { return SetBorderColorN(0, colour); }
    bool SetBorderColorN(uint32_t index, uint32_t colour) override;
    bool GetBorderColorN(uint32_t index, uint32_t* out) override;
    void SetBorder(bool on) override { mBorderStyle = on ? 1 : 0; }
    void SetHighlightColor(uint32_t colour) override;
    void GetHighlightColor(uint32_t* out) override;
    void SetHighlightOpacity(float opacity) override;
    void GetHighlightOpacity(float* out) override;
    uint32_t GetText(cWQStringInterface& out) override;
    void SetTextChars(const char* text) override;
    void SetText(const cWQStringInterface* text) override;
    void SetTextString(const cWQStringInterface& text) override { SetText(&text); }
    bool SetCaretPos(uint32_t index) override;
    bool IsEditable() override { return mEditable; }
    void SetEditable(bool on) override;
    void SetMaxLength(uint32_t length) override { mMaxLength = length; }
    bool SetSelection(uint32_t start, uint32_t count) override;
    void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void GetMargins(int8_t* left, int8_t* top, int8_t* right, int8_t* bottom) override;
    bool GetPreferredSize(int32_t* minWidth, int32_t* minHeight, int32_t* maxWidth, int32_t* maxHeight) override;
    bool SetSoundID(uint32_t index, uint32_t soundId) override;
    bool PlaySound(uint32_t index) override;

    // Applies a language's rules (Init takes the locale manager's).
    void SetLanguage(uint32_t language);
    uint32_t GetLanguage() const { return mLanguage; }
    bool IsDoubleByteMode() const { return mDoubleByte; }
    uint8_t GetCaretGlyph() const { return static_cast<uint8_t>(mCaretGlyph[0]); }
    uint32_t GetCaret() const { return mCaret; }
    uint32_t GetAnchor() const { return mAnchor; }
    uint32_t GetSelectionEnd() const { return mEnd; }
    uint32_t GetFirstVisible() const { return mFirstVisible; }
    const std::string& Text() const { return mText; }
    int32_t GetLineHeight() const { return mLineHeight; }
    // The byte index nearest to a window x.
    uint32_t CharIndexFromX(int32_t x);
    void ScrollToCaret();

private:
    void Construct();
    bool Insert(uint8_t character, uint32_t position);
    bool Delete(uint32_t position, uint32_t count);
    bool DeleteSelection();
    void TextChanged();
    void NotifyOwner(uint32_t code);
    // Two-byte text that is split by the code page's characters (not Thai).
    bool SplitsByCharacters() const { return mDoubleByte && mLanguage != kKXLangThai; }
    // The first byte of the character holding the byte at index (index
    // itself at the end or in other text).
    uint32_t CharStartAt(uint32_t index) const;
    // Index, or the end of the character it lies inside.
    uint32_t CharEndAt(uint32_t index) const;
    // The end of the character holding the byte at index.
    uint32_t NextCharStart(uint32_t index) const;
    // Where the caret may stand: between characters, and in Thai never
    // between a letter and the combining marks after it. The stop at or
    // before index (index itself at the end), the stop after that one, and
    // index or the stop after it.
    uint32_t CaretStopAt(uint32_t index) const;
    uint32_t NextCaretStop(uint32_t index) const;
    uint32_t CaretStopFrom(uint32_t index) const;
    // Whether a byte typed at position would take a character whole.
    bool TakesTyped(uint8_t c, uint32_t position, bool* lead) const;
    // Whether a byte typed at position would be the trail byte of the lead
    // byte before it.
    bool TrailOfLeadBefore(uint8_t c, uint32_t position) const;
    // Width of bytes from .. to - 1.
    int32_t Width(uint32_t from, uint32_t to);
    void DrawRun(cKXBuffer* buffer, int32_t x, int32_t y, uint32_t from, uint32_t to, uint32_t colourIndex);
    void DrawBorder(cKXBuffer* buffer);
    void ApplyEditCursor(bool applyNow);
    bool ShiftHeld(uint32_t bits) const { return (bits & kKXWinModShift) != 0; }

    bool mDoubleByte = false;
    uint32_t mCaret = 0;
    uint32_t mAnchor = 0;
    uint32_t mEnd = 0;
    uint32_t mFirstVisible = 0;
    uint32_t mLanguage = 1;
    char mCaretGlyph[2] = {0x7C, 0};
    std::string mText;
    bool mNotifying = false;
    cKXFont* mFont = nullptr;  // one reference
    int32_t mLineHeight = 1;
    int32_t mCaretWidth = 1;
    uint32_t mColors[3] = {kKXTextFieldColorUnset, kKXTextFieldColorUnset, kKXTextFieldColorUnset};
    uint32_t mBorderStyle = 1;
    uint32_t mBorderColors[4] = {0, 0, 0, 0};
    uint32_t mHighlightColor = kKXTextFieldColorUnset;
    float mHighlightOpacity = 1.0f;
    bool mFill = true;
    bool mEditable = false;
    uint32_t mMaxLength = kKXTextFieldNoLimit;
    int8_t mMargins[4] = {2, 0, 2, 0};
    uint32_t mSoundIds[3] = {0, 0, 0};
    bool mInitDone = false;
    // A lead byte refused: its trail byte, typed with it, is dropped too.
    bool mDropTrail = false;
    // The lead byte typed last, until the next byte or key: where it went
    // in (kKXTextFieldNoLimit for none), and the text, ends and view from
    // before it, given back when its trail byte refuses the character.
    struct cTypedLead {
        uint32_t at = kKXTextFieldNoLimit;
        std::string text;
        uint32_t caret = 0;
        uint32_t anchor = 0;
        uint32_t end = 0;
        uint32_t firstVisible = 0;
    };
    cTypedLead mTypedLead;
    // Single-byte widths: the font's advances and the text's running sums.
    cKXGlyphAdvances mAdvances;
    cKXTextPrefix mPrefix;
    bool mPrefixValid = false;
};
