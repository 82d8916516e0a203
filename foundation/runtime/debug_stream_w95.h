#pragma once
// cKXDebugStreamW95: the debug console as the program runs it. Keeps the
// text written to it as at most 2500 lines, runs the lines typed into its
// one-line edit field, and brings the "font" command.
//
// There is no native console window here: between Init and Shutdown the
// console has a headless window, the right third of the work area, whose
// edit field is a text buffer (typed into through TypeText), and every text
// written is also sent to standard error. The vertical scroll bar is kept as
// its range and position, painting has nothing to draw on, and the font is
// kept as the face and size it was made from.

#include <cstdint>
#include <string>

#include "foundation/runtime/debug_stream.h"

inline constexpr KXCLSID kKXCLSIDDebugStream{0xC07320D3};
inline constexpr int32_t kKXDebugStreamPriority = 4000000;
inline constexpr size_t kKXDebugConsoleLineLimit = 2500;
// The typed line is read into a store of this many characters; anything
// longer is cut.
inline constexpr uint32_t kKXDebugTypedLineLength = 255;
// The edit line's height, and the line height of the system font.
inline constexpr int32_t kKXDebugEditLineHeight = 25;
inline constexpr int32_t kKXDebugSystemLineHeight = 16;
// Scroll requests (WM_VSCROLL's request codes).
inline constexpr uint32_t kKXScrollLineUp = 0;
inline constexpr uint32_t kKXScrollLineDown = 1;
inline constexpr uint32_t kKXScrollPageUp = 2;
inline constexpr uint32_t kKXScrollPageDown = 3;
inline constexpr uint32_t kKXScrollThumbPosition = 4;
inline constexpr uint32_t kKXScrollThumbTrack = 5;

class cKXDebugStreamW95;

// "font [size] [name]": the console's text font.
class cKXDebugFontCommand : public cKXDebugCommand {
public:
    cKXDebugFontCommand() : cKXDebugCommand("font", " [size] [name]") {}
    void Execute(const char* line) override;

    cKXDebugStreamW95* mTarget = nullptr;  // set by the console's Init
};

// The console's font: what a fixed-pitch font of the face was made from,
// and its character height in pixels on a 96 dots-per-inch screen.
struct cKXDebugFont {
    cWQString face;
    int32_t points = 0;
    int32_t height = 0;
};

class cKXDebugStreamW95 : public cKXDebugStream {
public:
    cKXDebugStreamW95();
    ~cKXDebugStreamW95() override;

    // Opens the window and its edit line, adds the font command and shows
    // the window; true in all cases.
    bool Init() override;
    bool Shutdown() override;
    // Without a window nothing changes; an empty face leaves the system
    // font. True when a font was made.
    virtual bool SetFont(const cWQStringInterface& face, int32_t points);
    virtual void Show();
    virtual void Hide();

    // Appends to the open line; "\n" starts a new one; the oldest lines go
    // beyond 2500.
    void WriteText(const char* text) override;

    // The edit line. SetEditText replaces its text as SetWindowText does,
    // TypeText types one character after the other; both report every
    // change, and a line ended by "\n" runs.
    void SetEditText(const char* text);
    void TypeText(const char* text);
    const std::string& EditText() const { return mEditText; }
    // The typed line: runs the first line of the edit field once it is
    // ended, then echoes it with ">" in front and clears the field.
    void OnEditChange();

    // The window's scroll request: lines and pages of 10 up and down, the
    // thumb at a position; held to the range.
    void Scroll(uint32_t request, int32_t thumbPosition);
    // The scroll bar: the first line shown and the range's maximum (the
    // lines kept less the rows shown, at least 0); both 0 without a window.
    int32_t GetScrollPosition() const { return mScrollPosition; }
    int32_t GetScrollMaximum() const { return mScrollMaximum; }
    // The rows of text the window shows above its edit line.
    int32_t GetRowsShown() const;

    bool HasWindow() const { return mWindow; }
    bool IsVisible() const { return mVisible; }
    // Null while the system font is used.
    const cKXDebugFont* GetFont() const { return mHasFont ? &mFont : nullptr; }
    cKXDebugFontCommand& FontCommand() { return mFontCommand; }
    // Text is copied to standard error unless this is turned off.
    void SetMirrorToStandardError(bool on) { mMirror = on; }

private:
    void ReportFailedCommand(const char* what, size_t index, const cKXDebugCommand* command);
    void RemoveCommandAt(size_t index, const cKXDebugCommand* command);
    void AppendLine(const cWQString& line);
    // Sets the range to the lines kept; a view at the end follows new text.
    void UpdateScrollBar();
    void Layout();

    bool mVisible = false;
    bool mShowOnCreate = false;
    bool mWindow = false;
    bool mEditLine = false;
    bool mHasFont = false;
    cKXDebugFont mFont;
    cKXDebugFontCommand mFontCommand;
    std::string mEditText;
    bool mMirror = true;
    int32_t mClientHeight = 0;
    int32_t mScrollPosition = 0;
    int32_t mScrollMaximum = 0;
};

// The console constructed last, or null.
cKXDebugStreamW95* KXGetDebugStreamW95();
