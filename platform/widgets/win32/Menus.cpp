#include "platform/widgets/win32/Menus.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Command numbers start above those of the system menu's and of the dialog buttons'.
UINT NextCommand = 100;

std::map<UINT, TMenuItem*>& Commands() {
    static std::map<UINT, TMenuItem*> commands;
    return commands;
}

std::vector<TMainMenuPeer*>& Bars() {
    static std::vector<TMainMenuPeer*> bars;
    return bars;
}

/// The item whose drop-down each menu handle is.
std::map<HMENU, TMenuItem*>& DropDowns() {
    static std::map<HMENU, TMenuItem*> dropDowns;
    return dropDowns;
}

/// The items whose menu handle is which, so that WM_MENUCHAR finds the captions of the menu it names.
std::map<HMENU, std::vector<TMenuItem*>>& MenuItems() {
    static std::map<HMENU, std::vector<TMenuItem*>> items;
    return items;
}

/// The upper-case form of a letter, as the system compares access keys.
wchar_t UpperCase(wchar_t letter) {
    wchar_t text[2] = {letter, 0};
    CharUpperW(text);
    return text[0];
}

/// The menu of the items, a drop-down for each item that holds items, recorded for WM_MENUCHAR.
void AppendItems(HMENU menu, const std::vector<TMenuItem*>& items) {
    MenuItems()[menu] = items;
    for (TMenuItem* item : items) {
        // A caption's "&" is no access-key mark here: "&&" shows it as it is.
        std::wstring caption;
        for (const wchar_t character : WideText(item->Caption())) {
            if (character == L'&')
                caption += L'&';
            caption += character;
        }
        if (item->Items().empty()) {
            AppendMenuW(menu, MF_STRING, item->Peer().Command(), caption.c_str());
            continue;
        }
        HMENU dropDown = CreatePopupMenu();
        DropDowns()[dropDown] = item;
        AppendItems(dropDown, item->Items());
        AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(dropDown), caption.c_str());
    }
}

void ForgetMenu(HMENU menu) {
    const auto found = MenuItems().find(menu);
    if (found == MenuItems().end())
        return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (HMENU dropDown = GetSubMenu(menu, i))
            ForgetMenu(dropDown);
    MenuItems().erase(found);
    DropDowns().erase(menu);
}

} // namespace

TMenuItemPeer::TMenuItemPeer(TMenuItem& item) : FItem(item), FCommand(NextCommand++) { Commands()[FCommand] = &item; }

TMenuItemPeer::~TMenuItemPeer() { Commands().erase(FCommand); }

TMenuItem* TMenuItemPeer::ItemOfCommand(UINT command) {
    const auto found = Commands().find(command);
    return found == Commands().end() ? nullptr : found->second;
}

TMenuItem* TMenuItemPeer::ItemOfDropDown(HMENU menu) {
    const auto found = DropDowns().find(menu);
    return found == DropDowns().end() ? nullptr : found->second;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FPeer(new TMenuItemPeer(*this)) {}

TMenuItem::~TMenuItem() { delete FPeer; }

void TMenuItem::SetCaption(const String& caption) {
    FCaption = caption;
    RebuildMenuBars();
}

void TMenuItem::Add(TMenuItem* item) {
    FItems.push_back(item);
    RebuildMenuBars();
}

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), FPeer(new TMainMenuPeer(*this)) {}

TMainMenu::~TMainMenu() { delete FPeer; }

TMainMenuPeer::~TMainMenuPeer() {
    std::erase(Bars(), this);
    if (FBar) {
        if (FWindow && IsWindow(FWindow) && GetMenu(FWindow) == FBar)
            ::SetMenu(FWindow, nullptr);
        ForgetMenu(FBar);
        DestroyMenu(FBar);
    }
}

void TMainMenuPeer::AttachTo(HWND window) {
    FWindow = window;
    if (std::find(Bars().begin(), Bars().end(), this) == Bars().end())
        Bars().push_back(this);
    Rebuild();
}

void TMainMenuPeer::Rebuild() {
    if (!FWindow)
        return;
    HMENU old = FBar;
    FBar = CreateMenu();
    AppendItems(FBar, FMenu.Items());
    ::SetMenu(FWindow, FBar);
    if (old) {
        ForgetMenu(old);
        DestroyMenu(old);
    }
    DrawMenuBar(FWindow);
}

LRESULT TMainMenuPeer::MenuChar(wchar_t letter, HMENU menu) {
    // Without access keys in the captions, the system asks which item the letter stands for: the one whose caption
    // begins with it; on a command it runs it, on a drop-down it opens it.
    const auto found = MenuItems().find(menu);
    if (found == MenuItems().end())
        return MAKELRESULT(0, MNC_IGNORE);
    const wchar_t wanted = UpperCase(letter);
    std::vector<WORD> matches;
    for (std::size_t i = 0; i < found->second.size(); ++i) {
        const std::wstring caption = WideText(found->second[i]->Caption());
        if (!caption.empty() && UpperCase(caption.front()) == wanted)
            matches.push_back(static_cast<WORD>(i));
    }
    if (matches.empty())
        return MAKELRESULT(0, MNC_IGNORE);
    if (matches.size() == 1)
        return MAKELRESULT(matches.front(), MNC_EXECUTE);
    // Several items share the letter: the next one after the highlighted one is selected, none runs.
    WORD next = matches.front();
    for (const WORD index : matches)
        if (GetMenuState(menu, index, MF_BYPOSITION) & MF_HILITE) {
            const auto at = std::find(matches.begin(), matches.end(), index);
            next = (at + 1 == matches.end()) ? matches.front() : *(at + 1);
        }
    return MAKELRESULT(next, MNC_SELECT);
}

void RebuildMenuBars() {
    for (TMainMenuPeer* bar : Bars())
        bar->Rebuild();
}
