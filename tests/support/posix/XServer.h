#pragma once

#include <string>

#include <sys/types.h>

// Xlib's connection, declared as Xlib declares it: Xlib's macros (None, Bool, Status) would break headers included
// after this one, GoogleTest's among them.
typedef struct _XDisplay Display;
typedef unsigned long XID;
typedef XID Window;

/// An X server of the test's own, a virtual one of 1024 x 768 with no window manager (Xvfb), and a connection to
/// it; the server is stopped with the object.
class TXServer {
public:
    /// Starts the server and waits until it takes connections; X() is null when it could not start.
    TXServer();
    ~TXServer();
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    /// The connection, or null when the server did not start.
    Display* X() const { return FDisplay; }
    /// The server's display as DISPLAY names it (":1"), empty when it did not start.
    const std::string& Name() const { return FName; }

private:
    pid_t FPid = -1;
    std::string FName;
    Display* FDisplay = nullptr;
};

/// The client window whose name is title, searched from parent through the whole tree, or 0; with onScreen, only one
/// that is viewable and not override-redirect (Qt names every window of the program after it while it has no title
/// of its own, the menus' unmapped popups too).
Window FindWindow(Display* x, Window parent, const char* title, bool onScreen);
/// Sends window the WM_PROTOCOLS message of protocol with its two data words, as a window manager sends it.
void SendProtocolMessage(Display* x, Window window, const char* protocol, long first, long second);
