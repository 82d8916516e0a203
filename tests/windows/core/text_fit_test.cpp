/*
 * Exercises the cutting of a string to a pixel width, with a suffix that comes from the window
 * style. The fixture builds a font on a synthetic face whose characters are all six pixels wide,
 * so a width of n times kAdvance is simply n characters. The tests vary the text, the width and
 * whether a suffix, a style or a font is there at all.
 */
#include "windows/core/text_fit.h"

#include <gtest/gtest.h>

#include "graphics/text/scalable_font.h"
#include "tests/graphics/font_support.h"
#include "tests/support/synthetic_glyphs.h"
#include "windows/core/win_style.h"

using travonel_test::cFontTestDisplay;
using travonel_test::cSyntheticFace;
using travonel_test::cSyntheticGlyphs;

namespace {

// Every byte 6 pixels wide, so fits are exact.
class TextFitTest : public testing::Test {
protected:
    static constexpr int32_t kAdvance = 6;

    void SetUp() override
    {
        // The widths are set before the font is made and initialised on top of the face.
        mFace.SetAllWidths(kAdvance);
        mFont = new cKXScalableFont(0, 12, 0, 0xFFFF);
        mFont->AddRef();
        // A failure here skips the test body but not TearDown, which can still release the font
        // because it was assigned first.
        ASSERT_TRUE(mFont->Init());
    }
    void TearDown() override
    {
        mStyle.SetObject(kKXWinStyleFitSuffixId, nullptr);
        mFont->Release();
    }
    void SetSuffix(const char* text)
    {
        auto* suffix = new cWQString(text);
        suffix->AddRef();
        mStyle.SetObject(kKXWinStyleFitSuffixId, suffix);
        // Gives up the test's own reference; from here on the suffix has to live by the style's.
        suffix->Release();
    }
    std::string Fit(const char* text, int32_t width, cKXWinStyleInterface* style)
    {
        cWQString s(text);
        FitTextToWidth(s, width, mFont, style);
        // Copied out, because the view ends with the local string.
        return std::string(s.View());
    }

    cFontTestDisplay mDisplay;
    cSyntheticFace mFace;
    cSyntheticGlyphs mGlyphs{mFace};
    cKXScalableFont* mFont = nullptr;
    cKXWinStyle mStyle;
};

}  // namespace

TEST_F(TextFitTest, CutTextsEndInTheStylesSuffixWithoutBlanksBeforeIt)
{
    SetSuffix("...");
    struct Case {
        const char* text;
        int32_t width;
        const char* expected;
    };
    // The suffix takes 18 pixels. At 8 characters, 48 - 18 = 30 leaves five, "Town ", and the
    // blank is trimmed; at 7, 42 - 18 = 24 leaves "Ligh".
    const Case cases[] = {
        {"Town Hall", 9 * kAdvance, "Town Hall"},   // fits: unchanged
        {"Town Hall", 8 * kAdvance, "Town..."},     // one too wide: "Town " fits beside the suffix, its blank goes
        {"Lighthouse", 7 * kAdvance, "Ligh..."},
        {"Lighthouse", 3 * kAdvance, ""},           // the suffix alone fills the width
        {"Lighthouse", kAdvance - 1, ""},           // nothing fits
        {"", 100, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fit(c.text, c.width, &mStyle), c.expected) << c.text << " " << c.width;
}

TEST_F(TextFitTest, MissingSuffixCutsPlainlyAndNoStyleOrFontChangesNothing)
{
    // Without a suffix the full 36 pixels go to the text, which makes six characters.
    EXPECT_EQ(Fit("Town Hall", 6 * kAdvance, &mStyle), "Town H");
    EXPECT_EQ(Fit("Town Hall", 6 * kAdvance, nullptr), "Town Hall");
    cWQString s("Town Hall");
    FitTextToWidth(s, 1, nullptr, &mStyle);
    EXPECT_EQ(std::string(s.View()), "Town Hall");
}
