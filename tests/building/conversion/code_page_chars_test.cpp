#include "building/conversion/code_page_chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/conversion/converter_core.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_names.h"
#include "tests/support/scoped_code_page.h"
#include "windows/core/lead_bytes.h"

namespace travonel_test {
namespace {

constexpr uint32_t kDoubleBytePages[] = {932, 936, 949, 950};

TEST(CodePageChars, ATypedNameHoldsACharacterByThePathCodesCharacters)
{
    const struct {
        uint32_t codePage;
        std::string text;
        bool holds;
    } cases[] = {
        {932, "\x95\x5C", false},            // 表: its trail byte is no backslash
        {950, "\xBA\x5C", false},            // one character ending in 0x5C
        {950, "\xB3\x5C\xA4\xF3", false},
        {950, "a\\b", true},
        // 0x85 leads no character of 950: it stands alone, and the page has
        // no character for it, so the host could not name a file with it.
        {950, "\x85\xBA\x5C", true},
        {950, "\x97", true},
        {950, "\xFA\xA1", true},             // the user-defined rows have no host character
        {950, "\xB6", true},                 // half a character
        {1252, "caf\xE9", false},
        {1252, "a\x81", true},               // no character in 1252
        {936, "\x80", false},                // the euro sign of 936
    };
    for (const auto& c : cases)
        EXPECT_EQ(HoldsCharOf(c.text, "<>:\"/\\|*?", c.codePage), c.holds) << c.codePage << " '" << c.text << "'";
}

TEST(CodePageChars, TheNameChecksAndTheTextFieldsShareTheFileLayersLeadBytes)
{
    const uint32_t languages[] = {kKXLangJapanese, kKXLangSimplifiedChinese, kKXLangKorean,
                                  kKXLangTraditionalChinese};
    for (size_t k = 0; k < 4; ++k) {
        for (uint32_t byte = 0; byte < 0x100; ++byte) {
            EXPECT_EQ(KXIsLeadByte(languages[k], byte), plat::IsLeadByteOf(kDoubleBytePages[k], uint8_t(byte)))
                << kDoubleBytePages[k] << " " << byte;
        }
    }
    cScopedCodePage chinese(950);
    EXPECT_FALSE(plat::IsDBCSLeadByte(0x97));
    EXPECT_TRUE(plat::IsDBCSLeadByte(0xA1));
}

// Every name of one or two bytes, and each followed by a whole character:
// a name that the check accepts makes the paths of its landmark with the
// components the check saw, each written in UTF-8 on the host.
TEST(CodePageChars, EveryAcceptedLandmarkNameMakesItsOwnPaths)
{
    for (uint32_t page : kDoubleBytePages) {
        cScopedCodePage scoped(page);
        std::vector<std::string> names;
        for (uint32_t a = 0x80; a < 0x100; ++a) {
            names.push_back(std::string(1, char(a)));
            for (uint32_t b = 0x40; b < 0x100; ++b) {
                names.push_back(std::string{char(a), char(b)});
                names.push_back(std::string{char(a), char(b), char(b)});
            }
        }
        size_t accepted = 0;
        for (const std::string& name : names) {
            if (CheckLandmarkName(cWQString(name.data(), uint32_t(name.size())), page) != eLandmarkNameFault::kNone)
                continue;
            ++accepted;
            std::string host;
            ASSERT_TRUE(plat::MapPath("C:\\nowhere-made\\Plugin\\" + name + "\\" + name + ".DAT", &host))
                << page << " " << std::hex << int(uint8_t(name[0]));
            std::string utf8;
            ASSERT_TRUE(plat::ProgramNameToHostName(name, &utf8));
            EXPECT_EQ(host, "/nowhere-made/Plugin/" + utf8 + "/" + utf8 + ".DAT")
                << page << " " << std::hex << int(uint8_t(name[0])) << " " << int(uint8_t(name.back()));
            if (HasFailure())
                return;
        }
        EXPECT_GT(accepted, 1000u) << page;
    }
}

}  // namespace
}  // namespace travonel_test
