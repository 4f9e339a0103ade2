// Idle cost of the real program on a pseudo-terminal of 80 x 25: how often it wakes up and how
// much processor time it takes while it only waits, in the title countdown and in the rotating
// menu. A wake-up is a voluntary context switch of the process (/proc/PID/status): each time it
// sleeps and is woken again. Processor time is the scheduler's run time (/proc/PID/schedstat).
#include <benchmark/benchmark.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>

#include "bench/figures.h"
#include "bench/pty_session.h"

namespace {

using MonotonicClock = std::chrono::steady_clock;

constexpr char kFirstCountdown[] = "10.0";
constexpr char kMenuText[] = "Nuova Poesia";
constexpr int kCountdownSettleMs = 300;   // after the first figure, before the window opens
constexpr int kCountdownWindowMs = 3500;  // within the 5-second countdown
constexpr int kMenuSettleMs = 500;
constexpr int kMenuWindowMs = 10000;

// The process's voluntary context switches so far, or -1 when it has gone.
long voluntarySwitches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string name = "voluntary_ctxt_switches:";
    while (std::getline(status, line)) {
        if (line.compare(0, name.size(), name) == 0) return std::stol(line.substr(name.size()));
    }
    return -1;
}

// The process's run time so far, in nanoseconds.
double runNanoseconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = -1;
    schedstat >> nanoseconds;
    return nanoseconds;
}

struct Cost {
    double wakeUpsPerSecond = -1;
    double percentOfCore = -1;
};

// Reads the child's output for the window and measures it meanwhile.
Cost measure(const vm::bench::PtyChild& child, std::string& stream, int windowMs) {
    const long switches = voluntarySwitches(child.pid);
    const double run = runNanoseconds(child.pid);
    const auto start = MonotonicClock::now();
    if (!vm::bench::readDuring(child, stream, windowMs)) return {};
    const double seconds = std::chrono::duration<double>(MonotonicClock::now() - start).count();
    Cost cost;
    cost.wakeUpsPerSecond = static_cast<double>(voluntarySwitches(child.pid) - switches) / seconds;
    cost.percentOfCore = 100 * (runNanoseconds(child.pid) - run) / 1e9 / seconds;
    return cost;
}

void BM_IdleCost(benchmark::State& state) {
    Cost countdown, menu;
    for (auto _ : state) {
        std::string stream;
        vm::bench::PtyChild child = vm::bench::startProgram(VM_PROGRAM_BIN);
        bool ok = vm::bench::readUntil(child, stream, kFirstCountdown, 5000) &&
                  vm::bench::readDuring(child, stream, kCountdownSettleMs);
        if (ok) countdown = measure(child, stream, kCountdownWindowMs);
        ok = ok && vm::bench::readUntil(child, stream, kMenuText, 10000) &&
             vm::bench::readDuring(child, stream, kMenuSettleMs);
        if (ok) menu = measure(child, stream, kMenuWindowMs);
        if (ok && write(child.master, "2", 1) != 1) ok = false;
        if (!ok) kill(child.pid, SIGTERM);
        vm::bench::readToEnd(child, stream);
        if (!ok || menu.wakeUpsPerSecond < 0) {
            state.SkipWithError("the run never reached its menu (is DATI/ here?)");
            return;
        }
    }
    using vm::bench::recordFigure;
    recordFigure("idle cost: wake-ups per second in the title countdown",
                 countdown.wakeUpsPerSecond, "/s", 12);
    recordFigure("idle cost: processor use in the title countdown", countdown.percentOfCore, "%",
                 2);
    recordFigure("idle cost: wake-ups per second in the rotating menu", menu.wakeUpsPerSecond, "/s",
                 2);
    recordFigure("idle cost: processor use in the rotating menu", menu.percentOfCore, "%", 0.05);
}
BENCHMARK(BM_IdleCost)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vm::bench::runBenchmarksAndPrintFigures(argc, argv); }
