#pragma once

#include "platform/widgets/StatusBar.h"
#include "platform/widgets/qt/Controls.h"

#include <QStatusBar>

class QLabel;

/// The status bar on Qt: a label of its own over the whole width, drawn sunken, and a size grip at the right.
class TStatusBarPeer : public QStatusBar, public TControlPeer {
    Q_OBJECT

public:
    explicit TStatusBarPeer(QWidget* parent);
    /// Makes text the one text; the label redraws only when it changes.
    void SetText(const QString& text);
    /// The label that shows the text.
    QLabel* Label() const { return FLabel; }

    QWidget& Widget() override { return *this; }

private:
    QLabel* FLabel;
};
