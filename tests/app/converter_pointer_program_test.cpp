// The pointer over the converter program on the sample installation, with
// real X input on a virtual X server: the X server's cursor is the
// program's own cursor file picture (the arrow over the dialog, the I-beam
// over the name field, the wait cursor while a conversion runs, the arrow
// again as soon as it ends, and with the software cursor the arrow drawn
// into the picture under the success box), and a click on a window made
// bigger than its picture lands on what it shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/converter_x_input.h"
#include "tools/sample/buildings.h"
#include "tools/sample/cursors.h"

#ifdef TRAVONEL_HAVE_XFIXES
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#endif

namespace {

using namespace travonel_test;

bool SameCursor(const plat::CursorPicture& shown, const plat::CursorPicture& drawn)
{
    return shown.width == drawn.width && shown.height == drawn.height && shown.hotX == drawn.hotX &&
           shown.hotY == drawn.hotY && shown.pixels == drawn.pixels;
}

std::string Describe(const plat::CursorPicture& c)
{
    int opaque = 0;
    for (uint32_t p : c.pixels)
        opaque += (p >> 24) != 0;
    return std::to_string(c.width) + " x " + std::to_string(c.height) + ", hot spot " + std::to_string(c.hotX) +
           "," + std::to_string(c.hotY) + ", " + std::to_string(opaque) + " pixels shown";
}

// A connection of the test's own to the server, reading its cursor.
class cCursorReader {
public:
    explicit cCursorReader(const std::string& display)
    {
#ifdef TRAVONEL_HAVE_XFIXES
        mDisplay = XOpenDisplay(display.c_str());
        int event = 0, error = 0, major = 2, minor = 0;
        if (mDisplay != nullptr &&
            (!XFixesQueryExtension(mDisplay, &event, &error) || !XFixesQueryVersion(mDisplay, &major, &minor))) {
            XCloseDisplay(mDisplay);
            mDisplay = nullptr;
        }
#else
        (void)display;
#endif
    }
    ~cCursorReader()
    {
#ifdef TRAVONEL_HAVE_XFIXES
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
#endif
    }
    cCursorReader(const cCursorReader&) = delete;
    cCursorReader& operator=(const cCursorReader&) = delete;

    bool Ok() const { return mDisplay != nullptr; }

    bool Read(plat::CursorPicture* out)
    {
#ifdef TRAVONEL_HAVE_XFIXES
        XFixesCursorImage* image = XFixesGetCursorImage(mDisplay);
        if (image == nullptr)
            return false;
        out->width = image->width;
        out->height = image->height;
        out->hotX = image->xhot;
        out->hotY = image->yhot;
        out->pixels.assign(image->pixels, image->pixels + size_t(image->width) * image->height);
        XFree(image);
        return true;
#else
        (void)out;
        return false;
#endif
    }

    // Reads until the cursor is the drawn one, for at most the time; the
    // last one read and whether it was.
    bool WaitFor(const plat::CursorPicture& drawn, std::chrono::milliseconds within, plat::CursorPicture* last)
    {
        const auto end = Clock::now() + within;
        for (;;) {
            const bool read = Read(last);
            if (read && SameCursor(*last, drawn))
                return true;
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
    }

private:
#ifdef TRAVONEL_HAVE_XFIXES
    Display* mDisplay = nullptr;
#else
    void* mDisplay = nullptr;
#endif
};

class ConverterPointer : public cConverterXInput {
protected:
    void SetUp() override
    {
#ifndef TRAVONEL_HAVE_XFIXES
        GTEST_SKIP() << "built without the X server's cursor reading (libXfixes)";
#else
        cConverterXInput::SetUp();
#endif
    }
    plat::CursorPicture Drawn(const char* stem)
    {
        plat::CursorPicture picture;
        EXPECT_TRUE(sample::DrawSampleCursor(stem, &picture)) << stem;
        return picture;
    }
};

TEST_F(ConverterPointer, FileCursorsShowTheirOwnPicturesOverTheWindow)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    cCursorReader cursor(mX->Display());
    ASSERT_TRUE(cursor.Ok()) << "no XFixes on the server";
    plat::CursorPicture shown;
    struct Case {
        const char* where;
        int x, y;
        const char* stem;
    };
    const Case cases[] = {
        {"over the dialog's background", 300, 110, "arrow"},
        {"over the name field", kNameFieldEndX - 60, kNameFieldY, "text edit cursor"},
        {"over the building list", 520, kListTop + 20, "arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(mX->Xdo("mousemove " + std::to_string(c.x) + " " + std::to_string(c.y)));
        EXPECT_TRUE(cursor.WaitFor(Drawn(c.stem), 10s, &shown)) << "shown: " << Describe(shown);
    }
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

TEST_F(ConverterPointer, TheWaitCursorShowsWhileAConversionRuns)
{
    // The dense building lists first and is selected at the start.
    std::string error;
    ASSERT_TRUE(WriteDenseSampleBuilding(std::filesystem::path(mLayout.buildingsFolder).parent_path().string(), &error))
        << error;
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    cCursorReader cursor(mX->Display());
    ASSERT_TRUE(cursor.Ok()) << "no XFixes on the server";
    const plat::CursorPicture wait = Drawn("wait cursor");
    const plat::CursorPicture arrow = Drawn("arrow");

    TypeLandmarkName("Dense");
    ASSERT_TRUE(mX->Click(kSaveX, kSaveY));
    const auto confirm = WaitForBox(2);
    ASSERT_EQ(confirm.size(), 2u) << "no confirmation";
    plat::CursorPicture shown;
    ASSERT_TRUE(cursor.WaitFor(arrow, 10s, &shown)) << "before the conversion: " << Describe(shown);
    // OK, the pointer staying over the window. The cursor is read on a
    // thread of its own from before the click: the conversion may be over
    // within a few tens of milliseconds.
    bool sawWait = false, backToArrow = false;
    Clock::time_point waitSeen, arrowSeen;
    std::thread watcher([&] {
        plat::CursorPicture now;
        for (const auto end = Clock::now() + 60s; !backToArrow && Clock::now() < end;) {
            if (cursor.Read(&now)) {
                shown = now;
                if (!sawWait && SameCursor(now, wait)) {
                    sawWait = true;
                    waitSeen = Clock::now();
                } else if (sawWait && SameCursor(now, arrow)) {
                    backToArrow = true;
                    arrowSeen = Clock::now();
                }
            }
            std::this_thread::sleep_for(500us);
        }
    });
    const bool clicked = mX->Click(confirm[0].first, confirm[0].second);
    watcher.join();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(sawWait) << "during the conversion: " << Describe(shown);
    EXPECT_TRUE(backToArrow) << "after the conversion: " << Describe(shown);
    if (sawWait && backToArrow)
        std::printf("wait cursor shown for %lld ms\n", cXSession::Ms(arrowSeen - waitSeen));
    ASSERT_TRUE(mX->Xdo(kPointerAside));
    const auto success = WaitForBox(2, {}, nullptr, 30s);
    ASSERT_EQ(success.size(), 2u) << "no success question\n" << Log();
    EXPECT_TRUE(std::filesystem::exists(Plugin("Dense/Dense.DAT")));
    ASSERT_TRUE(mX->Click(success[1].first, success[1].second));  // No
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

// The pixels of the arrow, its hot spot at the point, that the frame does
// not show: 0 when the software cursor is drawn there.
int ArrowPixelsMissing(const cXwdPicture& frame, const plat::CursorPicture& arrow, int x, int y)
{
    int missing = 0;
    for (uint32_t row = 0; row < arrow.height; ++row)
        for (uint32_t column = 0; column < arrow.width; ++column) {
            const uint32_t p = arrow.pixels[row * arrow.width + column];
            if ((p >> 24) == 0)
                continue;
            const cRgb colour{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
            missing += !frame.Near(x - arrow.hotX + int(column), y - arrow.hotY + int(row), colour);
        }
    return missing;
}

TEST_F(ConverterPointer, TheArrowShowsAtOnceWhenAConversionEnds)
{
    std::string error;
    ASSERT_TRUE(WriteDenseSampleBuilding(std::filesystem::path(mLayout.buildingsFolder).parent_path().string(), &error))
        << error;
    const plat::CursorPicture arrow = Drawn("arrow");
    // The system cursor is read from the server, the software one from the
    // window's picture at the pointer. The confirmation is answered with a
    // click on OK, or with Enter while the pointer rests on the box; the
    // pointer does not move again until the success box has been read.
    struct Case {
        const char* what;
        bool software;
        bool clicked;
        const char* landmark;
    };
    const Case cases[] = {
        {"the system cursor, OK clicked", false, true, "Clicked"},
        {"the system cursor, Enter pressed", false, false, "Entered"},
        {"the software cursor, OK clicked", true, true, "DrawnClicked"},
        {"the software cursor, Enter pressed", true, false, "DrawnEntered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartWithoutNotice(c.software ? std::vector<std::string>{"-cursor:bmp"}
                                                  : std::vector<std::string>{}))
            << Log();
        cCursorReader cursor(mX->Display());
        ASSERT_TRUE(cursor.Ok()) << "no XFixes on the server";
        TypeLandmarkName(c.landmark);
        ASSERT_TRUE(mX->Click(kSaveX, kSaveY));
        const auto confirm = WaitForBox(2);
        ASSERT_EQ(confirm.size(), 2u) << "no confirmation";
        // Over the box, where the success box shows too.
        int x = 400, y = 300;
        if (c.clicked) {
            x = confirm[0].first;
            y = confirm[0].second;
            ASSERT_TRUE(mX->Click(x, y));
        } else {
            ASSERT_TRUE(mX->Xdo("mousemove 400 300 key Return"));
        }
        // The key file is written last: any box from now on is the success
        // box, whose buttons a drawn cursor may cross.
        const std::string keyFile = Plugin(std::string(c.landmark) + "/" + c.landmark + ".PIN");
        for (const auto end = Clock::now() + 30s; !std::filesystem::exists(keyFile) && Clock::now() < end;)
            std::this_thread::sleep_for(5ms);
        cXwdPicture frame;
        ASSERT_TRUE(mX->WaitForShot([](const cXwdPicture& p) { return !BoxButtons(p).empty(); }, 30s, &frame))
            << "no success question\n" << Log();
        if (c.software) {
            EXPECT_EQ(ArrowPixelsMissing(frame, arrow, x, y), 0) << "the arrow is not drawn at the pointer";
        } else {
            plat::CursorPicture shown;
            EXPECT_TRUE(cursor.Read(&shown) && SameCursor(shown, arrow)) << "shown: " << Describe(shown);
        }
        ASSERT_TRUE(mX->Xdo("key Escape"));  // No
        EXPECT_EQ(ExitStatus(), 0) << Log();
    }
}

// On a screen of room for the window at twice its size.
class ConverterPointerScaled : public ConverterPointer {
protected:
    ConverterPointerScaled() { mScreen = "1600x1200x24"; }
};

// Where the 800 x 600 picture shows in a window of the size: the largest
// rectangle of its shape, centred (black bands beside it).
struct ShownPicture {
    int left, top, width, height;
    int X(int x) const { return left + (2 * x + 1) * width / 1600; }
    int Y(int y) const { return top + (2 * y + 1) * height / 1200; }
};
ShownPicture ShownIn(int width, int height)
{
    if (width * 3 > height * 4)
        return {(width - height * 4 / 3) / 2, 0, height * 4 / 3, height};
    return {0, (height - width * 3 / 4) / 2, width, width * 3 / 4};
}

TEST_F(ConverterPointerScaled, AClickOnAWindowMadeBiggerLandsOnWhatItShows)
{
    ASSERT_TRUE(StartWithoutNotice()) << Log();
    cXwdPicture shot = mX->Shot();
    const int first = ListSelection(shot);
    const int row = HighlightHeight(shot, 640, first);
    ASSERT_GE(first, kListTop);
    ASSERT_GT(row, 8);

    // Without a window manager the window takes the size it is given and
    // the picture is scaled to it; each case clicks another row.
    struct Case {
        const char* what;
        int width, height;
        int row;  // from 0
    };
    const Case cases[] = {
        {"twice the size", 1600, 1200, 2},
        {"wider: bands left and right", 1600, 900, 1},
        {"taller: bands above and below", 1000, 1200, 3},
    };
    int selected = first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ShownPicture shown = ShownIn(c.width, c.height);
        // The top of the highlight in the scaled picture, within a pixel.
        const auto selection = [&](const cXwdPicture& p) {
            return HighlightTop(p, shown.X(640), shown.Y(kListTop), shown.Y(kListBottom));
        };
        const auto at = [&](const cXwdPicture& p, int top) {
            const int y = selection(p);
            return y >= 0 && y >= shown.Y(top) - 1 && y <= shown.Y(top) + 1;
        };
        const std::string resize = "search --sync --pid " + std::to_string(mProgram) + " --name . windowsize %@ " +
                                   std::to_string(c.width) + " " + std::to_string(c.height);
        ASSERT_TRUE(Follows("the window resized", resize, [&](const cXwdPicture& p) { return at(p, selected); },
                            &shot))
            << "selection at " << selection(shot);
        const auto preview = [&](const cXwdPicture& p) {
            return p.Area(shown.X(216), shown.Y(172), shown.X(414), shown.Y(369));
        };
        const std::vector<uint8_t> before = preview(shot);
        const int top = first + c.row * row;
        ASSERT_TRUE(Follows("a click on a row of the scaled list",
                            "mousemove " + std::to_string(shown.X(520)) + " " + std::to_string(shown.Y(top + row / 2)) +
                                " click 1",
                            [&](const cXwdPicture& p) { return at(p, top) && preview(p) != before; }, &shot))
            << "selection at " << selection(shot) << ", the row at " << shown.Y(top);
        selected = top;
    }
    ASSERT_TRUE(mX->Xdo("key Escape"));
    EXPECT_EQ(ExitStatus(), 0) << Log();
}

}  // namespace
