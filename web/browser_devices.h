// The program's devices in a web page: the screen is the page's 25 rows of text, the keyboard
// its key events, the clock the browser's local time, the bell a short tone, the printer the
// page's print area. Waiting hands control back to the browser (the program's loops stay as
// they are and are resumed when the wait ends). With a script the clock and keys are the
// replay's instead, and nothing waits; the run ends there when the script's polls are spent.
#pragma once

#include <optional>

#include "device_interface/devices.h"
#include "replay/scripted_input.h"
#include "web/page_model.h"

namespace vm {

class BrowserDevices : public Devices {
public:
    explicit BrowserDevices(std::optional<ReplayScript> script);

    // The program's three mode flags, which the page shows beside the screen: each 0 when the
    // mode is off, and not 0 (-1) when it is on.
    struct ModeFlagsRead {
        const double* professional = nullptr;
        const double* automatic = nullptr;
        const double* colour = nullptr;
    };
    // Where the modes are read; the page is told them now and at every poll that finds them
    // changed. (Plain pointers: a callable kept here would put every copy of one among the
    // functions that can be on the stack while the page waits.)
    void watchModes(ModeFlagsRead flags);

    void show(const Grid& grid) override;
    std::string pollKey() override;
    long idlePolls(long most) override;
    // The browser's clock moves on a hundredth per 10 ms poll; a script's by its tick.
    long pollsUntilClockMoves(std::int32_t hundredths) override;
    void bell() override;
    std::int32_t clockHundredths() override;
    // The page waits, its key events queued meanwhile, with the screen held told when it is a new
    // one; a scripted run does not wait.
    void holdScreen(int milliseconds) override;
    void awaitKeyAfterFatal() override;
    // The page cannot end a run: the program always runs to its end.
    void checkForEnd() override {}
    PrinterFailure printerSend(std::string_view bytes) override;
    PrinterFailure printerRelease() override;

    // The end of the run: the page keeps the last screen and offers to start again.
    void finish(int exitStatus);
    // The same where the run stands, in the page's program, which catches no exceptions: the
    // program's functions are left on the stack as they are, and the stack to the browser.
    [[noreturn]] void finishHere(int exitStatus);

private:
    // Tells the page the screen's text to read, when a new screen stands, and the modes.
    void announce(const Grid& grid);
    void tellModes();
    // The key typed longest ago, "" when none waits.
    std::string takeTypedKey();
    // Tells the page the counts; true when a scripted run, which never waits, has made enough
    // polls since pollsBefore to let the page draw (the caller then yields to it).
    bool counted(long pollsBefore);

    std::optional<ScriptedInput> script_;  // the replay's clock and keys; empty in real time
    Grid drawn_{};                         // the screen as the page shows it
    bool drawnOnce_ = false;               // whether the page shows anything of the program's yet
    Announcer announcer_;
    ModeFlagsRead modes_;    // the program's mode flags; none until watched
    int modesTold_ = -1;     // the modes the page was told last, one bit each; -1 for none
    PrintArea printArea_;    // the print command's bytes so far
    bool printing_ = false;  // bytes were sent and the print dialog has not been offered
    double nextPollMs_ = 0;  // when the running poll's wait ends, on the page's clock
    std::string pending_;    // a key that ended idlePolls' wait, for the next pollKey
    long polls_ = 0;         // key polls made
    long bells_ = 0;         // bells sounded
};

}  // namespace vm
