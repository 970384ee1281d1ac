// Memory that runs out outside the editor: with the address space capped at what the running program uses, each
// dialog, the About box and the error box still come up and go, and a save then writes the whole text; with no room
// left even for a thread, the windows are still drawn.
#include "app/MemoryReserve.h"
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
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <poll.h>
#include <pthread.h>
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

/// Whether a thread can be made now; one that is made ends at once.
bool ThreadCanBeMade() {
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

/// How the child leaves no room for a thread.
enum class TNoThread {
    /// The address space capped a MB above what the program uses without its reserve: too little for a thread's
    /// stack, or for anything much.
    NoRoomBeyondAMegabyte,
    /// Capped at what the program uses, the reserve's room for the dialogs, and every new thread's stack made larger
    /// than that room.
    RoomForTheDialogsButNotForAThread,
};

TNoThread NoThread = TNoThread::NoRoomBeyondAMegabyte;

/// What the child does once the main form's first frame is drawn and the program has done what follows it: the cap
/// that leaves no room for a thread, even with the reserve given up, then large fills of the raster engine, which
/// hands their parts to a pool of threads and waits for them, a repaint of the window and, where there is room for
/// them, the file dialogs. It ends with 0 when all was drawn, 6 when the cap left room for a thread after all.
void DrawWithNoRoomForAThread() {
    // Drawn into before the cap, as a window's backing store is.
    QImage image(1600, 1600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    const bool dialogs = NoThread == TNoThread::RoomForTheDialogsButNotForAThread;
    struct rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = StatusBytes("VmSize") - (dialogs ? 0 : EmergencyReserveSize - (rlim_t(1) << 20));
    if (dialogs) {
        pthread_attr_t larger;
        pthread_attr_init(&larger);
        pthread_attr_setstacksize(&larger, EmergencyReserveSize * 8);
        pthread_setattr_default_np(&larger);
        pthread_attr_destroy(&larger);
    }
    setrlimit(RLIMIT_AS, &limit);
    if (ThreadCanBeMade())
        _exit(6);
    for (int round = 0; round < 20; ++round) {
        // A colour seen through: each line of the rectangle is blended, in parts across the pool's threads.
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 255, 0, 10 + round));
    }
    WindowOf(*MainForm).repaint();
    if (dialogs) {
        // Save copy's dialog froze the program where a thread could not be made; Open copy's is drawn alike.
        CloseModalWindowsAsTheyCome();
        MainForm->N4Click(nullptr);
        MainForm->N1Click(nullptr);
    }
    std::fprintf(stderr, "drawn with %s\n", ThreadCanBeMade() ? "room for a thread" : "no room for a thread");
    std::fflush(stderr);
    _exit(0);
}

void RunWithNoRoomForAThread(TApplication& application) {
    application.CreateForm(MainForm);
    // The window's icon comes once its first frame is drawn, in the same turn of the loop as the rest of what
    // follows that frame.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        if (QApplication::windowIcon().isNull())
            return;
        timer->stop();
        DrawWithNoRoomForAThread();
    });
    timer->start(20);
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

TEST(OutOfMemoryTest, WithNoRoomLeftForAThreadTheWindowsAreStillDrawn) {
    if (UnderAddressSanitizer)
        GTEST_SKIP() << "under AddressSanitizer an exhausted memory aborts the process";
    for (const auto& [noThread, name] :
         {std::pair(TNoThread::NoRoomBeyondAMegabyte, "no room beyond a MB"),
          std::pair(TNoThread::RoomForTheDialogsButNotForAThread, "room for the dialogs but not for a thread")}) {
        SCOPED_TRACE(name);
        TTempDir dir;
        const std::string folder = dir.File("drive/Windows/System32/drivers/etc");
        std::filesystem::create_directories(folder);
        { std::ofstream(folder + "/hosts", std::ios::binary) << "127.0.0.1 localhost\r\n"; }
        NoThread = noThread;
        pid_t child = fork();
        if (child == 0) {
            // A child that hangs ends, and the test fails on its signal.
            alarm(120);
            qputenv("QT_QPA_PLATFORM", "offscreen");
            TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + dir.File("drive")})};
            RunProgram(RunWithNoRoomForAThread);
            _exit(3);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!WIFEXITED(status)) {
            ADD_FAILURE() << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 0) << "6: the cap left room for a thread";
    }
}
