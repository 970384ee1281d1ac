// The real program's window on a real X server, as the desktop sees it: under a window manager, its outer frame
// centred on the screen; its icon, for task bars and window switchers.
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/support/posix/XServer.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

/// A child process that runs program with arguments, killed when the test is done with it.
class TProcess {
public:
    TProcess(const std::vector<std::string>& command, const std::function<void()>& prepare = {}) {
        FPid = fork();
        if (FPid == 0) {
            if (prepare)
                prepare();
            std::vector<char*> arguments;
            for (const std::string& argument : command)
                arguments.push_back(const_cast<char*>(argument.c_str()));
            arguments.push_back(nullptr);
            execvp(arguments[0], arguments.data());
            _exit(127);
        }
    }
    ~TProcess() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

private:
    pid_t FPid = -1;
};

/// A window property of 32-bit items, empty when the window has none.
std::vector<long> Property(Display* x, Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1 << 24, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32)
        items.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data)
        XFree(data);
    return items;
}

/// An X server of 1024 x 768, optionally with a window manager, and the program on it.
class DesktopWindowTest : public testing::Test {
protected:
    void Start(bool windowManager) {
        FServer = std::make_unique<TXServer>();
        X = FServer->X();
        ASSERT_NE(X, nullptr) << "Xvfb did not start; it comes with the package xvfb";
        FDisplay = FServer->Name();
        // A window may go between finding it in the tree and asking about it (the program's and the manager's
        // passing windows): Xlib's default handler would end the test for it, where the question only fails.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Window root = DefaultRootWindow(X);
        if (windowManager) {
            FManager = std::make_unique<TProcess>(std::vector<std::string>{"openbox", "--sm-disable"},
                                                  [&] { setenv("DISPLAY", FDisplay.c_str(), 1); });
            // The manager is ready once it names itself on the root window.
            ASSERT_TRUE(WaitUntil([&] { return !Property(X, root, "_NET_SUPPORTING_WM_CHECK").empty(); }, 30s))
                << "openbox did not start; it comes with the package openbox";
        }
        std::filesystem::create_directories(FDrive.Path() + "/Windows/System32/drivers/etc");
        WriteBytes(FDrive.Path() + "/Windows/System32/drivers/etc/hosts", "127.0.0.1 localhost\r\n");
        FProgram = std::make_unique<TProcess>(std::vector<std::string>{PLOMRIK_EXECUTABLE}, [&] {
            setenv("DISPLAY", FDisplay.c_str(), 1);
            setenv("SystemDrive", FDrive.Path().c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        });
        ASSERT_TRUE(WaitUntil([&] { return (Client = FindWindow(X, root, "Plomrik", true)) != 0; }, 30s))
            << "the program's window did not appear";
    }

    void TearDown() override {
        FProgram.reset();
        FManager.reset();
        FServer.reset();
    }

    /// Reads the client's outer frame, by the extents the window manager told; whether it has a frame of its own
    /// (a manager that draws none would leave nothing to tell).
    bool Outer() {
        const std::vector<long> extents = Property(X, Client, "_NET_FRAME_EXTENTS");
        XWindowAttributes attributes{};
        Window child = 0;
        int x = 0, y = 0;
        if (extents.size() != 4 || !XGetWindowAttributes(X, Client, &attributes) ||
            !XTranslateCoordinates(X, Client, DefaultRootWindow(X), 0, 0, &x, &y, &child))
            return false;
        Frame = {x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2]),
                 attributes.width + static_cast<int>(extents[0] + extents[1]),
                 attributes.height + static_cast<int>(extents[2] + extents[3])};
        return extents[2] > 0;
    }
    /// Whether the outer frame last read is centred on the screen of 1024 x 768.
    bool Centred() const {
        return std::abs(Frame.Left - (1024 - Frame.Width) / 2) <= 1 &&
               std::abs(Frame.Top - (768 - Frame.Height) / 2) <= 1;
    }
    /// The outer frame last read.
    std::string Described() const {
        return "frame at " + std::to_string(Frame.Left) + ", " + std::to_string(Frame.Top) + " of size " +
               std::to_string(Frame.Width) + " x " + std::to_string(Frame.Height);
    }
    /// Whether the program has handled every event the server had for it, and what those events made it do in turn:
    /// it answers a ping sent after its answer to a first one.
    bool ProgramHasCaughtUp() { return Answers() && Answers(); }
    /// Pings the program as window managers do (_NET_WM_PING); whether it answers.
    bool Answers() {
        const Window root = DefaultRootWindow(X);
        // The answer goes to the root window, for those who listen to its structure (Qt) or its substructure.
        XSelectInput(X, root, StructureNotifyMask | SubstructureNotifyMask);
        const long stamp = ++FPings;
        SendProtocolMessage(X, Client, "_NET_WM_PING", stamp, static_cast<long>(Client));
        const long ping = static_cast<long>(XInternAtom(X, "_NET_WM_PING", False));
        return WaitUntil(
            [&] {
                while (XPending(X)) {
                    XEvent event{};
                    XNextEvent(X, &event);
                    if (event.type == ClientMessage && event.xclient.window == root &&
                        event.xclient.data.l[0] == ping && event.xclient.data.l[1] == stamp)
                        return true;
                }
                return false;
            },
            30s);
    }

    /// Runs xdotool with arguments on the server; whether it succeeded.
    bool XdoTool(const std::string& arguments) const {
        return std::system(("DISPLAY=" + FDisplay + " xdotool " + arguments).c_str()) == 0;
    }
    /// The hosts file's bytes.
    std::string Hosts() const { return ReadBytes(FDrive.Path() + "/Windows/System32/drivers/etc/hosts"); }

    Display* X = nullptr;
    Window Client = 0;
    struct {
        int Left = 0, Top = 0, Width = 0, Height = 0;
    } Frame;

private:
    long FPings = 0;
    TTempDir FDrive;
    std::string FDisplay;
    std::unique_ptr<TXServer> FServer;
    std::unique_ptr<TProcess> FManager, FProgram;
};

} // namespace

TEST_F(DesktopWindowTest, UnderAWindowManagerTheOuterFrameIsCentredOnTheScreen) {
    Start(true);
    ASSERT_TRUE(WaitUntil([&] { return Outer(); }, 30s)) << "the window manager told no frame extents";
    ASSERT_TRUE(WaitUntil([&] { return Outer() && Centred(); }, 30s)) << Described();
    // The first showing ends there: not merely passing the centre, the window stays once the program has handled
    // all that the window manager told it.
    ASSERT_TRUE(ProgramHasCaughtUp());
    EXPECT_TRUE(Outer() && Centred()) << "after it was centred, " << Described();
}

TEST_F(DesktopWindowTest, AWindowMovedAfterItWasCentredStaysWhereItWasMoved) {
    Start(true);
    ASSERT_TRUE(WaitUntil([&] { return Outer() && Centred(); }, 30s)) << Described();
    ASSERT_TRUE(ProgramHasCaughtUp());
    // As a user's drag does, through the window manager, which tells the program the window's new place.
    XMoveWindow(X, Client, 40, 50);
    XFlush(X);
    ASSERT_TRUE(WaitUntil([&] { return Outer() && !Centred(); }, 30s)) << "the window did not leave the centre";
    const int left = Frame.Left, top = Frame.Top;
    ASSERT_TRUE(ProgramHasCaughtUp());
    EXPECT_TRUE(Outer() && Frame.Left == left && Frame.Top == top)
        << "moved to " << left << ", " << top << ", then " << Described();
}

TEST_F(DesktopWindowTest, TheWindowCarriesAnIconOfItsOwnAndTheClassOfItsDesktopEntry) {
    Start(false);
    std::vector<long> icon;
    ASSERT_TRUE(WaitUntil([&] { return !(icon = Property(X, Client, "_NET_WM_ICON")).empty(); }, 30s))
        << "the window has no _NET_WM_ICON";
    // Images one after another, each its width, its height and ARGB pixels; one at least is of task-bar size.
    bool taskBarSize = false;
    for (std::size_t at = 0; at + 2 <= icon.size();) {
        const long width = icon[at], height = icon[at + 1];
        ASSERT_GT(width, 0);
        ASSERT_LE(at + 2 + static_cast<std::size_t>(width * height), icon.size());
        long opaque = 0;
        for (long i = 0; i < width * height; ++i)
            opaque += ((icon[at + 2 + static_cast<std::size_t>(i)] >> 24) & 0xFF) != 0;
        EXPECT_GT(opaque, width * height / 4) << width << " x " << height;
        taskBarSize = taskBarSize || (width == 32 && height == 32);
        at += 2 + static_cast<std::size_t>(width * height);
    }
    EXPECT_TRUE(taskBarSize);
    // The desktop entry's StartupWMClass.
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(X, Client, &hint));
    EXPECT_STREQ(hint.res_class, "plomrik");
    XFree(hint.res_name);
    XFree(hint.res_class);
}

TEST_F(DesktopWindowTest, WithTheUsLayoutAltAndTheKeyOfTheRussianLetterSaves) {
    Start(false);
    // The server's keyboard is the US one: X's own default, and so the keys that xdotool presses.
    ASSERT_TRUE(XdoTool("windowfocus --sync " + std::to_string(Client)));
    ASSERT_TRUE(XdoTool("type --delay 50 x"));
    // Alt+C: the key that carries С, the first letter of "Сохранить".
    ASSERT_TRUE(XdoTool("key --delay 50 alt+c"));
    EXPECT_TRUE(WaitUntil([&] { return Hosts() == "x127.0.0.1 localhost\r\n"; }, 10s)) << Hosts();
}
