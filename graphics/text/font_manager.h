#pragma once
// cKXFontManager: the service through which every font is made, shared and
// given back. Keeps up to six face names by index (0 to 5), makes a font for
// a (face, size, style, colour) request or from a font file, hands out a
// live equal font instead of a new one, and releases every font it made when
// it stops. For the double-byte and Thai languages it makes bitmap fonts,
// for every other language scalable ones.

#include <cstdint>
#include <map>
#include <vector>

#include "foundation/com/service_accessors.h"
#include "foundation/text/string_object.h"
#include "foundation/com/system.h"
#include "graphics/text/font.h"

inline constexpr KXCLSID kKXCLSIDFontManager{0x20673960};
inline constexpr int32_t kKXFontManagerPriority = 900000;
inline constexpr int32_t kKXFontFaceCount = 6;

// The languages whose fonts are bitmap fonts: Japanese, simplified and
// traditional Chinese, Thai and Korean.
bool KXIsBitmapFontLanguage(uint32_t language);

// Two tables: first the font-manager interface (the class itself), then the
// system interface, reached through this-adjusting entries. Shutdown sits in
// both. The other system operations are declared after the destructor so
// that the font-manager table keeps its order.
class cKXFontManager : public cKXMainInterface, public cKXSystem {
public:
    cKXFontManager();

    // Ids 1 and kKXIIDFontManager give the service, kKXIIDSystem its system
    // interface.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }
    // Faces 0 to 4 once; later calls change nothing until Shutdown.
    virtual bool RegisterSystemFaces();
    // Releases every listed font once and forgets them; the faces stay.
    bool Shutdown() override;
    // A font with one reference for the caller, or null.
    virtual cKXFont* LoadFontFile(const cWQStringInterface& fileName);
    virtual cKXFont* CreateFont(int32_t face, int32_t size, uint32_t style, uint32_t colour);
    // Gives back one reference; a font whose last reference goes is
    // forgotten. Always 0.
    virtual uint32_t ReleaseFont(cKXFont* font);
    // Index 0 to 5; false for any other.
    virtual bool SetFace(int32_t face, const cWQStringInterface& name);
    // False (and out untouched) when the index has no name.
    virtual bool GetFace(int32_t face, cWQStringInterface& out);
    ~cKXFontManager() override;

    // The system operations.
    int32_t GetPriority() override { return kKXFontManagerPriority; }
    bool IsRunning() override { return true; }
    void SetRunning(bool) override {}
    bool Init() override { return RegisterSystemFaces(); }
    bool OnSlowTick(uint32_t) override { return false; }
    bool OnTick(uint32_t) override { return true; }
    bool Install() override { return true; }

    const std::vector<cKXFont*>& GetFonts() const { return mFonts; }
    bool FacesRegistered() const { return mFacesRegistered; }

private:
    cKXFont* Adopt(cKXFont* font);

    bool mFacesRegistered = false;
    std::vector<cKXFont*> mFonts;  // no references of their own
    std::map<int32_t, cWQString> mFaces;
};

cKXInterface* KXCreateFontManager();
