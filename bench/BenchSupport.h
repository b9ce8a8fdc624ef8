#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <utility>
#include <vector>

// Median wall time of `runs` calls, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The times of two pieces of work run in turns, each first in every other round, each side sorted:
// a slow phase of the machine, or the cheaper second of two similar calls, meets both alike.
inline std::pair<std::vector<double>, std::vector<double>>
alternatingTimesMs(int rounds, const std::function<void()>& first, const std::function<void()>& second) {
    std::vector<double> a;
    std::vector<double> b;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            a.push_back(medianMs(1, first));
            b.push_back(medianMs(1, second));
        } else {
            b.push_back(medianMs(1, second));
            a.push_back(medianMs(1, first));
        }
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a, b};
}

inline std::pair<double, double> alternatingMedianMs(int rounds, const std::function<void()>& first,
                                                     const std::function<void()>& second) {
    const auto [a, b] = alternatingTimesMs(rounds, first, second);
    return {a[a.size() / 2], b[b.size() / 2]};
}

inline void printRatio(const char* name, double measured, double baseline, double limit) {
    std::printf("%-44s %9.3f ms / %9.3f ms = %5.2fx (limit %.1fx) %s\n", name, measured, baseline,
                measured / baseline, limit, measured / baseline <= limit ? "ok" : "OVER");
}

// Runs measured in pairs, side by side: the ratio is the median of each pair's ratio, so a phase of
// the machine that lasts for seconds (the disk's pace over a run of fsyncs) meets both of a pair
// alike. The times printed are the medians of each side.
inline void printPairedRatio(const char* name, std::vector<double> measured, std::vector<double> baseline,
                             double limit) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < measured.size() && i < baseline.size(); ++i)
        ratios.push_back(measured[i] / baseline[i]);
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ratio = median(ratios);
    std::printf("%-44s %9.3f ms / %9.3f ms = %5.2fx (limit %.1fx, median of %zu pairs) %s\n", name,
                median(measured), median(baseline), ratio, limit, ratios.size(),
                ratio <= limit ? "ok" : "OVER");
}

// A time against a limit in milliseconds, where no baseline does the same work.
inline void printLimit(const char* name, double measured, double limitMs) {
    std::printf("%-44s %9.3f ms (limit %.0f ms) %s\n", name, measured, limitMs,
                measured <= limitMs ? "ok" : "OVER");
}

// A ratio that is reported without a limit.
inline void printReport(const char* name, double measured, double baseline) {
    std::printf("%-44s %9.3f ms / %9.3f ms = %5.2fx (report)\n", name, measured, baseline,
                measured / baseline);
}

// Prevents the optimiser from dropping a result.
template <typename T> inline void keep(const T& value) { asm volatile("" : : "g"(&value) : "memory"); }

// The least any catalogue must do: count the entries of a folder with readdir.
inline std::size_t listBare(const char* folder) {
    std::size_t n = 0;
    if (DIR* dir = opendir(folder)) {
        while (dirent* e = readdir(dir))
            n += e->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}
