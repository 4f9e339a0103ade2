// What the real terminal's codes mean to the program, with no terminal attached: the key a
// code from the terminal library stands for, how a PC colour is shown, how a glyph is written in
// the terminal's character set, and the text that puts the last screen on the normal terminal
// at the end of a run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "device_interface/devices.h"

namespace vm {

// The key-poll text of one code from the terminal library's wide-character key read: a
// character (isKeyCode false) or a key code (isKeyCode true). A key without a character gives
// code 0 followed by its PC scan code, or 0 then 0 when it has none here. A resize is not a key
// and gives "".
std::string decodeCursesKey(int code, bool isKeyCode);

// One read of the terminal library's key read: a character, a key code (a sequence the terminal
// description lists), or nothing within the time the read was given.
struct KeyRead {
    enum class Kind { character, keyCode, nothing };
    Kind kind = Kind::nothing;
    int code = 0;
    bool operator==(const KeyRead&) const = default;
};
// The next read, waiting up to the milliseconds given.
using NextKeyRead = std::function<KeyRead(int waitMs)>;
// Puts a read back, for the next key press.
using GiveBackKeyRead = std::function<void(const KeyRead&)>;

// How the terminal reports the mouse after the prefix that its description lists as the mouse
// key: three bytes of button, column and row (ESC [ M), or parameters up to a final byte
// (ESC [ <).
enum class MouseReport { threeBytes, parameters };

// The longest pause between two reads of a string that a terminal sends as a reply, once it has
// begun: a terminal may send one slowly (over a remote link, or under load), and no byte of it may
// reach the program as a key. A string of any length is read to its end.
inline constexpr int kReplyPauseMs = 1000;

// The key-poll text of the key press that began with `first` (a character or a key code), read
// to its end through `next`. Escape followed by nothing is Escape; followed by a character it is
// Alt with that key (code 0 and the PC scan code of the letters, digits, "-" and "="; 0 and 0
// for any other); an escape sequence that the description does not list is taken to its end
// (after "[" up to its final byte, 0x40 to 0x7E; after "O" one byte) and gives 0 and 0, as a
// mouse report does with its payload. A string that a terminal sends as a reply (after ESC ],
// ESC P, ESC _, ESC ^ or ESC X, or their 8-bit forms) is taken up to BEL or ST, however long, with
// pauses of up to kReplyPauseMs between its reads; a sequence begun by the 8-bit CSI (U+009B) is
// taken as after ESC [: both give 0 and 0. ESC P, ESC ] and the like with nothing after them
// within escapeDelayMs are Alt with that key. The byte right after Escape is read without waiting
// (the library has waited for it), each later one of a sequence within escapeDelayMs; a read that
// ends a malformed sequence without belonging to it goes to giveBack.
std::string decodeKeyPress(const KeyRead& first, const NextKeyRead& next,
                           const GiveBackKeyRead& giveBack, MouseReport mouse, int escapeDelayMs);

// How one of the 16 PC colours is drawn on a terminal with terminalColours colours: the
// terminal's colour number, and whether it is drawn bold because the terminal has only the
// first 8 colours (colours 8 to 15 are then 0 to 7 in bold).
struct CellStyle {
    short foreground;
    bool bold;
    bool operator==(const CellStyle&) const = default;
};
CellStyle cellStyle(int pcColour, int terminalColours);

// How the terminal's character set writes the glyphs: UTF-8, which has them all, or a set that
// has ASCII and some of the others.
struct GlyphEncoding {
    bool utf8 = true;
    // Outside UTF-8: each glyph beyond ASCII that the set has, with its bytes.
    std::map<char32_t, std::string> others;
};

// The encoding of the character set that the locale's LC_CTYPE names.
GlyphEncoding localeGlyphEncoding();

// The glyph a cell's byte is drawn with: its code page glyph, or "?" when the terminal's
// character set lacks it.
char32_t shownGlyph(std::uint8_t byte, const GlyphEncoding& encoding);

// The bytes that write a glyph in the encoding; a glyph it lacks, or a control character (which
// no glyph should be), goes out as "?".
std::string glyphBytes(char32_t glyph, const GlyphEncoding& encoding);

// The grid as text for the normal terminal, up to its last row that is not blank, each row
// ended by a line feed so that the cursor is left at the start of the row below: each row's
// cells as their glyphs with the blanks at its end left out, and colourOn[c] before the first
// cell that shows in colour c after another colour; reset ends every line that set a colour. The
// glyphs are those of shownGlyph, written by glyphBytes. Nothing for a blank grid.
//
// With a black background given (the bytes that set it; colourOn must then set it again after
// anything that clears it), each row written starts on black and goes on to `width` cells
// (at most the grid's), blanks included: the kept screen keeps its background on a terminal of
// any colours. Without it the blanks are the terminal's own.
struct KeptBackground {
    std::string black;
    int width = kColumns;
};
std::string screenDump(const Grid& grid, const std::array<std::string, 16>& colourOn,
                       std::string_view reset, const GlyphEncoding& encoding,
                       const KeptBackground& background = {});

}  // namespace vm
