/*
 * Registers each queue in a fixed table of 50 slots so that blobs can be pushed to it by number.
 * One mutex guards both the table and every queue's contents.
 */
#include "core/ZoMPBlobQueue.h"

#include <mutex>
#include <utility>

namespace {

// The critical region of the queues, and the table of queues by slot.
std::mutex& BlobQueueRegion() {
    static std::mutex region;
    return region;
}
ZoMPBlobQueue* sBlobQueues[ZoMPBlobQueue::kMaxQueues] = {};

} // namespace

ZoMPBlobQueue::ZoMPBlobQueue() {
    std::lock_guard<std::mutex> lock(BlobQueueRegion());
    for (std::uint32_t slot = 0; slot < kMaxQueues; ++slot) {
        // With every slot taken, the queue stays unregistered with number 0 but can still be used
        // directly.
        if (!sBlobQueues[slot]) {
            sBlobQueues[slot] = this;
            queueNumber = slot + 1;
            break;
        }
    }
}

ZoMPBlobQueue::~ZoMPBlobQueue() {
    std::deque<TRef<ZoBlob*>> released;
    {
        std::lock_guard<std::mutex> lock(BlobQueueRegion());
        // The slot is cleared only while it still points at this queue. The remaining blobs are
        // moved out so that their references drop after the lock is released.
        if (queueNumber != 0 && sBlobQueues[queueNumber - 1] == this) sBlobQueues[queueNumber - 1] = nullptr;
        released.swap(queue);
    }
    // The blobs are let go outside the lock.
}

void ZoMPBlobQueue::Push(TRef<ZoBlob*> blob) {
    std::lock_guard<std::mutex> lock(BlobQueueRegion());
    queue.push_back(std::move(blob));
}

void ZoMPBlobQueue::Push(std::uint32_t number, TRef<ZoBlob*> blob) {
    if (number == 0 || number > kMaxQueues) return;
    std::lock_guard<std::mutex> lock(BlobQueueRegion());
    // Lookup and push happen under one lock, and the destructor clears the slot under that same
    // lock, so the target cannot be destroyed in between.
    if (ZoMPBlobQueue* target = sBlobQueues[number - 1]) target->queue.push_back(std::move(blob));
}

TRef<ZoBlob*> ZoMPBlobQueue::PopFront() {
    std::lock_guard<std::mutex> lock(BlobQueueRegion());
    if (queue.empty()) return TRef<ZoBlob*>();
    TRef<ZoBlob*> blob = std::move(queue.front());
    queue.pop_front();
    return blob;
}

std::size_t ZoMPBlobQueue::Count() const {
    std::lock_guard<std::mutex> lock(BlobQueueRegion());
    return queue.size();
}
