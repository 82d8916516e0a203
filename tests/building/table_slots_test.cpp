// The building library's tables in the order the design gives them: for
// each, the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include <type_traits>

#include "building/model/block_model.h"
#include "building/render/block_renderer.h"
#include "building/files/building_file.h"
#include "building/files/building_info.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "building/files/sprite_segment_file.h"
#include "building/model/texture_table.h"
#include "tests/building/building_support.h"
#include "tests/support/table_slots.h"

namespace travonel_test {
namespace {

// cConversionComponent's base face (id 1): the three of every interface,
// FinalRelease, then the destructor.
using Base = cInterlockedUnknown;
// The macro pins entries 0 to 2, and FinalRelease follows at 3. The destructor is left without a
// pin.
const tSlotPin<Base> kComponentBaseSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Base),        TRAVONEL_SLOT(Base, 3, FinalRelease),
};

// Checks the table and then calls through it. The test's AddRef and the reference that comes with
// the face make two, so Release at entry 2 leaves 1. That last reference is never released,
// because FinalRelease ends the object directly; a Release after it would touch freed memory.
TEST(BuildingTableSlots, ConversionComponentBase)
{
    auto* component = new cConversionComponent();
    component->AddRef();
    // The face is asked for through the cKXSystem base but compared with the cInterlockedUnknown
    // base, so the check also covers which part of the object the id leads to.
    void* face = Face(static_cast<cKXSystem*>(component), kKXIIDUnknown);
    ExpectTable(face, static_cast<Base*>(component), kComponentBaseSlots);
    EXPECT_EQ(CallEntry<uint32_t>(face, 2), 1u) << "2 Release";
    CallEntry<void>(face, 3);  // FinalRelease destroys the component (the leak checker sees it)
}

// cSpriteSegmentFile's own table (0x0248AA4A): the sprite interface's eight,
// then the file's ten.
using File = cSpriteSegmentFile;
// Each number is a position in the table, so a virtual function added, removed or moved in the
// class shifts the ones behind it and fails here. Entries 3 to 7 finish the sprite interface; 8 to
// 17 are the file's own.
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
    // The file comes straight from new, so the helper takes a reference first. Without it, giving
    // back the face's reference below could destroy the file before the last line uses it.
    file->AddRef();
    void* face = Face(file, kORBIIDDBSegmentSprite);
    ExpectTable(face, file, pins);
    // The face is an untyped pointer, so it is cast to the interface its id stands for before its
    // reference is given back.
    static_cast<cORBDBSegmentSpriteInterface*>(face)->Release();
    file->Release();
}

// The helper takes over the new object and destroys it with its last Release, so nothing is kept
// here.
TEST(BuildingTableSlots, SpriteSegmentFile)
{
    ExpectSpriteTable(new cSpriteSegmentFile(), kSpriteSegmentFileSlots);
}

// cBuildingFile goes on with the same table after ReadImageRecord.
using Building = cBuildingFile;
// Entries 3 to 17 repeat the sprite file's pins with cBuildingFile as the class, so an override
// that lands at another position is caught. The building's own operations run from 18 to 36 and
// can only be extended at the end without moving others.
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

// The helper's one template parameter is deduced from both the object and the pins, so pins
// written for another class do not compile.
TEST(BuildingTableSlots, BuildingFile)
{
    ExpectSpriteTable(new cBuildingFile(), kBuildingFileSlots);
}


// A virtual destructor takes two entries, complete then deleting: two
// distinct functions at entry and entry + 1.
void ExpectDestructorPair(const void* face, size_t entry)
{
    // The entries are only compared, not called: they must be filled and differ from each other.
    // Which of the two frees the memory is shown by the tests that call entry 1.
    EXPECT_NE(TableEntry(face, entry), nullptr) << "entry " << entry;
    EXPECT_NE(TableEntry(face, entry + 1), nullptr) << "entry " << entry + 1;
    EXPECT_NE(TableEntry(face, entry), TableEntry(face, entry + 1)) << "entries " << entry << " and " << entry + 1;
}

// The converter core: the destructor (the design's 0), Init, Shutdown.
TEST(BuildingTableSlots, ConverterCore)
{
    // The core lives on the stack, so its destructor entries are compared but must not be called
    // through the table. As the destructor takes entries 0 and 1, Init comes at 2 and Shutdown at
    // 3.
    cConverterCore core;
    ExpectTable(&core, &core, {TRAVONEL_SLOT(cConverterCore, 2, Init), TRAVONEL_SLOT(cConverterCore, 3, Shutdown)});
    ExpectDestructorPair(&core, 0);
}

// cBuildingInfo (0x255969CC): the getters of its interface, then its own
// setters and the rest.
using Info = cBuildingInfo;
// The getters at 3 to 8 have their setters seven entries further on: GetLotSize 3 and SetLotSize
// 10, GetBuildingID 8 and SetBuildingID 15. GetRegistrationCode at 9 breaks the pattern, as 16 is
// GetNumberB, so a position cannot be worked out from the name alone.
const tSlotPin<Info> kBuildingInfoSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Info),
    TRAVONEL_SLOT(Info, 3, GetLotSize),
    TRAVONEL_SLOT(Info, 4, GetString1),
    TRAVONEL_SLOT(Info, 5, GetString2),
    TRAVONEL_SLOT(Info, 6, GetString3),
    TRAVONEL_SLOT(Info, 7, GetNumberA),
    TRAVONEL_SLOT(Info, 8, GetBuildingID),
    TRAVONEL_SLOT(Info, 9, GetRegistrationCode),
    TRAVONEL_SLOT(Info, 10, SetLotSize),
    TRAVONEL_SLOT(Info, 11, SetString1),
    TRAVONEL_SLOT(Info, 12, SetString2),
    TRAVONEL_SLOT(Info, 13, SetString3),
    TRAVONEL_SLOT(Info, 14, SetNumberA),
    TRAVONEL_SLOT(Info, 15, SetBuildingID),
    TRAVONEL_SLOT(Info, 16, GetNumberB),
    TRAVONEL_SLOT(Info, 17, SetNumberB),
    TRAVONEL_SLOT(Info, 18, GetFlags),
    TRAVONEL_SLOT(Info, 19, SetFlags),
};

// Besides the pins, this sets values through raw entries and reads them back, which shows that a
// getter and its setter reach the same field. The test gives back only its own reference, so the
// face must not be used after info->Release.
TEST(BuildingTableSlots, BuildingInfo)
{
    auto* info = new cBuildingInfo();
    info->AddRef();
    void* face = ExpectFaceTable(info, kIIDBuildingInfo, info, kBuildingInfoSlots);
    // The call goes by entry number, with no declaration to convert its arguments, so each one is
    // written in the exact type the operation takes.
    CallEntry<void>(face, 10, uint8_t{3});  // SetLotSize
    EXPECT_EQ(CallEntry<uint8_t>(face, 3), 3) << "3 GetLotSize";
    CallEntry<void>(face, 17, 77u);  // SetNumberB
    uint32_t number = 0;
    EXPECT_TRUE(CallEntry<bool>(face, 16, &number)) << "16 GetNumberB";
    EXPECT_EQ(number, 77u);
    info->Release();
}

// The conversion component's main interface (0x19F4AABA) and system face
// (0x6c).
using Component = cConversionComponentInterface;
// The pins run from 0 to 19 without a gap, so two operations that change places are caught even
// when their signatures are alike.
const tSlotPin<Component> kComponentSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Component),
    TRAVONEL_SLOT(Component, 3, CreateBuildingInfo),
    TRAVONEL_SLOT(Component, 4, ConvertBatch),
    TRAVONEL_SLOT(Component, 5, ReadBuildingSummary),
    TRAVONEL_SLOT(Component, 6, ConvertBatchFlagged),
    TRAVONEL_SLOT(Component, 7, GetMainWindow),
    TRAVONEL_SLOT(Component, 8, GetCurrentModel),
    TRAVONEL_SLOT(Component, 9, GetConstructView),
    TRAVONEL_SLOT(Component, 10, EnsureMainWindow),
    TRAVONEL_SLOT(Component, 11, GetImageLibrary),
    TRAVONEL_SLOT(Component, 12, ShowModel),
    TRAVONEL_SLOT(Component, 13, LoadBuilding),
    TRAVONEL_SLOT(Component, 14, SaveBuilding),
    TRAVONEL_SLOT(Component, 15, WriteBuildingSummary),
    TRAVONEL_SLOT(Component, 16, ReadBuildingInfo),
    TRAVONEL_SLOT(Component, 17, GetCurrentPath),
    TRAVONEL_SLOT(Component, 18, SaveBuildingSet),
    TRAVONEL_SLOT(Component, 19, LoadBuildingSet),
};

using System = cKXSystemInterface;
const tSlotPin<System> kSystemSlots[] = {TRAVONEL_SYSTEM_SLOTS(System)};

// Asks one object for two faces and checks each against the base class that serves it. The
// variable face is reused, so the entry numbers after the second query belong to the system table:
// 3 is GetCurrentPath's neighbour no longer, but GetServiceID.
TEST(BuildingTableSlots, ConversionComponent)
{
    auto* component = new cConversionComponent();
    component->AddRef();
    void* face =
        ExpectFaceTable(static_cast<cKXSystem*>(component), kIIDConversionComponent, static_cast<Component*>(component),
                        kComponentSlots);
    // A fresh component has loaded nothing, so entry 17 must answer false.
    cWQString path;
    EXPECT_FALSE(CallEntry<bool>(face, 17, &path)) << "17 GetCurrentPath without a file";
    face = ExpectFaceTable(static_cast<cKXSystem*>(component), kKXIIDSystem, static_cast<System*>(component),
                           kSystemSlots);
    // The system table holds its destructor behind the interface's operations, at 13 and 14.
    ExpectDestructorPair(face, 13);
    EXPECT_EQ(CallEntry<uint32_t>(face, 3), 0xF9F699CEu) << "3 GetServiceID";
    component->Release();
}

// The block model's one virtual operation is its destructor, by which
// Release destroys it.
class BuildingTableSlotsTest : public cBuildingPictureTest {};

TEST_F(BuildingTableSlotsTest, BlockModelDestructor)
{
    // This has to stop the test, not just mark it: without a virtual function the object would
    // hold no table pointer, and the reads below would take its first field for one.
    ASSERT_TRUE(std::is_polymorphic_v<cBlockModel>) << "the model has no table";
    auto* model = new cBlockModel(mDisplay);
    // This reference is never released, since entry 1 below destroys the model whatever its count
    // is.
    model->AddRef();
    ExpectDestructorPair(model, 0);
    cTextureTable* textures = nullptr;
    // The table comes with a reference for the test, which keeps it alive past the model. The
    // final Release returns 0 only if the model's destructor gave back its own.
    model->GetTextureTable(&textures);
    CallEntry<void>(model, 1);  // the deleting destructor releases the model's texture table
    EXPECT_EQ(textures->Release(), 0u);
}

// The block renderer's one virtual operation, its destructor.
TEST_F(BuildingTableSlotsTest, BlockRendererDestructor)
{
    // The renderer is made with new because entry 1 also frees the memory. Nothing may use the
    // pointer after that call.
    auto* renderer = new cBlockRenderer();
    ExpectDestructorPair(renderer, 0);
    CallEntry<void>(renderer, 1);  // destroys and frees (the leak checker sees it)
}

// The construct view's window table (0x22BA0121): the window operations it
// replaces, then its seven own after the destructor.
using View = cConstructView;
// The numbers have gaps, and the entries left out are not checked here. The pinned ones up to 120
// fix where the view's replacements sit in the window table; 123 to 129 depend on every entry
// before them, so one more virtual function in the window base would shift all seven.
const tSlotPin<View> kConstructViewSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(View),
    TRAVONEL_SLOT(View, 3, DoMessage),
    TRAVONEL_SLOT(View, 9, Init),
    TRAVONEL_SLOT(View, 10, Shutdown),
    TRAVONEL_SLOT(View, 50, SetArea),
    TRAVONEL_SLOT(View, 81, Draw),
    TRAVONEL_SLOT(View, 107, OnKeyDown),
    TRAVONEL_SLOT(View, 108, OnKeyUp),
    TRAVONEL_SLOT(View, 111, OnLeftButtonDown),
    TRAVONEL_SLOT(View, 112, OnRightButtonDown),
    TRAVONEL_SLOT(View, 113, OnLeftButtonUp),
    TRAVONEL_SLOT(View, 114, OnRightButtonUp),
    TRAVONEL_SLOT(View, 115, OnMouseMove),
    TRAVONEL_SLOT(View, 116, OnMouseWheel),
    TRAVONEL_SLOT(View, 119, OnMouseLeave),
    TRAVONEL_SLOT(View, 120, OnNotify),
    TRAVONEL_SLOT(View, 123, DoCommand),
    TRAVONEL_SLOT(View, 124, SetLinkedObject),
    TRAVONEL_SLOT(View, 125, ChangeModel),
    TRAVONEL_SLOT(View, 126, SetModel),
    TRAVONEL_SLOT(View, 127, GetModel),
    TRAVONEL_SLOT(View, 128, InvalidateRect),
    TRAVONEL_SLOT(View, 129, ValidateRect),
};

TEST_F(BuildingTableSlotsTest, ConstructView)
{
    auto* view = new cConstructView(mDisplay);
    view->AddRef();
    void* face = ExpectFaceTable(view, kKXIIDWin, view, kConstructViewSlots);
    // The pair fills 121 and 122, the gap between OnNotify at 120 and DoCommand at 123.
    ExpectDestructorPair(face, 121);
    EXPECT_EQ(CallEntry<cBlockModel*>(face, 127), nullptr) << "127 GetModel without a model";
    // A null object must be accepted. The cast gives the bare nullptr the pointer type the entry
    // takes.
    EXPECT_TRUE(CallEntry<bool>(face, 124, static_cast<cKXInterface*>(nullptr))) << "124 SetLinkedObject";
    view->Release();
}
}  // namespace
}  // namespace travonel_test
