// What the browser page shows, without a browser: screen rows as runs of one colour, the print
// area's text, the keys of typed characters and of the page's codes, the page's table, the
// clock's reading of the page's local time, and what a screen reader is told.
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
    // The text is laid down one byte per cell from this column, counted from 1. It must end within
    // the row, because rowWith checks no bounds.
    int column;
    std::string text;
    std::uint8_t colour;
};
// Pieces are written in the order given, so a later one overwrites an earlier one where they
// overlap.
Row rowWith(std::initializer_list<Piece> pieces) {
    Row row;
    // Blanks go in before the pieces, so a case names only the cells that differ from them.
    row.fill(Cell{' ', 7});
    for (const Piece& piece : pieces) {
        for (std::size_t i = 0; i < piece.text.size(); ++i) {
            row[static_cast<std::size_t>(piece.column - 1) + i] =
                Cell{static_cast<std::uint8_t>(piece.text[i]), piece.colour};
        }
    }
    return row;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A blank never starts a run of its own unless the whole row is blank. With AB in colour 12 at
// column 1 and CD in colour 2 at column 5, the blanks of columns 3 and 4 go to the first run: 4
// cells, then 80 - 4 = 76.
TEST(ColourRuns, CoverTheRowWithBlanksInTheRunTheyStandIn) {
    struct Case {
        const char* name;
        Row row;
        // Each run is its colour, its width in cells and its text in UTF-8. The width is not the
        // byte count: the 3 cells of a blank, a note and an e acute take 6 bytes.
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
    row[0] = Cell{0, 3};
    row[1] = Cell{13, 3};
    row[2] = Cell{130, 3};
    // The colour changes here, and byte 255 starts the new run at once although it looks empty. An
    // ordinary blank in this place would have stayed with colour 3. The new run covers 80 - 3 = 77
    // cells.
    row[3] = Cell{255, 6};
    row[4] = Cell{31, 6};
    row[5] = Cell{126, 6};
    row[6] = Cell{127, 6};
    const std::vector<ColourRun> expected = {{3, 3, " \u266A\u00E9"},
                                             {6, 77, "\u00A0\u25BC~\u2302" + blanks(73)}};
    EXPECT_EQ(colourRuns(row), expected);
    // The row's text must equal the texts of its runs put together, with the trailing blanks kept.
    EXPECT_EQ(rowText(row), " \u266A\u00E9\u00A0\u25BC~\u2302" + blanks(73));
}

// A return can't be judged until the next byte arrives, so it is held: before a line feed the pair
// is one break, before anything else it is a note. In "A\r\r\n" the first return becomes the note
// and the second makes the break.
TEST(PrintArea, TakesEachCarriageReturnAndLineFeedPairAsALineBreak) {
    struct Case {
        const char* name;
        // Each string is a separate call, which lets a pair be split between two of them.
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
        // The area is new for each case, since it carries a held return from one call to the next.
        PrintArea area;
        for (const std::string& bytes : c.sends) addPrinterBytes(area, bytes);
        EXPECT_EQ(printAreaText(area), c.text) << c.name;
    }
}

// A character with a code page byte gives that one byte, and one without gives two zero bytes. The
// length of the key text therefore tells the two kinds apart.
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
        // The page sends a character as its plain code point, so both functions must agree on the
        // same number.
        EXPECT_EQ(keyOfPageCode(static_cast<int>(c.character)), c.key)
            << c.name << ", from the page";
    }
}

// Unicode ends at 0x10FFFF, so codes from 0x110000 up can't clash with a character. The scan code
// is what is left after subtracting 0x110000: F1 arrives as 0x110000 + 59 and becomes the two
// bytes 0 and 59.
TEST(KeyOfPageCode, GivesCodeZeroAndTheScanCodeOfAKeyWithoutACharacter) {
    struct Case {
        const char* name;
        int code;
        std::string key;
    };
    // The expected keys are built from a byte list or a count, because a plain string literal
    // would end at its zero byte.
    const Case cases[] = {
        {"no key", -1, ""},
        {"F1", 0x110000 + 59, std::string{'\0', 59}},
        {"F12", 0x110000 + 134, std::string{'\0', static_cast<char>(134)}},
        {"a key without a scan code", 0x110000, std::string(2, '\0')},
    };
    for (const Case& c : cases) EXPECT_EQ(keyOfPageCode(c.code), c.key) << c.name;
}

// The page's tests read the same table to type keys with: the program sends the screen's rows
// and the codes that the keys are given on the terminal.
TEST(PageTable, IsTheTableThePagesTestsTypeWith) {
    std::ifstream file(VM_SOURCE_DIR "/tests/web/page_table.json");
    ASSERT_TRUE(file) << "tests/web/page_table.json";
    std::stringstream text;
    text << file.rdbuf();
    std::string expected;
    // Spaces and line feeds are dropped so that the file can be laid out for reading. This also
    // removes spaces inside quoted strings, so pageTable() must give none there either.
    for (char c : text.str()) {
        if (c != ' ' && c != '\n') expected += c;
    }
    EXPECT_EQ(pageTable(), expected);
}

// Milliseconds are cut down to hundredths and not rounded. Noon is 12 * 3600 * 100 = 4,320,000,
// and 10 milliseconds add 1, while 9 milliseconds add nothing. Rounding up at 23:59:59.999 would
// give kHundredthsPerDay, one past the last valid reading.
TEST(ClockOfLocalTime, CountsHundredthsFromMidnight) {
    struct Case {
        const char* name;
        int hour, minute, second, millisecond;
        std::int32_t reading;
    };
    const Case cases[] = {
        {"midnight", 0, 0, 0, 0, 0},
        {"a millisecond short of a hundredth", 0, 0, 0, 9, 0},
        {"noon and a hundredth", 12, 0, 0, 10, 4'320'001},
        {"the day's last hundredth", 23, 59, 59, 999, kHundredthsPerDay - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clockOfLocalTime(c.hour, c.minute, c.second, c.millisecond), c.reading) << c.name;
    }
}

// Rows are numbered from 1 as on the screen, and those not named are blank.
Grid gridWith(std::initializer_list<std::pair<int, Row>> rows) {
    Grid grid;
    for (auto& row : grid) row = rowWith({});
    for (const auto& [r, row] : rows) grid[static_cast<std::size_t>(r - 1)] = row;
    return grid;
}

// What is told at each look, over the screens of a run: each step is the screens the page shows
// since the last look (the last of them stands at the look), and the text told then.
TEST(Announcer, TellsEachNewScreenWhole) {
    const Row blank = rowWith({});
    const Row title = rowWith({{20, "* V E R S I M A C C H I N A T O R E *", 10}});
    // This row and the next differ in one digit. Their text starts at column 10 and the number's
    // piece at 29, so 4 empty cells and the piece's own leading space make the 5 blanks expected
    // inside the told line.
    const Row prompt = rowWith({{10, "scada il tempo!", 4}, {29, " 5.0 sec.", 12}});
    const Row promptLater = rowWith({{10, "scada il tempo!", 4}, {29, " 4.9 sec.", 12}});
    const Row confirmation = rowWith({{26, "PROFESSIONAL MODE INSERITO!", 12}});
    const Row composing = rowWith({{1, " 0 / 2   Tempo:    0.0 sec ", 7}, {29, "* VERSIMACCHINATORE *", 7}});
    const Row menu = rowWith({{1, " 2 / 2   Tempo:    0.0 sec ", 7}, {29, "1 - Nuova Poesia", 7}});
    const Row menuTurned = rowWith({{1, " 2 / 2   Tempo:    0.0 sec ", 7}, {29, "2 - Termina", 7}});
    const Row first = rowWith({{11, "IL GATTO DORME,", 7}});
    const Row firstInColour = rowWith({{11, "IL GATTO DORME,", 12}});
    const Row second = rowWith({{11, "IL CANE ABBAIA.", 7}});
    const Row third = rowWith({{11, "IL TOPO SCAPPA!", 7}});
    const Row report = rowWith({{1, "File not found in module 2", 7}});
    const Row hitAnyKey = rowWith({{1, "Hit any key to return to system", 7}});

    struct Step {
        const char* name;
        // Must hold at least one screen, because the last one is taken with back() as the screen
        // at the look.
        std::vector<Grid> shown;
        std::string told;
    };
    // The steps are one continuous run and can't be reordered, since each is judged against what
    // the earlier ones left. A row that changes by itself tells nothing. In the step with an
    // unchanged status line only row 3 differs between the two looks, and only the composing
    // screens in between show that row 1 changed too.
    const Step steps[] = {
        {"the title", {gridWith({}), gridWith({{2, title}, {9, prompt}})},
         "* V E R S I M A C C H I N A T O R E *\nscada il tempo!" + blanks(5) + "5.0 sec."},
        {"the countdown, one row changing by itself", {gridWith({{2, title}, {9, promptLater}})}, ""},
        {"the countdown over and the confirmation held",
         {gridWith({{2, title}, {9, blank}}), gridWith({{2, title}, {11, confirmation}})},
         "* V E R S I M A C C H I N A T O R E *\nPROFESSIONAL MODE INSERITO!"},
        {"the first poem, its menu",
         {gridWith({}), gridWith({{1, composing}, {3, first}, {4, second}}),
          gridWith({{1, menu}, {3, first}, {4, second}})},
         "IL GATTO DORME,\nIL CANE ABBAIA."},
        {"the menu turned", {gridWith({{1, menuTurned}, {3, first}, {4, second}})}, ""},
        {"the poem redrawn in colour", {gridWith({{1, menuTurned}, {3, firstInColour}, {4, second}})},
         ""},
        {"a poem of one line after one of two",
         {gridWith({{1, composing}, {3, third}, {4, second}}),
          gridWith({{1, composing}, {3, third}, {4, blank}}), gridWith({{1, menu}, {3, third}})},
         "IL TOPO SCAPPA!"},
        {"another poem of one line, the status line at the look as it was at the last",
         {gridWith({{1, composing}, {3, third}}), gridWith({{1, composing}, {3, first}}),
          gridWith({{1, menu}, {3, first}})},
         "IL GATTO DORME,"},
        {"a poem of two lines whose first is the same, told whole",
         {gridWith({{1, composing}, {3, first}, {4, second}}), gridWith({{1, menu}, {3, first}, {4, second}})},
         "IL GATTO DORME,\nIL CANE ABBAIA."},
        {"the fatal report below the poem",
         {gridWith({{1, menu}, {3, first}, {4, second}, {6, report}, {8, hitAnyKey}})},
         "IL GATTO DORME,\nIL CANE ABBAIA.\nFile not found in module 2\n"
         "Hit any key to return to system"},
    };
    // Declared outside the loop, so that it remembers the screens from step to step.
    Announcer announcer;
    for (const Step& step : steps) {
        // Each screen is noted before the look, including the last one, which is then passed again
        // as the one standing there.
        for (const Grid& grid : step.shown) noteShown(announcer, grid);
        EXPECT_EQ(announcementAtPoll(announcer, step.shown.back()), step.told) << step.name;
    }
}

}  // namespace
}  // namespace vm
