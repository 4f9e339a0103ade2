// The program's entry point: answers the command line's options, checks that it runs on a
// terminal, takes the terminal over, runs the program and, however the run ends, gives the
// terminal back as it found it.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "charset/terminal_text.h"
#include "device_interface/exit_status.h"

#include "devices/real_devices.h"
#include "devices/signals/signals.h"
#include "devices/terminal/terminal_setup.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "driver/program.h"
#include "runtime/version.h"

namespace {

// A line on standard error, in the locale's characters.
void reportFailure(const std::string& what) {
    std::fputs(vm::inLocaleCharacters("versimacchinatore: " + what + "\n").c_str(), stderr);
}

int refuse(const vm::TerminalRefusal& refusal) {
    reportFailure(refusal.reason);
    return vm::kStatusFailure;
}

// The end at a failure that the run's own stops do not cover (memory that runs out outside the
// run, an exception the program does not know), called from the handler that caught it: the
// terminal given back without the last screen, and a line that says what failed.
int endAtUnknownFailure(std::optional<vm::RealDevices>& devices) {
    if (devices) devices->finish(false);
    try {
        throw;
    } catch (const std::bad_alloc&) {
        reportFailure("memoria esaurita");
    } catch (const std::exception& error) {
        reportFailure(error.what());
    } catch (...) {
        reportFailure("errore interno");
    }
    return vm::kStatusFailure;
}

}  // namespace

int main(int argc, char* argv[]) {
    const vm::BuildFacts build{std::string(vm::programVersion()), VM_DATA_DIR};
    if (auto status = vm::answerCommandLine(argc, argv, build, stdout, stderr)) return *status;

    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        return refuse(vm::TerminalRefusal{"serve un terminale interattivo"});
    }
    // Before the terminal library starts, which then leaves these signals to us.
    vm::installEndSignals();

    std::optional<vm::RealDevices> devices;
    try {
        devices.emplace();
    } catch (const vm::TerminalRefusal& refusal) {
        return refuse(refusal);
    } catch (...) {
        return endAtUnknownFailure(devices);
    }

    try {
        auto program = std::make_unique<vm::Program>();
        program->installedVocabulary = build.installedVocabulary;
        program->checkerCommand = vm::checkerCommandOfThisProgram();
        int status = vm::runProgram(*program, *devices);
        const bool printed = devices->finish(true);
        // A run whose printed lines did not all reach the printer is no success; a signal that
        // stopped the wait for the spooler at the end ends the run as signals do.
        if (!printed && status == vm::kStatusDone) status = vm::kStatusPrintLost;
        if (const int signal = vm::pendingEndSignal(); signal != 0) {
            status = vm::kStatusSignalBase + signal;
        }
        // After the terminal is restored, where the shell's prompt follows it.
        std::fputs(vm::inLocaleCharacters(program->closingReport).c_str(), stderr);
        return status;
    } catch (const vm::SignalEnd& end) {
        // The poem, or the report, stays on the terminal as after key 2.
        devices->finish(true);
        return vm::kStatusSignalBase + end.signal;
    } catch (...) {
        return endAtUnknownFailure(devices);
    }
}
