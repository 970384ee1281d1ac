#include "platform/widgets/Menus.h"

#include "platform/widgets/Application.h"

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FImpl(CreateImpl(*this)) {}

TMenuItem::~TMenuItem() = default;

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), FImpl(CreateImpl(*this)) {}

TMainMenu::~TMainMenu() = default;

void TMenuItem::Click() {
    if (!FItems.empty())
        return;
    CallEventHandler([this] {
        if (OnClick)
            OnClick(this);
    });
}

void TMainMenu::Add(TMenuItem* item) { FItems.push_back(item); }
