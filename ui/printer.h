// The line printer: 80 characters a line, carriage return and line feed line ends, never a form
// feed; and the print command, which sends the poem to it.
#pragma once

#include <string>
#include <string_view>

#include "composer/poem.h"
#include "console/console.h"

namespace vm {

inline constexpr int kPrinterWidth = 80;

// The printer rule's state for the whole run; the devices open the printer on the first byte.
struct Printer {
    double column = 0;  // bytes sent since the last line end, 0 to 80
};

// Sends a text by the printer rule; the printed line does not end.
void printerText(Printer& printer, Devices& devices, std::string_view text);
// Sends a text by the printer rule, then a line end.
void printerLine(Printer& printer, Devices& devices, std::string_view text);

// Prints a line holding one space, then every poem line behind two spaces, polling the keyboard
// after each; returns what the last poll read.
std::string printPoem(Console& console, const Poem& poem, Printer& printer);

}  // namespace vm
