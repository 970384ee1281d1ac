#include "bench/Measure.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

double MillisecondsSince(TClock::time_point start) {
    return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::pair<double, double> AlternatingMedians(int runs, const std::function<double()>& first,
                                             const std::function<double()>& second) {
    std::vector<double> a, b;
    for (int run = 0; run < runs; ++run) {
        a.push_back(first());
        b.push_back(second());
    }
    return {Median(a), Median(b)};
}

std::uintmax_t WriteBlocklist(const std::filesystem::path& path, int lines) {
    std::ofstream out(path, std::ios::binary);
    out << "# Blocklist generated for the benchmark\n127.0.0.1 localhost\n";
    // Names as such lists hold them: a tracking or advertising host under a registered name, most with a label or
    // two in front, 22.5 characters on average (31.5 bytes a line), from 8 to 49; the same list on every run.
    static const char* const Labels[] = {"ads",       "ad",  "track",  "pixel",  "stats",  "cdn",     "metrics",
                                         "analytics", "tag", "beacon", "click",  "srv",    "img",     "log",
                                         "telemetry", "api", "www",    "static", "banner", "counter", "collect"};
    static const char* const Tops[] = {"com", "net", "org", "ru", "io", "info", "de", "xyz", "co.uk", "biz"};
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state](std::uint64_t below) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int>((state >> 33) % below);
    };
    std::string line;
    for (int i = 0; i < lines - 2; ++i) {
        line = "0.0.0.0 ";
        for (int label = next(3); label > 0; --label) {
            line += Labels[next(std::size(Labels))];
            if (next(3) == 0)
                line += std::to_string(next(100));
            line += '.';
        }
        const int length = 5 + next(15);
        line += static_cast<char>('a' + next(26));
        for (int c = 1; c < length; ++c)
            line += static_cast<char>(next(9) == 0 ? '0' + next(10) : next(12) == 0 ? '-' : 'a' + next(26));
        line += '.';
        line += Tops[next(std::size(Tops))];
        line += '\n';
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    out.close();
    return std::filesystem::file_size(path);
}
