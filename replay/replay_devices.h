// In-memory devices for running the whole program deterministically: a scripted clock, scripted
// key presses, a bell counter and a printer that is a file (or absent).
#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "devices/devices.h"

namespace vm {

struct ReplayScript {
    std::int32_t clockStart = 12 * 3600 * 100;  // hundredths since midnight of the first reading
    std::int32_t tick = 1;                      // hundredths the clock moves on after each reading
    std::multimap<long, std::string> keys;      // poll number -> key-poll text pressed before it
    long maxPolls = 1'000'000;                  // polls allowed before the power goes off
    std::string printerFile;                    // "" when the printer is absent
};

// Raised when the run has made its allowed number of polls, as if the machine were switched off.
struct PowerOff {};

class ReplayDevices : public Devices {
public:
    explicit ReplayDevices(ReplayScript script);

    void show(const Grid& grid) override;
    std::string pollKey() override;
    void bell() override;
    std::int32_t clockHundredths() override;
    void awaitKeyAfterFatal() override;
    std::string printerSend(std::string_view bytes) override;
    void printerRelease() override;

    long polls() const { return polls_; }
    long bells() const { return bells_; }
    long clockReadings() const { return readings_; }

private:
    ReplayScript script_;
    std::deque<std::string> queue_;  // keys pressed and not yet taken, oldest first
    long polls_ = 0;                 // key polls made so far
    long bells_ = 0;                 // bells sounded so far
    long readings_ = 0;              // clock readings taken so far
    std::ofstream printer_;          // the printer file, open from the first byte printed
};

// "\r", "\e", "\b", "\t", "\0", "\\" and "\xHH" in a key text; false for a malformed escape.
bool decodeKeyText(const std::string& written, std::string& key);
// Parses the runner's options; false with a message for a bad one.
bool parseReplayOptions(const std::vector<std::string>& args, ReplayScript& script,
                        std::string& error);

struct Console;
// The runner's report: exit status, polls, bells, cursor, then the screen and its colours.
std::string replayReport(const Console& console, const ReplayDevices& devices, int exitStatus);

}  // namespace vm
