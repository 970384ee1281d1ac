// What the Windows back end asks of the system calls whose effect only real Windows shows: the file dialogs' flags
// and the current folder around them, the message filter of an elevated window, and the looks at the queue during
// long work. Each case replaces the call with one that acts as Microsoft documents it.
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Memo.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/widgets/win32/Application.h"
#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/Form.h"
#include "platform/widgets/win32/Memo.h"
#include "platform/widgets/win32/WidgetCalls.h"

namespace {

std::wstring CurrentFolder() {
    std::wstring folder(MAX_PATH * 4, L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

class FileDialogCallTest : public testing::Test {
protected:
    TScopedOverride<decltype(TFileDialog::Interaction)> RealDialogs{TFileDialog::Interaction,
                                                                    TFileDialog::SystemInteraction};
    TScopedOverride<TWidgetCalls> Calls{WidgetCalls()};
    TTempDir Dir;
};

} // namespace

// "OPENFILENAMEW structure (commdlg.h)",
// https://learn.microsoft.com/en-us/windows/win32/api/commdlg/ns-commdlg-openfilenamew: without OFN_NOTESTFILECREATE
// the save dialog creates and deletes the chosen file itself and reports a failure in a box of its own;
// OFN_DONTADDTORECENT keeps the file out of the recent files; OFN_NOCHANGEDIR "is ineffective for GetOpenFileName".
// Wine's dialog neither makes a test file nor changes the folder, so only real Windows can fail these rows without the
// replaced calls.
TEST_F(FileDialogCallTest, TheDialogsLeaveNoTraceTheSaveMakesNoTestFileAndTheCurrentFolderStays) {
    const std::wstring before = CurrentFolder();
    const std::wstring chosen = Wide(Dir.File("copy"));
    std::vector<DWORD> flags;
    auto windowsDialog = [&](LPOPENFILENAMEW dialog) -> BOOL {
        flags.push_back(dialog->Flags);
        // As Windows does: the chosen file's folder becomes the current one.
        SetCurrentDirectoryW(Wide(Dir.Path()).c_str());
        std::copy(chosen.c_str(), chosen.c_str() + chosen.size() + 1, dialog->lpstrFile);
        return TRUE;
    };
    WidgetCalls().GetOpenFileNameW = windowsDialog;
    WidgetCalls().GetSaveFileNameW = windowsDialog;
    TOpenDialog open(nullptr);
    TSaveDialog save(nullptr);
    for (TFileDialog* dialog : {static_cast<TFileDialog*>(&open), static_cast<TFileDialog*>(&save)}) {
        SCOPED_TRACE(dialog == &open ? "open" : "save");
        ASSERT_TRUE(dialog->Execute());
        EXPECT_EQ(CurrentFolder(), before);
        SetCurrentDirectoryW(before.c_str());
    }
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_TRUE(flags[0] & OFN_DONTADDTORECENT);
    EXPECT_TRUE(flags[1] & OFN_DONTADDTORECENT);
    EXPECT_TRUE(flags[1] & OFN_NOTESTFILECREATE);
    // The open dialog insists neither on the file nor on its folder.
    EXPECT_FALSE(flags[0] & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE));
    EXPECT_FALSE(flags[1] & OFN_OVERWRITEPROMPT);
}

// "ChangeWindowMessageFilterEx function (winuser.h)",
// https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-changewindowmessagefilterex: User Interface
// Privilege Isolation keeps Explorer's registered TaskbarCreated from an elevated window unless the window allows it.
// Wine has no such isolation; only real Windows can fail the re-read itself.
TEST(MessageFilterTest, AFormLetsTheNewTaskbarsMessageInFromLowerIntegrity) {
    TScopedOverride calls(WidgetCalls());
    struct TCall {
        HWND Window;
        UINT Message;
        DWORD Action;
    };
    std::vector<TCall> made;
    WidgetCalls().ChangeWindowMessageFilterEx = [&](HWND window, UINT message, DWORD action, PCHANGEFILTERSTRUCT) {
        made.push_back({window, message, action});
        return TRUE;
    };
    TForm form(nullptr);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].Window, WindowOf(form));
    EXPECT_EQ(made[0].Message, RegisterWindowMessageW(L"TaskbarCreated"));
    EXPECT_EQ(made[0].Action, DWORD(MSGFLT_ALLOW));
}

// "Preventing Hangs in Windows Applications",
// https://learn.microsoft.com/en-us/windows/win32/win7appqual/preventing-hangs-in-windows-applications: a window whose
// thread has not looked at its queue for 5 seconds is taken for hung and ghosted. Wine ghosts no window, so the looks
// are counted.
TEST(LongWorkTest, ALargeTextLooksAtTheQueueAsItGoesAndLeavesPostedInputWhereItWas) {
    TMemo memo(nullptr);
    ASSERT_TRUE(ShowAlone(memo, 300, 200));
    const HWND edit = WindowOf(memo);
    TScopedOverride calls(WidgetCalls());
    int looks = 0;
    bool removed = false;
    WidgetCalls().PeekMessageW = [&, real = WidgetCalls().PeekMessageW](LPMSG message, HWND window, UINT first,
                                                                        UINT last, UINT remove) {
        ++looks;
        removed = removed || (remove & PM_REMOVE);
        return real(message, window, first, last, remove);
    };
    PostMessageW(edit, WM_CHAR, L'x', 1);
    const String piece(64 * 1024, 'a');
    const auto text = memo.NewText(piece.size() * 16);
    for (int k = 0; k < 16; ++k)
        ASSERT_TRUE(text->Append(piece));
    ASSERT_TRUE(text->Commit());
    const int setLooks = looks;
    EXPECT_GE(setLooks, 16);
    // Taking the text makes no look: a save takes it before it writes, and a look would run the session's end.
    EXPECT_EQ(memo.Text().size(), piece.size() * 16);
    EXPECT_EQ(looks, setLooks);
    EXPECT_FALSE(removed);
    // The character typed meanwhile waits in the queue; it was not typed into the text.
    MSG message;
    EXPECT_TRUE(PeekMessageW(&message, edit, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(memo.Text().find('x'), String::npos);
}

namespace {

/// The windows that were asked to paint their frame on this thread, while a hook notes them.
std::vector<HWND> FramesPainted;

LRESULT CALLBACK NoteFramePaint(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_NCPAINT)
        FramesPainted.push_back(message->hwnd);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

// "WM_SETREDRAW message", https://learn.microsoft.com/en-us/windows/win32/gdi/wm-setredraw, and "RedrawWindow
// function (winuser.h)", https://learn.microsoft.com/en-us/windows/win32/api/winuser/nf-winuser-redrawwindow: after
// redrawing is on again, a control with a client edge is repainted with its frame, which InvalidateRect leaves.
TEST(RepaintTest, AWholeTextSetPaintsTheEditorsFrameAgain) {
    TMemo memo(nullptr);
    ASSERT_TRUE(ShowAlone(memo, 300, 200));
    const HWND edit = WindowOf(memo);
    UpdateWindow(edit);
    FramesPainted.clear();
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, NoteFramePaint, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    ASSERT_TRUE(memo.SetText("one\r\ntwo"));
    UpdateWindow(edit);
    UnhookWindowsHookEx(hook);
    EXPECT_NE(std::find(FramesPainted.begin(), FramesPainted.end(), edit), FramesPainted.end());
}
