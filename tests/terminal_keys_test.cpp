// What the real terminal's codes mean: keys read through the terminal library, the PC colours
// on terminals with 16 and with 8 colours, and the last screen left on the normal terminal.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "devices/terminal_codes.h"

// Only the key code constants are wanted; the library's function-like macros would rename
// ordinary calls such as clear().
#define NCURSES_NOMACROS
#include <curses.h>
#include "test_devices.h"

namespace vm {
namespace {

std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

TEST(CursesKeys, CharactersAndKeyCodesGiveTheirKeyPollText) {
    struct Case {
        const char* name;
        int code;
        bool isKeyCode;
        std::string text;
    };
    const Case kCases[] = {
        {"lower-case letter as typed", 'a', false, "a"},
        {"capital letter as typed", 'Q', false, "Q"},
        {"digit", '2', false, "2"},
        {"punctuation", ',', false, ","},
        {"tab", '\t', false, "\t"},
        {"Enter sends carriage return", 13, false, "\r"},
        {"keypad Enter", KEY_ENTER, true, "\r"},
        {"Escape", 27, false, "\x1b"},
        {"Backspace sent as 127", 127, false, "\b"},
        {"Backspace sent as 8", 8, false, "\b"},
        {"Backspace as key code", KEY_BACKSPACE, true, "\b"},
        {"e acute is code page byte 130", 0xE9, false, "\x82"},
        {"a grave is code page byte 133", 0xE0, false, "\x85"},
        {"pound sign is code page byte 156", 0xA3, false, "\x9c"},
        {"character outside the code page", 0x20AC, false, scan(0)},
        {"F1", KEY_F(1), true, scan(59)},
        {"F5", KEY_F(5), true, scan(63)},
        {"F10", KEY_F(10), true, scan(68)},
        {"F11", KEY_F(11), true, scan(133)},
        {"F12", KEY_F(12), true, scan(134)},
        {"Home", KEY_HOME, true, scan(71)},
        {"Up", KEY_UP, true, scan(72)},
        {"Page Up", KEY_PPAGE, true, scan(73)},
        {"Left", KEY_LEFT, true, scan(75)},
        {"Right", KEY_RIGHT, true, scan(77)},
        {"End", KEY_END, true, scan(79)},
        {"Down", KEY_DOWN, true, scan(80)},
        {"Page Down", KEY_NPAGE, true, scan(81)},
        {"Insert", KEY_IC, true, scan(82)},
        {"Delete", KEY_DC, true, scan(83)},
        {"F13 has no scan code here", KEY_F(13), true, scan(0)},
        {"back tab has no scan code here", KEY_BTAB, true, scan(0)},
        {"resize is not a key", KEY_RESIZE, true, ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(decodeCursesKey(c.code, c.isKeyCode), c.text) << c.name;
    }
}

TEST(CursesColours, PcColoursOnTerminalsWithSixteenAndEightColours) {
    struct Case {
        const char* name;
        int terminalColours;
        std::array<CellStyle, 16> styles;  // PC colours 0 to 15
    };
    // The terminal orders its colours black, red, green, brown, blue, magenta, cyan, grey; the
    // PC black, blue, green, cyan, red, magenta, brown, grey.
    const std::array<CellStyle, 16> kSixteen = {{{0, false}, {4, false}, {2, false}, {6, false},
                                                 {1, false}, {5, false}, {3, false}, {7, false},
                                                 {8, false}, {12, false}, {10, false}, {14, false},
                                                 {9, false}, {13, false}, {11, false}, {15, false}}};
    const Case kCases[] = {
        {"sixteen colours shown as they are", 16, kSixteen},
        {"a 256-colour terminal as sixteen", 256, kSixteen},
        {"eight colours: the bright ones in bold",
         8,
         {{{0, false}, {4, false}, {2, false}, {6, false}, {1, false}, {5, false}, {3, false},
           {7, false}, {0, true}, {4, true}, {2, true}, {6, true}, {1, true}, {5, true},
           {3, true}, {7, true}}}},
    };
    for (const Case& c : kCases) {
        for (int pc = 0; pc < 16; ++pc) {
            CellStyle style = cellStyle(pc, c.terminalColours);
            const CellStyle& expected = c.styles[static_cast<std::size_t>(pc)];
            EXPECT_EQ(style.foreground, expected.foreground) << c.name << ", colour " << pc;
            EXPECT_EQ(style.bold, expected.bold) << c.name << ", colour " << pc;
        }
    }
}

using test::Written;
using test::gridWith;

std::array<std::string, 16> colourMarks() {
    std::array<std::string, 16> marks;
    for (int c = 0; c < 16; ++c) marks[static_cast<std::size_t>(c)] = "<" + std::to_string(c) + ">";
    return marks;
}

TEST(ScreenDump, RowsUpToTheLastThatIsNotBlankAsGlyphsWithColourChanges) {
    const GlyphEncoding utf8{};
    const GlyphEncoding asciiOnly{false, {}};
    const GlyphEncoding latin1{false, {{U'\u00e9', "\xe9"}}};
    struct Case {
        const char* name;
        Grid grid;
        const GlyphEncoding& glyphs;
        std::string text;
    };
    const Case kCases[] = {
        {"blank screen: nothing", gridWith({}), utf8, ""},
        {"colour set once per run of one colour, reset at the row's end",
         gridWith({{1, 1, 10, "AB"}, {1, 3, 4, "C"}}), utf8, "<10>AB<4>C</>\n"},
        {"blanks between cells of one colour change nothing",
         gridWith({{2, 3, 2, "A"}, {2, 5, 7, "  "}, {2, 7, 2, "B"}}), utf8, "\n  <2>A   B</>\n"},
        {"byte 0 is a blank and is trimmed at the end", gridWith({{1, 1, 15, std::string("X\0\0", 3)}}),
         utf8, "<15>X</>\n"},
        {"glyphs in UTF-8: e acute, smiling face, full block",
         gridWith({{3, 1, 12, "\x82\x01\xdb"}}), utf8, "\n\n<12>\xc3\xa9\xe2\x98\xba\xe2\x96\x88</>\n"},
        {"in plain ASCII a glyph beyond it is a question mark",
         gridWith({{3, 1, 12, "\x82" "a\x01"}}), asciiOnly, "\n\n<12>?a?</>\n"},
        {"in Latin-1 the glyphs it has in its own bytes",
         gridWith({{3, 1, 12, "\x82" "a\x01"}}), latin1, "\n\n<12>\xe9" "a?</>\n"},
        {"the last column is written", gridWith({{1, 80, 1, "Z"}}), utf8,
         std::string(79, ' ') + "<1>Z</>\n"},
        {"blank rows between two texts are kept", gridWith({{1, 1, 7, "A"}, {24, 1, 7, "B"}}), utf8,
         "<7>A</>\n" + std::string(22, '\n') + "<7>B</>\n"},
        {"row 25 when it is not blank", gridWith({{25, 1, 7, "Z"}}), utf8,
         std::string(24, '\n') + "<7>Z</>\n"},
        {"spaces in colour below the last text are blank",
         gridWith({{1, 1, 7, "A"}, {3, 1, 12, std::string(80, ' ')}}), utf8, "<7>A</>\n"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(screenDump(c.grid, colourMarks(), "</>", c.glyphs), c.text) << c.name;
    }
}

}  // namespace
}  // namespace vm
