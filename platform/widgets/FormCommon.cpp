#include "platform/widgets/Form.h"

#include "platform/widgets/Controls.h"

#include <vector>

void TForm::Place(TControl* control, const TRect& bounds, int anchors) {
    FPlacements.push_back({control, bounds, anchors, false});
    Arrange();
}

void TForm::AlignBottom(TControl* control, int height) {
    FPlacements.push_back({control, Bounds(0, FClientHeight - height, FClientWidth, height), 0, true});
    Arrange();
}

void TForm::Notification(TComponent* component, TOperation operation) {
    // A control that goes is placed no more.
    if (operation == opRemove)
        std::erase_if(FPlacements, [component](const TPlacement& placement) { return placement.Control == component; });
    TComponent::Notification(component, operation);
}
