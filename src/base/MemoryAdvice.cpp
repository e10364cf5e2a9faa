#include "base/MemoryAdvice.h"

#include <cstdint>
#include <malloc.h>
#include <sys/mman.h>

namespace {
// The size of a large page on x86-64; madvise applies to whole pages of it inside the range.
constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
} // namespace

void AdviseLargePages(void* memory, std::size_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + size) & ~(kLargePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void ReleaseFreeMemory() {
    ::malloc_trim(0);
}
