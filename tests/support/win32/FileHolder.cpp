// A second process for the sharing tests: FileHolder <name> <access> <share> opens the file with that access and
// those share modes (each a sum of the system's flags, in decimal), says "held" or "failed <error>" on its standard
// output, and keeps the file open until its standard input ends.
#include <cstdio>
#include <cwchar>

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4)
        return 2;
    const DWORD access = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    const DWORD share = static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10));
    const HANDLE file = CreateFileW(argv[1], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        std::printf("failed %lu\n", GetLastError());
    else
        std::printf("held\n");
    std::fflush(stdout);
    char byte;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return 0;
}
