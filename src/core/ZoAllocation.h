#pragma once

#include <cstddef>

// The allocation function of the core's growable buffers (output streams). It returns memory
// that std::free releases, or null for a failure. Tests install one that records the sizes
// asked for or fails on demand.
class ZoAllocation {
public:
    using Function = void* (*)(std::size_t size);

    ZoAllocation() = delete;

    // Installs the function and returns the previous one; null restores std::malloc.
    static Function SetAllocateFunction(Function allocate);
    // At least one byte is always asked for, so a null result is a failure.
    static void* Allocate(std::size_t size);
};
