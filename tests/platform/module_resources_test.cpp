// The program's compiled-in module resources: the table the build makes
// from resource files, found by type and id, and entries tests add.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/modules/modules.h"

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<uint8_t> FixtureBytes(const char* name)
{
    std::ifstream in(std::string(TRAVONEL_FIXTURES) + "/module_resources/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the resource's bytes out, or returns an empty vector when the lookup fails, so empty
// means absent in these tests.
std::vector<uint8_t> Found(uintptr_t module, uint32_t type, uint32_t id)
{
    plat::ModuleResource resource;
    if (!plat::FindModuleResource(module, type, id, &resource))
        return {};
    return std::vector<uint8_t>(resource.data, resource.data + resource.size);
}

TEST(ModuleResources, TheBuildsTableHoldsTheResourceFiles)
{
    const uintptr_t program = plat::GetModuleInstance();
    const std::vector<uint8_t> bitmap = FixtureBytes("bitmap_7.bmp");
    // Guards the next comparison: an unreadable fixture and a missing resource would both be empty
    // and so compare equal.
    ASSERT_EQ(bitmap.size(), 44u);
    EXPECT_EQ(Found(program, plat::kResourceTypeBitmap, 7), bitmap);
    EXPECT_EQ(Found(program, 6, 1), FixtureBytes("string_1.bin"));
    // Other ids, types and modules have none.
    EXPECT_TRUE(Found(program, plat::kResourceTypeBitmap, 8).empty());
    EXPECT_TRUE(Found(program, 6, 7).empty());
    EXPECT_TRUE(Found(program + 1, plat::kResourceTypeBitmap, 7).empty());
}

TEST(ModuleResources, EntriesAreReplacedAndRemoved)
{
    // A module value of the test's own, so adding and removing entries leaves the program's table
    // alone.
    const uintptr_t module = 0x4D00;
    const uint8_t first[] = {1, 2, 3};
    const uint8_t second[] = {9};
    plat::RegisterModuleResource(module, 2, 40, first, sizeof first);
    EXPECT_EQ(Found(module, 2, 40), (std::vector<uint8_t>{1, 2, 3}));
    // The new entry is shorter than the old one, 1 byte against 3, so a size left from the first
    // would show.
    plat::RegisterModuleResource(module, 2, 40, second, sizeof second);
    EXPECT_EQ(Found(module, 2, 40), (std::vector<uint8_t>{9}));
    plat::UnregisterModuleResource(module, 2, 40);
    EXPECT_TRUE(Found(module, 2, 40).empty());
    // An empty resource is no resource.
    plat::RegisterModuleResource(module, 2, 41, nullptr, 5);
    EXPECT_TRUE(Found(module, 2, 41).empty());
    // A null result pointer is accepted when nothing is found; entry 40 was removed above.
    EXPECT_FALSE(plat::FindModuleResource(module, 2, 40, nullptr));
}

}  // namespace
