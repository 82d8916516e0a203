// The list box on a running program: items, selection, scrolling, the
// scroll bar child, keys, mouse and double clicks, popup mode through the
// modal loop, and its drawing with the colour prefix.
#include <string>
#include <vector>

#include "graphics/buffers/buffer.h"
#include "tests/windows/controls/list_fixture.h"
#include "windows/controls/win_list_box.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"

namespace travonel_test {
namespace {

constexpr uint32_t kListId = 77;
const std::string kSelect = "w500 notify 6 77";
const std::string kActivate = "w500 notify 7 77";

class cListBox : public cListTest {
protected:
    // A list of n items "item0".. with 5 visible rows (row height 10 plus
    // the margins), its owner the recording window.
    cKXWinListBox* MakeList(int n, bool popup = false, cKXRect area = {20, 20, 220, 72})
    {
        cKXWinListBox* list = new cKXWinListBox(popup);
        list->SetID(kListId);
        list->SetAreaRect(area);
        list->SetFont(mFont);
        if (!popup) {
            EXPECT_TRUE(mOwner->AddChild(list));
        }
        for (int i = 0; i < n; ++i)
            list->InsertString(cWQString("item" + std::to_string(i)), -2);
        mLog.clear();
        return list;
    }
    std::vector<std::string> Items(cKXWinListBox* list)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            cWQString s;
            list->GetItemString(i, &s);
            out.push_back(s.Std());
        }
        return out;
    }
    void Press(cKXWin* w, uint32_t type, int32_t x, int32_t y)
    {
        w->DoMessage({type, KXWinPointWord(x), KXWinPointWord(y), kKXWinBtnLeft});
    }
    void Click(cKXWin* w, int32_t x, int32_t y)
    {
        Press(w, kKXWinMsgLeftButtonDown, x, y);
        Press(w, kKXWinMsgLeftButtonUp, x, y);
    }
};

TEST_F(cListBox, SelectionIsBroughtIntoRangeAndNotifiesOnRequest)
{
    struct Case {
        int items;
        int32_t index;
        int32_t want;
    };
    const Case cases[] = {{5, 7, 4}, {5, -5, 0}, {5, -1, -1}, {5, 2, 2}, {0, 3, -1}, {0, -7, -1}};
    for (const Case& c : cases) {
        cKXWinListBox* list = MakeList(c.items);
        EXPECT_TRUE(list->SetSelection(c.index, true));
        EXPECT_EQ(list->GetSelection(), c.want) << c.items << " items, index " << c.index;
        EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});
        // Unchanged, it still notifies when asked; without notify it is quiet.
        list->SetSelection(c.index, true);
        list->SetSelection(c.index, false);
        EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});
        mOwner->DestroyWindow(list);
    }
}

TEST_F(cListBox, InsertAndRemoveKeepTheSelectedItem)
{
    cKXWinListBox* list = MakeList(0);
    list->InsertString(cWQString("a"), 0);
    EXPECT_EQ(list->GetSelection(), -1);  // inserting never selects
    list->InsertString(cWQString("c"), -2);
    list->InsertString(cWQString("b"), 1);
    list->InsertString(cWQString("z"), 99);
    list->InsertString(cWQString("first"), -9);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"first", "a", "b", "c", "z"}));
    EXPECT_TRUE(TakeLog().empty());

    list->SetSelection(2, false);  // "b"
    list->InsertString(cWQString("x"), 2);
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});
    list->InsertString(cWQString("y"), 4);  // after the selection
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_TRUE(TakeLog().empty());

    // Removing the selected item that is not last: the next one is selected, quietly.
    EXPECT_TRUE(list->RemoveItemAt(3));
    EXPECT_EQ(list->GetSelection(), 3);
    EXPECT_EQ(Items(list)[3], "y");
    EXPECT_TRUE(TakeLog().empty());
    // Removing before the selection moves it up, with a notification.
    EXPECT_TRUE(list->RemoveItemAt(0));
    EXPECT_EQ(list->GetSelection(), 2);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});
    // The selected last item.
    list->SetSelection(list->GetCount() - 1, false);
    const int32_t last = list->GetSelection();
    EXPECT_TRUE(list->RemoveItemAt(last));
    EXPECT_EQ(list->GetSelection(), last - 1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});
    EXPECT_FALSE(list->RemoveItemAt(list->GetCount()));
    EXPECT_FALSE(list->RemoveItemAt(-1));
    EXPECT_TRUE(list->RemoveString(cWQString("a")));
    EXPECT_FALSE(list->RemoveString(cWQString("nothing")));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});  // "a" lay before the selection

    // The only item, selected.
    list->Clear();
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_TRUE(TakeLog().empty());
    list->InsertString(cWQString("only"), 0);
    list->SetSelection(0, false);
    EXPECT_TRUE(list->RemoveItemAt(0));
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});
}

TEST_F(cListBox, TopIndexAndPaging)
{
    cKXWinListBox* list = MakeList(20);
    ASSERT_EQ(list->GetRowHeight(), 10);
    ASSERT_EQ(list->GetVisibleRows(), 5);
    struct Case {
        int32_t index;
        int32_t want;
    };
    for (const Case& c : {Case{8, 8}, Case{18, 15}, Case{-3, 0}, Case{15, 15}}) {
        list->SetTopIndex(c.index);
        EXPECT_EQ(list->GetTopIndex(), c.want) << c.index;
    }
    list->SetTopIndex(0);
    EXPECT_TRUE(list->PageDown());
    EXPECT_EQ(list->GetTopIndex(), 5);
    EXPECT_EQ(list->GetSelection(), 9);
    list->SetTopIndex(15);
    list->SetSelection(17, false);
    list->PageDown();  // the last page is shown: nothing changes
    EXPECT_EQ(list->GetTopIndex(), 15);
    EXPECT_EQ(list->GetSelection(), 17);
    list->PageUp();
    EXPECT_EQ(list->GetTopIndex(), 11);
    EXPECT_EQ(list->GetSelection(), 11);
    list->SetTopIndex(0);
    list->PageUp();
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_TRUE(list->ScrollToBottom());
    EXPECT_EQ(list->GetTopIndex(), 15);
    // Selecting an item out of view scrolls it in.
    list->SetSelection(2, false);
    EXPECT_EQ(list->GetTopIndex(), 2);
    list->SetSelection(12, false);
    EXPECT_EQ(list->GetTopIndex(), 8);

    // Fewer items than rows: the top is not limited from above.
    cKXWinListBox* few = MakeList(3);
    few->SetTopIndex(2);
    EXPECT_EQ(few->GetTopIndex(), 2);
    EXPECT_FALSE(MakeList(0)->ScrollToTop());
}

TEST_F(cListBox, ItemFromPointClampsOnRequest)
{
    cKXWinListBox* list = MakeList(3);
    struct Case {
        int32_t y;
        bool clamp;
        int32_t want;
    };
    const Case cases[] = {{1, false, 0}, {11, false, 1}, {30, false, 2}, {31, false, -1},
                          {31, true, 2}, {-20, true, 0}, {500, true, 2}, {500, false, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(list->ItemFromPoint(5, c.y, c.clamp), c.want) << c.y << " " << c.clamp;
    EXPECT_EQ(MakeList(0)->ItemFromPoint(5, 5, true), -1);
}

TEST_F(cListBox, ScrollBarChildComesAndGoesWithTheOverflow)
{
    cKXWinListBox* list = MakeList(5);
    EXPECT_EQ(list->GetVScrollBar(), nullptr);
    cKXRect items;
    list->GetItemsRect(&items);
    EXPECT_EQ(items, (cKXRect{3, 1, 197, 51}));

    list->InsertString(cWQString("six"), -2);
    cKXWinScrollBarInterface* bar = list->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    cKXWin* window = bar->GetWindow();
    EXPECT_EQ(window->GetID(), kKXIDListBoxVScrollBar);
    EXPECT_EQ(*window->GetAreaRect(), (cKXRect{184, 0, 200, 52}));
    list->GetItemsRect(&items);
    EXPECT_EQ(items.right, 200 - 3 - 16 - 3);
    auto* own = static_cast<cKXWinScrollBar*>(bar);
    EXPECT_EQ(own->GetMaximum(), 1);

    list->SetTopIndex(1);
    EXPECT_EQ(bar->GetPosition(), 1);
    // Moving the bar scrolls the list at the next redraw.
    bar->SetPosition(0);
    Paint(0);
    EXPECT_EQ(list->GetTopIndex(), 0);

    // Disabling the list disables the bar.
    list->SetFlag(kKXWinFlagEnabled, false);
    EXPECT_FALSE(window->IsEnabled());
    list->SetFlag(kKXWinFlagEnabled, true);

    list->SetTopIndex(1);
    EXPECT_TRUE(list->RemoveItemAt(5));
    EXPECT_EQ(list->GetVScrollBar(), nullptr);
    EXPECT_EQ(list->GetTopIndex(), 0);

    // Not allowed: no bar.
    cKXWinListBox* plain = MakeList(0);
    plain->SetScrollBarFlags(false, false);
    for (int i = 0; i < 9; ++i)
        plain->InsertString(cWQString("x"), -2);
    EXPECT_EQ(plain->GetVScrollBar(), nullptr);
}

TEST_F(cListBox, SortIsStableByUnsignedBytesAndTheSelectionFollowsItsText)
{
    cKXWinListBox* list = MakeList(0);
    for (const char* s : {"b", "ab", "\xE9t\xE9", "abc", "B", "a", "ab"})
        list->InsertString(cWQString(s), -2);
    list->SetSelection(6, false);  // the second "ab"
    EXPECT_TRUE(list->SortOnce());
    EXPECT_EQ(Items(list), (std::vector<std::string>{"B", "a", "ab", "ab", "abc", "b", "\xE9t\xE9"}));
    // The first equal text wins.
    EXPECT_EQ(list->GetSelection(), 2);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});
    list->InsertString(cWQString("0"), -2);
    list->SortOnce();  // only once
    EXPECT_EQ(Items(list).back(), "0");
    list->Sort();
    EXPECT_EQ(Items(list).front(), "0");
    EXPECT_EQ(list->GetSelection(), 3);
}

TEST_F(cListBox, FindAndTextAccess)
{
    cKXWinListBox* list = MakeList(3);
    int32_t at = -1;
    EXPECT_TRUE(list->FindString(&at, cWQString("item2")));
    EXPECT_EQ(at, 2);
    EXPECT_FALSE(list->FindItem(&at, cWQString("item")));
    EXPECT_TRUE(list->SetItemText(cWQString("last"), -2));
    EXPECT_TRUE(list->SetItemText(cWQString("first"), -4));
    cWQString out;
    EXPECT_TRUE(list->GetItemText(2, out));
    EXPECT_EQ(out.Std(), "last");
    EXPECT_FALSE(list->GetItemText(3, out));
    cWQString* ptr = nullptr;
    EXPECT_FALSE(list->GetItemPtr(-1, &ptr));
    EXPECT_TRUE(list->SelectByFirstChar('f'));
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_FALSE(list->SelectByFirstChar('q'));
    EXPECT_FALSE(list->SetColor(3, 1));
    EXPECT_FALSE(MakeList(0)->SetItemText(cWQString("x"), 0));
}

TEST_F(cListBox, KeysMoveTheSelectionAndActivate)
{
    cKXWinListBox* list = MakeList(3);
    list->DoMessage({kKXWinMsgKeyDown, 0x28, 0, 0});  // Down: nothing selected goes to 0
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});
    list->DoMessage({kKXWinMsgKeyDown, 0x26, 0, 0});  // Up at the top: unchanged, quiet
    EXPECT_TRUE(TakeLog().empty());
    list->DoMessage({kKXWinMsgKeyDown, 0x0D, 0, 0});
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{kSelect, "w500 notify 15 0", kActivate}));
    list->DoMessage({kKXWinMsgKeyDown, 0x1B, 0, 0});
    list->DoMessage({kKXWinMsgKeyDown, 0x24, 1, 0});
    list->DoMessage({kKXWinMsgKeyUp, 0x24, 1, 0});
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"w500 keydown 27 0", "w500 keydown 36 1", "w500 keyup 36 1"}));
}

TEST_F(cListBox, TwoQuickPressesOnOneItemActivateOnTheSecondRelease)
{
    cKXWinListBox* list = MakeList(5);
    KXSetDoubleClickTime(1000000);
    Click(list, 10, 15);  // item 1
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kSelect});
    EXPECT_FALSE(list->HasCapture());
    Press(list, kKXWinMsgLeftButtonDown, 10, 15);
    EXPECT_TRUE(list->HasCapture());
    EXPECT_TRUE(TakeLog().empty());
    Press(list, kKXWinMsgLeftButtonUp, 10, 15);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"w500 notify 15 1", kActivate}));
    // Quick presses on different items activate nothing.
    Click(list, 10, 25);
    Click(list, 10, 35);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{kSelect, kSelect}));
    // Slow presses neither.
    KXSetDoubleClickTime(0);
    Click(list, 10, 35);
    Click(list, 10, 35);
    EXPECT_TRUE(TakeLog().empty());
    KXSetDoubleClickTime(500);
}

TEST_F(cListBox, FittingToRowsAndItems)
{
    cKXWinListBox* list = MakeList(2, false, {20, 20, 220, 77});
    EXPECT_EQ(list->GetVisibleRows(), 5);
    EXPECT_TRUE(list->FitHeightToRows());
    EXPECT_EQ(list->GetHeight(), 52);  // five rows of 10 and the margins
    EXPECT_FALSE(list->FitHeightToItems());  // popups only
    EXPECT_FALSE(list->FitWidthToItems());
    list->SetFont(nullptr);
    list->SetMinRowHeight(0);
    EXPECT_EQ(list->GetVisibleRows(), 0);
    EXPECT_FALSE(list->FitHeightToRows());
    EXPECT_EQ(list->ItemFromPoint(5, 5, false), -1);

    // A popup's width follows its widest item without trailing blanks.
    cKXWinListBox* popup = MakeList(0, true, {0, 0, 10, 10});
    popup->InsertString(cWQString("ab     "), -2);
    popup->InsertString(cWQString("abcd"), -2);
    EXPECT_TRUE(popup->FitWidthToItems());
    EXPECT_EQ(popup->GetWidth(), 4 * kTestGlyphWidth + 6);
    popup->InsertString(cWQString("abcdefgh"), -2);  // the flag keeps it fitted
    EXPECT_EQ(popup->GetWidth(), 8 * kTestGlyphWidth + 6);
    popup->AddRef();
    popup->Release();
}

// A popup list shown through the modal loop; act runs on the first tick.
class cPopupList : public cListBox {
protected:
    int32_t RunPopup(cKXWinListBox* list, std::function<void()> act)
    {
        bool done = false;
        OnEachTick([&] {
            if (done)
                return;
            done = true;
            act();
        });
        const int32_t result = mMgr->RunModal(list);
        OnEachTick(nullptr);
        return result;
    }
};

TEST_F(cPopupList, EndsWithTheChosenIndexOrMinusOne)
{
    struct Case {
        const char* what;
        std::function<void(cKXWinListBox*)> act;
        int32_t want;
    };
    const Case cases[] = {
        {"enter", [](cKXWinListBox* l) { l->DoMessage({kKXWinMsgKeyDown, 0x28, 0, 0}); l->DoMessage({kKXWinMsgKeyDown, 0x0D, 0, 0}); }, 2},
        {"escape", [](cKXWinListBox* l) { l->DoMessage({kKXWinMsgKeyDown, 0x1B, 0, 0}); }, -1},
        {"press inside", [this](cKXWinListBox* l) { Press(l, kKXWinMsgLeftButtonDown, 10, 1); }, 0},
        {"press below the rows", [this](cKXWinListBox* l) { Press(l, kKXWinMsgLeftButtonDown, 10, 100); }, -1},
        {"press outside", [this](cKXWinListBox* l) { Press(l, kKXWinMsgLeftButtonDown, -5, 10); }, -1},
        {"move then press", [this](cKXWinListBox* l) { Press(l, kKXWinMsgMouseMove, 10, 25); l->DoMessage({kKXWinMsgKeyDown, 0x0D, 0, 0}); }, 2},
    };
    for (const Case& c : cases) {
        cKXWinListBox* list = MakeList(3, true, {100, 100, 200, 110});
        list->SetSelection(1, false);
        list->AddRef();
        bool captured = false;
        const int32_t result = RunPopup(list, [&] {
            captured = list->HasCapture();
            c.act(list);
        });
        EXPECT_EQ(result, c.want) << c.what;
        EXPECT_TRUE(captured) << c.what;
        // Popups never notify; the list fitted its height to the three rows.
        EXPECT_TRUE(TakeLog().empty()) << c.what;
        EXPECT_EQ(list->GetHeight(), 32) << c.what;
        list->Shutdown();
        list->Release();
    }
}

TEST_F(cPopupList, HeightIsLimitedByTheScreenAndGrowsAScrollBar)
{
    cKXWinListBox* list = MakeList(50, true, {100, 500, 200, 510});
    list->AddRef();
    int32_t height = 0;
    bool hasBar = false;
    RunPopup(list, [&] {
        height = list->GetHeight();
        hasBar = list->GetVScrollBar() != nullptr;
        list->DoMessage({kKXWinMsgKeyDown, 0x1B, 0, 0});
    });
    // 600 - 500 - 2 = 98 leaves 9 whole rows: 92 pixels.
    EXPECT_EQ(height, 92);
    EXPECT_TRUE(hasBar);
    list->Shutdown();
    list->Release();
}

// --- Drawing ---------------------------------------------------------------------------

class cListDraw : public cListBox {
protected:
    void SetUp() override
    {
        cListBox::SetUp();
        cKXWinStyle* style = KXGetWinStyle();
        mBack = style->GetColorNative(kKXStyleColorList);
        mHighlight = style->GetColorNative(kKXStyleColorHighlight);
        mDark = style->GetColorNative(kKXStyleColorDarkEdge);
        mLight = style->GetColorNative(kKXStyleColorLightEdge);
        mDisabled = style->GetColorNative(kKXStyleColorDisabledText);
        mSelected = style->GetColorNative(kKXStyleColorSelectedText);
    }
    // The list at (20, 20) 200 x 52: row r's first glyph cell starts at
    // (23, 21 + 10 r).
    static int32_t RowY(int r) { return 21 + 10 * r; }
    static int32_t GlyphX(int i) { return 23 + kTestGlyphWidth * i; }
    uint32_t mBack = 0, mHighlight = 0, mDark = 0, mLight = 0, mDisabled = 0, mSelected = 0;
};

TEST_F(cListDraw, ColourPrefixChoosesTheTextColour)
{
    cKXWinListBox* list = MakeList(0);
    for (const char* s : {"#FF8000Warning", "#12345", "##5", "a#00FF00b", "#00ff00Ready"})
        list->InsertString(cWQString(s), -2);
    list->SetHighlightOpacity(0.0f);
    Paint(0);
    const uint32_t orange = Native(255, 128, 0), green = Native(0, 255, 0);
    // "Warning": 7 glyphs in orange, then the background.
    EXPECT_EQ(Pixel(GlyphX(0), RowY(0)), orange);
    EXPECT_EQ(Pixel(GlyphX(6) + 5, RowY(0) + 9), orange);
    EXPECT_EQ(Pixel(GlyphX(7), RowY(0)), mBack);
    // "#" and five digits: nothing at all.
    EXPECT_EQ(Pixel(GlyphX(0), RowY(1)), mBack);
    // "##5" shows two glyphs in the font's colour.
    EXPECT_EQ(Pixel(GlyphX(1) + 5, RowY(2)), mInk);
    EXPECT_EQ(Pixel(GlyphX(2), RowY(2)), mBack);
    // A "#" inside the text is a character: nine glyphs in the font colour.
    EXPECT_EQ(Pixel(GlyphX(8), RowY(3)), mInk);
    EXPECT_EQ(Pixel(GlyphX(9), RowY(3)), mBack);
    EXPECT_EQ(Pixel(GlyphX(0), RowY(4)), green);

    // Disabled, the prefix is still taken off but its colour is ignored.
    list->SetFlag(kKXWinFlagEnabled, false);
    Paint(0);
    EXPECT_EQ(Pixel(GlyphX(0), RowY(0)), mDisabled);
    EXPECT_EQ(Pixel(GlyphX(7), RowY(0)), mBack);
    EXPECT_EQ(Pixel(GlyphX(0), RowY(4)), mDisabled);
}

TEST_F(cListDraw, MarkupTable)
{
    struct Case {
        const char* text;
        const char* shown;
        bool colour;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {"plain", "plain", false, 0, 0, 0},       {"##5", "#5", false, 0, 0, 0},
        {"#12345", "", false, 0, 0, 0},           {"#", "", false, 0, 0, 0},
        {"#FF8000Warning", "Warning", true, 255, 128, 0}, {"#a0B0c0", "", true, 0xA0, 0xB0, 0xC0},
        {"#ffzz00x#1", "x#1", true, 255, 0, 0},   {"", "", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const cKXListMarkup m = KXParseListMarkup(c.text);
        EXPECT_EQ(m.text, c.shown) << c.text;
        EXPECT_EQ(m.hasColor, c.colour) << c.text;
        EXPECT_EQ((std::vector<int>{m.r, m.g, m.b}), (std::vector<int>{c.r, c.g, c.b})) << c.text;
    }
}

TEST_F(cListDraw, HighlightSelectedTextAndSunkenBorder)
{
    cKXWinListBox* list = MakeList(3);
    list->SetSelection(1, false);
    list->SetHighlightOpacity(1.0f);
    Paint(0);
    // The selected row is filled; its text is drawn in text colour 2.
    EXPECT_EQ(Pixel(150, RowY(1) + 3), mHighlight);
    EXPECT_EQ(Pixel(GlyphX(0), RowY(1)), mSelected);
    EXPECT_EQ(Pixel(150, RowY(0) + 3), mBack);
    EXPECT_EQ(Pixel(GlyphX(0), RowY(0)), mInk);
    // The border: dark top and left, light bottom and right.
    EXPECT_EQ(Pixel(20, 40), mDark);
    EXPECT_EQ(Pixel(100, 20), mDark);
    EXPECT_EQ(Pixel(100, 71), mLight);
    EXPECT_EQ(Pixel(219, 40), mLight);

    // Faded: neither the background nor the highlight colour.
    list->SetHighlightOpacity(0.6f);
    Paint(0);
    const uint32_t faded = Pixel(150, RowY(1) + 3);
    EXPECT_NE(faded, mHighlight);
    EXPECT_NE(faded, mBack);
    list->SetHighlightOpacity(0.0f);
    Paint(0);
    EXPECT_EQ(Pixel(150, RowY(1) + 3), mBack);
}

TEST_F(cListDraw, LongTextIsCutAtTheLastWholeGlyph)
{
    // A list 40 wide: the text area is 34 pixels, five whole glyphs.
    cKXWinListBox* list = MakeList(0, false, {20, 20, 60, 32});
    list->InsertString(cWQString("abcdefghij"), -2);
    list->SetFlatBorder(true);
    Paint(0);
    EXPECT_EQ(Pixel(GlyphX(4) + 5, RowY(0)), mInk);
    EXPECT_EQ(Pixel(GlyphX(5), RowY(0)), mBack);
    // Flat border: one rectangle in the dark colour.
    EXPECT_EQ(Pixel(59, 25), mDark);
    EXPECT_EQ(Pixel(40, 31), mDark);

    // The fitted lengths follow changes of the text and of the width.
    list->SetItemText(cWQString("ab"), 0);
    Paint(0);
    EXPECT_EQ(Pixel(GlyphX(1) + 5, RowY(0)), mInk);
    EXPECT_EQ(Pixel(GlyphX(2), RowY(0)), mBack);
    list->SetItemText(cWQString("abcdefghij"), 0);
    list->SetSize(52, 12);
    Paint(0);
    EXPECT_EQ(Pixel(GlyphX(6) + 5, RowY(0)), mInk);
    EXPECT_EQ(Pixel(GlyphX(7), RowY(0)), mBack);
}

TEST_F(cListDraw, ABarPositionBelowZeroDrawsFromTheFirstItem)
{
    // The bar's range is open to anyone holding it; a position before the
    // first item counts as the first item.
    cKXWinListBox* list = MakeList(8);
    list->SetHighlightOpacity(0.0f);
    cKXWinScrollBarInterface* bar = list->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    bar->SetRange(-6, 3);
    bar->SetPosition(-5);
    ASSERT_EQ(bar->GetPosition(), -5);
    Paint(0);
    EXPECT_EQ(list->GetTopIndex(), 0);
    EXPECT_EQ(Pixel(GlyphX(4), RowY(0)), mInk);  // "item0": five glyphs
    EXPECT_EQ(Pixel(GlyphX(5), RowY(0)), mBack);
    EXPECT_EQ(list->ItemFromPoint(5, 1, false), 0);
}

TEST_F(cListDraw, WithoutAFontOnlyTheBackgroundIsDrawn)
{
    cKXWinListBox* list = MakeList(0);
    list->InsertString(cWQString("text"), -2);
    list->SetFont(nullptr);
    Paint(0);
    EXPECT_EQ(Pixel(GlyphX(0), RowY(0)), mBack);
    EXPECT_EQ(Pixel(20, 20), mBack);  // no border either
}

}  // namespace
}  // namespace travonel_test
