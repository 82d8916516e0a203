/*
 * Checks the drawn message box: which buttons a style brings, what Escape answers, and where the
 * caption, text and labels appear. The tests draw a whole box with DrawMessageBoxPicture, then
 * draw single lines with DrawMessageBoxLine and use their ink as stencils that ShowsInk searches
 * for in the picture. No glyph shape or exact position is therefore written down here, and a
 * change of font need not break the tests. Line breaking is also tested by itself through
 * BreakMessageBoxText.
 */
#include "platform/host/message_box_picture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using plat::host::MessageBoxPicture;

// Whether the ink shows in the picture in the colour at some place inside
// the area: every inked pixel of that colour, every other pixel not.
bool ShowsInk(const MessageBoxPicture& p, const plat::GlyphCell& ink, uint32_t colour, int top, int bottom)
{
    // Tries each place where the whole ink fits between top and bottom, bottom excluded. Ink of
    // zero width or height matches at the first place tried, so a match says something only for a
    // line with visible glyphs.
    for (int y = top; y + ink.Height() <= bottom; ++y)
        for (int x = 0; x + ink.Width() <= p.width; ++x) {
            bool same = true;
            // The comparison works both ways: an inked pixel must have the colour and a blank one
            // must not. A solid block of the colour therefore does not pass for text.
            for (int cy = 0; cy < ink.Height() && same; ++cy)
                for (int cx = 0; cx < ink.Width() && same; ++cx)
                    same = ink.IsInked(cx, cy) == (p.At(x + cx, y + cy) == colour);
            if (same)
                return true;
        }
    return false;
}

// Splits at any white space and drops it, so a text and its broken lines compare equal wherever
// the breaks fell, as long as no word is lost, split or moved.
std::vector<std::string> Words(const std::vector<std::string>& lines)
{
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        for (std::string w; in >> w;)
            words.push_back(w);
    }
    return words;
}

// Answers are listed from left to right. Escape gives Cancel where there is one, No for a
// yes-and-no box, and OK when that is the only button.
TEST(MessageBoxPicture, EachStyleHasItsButtonsAndEscapeAnswer)
{
    const struct {
        uint32_t style;
        std::vector<int> answers;
        int escape;
    } cases[] = {
        {plat::kMbOk, {plat::kIdOk}, plat::kIdOk},
        {plat::kMbOkCancel | plat::kMbIconQuestion, {plat::kIdOk, plat::kIdCancel}, plat::kIdCancel},
        {plat::kMbYesNo, {plat::kIdYes, plat::kIdNo}, plat::kIdNo},
        {plat::kMbYesNoCancel, {plat::kIdYes, plat::kIdNo, plat::kIdCancel}, plat::kIdCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        std::vector<int> answers;
        for (const plat::host::MessageBoxButton& b : plat::host::MessageBoxButtons(c.style))
            answers.push_back(b.answer);
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(plat::host::MessageBoxEscapeAnswer(c.style), c.escape);
        MessageBoxPicture p;
        ASSERT_TRUE(plat::host::DrawMessageBoxPicture({0, "Text", "Caption", c.style}, p));
        ASSERT_EQ(p.buttons.size(), c.answers.size());
        for (size_t i = 0; i < p.buttons.size(); ++i) {
            EXPECT_EQ(p.buttons[i].answer, c.answers[i]);
            EXPECT_EQ(p.At(p.buttons[i].left, p.buttons[i].top), plat::host::kMessageBoxFrame);
            EXPECT_LE(p.buttons[i].right, p.width);
            EXPECT_LE(p.buttons[i].bottom, p.height);
            if (i > 0) {
                // Strictly greater: neighbouring buttons keep their order and never overlap.
                EXPECT_GT(p.buttons[i].left, p.buttons[i - 1].right);
            }
        }
    }
}

TEST(MessageBoxPicture, TheCaptionShowsInTheTitleAndTheTextBrokenIntoLinesBelow)
{
    const std::string caption = "Civoran not found!";
    const std::string text =
        "Civoran not found!  You must have Civoran installed in order to convert buildings to landmarks.";
    MessageBoxPicture p;
    ASSERT_TRUE(plat::host::DrawMessageBoxPicture({0, text, caption, plat::kMbOk}, p));
    ASSERT_EQ(p.buttons.size(), 1u);
    // Drawn in the title's form, the caption serves as the stencil, and its height also bounds the
    // areas searched below.
    const plat::GlyphCell title = plat::host::DrawMessageBoxLine(caption, true);
    ASSERT_GT(title.Height(), 8);
    EXPECT_EQ(p.At(2, 2), plat::host::kMessageBoxTitle);
    EXPECT_TRUE(ShowsInk(p, title, plat::host::kMessageBoxTitleText, 0, title.Height() + 8));

    const std::vector<std::string> lines = plat::host::BreakMessageBoxText(text, plat::host::kMessageBoxTextWidth);
    // Without a break the checks on the separate lines would prove little, so the text must need
    // at least two.
    ASSERT_GE(lines.size(), 2u) << "the text is wider than a line";
    EXPECT_EQ(Words(lines), Words({text}));
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const plat::GlyphCell ink = plat::host::DrawMessageBoxLine(line, false);
        EXPECT_LE(ink.Width(), plat::host::kMessageBoxTextWidth);
        // The search starts below the title's height and ends at the buttons, so the same words in
        // the caption cannot satisfy it.
        EXPECT_TRUE(ShowsInk(p, ink, plat::host::kMessageBoxText, title.Height(), p.buttons[0].top));
    }
    // The button's label.
    EXPECT_TRUE(ShowsInk(p, plat::host::DrawMessageBoxLine("OK", false), plat::host::kMessageBoxText,
                         p.buttons[0].top, p.buttons[0].bottom));
}

TEST(MessageBoxPicture, LinesBreakAtLineFeedsAndInsideWordsTooLong)
{
    // A carriage return with its line feed makes one break, and two line feeds in a row keep an
    // empty line between them.
    EXPECT_EQ(plat::host::BreakMessageBoxText("one\r\ntwo\n\nthree", 400),
              (std::vector<std::string>{"one", "two", "", "three"}));
    // With no blank to break at, the word has to be cut between letters to stay within 100 pixels.
    const std::string word(200, 'W');
    const std::vector<std::string> lines = plat::host::BreakMessageBoxText(word, 100);
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_LE(plat::host::DrawMessageBoxLine(line, false).Width(), 100);
        joined += line;
    }
    // Joined without separators, the pieces must give the word back, so the cut adds no hyphen and
    // drops no letter.
    EXPECT_EQ(joined, word);
}

}  // namespace
