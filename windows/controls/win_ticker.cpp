/*
 * Runs messages from right to left over an off-screen strip that Draw copies into the window. A
 * message waits in mQueue, moves to mShown when its turn comes and is deleted once its end has
 * passed the left edge; the two lists own their records. Draw also keeps the time: when the
 * interval has passed it calls Step, which shifts the strip and draws the current message's next
 * character at the right edge. mPending links the two movements, being the distance from the start
 * of that character to the right edge. A font must be set before messages can be added.
 */
#include "windows/controls/win_ticker.h"

#include <algorithm>

#include "foundation/text/locale_mgr.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/lead_bytes.h"
#include "windows/core/win_style.h"

namespace {

// A new message starts this far right of the window's edge.
constexpr int32_t kLeadIn = 20;

bool InRange(uint8_t b, uint8_t low, uint8_t high)
{
    return b >= low && b <= high;
}

}  // namespace

// Gives the bytes to draw as one unit, 0 for no text. The second byte is not examined: in Japanese
// 0x83 counts as 2 whatever follows, and as 1 when it is the last byte.
uint32_t KXTickerCharLength(uint32_t language, const uint8_t* text, uint32_t length)
{
    if (text == nullptr || length == 0)
        return 0;
    const uint8_t b = text[0];
    uint32_t n = 1;
    switch (language) {
    // The conditional binds more loosely than the ||, so either range gives 2.
    case kKXLangJapanese: n = InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC) ? 2 : 1; break;
    case kKXLangSimplifiedChinese: n = InRange(b, 0xA1, 0xFC) ? 2 : 1; break;
    case kKXLangTraditionalChinese: n = InRange(b, 0x81, 0xFE) ? 2 : 1; break;
    case kKXLangKorean: n = InRange(b, 0xB0, 0xC8) ? 2 : 1; break;
    case kKXLangThai:
        // Up to two marks that follow their base character belong to it.
        while (n < 3 && n < length && text[n] != 0 && KXIsInLeadByteList(text[n]))
            ++n;
        break;
    default: break;
    }
    // A lead byte at the very end is a character of its own.
    return std::min(n, length);
}

// Holds its own font reference, so the message keeps its font when the ticker's changes. The click
// message or the callback is filled in afterwards by the function that adds it.
cKXTickerMsg::cKXTickerMsg(uint32_t id_, uint32_t flags_, const cWQStringInterface& text_, cKXFont* font_,
                           uint32_t colour_, uint32_t background_)
    : id(id_), flags(flags_), text(text_), colour(colour_), background(background_)
{
    KXAssignCounted(font, font_);
}

cKXTickerMsg::~cKXTickerMsg()
{
    KXAssignCounted(font, static_cast<cKXFont*>(nullptr));
}

// Makes just the buffer object; Init gives it size and format.
cKXWinTicker::cKXWinTicker()
{
    if (cKXDisplayInterface* display = KXGetDisplaySystem())
        display->CreateBuffer(&mStrip);
}

cKXWinTicker::~cKXWinTicker()
{
    Shutdown();
}

bool cKXWinTicker::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDWinTicker) {
        *out = static_cast<cKXWinTickerInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinTicker::Init()
{
    if (IsCreated())
        return true;
    mPending = 0;
    mWatch.Restart();
    // Shutdown gave the strip up: a second Init makes a new one.
    if (mStrip == nullptr) {
        if (cKXDisplayInterface* display = KXGetDisplaySystem())
            display->CreateBuffer(&mStrip);
    }
    // Comes before the draw rectangle is read, since the strip takes its height from there.
    if (mFont != nullptr)
        SetHeight(mFont->GetCharHeight(0));
    const cKXRect& dr = GetDrawRectRef();
    const int32_t w = dr.right - dr.left;
    const int32_t h = dr.bottom - dr.top;
    // A window without area or a missing strip fails here, before the base Init has run.
    if (mStrip == nullptr || w <= 0 || h <= 0 ||
        !mStrip->Init(static_cast<uint32_t>(w), static_cast<uint32_t>(h), cKXPixelFormat(kKXPixelFormatDisplay16),
                      nullptr, 0, 0, 0))
        return false;
    // Step compares a message's background with this key to decide whether to paint it.
    if (cKXWinStyle* style = KXGetWinStyle())
        mStrip->SetColorKey(style->GetColorNative(kKXStyleColorKey));
    ClearStrip();
    mCurrent = nullptr;
    if (cKXCursorMgr* cursors = GetCursorManager())
        SetCursor(cursors->GetCursor(kKXTickerCursorId), false);
    cWQLocaleMgr* locale = KXGetLocaleManager();
    mLanguage = locale != nullptr ? locale->GetLanguage() : 1;
    return cKXWin::Init();
}

// The records go first, while the strip can still be cleared. The destructor calls this again,
// which finds empty lists and null pointers.
bool cKXWinTicker::Shutdown()
{
    Clear();
    KXAssignCounted(mFont, static_cast<cKXFont*>(nullptr));
    KXAssignCounted(mCurrentFont, static_cast<cKXFont*>(nullptr));
    KXAssignCounted(mStrip, static_cast<cKXBuffer*>(nullptr));
    return cKXWin::Shutdown();
}

void cKXWinTicker::ClearStrip()
{
    if (mStrip != nullptr && mStrip->Lock(kKXLockColorFill)) {
        mStrip->ClearToColor(GetBackColorNative(), nullptr);
        mStrip->Unlock(kKXLockColorFill);
    }
}

void cKXWinTicker::DeleteAll(std::list<cKXTickerMsg*>& records)
{
    for (cKXTickerMsg* r : records)
        delete r;
    records.clear();
}

bool cKXWinTicker::Draw()
{
    // One step at most for each Draw: after a pause of three intervals the text moves on by one
    // step, not three.
    if (mWatch.GetElapsed() > mStepInterval) {
        mWatch.Restart();
        Step();
        // Inside a buffered window too.
        Invalidate();
    }
    // Text on its way steps on a later frame.
    if (!mShown.empty() || !mQueue.empty())
        KXRequestNextFrame();
    // The step above is done even when there is no buffer to draw into.
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr || mStrip == nullptr || mStrip->GetWidth() == 0)
        return true;
    if (buffer->Lock(kKXLockBlit)) {
        buffer->Blit(mStrip, mStrip->GetRectPtr(), &GetDrawRectRef(), nullptr);
        buffer->Unlock(kKXLockBlit);
    }
    return true;
}

// Shifts the picture, drops messages that have left, and then adds to the right edge. The order
// matters, because the new character is placed by mPending, which must already include this shift.
void cKXWinTicker::Step()
{
    if (mStrip == nullptr)
        return;
    const int32_t W = static_cast<int32_t>(mStrip->GetWidth());
    const int32_t H = static_cast<int32_t>(mStrip->GetHeight());
    const int32_t s = mStepPixels;
    if (mStrip->Lock(kKXLockBlit)) {
        // With W 200 and s 2, columns 2 to 199 move to 0 to 197, and 198 and 199 are then filled
        // with the back colour.
        const cKXRect from{s, 0, W, H};
        const cKXRect to{0, 0, W - s, H};
        mStrip->Blit(mStrip, &from, &to, nullptr);
        mStrip->Unlock(kKXLockBlit);
    }
    if (mStrip->Lock(kKXLockColorFill)) {
        const cKXRect freed{W - s, 0, W, H};
        mStrip->FillRect(GetBackColorNative(), &freed, nullptr);
        mStrip->Unlock(kKXLockColorFill);
    }
    // Negative during the lead-in: from -20 with steps of 2 it is 0 after ten steps, and the first
    // character appears on the eleventh.
    mPending += s;
    // The extents move with the pixels so that OnLeftButtonDown can match a click to its message.
    for (cKXTickerMsg* r : mShown) {
        r->xStart -= s;
        r->xEnd -= s;
    }
    for (auto it = mShown.begin(); it != mShown.end();) {
        cKXTickerMsg* r = *it;
        if (r->xEnd >= 0) {
            ++it;
            continue;
        }
        // The current message moves on first; restarted, it stays.
        if (r == mCurrent) {
            // Appends the next waiting message, if there is one, and makes it current. With
            // nothing waiting, the last shown message starts over from the right, gets a new xEnd
            // and must not be deleted. Appending to the list leaves the iterator valid.
            NextMessage();
            if (r->xEnd >= 0) {
                ++it;
                continue;
            }
            // mCurrent must not keep pointing at a record that is about to be deleted.
            if (mCurrent == r) {
                mCurrent = nullptr;
                mHasChar = false;
            }
        }
        it = mShown.erase(it);
        delete r;
    }
    if (mShown.empty())
        NextMessage();
    // After its last character the message hands over to the next, which follows after the lead-in
    // gap; with nothing waiting the newest one repeats. An empty text gets here at its first step,
    // as offset 0 is already its length.
    if (mCurrent == nullptr || !mHasChar || mCharOffset >= mCurrent->text.Length()) {
        NextMessage();
        return;
    }
    uint32_t key = 0;
    if (const cKXColorKeyRecord* k = mStrip->GetColorKeyPtr())
        key = k->low;
    // A background equal to the colour key is not painted, so the strip's back colour stays behind
    // the text.
    if (mCurrentBackground != key && mStrip->Lock(kKXLockColorFill)) {
        const cKXRect behind{W - mPending, 0, W, H};
        mStrip->FillRect(mCurrentBackground, &behind, nullptr);
        mStrip->Unlock(kKXLockColorFill);
    }
    if ((mCurrentFlags & kKXTickerUnderline) && mStrip->Lock(kKXLockLines)) {
        mStrip->DrawLine(W - mPending, H - 1, W, H - 1, mCurrentColour, 1);
        mStrip->Unlock(kKXLockLines);
    }
    const auto* text = reinterpret_cast<const uint8_t*>(mCurrent->text.Data()) + mCharOffset;
    const uint32_t left = mCurrent->text.Length() - mCharOffset;
    const uint32_t n = KXTickerCharLength(mLanguage, text, left);
    // The same character is drawn again at each step while it slides in, a little further left
    // each time, until its full width has passed the edge.
    if (mPending > 0 && mCurrentFont != nullptr) {
        const bool multiByte = mLanguage == kKXLangJapanese || mLanguage == kKXLangSimplifiedChinese ||
                               mLanguage == kKXLangTraditionalChinese || mLanguage == kKXLangThai ||
                               mLanguage == kKXLangKorean;
        if (mCurrentFont->BeginDraw(mStrip)) {
            mCurrentFont->DrawTextColors(mStrip, W - mPending, 0, reinterpret_cast<const char*>(text), n,
                                         mCurrentColour, mCurrentBackground);
            mCurrentFont->EndDraw(mStrip);
        } else if (multiByte) {
            // The offset stays, so the character is tried again at the next step. In the other
            // languages the width goes on being counted.
            return;
        }
    }
    const int32_t w = mFont != nullptr ? mFont->GetCharWidth(text[0]) : 0;
    // What is left over carries to the next character: with width 7 and steps of 2, mPending goes
    // 2, 4, 6, 8 and leaves 1, so the next one starts right where this one ends.
    if (mPending >= w) {
        mPending -= w;
        mCharOffset += n;
    }
}

// Makes the newest shown message current and sets it back to its start, whether it has just come
// from the queue or is being repeated.
void cKXWinTicker::NextMessage()
{
    StartNext();
    if (mShown.empty()) {
        mCurrent = nullptr;
        mHasChar = false;
        return;
    }
    mCurrent = mShown.back();
    KXAssignCounted(mCurrentFont, mCurrent->font);
    mCurrentFlags = mCurrent->flags;
    mCurrentColour = mCurrent->colour;
    mCurrentBackground = mCurrent->background;
    mHasChar = true;
    mCharOffset = 0;
    const int32_t width = GetWidth();
    mCurrent->xStart = width + kLeadIn;
    mCurrent->xEnd = width + kLeadIn +
                     (mCurrent->font != nullptr ? mCurrent->font->GetTextWidth(mCurrent->text.Data(),
                                                                               mCurrent->text.Length())
                                                : 0);
    // Matches xStart: both put the first character 20 pixels beyond the right edge.
    mPending = -kLeadIn;
}

void cKXWinTicker::StartNext()
{
    if (mQueue.empty())
        return;
    cKXTickerMsg* record = mQueue.front();
    mQueue.pop_front();
    StartMessage(record);
}

// Ownership passes from the queue to mShown here; StartNext has already taken the record out.
void cKXWinTicker::StartMessage(cKXTickerMsg* record)
{
    if (record == nullptr)
        return;
    const int32_t width = GetWidth();
    record->xStart = width + kLeadIn;
    record->xEnd = width + kLeadIn + (mFont != nullptr ? mFont->GetTextWidth(record->text.Data(), record->text.Length()) : 0);
    mShown.push_back(record);
    if (mCurrentFont == nullptr) {
        KXAssignCounted(mCurrentFont, record->font);
        mCurrentFlags = record->flags;
        mCurrentColour = record->colour;
        mCurrentBackground = record->background;
    }
}

uint32_t cKXWinTicker::Queue(cKXTickerMsg* record)
{
    mQueue.push_back(record);
    return record->id;
}

// Returns the message's id for RemoveMessage, or 0 when no font is set.
uint32_t cKXWinTicker::AddMessage(const cWQStringInterface& text, uint32_t colour, uint32_t background,
                                  uint32_t flags, const cKXMessage* click)
{
    if (mFont == nullptr)
        return 0;
    auto* record = new cKXTickerMsg(++mNextId, flags, text, mFont, colour, background);
    if (click != nullptr)
        record->click = *click;
    return Queue(record);
}

uint32_t cKXWinTicker::AddMessageCallback(const cWQStringInterface& text, uint32_t colour, uint32_t background,
                                          uint32_t flags, KXTickerCallback callback, uintptr_t context)
{
    if (mFont == nullptr)
        return 0;
    auto* record = new cKXTickerMsg(++mNextId, flags, text, mFont, colour, background);
    record->callback = callback;
    record->context = context;
    return Queue(record);
}

// Looks through the waiting messages alone. One that is already on the strip gives false and runs
// on.
bool cKXWinTicker::RemoveMessage(uint32_t id)
{
    for (auto it = mQueue.begin(); it != mQueue.end(); ++it) {
        if ((*it)->id == id) {
            delete *it;
            mQueue.erase(it);
            return true;
        }
    }
    return false;
}

bool cKXWinTicker::Clear()
{
    DeleteAll(mQueue);
    DeleteAll(mShown);
    // Pointed into mShown, whose records are gone now.
    mCurrent = nullptr;
    mHasChar = false;
    ClearStrip();
    return true;
}

// Messages already added keep the font they were made with, and the strip keeps the height it got
// in Init.
bool cKXWinTicker::SetFont(cKXFont* font)
{
    KXAssignCounted(mFont, font);
    return true;
}

bool cKXWinTicker::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cKXWinTicker::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyUp, key, modifiers, 0);
}

bool cKXWinTicker::OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons)
{
    (void)y;
    (void)buttons;
    for (cKXTickerMsg* r : mShown) {
        // The end is exclusive and y plays no part, so the full height of the window counts as the
        // message.
        if (r->xStart <= x && x < r->xEnd) {
            // Copies first: the callback may clear the ticker.
            const uint32_t id = r->id;
            const cKXMessage click = r->click;
            const KXTickerCallback callback = r->callback;
            const uintptr_t context = r->context;
            if (callback != nullptr)
                callback(id, context);
            // Type 0 means the message was added without a click message.
            if (click.type != 0) {
                if (cKXMessageServerInterface* server = KXGetMessageServer())
                    server->QueueMessage(click, false);
            }
            // The loop must end here, as the callback may have emptied the list it walks.
            break;
        }
    }
    return true;
}
