#pragma once
// cKXMessageServer: sends messages to every target of their type, queues
// them for the next tick, or posts them to one target. A system of band A
// that ticks itself. cKXMessageTargetSystem holds the chain of handlers
// that answer requests for command objects.

#include <cstddef>
#include <initializer_list>
#include <list>
#include <span>
#include <unordered_map>
#include <vector>

#include "foundation/runtime/message.h"
#include "foundation/runtime/message_queue.h"
#include "foundation/com/system.h"
#include "foundation/runtime/threads.h"

inline constexpr KXCLSID kKXCLSIDMessageServer{0x04063236};
inline constexpr int32_t kKXMessageServerPriority = 5000000;

// The message-server interface (kKXIIDMessageServer): the server's second
// table, after its system part.
class cKXMessageServerInterface : public cKXInterface {
public:
    virtual bool SendMessage(const cKXMessage& message) = 0;
    virtual bool QueueMessage(const cKXMessage& message, bool atFront) = 0;
    virtual bool AddTarget(cKXMessageTarget* target, uint32_t type) = 0;
    virtual bool RemoveTarget(cKXMessageTarget* target, uint32_t type) = 0;
    virtual bool ReservedCall7(uintptr_t word) = 0;
    virtual bool ReservedCall8(uintptr_t word) = 0;
    virtual void* ReservedGet9() = 0;
    // No reference is taken: a target that goes away cancels its posts first.
    virtual void PostMessage(const cKXMessage& message, cKXMessageTarget* target) = 0;
    virtual void CancelPosted(cKXMessageTarget* target) = 0;
    // Does at once what the tick does.
    virtual bool ProcessMessages(uintptr_t word) = 0;
    virtual uint32_t GetQueuedCount() = 0;

protected:
    ~cKXMessageServerInterface() = default;
};

// Adds the target to the framework's message server for each of the types,
// or removes it (on false); nothing without a message server.
void KXSetMessageTargets(cKXMessageTarget* target, std::span<const uint32_t> types, bool on);
inline void KXSetMessageTargets(cKXMessageTarget* target, std::initializer_list<uint32_t> types, bool on)
{
    KXSetMessageTargets(target, std::span<const uint32_t>(types.begin(), types.size()), on);
}

class cKXMessageServer : public cKXSystem, public cKXMessageServerInterface {
public:
    cKXMessageServer();
    ~cKXMessageServer() override;

    // 0xC1085722 gives the message-server interface; the rest as cKXSystem.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }
    bool Init() override;
    bool Shutdown() override;
    bool OnTick(uint32_t tickCount) override;

    bool SendMessage(const cKXMessage& message) override;
    bool QueueMessage(const cKXMessage& message, bool atFront) override;
    bool AddTarget(cKXMessageTarget* target, uint32_t type) override;
    bool RemoveTarget(cKXMessageTarget* target, uint32_t type) override;
    bool ReservedCall7(uintptr_t) override { return false; }
    bool ReservedCall8(uintptr_t) override { return false; }
    void* ReservedGet9() override { return nullptr; }
    void PostMessage(const cKXMessage& message, cKXMessageTarget* target) override;
    void CancelPosted(cKXMessageTarget* target) override;
    bool ProcessMessages(uintptr_t word) override;
    uint32_t GetQueuedCount() override;

    // Targets of one type, for tests and diagnostics.
    size_t TargetCount(uint32_t type);

private:
    struct Change {
        bool add;
        cKXMessageTarget* target;
        uint32_t type;
    };
    struct Posted {
        cKXMessageTarget* target;
        cKXMessage message;
    };

    void ApplyPendingChanges();
    void AddNow(cKXMessageTarget* target, uint32_t type);
    void RemoveNow(cKXMessageTarget* target, uint32_t type);

    cWQCriticalSection mTargetsLock;
    cWQCriticalSection mQueueLock;
    cWQCriticalSection mPostLock;
    cKXMessageQueue mBroadcastQueue;
    int32_t mBusyDepth = 0;
    std::list<Change> mPendingChanges;
    std::unordered_map<uint32_t, std::vector<cKXCounted<cKXMessageTarget>>> mTargets;
    int32_t mDeliveryBudget = 0;
    std::list<Posted> mPosted;
};

inline constexpr KXCLSID kKXCLSIDMessageTargetSystem{0x24E80DAB};
inline constexpr KXIID kKXIIDMessageTargetSystem{0x24B5E543};        // cKXMessageTargetSystemInterface*
inline constexpr KXIID kKXIIDCompositeMessageTarget{0x20685AA3};     // cKXCompositeMessageTarget*

// A handler that may answer a request (command id, interface id, out).
class cKXRequestHandler : public cKXInterface {
public:
    virtual bool HandleRequest(uintptr_t a, uintptr_t b, uintptr_t c) = 0;
};

class cKXCompositeMessageTarget : public cKXRequestHandler {
public:
    cKXCompositeMessageTarget() = default;
    cKXCompositeMessageTarget(const cKXCompositeMessageTarget&) = delete;
    cKXCompositeMessageTarget& operator=(const cKXCompositeMessageTarget&) = delete;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // Offers the request to each child in order; OnUnhandled when none takes it.
    bool HandleRequest(uintptr_t a, uintptr_t b, uintptr_t c) override;
    virtual bool AddChild(cKXRequestHandler* handler);
    virtual ~cKXCompositeMessageTarget() = default;
    virtual bool OnUnhandled(uintptr_t a, uintptr_t b, uintptr_t c) = 0;

protected:
    uint32_t mRefCount = 0;
    std::vector<cKXCounted<cKXRequestHandler>> mChildren;
};

// The interface through which the target system hands out its composite.
class cKXMessageTargetSystemInterface : public cKXInterface {
public:
    virtual cKXCompositeMessageTarget* GetCompositeTarget() = 0;
};

class cKXMessageTargetSystem : public cKXSystem, public cKXMessageTargetSystemInterface {
public:
    cKXMessageTargetSystem();

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }
    cKXCompositeMessageTarget* GetCompositeTarget() override { return &mComposite; }

private:
    // Lives inside the system: its references are the system's.
    class cComposite : public cKXCompositeMessageTarget {
    public:
        explicit cComposite(cKXMessageTargetSystem& owner) : mOwner(owner) {}
        uint32_t AddRef() override { return mOwner.AddRef(); }
        uint32_t Release() override { return mOwner.Release(); }
        bool OnUnhandled(uintptr_t, uintptr_t, uintptr_t) override { return false; }

    private:
        cKXMessageTargetSystem& mOwner;
    };
    cComposite mComposite{*this};
};

cKXInterface* KXCreateMessageServer();
cKXInterface* KXCreateMessageTargetSystem();
