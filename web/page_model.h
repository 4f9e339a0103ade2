// What the browser page shows, worked out without a browser: each screen row as runs of one
// colour, the print area's text, the page's key codes and the table of them it is sent, and
// the screen's text that is shown for reading and told to a screen reader after each burst of
// writing.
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

// The page's code for a key: a typed character is its code point; a key without a character is
// this plus its PC scan code, all codes of characters being below it.
inline constexpr int kPageNoCharacter = 0x110000;

// The key-poll text of the page's code for a key; "" for a negative code (no key).
std::string keyOfPageCode(int code);

// The table the page turns key events into codes with, as JSON: {"noCharacter": the code
// above, "named": {browser key name: scan code}, "control": {"Enter": 13, ...}, "alt": {key:
// scan code of Alt with it}}.
std::string pageKeyTable();

// What is shown for reading and told to a screen reader: at each key poll, the text of the
// rows below the status line whose text changed since the last poll, when they are two or more
// (the title, a finished poem, the fatal report). The status line (row 1: the banner, the
// stanza count, the rotating menu) is never told, a single row that changes from poll to poll
// (the countdown) is left to be read on demand, and a redraw in other colours changes no text.
struct Announcer {
    // Each row's text at the last poll, and the cells it was read from: a row whose cells have
    // not changed is not read again. At first a blank screen's.
    std::vector<std::string> rows = std::vector<std::string>(kRows, std::string(kColumns, ' '));
    Grid cells{};
};
// The text to announce at this poll, "" when there is none: the changed rows, the blanks at
// both their ends left out, one line each, empty lines left out.
std::string announcementAtPoll(Announcer& announcer, const Grid& grid);

}  // namespace vm
