#include "platform/widgets/Application.h"

#include "platform/CodePage.h"
#include "platform/widgets/qt/AnsiQt.h"

#include <QEvent>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

TApplication* Application = nullptr;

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

int ArgumentCount = 1;
char ProgramName[] = "plomrik";
char* Arguments[] = {ProgramName, nullptr};

const String& OutOfMemoryText() {
    static const String text = AnsiText(u8"Недостаточно памяти");
    return text;
}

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

void ShowWithCommand(QWidget& window, int showCommand) {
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

TApplication::TApplication(const QString& translations) {
    FQt = std::make_unique<TQtApplication>(ArgumentCount, Arguments);
    LoadQtTranslations(*FQt, translations);
    // The main form decides when the run ends, not the last window that closes.
    FQt->setQuitOnLastWindowClosed(false);
    Application = this;
}

TApplication::~TApplication() {
    for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
        delete *it;
    // Boxes shown without an owner and still open go with the program.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->testAttribute(Qt::WA_DeleteOnClose))
            windows.append(window);
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    FQt.reset();
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetTitle(const String& title) { FTitle = title; }

void TApplication::AddForm(QWidget* form) {
    FForms.push_back(form);
    if (!FMainForm) {
        FMainForm = form;
        form->installEventFilter(new TMainFormCloseWatcher(form));
    }
}

void TApplication::Run() {
    if (!FMainForm)
        return;
    ShowWithCommand(*FMainForm, ShowCommand);
    QApplication::exec();
}

String TApplication::ErrorBoxText(const String& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

void TApplication::ShowException(const Exception& error) {
    QMessageBox box(QMessageBox::Critical, AnsiToQString(FTitle), AnsiToQString(ErrorBoxText(error.Message())),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

Exception TApplication::AsException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& exception) {
        return exception;
    } catch (const std::bad_alloc&) {
        return Exception(OutOfMemoryText());
    } catch (...) {
        return Exception("");
    }
}

void TApplication::HandleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    ShowException(AsException(error));
}

void CallEventHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        if (Application)
            Application->HandleException(std::current_exception());
    }
}
