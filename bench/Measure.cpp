#include "bench/Measure.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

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
    char line[96];
    for (int i = 0; i < lines - 2; ++i) {
        int length = std::snprintf(line, sizeof line, "0.0.0.0 ads-%07d.tracker-network.example\n", i);
        out.write(line, length);
    }
    out.close();
    return std::filesystem::file_size(path);
}
