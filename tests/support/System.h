#pragma once

/// Whether the tests run on Windows: the rows whose behaviour differs by system read it.
#ifdef _WIN32
inline constexpr bool OnWindows = true;
#else
inline constexpr bool OnWindows = false;
#endif
