// The style service and the cursors filled at start-up from the game's
// files of the current language.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/display/display_system.h"
#include "graphics/text/font.h"
#include "tests/app/program_fixture.h"
#include "tests/support/font_files.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// Checks which font files, colours and cursors the program's start-up puts into the style service
// for a given game language. A test first writes small font files under Game/Res/Text and the
// language's folder, then makes the game folder with a language value and starts the framework,
// which reads the files. The order matters: a file written after the start would not be seen by
// it. The checks run while the framework is up, and each test ends by shutting it down.
class StyleSetupTest : public travonel_test::cConverterProgramTest {
protected:
    void WriteSheet(const std::string& folder, const std::string& name)
    {
        std::filesystem::create_directories(mFolder.Host("Game/Res/Text/" + folder));
        mFolder.Write("Game/Res/Text/" + folder + "/" + name,
                      travonel_test::WriteGlyphSheetFile(travonel_test::MakeCellSheet(2, 2, 2, 0, 1, nullptr)));
    }
    void WriteBitmapFont(const std::string& folder, const std::string& name)
    {
        travonel_test::cBitmapFontFile bitmap;
        bitmap.Allocate();
        std::filesystem::create_directories(mFolder.Host("Game/Res/Text/" + folder));
        mFolder.Write("Game/Res/Text/" + folder + "/" + name, travonel_test::WriteBitmapFontFile(bitmap));
    }

    // The file a style font was read from, or "" for none.
    static std::string FontFile(uint32_t id)
    {
        cKXFont* font = KXGetWinStyle()->GetFont(id);
        cWQString name;
        // A style row without a font and a font without a file name both give "", so the tables
        // can write a missing font as an empty name.
        if (font == nullptr || !font->GetFileName(name))
            return "";
        const std::string text = name.Std();
        // Cuts after the last slash of either kind. With no slash find_last_of gives npos, and
        // npos + 1 wraps to 0, which keeps the whole name.
        return text.substr(text.find_last_of("\\/") + 1);
    }
};

TEST_F(StyleSetupTest, EnglishReadsTheSheetFontsWithTheirFallBacks)
{
    // main9.fbf and title12.fbf must stay out of this list: the rows for 15, 0xE2B14587 and 13
    // below depend on their absence.
    for (const char* name : {"system9.fbf", "main10.fbf", "Serif17.fbf", "title9.fbf", "systemloadsave.fbf"})
        WriteSheet("English", name);
    MakeGameFolder();
    ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
    struct Case {
        uint32_t id;
        const char* file;
    };
    const Case cases[] = {
        {0, "system9.fbf"},  {11, "systemloadsave.fbf"}, {2, "main10.fbf"},    {1, "main10.fbf"},
        {14, "main10.fbf"},  {16, "Serif17.fbf"},        {3, "title9.fbf"},    {12, "title9.fbf"},
        {17, "systemloadsave.fbf"},
        // main9.fbf is missing: row 1's font stands in.
        {15, "system9.fbf"},
        // title12.fbf is missing: no font at all.
        {0xE2B14587, ""}, {13, ""},
        // Only the double-byte languages use this one.
        {1001, ""},
    };
    // Failures print the id in hex without a prefix, so row 1001 appears as 3e9.
    for (const Case& c : cases)
        EXPECT_EQ(FontFile(c.id), c.file) << std::hex << c.id;
    cKXDisplayInterface* display = KXGetDisplaySystem();
    cKXWinStyle* style = KXGetWinStyle();
    // The expected colours go through the display's own RGBToPixel, as the style answers in
    // display pixels and not in red, green and blue.
    EXPECT_EQ(style->GetColorNative(22), display->RGBToPixel(26, 32, 107));
    EXPECT_EQ(style->GetColorNative(0x62E56A2C), display->RGBToPixel(124, 144, 255));
    EXPECT_EQ(style->GetColorNative(20), display->RGBToPixel(255, 242, 255));
    // The six cursors are registered, the wait cursor among them.
    cKXCursorMgr* cursors = KXGetWinMgr()->GetCursorManager();
    for (uint32_t id : {0u, 14u, 2u, 15u, 16u, 17u})
        EXPECT_NE(cursors->GetCursor(id), nullptr) << id;
    KXFrameWorkShutdown();
}

TEST_F(StyleSetupTest, JapaneseReadsTheDoubleByteFonts)
{
    WriteBitmapFont("Japanese", "font12j.fon");
    WriteBitmapFont("Japanese", "font16j.fon");
    // The same file name serves rows 11 and 17 in English; here those rows must take font16j.fon
    // and leave the sheet to row 1001.
    WriteSheet("Japanese", "systemloadsave.fbf");
    MakeGameFolder("REG_DWORD:15");
    ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
    struct Case {
        uint32_t id;
        const char* file;
    };
    const Case cases[] = {{0, "font12j.fon"},  {2, "font12j.fon"},  {15, "font12j.fon"},
                          {3, "font12j.fon"},  {16, "font16j.fon"}, {17, "font16j.fon"},
                          {11, "font16j.fon"}, {13, "font16j.fon"}, {1001, "systemloadsave.fbf"}};
    for (const Case& c : cases)
        EXPECT_EQ(FontFile(c.id), c.file) << std::hex << c.id;
    // One file, one font, in the style's font colour.
    EXPECT_EQ(KXGetWinStyle()->GetFont(0), KXGetWinStyle()->GetFont(2));
    EXPECT_EQ(KXGetWinStyle()->GetFont(0)->GetColor(), KXGetDisplaySystem()->RGBToPixel(49, 54, 124));
    // A font answered for several rows keeps no extra reference: once the
    // framework is down, the test's own is the last.
    std::vector<cKXFont*> fonts;
    for (const Case& c : cases) {
        cKXFont* font = KXGetWinStyle()->GetFont(c.id);
        // Each distinct font gets one reference from the test, however many rows answer it. Four
        // rows share font12j.fon, so a reference per row would leave three after the single
        // Release below.
        if (std::find(fonts.begin(), fonts.end(), font) == fonts.end()) {
            font->AddRef();
            fonts.push_back(font);
        }
    }
    KXFrameWorkShutdown();
    for (cKXFont* font : fonts) {
        cWQString name;
        // The name is read before the Release, since the last one ends the font and the failure
        // message still needs it.
        font->GetFileName(name);
        EXPECT_EQ(font->Release(), 0u) << name.Std();
    }
}

TEST_F(StyleSetupTest, ALanguageWithoutAFolderNameReadsTheEnglishFiles)
{
    WriteSheet("English", "system9.fbf");
    MakeGameFolder("REG_DWORD:21");
    ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
    EXPECT_EQ(FontFile(0), "system9.fbf");
    EXPECT_EQ(cConverterApp::LanguageFolder(cWQString("C:\\G\\")), "C:\\G\\Res\\Text\\English\\");
    KXFrameWorkShutdown();
}

}  // namespace
