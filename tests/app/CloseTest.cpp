// The real program on a real X display: closed as a window manager closes it, it ends with exit code 0.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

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

} // namespace

TEST(CloseTest, ClosingTheWindowAsAWindowManagerDoesEndsTheProgramWithZero) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    TChild server([&] {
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
    ASSERT_FALSE(number.empty()) << "Xvfb did not start; it comes with the package xvfb";
    const std::string display = ":" + number;

    TTempDir drive;
    std::filesystem::create_directories(drive.Path() + "/Windows/System32/drivers/etc");
    WriteBytes(drive.Path() + "/Windows/System32/drivers/etc/hosts", "127.0.0.1 localhost\r\n");
    TChild program([&] {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SystemDrive", drive.Path().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execl(PLOMRIK_EXECUTABLE, PLOMRIK_EXECUTABLE, static_cast<char*>(nullptr));
    });

    Display* x = XOpenDisplay(display.c_str());
    ASSERT_NE(x, nullptr);
    Window window = 0;
    for (auto end = std::chrono::steady_clock::now() + 30s; !window && std::chrono::steady_clock::now() < end;) {
        window = FindWindow(x, DefaultRootWindow(x), "Plomrik");
        if (!window)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, 0u) << "the program's window did not appear";

    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &message);
    XFlush(x);

    const std::optional<int> status = program.Wait(30s);
    XCloseDisplay(x);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(ReadBytes(drive.Path() + "/Windows/System32/drivers/etc/hosts"), "127.0.0.1 localhost\r\n");
}
