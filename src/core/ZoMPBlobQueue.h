#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "core/TRef.h"
#include "core/ZoBlob.h"

// A queue of blobs that other code, on any thread, can reach by its number. Each queue
// takes the first free slot of a process-wide table of 50 and is known by its 1-based slot
// number (0 when every slot was taken). The table and every queue are guarded by one
// process-wide lock, held by each operation while it reads or changes them.
class ZoMPBlobQueue {
public:
    static constexpr std::uint32_t kMaxQueues = 50;

    ZoMPBlobQueue();
    // Frees the slot and lets the queued blobs go.
    ~ZoMPBlobQueue();

    ZoMPBlobQueue(const ZoMPBlobQueue&) = delete;
    ZoMPBlobQueue& operator=(const ZoMPBlobQueue&) = delete;

    // The 1-based slot number; 0 when the queue found no free slot.
    std::uint32_t GetQueueNumber() const { return queueNumber; }

    // Appends a blob to this queue.
    void Push(TRef<ZoBlob*> blob);
    // Appends a blob to the queue numbered `number` (1 to 50); nothing for 0, a larger
    // number, or a slot that holds no queue.
    static void Push(std::uint32_t number, TRef<ZoBlob*> blob);

    // Takes the oldest blob out of the queue; a null reference when it is empty.
    TRef<ZoBlob*> PopFront();
    std::size_t Count() const;

private:
    std::deque<TRef<ZoBlob*>> queue;
    std::uint32_t queueNumber = 0;
};
