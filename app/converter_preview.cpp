// The preview of the chosen building with its lot size, and the three text
// fields whose changes decide what is saved and when saving is offered.

#include "app/converter_controller.h"
#include "building/conversion/converter_core.h"
#include "foundation/files/file.h"
#include "graphics/buffers/buffer.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/win.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_text_field.h"

// Lots are shown as squares from one number: 3 gives "3x3".
cWQString cConverterController::LotSizeText(uint32_t lotSize)
{
    cWQString text;
    text.Sprintf("%dx%d", static_cast<int>(lotSize), static_cast<int>(lotSize));
    return text;
}

// A missing field reads as empty text, so callers cannot tell it from a field left blank.
cWQString cConverterController::ReadField(cKXWin* window, uint32_t id)
{
    cWQString text;
    if (auto field = QueryChildFace<cKXWinTextFieldInterface>(window, id, kKXIIDWinTextField))
        field->GetText(text);
    return text;
}

void cConverterController::SetChildEnabled(cKXWin* window, uint32_t id, bool on)
{
    if (cKXWin* child = window != nullptr ? window->FindChild(id) : nullptr)
        child->SetFlag(kKXWinFlagEnabled, on);
}

// Compares the file now at mPreviewPath with the identity recorded when its summary was read. A
// file whose identity cannot be read counts as changed.
bool cConverterController::PreviewFileUnchanged() const
{
    plat::FileIdentity now;
    return WQGetFileIdentity(mPreviewPath, &now) && now == mPreviewIdentity;
}

// With the preview switched off or nothing shown there is nothing to differ from, so the answer is
// false. SaveAsLandmark asks this before and after its confirmation.
bool cConverterController::ShowsAnotherBuilding() const
{
    if (mPreviewEnabled == 0 || mPreviewPath.Length() == 0)
        return false;
    return !(mBuildingPath == mPreviewPath) || !PreviewFileUnchanged();
}

// Success leaves mPreviewPath equal to mBuildingPath. A failed read goes through
// ClearBuildingDetails, which empties mPreviewPath; SaveAsLandmark tells a failure by that.
void cConverterController::ShowBuildingPreview(cKXWin* window)
{
    // Once per building, while its file is the one read: reading a summary
    // is slow.
    if (mBuildingPath == mPreviewPath && (mPreviewPath.Length() == 0 || PreviewFileUnchanged()))
        return;
    cKXScopedCursor wait(kKXCursorWait);
    cKXBuffer* preview = nullptr;
    uint32_t lotSize = 0;
    plat::FileIdentity identity;
    if (!GetConverterCore().GetBuildingSummary(mBuildingPath, nullptr, nullptr, nullptr, nullptr, nullptr, &preview,
                                               &lotSize, &identity)) {
        ClearBuildingDetails(window);
        return;
    }
    if (auto image = QueryChildFace<cKXWinImageInterface>(window, kPreviewImageID, kKXIIDWinImage))
        image->SetImage(preview);
    if (cKXWin* text = window != nullptr ? window->FindChild(kLotSizeTextID) : nullptr)
        text->SetCaption(LotSizeText(lotSize));
    if (preview != nullptr)
        preview->Release();  // the image window holds its own reference
    // Recorded once the summary has been read, with the identity that came from that same read. A
    // file replaced afterwards therefore no longer matches, and the next call reads it again.
    mPreviewPath.AssignString(mBuildingPath);
    mPreviewIdentity = identity;
}

void cConverterController::ClearBuildingDetails(cKXWin* window)
{
    if (window == nullptr)
        return;
    if (cKXWin* text = window->FindChild(kLotSizeTextID))
        text->SetCaption(cWQString("N/A"));
    // Each write notifies at once: OnTextChanged empties the names and
    // disables the save button.
    for (uint32_t id : {kFileNameFieldID, kLandmarkNameFieldID, kSecondTextFieldID}) {
        auto field = QueryChildFace<cKXWinTextFieldInterface>(window, id, kKXIIDWinTextField);
        if (!field)
            return;
        field->SetTextChars("");
    }
    if (auto image = QueryChildFace<cKXWinImageInterface>(window, kPreviewImageID, kKXIIDWinImage))
        image->SetImage(nullptr);
    // The file name has to be emptied here: OnTextChanged returns on an empty file name field
    // before it assigns mTypedFileName. The empty preview path makes the next building be read
    // even if it is the same one.
    mTypedFileName.AssignCString("");
    mLandmarkName.AssignCString("");
    mPreviewPath.AssignCString("");
    mPreviewIdentity = {};
}

// A landmark name or second text is just stored, the former also switching Save. A file name goes
// further: it is copied to the landmark name, makes a new mBuildingPath and decides whether Save
// is offered.
bool cConverterController::OnTextChanged(cKXWin* window, uint32_t id)
{
    switch (id) {
    case kLandmarkNameFieldID:
        mLandmarkName = ReadField(window, id);
        mTextEdited = 1;
        SetChildEnabled(window, kConverterSaveButtonID, mLandmarkName.Length() != 0);
        return true;
    case kSecondTextFieldID:
        mSecondText = ReadField(window, id);
        mTextEdited = 1;
        return true;
    case kFileNameFieldID:
        break;
    default:
        return false;
    }

    cWQString typed;
    {
        auto field = QueryChildFace<cKXWinTextFieldInterface>(window, kFileNameFieldID, kKXIIDWinTextField);
        if (!field)
            return false;
        field->GetText(typed);
    }
    // An empty name disables Save but leaves mTypedFileName and mBuildingPath as they were.
    if (typed.Length() == 0) {
        SetChildEnabled(window, kConverterSaveButtonID, false);
        return true;
    }
    mTypedFileName = typed;
    // The name field follows the typed name; its own case runs inside.
    if (auto name = QueryChildFace<cKXWinTextFieldInterface>(window, kLandmarkNameFieldID, kKXIIDWinTextField))
        name->SetTextString(mTypedFileName);
    // In the folder "C:\Games\" a typed "Town" gives "C:\Games\Town"; the loop over the kinds
    // below adds a dot and the extension.
    mBuildingPath = mCurrentFolder;
    mBuildingPath.AppendCString(mTypedFileName.CStr());

    // Entries are a kind code, a second byte, then the name.
    bool found = false;
    // The match is exact, upper and lower case included, and runs from offset 2 to the end, so
    // "Tow" does not find "Town". The length test comes first because compare throws when its
    // start lies past the end.
    for (const cWQString& entry : mEntries) {
        if (entry.Length() >= 2 && entry.Std().compare(2, std::string::npos, mTypedFileName.Std()) == 0) {
            found = true;
            break;
        }
    }
    // A typed name gets the extension of the first kEntryKindBuilding row. For a list row of
    // another kind OpenListEntry sets the path itself afterwards.
    for (const cFileKindEntry& kind : mFileKinds) {
        if (kind.kindCode.Length() != 0 && static_cast<uint8_t>(kind.kindCode.CStr()[0]) == kEntryKindBuilding) {
            mBuildingPath.AppendCString(".");
            mBuildingPath.AppendCString(kind.extension.CStr());
            break;
        }
    }
    // This must come last: the landmark name's own case, run by the copy above, has already
    // enabled Save for any non-empty name. The file is read only when the name is in the list.
    SetChildEnabled(window, kConverterSaveButtonID, found && GetConverterCore().ReadBuildingInfo(mBuildingPath));
    return true;
}

// Enter in the file name field copies the name to the landmark field and then acts as a click on
// Save, provided the button is enabled. In the two other fields it just stores the text.
bool cConverterController::OnTextEnter(cKXWin* window, uint32_t id)
{
    const cWQString text = ReadField(window, id);
    switch (id) {
    case kFileNameFieldID: {
        mTypedFileName = text;
        if (mTypedFileName.Length() == 0 || window == nullptr)
            return true;
        if (cKXWin* name = window->FindChild(kLandmarkNameFieldID))
            name->SetCaption(mTypedFileName);
        cKXWin* save = window->FindChild(kConverterSaveButtonID);
        if (save != nullptr && save->IsFlagSet(kKXWinFlagEnabled))
            return OnButtonClick(window, kConverterSaveButtonID);
        return true;
    }
    case kSecondTextFieldID:
        mSecondText = text;
        mTextEdited = 1;
        return true;
    case kLandmarkNameFieldID:
        mLandmarkName = text;
        mTextEdited = 1;
        return true;
    default:
        return false;
    }
}
