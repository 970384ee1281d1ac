#pragma once

// What both sides of the start measurement share: the sign that the first frame of a window is on the screen.

/// From the start of the event loop, watches for the first paint of a window; once its pass is over and, on X, the
/// server holds the frame, writes one byte to pipe and ends the process.
void ReportFirstFrame(int pipe);
