// What the browser page shows, without a browser: screen rows as runs of one colour, the print
// area's text, the keys of typed characters and of the page's codes, the page's table of key
// codes, and what a screen reader is told at each poll.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "web/page_model.h"

namespace vm {
namespace {

using Row = std::array<Cell, kColumns>;

// A row of blanks in colour 7 with the texts written into it: {column (1-based), text, colour}.
struct Piece {
    int column;
    std::string text;
    std::uint8_t colour;
};
// Pieces are written in list order, so a later one overwrites an earlier one where they overlap. A
// piece must end by column 80, the last element of the row.
Row rowWith(std::initializer_list<Piece> pieces) {
    Row row;
    row.fill(Cell{' ', 7});
    for (const Piece& piece : pieces) {
        for (std::size_t i = 0; i < piece.text.size(); ++i) {
            // Columns count from 1 and the array from 0: column 79 is element 78.
            row[static_cast<std::size_t>(piece.column - 1) + i] =
                Cell{static_cast<std::uint8_t>(piece.text[i]), piece.colour};
        }
    }
    return row;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A run is colour, number of cells and text, and the counts of a row add up to 80, as in 4 + 76.
// Blanks bring no colour of their own: they stretch the run before them, and leading ones join the
// first run. So the blank in colour 9 between A and B leaves one run in colour 4, and a row
// without a visible character gets 15 rather than the 7 of its cells.
TEST(ColourRuns, CoverTheRowWithBlanksInTheRunTheyStandIn) {
    struct Case {
        const char* name;
        Row row;
        std::vector<ColourRun> runs;
    };
    const Case cases[] = {
        {"a blank row is one run in white", rowWith({}), {{15, 80, blanks(80)}}},
        {"leading blanks join the first run, trailing ones the last",
         rowWith({{11, "CIAO", 10}}),
         {{10, 80, blanks(10) + "CIAO" + blanks(66)}}},
        {"blanks between two colours stay with the run before them",
         rowWith({{1, "AB", 12}, {5, "CD", 2}}),
         {{12, 4, "AB  "}, {2, 76, "CD" + blanks(74)}}},
        {"a blank written in another colour changes no run",
         rowWith({{1, "A", 4}, {2, " ", 9}, {3, "B", 4}}),
         {{4, 80, "A B" + blanks(77)}}},
        {"the same colour again after another starts a new run",
         rowWith({{1, "A", 4}, {2, "B", 5}, {3, "C", 4}}),
         {{4, 1, "A"}, {5, 1, "B"}, {4, 78, "C" + blanks(77)}}},
        {"every cell its own colour up to the row's end",
         rowWith({{79, "x", 1}, {80, "y", 14}}),
         {{1, 79, blanks(78) + "x"}, {14, 1, "y"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colourRuns(c.row), c.runs) << c.name;
    }
}

TEST(ColourRuns, ShowEveryByteAsItsGlyph) {
    // Byte 0 shows as a blank, 13 as a note, 130 as e acute, 255 as a no-break space (which is
    // seen as no blank: it keeps its colour); on both sides of printable ASCII, 31 as a triangle
    // pointing down and 127 as a house, and 126 as itself.
    Row row = rowWith({});
    // Byte 0 counts as a leading blank and joins the run of the note.
    row[0] = Cell{0, 3};
    row[1] = Cell{13, 3};
    row[2] = Cell{130, 3};
    // If 255 counted as a blank, the first run would be 4 cells long and the second would start at
    // the triangle.
    row[3] = Cell{255, 6};
    row[4] = Cell{31, 6};
    row[5] = Cell{126, 6};
    row[6] = Cell{127, 6};
    // The second value counts cells and not bytes of the text: 4 glyphs and 73 blanks make 77,
    // though a glyph outside ASCII takes more than one byte.
    const std::vector<ColourRun> expected = {{3, 3, " \u266A\u00E9"},
                                             {6, 77, "\u00A0\u25BC~\u2302" + blanks(73)}};
    EXPECT_EQ(colourRuns(row), expected);
    EXPECT_EQ(rowText(row), " \u266A\u00E9\u00A0\u25BC~\u2302" + blanks(73));
}

// A return is held until the next byte decides: a line feed turns the pair into a line break,
// another byte lets the return show as its glyph. Of two returns before a line feed, the first is
// therefore a note and the second part of the break.
TEST(PrintArea, TakesEachCarriageReturnAndLineFeedPairAsALineBreak) {
    struct Case {
        const char* name;
        std::vector<std::string> sends;
        std::string text;
    };
    const Case cases[] = {
        {"lines of a poem",
         {" \r\n", "  ", "PRIMO VERSO,\r\n", "  ", "SECONDO.\r\n"},
         " \n  PRIMO VERSO,\n  SECONDO.\n"},
        {"a pair split between two sends", {"A\r", "\nB"}, "A\nB"},
        {"a lone line feed and a lone return are glyphs", {"A\nB\rC"}, "A\u25D9B\u266AC"},
        {"a return held at the end shows as its glyph", {"A\r"}, "A\u266A"},
        {"two returns before a line feed", {"A\r\r\n"}, "A\u266A\n"},
        {"bytes outside ASCII", {"CITT\x85\r\n"}, "CITT\u00E0\n"},
    };
    for (const Case& c : cases) {
        PrintArea area;
        // One area takes the sends of a case in turn, since it has to remember a return that ended
        // the send before.
        for (const std::string& bytes : c.sends) addPrinterBytes(area, bytes);
        EXPECT_EQ(printAreaText(area), c.text) << c.name;
    }
}

// A character of the code page gives its one byte there, so U+00E8 becomes 0x8A and not 0xE8. A
// character without a byte gives two zero characters, and that length of two keeps it apart from a
// typed character.
TEST(KeyTextOfCharacter, GivesTheTerminalsKeyText) {
    struct Case {
        const char* name;
        char32_t character;
        std::string key;
    };
    const Case cases[] = {
        {"a letter", U'p', "p"},
        {"a digit", U'1', "1"},
        {"a control byte", U'\x13', "\x13"},
        {"e grave, a code page byte", U'\u00E8', "\x8A"},
        {"a no-break space", U'\u00A0', "\xFF"},
        {"a character no byte has", U'\u20AC', std::string(2, '\0')},
        {"beyond the basic plane", U'\U0001F600', std::string(2, '\0')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyTextOfCharacter(c.character), c.key) << c.name;
        // For a typed character the page's code is its code point, so both functions have to
        // agree.
        EXPECT_EQ(keyOfPageCode(static_cast<int>(c.character)), c.key)
            << c.name << ", from the page";
    }
}

TEST(KeyOfPageCode, GivesCodeZeroAndTheScanCodeOfAKeyWithoutACharacter) {
    struct Case {
        const char* name;
        // Codes from 0x110000 up lie just past the last Unicode code point and so cannot collide
        // with typed characters. What exceeds 0x110000 is the scan code: 0x110000 + 59 gives a
        // zero character followed by 59. The code -1 means no key and gives an empty text.
        int code;
        std::string key;
    };
    // The value 134 does not fit a signed char, and braces refuse a narrowing conversion, hence
    // the cast for F12.
    const Case cases[] = {
        {"no key", -1, ""},
        {"F1", 0x110000 + 59, std::string{'\0', 59}},
        {"F12", 0x110000 + 134, std::string{'\0', static_cast<char>(134)}},
        {"a key without a scan code", 0x110000, std::string(2, '\0')},
    };
    for (const Case& c : cases) EXPECT_EQ(keyOfPageCode(c.code), c.key) << c.name;
}

// The page's tests read the same table to type keys with: the program sends the codes that
// the keys are given on the terminal.
TEST(PageKeyTable, IsTheTableThePagesTestsTypeWith) {
    // The two literals are joined at compile time, so VM_SOURCE_DIR has to be a string literal.
    std::ifstream file(VM_SOURCE_DIR "/tests/web/key_table.json");
    ASSERT_TRUE(file) << "tests/web/key_table.json";
    std::stringstream text;
    text << file.rdbuf();
    std::string expected;
    // Spaces and line feeds are dropped, so the file may be laid out freely. Spaces within quotes
    // go as well, while a tab would stay and make the comparison fail.
    for (char c : text.str()) {
        if (c != ' ' && c != '\n') expected += c;
    }
    EXPECT_EQ(pageKeyTable(), expected);
}

// Screen rows count from 1. Rows not named are blank, so leaving a row out of the next grid is the
// same as erasing it.
Grid gridWith(std::initializer_list<std::pair<int, Row>> rows) {
    Grid grid;
    for (auto& row : grid) row = rowWith({});
    for (const auto& [r, row] : rows) grid[static_cast<std::size_t>(r - 1)] = row;
    return grid;
}

// The announcer remembers the screen of the poll before, so these calls build on one another and
// their order matters. It reports when more than one row below row 1 has changed; row 1, where the
// menu rotates, does not count.
TEST(Announcer, TellsWhatWasWrittenBetweenTwoPollsWhenItIsMoreThanOneRow) {
    Announcer announcer;
    const Row menuFirst = rowWith({{29, "1 - Nuova Poesia", 15}});
    const Row menuSecond = rowWith({{29, "2 - Termina", 15}});
    const Row line = rowWith({{11, "PRIMO VERSO,", 7}});
    const Row lineInColour = rowWith({{11, "PRIMO VERSO,", 12}});
    const Row lastLine = rowWith({{11, "SECONDO.", 7}});

    EXPECT_EQ(announcementAtPoll(announcer, gridWith({})), "") << "a blank screen";
    EXPECT_EQ(announcementAtPoll(announcer, gridWith({{1, menuFirst}, {3, line}, {4, lastLine}})),
              "PRIMO VERSO,\nSECONDO.")
        << "a finished poem, rows in order, blanks at their ends left out, the status line too";
    EXPECT_EQ(announcementAtPoll(announcer, gridWith({{1, menuFirst}, {3, line}, {4, lastLine}})),
              "")
        << "the same screen again";
    EXPECT_EQ(announcementAtPoll(announcer, gridWith({{1, menuSecond}, {3, line}, {4, lastLine}})),
              "")
        << "only the rotating menu changed";
    EXPECT_EQ(announcementAtPoll(announcer,
                                 gridWith({{1, menuSecond}, {3, lineInColour}, {4, lastLine}})),
              "")
        << "the poem redrawn in other colours";
    // Row 3 goes blank and row 4 gets another text. That makes two changed rows, enough for a
    // report, though row 3 adds nothing to it.
    EXPECT_EQ(announcementAtPoll(announcer, gridWith({{1, menuFirst}, {4, line}})), "PRIMO VERSO,")
        << "rows that became blank are left out of what is told";
    // Rows 1 and 4 changed, but row 1 is not counted, which leaves one row and no report.
    EXPECT_EQ(announcementAtPoll(announcer, gridWith({{1, menuSecond}, {4, lastLine}})), "")
        << "the status line and a single row changed";
}

}  // namespace
}  // namespace vm
