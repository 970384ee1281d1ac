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
    void changeEvent(QEvent* event) override;

private:
    class TClientArea;

    TForm& FForm;
    QWidget* FClient;
    bool FShown = false;
};
