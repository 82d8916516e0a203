// The scroll bar as the list box uses it, made by the style service's
// builder: range, position, steps, notifications and paging presses.
#include "foundation/service_accessors.h"
#include "tests/windows/list_fixture.h"
#include "windows/win_scroll_bar.h"
#include "windows/win_style.h"

namespace travonel_test {
namespace {

using cScrollBar = cListTest;

TEST_F(cScrollBar, BuilderMakesABarWithItsRangeAndPosition)
{
    KXStyleControl* made = KXGetWinStyle()->CreateScrollBar(5, 2, 0, 10, 40);
    ASSERT_NE(made, nullptr);
    cKXWinScrollBarInterface* bar = nullptr;
    ASSERT_TRUE(made->QueryInterface(kKXIIDWinScrollBar, reinterpret_cast<void**>(&bar)));
    made->Release();
    EXPECT_EQ(bar->GetWindow()->GetID(), 5u);
    EXPECT_EQ(bar->GetPosition(), 10);  // limited to the range
    cKXWin* window = bar->GetWindow();
    window->SetArea(0, 0, 16, 100);
    ASSERT_TRUE(mOwner->AddChild(window));
    bar->Release();
    mLog.clear();

    EXPECT_TRUE(bar->SetPosition(3));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"w500 notify 14 5", "w500 notify 12 5"}));
    EXPECT_FALSE(bar->SetPosition(3));
    EXPECT_TRUE(TakeLog().empty());

    // Steps: (10 - 0) / 10 = 1 a line, (10 + 1) / 3 = 3 a page.
    bar->SetStepCounts(10, 3);
    auto* own = static_cast<cKXWinScrollBar*>(bar);
    EXPECT_EQ(own->GetLineStep(), 1);
    EXPECT_EQ(own->GetPageStep(), 3);
    bar->SetStepCounts(0, 0);
    EXPECT_EQ(own->GetLineStep(), 10);
    EXPECT_EQ(own->GetPageStep(), 10);
    bar->SetStepCounts(10, 3);

    // A press below the thumb pages down, above it pages up.
    int32_t start = 0, end = 0;
    own->GetThumb(&start, &end);
    window->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(5), KXWinPointWord(end + 1), kKXWinBtnLeft});
    EXPECT_EQ(bar->GetPosition(), 6);
    own->GetThumb(&start, &end);
    ASSERT_GT(start, 0);
    window->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(5), KXWinPointWord(start - 1), kKXWinBtnLeft});
    EXPECT_EQ(bar->GetPosition(), 3);
    // A narrower range pulls the position in.
    bar->SetRange(0, 2);
    EXPECT_EQ(bar->GetPosition(), 2);
}

}  // namespace
}  // namespace travonel_test
