#include "app/Run.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/MessageBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

/// A form that notes whether the global reference already reached it while its constructor ran.
class TProbeForm : public TForm {
public:
    explicit TProbeForm(QWidget* owner);
};

TProbeForm* ProbeForm = nullptr;
bool ReachedWhileConstructing = false;
bool ThrowWhileConstructing = false;
bool ShowBoxWhileConstructing = false;
bool RunWasForcedToEnd = false;
QString BoxText;
int BoxesShown = 0;

TProbeForm::TProbeForm(QWidget* owner) : TForm(owner) {
    ReachedWhileConstructing = ProbeForm == this;
    if (ThrowWhileConstructing)
        throw Exception("Form description damaged");
    if (ShowBoxWhileConstructing)
        ShowMessageBox("About", "A window of its own");
    // The run ends when the main form closes; the guard ends a run that would go on.
    QTimer::singleShot(0, this, &QWidget::close);
    QTimer::singleShot(5000, [] {
        RunWasForcedToEnd = true;
        QCoreApplication::quit();
    });
}

/// Closes every error box that appears, noting its text.
void WatchForBoxes() {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++BoxesShown;
            BoxText = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer->start(5);
}

void CreateProbe(TApplication& application) {
    WatchForBoxes();
    application.CreateForm(ProbeForm);
}

class RunTest : public testing::Test {
protected:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ProbeForm = nullptr;
        ReachedWhileConstructing = false;
        BoxText.clear();
        BoxesShown = 0;
        ThrowWhileConstructing = false;
        ShowBoxWhileConstructing = false;
        RunWasForcedToEnd = false;
    }
};

} // namespace

TEST_F(RunTest, TheMainFormIsReachableWhileItIsCreatedAndClosingItEndsTheRunWithZero) {
    EXPECT_EQ(RunProgram(CreateProbe), 0);
    EXPECT_TRUE(ReachedWhileConstructing);
    EXPECT_EQ(BoxesShown, 0);
    EXPECT_FALSE(RunWasForcedToEnd);
}

TEST_F(RunTest, ClosingTheMainFormEndsTheRunWhileAnotherWindowIsOpen) {
    ShowBoxWhileConstructing = true;
    EXPECT_EQ(RunProgram(CreateProbe), 0);
    EXPECT_FALSE(RunWasForcedToEnd);
}

TEST_F(RunTest, AFailureWhileTheWindowIsCreatedIsShownAndTheRunEndsWithZero) {
    ThrowWhileConstructing = true;
    EXPECT_EQ(RunProgram(CreateProbe), 0);
    EXPECT_TRUE(ReachedWhileConstructing);
    EXPECT_EQ(ProbeForm, nullptr);
    EXPECT_EQ(BoxesShown, 1);
    EXPECT_EQ(BoxText, "Form description damaged.");
}
