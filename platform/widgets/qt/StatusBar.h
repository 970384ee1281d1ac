#pragma once

class QLabel;
class TStatusBar;

/// The label that shows the bar's text.
QLabel* LabelOf(const TStatusBar& bar);
