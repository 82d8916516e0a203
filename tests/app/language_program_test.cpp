// The converter program in each language of a two-byte or Thai code page,
// on the sample installation of that language, driven by real X input and
// read from the X server's picture: the dialog's texts and the list's rows
// have ink, the building named in the script is listed under its name in
// the list font's own picture of it and converts, a landmark name in the
// script typed through the server shows in the field as the field's font
// draws it (a character more taken back whole by Backspace), the boxes
// that name it show it as the program draws its bytes, Save writes
// Plugin/<name>/<name>.DAT and .PIN under the name's UTF-8 spelling with
// the code page's bytes inside, the same name saved again is found there,
// a name holding a refused character is refused with its box, a
// character typed where the field has room for one byte is left out, a
// character the field's font draws as nothing is refused as it is typed,
// a building's row that sets a name the font draws as other glyphs is
// refused by the name check, a character refused by its second byte typed
// over a selection leaves the selection, and Thai edits leave the letters
// and marks beside them as they were. The languages of single-byte scripts show a
// typed name in their letters and refuse format marks as typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/path.h"
#include "foundation/text/string_object.h"
#include "graphics/text/bitmap_font.h"
#include "graphics/text/scalable_font.h"
#include "platform/fs/file_system.h"
#include "platform/locale/code_page.h"
#include "tests/app/converter_x_input.h"
#include "tests/building/plugin_checks.h"
#include "tests/graphics/font_support.h"
#include "tools/sample/languages.h"

namespace {

using namespace travonel_test;

struct LanguageRow {
    const char* name;  // of the row
    uint32_t language;
    const char* listFont;   // style font 17, the building list's
    const char* fieldFont;  // style font 15, the name field's
    const char* landmark;   // typed, UTF-8
    const char* refused;    // a name holding a refused character
    const char* half;       // a two-byte character typed where the field has room for one byte; null for none
    const char* extra;      // a character typed after the landmark and taken back with Backspace
    const char* outside;    // a character of the code page the field takes no character of; null for none
    const char* unshown;    // a name typed with characters the field's font does not draw as themselves; null for none
    const char* shown;      // that name as the field shows it
    const char* otherGlyphs;  // a building's name the field's font draws as other glyphs; null for none
    // A character the field refuses by its second byte; null for none.
    const char* refusedPair = nullptr;
};

// The Japanese and traditional Chinese names hold characters whose second
// byte is a backslash (ソ 0x83 0x5C, 功 0xA5 0x5C). The Chinese and Korean
// characters 們 (0x82 0x83) and 똠 (0x8C 0x63) start with a byte the
// field's table starts no character with: it refuses them as typed, and a
// building's row that sets one whole is refused by the name check. The Thai
// fonts' width table gives 874's dash, ellipsis, quotes and euro sign no
// width: the field draws them as nothing. 運 (0xDF 0x5C) and 캚 (0xB0 0x41)
// start with a byte the fonts take, but their glyph table has no glyph for
// them: the field would draw the table's first glyph.
const LanguageRow kRows[] = {
    {"Japanese", 15, "font16j.fon", "font12j.fon", "東京ソラマチ", "東京?ソラマチ", "京", "京", nullptr, nullptr, nullptr,
     nullptr},
    {"SimplifiedChinese", 17, "font16gh.fon", "font16gh.fon", "北京饭店", "北京|饭店", "們", "京", "們", "A運B", "AB",
     "們", "運"},
    {"TraditionalChinese", 18, "font16b5.fon", "font16b5.fon", "功德林", "功德*林", "林", "林", nullptr, nullptr, nullptr,
     nullptr},
    {"Thai", 19, "font20th.fon", "font20th.fon", "เจดีย์", "เจดีย์<", nullptr, "ก", nullptr, "A–B…C‘x’€", "ABCx", nullptr},
    {"Korean", 20, "font16k.fon", "font12k.fon", "경복궁", "경복:궁", "똠", "궁", "똠", "A캚B", "AB", "똠", "캚"},
};

// The refused-name box: the failure text (empty) and conversion error 8
// with the characters it lists.
const char kRefusedText[] = "Building names cannot contain any of the following characters:  <>\":|?*\\/";
// The box of a name holding a character the field does not show.
const char kUnshownText[] = "Building names cannot contain characters that the name field does not show.";
// The save's confirmation, of a name of 49 letters.
const char kConfirmCaption[] = "Save as Landmark";
const char kConfirmButtons[] = "0x20001";
const std::string kLetters(49, 'a');
std::string ConfirmText(const std::string& name)
{
    return "Travonel will now begin saving '" + name + "' as a landmark.  This may take a few minutes.";
}
// The box of a second save of a name saved already.
std::string ExistsText(const std::string& name)
{
    return "The landmark '" + name + "' already exists.  Please enter a different building name.";
}

// The name field, and the description's field below it.
constexpr int kFieldLeft = 282, kFieldTop = 413, kFieldRight = 462, kFieldBottom = 437;

// The ink of a text as a font file draws it, cut to its inked box.
struct TextInk {
    int width = 0;
    int height = 0;
    std::vector<bool> bits;
    bool At(int x, int y) const { return bits[size_t(y) * size_t(width) + size_t(x)]; }
};

TextInk InkOfText(const std::string& fontFile, const std::string& bytes)
{
    cFontTestDisplay display;
    cKXBitmapFont::ResetDrawingState();
    // A sheet font (.fbf) as the font manager loads one, else a bitmap font.
    const cWQString windowsPath(plat::HostToWindowsPath(fontFile));
    cKXFont* font = fontFile.size() > 4 && fontFile.substr(fontFile.size() - 4) == ".fbf"
                        ? static_cast<cKXFont*>(new cKXScalableFont(windowsPath, true))
                        : static_cast<cKXFont*>(new cKXBitmapFont(windowsPath, false));
    font->AddRef();
    TextInk ink;
    if (font->Init()) {
        font->SetColor(0xFFFF);
        const uint32_t length = static_cast<uint32_t>(bytes.size());
        const int w = font->GetTextWidth(bytes.data(), length) + 2;
        // Thai marks go up to four rows below the line's top.
        const int h = font->GetCharHeight(0) + 5;
        cBufferPtr target = MakeTarget(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0);
        if (target != nullptr && font->DrawText(target.get(), 0, 0, bytes.data(), length)) {
            const std::vector<uint32_t> pixels = ReadPixels(target.get());
            int left = w, top = h, right = 0, bottom = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (pixels[size_t(y) * size_t(w) + size_t(x)] != 0) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x + 1);
                        bottom = std::max(bottom, y + 1);
                    }
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    ink.bits.push_back(pixels[size_t(y) * size_t(w) + size_t(x)] != 0);
            ink.width = std::max(0, right - left);
            ink.height = std::max(0, bottom - top);
        }
    }
    font->Release();
    return ink;
}

// Whether the ink shows inside the area: one colour on every inked pixel
// and on no other pixel of its box. Its top left in *x, *y.
bool FindInk(const cXwdPicture& p, const TextInk& ink, int left, int top, int right, int bottom, int* atX = nullptr,
             int* atY = nullptr)
{
    if (ink.width == 0)
        return false;
    int fx = 0;
    while (!ink.At(fx, 0))
        ++fx;
    for (int y = top; y + ink.height <= bottom; ++y)
        for (int x = left; x + ink.width <= right; ++x) {
            const cRgb colour = p.At(x + fx, y);
            bool same = true;
            for (int iy = 0; iy < ink.height && same; ++iy)
                for (int ix = 0; ix < ink.width && same; ++ix)
                    same = (p.At(x + ix, y + iy) == colour) == ink.At(ix, iy);
            if (same) {
                if (atX != nullptr)
                    *atX = x;
                if (atY != nullptr)
                    *atY = y;
                return true;
            }
        }
    return false;
}

// The ink and an area of the screen as rows of characters, for a failure's
// message: '#' inked, '+' any other colour than the area's first.
std::string Picture(const TextInk& ink, const cXwdPicture& p, int left, int top, int right, int bottom)
{
    std::string out = "the font's picture:\n";
    for (int y = 0; y < ink.height; ++y) {
        for (int x = 0; x < ink.width; ++x)
            out += ink.At(x, y) ? '#' : '.';
        out += '\n';
    }
    out += "the screen's:\n";
    const cRgb paper = p.At(left, top);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x)
            out += p.At(x, y) == paper ? '.' : '+';
        out += '\n';
    }
    return out;
}

// Pixels of the area that are not its commonest colour.
int InkIn(const cXwdPicture& p, int left, int top, int right, int bottom)
{
    std::vector<std::pair<cRgb, int>> counts;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const cRgb c = p.At(x, y);
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == c; });
            if (it == counts.end())
                counts.push_back({c, 1});
            else
                ++it->second;
        }
    int most = 0;
    for (const auto& e : counts)
        most = std::max(most, e.second);
    return (right - left) * (bottom - top) - most;
}

// Whether the name field comes to show the ink within 15 s; alone: with
// nothing after it but the caret. Prints the field beside the ink when not.
bool FieldComesToShow(cXSession& x, const TextInk& ink, bool alone)
{
    cXwdPicture last;
    const bool shown = x.WaitForShot(
        [&](const cXwdPicture& p) {
            int left = 0, top = 0;
            if (!FindInk(p, ink, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom, &left, &top))
                return false;
            return !alone || InkIn(p, left + ink.width + 4, top, kFieldRight - 2, top + ink.height) == 0;
        },
        15s, &last);
    if (!shown)
        std::printf("%s", Picture(ink, last, kFieldLeft + 2, kFieldTop + 1, kFieldRight - 2, kFieldBottom).c_str());
    return shown;
}

class LanguageXInput : public cConverterXInput, public testing::WithParamInterface<LanguageRow> {
protected:
    uint32_t LanguageOfSample() const override { return GetParam().language; }

    uint32_t CodePage() const { return FindSampleLanguage(GetParam().language)->codePage; }
    std::string InPage(const std::string& utf8) const
    {
        std::string bytes;
        EXPECT_TRUE(plat::Utf8ToCodePageIn(CodePage(), utf8, &bytes)) << utf8;
        return bytes;
    }
    std::string FontFile(const char* file) const
    {
        return mLayout.gameFolder + "/Res/Text/" + FindSampleLanguage(GetParam().language)->name + "/" + file;
    }
    TextInk ListInk(const std::string& utf8) const { return InkOfText(FontFile(GetParam().listFont), InPage(utf8)); }
    TextInk FieldInk(const std::string& utf8) const
    {
        return InkOfText(FontFile(GetParam().fieldFont), InPage(utf8));
    }
    // Whether the field shows the ink; alone: with nothing after it but
    // the caret.
    bool FieldShows(const TextInk& ink, bool alone = false) { return FieldComesToShow(*mX, ink, alone); }
    // Save, and the box of that many buttons that follows it, closed again
    // by its last button (Cancel of a confirmation).
    void ExpectRefusedWith(const ShownBox& box, size_t count, const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(mX->Click(kSaveX, kSaveY));
        ASSERT_TRUE(mX->Xdo(kPointerAside));
        const auto buttons = WaitForBox(count);
        ASSERT_EQ(buttons.size(), count) << "no box";
        EXPECT_TRUE(ShowsBox(box)) << "the box is not the one expected";
        ASSERT_TRUE(mX->Click(buttons.back().first, buttons.back().second));
        ASSERT_TRUE(BoxGone());
    }
};

TEST_P(LanguageXInput, TheDialogListsTypesSavesAndRefusesInTheScript)
{
    const LanguageRow& row = GetParam();
    const SampleLanguage* language = FindSampleLanguage(row.language);
    ASSERT_NE(language, nullptr);
    ASSERT_NE(language->building, nullptr);
    // The boxes that name the landmark show its code page's characters.
    const std::string utf8 = row.landmark;
    const std::string bytes = InPage(utf8);
    const std::vector<ShownBox> failures = FailureBoxesOf({kRefusedText, ExistsText(bytes)});
    ASSERT_EQ(failures.size(), 2u) << "the driven program did not show its boxes\n" << Log("boxes.log");
    // A two-byte character without room for both bytes is left out, and
    // the letters alone are the name.
    const std::vector<ShownBox> confirmations =
        BoxesOf(kConfirmButtons, kConfirmCaption, 2, {ConfirmText(bytes), ConfirmText(kLetters)});
    ASSERT_EQ(confirmations.size(), 2u) << "the driven program did not show its boxes\n" << Log("boxes.log");

    ASSERT_TRUE(StartWithoutNotice()) << Log();
    ASSERT_TRUE(mX->Xdo(kPointerAside));
    cXwdPicture shot = mX->Shot();
    // Dialog coordinates (98, 76) on: the labels, the buttons' words and
    // the lines below the dialog.
    const struct {
        const char* what;
        int left, top, right, bottom;
    } texts[] = {
        {"title", 98 + 100, 76 + 10, 98 + 500, 76 + 45},   {"location", 98 + 250, 76 + 62, 98 + 350, 76 + 84},
        {"file name", 98 + 250, 76 + 299, 98 + 350, 76 + 320}, {"lot size", 98 + 113, 76 + 298, 98 + 214, 76 + 322},
        {"landmark name", 98 + 40, 76 + 337, 98 + 181, 76 + 357}, {"description", 98 + 40, 76 + 361, 98 + 181, 76 + 381},
        {"save", 515, 413, 668, 441},  {"exit", 598, 476, 668, 505}, {"footer", 98, 526, 712, 546},
    };
    for (const auto& t : texts)
        EXPECT_GE(InkIn(shot, t.left, t.top, t.right, t.bottom), 20) << "no ink in the " << t.what;
    // Every row of the list below the parent folder's shows a name, up to
    // the last building (a short line leaves rows below it).
    const int first = ListSelection(shot);
    const int height = HighlightHeight(shot, 640, first);
    ASSERT_GE(first, kListTop);
    ASSERT_GT(height, 8);
    int buildings = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mLayout.buildingsFolder))
        buildings += entry.path().extension() == ".bld";
    int rows = 0;
    for (int y = first; y + height <= kListBottom && rows < buildings; y += height, ++rows)
        EXPECT_GE(InkIn(shot, kListLeft + 20, y, kListRight - 20, y + height), 20) << "no ink in the row at " << y;
    EXPECT_GE(rows, 8);

    // The building named in the script: the last of the list, listed under
    // its name; its row chosen puts the name into the name field.
    const TextInk building = ListInk(language->building);
    ASSERT_GT(building.width, 0);
    ASSERT_TRUE(mX->Click(520, first + height / 2));
    int nameX = 0, nameY = 0;
    ASSERT_TRUE(Follows("Down to the list's end", "key --repeat 15 Down",
                        [&](const cXwdPicture& p) {
                            const int selected = ListSelection(p);
                            return FindInk(p, building, kListLeft, kListTop, kListRight, kListBottom, &nameX, &nameY) &&
                                   selected >= 0 && selected <= nameY && selected + height >= nameY + building.height;
                        },
                        &shot))
        << "the building is not listed under its name";
    EXPECT_TRUE(FieldShows(FieldInk(language->building))) << "the name field does not show the building's name";

    // The landmark name typed through the X server, as typed.
    TypeLandmarkName(row.landmark);
    EXPECT_TRUE(FieldShows(FieldInk(row.landmark))) << "the field does not show the name typed";
    // A character more, taken back whole by Backspace.
    ASSERT_TRUE(mX->Xdo(std::string("type '") + row.extra + "'"));
    EXPECT_TRUE(FieldShows(FieldInk(std::string(row.landmark) + row.extra), true))
        << "the field does not show the character typed after the name";
    ASSERT_TRUE(mX->Xdo("key BackSpace"));
    EXPECT_TRUE(FieldShows(FieldInk(row.landmark), true)) << "Backspace did not take back the character whole";

    // Saved: the landmark under the name's UTF-8 spelling, its files'
    // texts in the code page, a complete landmark.
    SaveAnsweringYes(&confirmations[0]);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Landmarks(), std::vector<std::string>{utf8});
    const std::string dat = ReadHostFile(Plugin(utf8 + "/" + utf8 + ".DAT"));
    const std::string pin = ReadHostFile(Plugin(utf8 + "/" + utf8 + ".PIN"));
    ASSERT_FALSE(dat.empty()) << "no " << utf8 << ".DAT";
    ASSERT_FALSE(pin.empty()) << "no " << utf8 << ".PIN";
    EXPECT_NE(pin.find(bytes + "\\" + bytes + ".DAT"), std::string::npos);
    EXPECT_EQ(pin.find(utf8), std::string::npos) << "the key file holds the UTF-8 spelling";
    ExpectCompletePlugin(dat, pin, bytes, "");

    // The same name again finds the landmark under its host spelling.
    TypeLandmarkName(row.landmark);
    EXPECT_TRUE(FieldShows(FieldInk(row.landmark), true));
    const auto exists = SaveTheNameShown(1);
    ASSERT_EQ(exists.size(), 1u) << "no box for the landmark saved already";
    EXPECT_TRUE(ShowsBox(failures[1])) << "the box is not the one of a landmark saved already";
    ASSERT_TRUE(mX->Click(exists[0].first, exists[0].second));
    ASSERT_TRUE(BoxGone());
    EXPECT_EQ(ReadHostFile(Plugin(utf8 + "/" + utf8 + ".DAT")), dat) << "the landmark saved first was changed";

    // Refused: a name holding a refused character; no half of a character
    // goes in where the field has room for the lead byte only.
    TypeLandmarkName(row.refused);
    EXPECT_TRUE(FieldShows(FieldInk(row.refused)));
    ExpectRefusedWith(failures[0], 1, "a refused character");
    if (row.half != nullptr) {
        TypeLandmarkName(kLetters + row.half);
        ExpectRefusedWith(confirmations[1], 2, "a character without room left out");
    }
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
    EXPECT_EQ(Landmarks(), std::vector<std::string>{utf8}) << "a refused name was written";
}

// The base texts, English in every sample, fit their controls as the
// English ones do: the footer labels (300 pixels wide) hold their whole
// line, the save button's words stay right of its arrow, and a building's
// name shows its underscore; the fields fit their frames.
TEST_P(LanguageXInput, TheBaseTextsFitTheirControls)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    ASSERT_TRUE(mX->Xdo(kPointerAside));
    const cXwdPicture shot = mX->Shot();
    const struct {
        const char* text;
        int left, top, right, bottom;
    } fits[] = {
        {"Landmarks go into the game's Plugin folder.", 96, 510, 396, 560},
        {"Pick a building, name the landmark and save it.", 412, 510, 712, 560},
        {"Save as a Landmark", 513, 413, 668, 441},
    };
    for (const auto& f : fits) {
        const TextInk ink = FieldInk(f.text);
        EXPECT_TRUE(FindInk(shot, ink, f.left, f.top, f.right, f.bottom))
            << "\"" << f.text << "\" does not fit its control\n"
            << Picture(ink, shot, f.left, f.top, f.right, f.bottom);
    }
    // The three text fields stay inside their frames: no row of a field's
    // white on the frame's bottom edge or below it.
    const struct {
        const char* field;
        int left, top, width, height;  // the frame, in the dialog
    } frames[] = {{"file name", 358, 300, 214, 19}, {"landmark name", 184, 337, 180, 19}, {"description", 184, 361, 180, 20}};
    for (const auto& f : frames) {
        const int left = 98 + f.left, bottom = 76 + f.top + f.height;
        int white = 0;
        for (int y = bottom - 1; y < bottom + 2; ++y)
            for (int x = left + 2; x < left + f.width - 2; ++x)
                white += shot.At(x, y) == cRgb{255, 255, 255};
        EXPECT_EQ(white, 0) << "the " << f.field << " field runs over its frame's bottom edge";
    }
    // Below "plain" of "plain_class3", in the columns up to "class3", the
    // underscore's ink.
    const TextInk name = ListInk("plain_class3");
    int x = 0, y = 0;
    ASSERT_TRUE(FindInk(shot, name, kListLeft, kListTop, kListRight, kListBottom, &x, &y))
        << Picture(name, shot, kListLeft, kListTop, kListRight, kListBottom);
    int fx = 0;
    while (!name.At(fx, 0))
        ++fx;
    const cRgb colour = shot.At(x + fx, y);
    const int plain = ListInk("plain").width;
    const int underscoreEnd = ListInk("plain_").width;
    int underscore = 0;
    for (int row = y; row < y + name.height; ++row)
        for (int column = x + plain; column < x + underscoreEnd; ++column)
            if (shot.At(column, row) == colour)
                ++underscore;
    EXPECT_GE(underscore, 3) << "no underscore between \"plain\" and \"class3\"";
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// A character the field takes none of, typed and then edited: the folder
// written is the name the field shows, whatever keys follow.
TEST_P(LanguageXInput, TheFieldSavesTheCharactersItShows)
{
    const LanguageRow& row = GetParam();
    if (row.outside == nullptr)
        GTEST_SKIP() << "the field takes every character of the code page";
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    const struct {
        const char* before;  // typed before the character
        const char* keys;    // pressed after it
        const char* name;    // shown and saved
    } cases[] = {{"", "BackSpace a", "a"}, {"", "Left b", "b"}, {"c", "", "c"}};
    std::vector<std::string> saved;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + c.keys);
        TypeLandmarkName(std::string(c.before) + row.outside);
        if (*c.keys != 0) {
            ASSERT_TRUE(mX->Xdo(std::string("key ") + c.keys));
        }
        EXPECT_TRUE(FieldShows(FieldInk(c.name), true)) << "the field does not show '" << c.name << "'";
        SaveAnsweringYes();
        if (HasFatalFailure())
            return;
        saved.push_back(c.name);
        EXPECT_EQ(Landmarks(), saved) << "the folder written is not the name shown";
        EXPECT_FALSE(ReadHostFile(Plugin(std::string(c.name) + "/" + c.name + ".DAT")).empty());
    }
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// A name typed with characters the field's font draws as nothing or as
// another glyph: the field refuses them as they are typed, and the
// landmark saved is the name it shows.
TEST_P(LanguageXInput, TheFieldTakesOnlyCharactersItsFontDrawsAsThemselves)
{
    const LanguageRow& row = GetParam();
    if (row.unshown == nullptr)
        GTEST_SKIP() << "the font draws every character of the code page the field takes";
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    TypeLandmarkName(row.unshown);
    EXPECT_TRUE(FieldShows(FieldInk(row.shown), true)) << "the field does not show '" << row.shown << "'";
    SaveAnsweringYes();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Landmarks(), std::vector<std::string>{row.shown}) << "the folder written is not the name shown";
    EXPECT_FALSE(ReadHostFile(Plugin(std::string(row.shown) + "/" + row.shown + ".DAT")).empty());
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// A character refused by its second byte, typed over a selection, leaves
// the selected letters in the field, and they are the landmark saved.
TEST_P(LanguageXInput, ACharacterRefusedOverASelectionLeavesIt)
{
    const LanguageRow& row = GetParam();
    if (row.refusedPair == nullptr)
        GTEST_SKIP() << "the field refuses no character by its second byte";
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    TypeLandmarkName("ABC");
    ASSERT_TRUE(mX->Xdo("key shift+Left shift+Left"));
    ASSERT_TRUE(mX->Xdo(std::string("type '") + row.refusedPair + "'"));
    ASSERT_TRUE(mX->Xdo("key End"));
    EXPECT_TRUE(FieldShows(FieldInk("ABC"), true)) << "the selected letters are lost";
    SaveAnsweringYes();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Landmarks(), std::vector<std::string>{"ABC"}) << "the folder written is not the name shown";
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// The Thai row alone.
class ThaiXInput : public LanguageXInput {};

// Thai edits keep what they do not touch: Left and Right step over a
// letter with its mark, BackSpace takes the mark before the caret and
// nothing after it, Delete the letter at the caret with its mark and
// nothing before it, and a letter typed before a mark leaves the caret
// after the mark; the field shows the name left and Save writes it.
TEST_P(ThaiXInput, ThaiEditsKeepWhatTheyDoNotTouch)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    const struct {
        const char* typed;
        const char* keys;  // pressed after it; End last puts the caret after the name
        const char* then;  // typed after the keys
        const char* name;  // shown and saved
    } cases[] = {{"ก้ข", "Left BackSpace End", "", "กข"},
                 {"ก้ข", "Home Right Delete End", "", "ก้"},
                 {"้", "Home", "คข", "ค้ข"}};
    std::vector<std::string> saved;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.keys + " " + c.then);
        TypeLandmarkName(c.typed);
        ASSERT_TRUE(mX->Xdo(std::string("key ") + c.keys));
        if (*c.then != 0) {
            ASSERT_TRUE(mX->Xdo(std::string("type '") + c.then + "'"));
        }
        EXPECT_TRUE(FieldShows(FieldInk(c.name), true)) << "the field does not show '" << c.name << "'";
        SaveAnsweringYes();
        if (HasFatalFailure())
            return;
        saved.push_back(c.name);
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(Landmarks(), saved) << "the folder written is not the name left";
        const std::string pin = ReadHostFile(Plugin(std::string(c.name) + "/" + c.name + ".PIN"));
        EXPECT_NE(pin.find(InPage(c.name) + "\\" + InPage(c.name) + ".DAT"), std::string::npos) << pin;
    }
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// A building file whose name the field's font draws as other glyphs: its
// row sets the name whole into the field, and Save refuses it with its box
// rather than write a landmark under a name the field does not show.
TEST_P(LanguageXInput, ARowsNameTheFieldDrawsAsOtherGlyphsIsRefused)
{
    const LanguageRow& row = GetParam();
    if (row.otherGlyphs == nullptr)
        GTEST_SKIP() << "the font draws every character of the code page as itself";
    const SampleLanguage* language = FindSampleLanguage(row.language);
    ASSERT_NE(language, nullptr);
    // A copy of the language's building under that name: listed just
    // before it, the last row, as the names sort by their bytes.
    std::error_code ec;
    std::filesystem::copy_file(mLayout.buildingsFolder + "/" + language->building + ".bld",
                               mLayout.buildingsFolder + "/" + row.otherGlyphs + ".bld", ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::vector<ShownBox> refusals = FailureBoxesOf({kUnshownText});
    ASSERT_EQ(refusals.size(), 1u) << "the driven program did not show its box\n" << Log("boxes.log");

    ASSERT_TRUE(StartWithoutNotice()) << Log();
    ASSERT_TRUE(mX->Xdo(kPointerAside));
    const cXwdPicture shot = mX->Shot();
    const int first = ListSelection(shot);
    const int height = HighlightHeight(shot, 640, first);
    ASSERT_GE(first, kListTop);
    ASSERT_GT(height, 8);
    ASSERT_TRUE(mX->Click(520, first + height / 2));
    ASSERT_TRUE(mX->Xdo("key --repeat 15 Down"));
    ASSERT_TRUE(FieldShows(FieldInk(language->building), true)) << "the list's last row is not the building's";
    ASSERT_TRUE(mX->Xdo("key Up"));
    // The Chinese font has no ink for 們's two bytes drawn alone: the
    // field then shows nothing in its text's rows.
    const TextInk name = FieldInk(row.otherGlyphs);
    if (name.width > 0) {
        ASSERT_TRUE(FieldShows(name, true)) << "the row does not set its name into the field";
    } else {
        const TextInk last = FieldInk(language->building);
        ASSERT_TRUE(mX->WaitForShot(
            [&](const cXwdPicture& p) {
                return !FindInk(p, last, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom) &&
                       InkIn(p, kFieldLeft + 2, kFieldTop + 2, kFieldLeft + 90, kFieldTop + 12) == 0;
            },
            15s))
            << "the row does not set its name into the field";
    }
    ExpectRefusedWith(refusals[0], 1, "a name set whole by a row");
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
    EXPECT_TRUE(PluginEmpty()) << "a landmark was written under a name the field does not show";
}

INSTANTIATE_TEST_SUITE_P(Rows, LanguageXInput, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<LanguageRow>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Rows, ThaiXInput,
                         testing::Values(*std::find_if(std::begin(kRows), std::end(kRows),
                                                       [](const LanguageRow& row) { return row.language == 19; })),
                         [](const testing::TestParamInfo<LanguageRow>& info) { return std::string(info.param.name); });

// The languages of single-byte code pages: a landmark name typed through
// the X server shows in the name field in the letters of the language's
// script, with every mark, as the field's sheet font of that language
// draws its bytes; not as 1252's letters, and not without its marks.
struct ScriptRow {
    const char* name;  // of the row
    uint32_t language;
    const char* landmark;  // typed, UTF-8
    const char* unmarked;  // the name's letters without their marks; null for none
    const char* unshown;   // a name typed with format marks, drawn as nothing; null for none
    const char* shown;     // that name as the field shows it
    const char* lookalike = nullptr;  // another name, its marks others, the field must not show alike
};

// A letter beyond ASCII that xdotool types has its keysym alone on a spare
// key, which the server reads as the lower case: the names start in it.
// 1255's right-to-left and left-to-right marks (U+200F, U+200E) are format
// marks.
const ScriptRow kScriptRows[] = {
    {"German", 4, "Schöne Aussicht", "Schone Aussicht", nullptr, nullptr},
    {"Russian", 13, "москва", nullptr, nullptr, nullptr},
    {"Polish", 16, "żółć łódź", "zolc lodz", nullptr, nullptr},
    {"Hebrew", 12, "ירושלים", nullptr, "\u200FA\u200EB\u200FC", "ABC"},
    {"PointedHebrew", 12, "שָׁמוֹר", "שמור", nullptr, nullptr},
    // Points that a face draws a pixel each at the field's size, a pair a
    // row, the name and the other alike but for the one point: patah and
    // qamats, hiriq and meteg, the hatafs of patah and qamats.
    {"HebrewPatah", 12, "גַבי", nullptr, nullptr, nullptr, "גָבי"},
    {"HebrewHiriq", 12, "גבִי", nullptr, nullptr, nullptr, "גבֽי"},
    {"HebrewHatafPatah", 12, "אֲני", nullptr, nullptr, nullptr, "אֳני"},
};

// The name field's font, style font 15.
constexpr char kFieldSheet[] = "main9.fbf";

class ScriptXInput : public cConverterXInput, public testing::WithParamInterface<ScriptRow> {
protected:
    uint32_t LanguageOfSample() const override { return GetParam().language; }
    std::string Sheet(const char* folder) const { return mLayout.gameFolder + "/Res/Text/" + folder + "/" + kFieldSheet; }
};

TEST_P(ScriptXInput, TheFieldShowsTheTypedNameInTheScript)
{
    const ScriptRow& row = GetParam();
    const SampleLanguage* language = FindSampleLanguage(row.language);
    ASSERT_NE(language, nullptr);
    const uint32_t page = SampleLanguageCodePage(row.language);
    std::string bytes;
    ASSERT_TRUE(plat::Utf8ToCodePageIn(page, row.landmark, &bytes)) << row.landmark;
    const TextInk own = InkOfText(Sheet(language->name), bytes);
    ASSERT_GT(own.width, 0);
    if (page != 1252) {
        // The same bytes as 1252's letters look otherwise.
        const TextInk latin = InkOfText(Sheet("English"), bytes);
        EXPECT_TRUE(own.bits != latin.bits || own.width != latin.width)
            << "the language's sheet draws the bytes as 1252's letters\n"
            << Picture(own, cXwdPicture(), 0, 0, 0, 0);
    }
    if (row.unmarked != nullptr) {
        std::string plain;
        ASSERT_TRUE(plat::Utf8ToCodePageIn(page, row.unmarked, &plain));
        const TextInk bare = InkOfText(Sheet(language->name), plain);
        EXPECT_TRUE(own.bits != bare.bits || own.height != bare.height) << "the marks of the letters are lost";
    }
    if (row.lookalike != nullptr) {
        std::string other;
        ASSERT_TRUE(plat::Utf8ToCodePageIn(page, row.lookalike, &other));
        const TextInk alike = InkOfText(Sheet(language->name), other);
        EXPECT_TRUE(own.bits != alike.bits || own.width != alike.width || own.height != alike.height)
            << "'" << row.landmark << "' shows as '" << row.lookalike << "'";
    }

    ASSERT_TRUE(StartWithoutNotice()) << Log();
    // A blank after the name keeps the caret off its last letter.
    TypeLandmarkName(std::string(row.landmark) + " ");
    EXPECT_TRUE(FieldComesToShow(*mX, own, false)) << "the field does not show the name typed in its script";
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// Format marks typed into the field are refused as they are typed: the
// landmark saved is the name the field shows.
TEST_P(ScriptXInput, TheFieldTakesNoFormatMark)
{
    const ScriptRow& row = GetParam();
    if (row.unshown == nullptr)
        GTEST_SKIP() << "the code page has no format mark";
    const SampleLanguage* language = FindSampleLanguage(row.language);
    ASSERT_NE(language, nullptr);
    const TextInk shown = InkOfText(Sheet(language->name), row.shown);
    ASSERT_GT(shown.width, 0);
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    TypeLandmarkName(row.unshown);
    EXPECT_TRUE(FieldComesToShow(*mX, shown, false)) << "the field does not show '" << row.shown << "'";
    SaveAnsweringYes();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Landmarks(), std::vector<std::string>{row.shown}) << "the folder written is not the name shown";
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

INSTANTIATE_TEST_SUITE_P(Rows, ScriptXInput, testing::ValuesIn(kScriptRows),
                         [](const testing::TestParamInfo<ScriptRow>& info) { return std::string(info.param.name); });

}  // namespace
