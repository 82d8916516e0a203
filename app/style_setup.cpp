// The window style service and the cursor manager filled from the game's
// fonts, images, cursors and strings, by the current language.

#include <algorithm>
#include <new>
#include <vector>

#include "app/converter_app.h"
#include "app/game_folder.h"
#include "foundation/text/locale_mgr.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font.h"
#include "graphics/text/font_manager.h"
#include "graphics/buffers/pixel_format.h"
#include "resources/kinds/orb_buffer.h"
#include "resources/kinds/string_resource.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// A style colour as 8-bit channels; SetUpFonts converts it to the display's pixel value before
// storing it under id.
struct StyleColour {
    uint32_t id;
    uint8_t r, g, b;
};
constexpr StyleColour kStyleColours[] = {
    {0, 255, 0, 255},          {1, 218, 221, 255},          {2, 255, 255, 255},          {21, 255, 255, 255},
    {22, 26, 32, 107},         {25, 255, 255, 255},         {24, 160, 160, 160},         {0x62E56A2C, 124, 144, 255},
    {0x62E56A2D, 168, 180, 255}, {0x62E56A2B, 218, 221, 255}, {0x62E56A30, 108, 113, 185}, {0x62E56A31, 49, 54, 124},
    {0x62E56A32, 179, 182, 224}, {0x62E56A33, 125, 129, 189}, {0x62E56A2E, 49, 54, 124},   {0x62E56A2F, 125, 129, 181},
    {0x430743B8, 49, 54, 124}, {19, 127, 136, 255},         {20, 255, 242, 255},
};
constexpr uint32_t kStyleColourFont = 0x430743B8;

// Font files by language: Japanese, SimplifiedChinese, TraditionalChinese,
// Thai, Korean, and every other language.
constexpr uint32_t kDoubleByteLanguages[] = {15, 17, 18, 19, 20};
// kNoId ends a row's id list early: StoreFont stops at the first one, so an id placed after it
// would not be set.
enum FontRowEnd : uint32_t { kNoId = 0xFFFFFFFF };
// One font role: the file to load for each column that FontColumn answers, and up to three style
// ids that share the loaded font.
struct FontRow {
    const char* files[6];
    uint32_t ids[3];
};
// Rows are loaded from top to bottom. Id 11 stands in rows 0 and 5, so row 5's font is set for it
// last, and row 0's is the one left when row 5 does not load.
constexpr FontRow kFontRows[] = {
    {{"font12j.fon", "font16gh.fon", "font16b5.fon", "font20th.fon", "font12k.fon", "system9.fbf"}, {0, 11, kNoId}},
    {{"font12j.fon", "font16gh.fon", "font16b5.fon", "font20th.fon", "font12k.fon", "main10.fbf"}, {2, 1, 14}},
    {{"font16j.fon", "font16gh.fon", "font16b5.fon", "font20th.fon", "font16k.fon", "Serif17.fbf"}, {16, kNoId, kNoId}},
    {{"font12j.fon", "font16gh.fon", "font16b5.fon", "font20th.fon", "font12k.fon", "main9.fbf"}, {15, kNoId, kNoId}},
    {{"font12j.fon", "font16gh.fon", "font16b5.fon", "font20th.fon", "font12k.fon", "title9.fbf"}, {3, 12, kNoId}},
    {{"font16j.fon", "font16gh.fon", "font16b5.fon", "font20th.fon", "font16k.fon", "systemloadsave.fbf"},
     {17, 11, kNoId}},
    {{"font16j.fon", "font16gh.fon", "font16b5.fon", "font20th.fon", "font16k.fon", "title12.fbf"},
     {0xE2B14587, 13, kNoId}},
};
// These two are positions in kFontRows, as is the test for row 0 in SetUpFonts; inserting or
// moving a row means changing them too.
constexpr size_t kTitleRow = 6;
constexpr size_t kMain9Row = 3;
constexpr const char* kDoubleByteExtraFile = "systemloadsave.fbf";
constexpr uint32_t kDoubleByteExtraId = 1001;
constexpr uint32_t kHeadlineFontId = 1020;

constexpr uint32_t kStyleImageGroup = 0x82B9B75B;
// The colour made transparent in an image: none, the fixed 255, 0, 255, or whatever style colour 0
// holds. The last two agree as long as the table above gives colour 0 those same channels.
enum class ImageKey { kNone, kMagenta, kStyleColour0 };
// instance finds the picture within kStyleImageGroup, while itemId is the style's id for it. The
// two may differ: 0x62B19CE9 is stored as 0xE2B14589.
struct StyleImage {
    uint32_t instance;
    uint32_t itemId;
    ImageKey key;
};
constexpr StyleImage kStyleImages[] = {
    {0xE2B14588, 0xE2B14588, ImageKey::kNone}, {0x62B19CE9, 0xE2B14589, ImageKey::kNone},
    {0xE2B66DB8, 15, ImageKey::kNone},         {0xC2B99E09, 2, ImageKey::kNone},
    {0x02B99F6F, 3, ImageKey::kNone},          {0xE2B99E01, 4, ImageKey::kNone},
    {0x82B99D9D, 9, ImageKey::kMagenta},       {0x62B99D31, 10, ImageKey::kNone},
    {0xC2D6E93A, 16, ImageKey::kNone},         {0x0000000A, 17, ImageKey::kStyleColour0},
};

// removeFirst drops the cursor already registered under id before the new one is made. Ids 16 and
// 17 load the same file but get a cursor object each.
struct AppCursor {
    uint32_t id;
    const char* file;
    bool removeFirst;
};
constexpr AppCursor kCursors[] = {
    {0, "arrow.cur", true},       {14, "wait cursor.cur", true}, {2, "text edit cursor.cur", true},
    {15, "help arrow cursor.cur", true}, {16, "hand cursor.cur", false}, {17, "hand cursor.cur", false},
};

constexpr uint32_t kCaptionStringGroup = 0x209E6378;
struct Caption {
    uint32_t instance;
    uint32_t objectId;
};
constexpr Caption kCaptions[] = {
    {0xC0, 0x5301814C}, {0xC2, 0x53018149},  {0xB4, 0x5301814A},  {0xB6, 0x53018147},
    {0x114, 0x53018146}, {0x118, 0x53018148}, {0x116, 0x5301814B}, {0x646, 0x5377BE31},
};

// The column of a language in the font table; 5 for the single-byte ones.
size_t FontColumn(uint32_t language)
{
    // The index found is the column itself, so this list must keep the order of the file columns:
    // language 17 is at index 1 and gets "font16gh.fon", while language 1 is not listed and gets
    // column 5.
    for (size_t i = 0; i < std::size(kDoubleByteLanguages); ++i) {
        if (kDoubleByteLanguages[i] == language)
            return i;
    }
    return 5;
}

// The file name is appended with nothing in between, so folder must already end in its separator.
cKXFont* LoadFont(cKXFontManager& fonts, const cWQString& folder, const char* file)
{
    cWQString path(folder);
    path.AppendCString(file);
    return fonts.LoadFontFile(path);
}

void StoreFont(cKXWinStyle& style, const uint32_t* ids, size_t count, cKXFont* font)
{
    for (size_t i = 0; i < count && ids[i] != kNoId; ++i)
        style.SetFont(ids[i], font);
}

}  // namespace

// Fills the style in an order that matters: colours come first, because the font colour and one
// image's colour key are read back from the style. Only a missing style service or its failed Init
// answers false; fonts, images, cursors and captions that cannot be loaded are passed over.
bool cConverterApp::SetUpFonts()
{
    cKXFontManager* fonts = KXGetFontManager();
    KXGetTextRenderer();
    cKXWinStyle* style = KXGetWinStyle();
    cKXDisplayInterface* display = KXGetDisplaySystem();
    cWQLocaleMgr* locale = KXGetLocaleManager();
    cKXWinMgr* winMgr = KXGetWinMgr();
    if (style == nullptr || !style->Init())
        return false;
    // Without a display every colour becomes pixel value 0, and the setup still goes on.
    auto native = [display](uint8_t r, uint8_t g, uint8_t b) -> uint16_t {
        return display != nullptr ? static_cast<uint16_t>(display->RGBToPixel(r, g, b)) : 0;
    };

    for (const StyleColour& colour : kStyleColours)
        style->SetColorNative(colour.id, native(colour.r, colour.g, colour.b));

    const uint32_t language = locale != nullptr ? locale->GetLanguage() : 1;
    const cWQString languageFolder = LanguageFolder(mGameFolder);
    const uint32_t fontColour = style->GetColorNative(kStyleColourFont);
    const size_t column = FontColumn(language);

    if (fonts != nullptr) {
        // Each font keeps the one reference of its first load: the one the
        // font manager gives back when it shuts down, after the windows that
        // use it hold their own. A font answered again gives back the extra.
        std::vector<cKXFont*> held;
        // Column 0 names "font12j.fon" in rows 0, 1, 3 and 4. If the manager answers the same font
        // each time, the first load is held and the other three references are given back.
        auto keep = [&](cKXFont* font) {
            if (std::find(held.begin(), held.end(), font) != held.end())
                fonts->ReleaseFont(font);
            else
                held.push_back(font);
        };
        cKXFont* firstRow = nullptr;
        for (size_t row = 0; row < std::size(kFontRows); ++row) {
            cKXFont* font = LoadFont(*fonts, languageFolder, kFontRows[row].files[column]);
            if (font == nullptr) {
                // A missing row 3 borrows the font of row 0, which has been tried by now; no keep
                // is needed, since nothing new was loaded. A missing title row sets its ids to
                // null, and other missing rows leave theirs untouched.
                if (row == kMain9Row && firstRow != nullptr)
                    StoreFont(*style, kFontRows[row].ids, 3, firstRow);
                else if (row == kTitleRow)
                    StoreFont(*style, kFontRows[row].ids, 3, nullptr);
                continue;
            }
            // The title font is the one row that is not given the common font colour here.
            if (row != kTitleRow)
                font->SetColor(fontColour);
            StoreFont(*style, kFontRows[row].ids, 3, font);
            keep(font);
            if (row == 0)
                firstRow = font;
        }
        // Columns 0 to 4 do not name this file in any row, so it is loaded separately under its
        // own id; column 5 already gets it through row 5.
        if (column != 5) {
            if (cKXFont* font = LoadFont(*fonts, languageFolder, kDoubleByteExtraFile)) {
                font->SetColor(fontColour);
                style->SetFont(kDoubleByteExtraId, font);
                keep(font);
            }
        }

        fonts->SetFace(4, cWQString("Arial Bold"));
        const uint32_t headline = native(212, 122, 69);
        if (cKXFont* font = fonts->CreateFont(4, 21, 0x11, headline)) {
            font->SetColor(headline);
            style->SetFont(kHeadlineFontId, font);
            keep(font);
        }
    }

    for (const StyleImage& image : kStyleImages) {
        const cKXPixelFormat format{4, GetPixelFormatBitsPerPixel(4)};
        cORBBuffer picture(image.instance, kStyleImageGroup, 0, &format);
        cKXBuffer* buffer = picture.GetBuffer();
        // A picture that yields no buffer leaves its style item unset and does not stop the
        // others.
        if (buffer == nullptr)
            continue;
        if (image.key == ImageKey::kMagenta)
            buffer->SetColorKey(native(255, 0, 255));
        else if (image.key == ImageKey::kStyleColour0)
            buffer->SetColorKey(style->GetColorNative(0));
        style->SetItem(image.itemId, buffer);
    }

    cKXCursorMgr* cursors = winMgr != nullptr ? winMgr->GetCursorManager() : nullptr;
    if (cursors != nullptr) {
        cWQString cursorFolder(mGameFolder);
        cursorFolder.AppendCString("res\\ui\\shared\\cursors\\");
        for (const AppCursor& entry : kCursors) {
            if (entry.removeFirst)
                cursors->RemoveCursor(entry.id);
            cWQString path(cursorFolder);
            path.AppendCString(entry.file);
            cKXCursorW95* cursor = new (std::nothrow) cKXCursorW95(path);
            if (cursor == nullptr)
                continue;
            // This reference is held across AddCursor and given back right after, so that the
            // manager's handling of the cursor does not start from a count nobody holds.
            cursor->AddRef();
            cursors->AddCursor(cursor, entry.id);
            cursor->Release();
        }
    }

    for (const Caption& caption : kCaptions) {
        cKXStringResRef text(caption.instance, kCaptionStringGroup);
        // A string that cannot be found leaves its object id as it was.
        if (cWQStringInterface* string = text.GetInterface())
            style->SetObject(caption.objectId, string);
    }
    return true;
}
