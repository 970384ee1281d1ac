// Times the load that a user waits for on Windows, where the editor is the system's edit control: the program's
// load of a blocklist against a bare edit control given the same text, measured in the same run, in turn, as
// medians of runs. Its ratio shows what the program adds to the control's own time. Then, beside the system's
// notepad.exe over the same file, at 100,000 and 1,000,000 lines: the time until the editor holds the text, the
// longest time that the window left a WM_NULL from another thread unanswered meanwhile (Windows marks a window
// "not responding" after 5 s), and the time of one key typed at the text's start and at its end.
#include "bench/Measure.h"
#include "document/TextFiles.h"
#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "platform/widgets/Application.h"
#include "ui/Main.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

namespace {

// Under Wine the edit control takes seconds for 100,000 lines, and each run times it twice: five runs keep the
// whole benchmark near a minute, well inside three.
constexpr int Runs = 5;
constexpr int Lines = 100000;
constexpr wchar_t BareClassName[] = L"TPlomrikBenchWindow";

/// Handles the messages that are waiting, so that no run inherits the previous run's.
void DrainMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

/// Creates the main window over a drive without a hosts file, so that the editor starts empty.
void CreateMainWindow(const std::filesystem::path& folder) {
    TScopedOverride environment{EnvironmentInUse(), TEnvironment({"SystemDrive=" + (folder / "no drive").string()})};
    MainForm = new TMainForm(nullptr);
}

/// The program's load into a new main window, as at start-up, until the editor holds the text.
double TimeLoad(const std::filesystem::path& folder, const String& path, std::size_t expectedLength) {
    delete MainForm;
    CreateMainWindow(folder);
    DrainMessages();
    const auto start = TClock::now();
    const bool loaded = LoadFile(path);
    const double elapsed = MillisecondsSince(start);
    if (!loaded || MainForm->HostsMemo->Text().size() != expectedLength)
        std::fprintf(stderr, "the program's load did not put the whole text in its editor: %s\n", path.c_str());
    DrainMessages();
    return elapsed;
}

/// The same text given to a bare edit control, of the program's editor's styles and font, in a bare window.
double TimeBareControl(const std::wstring& text) {
    HWND window = CreateWindowExW(0, BareClassName, L"Plomrik", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 570,
                                  480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                                    ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                                0, 0, 570, 420, window, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    // The editor's font too, which the program is made with: the control's time depends on it as much as on the
    // text, and the ratio is to show what the program adds to the same control.
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    ReleaseDC(nullptr, screen);
    HFONT font =
        CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Lucida Console");
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    DrainMessages();
    const auto start = TClock::now();
    const bool set = SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != FALSE;
    const double elapsed = MillisecondsSince(start);
    if (!set || static_cast<std::size_t>(GetWindowTextLengthW(edit)) != text.size())
        std::fprintf(stderr, "the bare edit control did not take the whole text\n");
    DestroyWindow(window);
    DeleteObject(font);
    DrainMessages();
    return elapsed;
}

/// The file's text as the edit control is given it: CR LF line breaks, in UTF-16 through the program's code page.
std::wstring ControlText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    String bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::u16string wide = AnsiToUtf16(NormaliseLineBreaks(std::move(bytes)));
    return std::wstring(wide.begin(), wide.end());
}

/// Sends WM_NULL to a window from a thread of its own, one after the other, and keeps the longest wait for an answer.
class TAnswerWatch {
public:
    explicit TAnswerWatch(HWND window)
        : FThread([this, window] {
              while (!FStop) {
                  const auto start = TClock::now();
                  DWORD_PTR answer = 0;
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 600000, &answer);
                  const double waited = MillisecondsSince(start);
                  double longest = FLongest;
                  while (waited > longest && !FLongest.compare_exchange_weak(longest, waited)) {
                  }
                  Sleep(5);
              }
              FDone = true;
          }) {}
    ~TAnswerWatch() { Stop(); }
    TAnswerWatch(const TAnswerWatch&) = delete;
    TAnswerWatch& operator=(const TAnswerWatch&) = delete;

    /// The longest wait, once the watch has stopped.
    double Stop() {
        FStop = true;
        // The watch's last WM_NULL may be on its way to this thread's window: it is answered while the watch ends.
        while (!FDone) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
            Sleep(1);
        }
        if (FThread.joinable())
            FThread.join();
        return FLongest;
    }

private:
    std::atomic<bool> FStop{false};
    std::atomic<bool> FDone{false};
    std::atomic<double> FLongest{0};
    std::thread FThread;
};

/// What a user meets in one editor over one file.
struct TResponse {
    double Load = 0;
    double LongestUnanswered = 0;
    double KeyAtStart = 0;
    double KeyAtEnd = 0;
};

/// The time of one character typed into the edit control where the caret is put, as the window's thread takes it.
double TimeKey(HWND edit, WPARAM caret) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(edit, EM_SETSEL, caret, static_cast<LPARAM>(caret), SMTO_NORMAL, 600000, &answer);
    const auto start = TClock::now();
    SendMessageTimeoutW(edit, WM_CHAR, 'x', 1, SMTO_NORMAL, 600000, &answer);
    return MillisecondsSince(start);
}

/// The program's load into a new main window, watched from another thread, then a key at each end.
TResponse ProgramResponse(const std::filesystem::path& folder, const String& path) {
    delete MainForm;
    CreateMainWindow(folder);
    MainForm->Show();
    DrainMessages();
    TResponse response;
    {
        TAnswerWatch watch(reinterpret_cast<HWND>(MainForm->Handle()));
        const auto start = TClock::now();
        LoadFile(path);
        response.Load = MillisecondsSince(start);
        response.LongestUnanswered = watch.Stop();
    }
    DrainMessages();
    const auto edit = reinterpret_cast<HWND>(MainForm->HostsMemo->Handle());
    response.KeyAtStart = TimeKey(edit, 0);
    response.KeyAtEnd = TimeKey(edit, static_cast<WPARAM>(GetWindowTextLengthW(edit)));
    delete MainForm;
    MainForm = nullptr;
    DrainMessages();
    return response;
}

/// The first top-level window of the process of the class, or null.
HWND WindowOfProcess(DWORD process, const wchar_t* className) {
    struct TFind {
        DWORD Process;
        const wchar_t* Class;
        HWND Found;
    } find{process, className, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* find = reinterpret_cast<TFind*>(context);
            DWORD owner = 0;
            wchar_t name[64] = {};
            GetWindowThreadProcessId(window, &owner);
            if (owner == find->Process && GetClassNameW(window, name, 64) && std::wstring_view(name) == find->Class) {
                find->Found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.Found;
}

/// notepad.exe started over the file, from its start until its edit control holds the text (at least the file's
/// characters, whatever it makes of the line breaks), watched from another thread, then a key at each end; it is
/// ended without being asked, as it would ask to save.
TResponse NotepadResponse(const std::filesystem::path& file) {
    const auto expectedLength = static_cast<std::size_t>(std::filesystem::file_size(file));
    TResponse response;
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring program = std::wstring(system) + L"\\notepad.exe";
    std::wstring commandLine = L"\"" + program + L"\" \"" + file.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const auto start = TClock::now();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "notepad.exe did not start: %lu\n", GetLastError());
        return response;
    }
    // Its window and the edit control in it, as soon as they are there.
    HWND window = nullptr;
    HWND edit = nullptr;
    while (!((window = WindowOfProcess(process.dwProcessId, L"Notepad")) &&
             (edit = FindWindowExW(window, nullptr, L"Edit", nullptr))) &&
           WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT) {
    }
    if (edit) {
        TAnswerWatch watch(window);
        DWORD_PTR length = 0;
        while (SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 600000, &length) &&
               length < expectedLength)
            Sleep(5);
        response.Load = MillisecondsSince(start);
        response.LongestUnanswered = watch.Stop();
        response.KeyAtStart = TimeKey(edit, 0);
        response.KeyAtEnd = TimeKey(edit, expectedLength + 1);
    } else
        std::fprintf(stderr, "notepad.exe showed no edit control\n");
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return response;
}

void PrintResponse(const char* editor, int lines, const TResponse& response) {
    std::printf("%s %d lines: load to text %.0f ms, longest unanswered %.0f ms, key at start %.0f ms, key at end "
                "%.0f ms\n",
                editor, lines, response.Load, response.LongestUnanswered, response.KeyAtStart, response.KeyAtEnd);
    std::fflush(stdout);
}

} // namespace

int wmain() {
    TApplication application;
    application.SetTitle("Plomrik");
    WNDCLASSEXW bareClass{};
    bareClass.cbSize = sizeof bareClass;
    bareClass.lpfnWndProc = DefWindowProcW;
    bareClass.hInstance = GetModuleHandleW(nullptr);
    bareClass.lpszClassName = BareClassName;
    RegisterClassExW(&bareClass);

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("plomrik-bench-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / ("hosts-" + std::to_string(Lines));
    WriteBlocklist(file, Lines);
    const std::wstring text = ControlText(file);

    const auto [plomrik, control] = AlternatingMedians(
        Runs, [&] { return TimeLoad(folder, file.string(), text.size()); }, [&] { return TimeBareControl(text); });
    std::printf("load %d lines: plomrik %.0f ms, edit control %.0f ms, ratio %.1f\n", Lines, plomrik, control,
                control / plomrik);
    std::fflush(stdout);

    // One run each: at 1,000,000 lines Wine's edit control takes more than a minute a load.
    for (const int lines : {Lines, 10 * Lines}) {
        const std::filesystem::path large = folder / ("hosts-" + std::to_string(lines));
        if (lines != Lines)
            WriteBlocklist(large, lines);
        PrintResponse("plomrik", lines, ProgramResponse(folder, large.string()));
        PrintResponse("notepad", lines, NotepadResponse(large));
    }

    delete MainForm;
    MainForm = nullptr;
    std::filesystem::remove_all(folder);
    return 0;
}
