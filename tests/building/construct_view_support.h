#pragma once
// A construct view off screen on a display of a chosen pixel format, with
// models and 32-bit canvases that the fixture keeps until the test ends.

#include <gtest/gtest.h>

#include <vector>

#include "building/block_model.h"
#include "building/colour_settings.h"
#include "building/construct_view.h"
#include "graphics/display_system.h"
#include "tests/building/building_support.h"

namespace travonel_test {

class cConstructViewTest : public cBuildingPictureTest {
protected:
    void SetUp() override
    {
        cBuildingPictureTest::SetUp();
        KXResetDisplaySettings();
        ResetColourSettingsToInitial();
        mView = new cConstructView(mDisplay);
        mView->AddRef();
    }
    void TearDown() override
    {
        mView->Shutdown();
        EXPECT_EQ(mView->Release(), 0u);
        for (cBlockModel* m : mModels)
            EXPECT_EQ(m->Release(), 0u);
        KXResetDisplaySettings();
        cBuildingPictureTest::TearDown();
    }
    // A sized model (plot class = side / 8), held until the test ends.
    cBlockModel* Model(uint32_t side, uint32_t height)
    {
        cBlockModel* m = new cBlockModel(mDisplay);
        m->AddRef();
        EXPECT_TRUE(m->Resize(side, height));
        mModels.push_back(m);
        return m;
    }
    // A 32-bit canvas with one reference for the caller.
    cKXBuffer* Canvas(uint32_t width, uint32_t height)
    {
        cKXBuffer* b = nullptr;
        EXPECT_TRUE(mDisplay->CreateBuffer(&b));
        EXPECT_TRUE(b->Init(width, height, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0));
        return b;
    }
    static void SetScreen(uint32_t width, uint32_t height)
    {
        KXDisplaySettings().requestedMode = {width, height, 16, {}};
    }

    cConstructView* mView = nullptr;
    std::vector<cBlockModel*> mModels;
};

}  // namespace travonel_test
