#pragma once

class TApplication;

/// Creates the main window of the program.
void CreateMainForm(TApplication& application);

/// Runs the program: title, main window, message loop; an error that escapes is shown in the error box. Returns 0.
int RunProgram(void (*createForms)(TApplication&) = CreateMainForm);
