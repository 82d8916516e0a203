#pragma once
// cBuildingFileChooser: the handler of the construct editor's file dialog.
// One object serves six kinds (open and save buildings, open, save and pick
// building sets, save descriptions); the kind is given with the build
// request. The dialog walks drives and folders like the converter dialog
// does, checks the chosen name, asks before overwriting, and on OK carries
// out the kind's action through the conversion component and remembers the
// folder for the next dialog of the same kinds.
//
// The caller: CreateDialogWindow; DoMessage(window, kMsgHandlerDialogBuild,
// kind, 0, 0); RunModal(window), whose answer is the result (1 or 0, or
// kFrameCloseButtonID when Escape closed it); then Shutdown and Release.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "app/handler_dialog.h"
#include "foundation/text/string_object.h"

class cConversionComponent;
class cKXFont;
class cKXWin;
class cWQDirectory;

// Dialog kinds (param1 of the build request).
inline constexpr uint32_t kOpenBuildingChooserKind = 0x83172AD7;
inline constexpr uint32_t kOpenBuildingSetChooserKind = 0x83172AD8;
inline constexpr uint32_t kSaveBuildingChooserKind = 0xC3172AEA;
inline constexpr uint32_t kSaveBuildingSetChooserKind = 0xC3172AEB;
inline constexpr uint32_t kPickBuildingSetChooserKind = 0xC414CC57;
inline constexpr uint32_t kSaveQvsChooserKind = 0xC414CC58;

// Window ids; the series is the converter dialog's, so numbers repeat there.
inline constexpr uint32_t kChooserDialogID = 0x2DFDD67;
inline constexpr uint32_t kChooserCancelID = 0x2DFDD68;
inline constexpr uint32_t kChooserOKButtonID = 0x2DFDD6A;
inline constexpr uint32_t kChooserLocationComboID = 0x2DFDD6C;
inline constexpr uint32_t kChooserFileNameFieldID = 0x2DFDD6E;
inline constexpr uint32_t kChooserFileListID = 0x2DFDD6F;
inline constexpr uint32_t kChooserInfoLabel1ID = 0x2DFDD70;
inline constexpr uint32_t kChooserInfoLabel3ID = 0x2DFDD72;
inline constexpr uint32_t kChooserCategoryLabelID = 0x2DFDD73;
inline constexpr uint32_t kChooserInfoField1ID = 0x2DFDD74;
inline constexpr uint32_t kChooserInfoField3ID = 0x2DFDD76;
inline constexpr uint32_t kChooserCategoryFieldID = 0x2DFDD77;
inline constexpr uint32_t kChooserLocationLabelID = 0x2DFDD78;
inline constexpr uint32_t kChooserFileNameLabelID = 0x2DFDD79;
inline constexpr uint32_t kChooserPreviewFrameAID = 0x2DFDD7C;
inline constexpr uint32_t kChooserPreviewFrameBID = 0x2DFDD7D;
inline constexpr uint32_t kChooserPreviewImageID = 0x2DFDD7E;
inline constexpr uint32_t kChooserLotSizeLabelID = 0x2DFDD7F;
inline constexpr uint32_t kChooserLotSizeTextID = 0x2DFDD80;

// Kind codes: the first character of every list entry and combo item.
inline constexpr char kEntryFolder = 6;
inline constexpr char kEntryParent = 12;
inline constexpr char kEntryFixedDrive = 14;
inline constexpr char kEntryRemovableDrive = 15;
inline constexpr char kEntryCdromDrive = 17;
inline constexpr char kEntryBuilding = 18;
inline constexpr char kEntryQvs = 19;
inline constexpr char kEntryBuildingSet = 30;

// The folder each group of kinds starts in next time; empty until an OK.
extern cWQString gLastBuildingFolder;
extern cWQString gLastBuildingSetFolder;
extern cWQString gLastQvsFolder;

class cBuildingFileChooser : public cHandlerDialogLoader {
public:
    // One row of the file-kind table: the extension (lower case, without
    // its dot) and the code (a text whose first character is the code).
    struct cFileKindEntry {
        cWQString extension;
        cWQString code;
    };

    // Count 0; the categories are the game strings that exist.
    cBuildingFileChooser();
    cBuildingFileChooser(const cBuildingFileChooser&) = delete;
    cBuildingFileChooser& operator=(const cBuildingFileChooser&) = delete;

    // Ids 1 and kKXIIDWinLoader: the object with one more reference.
    bool QueryInterface(KXIID iid, void** out) override;
    // Both answer the count as it was before the call; Release at 1 or
    // less destroys the object and answers 0.
    uint32_t AddRef() override;
    uint32_t Release() override;
    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) override;
    virtual ~cBuildingFileChooser();

    // A framed handler dialog with this handler, one reference for out.
    bool CreateDialogWindow(cKXWin** out);
    bool EndDialog(cKXWin* window, uint32_t buttonID);
    bool OnButtonClick(cKXWin* window, uint32_t senderID);
    bool OnTextChanged(cKXWin* window, uint32_t senderID);
    bool OnTextEnter(cKXWin* window, uint32_t senderID);
    void SetChildEnabled(cKXWin* window, uint32_t id, bool on);

    // The layout.
    bool BuildDialog(cKXWin* window, uint32_t kind);
    bool AddTextLabel(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      const cWQString& text, uint32_t alignment, uint32_t fontID, bool styleColour);
    bool AddRightAlignedLabel(cKXWin* window, uint32_t id, int32_t rightX, int32_t y, const cWQString& text);
    bool AddSunkenFrame(cKXWin* window, int32_t x, int32_t y, int32_t width, int32_t height);
    bool AddTextField(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      const cWQString& text, bool editable);
    bool AddMultiLineField(cKXWin* window, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const cWQString& text, bool editable);
    bool AddImageButton(cKXWin* window, uint32_t id, int32_t x, int32_t y, uint32_t imageInstance, uint32_t hotKey);

    // The folder list.
    bool ScanBuildingFolder(cKXWin* window, cKXFont* font);
    bool LoadFolderEntries(cKXWin* window);
    bool OnComboSelect(cKXWin* window);
    bool OnListSelect(cKXWin* window);
    bool OnListActivate(cKXWin* window, uint32_t index);
    bool OpenListEntry(cKXWin* window, bool setName);
    // Lower-cases extension in place; 0 when no row has it.
    char KindOfExtension(cWQString& extension) const;
    bool ExtensionOfKind(char code, cWQString& out) const;
    void ShowBuildingPreview(cKXWin* window);
    void ReadBuildingSummary(const cWQString& path, cWQString* name, cWQString* first, cWQString* third,
                             uint32_t* numberA, uint32_t* numberB, cKXBuffer** preview, uint32_t* lotSize);

    // The component the actions go through; null: the converter core's.
    void SetConversionComponent(cConversionComponent* component) { mComponent = component; }

    // A text of the editor's string group; empty when missing.
    static cWQString EditorString(uint32_t instance, bool* exists = nullptr);

    uint32_t GetDialogKind() const { return dialogKind; }
    const cWQString& GetBuildingPath() const { return buildingPath; }
    const cWQString& GetCurrentFolder() const { return currentFolder; }
    const cWQString& GetTypedFileName() const { return typedFileName; }
    const std::vector<uint32_t>& GetCategoryIDs() const { return categoryIds; }
    const std::vector<cFileKindEntry>& GetFileKinds() const { return fileKinds; }
    const std::list<cWQString>& GetEntries() const { return entries; }
    bool IsTextEdited() const { return textEdited != 0; }

private:
    void AddCategoryID(uint32_t id);
    cConversionComponent* Component() const;
    // The entry of list row index; null past the end or for -1.
    const cWQString* EntryAt(int32_t index);
    // The entry of the list's selected row, null without one.
    const cWQString* SelectedEntry(cKXWin* window);
    // The kind's start folder before the existence checks.
    cWQString StartFolder() const;
    cWQString* LastFolderOfKind();
    // Whether OK ended a save that failed (an error box was shown).
    bool ShowSaveFailed(cKXWin* window);
    void BuildInfoBlock(cKXWin* window);
    void BuildPreviewPicture(cKXWin* window);
    void BuildLotSize(cKXWin* window);
    void BuildBuildingSetPicture(cKXWin* window);
    void BuildPreviewFrames(cKXWin* window);

    uint32_t refCount = 0;
    uint32_t dialogKind = 0;
    cWQString buildingPath;
    cWQString folderWithoutDrive;
    cWQString lastSubfolder;
    cWQDirectory* folderListing = nullptr;
    cWQString currentFolder;
    cWQString previewPath;
    cWQString firstText;
    cWQString typedFileName;
    cWQString thirdText;
    std::vector<uint32_t> categoryIds;
    uint8_t listingBusy = 0;
    uint8_t comboSelectGuard = 0;
    uint8_t previewEnabled = 0;
    uint8_t textEdited = 0;
    std::vector<cFileKindEntry> fileKinds;
    std::list<cWQString> entries;
    std::list<cWQString>::iterator entryCursor;
    int32_t mCursorIndex = -1;  // the row entryCursor stands on
    std::vector<bool> mWholeNames;  // by row: a file's whole name (app/listed_names.h)
    // By row: the host entry a file's row was listed for; the path of the
    // row opened is bound to it (plat::BindPath).
    std::vector<std::string> mRowHosts;
    // The path of a row with a whole name; OK does not add the extension.
    cWQString mWholeNamePath;
    cConversionComponent* mComponent = nullptr;  // not counted
};

// A direct child's interface by window id (one reference), null without it.
template <class T>
T* ChooserChildFace(cKXWin* window, uint32_t id, KXIID iid)
{
    void* p = nullptr;
    return window->QueryChild(id, iid, &p) ? static_cast<T*>(p) : nullptr;
}
// A control made through the COM library only (one reference), or null.
void* CreateChooserControl(KXCLSID clsid, KXIID iid);

// Whether the kind is one of the six.
bool IsChooserKind(uint32_t kind);
// Open kinds select a listed folder's first file and accept only listed names.
bool IsOpenChooserKind(uint32_t kind);
bool IsSaveChooserKind(uint32_t kind);
bool IsBuildingChooserKind(uint32_t kind);
