// Bytes sent to the terminal: the whole program, on the real ncursesw terminal device, runs on a
// pseudo-terminal of 80 x 25, and every byte it writes is counted and laid against the key polls
// that made it: each countdown pass, each menu poll that shows the same item, each that changes
// the item, and the drawing of whole 21-line poems.
//
// Only the clock and the keys are scripted, as in the replay runner, so that the run and its
// poems are known in advance; every poll still goes through the real device and waits as it
// does. Before each poll the device writes a marker, an application program command
// ESC _ ... ESC \ that ncursesw never sends, straight to the terminal; the parent cuts the byte
// stream at the markers and removes them from the count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/pty_session.h"
#include "devices/real_devices.h"
#include "devices/signals/signals.h"
#include "driver/driver.h"
#include "driver/program.h"
#include "replay/replay_devices.h"

namespace {

// The first poem's menu runs for some 500 polls; then key 1 comes at every poll for a run of
// new poems, among which a 21-line one stands, and then key 2.
constexpr long kFirstNewPoem = 1000;
constexpr long kNewPoemEvery = 1;
constexpr int kNewPoems = 600;
constexpr long kEndPoll = kFirstNewPoem + kNewPoems * kNewPoemEvery;  // and key 2
constexpr int kTwentyOneLines = 21;
constexpr char kMarkerStart[] = "\x1b_vmpoll ";
constexpr char kMarkerEnd[] = "\x1b\\";

bool isNewPoemPoll(long poll) {
    return poll >= kFirstNewPoem && poll < kEndPoll && (poll - kFirstNewPoem) % kNewPoemEvery == 0;
}

vm::ReplayScript scriptFrom(std::int32_t clockStart) {
    vm::ReplayScript script;
    script.clockStart = clockStart;
    script.tick = 1;
    for (long poll = kFirstNewPoem; poll < kEndPoll; poll += kNewPoemEvery) {
        script.keys.emplace(poll, "1");
    }
    script.keys.emplace(kEndPoll, "2");
    return script;
}

// The replay runner's devices, noting the lines of the poem on screen at every poll.
class LineCountingDevices : public vm::ReplayDevices {
public:
    LineCountingDevices(vm::ReplayScript script, const vm::Program& program)
        : ReplayDevices(std::move(script)), program_(program) {}
    std::vector<double> linesAtPoll;  // [k - 1]: the lines shown when poll k was made

private:
    void aboutToPoll(long poll) override {
        // Most clocks fail on the first poem; their runs go no further than its menu.
        if (poll == kFirstNewPoem && program_.poem.lineCount != kTwentyOneLines) {
            throw vm::PowerOff{};
        }
        linesAtPoll.push_back(program_.poem.lineCount);
    }

    const vm::Program& program_;
};

// A clock start whose run shows a 21-line poem first, on the cleared screen, and later another
// 21-line poem over an earlier poem.
std::int32_t findClockStart() {
    const std::int32_t noon = 12 * 3600 * 100;
    for (std::int32_t c = noon; c < noon + 100'000; c += 3) {
        auto program = std::make_unique<vm::Program>();
        LineCountingDevices devices(scriptFrom(c), *program);
        try {
            vm::runProgram(*program, devices);
        } catch (const vm::PowerOff&) {
            continue;
        }
        const std::vector<double>& lines = devices.linesAtPoll;
        if (lines.size() < static_cast<std::size_t>(kEndPoll)) continue;
        if (lines[kFirstNewPoem - 1] != kTwentyOneLines) continue;
        for (long poll = kFirstNewPoem; poll < kEndPoll; poll += kNewPoemEvery) {
            if (lines[static_cast<std::size_t>(poll)] == kTwentyOneLines) return c;
        }
    }
    return -1;
}

// The real devices with the replay runner's clock and keys, writing a marker before each poll:
// "T" in the title countdown, "M item" in the menu, with the item of the last menu poll.
class MarkedDevices : public vm::RealDevices {
public:
    MarkedDevices(vm::ReplayScript script, const vm::Program& program)
        : script_(std::move(script)), program_(program) {}

    std::string pollKey() override {
        mark(++polls_);
        std::string key = RealDevices::pollKey();
        auto scripted = script_.keys.find(polls_);
        if (key.empty() && scripted != script_.keys.end()) key = scripted->second;
        return key;
    }

    // The polls made ahead stop before the next scripted key, which its own poll takes; their
    // markers are all written before the program takes them, and nothing it sends in between
    // belongs to any but the last.
    long idlePolls(long most) override {
        auto scripted = script_.keys.upper_bound(polls_);
        if (scripted != script_.keys.end()) most = std::min(most, scripted->first - 1 - polls_);
        const long empty = most > 0 ? RealDevices::idlePolls(most) : 0;
        for (long k = 0; k < empty; ++k) mark(++polls_);
        return empty;
    }

    long pollsUntilClockMoves(std::int32_t hundredths) override {
        return (hundredths + script_.tick - 1) / script_.tick;
    }

    // The replay's clock does not wait, and nor does the confirmation here.
    void holdScreen(int) override {}

    std::int32_t clockHundredths() override {
        RealDevices::clockHundredths();  // for its look at the ending signals
        return static_cast<std::int32_t>(
            (script_.clockStart + static_cast<std::int64_t>(readings_++) * script_.tick) %
            vm::kHundredthsPerDay);
    }

private:
    // The marker of a poll about to be made.
    void mark(long poll) {
        std::string marker = kMarkerStart;
        marker += std::to_string(poll);
        marker += ' ';
        if (program_.vocabulary.words.wordCount == 0) {
            marker += "T";
        } else {
            marker += "M ";
            marker += std::to_string(static_cast<int>(std::floor(program_.menuPosition)));
        }
        marker += ' ';
        marker += std::to_string(static_cast<int>(program_.poem.lineCount));
        marker += kMarkerEnd;
        if (write(STDOUT_FILENO, marker.data(), marker.size()) < 0) std::_Exit(2);
    }

    vm::ReplayScript script_;
    const vm::Program& program_;
    long polls_ = 0;
    long readings_ = 0;
};

int runMarkedProgram(std::int32_t clockStart) {
    vm::installEndSignals();
    auto program = std::make_unique<vm::Program>();
    MarkedDevices devices(scriptFrom(clockStart), *program);
    const int status = vm::runProgram(*program, devices);
    devices.finish(true);
    return status;
}

struct Segment {
    std::string marker;  // the marker that opened it: "" for the start, "T 0", "M 3 21", ...
    std::size_t bytes;   // bytes written after that marker, up to the next one
};

std::vector<Segment> cutAtMarkers(const std::string& stream) {
    std::vector<Segment> segments;
    std::string marker;
    std::size_t position = 0;
    for (;;) {
        const std::size_t next = stream.find(kMarkerStart, position);
        const std::size_t end = next == std::string::npos ? stream.size() : next;
        segments.push_back({marker, end - position});
        if (next == std::string::npos) break;
        const std::size_t close = stream.find(kMarkerEnd, next);
        marker =
            stream.substr(next + sizeof kMarkerStart - 1, close - next - (sizeof kMarkerStart - 1));
        position = close + sizeof kMarkerEnd - 1;
    }
    return segments;
}

struct Tally {
    std::size_t count = 0, total = 0, most = 0;
    void add(std::size_t bytes) {
        ++count;
        total += bytes;
        most = std::max(most, bytes);
    }
    double mean() const {
        return count == 0 ? 0 : static_cast<double>(total) / static_cast<double>(count);
    }
};

void BM_TerminalBytes(benchmark::State& state) {
    const std::int32_t clockStart = findClockStart();
    if (clockStart < 0) {
        state.SkipWithError("no clock start gives two poems of 21 lines");
        return;
    }
    const char* term =
        std::getenv("VM_BENCH_TERM") != nullptr ? std::getenv("VM_BENCH_TERM") : "xterm-256color";
    std::string stream;
    for (auto _ : state) {
        vm::bench::PtyChild child =
            vm::bench::spawnInPty(term, [clockStart] { return runMarkedProgram(clockStart); });
        vm::bench::readToEnd(child, stream);
    }
    // VM_BENCH_STREAM=FILE keeps the whole byte stream, markers included, for a closer look.
    if (const char* keep = std::getenv("VM_BENCH_STREAM"); keep != nullptr) {
        if (std::FILE* f = std::fopen(keep, "wb"); f != nullptr) {
            std::fwrite(stream.data(), 1, stream.size(), f);
            std::fclose(f);
        }
    }
    const std::vector<Segment> segments = cutAtMarkers(stream);

    // Segment i holds what poll i (opened by marker i) and the work after it sent. A marker
    // reads "poll T lines" or "poll M item lines", the item being the one the last menu poll
    // showed, so a menu poll's own item is named by the marker after it.
    struct Marker {
        long poll = 0;
        char kind = ' ';
        int item = -1;
        int lines = 0;
    };
    auto parse = [](const std::string& text) {
        Marker m;
        char kind = ' ';
        if (std::sscanf(text.c_str(), "%ld %c", &m.poll, &kind) == 2) m.kind = kind;
        if (m.kind == 'T') std::sscanf(text.c_str(), "%ld T %d", &m.poll, &m.lines);
        if (m.kind == 'M') std::sscanf(text.c_str(), "%ld M %d %d", &m.poll, &m.item, &m.lines);
        return m;
    };
    Tally countdown, sameItem, newItem;
    const std::size_t titleBytes = segments.front().bytes;
    std::size_t firstPoemBytes = 0, laterPoemBytes = 0;
    for (std::size_t i = 1; i + 1 < segments.size(); ++i) {
        const Marker before = parse(segments[i - 1].marker);
        const Marker here = parse(segments[i].marker);
        const Marker next = parse(segments[i + 1].marker);
        const std::size_t bytes = segments[i].bytes;
        if (here.kind == 'T' && next.kind == 'T') countdown.add(bytes);
        if (here.kind == 'T' && next.kind == 'M' && next.lines == kTwentyOneLines) {
            firstPoemBytes = bytes;
        }
        if (here.kind != 'M' || next.kind != 'M') continue;
        if (isNewPoemPoll(here.poll)) {
            if (next.lines == kTwentyOneLines && laterPoemBytes == 0) laterPoemBytes = bytes;
        } else if (before.kind == 'M' && !isNewPoemPoll(before.poll)) {
            // The poll before showed a menu item too, so this one is compared with it.
            (here.item == next.item ? sameItem : newItem).add(bytes);
        }
    }
    state.counters["countdown_passes"] = static_cast<double>(countdown.count);
    state.counters["same_item_polls"] = static_cast<double>(sameItem.count);
    state.counters["new_item_polls"] = static_cast<double>(newItem.count);
    state.counters["bytes_total"] = static_cast<double>(stream.size());

    using vm::bench::recordFigure;
    recordFigure("bytes per menu poll showing the same item, most",
                 static_cast<double>(sameItem.most), "B", 0);
    recordFigure("bytes per menu poll showing the same item, mean", sameItem.mean(), "B", 0);
    recordFigure("bytes per menu poll changing the item, most", static_cast<double>(newItem.most),
                 "B", 60);
    recordFigure("bytes per menu poll changing the item, mean", newItem.mean(), "B", 60);
    recordFigure("bytes per countdown pass, most", static_cast<double>(countdown.most), "B", 24);
    recordFigure("bytes per countdown pass, mean", countdown.mean(), "B", 24);
    recordFigure("bytes for the title screen (start-up to the first countdown pass)",
                 static_cast<double>(titleBytes), "B");
    recordFigure("bytes for a 21-line poem from the title screen (last pass, clear, poem)",
                 static_cast<double>(firstPoemBytes), "B");
    recordFigure("bytes for a 21-line poem over the previous poem (key 1 to the menu)",
                 static_cast<double>(laterPoemBytes), "B");
}
BENCHMARK(BM_TerminalBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vm::bench::runBenchmarksAndPrintFigures(argc, argv); }
