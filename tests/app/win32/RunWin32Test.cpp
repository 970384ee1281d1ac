// The program's run on Windows: the main form's creation, the error box of a failed one, and the end of the run
// when the main form closes.
#include "app/Run.h"
#include "platform/Exception.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/MessageBox.h"
#include "tests/support/win32/ThreadWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace {

/// A form that notes whether the global reference already reached it while its constructor ran.
class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* owner);
};

TProbeForm* ProbeForm = nullptr;
bool ReachedWhileConstructing = false;
bool ThrowWhileConstructing = false;
bool CloseUnderAnOpenBox = false;
bool RunWasForcedToEnd = false;
bool BoxOpenAtClose = false;
std::wstring BoxText;
int BoxesClosed = 0;

/// The message box open now, or none.
HWND OpenBox() {
    const std::vector<HWND> boxes = ShownThreadWindows(L"#32770");
    return boxes.empty() ? nullptr : boxes.back();
}

// Thread timers: every modal loop dispatches them, the box's as well as the run's.
void CALLBACK CloseBoxes(HWND, UINT, UINT_PTR, DWORD) {
    if (HWND box = OpenBox()) {
        wchar_t text[256] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 256);
        BoxText = text;
        ++BoxesClosed;
        SendMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

void CALLBACK CloseForm(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    BoxOpenAtClose = OpenBox() != nullptr;
    ProbeForm->Close();
}

void CALLBACK ShowBoxThenCloseForm(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    // A box without an owner, as About shows it; the main form closes while it is up.
    SetTimer(nullptr, 0, 50, CloseForm);
    ShowMessageBox("About", "A window of its own");
}

void CALLBACK ForceEnd(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    RunWasForcedToEnd = true;
    PostQuitMessage(0);
}

TProbeForm::TProbeForm(TComponent* owner) : TForm(owner) {
    ReachedWhileConstructing = ProbeForm == this;
    if (ThrowWhileConstructing)
        throw Exception("Form description damaged");
    SetTimer(nullptr, 0, 50, CloseUnderAnOpenBox ? ShowBoxThenCloseForm : CloseForm);
}

void CreateProbe(TApplication& application) { application.CreateForm(ProbeForm); }

class RunTest : public testing::Test {
protected:
    void SetUp() override {
        ProbeForm = nullptr;
        ReachedWhileConstructing = false;
        ThrowWhileConstructing = false;
        CloseUnderAnOpenBox = false;
        RunWasForcedToEnd = false;
        BoxOpenAtClose = false;
        BoxText.clear();
        BoxesClosed = 0;
        FGuard = SetTimer(nullptr, 0, 5000, ForceEnd);
    }
    void TearDown() override { KillTimer(nullptr, FGuard); }

private:
    UINT_PTR FGuard = 0;
};

} // namespace

TEST_F(RunTest, TheMainFormIsReachableWhileItIsCreatedAndClosingItEndsTheRunWithZero) {
    EXPECT_EQ(RunProgram(CreateProbe), 0);
    EXPECT_TRUE(ReachedWhileConstructing);
    EXPECT_FALSE(RunWasForcedToEnd);
}

TEST_F(RunTest, ClosingTheMainFormEndsTheRunWhileABoxWithoutAnOwnerIsOpen) {
    CloseUnderAnOpenBox = true;
    EXPECT_EQ(RunProgram(CreateProbe), 0);
    EXPECT_TRUE(BoxOpenAtClose);
    EXPECT_FALSE(RunWasForcedToEnd);
    EXPECT_EQ(OpenBox(), nullptr);
}

TEST_F(RunTest, AFailureWhileTheWindowIsCreatedIsShownAndTheRunEndsWithZero) {
    ThrowWhileConstructing = true;
    const UINT_PTR watcher = SetTimer(nullptr, 0, 20, CloseBoxes);
    EXPECT_EQ(RunProgram(CreateProbe), 0);
    KillTimer(nullptr, watcher);
    EXPECT_TRUE(ReachedWhileConstructing);
    EXPECT_EQ(ProbeForm, nullptr);
    EXPECT_EQ(BoxesClosed, 1);
    EXPECT_EQ(BoxText, L"Form description damaged.");
    EXPECT_FALSE(RunWasForcedToEnd);
}
