// The process-wide table of blob queues: slot numbers, pushes by number, and pushes from
// several threads at once.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/ZoMPBlobQueue.h"

namespace {

TRef<ZoBlob*> NewBlob(std::uint32_t index) { return TRef<ZoBlob*>(new ZoBlob(nullptr, 2, 1, 0, index, 1, 0, false)); }

} // namespace

TEST(BlobQueue, QueuesTakeTheFirstFreeSlot) {
    auto first = std::make_unique<ZoMPBlobQueue>();
    ZoMPBlobQueue second;
    EXPECT_EQ(first->GetQueueNumber(), 1u);
    EXPECT_EQ(second.GetQueueNumber(), 2u);
    first.reset();
    ZoMPBlobQueue third;
    EXPECT_EQ(third.GetQueueNumber(), 1u);

    // With every slot taken a queue gets number 0.
    std::vector<std::unique_ptr<ZoMPBlobQueue>> rest;
    for (std::uint32_t i = 3; i <= ZoMPBlobQueue::kMaxQueues; ++i) rest.push_back(std::make_unique<ZoMPBlobQueue>());
    EXPECT_EQ(rest.back()->GetQueueNumber(), 50u);
    ZoMPBlobQueue none;
    EXPECT_EQ(none.GetQueueNumber(), 0u);
    none.Push(NewBlob(1));  // a queue without a slot still works on its own
    EXPECT_EQ(none.Count(), 1u);
}

TEST(BlobQueue, PushByNumber) {
    ZoMPBlobQueue one;
    auto two = std::make_unique<ZoMPBlobQueue>();
    ASSERT_EQ(two->GetQueueNumber(), 2u);
    TRef<ZoBlob*> blob = NewBlob(7);
    ZoMPBlobQueue::Push(2, blob);
    EXPECT_EQ(blob->GetRefCount(), 2);
    EXPECT_EQ(two->Count(), 1u);
    EXPECT_EQ(one.Count(), 0u);
    ZoMPBlobQueue::Push(0, blob);
    ZoMPBlobQueue::Push(51, blob);
    ZoMPBlobQueue::Push(3, blob);  // no queue there
    EXPECT_EQ(blob->GetRefCount(), 2);

    one.Push(NewBlob(8));
    EXPECT_EQ(one.PopFront()->GetHeader()->index, 8u);
    EXPECT_TRUE(one.PopFront().IsNull());

    // A destroyed queue's number reaches nothing, and its blobs are let go.
    two.reset();
    EXPECT_EQ(blob->GetRefCount(), 1);
    ZoMPBlobQueue::Push(2, blob);
    EXPECT_EQ(blob->GetRefCount(), 1);
}

TEST(BlobQueue, PushesFromManyThreads) {
    ZoMPBlobQueue queue;
    const std::uint32_t number = queue.GetQueueNumber();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([number, t] {
            for (int i = 0; i < 500; ++i) ZoMPBlobQueue::Push(number, NewBlob(static_cast<std::uint32_t>(t * 1000 + i)));
        });
    }
    std::size_t popped = 0;
    while (popped < 1000) {
        if (queue.PopFront()) ++popped;
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(queue.Count(), 3000u);
}
