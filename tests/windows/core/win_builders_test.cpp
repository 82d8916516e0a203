// The style service's builders of buttons and text fields.
#include <gtest/gtest.h>

#include "graphics/text/font.h"
#include "tests/graphics/font_support.h"
#include "tests/windows/control_fixture.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/controls/win_text_field.h"

namespace travonel_test {
namespace {

using cBuilders = cControlTest;

// The casts are unchecked, so the control passed in must come from one of the button builders. The
// tests use the result only while they still hold the control's reference.
cKXWinBtn* ButtonOf(KXStyleControl* control)
{
    return static_cast<cKXWinBtn*>(static_cast<cKXWinBtnInterface*>(control)->GetWindow());
}

// With neither a font nor a strip to measure, the button takes the fixed size of 20 by 16. The
// next test shows the other side: once a font is set, style 7 is a square of the character height.
TEST_F(cBuilders, StyleSevenWithoutFontsOrItemsIsTwentyBySixteen)
{
    StartWindows();
    KXStyleControl* made = mStyle->CreateButtonStyle7(3, "", nullptr, nullptr, 0);
    ASSERT_NE(made, nullptr);
    cKXWinBtn* b = ButtonOf(made);
    EXPECT_EQ(b->GetDrawStyle(), 7u);
    EXPECT_EQ(b->GetID(), 3u);
    EXPECT_EQ(b->GetWidth(), 20);
    EXPECT_EQ(b->GetHeight(), 16);
    made->Release();
}

// Runs the six builders through one loop, with the font's own height in the expected frames. For a
// character height of 12, styles 2 to 5 would give 128 by 16, style 6 128 by 12, and style 7 12 by
// 12.
TEST_F(cBuilders, ButtonRowsGiveStyleAreaColourAndMargins)
{
    StartControls();
    mStyle->SetFont(kKXStyleFontButton, mFont);
    const int32_t h = mFont->GetCharHeight(0);
    // A face colour apart from the button's own grey.
    mStyle->SetColor(kKXStyleColorFace, 10, 20, 30);
    const uint16_t face = mStyle->GetColorNative(kKXStyleColorFace);
    struct Case {
        // A member pointer works because the builders share one signature, so a row can name its
        // builder.
        KXStyleControl* (cKXWinStyle::*build)(uint32_t, const char*, cKXBuffer*, const cKXRect*, uint32_t);
        uint32_t style;
        cKXRect frame;  // no image: the default area is the frame
        bool faceColour;
        uint8_t margin;
    };
    const Case cases[] = {
        {&cKXWinStyle::CreateButtonStyle2, 2, {0, 0, 128, h + 4}, true, 0},
        {&cKXWinStyle::CreateButtonStyle3, 3, {0, 0, 128, h + 4}, true, 0},
        {&cKXWinStyle::CreateButtonStyle4, 4, {0, 0, 128, h + 4}, true, 0},
        {&cKXWinStyle::CreateButtonStyle5, 5, {0, 0, 128, h + 4}, true, 0},
        {&cKXWinStyle::CreateButtonStyle6, 6, {0, 0, 128, h}, false, 2},
        {&cKXWinStyle::CreateButtonStyle7, 7, {0, 0, h, h}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        KXStyleControl* made = (mStyle->*c.build)(9, "OK", nullptr, nullptr, 0x4F);
        ASSERT_NE(made, nullptr);
        cKXWinBtn* b = ButtonOf(made);
        EXPECT_EQ(b->GetDrawStyle(), c.style);
        cKXRect frame;
        b->GetImageRect(&frame);
        EXPECT_EQ(frame, c.frame);
        // Compared as a truth value, so styles 6 and 7 must also prove that they do not take the
        // face colour.
        EXPECT_EQ(b->GetBackColorNative() == face, c.faceColour);
        // Starts at 9, which no row expects, so a call that wrote nothing would fail.
        uint8_t mh = 9, mv = 9;
        b->GetMarginsHV(&mh, &mv);
        EXPECT_EQ(mh, c.margin);
        EXPECT_EQ(b->GetCaption(), "OK");
        EXPECT_EQ(b->GetHotKey(), 0x4Fu);
        EXPECT_EQ(b->GetFontPtr(), mFont);
        made->Release();
    }
}

// No image is passed, so the builder falls back to style item 15. The image area is one quarter of
// the strip's width at full height: 64 / 4 = 16 by 20.
TEST_F(cBuilders, ButtonTakesTheDefaultItemAsItsStrip)
{
    StartWindows();
    cBufferPtr strip = MakeTarget(64, 20, 0x1234);
    mStyle->SetItem(15, strip.get());
    KXStyleControl* made = mStyle->CreateButtonStyle2(1, "", nullptr, nullptr, 0);
    cKXWinBtn* b = ButtonOf(made);
    EXPECT_EQ(b->GetImage(), strip.get());
    cKXRect frame;
    b->GetImageRect(&frame);
    EXPECT_EQ(frame, (cKXRect{0, 0, 16, 20}));
    made->Release();
}

TEST_F(cBuilders, TextFieldGetsTheHouseBorder)
{
    StartWindows();
    KXStyleControl* made = mStyle->CreateTextField(4, false);
    ASSERT_NE(made, nullptr);
    auto* face = static_cast<cKXWinTextFieldInterface*>(made);
    EXPECT_FALSE(face->IsEditable());
    // The colours start at 1 and the style at 0, so the checks below depend on the getters writing
    // their results.
    uint32_t style = 0, c0 = 1, c1 = 1;
    face->GetBorderStyle(&style);
    face->GetBorderColorN(0, &c0);
    face->GetBorderColorN(1, &c1);
    EXPECT_EQ(style, 2u);
    EXPECT_EQ(c0, mStyle->GetColorNative(kKXStyleColorDarkEdge));
    EXPECT_EQ(c1, mStyle->GetColorNative(kKXStyleColorLightEdge));
    EXPECT_EQ(face->GetWindow()->GetID(), 4u);
    made->Release();
}

// The kind chooses the control and the interface id must fit it: kind 5 succeeds as a text field
// but fails when asked for a button. Kinds 4 and 9 make nothing.
TEST_F(cBuilders, StandardControlsByKind)
{
    StartWindows();
    struct Case {
        uint32_t kind;
        KXIID iid;
        bool made;
    };
    const Case cases[] = {
        {1, kKXIIDWinBtn, true},  {2, kKXIIDWin, true},  {3, kKXIIDWinBtn, true}, {4, kKXIIDWin, false},
        {5, kKXIIDWinTextField, true}, {5, kKXIIDWinBtn, false}, {6, kKXIIDWinScrollBar, true},
        {7, kKXIIDWin, true},     {9, kKXIIDWin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        cKXInterface* out = nullptr;
        EXPECT_EQ(mStyle->CreateStandardControl(c.kind, c.iid, reinterpret_cast<void**>(&out)), c.made);
        // Rows that fail leave the pointer null, so only a control that was made is released.
        if (out != nullptr)
            out->Release();
    }
}

}  // namespace
}  // namespace travonel_test
