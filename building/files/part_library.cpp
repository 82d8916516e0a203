// The part library: the seventeen folders of pictures scanned into the
// image library, the colour swatches, and the .met and .plt sheet files.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "building/model/image_library.h"
#include "graphics/display/display_system.h"
#include "platform/fs/file_system.h"

namespace {

// Sheet files are a few kilobytes; anything far larger is not one.
constexpr uint64_t kSheetFileLimit = 16u << 20;

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The size test comes first because the subtraction would wrap for a text shorter than the tail.
// The comparison is case-sensitive, so callers pass text that has been through Lower.
bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool IsFolder(const std::string& path)
{
    const uint32_t attributes = plat::GetFileAttributes(path.c_str());
    // The failure value is ruled out before the directory bit is read, so a path that cannot be
    // queried does not pass as a folder.
    return attributes != plat::kInvalidFileAttributes && (attributes & plat::kAttributeDirectory) != 0;
}

// The entries of a folder (its path ends with a separator), in the file
// layer's order.
std::vector<plat::FindData> ListFolder(const std::string& folder)
{
    std::vector<plat::FindData> entries;
    plat::FindData data;
    plat::FindHandle find = plat::FindFirstFile((folder + "*").c_str(), &data);
    if (find == nullptr)
        return entries;
    // FindFirstFile has already filled data with the first entry, so it is stored before the next
    // one is asked for.
    do
        entries.push_back(data);
    while (plat::FindNextFile(find, &data));
    plat::FindClose(find);
    return entries;
}

// The file name after the last separator, without its extension.
std::string BaseName(std::string_view path)
{
    // Both kinds of slash count. The dot is looked for only in the part after the slash, so a dot
    // in a folder name cuts nothing, and only the last one counts: "Flora\old.trees.met" gives
    // "old.trees".
    const size_t slash = path.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos)
        name = name.substr(0, dot);
    return std::string(name);
}

// The whole file, or false when it is missing, unreadable, empty or too large.
bool ReadTextFile(const cWQString& path, std::string* out)
{
    std::string host;
    if (!plat::MapPath(path.Std(), &host))
        return false;
    // Binary mode keeps the size found below equal to the bytes read, and it leaves carriage
    // returns in the text for the parsers to deal with.
    std::ifstream file(host, std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // tellg answers -1 on failure, so the signed test catches that together with the empty file
    // before the cast. The limit is 16 << 20, or 16,777,216 bytes, and a file of exactly that size
    // is still read.
    if (size <= 0 || static_cast<uint64_t>(size) > kSheetFileLimit)
        return false;
    file.seekg(0, std::ios::beg);
    out->resize(static_cast<size_t>(size));
    file.read(out->data(), size);
    // A short read is refused, though out has been resized by then, so its content counts only
    // when the answer is true.
    if (static_cast<std::streamoff>(file.gcount()) != size)
        return false;
    // The readers see the text up to its first zero byte, as a C string.
    const size_t zero = out->find('\0');
    // A file that begins with a zero byte still answers true, with an empty text.
    if (zero != std::string::npos)
        out->resize(zero);
    return true;
}

// Tokens split at any of the separators; a run of them counts as one.
std::vector<std::string_view> Tokenize(std::string_view text, std::string_view separators)
{
    // The tokens are views into text, which must outlive them. Empty fields are not kept: "3,,4"
    // split at commas gives two tokens, "3" and "4", so a caller that counts positions sees the
    // later ones move up.
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    while (true) {
        pos = text.find_first_not_of(separators, pos);
        if (pos == std::string_view::npos)
            break;
        size_t end = text.find_first_of(separators, pos);
        if (end == std::string_view::npos)
            end = text.size();
        tokens.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}

// A decimal number as C's atol reads it (leading blanks, sign, digits);
// anything else reads 0. Too many digits saturate rather than overflow.
int64_t ReadNumber(std::string_view token)
{
    // strtoll needs a terminated string and a view has no terminator, hence the copy. Reading
    // stops at the first character that does not fit, so "12x" gives 12.
    const std::string text(token);
    return std::strtoll(text.c_str(), nullptr, 10);
}

// A picture name: an optional carriage return stripped (files with CR LF
// lines leave it in the token), then the surrounding quotes where they are,
// lower-cased. Short tokens and LF-only files keep every real character.
std::string ReadPictureName(std::string_view token)
{
    // The carriage return has to go first, or the closing quote would not be the last character
    // and would stay: "Oak.tga" in quotes plus a carriage return becomes oak.tga. Emptiness is
    // tested again at each step because a token of one quote is used up by the second. The lower
    // case matches the names AddImageFile registers.
    if (!token.empty() && token.back() == '\r')
        token.remove_suffix(1);
    if (!token.empty() && token.front() == '"')
        token.remove_prefix(1);
    if (!token.empty() && token.back() == '"')
        token.remove_suffix(1);
    return Lower(token);
}

// A value outside 0 to limit becomes 0 and is not clamped: with a limit of 39, 39 stays 39 while
// 40 and -1 both give 0.
uint32_t InRange(int64_t value, int64_t limit) { return value >= 0 && value <= limit ? static_cast<uint32_t>(value) : 0; }

// LoadPartLibrary picks a row by its position, so row n must describe kind n. Each folder ends
// with a separator because ScanFolder appends file names to it directly.
struct KindFolder {
    uint32_t kind;
    const char* folder;
};

// Below the data folder.
constexpr KindFolder kKindFolders[kImageKindCount] = {
    {0, "Res\\DV\\Paints\\Ground\\"},
    {1, "Res\\DV\\Paints\\Roofs\\"},
    {2, "Res\\DV\\Paints\\Walls\\"},
    {3, "Res\\DV\\Paints\\Colors\\"},
    {4, "Res\\DV\\Details\\Contemporary\\"},
    {5, "Res\\DV\\Details\\Traditional\\"},
    {6, "DVCustom\\Paints\\"},
    {7, "DVCustom\\Details\\"},
    {8, "Res\\DV\\Props\\Architecture\\"},
    {9, "Res\\DV\\Props\\Building Decoration\\"},
    {10, "Res\\DV\\Props\\Plaza and Street\\"},
    {11, "Res\\DV\\Props\\Yard Objects\\"},
    {12, "Res\\DV\\Props\\Flora\\"},
    {13, "Res\\DV\\Props\\Industrial\\"},
    {14, "Res\\DV\\Props\\Rooftops\\"},
    {15, "Res\\DV\\Props\\Vehicles\\"},
    {16, "DVCustom\\Props\\"},
};

// The swatch colours, red, green, blue.
constexpr uint8_t kSwatchColours[220][3] = {
    {232, 220, 244}, {162, 161, 201}, {96, 150, 92},   {210, 225, 192}, {225, 168, 192}, {141, 153, 143},
    {246, 247, 248}, {236, 236, 166}, {244, 242, 254}, {214, 253, 120}, {156, 162, 194}, {112, 114, 150},
    {65, 111, 58},   {156, 173, 136}, {191, 135, 164}, {104, 117, 103}, {173, 173, 183}, {155, 157, 104},
    {152, 160, 178}, {148, 175, 70},  {87, 110, 148},  {67, 70, 103},   {28, 66, 19},    {98, 119, 76},
    {110, 95, 128},  {75, 88, 71},    {81, 82, 102},   {72, 75, 39},    {76, 91, 114},   {93, 107, 26},
    {252, 223, 217}, {243, 244, 248}, {253, 186, 197}, {133, 186, 226}, {148, 180, 107}, {248, 204, 56},
    {148, 176, 249}, {245, 188, 127}, {243, 222, 204}, {216, 161, 141}, {210, 157, 147}, {176, 177, 178},
    {183, 139, 163}, {97, 144, 185},  {96, 133, 74},   {191, 125, 38},  {103, 122, 181}, {214, 162, 129},
    {141, 131, 132}, {157, 121, 107}, {167, 91, 75},   {100, 100, 98},  {114, 93, 130},  {61, 103, 147},
    {38, 81, 38},    {135, 47, 21},   {61, 69, 117},   {179, 135, 131}, {40, 41, 60},    {96, 82, 73},
    {0, 0, 0},       {153, 101, 101}, {204, 135, 135}, {255, 168, 168}, {153, 50, 50},   {204, 67, 67},
    {255, 84, 84},   {153, 0, 0},     {204, 0, 0},     {255, 0, 0},     {17, 17, 17},    {153, 120, 101},
    {204, 161, 135}, {255, 201, 168}, {153, 89, 50},   {204, 119, 67},  {255, 151, 80},  {153, 57, 0},
    {204, 76, 0},    {255, 96, 0},    {34, 34, 34},    {153, 140, 101}, {204, 187, 135}, {255, 233, 168},
    {153, 127, 50},  {204, 170, 67},  {255, 212, 84},  {153, 115, 0},   {204, 153, 0},   {255, 191, 0},
    {51, 51, 51},    {146, 153, 101}, {195, 204, 135}, {244, 255, 168}, {140, 153, 50},  {187, 204, 67},
    {234, 255, 84},  {134, 153, 0},   {178, 204, 0},   {223, 255, 0},   {68, 68, 68},    {127, 153, 101},
    {169, 204, 135}, {212, 255, 168}, {102, 153, 50},  {136, 204, 67},  {170, 255, 84},  {76, 153, 0},
    {102, 204, 0},   {128, 255, 0},   {85, 85, 85},    {107, 153, 101}, {143, 204, 135}, {179, 255, 168},
    {63, 153, 50},   {84, 204, 67},   {106, 255, 84},  {19, 153, 0},    {26, 204, 0},    {32, 255, 0},
    {102, 102, 102}, {101, 153, 114}, {135, 204, 152}, {168, 255, 190}, {50, 153, 76},   {67, 204, 101},
    {84, 255, 127},  {0, 153, 38},    {0, 204, 51},    {0, 255, 64},    {119, 119, 119}, {101, 153, 133},
    {135, 204, 178}, {168, 255, 222}, {50, 153, 115},  {67, 204, 153},  {84, 255, 191},  {0, 153, 96},
    {0, 204, 128},   {0, 255, 159},   {136, 136, 136}, {101, 153, 153}, {135, 204, 204}, {168, 255, 255},
    {50, 153, 153},  {67, 204, 204},  {84, 255, 255},  {0, 153, 153},   {0, 204, 204},   {0, 255, 255},
    {153, 153, 153}, {101, 133, 153}, {135, 178, 204}, {168, 222, 255}, {50, 115, 153},  {67, 153, 204},
    {84, 191, 255},  {0, 96, 153},    {0, 128, 204},   {0, 159, 255},   {170, 170, 170}, {101, 114, 153},
    {135, 152, 204}, {168, 190, 255}, {50, 76, 153},   {67, 101, 204},  {84, 127, 255},  {0, 38, 153},
    {0, 51, 204},    {0, 64, 255},    {187, 187, 187}, {107, 101, 153}, {143, 135, 204}, {179, 168, 255},
    {63, 50, 153},   {84, 67, 204},   {106, 84, 255},  {19, 0, 153},    {26, 0, 204},    {32, 0, 255},
    {204, 204, 204}, {127, 101, 153}, {169, 135, 204}, {212, 168, 255}, {102, 50, 153},  {136, 67, 204},
    {170, 84, 255},  {76, 0, 153},    {102, 0, 204},   {128, 0, 255},   {221, 221, 221}, {146, 101, 153},
    {195, 135, 204}, {244, 168, 255}, {140, 50, 153},  {187, 67, 204},  {234, 84, 255},  {134, 0, 153},
    {178, 0, 204},   {223, 0, 255},   {238, 238, 238}, {153, 101, 140}, {204, 135, 187}, {255, 168, 233},
    {153, 50, 127},  {204, 67, 170},  {255, 84, 212},  {153, 0, 115},   {204, 0, 153},   {255, 0, 191},
    {255, 255, 255}, {153, 101, 120}, {204, 135, 161}, {255, 168, 201}, {153, 50, 89},   {204, 67, 119},
    {255, 84, 148},  {153, 0, 57},    {204, 0, 76},    {255, 0, 96},
};

}  // namespace

// Covers the folder itself and its direct subfolders, nothing deeper. Pictures are registered at
// once, while sheet files are only noted with their kind and path. They are read later because
// measuring a sheet looks its pictures up by name.
bool cImageLibrary::ScanFolder(uint32_t kind, const cWQString& folder)
{
    const std::string base = folder.Std();
    if (!IsFolder(base))
        return false;
    for (const plat::FindData& sub : ListFolder(base)) {
        if ((sub.attributes & plat::kAttributeDirectory) == 0 || sub.name == "..")
            continue;
        // The "." entry stands for the folder itself, so its own files are handled in the turn
        // where the listing gives that entry.
        const std::string prefix = sub.name == "." ? base : base + sub.name + "\\";
        std::vector<std::string> files;
        for (const plat::FindData& file : ListFolder(prefix))
            if ((file.attributes & plat::kAttributeDirectory) == 0)
                files.push_back(file.name);
        for (const std::string& name : files) {
            const std::string lower = Lower(name);
            if (EndsWith(lower, ".met"))
                mPropFiles.push_back({kind, cWQString(prefix + name)});
            else if (EndsWith(lower, ".plt"))
                mLayoutFiles.push_back({kind, cWQString(prefix + name)});
        }
        // Every file is offered here, sheet files too; AddImageFile turns away what is not a .bmp
        // or .tga, and its answer is not needed.
        for (const std::string& name : files)
            AddImageFile(kind, cWQString(prefix + name));
    }
    return true;
}

// The extension alone decides the flags, and other files answer false without touching the
// library. The image is named by its lower-cased file name with the extension, so "Flora\Oak.TGA"
// is found as "oak.tga", the form ReadPictureName produces. Only a path is passed on here, whereas
// the swatches hand over a finished picture and rectangles.
bool cImageLibrary::AddImageFile(uint32_t kind, const cWQString& path)
{
    const std::string lower = Lower(path.Std());
    uint32_t flags;
    if (EndsWith(lower, ".bmp"))
        flags = kImageFlagKeyed;
    else if (EndsWith(lower, ".tga"))
        flags = kImageFlagTarga;
    else
        return false;
    const size_t slash = lower.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? lower : lower.substr(slash + 1);
    return CreateImage(cWQString(name), kind, cWQString(lower), flags, nullptr, nullptr, nullptr);
}

// Makes one 16 by 16 picture of a single colour per table row. A row whose buffer cannot be
// created, set up or locked is skipped and the rest go on; without a display nothing is added.
void AddColourSwatches(cImageLibrary* library)
{
    cKXDisplayInterface* display = library->GetDisplay();
    if (display == nullptr)
        return;
    const cKXRect rect{0, 0, 14, 14};
    for (const auto& rgb : kSwatchColours) {
        cKXBuffer* picture = nullptr;
        if (!display->CreateBuffer(&picture) || picture == nullptr)
            continue;
        if (picture->Init(16, 16, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0) &&
            picture->Lock(kKXLockPixels)) {
            // Opaque alpha goes in the top byte, then red, green and blue: the first row, {232,
            // 220, 244}, becomes 0xFFE8DCF4.
            const uint32_t colour = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
            uint8_t* bits = static_cast<uint8_t*>(picture->GetBits());
            // Rows are stepped by the buffer's pitch in bytes, which may be more than the 64 bytes
            // that 16 pixels take.
            for (uint32_t y = 0; y < 16; ++y)
                std::fill_n(reinterpret_cast<uint32_t*>(bits + size_t{picture->GetPitch()} * y), 16, colour);
            // Unlocked before the library is given the picture, so the lock never outlasts the
            // writing.
            picture->Unlock(kKXLockPixels);
            cWQString name;
            name.Sprintf("color %d,%d,%d", rgb[0], rgb[1], rgb[2]);
            library->CreateImage(name, kImageKindSwatch, cWQString(), kImageFlagOpaque | kImageFlagTarga, picture,
                                 &rect, &rect);
        }
        // Gives up this function's own reference, whether or not the picture was filled and handed
        // on.
        picture->Release();
    }
}

// Reads records of seven tokens: column, row, layer, the entry's name and three picture names.
// Each record feeds two places, a cell in the sheet and a palette entry in the library. The
// position modulo 7 tells the fields apart, so line ends mean no more than commas do.
void ParsePropSheetFile(cImageLibrary* library, cSheet* sheet, const cWQString& path)
{
    std::string text;
    if (!ReadTextFile(path, &text))
        return;
    cPaletteEntry* entry = nullptr;
    cSheetCell cell;
    const std::vector<std::string_view> tokens = Tokenize(text, ",:\r\n");
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view token = tokens[i];
        switch (i % 7) {
        case 0:
            if (entry != nullptr)
                entry->Release();
            entry = new cPaletteEntry();
            // Holds the entry while its fields are gathered over seven turns of the loop.
            entry->AddRef();
            cell = cSheetCell();
            // The limits keep column and row within 0 to 39, so the narrowing to a byte for the
            // cell loses nothing.
            entry->mColumn = InRange(ReadNumber(token), 39);
            cell.column = static_cast<uint8_t>(entry->mColumn);
            break;
        case 1:
            entry->mRow = InRange(ReadNumber(token), 39);
            cell.row = static_cast<uint8_t>(entry->mRow);
            break;
        case 2:
            entry->mLayer = InRange(ReadNumber(token), 19);
            break;
        case 3:
            entry->mName = cWQString(ReadPictureName(token));
            cell.pictureName = entry->mName;
            // The cell is complete at the fourth token, so a record cut off after its name still
            // leaves a cell in the sheet.
            sheet->cells.push_back(cell);
            break;
        default:
            // Positions 4, 5 and 6 fill mPictureNames 0, 1 and 2.
            entry->mPictureNames[i % 7 - 4] = cWQString(ReadPictureName(token));
            if (i % 7 == 6) {
                library->AddPaletteEntry(entry);
                entry->Release();
                // Cleared so that the cleanup after the loop does not release the same entry
                // twice.
                entry = nullptr;
            }
            break;
        }
    }
    // A record the file cut short adds no palette entry.
    if (entry != nullptr)
        entry->Release();
    // Reached only when the file could be read; otherwise the early return leaves the sheet as it
    // came in.
    sheet->name = cWQString(BaseName(path.Std()));
}

void ParseLayoutSheetFile(cSheet* sheet, const cWQString& path)
{
    std::string text;
    if (!ReadTextFile(path, &text))
        return;
    // Carriage returns are not separators here, so in files with CR LF lines one stays at the end
    // of the third token until ReadPictureName strips it.
    const std::vector<std::string_view> tokens = Tokenize(text, ",=\n");
    // Records are three tokens: column, row and picture name. The i + 2 bound drops one or two
    // left over at the end.
    for (size_t i = 0; i + 2 < tokens.size(); i += 3) {
        cSheetCell cell;
        // Only the low byte is kept, so 300 becomes 44 and -1 becomes 255, where a prop sheet
        // would turn both into 0.
        cell.column = static_cast<uint8_t>(ReadNumber(tokens[i]) & 0xFF);
        cell.row = static_cast<uint8_t>(ReadNumber(tokens[i + 1]) & 0xFF);
        cell.pictureName = cWQString(ReadPictureName(tokens[i + 2]));
        sheet->cells.push_back(cell);
    }
    sheet->name = cWQString(BaseName(path.Std()));
}

// kind must be a valid index into mGroups, as it is not tested here. The list is sorted again
// after each addition, which moves sheets about, so pointers to them do not survive the call.
// Names compare with their case, "Zoo" before "apple", and equal names stay in the order they were
// added.
void cImageLibrary::AddSheet(uint32_t kind, cSheet sheet)
{
    std::vector<cSheet>& sheets = mGroups[kind].sheets;
    sheets.push_back(std::move(sheet));
    std::stable_sort(sheets.begin(), sheets.end(),
                     [](const cSheet& a, const cSheet& b) { return a.name.Std() < b.name.Std(); });
}

// The sheet grows to the furthest right and bottom edge of its cells, which lie on a grid of 16. A
// picture 40 wide and 30 high at column 3, row 2 needs 3 * 16 + 40 = 88 by 2 * 16 + 30 = 62. A
// picture that is not found, or whose opaque box has no width, counts as 16 by 16, so the pictures
// should be scanned before this runs.
void cImageLibrary::ReadPropSheet(uint32_t kind, const cWQString& path)
{
    cSheet sheet;
    ParsePropSheetFile(this, &sheet, path);
    for (const cSheetCell& cell : sheet.cells) {
        cImageEntry* entry = nullptr;
        int32_t w = 16, h = 16;
        if (FindImageByName(cell.pictureName, &entry) && entry->mOpaqueBox.right - entry->mOpaqueBox.left != 0) {
            w = entry->mOpaqueBox.right - entry->mOpaqueBox.left;
            h = entry->mOpaqueBox.bottom - entry->mOpaqueBox.top;
        }
        sheet.width = std::max(sheet.width, cell.column * 16 + w);
        sheet.height = std::max(sheet.height, cell.row * 16 + h);
    }
    AddSheet(kind, std::move(sheet));
}

// An unreadable file still adds a sheet, one without cells that measures 0 by 0.
void cImageLibrary::ReadLayoutSheet(uint32_t kind, const cWQString& path)
{
    cSheet sheet;
    ParseLayoutSheetFile(&sheet, path);
    MeasureLayoutSheet(sheet);
    AddSheet(kind, std::move(sheet));
}

// Reads a kind's layout sheets on first demand, then measures all its sheets again, so that sizes
// follow the pictures known by now. A kind out of range is ignored. A kind that already holds prop
// sheets is not empty, so its layout files are not read from here.
void cImageLibrary::MeasureSheet(uint32_t kind)
{
    if (kind >= mGroups.size())
        return;
    // The layout sheets are read by their first user, the tab pages.
    if (mGroups[kind].sheets.empty())
        ReadLayoutSheets(kind);
    for (cSheet& sheet : mGroups[kind].sheets)
        MeasureLayoutSheet(sheet);
}

void cImageLibrary::MeasureLayoutSheet(cSheet& sheet) const
{
    // Starting again from 0 lets the same sheet be measured repeatedly, and lets it shrink.
    sheet.width = 0;
    sheet.height = 0;
    for (const cSheetCell& cell : sheet.cells) {
        cImageEntry* entry = nullptr;
        int32_t w = 0, h = 0;
        if (FindImageByName(cell.pictureName, &entry)) {
            w = entry->mSwatchRect.right - entry->mSwatchRect.left;
            h = entry->mSwatchRect.bottom - entry->mSwatchRect.top;
        }
        // Width and height fall back to 16 separately, so a swatch rectangle of 0 by 30 counts as
        // 16 by 30. ReadPropSheet instead goes by the opaque box and tests its width alone.
        if (w == 0)
            w = 16;
        if (h == 0)
            h = 16;
        sheet.width = std::max(sheet.width, cell.column * 16 + w);
        sheet.height = std::max(sheet.height, cell.row * 16 + h);
    }
}

void cImageLibrary::ReadPropSheets(uint32_t kind)
{
    // By index: reading never adds files, but keep the walk safe regardless.
    for (size_t i = 0; i < mPropFiles.size(); ++i)
        if (mPropFiles[i].kind == kind)
            ReadPropSheet(kind, cWQString(mPropFiles[i].path));
}

// Nothing here marks a file as read, so a second call would add the same sheets again;
// MeasureSheet calls it only while the kind has none.
void cImageLibrary::ReadLayoutSheets(uint32_t kind)
{
    for (size_t i = 0; i < mLayoutFiles.size(); ++i)
        if (mLayoutFiles[i].kind == kind)
            ReadLayoutSheet(kind, cWQString(mLayoutFiles[i].path));
}

// Fills the library in a fixed order: paints, swatches, details, props, then the custom folders.
// dataFolder must end with a separator, since the folder names are appended directly. Layout files
// are only noted on the way and wait for MeasureSheet.
void LoadPartLibrary(cImageLibrary* library, const cWQString& dataFolder)
{
    // The answer of ScanFolder is dropped, so a folder that does not exist is passed over and
    // loading goes on.
    auto scan = [&](uint32_t kind) {
        library->ScanFolder(kind, cWQString(dataFolder.Std() + kKindFolders[kind].folder));
    };
    for (uint32_t kind : {0u, 1u, 2u, 3u})
        scan(kind);
    AddColourSwatches(library);
    scan(4);
    scan(5);
    for (uint32_t kind = 8; kind <= 15; ++kind) {
        scan(kind);
        // Read straight after the kind's own scan, because the sizes come from pictures already
        // registered. A sheet of kind 8 that names a picture found only under kind 12 counts it as
        // 16 by 16.
        library->ReadPropSheets(kind);
    }
    scan(6);
    scan(7);
    scan(16);
    // The custom prop sheets come last, when the pictures of every folder can be looked up.
    library->ReadPropSheets(16);
}
