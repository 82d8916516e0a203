// The program's string table by language, and the formatter for texts that
// come from data.

#include <gtest/gtest.h>

#include <string>

#include "app/string_table.h"
#include "platform/modules/modules.h"

namespace {

std::string Load(uint32_t id, uint32_t language, uintptr_t module = plat::GetModuleInstance())
{
    cWQString text;
    return LoadStringForLanguage(text, id, language, module).Std();
}

TEST(StringTable, VariantIdsStepByFiveUntilTheNextEntry)
{
    struct Case {
        uint32_t language;
        uint32_t expected;
    };
    const Case cases[] = {{0, 100100}, {1, 100100}, {2, 100105}, {3, 100110}, {20, 100195},
                          // From 21 on the variant would be the next entry's base id.
                          {21, 100100}, {41, 100100}, {43, 100100}};
    for (const Case& c : cases)
        EXPECT_EQ(StringVariantId(100100, c.language), c.expected) << "language " << c.language;
}

TEST(StringTable, TheProgramCarriesTheBaseTexts)
{
    EXPECT_EQ(Load(kStrDialogTitle, 1), "Domivex to Travonel");
    EXPECT_EQ(Load(kStrSaveButtonText, 1), "Save as a Landmark");
    EXPECT_EQ(Load(kStrGameNotFoundCaption, 1), "Civoran not found!");
    EXPECT_EQ(Load(kStrGameNotFoundText, 1),
              "Civoran not found!  You must have Civoran installed in order to convert buildings to landmarks.");
    EXPECT_EQ(Load(kStrConversionErrorBase + 800, 1),
              "Building names cannot contain any of the following characters: ");
    EXPECT_EQ(Load(100000, 1), "ZelmID:" + std::string(40, 'x'));
    // No entry: the empty text.
    EXPECT_EQ(Load(kStrFailureText, 1), "");
    EXPECT_EQ(Load(kStrFailureText, 7), "");
}

TEST(StringTable, OtherLanguagesFallBackToTheBaseText)
{
    // French looks for 100110 first, which the program does not carry.
    EXPECT_EQ(Load(kStrDialogTitle, 3), "Domivex to Travonel");
    // Language 21 keeps its own text instead of the next entry's.
    EXPECT_EQ(Load(kStrDialogTitle, 21), "Domivex to Travonel");
    EXPECT_EQ(Load(kStrSaveCaption, 41), "Save as Landmark");
}

TEST(StringTable, VariantsOfAModuleAreFoundAndCut)
{
    const uintptr_t module = 0x5700;
    const std::string german = "Domivex zu Travonel";
    const std::string base = "base";
    // Stored under the id less 65536, as a 16-bit resource id.
    plat::RegisterModuleResource(module, kStringResourceType, 100100 - 65536, base.data(), uint32_t(base.size()));
    plat::RegisterModuleResource(module, kStringResourceType, 100115 - 65536, german.data(), uint32_t(german.size()));
    const std::string longText(300, 'a');
    plat::RegisterModuleResource(module, kStringResourceType, 100200 - 65536, longText.data(),
                                 uint32_t(longText.size()));
    const char zeroInside[] = {'a', 'b', '\0', 'c'};
    plat::RegisterModuleResource(module, kStringResourceType, 100300 - 65536, zeroInside, sizeof zeroInside);

    EXPECT_EQ(Load(100100, 4, module), german);
    EXPECT_EQ(Load(100100, 1, module), base);
    EXPECT_EQ(Load(100100, 5, module), base);
    EXPECT_EQ(Load(100200, 1, module), std::string(kMaxStringLength, 'a'));
    EXPECT_EQ(Load(100300, 1, module), "ab");
    for (uint32_t id : {100100u, 100115u, 100200u, 100300u})
        plat::UnregisterModuleResource(module, kStringResourceType, id - 65536);
}

TEST(StringTable, FormatFillsOnlyTheExpectedPlaces)
{
    struct Case {
        const char* format;
        const char* argument;
        const char* expected;
    };
    const Case cases[] = {
        {"Travonel has saved '%s' as a landmark.", "Tower", "Travonel has saved 'Tower' as a landmark."},
        {"%d items", "7", "7 items"},
        {"100%% sure: %s", "yes", "100% sure: yes"},
        // Anything a printf would read an argument for stays as it is.
        {"%n%x%p %s %08d", "A", "%n%x%p A %08d"},
        {"ends in %", "x", "ends in %"},
        {"%s and %s", "it", "it and it"},
        {"no place", "x", "no place"},
        // The argument's own '%' is never read again.
        {"[%s]", "%s%n", "[%s%n]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatText(cWQString(c.format), c.argument).Std(), c.expected) << c.format;
}

}  // namespace
