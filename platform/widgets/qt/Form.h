#pragma once

class QMainWindow;
class QWidget;
class TForm;

/// The widget of the form's window that holds its controls, below the menu bar.
QWidget* ClientAreaOf(const TForm& form);
/// The form's main window.
QMainWindow& WindowOf(const TForm& form);
