#pragma once
// The program's own texts: a string table compiled into the program, one
// entry per (id - 65536), with a variant for language n at id + 5 (n - 1).

#include <cstdint>

#include "foundation/text/string_object.h"

inline constexpr uint32_t kStrDialogTitle = 100100;
inline constexpr uint32_t kStrSaveButtonText = 100200;
inline constexpr uint32_t kStrSaveCaption = 100500;
inline constexpr uint32_t kStrSaveConfirm = 100600;
inline constexpr uint32_t kStrSuccessCaption = 100700;
inline constexpr uint32_t kStrSuccessAskAnother = 100800;
inline constexpr uint32_t kStrFailureCaption = 100900;
inline constexpr uint32_t kStrFailureText = 101000;
inline constexpr uint32_t kStrUnsupportedNotice = 101400;
inline constexpr uint32_t kStrSupportForumNotice = 101500;
inline constexpr uint32_t kStrConversionErrorBase = 102000;  // + 100 n: error code n
inline constexpr uint32_t kStrGameNotFoundCaption = 102600;
inline constexpr uint32_t kStrGameNotFoundText = 102700;
// Landmark names refused for other reasons than the characters of code 8.
inline constexpr uint32_t kStrNameEmpty = 104100;
inline constexpr uint32_t kStrNameOtherCharacters = 104200;  // %s: the characters
inline constexpr uint32_t kStrNameTooLong = 104300;          // %d: the longest length
inline constexpr uint32_t kStrNameEdge = 104400;
inline constexpr uint32_t kStrNameNoCharacter = 104500;
inline constexpr uint32_t kStrNameDevice = 104600;
inline constexpr uint32_t kStrNameUnshown = 104700;

// The module resource type of string entries.
inline constexpr uint32_t kStringResourceType = 6;
// Longest text an entry yields (the loader's buffer less its zero).
inline constexpr uint32_t kMaxStringLength = 255;

// The entry id tried first for a language. Variants lie 5 apart, so from
// language 21 on the variant would be the next entry's base text: those
// languages use the base id.
uint32_t StringVariantId(uint32_t id, uint32_t language);

// Fills text with the entry for the current language, else the base entry,
// else the empty text; returns text.
cWQString& LoadStringByLanguage(cWQString& text, uint32_t id);
// The same for a given language and module (tests, other modules).
cWQString& LoadStringForLanguage(cWQString& text, uint32_t id, uint32_t language, uintptr_t module);

// Fills a text that may come from data (a string table of the game or of
// the program): each "%s" or "%d" takes the argument, "%%" gives "%", and
// every other '%' is copied as it stands. Never a printf format.
cWQString FormatText(const cWQStringInterface& format, std::string_view argument);
