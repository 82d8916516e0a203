// The converter dialog's children: BuildDialog and the small builders it
// makes them with. A child that cannot be made or added is left out and the
// build goes on; only a building list that cannot be added fails it.

#include "app/bitmap_image.h"
#include "app/converter_controller.h"
#include "app/editor/screen_handler.h"
#include "app/string_table.h"
#include "app/timed_popup.h"
#include "building/model/block_model.h"
#include "building/conversion/converter_core.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "windows/core/win.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_list_box.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_poly.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"
#include "windows/text_edit/win_text_edit.h"
#include "windows/controls/win_text_field.h"

namespace {

constexpr uint32_t kLabelFont = 15;
constexpr uint32_t kListFont = 17;
constexpr uint32_t kTitleFont = 1020;
constexpr uint32_t kButtonHotKey = 0x30;
// The preview square spans x 117 to 317 and y 95 to 295 with the position below. The image, both
// frames and the lot size line at y 300 are placed from these values, so they move together.
constexpr int32_t kPreviewSide = 200;
constexpr int32_t kPreviewX = 117;
constexpr int32_t kPreviewY = 95;
constexpr int32_t kLotSizeY = 300;
constexpr int32_t kLotSizeGap = 4;
constexpr int32_t kNameLabelWidth = 119;
// Measured from the window's left edge, not from the end of a label: the name labels start at x
// 60, so 65 plus the widest label leaves 5 pixels between label and field.
constexpr int32_t kNameFieldGap = 65;
constexpr uint32_t kFieldMaxLength = 50;

// Text options of a static text.
constexpr uint32_t kTextRelayout = 0x2;
// MakeStaticText clears this bit on each label it returns.
constexpr uint32_t kTextBuilderCleared = 0x10000;
// Option bits of the multi-line editor.
constexpr uint32_t kEditEditable = 0x1;
constexpr uint32_t kEditBuilderSet = 0x8;
// Button state bits the bitmap button sets.
constexpr uint32_t kBtnStateLayout = 0x4;

// The control of the class through the COM library, with one reference;
// null when the library cannot make it.
template <class Interface>
Interface* MakeControl(KXCLSID clsid, KXIID iid)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* p = nullptr;
    // The null test comes first, so a missing library and a refused class end in the same null
    // result.
    if (library == nullptr || !library->GetClassObject(clsid, iid, &p))
        return nullptr;
    // The cast comes from a bare void pointer, so nothing checks it: the template type and the iid
    // passed in have to name the same interface.
    return static_cast<Interface*>(p);
}

// A control made here when the library cannot, taken by its interface.
template <class Interface, class Control, class... Args>
Interface* MakeControlOrOwn(KXCLSID clsid, KXIID iid, Args... args)
{
    // The extra constructor arguments are used only on the fallback path below. A control that
    // comes from the library never receives them, so anything they set must also suit the
    // library's default.
    if (Interface* made = MakeControl<Interface>(clsid, iid))
        return made;
    auto* control = new (std::nothrow) Control(args...);
    if (control == nullptr)
        return nullptr;
    Interface* face = nullptr;
    // If the control refuses the interface, no one else has seen the pointer yet, so it is deleted
    // directly. On success the caller gets the interface and gives it back with one Release.
    if (!KXQuery(static_cast<cKXWin*>(control), iid, &face)) {
        delete control;
        return nullptr;
    }
    return face;
}

// Converts through the given window, so the 16-bit result fits that window's pixel format and is
// best computed afresh for each window.
uint16_t Native(cKXWin* window, uint8_t r, uint8_t g, uint8_t b)
{
    return window->RGBToNative(r, g, b);
}

// Adds the window to the parent; a window that could not be added is taken
// out of service when shutDown is set. The caller's reference stays.
bool AddOrShutDown(cKXWin* parent, cKXWin* child, bool shutDown)
{
    // A null parent counts as a failed add and takes the same path as a refused child. AddLabel
    // relies on this, because it passes on whatever GetParent returns.
    if (parent != nullptr && parent->AddChild(child))
        return true;
    // Shutdown comes before the caller's own Release, while that reference still keeps the child
    // alive.
    if (shutDown)
        child->Shutdown();
    return false;
}

}  // namespace

// Fills the window in an order that later steps depend on. The name labels must exist before their
// fields can be placed, the list is in the window before the folder scan, and the preview image
// and lot size text are there before the first entry is opened. Size, centring and focus come
// last. A null window or a missing list gives false; the results of the other builders are
// ignored.
bool cConverterController::BuildDialog(cKXWin* window, uintptr_t)
{
    if (window == nullptr)
        return false;
    // The style may be null here. Only the list font below needs it in this method, and that line
    // tests it; the builders fetch and test the style themselves.
    cKXWinStyle* style = KXGetWinStyle();
    cWQString title;
    window->SetCaption(LoadStringByLanguage(title, kStrDialogTitle));

    // The notice: the dialog holds it from here on.
    cSupportNoticePopup* notice = std::exchange(mNoticePopup, nullptr);
    // The member is already cleared, so the local pointer carries the reference. Both branches
    // release it once. After a successful add the pointer is kept for the final centring; after a
    // failed one it is set to null so that the end of the method skips it.
    if (notice != nullptr) {
        notice->CenterInRect(*window->GetAreaRect());
        if (window->AddChild(notice)) {
            // The duration is set before the timer starts, so the countdown runs with the intended
            // value.
            notice->SetDuration(5000);
            notice->StartTimer();
            notice->Release();
        } else {
            notice->Release();
            notice = nullptr;
        }
    }

    mPreviewEnabled = 1;
    mComboSelectGuard = 0;
    mListingBusy = 0;
    // Each kind pairs a file extension with its entry code, and the code is stored as a string of
    // exactly one character.
    for (const auto& [extension, code] : {std::pair{kBuildingExtension, kEntryKindBuilding},
                                          std::pair{kBuildingSetExtension, kEntryKindBuildingSet},
                                          std::pair{kThirdBuildingExtension, kEntryKindThirdBuilding}})
        mFileKinds.push_back(cFileKindEntry{cWQString(extension), cWQString(std::string(1, static_cast<char>(code)))});
    cKXFont* listFont = style != nullptr ? style->GetFont(kListFont) : nullptr;

    const cWQString exitCaption = LoadGameString(kDialogStringGroup, 0x25C);
    // The string id is 0 and a caption text is supplied, so the text from the game strings is used
    // if the id yields an empty string. The save button does the reverse: it has a string id and
    // no fallback text.
    AddBitmapButton(window, kConverterExitButtonID, 465, 398, 40, 10, kBitmapExitButton, kLabelFont, 0, &exitCaption,
                    false, kButtonHotKey);
    AddBitmapButton(window, kConverterSaveButtonID, 382, 335, 40, 40, kBitmapSaveButton, kLabelFont,
                    kStrSaveButtonText, nullptr, false, kButtonHotKey);
    // The button is looked up by id among the window's children, so this has to follow the call
    // that adds it.
    SetChildEnabled(window, kConverterSaveButtonID, false);

    // Both labels end at x 348, which leaves 10 pixels before the list and the file name field at
    // x 358.
    AddRightAlignedLabel(window, kLocationLabelID, 348, 65, LoadGameString(kDialogStringGroup, 0x1CC), 7);
    AddRightAlignedLabel(window, kFileNameLabelID, 348, 300, LoadGameString(kDialogStringGroup, 0x1CD), 7);
    SetTitle(window);
    AddLabel(window, kFooterRightLabelID, LoadGameString(kDialogStringGroup, 0x17), 0, 412, 510, true);
    AddLabel(window, kFooterLeftLabelID, LoadGameString(kDialogStringGroup, 0x18), 0, 96, 510, true);
    // The field runs from x 358 to 358 + 214 = 572, the same left and right edges as the list
    // above it, and starts 5 pixels below the list's bottom at 295.
    AddTextField(window, kFileNameFieldID, 358, 300, 214, 19, mTypedFileName, true);

    // The reference obtained here is held until the end of the method, which keeps listWindow
    // usable for the focus call. Each return after this point has to release it.
    cKXWinListBoxInterface* list =
        MakeControlOrOwn<cKXWinListBoxInterface, cKXWinListBox>(kKXCLSIDWinListBox, kKXIIDWinListBox, false);
    if (list == nullptr)
        return false;
    cKXWin* listWindow = list->GetWindow();
    list->SetHighlightOpacity(1.0f);
    list->SetHighlightColor(Native(window, 0, 0, 255));
    list->SetFont(listFont);
    listWindow->SetID(kBuildingListID);
    listWindow->SetBackColor(255, 255, 255);
    listWindow->SetArea(358, 95, 572, 295);
    // This is the one add whose failure ends the build, so the window is shut down and the
    // reference dropped before returning.
    if (!window->AddChild(listWindow)) {
        listWindow->Shutdown();
        list->Release();
        return false;
    }

    // A height of 0 leaves the label's own height alone; only the width is fixed.
    AddTextLabel(window, kLandmarkNameLabelID, 60, 337, kNameLabelWidth, 0, LoadGameString(kDialogStringGroup, 0x1D0),
                 7, kLabelFont, true);
    AddTextLabel(window, kSecondTextLabelID, 60, 361, kNameLabelWidth, 0, LoadGameString(kQueryStringGroup, 0x132), 7,
                 kLabelFont, true);
    // The labels are measured after they were added, and one that could not be made is simply not
    // counted. With both at the fixed width of 119 the fields start at 65 + 119 = 184; with
    // neither present they start at 65.
    int32_t widest = 0;
    for (uint32_t id : {kLandmarkNameLabelID, kSecondTextLabelID}) {
        if (auto label = QueryChildFace<cKXWinTextInterface>(window, id, kKXIIDWinText))
            widest = std::max(widest, label->GetWindow()->GetWidth());
    }
    const int32_t fieldX = kNameFieldGap + widest;
    AddTextField(window, kSecondTextFieldID, fieldX, 361, 180, 20, mTypedFileName, true);
    AddTextField(window, kLandmarkNameFieldID, fieldX, 337, 180, 19, cWQString(), true);

    // The list is already a child of the window and the file kinds are filled in by the time the
    // scan runs. The font may be null if there was no style.
    ScanBuildingFolder(window, listFont);
    AddPreviewImage(window);
    AddLotSize(window);

    // Both frames cover the same square as the preview image. If one cannot be made the loop ends,
    // so the second is not tried after the first fails. The add result is ignored, and the
    // reference is released either way.
    for (uint32_t id : {kPreviewFrameAID, kPreviewFrameBID}) {
        cKXWinPolyInterface* poly = MakeControlOrOwn<cKXWinPolyInterface, cKXWinPoly>(kKXCLSIDWinPoly, kKXIIDWinPoly);
        if (poly == nullptr)
            break;
        poly->SetStyle(2);
        cKXWin* frame = poly->GetWindow();
        frame->SetAreaRect(cKXRect{0, 0, kPreviewSide, kPreviewSide});
        frame->MoveTo(kPreviewX, kPreviewY);
        frame->SetFlag(kKXWinFlagZOrder, false);
        frame->SetID(id);
        window->AddChild(frame);
        poly->Release();
    }

    // Opening the entry comes after the list, the fields, the preview image and the lot size text
    // have been built, so their ids can be found by then.
    if (mPreviewEnabled != 0) {
        mPreviewPath.AssignCString("");
        OpenListEntry(window, true);
    }

    // The final size is set before the areas are read, because the centring uses the dialog's
    // width and height.
    window->SetSize(kConverterMinWidth, kConverterMinHeight);
    if (cKXWin* root = window->GetRootWindow()) {
        cKXRect rootArea{};
        cKXRect dialogArea{};
        root->GetArea(&rootArea);
        window->GetArea(&dialogArea);
        // Half of the space left over goes on each side: a root 1024 wide and a dialog 600 wide
        // give x = (1024 - 600) / 2 = 212. A dialog larger than the root gets a negative position.
        window->MoveTo((rootArea.Width() - dialogArea.Width()) / 2, (rootArea.Height() - dialogArea.Height()) / 2);
    }
    // Focus is set while the list reference is still held; a window without a manager just goes
    // without it.
    if (cKXWinMgr* manager = listWindow->GetWindowManager())
        manager->SetFocus(listWindow);
    list->Release();

    // The first centring was done before the window had its final size, so it is repeated here,
    // this time in a rectangle that starts at 0, 0. The notice was also added before the other
    // children, so it is raised above them.
    if (notice != nullptr) {
        notice->CenterInRect(cKXRect{0, 0, window->GetWidth(), window->GetHeight()});
        notice->BringToFront();
    }
    return true;
}

// Makes a square buffer in the display's pixel format, fills it with one colour and declares that
// colour the key, so the preview starts out transparent. If the display, the buffer or the image
// control is missing, the dialog goes without a preview image.
void cConverterController::AddPreviewImage(cKXWin* window)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    cKXBuffer* buffer = nullptr;
    if (display == nullptr || !display->CreateBuffer(&buffer) || buffer == nullptr)
        return;
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    buffer->Init(kPreviewSide, kPreviewSide, format, nullptr, 0, 0, 0);
    // The key is computed after Init because the pixel value depends on the format the buffer was
    // given. The fill and the colour key must use this same value, or the fill would show.
    const uint32_t key = buffer->RGBToPixel(255, 0, 255);
    // A buffer that does not lock is still keyed and shown.
    if (buffer->Lock(1)) {
        buffer->ClearToColor(key, nullptr);
        buffer->Unlock(1);
    }
    buffer->SetColorKey(key);
    if (auto* image = MakeControl<cKXWinImageInterface>(kKXCLSIDWinImage, kKXIIDWinImage)) {
        cKXWin* imageWindow = image->GetWindow();
        imageWindow->SetID(kPreviewImageID);
        // The area takes its size from the buffer at the origin, and MoveTo then shifts it into
        // place without changing that size.
        imageWindow->SetArea(0, 0, static_cast<int32_t>(buffer->GetWidth()), static_cast<int32_t>(buffer->GetHeight()));
        image->SetImage(buffer);
        window->AddChild(imageWindow);
        imageWindow->MoveTo(kPreviewX, kPreviewY);
        image->Release();
    }
    // The local reference is dropped on both paths, whether or not an image control took the
    // buffer.
    buffer->Release();
}

// Places an optional caption and, to its right, the value text. The value's position depends on
// the measured caption: one that ends at x 160 puts the value at 164, while without a caption the
// value starts at 117, under the preview's left edge.
void cConverterController::AddLotSize(cKXWin* window)
{
    int32_t valueX = kPreviewX;
    bool captionExists = false;
    const cWQString caption = LoadGameString(kAppStringGroup, 0x37, &captionExists);
    if (captionExists) {
        AddTextLabel(window, kLotSizeLabelID, kPreviewX, kLotSizeY, 40, 19, caption, 0, kLabelFont, true);
        if (auto label = QueryChildFace<cKXWinTextInterface>(window, kLotSizeLabelID, kKXIIDWinText)) {
            // AddTextLabel turned this option on because it was given a width of 40. It goes off
            // again before SizeToText fits the label to its caption, and the right edge is read
            // only after that.
            label->SetFlags(kTextRelayout, false);
            label->SizeToText();
            valueX = label->GetWindow()->GetRight() + kLotSizeGap;
        }
    }
    // The text is added empty and filled in below, once the window has it as a child. If it could
    // not be made, FindChild gives null and the rest is skipped.
    AddTextLabel(window, kLotSizeTextID, valueX, kLotSizeY, 40, 19, cWQString(), 0, kLabelFont, true);
    if (cKXWin* value = window->FindChild(kLotSizeTextID)) {
        if (auto text = QueryChildFace<cKXWinTextInterface>(window, kLotSizeTextID, kKXIIDWinText))
            text->SetFlags(kTextRelayout, false);
        // With no model loaded the text is built for plot class 0.
        const cBlockModel* model = GetConverterCore().GetModel();
        value->SetCaption(LotSizeText(model != nullptr ? model->GetPlotClass() : 0));
    }
}

namespace {

// A static text of the style with its window id and style font, the
// builders' option cleared; one reference for the caller, or null.
cKXWinTextInterface* MakeStaticText(cKXWinStyle* style, uint32_t id, const char* text, uint32_t fontId)
{
    // The style must not be null; the callers test it first. Each of them releases the label once,
    // whether or not it could be added to a window.
    auto* label = static_cast<cKXWinTextInterface*>(style->CreateStaticText(id, text));
    if (label == nullptr)
        return nullptr;
    label->GetWindow()->SetID(id);
    label->SetFont(style->GetFont(fontId));
    label->SetFlags(kTextBuilderCleared, false);
    return label;
}

}  // namespace

// Width and height are optional: a value of 0 or less keeps the size the label already has. The
// size is applied only after the label has joined the window, and a positive width also turns
// relayout on. False means that no label was added.
bool cConverterController::AddTextLabel(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width,
                                        int32_t height, const cWQStringInterface& text, uint32_t alignment,
                                        uint32_t fontId, bool styleColor)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || window == nullptr)
        return false;
    cKXWinTextInterface* label = MakeStaticText(style, id, text.CStr(), fontId);
    if (label == nullptr)
        return false;
    cKXWin* labelWindow = label->GetWindow();
    // The style supplies one colour for slot 0; without it both slots get fixed colours converted
    // for this window.
    if (styleColor) {
        label->SetColor(0, style->GetColorNative(kStyleColorLabelText));
    } else {
        label->SetColor(0, Native(window, 255, 215, 127));
        label->SetColor(1, Native(window, 180, 180, 210));
    }
    label->SetAlignment(alignment);
    labelWindow->MoveTo(x, y);
    if (!AddOrShutDown(window, labelWindow, true)) {
        label->Release();
        return false;
    }
    if (width > 0) {
        labelWindow->SetWidth(width);
        label->SetFlags(kTextRelayout, true);
    }
    if (height > 0)
        labelWindow->SetHeight(height);
    label->Release();
    return true;
}

// The position is in the coordinates of the window's parent, since that is where the label is
// added. Without a parent the label is released and the result is false.
bool cConverterController::AddLabel(cKXWin* window, uint32_t id, const cWQStringInterface& text, uint32_t stringId,
                                    int32_t x, int32_t y, bool textGiven)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || window == nullptr)
        return false;
    // The two sources exclude each other: the string id is read only when textGiven is false,
    // which is why the footer calls can pass 0 for it.
    cWQString caption;
    if (textGiven)
        caption.AssignString(text);
    else
        LoadStringByLanguage(caption, stringId);
    cKXWinTextInterface* label = MakeStaticText(style, id, caption.CStr(), kLabelFont);
    if (label == nullptr)
        return false;
    cKXWin* labelWindow = label->GetWindow();
    label->SetColor(0, Native(window, 217, 219, 255));
    label->SetColor(1, Native(window, 49, 56, 132));
    labelWindow->SetAreaRect(cKXRect{0, 0, 300, 50});
    labelWindow->MoveTo(x, y);
    // The footer lines belong to the window that holds the dialog.
    const bool added = AddOrShutDown(window->GetParent(), labelWindow, false);
    label->Release();
    return added;
}

// Uses the same string as the window caption, in a fixed box 400 wide and 40 high, so the title
// covers x 205 to 605 whatever its length.
bool cConverterController::SetTitle(cKXWin* window)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || window == nullptr)
        return false;
    cWQString caption;
    LoadStringByLanguage(caption, kStrDialogTitle);
    cKXWinTextInterface* label = MakeStaticText(style, kConverterTitleID, caption.CStr(), kTitleFont);
    if (label == nullptr)
        return false;
    cKXWin* labelWindow = label->GetWindow();
    label->SetColor(0, Native(window, 0, 0, 0));
    label->SetColor(1, Native(window, 180, 180, 210));
    labelWindow->SetAreaRect(cKXRect{0, 0, 400, 40});
    labelWindow->MoveTo(205, 5);
    const bool added = AddOrShutDown(window, labelWindow, false);
    label->Release();
    return added;
}

bool cConverterController::AddRightAlignedLabel(cKXWin* window, uint32_t id, int32_t rightX, int32_t y,
                                                const cWQStringInterface& text, uint32_t alignment)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || window == nullptr)
        return false;
    cKXWinTextInterface* label = MakeStaticText(style, id, text.CStr(), kLabelFont);
    if (label == nullptr)
        return false;
    cKXWin* labelWindow = label->GetWindow();
    label->SetColor(0, style->GetColorNative(kStyleColorLabelText));
    // The label has to be fitted to its text before the move, because its left edge is worked out
    // from its width. A text 90 wide with a right edge of 348 starts at 348 - 90 = 258.
    label->SizeToText();
    label->SetAlignment(alignment);
    labelWindow->MoveTo(rightX - labelWindow->GetWidth(), y);
    const bool added = AddOrShutDown(window, labelWindow, true);
    label->Release();
    return added;
}

// Draws the border as two nested bevels, the inner one a pixel inside the outer. For x 358, y 300,
// width 214 and height 19 the outer covers 358 to 572 by 300 to 319 and the inner 359 to 571 by
// 301 to 318. If the inner one fails the result is false, but the outer stays in the window.
bool cConverterController::AddSunkenFrame(cKXWin* window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || window == nullptr)
        return false;
    struct cEdge {
        int32_t inset;
        uint32_t colorA, colorB;
    };
    bool added = false;
    for (const cEdge& edge : {cEdge{0, kStyleColorFrameOuterA, kStyleColorFrameOuterB},
                              cEdge{1, kStyleColorFrameInnerA, kStyleColorFrameInnerB}}) {
        auto* bevel = MakeControl<cKXWinBevelInterface>(kKXCLSIDWinBevel, kKXIIDWinBevel);
        if (bevel == nullptr)
            return false;
        cKXWin* bevelWindow = bevel->GetWindow();
        bevelWindow->SetArea(x + edge.inset, y + edge.inset, x + width - edge.inset, y + height - edge.inset);
        // Both bevels are taken out of the z-order handling, as the preview frames are.
        bevelWindow->SetFlag(kKXWinFlagZOrder, false);
        bevel->SetEdgeFlags(0xF);
        const uint16_t a = style->GetColorNative(edge.colorA);
        const uint16_t b = style->GetColorNative(edge.colorB);
        // The four edges take the two colours in pairs, so each bevel has two edges of one colour
        // and two of the other.
        bevel->SetEdgeColorsNative(a, a, b, b);
        added = AddOrShutDown(window, bevelWindow, true);
        bevel->Release();
        if (!added)
            return false;
    }
    return added;
}

namespace {

// A text field's window joins the dialog: white when editable, the style's
// read-only colour when not; shut down when it cannot be added.
bool AddFieldWindow(cKXWin* window, cKXWin* fieldWindow, bool editable, cKXWinStyle* style)
{
    // The background is set whether or not the add worked, and Shutdown comes last because it
    // takes the window out of service. The caller still holds its reference and must release it.
    const bool added = window->AddChild(fieldWindow);
    if (editable)
        fieldWindow->SetBackColor(255, 255, 255);
    else
        fieldWindow->SetBackColorNative(style->GetColorNative(kStyleColorReadOnlyField));
    if (!added)
        fieldWindow->Shutdown();
    return added;
}

}  // namespace

bool cConverterController::AddTextField(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width,
                                        int32_t height, const cWQStringInterface& text, bool editable)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || window == nullptr)
        return false;
    // The frame's result is ignored, so a field can appear without its border. The result of this
    // method speaks for the field alone.
    AddSunkenFrame(window, x, y, width, height);
    auto* field =
        MakeControlOrOwn<cKXWinTextFieldInterface, cKXWinTextField>(kKXCLSIDWinTextField, kKXIIDWinTextField, true);
    if (field == nullptr)
        return false;
    cKXWin* fieldWindow = field->GetWindow();
    fieldWindow->SetID(id);
    // Two pixels are taken off each side to stay clear of both bevels: a frame from 358 to 572
    // holds a field from 360 to 570.
    fieldWindow->SetArea(x + 2, y + 2, x + width - 2, y + height - 2);
    field->SetFont(style->GetFont(kLabelFont));
    field->SetText(&text);
    field->SetBorder(false);
    field->SetMaxLength(kFieldMaxLength);
    field->SetEditable(editable);
    const bool added = AddFieldWindow(window, fieldWindow, editable, style);
    field->Release();
    return added;
}

// Built like AddTextField, with the same frame and inset, but the editor comes only from the COM
// library. If the library cannot make it, the frame is already in the window and the result is
// false.
bool cConverterController::AddMultiLineField(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width,
                                             int32_t height, const cWQStringInterface& text, bool editable)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || window == nullptr)
        return false;
    AddSunkenFrame(window, x, y, width, height);
    auto* editor = MakeControl<cKXWinTextEditInterface>(kKXCLSIDWinTextEdit, kKXIIDWinTextEdit);
    if (editor == nullptr)
        return false;
    cKXWin* editorWindow = editor->GetWindow();
    editorWindow->SetID(id);
    editorWindow->SetFlag(kKXWinFlagBuffered, true);
    editorWindow->SetBackColor(255, 255, 255);
    editor->SetOptionBits(kEditBuilderSet);
    editor->SetFont(style->GetFont(kLabelFont));
    editor->SetArea(x + 2, y + 2, x + width - 2, y + height - 2);
    editor->SetTextString(text);
    // The bit is written in both cases, so the outcome does not depend on the editor's default.
    if (editable)
        editor->SetOptionBits(kEditEditable);
    else
        editor->ClearOptionBits(kEditEditable);
    const bool added = AddFieldWindow(window, editorWindow, editable, style);
    editor->Release();
    return added;
}

// Needs its image: without one no button is made, unlike in AddImageButton. The image reference
// taken here is released right after the button is created, before the button is tested, so the
// failure path has nothing left to free.
bool cConverterController::AddBitmapButton(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width,
                                           int32_t height, uint32_t imageId, uint32_t fontId,
                                           uint32_t captionStringId, const cWQStringInterface* captionText,
                                           bool gameImage, uint32_t hotKey)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || window == nullptr)
        return false;
    cKXBuffer* image = gameImage ? LoadGameImage(kButtonImageGroup, imageId)
                                 : LoadBitmapImage(imageId, false, cKXPixelFormat(4, 16));
    if (image == nullptr)
        return false;
    cWQString caption;
    LoadStringByLanguage(caption, captionStringId);
    // The string id comes first, and captionText stands in only when that string is empty.
    if (caption.Length() == 0 && captionText != nullptr)
        caption.AssignString(*captionText);
    auto* button = static_cast<cKXWinBtnInterface*>(
        style->CreateButtonStyle2(id, caption.CStr(), image, image->GetRectPtr(), hotKey));
    image->Release();  // the button holds its own reference
    if (button == nullptr)
        return false;
    // The layout bit is off while the size is set and goes on again afterwards. AddImageButton
    // also turns it off but leaves it so, and keeps the size the button was created with.
    button->SetState(kBtnStateLayout, false);
    button->SetState(0x20, false);
    button->SetState(0x40, true);
    cKXWin* buttonWindow = button->GetWindow();
    buttonWindow->SetSize(width, height);
    button->SetState(kBtnStateLayout, true);
    button->SetFont(style->GetFont(fontId));
    buttonWindow->MoveTo(x, y);
    const bool added = AddOrShutDown(window, buttonWindow, true);
    button->Release();
    return added;
}

// A missing image is accepted here: the button is then created with a null image and a null
// rectangle. That is why both the rectangle and the Release are guarded.
bool cConverterController::AddImageButton(cKXWin* window, uint32_t id, int32_t x, int32_t y, uint32_t imageInstance,
                                          uint32_t hotKey)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || window == nullptr)
        return false;
    cKXBuffer* image = LoadGameImage(kButtonImageGroup, imageInstance);
    auto* button = static_cast<cKXWinBtnInterface*>(
        style->CreateButtonStyle3(id, "", image, image != nullptr ? image->GetRectPtr() : nullptr, hotKey));
    if (image != nullptr)
        image->Release();
    if (button == nullptr)
        return false;
    button->SetState(kBtnStateLayout, false);
    cKXWin* buttonWindow = button->GetWindow();
    buttonWindow->MoveTo(x, y);
    const bool added = AddOrShutDown(window, buttonWindow, true);
    button->Release();
    return added;
}
