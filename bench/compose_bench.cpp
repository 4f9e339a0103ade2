// Composing: the time to compose one poem with the shipped vocabulary, as the median over many
// seeds of the random source, in both modes; and the time to load the vocabulary.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/composing.h"
#include "bench/figures.h"
#include "vocabulary/vocabulary.h"

namespace {

using MonotonicClock = std::chrono::steady_clock;

// One iteration composes one seed's poem, so this is also the number of samples behind the median
// and percentile.
constexpr int kSeeds = 20000;
constexpr int kLoads = 300;

double microseconds(MonotonicClock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void BM_ComposePoem(benchmark::State& state) {
    const bool professional = state.range(0) != 0;
    vm::bench::ComposeRig rig;
    rig.setProfessional(professional);
    std::vector<double> perPoem;
    perPoem.reserve(kSeeds);
    std::uint32_t seed = 0;
    for (auto _ : state) {
        // Seeding stays outside the timed span, and since seed restarts at 0 in each run, both
        // modes are measured over the same seeds, 0 to 19999.
        rig.startFromSeed(seed++);
        const auto start = MonotonicClock::now();
        rig.composePoem();
        const auto elapsed = MonotonicClock::now() - start;
        // Makes the composed text count as used, so the optimizer cannot drop the work that
        // produced it.
        benchmark::DoNotOptimize(rig.program().poem.lineText[1].data());
        // UseManualTime makes the table report this value, which must be in seconds, while perPoem
        // keeps microseconds for the figures.
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        perPoem.push_back(microseconds(elapsed));
    }
    // With 20000 samples the median is the value at sorted index 10000 (0.5 * 19999 + 0.5).
    // quantile reorders perPoem, so its entries no longer line up with seeds afterwards.
    const double median = vm::bench::quantile(perPoem, 0.5);
    const double p99 = vm::bench::quantile(perPoem, 0.99);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    const std::string mode = professional ? "professional on" : "professional off";
    vm::bench::recordFigure("compose one poem, median over seeds (" + mode + ")", median, "us",
                            100);
    vm::bench::recordFigure("compose one poem, 99th percentile (" + mode + ")", p99, "us");
}
BENCHMARK(BM_ComposePoem)
    ->ArgName("professional")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kSeeds)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_LoadVocabulary(benchmark::State& state) {
    vm::bench::ComposeRig rig;  // a console on in-memory devices; its own load is not timed
    std::vector<double> perLoad;
    for (auto _ : state) {
        // Each load fills a new Vocabulary, allocated before the clock starts and freed after it
        // is read, so neither cost is counted.
        auto vocabulary = std::make_unique<vm::Vocabulary>();
        const auto start = MonotonicClock::now();
        vm::loadVocabulary(rig.program().console, *vocabulary, vm::kVocabularyFolder);
        const auto elapsed = MonotonicClock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        // Stored in milliseconds to match the 2 ms limit below: 1500 microseconds becomes 1.5.
        perLoad.push_back(microseconds(elapsed) / 1000);
    }
    const double median = vm::bench::quantile(perLoad, 0.5);
    state.counters["median_ms"] = median;
    vm::bench::recordFigure("vocabulary load, median", median, "ms", 2);
}
BENCHMARK(BM_LoadVocabulary)->Iterations(kLoads)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return vm::bench::runBenchmarksAndPrintFigures(argc, argv); }
