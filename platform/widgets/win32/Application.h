#pragma once

#include "platform/widgets/Application.h"
#include "platform/widgets/win32/Windows.h"

/// The application on Win32: the common controls brought up and the window classes of the forms registered.
class TApplicationPeer {
public:
    TApplicationPeer();
    ~TApplicationPeer() = default;

    /// The module that the window classes belong to.
    HINSTANCE Instance() const { return FInstance; }
    /// The message number that the system broadcasts when the taskbar is made anew.
    UINT TaskbarCreated() const { return FTaskbarCreated; }

private:
    HINSTANCE FInstance;
    UINT FTaskbarCreated;
};
