#pragma once
// The running program of cWinProgramTest with a deterministic test font:
// every glyph but the blanks is a solid cell 6 wide and 10 high, so text
// layouts and pixels are exact. The owner window records notifications.

#include "graphics/text/bitmap_font.h"
#include "tests/support/font_files.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/win_fixture.h"
#include "tests/windows/win_program_fixture.h"

namespace travonel_test {

inline constexpr int32_t kTestGlyphWidth = 6;
inline constexpr int32_t kTestGlyphHeight = 10;

class cListTest : public cWinProgramTest {
protected:
    void SetUp() override
    {
        cWinProgramTest::SetUp();
        cKXBitmapFont::ResetDrawingState();
        cBitmapFontFile file;
        file.codePage = 1252;
        file.singleWidth = kTestGlyphWidth;
        file.singleHeight = kTestGlyphHeight;
        file.singleSize = kTestGlyphHeight;  // one byte a row
        file.Allocate();
        for (uint32_t c = 0x21; c < 256; ++c)
            for (int32_t y = 0; y < kTestGlyphHeight; ++y)
                for (int32_t x = 0; x < kTestGlyphWidth; ++x)
                    file.InkSingle(c, x, y);
        mFolder.Write("test.fon", WriteBitmapFontFile(file));
        mInk = Native(0, 0, 255);
        mFont = new cKXBitmapFont(cWQString(mFolder.Windows("test.fon")), true);
        mFont->AddRef();
        ASSERT_TRUE(mFont->Init());
        mFont->SetColor(mInk);
        ASSERT_EQ(mFont->GetCharHeight(0), kTestGlyphHeight);
        mOwner = new cRecordingWin(mMgr, &mLog, 500);
        mOwner->SetAreaRect({0, 0, 800, 600});
        ASSERT_TRUE(Root()->AddChild(mOwner));
        mLog.clear();
    }
    void TearDown() override
    {
        cWinProgramTest::TearDown();
        mFont->Release();
    }
    // The notifications the owner heard, and a fresh start.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(mLog);
        return log;
    }

    cTestTempFolder mFolder;
    cKXFont* mFont = nullptr;  // one reference of the test's
    uint32_t mInk = 0;
    cRecordingWin* mOwner = nullptr;
    std::vector<std::string> mLog;
};

}  // namespace travonel_test
