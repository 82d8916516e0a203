/*
 * Writes the sample's interface texts into indexed string files and lets other code ask which
 * files and texts those are. One flat list holds every text with its group and instance, and a
 * second, short list says which groups go into which file. Writing goes file by file: the whole
 * text list is run through for each, and the rows of that file's groups become string records. The
 * two query functions at the end draw on the same two lists, so a row changed there reaches both
 * the written files and the answers.
 */
#include "tools/sample/string_tables.h"

#include <iterator>

#include "building/files/segment_record.h"
#include "resources/kinds/string_resource.h"
#include "resources/store/db_segment_indexed_file.h"
#include "tools/sample/files.h"
#include "tools/sample/game_files.h"
#include "tools/sample/indexed_files.h"

namespace sample {

namespace {

// The group half of a text's key, and the only link between a row of kStrings and a row of
// kStringTables. The five values must stay different from each other, or texts of one group would
// land in another's file as well.
constexpr uint32_t kDialogStrings = 0x63DE4715;
constexpr uint32_t kQueryStrings = 0x82E0074C;
constexpr uint32_t kAppStrings = 0x9A0884AD;
constexpr uint32_t kButtonStrings = 0x209E6378;
constexpr uint32_t kNoticeStrings = 0x041F2625;

// The rows are ordered by where a text is used, not by file, so neighbours may go to different
// files. An instance need only be unique within its group: 0xB4 is "Zoom in" among the dialog
// strings and "OK" among the button strings. Two rows with the same group and instance would ask
// for the same key twice in one file. The %s in a text is stored as it stands; nothing here fills
// it in.
const SampleGameString kStrings[] = {
    {kDialogStrings, 0x17, "Pick a building, name the landmark and save it."},
    {kDialogStrings, 0x18, "Landmarks go into the game's Plugin folder."},
    {kDialogStrings, 0x1CC, "Location:"},
    {kDialogStrings, 0x1CD, "File name:"},
    {kDialogStrings, 0x1D0, "Landmark name:"},
    {kDialogStrings, 0x25C, "Exit"},
    {kDialogStrings, 0x2BC, "Save"},
    {kDialogStrings, 0x2CC, "The file name %s holds a character that file names cannot hold."},
    {kDialogStrings, 0x2CE, "The folder for %s does not exist."},
    // The construct editor: the start screen's buttons,
    {kDialogStrings, 0x28, "New building"},
    {kDialogStrings, 0x29, "Open a building"},
    {kDialogStrings, 0x2C, "Exit"},
    // the new-building dialog,
    {kDialogStrings, 0x1A8, "New building"},
    {kDialogStrings, 0x1E0, "How large a lot shall the building have?"},
    {kDialogStrings, 0x190, "Small: 8 x 8, 28 levels high"},
    {kDialogStrings, 0x191, "Medium: 16 x 16, 64 levels high"},
    {kDialogStrings, 0x192, "Large: 24 x 24, 108 levels high"},
    {kDialogStrings, 0x193, "Huge: 32 x 32, 144 levels high"},
    {kAppStrings, 9, "Wide: 40 x 40, 80 levels high"},
    // the file chooser's titles, labels and messages,
    {kAppStrings, 0x31, "Open a building"},
    {kDialogStrings, 0x1A5, "Save the building"},
    {kDialogStrings, 0x1A6, "Open a building set"},
    {kDialogStrings, 0x1A7, "Save the building set"},
    {kDialogStrings, 0x1AB, "Choose a building set"},
    {kDialogStrings, 0x1AC, "Save the set list"},
    {kDialogStrings, 0x1CF, "Author:"},
    {kDialogStrings, 0x1D7, "Category:"},
    {kDialogStrings, 0x1D6, "Notes:"},
    {kDialogStrings, 0x1F6, "Choose the building set to work on."},
    {kDialogStrings, 0x1F7, "The set list names the buildings of a set."},
    {kDialogStrings, 0x2BD, "A file of that name is there already. Replace it?"},
    {kDialogStrings, 0x2CB, "The file cannot be written."},
    {kDialogStrings, 0x208, "Houses"},
    {kDialogStrings, 0x209, "Flats"},
    {kDialogStrings, 0x20A, "Shops"},
    {kDialogStrings, 0x20B, "Offices"},
    {kDialogStrings, 0x20C, "Workshops"},
    {kDialogStrings, 0x20D, "Factories"},
    {kDialogStrings, 0x20E, "Farms"},
    {kDialogStrings, 0x20F, "Town hall and courts"},
    {kDialogStrings, 0x210, "Schools"},
    {kDialogStrings, 0x211, "Hospitals"},
    {kDialogStrings, 0x212, "Police and fire"},
    {kDialogStrings, 0x213, "Parks and gardens"},
    {kDialogStrings, 0x214, "Sports"},
    {kDialogStrings, 0x215, "Culture"},
    {kDialogStrings, 0x216, "Transport"},
    {kDialogStrings, 0x217, "Other buildings"},
    // the question before a building with changes is put away,
    {kDialogStrings, 0x25A, "Unsaved changes"},
    {kDialogStrings, 0x25B, "The building has changes that are not saved. Save them first?"},
    // the centred screen's entries,
    {kDialogStrings, 0x320, "Blocks"},
    {kDialogStrings, 0x334, "Stack shapes level by level."},
    {kDialogStrings, 0x323, "Layers"},
    {kDialogStrings, 0x337, "Copy a level, paste it higher."},
    {kDialogStrings, 0x325, "Undo"},
    {kDialogStrings, 0x339, "Take steps back and redo them."},
    {kDialogStrings, 0x321, "Paints"},
    {kDialogStrings, 0x335, "Walls and roofs get their textures."},
    {kDialogStrings, 0x322, "Details"},
    {kDialogStrings, 0x336, "Windows, doors and trims on the faces."},
    {kDialogStrings, 0x324, "Turn and zoom"},
    {kDialogStrings, 0x338, "See the building from all four sides."},
    {kDialogStrings, 0x326, "Landmarks"},
    {kDialogStrings, 0x33A, "A saved building becomes a landmark of the game."},
    // the tab panel's tips: the tabs,
    {kDialogStrings, 0x78, "Blocks"},
    {kDialogStrings, 0x79, "Paints"},
    {kAppStrings, 0x34, "Details"},
    {kAppStrings, 0x04, "Props"},
    {kDialogStrings, 0x7B, "File"},
    // their tools,
    {kDialogStrings, 0x8C, "Place single blocks"},
    {kDialogStrings, 0x8D, "Place a line of blocks"},
    {kDialogStrings, 0x8E, "Place a box of blocks"},
    {kDialogStrings, 0x8F, "Fill the faces with the paint"},
    {kDialogStrings, 0x90, "Paint one face"},
    {kAppStrings, 0x35, "Put the detail on a face"},
    {kAppStrings, 0x06, "Put the prop on the faces"},
    {kAppStrings, 0x07, "Make a landmark of the building"},
    {kDialogStrings, 0x92, "Save"},
    {kDialogStrings, 0x93, "Save as"},
    {kDialogStrings, 0x94, "Open a building"},
    {kDialogStrings, 0x95, "New building"},
    {kDialogStrings, 0x96, "Close the editor"},
    {kAppStrings, 0x05, "The game's menu"},
    {kDialogStrings, 0xA0, "Erase"},
    {kDialogStrings, 0xA1, "Pick"},
    {kDialogStrings, 0xA2, "Undo"},
    {kDialogStrings, 0xA3, "Redo"},
    // the question before a landmark is made of a changed building,
    {kAppStrings, 0x24, "Make a landmark"},
    {kAppStrings, 0x36, "The building has changes that are not saved. Save it before it becomes a landmark?"},
    // the preview page's buttons,
    {kDialogStrings, 0xB4, "Zoom in"},
    {kDialogStrings, 0xB5, "Zoom out"},
    {kDialogStrings, 0xB6, "Turn left"},
    {kDialogStrings, 0xB7, "Turn right"},
    // the captions of the pages' lists,
    {kDialogStrings, 0x17C, "Walls"},
    {kDialogStrings, 0x17D, "Roofs"},
    {kDialogStrings, 0x17E, "Ground"},
    {kAppStrings, 0x32, "Colours"},
    {kDialogStrings, 0x180, "My paints"},
    {kDialogStrings, 0x186, "Traditional"},
    {kDialogStrings, 0x187, "Contemporary"},
    {kDialogStrings, 0x189, "My details"},
    {kAppStrings, 0x26, "Architecture"},
    {kAppStrings, 0x27, "Building decoration"},
    {kAppStrings, 0x28, "Plaza and street"},
    {kAppStrings, 0x29, "Yard objects"},
    {kAppStrings, 0x2A, "Flora"},
    {kAppStrings, 0x2F, "Industrial"},
    {kAppStrings, 0x2B, "Rooftops"},
    {kAppStrings, 0x2C, "Vehicles"},
    {kAppStrings, 0x2D, "My props"},
    // the editor's name and the start screen's corner.
    {kAppStrings, 0x30, "Domivex Building Editor"},
    {kNoticeStrings, 0x197, "Pictures and texts of the sample installation"},
    {kQueryStrings, 0x132, "Description:"},
    {kAppStrings, 0x37, "Lot size:"},
    {kButtonStrings, 0xC0, "Yes"},
    {kButtonStrings, 0xC2, "No"},
    {kButtonStrings, 0xB4, "OK"},
    {kButtonStrings, 0xB6, "Cancel"},
    {kButtonStrings, 0x114, "Abort"},
    {kButtonStrings, 0x118, "Ignore"},
    {kButtonStrings, 0x116, "Retry"},
    {kButtonStrings, 0x646, "..."},
};

// One file to write and the one or two groups that fill it. The 0 for "none" works because no row
// of kStrings has group 0, so it matches nothing; a text with that group would be drawn into each
// file that has no second group.
struct StringTablePlan {
    const char* file;     // in the English text folder
    uint32_t group;       // the group it holds; 0 for none
    uint32_t otherGroup;  // a second one; 0 for none
};
// Each of the five groups is named exactly once. A group left out here would have its texts
// skipped without an error, and one named twice would be written and counted twice. The app file
// is the one with two groups: 22 app strings and one notice string make its 23 records.
const StringTablePlan kStringTables[] = {
    {"DVXStringsMain.ixf", kDialogStrings, 0},
    {"QuobeStringsMain.ixf", kButtonStrings, 0},
    {"ORBStringsApp.IXF", kAppStrings, kNoticeStrings},
    {"ORBStringsQuery.IXF", kQueryStrings, 0},
};

}  // namespace

// Adds to the counts in n without resetting them, so a caller who wants totals for this step alone
// must start from zero. The first file that fails ends the work; files written before it are not
// removed here, and n keeps what was counted up to then.
bool WriteStringTables(const std::filesystem::path& root, SampleGameFileCounts& n, std::string* error)
{
    for (const StringTablePlan& table : kStringTables) {
        // The callback holds table and n by reference, so it has to run before this call returns.
        // It puts no message in error itself; its false only reports that a record failed.
        const bool ok = WriteIndexedFile(root / kTextFolder / table.file, error, [&](cKXDBSegmentIndexedFile* file) {
            for (const SampleGameString& s : kStrings) {
                // For the query file, for example, group is kQueryStrings and otherGroup 0, so
                // just the "Description:" row gets past this test.
                if (s.group != table.group && s.group != table.otherGroup)
                    continue;
                // The record's key is type, group and instance, the type being the same for every
                // text.
                cSegmentRecord record(file, cKXResKey{kKXResTypeString, s.group, s.instance},
                                      cSegmentRecord::Mode::kCreate);
                // The order matters: the record is tested before it is used through the arrow, and
                // the text is written before the commit. The first step to fail skips the rest and
                // gives up the whole file.
                if (!record || !record->WriteString(cWQString(s.text)) || !record.Commit())
                    return false;
                // Counted only after the commit, so a text that failed is not included.
                ++n.strings;
            }
            return true;
        });
        if (!ok)
            return false;
        ++n.stringTables;
    }
    return true;
}

}  // namespace sample

using namespace sample;

// The paths start at kTextFolder, without the root that WriteStringTables puts before it. Folder
// and name are joined as plain text, so the separator between them can only come from kTextFolder
// itself.
const std::vector<std::string>& SampleStringTablePaths()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static const std::vector<std::string> paths = Paths<StringTablePlan>(
        kStringTables, [](const StringTablePlan& t) { return std::string(kTextFolder) + t.file; });
    return paths;
}

// Gives the rows of kStrings in their order there, whichever file they go to.
const std::vector<SampleGameString>& SampleGameStrings()
{
    static const std::vector<SampleGameString> strings(std::begin(kStrings), std::end(kStrings));
    return strings;
}
