// The real devices: each call passed to the terminal, the printer or the wall clock.
#include "devices/real_devices.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "charset/terminal_text.h"
#include "devices/signals/signals.h"

namespace vm {

void RealDevices::show(const Grid& grid) {
    checkEndSignal();
    terminal_.show(grid);
}

// No signal check here, unlike show: the call goes straight to the terminal.
std::string RealDevices::pollKey() { return terminal_.pollKey(); }

long RealDevices::idlePolls(long most) { return terminal_.idlePolls(most); }

// One poll stands for one hundredth, so the count passes through unchanged: 150 hundredths are 150
// polls, about 1.5 seconds.
long RealDevices::pollsUntilClockMoves(std::int32_t hundredths) { return hundredths; }

void RealDevices::bell() { terminal_.bell(); }

std::int32_t RealDevices::clockHundredths() {
    checkEndSignal();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    // A leap second (second 60) counts as the last hundredths of second 59.
    int second = std::min(local.tm_sec, 59);
    auto hundredths = static_cast<std::int32_t>(now.tv_nsec / 10'000'000);
    return clockReading(local.tm_hour, local.tm_min, second, hundredths);
}

void RealDevices::holdScreen(int milliseconds) { terminal_.holdScreen(milliseconds); }

void RealDevices::awaitKeyAfterFatal() { terminal_.awaitKeyAfterFatal(); }

void RealDevices::checkForEnd() { checkEndSignal(); }

PrinterFailure RealDevices::printerSend(std::string_view bytes) {
    checkEndSignal();
    const PrinterFailure failure = [&] {
        const BrokenPipesOfOwnWrites pipes;
        return printer_.send(bytes);
    }();
    // A signal that interrupted the spooler's answer ends the program; it is not a printer fault.
    checkEndSignal();
    return failure;
}

PrinterFailure RealDevices::printerRelease() {
    checkEndSignal();
    const PrinterFailure failure = [&] {
        const BrokenPipesOfOwnWrites pipes;
        return printer_.release();
    }();
    checkEndSignal();
    return failure;
}

bool RealDevices::finish(bool keepScreen) {
    terminal_.restore(keepScreen);
    printer_.onSlowRelease([] {
        std::fputs(
            "versimacchinatore: in attesa del servizio di stampa, che deve ancora chiudere "
            "la stampa (Ctrl-C per non attendere)\n",
            stderr);
    });
    // The wait for the spooler is the end's last: an ending signal cuts it at once, and says what
    // is then not printed.
    if (const std::size_t lines = printer_.linesToFinish(); lines > 0) {
        endAtOnceWhileWaiting(inLocaleCharacters(
            "versimacchinatore: stampa non completata: " + std::to_string(lines) +
            " righe non sono arrivate alla stampante\n"));
    }
    const PrinterFailure failure = [&] {
        const BrokenPipesOfOwnWrites pipes;
        return printer_.finishRun();
    }();
    endNoLongerAtOnce();
    const bool printed = failure == PrinterFailure::none && printer_.linesNotPrinted() == 0;
    if (!printed) {
        const std::string cause(printerFailureName(failure));
        std::fprintf(stderr, "versimacchinatore: stampa non completata (%s)", cause.c_str());
        if (printer_.linesNotPrinted() > 0) {
            std::fprintf(stderr, ": %zu righe non sono arrivate alla stampante",
                         printer_.linesNotPrinted());
        }
        std::fputs("\n", stderr);
    }
    return printed;
}

}  // namespace vm
