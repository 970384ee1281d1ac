// Memory that runs out outside the editor: with the address space capped at what the running program uses, each
// dialog, the About box and the error box still come up and go, and a save then writes the whole text.
#include "app/Run.h"
#include "platform/Environment.h"
#include "platform/Exception.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/qt/AnsiQt.h"
#include "platform/widgets/qt/Form.h"
#include "platform/widgets/qt/Memo.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TempDir.h"
#include "ui/Main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// A size line of the process's status, such as VmSize or VmPeak, in bytes.
rlim_t StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    return 0;
}

/// Whether the box that tells of exhausted memory came up.
bool OutOfMemoryBoxShown = false;

/// Closes whatever modal window is up: a dialog as Cancel does, a box as its button does.
void CloseModalWindowsAsTheyCome() {
    static const QString outOfMemory = AnsiToQString(
        TApplication::ErrorBoxText(TApplication::AsException(std::make_exception_ptr(std::bad_alloc())).Message()));
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        QWidget* window = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(window))
            OutOfMemoryBoxShown = OutOfMemoryBoxShown || box->text() == outOfMemory;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
    });
    timer->start(20);
}

/// What the child does in the program's run: an edit, the cap, every window that the menu opens, the error box,
/// then the save; it ends with 0 when the save was reported done.
void RunUnderTheCap(TApplication& application) {
    application.CreateForm(MainForm);
    CloseModalWindowsAsTheyCome();
    QTimer::singleShot(0, &WindowOf(*MainForm), [] {
        TMemoEditor& memo = EditorOf(*MainForm->HostsMemo);
        memo.setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&memo, &press);
        struct rlimit limit {};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = StatusBytes("VmSize");
        setrlimit(RLIMIT_AS, &limit);
        MainForm->N5Click(nullptr);
        MainForm->N4Click(nullptr);
        MainForm->N1Click(nullptr);
        Application->ShowException(Exception("Проверка"));
        MainForm->N2Click(nullptr);
        WindowOf(*MainForm).repaint();
        std::fprintf(stderr, "lived; out-of-memory box %s\n", OutOfMemoryBoxShown ? "shown" : "not shown");
        std::fflush(stderr);
        _exit(OutOfMemoryBoxShown ? 0 : 5);
    });
}

} // namespace

TEST(OutOfMemoryTest, WithTheAddressSpaceCappedAtItsUseEveryWindowComesAndGoesAndTheSaveWritesTheWholeText) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "under AddressSanitizer an exhausted memory aborts the process";
    TTempDir dir;
    const std::string folder = dir.File("drive/Windows/System32/drivers/etc");
    std::filesystem::create_directories(folder);
    // A text of some size, so that a save of it needs room of its own.
    std::string text;
    for (int line = 0; line < 20000; ++line)
        text += "0.0.0.0 ads-" + std::to_string(line) + ".tracker-network.example\r\n";
    { std::ofstream(folder + "/hosts", std::ios::binary) << text; }
    pid_t child = fork();
    if (child == 0) {
        // A child that hangs ends, and the test fails on its signal.
        alarm(120);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + dir.File("drive")})};
        RunProgram(RunUnderTheCap);
        _exit(3);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream saved(folder + "/hosts", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "x" + text);
}
