#include "tests/support/WidgetDriver.h"

#include "platform/widgets/Controls.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/Form.h"
#include "platform/widgets/win32/Menus.h"
#include "tests/support/win32/ThreadWindows.h"
#include "tests/support/win32/Wide.h"

#include <vector>

namespace {

// The system's menus, message boxes and file dialogs run modal loops of their own, inside the dispatch of the
// message that opened them; a test has to go on meanwhile, to see the box or drop-down and to answer it, as a
// user does. So messages are dispatched on a fiber of their own: a tick of a thread timer, which every modal loop
// dispatches, finds the fiber inside such a loop and hands control back to the test, and the loop goes on with
// the test's next call that handles messages.
LPVOID TestFiber = nullptr;
LPVOID DispatchFiber = nullptr;
LPVOID CurrentFiber = nullptr;
int DispatchDepth = 0;

/// Goes on on another fiber, until one switches back to this one.
void SwitchFiber(LPVOID to) {
    LPVOID self = CurrentFiber;
    CurrentFiber = to;
    SwitchToFiber(to);
    CurrentFiber = self;
}

void CALLBACK ModalLoopTick(HWND, UINT, UINT_PTR, DWORD) {
    if (DispatchDepth > 0 && CurrentFiber == DispatchFiber)
        SwitchFiber(TestFiber);
}

/// Translates a key into its characters as the system does.
void Translate(const MSG& message) {
    // Wine hands on the character of a typed Unicode key together with the key's flags, which share its bits;
    // with Alt held the character would come with Alt's flag in it, and match no caption.
    if (message.message == WM_SYSKEYDOWN && message.wParam == VK_PACKET) {
        PostMessageW(message.hwnd, WM_SYSCHAR, HIWORD(message.lParam) & ~KF_ALTDOWN, message.lParam);
        return;
    }
    TranslateMessage(&message);
}

void CALLBACK DispatchMessages(LPVOID) {
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The loop's own ticks are no modal loop's.
            if (message.message == WM_TIMER && message.lParam == reinterpret_cast<LPARAM>(&ModalLoopTick))
                continue;
            Translate(message);
            ++DispatchDepth;
            DispatchMessageW(&message);
            --DispatchDepth;
        }
        SwitchFiber(TestFiber);
    }
}

/// Dispatches every message that is waiting, and returns early when one of them runs a modal loop that waits for
/// the user.
void HandleMessages() {
    if (!DispatchFiber) {
        TestFiber = CurrentFiber = ConvertThreadToFiber(nullptr);
        // Room for the handlers' stacks, as the main thread has.
        DispatchFiber = CreateFiberEx(64 << 10, 8 << 20, 0, DispatchMessages, nullptr);
        SetTimer(nullptr, 0, 10, ModalLoopTick);
    }
    SwitchFiber(DispatchFiber);
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

WORD VirtualKey(TKey key) {
    switch (key) {
    case kBackspace:
        return VK_BACK;
    case kTab:
        return VK_TAB;
    case kReturn:
    case kKeypadEnter:
        return VK_RETURN;
    case kEscape:
        return VK_ESCAPE;
    case kPageUp:
        return VK_PRIOR;
    case kPageDown:
        return VK_NEXT;
    case kEnd:
        return VK_END;
    case kHome:
        return VK_HOME;
    case kLeft:
        return VK_LEFT;
    case kUp:
        return VK_UP;
    case kRight:
        return VK_RIGHT;
    case kDown:
        return VK_DOWN;
    case kInsert:
        return VK_INSERT;
    case kDelete:
        return VK_DELETE;
    case kPlus:
        return VK_OEM_PLUS;
    case kMinus:
        return VK_OEM_MINUS;
    case kKeypadPlus:
        return VK_ADD;
    case kBracketLeft:
        return VK_OEM_4;
    case kBracketRight:
        return VK_OEM_6;
    }
    // Letters and digits: their virtual keys are their upper-case characters.
    return static_cast<WORD>(key);
}

INPUT KeyInput(WORD virtualKey, bool up, wchar_t unit = 0) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = unit ? 0 : virtualKey;
    input.ki.wScan = unit;
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (unit ? KEYEVENTF_UNICODE : 0);
    return input;
}

/// Sends the keys as the keyboard does, with the modifiers held around them, and handles what they bring.
void SendKeys(TControl& control, const std::vector<INPUT>& keys, TShiftState shift) {
    ::SetFocus(WindowOf(control));
    std::vector<INPUT> inputs;
    const WORD modifiers[] = {VK_SHIFT, VK_MENU, VK_CONTROL};
    const TShiftState states[] = {ssShift, ssAlt, ssCtrl};
    for (int i = 0; i < 3; ++i)
        if (shift & states[i])
            inputs.push_back(KeyInput(modifiers[i], false));
    inputs.insert(inputs.end(), keys.begin(), keys.end());
    for (int i = 2; i >= 0; --i)
        if (shift & states[i])
            inputs.push_back(KeyInput(modifiers[i], true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    HandleMessages();
}

} // namespace

bool ShowAndActivate(TForm& form) {
    form.Show();
    SetForegroundWindow(WindowOf(form));
    return WaitFor([&] { return GetActiveWindow() == WindowOf(form); });
}

bool ShowAlone(TControl& control, int width, int height) {
    HWND host = GetParent(WindowOf(control));
    SetWindowPos(host, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    ShowWindow(host, SW_SHOWNORMAL);
    SetForegroundWindow(host);
    const bool active = WaitFor([&] { return GetActiveWindow() == host; });
    ::SetFocus(WindowOf(control));
    return active;
}

bool HasTheFocus(TControl& control) { return GetFocus() == WindowOf(control); }

bool WaitFor(const std::function<bool()>& condition) {
    // A bound on the wait, not a measure of speed: a condition that never holds ends the wait.
    for (int round = 0; round < 500; ++round) {
        HandleMessages();
        if (condition())
            return true;
        Sleep(10);
    }
    return false;
}

void PressKey(TControl& control, TKey key, TShiftState shift) {
    const WORD virtualKey = VirtualKey(key);
    SendKeys(control, {KeyInput(virtualKey, false), KeyInput(virtualKey, true)}, shift);
}

void TypeText(TControl& control, std::string_view utf8) {
    std::vector<INPUT> keys;
    for (const wchar_t unit : Wide(utf8)) {
        keys.push_back(KeyInput(0, false, unit));
        keys.push_back(KeyInput(0, true, unit));
    }
    SendKeys(control, keys, ssNone);
}

void PressLetter(TControl& control, std::string_view utf8Letter, TShiftState shift) {
    std::vector<INPUT> keys;
    for (const wchar_t unit : Wide(utf8Letter)) {
        keys.push_back(KeyInput(0, false, unit));
        keys.push_back(KeyInput(0, true, unit));
    }
    SendKeys(control, keys, shift);
}

void SelectText(TMemo& memo, long anchor, long caret) {
    SendMessageW(WindowOf(memo), EM_SETSEL, static_cast<WPARAM>(anchor), caret);
}

TShownColors ShownColors(TMemo& memo) {
    // An edit control asks its parent for its colours each time it draws: the brush of the background, and the
    // text colour set on the device context that it passes.
    HWND edit = WindowOf(memo);
    HDC context = CreateCompatibleDC(nullptr);
    SetTextColor(context, RGB(1, 2, 3)); // no handler sets this one, so a handler that sets none shows
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        GetParent(edit), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(context), reinterpret_cast<LPARAM>(edit)));
    LOGBRUSH fill{};
    TShownColors shown;
    shown.Text = static_cast<TColor>(GetTextColor(context));
    shown.Background = brush && GetObjectW(brush, sizeof fill, &fill) == sizeof fill && fill.lbStyle == BS_SOLID
                           ? static_cast<TColor>(fill.lbColor)
                           : static_cast<TColor>(0xFFFFFFFFu); // no solid brush: no colour at all
    DeleteDC(context);
    return shown;
}

void ChooseMenuItem(TMenuItem& item) {
    // A click on an item posts its command to the window of the bar it is on.
    HWND window = nullptr;
    for (TComponent* owner = item.Owner(); owner && !window; owner = owner->Owner())
        if (auto* form = dynamic_cast<TForm*>(owner))
            window = WindowOf(*form);
    if (!item.Items().empty() || !window)
        return;
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(CommandOf(item), 0), 0);
    HandleMessages();
}

bool MenuOpen() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) && (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE));
}

namespace {

/// The menu of the drop-down window open last, or none.
HMENU OpenMenu() {
    const std::vector<HWND> dropDowns = ShownThreadWindows(L"#32768");
    return dropDowns.empty() ? nullptr : reinterpret_cast<HMENU>(SendMessageW(dropDowns.back(), MN_GETHMENU, 0, 0));
}

/// Sends keys to the open drop-down, whose menu loop takes them from the thread's input.
void SendToDropDown(std::vector<INPUT> keys) {
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    HandleMessages();
}

} // namespace

TMenuItem* OpenDropDown(TForm&) {
    HandleMessages();
    return MenuOpen() ? ItemOfDropDown(OpenMenu()) : nullptr;
}

void PutOnClipboard(std::string_view utf8) {
    const std::u16string text = Utf8ToUtf16(utf8);
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    if (HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t))) {
        auto* target = static_cast<char16_t*>(GlobalLock(data));
        std::copy(text.c_str(), text.c_str() + text.size() + 1, target);
        GlobalUnlock(data);
        if (!SetClipboardData(CF_UNICODETEXT, data))
            GlobalFree(data);
    }
    CloseClipboard();
}

void PressKeyInDropDown(TForm&, TKey key) {
    const WORD virtualKey = VirtualKey(key);
    SendToDropDown({KeyInput(virtualKey, false), KeyInput(virtualKey, true)});
}

void TypeInDropDown(TForm&, std::string_view utf8Letter) {
    std::vector<INPUT> keys;
    for (const wchar_t unit : Wide(utf8Letter)) {
        keys.push_back(KeyInput(0, false, unit));
        keys.push_back(KeyInput(0, true, unit));
    }
    SendToDropDown(keys);
}

std::string ShownStatusText(TStatusBar& bar) {
    HWND handle = WindowOf(bar);
    // Windows reads the simple text by its own number; Wine refuses a number beyond the parts and gives it for
    // the first part while the bar is in simple mode.
    for (const WPARAM part : {WPARAM(SB_SIMPLEID), WPARAM(0)}) {
        const auto length = LOWORD(SendMessageW(handle, SB_GETTEXTLENGTHW, part, 0));
        if (length == 0)
            continue;
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(handle, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
        text.resize(length);
        return Utf8(text);
    }
    return {};
}

std::string ShownCaption(TForm& form) { return Utf8(WindowText(WindowOf(form))); }

namespace {

std::vector<HWND> MessageBoxWindows() { return ShownThreadWindows(L"#32770"); }

/// Whether a window shows an icon in a static control of its own.
bool HasShownIcon(HWND window) {
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (std::wstring_view(name) == L"Static" && IsWindowVisible(child) &&
            (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && SendMessageW(child, STM_GETICON, 0, 0))
            return true;
    }
    return false;
}

} // namespace

std::vector<std::uint32_t> DrawnPixels(TControl& control) {
    // The control draws into a bitmap of its own, so that whatever covers it on the screen does not count.
    HWND window = WindowOf(control);
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ before = SelectObject(memory, bitmap);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    SelectObject(memory, before);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    for (std::uint32_t& pixel : pixels)
        pixel &= 0xFFFFFFu;
    return pixels;
}

std::optional<TShownMessageBox> FindMessageBox() {
    const std::vector<HWND> boxes = MessageBoxWindows();
    if (boxes.empty())
        return std::nullopt;
    HWND box = boxes.front();
    TShownMessageBox shown;
    shown.Caption = Utf8(WindowText(box));
    // The message box's text is the static control numbered 0xFFFF; its icon is number 20.
    if (HWND text = GetDlgItem(box, 0xFFFF))
        shown.Text = Utf8(WindowText(text));
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = {};
        GetClassNameW(child, name, 16);
        if (std::wstring_view(name) == L"Button" && IsWindowVisible(child))
            ++shown.Buttons;
    }
    shown.HasIcon = HasShownIcon(box);
    shown.HasOwner = GetWindow(box, GW_OWNER) != nullptr;
    bool others = false;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM disabled) {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (std::wstring_view(name) == FormClassName && !IsWindowEnabled(window))
                *reinterpret_cast<bool*>(disabled) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&others));
    shown.DisablesOtherWindows = others;
    return shown;
}

void CloseMessageBoxes() {
    for (HWND box : MessageBoxWindows())
        SendMessageW(box, WM_COMMAND, IDOK, 0);
    // Each box's loop ends, and the handler that showed it returns, before the test goes on.
    WaitFor([] { return MessageBoxWindows().empty() && DispatchDepth == 0; });
}

std::optional<TShownMessageBox> ChooseMenuItemAndCloseBox(TMenuItem& item) {
    // The click is posted, and a box it shows is up once the posted command has been dispatched.
    ChooseMenuItem(item);
    std::optional<TShownMessageBox> shown = FindMessageBox();
    CloseMessageBoxes();
    return shown;
}
