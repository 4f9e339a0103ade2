// The line printer: 80 characters a line, carriage return and line feed line ends, never a form
// feed; and the print command, which sends the poem to it. A printer that fails ends the print
// command, not the program: a bell and a notice on row 24 say why, and the menu goes on.
#pragma once

#include <string>
#include <string_view>

#include "composer/poem.h"
#include "console/console.h"

namespace vm {

inline constexpr int kPrinterWidth = 80;

// The printer rule's state for the whole run; the devices open the printer on the first byte.
struct Printer {
    double column = 0;         // bytes sent since the last line end, 0 to 80
    bool noticeShown = false;  // a failure's notice stands on row 24
};

// Sends a text by the printer rule; the printed line does not end. Returns why the printer did
// not take it; the column counts the text only when it was taken.
PrinterFailure printerText(Printer& printer, Devices& devices, std::string_view text);
// Sends a text by the printer rule, then a line end.
PrinterFailure printerLine(Printer& printer, Devices& devices, std::string_view text);

// The notice's text for a failure: "STAMPA NON RIUSCITA: " and the cause in Italian.
std::string printNotice(PrinterFailure failure);

// Prints a line holding one space, then every poem line behind two spaces, polling the keyboard
// after each, and releases the printer, which finishes the command's job; returns what the last
// poll read. When the printer fails, or its job cannot be finished, sends and polls no more:
// rings the bell, writes the notice at row 24, column 11, in colour 12, puts back the colour and
// the cursor, releases the printer (the next print opens it anew, at column 0) and returns "".
std::string printPoem(Console& console, const Poem& poem, Printer& printer);

// The start of a poem cycle: a notice that still stands is blanked by 79 spaces from row 24,
// column 1.
void clearPrintNotice(Console& console, Printer& printer);

}  // namespace vm
