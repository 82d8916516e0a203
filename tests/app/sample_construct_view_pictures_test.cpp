// The sample installation's pictures of the construct view (the guide
// planes' handles and the plot under the building) in a construct view on
// the memory display, on the sample buildings of every lot size: the plot
// lies round the building's footprint at the home zoom, and a press on any
// pixel of a handle takes that handle without moving its plane.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "building/model/block_model.h"
#include "building/files/building_file.h"
#include "building/render/colour_settings.h"
#include "building/construct_view/construct_view.h"
#include "building/model/image_library.h"
#include "foundation/runtime/message.h"
#include "tests/support/temp_folder.h"
#include "tests/windows/win_display_fixture.h"
#include "tools/sample/buildings.h"
#include "tools/sample/interface_files.h"
#include "windows/core/win.h"

namespace travonel_test {
namespace {

constexpr uint32_t kViewImages = 0xC41602B3;
constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kLeftButton = 0x10;

struct Rgb8 {
    int r, g, b;
};

class SampleViewPictureTest : public cWinDisplayTest {
protected:
    void SetUp() override
    {
        cWinDisplayTest::SetUp();
        ResetColourSettingsToInitial();
        std::string error;
        ASSERT_TRUE(WriteSampleBuildings(mBuildings.Host(), &error)) << error;
        StartWindows();
        mLibrary = std::make_unique<cImageLibrary>(KXGetDisplaySystem());
        mView = new cConstructView(mMgr, mMgr->GetKeyboardState());
        mView->AddRef();
        mView->SetAreaRect({0, 0, 598, 600});  // where the editor has it
        ASSERT_TRUE(mRoot->AddChild(mView));
        // The pictures as the view's start-up loads them: 16 bits, keyed.
        const int32_t handles[4] = {0xC6, 0xC7, 0xC5, 0xC4};
        for (int32_t n = 0; n < 4; ++n)
            mView->SetHandleImage(n, Picture(handles[n], &mHandles[n]));
        for (int32_t c = 1; c <= 5; ++c)
            mView->SetPlotImage(c, Picture(c == 1 ? 0xC1 : c == 2 ? 0xC2 : 0xC3, nullptr));
        for (cKXBuffer* b : mBuffers)
            b->Release();
    }
    void TearDown() override
    {
        if (mView != nullptr) {
            mRoot->RemoveChild(mView);
            mView->Shutdown();
            mView->Release();
        }
        if (mModel != nullptr)
            mModel->Release();
        cWinDisplayTest::TearDown();
    }

    struct Pixels {
        int32_t width = 0, height = 0;
        std::vector<uint32_t> rgb;
    };
    // A sample picture in a buffer of the display (the test's reference
    // lives until SetUp ends), its pixels in out.
    cKXBuffer* Picture(uint32_t instance, Pixels* out)
    {
        Pixels p;
        for (const SampleInterfaceImage& image : SampleInterfaceImages())
            if (image.group == kViewImages && image.instance == instance) {
                p.width = image.width;
                p.height = image.height;
            }
        p.rgb = SampleInterfacePixels(kViewImages, instance);
        EXPECT_EQ(p.rgb.size(), size_t(p.width) * size_t(p.height)) << std::hex << instance;
        cKXBuffer* b = nullptr;
        EXPECT_TRUE(KXGetDisplaySystem()->CreateBuffer(&b));
        EXPECT_TRUE(b->Init(uint32_t(p.width), uint32_t(p.height), cKXPixelFormat(kKXPixelFormat565, 16), nullptr, 0,
                            1, 0));
        if (b->Lock(kKXLockPixels)) {
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x) {
                    const uint32_t c = p.rgb[size_t(y) * size_t(p.width) + size_t(x)];
                    b->SetPixel(x, y, b->RGBToPixel(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)));
                }
            b->Unlock(kKXLockPixels);
        }
        b->SetColorKey(b->RGBToPixel(255, 0, 255));
        mBuffers.push_back(b);
        if (out != nullptr)
            *out = std::move(p);
        return b;
    }
    // The sample building of a lot size, without textures, in the view.
    void Open(int32_t plotClass)
    {
        cBuildingFile* file = new cBuildingFile(nullptr);
        file->AddRef();
        file->SetImageLibrary(mLibrary.get());
        const std::string name = "plain_class" + std::to_string(plotClass) + ".bld";
        ASSERT_TRUE(file->OpenExisting(cWQString(mBuildings.Windows("Buildings\\" + name))));
        cBlockModel* model = nullptr;
        ASSERT_TRUE(file->ReadModel(cKXResKey{kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance},
                                    &model));
        file->Close();
        file->Release();
        ASSERT_NE(model, nullptr);
        if (mModel != nullptr)
            mModel->Release();
        mModel = model;
        ASSERT_TRUE(mView->SetModel(mModel));
        ASSERT_EQ(mModel->GetPlotClass(), plotClass);
    }
    Rgb8 Own(int32_t x, int32_t y)
    {
        cKXBuffer* p = mView->GetOwnPicture();
        Rgb8 c{-1, -1, -1};
        if (p == nullptr || !p->Lock(kKXLockPixels))
            return c;
        const uint32_t v = p->GetPixel(x, y);
        p->Unlock(kKXLockPixels);
        uint8_t r = 0, g = 0, b = 0;
        p->PixelToRGB(static_cast<uint16_t>(v), &r, &g, &b);
        return {r, g, b};
    }
    bool Send(uint32_t type, int32_t x, int32_t y, uint32_t flags)
    {
        return mView->DoMessage(cKXMessage{type, KXWinPointWord(x), KXWinPointWord(y), flags});
    }

    cTestTempFolder mBuildings;
    std::unique_ptr<cImageLibrary> mLibrary;
    cConstructView* mView = nullptr;
    cBlockModel* mModel = nullptr;
    std::vector<cKXBuffer*> mBuffers;
    Pixels mHandles[4];  // flat x end, flat y end, plane y, plane x
};

bool Lawn(Rgb8 c)
{
    return c.g > c.r + 30 && c.g > c.b + 30;
}
bool Paving(Rgb8 c)
{
    return c.r > 170 && c.g > 170 && c.b > 150 && c.r > c.b + 10 && c.r - c.g < 20;
}
bool Soil(Rgb8 c)
{
    return c.r > c.g + 20 && c.g > c.b + 10 && c.r < 160;
}

// In the plain view at the home zoom the plot lies under the building: a
// lawn just outside each side of the footprint (the verge, or for the
// smaller of the lots that share a picture the lot's own lawn in front),
// the pavement beyond the side corners, the slab's side below the front,
// and the view's background beyond the plot.
TEST_F(SampleViewPictureTest, ThePlotLiesRoundTheFootprintOfEveryLotSize)
{
    for (int32_t plotClass = 1; plotClass <= 5; ++plotClass) {
        SCOPED_TRACE(plotClass);
        Open(plotClass);
        mView->SetViewMode(4);
        ASSERT_EQ(mView->GetZoom(), plotClass == 1 ? 4 : plotClass == 2 ? 3 : 2);
        mView->InvalidateLayer(0);
        mView->PaintFrame();
        const Rgb8 background = Own(5, 5);
        const auto isBackground = [&](Rgb8 c) {
            return c.r == background.r && c.g == background.g && c.b == background.b;
        };
        // The footprint's top surface: its back corner one level above the
        // anchor, n cells of 2c x c.
        const int32_t c = 1 << mView->GetZoom(), n = plotClass * 8;
        const cKXPoint a = mView->GetAnchor();
        const cKXPoint top{a.x, a.y - c}, left{top.x - n * c, top.y + n * c / 2};
        const cKXPoint right{top.x + n * c, top.y + n * c / 2}, bottom{top.x, top.y + n * c};
        const auto mid = [](cKXPoint p, cKXPoint q, int32_t dy) {
            return cKXPoint{(p.x + q.x) / 2, (p.y + q.y) / 2 + dy};
        };
        // The back sides two cells from the side corners, where the
        // building (two cells in from every side) does not cover them.
        const cKXPoint verges[] = {{left.x + 2 * c, left.y - c - 3}, {right.x - 2 * c, right.y - c - 3},
                                   mid(left, bottom, 3), mid(right, bottom, 3)};
        for (const cKXPoint& p : verges) {
            const Rgb8 seen = Own(p.x, p.y);
            EXPECT_TRUE(Lawn(seen)) << p.x << "," << p.y << ": " << seen.r << " " << seen.g << " " << seen.b;
        }
        for (const cKXPoint& p : {cKXPoint{left.x - 20, left.y}, cKXPoint{right.x + 20, right.y}}) {
            const Rgb8 seen = Own(p.x, p.y);
            EXPECT_TRUE(Paving(seen)) << p.x << "," << p.y << ": " << seen.r << " " << seen.g << " " << seen.b;
        }
        std::vector<cKXPoint> beyond = {{left.x - 40, left.y}, {right.x + 40, right.y}};
        if (plotClass != 3 && plotClass != 4) {
            const Rgb8 slab = Own(bottom.x - 2, bottom.y + 16 + 2);
            EXPECT_TRUE(Soil(slab)) << slab.r << " " << slab.g << " " << slab.b;
            beyond.push_back({bottom.x, bottom.y + 16 + 8});
        }
        for (const cKXPoint& p : beyond)
            EXPECT_TRUE(isBackground(Own(p.x, p.y))) << p.x << "," << p.y;
    }
}

// In the construct mode, from zoom 3 up (the home zoom of the two smaller
// lots), a press on any pixel that a handle's picture shows takes that
// handle, and holding it there does not move its plane.
TEST_F(SampleViewPictureTest, APressAnywhereOnAHandleKeepsItsPlane)
{
    const uint16_t codes[4] = {kFaceCodeFlatHandle, kFaceCodeFlatHandle, kFaceCodePlaneYHandle, kFaceCodePlaneXHandle};
    for (int32_t plotClass = 1; plotClass <= 5; ++plotClass) {
        SCOPED_TRACE(plotClass);
        Open(plotClass);
        mView->SetViewMode(0);
        if (mView->GetAppliedZoom() < 3) {
            ASSERT_TRUE(mView->Zoom(1));
        }
        const GridBox box = mView->GetViewBox();
        // The cursor inside the box on every axis, so that the handles stand
        // apart and every cell a slip might reach exists.
        const GridPos cursor{box.x + box.sizeX / 2, box.y + box.sizeY / 2, box.z + box.sizeZ / 2};
        for (int32_t n = 0; n < 4; ++n) {
            SCOPED_TRACE(n);
            mView->SetCursorCell(cursor);
            mView->LayoutHandles();
            const cKXRect r = mView->GetHandleRect(n);
            const Pixels& p = mHandles[n];
            ASSERT_EQ(r.Width(), p.width);
            ASSERT_EQ(r.Height(), p.height);
            int32_t pressed = 0;
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x) {
                    if (p.rgb[size_t(y) * size_t(p.width) + size_t(x)] == kKey)
                        continue;
                    const int32_t px = r.left + x, py = r.top + y;
                    ASSERT_TRUE(Send(kKXWinMsgLeftButtonDown, px, py, kLeftButton));
                    EXPECT_EQ(mView->Drag().faceCode, codes[n]) << x << "," << y;
                    Send(kKXWinMsgMouseMove, px, py, kLeftButton);
                    const GridPos& now = mView->GetCursorCell();
                    EXPECT_TRUE(now.x == cursor.x && now.y == cursor.y && now.z == cursor.z)
                        << x << "," << y << ": " << now.x << " " << now.y << " " << now.z;
                    Send(kKXWinMsgLeftButtonUp, px, py, 0);
                    mView->SetCursorCell(cursor);
                    mView->LayoutHandles();
                    ++pressed;
                }
            EXPECT_GT(pressed, 40);
        }
    }
}

}  // namespace
}  // namespace travonel_test
