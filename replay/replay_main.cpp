// versimacchinatore-replay: runs the whole program on in-memory devices and prints its report.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for before the options are parsed, so "--tick x --help" shows the help and does not
    // complain about the tick.
    if (asksForHelp(args)) {
        std::fputs(kUsage, stdout);
        // Output to stdout may be buffered, so a failure such as a full disk may show only at the
        // flush; without it the run would report success.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fputs("versimacchinatore-replay: cannot write the help\n", stderr);
            return vm::kStatusFailure;
        }
        return vm::kStatusDone;
    }
    vm::ReplayScript script;
    std::string error;
    if (!vm::parseReplayOptions(args, script, error)) {
        std::cerr << "versimacchinatore-replay: " << error << "\n";
        return vm::kStatusFailure;
    }
    vm::ReplayDevices devices(script);
    // Created outside the try block so that the console and the closing report can still be read
    // after PowerOff has unwound runProgram.
    auto program = std::make_unique<vm::Program>();
    int status;
    try {
        status = vm::runProgram(*program, devices);
    } catch (const vm::PowerOff&) {
        // PowerOff can leave runProgram at any key poll, so the printer file is closed here,
        // before the report is printed.
        devices.printerRelease();
        status = vm::kStatusPoweredOff;
    }
    std::cout << vm::replayReport(program->console, devices, status);
    // What the program tells on standard error after its end, as the real program does.
    std::cerr << vm::inLocaleCharacters(program->closingReport);
    // The program's own status appears only in the report's exit line; the runner ends with this
    // status even after a fatal stop or a power-off that was reported.
    return vm::kStatusDone;
}
