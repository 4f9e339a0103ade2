// Devices that record what the menu and the printer do, and a menu set up on them: row 1 as it
// stands after every key poll, the bytes sent to the printer, and a printer that fails on demand.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "composer/poem.h"
#include "console/console.h"
#include "composer/mode_flags.h"
#include "replay/replay_devices.h"
#include "test_devices.h"
#include "ui/menu.h"
#include "ui/printer.h"

namespace vm::test {

class RecordingDevices : public ReplayDevices {
public:
    explicit RecordingDevices(ReplayScript script) : ReplayDevices(std::move(script)) {}

    const Console* console = nullptr;        // whose row 1 is taken at every poll
    std::vector<std::string> rowOne;         // [k]: row 1 after poll k; [0]: before the first
    std::vector<std::size_t> printedBefore;  // [k - 1]: printer bytes sent before poll k
    std::function<void(long)> beforePoll;    // called with the number of the poll about to run
    bool capturePrinter = true;              // false: the replay's own printer (absent here)
    // The failure of the send of each number (1 for the first); none takes the bytes.
    std::function<PrinterFailure(long)> printerFailure;
    long releases = 0;    // calls of printerRelease
    PrinterFailure releaseFailure = PrinterFailure::none;  // what each release answers
    std::vector<std::size_t> printedAtRelease;             // printed.size() at each release
    std::string printed;  // every byte the printer took, in order
    long sends = 0;       // calls of printerSend

    PrinterFailure printerSend(std::string_view bytes) override {
        ++sends;
        if (!capturePrinter) return ReplayDevices::printerSend(bytes);
        if (printerFailure) {
            if (const PrinterFailure failure = printerFailure(sends);
                failure != PrinterFailure::none) {
                return failure;
            }
        }
        printed += bytes;
        return PrinterFailure::none;
    }

    PrinterFailure printerRelease() override {
        ++releases;
        printedAtRelease.push_back(printed.size());
        if (releaseFailure != PrinterFailure::none) return releaseFailure;
        return ReplayDevices::printerRelease();
    }

    void aboutToPoll(long poll) override {
        snapshot();
        printedBefore.push_back(printed.size());
        if (beforePoll) beforePoll(poll);
    }

    void snapshot() {
        std::string text;
        if (console != nullptr) {
            for (const Cell& cell : console->grid[0]) text += static_cast<char>(cell.character);
        }
        rowOne.push_back(text);
    }
};

// A frozen clock with key presses: each pair is the poll number and the key-poll text.
inline ReplayScript keyScript(std::vector<std::pair<long, std::string>> keys, long maxPolls) {
    ReplayScript script = frozenClock();
    for (auto& [poll, key] : keys) script.keys.emplace(poll, std::move(key));
    script.maxPolls = maxPolls;
    return script;
}

// Everything runMenu works on, cleared, on a console set up on recording devices.
struct MenuRun {
    RecordingDevices devices;
    Console console;
    ModeFlags modes;
    MenuItems items;
    double position = 0;
    Poem poem;
    Printer printer;
    std::optional<MenuOutcome> outcome;  // empty when the run was switched off by maxPolls

    explicit MenuRun(ReplayScript script) : devices(std::move(script)) {
        setUpConsole(console, devices);
        devices.console = &console;
    }

    void run() {
        try {
            outcome = runMenu(console, modes, items, position, poem, printer);
            devices.snapshot();
        } catch (const PowerOff&) {}
    }

    // Row 1 after poll k.
    const std::string& rowAfter(long k) const {
        return devices.rowOne.at(static_cast<std::size_t>(k));
    }
};

// The menu item that row 1 shows, told by its command letter text at columns 61 to 69; -1 for
// none.
inline int shownItem(const std::string& row) {
    static const char* const kNames[] = {"L - Legge", "S - Stamp", "A - Archi",
                                         "P - Pro  ", "X - Auto ", "C - Col  "};
    if (row.size() < 69) return -1;
    for (int i = 0; i < 6; ++i) {
        if (row.compare(60, 9, kNames[i]) == 0) return i;
    }
    return -1;
}

// The items shown after polls 1 to last, as runs of (item, number of polls).
inline std::vector<std::pair<int, int>> itemRuns(const MenuRun& run, long last) {
    std::vector<std::pair<int, int>> runs;
    for (long k = 1; k <= last; ++k) {
        const int item = shownItem(run.rowAfter(k));
        if (!runs.empty() && runs.back().first == item) {
            ++runs.back().second;
        } else {
            runs.emplace_back(item, 1);
        }
    }
    return runs;
}

// A poem whose lines are already shown: each text carries its 10-space indent.
inline Poem poemOf(const std::vector<std::string>& lines) {
    Poem poem;
    for (std::size_t i = 0; i < lines.size(); ++i) poem.lineText[i + 1] = lines[i];
    poem.lineCount = static_cast<double>(lines.size());
    return poem;
}

}  // namespace vm::test
