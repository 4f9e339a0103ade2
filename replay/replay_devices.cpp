// The replay devices: the screen kept in memory, the script's clock and keys, the report.
#include "replay/replay_devices.h"

#include "console/console.h"
#include "charset/cp437.h"

namespace vm {

// Runs the program's devices from a script held in memory. Keys, clock and poll counts come from
// input_, bells are counted, and printing goes to the script's file if it names one. Polls pass
// through aboutToPoll with their number, whether made singly or skipped in bulk. After the run,
// replayReport turns the console and the counters into text.
ReplayDevices::ReplayDevices(ReplayScript script) : input_(std::move(script)) {}

void ReplayDevices::show(const Grid&) {}

std::string ReplayDevices::pollKey() {
    aboutToPoll(input_.polls() + 1);
    return input_.pollKey();
}

long ReplayDevices::idlePolls(long most) {
    const long first = input_.polls() + 1;
    long empty = 0;
    try {
        empty = input_.idlePolls(most);
    } catch (const PowerOff&) {
        // When the power-off cuts the skip short no count comes back, so only the first poll is
        // announced before the exception goes on.
        aboutToPoll(first);
        throw;
    }
    // The skipped polls are announced afterwards, one by one: with 10 polls made and 3 skipped,
    // the numbers are 11, 12 and 13.
    for (long poll = first; poll < first + empty; ++poll) aboutToPoll(poll);
    return empty;
}

long ReplayDevices::pollsUntilClockMoves(std::int32_t hundredths) {
    return input_.pollsUntilClockMoves(hundredths);
}

void ReplayDevices::bell() { ++bells_; }

std::int32_t ReplayDevices::clockHundredths() { return input_.clockHundredths(); }

void ReplayDevices::awaitKeyAfterFatal() { input_.dropWaitingKeys(); }

PrinterFailure ReplayDevices::printerSend(std::string_view bytes) {
    if (input_.script().printerFile.empty()) return PrinterFailure::unavailable;
    if (!printer_.is_open()) {
        // The run's first print starts the file afresh; a print after a release adds to it.
        printer_.clear();
        printer_.open(input_.script().printerFile,
                      std::ios::binary | (printerOpened_ ? std::ios::app : std::ios::trunc));
        if (!printer_) return PrinterFailure::unavailable;
        // Set only after a successful open, so a failed first attempt still leaves the next one to
        // truncate the file.
        printerOpened_ = true;
    }
    printer_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing makes a write error show in this call's result. The stream then stays failed, and
    // later sends report ioError until a release closes it.
    printer_.flush();
    return printer_ ? PrinterFailure::none : PrinterFailure::ioError;
}

PrinterFailure ReplayDevices::printerRelease() {
    if (!printer_.is_open()) return PrinterFailure::none;
    printer_.close();
    return printer_ ? PrinterFailure::none : PrinterFailure::ioError;
}

std::string replayReport(const Console& console, const ReplayDevices& devices, int exitStatus) {
    std::string out = "exit " + std::to_string(exitStatus) + "\n";
    out += "polls " + std::to_string(devices.polls()) + "\n";
    out += "bells " + std::to_string(devices.bells()) + "\n";
    out += "cursor " + std::to_string(console.row) + " " + std::to_string(console.column) + "\n";
    out += "screen\n";
    for (const auto& row : console.grid) {
        // The glyph table shows byte 0 as a space and the bytes 32 to 126 as themselves.
        for (const Cell& cell : row) appendCp437Utf8(out, cell.character);
        out += '\n';
    }
    out += "colours\n";
    for (const auto& row : console.grid) {
        for (const Cell& cell : row) {
            // Blank cells show a dot whatever their colour; others show one hex digit, so colour
            // 12 is c.
            out += (cell.character == ' ' || cell.character == 0)
                       ? '.'
                       : "0123456789abcdef"[cell.colour & 15];
        }
        out += '\n';
    }
    return out;
}

}  // namespace vm
