/*
 * Tests a double-ended message queue that can be searched and trimmed either by message type or by
 * whole record, and whose Wait calls block a reader until a message arrives. Most tests fill a
 * queue, remove some records and compare what is left, in order. The others cover waiting across
 * threads and the lifetime of a reference-counted queue.
 */
#include "foundation/runtime/message_queue.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Builds a record from type and first parameter; the rest is zero, so two such records are equal
// when these two match.
cKXMessage M(uint32_t type, uintptr_t p = 0)
{
    return cKXMessage{type, p, 0, 0};
}

std::vector<cKXMessage> Drain(cKXMessageQueue& q)
{
    std::vector<cKXMessage> out;
    cKXMessage m;
    // Empties the queue while reading it, so a test that goes on has to fill it again.
    while (q.PopFront(m))
        out.push_back(m);
    return out;
}

TEST(MessageQueue, EndsAndTypes)
{
    cKXMessageQueue q;
    EXPECT_EQ(q.GetFront(), nullptr);
    EXPECT_EQ(q.GetFrontType(), 0u);
    cKXMessage out = M(77);
    EXPECT_FALSE(q.PopFront(out));
    EXPECT_EQ(out, M(77)) << "out is left alone on an empty queue";
    q.PushBack(M(2, 1));
    q.PushFront(M(1, 1));
    q.PushBack(M(3, 1));
    EXPECT_EQ(q.GetFrontType(), 1u);
    EXPECT_EQ(q.GetBackType(), 3u);
    EXPECT_EQ(q.GetBack()->type, 3u);
    EXPECT_TRUE(q.ContainsType(2));
    EXPECT_TRUE(q.Contains(M(2, 1)));
    EXPECT_FALSE(q.Contains(M(2, 2)));
    EXPECT_EQ(q.PopBackType(), 3u);
    EXPECT_EQ(q.PopFrontType(), 1u);
    EXPECT_EQ(q.GetCount(), 1u);
    EXPECT_EQ(q.Clear(), 1u);
}

TEST(MessageQueue, RemovalsFromEitherEnd)
{
    cKXMessageQueue q;
    for (uintptr_t p : {1, 2, 3})
        q.PushBack(M(5, p));
    q.PushBack(M(6));
    q.PushBack(M(5, 1));
    q.PushBack(M(5, 1));
    // The queue is (5,1) (5,2) (5,3) (6) (5,1) (5,1) here, so one (5,1) goes from each end.
    EXPECT_TRUE(q.RemoveFirstOfType(5));
    EXPECT_TRUE(q.RemoveLastOfType(5));
    // Left: (5,2) (5,3) (6) (5,1)
    EXPECT_TRUE(q.RemoveLast(M(5, 1)));
    EXPECT_FALSE(q.RemoveFirst(M(5, 9)));
    EXPECT_TRUE(q.RemoveType(6));
    EXPECT_FALSE(q.RemoveRecord(M(6)));
    EXPECT_EQ(Drain(q), (std::vector<cKXMessage>{M(5, 2), M(5, 3)}));
}

TEST(MessageQueue, RemoveAllCountsAndKeepsTheRestInOrder)
{
    cKXMessageQueue q;
    // The last record shares type 1 but not the parameter: removing by record takes 3, removing by
    // type takes 4.
    const std::vector<cKXMessage> in{M(1, 7), M(2), M(1, 7), M(3), M(1, 7), M(1, 8)};
    for (const cKXMessage& m : in)
        q.PushBack(m);
    EXPECT_EQ(q.RemoveAll(M(1, 7)), 3u);
    EXPECT_EQ(Drain(q), (std::vector<cKXMessage>{M(2), M(3), M(1, 8)}));
    for (const cKXMessage& m : in)
        q.PushBack(m);
    EXPECT_EQ(q.RemoveAllOfType(1), 4u);
    EXPECT_EQ(q.GetCount(), 2u);
}

TEST(MessageQueue, TypeZeroLooksLikeEmpty)
{
    cKXMessageQueue q;
    q.PushBack(M(0, 5));
    // 0 is also the answer for an empty queue, so a caller who may meet type 0 has to tell the two
    // apart by count or by PopFront.
    EXPECT_EQ(q.PopFrontType(), 0u);
    EXPECT_EQ(q.GetCount(), 0u) << "the record was removed all the same";
}

TEST(MessageQueue, WaitingReaderGetsWhatAnotherThreadPushes)
{
    cKXMessageQueue q;
    cKXMessage got;
    // The push may come before or after the reader starts to wait, and both must work; a missed
    // wake-up would hang the join. got is read after the join, so the threads never touch it at
    // once.
    std::thread reader([&] { q.WaitPopFront(got); });
    q.PushBack(M(9, 3));
    reader.join();
    EXPECT_EQ(got, M(9, 3));
    std::thread typeReader([&] { got.type = q.WaitPopBackType(); });
    q.PushFront(M(4));
    typeReader.join();
    EXPECT_EQ(got.type, 4u);
}

TEST(MessageQueue, ReferenceCountingAndInterfaces)
{
    const int32_t live = cKXMessageQueue::LiveQueues();
    cKXMessageQueue* q = new cKXMessageQueue();
    EXPECT_EQ(cKXMessageQueue::LiveQueues(), live + 1);
    cKXMessageQueue* same = nullptr;
    // The count starts at 0 and this query adds the first reference, so AddRef below returns 2 and
    // the second Release destroys the queue.
    ASSERT_TRUE(KXQuery(q, kKXIIDMessageQueue, &same));
    EXPECT_EQ(same, q);
    // Without an out pointer nothing is handed out and no reference added.
    for (const KXIID iid : {kKXIIDUnknown, kKXIIDMessageQueue})
        EXPECT_FALSE(q->QueryInterface(iid, nullptr)) << KXValue(iid);
    EXPECT_EQ(q->AddRef(), 2u);
    EXPECT_EQ(q->Release(), 1u);
    EXPECT_EQ(q->Release(), 0u);
    EXPECT_EQ(cKXMessageQueue::LiveQueues(), live);
}

}  // namespace
