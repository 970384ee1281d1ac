#pragma once

class QLabel;
class QWidget;
class TStatusBar;

/// The label that shows the bar's text.
QLabel* LabelOf(const TStatusBar& bar);
/// The bar's notification to screen readers, shown anew with each new line.
QWidget* NoticeOf(const TStatusBar& bar);
/// The height that the bar's font needs: its text's row within the label's sunken frame.
int StatusBarHeight(const TStatusBar& bar);
