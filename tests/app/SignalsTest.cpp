// The program's signals: every signal whose default action ends a program ends it as always, but never in the middle of
// a save.
#include "platform/Signals.h"
#include "app/Run.h"
#include "platform/Exception.h"
#include "platform/FileCalls.h"
#include "platform/Files.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/qt/Form.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string OldBytes = "127.0.0.1 localhost\r\n";
const std::string NewBytes = std::string(200000, 'n') + "\r\n";

/// The path of the save and the pipe to the test, for the child's form.
std::string SavePath;
int Report = -1;
int Signal = 0;

/// A main form that saves, or only says it is running, once the message loop has started.
class TSavingForm : public TForm {
public:
    explicit TSavingForm(TComponent* owner) : TForm(owner) {
        QTimer::singleShot(0, &WindowOf(*this), [] {
            if (Signal != 0) {
                // The signal arrives between the first write of the save and the rest of it. This forked child
                // exits after the save, so nothing is left to put the calls back for.
                FileCalls().PWrite = [real = FileCalls().PWrite](int fd, const void* buffer, size_t count, off_t at) {
                    if (at == 0)
                        kill(getpid(), Signal);
                    return real(fd, buffer, std::min<size_t>(count, 4096), at);
                };
                WriteWholeFile(SavePath, NewBytes);
            }
            const char done = 'd';
            if (write(Report, &done, 1) != 1)
                _exit(4);
        });
        // Should nothing end the run, it ends here, with a status that no signal gives.
        QTimer::singleShot(10000, &WindowOf(*this), [this] { Close(); });
    }
};

TSavingForm* SavingForm = nullptr;

/// Signals such as SIGQUIT and SIGSEGV end a program with a core file, which the tests' programs need not leave.
void NoCoreFiles() {
    const struct rlimit none {};
    setrlimit(RLIMIT_CORE, &none);
}

/// Runs the program's start-up in a child with a form of the test's; the child's status, and whether it reported.
struct TOutcome {
    int Status = 0;
    bool Reported = false;
};

TOutcome RunChild(int signal, const std::string& path, bool signalFromOutside) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        NoCoreFiles();
        SetUpProcessSignals();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        SavePath = path;
        Report = pipeFds[1];
        Signal = signalFromOutside ? 0 : signal;
        RunProgram([](TApplication& application) { application.CreateForm(SavingForm); });
        _exit(3);
    }
    close(pipeFds[1]);
    TOutcome outcome;
    pollfd ready{pipeFds[0], POLLIN, 0};
    char byte = 0;
    outcome.Reported = poll(&ready, 1, 30000) == 1 && read(pipeFds[0], &byte, 1) == 1;
    if (signalFromOutside && outcome.Reported)
        kill(child, signal);
    waitpid(child, &outcome.Status, 0);
    close(pipeFds[0]);
    return outcome;
}

/// Every signal whose default action ends a program, but SIGKILL and SIGSTOP, which no program can hold, and
/// SIGXFSZ, which the program ignores: a row each.
const int TerminationSignals[] = {SIGTERM,   SIGINT,  SIGHUP, SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU,
                                  SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT, SIGTRAP, SIGABRT, SIGSYS,  SIGILL};

/// The signals of a fault, which AddressSanitizer takes for its own report whoever sends them.
const int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE};

/// The real-time signals, whose default action ends a program too, by number.
std::vector<int> RealTimeSignals() { return {SIGRTMIN, SIGRTMIN + 1, (SIGRTMIN + SIGRTMAX) / 2, SIGRTMAX}; }

std::vector<int> AllTerminationSignals() {
    std::vector<int> all(std::begin(TerminationSignals), std::end(TerminationSignals));
    if (!UnderAddressSanitizer)
        all.insert(all.end(), std::begin(FaultSignals), std::end(FaultSignals));
    for (const int signal : RealTimeSignals())
        all.push_back(signal);
    return all;
}

/// The name of a signal for a row's trace.
std::string SignalName(int signal) {
    return signal >= SIGRTMIN ? "SIGRTMIN+" + std::to_string(signal - SIGRTMIN) : strsignal(signal);
}

} // namespace

TEST(SignalsTest, ATerminationSignalDuringASaveEndsTheProgramRightAfterIt) {
    for (int signal : AllTerminationSignals()) {
        SCOPED_TRACE(SignalName(signal));
        TTempDir dir;
        WriteBytes(dir.File("hosts"), OldBytes);
        const TOutcome outcome = RunChild(signal, dir.File("hosts"), false);
        EXPECT_TRUE(outcome.Reported) << "the save did not come to its end";
        ASSERT_TRUE(WIFSIGNALED(outcome.Status)) << "exit status " << WEXITSTATUS(outcome.Status);
        EXPECT_EQ(WTERMSIG(outcome.Status), signal);
        EXPECT_EQ(ReadBytes(dir.File("hosts")), NewBytes);
    }
}

TEST(SignalsTest, ATerminationSignalOutsideASaveEndsTheProgramAtOnce) {
    for (int signal : AllTerminationSignals()) {
        SCOPED_TRACE(SignalName(signal));
        const TOutcome outcome = RunChild(signal, "", true);
        ASSERT_TRUE(outcome.Reported);
        ASSERT_TRUE(WIFSIGNALED(outcome.Status)) << "exit status " << WEXITSTATUS(outcome.Status);
        EXPECT_EQ(WTERMSIG(outcome.Status), signal);
    }
}

namespace {

/// The mask of a /proc status line such as "SigBlk:\t0000000000004003".
std::optional<unsigned long long> StatusMask(const std::string& statusFile, const std::string& field) {
    std::ifstream in(statusFile);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    return std::nullopt;
}

constexpr unsigned long long Bit(int signal) { return 1ull << (signal - 1); }

int TaskCount(const std::string& proc) {
    std::error_code error;
    int count = 0;
    for (std::filesystem::directory_iterator task(proc + "/task", error), end; !error && task != end;
         task.increment(error))
        ++count;
    return count;
}

/// Whether the thread waits in poll, where an event loop rests while it has nothing to do.
bool RestsInEventLoop(const std::string& task) {
    // The system call that the thread is in by its number, or "running".
    std::ifstream in(task + "/syscall");
    std::string call;
    in >> call;
#ifdef SYS_poll
    if (call == std::to_string(SYS_poll))
        return true;
#endif
    return call == std::to_string(SYS_ppoll);
}

} // namespace

TEST(SignalsTest, TheRealProgramHoldsEveryTerminationSignalInEveryThreadAndEndsByItWhenNoSaveRuns) {
    unsigned long long termination = 0;
    for (const int signal : AllTerminationSignals())
        termination |= Bit(signal);
    for (const int signal : AllTerminationSignals()) {
        SCOPED_TRACE(SignalName(signal));
        TTempDir drive;
        const std::string hosts = drive.Path() + "/Windows/System32/drivers/etc/hosts";
        std::filesystem::create_directories(drive.Path() + "/Windows/System32/drivers/etc");
        WriteBytes(hosts, "127.0.0.1 localhost\r\n");
        const int loads = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(loads, 0);
        ASSERT_GE(inotify_add_watch(loads, hosts.c_str(), IN_CLOSE_NOWRITE), 0);
        pid_t program = fork();
        if (program == 0) {
            NoCoreFiles();
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("SystemDrive", drive.Path().c_str(), 1);
            execl(PLOMRIK_EXECUTABLE, PLOMRIK_EXECUTABLE, static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string proc = "/proc/" + std::to_string(program);
        // The program opens the hosts file once to choose its heap, before it sets its mask, and loads it as it
        // makes its window.
        pollfd loaded{loads, POLLIN, 0};
        EXPECT_EQ(poll(&loaded, 1, 30000), 1) << "the program did not open the hosts file";
        close(loads);
        // Qt's threads come up as the window is first painted, which ends before the user-interface thread rests in
        // its event loop.
        EXPECT_TRUE(WaitUntil(
            [&] { return TaskCount(proc) > 1 && RestsInEventLoop(proc + "/task/" + std::to_string(program)); }, 30s))
            << "the program's threads did not come up";
        int threads = 0;
        for (const auto& task : std::filesystem::directory_iterator(proc + "/task")) {
            ++threads;
            const std::string status = task.path().string() + "/status";
            EXPECT_EQ(StatusMask(status, "SigBlk").value_or(0) & termination, termination) << status;
        }
        EXPECT_GT(threads, 0);
        EXPECT_NE(StatusMask(proc + "/status", "SigIgn").value_or(0) & Bit(SIGXFSZ), 0u);

        kill(program, signal);
        int status = 0;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}
