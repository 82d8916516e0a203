// The codec library's tables in the order the design gives them: for each,
// the pointer its id hands out and the operation at each entry (0 is
// QueryInterface); and the order of a codec row's nine operations.

#include <gtest/gtest.h>

#include <cstddef>

#include "codecs/bmp_codec.h"
#include "codecs/image_file.h"
#include "codecs/imavex.h"
#include "codecs/tga_codec.h"
#include "tests/support/table_slots.h"

namespace {

using travonel_test::CallEntry;
using travonel_test::ExpectIdTable;
using travonel_test::tHeld;
using travonel_test::tSlotPin;

// cKXImageFile (0x02FFBB61): the image operations, then the destructor.
const tSlotPin<cKXImageFile> kImageFileSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXImageFile),
    TRAVONEL_SLOT(cKXImageFile, 3, CreateImavexAPI),
    TRAVONEL_SLOT(cKXImageFile, 4, ReadImage),
    TRAVONEL_SLOT(cKXImageFile, 5, ReadImage32),
    TRAVONEL_SLOT(cKXImageFile, 6, ReadImageWithAlpha),
    TRAVONEL_SLOT(cKXImageFile, 7, WriteImage),
    TRAVONEL_SLOT(cKXImageFile, 8, WriteBuffer),
};

// cKXImavexAPI (0xC3023A9D): two constants, the generic calls, the codec
// table's calls, the BMP row and the Targa row, then the destructor.
const tSlotPin<cKXImavexAPI> kImavexSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXImavexAPI),
    TRAVONEL_SLOT(cKXImavexAPI, 3, GetAPIVersion),
    TRAVONEL_SLOT(cKXImavexAPI, 4, GetFunctionCount),
    TRAVONEL_SLOT(cKXImavexAPI, 5, About),
    TRAVONEL_SLOT(cKXImavexAPI, 6, Is),
    TRAVONEL_SLOT(cKXImavexAPI, 7, Open),
    TRAVONEL_SLOT(cKXImavexAPI, 8, ReadInfo),
    TRAVONEL_SLOT(cKXImavexAPI, 9, Read),
    TRAVONEL_SLOT(cKXImavexAPI, 10, Close),
    TRAVONEL_SLOT(cKXImavexAPI, 11, WOpen),
    TRAVONEL_SLOT(cKXImavexAPI, 12, Write),
    TRAVONEL_SLOT(cKXImavexAPI, 13, WClose),
    TRAVONEL_SLOT(cKXImavexAPI, 14, ChooseCodec),
    TRAVONEL_SLOT(cKXImavexAPI, 15, OpenFile),
    TRAVONEL_SLOT(cKXImavexAPI, 16, SetCodec),
    TRAVONEL_SLOT(cKXImavexAPI, 17, GetCodec),
    TRAVONEL_SLOT(cKXImavexAPI, 18, CodecByExtension),
    TRAVONEL_SLOT(cKXImavexAPI, 19, CodecCount),
    TRAVONEL_SLOT(cKXImavexAPI, 20, FreeBitmap),
    TRAVONEL_SLOT(cKXImavexAPI, 21, ReadImage),
    TRAVONEL_SLOT(cKXImavexAPI, 22, BmpAbout),
    TRAVONEL_SLOT(cKXImavexAPI, 23, BmpIs),
    TRAVONEL_SLOT(cKXImavexAPI, 24, BmpOpen),
    TRAVONEL_SLOT(cKXImavexAPI, 25, BmpReadInfo),
    TRAVONEL_SLOT(cKXImavexAPI, 26, BmpRead),
    TRAVONEL_SLOT(cKXImavexAPI, 27, BmpClose),
    TRAVONEL_SLOT(cKXImavexAPI, 28, BmpWOpen),
    TRAVONEL_SLOT(cKXImavexAPI, 29, BmpWrite),
    TRAVONEL_SLOT(cKXImavexAPI, 30, BmpWClose),
    TRAVONEL_SLOT(cKXImavexAPI, 31, TgaAbout),
    TRAVONEL_SLOT(cKXImavexAPI, 32, TgaIs),
    TRAVONEL_SLOT(cKXImavexAPI, 33, TgaOpen),
    TRAVONEL_SLOT(cKXImavexAPI, 34, TgaReadInfo),
    TRAVONEL_SLOT(cKXImavexAPI, 35, TgaRead),
    TRAVONEL_SLOT(cKXImavexAPI, 36, TgaClose),
    TRAVONEL_SLOT(cKXImavexAPI, 37, TgaWOpen),
    TRAVONEL_SLOT(cKXImavexAPI, 38, TgaWrite),
    TRAVONEL_SLOT(cKXImavexAPI, 39, TgaWClose),
};

// Asks the object for its table by id, expects the object's own pointer back, and compares entries
// 3 to 8 with kImageFileSlots. An operation inserted or moved in the class shifts the later
// entries, and callers that use entry numbers would then reach the wrong one.
TEST(CodecsTableSlots, ImageFile)
{
    // Null is enough as the constructor argument because the test body calls no image operation
    // itself.
    tHeld<cKXImageFile> file(new cKXImageFile(nullptr));
    ExpectIdTable(file.get(), kKXIIDImageFile, file.get(), kImageFileSlots);
}

// Checks the table order first, then calls some entries by number. The calls add what order alone
// cannot show: that an entry returns the expected constant or the right codec's record.
TEST(CodecsTableSlots, ImavexAPI)
{
    tHeld<cKXImavexAPI> held(new cKXImavexAPI);
    // A borrowed pointer; held keeps the object alive until the test ends.
    cKXImavexAPI* api = held.get();
    ExpectIdTable(api, kKXIIDImavexAPI, api, kImavexSlots);
    EXPECT_EQ(CallEntry<int32_t>(api, 3), 2) << "3 GetAPIVersion";
    // 21 is a constant the object reports, not the length of this table, whose listed operations
    // run from 3 to 39.
    EXPECT_EQ(CallEntry<int32_t>(api, 4), 21) << "4 GetFunctionCount";
    EXPECT_EQ(CallEntry<int32_t>(api, 19), 3) << "19 CodecCount";
    // Each codec takes nine entries in a row, so BMP starts at 22 and Targa at 22 + 9 = 31. Both
    // entries return the same record type, and the tag tells them apart.
    const struct {
        size_t entry;
        uint32_t tag;
    } rows[] = {{22, kImavexTagBmp}, {31, kImavexTagTga}};
    for (const auto& row : rows) {
        ImavexAboutRecord* about = CallEntry<ImavexAboutRecord*>(api, row.entry);
        // Stops the test here on null, since the next line reads through the pointer.
        ASSERT_NE(about, nullptr) << "entry " << row.entry;
        EXPECT_EQ(about->tag, row.tag) << "entry " << row.entry << ", the row's About";
        // The record is a library block owned by the caller, so each pass releases its own.
        ifree(about);
    }
}

// A codec row: about, is, open, info, read, close, wopen, write, wclose, one
// function pointer each; BMP and Targa share the write-open and the close.
TEST(CodecsTableSlots, CodecRow)
{
    const size_t word = sizeof(void*);
    // Nine words leave no room for padding or a tenth member. With 8-byte pointers that is 72
    // bytes, and the last member starts at 64.
    EXPECT_EQ(sizeof(ImavexCodec), 9 * word);
    // Rows can be filled by position, as below, and close and wclose hold the same kind of
    // pointer. Swapping those two would still compile, so the offsets are pinned one by one.
    EXPECT_EQ(offsetof(ImavexCodec, about), 0 * word);
    EXPECT_EQ(offsetof(ImavexCodec, is), 1 * word);
    EXPECT_EQ(offsetof(ImavexCodec, open), 2 * word);
    EXPECT_EQ(offsetof(ImavexCodec, info), 3 * word);
    EXPECT_EQ(offsetof(ImavexCodec, read), 4 * word);
    EXPECT_EQ(offsetof(ImavexCodec, close), 5 * word);
    EXPECT_EQ(offsetof(ImavexCodec, wopen), 6 * word);
    EXPECT_EQ(offsetof(ImavexCodec, write), 7 * word);
    EXPECT_EQ(offsetof(ImavexCodec, wclose), 8 * word);

    // The null places are close, wopen and wclose. The loop never reads them, because it compares
    // those members with the common functions instead.
    const ImavexCodec rows[] = {
        {BmpAbout, BmpIs, BmpOpen, BmpReadInfo, BmpRead, nullptr, nullptr, BmpWrite, nullptr},
        {TgaAbout, TgaIs, TgaOpen, TgaReadInfo, TgaRead, nullptr, nullptr, TgaWrite, nullptr},
    };
    for (int32_t index : {kImavexCodecBmp, kImavexCodecTga}) {
        const ImavexCodec& row = ImavexCodecRow(index);
        // Maps BMP to 0 and Targa to 1, which relies on the Targa index being one above the BMP
        // index.
        const ImavexCodec& own = rows[index - kImavexCodecBmp];
        EXPECT_EQ(row.about, own.about) << "row " << index;
        EXPECT_EQ(row.is, own.is) << "row " << index;
        EXPECT_EQ(row.open, own.open) << "row " << index;
        EXPECT_EQ(row.info, own.info) << "row " << index;
        EXPECT_EQ(row.read, own.read) << "row " << index;
        // The same function ends both reading and writing, so it is expected here and again for
        // wclose. A codec that needs its own clean-up on close would have to change this check.
        EXPECT_EQ(row.close, &ImavexCommonClose) << "row " << index;
        EXPECT_EQ(row.wopen, &ImavexCommonWOpen) << "row " << index;
        EXPECT_EQ(row.write, own.write) << "row " << index;
        EXPECT_EQ(row.wclose, &ImavexCommonClose) << "row " << index;
    }
}

}  // namespace
