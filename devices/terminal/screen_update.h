// The bytes that bring a real terminal from what it shows to a new screen, with no terminal
// attached: the terminal's control strings come in as data, so every update can be worked out
// and checked byte by byte. The terminal's state (cursor, colour, attributes) is tracked across
// updates and never reset at the end of one, so an update sends only the changed cells, the
// moves between them and the colour changes they need.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "device_interface/devices.h"
#include "devices/terminal/terminal_codes.h"

namespace vm {

// How the terminal draws the next characters written.
struct Pen {
    short foreground = -1;  // terminal colour number; -1 for the terminal's own foreground
    bool bold = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

// What one cell of the terminal shows.
struct Look {
    char32_t glyph = U' ';
    Pen pen;
    bool operator==(const Look&) const = default;
};

// Every cell of the terminal, whatever its size: the grid where it fits, black blanks beyond it,
// and the too-small notice on the last row while a cell of the grid that is not blank lies
// beyond the terminal's edge. Only the cells that can show anything but a blank are kept: those
// of the grid's rows and of the terminal's last row, in the grid's columns; so a picture, and
// the work on it, is no larger for a huge window than for 80 x 25.
struct Picture {
    int rows = 0;
    int columns = 0;
    std::vector<int> keptRows;  // the rows whose cells are kept, top to bottom
    int keptColumns = 0;        // the columns from the left whose cells are kept
    std::vector<Look> cells;    // the kept cells, row after row
    Look beyond;                // what every other cell shows
    Look at(int row, int column) const {
        if (column < 0 || column >= keptColumns) return beyond;
        const int grid = static_cast<int>(keptRows.size()) - (rows > kRows ? 1 : 0);
        int index = -1;
        if (row >= 0 && row < grid) {
            index = row;
        } else if (rows > kRows && row == rows - 1) {
            index = grid;
        }
        if (index < 0) return beyond;
        return cells[static_cast<std::size_t>(index * keptColumns + column)];
    }
};

// The notice shown, in reverse video on the last row, while the terminal is too small to show
// every cell of the grid that is not blank (a space, in any colour, is blank).
inline constexpr char kTooSmallNotice[] = "Finestra troppo piccola: servono 80x25";

// The picture of the grid on a terminal of rows x columns using `colours` colours (16, 8, or 0
// for none): its glyphs as shownGlyph gives them in the encoding, its colours as cellStyle gives
// them.
Picture pictureOf(const Grid& grid, int rows, int columns, int colours,
                  const GlyphEncoding& encoding);

// The terminal's control strings, ready to send. Rows and columns count from 0. A function or
// string is empty when the terminal lacks the capability; cursorTo and clear never are.
struct ScreenCodes {
    std::function<std::string(int row, int column)> cursorTo;  // cup
    std::function<std::string(int column)> toColumn;           // hpa
    std::function<std::string(int row)> toRow;                 // vpa
    std::function<std::string(int count)> right;               // cuf
    std::function<std::string(int count)> left;                // cub
    std::string home;                                          // home
    std::string carriageReturn;                                // cr
    std::string right1;                                        // cuf1
    std::string left1;                                         // cub1
    std::string reset;                       // sgr0: every attribute and colour off
    std::string bold;                        // bold
    std::string reverse;                     // rev
    std::string background;                  // setab 0: the black background; "" without colours
    std::array<std::string, 16> foreground;  // setaf by terminal colour; "" without colours
    std::string clear;                       // clear: every cell blank, cursor home
    std::string clearToEnd;                  // el: blank from the cursor to the end of its row
    std::string marginsOff;      // rmam: auto margins off, around the last cell of a terminal
                                 // that wraps at once (without it that cell is left out)
    std::string marginsOn;       // smam
    bool autoMargins = false;    // am: writing the last column moves to the next row
    bool newlineGlitch = false;  // xenl: ... only when the next character comes
    bool erasesToBlack = false;  // clearing leaves cells that look like the picture's blanks:
                                 // the background colour erases (bce), or no colours are used
    GlyphEncoding glyphs;        // how the terminal's character set writes the glyphs
};

// What the program knows the terminal's cursor and pen to be.
struct TerminalState {
    int row = -1;  // -1 with column -1: the cursor's place is not known
    int column = -1;
    bool penKnown = false;
    Pen pen;  // the pen in use, when penKnown
};

// Whether two cells look the same: one glyph, and one pen unless the glyph is a blank outside
// reverse video (a blank shows only the black background, whatever its foreground).
bool sameLook(const Look& a, const Look& b);

// The bytes that bring a terminal showing `before` to `after` (the same size), and the state they
// leave. Nothing when every cell looks the same.
std::string updateBytes(const Picture& before, const Picture& after, const ScreenCodes& codes,
                        TerminalState& state);

// The bytes that clear the terminal and draw `after` on it whatever it showed before, as after a
// resize or on the first screen. Where clearing may leave another background, the kept cells are
// painted on black; the others keep the terminal's own.
std::string repaintBytes(const Picture& after, const ScreenCodes& codes, TerminalState& state);

}  // namespace vm
