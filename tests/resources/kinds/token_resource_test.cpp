// The token resource's rules (open and create states, entry creation and
// replacement, typed setters and getters, writing at the last Release or
// at an explicit Close) and the token loader.

#include <gtest/gtest.h>

#include "resources/kinds/token_resource.h"
#include "tests/resources/resource_support.h"

using namespace travonel_test;

namespace {

// A record whose writes fail after a number of bytes.
class cFullRecord : public cMemoryRecord {
public:
    cFullRecord() { DestroyAs<cFullRecord>(); }
    bool Write(const void* buffer, uint32_t size) override
    {
        // A write that does not fit is refused whole, with nothing stored. With 12 bytes held and
        // room for 15, a write of 4 fails; with room for 16 it fits exactly and passes.
        if (mBytes.size() + size > mRoom)
            return false;
        return cMemoryRecord::Write(buffer, size);
    }
    // With the default of 0, every write of at least one byte fails until a test allows more.
    size_t mRoom = 0;
};

// Each test starts with a token resource that is neither opened nor created, and with an empty
// record it may attach. The resource is on the heap because its last Release ends its life, and
// that Release is what several tests examine.
class TokenResource : public testing::Test {
protected:
    TokenResource()
    {
        mRecord.AddRef();
        mTokens = new cKXTokenResource;
        mTokens->AddRef();
    }
    // A test that did not call Finish still holds its reference here. Anything written by this
    // Release goes to mRecord, which is destroyed only after the destructor body.
    ~TokenResource() override
    {
        if (mTokens != nullptr)
            mTokens->Release();
    }
    // Releases the token resource (writing it when created so).
    void Finish()
    {
        EXPECT_EQ(mTokens->Release(), 0u);
        // Cleared so that the destructor does not release a second time.
        mTokens = nullptr;
    }

    cMemoryRecord mRecord;
    cKXTokenResource* mTokens;
};

TEST_F(TokenResource, AnEmptyBinaryResourceWritesTagAndEndRecordOnly)
{
    ASSERT_TRUE(mTokens->CreateBinary(&mRecord));
    EXPECT_EQ(mTokens->GetFormat(), kKXTokenTagBinary);
    cKXResKey key{1, 2, 3};
    // The record gets its key after CreateBinary, and GetKey still answers it, so the resource
    // asks the record and does not keep a copy from creation.
    mRecord.SetKey(&key);
    cKXResKey out;
    EXPECT_TRUE(mTokens->GetKey(&out));
    EXPECT_EQ(out, key);
    // One reference belongs to the fixture and one to the token resource, which gives its own back
    // once it has written.
    EXPECT_EQ(mRecord.GetRefCount(), 2u);
    Finish();
    // Without entries the record is 16 bytes: 4 of tag, 8 for the end record's key and 4 for its
    // zero value.
    EXPECT_EQ(mRecord.mBytes, Bytes({'T', 'K', 'B', '1', 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(mRecord.GetRefCount(), 1u);
}

TEST_F(TokenResource, OpenAndCreateRefuseAnOpenResource)
{
    ASSERT_TRUE(mTokens->CreateText(&mRecord));
    EXPECT_TRUE(mTokens->IsText());
    // A well-formed record that would open on its own, so the refusals below can only come from
    // the resource being in use.
    cMemoryRecord other(Bytes({'T', 'K', 'B', '1', 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0}));
    other.AddRef();
    EXPECT_FALSE(mTokens->Open(&other));
    EXPECT_FALSE(mTokens->OpenWithFormat(&other, kKXTokenTagBinary));
    EXPECT_FALSE(mTokens->CreateBinary(&other));
    EXPECT_TRUE(mTokens->IsText());
    // A refused call must not hold on to the record or move its position.
    EXPECT_EQ(other.GetRefCount(), 1u);
    EXPECT_EQ(other.mPosition, 0u);
    // The text record created first must still be attached after the refused calls, and it is what
    // gets written.
    Finish();
    EXPECT_EQ(std::string(mRecord.mBytes.begin(), mRecord.mBytes.end()), "TKT1\r\nTK_TKR_End[ 1, 3, 1 ]= 0, ");
}

TEST_F(TokenResource, SettersFollowTheEntryRules)
{
    // Nothing is opened or created in this test: entries can be set and read without a record.
    const cKXTokenKey pair{5, kKXTokenU32, 2};
    const uint32_t value = 9;
    // Index beyond the count: the entry is made, the set fails.
    EXPECT_FALSE(mTokens->SetU32(pair, &value, 2));
    EXPECT_TRUE(mTokens->HasEntry(pair));
    uint32_t got = 123;
    // Index 1 is the last valid one for a count of 2. The earlier value of 123 shows that the
    // getter really stored the zero.
    EXPECT_TRUE(mTokens->GetU32(pair, &got, 1));
    EXPECT_EQ(got, 0u);  // never set: zero, not whatever the heap held
    EXPECT_FALSE(mTokens->GetU32(pair, &got, 2));

    // The key's type decides the entry: a u8 entry, and the u32 set fails.
    const cKXTokenKey byteKey{6, kKXTokenU8, 1};
    // The entry is created from the key before the setter compares types, so it remains,
    // zero-filled, although the set fails.
    EXPECT_FALSE(mTokens->SetU32(byteKey, &value, 0));
    EXPECT_TRUE(mTokens->HasEntry(byteKey));
    uint8_t b = 0;
    EXPECT_TRUE(mTokens->GetU8(byteKey, &b, 0));
    EXPECT_FALSE(mTokens->GetU32(byteKey, &got, 0));

    // A different key of the same id replaces the entry.
    const uint8_t seven = 7;
    EXPECT_TRUE(mTokens->SetU8({7, kKXTokenU8, 2}, &seven, 1));
    // An id has room for one entry. The key with count 1 therefore pushes out the one with count
    // 2, and its values go too.
    EXPECT_TRUE(mTokens->SetU8({7, kKXTokenU8, 1}, &seven, 0));
    EXPECT_FALSE(mTokens->HasEntry({7, kKXTokenU8, 2}));
    EXPECT_TRUE(mTokens->HasEntry({7, kKXTokenU8, 1}));
    // A getter needs the whole key to match; an entry with the same id and another count is not
    // enough.
    EXPECT_FALSE(mTokens->GetU8({7, kKXTokenU8, 2}, &b, 0));

    // Keys that cannot make an entry.
    EXPECT_FALSE(mTokens->SetU32({8, kKXTokenU32, 0}, &value, 0));
    EXPECT_FALSE(mTokens->SetU32({8, 9, 1}, &value, 0));
    EXPECT_FALSE(mTokens->HasEntry({8, kKXTokenU32, 0}));
    // Ids 5, 6 and 7 remain. The two failed attempts on id 8 left nothing behind.
    EXPECT_EQ(mTokens->GetEntryCount(), 3u);

    // Naming, unlike setting, does not create a missing entry.
    EXPECT_FALSE(mTokens->SetEntryName({9, kKXTokenU8, 1}, cWQString("none")));
    cWQString text;
    EXPECT_FALSE(mTokens->GetString(pair, text, 0));
}

TEST_F(TokenResource, NamesReachOnlyTheTextForm)
{
    const cKXTokenKey key{3, kKXTokenU16, 1};
    const uint16_t v = 2;
    for (bool text : {true, false}) {
        cMemoryRecord record;
        record.AddRef();
        auto* tokens = new cKXTokenResource;
        tokens->AddRef();
        ASSERT_TRUE(text ? tokens->CreateText(&record) : tokens->CreateBinary(&record));
        tokens->SetU16(key, &v, 0);
        // The name is given after the value because the entry must exist by then. The call
        // succeeds in both forms, though only one of them writes the name.
        EXPECT_TRUE(tokens->SetEntryName(key, cWQString("Height")));
        tokens->Release();
        std::string bytes(record.mBytes.begin(), record.mBytes.end());
        EXPECT_EQ(bytes.find("Height[ 3, 2, 1 ]") != std::string::npos, text) << bytes;
        if (!text) {
            // The sum is 26 bytes: tag, key, a two-byte value and the end record. The name adds
            // nothing.
            EXPECT_EQ(bytes.size(), 4u + 8 + 2 + 12);
        }
    }
}

TEST_F(TokenResource, AResourceOpenedForReadingIsNeverWrittenBack)
{
    cMemoryRecord record(Bytes({'T', 'K', 'B', '1', 5, 0, 0, 0, 1, 0, 1, 0, 7, 1, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0}));
    record.AddRef();
    ASSERT_TRUE(mTokens->Open(&record));
    const uint8_t changed = 99;
    // Setting is allowed on a resource opened for reading, but it changes only the entry in
    // memory.
    EXPECT_TRUE(mTokens->SetU8({5, kKXTokenU8, 1}, &changed, 0));
    const size_t before = record.mBytes.size();
    // Close answers true here because there is nothing to write, and it empties the resource in
    // any case.
    EXPECT_TRUE(mTokens->Close());
    EXPECT_EQ(record.mBytes.size(), before);
    EXPECT_EQ(mTokens->GetEntryCount(), 0u);
    EXPECT_EQ(mTokens->GetFormat(), 0u);
    EXPECT_EQ(record.GetRefCount(), 1u);
}

TEST_F(TokenResource, AnExplicitCloseReportsTheWrite)
{
    // An empty binary record takes 16 bytes. The sizes stop the writing before the tag, right
    // after it and one byte before the end; the last one is just enough.
    for (size_t room : {0, 4, 15, 16}) {
        SCOPED_TRACE(room);
        cFullRecord record;
        record.AddRef();
        record.mRoom = room;
        cKXTokenResource tokens;
        tokens.AddRef();
        // Creation succeeds even with no room at all, since nothing is written before Close.
        ASSERT_TRUE(tokens.CreateBinary(&record));
        EXPECT_EQ(tokens.Close(), room >= 16);
        // The record is detached even when the write failed. With none attached, GetKey answers
        // false without needing a place to store the key.
        EXPECT_FALSE(tokens.GetKey(nullptr));
        // A failed write is reported once. The first Close has already let go of the record, so
        // the second succeeds.
        EXPECT_TRUE(tokens.Close());  // nothing left to write
    }
}

TEST_F(TokenResource, ReleaseAtZeroChangesNothing)
{
    cKXTokenResource tokens;
    // The count starts at 0, and a Release there stays at 0 instead of wrapping round or
    // destroying the object on the stack.
    EXPECT_EQ(tokens.Release(), 0u);
    void* out = nullptr;
    ASSERT_TRUE(tokens.QueryInterface(kKXIIDTokenResource, &out));
    EXPECT_EQ(out, &tokens);
    // QueryInterface took the first reference, so this is the second.
    EXPECT_EQ(tokens.AddRef(), 2u);
    EXPECT_EQ(tokens.Release(), 1u);
}

// A resource that stores one u32 and one string as tokens.
constexpr KXCLSID kTokenResClass{0x7E5700B1};
constexpr cKXTokenKey kNumberKey{100, kKXTokenU32, 1};
constexpr cKXTokenKey kLabelKey{101, kKXTokenString, 1};

// Serves as both a resource and a token target, so that the loader can pass it the tokens.
// cKXResource has to stay the first base: the load test below receives the resource interface
// directly in a cTokenBacked pointer, which works only while both share one address.
class cTokenBacked : public cKXResource, public cKXTokenTarget {
public:
    // The token-target base lies at another address than the object, so the pointer has to be cast
    // to that base before it is stored as void. Other ids go to the resource base.
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid == kKXIIDTokenTarget) {
            *out = static_cast<cKXTokenTarget*>(this);
            AddRef();
            return true;
        }
        return cKXResource::QueryInterface(iid, out);
    }
    // Both bases declare AddRef and Release. Forwarding them to cKXResource keeps one count,
    // whichever interface the caller holds.
    uint32_t AddRef() override { return cKXResource::AddRef(); }
    uint32_t Release() override { return cKXResource::Release(); }
    bool ReadTokens(cKXTokenResource* tokens) override
    {
        // Stops at the first missing entry, so a failed read may already have changed mNumber
        // while mLabel keeps its old text.
        return tokens->GetU32(kNumberKey, &mNumber, 0) && tokens->GetString(kLabelKey, mLabel, 0);
    }
    bool WriteTokens(cKXTokenResource* tokens) override
    {
        return tokens->SetU32(kNumberKey, &mNumber, 0) && tokens->SetString(kLabelKey, &mLabel, 0);
    }
    // The loader follows this answer when it writes: true gives a TKT1 record, false a TKB1
    // record.
    bool IsText() override { return mText; }

    uint32_t mNumber = 0;
    cWQString mLabel;
    bool mText = false;
};

class TokenLoader : public cResourceTest {
protected:
    TokenLoader()
    {
        // LoadResource is given only a record, and its key's type is the value of this class id.
        // The factory must be registered for the loader to make the object.
        GetAppCOMDirector()->AddClass(kTokenResClass, [] {
            return static_cast<cKXInterface*>(static_cast<cKXResource*>(new cTokenBacked));
        }, 0);
        mLoader.AddRef();
    }
    cKXTokenLoader mLoader;
};

TEST_F(TokenLoader, SavesAndLoadsAResourceInBothForms)
{
    for (bool text : {false, true}) {
        SCOPED_TRACE(text ? "text" : "binary");
        cTokenBacked source;
        source.AddRef();
        source.mNumber = 4000000000u;
        source.mLabel = cWQString("Landmark");
        source.mText = text;
        cTestSegmentRecord written({KXValue(kTokenResClass), 1, 2}, {}, true);
        written.AddRef();
        ASSERT_TRUE(mLoader.WriteResource(&source, static_cast<cKXMainInterface*>(&written)));
        EXPECT_EQ(std::string(written.mBytes.begin(), written.mBytes.begin() + 4), text ? "TKT1" : "TKB1");

        // A second record built from the written bytes, so the load depends on the stored form and
        // not on the state left in the first record.
        cTestSegmentRecord stored({KXValue(kTokenResClass), 1, 2}, written.mBytes, false);
        stored.AddRef();
        cTokenBacked* loaded = nullptr;
        ASSERT_TRUE(mLoader.LoadResource(static_cast<cKXMainInterface*>(&stored), kKXIIDResource,
                                         reinterpret_cast<void**>(&loaded)));
        EXPECT_EQ(loaded->mNumber, 4000000000u);
        EXPECT_EQ(loaded->mLabel, "Landmark");
        // The fields came from the tokens, but the key comes from the record, because WriteTokens
        // does not store one.
        EXPECT_EQ(*loaded->GetKey(), (cKXResKey{KXValue(kTokenResClass), 1, 2}));
        static_cast<cKXResource*>(loaded)->Release();
    }
}

TEST_F(TokenLoader, RefusesWhatItCannotServe)
{
    // A resource without the token-target interface.
    cTestResource plain;
    plain.AddRef();
    cTestSegmentRecord record({kTestResType, 0, 0}, {}, true);
    record.AddRef();
    EXPECT_FALSE(mLoader.WriteResource(&plain, static_cast<cKXMainInterface*>(&record)));
    EXPECT_FALSE(mLoader.ReadResource(&plain, static_cast<cKXMainInterface*>(&record)));
    // The refusal comes before anything is written, so not even a tag is in the record.
    EXPECT_TRUE(record.mBytes.empty());
    // A record that is not a token record, and an empty one.
    cTokenBacked target;
    target.AddRef();
    // The target itself is able to read tokens, so the unknown tag is what makes the read fail.
    cTestSegmentRecord wrongTag({KXValue(kTokenResClass), 0, 0}, Bytes({'T', 'K', 'X', '1', 1, 0, 0, 0}), false);
    wrongTag.AddRef();
    EXPECT_FALSE(mLoader.ReadResource(&target, static_cast<cKXMainInterface*>(&wrongTag)));
    cTestSegmentRecord empty({KXValue(kTokenResClass), 0, 0}, {}, false);
    empty.AddRef();
    // An empty record has no tag to read and answers 0, the same value as a token resource that is
    // not open.
    EXPECT_EQ(mLoader.GetRecordFormat(&empty), 0u);
    // The write's own failure is part of the answer.
    cFullRecord full;
    full.AddRef();
    // The target can supply its tokens, but the record has room for nothing. The loader must pass
    // on the failure that arises only when the tokens are written out.
    EXPECT_FALSE(mLoader.WriteResource(&target, static_cast<cKXMainInterface*>(&full)));
    EXPECT_FALSE(mLoader.ReservedCall7(0));
}

}  // namespace
