// The emergency reserve: held, it counts where the system runs out of memory, and takes no memory itself.
#include "platform/Memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <fstream>
#include <string>
#endif

namespace {

constexpr std::size_t ReserveSize = std::size_t(64) << 20;

/// What the process holds of what runs out, and the memory it uses.
struct TUse {
    /// The process's committed private memory on Windows, which runs out at the commit limit; its address space on
    /// Linux, which runs out at the address-space limit.
    std::size_t Counted = 0;
    /// The memory in use: committed pages that have been touched on Windows, resident pages on Linux.
    std::size_t Resident = 0;
};

#ifdef _WIN32
/// Walks the address space: committed private regions count toward the commit limit, and their pages are in
/// memory only once touched; the region's state is the system's own account of it
/// (https://learn.microsoft.com/en-us/windows/win32/memory/page-state).
TUse Use() {
    TUse use;
    MEMORY_BASIC_INFORMATION region{};
    for (auto* at = static_cast<char*>(nullptr); VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<char*>(region.BaseAddress) + region.RegionSize)
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            use.Counted += region.RegionSize;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        use.Resident = counters.WorkingSetSize;
    return use;
}
#else
std::optional<std::size_t> StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    return std::nullopt;
}

TUse Use() { return {StatusBytes("VmSize").value_or(0), StatusBytes("VmRSS").value_or(0)}; }
#endif

} // namespace

TEST(MemoryReserveTest, AHeldReserveCountsWhereMemoryRunsOutAndTakesNoMemory) {
    const TUse before = Use();
    TMemoryReserve reserve(ReserveSize);
    ASSERT_TRUE(reserve.Held());
    const TUse held = Use();
    EXPECT_GE(held.Counted, before.Counted + ReserveSize);
    EXPECT_LT(held.Resident, before.Resident + ReserveSize / 8);
    ASSERT_TRUE(reserve.Release());
    EXPECT_FALSE(reserve.Held());
    EXPECT_LE(Use().Counted, held.Counted - ReserveSize);
    EXPECT_TRUE(reserve.Take());
    EXPECT_GE(Use().Counted, before.Counted + ReserveSize);
}
