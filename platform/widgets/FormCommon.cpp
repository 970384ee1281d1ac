#include "platform/widgets/Form.h"

#include "platform/widgets/Controls.h"

#include <algorithm>
#include <vector>

TForm::TForm(TComponent* owner) : TComponent(owner), FImpl(CreateImpl(*this)) {}

TForm::~TForm() {
    // The controls' windows are children of the form's: they go first, through their components.
    DestroyComponents();
    FImpl.reset();
}

void TForm::SetClientSize(int width, int height) {
    FClientWidth = width;
    FClientHeight = height;
    ApplyClientSize();
}

void TForm::Place(TControl* control, const TRect& bounds, int anchors) {
    FPlacements.push_back({control, bounds, anchors, false});
    Arrange();
}

void TForm::AlignBottom(TControl* control, int height) {
    FPlacements.push_back({control, Bounds(0, FClientHeight - height, FClientWidth, height), 0, true});
    Arrange();
}

TRect TForm::CentredBounds(const TRect& screen, int width, int height) {
    return Bounds(std::max(screen.Left, screen.Left + (screen.Width() - width) / 2),
                  std::max(screen.Top, screen.Top + (screen.Height() - height) / 2), width, height);
}

std::vector<TRect> TForm::PlacedBounds(int width, int height, const std::function<int(TControl&)>& barHeight) const {
    const int designWidth = Scaled(FClientWidth);
    const int designHeight = Scaled(FClientHeight);
    std::vector<TRect> placed(FPlacements.size());
    int barGrowth = 0;
    for (std::size_t i = 0; i < FPlacements.size(); ++i) {
        const TPlacement& placement = FPlacements[i];
        if (!placement.Bottom)
            continue;
        const int designBarHeight = Scaled(placement.Bounds.Height());
        const int shownHeight = std::max(designBarHeight, barHeight ? barHeight(*placement.Control) : 0);
        barGrowth = std::max(barGrowth, shownHeight - designBarHeight);
        placed[i] = Bounds(0, height - shownHeight, width, shownHeight);
    }
    for (std::size_t i = 0; i < FPlacements.size(); ++i) {
        const TPlacement& placement = FPlacements[i];
        if (placement.Bottom)
            continue;
        const int left = Scaled(placement.Bounds.Left);
        const int top = Scaled(placement.Bounds.Top);
        int boundsWidth = Scaled(placement.Bounds.Width());
        int boundsHeight = Scaled(placement.Bounds.Height());
        // The distances to the right and bottom edges are those of the design.
        const int rightGap = designWidth - (left + boundsWidth);
        const int bottomGap = designHeight - (top + boundsHeight) + barGrowth;
        int x = left;
        int y = top;
        if ((placement.Anchors & akRight) && (placement.Anchors & akLeft))
            boundsWidth = std::max(0, width - left - rightGap);
        else if (placement.Anchors & akRight)
            x = width - rightGap - boundsWidth;
        if ((placement.Anchors & akBottom) && (placement.Anchors & akTop))
            boundsHeight = std::max(0, height - top - bottomGap);
        else if (placement.Anchors & akBottom)
            y = height - bottomGap - boundsHeight;
        placed[i] = Bounds(x, y, boundsWidth, boundsHeight);
    }
    return placed;
}

void TForm::Notification(TComponent* component, TOperation operation) {
    // A control that goes is placed no more.
    if (operation == opRemove)
        std::erase_if(FPlacements, [component](const TPlacement& placement) { return placement.Control == component; });
    TComponent::Notification(component, operation);
}
