// The segment base: identity, counting, and the locked operations that hold
// the segment's own lock around its bodies.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "resources/store/db_segment.h"
#include "resources/store/lock_guard.h"

namespace {

// Records which body ran and whether the segment's lock was held then.
class cProbeSegment : public cKXDBSegment {
public:
    // The destructor sets destroyed, if given, so a test can watch the last Release end a heap
    // segment. The flag must outlive the segment.
    explicit cProbeSegment(bool* destroyed = nullptr) : mDestroyed(destroyed) { DestroyAs<cProbeSegment>(); }
    ~cProbeSegment()
    {
        if (mDestroyed != nullptr)
            *mDestroyed = true;
    }

    // These answers are fixed and no test here calls them; they only make the class complete
    // enough to create.
    bool Init(uint32_t, const cWQStringInterface&, bool) override { return true; }
    bool Shutdown() override { return true; }
    uint32_t GetSegmentID() override { return 0; }
    bool GetRecordKeys(cKXResKeyList*) override { return true; }
    bool OpenStorage(bool, bool) override { return false; }

    // The tests call the names without Do, which the base supplies; these bodies only note that
    // they were reached and pass mAnswer back.
    bool DoOpenRecord(const cKXResKey*, cKXInterface**) override { return Note("open"); }
    bool DoCloseRecord(cKXInterface**) override { return Note("close"); }
    bool DoAbortRecord(cKXInterface**) override { return Note("abort"); }
    bool DoRecordExists(const cKXResKey*) override { return Note("exists"); }
    bool DoCreateRecord(const cKXResKey*, cKXInterface**) override { return Note("create"); }
    bool DoOpenRecordForUpdate(const cKXResKey*, cKXInterface**) override { return Note("update"); }
    bool DoDeleteRecord(const cKXResKey*) override
    {
        // The note is taken before the throw, and its answer is dropped because this body never
        // returns.
        Note("delete");
        throw std::runtime_error("body failed");
    }

    bool Note(const char* body)
    {
        // Any entry count above 0 reads as locked, so a body run under the lock adds, for example,
        // "open locked".
        mCalls.push_back(std::string(body) + (mCriticalSection.GetEntryCount() > 0 ? " locked" : " unlocked"));
        return mAnswer;
    }

    std::vector<std::string> mCalls;
    // What the bodies that return hand back; setting it to false shows that the base passes a
    // refusal on.
    bool mAnswer = true;
    bool* mDestroyed;
};

TEST(DBSegmentTest, LockedOperationsRunTheirBodyUnderTheLock)
{
    cProbeSegment segment;
    const cKXResKey key{1, 2, 3};
    cKXInterface* record = nullptr;
    EXPECT_TRUE(segment.OpenRecord(&key, &record));
    EXPECT_TRUE(segment.CloseRecord(&record));
    EXPECT_TRUE(segment.AbortRecord(&record));
    EXPECT_TRUE(segment.RecordExists(&key));
    EXPECT_TRUE(segment.CreateRecord(&key, &record));
    segment.mAnswer = false;
    EXPECT_FALSE(segment.OpenRecordForUpdate(&key, &record));
    // Compares the whole list, so a body that ran twice, out of order or without the lock would
    // show up.
    EXPECT_EQ(segment.mCalls, (std::vector<std::string>{"open locked", "close locked", "abort locked",
                                                        "exists locked", "create locked", "update locked"}));
    EXPECT_EQ(segment.mCriticalSection.GetEntryCount(), 0);
    // A body that throws still leaves the lock.
    EXPECT_THROW(segment.DeleteRecord(&key), std::runtime_error);
    EXPECT_EQ(segment.mCriticalSection.GetEntryCount(), 0);
}

TEST(DBSegmentTest, OneSegmentsLockDoesNotHoldAnother)
{
    cProbeSegment a, b;
    const cKXResKey key{1, 2, 3};
    // Holds the lock of a until the end of the test, past the join below.
    cKXLockGuard held(&a);
    std::atomic<bool> done{false};
    // Another thread gets through b while a is held.
    std::thread other([&] {
        b.RecordExists(&key);
        done = true;
    });
    // If both segments shared one lock, the thread would wait for held while this join waited for
    // the thread, so the test would hang instead of failing.
    other.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(b.mCalls, (std::vector<std::string>{"exists locked"}));
}

TEST(DBSegmentTest, QueryInterfaceAndCounting)
{
    bool destroyed = false;
    // The count starts at 0 and each successful query adds a reference, hence the 2 checked below.
    auto* segment = new cProbeSegment(&destroyed);
    cKXDBSegment* asSegment = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXDBSegment*>(segment), kKXIIDDBSegment, &asSegment));
    EXPECT_EQ(asSegment, segment);
    cKXInterface* unknown = nullptr;
    ASSERT_TRUE(KXQuery(segment, kKXIIDUnknown, &unknown));
    EXPECT_EQ(segment->GetRefCount(), 2u);
    // Pointing the variable at itself gives a known value that is not null, so a failed query that
    // cleared or replaced it would be noticed.
    void* untouched = &untouched;
    EXPECT_FALSE(segment->QueryInterface(KXIID{0x99}, &untouched));
    EXPECT_EQ(untouched, &untouched);
    EXPECT_EQ(segment->AddRef(), 3u);
    EXPECT_EQ(segment->Release(), 2u);
    EXPECT_EQ(segment->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(segment->Release(), 0u);
    // Only the flag may be looked at from here on, since the segment is gone.
    EXPECT_TRUE(destroyed);
}

}  // namespace
