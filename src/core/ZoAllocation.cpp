#include "core/ZoAllocation.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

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
