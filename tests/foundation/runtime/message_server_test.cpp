/*
 * Checks how the message server hands messages to its targets along three paths: a send calls the
 * subscribers of a type at once, a queued message waits for a tick and then goes to the
 * subscribers, and a post waits for a tick and goes to one named target. Targets write what they
 * receive to gLog, so comparing the log shows both who was called and in what order. The fixture
 * owns one reference to the server and one to each target from Make, and sLive shows whether a
 * target was left behind. Later tests let the server die with targets attached or run it in the
 * framework's loop.
 */
#include "foundation/runtime/message_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "foundation/com/framework.h"
#include "foundation/com/service_accessors.h"
#include "foundation/com/unknown.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/idle_wait.h"
#include "tests/support/table_slots.h"

namespace {

constexpr uint32_t kType = 0xA2BF8AD4;
constexpr uint32_t kOther = 0x63CC69AC;

std::vector<std::string> gLog;

// Both bases declare the reference-counting methods, so the overrides send them to cKXUnknown and
// one count serves the object through either base. sLive goes up in the constructor and down in
// the destructor, which lets a test detect a leaked target without touching a pointer that may be
// dead.
class cTarget : public cKXUnknown, public cKXMessageTarget {
public:
    explicit cTarget(std::string name) : mName(std::move(name)) { ++sLive; }
    ~cTarget() override { --sLive; }
    bool QueryInterface(KXIID iid, void** out) override { return cKXUnknown::QueryInterface(iid, out); }
    uint32_t AddRef() override { return cKXUnknown::AddRef(); }
    uint32_t Release() override { return cKXUnknown::Release(); }
    bool DoMessage(const cKXMessage& m) override
    {
        // The entry is logged before the hook runs, so whatever the hook causes to be delivered
        // appears after it. Target "a" receiving param1 = 1 logs "a:1".
        gLog.push_back(mName + ":" + std::to_string(m.param1));
        if (mOnMessage)
            mOnMessage(m);
        return true;
    }
    std::string mName;
    std::function<void(const cKXMessage&)> mOnMessage;
    static int sLive;
};
int cTarget::sLive = 0;

cKXMessage Msg(uint32_t type, uintptr_t p1)
{
    return cKXMessage{type, p1, 0, 0};
}

class MessageServer : public testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        mServer = new cKXMessageServer();
        // A new object starts with a count of 0, so this makes the fixture the owner of the single
        // reference that TearDown gives back.
        mServer->AddRef();
    }
    void TearDown() override
    {
        // The server goes first so that it drops its own references to targets. Clearing mHeld
        // then drops the test's references, and a target still alive after both steps was leaked.
        mServer->Release();
        mHeld.clear();
        EXPECT_EQ(cTarget::sLive, 0);
    }
    // A target the test holds one reference to.
    cTarget* Make(const char* name)
    {
        cTarget* t = new cTarget(name);
        // Raises the count from 0 to 1, and Adopt takes over that reference without adding
        // another. The returned raw pointer stays valid until TearDown clears mHeld.
        t->AddRef();
        mHeld.emplace_back(cKXCounted<cKXMessageTarget>::Adopt(t));
        return t;
    }

    cKXMessageServer* mServer = nullptr;
    std::vector<cKXCounted<cKXMessageTarget>> mHeld;
};

TEST_F(MessageServer, SendsToEveryTargetOfTheTypeInOrder)
{
    cTarget* a = Make("a");
    cTarget* b = Make("b");
    cTarget* c = Make("c");
    mServer->AddTarget(a, kType);
    mServer->AddTarget(b, kType);
    mServer->AddTarget(c, kOther);
    // The second subscription of a to the same type must add neither a list entry nor a reference:
    // a's count stays at 2, one for the test and one for the server.
    mServer->AddTarget(a, kType);
    EXPECT_EQ(mServer->TargetCount(kType), 2u) << "a target is kept once per type";
    EXPECT_EQ(a->GetRefCount(), 2u) << "and referenced once";
    EXPECT_TRUE(mServer->SendMessage(Msg(kType, 1)));
    // Nobody subscribed to type 0. The send still reports true and leaves the log as it was.
    EXPECT_TRUE(mServer->SendMessage(Msg(0, 2)));
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:1", "b:1"}));
    EXPECT_TRUE(mServer->RemoveTarget(c, kType)) << "removing what is not there changes nothing";
    mServer->RemoveTarget(a, kType);
    mServer->RemoveTarget(b, kType);
    mServer->RemoveTarget(c, kOther);
    EXPECT_EQ(mServer->TargetCount(kType), 0u);
    EXPECT_EQ(a->GetRefCount(), 1u);
}

TEST_F(MessageServer, ServerTableFollowsTheSystemTable)
{
    using travonel_test::CallSlot;
    // The calls below go through numbered table slots instead of C++ method names, so a virtual
    // method added, removed or reordered in either interface shows up here as a wrong slot.
    void* face = travonel_test::Face(static_cast<cKXSystem*>(mServer), kKXIIDMessageServer);
    void* system = travonel_test::Face(static_cast<cKXSystem*>(mServer), kKXIIDSystem);
    ASSERT_TRUE(face != nullptr && system != nullptr);
    EXPECT_NE(face, system);
    cKXMessageTarget* a = Make("a");

    EXPECT_TRUE(CallSlot<bool>(face, 6, a, kType)) << "6 AddTarget";
    EXPECT_EQ(mServer->TargetCount(kType), 1u);
    const cKXMessage first = Msg(kType, 1), second = Msg(kType, 2), third = Msg(kType, 3), fourth = Msg(kType, 4);
    EXPECT_TRUE(CallSlot<bool>(face, 4, &first)) << "4 SendMessage";
    EXPECT_TRUE(CallSlot<bool>(face, 5, &second, false)) << "5 QueueMessage";
    EXPECT_EQ(CallSlot<uint32_t>(face, 14), 1u) << "14 GetQueuedCount";
    EXPECT_TRUE(CallSlot<bool>(face, 13, uintptr_t{0})) << "13 ProcessMessages";
    EXPECT_EQ(CallSlot<uint32_t>(face, 14), 0u);
    // The third message is posted and then cancelled before any processing, while the fourth is
    // posted after the cancel. The log therefore goes from "a:2" to "a:4" with no "a:3".
    CallSlot<void>(face, 11, &third, a);  // 11 PostMessage
    CallSlot<void>(face, 12, a);          // 12 CancelPosted
    CallSlot<void>(face, 11, &fourth, a);
    EXPECT_TRUE(CallSlot<bool>(face, 13, uintptr_t{0}));
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:1", "a:2", "a:4"}));
    EXPECT_FALSE(CallSlot<bool>(face, 8, uintptr_t{0})) << "8 ReservedCall7";
    EXPECT_FALSE(CallSlot<bool>(face, 9, uintptr_t{0})) << "9 ReservedCall8";
    EXPECT_EQ(CallSlot<void*>(face, 10), nullptr) << "10 ReservedGet9";
    EXPECT_TRUE(CallSlot<bool>(face, 7, a, kType)) << "7 RemoveTarget";
    EXPECT_EQ(mServer->TargetCount(kType), 0u);

    EXPECT_EQ(CallSlot<KXSID>(system, 4), KXSID{0x64063387});
    // The three references are the fixture's and one for each of the two faces. Slot 3 releases,
    // so the count falls to 2 through one table and to 1 through the other, and the last reference
    // is left for TearDown.
    EXPECT_EQ(mServer->GetRefCount(), 3u);
    EXPECT_EQ(CallSlot<uint32_t>(face, 3), 2u) << "one count behind both tables";
    EXPECT_EQ(CallSlot<uint32_t>(system, 3), 1u);
}

TEST_F(MessageServer, MoreThan512TargetsAllReceive)
{
    std::vector<cTarget*> targets;
    // The 600 subscriptions go past 512, so a delivery that stopped at that number would leave a
    // shorter log than the 600 entries expected.
    for (int i = 0; i < 600; ++i) {
        targets.push_back(Make("t"));
        mServer->AddTarget(targets.back(), kType);
    }
    mServer->SendMessage(Msg(kType, 1));
    EXPECT_EQ(gLog.size(), 600u);
    for (cTarget* t : targets)
        mServer->RemoveTarget(t, kType);
}

TEST_F(MessageServer, ChangesDuringDeliveryApplyAfterIt)
{
    cTarget* a = Make("a");
    cTarget* b = Make("b");
    cTarget* late = Make("late");
    // While message 1 is being delivered, a removes itself and subscribes late. Neither change
    // touches the delivery in progress: b still gets 1 and late does not. For message 2 the list
    // is b, then late, because an addition goes to the end.
    a->mOnMessage = [&](const cKXMessage& m) {
        if (m.param1 == 1) {
            mServer->RemoveTarget(a, kType);
            mServer->AddTarget(late, kType);
        }
    };
    mServer->AddTarget(a, kType);
    mServer->AddTarget(b, kType);
    mServer->SendMessage(Msg(kType, 1));
    mServer->SendMessage(Msg(kType, 2));
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:1", "b:1", "b:2", "late:2"}));
    mServer->RemoveTarget(b, kType);
    mServer->RemoveTarget(late, kType);
}

// Unsubscribes from a second type in its destructor.
class cSelfRemoving : public cTarget {
public:
    explicit cSelfRemoving(cKXMessageServer* server) : cTarget("self"), mServer(server) {}
    // The base destructor has not run yet, so the object is still whole when it passes itself to
    // the server. It was never subscribed to kOther, so this removal has nothing to take out.
    ~cSelfRemoving() override { mServer->RemoveTarget(this, kOther); }
    cKXMessageServer* mServer;
};

TEST_F(MessageServer, ATargetDestroyedByItsRemovalMayUnsubscribeFromInside)
{
    // The server holds the only reference, so the removal destroys the
    // target while the table is busy; its own call is recorded and applied after.
    cSelfRemoving* t = new cSelfRemoving(mServer);
    mServer->AddTarget(t, kType);
    EXPECT_EQ(t->GetRefCount(), 1u);
    mServer->RemoveTarget(t, kType);
    // t dangles from here on, so the test reads only the static counter and the server's own
    // counts.
    EXPECT_EQ(cTarget::sLive, 0);
    EXPECT_EQ(mServer->TargetCount(kType), 0u);
    EXPECT_EQ(mServer->TargetCount(kOther), 0u);
}

TEST_F(MessageServer, QueuedMessagesGoOutInTheTick)
{
    cTarget* a = Make("a");
    mServer->AddTarget(a, kType);
    int requeued = 0;
    // The hook queues message 9 while message 2 is being delivered in the tick, and requeued
    // limits that to one time. The expected log has "a:9" from the same tick, unlike a post made
    // during delivery, which waits for the next one.
    a->mOnMessage = [&](const cKXMessage& m) {
        if (m.param1 == 2 && requeued++ == 0)
            mServer->QueueMessage(Msg(kType, 9), false);
    };
    mServer->QueueMessage(Msg(kType, 1), false);
    mServer->QueueMessage(Msg(kType, 2), false);
    // Passing true puts the message at the front, so 0 goes out before 1 and 2 although it was
    // queued last.
    mServer->QueueMessage(Msg(kType, 0), true);
    EXPECT_EQ(mServer->GetQueuedCount(), 3u);
    EXPECT_TRUE(gLog.empty());
    mServer->OnTick(0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:0", "a:1", "a:2", "a:9"}));
    EXPECT_EQ(mServer->GetQueuedCount(), 0u);
    mServer->RemoveTarget(a, kType);
}

TEST_F(MessageServer, TenPostsGoOutInOneTickInOrder)
{
    cTarget* a = Make("a");
    cTarget* b = Make("b");
    // Neither target is subscribed to anything, because a post names its receiver. The hook posts
    // 99 to b halfway through the batch, and that post must not join the ten already going out.
    a->mOnMessage = [&](const cKXMessage& m) {
        if (m.param1 == 4)
            mServer->PostMessage(Msg(kType, 99), b);
    };
    for (uintptr_t i = 0; i < 10; ++i)
        mServer->PostMessage(Msg(kType, i), i % 2 == 0 ? a : b);
    mServer->OnTick(0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:0", "b:1", "a:2", "b:3", "a:4", "b:5", "a:6", "b:7", "a:8",
                                              "b:9"}));
    gLog.clear();
    // ProcessMessages, called directly, delivers the pending post just as a tick does.
    mServer->ProcessMessages(0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"b:99"})) << "posted during the batch: the next tick";
}

TEST_F(MessageServer, APostDuringDeliveryComesNextTick)
{
    cTarget* a = Make("a");
    a->mOnMessage = [&](const cKXMessage& m) {
        // Only message 1 triggers the new post, so the chain ends with message 2 and the second
        // tick has exactly one message to deliver.
        if (m.param1 == 1)
            mServer->PostMessage(Msg(kType, 2), a);
    };
    mServer->PostMessage(Msg(kType, 1), a);
    mServer->OnTick(0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:1"}));
    mServer->OnTick(1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:1", "a:2"}));
}

TEST_F(MessageServer, PostsAndQueuedMessagesFromAnotherThreadEndTheLoopsIdleWait)
{
    cTarget* a = Make("a");
    mServer->AddTarget(a, kType);
    for (bool post : {true, false}) {
        SCOPED_TRACE(post ? "posted" : "queued");
        plat::ClearMessageQueue();
        plat::NoteFrameShown(false);
        // The lambda adds a message while the loop's idle wait is in progress. The wait has no
        // time limit here, so only a wake caused by that message can end it with WaitEnd::Wake.
        const IdleWaitResult r = PeekWhileWaiting([&] {
            if (post)
                mServer->PostMessage(Msg(kType, 1), a);
            else
                mServer->QueueMessage(Msg(kType, 2), false);
        });
        EXPECT_TRUE(r.untimed);
        EXPECT_EQ(r.end, plat::WaitEnd::Wake);
    }
    // The tick the wake lets run delivers them.
    mServer->OnTick(0);
    // The post was made in the first round and the queued message in the second, yet 2 arrives
    // before 1: a tick delivers queued messages ahead of posted ones.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a:2", "a:1"}));
    mServer->RemoveTarget(a, kType);
}

TEST_F(MessageServer, CancelKeepsTheOthersInOrder)
{
    cTarget* a = Make("a");
    cTarget* b = Make("b");
    // Posts 0 and 3 go to a and the others to b. Cancelling a's posts leaves gaps at the front and
    // in the middle, and b's 1, 2, 4 and 5 must keep their order.
    for (uintptr_t i = 0; i < 6; ++i)
        mServer->PostMessage(Msg(kType, i), i % 3 == 0 ? a : b);
    mServer->CancelPosted(a);
    mServer->OnTick(0);
    EXPECT_EQ(gLog, (std::vector<std::string>{"b:1", "b:2", "b:4", "b:5"}));
}

// Held only by the server; on its way out it looks at the server and
// unsubscribes, as a window does.
class cLeaving : public cTarget {
public:
    cLeaving(cKXMessageServer* server, std::vector<size_t>* seen) : cTarget("leaving"), mServer(server), mSeen(seen)
    {
    }
    // Makes the calls a target might plausibly make while the server itself is being destroyed.
    // The server has to answer them as an empty one: counts of 0, removals and a cancel with
    // nothing to do, and a send that reaches nobody.
    ~cLeaving() override
    {
        mSeen->push_back(mServer->TargetCount(kType) + mServer->TargetCount(kOther));
        mServer->RemoveTarget(this, kType);
        mServer->RemoveTarget(this, kOther);
        mServer->CancelPosted(this);
        mServer->SendMessage(Msg(kType, 5));
    }
    cKXMessageServer* mServer;
    std::vector<size_t>* mSeen;
};

// Uses no fixture, since the server's last reference must go inside the test body. One target has
// a subscription and a pending post, the other has two subscriptions, and the server holds the
// only references to both.
TEST(MessageServerLife, TargetsReleasedByTheDyingServerFindItEmpty)
{
    gLog.clear();
    std::vector<size_t> seen;
    cKXMessageServer* server = new cKXMessageServer();
    server->AddRef();
    cLeaving* one = new cLeaving(server, &seen);
    cLeaving* both = new cLeaving(server, &seen);
    server->AddTarget(one, kType);
    server->AddTarget(both, kType);
    server->AddTarget(both, kOther);
    server->PostMessage(Msg(kType, 2), one);
    EXPECT_EQ(server->Release(), 0u);
    EXPECT_EQ(seen, (std::vector<size_t>{0, 0})) << "the lists are gone before their targets are released";
    // Neither the pending post 2 nor the message 5 sent from the destructors was delivered.
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(cTarget::sLive, 0);
}

// Subscribes another target while the server copies its list (from AddRef),
// so the addition is recorded and still pending after the send.
class cGreedy : public cTarget {
public:
    explicit cGreedy(cKXMessageServer* server) : cTarget("greedy"), mServer(server) {}
    uint32_t AddRef() override
    {
        // The exchange clears mArmed before the server is called, so a further AddRef during that
        // call does not subscribe the target again.
        if (cTarget* other = std::exchange(mArmed, nullptr))
            mServer->AddTarget(other, kOther);
        return cTarget::AddRef();
    }
    cKXMessageServer* mServer;
    cTarget* mArmed = nullptr;
};

TEST(MessageServerLife, APendingAdditionIsReleasedWithTheServer)
{
    gLog.clear();
    cKXMessageServer* server = new cKXMessageServer();
    server->AddRef();
    cTarget* other = new cTarget("other");
    cGreedy* greedy = new cGreedy(server);
    server->AddTarget(greedy, kType);
    // Armed only after greedy's own subscription, because AddTarget takes a reference too and
    // would fire the trap before the send.
    greedy->mArmed = other;
    server->SendMessage(Msg(kType, 1));
    EXPECT_EQ(other->GetRefCount(), 1u) << "held by the pending addition";
    // The addition is not in the list yet, although the server already holds a reference for it.
    // Releasing the server must give that reference back, or sLive would stay at 1.
    EXPECT_EQ(server->TargetCount(kOther), 0u);
    EXPECT_EQ(server->Release(), 0u);
    EXPECT_EQ(cTarget::sLive, 0);
}

TEST(MessageServerSystem, TicksItselfWhileTheFrameworkRuns)
{
    gLog.clear();
    cTarget* quitter = new cTarget("quitter");
    quitter->AddRef();
    // The message's param1 becomes the exit code, so a result of 3 from Run proves that message 3
    // was delivered.
    quitter->mOnMessage = [](const cKXMessage& m) { KXGetFrameWork()->Quit(static_cast<int32_t>(m.param1)); };
    bool runningAtRun = false;
    travonel_test::cFrameworkTest test([&](travonel_test::cTestApp& app) {
        app.mAddSystems = [](travonel_test::cTestApp& a) {
            a.AddSystem(new cKXMessageServer());
            // Ends a loop that the server never ticks.
            auto* guard = new travonel_test::cTestSystem("guard", 1, 0);
            // Without this limit a server that is never ticked would hang the test. The exit code
            // 99 makes it fail instead.
            guard->mOnTick = [](uint32_t n) {
                if (n == 1000)
                    KXGetFrameWork()->Quit(99);
            };
            a.AddSystem(guard);
            KXGetFrameWork()->AddTickSystem(guard);
        };
        app.mRun = [&] {
            cKXMessageServerInterface* server = KXGetMessageServer();
            cKXSystemInterface* system = nullptr;
            // A successful query hands out a reference, which is released below once the running
            // state has been read.
            runningAtRun = KXQuery(server, kKXIIDSystem, &system) && system->IsRunning();
            if (system != nullptr)
                system->Release();
            server->AddTarget(quitter, kType);
            // Queued rather than sent, so that only a tick can deliver it.
            server->QueueMessage(Msg(kType, 3), false);
            return false;
        };
    });
    EXPECT_EQ(test.Run(""), 3) << "the queued message went out in a tick";
    EXPECT_TRUE(runningAtRun);
    EXPECT_EQ(gLog, (std::vector<std::string>{"quitter:3"}));
    EXPECT_EQ(quitter->Release(), 0u) << "the dying server let go of its target";
}

TEST(MessageTargetSystem, RequestsWithoutHandlersAreRefused)
{
    cKXMessageTargetSystem* system = new cKXMessageTargetSystem();
    system->AddRef();
    cKXCompositeMessageTarget* composite = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(system), kKXIIDCompositeMessageTarget, &composite));
    EXPECT_FALSE(composite->HandleRequest(1, 0x6856F7, 0));
    EXPECT_FALSE(composite->AddChild(nullptr));
    cKXMessageTargetSystemInterface* holder = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(system), kKXIIDMessageTargetSystem, &holder));
    EXPECT_EQ(holder->GetCompositeTarget(), composite);
    // The test's own reference and the two queries make 3. GetCompositeTarget was called just
    // before and added none, so its result must not be released.
    EXPECT_EQ(system->GetRefCount(), 3u) << "the composite's references are the system's";
    holder->Release();
    composite->Release();
    EXPECT_EQ(system->GetServiceID(), KXSID{0xA4B5E41F});
    EXPECT_EQ(system->Release(), 0u);
}

}  // namespace
