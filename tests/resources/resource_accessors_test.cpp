// The accessors of the framework's services and the program's folders.

#include "resources/resource_accessors.h"

#include <gtest/gtest.h>

#include "foundation/dir_manager.h"
#include "foundation/framework.h"
#include "graphics/pixel_format_helper.h"
#include "resources/resource_manager.h"
#include "tests/support/framework_fixture.h"

namespace {

class cPresetDirManager : public cWQDirManager {
public:
    cPresetDirManager() { PresetDataDirectory(cWQString("D:\\Game\\")); }
};

TEST(ResourceAccessors, ServicesAreFoundOnceTheyRun)
{
    auto* manager = new cKXResourceManager;
    cKXResourceManagerInterface* before = reinterpret_cast<cKXResourceManagerInterface*>(1);
    cKXResourceManagerInterface* after = nullptr;
    cKXPixelFormatHelperInterface* helper = nullptr;
    cKXInterface* game = reinterpret_cast<cKXInterface*>(1);
    cKXInterface* sprites = reinterpret_cast<cKXInterface*>(1);
    travonel_test::cFrameworkTest test([&](travonel_test::cTestApp& app) {
        app.mAddSystems = [&](travonel_test::cTestApp& a) {
            // Asked before the manager is added and started: nothing, and nothing kept.
            before = GetResourceManager();
            a.AddSystem(manager);
            a.AddSystem(new cKXPixelFormatHelper());
        };
        app.mRun = [&] {
            after = GetResourceManager();
            helper = GetPixelFormatHelper();
            game = GetGameStateService();
            sprites = GetSpriteImageManager();
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(after, static_cast<cKXResourceManagerInterface*>(manager));
    EXPECT_NE(helper, nullptr);
    // No component of the program answers these.
    EXPECT_EQ(game, nullptr);
    EXPECT_EQ(sprites, nullptr);
    delete manager;
}

TEST(ResourceAccessors, FoldersComeFromTheDirectoryManager)
{
    cWQString res, plugIn, sys, data;
    travonel_test::cFrameworkTest test([&](travonel_test::cTestApp& app) {
        app.mAddSystems = [&](travonel_test::cTestApp& a) { a.AddSystem(new cPresetDirManager()); };
        app.mRun = [&] {
            AppendResFolder(res);
            AppendPlugInFolder(plugIn);
            AppendSysFolder(sys);
            GetDataFolder(data);
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_EQ(res.Std(), "D:\\Game\\Res\\");
    EXPECT_EQ(plugIn.Std(), "D:\\Game\\PlugIn\\");
    EXPECT_EQ(sys.Std(), "D:\\Game\\Sys\\");
    EXPECT_EQ(data.Std(), "D:\\Game\\");
}

TEST(ResourceAccessors, WithoutADirectoryManagerTheStringKeepsItsText)
{
    cWQString res("old\\");
    cWQString module("kept");
    AppendResFolder(res);
    GetModuleFolder(module);
    EXPECT_EQ(res.Std(), "old\\Res\\");
    EXPECT_EQ(module.Std(), "kept");
    EXPECT_EQ(GetResourceManager(), nullptr);
}

}  // namespace
