/*
 * Turns the input method's window messages into changes of two client windows, one for the
 * composition and one for the candidate list. KXImeFilterMessage is the way in: it picks the
 * client from its slot and calls the read functions. Those fetch the input context of the
 * operating-system window, copy its data into the client and give the context back. A client that
 * dies empties the slots that name it, so the filter does not reach a destroyed window.
 */
#include "windows/core/ime.h"

#include <cstdlib>

#include "platform/host/input_method.h"
#include "platform/host/window.h"

cKXImeClient* KXImeCompositionClient = nullptr;
cKXImeClient* KXImeCandidateClient = nullptr;

cKXImeClient::~cKXImeClient()
{
    FreeCandidateList();
    if (KXImeCompositionClient == this)
        KXImeCompositionClient = nullptr;
    if (KXImeCandidateClient == this)
        KXImeCandidateClient = nullptr;
}

void cKXImeClient::FreeCandidateList()
{
    std::free(mCandidateList);
    mCandidateList = nullptr;
    mCandidateSize = 0;
}

void KXImeStartComposition(cKXWin* client)
{
    client->Show();
    client->BringToFront();
}

void KXImeEndComposition(cKXWin* client)
{
    client->Hide();
}

int32_t KXImeReadComposition(cKXImeClient* client, uintptr_t window, uint32_t flags)
{
    const plat::ImeContext context = plat::ImmGetContext(window);
    if (context == 0)
        return 0;
    int32_t answer = 0;
    // A change that brings only a result string reads nothing and answers 0, so the default
    // processing delivers the text.
    if ((flags & (plat::kGcsCompStr | plat::kGcsCompAttr)) != 0) {
        if ((flags & plat::kGcsCompAttr) != 0) {
            const int32_t n = plat::ImmGetCompositionString(context, plat::kGcsCompAttr,
                                                            client->mCompositionAttributes, kKXImeTextSize);
            // The call answers a negative number on an error; that counts as no attributes.
            client->mAttributeLength = n > 0 ? n : 0;
        }
        if ((flags & plat::kGcsCompStr) != 0) {
            // One byte stays free for the terminator: a full read of 1023 bytes puts the zero at
            // index 1023.
            const int32_t n = plat::ImmGetCompositionString(context, plat::kGcsCompStr, client->mCompositionText,
                                                            kKXImeTextSize - 1);
            client->mCompositionText[n > 0 ? n : 0] = '\0';
        }
        client->Invalidate();
        answer = (flags & plat::kGcsResultStr) != 0 ? 0 : 1;
    }
    plat::ImmReleaseContext(window, context);
    return answer;
}

void KXImeReadCandidates(cKXImeClient* client, uintptr_t window, uint32_t bits)
{
    client->FreeCandidateList();
    const plat::ImeContext context = plat::ImmGetContext(window);
    if (context != 0) {
        // Each set bit names a list, but the client holds one: bits 0x5 read list 0, then drop it
        // for list 2, even when list 2 is empty.
        for (uint32_t i = 0; i < 32; ++i) {
            if ((bits & (1u << i)) == 0)
                continue;
            // Without a buffer the call answers the bytes the list needs.
            const uint32_t size = plat::ImmGetCandidateList(context, i, nullptr, 0);
            client->FreeCandidateList();
            if (size == 0)
                continue;
            void* block = std::calloc(1, size);
            if (block == nullptr)
                continue;
            client->mCandidateList = block;
            client->mCandidateSize = size;
            plat::ImmGetCandidateList(context, i, block, size);
        }
        plat::ImmReleaseContext(window, context);
    }
    client->Invalidate();
}

int32_t KXImeFilterMessage(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case plat::kWmCreate:
        // The input method's default window goes as soon as the program's window is created; the
        // answer 0 lets the creation go on.
        if (const plat::WindowHandle ime = plat::ImmGetDefaultIMEWnd(window); ime != 0)
            plat::DestroyWindow(ime);
        return 0;
    case plat::kWmImeStartComposition:
        if (KXImeCompositionClient != nullptr)
            KXImeStartComposition(KXImeCompositionClient);
        return 1;
    case plat::kWmImeEndComposition:
        if (KXImeCompositionClient != nullptr)
            KXImeEndComposition(KXImeCompositionClient);
        return 1;
    case plat::kWmImeComposition:
        if (KXImeCompositionClient == nullptr)
            return 0;
        return KXImeReadComposition(KXImeCompositionClient, window, static_cast<uint32_t>(lParam)) != 0 ? 1 : 0;
    case plat::kWmImeSetContext:
        return 0;
    case plat::kWmImeNotify:
        if (KXImeCandidateClient != nullptr) {
            const uint32_t bits = static_cast<uint32_t>(lParam);
            // Opening only reads the list; it is the change notice that also shows the window.
            if (wParam == plat::kImnOpenCandidate) {
                KXImeReadCandidates(KXImeCandidateClient, window, bits);
            } else if (wParam == plat::kImnCloseCandidate) {
                KXImeEndComposition(KXImeCandidateClient);
            } else if (wParam == plat::kImnChangeCandidate) {
                KXImeStartComposition(KXImeCandidateClient);
                KXImeReadCandidates(KXImeCandidateClient, window, bits);
            }
        }
        return 1;
    case plat::kWmImeCompositionFull:
        return 1;
    default:
        return 0;
    }
}
