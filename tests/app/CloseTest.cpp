// The real program on a real X display: closed as a window manager closes it, it ends with exit code 0.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
        for (auto end = std::chrono::steady_clock::now() + timeout;
             !FStatus && std::chrono::steady_clock::now() < end;) {
            int status = 0;
            if (waitpid(FPid, &status, WNOHANG) == FPid)
                FStatus = status;
            else
                std::this_thread::sleep_for(20ms);
        }
        return FStatus;
    }

private:
    pid_t FPid = -1;
    std::optional<int> FStatus;
};

/// The top-level window whose name is title, searched through the whole tree.
Window FindWindow(Display* display, Window parent, const char* title) {
    char* name = nullptr;
    if (XFetchName(display, parent, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return parent;
    }
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = FindWindow(display, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

/// An X server of the test's own, without a window manager, and a connection to it.
class TXServer {
public:
    TXServer() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        FServer = std::make_unique<TChild>([&] {
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
        });
        close(pipeFds[1]);
        // The server writes the number and the line feed apart: closing before the line feed would end it.
        std::string number;
        char byte = 0;
        while (read(pipeFds[0], &byte, 1) == 1 && byte != '\n')
            number += byte;
        close(pipeFds[0]);
        if (number.empty())
            return;
        FName = ":" + number;
        FDisplay = XOpenDisplay(FName.c_str());
    }
    ~TXServer() {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    /// The connection, or null when the server did not start.
    Display* X() const { return FDisplay; }
    const std::string& Name() const { return FName; }

    /// Sends the close request that a window manager sends when the user closes the window.
    void SendClose(Window window) const {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(FDisplay, window, False, NoEventMask, &message);
        XFlush(FDisplay);
    }

private:
    std::unique_ptr<TChild> FServer;
    std::string FName;
    Display* FDisplay = nullptr;
};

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
            if (event.type == MapNotify && FindWindow(x, event.xmap.window, title) == event.xmap.window)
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
    for (auto end = std::chrono::steady_clock::now() + 30s; !window && std::chrono::steady_clock::now() < end;) {
        window = FindWindow(x, DefaultRootWindow(x), "Plomrik");
        if (!window)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, 0u) << "the program's window did not appear";
    server.SendClose(window);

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
        server.SendClose(window);
        std::optional<int> status = program->Wait(10s);
        if (!status) {
            ++ignored;
            ADD_FAILURE() << "the close request was ignored";
            // A second request, as a user would make, so that the run goes on with the next program.
            server.SendClose(window);
            status = program->Wait(10s);
        }
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    EXPECT_EQ(ignored, 0);
    EXPECT_EQ(ReadBytes(drive.Hosts()), "127.0.0.1 localhost\r\n");
}
