/*
 * Translates between curses and the PC's view of keys, colours and characters. Key codes go
 * through scanCodeOf and characters beyond ASCII through code page 437, and both come out as a
 * string of zero, one or two chars. Colours are looked up in a table, then shifted or made bold.
 * screenDump builds its text from shownGlyph and the caller's colour strings; nothing is kept
 * between calls.
 */
#include "devices/terminal_codes.h"

#include <curses.h>

#include "charset/cp437.h"

namespace vm {

namespace {

constexpr char kNoScanCode[] = {'\0', '\0'};

// Holds two chars, the first of them NUL, so callers must go by the string's size; code 0 gives
// the two NULs of a key without a scan code.
std::string scanCode(int code) { return std::string{'\0', static_cast<char>(code)}; }

// PC scan codes of the keys without a character; the keypad's corner keys are the same keys.
int scanCodeOf(int keyCode) {
    // F1 gives 59 and F10 gives 68; F11 and F12 do not follow on from there and have their own
    // cases.
    if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10)) return 59 + (keyCode - KEY_F(1));
    switch (keyCode) {
    case KEY_F(11): return 133;
    case KEY_F(12): return 134;
    case KEY_HOME: case KEY_A1: return 71;
    case KEY_UP: return 72;
    case KEY_PPAGE: case KEY_A3: return 73;
    case KEY_LEFT: return 75;
    case KEY_RIGHT: return 77;
    case KEY_END: case KEY_C1: return 79;
    case KEY_DOWN: return 80;
    case KEY_NPAGE: case KEY_C3: return 81;
    case KEY_IC: return 82;
    case KEY_DC: return 83;
    default: return 0;
    }
}

// Terminal colour numbers of the PC colours 0 to 7: black, blue, green, cyan, red, magenta,
// brown, light grey. The terminal orders red before blue.
constexpr short kTerminalColourOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string decodeCursesKey(int code, bool isKeyCode) {
    if (isKeyCode) {
        switch (code) {
        case KEY_RESIZE: return "";
        case KEY_ENTER: return "\r";
        case KEY_BACKSPACE: return "\b";
        default: return scanCode(scanCodeOf(code));
        }
    }
    if (code == 127 || code == 8) return "\b";
    if (code >= 0 && code < 128) return std::string(1, static_cast<char>(code));
    int byte = cp437ByteOf(static_cast<char32_t>(code));
    if (byte < 0) return std::string(kNoScanCode, 2);
    return std::string(1, static_cast<char>(byte));
}

CellStyle cellStyle(int pcColour, int terminalColours) {
    // PC colour 9 has low bits 1, so base 4, and its bright bit set: 12 with 16 colours or more, 4
    // in bold with fewer.
    short base = kTerminalColourOf[pcColour & 7];
    bool bright = (pcColour & 8) != 0;
    if (terminalColours >= 16) return {static_cast<short>(bright ? base + 8 : base), false};
    return {base, bright};
}

char32_t shownGlyph(std::uint8_t byte, bool utf8) {
    char32_t glyph = cp437Glyph(byte);
    if (!utf8 && glyph >= 0x80) return U'?';
    return glyph;
}

std::string screenDump(const Grid& grid, const std::array<std::string, 16>& colourOn,
                       std::string_view reset, bool utf8) {
    std::string out;
    for (const auto& row : grid) {
        int end = kColumns;
        while (end > 0 && shownGlyph(row[end - 1].character, utf8) == U' ') --end;
        int current = -1;  // colour last set on this line; -1 before any
        for (int column = 0; column < end; ++column) {
            const Cell& cell = row[column];
            char32_t glyph = shownGlyph(cell.character, utf8);
            // Blanks set no colour: a red A, a blue space and a red B send red once.
            if (glyph != U' ' && cell.colour != current) {
                current = cell.colour;
                out += colourOn[cell.colour & 15];
            }
            if (utf8) {
                out += cp437Utf8(cell.character);
            } else {
                // shownGlyph has turned everything from 0x80 up into "?", so the glyph fits one
                // char.
                out += static_cast<char>(glyph);
            }
        }
        if (current >= 0) out += reset;
        out += '\n';
    }
    return out;
}

}  // namespace vm
