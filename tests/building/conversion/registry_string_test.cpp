// The registry reader over a registry file the test writes, and the byte
// scrambler the registration code goes through.
#include "building/conversion/registry_string.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using travonel_test::cScopedEnv;

// Fixture for the tests that need a registry: each test gets its own temp folder holding a
// registry file, and the environment variable names that file. Tests can then rewrite the file or
// point the variable elsewhere.
class RegistryString : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without its folder.
        ASSERT_TRUE(mFolder.Ok());
        // Long and TooLong sit on either side of the buffer limit: 1023 characters plus the
        // terminator make 1024 bytes and still fit, one more character does not.
        mFolder.Write("registry.ini",
                      "[HKEY_LOCAL_MACHINE\\Software\\X]\n"
                      "Y = REG_SZ:AB\n"
                      "Seven = REG_DWORD:7\n"
                      "Big = REG_DWORD:0xFFFFFFFF\n"
                      "Empty = REG_SZ:\n"
                      "Blob = REG_BINARY:0102\n"
                      "Long = REG_SZ:" + std::string(1023, 'x') + "\n"
                      "TooLong = REG_SZ:" + std::string(1024, 'x') + "\n"
                      "[HKEY_CURRENT_USER\\Deep\\Key\\Path]\n"
                      "V = REG_SZ:user\n");
        mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("registry.ini").c_str());
    }

    // Declared before mEnv and so destroyed after it, which keeps the folder alive for as long as
    // mEnv exists.
    cTestTempFolder mFolder;
    cScopedEnv mEnv;
};

TEST_F(RegistryString, ReadsValuesByOneText)
{
    struct Case {
        const char* text;
        bool found;
        // String values carry their stored zero, so they are built with an explicit length: "AB"
        // is read as 3 bytes. Numbers come back as decimal text without a terminator.
        std::string value;
    };
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\X\\Y", true, std::string("AB\0", 3)},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\x\\y", true, std::string("AB\0", 3)},  // key and name ignore case
        {"HKEY_LOCAL_MACHINE\\Software\\X\\Seven", true, "7"},
        {"HKEY_LOCAL_MACHINE\\Software\\X\\Big", true, "4294967295"},
        {"HKEY_LOCAL_MACHINE\\Software\\X\\Empty", true, std::string(1, '\0')},
        {"HKEY_LOCAL_MACHINE\\Software\\X\\Long", true, std::string(1023, 'x') + '\0'},
        {"HKEY_CURRENT_USER\\Deep\\Key\\Path\\V", true, std::string("user\0", 5)},
        {"hkey_local_machine\\Software\\X\\Y", false, ""},  // the hive is exact
        {"HKEY_LOCAL_MACHINE\\Y", false, ""},               // no key path
        {"HKEY_LOCAL_MACHINE", false, ""},
        {"HKEY_NOWHERE\\Software\\X\\Y", false, ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X\\Missing", false, ""},
        {"HKEY_LOCAL_MACHINE\\Software\\Nope\\Y", false, ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X\\Blob", false, ""},     // neither string nor number
        {"HKEY_LOCAL_MACHINE\\Software\\X\\TooLong", false, ""},  // does not fit the buffer
        {"HKEY_USERS\\Software\\X\\Y", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const cWQString text(c.text);
        // The preset text shows that a failed read leaves the output as it was.
        cWQString out("unchanged");
        EXPECT_EQ(ReadRegistryString(&text, &out), c.found);
        // Compares by length, because a C string comparison would stop at the zero and miss
        // whether it was counted.
        EXPECT_EQ(std::string(out.Data(), out.Length()), c.found ? c.value : "unchanged");
    }
}

TEST_F(RegistryString, MissingFileIsNotThere)
{
    // Replaces the path set by SetUp with a file that was never written.
    mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("none.ini").c_str());
    const cWQString text("HKEY_LOCAL_MACHINE\\Software\\X\\Y");
    cWQString out("kept");
    EXPECT_FALSE(ReadRegistryString(&text, &out));
    EXPECT_STREQ(out.CStr(), "kept");
    EXPECT_EQ(MakeRegistrationCode().Length(), 0u);
}

// Runs ScrambleString on a buffer prefilled with a marker byte, to check where it stops writing.
// For "abc" the buffer has 5 bytes: 3 scrambled, a zero at index 3 and the marker at index 4. The
// call passes no length, so the text must not contain a zero byte.
std::string Scramble(const std::string& text, const char* key)
{
    std::string out(text.size() + 2, '\x55');
    EXPECT_TRUE(ScrambleString(text.c_str(), out.data(), key));
    EXPECT_EQ(out[text.size()], '\0');
    EXPECT_EQ(out[text.size() + 1], '\x55');  // exactly length + 1 bytes written
    return out.substr(0, text.size());
}

// Traced for key "ab": 01^C5 = C4, 02^C6 = C4, then the key starts over and 03^C5 = C6.
TEST(ScrambleString, XorsWithTheKeyPlusAHundredRepeating)
{
    // 'a' + 100 = 0xC5; 'b' + 100 = 0xC6.
    EXPECT_EQ(Scramble("\x01\x02\x03", "ab"), "\xC4\xC4\xC6");
    EXPECT_EQ(Scramble("", "ab"), "");
    // A byte equal to the key byte plus 100 scrambles to zero.
    EXPECT_EQ(Scramble("\xC5", "a"), std::string(1, '\0'));
    // Round trip: scrambling twice gives the text back.
    EXPECT_EQ(Scramble(Scramble("registration", "xyz"), "xyz"), "registration");
}

TEST(ScrambleString, DefaultKeyIsEighteenLettersOrDigitsAndRepeats)
{
    const std::string key = kScrambleDefaultKey;
    // Fatal, since the wrap check on byte 18 below relies on this length.
    ASSERT_EQ(key.size(), 18u);
    for (char c : key)
        EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
    // Two characters longer than the key, so the key has to start over.
    const std::string text(20, 'Q');
    const std::string byDefault = Scramble(text, nullptr);
    EXPECT_EQ(byDefault, Scramble(text, kScrambleDefaultKey));
    EXPECT_EQ(byDefault, Scramble(text, ""));  // an empty key would never repeat
    // Byte 18 is scrambled with key byte 0 again.
    EXPECT_EQ(byDefault[18], byDefault[0]);
    // The casts keep plain char's signedness out of the comparison; letters and digits plus 100
    // all exceed 127.
    EXPECT_EQ(static_cast<uint8_t>(byDefault[0]), static_cast<uint8_t>('Q' ^ static_cast<uint8_t>(key[0] + 100)));
}

TEST_F(RegistryString, RegistrationCodeIsTheScrambledValueByLength)
{
    struct Case {
        const char* line;
        std::string expected;  // before scrambling; the terminator stays zero
    };
    const Case cases[] = {
        {"qrgc = REG_SZ:AB", "AB"},  // then the stored zero
        {"qrgc = REG_DWORD:123", "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Written under the name mEnv already points to, so the next read finds this value.
        mFolder.Write("registry.ini", std::string("[HKEY_LOCAL_MACHINE\\Software\\Ostrelle\\Quarn\\Civoran]\n") +
                                          c.line + "\n");
        const cWQString code = MakeRegistrationCode();
        const bool isString = std::string(c.line).find("REG_SZ") != std::string::npos;
        // Both cases give 3: "AB" plus its stored zero, and "123" with none.
        ASSERT_EQ(code.Length(), c.expected.size() + (isString ? 1 : 0));
        std::string scrambled = Scramble(c.expected, nullptr);
        // Scramble drops the terminator, so it is put back here unscrambled, as the code is
        // expected to end.
        if (isString)
            scrambled.push_back('\0');
        EXPECT_EQ(std::string(code.Data(), code.Length()), scrambled);
    }
}

}  // namespace
