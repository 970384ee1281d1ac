// Times loading hosts blocklists into the editor against a QPlainTextEdit baseline in the same run.
#include "document/TextFiles.h"
#include "platform/Environment.h"
#include "platform/widgets/qt/Memo.h"
#include "ui/Main.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

/// Writes a blocklist as such lists are published: one blocked name a line, LF line ends. Returns its size.
std::uintmax_t WriteBlocklist(const std::string& path, int lines) {
    std::ofstream out(path, std::ios::binary);
    out << "# Blocklist generated for the benchmark\n127.0.0.1 localhost\n";
    char line[96];
    for (int i = 0; i < lines - 2; ++i) {
        int length = std::snprintf(line, sizeof line, "0.0.0.0 ads-%07d.tracker-network.example\n", i);
        out.write(line, length);
    }
    out.close();
    return std::filesystem::file_size(path);
}

std::unique_ptr<QApplication> StartQt(int& argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
}

/// Creates the main window over a drive without a hosts file, so that the editor starts empty.
void CreateWindow(const std::string& folder) {
    TScopedEnvironment environment{TEnvironment({"SystemDrive=" + folder + "/no drive"})};
    MainForm = new TMainForm(nullptr);
}

/// The median of runs of a measurement.
double Median(int runs, const std::function<double()>& measure) {
    std::vector<double> values;
    for (int run = 0; run < runs; ++run)
        values.push_back(measure());
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The time until a text that is one long line is in the shown editor and painted.
double TimeLongLine(const String& line) {
    TMemo& memo = *MainForm->HostsMemo;
    memo.SetText("");
    QApplication::processEvents();
    auto start = TClock::now();
    memo.SetText(line);
    memo.Peer().repaint();
    QApplication::processEvents();
    return MillisecondsSince(start);
}

double TimeLongLineBaseline(const String& line) {
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.resize(570, 417);
    edit.show();
    QApplication::processEvents();
    const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    auto start = TClock::now();
    edit.setPlainText(text);
    edit.repaint();
    QApplication::processEvents();
    return MillisecondsSince(start);
}

/// Editor settings that bear on laying out a long line, each measured against the editor as it is made.
struct TLineSetting {
    const char* Name;
    std::function<void(TMemoPeer&)> Apply;
};

void MeasureLongLines() {
    using B = QsciScintillaBase;
    const TLineSetting settings[] = {
        {"as made", [](TMemoPeer&) {}},
        {"no scroll width tracking",
         [](TMemoPeer& memo) {
             memo.SendScintilla(B::SCI_SETSCROLLWIDTHTRACKING, 0L);
             memo.SendScintilla(B::SCI_SETSCROLLWIDTH, 2000L);
         }},
        {"layout cache of the page",
         [](TMemoPeer& memo) { memo.SendScintilla(B::SCI_SETLAYOUTCACHE, static_cast<long>(B::SC_CACHE_PAGE)); }},
        {"layout cache of the document",
         [](TMemoPeer& memo) { memo.SendScintilla(B::SCI_SETLAYOUTCACHE, static_cast<long>(B::SC_CACHE_DOCUMENT)); }},
        {"no position cache", [](TMemoPeer& memo) { memo.SendScintilla(B::SCI_SETPOSITIONCACHE, 0L); }},
        {"position cache of 4096", [](TMemoPeer& memo) { memo.SendScintilla(B::SCI_SETPOSITIONCACHE, 4096L); }},
    };
    MainForm->Show();
    for (int megabytes : {1, 5}) {
        const String line(static_cast<std::size_t>(megabytes) << 20, 'x');
        const double baseline = Median(megabytes > 1 ? 1 : 3, [&] { return TimeLongLineBaseline(line); });
        for (const TLineSetting& setting : settings) {
            delete MainForm;
            CreateWindow(std::filesystem::temp_directory_path().string());
            MainForm->Show();
            setting.Apply(MainForm->HostsMemo->Peer());
            const double plomrik = Median(megabytes > 1 ? 1 : 3, [&] { return TimeLongLine(line); });
            std::printf("long line of %d MB, %s: plomrik %.0f ms, baseline %.0f ms, ratio %.2f\n", megabytes,
                        setting.Name, plomrik, baseline, baseline / plomrik);
            std::fflush(stdout);
        }
    }
}

double TimePlomrik(const std::string& path) {
    auto start = TClock::now();
    if (!LoadFileToMemo(path))
        std::fprintf(stderr, "load failed: %s\n", path.c_str());
    return MillisecondsSince(start);
}

double TimeBaseline(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QPlainTextEdit edit;
    auto start = TClock::now();
    edit.setPlainText(text);
    return MillisecondsSince(start);
}

/// The peak resident size in MB of a process that starts, creates the window and loads the file.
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

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--load-only") {
        auto qt = StartQt(argc, argv);
        CreateWindow(argv[2]);
        bool loaded = LoadFileToMemo(argv[3]);
        delete MainForm;
        return loaded ? 0 : 1;
    }
    const std::string folder = std::filesystem::temp_directory_path() / ("plomrik-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct TSize {
        int Lines;
        std::string Path;
        std::uintmax_t Bytes;
        double PeakMb;
    };
    std::vector<TSize> sizes;
    // The children are measured while this process is still small: a child counts what it had before exec.
    for (int lines : {100000, 1000000}) {
        const std::string path = folder + "/hosts-" + std::to_string(lines);
        const std::uintmax_t bytes = WriteBlocklist(path, lines);
        const double peak = Median(3, [&] { return PeakMegabytes(argv[0], folder, path); });
        sizes.push_back({lines, path, bytes, peak});
    }
    auto qt = StartQt(argc, argv);
    CreateWindow(folder);
    for (const TSize& size : sizes) {
        // Each load goes into a new window, as at start-up: an editor that held the text before has its pages.
        const double plomrik = Median(5, [&] {
            delete MainForm;
            CreateWindow(folder);
            return TimePlomrik(size.Path);
        });
        const double baseline = Median(size.Lines > 100000 ? 3 : 5, [&] { return TimeBaseline(size.Path); });
        std::printf(
            "load %d lines (medians): plomrik %.0f ms, baseline %.0f ms, ratio %.1f, peak MB %.0f (file %.1f MB)\n",
            size.Lines, plomrik, baseline, baseline / plomrik, size.PeakMb,
            static_cast<double>(size.Bytes) / 1048576.0);
        std::fflush(stdout);
    }
    MeasureLongLines();
    delete MainForm;
    std::filesystem::remove_all(folder);
    return 0;
}
