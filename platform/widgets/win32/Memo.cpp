#include "platform/widgets/win32/Memo.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/LineBreaks.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/ImplPtrDefinition.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/win32/Accessibility.h"
#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/WidgetCalls.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace {

constexpr wchar_t SubclassProperty[] = L"TPlomrikMemo";

/// The longest text that the control is given in one message, in UTF-16 units, and the first piece of a longer one;
/// the next pieces are as long as the control takes about PieceMilliseconds over.
constexpr std::size_t PieceLength = 1 << 17;
constexpr double PieceMilliseconds = 1000;

/// The character as the code page keeps it: itself, or '?' when the code page lacks it.
wchar_t AsStored(char32_t character) {
    return static_cast<wchar_t>(AnsiToUnicodeChar(static_cast<unsigned char>(UnicodeToAnsiChar(character))));
}

/// The text as the code page keeps it, so that a save can write every character that the control shows.
std::wstring RoundTrip(std::wstring_view text) {
    const std::u16string stored =
        AnsiToUtf16(Utf16ToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size())));
    return std::wstring(stored.begin(), stored.end());
}

/// A text on its way into the control: as the code page keeps it, with CR LF for every line break by the load's
/// rule (a lone CR or LF becomes CR LF), as the control shows only CR LF as a line break.
std::wstring Storable(std::wstring_view text) {
    std::wstring breaks;
    breaks.reserve(text.size());
    CopyWithCrLfBreaks(text.data(), text.data() + text.size(), std::back_inserter(breaks));
    return RoundTrip(breaks);
}

/// The control's whole text as it holds it, in UTF-16.
std::wstring WideTextOf(HWND edit) {
    const int length = GetWindowTextLengthW(edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    return text;
}

/// The clipboard's text, or none.
std::optional<std::wstring> ClipboardText(HWND owner) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = std::wstring(wide);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

/// The text of one line of the control, without its line break.
std::wstring LineText(HWND edit, int line) {
    const auto start = static_cast<WPARAM>(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    const auto length = static_cast<std::size_t>(SendMessageW(edit, EM_LINELENGTH, start, 0));
    // EM_GETLINE takes the room in its first unit and copies no terminating NUL.
    std::wstring text(std::max<std::size_t>(length, 1), L'\0');
    text[0] = static_cast<wchar_t>(length);
    const auto got = static_cast<std::size_t>(
        SendMessageW(edit, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data())));
    text.resize(std::min(got, length));
    return text;
}

/// The control's text from one position to another, read line by line, so that a small range of a large text costs
/// what its lines hold.
std::wstring RangeText(HWND edit, DWORD from, DWORD to) {
    const auto first = static_cast<int>(SendMessageW(edit, EM_LINEFROMCHAR, from, 0));
    const auto last = static_cast<int>(SendMessageW(edit, EM_LINEFROMCHAR, to, 0));
    const auto firstStart = static_cast<DWORD>(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(first), 0));
    std::wstring lines;
    DWORD end = firstStart;
    for (int line = first; line <= last; ++line) {
        const auto start = static_cast<DWORD>(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
        // Between one line's end and the next one's start lies the line break, which only CR LF makes here.
        if (line > first && start > end) {
            lines.append(start - end - 1, L'\r');
            lines += L'\n';
        }
        lines += LineText(edit, line);
        end = start + static_cast<DWORD>(SendMessageW(edit, EM_LINELENGTH, start, 0));
    }
    const std::size_t offset = std::min<std::size_t>(from - firstStart, lines.size());
    return lines.substr(offset, to - from);
}

/// Takes the word before the caret, with the blanks after it, as Ctrl+Backspace does in the Linux editor; only the
/// caret's line is read.
void DeleteWordBefore(HWND edit) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start != end) {
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
        return;
    }
    const auto line = static_cast<int>(SendMessageW(edit, EM_LINEFROMCHAR, start, 0));
    const auto lineStart = static_cast<DWORD>(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    const std::wstring text = LineText(edit, line);
    std::size_t from = std::min<std::size_t>(start - lineStart, text.size());
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    auto lineBreak = [](wchar_t c) { return c == L'\r' || c == L'\n'; };
    while (from > 0 && blank(text[from - 1]))
        --from;
    DWORD target = lineStart + static_cast<DWORD>(from);
    if (from == 0 && line > 0) {
        // At a line's start the break goes, whole: back to the end of the line before.
        const auto previousStart =
            static_cast<DWORD>(SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(line - 1), 0));
        target = previousStart + static_cast<DWORD>(SendMessageW(edit, EM_LINELENGTH, previousStart, 0));
    } else if (from > 0 && lineBreak(text[from - 1])) {
        // A lone CR or LF that the control keeps inside a line is a break too.
        from -= (from > 1 && text[from - 1] == L'\n' && text[from - 2] == L'\r') ? 2 : 1;
        target = lineStart + static_cast<DWORD>(from);
    } else {
        while (from > 0 && !blank(text[from - 1]) && !lineBreak(text[from - 1]))
            --from;
        target = lineStart + static_cast<DWORD>(from);
    }
    SendMessageW(edit, EM_SETSEL, target, start);
    SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
}

/// Moves the text so that the line under the dragged thumb is the first shown. WM_VSCROLL carries the thumb's place
/// in 16 bits, which wrap past 65,535 lines; the scroll bar keeps it in 32.
void ScrollToThumb(HWND edit) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_TRACKPOS;
    if (!GetScrollInfo(edit, SB_VERT, &info))
        return;
    const auto lines = static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
    // The scroll bar's range is the control's to choose: the thumb's place is taken as that share of the lines.
    const int span = info.nMax - info.nMin;
    const int line =
        span > 0 ? static_cast<int>((static_cast<long long>(info.nTrackPos - info.nMin) * (lines - 1)) / span) : 0;
    const auto first = static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessageW(edit, EM_LINESCROLL, 0, line - first);
}

/// The editor's font: Lucida Console of 8 points at the dots per inch given.
HFONT EditorFont(int dpi) {
    return CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN,
                       L"Lucida Console");
}

/// Where the text stood before a route that the control carries out by itself: the selection and the length.
struct TBefore {
    DWORD Start = 0;
    DWORD End = 0;
    DWORD Length = 0;
};

TBefore Before(HWND edit) {
    TBefore before;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&before.Start), reinterpret_cast<LPARAM>(&before.End));
    before.Length = static_cast<DWORD>(GetWindowTextLengthW(edit));
    return before;
}

} // namespace

/// The editor on Win32: the system's multi-line edit control without wrapping, with both scroll bars and no limit
/// of its own. Characters that the code page lacks become '?' by whatever route they enter, and pasted or sent line
/// breaks become CR LF; Tab is not taken.
struct TMemo::TImpl {
    explicit TImpl(HWND parent);
    ~TImpl();

    static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT EditBody(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// Makes a typed unit the one that the code page keeps; false when it is to be dropped.
    bool TakeCharacter(WPARAM& wParam);
    /// Puts what a route of the control's own inserted where the selection was back as the code page keeps it, with
    /// CR LF for every line break, when the route let in more.
    void KeepStorable(const TBefore& before);
    LRESULT CallTrackingEdits(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void NoteEdit(bool undo, bool removedWhole);
    /// Puts a long text in place of the old one in pieces, answering the window's messages between them; false,
    /// with the old text kept, when the control takes no more.
    bool PutInPieces(std::wstring_view text);
    /// Gives the control a buffer of the program's that holds the control's text and room for as many units more;
    /// the text stays, while the selection, the undo history and the modified flag go, as after a whole text's set.
    void MakeRoom(std::size_t length);

    HWND FHandle;
    HFONT FFont;
    WNDPROC FBaseProc;
    bool FPendingLowSurrogate = false;
    bool FSettingOwnText = false;
    struct IAccPropServices* FAccessibility = nullptr;
    bool FOwnCom = false;
    // The control keeps one change to undo, and undoing it again puts it back: Ctrl+Y does that right after an
    // undo, as a redo, and nothing otherwise.
    bool FUndone = false;
    int FTrackingDepth = 0;
    /// Whether the text descends from a removal of the whole text since the last set; and, as far as known, the
    /// text that an undo would give.
    bool FRemovedWhole = false;
    bool FUndoneRemovedWhole = false;
};

TMemo::TImpl::TImpl(HWND parent) {
    // ES_AUTOHSCROLL with a horizontal scroll bar: lines never wrap, long ones scroll sideways. Without
    // ES_NOHIDESEL the selection is hidden while the editor does not have the focus.
    FHandle = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                  ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                              0, 0, 100, 100, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    // No limit of the editor's own: the system's maximum applies.
    SendMessageW(FHandle, EM_SETLIMITTEXT, 0, 0);
    FFont = EditorFont(WindowDpi(parent));
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    SetPropW(FHandle, SubclassProperty, this);
    FBaseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(FHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMemo::TImpl::EditProc)));
    // The program's one editor holds the hosts file: a screen reader names it so.
    FAccessibility = AccessibleProperties(FOwnCom);
    SetAccessibleName(FAccessibility, FHandle, L"hosts");
    FillHostWindow(FHandle);
}

TMemo::TImpl::~TImpl() {
    ReleaseAccessibleProperties(FAccessibility, FHandle, FOwnCom);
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

LRESULT EditColors(HDC context) {
    static const HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    SetTextColor(context, RGB(0, 255, 0));
    SetBkColor(context, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(black);
}

LRESULT CALLBACK TMemo::TImpl::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The editor's handling allocates (the clipboard's text, the screened copies): an error there is shown in the
    // error box, as from an event handler, and never unwinds through the system's frames.
    return GuardedWindowProc(window, message, wParam, lParam, &EditBody);
}

LRESULT TMemo::TImpl::EditBody(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* impl = static_cast<TMemo::TImpl*>(GetPropW(window, SubclassProperty));
    switch (message) {
    case WM_SYSKEYDOWN:
        // Alt+Backspace undoes, as Ctrl+Z does; not every version of the control takes it, and its character
        // would otherwise go on to the menu bar.
        if (wParam == VK_BACK) {
            SendMessageW(window, EM_UNDO, 0, 0);
            impl->FUndone = true;
            return 0;
        }
        break;
    case WM_SYSCHAR:
        if (wParam == VK_BACK)
            return 0;
        break;
    case WM_KEYDOWN: {
        // Delete and its kin change the text without a character.
        if (wParam == VK_DELETE || wParam == VK_INSERT)
            impl->FUndone = false;
        // The clipboard's keys take the messages' route, where the pasted text is screened: the control may carry
        // them out by itself, past WM_PASTE, as Wine's does for Shift+Insert.
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        if (wParam == VK_INSERT && shift && !control) {
            SendMessageW(window, WM_PASTE, 0, 0);
            return 0;
        }
        if (wParam == VK_INSERT && control && !shift) {
            SendMessageW(window, WM_COPY, 0, 0);
            return 0;
        }
        if (wParam == VK_DELETE && shift && !control) {
            SendMessageW(window, WM_CUT, 0, 0);
            return 0;
        }
    }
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
        // Ctrl+V, Ctrl+X and Ctrl+C by the messages' route too, whatever the control does with their characters.
        if (unit == 0x16 || unit == 0x18 || unit == 0x03) {
            SendMessageW(window, unit == 0x16 ? WM_PASTE : unit == 0x18 ? WM_CUT : WM_COPY, 0, 0);
            return 0;
        }
        if (unit == 0x1A) {
            SendMessageW(window, EM_UNDO, 0, 0);
            impl->FUndone = true;
            return 0;
        }
        if (unit == 0x19) {
            if (impl->FUndone)
                SendMessageW(window, EM_UNDO, 0, 0);
            impl->FUndone = false;
            return 0;
        }
        impl->FUndone = false;
        if (!impl->TakeCharacter(wParam))
            return 0;
        break;
    }
    case WM_IME_CHAR:
        // The input method's result, one unit at a time, which the control would type as it comes.
        impl->FUndone = false;
        if (!impl->TakeCharacter(wParam))
            return 0;
        break;
    case WM_SETTEXT:
    case EM_REPLACESEL:
        // Any program may send these, with any text; the program's own whole-text set is already in shape.
        impl->FUndone = false;
        if (!impl->FSettingOwnText && lParam) {
            const std::wstring text = Storable(reinterpret_cast<const wchar_t*>(lParam));
            return impl->CallTrackingEdits(window, message, wParam, reinterpret_cast<LPARAM>(text.c_str()));
        }
        break;
    case WM_CUT:
    case WM_CLEAR:
        impl->FUndone = false;
        break;
    case WM_PASTE:
        impl->FUndone = false;
        if (const auto text = ClipboardText(window))
            SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text->c_str()));
        return 0;
    case WM_IME_COMPOSITION:
    case WM_CONTEXTMENU: {
        // The control puts an input method's result and the characters of its menu's "Insert Unicode control
        // character" into its text by routes of its own, where the selection was; what the code page lacks is taken
        // out of that range again after.
        const TBefore before = Before(window);
        const LRESULT result = impl->CallTrackingEdits(window, message, wParam, lParam);
        if (message == WM_CONTEXTMENU || (lParam & GCS_RESULTSTR))
            impl->KeepStorable(before);
        return result;
    }
    case WM_VSCROLL:
        if (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION) {
            ScrollToThumb(window);
            return 0;
        }
        break;
    default:
        break;
    }
    return impl->CallTrackingEdits(window, message, wParam, lParam);
}

LRESULT TMemo::TImpl::CallTrackingEdits(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

void TMemo::TImpl::NoteEdit(bool undo, bool removedWhole) {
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

bool TMemo::TImpl::TakeCharacter(WPARAM& wParam) {
    const auto unit = static_cast<wchar_t>(wParam);
    // A character beyond the basic plane comes as two units; it becomes one '?'.
    if (unit >= 0xD800 && unit < 0xDC00) {
        FPendingLowSurrogate = true;
        wParam = L'?';
    } else if (unit >= 0xDC00 && unit < 0xE000) {
        if (FPendingLowSurrogate) {
            FPendingLowSurrogate = false;
            return false;
        }
        wParam = L'?';
    } else if (unit >= 0x20) {
        FPendingLowSurrogate = false;
        wParam = AsStored(unit);
    }
    return true;
}

void TMemo::TImpl::KeepStorable(const TBefore& before) {
    // The route replaced the selection with what it inserted: the text grew by that, less what was selected.
    const auto length = static_cast<DWORD>(GetWindowTextLengthW(FHandle));
    const DWORD kept = before.Length - (before.End - before.Start);
    if (length <= kept)
        return;
    DWORD from = before.Start;
    DWORD to = from + (length - kept);
    // With a character either side, so that a CR LF that an end of the range cuts stays whole and is no lone break.
    const DWORD lead = from > 0 ? 1 : 0;
    const DWORD trail = to < length ? 1 : 0;
    std::wstring inserted = RangeText(FHandle, from - lead, to + trail);
    if (trail && inserted.size() >= 2 && inserted[inserted.size() - 2] == L'\r' && inserted.back() == L'\n')
        ++to;
    else if (trail && !inserted.empty())
        inserted.pop_back();
    if (lead && inserted.size() >= 2 && inserted[0] == L'\r' && inserted[1] == L'\n')
        --from;
    else if (lead && !inserted.empty())
        inserted.erase(0, 1);
    const std::wstring stored = Storable(inserted);
    if (stored == inserted)
        return;
    // Only the range goes anew, and with it the undo history, which would bring the characters back.
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SendMessageW(FHandle, EM_SETSEL, from, to);
    FSettingOwnText = true;
    SendMessageW(FHandle, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(stored.c_str()));
    FSettingOwnText = false;
    SendMessageW(FHandle, EM_EMPTYUNDOBUFFER, 0, 0);
    // A selection that the route left before the insertion stays; one after it is the caret after the insertion,
    // where EM_REPLACESEL leaves it.
    if (end <= from)
        SendMessageW(FHandle, EM_SETSEL, start, end);
    SendMessageW(FHandle, EM_SCROLLCARET, 0, 0);
}

void SetMemoDpi(TMemo& memo, int dpi) {
    HFONT font = EditorFont(dpi);
    if (!font)
        return;
    TMemo::TImpl& impl = memo.Impl();
    SendMessageW(impl.FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    DeleteObject(impl.FFont);
    impl.FFont = font;
}

template struct TImplDeleter<TMemo::TImpl>;

TMemo::TImpl* TMemo::CreateImpl(TComponent* owner) { return new TImpl(ParentWindowFor(owner)); }

void* TMemo::Handle() const { return FImpl->FHandle; }

String TMemo::Text() const {
    // No look at the queue here: a save asks for the text before it writes, and a look would run the messages sent
    // meanwhile, the session's end among them, after which the session may end at any time.
    const std::wstring text = WideTextOf(FImpl->FHandle);
    String ansi = AnsiFromWide(text);
    // The second line of defence: a character that the code page lacks, which some route let in, fails whatever
    // wanted the text, so that no save writes a '?' in its place.
    if (RoundTrip(text) != text)
        throw EUnwritableText("Text outside the code page");
    return ansi;
}

std::string_view TMemo::TextBytes(String& storage) const {
    storage = Text();
    return storage;
}

bool TMemo::WholeTextRemovedSinceSet() const { return FImpl->FRemovedWhole; }

bool TMemo::SetText(const String& text) {
    if (Utf8LengthOfAnsi(text) > Capacity)
        return false;
    HWND edit = FImpl->FHandle;
    // Drawn once, when the text is whole; the program's own text is in shape already.
    SendMessageW(edit, WM_SETREDRAW, FALSE, 0);
    FImpl->FSettingOwnText = true;
    bool set = false;
    try {
        const std::wstring wide = WideText(text);
        set = wide.size() <= PieceLength ? SetWindowTextW(edit, wide.c_str()) != FALSE : FImpl->PutInPieces(wide);
    } catch (const std::bad_alloc&) {
        set = false;
    }
    FImpl->FSettingOwnText = false;
    SendMessageW(edit, WM_SETREDRAW, TRUE, 0);
    // As documented for WM_SETREDRAW: with a client edge, the frame and the children are drawn anew too.
    RedrawWindow(edit, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    if (set) {
        SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
        FImpl->FRemovedWhole = FImpl->FUndoneRemovedWhole = false;
    }
    return set;
}

bool TMemo::TImpl::PutInPieces(std::wstring_view text) {
    // Straight to the control: these are no user's edits.
    const auto call = [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return CallWindowProcW(FBaseProc, FHandle, message, wParam, lParam);
    };
    const auto length = [this] { return static_cast<std::size_t>(GetWindowTextLengthW(FHandle)); };
    // Room for the whole text first: the control otherwise grows its buffer to each piece's end, which costs it a
    // copy of all the text before; under Wine that made a long text's load a third slower than one message.
    if (length() <= PieceLength)
        MakeRoom(text.size());
    const std::size_t old = length();
    std::size_t put = 0;
    std::size_t pieceLength = PieceLength;
    while (put < text.size()) {
        // A piece of whole lines, ahead of the old text, which stays until the new one is whole.
        const auto start = std::chrono::steady_clock::now();
        std::size_t end = std::min(text.size(), put + pieceLength);
        if (end < text.size()) {
            const std::size_t lineEnd = text.rfind(L'\n', end - 1);
            if (lineEnd != std::wstring_view::npos && lineEnd >= put)
                end = lineEnd + 1;
            else if (end - put > 1 && (text[end - 1] == L'\r' || (text[end - 1] >= 0xD800 && text[end - 1] < 0xDC00)))
                --end;
        }
        const std::wstring piece(text.substr(put, end - put));
        call(EM_SETSEL, put, static_cast<LPARAM>(put));
        call(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
        if (length() != old + end) {
            // The control took less (its memory ran out): what went in goes, and the old text is as it was.
            call(EM_SETSEL, 0, static_cast<LPARAM>(length() > old ? length() - old : 0));
            call(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
            return false;
        }
        put = end;
        // The control takes its time over each piece's lines: between pieces the window answers, so that Windows
        // does not take it for hung. Each piece costs the control something of its own, whatever its length: the
        // next is as long as takes about a second, far below the 5 seconds after which a window counts as hung.
        KeepResponding();
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double scale = std::clamp(PieceMilliseconds / std::max(took, 1.0), 0.25, 4.0);
        pieceLength = std::max<std::size_t>(PieceLength / 2, static_cast<std::size_t>(pieceLength * scale));
    }
    call(EM_SETSEL, put, -1);
    call(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
    // As a whole text set leaves it: unmodified, the caret at the start and the start shown.
    call(EM_SETMODIFY, FALSE, 0);
    call(EM_SETSEL, 0, 0);
    call(EM_SCROLLCARET, 0, 0);
    return true;
}

void TMemo::TImpl::MakeRoom(std::size_t length) {
    // "EM_SETHANDLE message", learn.microsoft.com/windows/win32/controls/em-sethandle: a buffer of the program's,
    // LMEM_MOVEABLE, whose old one the program frees. The control takes its lines of the text anew, in one message:
    // only a short text is handed over so.
    const auto call = [this](UINT message, WPARAM wParam, LPARAM lParam) {
        return CallWindowProcW(FBaseProc, FHandle, message, wParam, lParam);
    };
    const auto old = static_cast<std::size_t>(GetWindowTextLengthW(FHandle));
    if (length > (SIZE_MAX / sizeof(wchar_t)) - old - 1)
        return;
    HLOCAL buffer = LocalAlloc(LMEM_MOVEABLE, (old + length + 1) * sizeof(wchar_t));
    if (!buffer)
        return;
    auto* units = static_cast<wchar_t*>(LocalLock(buffer));
    const int got = units ? GetWindowTextW(FHandle, units, static_cast<int>(old + 1)) : -1;
    if (units) {
        units[got > 0 ? got : 0] = L'\0';
        LocalUnlock(buffer);
    }
    if (got < 0 || static_cast<std::size_t>(got) != old) {
        LocalFree(buffer);
        return;
    }
    const auto current = reinterpret_cast<HLOCAL>(call(EM_GETHANDLE, 0, 0));
    call(EM_SETHANDLE, reinterpret_cast<WPARAM>(buffer), 0);
    if (current)
        LocalFree(current);
}

/// The edit control takes a whole text in one piece: it is gathered here.
struct TMemo::TNewText::TState {
    explicit TState(TMemo& memo) : Memo(memo) {}

    TMemo& Memo;
    String Text;
    bool Failed = false;
};

std::unique_ptr<TMemo::TNewText> TMemo::NewText(std::size_t length) {
    auto state = std::make_unique<TNewText::TState>(*this);
    try {
        if (length > Capacity)
            state->Failed = true;
        else
            state->Text.reserve(length);
    } catch (const std::bad_alloc&) {
        state->Failed = true;
    }
    return std::unique_ptr<TNewText>(new TNewText(std::move(state)));
}

TMemo::TNewText::TNewText(std::unique_ptr<TState> state) : FState(std::move(state)) {}

TMemo::TNewText::~TNewText() = default;

bool TMemo::TNewText::Append(std::string_view ansi) {
    TState& state = *FState;
    // Each UTF-8 character is at least as long as the ANSI one; the commit measures the UTF-8 length itself.
    if (state.Failed || state.Text.size() > Capacity || ansi.size() > Capacity - state.Text.size()) {
        state.Failed = true;
        return false;
    }
    try {
        state.Text.append(ansi);
    } catch (const std::bad_alloc&) {
        state.Failed = true;
        state.Text = String();
        return false;
    }
    // A large file comes in many pieces; Windows would take the window for hung meanwhile.
    KeepResponding();
    return true;
}

bool TMemo::TNewText::Commit() {
    TState& state = *FState;
    return !state.Failed && state.Memo.SetText(state.Text);
}
