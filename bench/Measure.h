#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

using TClock = std::chrono::steady_clock;

/// The milliseconds from start until now.
double MillisecondsSince(TClock::time_point start);
/// The middle value of values (the upper one of an even count); values must not be empty.
double Median(std::vector<double> values);
/// The medians of two measurements taken in turn, so that the machine's noise falls on both alike.
std::pair<double, double> AlternatingMedians(int runs, const std::function<double()>& first,
                                             const std::function<double()>& second);
/// Writes a blocklist as such lists are published, one blocked name a line with LF line ends; returns its size.
std::uintmax_t WriteBlocklist(const std::filesystem::path& path, int lines);
