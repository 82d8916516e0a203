// The building library's tables in the order the design gives them: for
// each, the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include "building/building_file.h"
#include "building/conversion_component.h"
#include "building/sprite_segment_file.h"
#include "tests/support/table_slots.h"

namespace travonel_test {
namespace {

// cConversionComponent's base face (id 1): the three of every interface,
// FinalRelease, then the destructor.
using Base = cInterlockedUnknown;
const tSlotPin<Base> kComponentBaseSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Base),        TRAVONEL_SLOT(Base, 3, FinalRelease),
};

TEST(BuildingTableSlots, ConversionComponentBase)
{
    auto* component = new cConversionComponent();
    component->AddRef();
    void* face = Face(static_cast<cKXSystem*>(component), kKXIIDUnknown);
    ExpectTable(face, static_cast<Base*>(component), kComponentBaseSlots);
    EXPECT_EQ(CallEntry<uint32_t>(face, 2), 1u) << "2 Release";
    CallEntry<void>(face, 3);  // FinalRelease destroys the component (the leak checker sees it)
}

// cSpriteSegmentFile's own table (0x0248AA4A): the sprite interface's eight,
// then the file's ten.
using File = cSpriteSegmentFile;
const tSlotPin<File> kSpriteSegmentFileSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(File),
    TRAVONEL_SLOT(File, 3, Init),
    TRAVONEL_SLOT(File, 4, Shutdown),
    TRAVONEL_SLOT(File, 5, ReadImage),
    TRAVONEL_SLOT(File, 6, AcquireBuffer),
    TRAVONEL_SLOT(File, 7, GetImageInfo),
    TRAVONEL_SLOT(File, 8, OpenExisting),
    TRAVONEL_SLOT(File, 9, Create),
    TRAVONEL_SLOT(File, 10, Close),
    TRAVONEL_SLOT(File, 11, WriteSprite),
    TRAVONEL_SLOT(File, 12, WriteSpriteSetRecord),
    TRAVONEL_SLOT(File, 13, WriteSpriteSetRecordWithTrailer),
    TRAVONEL_SLOT(File, 14, GetSpriteSetKeys),
    TRAVONEL_SLOT(File, 15, WriteSpriteSet),
    TRAVONEL_SLOT(File, 16, WriteImageRecord),
    TRAVONEL_SLOT(File, 17, ReadImageRecord),
};

// The sprite interface (0x0248AA4A) is the object's own table.
template <class File, size_t N>
void ExpectSpriteTable(File* file, const tSlotPin<File> (&pins)[N])
{
    file->AddRef();
    void* face = Face(file, kORBIIDDBSegmentSprite);
    ExpectTable(face, file, pins);
    static_cast<cORBDBSegmentSpriteInterface*>(face)->Release();
    file->Release();
}

TEST(BuildingTableSlots, SpriteSegmentFile)
{
    ExpectSpriteTable(new cSpriteSegmentFile(), kSpriteSegmentFileSlots);
}

// cBuildingFile goes on with the same table after ReadImageRecord.
using Building = cBuildingFile;
const tSlotPin<Building> kBuildingFileSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Building),
    TRAVONEL_SLOT(Building, 3, Init),
    TRAVONEL_SLOT(Building, 4, Shutdown),
    TRAVONEL_SLOT(Building, 5, ReadImage),
    TRAVONEL_SLOT(Building, 6, AcquireBuffer),
    TRAVONEL_SLOT(Building, 7, GetImageInfo),
    TRAVONEL_SLOT(Building, 8, OpenExisting),
    TRAVONEL_SLOT(Building, 9, Create),
    TRAVONEL_SLOT(Building, 10, Close),
    TRAVONEL_SLOT(Building, 11, WriteSprite),
    TRAVONEL_SLOT(Building, 12, WriteSpriteSetRecord),
    TRAVONEL_SLOT(Building, 13, WriteSpriteSetRecordWithTrailer),
    TRAVONEL_SLOT(Building, 14, GetSpriteSetKeys),
    TRAVONEL_SLOT(Building, 15, WriteSpriteSet),
    TRAVONEL_SLOT(Building, 16, WriteImageRecord),
    TRAVONEL_SLOT(Building, 17, ReadImageRecord),
    TRAVONEL_SLOT(Building, 18, ReadModel),
    TRAVONEL_SLOT(Building, 19, WriteModel),
    TRAVONEL_SLOT(Building, 20, ReadPreview),
    TRAVONEL_SLOT(Building, 21, WritePreview),
    TRAVONEL_SLOT(Building, 22, ReadCustomTexture),
    TRAVONEL_SLOT(Building, 23, WriteCustomTexture),
    TRAVONEL_SLOT(Building, 24, ReadInfo),
    TRAVONEL_SLOT(Building, 25, WriteInfo),
    TRAVONEL_SLOT(Building, 26, ReadPaletteEntry),
    TRAVONEL_SLOT(Building, 27, WritePaletteEntry),
    TRAVONEL_SLOT(Building, 28, WriteDescription),
    TRAVONEL_SLOT(Building, 29, ForEachModelRecord),
    TRAVONEL_SLOT(Building, 30, ForEachPreviewRecord),
    TRAVONEL_SLOT(Building, 31, ForEachCustomTextureRecord),
    TRAVONEL_SLOT(Building, 32, ForEachInfoRecord),
    TRAVONEL_SLOT(Building, 33, ForEachCustomTextureImageRecord),
    TRAVONEL_SLOT(Building, 34, ForEachDescriptionRecord),
    TRAVONEL_SLOT(Building, 35, ForEachPaletteEntryRecord),
    TRAVONEL_SLOT(Building, 36, SortRecordKeys),
};

TEST(BuildingTableSlots, BuildingFile)
{
    ExpectSpriteTable(new cBuildingFile(), kBuildingFileSlots);
}

}  // namespace
}  // namespace travonel_test
