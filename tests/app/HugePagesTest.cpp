// The real program's start over a hosts file of any size: one exec of the program, with no second start for its
// heap, and a large text loaded into huge pages through the program's own allocations.
#include "tests/support/Sanitizers.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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

/// The first child of a process, or 0 while it has none.
pid_t FirstChildOf(pid_t pid) {
    std::istringstream children(ReadAll("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    pid_t child = 0;
    return children >> child ? child : 0;
}

/// The lines of strace's log that tell of a program executed.
int ExecsIn(const std::string& log) {
    std::istringstream lines(log);
    int execs = 0;
    for (std::string line; std::getline(lines, line);)
        execs += line.find("execve(") != std::string::npos;
    return execs;
}

} // namespace

// A second start would link the toolkit anew, and deciding on it would open the hosts file before the window is
// there: the program starts once over any hosts file, and still loads a large one into huge pages.
TEST(HugePagesTest, TheProgramStartsOnceOverAnyHostsFileAndLoadsALargeOneIntoHugePages) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer's allocator takes the place of the C library's heap";
    const std::string mode = ReadAll("/sys/kernel/mm/transparent_hugepage/enabled");
    if (mode.empty() || mode.find("[never]") != std::string::npos)
        GTEST_SKIP() << "the system gives no transparent huge pages";
    if (std::system("strace -qq -e trace=execve -o /dev/null true") != 0)
        GTEST_SKIP() << "strace cannot trace a program here";
    struct TCase {
        int Lines;
        bool Huge;
    };
    // Blocklist lines of 31 bytes: about 3 MB; 31 MB, just under 32 MiB, where a switch to a heap in huge pages at
    // that size would not reach; and 37 MB, above it.
    for (const TCase c : {TCase{100000, false}, TCase{1000000, true}, TCase{1200000, true}}) {
        SCOPED_TRACE(std::to_string(c.Lines) + " lines");
        TTempDir dir;
        const std::string folder = dir.File("drive/Windows/System32/drivers/etc");
        std::filesystem::create_directories(folder);
        {
            std::ofstream hosts(folder + "/hosts", std::ios::binary);
            for (int line = 0; line < c.Lines; ++line)
                hosts << "0.0.0.0 ads.example-" << 100000 + line % 900000 << ".com\n";
        }
        const auto fileKilobytes = static_cast<long>(std::filesystem::file_size(folder + "/hosts") / 1024);
        const std::string log = dir.File("execs.log");
        pid_t tracer = fork();
        if (tracer == 0) {
            // A group of its own, which the test ends whole, strace and the program alike.
            setpgid(0, 0);
            setenv("SystemDrive", dir.File("drive").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            unsetenv("GLIBC_TUNABLES");
            execlp("strace", "strace", "-f", "-qq", "-e", "trace=execve", "-o", log.c_str(), PLOMRIK_EXECUTABLE,
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(tracer, 0);
        // Once the text is in the editor's document, the program holds at least the file's size, and a large text
        // lies mostly in huge pages.
        pid_t program = 0;
        long anonymous = 0, huge = 0;
        WaitUntil(
            [&] {
                program = FirstChildOf(tracer);
                anonymous = program ? RollupKilobytes(program, "Anonymous:") : 0;
                huge = program ? RollupKilobytes(program, "AnonHugePages:") : 0;
                return anonymous >= fileKilobytes && (!c.Huge || huge >= 8 * 1024);
            },
            30s);
        kill(-tracer, SIGKILL);
        waitpid(tracer, nullptr, 0);
        ASSERT_GT(program, 0) << "the program never started";
        EXPECT_GE(anonymous, fileKilobytes) << "kB of anonymous memory";
        if (c.Huge) {
            EXPECT_GE(huge, 8 * 1024) << "kB in huge pages";
        }
        EXPECT_EQ(ExecsIn(ReadAll(log)), 1) << ReadAll(log);
    }
}
