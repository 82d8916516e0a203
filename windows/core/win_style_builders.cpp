// The style service's builders of the standard controls: each asks the COM
// library for the control's class first and makes the control directly
// when no module answers, then applies the house settings.
#include <iterator>

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_btn_group.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/controls/win_slider.h"
#include "windows/controls/win_spinner.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"
#include "windows/controls/win_text_field.h"

namespace {

// The control's interface from a module that registered the class, or null.
template <class T>
T* FromModule(KXCLSID clsid, KXIID iid)
{
    // The result is cast straight from void*, so iid must be the id of exactly the interface T.
    // The caller owns the reference it gets.
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* out = nullptr;
    if (library == nullptr || !library->GetClassObject(clsid, iid, &out))
        return nullptr;
    return static_cast<T*>(out);
}

// The settings of the six button builders, slots 11 to 16.
struct cButtonRow {
    // Passed to the button as its draw style. The rows run from 2 to 7.
    uint32_t drawStyle;
    // Id in the style's item table, used when the caller gives no image.
    uint32_t defaultItem;
    int32_t width;      // of the default area
    int32_t height;     // without a font
    int32_t fontExtra;  // added to the line height with a font; -1: the area is h by h
    bool faceColour;
    bool margins;
};
// The order matters: CreateButton finds a row by its slot minus 11.
constexpr cButtonRow kButtonRows[] = {
    {2, 15, 128, 32, 4, true, false},  {3, 15, 128, 32, 4, true, false}, {4, 15, 128, 32, 4, true, false},
    {5, 15, 128, 32, 4, true, false},  {6, 16, 128, 32, 0, false, true}, {7, 17, 16, 16, -1, false, true},
};

}  // namespace

// Shared by the six button builders, which differ only in their row. The area comes from the first
// source at hand: the given rectangle, the image's size, the height of the button font, then the
// fixed size in the row.
KXStyleControl* cKXWinStyle::CreateButton(uint32_t slot, uint32_t id, const char* caption, cKXBuffer* image,
                                          const cKXRect* rect, uint32_t hotKey)
{
    // The slot must be 11 to 16, as there is no range check. Slot 14 picks index 3, the fourth
    // row.
    const cButtonRow& row = kButtonRows[slot - 11];
    cKXWinBtnInterface* button = FromModule<cKXWinBtnInterface>(kKXCLSIDWinBtn, kKXIIDWinBtn);
    if (button == nullptr) {
        cKXWinBtn* made = new cKXWinBtn();
        // QueryInterface leaves button with a reference, as FromModule does, so the rest need not
        // know where the control came from.
        made->QueryInterface(kKXIIDWinBtn, reinterpret_cast<void**>(&button));
    }
    cKXWin* window = button->GetWindow();
    cKXFont* font = GetFont(kKXStyleFontButton);
    // The image may still be null here, when the style has no such item.
    if (image == nullptr)
        image = GetItem(row.defaultItem);
    cKXRect area;
    if (rect != nullptr) {
        area = *rect;
    } else if (image != nullptr) {
        image->GetRect(&area);
    } else if (font == nullptr) {
        // Slots 11 to 15 get 128 by 32, and slot 16 gets 16 by 16.
        area = {0, 0, row.width, row.height};
    } else {
        const int32_t h = font->GetCharHeight(0);
        // With a line height of 14, slots 11 to 14 give 128 by 18, slot 15 gives 128 by 14, and
        // slot 16 gives a square of 14 by 14.
        area = row.fontExtra < 0 ? cKXRect{0, 0, h, h} : cKXRect{0, 0, row.width, h + row.fontExtra};
    }
    window->SetID(id);
    window->SetCaption(cWQString(caption));
    // Slots 11 to 14 take the style's face colour. Slots 15 and 16 leave the back colour alone and
    // get margins of 2 instead.
    if (row.faceColour)
        window->SetBackColorNative(GetColorNative(kKXStyleColorFace));
    button->SetFont(font);
    if (row.margins)
        button->SetMarginsHV(2, 2);
    window->SetHotKey(hotKey);
    // The draw style after the font: its layout measures the caption.
    button->SetDrawStyle(row.drawStyle, image, &area);
    // The reference passes to the caller, as in the other builders here.
    return button;
}

// The number in the name is the draw style and the slot is that number plus 9, so style 2 goes
// with slot 11.
KXStyleControl* cKXWinStyle::CreateButtonStyle2(uint32_t id, const char* caption, cKXBuffer* image,
                                                const cKXRect* rect, uint32_t hotKey)
{
    return CreateButton(11, id, caption, image, rect, hotKey);
}
KXStyleControl* cKXWinStyle::CreateButtonStyle3(uint32_t id, const char* caption, cKXBuffer* image,
                                                const cKXRect* rect, uint32_t hotKey)
{
    return CreateButton(12, id, caption, image, rect, hotKey);
}
KXStyleControl* cKXWinStyle::CreateButtonStyle4(uint32_t id, const char* caption, cKXBuffer* image,
                                                const cKXRect* rect, uint32_t hotKey)
{
    return CreateButton(13, id, caption, image, rect, hotKey);
}
KXStyleControl* cKXWinStyle::CreateButtonStyle5(uint32_t id, const char* caption, cKXBuffer* image,
                                                const cKXRect* rect, uint32_t hotKey)
{
    return CreateButton(14, id, caption, image, rect, hotKey);
}
// The first of the two styles without a face colour. Its default image is item 16, and its height
// with a font is the bare line height.
KXStyleControl* cKXWinStyle::CreateButtonStyle6(uint32_t id, const char* caption, cKXBuffer* image,
                                                const cKXRect* rect, uint32_t hotKey)
{
    return CreateButton(15, id, caption, image, rect, hotKey);
}
// The only style whose default area is square, with or without a font.
KXStyleControl* cKXWinStyle::CreateButtonStyle7(uint32_t id, const char* caption, cKXBuffer* image,
                                                const cKXRect* rect, uint32_t hotKey)
{
    return CreateButton(16, id, caption, image, rect, hotKey);
}

KXStyleControl* cKXWinStyle::CreateStaticText(uint32_t id, const char* caption)
{
    cKXWinTextInterface* text = FromModule<cKXWinTextInterface>(kKXCLSIDWinText, kKXIIDWinText);
    if (text == nullptr) {
        cKXWinText* made = new cKXWinText();
        made->QueryInterface(kKXIIDWinText, reinterpret_cast<void**>(&text));
    }
    cKXWin* window = text->GetWindow();
    window->SetID(id);
    text->SetText(cWQString(caption != nullptr ? caption : ""));
    cKXFont* font = GetFont(kKXStyleFontDefault);
    text->SetFont(font);
    // The text takes its colour from the font. Without a default font the control keeps the colour
    // it was made with.
    if (font != nullptr)
        text->SetTextColor(font->GetColor());
    text->SetAlignment(1);
    text->SetFillBackground(false);
    text->SetFlags(kKXWinTextMultiLine, false);
    // Comes last because the size depends on the text, the font and the multi-line flag set above.
    text->SizeToText();
    return text;
}
KXStyleControl* cKXWinStyle::CreateButtonGroup(uint32_t id, const char* caption, const cKXRect* rect)
{
    cKXWinBtnGroupInterface* group = FromModule<cKXWinBtnGroupInterface>(kKXCLSIDWinBtnGroup, kKXIIDWinBtnGroup);
    if (group == nullptr) {
        cKXWinBtnGroup* made = new cKXWinBtnGroup();
        made->QueryInterface(kKXIIDWinBtnGroup, reinterpret_cast<void**>(&group));
    }
    cKXWin* window = group->GetWindow();
    window->SetID(id);
    window->SetCaption(cWQString(caption != nullptr ? caption : ""));
    // Without a rectangle the group keeps the area it was made with.
    if (rect != nullptr)
        window->SetAreaRect(*rect);
    group->SetFlags(kKXBtnGroupTitle, true);
    group->SetFlags(kKXBtnGroupFill, false);
    group->SetFlags(kKXBtnGroupFrame, true);
    const uint16_t dark = GetColorNative(kKXStyleColorDarkEdge);
    // Only the third of the four frame colours is the light one.
    group->SetFrameColors(dark, dark, GetColorNative(kKXStyleColorLightEdge), dark);
    // The extent is the height of the rectangle: top 10 and bottom 110 give 100. Without a
    // rectangle it is 128.
    group->SetLayout(kKXBtnGroupColumns, rect != nullptr ? rect->bottom - rect->top : 128);
    return group;
}
KXStyleControl* cKXWinStyle::CreateImageWindow(uint32_t id, cKXBuffer* image, bool sizeToImage)
{
    cKXWinImageInterface* view = FromModule<cKXWinImageInterface>(kKXCLSIDWinImage, kKXIIDWinImage);
    if (view == nullptr) {
        cKXWinImage* made = new cKXWinImage();
        made->QueryInterface(kKXIIDWinImage, reinterpret_cast<void**>(&view));
    }
    view->GetWindow()->SetID(id);
    view->SetImage(image);
    // Without an image there is nothing to measure, so the window keeps its size even if
    // sizeToImage is set.
    if (sizeToImage && image != nullptr)
        view->GetWindow()->SetSize(static_cast<int32_t>(image->GetWidth()), static_cast<int32_t>(image->GetHeight()));
    return view;
}
KXStyleControl* cKXWinStyle::CreateSlider(uint32_t id, uint32_t orientation, int32_t minimum, int32_t maximum,
                                          int32_t position)
{
    cKXWinSliderInterface* slider = FromModule<cKXWinSliderInterface>(kKXCLSIDWinSlider, kKXIIDWinSlider);
    if (slider == nullptr) {
        cKXWinSlider* made = new cKXWinSlider();
        made->QueryInterface(kKXIIDWinSlider, reinterpret_cast<void**>(&slider));
    }
    slider->GetWindow()->SetID(id);
    slider->SetOrientation(orientation);
    // Item 2 is the horizontal skin, and any other orientation gets item 3. The skin is null if
    // the style has no such item.
    slider->SetSkin(GetItem(orientation == kKXOrientHorizontal ? 2 : 3), nullptr);
    // The limits go in before the position, so the position meets the new range and not the one
    // the slider was made with.
    slider->SetMinimum(minimum);
    slider->SetMaximum(maximum);
    slider->SetPosition(position);
    return slider;
}
KXStyleControl* cKXWinStyle::CreateScrollBar(uint32_t id, uint32_t orientation, int32_t minimum, int32_t maximum,
                                             int32_t position)
{
    cKXWinScrollBarInterface* bar = FromModule<cKXWinScrollBarInterface>(kKXCLSIDWinScrollBar, kKXIIDWinScrollBar);
    if (bar == nullptr) {
        cKXWinScrollBar* made = new cKXWinScrollBar();
        made->QueryInterface(kKXIIDWinScrollBar, reinterpret_cast<void**>(&bar));
    }
    bar->GetWindow()->SetID(id);
    // The scroll bar is set up through the slider inside it. That slider is only borrowed and is
    // not released here; the caller gets the bar.
    cKXWinSliderInterface* slider = bar->GetSliderInterface();
    slider->SetOrientation(orientation);
    // Item 4 serves both orientations, unlike the skins in CreateSlider.
    slider->SetSkin(GetItem(4), nullptr);
    slider->SetMinimum(minimum);
    slider->SetMaximum(maximum);
    slider->SetPosition(position);
    return bar;
}
KXStyleControl* cKXWinStyle::CreateSpinner(uint32_t id, uint32_t style, int32_t minimum, int32_t maximum,
                                           int32_t step, int32_t value)
{
    cKXWinSpinnerInterface* spinner = FromModule<cKXWinSpinnerInterface>(kKXCLSIDWinSpinner, kKXIIDWinSpinner);
    if (spinner == nullptr) {
        cKXWinSpinner* made = new cKXWinSpinner();
        made->QueryInterface(kKXIIDWinSpinner, reinterpret_cast<void**>(&spinner));
    }
    spinner->SetArrowImage(GetItem(9), nullptr);
    // The range comes before the value for the same reason as in CreateSlider.
    spinner->SetRange(minimum, maximum);
    spinner->SetValue(value);
    spinner->SetStep(step);
    // The interface declares this argument as textMode. It is passed on unchanged.
    spinner->SetStyle(style);
    const uint16_t dark = GetColorNative(kKXStyleColorDarkEdge);
    const uint16_t light = GetColorNative(kKXStyleColorLightEdge);
    // Two dark and two light colours, where the button group has three dark and one light.
    spinner->SetFrameColors(dark, dark, light, light);
    spinner->SetColor(2, GetColorNative(kKXStyleColorFace));
    spinner->GetWindow()->SetID(id);
    return spinner;
}

KXStyleControl* cKXWinStyle::CreateTextField(uint32_t id, bool editable)
{
    cKXWinTextFieldInterface* field =
        FromModule<cKXWinTextFieldInterface>(kKXCLSIDWinTextField, kKXIIDWinTextField);
    if (field == nullptr) {
        cKXWinTextField* made = new cKXWinTextField(true);
        made->QueryInterface(kKXIIDWinTextField, reinterpret_cast<void**>(&field));
    }
    field->SetEditable(editable);
    field->SetBorderStyle(2);
    // Border colour 0 is the dark edge and 1 the light edge, both read from the style now. A later
    // change to the style does not reach this field by itself.
    field->SetBorderColorN(0, GetColorNative(kKXStyleColorDarkEdge));
    field->SetBorderColorN(1, GetColorNative(kKXStyleColorLightEdge));
    field->GetWindow()->SetID(id);
    return field;
}

// Puts a handler at the front of the list, where CreateStandardControl asks it first. Fails if the
// handler is null, lacks the factory interface or declines in Attach.
bool cKXWinStyle::AddControlFactory(cKXControlFactory* handler)
{
    cKXControlFactory* listed = nullptr;
    if (handler == nullptr || !handler->QueryInterface(kKXIIDStyleControlFactory, reinterpret_cast<void**>(&listed)))
        return false;
    // Adding a listed handler again moves it to the front instead of listing it twice. It gets
    // Detach before the new Attach, and the reference from the query keeps it alive in between. If
    // Attach then declines, it is no longer listed.
    RemoveControlFactory(listed);
    if (!listed->Attach()) {
        // A handler that declined is not listed, so the reference from the query goes back.
        listed->Release();
        return false;
    }
    // The reference the query took is the list's.
    mHandlers.push_front(listed);
    return true;
}

// Finds the handler by address and returns false if it is not listed. Shutdown also empties the
// list through here, so Detach is called in that case too.
bool cKXWinStyle::RemoveControlFactory(cKXControlFactory* handler)
{
    for (auto it = mHandlers.begin(); it != mHandlers.end(); ++it) {
        if (*it == handler) {
            handler->Detach();
            mHandlers.erase(it);
            // Drops the list's reference. It comes last because it may destroy the handler.
            handler->Release();
            return true;
        }
    }
    return false;
}

bool cKXWinStyle::CreateStandardControl(uint32_t kind, KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // Newest handler first; a handler may remove itself while asked.
    const std::list<cKXControlFactory*> handlers = mHandlers;
    for (cKXControlFactory* h : handlers) {
        // The first handler to return true decides, and out is then its result. The built-in
        // controls are reached only when they have all declined.
        if (h->CreateControl(kind, iid, out))
            return true;
    }
    KXStyleControl* built = nullptr;
    // Kinds 1 to 3 are buttons. There is no built-in control for kind 4, so it fails unless a
    // handler makes it. The controls made here have id 0 and placeholder settings for the caller
    // to change.
    switch (kind) {
    case 1: built = CreateButtonStyle2(0, "", nullptr, nullptr, 0); break;
    case 2: built = CreateButtonStyle3(0, "", nullptr, nullptr, 0); break;
    case 3: built = CreateButtonStyle4(0, "", nullptr, nullptr, 0); break;
    case 5: built = CreateTextField(0, true); break;
    // Kinds 6 and 7 differ only in orientation, 1 or 2. Both run from 0 to 200 and start in the
    // middle at 100.
    case 6: built = CreateScrollBar(0, 1, 0, 200, 100); break;
    case 7: built = CreateScrollBar(0, 2, 0, 200, 100); break;
    case 8: built = CreateStaticText(0, ""); break;
    default: return false;
    }
    if (built == nullptr)
        return false;
    // The query takes a reference of its own for the caller, so the builder's is released either
    // way. If the control lacks the interface asked for, that release gives up the only reference
    // held here.
    const bool ok = built->QueryInterface(iid, out);
    built->Release();
    return ok;
}
