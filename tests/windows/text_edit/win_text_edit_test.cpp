// The multi-line text edit: options, lines and wrapping, editing and its
// bounds, finding, undo and redo, typing (double-byte too), caret keys,
// mouse, wheel, scrolling, scroll bars, drawing and the two timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text/locale_mgr.h"
#include "foundation/com/service_accessors.h"
#include "graphics/display/main_window.h"
#include "platform/host/keyboard.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tests/graphics/font_support.h"
#include "tests/support/idle_wait.h"
#include "tests/support/table_slots.h"
#include "tests/windows/control_fixture.h"
#include "windows/core/repeat_clock.h"
#include "windows/core/win_class_factory.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/text_edit/win_text_edit.h"

namespace travonel_test {
namespace {

constexpr uint32_t kBack = 0x08, kEsc = 0x1B, kPgDn = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26,
                   kRight = 0x27, kDown = 0x28, kIns = 0x2D, kDel = 0x2E, kY = 0x59, kZ = 0x5A;
constexpr uint32_t kShift = kKXWinModShift, kCtrl = kKXWinModControl;
// The three ids differ from one another and from 0, which is no sound, so the list TakeSounds
// returns tells which rule played and how often.
constexpr uint32_t kRefused = 0x71, kCannotMove = 0x72, kNoUndo = 0x73;
// Options without the scroll bars and the blinking caret, for text tests.
constexpr uint32_t kPlain = kKXEditEditable | kKXEditUndo | kKXEditInsertToggle;

// The time TestClock reports. A test moves it by hand, so the gap between two presses is an exact
// number and not the speed of the machine.
uint64_t gNow = 0;
uint64_t TestClock(uintptr_t)
{
    return gNow;
}

class cTextEdit : public cControlTest {
protected:
    void TearDown() override
    {
        // The clock source is set through a free function and would outlast the test, so it is
        // reset here, which also covers a test that stops early on a failed ASSERT.
        KXSetRepeatClockSource(nullptr, 0);
        cControlTest::TearDown();
    }
    // An edit of 70 by 48 at (10, 10) in the owner: with the test font (6
    // pixels a byte, 12 a line) a text area of 60 by 48, ten bytes by four lines.
    cKXWinTextEdit* MakeEdit(uint32_t options = kPlain, int32_t language = 1, int32_t width = 70, int32_t height = 48)
    {
        // The line height is the font height plus one: 11 gives 12. The height is set before
        // StartControls, and the expectation at the end of MakeEdit confirms that the edit sees
        // it.
        mFace.metrics.height = 11;  // lines of 12
        StartControls();
        // MakeEdit gives the edit no font of its own. The 12-pixel line comes from this style
        // default, so it has to be in place before the edit joins the owner.
        mStyle->SetFont(kKXStyleFontDefault, mFont);
        cKXWinTextEdit* e = new cKXWinTextEdit(mMgr, mMgr->GetKeyboardState(), options);
        e->SetID(5);
        // Adding the edit runs its Init, which picks a language from the locale manager.
        // SetLanguage therefore comes after this call, or the choice of the test would be
        // overwritten.
        EXPECT_TRUE(mOwner->AddChild(e));
        // The area is left, top, right, bottom. Width 70 less a margin of 5 on either side leaves
        // the 60 pixels of text that the expected columns and line starts are worked out from.
        e->SetArea(10, 10, 10 + width, 10 + height);
        e->SetLanguage(language);
        e->SetSound(kKXEditSoundRefused, kRefused);
        e->SetSound(kKXEditSoundCannotMove, kCannotMove);
        e->SetSound(kKXEditSoundNoUndo, kNoUndo);
        EXPECT_EQ(e->GetLineHeight(), 12u);
        // Empties the sound log, so a test's first TakeSounds returns just what the test itself
        // caused.
        TakeSounds();
        return e;
    }
    // Sends one character message per byte, as a keyboard would, so a double-byte character
    // arrives in two messages. This path goes through the pending byte, overwrite and undo rules,
    // unlike Insert.
    static void Type(cKXWinTextEdit* e, const std::string& bytes)
    {
        // The cast to uint8_t matters for bytes from 0x80 up: where char is signed, 0x82 would
        // otherwise widen to a huge value instead of 0x82.
        for (char c : bytes)
            e->DoMessage({kKXWinMsgChar, static_cast<uint8_t>(c), 0, 0});
    }
    // Returns the answer of DoMessage, true when the key was taken. The modifiers travel in the
    // message itself and not through the keyboard state.
    static bool Key(cKXWinTextEdit* e, uint32_t key, uint32_t mods = 0)
    {
        return e->DoMessage({kKXWinMsgKeyDown, key, mods, 0});
    }
    static void Set(cKXWinTextEdit* e, const std::string& text)
    {
        e->SetText(text.data(), static_cast<uint32_t>(text.size()));
    }
    // Returns the number of bytes that went in, which can be less than the size of the text when
    // the length limit or a refused character cuts it.
    static uint32_t Insert(cKXWinTextEdit* e, const std::string& text, uint32_t offset)
    {
        return e->InsertText(text.data(), static_cast<uint32_t>(text.size()), offset);
    }
    // Returns a copy, so a result taken before a rebuild can be compared with the lines after it.
    static std::vector<uint32_t> Starts(cKXWinTextEdit* e) { return e->GetLineStarts(); }
};

using Lines = std::vector<uint32_t>;

// --- Class, options and interface --------------------------------------------------

TEST_F(cTextEdit, OptionsFollowTheirRules)
{
    cKXWinTextEdit* e = MakeEdit(kKXEditDefaultOptions);
    EXPECT_EQ(e->GetOptions(), 0x1FBu);
    // 0x202 asks for single line and word wrap together. The wrap bit 0x2 is dropped and 0x200
    // remains.
    e->SetOptions(0x202);
    EXPECT_EQ(e->GetOptions(), 0x200u);
    e->SetOptionBits(0x2);
    EXPECT_EQ(e->GetOptions(), 0x200u) << "single line wins over wrap";
    e->ClearOptionBits(0x200);
    // With single line cleared, wrap can be set again, but it pushes out bit 0x4: asking for 0x6
    // stores 0x2.
    e->SetOptionBits(0x6);
    EXPECT_EQ(e->GetOptions(), 0x2u);
    // One shared bit is enough for TestOptions: the options are 0x2, and 0x3 still answers true
    // although bit 0x1 is off.
    EXPECT_TRUE(e->TestOptions(0x3));
    EXPECT_FALSE(e->TestOptions(0x4));
    // Turning the frame on through its own setter also sets the option bit, so the two cannot
    // disagree.
    e->SetFocusFrame(true, 0x1234);
    EXPECT_TRUE(e->TestOptions(kKXEditFocusFrame));
}

TEST_F(cTextEdit, FactoryMakesTheDefaultEdit)
{
    StartControls();
    void* out = nullptr;
    ASSERT_TRUE(KXGetWinClassFactory()->GetClassObject(kKXCLSIDWinTextEdit, kKXIIDWinTextEdit, &out));
    // The cast from void pointer adjusts nothing, so the factory has to return the pointer of
    // exactly this interface and not that of the window.
    auto* edit = static_cast<cKXWinTextEditInterface*>(out);
    EXPECT_EQ(edit->GetOptions(), 0x1FBu);
    void* again = nullptr;
    ASSERT_TRUE(edit->GetWindow()->QueryInterface(kKXIIDWinTextEdit, &again));
    // Asking the window for the interface leads back to the same pointer, so the factory and
    // QueryInterface agree on one object.
    EXPECT_EQ(again, out);
    // Two references are held, one from GetClassObject and one from QueryInterface. The edit was
    // never given to a parent, so the test has to give back both.
    edit->Release();
    edit->Release();
}

// Calls methods by their index in the virtual table. Inserting or reordering a virtual method
// shifts the indices and makes a call land on another method, which the distinct expected values
// are there to show.
TEST_F(cTextEdit, InterfaceSlotsKeepTheirOrder)
{
    cKXWinTextEdit* e = MakeEdit();
    void* face = Face(e, kKXIIDWinTextEdit);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(CallSlot<cKXWin*>(face, 1 + 5), e);
    // The text has four bytes in two lines with the c at offset 3, so the line count 2, line
    // height 12, length 4 and find result 3 all differ and a shifted slot shows up.
    EXPECT_TRUE((CallSlot<bool, const char*, uint32_t>(face, 1 + 39, "ab\nc", 4)));
    EXPECT_EQ(CallSlot<uint32_t>(face, 1 + 26), 2u);
    EXPECT_EQ(CallSlot<uint32_t>(face, 1 + 27), 12u);
    EXPECT_EQ(CallSlot<uint32_t>(face, 1 + 37), 4u);
    EXPECT_EQ((CallSlot<int32_t, const char*, uint32_t, uint32_t, bool>(face, 1 + 46, "c", 1, 0, true)), 3);
    EXPECT_EQ(CallSlot<uint32_t>(face, 1 + 56), kPlain);
    // Sound index 4 is one past the last, so false here tells the setter slot from the play slot
    // after it, which answers true.
    EXPECT_FALSE((CallSlot<bool, uint32_t, uint32_t>(face, 1 + 62, 4, 1)));
    EXPECT_TRUE((CallSlot<bool, uint32_t>(face, 1 + 63, kKXEditSoundRefused)));
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kRefused}));
    static_cast<cKXInterface*>(face)->Release();
    // The window's own slots follow the base window's 123 (its destructor
    // takes two): Setup, MoveCaretWords, SetSelection.
    cKXWin* window = e;
    // The base window's 123 slots and the extra destructor entry fill indices 0 to 123. Setup is
    // then 124, MoveCaretWords 125 and SetSelection 126.
    CallSlot<void, uint32_t, uint32_t>(window, 126, 1u, 3u);
    EXPECT_EQ(e->GetCaretState().anchor, 1u);
    EXPECT_EQ(e->GetCaretState().end, 3u);
    // The caret stands at 3, before the c. One word back skips the newline and the word ab and
    // stops at 0.
    CallSlot<void, int32_t>(window, 125, -1);
    EXPECT_EQ(e->GetCaretState().offset, 0u);
}

TEST_F(cTextEdit, ColoursSoundsAndBlinkIntervalAreHeldToTheirRanges)
{
    cKXWinTextEdit* e = MakeEdit();
    const uint32_t defaults[6] = {0, 0x40000000, 0, 0x40000000, 0xFFFFFFFF, 0x40000000};
    for (uint32_t i = 0; i < 6; ++i) {
        // The 7 is a marker: it has to be overwritten by a good index, and further down it has to
        // survive a bad one.
        uint32_t c = 7;
        // A colour is stored first so that ResetColor has something to undo. Without it the
        // default would be found even if ResetColor did nothing.
        EXPECT_TRUE(e->SetColor(i, 0x123456));
        EXPECT_TRUE(e->ResetColor(i));
        EXPECT_TRUE(e->GetColor(i, &c));
        EXPECT_EQ(c, defaults[i]) << i;
    }
    uint32_t c = 7;
    // Valid colour indices are 0 to 5 and valid sound indices 0 to 3. One past the end is refused,
    // and GetColor then leaves the caller's variable alone.
    EXPECT_FALSE(e->SetColor(6, 1));
    EXPECT_FALSE(e->GetColor(6, &c));
    EXPECT_EQ(c, 7u);
    EXPECT_FALSE(e->SetSound(4, 9));
    EXPECT_FALSE(e->PlaySound(4));
    EXPECT_FALSE(e->PlaySound(0)) << "sound 0 is none";
    EXPECT_TRUE(e->PlaySound(kKXEditSoundRefused));
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kRefused}));
    // The answer is the play operation's own.
    mSound->mPlayAnswer = false;
    EXPECT_FALSE(e->PlaySound(kKXEditSoundRefused));
    // The sound was still asked for, so the false came from the player and not from a check made
    // before it.
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kRefused}));
    mSound->mPlayAnswer = true;

    // A new interval leaves an edit that does not blink without blinking.
    e->SetBlinkInterval(600);
    EXPECT_EQ(e->GetBlinkInterval(), 600u);
    EXPECT_FALSE(e->TestOptions(kKXEditBlink));
    EXPECT_FALSE(e->GetBlinkTimer().IsRunning());
    e->SetOptionBits(kKXEditBlink);
    // Intervals are held between 250 and 10000: 100 is raised, 60000 is cut, and 800 passes
    // unchanged.
    const struct {
        uint32_t asked, stored;
    } blinks[] = {{100, 250}, {60000, 10000}, {800, 800}};
    for (const auto& b : blinks) {
        e->SetBlinkInterval(b.asked);
        EXPECT_EQ(e->GetBlinkInterval(), b.stored);
        uint32_t period = 0;
        ASSERT_TRUE(e->GetBlinkTimer().GetPeriod(&period));
        // The timer runs at half the interval because one blink is two flips, on and off. The
        // stored 250 gives a period of 125, and 800 gives 400.
        EXPECT_EQ(period, b.stored / 2);
        EXPECT_TRUE(e->GetBlinkTimer().IsRunning());
    }
    // Editable and blink have to be set together for the timer to run, so clearing either one must
    // stop it.
    e->ClearOptionBits(kKXEditEditable);
    EXPECT_FALSE(e->GetBlinkTimer().IsRunning()) << "a read-only edit does not blink";
}

TEST_F(cTextEdit, LanguagePicksDoubleByteMode)
{
    cKXWinTextEdit* e = MakeEdit();
    // This edit is made directly, as MakeEdit would already have set a language. It shows 0 before
    // it joins the owner and the locale's language after, or 1 when there is no locale manager.
    cKXWinTextEdit* fresh = new cKXWinTextEdit(mMgr, mMgr->GetKeyboardState());
    EXPECT_EQ(fresh->GetLanguage(), 0) << "no language before Init";
    ASSERT_TRUE(mOwner->AddChild(fresh));
    cWQLocaleMgr* locale = KXGetLocaleManager();
    EXPECT_EQ(fresh->GetLanguage(), locale != nullptr ? static_cast<int32_t>(locale->GetLanguage()) : 1);
    mOwner->DestroyChild(fresh);
    // Languages 15 and 17 to 20 are double-byte and 16 is not, so the rule is no single range. 14
    // and 21 test the values just outside.
    const struct {
        int32_t language;
        bool doubleByte;
    } rows[] = {{1, false}, {14, false}, {15, true}, {16, false}, {17, true}, {18, true}, {19, true}, {20, true}, {21, false}};
    for (const auto& r : rows) {
        e->SetLanguage(r.language);
        EXPECT_EQ(e->IsDoubleByteMode(), r.doubleByte) << r.language;
    }
}

// --- Lines -------------------------------------------------------------------------

TEST_F(cTextEdit, NewlinesBreakLinesAndAFinalNewlineAddsAnEmptyLine)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "ab\ncd");
    EXPECT_EQ(Starts(e), (Lines{0, 3}));
    Set(e, "ab\ncd\n");
    // The text is six bytes long and the last line starts at 6, its end. A line start may thus
    // equal the text length, and code reading the byte there has to allow for it.
    EXPECT_EQ(Starts(e), (Lines{0, 3, 6}));
    uint32_t line = 9, column = 9;
    e->OffsetToLineCol(6, &line, &column);
    EXPECT_EQ(line, 2u);
    EXPECT_EQ(column, 0u);
    // A newline counts as part of the line it ends, so "ab" and its newline make 3. A caret at the
    // visible end of the line stands one column earlier.
    EXPECT_EQ(e->LineLength(0), 3u);
    EXPECT_EQ(e->LineLength(2), 0u);
    Set(e, "");
    // Empty text has no lines at all, not one empty line. Code that takes the line count less one
    // has to handle 0 first.
    EXPECT_EQ(e->GetLineCount(), 0u);
    uint32_t offset = 9;
    // The lookup fails without lines but still writes offset 0, so a caller that ignores the
    // answer gets a usable offset.
    EXPECT_FALSE(e->LineColToOffset(0, 0, &offset));
    EXPECT_EQ(offset, 0u);
}

TEST_F(cTextEdit, WordWrapBreaksBetweenWordsAtTheTextWidth)
{
    cKXWinTextEdit* e = MakeEdit(kPlain | kKXEditWordWrap);
    EXPECT_EQ(e->GetTextAreaWidth(), 60);
    Set(e, "aaaa bbbb cccc dd\nx");
    // Ten bytes of 6 pixels fill the 60. "aaaa bbbb " takes 0 to 9 with its trailing space, "cccc
    // dd" and the newline take 10 to 17, and x starts at 18.
    EXPECT_EQ(Starts(e), (Lines{0, 10, 18}));
    // Narrower: a word wider than the line is cut.
    e->SetHorizontalMargin(20);
    // A margin of 20 on both sides leaves 70 - 40 = 30 pixels, five bytes. Changing the margin
    // rebuilds the lines by itself: "aaaa ", "bbbb ", "cccc ", then "dd" with its newline, then x.
    EXPECT_EQ(e->GetTextAreaWidth(), 30);
    EXPECT_EQ(Starts(e), (Lines{0, 5, 10, 15, 18}));
}

TEST_F(cTextEdit, EditsRebuildTheSameLinesAsAFullRebuild)
{
    // Rebuilding stops where the old line starts hold again; a full rebuild
    // after each edit must agree with it.
    cKXWinTextEdit* e = MakeEdit();
    // Both ways of breaking lines are run, as an edit under word wrap can move breaks in the lines
    // after it, while without wrap just newlines count.
    for (uint32_t options : {kPlain, kPlain | kKXEditWordWrap}) {
        e->SetOptions(options);
        Set(e, "one two three four\nfive six seven eight nine ten\n\neleven twelve");
        // The seed is fixed, so the same 300 edits come every time and the step named in a failure
        // can be run again.
        uint32_t seed = 12345;
        const std::string pieces[] = {"x", " ", "\n", "word ", "longerword", "a b\nc", "\n\n"};
        for (int i = 0; i < 300; ++i) {
            // One random number feeds four choices through different bits: from bit 4 insert or
            // delete, from 8 the place, from 16 the piece, from 20 the number of bytes to delete,
            // 1 to 7.
            seed = seed * 1103515245u + 12345u;
            const uint32_t length = e->GetTextLength();
            // The place runs from 0 to the length inclusive, so edits also fall right at the end,
            // where an insertion appends and a deletion finds nothing.
            const uint32_t at = length == 0 ? 0 : (seed >> 8) % (length + 1);
            if ((seed >> 4) % 3 == 0 && length > 0)
                e->DeleteText(at, 1 + (seed >> 20) % 7, nullptr);
            else
                Insert(e, pieces[(seed >> 16) % 7], at);
            // Copied before Rewrap(0), which rebuilds everything from the start and replaces the
            // lines that the edit had worked out step by step.
            const Lines incremental = Starts(e);
            e->Rewrap(0);
            // An ASSERT stops at the first difference. Rewrap has just repaired the lines, so
            // later steps would go on from a good state and hide where it went wrong.
            ASSERT_EQ(incremental, Starts(e)) << "options " << options << " step " << i;
        }
    }
}

TEST_F(cTextEdit, MappingBetweenOffsetsLinesColumnsAndPoints)
{
    cKXWinTextEdit* e = MakeEdit();
    // The lines start at 0, 4 and 7 and the text is 12 bytes long; the expected values below are
    // worked out from these.
    Set(e, "abc\nde\nfghij");
    const struct {
        uint32_t line, column, offset;
        bool ok;
    } rows[] = {{0, 0, 0, true}, {0, 3, 3, true}, {1, 1, 5, true}, {2, 5, 12, true},
                {2, 9, 12, false}, {7, 1, 8, true}, {7, 99, 12, false}};
    for (const auto& r : rows) {
        uint32_t offset = 99;
        EXPECT_EQ(e->LineColToOffset(r.line, r.column, &offset), r.ok) << r.line << "," << r.column;
        EXPECT_EQ(offset, r.offset) << r.line << "," << r.column;
    }
    int32_t x = 0, y = 0;
    e->LineColToPoint(1, 2, &x, &y);
    EXPECT_EQ(x, 5 + 12);
    EXPECT_EQ(y, 12);
    e->LineColToPoint(9, 9, &x, &y);  // cut to the last line and its length
    EXPECT_EQ(x, 5 + 30);
    EXPECT_EQ(y, 24);
    // A point goes to the nearest column edge, with the middle going left: 9 pixels in gives
    // column 1 and 10 gives 2. Above the text the answer is the very start, although x 10 alone
    // would round to column 1. Below the last line, x still counts.
    const struct {
        int32_t x, y;
        uint32_t line, column;
    } points[] = {{5, 0, 0, 0},   {5 + 9, 1, 0, 1}, {5 + 10, 1, 0, 2}, {200, 1, 0, 4},
                  {-20, 13, 1, 0}, {10, -5, 0, 0},  {5 + 6, 500, 2, 1}};
    for (const auto& p : points) {
        uint32_t line = 99, column = 99;
        e->PointToLineCol(p.x, p.y, &line, &column);
        EXPECT_EQ(line, p.line) << p.x << "," << p.y;
        EXPECT_EQ(column, p.column) << p.x << "," << p.y;
    }
    // ColumnAtX rounds down where PointToLineCol rounds to the nearest edge: 5 pixels in is still
    // column 0 here. Drawing and hit testing would drift apart if one were used for the other.
    EXPECT_EQ(e->ColumnAtX(2, 5), 0u);
    EXPECT_EQ(e->ColumnAtX(2, 5 + 5), 0u);
    EXPECT_EQ(e->ColumnAtX(2, 5 + 6), 1u) << "an x on a boundary keeps that column";
    EXPECT_EQ(e->ColumnAtX(2, 5 + 7), 1u);
    // Far to the right the column is the full line length, newline included: "de" and its newline
    // make 3.
    EXPECT_EQ(e->ColumnAtX(1, 500), 3u);
}

// --- Characters ----------------------------------------------------------------------

TEST_F(cTextEdit, DoubleByteAndThaiCharactersStepWhole)
{
    cKXWinTextEdit* e = MakeEdit(kPlain, 15);
    // The bytes are A, one two-byte character and B. Stepping forward from 1 and back from 3 both
    // have to cross two bytes, so a caret never stops at offset 2.
    Set(e, "\x41\x82\xA0\x42");
    EXPECT_EQ(e->CharLengthAt(0), 1u);
    EXPECT_EQ(e->CharLengthAt(1), 2u);
    EXPECT_EQ(e->CharLengthAt(3), 1u);
    EXPECT_EQ(e->CharLengthBefore(4), 1u);
    EXPECT_EQ(e->CharLengthBefore(3), 2u);
    EXPECT_EQ(e->CharLengthBefore(1), 1u);
    EXPECT_EQ(e->CharLengthBefore(0), 0u);
    // A lead byte at the end never reaches past the text.
    Set(e, "a\x82");
    EXPECT_EQ(e->CharLengthAt(1), 1u);

    e->SetLanguage(19);
    // A1 is a base and D4 and E8 are its marks, so the first cell is three bytes. A cell takes two
    // marks at most, which leaves D1 at offset 3 as a cell of its own.
    Set(e, "\xA1\xD4\xE8\xD1\xA2");
    EXPECT_EQ(e->CharLengthAt(0), 3u);
    EXPECT_EQ(e->CharLengthAt(3), 1u) << "a third mark starts a new cell";
    EXPECT_EQ(e->CharLengthBefore(3), 3u);
    EXPECT_EQ(e->CharLengthBefore(5), 1u);
    // Looking back from inside a cell counts just the bytes up to its base: from offset 2 that is
    // two.
    EXPECT_EQ(e->CharLengthBefore(2), 2u);
}

TEST_F(cTextEdit, RefusedCharactersAndNewlinesOfASingleLineEdit)
{
    cKXWinTextEdit* e = MakeEdit(kPlain, 20);
    // A refused double-byte character is dropped as a pair. Dropping its first byte alone would
    // leave A1 behind to pair with the next byte.
    EXPECT_EQ(Insert(e, "\xC9\xA1", 0), 0u);
    EXPECT_EQ(e->GetTextLength(), 0u);
    EXPECT_EQ(Insert(e, "\xB0\xA1", 0), 2u);
    e->SetLanguage(17);
    // The literal is in two parts because a is a hex digit and would otherwise be read into the
    // escape before it. The refused pair is skipped and the a after it still goes in, so the
    // answer is 1.
    EXPECT_EQ(Insert(e, "\xFD\xA1" "a", 0), 1u);
    EXPECT_EQ(e->Text(), "a\xB0\xA1");
    e->SetLanguage(1);
    e->SetOptions(kPlain | kKXEditSingleLine);
    // In a single-line edit the newline is left out and the text around it joined; the text is not
    // cut off there.
    Set(e, "a\nb");
    EXPECT_EQ(e->Text(), "ab");
}

// --- Editing and its bounds ------------------------------------------------------------

TEST_F(cTextEdit, MaximumLengthCutsWithSoundAndKeepsDoubleByteCharactersWhole)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "abc");
    e->SetMaxLength(4);
    // With three bytes held and a limit of 4, one byte has room: x goes in, yz is dropped, and the
    // sound plays once for the whole insertion.
    EXPECT_EQ(Insert(e, "xyz", 3), 1u);
    EXPECT_EQ(e->Text(), "abcx");
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kRefused}));
    EXPECT_EQ(Insert(e, "q", 0), 0u) << "no room";
    EXPECT_EQ(e->Text(), "abcx");
    e->SetMaxLength(5);
    Set(e, "abcdefg");
    EXPECT_EQ(e->Text(), "abcde");
    // The limit is checked when text goes in, so the five bytes held stay although the limit is
    // now 2. The length can thus be above the limit, and the room left must not be taken as limit
    // less length unchecked.
    EXPECT_EQ(e->SetMaxLength(2), 2u);
    EXPECT_EQ(e->Text(), "abcde") << "the text held is not cut";

    e->SetLanguage(15);
    e->SetMaxLength(4);
    Set(e, "abc");
    // One byte of room is left, but the character needs two and goes in whole, so the length ends
    // at 5 with a limit of 4. A buffer sized to the limit would be too small.
    EXPECT_EQ(Insert(e, "\x82\xA0", 3), 2u);
    EXPECT_EQ(e->GetTextLength(), 5u);
}

TEST_F(cTextEdit, EditsAtBothEndsAndOnEmptyTextStayInsideTheText)
{
    cKXWinTextEdit* e = MakeEdit();
    cWQString out;
    // Empty text.
    EXPECT_EQ(e->DeleteText(0, 5, &out), 0u);
    EXPECT_FALSE(e->DeleteChar(0, 0, &out));
    EXPECT_EQ(e->DeleteRange(3, 3, 0, 0), 0u);
    EXPECT_EQ(e->DeleteTextAt(4, 4, 4, nullptr), 0u);
    EXPECT_EQ(e->Find("a", 1, 10, true), -1);
    EXPECT_EQ(e->Find("a", 1, 10, false), -1);
    // The caret setters answer true even when they had to cut the position. On empty text,
    // whatever is asked for ends as a caret equal to a new one.
    EXPECT_TRUE(e->SetCaretOffset(0xFFFFFFFF));
    EXPECT_EQ(e->GetCaretState(), cKXTextEditCaret{});
    EXPECT_TRUE(e->SetCaretLineCol(5, 5));
    EXPECT_EQ(e->GetCaretState(), cKXTextEditCaret{});
    e->MoveCaret(-3);
    e->MoveCaret(3);
    EXPECT_EQ(e->GetCaretState().offset, 0u);
    e->SetSelection(9, 9);
    EXPECT_EQ(e->GetCaretState(), cKXTextEditCaret{});
    Key(e, kBack);
    Key(e, kDel);
    // Backspace and Delete with nothing to remove play the refused sound once each.
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kRefused, kRefused}));
    EXPECT_EQ(Insert(e, "abc", 99), 3u) << "an offset past the end appends";
    EXPECT_EQ(Starts(e), (Lines{0}));
    // Both ends.
    EXPECT_EQ(Insert(e, "<", 0), 1u);
    // The largest offset is cut to the end just as 99 was, so callers can use it to mean append.
    EXPECT_EQ(Insert(e, ">", 0xFFFFFFFF), 1u);
    EXPECT_EQ(e->Text(), "<abc>");
    // Nothing to delete inside the text still moves the caret there.
    out = cWQString("x");
    // out holds "x" beforehand, so finding it empty shows that a deletion that takes nothing still
    // clears the result.
    EXPECT_EQ(e->DeleteText(3, 0, &out), 0u);
    EXPECT_EQ(std::string(out.View()), "");
    EXPECT_EQ(e->GetCaretState().offset, 3u);
    EXPECT_EQ(e->Text(), "<abc>");
    EXPECT_EQ(e->DeleteText(5, 1, nullptr), 0u);
    // Offset plus count would wrap in 32 bits: 4 + 0xFFFFFFFF gives 3. The count has to be
    // compared with the one byte remaining, not added to the offset.
    EXPECT_EQ(e->DeleteText(4, 0xFFFFFFFF, &out), 1u);
    EXPECT_EQ(std::string(out.View()), ">");
    // Past the end, DeleteChar takes the last character, where DeleteText takes nothing. After
    // this "<ab" is left.
    EXPECT_TRUE(e->DeleteChar(99, 0, &out));
    EXPECT_EQ(std::string(out.View()), "c");
    EXPECT_EQ(e->DeleteText(0, 1, nullptr), 1u);
    EXPECT_EQ(e->Text(), "ab");
    EXPECT_EQ(e->InsertTextAt("\n", 1, 9, 9), 1u);
    EXPECT_EQ(e->Text(), "ab\n");
    EXPECT_EQ(Starts(e), (Lines{0, 3}));
    uint32_t count = 99;
    char buffer[8] = {};
    EXPECT_EQ(e->GetTextChars(buffer, &count), 3u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::string(buffer, 3), "ab\n");
    // Deleting everything leads back to the state of an empty edit: no lines, and a caret with its
    // first values.
    EXPECT_EQ(e->DeleteText(0, 3, nullptr), 3u);
    EXPECT_EQ(e->GetLineCount(), 0u);
    EXPECT_EQ(e->GetCaretState(), cKXTextEditCaret{});
    // Past the end of double-byte text: the whole last character, no lead
    // byte left behind.
    e->SetLanguage(15);
    Set(e, "a\x82\xA0");
    EXPECT_TRUE(e->DeleteChar(99, 0, &out));
    EXPECT_EQ(std::string(out.View()), "\x82\xA0");
    EXPECT_EQ(e->Text(), "a");
}

TEST_F(cTextEdit, WithoutAFontTheTextIsOneLineOfSixteenPixels)
{
    cKXWinTextEdit* e = MakeEdit(kPlain | kKXEditFillBackground, 1, 70, 102);
    e->SetFont(nullptr);
    Set(e, "a\nb\nc");
    // Without a font there are no widths to break lines by, and not even newlines split the text:
    // its five bytes stay one line.
    EXPECT_EQ(Starts(e), (Lines{0}));
    EXPECT_EQ(e->LineLength(0), 5u);
    EXPECT_EQ(e->GetLineHeight(), 16u);
    // The height 102 holds six whole lines of 16, with 6 pixels over.
    EXPECT_EQ(e->GetLinesPerPage(), 6u);
    e->SetSelection(0, 3);
    // One frame is drawn with a selection and no font. Nothing is checked about the picture; the
    // test has to come through the drawing.
    RunTicks(1);
    e->SetVerticalMargin(1);
    EXPECT_TRUE(e->FitHeightToLines());
    // 102 less two margins of 1 leaves 100, which holds six lines of 16, so the height becomes 96
    // plus the margins.
    EXPECT_EQ(e->GetHeight(), 96 + 2);
    e->SetFont(mFont);
    EXPECT_EQ(Starts(e), (Lines{0, 2, 4}));
}

TEST_F(cTextEdit, DeleteRangeAndFind)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "abcdef\nxyz");
    // The ends may come in either order: column 4 to column 1 takes bytes 1 to 3, "bcd".
    EXPECT_EQ(e->DeleteRange(0, 4, 0, 1), 3u);
    EXPECT_EQ(e->Text(), "aef\nxyz");
    Set(e, "abcabc");
    // A backward search looks at the start position too and works down from it, with a start past
    // the end cut to the last byte. An empty needle and one longer than the text are never found.
    const struct {
        const char* needle;
        uint32_t start;
        bool forward;
        int32_t found;
    } rows[] = {{"b", 5, false, 4}, {"b", 5, true, -1}, {"b", 0, true, 1}, {"abc", 1, true, 3},
                {"c", 0xFFFFFFFF, false, 5}, {"a", 6, true, -1}, {"", 6, true, -1}, {"abcabcd", 0, true, -1}};
    for (const auto& r : rows)
        EXPECT_EQ(e->Find(r.needle, static_cast<uint32_t>(std::string(r.needle).size()), r.start, r.forward), r.found)
            << r.needle << " from " << r.start;
}

// --- Undo and redo ---------------------------------------------------------------------

TEST_F(cTextEdit, UndoAndRedoRestoreTextAndCaret)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "ab");
    e->SetCaretOffset(2);
    e->SetSelection(2, 2);
    // The whole caret state is kept, not just the offset, because Undo has to bring back the
    // selection ends, line and column as well.
    const cKXTextEditCaret before = e->GetCaretState();
    Type(e, "x");
    EXPECT_EQ(e->Text(), "abx");
    EXPECT_TRUE(e->Undo());
    EXPECT_EQ(e->Text(), "ab");
    EXPECT_EQ(e->GetCaretState(), before);
    EXPECT_TRUE(e->Redo());
    EXPECT_EQ(e->Text(), "abx");
    EXPECT_TRUE(e->Undo());
    Type(e, "y");
    EXPECT_EQ(e->GetRedoCount(), 0u) << "a new edit empties the redo stack";
    EXPECT_FALSE(e->Redo());
    // Typing over a selection is one step.
    e->SetSelection(0, 3);
    // The typed byte both deletes "aby" and inserts Q. Both belong to one step, so a single Undo
    // brings all three bytes back.
    Type(e, "Q");
    EXPECT_EQ(e->Text(), "Q");
    EXPECT_TRUE(e->Undo());
    EXPECT_EQ(e->Text(), "aby");
    EXPECT_TRUE(e->Redo());
    EXPECT_EQ(e->Text(), "Q");
    // Ctrl+Z and Ctrl+Y with nothing left play sound 3.
    while (e->Undo()) {
    }
    // SetText left no step, so the stack is empty at "ab" and this Ctrl+Z plays the sound. The
    // first two Ctrl+Y redo y and Q, and the third finds nothing and plays it again.
    EXPECT_TRUE(Key(e, kZ, kCtrl));
    Key(e, kY, kCtrl);
    Key(e, kY, kCtrl);
    Key(e, kY, kCtrl);
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kNoUndo, kNoUndo}));
    EXPECT_EQ(e->Text(), "Q");
    // Read-only edits still undo with Ctrl+Z, but take no other key.
    e->ClearOptionBits(kKXEditEditable);
    Key(e, kZ, kCtrl);
    EXPECT_EQ(e->Text(), "aby");
    Key(e, kBack);
    EXPECT_EQ(e->Text(), "aby");
}

// Control pressed and let go again before the loop ran: the Z between
// still comes with Control, as each key message keeps the keys of its time.
TEST_F(cTextEdit, AControlZWithinOneFrameStillUndoes)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "ab");
    e->SetCaretOffset(2);
    e->SetSelection(2, 2);
    Type(e, "x");
    ASSERT_EQ(e->Text(), "abx");
    // Keys posted to the main window go to the focused control, so the edit needs the focus here,
    // unlike in tests that call DoMessage directly.
    mMgr->SetFocus(e);
    const plat::WindowHandle window = mDisplay->GetMainWindow()->GetHandle();
    // As the host reports a key: the table first, then the message.
    const auto host = [window](uint32_t vk, bool down) {
        plat::SetAsyncKeyState(vk, down);
        // The low bit is a repeat count of 1. A release also carries the flags for a key that was
        // down before and is now up, as the Windows key messages do.
        const uintptr_t lParam = down ? 1 : 1 | plat::kKeyPreviousDown | plat::kKeyReleased;
        plat::PostMessage(window, down ? plat::kWmKeyDown : plat::kWmKeyUp, vk, static_cast<intptr_t>(lParam));
    };
    // The four reports are posted before the loop runs once. By then the live table already shows
    // Control as up, so the undo has to rely on the keys stored with the message.
    host(plat::kVkControl, true);
    host(kZ, true);
    host(kZ, false);
    host(plat::kVkControl, false);
    RunTicks(2);
    EXPECT_EQ(e->Text(), "ab");
    // One redo step means one undo: the release of Z did not count as a second press.
    EXPECT_EQ(e->GetRedoCount(), 1u);
}

TEST_F(cTextEdit, UndoLimitDropsTheOldestQuarterAndNoUndoOptionRecordsNothing)
{
    cKXWinTextEdit* e = MakeEdit();
    e->SetUndoLimit(8);
    Type(e, "12345678");
    EXPECT_EQ(e->GetUndoCount(), 8u);
    Type(e, "9");
    // The ninth step finds the stack full at 8, drops a quarter, two steps, and is then added: 8 -
    // 2 + 1 = 7.
    EXPECT_EQ(e->GetUndoCount(), 7u);
    while (e->Undo()) {
    }
    EXPECT_EQ(e->Text(), "12") << "the two oldest steps were dropped";
    e->SetUndoLimit(1);
    Type(e, "ab");
    // A quarter of 1 rounds down to 0, so at least one step has to be dropped or the stack would
    // outgrow its limit.
    EXPECT_EQ(e->GetUndoCount(), 1u) << "a small limit still holds";
    e->ClearOptionBits(kKXEditUndo);
    Type(e, "c");
    // Undo answers false although a step had been recorded before the option was cleared, so the
    // option governs undoing as well as recording.
    EXPECT_FALSE(e->Undo());
}

TEST_F(cTextEdit, BackspaceAndDeleteAreUndoneInPlace)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "abc");
    e->SetCaretOffset(3);
    e->SetSelection(3, 3);
    Key(e, kBack);
    EXPECT_EQ(e->Text(), "ab");
    EXPECT_TRUE(e->Undo());
    EXPECT_EQ(e->Text(), "abc");
    // Undoing a Backspace puts the caret back after the restored byte, where it stood before the
    // key.
    EXPECT_EQ(e->GetCaretState().offset, 3u);
    e->SetSelection(2, 2);
    Key(e, kBack);
    EXPECT_EQ(e->Text(), "ac");
    EXPECT_TRUE(e->Undo());
    EXPECT_EQ(e->Text(), "abc");
    e->SetSelection(0, 0);
    Key(e, kDel);
    EXPECT_EQ(e->Text(), "bc");
    // After the first Delete the text is "bc", and this selection covers both bytes. The key then
    // removes the selection in one step, so two undos lead back to "abc".
    e->SetSelection(0, 2);
    Key(e, kDel);
    EXPECT_EQ(e->Text(), "");
    EXPECT_TRUE(e->Undo());
    EXPECT_TRUE(e->Undo());
    EXPECT_EQ(e->Text(), "abc");
    // Double-byte: Backspace takes the whole character.
    e->SetLanguage(15);
    Set(e, "a\x82\xA0");
    e->SetSelection(3, 3);
    Key(e, kBack);
    EXPECT_EQ(e->Text(), "a");
}

// --- Typing ------------------------------------------------------------------------------

TEST_F(cTextEdit, DoubleByteTypingCompletesOnTheSecondByte)
{
    cKXWinTextEdit* e = MakeEdit(kPlain, 15);
    // The lead byte is taken and held: the answer is true, but nothing is in the text yet. The
    // second byte completes the pair, and the two make a single undo step.
    EXPECT_TRUE(e->DoMessage({kKXWinMsgChar, 0x82, 0, 0}));
    EXPECT_EQ(e->GetTextLength(), 0u);
    EXPECT_FALSE(e->DoMessage({kKXWinMsgChar, 0xA0, 0, 0}));
    EXPECT_EQ(e->Text(), "\x82\xA0");
    EXPECT_EQ(e->GetCaretState().offset, 2u);
    EXPECT_EQ(e->GetUndoCount(), 1u);

    e->SetLanguage(20);
    Set(e, "");
    // Typing puts a hyphen in place of a refused character, where InsertText just drops it. The
    // literal is split because b would be read as part of the hex escape.
    Type(e, "\xC9\xA1" "b");
    EXPECT_EQ(e->Text(), "-b") << "a refused character is replaced and its second byte dropped";
}

TEST_F(cTextEdit, ThaiCellsStayWholeInSetTextAndTyping)
{
    // A base byte and the marks after it are one cell: a cut inside it
    // falls after it, and a typed mark waits for the byte after it.
    cKXWinTextEdit* e = MakeEdit(kPlain, 19);
    e->SetMaxLength(2);
    Set(e, "\xA1\xD4\xE8\xA2");
    // The limit of 2 falls inside the three-byte cell, so the cut moves to the cell's end. Three
    // bytes stay, and A2 is refused with the sound.
    EXPECT_EQ(e->Text(), "\xA1\xD4\xE8");
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kRefused}));
    e->SetMaxLength(100);
    Set(e, "");
    // A base byte goes in at once, but the mark D4 after it is held. It appears together with A2,
    // so a display of the text can be one mark behind the typing.
    Type(e, "\xA1");
    EXPECT_TRUE(e->DoMessage({kKXWinMsgChar, 0xD4, 0, 0}));
    EXPECT_EQ(e->Text(), "\xA1");
    Type(e, "\xA2");
    EXPECT_EQ(e->Text(), "\xA1\xD4\xA2");
    EXPECT_EQ(e->GetCaretState().offset, 3u);
}

TEST_F(cTextEdit, TypedBytesThatAreNotInserted)
{
    cKXWinTextEdit* e = MakeEdit();
    // A carriage return is stored as a newline and a tab is dropped, so five typed bytes make
    // four.
    Type(e, "a\rb\tc");
    EXPECT_EQ(e->Text(), "a\nbc");
    // The character message carries no modifiers, so the edit must be reading Control from the
    // keyboard state. The key is let go again so that the later parts are not affected.
    mMgr->GetKeyboardState()->SetKeyDown(0x11);
    Type(e, "z");
    mMgr->GetKeyboardState()->SetKeyUp(0x11);
    EXPECT_EQ(e->Text(), "a\nbc") << "Ctrl held";
    // Between button down and button up the edit takes no typing, as a change of text would move
    // the offsets the drag works with.
    e->DoMessage({kKXWinMsgLeftButtonDown, 5, 1, 0});
    Type(e, "z");
    EXPECT_EQ(e->Text(), "a\nbc") << "while dragging";
    e->DoMessage({kKXWinMsgLeftButtonUp, 5, 1, 0});
    // Switching to single line leaves the newline already in the text; the rule applies when text
    // goes in.
    e->SetOptions(kPlain | kKXEditSingleLine);
    e->SetSelection(0, 2);
    Type(e, "\r");
    EXPECT_EQ(e->Text(), "a\nbc");
    EXPECT_EQ(e->GetCaretState().anchor, 2u) << "Enter only empties the selection";
    e->ClearOptionBits(kKXEditEditable);
    Type(e, "q");
    EXPECT_EQ(e->Text(), "a\nbc");
}

TEST_F(cTextEdit, OverwriteModeReplacesAndAppendsAtTheEnd)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "abc");
    Key(e, kIns);
    EXPECT_FALSE(e->GetInsertMode());
    e->SetSelection(2, 2);
    // At offset 2 the byte c is replaced by X, so the length stays 3. The next byte finds nothing
    // under the caret and is added.
    Type(e, "X");
    EXPECT_EQ(e->Text(), "abX");
    Type(e, "Y");
    EXPECT_EQ(e->Text(), "abXY");
    EXPECT_TRUE(e->Undo());
    EXPECT_EQ(e->Text(), "abX");
    EXPECT_TRUE(e->Undo());
    EXPECT_EQ(e->Text(), "abc");
    e->ClearOptionBits(kKXEditInsertToggle);
    Key(e, kIns);
    // With the toggle option off the Insert key does nothing, so the edit stays in the overwrite
    // mode it was in.
    EXPECT_FALSE(e->GetInsertMode());
}

TEST_F(cTextEdit, MaximumLengthRefusesTypingWithSoundOne)
{
    cKXWinTextEdit* e = MakeEdit();
    e->SetMaxLength(2);
    Type(e, "abc");
    EXPECT_EQ(e->Text(), "ab");
    // Two of the three bytes fit. The refused one plays the sound twice and leaves no undo step.
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kRefused, kRefused}));
    EXPECT_EQ(e->GetUndoCount(), 2u);
}

// --- Caret keys --------------------------------------------------------------------------

TEST_F(cTextEdit, CaretKeysAtTheEdgesPlaySoundTwo)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "abcdef\nxy");
    e->SetCaretOffset(4);
    e->SetSelection(4, 4);
    Key(e, kDown);
    Key(e, kUp);
    // Down lands at column 2, the end of the short line. Up returns to column 4 because the move
    // uses the kept x, 5 + 4 * 6, and not the column it stopped at.
    EXPECT_EQ(e->GetCaretState().offset, 4u);
    EXPECT_EQ(e->GetGoalX(), 5 + 24);
    Key(e, kUp);
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kCannotMove}));
    EXPECT_EQ(e->GetGoalX(), 5 + 24) << "Up on the first line keeps goal x";
    Key(e, kHome);
    Key(e, kLeft);
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kCannotMove}));
    // A sideways key drops the kept x, shown as -1, even when the caret could not move.
    EXPECT_EQ(e->GetGoalX(), -1);
    Key(e, kEnd, kCtrl);
    EXPECT_EQ(e->GetCaretState().offset, 9u);
    Key(e, kRight);
    Key(e, kDown);
    EXPECT_EQ(TakeSounds(), (std::vector<uint32_t>{kCannotMove, kCannotMove}));
    EXPECT_TRUE(Key(e, 0x70)) << "every key is taken";
}

TEST_F(cTextEdit, VerticalMovesKeepTheFirstX)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "abcdefgh\nab\nabcdefgh");
    e->SetCaretOffset(20);
    e->SetSelection(20, 20);
    ASSERT_EQ(e->GetCaretState().line, 2u);
    ASSERT_EQ(e->GetCaretState().column, 8u);
    // The lines start at 0, 9 and 12. The short line cuts the caret to offset 11 both ways, but
    // the kept x brings it back to column 8 on the long lines, offsets 8 and 20.
    const uint32_t expected[] = {11, 8, 11, 20};
    const uint32_t keys[] = {kUp, kUp, kDown, kDown};
    for (int i = 0; i < 4; ++i) {
        Key(e, keys[i]);
        EXPECT_EQ(e->GetCaretState().offset, expected[i]) << "move " << i;
    }
    EXPECT_EQ(e->GetGoalX(), 5 + 48);
    Key(e, kUp, kShift);
    EXPECT_EQ(e->GetCaretState().anchor, 20u);
    EXPECT_EQ(e->GetCaretState().end, 11u);
    Key(e, kLeft);
    EXPECT_EQ(e->GetGoalX(), -1);
}

TEST_F(cTextEdit, HomeEndPageAndWordKeys)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "one two\nl1\nl2\nl3\nl4\nl5\nl6");
    e->SetCaretOffset(5);
    e->SetSelection(5, 5);
    Key(e, kLeft, kCtrl);
    // From inside "two" the first word step goes to the start of that word, offset 4, and the next
    // to the word before it.
    EXPECT_EQ(e->GetCaretState().offset, 4u);
    Key(e, kLeft, kCtrl);
    EXPECT_EQ(e->GetCaretState().offset, 0u);
    Key(e, kRight, kCtrl);
    EXPECT_EQ(e->GetCaretState().offset, 4u);
    Key(e, kEnd, kShift);
    EXPECT_EQ(e->GetCaretState().offset, 7u);
    EXPECT_EQ(e->GetCaretState().anchor, 4u);
    Key(e, kHome);
    EXPECT_EQ(e->GetCaretState().offset, 0u);
    EXPECT_EQ(e->GetCaretState().anchor, 0u);
    Key(e, kPgDn);
    EXPECT_EQ(e->GetCaretState().line, 4u);
    EXPECT_EQ(e->GetTopLine(), 1u);
    Key(e, kPgDn);
    EXPECT_EQ(e->GetCaretState().line, 6u);
    ASSERT_EQ(e->GetCaretState().column, 0u);
    // Ctrl+Home and Ctrl+End also go from the start or end of a later line.
    Key(e, kHome, kCtrl);
    EXPECT_EQ(e->GetCaretState().offset, 0u);
    EXPECT_EQ(e->GetTopLine(), 0u);
    Key(e, kDown);
    Key(e, kEnd);
    ASSERT_EQ(e->GetCaretState().offset, 10u);
    Key(e, kEnd, kCtrl);
    EXPECT_EQ(e->GetCaretState().offset, 25u);
}

TEST_F(cTextEdit, EscapeGoesToTheOwnerOnlyWhenEditable)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "abc");
    e->SetSelection(0, 2);
    // The editable edit empties the selection and then passes Escape on, so its own answer is the
    // owner's: first false, then true.
    mOwner->mHandleKeys = false;
    mLog.clear();
    EXPECT_FALSE(Key(e, kEsc));
    EXPECT_EQ(e->GetCaretState().anchor, 2u);
    mOwner->mHandleKeys = true;
    EXPECT_TRUE(Key(e, kEsc));
    EXPECT_FALSE(mLog.empty());
    e->ClearOptionBits(kKXEditEditable);
    mOwner->mHandleKeys = false;
    mLog.clear();
    // When read-only, the edit takes the key itself. The answer is true although the owner would
    // refuse, and the owner's log stays empty.
    EXPECT_TRUE(Key(e, kEsc));
    EXPECT_TRUE(mLog.empty());
}

// --- Mouse and wheel ---------------------------------------------------------------------

TEST_F(cTextEdit, ClicksPlaceTheCaretAndADoubleClickSelectsAWord)
{
    // Double clicks are told by this clock. Presses 400 apart count as one and presses 600 apart
    // do not, so the steps of gNow below decide which kind each press is.
    KXSetRepeatClockSource(&TestClock, 0);
    gNow = 1000;
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "one two\nsix");
    auto press = [&](int32_t x, int32_t y, uint32_t flags = 0) {
        e->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(x), KXWinPointWord(y), flags});
        e->DoMessage({kKXWinMsgLeftButtonUp, KXWinPointWord(x), KXWinPointWord(y), flags});
    };
    // 26 pixels in is nearest to column 4, at 24. The second press at 32 gives column 5, inside
    // the same word, and selects 4 to 7.
    press(5 + 26, 2);
    EXPECT_EQ(e->GetCaretState().offset, 4u);
    gNow += 400;
    press(5 + 32, 2);
    EXPECT_EQ(e->GetCaretState().anchor, 4u);
    EXPECT_EQ(e->GetCaretState().end, 7u);
    gNow += 100;
    press(5 + 32, 2);
    EXPECT_EQ(e->GetCaretState().anchor, 5u) << "a third press is a single click";
    EXPECT_EQ(e->GetCaretState().end, 5u);
    gNow += 600;
    // Far to the right the point alone would map to column 8, after the newline. A click is held
    // to 7, or the caret would jump to the next line.
    press(200, 2);
    EXPECT_EQ(e->GetCaretState().offset, 7u) << "held before the newline";
    gNow += 600;
    press(5 + 6, 13, kKXWinBtnShift);
    EXPECT_EQ(e->GetCaretState().anchor, 7u);
    EXPECT_EQ(e->GetCaretState().offset, 9u);
    // Dragging extends the selection and runs the auto-scroll timer.
    gNow += 600;
    e->DoMessage({kKXWinMsgLeftButtonDown, 5, 2, 0});
    // 18 pixels in on the second line is column 3, so the selection runs from 0 to 8 + 3 = 11.
    e->DoMessage({kKXWinMsgMouseMove, 5 + 18, 14, kKXWinBtnLeft});
    EXPECT_EQ(e->GetCaretState().anchor, 0u);
    EXPECT_EQ(e->GetCaretState().end, 11u);
    EXPECT_TRUE(e->GetAutoScrollTimer().IsRunning());
    e->DoMessage({kKXWinMsgLeftButtonUp, 5, 2, 0});
    EXPECT_FALSE(e->GetAutoScrollTimer().IsRunning());
    EXPECT_FALSE(e->HasCapture());
}

TEST_F(cTextEdit, WheelScrollsWholeLinesEvenWhenReadOnly)
{
    cKXWinTextEdit* e = MakeEdit(0);
    Set(e, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    EXPECT_TRUE(e->ScrollToBottom());
    EXPECT_EQ(e->GetTopLine(), 6u);
    // Each full 100 is one line, and positive values scroll up: 300 takes 6 to 3, -250 moves two
    // lines down to 5, and 99 is not enough for a line.
    e->OnMouseWheel(0, 0, 0, 300);
    EXPECT_EQ(e->GetTopLine(), 3u);
    e->OnMouseWheel(0, 0, 0, -250);
    EXPECT_EQ(e->GetTopLine(), 5u);
    e->OnMouseWheel(0, 0, 0, 99);
    EXPECT_EQ(e->GetTopLine(), 5u);
}

// --- Scrolling and scroll bars -------------------------------------------------------------

TEST_F(cTextEdit, ScrollOperationsAnswerWhetherTheyMoved)
{
    cKXWinTextEdit* e = MakeEdit();
    EXPECT_EQ(e->GetLinesPerPage(), 4u);
    Set(e, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    EXPECT_FALSE(e->ScrollUp());
    EXPECT_FALSE(e->PageUp());
    EXPECT_FALSE(e->ScrollToTop());
    EXPECT_TRUE(e->ScrollToBottom());
    // Ten lines less a page of four make 6 the top line at the bottom, and ScrollDown stops there.
    EXPECT_EQ(e->GetTopLine(), 6u);
    EXPECT_FALSE(e->ScrollDown());
    EXPECT_FALSE(e->ScrollToBottom());
    EXPECT_TRUE(e->PageUp());
    // The first page up goes from 6 to 2; the next would go to -2 and is cut to 0 but still
    // answers true, because the view moved.
    EXPECT_EQ(e->GetTopLine(), 2u);
    EXPECT_TRUE(e->PageUp());
    EXPECT_EQ(e->GetTopLine(), 0u);
    EXPECT_TRUE(e->ScrollDown());
    EXPECT_TRUE(e->ScrollDown());
    EXPECT_TRUE(e->ScrollDown());
    EXPECT_TRUE(e->ScrollDown());
    EXPECT_TRUE(e->ScrollDown());
    EXPECT_EQ(e->GetTopLine(), 5u);
    EXPECT_TRUE(e->PageDown());
    // PageDown goes by a different bound than ScrollDown: from 5 it moves a full page to 9, the
    // last line, past the 6 where ScrollToBottom stops.
    EXPECT_EQ(e->GetTopLine(), 9u);
    EXPECT_TRUE(e->ScrollToTop());
    EXPECT_TRUE(e->ScrollUp() == false);
}

TEST_F(cTextEdit, FitHeightToLinesAndTheTextRect)
{
    cKXWinTextEdit* e = MakeEdit(kPlain, 1, 70, 50);
    e->SetVerticalMargin(3);
    EXPECT_TRUE(e->FitHeightToLines());
    // 50 less two margins of 3 leaves 44, which holds three lines of 12, so the height becomes 36
    // + 6.
    EXPECT_EQ(e->GetHeight(), 36 + 2 * 3) << "44 is not whole lines of 12";
    cKXRect r;
    e->SetArea(10, 10, 80, 50);
    e->GetTextRect(&r);
    // The rectangle is in the edit's own coordinates, not the owner's: 70 by 40 less 5 at the
    // sides and 3 above and below.
    EXPECT_EQ(r, (cKXRect{5, 3, 65, 37}));
}

TEST_F(cTextEdit, VerticalBarComesAndGoesWithTheText)
{
    cKXWinTextEdit* e = MakeEdit(kPlain | kKXEditVScrollBar);
    Set(e, "1\n2\n3\n4");
    // Four lines fit the page exactly, so the bar is not made until the typed newline adds a
    // fifth.
    EXPECT_EQ(e->GetVScrollBar(), nullptr);
    EXPECT_EQ(e->GetTextAreaWidth(), 60);
    mMgr->SetFocus(e);
    e->SetCaretOffset(7);
    e->SetSelection(7, 7);
    Type(e, "\n5");
    cKXWinScrollBarInterface* bar = e->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    const int32_t barWidth = bar->GetWindow()->GetWidth();
    EXPECT_GT(barWidth, 0);
    // The bar takes its width from the text area, so its coming also changes where wrapped lines
    // break.
    EXPECT_EQ(e->GetTextAreaWidth(), 60 - barWidth);
    EXPECT_EQ(bar->GetWindow()->GetParent(), e);
    EXPECT_EQ(bar->GetWindow()->GetLeft(), 70 - barWidth);
    EXPECT_EQ(bar->GetWindow()->GetHeight(), 48);
    EXPECT_EQ(mMgr->GetFocus(), e) << "the edit keeps the keyboard";
    int32_t lo = -1, hi = -1;
    bar->GetRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    // The range is the number of lines that do not fit, 5 - 4 = 1. The position is then the top
    // line itself.
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(bar->GetPosition(), 1) << "the caret line is shown";
    // Scrolling through the bar: the edit reads its position when it draws.
    bar->SetPosition(0);
    // GetTopLine is not right until a frame is drawn, because the edit fetches the bar's position
    // at that time.
    RunTicks(1);
    EXPECT_EQ(e->GetTopLine(), 0u);
    // The bar takes a skin at once, and none too.
    auto* own = static_cast<cKXWinScrollBar*>(bar);
    cBufferPtr skin = MakeTarget(192, 16, 0);
    EXPECT_TRUE(e->SetVScrollSkin(skin.get(), 0));
    EXPECT_EQ(own->GetSkin(), skin.get());
    EXPECT_TRUE(e->SetVScrollSkin(nullptr, 0));
    EXPECT_EQ(own->GetSkin(), nullptr);
    // The two Backspaces take the 5 and the newline. With four lines left the bar is destroyed, so
    // a pointer from GetVScrollBar must not be kept across edits.
    Key(e, kBack);
    Key(e, kBack);
    EXPECT_EQ(e->GetVScrollBar(), nullptr);
    EXPECT_EQ(e->GetTextAreaWidth(), 60);
}

TEST_F(cTextEdit, HorizontalBarOnlyWithoutWrap)
{
    cKXWinTextEdit* e = MakeEdit(kPlain | kKXEditHScrollBar);
    cBufferPtr skin = MakeTarget(192, 12, 0);
    // The skin is set while there is no bar. The edit keeps it and hands it to the bar made later.
    e->SetHScrollSkin(skin.get(), 0);
    Set(e, "0123456789");
    EXPECT_EQ(e->GetHScrollBar(), nullptr) << "a line as wide as the text area fits";
    Set(e, "0123456789abc");
    // Thirteen bytes are 78 pixels, wider than the 60. The bar's 12 pixels come off the height, so
    // 36 remain and the page shrinks from four lines to three.
    ASSERT_NE(e->GetHScrollBar(), nullptr);
    EXPECT_EQ(e->GetHScrollBar()->GetWindow()->GetHeight(), 12);
    EXPECT_EQ(e->GetTextAreaHeight(), 36);
    auto* own = static_cast<cKXWinScrollBar*>(e->GetHScrollBar());
    EXPECT_EQ(own->GetSkin(), skin.get());
    EXPECT_TRUE(e->SetHScrollSkin(nullptr, 0));
    EXPECT_EQ(own->GetSkin(), nullptr);
    EXPECT_TRUE(e->SetHScrollSkin(skin.get(), 0));
    EXPECT_EQ(e->GetLinesPerPage(), 3u);
    Set(e, "short");
    EXPECT_EQ(e->GetHScrollBar(), nullptr);
    EXPECT_EQ(e->GetLinesPerPage(), 4u);
    Set(e, "0123456789abc");
    // Wrapped lines never need to scroll sideways, so setting wrap clears the horizontal bar
    // option itself, not just the bar.
    e->SetOptionBits(kKXEditWordWrap);
    EXPECT_FALSE(e->TestOptions(kKXEditHScrollBar));
}

// --- Drawing -------------------------------------------------------------------------------

TEST_F(cTextEdit, DrawsFillSelectionCaretAndFocusFrame)
{
    cKXWinTextEdit* e = MakeEdit(kPlain | kKXEditFillBackground | kKXEditFocusFrame | kKXEditBlink);
    const uint32_t back = Native(0, 0, 255), mark = Native(0, 255, 0), frame = Native(255, 0, 0),
                   caret = Native(255, 255, 0);
    e->SetBackColorNative(static_cast<uint16_t>(back));
    e->SetSelectionColor(static_cast<uint16_t>(mark));
    e->SetFocusFrame(true, static_cast<uint16_t>(frame));
    e->SetCaretColor(static_cast<uint16_t>(caret));
    // Outside the tree there is nothing to draw into: nothing is drawn, and
    // that is no failure.
    auto* lone = new cKXWinTextEdit(mMgr, mMgr->GetKeyboardState(), kPlain);
    // This edit has no parent to own it, so the test holds the reference and Release gives it up.
    lone->AddRef();
    ASSERT_EQ(lone->GetDrawBuffer(), nullptr);
    EXPECT_TRUE(lone->Draw());
    lone->Release();
    Set(e, "abcdef\nghij");
    e->SetSelection(3, 9);  // from the middle of line 0 to the middle of line 1
    mMgr->SetFocus(e);
    RunTicks(2);
    // Edit at (10, 10); text from x = 15, lines of 12.
    EXPECT_EQ(VisiblePixel(10, 10), frame);
    EXPECT_EQ(VisiblePixel(79, 57), frame);
    EXPECT_EQ(VisiblePixel(16, 12), back);
    EXPECT_EQ(VisiblePixel(15 + 18, 12), mark);
    EXPECT_EQ(VisiblePixel(15 + 35, 21), mark);
    EXPECT_EQ(VisiblePixel(15 + 36, 12), back) << "the newline is not highlighted";
    EXPECT_EQ(VisiblePixel(15, 24), mark);
    EXPECT_EQ(VisiblePixel(15 + 11, 33), mark);
    EXPECT_EQ(VisiblePixel(15 + 12, 24), back);
    // The caret shows with the blink message, 1 pixel wide, at the caret.
    e->SetSelection(2, 2);
    // A blink message flips the caret. Sending it directly makes the state exact, without waiting
    // for the timer.
    e->DoMessage({kKXWinMsgEditBlink, 0, 0, 0});
    EXPECT_TRUE(e->IsCaretShown());
    RunTicks(2);
    EXPECT_EQ(VisiblePixel(15 + 12, 12), caret);
    EXPECT_EQ(VisiblePixel(15 + 13, 12), back);
    // Past the right edge it is drawn inside it.
    e->SetFocusFrame(false, 0);
    Set(e, "0123456789xx");
    e->SetCaretLineCol(0, 12);
    RunTicks(2);
    // Column 12 is at 5 + 72 = 77, outside the 70 pixels. The caret is held to the last one, 69,
    // which is 79 on the screen. The frame was turned off because it would cover that pixel.
    EXPECT_EQ(VisiblePixel(79, 15), caret);
    // Without the blink option the caret never shows, even when it was.
    ASSERT_TRUE(e->IsCaretShown());
    e->ClearOptionBits(kKXEditBlink);
    RunTicks(2);
    EXPECT_EQ(VisiblePixel(79, 15), back);
    e->DoMessage({kKXWinMsgEditBlink, 0, 0, 0});
    e->DoMessage({kKXWinMsgEditBlink, 0, 0, 0});
    EXPECT_FALSE(e->IsCaretShown());
}

TEST_F(cTextEdit, HorizontalScrollShowsTheRestOfLongLinesBelowShortOnes)
{
    // The long line is the second one, so the bar's range has to come from the widest line and not
    // from the first.
    cKXWinTextEdit* e = MakeEdit(kPlain | kKXEditHScrollBar | kKXEditFillBackground, 1, 70, 96);
    const uint32_t back = Native(0, 0, 255), mark = Native(0, 255, 0);
    e->SetBackColorNative(static_cast<uint16_t>(back));
    e->SetSelectionColor(static_cast<uint16_t>(mark));
    // A skin of twelve frames 12 pixels high makes the bar that high.
    cBufferPtr skin = MakeTarget(192, 12, 0);
    EXPECT_TRUE(e->SetHScrollSkin(skin.get(), 0));
    Set(e, "ab\n0123456789abcdefghij");
    ASSERT_NE(e->GetHScrollBar(), nullptr);
    EXPECT_EQ(e->GetHScrollBar()->GetWindow()->GetTop(), 96 - 12);
    EXPECT_EQ(e->GetTextAreaHeight(), 96 - 12);
    e->SetSelection(3 + 6, 3 + 9);
    // The position is in pixels: 30 hides five bytes. Bytes 6 to 8 begin at 36 - 30 = 6 and end
    // before 54 - 30 = 24, and the last two checks lie just outside.
    e->GetHScrollBar()->SetPosition(30);
    RunTicks(2);
    // Five bytes of the long line are hidden; bytes 6 to 8 lie 6 pixels into
    // the text area, on the second line (y from 10 + 12).
    EXPECT_EQ(VisiblePixel(10 + 5 + 6, 10 + 13), mark);
    EXPECT_EQ(VisiblePixel(10 + 5 + 23, 10 + 20), mark);
    EXPECT_EQ(VisiblePixel(10 + 5 + 5, 10 + 13), back);
    EXPECT_EQ(VisiblePixel(10 + 5 + 24, 10 + 13), back);
}

TEST_F(cTextEdit, TallLinesDrawATwoPixelCaret)
{
    StartControls();
    const uint32_t back = Native(0, 0, 255), caret = Native(255, 255, 0);
    // The two heights lie on either side of the rule: a line of 23 has a caret one pixel wide, and
    // one of 24 has two.
    for (const int32_t height : {23, 24}) {
        mFace.metrics.height = height - 1;
        auto* font = new cKXScalableFont(0, 12, 0, 0);
        font->AddRef();
        ASSERT_TRUE(font->Init());
        cKXWinTextEdit* e = new cKXWinTextEdit(mMgr, mMgr->GetKeyboardState(), kPlain | kKXEditBlink | kKXEditFillBackground);
        e->SetFont(font);
        // The edit goes on drawing with the font after this Release, so SetFont has to take a
        // reference of its own.
        font->Release();
        ASSERT_TRUE(mOwner->AddChild(e));
        e->SetArea(100, 100, 200, 200);
        ASSERT_EQ(e->GetLineHeight(), static_cast<uint32_t>(height));
        e->SetBackColorNative(static_cast<uint16_t>(back));
        e->SetCaretColor(static_cast<uint16_t>(caret));
        Set(e, "ab");
        e->SetCaretOffset(1);
        mMgr->SetFocus(e);
        e->DoMessage({kKXWinMsgEditBlink, 0, 0, 0});
        RunTicks(2);
        EXPECT_EQ(VisiblePixel(100 + 5 + 6, 110), caret) << height;
        EXPECT_EQ(VisiblePixel(100 + 5 + 7, 110), height < 24 ? back : caret) << height;
        EXPECT_EQ(VisiblePixel(100 + 5 + 8, 110), back) << height;
        // Both rounds use the same place on the screen. The edit is destroyed and a frame run so
        // that the next one does not share it.
        mOwner->DestroyChild(e);
        RunTicks(1);
    }
}

// --- Timers --------------------------------------------------------------------------------

TEST_F(cTextEdit, BlinkTimerPostsFromTheTimerThread)
{
    cKXWinTextEdit* e = MakeEdit(kPlain | kKXEditBlink);
    mMgr->SetFocus(e);
    // The focus is given while blinking is on, then the option is cleared to stop the timer. Both
    // queues are emptied next, so no older message can end the wait below.
    e->ClearOptionBits(kKXEditBlink);
    mMgr->ProcessPostedMessages();
    plat::ClearMessageQueue();
    plat::NoteFrameShown(false);
    // The timer is started within the wait, so the wake that ends it comes from the timer's post.
    const IdleWaitResult r = PeekWhileWaiting([e] { e->SetOptionBits(kKXEditBlink); });
    EXPECT_EQ(r.end, plat::WaitEnd::Wake);
    // Stopped before counting: another tick between the count and the processing would make the
    // parity check wrong.
    e->GetBlinkTimer().Stop();
    const size_t posted = mMgr->GetPostedCount();
    EXPECT_GE(posted, 1u);
    // The timer thread posts but does not touch the caret, so nothing has changed until the
    // messages are processed here.
    ASSERT_FALSE(e->IsCaretShown());
    mMgr->ProcessPostedMessages();
    // Each blink message flips the caret on the main thread.
    EXPECT_EQ(e->IsCaretShown(), posted % 2 == 1);
}

TEST_F(cTextEdit, AutoScrollTimerScrollsADragPastTheBottom)
{
    cKXWinTextEdit* e = MakeEdit();
    Set(e, "1\n2\n3\n4\n5\n6\n7\n8");
    e->DoMessage({kKXWinMsgLeftButtonDown, 5, 2, 0});
    // The pointer below the edit (screen y 10 + 48 + 10).
    plat::PostMessage(mDisplay->GetMainWindow()->GetHandle(), 0x200, plat::kMkLButton, plat::MakePointParam(20, 68));
    RunTicks(1);
    plat::NoteFrameShown(false);
    ASSERT_TRUE(e->GetAutoScrollTimer().IsRunning());
    // Nothing is done during this wait, so what ends it is the auto-scroll timer, with the pointer
    // still below the edit.
    const IdleWaitResult tick = PeekWhileWaiting([] {});
    EXPECT_EQ(tick.end, plat::WaitEnd::Wake);
    mMgr->ProcessPostedMessages();
    EXPECT_EQ(e->GetTopLine(), 1u);
    EXPECT_EQ(e->GetCaretState().line, 4u);
    // Ending the drag stops the auto-scroll timer and lets go of the capture before the fixture is
    // torn down.
    e->DoMessage({kKXWinMsgLeftButtonUp, 5, 2, 0});
}

}  // namespace
}  // namespace travonel_test
