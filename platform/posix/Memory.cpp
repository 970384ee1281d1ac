#include "platform/Memory.h"

#include <cstdint>

#include <sys/mman.h>

namespace {
constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
}

void ReserveRoom(String& text, std::size_t size) {
    text.reserve(size);
    if (size < 2 * HugePage)
        return;
    // Only whole huge pages inside the room; the advice is a hint, and its failure changes nothing.
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t begin = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = (start + size) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
