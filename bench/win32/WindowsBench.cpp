// Times the load that a user waits for on Windows, where the editor is the system's edit control: the program's
// load of a blocklist against a bare edit control given the same text, measured in the same run, in turn, as
// medians of runs. Its ratio shows what the program adds to the control's own time.
#include "bench/Measure.h"
#include "document/TextFiles.h"
#include "platform/CodePage.h"
#include "platform/Environment.h"
#include "platform/widgets/Application.h"
#include "ui/Main.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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

    delete MainForm;
    MainForm = nullptr;
    std::filesystem::remove_all(folder);
    return 0;
}
