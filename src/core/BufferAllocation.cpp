/*
 * Holds one process-wide allocation function in an atomic; Allocate and Reallocate load it on
 * every call and use malloc or realloc while it is null.
 */
#include "core/BufferAllocation.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<BufferAllocation::Function>& allocateFunction() {
    static std::atomic<BufferAllocation::Function> f{nullptr};
    return f;
}

} // namespace

BufferAllocation::Function BufferAllocation::SetAllocateFunction(Function allocate) {
    return allocateFunction().exchange(allocate);
}

void* BufferAllocation::Allocate(std::size_t size) {
    const Function f = allocateFunction().load();
    // malloc(0) may legally return null.
    const std::size_t n = std::max<std::size_t>(size, 1);
    return f ? f(n) : std::malloc(n);
}

void* BufferAllocation::Reallocate(void* block, std::size_t used, std::size_t size) {
    const Function f = allocateFunction().load();
    const std::size_t n = std::max<std::size_t>(size, 1);
    if (!f) return std::realloc(block, n);
    void* moved = f(n);
    if (!moved) return nullptr;
    // Copies at most the new size, so a shrink keeps only the first size bytes.
    if (block && used > 0) std::memcpy(moved, block, std::min(used, n));
    std::free(block);
    return moved;
}
