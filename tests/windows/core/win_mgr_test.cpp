// The window manager without a display: focus, capture and hover, input
// routing, posted messages, deferred destruction and liveness.
#include "windows/core/win_mgr.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/host/message_queue.h"

#include "tests/support/idle_wait.h"
#include "tests/windows/win_fixture.h"

namespace travonel_test {
namespace {

// Lets a test stand a window in for the modal loop's.
class cModalWinMgr : public cKXWinMgr {
public:
    // Writes the field directly and runs no loop, so a test that sets a modal window must set null
    // again itself.
    void SetModal(cKXWin* window) { mModal = window; }
};

// Replaces the usual manager with one whose modal window can be set, and gives it an 800 by 600
// root. No display is started, so input goes straight into the routing calls and the log shows
// what the windows got.
class cWinMgr : public cWinTest {
protected:
    void SetUp() override
    {
        mMgr = new cModalWinMgr();
        mMgr->AddRef();
        mRoot = Make(1000, {0, 0, 800, 600});
        mMgr->SetRootWindow(mRoot);
        // Drops what making the root has logged, so tests can compare the whole log.
        mLog.clear();
    }
    // Valid only because SetUp made the manager as this class.
    cModalWinMgr* Modal() { return static_cast<cModalWinMgr*>(mMgr); }
};

// One object answers for both interfaces, and a successful query adds a reference: 1 from SetUp
// and 2 from the queries make 3.
TEST_F(cWinMgr, AnswersItsInterfaces)
{
    cKXWinMgrInterface* main = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(mMgr), kKXIIDWinMgr, &main));
    EXPECT_EQ(main, static_cast<cKXWinMgrInterface*>(mMgr));
    cKXWinMgrGraphicsClient* hook = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(mMgr), kKXIIDWinMgrGraphicsClient, &hook));
    EXPECT_EQ(mMgr->GetRefCount(), 3u);
    main->Release();
    hook->Release();
    EXPECT_EQ(mMgr->GetServiceID(), kKXSIDWinMgr);
    EXPECT_EQ(mMgr->GetPriority(), 1250000);
}

// The old window hears first and is told who follows; then the new one hears who had the focus.
// Setting the focus to its present holder is not filtered out: the window gets both messages, each
// naming itself.
TEST_F(cWinMgr, FocusMessages)
{
    cRecordingWin* a = Add(1, {});
    cRecordingWin* b = Add(2, {});
    mMgr->SetFocus(a);
    mLog.clear();
    mMgr->SetFocus(b);
    EXPECT_EQ(mLog, (std::vector<std::string>{"w1 focus- to w2", "w2 focus+ from w1"}));
    mLog.clear();
    mMgr->SetFocus(b);
    EXPECT_EQ(mLog, (std::vector<std::string>{"w2 focus- to w2", "w2 focus+ from w2"}));
}

// The captured window gets the move although the point is outside it, in its own coordinates,
// which may be negative: 350 - 100 = 250 and 20 - 100 = -80. It also counts as the hover window
// meanwhile.
TEST_F(cWinMgr, CaptureTakesEveryMouseMessageInItsCoordinates)
{
    cRecordingWin* a = Add(1, {100, 100, 200, 200});
    Add(2, {300, 300, 400, 400});
    mLog.clear();
    EXPECT_TRUE(a->SetCapture());
    EXPECT_EQ(mLog, (std::vector<std::string>{"w1 capture w1"}));
    mLog.clear();
    mMgr->RouteMouseMessage(Mouse(kKXWinMsgMouseMove, 350, 20, kKXWinBtnLeft));
    EXPECT_EQ(mLog.back(), "w1 move 250,-80 bits 16");
    EXPECT_EQ(mMgr->GetHoverWindow(), a);

    // Disabling the capture window releases it.
    mLog.clear();
    a->SetFlag(kKXWinFlagEnabled, false);
    EXPECT_EQ(mMgr->GetCapture(), nullptr);
    // Null in the message means that no window takes the capture over.
    EXPECT_EQ(mLog.front(), "w1 capture null");
}

// The loser is told before the winner, and both messages name the new holder. A release by a
// window that no longer has the capture is refused and leaves the holder as it is.
TEST_F(cWinMgr, SwitchingCaptureTellsBothWindows)
{
    cRecordingWin* a = Add(1, {});
    cRecordingWin* b = Add(2, {});
    a->SetCapture();
    mLog.clear();
    b->SetCapture();
    EXPECT_EQ(mLog, (std::vector<std::string>{"w1 capture w2", "w2 capture w2"}));
    EXPECT_FALSE(mMgr->ReleaseCapture(a));
    EXPECT_TRUE(b->HasCapture());
    EXPECT_TRUE(b->ReleaseCapture());
    EXPECT_EQ(mMgr->GetCapture(), nullptr);
}

// Crossing into another window gives leave, enter and then the move; a move inside the same window
// gives the move alone. The point is local, so 210 reads as 10 in a window that starts at 200.
TEST_F(cWinMgr, HoverSequence)
{
    cRecordingWin* a = Add(1, {0, 0, 100, 100});
    cRecordingWin* b = Add(2, {200, 0, 300, 100});
    mMgr->RouteMouseMessage(Mouse(kKXWinMsgMouseMove, 10, 10));
    EXPECT_EQ(mLog, (std::vector<std::string>{"w1 enter from null", "w1 move 10,10 bits 0"}));
    mLog.clear();
    mMgr->RouteMouseMessage(Mouse(kKXWinMsgMouseMove, 210, 10));
    EXPECT_EQ(mLog, (std::vector<std::string>{"w1 leave to w2", "w2 enter from w1", "w2 move 10,10 bits 0"}));
    mLog.clear();
    mMgr->RouteMouseMessage(Mouse(kKXWinMsgMouseMove, 211, 10));
    EXPECT_EQ(mLog, (std::vector<std::string>{"w2 move 11,10 bits 0"}));
    // A hover window that dies leaves without messages.
    mLog.clear();
    mMgr->DestroyWindow(b);
    EXPECT_EQ(mMgr->GetHoverWindow(), nullptr);
    // The destroyed window must not be named as the one the mouse came from, so the enter says
    // null.
    mMgr->RouteMouseMessage(Mouse(kKXWinMsgMouseMove, 10, 10));
    EXPECT_EQ(mLog.front(), "w1 enter from null");
    (void)a;
}

// A click outside the modal window is refused, but the window there still becomes the hover
// window. Inside, the click goes to the innermost child, at 215 - 200 - 10 = 5, and gives it the
// focus.
TEST_F(cWinMgr, ModalWindowTakesClicksOthersSeeOnlyHover)
{
    cRecordingWin* outside = Add(1, {0, 0, 100, 100});
    cRecordingWin* dialog = Add(2, {200, 200, 400, 400});
    cRecordingWin* button = Add(3, {10, 10, 50, 30}, dialog);
    Modal()->SetModal(dialog);
    mLog.clear();
    EXPECT_FALSE(mMgr->RouteMouseMessage(Mouse(kKXWinMsgLeftButtonDown, 10, 10)));
    EXPECT_EQ(mLog, (std::vector<std::string>{"w1 enter from null"}));
    EXPECT_EQ(mMgr->GetHoverWindow(), outside);
    mLog.clear();
    EXPECT_TRUE(mMgr->RouteMouseMessage(Mouse(kKXWinMsgLeftButtonDown, 215, 215)));
    EXPECT_EQ(mLog.back(), "w3 ldown 5,5 bits 0");
    EXPECT_EQ(mMgr->GetFocus(), button);
    // Disabling the dialog also blocks its button, although the button's own flag was not touched.
    dialog->SetFlag(kKXWinFlagEnabled, false);
    EXPECT_FALSE(mMgr->RouteMouseMessage(Mouse(kKXWinMsgLeftButtonDown, 215, 215)));
    // Cleared before the tree is torn down, so the manager does not keep a modal pointer to a dead
    // window.
    Modal()->SetModal(nullptr);
}

// Key messages need a focus window that is enabled. A disabled window may be given the focus, but
// the routing then reports false.
TEST_F(cWinMgr, KeysGoToAnEnabledFocusWindow)
{
    cRecordingWin* a = Add(1, {});
    const cKXMessage key{kKXWinMsgKeyDown, 0x41, kKXWinModControl, 0};
    mMgr->SetFocus(nullptr);
    EXPECT_FALSE(mMgr->RouteKeyMessage(key));
    a->SetFocus();
    mLog.clear();
    EXPECT_TRUE(mMgr->RouteKeyMessage(key));
    // Only the low byte of a character is passed on: 0x134 becomes 0x34, which is 52.
    EXPECT_TRUE(mMgr->RouteKeyMessage({kKXWinMsgChar, 0x134, 0, 0}));
    EXPECT_EQ(mLog, (std::vector<std::string>{"w1 keydown 65 2", "w1 char 52"}));
    a->SetFlag(kKXWinFlagEnabled, false);
    a->SetFocus();
    EXPECT_FALSE(mMgr->RouteKeyMessage(key));
}

// The handler posts one new message for each it gets, and at the fourth it starts a delivery
// inside the running one. The inner delivery must go on at 5 and not start over, and new posts
// must wait for a later round, or the test would never end.
TEST_F(cWinMgr, PostedMessagesAreDeliveredOnceInOrderAcrossNestedDeliveries)
{
    cRecordingWin* w = Add(1, {});
    std::vector<uintptr_t> delivered;
    w->mOnMessage = [&](const cKXMessage& m) {
        if (m.type != kKXWinMsgNotify)
            return;
        delivered.push_back(m.param2);
        // A handler that posts and delivers again.
        w->PostWindowMessage(w, kKXWinMsgNotify, 1, 100 + m.param2, 0);
        if (m.param2 == 4)
            mMgr->ProcessPostedMessages();
    };
    for (uintptr_t i = 1; i <= 10; ++i)
        EXPECT_TRUE(w->PostWindowMessage(w, kKXWinMsgNotify, 1, i, 0));
    mMgr->ProcessPostedMessages();
    EXPECT_EQ(delivered, (std::vector<uintptr_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The ten posted by the handler, 101 to 110, are all still waiting.
    EXPECT_EQ(mMgr->GetPostedCount(), 10u);
    delivered.clear();
    // No longer posts, so this round empties the queue; Update delivers posted messages too.
    w->mOnMessage = [&](const cKXMessage& m) { delivered.push_back(m.param2); };
    mMgr->Update();
    EXPECT_EQ(delivered.size(), 10u);
    EXPECT_EQ(delivered.front(), 101u);
}

TEST_F(cWinMgr, PostedMessagesForDeadWindowsAreDropped)
{
    cRecordingWin* a = Add(1, {});
    cRecordingWin* b = Add(2, {});
    // Posted while b is still alive, so that there is an entry for the destruction to take away.
    EXPECT_TRUE(mMgr->PostWindowMessage(b, kKXWinMsgNotify, 1, 2, 0));
    mMgr->DestroyWindow(b);
    EXPECT_FALSE(mMgr->IsWindow(b));
    // The window's own posting refuses a dead target outright.
    EXPECT_FALSE(a->PostWindowMessage(b, kKXWinMsgNotify, 1, 3, 0));
    EXPECT_FALSE(a->SendWindowMessage(b, kKXWinMsgNotify, 1, 3, 0));
    EXPECT_FALSE(a->PostWindowMessage(nullptr, kKXWinMsgNotify, 1, 3, 0));
    // The window's end took its queued message with it, so no window made
    // later at its address can receive it.
    EXPECT_EQ(mMgr->GetPostedCount(), 0u);
    mLog.clear();
    mMgr->ProcessPostedMessages();
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(mMgr->GetPostedCount(), 0u);
    // The manager's own posting takes any pointer; a dead window's message
    // waits in the queue and is dropped on delivery.
    EXPECT_TRUE(mMgr->PostWindowMessage(b, kKXWinMsgNotify, 1, 4, 0));
    EXPECT_EQ(mMgr->GetPostedCount(), 1u);
    mMgr->ProcessPostedMessages();
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(mMgr->GetPostedCount(), 0u);
}

// The manager holds a lock while it walks the windows, so the destroy call inside a handler is
// only queued. The window already marked still gets the message: a, b and the root make 3. Both
// handlers ask for the same destruction, and the second request must do no harm.
TEST_F(cWinMgr, BroadcastReachesEveryLiveWindowAndDefersDestruction)
{
    cRecordingWin* a = Add(1, {});
    cRecordingWin* b = Add(2, {});
    bool bGone = false;
    b->mDestroyed = &bGone;
    int seen = 0;
    auto handler = [&](const cKXMessage& m) {
        if (m.type != kKXMsgAppActivate)
            return;
        ++seen;
        // Destroying during the broadcast waits for its end.
        mMgr->DestroyWindow(b);
        EXPECT_FALSE(bGone);
        // Windows made meanwhile do not join the walk.
        cRecordingWin* late = new cRecordingWin(mMgr, &mLog, 9);
        late->mOnMessage = [&](const cKXMessage&) { ADD_FAILURE() << "late window reached"; };
        mRoot->AddChild(late);
    };
    a->mOnMessage = handler;
    b->mOnMessage = handler;
    mRoot->mOnMessage = [&](const cKXMessage& m) { seen += m.type == kKXMsgAppActivate; };
    mMgr->GetInputTarget()->PostMessageRecord(nullptr, {kKXMsgAppActivate, 1, 0, 0});
    mMgr->ProcessPostedMessages();
    EXPECT_EQ(seen, 3);
    EXPECT_TRUE(bGone);
    EXPECT_EQ(mMgr->GetLockCount(), 0);
}

// The lock is a counter: after two Locks the first Unlock destroys nothing and the second carries
// out what was queued. The child was queued as well as its parent, so its entry must not lead to a
// second destruction.
TEST_F(cWinMgr, DestructionWhileLockedWaitsForTheLastUnlock)
{
    cRecordingWin* parent = Add(1, {});
    cRecordingWin* child = Add(2, {}, parent);
    bool parentGone = false, childGone = false;
    parent->mDestroyed = &parentGone;
    child->mDestroyed = &childGone;
    mMgr->Lock();
    mMgr->Lock();
    EXPECT_TRUE(mMgr->DestroyWindow(parent));
    EXPECT_TRUE(mMgr->DestroyWindow(child));
    EXPECT_TRUE(mMgr->IsDestroyPending(child));
    EXPECT_EQ(mRoot->GetChildCount(), 1u);
    mMgr->Unlock();
    EXPECT_FALSE(parentGone);
    EXPECT_EQ(mMgr->Unlock(), 0);
    EXPECT_TRUE(parentGone);
    EXPECT_TRUE(childGone);
    EXPECT_EQ(mRoot->GetChildCount(), 0u);
    // An Unlock too many stays at 0; a negative count would upset the next Lock.
    EXPECT_EQ(mMgr->Unlock(), 0);
}

// The focus goes to the owner if there is one, here even though b's parent a is alive. In the
// second half the focus window has no owner and dies with its parent, so the root gets the focus.
TEST_F(cWinMgr, DestroyingTheFocusMovesItToTheOwnerOrTheRoot)
{
    cRecordingWin* owner = Add(1, {});
    cRecordingWin* a = Add(2, {});
    cRecordingWin* b = Add(3, {}, a);
    b->SetOwner(owner);
    b->SetFocus();
    mMgr->DestroyWindow(b);
    EXPECT_EQ(mMgr->GetFocus(), owner);
    cRecordingWin* c = Add(4, {}, a);
    c->SetOwner(nullptr);
    c->SetFocus();
    mMgr->DestroyWindow(a);
    EXPECT_EQ(mMgr->GetFocus(), mRoot);
}

// After the destruction the pointer leads to freed memory, so the calls below may only compare it
// with the live windows and must not read through it. Most answer false.
TEST_F(cWinMgr, DestroyedWindowIsNoLongerLive)
{
    cRecordingWin* a = Add(1, {});
    bool gone = false;
    a->mDestroyed = &gone;
    const size_t live = mMgr->GetLiveCount();
    EXPECT_TRUE(mMgr->DestroyWindow(a));
    EXPECT_TRUE(gone);
    EXPECT_EQ(mMgr->GetLiveCount(), live - 1);
    EXPECT_FALSE(mMgr->DestroyWindow(a));
    EXPECT_FALSE(mRoot->BringChildToFront(a));
    EXPECT_FALSE(mRoot->PassFocus(a));
    EXPECT_FALSE(mMgr->ForwardMessage(a, {kKXWinMsgChar, 1, 0, 0}));
    EXPECT_FALSE(mMgr->SetRootWindow(a));
    EXPECT_EQ(mMgr->GetRootWindow(), mRoot);
    // The exception: the call reports true, but no capture is set.
    EXPECT_TRUE(mMgr->SetCapture(a));
    EXPECT_EQ(mMgr->GetCapture(), nullptr);
    int32_t x = 1, y = 1;
    EXPECT_FALSE(mRoot->LocalToWindow(a, &x, &y));
    EXPECT_FALSE(mRoot->IsChild(a));
    EXPECT_FALSE(mMgr->IsDestroyPending(a));
}

// Only the posting happens on the second thread. The handler runs inside ProcessPostedMessages on
// this one, so the plain counter needs no lock. A lost message would keep the loop from ending,
// and an extra one would break the final count.
TEST_F(cWinMgr, PostingFromAnotherThread)
{
    cRecordingWin* w = Add(1, {});
    int received = 0;
    w->mOnMessage = [&](const cKXMessage& m) { received += m.type == kKXWinMsgNotify; };
    std::thread poster([&] {
        for (int i = 0; i < 1000; ++i)
            mMgr->PostWindowMessage(w, kKXWinMsgNotify, 1, static_cast<uintptr_t>(i), 0);
    });
    while (received < 1000)
        mMgr->ProcessPostedMessages();
    poster.join();
    EXPECT_EQ(received, 1000);
}

// With no frame pending, the idle wait has no time limit, so only a wake can end it. The manager's
// queue is separate from the platform's, and posting to it must therefore wake the loop itself.
// The message is still waiting afterwards because nothing has delivered it.
TEST_F(cWinMgr, PostingWakesAnIdleLoop)
{
    cRecordingWin* w = Add(1, {});
    plat::ClearMessageQueue();
    plat::NoteFrameShown(false);
    const IdleWaitResult r = PeekWhileWaiting([&] { mMgr->PostWindowMessage(w, kKXWinMsgNotify, 1, 2, 0); });
    EXPECT_TRUE(r.untimed);
    EXPECT_EQ(r.end, plat::WaitEnd::Wake);
    EXPECT_EQ(mMgr->GetPostedCount(), 1u);
}

// Messages carry window addresses in their parameters, so these words must be as wide as a
// pointer, or an address would be cut where pointers are wider than 32 bits.
TEST_F(cWinMgr, WindowPointersTravelWholeInMessageWords)
{
    static_assert(sizeof(cKXMessage::param1) == sizeof(void*));
    static_assert(sizeof(cKXWinQueuedMessage::window) == sizeof(void*));
    cRecordingWin* a = Add(1, {});
    cRecordingWin* b = Add(2, {});
    cKXWin* named = nullptr;
    b->mOnMessage = [&](const cKXMessage& m) {
        if (m.type == kKXWinMsgNotify)
            named = reinterpret_cast<cKXWin*>(m.param2);
    };
    a->PostWindowMessage(b, kKXWinMsgNotify, kKXWinNotifyBtnClickWindow, reinterpret_cast<uintptr_t>(a), 0);
    mMgr->ProcessPostedMessages();
    EXPECT_EQ(named, a);
    // The destroy message names its window the same way.
    bool gone = false;
    a->mDestroyed = &gone;
    // Here the address travels in the first parameter, while the notification above used the
    // second. Nothing is locked, so the window is gone when the call returns.
    b->DoMessage({kKXWinMsgDestroy, reinterpret_cast<uintptr_t>(a), 0, 0});
    EXPECT_TRUE(gone);
}

// Types without a platform number, such as 4, 14 and 18, give 0.
TEST_F(cWinMgr, TypeToOSMessage)
{
    const std::pair<uint32_t, uint32_t> table[] = {
        {1, 0x600}, {2, 0x601}, {3, 0x500}, {4, 0}, {5, 0x100}, {6, 0x101}, {7, 0x201}, {8, 0x204},
        {9, 0x202}, {10, 0x205}, {11, 0x200}, {12, 0x20A}, {13, 0x700}, {14, 0}, {18, 0}, {19, 0x900},
        {21, 0x800}, {22, 0x801}, {23, 0x802}, {kKXMsgAppActivate, 0x1C},
    };
    for (auto [type, number] : table)
        EXPECT_EQ(KXWinTypeToOSMessage(type), number) << type;
}

}  // namespace
}  // namespace travonel_test

namespace travonel_test {
namespace {

// Takes the messages out and lists their numbers in order. The count is read once at the start,
// which bounds the loop, and it is tested first, so no peek is made once it reaches 0.
std::vector<uint32_t> DrainNumbers()
{
    std::vector<uint32_t> numbers;
    plat::Message m;
    for (uint32_t n = plat::GetQueuedMessageCount(); n > 0 && plat::PeekMessage(&m, true); --n)
        numbers.push_back(m.message);
    return numbers;
}

// A release is dropped only together with its press: 0x101 goes when 0x100 is pending before it,
// but stays when alone, so that a press already delivered still gets its end. Messages that are
// not input, such as 0x0F, stay in order.
TEST_F(cWinMgr, CoalescingDropsPendingInputButKeepsReleases)
{
    struct cCase {
        std::vector<uint32_t> posted;
        std::vector<uint32_t> left;
        // Not simply posted minus left: a lone 0x100 counts as one and is still found in the
        // queue.
        uint32_t dropped;
    };
    const cCase cases[] = {
        {{0x100, 0x102, 0x101}, {}, 3},
        {{0x101}, {0x101}, 0},
        {{0x100}, {0x100}, 1},
        {{0x201, 0x200, 0x202, 0x20A}, {}, 4},
        {{0x202, 0x205}, {0x202, 0x205}, 0},
        {{0x0F, 0x200, 0x0F}, {0x0F, 0x0F}, 1},
    };
    for (const cCase& c : cases) {
        plat::ClearMessageQueue();
        for (uint32_t number : c.posted)
            plat::PostMessage(7, number, 0, 0);
        EXPECT_EQ(mMgr->CoalesceInputMessages(), c.dropped) << c.posted.front();
        EXPECT_EQ(DrainNumbers(), c.left) << c.posted.front();
    }
    plat::ClearMessageQueue();
}

TEST_F(cWinMgr, EnumChildrenAndRemoval)
{
    cRecordingWin* a = Add(1, {});
    cRecordingWin* b = Add(2, {});
    std::vector<uint32_t> ids;
    // Captures nothing, so the list travels through the data word. Returning false at id 1 stops
    // the walk, and EnumChildren then reports false as well.
    auto collect = [](cKXWin*, uint32_t id, void*, uintptr_t data) {
        reinterpret_cast<std::vector<uint32_t>*>(data)->push_back(id);
        return id != 1;
    };
    EXPECT_FALSE(mRoot->EnumChildren(kKXIIDWin, collect, reinterpret_cast<uintptr_t>(&ids)));
    // The child added last comes first.
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 1}));
    EXPECT_FALSE(mRoot->EnumChildren(kKXIIDWin, nullptr, 0));
    ids.clear();
    // Children that do not answer the interface are skipped.
    EXPECT_TRUE(mRoot->EnumChildren(KXIID{0x12345}, collect, reinterpret_cast<uintptr_t>(&ids)));
    EXPECT_TRUE(ids.empty());

    // The parent lets go of its reference on removal, so this one keeps the window alive. Removal
    // is not destruction: parent, owner and focus are gone, but the window still counts as live
    // until the release below brings the count to 0.
    b->AddRef();
    b->SetFocus();
    EXPECT_TRUE(mRoot->RemoveChild(b));
    EXPECT_FALSE(mRoot->RemoveChild(b));
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(b->GetOwner(), nullptr);
    EXPECT_NE(mMgr->GetFocus(), b);
    EXPECT_TRUE(mMgr->IsWindow(b));
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_EQ(ChildIds(mRoot), (std::vector<uint32_t>{1}));
    (void)a;
}

// A child whose Init fails must be taken out of the parent again and left hidden. The test holds a
// reference so that it can still look at the window after AddChild has given it up.
TEST_F(cWinMgr, InitFailureUndoesTheInsertion)
{
    class cRefusingWin : public cRecordingWin {
    public:
        using cRecordingWin::cRecordingWin;
        bool Init() override { return false; }
    };
    cRefusingWin* w = new cRefusingWin(mMgr, &mLog, 3);
    w->AddRef();
    EXPECT_FALSE(mRoot->AddChild(w));
    EXPECT_EQ(w->GetParent(), nullptr);
    EXPECT_EQ(mRoot->GetChildCount(), 0u);
    EXPECT_FALSE(w->IsVisible());
    w->Release();
}

TEST_F(cWinMgr, DestroyAllChildrenWhileLockedQueuesEachOnce)
{
    cRecordingWin* a = Add(1, {});
    Add(2, {}, a);
    Add(3, {}, a);
    mMgr->Lock();
    // Under the lock this reports success but only queues, so both children are still counted
    // below. Their parent is queued after them, and the last Unlock has to cope with children that
    // are listed themselves and also belong to a listed window.
    EXPECT_TRUE(a->DestroyAllChildren());
    EXPECT_EQ(a->GetChildCount(), 2u);
    EXPECT_TRUE(mMgr->DestroyWindow(a));
    mMgr->Unlock();
    EXPECT_EQ(mRoot->GetChildCount(), 0u);
}

}  // namespace
}  // namespace travonel_test

#include "windows/core/win_mgr_module.h"

namespace travonel_test {
namespace {

// Asks the module directly, without the window class factory. The new manager carries one
// reference, owned by the caller, and an interface id it does not answer makes the call fail.
TEST(cWinMgrModule, MakesAWindowManagerByClassId)
{
    void* out = nullptr;
    ASSERT_TRUE(KXGetWinMgrModule()->GetClassObject(kKXCLSIDWinMgr, kKXIIDWinMgr, &out));
    cKXWinMgr* manager = static_cast<cKXWinMgr*>(static_cast<cKXWinMgrInterface*>(out));
    EXPECT_EQ(manager->GetServiceID(), kKXSIDWinMgr);
    EXPECT_EQ(manager->GetRefCount(), 1u);
    manager->Release();
    EXPECT_FALSE(KXGetWinMgrModule()->GetClassObject(kKXCLSIDWinMgr, KXIID{0x999}, &out));
}

// Repeated calls return the same director, so pointers to it can be compared; its id differs from
// that of the window class factory.
TEST(cWinMgrModule, IsOneObjectWithItsOwnDirectorId)
{
    cKXCOMDirector* first = KXGetWinMgrModule();
    EXPECT_EQ(KXGetWinMgrModule(), first);
    EXPECT_EQ(first->GetDirectorID(), 0x041740BAu);
    void* out = nullptr;
    ASSERT_TRUE(first->GetClassObject(kKXCLSIDWinMgr, kKXIIDWinMgr, &out));
    static_cast<cKXWinMgrInterface*>(out)->Release();
}

}  // namespace
}  // namespace travonel_test
