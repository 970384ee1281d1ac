#pragma once

#include "platform/widgets/Form.h"

#include <QMainWindow>

/// The form on Qt: a main window whose central widget is the client area that holds the controls.
class TFormPeer : public QMainWindow {
    Q_OBJECT

public:
    explicit TFormPeer(TForm& form);

    /// Sizes the window to the form's client size below the menu bar.
    void ApplyClientSize();
    /// Lays the form's controls out in the client area as it is now.
    void Arrange();
    /// The widget that holds the controls.
    QWidget* ClientArea() const { return FClient; }
    /// The form.
    TForm& Form() const { return FForm; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class TClientArea;

    /// Moves the window so that its outer frame, as far as it is known, is centred on the primary screen.
    void CentreOnScreen();
    /// Centres the window once more when the window manager's frame has become known since it was shown.
    void CentreOnceTheFrameIsKnown();

    TForm& FForm;
    QWidget* FClient;
    bool FShown = false;
    bool FCentreFrame = false;
};
