/*
 * Drives the token expander with literal texts and compares what comes back. The helper copies a C
 * string into a cWQString, runs ExpandGameTokens on it in place and returns the result as a
 * std::string. Game values come from a fake that a test installs through ORBSetGameValues, which
 * keeps it until told otherwise, so the fixture clears it after each test. The remaining tests
 * bring their own tokens or a callback, or send a token through an in-memory record.
 */
#include "resources/kinds/token_text.h"

#include <gtest/gtest.h>

#include "resources/kinds/string_resource.h"
#include "tests/resources/memory_record.h"

using travonel_test::Bytes;
using travonel_test::cMemoryRecord;

namespace {

// Each getter answers a fixed value that differs from the no-game defaults, so an expected text
// shows whether the game or the default was used.
class cFakeGame : public cORBGameValues {
public:
    bool HasCity() override { return city; }
    bool GetMayorName(cWQString& out) override
    {
        out = cWQString("Ada");
        return true;
    }
    bool GetCityName(cWQString& out) override
    {
        // The percent sign ends up inside the expanded text, so an expander that scanned its own
        // insertions again would meet a token sign here.
        out = cWQString("100% Town");
        return true;
    }
    bool GetPopulation(int32_t* out) override
    {
        *out = 4321;
        return true;
    }
    bool GetYear(int32_t* out) override
    {
        *out = 2001;
        return true;
    }
    bool GetNeighborName(uint32_t index, cWQString& out) override
    {
        // The test expects "Near", so the expander has to ask with an index from 0 to 3.
        out = cWQString(index < 4 ? "Near" : "Far");
        return true;
    }
    bool GetParadeNumber(int32_t* out) override
    {
        *out = 7;  // no parade string: the token goes
        return true;
    }
    // With false the game counts as absent even while it is installed.
    bool city = true;
};

std::string Expanded(const char* text)
{
    cWQString s(text);
    ExpandGameTokens(s);
    return std::string(s.View());
}

class TokenTextTest : public testing::Test {
protected:
    // Runs before the fixture and its game member are destroyed, so the expander is not left with
    // a pointer to a dead object.
    void TearDown() override { ORBSetGameValues(nullptr); }
    cFakeGame game;
};

}  // namespace

TEST_F(TokenTextTest, WithoutAGameOnlyYearAndPopulationAreReplaced)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Without a game the year falls back to 1900 and the population to 0, while names stay as
    // written, percent signs included. Matching is case-sensitive, and a lone sign at the end of
    // the text is kept.
    const Case cases[] = {
        {"Dear %MAYOR% of %CITYNAME%", "Dear %MAYOR% of %CITYNAME%"},
        {"In %YEAR%, %POPULATION% lived here", "In 1900, 0 lived here"},
        {"%YEARS% %YEAR%", "%YEARS% 1900"},  // only a prefix of a token: skipped, the scan goes on
        {"%year%", "%year%"},
        {"100%", "100%"},
        {"%ANYNEIGHBOR% %PARADENAME%", "%ANYNEIGHBOR% %PARADENAME%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expanded(c.text), c.expected) << c.text;
}

TEST_F(TokenTextTest, GameValuesReplaceTokensAndInsertedTextIsNotExpandedAgain)
{
    ORBSetGameValues(&game);
    EXPECT_EQ(Expanded("%MAYOR%/%YOURNAME% of %CITYNAME%%YEAR%"), "Ada/Ada of 100% Town2001");
    EXPECT_EQ(Expanded("%POPULATION% %ANYNEIGHBOR% [%PARADENAME%]"), "4321 Near []");
    game.city = false;
    // The game is still installed, yet the year is 1900 and not 2001: HasCity decides before the
    // other getters count.
    EXPECT_EQ(Expanded("%MAYOR% %YEAR% %POPULATION%"), "%MAYOR% 1900 0");
}

TEST_F(TokenTextTest, CustomTokensAfterGameTokensAndThroughTheCallback)
{
    // Kind 99 gives no replacement, so "%ODD%" stays in the text, while the decimal kind keeps the
    // minus sign of -12.
    const cORBTokenTextList tokens = {cORBTokenText(kORBTokenKindDecimal, "%COUNT%", int32_t{-12}),
                                      cORBTokenText(99, "%ODD%", int32_t{1})};
    cWQString s("%COUNT% items, %ODD%, %YEAR%");
    ExpandTokens(s, tokens);
    EXPECT_EQ(std::string(s.View()), "-12 items, %ODD%, 1900");

    cWQString t("a %X% b %Y%");
    int calls = 0;
    // The callback is asked at each percent sign, with its offset. In "a %X% b %Y%" the first sign
    // is at offset 2; accepting there turns the text into "a 5 b %Y%", and the two signs left are
    // at 6 and 8, both refused.
    ExpandTokensWithCallback(
        t,
        [](cWQString&, int32_t position, cORBTokenText& token, void* context) {
            ++*static_cast<int*>(context);
            EXPECT_EQ(std::string(token.mText.View()), "%TOKEN%");
            if (position != 2)
                return false;
            // The token's text says what to replace at this position and its value what to put
            // there; until now it held the "%TOKEN%" filler.
            token = cORBTokenText(kORBTokenKindDecimal, "%X%", int32_t{5});
            return true;
        },
        &calls);
    EXPECT_EQ(std::string(t.View()), "a 5 b %Y%");
    EXPECT_EQ(calls, 3);  // at "%X%", then at both signs of "%Y%"
}

TEST_F(TokenTextTest, EmptyReplacementAtTheStartKeepsScanning)
{
    ORBSetGameValues(&game);
    // The first token vanishes and "%YEAR%" slides to offset 0, so the scan has to look at the
    // same offset again instead of stepping past it.
    EXPECT_EQ(Expanded("%PARADENAME%%YEAR%"), "2001");
}

TEST_F(TokenTextTest, ReplaceTokenTextChangesTheFirstOccurrenceOnly)
{
    cWQString s("x %A% %A%");
    EXPECT_TRUE(ReplaceTokenText(s, "%A%", cWQString("1")));
    EXPECT_EQ(std::string(s.View()), "x 1 %A%");
    EXPECT_FALSE(ReplaceTokenText(s, "%B%", cWQString("2")));
    cWQString out;
    // This form reads from a separate source and writes the result to out; an empty replacement
    // simply removes the token.
    EXPECT_TRUE(ReplaceTokenTextFrom(out, cWQString("<%A%>"), "%A%", cWQString("")));
    EXPECT_EQ(std::string(out.View()), "<>");
}

TEST_F(TokenTextTest, RecordFormRoundTripsAndShortRecordsFail)
{
    cORBTokenText token(kORBTokenKindString, "%NAME%", uint32_t{0x11223344});
    token.mSecondValue = 7;
    token.mNumber = -2;
    cMemoryRecord record;
    ASSERT_TRUE(token.Write(record));
    // Little-endian layout: kind (4 bytes), text length (4), the 6 characters without a
    // terminator, then three 4-byte values, 26 bytes in all.
    EXPECT_EQ(record.mBytes, Bytes({1, 0, 0, 0, 6, 0, 0, 0, '%', 'N', 'A', 'M', 'E', '%', 0x44, 0x33, 0x22, 0x11, 7, 0,
                                    0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    cORBTokenText back;
    // Writing did not move the read position, so the same record can be read from its first byte.
    ASSERT_TRUE(back.Read(record));
    EXPECT_EQ(back.mKind, 1u);
    EXPECT_EQ(std::string(back.mText.View()), "%NAME%");
    EXPECT_EQ(back.mFirstValue, 0x11223344u);
    EXPECT_EQ(back.mSecondValue, 7u);
    EXPECT_EQ(back.mNumber, -2);

    // The cuts fall before the kind, inside the kind, after two of the six characters, and one
    // byte short of the last number.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{10}, record.mBytes.size() - 1}) {
        cMemoryRecord shortRecord(std::vector<uint8_t>(record.mBytes.begin(), record.mBytes.begin() + cut));
        cORBTokenText partial;
        EXPECT_FALSE(partial.Read(shortRecord)) << cut;
    }
}

TEST_F(TokenTextTest, StringReferenceWithoutAStringExpandsToNothing)
{
    // A default reference names no string. Both expand calls then fail and leave the output alone,
    // whereas GetExpandedText clears it.
    cKXStringResRef none;
    cWQString out("kept");
    EXPECT_FALSE(none.ExpandInto(out));
    EXPECT_FALSE(none.ExpandIntoWithTokens(out, {}));
    EXPECT_EQ(std::string(out.View()), "kept");
    none.GetExpandedText(out);
    EXPECT_EQ(out.Length(), 0u);
}
