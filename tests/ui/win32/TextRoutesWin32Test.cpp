// No route into the Windows editor leaves a character there that a save cannot write, and a save that would have to
// put '?' for a character writes nothing.
#include "document/StatusMessages.h"
#include "document/TextFiles.h"
#include "platform/CodePage.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/Memo.h"
// The fixture's own CreateWindow, not the system's macro.
#undef CreateWindow

namespace {

/// The control's whole text as it holds it.
std::wstring ControlText(HWND edit) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring Wide(const String& ansi) {
    const std::u16string wide = AnsiToUtf16(ansi);
    return std::wstring(wide.begin(), wide.end());
}

void PutOnClipboard(HWND owner, const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    ASSERT_TRUE(data);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

/// A route by which a character enters the editor, with the caret at the end of "a".
struct TRoute {
    const char* Name;
    std::function<void(HWND edit, wchar_t character)> Enter;
};

/// Calls the edit control's own window procedure, past the editor's: a route of the control's own.
LRESULT CallControl(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDCLASSEXW editClass{};
    editClass.cbSize = sizeof editClass;
    GetClassInfoExW(nullptr, L"EDIT", &editClass);
    return CallWindowProcW(editClass.lpfnWndProc, edit, message, wParam, lParam);
}

/// Opens the control's context menu, and while it is open puts text in as the menu's "Insert Unicode control
/// character" does, by the control's own route; then closes the menu.
void InsertFromTheContextMenu(HWND edit, const std::wstring& text) {
    RECT bounds;
    GetWindowRect(edit, &bounds);
    PostMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), MAKELPARAM(bounds.left + 20, bounds.top + 20));
    ASSERT_TRUE(WaitFor([] { return MenuOpen(); }));
    CallControl(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    EndMenu();
    ASSERT_TRUE(WaitFor([] { return !MenuOpen(); }));
}

// Any program may send WM_SETTEXT and EM_REPLACESEL to the control, as UI Automation's value setting does
// ("EM_REPLACESEL message", https://learn.microsoft.com/en-us/windows/win32/controls/em-replacesel). An input method's
// result comes as WM_IME_CHAR, "the same as WM_CHAR" for a Unicode window ("WM_IME_CHAR message",
// https://learn.microsoft.com/en-us/windows/win32/intl/wm-ime-char): Wine's control hands it on as a posted WM_CHAR,
// where Windows' control may take it itself, which only real Windows can show. The control's own composition
// ("WM_IME_COMPOSITION message", https://learn.microsoft.com/en-us/windows/win32/intl/wm-ime-composition) and its
// "Insert Unicode control character" menu exist only on Windows; the editor checks what either inserted where the
// selection was, which the menu's row shows with an insertion of the control's own while the menu is open. The
// clipboard's keys are pressed as a user does: Microsoft documents no route of Shift+Insert through WM_PASTE, and
// Wine's control pastes it by itself.
const TRoute Routes[] = {
    {"WM_CHAR", [](HWND edit, wchar_t c) { SendMessageW(edit, WM_CHAR, c, 1); }},
    {"WM_IME_CHAR", [](HWND edit, wchar_t c) { SendMessageW(edit, WM_IME_CHAR, c, 1); }},
    {"WM_SETTEXT",
     [](HWND edit, wchar_t c) {
         const std::wstring text = std::wstring(L"a") + c + L"b";
         SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
     }},
    {"EM_REPLACESEL",
     [](HWND edit, wchar_t c) {
         const std::wstring text(1, c);
         SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
     }},
    {"paste",
     [](HWND edit, wchar_t c) {
         PutOnClipboard(edit, std::wstring(1, c));
         SendMessageW(edit, WM_PASTE, 0, 0);
     }},
    {"Shift+Insert",
     [](HWND edit, wchar_t c) {
         PutOnClipboard(edit, std::wstring(1, c));
         PressKey(*MainForm->HostsMemo, kInsert, ssShift);
     }},
    {"Ctrl+V",
     [](HWND edit, wchar_t c) {
         PutOnClipboard(edit, std::wstring(1, c));
         PressKey(*MainForm->HostsMemo, Key('V'), ssCtrl);
     }},
    {"the context menu's own insertion", [](HWND edit, wchar_t c) { InsertFromTheContextMenu(edit, {c}); }},
};

class TextRoutesTest : public MainFormTest {};

} // namespace

TEST_F(TextRoutesTest, EveryRouteLeavesOnlyWhatTheCodePageHoldsAndTheSaveWritesIt) {
    WriteHosts("old\r\n");
    TMainForm& form = ShowWindow();
    const HWND edit = WindowOf(*form.HostsMemo);
    for (const TRoute& route : Routes) {
        for (const wchar_t character : {L'\u4E2D', L'\u200E'}) {
            char code[8];
            std::snprintf(code, sizeof code, "%04X", unsigned(character));
            SCOPED_TRACE(std::string(route.Name) + ", U+" + code);
            ASSERT_TRUE(form.HostsMemo->SetText("ab"));
            SendMessageW(edit, EM_SETSEL, 1, 1);
            route.Enter(edit, character);
            // A route may hand the character on as a message of its own, posted.
            WaitFor([&] { return ControlText(edit) != L"ab"; });
            // The invariant: what the control holds is what the code page keeps of the editor's text.
            const String text = form.HostsMemo->Text();
            EXPECT_EQ(ControlText(edit), Wide(text));
            EXPECT_EQ(text, "a?b");
            ChooseMenuItem(*form.N2);
            EXPECT_EQ(ShownStatusText(*form.StatusBar), AnsiToUtf8(Stamped(MsgChangesSaved())));
            EXPECT_EQ(ReadBytes(HostsFile()), "a?b");
        }
    }
}

TEST_F(TextRoutesTest, ASaveThatWouldWriteAQuestionMarkForACharacterFailsAndWritesNothing) {
    WriteHosts("old\r\n");
    TMainForm& form = ShowWindow();
    const HWND edit = WindowOf(*form.HostsMemo);
    // A route that the editor does not know: the control's own window procedure, past the editor's.
    WNDCLASSEXW editClass{};
    editClass.cbSize = sizeof editClass;
    ASSERT_TRUE(GetClassInfoExW(nullptr, L"EDIT", &editClass));
    CallWindowProcW(editClass.lpfnWndProc, edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"a\u4E2Db"));
    ASSERT_EQ(ControlText(edit), L"a\u4E2Db");
    ChooseMenuItem(*form.N2);
    EXPECT_EQ(ShownStatusText(*form.StatusBar), AnsiToUtf8(Stamped(MsgSaveFailed())));
    EXPECT_EQ(ReadBytes(HostsFile()), "old\r\n");
    EXPECT_EQ(ControlText(edit), L"a\u4E2Db");
    // A load is no such save: the file's text takes the place of one that no file can equal.
    EXPECT_TRUE(LoadFileToMemo(HostsPath));
    EXPECT_EQ(ShownStatusText(*form.StatusBar), AnsiToUtf8(Stamped(MsgFileOpened())));
    EXPECT_EQ(ControlText(edit), L"old\r\n");
}

TEST_F(TextRoutesTest, EveryPasteKeyAndTheMenusInsertionPutCrLfForEachLineBreakAndTheSaveWritesThem) {
    WriteHosts("old\r\n");
    TMainForm& form = ShowWindow();
    const HWND edit = WindowOf(*form.HostsMemo);
    const std::wstring clipboard = L"x\ny\rz\r\n";
    const TRoute routes[] = {
        {"WM_PASTE", [](HWND window, wchar_t) { SendMessageW(window, WM_PASTE, 0, 0); }},
        {"Shift+Insert", [](HWND, wchar_t) { PressKey(*MainForm->HostsMemo, kInsert, ssShift); }},
        {"Ctrl+V", [](HWND, wchar_t) { PressKey(*MainForm->HostsMemo, Key('V'), ssCtrl); }},
        {"the context menu's own insertion",
         [](HWND window, wchar_t) { InsertFromTheContextMenu(window, L"x\ny\rz\r\n"); }},
    };
    for (const TRoute& route : routes) {
        SCOPED_TRACE(route.Name);
        ASSERT_TRUE(form.HostsMemo->SetText("ab"));
        PutOnClipboard(edit, clipboard);
        SendMessageW(edit, EM_SETSEL, 1, 1);
        route.Enter(edit, 0);
        WaitFor([&] { return ControlText(edit) != L"ab"; });
        EXPECT_EQ(ControlText(edit), L"ax\r\ny\r\nz\r\nb");
        // The caret stays after what went in.
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 10u);
        EXPECT_EQ(end, 10u);
        ChooseMenuItem(*form.N2);
        EXPECT_EQ(ShownStatusText(*form.StatusBar), AnsiToUtf8(Stamped(MsgChangesSaved())));
        EXPECT_EQ(ReadBytes(HostsFile()), "ax\r\ny\r\nz\r\nb");
    }
}

TEST_F(TextRoutesTest, ShiftDeleteCutsAndCtrlInsertCopiesByTheClipboardsMessages) {
    WriteHosts("one two\r\n");
    TMainForm& form = ShowWindow();
    const HWND edit = WindowOf(*form.HostsMemo);
    // The keys keep their work when the editor sends the clipboard's messages for them.
    PutOnClipboard(edit, L"kept");
    SendMessageW(edit, EM_SETSEL, 0, 3);
    PressKey(*form.HostsMemo, kInsert, ssCtrl);
    SendMessageW(edit, EM_SETSEL, 9, 9);
    PressKey(*form.HostsMemo, kInsert, ssShift);
    EXPECT_EQ(ControlText(edit), L"one two\r\none");
    SendMessageW(edit, EM_SETSEL, 4, 7);
    PressKey(*form.HostsMemo, kDelete, ssShift);
    EXPECT_EQ(ControlText(edit), L"one \r\none");
    SendMessageW(edit, EM_SETSEL, 0, 0);
    PressKey(*form.HostsMemo, kInsert, ssShift);
    EXPECT_EQ(ControlText(edit), L"twoone \r\none");
}
