// The chooser's location combo box, file list and preview: walking drives
// and folders, entries coded by a leading kind code, and the chosen file's
// summary.

#include <cctype>
#include <new>
#include <string>

#include "app/editor/building_chooser.h"
#include "app/editor/construct_messages.h"
#include "app/editor/screen_handler.h"
#include "app/game_folder.h"
#include "app/listed_names.h"
#include "building/files/building_info.h"
#include "building/conversion/conversion_component.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/dir_manager.h"
#include "foundation/files/directory.h"
#include "foundation/files/path.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "platform/fs/file_system.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/text_fit.h"
#include "windows/core/win.h"
#include "windows/controls/win_combo_box.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_list_box.h"
#include "windows/core/win_style.h"
#include "windows/text_edit/win_text_edit.h"
#include "windows/controls/win_text_field.h"

namespace {

// Style font index for the file list's names. LoadFolderEntries measures with it, so it has to be
// the font the list draws with for the fitting to hold.
constexpr uint32_t kListFont = 17;
// Width that names shown in the file list are fitted to. The full name stays in entries, so
// shortening never reaches a path.
constexpr int32_t kListTextWidth = 168;
// Added once per folder depth in the combo box. The leading blank also marks an item as a folder
// level: LoadFolderEntries removes items by it and FindDriveItem skips them.
constexpr const char* kLevelIndent = "     ";

// Rows whose name goes into the file name field and which count as OK when activated.
bool IsFileCode(char code)
{
    return code == kEntryBuilding || code == kEntryQvs || code == kEntryBuildingSet;
}

// Rows that are walked into rather than chosen. The file list gets folder and parent rows; the
// drive codes belong to combo items.
bool IsFolderCode(char code)
{
    return code == kEntryFolder || code == kEntryParent || code == kEntryFixedDrive ||
           code == kEntryRemovableDrive || code == kEntryCdromDrive;
}

// Answers '\0' for an empty text. No kind code has that value, so an empty entry is neither file
// nor folder. Serves for drive letters too.
char FirstChar(const cWQString& text)
{
    return text.Length() != 0 ? text.Std()[0] : '\0';
}

// The code is an item's first non-blank character; the name the rest with
// its leading blanks removed.
void SplitItem(const cWQString& item, char* code, cWQString* name)
{
    const std::string& text = item.Std();
    // Searches for the blank alone, not for white space in general: kEntryParent is 12, the form
    // feed, which a white space test would skip.
    const size_t at = text.find_first_not_of(' ');
    *code = at != std::string::npos ? text[at] : '\0';
    // When the code is the last character, at + 1 equals the length, which substr accepts and
    // answers with an empty name.
    cWQString rest(at != std::string::npos ? text.substr(at + 1) : std::string());
    rest.TrimLeft();
    *name = rest;
}

// Builds code, one blank, name, so the name starts at index 2. OpenListEntry cuts entries at that
// index, so the layout must change in both places.
cWQString WithCode(char code, const std::string& name)
{
    std::string text(1, code);
    text += ' ';
    text += name;
    return cWQString(text);
}

cWQString FullPathOf(const cWQString& folder)
{
    cWQPath path(folder);
    path.MakeFullPath();
    return path.GetFullPath();
}

// An empty text counts as no folder, which lets callers pass on a folder they could not find out.
bool FolderExists(const cWQString& folder)
{
    return folder.Length() != 0 && cWQPath(folder).Exists();
}

// A kind that is neither a building kind nor kSaveQvsChooserKind ends up with the building set
// pattern.
const char* KindPattern(uint32_t kind)
{
    if (IsBuildingChooserKind(kind))
        return "*.bld";
    return kind == kSaveQvsChooserKind ? "*.qvs" : "*.bst";
}

// Only two start folders exist: a kind that fails the building test starts in BuildingSets,
// whatever its file pattern.
const char* KindDefaultFolder(uint32_t kind)
{
    return IsBuildingChooserKind(kind) ? "Buildings" : "BuildingSets";
}

// The drive item whose letter is key's, ignoring case; -1 without one.
int32_t FindDriveItem(cKXWinComboBoxInterface* combo, char key)
{
    cWQString item;
    // GetItemText failing past the last item ends the loop.
    for (int32_t i = 0; combo->GetItemText(i, item); ++i) {
        // Folder levels are skipped, or a folder such as "Data" would be taken for drive D.
        if (item.Length() == 0 || item.Std()[0] == ' ')
            continue;
        char code = 0;
        cWQString name;
        SplitItem(item, &code, &name);
        // The casts are needed because tolower is undefined for negative char values.
        if (name.Length() != 0 &&
            std::tolower(static_cast<unsigned char>(name.Std()[0])) == std::tolower(static_cast<unsigned char>(key)))
            return i;
    }
    return -1;
}

}  // namespace

// Prefers the folder remembered for the kind, else builds one beside the module directory. Neither
// is checked for existence here; ScanBuildingFolder does that and has further fallbacks.
cWQString cBuildingFileChooser::StartFolder() const
{
    if (const cWQString* last = const_cast<cBuildingFileChooser*>(this)->LastFolderOfKind();
        last != nullptr && last->Length() != 0)
        return *last;
    cWQString folder;
    if (cWQDirManagerInterface* dirs = KXGetDirectoryManager()) {
        const char* module = dirs->GetModuleDirectory();
        if (module != nullptr && module[0] != '\0') {
            // The "..\" is appended directly, so the module directory has to end in a separator:
            // "C:\Game\Apps\" gives "C:\Game\Apps\..\Buildings\" before FullPathOf. Without a
            // module directory the folder stays a relative name.
            folder.AssignCString(module);
            folder.AppendCString("..\\");
        }
    }
    folder.AppendCString(KindDefaultFolder(dialogKind));
    folder.AppendCString("\\");
    return FullPathOf(folder);
}

// Settles the start folder, creates the location combo box with the drives and then fills both
// lists. The file list must already be a child of the window: LoadFolderEntries finds it by id and
// lists nothing without it, while the answer here is still true.
bool cBuildingFileChooser::ScanBuildingFolder(cKXWin* window, cKXFont* font)
{
    currentFolder = StartFolder();
    if (!FolderExists(currentFolder)) {
        cWQString data;
        if (cWQDirManagerInterface* dirs = KXGetDirectoryManager())
            if (const char* text = dirs->GetDataDirectory(); text != nullptr && text[0] != '\0')
                data = FullPathOf(cWQString(text));
        // A data folder that is not there is no place to start either.
        currentFolder = FolderExists(data) ? data : GetGameFolder();
    }
    // Splits the path into drive letter and rest: "C:\Game\Buildings\" gives 'C' and
    // "\Game\Buildings\". They are joined again once the letter is found among the drives.
    const char key = FirstChar(currentFolder);
    folderWithoutDrive = currentFolder.Length() > 2 ? currentFolder.Mid(2, 0xFFFFFFFF) : cWQString();

    auto* combo = static_cast<cKXWinComboBoxInterface*>(CreateChooserControl(kKXCLSIDWinComboBox, kKXIIDWinComboBox));
    if (combo == nullptr)
        return false;
    cKXWin* comboWindow = combo->GetWindow();
    combo->SetEditable(false);
    combo->SetFont(font);
    combo->SetHighlightColor(comboWindow->RGBToNative(0, 0, 255));
    comboWindow->SetID(kChooserLocationComboID);
    comboWindow->SetBackColor(255, 255, 255);
    comboWindow->SetArea(252, 40, 466, 59);

    cWQStringList drives;
    std::vector<uint32_t> kinds;
    WQGetDrives(drives, kinds);
    for (size_t i = 0; i < drives.size(); ++i) {
        // A drive without a matching kind counts as kWQDriveOther and, like every kind but
        // removable and CD-ROM, is shown with the fixed drive code.
        const uint32_t kind = i < kinds.size() ? kinds[i] : kWQDriveOther;
        const char code = kind == kWQDriveRemovable ? kEntryRemovableDrive
                          : kind == kWQDriveCdrom   ? kEntryCdromDrive
                                                    : kEntryFixedDrive;
        // Keeps two characters, such as "C:", since OnComboSelect uses the item's name as the
        // start of a path and adds the separators itself.
        combo->InsertString(WithCode(code, drives[i].Std().substr(0, 2)), static_cast<int32_t>(i));
    }
    // Until AddChild succeeds the control belongs to this method, so a failure has to shut it down
    // as well as drop the reference.
    if (!window->AddChild(comboWindow)) {
        comboWindow->Shutdown();
        combo->Release();
        return false;
    }

    const int32_t drive = FindDriveItem(combo, key);
    if (drive >= 0) {
        combo->SetSelection(drive, true);
        currentFolder = cWQString(std::string(1, key) + ":" + folderWithoutDrive.Std());
    } else {
        // A folder on no listed drive: that of the first drive's root.
        combo->SetSelection(0, true);
        cWQString item;
        char code = 0;
        cWQString name;
        if (combo->GetItemText(0, item))
            SplitItem(item, &code, &name);
        // The drive item holds just "C:", so the separator makes it the root folder "C:\".
        name.AppendCString("\\");
        currentFolder = name;
    }
    combo->Release();
    // Must come after AddChild, because the combo box is looked up again through the window.
    LoadFolderEntries(window);
    return true;
}

// Rebuilds the combo's folder levels and the file list from currentFolder, which must end in a
// separator. The list rows, entries, mWholeNames and mRowHosts run in parallel: row n means the
// same thing in each, so a row must be added to all four. Pointers from EntryAt are invalid
// afterwards.
bool cBuildingFileChooser::LoadFolderEntries(cKXWin* window)
{
    // A call arriving during a load is refused, so the row tables are not rebuilt halfway through.
    // Each exit below has to clear the flag, or later loads would be refused as well.
    if (listingBusy != 0)
        return false;
    listingBusy = 1;
    auto* combo = ChooserChildFace<cKXWinComboBoxInterface>(window, kChooserLocationComboID, kKXIIDWinComboBox);
    auto* list = ChooserChildFace<cKXWinListBoxInterface>(window, kChooserFileListID, kKXIIDWinListBox);
    if (combo == nullptr || list == nullptr) {
        if (combo != nullptr)
            combo->Release();
        if (list != nullptr)
            list->Release();
        listingBusy = 0;
        return false;
    }
    cKXWinStyle* style = KXGetWinStyle();
    cKXFont* font = style != nullptr ? style->GetFont(kListFont) : nullptr;
    lastSubfolder = cWQString();
    folderListing = new (std::nothrow) cWQDirectory(currentFolder, true, false, false);
    if (folderListing == nullptr) {
        combo->Release();
        list->Release();
        listingBusy = 0;
        return false;
    }

    // The combo's level items: the folders of the current path under its drive.
    for (int32_t i = 0;;) {
        cWQString item;
        if (!combo->GetItemText(i, item))
            break;
        // After a removal the next item moves into index i, so i advances only when the item is
        // kept.
        if (item.Length() != 0 && item.Std()[0] == ' ')
            combo->RemoveItemAt(i);
        else
            ++i;
    }
    cWQPath currentPath(currentFolder);
    const std::string directory = currentPath.GetDirectory().Std();
    const int32_t drive = FindDriveItem(combo, FirstChar(currentFolder));
    if (drive >= 0) {
        int32_t last = drive;
        std::string indent;
        // Starts past the leading separator of the directory, which would otherwise yield an empty
        // folder name.
        size_t start = directory.empty() ? 0 : 1;
        while (start < directory.size()) {
            // With the drive at item 2, "\Game\Buildings\" inserts "Game" at 3 with one indent and
            // "Buildings" at 4 with two. A last part without a closing separator is not added.
            const size_t end = WQFindPathSeparator(directory, start);
            if (end == std::string::npos)
                break;
            indent += kLevelIndent;
            const std::string name = directory.substr(start, end - start);
            combo->InsertString(cWQString(indent + WithCode(kEntryFolder, name).Std()), ++last);
            start = end + 1;
        }
        // Selects the deepest level, or the drive itself at a root, so the combo shows the current
        // folder.
        combo->SetSelection(last, true);
    }

    list->Clear();
    entries.clear();
    mWholeNames.clear();
    mRowHosts.clear();
    // Clearing the list invalidated the cursor's iterator; index -1 makes EntryAt start again from
    // the front.
    entryCursor = entries.end();
    mCursorIndex = -1;
    // The list box gets the name fitted to the width, while entries gets it in full, because paths
    // are built from entries.
    const auto addRow = [&](char code, const std::string& name, bool wholeName, const std::string& host) {
        cWQString shown(name);
        FitTextToWidth(shown, kListTextWidth, font);
        list->InsertString(WithCode(code, shown.Std()), list->GetCount());
        entries.push_back(WithCode(code, name));
        mWholeNames.push_back(wholeName);
        mRowHosts.push_back(host);
    };

    // Folders are read under the wide pattern; the pattern is narrowed to the kind's files further
    // down.
    folderListing->SetPattern(cWQString("*.*"), true);
    cWQStringList folders;
    folderListing->GetSubdirectories(folders, 0);
    cWQDirectory::Sort(folders);
    // At a drive's root the directory is just the separator, so no parent row is offered there.
    // The row has no name to fit but still needs its place in the parallel tables.
    if (directory.size() > 1) {
        list->InsertString(WithCode(kEntryParent, ""), list->GetCount());
        entries.push_back(WithCode(kEntryParent, ""));
        mWholeNames.push_back(false);
        mRowHosts.emplace_back();
    }
    for (const cWQString& folder : folders)
        addRow(kEntryFolder, folder.Std(), false, {});

    folderListing->SetPattern(cWQString(KindPattern(dialogKind)), true);
    int32_t firstFile = -1;
    if (folderListing->GetCount() != 0) {
        cWQStringList files;
        std::vector<std::string> hosts;
        ListSortedFiles(*folderListing, &files, &hosts);
        const cListedNameClashes clashes(files);
        for (size_t i = 0; i < files.size(); ++i) {
            const cWQString& file = files[i];
            cWQPath filePath(file);
            // Drops the dot, so ".bld" becomes "bld", the form in which the file-kind table stores
            // extensions.
            cWQString extension = filePath.GetExtension().Length() > 1 ? filePath.GetExtension().Mid(1, 0xFFFFFFFF)
                                                                        : cWQString();
            const char code = KindOfExtension(extension);
            // A name the pattern let through with a longer extension has no
            // kind: it is not offered.
            if (code == 0)
                continue;
            // Taken before the row is added, so the count is the index the row will get: after a
            // parent row and two folders the first file is row 3.
            if (firstFile < 0)
                firstFile = list->GetCount();
            // A name kept whole goes in with its extension, and the flag tells OpenListEntry not
            // to append another. Other names are listed without it.
            const bool whole = clashes.KeepsWholeName(file);
            addRow(code, whole ? file.Std() : filePath.GetName().Std(), whole, hosts[i]);
        }
    }
    // Without a file, row 0 is selected, which may be the parent row or a folder. Save kinds get
    // no selection here, so OpenListEntry finds no row after a folder change and a typed name can
    // stay.
    if (IsOpenChooserKind(dialogKind))
        list->SetSelection(firstFile >= 0 ? firstFile : 0, true);

    delete folderListing;
    folderListing = nullptr;
    combo->Release();
    list->Release();
    listingBusy = 0;
    return true;
}

// Turns the chosen combo item into a path and loads that folder.
bool cBuildingFileChooser::OnComboSelect(cKXWin* window)
{
    // The guard is shared with OpenListEntry. Both load folders, which changes the combo's
    // selection, and a selection message arriving meanwhile must not start another folder change.
    if (comboSelectGuard != 0)
        return false;
    comboSelectGuard = 1;
    auto* combo = ChooserChildFace<cKXWinComboBoxInterface>(window, kChooserLocationComboID, kKXIIDWinComboBox);
    if (combo == nullptr) {
        comboSelectGuard = 0;
        return false;
    }
    std::string path;
    // Walks up from the selected item to its drive, putting each name in front: "Buildings",
    // "Game\Buildings", "C:\Game\Buildings". This works because the levels stand in order directly
    // below their drive. Without a selection the path stays empty and no folder is loaded.
    for (int32_t i = combo->GetSelection(); i >= 0; --i) {
        cWQString item;
        if (!combo->GetItemText(i, item))
            break;
        char code = 0;
        cWQString name;
        SplitItem(item, &code, &name);
        path = path.empty() ? name.Std() : name.Std() + "\\" + path;
        if (code != kEntryFolder)
            break;
    }
    combo->Release();
    if (!path.empty()) {
        // currentFolder has to end in a separator, since file and subfolder names are appended to
        // it directly.
        if (!WQEndsInPathSeparator(path))
            path += '\\';
        currentFolder = cWQString(path);
        LoadFolderEntries(window);
    }
    comboSelectGuard = 0;
    // The folder changed under the name in the field, so the name is handled as if it had just
    // been edited. The guard is released first.
    OnTextChanged(window, kChooserFileNameFieldID);
    return true;
}

// Finds a row in a linked list, keeping a cursor so that reading rows in rising order does not
// restart each time. The pointer leads into entries and is valid only until the next
// LoadFolderEntries.
const cWQString* cBuildingFileChooser::EntryAt(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= entries.size())
        return nullptr;
    // Walk on from the cursor when it stands before the row, else restart.
    if (mCursorIndex < 0 || mCursorIndex > index || entryCursor == entries.end()) {
        entryCursor = entries.begin();
        mCursorIndex = 0;
    }
    // With the cursor on row 4, a request for row 6 takes two steps; one for row 2 has restarted
    // from the front above.
    while (mCursorIndex < index) {
        ++entryCursor;
        ++mCursorIndex;
    }
    return &*entryCursor;
}

// A list without a selection gives index -1, which EntryAt answers with null.
const cWQString* cBuildingFileChooser::SelectedEntry(cKXWin* window)
{
    auto* list = ChooserChildFace<cKXWinListBoxInterface>(window, kChooserFileListID, kKXIIDWinListBox);
    if (list == nullptr)
        return nullptr;
    const int32_t index = list->GetSelection();
    list->Release();
    return EntryAt(index);
}

// Selecting a file row takes over its name at once. A folder row does nothing until it is
// activated, so moving through the list does not change folders.
bool cBuildingFileChooser::OnListSelect(cKXWin* window)
{
    const cWQString* entry = SelectedEntry(window);
    if (entry != nullptr && IsFileCode(FirstChar(*entry)))
        OpenListEntry(window, true);
    return false;
}

// Works on the list's selected row; the index passed in is not used.
bool cBuildingFileChooser::OnListActivate(cKXWin* window, uint32_t)
{
    const cWQString* entry = SelectedEntry(window);
    if (entry == nullptr)
        return false;
    // The code is copied out because entry points into entries, which opening a folder clears.
    const char code = FirstChar(*entry);
    if (IsFolderCode(code)) {
        // Save kinds pass false, so the name the user typed survives the walk through folders.
        OpenListEntry(window, !IsSaveChooserKind(dialogKind));
        return false;
    }
    // Activating a file has the same effect as pressing OK, and its answer is passed on.
    if (IsFileCode(code))
        return OnButtonClick(window, kChooserOKButtonID);
    return false;
}

// Opens the selected row: a folder or parent row changes currentFolder and reloads, a file row
// supplies its name. Then buildingPath, the OK button, the path binding and the preview are
// brought into line. With setName the name goes into the field; without it the field's text is
// used instead.
bool cBuildingFileChooser::OpenListEntry(cKXWin* window, bool setName)
{
    // Also keeps a list selection made by LoadFolderEntries from entering here again while a
    // folder is being opened.
    if (comboSelectGuard != 0)
        return false;
    comboSelectGuard = 1;
    auto* list = ChooserChildFace<cKXWinListBoxInterface>(window, kChooserFileListID, kKXIIDWinListBox);
    auto* field = ChooserChildFace<cKXWinTextFieldInterface>(window, kChooserFileNameFieldID, kKXIIDWinTextField);
    if (list == nullptr || field == nullptr) {
        if (list != nullptr)
            list->Release();
        if (field != nullptr)
            field->Release();
        comboSelectGuard = 0;
        return false;
    }
    const cWQString* selected = EntryAt(list->GetSelection());
    // A copy, not the pointer: LoadFolderEntries below clears entries while the text is still
    // needed.
    const cWQString entry = selected != nullptr ? *selected : cWQString();
    const auto wholeNameAt = [this](int32_t row) {
        return row >= 0 && static_cast<size_t>(row) < mWholeNames.size() && mWholeNames[static_cast<size_t>(row)];
    };
    bool wholeName = selected != nullptr && wholeNameAt(list->GetSelection());
    const auto hostAt = [this](int32_t row) {
        return row >= 0 && static_cast<size_t>(row) < mRowHosts.size() ? mRowHosts[static_cast<size_t>(row)]
                                                                        : std::string();
    };
    std::string host = selected != nullptr ? hostAt(list->GetSelection()) : std::string();
    cWQString rowName;  // the name of the file row opened
    // The field's text is the starting name, and it remains in use when the selected row is
    // neither folder nor file.
    cWQString name;
    field->GetText(name);
    char code = FirstChar(entry);
    const auto fromThird = [](const cWQString& text) {
        return text.Length() > 2 ? text.Mid(2, 0xFFFFFFFF) : cWQString();
    };

    if (code == kEntryFolder || code == kEntryParent) {
        if (code == kEntryFolder) {
            // From the folder code, a blank and "Maps" this makes "Maps\", which turns "C:\Game\"
            // into "C:\Game\Maps\".
            cWQString folder(entry.Std().substr(1));
            folder.TrimLeft();
            folder.AppendCString("\\");
            lastSubfolder = folder;
            currentFolder.AppendCString(lastSubfolder.CStr());
        } else if (currentFolder.Length() > 1) {
            // "C:\Game\Maps\" loses its closing separator first, then everything after the last
            // one left, giving "C:\Game\". Without the first step the search would find the
            // closing separator and the folder would not change.
            std::string folder = currentFolder.Std();
            // Up to the separator before the last name, by characters.
            folder.pop_back();
            const size_t last = WQFindLastPathSeparator(folder);
            folder.resize(last == std::string::npos ? 0 : last + 1);
            currentFolder = cWQString(folder);
        }
        LoadFolderEntries(window);
        // The reload may have selected a file in the new folder, so name, code, whole-name flag
        // and host entry are read again from that row; the old values belong to the folder just
        // left.
        if (const cWQString* now = EntryAt(list->GetSelection())) {
            code = FirstChar(*now);
            name = IsFileCode(code) ? fromThird(*now) : cWQString();
            rowName = name;
            wholeName = wholeNameAt(list->GetSelection());
            host = IsFileCode(code) ? hostAt(list->GetSelection()) : std::string();
        } else {
            name = cWQString();
            host.clear();
        }
    } else if (IsFileCode(code)) {
        name = fromThird(entry);
        rowName = name;
    } else {
        host.clear();
    }

    // Reading the field again replaces the row's name with the typed one, so the comparison with
    // rowName below can tell whether the path still means the listed file.
    if (setName)
        field->SetTextString(name);
    else
        field->GetText(name);
    list->Release();
    field->Release();

    // OK is available exactly when there is a name.
    SetChildEnabled(window, kChooserOKButtonID, name.Length() != 0);
    // Cleared on each opening, so a whole-name path from an earlier row cannot apply to a
    // different name.
    mWholeNamePath = cWQString();
    if (name.Length() != 0) {
        buildingPath = currentFolder;
        // Typed names may carry blanks at either end. Names for the other kinds are used exactly
        // as they are.
        if (IsSaveChooserKind(dialogKind))
            name.Trim();
        buildingPath.AppendCString(name.CStr());
        cWQString extension;
        // A whole name is the file as spelled, with its own extension.
        if (wholeName && setName)
            mWholeNamePath = buildingPath;
        else if (ExtensionOfKind(code, extension)) {
            // With a table row pairing "bld" and code 18, the listed name "House" becomes
            // "House.bld". When no row has the code, the path stays without an extension.
            buildingPath.AppendCString(".");
            buildingPath.AppendCString(extension.CStr());
        }
        // The row's path opens the entry it was listed for, whatever the
        // folder holds by the time it is read.
        if (!host.empty() && name == rowName)
            plat::BindPath(this, buildingPath.View(), host);
        else
            plat::UnbindPath(this);
        if (dialogKind == kOpenBuildingChooserKind && previewEnabled == 1)
            ShowBuildingPreview(window);
    } else {
        // With no name there is no file to stand for, so a binding from an earlier row is dropped.
        plat::UnbindPath(this);
    }
    comboSelectGuard = 0;
    return true;
}

// Relies on the table holding lower case, because only the argument is converted. The first
// matching row wins.
char cBuildingFileChooser::KindOfExtension(cWQString& extension) const
{
    extension.MakeLower();
    for (const cFileKindEntry& row : fileKinds)
        if (row.extension == extension)
            return FirstChar(row.code);
    return 0;
}

// The reverse lookup. When several extensions share a code, the first row decides which one is
// appended; out is left alone when none matches.
bool cBuildingFileChooser::ExtensionOfKind(char code, cWQString& out) const
{
    for (const cFileKindEntry& row : fileKinds)
        if (FirstChar(row.code) == code) {
            out = row.extension;
            return true;
        }
    return false;
}

// Fills the picture, texts, category and lot size from the building at buildingPath. A control
// that is not in the window is skipped. When the read fails, the locals keep their empty values,
// so the previous building's details are replaced by blanks.
void cBuildingFileChooser::ShowBuildingPreview(cKXWin* window)
{
    // The path shown last is not read again, which saves the file access when the same row is
    // reported repeatedly.
    if (buildingPath == previewPath)
        return;
    cWQString name, first, third;
    uint32_t numberA = 0, numberB = 0, lotSize = 0;
    cKXBuffer* picture = nullptr;
    {
        // The inner block limits the wait cursor to the reading; it ends before the controls are
        // filled.
        cKXScopedCursor wait(kKXCursorWait);
        ReadBuildingSummary(buildingPath, &name, &first, &third, &numberA, &numberB, &picture, &lotSize);
    }
    if (auto* image = ChooserChildFace<cKXWinImageInterface>(window, kChooserPreviewImageID, kKXIIDWinImage)) {
        image->SetImage(picture);
        image->Release();
    }
    if (auto* field = ChooserChildFace<cKXWinTextFieldInterface>(window, kChooserInfoField1ID, kKXIIDWinTextField)) {
        field->SetTextString(first);
        field->Release();
    }
    if (auto* edit = ChooserChildFace<cKXWinTextEditInterface>(window, kChooserInfoField3ID, kKXIIDWinTextEdit)) {
        edit->SetTextString(third);
        edit->Release();
    }
    if (auto* field = ChooserChildFace<cKXWinTextFieldInterface>(window, kChooserCategoryFieldID, kKXIIDWinTextField)) {
        // The category is stored as a string number in the editor's group; 0 means none and leaves
        // the field empty.
        field->SetTextString(numberA != 0 ? LoadGameString(kEditorStringGroup, numberA) : cWQString());
        field->Release();
    }
    if (cKXWin* text = window->FindChild(kChooserLotSizeTextID)) {
        // No lot size without a summary: the text stays empty then.
        cWQString size;
        // Lots are shown as square: a size of 3 gives "3x3".
        if (lotSize != 0)
            size.Sprintf("%ux%u", lotSize, lotSize);
        text->SetCaption(size);
    }
    // Drops the reference handed over by ReadBuildingSummary, after the image control has been
    // given the picture.
    if (picture != nullptr)
        picture->Release();
    // Recorded after a failed read too, so that path is not tried again until another one has been
    // shown.
    previewPath = buildingPath;
}

// Reads a summary through the conversion component. On failure the preview is null and the other
// outputs are left untouched, so the caller has to initialise them. On success the caller must
// release the preview if it is not null.
void cBuildingFileChooser::ReadBuildingSummary(const cWQString& path, cWQString* name, cWQString* first,
                                               cWQString* third, uint32_t* numberA, uint32_t* numberB,
                                               cKXBuffer** preview, uint32_t* lotSize)
{
    // Cleared before the early returns, so the edited mark goes even when no summary can be read.
    textEdited = 0;
    *preview = nullptr;
    cConversionComponent* component = Component();
    if (component == nullptr)
        return;
    cBuildingInfo info;
    // Read into a local first, so the caller's pointer stays null unless the whole read succeeds.
    cKXBuffer* picture = nullptr;
    if (!component->ReadBuildingSummary(path.CStr(), &picture, info))
        return;
    *name = info.Text1();
    *first = info.Text2();
    *third = info.Text3();
    *numberA = info.GetNumberA();
    info.GetNumberB(numberB);
    *preview = picture;
    *lotSize = info.GetLotSize();
}
