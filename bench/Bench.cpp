// Times what a user waits for: loading blocklists, saving them, starting the program and typing into a large
// text, each against a baseline or floor measured in the same run, alternating, as medians of runs.
#include "app/Run.h"
#include "bench/FirstFrame.h"
#include "bench/Measure.h"
#include "document/TextFiles.h"
#include "platform/Environment.h"
#include "platform/Memory.h"
#include "platform/Signals.h"
#include "platform/widgets/qt/Memo.h"
#include "ui/Main.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <Qsci/qsciscintillabase.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <xcb/xcb.h>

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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Runs = 5;
/// The loads and the saves swing by a quarter from run to run on a shared machine, most of it in the cost of memory
/// touched for the first time: more runs of each, so that their medians and ratios hold still.
constexpr int LoadRuns = 9;
constexpr int SaveRuns = 9;

void UseOffscreenUnlessGiven() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

/// Creates the main window over a drive without a hosts file, so that the editor starts empty.
void CreateWindow(const std::string& folder) {
    TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + folder + "/no drive"})};
    MainForm = new TMainForm(nullptr);
}

// --- Load -------------------------------------------------------------------------------------------------------

/// What a child process measured, and the peak resident size it reached.
struct TChildRun {
    double Milliseconds = 0;
    double PeakMegabytes = 0;
};

/// Runs program with arguments in a fresh process that writes its figure on the pipe given as its last argument.
TChildRun RunMeasuringChild(const std::string& program, std::vector<std::string> arguments) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        arguments.push_back(std::to_string(dup(pipe[1])));
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipe[1]);
    TChildRun run;
    if (read(pipe[0], &run.Milliseconds, sizeof run.Milliseconds) != sizeof run.Milliseconds)
        std::fprintf(stderr, "%s %s gave no figure\n", program.c_str(), arguments.front().c_str());
    close(pipe[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    run.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

void ReportToParent(int pipe, double milliseconds) { (void)!write(pipe, &milliseconds, sizeof milliseconds); }

/// The program's load, in a process of its own as at start-up: the window is made, then the file loaded into it.
double TimeLoad(const std::string& folder, const std::string& path) {
    CreateWindow(folder);
    auto start = TClock::now();
    if (!LoadFileToMemo(path))
        std::fprintf(stderr, "load failed: %s\n", path.c_str());
    const double elapsed = MillisecondsSince(start);
    delete MainForm;
    return elapsed;
}

/// The floor of a load: the file read from the page cache in pieces, each appended to a bare Scintilla document
/// made at its full size, in the same huge-page heap as the program's. That is the cost of the editor's own line
/// index, with nothing of the program around it.
double TimeLoadFloor(const std::string& path) {
    constexpr std::size_t Piece = std::size_t(1) << 20;
    QsciScintillaBase editor;
    // Nothing listens to its changes, whose notices would count characters from the start for each piece.
    editor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
    TByteBuffer piece(Piece);
    auto start = TClock::now();
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    fstat(file, &info);
    auto* document = reinterpret_cast<void*>(
        editor.SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, static_cast<unsigned long>(info.st_size + 1),
                             static_cast<long>(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE)));
    editor.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
    editor.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    for (ssize_t got = 0; (got = read(file, piece.Data(), Piece)) > 0;)
        editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<uintptr_t>(got), piece.Data());
    close(file);
    return MillisecondsSince(start);
}

/// The baseline: Qt's plain text editor given the same file's text.
double TimeLoadBaseline(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QPlainTextEdit edit;
    auto start = TClock::now();
    edit.setPlainText(text);
    return MillisecondsSince(start);
}

/// A child of the load section: "--load KIND FOLDER PATH PIPE", KIND one of plomrik, floor, baseline.
int RunLoadChild(int argc, char** argv) {
    const std::string kind = argv[2], folder = argv[3], path = argv[4];
    UseOffscreenUnlessGiven();
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    const double elapsed = kind == "plomrik" ? TimeLoad(folder, path)
                           : kind == "floor" ? TimeLoadFloor(path)
                                             : TimeLoadBaseline(path);
    ReportToParent(std::atoi(argv[argc - 1]), elapsed);
    // Taking down a text of millions of lines can cost as long as making it, and no figure waits on it.
    _exit(0);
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

/// Where the benchmark keeps the C library's tunables it was given, across its own start anew in the program's heap.
constexpr char GivenTunables[] = "PLOMRIK_BENCH_GIVEN_TUNABLES";

int RunStartChild(char** argv, int pipe) {
    // As the program's own start does.
    RunWithHeapForHostsFile(argv);
    ReportFirstFrame(pipe);
    SetUpProcessSignals();
    return RunProgram();
}

/// The time from fork to the first frame of a child on the screen; program is run with the pipe's number.
double TimeStart(const std::vector<std::string>& command, const std::string& drive) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return 0;
    auto start = TClock::now();
    pid_t child = fork();
    if (child == 0) {
        setenv("SystemDrive", drive.c_str(), 1);
        // The child starts with the environment this benchmark was given, so that it makes the start that the
        // program makes.
        const char* given = std::getenv(GivenTunables);
        if (given && *given)
            setenv("GLIBC_TUNABLES", given, 1);
        else
            unsetenv("GLIBC_TUNABLES");
        std::vector<std::string> arguments = command;
        arguments.push_back(std::to_string(dup(pipe[1])));
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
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
        std::fprintf(stderr, "%s did not paint a window\n", command.front().c_str());
    return elapsed;
}

// --- Typing -----------------------------------------------------------------------------------------------------

/// The time of one printable key through the editor's key events, with the repaint that it causes.
double TimeKeys(TMemoEditor& memo, int keys) {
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

void MeasureLoads(const std::string& self, const std::string& folder, const std::vector<TSize>& sizes) {
    // Each load in a fresh process, the sizes in turn in an order that rotates from run to run, so that neither
    // the order nor what an earlier load left behind falls on one size alone.
    const std::size_t count = sizes.size();
    std::vector<std::vector<double>> plomrik(count), floor(count), baseline(count), peak(count);
    for (int run = 0; run < LoadRuns; ++run) {
        for (std::size_t turn = 0; turn < count; ++turn) {
            const std::size_t i = (turn + static_cast<std::size_t>(run)) % count;
            const TChildRun load = RunMeasuringChild(self, {"--load", "plomrik", folder, sizes[i].Path});
            plomrik[i].push_back(load.Milliseconds);
            peak[i].push_back(load.PeakMegabytes);
            floor[i].push_back(RunMeasuringChild(self, {"--load", "floor", folder, sizes[i].Path}).Milliseconds);
            // Qt's plain text editor takes seconds and gigabytes at these sizes: the smallest one in three runs, and
            // each other one once, is enough for its ratio.
            if (run == 0 || (i == 0 && run < 3))
                baseline[i].push_back(
                    RunMeasuringChild(self, {"--load", "baseline", folder, sizes[i].Path}).Milliseconds);
        }
    }
    std::vector<double> perLine(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double ms = Median(plomrik[i]), floorMs = Median(floor[i]), baselineMs = Median(baseline[i]);
        perLine[i] = ms / sizes[i].Lines;
        std::printf("load %d lines: plomrik %.0f ms, floor %.0f ms, ratio-to-floor %.2f, baseline %.0f ms, ratio "
                    "%.1f, peak MB %.0f (file %.1f MB)\n",
                    sizes[i].Lines, ms, floorMs, ms / floorMs, baselineMs, baselineMs / ms, Median(peak[i]),
                    static_cast<double>(sizes[i].Bytes) / 1048576.0);
    }
    std::printf("load per line: %d lines %.0f ns, %d lines %.0f ns, ratio %.2f\n", sizes.back().Lines,
                perLine.back() * 1e6, sizes.front().Lines, perLine.front() * 1e6, perLine.back() / perLine.front());
    std::fflush(stdout);
}

/// Makes bytes the file's content, on the disk, as an earlier save left it.
void PutOnDisk(const std::string& path, const String& bytes) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0 || pwrite(file, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        ftruncate(file, static_cast<off_t>(bytes.size())) != 0 || fdatasync(file) != 0)
        std::fprintf(stderr, "could not prepare %s\n", path.c_str());
    close(file);
}

/// The text as it was before an edit: without the first character of the line in the middle, as before a line was
/// commented out, so that everything after it moves by a byte; or with the first character of every line changed.
String Edited(String text, bool everyLine) {
    if (!everyLine)
        return text.erase(text.find('\n', text.size() / 2) + 1, 1);
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        text[at] = text[at] == '0' ? '1' : '0';
        if (text.find('\n', at) == String::npos)
            break;
    }
    return text;
}

void MeasureSaves(const std::string& folder, const std::vector<TSize>& sizes) {
    for (const TSize& size : sizes) {
        if (size.Lines != 1000000 && size.Lines != 3000000)
            continue;
        delete MainForm;
        CreateWindow(folder);
        LoadFileToMemo(size.Path);
        const String bytes = MainForm->HostsMemo->Text();
        const std::string target = size.Path + ".saved", floorTarget = size.Path + ".floor";
        // The save goes over the file as the user's last save left it, on the disk, with the text then: a byte
        // shorter in the line in the middle, as after commenting a line out, or changed in every line, so that
        // every byte is written anew.
        for (const bool everyLine : {false, true}) {
            const String before = Edited(bytes, everyLine);
            const auto [save, floor] = AlternatingMedians(
                SaveRuns,
                [&] {
                    PutOnDisk(target, before);
                    return TimeSave(target);
                },
                [&] { return TimeSaveFloor(floorTarget, bytes); });
            std::printf("save %d lines%s: plomrik %.0f ms, floor %.0f ms, ratio %.2f\n", size.Lines,
                        everyLine ? ", every line changed" : "", save, floor, save / floor);
            std::fflush(stdout);
        }
        std::filesystem::remove(target);
        std::filesystem::remove(floorTarget);
    }
}

constexpr int StartRuns = 31;

void MeasureStart(const std::string& self, const std::string& bare, const std::string& folder) {
    // An empty hosts file on the children's system drive.
    const std::string drive = folder + "/drive";
    std::filesystem::create_directories(drive + "/Windows/System32/drivers/etc");
    std::ofstream(drive + "/Windows/System32/drivers/etc/hosts").close();
    // On an X server where there is one: its frame is what the user sees. Without one, both sides on the offscreen
    // platform, to the first paint.
    const bool chosen = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (chosen)
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    // An X server resets itself when its last client leaves, and the next one to connect waits for the reset (tens
    // of ms, with the keyboard map compiled anew). On a desktop other clients stay connected: so does this one.
    xcb_connection_t* held = qgetenv("QT_QPA_PLATFORM") == "xcb" ? xcb_connect(nullptr, nullptr) : nullptr;
    const auto [start, bareStart] = AlternatingMedians(
        StartRuns,
        [&] {
            return TimeStart({self, "--start"}, drive);
        },
        [&] { return TimeStart({bare}, drive); });
    if (held)
        xcb_disconnect(held);
    if (chosen)
        qunsetenv("QT_QPA_PLATFORM");
    std::printf("start: plomrik %.0f ms, bare %.0f ms, ratio %.2f\n", start, bareStart, start / bareStart);
    std::fflush(stdout);
}

/// Types into a window that holds the file's text, set up as the caller has it (with or without an assistive
/// technology, say): the first key after the load apart from the median of the 19 after it, then the median per
/// key of runs of 20 at the start and at the end of the text. Prints "type LABEL: ..." with label as given.
void MeasureTyping(const std::string& label, const std::string& folder, const std::string& path) {
    delete MainForm;
    CreateWindow(folder);
    MainForm->Show();
    TMemoEditor& memo = EditorOf(*MainForm->HostsMemo);
    LoadFileToMemo(path);
    memo.setFocus();
    memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QApplication::processEvents();
    // What waits for the event loop after the keys, such as the events of an assistive technology, counts too.
    const auto keys = [&](int count) {
        const auto start = TClock::now();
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
    std::printf("type %s: first %.2f ms, next %.2f ms, start %.2f ms, end %.2f ms per key\n", label.c_str(), first,
                Median(next), Median(atStart), Median(atEnd));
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

/// The type line again with an assistive technology active that reads the caret's line at every move.
void MeasureTypingWithAccessibility(const std::string& folder, const TSize& size) {
    if (!SetAccessibilityActive(true)) {
        std::fprintf(stderr, "accessibility could not be made active\n");
        return;
    }
    MeasureTyping(std::to_string(size.Lines) + " lines with accessibility", folder, size.Path);
    delete MainForm;
    MainForm = nullptr;
    SetAccessibilityActive(false);
    CreateWindow(folder);
}

} // namespace

int main(int argc, char** argv) {
    // Everything runs in the heap that the program runs in; a start child makes the program's own start.
    if (!std::getenv(GivenTunables)) {
        const char* given = std::getenv("GLIBC_TUNABLES");
        setenv(GivenTunables, given ? given : "", 1);
        RunWithHugePageHeap(argv);
    }
    if (argc == 6 && std::string(argv[1]) == "--load")
        return RunLoadChild(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--start") {
        UseOffscreenUnlessGiven();
        return RunStartChild(argv, std::atoi(argv[2]));
    }
    // With names of sections (load, save, start, type), only those run.
    const std::vector<std::string> only(argv + 1, argv + argc);
    auto wanted = [&](const char* section) { return only.empty() || std::count(only.begin(), only.end(), section); };
    const std::string self = std::filesystem::canonical("/proc/self/exe");
    const std::string bare = std::filesystem::path(self).parent_path() / "plomrik-bench-bare";
    const std::string folder = std::filesystem::temp_directory_path() / ("plomrik-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<TSize> sizes;
    for (int lines : {1000000, 2000000, 3000000, 4000000}) {
        const std::string path = folder + "/hosts-" + std::to_string(lines);
        sizes.push_back({lines, path, WriteBlocklist(path, lines)});
    }
    // The children come first, while this process has no Qt of its own.
    if (wanted("start"))
        MeasureStart(self, bare, folder);
    if (wanted("load"))
        MeasureLoads(self, folder, sizes);
    UseOffscreenUnlessGiven();
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    CreateWindow(folder);
    if (wanted("save"))
        MeasureSaves(folder, sizes);
    if (wanted("type"))
        MeasureTyping(std::to_string(sizes[0].Lines) + " lines", folder, sizes[0].Path);
    if (wanted("type"))
        MeasureTypingWithAccessibility(folder, sizes[0]);
    delete MainForm;
    std::filesystem::remove_all(folder);
    return 0;
}
