// The text field: typing, the maximum length, selection, caret and
// scrolling, two-byte and Thai text, notifications and the drawn layout.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "graphics/buffers/buffer.h"
#include "platform/locale/code_page.h"
#include "tests/support/scoped_code_page.h"
#include "tests/windows/control_fixture.h"
#include "windows/core/shown_chars.h"
#include "windows/core/text_widths.h"
#include "windows/controls/win_text_field.h"

namespace travonel_test {
namespace {

constexpr uint32_t kBack = 0x08, kEnter = 0x0D, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kRight = 0x27,
                   kDel = 0x2E;

class cTextField : public cControlTest {
protected:
    // An editable field of 100 by 20 at (10, 10) in the owner, with the test font.
    cKXWinTextField* MakeField(bool editable = true, uint32_t language = 1)
    {
        StartControls();
        mStyle->SetFont(kKXStyleFontDefault, mFont);
        cKXWinTextField* f = new cKXWinTextField(mMgr, mMgr->GetKeyboardState(), editable);
        f->SetID(5);
        EXPECT_TRUE(mOwner->AddChild(f));
        f->SetArea(10, 10, 110, 30);
        f->SetLanguage(language);
        f->SetSoundID(0, 0x70);
        f->SetSoundID(1, 0x71);
        TakeCodes();
        return f;
    }
    static void Type(cKXWinTextField* f, const std::string& bytes)
    {
        for (char c : bytes)
            f->DoMessage({kKXWinMsgChar, static_cast<uint8_t>(c), 0, 0});
    }
    static void Key(cKXWinTextField* f, uint32_t key, uint32_t mods = 0)
    {
        f->DoMessage({kKXWinMsgKeyDown, key, mods, 0});
    }
    // Steps by name, one after another: the keys "Home", "End", "Left",
    // "Right", "BackSpace", "Delete", "Shift+Left", "Shift+Right"; "type=<bytes>";
    // "caret=<index>" (SetCaretPos); "select=<start>,<count>"; "click=<x>"
    // (a press and release at that x of the field).
    static void Apply(cKXWinTextField* f, const std::string& steps)
    {
        const struct {
            const char* name;
            uint32_t key, mods;
        } keys[] = {{"Home", kHome, 0},       {"End", kEnd, 0},       {"Left", kLeft, 0},
                    {"Right", kRight, 0},     {"BackSpace", kBack, 0}, {"Delete", kDel, 0},
                    {"Shift+Left", kLeft, 1}, {"Shift+Right", kRight, 1}};
        std::istringstream in(steps);
        for (std::string step; in >> step;) {
            SCOPED_TRACE(step);
            const size_t equals = step.find('=');
            const std::string name = step.substr(0, equals);
            const std::string value = equals == std::string::npos ? "" : step.substr(equals + 1);
            bool known = false;
            for (const auto& k : keys) {
                if (name == k.name) {
                    Key(f, k.key, k.mods);
                    known = true;
                }
            }
            if (name == "type") {
                Type(f, value);
            } else if (name == "caret") {
                f->SetCaretPos(static_cast<uint32_t>(std::stoul(value)));
            } else if (name == "select") {
                const size_t comma = value.find(',');
                f->SetSelection(static_cast<uint32_t>(std::stoul(value.substr(0, comma))),
                                static_cast<uint32_t>(std::stoul(value.substr(comma + 1))));
            } else if (name == "click") {
                const uint32_t x = KXWinPointWord(std::stoi(value));
                f->DoMessage({kKXWinMsgLeftButtonDown, x, KXWinPointWord(5), kKXWinBtnLeft});
                f->DoMessage({kKXWinMsgLeftButtonUp, x, KXWinPointWord(5), 0});
            } else {
                EXPECT_TRUE(known) << "no such step";
            }
        }
    }
};

TEST_F(cTextField, TypingInsertsAtTheCaretAndNotifiesEachChange)
{
    cKXWinTextField* f = MakeField();
    EXPECT_EQ(f->GetLineHeight(), mFont->GetCharHeight(0));
    Type(f, "abc");
    EXPECT_EQ(f->Text(), "abc");
    EXPECT_EQ(f->GetCaret(), 3u);
    EXPECT_EQ(TakeCodes(), (std::vector<uint32_t>{8, 8, 8}));
    Key(f, kLeft);
    Type(f, "X");
    EXPECT_EQ(f->Text(), "abXc");
    cWQString out;
    EXPECT_EQ(f->GetText(out), 4u);
    EXPECT_EQ(out, "abXc");
    // Control characters are refused with sound 0.
    TakeSounds();
    EXPECT_FALSE(f->DoMessage({kKXWinMsgChar, 0x07, 0, 0}));
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{0x70}));
    EXPECT_EQ(f->Text(), "abXc");
}

TEST_F(cTextField, ReadOnlyFieldRefusesTypingAndEnter)
{
    cKXWinTextField* f = MakeField(false);
    f->SetTextChars("abc");
    TakeCodes();
    Type(f, "x");
    Key(f, kEnter);
    Key(f, kBack);
    EXPECT_EQ(f->Text(), "abc");
    EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(cTextField, EnterNotifiesAndCollapsesTheSelection)
{
    cKXWinTextField* f = MakeField();
    f->SetTextChars("hello");
    f->SetSelection(1, 3);
    TakeCodes();
    Key(f, kEnter);
    EXPECT_EQ(TakeCodes(), (std::vector<uint32_t>{9}));
    EXPECT_EQ(f->GetAnchor(), 4u);
    EXPECT_EQ(f->GetSelectionEnd(), 4u);
}

TEST_F(cTextField, MaximumLengthCutsSetTextAndRefusesTyping)
{
    cKXWinTextField* f = MakeField();
    f->SetMaxLength(50);
    f->SetTextChars(std::string(60, 'a').c_str());
    EXPECT_EQ(f->Text().size(), 50u);
    EXPECT_EQ(TakeCodes(), (std::vector<uint32_t>{8}));
    TakeSounds();
    Key(f, kEnd);
    Type(f, "b");
    EXPECT_EQ(f->Text().size(), 50u);
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{0x71}));
    EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(cTextField, TypingOverASelectionReplacesIt)
{
    cKXWinTextField* f = MakeField();
    f->SetTextChars("abcdef");
    f->SetSelection(1, 3);
    TakeCodes();
    Type(f, "Z");
    EXPECT_EQ(f->Text(), "aZef");
    EXPECT_EQ(f->GetCaret(), 2u);
    EXPECT_EQ(TakeCodes(), (std::vector<uint32_t>{8, 8}));
}

TEST_F(cTextField, SetSelectionIsHeldToTheText)
{
    cKXWinTextField* f = MakeField();
    f->SetTextChars("abc");
    f->SetSelection(100, 5);
    EXPECT_EQ(f->GetAnchor(), 2u);
    EXPECT_EQ(f->GetSelectionEnd(), 3u);
    EXPECT_EQ(f->GetCaret(), 3u);
    f->SetTextChars("");
    f->SetSelection(4, 4);
    EXPECT_EQ(f->GetCaret(), 0u);
}

TEST_F(cTextField, KeysMoveTheCaretAndExtendTheSelection)
{
    cKXWinTextField* f = MakeField();
    f->SetTextChars("abcde");
    struct Step {
        uint32_t key;
        uint32_t mods;
        uint32_t caret, anchor, end;
    };
    const Step steps[] = {
        {kEnd, 0, 5, 5, 5},   {kLeft, 0, 4, 4, 4},  {kLeft, 1, 3, 4, 3},   {kLeft, 1, 2, 4, 2},
        {kHome, 1, 0, 0, 0},  {kLeft, 1, 0, 0, 0},  {kRight, 1, 1, 0, 1},  {kRight, 0, 2, 2, 2},
        {kEnd, 1, 5, 5, 5},   {kRight, 1, 5, 5, 5}, {kRight, 0, 5, 5, 5},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        Key(f, s.key, s.mods);
        EXPECT_EQ(f->GetCaret(), s.caret);
        EXPECT_EQ(f->GetAnchor(), s.anchor);
        EXPECT_EQ(f->GetSelectionEnd(), s.end);
    }
}

TEST_F(cTextField, BackspaceAndDeleteInSingleByteText)
{
    cKXWinTextField* f = MakeField();
    f->SetTextChars("abcd");
    Key(f, kEnd);
    Key(f, kBack);
    EXPECT_EQ(f->Text(), "abc");
    Key(f, kHome);
    Key(f, kDel);
    EXPECT_EQ(f->Text(), "bc");
    Key(f, kBack);  // at 0: nothing
    EXPECT_EQ(f->Text(), "bc");
    f->SetSelection(0, 2);
    Key(f, kDel);
    EXPECT_EQ(f->Text(), "");
    EXPECT_EQ(f->GetCaret(), 0u);
}

TEST_F(cTextField, ScrollingFollowsTheCaretAndBackspaceScrollsBack)
{
    cKXWinTextField* f = MakeField();
    // Room: 100 - 2 - 2 = 96 pixels, 16 characters of 6.
    f->SetTextChars(std::string(40, 'x').c_str());
    Key(f, kEnd);
    EXPECT_EQ(f->GetFirstVisible(), 40u - 16u);
    Key(f, kHome);
    EXPECT_EQ(f->GetFirstVisible(), 0u);
    Key(f, kEnd);
    // Back to the first visible index: the view goes back by 10.
    f->SetCaretPos(25);
    Key(f, kBack);
    EXPECT_EQ(f->GetCaret(), 24u);
    EXPECT_EQ(f->GetFirstVisible(), 14u);
}

TEST_F(cTextField, IndexAtXRoundsToTheNearerEdge)
{
    cKXWinTextField* f = MakeField();
    f->SetTextChars("abcdef");
    // Left margin 2; byte i spans 2 + 6i .. 2 + 6(i + 1).
    const struct {
        int32_t x;
        uint32_t index;
    } cases[] = {{0, 0}, {2, 0}, {5, 0}, {6, 1}, {8, 1}, {14, 2}, {37, 6}, {200, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(f->CharIndexFromX(c.x), c.index);
    }
}

TEST_F(cTextField, MouseSelectsByDragging)
{
    cKXWinTextField* f = MakeField();
    f->SetTextChars("abcdef");
    const auto mouse = [&](uint32_t type, int32_t x, uint32_t bits) {
        f->DoMessage({type, KXWinPointWord(x), KXWinPointWord(5), bits});
    };
    mouse(kKXWinMsgLeftButtonDown, 8, kKXWinBtnLeft);
    EXPECT_TRUE(f->HasCapture());
    EXPECT_EQ(f->GetCaret(), 1u);
    mouse(kKXWinMsgMouseMove, 26, kKXWinBtnLeft);
    EXPECT_EQ(f->GetSelectionEnd(), 4u);
    mouse(kKXWinMsgLeftButtonUp, 32, 0);
    EXPECT_FALSE(f->HasCapture());
    EXPECT_EQ(f->GetAnchor(), 1u);
    EXPECT_EQ(f->GetSelectionEnd(), 5u);
    EXPECT_EQ(f->GetCaret(), 1u);
    // Shift extends from the anchor.
    mouse(kKXWinMsgLeftButtonDown, 14, kKXWinBtnLeft | kKXWinBtnShift);
    EXPECT_EQ(f->GetAnchor(), 1u);
    EXPECT_EQ(f->GetSelectionEnd(), 2u);
}

// Answers the combo box's interface, as the combo box the field sits in.
class cComboStandIn : public cRecordingWin {
public:
    using cRecordingWin::cRecordingWin;
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDWinComboBox)
            return cRecordingWin::QueryInterface(iid, out);
        *out = static_cast<cKXWin*>(this);
        AddRef();
        return true;
    }
};

TEST_F(cTextField, ReadOnlyFieldHandsPressesOnOnlyInsideAComboBox)
{
    cKXWinTextField* f = MakeField(false);
    mLog.clear();
    EXPECT_TRUE(f->DoMessage({kKXWinMsgLeftButtonDown, 3, 4, kKXWinBtnLeft}));
    EXPECT_FALSE(f->HasCapture());
    EXPECT_TRUE(mLog.empty());

    cComboStandIn* combo = new cComboStandIn(mMgr, &mLog, 8);
    combo->SetAreaRect({200, 200, 300, 220});
    ASSERT_TRUE(mOwner->AddChild(combo));
    cKXWinTextField* face = new cKXWinTextField(mMgr, mMgr->GetKeyboardState(), false);
    ASSERT_TRUE(combo->AddChild(face));
    mLog.clear();
    EXPECT_TRUE(face->DoMessage({kKXWinMsgLeftButtonDown, 3, 4, kKXWinBtnLeft}));
    EXPECT_EQ(mLog, (std::vector<std::string>{"w8 ldown 3,4 bits 16"}));
}

TEST_F(cTextField, LanguagesPickTheirRules)
{
    struct Case {
        uint32_t language;
        bool doubleByte;
        uint8_t glyph;
    };
    const Case cases[] = {{1, false, 0x7C}, {15, true, 0x1F}, {17, true, 0x1F}, {18, true, 0x1F},
                          {19, true, 0x1F}, {20, true, 0x1F}, {16, false, 0x7C}};
    cKXWinTextField* f = MakeField();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        f->SetLanguage(c.language);
        EXPECT_EQ(f->IsDoubleByteMode(), c.doubleByte);
        EXPECT_EQ(f->GetCaretGlyph(), c.glyph);
    }
}

TEST(cTextFieldRules, LeadBytesByLanguage)
{
    struct Case {
        uint32_t language;
        uint32_t byte;
        bool lead;
    };
    const Case cases[] = {
        {15, 0x81, true},  {15, 0x9F, true},  {15, 0xA0, false}, {15, 0xE0, true}, {15, 0xFC, true},
        {15, 0xFD, false}, {17, 0xA0, false}, {17, 0xA1, true},  {17, 0xFC, true}, {18, 0x80, false},
        {18, 0x81, true},  {18, 0xFE, true},  {20, 0xB0, true},  {20, 0xC8, true}, {20, 0xC9, false},
        {19, 0xD1, false}, {1, 0x81, false},  {1, 0x100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.byte));
        EXPECT_EQ(KXTextFieldFontIsLeadByte(c.byte, c.language), c.lead);
    }
    // A lead byte at the end, or before a byte that is no trail byte,
    // stands alone, as the name check and the path code read it.
    const std::string text = "a\x82\xA0" "b\x81";
    const uint32_t kinds[] = {0, 1, 2, 0, 0};
    for (uint32_t i = 0; i < text.size(); ++i)
        EXPECT_EQ(KXCharKindAt(text.data(), static_cast<uint32_t>(text.size()), i, 15), kinds[i]) << i;
    EXPECT_EQ(KXCharKindAt("\xE0\xD4", 2, 1, 19), 1u);
    EXPECT_EQ(KXCharKindAt("\xE0\xD4", 2, 0, 19), 0u);
}

TEST_F(cTextField, JapaneseCaretAndBackspaceKeepCharactersWhole)
{
    cKXWinTextField* f = MakeField(true, 15);
    Type(f, "a\x82\xA0" "b");
    EXPECT_EQ(f->Text(), "a\x82\xA0" "b");
    Key(f, kLeft);
    EXPECT_EQ(f->GetCaret(), 3u);
    Key(f, kLeft);  // over the two-byte character
    EXPECT_EQ(f->GetCaret(), 1u);
    Key(f, kRight);
    EXPECT_EQ(f->GetCaret(), 3u);
    Key(f, kBack);
    EXPECT_EQ(f->Text(), "ab");
    EXPECT_EQ(f->GetCaret(), 1u);
    // Delete at a lead byte takes both bytes.
    f->SetTextChars("\x82\xA0z");
    Key(f, kDel);
    EXPECT_EQ(f->Text(), "z");
}

TEST_F(cTextField, KoreanLeadRangeDecidesWhatIsTypedAndTheCodePageTheStep)
{
    cKXWinTextField* f = MakeField(true, 20);
    // 0xC9 starts no character the field takes as typed: refused with its
    // trail byte; 0xB0 starts one.
    Type(f, "\xC9\xA1\xB0\xA1");
    EXPECT_EQ(f->Text(), "\xB0\xA1");
    // Text set whole steps by the code page's characters.
    f->SetTextChars("\xB0\xA1\xC9\xA1");
    Key(f, kRight);
    EXPECT_EQ(f->GetCaret(), 2u);
    Key(f, kRight);
    EXPECT_EQ(f->GetCaret(), 4u);
}

// What a sequence of typed bytes (as the host posts a typed character, a
// byte a message) and keys leaves in the field, from a text set first (a
// building's name, text pasted); the field's characters are those of the
// code page's walk that the name check and the path code go by.
struct FieldStep {
    const char* typed;  // bytes typed, or null for the key
    uint32_t key;
    uint32_t modifiers;
};
FieldStep Typed(const char* bytes) { return {bytes, 0, 0}; }
FieldStep Pressed(uint32_t key, uint32_t modifiers = 0) { return {nullptr, key, modifiers}; }

// The character lengths of text by the process code page's walk.
std::vector<uint32_t> PathCodeSplit(const std::string& text)
{
    std::vector<uint32_t> lengths;
    for (size_t i = 0; i < text.size();) {
        const size_t n = plat::CharLength(text.data(), i, text.size());
        lengths.push_back(static_cast<uint32_t>(n));
        i += n;
    }
    return lengths;
}
std::vector<uint32_t> FieldSplit(const std::string& text, uint32_t language)
{
    std::vector<uint32_t> lengths;
    const uint32_t length = static_cast<uint32_t>(text.size());
    for (uint32_t i = 0; i < length;) {
        const uint32_t n = KXCodePageCharLength(text.data(), length, i, language);
        EXPECT_EQ(KXCharKindAt(text.data(), length, i, language), n == 2 ? 1u : 0u) << i;
        if (n == 2) {
            EXPECT_EQ(KXCharKindAt(text.data(), length, i + 1, language), 2u) << i + 1;
        }
        lengths.push_back(n);
        i += n;
    }
    return lengths;
}

TEST_F(cTextField, EditsKeepTheCodePagesCharactersWholeOrRefuseThem)
{
    constexpr uint32_t kShift = 0x1, kKeyA = 0x41;
    struct Case {
        const char* what;
        uint32_t language;
        uint32_t codePage;
        const char* set;  // the text set first
        uint32_t maxLength;
        std::vector<FieldStep> steps;
        std::string bytes;  // left in the field
        // Whether the name check's rule takes what is left: every
        // character shown as itself (false where a text set whole holds
        // one the field refuses as typed).
        bool shown = true;
    };
    const Case cases[] = {
        // A character the field's table does not start is refused whole.
        {"ttom, Backspace, A", 20, 949, "", 50, {Typed("\x8C\x63"), Pressed(kBack), Typed("A")}, "A"},
        {"men, Backspace, A", 17, 936, "", 50, {Typed("\x82\x83"), Pressed(kBack), Typed("A")}, "A"},
        {"ttom, Left, A", 20, 949, "", 50, {Typed("\x8C\x63"), Pressed(kLeft), Typed("A")}, "A"},
        {"A men, Backspace", 17, 936, "", 50, {Typed("A\x82\x83"), Pressed(kBack)}, ""},
        {"gyeong, Backspace", 20, 949, "", 50, {Typed("A\xB0\xE6"), Pressed(kBack)}, "A"},
        {"bei, Left, A", 17, 936, "", 50, {Typed("\xB1\xB1"), Pressed(kLeft), Typed("A")}, "A\xB1\xB1"},
        // 0x81 to 0xA0 start no character of 950: refused alone.
        {"0x85 typed in 950", 18, 950, "", 50, {Typed("\x85" "A")}, "A"},
        // A key pressed after a refused lead byte: the next letter is taken.
        {"a lone refused lead", 20, 949, "", 50, {Typed("\x8C"), Pressed(kKeyA), Typed("A")}, "A"},
        // Only a trail byte goes with a refused lead byte.
        {"a refused lead, then a blank", 20, 949, "", 50, {Typed("\x8C" " A")}, " A"},
        // Text set whole (a building's name) holding such a character.
        {"set ttom, Backspace", 20, 949, "\x8C\x63", 50, {Pressed(kEnd), Pressed(kBack)}, ""},
        {"set ttom, End, Left, A", 20, 949, "\x8C\x63", 50, {Pressed(kEnd), Pressed(kLeft), Typed("A")},
         "A\x8C\x63", false},
        {"set x men y, Right, Delete", 17, 936, "x\x82\x83y", 50, {Pressed(kRight), Pressed(kDel)}, "xy"},
        {"set x men y, Right, Right, Backspace", 17, 936, "x\x82\x83y", 50,
         {Pressed(kRight), Pressed(kRight), Pressed(kBack)}, "xy"},
        {"selected by Shift+Right over men, typed over", 17, 936, "\xB1\xB1\x82\x83z", 50,
         {Pressed(kHome), Pressed(kRight, kShift), Pressed(kRight, kShift), Typed("A")}, "Az"},
        {"selected by Shift+Left over ttom", 20, 949, "a\x8C\x63", 50,
         {Pressed(kEnd), Pressed(kLeft, kShift), Pressed(kDel)}, "a"},
        // A lead byte before a byte that is no trail byte is a character
        // of its own.
        {"932 lead before a blank", 15, 932, "a\x82 b", 50,
         {Pressed(kEnd), Pressed(kLeft), Pressed(kLeft), Pressed(kBack)}, "a b"},
        // A lead byte typed alone (a host's text can end in one) joins the
        // byte after it as the code page reads them: a selection from
        // inside that character takes it whole.
        {"a lone lead typed before a letter, selected", 20, 949, "A", 50,
         {Pressed(kHome), Typed("\xB0"), Pressed(kRight, kShift), Pressed(kDel)}, ""},
        // A lone lead byte set: the byte typed after it would make a
        // character of the page the field does not take.
        {"a lone lead set, its trail typed", 20, 949, "\x8C", 50, {Pressed(kEnd), Typed("c")}, "\x8C", false},
        // A cut by the maximum length keeps whole characters.
        {"set A ttom into two bytes", 20, 949, "A\x8C\x63", 2, {}, "A"},
        {"set A men b into three bytes", 17, 936, "A\x82\x83" "b", 3, {Pressed(kEnd), Typed("c")}, "A\x82\x83",
         false},
        // A pair whose lead byte the fonts take but whose glyph their table
        // lacks is refused by its trail byte, and its lead byte with it.
        {"936 pair the fonts have no glyph for", 17, 936, "", 50, {Typed("A\xDF\x5C" "B")}, "AB"},
        {"949 pair below the fonts' trail bytes", 20, 949, "", 50, {Typed("\xB0\x41" "C")}, "C"},
        {"set 936 pair the fonts have no glyph for", 17, 936, "\xDF\x5C", 50, {}, "\xDF\x5C", false},
        // Characters drawn as nothing, in every language: format marks
        // (1255's LRM and RLM) and bytes the Thai fonts give no width (the
        // dash, ellipsis, quotes and euro of 874). Hebrew points stay (Thai
        // marks: ThaiHasNoLeadBytesToKeepWholeInSetTextAndTyping).
        {"LRM and RLM typed in Hebrew", 12, 1255, "", 50, {Typed("A\xFD" "B\xFE" "C")}, "ABC"},
        {"RLM typed first in Hebrew", 12, 1255, "", 50, {Typed("\xFE" "ABC")}, "ABC"},
        {"a pointed Hebrew letter", 12, 1255, "", 50, {Typed("\xF9\xC8\xEC")}, "\xF9\xC8\xEC"},
        {"a dash and an ellipsis in Thai", 19, 874, "", 50, {Typed("A\x96" "B\x85" "C")}, "ABC"},
        {"quotes and the euro in Thai", 19, 874, "", 50, {Typed("x\x91y\x92z\x80w")}, "xyzw"},
        {"a delete character", 1, 1252, "", 50, {Typed("a\x7F" "b")}, "ab"},
        // Set whole, they stay for the name check to refuse.
        {"set A RLM B", 12, 1255, "A\xFE" "B", 50, {}, "A\xFE" "B", false},
        {"set A dash B in Thai", 19, 874, "A\x96" "B", 50, {}, "A\x96" "B", false},
    };
    cKXWinTextField* f = MakeField();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cScopedCodePage page(c.codePage);
        f->SetLanguage(c.language);
        f->SetMaxLength(c.maxLength);
        f->SetTextChars(c.set);
        for (const FieldStep& step : c.steps) {
            if (step.typed != nullptr)
                Type(f, step.typed);
            else
                Key(f, step.key, step.modifiers);
        }
        EXPECT_EQ(f->Text(), c.bytes);
        EXPECT_EQ(FieldSplit(f->Text(), c.language), PathCodeSplit(f->Text()));
        EXPECT_EQ(KXFindUnshownChar(f->Text(), KXTextCodePageOf(c.language)) == std::string_view::npos, c.shown);
        f->SetMaxLength(kKXTextFieldNoLimit);
    }
}

// A pair whose lead byte the fonts take but whose glyph they lack, typed
// over a selection or at the caret: refused by its trail byte, it leaves
// the text, both ends of the selection and the view as they were, as a
// character refused by its lead byte does; a letter typed next replaces
// the selection still standing.
TEST_F(cTextField, ARefusedPairChangesNothingTheSelectionIncluded)
{
    struct Case {
        const char* what;
        uint32_t language;
        uint32_t codePage;
        std::string set;
        const char* steps;  // as Apply reads them, before the pair
        const char* pair;
        std::string then;  // left once "Z" is typed after the pair
    };
    const std::string letters(30, 'a');
    const Case cases[] = {
        {"936, a letter selected", 17, 936, "abc", "select=1,1", "\xDF\x5C", "aZc"},
        {"936, characters selected", 17, 936, "\xB1\xB1x\xB1\xB1", "select=0,3", "\xDF\x5C", "Z\xB1\xB1"},
        {"936, the caret alone", 17, 936, "ab", "caret=1", "\xDF\x5C", "aZb"},
        {"949, the whole text selected", 20, 949, "abc", "select=0,3", "\xB0\x41", "Z"},
        {"949, selected right to left", 20, 949, "abcd", "End Shift+Left Shift+Left", "\xB0\x41", "abZ"},
        {"949, a character selected", 20, 949, "a\xB0\xA1" "b", "select=1,2", "\xB0\x41", "aZb"},
        {"950 lead byte FA", 18, 950, "abc", "select=1,2", "\xFA\x40", "aZ"},
        {"950 lead byte FE", 18, 950, "abc", "select=0,1", "\xFE\xA1", "Zbc"},
        {"936, the view scrolled", 17, 936, letters, "End Shift+Left Shift+Left", "\xDF\x5C",
         std::string(28, 'a') + "Z"},
    };
    cKXWinTextField* f = MakeField();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cScopedCodePage page(c.codePage);
        f->SetLanguage(c.language);
        ASSERT_TRUE(KXStartsShownChar(static_cast<uint8_t>(c.pair[0]), c.codePage)) << "refused by its lead byte";
        ASSERT_FALSE(KXIsShownChar(c.pair, c.codePage)) << "a pair the field takes";
        f->SetTextChars(c.set.c_str());
        Apply(f, c.steps);
        const uint32_t caret = f->GetCaret(), anchor = f->GetAnchor(), end = f->GetSelectionEnd(),
                       first = f->GetFirstVisible();
        TakeSounds();
        Type(f, c.pair);
        EXPECT_EQ(f->Text(), c.set);
        EXPECT_EQ(f->GetCaret(), caret);
        EXPECT_EQ(f->GetAnchor(), anchor);
        EXPECT_EQ(f->GetSelectionEnd(), end);
        EXPECT_EQ(f->GetFirstVisible(), first);
        EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{0x70}));
        Type(f, "Z");
        EXPECT_EQ(f->Text(), c.then);
    }
}

TEST_F(cTextField, TheMouseAndShiftArrowsPutEachEndBetweenCharacters)
{
    cKXWinTextField* f = MakeField(true, 20);
    cScopedCodePage page(949);
    f->SetTextChars("a\x8C\x63" "b");
    const auto mouse = [&](uint32_t type, int32_t x, uint32_t bits) {
        f->DoMessage({type, KXWinPointWord(x), KXWinPointWord(5), bits});
    };
    // Between the bytes of the character, nearer its end.
    EXPECT_EQ(f->CharIndexFromX(2 + 13), 3u);
    // Pressed after "a", dragged past the character: each end of the
    // selection steps over the character before or after it.
    mouse(kKXWinMsgLeftButtonDown, 8, kKXWinBtnLeft);
    mouse(kKXWinMsgMouseMove, 20, kKXWinBtnLeft);
    mouse(kKXWinMsgLeftButtonUp, 20, 0);
    EXPECT_EQ(f->GetCaret(), 1u);
    EXPECT_EQ(f->GetSelectionEnd(), 3u);
    Key(f, kLeft, 0x1);
    EXPECT_EQ(f->GetCaret(), 0u);
    EXPECT_EQ(f->GetSelectionEnd(), 1u);
    Key(f, kRight, 0x1);
    EXPECT_EQ(f->GetCaret(), 1u);
    EXPECT_EQ(f->GetSelectionEnd(), 3u);
}

TEST_F(cTextField, SelectionsAndTheCaretSetInsideACharacterTakeItWhole)
{
    cKXWinTextField* f = MakeField(true, 20);
    cScopedCodePage page(949);
    f->SetTextChars("\xB0\xA1\xB0\xA2");
    f->SetSelection(1, 2);
    EXPECT_EQ(f->GetAnchor(), 0u);
    EXPECT_EQ(f->GetSelectionEnd(), 4u);
    Type(f, "A");
    EXPECT_EQ(f->Text(), "A");
    f->SetTextChars("\xB0\xA1\x8C\x63");
    f->SetCaretPos(3);
    EXPECT_EQ(f->GetCaret(), 2u);
    Type(f, "A");
    EXPECT_EQ(f->Text(), "\xB0\xA1" "A\x8C\x63");
}

// Thai text of no, one and two combining marks after a letter, edited by
// keys, presses and the caret and selection setters: no end ever stands
// between a letter and its marks; BackSpace takes the one byte before the
// caret (a mark alone), Delete the letter at the caret with its marks, and
// neither touches the other side of the caret.
TEST_F(cTextField, ThaiEditsKeepWhatTheyDoNotTouch)
{
    struct Case {
        const char* text;  // set first, UTF-8
        const char* steps;  // as Apply reads them, UTF-8
        const char* left;  // UTF-8
        uint32_t caret, anchor, end;
    };
    const Case cases[] = {
        // No marks: each key a byte.
        {"กขค", "End Left BackSpace", "กค", 1, 1, 1},
        {"กขค", "Home Right Delete", "กค", 1, 1, 1},
        {"กขค", "Home Right Shift+Right", "กขค", 2, 1, 2},
        // One mark.
        {"ก้ข", "End Left BackSpace", "กข", 1, 1, 1},
        {"ก้ข", "Home Right", "ก้ข", 2, 2, 2},
        {"ก้ข", "Home Right Delete", "ก้", 2, 2, 2},
        {"ก้ข", "Home Right BackSpace", "กข", 1, 1, 1},
        {"ก้ข", "Home Right BackSpace BackSpace", "ข", 0, 0, 0},
        {"ก้ข", "Home Delete", "ข", 0, 0, 0},
        {"ก้ข", "End Left Left", "ก้ข", 0, 0, 0},
        {"ก้ข", "End BackSpace", "ก้", 2, 2, 2},
        {"ก้ข", "End Shift+Left Shift+Left", "ก้ข", 0, 3, 0},
        {"ก้ข", "End Shift+Left Shift+Left Delete", "", 0, 0, 0},
        {"ก้ข", "Home Shift+Right Delete", "ข", 0, 0, 0},
        {"ก้ข", "Home Shift+Right type=x", "xข", 1, 1, 1},
        {"ก้ข", "caret=1", "ก้ข", 0, 0, 0},
        {"ก้ข", "caret=1 Delete", "ข", 0, 0, 0},
        {"ก้ข", "select=1,1", "ก้ข", 2, 0, 2},
        {"ก้ข", "select=0,1 BackSpace", "ข", 0, 0, 0},
        // Bytes of 6 pixels from x = 2: the letter with its mark spans 2 to
        // 14; a press on its left half puts the caret before it, one on its
        // right half after the mark.
        {"ก้ข", "click=7", "ก้ข", 0, 0, 0},
        {"ก้ข", "click=9", "ก้ข", 2, 2, 2},
        {"ก้ข", "click=13", "ก้ข", 2, 2, 2},
        {"ก้ข", "click=16 type=ค", "ก้คข", 3, 3, 3},
        // Two marks.
        {"กิ้ข", "Home Right", "กิ้ข", 3, 3, 3},
        {"กิ้ข", "End Left BackSpace", "กิข", 2, 2, 2},
        {"กิ้ข", "End Left BackSpace BackSpace", "กข", 1, 1, 1},
        {"กิ้ข", "End Left BackSpace BackSpace BackSpace", "ข", 0, 0, 0},
        {"กิ้ข", "Home Right Delete", "กิ้", 3, 3, 3},
        {"กิ้ข", "Home Delete", "ข", 0, 0, 0},
        {"กิ้ข", "caret=2 Right", "กิ้ข", 3, 3, 3},
        // A mark typed after the caret's letter joins it.
        {"กข", "Home Right type=้ Left", "ก้ข", 0, 0, 0},
        // Marks with no letter before them, and after a Latin letter.
        {"้ก", "Home Right", "้ก", 1, 1, 1},
        {"้ก", "Home Delete", "ก", 0, 0, 0},
        {"a้b", "Home Right", "a้b", 2, 2, 2},
        // A letter typed before a mark that starts the text takes it: the
        // caret goes on past both.
        {"้", "Home type=ก", "ก้", 2, 2, 2},
        {"้", "Home type=ก Delete", "ก้", 2, 2, 2},
        {"้", "Home type=ก BackSpace", "ก", 1, 1, 1},
        {"้", "Home type=กข", "ก้ข", 3, 3, 3},
        {"ิ้ข", "Home type=ก", "กิ้ข", 3, 3, 3},
        {"้", "Home type=ิ", "ิ้", 2, 2, 2},
        {"้ข", "Home type=a", "a้ข", 2, 2, 2},
    };
    cKXWinTextField* f = MakeField(true, 19);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.steps);
        std::string text, steps, left;
        ASSERT_TRUE(plat::Utf8ToCodePageIn(874, c.text, &text));
        ASSERT_TRUE(plat::Utf8ToCodePageIn(874, c.steps, &steps));
        ASSERT_TRUE(plat::Utf8ToCodePageIn(874, c.left, &left));
        f->SetTextChars(text.c_str());
        Apply(f, steps);
        EXPECT_EQ(f->Text(), left);
        EXPECT_EQ(f->GetCaret(), c.caret);
        EXPECT_EQ(f->GetAnchor(), c.anchor);
        EXPECT_EQ(f->GetSelectionEnd(), c.end);
    }
}

// A text longer than the field (16 bytes of 6 pixels show): the first byte
// shown is where a character starts, in Thai a letter with its marks,
// after BackSpace brings the caret back to it (the view goes back by 10
// bytes), after the text is cut back to before it, and after a mark is
// typed at it.
TEST_F(cTextField, TheFirstByteShownStartsACharacter)
{
    const auto times = [](const std::string& s, int n) {
        std::string out;
        while (n-- > 0)
            out += s;
        return out;
    };
    struct Case {
        const char* what;
        uint32_t language;
        uint32_t codePage;
        std::string text;  // set first, UTF-8
        const char* steps;  // as Apply reads them, UTF-8
        uint32_t firstVisible;
    };
    const Case cases[] = {
        // End shows from byte 45 on; 10 before it lies inside a character.
        {"Korean, BackSpace", 20, 949, times("가", 20) + "A" + times("가", 10), "End caret=47 BackSpace", 34},
        // End shows from byte 44; the text cut to 44 bytes ends in a character.
        {"Korean, cut back", 20, 949, times("가", 30), "End select=44,16 Delete", 42},
        {"Thai, BackSpace", 19, 874, times("กิ้", 10), "End caret=18 BackSpace BackSpace BackSpace", 3},
        {"Thai, cut back", 19, 874, times("ก้", 20), "End select=24,16 Delete", 22},
        {"Thai, a mark typed", 19, 874, times("ก", 20), "End click=2 type=้", 3},
    };
    cKXWinTextField* f = MakeField();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cScopedCodePage page(c.codePage);
        f->SetLanguage(c.language);
        std::string text, steps;
        ASSERT_TRUE(plat::Utf8ToCodePageIn(c.codePage, c.text, &text));
        ASSERT_TRUE(plat::Utf8ToCodePageIn(c.codePage, c.steps, &steps));
        f->SetTextChars(text.c_str());
        Apply(f, steps);
        EXPECT_EQ(f->GetFirstVisible(), c.firstVisible);
    }
}

TEST_F(cTextField, ThaiHasNoLeadBytesToKeepWholeInSetTextAndTyping)
{
    // The two-byte guards do not touch Thai: a cut keeps a mark at its end,
    // and a mark typed into the last free byte goes in without losing the
    // byte typed after it.
    cKXWinTextField* f = MakeField(true, 19);
    f->SetMaxLength(2);
    f->SetTextChars("\xA1\xD4\xA2");
    EXPECT_EQ(f->Text(), "\xA1\xD4");
    f->SetMaxLength(3);
    f->SetTextChars("\xA1\xA2");
    f->SetCaretPos(2);
    Type(f, "\xD4");
    EXPECT_EQ(f->Text(), "\xA1\xA2\xD4");
    f->SetMaxLength(4);
    Type(f, "\xA3");
    EXPECT_EQ(f->Text(), "\xA1\xA2\xD4\xA3");
}

TEST_F(cTextField, ACharacterDrawnAsNothingIsRefusedWithTheControlSound)
{
    cKXWinTextField* f = MakeField(true, 12);
    cScopedCodePage hebrew(1255);
    Type(f, "A");
    TakeCodes();
    TakeSounds();
    Type(f, "\xFE");
    EXPECT_EQ(f->Text(), "A");
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{0x70}));
    EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(cTextField, LeadByteWithoutRoomForItsTrailIsRefused)
{
    cKXWinTextField* f = MakeField(true, 15);
    f->SetMaxLength(4);
    Type(f, "abc");
    TakeCodes();
    TakeSounds();
    // One byte of room: the lead byte and its trail are both refused.
    Type(f, "\x82\xA0");
    EXPECT_EQ(f->Text(), "abc");
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{0x71}));
    EXPECT_TRUE(TakeCodes().empty());
    // A single byte still fits; two bytes of room take a whole character.
    Type(f, "d");
    EXPECT_EQ(f->Text(), "abcd");
    f->SetMaxLength(6);
    Type(f, "\x82\xA0");
    EXPECT_EQ(f->Text(), "abcd\x82\xA0");
    // A cut by the maximum length leaves no lead byte alone.
    f->SetMaxLength(5);
    f->SetTextChars("abcd\x82\xA0");
    EXPECT_EQ(f->Text(), "abcd");
}

TEST_F(cTextField, SetTextFromTheNotificationSendsNoSecondNotice)
{
    cKXWinTextField* f = MakeField();
    int notices = 0;
    mOwner->mOnMessage = [&](const cKXMessage& m) {
        if (m.type == kKXWinMsgNotify && m.param1 == kKXWinNotifyTextChanged && ++notices == 1)
            f->SetTextChars("inner");
    };
    f->SetTextChars("outer");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(f->Text(), "inner");
    // Typing is not marked: the handler's SetText runs and notifies once more.
    notices = 0;
    Type(f, "x");
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(f->Text(), "inner");
}

TEST_F(cTextField, PreferredSizeCountsBorderAndMargins)
{
    cKXWinTextField* f = MakeField();
    const int32_t h = f->GetLineHeight();
    const struct {
        uint32_t style;
        int32_t minW, minH;
    } cases[] = {{0, 4, h}, {1, 6, h + 2}, {2, 6, h + 2}, {3, 8, h + 4}};
    for (const auto& c : cases) {
        f->SetBorderStyle(c.style);
        int32_t minW = 0, minH = 0, maxW = 0, maxH = 0;
        EXPECT_TRUE(f->GetPreferredSize(&minW, &minH, &maxW, &maxH));
        EXPECT_EQ(minW, c.minW) << c.style;
        EXPECT_EQ(minH, c.minH) << c.style;
        EXPECT_EQ(maxW, 0x7FFFFFFF);
    }
    f->SetArea(0, 0, 1, 1);
    EXPECT_EQ(f->GetWidth(), 8);
    EXPECT_EQ(f->GetHeight(), h + 4);
    EXPECT_FALSE(f->SetColor(3, 0));
    EXPECT_FALSE(f->SetBorderColorN(4, 0));
    EXPECT_FALSE(f->SetSoundID(3, 1));
    f->SetHighlightOpacity(2.0f);
    float o = 0;
    f->GetHighlightOpacity(&o);
    EXPECT_EQ(o, 1.0f);
}

TEST_F(cTextField, CachedWidthsMatchTheFont)
{
    StartControls();
    mFace.widths['i'] = 2;
    cKXScalableFont* font = new cKXScalableFont(0, 12, 0, 0xFFFF);
    font->AddRef();
    ASSERT_TRUE(font->Init());
    cKXGlyphAdvances advances;
    advances.Reset(font);
    const std::string text = "Wide iiii text\x01 after";
    cKXTextPrefix prefix;
    prefix.Build(advances, text.data(), static_cast<uint32_t>(text.size()));
    for (uint32_t a = 0; a <= text.size(); ++a) {
        for (uint32_t b = a; b <= text.size(); ++b)
            ASSERT_EQ(prefix.Width(a, b), font->GetTextWidth(text.data() + a, b - a)) << a << " " << b;
    }
    font->Release();
}

TEST_F(cTextField, DrawsFillBorderAndSelectionWhereTheLayoutSays)
{
    cKXWinTextField* f = MakeField();
    const uint32_t fill = Native(0, 0, 255), edge = Native(255, 0, 0), mark = Native(0, 255, 0);
    f->SetBackColorNative(static_cast<uint16_t>(fill));
    f->SetBorderStyle(1);
    f->SetBorderColor(edge);
    f->SetHighlightColor(mark);
    f->SetTextChars("abcdef");
    f->SetSelection(1, 2);
    mMgr->SetFocus(f);
    RunTicks(2);
    // Field at (10, 10) to (110, 30); text box from x = 12.
    EXPECT_EQ(VisiblePixel(10, 10), edge);
    EXPECT_EQ(VisiblePixel(109, 29), edge);
    EXPECT_EQ(VisiblePixel(50, 20), fill);
    // Bytes 1 and 2 are highlighted: x from 12 + 6 to 12 + 18, full box height.
    EXPECT_EQ(VisiblePixel(18, 11), mark);
    EXPECT_EQ(VisiblePixel(29, 28), mark);
    EXPECT_EQ(VisiblePixel(17, 11), fill);
    EXPECT_EQ(VisiblePixel(30, 11), fill);
}

}  // namespace
}  // namespace travonel_test
