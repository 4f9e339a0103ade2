// A replay's script: the clock's readings and the key presses, poll by poll. The replay runner's
// devices take their clock and keys from it, and so does a scripted run of the browser edition.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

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

class ScriptedInput {
public:
    explicit ScriptedInput(ReplayScript script);

    // The next key poll's text ("" when no key waits); PowerOff once the script's polls are spent.
    std::string pollKey();
    // Empty polls made ahead, as the devices' idlePolls makes them: up to `most`, stopping before
    // the poll that finds a key and at the script's last poll; 0 when a key waits already, and
    // PowerOff once the script's polls are spent.
    long idlePolls(long most);
    // The readings, one per poll, until the clock shows at least `hundredths` more than at the
    // last reading: the clock moves by the tick at each reading, and never with tick 0.
    long pollsUntilClockMoves(std::int32_t hundredths) const;
    // The next reading of the scripted clock, in hundredths since midnight.
    std::int32_t clockHundredths();
    // Whether the script's polls are spent: the next key poll or idle polls power off.
    bool poweredOff() const { return polls_ >= script_.maxPolls; }
    // Throws away the keys pressed but not yet taken.
    void dropWaitingKeys() { queue_.clear(); }

    const ReplayScript& script() const { return script_; }
    long polls() const { return polls_; }
    long clockReadings() const { return readings_; }

private:
    ReplayScript script_;
    std::deque<std::string> queue_;  // keys pressed and not yet taken, oldest first
    long polls_ = 0;                 // key polls made
    long readings_ = 0;              // clock readings taken
};

}  // namespace vm
