// The real program's heap: with a large hosts file it runs with glibc's huge-page tunable, and the loaded text lies
// in huge pages; with a smaller one it starts once.
#include "tests/support/Sanitizers.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// The kB of a line of a process's smaps_rollup, such as "AnonHugePages:" or "Anonymous:".
long RollupKilobytes(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return 0;
}

} // namespace

// A second start links the toolkit anew, which only a hosts file of tens of MB wins back on its load: the program
// starts anew in huge pages for such a file alone.
TEST(HugePagesTest, TheProgramRunsWithItsHeapInHugePagesForALargeHostsFileAlone) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's allocator takes the place of the C library's heap";
    const std::string mode = ReadAll("/sys/kernel/mm/transparent_hugepage/enabled");
    if (mode.empty() || mode.find("[never]") != std::string::npos)
        GTEST_SKIP() << "the system gives no transparent huge pages";
    struct TCase {
        int Lines;
        bool Huge;
    };
    // 46 bytes a line: about 14 MB and 37 MB, either side of the size from which huge pages pay.
    for (const TCase c : {TCase{300000, false}, TCase{800000, true}}) {
        TTempDir dir;
        const std::string folder = dir.File("drive/Windows/System32/drivers/etc");
        std::filesystem::create_directories(folder);
        {
            std::ofstream hosts(folder + "/hosts", std::ios::binary);
            for (int line = 0; line < c.Lines; ++line)
                hosts << "0.0.0.0 ads-" << line << ".tracker-network.example\r\n";
        }
        const auto fileKilobytes = static_cast<long>(std::filesystem::file_size(folder + "/hosts") / 1024);
        pid_t child = fork();
        if (child == 0) {
            setenv("SystemDrive", dir.File("drive").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            unsetenv("GLIBC_TUNABLES");
            execl(PLOMRIK_EXECUTABLE, PLOMRIK_EXECUTABLE, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        // Once the text is in the editor's document, the process holds at least the file's size: by then it runs
        // in the heap that it keeps, and a large text lies mostly in huge pages.
        const std::string environ = "/proc/" + std::to_string(child) + "/environ";
        bool tunable = false;
        long anonymous = 0, huge = 0;
        WaitUntil(
            [&] {
                tunable = ReadAll(environ).find("GLIBC_TUNABLES=glibc.malloc.hugetlb=1") != std::string::npos;
                anonymous = RollupKilobytes(child, "Anonymous:");
                huge = RollupKilobytes(child, "AnonHugePages:");
                return anonymous >= fileKilobytes && (!c.Huge || (tunable && huge >= 8 * 1024));
            },
            30s);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        EXPECT_GE(anonymous, fileKilobytes) << c.Lines << " lines: kB of anonymous memory";
        EXPECT_EQ(tunable, c.Huge) << c.Lines << " lines";
        if (c.Huge) {
            EXPECT_GE(huge, 8 * 1024) << c.Lines << " lines: kB in huge pages";
        }
    }
}
