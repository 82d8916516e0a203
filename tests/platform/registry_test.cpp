// The registry file: sections, typed values, matching rules and bad lines.
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using plat::ReadRegistryValue;
using plat::RegistryType;
using plat::RegistryValue;

class RegistryTest : public testing::Test
{
protected:
    void Write(const std::string &text)
    {
        std::ofstream(mPath, std::ios::binary) << text;
        mEnv.Set("TRAVONEL_REGISTRY", mPath.c_str());
    }
    bool Read(const char *hive, const char *key, const char *name, RegistryValue *out)
    {
        return ReadRegistryValue(hive, key, name, out);
    }

    cTestTempFolder mFolder;
    std::string mPath = mFolder.Host("registry.ini");
    travonel_test::cScopedEnv mEnv;
};

const char kSample[] = "; written by a test\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Game]\n"
                       "InstalledPath = REG_SZ:C:\\Games\\Game\\\r\n"
                       "Language = REG_DWORD:3\n"
                       "Mask=REG_DWORD:0x1F\n"
                       "Empty = REG_SZ:\n"
                       "[HKEY_CURRENT_USER\\Software\\Maker\\Game]\n"
                       "Language = REG_SZ:de\n"
                       "[HKEY_LOCAL_MACHINE_X\\SOFTWARE\\Maker\\Game]\n"
                       "Other = REG_SZ:not this hive\n";

TEST_F(RegistryTest, FindsValuesByTheMatchingRules)
{
    Write(kSample);
    struct Case {
        const char *hive;
        const char *key;
        const char *name;
        bool found;
        RegistryType type;
        const char *text;
        uint32_t number;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "InstalledPath", true,
         RegistryType::kString, "C:\\Games\\Game\\", 0},
        // Key paths and names ignore case; a trailing separator names the same key.
        {"HKEY_LOCAL_MACHINE", "Software\\maker\\GAME\\", "installedpath", true,
         RegistryType::kString, "C:\\Games\\Game\\", 0},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Language", true, RegistryType::kDword, "",
         3},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Mask", true, RegistryType::kDword, "",
         0x1F},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Empty", true, RegistryType::kString, "",
         0},
        {"HKEY_CURRENT_USER", "Software\\Maker\\Game", "Language", true, RegistryType::kString,
         "de", 0},
        // Hive names match exactly.
        {"hkey_local_machine", "SOFTWARE\\Maker\\Game", "Language", false, {}, "", 0},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Other", false, {}, "", 0},
        {"HKEY_LOCAL_MACHINE_X", "SOFTWARE\\Maker\\Game", "Other", true, RegistryType::kString,
         "not this hive", 0},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker", "Language", false, {}, "", 0},
        {"HKEY_LOCAL_MACHINE", "SOFTWARE\\Maker\\Game", "Missing", false, {}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.hive) + "\\" + c.key + " " + c.name);
        RegistryValue value;
        ASSERT_EQ(Read(c.hive, c.key, c.name, &value), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.text, c.text);
        EXPECT_EQ(value.number, c.number);
    }
}

TEST_F(RegistryTest, BadLinesAreSkippedAndLaterOnesStillRead)
{
    Write("[HKEY_LOCAL_MACHINE\\K]\n"
          "no equals sign here\n"
          "A = REG_BINARY:00\n"
          "B = REG_DWORD:4294967296\n" // past 32 bits
          "C = REG_DWORD:12x\n"
          "D = REG_DWORD:4294967295\n"
          "[HKEY_LOCAL_MACHINE\\Other\n" // no closing bracket
          "E = REG_SZ:belongs to no key\n"
          "[HKEY_LOCAL_MACHINE\\K]\n"
          "F = REG_SZ:  kept leading blanks\n");
    RegistryValue value;
    for (const char *name : {"A", "B", "C", "E"})
        EXPECT_FALSE(Read("HKEY_LOCAL_MACHINE", "K", name, &value)) << name;
    ASSERT_TRUE(Read("HKEY_LOCAL_MACHINE", "K", "D", &value));
    EXPECT_EQ(value.number, 0xFFFFFFFFu);
    ASSERT_TRUE(Read("HKEY_LOCAL_MACHINE", "K", "F", &value));
    EXPECT_EQ(value.text, "  kept leading blanks");
}

TEST_F(RegistryTest, LongTextsAreCutAndTheFirstDefinitionHolds)
{
    const std::string long_text(plat::kRegistryMaxString + 100, 'x');
    Write("[HKEY_LOCAL_MACHINE\\K]\nLong = REG_SZ:" + long_text +
          "\nTwice = REG_DWORD:1\nTwice = REG_DWORD:2\n");
    RegistryValue value;
    ASSERT_TRUE(Read("HKEY_LOCAL_MACHINE", "K", "Long", &value));
    EXPECT_EQ(value.text, long_text.substr(0, plat::kRegistryMaxString));
    ASSERT_TRUE(Read("HKEY_LOCAL_MACHINE", "K", "Twice", &value));
    EXPECT_EQ(value.number, 1u);
}

TEST_F(RegistryTest, AMissingFileHasNoValuesAndTheDefaultPathFollowsXdg)
{
    mEnv.Set("TRAVONEL_REGISTRY", mFolder.Host("none.ini").c_str());
    RegistryValue value;
    EXPECT_FALSE(Read("HKEY_LOCAL_MACHINE", "K", "A", &value));
    EXPECT_FALSE(ReadRegistryValue("HKEY_LOCAL_MACHINE", "K", "A", nullptr));

    mEnv.Set("TRAVONEL_REGISTRY", nullptr);
    mEnv.Set("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(plat::RegistryFilePath(), "/cfg/travonel/registry.ini");
    mEnv.Set("XDG_CONFIG_HOME", nullptr);
    mEnv.Set("HOME", "/home/user");
    EXPECT_EQ(plat::RegistryFilePath(), "/home/user/.config/travonel/registry.ini");
}

} // namespace
