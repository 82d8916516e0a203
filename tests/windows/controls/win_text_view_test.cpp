// The text view: entry tops and bottoms beside images, paging by window
// heights, the scroll bar it may add, bounded indexes and what it draws.
#include <gtest/gtest.h>

#include <iterator>

#include "graphics/text/font.h"
#include "tests/graphics/font_support.h"
#include "tests/support/table_slots.h"
#include "tests/windows/control_fixture.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text_view.h"

namespace travonel_test {
namespace {

// Fills a text view with entries and checks where they land, how far the view scrolls and when it
// adds or drops its scroll bar. Every change to the entries feeds a layout: the entries' tops and
// bottoms give the content height, that height decides whether an allowed bar is needed, and the
// bar in turn narrows the text. Paging and the bar share one scroll offset, which stays between 0
// and the content height. Tests get their view from Make, which also sets mL, the line height most
// expected values are built from.
class cTextView : public cControlTest {
protected:
    cKXWinTextView* Make(cKXRect area = {0, 0, 200, 100})
    {
        StartControls();
        // Must precede the view's creation, as the view is given no font of its own and the layout
        // needs one to measure lines.
        mStyle->SetFont(kKXStyleFontDefault, mFont);
        mL = mFont->GetCharHeight(0);
        cKXWinTextView* view = new cKXWinTextView();
        view->SetID(6);
        EXPECT_TRUE(mOwner->AddChild(view));
        view->SetAreaRect(area);
        return view;
    }
    static const cKXWinTextView::cEntry& Entry(cKXWinTextView* view, int i)
    {
        // The index isn't checked, so the caller must know that the entry exists.
        return *std::next(view->GetEntries().begin(), i);
    }
    static cKXWin* Bar(cKXWinTextView* view) { return view->FindChild(kKXIDTextViewScrollBar); }
    static void AddLines(cKXWinTextView* view, int n)
    {
        for (int i = 0; i < n; ++i)
            view->AddEntry(nullptr, cWQString("line"), 0, -1);
    }
    int32_t mL = 0;  // the font's line height
};

TEST_F(cTextView, EntriesStackFiveApart)
{
    cKXWinTextView* view = Make();
    // An empty view already counts the gap of 5 above its first entry.
    EXPECT_EQ(view->GetContentHeight(), 5);
    view->AddEntry(nullptr, cWQString("one"), 0, -1);
    view->AddEntry(nullptr, cWQString("two"), 0, -1);
    EXPECT_EQ(Entry(view, 0).top, 5);
    EXPECT_EQ(Entry(view, 0).bottom, 5 + mL + 5);
    // An entry begins where the one before it ends, and its bottom includes the gap below its
    // text: 5 + mL + 5 for the first, then mL + 5 more for the second.
    EXPECT_EQ(Entry(view, 1).top, 10 + mL);
    EXPECT_EQ(Entry(view, 1).bottom, 15 + 2 * mL);
    EXPECT_EQ(view->GetContentHeight(), 15 + 2 * mL);
    // An empty text has no line.
    view->AddEntry(nullptr, cWQString(""), 0, 0);
    // Inserted at index 0, the empty entry becomes the first one: 5 + 0 + 5 = 10.
    EXPECT_EQ(Entry(view, 0).bottom, 10);
    EXPECT_EQ(view->GetTextWidth(), 200 - 6 - 5);
}

TEST_F(cTextView, TextBesideAnImageIsCentredOnIt)
{
    cKXWinTextView* view = Make();
    cBufferPtr tall = MakeTarget(20, 32, 0x1111);
    cBufferPtr flat = MakeTarget(30, 4, 0x2222);
    view->AddEntry(tall.get(), cWQString("tall"), 0, -1);
    view->AddEntry(flat.get(), cWQString("flat"), 0, -1);
    EXPECT_EQ(view->GetImageColumnWidth(), 30);
    // The image column is as wide as the widest image, 30 and not 20, and it is taken from the
    // text of the whole view: 200 - 6 - 5 - 30 = 159.
    EXPECT_EQ(view->GetTextWidth(), 200 - 6 - 5 - 30);
    // The image spans 5 to 37, so its middle is 5 + 16 = 21 and the line begins half its height
    // above that, though not above the entry's top at 5.
    const int32_t textTop = std::max(5 + 16 - mL / 2, 5);
    EXPECT_EQ(Entry(view, 0).bottom, std::max(37, textTop + mL) + 5);
    // The low image: the text starts at the entry's top.
    const int32_t y = Entry(view, 1).top;
    EXPECT_EQ(Entry(view, 1).bottom, std::max(y + 4, y + mL) + 5);
}

TEST_F(cTextView, LongTextsWrapIntoLines)
{
    cKXWinTextView* view = Make({0, 0, 100, 300});
    const std::string text(60, 'w');
    view->AddEntry(nullptr, cWQString(text), 0, -1);
    const int32_t lines = (Entry(view, 0).bottom - 5 - 5) / mL;
    // A lower bound only, since the division drops a part line. The text has no space to break at,
    // so it has to be split inside the word.
    EXPECT_GE(lines, 60 * kAdvance / view->GetTextWidth());
    // The line count above came from a division that drops the remainder. This shows there was
    // none and the entry holds whole lines.
    EXPECT_EQ(Entry(view, 0).bottom, 5 + lines * mL + 5);
}

TEST_F(cTextView, PagesByTheWindowHeightWithinTheContent)
{
    cKXWinTextView* view = Make({0, 0, 200, 100});
    AddLines(view, 15);
    const int32_t content = view->GetContentHeight();
    ASSERT_EQ(content, 5 + 15 * (mL + 5));
    // The two limits fix the paging below: with the content between 200 and 300 the third page
    // down would reach 300 and is cut to the content height.
    ASSERT_GT(content, 200);
    ASSERT_LT(content, 300);
    EXPECT_EQ(Bar(view), nullptr);  // not allowed by default
    std::vector<int32_t> offsets;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(view->DoMessage({kKXWinMsgKeyDown, 0x22, 0, 0}));
        offsets.push_back(view->GetScrollOffset());
    }
    // The furthest offset is the content height itself, not the height less one window, so the
    // last page down scrolls the entries out of sight.
    EXPECT_EQ(offsets, (std::vector<int32_t>{100, 200, content, content}));
    view->PageUp();
    EXPECT_EQ(view->GetScrollOffset(), content - 100);
    view->PageUp();
    // From content - 100 the calls give content - 200, then 0 because another 100 would go below
    // it, and the last one stays at 0.
    view->PageUp();
    view->PageUp();
    EXPECT_EQ(view->GetScrollOffset(), 0);
    EXPECT_TRUE(view->DoMessage({kKXWinMsgKeyDown, 0x21, 0, 0}));
    EXPECT_EQ(view->GetScrollOffset(), 0);
}

TEST_F(cTextView, OtherKeysGoToTheOwner)
{
    cKXWinTextView* view = Make();
    std::vector<cKXMessage> keys;
    mOwner->mOnMessage = [&](const cKXMessage& m) {
        // Other kinds of message may reach the owner as well, so just the keys are collected and
        // counted.
        if (m.type == kKXWinMsgKeyDown || m.type == kKXWinMsgKeyUp)
            keys.push_back(m);
    };
    view->DoMessage({kKXWinMsgKeyDown, 0x41, 1, 0});
    // Paging happens on the key press; the release of that same key is passed on like any other.
    view->DoMessage({kKXWinMsgKeyUp, 0x22, 0x40000001, 0});
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (cKXMessage{kKXWinMsgKeyDown, 0x41, 1, 0}));
    EXPECT_EQ(keys[1], (cKXMessage{kKXWinMsgKeyUp, 0x22, 0x40000001, 0}));
    view->SetCapture();
    // While the view holds the capture, even the page-down key is left unhandled.
    EXPECT_FALSE(view->DoMessage({kKXWinMsgKeyDown, 0x22, 0, 0}));
    view->ReleaseCapture();
}

TEST_F(cTextView, AllowedScrollBarComesAndGoesWithTheContent)
{
    cKXWinTextView* view = Make({0, 0, 200, 100});
    view->SetScrollBarOptions(1, 0);
    AddLines(view, 3);
    EXPECT_EQ(Bar(view), nullptr);
    const int32_t wide = view->GetTextWidth();
    // Moves the offset off 0 first, to the end of the short content. Without this the check that
    // the arriving bar resets it would pass for nothing.
    view->PageDown();
    AddLines(view, 7);
    ASSERT_NE(Bar(view), nullptr);
    const int32_t sbw = Bar(view)->GetWidth();
    EXPECT_EQ(view->GetTextWidth(), wide - sbw);
    EXPECT_EQ(view->GetScrollOffset(), 0);  // reset when the bar came
    // The bar sits one pixel further right than the window's edge: its right side is 201 in a view
    // 200 wide.
    EXPECT_EQ(*Bar(view)->GetAreaRect(), (cKXRect{200 - sbw + 1, 0, 201, 100}));
    auto* bar = static_cast<cKXWinScrollBar*>(Bar(view));
    int32_t lo = -1, hi = -1;
    bar->GetRange(&lo, &hi);
    EXPECT_EQ(hi, view->GetContentHeight());

    // The bar's move sets the offset; a scroll to an entry moves the bar.
    bar->SetPosition(40);
    // The test sends the notification itself; the view then takes the bar's position as its
    // offset. An ID other than the bar's, such as 77, is refused.
    EXPECT_TRUE(view->OnNotify(kKXWinNotifySliderMoved, kKXIDTextViewScrollBar));
    EXPECT_EQ(view->GetScrollOffset(), 40);
    EXPECT_FALSE(view->OnNotify(kKXWinNotifySliderMoved, 77));
    EXPECT_TRUE(view->ScrollToEntry(3));
    EXPECT_EQ(view->GetScrollOffset(), Entry(view, 3).top);
    EXPECT_EQ(bar->GetPosition(), Entry(view, 3).top);

    // Content that fits again: the bar goes and the text widens.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(view->RemoveEntry(0));
    EXPECT_EQ(Bar(view), nullptr);
    EXPECT_EQ(view->GetTextWidth(), wide);
}

TEST_F(cTextView, IndexesOutOfRangeAreRefused)
{
    cKXWinTextView* view = Make();
    AddLines(view, 5);
    EXPECT_FALSE(view->RemoveEntry(5));
    EXPECT_FALSE(view->RemoveEntry(-1));
    EXPECT_FALSE(view->SetEntryText(cWQString("x"), 5));
    EXPECT_FALSE(view->SetEntryColor(1, -1));
    EXPECT_FALSE(view->ScrollToEntry(5));
    EXPECT_EQ(view->GetEntryCount(), 5);
    view->AddEntry(nullptr, cWQString("front"), 0, 0);
    view->AddEntry(nullptr, cWQString("second"), 0, 1);
    // Adding is more lenient than the other calls: an index past the end appends. Five lines and
    // two insertions put this entry at index 7.
    view->AddEntry(nullptr, cWQString("last"), 0, 99);
    EXPECT_EQ(Entry(view, 0).text, "front");
    EXPECT_EQ(Entry(view, 1).text, "second");
    EXPECT_EQ(Entry(view, 7).text, "last");
    EXPECT_TRUE(view->SetEntryText(cWQString("changed"), 7));
    EXPECT_EQ(Entry(view, 7).text, "changed");
    EXPECT_TRUE(view->Clear());
    EXPECT_EQ(view->GetEntryCount(), 0);
    EXPECT_EQ(view->GetContentHeight(), 5);
}

TEST_F(cTextView, HoldsOneReferenceOnImagesAndTheFont)
{
    cKXWinTextView* view = Make();
    cBufferPtr image = MakeTarget(8, 8, 0);
    view->AddEntry(image.get(), cWQString("a"), 0, -1);
    view->AddEntry(image.get(), cWQString("b"), 0, -1);
    // AddRef returns the new count, so this is the test's own reference, one for each of the two
    // entries and the one just added. The Release takes that last one back.
    EXPECT_EQ(image->AddRef(), 4u);
    image->Release();
    view->RemoveEntry(0);
    EXPECT_EQ(image->AddRef(), 3u);
    image->Release();
    view->Clear();
    EXPECT_EQ(image->AddRef(), 2u);
    image->Release();
    // The same font again stays alive.
    mFont->AddRef();
    // Adding and dropping a reference reads the current count without changing it.
    const uint32_t before = mFont->Release();
    view->SetFont(mFont);
    mFont->AddRef();
    EXPECT_EQ(mFont->Release(), before);
    EXPECT_EQ(view->GetFont(), mFont);
}

TEST_F(cTextView, DrawsImagesAndTextAtTheirOffsets)
{
    cKXWinTextView* view = Make({0, 0, 100, 60});
    view->SetFillBackground(1);
    view->SetBackColorNative(0x0101);
    cBufferPtr image = MakeTarget(10, 10, 0xF800);
    view->AddEntry(image.get(), cWQString(""), 0, -1);
    ASSERT_TRUE(view->SetBuffered(true));
    ASSERT_TRUE(view->Draw());
    std::vector<uint32_t> px = ReadPixels(view->GetOwnBuffer());
    // Pixels are stored row by row, 100 to a row, so (x, y) is at y * 100 + x. The image covers
    // columns 3 to 12 and starts in row 5, which makes row 4 and column 13 background.
    EXPECT_EQ(px[static_cast<size_t>(5 * 100 + 3)], 0xF800u);   // the image at (3, 5)
    EXPECT_EQ(px[static_cast<size_t>(4 * 100 + 3)], 0x0101u);
    EXPECT_EQ(px[static_cast<size_t>(5 * 100 + 13)], 0x0101u);
    // A page down past the short content stops at its end: nothing shows.
    view->PageDown();
    // The entry is 10 high with a gap of 5 above and below, so the offset stops at 20, less than
    // the window's 60, and the image would begin at row -15.
    EXPECT_EQ(view->GetScrollOffset(), view->GetContentHeight());
    ASSERT_TRUE(view->Draw());
    px = ReadPixels(view->GetOwnBuffer());
    EXPECT_EQ(px[static_cast<size_t>(5 * 100 + 3)], 0x0101u);
}

TEST_F(cTextView, BevelFrameLiesInsideTheWindow)
{
    ExpectBevelInside(Make({0, 0, 100, 60}));
}

TEST_F(cTextView, TheInterfacePartComesFirstInSlotOrder)
{
    cKXWinTextView* view = Make();
    AddLines(view, 2);
    void* face = Face(view, kKXIIDWinTextView);
    // The calls below go by slot number through this pointer, so the interface has to be the first
    // part of the view and its methods must keep their order.
    ASSERT_EQ(face, static_cast<void*>(view));
    EXPECT_EQ(CallSlot<cKXWin*>(face, 4), static_cast<cKXWin*>(view));
    EXPECT_EQ(CallSlot<int32_t>(face, 17), 2);  // GetEntryCount
    view->Release();
}

TEST_F(cTextView, ABarWhoseDestructionWaitsForTheManagerEndsTheLayout)
{
    cKXWinTextView* view = Make({0, 0, 200, 100});
    view->SetScrollBarOptions(1, 0);
    AddLines(view, 10);
    ASSERT_NE(Bar(view), nullptr);
    const int32_t narrow = view->GetTextWidth();
    // While the manager is locked the bar stays until it unlocks: the
    // layout that wants it gone must not call itself again and again.
    mMgr->Lock();
    view->Clear();
    EXPECT_NE(Bar(view), nullptr);
    EXPECT_EQ(view->GetTextWidth(), narrow);
    mMgr->Unlock();
    EXPECT_EQ(Bar(view), nullptr);
    // Unlocking removes the bar, but the text's width is compared only after a fresh layout, which
    // finds no bar to leave room for.
    view->Layout();
    EXPECT_GT(view->GetTextWidth(), narrow);
}

}  // namespace
}  // namespace travonel_test
