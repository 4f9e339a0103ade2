// versimacchinatore-replay: runs the whole program on in-memory devices and prints its report.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "charset/terminal_text.h"
#include "device_interface/exit_status.h"
#include "driver/driver.h"
#include "driver/program.h"
#include "replay/replay_devices.h"
#include "replay/replay_options.h"

namespace {

constexpr const char* kUsage =
    "Usage: versimacchinatore-replay [OPTION]...\n"
    "Runs the whole program on in-memory devices, in the folder that holds DATI, and prints\n"
    "its report (exit status, polls, bells, cursor, screen and colours) on standard output.\n"
    "\n"
    "  --clock HH:MM:SS.cc  the clock's first reading (default 12:00:00.00)\n"
    "  --tick N             hundredths the clock moves on after each reading (default 1)\n"
    "  --key N:TEXT         a key press joining the type-ahead just before key poll N\n"
    "                       (repeatable; escapes \\r \\e \\b \\t \\0 \\\\ \\xHH)\n"
    "  --max-polls N        stop once N key polls are made (default 1000000; exit 3)\n"
    "  --printer FILE       the printer writes to FILE, a regular file (default: no printer)\n"
    "  -h, --help           show this help and exit\n";

// Whether --help (or -h) stands where an option stands.
bool asksForHelp(const std::vector<std::string>& args) {
    // Options come in pairs of name and value, so only even positions are looked at: in "--printer
    // -h" the -h is a file name and does not ask for help.
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (args[i] == "--help" || args[i] == "-h") return true;
    }
    return false;
}

// Writes the text on standard output; false when it did not all get there (a full disk, a closed
// standard output), which standard error then says, naming what it was.
bool written(const std::string& text, const char* what) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
    std::fprintf(stderr, "versimacchinatore-replay: cannot write the %s\n", what);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (asksForHelp(args)) return written(kUsage, "help") ? vm::kStatusDone : vm::kStatusFailure;
    vm::ParsedOptions options = vm::parseReplayOptions(args);
    if (options.refused()) {
        std::fprintf(stderr, "versimacchinatore-replay: %s\n", options.refusal.c_str());
        return vm::kStatusFailure;
    }
    vm::ReplayDevices devices(std::move(options.script));
    auto program = std::make_unique<vm::Program>();
    program->checkerCommand = vm::checkerCommandOfThisProgram();
    int status;
    try {
        status = vm::runProgram(*program, devices);
    } catch (const vm::PowerOff&) {
        devices.printerRelease();
        status = vm::kStatusPoweredOff;
    }
    const bool reported = written(vm::replayReport(program->console, devices, status), "report");
    // What the program tells on standard error after its end, as the real program does.
    std::fputs(vm::inLocaleCharacters(program->closingReport).c_str(), stderr);
    return reported ? vm::kStatusDone : vm::kStatusFailure;
}
