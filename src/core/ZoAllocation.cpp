/*
 * Routes the core's allocations through an optional installed function, falling back to
 * std::malloc and std::realloc. The function pointer sits in one atomic, so a thread installing it
 * and a thread allocating each see a whole pointer.
 */
#include "core/ZoAllocation.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<ZoAllocation::Function>& allocateFunction() {
    static std::atomic<ZoAllocation::Function> f{nullptr};
    return f;
}

} // namespace

ZoAllocation::Function ZoAllocation::SetAllocateFunction(Function allocate) {
    return allocateFunction().exchange(allocate);
}

void* ZoAllocation::Allocate(std::size_t size) {
    const Function f = allocateFunction().load();
    // malloc(0) may legally return null.
    const std::size_t n = std::max<std::size_t>(size, 1);
    return f ? f(n) : std::malloc(n);
}

void* ZoAllocation::Reallocate(void* block, std::size_t used, std::size_t size) {
    const Function f = allocateFunction().load();
    const std::size_t n = std::max<std::size_t>(size, 1);
    if (!f) return std::realloc(block, n);
    void* moved = f(n);
    if (!moved) return nullptr;
    // Only the smaller of the used and new sizes is copied: growing 10 used bytes copies 10,
    // shrinking to 4 copies 4; the old block then goes to std::free.
    if (block && used > 0) std::memcpy(moved, block, std::min(used, n));
    std::free(block);
    return moved;
}
