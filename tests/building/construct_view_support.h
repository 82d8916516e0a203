#pragma once
// A construct view off screen on a display of a chosen pixel format, with
// models and 32-bit canvases that the fixture keeps until the test ends.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "building/model/block_model.h"
#include "building/files/building_file.h"
#include "building/render/colour_settings.h"
#include "building/construct_view/construct_view.h"
#include "building/model/image_library.h"
#include "graphics/display/display_system.h"
#include "tests/building/building_support.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/buildings.h"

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
    // A building of the sample generator read back from its file, held
    // until the test ends; its textures name entries of SampleLibrary().
    cBlockModel* SampleModel(uint8_t plotClass, bool textured)
    {
        if (!mSamples) {
            mSamples = std::make_unique<cTestTempFolder>();
            std::string error;
            EXPECT_TRUE(WriteSampleBuildings(mSamples->Host(), &error)) << error;
        }
        const std::string name = std::string(textured ? "textured" : "plain") + "_class" + std::to_string(plotClass) + ".bld";
        cBuildingFile* file = new cBuildingFile(nullptr);
        file->AddRef();
        file->SetImageLibrary(&SampleLibrary());
        cBlockModel* m = nullptr;
        EXPECT_TRUE(file->OpenExisting(cWQString(mSamples->Windows("Buildings\\" + name))));
        EXPECT_TRUE(file->ReadModel(cKXResKey{kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance}, &m));
        file->Close();
        file->Release();
        if (m != nullptr)
            mModels.push_back(m);
        return m;
    }
    cImageLibrary& SampleLibrary()
    {
        if (!mSampleLibrary)
            mSampleLibrary = std::make_unique<cImageLibrary>(mDisplay);
        return *mSampleLibrary;
    }
    static void SetScreen(uint32_t width, uint32_t height)
    {
        KXDisplaySettings().requestedMode = {width, height, 16, {}};
    }

    cConstructView* mView = nullptr;
    std::vector<cBlockModel*> mModels;
    std::unique_ptr<cTestTempFolder> mSamples;
    std::unique_ptr<cImageLibrary> mSampleLibrary;
};

}  // namespace travonel_test
