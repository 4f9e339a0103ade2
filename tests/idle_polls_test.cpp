// Idle polls made ahead: where the screen stays the same, the title countdown and the menu let the
// devices make many empty polls in one wait and then take them one by one. Every whole run must
// come out exactly as when the devices make one poll per wait: the same report, the same clock
// readings, the same printed bytes, whatever the clock's tick and wherever the keys come.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/driver.h"
#include "driver/program.h"
#include "replay/replay_devices.h"
#include "replay/replay_options.h"
#include "temp_dir.h"

namespace vm {
namespace {

using test::TempDir;

// The replay devices, noting the menu row and the countdown row as they stand before every poll
// and counting the polls made ahead; with onePollAtATime they never make more than one poll in a
// wait, so that the program goes poll by poll. A poll made ahead sees the screen as it stands
// before the wait: nothing on it may change before the last poll of the wait.
class CountingDevices : public ReplayDevices {
public:
    CountingDevices(ReplayScript script, bool onePollAtATime, const Console& console)
        : ReplayDevices(std::move(script)), onePollAtATime_(onePollAtATime), console_(console) {}
    long idlePolls(long most) override {
        ++waits;
        const long empty = ReplayDevices::idlePolls(onePollAtATime_ ? 1 : most);
        madeAhead += empty;
        return empty;
    }
    std::vector<std::string> rows;  // [k - 1]: rows 1 and 9 before poll k
    long waits = 0;                 // calls of idlePolls
    long madeAhead = 0;             // polls they made

private:
    void aboutToPoll(long) override {
        std::string text;
        for (int r : {0, 8}) {
            for (const Cell& cell : console_.grid[static_cast<std::size_t>(r)]) {
                text += static_cast<char>(cell.character);
            }
        }
        rows.push_back(std::move(text));
    }

    bool onePollAtATime_;
    const Console& console_;
};

struct Outcome {
    std::string report;
    std::vector<std::string> rows;
    long readings = 0;
    std::string printed;
    long polls = 0;
    long waits = 0;
    long madeAhead = 0;
};

// The whole program on the shipped vocabulary, with the printer a file in `dir`.
Outcome runWhole(ReplayScript script, bool onePollAtATime, const TempDir& dir) {
    script.printerFile = (dir.path() / (onePollAtATime ? "printer-one" : "printer-ahead")).string();
    auto program = std::make_unique<Program>();
    CountingDevices devices(script, onePollAtATime, program->console);
    int status = 3;
    try {
        status = runProgram(*program, devices);
    } catch (const PowerOff&) {
        devices.printerRelease();
    }
    Outcome outcome;
    outcome.report = replayReport(program->console, devices, status);
    outcome.readings = devices.clockReadings();
    std::ifstream printed(script.printerFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << printed.rdbuf();
    outcome.printed = bytes.str();
    outcome.rows = std::move(devices.rows);
    outcome.polls = devices.polls();
    outcome.waits = devices.waits;
    outcome.madeAhead = devices.madeAhead;
    return outcome;
}

ReplayScript scriptOf(const char* clock, std::int32_t tick,
                      std::vector<std::pair<long, std::string>> keys, long maxPolls) {
    std::vector<std::string> args = {
        "--clock", clock, "--tick", std::to_string(tick), "--max-polls", std::to_string(maxPolls)};
    ParsedOptions parsed = parseReplayOptions(args);
    EXPECT_FALSE(parsed.refused()) << parsed.refusal;
    ReplayScript script = std::move(parsed.script);
    for (auto& [poll, key] : keys) script.keys.emplace(poll, std::move(key));
    return script;
}

TEST(IdlePolls, WholeRunsComeOutAsWithOnePollAtATime) {
    struct Case {
        const char* name;
        const char* clock;
        std::int32_t tick;
        std::vector<std::pair<long, std::string>> keys;
        long maxPolls;
    };
    const Case cases[] = {
        {"tick 1, the countdown to its end, the menu to the power-off", "12:00:00.00", 1, {}, 1800},
        {"tick 7 overshoots the figures' edges", "12:00:00.00", 7, {}, 1400},
        {"tick 3, power-off in the middle of a wait", "09:30:15.37", 3, {}, 777},
        {"tick 13, a key in the countdown", "12:00:00.00", 13, {{30, "x"}}, 1200},
        {"tick 0: the countdown never ends without a key", "12:00:00.00", 0, {{950, "q"}}, 2500},
        {"tick 0, no key at all", "12:00:00.00", 0, {}, 1500},
        {"tick 100, a second a reading", "12:00:00.00", 100, {}, 900},
        {"tick 499 closes the window at its second reading", "12:00:00.00", 499, {}, 700},
        {"a tick of almost a day", "12:00:00.00", kHundredthsPerDay - 1, {}, 700},
        {"across midnight", "23:59:58.50", 1, {}, 1300},
        {"across midnight with tick 9", "23:59:57.00", 9, {}, 1300},
        {"menu commands, toggles and a new poem",
         "12:00:00.00",
         1,
         {{620, "L"},
          {700, "P"},
          {701, "x"},
          {850, "C"},
          {990, "A"},
          {1100, "1"},
          {1400, "X"},
          {2100, "2"}},
         5000},
        {"keys on the same poll and back to back",
         "12:00:00.00",
         2,
         {{510, "c"}, {510, "c"}, {511, "p"}, {512, "\r"}, {900, std::string("\0;", 2)}},
         1500},
        {"printing takes polls of its own",
         "12:00:00.00",
         1,
         {{600, "S"}, {605, "S"}, {900, "2"}},
         3000},
        {"the last poll allowed is the one before a key", "12:00:00.00", 1, {{801, "1"}}, 800},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const ReplayScript script = scriptOf(c.clock, c.tick, c.keys, c.maxPolls);
        const Outcome ahead = runWhole(script, false, dir);
        const Outcome one = runWhole(script, true, dir);
        EXPECT_EQ(ahead.report, one.report) << c.name;
        EXPECT_EQ(ahead.readings, one.readings) << c.name;
        EXPECT_EQ(ahead.printed, one.printed) << c.name;
        ASSERT_EQ(ahead.rows.size(), one.rows.size()) << c.name;
        const auto differ = std::mismatch(ahead.rows.begin(), ahead.rows.end(), one.rows.begin());
        EXPECT_TRUE(differ.first == ahead.rows.end())
            << c.name << ": the screens part before poll " << differ.first - ahead.rows.begin() + 1;
        // Most polls were made ahead, in waits that each stand for many polls.
        EXPECT_GT(ahead.madeAhead * 10, ahead.polls * 8) << c.name;
        EXPECT_LT(ahead.waits * 8, ahead.polls) << c.name;
    }
}

}  // namespace
}  // namespace vm
