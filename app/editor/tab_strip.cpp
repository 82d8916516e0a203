/*
 * Stacks button windows into one column and passes their clicks and keys up to the parent. Items
 * have to be added before Init, which makes them child windows and sizes the strip around them;
 * the header is merely held for whoever asks for it. Shutdown drops the counted references to the
 * buttons before the base window shuts down.
 */
#include "app/editor/tab_strip.h"

#include <algorithm>

cTabStrip::~cTabStrip() = default;

bool cTabStrip::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kIIDTabStrip) {
        *out = static_cast<cTabStripInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cTabStrip::SetHeader(cKXWinBtnInterface* header)
{
    // Only a button makes a header: a null one leaves the strip unchanged.
    if (header == nullptr)
        return false;
    mHeader.Assign(header);
    return true;
}

bool cTabStrip::AddItem(cKXWinBtnInterface* item)
{
    if (item == nullptr)
        return false;
    mItems.emplace_back(item);
    return true;
}

bool cTabStrip::Init()
{
    if (!cKXWin::Init())
        return false;
    int32_t y = 0;
    int32_t width = 0;
    for (const auto& item : mItems) {
        if (!item)
            continue;
        cKXWin* window = item->GetWindow();
        AddChild(window);
        // Each item starts where the one above ends: heights 20 and 30 give tops 0 and 20 and a
        // strip 50 high, as wide as the widest item.
        window->MoveTo(0, y);
        y += window->GetHeight();
        width = std::max(width, window->GetWidth());
    }
    SetSize(width, y);
    return true;
}

bool cTabStrip::DoMessage(const cKXMessage& message)
{
    if (message.type == kKXWinMsgNotify) {
        if (message.param1 == kKXWinNotifyBtnClick) {
            // Sent on with the button's own parameters, so the parent sees the click as if the
            // button were its child; the parent's answer is not passed back.
            SendWindowMessage(GetParent(), kKXWinMsgNotify, kKXWinNotifyBtnClick, message.param2, message.param3);
            return true;
        }
        return cKXWin::DoMessage(message);
    }
    if (message.type == kKXWinMsgKeyDown || message.type == kKXWinMsgKeyUp) {
        if (cKXWin* parent = GetParent())
            return parent->DoMessage(message);
    }
    return cKXWin::DoMessage(message);
}

bool cTabStrip::Shutdown()
{
    mHeader.Reset();
    for (auto& item : mItems)
        item.Reset();
    return cKXWin::Shutdown();
}
