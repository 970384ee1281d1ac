// The system's own file dialog, worked as a user works it.
#include "document/StatusMessages.h"
#include "platform/CodePage.h"
#include "tests/support/Utf16.h"
#include "tests/support/WidgetDriver.h"
#include "tests/ui/MenuCommandsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/win32/ThreadWindows.h"
// The fixture's own CreateWindow, not the system's macro.
#undef CreateWindow

namespace {

/// The file dialog open now, or none.
HWND OpenFileDialog() {
    const std::vector<HWND> dialogs = ShownThreadWindows(L"#32770");
    return dialogs.empty() ? nullptr : dialogs.back();
}

std::string TextOf(HWND window) {
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()))));
    return Utf16ToUtf8(text);
}

// The dialog's own controls, by the numbers the system gives them.
constexpr int FileTypeBox = 0x470;
constexpr int FileNameBox = 0x47C;

/// A name in the temporary drive as a user types it on Windows, with backslashes.
std::string Typed(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

/// Clicks a button of the dialog.
void Click(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

/// Types the name into the open dialog and clicks its default button.
void Answer(HWND dialog, const std::string& name) {
    SetDlgItemTextW(dialog, FileNameBox, reinterpret_cast<const wchar_t*>(Utf8ToUtf16(name).c_str()));
    Click(dialog, IDOK);
}

class RealFileDialogTest : public MenuCommandsTest {
protected:
    TScopedOverride<decltype(TFileDialog::Interaction)> RealDialogs{TFileDialog::Interaction,
                                                                    TFileDialog::SystemInteraction};
};

} // namespace

TEST_F(RealFileDialogTest, SaveCopyTakesATypedExistingNameWithoutAQuestion) {
    TMainForm& form = CreateWindow();
    WriteBytes(Drive.File("existing"), "an older, longer copy\r\n");
    ASSERT_TRUE(form.HostsMemo->SetText("copy\r\n"));
    Choose(form.N5);
    HWND dialog = OpenFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog), "Сохранение файла резервной копии");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, FileTypeBox)), "Файлы (*.*)");
    Answer(dialog, Typed(Drive.File("existing")));
    // A question about the existing file would hold the save up.
    EXPECT_TRUE(WaitFor([&] { return form.StatusBar->SimpleText() == Stamped(MsgBackupCreated()); }));
    EXPECT_EQ(OpenFileDialog(), nullptr);
    EXPECT_EQ(ReadBytes(Drive.File("existing")), "copy\r\n");
    EXPECT_EQ(form.SaveDialog->FileName(), Typed(Drive.File("existing")));
}

TEST_F(RealFileDialogTest, OpenCopyLoadsATypedNameAndACancelChangesNothing) {
    TMainForm& form = CreateWindow();
    WriteBytes(Drive.File("копия"), "10.0.0.1 router\r\n");
    Choose(form.N4);
    HWND dialog = OpenFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog), "Открытие файла резервной копии");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, FileTypeBox)), "Файлы (*.*)");
    Answer(dialog, Typed(Drive.File("копия")));
    EXPECT_TRUE(WaitFor([&] { return form.StatusBar->SimpleText() == Stamped(MsgBackupOpened()); }));
    EXPECT_EQ(form.HostsMemo->Text(), "10.0.0.1 router\r\n");

    ShowStatus("before");
    ASSERT_TRUE(form.HostsMemo->SetText("edited"));
    Choose(form.N4);
    dialog = OpenFileDialog();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, IDCANCEL);
    EXPECT_TRUE(WaitFor([] { return OpenFileDialog() == nullptr; }));
    EXPECT_EQ(form.HostsMemo->Text(), "edited");
    EXPECT_EQ(form.StatusBar->SimpleText(), Stamped("before"));
    EXPECT_EQ(form.OpenDialog->FileName(), Utf16ToAnsi(Utf8ToUtf16(Typed(Drive.File("копия")))));
}
