/*
 * Declares a reference-counted message queue that can be filled, searched and drained at both
 * ends. Plain pops and removals answer at once, with false or 0 when nothing fits, while the
 * waiting forms block until they get a record. Each call locks for itself, so between a GetCount
 * and a following pop another thread can change the queue.
 */
#pragma once
// cKXMessageQueue: a thread-safe double-ended queue of messages with an
// event that wakes waiting readers.

#include <deque>

#include "foundation/runtime/message.h"
#include "foundation/runtime/threads.h"

inline constexpr KXIID kKXIIDMessageQueue{0x5A1};  // cKXMessageQueue*

class cKXMessageQueue : public cKXInterface {
public:
    cKXMessageQueue();
    cKXMessageQueue(const cKXMessageQueue&) = delete;
    cKXMessageQueue& operator=(const cKXMessageQueue&) = delete;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    virtual void PushBack(const cKXMessage& record);
    virtual void PushFront(const cKXMessage& record);
    virtual bool RemoveFirstOfType(uint32_t type);
    virtual bool RemoveFirst(const cKXMessage& record);
    virtual bool RemoveLastOfType(uint32_t type);
    virtual bool RemoveLast(const cKXMessage& record);
    virtual uint32_t RemoveAllOfType(uint32_t type);
    virtual uint32_t RemoveAll(const cKXMessage& record);
    virtual uint32_t Clear();
    virtual uint32_t GetFrontType();
    virtual uint32_t GetBackType();
    virtual bool ContainsType(uint32_t type);
    // Valid until the queue next changes.
    virtual cKXMessage* GetFront();
    virtual cKXMessage* GetBack();
    virtual bool Contains(const cKXMessage& record);
    virtual uint32_t PopFrontType();
    virtual uint32_t PopBackType();
    // Same as RemoveFirstOfType, as RemoveRecord is the same as RemoveFirst: one record goes, even
    // if more match.
    virtual bool RemoveType(uint32_t type);
    virtual bool PopFront(cKXMessage& out);
    virtual bool PopBack(cKXMessage& out);
    virtual bool RemoveRecord(const cKXMessage& record);
    // The waiting forms retry after each second without a wake-up.
    virtual uint32_t WaitPopFrontType();
    virtual uint32_t WaitPopBackType();
    virtual bool WaitPopFront(cKXMessage& out);
    virtual bool WaitPopBack(cKXMessage& out);
    virtual uint32_t GetCount();
    virtual ~cKXMessageQueue();

    static int32_t LiveQueues();

private:
    void Insert(const cKXMessage& record, bool front);
    // The return type is deduced from the body, so only code after the definition in the .cpp file
    // can call it.
    template <class Fn>
    auto Locked(Fn fn);

    std::deque<cKXMessage> mRecords;
    cWQCriticalSection mLock;
    cWQEvent mNonEmpty{false};
    // Starts at 0: whoever creates the queue takes the first reference.
    int32_t mRefCount = 0;
};
