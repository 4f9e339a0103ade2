// Rhyme-set attempts: how many attempts buildRhymeSet makes per set, mean and 99th percentile, in
// both modes, over the poems of many seeds with the shipped vocabulary.
//
// Each set's count is the rhyme set's own `attempts`, read when handOutRhymes shows the progress
// after the set: this program is linked with --wrap for vm::showStanzaProgress, whose wrapper
// only reads the count and passes the call on, so the draws and the poems are unchanged.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/composing.h"
#include "bench/figures.h"

namespace {

const vm::RhymeSet* countedSet;    // the set whose attempts are read after each stanza
std::vector<double>* setAttempts;  // where each finished set's count goes, when counting

}  // namespace

extern "C" {
void __real__ZN2vm18showStanzaProgressERNS_7ConsoleEddd(vm::Console& console, double stanza,
                                                        double filledStanzas, double startTime);

void __wrap__ZN2vm18showStanzaProgressERNS_7ConsoleEddd(vm::Console& console, double stanza,
                                                        double filledStanzas, double startTime) {
    if (setAttempts != nullptr) setAttempts->push_back(countedSet->attempts);
    __real__ZN2vm18showStanzaProgressERNS_7ConsoleEddd(console, stanza, filledStanzas, startTime);
}
}

namespace {

constexpr int kSeeds = 20000;

void BM_RhymeSetAttempts(benchmark::State& state) {
    const bool professional = state.range(0) != 0;
    vm::bench::ComposeRig rig;
    rig.setProfessional(professional);
    std::vector<double> attempts;
    setAttempts = &attempts;
    countedSet = &rig.program().rhymes;
    std::uint32_t seed = 0;
    for (auto _ : state) {
        rig.startFromSeed(seed++);
        rig.composePoem();
    }
    setAttempts = nullptr;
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
BENCHMARK(BM_RhymeSetAttempts)->ArgName("professional")->Arg(0)->Arg(1)->Iterations(kSeeds)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return vm::bench::runBenchmarksAndPrintFigures(argc, argv); }
