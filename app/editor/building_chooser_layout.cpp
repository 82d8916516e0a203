// The chooser's layout: the children each kind needs, where they sit, and
// the builders that make them.

#include <algorithm>

#include "app/editor/building_chooser.h"
#include "app/editor/construct_messages.h"
#include "app/editor/screen_handler.h"
#include "building/model/block_model.h"
#include "building/conversion/conversion_component.h"
#include "building/render/image_scaling.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format.h"
#include "windows/core/win.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_combo_box.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_list_box.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_poly.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"
#include "windows/text_edit/win_text_edit.h"
#include "windows/controls/win_text_field.h"

namespace {

// Style colours.
constexpr uint32_t kStyleColorLabelText = 0x62E56A2F;
constexpr uint32_t kStyleColorReadOnlyField = 0x62E56A2B;
// AddSunkenFrame draws two nested bevels, the outer pair of colours for one and the inner pair for
// the other. Within a pair, A colours the first two edges and B the other two.
constexpr uint32_t kStyleColorFrameOuterA = 0x62E56A30;
constexpr uint32_t kStyleColorFrameInnerA = 0x62E56A31;
constexpr uint32_t kStyleColorFrameOuterB = 0x62E56A32;
constexpr uint32_t kStyleColorFrameInnerB = 0x62E56A33;

// Style fonts.
constexpr uint32_t kLabelFont = 15;
constexpr uint32_t kSetCaptionFont = 16;
constexpr uint32_t kListFont = 17;

constexpr uint32_t kButtonImageGroup = 0x82B9B75B;
constexpr uint32_t kOKImageInstance = 0xA2DEFD9A;
constexpr uint32_t kBuildingSetPicture = 7;

constexpr uint32_t kDialogWidth = 470;
// The building kinds add the info block, whose last field ends at 360 + 57 = 417, so they need the
// taller window.
constexpr int32_t kBuildingKindsHeight = 421;
constexpr int32_t kOtherKindsHeight = 330;

constexpr uint32_t kTextOptionFontColours = 0x10000;
constexpr uint32_t kTextOptionRelayout = 0x2;

// One row ties a dialog kind to the string group and instance of its caption. A kind without a row
// keeps the caption the window already has.
struct cKindTitle {
    uint32_t kind, group, instance;
};
constexpr cKindTitle kTitles[] = {
    {kOpenBuildingChooserKind, kTitleStringGroup, 0x31},
    {kOpenBuildingSetChooserKind, kEditorStringGroup, 0x1A6},
    {kSaveBuildingChooserKind, kEditorStringGroup, 0x1A5},
    {kSaveBuildingSetChooserKind, kEditorStringGroup, 0x1A7},
    {kPickBuildingSetChooserKind, kEditorStringGroup, 0x1AB},
    {kSaveQvsChooserKind, kEditorStringGroup, 0x1AC},
};

// The cast is unchecked, so iid must be the interface that T stands for. Null passes through, and
// a non-null result is a reference the caller has to release.
template <class T>
T* MakeControl(KXCLSID clsid, KXIID iid)
{
    return static_cast<T*>(CreateChooserControl(clsid, iid));
}

// Adds the control's window; a window that will not go in is shut down.
bool AddOrShutDown(cKXWin* parent, cKXWin* child)
{
    // Either way the caller still holds its own interface reference and must release it; this
    // function settles only what becomes of the window.
    if (parent->AddChild(child))
        return true;
    child->Shutdown();
    return false;
}

// A new 200 x 200 picture in the display's format cleared to (255, 0, 255).
cKXBuffer* MakeBlankPreview()
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    cKXBuffer* buffer = nullptr;
    if (display == nullptr || !display->CreateBuffer(&buffer) || buffer == nullptr)
        return nullptr;
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    if (!buffer->Init(200, 200, format, nullptr, 0, 1, 0)) {
        buffer->Release();
        return nullptr;
    }
    if (buffer->Lock(kKXLockColorFill)) {
        buffer->ClearToColor(buffer->RGBToPixel(255, 0, 255), nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    return buffer;
}

// Zero stands for a missing child, so the std::max in BuildInfoBlock simply passes over a label
// that could not be made.
int32_t ChildWidth(cKXWin* window, uint32_t id)
{
    cKXWin* child = window->FindChild(id);
    return child != nullptr ? child->GetWidth() : 0;
}

}  // namespace

void* CreateChooserControl(KXCLSID clsid, KXIID iid)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* p = nullptr;
    if (library == nullptr || !library->GetClassObject(clsid, iid, &p))
        return nullptr;
    return p;
}

cWQString cBuildingFileChooser::EditorString(uint32_t instance, bool* exists)
{
    return LoadGameString(kEditorStringGroup, instance, exists);
}

bool cBuildingFileChooser::BuildDialog(cKXWin* window, uint32_t kind)
{
    // Kind 0 builds nothing: it asks whether an earlier call has set a kind, and so leaves a
    // dialog already built as it is.
    if (kind == 0)
        return dialogKind != 0;
    if (!IsChooserKind(kind))
        return false;
    for (const cKindTitle& title : kTitles)
        if (title.kind == kind)
            window->SetCaption(LoadGameString(title.group, title.instance));

    // Set before the builders run, because BuildInfoBlock and BuildPreviewPicture read dialogKind
    // to choose between the save form and the other one.
    dialogKind = kind;
    previewEnabled = 1;
    comboSelectGuard = 0;
    listingBusy = 0;
    // Each entry pairs a three-letter kind text with a one-character string: std::string(1, c)
    // makes a string of length one from the entry constant. The entries go behind whatever the
    // vector already holds.
    fileKinds.push_back({cWQString("bld"), cWQString(std::string(1, kEntryBuilding))});
    fileKinds.push_back({cWQString("bst"), cWQString(std::string(1, kEntryBuildingSet))});
    fileKinds.push_back({cWQString("qvs"), cWQString(std::string(1, kEntryQvs))});

    cKXWinStyle* style = KXGetWinStyle();
    cKXFont* listFont = style != nullptr ? style->GetFont(kListFont) : nullptr;
    const bool buildingKind = IsBuildingChooserKind(kind);
    cConversionComponent* component = Component();
    cBlockModel* model = component != nullptr ? component->GetCurrentModel() : nullptr;
    // The save dialog shows the current building's texts in its fields.
    if (kind == kSaveBuildingChooserKind && model != nullptr) {
        firstText = model->Text1();
        typedFileName = model->Text2();
        thirdText = model->Text3();
    }

    AddImageButton(window, kChooserOKButtonID, 425, buildingKind ? 378 : 330, kOKImageInstance, 0x30);
    SetChildEnabled(window, kChooserOKButtonID, false);
    // Both labels end at x = 242, ten pixels short of the column at 252 where the list and the
    // name field start.
    AddRightAlignedLabel(window, kChooserLocationLabelID, 242, 40, LoadGameString(kEditorStringGroup, 0x1CC));
    AddRightAlignedLabel(window, kChooserFileNameLabelID, 242, 275, LoadGameString(kEditorStringGroup, 0x1CD));
    AddTextField(window, kChooserFileNameFieldID, 252, 275, 214, 19, typedFileName, true);

    // This reference is held to the end of the method, because the list gets the focus last of
    // all; both exits below release it.
    auto* list = MakeControl<cKXWinListBoxInterface>(kKXCLSIDWinListBox, kKXIIDWinListBox);
    if (list != nullptr) {
        cKXWin* listWindow = list->GetWindow();
        list->SetHighlightOpacity(1.0f);
        list->SetHighlightColor(listWindow->RGBToNative(0, 0, 255));
        list->SetFont(listFont);
        listWindow->SetID(kChooserFileListID);
        listWindow->SetBackColor(255, 255, 255);
        // The rectangle is left, top, right, bottom, so the list is 214 wide, like the name field
        // below it, and 200 high, like the preview frames on its left.
        listWindow->SetArea(252, 70, 466, 270);
        // A list that cannot be added ends the build, whereas the results of the other builders
        // are ignored and the dialog goes on without the child that failed.
        if (!AddOrShutDown(window, listWindow)) {
            list->Release();
            return false;
        }
    }

    ScanBuildingFolder(window, listFont);

    if (buildingKind) {
        BuildInfoBlock(window);
        BuildPreviewPicture(window);
        BuildLotSize(window);
    }
    if (kind == kOpenBuildingSetChooserKind || kind == kSaveBuildingSetChooserKind) {
        BuildBuildingSetPicture(window);
    } else {
        BuildPreviewFrames(window);
        if (kind == kPickBuildingSetChooserKind || kind == kSaveQvsChooserKind) {
            bool exists = false;
            const cWQString text =
                LoadGameString(kEditorStringGroup, kind == kPickBuildingSetChooserKind ? 0x1F6 : 0x1F7, &exists);
            if (exists)
                AddTextLabel(window, 0, 17, 70, 200, 200, text, 4, kLabelFont, true);
        }
    }

    if (kind == kOpenBuildingChooserKind && previewEnabled == 1) {
        // The info children exist now: show the selected file again.
        previewPath = cWQString();
        OpenListEntry(window, true);
    }
    // The fields were filled before the folder scan and the other builders ran. With a model,
    // reading its texts again and setting the name field makes the current building's name the
    // final content, whatever those steps put there.
    if (kind == kSaveBuildingChooserKind) {
        if (model != nullptr) {
            firstText = model->Text1();
            typedFileName = model->Text2();
            thirdText = model->Text3();
        }
        void* p = nullptr;
        if (window->QueryChild(kChooserFileNameFieldID, kKXIIDWinTextField, &p)) {
            auto* field = static_cast<cKXWinTextFieldInterface*>(p);
            field->SetText(&typedFileName);
            field->Release();
        }
    }

    // Sized before it is centred, so that the position follows from the final size: 470 x 421 for
    // the building kinds, 470 x 330 for the others.
    window->SetSize(kDialogWidth, buildingKind ? kBuildingKindsHeight : kOtherKindsHeight);
    CenterInRoot(window);
    if (list != nullptr) {
        if (cKXWinMgr* manager = window->GetWindowManager())
            manager->SetFocus(list->GetWindow());
        list->Release();
    }
    return true;
}

void cBuildingFileChooser::BuildInfoBlock(cKXWin* window)
{
    // Only the save dialog for a building lets the user edit these fields; there the category is a
    // combo box, and otherwise a read-only text field.
    const bool editable = dialogKind == kSaveBuildingChooserKind;
    AddTextLabel(window, kChooserInfoLabel1ID, 20, 312, 94, 0, LoadGameString(kEditorStringGroup, 0x1CF), 7,
                 kLabelFont, true);
    AddTextLabel(window, kChooserCategoryLabelID, 20, 336, 94, 0, LoadGameString(kEditorStringGroup, 0x1D7), 7,
                 kLabelFont, true);
    AddTextLabel(window, kChooserInfoLabel3ID, 20, 360, 94, 0, LoadGameString(kEditorStringGroup, 0x1D6), 7,
                 kLabelFont, true);
    // The fields line up in one column five pixels right of the widest label, as the labels start
    // at 20. With labels 94 wide, x is 25 + 94 = 119; with no label at all it would be 25.
    const int32_t x = 25 + std::max({ChildWidth(window, kChooserInfoLabel1ID),
                                     ChildWidth(window, kChooserCategoryLabelID),
                                     ChildWidth(window, kChooserInfoLabel3ID)});
    AddTextField(window, kChooserInfoField1ID, x, 312, 168, 19, firstText, editable);

    if (!editable) {
        // Both forms use kChooserCategoryFieldID, so code that queries this child must ask for the
        // interface that fits the dialog kind.
        AddTextField(window, kChooserCategoryFieldID, x, 336, 300, 20, cWQString(), false);
    } else {
        AddSunkenFrame(window, x, 336, 300, 20);
        if (auto* combo = MakeControl<cKXWinComboBoxInterface>(kKXCLSIDWinComboBox, kKXIIDWinComboBox)) {
            cKXWinStyle* style = KXGetWinStyle();
            combo->SetFont(style != nullptr ? style->GetFont(kLabelFont) : nullptr);
            combo->SetEditable(false);
            // Rows go in at the index of their id in categoryIds, so a selected row number can be
            // used directly as an index into that vector.
            for (size_t i = 0; i < categoryIds.size(); ++i)
                combo->InsertString(LoadGameString(kEditorStringGroup, categoryIds[i]), static_cast<int32_t>(i));
            cConversionComponent* component = Component();
            cBlockModel* model = component != nullptr ? component->GetCurrentModel() : nullptr;
            const uint32_t wanted = model != nullptr && model->GetNumberA() != 0 ? model->GetNumberA() : 0x217;
            const auto found = std::find(categoryIds.begin(), categoryIds.end(), wanted);
            // With three ids and the wanted one last, found - begin() is 2 and row 2 is selected.
            // An id that is not in the list selects row 0, and an empty list gets no selection, as
            // it has no row 0.
            if (!categoryIds.empty())
                combo->SetSelection(found != categoryIds.end() ? static_cast<int32_t>(found - categoryIds.begin()) : 0,
                                    false);
            cKXWin* w = combo->GetWindow();
            w->SetID(kChooserCategoryFieldID);
            // The combo starts two pixels inside the frame and reaches its right and bottom edges:
            // for x = 119 it covers 121 to 419 across and 338 to 356 down.
            w->MoveTo(x + 2, 338);
            w->SetSize(298, 18);
            AddOrShutDown(window, w);
            combo->Release();
        }
    }
    AddMultiLineField(window, kChooserInfoField3ID, x, 360, 300, 57, thirdText, editable);
}

void cBuildingFileChooser::BuildPreviewPicture(cKXWin* window)
{
    cKXBuffer* picture = nullptr;
    if (dialogKind == kSaveBuildingChooserKind) {
        cConversionComponent* component = Component();
        cBlockModel* model = component != nullptr ? component->GetCurrentModel() : nullptr;
        if (model != nullptr) {
            // The component is not null here, since the model came from it. The image has to be
            // rendered before GetPreview is asked for it; the other dialog kinds start from a
            // blank picture instead.
            component->RenderPreviewImage();
            cKXBuffer* preview = model->GetPreview();
            // The factor brings the width to 200 and keeps the proportions: a preview 400 wide is
            // scaled by 0.5, one 100 wide by 2. The width test keeps a zero out of the division.
            if (preview != nullptr && preview->GetWidth() != 0)
                picture = ScaleImage(200.0f / static_cast<float>(preview->GetWidth()), preview, nullptr, nullptr,
                                     nullptr);
        }
    } else {
        picture = MakeBlankPreview();
    }
    // Without a picture no image child is made, so a later lookup of kChooserPreviewImageID has to
    // cope with finding none.
    if (picture == nullptr)
        return;
    KeyMagenta(picture);
    if (auto* image = MakeControl<cKXWinImageInterface>(kKXCLSIDWinImage, kKXIIDWinImage)) {
        cKXWin* w = image->GetWindow();
        w->SetID(kChooserPreviewImageID);
        w->SetArea(0, 0, static_cast<int32_t>(picture->GetWidth()), static_cast<int32_t>(picture->GetHeight()));
        image->SetImage(picture);
        if (AddOrShutDown(window, w))
            w->MoveTo(17, 70);
        image->Release();
    }
    picture->Release();
}

void cBuildingFileChooser::BuildLotSize(cKXWin* window)
{
    int32_t x = 17;
    bool exists = false;
    const cWQString caption = LoadGameString(kTitleStringGroup, 0x37, &exists);
    if (exists && AddTextLabel(window, kChooserLotSizeLabelID, 17, 275, 40, 19, caption, 0, kLabelFont, true)) {
        void* p = nullptr;
        // AddTextLabel has already released its reference, so the label is fetched again by its
        // id.
        if (window->QueryChild(kChooserLotSizeLabelID, kKXIIDWinText, &p)) {
            auto* text = static_cast<cKXWinTextInterface*>(p);
            // AddTextLabel turned this option on because a width was given. It is turned off
            // before SizeToText fits the label to its caption, whose right edge then decides where
            // the size text begins: a right edge of 60 gives x = 64.
            text->SetFlags(kTextOptionRelayout, false);
            text->SizeToText();
            x = text->GetWindow()->GetRight() + 4;
            text->Release();
        }
    }
    cConversionComponent* component = Component();
    cBlockModel* model = component != nullptr ? component->GetCurrentModel() : nullptr;
    const int side = model != nullptr ? model->GetPlotClass() : 0;
    cWQString size;
    size.Sprintf("%dx%d", side, side);
    if (AddTextLabel(window, kChooserLotSizeTextID, x, 275, 40, 19, size, 0, kLabelFont, true)) {
        void* p = nullptr;
        if (window->QueryChild(kChooserLotSizeTextID, kKXIIDWinText, &p)) {
            auto* text = static_cast<cKXWinTextInterface*>(p);
            text->SetFlags(kTextOptionRelayout, false);
            text->Release();
        }
    }
}

void cBuildingFileChooser::BuildBuildingSetPicture(cKXWin* window)
{
    cKXBuffer* picture = LoadGameImage(kScreenImageGroup, kBuildingSetPicture);
    // The caption is placed from the picture's height, so without a picture there is no caption
    // either.
    if (picture == nullptr)
        return;
    KeyMagenta(picture);
    const auto width = static_cast<int32_t>(picture->GetWidth());
    const auto height = static_cast<int32_t>(picture->GetHeight());
    if (auto* image = MakeControl<cKXWinImageInterface>(kKXCLSIDWinImage, kKXIIDWinImage)) {
        cKXWin* w = image->GetWindow();
        // Centred in the 252 pixels left of the list: a picture 100 wide starts at (252 - 100) / 2
        // = 76.
        w->MoveTo((252 - width) / 2, 120);
        w->SetSize(width, height);
        image->SetImage(picture);
        AddOrShutDown(window, w);
        image->Release();
    }
    picture->Release();

    bool exists = false;
    const cWQString caption = LoadGameString(kTitleStringGroup, 0x30, &exists);
    if (!exists)
        return;
    // A shadow one pixel right and two below the text.
    AddTextLabel(window, 0, 5, height + 122, 247, 66, caption, 3, kSetCaptionFont, true);
    AddTextLabel(window, 0, 4, height + 120, 247, 66, caption, 3, kSetCaptionFont, false);
}

// Two frames of the same size lie on the same square and differ only in their ids, so code can
// address them separately. A poly control that cannot be created ends the loop, perhaps with one
// frame already in place.
void cBuildingFileChooser::BuildPreviewFrames(cKXWin* window)
{
    for (uint32_t id : {kChooserPreviewFrameAID, kChooserPreviewFrameBID}) {
        auto* poly = MakeControl<cKXWinPolyInterface>(kKXCLSIDWinPoly, kKXIIDWinPoly);
        if (poly == nullptr)
            return;
        cKXWin* w = poly->GetWindow();
        poly->SetStyle(kKXPolyEdgeTwoTone);
        w->SetArea(0, 0, 200, 200);
        w->MoveTo(17, 70);
        w->SetFlag(kKXWinFlagZOrder, false);
        w->SetID(id);
        AddOrShutDown(window, w);
        poly->Release();
    }
}

// Makes a label, adds it and gives up its own reference, so a caller that wants to change it must
// query it by id. True means that the label is in the window. A width or height of 0 leaves that
// dimension as the control has it.
bool cBuildingFileChooser::AddTextLabel(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width,
                                        int32_t height, const cWQString& text, uint32_t alignment, uint32_t fontID,
                                        bool styleColour)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr)
        return false;
    auto* label = static_cast<cKXWinTextInterface*>(style->CreateStaticText(id, text.CStr()));
    if (label == nullptr)
        return false;
    cKXWin* w = label->GetWindow();
    w->SetID(id);
    label->SetFont(style->GetFont(fontID));
    label->SetFlags(kTextOptionFontColours, false);
    if (styleColour) {
        label->SetColor(0, style->GetColorNative(kStyleColorLabelText));
    } else {
        label->SetColor(0, w->RGBToNative(255, 215, 127));
        label->SetColor(1, w->RGBToNative(180, 180, 210));
    }
    label->SetAlignment(alignment);
    w->MoveTo(x, y);
    // The size is applied after the label has joined the window; a refused label has been shut
    // down by then, and only its reference is still to be released.
    if (!AddOrShutDown(window, w)) {
        label->Release();
        return false;
    }
    if (width > 0) {
        w->SetWidth(width);
        label->SetFlags(kTextOptionRelayout, true);
    }
    if (height > 0)
        w->SetHeight(height);
    label->Release();
    return true;
}

bool cBuildingFileChooser::AddRightAlignedLabel(cKXWin* window, uint32_t id, int32_t rightX, int32_t y,
                                                const cWQString& text)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr)
        return false;
    auto* label = static_cast<cKXWinTextInterface*>(style->CreateStaticText(id, text.CStr()));
    if (label == nullptr)
        return false;
    cKXWin* w = label->GetWindow();
    w->SetID(id);
    label->SetFont(style->GetFont(kLabelFont));
    label->SetFlags(kTextOptionFontColours, false);
    label->SetColor(0, style->GetColorNative(kStyleColorLabelText));
    // The font must be set before this, because the measured width decides the position: a text 60
    // wide with rightX 242 starts at 182.
    label->SizeToText();
    label->SetAlignment(7);
    w->MoveTo(rightX - w->GetWidth(), y);
    const bool added = AddOrShutDown(window, w);
    label->Release();
    return added;
}

bool cBuildingFileChooser::AddSunkenFrame(cKXWin* window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr)
        return false;
    struct cEdge {
        int32_t inset;
        uint32_t a, b;
    };
    const cEdge edges[] = {{0, kStyleColorFrameOuterA, kStyleColorFrameOuterB},
                           {1, kStyleColorFrameInnerA, kStyleColorFrameInnerB}};
    bool added = false;
    for (const cEdge& edge : edges) {
        auto* bevel = MakeControl<cKXWinBevelInterface>(kKXCLSIDWinBevel, kKXIIDWinBevel);
        if (bevel == nullptr)
            return false;
        cKXWin* w = bevel->GetWindow();
        // The second bevel lies one pixel inside the first: a frame at (119, 336) of 300 x 20
        // gives (119, 336, 419, 356) and then (120, 337, 418, 355).
        w->SetArea(x + edge.inset, y + edge.inset, x + width - edge.inset, y + height - edge.inset);
        w->SetFlag(kKXWinFlagZOrder, false);
        bevel->SetEdgeFlags(kKXBevelEdgesAll);
        const uint16_t a = style->GetColorNative(edge.a);
        const uint16_t b = style->GetColorNative(edge.b);
        bevel->SetEdgeColorsNative(a, a, b, b);
        added = AddOrShutDown(window, w);
        bevel->Release();
        if (!added)
            return false;
    }
    return added;
}

bool cBuildingFileChooser::AddTextField(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width,
                                        int32_t height, const cWQString& text, bool editable)
{
    AddSunkenFrame(window, x, y, width, height);
    auto* field = MakeControl<cKXWinTextFieldInterface>(kKXCLSIDWinTextField, kKXIIDWinTextField);
    if (field == nullptr)
        return false;
    cKXWin* w = field->GetWindow();
    w->SetID(id);
    // Two pixels on each side clear both bevel lines: the name field at (252, 275) of 214 x 19
    // becomes (254, 277, 464, 292).
    w->SetArea(x + 2, y + 2, x + width - 2, y + height - 2);
    cKXWinStyle* style = KXGetWinStyle();
    field->SetFont(style != nullptr ? style->GetFont(kLabelFont) : nullptr);
    field->SetText(&text);
    field->SetBorder(false);
    field->SetMaxLength(50);
    field->SetEditable(editable);
    const bool added = window->AddChild(w);
    if (editable)
        w->SetBackColor(255, 255, 255);
    else if (style != nullptr)
        w->SetBackColorNative(style->GetColorNative(kStyleColorReadOnlyField));
    if (!added)
        w->Shutdown();
    field->Release();
    return added;
}

bool cBuildingFileChooser::AddMultiLineField(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width,
                                             int32_t height, const cWQString& text, bool editable)
{
    AddSunkenFrame(window, x, y, width, height);
    auto* edit = MakeControl<cKXWinTextEditInterface>(kKXCLSIDWinTextEdit, kKXIIDWinTextEdit);
    if (edit == nullptr)
        return false;
    cKXWin* w = edit->GetWindow();
    w->SetID(id);
    w->SetBuffered(true);
    w->SetBackColor(255, 255, 255);
    edit->SetOptionBits(0x8);
    cKXWinStyle* style = KXGetWinStyle();
    edit->SetFont(style != nullptr ? style->GetFont(kLabelFont) : nullptr);
    edit->SetArea(x + 2, y + 2, x + width - 2, y + height - 2);
    edit->SetTextString(text);
    if (editable)
        edit->SetOptionBits(kKXEditEditable);
    else
        edit->ClearOptionBits(kKXEditEditable);
    const bool added = window->AddChild(w);
    if (editable)
        w->SetBackColor(255, 255, 255);
    else if (style != nullptr)
        w->SetBackColorNative(style->GetColorNative(kStyleColorReadOnlyField));
    if (!added)
        w->Shutdown();
    edit->Release();
    return added;
}

bool cBuildingFileChooser::AddImageButton(cKXWin* window, uint32_t id, int32_t x, int32_t y, uint32_t imageInstance,
                                          uint32_t hotKey)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr)
        return false;
    cKXBuffer* image = LoadGameImage(kButtonImageGroup, imageInstance);
    if (image == nullptr)
        return false;
    cKXRect rect{};
    image->GetRect(&rect);
    auto* button = static_cast<cKXWinBtnInterface*>(style->CreateButtonStyle3(id, "", image, &rect, hotKey));
    // Released as soon as the button exists or has failed, which covers both ways out below with
    // one call.
    image->Release();
    if (button == nullptr)
        return false;
    button->SetState(kKXBtnCaptionShown, false);
    cKXWin* w = button->GetWindow();
    w->MoveTo(x, y);
    const bool added = AddOrShutDown(window, w);
    button->Release();
    return added;
}
