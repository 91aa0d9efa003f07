#pragma once

#include <cstddef>

// The allocation function of the core's growable buffers (output streams). It returns memory
// that std::free releases, or null for a failure. Tests install one that records the sizes
// asked for or fails on demand.
class BufferAllocation {
public:
    using Function = void* (*)(std::size_t size);

    BufferAllocation() = delete;

    // Installs the function and returns the previous one; null restores std::malloc.
    static Function SetAllocateFunction(Function allocate);
    // At least one byte is always asked for, so a null result is a failure.
    static void* Allocate(std::size_t size);
    // Moves a block (null for none) whose first `used` bytes matter into one of `size` bytes and
    // returns it; null for a failure, and then the block is left as it was. Without an installed
    // function this is std::realloc, which can often extend a block in place (large blocks
    // without copying); with one, a new block from that function, the used bytes copied.
    static void* Reallocate(void* block, std::size_t used, std::size_t size);
};
