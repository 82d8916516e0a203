#pragma once
// cKXWinStyle: the look of the whole user interface in one place. Tables by
// 32-bit id of colours (0x00RRGGBB), fonts, images, skin images, sound ids
// and shared objects; controls read from them what their own settings leave
// open. The builders of the standard controls live here too.

#include <cstdint>
#include <list>
#include <unordered_map>

#include "foundation/com/system.h"
#include "graphics/buffers/rect.h"

class cKXFont;
class cKXFontManager;
class cKXBuffer;
class cKXSoundService;
class cWQStringInterface;

inline constexpr KXCLSID kKXCLSIDWinStyle{0xC2C2EB0F};
inline constexpr int32_t kKXWinStylePriority = 0;
inline constexpr uint32_t kKXWinStyleSoundParamDefault = 0x400;

// Style colour ids the window system reads.
inline constexpr uint32_t kKXStyleColorKey = 0;
inline constexpr uint32_t kKXStyleColorPolygon = 1;
inline constexpr uint32_t kKXStyleColorFace = 11;
inline constexpr uint32_t kKXStyleColorList = 17;
inline constexpr uint32_t kKXStyleColorDarkEdge = 19;
inline constexpr uint32_t kKXStyleColorLightEdge = 20;
inline constexpr uint32_t kKXStyleColorWindow = 21;
inline constexpr uint32_t kKXStyleColorHighlight = 22;
inline constexpr uint32_t kKXStyleColorColumnList = 23;
inline constexpr uint32_t kKXStyleColorDisabledText = 24;
inline constexpr uint32_t kKXStyleColorSelectedText = 25;
// Value ids (sound ids).
inline constexpr uint32_t kKXStyleValueMsgBoxSound = 0;
inline constexpr uint32_t kKXStyleValueClickSound = 2;
// Font ids.
inline constexpr uint32_t kKXStyleFontDefault = 0;
inline constexpr uint32_t kKXStyleFontButton = 1;

// The standard-control builders answer the control's interface; the
// controls come with their own classes, so they are typed loosely here.
using KXStyleControl = cKXInterface;

inline constexpr KXIID kKXIIDStyleControlFactory{0xA2ED067F};  // cKXControlFactory*

// A handler that the standard-control builder asks first.
class cKXControlFactory : public cKXInterface {
public:
    virtual bool ReservedFactory3() { return false; }
    // Whether the handler accepts to be added.
    virtual bool Attach() = 0;
    // Called when it is removed.
    virtual void Detach() = 0;
    // (kind, iid, out): true when it made the control.
    virtual bool CreateControl(uint32_t kind, KXIID iid, void** out) = 0;

protected:
    ~cKXControlFactory() = default;
};

// The style interface (kKXIIDWinStyle), in slot order.
class cKXWinStyleInterface : public cKXInterface {
public:
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual cKXFont* GetFont(uint32_t id) = 0;
    virtual void SetFont(uint32_t id, cKXFont* font) = 0;
    virtual cKXInterface* GetImage(uint32_t id) = 0;
    virtual void SetImage(uint32_t id, cKXInterface* image) = 0;
    virtual cKXBuffer* GetItem(uint32_t id) = 0;
    virtual void SetItem(uint32_t id, cKXBuffer* image) = 0;
    virtual KXStyleControl* CreateButtonStyle2(uint32_t id, const char* caption, cKXBuffer* image,
                                               const cKXRect* rect, uint32_t hotKey) = 0;
    virtual KXStyleControl* CreateButtonStyle3(uint32_t id, const char* caption, cKXBuffer* image,
                                               const cKXRect* rect, uint32_t hotKey) = 0;
    virtual KXStyleControl* CreateButtonStyle4(uint32_t id, const char* caption, cKXBuffer* image,
                                               const cKXRect* rect, uint32_t hotKey) = 0;
    virtual KXStyleControl* CreateButtonStyle5(uint32_t id, const char* caption, cKXBuffer* image,
                                               const cKXRect* rect, uint32_t hotKey) = 0;
    virtual KXStyleControl* CreateButtonStyle6(uint32_t id, const char* caption, cKXBuffer* image,
                                               const cKXRect* rect, uint32_t hotKey) = 0;
    virtual KXStyleControl* CreateButtonStyle7(uint32_t id, const char* caption, cKXBuffer* image,
                                               const cKXRect* rect, uint32_t hotKey) = 0;
    virtual KXStyleControl* CreateStaticText(uint32_t id, const char* caption) = 0;
    virtual KXStyleControl* CreateButtonGroup(uint32_t id, const char* caption, const cKXRect* rect) = 0;
    virtual KXStyleControl* CreateImageWindow(uint32_t id, cKXBuffer* image, bool sizeToImage) = 0;
    virtual KXStyleControl* CreateSlider(uint32_t id, uint32_t orientation, int32_t minimum, int32_t maximum,
                                         int32_t position) = 0;
    virtual KXStyleControl* CreateScrollBar(uint32_t id, uint32_t orientation, int32_t minimum, int32_t maximum,
                                            int32_t position) = 0;
    virtual KXStyleControl* CreateSpinner(uint32_t id, uint32_t textMode, int32_t minimum, int32_t maximum,
                                          int32_t step, int32_t value) = 0;
    virtual KXStyleControl* CreateTextField(uint32_t id, bool editable) = 0;
    virtual bool AddControlFactory(cKXControlFactory* handler) = 0;
    virtual bool RemoveControlFactory(cKXControlFactory* handler) = 0;
    virtual bool CreateStandardControl(uint32_t kind, KXIID iid, void** out) = 0;
    virtual void SetSoundParam(uint32_t value) = 0;
    virtual uint32_t GetSoundParam() = 0;
    virtual uint32_t GetValue(uint32_t id) = 0;
    virtual void SetValue(uint32_t id, uint32_t value) = 0;
    virtual void GetColor(uint32_t id, uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    virtual uint16_t GetColorNative(uint32_t id) = 0;
    virtual void SetColor(uint32_t id, uint32_t r, uint32_t g, uint32_t b) = 0;
    virtual void SetColorNative(uint32_t id, uint16_t pixel) = 0;
    virtual cKXInterface* GetObject(uint32_t id) = 0;
    virtual void SetObject(uint32_t id, cKXInterface* object) = 0;

protected:
    ~cKXWinStyleInterface() = default;
};

class cKXWinStyle : public cKXSystem, public cKXWinStyleInterface {
public:
    cKXWinStyle();
    ~cKXWinStyle() override;

    // 0x22C2EB1F the style interface; the rest as cKXSystem.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }

    // Once: the font manager, the sound service and (with a display) the
    // default colours. A later call does nothing; after Shutdown it runs again.
    bool Init() override;
    // Empties every table, giving fonts back and releasing what it holds.
    bool Shutdown() override;

    cKXFont* GetFont(uint32_t id) override;
    void SetFont(uint32_t id, cKXFont* font) override;
    cKXInterface* GetImage(uint32_t id) override;
    void SetImage(uint32_t id, cKXInterface* image) override;
    cKXBuffer* GetItem(uint32_t id) override;
    void SetItem(uint32_t id, cKXBuffer* image) override;
    // The standard-control builders (win_style_builders.cpp).
    KXStyleControl* CreateButtonStyle2(uint32_t, const char*, cKXBuffer*, const cKXRect*, uint32_t) override;
    KXStyleControl* CreateButtonStyle3(uint32_t, const char*, cKXBuffer*, const cKXRect*, uint32_t) override;
    KXStyleControl* CreateButtonStyle4(uint32_t, const char*, cKXBuffer*, const cKXRect*, uint32_t) override;
    KXStyleControl* CreateButtonStyle5(uint32_t, const char*, cKXBuffer*, const cKXRect*, uint32_t) override;
    KXStyleControl* CreateButtonStyle6(uint32_t, const char*, cKXBuffer*, const cKXRect*, uint32_t) override;
    KXStyleControl* CreateButtonStyle7(uint32_t, const char*, cKXBuffer*, const cKXRect*, uint32_t) override;
    KXStyleControl* CreateStaticText(uint32_t, const char*) override;
    KXStyleControl* CreateButtonGroup(uint32_t, const char*, const cKXRect*) override;
    KXStyleControl* CreateImageWindow(uint32_t, cKXBuffer*, bool) override;
    KXStyleControl* CreateSlider(uint32_t, uint32_t, int32_t, int32_t, int32_t) override;
    KXStyleControl* CreateScrollBar(uint32_t, uint32_t, int32_t, int32_t, int32_t) override;
    KXStyleControl* CreateSpinner(uint32_t, uint32_t, int32_t, int32_t, int32_t, int32_t) override;
    KXStyleControl* CreateTextField(uint32_t, bool) override;
    bool AddControlFactory(cKXControlFactory* handler) override;
    bool RemoveControlFactory(cKXControlFactory* handler) override;
    bool CreateStandardControl(uint32_t kind, KXIID iid, void** out) override;
    void SetSoundParam(uint32_t value) override { mSoundParam = value; }
    uint32_t GetSoundParam() override { return mSoundParam; }
    uint32_t GetValue(uint32_t id) override;
    void SetValue(uint32_t id, uint32_t value) override { mValues[id] = value; }
    void GetColor(uint32_t id, uint8_t* r, uint8_t* g, uint8_t* b) override;
    // Without a display system: 0.
    uint16_t GetColorNative(uint32_t id) override;
    void SetColor(uint32_t id, uint32_t r, uint32_t g, uint32_t b) override;
    // Without a display system: nothing changes.
    void SetColorNative(uint32_t id, uint16_t pixel) override;
    cKXInterface* GetObject(uint32_t id) override;
    void SetObject(uint32_t id, cKXInterface* object) override;

    bool IsInitialised() const { return mInitialised; }
    size_t GetColorCount() const { return mColors.size(); }
    // The packed colour, 0 when unset.
    uint32_t GetColorValue(uint32_t id) const;

private:
    template <class T>
    static void Replace(std::unordered_map<uint32_t, T*>& table, uint32_t id, T* object);
    template <class T>
    static void ReleaseAll(std::unordered_map<uint32_t, T*>& table);
    void FillDefaultColors();
    KXStyleControl* CreateButton(uint32_t slot, uint32_t id, const char* caption, cKXBuffer* image,
                                 const cKXRect* rect, uint32_t hotKey);

    bool mInitialised = false;
    uint32_t mSoundParam = kKXWinStyleSoundParamDefault;
    cKXFontManager* mFontManager = nullptr;
    cKXSoundService* mSound = nullptr;
    std::unordered_map<uint32_t, uint32_t> mColors;
    std::unordered_map<uint32_t, cKXFont*> mFonts;
    std::unordered_map<uint32_t, cKXInterface*> mImages;
    std::unordered_map<uint32_t, cKXBuffer*> mItems;
    std::unordered_map<uint32_t, uint32_t> mValues;
    std::unordered_map<uint32_t, cKXInterface*> mObjects;
    std::list<cKXControlFactory*> mHandlers;  // newest first, one reference each
};

// The running style's colour 0 (the colour key) as a native pixel; false
// without the service. What the sprite image manager is given as its key
// colour by whoever registers it.
bool KXStyleKeyColor(uint16_t* out);
