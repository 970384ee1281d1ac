#pragma once

class TApplication;

#include <cstddef>

/// The hosts file's size from which the program starts anew with its heap in huge pages: below it the second start
/// costs more than the huge pages save on loading the file.
constexpr std::size_t HugePageHostsSize = std::size_t(32) << 20;

/// Starts the program anew with its heap in huge pages (RunWithHugePageHeap) when the hosts file holds at least
/// HugePageHostsSize bytes; returns when it does not. argv is main's, ending with null.
void RunWithHeapForHostsFile(char** argv);

/// Creates the main window of the program.
void CreateMainForm(TApplication& application);

/// Runs the program: title, main window, message loop; an error that escapes is shown in the error box. Returns 0.
int RunProgram(void (*createForms)(TApplication&) = CreateMainForm);
