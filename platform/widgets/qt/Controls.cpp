#include "platform/widgets/qt/Controls.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/qt/Form.h"

#include <QWidget>

QWidget& WidgetOf(const TControl& control) { return *static_cast<QWidget*>(control.Handle()); }

QWidget* ParentWidgetFor(TComponent* owner) {
    auto* form = dynamic_cast<TForm*>(owner);
    return form ? ClientAreaOf(*form) : nullptr;
}

void TControl::SetFocus() { WidgetOf(*this).setFocus(); }

bool TControl::Focused() const { return WidgetOf(*this).hasFocus(); }

TRect TControl::BoundsRect() const {
    const QRect geometry = WidgetOf(*this).geometry();
    return Bounds(geometry.x(), geometry.y(), geometry.width(), geometry.height());
}
