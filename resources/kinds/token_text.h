#pragma once
// Game tokens in texts: "%MAYOR%", "%CITYNAME%" and the rest stand for
// values of the running game and are replaced where those values exist.
// Custom tokens (cORBTokenText) carry their own replacement rule. Inserted
// text is never expanded again.

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/text/string_object.h"

class cKXDBRecord;

// The values a running game answers for its tokens. This program has no
// game, so none is installed unless a caller sets one.
class cORBGameValues {
public:
    virtual ~cORBGameValues() = default;
    virtual bool HasCity() = 0;
    virtual bool GetMayorName(cWQString& out) = 0;
    virtual bool GetCityName(cWQString& out) = 0;
    virtual bool GetPopulation(int32_t* out) = 0;
    // The year of the city's date.
    virtual bool GetYear(int32_t* out) = 0;
    virtual bool GetNeighborName(uint32_t index, cWQString& out) = 0;
    virtual bool GetParadeNumber(int32_t* out) = 0;
};

// The installed values (not owned); null by default.
cORBGameValues* ORBGetGameValues();
void ORBSetGameValues(cORBGameValues* values);

inline constexpr uint32_t kORBTokenKindString = 1;
inline constexpr uint32_t kORBTokenKindNumber = 2;
inline constexpr uint32_t kORBTokenKindCurrency = 3;
inline constexpr uint32_t kORBTokenKindNeighbor = 4;
inline constexpr uint32_t kORBTokenKindDecimal = 5;

class cORBTokenText {
public:
    cORBTokenText() = default;
    cORBTokenText(uint32_t kind, const char* text, int32_t number) : mKind(kind), mText(text), mNumber(number) {}
    cORBTokenText(uint32_t kind, const char* text, uint32_t firstValue)
        : mKind(kind), mText(text), mFirstValue(firstValue)
    {
    }
    cORBTokenText(const cORBTokenText&) = default;
    cORBTokenText& operator=(const cORBTokenText&) = default;
    virtual ~cORBTokenText() = default;

    // Record form: kind u32, text string, first u32, second u32, number 32-bit.
    bool Read(cKXDBRecord& record);
    bool Write(cKXDBRecord& record) const;

    // The replacement of this token; false when its value is missing.
    bool GetReplacement(cWQString& out) const;

    uint32_t mKind = 0;
    cWQString mText{"%TOKEN%"};
    uint32_t mFirstValue = 0;
    uint32_t mSecondValue = 0;
    int32_t mNumber = 0;
};

using cORBTokenTextList = std::vector<cORBTokenText>;
// Asked where no game token applies; fills the custom token (preset to
// "%TOKEN%") and answers true to have it tried at the position.
using ORBTokenCallback = bool (*)(cWQString& text, int32_t position, cORBTokenText& token, void* context);

// One token at one position: replaced when the text there equals it and its
// value exists; position then points at the last inserted character.
bool ExpandGameToken(cWQString& text, const char* token, int32_t* position);
bool ExpandCustomToken(cWQString& text, const cORBTokenText& token, int32_t* position);
// The eight game tokens in order.
bool ExpandGameTokensAt(cWQString& text, int32_t* position);

void ExpandGameTokens(cWQString& text);
void ExpandTokens(cWQString& text, const cORBTokenTextList& tokens);
void ExpandTokensWithCallback(cWQString& text, ORBTokenCallback callback, void* context);

// The first occurrence of token in text replaced; false when there is none.
bool ReplaceTokenText(cWQString& text, const char* token, const cWQStringInterface& replacement);
// text becomes source with the first occurrence of token replaced.
bool ReplaceTokenTextFrom(cWQString& text, const cWQStringInterface& source, const char* token,
                          const cWQStringInterface& replacement);
