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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class TClientArea;

    /// The client geometry that centres the window's outer frame, of the given margins, on the primary screen.
    QRect CentredGeometry(const QMargins& frame) const;
    /// The window manager's frame around the window, none until it is known.
    QMargins FrameMargins() const;
    /// Puts the window where its outer frame, as far as it is known, is centred on the primary screen.
    void Centre();
    /// Looks, once the events now pending have been handled, whether the window must be centred again.
    void CheckCentringSoon();
    /// Centres the window again if its frame, its size or the window system's placement of it has changed since,
    /// or ends the centring once the window has been moved or resized away from where the form put it.
    void KeepCentred();

    TForm& FForm;
    QWidget* FClient;
    bool FShown = false;
    /// From the first showing until the user (or the window manager) moves or resizes the window away from the
    /// centre, the form keeps it centred as the window manager tells its frame.
    bool FCentring = false;
    bool FCheckQueued = false;
    /// Where the form last put the window (its client geometry), with the frame margins that place was reckoned by.
    QRect FPlacement;
    QMargins FPlacementFrame;
    /// Whether the window system has told the window at that place.
    bool FPlacementConfirmed = false;
    int FPlacements = 0;
    /// The client geometry the window system last told, and whether it has told one since the last look.
    QRect FReported;
    bool FReportedNews = false;
};
