#pragma once

// The process's signals, set up so that no signal can end the program in the middle of writing a file.

/// Made in main before any thread starts, as every thread takes the mask of the one that made it: a write past the
/// file-size limit fails instead of killing the process, and every other signal whose default action ends the
/// process (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU, the real-time ones and the rest;
/// all but SIGKILL and SIGSTOP) waits, blocked, until the user-interface thread takes it between two events.
void SetUpProcessSignals();

/// A descriptor that becomes readable while one of the signals that SetUpProcessSignals blocked is pending; -1 when
/// none could be made.
int TerminationSignalDescriptor();

/// Takes the pending termination signal from the descriptor and ends the process as that signal's default action
/// does; returns only when no signal was pending.
void EndByPendingSignal(int descriptor);
