#pragma once

class QWidget;
class TComponent;
class TControl;

/// The widget that shows a control.
QWidget& WidgetOf(const TControl& control);
/// The widget that a control of this owner goes into: a form's client area, or none for a window of its own.
QWidget* ParentWidgetFor(TComponent* owner);
