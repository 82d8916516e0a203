/*
 * Replaces tokens such as "%YEAR%" inside a string with values from the installed game object,
 * string resources, the locale or a plain number. The whole-text calls share one left-to-right
 * scan, which stops at a '%', tries the game tokens, then the custom list, then the callback, and
 * goes on behind whatever was inserted. A token whose value cannot be had stays in the text. The
 * scan relies on one contract: a successful replacement leaves the position on the last inserted
 * character, and a failed attempt leaves it unmoved.
 */
#include "resources/kinds/token_text.h"

#include <string>

#include "foundation/text/locale.h"
#include "foundation/text/locale_mgr.h"
#include "foundation/runtime/random.h"
#include "foundation/com/service_accessors.h"
#include "resources/store/db_record.h"
#include "resources/kinds/string_resource.h"

namespace {

// Read anew at each lookup, so whoever installed the object must set null or another object before
// destroying it.
cORBGameValues* gGameValues = nullptr;

constexpr uint32_t kParadeNameGroup = 0x041F2625;

// Tried in this order at each '%'. The closing '%' keeps one token from matching as the start of
// another.
const char* const kGameTokens[] = {"%MAYOR%",      "%YOURNAME%", "%CITYNAME%",     "%YOURCITY%",
                                   "%POPULATION%", "%YEAR%",     "%ANYNEIGHBOR%", "%PARADENAME%"};

// Leaves out alone when the string cannot be loaded, which callers pass on as "the token stays".
bool StringResourceText(uint32_t instance, uint32_t group, cWQString& out)
{
    cKXStringResRef ref(instance, group);
    ref.Load();
    if (!ref.IsLoaded())
        return false;
    out = ref.GetText();
    return true;
}

// The replacement of a game token; false when it stays.
bool GameTokenValue(const std::string& token, cWQString& out)
{
    cORBGameValues* game = gGameValues;
    // Names and the neighbor need a city, population and year fall back to fixed values without
    // one, and the parade needs only the game object.
    const bool city = game != nullptr && game->HasCity();
    if (token == "%MAYOR%" || token == "%YOURNAME%")
        return city && game->GetMayorName(out);
    if (token == "%CITYNAME%" || token == "%YOURCITY%")
        return city && game->GetCityName(out);
    if (token == "%POPULATION%") {
        int32_t population = 0;
        // The reset to 0 also discards anything a failed call may have written, so without a city
        // the text reads "0" rather than keeping its token.
        if (!city || !game->GetPopulation(&population))
            population = 0;
        out.Sprintf("%d", population);
        return true;
    }
    if (token == "%YEAR%") {
        int32_t year = 1900;
        // As with the population, a missing date still replaces the token, here with "1900".
        if (!city || !game->GetYear(&year))
            year = 1900;
        out.Sprintf("%d", year);
        return true;
    }
    if (token == "%ANYNEIGHBOR%") {
        if (!city)
            return false;
        // The index is drawn separately for each token, so two of them in one text need not name
        // the same neighbor.
        cWQRandom random(kWQRandomSeedFromClock);
        return game->GetNeighborName(random.NextRange(4), out);
    }
    if (token == "%PARADENAME%") {
        int32_t parade = 0;
        if (game == nullptr || !game->GetParadeNumber(&parade))
            return false;
        // The place in this table, not the parade number, picks the string: 19 stands at index 2
        // and gives instance 602, 54 at index 8 gives 608. Reordering or inserting entries shifts
        // the strings.
        static const int32_t kParades[] = {6, 17, 19, 31, 32, 45, 46, 49, 54};
        for (uint32_t i = 0; i < sizeof kParades / sizeof kParades[0]; ++i) {
            if (kParades[i] == parade)
                return StringResourceText(600 + i, kParadeNameGroup, out);
        }
        // A number outside the table still counts as a value: the token is replaced by nothing and
        // disappears from the text.
        out = cWQString();
        return true;
    }
    return false;
}

// Puts replacement over the token at position when the text there is the
// token; position moves to the last inserted character.
bool ReplaceAt(cWQString& text, const std::string& token, const cWQString& replacement, int32_t* position)
{
    std::string s(text.View());
    // For "In %YEAR%!" the position is 3 and six characters go. Inserting "1900" moves the
    // position to 3 + 4 - 1 = 6, the final '0', and the scan resumes at 7. An empty replacement
    // moves it to 2, so the scan resumes at 3, on the character that followed the token. At the
    // start of a text this gives -1, which the scan's + 1 turns back into 0.
    s.replace(static_cast<size_t>(*position), token.size(), replacement.View());
    *position += static_cast<int32_t>(replacement.Length()) - 1;
    text = cWQString(std::string_view(s));
    return true;
}

// The comparison is exact, including case. Checking for a negative position first matters because
// the cast would turn it into a huge offset; a position past the end of the text is not allowed,
// as substr throws there.
bool TokenAt(const cWQString& text, const std::string& token, int32_t position)
{
    return position >= 0 && text.View().substr(static_cast<size_t>(position), token.size()) == token;
}

// Makes at most one replacement and stops at the first source that succeeds. A custom token
// spelled like a game token therefore gets its turn only where the game token has no value.
bool TryAt(cWQString& text, int32_t* position, const cORBTokenTextList* tokens, ORBTokenCallback callback,
           void* context)
{
    if (ExpandGameTokensAt(text, position))
        return true;
    if (tokens != nullptr) {
        for (const cORBTokenText& token : *tokens) {
            if (ExpandCustomToken(text, token, position))
                return true;
        }
    }
    if (callback != nullptr) {
        // A fresh token for each call, so nothing the callback filled in at one '%' carries over
        // to the next.
        cORBTokenText token;
        if (callback(text, *position, token, context))
            return ExpandCustomToken(text, token, position);
    }
    return false;
}

int32_t NextPercent(const cWQString& text, int32_t from)
{
    // Starting at the text's length is allowed and finds nothing, which is how a scan ends after a
    // token at the very end.
    size_t at = text.View().find('%', static_cast<size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

void Expand(cWQString& text, const cORBTokenTextList* tokens, ORBTokenCallback callback, void* context)
{
    for (int32_t position = NextPercent(text, 0); position >= 0;) {
        TryAt(text, &position, tokens, callback, context);
        // The + 1 steps over a '%' that was not replaced, or over the last inserted character.
        // This keeps the loop advancing and keeps a '%' inside inserted text from being taken for
        // a token.
        position = NextPercent(text, position + 1);
    }
}

}  // namespace

cORBGameValues* ORBGetGameValues() { return gGameValues; }
void ORBSetGameValues(cORBGameValues* values) { gGameValues = values; }

bool cORBTokenText::Read(cKXDBRecord& record)
{
    // The order is the record layout and must match Write. Reading stops at the first failure, and
    // the fields read before it keep their new values.
    return record.ReadU32(&mKind) && record.ReadString(mText) && record.ReadU32(&mFirstValue) &&
           record.ReadU32(&mSecondValue) && record.ReadS32(&mNumber);
}

bool cORBTokenText::Write(cKXDBRecord& record) const
{
    return record.WriteU32(mKind) && record.WriteString(mText) && record.WriteU32(mFirstValue) &&
           record.WriteU32(mSecondValue) && record.WriteS32(mNumber);
}

bool cORBTokenText::GetReplacement(cWQString& out) const
{
    // The kind decides what the value fields mean: instance and group for a string, an index for a
    // neighbor, and the signed number for the other three.
    switch (mKind) {
    case kORBTokenKindString:
        return StringResourceText(mFirstValue, mSecondValue, out);
    case kORBTokenKindNumber:
    case kORBTokenKindCurrency: {
        cWQLocaleMgr* locales = KXGetLocaleManager();
        cWQLocale* locale = locales != nullptr ? locales->GetLocale(0) : nullptr;
        if (locale == nullptr)
            return false;
        return mKind == kORBTokenKindNumber ? locale->FormatNumber(mNumber, out) : locale->FormatCurrency(mNumber, out);
    }
    case kORBTokenKindNeighbor:
        return gGameValues != nullptr && gGameValues->HasCity() && gGameValues->GetNeighborName(mFirstValue, out);
    case kORBTokenKindDecimal:
        out.Sprintf("%d", mNumber);
        return true;
    // This includes kind 0 of a default-made token, which therefore never replaces anything.
    default:
        return false;
    }
}

bool ExpandGameToken(cWQString& text, const char* token, int32_t* position)
{
    const std::string wanted(token);
    if (!TokenAt(text, wanted, *position))
        return false;
    cWQString replacement;
    // The value is fetched only after the text has matched, so a '%' that starts no token costs no
    // game call.
    if (!GameTokenValue(wanted, replacement))
        return false;
    return ReplaceAt(text, wanted, replacement, position);
}

bool ExpandCustomToken(cWQString& text, const cORBTokenText& token, int32_t* position)
{
    const std::string wanted(token.mText.View());
    // An empty token would match at every position, so it is refused before the comparison.
    if (wanted.empty() || !TokenAt(text, wanted, *position))
        return false;
    cWQString replacement;
    if (!token.GetReplacement(replacement))
        return false;
    return ReplaceAt(text, wanted, replacement, position);
}

bool ExpandGameTokensAt(cWQString& text, int32_t* position)
{
    for (const char* token : kGameTokens) {
        if (ExpandGameToken(text, token, position))
            return true;
    }
    return false;
}

void ExpandGameTokens(cWQString& text) { Expand(text, nullptr, nullptr, nullptr); }
void ExpandTokens(cWQString& text, const cORBTokenTextList& tokens) { Expand(text, &tokens, nullptr, nullptr); }
void ExpandTokensWithCallback(cWQString& text, ORBTokenCallback callback, void* context)
{
    Expand(text, nullptr, callback, context);
}

bool ReplaceTokenText(cWQString& text, const char* token, const cWQStringInterface& replacement)
{
    // Searches the whole text and needs no '%' around the token. Only the first occurrence
    // changes, so a caller with several must call again.
    std::string s(text.View());
    const size_t at = s.find(token);
    if (at == std::string::npos)
        return false;
    s.replace(at, std::char_traits<char>::length(token), replacement.Data(), replacement.Length());
    text = cWQString(std::string_view(s));
    return true;
}

bool ReplaceTokenTextFrom(cWQString& text, const cWQStringInterface& source, const char* token,
                          const cWQStringInterface& replacement)
{
    // The copy happens before the search, so text holds the source even when the answer is false.
    text = cWQString(source);
    return ReplaceTokenText(text, token, replacement);
}

void cKXStringResRef::GetExpandedText(cWQString& out) const
{
    // An unloaded reference gives an empty string here, while the ExpandInto calls answer false
    // and leave out as it was.
    out = IsLoaded() ? GetText() : cWQString();
    ExpandGameTokens(out);
}

bool cKXStringResRef::ExpandInto(cWQStringInterface& out) const
{
    if (!IsLoaded())
        return false;
    // Expansion works on a local string because the expanders take a cWQString, and out receives
    // only the finished text.
    cWQString text = GetText();
    ExpandGameTokens(text);
    out.AssignString(text);
    return true;
}

bool cKXStringResRef::ExpandIntoWithTokens(cWQStringInterface& out, const cORBTokenTextList& tokens) const
{
    if (!IsLoaded())
        return false;
    cWQString text = GetText();
    // The game tokens are tried here as well, ahead of the given list at each '%'.
    ExpandTokens(text, tokens);
    out.AssignString(text);
    return true;
}
