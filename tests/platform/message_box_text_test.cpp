// The box printed to standard error (no window system, no X box) shows the
// program's code-page text as UTF-8, as terminals read it.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/message_box.h"
#include "platform/locale/code_page.h"

namespace {

struct TextCase {
    const char* name;
    uint32_t codePage;
    const char* caption;
    const char* text;
    const char* printed;
};

TEST(MessageBoxText, TheStandardErrorBoxShowsCodePageTextAsUtf8)
{
    const TextCase cases[] = {
        {"ascii", 1252, "Note", "plain", "[Note] plain\n"},
        {"western letters", 1252, "Caf\xE9", "d\xE9j\xE0 vu", "[Caf\xC3\xA9] d\xC3\xA9j\xC3\xA0 vu\n"},
        {"euro and quotes", 1252, "\x80", "\x93x\x94", "[\xE2\x82\xAC] \xE2\x80\x9Cx\xE2\x80\x9D\n"},
        {"double-byte", 932, "\x93\xFA", "a\x96{", "[\xE6\x97\xA5] a\xE6\x9C\xAC\n"},
        // 0x81 has no character in 1252: a mark in its place, the rest kept.
        {"undefined byte", 1252, "Note", "A\x81" "B", "[Note] A?B\n"},
    };
    const uint32_t old = plat::GetProcessCodePage();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SetProcessCodePage(c.codePage);
        testing::internal::CaptureStderr();
        const int answer = plat::MessageBox(0, c.text, c.caption, plat::kMbOk);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, plat::kIdOk);
        EXPECT_EQ(printed, c.printed);
    }
    plat::SetProcessCodePage(old);
}

}  // namespace
