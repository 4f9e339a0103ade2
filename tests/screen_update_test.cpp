// The real terminal's updates, byte by byte, with the control strings of an xterm with 256
// colours (and of terminals that lack some of its capabilities): the picture of a grid, the
// shortest moves, colour changes only where the colour differs and no reset at the end, blanks
// erased or written, the last column and the last cell, and the full repaint.
#include <gtest/gtest.h>

#include <string>

#include "devices/terminal/screen_update.h"
#include "test_devices.h"

namespace vm {
namespace {

// "^" stands for Escape, so that the expected bytes read as the terminal's manual writes them.
std::string esc(std::string text) {
    // Works on the by-value copy, so the caller's text stays as it was. Every caret is replaced,
    // which means an expected string that passes through here cannot hold a real caret.
    for (char& c : text) {
        if (c == '^') c = '\x1b';
    }
    return text;
}

// The other terminals below start from these strings and then take away or switch off what they
// lack, so a change here reaches them as well.
ScreenCodes xterm256() {
    ScreenCodes codes;
    codes.cursorTo = [](int row, int column) {
        // The tests count rows and columns from 0 and the terminal counts them from 1, hence the +
        // 1: cursorTo(2, 10) gives ESC [ 3 ; 11 H.
        return esc("^[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
    };
    codes.toColumn = [](int column) { return esc("^[" + std::to_string(column + 1) + "G"); };
    codes.toRow = [](int row) { return esc("^[" + std::to_string(row + 1) + "d"); };
    // Relative moves take a distance, not a position, so nothing is added: right(2) gives ESC [ 2
    // C.
    codes.right = [](int count) { return esc("^[" + std::to_string(count) + "C"); };
    codes.left = [](int count) { return esc("^[" + std::to_string(count) + "D"); };
    codes.home = esc("^[H");
    codes.carriageReturn = "\r";
    codes.right1 = esc("^[C");
    codes.left1 = "\b";
    // The reset drops the background along with the other attributes. That is why the expected
    // bytes send the black background again after a reset wherever the terminal has a string for
    // it.
    codes.reset = esc("^(B^[m");
    codes.bold = esc("^[1m");
    codes.reverse = esc("^[7m");
    codes.background = esc("^[40m");
    // Colours 0 to 7 use the codes 30 to 37 and colours 8 to 15 the codes 90 to 97, so colour 9
    // becomes ESC [ 9 1 m.
    for (int colour = 0; colour < 16; ++colour) {
        codes.foreground[static_cast<std::size_t>(colour)] =
            esc(colour < 8 ? "^[3" + std::to_string(colour) + "m"
                           : "^[9" + std::to_string(colour - 8) + "m");
    }
    // Where erasing fills with the current background, the order matters: the repaint sends the
    // black background first and this string after it.
    codes.clear = esc("^[H^[2J");
    codes.clearToEnd = esc("^[K");
    codes.marginsOff = esc("^[?7l");
    codes.marginsOn = esc("^[?7h");
    codes.autoMargins = true;
    // With the glitch, a glyph in the last column leaves the cursor waiting there instead of
    // wrapping. The expected bytes then treat the position as not known and address the next cell
    // in full.
    codes.newlineGlitch = true;
    codes.erasesToBlack = true;
    return codes;
}

ScreenCodes eightColours() {
    ScreenCodes codes = xterm256();
    // Only the bright half loses its strings, so a bright colour has to come from bold on one of
    // the first eight. Cases with these codes also pass 8 as the number of colours; the two must
    // agree.
    for (std::size_t colour = 8; colour < 16; ++colour) codes.foreground[colour].clear();
    return codes;
}

ScreenCodes noColours() {
    ScreenCodes codes = xterm256();
    // With no background string, nothing stands between the reset and the clear in the expected
    // repaint.
    codes.background.clear();
    codes.foreground = {};
    return codes;
}

ScreenCodes withoutBackColourErase() {
    ScreenCodes codes = xterm256();
    // An erase would not leave black cells here, so blanks have to be written one by one, and the
    // repaint paints every cell even after the clear.
    codes.erasesToBlack = false;
    return codes;
}

// Auto margins that wrap at once, as on terminals without the newline glitch.
ScreenCodes wrapsAtOnce(bool canTurnMarginsOff) {
    ScreenCodes codes = xterm256();
    // Now a glyph in the last column takes the cursor straight to the next row's first column. In
    // the last cell of the screen the same wrap would scroll everything up by one row.
    codes.newlineGlitch = false;
    // The two strings go together, since margins turned off for the last cell must be turned on
    // again after it. With neither, that cell cannot be written without a scroll and is left out.
    if (!canTurnMarginsOff) codes.marginsOff = codes.marginsOn = "";
    return codes;
}

using test::gridWith;
using test::Written;

const GlyphEncoding kUtf8{};
// The false turns UTF-8 off, and with no table beside it only ASCII glyphs can be sent.
const GlyphEncoding kAsciiOnly{false, {}};
// A part of Latin-1, as a terminal in that character set writes it: e acute, the pound sign and
// the no-break space; it has no smiling face and no full block.
const GlyphEncoding kLatin1{false, {{U'\u00e9', "\xe9"}, {U'\u00a3', "\xa3"}, {U'\u00a0', "\xa0"}}};

// A picture at the grid's own size, so that no notice and no cells beyond the grid come into the
// update cases.
Picture full(const Grid& grid, int colours = 16) {
    return pictureOf(grid, kRows, kColumns, colours, kUtf8);
}

// A pen holds the colour, bold and reverse video. The colour is in the terminal's order, where red
// is 1 and blue 4, so PC colour 12, light red, becomes 9 on sixteen colours and bold 1 on eight.
constexpr Pen kGrey{7, false, false};      // PC colour 7 on 16 colours
constexpr Pen kLightRed{9, false, false};  // PC colour 12 on 16 colours
constexpr Pen kRed{1, false, false};       // PC colour 4 on 8 colours
constexpr Pen kBoldRed{1, true, false};    // PC colour 12 on 8 colours

// The true says that the pen is known. Cases where the pen or the position is not known write the
// whole state out instead.
TerminalState at(int row, int column, Pen pen) { return {row, column, true, pen}; }

TEST(ScreenPicture, GridCellsAndWhatLiesBeyondThem) {
    // Cells are counted from 0 here, while gridWith counts from 1: the A put at row 1, column 1 is
    // expected at 0, 0.
    struct Expected {
        int row;
        int column;
        Look look;
    };
    struct Case {
        const char* name;
        Grid grid;
        int rows;
        int columns;
        int colours;
        GlyphEncoding glyphs;
        std::vector<Expected> cells;
    };
    const Grid letters = gridWith({{1, 1, 12, "A"}, {1, 2, 4, "b"}, {2, 1, 7, "\x82"}});
    // Six code page bytes in six columns: e acute, pound sign, smiling face, full block, no-break
    // space and x. The Latin-1 table lacks the third and fourth; each becomes one question mark,
    // so the columns after them do not shift.
    const Grid latin = gridWith({{3, 1, 7, "\x82\x9c\x01\xdb\xffx"}});
    // The Z on row 25 is out of sight on 24 rows or fewer, which calls for the notice.
    const Grid lowest = gridWith({{1, 1, 12, "A"}, {25, 40, 7, "Z"}});
    // All the rows may fit and the Z in column 80 still be hidden, as on a terminal of 79 columns.
    const Grid rightmost = gridWith({{1, 1, 12, "A"}, {3, 80, 7, "Z"}});
    // The Q stands on the very row that the notice would cover on 24 rows, so it shows that no
    // notice is drawn when nothing is hidden.
    const Grid row24 = gridWith({{24, 1, 7, "Q"}});
    const Grid colouredBlanks = gridWith({{24, 1, 7, "Q"}, {25, 1, 12, std::string(80, ' ')}});
    // White in reverse video. The notice has 38 characters, so column 37, counted from 0, holds
    // its final 5 and the padding starts at column 38.
    const Pen notice16{15, false, true};
    // Two kinds of blank are told apart in the expected cells: a grid cell that was never written
    // has colour 15, a cell beyond the grid has colour 7.
    const Case kCases[] = {
        {"sixteen colours",
         letters,
         25,
         80,
         16,
         kUtf8,
         {{0, 0, {U'A', kLightRed}},
          {0, 1, {U'b', {1, false, false}}},
          {1, 0, {U'\u00e9', kGrey}},
          {24, 79, {U' ', {15, false, false}}}}},
        {"eight colours: the bright ones bold",
         letters,
         25,
         80,
         8,
         kUtf8,
         {{0, 0, {U'A', kBoldRed}}, {0, 1, {U'b', kRed}}}},
        {"no colours: the terminal's foreground, bold for the bright ones",
         letters,
         25,
         80,
         0,
         kUtf8,
         {{0, 0, {U'A', {-1, true, false}}}, {0, 1, {U'b', {-1, false, false}}}}},
        {"a glyph the character set has is kept",
         latin,
         25,
         80,
         16,
         kLatin1,
         {{2, 0, {U'\u00e9', kGrey}},
          {2, 1, {U'\u00a3', kGrey}},
          {2, 2, {U'?', kGrey}},
          {2, 3, {U'?', kGrey}},
          {2, 4, {U'\u00a0', kGrey}},
          {2, 5, {U'x', kGrey}}}},
        {"outside UTF-8 a glyph beyond ASCII is a question mark",
         letters,
         25,
         80,
         16,
         kAsciiOnly,
         {{1, 0, {U'?', kGrey}}}},
        {"a larger terminal is blank beyond the grid",
         letters,
         26,
         82,
         16,
         kUtf8,
         {{0, 80, {U' ', kGrey}}, {25, 0, {U' ', kGrey}}, {25, 81, {U' ', kGrey}}}},
        {"a smaller terminal hiding a letter: the notice on its last row, in reverse video",
         lowest,
         20,
         60,
         16,
         kUtf8,
         {{0, 0, {U'A', kLightRed}},
          {18, 59, {U' ', {15, false, false}}},
          {19, 0, {U'F', notice16}},
          {19, 37, {U'5', notice16}},
          {19, 38, {U' ', notice16}},
          {19, 59, {U' ', notice16}}}},
        {"the notice with eight colours is white, not bold",
         lowest,
         20,
         60,
         8,
         kUtf8,
         {{19, 0, {U'F', {7, false, true}}}}},
        {"a smaller terminal that hides only blanks shows no notice",
         letters,
         20,
         60,
         16,
         kUtf8,
         {{19, 0, {U' ', {15, false, false}}}, {0, 0, {U'A', kLightRed}}}},
        {"80 x 24 with row 25 blank: row 24 as it is",
         row24,
         24,
         80,
         16,
         kUtf8,
         {{23, 0, {U'Q', kGrey}}, {23, 79, {U' ', {15, false, false}}}}},
        {"80 x 24 with spaces in colour on row 25: blanks all the same",
         colouredBlanks,
         24,
         80,
         16,
         kUtf8,
         {{23, 0, {U'Q', kGrey}}}},
        {"80 x 24 with a letter on row 25: the notice on row 24",
         lowest,
         24,
         80,
         16,
         kUtf8,
         {{23, 0, {U'F', notice16}}, {23, 79, {U' ', notice16}}}},
        {"79 columns hiding a letter in column 80",
         rightmost,
         25,
         79,
         16,
         kUtf8,
         {{24, 0, {U'F', notice16}}}},
        {"79 columns hiding only blanks",
         letters,
         25,
         79,
         16,
         kUtf8,
         {{24, 0, {U' ', {15, false, false}}}}},
        {"a terminal too narrow but tall enough: the notice below the grid",
         rightmost,
         30,
         79,
         16,
         kUtf8,
         {{24, 0, {U' ', {15, false, false}}}, {29, 1, {U'i', notice16}}}},
    };
    for (const Case& c : kCases) {
        Picture picture = pictureOf(c.grid, c.rows, c.columns, c.colours, c.glyphs);
        // Asserted rather than expected, because the positions looked up below mean nothing in a
        // picture of another size.
        ASSERT_EQ(picture.rows, c.rows) << c.name;
        ASSERT_EQ(picture.columns, c.columns) << c.name;
        // Only the grid's rows and the last row, in the grid's columns, take room.
        ASSERT_LE(picture.cells.size(), static_cast<std::size_t>((kRows + 1) * kColumns)) << c.name;
        for (const Expected& e : c.cells) {
            // The look of a cell that takes no room must come out as well, such as row 25, column
            // 81 of the 26 x 82 picture.
            const Look& look = picture.at(e.row, e.column);
            // Glyph and pen are compared exactly, not through sameLook, which would let a blank in
            // the wrong colour pass.
            EXPECT_EQ(look.glyph, e.look.glyph) << c.name << " at " << e.row << "," << e.column;
            EXPECT_EQ(look.pen, e.look.pen) << c.name << " at " << e.row << "," << e.column;
        }
    }
}

TEST(ScreenPicture, CellsLookAlikeByGlyphAndPenExceptBlanksOutsideReverseVideo) {
    struct Case {
        const char* name;
        Look a;
        Look b;
        bool same;
    };
    // A blank shows only its background, so colour and bold make no visible difference. In reverse
    // video the foreground fills the cell, and the blank can be seen.
    const Case kCases[] = {
        {"one glyph, one pen", {U'A', kGrey}, {U'A', kGrey}, true},
        {"one glyph in two colours", {U'A', kGrey}, {U'A', kLightRed}, false},
        {"one glyph, bold and not", {U'A', kRed}, {U'A', kBoldRed}, false},
        {"two glyphs", {U'A', kGrey}, {U'B', kGrey}, false},
        {"blanks in two colours", {U' ', kGrey}, {U' ', kBoldRed}, true},
        {"a blank in reverse video and one not", {U' ', {7, false, true}}, {U' ', kGrey}, false},
    };
    for (const Case& c : kCases) EXPECT_EQ(sameLook(c.a, c.b), c.same) << c.name;
}

// Bytes are compared one for one, so another path of the same length fails too. From column 3 to
// column 59, ESC [ 60 G and ESC [ 56 C both take five bytes, and the first is the one expected.
TEST(ScreenUpdate, ChangedCellsWithTheShortestMovesAndNoResetAtTheEnd) {
    struct Case {
        const char* name;
        ScreenCodes codes;
        int colours;
        Grid before;
        Grid after;
        // Where the cursor and the pen stand before the update. A row and column of -1 mean that
        // the position is not known, so the first move has to be absolute.
        TerminalState state;
        std::string bytes;
        // What the update must leave in the state. The next update trusts it, so a wrong value
        // would spoil later output even when these bytes are right.
        TerminalState stateAfter;
    };
    // The text fills columns 28 to 31, counted from 0, and leaves the cursor at 32. A change to
    // 2.9 touches columns 29 and 31: three backspaces beat the four bytes of ESC [ 3 D, and
    // writing the point again costs one byte against three for ESC [ C.
    const Grid countdown = gridWith({{9, 29, 12, " 3.0"}});
    // Eleven cells from column 10. ESC [ K blanks them in three bytes and leaves the cursor at 10;
    // written as spaces they take eleven bytes and leave it at 21.
    const Grid hello = gridWith({{3, 11, 7, "HELLO WORLD"}});
    // The codes have no string for bold off. Going from bold red to red therefore takes the reset,
    // the background and the colour, while red to bold red takes the bold string alone.
    const Case kCases[] = {
        {"nothing changed sends nothing", xterm256(), 16, countdown, countdown,
         at(8, 32, kLightRed), "", at(8, 32, kLightRed)},
        {"a countdown pass: back over three cells, the unchanged point written again", xterm256(),
         16, countdown, gridWith({{9, 29, 12, " 2.9"}}), at(8, 32, kLightRed), "\b\b\b2.9",
         at(8, 32, kLightRed)},
        {"a cursor not known goes home; a blank is written in any colour; the colour set once",
         xterm256(),
         16,
         gridWith({}),
         gridWith({{1, 1, 7, "AB"}, {1, 4, 12, "C"}}),
         {-1, -1, true, kGrey},
         esc("^[HAB ^[91mC"),
         at(0, 4, kLightRed)},
        {"a pen not known starts from a reset and the black background",
         xterm256(),
         16,
         gridWith({}),
         gridWith({{1, 1, 7, "z"}}),
         {0, 0, false, {}},
         esc("^(B^[m^[40m^[37mz"),
         at(0, 1, kGrey)},
        {"eight colours: bold off only through a reset and the black background again",
         eightColours(), 8, gridWith({}), gridWith({{1, 1, 4, "x"}}), at(0, 0, kBoldRed),
         esc("^(B^[m^[40m^[31mx"), at(0, 1, kRed)},
        {"eight colours: the bright colour of the one in use is bold alone", eightColours(), 8,
         gridWith({}), gridWith({{1, 1, 12, "y"}}), at(0, 0, kRed), esc("^[1my"),
         at(0, 1, kBoldRed)},
        {"the rest of a row blanked with one erase",
         xterm256(),
         16,
         hello,
         gridWith({}),
         {-1, -1, true, kGrey},
         esc("^[3;11H^[K"),
         at(2, 10, kGrey)},
        {"without the background colour erasing, the blanks are written",
         withoutBackColourErase(),
         16,
         hello,
         gridWith({}),
         {-1, -1, true, kGrey},
         esc("^[3;11H") + std::string(11, ' '),
         at(2, 21, kGrey)},
        {"one blank is written rather than erased", xterm256(), 16, gridWith({{1, 1, 7, "AB"}}),
         gridWith({{1, 1, 7, "A"}}), at(0, 2, kGrey), "\b ", at(0, 2, kGrey)},
        {"down the same column", xterm256(), 16, gridWith({}), gridWith({{5, 6, 7, "Q"}}),
         at(0, 5, kGrey), esc("^[5dQ"), at(4, 6, kGrey)},
        {"to the first column of another row", xterm256(), 16, gridWith({}),
         gridWith({{4, 1, 7, "R"}}), at(0, 10, kGrey), esc("^[4d\rR"), at(3, 1, kGrey)},
        {"along a row, to a column far off", xterm256(), 16, gridWith({}),
         gridWith({{1, 60, 7, "S"}}), at(0, 3, kGrey), esc("^[60GS"), at(0, 60, kGrey)},
        {"over cells of another colour: a move, not the cells again", xterm256(), 16,
         gridWith({{1, 2, 12, "ab"}}), gridWith({{1, 2, 12, "ab"}, {1, 4, 7, "T"}}),
         at(0, 1, kGrey), esc("^[4GT"), at(0, 4, kGrey)},
        {"the last column with the newline glitch: where the cursor is, is not known", xterm256(),
         16, gridWith({}), gridWith({{1, 80, 7, "E"}, {2, 1, 7, "F"}}), at(0, 79, kGrey),
         esc("E^[2;1HF"), at(1, 1, kGrey)},
        {"the last column without the glitch wraps to the next row", wrapsAtOnce(true), 16,
         gridWith({}), gridWith({{1, 80, 7, "E"}, {2, 1, 7, "F"}}), at(0, 79, kGrey), "EF",
         at(1, 1, kGrey)},
        {"the last cell, on a terminal that would scroll, with the margins off",
         wrapsAtOnce(true),
         16,
         gridWith({}),
         gridWith({{25, 80, 7, "Z"}}),
         at(24, 79, kGrey),
         esc("^[?7lZ^[?7h"),
         {-1, -1, true, kGrey}},
        {"the last cell, when nothing keeps the terminal from scrolling, is left out",
         wrapsAtOnce(false), 16, gridWith({}), gridWith({{25, 79, 7, "YZ"}}), at(24, 78, kGrey),
         "Y", at(24, 79, kGrey)},
        {"the last cell with the newline glitch is written",
         xterm256(),
         16,
         gridWith({}),
         gridWith({{25, 80, 7, "Z"}}),
         at(24, 79, kGrey),
         "Z",
         {-1, -1, true, kGrey}},
    };
    for (const Case& c : kCases) {
        // A copy, since updateBytes changes the state it is given and the table is constant.
        TerminalState state = c.state;
        std::string bytes =
            updateBytes(full(c.before, c.colours), full(c.after, c.colours), c.codes, state);
        EXPECT_EQ(bytes, c.bytes) << c.name;
        EXPECT_EQ(state.row, c.stateAfter.row) << c.name;
        EXPECT_EQ(state.column, c.stateAfter.column) << c.name;
        EXPECT_EQ(state.penKnown, c.stateAfter.penKnown) << c.name;
        EXPECT_EQ(state.pen, c.stateAfter.pen) << c.name;
    }
}

TEST(ScreenUpdate, RepaintClearsOnBlackThenDrawsWhatIsNotBlank) {
    struct Case {
        const char* name;
        ScreenCodes codes;
        int colours;
        Grid grid;
        // The terminal's size, apart from the grid's, because windows too small for the grid are
        // repainted here as well.
        int rows;
        int columns;
        std::string bytes;
    };
    // On 3 x 40 the C in column 41 is hidden, and the notice's 38 characters are padded with two
    // blanks to the width. On 2 x 3 only "Fin" fits; the three blanks before it end in the last
    // column, so the move to row 2 is a full address.
    const Case kCases[] = {
        {"80 x 25: only the cells that are not blank", xterm256(), 16,
         gridWith({{1, 1, 7, "HI"}, {2, 1, 12, "!"}}), 25, 80,
         esc("^(B^[m^[40m^[H^[2J^[37mHI^[2d\r^[91m!")},
        {"no colours: bold for the bright colours, off through a reset", noColours(), 0,
         gridWith({{1, 1, 12, "A"}, {1, 2, 4, "b"}}), 25, 80, esc("^(B^[m^[H^[2J^[1mA^(B^[mb")},
        {"too small: the notice in reverse video on the last row", xterm256(), 16,
         gridWith({{1, 1, 7, "AB"}, {1, 41, 7, "C"}}), 3, 40,
         esc("^(B^[m^[40m^[H^[2J^[37mAB^[3d\r^[7m^[97m") +
             "Finestra troppo piccola: servono 80x25  "},
        {"without the background colour erasing, every cell is painted", withoutBackColourErase(),
         16, gridWith({{3, 1, 7, "C"}}), 2, 3, esc("^(B^[m^[40m^[H^[2J   ^[2;1H^[7m^[97mFin")},
    };
    for (const Case& c : kCases) {
        // The state claims a known cursor and pen, yet the expected bytes start with a reset: a
        // repaint may not rely on what it is told.
        TerminalState state{5, 5, true, kGrey};  // whatever came before
        Picture picture = pictureOf(c.grid, c.rows, c.columns, c.colours, kUtf8);
        EXPECT_EQ(repaintBytes(picture, c.codes, state), c.bytes) << c.name;
    }
}

TEST(ScreenUpdate, GlyphsGoOutInTheCharacterSetAndControlCharactersNever) {
    struct Case {
        const char* name;
        const GlyphEncoding& glyphs;
        // A char32_t can hold a lone surrogate, which a character literal cannot spell.
        char32_t glyph;
        std::string bytes;
    };
    // A C1 control such as U+0085 has a well-formed UTF-8 encoding, so being encodable is not
    // enough for a glyph to go out. It becomes a question mark like Escape and delete.
    const Case kCases[] = {
        {"ASCII", kUtf8, U'A', "A"},
        {"e acute", kUtf8, U'\u00e9', "\xc3\xa9"},
        {"smiling face", kUtf8, U'\u263a', "\xe2\x98\xba"},
        {"beyond the first plane", kUtf8, U'\U0001f600', "\xf0\x9f\x98\x80"},
        {"Escape", kUtf8, U'\x1b', "?"},
        {"a C1 control", kUtf8, U'\u0085', "?"},
        {"delete", kUtf8, U'\x7f', "?"},
        {"a lone surrogate", kUtf8, char32_t{0xD800}, "?"},
        {"ASCII in Latin-1", kLatin1, U'A', "A"},
        {"e acute in Latin-1 is one byte", kLatin1, U'\u00e9', "\xe9"},
        {"a glyph Latin-1 lacks", kLatin1, U'\u263a', "?"},
        {"a C1 control in Latin-1", kLatin1, U'\u0085', "?"},
        {"e acute in plain ASCII", kAsciiOnly, U'\u00e9', "?"},
    };
    for (const Case& c : kCases) EXPECT_EQ(glyphBytes(c.glyph, c.glyphs), c.bytes) << c.name;
}

TEST(ScreenUpdate, AnUpdateWritesTheGlyphsInTheTerminalsCharacterSet) {
    ScreenCodes codes = xterm256();
    // The character set is given twice and both must agree: pictureOf puts a question mark for a
    // glyph the set lacks, and updateBytes turns the remaining glyphs into the set's bytes.
    codes.glyphs = kLatin1;
    const Grid after = gridWith({{1, 1, 7, "CITT\x82 \x9c\x01"}});
    TerminalState state = at(0, 0, kGrey);
    const std::string bytes =
        updateBytes(pictureOf(gridWith({}), kRows, kColumns, 16, kLatin1),
                    pictureOf(after, kRows, kColumns, 16, kLatin1), codes, state);
    // The blank between the letters was there before, but writing it costs one byte where a move
    // costs three. The smiling face, byte 1, ends as the question mark.
    EXPECT_EQ(bytes, "CITT\xe9 \xa3?");
}

}  // namespace
}  // namespace vm

namespace vm {
namespace {

TEST(ScreenPicture, AHugeWindowCostsNoMoreThanOneJustLargerThanTheGrid) {
    const Grid poem = gridWith({{1, 1, 7, "HI"}, {2, 1, 12, "!"}, {25, 80, 14, "Z"}});
    // Against the first grid this one has a letter changed, one gone, one new, and the Z moved out
    // of the grid's last column.
    const Grid other = gridWith({{1, 1, 7, "HO"}, {3, 10, 12, "?"}, {25, 79, 14, "Z"}});
    struct Case {
        const char* name;
        ScreenCodes codes;
    };
    const Case kCases[] = {
        {"the background colour erases", xterm256()},
        {"without the background colour erasing", withoutBackColourErase()},
        {"a terminal that wraps at once", wrapsAtOnce(true)},
    };
    for (const Case& c : kCases) {
        // A stored cell for each position would mean more than four billion cells.
        const Picture huge = pictureOf(poem, 65535, 65535, 16, kUtf8);
        const Picture small = pictureOf(poem, kRows + 1, kColumns + 1, 16, kUtf8);
        // The limit is 26 rows of 80 cells, 2080 in all, whatever the size of the window.
        EXPECT_LE(huge.cells.size(), static_cast<std::size_t>((kRows + 1) * kColumns)) << c.name;
        // The far corners of both windows lie beyond the grid and must look the same.
        EXPECT_EQ(huge.at(65534, 65534), small.at(kRows, kColumns)) << c.name;
        EXPECT_EQ(huge.at(24, 79).glyph, U'Z') << c.name;
        // Each state goes on from the repaint to the update below, so the update starts where the
        // repaint really left the cursor and the pen.
        TerminalState hugeState;
        TerminalState smallState;
        // The same bytes but for the number of the last row, where the cursor may be sent.
        const std::string hugeBytes = repaintBytes(huge, c.codes, hugeState);
        const std::string smallBytes = repaintBytes(small, c.codes, smallState);
        // The number 65535 has three digits more than 26, so an address in the last row is three
        // bytes longer; the allowance of 4 covers that.
        EXPECT_LE(hugeBytes.size(), smallBytes.size() + 4) << c.name;
        EXPECT_EQ(hugeBytes.substr(0, 40), smallBytes.substr(0, 40)) << c.name;
        // Here the bytes must be equal without any allowance, since the changes all lie within the
        // grid.
        EXPECT_EQ(updateBytes(huge, pictureOf(other, 65535, 65535, 16, kUtf8), c.codes, hugeState),
                  updateBytes(small, pictureOf(other, kRows + 1, kColumns + 1, 16, kUtf8), c.codes,
                              smallState))
            << c.name;
    }
}

TEST(ScreenPicture, TheNoticeOfAWideButShortWindowSpansTheGridsWidth) {
    // Row 25 holds a letter and the window has 24 rows, so the notice appears on row 23, counted
    // from 0.
    const Picture picture = pictureOf(gridWith({{25, 1, 7, "Z"}}), 24, 65535, 16, kUtf8);
    EXPECT_EQ(picture.at(23, 0).glyph, U'F');
    EXPECT_TRUE(picture.at(23, 79).pen.reverse);
    // Column 79 is the last one of the notice. From column 80 on the row is plain blanks, or a
    // wide window would need as many bytes as it has columns.
    EXPECT_FALSE(picture.at(23, 80).pen.reverse);
    EXPECT_FALSE(picture.at(23, 65534).pen.reverse);
}

}  // namespace
}  // namespace vm
