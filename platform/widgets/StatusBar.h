#pragma once

#include "platform/AnsiString.h"

#include <QStatusBar>

class QLabel;

/// A status bar in single-text mode: one sunken text over the whole width and a size grip at the right.
class TStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit TStatusBar(QWidget* parent);
    /// The one text, as last set.
    const String& SimpleText() const { return FSimpleText; }
    /// Makes text the one text; the label redraws only when it changes.
    void SetSimpleText(const String& text);
    /// The label that shows the text.
    QLabel* Label() const { return FLabel; }

private:
    String FSimpleText;
    QLabel* FLabel;
};
