/*
 * Creates fonts on request and shares them: a request that matches a listed font gets that font
 * with one more reference, otherwise a new one is made, initialised and listed by Adopt. The
 * current language decides between bitmap and scalable fonts, for files together with the file
 * name. The list itself counts no reference, so fonts must come back through ReleaseFont, which
 * drops the entry together with the last reference. Shutdown empties the list, and a separate
 * table maps face numbers to names.
 */
#include "graphics/text/font_manager.h"

#include <algorithm>
#include <strings.h>

#include "foundation/text/locale_mgr.h"
#include "graphics/text/bitmap_font.h"
#include "graphics/text/scalable_font.h"

namespace {

cKXServiceCache gFontManagerCache;

constexpr uint32_t kDefaultLanguage = 1;

// The language of the language settings service; English without one.
uint32_t CurrentLanguage()
{
    // Asked anew for every font made, so a language change affects later fonts but not those
    // already listed.
    cWQLocaleMgr* locale = KXGetLocaleManager();
    return locale != nullptr ? locale->GetLanguage() : kDefaultLanguage;
}

}  // namespace

bool KXIsBitmapFontLanguage(uint32_t language)
{
    // For these languages CreateFont picks a bitmap font; LoadFontFile does so only if the name
    // also has the .fon ending.
    return language == 15 || language == 17 || language == 18 || language == 19 || language == 20;
}

cKXFontManager* KXGetFontManager()
{
    // A replacement registered under the first id wins over the service.
    cKXFontManager* manager =
        KXCachedService<cKXFontManager, kKXSIDFontManagerAlternate, kKXIIDFontManager>(gFontManagerCache);
    // Both lookups share one cache. The result is null when neither id yields a manager.
    if (manager == nullptr)
        manager = KXCachedService<cKXFontManager, kKXSIDFontManager, kKXIIDFontManager>(gFontManagerCache);
    return manager;
}

cKXInterface* KXCreateFontManager()
{
    // Goes through the same base as the kKXIIDUnknown branch of QueryInterface, so both give the
    // same pointer.
    return static_cast<cKXMainInterface*>(new cKXFontManager());
}

cKXFontManager::cKXFontManager() : cKXSystem(kKXSIDFontManager, kKXFontManagerPriority) {}

cKXFontManager::~cKXFontManager()
{
    // Within a destructor this reaches the class's own Shutdown. After an earlier Shutdown the
    // list is empty and nothing is released twice.
    Shutdown();
}

bool cKXFontManager::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDUnknown)
        *out = static_cast<cKXInterface*>(static_cast<cKXMainInterface*>(this));
    else if (iid == kKXIIDFontManager)
        *out = static_cast<cKXFontManager*>(this);
    else if (iid == kKXIIDSystem)
        *out = static_cast<cKXSystemInterface*>(this);
    else
        return false;
    AddRef();
    return true;
}

bool cKXFontManager::RegisterSystemFaces()
{
    // A repeated call leaves names changed through SetFace alone; after Shutdown the next call
    // writes the five again.
    if (mFacesRegistered)
        return true;
    static const char* const kSystemFaces[] = {"Times New Roman", "Arial", "Courier New", "Lucida Console",
                                               "Wingdings"};
    // The position in the table is the face number, so face 0 is Times New Roman and face 3 Lucida
    // Console. The bound must follow the table's length.
    for (int32_t i = 0; i < 5; ++i)
        SetFace(i, cWQString(kSystemFaces[i]));
    mFacesRegistered = true;
    return true;
}

bool cKXFontManager::Shutdown()
{
    // The list holds no references: each font gets the one Release that
    // stands for the caller who never gave it back.
    std::vector<cKXFont*> fonts;
    // The member list is emptied before the first Release, so it never holds a font that is
    // already destroyed. A font with more than one reference survives this, but is no longer found
    // by later requests.
    fonts.swap(mFonts);
    for (cKXFont* font : fonts)
        font->Release();
    mFacesRegistered = false;
    return true;
}

cKXFont* cKXFontManager::Adopt(cKXFont* font)
{
    // Expects a new font without references and takes ownership of it. On success the count is 1,
    // which belongs to the caller; a failed font is never listed, so a later request tries again.
    if (!font->Init()) {
        // Whatever Init made is freed with the font.
        delete font;
        return nullptr;
    }
    mFonts.push_back(font);
    font->AddRef();
    return font;
}

cKXFont* cKXFontManager::CreateFont(int32_t face, int32_t size, uint32_t style, uint32_t colour)
{
    for (cKXFont* font : mFonts) {
        // The colour compared is the one the font has now, so a font recoloured through SetColor
        // is found under its new colour.
        if (font->GetFace() == face && font->GetSize() == size && font->GetStyle() == style &&
            font->GetColor() == colour) {
            font->AddRef();
            return font;
        }
    }
    cKXFont* font = nullptr;
    if (KXIsBitmapFontLanguage(CurrentLanguage()))
        font = new cKXBitmapFont(face, size, style, colour);
    else
        font = new cKXScalableFont(face, size, style, colour);
    return Adopt(font);
}

cKXFont* cKXFontManager::LoadFontFile(const cWQStringInterface& fileName)
{
    for (cKXFont* font : mFonts) {
        cWQString name;
        // Fonts without a file answer false and are skipped. Case is ignored here, so "MAIN.FON"
        // finds a font loaded as "main.fon".
        if (font->GetFileName(name) && ::strcasecmp(name.CStr(), fileName.CStr()) == 0) {
            font->AddRef();
            return font;
        }
    }
    const cWQString name(fileName);
    // Only the two spellings count, as the file names are written.
    const bool fon = name.Std().find(".fon") != std::string::npos || name.Std().find(".FON") != std::string::npos;
    cKXFont* font = nullptr;
    if (KXIsBitmapFontLanguage(CurrentLanguage()) && fon)
        font = new cKXBitmapFont(name, true);
    else
        font = new cKXScalableFont(name, true);
    return Adopt(font);
}

uint32_t cKXFontManager::ReleaseFont(cKXFont* font)
{
    if (font == nullptr)
        return 0;
    // A font that is not in the list is left alone. A direct Release that destroys a font would
    // leave its pointer here for CreateFont to follow, hence the rule to return fonts through this
    // method.
    for (size_t i = 0; i < mFonts.size(); ++i) {
        if (mFonts[i] != font)
            continue;
        if (font->Release() == 0) {
            // The font is already destroyed, so only the pointer value is compared. The loop must
            // end here because the erase has moved the entries.
            mFonts.erase(std::remove(mFonts.begin(), mFonts.end(), font), mFonts.end());
            return 0;
        }
    }
    return 0;
}

bool cKXFontManager::SetFace(int32_t face, const cWQStringInterface& name)
{
    if (face < 0 || face >= kKXFontFaceCount)
        return false;
    mFaces[face] = cWQString(name);
    return true;
}

bool cKXFontManager::GetFace(int32_t face, cWQStringInterface& out)
{
    // No range check is needed, since a number never set is simply not found; out then keeps its
    // content.
    const auto it = mFaces.find(face);
    if (it == mFaces.end())
        return false;
    out.AssignString(it->second);
    return true;
}
