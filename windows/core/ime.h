#pragma once
// Input-method support: the window system shows the composition text and
// the candidate list in windows of its own instead of the input method's.
// The raw messages of the program's operating-system window go through
// KXImeFilterMessage; two process-wide slots name the client windows.

#include <cstddef>
#include <cstdint>

#include "windows/core/win.h"

inline constexpr uint32_t kKXImeTextSize = 1024;

// A window that shows the composition or the candidate list; how it draws
// them is its own business.
class cKXImeClient : public cKXWin {
public:
    using cKXWin::cKXWin;
    ~cKXImeClient() override;

    // Composition text, zero-terminated, and one attribute a byte.
    char mCompositionText[kKXImeTextSize] = {};
    uint8_t mCompositionAttributes[kKXImeTextSize] = {};
    int32_t mAttributeLength = 0;
    // The candidate list record as the input method writes it, or null;
    // a zeroed block of mCandidateSize bytes.
    void* mCandidateList = nullptr;
    size_t mCandidateSize = 0;

    void FreeCandidateList();
};

// Null at start; nothing in the window system assigns them.
extern cKXImeClient* KXImeCompositionClient;
extern cKXImeClient* KXImeCandidateClient;

// Non-zero: handled, the default window procedure must not see it.
int32_t KXImeFilterMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void KXImeStartComposition(cKXWin* client);
void KXImeEndComposition(cKXWin* client);
// 1 when the change was read and no result string goes on to the default
// processing, else 0.
int32_t KXImeReadComposition(cKXImeClient* client, uintptr_t window, uint32_t flags);
void KXImeReadCandidates(cKXImeClient* client, uintptr_t window, uint32_t bits);
