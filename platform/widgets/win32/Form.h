#pragma once

#include "platform/widgets/Form.h"
#include "platform/widgets/win32/Windows.h"

/// The form on Win32: a top-level window of the program's own class, its client area below the menu bar holding
/// the controls.
class TFormPeer {
public:
    explicit TFormPeer(TForm& form);
    ~TFormPeer();
    TFormPeer(const TFormPeer&) = delete;
    TFormPeer& operator=(const TFormPeer&) = delete;

    /// The window.
    HWND Handle() const { return FHandle; }
    /// The form.
    TForm& Form() const { return FForm; }
    /// Sizes the window so that its client area below the menu bar is the form's client size.
    void ApplyClientSize();
    /// Lays the form's controls out in the client area as it is now.
    void Arrange();
    /// Centres the window on its first showing when the form asks for it.
    void PlaceForFirstShowing();
    /// Makes the control the one that has the focus when the window is active.
    void SetFocusControl(HWND control);
    /// Whether the window has been closed as its close button does.
    bool Closed() const { return FClosed; }

    /// The window procedure of the forms' class.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    /// The colour of the client area.
    HBRUSH FBackground = nullptr;
    bool FOwnBackground = false;
    /// The form's font, which the controls without a font of their own take.
    HFONT FFont = nullptr;
    /// The menu bar on the window, or none.
    class TMainMenu* FMenu = nullptr;

private:
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    TForm& FForm;
    HWND FHandle;
    HWND FFocus = nullptr;
    bool FShown = false;
    bool FClosed = false;
};
