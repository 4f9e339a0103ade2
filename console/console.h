// The console: an 80 x 25 grid of code page 437 characters in the 16 PC text colours on black.
// Rows 1 to 24 form the text window, which scrolls; row 25 never scrolls. All text the program
// shows goes through the writing rule here, so where the cursor stands after every text, and
// when a text moves to the next row, are decided in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "device_interface/devices.h"

namespace vm {

inline constexpr int kWindowRows = 24;   // rows 1 to 24 scroll; row 25 stays put
inline constexpr int kPendingWrap = 81;  // cursor column after a character in column 80

struct Console {
    Devices* devices = nullptr;  // where every change is shown; set by setUpConsole
    Grid grid{};                 // the cells, [row - 1][column - 1]
    bool changed = false;        // a cell has been written since the devices last showed the grid
    int row = 1;                 // 1 to 25
    int column = 1;              // 1 to 81; 81 is the pending wrap
    int foreground = 15;         // colour of the characters written from now on, 0 to 15
    int background = 0;          // colour that colour 0 shows as, for the whole screen, 0 to 15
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
// The key poll: the oldest waiting key press as its key-poll text, or "" when none waits.
std::string readKey(Console& console);
void bell(Console& console);
// Keeps the screen as it stands for a while, on devices that run in real time.
void holdScreen(Console& console, int milliseconds);

// Empty key polls that the devices have made ahead of a loop and the loop has not yet taken.
struct IdlePolls {
    long empty = 0;
};
// The loop's next key poll, where the loop's screen may stay the same for many polls. When no
// poll made ahead is left, idleAhead() gives the polls the loop can make from here up to the next
// one after which its screen changes, that one included; for more than one, the devices first
// wait until a key is waiting or that many polls have passed. An empty poll made ahead gives
// "", as one made alone does; a key is always taken by a poll of its own.
std::string readKeyAfterIdlePolls(Console& console, IdlePolls& ahead,
                                  const std::function<long()>& idleAhead);

// The writing rule's pieces, shared with the fatal stop's report.
void endRow(Console& console);
void writeCharacter(Console& console, std::uint8_t character);
// Shows the changes on the devices; every console operation ends with it.
void present(Console& console);

// Number layout of one value in a field of integer width w and d decimals ("####.#" is w 4, d 1);
// hasPoint tells whether the field shows a point.
std::string layoutNumber(double value, int width, int decimals, bool hasPoint);

// A finite value above 0 rounded to `significant` decimal digits (1 to 30), exactly as the C
// library's "%.*e" rounds it (the value's exact binary expansion, halves to even): the digits,
// and the power of ten of the first one.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};
DecimalDigits roundedDigits(double magnitude, int significant);

}  // namespace vm
