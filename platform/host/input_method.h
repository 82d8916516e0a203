#pragma once
// The input method as the window system reads it: a context per window
// holding the composition text that the host's text editing gives (in the
// process code page), with the messages that tell the window about it.
// The host has no candidate lists: every candidate query answers empty.

#include <cstdint>
#include <string>

#include "platform/host/message_queue.h"

namespace plat {

inline constexpr uint32_t kWmImeStartComposition = 0x10D;
inline constexpr uint32_t kWmImeEndComposition = 0x10E;
inline constexpr uint32_t kWmImeComposition = 0x10F;  // lParam: the change flags
inline constexpr uint32_t kWmImeSetContext = 0x281;
inline constexpr uint32_t kWmImeNotify = 0x282;  // wParam: kImn...
inline constexpr uint32_t kWmImeCompositionFull = 0x284;

inline constexpr uint32_t kGcsCompStr = 0x8;
inline constexpr uint32_t kGcsCompAttr = 0x10;
inline constexpr uint32_t kGcsResultStr = 0x800;

inline constexpr uintptr_t kImnOpenCandidate = 3;
inline constexpr uintptr_t kImnCloseCandidate = 4;
inline constexpr uintptr_t kImnChangeCandidate = 5;

// Attribute of a byte being typed.
inline constexpr uint8_t kImeAttrInput = 0;

using ImeContext = uintptr_t;

// The window's context, 0 for a window that does not exist.
ImeContext ImmGetContext(WindowHandle window);
bool ImmReleaseContext(WindowHandle window, ImeContext context);
// Index kGcsCompStr (bytes) or kGcsCompAttr (one attribute a byte): with a
// null buffer or length 0 the size, else the bytes copied (at most length).
// -1 for a bad context or index.
int32_t ImmGetCompositionString(ImeContext context, uint32_t index, void* buffer, uint32_t length);
// The size of candidate list index, or the bytes copied: always 0 here.
uint32_t ImmGetCandidateList(ImeContext context, uint32_t index, void* buffer, uint32_t length);
// The input method's own window: none on this host.
WindowHandle ImmGetDefaultIMEWnd(WindowHandle window);

// The host's side: the composition of a window became text (code-page
// bytes); empty text ends it. Posts kWmImeStartComposition when one starts,
// kWmImeComposition (string and attributes) on every change and
// kWmImeEndComposition when it ends. Nothing for a window that does not exist.
void SetImeComposition(WindowHandle window, const std::string& text);
bool IsImeComposing(WindowHandle window);
// Forgets every context (tests, shut-down).
void ResetImeContexts();

}  // namespace plat
