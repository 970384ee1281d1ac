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

#include <QAbstractScrollArea>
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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Runs = 5;
/// The loads and the saves swing by a quarter from run to run on a shared machine, most of it in the cost of memory
/// touched for the first time: more runs of each, so that their medians and ratios hold still. Each save is a fresh
/// process that loads its text first, and seven of them keep the whole run under four minutes.
constexpr int LoadRuns = 9;
constexpr int SaveRuns = 7;

/// Qt's offscreen platform warns at every window shown that it keeps no size hints, which tells nothing here.
void DropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.contains(QLatin1String("propagateSizeHints")))
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void UseOffscreenUnlessGiven() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropSizeHintWarnings);
}

/// Creates the main window over a drive without a hosts file, so that the editor starts empty.
void CreateWindow(const std::string& folder) {
    TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + folder + "/no drive"})};
    MainForm = new TMainForm(nullptr);
}

// --- Accessibility ----------------------------------------------------------------------------------------------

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

// --- Children ---------------------------------------------------------------------------------------------------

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
        std::fprintf(stderr, "%s %s %s gave no figure\n", program.c_str(), arguments[0].c_str(), arguments[1].c_str());
    close(pipe[0]);
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    run.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

void ReportToParent(int pipe, double milliseconds) { (void)!write(pipe, &milliseconds, sizeof milliseconds); }

// --- Load -------------------------------------------------------------------------------------------------------

/// Until the text is on the screen: the editor's view painted, and what the load left for the event loop, such as
/// the events of an assistive technology, handled.
void PaintAndHandleEvents(QAbstractScrollArea& editor) {
    editor.viewport()->repaint();
    QApplication::processEvents();
}

/// The program's load, in a process of its own as at start-up: the window is up, then the file is loaded into it,
/// until its first screen of text is painted.
double TimeLoad(const std::string& folder, const std::string& path) {
    CreateWindow(folder);
    MainForm->Show();
    QApplication::processEvents();
    TMemoEditor& memo = EditorOf(*MainForm->HostsMemo);
    auto start = TClock::now();
    if (!LoadFileToMemo(path))
        std::fprintf(stderr, "load failed: %s\n", path.c_str());
    PaintAndHandleEvents(memo);
    return MillisecondsSince(start);
}

/// The floor of a load: the file read from the page cache in pieces, each appended to a bare Scintilla document
/// made at its full size, in the same heap as the program's, until its first screen is painted. That is the cost of
/// the editor's own line index, with nothing of the program around it.
double TimeLoadFloor(const std::string& path) {
    constexpr std::size_t Piece = std::size_t(1) << 20;
    QsciScintillaBase editor;
    // Nothing listens to its changes, whose notices would count characters from the start for each piece.
    editor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
    editor.resize(570, 400);
    editor.show();
    QApplication::processEvents();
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
    PaintAndHandleEvents(editor);
    return MillisecondsSince(start);
}

/// Fresh memory of size bytes, in huge pages where whole ones fit: address space until it is touched.
char* FreshHugeRoom(std::size_t size) {
    void* room = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED)
        return nullptr;
    madvise(room, size, MADV_HUGEPAGE);
    return static_cast<char*>(room);
}

/// The physical limit of a load: the file read from the page cache into fresh memory in huge pages, and a 32-bit
/// index of its line starts built by memchr, also in fresh huge pages. No editor can show a text for less.
double TimeLoadLimit(const std::string& path) {
    auto start = TClock::now();
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    fstat(file, &info);
    const auto size = static_cast<std::size_t>(info.st_size);
    char* text = FreshHugeRoom(size + 1);
    // At most one line start a byte, and the address space beyond the lines found is never touched.
    auto* lines = reinterpret_cast<std::uint32_t*>(FreshHugeRoom((size + 2) * sizeof(std::uint32_t)));
    std::size_t have = 0;
    for (ssize_t got = 0; have < size && (got = read(file, text + have, size - have)) > 0;)
        have += static_cast<std::size_t>(got);
    close(file);
    std::size_t count = 0;
    lines[count++] = 0;
    const char* const end = text + have;
    for (const char* at = text; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr;)
        lines[count++] = static_cast<std::uint32_t>(++at - text);
    const double elapsed = MillisecondsSince(start);
    if (count < 2)
        std::fprintf(stderr, "limit found no lines in %s\n", path.c_str());
    return elapsed;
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

/// A child of the load section: "--load KIND FOLDER PATH PIPE", KIND one of plomrik, accessible (the program with
/// an assistive technology active), floor, limit and baseline.
int RunLoadChild(int argc, char** argv) {
    const std::string kind = argv[2], folder = argv[3], path = argv[4];
    if (kind == "limit") {
        ReportToParent(std::atoi(argv[argc - 1]), TimeLoadLimit(path));
        _exit(0);
    }
    UseOffscreenUnlessGiven();
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    if (kind == "accessible" && !SetAccessibilityActive(true)) {
        std::fprintf(stderr, "accessibility could not be made active\n");
        _exit(1);
    }
    const double elapsed = kind == "plomrik" || kind == "accessible" ? TimeLoad(folder, path)
                           : kind == "floor"                         ? TimeLoadFloor(path)
                                                                     : TimeLoadBaseline(path);
    ReportToParent(std::atoi(argv[argc - 1]), elapsed);
    // Taking down a text of millions of lines can cost as long as making it, and no figure waits on it.
    _exit(0);
}

// --- Save -------------------------------------------------------------------------------------------------------

/// What any durable save over an old file must at least do: read the old file, from the page cache into fresh
/// memory, to know what is on the disk, and write the text to a new file with one write and one flush to the disk.
double TimeSaveFloor(const std::string& old, const std::string& path, std::string_view bytes) {
    std::filesystem::remove(path);
    auto start = TClock::now();
    int in = open(old.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    fstat(in, &info);
    std::vector<char> before(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    for (ssize_t got = 0; have < before.size() && (got = read(in, before.data() + have, before.size() - have)) > 0;)
        have += static_cast<std::size_t>(got);
    close(in);
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (have != before.size() || file < 0 ||
        write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fdatasync(file) != 0)
        std::fprintf(stderr, "floor save failed: %s\n", path.c_str());
    close(file);
    return MillisecondsSince(start);
}

/// A child of the save section: "--save KIND FOLDER PATH TARGET PIPE". The file at path is loaded as at start-up,
/// then timed: the user's one save of it over target (KIND plomrik), or the floor's (KIND floor).
int RunSaveChild(int argc, char** argv) {
    const std::string kind = argv[2], folder = argv[3], path = argv[4], target = argv[5];
    UseOffscreenUnlessGiven();
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    CreateWindow(folder);
    if (!LoadFileToMemo(path))
        std::fprintf(stderr, "load failed: %s\n", path.c_str());
    double elapsed = 0;
    if (kind == "plomrik") {
        auto start = TClock::now();
        if (!SaveMemoToFile(target))
            std::fprintf(stderr, "save failed: %s\n", target.c_str());
        elapsed = MillisecondsSince(start);
    } else {
        String storage;
        elapsed = TimeSaveFloor(target, target + ".floor", MainForm->HostsMemo->TextBytes(storage));
        std::filesystem::remove(target + ".floor");
    }
    ReportToParent(std::atoi(argv[argc - 1]), elapsed);
    _exit(0);
}

// --- Start ------------------------------------------------------------------------------------------------------

int RunStartChild(int pipe) {
    // As the program's own start does.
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

/// The medians of each kind of load child over the sizes, run in turn.
struct TLoads {
    std::vector<std::vector<double>> Times, Peaks;
};

void MeasureLoads(const std::string& self, const std::string& folder, const std::vector<TSize>& sizes) {
    // Each load in a fresh process, the sizes in turn in an order that rotates from run to run, so that neither
    // the order nor what an earlier load left behind falls on one size alone.
    const std::size_t count = sizes.size();
    const std::vector<std::string> kinds{"plomrik", "accessible", "floor", "limit"};
    std::vector<TLoads> loads(kinds.size(),
                              TLoads{std::vector<std::vector<double>>(count), std::vector<std::vector<double>>(count)});
    std::vector<std::vector<double>> baseline(count);
    for (int run = 0; run < LoadRuns; ++run) {
        for (std::size_t turn = 0; turn < count; ++turn) {
            const std::size_t i = (turn + static_cast<std::size_t>(run)) % count;
            for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
                const TChildRun load = RunMeasuringChild(self, {"--load", kinds[kind], folder, sizes[i].Path});
                loads[kind].Times[i].push_back(load.Milliseconds);
                loads[kind].Peaks[i].push_back(load.PeakMegabytes);
            }
            // Qt's plain text editor takes seconds and gigabytes at these sizes: up to a million lines alone, and
            // once a size, except three times at a million, is enough for its ratio.
            if (sizes[i].Lines <= 1000000 && (run == 0 || (sizes[i].Lines == 1000000 && run < 3)))
                baseline[i].push_back(
                    RunMeasuringChild(self, {"--load", "baseline", folder, sizes[i].Path}).Milliseconds);
        }
    }
    const auto median = [&](std::size_t kind, std::size_t i) { return Median(loads[kind].Times[i]); };
    std::vector<double> perLine(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double ms = median(0, i), floorMs = median(2, i);
        perLine[i] = ms / sizes[i].Lines;
        std::printf("load %d lines: plomrik %.0f ms, floor %.0f ms, ratio-to-floor %.2f", sizes[i].Lines, ms, floorMs,
                    ms / floorMs);
        if (!baseline[i].empty())
            std::printf(", baseline %.0f ms, ratio %.1f", Median(baseline[i]), Median(baseline[i]) / ms);
        std::printf(", peak MB %.0f (file %.1f MB, ratio %.2f)\n", Median(loads[0].Peaks[i]),
                    static_cast<double>(sizes[i].Bytes) / 1e6,
                    Median(loads[0].Peaks[i]) * 1048576.0 / static_cast<double>(sizes[i].Bytes));
    }
    for (std::size_t i = 0; i < count; ++i)
        std::printf("load %d lines with accessibility: plomrik %.0f ms, without %.0f ms, ratio %.2f, peak MB %.0f\n",
                    sizes[i].Lines, median(1, i), median(0, i), median(1, i) / median(0, i), Median(loads[1].Peaks[i]));
    const auto million = static_cast<std::size_t>(
        std::find_if(sizes.begin(), sizes.end(), [](const TSize& size) { return size.Lines == 1000000; }) -
        sizes.begin());
    std::printf("load per line: %d lines %.0f ns, %d lines %.0f ns, ratio %.2f\n", sizes.back().Lines,
                perLine.back() * 1e6, sizes[million].Lines, perLine[million] * 1e6, perLine.back() / perLine[million]);
    for (std::size_t i = 0; i < count; ++i)
        std::printf("limit %d lines: %.1f ms; floor %.1fx it, plomrik %.1fx\n", sizes[i].Lines, median(3, i),
                    median(2, i) / median(3, i), median(0, i) / median(3, i));
    std::fflush(stdout);
}

/// Makes bytes the file's content, on the disk, as an earlier save left it.
void PutOnDisk(const std::string& path, std::string_view bytes) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0 || pwrite(file, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        ftruncate(file, static_cast<off_t>(bytes.size())) != 0 || fdatasync(file) != 0)
        std::fprintf(stderr, "could not prepare %s\n", path.c_str());
    close(file);
}

/// The editor's text of the file at path: its LF line breaks as CR LF.
std::string EditorText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    for (std::string line; std::getline(in, line);)
        text += line + "\r\n";
    return text;
}

/// The text as it was before an edit: without the first character of the line in the middle, as before a line was
/// commented out, so that everything after it moves by a byte; or with the first character of every line changed.
std::string Edited(std::string text, bool everyLine) {
    if (!everyLine)
        return text.erase(text.find('\n', text.size() / 2) + 1, 1);
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        text[at] = text[at] == '0' ? '1' : '0';
        if (text.find('\n', at) == std::string::npos)
            break;
    }
    return text;
}

void MeasureSaves(const std::string& self, const std::string& folder, const std::vector<TSize>& sizes) {
    for (const TSize& size : sizes) {
        if (size.Lines != 1000000 && size.Lines != 3000000)
            continue;
        const std::string target = size.Path + ".saved";
        // A user saves once a session: each save is the first of a fresh process that has loaded the file, and goes
        // over the file as the user's last save left it on the disk, with the text then: a byte shorter in the line
        // in the middle, as after commenting a line out, or changed in every line, so that every byte is written
        // anew.
        for (const bool everyLine : {false, true}) {
            const std::string before = Edited(EditorText(size.Path), everyLine);
            const auto save = [&](const char* kind) {
                PutOnDisk(target, before);
                return RunMeasuringChild(self, {"--save", kind, folder, size.Path, target}).Milliseconds;
            };
            const auto [plomrik, floor] = AlternatingMedians(
                SaveRuns, [&] { return save("plomrik"); }, [&] { return save("floor"); });
            std::printf("save %d lines%s: plomrik %.0f ms, floor %.0f ms, ratio %.2f\n", size.Lines,
                        everyLine ? ", every line changed" : "", plomrik, floor, plomrik / floor);
            std::fflush(stdout);
        }
        std::filesystem::remove(target);
    }
}

constexpr int StartRuns = 31;

void MeasureStart(const std::string& self, const std::string& floorProgram, const std::string& folder) {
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
    const auto [start, floorStart] = AlternatingMedians(
        StartRuns,
        [&] {
            return TimeStart({self, "--start"}, drive);
        },
        [&] { return TimeStart({floorProgram}, drive); });
    if (held)
        xcb_disconnect(held);
    if (chosen)
        qunsetenv("QT_QPA_PLATFORM");
    std::printf("start: plomrik %.0f ms, floor %.0f ms, ratio %.2f\n", start, floorStart, start / floorStart);
    std::fflush(stdout);
}

/// Types into a window that holds the file's text, set up as the caller has it (with or without an assistive
/// technology, say): the first key after the load, its events handled first when handleLoad is true, else right
/// after it, apart from the median of the 19 after it, then the median per key of runs of 20 at the start and at
/// the end of the text. Prints "type LABEL: ..." with label as given.
void MeasureTyping(const std::string& label, const std::string& folder, const std::string& path, bool handleLoad) {
    delete MainForm;
    CreateWindow(folder);
    MainForm->Show();
    QApplication::processEvents();
    TMemoEditor& memo = EditorOf(*MainForm->HostsMemo);
    LoadFileToMemo(path);
    memo.setFocus();
    memo.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    // The window with the first screen of the text is painted before any key, as a user sees it; the events that the
    // load left for the event loop wait for the first key when handleLoad is false.
    memo.window()->repaint();
    if (handleLoad)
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

/// The type line again with an assistive technology active that reads the caret's line at every move, its first key
/// right after the load, before the events of the load, the assistive technology's among them, are handled.
void MeasureTypingWithAccessibility(const std::string& folder, const TSize& size) {
    if (!SetAccessibilityActive(true)) {
        std::fprintf(stderr, "accessibility could not be made active\n");
        return;
    }
    MeasureTyping(std::to_string(size.Lines) + " lines with accessibility", folder, size.Path, false);
    delete MainForm;
    MainForm = nullptr;
    SetAccessibilityActive(false);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == "--load")
        return RunLoadChild(argc, argv);
    if (argc == 7 && std::string(argv[1]) == "--save")
        return RunSaveChild(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--start") {
        UseOffscreenUnlessGiven();
        return RunStartChild(std::atoi(argv[2]));
    }
    // With names of sections (start, load, save, type), only those run.
    const std::vector<std::string> only(argv + 1, argv + argc);
    auto wanted = [&](const char* section) { return only.empty() || std::count(only.begin(), only.end(), section); };
    const std::string self = std::filesystem::canonical("/proc/self/exe");
    const std::string floorProgram = std::filesystem::path(self).parent_path() / "plomrik-bench-floor";
    const std::string folder = std::filesystem::temp_directory_path() / ("plomrik-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<TSize> sizes;
    for (int lines : {100000, 500000, 1000000, 2000000, 3000000, 4000000, 5000000}) {
        const std::string path = folder + "/hosts-" + std::to_string(lines);
        sizes.push_back({lines, path, WriteBlocklist(path, lines)});
    }
    const TSize& million = sizes[2];
    // The children come first, while this process has no Qt of its own.
    if (wanted("start"))
        MeasureStart(self, floorProgram, folder);
    if (wanted("load"))
        MeasureLoads(self, folder, sizes);
    if (wanted("save"))
        MeasureSaves(self, folder, sizes);
    if (wanted("type")) {
        UseOffscreenUnlessGiven();
        int qtArgc = 1;
        QApplication qt(qtArgc, argv);
        MeasureTyping(std::to_string(million.Lines) + " lines", folder, million.Path, true);
        MeasureTypingWithAccessibility(folder, million);
        delete MainForm;
        MainForm = nullptr;
    }
    std::filesystem::remove_all(folder);
    return 0;
}
