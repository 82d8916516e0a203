// The converter dialog's folder browser: the location combo box with the
// drives and the levels of the current folder, the building list with the
// parent entry, the sub-folders and the building files, and what opening an
// entry does. Every list entry, list item and combo item begins with its
// kind code; the list box shows names fitted to its column, the entries keep
// them whole.
#include <cctype>
#include <new>
#include <string>

#include "app/converter_controller.h"
#include "app/game_folder.h"
#include "app/listed_names.h"
#include "building/conversion/converter_core.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/files/directory.h"
#include "foundation/files/path.h"
#include "foundation/com/service_accessors.h"
#include "platform/fs/file_system.h"
#include "windows/core/text_fit.h"
#include "windows/core/win.h"
#include "windows/controls/win_combo_box.h"
#include "windows/controls/win_list_box.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text_field.h"

namespace {

constexpr uint32_t kListFontId = 0x11;
// The width covers the name alone: AddListEntry fits the name first and CodedText then puts the
// code and the blank in front.
constexpr int32_t kListNameWidth = 168;
constexpr const char* kLevelIndent = "     ";

// The layout the browser relies on: one code byte, one blank, then the name from offset 2. A
// folder "Town" becomes 6 bytes, the parent entry with its empty name 2. OpenListEntry and
// OnTextChanged read names back from offset 2, so a change here has to be made there too.
std::string CodedText(uint8_t code, std::string_view name)
{
    std::string text(1, static_cast<char>(code));
    text.push_back(' ');
    text.append(name);
    return text;
}

// The code of a combo item: its first non-blank character; the name is what
// follows it, leading blanks removed.
void SplitComboItem(const cWQString& item, uint8_t* code, cWQString* name)
{
    // The search passes over the indent of level items, so drive items and folder items of
    // whatever depth are read alike. Blank text gives code 0 and an empty name.
    const std::string& text = item.Std();
    const size_t at = text.find_first_not_of(' ');
    *code = at == std::string::npos ? 0 : static_cast<uint8_t>(text[at]);
    cWQString rest(at == std::string::npos ? std::string() : text.substr(at + 1));
    rest.TrimLeft();
    *name = rest;
}

// The item whose drive letter equals key, ignoring case, from item 0 on;
// -1 when none. Level items begin with a blank and never match.
int32_t FindDriveItem(cKXWinComboBoxInterface* combo, char key)
{
    cWQString item;
    for (int32_t i = 0; combo->GetItemText(i, item); ++i) {
        const std::string& text = item.Std();
        if (text.empty() || text[0] == ' ')
            continue;
        // Index 0 holds the drive's code, so the letter is looked for from 1: in code, blank, "C:"
        // it is found at 2. The casts to unsigned char keep a byte above 127 from reaching tolower
        // as a negative value, which is undefined.
        const size_t letter = text.find_first_not_of(' ', 1);
        if (letter != std::string::npos && std::tolower(static_cast<unsigned char>(text[letter])) == std::tolower(static_cast<unsigned char>(key)))
            return i;
    }
    return -1;
}

uint8_t DriveCode(uint32_t kind)
{
    switch (kind) {
    case kWQDriveRemovable: return kEntryKindDriveB;
    case kWQDriveCdrom: return kEntryKindDriveC;
    default: return kEntryKindDriveA;  // fixed, RAM disk, remote and any other
    }
}

bool IsBuildingCode(uint8_t code)
{
    return code == kEntryKindBuilding || code == kEntryKindThirdBuilding || code == kEntryKindBuildingSet;
}

// An empty entry gives 0, the same value KindOfExtension returns for an unknown extension and
// ExtensionOfKind refuses.
uint8_t CodeOf(const cWQString& entry)
{
    return entry.Length() != 0 ? static_cast<uint8_t>(entry.Std()[0]) : 0;
}

}  // namespace

// Walks from the first entry and leaves mEntryCursor on the one found. A negative index, or one
// past the end, gives null. The pointer leads into mEntries and dies when LoadFolderEntries clears
// them, so copy the entry before any new listing.
const cWQString* cConverterController::EntryAt(int32_t index)
{
    if (index < 0)
        return nullptr;
    mEntryCursor = mEntries.begin();
    for (int32_t i = 0; i < index && mEntryCursor != mEntries.end(); ++i)
        ++mEntryCursor;
    return mEntryCursor != mEntries.end() ? &*mEntryCursor : nullptr;
}

// The list box's selection can index mEntries directly because AddListEntry adds to both at the
// same position. Null means no list box or no entry at that index.
const cWQString* cConverterController::SelectedEntry(cKXWin* window)
{
    cKXCounted<cKXWinListBoxInterface> list =
        QueryChildFace<cKXWinListBoxInterface>(window, kBuildingListID, kKXIIDWinListBox);
    return list ? EntryAt(list->GetSelection()) : nullptr;
}

// The relative part is appended without a separator, so the game folder must end in one:
// "C:\Game\Apps\" leads to "C:\Game\Buildings\". When that folder does not exist, browsing starts
// in the game folder itself.
cWQString cConverterController::StartFolder()
{
    cWQString start(GetGameFolder());
    start.AppendCString("..\\Buildings\\");
    cWQPath path(start);
    path.MakeFullPath();
    if (!path.Exists())
        return GetGameFolder();
    return path.GetFullPath();
}

// Makes the location combo box, fills it with the drives, picks the drive of the start folder and
// lists that folder. True means the combo box is in place; the result of the listing is not passed
// on.
bool cConverterController::ScanBuildingFolder(cKXWin* window, cKXFont* font)
{
    if (window == nullptr)
        return false;
    mCurrentFolder = StartFolder();
    const char driveKey = mCurrentFolder.Length() != 0 ? mCurrentFolder.Std()[0] : '\0';
    // Drops the drive letter and colon: "C:\Game\Buildings\" leaves "\Game\Buildings\", which is
    // joined to the drive again once its item is selected.
    mFolderWithoutDrive = mCurrentFolder.Mid(2, static_cast<uint32_t>(-1));

    cKXWinComboBoxInterface* combo = nullptr;
    void* p = nullptr;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    // The registered combo box class is tried first; without a library, or when it yields no
    // object, one is constructed directly.
    if (library != nullptr && library->GetClassObject(kKXCLSIDWinComboBox, kKXIIDWinComboBox, &p) && p != nullptr) {
        combo = static_cast<cKXWinComboBoxInterface*>(p);
    } else {
        cKXWinComboBox* made = new (std::nothrow) cKXWinComboBox(true);
        if (made == nullptr || !made->QueryInterface(kKXIIDWinComboBox, reinterpret_cast<void**>(&combo)))
            return false;
    }
    cKXWin* comboWindow = combo->GetWindow();
    combo->SetEditable(false);
    combo->SetFont(font);
    combo->SetHighlightColor(comboWindow->RGBToNative(0, 0, 255));
    comboWindow->SetID(kLocationComboID);
    comboWindow->SetBackColor(255, 255, 255);
    comboWindow->SetArea(358, 65, 572, 84);

    cWQStringList drives;
    std::vector<uint32_t> kinds;
    WQGetDrives(drives, kinds);
    // The names and kinds run in parallel, and two characters of each name are kept, so "C:\" is
    // shown as "C:" after its code.
    for (size_t i = 0; i < drives.size(); ++i)
        combo->InsertString(cWQString(CodedText(DriveCode(kinds[i]), drives[i].Std().substr(0, 2))),
                            static_cast<int32_t>(i));

    // LoadFolderEntries finds the combo box by its id among the window's children, so it has to be
    // added before the listing.
    if (!window->AddChild(comboWindow)) {
        comboWindow->Shutdown();
        combo->Release();
        return false;
    }

    const int32_t drive = FindDriveItem(combo, driveKey);
    if (drive >= 0) {
        // This selection can reach OnComboSelect, which sets mCurrentFolder to what the combo box
        // shows, at this point the bare drive root. The start folder is therefore put together
        // again after it, not before.
        combo->SetSelection(drive, true);
        mCurrentFolder = cWQString(std::string(1, driveKey) + ":" + mFolderWithoutDrive.Std());
    } else {
        // A folder on no listed drive (a network path): the first drive's
        // root stands in.
        combo->SetSelection(0, true);
        // Item 0 is code, blank, "C:"; without the code and the blank, and with a backslash added,
        // it becomes "C:\".
        cWQString item;
        combo->GetItemText(0, item);
        cWQString root = item.Mid(1, static_cast<uint32_t>(-1));
        root.TrimLeft();
        root.AppendCString("\\");
        mCurrentFolder = root;
    }
    combo->Release();
    LoadFolderEntries(window);
    return true;
}

// Rebuilds the folder levels under the current drive's item and selects the deepest. The drive
// items stay; they are told from levels by their first character, which is a blank for levels
// only.
void cConverterController::FillLocationCombo(cKXWinComboBoxInterface* combo)
{
    cWQString item;
    int32_t count = 0;
    while (combo->GetItemText(count, item))
        ++count;
    // Going from the last item down, a removal shifts only items already visited, so no index
    // still to come changes.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (combo->GetItemText(i, item) && item.Length() != 0 && item.Std()[0] == ' ')
            combo->RemoveItemAt(i);
    }
    const char key = mCurrentFolder.Length() != 0 ? mCurrentFolder.Std()[0] : '\0';
    const int32_t drive = FindDriveItem(combo, key);
    // On no listed drive the old levels are gone, no new ones are added and the selection is left
    // alone.
    if (drive < 0)
        return;
    cWQPath path(mCurrentFolder);
    std::string levels = path.GetDirectory().Std();
    if (!levels.empty() && (levels[0] == '\\' || levels[0] == '/'))
        levels.erase(0, 1);
    // Each level goes right below the one before. With the drive at item 1, "Games\Town\" puts
    // Games at 2 with 5 blanks and Town at 3 with 10, and item 3 ends up selected.
    int32_t last = drive;
    std::string indent;
    size_t start = 0;
    while (start < levels.size()) {
        size_t end = WQFindPathSeparator(levels, start);
        if (end == std::string::npos)
            end = levels.size();
        // An empty piece, as between doubled separators, makes no level and adds no indent.
        if (end > start) {
            indent += kLevelIndent;
            combo->InsertString(cWQString(indent + CodedText(kEntryKindFolder, levels.substr(start, end - start))),
                                ++last);
        }
        start = end + 1;
    }
    combo->SetSelection(last, true);
}

// Adds one row to the list box and to mEntries, mWholeNames and mEntryHosts. The four must stay
// equally long, since a row number from the list box is used as index into the others. The insert
// position is the size of mEntries before the entry is appended, so the list box comes first.
void cConverterController::AddListEntry(cKXWinListBoxInterface* list, uint8_t code, const cWQString& name,
                                        cKXFont* font, bool wholeName, const std::string& hostName)
{
    cWQString fitted(name);
    // The parent row passes no font and is not fitted. The shortened text goes to the list box
    // alone; paths are built from the full name in mEntries.
    if (font != nullptr)
        FitTextToWidth(fitted, kListNameWidth, font);
    list->InsertString(cWQString(CodedText(code, fitted.Std())), static_cast<int32_t>(mEntries.size()));
    mEntries.emplace_back(CodedText(code, name.Std()));
    mWholeNames.push_back(wholeName);
    mEntryHosts.push_back(hostName);
}

bool cConverterController::IsWholeNameAt(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < mWholeNames.size() && mWholeNames[static_cast<size_t>(index)];
}

// An empty answer, also given for an index out of range, makes OpenListEntry unbind the path
// instead of binding it.
std::string cConverterController::HostOfEntryAt(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < mEntryHosts.size() ? mEntryHosts[static_cast<size_t>(index)]
                                                                          : std::string();
}

// Lists mCurrentFolder afresh: combo levels, then parent, sub-folders and building files. Callers
// set mCurrentFolder first. It returns false, with the old rows kept, when a listing is already
// running, a control is missing or the directory object cannot be allocated.
bool cConverterController::LoadFolderEntries(cKXWin* window)
{
    if (mListingBusy)
        return false;
    mListingBusy = 1;
    cKXCounted<cKXWinComboBoxInterface> combo =
        QueryChildFace<cKXWinComboBoxInterface>(window, kLocationComboID, kKXIIDWinComboBox);
    cKXCounted<cKXWinListBoxInterface> list =
        QueryChildFace<cKXWinListBoxInterface>(window, kBuildingListID, kKXIIDWinListBox);
    // Each early return from here on has to reset mListingBusy, or every later listing would be
    // refused.
    if (!combo || !list) {
        mListingBusy = 0;
        return false;
    }
    cKXWinStyle* style = KXGetWinStyle();
    cKXFont* font = style != nullptr ? style->GetFont(kListFontId) : nullptr;
    mLastSubfolder = cWQString();
    mFolderListing = new (std::nothrow) cWQDirectory(mCurrentFolder, true, false, false);
    if (mFolderListing == nullptr) {
        mListingBusy = 0;
        return false;
    }

    // Selecting the combo item notifies at once; the handler it reaches
    // finds this listing busy.
    FillLocationCombo(combo.Get());

    // The rows and their three parallel records are emptied together. The cursor is reset as well,
    // because clearing invalidates an iterator into mEntries.
    list->Clear();
    mEntries.clear();
    mWholeNames.clear();
    mEntryHosts.clear();
    mEntryCursor = mEntries.end();
    mFolderListing->SetPattern(cWQString("*.*"), true);
    cWQStringList folders;
    mFolderListing->GetSubdirectories(folders, 0);
    cWQDirectory::Sort(folders);
    // A drive's root has the directory "\", one character long, and gets no parent row; "\Games\"
    // does.
    if (cWQPath(mCurrentFolder).GetDirectory().Length() > 1)
        AddListEntry(list.Get(), kEntryKindParent, cWQString(), nullptr);
    for (const cWQString& folder : folders)
        AddListEntry(list.Get(), kEntryKindFolder, folder, font);

    // The row number the first building will get. With a parent row and three sub-folders it is 4,
    // and row 4 is selected at the end if a building was added; otherwise row 0 is.
    const int32_t firstFile = static_cast<int32_t>(mEntries.size());
    mFolderListing->SetPattern(cWQString(kBuildingPattern), true);
    cWQStringList files;
    std::vector<std::string> hosts;
    if (mFolderListing->GetCount() != 0)
        ListSortedFiles(*mFolderListing, &files, &hosts);
    const cListedNameClashes clashes(files);
    for (size_t i = 0; i < files.size(); ++i) {
        const cWQString& file = files[i];
        const cWQPath path(file);
        // Mid(1) drops the leading dot, since the extensions in mFileKinds are kept without one.
        cWQString extension = path.GetExtension().Mid(1, static_cast<uint32_t>(-1));
        // Names the pattern lets through with an extension of no kind
        // (short-name matches) are left out.
        const uint32_t code = KindOfExtension(extension);
        if (code == 0)
            continue;
        // Where KeepsWholeName says so, the row keeps the file name with its extension. Other rows
        // keep the bare name, and OpenListEntry adds the extension of the row's kind.
        const bool whole = clashes.KeepsWholeName(file);
        AddListEntry(list.Get(), static_cast<uint8_t>(code), whole ? file : path.GetName(), font, whole, hosts[i]);
    }
    list->SetSelection(static_cast<int32_t>(mEntries.size()) > firstFile ? firstFile : 0, true);

    delete mFolderListing;
    mFolderListing = nullptr;
    mListingBusy = 0;
    return true;
}

// Turns the selected combo item into a folder path, lists it and checks the typed file name
// against the new folder. The guard stops a selection made during the listing from starting this
// again; OpenListEntry sets the same guard for its own listings.
bool cConverterController::OnComboSelect(cKXWin* window)
{
    if (mComboSelectGuard)
        return false;
    mComboSelectGuard = 1;
    cKXCounted<cKXWinComboBoxInterface> combo =
        QueryChildFace<cKXWinComboBoxInterface>(window, kLocationComboID, kKXIIDWinComboBox);
    if (!combo) {
        mComboSelectGuard = 0;
        return false;
    }
    std::string path;
    cWQString item;
    // Climbs from the selected item and puts each name in front, ending with the first item that
    // is no folder, the drive. From Town the path grows as "Town", "Games\Town", "C:\Games\Town".
    for (int32_t i = combo->GetSelection(); i >= 0 && combo->GetItemText(i, item); --i) {
        uint8_t code = 0;
        cWQString name;
        SplitComboItem(item, &code, &name);
        path = path.empty() ? name.Std() : name.Std() + "\\" + path;
        if (code != kEntryKindFolder)
            break;
    }
    if (!path.empty()) {
        if (!WQEndsInPathSeparator(path))
            path.push_back('\\');
        mCurrentFolder = cWQString(path);
        LoadFolderEntries(window);
    }
    mComboSelectGuard = 0;
    // mBuildingPath is built from mCurrentFolder, so the typed name has to be evaluated again
    // after the folder has changed.
    OnTextChanged(window, kFileNameFieldID);
    return true;
}

// Opens the selected row, or the first when none is selected. A folder or parent row moves
// mCurrentFolder and lists it, then goes on with the row selected there; a building row is used
// directly. With writeName the row's name goes into the file name field, without it the field's
// text is taken instead.
bool cConverterController::OpenListEntry(cKXWin* window, bool writeName)
{
    mComboSelectGuard = 1;
    if (window == nullptr || window->FindChild(kBuildingListID) == nullptr) {
        mComboSelectGuard = 0;
        return false;
    }
    // A list that does not answer its interface has nothing selected.
    cKXCounted<cKXWinListBoxInterface> list =
        QueryChildFace<cKXWinListBoxInterface>(window, kBuildingListID, kKXIIDWinListBox);
    if (mEntries.empty()) {
        mComboSelectGuard = 0;
        return true;
    }
    const cWQString* selected = list ? EntryAt(list->GetSelection()) : nullptr;
    // A copy, because LoadFolderEntries below clears mEntries and would leave the pointer
    // dangling.
    const cWQString entry = selected != nullptr ? *selected : mEntries.front();
    bool wholeName = IsWholeNameAt(selected != nullptr ? list->GetSelection() : 0);
    std::string hostName = HostOfEntryAt(selected != nullptr ? list->GetSelection() : 0);

    if (window->FindChild(kFileNameFieldID) == nullptr) {
        mComboSelectGuard = 0;
        return false;
    }
    // A field that does not answer its interface reads as empty.
    cKXCounted<cKXWinTextFieldInterface> field =
        QueryChildFace<cKXWinTextFieldInterface>(window, kFileNameFieldID, kKXIIDWinTextField);
    cWQString name;
    if (field)
        field->GetText(name);

    uint8_t code = CodeOf(entry);
    cWQString rowName;  // the name of the building row opened
    // Run after a new listing: the code, whole-name mark, host name and name read earlier belong
    // to a row that is gone, so all are taken again from the row now selected.
    const auto takeSelected = [&] {
        const cWQString* now = list ? EntryAt(list->GetSelection()) : nullptr;
        code = now != nullptr ? CodeOf(*now) : 0;
        wholeName = now != nullptr && IsWholeNameAt(list->GetSelection());
        hostName = now != nullptr ? HostOfEntryAt(list->GetSelection()) : std::string();
        name = IsBuildingCode(code) ? now->Mid(2, static_cast<uint32_t>(-1)) : cWQString();
        rowName = name;
        // No building is chosen in a folder without one.
        if (!IsBuildingCode(code)) {
            mBuildingPath = cWQString();
            plat::UnbindPath(this);
        }
    };
    if (code == kEntryKindFolder) {
        cWQString folder = entry.Mid(1, static_cast<uint32_t>(-1));
        folder.TrimLeft();
        folder.AppendCString("\\");
        mLastSubfolder = folder;
        mFolderWithoutDrive.AppendCString("\\");
        mFolderWithoutDrive.AppendCString(folder.CStr());
        mCurrentFolder.AppendCString(folder.CStr());
        LoadFolderEntries(window);
        takeSelected();
    } else if (code == kEntryKindParent) {
        // "C:\Games\Town\" loses its last separator, is cut after the one before Town and becomes
        // "C:\Games\".
        std::string current = mCurrentFolder.Std();
        if (current.size() > 1) {
            // Up to the separator before the last name, by characters.
            current.pop_back();
            const size_t last = WQFindLastPathSeparator(current);
            current.resize(last == std::string::npos ? 0 : last + 1);
            if (!current.empty())
                mCurrentFolder = cWQString(current);
        }
        LoadFolderEntries(window);
        takeSelected();
    } else if (IsBuildingCode(code)) {
        name = entry.Mid(2, static_cast<uint32_t>(-1));
        rowName = name;
    }

    // Writing the field runs OnTextChanged, which sets mBuildingPath with the kEntryKindBuilding
    // extension. The code below sets the path again by the row's own kind, so it has to come
    // after.
    if (writeName) {
        if (field)
            field->SetTextString(name);
    } else {
        name = cWQString();
        if (field)
            field->GetText(name);
    }

    if (name.Length() != 0) {
        cWQString extension;
        const bool known = ExtensionOfKind(code, &extension);
        // A whole name is the file as spelled, with its own extension.
        const cWQString path(wholeName ? mCurrentFolder.Std() + name.Std()
                                       : mCurrentFolder.Std() + name.Std() + "." + extension.Std());
        // OnButtonClick compares mBuildingPath with this path and, when they are equal, leaves the
        // building suffix off.
        mWholeNamePath = wholeName && known ? path : cWQString();
        // The row's path opens the entry it was listed for, whatever the
        // folder holds by the time it is read.
        if (known && !hostName.empty() && name == rowName)
            plat::BindPath(this, path.View(), hostName);
        else
            plat::UnbindPath(this);
        // The path is bound or unbound above, before this first read of it. For an unknown kind
        // the read is skipped and Save is disabled.
        SetChildEnabled(window, kConverterSaveButtonID, known && GetConverterCore().ReadBuildingInfo(path));
        if (known) {
            mBuildingPath = path;
            if (mPreviewEnabled)
                ShowBuildingPreview(window);
        } else {
            ClearBuildingDetails(window);
            mBuildingPath = cWQString();
        }
    }
    mComboSelectGuard = 0;
    return true;
}

// A building row is opened at once, with its name written to the field. Folder and parent rows
// just clear the details; OnListActivate opens them.
bool cConverterController::OnListSelect(cKXWin* window)
{
    const cWQString* entry = SelectedEntry(window);
    if (entry == nullptr)
        return false;
    if (IsBuildingCode(CodeOf(*entry))) {
        OpenListEntry(window, true);
    } else {
        ClearBuildingDetails(window);
        // A folder in the list is no building: Save has nothing to save.
        mBuildingPath = cWQString();
        plat::UnbindPath(this);
    }
    return false;
}

bool cConverterController::OnListActivate(cKXWin* window, uint32_t)
{
    const cWQString* entry = SelectedEntry(window);
    if (entry == nullptr)
        return false;
    switch (CodeOf(*entry)) {
    case kEntryKindFolder:
    case kEntryKindParent:
    case kEntryKindDriveA:
    case kEntryKindDriveB:
    case kEntryKindDriveC:
        OpenListEntry(window, true);
        return false;
    case kEntryKindBuilding:
    case kEntryKindThirdBuilding:
    case kEntryKindBuildingSet:
        // OnButtonClick works on mBuildingPath, not on the row, so activating a building saves
        // what the selection has already set.
        return OnButtonClick(window, kConverterSaveButtonID);
    default:
        return false;
    }
}

// Lowers the caller's string in place, so "BLD" comes back as "bld"; the table's extensions have
// to be lower case to match. 0 means no kind.
uint32_t cConverterController::KindOfExtension(cWQString& extension)
{
    extension.MakeLower();
    for (const cFileKindEntry& row : mFileKinds) {
        if (row.extension == extension)
            return CodeOf(row.kindCode);
    }
    return 0;
}

// The first row of the kind wins when several share a code. On false, out is left untouched.
bool cConverterController::ExtensionOfKind(uint32_t code, cWQString* out)
{
    for (const cFileKindEntry& row : mFileKinds) {
        if (CodeOf(row.kindCode) == code && code != 0) {
            if (out != nullptr)
                *out = row.extension;
            return true;
        }
    }
    return false;
}
