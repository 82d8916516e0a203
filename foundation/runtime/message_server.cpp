/*
 * Delivers messages to the targets registered for their type, or to one named target. SendMessage
 * calls the targets at once on the caller's thread; QueueMessage and PostMessage store the message
 * and wake the loop, and OnTick later sends the queued broadcasts first, then the posted messages.
 * AddTarget and RemoveTarget change the target table directly, or record a pending change while
 * mBusyDepth marks the table as in use. The table, the broadcast queue and the posted list each
 * have their own lock. A composite that offers requests to its children, and a system that carries
 * one, follow at the end.
 */
#include "foundation/runtime/message_server.h"

#include <algorithm>
#include <array>

#include "foundation/com/framework.h"
#include "foundation/com/service_accessors.h"
#include "foundation/com/unknown.h"
#include "platform/host/message_queue.h"

namespace {
// Set while pending changes are applied, so that is never entered again.
bool gApplyingChanges = false;
// Targets of one send are copied here without allocating; more spill to the heap.
constexpr size_t kStackTargets = 512;
}  // namespace

cKXMessageServer::cKXMessageServer() : cKXSystem(kKXSIDMessageServer, kKXMessageServerPriority)
{
    mTargets.reserve(100);
}

cKXMessageServer::~cKXMessageServer()
{
    // The target lists and pending additions own references; the posted
    // queue holds none. They are taken out first: a target released here may
    // call back (RemoveTarget, CancelPosted, SendMessage) and then finds an
    // empty server instead of lists half destroyed.
    decltype(mTargets) targets;
    std::list<Change> pending;
    {
        cWQAutoLock lock(mTargetsLock);
        targets.swap(mTargets);
        pending.swap(mPendingChanges);
    }
    {
        cWQAutoLock lock(mPostLock);
        mPosted.clear();
    }
    // Only a pending addition took a reference when it was recorded; a pending removal is a bare
    // pointer.
    for (const Change& change : pending) {
        if (change.add)
            change.target->Release();
    }
    targets.clear();
}

bool cKXMessageServer::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDMessageServer) {
        *out = static_cast<cKXMessageServerInterface*>(this);
        AddRef();
        return true;
    }
    return cKXSystem::QueryInterface(iid, out);
}

bool cKXMessageServer::Init()
{
    // Without a framework there is nothing to register with: Init still succeeds, while Shutdown
    // returns false.
    if (cKXFrameWork* framework = KXGetFrameWork())
        framework->AddTickSystem(this);
    return true;
}

bool cKXMessageServer::Shutdown()
{
    cKXFrameWork* framework = KXGetFrameWork();
    return framework != nullptr && framework->RemoveTickSystem(this);
}

bool cKXMessageServer::SendMessage(const cKXMessage& message)
{
    // Left uninitialised; only the first count entries are written and read.
    std::array<cKXMessageTarget*, kStackTargets> onStack;
    std::vector<cKXMessageTarget*> spilled;
    cKXMessageTarget** targets = onStack.data();
    size_t count = 0;
    {
        // The targets are copied under the lock, with a reference each, and called after this
        // block lets it go. DoMessage may therefore add, remove or send again. A target removed
        // during the send still gets this message, because the copy was made before.
        cWQAutoLock lock(mTargetsLock);
        ApplyPendingChanges();
        ++mBusyDepth;
        if (message.type != 0) {
            auto it = mTargets.find(message.type);
            if (it != mTargets.end()) {
                const auto& list = it->second;
                // A list of 512 targets still fits on the stack; 513 go to the vector.
                if (list.size() > kStackTargets) {
                    spilled.resize(list.size());
                    targets = spilled.data();
                }
                for (const auto& target : list) {
                    target->AddRef();
                    targets[count++] = target.Get();
                }
            }
        }
        --mBusyDepth;
    }
    for (size_t i = 0; i < count; ++i) {
        targets[i]->DoMessage(message);
        // May destroy the target, if it was removed from the table during the send.
        targets[i]->Release();
    }
    return true;
}

bool cKXMessageServer::QueueMessage(const cKXMessage& message, bool atFront)
{
    {
        cWQAutoLock lock(mQueueLock);
        if (atFront)
            mBroadcastQueue.PushFront(message);
        else
            mBroadcastQueue.PushBack(message);
    }
    // Delivered on a tick: an idle loop must not wait for input first.
    plat::WakeMessageLoop();
    return true;
}

void cKXMessageServer::AddNow(cKXMessageTarget* target, uint32_t type)
{
    auto& list = mTargets[type];
    // A target is kept once per type, so a single RemoveTarget undoes repeated AddTarget calls.
    const bool present =
        std::any_of(list.begin(), list.end(), [target](const auto& t) { return t.Get() == target; });
    if (!present)
        list.emplace_back(target);
}

void cKXMessageServer::RemoveNow(cKXMessageTarget* target, uint32_t type)
{
    auto it = mTargets.find(type);
    if (it == mTargets.end())
        return;
    auto& list = it->second;
    auto found = std::find_if(list.begin(), list.end(), [target](const auto& t) { return t.Get() == target; });
    if (found == list.end())
        return;
    // The release may destroy the target, whose own RemoveTarget calls are
    // then recorded as pending: the table is busy.
    cKXCounted<cKXMessageTarget> removed = std::move(*found);
    // The entry is already moved from, so erasing it releases nothing; the release comes when the
    // list is whole again.
    list.erase(found);
    removed.Reset();
    // Looked up afresh, as the release may have run the target's code. A type whose list became
    // empty leaves the table.
    auto again = mTargets.find(type);
    if (again != mTargets.end() && again->second.empty())
        mTargets.erase(again);
}

bool cKXMessageServer::AddTarget(cKXMessageTarget* target, uint32_t type)
{
    cWQAutoLock lock(mTargetsLock);
    // mBusyDepth is raised only with mTargetsLock held, so a non-zero value here means that this
    // same thread came back in from a change or copy further up its stack.
    if (mBusyDepth != 0) {
        // Keeps the target alive until the addition is applied; ApplyPendingChanges gives this
        // reference back.
        target->AddRef();
        mPendingChanges.push_back({true, target, type});
        return true;
    }
    ++mBusyDepth;
    AddNow(target, type);
    --mBusyDepth;
    ApplyPendingChanges();
    return true;
}

bool cKXMessageServer::RemoveTarget(cKXMessageTarget* target, uint32_t type)
{
    cWQAutoLock lock(mTargetsLock);
    if (mBusyDepth != 0) {
        // No reference is taken, since the call may come from the target's own destructor.
        // RemoveNow only compares the pointer and does not call through it.
        mPendingChanges.push_back({false, target, type});
        return true;
    }
    ++mBusyDepth;
    RemoveNow(target, type);
    --mBusyDepth;
    ApplyPendingChanges();
    return true;
}

void cKXMessageServer::ApplyPendingChanges()
{
    // The callers hold this lock already, so it has to be one that a thread can enter again.
    cWQAutoLock lock(mTargetsLock);
    if (gApplyingChanges || mBusyDepth != 0)
        return;
    gApplyingChanges = true;
    // Changes are applied in the order recorded, so an add followed by a remove leaves the target
    // out. Those recorded while one is applied join the end and are handled by this same loop.
    while (!mPendingChanges.empty()) {
        const Change change = mPendingChanges.front();
        mPendingChanges.pop_front();
        ++mBusyDepth;
        if (change.add) {
            AddNow(change.target, change.type);
            // By now the list holds its own reference, so the one from AddTarget can go.
            change.target->Release();
        } else {
            RemoveNow(change.target, change.type);
        }
        --mBusyDepth;
    }
    gApplyingChanges = false;
}

void cKXMessageServer::PostMessage(const cKXMessage& message, cKXMessageTarget* target)
{
    {
        cWQAutoLock lock(mPostLock);
        mPosted.push_back({target, message});
    }
    plat::WakeMessageLoop();
}

// Posted entries hold no reference, so a target must be cancelled here before it is destroyed, or
// OnTick would call a dead object.
void cKXMessageServer::CancelPosted(cKXMessageTarget* target)
{
    cWQAutoLock lock(mPostLock);
    mPosted.remove_if([target](const Posted& p) { return p.target == target; });
}

bool cKXMessageServer::OnTick(uint32_t)
{
    for (;;) {
        cKXMessage message;
        bool popped;
        {
            // The lock is let go before the send, so targets may queue more messages. These go out
            // in this same loop, which ends only when the queue is empty.
            cWQAutoLock lock(mQueueLock);
            popped = mBroadcastQueue.PopFront(message);
        }
        if (!popped)
            break;
        SendMessage(message);
    }

    // Held for the whole batch: other threads wait until it ends, while
    // targets on this thread may post and cancel.
    cWQAutoLock batch(mPostLock);
    if (!mPosted.empty()) {
        // Limits the batch to what is posted at its start: with 3 entries at most 3 are delivered,
        // even if targets keep posting. A tick run from inside DoMessage continues with the budget
        // that is left.
        if (mDeliveryBudget <= 0)
            mDeliveryBudget = static_cast<int32_t>(mPosted.size());
        while (mDeliveryBudget-- > 0) {
            // A target may cancel entries during the batch. If the first of 3 cancels the other
            // two, the rest of the budget just counts down.
            if (mPosted.empty())
                continue;
            // Copied and taken out before the call, because DoMessage may change the list.
            const Posted entry = mPosted.front();
            mPosted.pop_front();
            entry.target->DoMessage(entry.message);
        }
    }
    return true;
}

bool cKXMessageServer::ProcessMessages(uintptr_t)
{
    return OnTick(0);
}

uint32_t cKXMessageServer::GetQueuedCount()
{
    cWQAutoLock lock(mQueueLock);
    return mBroadcastQueue.GetCount();
}

size_t cKXMessageServer::TargetCount(uint32_t type)
{
    cWQAutoLock lock(mTargetsLock);
    auto it = mTargets.find(type);
    return it == mTargets.end() ? 0 : it->second.size();
}

bool cKXCompositeMessageTarget::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDUnknown && iid != kKXIIDCompositeMessageTarget)
        return false;
    *out = this;
    AddRef();
    return true;
}

uint32_t cKXCompositeMessageTarget::AddRef()
{
    KXCOMDirectorAddRef();
    return ++mRefCount;
}

uint32_t cKXCompositeMessageTarget::Release()
{
    KXCOMDirectorRelease();
    if (--mRefCount == 0) {
        delete this;
        return 0;
    }
    return mRefCount;
}

bool cKXCompositeMessageTarget::HandleRequest(uintptr_t a, uintptr_t b, uintptr_t c)
{
    // Children are asked in the order they were added, and the first to return true ends the
    // search. OnUnhandled decides when none does, or when there are no children.
    for (const auto& child : mChildren) {
        if (child->HandleRequest(a, b, c))
            return true;
    }
    return OnUnhandled(a, b, c);
}

bool cKXCompositeMessageTarget::AddChild(cKXRequestHandler* handler)
{
    if (handler == nullptr)
        return false;
    // Duplicates are not filtered: a handler added twice is asked twice if it declines.
    mChildren.emplace_back(handler);
    return true;
}

cKXMessageTargetSystem::cKXMessageTargetSystem() : cKXSystem(kKXSIDMessageTargetSystem, 0) {}

bool cKXMessageTargetSystem::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDMessageTargetSystem) {
        *out = static_cast<cKXMessageTargetSystemInterface*>(this);
    } else if (iid == kKXIIDCompositeMessageTarget) {
        *out = static_cast<cKXCompositeMessageTarget*>(&mComposite);
    } else {
        return cKXSystem::QueryInterface(iid, out);
    }
    // The reference is counted on the system even when the pointer given out is to its member
    // mComposite, which lives only as long as the system.
    AddRef();
    return true;
}

cKXInterface* KXCreateMessageServer()
{
    return static_cast<cKXSystem*>(new cKXMessageServer());
}

cKXInterface* KXCreateMessageTargetSystem()
{
    return static_cast<cKXSystem*>(new cKXMessageTargetSystem());
}

namespace {
cKXServiceCache gMessageServerCache;
}

cKXMessageServerInterface* KXGetMessageServer()
{
    return KXCachedService<cKXMessageServerInterface, kKXSIDMessageServer, kKXIIDMessageServer>(gMessageServerCache);
}

void KXSetMessageTargets(cKXMessageTarget* target, std::span<const uint32_t> types, bool on)
{
    cKXMessageServerInterface* server = KXGetMessageServer();
    // Without a server nothing is registered, and the caller is not told.
    if (server == nullptr)
        return;
    for (const uint32_t type : types) {
        if (on)
            server->AddTarget(target, type);
        else
            server->RemoveTarget(target, type);
    }
}
