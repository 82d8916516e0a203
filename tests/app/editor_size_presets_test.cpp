// The size presets: their grid sides and height limits, the current preset
// an accepted choice moves, and the models made from them.

#include "app/editor/size_presets.h"

#include <gtest/gtest.h>

#include "building/model/block_model.h"

namespace {

// Checks the table of size presets and the current preset, which is state shared by the whole
// process. TearDown puts the default back, so a choice accepted in one test doesn't leak into the
// next.
class SizePresetsTest : public testing::Test {
protected:
    void TearDown() override { SetCurrentSizePreset(kDefaultSizePreset); }
};

TEST_F(SizePresetsTest, EachChoiceGivesItsNumberAndModel)
{
    // Holds in any test order only because TearDown restores the default.
    EXPECT_EQ(GetCurrentSizePreset(), 0x75C408CAu);
    struct Case {
        uint32_t choice, number, side, height;
    };
    const Case cases[] = {{0x75C408C9, 1, 8, 28},
                          {0x75C408CA, 2, 16, 64},
                          {0x75C408CB, 3, 24, 108},
                          {0x75C408CC, 4, 32, 144},
                          {0x75C408CD, 5, 40, 80}};
    for (const Case& c : cases) {
        // Accepting returns the preset's number and also moves the current preset: 0x75C408CB
        // gives 3.
        EXPECT_EQ(AcceptSizePresetChoice(c.choice), c.number);
        EXPECT_EQ(GetCurrentSizePreset(), c.choice);
        cBlockModel* model = MakePresetModel(c.number, nullptr);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetGridSide(), c.side);
        EXPECT_EQ(model->GetHeightLimit(), c.height);
        EXPECT_FALSE(model->IsModified());
        model->Release();
    }
}

TEST_F(SizePresetsTest, AChoiceThatIsNoPresetGivesTheFirstAndKeepsTheCurrent)
{
    // Starts from the fourth preset, so a wrong move to the first or the default would show.
    SetCurrentSizePreset(0x75C408CC);
    // The last two lie just outside the valid run, 0x75C408C9 to 0x75C408CD.
    for (uint32_t choice : {0u, 0x75C408C8u, 0x75C408CEu}) {
        EXPECT_EQ(AcceptSizePresetChoice(choice), 1u);
        EXPECT_EQ(GetCurrentSizePreset(), 0x75C408CCu);
    }
    for (uint32_t number : {0u, 6u})
        EXPECT_EQ(MakePresetModel(number, nullptr), nullptr);
}

}  // namespace
