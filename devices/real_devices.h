// The program's devices on the real machine: the ncursesw terminal, the wall clock and the
// spooler's printer. Every call first looks for an ending signal and raises SignalEnd if one
// has arrived.
#pragma once

#include "devices/printer/cups_printer.h"
#include "device_interface/devices.h"
#include "devices/signals/signals.h"
#include "devices/terminal/terminal.h"

namespace vm {

class RealDevices : public Devices {
public:
    // Takes over the terminal; throws TerminalRefusal when it cannot.
    RealDevices() = default;

    void show(const Grid& grid) override;
    std::string pollKey() override;
    long idlePolls(long most) override;
    // A hundredth of the wall clock passes with each 10 ms poll.
    long pollsUntilClockMoves(std::int32_t hundredths) override;
    void bell() override;
    std::int32_t clockHundredths() override;
    void holdScreen(int milliseconds) override;
    void awaitKeyAfterFatal() override;
    void checkForEnd() override;
    PrinterFailure printerSend(std::string_view bytes) override;
    PrinterFailure printerRelease() override;

    // The end of the run: gives the terminal back as it was found, then, with keepScreen, leaves
    // the last screen on it; finishes the print job, saying on standard error when the spooler
    // keeps it waiting for more than a second and when the job could not be finished. Returns
    // false when lines that the printer had taken never reached it: their job was lost, or
    // could not be finished, and no new job took them by the end. Raises nothing.
    bool finish(bool keepScreen);

private:
    // Declared in this order so that, should finish never run, the print job is finished before
    // the terminal is given back.
    CursesTerminal terminal_;
    CupsPrinter printer_{waitInterrupted(), descriptorToCut()};
};

}  // namespace vm
