/*
 * Stores the look of the user interface in tables by id and hands out the running style through a
 * cached service lookup. Init fetches the font manager and sound service and fills in the default
 * colours; Shutdown gives back what the tables hold, after which Init may run again. The setters
 * take a reference on an object and drop the one it replaces, while the getters lend the pointer
 * without adding a reference. Colours are kept packed and turned into native pixels by the display
 * system on request.
 */
#include "windows/core/win_style.h"

#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font.h"
#include "graphics/text/font_manager.h"
#include "windows/core/sound_service.h"

namespace {

struct cDefaultColor {
    uint32_t id;
    uint8_t r, g, b;
};

// Ids 0, 1, 2 and 23 have no default.
constexpr cDefaultColor kDefaultColors[] = {
    {3, 0, 0, 0},         {4, 128, 0, 0},       {5, 0, 128, 0},       {6, 128, 128, 64},
    {7, 0, 0, 128},       {8, 128, 0, 128},     {9, 0, 128, 128},     {10, 128, 128, 128},
    {11, 192, 192, 192},  {12, 255, 0, 0},      {13, 0, 255, 0},      {14, 255, 255, 0},
    {15, 0, 0, 255},      {16, 0, 255, 255},    {17, 255, 255, 255},  {18, 64, 64, 64},
    {19, 64, 64, 64},     {20, 192, 192, 192},  {21, 255, 255, 255},  {22, 192, 192, 192},
    {24, 160, 160, 160},  {25, 255, 255, 255},
};

// The pointer still belongs to the table; null means the id is not set.
template <class T>
T* Lookup(const std::unordered_map<uint32_t, T*>& table, uint32_t id)
{
    auto it = table.find(id);
    return it != table.end() ? it->second : nullptr;
}

}  // namespace

cKXWinStyle* KXGetWinStyle()
{
    static cKXServiceCache cache;
    return KXCachedService<cKXWinStyle, kKXSIDWinStyle, kKXIIDWinStyle, cKXWinStyleInterface>(cache);
}

bool KXStyleKeyColor(uint16_t* out)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || out == nullptr)
        return false;
    *out = style->GetColorNative(kKXStyleColorKey);
    return true;
}

cKXWinStyle::cKXWinStyle() : cKXSystem(kKXSIDWinStyle, kKXWinStylePriority) {}

cKXWinStyle::~cKXWinStyle()
{
    // After an explicit Shutdown this second run finds the tables empty.
    Shutdown();
}

bool cKXWinStyle::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid != kKXIIDWinStyle)
        return cKXSystem::QueryInterface(iid, out);
    *out = static_cast<cKXWinStyleInterface*>(this);
    AddRef();
    return true;
}

bool cKXWinStyle::Init()
{
    if (mInitialised)
        return true;
    mInitialised = true;
    mFontManager = KXGetFontManager();
    mSound = KXGetSoundService();
    // The defaults overwrite colours set before Init under the same ids. Colours under other ids,
    // such as the colour key 0, are kept.
    if (KXGetDisplaySystem() != nullptr)
        FillDefaultColors();
    return true;
}

void cKXWinStyle::FillDefaultColors()
{
    for (const cDefaultColor& c : kDefaultColors)
        SetColor(c.id, c.r, c.g, c.b);
}

// A null object just removes the entry.
template <class T>
void cKXWinStyle::Replace(std::unordered_map<uint32_t, T*>& table, uint32_t id, T* object)
{
    // The new reference comes first: if the same object is set again, releasing the old one cannot
    // destroy it.
    if (object != nullptr)
        object->AddRef();
    auto it = table.find(id);
    if (it != table.end()) {
        T* old = it->second;
        // The entry goes before the release, so code run by the release never finds a dead pointer
        // in the table.
        table.erase(it);
        old->Release();
    }
    if (object != nullptr)
        table[id] = object;
}

template <class T>
void cKXWinStyle::ReleaseAll(std::unordered_map<uint32_t, T*>& table)
{
    std::unordered_map<uint32_t, T*> gone;
    // The table is emptied first for the same reason as in Replace: a destructor that looks here
    // finds nothing.
    gone.swap(table);
    for (auto& [id, object] : gone)
        object->Release();
}

bool cKXWinStyle::Shutdown()
{
    mColors.clear();

    std::unordered_map<uint32_t, cKXFont*> fonts;
    fonts.swap(mFonts);
    for (auto& [id, font] : fonts) {
        if (mFontManager != nullptr)
            mFontManager->ReleaseFont(font);
        else
            font->Release();
    }

    ReleaseAll(mImages);
    ReleaseAll(mItems);

    std::unordered_map<uint32_t, uint32_t> values;
    values.swap(mValues);
    // Values are given back as sound ids. Without a sound service they are simply dropped.
    if (mSound != nullptr) {
        for (auto& [id, sound] : values)
            mSound->ReleaseSound(sound, 1);
    }

    // Each call erases the front handler, so the loop ends.
    while (!mHandlers.empty())
        RemoveControlFactory(mHandlers.front());

    ReleaseAll(mObjects);
    mInitialised = false;
    return true;
}

cKXFont* cKXWinStyle::GetFont(uint32_t id)
{
    return Lookup(mFonts, id);
}

void cKXWinStyle::SetFont(uint32_t id, cKXFont* font)
{
    // Same order as Replace, but the old font goes back through a font manager when there is one.
    if (font != nullptr)
        font->AddRef();
    auto it = mFonts.find(id);
    if (it != mFonts.end()) {
        cKXFont* old = it->second;
        mFonts.erase(it);
        // Fonts go back to the manager that made them.
        cKXFontManager* manager = mFontManager != nullptr ? mFontManager : KXGetFontManager();
        if (manager != nullptr)
            manager->ReleaseFont(old);
        else
            old->Release();
    }
    if (font != nullptr)
        mFonts[id] = font;
}

cKXInterface* cKXWinStyle::GetImage(uint32_t id)
{
    return Lookup(mImages, id);
}

void cKXWinStyle::SetImage(uint32_t id, cKXInterface* image)
{
    Replace(mImages, id, image);
}

cKXBuffer* cKXWinStyle::GetItem(uint32_t id)
{
    return Lookup(mItems, id);
}

void cKXWinStyle::SetItem(uint32_t id, cKXBuffer* image)
{
    Replace(mItems, id, image);
}

uint32_t cKXWinStyle::GetValue(uint32_t id)
{
    auto it = mValues.find(id);
    return it != mValues.end() ? it->second : 0;
}

uint32_t cKXWinStyle::GetColorValue(uint32_t id) const
{
    auto it = mColors.find(id);
    return it != mColors.end() ? it->second : 0;
}

void cKXWinStyle::GetColor(uint32_t id, uint8_t* r, uint8_t* g, uint8_t* b)
{
    // 0x00804020 comes out as 128, 64, 32. An unset id reads as black.
    const uint32_t c = GetColorValue(id);
    if (r != nullptr)
        *r = static_cast<uint8_t>(c >> 16);
    if (g != nullptr)
        *g = static_cast<uint8_t>(c >> 8);
    if (b != nullptr)
        *b = static_cast<uint8_t>(c);
}

uint16_t cKXWinStyle::GetColorNative(uint32_t id)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    if (display == nullptr)
        return 0;
    const uint32_t c = GetColorValue(id);
    return static_cast<uint16_t>(display->RGBToPixel(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                                     static_cast<uint8_t>(c)));
}

void cKXWinStyle::SetColor(uint32_t id, uint32_t r, uint32_t g, uint32_t b)
{
    // Only the low byte of each part counts, so 300 is stored as 44.
    mColors[id] = (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

void cKXWinStyle::SetColorNative(uint32_t id, uint16_t pixel)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    uint8_t r = 0, g = 0, b = 0;
    // A 16-bit pixel holds less than the packed form, so a colour that goes to native and back may
    // come out changed.
    if (display != nullptr && display->PixelToRGB(pixel, &r, &g, &b))
        SetColor(id, r, g, b);
}

cKXInterface* cKXWinStyle::GetObject(uint32_t id)
{
    return Lookup(mObjects, id);
}

void cKXWinStyle::SetObject(uint32_t id, cKXInterface* object)
{
    Replace(mObjects, id, object);
}
