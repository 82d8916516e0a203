#pragma once
// A converter core over memory surfaces: building files written here with
// our model and info writers, a game folder in a fresh folder, a renderer
// that stands in for the construct view with small marked sprites, and a
// reader of the plug-in's .DAT (tests/building/dat_index.h).

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "building/model/block_model.h"
#include "building/files/building_file.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "building/model/image_library.h"
#include "building/render/render_context.h"
#include "foundation/files/byte_order.h"
#include "foundation/com/interface.h"
#include "tests/building/dat_index.h"
#include "tests/building/sprite_segment_support.h"

namespace travonel_test {

// Copies a building file (host paths) with its texture list damaged.
inline void CopyWithDamagedTextureList(const std::string& from, const std::string& to, eListDamage damage,
                                       uint8_t version = 8)
{
    std::string bytes = ReadHostFile(from);
    ASSERT_TRUE(DamageTextureList(bytes, damage, version));
    std::ofstream(to, std::ios::binary) << bytes;
}

// Sprites marked by view and scale: width 4 + view, height 2 + scale, every
// pixel view x 16 + scale, placement {0, -(view x 10 + scale), w, h}.
class cMarkedRenderer : public cPluginSpriteRenderer {
public:
    bool RenderViews(cConversionComponent*, cBlockModel* model, ViewSpriteResult* views) override
    {
        ++mCalls;
        mRotationSeen = model->GetRotation();
        mPlotClassSeen = model->GetPlotClass();
        mDrawingCopySeen = model->IsDrawingCopy();
        for (uint32_t v = 0; v < 4; ++v) {
            if (static_cast<int>(v) == mFailView)
                continue;  // this view's images stay null
            for (uint32_t s = 0; s < 4; ++s) {
                views[v].images[s] = mMake(4 + v, 2 + s, static_cast<uint16_t>(v * 16 + s));
                const int32_t placement[4] = {0, -static_cast<int32_t>(v * 10 + s), static_cast<int32_t>(4 + v),
                                              static_cast<int32_t>(2 + s)};
                std::memcpy(views[v].placements[s], placement, sizeof placement);
            }
        }
        return mFailView < 0 || !mReportFailure ? true : false;
    }
    // A filled 16-bit image with one reference.
    std::function<cKXBuffer*(uint32_t, uint32_t, uint16_t)> mMake;
    int mCalls = 0;
    int mFailView = -1;
    bool mReportFailure = false;  // false: the failed view is only seen by its null images
    int mRotationSeen = -1;
    int mPlotClassSeen = -1;
    // The views are drawn from a copy, the read model let go before them.
    bool mDrawingCopySeen = false;
};

class ConverterCoreTest : public SpriteFileTest {
protected:
    void SetUp() override
    {
        SpriteFileTest::SetUp();
        mFolder.MakeFolder("game/Buildings");
        mCore = std::make_unique<cConverterCore>(&mDisplay);
        ASSERT_TRUE(mCore->Init());
        mCore->GameFolder() = cWQString(mFolder.Windows("game\\"));
        mRenderer.mMake = [](uint32_t w, uint32_t h, uint16_t v) -> cKXBuffer* {
            cKXBufferW95* image = Make(w, h);
            image->AddRef();
            Fill(image, v);
            return image;
        };
        mCore->SetSpriteRenderer(&mRenderer);
        mCore->SetIdSources([this] { return mClock; }, [this] { return mUnique; });
    }
    void TearDown() override
    {
        mCore->Shutdown();
        mCore.reset();
        SpriteFileTest::TearDown();
    }

    struct BuildingSpec {
        uint8_t plotClass = 2;
        uint32_t topLevel = 9;
        uint8_t rotation = 0;
        bool info = true;
        bool model = true;
        int storedClass = -1;  // the model record's class when not the grid's
        std::string text2{}, text3{}, registration{};
        uint32_t buildingID = 0;
        bool preview = true;
    };
    // A building file under game\Buildings; answers its Windows path.
    std::string WriteBuilding(const std::string& name, const BuildingSpec& spec)
    {
        static constexpr uint32_t kLimits[6] = {0, 28, 64, 108, 144, 144};
        cBuildingFile* file = new cBuildingFile(&mDisplay);
        file->AddRef();
        const std::string path = mFolder.Windows("game\\Buildings\\" + name);
        EXPECT_TRUE(file->Create(cWQString(path)));
        cBlockModel* model = new cBlockModel(&mDisplay);
        model->AddRef();
        EXPECT_TRUE(model->Resize(spec.plotClass * 8u, kLimits[spec.plotClass]));
        model->SetRotation(spec.rotation);
        if (spec.storedClass >= 0)
            model->SetPlotClass(static_cast<uint8_t>(spec.storedClass));
        BlockRecord block;
        block.Init();
        block.SetKind(1);
        for (uint32_t level = 1; level <= spec.topLevel; ++level) {
            block.SetLevel(level);
            EXPECT_TRUE(model->InsertBlock({1, 1, static_cast<int32_t>(level)}, block));
        }
        if (spec.model) {
            EXPECT_TRUE(file->WriteModel({kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance},
                                         model));
        }
        if (spec.info) {
            cBuildingInfo info;
            info.SetLotSize(spec.plotClass);
            const cWQString title("Sample " + name), text2(spec.text2), text3(spec.text3),
                code(spec.registration);
            info.SetString1(&title);
            info.SetString2(&text2);
            info.SetString3(&text3);
            info.SetRegistrationCode(&code);
            info.SetBuildingID(&spec.buildingID);
            info.SetNumberA(0xA0);
            info.SetNumberB(7);
            info.SetFlags(1, 2, 3, 4);
            EXPECT_TRUE(file->WriteInfo(kBuildingInfoKey, &info));
        }
        if (spec.preview) {
            EXPECT_TRUE(file->WritePreview(kBuildingPreviewKey, model->GetPreview()));
        }
        model->Release();
        file->Close();
        file->Release();
        return path;
    }
    // A class-1 building at the Windows path whose walls wear a picture of
    // the building's own (or none), a checkerboard of two colours under the
    // given name: the picture lives only in the building file.
    void WriteOwnPictureBuilding(const std::string& path, bool textured, const std::string& picture = "own wall.bmp",
                                 uint32_t light = 0xFFC02010u, uint32_t dark = 0xFF1040E0u)
    {
        cImageLibrary library(&mDisplay);
        cKXBufferW95* image = Make32(32, 32, [&](uint32_t x, uint32_t y) { return (x / 4 + y / 4) % 2 == 0 ? light : dark; });
        image->AddRef();
        EXPECT_TRUE(library.CreateImage(cWQString(picture), 6, cWQString(), 0, image, nullptr, nullptr));
        image->Release();
        cImageEntry* wall = nullptr;
        EXPECT_TRUE(library.FindImageByName(cWQString(picture), &wall));
        cBlockModel* model = new cBlockModel(&mDisplay);
        model->AddRef();
        EXPECT_TRUE(model->Resize(8, 28));
        BlockRecord block;
        block.Init();
        block.SetKind(BlockRecord::kKindFull);
        for (uint32_t face = 0; textured && face < 6; ++face)
            model->SetFacePrimary(block, face, wall);
        for (int32_t level = 1; level <= 6; ++level) {
            block.SetLevel(static_cast<uint32_t>(level));
            EXPECT_TRUE(model->InsertBlock({3, 3, level}, block));
            EXPECT_TRUE(model->InsertBlock({4, 3, level}, block));
        }
        WriteClassOneBuilding(path, &library, model);
        model->Release();
    }
    // A class-1 building file at the Windows path holding the model, its
    // custom pictures taken from the library.
    void WriteClassOneBuilding(const std::string& path, cImageLibrary* library, cBlockModel* model)
    {
        cKXCounted<cBuildingFile> file(new cBuildingFile(&mDisplay));
        file->SetImageLibrary(library);
        EXPECT_TRUE(file->Create(cWQString(path)));
        EXPECT_TRUE(file->WriteModel({kBuildingModelRecordType, kBuildingRecordGroup, kBuildingModelInstance}, model));
        cBuildingInfo info;
        info.SetLotSize(1);
        EXPECT_TRUE(file->WriteInfo(kBuildingInfoKey, &info));
        EXPECT_TRUE(file->WritePreview(kBuildingPreviewKey, model->GetPreview()));
        file->Close();
    }
    int Write(const std::string& building, const std::string& name, const std::string& text = "Second text")
    {
        return mCore->WritePlugin(cWQString(building), cWQString(name), cWQString(text));
    }
    std::string PluginHost(const std::string& relative) const { return mFolder.Host("game/Plugin/" + relative); }

    std::unique_ptr<cConverterCore> mCore;
    cMarkedRenderer mRenderer;
    uint32_t mClock = 123456;
    uint32_t mUnique = 0x0ABC0DEF;
};

}  // namespace travonel_test
