#include "platform/widgets/Application.h"
#include "platform/CodePage.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "tests/support/WidgetDriver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

/// What the first modal box showed; the watcher closes it with its OK button.
struct TBoxSeen {
    bool Shown = false;
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    int Buttons = 0;
    Qt::WindowModality Modality = Qt::NonModal;
};

class TBoxWatcher {
public:
    TBoxWatcher() {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            Seen.Shown = true;
            Seen.Title = box->windowTitle();
            Seen.Text = box->text();
            Seen.Icon = box->icon();
            Seen.Buttons = static_cast<int>(box->buttons().size());
            Seen.Modality = box->windowModality();
            box->button(QMessageBox::Ok)->click();
        });
        FTimer.start(5);
    }
    TBoxSeen Seen;

private:
    QTimer FTimer;
};

/// Runs an event loop in which the menu item is clicked and, afterwards, one more event is handled.
bool ClickInLoopAndGoOn(TMenuItem& item) {
    QEventLoop loop;
    bool wentOn = false;
    QTimer::singleShot(0, [&] { ChooseMenuItem(item); });
    QTimer::singleShot(0, [&] {
        wentOn = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return wentOn;
}

} // namespace

TEST(ErrorBoxTextTest, AddsAFullStopAfterALastByteAboveTheFullStop) {
    struct TCase {
        String Message;
        String Text;
    } cases[] = {
        {"Latin", "Latin."},
        {"\xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0", "\xCA\xE8\xF0\xE8\xEB\xEB\xE8\xF6\xE0."},
        {"digit 7", "digit 7."},
        {"what?", "what?."},
        {"a/", "a/."},
        {"done.", "done."},
        {"stop!", "stop!"},
        {"comma,", "comma,"},
        {"dash-", "dash-"},
        {"paren(", "paren("},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TApplication::ErrorBoxText(c.Message), c.Text) << c.Message;
}

TEST(EventHandlerTest, AnErrorThatEscapesAHandlerIsShownAndTheLoopGoesOn) {
    struct TCase {
        const char* Name;
        std::function<void()> Throw;
        QString Text;
    } cases[] = {
        {"the toolkit's error", [] { throw Exception("Disk not ready"); }, "Disk not ready."},
        {"exhausted memory", [] { throw std::bad_alloc(); }, QString::fromUtf8("Недостаточно памяти.")},
        {"a standard error", [] { throw std::runtime_error("hidden"); }, ""},
        {"anything else", [] { throw 42; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMenuItem item(nullptr);
        item.OnClick = [&](TObject* sender) {
            EXPECT_EQ(sender, &item);
            c.Throw();
        };
        TBoxWatcher watcher;
        EXPECT_TRUE(ClickInLoopAndGoOn(item));
        ASSERT_TRUE(watcher.Seen.Shown);
        EXPECT_EQ(watcher.Seen.Text, c.Text);
        EXPECT_EQ(watcher.Seen.Title, "Plomrik");
        EXPECT_EQ(watcher.Seen.Icon, QMessageBox::Critical);
        EXPECT_EQ(watcher.Seen.Buttons, 1);
        EXPECT_EQ(watcher.Seen.Modality, Qt::ApplicationModal);
    }
}

TEST(EventHandlerTest, AnAbortIsDroppedWithoutABox) {
    TMenuItem item(nullptr);
    item.OnClick = [](TObject*) { throw EAbort("quiet"); };
    TBoxWatcher watcher;
    // A box would be run inside the click, and the click returns only once the watcher has closed it.
    EXPECT_TRUE(ClickInLoopAndGoOn(item));
    EXPECT_FALSE(watcher.Seen.Shown);
}

TEST(EventHandlerTest, AnErrorThatEscapesAnyOtherEventIsShownAsTheLastResort) {
    TBoxWatcher watcher;
    QEventLoop loop;
    bool wentOn = false;
    QTimer::singleShot(0, [] { throw Exception("late"); });
    QTimer::singleShot(0, [&] {
        wentOn = true;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(wentOn);
    EXPECT_TRUE(watcher.Seen.Shown);
    EXPECT_EQ(watcher.Seen.Text, "late.");
}

TEST(TopLevelErrorTest, EveryErrorIsAnExceptionAndAnAbortIsNoLongerSilent) {
    auto text = [](auto thrown) { return TApplication::AsException(std::make_exception_ptr(thrown)).Message(); };
    EXPECT_EQ(text(EAbort("aborted")), "aborted");
    EXPECT_EQ(text(Exception("plain")), "plain");
    EXPECT_EQ(text(std::bad_alloc()), AnsiText(u8"Недостаточно памяти"));
    EXPECT_EQ(text(std::runtime_error("hidden")), "");
}
