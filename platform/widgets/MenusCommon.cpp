#include "platform/widgets/Menus.h"

#include "platform/widgets/Application.h"

void TMenuItem::Click() {
    if (!FItems.empty())
        return;
    CallEventHandler([this] {
        if (OnClick)
            OnClick(this);
    });
}

void TMainMenu::Add(TMenuItem* item) { FItems.push_back(item); }
