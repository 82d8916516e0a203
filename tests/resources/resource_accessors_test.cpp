// The accessors of the framework's services and the program's folders.

#include "resources/resource_accessors.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/com/dir_manager.h"
#include "foundation/com/framework.h"
#include "graphics/buffers/pixel_format_helper.h"
#include "resources/resource_manager.h"
#include "tests/support/framework_fixture.h"

namespace {

// Fixes the data folder so that the other folder names can be checked against a known root.
class cPresetDirManager : public cWQDirManager {
public:
    cPresetDirManager() { PresetDataDirectory(cWQString("D:\\Game\\")); }
};

TEST(ResourceAccessors, ServicesAreFoundOnceTheyRun)
{
    // The test keeps ownership: the manager is added to the application as a plain pointer and
    // deleted after the run.
    auto* manager = new cKXResourceManager;
    // Pointers expected to end up null start as the non-null value 1, and those expected to be
    // found start as null, so a call that never ran cannot pass for a correct answer.
    cKXResourceManagerInterface* before = reinterpret_cast<cKXResourceManagerInterface*>(1);
    cKXResourceManagerInterface* after = nullptr;
    cKXPixelFormatHelperInterface* helper = nullptr;
    cKXInterface* game = reinterpret_cast<cKXInterface*>(1);
    cKXInterface* sprites = reinterpret_cast<cKXInterface*>(1);
    // The lambdas capture the locals by reference and run inside test.Run, so the locals have to
    // be declared before it and outlive it.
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
    // The cast gives the address of the interface part of the manager, which is what the accessor
    // hands out.
    EXPECT_EQ(after, static_cast<cKXResourceManagerInterface*>(manager));
    EXPECT_NE(helper, nullptr);
    // No component of the program answers these.
    EXPECT_EQ(game, nullptr);
    EXPECT_EQ(sprites, nullptr);
    delete manager;
}

// Stands for the game's state, its value and the value's item: slot n of
// object t answers a mark made of both.
class cTestGameState : public cORBGameStateInterface {
public:
    explicit cTestGameState(uintptr_t tag) : mTag(tag) {}
    bool QueryInterface(KXIID, void**) override { return false; }
    // The objects live on the test's stack, so the counters only count and Release never deletes.
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override { return --mRefs; }
    cKXInterface* Slot6() override { return Mark(6); }
    cKXInterface* Slot13() override { return Mark(13); }
    cKXInterface* Slot16() override { return Mark(16); }
    cKXInterface* Slot17() override { return Mark(17); }
    cKXInterface* Slot18() override { return Mark(18); }
    cKXInterface* Slot23() override { return Mark(23); }
    cKXInterface* Slot24() override { return Mark(24); }
    cKXInterface* Slot25() override { return Mark(25); }
    // Slots 29 and 37 answer the next object instead of a mark, which lets the test build the
    // chain from game to value to item.
    cORBGameStateInterface* Slot29() override { return mNext; }
    cKXInterface* Slot33() override { return Mark(33); }
    cORBGameStateInterface* Slot37() override { return mNext; }
    cKXInterface* Slot38() override { return Mark(38); }

    // Gives each object and slot pair its own address as long as slots stay below 100: object 1,
    // slot 6 gives 106 * 16 = 1696, object 3, slot 33 gives 333 * 16 = 5328. The results are only
    // compared, never dereferenced.
    cKXInterface* Mark(uintptr_t slot) const { return reinterpret_cast<cKXInterface*>((mTag * 100 + slot) * 16); }
    uintptr_t mTag;
    cORBGameStateInterface* mNext = nullptr;
    uint32_t mRefs = 0;
};

// What the sixteen forwarders answer, in one line.
std::vector<const void*> GameStateAnswers()
{
    // Turns a yes into address 1 and a no into null, so booleans and pointers fit in one list and
    // a false compares equal to nullptr.
    const auto flag = [](bool on) { return reinterpret_cast<const void*>(uintptr_t{on}); };
    // The order is part of the test: the expected list below is compared position by position.
    return {GetGameStateValue(),  flag(HasGameStateValue()), GetGameStateSlot6(),     flag(HasGameStateSlot6()),
            GetGameStateSlot13(), GetGameStateSlot16(),       GetGameStateSlot17(),    GetGameStateSlot18(),
            GetGameStateSlot23(), GetGameStateSlot24(),       GetGameStateSlot25(),    GetGameStateItem(),
            flag(HasGameStateItem()), GetGameStateItemSlot33(), GetGameStateItemSlot37(), GetGameStateItemSlot38()};
}

TEST(ResourceAccessors, TheGameStatesAnswersArePassedOnWhereTheApplicationOffersIt)
{
    // Tags 1, 2 and 3 show in the marks which object a forwarder really asked.
    cTestGameState game(1), value(2), item(3);
    game.mNext = &value;
    value.mNext = &item;
    std::vector<const void*> offered, absent;
    cORBGameStateInterface* asked = nullptr;
    // Each pass runs a framework of its own, first with the game's state on offer and then without
    // it. The second pass also shows that the pointer kept in the first one is not used again.
    for (bool offer : {true, false}) {
        travonel_test::cFrameworkTest test([&](travonel_test::cTestApp& app) {
            app.mQuery = [&](KXIID iid, void** out) {
                if (!offer || iid != kORBIIDGameState)
                    return false;
                // The pointer handed out carries a reference for the one who asked, as usual for
                // interface queries.
                game.AddRef();
                *out = static_cast<cORBGameStateInterface*>(&game);
                return true;
            };
            app.mRun = [&] {
                // Asking for the service directly comes before the sixteen forwarders, which then
                // have to manage with the same reference.
                if (offer)
                    asked = GetGameStateService();
                (offer ? offered : absent) = GameStateAnswers();
                return true;
            };
        });
        EXPECT_EQ(test.Run(""), 0);
    }
    EXPECT_EQ(asked, &game);
    EXPECT_EQ(game.mRefs, 1u) << "asked once, kept";
    const auto flag = [](bool on) { return reinterpret_cast<const void*>(uintptr_t{on}); };
    // The single null belongs to slot 37 of the item: that slot answers mNext, and nothing follows
    // the item in the chain.
    EXPECT_EQ(offered, (std::vector<const void*>{&value, flag(true), game.Mark(6), flag(true), game.Mark(13),
                                                 game.Mark(16), game.Mark(17), game.Mark(18), game.Mark(23),
                                                 game.Mark(24), game.Mark(25), &item, flag(true), item.Mark(33),
                                                 nullptr, item.Mark(38)}));
    // Without the game's state (a new framework asks again) every one is null.
    EXPECT_EQ(absent, std::vector<const void*>(16, nullptr));
}

// A minimal system that can be found under the game module's service id and answers its interface
// id.
class cGameModuleService : public cKXSystem {
public:
    cGameModuleService() : cKXSystem(kORBSIDGameModuleService, 0) {}
    bool QueryInterface(KXIID iid, void** out) override
    {
        // Other ids go to the base class. For its own id the pointer is cast by way of cKXUnknown,
        // and the test below computes the expected address along the same path, since another path
        // through the bases could give a different one.
        if (iid != kORBIIDGameModuleService)
            return cKXSystem::QueryInterface(iid, out);
        *out = static_cast<cKXInterface*>(static_cast<cKXUnknown*>(this));
        AddRef();
        return true;
    }
};

TEST(ResourceAccessors, TheGameModuleServiceIsFoundAndKept)
{
    auto* service = new cGameModuleService;  // the framework holds it
    const cKXInterface* expected = static_cast<cKXInterface*>(static_cast<cKXUnknown*>(service));
    cKXInterface* first = reinterpret_cast<cKXInterface*>(1);
    cKXInterface* second = nullptr;
    travonel_test::cFrameworkTest test([&](travonel_test::cTestApp& app) {
        app.mAddSystems = [&](travonel_test::cTestApp& a) { a.AddSystem(service); };
        app.mRun = [&] {
            // Asked twice in one run, so that the second answer can be compared with the first.
            // After the run the accessor has to answer null again, so what it keeps must not
            // outlive the framework.
            first = GetGameModuleService();
            second = GetGameModuleService();
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, first);
    // No component of the program offers it.
    EXPECT_EQ(GetGameModuleService(), nullptr);
}

TEST(ResourceAccessors, FoldersComeFromTheDirectoryManager)
{
    // The strings start empty because the Append functions add to what is already there; only then
    // is the result the bare folder path.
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
    // With no data folder to put in front, AppendResFolder still adds its own part, so "old\"
    // becomes "old\Res\", while GetModuleFolder leaves its string untouched.
    cWQString res("old\\");
    cWQString module("kept");
    AppendResFolder(res);
    GetModuleFolder(module);
    EXPECT_EQ(res.Std(), "old\\Res\\");
    EXPECT_EQ(module.Std(), "kept");
    EXPECT_EQ(GetResourceManager(), nullptr);
}

}  // namespace
