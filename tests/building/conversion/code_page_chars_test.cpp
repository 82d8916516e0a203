#include "building/conversion/code_page_chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/conversion/converter_core.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_names.h"
#include "tests/support/scoped_code_page.h"
#include "windows/controls/win_text_field.h"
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

// A name typed into the landmark field, with the keys that edit it: the
// name check reads the field's text in the characters the field kept whole,
// and a character the field refused leaves no byte behind.
TEST(CodePageChars, TheNameCheckReadsTheTypedNameInTheFieldsCharacters)
{
    constexpr uint32_t kBack = 0x08, kEnd = 0x23, kLeft = 0x25;
    struct Step {
        const char* typed;  // bytes typed, or null for the key
        uint32_t key;
    };
    using F = eLandmarkNameFault;
    const struct {
        uint32_t language;
        uint32_t codePage;
        const char* set;
        std::vector<Step> steps;
        std::string name;
        F fault;
    } cases[] = {
        {kKXLangKorean, 949, "", {{"\x8C\x63", 0}, {nullptr, kBack}, {"A", 0}}, "A", F::kNone},
        {kKXLangSimplifiedChinese, 936, "", {{"\x82\x83", 0}, {nullptr, kBack}, {"A", 0}}, "A", F::kNone},
        {kKXLangKorean, 949, "", {{"\x8C\x63", 0}, {nullptr, kLeft}, {"A", 0}}, "A", F::kNone},
        {kKXLangSimplifiedChinese, 936, "", {{"A\x82\x83", 0}, {nullptr, kBack}}, "", F::kEmpty},
        {kKXLangKorean, 949, "\x8C\x63", {{nullptr, kEnd}, {nullptr, kLeft}, {"A", 0}}, "A\x8C\x63", F::kNone},
        {kKXLangKorean, 949, "\x8C\x63", {{nullptr, kEnd}, {nullptr, kBack}, {"A", 0}}, "A", F::kNone},
        {kKXLangJapanese, 932, "a\x82 b", {{nullptr, kEnd}, {nullptr, kLeft}, {nullptr, kLeft}, {nullptr, kBack}},
         "a b", F::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* field = new cKXWinTextField(true);
        field->AddRef();
        field->SetLanguage(c.language);
        field->SetTextChars(c.set);
        for (const Step& step : c.steps) {
            if (step.typed == nullptr)
                field->OnKeyDown(step.key, 0);
            for (const char* b = step.typed; b != nullptr && *b != 0; ++b)
                field->OnChar(static_cast<uint8_t>(*b));
        }
        const std::string text = field->Text();
        field->Release();
        EXPECT_EQ(text, c.name);
        EXPECT_EQ(CheckLandmarkName(cWQString(text.data(), uint32_t(text.size())), c.codePage), c.fault);
        // The check's one-byte characters are the field's.
        std::string checked;
        ForEachSingleByteChar(text, c.codePage, [&](char b) { checked.push_back(b); });
        std::string kept;
        for (uint32_t i = 0; i < text.size();) {
            const uint32_t n = KXCodePageCharLength(text.data(), uint32_t(text.size()), i, c.language);
            if (n == 1)
                kept.push_back(text[i]);
            i += n;
        }
        EXPECT_EQ(checked, kept);
    }
}

}  // namespace
}  // namespace travonel_test
