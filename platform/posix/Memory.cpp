#include "platform/Memory.h"
#include "platform/SystemServices.h"

#include <cstdint>

#include <malloc.h>
#include <sys/mman.h>

namespace {
constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
}

// Faulting in tens of MB 4 KB at a time costs more than reading them: a large room asks for huge pages, only whole
// ones inside it. The advice is a hint whose failure changes nothing.
void AdviseLargeRoom(char* room, std::size_t size) {
    if (size < 2 * HugePage)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(room);
    const std::uintptr_t begin = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t end = (start + size) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The reserve counts against the address-space limit, which is where memory runs out for a process that has one,
// and costs no memory: its pages are never touched.
void* MapReserve(std::size_t size) {
    void* reserve = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return reserve == MAP_FAILED ? nullptr : reserve;
}

void UnmapReserve(void* reserve, std::size_t size) { munmap(reserve, size); }

void ShareOneHeap() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}
