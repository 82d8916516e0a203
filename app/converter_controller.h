#pragma once
// cConverterController: the handler of the converter dialog. The dialog
// window (a cHandlerDialog) draws itself and passes its messages here; this
// object builds the dialog's children, answers its size limits and keeps the
// user's choices (the building, the folder shown, the typed names) while the
// dialog runs. Its operations are spread over several files:
//   converter_controller.cpp  object, message routing, dialog window, ending
//   converter_dialog.cpp      BuildDialog and the child builders
//   converter_list.cpp        building list, location combo box, folders
//   converter_save.cpp        the save flow and the conversion report
//   converter_preview.cpp     preview, lot size and the three text fields

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "app/handler_dialog.h"
#include "foundation/text/string_object.h"
#include "platform/fs/file_system.h"
#include "windows/core/win.h"

class cKXFont;
class cKXWin;
class cKXWinComboBoxInterface;
class cKXWinListBoxInterface;
class cSupportNoticePopup;
class cWQDirectory;
enum class eLandmarkNameFault : uint8_t;

// Window ids of the converter dialog; the building file chooser draws its
// ids from the same series.
inline constexpr uint32_t kConverterDialogID = 0x2DFDD67;
inline constexpr uint32_t kConverterExitButtonID = 0x2DFDD68;
// Ends the dialog from the save flow; no child carries it.
inline constexpr uint32_t kConverterCloseID = 0x2DFDD6A;
inline constexpr uint32_t kConverterSaveButtonID = 0x2DFDD6B;
inline constexpr uint32_t kLocationComboID = 0x2DFDD6D;
inline constexpr uint32_t kFileNameFieldID = 0x2DFDD6F;
inline constexpr uint32_t kBuildingListID = 0x2DFDD70;
inline constexpr uint32_t kLandmarkNameLabelID = 0x2DFDD71;
inline constexpr uint32_t kSecondTextLabelID = 0x2DFDD72;
inline constexpr uint32_t kSecondTextFieldID = 0x2DFDD73;
inline constexpr uint32_t kLandmarkNameFieldID = 0x2DFDD74;
inline constexpr uint32_t kLocationLabelID = 0x2DFDD76;
inline constexpr uint32_t kFileNameLabelID = 0x2DFDD77;
inline constexpr uint32_t kPreviewFrameAID = 0x2DFDD7A;
inline constexpr uint32_t kPreviewFrameBID = 0x2DFDD7B;
inline constexpr uint32_t kPreviewImageID = 0x2DFDD7C;
inline constexpr uint32_t kLotSizeLabelID = 0x2DFDD7D;
inline constexpr uint32_t kLotSizeTextID = 0x2DFDD7E;
inline constexpr uint32_t kConverterTitleID = 0x2DFDD81;
inline constexpr uint32_t kFooterRightLabelID = 0x2DFDD83;
inline constexpr uint32_t kFooterLeftLabelID = 0x2DFDD84;

// Style colours of the dialog's labels and field frames.
inline constexpr uint32_t kStyleColorReadOnlyField = 0x62E56A2B;
inline constexpr uint32_t kStyleColorLabelText = 0x62E56A2F;
inline constexpr uint32_t kStyleColorFrameOuterA = 0x62E56A30;
inline constexpr uint32_t kStyleColorFrameInnerA = 0x62E56A31;
inline constexpr uint32_t kStyleColorFrameOuterB = 0x62E56A32;
inline constexpr uint32_t kStyleColorFrameInnerB = 0x62E56A33;

// Game string groups the dialog's texts come from.
inline constexpr uint32_t kDialogStringGroup = 0x63DE4715;
inline constexpr uint32_t kQueryStringGroup = 0x82E0074C;
inline constexpr uint32_t kAppStringGroup = 0x9A0884AD;
// The game's image group of buttons made from game pictures.
inline constexpr uint32_t kButtonImageGroup = 0x82B9B75B;

// Size limits of the dialog's client area: the width is fixed.
inline constexpr int32_t kConverterMinWidth = 595;
inline constexpr int32_t kConverterMinHeight = 440;
inline constexpr int32_t kConverterMaxWidth = 595;
inline constexpr int32_t kConverterMaxHeight = 531;

// Kind codes: the first character of a list entry and of a kind row.
inline constexpr uint8_t kEntryKindFolder = 6;
inline constexpr uint8_t kEntryKindParent = 12;
inline constexpr uint8_t kEntryKindDriveA = 14;
inline constexpr uint8_t kEntryKindDriveB = 15;
inline constexpr uint8_t kEntryKindDriveC = 17;
inline constexpr uint8_t kEntryKindBuilding = 18;
inline constexpr uint8_t kEntryKindThirdBuilding = 19;
inline constexpr uint8_t kEntryKindBuildingSet = 30;

// File extensions the list and the save flow use.
inline constexpr const char* kBuildingExtension = "bld";
inline constexpr const char* kBuildingSetExtension = "bst";
inline constexpr const char* kThirdBuildingExtension = "qvs";
inline constexpr const char* kBuildingSuffix = ".bld";
inline constexpr const char* kBuildingPattern = "*.bld";

// One row of the file-kind table: the extension (lower case, no full stop)
// and the kind code as a text whose first character is the code.
struct cFileKindEntry {
    cWQString extension;
    cWQString kindCode;
};

class cConverterController : public cHandlerDialogLoader {
public:
    cConverterController();
    cConverterController(const cConverterController&) = delete;
    cConverterController& operator=(const cConverterController&) = delete;

    // Ids 1 and kKXIIDWinLoader answer the controller.
    bool QueryInterface(KXIID iid, void** out) override;
    // Both answer the count as it was before the call; Release answers 0
    // when it destroys the object.
    uint32_t AddRef() override;
    uint32_t Release() override;
    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) override;
    virtual ~cConverterController();

    // The start-up notice; the caller hands over one reference.
    void SetNoticePopup(cSupportNoticePopup* notice) { mNoticePopup = notice; }
    cSupportNoticePopup* GetNoticePopup() const { return mNoticePopup; }
    // Releases a notice no build has taken.
    void DropNoticePopup();

    // A new converter dialog window with one reference for the caller.
    bool CreateDialogWindow(cKXWin** out);
    // Hides the dialog; the exit and close ids also end its modal run.
    bool EndDialog(cKXWin* window, uint32_t buttonId);

    // The dialog's children (converter_dialog.cpp).
    bool BuildDialog(cKXWin* window, uintptr_t param2);
    bool SetTitle(cKXWin* window);
    bool AddLabel(cKXWin* window, uint32_t id, const cWQStringInterface& text, uint32_t stringId, int32_t x,
                  int32_t y, bool textGiven);
    bool AddTextLabel(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      const cWQStringInterface& text, uint32_t alignment, uint32_t fontId, bool styleColor);
    bool AddRightAlignedLabel(cKXWin* window, uint32_t id, int32_t rightX, int32_t y, const cWQStringInterface& text,
                              uint32_t alignment);
    bool AddTextField(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      const cWQStringInterface& text, bool editable);
    bool AddMultiLineField(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const cWQStringInterface& text, bool editable);
    bool AddSunkenFrame(cKXWin* window, int32_t x, int32_t y, int32_t width, int32_t height);
    // captionText may be null; gameImage picks the game's image group over
    // the program's bitmaps.
    bool AddBitmapButton(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         uint32_t imageId, uint32_t fontId, uint32_t captionStringId,
                         const cWQStringInterface* captionText, bool gameImage, uint32_t hotKey);
    bool AddImageButton(cKXWin* window, uint32_t id, int32_t x, int32_t y, uint32_t imageInstance, uint32_t hotKey);

    // Building list and folders (converter_list.cpp).
    bool ScanBuildingFolder(cKXWin* window, cKXFont* font);
    bool LoadFolderEntries(cKXWin* window);
    bool OnComboSelect(cKXWin* window);
    bool OpenListEntry(cKXWin* window, bool writeName);
    bool OnListSelect(cKXWin* window);
    bool OnListActivate(cKXWin* window, uint32_t index);
    uint32_t KindOfExtension(cWQString& extension);
    bool ExtensionOfKind(uint32_t code, cWQString* out);

    // Save as landmark and the report (converter_save.cpp).
    bool OnButtonClick(cKXWin* window, uint32_t senderId);
    bool SaveAsLandmark();
    // The same with the dialog, where a building that is not the one its
    // preview shows is shown before it is asked for.
    bool SaveAsLandmark(cKXWin* window);
    cWQString ShowConversionError(uint32_t code);

    // Preview, lot size and the text fields (converter_preview.cpp).
    void ShowBuildingPreview(cKXWin* window);
    void ClearBuildingDetails(cKXWin* window);
    bool OnTextChanged(cKXWin* window, uint32_t id);
    bool OnTextEnter(cKXWin* window, uint32_t id);
    static void SetChildEnabled(cKXWin* window, uint32_t id, bool on);

    // What the dialog's operations hold, for callers that show or test it.
    uint32_t GetRefCount() const { return mRefCount; }
    const cWQString& GetBuildingPath() const { return mBuildingPath; }
    void SetBuildingPath(const cWQStringInterface& path) { mBuildingPath.AssignString(path); }
    const cWQString& GetCurrentFolder() const { return mCurrentFolder; }
    const cWQString& GetPreviewPath() const { return mPreviewPath; }
    const cWQString& GetLandmarkName() const { return mLandmarkName; }
    const cWQString& GetSecondText() const { return mSecondText; }
    const cWQString& GetTypedFileName() const { return mTypedFileName; }
    bool IsPreviewEnabled() const { return mPreviewEnabled != 0; }
    bool IsTextEdited() const { return mTextEdited != 0; }
    const std::vector<cFileKindEntry>& GetFileKinds() const { return mFileKinds; }
    const std::list<cWQString>& GetEntries() const { return mEntries; }

    // The dialog's child with the id by the interface (one reference), null
    // when there is none or it does not answer.
    template <class T>
    static T* QueryChildAs(cKXWin* window, uint32_t id, KXIID iid)
    {
        void* p = nullptr;
        if (window == nullptr || !window->QueryChild(id, iid, &p))
            return nullptr;
        return static_cast<T*>(p);
    }
    // The same, held: released when the holder goes.
    template <class T>
    static cKXCounted<T> QueryChildFace(cKXWin* window, uint32_t id, KXIID iid)
    {
        return cKXCounted<T>::Adopt(QueryChildAs<T>(window, id, iid));
    }

private:
    // Parts of BuildDialog: the preview picture and the lot size.
    void AddPreviewImage(cKXWin* window);
    void AddLotSize(cKXWin* window);
    // A field's text; empty when it does not answer.
    static cWQString ReadField(cKXWin* window, uint32_t id);
    // "%dx%d" with the lot size for both sides.
    static cWQString LotSizeText(uint32_t lotSize);

    // Helpers of the building list and the save flow (converter_list.cpp, converter_save.cpp).
    // Entry index of the list, walked with mEntryCursor; null past the end or below 0.
    const cWQString* EntryAt(int32_t index);
    const cWQString* SelectedEntry(cKXWin* window);
    // The game folder's sibling Buildings folder, else the game folder.
    static cWQString StartFolder();
    // The combo box's level items for the current folder, the last one selected.
    void FillLocationCombo(cKXWinComboBoxInterface* combo);
    // wholeName: the name is a file's whole name, chosen as it is spelled;
    // hostName: the host entry a file's row was listed for.
    void AddListEntry(cKXWinListBoxInterface* list, uint8_t code, const cWQString& name, cKXFont* font,
                      bool wholeName = false, const std::string& hostName = {});
    // Whether the entry at index keeps a file's whole name.
    bool IsWholeNameAt(int32_t index) const;
    // The host entry the row at index was listed for; empty for none.
    std::string HostOfEntryAt(int32_t index) const;
    // One message box of the save flow through the window manager.
    static int32_t ShowMessage(const cWQString& text, const cWQString& caption, uint32_t buttons);
    void ShowFailureReport(uint32_t code);
    // The failure box with the program's failure text and the reason.
    static void ShowFailureText(const cWQString& reason);
    // The box of a landmark name the core refuses, naming the cause.
    void ShowNameRefusal(eLandmarkNameFault fault);
    // Whether the preview shown is of another file than the building path
    // names now: another building (a typed file name), another file put in
    // its place, or the same file written since it was read. False when no
    // preview is shown.
    bool ShowsAnotherBuilding() const;
    // Whether the file previewed is still the one read for the preview.
    bool PreviewFileUnchanged() const;

    cSupportNoticePopup* mNoticePopup = nullptr;  // one reference until the build hands it on
    uint32_t mRefCount = 0;
    cWQString mBuildingPath;        // the chosen building file, with its extension
    cWQString mFolderWithoutDrive;  // the current folder without "X:"
    cWQString mLastSubfolder;       // the last entered sub-folder + "\"
    cWQDirectory* mFolderListing = nullptr;  // only while a listing runs
    cWQString mCurrentFolder;       // absolute, ending in "\"
    cWQString mPreviewPath;         // the building shown; empty when none
    plat::FileIdentity mPreviewIdentity{};  // the file its preview was read from, as it stood
    cWQString mLandmarkName;
    cWQString mSecondText;
    cWQString mTypedFileName;
    uint8_t mListingBusy = 0;
    uint8_t mComboSelectGuard = 0;
    uint8_t mPreviewEnabled = 0;
    uint8_t mTextEdited = 0;
    std::vector<cFileKindEntry> mFileKinds;
    std::list<cWQString> mEntries;  // list order
    std::list<cWQString>::iterator mEntryCursor = mEntries.end();
    std::vector<bool> mWholeNames;  // by entry: a file's whole name (app/listed_names.h)
    // By entry: the host entry a file's row was listed for; the building
    // path of the row opened is bound to it (plat::BindPath).
    std::vector<std::string> mEntryHosts;
    // The building path of a row with a whole name; the save's ".bld"
    // ending is not added to it.
    cWQString mWholeNamePath;
};
