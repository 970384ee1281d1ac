// The end of the session that comes while a save is under way, as a look at the queue during the save would let a
// message from another program in: the save writes to its end first, and then the program ends.
#include "platform/widgets/Application.h"
#include "tests/support/FileFaults.h"
#include "tests/support/win32/Wide.h"
#include "tests/ui/MenuCommandsFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <windows.h>

namespace {

/// The variable that names the system drive of the test to the child that a death test starts.
constexpr wchar_t DriveVariable[] = L"PLOMRIK_SESSION_TEST_DRIVE";

/// The drive that the parent named, in the child; none in the parent.
std::optional<std::string> InheritedDrive() {
    wchar_t value[MAX_PATH * 4] = {};
    const DWORD length = GetEnvironmentVariableW(DriveVariable, value, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4)
        return std::nullopt;
    return Utf8(std::wstring_view(value, length));
}

} // namespace

// "WM_ENDSESSION message", https://learn.microsoft.com/en-us/windows/win32/shutdown/wm-endsession: the program ends
// itself before it answers, which here is after the save, so that the file holds the whole text. The program's end
// ends the process, so the save runs in a child that the death test starts, on this test's drive.
TEST_F(MenuCommandsTest, TheEndOfTheSessionDuringASaveEndsTheProgramWithZeroOnceTheTextIsWritten) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string drive = InheritedDrive().value_or(Drive.Path());
    TScopedOverride environment(EnvironmentInUse(), TEnvironment({"SystemDrive=" + drive}));
    const std::string hosts = drive + "/Windows/System32/drivers/etc/hosts";
    const String text = Lines(50);
    SetEnvironmentVariableW(DriveVariable, Wide(drive).c_str());
    EXPECT_EXIT(
        {
            // The child's own drive, made on its way here, goes: it saves on the parent's.
            std::filesystem::remove_all(Wide(Drive.Path()));
            // The run's main form, as the program makes it.
            Application->CreateForm(MainForm);
            ShowAndActivate(*MainForm);
            if (!MainForm->HostsMemo->SetText(text))
                std::_Exit(2);
            bool told = false;
            const TFileFaults calls([&](std::size_t, const TFileCall& call) -> std::optional<TSystemFault> {
                if (call.Step == TFileStep::Write && !told) {
                    told = true;
                    SendMessageW(static_cast<HWND>(MainForm->Handle()), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
                }
                return std::nullopt;
            });
            ChooseMenuItem(*MainForm->N2);
            // The program went on after the save: the end of the session was lost, or never told.
            std::_Exit(told ? 3 : 4);
        },
        testing::ExitedWithCode(0), "");
    SetEnvironmentVariableW(DriveVariable, nullptr);
    EXPECT_EQ(ReadBytes(hosts), text);
}
