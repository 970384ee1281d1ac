#include "platform/widgets/qt/Application.h"

#include "platform/CodePage.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Form.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

namespace {

/// Qt does not let exceptions cross its event loop: whatever escapes an event is caught here.
class TQtApplication : public QApplication {
public:
    TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            if (Application)
                Application->HandleException(std::current_exception());
            return false;
        }
    }
};

/// Ends the run when the main form closes, also while other top-level windows are open.
class TMainFormCloseWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && event->isAccepted())
            QCoreApplication::quit();
        return QObject::eventFilter(watched, event);
    }
};

/// Gives the windows their icon once the main form's first frame is drawn: looking it up in the icon theme, loading
/// the SVG plugins and drawing it at each size would otherwise come before that frame.
class TIconAfterFirstFrame : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                // The icon theme's, as the desktop entry names it, and where the theme lacks it the program's own.
                QApplication::setWindowIcon(
                    QIcon::fromTheme(QStringLiteral(PLOMRIK_ID), QIcon(QStringLiteral(":/plomrik/plomrik.svg"))));
            });
            deleteLater();
        }
        return false;
    }
};

int ArgumentCount = 1;
char ProgramName[] = "plomrik";
char* Arguments[] = {ProgramName, nullptr};

/// Qt's own texts (the dialogs' labels, buttons and tool tips) in Russian, as the program's are, whatever the locale.
/// Without the translation file Qt's English texts stay, and the program runs all the same.
void LoadQtTranslations(QCoreApplication& qt, const QString& folder) {
    auto* translator = new QTranslator(&qt);
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (translator->load(QStringLiteral("qtbase_ru"), from))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void ShowWithCommand(TForm& form, int showCommand) {
    QWidget& window = form.Peer();
    switch (showCommand) {
    case swShowMaximized:
        window.showMaximized();
        break;
    case swShowMinNoActive:
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.showMinimized();
        break;
    default:
        window.show();
        break;
    }
}

TApplicationPeer::TApplicationPeer(const QString& translations) {
    FQt = std::make_unique<TQtApplication>(ArgumentCount, Arguments);
    LoadQtTranslations(*FQt, translations);
    // The desktop entry's name, so that a dock matches the window to the entry: on Wayland it is the window's
    // application id.
    QGuiApplication::setDesktopFileName(QStringLiteral(PLOMRIK_ID));
    // The main form decides when the run ends, not the last window that closes.
    FQt->setQuitOnLastWindowClosed(false);
    // Emitted by the loop itself before it waits, outside any event, where a nested loop may run.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, FQt.get(), [] {
        if (Application && Application->OnIdle)
            Application->OnIdle();
    });
}

TApplicationPeer::~TApplicationPeer() {
    // Boxes shown without an owner and still open go with the program.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->testAttribute(Qt::WA_DeleteOnClose))
            windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

TApplication::TApplication(const String& translations)
    : FPeer(std::make_unique<TApplicationPeer>(AnsiToQString(translations))) {
    Application = this;
}

TApplication::~TApplication() {
    for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
        delete *it;
    FPeer.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::AddForm(TForm* form) {
    FForms.push_back(form);
    if (!FMainForm) {
        FMainForm = form;
        form->Peer().installEventFilter(new TMainFormCloseWatcher(&form->Peer()));
        form->Peer().installEventFilter(new TIconAfterFirstFrame(&form->Peer()));
    }
}

void TApplication::Run() {
    if (!FMainForm)
        return;
    ShowWithCommand(*FMainForm, ShowCommand);
    QApplication::exec();
}

void TApplication::ShowException(const Exception& error) {
    QMessageBox box(QMessageBox::Critical, AnsiToQString(FTitle), AnsiToQString(ErrorBoxText(error.Message())),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
