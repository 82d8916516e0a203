#pragma once
// Cached accessors of the common services, and the scoped service holder.
//
// An accessor asks the framework once and keeps the pointer it finds (without
// a reference: the framework's own keep the service alive). A call that finds
// nothing keeps nothing, so the next one asks again. The framework clears the
// kept pointers when it is destroyed.

#include "foundation/com/interface.h"

class cKXMessageServerInterface;
class cKXURLRegistryInterface;
class cKXDisplayInterface;
class cKXWinStyle;
class cKXWinMgr;
class cKXFontManager;
class cWQDirManagerInterface;
class cWQLocaleMgr;

// Service ids of the program's services.
inline constexpr KXSID kKXSIDURLRegistry{0x25076B9E};
inline constexpr KXSID kKXSIDCOMLibrary{0xA3CD8DB3};
inline constexpr KXSID kKXSIDMessageServer{0x64063387};
inline constexpr KXSID kKXSIDDebugConsole{0xC07320D3};
inline constexpr KXSID kKXSIDDirManager{0x2073215D};
inline constexpr KXSID kKXSIDDisplaySystem{0xC416025C};
inline constexpr KXSID kKXSIDWinMgr{0xA417445E};
inline constexpr KXSID kKXSIDResourceManager{0x801998E4};
inline constexpr KXSID kKXSIDFontManager{0x20673960};
inline constexpr KXSID kKXSIDFontManagerAlternate{0x3A0ADD8C};
inline constexpr KXSID kKXSIDWinStyle{0xC2C2EB0F};
inline constexpr KXSID kKXSIDMessageTargetSystem{0xA4B5E41F};
inline constexpr KXSID kKXSIDPixelFormatHelper{0x24138215};
inline constexpr KXSID kKXSIDBlendUtil{0x44136FDC};
inline constexpr KXSID kKXSIDApp{0x66};
inline constexpr KXSID kKXSIDLocaleMgr{0x441E5070};
inline constexpr KXSID kKXSIDCitySpriteImageMgr{0x64111139};
inline constexpr KXSID kKXSIDTextRenderer{0x23CECBA0};

// Main interfaces of those services.
inline constexpr KXIID kKXIIDMessageServer{0xC1085722};  // cKXMessageServerInterface*
inline constexpr KXIID kKXIIDURLRegistry{0xA237613C};    // cKXURLRegistryInterface*
inline constexpr KXIID kKXIIDDisplaySystem{0x73283C};    // cKXDisplayInterface*
inline constexpr KXIID kKXIIDWinStyle{0x22C2EB1F};       // cKXWinStyleInterface*
inline constexpr KXIID kKXIIDWinMgr{0x5A4};              // cKXWinMgrInterface*
inline constexpr KXIID kKXIIDTextRenderer{0x106077D2};   // cKXInterface*
inline constexpr KXIID kKXIIDFontManager{0x673960};      // cKXFontManager*
inline constexpr KXIID kWQIIDDirManager{0xE0203660};     // cWQDirManagerInterface*
inline constexpr KXIID kWQIIDLocaleMgr{0x54B7D5};        // cWQLocaleMgr*

// The framework's GetSystemService; false when there is no framework.
bool KXGetSystemService(KXSID sid, KXIID iid, void** out);

// Asks the framework for a service for one scope and releases it after.
// T must be complete where the holder is destroyed.
template <class T, KXSID Sid, KXIID Iid>
class cKXServiceHolder {
public:
    cKXServiceHolder()
    {
        void* p = nullptr;
        if (KXGetSystemService(Sid, Iid, &p))
            mService = static_cast<T*>(p);
    }
    ~cKXServiceHolder()
    {
        if (mService != nullptr) {
            try {
                mService->Release();
            } catch (...) {
            }
        }
    }
    cKXServiceHolder(const cKXServiceHolder&) = delete;
    cKXServiceHolder& operator=(const cKXServiceHolder&) = delete;

    T* Get() const { return mService; }
    T* operator->() const { return mService; }
    explicit operator bool() const { return mService != nullptr; }

private:
    T* mService = nullptr;
};

using cKXDisplaySystemPtr = cKXServiceHolder<cKXDisplayInterface, kKXSIDDisplaySystem, kKXIIDDisplaySystem>;
using cKXMessageServerPtr = cKXServiceHolder<cKXMessageServerInterface, kKXSIDMessageServer, kKXIIDMessageServer>;
using cKXURLRegistryPtr = cKXServiceHolder<cKXURLRegistryInterface, kKXSIDURLRegistry, kKXIIDURLRegistry>;

// Where an accessor keeps its pointer; every cache is cleared together.
class cKXServiceCache {
public:
    cKXServiceCache();
    void* mPointer = nullptr;
    cKXServiceCache* mNext = nullptr;
};

// The body of an accessor; defined where T is complete. Face is what the id
// hands out when that is an interface T derives from rather than T.
template <class T, KXSID Sid, KXIID Iid, class Face = T>
T* KXCachedService(cKXServiceCache& cache)
{
    if (cache.mPointer == nullptr) {
        cKXServiceHolder<Face, Sid, Iid> holder;
        cache.mPointer = static_cast<T*>(holder.Get());
    }
    return static_cast<T*>(cache.mPointer);
}

// Each accessor is defined with its service.
cKXMessageServerInterface* KXGetMessageServer();
cKXURLRegistryInterface* KXGetURLRegistry();
cKXDisplayInterface* KXGetDisplaySystem();
cKXWinStyle* KXGetWinStyle();
cKXWinMgr* KXGetWinMgr();
cKXFontManager* KXGetFontManager();
cWQDirManagerInterface* KXGetDirectoryManager();
cWQLocaleMgr* KXGetLocaleManager();
// No class registers the text renderer: asks every time, callers accept null.
cKXInterface* KXGetTextRenderer();

// Forgets every kept pointer (the framework's systems are gone).
void KXResetServiceAccessors();
