#include "platform/widgets/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
    if (FOwner) {
        FOwner->FComponents.push_back(this);
        FOwner->Notification(this, opInsert);
    }
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner) {
        FOwner->Notification(this, opRemove);
        std::erase(FOwner->FComponents, this);
    }
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty())
        // Its destructor takes it off the list.
        delete FComponents.back();
}

void TComponent::Notification(TComponent*, TOperation) {}
