// What the real terminal's codes mean to the program, with no terminal attached: the key a
// code from the terminal library stands for, how a PC colour is shown, and the text that puts
// the last screen on the normal terminal at the end of a run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/devices.h"

namespace vm {

// The key-poll text of one code from the terminal library's wide-character key read: a
// character (isKeyCode false) or a key code (isKeyCode true). A key without a character gives
// code 0 followed by its PC scan code, or 0 then 0 when it has none here. A resize is not a key
// and gives "".
std::string decodeCursesKey(int code, bool isKeyCode);

// How one of the 16 PC colours is drawn on a terminal with terminalColours colours: the
// terminal's colour number, and whether it is drawn bold because the terminal has only the
// first 8 colours (colours 8 to 15 are then 0 to 7 in bold).
struct CellStyle {
    short foreground;
    bool bold;
    bool operator==(const CellStyle&) const = default;
};
CellStyle cellStyle(int pcColour, int terminalColours);

// The glyph a cell's byte is drawn with; with utf8 false a glyph outside ASCII becomes "?", since a
// terminal in another character set could not show it.
char32_t shownGlyph(std::uint8_t byte, bool utf8);

// The grid as text for the normal terminal: 25 lines, each row's cells as their glyphs with the
// blanks at its end left out, and colourOn[c] before the first cell that shows in colour c after
// another colour; reset ends every line that set a colour. The glyphs are those of shownGlyph,
// in UTF-8 (or ASCII).
std::string screenDump(const Grid& grid, const std::array<std::string, 16>& colourOn,
                       std::string_view reset, bool utf8);

}  // namespace vm
