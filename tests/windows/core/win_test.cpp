// The base window: life, flags, the tree and its order, areas and message
// dispatch.
#include "windows/core/win.h"

#include <gtest/gtest.h>

#include "windows/core/accel_table.h"

#include "tests/windows/win_fixture.h"

namespace travonel_test {
namespace {

using cWin = cWinTest;

TEST_F(cWin, NewWindowHasDefaultFlagsAndIsAlive)
{
    cRecordingWin* w = Make(1, {0, 0, 10, 10});
    EXPECT_EQ(w->GetFlags(), 0x903u);
    EXPECT_TRUE(w->IsVisible());
    EXPECT_TRUE(w->IsEnabled());
    EXPECT_FALSE(w->IsCreated());
    EXPECT_TRUE(w->IsDirty());
    EXPECT_TRUE(mMgr->IsWindow(w));
    // Make returns a window with a count of 0, so one AddRef and one Release end its life and take
    // it off the manager's list. After that w may be looked up as an address but not used.
    w->AddRef();
    w->Release();
    EXPECT_FALSE(mMgr->IsWindow(w));
}

TEST_F(cWin, QueryInterfaceAnswersItsThreeIds)
{
    cRecordingWin* w = Make(1, {});
    w->AddRef();
    for (KXIID iid : {kKXIIDUnknown, kKXIIDWinBase, kKXIIDWin}) {
        cKXWin* out = nullptr;
        ASSERT_TRUE(KXQuery(w, iid, &out));
        EXPECT_EQ(out, w);
        // Each successful query adds a count that is returned here; the last Release giving 0
        // shows that the two refused queries added none.
        out->Release();
    }
    void* out = nullptr;
    EXPECT_FALSE(w->QueryInterface(KXIID{0x5A4}, &out));
    EXPECT_FALSE(w->QueryInterface(kKXIIDWin, nullptr));
    EXPECT_EQ(w->Release(), 0u);
}

TEST_F(cWin, ChildrenAddedLastAreTopmostAndDrawnLast)
{
    cRecordingWin* a = Add(1, {10, 10, 100, 100});
    cRecordingWin* b = Add(2, {20, 20, 110, 110});
    cRecordingWin* c = Add(3, {30, 30, 120, 120});
    EXPECT_EQ(ChildIds(mRoot), (std::vector<uint32_t>{3, 2, 1}));
    EXPECT_TRUE(a->IsCreated());
    // The point lies in all three areas, which overlap from 30 to 100, and the last child added
    // wins.
    EXPECT_EQ(mMgr->WindowFromPoint(50, 50), c);
    EXPECT_EQ(b->GetParent(), mRoot);
    EXPECT_EQ(b->GetOwner(), mRoot);

    for (cRecordingWin* w : {a, b, c})
        w->mLogDraws = true;
    // Anything logged before this is dropped. Drawing runs against the order of the child list, 1
    // to 3, so the topmost window paints over the others.
    mLog.clear();
    mRoot->Update();
    EXPECT_EQ(mLog, (std::vector<std::string>{"draw 1", "draw 2", "draw 3"}));
}

TEST_F(cWin, AddChildRefusesDeadAndDuplicateChildren)
{
    cRecordingWin* a = Add(1, {0, 0, 5, 5});
    EXPECT_FALSE(mRoot->AddChild(a));
    EXPECT_FALSE(mRoot->AddChild(nullptr));
    EXPECT_EQ(mRoot->GetChildCount(), 1u);
}

// Strict order by falling id: two windows with equal ids answer false both ways, as a sort order
// must.
bool ById(cKXWin* a, cKXWin* b, uintptr_t)
{
    return a->GetID() > b->GetID();
}

TEST_F(cWin, SortChildren)
{
    Add(9, {});
    Add(2, {});
    Add(5, {});
    ASSERT_EQ(ChildIds(mRoot), (std::vector<uint32_t>{5, 2, 9}));
    // Windows keeping their z-order flag do not move unless all are sorted.
    EXPECT_TRUE(mRoot->SortChildren(nullptr, 0, false));
    EXPECT_EQ(ChildIds(mRoot), (std::vector<uint32_t>{5, 2, 9}));
    EXPECT_TRUE(mRoot->SortChildren(nullptr, 0, true));
    EXPECT_EQ(ChildIds(mRoot), (std::vector<uint32_t>{2, 5, 9}));
    EXPECT_TRUE(mRoot->SortChildren(ById, 0, true));
    EXPECT_EQ(ChildIds(mRoot), (std::vector<uint32_t>{9, 5, 2}));
}

TEST_F(cWin, SortChildrenWithoutStrictOrderEnds)
{
    Add(1, {});
    Add(2, {});
    Add(3, {});
    // A comparison that answers true both ways has no final order. The sort must give up with
    // false and still keep the three children.
    EXPECT_FALSE(mRoot->SortChildren([](cKXWin*, cKXWin*, uintptr_t) { return true; }, 0, true));
    EXPECT_EQ(mRoot->GetChildCount(), 3u);
    cRecordingWin* lone = Make(7, {});
    lone->AddRef();
    EXPECT_FALSE(lone->SortChildren(nullptr, 0, true));
    lone->Release();
}

TEST_F(cWin, ClickBringsChildAndAncestorsToFrontAndFocuses)
{
    cRecordingWin* back = Add(1, {0, 0, 400, 400});
    cRecordingWin* front = Add(2, {500, 0, 700, 200});
    cRecordingWin* inner = Add(3, {10, 10, 50, 50}, back);
    cRecordingWin* inner2 = Add(4, {100, 100, 150, 150}, back);
    ASSERT_EQ(ChildIds(back), (std::vector<uint32_t>{4, 3}));
    // The click at 20, 20 is inside back (0 to 400) and inner (10 to 50). Both come to the front
    // of their own lists, and inner gets the message in its own coordinates, 20 - 10 = 10.
    cKXMessage down = Mouse(kKXWinMsgLeftButtonDown, 20, 20, kKXWinBtnLeft);
    EXPECT_TRUE(mMgr->RouteMouseMessage(down));
    EXPECT_EQ(ChildIds(mRoot), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(ChildIds(back), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(mMgr->GetFocus(), inner);
    EXPECT_EQ(mLog.back(), "w3 ldown 10,10 bits 16");

    // Without the z-order flag the window keeps its place but gets the focus.
    inner2->SetFlag(kKXWinFlagZOrder, false);
    cKXMessage down2 = Mouse(kKXWinMsgLeftButtonDown, 120, 120);
    mMgr->RouteMouseMessage(down2);
    EXPECT_EQ(ChildIds(back), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(mMgr->GetFocus(), inner2);
    (void)front;
}

TEST_F(cWin, DisabledChildLetsClicksThroughButTakesMoves)
{
    cRecordingWin* below = Add(1, {0, 0, 100, 100});
    cRecordingWin* over = Add(2, {0, 0, 100, 100});
    over->SetFlag(kKXWinFlagEnabled, false);
    // The window on top is disabled: moves and point searches still find it, but the button press
    // goes on to the enabled window beneath, which takes the focus.
    mMgr->RouteMouseMessage(Mouse(kKXWinMsgMouseMove, 6, 6));
    EXPECT_EQ(mLog.back(), "w2 move 6,6 bits 0");
    EXPECT_EQ(mMgr->GetHoverWindow(), over);
    // The disabled window is still found by a point search.
    EXPECT_EQ(mMgr->WindowFromPoint(5, 5), over);
    mMgr->RouteMouseMessage(Mouse(kKXWinMsgLeftButtonDown, 5, 5));
    EXPECT_EQ(mLog.back(), "w1 ldown 5,5 bits 0");
    EXPECT_EQ(mMgr->GetFocus(), below);
    (void)below;
}

TEST_F(cWin, HiddenChildIsNeitherHitNorDrawn)
{
    cRecordingWin* a = Add(1, {0, 0, 100, 100});
    a->Hide();
    EXPECT_EQ(mMgr->WindowFromPoint(5, 5), mRoot);
    a->mDraws = 0;
    mRoot->Update();
    EXPECT_EQ(a->mDraws, 0);
}

TEST_F(cWin, FindDescendantPrefersTheDescendant)
{
    cRecordingWin* a = Add(7, {});
    cRecordingWin* b = Add(7, {}, a);
    // The window a bears the id too, yet the search from a returns b, while FindChild on the root
    // stops at the direct child.
    EXPECT_EQ(a->FindDescendant(7), b);
    EXPECT_EQ(mRoot->FindChild(7), a);
    EXPECT_TRUE(mRoot->IsAncestorOf(b));
    EXPECT_TRUE(b->IsDescendantOf(mRoot));
    EXPECT_FALSE(a->IsDescendantOf(b));
    EXPECT_EQ(mRoot->FindDescendant(99), nullptr);
}

TEST_F(cWin, DispatchByType)
{
    struct cCase {
        cKXMessage message;
        bool handled;
        const char* logged;  // null: nothing logged
    };
    cRecordingWin* w = Add(5, {0, 0, 10, 10});
    // Parameters are cut before the handler sees them: 0x134 & 0xFF = 0x34 = 52 for the character;
    // 0xFFFF and 0x10002 as signed low words are -1 and 2. In 0x0010FF88 the low word 0xFF88 is
    // -120, the wheel amount, and the high word 0x10 gives the bits, 16.
    const cCase cases[] = {
        {{kKXWinMsgChar, 0x134, 0, 0}, true, "w5 char 52"},
        {{kKXWinMsgMouseWheel, 3, 4, 0x0010FF88}, true, "w5 amount -120"},
        {{kKXWinMsgMouseMove, 0xFFFF, 0x10002, 0x20}, true, "w5 move -1,2 bits 32"},
        {{kKXWinMsgKeyDown, 0x41, kKXWinModShift, 0}, true, "w5 keydown 65 1"},
        {{kKXWinMsgNotify, kKXWinNotifyBtnClick, 77, 1}, true, "w5 notify 1 77"},
        {{kKXWinMsgModalDone, 0, 7, 0}, false, nullptr},
        {{kKXWinMsgApp2, 0, 0, 0}, false, nullptr},
        {{0, 0, 0, 0}, false, nullptr},
        {{19, 0, 0, 0}, false, nullptr},
    };
    for (const cCase& c : cases) {
        mLog.clear();
        EXPECT_EQ(w->DoMessage(c.message), c.handled) << c.message.type;
        if (c.logged != nullptr) {
            ASSERT_FALSE(mLog.empty()) << c.message.type;
            EXPECT_EQ(mLog.back(), c.logged);
        } else {
            EXPECT_TRUE(mLog.empty()) << c.message.type;
        }
    }
    mLog.clear();
    w->DoMessage({kKXWinMsgMouseWheel, 3, 4, 0x0010FF88});
    // One wheel message makes more than one log entry: the wheel with its point and bits comes
    // first, the amount last.
    EXPECT_EQ(mLog.front(), "w5 wheel 3,4 bits 16");
}

// Records the key of each message and reports it handled. Its Release does not delete, so it may
// stand on the stack as long as the window drops it before the test ends.
class cCountingAccel : public cKXAccelTable {
public:
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override { return --mRefs; }
    bool HandleKeyMessage(const cKXMessage& message) override
    {
        mKeys.push_back(static_cast<uint32_t>(message.param1));
        return true;
    }
    uint32_t mRefs = 0;
    std::vector<uint32_t> mKeys;
};

TEST_F(cWin, UnhandledKeysReachTheAcceleratorTable)
{
    cRecordingWin* w = Add(5, {});
    w->mHandleKeys = false;
    cCountingAccel accel;
    EXPECT_FALSE(w->DoMessage({kKXWinMsgKeyDown, 0x41, 0, 0}));
    w->SetAccelerators(&accel);
    EXPECT_EQ(accel.mRefs, 1u);
    EXPECT_TRUE(w->DoMessage({kKXWinMsgKeyUp, 0x42, 0, 0}));
    w->mHandleKeys = true;
    EXPECT_TRUE(w->DoMessage({kKXWinMsgKeyDown, 0x43, 0, 0}));
    // The window declined 0x42, so the table got it; 0x43 was handled by the window itself and did
    // not come here. 0x41 was sent before a table was set and went unhandled.
    EXPECT_EQ(accel.mKeys, (std::vector<uint32_t>{0x42}));
    w->SetAccelerators(nullptr);
    EXPECT_EQ(accel.mRefs, 0u);
}

TEST_F(cWin, SetFlagSideEffectsNeedASingleListedMask)
{
    cRecordingWin* owner = Add(1, {});
    cRecordingWin* w = Add(2, {});
    w->SetOwner(owner);
    w->SetFocus();
    // Two bits in one mask change both flags but do not move the focus. The later Hide, with the
    // focus still on w, hands it to the owner.
    w->SetFlag(kKXWinFlagVisible | kKXWinFlagEnabled, false);
    EXPECT_FALSE(w->IsVisible());
    EXPECT_FALSE(w->IsEnabled());
    EXPECT_EQ(mMgr->GetFocus(), w);
    w->SetFlag(kKXWinFlagVisible | kKXWinFlagEnabled, true);
    w->Hide();
    EXPECT_EQ(mMgr->GetFocus(), owner);

    // With no live owner the focus stays.
    cRecordingWin* lone = Add(3, {});
    lone->SetOwner(nullptr);
    lone->SetFocus();
    lone->Hide();
    EXPECT_EQ(mMgr->GetFocus(), lone);
}

TEST_F(cWin, HiddenWindowPassesAGivenFocusToItsOwner)
{
    cRecordingWin* owner = Add(1, {});
    cRecordingWin* w = Add(2, {});
    w->SetOwner(owner);
    w->Hide();
    mMgr->SetFocus(w);
    EXPECT_EQ(mMgr->GetFocus(), owner);
}

TEST_F(cWin, AreasAndCoordinates)
{
    cRecordingWin* a = Add(1, {100, 50, 300, 250});
    cRecordingWin* b = Add(2, {10, 20, 60, 70}, a);
    EXPECT_EQ(*b->GetScreenAreaRect(), (cKXRect{110, 70, 160, 120}));
    int32_t x = 0, y = 0;
    b->LocalToScreen(&x, &y);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
    b->ScreenToLocal(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    a->MoveBy(5, 5);
    // Moving the parent shifts the child's screen and draw areas by 5 though its own area,
    // relative to the parent, is unchanged.
    EXPECT_EQ(*b->GetScreenAreaRect(), (cKXRect{115, 75, 165, 125}));
    EXPECT_EQ(b->GetDrawRectRef(), (cKXRect{115, 75, 165, 125}));
    b->SetSize(7, 8);
    EXPECT_EQ(*b->GetAreaRect(), (cKXRect{10, 20, 17, 28}));
    b->CenterInRect({0, 0, 21, 21});
    // (21 - 7) / 2 = 7 and (21 - 8) / 2 = 6, the half pixel cut off. The right edge is outside: x
    // 6 is within a width of 7, x 7 is not.
    EXPECT_EQ(*b->GetAreaRect(), (cKXRect{7, 6, 14, 14}));
    EXPECT_TRUE(b->ContainsLocalPoint(6, 7));
    EXPECT_FALSE(b->ContainsLocalPoint(7, 7));
    EXPECT_TRUE(b->ContainsParentPoint(7, 6));

    // a is 200 by 200: pulled left with its width kept, the left edge
    // clamped to the margin when it would leave the window.
    cKXRect r{150, 10, 230, 40};
    // The right edge may reach 200 - 4 = 196, so a width of 80 starts at 116.
    EXPECT_TRUE(a->ConstrainRect(&r, 4));
    EXPECT_EQ(r, (cKXRect{116, 10, 196, 40}));
    cKXRect wide{0, 190, 500, 230};
    // Kept at 500 wide, the left edge would fall at 198 - 500 = -302 and is clamped to 2. The
    // height of 40 fits, so the bottom goes to 198 and the top to 158.
    EXPECT_TRUE(a->ConstrainRect(&wide, 2));
    EXPECT_EQ(wide, (cKXRect{2, 158, 198, 198}));
    cKXRect inside{10, 10, 20, 20};
    // Margins of 195 on both sides of 200 leave no room, and the answer is false.
    EXPECT_FALSE(a->ConstrainRect(&inside, 195));
}

TEST_F(cWin, HotKeys)
{
    cRecordingWin* a = Add(1, {});
    a->SetHotKey(a->MakeHotKey(0x41, kKXWinModAlt));
    // The key is in the low word and the modifier in the high word: 4 << 16 | 0x41. A search must
    // match both.
    EXPECT_EQ(a->GetHotKey(), 0x40041u);
    EXPECT_TRUE(a->IsHotKey(0x41, kKXWinModAlt));
    EXPECT_EQ(mRoot->FindChildByHotKey(0x41, kKXWinModAlt), a);
    EXPECT_EQ(mRoot->FindChildByHotKey(0x41, 0), nullptr);
}

}  // namespace
}  // namespace travonel_test
