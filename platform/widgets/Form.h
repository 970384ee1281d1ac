#pragma once

#include "platform/AnsiString.h"

#include <QColor>
#include <QMainWindow>
#include <QRect>

#include <vector>

class TMainMenu;

enum TPosition { poDesigned, poScreenCenter };

/// The edges of the client area whose distance a control keeps when the form is resized.
enum TAnchor : int { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

/// A form: a top-level window with a menu bar and a client area of controls placed in design pixels.
class TForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm(QWidget* owner);

    void SetCaption(const String& caption);
    /// Sizes the window so that its client area, below the menu bar, is width × height design pixels.
    void SetClientSize(int width, int height);
    void SetPosition(TPosition position) { FPosition = position; }
    void SetColor(const QColor& color);
    void SetFont(const QString& family, int pixelHeight, const QColor& color);
    void SetMenu(TMainMenu* menu);

    /// Puts a control at design bounds in the client area; on resizing it keeps its distance to the anchored edges.
    void Place(QWidget* control, const QRect& bounds, int anchors);
    /// Keeps a control along the bottom edge of the client area, over its whole width, at its design height.
    void AlignBottom(QWidget* control, int height);

    /// Design pixels (96 dots per inch) in pixels of the screen.
    int Scaled(int designPixels) const;
    /// The widget that holds the controls.
    QWidget* ClientArea() const { return FClient; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct TPlacement {
        QWidget* Control;
        QRect Bounds;
        int Anchors;
        bool Bottom;
    };
    class TClientArea;

    void ApplyClientSize();
    void Arrange();

    QWidget* FClient;
    QSize FClientSize;
    TPosition FPosition = poDesigned;
    bool FShown = false;
    std::vector<TPlacement> FPlacements;
};
