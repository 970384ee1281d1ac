#include "platform/Memory.h"
#include "platform/SystemServices.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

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

void RunWithHugePageHeap(char** argv) {
#ifdef __GLIBC__
    // The C library reads its tunables once, before the program's first line: the program starts itself anew with
    // the tunable in its environment, unless it is there already (from that start, or set by the user).
    constexpr std::string_view Name = "glibc.malloc.hugetlb=";
    const char* given = std::getenv("GLIBC_TUNABLES");
    const std::string old = given ? given : "";
    if (old.find(Name) != std::string::npos)
        return;
    const std::string tunables = (old.empty() ? "" : old + ":") + std::string(Name) + "1";
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0)
        return;
    execv("/proc/self/exe", argv);
    // Without /proc the program runs on as it is, with the environment that it was given.
    if (given)
        setenv("GLIBC_TUNABLES", old.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

void ShareOneHeap() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}
