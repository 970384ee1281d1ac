// The Windows editor as a user meets it in a large text and when memory runs out: the thumb holds past the 16 bits
// of WM_VSCROLL, and an error in the editor's own handling is shown in the error box while the program goes on.
#include "document/StatusMessages.h"
#include "platform/CodePage.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"
#include "tests/ui/MainFormFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <optional>
#include <string>

#include "platform/widgets/win32/Controls.h"
#include "platform/widgets/win32/WidgetCalls.h"
// The fixture's own CreateWindow, not the system's macro.
#undef CreateWindow

namespace {

/// The size from which an allocation fails, or 0 while every allocation is served.
std::atomic<std::size_t> FailingFrom{0};

/// Makes every allocation of at least some bytes fail with std::bad_alloc while it lives, as exhausted memory does.
class TFailingAllocations {
public:
    explicit TFailingAllocations(std::size_t from) { FailingFrom = from; }
    ~TFailingAllocations() { FailingFrom = 0; }
    TFailingAllocations(const TFailingAllocations&) = delete;
    TFailingAllocations& operator=(const TFailingAllocations&) = delete;
};

/// The control's whole text as it holds it.
std::wstring ControlText(HWND edit) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

/// A mouse event at a point of the screen, as the mouse gives it.
INPUT MouseAt(POINT point, DWORD button) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(point.x, 65536, GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = MulDiv(point.y, 65536, GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
    return input;
}

} // namespace

// The program's allocations go through these in the test's program, so that a test can make them fail.
void* operator new(std::size_t size) {
    const std::size_t from = FailingFrom;
    if (from != 0 && size >= from)
        throw std::bad_alloc();
    if (void* block = HeapAlloc(GetProcessHeap(), 0, size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { HeapFree(GetProcessHeap(), 0, block); }

void operator delete(void* block, std::size_t) noexcept { HeapFree(GetProcessHeap(), 0, block); }

TEST_F(MainFormTest, DraggingTheThumbTo70PercentOfA100000LineTextShowsTheLinesThere) {
    constexpr int LineCount = 100000;
    TMainForm& form = ShowWindow();
    ASSERT_TRUE(form.HostsMemo->SetText(Lines(LineCount)));
    const HWND edit = WindowOf(*form.HostsMemo);
    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(GetScrollBarInfo(edit, OBJID_VSCROLL, &bar));
    const int trackTop = bar.dxyLineButton;
    const int trackBottom = (bar.rcScrollBar.bottom - bar.rcScrollBar.top) - bar.dxyLineButton;
    const int thumb = bar.xyThumbBottom - bar.xyThumbTop;
    ASSERT_GT(trackBottom - trackTop, thumb);
    // The thumb is taken by its middle and let go where its top is at 70 % of its way down the track.
    const int x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
    const int grab = bar.rcScrollBar.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2;
    const int travel = trackBottom - trackTop - thumb;
    const int drop = grab + (trackTop + travel * 7 / 10) - bar.xyThumbTop;
    INPUT drag[] = {MouseAt({x, grab}, 0), MouseAt({x, grab}, MOUSEEVENTF_LEFTDOWN), MouseAt({x, (grab + drop) / 2}, 0),
                    MouseAt({x, drop}, 0), MouseAt({x, drop}, MOUSEEVENTF_LEFTUP)};
    SendInput(static_cast<UINT>(std::size(drag)), drag, sizeof(INPUT));
    const auto firstLine = [&] { return static_cast<int>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); };
    WaitFor([&] { return firstLine() > LineCount / 2 && !(GetKeyState(VK_LBUTTON) < 0); });
    // The thumb's way is some hundred pixels for the whole text: each is a few hundred lines.
    EXPECT_NEAR(firstLine(), LineCount * 7 / 10, LineCount / 100);
}

TEST_F(MainFormTest, ExhaustedMemoryInAPasteShowsTheErrorBoxAndTheEditorGoesOn) {
    TMainForm& form = ShowWindow();
    const HWND edit = WindowOf(*form.HostsMemo);
    ASSERT_TRUE(form.HostsMemo->SetText("ab"));
    PutOnClipboard(std::string(100000, 'x'));
    SendMessageW(edit, EM_SETSEL, 1, 1);
    {
        // The clipboard's text does not fit; the box's own text does.
        TFailingAllocations failing(50000);
        PressKey(*form.HostsMemo, Key('V'), ssCtrl);
    }
    const std::optional<TShownMessageBox> box = FindMessageBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->Caption, "Plomrik");
    EXPECT_EQ(box->Text, "Недостаточно памяти.");
    EXPECT_TRUE(box->HasIcon);
    CloseMessageBoxes();
    EXPECT_EQ(ControlText(edit), L"ab");
    // The program goes on: the next paste, with memory enough, takes the text.
    PressKey(*form.HostsMemo, Key('V'), ssCtrl);
    EXPECT_EQ(ControlText(edit), L"a" + std::wstring(100000, L'x') + L"b");
    EXPECT_FALSE(FindMessageBox().has_value());
}

// "WM_ENDSESSION message", https://learn.microsoft.com/en-us/windows/win32/shutdown/wm-endsession: after it "the
// session can end any time". A look at the queue runs the messages that other threads sent, the session's end among
// them; the save's copy of the text makes none, so a shutdown waits until the save has written.
TEST_F(MainFormTest, ASaveLooksAtNoQueueBeforeItHasWritten) {
    WriteHosts("old\r\n");
    TMainForm& form = ShowWindow();
    ASSERT_TRUE(form.HostsMemo->SetText(Lines(20000)));
    int looks = 0;
    TScopedOverride calls(WidgetCalls());
    WidgetCalls().PeekMessageW = [&looks](LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
        ++looks;
        return ::PeekMessageW(message, window, first, last, remove);
    };
    ChooseMenuItem(*form.N2);
    EXPECT_EQ(ShownStatusText(*form.StatusBar), AnsiToUtf8(Stamped(MsgChangesSaved())));
    EXPECT_EQ(ReadBytes(HostsFile()), Lines(20000));
    EXPECT_EQ(looks, 0);
}

// A long text goes into the control in pieces, and between them the window looks at its queue, so that Windows does
// not take it for hung ("Preventing Hangs in Windows Applications",
// https://learn.microsoft.com/en-us/windows/win32/win7appqual/preventing-hangs-in-windows-applications: a window
// that has not answered for 5 seconds is marked "not responding"). The old text stays, whole, until the new one is.
TEST_F(MainFormTest, ALongTextGoesInWhileTheWindowAnswersAndTheOldTextStaysUntilTheNewOneIsWhole) {
    TMainForm& form = ShowWindow();
    const HWND edit = WindowOf(*form.HostsMemo);
    const String old = "old text\r\n";
    ASSERT_TRUE(form.HostsMemo->SetText(old));
    // Longer than the first two pieces can be, whatever the machine's speed.
    const String text = Lines(60000);
    const std::wstring oldWide(old.begin(), old.end());
    const std::size_t newLength = text.size();
    int looksWithPartOfTheText = 0;
    bool oldKept = true;
    {
        TScopedOverride calls(WidgetCalls());
        WidgetCalls().PeekMessageW = [&](LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
            const auto length = static_cast<std::size_t>(GetWindowTextLengthW(edit));
            if (length > oldWide.size() && length < oldWide.size() + newLength) {
                ++looksWithPartOfTheText;
                oldKept = oldKept && ControlText(edit).ends_with(oldWide);
            }
            return ::PeekMessageW(message, window, first, last, remove);
        };
        ASSERT_TRUE(form.HostsMemo->SetText(text));
    }
    EXPECT_GE(looksWithPartOfTheText, 2);
    EXPECT_TRUE(oldKept);
    EXPECT_EQ(form.HostsMemo->Text(), text);
    // As a whole text's set leaves it: the caret and the view at the start, nothing to undo, nothing modified.
    DWORD start = 1;
    DWORD end = 1;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

// "EM_SETHANDLE message", https://learn.microsoft.com/en-us/windows/win32/controls/em-sethandle: the control's text
// lives in a buffer of LocalAlloc's, which the control grows as it needs. A long text's pieces go into room made for
// the whole text at the start, so that no piece costs the control a copy of all the text before it.
TEST_F(MainFormTest, ALongTextGoesIntoRoomMadeForItWholeAtTheStart) {
    TMainForm& form = ShowWindow();
    const HWND edit = WindowOf(*form.HostsMemo);
    const String old = "old text\r\n";
    ASSERT_TRUE(form.HostsMemo->SetText(old));
    const String text = Lines(60000);
    int looksWithPartOfTheText = 0;
    int looksWithoutRoom = 0;
    {
        TScopedOverride calls(WidgetCalls());
        WidgetCalls().PeekMessageW = [&](LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
            const auto length = static_cast<std::size_t>(GetWindowTextLengthW(edit));
            if (length > old.size() && length < old.size() + text.size()) {
                ++looksWithPartOfTheText;
                const auto buffer = reinterpret_cast<HLOCAL>(SendMessageW(edit, EM_GETHANDLE, 0, 0));
                if (LocalSize(buffer) < (old.size() + text.size() + 1) * sizeof(wchar_t))
                    ++looksWithoutRoom;
            }
            return ::PeekMessageW(message, window, first, last, remove);
        };
        ASSERT_TRUE(form.HostsMemo->SetText(text));
    }
    EXPECT_GE(looksWithPartOfTheText, 2);
    EXPECT_EQ(looksWithoutRoom, 0);
    EXPECT_EQ(form.HostsMemo->Text(), text);
    EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

// "EM_SETLIMITTEXT message", https://learn.microsoft.com/en-us/windows/win32/controls/em-setlimittext: the control
// takes no more than its limit by EM_REPLACESEL. A text that it cannot take whole leaves the old one, whole.
TEST_F(MainFormTest, ALongTextThatTheControlCannotTakeWholeLeavesTheOldText) {
    TMainForm& form = ShowWindow();
    const HWND edit = WindowOf(*form.HostsMemo);
    ASSERT_TRUE(form.HostsMemo->SetText("old text\r\n"));
    const String text = Lines(40000);
    SendMessageW(edit, EM_SETLIMITTEXT, text.size() / 2, 0);
    EXPECT_FALSE(form.HostsMemo->SetText(text));
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    ASSERT_EQ(GetWindowTextLengthW(edit), 10);
    EXPECT_EQ(ControlText(edit), L"old text\r\n");
}
