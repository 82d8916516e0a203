#pragma once
// System message boxes. A script a test installs answers first; else the
// window system's own box is shown when there is one (SDL); else the host's
// own box on the X display (x_message_box.h); else the box is printed to
// standard error and answered with its default button.

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// Button sets and icons of the style word (the values the program passes).
inline constexpr uint32_t kMbOk = 0x0;
inline constexpr uint32_t kMbOkCancel = 0x1;
inline constexpr uint32_t kMbYesNoCancel = 0x3;
inline constexpr uint32_t kMbYesNo = 0x4;
inline constexpr uint32_t kMbIconStop = 0x10;
inline constexpr uint32_t kMbIconQuestion = 0x20;
inline constexpr uint32_t kMbIconExclamation = 0x30;
inline constexpr uint32_t kMbIconInformation = 0x40;
inline constexpr uint32_t kMbTopMost = 0x40000;

// Answers.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

struct MessageBoxRequest {
    uintptr_t owner;
    std::string text;
    std::string caption;
    uint32_t style;
};

// Answers a box instead of a person; returns one of the kId values.
using MessageBoxScript = std::function<int(const MessageBoxRequest&)>;

// Installs a script (an empty function removes it). Returns the previous one.
MessageBoxScript SetMessageBoxScript(MessageBoxScript script);

// The window system's box (installed by the host): returns one of the kId
// values, or 0 when it could not show the box.
using HostMessageBox = int (*)(const MessageBoxRequest&);
void SetHostMessageBox(HostMessageBox box);

// Shows a modal box and returns the button chosen.
int MessageBox(uintptr_t owner, const char* text, const char* caption, uint32_t style);

// Text of the process code page as the host shows it (UTF-8: SDL's box,
// standard error).
std::string MessageBoxHostText(const std::string& text);

// The default answer of a style: the first button of its set.
int DefaultMessageBoxAnswer(uint32_t style);

}  // namespace plat
