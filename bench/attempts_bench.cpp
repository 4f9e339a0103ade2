// Rhyme-set attempts: how many attempts buildRhymeSet makes per set, mean and 99th percentile, in
// both modes, over the poems of many seeds with the shipped vocabulary.
//
// Counted from outside the composer, at link time: this program is linked with
// --wrap for vm::randomUnit and vm::showStanzaProgress. Within the composer only buildRhymeSet
// calls randomUnit itself (once per attempt, for the suffix length; its other draws go through
// drawInt, inside the console), and handOutRhymes calls showStanzaProgress once after each set.
// So the wrapped randomUnit calls between two progress lines are the attempts of one set. The
// wrappers only count and pass the call on; the draws and the poems are unchanged.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/composing.h"
#include "bench/figures.h"

namespace {

long attemptsOfSet = 0;            // suffix-length draws since the last progress line
std::vector<double>* setAttempts;  // where each finished set's count goes, when counting

}  // namespace

extern "C" {
float __real__ZN2vm10randomUnitERNS_7ConsoleE(vm::Console& console);
void __real__ZN2vm18showStanzaProgressERNS_7ConsoleEddd(vm::Console& console, double stanza,
                                                        double filledStanzas, double startTime);

float __wrap__ZN2vm10randomUnitERNS_7ConsoleE(vm::Console& console) {
    ++attemptsOfSet;
    return __real__ZN2vm10randomUnitERNS_7ConsoleE(console);
}

void __wrap__ZN2vm18showStanzaProgressERNS_7ConsoleEddd(vm::Console& console, double stanza,
                                                        double filledStanzas, double startTime) {
    if (setAttempts != nullptr) setAttempts->push_back(static_cast<double>(attemptsOfSet));
    attemptsOfSet = 0;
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
    std::uint32_t seed = 0;
    for (auto _ : state) {
        rig.startFromSeed(seed++);
        attemptsOfSet = 0;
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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vm::bench::printFigures();
    return 0;
}
