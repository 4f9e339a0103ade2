// What the browser page shows, worked out without a browser: each screen row as runs of one
// colour, the print area's text, the key a typed character stands for, and what a screen reader
// is told after each burst of writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device_interface/devices.h"

namespace vm {

// A stretch of one screen row drawn in one colour: its cells' glyphs in UTF-8.
struct ColourRun {
    std::uint8_t colour;  // 0 to 15
    int cells;            // how many cells it covers
    std::string text;     // their glyphs
    bool operator==(const ColourRun&) const = default;
};

// The row as runs of one colour, left to right, covering all 80 cells. A blank cell's colour
// cannot be seen, so blanks join the run they stand in (leading blanks the first run); a row
// of blanks is one run in colour 15.
std::vector<ColourRun> colourRuns(const std::array<Cell, kColumns>& row);

// The row's glyphs in UTF-8.
std::string rowText(const std::array<Cell, kColumns>& row);

// The page's print area: the bytes sent to the printer, each as its glyph, with every carriage
// return and line feed pair as one line break.
struct PrintArea {
    std::string text;         // what the area holds, in UTF-8
    bool heldReturn = false;  // the last byte was a carriage return whose pair may follow
};
void addPrinterBytes(PrintArea& area, std::string_view bytes);
// The area's text as it stands, a carriage return still held shown as its glyph.
std::string printAreaText(const PrintArea& area);

// The key-poll text of a typed character, as the terminal gives it: ASCII as itself, any other
// character as the byte whose glyph it is, or code 0 then 0 when no byte has it.
std::string keyTextOfCharacter(char32_t character);

// What a screen reader is told: at each key poll, the text of the rows whose text changed since
// the last poll, when they are two or more (the title, a finished poem, the fatal report). A
// single row that changes from poll to poll (the rotating menu, the countdown) is left to be
// read on demand, and a redraw in other colours changes no text.
struct Announcer {
    // Each row's text at the last poll; at first a blank screen's.
    std::vector<std::string> rows = std::vector<std::string>(kRows, std::string(kColumns, ' '));
};
// The text to announce at this poll, "" when there is none: the changed rows, blanks at their
// ends left out, one line each, empty lines left out.
std::string announcementAtPoll(Announcer& announcer, const Grid& grid);

}  // namespace vm
