#include "platform/widgets/win32/Menus.h"

#include "platform/CodePage.h"
#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/win32/WidgetCalls.h"

#include <algorithm>
#include <map>
#include <vector>

/// A menu item on Win32: a command number for WM_COMMAND; its drop-down is built from its items with the bar.
struct TMenuItem::TImpl {
    explicit TImpl(TMenuItem& item);
    ~TImpl();

    UINT FCommand;
};

/// The menu bar on Win32: a menu of the window built from the items.
struct TMainMenu::TImpl {
    explicit TImpl(TMainMenu& menu) : FMenu(menu) {}
    ~TImpl();

    /// Builds the bar again after a caption or an item changed.
    void Rebuild();

    TMainMenu& FMenu;
    HWND FWindow = nullptr;
    HMENU FBar = nullptr;
};

namespace {

// Command numbers start above those of the system menu's and of the dialog buttons'.
UINT NextCommand = 100;

std::map<UINT, TMenuItem*>& Commands() {
    static std::map<UINT, TMenuItem*> commands;
    return commands;
}

std::vector<TMainMenu::TImpl*>& Bars() {
    static std::vector<TMainMenu::TImpl*> bars;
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
            AppendMenuW(menu, MF_STRING, CommandOf(*item), caption.c_str());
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

/// The standard Russian layout's letters by the virtual key that carries each, for a system that cannot map a
/// key through that layout.
wchar_t StandardRussianLetter(UINT key) {
    static const struct {
        UINT Key;
        wchar_t Letter;
    } letters[] = {
        {'Q', L'Й'},          {'W', L'Ц'},           {'E', L'У'},      {'R', L'К'}, {'T', L'Е'},
        {'Y', L'Н'},          {'U', L'Г'},           {'I', L'Ш'},      {'O', L'Щ'}, {'P', L'З'},
        {VK_OEM_4, L'Х'},     {VK_OEM_6, L'Ъ'},      {'A', L'Ф'},      {'S', L'Ы'}, {'D', L'В'},
        {'F', L'А'},          {'G', L'П'},           {'H', L'Р'},      {'J', L'О'}, {'K', L'Л'},
        {'L', L'Д'},          {VK_OEM_1, L'Ж'},      {VK_OEM_7, L'Э'}, {'Z', L'Я'}, {'X', L'Ч'},
        {'C', L'С'},          {'V', L'М'},           {'B', L'И'},      {'N', L'Т'}, {'M', L'Ь'},
        {VK_OEM_COMMA, L'Б'}, {VK_OEM_PERIOD, L'Ю'}, {VK_OEM_3, L'Ё'},
    };
    for (const auto& letter : letters)
        if (letter.Key == key)
            return letter.Letter;
    return 0;
}

bool IsRussian(HKL layout) { return PRIMARYLANGID(LOWORD(reinterpret_cast<UINT_PTR>(layout))) == LANG_RUSSIAN; }

/// The Cyrillic letter that the standard Russian layout puts on the key that gives the letter in the active
/// layout, or 0: so C stands for С, H for Р, J for О, for a user who types hosts entries in an English layout.
wchar_t RussianLetterOfKey(wchar_t letter) {
    const HKL active = WidgetCalls().GetKeyboardLayout(0);
    if (IsRussian(active))
        return 0;
    const SHORT scan = WidgetCalls().VkKeyScanExW(letter, active);
    if (scan == -1)
        return 0;
    const UINT key = LOBYTE(scan);
    // The Russian layout of the user's own list, as Windows maps it; Wine's mapping follows the X keyboard alone,
    // and a system without the layout has nothing to map with: there the standard layout's table stands in.
    HKL layouts[64] = {};
    const int count = WidgetCalls().GetKeyboardLayoutList(64, layouts);
    for (int k = 0; k < count; ++k) {
        if (!IsRussian(layouts[k]))
            continue;
        const auto mapped = static_cast<wchar_t>(WidgetCalls().MapVirtualKeyExW(key, MAPVK_VK_TO_CHAR, layouts[k]));
        if (mapped >= 0x0400 && mapped < 0x0500)
            return mapped;
        break;
    }
    return StandardRussianLetter(key);
}

} // namespace

TMenuItem::TImpl::TImpl(TMenuItem& item) : FCommand(NextCommand++) { Commands()[FCommand] = &item; }

TMenuItem::TImpl::~TImpl() { Commands().erase(FCommand); }

TMenuItem::TImpl* TMenuItem::CreateImpl(TMenuItem& item) { return new TImpl(item); }

template struct TImplDeleter<TMenuItem::TImpl>;

TMainMenu::TImpl* TMainMenu::CreateImpl(TMainMenu& menu) { return new TImpl(menu); }

template struct TImplDeleter<TMainMenu::TImpl>;

UINT CommandOf(const TMenuItem& item) { return item.Impl().FCommand; }

TMenuItem* ItemOfCommand(UINT command) {
    const auto found = Commands().find(command);
    return found == Commands().end() ? nullptr : found->second;
}

TMenuItem* ItemOfDropDown(HMENU menu) {
    const auto found = DropDowns().find(menu);
    return found == DropDowns().end() ? nullptr : found->second;
}

void TMenuItem::SetCaption(const String& caption) {
    FCaption = caption;
    RebuildMenuBars();
}

void TMenuItem::Add(TMenuItem* item) {
    FItems.push_back(item);
    RebuildMenuBars();
}

TMainMenu::TImpl::~TImpl() {
    std::erase(Bars(), this);
    if (FBar) {
        if (FWindow && IsWindow(FWindow) && GetMenu(FWindow) == FBar)
            ::SetMenu(FWindow, nullptr);
        ForgetMenu(FBar);
        DestroyMenu(FBar);
    }
}

void AttachMenu(TMainMenu& menu, HWND window) {
    TMainMenu::TImpl* impl = &menu.Impl();
    impl->FWindow = window;
    if (std::find(Bars().begin(), Bars().end(), impl) == Bars().end())
        Bars().push_back(impl);
    impl->Rebuild();
}

void TMainMenu::TImpl::Rebuild() {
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

LRESULT MenuChar(wchar_t letter, HMENU menu) {
    // Without access keys in the captions, the system asks which item the letter stands for: the one whose caption
    // begins with it; on a command it runs it, on a drop-down it opens it.
    const auto found = MenuItems().find(menu);
    if (found == MenuItems().end())
        return MAKELRESULT(0, MNC_IGNORE);
    auto matching = [&](wchar_t wanted) {
        std::vector<WORD> matches;
        for (std::size_t i = 0; i < found->second.size(); ++i) {
            const std::wstring caption = WideText(found->second[i]->Caption());
            if (!caption.empty() && UpperCase(caption.front()) == wanted)
                matches.push_back(static_cast<WORD>(i));
        }
        return matches;
    };
    std::vector<WORD> matches = matching(UpperCase(letter));
    // A letter that begins no caption stands for the Russian letter of its key.
    if (matches.empty())
        if (const wchar_t russian = RussianLetterOfKey(letter))
            matches = matching(UpperCase(russian));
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
    for (TMainMenu::TImpl* bar : Bars())
        bar->Rebuild();
}
