// The poem screen: status line forms and banner on row 1, the poem rows with their indent, cut and
// colours, the clearing below the poem, and the redraw of all 21 rows.
#include <gtest/gtest.h>

#include <functional>

#include "console/console.h"
#include "composer/mode_flags.h"
#include "test_devices.h"
#include "ui/poem_screen.h"

namespace vm {
namespace {

using test::ConsoleFixture;
using test::padded;

// Forty-five characters: from column 29 the last star falls in column 73, with 7 columns left
// behind it.
constexpr const char* kBanner = "* VERSIMACCHINATORE * POESIE SU MISURA 2026 *";

// Every row r of the screen filled with `old` in colour 3: what an earlier poem left behind.
void fillScreen(Console& console, char old) {
    // The cells are written directly, so neither the cursor nor the current colour of the console
    // changes. Cells that a call leaves alone go on showing this letter in colour 3.
    for (auto& row : console.grid) row.fill(Cell{static_cast<std::uint8_t>(old), 3});
}

// Here r counts from 1, as rows do on the screen.
void fillRow(Console& console, int r, char old) {
    console.grid[static_cast<std::size_t>(r - 1)].fill(Cell{static_cast<std::uint8_t>(old), 3});
}

// A row that starts with `text` and keeps the old character `old` in every column after it.
std::string over(const std::string& text, char old) {
    // The size test keeps 80 - text.size() from wrapping around, as the type is unsigned. A text
    // of 80 or more characters comes back unchanged.
    return text + std::string(text.size() < 80 ? 80 - text.size() : 0, old);
}

std::string sp(std::size_t n) { return std::string(n, ' '); }

// Row and column count from 1, the grid from 0.
int colourAt(const ConsoleFixture& f, int row, int column) {
    return f.console.grid[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)]
        .colour;
}

// The 15 spaces are placed as one text. Behind the banner's end in column 73 just 7 columns are
// left, so they go to row 2 as a whole instead of being split, and columns 74 to 80 keep their x.
TEST(PoemHeader, StartFormThenBannerWhose15SpacesLandOnRow2) {
    ConsoleFixture f;
    fillRow(f.console, 1, 'x');
    fillRow(f.console, 2, 'y');
    setColour(f.console, 7);
    showPoemHeader(f.console, 3);
    // Status of 27 characters, column 28 untouched, 45 of banner and 7 old ones make 80. The
    // number behind the stroke is the stanza count plus one, so 3 stanzas read 0 / 4.
    EXPECT_EQ(f.row(1), " 0 / 4   Tempo:    0.0 sec x" + std::string(kBanner) + "xxxxxxx");
    EXPECT_EQ(f.row(2), over(sp(15), 'y'));
    EXPECT_EQ(f.console.row, 3);
    EXPECT_EQ(f.console.column, 1);
    EXPECT_EQ(colourAt(f, 1, 2), 7);
    EXPECT_EQ(colourAt(f, 1, 29), 7);
}

// The final form puts the total, stanzas plus one, on both sides of the stroke: 3 stanzas end as 4
// / 4, while progress in stanza 2 reads 2 / 4.
TEST(StatusLine, ProgressAndFinalFormsShowTheElapsedSeconds) {
    struct Case {
        const char* name;
        // One hour is 360000 hundredths, so 12 * 360000 is noon, or 43200 seconds.
        std::int32_t clock;  // hundredths since midnight, frozen
        // Seconds since midnight. A start of 43200 - 12.34 lies 12.34 seconds before noon and
        // shows as 12.3. In the midnight case the clock stands at 1 second and the start at 86399,
        // so a day is added: 1 - 86399 + 86400 = 2.
        double startTime;
        // The wrappers give the three functions one signature; the start form has no use for the
        // clock or the start time.
        std::function<void(Console&, Clock&, double)> show;
        const char* written;
    };
    const Case cases[] = {
        {"start form of a five-stanza poem", 12 * 360000, 0,
         [](Console& c, Clock&, double) { showPoemHeader(c, 5); }, " 0 / 6   Tempo:    0.0 sec "},
        {"progress of stanza 2 of 3", 12 * 360000, 43200 - 12.34,
         [](Console& c, Clock& k, double t) { showStanzaProgress(c, k, 2, 3, t); },
         " 2 / 4   Tempo:   12.3 sec "},
        {"final form of 3 stanzas", 12 * 360000, 43200 - 12.34,
         [](Console& c, Clock& k, double t) { showFinalStatus(c, k, 3, t); },
         " 4 / 4   Tempo:   12.3 sec "},
        {"final form of 1 stanza", 12 * 360000, 43200 - 12.34,
         [](Console& c, Clock& k, double t) { showFinalStatus(c, k, 1, t); },
         " 2 / 2   Tempo:   12.3 sec "},
        {"across midnight", 100, 86399,
         [](Console& c, Clock& k, double t) { showStanzaProgress(c, k, 1, 1, t); },
         " 1 / 2   Tempo:    2.0 sec "},
    };
    for (const Case& c : cases) {
        // Declared before the clock, which holds a pointer to it and must not outlive it. It is
        // made anew for each case because the frozen time differs.
        ReplayDevices devices(test::frozenClock(c.clock));
        ConsoleFixture f;
        setUpConsole(f.console, devices);
        Clock clock{&devices};
        fillRow(f.console, 1, 'x');
        setColour(f.console, 12);  // the last poem line's colour; the final form sets 7 itself
        setCursor(f.console, 1, 1);
        c.show(f.console, clock, c.startTime);
        // The form is 27 characters long, so the x in column 28 must survive.
        EXPECT_EQ(f.row(1).substr(0, 28), std::string(c.written) + "x") << c.name;
        EXPECT_EQ(f.row(2).substr(0, 15), sp(15)) << c.name;
    }
}

TEST(StatusLine, FinalFormIsInColour7AndProgressLeavesTheCursorOnRow2) {
    ConsoleFixture f;
    setColour(f.console, 12);
    setCursor(f.console, 1, 1);
    // The start time equals the time of the fixture's clock, hence 0.0 seconds.
    showFinalStatus(f.console, f.clock, 2, 43200);
    EXPECT_EQ(f.row(1), padded(" 3 / 3   Tempo:    0.0 sec "));
    EXPECT_EQ(colourAt(f, 1, 2), 7);
    EXPECT_EQ(f.console.foreground, 7);

    // With the cursor well away from row 1, the progress form has to find its row by itself.
    setCursor(f.console, 7, 9);
    showStanzaProgress(f.console, f.clock, 1, 2, 43200);
    EXPECT_EQ(f.row(1), padded(" 1 / 3   Tempo:    0.0 sec "));
    EXPECT_EQ(f.console.row, 2);
    EXPECT_EQ(f.console.column, 1);
}

// A row gets ten spaces and at most 60 characters, filled up with spaces to column 70; columns 71
// to 80 keep what an older poem left there. lineText receives the indent too but is not cut, so 75
// characters are stored as 85.
TEST(PoemLine, IndentedCutTo70ColumnsAndStoredWhole) {
    const std::string sixty(60, 'S');
    const std::string fiftyFive(55, 'F');
    std::string seventyFive;
    // Running letters show which part of the text survives the cut, namely the first 60.
    for (int i = 0; i < 75; ++i) seventyFive += static_cast<char>('A' + i % 26);
    struct Case {
        const char* name;
        std::string text;
        std::string row;  // what the row shows, older characters after it
    };
    const Case cases[] = {
        {"short line: spaces through column 70, then the older line", "CANTA LA CASA.",
         over(sp(10) + "CANTA LA CASA." + sp(46), 'o')},
        {"55 characters: 5 spaces reach column 70", fiftyFive,
         over(sp(10) + fiftyFive + sp(5), 'o')},
        {"60 characters fill exactly 70 columns", sixty, over(sp(10) + sixty, 'o')},
        {"75 characters are cut at column 70", seventyFive,
         over(sp(10) + seventyFive.substr(0, 60), 'o')},
        {"empty text", "", over(sp(70), 'o')},
    };
    for (const Case& c : cases) {
        ConsoleFixture f;
        fillScreen(f.console, 'o');
        Poem poem;
        poem.lineText[4] = c.text;
        setCursor(f.console, 6, 1);
        showPoemLine(f.console, poem, 4, kOff);
        EXPECT_EQ(f.row(6), c.row) << c.name;
        EXPECT_EQ(poem.lineText[4], sp(10) + c.text) << c.name;
        // The cursor moves on to row 7, but nothing is written there.
        EXPECT_EQ(f.row(7), over("", 'o')) << c.name;
        EXPECT_EQ(colourAt(f, 6, 1), 7) << c.name;
        EXPECT_EQ(f.console.row, 7) << c.name;
        EXPECT_EQ(f.console.column, 1) << c.name;
    }
}

TEST(PoemLine, TwentyOneLinesFromRow3InTheColourGradient) {
    const int gradient[] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ConsoleFixture f;
    Poem poem;
    poem.lineCount = 21;
    setCursor(f.console, 2, 1);  // where the last progress form leaves it
    // Takes the cursor from row 2 to row 3, so that line n lands on row n + 2.
    startPoemRows(f.console);
    for (int n = 1; n <= 21; ++n) {
        poem.lineText[static_cast<std::size_t>(n)] = "RIGA " + std::to_string(n);
        showPoemLine(f.console, poem, n, kOn);
    }
    for (int n = 1; n <= 21; ++n) {
        EXPECT_EQ(gradientColour(n), gradient[n - 1]) << "line " << n;
        EXPECT_EQ(f.row(n + 2), padded(sp(10) + "RIGA " + std::to_string(n))) << "line " << n;
        // Column 11 is the first cell behind the ten spaces of indent.
        EXPECT_EQ(colourAt(f, n + 2, 11), gradient[n - 1]) << "line " << n;
    }
    EXPECT_EQ(f.console.row, 24);
    EXPECT_EQ(f.row(1), padded(""));  // no scroll
}

TEST(PoemLine, ColourModeOffIsColour7WhateverTheLine) {
    ConsoleFixture f;
    Poem poem;
    poem.lineText[11] = "X";
    setColour(f.console, 4);
    setCursor(f.console, 13, 1);
    showPoemLine(f.console, poem, 11, kOff);
    EXPECT_EQ(colourAt(f, 13, 11), 7);
}

TEST(ClearRowsAfterPoem, SeventySpacesOnEachPoemRowBelowTheLastLine) {
    struct Case {
        const char* name;
        double lineCount;
    };
    const Case cases[] = {{"five lines", 5}, {"one line", 1}, {"21 lines clear nothing", 21}};
    for (const Case& c : cases) {
        ConsoleFixture f;
        fillScreen(f.console, 'o');
        setColour(f.console, 9);  // left by the last line
        // Line n stands on row n + 2, so this is the row after the last line. For 21 lines it is
        // row 24, past the last poem row, and nothing is left to clear.
        setCursor(f.console, static_cast<int>(c.lineCount) + 3, 1);
        clearRowsAfterPoem(f.console, c.lineCount);
        for (int r = 1; r <= 25; ++r) {
            // With five lines, rows 8 to 23 are cleared up to column 70.
            const bool cleared = r >= c.lineCount + 3 && r <= 23;
            EXPECT_EQ(f.row(r), over(cleared ? sp(70) : "", 'o')) << c.name << " row " << r;
            if (cleared) {
                EXPECT_EQ(colourAt(f, r, 1), 9) << c.name << " row " << r;
            }
        }
        // The cursor ends in the top left corner even when no row was cleared, and the current
        // colour stays as it was.
        EXPECT_EQ(f.console.row, 1) << c.name;
        EXPECT_EQ(f.console.column, 1) << c.name;
        EXPECT_EQ(f.console.foreground, 9) << c.name;
    }
}

// A poem of three lines as showPoemLine leaves them: the second longer than 40 characters.
Poem threeLinePoem() {
    Poem poem;
    poem.lineCount = 3;
    poem.lineText[1] = sp(10) + "PRIMA RIGA;";
    // The line is 10 + 45 = 55 characters long, and 55 + 40 exceeds 80, so the 40 spaces of a
    // redraw cannot follow it on the same row.
    poem.lineText[2] = sp(10) + std::string(45, 'M');
    poem.lineText[3] = sp(10) + "TERZA.";
    return poem;
}

TEST(RedrawPoem, AllRowsInColour1WithFortySpacesAsASecondText) {
    ConsoleFixture f;
    fillScreen(f.console, 'o');
    setColour(f.console, 5);
    // The stored lines already carry their indent and are written as they are. With colour mode
    // off the redraw uses colour 1, whereas showPoemLine uses 7.
    redrawPoem(f.console, threeLinePoem(), kOff);

    EXPECT_EQ(f.row(1), over("", 'o'));
    EXPECT_EQ(f.row(2), over("", 'o'));
    // This writes 10 + 11 + 40 = 61 columns; the rest of the row keeps its older letters.
    EXPECT_EQ(f.row(3), over(sp(10) + "PRIMA RIGA;" + sp(40), 'o'));
    // 55 characters: the 40 spaces start row 5, which line 3 then overwrites from column 1.
    EXPECT_EQ(f.row(4), over(sp(10) + std::string(45, 'M'), 'o'));
    EXPECT_EQ(f.row(5), over(sp(10) + "TERZA." + sp(40), 'o'));
    // Slots 4 to 21 hold no line of the poem, yet their rows are blanked up to column 50.
    for (int r = 6; r <= 23; ++r) EXPECT_EQ(f.row(r), over(sp(50), 'o')) << "row " << r;
    EXPECT_EQ(f.row(24), over("", 'o'));
    EXPECT_EQ(f.row(25), over("", 'o'));
    for (int r = 3; r <= 5; ++r) EXPECT_EQ(colourAt(f, r, 11), 1) << "row " << r;
    EXPECT_EQ(colourAt(f, 10, 1), 1);
    // The colour 5 set before the call is not restored; the redraw ends in 7.
    EXPECT_EQ(f.console.foreground, 7);
    EXPECT_EQ(f.console.background, 0);
    EXPECT_EQ(f.console.row, 24);
    EXPECT_EQ(f.console.column, 1);
}

TEST(RedrawPoem, ColourModeOnUsesTheGradient) {
    ConsoleFixture f;
    redrawPoem(f.console, threeLinePoem(), kOn);
    EXPECT_EQ(colourAt(f, 3, 11), 12);
    EXPECT_EQ(colourAt(f, 4, 11), 11);
    EXPECT_EQ(colourAt(f, 5, 11), 10);
    // The empty slots 4 to 21 are drawn too, so the rows below the poem are blanked in the
    // colour that slot 21 set last.
    for (int r = 6; r <= 23; ++r) EXPECT_EQ(colourAt(f, r, 1), 12) << "row " << r;
    EXPECT_EQ(f.console.foreground, 7);
}

// The 40 spaces decide about the scroll: 40 + 40 = 80 still fits on row 23, while 41 + 40 = 81
// does not. The spaces then go to row 24, and ending that row moves rows 1 to 24 up by one. Row 25
// takes no part in it.
TEST(RedrawPoem, LastLineOfA21LinePoem) {
    std::string ninety;
    for (int i = 0; i < 90; ++i) ninety += static_cast<char>('A' + i % 26);
    struct Case {
        const char* name;
        std::string lastLine;  // indented text of line 21
        bool scrolls;
        std::string row22, row23;  // after the scroll
    };
    const Case cases[] = {
        {"40 characters: no scroll", sp(10) + std::string(30, 'U'), false, "", ""},
        {"41 characters: the 40 spaces end row 24 and scroll", sp(10) + std::string(31, 'U'), true,
         over(sp(10) + std::string(31, 'U'), 'o'), over(sp(40), 'w')},
        {"80 characters", sp(10) + std::string(70, 'U'), true, sp(10) + std::string(70, 'U'),
         over(sp(40), 'w')},
        {"90 characters wrap at column 80", ninety, true, ninety.substr(0, 80),
         over(ninety.substr(80) + sp(40), 'w')},
    };
    for (const Case& c : cases) {
        ConsoleFixture f;
        fillScreen(f.console, 'o');
        // These four rows get letters of their own, so it can be seen where their content ends up
        // after a scroll.
        fillRow(f.console, 1, 's');  // the status line
        fillRow(f.console, 2, 'b');
        fillRow(f.console, 24, 'w');
        fillRow(f.console, 25, 'z');
        Poem poem;
        poem.lineCount = 21;
        for (int n = 1; n <= 20; ++n) {
            poem.lineText[static_cast<std::size_t>(n)] = sp(10) + "RIGA " + std::to_string(n);
        }
        poem.lineText[21] = c.lastLine;
        redrawPoem(f.console, poem, kOff);

        const int shift = c.scrolls ? 1 : 0;
        // A scroll pushes the status line off the screen, and the old row 2 takes its place.
        EXPECT_EQ(f.row(1), over("", c.scrolls ? 'b' : 's')) << c.name;
        for (int n = 1; n <= 20; ++n) {
            const std::string& text = poem.lineText[static_cast<std::size_t>(n)];
            EXPECT_EQ(f.row(n + 2 - shift), over(text + sp(40), 'o')) << c.name << " line " << n;
        }
        if (c.scrolls) {
            EXPECT_EQ(f.row(22), c.row22) << c.name;
            EXPECT_EQ(f.row(23), c.row23) << c.name;
            EXPECT_EQ(f.row(24), padded("")) << c.name;
        } else {
            EXPECT_EQ(f.row(23), over(c.lastLine + sp(40), 'o')) << c.name;
            EXPECT_EQ(f.row(24), over("", 'w')) << c.name;
        }
        EXPECT_EQ(f.row(25), over("", 'z')) << c.name;
        // The cursor is on row 24 either way: the end of row 23 leads there, and a scroll keeps it
        // there.
        EXPECT_EQ(f.console.row, 24) << c.name;
        EXPECT_EQ(f.console.column, 1) << c.name;
    }
}

}  // namespace
}  // namespace vm
