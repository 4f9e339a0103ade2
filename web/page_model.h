// What the browser page shows, worked out without a browser: each screen row as runs of one
// colour, the print area's text, the page's key codes and the table it is sent with them, the
// clock's reading of the page's local time, and the screen's text that is told to a screen
// reader when the program has drawn a new screen.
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

// The page's table, as JSON: {"rows": the screen's rows, for which the page makes its rows;
// then what it turns key events into codes with: "noCharacter": the code above, "named":
// {browser key name: scan code}, "control": {"Enter": 13, ...}, "alt": {key: scan code of Alt
// with it}}.
std::string pageTable();

// The clock's reading at a local time of day that the page gives as its parts: hundredths of a
// second since midnight.
std::int32_t clockOfLocalTime(int hour, int minute, int second, int millisecond);

// What is told to a screen reader: the screen's text below the status line (row 1: the stanza
// count, the banner, the rotating menu) once the program has drawn a new screen: the title, the
// professional mode's confirmation, each poem, the fatal report. It is looked at when the
// program looks for a key or waits: a new screen stands when two or more rows below the status
// line changed their text since the last look, or one did while the status line was written
// anew in between (a poem of one line after another, whose other rows stay blank). A single row
// that changes by itself (the countdown) is left to be read on demand, and a redraw in other
// colours changes no text. (A poem whose every row reads as the one before it cannot be told
// from it, and is not told again.)
struct Announcer {
    // Each row's text at the last look, and the cells it was read from: a row whose cells have
    // not changed is not read again. At first a blank screen's.
    std::vector<std::string> rows = std::vector<std::string>(kRows, std::string(kColumns, ' '));
    Grid cells{};
    // The status line as the page last showed it, and whether it changed since the last look.
    std::array<Cell, kColumns> statusShown{};
    bool statusWritten = false;
};
// Notes a screen the page shows: the status line written anew, when it was.
void noteShown(Announcer& announcer, const Grid& grid);
// The text to tell at this look, "" when there is none: every row below the status line, the
// blanks at both its ends left out, one line each, blank rows left out.
std::string announcementAtPoll(Announcer& announcer, const Grid& grid);

}  // namespace vm
