#pragma once
// The root of every component interface, the typed ids, and counted pointers.
//
// Objects answer QueryInterface with a 32-bit interface id. The out pointer
// receives the object as the C++ type that belongs to that id (documented
// next to each id), with one new reference.

#include <cstdint>
#include <utility>

// Class ids, interface ids and service ids are separate kinds: several numbers
// repeat across them, so each has a type of its own.
enum class KXIID : uint32_t {};
enum class KXCLSID : uint32_t {};
enum class KXSID : uint32_t {};

constexpr uint32_t KXValue(KXIID id) { return static_cast<uint32_t>(id); }
constexpr uint32_t KXValue(KXCLSID id) { return static_cast<uint32_t>(id); }
constexpr uint32_t KXValue(KXSID id) { return static_cast<uint32_t>(id); }

// Interface 1: the base interface every object answers (a cKXInterface*).
inline constexpr KXIID kKXIIDUnknown{1};

class cKXInterface {
public:
    virtual bool QueryInterface(KXIID iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~cKXInterface() = default;
};

// The root of a class's own (main) interface when the class also implements
// further interfaces, so the two cKXInterface bases stay distinct.
class cKXMainInterface : public cKXInterface {
protected:
    ~cKXMainInterface() = default;
};

// QueryInterface into a typed out pointer; T must be the type of that id.
// The object may be of any class that has a single QueryInterface.
template <class T, class Object>
bool KXQuery(Object* object, KXIID iid, T** out)
{
    if (object == nullptr || out == nullptr)
        return false;
    void* p = nullptr;
    if (!object->QueryInterface(iid, &p))
        return false;
    *out = static_cast<T*>(p);
    return true;
}

// Makes a counted pointer refer to a new object: reference the new one first,
// then release the old, so self-assignment is safe.
template <class T>
void KXAssignCounted(T*& slot, T* object)
{
    if (object != nullptr)
        object->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = object;
}

inline bool KXReturnTrue() { return true; }
inline bool KXReturnFalse() { return false; }

// A counted pointer that owns one reference.
template <class T>
class cKXCounted {
public:
    cKXCounted() = default;
    explicit cKXCounted(T* object) { KXAssignCounted(mObject, object); }
    cKXCounted(const cKXCounted& other) { KXAssignCounted(mObject, other.mObject); }
    cKXCounted(cKXCounted&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
    ~cKXCounted() { Reset(); }

    cKXCounted& operator=(const cKXCounted& other)
    {
        KXAssignCounted(mObject, other.mObject);
        return *this;
    }
    cKXCounted& operator=(cKXCounted&& other) noexcept
    {
        if (this != &other) {
            Reset();
            mObject = std::exchange(other.mObject, nullptr);
        }
        return *this;
    }

    // Takes over a reference the caller already holds (an out pointer's).
    static cKXCounted Adopt(T* object)
    {
        cKXCounted c;
        c.mObject = object;
        return c;
    }

    void Assign(T* object) { KXAssignCounted(mObject, object); }
    void Reset()
    {
        if (mObject != nullptr)
            std::exchange(mObject, nullptr)->Release();
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    bool operator==(const T* other) const { return mObject == other; }

private:
    T* mObject = nullptr;
};
