/*
 * Keeps messages in a deque shared between threads. Access to the records happens under mLock,
 * mostly through Locked, which runs a lambda with the lock held and hands back its result. Insert
 * sets the event when the queue stops being empty, and the waiting pops alternate between the
 * plain pop and a timed wait on that event. The methods that return a type use 0 for an empty
 * queue, so through them a record of type 0 looks the same as none.
 */
#include "foundation/runtime/message_queue.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int32_t> gLiveQueues{0};
constexpr uint32_t kWaitMicroseconds = 1000000;
}  // namespace

// The result is built before the lock is let go, and the plain auto return type makes it a value,
// not a reference into the deque.
template <class Fn>
auto cKXMessageQueue::Locked(Fn fn)
{
    cWQAutoLock lock(mLock);
    return fn();
}

cKXMessageQueue::cKXMessageQueue()
{
    ++gLiveQueues;
}

cKXMessageQueue::~cKXMessageQueue()
{
    --gLiveQueues;
}

int32_t cKXMessageQueue::LiveQueues()
{
    return gLiveQueues;
}

bool cKXMessageQueue::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr || (iid != kKXIIDUnknown && iid != kKXIIDMessageQueue))
        return false;
    *out = this;
    AddRef();
    return true;
}

uint32_t cKXMessageQueue::AddRef()
{
    return static_cast<uint32_t>(++mRefCount);
}

uint32_t cKXMessageQueue::Release()
{
    // The count is signed and starts at 0, so a Release with no AddRef before it gives -1 and
    // still deletes.
    if (--mRefCount <= 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(mRefCount);
}

void cKXMessageQueue::Insert(const cKXMessage& record, bool front)
{
    cWQAutoLock lock(mLock);
    if (front)
        mRecords.push_front(record);
    else
        mRecords.push_back(record);
    // Signals only on the step from empty to one record. A push onto a queue that already holds
    // records sends no signal; a reader still waiting then finds them when its wait of one second
    // runs out.
    if (mRecords.size() == 1)
        mNonEmpty.Set();
}

void cKXMessageQueue::PushBack(const cKXMessage& record)
{
    Insert(record, false);
}

void cKXMessageQueue::PushFront(const cKXMessage& record)
{
    Insert(record, true);
}

namespace {
template <class It, class Pred>
bool EraseFirst(std::deque<cKXMessage>& records, It first, It last, Pred pred)
{
    auto it = std::find_if(first, last, pred);
    if (it == last)
        return false;
    // base() of a reverse iterator lies one past the element it names, so the iterator is advanced
    // first. In A B A the last A is found with base() at end(), and next(it).base() is index 2,
    // that same A.
    if constexpr (std::is_same_v<It, std::deque<cKXMessage>::reverse_iterator>)
        records.erase(std::next(it).base());
    else
        records.erase(it);
    return true;
}

auto OfType(uint32_t type)
{
    return [type](const cKXMessage& m) { return m.type == type; };
}

// The record is captured by copy because the caller may pass a reference to a record in this
// queue, which erasing would move or destroy during the comparison.
auto EqualTo(const cKXMessage& record)
{
    return [record](const cKXMessage& m) { return m == record; };
}
}  // namespace

bool cKXMessageQueue::RemoveFirstOfType(uint32_t type)
{
    return Locked([&] { return EraseFirst(mRecords, mRecords.begin(), mRecords.end(), OfType(type)); });
}

bool cKXMessageQueue::RemoveFirst(const cKXMessage& record)
{
    return Locked([&] { return EraseFirst(mRecords, mRecords.begin(), mRecords.end(), EqualTo(record)); });
}

bool cKXMessageQueue::RemoveLastOfType(uint32_t type)
{
    return Locked([&] { return EraseFirst(mRecords, mRecords.rbegin(), mRecords.rend(), OfType(type)); });
}

bool cKXMessageQueue::RemoveLast(const cKXMessage& record)
{
    return Locked([&] { return EraseFirst(mRecords, mRecords.rbegin(), mRecords.rend(), EqualTo(record)); });
}

uint32_t cKXMessageQueue::RemoveAllOfType(uint32_t type)
{
    return Locked([&] { return static_cast<uint32_t>(std::erase_if(mRecords, OfType(type))); });
}

uint32_t cKXMessageQueue::RemoveAll(const cKXMessage& record)
{
    return Locked([&] { return static_cast<uint32_t>(std::erase_if(mRecords, EqualTo(record))); });
}

uint32_t cKXMessageQueue::Clear()
{
    return Locked([&] {
        const uint32_t n = static_cast<uint32_t>(mRecords.size());
        mRecords.clear();
        return n;
    });
}

uint32_t cKXMessageQueue::GetFrontType()
{
    return Locked([&] { return mRecords.empty() ? 0u : mRecords.front().type; });
}

uint32_t cKXMessageQueue::GetBackType()
{
    return Locked([&] { return mRecords.empty() ? 0u : mRecords.back().type; });
}

bool cKXMessageQueue::ContainsType(uint32_t type)
{
    return Locked([&] { return std::any_of(mRecords.begin(), mRecords.end(), OfType(type)); });
}

// The lock covers taking the address only, not the caller's later use of the record.
cKXMessage* cKXMessageQueue::GetFront()
{
    return Locked([&] { return mRecords.empty() ? nullptr : &mRecords.front(); });
}

cKXMessage* cKXMessageQueue::GetBack()
{
    return Locked([&] { return mRecords.empty() ? nullptr : &mRecords.back(); });
}

bool cKXMessageQueue::Contains(const cKXMessage& record)
{
    return Locked([&] { return std::any_of(mRecords.begin(), mRecords.end(), EqualTo(record)); });
}

// Takes out the whole record; its three parameters are dropped.
uint32_t cKXMessageQueue::PopFrontType()
{
    cKXMessage record;
    return PopFront(record) ? record.type : 0;
}

uint32_t cKXMessageQueue::PopBackType()
{
    cKXMessage record;
    return PopBack(record) ? record.type : 0;
}

bool cKXMessageQueue::RemoveType(uint32_t type)
{
    return RemoveFirstOfType(type);
}

bool cKXMessageQueue::PopFront(cKXMessage& out)
{
    return Locked([&] {
        if (mRecords.empty())
            return false;
        // Copied before the pop destroys the record. On an empty queue out keeps its old content.
        out = mRecords.front();
        mRecords.pop_front();
        return true;
    });
}

bool cKXMessageQueue::PopBack(cKXMessage& out)
{
    return Locked([&] {
        if (mRecords.empty())
            return false;
        out = mRecords.back();
        mRecords.pop_back();
        return true;
    });
}

bool cKXMessageQueue::RemoveRecord(const cKXMessage& record)
{
    return RemoveFirst(record);
}

// A record of type 0 is popped and dropped here, since the loop takes its type for an empty queue;
// WaitPopFront does deliver such a record.
uint32_t cKXMessageQueue::WaitPopFrontType()
{
    uint32_t type;
    while ((type = PopFrontType()) == 0)
        mNonEmpty.Wait(kWaitMicroseconds);
    return type;
}

uint32_t cKXMessageQueue::WaitPopBackType()
{
    uint32_t type;
    while ((type = PopBackType()) == 0)
        mNonEmpty.Wait(kWaitMicroseconds);
    return type;
}

bool cKXMessageQueue::WaitPopFront(cKXMessage& out)
{
    // The pop is tried before the first wait, so a record already queued is returned at once. It
    // is tried again after each wake-up, as another reader may have taken the record. The result
    // is true in all cases.
    while (!PopFront(out))
        mNonEmpty.Wait(kWaitMicroseconds);
    return true;
}

bool cKXMessageQueue::WaitPopBack(cKXMessage& out)
{
    while (!PopBack(out))
        mNonEmpty.Wait(kWaitMicroseconds);
    return true;
}

uint32_t cKXMessageQueue::GetCount()
{
    return Locked([&] { return static_cast<uint32_t>(mRecords.size()); });
}
