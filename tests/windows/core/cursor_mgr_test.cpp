// Cursors and the cursor manager: the table, the current cursor and the
// stack, the scoped wait cursor under a running window manager, and file
// cursors with their hot-spot trailer in software mode.
#include "windows/core/cursor_mgr.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/files/byte_order.h"
#include "platform/host/window.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/win_display_fixture.h"

namespace travonel_test {
namespace {

// A cursor that says when it is destroyed and counts its Apply calls.
class cTracedCursor : public cKXCursorW95 {
public:
    // The flag belongs to the test, not to the cursor, so it can still be read once the last
    // Release has deleted the object. The bool must outlive the cursor.
    explicit cTracedCursor(bool* destroyed) : mDestroyed(destroyed) {}
    ~cTracedCursor() override { *mDestroyed = true; }
    // Counts and succeeds without calling the base, so applying a traced cursor leaves the host's
    // shape as it was. mApplied may be read only while the cursor is alive.
    bool Apply() override
    {
        ++mApplied;
        return true;
    }
    int mApplied = 0;

private:
    bool* mDestroyed;
};

// Asks the host which cursor it shows, not the manager which one it believes is current, so a test
// can check both sides.
uint32_t ShownShape()
{
    return plat::GetCursorShape(plat::GetCursor());
}

// No framework: standard cursors show through the host's cursor.
class CursorMgr : public testing::Test {
protected:
    // The host's windows and cursor are shared by the whole process, so they are reset before and
    // after each test to keep one test's shape out of the next.
    void SetUp() override
    {
        plat::ResetWindows();
        mMgr = new cKXCursorMgr();
        mMgr->AddRef();
        ASSERT_TRUE(mMgr->CreateDefaults());
    }
    void TearDown() override
    {
        mMgr->Release();
        plat::ResetWindows();
    }
    cKXCursorMgr* mMgr = nullptr;
};

TEST_F(CursorMgr, DefaultsAreArrowWaitAndIBeamWithTheArrowShown)
{
    for (uint32_t id : {kKXCursorArrow, kKXCursorWait, kKXCursorIBeam})
        EXPECT_NE(mMgr->GetCursor(id), nullptr) << id;
    // Ids without an entry give null rather than a default cursor.
    EXPECT_EQ(mMgr->GetCursor(1), nullptr);
    EXPECT_EQ(mMgr->GetCurrentCursor(), mMgr->GetCursor(kKXCursorArrow));
    // The current cursor is held apart from the stack: the arrow is current, yet the depth is 0.
    EXPECT_EQ(mMgr->GetStackDepth(), 0u);
    EXPECT_EQ(ShownShape(), plat::kCursorShapeArrow);
}

// A push saves the current cursor and then makes the new one current. After wait and I-beam the
// stack holds arrow and wait, hence depth 2, and each pop brings back the one saved last.
TEST_F(CursorMgr, PushesNestAndPopInReverse)
{
    ASSERT_TRUE(mMgr->PushCursor(kKXCursorWait));
    EXPECT_EQ(ShownShape(), plat::kCursorShapeWait);
    ASSERT_TRUE(mMgr->PushCursor(kKXCursorIBeam));
    EXPECT_EQ(ShownShape(), plat::kCursorShapeIBeam);
    EXPECT_EQ(mMgr->GetStackDepth(), 2u);
    EXPECT_TRUE(mMgr->PopCursor());
    EXPECT_EQ(mMgr->GetCurrentCursor(), mMgr->GetCursor(kKXCursorWait));
    EXPECT_TRUE(mMgr->PopCursor());
    EXPECT_EQ(mMgr->GetCurrentCursor(), mMgr->GetCursor(kKXCursorArrow));
    EXPECT_EQ(ShownShape(), plat::kCursorShapeArrow);
    // With nothing saved a pop reports false, so a caller can tell that its pushes and pops do not
    // balance.
    EXPECT_FALSE(mMgr->PopCursor());
}

TEST_F(CursorMgr, UnknownIdsChangeNothing)
{
    cKXCursor* arrow = mMgr->GetCurrentCursor();
    // A push that fails saves nothing, so it must not be matched by a pop: that pop would take the
    // entry of an earlier push.
    EXPECT_FALSE(mMgr->PushCursor(99));
    EXPECT_FALSE(mMgr->SetCurrentByID(99));
    EXPECT_FALSE(mMgr->RemoveCursor(99));
    EXPECT_EQ(mMgr->GetCurrentCursor(), arrow);
    EXPECT_EQ(mMgr->GetStackDepth(), 0u);
    // The table's reference and the current one.
    EXPECT_EQ(static_cast<cKXCursorW95*>(arrow)->GetRefCount(), 2u);
}

// The test holds plain pointers without references of its own. The table's reference is the only
// one, so losing the entry destroys the cursor, and the flags, not the pointers, must be read
// afterwards.
TEST_F(CursorMgr, AddingReplacesReleasesAndNullRemoves)
{
    bool firstGone = false, secondGone = false;
    auto* first = new cTracedCursor(&firstGone);
    auto* second = new cTracedCursor(&secondGone);
    EXPECT_TRUE(mMgr->AddCursor(first, 5));
    // Adding the cursor that already has this id must not drop its last reference on the way. The
    // count of 1 also shows that no second reference stays behind.
    EXPECT_TRUE(mMgr->AddCursor(first, 5));  // the same again keeps it
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(first->GetRefCount(), 1u);
    EXPECT_TRUE(mMgr->AddCursor(second, 5));
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(mMgr->GetCursor(5), second);
    // Null is a request to empty the entry and counts as success, unlike RemoveCursor with an
    // unknown id, which reports false.
    EXPECT_TRUE(mMgr->AddCursor(nullptr, 5));
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(mMgr->GetCursor(5), nullptr);
}

// The table and the current slot hold separate references. Removing id 15 gives up the table's,
// and the cursor lives on until another one becomes current.
TEST_F(CursorMgr, RemovingTheCurrentIdKeepsItCurrent)
{
    bool gone = false;
    auto* cursor = new cTracedCursor(&gone);
    mMgr->AddCursor(cursor, 15);
    ASSERT_TRUE(mMgr->SetCurrentByID(15));
    EXPECT_EQ(cursor->mApplied, 1);
    EXPECT_TRUE(mMgr->RemoveCursor(15));
    EXPECT_FALSE(gone);
    EXPECT_EQ(mMgr->GetCurrentCursor(), cursor);
    EXPECT_TRUE(mMgr->SetCurrentByID(kKXCursorArrow));
    EXPECT_TRUE(gone);
}

// Clear empties the table and the current slot but leaves the saved cursors alone. Here the
// stack's reference keeps the traced cursor alive, although its id can no longer be looked up.
TEST_F(CursorMgr, ClearLeavesTheStackToPop)
{
    bool gone = false;
    auto* cursor = new cTracedCursor(&gone);
    mMgr->AddCursor(cursor, 15);
    mMgr->SetCurrentByID(15);
    ASSERT_TRUE(mMgr->PushCursor(kKXCursorWait));
    EXPECT_TRUE(mMgr->Clear());
    EXPECT_EQ(mMgr->GetCurrentCursor(), nullptr);
    EXPECT_EQ(mMgr->GetCursor(kKXCursorWait), nullptr);
    EXPECT_FALSE(gone);
    EXPECT_TRUE(mMgr->PopCursor());
    EXPECT_EQ(mMgr->GetCurrentCursor(), cursor);
    // Applied once by SetCurrentByID and once more by the pop.
    EXPECT_EQ(cursor->mApplied, 2);
    // The pop moved the cursor from the stack to the current slot, so this second Clear gives up
    // the last reference.
    mMgr->Clear();
    EXPECT_TRUE(gone);
}

TEST_F(CursorMgr, DestroyingWithPushedCursorsReleasesThem)
{
    bool gone = false;
    auto* cursor = new cTracedCursor(&gone);
    mMgr->AddCursor(cursor, 15);
    mMgr->SetCurrentByID(15);
    ASSERT_TRUE(mMgr->PushCursor(kKXCursorWait));
    // After this the stack holds the only reference, so the cursor's end below can come only from
    // the manager releasing its saved cursors.
    mMgr->RemoveCursor(15);
    EXPECT_FALSE(gone);
    mMgr->Release();
    // A fresh manager takes the place of the destroyed one, because TearDown releases whatever
    // mMgr points to.
    mMgr = new cKXCursorMgr();
    mMgr->AddRef();
    EXPECT_TRUE(gone);
}

TEST_F(CursorMgr, InterfacesAnswerTheirOwnIdsOnly)
{
    cKXCursor* arrow = mMgr->GetCursor(kKXCursorArrow);
    auto* w95 = static_cast<cKXCursorW95*>(arrow);
    // Id 1 is answered by both objects, the next two by one object each, and 0x12 by neither.
    for (uint32_t iid : {1u, 0x834C471Eu, 0xA34C498Au, 0x12u}) {
        SCOPED_TRACE(iid);
        const bool cursorTakes = iid == 1 || iid == 0x834C471E;
        const bool mgrTakes = iid == 1 || iid == 0xA34C498A;
        void* out = reinterpret_cast<void*>(1);
        const uint32_t before = w95->GetRefCount();
        EXPECT_EQ(arrow->QueryInterface(KXIID{iid}, &out), cursorTakes);
        // A refused query overwrites the marker with null. The accelerator table differs here: it
        // leaves the pointer as it was.
        EXPECT_EQ(out, cursorTakes ? static_cast<void*>(arrow) : nullptr);
        if (cursorTakes)
            arrow->Release();
        EXPECT_EQ(w95->GetRefCount(), before);
        out = reinterpret_cast<void*>(1);
        EXPECT_EQ(mMgr->QueryInterface(KXIID{iid}, &out), mgrTakes);
        EXPECT_EQ(out, mgrTakes ? static_cast<void*>(mMgr) : nullptr);
        if (mgrTakes) {
            // One reference is the fixture's and one comes from the query, which is why each
            // successful query needs its own Release.
            EXPECT_EQ(mMgr->GetRefCount(), 2u);
            mMgr->Release();
        }
    }
    // A null result pointer is refused even for an id the manager supports.
    EXPECT_FALSE(mMgr->QueryInterface(kKXIIDCursorMgr, nullptr));
}

TEST_F(CursorMgr, StandardCursorsLoadNoFileAndKeepTheirHotSpot)
{
    // Id 3 has no standard cursor behind it, so the object exists but has no handle, and Apply
    // reports the failure.
    cKXSystemCursorW95 none(3);
    EXPECT_EQ(none.GetHandle(), 0u);
    EXPECT_FALSE(none.Apply());  // neither a handle nor a display
    cKXSystemCursorW95 wait(14);
    EXPECT_EQ(plat::GetCursorShape(wait.GetHandle()), plat::kCursorShapeWait);
    EXPECT_FALSE(wait.Load(cWQString("x.cur")));
    // A standard cursor has no hot spot to report and leaves both variables alone, so callers must
    // set them beforehand.
    int32_t x = 7, y = 8;
    wait.GetHotSpot(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

// A running window manager on the memory display.
class CursorWin : public cWinDisplayTest {
protected:
    // In this fixture mMgr is the window manager, and the cursor manager is reached through it.
    cKXCursorMgr* Cursors() { return mMgr->GetCursorManager(); }
    // A ".bmp" with its file-size field and, when asked, a hot-spot trailer.
    std::string Bitmap(bool trailer, int32_t x, int32_t y, const char* magic = "BM")
    {
        std::string bytes(54, '\0');
        bytes[0] = magic[0];
        bytes[1] = magic[1];
        // The size field says 54 and does not count the trailer, which therefore starts at offset
        // 54, just past the stated end of the bitmap.
        KXStoreLE32(reinterpret_cast<uint8_t*>(bytes.data()) + 2, 54);
        if (trailer) {
            // Two little-endian 32-bit values, x first. A negative coordinate is stored as its
            // two's complement, so -1 becomes 0xFFFFFFFF.
            uint8_t spot[8];
            KXStoreLE32(spot, static_cast<uint32_t>(x));
            KXStoreLE32(spot + 4, static_cast<uint32_t>(y));
            bytes.append(reinterpret_cast<const char*>(spot), 8);
        }
        return bytes;
    }
    cTestTempFolder mFolder;
};

TEST_F(CursorWin, ScopedGuardsNestAndRestore)
{
    StartWindows();
    ASSERT_NE(Cursors(), nullptr);
    cKXCursor* arrow = Cursors()->GetCursor(kKXCursorArrow);
    {
        // Without an argument the guard pushes the wait cursor, as the check after the inner scope
        // confirms.
        cKXScopedCursor outer;
        EXPECT_TRUE(outer.IsPushed());
        {
            cKXScopedCursor inner(kKXCursorWait);
            // The outer guard saved the arrow and the inner one saved the wait cursor. Ending the
            // inner guard therefore leaves the wait cursor in place, not the arrow.
            EXPECT_EQ(Cursors()->GetStackDepth(), 2u);
            EXPECT_EQ(Cursors()->GetCurrentCursor(), Cursors()->GetCursor(kKXCursorWait));
        }
        EXPECT_EQ(Cursors()->GetCurrentCursor(), Cursors()->GetCursor(kKXCursorWait));
    }
    EXPECT_EQ(Cursors()->GetCurrentCursor(), arrow);
    EXPECT_EQ(Cursors()->GetStackDepth(), 0u);
    {
        // An unknown id leaves the guard unpushed, and its end leaves the arrow current.
        cKXScopedCursor unknown(77);
        EXPECT_FALSE(unknown.IsPushed());
        EXPECT_EQ(Cursors()->GetCurrentCursor(), arrow);
    }
    EXPECT_EQ(Cursors()->GetCurrentCursor(), arrow);
}

TEST_F(CursorWin, AGuardThatEndsShowsTheCursorAWindowShowedBeforeIt)
{
    StartWindows();
    bool gone = false;
    auto* own = new cTracedCursor(&gone);
    Cursors()->AddCursor(own, 15);
    // The arrow the manager made current at the start is not the one shown
    // once a window shows a cursor of its own.
    cFillWin* window = AddFill(1, {0, 0, 10, 10}, 0);
    // With true as the second argument the cursor is applied at once and becomes the manager's
    // current one. That is what lets the guard below save it instead of the arrow.
    window->SetCursor(own, true);
    EXPECT_EQ(own->mApplied, 1);
    EXPECT_EQ(Cursors()->GetCurrentCursor(), own);
    {
        cKXScopedCursor wait(kKXCursorWait);
        EXPECT_EQ(Cursors()->GetCurrentCursor(), Cursors()->GetCursor(kKXCursorWait));
    }
    EXPECT_EQ(Cursors()->GetCurrentCursor(), own);
    // The second call comes from the guard's end, which applies the restored cursor again and does
    // not merely record it.
    EXPECT_EQ(own->mApplied, 2);
    // A window without a cursor of its own shows cursor 0.
    cFillWin* plain = AddFill(2, {20, 0, 30, 10}, 0);
    plain->ApplyCursor();
    EXPECT_EQ(Cursors()->GetCurrentCursor(), Cursors()->GetCursor(kKXCursorArrow));
}

// Uses no fixture, so there is no window manager to ask. Both the constructor and the destructor
// of the guard have to cope with that.
TEST(CursorGuard, DoesNothingWithoutAWindowManager)
{
    cKXScopedCursor guard;
    EXPECT_FALSE(guard.IsPushed());
}

TEST_F(CursorWin, SoftwareFileCursorsReadTheBitmapAndItsHotSpot)
{
    // The option selects software mode, in which the display draws the cursor from a picture. The
    // cases depend on it, so the test stops here if it is not in force.
    ASSERT_TRUE(Start("-cursor:bmp"));
    ASSERT_FALSE(mDisplay->UseSystemCursor());
    struct Case {
        const char* name;
        std::string bytes;
        int32_t x, y;
    };
    // The hot spot is judged per axis. Bits from 16 up are dropped, so 0x10004 gives 4, and a
    // value beyond the 32-pixel picture gives 0, so 40 becomes 0 while the 5 beside it stays. The
    // value 31 is still accepted. Without a trailer or the "BM" mark both axes are 0.
    const Case cases[] = {
        {"hand cursor", Bitmap(true, 3, 5), 3, 5},
        {"wide", Bitmap(true, 40, 5), 0, 5},
        {"negative", Bitmap(true, -1, 31), 0, 31},
        {"low bits", Bitmap(true, 0x10004, 0x20006), 4, 6},
        {"no trailer", Bitmap(false, 0, 0), 0, 0},
        {"not bm", Bitmap(true, 3, 5, "XM"), 0, 0},
    };
    mFolder.MakeFolder("res/ui/shared/cursors");
    // Each case gets an id of its own, so no case can pass on the cursor left by the one before.
    uint32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.Write(std::string("res/ui/shared/cursors/") + c.name + ".bmp", c.bytes);
        // The file on disk ends in ".bmp" while the path asked for ends in ".cur". Software mode
        // swaps the extension, and the name check below expects the swapped path.
        const std::string path = mFolder.Windows(std::string("res\\ui\\shared\\cursors\\") + c.name + ".cur");
        ASSERT_TRUE(Cursors()->AddCursorFile(cWQString(path), id));
        auto* cursor = static_cast<cKXCursorW95*>(Cursors()->GetCursor(id));
        ASSERT_NE(cursor, nullptr);
        EXPECT_FALSE(cursor->IsSystemMode());
        EXPECT_EQ(cursor->GetName().Std(), path.substr(0, path.size() - 3) + "bmp");
        ASSERT_NE(cursor->GetImage(), nullptr);
        // The marker lies outside the expected results, so a call that failed to write an axis
        // would be noticed.
        int32_t x = -9, y = -9;
        cursor->GetHotSpot(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        ASSERT_TRUE(Cursors()->SetCurrentByID(id));
        EXPECT_EQ(mDisplay->GetCursorImage(), cursor->GetImage());
        ++id;
    }
    // A missing file still gives the empty 32 by 32 picture.
    ASSERT_TRUE(Cursors()->AddCursorFile(cWQString(mFolder.Windows("gone.cur")), 40));
    auto* missing = static_cast<cKXCursorW95*>(Cursors()->GetCursor(40));
    ASSERT_NE(missing->GetImage(), nullptr);
    EXPECT_EQ(missing->GetImage()->GetWidth(), 32u);
    EXPECT_EQ(missing->GetImage()->GetHeight(), 32u);
    // A standard cursor in software mode hands the display no picture.
    ASSERT_TRUE(Cursors()->SetCurrentByID(kKXCursorArrow));
    EXPECT_EQ(mDisplay->GetCursorImage(), nullptr);
}

TEST_F(CursorWin, SystemFileCursorsNeedACursorFile)
{
    StartWindows();
    if (!mDisplay->UseSystemCursor())
        GTEST_SKIP() << "the memory display draws its own cursor";
    // The length 6 must be given because the literal contains zero bytes and would otherwise end
    // at the first. The bytes are a cursor file's header, type 2 with one entry, and the 16 zeros
    // fill that entry.
    mFolder.Write("good.cur", std::string("\0\0\2\0\1\0", 6) + std::string(16, '\0'));
    mFolder.Write("bad.cur", "BM");
    cKXCursorW95 good{cWQString(mFolder.Windows("good.cur"))};
    EXPECT_TRUE(good.IsSystemMode());
    EXPECT_NE(good.GetHandle(), 0u);
    EXPECT_TRUE(good.Apply());
    EXPECT_EQ(ShownShape(), plat::kCursorShapeFile);
    cKXCursorW95 bad;
    // In system mode a file that cannot be loaded leaves the cursor without a picture, whereas
    // software mode supplies an empty one.
    EXPECT_FALSE(bad.Load(cWQString(mFolder.Windows("bad.cur"))));
    EXPECT_EQ(bad.GetImage(), nullptr);
    // Nothing to show: the display gets no picture.
    EXPECT_FALSE(bad.Apply());
    EXPECT_EQ(mDisplay->GetCursorImage(), nullptr);
}

}  // namespace
}  // namespace travonel_test
