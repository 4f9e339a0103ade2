// In-memory devices for running the whole program deterministically: a scripted clock, scripted
// key presses, a bell counter and a printer that is a file (or absent).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "device_interface/devices.h"
#include "replay/scripted_input.h"

namespace vm {

class ReplayDevices : public Devices {
public:
    explicit ReplayDevices(ReplayScript script);

    void show(const Grid& grid) override;
    std::string pollKey() override;
    long idlePolls(long most) override;
    long pollsUntilClockMoves(std::int32_t hundredths) override;
    void bell() override;
    std::int32_t clockHundredths() override;
    void holdScreen(int) override {}
    void awaitKeyAfterFatal() override;
    void checkForEnd() override {}
    PrinterFailure printerSend(std::string_view bytes) override;
    PrinterFailure printerRelease() override;

    long polls() const { return input_.polls(); }
    long bells() const { return bells_; }
    long clockReadings() const { return input_.clockReadings(); }

protected:
    // Called with the number of every poll before it is made, by pollKey or by idlePolls, and of
    // the poll that the power-off stops. The polls that one idlePolls makes are all announced
    // before the program takes any of them; the screen does not change until the last of them.
    virtual void aboutToPoll(long) {}

private:
    ScriptedInput input_;         // the script's clock and keys
    long bells_ = 0;              // bells sounded so far
    std::ofstream printer_;       // the printer file, open from the first byte printed
    bool printerOpened_ = false;  // opened once in this run: opened again, it is appended to
};

struct Console;
// The runner's report: exit status, polls, bells, cursor, then the screen and its colours.
std::string replayReport(const Console& console, const ReplayDevices& devices, int exitStatus);

}  // namespace vm
