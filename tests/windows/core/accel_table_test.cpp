// The accelerator table: bindings from a key-map text, exact matching of the
// modifier word, key-up messages and the table's own interface.
#include "windows/core/accel_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/files/command_line.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "foundation/com/unknown.h"
#include "resources/kinds/keymap_resource.h"
#include "tests/resources/memory_record.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/table_slots.h"
#include "windows/core/win_class_factory.h"

namespace travonel_test {
namespace {

// Equals 28673 in decimal, the number the key-map texts below give as the message type. Changing
// one without the other leaves the recorder registered for a type the loaded bindings do not send.
constexpr uint32_t kBoundType = 0x7001;
constexpr uint32_t kVirtualKeyS = 0x53;
// Modifier bit in param2 of a key message. The Shift+Alt line of the key-map text is matched below
// by 1 | 4, so the three modifiers take bits 0 to 2.
constexpr uint32_t kControl = 2;
// Bit 30 of the same param2 word, which Windows sets in a key-down when the key was already held.
// Matching takes the word whole, so this bit turns 2 into 0x40000002 and the Control binding no
// longer fits.
constexpr uint32_t kRepeat = 0x40000000;

// Records every message of the types it is registered for.
class cRecorder : public cKXUnknown, public cKXMessageTarget {
public:
    bool QueryInterface(KXIID iid, void** out) override { return cKXUnknown::QueryInterface(iid, out); }
    uint32_t AddRef() override { return cKXUnknown::AddRef(); }
    uint32_t Release() override { return cKXUnknown::Release(); }
    bool DoMessage(const cKXMessage& message) override
    {
        // Stored by value, so a test can still read the message after HandleKeyMessage has
        // returned.
        mGot.push_back(message);
        return false;  // the table answers true whatever the target says
    }
    std::vector<cKXMessage> mGot;
};

// Runs a framework whose added system is a message server, with the recorder as its target. Tests
// feed keys to the table directly and read the recorder to learn what the table sent.
class AccelTable : public testing::Test {
protected:
    void SetUp() override
    {
        // The hook that adds the message server has to be set before KXFrameWorkInit, because the
        // AddTarget calls below need the server.
        mFramework = std::make_unique<cFrameworkTest>(
            [](cTestApp& app) { app.mAddSystems = [](cTestApp& a) { a.AddSystem(new cKXMessageServer()); }; });
        ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
        // The recorder is a fixture member, not a heap object. This extra reference keeps balanced
        // AddRef and Release calls by others from bringing its count to zero.
        mRecorder.AddRef();
        for (uint32_t type : {kBoundType, kKXMsgCommand, kKXMsgAccelKeyUp})
            KXGetMessageServer()->AddTarget(&mRecorder, type);
        // The AddRef after it gives the fixture one reference, which TearDown gives back. The
        // interface test relies on that count when it expects Release to return 1.
        mTable = new cKXAccelTable();
        mTable->AddRef();
    }
    void TearDown() override
    {
        // The targets must come off while the message server still exists, so this happens before
        // the shutdown. The recorder itself is destroyed after TearDown, when the server must no
        // longer point to it.
        mTable->Release();
        for (uint32_t type : {kBoundType, kKXMsgCommand, kKXMsgAccelKeyUp})
            KXGetMessageServer()->RemoveTarget(&mRecorder, type);
        KXFrameWorkShutdown();
        mFramework.reset();
    }
    // Fills the table from a key-map text of CR-ended lines.
    bool Load(const std::string& text)
    {
        // An empty text also parses, to a map without bindings. Tests that bind by hand load such
        // a map before sending keys, and their bindings survive it. The parse check is an EXPECT
        // because ASSERT macros cannot be used in a function that returns a value.
        cKXKeyMapResource map;
        map.AddRef();
        cMemoryRecord record(std::vector<uint8_t>(text.begin(), text.end()));
        EXPECT_TRUE(map.Parse(&record));
        return mTable->LoadKeyMap(&map);
    }

    std::unique_ptr<cFrameworkTest> mFramework;
    cRecorder mRecorder;
    cKXAccelTable* mTable = nullptr;
};

// A line holds three modifier flags, Control first, then the key in decimal, the message type and
// three parameters. So "1 0 0 83 = 28673 1 2 3" makes Control+S send {0x7001, 1, 2, 3}.
TEST_F(AccelTable, KeyMapTextBindsCombinationsFirstLineWinning)
{
    // Control+S, Shift+Alt+F1 and plain S; a second Control+S line loses.
    ASSERT_TRUE(Load("1 0 0 83 = 28673 1 2 3\r"
                     "0 1 1 112 = 28673 9 0 0\r"
                     "0 0 0 83 = 28673 5 0 0\r"
                     "1 0 0 83 = 28673 99 0 0\r"));
    EXPECT_TRUE(mTable->IsLoaded());
    // Four lines give three bindings: the repeated Control+S is dropped without failing the load.
    EXPECT_EQ(mTable->GetCount(), 3u);

    // The value 0 can mean "nothing sent" because the bound lines use 1, 5, 9 and 99 as their
    // first parameter. A 99 in the recorder would mean that the duplicate had won.
    struct Case {
        cKXMessage key;
        bool handled;
        uintptr_t sentParam1;  // 0: nothing sent
    };
    const Case cases[] = {
        {{kKXWinMsgKeyDown, kVirtualKeyS, kControl, 0}, true, 1},
        {{kKXWinMsgKeyDown, kVirtualKeyS, 0, 0}, true, 5},
        {{kKXWinMsgKeyDown, 112, 1 | 4, 0}, true, 9},
        {{kKXWinMsgKeyDown, kVirtualKeyS, kControl | kRepeat, 0}, false, 0},  // held key repeats
        {{kKXWinMsgKeyDown, kVirtualKeyS, kControl | 1, 0}, false, 0},
        {{kKXWinMsgChar, kVirtualKeyS, kControl, 0}, false, 0},
        {{kKXWinMsgKeyDown, 0x41, kControl, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key.type << " " << c.key.param1 << " " << c.key.param2);
        mRecorder.mGot.clear();
        EXPECT_EQ(mTable->HandleKeyMessage(c.key), c.handled);
        if (c.sentParam1 == 0) {
            EXPECT_TRUE(mRecorder.mGot.empty());
        } else {
            ASSERT_EQ(mRecorder.mGot.size(), 1u);
            EXPECT_EQ(mRecorder.mGot[0].type, kBoundType);
            EXPECT_EQ(mRecorder.mGot[0].param1, c.sentParam1);
        }
    }
    mRecorder.mGot.clear();
    // The loop compares just the type and param1, so this checks that the second and third
    // parameters arrive too.
    ASSERT_TRUE(mTable->HandleKeyMessage({kKXWinMsgKeyDown, kVirtualKeyS, kControl, 0}));
    EXPECT_EQ(mRecorder.mGot.at(0), (cKXMessage{kBoundType, 1, 2, 3}));
}

TEST_F(AccelTable, KeyUpSendsUnderItsOwnTypeOnlyWithoutTheRepeatBit)
{
    // The arguments are modifiers, key and command id. The id arrives as param1, under
    // kKXMsgCommand for a key-down and kKXMsgAccelKeyUp for a key-up.
    ASSERT_TRUE(mTable->AddCommand(kControl, kVirtualKeyS, 7));
    ASSERT_TRUE(Load(""));
    // Key-ups from the main window carry the repeat bit and match nothing.
    EXPECT_FALSE(mTable->HandleKeyMessage({kKXWinMsgKeyUp, kVirtualKeyS, kControl | kRepeat, 0}));
    EXPECT_TRUE(mRecorder.mGot.empty());
    EXPECT_TRUE(mTable->HandleKeyMessage({kKXWinMsgKeyUp, kVirtualKeyS, kControl, 0}));
    ASSERT_EQ(mRecorder.mGot.size(), 1u);
    EXPECT_EQ(mRecorder.mGot[0], (cKXMessage{kKXMsgAccelKeyUp, 7, 0, 0}));
    mRecorder.mGot.clear();
    EXPECT_TRUE(mTable->HandleKeyMessage({kKXWinMsgKeyDown, kVirtualKeyS, kControl, 0}));
    EXPECT_EQ(mRecorder.mGot.at(0), (cKXMessage{kKXMsgCommand, 7, 0, 0}));
}

TEST_F(AccelTable, ModifierKeysAloneNeverMatch)
{
    // These are the Windows virtual keys for Shift, Control and Alt. Adding them succeeds; it is
    // the handling of the key that turns them away, so the bindings exist but stay silent.
    for (uint32_t key : {0x10u, 0x11u, 0x12u})
        ASSERT_TRUE(mTable->AddCommand(kControl, key, key));
    ASSERT_TRUE(Load(""));
    for (uint32_t key : {0x10u, 0x11u, 0x12u})
        EXPECT_FALSE(mTable->HandleKeyMessage({kKXWinMsgKeyDown, key, kControl, 0})) << key;
    EXPECT_TRUE(mRecorder.mGot.empty());
}

TEST_F(AccelTable, AddingKeepsTheFirstBindingAndRemovingTakesTheExactCombination)
{
    // AddAccelerator and AddCommand share one set of combinations, so the command on Control+S is
    // refused, while plain S counts as a different combination and is accepted.
    EXPECT_TRUE(mTable->AddAccelerator(kControl, kVirtualKeyS, {kBoundType, 11, 0, 0}));
    EXPECT_FALSE(mTable->AddCommand(kControl, kVirtualKeyS, 7));
    EXPECT_TRUE(mTable->AddCommand(0, kVirtualKeyS, 8));
    ASSERT_TRUE(Load(""));
    EXPECT_TRUE(mTable->HandleKeyMessage({kKXWinMsgKeyDown, kVirtualKeyS, kControl, 0}));
    EXPECT_EQ(mRecorder.mGot.at(0), (cKXMessage{kBoundType, 11, 0, 0}));

    // KXAccelKey takes the key first and the modifiers second, the reverse of AddCommand.
    EXPECT_TRUE(mTable->RemoveAccelerator(KXAccelKey(kVirtualKeyS, 0)));
    EXPECT_FALSE(mTable->RemoveAccelerator(KXAccelKey(kVirtualKeyS, 0)));
    EXPECT_EQ(mTable->GetCount(), 1u);
    // Spells out the packed form, key in the high half and modifiers in the low half: 0x53 and 2
    // give 0x00530002.
    EXPECT_TRUE(mTable->RemoveAccelerator((kVirtualKeyS << 16) | kControl));
    EXPECT_FALSE(mTable->HandleKeyMessage({kKXWinMsgKeyDown, kVirtualKeyS, kControl, 0}));
}

TEST_F(AccelTable, LoadsOnceAndUnloadKeepsTheLoadedState)
{
    ASSERT_TRUE(Load("1 0 0 83 = 28673 1 0 0\r"));
    EXPECT_FALSE(Load("0 0 0 65 = 28673 2 0 0\r"));
    EXPECT_EQ(mTable->GetCount(), 1u);
    // Unload succeeds but does not reset the loaded flag, so the table still refuses a further
    // map, even an empty one.
    EXPECT_TRUE(mTable->Unload());
    EXPECT_TRUE(mTable->IsLoaded());
    EXPECT_FALSE(Load(""));
}

TEST_F(AccelTable, AnswersItsTwoIdsAndCallsThroughItsSlots)
{
    // A marker that is not null, to show that a refused id leaves the caller's pointer untouched.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_FALSE(mTable->QueryInterface(KXIID{0x22BA0121}, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
    for (KXIID iid : {kKXIIDUnknown, kKXIIDAccelTable}) {
        ASSERT_TRUE(mTable->QueryInterface(iid, &out));
        EXPECT_EQ(out, mTable);
        EXPECT_EQ(mTable->Release(), 1u);
    }
    // Slots as a plug-in reaches them: 7 AddCommand, 8 RemoveAccelerator,
    // 9 HandleKeyMessage, 4 LoadKeyMap.
    EXPECT_TRUE((CallSlot<bool, uint32_t, uint32_t, uint32_t>(mTable, 7, kControl, kVirtualKeyS, 3)));
    // A null key map is accepted and reports success, and the command added before it still
    // answers the key below.
    EXPECT_TRUE((CallSlot<bool, cKXKeyMap*>(mTable, 4, nullptr)));
    const cKXMessage key{kKXWinMsgKeyDown, kVirtualKeyS, kControl, 0};
    EXPECT_TRUE((CallSlot<bool, const cKXMessage*>(mTable, 9, &key)));
    EXPECT_EQ(mRecorder.mGot.at(0), (cKXMessage{kKXMsgCommand, 3, 0, 0}));
    EXPECT_TRUE((CallSlot<bool, uint32_t>(mTable, 8, KXAccelKey(kVirtualKeyS, kControl))));
    EXPECT_EQ(mTable->GetCount(), 0u);
}

TEST_F(AccelTable, TheWindowClassFactoryMakesOneWithOneReference)
{
    void* out = nullptr;
    ASSERT_TRUE(KXGetWinClassFactory()->GetClassObject(kKXCLSIDAccelTable, kKXIIDAccelTable, &out));
    auto* table = static_cast<cKXAccelTable*>(out);
    EXPECT_FALSE(table->IsLoaded());
    // A result of 2 proves that the factory handed over exactly one reference. The last Release
    // then brings the count to 0, so the table must not be used after it.
    EXPECT_EQ(table->AddRef(), 2u);
    EXPECT_EQ(table->Release(), 1u);
    EXPECT_EQ(table->Release(), 0u);
}

}  // namespace
}  // namespace travonel_test
