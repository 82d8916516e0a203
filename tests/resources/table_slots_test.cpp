// The resource database's tables in the order the design gives them: for
// each, the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "resources/store/db_record_stream.h"
#include "resources/store/db_segment_directory.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/store/db_segment_memory.h"
#include "resources/store/db_segment_packed.h"
#include "resources/store/db_segment_qiff.h"
#include "resources/kinds/image_buffer_loader.h"
#include "resources/kinds/image_resource.h"
#include "resources/kinds/keymap_resource.h"
#include "resources/store/lzo_compressor.h"
#include "resources/kinds/orb_buffer.h"
#include "resources/kinds/palette_resource.h"
#include "resources/store/qiff_file.h"
#include "resources/store/res_key_list.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "resources/resource_module.h"
#include "resources/serial_loader.h"
#include "resources/kinds/sprite_image_mgr.h"
#include "resources/kinds/sprite_segment.h"
#include "resources/kinds/string_resource.h"
#include "resources/kinds/token_io.h"
#include "resources/kinds/token_resource.h"
#include "tests/resources/memory_record.h"
#include "tests/support/table_slots.h"

namespace travonel_test {
namespace {

// The segment interface's 22 slots (0xC019963E), on Class.
#define SEGMENT_SLOTS(Class)                                                                                   \
    TRAVONEL_INTERFACE_SLOTS(Class), TRAVONEL_SLOT(Class, 3, Init), TRAVONEL_SLOT(Class, 4, Shutdown),          \
        TRAVONEL_SLOT(Class, 5, GetSegmentID), TRAVONEL_SLOT(Class, 6, GetRecordKeys),                          \
        TRAVONEL_SLOT(Class, 7, OpenStorage), TRAVONEL_SLOT(Class, 8, OpenRecord),                              \
        TRAVONEL_SLOT(Class, 9, CloseRecord), TRAVONEL_SLOT(Class, 10, AbortRecord),                            \
        TRAVONEL_SLOT(Class, 11, RecordExists), TRAVONEL_SLOT(Class, 12, CreateRecord),                         \
        TRAVONEL_SLOT(Class, 13, OpenRecordForUpdate), TRAVONEL_SLOT(Class, 14, DeleteRecord),                  \
        TRAVONEL_SLOT(Class, 15, DoOpenRecord), TRAVONEL_SLOT(Class, 16, DoCloseRecord),                        \
        TRAVONEL_SLOT(Class, 17, DoAbortRecord), TRAVONEL_SLOT(Class, 18, DoRecordExists),                      \
        TRAVONEL_SLOT(Class, 19, DoCreateRecord), TRAVONEL_SLOT(Class, 20, DoOpenRecordForUpdate),              \
        TRAVONEL_SLOT(Class, 21, DoDeleteRecord)

// The record interface's 48 slots (0x00199627), on Class.
#define RECORD_SLOTS(Class)                                                                                    \
    TRAVONEL_INTERFACE_SLOTS(Class), TRAVONEL_SLOT(Class, 3, GetKey), TRAVONEL_SLOT(Class, 4, GetSize),         \
        TRAVONEL_SLOT(Class, 5, ReadU8Array), TRAVONEL_SLOT(Class, 6, ReadU8),                                  \
        TRAVONEL_SLOT(Class, 7, ReadS8Array), TRAVONEL_SLOT(Class, 8, ReadS8),                                  \
        TRAVONEL_SLOT(Class, 9, ReadU16Array), TRAVONEL_SLOT(Class, 10, ReadU16),                               \
        TRAVONEL_SLOT(Class, 11, ReadS16Array), TRAVONEL_SLOT(Class, 12, ReadS16),                              \
        TRAVONEL_SLOT(Class, 13, ReadU32Array), TRAVONEL_SLOT(Class, 14, ReadU32),                              \
        TRAVONEL_SLOT(Class, 15, ReadS32Array), TRAVONEL_SLOT(Class, 16, ReadS32),                              \
        TRAVONEL_SLOT(Class, 17, ReadFloatArray), TRAVONEL_SLOT(Class, 18, ReadFloat),                          \
        TRAVONEL_SLOT(Class, 19, ReadInt64Array), TRAVONEL_SLOT(Class, 20, ReadInt64),                          \
        TRAVONEL_SLOT(Class, 21, ReadString), TRAVONEL_SLOT(Class, 22, ReadKey), TRAVONEL_SLOT(Class, 23, Read), \
        TRAVONEL_SLOT(Class, 24, ReadVariant), TRAVONEL_SLOT(Class, 25, WriteU8Array),                          \
        TRAVONEL_SLOT(Class, 26, WriteU8), TRAVONEL_SLOT(Class, 27, WriteS8Array),                              \
        TRAVONEL_SLOT(Class, 28, WriteS8), TRAVONEL_SLOT(Class, 29, WriteU16Array),                             \
        TRAVONEL_SLOT(Class, 30, WriteU16), TRAVONEL_SLOT(Class, 31, WriteS16Array),                            \
        TRAVONEL_SLOT(Class, 32, WriteS16), TRAVONEL_SLOT(Class, 33, WriteU32Array),                            \
        TRAVONEL_SLOT(Class, 34, WriteU32), TRAVONEL_SLOT(Class, 35, WriteS32Array),                            \
        TRAVONEL_SLOT(Class, 36, WriteS32), TRAVONEL_SLOT(Class, 37, WriteFloatArray),                          \
        TRAVONEL_SLOT(Class, 38, WriteFloat), TRAVONEL_SLOT(Class, 39, WriteInt64Array),                        \
        TRAVONEL_SLOT(Class, 40, WriteInt64), TRAVONEL_SLOT(Class, 41, WriteString),                            \
        TRAVONEL_SLOT(Class, 42, WriteKey), TRAVONEL_SLOT(Class, 43, Write),                                    \
        TRAVONEL_SLOT(Class, 44, WriteVariant), TRAVONEL_SLOT(Class, 45, Seek),                                 \
        TRAVONEL_SLOT(Class, 46, ReadElements), TRAVONEL_SLOT(Class, 47, WriteElements)

// The loader interface's ten slots (0x8019966F), on Class.
#define LOADER_SLOTS(Class)                                                                                    \
    TRAVONEL_INTERFACE_SLOTS(Class), TRAVONEL_SLOT(Class, 3, LoadResource),                                     \
        TRAVONEL_SLOT(Class, 4, CreateResourceObject), TRAVONEL_SLOT(Class, 5, ReadResource),                   \
        TRAVONEL_SLOT(Class, 6, WriteResource), TRAVONEL_SLOT(Class, 7, ReservedCall7),                         \
        TRAVONEL_SLOT(Class, 8, DoReadResource), TRAVONEL_SLOT(Class, 9, DoWriteResource)

// The cached resource's slots before its destructor (0x80199683), on Class.
#define RESOURCE_SLOTS(Class)                                                                                  \
    TRAVONEL_INTERFACE_SLOTS(Class), TRAVONEL_SLOT(Class, 3, GetKey), TRAVONEL_SLOT(Class, 4, GetKeyAlias),     \
        TRAVONEL_SLOT(Class, 5, GetKeyAlias2), TRAVONEL_SLOT(Class, 6, GetType), TRAVONEL_SLOT(Class, 7, GetGroup), \
        TRAVONEL_SLOT(Class, 8, GetGroupAlias), TRAVONEL_SLOT(Class, 9, GetInstance),                           \
        TRAVONEL_SLOT(Class, 10, GetInstanceAlias), TRAVONEL_SLOT(Class, 11, GetRefCount),                      \
        TRAVONEL_SLOT(Class, 12, ReservedCall12), TRAVONEL_SLOT(Class, 13, ReservedCall13),                     \
        TRAVONEL_SLOT(Class, 14, ReservedCall14)

// cKXResKeyList (0x00199656): its operations, then the destructor.
using KeyList = cKXResKeyList;
// Each pin carries its entry number as a literal, so its place in the array means nothing and the
// columns are only layout. The interface macro fills entries 0 to 2, which is why a class's own
// operations start at 3. A virtual function inserted into the class moves the entries after it,
// and the pins from there on no longer match.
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
    // The reference is taken before the face is queried. A successful query counts up and
    // ExpectFaceTable gives that reference back, so an object still at 0 would return to 0 there
    // and be destroyed before the calls below. The Release at the end is then the one that frees
    // the list.
    list->AddRef();
    // The arguments are the object to ask, the interface id, the pointer that id has to hand out,
    // and the pins for the table behind that pointer. The face returned is what CallEntry then
    // works on, by entry number instead of by name.
    void* face = ExpectFaceTable(list, kKXIIDResKeyList, list, kKeyListSlots);
    const cKXResKey key{1, 2, 3};
    // The three calls build on each other: the key added through entry 4 is the one that entry 9
    // counts and entry 8 finds. Were entries 4 and 8 exchanged, this first call would ask an empty
    // list whether it holds the key and get false.
    EXPECT_TRUE(CallEntry<bool>(face, 4, &key)) << "4 AddKey";
    EXPECT_EQ(CallEntry<uint32_t>(face, 9), 1u) << "9 GetCount";
    EXPECT_TRUE(CallEntry<bool>(face, 8, &key)) << "8 Contains";
    list->Release();
}

// The segment table of cKXDBSegmentIndexedFile (0xC019963E): the segment's
// 22 slots, then the file's own seven.
using IndexedFile = cKXDBSegmentIndexedFile;
// Entries 0 to 21 come from the segment macro and 22 to 28 are the file's own, 29 in all. The
// sprite segment test checks its second base against this same array, so a change here has to hold
// for both classes.
const tSlotPin<IndexedFile> kIndexedFileSegmentSlots[] = {
    SEGMENT_SLOTS(IndexedFile),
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
    // No file has been opened and no index entry added, so the lookup has nothing to find. A size
    // of 0 is therefore the answer for an absent key, and a caller can't tell it from an empty
    // record by the size alone.
    EXPECT_EQ(CallEntry<uint32_t>(face, 25, &key), 0u) << "25 GetRecordSize of a key not stored";
    file->Release();
}

// The same table seen through the sprite segment, whose indexed file is its
// second base.
TEST(ResourcesTableSlots, SpriteSegmentIndexedFile)
{
    auto* sprites = new cORBDBSegmentSprite();
    sprites->AddRef();
    // Both casts move the pointer, because the indexed file is not the first base. The sprite
    // segment's own address leads to the table of its first base, where entry 3 and those after it
    // belong to another interface, so the pointer expected here has to be that of the IndexedFile
    // part.
    ExpectFaceTable(static_cast<cKXDBSegment*>(sprites), kKXIIDDBSegment, static_cast<IndexedFile*>(sprites),
                    kIndexedFileSegmentSlots);
    sprites->Release();
}

// The lockable part's one slot: the deleting destructor, by which Release
// destroys a segment.
TEST(ResourcesTableSlots, SegmentLock)
{
    // No reference is taken because the test ends the object through the table and not through
    // Release. The conversion to cWQLock selects the lock part with a table of its own, so the
    // destructor is entry 0 there and not a number after the segment's entries. Neither memory nor
    // lock may be used once that entry has been called.
    auto* memory = new cKXDBSegmentMemory(0);
    cWQLock* lock = memory;
    ExpectTable(lock, lock, {TRAVONEL_SLOT(cWQLock, 0, DeletingDestructor)});
    CallEntry<void>(lock, 0, 1u);  // destroys and frees (the leak checker sees it)
}

// cKXDBSegmentQIFF's segment table: the segment's 22 slots, then its own
// three; Compact (of its second base) after them.
using QIFF = cKXDBSegmentQIFF;
// The array stops at 24 although the class's table goes on with Compact. That operation is pinned
// at entry 3 of its own interface in the Compactable test, which is the number a caller holding
// that face uses.
const tSlotPin<QIFF> kQIFFSegmentSlots[] = {
    SEGMENT_SLOTS(QIFF),
    TRAVONEL_SLOT(QIFF, 22, ReadData), TRAVONEL_SLOT(QIFF, 23, SkipData), TRAVONEL_SLOT(QIFF, 24, WriteData),
};

TEST(ResourcesTableSlots, QIFFSegment)
{
    auto* segment = new cKXDBSegmentQIFF();
    segment->AddRef();
    void* face = ExpectFaceTable(segment, kKXIIDDBSegment, segment, kQIFFSegmentSlots);
    char byte = 0;
    // Only the return type is written out in a CallEntry, so each argument must already have the
    // type the operation takes: the buffer is cast to void pointer and the length is written 1u.
    // The buffer really holds the one byte asked for, which leaves the absent file as the only
    // reason for the refusal.
    EXPECT_FALSE(CallEntry<bool>(face, 22, static_cast<void*>(&byte), 1u)) << "22 ReadData without a file";
    segment->Release();
}

// cKXDBRecordStream's record table (0x00199627): the record's 48 slots,
// then its own two.
using Stream = cKXDBRecordStream;
// The record macro ends at entry 47, so Reopen and GetWrittenSize land on 48 and 49. Other record
// classes put different operations at 48, so these two numbers hold only for a pointer known to be
// a cKXDBRecordStream.
const tSlotPin<Stream> kRecordStreamSlots[] = {
    RECORD_SLOTS(Stream),
    TRAVONEL_SLOT(Stream, 48, Reopen), TRAVONEL_SLOT(Stream, 49, GetWrittenSize),
};

TEST(ResourcesTableSlots, RecordStream)
{
    auto* stream = new cKXDBRecordStream(nullptr, cKXResKey{1, 2, 3});
    stream->AddRef();
    void* face = ExpectFaceTable(stream, kKXIIDDBRecord, stream, kRecordStreamSlots);
    // The width of the value matters here and not the 7: one 32-bit write makes the written size
    // 4. The check on entry 49 would fail if entry 34 led to the 16-bit or 8-bit write, which
    // would leave 2 or 1.
    EXPECT_TRUE(CallEntry<bool>(face, 34, 7u)) << "34 WriteU32";
    EXPECT_EQ(CallEntry<uint32_t>(face, 49), 4u) << "49 GetWrittenSize";
    stream->Release();
}

// The record base (0x4019960A): the deleting destructor is one slot, 5.
using RecordBase = cKXDBRecordBase;
// The destructor sits in the middle of this table and takes a single entry, because it is declared
// as an ordinary operation called DeletingDestructor. A C++ virtual destructor would fill two
// entries, as ExpectDestructorPair checks elsewhere, and push SetKey from 6 to 7.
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
    // The key is read back with an ordinary C++ call, so this check tests entry 6 alone and does
    // not lean on entry 3 being right as well.
    EXPECT_EQ(*record->GetKey(), key);
    // This call takes the place of the final Release: it ends the record whatever its count is, so
    // a Release after it would touch freed memory.
    CallEntry<void>(face, 5, 1u);  // destroys and frees (the leak checker sees it)
}

// The records the memory segment and the module bitmaps hand out: their
// first own slot follows the record table's.
TEST(ResourcesTableSlots, RecordsGoOnAfterTheRecordTable)
{
    // The block is declared before the record that points into it, so it is destroyed after it.
    // The three records of this test live on the stack, hence ExpectTable with the face given
    // directly and no reference taken or dropped.
    uint8_t block[4] = {};
    cKXDBMemoryRecord memory(nullptr, cKXResKey{}, block, 4, false);
    ExpectTable(&memory, &memory, {TRAVONEL_SLOT(cKXDBMemoryRecord, 48, GetStartAddress)});
    // The address that comes back is that of the caller's array itself, so the record works on the
    // block it was given and not on a copy. The block has to stay in place for as long as the
    // record is used.
    EXPECT_EQ(CallEntry<uint8_t*>(&memory, 48), block);
    // The braces are needed. With parentheses, cKXResKey() in this place would be read as a
    // parameter type, and the line would declare a function called pending instead of a record.
    cKXDBPendingRecord pending(cKXResKey{});
    ExpectTable(&pending, &pending, {TRAVONEL_SLOT(cKXDBPendingRecord, 48, GetStartAddress)});
    cKXModuleBitmapRecord bitmap;
    ExpectTable(&bitmap, &bitmap, {TRAVONEL_SLOT(cKXModuleBitmapRecord, 48, ReadBitmap)});
}

// A token entry: the destructor (two slots, the design's 0), Read and
// Write, the eight getters, then the eight setters in the same type order.
using Entry = cKXTokenValue;
// The numbers start at 2 because the destructor fills entries 0 and 1, and there are no interface
// entries: this class is not reference counted. A setter is always its getter plus 8, for example
// GetU32 at 9 and SetU32 at 17. The typed-operations test computes the setter's entry from that
// distance, so the two groups must keep the same type order.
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
    // The third member of the key is the number of values the entry holds, here 2. Make hands over
    // ownership in a unique_ptr, so the entry is freed when the test ends, without AddRef or
    // Release.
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
    // Pairs each type with its getter in kTokenEntrySlots. The numbers have to follow that array:
    // a type paired with a neighbour's getter would fail twice, once where its own operation is
    // expected to answer true and once where the foreign one is expected to refuse.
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
        // The pointer is chosen by the type of the entry, not by the operation about to be called,
        // so the foreign operations receive a pointer to something else and have to refuse without
        // reading it. The inner cast to cWQStringInterface must come first: a void pointer keeps
        // only an address, and the operation expects that of the interface part.
        const void* value = c.type == kKXTokenString ? static_cast<const void*>(static_cast<cWQStringInterface*>(&text))
                            : c.type == kKXTokenResKey ? static_cast<const void*>(&key)
                                                       : static_cast<const void*>(in);
        // Marking the buffer after value was set is fine, since value only points at it. One
        // marked byte is enough for every numeric type: the value is stored and fetched with the
        // same width, so its first byte comes back first whatever the byte order of the machine.
        in[0] = 0x5A;
        // For a kKXTokenU32 entry the getter is 9, so only setter 17 may succeed, and 12 to 16, 18
        // and 19 must answer false. With a count of 2, index 1 is the last one allowed. Index 2 is
        // refused even by the entry's own setter, which pins the bound as exclusive.
        for (size_t setter = 12; setter <= 19; ++setter) {
            const bool own = setter == c.getter + 8;
            EXPECT_EQ(CallEntry<bool>(entry.get(), setter, value, 1u), own) << c.type << " setter " << setter;
            EXPECT_FALSE(CallEntry<bool>(entry.get(), setter, value, 2u)) << c.type << " index 2";
        }
        // The getters run after all the setters, so the value read back has also outlived the
        // foreign setters that came after the right one. For a kKXTokenU32 entry those are 18 and
        // 19; had one of them written, the comparison below would see it.
        for (size_t getter = 4; getter <= 11; ++getter) {
            // The targets are made anew on each pass. Otherwise a value fetched by an earlier
            // getter could still be lying there and let a later one pass that had written nothing.
            alignas(8) unsigned char out[sizeof(in)] = {};
            cWQString outText;
            cKXResKey outKey{};
            void* target = c.type == kKXTokenString ? static_cast<void*>(static_cast<cWQStringInterface*>(&outText))
                           : c.type == kKXTokenResKey ? static_cast<void*>(&outKey)
                                                      : static_cast<void*>(out);
            const bool own = getter == c.getter;
            EXPECT_EQ(CallEntry<bool>(entry.get(), getter, target, 1u), own) << c.type << " getter " << getter;
            // A foreign getter has been checked in full once it answers false. Its target holds
            // nothing fetched, so the comparisons below apply only to the getter that matches the
            // entry's type.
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
// GetRecordFormat follows directly on the shared ten, at entry 10. The common check in
// ExpectLoaderTable stops at 9, so this array is the only one that pins it.
const tSlotPin<Loader> kTokenLoaderSlots[] = {
    LOADER_SLOTS(Loader),
    TRAVONEL_SLOT(Loader, 10, GetRecordFormat),
};

TEST(ResourcesTableSlots, TokenLoader)
{
    auto* loader = new cKXTokenLoader();
    loader->AddRef();
    void* face = ExpectFaceTable(loader, kKXIIDResourceLoader, loader, kTokenLoaderSlots);
    // The bytes are the format word with its lowest byte first: 0x78 + 0x56 * 0x100 + 0x34 *
    // 0x10000 + 0x12 * 0x1000000 gives 0x12345678. Reading them in the opposite order would give
    // 0x78563412, so the test fixes the byte order as well as the entry.
    cMemoryRecord record({0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(CallEntry<uint32_t>(face, 10, static_cast<cKXDBRecord*>(&record)), 0x12345678u) << "10 GetRecordFormat";
    loader->Release();
}


// A virtual destructor takes two entries, complete then deleting: two
// distinct functions at entry and entry + 1.
void ExpectDestructorPair(const void* face, size_t entry)
{
    // The first entry of the pair only runs the destructor, the second also frees the memory. Code
    // that destroys a heap object through the table has to use the second. Comparing the two
    // catches a class whose destructor takes one entry, where the next entry would already belong
    // to another operation or lie past the end of the table.
    EXPECT_NE(TableEntry(face, entry), nullptr) << "entry " << entry;
    EXPECT_NE(TableEntry(face, entry + 1), nullptr) << "entry " << entry + 1;
    EXPECT_NE(TableEntry(face, entry), TableEntry(face, entry + 1)) << "entries " << entry << " and " << entry + 1;
}

// Every segment kind answers its segment id with the 22 slots of the
// segment interface, whatever its bases.
const tSlotPin<cKXDBSegment> kSegmentSlots[] = {SEGMENT_SLOTS(cKXDBSegment)};

TEST(ResourcesTableSlots, EverySegmentHasTheSegmentTable)
{
    // Storing the objects as cKXDBSegment pointers moves each pointer to its segment part, which
    // is not at the object's start for the directory and sprite segments. The sprite segment is
    // first converted to its indexed file and from there to the segment. The loop then uses one
    // pin array for all six, and Release on that part destroys the whole object.
    cKXDBSegment* segments[] = {
        new cKXDBSegmentIndexedFile(), new cKXDBSegmentMemory(0x65), new cKXDBSegmentDirectory(),
        new cKXDBSegmentQIFF(),        new cKXDBSegmentPacked(),     static_cast<cKXDBSegmentIndexedFile*>(new cORBDBSegmentSprite()),
    };
    const cKXResKey absent{1, 2, 3};
    for (cKXDBSegment* segment : segments) {
        segment->AddRef();
        void* face = ExpectFaceTable(segment, kKXIIDDBSegment, segment, kSegmentSlots);
        EXPECT_FALSE(CallEntry<bool>(face, 11, &absent)) << "11 RecordExists of a key not stored";
        // Entries 8 to 14 and 15 to 21 run in parallel: an operation's Do counterpart is seven
        // further, so RecordExists at 11 goes with DoRecordExists at 18. Both are asked on a
        // segment that was never initialised or opened, so they must be able to answer false
        // without any storage behind them.
        EXPECT_FALSE(CallEntry<bool>(face, 18, &absent)) << "18 DoRecordExists of a key not stored";
        segment->Release();
    }
}

// The file-segment interface (0xC2420840) of the indexed file, and of the
// sprite segment that derives from it.
using FileSegment = cKXDBFileSegment;
// Numbers belong to a face, not to an object. Shutdown is entry 5 here but 4 in the segment table
// of the same class, where 5 is GetSegmentID. A caller that mixes up the two pointers therefore
// runs a different function without any error from the compiler.
const tSlotPin<FileSegment> kFileSegmentSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(FileSegment),        TRAVONEL_SLOT(FileSegment, 3, Init),
    TRAVONEL_SLOT(FileSegment, 4, GetFileName),    TRAVONEL_SLOT(FileSegment, 5, Shutdown),
    TRAVONEL_SLOT(FileSegment, 6, OpenExistingFile), TRAVONEL_SLOT(FileSegment, 7, CreateFile),
};

TEST(ResourcesTableSlots, FileSegment)
{
    // Converting the sprite segment to its indexed file on the way into the array lets one loop
    // check both classes. What is expected is the FileSegment part of each file, so a sprite
    // segment has to hand out the interface it inherits and not one of its own first base.
    cKXDBSegmentIndexedFile* files[] = {new cKXDBSegmentIndexedFile(), new cORBDBSegmentSprite()};
    for (cKXDBSegmentIndexedFile* file : files) {
        file->AddRef();
        void* face = ExpectFaceTable(file, kKXIIDDBFileSegment, static_cast<FileSegment*>(file), kFileSegmentSlots);
        // Shutdown has to succeed even when no file was ever bound, so that it can be called
        // without asking first whether one is open.
        EXPECT_TRUE(CallEntry<bool>(face, 5)) << "5 Shutdown of an unbound file";
        file->Release();
    }
}

// The record stream's raw view (0x20E485D4).
using Raw = cKXDBRecordRaw;
// This view repeats some operations of the record table under other numbers: GetSize is 3 here and
// 4 there, Read is 4 here and 23 there.
const tSlotPin<Raw> kRecordRawSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Raw),      TRAVONEL_SLOT(Raw, 3, GetSize), TRAVONEL_SLOT(Raw, 4, Read),
    TRAVONEL_SLOT(Raw, 5, ForEachPiece), TRAVONEL_SLOT(Raw, 6, IsWriting),
};

TEST(ResourcesTableSlots, RecordRaw)
{
    auto* stream = new cKXDBRecordStream(nullptr, cKXResKey{1, 2, 3});
    stream->AddRef();
    void* face = ExpectFaceTable(stream, kKXIIDDBRecordRaw, static_cast<Raw*>(stream), kRecordRawSlots);
    // A stream made without a segment or data starts out in writing state. This agrees with the
    // RecordStream test, where WriteU32 succeeds on such a stream without any call to open it
    // first.
    EXPECT_TRUE(CallEntry<bool>(face, 6)) << "6 IsWriting of a new stream";
    stream->Release();
}

// Every record kind answers kKXIIDDBRecord with the 48 slots of the record
// interface, also where the record is not its first base.
const tSlotPin<cKXDBRecord> kRecordSlots[] = {RECORD_SLOTS(cKXDBRecord)};

TEST(ResourcesTableSlots, EveryRecordHasTheRecordTable)
{
    // The block outlives the loop in which the memory record is released, so the record never
    // points at an array that has gone.
    uint8_t block[8] = {};
    auto* qiff = new cKXDBSegmentQIFF();
    // The segment gets a reference of its own because a QIFF record stream is built with a pointer
    // to it. It is released only after the loop has released the records, so the segment is still
    // there when that stream is destroyed.
    qiff->AddRef();
    // As with the segments, each pointer is moved to the record part of its object on the way into
    // the array. For cKXDBRecordStreamDirectory this is the second base; its start belongs to the
    // file-record interface, where entry 3 is GetSize and not GetKey.
    cKXDBRecord* records[] = {
        new cKXDBRecordStream(nullptr, cKXResKey{1, 2, 3}),
        new cKXDBMemoryRecord(nullptr, cKXResKey{1, 2, 3}, block, 8, false),
        new cKXDBPendingRecord(cKXResKey{1, 2, 3}),
        new cKXModuleBitmapRecord(),
        new cKXDBRecordStreamQIFF(cKXResKey{1, 2, 3}, qiff),
        new cKXDBRecordStreamDirectory(),
    };
    for (cKXDBRecord* record : records) {
        record->AddRef();
        void* face = ExpectFaceTable(record, kKXIIDDBRecord, record, kRecordSlots);
        // A failed query would leave no table to call through, so the test has to stop here and
        // not merely note the failure as an EXPECT would.
        ASSERT_NE(face, nullptr);
        // Pointers are compared here, not keys: entry 3 must hand out the same address as the
        // ordinary call. Five of the six records could not be told apart by a key's value alone if
        // all were given the same one, and a copy of the key would pass such a test.
        EXPECT_EQ(CallEntry<const cKXResKey*>(face, 3), record->GetKey()) << "3 GetKey";
        record->Release();
    }
    qiff->Release();
}

// The memory segment's records give their second interface (0x035B2D97).
using MemoryFace = cKXDBMemoryRecordInterface;
// Its GetKey and GetSize have the same numbers as in the record table, but from 5 on the two
// differ: 5 is Read here and ReadU8Array there. The matching first numbers are no sign that the
// faces can be exchanged.
const tSlotPin<MemoryFace> kMemoryRecordSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(MemoryFace),   TRAVONEL_SLOT(MemoryFace, 3, GetKey), TRAVONEL_SLOT(MemoryFace, 4, GetSize),
    TRAVONEL_SLOT(MemoryFace, 5, Read),      TRAVONEL_SLOT(MemoryFace, 6, Write), TRAVONEL_SLOT(MemoryFace, 7, IsWriting),
    TRAVONEL_SLOT(MemoryFace, 8, Rebase),    TRAVONEL_SLOT(MemoryFace, 9, Place),
};

TEST(ResourcesTableSlots, MemoryRecordInterface)
{
    uint8_t block[4] = {};
    // Holds one object twice, as a record for counting references and as the face the query must
    // hand out. Both pointers are converted when the cases are filled in, while the concrete type
    // is still known; afterwards a cKXDBRecord pointer could not be cast to MemoryFace by
    // static_cast.
    struct Case {
        cKXDBRecord* record;
        MemoryFace* face;
        bool writing;
    };
    auto* memory = new cKXDBMemoryRecord(nullptr, cKXResKey{}, block, 4, false);
    auto* pending = new cKXDBPendingRecord(cKXResKey{});
    // The two classes share the interface but differ in state: a memory record built over an
    // existing block is not writing, a pending record is. Calling entry 7 on both with opposite
    // answers shows that the table leads to each class's own function.
    const Case cases[] = {{memory, memory, false}, {pending, pending, true}};
    for (const Case& c : cases) {
        c.record->AddRef();
        void* face = ExpectFaceTable(c.record, kKXIIDDBMemoryRecord, c.face, kMemoryRecordSlots);
        EXPECT_EQ(CallEntry<bool>(face, 7), c.writing) << "7 IsWriting";
        c.record->Release();
    }
}

// The cached resource's table (0x80199683), first or second part of each
// resource kind: its fifteen, then the destructor.
const tSlotPin<cKXResource> kResourceSlots[] = {RESOURCE_SLOTS(cKXResource)};

TEST(ResourcesTableSlots, EveryResourceHasTheResourceTable)
{
    // The array holds the cKXResource part of each object, wherever it lies among the bases, and
    // the query for kKXIIDResource has to give back exactly that pointer.
    cKXResource* resources[] = {new cKXImageResource(), new cKXKeyMapResource(), new cKXPaletteResource(),
                                new cKXStringResource()};
    for (cKXResource* resource : resources) {
        resource->AddRef();
        void* face = ExpectFaceTable(resource, kKXIIDResource, resource, kResourceSlots);
        // The pinned operations fill entries 0 to 14, so the destructor takes 15 and 16. A virtual
        // function added before it in cKXResource would move the pair and break callers that
        // destroy a resource by number.
        ExpectDestructorPair(face, 15);
        ASSERT_NE(face, nullptr);
        // GetInstance answers with a pointer into the resource's own key, not with the number
        // itself, so the address is compared. Whoever writes through that pointer changes the key
        // in place.
        EXPECT_EQ(CallEntry<uint32_t*>(face, 9), &resource->GetKey()->instance) << "9 GetInstance";
        // One AddRef was made above, and a count of 1 shows that the reference taken by the query
        // has been returned. A face obtained from ExpectFaceTable is therefore borrowed and stays
        // valid only while the test holds its own reference.
        EXPECT_EQ(CallEntry<uint32_t>(face, 11), 1u) << "11 GetRefCount";
        resource->Release();
    }
}

// The loaders' tables (0x8019966F): the loader's ten slots.
template <class Loader>
void ExpectLoaderTable(Loader* loader)
{
    // Loader is the template parameter here and hides the alias for cKXTokenLoader declared
    // further up. The pins are built inside the function because they name the members of the
    // class being checked, so each loader is compared with its own overrides and not with those of
    // a common base.
    const tSlotPin<Loader> pins[] = {LOADER_SLOTS(Loader)};
    loader->AddRef();
    void* face = ExpectFaceTable(loader, kKXIIDResourceLoader, loader, pins);
    EXPECT_FALSE(CallEntry<bool>(face, 7, uintptr_t{0})) << "7 answers false";
    void* out = nullptr;
    // The loader is asked to create a resource of type 0x1234, which none of the six handles, and
    // has to refuse. A loader that came to accept that number would fail here for a reason
    // unrelated to its table.
    EXPECT_FALSE(CallEntry<bool>(face, 4, 0x1234u, kKXIIDResource, &out)) << "4 CreateResourceObject of another type";
    loader->Release();
}

TEST(ResourcesTableSlots, Loaders)
{
    // Each new loader is handed to the helper, which takes the first reference and drops it at the
    // end, so nothing is left to free here. A new loader class needs just one more line of this
    // kind.
    ExpectLoaderTable(new cKXImageBufferLoader());
    ExpectLoaderTable(new cKXPaletteLoader());
    ExpectLoaderTable(new cKXKeyMapLoader());
    ExpectLoaderTable(new cKXStringLoader());
    ExpectLoaderTable(new cKXSerialLoader());
    ExpectLoaderTable(new cKXTokenLoader());
}

// The image buffer loader's load-settings interface (0xA2C72982).
using LoadSettings = cORBBufferLoaderInterface;
// This table belongs to a second interface of the image loader. Entry 3 is LoadImageFile here,
// while entry 3 of the loader interface on the same object is LoadResource.
const tSlotPin<LoadSettings> kLoadSettingsSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(LoadSettings),
    TRAVONEL_SLOT(LoadSettings, 3, LoadImageFile),
    TRAVONEL_SLOT(LoadSettings, 4, SaveImageFile),
    TRAVONEL_SLOT(LoadSettings, 5, LoadModuleBitmap),
    TRAVONEL_SLOT(LoadSettings, 6, LoadProgramBitmap),
    TRAVONEL_SLOT(LoadSettings, 7, LoadImageRecord),
    TRAVONEL_SLOT(LoadSettings, 8, SaveImageRecord),
    TRAVONEL_SLOT(LoadSettings, 9, SetLoadFlag),
    TRAVONEL_SLOT(LoadSettings, 10, SetPixelFormat),
    TRAVONEL_SLOT(LoadSettings, 11, PushSaveFormat),
    TRAVONEL_SLOT(LoadSettings, 12, PopSaveFormat),
    TRAVONEL_SLOT(LoadSettings, 13, GetSaveFormat),
};

TEST(ResourcesTableSlots, ImageBufferLoadSettings)
{
    auto* loader = new cKXImageBufferLoader();
    loader->AddRef();
    void* face = ExpectFaceTable(loader, kORBIIDBufferLoader, static_cast<LoadSettings*>(loader), kLoadSettingsSlots);
    // The four calls trace a small stack that starts with one format. The push makes it two and
    // puts 0x55D4FB53 on top, where entry 13 finds it; the first pop goes back to one and
    // succeeds. The second is refused because the last format must stay, so GetSaveFormat has
    // something to answer at all times.
    EXPECT_TRUE(CallEntry<bool>(face, 11, 0x55D4FB53u)) << "11 PushSaveFormat";
    EXPECT_EQ(CallEntry<uint32_t>(face, 13), 0x55D4FB53u) << "13 GetSaveFormat";
    EXPECT_TRUE(CallEntry<bool>(face, 12)) << "12 PopSaveFormat";
    EXPECT_FALSE(CallEntry<bool>(face, 12)) << "12 PopSaveFormat keeps the bottom";
    loader->Release();
}

// The palette loader's palette-file interface (0x5E1).
TEST(ResourcesTableSlots, PaletteFile)
{
    using PaletteFile = cKXPaletteFileInterface;
    auto* loader = new cKXPaletteLoader();
    loader->AddRef();
    // The interface adds a single operation, so its pins are written in place. The pointer
    // expected is the PaletteFile part, which the loader hands out besides its loader interface.
    ExpectFaceTable(loader, kKXIIDPaletteFile, static_cast<PaletteFile*>(loader),
                    {TRAVONEL_INTERFACE_SLOTS(PaletteFile), TRAVONEL_SLOT(PaletteFile, 3, LoadPaletteFile)});
    loader->Release();
}

// The two resource modules' director tables (0xA21EE941): the director's
// fifteen, the destructor, then RegisterURLs and AddDirector one further.
using Director = cKXCOMDirector;
// The gap between 14 and 17 is the destructor pair, checked by ExpectDestructorPair in the test.
// The design counts a destructor once and this table holds it twice, so the operations behind it
// are one higher: the design's 16 and 17 are 17 and 18 here.
const tSlotPin<Director> kDirectorSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Director),
    TRAVONEL_SLOT(Director, 3, InitializeCOM),
    TRAVONEL_SLOT(Director, 4, InitModule),
    TRAVONEL_SLOT(Director, 5, EnumClassObjects),
    TRAVONEL_SLOT(Director, 6, GetClassObject),
    TRAVONEL_SLOT(Director, 7, CanUnloadNow),
    TRAVONEL_SLOT(Director, 8, ReservedCall8),
    TRAVONEL_SLOT(Director, 9, GetRefCount),
    TRAVONEL_SLOT(Director, 10, DecRef),
    TRAVONEL_SLOT(Director, 11, GetFrameWork),
    TRAVONEL_SLOT(Director, 12, GetCOMLibrary),
    TRAVONEL_SLOT(Director, 13, GetDirectorID),
    TRAVONEL_SLOT(Director, 14, GetPath),
    TRAVONEL_SLOT(Director, 17, RegisterURLs),
    TRAVONEL_SLOT(Director, 18, AddDirector),
};

TEST(ResourcesTableSlots, ResourceModules)
{
    struct Case {
        cKXCOMDirector* module;
        uint32_t id;
    };
    // The modules come from accessor functions and are not created by the test, so it neither
    // takes nor drops a reference of its own. Both have the same table layout, and the id from
    // entry 13 is what tells them apart: two accessors returning the same module would fail on one
    // of the ids.
    const Case cases[] = {{GetResourceModule(), 0xC3CAEC3B}, {GetResourceModule2(), 0xA431A334}};
    for (const Case& c : cases) {
        void* face = ExpectFaceTable(c.module, kKXIIDCOMDirector, c.module, kDirectorSlots);
        ExpectDestructorPair(face, 15);
        EXPECT_EQ(CallEntry<uint32_t>(face, 13), c.id) << "13 GetDirectorID";
    }
}

// The LZO compressor (0x8359908E): the compressor interface's nine.
using Compressor = cWQCompressor;
const tSlotPin<Compressor> kCompressorSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Compressor),           TRAVONEL_SLOT(Compressor, 3, Compress),
    TRAVONEL_SLOT(Compressor, 4, Decompress),        TRAVONEL_SLOT(Compressor, 5, GetMaxCompressedSize),
    TRAVONEL_SLOT(Compressor, 6, GetCompressedSize), TRAVONEL_SLOT(Compressor, 7, GetUncompressedSize),
    TRAVONEL_SLOT(Compressor, 8, GetVersion),
};

TEST(ResourcesTableSlots, LZOCompressor)
{
    auto* lzo = new cKXLZOCompressor();
    lzo->AddRef();
    void* face = ExpectFaceTable(lzo, kWQIIDCompressor, static_cast<Compressor*>(lzo), kCompressorSlots);
    // The bound is 37 above the 640 bytes put in, since data that LZO cannot shrink comes out
    // longer than it went in. A caller sizes its output buffer by this number, so an answer that
    // is too small would let Compress run past the end.
    EXPECT_EQ(CallEntry<uint32_t>(face, 5, 640u), 677u) << "5 GetMaxCompressedSize";
    lzo->Release();
}

// The resource manager's interface (0x001995E7) and its system part (0x6c).
using Manager = cKXResourceManagerInterface;
// Runs without a gap from the interface's three to entry 36. Some names recur in other tables
// under other numbers: RecordExists is 12 here and 11 in a segment, OpenRecord 32 here and 8
// there.
const tSlotPin<Manager> kResourceManagerSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Manager),
    TRAVONEL_SLOT(Manager, 3, Init),
    TRAVONEL_SLOT(Manager, 4, Shutdown),
    TRAVONEL_SLOT(Manager, 5, GetResource),
    TRAVONEL_SLOT(Manager, 6, LoadResourceUncached),
    TRAVONEL_SLOT(Manager, 7, CreateUniqueResource),
    TRAVONEL_SLOT(Manager, 8, CreateResource),
    TRAVONEL_SLOT(Manager, 9, DiscardResource),
    TRAVONEL_SLOT(Manager, 10, SaveResources),
    TRAVONEL_SLOT(Manager, 11, SaveResource),
    TRAVONEL_SLOT(Manager, 12, RecordExists),
    TRAVONEL_SLOT(Manager, 13, GetCachedKeys),
    TRAVONEL_SLOT(Manager, 14, GetCachedKeysOfType),
    TRAVONEL_SLOT(Manager, 15, GetRecordKeys),
    TRAVONEL_SLOT(Manager, 16, RegisterLoader),
    TRAVONEL_SLOT(Manager, 17, UnregisterLoader),
    TRAVONEL_SLOT(Manager, 18, GetLoader),
    TRAVONEL_SLOT(Manager, 19, GetLoaderForKey),
    TRAVONEL_SLOT(Manager, 20, GetLoaderForResource),
    TRAVONEL_SLOT(Manager, 21, GetLoaderCount),
    TRAVONEL_SLOT(Manager, 22, GetLoaderAt),
    TRAVONEL_SLOT(Manager, 23, AddSegment),
    TRAVONEL_SLOT(Manager, 24, AddSegmentFirst),
    TRAVONEL_SLOT(Manager, 25, AddSegmentLast),
    TRAVONEL_SLOT(Manager, 26, RemoveSegment),
    TRAVONEL_SLOT(Manager, 27, HasSegment),
    TRAVONEL_SLOT(Manager, 28, GetSegmentByID),
    TRAVONEL_SLOT(Manager, 29, FindSegmentForKey),
    TRAVONEL_SLOT(Manager, 30, GetSegmentCount),
    TRAVONEL_SLOT(Manager, 31, GetSegmentAt),
    TRAVONEL_SLOT(Manager, 32, OpenRecord),
    TRAVONEL_SLOT(Manager, 33, CloseRecord),
    TRAVONEL_SLOT(Manager, 34, GetPurgeEnabled),
    TRAVONEL_SLOT(Manager, 35, SetPurgeEnabled),
    TRAVONEL_SLOT(Manager, 36, PurgeUnused),
};

using System = cKXSystemInterface;
// Used for both managers, the resource manager and the sprite image manager, since each carries
// the same system part beside its own interface.
const tSlotPin<System> kSystemSlots[] = {TRAVONEL_SYSTEM_SLOTS(System)};

TEST(ResourcesTableSlots, ResourceManager)
{
    auto* manager = new cKXResourceManager();
    manager->AddRef();
    // The manager is asked through its cKXSystem part and has to answer with its Manager part. The
    // second query further down asks the same part for the system interface, so both directions
    // out of one object are covered.
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(manager), kKXIIDResourceManager, static_cast<Manager*>(manager),
                                 kResourceManagerSlots);
    EXPECT_EQ(CallEntry<uint32_t>(face, 30), 0u) << "30 GetSegmentCount";
    // The flag is set through entry 35 before it is read through 34, so the check does not depend
    // on the value a new manager starts with.
    CallEntry<void>(face, 35, true);  // SetPurgeEnabled
    EXPECT_TRUE(CallEntry<bool>(face, 34)) << "34 GetPurgeEnabled";
    // From here on face is the system table, and the numbers change their meaning: entry 3 is
    // GetServiceID, whereas on the manager's face it would be Init.
    face = ExpectFaceTable(static_cast<cKXSystem*>(manager), kKXIIDSystem, static_cast<System*>(manager), kSystemSlots);
    EXPECT_EQ(CallEntry<uint32_t>(face, 3), 0x801998E4u) << "3 GetServiceID";
    manager->Release();
    // Release only counts down: the manager's owner destroys it.
    delete manager;
}

// The token readers and writers: the destructor (the design's 0), the nine
// reads, then the nine writes.
template <class IO>
void ExpectTokenIOTable(IO* io)
{
    // A write is its read plus 9, for example ReadU32 at 8 and WriteU32 at 17. This differs from
    // the token entries, where getter and setter are 8 apart, because the token key is read and
    // written here as well. The first operation is 2, behind the destructor pair.
    const tSlotPin<IO> pins[] = {
        TRAVONEL_SLOT(IO, 2, ReadTokenKey), TRAVONEL_SLOT(IO, 3, ReadResKey),   TRAVONEL_SLOT(IO, 4, ReadString),
        TRAVONEL_SLOT(IO, 5, ReadF32),      TRAVONEL_SLOT(IO, 6, ReadS64),      TRAVONEL_SLOT(IO, 7, ReadS32),
        TRAVONEL_SLOT(IO, 8, ReadU32),      TRAVONEL_SLOT(IO, 9, ReadU16),      TRAVONEL_SLOT(IO, 10, ReadU8),
        TRAVONEL_SLOT(IO, 11, WriteTokenKey), TRAVONEL_SLOT(IO, 12, WriteResKey), TRAVONEL_SLOT(IO, 13, WriteString),
        TRAVONEL_SLOT(IO, 14, WriteF32),    TRAVONEL_SLOT(IO, 15, WriteS64),    TRAVONEL_SLOT(IO, 16, WriteS32),
        TRAVONEL_SLOT(IO, 17, WriteU32),    TRAVONEL_SLOT(IO, 18, WriteU16),    TRAVONEL_SLOT(IO, 19, WriteU8),
    };
    ExpectTable(io, io, pins);
    // The destructor's two entries are only compared and not called: the readers and writers
    // passed in live on the stack, and the deleting entry would try to free them.
    ExpectDestructorPair(io, 0);
}

TEST(ResourcesTableSlots, TokenIO)
{
    // The record is declared first because both the binary and the text form are built on a
    // pointer to it; it is thus destroyed after them.
    cMemoryRecord record;
    cKXTokenBinaryIO binary(&record);
    ExpectTokenIOTable(&binary);
    // In binary form a U32 goes out as its four bytes with nothing around it, so the record's size
    // is 4 afterwards. This is measured before the text form is created on the same record, and
    // for the text form only the table is checked.
    EXPECT_TRUE(CallEntry<bool>(&binary, 17, 0x01020304u)) << "17 WriteU32";
    uint32_t size = 0;
    record.GetSize(&size);
    EXPECT_EQ(size, 4u);
    cKXTokenTextIO text(&record);
    ExpectTokenIOTable(&text);
}

// cKXTokenResource (0xA2ACE662): the open and entry operations, the eight
// getters and eight setters, then the destructor.
using Tokens = cKXTokenResource;
// The types run from U8 to ResKey here, roughly the reverse of a token entry's order, so numbers
// can't be carried over: U32 is 14 and 22 in this table but 9 and 17 in an entry's. The distance
// of 8 from getter to setter is the same in both.
const tSlotPin<Tokens> kTokenResourceSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Tokens),
    TRAVONEL_SLOT(Tokens, 3, Open),
    TRAVONEL_SLOT(Tokens, 4, OpenWithFormat),
    TRAVONEL_SLOT(Tokens, 5, CreateText),
    TRAVONEL_SLOT(Tokens, 6, CreateBinary),
    TRAVONEL_SLOT(Tokens, 7, GetKey),
    TRAVONEL_SLOT(Tokens, 8, GetFormat),
    TRAVONEL_SLOT(Tokens, 9, IsText),
    TRAVONEL_SLOT(Tokens, 10, HasEntry),
    TRAVONEL_SLOT(Tokens, 11, SetEntryName),
    TRAVONEL_SLOT(Tokens, 12, GetU8),
    TRAVONEL_SLOT(Tokens, 13, GetU16),
    TRAVONEL_SLOT(Tokens, 14, GetU32),
    TRAVONEL_SLOT(Tokens, 15, GetF32),
    TRAVONEL_SLOT(Tokens, 16, GetS32),
    TRAVONEL_SLOT(Tokens, 17, GetS64),
    TRAVONEL_SLOT(Tokens, 18, GetString),
    TRAVONEL_SLOT(Tokens, 19, GetResKey),
    TRAVONEL_SLOT(Tokens, 20, SetU8),
    TRAVONEL_SLOT(Tokens, 21, SetU16),
    TRAVONEL_SLOT(Tokens, 22, SetU32),
    TRAVONEL_SLOT(Tokens, 23, SetF32),
    TRAVONEL_SLOT(Tokens, 24, SetS32),
    TRAVONEL_SLOT(Tokens, 25, SetS64),
    TRAVONEL_SLOT(Tokens, 26, SetString),
    TRAVONEL_SLOT(Tokens, 27, SetResKey),
};

TEST(ResourcesTableSlots, TokenResource)
{
    auto* tokens = new cKXTokenResource();
    tokens->AddRef();
    void* face = ExpectFaceTable(tokens, kKXIIDTokenResource, tokens, kTokenResourceSlots);
    ExpectDestructorPair(face, 28);
    // A resource that has not been opened reports format 0, so 0 has to be read as no format yet.
    EXPECT_EQ(CallEntry<uint32_t>(face, 8), 0u) << "8 GetFormat while closed";
    const cKXTokenKey key{5, kKXTokenU32, 1};
    const uint32_t value = 42;
    // No entry was added beforehand and the resource is not open, yet the set succeeds: it creates
    // the entry from the key, in memory. The key's count is 1, so index 0 is the only valid one.
    // The get below must use the same key to find the value 42 again.
    EXPECT_TRUE(CallEntry<bool>(face, 22, &key, &value, 0u)) << "22 SetU32";
    uint32_t out = 0;
    EXPECT_TRUE(CallEntry<bool>(face, 14, &key, &out, 0u)) << "14 GetU32";
    EXPECT_EQ(out, 42u);
    tokens->Release();
}

// The token-target interface (0xA2ACE668) a resource gives the token loader.
class cTokenTargetProbe : public cKXTokenTarget {
public:
    // The probe lives on the stack, so its counting is a stub: the fixed 1 never reaches 0 and
    // nothing tries to free it. As the query refuses every id, the test goes through ExpectTable
    // with the face given directly.
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool ReadTokens(cKXTokenResource*) override { return true; }
    bool WriteTokens(cKXTokenResource*) override { return true; }
    bool IsText() override { return true; }
};

TEST(ResourcesTableSlots, TokenTarget)
{
    using Target = cKXTokenTarget;
    // The probe does not override ReservedCall5, so the call through entry 5 reaches the
    // interface's own body. Its answer of false is what a target gets when it leaves the reserved
    // operation alone.
    cTokenTargetProbe probe;
    Target* target = &probe;
    ExpectTable(target, target,
                {TRAVONEL_INTERFACE_SLOTS(Target), TRAVONEL_SLOT(Target, 3, ReadTokens),
                 TRAVONEL_SLOT(Target, 4, WriteTokens), TRAVONEL_SLOT(Target, 5, ReservedCall5),
                 TRAVONEL_SLOT(Target, 6, IsText)});
    EXPECT_FALSE(CallEntry<bool>(target, 5, uintptr_t{0})) << "5 answers false";
}

// The self-serialising interface (0x7A1E9434) the serial loader asks for.
class cSelfSerializingProbe : public cKXSelfSerializing {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Reading answers true and writing false so that the two can be told apart. If both gave the
    // same answer, an exchange of entries 3 and 4 would go unnoticed by the calls in the test.
    bool ReadFromRecord(cKXDBRecord*) override { return true; }
    bool WriteToRecord(cKXDBRecord*) override { return false; }
};

TEST(ResourcesTableSlots, SelfSerializing)
{
    using Self = cKXSelfSerializing;
    cSelfSerializingProbe probe;
    Self* self = &probe;
    ExpectTable(self, self,
                {TRAVONEL_INTERFACE_SLOTS(Self), TRAVONEL_SLOT(Self, 3, ReadFromRecord),
                 TRAVONEL_SLOT(Self, 4, WriteToRecord)});
    // The null record is harmless only because the probe ignores its argument. The cast gives the
    // null the pointer type that the operation takes.
    EXPECT_TRUE(CallEntry<bool>(self, 3, static_cast<cKXDBRecord*>(nullptr))) << "3 reads";
    EXPECT_FALSE(CallEntry<bool>(self, 4, static_cast<cKXDBRecord*>(nullptr))) << "4 writes";
}

// The palette resource's palette part (0x5DE): the palette's fourteen, then
// the destructor.
using Palette = cKXPalette;
// Fourteen operations fill entries 0 to 13, which puts the destructor at 14 and 15. In the
// resource table of the same object 14 is ReservedCall14 and the destructor starts at 15.
const tSlotPin<Palette> kPaletteSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Palette), TRAVONEL_SLOT(Palette, 3, Init),       TRAVONEL_SLOT(Palette, 4, Shutdown),
    TRAVONEL_SLOT(Palette, 5, GetCount), TRAVONEL_SLOT(Palette, 6, GetBits),   TRAVONEL_SLOT(Palette, 7, GetEntry),
    TRAVONEL_SLOT(Palette, 8, SetEntry), TRAVONEL_SLOT(Palette, 9, Touch),     TRAVONEL_SLOT(Palette, 10, Alloc),
    TRAVONEL_SLOT(Palette, 11, GetData), TRAVONEL_SLOT(Palette, 12, Reserved1), TRAVONEL_SLOT(Palette, 13, Reserved2),
};

TEST(ResourcesTableSlots, PaletteResource)
{
    auto* palette = new cKXPaletteResource();
    palette->AddRef();
    void* face = ExpectFaceTable(palette, kKXIIDPalette, static_cast<Palette*>(palette), kPaletteSlots);
    ExpectDestructorPair(face, 14);
    EXPECT_TRUE(CallEntry<bool>(face, 3)) << "3 Init";
    // The reserved entry must exist and answer false, so that the operations keep their numbers
    // and a caller that tries it learns that nothing was done.
    EXPECT_FALSE(CallEntry<bool>(face, 12)) << "12 answers false";
    palette->Release();
}

// The key map's interface (0x42E3EA4B).
TEST(ResourcesTableSlots, KeyMapResource)
{
    using KeyMap = cKXKeyMap;
    auto* keys = new cKXKeyMapResource();
    keys->AddRef();
    void* face = ExpectFaceTable(static_cast<KeyMap*>(keys), kKXIIDKeyMap, static_cast<KeyMap*>(keys),
                                 {TRAVONEL_INTERFACE_SLOTS(KeyMap), TRAVONEL_SLOT(KeyMap, 3, Enumerate),
                                  TRAVONEL_SLOT(KeyMap, 4, Parse), TRAVONEL_SLOT(KeyMap, 5, Write)});
    cMemoryRecord record;
    // Parse has a counterpart at entry 5, but a key map refuses to write itself even with a usable
    // record to write into. The record is cast to cKXDBRecord first, so that the operation
    // receives the address of that part.
    EXPECT_FALSE(CallEntry<bool>(face, 5, static_cast<cKXDBRecord*>(&record))) << "5 a key map is not written";
    keys->Release();
}

// The image resource's image interface (0x22B9DA52), its second part.
using Image = cKXImageResourceInterface;
// SetBuffer and GetBuffer begin at 3 in this face, while the same object's resource face has
// GetKey and GetKeyAlias at those entries.
const tSlotPin<Image> kImageResourceSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Image),     TRAVONEL_SLOT(Image, 3, SetBuffer), TRAVONEL_SLOT(Image, 4, GetBuffer),
    TRAVONEL_SLOT(Image, 5, QueryBuffer), TRAVONEL_SLOT(Image, 6, Read),     TRAVONEL_SLOT(Image, 7, Write),
};

TEST(ResourcesTableSlots, ImageResource)
{
    auto* image = new cKXImageResource();
    image->AddRef();
    void* face = ExpectFaceTable(static_cast<cKXResource*>(image), kKXIIDImageResource, static_cast<Image*>(image),
                                 kImageResourceSlots);
    // Setting a null buffer is a valid request that answers true and leaves the image with none.
    // GetBuffer therefore has to answer false afterwards, and as no buffer was handed out there is
    // nothing for the test to release.
    EXPECT_TRUE(CallEntry<bool>(face, 3, static_cast<cKXBuffer*>(nullptr))) << "3 SetBuffer";
    cKXBuffer* buffer = nullptr;
    EXPECT_FALSE(CallEntry<bool>(face, 4, &buffer)) << "4 GetBuffer without a buffer";
    image->Release();
}

// The directory segment's own interface (0x7F), its first base.
using DirectoryFace = cKXDBDirectorySegment;
// The order resembles the segment table but is not the same: GetPath comes in at 5, so
// GetSegmentID is 6 here and 5 there. GetSegment at 13 is the way from this face to the segment's.
const tSlotPin<DirectoryFace> kDirectorySegmentSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(DirectoryFace),
    TRAVONEL_SLOT(DirectoryFace, 3, Init),
    TRAVONEL_SLOT(DirectoryFace, 4, Shutdown),
    TRAVONEL_SLOT(DirectoryFace, 5, GetPath),
    TRAVONEL_SLOT(DirectoryFace, 6, GetSegmentID),
    TRAVONEL_SLOT(DirectoryFace, 7, GetTypeMap),
    TRAVONEL_SLOT(DirectoryFace, 8, FindRecordFileName),
    TRAVONEL_SLOT(DirectoryFace, 9, GetRecordFilePath),
    TRAVONEL_SLOT(DirectoryFace, 10, KeyFromFileName),
    TRAVONEL_SLOT(DirectoryFace, 11, CreateUniqueKey),
    TRAVONEL_SLOT(DirectoryFace, 12, CopyTypeMap),
    TRAVONEL_SLOT(DirectoryFace, 13, GetSegment),
};

TEST(ResourcesTableSlots, DirectorySegment)
{
    auto* directory = new cKXDBSegmentDirectory();
    directory->AddRef();
    void* face = ExpectFaceTable(static_cast<cKXDBSegment*>(directory), kKXIIDDBDirectorySegment,
                                 static_cast<DirectoryFace*>(directory), kDirectorySegmentSlots);
    // What comes back must be the cKXDBSegment part, which differs from the object's start because
    // this interface is the first base. Comparing against the cast pointer catches a GetSegment
    // that returns the unadjusted address.
    EXPECT_EQ(CallEntry<cKXDBSegment*>(face, 13), static_cast<cKXDBSegment*>(directory)) << "13 GetSegment";
    EXPECT_EQ(CallEntry<cKXDBTypeExtensionMap*>(face, 7), directory->GetTypeMap()) << "7 GetTypeMap";
    directory->Release();
}

// The type table (0x80): its operations, the destructor, then GetCount.
using TypeMap = cKXDBTypeExtensionMap;
// Entries 8 and 9 are left out for the destructor pair, which the test checks separately. GetCount
// comes after the destructor in the class, hence 10 and not 8; moving its declaration up would
// renumber it and the destructor.
const tSlotPin<TypeMap> kTypeMapSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(TypeMap),              TRAVONEL_SLOT(TypeMap, 3, Add),
    TRAVONEL_SLOT(TypeMap, 4, FindTypeByExtension),  TRAVONEL_SLOT(TypeMap, 5, FindExtensionByType),
    TRAVONEL_SLOT(TypeMap, 6, Clear),                TRAVONEL_SLOT(TypeMap, 7, CopyFrom),
    TRAVONEL_SLOT(TypeMap, 10, GetCount),
};

TEST(ResourcesTableSlots, TypeExtensionMap)
{
    auto* types = new cKXDBTypeExtensionMap();
    types->AddRef();
    void* face = ExpectFaceTable(types, kKXIIDDBTypeExtensionMap, types, kTypeMapSlots);
    ExpectDestructorPair(face, 8);
    const cWQString extension(".txt");
    // The extension is passed as its string interface, which is the part of cWQString that Add
    // takes. The map starts empty, so a count of 1 afterwards shows that the entry was stored, and
    // that entry 10 is reached beyond the destructor.
    EXPECT_TRUE(CallEntry<bool>(face, 3, 7u, static_cast<const cWQStringInterface*>(&extension))) << "3 Add";
    EXPECT_EQ(CallEntry<uint32_t>(face, 10), 1u) << "10 GetCount";
    types->Release();
}

// The directory's record stream: its file-record interface (0xA2438BDB)
// comes first, the record table second.
using Commit = cKXDBRecordCommit;
// Commit is both the alias of the class and the name of its operation at entry 15, so in that pin
// the first word is the class and the last the member. Commit and Abort come last, after Open.
const tSlotPin<Commit> kRecordCommitSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Commit),  TRAVONEL_SLOT(Commit, 3, GetSize),      TRAVONEL_SLOT(Commit, 4, Read),
    TRAVONEL_SLOT(Commit, 5, Write),    TRAVONEL_SLOT(Commit, 6, ReadSome),     TRAVONEL_SLOT(Commit, 7, WriteSome),
    TRAVONEL_SLOT(Commit, 8, GetPosition), TRAVONEL_SLOT(Commit, 9, Seek),      TRAVONEL_SLOT(Commit, 10, Flush),
    TRAVONEL_SLOT(Commit, 11, GetPath), TRAVONEL_SLOT(Commit, 12, GetFileName), TRAVONEL_SLOT(Commit, 13, GetExtension),
    TRAVONEL_SLOT(Commit, 14, Open),    TRAVONEL_SLOT(Commit, 15, Commit),      TRAVONEL_SLOT(Commit, 16, Abort),
};

TEST(ResourcesTableSlots, RecordCommit)
{
    auto* stream = new cKXDBRecordStreamDirectory();
    stream->AddRef();
    void* face = ExpectFaceTable(static_cast<cKXDBRecord*>(stream), kKXIIDDBRecordCommit, static_cast<Commit*>(stream),
                                 kRecordCommitSlots);
    // The start value of 7 is there to be overwritten. A failing GetPosition still has to set the
    // position to 0, and with a start value of 0 the check could not tell whether it did.
    uint32_t position = 7;
    EXPECT_FALSE(CallEntry<bool>(face, 8, &position)) << "8 GetPosition while not open";
    EXPECT_EQ(position, 0u);
    stream->Release();
}

// The chunk file: the destructor (the design's 0), then its 41 operations
// one further.
using Chunks = cKXQIFFFile;
// The 41 operations fill entries 2 to 42. The design's number 1 is entry 2 here and its 41 is 42,
// because the destructor takes two entries in front. There are no interface entries, so a chunk
// file is owned directly and not counted.
const tSlotPin<Chunks> kQIFFFileSlots[] = {
    TRAVONEL_SLOT(Chunks, 2, GetPath),          TRAVONEL_SLOT(Chunks, 3, SetPath),
    TRAVONEL_SLOT(Chunks, 4, OpenForRead),      TRAVONEL_SLOT(Chunks, 5, OpenForWrite),
    TRAVONEL_SLOT(Chunks, 6, OpenForAppend),    TRAVONEL_SLOT(Chunks, 7, IsOpen),
    TRAVONEL_SLOT(Chunks, 8, Close),            TRAVONEL_SLOT(Chunks, 9, GetChunkID),
    TRAVONEL_SLOT(Chunks, 10, SetChunkID),      TRAVONEL_SLOT(Chunks, 11, GetChunkSize),
    TRAVONEL_SLOT(Chunks, 12, GetChunkDataSize), TRAVONEL_SLOT(Chunks, 13, GetChunkIndex),
    TRAVONEL_SLOT(Chunks, 14, IsComplete),      TRAVONEL_SLOT(Chunks, 15, ReadHeader),
    TRAVONEL_SLOT(Chunks, 16, ReadChunkHeader), TRAVONEL_SLOT(Chunks, 17, HasHeaderWord1),
    TRAVONEL_SLOT(Chunks, 18, HasHeaderWord2),  TRAVONEL_SLOT(Chunks, 19, HasHeaderWord3),
    TRAVONEL_SLOT(Chunks, 20, ReadChunk),       TRAVONEL_SLOT(Chunks, 21, ReadChunkData),
    TRAVONEL_SLOT(Chunks, 22, First),           TRAVONEL_SLOT(Chunks, 23, Next),
    TRAVONEL_SLOT(Chunks, 24, Previous),        TRAVONEL_SLOT(Chunks, 25, Find),
    TRAVONEL_SLOT(Chunks, 26, FindNext),        TRAVONEL_SLOT(Chunks, 27, FindFirst),
    TRAVONEL_SLOT(Chunks, 28, GoTo),            TRAVONEL_SLOT(Chunks, 29, CountSteps),
    TRAVONEL_SLOT(Chunks, 30, WriteChunk),      TRAVONEL_SLOT(Chunks, 31, WriteChunkParts),
    TRAVONEL_SLOT(Chunks, 32, WriteHeader),     TRAVONEL_SLOT(Chunks, 33, EndChunk),
    TRAVONEL_SLOT(Chunks, 34, ClearChunkID),    TRAVONEL_SLOT(Chunks, 35, DeleteChunk),
    TRAVONEL_SLOT(Chunks, 36, Compact),         TRAVONEL_SLOT(Chunks, 37, GetMode),
    TRAVONEL_SLOT(Chunks, 38, EnterChunkData),  TRAVONEL_SLOT(Chunks, 39, BeginChunk),
    TRAVONEL_SLOT(Chunks, 40, Read),            TRAVONEL_SLOT(Chunks, 41, Skip),
    TRAVONEL_SLOT(Chunks, 42, Write),
};

TEST(ResourcesTableSlots, QIFFFile)
{
    // The file need not exist: constructing a cKXQIFFFile only records the path, and IsOpen stays
    // false until one of the open operations is called.
    const cWQString path("no such file.qif");
    cKXQIFFFile chunks(path);
    ExpectTable(&chunks, &chunks, kQIFFFileSlots);
    ExpectDestructorPair(&chunks, 0);
    EXPECT_FALSE(CallEntry<bool>(&chunks, 7)) << "7 IsOpen";
    // The operation returns a reference, and taking the address on both sides shows that it is the
    // file's own path object and not a copy of the same text.
    EXPECT_EQ(&CallEntry<const cWQString&>(&chunks, 2), &chunks.GetPath()) << "2 GetPath";
}

// The QIFF segment's compaction interface (0x40674664).
TEST(ResourcesTableSlots, Compactable)
{
    using Compactable = cKXDBCompactable;
    auto* segment = new cKXDBSegmentQIFF();
    segment->AddRef();
    void* face = ExpectFaceTable(static_cast<cKXDBSegment*>(segment), kKXIIDDBCompactable,
                                 static_cast<Compactable*>(segment),
                                 {TRAVONEL_INTERFACE_SLOTS(Compactable), TRAVONEL_SLOT(Compactable, 3, Compact)});
    // With no chunk file open there is nothing to compact, and the segment has to say so by
    // answering false. A caller can thus use the interface on a segment that has not been
    // initialised.
    EXPECT_FALSE(CallEntry<bool>(face, 3)) << "3 Compact without a chunk file";
    segment->Release();
}

// The packed segment's packed-file interface (0xA329F979).
using Packed = cKXDBPackedFile;
// Init and Shutdown are at 3 and 4, the same numbers as in the segment table, but the two part at
// 5: GetFileName here, GetSegmentID there.
const tSlotPin<Packed> kPackedFileSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Packed),     TRAVONEL_SLOT(Packed, 3, Init),         TRAVONEL_SLOT(Packed, 4, Shutdown),
    TRAVONEL_SLOT(Packed, 5, GetFileName), TRAVONEL_SLOT(Packed, 6, OpenPackFile), TRAVONEL_SLOT(Packed, 7, CreatePackFile),
    TRAVONEL_SLOT(Packed, 8, GetVersion),  TRAVONEL_SLOT(Packed, 9, Load),         TRAVONEL_SLOT(Packed, 10, CreatePack),
    TRAVONEL_SLOT(Packed, 11, SelectPack), TRAVONEL_SLOT(Packed, 12, SelectNoPack),
};

TEST(ResourcesTableSlots, PackedFile)
{
    auto* segment = new cKXDBSegmentPacked();
    segment->AddRef();
    void* face = ExpectFaceTable(static_cast<cKXDBSegment*>(segment), kKXIIDDBPackedFile, static_cast<Packed*>(segment),
                                 kPackedFileSlots);
    // The version comes from an inner file, which a new packed segment does not have. The answer
    // is then 0, so the operation must check for that file before asking it.
    EXPECT_EQ(CallEntry<uint32_t>(face, 8), 0u) << "8 GetVersion without an inner file";
    segment->Release();
}

// The string resource's string part (0x69): the string's eleven, then the
// destructor.
using Text = cWQStringInterface;
// Eleven entries, 0 to 10, so the destructor pair begins at 11. Assign at 3 takes text and a
// length, which is why the test passes both.
const tSlotPin<Text> kStringSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Text),    TRAVONEL_SLOT(Text, 3, Assign),     TRAVONEL_SLOT(Text, 4, AssignCString),
    TRAVONEL_SLOT(Text, 5, CStr),       TRAVONEL_SLOT(Text, 6, Data),       TRAVONEL_SLOT(Text, 7, Length),
    TRAVONEL_SLOT(Text, 8, IsEqual),    TRAVONEL_SLOT(Text, 9, AssignString), TRAVONEL_SLOT(Text, 10, AppendCString),
};

TEST(ResourcesTableSlots, StringResource)
{
    auto* text = new cKXStringResource();
    text->AddRef();
    void* face = ExpectFaceTable(static_cast<cWQString*>(text), kWQIIDString, static_cast<Text*>(text), kStringSlots);
    ExpectDestructorPair(face, 11);
    // The length is given apart from the text and leaves out the terminating zero: three
    // characters, so entry 7 answers 3. Counting the zero in would make both numbers 4.
    CallEntry<void>(face, 3, "abc", 3u);  // Assign
    EXPECT_EQ(CallEntry<uint32_t>(face, 7), 3u) << "7 Length";
    text->Release();
}

// Classes whose one virtual operation is the destructor: the deleting
// entry destroys and frees (the leak checker sees it).
TEST(ResourcesTableSlots, DestructorOnlyTables)
{
    auto* reference = new cKXStringResRef();
    ExpectDestructorPair(reference, 0);
    // Entry 1 is the deleting one of the pair; entry 0 would run the destructor and leave the
    // memory allocated. It is called without the extra 1u that the DeletingDestructor operations
    // take. These classes keep no count that the test uses, so this call is all that frees them.
    CallEntry<void>(reference, 1);
    auto* buffer = new cORBBuffer();
    ExpectDestructorPair(buffer, 0);
    CallEntry<void>(buffer, 1);
}

// The sprite image manager's interface (0x24111122) and system part (0x6c).
using SpriteManager = cORBCitySpriteImageMgrInterface;
// The pins end at 15 with ReleaseBuffer. Files and segments have separate add and remove
// operations, in the order add, add, remove, remove for segments, so AddSegmentFile at 10 pairs
// with RemoveSegmentFile at 12 and not with its neighbour.
const tSlotPin<SpriteManager> kSpriteManagerSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(SpriteManager),
    TRAVONEL_SLOT(SpriteManager, 3, IsInitialised),
    TRAVONEL_SLOT(SpriteManager, 4, Init),
    TRAVONEL_SLOT(SpriteManager, 5, Slot5),
    TRAVONEL_SLOT(SpriteManager, 6, Shutdown),
    TRAVONEL_SLOT(SpriteManager, 7, AddSpriteFile),
    TRAVONEL_SLOT(SpriteManager, 8, RemoveSpriteFile),
    TRAVONEL_SLOT(SpriteManager, 9, AddSegment),
    TRAVONEL_SLOT(SpriteManager, 10, AddSegmentFile),
    TRAVONEL_SLOT(SpriteManager, 11, RemoveSegment),
    TRAVONEL_SLOT(SpriteManager, 12, RemoveSegmentFile),
    TRAVONEL_SLOT(SpriteManager, 13, GetImageInfo),
    TRAVONEL_SLOT(SpriteManager, 14, default_buffer_acquire),
    TRAVONEL_SLOT(SpriteManager, 15, ReleaseBuffer),
};

TEST(ResourcesTableSlots, SpriteImageManager)
{
    auto* manager = new cORBCitySpriteImageMgr();
    manager->AddRef();
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(manager), kORBIIDCitySpriteImageMgr,
                                 static_cast<SpriteManager*>(manager), kSpriteManagerSlots);
    EXPECT_FALSE(CallEntry<bool>(face, 3)) << "3 IsInitialised";
    // Entry 5 answers true without Init having been called, whereas IsInitialised has just
    // answered false, so its success says nothing about the manager being ready.
    EXPECT_TRUE(CallEntry<bool>(face, 5)) << "5 does nothing";
    ExpectFaceTable(static_cast<cKXSystem*>(manager), kKXIIDSystem, static_cast<System*>(manager), kSystemSlots);
    manager->Release();
    delete manager;  // as the resource manager's
}

// The sprite segment's own table (0x0248AA4A), its first base.
using Sprite = cORBDBSegmentSpriteInterface;
// Init and Shutdown are at 3 and 4 here and at 3 and 5 in the file-segment face of the same
// object. GetImageInfo is 7 here but 13 in the sprite image manager.
const tSlotPin<Sprite> kSpriteSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Sprite),    TRAVONEL_SLOT(Sprite, 3, Init),          TRAVONEL_SLOT(Sprite, 4, Shutdown),
    TRAVONEL_SLOT(Sprite, 5, ReadImage), TRAVONEL_SLOT(Sprite, 6, AcquireBuffer), TRAVONEL_SLOT(Sprite, 7, GetImageInfo),
};

TEST(ResourcesTableSlots, SpriteSegment)
{
    auto* sprites = new cORBDBSegmentSprite();
    sprites->AddRef();
    // The sprite interface is the first base, so the object is asked through the very part it must
    // hand out. The SpriteSegmentIndexedFile test asks the same class through its segment part
    // instead.
    void* face = ExpectFaceTable(static_cast<Sprite*>(sprites), kORBIIDDBSegmentSprite, static_cast<Sprite*>(sprites),
                                 kSpriteSlots);
    cORBImageInfo info{};
    const cKXResKey key{1, 2, 3};
    // The target comes first and the key second. With no file bound there is no image to describe,
    // so the call must answer false before it looks anything up.
    EXPECT_FALSE(CallEntry<bool>(face, 7, &info, &key)) << "7 GetImageInfo of an unbound segment";
    sprites->Release();
}
// The game's state (0xFA2), called by slot number from the game's modules:
// the window at 3, then slots 4 to 38.
using GameState = cORBGameStateInterface;
// A minimal game state for checking the table: it supplies only the three interface operations and
// takes the bodies of entries 3 to 38 from the interface class. Its counter is public so that the
// test can read it after the query.
class cGameStateObject : public GameState {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        // The null check comes first, so a query without a place for the answer is refused before
        // anything is written. For an unknown id the caller's pointer is left as it was.
        if (out == nullptr || iid != kORBIIDGameState)
            return false;
        *out = static_cast<GameState*>(this);
        // A successful query always counts up, so whoever receives the pointer owes one Release.
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefs; }
    // Release only counts down and never deletes, because the test's object lives on the stack.
    // The count is unsigned, so a Release without an AddRef before it would wrap to 0xFFFFFFFF and
    // be caught by the comparison with 0.
    uint32_t Release() override { return --mRefs; }
    uint32_t mRefs = 0;
};
// The names Slot4 to Slot38 repeat their numbers, so in each of those rows number and name must
// agree. As the modules call by number, an operation may be renamed freely but neither moved nor
// removed.
const tSlotPin<GameState> kGameStateSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(GameState),
    TRAVONEL_SLOT(GameState, 3, GetWindow),
    TRAVONEL_SLOT(GameState, 4, Slot4),
    TRAVONEL_SLOT(GameState, 5, Slot5),
    TRAVONEL_SLOT(GameState, 6, Slot6),
    TRAVONEL_SLOT(GameState, 7, Slot7),
    TRAVONEL_SLOT(GameState, 8, Slot8),
    TRAVONEL_SLOT(GameState, 9, Slot9),
    TRAVONEL_SLOT(GameState, 10, Slot10),
    TRAVONEL_SLOT(GameState, 11, Slot11),
    TRAVONEL_SLOT(GameState, 12, Slot12),
    TRAVONEL_SLOT(GameState, 13, Slot13),
    TRAVONEL_SLOT(GameState, 14, Slot14),
    TRAVONEL_SLOT(GameState, 15, Slot15),
    TRAVONEL_SLOT(GameState, 16, Slot16),
    TRAVONEL_SLOT(GameState, 17, Slot17),
    TRAVONEL_SLOT(GameState, 18, Slot18),
    TRAVONEL_SLOT(GameState, 19, Slot19),
    TRAVONEL_SLOT(GameState, 20, Slot20),
    TRAVONEL_SLOT(GameState, 21, Slot21),
    TRAVONEL_SLOT(GameState, 22, Slot22),
    TRAVONEL_SLOT(GameState, 23, Slot23),
    TRAVONEL_SLOT(GameState, 24, Slot24),
    TRAVONEL_SLOT(GameState, 25, Slot25),
    TRAVONEL_SLOT(GameState, 26, Slot26),
    TRAVONEL_SLOT(GameState, 27, Slot27),
    TRAVONEL_SLOT(GameState, 28, Slot28),
    TRAVONEL_SLOT(GameState, 29, Slot29),
    TRAVONEL_SLOT(GameState, 30, Slot30),
    TRAVONEL_SLOT(GameState, 31, Slot31),
    TRAVONEL_SLOT(GameState, 32, Slot32),
    TRAVONEL_SLOT(GameState, 33, Slot33),
    TRAVONEL_SLOT(GameState, 34, Slot34),
    TRAVONEL_SLOT(GameState, 35, Slot35),
    TRAVONEL_SLOT(GameState, 36, Slot36),
    TRAVONEL_SLOT(GameState, 37, Slot37),
    TRAVONEL_SLOT(GameState, 38, Slot38),
};

TEST(ResourcesTableSlots, GameState)
{
    cGameStateObject game;
    ExpectFaceTable(&game, kORBIIDGameState, static_cast<GameState*>(&game), kGameStateSlots);
    // The query raised the count to 1 and the helper has to bring it back to 0. Unlike in the
    // other tests no reference is held here, since reaching 0 does not destroy this object.
    EXPECT_EQ(game.mRefs, 0u);
}

}  // namespace
}  // namespace travonel_test
