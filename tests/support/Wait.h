#pragma once

#include <chrono>
#include <functional>

/// Looks at condition until it holds, for timeout at most, pausing briefly between looks at another process that
/// sends no word of its own; whether it came to hold.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
