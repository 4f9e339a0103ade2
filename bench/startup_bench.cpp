// Start-up and memory of the real program on a pseudo-terminal of 80 x 25: the time from exec to
// the title screen standing on the terminal (its prompt, ending "tempo!", is the last text drawn
// before the countdown's first key poll), the time to the countdown's first figure "10.0"
// (drawn after that poll, which waits its 10 ms), and the peak resident memory of a whole run:
// title, three poems, a colour redraw and the end by key 2.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/pty_session.h"

namespace {

using MonotonicClock = std::chrono::steady_clock;

constexpr int kStarts = 15;
constexpr int kTitleWaitMs = 5000;
constexpr char kPromptEnd[] = "tempo!";
constexpr char kFirstCountdown[] = "10.0";
constexpr char kMenuText[] = "Nuova Poesia";
constexpr int kAfterKeyMs = 500;

vm::bench::PtyChild startProgram() { return vm::bench::startProgram(VM_PROGRAM_BIN); }

using vm::bench::readDuring;
using vm::bench::readUntil;

void BM_StartUpToTitle(benchmark::State& state) {
    std::vector<double> toTitle, toCountdown;
    for (auto _ : state) {
        std::string stream;
        const auto start = MonotonicClock::now();
        vm::bench::PtyChild child = startProgram();
        const bool titled = readUntil(child, stream, kPromptEnd, kTitleWaitMs);
        const auto titleTime = MonotonicClock::now() - start;
        const bool counting = titled && readUntil(child, stream, kFirstCountdown, kTitleWaitMs);
        const auto countdownTime = MonotonicClock::now() - start;
        kill(child.pid, SIGTERM);
        vm::bench::readToEnd(child, stream);
        if (!counting) {
            state.SkipWithError("the title screen never appeared");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(titleTime).count());
        toTitle.push_back(std::chrono::duration<double, std::milli>(titleTime).count());
        toCountdown.push_back(std::chrono::duration<double, std::milli>(countdownTime).count());
    }
    const double title = vm::bench::quantile(toTitle, 0.5);
    const double countdown = vm::bench::quantile(toCountdown, 0.5);
    state.counters["title_ms"] = title;
    state.counters["countdown_ms"] = countdown;
    vm::bench::recordFigure("start-up: exec to the title screen drawn, median", title, "ms", 20);
    vm::bench::recordFigure("start-up: exec to the first countdown figure (after one 10 ms poll)",
                            countdown, "ms");
}
BENCHMARK(BM_StartUpToTitle)->Iterations(kStarts)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeakResidentMemory(benchmark::State& state) {
    rusage usage{};
    for (auto _ : state) {
        std::string stream;
        vm::bench::PtyChild child = startProgram();
        bool ok = readUntil(child, stream, kMenuText, 10000);
        // Each key's poem or redraw takes a few milliseconds; the menu then turns on.
        for (const char* key : {"1", "1", "C", "2"}) {
            if (ok && write(child.master, key, 1) != 1) ok = false;
            if (ok && key[0] != '2') ok = readDuring(child, stream, kAfterKeyMs);
        }
        if (!ok) kill(child.pid, SIGTERM);
        const int status = vm::bench::readToEnd(child, stream, &usage);
        if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the run did not go through to key 2 (is DATI/ here?)");
            return;
        }
    }
    const double megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["peak_rss_MB"] = megabytes;
    vm::bench::recordFigure("peak resident memory of a whole run", megabytes, "MB", 8);
}
BENCHMARK(BM_PeakResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vm::bench::runBenchmarksAndPrintFigures(argc, argv); }
