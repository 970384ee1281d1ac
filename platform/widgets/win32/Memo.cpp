#include "platform/widgets/win32/Memo.h"

#include "platform/CodePage.h"
#include "platform/widgets/Form.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

namespace {

constexpr wchar_t SubclassProperty[] = L"TPlomrikMemo";

/// The character as the code page keeps it: itself, or '?' when the code page lacks it.
wchar_t AsStored(char32_t character) {
    return static_cast<wchar_t>(AnsiToUnicodeChar(static_cast<unsigned char>(UnicodeToAnsiChar(character))));
}

/// The clipboard's text as the code page keeps it, or none.
std::optional<std::wstring> ClipboardText(HWND owner) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            const std::u16string_view view(reinterpret_cast<const char16_t*>(wide));
            const String ansi = Utf16ToAnsi(view);
            const std::u16string stored = AnsiToUtf16(ansi);
            text = std::wstring(stored.begin(), stored.end());
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

/// Takes the word before the caret, with the blanks after it, as Ctrl+Backspace does in the Linux editor.
void DeleteWordBefore(HWND edit) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start != end) {
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
        return;
    }
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    std::size_t from = std::min<std::size_t>(start, text.size());
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    auto lineBreak = [](wchar_t c) { return c == L'\r' || c == L'\n'; };
    while (from > 0 && blank(text[from - 1]))
        --from;
    if (from > 0 && lineBreak(text[from - 1])) {
        // At a line's start the break goes, whole.
        from -= (from > 1 && text[from - 1] == L'\n' && text[from - 2] == L'\r') ? 2 : 1;
    } else
        while (from > 0 && !blank(text[from - 1]) && !lineBreak(text[from - 1]))
            --from;
    SendMessageW(edit, EM_SETSEL, from, start);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
}

} // namespace

TMemoPeer::TMemoPeer(HWND parent) {
    // ES_AUTOHSCROLL with a horizontal scroll bar: lines never wrap, long ones scroll sideways. Without
    // ES_NOHIDESEL the selection is hidden while the editor does not have the focus.
    FHandle = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                  ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                              0, 0, 100, 100, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // No limit of the editor's own: the system's maximum applies.
    SendMessageW(FHandle, EM_SETLIMITTEXT, 0, 0);
    FFont = CreateFontW(-MulDiv(8, SystemDpi(), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                        L"Lucida Console");
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    SetPropW(FHandle, SubclassProperty, this);
    FBaseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMemoPeer::EditProc)));
    FillHostWindow(FHandle);
}

TMemoPeer::~TMemoPeer() {
    SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FBaseProc));
    RemovePropW(FHandle, SubclassProperty);
    HWND parent = GetParent(FHandle);
    DestroyWindow(FHandle);
    // A host window made for the editor alone goes with it.
    wchar_t name[64] = {};
    if (parent && GetClassNameW(parent, name, 64) && std::wstring_view(name) != FormClassName)
        DestroyWindow(parent);
    DeleteObject(FFont);
}

LRESULT TMemoPeer::EditColors(HDC context) {
    static const HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    SetTextColor(context, RGB(0, 255, 0));
    SetBkColor(context, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(black);
}

LRESULT CALLBACK TMemoPeer::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* peer = static_cast<TMemoPeer*>(GetPropW(window, SubclassProperty));
    switch (message) {
    case WM_SYSKEYDOWN:
        // Alt+Backspace undoes, as Ctrl+Z does; not every version of the control takes it, and its character
        // would otherwise go on to the menu bar.
        if (wParam == VK_BACK) {
            SendMessageW(window, EM_UNDO, 0, 0);
            peer->FUndone = true;
            return 0;
        }
        break;
    case WM_SYSCHAR:
        if (wParam == VK_BACK)
            return 0;
        break;
    case WM_KEYDOWN:
        // Delete and its kin change the text without a character.
        if (wParam == VK_DELETE || wParam == VK_INSERT)
            peer->FUndone = false;
        [[fallthrough]];
    case WM_KEYUP:
        // Tab asks the window to move the focus on; the editor is its only control that takes it.
        if (wParam == VK_TAB)
            return 0;
        // Ctrl+Backspace, without Shift, takes the word before the caret; the control itself has no such key.
        if (message == WM_KEYDOWN && wParam == VK_BACK && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0) {
            DeleteWordBefore(window);
            return 0;
        }
        break;
    case WM_CHAR: {
        const auto unit = static_cast<wchar_t>(wParam);
        if (unit == L'\t')
            return 0;
        // Ctrl+A and Ctrl+Backspace may come as control characters, which the control would type.
        if (unit == 0x01) {
            SendMessageW(window, EM_SETSEL, 0, -1);
            return 0;
        }
        if (unit == 0x7F)
            return 0;
        if (unit == 0x1A) {
            SendMessageW(window, EM_UNDO, 0, 0);
            peer->FUndone = true;
            return 0;
        }
        if (unit == 0x19) {
            if (peer->FUndone)
                SendMessageW(window, EM_UNDO, 0, 0);
            peer->FUndone = false;
            return 0;
        }
        peer->FUndone = false;
        // A character beyond the basic plane comes as two units; it becomes one '?'.
        if (unit >= 0xD800 && unit < 0xDC00) {
            peer->FPendingLowSurrogate = true;
            wParam = L'?';
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            if (peer->FPendingLowSurrogate) {
                peer->FPendingLowSurrogate = false;
                return 0;
            }
            wParam = L'?';
        } else if (unit >= 0x20) {
            peer->FPendingLowSurrogate = false;
            wParam = AsStored(unit);
        }
        break;
    }
    case WM_CUT:
    case WM_CLEAR:
    case WM_SETTEXT:
    case EM_REPLACESEL:
        peer->FUndone = false;
        break;
    case WM_PASTE:
        peer->FUndone = false;
        if (const auto text = ClipboardText(window))
            SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text->c_str()));
        return 0;
    default:
        break;
    }
    return peer->CallTrackingEdits(window, message, wParam, lParam);
}

LRESULT TMemoPeer::CallTrackingEdits(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The messages by which a user changes the text; each change comes inside one of them, the control's own
    // WM_PASTE, WM_CUT and WM_UNDO inside WM_CHAR and WM_KEYDOWN, which only the outermost one counts.
    const bool undo = message == WM_UNDO || message == EM_UNDO;
    const bool edit = undo || message == WM_CHAR || message == WM_KEYDOWN || message == WM_CUT || message == WM_CLEAR ||
                      message == EM_REPLACESEL || message == WM_IME_CHAR || message == WM_IME_COMPOSITION;
    if (!edit || FTrackingDepth > 0)
        return CallWindowProcW(FBaseProc, window, message, wParam, lParam);
    ++FTrackingDepth;
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const auto length = static_cast<DWORD>(GetWindowTextLengthW(window));
    // The control's modified flag tells whether this message changed the text; it is put back as it was, or set.
    const bool modified = SendMessageW(window, EM_GETMODIFY, 0, 0) != 0;
    SendMessageW(window, EM_SETMODIFY, FALSE, 0);
    const LRESULT result = CallWindowProcW(FBaseProc, window, message, wParam, lParam);
    const bool changed = SendMessageW(window, EM_GETMODIFY, 0, 0) != 0;
    SendMessageW(window, EM_SETMODIFY, modified || changed, 0);
    --FTrackingDepth;
    if (changed) {
        const bool wholeSelected = length > 0 && start == 0 && end == length;
        NoteEdit(undo, wholeSelected || (length > 0 && GetWindowTextLengthW(window) == 0));
    }
    return result;
}

void TMemoPeer::NoteEdit(bool undo, bool removedWhole) {
    ++FEdits;
    // The control keeps one change to undo, and an undo of it is undone by the next: the two texts trade places.
    if (undo)
        std::swap(FRemovedWhole, FUndoneRemovedWhole);
    else if (removedWhole) {
        FUndoneRemovedWhole = FRemovedWhole;
        FRemovedWhole = true;
    } else
        // A change that the control adds to the one it keeps leaves the undone text as it was; one that starts
        // another makes it this one. Which of the two it was is not told, so it counts as removed only if both are.
        FUndoneRemovedWhole = FUndoneRemovedWhole && FRemovedWhole;
}

String TMemoPeer::Text() const {
    const int length = GetWindowTextLengthW(FHandle);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(FHandle, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return AnsiFromWide(text);
}

bool TMemoPeer::SetText(const String& text) {
    const std::wstring wide = WideText(text);
    SendMessageW(FHandle, WM_SETREDRAW, FALSE, 0);
    const bool set = SetWindowTextW(FHandle, wide.c_str()) != FALSE;
    SendMessageW(FHandle, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(FHandle, nullptr, TRUE);
    if (set) {
        SendMessageW(FHandle, EM_EMPTYUNDOBUFFER, 0, 0);
        FRemovedWhole = FUndoneRemovedWhole = false;
    }
    return set;
}

TMemo::TMemo(TComponent* owner) : TControl(owner), FPeer(new TMemoPeer(ParentWindowFor(owner))) {}

TMemo::~TMemo() { delete FPeer; }

String TMemo::Text() const { return FPeer->Text(); }

std::string_view TMemo::TextBytes(String& storage) const {
    storage = FPeer->Text();
    return storage;
}

bool TMemo::TextEquals(const String& text) const { return FPeer->Text() == text; }

bool TMemo::WholeTextRemovedSinceSet() const { return FPeer->WholeTextRemovedSinceSet(); }

std::uint64_t TMemo::EditCount() const { return FPeer->EditCount(); }

bool TMemo::SetText(const String& text) {
    if (Utf8LengthOfAnsi(text) > Capacity)
        return false;
    try {
        return FPeer->SetText(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TMemo::SetTextFrom(std::size_t length, const std::function<void(const TAppend&)>& fill) {
    if (length > Capacity)
        return false;
    String text;
    try {
        text.reserve(length);
        // An error that fill throws leaves the editor as it was and goes on to the caller.
        fill([&text](std::string_view piece) { text.append(piece); });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return SetText(text);
}

TControlPeer& TMemo::ControlPeer() const { return *FPeer; }
