// Key decoding: the terminal's key codes and bytes turned into the program's key-poll texts.
#include "devices/terminal/terminal_codes.h"

#include <curses.h>
#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>

#include "charset/cp437.h"
#include "device_interface/key_codes.h"

namespace vm {

namespace {

// PC scan codes of the keys without a character; the keypad's corner keys are the same keys.
int scanCodeOf(int keyCode) {
    if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10))
        return scanCodeOfKey("F1") + (keyCode - KEY_F(1));
    switch (keyCode) {
        case KEY_F(11):
            return scanCodeOfKey("F11");
        case KEY_F(12):
            return scanCodeOfKey("F12");
        case KEY_HOME:
        case KEY_A1:
            return scanCodeOfKey("Home");
        case KEY_UP:
            return scanCodeOfKey("ArrowUp");
        case KEY_PPAGE:
        case KEY_A3:
            return scanCodeOfKey("PageUp");
        case KEY_LEFT:
            return scanCodeOfKey("ArrowLeft");
        case KEY_RIGHT:
            return scanCodeOfKey("ArrowRight");
        case KEY_END:
        case KEY_C1:
            return scanCodeOfKey("End");
        case KEY_DOWN:
            return scanCodeOfKey("ArrowDown");
        case KEY_NPAGE:
        case KEY_C3:
            return scanCodeOfKey("PageDown");
        case KEY_IC:
            return scanCodeOfKey("Insert");
        case KEY_DC:
            return scanCodeOfKey("Delete");
        default:
            return 0;
    }
}

// Terminal colour numbers of the PC colours 0 to 7: black, blue, green, cyan, red, magenta,
// brown, light grey. The terminal orders red before blue.
constexpr short kTerminalColourOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

std::string decodeCursesKey(int code, bool isKeyCode) {
    if (isKeyCode) {
        switch (code) {
            case KEY_RESIZE:
                return "";
            case KEY_ENTER:
                return "\r";
            case KEY_BACKSPACE:
                return "\b";
            default:
                return noCharacterKey(scanCodeOf(code));
        }
    }
    if (code == 127 || code == 8) return "\b";
    if (code < 0) return noCharacterKey(0);
    return keyTextOfCharacter(static_cast<char32_t>(code));
}

namespace {

constexpr int kEscape = 27;
constexpr int kMouseReportBytes = 3;  // button, column and row after ESC [ M

bool isCharacter(const KeyRead& read, int low, int high) {
    return read.kind == KeyRead::Kind::character && read.code >= low && read.code <= high;
}

// Takes the bytes of an escape sequence after ESC [ up to its final byte. A read that cannot
// belong to it (a key code, a control byte) ends it and is given back; so does the end of the
// time, with nothing to give back.
void takeControlSequence(const NextKeyRead& next, const GiveBackKeyRead& giveBack, int waitMs) {
    bool first = true;
    for (;;) {
        const KeyRead read = next(waitMs);
        if (isCharacter(read, 0x40, 0x7E)) {
            // ESC [ M without parameters is a mouse report, whose three bytes follow.
            if (first && read.code == 'M') {
                for (int i = 0; i < kMouseReportBytes; ++i) next(waitMs);
            }
            return;
        }
        if (!isCharacter(read, 0x20, 0x3F)) {
            if (read.kind != KeyRead::Kind::nothing) giveBack(read);
            return;
        }
        first = false;
    }
}

// The 8-bit forms of ESC [ and of the string introducers, and the string terminator.
constexpr int kControlSequenceIntroducer = 0x9B;
constexpr int kStringTerminator = 0x9C;
constexpr int kBell = 7;

// The characters after ESC that begin a string a terminal sends as a reply: OSC, DCS, APC, PM,
// SOS.
bool introducesString(int character) {
    return character == ']' || character == 'P' || character == '_' || character == '^' ||
           character == 'X';
}

// The 8-bit string introducers: DCS, SOS, OSC, PM, APC.
bool introducesString8(int character) {
    return character == 0x90 || character == 0x98 || character == 0x9D || character == 0x9E ||
           character == 0x9F;
}

// Takes a string up to its terminator (BEL, ESC \ or the 8-bit ST), `read` being its first read,
// waiting up to kReplyPauseMs for each read after it. A string cut short by a longer pause ends
// there; an Escape that does not begin ST ends it too and begins the next key press, with the
// read after it.
void takeString(KeyRead read, const NextKeyRead& next, const GiveBackKeyRead& giveBack) {
    for (;;) {
        if (read.kind == KeyRead::Kind::nothing) return;
        if (isCharacter(read, kBell, kBell) ||
            isCharacter(read, kStringTerminator, kStringTerminator)) {
            return;
        }
        if (isCharacter(read, kEscape, kEscape)) {
            const KeyRead after = next(kReplyPauseMs);
            if (isCharacter(after, '\\', '\\')) return;
            // Given back in the reverse order of their reading: the last given back comes first.
            giveBack(after);
            giveBack(read);
            return;
        }
        read = next(kReplyPauseMs);
    }
}

}  // namespace

std::string decodeKeyPress(const KeyRead& first, const NextKeyRead& next,
                           const GiveBackKeyRead& giveBack, MouseReport mouse, int escapeDelayMs) {
    const std::string noScanCode = noCharacterKey(0);
    if (first.kind == KeyRead::Kind::keyCode && first.code == KEY_MOUSE) {
        // The library knows the report's start only: its payload follows.
        if (mouse == MouseReport::parameters) {
            takeControlSequence(next, giveBack, escapeDelayMs);
        } else {
            for (int i = 0; i < kMouseReportBytes; ++i) next(escapeDelayMs);
        }
        return noScanCode;
    }
    if (isCharacter(first, kControlSequenceIntroducer, kControlSequenceIntroducer)) {
        takeControlSequence(next, giveBack, escapeDelayMs);
        return noScanCode;
    }
    if (first.kind == KeyRead::Kind::character && introducesString8(first.code)) {
        takeString(next(escapeDelayMs), next, giveBack);
        return noScanCode;
    }
    if (first.kind != KeyRead::Kind::character || first.code != kEscape) {
        return decodeCursesKey(first.code, first.kind == KeyRead::Kind::keyCode);
    }
    const KeyRead after = next(0);
    if (after.kind == KeyRead::Kind::nothing) return std::string(1, static_cast<char>(kEscape));
    if (after.kind == KeyRead::Kind::keyCode) return noScanCode;  // Alt with a key like F1
    if (introducesString(after.code)) {
        // With nothing after it within the time, it was Alt with that key.
        const KeyRead body = next(escapeDelayMs);
        if (body.kind == KeyRead::Kind::nothing) {
            return noCharacterKey(altScanCodeOf(static_cast<char32_t>(after.code)));
        }
        takeString(body, next, giveBack);
        return noScanCode;
    }
    if (after.code == '[') {
        takeControlSequence(next, giveBack, escapeDelayMs);
        return noScanCode;
    }
    if (after.code == 'O') {
        const KeyRead last = next(escapeDelayMs);
        if (last.kind == KeyRead::Kind::nothing) return noCharacterKey(altScanCodeOf(U'O'));
        if (!isCharacter(last, 0x20, 0x7E)) giveBack(last);
        return noScanCode;
    }
    if (after.code == kEscape) {
        // Alt with Escape, or with a key that sends a sequence: all of it is taken.
        decodeKeyPress(after, next, giveBack, mouse, escapeDelayMs);
        return noScanCode;
    }
    const int alt =
        after.code > 0 && after.code < 128 ? altScanCodeOf(static_cast<char32_t>(after.code)) : 0;
    return noCharacterKey(alt);
}

CellStyle cellStyle(int pcColour, int terminalColours) {
    short base = kTerminalColourOf[pcColour & 7];
    bool bright = (pcColour & 8) != 0;
    if (terminalColours >= 16) return {static_cast<short>(bright ? base + 8 : base), false};
    return {base, bright};
}

GlyphEncoding localeGlyphEncoding() {
    GlyphEncoding encoding;
    encoding.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (encoding.utf8) return encoding;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t glyph = cp437Glyph(static_cast<std::uint8_t>(byte));
        if (glyph < 0x80) continue;
        // The C library's wide characters are the glyphs' own code points.
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(glyph), &state);
        if (length != static_cast<std::size_t>(-1))
            encoding.others[glyph] = std::string(bytes, length);
    }
    return encoding;
}

char32_t shownGlyph(std::uint8_t byte, const GlyphEncoding& encoding) {
    const char32_t glyph = cp437Glyph(byte);
    if (glyph < 0x80 || encoding.utf8 || encoding.others.contains(glyph)) return glyph;
    return U'?';
}

std::string glyphBytes(char32_t glyph, const GlyphEncoding& encoding) {
    if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0) || glyph > 0x10FFFF ||
        (glyph >= 0xD800 && glyph < 0xE000)) {
        return "?";
    }
    if (glyph < 0x80) return std::string(1, static_cast<char>(glyph));
    if (encoding.utf8) return utf8Of(glyph);
    const auto found = encoding.others.find(glyph);
    return found == encoding.others.end() ? "?" : found->second;
}

std::string screenDump(const Grid& grid, const std::array<std::string, 16>& colourOn,
                       std::string_view reset, const GlyphEncoding& encoding,
                       const KeptBackground& background) {
    const bool painted = !background.black.empty();
    // Each row's cells up to its last one that is not blank; 0 for a blank row.
    std::array<int, kRows> ends{};
    int rows = 0;  // the rows written: up to the last that is not blank
    for (int row = 0; row < kRows; ++row) {
        int& end = ends[static_cast<std::size_t>(row)];
        end = kColumns;
        while (end > 0 && shownGlyph(grid[row][end - 1].character, encoding) == U' ') --end;
        if (end > 0) rows = row + 1;
    }
    std::string out;
    for (int row = 0; row < rows; ++row) {
        int current = -1;  // colour last set on this line; -1 before any
        int end = ends[static_cast<std::size_t>(row)];
        if (painted) {
            // The row's blanks on black too, across the width.
            out += background.black;
            end = std::max(end, std::min(background.width, kColumns));
        }
        for (int column = 0; column < end; ++column) {
            const Cell& cell = grid[row][column];
            const char32_t glyph = shownGlyph(cell.character, encoding);
            if (glyph != U' ' && cell.colour != current) {
                current = cell.colour;
                out += colourOn[cell.colour & 15];
            }
            out += glyphBytes(glyph, encoding);
        }
        if (current >= 0 || painted) out += reset;
        out += '\n';
    }
    return out;
}

}  // namespace vm
