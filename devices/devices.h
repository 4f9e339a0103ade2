// The one interface between the program and the outside world: the screen, the keyboard, the
// bell, the clock and the printer. The real terminal and printer implement it, and so do the
// in-memory devices of the replay runner and the tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// One screen cell: a code page 437 byte and the foreground colour (0 to 15) it was written with.
struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t colour = 15;
    bool operator==(const Cell&) const = default;
};

// The whole screen, indexed [row - 1][column - 1].
using Grid = std::array<std::array<Cell, kColumns>, kRows>;

// Hundredths of a second in a day: the clock's readings run from 0 to kHundredthsPerDay - 1.
inline constexpr std::int32_t kHundredthsPerDay = 8'640'000;

class Devices {
public:
    virtual ~Devices() = default;

    // Brings the screen up to date with the grid.
    virtual void show(const Grid& grid) = 0;
    // The oldest waiting key press as its key-poll text (1 or 2 bytes), or "" when none waits.
    virtual std::string pollKey() = 0;
    virtual void bell() = 0;
    // The local time of day in hundredths of a second since midnight.
    virtual std::int32_t clockHundredths() = 0;

    // The fatal stop's end: a short pause, then every waiting key is thrown away and the call
    // returns after one more key press (at once when the keyboard is closed).
    virtual void awaitKeyAfterFatal() = 0;

    // Sends bytes to the printer, opening it on the first call. Returns "" when they were taken,
    // otherwise the failure's message ("Device unavailable", "Device timeout", ...).
    virtual std::string printerSend(std::string_view bytes) = 0;
    // Finishes whatever was sent so that nothing is lost; harmless when nothing was sent.
    virtual void printerRelease() = 0;
};

}  // namespace vm
