// The console: an 80 x 25 grid of code page 437 characters in the 16 PC text colours on black.
// Rows 1 to 24 form the text window, which scrolls; row 25 never scrolls. All text the program
// shows goes through the writing rule here, so where the cursor stands after every text, and
// when a text moves to the next row, are decided in one place.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "devices/devices.h"

namespace vm {

inline constexpr int kWindowRows = 24;          // rows 1 to 24 scroll; row 25 stays put
inline constexpr int kPendingWrap = 81;         // cursor column after a character in column 80
inline constexpr std::uint32_t kRandomStart = 327680;  // random state when the program starts

struct Console {
    Devices* devices = nullptr;  // where every change is shown; set by setUpConsole
    Grid grid{};                 // the cells, [row - 1][column - 1]
    RowSet changedRows;          // rows written since the devices last showed the grid
    int row = 1;                 // 1 to 25
    int column = 1;              // 1 to 81; 81 is the pending wrap
    int foreground = 15;         // colour of the characters written from now on
    int background = 0;          // colour that colour 0 shows as, for the whole screen
    std::uint32_t randomState = kRandomStart;  // 24-bit state of the random source
};

void setUpConsole(Console& console, Devices& devices);
void clearScreen(Console& console);
void setColour(Console& console, int foreground);
void setColour(Console& console, int foreground, int background);
void setCursor(Console& console, int row, int column);
void printText(Console& console, std::string_view text);
void printLine(Console& console, std::string_view text);
// Fills the template's number fields with the values in turn, then ends the row.
void printFormatted(Console& console, std::string_view templateText,
                    std::initializer_list<double> values);
std::string readKey(Console& console);
void bell(Console& console);
float timeOfDay(Console& console);
inline constexpr int kRandomBits = 24;

// Moves the random source on by its 24-bit linear congruential step.
inline std::uint32_t advanceRandom(Console& console) {
    constexpr std::uint64_t kMultiplier = 16598013;
    constexpr std::uint64_t kIncrement = 12820163;
    constexpr std::uint64_t kModulus = 1ull << kRandomBits;
    console.randomState =
        static_cast<std::uint32_t>((console.randomState * kMultiplier + kIncrement) % kModulus);
    return console.randomState;
}
// The next value of the random source, in [0, 1): the new state over 2^24, exact in single
// precision.
inline float randomUnit(Console& console) {
    return static_cast<float>(advanceRandom(console)) / static_cast<float>(1u << kRandomBits);
}
// INT(r * n + k) for a fresh random value r, formed in double precision.
inline double drawInt(Console& console, double n, double k) {
    const double value = static_cast<double>(randomUnit(console)) * n + k;
    // The floor, without a library call.
    const double truncated = static_cast<double>(static_cast<std::int64_t>(value));
    return truncated > value ? truncated - 1 : truncated;
}
// The same draw for whole n and k from 0 to 2^28, in integers: r * n is then exact in double,
// so its floor is the state times n shifted down by 24 bits.
inline std::uint64_t drawWhole(Console& console, std::uint64_t n, std::uint64_t k) {
    return ((static_cast<std::uint64_t>(advanceRandom(console)) * n) >> kRandomBits) + k;
}
void seedRandom(Console& console, double value);

// The writing rule's pieces, shared with the fatal stop's report.
void endRow(Console& console);
void writeCharacter(Console& console, std::uint8_t character);
// Shows the changes on the devices; every console operation ends with it.
void present(Console& console);

// Seconds from startTime to now on the time of day, counted across midnight.
double elapsedSeconds(double now, double startTime);

// Number layout of one value in a field of integer width w and d decimals ("####.#" is w 4, d 1);
// hasPoint tells whether the field shows a point.
std::string layoutNumber(double value, int width, int decimals, bool hasPoint);

}  // namespace vm
