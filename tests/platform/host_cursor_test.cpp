// Cursor shapes of the window host: standard cursors by index, cursor files
// checked by their directory, and the shown cursor recorded headless.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/window.h"
#include "tests/support/temp_folder.h"

namespace {

class HostCursor : public testing::Test {
protected:
    void SetUp() override { plat::ResetWindows(); }
    void TearDown() override { plat::ResetWindows(); }
    cTestTempFolder mFolder;
};

TEST_F(HostCursor, StandardCursorsExistOnlyForTheirIndexes)
{
    for (uint32_t index = 0; index < 20; ++index) {
        const bool known = index <= 10 ? index != 3 : index == 14;
        const plat::CursorHandle cursor = plat::LoadStandardCursor(index);
        EXPECT_EQ(cursor != 0, known) << index;
        EXPECT_EQ(plat::GetCursorShape(cursor), known ? index : plat::kCursorShapeNone) << index;
        if (known) {
            EXPECT_EQ(plat::LoadStandardCursor(index), cursor);
        }
    }
}

TEST_F(HostCursor, TheShownCursorIsRecorded)
{
    EXPECT_EQ(plat::GetCursor(), 0u);
    const plat::CursorHandle wait = plat::LoadStandardCursor(plat::kCursorShapeWait);
    EXPECT_EQ(plat::SetCursor(wait), 0u);
    EXPECT_EQ(plat::GetCursor(), wait);
    EXPECT_EQ(plat::SetCursor(plat::LoadStandardCursor(0)), wait);
    EXPECT_EQ(plat::GetCursorShape(plat::GetCursor()), plat::kCursorShapeArrow);
    plat::ResetWindows();
    EXPECT_EQ(plat::GetCursor(), 0u);
}

TEST_F(HostCursor, CursorFilesNeedACursorDirectory)
{
    const std::string entry(16, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    };
    const Case cases[] = {
        {"good.cur", std::string("\0\0\2\0\1\0", 6) + entry, true},
        {"two.cur", std::string("\0\0\2\0\2\0", 6) + entry + entry, true},
        {"empty.cur", "", false},
        {"short.cur", std::string("\0\0\2", 3), false},
        {"icon.ico", std::string("\0\0\1\0\1\0", 6) + entry, false},
        {"reserved.cur", std::string("\1\0\2\0\1\0", 6) + entry, false},
        {"none.cur", std::string("\0\0\2\0\0\0", 6), false},
        {"cut.cur", std::string("\0\0\2\0\2\0", 6) + entry, false},
        {"huge.cur", std::string("\0\0\2\0\xFF\xFF", 6) + entry, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.Write(c.name, c.bytes);
        const plat::CursorHandle cursor = plat::LoadCursorFromFile(mFolder.Windows(c.name));
        EXPECT_EQ(cursor != 0, c.loads);
        if (c.loads) {
            EXPECT_EQ(plat::GetCursorShape(cursor), plat::kCursorShapeFile);
        }
    }
    EXPECT_EQ(plat::LoadCursorFromFile(mFolder.Windows("missing.cur")), 0u);
}

}  // namespace
