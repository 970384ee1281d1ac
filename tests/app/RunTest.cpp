#include "app/Run.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/qt/Form.h"
#include "tests/support/Locales.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

/// A form that notes whether the global reference already reached it while its constructor ran.
class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* owner);
};

TProbeForm* ProbeForm = nullptr;
bool ReachedWhileConstructing = false;
bool ThrowWhileConstructing = false;
bool ShowBoxWhileConstructing = false;
bool RunWasForcedToEnd = false;
QString BoxText;
int BoxesShown = 0;

TProbeForm::TProbeForm(TComponent* owner) : TForm(owner) {
    ReachedWhileConstructing = ProbeForm == this;
    if (ThrowWhileConstructing)
        throw Exception("Form description damaged");
    if (ShowBoxWhileConstructing)
        ShowMessageBox("About", "A window of its own");
    // The run ends when the main form closes; the guard ends a run that would go on.
    QTimer::singleShot(0, &WindowOf(*this), [this] { Close(); });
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

/// The text that Qt gives a dialog's Cancel button now.
QString CancelText() {
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    return buttons.button(QDialogButtonBox::Cancel)->text();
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

TEST_F(RunTest, QtsOwnTextsAreRussianWhateverTheLocale) {
    TVariableRestorer lcAll("LC_ALL"), lang("LANG"), language("LANGUAGE");
    const char* const locales[] = {"C", "en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"};
    for (const char* locale : locales) {
        SCOPED_TRACE(locale);
        lcAll.Set(locale);
        lang.Set(locale);
        language.Set(std::string(locale).substr(0, 2).c_str());
        TApplication application;
        EXPECT_EQ(CancelText(), QString::fromUtf8("Отмена"));
    }
}

TEST_F(RunTest, WithoutQtsTranslationTheProgramStartsAndRunsWithQtsEnglishTexts) {
    TTempDir noTranslations;
    TApplication application(noTranslations.Path());
    EXPECT_EQ(CancelText(), "Cancel");
    CreateProbe(application);
    application.Run();
    EXPECT_TRUE(ReachedWhileConstructing);
    EXPECT_EQ(BoxesShown, 0);
    EXPECT_FALSE(RunWasForcedToEnd);
}
