// Devices for unit tests: the replay devices with a frozen clock unless told otherwise, and a
// console, a random source and a clock on them.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "runtime/clock.h"
#include "console/console.h"
#include "runtime/fatal.h"
#include "runtime/random_source.h"
#include "replay/replay_devices.h"

namespace vm::test {

inline constexpr std::int32_t kNoon = 12 * 360000;

// A script whose clock starts at `start` (hundredths since midnight) and moves on `tick`
// hundredths after every reading.
inline ReplayScript clockScript(std::int32_t start, std::int32_t tick) {
    ReplayScript script;
    script.clockStart = start;
    script.tick = tick;
    return script;
}

inline ReplayScript frozenClock(std::int32_t hundredths = kNoon) {
    return clockScript(hundredths, 0);
}

struct ConsoleFixture {
    ReplayDevices devices{frozenClock()};
    Console console;
    RandomSource random;
    Clock clock{&devices};
    ConsoleFixture() { setUpConsole(console, devices); }

    // Row r (1-based) as 80 characters, each byte as itself.
    std::string row(int r) const {
        std::string text;
        for (const Cell& cell : console.grid[static_cast<std::size_t>(r - 1)]) {
            text += static_cast<char>(cell.character);
        }
        return text;
    }
};

// The message of the fatal stop that the action raises, or "(no fatal stop)".
inline std::string fatalMessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const FatalStop& stop) {
        return stop.message;
    }
    return "(no fatal stop)";
}

// A grid of blanks in colour 15 (as the console starts) with texts written into it:
// {row, column, colour, bytes}, from 1.
struct Written {
    int row;
    int column;
    std::uint8_t colour;
    std::string bytes;
};
inline Grid gridWith(std::initializer_list<Written> texts) {
    Grid grid{};
    for (const Written& w : texts) {
        for (std::size_t i = 0; i < w.bytes.size(); ++i) {
            grid[w.row - 1][w.column - 1 + i] = {static_cast<std::uint8_t>(w.bytes[i]), w.colour};
        }
    }
    return grid;
}

// A text padded with spaces to a whole row of 80 characters.
inline std::string padded(const std::string& text) {
    return text + std::string(text.size() < 80 ? 80 - text.size() : 0, ' ');
}

}  // namespace vm::test
