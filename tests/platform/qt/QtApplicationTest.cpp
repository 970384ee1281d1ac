// The application on Qt as the desktop knows it: its desktop entry and its window's icon.
#include "platform/Exception.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Form.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

TEST(QtApplicationTest, TheApplicationIsNamedByItsDesktopEntryAndHasAnIconAtEverySizeItIsShown) {
    // The entry as the build makes it for installing.
    QFile entry(QStringLiteral(PLOMRIK_DESKTOP_ENTRY));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << PLOMRIK_DESKTOP_ENTRY;
    const QString text = QString::fromUtf8(entry.readAll());
    // A dock matches a window to the entry of that name (on Wayland through the window's application id).
    EXPECT_EQ(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), QFileInfo(entry).fileName());
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=") + QGuiApplication::desktopFileName() + QStringLiteral("\n")))
        << text.toStdString();
    // The icon comes once the main form's first frame is drawn.
    if (!Application->MainForm()) {
        TForm* form = nullptr;
        Application->CreateForm(form);
        form->Show();
    }
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::windowIcon().isNull(); }));
    const QIcon icon = QApplication::windowIcon();
    for (int size : {16, 32, 48, 64, 128}) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        long opaque = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(opaque, size * size / 4);
    }
}

namespace {

/// The threads that Qt's painting may use, as they are when the first widget paints.
class TPaintThreadsAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && Threads < 0)
            Threads = QThreadPool::globalInstance()->maxThreadCount();
        return false;
    }
    int Threads = -1;
};

} // namespace

// A fill of many spans starts all of Qt's painting threads; the first frame's scroll bars started them all in the
// middle of that frame. It is drawn with one, and the painting has the threads that Qt gives it after it.
TEST(QtApplicationTest, TheFirstFrameIsDrawnWithOnePaintThreadAndTheNextWithAllThatQtGives) {
    ASSERT_EQ(Application->MainForm(), nullptr);
    TPaintThreadsAtFirstPaint watch;
    QApplication::instance()->installEventFilter(&watch);
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Threads >= 0; }));
    EXPECT_EQ(watch.Threads, 1);
    EXPECT_TRUE(QTest::qWaitFor([] {
        return QThreadPool::globalInstance()->maxThreadCount() == QThread::idealThreadCount();
    })) << QThreadPool::globalInstance()->maxThreadCount();
    QApplication::instance()->removeEventFilter(&watch);
}

// An error outside every handler that the program wrote still reaches the box, with its stop icon, modal to the
// application; the loop goes on.
TEST(QtApplicationTest, AnErrorThatEscapesAnyOtherEventIsShownAsTheLastResort) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
    QString text;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            icon = box->icon();
            modality = box->windowModality();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    watch.start(5);
    QEventLoop loop;
    bool wentOn = false;
    QTimer::singleShot(0, [] { throw Exception("late"); });
    QTimer::singleShot(0, [&] {
        wentOn = true;
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(text, "late.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(modality, Qt::ApplicationModal);
}
