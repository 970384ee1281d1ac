#include "tests/support/win32/FileHolder.h"
#include "tests/support/win32/Wide.h"

#include <stdexcept>

namespace {

std::wstring HolderProgram() {
    std::wstring self(MAX_PATH, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    return self.substr(0, self.find_last_of(L"\\/") + 1) + L"FileHolder.exe";
}

} // namespace

TFileHolder::TFileHolder(const std::string& path, DWORD access, DWORD share) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE outputRead, outputWrite, inputRead;
    if (!CreatePipe(&outputRead, &outputWrite, &inherited, 0))
        throw std::runtime_error("CreatePipe failed");
    if (!CreatePipe(&inputRead, &FRelease, &inherited, 0))
        throw std::runtime_error("CreatePipe failed");
    // Only the child's ends are inherited.
    SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(FRelease, HANDLE_FLAG_INHERIT, 0);

    std::wstring command = L"\"" + HolderProgram() + L"\" \"" + Wide(path) + L"\" " + std::to_wstring(access) + L" " +
                           std::to_wstring(share);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = outputWrite;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(inputRead);
    CloseHandle(outputWrite);
    if (!started) {
        CloseHandle(outputRead);
        CloseHandle(FRelease);
        throw std::runtime_error("FileHolder.exe did not start");
    }
    CloseHandle(process.hThread);
    FProcess = process.hProcess;

    std::string answer;
    char byte;
    DWORD got = 0;
    while (ReadFile(outputRead, &byte, 1, &got, nullptr) && got == 1 && byte != '\n')
        if (byte != '\r')
            answer += byte;
    CloseHandle(outputRead);
    if (answer != "held") {
        End();
        throw std::runtime_error("the second process could not open the file: " + answer);
    }
}

TFileHolder::~TFileHolder() { End(); }

void TFileHolder::End() {
    if (FRelease) {
        CloseHandle(FRelease);
        FRelease = nullptr;
    }
    if (FProcess) {
        WaitForSingleObject(FProcess, INFINITE);
        CloseHandle(FProcess);
        FProcess = nullptr;
    }
}
