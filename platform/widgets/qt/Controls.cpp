#include "platform/widgets/qt/Controls.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/qt/Form.h"

#include <QWidget>

QWidget* ParentWidgetFor(TComponent* owner) {
    auto* form = dynamic_cast<TForm*>(owner);
    return form ? form->Peer().ClientArea() : nullptr;
}

void TControl::SetFocus() { ControlPeer().Widget().setFocus(); }

bool TControl::Focused() const { return ControlPeer().Widget().hasFocus(); }

TRect TControl::BoundsRect() const {
    const QRect geometry = ControlPeer().Widget().geometry();
    return Bounds(geometry.x(), geometry.y(), geometry.width(), geometry.height());
}
