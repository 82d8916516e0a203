/*
 * Stacks tab strips with a header button for each and keeps at most one strip open. Strips have to
 * be added before Init, which makes strips and headers children, lays them out and hides the
 * strips. A header click reaches DoMessage, and ToggleStrip opens or closes the matching strip and
 * then tells the parent. mActive names the open strip, and Shutdown clears it along with the strip
 * references.
 */
#include "app/editor/stacked_panel.h"

#include <algorithm>

cStackedPanel::~cStackedPanel() = default;

bool cStackedPanel::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kIIDStackedPanel) {
        *out = static_cast<cStackedPanelInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cStackedPanel::AddStrip(cTabStripInterface* strip)
{
    // A strip without a header is refused because Init uses the header without checking it.
    if (strip == nullptr || strip->GetHeader() == nullptr)
        return false;
    mStrips.emplace_back(strip);
    return true;
}

void cStackedPanel::ToFront(cKXWin* window)
{
    window->SetFlag(kKXWinFlagZOrder, true);
    window->BringToFront();
    window->SetFlag(kKXWinFlagZOrder, false);
}

bool cStackedPanel::Init()
{
    if (!cKXWin::Init())
        return false;
    int32_t widestStrip = 0;
    int32_t width = 0;
    int32_t height = 0;
    for (const auto& strip : mStrips) {
        if (!strip)
            continue;
        cKXWinBtnInterface* header = strip->GetHeader();
        cKXWin* headerWindow = header->GetWindow();
        AddChild(headerWindow);
        header->TurnOff();
        cKXWin* stripWindow = strip->GetWindow();
        AddChild(stripWindow);
        ToFront(stripWindow);
        widestStrip = std::max(widestStrip, stripWindow->GetWidth());
        width = std::max(width, headerWindow->GetWidth() + stripWindow->GetWidth() - mOverlap);
        // Headers lie above the strips.
        ToFront(headerWindow);
    }
    // Needs the widest strip, hence the second pass. Strips 100 and 120 wide, headers 30 wide and
    // an overlap of 5 put the headers at x = 115 and make the panel 145 wide.
    mHeaderX = widestStrip - mOverlap;
    mHeadersBottom = 0;
    int32_t y = 0;
    for (const auto& strip : mStrips) {
        if (!strip)
            continue;
        cKXWin* headerWindow = strip->GetHeader()->GetWindow();
        cKXWin* stripWindow = strip->GetWindow();
        headerWindow->MoveTo(mHeaderX, y);
        stripWindow->MoveTo(0, y);
        stripWindow->SetFlag(kKXWinFlagVisible, false);
        height = std::max(height, stripWindow->GetBottom());
        mHeadersBottom = std::max(mHeadersBottom, headerWindow->GetBottom());
        // A step of 0 stacks the headers by their own heights: three headers 20 high start at 0,
        // 20 and 40.
        y += mHeaderStep != 0 ? mHeaderStep : headerWindow->GetHeight();
    }
    SetSize(width, height);
    return true;
}

void cStackedPanel::CloseActive()
{
    if (mActive == nullptr)
        return;
    if (cKXWinBtnInterface* header = mActive->GetHeader())
        header->TurnOff();
    mActive->SetVisible(false);
    mActive = nullptr;
}

bool cStackedPanel::ToggleStrip(uint32_t id)
{
    for (const auto& strip : mStrips) {
        cKXWinBtnInterface* header = strip ? strip->GetHeader() : nullptr;
        if (header == nullptr || header->GetWindow()->GetID() != id)
            continue;
        // The header's state is taken as the click left it: on means open this strip, off means
        // close the open one.
        if (header->IsOn()) {
            CloseActive();
            // CloseActive turns this header off if its strip was already the active one, so it is
            // turned on again afterwards.
            header->TurnOn();
            mActive = strip.Get();
            mActive->SetVisible(true);
        } else {
            CloseActive();
        }
        break;
    }
    // The parent is told of the click in either case, even when no strip here has that id.
    return SendWindowMessage(GetParent(), kKXWinMsgNotify, kKXWinNotifyBtnClick, id, 0);
}

bool cStackedPanel::DoMessage(const cKXMessage& message)
{
    if (message.type == kKXWinMsgNotify) {
        if (message.param1 == kKXWinNotifyBtnClick)
            return ToggleStrip(static_cast<uint32_t>(message.param2));
        return cKXWin::DoMessage(message);
    }
    if (message.type == kKXWinMsgKeyDown || message.type == kKXWinMsgKeyUp) {
        // With a parent, keys go straight to it and its answer is final; the window handles them
        // only without one.
        if (cKXWin* parent = GetParent())
            return parent->DoMessage(message);
    }
    return cKXWin::DoMessage(message);
}

bool cStackedPanel::Shutdown()
{
    // The entries stay in the vector as empty slots, which is why the loops in Init and
    // ToggleStrip check for a null strip.
    for (auto& strip : mStrips)
        strip.Reset();
    mActive = nullptr;
    return cKXWin::Shutdown();
}
