// The style service: its tables, the default colours, native colours and
// the order of its shut-down.
#include "windows/core/win_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "resources/kinds/sprite_image_mgr.h"
#include "tests/windows/sound_fixture.h"
#include "tests/windows/win_display_fixture.h"
#include "windows/core/sound_service.h"

namespace travonel_test {
namespace {

// Counts references without deleting itself at 0, so it can live on the stack and be read after
// the service has let go of it. AddRef and Release both return the new count.
class cCounted : public cKXInterface {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override { return --mRefs; }
    uint32_t mRefs = 0;
};

// A handler that builds one kind of control and counts its Attach and Detach calls. Its count
// starts at 0 and reaching 0 again deletes nothing, so a test can read the counters after the
// service has dropped it.
class cFactory : public cKXControlFactory {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDStyleControlFactory)
            return false;
        *out = static_cast<cKXControlFactory*>(this);
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override { return --mRefs; }
    bool Attach() override
    {
        ++mAttached;
        return mAccept;
    }
    void Detach() override { ++mDetached; }
    bool CreateControl(uint32_t kind, KXIID, void** out) override
    {
        // Declining leaves *out untouched. On a match the handler itself is the answer, uncounted,
        // so the caller compares addresses and has nothing to release.
        if (kind != mKind)
            return false;
        *out = this;
        return true;
    }
    uint32_t mRefs = 0;
    uint32_t mKind = 0;
    bool mAccept = true;
    int mAttached = 0;
    int mDetached = 0;
};

// Answers every interface but the handler's.
class cNotAFactory : public cFactory {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
};

std::array<uint8_t, 3> Rgb(cKXWinStyleInterface& style, uint32_t id)
{
    // The 9s show whether GetColor wrote anything: an id without a colour must come back as 0, 0,
    // 0 and not as 9, 9, 9.
    std::array<uint8_t, 3> c{9, 9, 9};
    style.GetColor(id, &c[0], &c[1], &c[2]);
    return c;
}

TEST(cWinStyleAlone, SoundsAreSilentWithoutTheService)
{
    EXPECT_EQ(KXGetSoundService(), nullptr);
    EXPECT_FALSE(KXPlaySound(5, 0x400));
    EXPECT_FALSE(KXPlayControlSound(5));
}

TEST(cWinStyleAlone, InitWithoutDisplayLeavesColoursEmpty)
{
    cKXWinStyle style;
    EXPECT_EQ(style.GetServiceID(), kKXSIDWinStyle);
    EXPECT_EQ(style.GetPriority(), 0);
    EXPECT_TRUE(style.Init());
    EXPECT_TRUE(style.IsInitialised());
    EXPECT_EQ(style.GetColorCount(), 0u);
    EXPECT_EQ(style.GetColorNative(3), 0u);
    EXPECT_EQ(style.GetSoundParam(), 0x400u);
}

TEST(cWinStyleAlone, SetColorKeepsTheLowBytes)
{
    cKXWinStyle style;
    // 0x1ff & 0xff = 0xff, so red is stored as 255 and does not spill into another channel; the
    // packed value is 255 << 16 | 2 << 8 | 3 = 0xFF0203.
    style.SetColor(5, 0x1ff, 2, 3);
    EXPECT_EQ(Rgb(style, 5), (std::array<uint8_t, 3>{255, 2, 3}));
    EXPECT_EQ(style.GetColorValue(5), 0xFF0203u);
    EXPECT_EQ(Rgb(style, 23), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST(cWinStyleAlone, TablesHoldOneReferenceAndNullRemoves)
{
    cKXWinStyle style;
    cCounted a, b;
    style.SetObject(4, &a);
    EXPECT_EQ(a.mRefs, 1u);
    EXPECT_EQ(style.GetObject(4), &a);
    // Replacing an entry gives the old object's reference back and takes one on the new: a goes
    // from 1 to 0, b from 0 to 1.
    style.SetObject(4, &b);
    EXPECT_EQ(a.mRefs, 0u);
    EXPECT_EQ(b.mRefs, 1u);
    style.SetObject(4, nullptr);
    EXPECT_EQ(b.mRefs, 0u);
    EXPECT_EQ(style.GetObject(4), nullptr);

    style.SetImage(1, &a);
    style.SetValue(0, 77);
    EXPECT_EQ(style.GetValue(0), 77u);
    EXPECT_EQ(style.GetValue(1), 0u);
    EXPECT_EQ(style.GetImage(2), nullptr);
    EXPECT_EQ(style.GetFont(0), nullptr);
    EXPECT_EQ(style.GetItem(0), nullptr);
    style.SetObject(9, &b);
    // Here a sits in the image table and b in the object table, so both counts reach 0 only if
    // Shutdown empties both tables.
    style.Shutdown();
    EXPECT_EQ(a.mRefs, 0u);
    EXPECT_EQ(b.mRefs, 0u);
    EXPECT_EQ(style.GetValue(0), 0u);
    EXPECT_FALSE(style.IsInitialised());
}

TEST(cWinStyleAlone, ControlFactoriesNewestFirst)
{
    cKXWinStyle style;
    cFactory older, newer;
    older.mKind = newer.mKind = 3;
    EXPECT_TRUE(style.AddControlFactory(&older));
    EXPECT_TRUE(style.AddControlFactory(&newer));
    void* out = nullptr;
    EXPECT_TRUE(style.CreateStandardControl(3, kKXIIDUnknown, &out));
    EXPECT_EQ(out, &newer);
    // Added again: once in the list, at the front.
    EXPECT_TRUE(style.AddControlFactory(&older));
    EXPECT_EQ(older.mRefs, 1u);
    // The second add costs the handler one Detach and one more Attach, yet the service still holds
    // a single reference.
    EXPECT_EQ(older.mDetached, 1);
    EXPECT_EQ(older.mAttached, 2);
    EXPECT_TRUE(style.CreateStandardControl(3, kKXIIDUnknown, &out));
    EXPECT_EQ(out, &older);
    // Kind 4 is built by no one once the handlers decline.
    EXPECT_FALSE(style.CreateStandardControl(4, kKXIIDUnknown, &out));
    EXPECT_FALSE(style.AddControlFactory(nullptr));
    cNotAFactory stranger;
    EXPECT_FALSE(style.AddControlFactory(&stranger));
    cFactory shy;
    // A handler whose Attach answers false is refused, and any reference taken on the way is
    // returned, which leaves 0.
    shy.mAccept = false;
    EXPECT_FALSE(style.AddControlFactory(&shy));
    EXPECT_EQ(shy.mRefs, 0u);
    EXPECT_TRUE(style.RemoveControlFactory(&newer));
    EXPECT_FALSE(style.RemoveControlFactory(&newer));
    EXPECT_EQ(newer.mDetached, 1);
    style.Shutdown();
    EXPECT_EQ(older.mRefs, 0u);
    // One Detach came from adding the handler twice, the second from Shutdown.
    EXPECT_EQ(older.mDetached, 2);
    EXPECT_EQ(newer.mRefs, 0u);
}

using cWinStyle = cWinDisplayTest;

TEST_F(cWinStyle, DefaultColourTable)
{
    StartWindows();
    struct cCase {
        uint32_t id;
        std::array<uint8_t, 3> rgb;
    };
    const cCase table[] = {
        {0, {0, 0, 0}},          {3, {0, 0, 0}},          {4, {128, 0, 0}},        {5, {0, 128, 0}},
        {6, {128, 128, 64}},     {7, {0, 0, 128}},        {8, {128, 0, 128}},      {9, {0, 128, 128}},
        {10, {128, 128, 128}},   {11, {192, 192, 192}},   {12, {255, 0, 0}},       {13, {0, 255, 0}},
        {14, {255, 255, 0}},     {15, {0, 0, 255}},       {16, {0, 255, 255}},     {17, {255, 255, 255}},
        {18, {64, 64, 64}},      {19, {64, 64, 64}},      {20, {192, 192, 192}},   {21, {255, 255, 255}},
        {22, {192, 192, 192}},   {23, {0, 0, 0}},         {24, {160, 160, 160}},   {25, {255, 255, 255}},
    };
    for (const cCase& c : table)
        EXPECT_EQ(Rgb(*mStyle, c.id), c.rgb) << c.id;
    // 22 entries for the 24 ids listed: at least two of them have no entry and still read as
    // black. Ids 4 to 25 alone make 22.
    EXPECT_EQ(mStyle->GetColorCount(), 22u);

    cKXWinStyleInterface* found = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(mStyle), kKXIIDWinStyle, &found));
    EXPECT_EQ(found, static_cast<cKXWinStyleInterface*>(mStyle));
    found->Release();
}

TEST_F(cWinStyle, InitOnceAndAgainAfterShutdown)
{
    StartWindows();
    mStyle->SetColor(6, 1, 2, 3);
    // A second Init while running must not reload the defaults, or 1, 2, 3 would turn back into
    // 128, 128, 64. After Shutdown the same call loads them again.
    mStyle->Init();
    EXPECT_EQ(Rgb(*mStyle, 6), (std::array<uint8_t, 3>{1, 2, 3}));
    mStyle->Shutdown();
    EXPECT_EQ(mStyle->GetColorCount(), 0u);
    mStyle->Init();
    EXPECT_EQ(Rgb(*mStyle, 6), (std::array<uint8_t, 3>{128, 128, 64}));
}

TEST_F(cWinStyle, TheSpriteImageManagerKeysSpritesWithColourZero)
{
    StartWindows();
    // Magenta in 5:6:5 is 31 << 11 | 0 << 5 | 31 = 0xF81F, the key expected below. The colour and
    // the key source are both in place before the manager's Init.
    mStyle->SetColor(kKXStyleColorKey, 255, 0, 255);
    // A manager given the running style's key colour, as its registerer
    // gives it.
    cORBCitySpriteImageMgr manager;
    manager.SetKeyColorSource(&KXStyleKeyColor);
    ASSERT_TRUE(manager.Init());
    EXPECT_EQ(manager.GetKeyColor(), 0xF81Fu);
    EXPECT_TRUE(static_cast<cORBCitySpriteImageMgrInterface&>(manager).Shutdown());
}

TEST_F(cWinStyle, NativeColoursGoThroughTheDisplay)
{
    StartWindows();
    EXPECT_EQ(mStyle->GetColorNative(12), 0xF800u);
    // 5:6:5 loses the low bits; they come back as the display converts them.
    mStyle->SetColorNative(30, 0x07E0);
    // 0x07E0 is 63 << 5, full green. The expected channels are asked of the display itself, so the
    // check holds whatever rounding it uses.
    uint8_t r = 0, g = 0, b = 0;
    mDisplay->PixelToRGB(0x07E0, &r, &g, &b);
    EXPECT_EQ(Rgb(*mStyle, 30), (std::array<uint8_t, 3>{r, g, b}));
    EXPECT_EQ(mStyle->GetColorNative(30), 0x07E0u);
}

}  // namespace
}  // namespace travonel_test


namespace travonel_test {
namespace {

TEST_F(cWinStyle, ShutdownGivesSoundIdsBack)
{
    cSoundSystem* sound = new cSoundSystem();
    // The test's own count keeps the service readable until the Release at the end, after Stop.
    sound->AddRef();
    // The earlier hook is copied first because the new one goes on to call it; calling
    // mAddMoreSystems inside the lambda would call the lambda itself. The lambda refers to locals,
    // so they must live through StartWindows.
    auto more = mAddMoreSystems;
    mAddMoreSystems = [&](cTestApp& app) {
        app.AddSystem(sound);
        more(app);
    };
    StartWindows();
    EXPECT_EQ(KXGetSoundService(), static_cast<cKXSoundService*>(sound));
    // Emptying and refilling the style first leaves the two ids set below as the ones the second
    // Shutdown has to return, each with flag 1.
    mStyle->Shutdown();
    mStyle->Init();
    mStyle->SetValue(kKXStyleValueMsgBoxSound, 0x51);
    mStyle->SetValue(kKXStyleValueClickSound, 0x52);
    mStyle->Shutdown();
    std::sort(sound->mReleased.begin(), sound->mReleased.end());
    EXPECT_EQ(sound->mReleased, (std::vector<std::pair<uint32_t, uint32_t>>{{0x51, 1}, {0x52, 1}}));

    // Id 0 is refused before the service is reached: the list of played sounds below holds two
    // entries for four calls. KXPlayControlSound passes the style's parameter, 0x123.
    EXPECT_FALSE(KXPlaySound(0, 0x400));
    EXPECT_TRUE(KXPlaySound(7, 0x400));
    mStyle->SetSoundParam(0x123);
    EXPECT_TRUE(KXPlayControlSound(8));
    EXPECT_FALSE(KXPlayControlSound(0));
    EXPECT_EQ(sound->mPlayed, (std::vector<std::array<uint32_t, 3>>{{7, 0x400, 0}, {8, 0x123, 0}}));
    Stop();
    sound->Release();
}

}  // namespace
}  // namespace travonel_test

#include "graphics/text/font.h"
#include "graphics/text/font_manager.h"

namespace travonel_test {
namespace {

uint32_t Count(cKXFont* font)
{
    // AddRef returns the raised count, so one less is the count before the call; Release restores
    // it.
    const uint32_t n = font->AddRef() - 1;
    font->Release();
    return n;
}

TEST_F(cWinStyle, FontsAreHeldAndGivenBackToTheFontManager)
{
    cKXFontManager* fonts = new cKXFontManager();
    auto more = mAddMoreSystems;
    mAddMoreSystems = [&](cTestApp& app) {
        app.AddSystem(fonts);
        more(app);
    };
    StartWindows();
    ASSERT_EQ(KXGetFontManager(), fonts);
    cKXFont* font = fonts->CreateFont(0, 12, 0, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Count(font), 1u);

    mStyle->SetFont(kKXStyleFontDefault, font);
    mStyle->SetFont(kKXStyleFontButton, font);
    EXPECT_EQ(mStyle->GetFont(kKXStyleFontDefault), font);
    // One count from CreateFont and one for each style slot: 1 + 2 = 3.
    EXPECT_EQ(Count(font), 3u);
    mStyle->SetFont(kKXStyleFontButton, nullptr);
    EXPECT_EQ(mStyle->GetFont(kKXStyleFontButton), nullptr);
    EXPECT_EQ(Count(font), 2u);
    mStyle->Shutdown();
    EXPECT_EQ(mStyle->GetFont(kKXStyleFontDefault), nullptr);
    EXPECT_EQ(Count(font), 1u);
    fonts->ReleaseFont(font);
}

}  // namespace
}  // namespace travonel_test
