// Times what a user waits for: loading blocklists, saving them, starting the program and typing into a large
// text, each against a baseline or floor measured in the same run, alternating, as medians of runs.
#include "app/Run.h"
#include "bench/Measure.h"
#include "document/TextFiles.h"
#include "platform/Environment.h"
#include "platform/Signals.h"
#include "platform/widgets/qt/Memo.h"
#include "ui/Main.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Runs = 5;

void UseOffscreenUnlessGiven() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

/// Creates the main window over a drive without a hosts file, so that the editor starts empty.
void CreateWindow(const std::string& folder) {
    TScopedEnvironment environment{TEnvironment({"SystemDrive=" + folder + "/no drive"})};
    MainForm = new TMainForm(nullptr);
}

// --- Load -------------------------------------------------------------------------------------------------------

double TimeLoad(const std::string& folder, const std::string& path) {
    // Each load goes into a new window, as at start-up: an editor that held the text before has its pages.
    delete MainForm;
    CreateWindow(folder);
    auto start = TClock::now();
    if (!LoadFileToMemo(path))
        std::fprintf(stderr, "load failed: %s\n", path.c_str());
    return MillisecondsSince(start);
}

double TimeLoadBaseline(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QPlainTextEdit edit;
    auto start = TClock::now();
    edit.setPlainText(text);
    return MillisecondsSince(start);
}

/// The peak resident size in MB of a fresh process that starts, creates the window and loads the file.
double PeakMegabytes(const char* self, const std::string& folder, const std::string& path) {
    pid_t child = fork();
    if (child == 0) {
        execl(self, self, "--load-only", folder.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int RunLoadOnly(int argc, char** argv) {
    UseOffscreenUnlessGiven();
    QApplication qt(argc, argv);
    CreateWindow(argv[2]);
    bool loaded = LoadFileToMemo(argv[3]);
    delete MainForm;
    return loaded ? 0 : 1;
}

// --- Save -------------------------------------------------------------------------------------------------------

double TimeSave(const std::string& path) {
    auto start = TClock::now();
    if (!SaveMemoToFile(path))
        std::fprintf(stderr, "save failed: %s\n", path.c_str());
    return MillisecondsSince(start);
}

/// What any durable save must at least do: the bytes to a new file with one write and one flush to the disk.
double TimeSaveFloor(const std::string& path, const String& bytes) {
    std::filesystem::remove(path);
    auto start = TClock::now();
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file < 0 || write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        fdatasync(file) != 0)
        std::fprintf(stderr, "floor write failed: %s\n", path.c_str());
    close(file);
    return MillisecondsSince(start);
}

// --- Start ------------------------------------------------------------------------------------------------------

/// The pipe on which a child tells that its first window is painted.
int PaintedPipe = -1;

/// Tells the parent once the first paint of a window is done, then ends the child: its event loop's work is over.
class TFirstPaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FSeen && watched->isWidgetType()) {
            FSeen = true;
            // The rest of the window paints in the same pass; the timer runs after it.
            QTimer::singleShot(0, [] {
                const char done = 1;
                (void)!write(PaintedPipe, &done, 1);
                _exit(0);
            });
        }
        return false;
    }

private:
    bool FSeen = false;
};

void WatchFirstPaint() { QCoreApplication::instance()->installEventFilter(new TFirstPaintWatch); }

int RunStartChild(const std::string& kind, int pipe) {
    PaintedPipe = pipe;
    qAddPreRoutine(WatchFirstPaint);
    if (kind == "plomrik") {
        SetUpProcessSignals();
        return RunProgram();
    }
    int argc = 1;
    char name[] = "plomrik-bench";
    char* argv[] = {name, nullptr};
    QApplication qt(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Plomrik")));
    window.resize(570, 459);
    window.show();
    return qt.exec();
}

/// The time from fork to the first painted window of a child that starts as kind says.
double TimeStart(const char* self, const std::string& kind, const std::string& drive) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return 0;
    auto start = TClock::now();
    pid_t child = fork();
    if (child == 0) {
        setenv("SystemDrive", drive.c_str(), 1);
        const std::string fd = std::to_string(dup(pipe[1]));
        execl(self, self, "--start", kind.c_str(), fd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe[1]);
    char done = 0;
    const bool painted = read(pipe[0], &done, 1) == 1;
    const double elapsed = MillisecondsSince(start);
    close(pipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!painted)
        std::fprintf(stderr, "%s did not paint a window\n", kind.c_str());
    return elapsed;
}

// --- Typing -----------------------------------------------------------------------------------------------------

/// The time of one printable key through the editor's key events, with the repaint that it causes.
double TimeKeys(TMemoPeer& memo, int keys) {
    auto start = TClock::now();
    for (int key = 0; key < keys; ++key) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&memo, &press);
        QApplication::sendEvent(&memo, &release);
        memo.viewport()->repaint();
    }
    return MillisecondsSince(start) / keys;
}

struct TSize {
    int Lines;
    std::string Path;
    std::uintmax_t Bytes;
};

/// The peak of each size, measured while this process is still small: a child counts what it had before exec.
std::vector<double> MeasurePeaks(const char* self, const std::string& folder, const std::vector<TSize>& sizes) {
    std::vector<double> peaks;
    for (const TSize& size : sizes) {
        std::vector<double> runs;
        for (int run = 0; run < 3; ++run)
            runs.push_back(PeakMegabytes(self, folder, size.Path));
        peaks.push_back(Median(runs));
    }
    return peaks;
}

void MeasureLoads(const std::string& folder, const std::vector<TSize>& sizes, const std::vector<double>& peaks) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const TSize& size = sizes[i];
        double plomrik = 0, baseline = 0;
        if (size.Lines >= 3000000) {
            // The baseline takes many seconds and gigabytes here: once is enough to show the ratio.
            std::vector<double> loads;
            for (int run = 0; run < Runs; ++run)
                loads.push_back(TimeLoad(folder, size.Path));
            plomrik = Median(loads);
            baseline = TimeLoadBaseline(size.Path);
        } else {
            std::tie(plomrik, baseline) = AlternatingMedians(
                Runs, [&] { return TimeLoad(folder, size.Path); }, [&] { return TimeLoadBaseline(size.Path); });
        }
        std::printf("load %d lines: plomrik %.0f ms, baseline %.0f ms, ratio %.1f, peak MB %.0f (file %.1f MB)\n",
                    size.Lines, plomrik, baseline, baseline / plomrik, peaks[i],
                    static_cast<double>(size.Bytes) / 1048576.0);
        std::fflush(stdout);
    }
}

void MeasureSaves(const std::string& folder, const std::vector<TSize>& sizes) {
    for (const TSize& size : sizes) {
        if (size.Lines < 1000000)
            continue;
        delete MainForm;
        CreateWindow(folder);
        LoadFileToMemo(size.Path);
        const String bytes = MainForm->HostsMemo->Text();
        const std::string target = size.Path + ".saved", floorTarget = size.Path + ".floor";
        // The save goes over an existing file of the same kind, as a save over the hosts file does.
        TimeSave(target);
        const auto [save, floor] = AlternatingMedians(
            Runs, [&] { return TimeSave(target); }, [&] { return TimeSaveFloor(floorTarget, bytes); });
        std::printf("save %d lines: plomrik %.0f ms, floor %.0f ms, ratio %.2f\n", size.Lines, save, floor,
                    save / floor);
        std::fflush(stdout);
        std::filesystem::remove(target);
        std::filesystem::remove(floorTarget);
    }
}

void MeasureStart(const char* self, const std::string& folder) {
    // An empty hosts file on the children's system drive.
    const std::string drive = folder + "/drive";
    std::filesystem::create_directories(drive + "/Windows/System32/drivers/etc");
    std::ofstream(drive + "/Windows/System32/drivers/etc/hosts").close();
    const auto [start, bare] = AlternatingMedians(
        Runs, [&] { return TimeStart(self, "plomrik", drive); }, [&] { return TimeStart(self, "bare", drive); });
    std::printf("start: plomrik %.0f ms, bare %.0f ms, ratio %.2f\n", start, bare, start / bare);
    std::fflush(stdout);
}

void MeasureTyping(const std::string& folder, const TSize& size) {
    delete MainForm;
    CreateWindow(folder);
    MainForm->Show();
    TMemoPeer& memo = MainForm->HostsMemo->Peer();
    LoadFileToMemo(size.Path);
    memo.setFocus();
    QApplication::processEvents();
    std::vector<double> atStart, atEnd;
    for (int run = 0; run < Runs; ++run) {
        memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
        atStart.push_back(TimeKeys(memo, 20));
        memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        atEnd.push_back(TimeKeys(memo, 20));
    }
    std::printf("type %d lines: start %.2f ms, end %.2f ms per key\n", size.Lines, Median(atStart), Median(atEnd));
    std::fflush(stdout);
}

// --- Typing with accessibility ----------------------------------------------------------------------------------

/// What a screen reader asks at each caret move: the line that the caret is on.
void ReadCaretLine(QAccessibleEvent* event) {
    if (event->type() != QAccessible::TextCaretMoved || !event->accessibleInterface())
        return;
    if (QAccessibleTextInterface* text = event->accessibleInterface()->textInterface()) {
        int start = 0, end = 0;
        (void)text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
    }
}

/// Makes Qt's accessibility active, as a screen reader's arrival does, through the platform's side: Qt's public
/// interface only follows activation.
bool SetAccessibilityActive(bool active) {
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility* accessibility = integration ? integration->accessibility() : nullptr;
    if (!accessibility)
        return false;
    QAccessible::installUpdateHandler(active ? ReadCaretLine : nullptr);
    accessibility->setActive(active);
    return QAccessible::isActive() == active;
}

/// The type line again with an assistive technology active that reads the caret's line at every move: the first key
/// after the load and the median of the next 19, each timed alone, at the end of the text, then the start and end
/// figures as the type line has them. The events that wait for the event loop count in each key's time.
void MeasureTypingWithAccessibility(const std::string& folder, const TSize& size) {
    if (!SetAccessibilityActive(true)) {
        std::fprintf(stderr, "accessibility could not be made active\n");
        return;
    }
    delete MainForm;
    CreateWindow(folder);
    MainForm->Show();
    TMemoPeer& memo = MainForm->HostsMemo->Peer();
    LoadFileToMemo(size.Path);
    memo.setFocus();
    QApplication::processEvents();
    memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    const auto keys = [&](int count) {
        auto start = TClock::now();
        TimeKeys(memo, count);
        QApplication::processEvents();
        return MillisecondsSince(start) / count;
    };
    const double first = keys(1);
    std::vector<double> next;
    for (int key = 0; key < 19; ++key)
        next.push_back(keys(1));
    std::vector<double> atStart, atEnd;
    for (int run = 0; run < Runs; ++run) {
        memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
        atStart.push_back(keys(20));
        memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        atEnd.push_back(keys(20));
    }
    std::printf("type %d lines with accessibility: first %.2f ms, next %.2f ms, start %.2f ms, end %.2f ms per key\n",
                size.Lines, first, Median(next), Median(atStart), Median(atEnd));
    std::fflush(stdout);
    delete MainForm;
    MainForm = nullptr;
    SetAccessibilityActive(false);
    CreateWindow(folder);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--load-only")
        return RunLoadOnly(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--start") {
        UseOffscreenUnlessGiven();
        return RunStartChild(argv[2], std::atoi(argv[3]));
    }
    // With names of sections (load, save, start, type), only those run.
    const std::vector<std::string> only(argv + 1, argv + argc);
    auto wanted = [&](const char* section) { return only.empty() || std::count(only.begin(), only.end(), section); };
    const std::string folder = std::filesystem::temp_directory_path() / ("plomrik-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<TSize> sizes;
    for (int lines : {100000, 1000000, 3000000}) {
        const std::string path = folder + "/hosts-" + std::to_string(lines);
        sizes.push_back({lines, path, WriteBlocklist(path, lines)});
    }
    // The children come first, while this process has no Qt of its own.
    const std::vector<double> peaks = wanted("load") ? MeasurePeaks(argv[0], folder, sizes) : std::vector<double>{};
    if (wanted("start"))
        MeasureStart(argv[0], folder);
    UseOffscreenUnlessGiven();
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    CreateWindow(folder);
    if (wanted("load"))
        MeasureLoads(folder, sizes, peaks);
    if (wanted("save"))
        MeasureSaves(folder, sizes);
    if (wanted("type"))
        MeasureTyping(folder, sizes[1]);
    if (wanted("type"))
        MeasureTypingWithAccessibility(folder, sizes[1]);
    delete MainForm;
    std::filesystem::remove_all(folder);
    return 0;
}
