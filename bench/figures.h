// The figures a benchmark program reports beside their targets. Each program prints its figures
// after the benchmark tables as lines "figure|label|value|unit|target|verdict", which the bench
// script gathers into one summary.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vm::bench {

struct Figure {
    std::string label;
    double value;
    std::string unit;
    double limit;  // the target's upper bound; negative when the figure has no target
};

inline std::vector<Figure>& figures() {
    static std::vector<Figure> all;
    return all;
}

inline void recordFigure(std::string label, double value, std::string unit, double limit = -1) {
    figures().push_back({std::move(label), value, std::move(unit), limit});
}

inline void printFigures() {
    for (const Figure& f : figures()) {
        char target[32] = "-";
        if (f.limit >= 0) std::snprintf(target, sizeof target, "<= %g", f.limit);
        const char* verdict = f.limit < 0 ? "-" : (f.value <= f.limit ? "met" : "MISSED");
        std::printf("figure|%s|%.6g|%s|%s|%s\n", f.label.c_str(), f.value, f.unit.c_str(), target,
                    verdict);
    }
    std::fflush(stdout);
}

// The main of every benchmark program: the benchmarks, then the figures.
inline int runBenchmarksAndPrintFigures(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigures();
    return 0;
}

// The q-quantile (0 to 1) of the samples, by the nearest rank; the samples are reordered.
inline double quantile(std::vector<double>& samples, double q) {
    if (samples.empty()) return 0;
    std::size_t rank = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(rank),
                     samples.end());
    return samples[rank];
}

}  // namespace vm::bench
