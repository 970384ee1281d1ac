// The real program's heap: it runs with glibc's huge-page tunable, and a loaded text of some MB lies in huge pages.
#include "tests/support/Sanitizers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The kB of anonymous memory in huge pages of a process.
long AnonHugeKilobytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("AnonHugePages:", 0) == 0)
            return std::stol(line.substr(14));
    return 0;
}

} // namespace

TEST(HugePagesTest, TheProgramRunsWithItsHeapInHugePagesAndTheLoadedTextLiesInThem) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's allocator takes the place of the C library's heap";
    const std::string mode = ReadAll("/sys/kernel/mm/transparent_hugepage/enabled");
    if (mode.empty() || mode.find("[never]") != std::string::npos)
        GTEST_SKIP() << "the system gives no transparent huge pages";
    TTempDir dir;
    const std::string folder = dir.File("drive/Windows/System32/drivers/etc");
    std::filesystem::create_directories(folder);
    {
        std::ofstream hosts(folder + "/hosts", std::ios::binary);
        for (int line = 0; line < 300000; ++line)
            hosts << "0.0.0.0 ads-" << line << ".tracker-network.example\r\n";
    }
    pid_t child = fork();
    if (child == 0) {
        setenv("SystemDrive", dir.File("drive").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("GLIBC_TUNABLES");
        execl(PLOMRIK_EXECUTABLE, PLOMRIK_EXECUTABLE, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);
    // The text of about 14 MB is in the editor's document once loaded: most of it in huge pages.
    const std::string environ = "/proc/" + std::to_string(child) + "/environ";
    bool tunable = false;
    long huge = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;) {
        tunable = ReadAll(environ).find("GLIBC_TUNABLES=glibc.malloc.hugetlb=1") != std::string::npos;
        huge = AnonHugeKilobytes(child);
        if (tunable && huge >= 8 * 1024)
            break;
        std::this_thread::sleep_for(20ms);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(tunable);
    EXPECT_GE(huge, 8 * 1024) << "kB in huge pages";
}
