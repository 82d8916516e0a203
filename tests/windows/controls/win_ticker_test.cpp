// The ticker: its character rule per language, stepping under a
// hand-stepped clock, where a message starts and how it is written and
// repeated, clicks on shown messages, and the bounds of removal and Clear.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "tests/graphics/font_support.h"
#include "tests/support/table_slots.h"
#include "tests/windows/controls/slider_fixture.h"
#include "windows/core/lead_bytes.h"
#include "windows/controls/win_ticker.h"

namespace travonel_test {
namespace {

// Drives a ticker by hand, through Step or through Draw with a clock the test moves, and reads its
// strip, queue and list of shown messages. A message waits in the queue until a step starts it 20
// pixels beyond the right edge; later steps move it left and write its characters as they come
// into view. Once it is written through, the next queued message follows, or the same one starts
// again. Clicks are matched against the shown messages' positions and may run a callback or queue
// a message. The character rule tested first decides how many bytes are written as one character.
TEST(cTickerCharLength, FollowsTheLanguageTable)
{
    struct Case {
        uint32_t language;
        std::vector<uint8_t> bytes;
        uint32_t n;
    };
    // Rows for one language sit on both sides of a limit: in Japanese 0xE0 begins a pair and 0xA0
    // does not. The Thai rows show up to two following marks joined to a character, three bytes at
    // most, with a zero byte ending the run.
    const Case cases[] = {
        {kKXLangJapanese, {0x82, 0xA0, 0x41}, 2},
        {kKXLangJapanese, {0x41, 0x82}, 1},
        {kKXLangJapanese, {0xE0, 0x41}, 2},
        {kKXLangJapanese, {0xA0, 0x41}, 1},
        {kKXLangSimplifiedChinese, {0xA1, 0xA1}, 2},
        {kKXLangSimplifiedChinese, {0x81, 0xA1}, 1},
        {kKXLangTraditionalChinese, {0x81, 0x40}, 2},
        {kKXLangTraditionalChinese, {0xFF, 0x40}, 1},
        {kKXLangThai, {0xA1, 0xD4, 0xE8, 0xE9}, 3},
        {kKXLangThai, {0xE9}, 1},
        {kKXLangThai, {0xA1, 0x00, 0xD4}, 1},
        {kKXLangThai, {0xA1, 0xD4}, 2},
        {kKXLangKorean, {0xB0, 0xA1}, 2},
        {kKXLangKorean, {0xA4, 0xA1}, 1},
        {kKXLangKorean, {0xC9, 0xA1}, 1},
        {1, {0x82, 0xA0}, 1},
        // A lead byte at the end of the text is a character of its own.
        {kKXLangJapanese, {0x82}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SCOPED_TRACE(c.bytes[0]);
        EXPECT_EQ(KXTickerCharLength(c.language, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), c.n);
    }
    // No bytes give a length of 0, and the null pointer is not read.
    EXPECT_EQ(KXTickerCharLength(kKXLangJapanese, nullptr, 0), 0u);
}

class cTicker : public cSliderTest {
protected:
    void SetUp() override
    {
        cSliderTest::SetUp();
        // Click messages go to the message server's queue.
        auto more = mAddMoreSystems;
        mAddMoreSystems = [more](cTestApp& app) {
            app.AddSystem(new cKXMessageServer());
            more(app);
        };
    }
    cKXWinTicker* Make(int32_t width = 300, bool withFont = true)
    {
        StartControls();
        cKXWinTicker* t = new cKXWinTicker();
        t->SetID(9);
        // Font, colour and area are set before AddChild, because the ticker makes its strip from
        // them when it starts.
        if (withFont)
            t->SetFont(mFont);
        t->SetBackColorNative(kBack);
        // The height of 20 doesn't last: the ticker takes the font's line height instead. The
        // width is kept and becomes the strip's.
        t->SetAreaRect({0, 0, width, 20});
        EXPECT_TRUE(mOwner->AddChild(t));
        return t;
    }
    // Columns of the strip holding anything but the back colour.
    static std::vector<int32_t> InkedColumns(cKXWinTicker* t)
    {
        const std::vector<uint32_t> px = ReadPixels(t->GetStrip());
        const int32_t w = static_cast<int32_t>(t->GetStrip()->GetWidth());
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < w; ++x) {
            // The pixels come row by row, so their number divided by the width gives the rows. One
            // differing pixel is enough for a column, which is listed once; the list runs from
            // left to right.
            for (size_t y = 0; y < px.size() / static_cast<size_t>(w); ++y) {
                if (px[y * static_cast<size_t>(w) + static_cast<size_t>(x)] != kBack) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    }
    static uint32_t Add(cKXWinTicker* t, const char* text)
    {
        // Returns the new message's ID, or 0 when the ticker takes none.
        return t->AddMessage(cWQString(text), 0xFFFF, 0x0001, 0, nullptr);
    }
    static void Steps(cKXWinTicker* t, int n)
    {
        for (int i = 0; i < n; ++i)
            t->Step();
    }
    // Has to differ from the colours passed in Add, or InkedColumns would miss what a message
    // writes.
    static constexpr uint16_t kBack = 0x0841;
};

TEST_F(cTicker, InitTakesTheFontHeightAndMakesTheStrip)
{
    cKXWinTicker* t = Make();
    EXPECT_EQ(t->GetHeight(), mFont->GetCharHeight(0));
    ASSERT_NE(t->GetStrip(), nullptr);
    EXPECT_EQ(t->GetStrip()->GetWidth(), 300u);
    EXPECT_EQ(t->GetStrip()->GetHeight(), static_cast<uint32_t>(mFont->GetCharHeight(0)));
    EXPECT_TRUE(InkedColumns(t).empty());
    void* part = nullptr;
    EXPECT_TRUE(t->QueryInterface(kKXIIDWinTicker, &part));
    EXPECT_EQ(static_cast<cKXWinTickerInterface*>(part)->GetWindow(), t);
    static_cast<cKXWinTickerInterface*>(part)->Release();
    EXPECT_FALSE(t->QueryInterface(kKXIIDWinTicker, nullptr));
    // Shut down and started again, it makes a new strip.
    t->Shutdown();
    EXPECT_EQ(t->GetStrip(), nullptr);
    // The font is handed over again before Init, which needs it to size the new strip.
    t->SetFont(mFont);
    EXPECT_TRUE(t->Init());
    ASSERT_NE(t->GetStrip(), nullptr);
    EXPECT_EQ(t->GetStrip()->GetWidth(), 300u);
}

TEST_F(cTicker, WithoutAFontNothingIsQueued)
{
    cKXWinTicker* t = new cKXWinTicker();
    StartControls();
    // This ticker is never added to an owner, so the test holds a reference itself and lets go of
    // it at the end.
    t->AddRef();
    EXPECT_EQ(Add(t, "news"), 0u);
    EXPECT_EQ(t->AddMessageCallback(cWQString("news"), 0, 0, 0, nullptr, 0), 0u);
    EXPECT_TRUE(t->GetQueue().empty());
    t->Release();
}

TEST_F(cTicker, StepsOncePerIntervalOfDrawing)
{
    cKXWinTicker* t = Make();
    // Nothing to move: no frames wanted.
    EXPECT_FALSE(AsksForAnotherFrame([&] { t->Draw(); }));
    Add(t, "news");
    // Between steps too: the step comes on a later frame.
    EXPECT_TRUE(AsksForAnotherFrame([&] { t->Draw(); }));
    // Drawn every 10 ms for 600 ms: a step at 60, 120, ... 600.
    for (int i = 0; i < 60; ++i) {
        mNow += 10;
        ASSERT_TRUE(t->Draw());
    }
    ASSERT_EQ(t->GetShown().size(), 1u);
    // The first step started the message at 320, nine more moved it.
    EXPECT_EQ(t->GetShown().front()->xStart, 320 - 9 * 2);
}

TEST_F(cTicker, AMessageStartsTwentyPixelsOutAndIsWrittenAtTheEdge)
{
    cKXWinTicker* t = Make(300);
    const uint32_t id = Add(t, "ABCDEFGHIJ");
    EXPECT_EQ(id, 1u);
    const int32_t width = mFont->GetTextWidth("ABCDEFGHIJ", 10);
    t->Step();  // starts it
    ASSERT_EQ(t->GetShown().size(), 1u);
    const cKXTickerMsg* m = t->GetShown().front();
    EXPECT_EQ(m->xStart, 320);
    EXPECT_EQ(m->xEnd, 320 + width);
    // Pending counts the pixels between the message's start and the strip's right edge, negative
    // while the start is still outside: 300 - 320 = -20.
    EXPECT_EQ(t->GetPending(), -20);
    // Ten steps of 2 pixels bring the start to 300, exactly the edge. The strip's last column is
    // 299, so there is still nothing to write.
    Steps(t, 10);
    EXPECT_EQ(t->GetPending(), 0);
    EXPECT_TRUE(InkedColumns(t).empty());  // nothing written yet
    t->Step();
    EXPECT_EQ(t->GetPending(), 2);
    EXPECT_EQ(m->xStart, 298);
    const std::vector<int32_t> inked = InkedColumns(t);
    ASSERT_FALSE(inked.empty());
    EXPECT_GE(inked.front(), 298);
    Steps(t, 9);
    EXPECT_EQ(m->xStart, 280);
    EXPECT_GE(InkedColumns(t).front(), 280);
    EXPECT_EQ(t->GetCurrent(), m);
    // The offset counts the bytes already written. It is past 0 here because 20 pixels have come
    // into view.
    EXPECT_GT(t->GetCharOffset(), 0u);
}

TEST_F(cTicker, TheLastMessageRepeatsUntilAnotherIsQueued)
{
    cKXWinTicker* t = Make(100);
    Add(t, "AB");
    t->Step();
    const cKXTickerMsg* m = t->GetShown().front();
    // Written once through, the message starts again behind itself.
    int guard = 0;
    // The guard ends the loop if the offset never gets to 2, so a failure is reported instead of
    // hanging the run.
    while (t->GetCharOffset() < 2 && guard++ < 200)
        t->Step();
    ASSERT_LT(guard, 200);
    t->Step();
    EXPECT_EQ(t->GetCurrent(), m);
    // The same record is used again: its start goes back to 100 + 20 and its offset to 0.
    EXPECT_EQ(m->xStart, 120);
    EXPECT_EQ(t->GetCharOffset(), 0u);
    // A queued message follows the current one instead.
    const uint32_t next = Add(t, "CD");
    guard = 0;
    while (t->GetCurrent() == m && guard++ < 200)
        t->Step();
    // The loop above also ends when there is no current message at all, so this has to be checked
    // before the ID is read.
    ASSERT_NE(t->GetCurrent(), nullptr);
    EXPECT_EQ(t->GetCurrent()->id, next);
    // Scrolled out, the first one is deleted.
    guard = 0;
    // The first message stays in the shown list while it scrolls out, though it is no longer the
    // current one.
    while (t->GetShown().size() > 1 && guard++ < 400)
        t->Step();
    EXPECT_EQ(t->GetShown().size(), 1u);
    EXPECT_EQ(t->GetShown().front()->id, next);
}

TEST_F(cTicker, RemoveReachesOnlyQueuedMessages)
{
    cKXWinTicker* t = Make();
    const uint32_t first = Add(t, "one");
    const uint32_t second = Add(t, "two");
    // The step takes the first message out of the queue to show it. The second stays queued and
    // can still be removed, once.
    t->Step();
    EXPECT_FALSE(t->RemoveMessage(first));  // being shown
    EXPECT_EQ(t->GetShown().size(), 1u);
    EXPECT_TRUE(t->RemoveMessage(second));
    EXPECT_FALSE(t->RemoveMessage(second));
    EXPECT_TRUE(t->GetQueue().empty());
    EXPECT_FALSE(t->RemoveMessage(77));
}

TEST_F(cTicker, ClearLeavesABlankStripAndTheNextStepStartsWhatIsQueued)
{
    cKXWinTicker* t = Make();
    Add(t, "one");
    // The first step places the message at 320 and 19 more bring it to 282, so some of it is
    // written before Clear.
    Steps(t, 20);
    EXPECT_FALSE(InkedColumns(t).empty());
    EXPECT_TRUE(t->Clear());
    EXPECT_TRUE(InkedColumns(t).empty());
    EXPECT_TRUE(t->GetShown().empty());
    t->Step();  // nothing to show
    EXPECT_EQ(t->GetCurrent(), nullptr);
    const uint32_t id = Add(t, "two");
    t->Step();
    ASSERT_NE(t->GetCurrent(), nullptr);
    EXPECT_EQ(t->GetCurrent()->id, id);
}

// Passed to the ticker as the callback's context, a pointer held in an integer, so it must outlive
// any click that can reach the callback.
struct cClicks {
    std::vector<std::pair<uint32_t, uintptr_t>> seen;
    cKXWinTicker* clearOnClick = nullptr;
    // After clearing, a message with this click is added (0: none).
    cKXMessage addAfterClear{};
    uint32_t added = 0;
};

void RecordClick(uint32_t id, uintptr_t context)
{
    auto* clicks = reinterpret_cast<cClicks*>(context);
    // The click is noted before the ticker is cleared, so it is counted whatever Clear does to the
    // message.
    clicks->seen.emplace_back(id, context);
    if (clicks->clearOnClick != nullptr) {
        clicks->clearOnClick->Clear();
        if (clicks->addAfterClear.type != 0)
            clicks->added = clicks->clearOnClick->AddMessage(cWQString("next"), 0, 0, 0, &clicks->addAfterClear);
    }
}

TEST_F(cTicker, ClicksOnShownMessagesRunTheirCallbackAndQueueTheirMessage)
{
    cKXWinTicker* t = Make();
    cClicks clicks;
    const uint32_t id = t->AddMessageCallback(cWQString("click me"), 0xFFFF, 0x0001, 0, &RecordClick,
                                              reinterpret_cast<uintptr_t>(&clicks));
    // After 30 steps the start is at 320 - 29 * 2 = 262, well inside the 300 pixels, so the
    // message can be clicked.
    Steps(t, 30);
    const cKXTickerMsg* m = t->GetShown().front();
    // One pixel left of the start misses. The press still counts as handled but runs no callback,
    // while the start itself belongs to the message.
    EXPECT_TRUE(t->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(m->xStart - 1), 0, kKXWinBtnLeft}));
    EXPECT_TRUE(clicks.seen.empty());
    EXPECT_TRUE(t->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(m->xStart), 0, kKXWinBtnLeft}));
    ASSERT_EQ(clicks.seen.size(), 1u);
    EXPECT_EQ(clicks.seen[0].first, id);

    // A message of type 0 queues nothing; another type is queued.
    cKXMessageServerInterface* server = KXGetMessageServer();
    ASSERT_NE(server, nullptr);
    // Clearing first makes the next message the only one shown, so front() below is the one to
    // click.
    t->Clear();
    const cKXMessage none{};
    t->AddMessage(cWQString("quiet"), 0, 0, 0, &none);
    Steps(t, 30);
    const uint32_t before = server->GetQueuedCount();
    t->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(t->GetShown().front()->xStart), 0, kKXWinBtnLeft});
    EXPECT_EQ(server->GetQueuedCount(), before);
    t->Clear();
    // Any type other than 0 counts as a message to send; the earlier one was all zero and left the
    // count as it was.
    const cKXMessage loud{0x5123, 1, 2, 3};
    t->AddMessage(cWQString("loud"), 0, 0, 0, &loud);
    Steps(t, 30);
    t->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(t->GetShown().front()->xStart), 0, kKXWinBtnLeft});
    EXPECT_EQ(server->GetQueuedCount(), before + 1);
}

TEST_F(cTicker, ACallbackMayClearTheTicker)
{
    cKXWinTicker* t = Make();
    cClicks clicks;
    clicks.clearOnClick = t;
    // The callback clears the ticker and adds a message with a click of its
    // own: its record takes the memory the clicked one had.
    const cKXMessage nextClick{0x4E58, 1, 2, 3};
    clicks.addAfterClear = nextClick;
    t->AddMessageCallback(cWQString("bye"), 0, 0, 0, &RecordClick, reinterpret_cast<uintptr_t>(&clicks));
    Steps(t, 30);
    // Read before the click, because the callback clears the ticker and the record is gone
    // afterwards.
    const int32_t x = t->GetShown().front()->xStart;
    cKXMessageServerInterface* server = KXGetMessageServer();
    ASSERT_NE(server, nullptr);
    const uint32_t queued = server->GetQueuedCount();
    // The clicked message has no click message: nothing is queued, neither
    // the new message's click nor anything else read after the callback.
    EXPECT_TRUE(t->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(x), 0, kKXWinBtnLeft}));
    EXPECT_EQ(clicks.seen.size(), 1u);
    // The callback's new message is only queued at this point; it takes a step to show it.
    EXPECT_TRUE(t->GetShown().empty());
    EXPECT_EQ(t->GetCurrent(), nullptr);
    EXPECT_EQ(server->GetQueuedCount(), queued);
    // The cleared ticker goes on with what came next; a click on it queues
    // its own message once.
    ASSERT_NE(clicks.added, 0u);
    Steps(t, 30);
    ASSERT_EQ(t->GetShown().size(), 1u);
    EXPECT_EQ(t->GetShown().front()->id, clicks.added);
    // Clearing is switched off for the second click, which checks just the message queued by the
    // new entry.
    clicks.clearOnClick = nullptr;
    EXPECT_TRUE(t->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(t->GetShown().front()->xStart), 0, kKXWinBtnLeft}));
    // The count is compared with the one from before the first click, so both clicks together have
    // queued exactly one message.
    EXPECT_EQ(server->GetQueuedCount(), queued + 1);
}

TEST_F(cTicker, KeysGoToTheOwner)
{
    cKXWinTicker* t = Make();
    std::vector<cKXMessage> keys;
    mOwner->mOnMessage = [&](const cKXMessage& m) {
        if (m.type == kKXWinMsgKeyDown || m.type == kKXWinMsgKeyUp)
            keys.push_back(m);
    };
    t->DoMessage({kKXWinMsgKeyDown, 0x41, 4, 0});
    t->DoMessage({kKXWinMsgKeyUp, 0x41, 0x40000004, 0});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (cKXMessage{kKXWinMsgKeyDown, 0x41, 4, 0}));
    EXPECT_EQ(keys[1], (cKXMessage{kKXWinMsgKeyUp, 0x41, 0x40000004, 0}));
}

TEST_F(cTicker, DoubleByteCharactersAreWrittenWhole)
{
    cKXWinTicker* t = Make();
    t->SetLanguage(kKXLangJapanese);
    // The first two bytes form one Japanese character and 'A' is the third byte; the zero ends the
    // string.
    const char text[] = {'\x82', '\xA0', 'A', '\0'};
    Add(t, text);
    t->Step();
    int guard = 0;
    std::vector<uint32_t> offsets{t->GetCharOffset()};
    while (t->GetCharOffset() < 3 && guard++ < 100) {
        t->Step();
        // Only changes are noted, as several steps pass while a character comes into view. An
        // offset of 1 in the list would mean the pair had been split.
        if (t->GetCharOffset() != offsets.back())
            offsets.push_back(t->GetCharOffset());
    }
    EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 2, 3}));
}

TEST_F(cTicker, TheInterfacePartComesFirstWithGetWindowAfterTheStepSetters)
{
    cKXWinTicker* t = Make();
    void* face = Face(t, kKXIIDWinTicker);
    // Slot calls go through this pointer by position, so the interface must lie at the start of
    // the object and its methods must keep their order.
    ASSERT_EQ(face, static_cast<void*>(t));
    EXPECT_EQ(CallSlot<cKXWin*>(face, 11), static_cast<cKXWin*>(t));
    CallSlot<void, int32_t>(face, 9, 5);  // SetStepPixels
    t->Release();
}

}  // namespace
}  // namespace travonel_test
