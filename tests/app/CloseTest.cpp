// The real program on a real X display: closed as a window manager closes it, it ends with exit code 0.
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/support/posix/XServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

/// A child process, killed if the test ends before it does.
class TChild {
public:
    template <class F> explicit TChild(F&& body) {
        FPid = fork();
        if (FPid == 0) {
            body();
            _exit(127);
        }
    }
    ~TChild() {
        if (FPid > 0 && !FStatus) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    /// The exit status once the child has ended within the timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        WaitUntil(
            [&] {
                int status = 0;
                if (!FStatus && waitpid(FPid, &status, WNOHANG) == FPid)
                    FStatus = status;
                return FStatus.has_value();
            },
            timeout);
        return FStatus;
    }

private:
    pid_t FPid = -1;
    std::optional<int> FStatus;
};

/// Sends the close request that a window manager sends when the user closes the window.
void SendClose(Display* x, Window window) { SendProtocolMessage(x, window, "WM_DELETE_WINDOW", CurrentTime, 0); }

/// A hosts file in a temporary system drive.
class THostsDrive {
public:
    THostsDrive() {
        std::filesystem::create_directories(FDrive.Path() + "/Windows/System32/drivers/etc");
        WriteBytes(Hosts(), "127.0.0.1 localhost\r\n");
    }
    const std::string& Path() const { return FDrive.Path(); }
    std::string Hosts() const { return FDrive.Path() + "/Windows/System32/drivers/etc/hosts"; }

private:
    TTempDir FDrive;
};

/// The real program on the server's display.
std::unique_ptr<TChild> StartProgram(const TXServer& server, const THostsDrive& drive) {
    return std::make_unique<TChild>([&] {
        setenv("DISPLAY", server.Name().c_str(), 1);
        setenv("SystemDrive", drive.Path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execl(PLOMRIK_EXECUTABLE, PLOMRIK_EXECUTABLE, static_cast<char*>(nullptr));
    });
}

/// Whether the window lists WM_DELETE_WINDOW among its protocols, so that a close request to it is one it takes.
bool TakesCloseRequests(Display* x, Window window) {
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(x, window, &protocols, &count))
        return false;
    const Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
    const bool takes = std::find(protocols, protocols + count, deleteWindow) != protocols + count;
    XFree(protocols);
    return takes;
}

/// The window named title at the moment the server maps it, or 0 when none is mapped within the timeout; the caller
/// has selected the root window's structure events.
Window WaitForMappedWindow(Display* x, const char* title, std::chrono::seconds timeout) {
    const int fd = ConnectionNumber(x);
    for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
        while (XPending(x) > 0) {
            XEvent event{};
            XNextEvent(x, &event);
            if (event.type == MapNotify && FindWindow(x, event.xmap.window, title, false) == event.xmap.window)
                return event.xmap.window;
        }
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, 100);
    }
    return 0;
}

} // namespace

TEST(CloseTest, ClosingTheWindowAsAWindowManagerDoesEndsTheProgramWithZero) {
    TXServer server;
    ASSERT_NE(server.X(), nullptr) << "Xvfb did not start; it comes with the package xvfb";
    Display* x = server.X();
    THostsDrive drive;
    const std::unique_ptr<TChild> program = StartProgram(server, drive);

    Window window = 0;
    WaitUntil([&] { return (window = FindWindow(x, DefaultRootWindow(x), "Plomrik", false)) != 0; }, 30s);
    ASSERT_NE(window, 0u) << "the program's window did not appear";
    SendClose(x, window);

    const std::optional<int> status = program->Wait(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(ReadBytes(drive.Hosts()), "127.0.0.1 localhost\r\n");
}

// Without a window manager the request comes while the window is still being mapped and made active; each one ends
// the run all the same.
TEST(CloseTest, EveryCloseRequestSentAsSoonAsTheWindowMapsEndsTheProgramWithZero) {
    TXServer server;
    ASSERT_NE(server.X(), nullptr) << "Xvfb did not start; it comes with the package xvfb";
    Display* x = server.X();
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    THostsDrive drive;
    int ignored = 0;
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        const std::unique_ptr<TChild> program = StartProgram(server, drive);
        const Window window = WaitForMappedWindow(x, "Plomrik", 30s);
        ASSERT_NE(window, 0u) << "the program's window did not appear";
        // Qt's own unmapped windows, named after the program too, list no protocols: a request sent there is lost.
        ASSERT_TRUE(TakesCloseRequests(x, window));
        SendClose(x, window);
        std::optional<int> status = program->Wait(10s);
        if (!status) {
            ++ignored;
            ADD_FAILURE() << "the close request was ignored";
            // A second request, as a user would make, so that the run goes on with the next program.
            SendClose(x, window);
            status = program->Wait(10s);
        }
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    EXPECT_EQ(ignored, 0);
    EXPECT_EQ(ReadBytes(drive.Hosts()), "127.0.0.1 localhost\r\n");
}
