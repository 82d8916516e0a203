// The resource database's tables in the order the design gives them: for
// each, the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "resources/db_record_stream.h"
#include "resources/db_segment_indexed_file.h"
#include "resources/db_segment_memory.h"
#include "resources/db_segment_qiff.h"
#include "resources/image_buffer_loader.h"
#include "resources/res_key_list.h"
#include "resources/sprite_segment.h"
#include "resources/token_resource.h"
#include "tests/resources/memory_record.h"
#include "tests/support/table_slots.h"

namespace travonel_test {
namespace {

// cKXResKeyList (0x00199656): its operations, then the destructor.
using KeyList = cKXResKeyList;
const tSlotPin<KeyList> kKeyListSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(KeyList),         TRAVONEL_SLOT(KeyList, 3, AddKeys),
    TRAVONEL_SLOT(KeyList, 4, AddKey),         TRAVONEL_SLOT(KeyList, 5, RemoveKey),
    TRAVONEL_SLOT(KeyList, 6, Clear),          TRAVONEL_SLOT(KeyList, 7, ForEach),
    TRAVONEL_SLOT(KeyList, 8, Contains),       TRAVONEL_SLOT(KeyList, 9, GetCount),
    TRAVONEL_SLOT(KeyList, 10, GetKeyAt),
};

TEST(ResourcesTableSlots, KeyList)
{
    cKXResKeyList* list = new cKXResKeyList();
    list->AddRef();
    void* face = ExpectFaceTable(list, kKXIIDResKeyList, list, kKeyListSlots);
    const cKXResKey key{1, 2, 3};
    EXPECT_TRUE(CallEntry<bool>(face, 4, &key)) << "4 AddKey";
    EXPECT_EQ(CallEntry<uint32_t>(face, 9), 1u) << "9 GetCount";
    EXPECT_TRUE(CallEntry<bool>(face, 8, &key)) << "8 Contains";
    list->Release();
}

// The segment table of cKXDBSegmentIndexedFile (0xC019963E): the segment's
// 22 slots, then the file's own seven.
using IndexedFile = cKXDBSegmentIndexedFile;
const tSlotPin<IndexedFile> kIndexedFileSegmentSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(IndexedFile),
    TRAVONEL_SLOT(IndexedFile, 3, Init),
    TRAVONEL_SLOT(IndexedFile, 4, Shutdown),
    TRAVONEL_SLOT(IndexedFile, 5, GetSegmentID),
    TRAVONEL_SLOT(IndexedFile, 6, GetRecordKeys),
    TRAVONEL_SLOT(IndexedFile, 7, OpenStorage),
    TRAVONEL_SLOT(IndexedFile, 8, OpenRecord),
    TRAVONEL_SLOT(IndexedFile, 9, CloseRecord),
    TRAVONEL_SLOT(IndexedFile, 10, AbortRecord),
    TRAVONEL_SLOT(IndexedFile, 11, RecordExists),
    TRAVONEL_SLOT(IndexedFile, 12, CreateRecord),
    TRAVONEL_SLOT(IndexedFile, 13, OpenRecordForUpdate),
    TRAVONEL_SLOT(IndexedFile, 14, DeleteRecord),
    TRAVONEL_SLOT(IndexedFile, 15, DoOpenRecord),
    TRAVONEL_SLOT(IndexedFile, 16, DoCloseRecord),
    TRAVONEL_SLOT(IndexedFile, 17, DoAbortRecord),
    TRAVONEL_SLOT(IndexedFile, 18, DoRecordExists),
    TRAVONEL_SLOT(IndexedFile, 19, DoCreateRecord),
    TRAVONEL_SLOT(IndexedFile, 20, DoOpenRecordForUpdate),
    TRAVONEL_SLOT(IndexedFile, 21, DoDeleteRecord),
    TRAVONEL_SLOT(IndexedFile, 22, SetReuseRecordObject),
    TRAVONEL_SLOT(IndexedFile, 23, ReadRecordData),
    TRAVONEL_SLOT(IndexedFile, 24, SkipRecordData),
    TRAVONEL_SLOT(IndexedFile, 25, GetRecordSize),
    TRAVONEL_SLOT(IndexedFile, 26, OpenFile),
    TRAVONEL_SLOT(IndexedFile, 27, CloseFile),
    TRAVONEL_SLOT(IndexedFile, 28, AddIndexEntry),
};

TEST(ResourcesTableSlots, IndexedFileSegment)
{
    auto* file = new cKXDBSegmentIndexedFile();
    file->AddRef();
    void* face = ExpectFaceTable(file, kKXIIDDBSegment, file, kIndexedFileSegmentSlots);
    const cKXResKey key{1, 2, 3};
    EXPECT_EQ(CallEntry<uint32_t>(face, 25, &key), 0u) << "25 GetRecordSize of a key not stored";
    file->Release();
}

// The same table seen through the sprite segment, whose indexed file is its
// second base.
TEST(ResourcesTableSlots, SpriteSegmentIndexedFile)
{
    auto* sprites = new cORBDBSegmentSprite();
    sprites->AddRef();
    ExpectFaceTable(static_cast<cKXDBSegment*>(sprites), kKXIIDDBSegment, static_cast<IndexedFile*>(sprites),
                    kIndexedFileSegmentSlots);
    sprites->Release();
}

// The lockable part's one slot: the deleting destructor, by which Release
// destroys a segment.
TEST(ResourcesTableSlots, SegmentLock)
{
    auto* memory = new cKXDBSegmentMemory(0);
    cWQLock* lock = memory;
    ExpectTable(lock, lock, {TRAVONEL_SLOT(cWQLock, 0, DeletingDestructor)});
    CallEntry<void>(lock, 0, 1u);  // destroys and frees (the leak checker sees it)
}

// cKXDBSegmentQIFF's segment table: the segment's 22 slots, then its own
// three; Compact (of its second base) after them.
using QIFF = cKXDBSegmentQIFF;
const tSlotPin<QIFF> kQIFFSegmentSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(QIFF),
    TRAVONEL_SLOT(QIFF, 3, Init),
    TRAVONEL_SLOT(QIFF, 4, Shutdown),
    TRAVONEL_SLOT(QIFF, 5, GetSegmentID),
    TRAVONEL_SLOT(QIFF, 6, GetRecordKeys),
    TRAVONEL_SLOT(QIFF, 7, OpenStorage),
    TRAVONEL_SLOT(QIFF, 8, OpenRecord),
    TRAVONEL_SLOT(QIFF, 9, CloseRecord),
    TRAVONEL_SLOT(QIFF, 10, AbortRecord),
    TRAVONEL_SLOT(QIFF, 11, RecordExists),
    TRAVONEL_SLOT(QIFF, 12, CreateRecord),
    TRAVONEL_SLOT(QIFF, 13, OpenRecordForUpdate),
    TRAVONEL_SLOT(QIFF, 14, DeleteRecord),
    TRAVONEL_SLOT(QIFF, 15, DoOpenRecord),
    TRAVONEL_SLOT(QIFF, 16, DoCloseRecord),
    TRAVONEL_SLOT(QIFF, 17, DoAbortRecord),
    TRAVONEL_SLOT(QIFF, 18, DoRecordExists),
    TRAVONEL_SLOT(QIFF, 19, DoCreateRecord),
    TRAVONEL_SLOT(QIFF, 20, DoOpenRecordForUpdate),
    TRAVONEL_SLOT(QIFF, 21, DoDeleteRecord),
    TRAVONEL_SLOT(QIFF, 22, ReadData), TRAVONEL_SLOT(QIFF, 23, SkipData), TRAVONEL_SLOT(QIFF, 24, WriteData),
};

TEST(ResourcesTableSlots, QIFFSegment)
{
    auto* segment = new cKXDBSegmentQIFF();
    segment->AddRef();
    void* face = ExpectFaceTable(segment, kKXIIDDBSegment, segment, kQIFFSegmentSlots);
    char byte = 0;
    EXPECT_FALSE(CallEntry<bool>(face, 22, static_cast<void*>(&byte), 1u)) << "22 ReadData without a file";
    segment->Release();
}

// cKXDBRecordStream's record table (0x00199627): the record's 48 slots,
// then its own two.
using Stream = cKXDBRecordStream;
const tSlotPin<Stream> kRecordStreamSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Stream),
    TRAVONEL_SLOT(Stream, 3, GetKey),
    TRAVONEL_SLOT(Stream, 4, GetSize),
    TRAVONEL_SLOT(Stream, 5, ReadU8Array),
    TRAVONEL_SLOT(Stream, 6, ReadU8),
    TRAVONEL_SLOT(Stream, 7, ReadS8Array),
    TRAVONEL_SLOT(Stream, 8, ReadS8),
    TRAVONEL_SLOT(Stream, 9, ReadU16Array),
    TRAVONEL_SLOT(Stream, 10, ReadU16),
    TRAVONEL_SLOT(Stream, 11, ReadS16Array),
    TRAVONEL_SLOT(Stream, 12, ReadS16),
    TRAVONEL_SLOT(Stream, 13, ReadU32Array),
    TRAVONEL_SLOT(Stream, 14, ReadU32),
    TRAVONEL_SLOT(Stream, 15, ReadS32Array),
    TRAVONEL_SLOT(Stream, 16, ReadS32),
    TRAVONEL_SLOT(Stream, 17, ReadFloatArray),
    TRAVONEL_SLOT(Stream, 18, ReadFloat),
    TRAVONEL_SLOT(Stream, 19, ReadInt64Array),
    TRAVONEL_SLOT(Stream, 20, ReadInt64),
    TRAVONEL_SLOT(Stream, 21, ReadString),
    TRAVONEL_SLOT(Stream, 22, ReadKey),
    TRAVONEL_SLOT(Stream, 23, Read),
    TRAVONEL_SLOT(Stream, 24, ReadVariant),
    TRAVONEL_SLOT(Stream, 25, WriteU8Array),
    TRAVONEL_SLOT(Stream, 26, WriteU8),
    TRAVONEL_SLOT(Stream, 27, WriteS8Array),
    TRAVONEL_SLOT(Stream, 28, WriteS8),
    TRAVONEL_SLOT(Stream, 29, WriteU16Array),
    TRAVONEL_SLOT(Stream, 30, WriteU16),
    TRAVONEL_SLOT(Stream, 31, WriteS16Array),
    TRAVONEL_SLOT(Stream, 32, WriteS16),
    TRAVONEL_SLOT(Stream, 33, WriteU32Array),
    TRAVONEL_SLOT(Stream, 34, WriteU32),
    TRAVONEL_SLOT(Stream, 35, WriteS32Array),
    TRAVONEL_SLOT(Stream, 36, WriteS32),
    TRAVONEL_SLOT(Stream, 37, WriteFloatArray),
    TRAVONEL_SLOT(Stream, 38, WriteFloat),
    TRAVONEL_SLOT(Stream, 39, WriteInt64Array),
    TRAVONEL_SLOT(Stream, 40, WriteInt64),
    TRAVONEL_SLOT(Stream, 41, WriteString),
    TRAVONEL_SLOT(Stream, 42, WriteKey),
    TRAVONEL_SLOT(Stream, 43, Write),
    TRAVONEL_SLOT(Stream, 44, WriteVariant),
    TRAVONEL_SLOT(Stream, 45, Seek),
    TRAVONEL_SLOT(Stream, 46, ReadElements),
    TRAVONEL_SLOT(Stream, 47, WriteElements),
    TRAVONEL_SLOT(Stream, 48, Reopen), TRAVONEL_SLOT(Stream, 49, GetWrittenSize),
};

TEST(ResourcesTableSlots, RecordStream)
{
    auto* stream = new cKXDBRecordStream(nullptr, cKXResKey{1, 2, 3});
    stream->AddRef();
    void* face = ExpectFaceTable(stream, kKXIIDDBRecord, stream, kRecordStreamSlots);
    EXPECT_TRUE(CallEntry<bool>(face, 34, 7u)) << "34 WriteU32";
    EXPECT_EQ(CallEntry<uint32_t>(face, 49), 4u) << "49 GetWrittenSize";
    stream->Release();
}

// The record base (0x4019960A): the deleting destructor is one slot, 5.
using RecordBase = cKXDBRecordBase;
const tSlotPin<RecordBase> kRecordBaseSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(RecordBase),        TRAVONEL_SLOT(RecordBase, 3, GetKey),
    TRAVONEL_SLOT(RecordBase, 4, GetRefCount),    TRAVONEL_SLOT(RecordBase, 5, DeletingDestructor),
    TRAVONEL_SLOT(RecordBase, 6, SetKey),
};

TEST(ResourcesTableSlots, RecordBase)
{
    auto* record = new cMemoryRecord();
    record->AddRef();
    void* face = ExpectFaceTable(record, kKXIIDDBRecordBase, static_cast<RecordBase*>(record), kRecordBaseSlots);
    const cKXResKey key{4, 5, 6};
    CallEntry<void>(face, 6, &key);  // SetKey
    EXPECT_EQ(*record->GetKey(), key);
    CallEntry<void>(face, 5, 1u);  // destroys and frees (the leak checker sees it)
}

// The records the memory segment and the module bitmaps hand out: their
// first own slot follows the record table's.
TEST(ResourcesTableSlots, RecordsGoOnAfterTheRecordTable)
{
    uint8_t block[4] = {};
    cKXDBMemoryRecord memory(nullptr, cKXResKey{}, block, 4, false);
    ExpectTable(&memory, &memory, {TRAVONEL_SLOT(cKXDBMemoryRecord, 48, GetStartAddress)});
    EXPECT_EQ(CallEntry<uint8_t*>(&memory, 48), block);
    cKXDBPendingRecord pending(cKXResKey{});
    ExpectTable(&pending, &pending, {TRAVONEL_SLOT(cKXDBPendingRecord, 48, GetStartAddress)});
    cKXModuleBitmapRecord bitmap;
    ExpectTable(&bitmap, &bitmap, {TRAVONEL_SLOT(cKXModuleBitmapRecord, 48, ReadBitmap)});
}

// A token entry: the destructor (two slots, the design's 0), Read and
// Write, the eight getters, then the eight setters in the same type order.
using Entry = cKXTokenValue;
const tSlotPin<Entry> kTokenEntrySlots[] = {
    TRAVONEL_SLOT(Entry, 2, Read),       TRAVONEL_SLOT(Entry, 3, Write),      TRAVONEL_SLOT(Entry, 4, GetResKey),
    TRAVONEL_SLOT(Entry, 5, GetString),  TRAVONEL_SLOT(Entry, 6, GetF32),     TRAVONEL_SLOT(Entry, 7, GetS64),
    TRAVONEL_SLOT(Entry, 8, GetS32),     TRAVONEL_SLOT(Entry, 9, GetU32),     TRAVONEL_SLOT(Entry, 10, GetU16),
    TRAVONEL_SLOT(Entry, 11, GetU8),     TRAVONEL_SLOT(Entry, 12, SetResKey), TRAVONEL_SLOT(Entry, 13, SetString),
    TRAVONEL_SLOT(Entry, 14, SetF32),    TRAVONEL_SLOT(Entry, 15, SetS64),    TRAVONEL_SLOT(Entry, 16, SetS32),
    TRAVONEL_SLOT(Entry, 17, SetU32),    TRAVONEL_SLOT(Entry, 18, SetU16),    TRAVONEL_SLOT(Entry, 19, SetU8),
};

TEST(ResourcesTableSlots, TokenEntry)
{
    const std::unique_ptr<cKXTokenValue> entry = cKXTokenValue::Make(cKXTokenKey{9, kKXTokenU32, 2});
    ASSERT_NE(entry, nullptr);
    ExpectTable(entry.get(), entry.get(), kTokenEntrySlots);
}

// Each entry answers the getter and setter of its own type through the
// table, and only for an index below its count; the other fourteen answer
// false and leave the value alone.
TEST(ResourcesTableSlots, TokenEntryTypedOperations)
{
    struct Case {
        KXTokenType type;
        size_t getter;  // entry of the getter; the setter's is 8 further
    };
    const Case cases[] = {
        {kKXTokenResKey, 4}, {kKXTokenString, 5}, {kKXTokenF32, 6}, {kKXTokenS64, 7},
        {kKXTokenS32, 8},    {kKXTokenU32, 9},    {kKXTokenU16, 10}, {kKXTokenU8, 11},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<cKXTokenValue> entry = cKXTokenValue::Make(cKXTokenKey{1, c.type, 2});
        ASSERT_NE(entry, nullptr);
        // A value big enough for every type, its first byte marked.
        alignas(8) unsigned char in[sizeof(cWQString) > 16 ? sizeof(cWQString) : 16] = {};
        cWQString text("ab");
        cKXResKey key{7, 8, 9};
        const void* value = c.type == kKXTokenString ? static_cast<const void*>(static_cast<cWQStringInterface*>(&text))
                            : c.type == kKXTokenResKey ? static_cast<const void*>(&key)
                                                       : static_cast<const void*>(in);
        in[0] = 0x5A;
        for (size_t setter = 12; setter <= 19; ++setter) {
            const bool own = setter == c.getter + 8;
            EXPECT_EQ(CallEntry<bool>(entry.get(), setter, value, 1u), own) << c.type << " setter " << setter;
            EXPECT_FALSE(CallEntry<bool>(entry.get(), setter, value, 2u)) << c.type << " index 2";
        }
        for (size_t getter = 4; getter <= 11; ++getter) {
            alignas(8) unsigned char out[sizeof(in)] = {};
            cWQString outText;
            cKXResKey outKey{};
            void* target = c.type == kKXTokenString ? static_cast<void*>(static_cast<cWQStringInterface*>(&outText))
                           : c.type == kKXTokenResKey ? static_cast<void*>(&outKey)
                                                      : static_cast<void*>(out);
            const bool own = getter == c.getter;
            EXPECT_EQ(CallEntry<bool>(entry.get(), getter, target, 1u), own) << c.type << " getter " << getter;
            if (!own)
                continue;
            if (c.type == kKXTokenString)
                EXPECT_EQ(outText.Std(), "ab");
            else if (c.type == kKXTokenResKey)
                EXPECT_EQ(outKey, key);
            else
                EXPECT_EQ(out[0], 0x5A) << c.type;
        }
    }
}

// cKXTokenLoader's loader table (0x8019966F): the loader's ten slots, then
// GetRecordFormat.
using Loader = cKXTokenLoader;
const tSlotPin<Loader> kTokenLoaderSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Loader),             TRAVONEL_SLOT(Loader, 3, LoadResource),
    TRAVONEL_SLOT(Loader, 4, CreateResourceObject), TRAVONEL_SLOT(Loader, 5, ReadResource),
    TRAVONEL_SLOT(Loader, 6, WriteResource),       TRAVONEL_SLOT(Loader, 7, ReservedCall7),
    TRAVONEL_SLOT(Loader, 8, DoReadResource),      TRAVONEL_SLOT(Loader, 9, DoWriteResource),
    TRAVONEL_SLOT(Loader, 10, GetRecordFormat),
};

TEST(ResourcesTableSlots, TokenLoader)
{
    auto* loader = new cKXTokenLoader();
    loader->AddRef();
    void* face = ExpectFaceTable(loader, kKXIIDResourceLoader, loader, kTokenLoaderSlots);
    cMemoryRecord record({0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(CallEntry<uint32_t>(face, 10, static_cast<cKXDBRecord*>(&record)), 0x12345678u) << "10 GetRecordFormat";
    loader->Release();
}

}  // namespace
}  // namespace travonel_test
