// The modal loop, message boxes and window-class registrations on a running
// program: the real window manager, the memory display and the program's
// message queue.
#include <string>
#include <vector>

#include "foundation/com/com_director.h"
#include "foundation/com/service_accessors.h"
#include "foundation/files/url_registry.h"
#include "tests/windows/win_program_fixture.h"
#include "tests/windows/win_fixture.h"
#include "windows/core/script_win.h"
#include "windows/controls/win_msg_box.h"

namespace travonel_test {
namespace {

// The tests post this on the platform queue to window 0, with the dialog's address as the first
// parameter and the result as the second; RunModal then returns that second value.
constexpr uint32_t kEnd = 0x700;
constexpr int32_t kYes = 0x53018147;

// Supplies dialogs that write to one shared log. The message-box fixture below derives from it, so
// both groups run on the same manager and root window.
class cModal : public cWinProgramTest {
protected:
    // The new window holds no reference yet, so a matching AddRef and Release pair destroys it. A
    // test that touches the dialog after RunModal has to take its own reference first.
    cRecordingWin* Dialog(uint32_t id)
    {
        cRecordingWin* w = new cRecordingWin(mMgr, &mLog, id);
        w->SetAreaRect({100, 100, 300, 200});
        return w;
    }
    std::vector<std::string> mLog;
};

TEST_F(cModal, APostedResultEndsTheLoopAndEverythingIsRestored)
{
    cRecordingWin* before = new cRecordingWin(mMgr, &mLog, 1);
    Root()->AddChild(before);
    mMgr->SetFocus(before);
    cRecordingWin* dialog = Dialog(2);
    // Keeps the dialog alive for the flag and parent checks made after the loop has let go of it.
    dialog->AddRef();
    bool sawModal = false;
    bool posted = false;
    // The callback runs inside RunModal, which blocks the test body, so this is where the state of
    // the running loop can be observed. The posted flag limits it to one end message, since
    // further ticks may follow.
    OnEachTick([&] {
        if (posted)
            return;
        posted = true;
        sawModal = mMgr->IsInModalLoop() && mMgr->GetModalDepth() == 1 && mMgr->GetModalWindow() == dialog &&
                   mMgr->GetFocus() == dialog && dialog->IsFlagSet(kKXWinFlagModal) && Root()->IsChild(dialog);
        // The dialog ends itself as a dialog does: {13, itself, 7}.
        mMgr->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(dialog), 7);
    });
    EXPECT_EQ(mMgr->RunModal(dialog), 7);
    EXPECT_TRUE(sawModal);
    EXPECT_FALSE(mMgr->IsInModalLoop());
    EXPECT_EQ(mMgr->GetModalWindow(), nullptr);
    EXPECT_EQ(mMgr->GetFocus(), before);
    EXPECT_FALSE(dialog->IsFlagSet(kKXWinFlagModal));
    EXPECT_FALSE(Root()->IsChild(dialog));
    // The callback refers to locals of this test by reference, so it is removed before they go out
    // of scope.
    OnEachTick(nullptr);
    dialog->Release();
}

// Records the modal begin and end notices of the message server.
class cNoticeTarget : public cKXMessageTarget {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    // The object lives on the stack, so the counts are constant and no Release can ever delete it.
    // Its lifetime is the test's scope alone.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool DoMessage(const cKXMessage& m) override
    {
        mSeen.push_back(m);
        return true;
    }
    std::vector<cKXMessage> mSeen;
};

TEST_F(cModal, TheMessageServerIsToldWhenEachLoopBeginsAndEnds)
{
    cNoticeTarget notices;
    cKXMessageServerInterface* server = KXGetMessageServer();
    ASSERT_NE(server, nullptr);
    server->AddTarget(&notices, 0x62BA7B42);
    server->AddTarget(&notices, 0x62BA7B43);
    cRecordingWin* dialog = Dialog(0x44);
    dialog->AddRef();
    // Queued before the loop starts, so the loop finds its end message waiting and needs no tick
    // callback to finish.
    plat::PostMessage(0, kEnd, reinterpret_cast<uintptr_t>(dialog), 1);
    EXPECT_EQ(mMgr->RunModal(dialog), 1);
    // Checks order as well as content: the begin notice comes first, and both carry the window's
    // ID, 0x44, rather than its address.
    EXPECT_EQ(notices.mSeen, (std::vector<cKXMessage>{{0x62BA7B42, 0x44, 0, 0}, {0x62BA7B43, 0x44, 0, 0}}));
    // The server was given the address of a local object, so both registrations are withdrawn
    // before that object disappears.
    server->RemoveTarget(&notices, 0x62BA7B42);
    server->RemoveTarget(&notices, 0x62BA7B43);
    dialog->Release();
}

TEST_F(cModal, AnEndMessageForAnotherWindowIsDropped)
{
    cRecordingWin* dialog = Dialog(2);
    dialog->AddRef();
    cRecordingWin* other = Dialog(3);
    other->AddRef();
    // The foreign message is queued first so that the loop must meet it before the right one. If
    // it were accepted, RunModal would return 3 instead of 9; the empty queue afterwards shows
    // that it was consumed and not put back.
    plat::PostMessage(0, kEnd, reinterpret_cast<uintptr_t>(other), 3);
    plat::PostMessage(0, kEnd, reinterpret_cast<uintptr_t>(dialog), 9);
    EXPECT_EQ(mMgr->RunModal(dialog), 9);
    EXPECT_EQ(plat::GetQueuedMessageCount(), 0u);
    other->Release();
    dialog->Release();
}

TEST_F(cModal, AQuitRequestEndsTheLoopAndIsPostedAgain)
{
    cRecordingWin* dialog = Dialog(2);
    dialog->AddRef();
    plat::PostQuitMessage(5);
    // The modal loop answers with its own quit code, while the exit code 5 travels on in the
    // message that is posted again. An enclosing loop therefore still learns of the quit and its
    // code.
    EXPECT_EQ(mMgr->RunModal(dialog), kKXModalQuit);
    plat::Message m;
    ASSERT_TRUE(plat::PeekMessage(&m, true));
    EXPECT_EQ(m.message, plat::kWmQuit);
    EXPECT_EQ(m.wParam, 5u);
    dialog->Release();
}

TEST_F(cModal, TicksAfter501MessagesInARowAndWhenTheQueueIsEmpty)
{
    // A lambda without captures can still reach a static, which is how the window procedure gets
    // at the count. It is set to zero separately because a static's initialiser runs only once,
    // even if the test is repeated.
    static int sDispatched = 0;
    sDispatched = 0;
    constexpr plat::WindowHandle kCounter = 0x7E57C0;
    plat::SetWindowProcedure(kCounter, [](plat::WindowHandle, uint32_t, uintptr_t, intptr_t) -> intptr_t {
        ++sDispatched;
        return 0;
    });
    cRecordingWin* dialog = Dialog(2);
    dialog->AddRef();
    // With 600 messages the limit of 501 is passed once and not twice, so one tick interrupts the
    // run and the next comes when the remaining 99 have been dispatched.
    for (int i = 0; i < 600; ++i)
        plat::PostMessage(kCounter, 0x400, 0, 0);
    std::vector<int> ticks;
    OnEachTick([&] {
        ticks.push_back(sDispatched);
        // The second tick is the one for the empty queue. The end message goes to window 0 and not
        // to the counter, so the count is still 600 at the third tick.
        if (ticks.size() == 2)
            plat::PostMessage(0, kEnd, reinterpret_cast<uintptr_t>(dialog), 1);
    });
    EXPECT_EQ(mMgr->RunModal(dialog), 1);
    // 501 in a row, then the empty queue, then the one after the loop.
    EXPECT_EQ(ticks, (std::vector<int>{501, 600, 600}));
    OnEachTick(nullptr);
    plat::SetWindowProcedure(kCounter, nullptr);
    dialog->Release();
}

TEST_F(cModal, NestedLoopsRestoreTheOuterModalWindowAndFocus)
{
    cRecordingWin* outer = Dialog(2);
    outer->AddRef();
    cRecordingWin* inner = Dialog(3);
    inner->AddRef();
    cRecordingWin* field = new cRecordingWin(mMgr, &mLog, 4);
    int32_t innerResult = 0;
    cKXWin *modalInside = nullptr, *modalAfter = nullptr, *focusAfter = nullptr;
    int32_t depthInside = 0;
    int level = 0;  // 0: outer loop not yet ticked, 1: inner loop running, 2: done
    // This callback is re-entered, because it starts the inner loop itself. The first tick moves
    // level from 0 to 1 and blocks in RunModal(inner); a nested tick then records the inner state
    // and posts 11. The tick that follows the inner loop still sees level 1, as RunModal has not
    // yet returned, and modalInside being set makes it do nothing. Only then does level become 2
    // and 22 get posted for the outer loop.
    OnEachTick([&] {
        if (level == 1) {
            if (modalInside != nullptr)
                return;  // the tick after the inner loop
            modalInside = mMgr->GetModalWindow();
            depthInside = mMgr->GetModalDepth();
            plat::PostMessage(0, kEnd, reinterpret_cast<uintptr_t>(inner), 11);
            return;
        }
        if (level != 0)
            return;
        // Has to change before RunModal is called: a nested tick that still saw 0 would start
        // another inner loop instead of ending this one.
        level = 1;
        outer->AddChild(field);
        // Focus is put on a child and not on the dialog itself, so the later check can tell
        // restoring the previous focus from merely focusing the outer dialog.
        mMgr->SetFocus(field);
        innerResult = mMgr->RunModal(inner);
        level = 2;
        modalAfter = mMgr->GetModalWindow();
        focusAfter = mMgr->GetFocus();
        plat::PostMessage(0, kEnd, reinterpret_cast<uintptr_t>(outer), 22);
    });
    EXPECT_EQ(mMgr->RunModal(outer), 22);
    EXPECT_EQ(innerResult, 11);
    EXPECT_EQ(modalInside, inner);
    EXPECT_EQ(depthInside, 2);
    EXPECT_EQ(modalAfter, outer);
    EXPECT_EQ(focusAfter, field);
    EXPECT_EQ(mMgr->GetModalDepth(), 0);
    inner->Release();
    outer->Release();
}

TEST_F(cModal, DeadWindowsFailAtOnceAndADialogDestroyedMeanwhileEndsTheLoop)
{
    cRecordingWin* dialog = Dialog(2);
    dialog->AddRef();
    dialog->Release();  // gone: only the pointer is left
    EXPECT_EQ(mMgr->RunModal(dialog), kKXModalFailed);
    EXPECT_EQ(mMgr->GetModalDepth(), 0);

    // Without the liveness check this loop would never end.
    cRecordingWin* doomed = Dialog(5);
    // No end message is posted here, so destroying the window is the only thing that can stop the
    // loop, and the result must be the failure code and not a button.
    OnEachTick([&] { mMgr->DestroyWindow(doomed); });
    EXPECT_EQ(mMgr->RunModal(doomed), kKXModalFailed);
    EXPECT_EQ(mMgr->GetModalWindow(), nullptr);
    EXPECT_EQ(mMgr->GetModalDepth(), 0);
    OnEachTick(nullptr);
}

// --- Message boxes ----------------------------------------------------------------

// The message box stand-in: a window that presses a scripted button as soon
// as its loop runs.
struct cBoxScript {
    // When false, the factory returns null, as if no message-box module were present.
    bool available = true;
    bool setupResult = true;
    // The result posted for the box; 0 means that no button is pressed and the loop must end some
    // other way.
    int32_t pressed = kYes;
    std::vector<std::string> seen;
    // Kept outside the box because the box may already be destroyed when the test looks at it.
    bool shutDown = false;
};
// Shared through a global because the class factory takes no arguments and the tests never hold
// the box it makes. SetUp resets it.
cBoxScript gBox;

class cStandInBox : public cKXWin, public cKXWinMsgBoxInterface {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        // The cast selects the interface's part of the object, whose address can differ from that
        // of the window part. The reference is added for the caller, who must release it.
        if (iid == kKXIIDWinMsgBox) {
            *out = static_cast<cKXWinMsgBoxInterface*>(this);
            AddRef();
            return true;
        }
        return cKXWin::QueryInterface(iid, out);
    }
    // Both bases need reference counting, so these overrides send it to the window's single count,
    // whichever interface the caller holds.
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    cKXWin* GetWindow() override { return this; }
    bool SetMessage(const cWQStringInterface&, uint32_t) override { return false; }
    bool SetMessageAndCaption(const cWQStringInterface& text, const cWQStringInterface& caption,
                              uint32_t buttons) override
    {
        gBox.seen = {text.CStr(), caption.CStr(), std::to_string(buttons)};
        SetAreaRect({200, 200, 400, 300});
        // The button is pressed in advance: the message waits in the queue until the modal loop
        // reads it. A failed setup posts nothing, because no loop would be there to take the
        // message and it would be left in the queue.
        if (gBox.setupResult && gBox.pressed != 0)
            GetWindowManager()->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(this), gBox.pressed);
        return gBox.setupResult;
    }
    void Close() override { Shutdown(); }
    void SetCaptionColor(uint8_t, uint8_t, uint8_t) override {}
    void SetCaptionColorNative(uint32_t) override {}
    bool Shutdown() override
    {
        gBox.shutDown = true;
        return cKXWin::Shutdown();
    }
};

// A message-box command whose result the test chooses.
struct cCommandScript {
    uint32_t resultType = kWQVarU32;
    uint32_t result = 0x5301814A;
    bool executes = true;
    std::vector<std::string> parameters;
    int live = 0;
};
cCommandScript gCommand;

class cStandInCommand final : public cKXMsgBoxCommand {
public:
    // The live count goes up here and down in the destructor, so a test can see whether the
    // manager released every command it created.
    cStandInCommand() { ++gCommand.live; }
    ~cStandInCommand() { --gCommand.live; }
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDMsgBoxCommand && iid != kKXIIDUnknown)
            return false;
        *out = static_cast<cKXMsgBoxCommand*>(this);
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        if (--mRefs == 0) {
            delete this;
            return 0;
        }
        return mRefs;
    }
    bool AddParameter(cWQVariant* value) override
    {
        // Integers get a type prefix so that a string and a number cannot be confused in the
        // comparison: 0x24 is recorded as "u32 36". A value of another type is accepted but leaves
        // no entry, so the expected list would not match.
        cWQString text;
        uint32_t number = 0;
        if (value->GetType() == kWQVarString && value->GetString(text))
            gCommand.parameters.push_back(text.Std());
        else if (value->GetType() == kWQVarU32 && value->GetValue(number))
            gCommand.parameters.push_back("u32 " + std::to_string(number));
        return true;
    }
    bool GetResult(cWQVariant* out) override
    {
        if (gCommand.resultType == kWQVarU32)
            return out->SetValue(gCommand.result);
        // Returns a 16-bit variant for any other requested type, which lets a test offer a number
        // of the wrong type.
        return out->SetValue(static_cast<uint16_t>(gCommand.result));
    }
    bool Execute() override { return gCommand.executes; }

private:
    // Starts at zero, so whoever obtains the object from the factory takes the first reference.
    // The object deletes itself when the count returns to zero.
    uint32_t mRefs = 0;
};

constexpr uint32_t kCommandClass = 0x7E57B0C5;

cKXInterface* MakeBox()
{
    // The window and the message-box interface each convert to cKXInterface, so the cast states
    // which of the two is handed out.
    return gBox.available ? static_cast<cKXWinMsgBoxInterface*>(new cStandInBox()) : nullptr;
}

cKXInterface* MakeCommand()
{
    return new cStandInCommand();
}

class cMessageBox : public cModal {
protected:
    void SetUp() override
    {
        cModal::SetUp();
        // The factories are registered once per process, while the two scripts are reset before
        // each test so that no setting carries over.
        static bool registered = false;
        if (!registered) {
            GetAppCOMDirector()->AddClass(kKXCLSIDWinMsgBox, &MakeBox, 1);
            GetAppCOMDirector()->AddClass(KXCLSID{kCommandClass}, &MakeCommand, 1);
            registered = true;
        }
        gBox = cBoxScript();
        gCommand = cCommandScript();
    }
};

TEST_F(cMessageBox, TheBuiltInBoxRunsModallyAndAnswersThePressedButton)
{
    EXPECT_EQ(mMgr->MessageBox("Save changes?", "Travonel", 3, false, 0), kYes);
    EXPECT_EQ(gBox.seen, (std::vector<std::string>{"Save changes?", "Travonel", "3"}));
    EXPECT_TRUE(gBox.shutDown);
    EXPECT_EQ(mMgr->GetModalDepth(), 0);
}

TEST_F(cMessageBox, AQuitRequestEndsTheOpenBoxAndThenTheMainLoop)
{
    // With no button message queued, the pending quit request is all that can end the box.
    gBox.pressed = 0;  // nobody presses a button
    plat::PostQuitMessage(3);
    EXPECT_EQ(mMgr->MessageBox("Quit?", "Travonel", 0, false, 0), kKXModalQuit);
    EXPECT_TRUE(gBox.shutDown);
    // Gets 3 only because the modal loop posted the quit request again with its exit code; the
    // main loop then ends on that same request.
    EXPECT_EQ(KXGetFrameWork()->RunMessageLoop(), 3);
}

TEST_F(cMessageBox, AFailedSetupAnswersMinusOne)
{
    gBox.setupResult = false;
    EXPECT_EQ(mMgr->MessageBox("a", "b", 0, false, 0), -1);
}

TEST_F(cMessageBox, WithoutAModuleTheBuiltInBoxIsShownAndAnswered)
{
    gBox.available = false;
    constexpr uint32_t kEnter = 0x0D, kEscape = 0x1B, kF4 = 0x73;
    struct Case {
        uint32_t style;
        std::vector<std::pair<uint32_t, uint32_t>> keys;  // key, modifiers
        int32_t expected;
    };
    // Escape does not always mean Cancel: it gives OK in style 0, No in style 3, Cancel in style 4
    // and Ignore in style 5. In the last case Enter alone must produce Abort, which proves that
    // the plain F4 before it neither closed the box nor chose a button.
    const Case cases[] = {
        {0, {{kEnter, 0}}, kKXMsgBoxOK},
        {0, {{kEscape, 0}}, kKXMsgBoxOK},
        {0, {{kF4, kKXWinModAlt}}, kKXMsgBoxOK},
        {0x20001, {{kEnter, 0}}, kKXMsgBoxOK},
        {1, {{kF4, kKXWinModAlt}}, kKXMsgBoxCancel},
        {2, {{kEnter, 0}}, kKXMsgBoxRetry},
        {3, {{kEscape, 0}}, kKXMsgBoxNo},
        {4, {{kEnter, 0}}, kKXMsgBoxYes},
        {4, {{kEscape, 0}}, kKXMsgBoxCancel},
        {5, {{kEscape, 0}}, kKXMsgBoxIgnore},
        // F4 alone clicks nothing; the Enter after it decides.
        {5, {{kF4, 0}, {kEnter, 0}}, kKXMsgBoxAbort},
    };
    for (const Case& c : cases) {
        std::string seen;
        size_t next = 0;
        OnEachTick([&] {
            // The cast yields null when there is no modal window or it is of another type.
            // Together with the check on next, this keeps a late tick from sending a key or
            // reading past the end of the list.
            auto* box = dynamic_cast<cKXWinMsgBox*>(mMgr->GetModalWindow());
            if (box == nullptr || next == c.keys.size())
                return;
            seen = box->GetText().Std() + "|" + box->GetCaption().Std();
            // One key is sent per tick, so the box stays in its loop between two keys of the same
            // case.
            const auto [key, modifiers] = c.keys[next++];
            EXPECT_TRUE(box->DoMessage({kKXWinMsgKeyDown, key, modifiers, 0}));
        });
        EXPECT_EQ(mMgr->MessageBox("Convert it?", "Travonel", c.style, false, 0), c.expected) << c.style;
        EXPECT_EQ(seen, "Convert it?|Travonel");
        EXPECT_EQ(mMgr->GetModalDepth(), 0);
    }
    OnEachTick(nullptr);
}

TEST_F(cMessageBox, ACommandClassIsUsedOnlyWithAnAcceptedResult)
{
    struct Case {
        uint32_t type;
        uint32_t result;
        bool executes;
        int32_t expected;
    };
    const Case cases[] = {
        {kWQVarU32, 0x5301814A, true, 0x5301814A},     // a button result
        {kWQVarU32, 0x80000001, true, static_cast<int32_t>(0x80000001)},  // quitting
        {kWQVarU32, 5, true, kYes},                    // not a button: the built-in box
        {kWQVarU32, 0x5301814D, true, kYes},
        {kWQVarU16, 0x8146, true, kYes},               // not a 32-bit integer
        {kWQVarU32, 0x5301814A, false, kYes},          // did not execute
    };
    ASSERT_TRUE(mMgr->SetMessageBoxCommand(kCommandClass, 1, true));
    for (const Case& c : cases) {
        gCommand.resultType = c.type;
        gCommand.result = c.result;
        gCommand.executes = c.executes;
        // SetUp ran once for the whole table, so the recorded parameters are cleared for each
        // case. The live count is deliberately not reset: it must return to 0 by itself, including
        // when the command fails or its result is refused.
        gCommand.parameters.clear();
        EXPECT_EQ(mMgr->MessageBox("text", "caption", 0x24, false, 0), c.expected) << std::hex << c.result;
        EXPECT_EQ(gCommand.parameters, (std::vector<std::string>{"text", "caption", "u32 36"}));
        EXPECT_EQ(gCommand.live, 0);
    }
}

TEST_F(cMessageBox, CommandPriorityKeepsTheFirstOnATie)
{
    // Traced: 5 is stored, a second 5 and a 4 are refused, and 6 replaces it. The forced entry
    // then wins although its priority is only 1. Ties go the other way for window classes, where
    // the newer entry replaces the older.
    EXPECT_TRUE(mMgr->SetMessageBoxCommand(0xB, 5, false));
    EXPECT_FALSE(mMgr->SetMessageBoxCommand(0xA, 5, false));
    EXPECT_FALSE(mMgr->SetMessageBoxCommand(0xA, 4, false));
    uint32_t id = 0, priority = 0;
    // Starts as the opposite of the expected value, so the check fails if the call leaves it
    // unwritten.
    bool forced = true;
    EXPECT_TRUE(mMgr->GetMessageBoxCommand(&id, &priority, &forced));
    EXPECT_EQ(id, 0xBu);
    EXPECT_EQ(priority, 5u);
    EXPECT_FALSE(forced);
    EXPECT_TRUE(mMgr->SetMessageBoxCommand(0xC, 6, false));
    EXPECT_TRUE(mMgr->SetMessageBoxCommand(0xD, 1, true));
    EXPECT_TRUE(mMgr->GetMessageBoxCommand(&id, &priority, &forced));
    EXPECT_EQ(id, 0xDu);
    EXPECT_EQ(priority, 1u);
    EXPECT_TRUE(forced);
}

// --- Registrations ------------------------------------------------------------------

struct Registration {
    uint32_t key, loader, window, priority;
    bool forced;
    // Compares all five fields, which is what lets whole vectors of registrations be compared.
    bool operator==(const Registration&) const = default;
};
std::vector<Registration> gEnumerated;

// The callback has no captures, so it collects into a global, which is cleared first. The result
// is returned by value, and a later call does not change an earlier result.
std::vector<Registration> Enumerate(cKXWinMgr* mgr)
{
    gEnumerated.clear();
    mgr->EnumWindowClasses([](uint32_t k, uint32_t l, uint32_t w, uint32_t p, bool f) {
        gEnumerated.push_back({k, l, w, p, f});
        return true;
    });
    return gEnumerated;
}

TEST_F(cModal, RegistrationsReplaceOnEqualOrHigherPriorityAndEnumerateInKeyOrder)
{
    // Starts from an empty table, since entries already present would show up in the enumeration.
    mMgr->ClearWindowClasses();
    EXPECT_TRUE(mMgr->RegisterWindowClass(0x20, 0, 0xAAA, 5, false));
    EXPECT_TRUE(mMgr->RegisterWindowClass(0x20, 0, 0xBBB, 5, false));  // a tie: the newer one
    EXPECT_FALSE(mMgr->RegisterWindowClass(0x20, 0, 0xCCC, 4, false));
    EXPECT_TRUE(mMgr->RegisterWindowClass(0x10, 7, 0xDDD, 0, false));
    // Shows that keys are ordered as unsigned numbers: read as signed, 0xFFFFFFF0 would be -16 and
    // come first instead of last.
    EXPECT_TRUE(mMgr->RegisterWindowClass(0xFFFFFFF0, 0, 0xEEE, 0, false));
    // Replaces the whole entry and not just its window: the loader 7 registered for key 0x10 is
    // back to 0 in the enumeration.
    EXPECT_TRUE(mMgr->RegisterWindowClass(0x10, 0, 0xFFF, 0, true));
    EXPECT_EQ(Enumerate(mMgr), (std::vector<Registration>{{0x10, 0, 0xFFF, 0, true},
                                                         {0x20, 0, 0xBBB, 5, false},
                                                         {0xFFFFFFF0, 0, 0xEEE, 0, false}}));
    uint32_t loader = 1, window = 0, priority = 0;
    bool forced = false;
    EXPECT_TRUE(mMgr->GetWindowClass(0x20, &loader, &window, &priority, &forced));
    EXPECT_EQ(Registration({0x20, loader, window, priority, forced}), (Registration{0x20, 0, 0xBBB, 5, false}));
    EXPECT_FALSE(mMgr->GetWindowClass(0x30, &loader, &window, &priority, &forced));
    EXPECT_TRUE(mMgr->UnregisterWindowClass(0x20));
    EXPECT_FALSE(mMgr->UnregisterWindowClass(0x20));
    EXPECT_TRUE(mMgr->ClearWindowClasses());
    EXPECT_TRUE(Enumerate(mMgr).empty());
}

TEST_F(cModal, ConfigurationIsReadFromTheURLRegistryAtInit)
{
    cKXURLRegistryInterface* registry = KXGetURLRegistry();
    ASSERT_NE(registry, nullptr);
    // The key is followed by loader, window and an optional priority that defaults to 0:
    // "0x11/0x1,0x22ECFC47,0x3" becomes loader 1, window 0x22ECFC47, priority 3. Numbers may be
    // hexadecimal or decimal, as the command priority 12 shows.
    for (const char* url : {"KXRegWin://0x10/0x0,0x22ECFC47", "KXRegWin://0x11/0x1,0x22ECFC47,0x3",
                            "KXRegWin://0/0x1,0x2,0x3",         // key 0: ignored
                            "KXRegWin://0x12/0x5",              // one number: ignored
                            "KXRegWin://0x13/", "KXMsgBoxCMDID://0x7E57/0",  // priority 0: ignored
                            "KXMsgBoxCMDID://0x7E58/12"})
        registry->AddURL(cWQString(url));
    // A second manager is needed because the registry is read in Init, and these URLs are added
    // only after the fixture's manager is already running.
    cKXWinMgr* fresh = new cKXWinMgr();
    fresh->AddRef();
    ASSERT_TRUE(fresh->Init());
    EXPECT_EQ(Enumerate(fresh), (std::vector<Registration>{{0x10, 0, 0x22ECFC47, 0, false},
                                                          {0x11, 1, 0x22ECFC47, 3, false}}));
    uint32_t id = 0, priority = 0;
    bool forced = true;
    fresh->GetMessageBoxCommand(&id, &priority, &forced);
    EXPECT_EQ(id, 0x7E58u);
    EXPECT_EQ(priority, 12u);
    EXPECT_FALSE(forced);
    fresh->Shutdown();
    fresh->Release();
}

constexpr uint32_t kWindowClass = 0x7E57A1;
constexpr uint32_t kLoaderClass = 0x7E57A2;
constexpr uint32_t kScriptClass = 0x7E57A3;
int gMadeWindows = 0;
int gLiveLoaders = 0;

cKXInterface* MakeWindow()
{
    ++gMadeWindows;
    cKXWin* w = new cKXWin();
    // The fixed ID lets the test find the window among the root's children, as the manager creates
    // it and hands back no pointer.
    w->SetID(0x51);
    return w;
}

class cStandInLoader final : public cKXInterface {
public:
    cStandInLoader() { ++gLiveLoaders; }
    ~cStandInLoader() { --gLiveLoaders; }
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDWinLoader && iid != kKXIIDUnknown)
            return false;
        *out = this;
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        if (--mRefs == 0) {
            delete this;
            return 0;
        }
        return mRefs;
    }

private:
    uint32_t mRefs = 0;
};

// A script window keeps its loader until it goes.
class cStandInScriptWin : public cKXWin, public cKXScriptWinInterface {
public:
    cStandInScriptWin() { SetID(0x52); }
    // Gives back the reference taken in SetHandler. The loader therefore lives exactly as long as
    // the window if nobody else holds it.
    ~cStandInScriptWin() override
    {
        if (mLoader != nullptr)
            mLoader->Release();
    }
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid == kKXIIDScriptWin) {
            *out = static_cast<cKXScriptWinInterface*>(this);
            AddRef();
            return true;
        }
        return cKXWin::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    cKXWin* GetWindow() override { return this; }
    uint32_t GetClassID() override { return kScriptClass; }
    bool IsStyleFlagSet(uint32_t) override { return false; }
    bool SetStyleFlag(uint32_t, bool) override { return true; }
    bool SetHandler(cKXInterface* loader) override
    {
        loader->AddRef();
        mLoader = loader;
        return true;
    }
    // An owned reference, null until SetHandler is called.
    cKXInterface* mLoader = nullptr;
};

cKXInterface* MakeLoader()
{
    return new cStandInLoader();
}

cKXInterface* MakeScriptWin()
{
    return static_cast<cKXScriptWinInterface*>(new cStandInScriptWin());
}

TEST_F(cModal, CreateRegisteredWindowsAddsEachCreatableClassToTheRoot)
{
    static bool registered = false;
    if (!registered) {
        GetAppCOMDirector()->AddClass(KXCLSID{kWindowClass}, &MakeWindow, 1);
        GetAppCOMDirector()->AddClass(KXCLSID{kLoaderClass}, &MakeLoader, 1);
        GetAppCOMDirector()->AddClass(KXCLSID{kScriptClass}, &MakeScriptWin, 1);
        registered = true;
    }
    gMadeWindows = 0;
    mMgr->ClearWindowClasses();
    // Only entries 1 and 5 can be created. Entry 4 is the subtle one: its loader class exists but
    // its window class does not, so a loader made for it has to be released again.
    mMgr->RegisterWindowClass(1, 0, kWindowClass, 0, false);
    mMgr->RegisterWindowClass(2, 0, 0x7E57DEAD, 0, false);             // no such class: skipped
    mMgr->RegisterWindowClass(3, 0x7E57DEAE, kScriptClass, 0, false);  // no such loader: skipped
    mMgr->RegisterWindowClass(4, kLoaderClass, 0x7E57DEAD, 0, false);  // no such script window
    mMgr->RegisterWindowClass(5, kLoaderClass, kScriptClass, 0, false);
    const uint32_t children = Root()->GetChildCount();
    EXPECT_TRUE(mMgr->CreateRegisteredWindows());
    EXPECT_EQ(gMadeWindows, 1);
    // One plain window from entry 1 and one script window from entry 5; the other three entries
    // add nothing and do not make the call fail.
    EXPECT_EQ(Root()->GetChildCount(), children + 2);
    cKXWin* made = Root()->FindChild(0x51);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(mMgr->IsWindow(made));
    auto* script = static_cast<cStandInScriptWin*>(Root()->FindChild(0x52));
    ASSERT_NE(script, nullptr);
    EXPECT_NE(script->mLoader, nullptr);
    // Only the script window's reference keeps the loader.
    EXPECT_EQ(gLiveLoaders, 1);
    // Destroying the window runs its destructor, which drops the last reference to the loader and
    // brings the count to 0.
    mMgr->DestroyWindow(script);
    EXPECT_EQ(gLiveLoaders, 0);
}

}  // namespace
}  // namespace travonel_test
