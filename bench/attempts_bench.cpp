// Rhyme-set attempts: how many attempts buildRhymeSet makes per set, mean and 99th percentile, in
// both modes, over the poems of many seeds with the shipped vocabulary.
//
// Each set's count is the rhyme set's own `attempts`, read when handOutRhymes reports the stanza
// finished, before the report reaches the screen, so the draws and the poems are unchanged.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/composing.h"
#include "bench/figures.h"

namespace {

constexpr int kSeeds = 20000;

void BM_RhymeSetAttempts(benchmark::State& state) {
    const bool professional = state.range(0) != 0;
    vm::bench::ComposeRig rig;
    rig.setProfessional(professional);
    std::vector<double> attempts;
    const auto count = [&attempts](const vm::RhymeSet& set) { attempts.push_back(set.attempts); };
    std::uint32_t seed = 0;
    for (auto _ : state) {
        rig.startFromSeed(seed++);
        rig.composePoem(count);
    }
    double total = 0;
    for (double a : attempts) total += a;
    const double mean = attempts.empty() ? 0 : total / static_cast<double>(attempts.size());
    const double p99 = vm::bench::quantile(attempts, 0.99);
    state.counters["sets"] = static_cast<double>(attempts.size());
    state.counters["mean"] = mean;
    state.counters["p99"] = p99;
    const std::string mode = professional ? "professional on" : "professional off";
    vm::bench::recordFigure("buildRhymeSet attempts per set, mean (" + mode + ")", mean, "");
    vm::bench::recordFigure("buildRhymeSet attempts per set, 99th percentile (" + mode + ")", p99,
                            "");
}
BENCHMARK(BM_RhymeSetAttempts)
    ->ArgName("professional")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kSeeds)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return vm::bench::runBenchmarksAndPrintFigures(argc, argv); }
