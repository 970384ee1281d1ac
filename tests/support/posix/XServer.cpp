#include "tests/support/posix/XServer.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

TXServer::TXServer() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    FPid = fork();
    if (FPid == 0) {
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    // The server writes its display's number once it takes connections, and the number and the line feed apart:
    // closing before the line feed would end it. The pipe ends without a number when it cannot start.
    std::string number;
    char byte = 0;
    while (FPid > 0 && read(pipeFds[0], &byte, 1) == 1 && byte != '\n')
        number += byte;
    close(pipeFds[0]);
    if (number.empty())
        return;
    FName = ":" + number;
    FDisplay = XOpenDisplay(FName.c_str());
}

TXServer::~TXServer() {
    if (FDisplay)
        XCloseDisplay(FDisplay);
    if (FPid > 0) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
}

Window FindWindow(Display* x, Window parent, const char* title, bool onScreen) {
    char* name = nullptr;
    if (XFetchName(x, parent, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        XWindowAttributes attributes{};
        if (match && (!onScreen || (XGetWindowAttributes(x, parent, &attributes) &&
                                    attributes.map_state == IsViewable && !attributes.override_redirect)))
            return parent;
    }
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(x, parent, &root, &up, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = FindWindow(x, children[i], title, onScreen);
        if (children)
            XFree(children);
    }
    return found;
}

void SendProtocolMessage(Display* x, Window window, const char* protocol, long first, long second) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(x, protocol, False));
    message.xclient.data.l[1] = first;
    message.xclient.data.l[2] = second;
    XSendEvent(x, window, False, NoEventMask, &message);
    XFlush(x);
}
