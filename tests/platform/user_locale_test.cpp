/*
 * Checks how a locale name becomes a Windows language id and which environment variable supplies
 * the name. The first test passes names straight to the conversion. The second sets LC_ALL,
 * LC_MESSAGES and LANG and asks for the resulting id, so it covers the choice and the conversion
 * together.
 */
#include "platform/locale/user_locale.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"

namespace {

using travonel_test::cScopedEnv;

TEST(UserLocale, LocaleNamesGiveWindowsLanguageIds)
{
    // The low ten bits of an id are the language and the bits above them the sublanguage: 0x040C
    // and 0x0C0C are both language 0x0C, with sublanguages 1 and 3.
    const struct {
        const char* name;
        uint32_t id;
    } cases[] = {
        // No language: US English.
        {nullptr, 0x0409}, {"", 0x0409}, {"C", 0x0409}, {"POSIX", 0x0409}, {"C.UTF-8", 0x0409},
        // Language and territory.
        {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809}, {"en_AU.utf8", 0x0C09}, {"fr_FR", 0x040C},
        {"fr_CA.UTF-8", 0x0C0C}, {"fr_BE@euro", 0x080C}, {"de_DE.UTF-8", 0x0407}, {"de_CH", 0x0807},
        {"de_AT", 0x0C07}, {"it_CH", 0x0810}, {"es_ES.UTF-8", 0x0C0A}, {"es_MX", 0x080A},
        {"es_AR", 0x2C0A}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"zh_CN.GB2312", 0x0804},
        {"zh_TW.Big5", 0x0404}, {"zh_HK", 0x0C04}, {"ja_JP.eucJP", 0x0411}, {"ko_KR.UTF-8", 0x0412},
        {"ar_EG", 0x0C01}, {"sv_FI", 0x081D}, {"nn_NO", 0x0814}, {"nb_NO.UTF-8", 0x0414},
        {"he_IL", 0x040D}, {"uk_UA", 0x0422}, {"vi_VN", 0x042A}, {"th_TH", 0x041E},
        // Letter case does not matter.
        {"FR_ca", 0x0C0C}, {"En_gB.UTF-8", 0x0809},
        // A language alone, or with a territory not listed: its main id.
        {"fr", 0x040C}, {"de_BE", 0x0407}, {"es", 0x0C0A}, {"zh", 0x0804}, {"ru_RU", 0x0419},
        {"pl", 0x0415}, {"en_IN", 0x0409}, {"fr@euro", 0x040C},
        // A language without a Windows id here, or no language at all.
        {"xx_YY", 0x0409}, {"eo", 0x0409}, {"_FR", 0x0409}, {"e", 0x0409}, {"fra_FR", 0x0409},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        EXPECT_EQ(plat::WindowsLanguageIdOfLocaleName(c.name), c.id);
    }
}

TEST(UserLocale, TheEnvironmentIsAskedInOrder)
{
    // The first variable that is set and not empty decides, even when it names no language: POSIX
    // in LC_ALL gives 0x0409 although LC_MESSAGES holds fr_FR.
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        uint32_t id;
    } cases[] = {
        {"de_DE", "fr_FR", "ja_JP", 0x0407},
        {nullptr, "fr_FR", "ja_JP", 0x040C},
        {"", "fr_FR", "ja_JP", 0x040C},  // empty counts as not set
        {nullptr, nullptr, "ja_JP", 0x0411},
        {nullptr, "", "ja_JP", 0x0411},
        {nullptr, nullptr, "C", 0x0409},
        {"POSIX", "fr_FR", nullptr, 0x0409},
        {nullptr, nullptr, nullptr, 0x0409},
    };
    for (const auto& c : cases) {
        cScopedEnv env;
        env.Set("LC_ALL", c.lcAll);
        env.Set("LC_MESSAGES", c.lcMessages);
        env.Set("LANG", c.lang);
        // Asked after the variables are set, so a failure shows the name chosen for this row.
        SCOPED_TRACE(plat::GetUserLocaleName());
        EXPECT_EQ(plat::GetUserDefaultLCID(), c.id);
    }
}

}  // namespace
