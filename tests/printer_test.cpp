// The printer's line rule, the print command with its key polls, keys taken while printing, and
// printing through the whole program in the replay runner.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "recording_devices.h"
#include "temp_dir.h"
#include "ui/poem_screen.h"
#include "test_devices.h"

namespace vm {
namespace {

using test::itemRuns;
using test::keyScript;
using test::MenuRun;
using test::poemOf;
using test::RecordingDevices;

using Runs = std::vector<std::pair<int, int>>;

// The printer's line end is two bytes, which the byte counts below include.
const std::string kEnd = "\r\n";

// An indented poem line of the given length: the 10-space indent, then letters A to Z in turn.
std::string indentedLine(std::size_t length) {
    // The indent is part of the length, so a length under 10 still gives 10 spaces. Length 50
    // gives 40 letters, A to Z and then A to N; neighbouring letters differ, so a break one place
    // off shows up.
    std::string text(10, ' ');
    for (std::size_t i = 10; i < length; ++i) text += static_cast<char>('A' + (i - 10) % 26);
    return text;
}

// printPoem is given no devices and reaches them through the console, so the fixture must stay
// where it was built: a copied console would still use the first fixture's devices.
struct PrinterFixture {
    RecordingDevices devices{keyScript({}, 1000)};
    Console console;
    Printer printer;
    PrinterFixture() { setUpConsole(console, devices); }
};

// Each line goes out as two spaces, the text and a line end. At 77 the text ends in column 79 and
// fits. At 78 it fills column 80 and breaks by itself, so the line end adds an empty line. At 79
// it would need 81 columns, so the line is ended after the two spaces and the text starts at the
// left.
TEST(PrinterRule, PoemLinesOfEveryLength) {
    struct Case {
        const char* name;
        std::size_t length;  // of the indented line
        std::string printed;
    };
    const std::string t50 = indentedLine(50), t77 = indentedLine(77), t78 = indentedLine(78),
                      t79 = indentedLine(79), t80 = indentedLine(80), t81 = indentedLine(81),
                      t160 = indentedLine(160), t200 = indentedLine(200);
    const Case cases[] = {
        {"50 characters print as 52", 50, " \r\n  " + t50 + kEnd},
        {"up to 77: one printed line", 77, " \r\n  " + t77 + kEnd},
        {"78: a full line, then an empty one", 78, " \r\n  " + t78 + kEnd + kEnd},
        {"79: the two spaces alone, then the text", 79, " \r\n  \r\n" + t79 + kEnd},
        {"80: the text fills the next line, then an empty one", 80,
         " \r\n  \r\n" + t80 + kEnd + kEnd},
        {"81: broken after the 80th character", 81,
         " \r\n  \r\n" + t81.substr(0, 80) + kEnd + t81.substr(80) + kEnd},
        {"160: two full lines, then an empty one", 160,
         " \r\n  \r\n" + t160.substr(0, 80) + kEnd + t160.substr(80) + kEnd + kEnd},
        {"200: broken after every 80th character", 200,
         " \r\n  \r\n" + t200.substr(0, 80) + kEnd + t200.substr(80, 80) + kEnd + t200.substr(160) +
             kEnd},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts the printer at column 0 with nothing recorded.
        PrinterFixture f;
        const Poem poem = poemOf({indentedLine(c.length)});
        EXPECT_EQ(printPoem(f.console, poem, f.printer), "") << c.name;
        EXPECT_EQ(f.devices.printed, c.printed) << c.name;
        // The printer must end at column 0, or the fit test of the next poem would start from a
        // wrong position.
        EXPECT_EQ(f.printer.column, 0) << c.name;
    }
}

// Two rules work here. Before a text, a line end is sent if the text does not fit behind what
// already stands on the line. Within a text, a printable byte that reaches column 80 or passes it
// is followed by a break.
TEST(PrinterRule, FitTestAutomaticBreakAndControlBytes) {
    struct Send {
        bool endsLine;  // printerLine rather than printerText
        std::string text;
    };
    struct Case {
        const char* name;
        std::vector<Send> sends;
        std::string printed;
        double column;
    };
    const std::string a78(78, 'a'), a79(79, 'a'), q80(80, 'q'), z100(100, 'z');
    // With "abc" on the line, 3 + 78 = 81 does not fit, so a line end goes first; two spaces and
    // the same text make exactly 80 and fit. In the tab row the tab is column 79 and b is column
    // 80, so the break comes after b and c starts the next line.
    const Case cases[] = {
        {"a text ended by the next line", {{false, "ab"}, {true, "cd"}}, "abcd\r\n", 0},
        {"an empty line is a line end alone", {{true, ""}}, "\r\n", 0},
        {"a text that does not fit starts a new line",
         {{false, "abc"}, {false, a78}},
         "abc\r\n" + a78,
         78},
        {"a text that just fits breaks at column 80",
         {{false, "  "}, {false, a78}},
         "  " + a78 + kEnd,
         0},
        {"a long text at column 0 gets no line end first",
         {{false, z100}},
         z100.substr(0, 80) + kEnd + z100.substr(80),
         20},
        // Control bytes take a column but never cause the break themselves.
        {"a tab counts towards the break", {{true, a78 + "\tbc"}}, a78 + "\tb\r\nc\r\n", 0},
        {"a printable byte past column 80 breaks",
         {{true, a79 + "\x07" + "b"}},
         a79 + "\x07" + "b\r\n\r\n",
         0},
        {"a control byte alone at column 80 does not break",
         {{false, a79 + "\x01"}},
         a79 + "\x01",
         80},
        {"the fit test counts a control byte",
         {{false, "\x01"}, {false, q80}},
         "\x01\r\n" + q80 + kEnd,
         0},
    };
    for (const Case& c : cases) {
        // The sends of one case share a printer, because the column left by one send decides the
        // fit of the next.
        PrinterFixture f;
        for (const Send& s : c.sends) {
            if (s.endsLine) {
                printerLine(f.printer, f.devices, s.text);
            } else {
                printerText(f.printer, f.devices, s.text);
            }
        }
        EXPECT_EQ(f.devices.printed, c.printed) << c.name;
        EXPECT_EQ(f.printer.column, c.column) << c.name;
    }
}

// The devices open the printer on the first bytes they are given, so nothing may reach them
// before there is a byte to print.
TEST(PrinterRule, AnEmptyTextReachesNoDevice) {
    // An empty line still sends its line end and so counts as one send, while an empty text counts
    // as none.
    PrinterFixture f;
    printerText(f.printer, f.devices, "");
    EXPECT_EQ(f.devices.sends, 0);
    printerLine(f.printer, f.devices, "");
    EXPECT_EQ(f.devices.sends, 1);
    EXPECT_EQ(f.devices.printed, "\r\n");
}

// Both calls use the same printer, so the second copy depends on the column the first one left.
TEST(PrintPoem, TwoCopiesFollowEachOtherWithoutAFormFeed) {
    PrinterFixture f;
    const Poem poem = poemOf({"          UNA.", "          DUE."});
    printPoem(f.console, poem, f.printer);
    printPoem(f.console, poem, f.printer);
    // A copy opens with a line holding one space. The poem lines then show 12 spaces, the 2 of the
    // print command and the 10 of the indent.
    const std::string copy = " \r\n            UNA.\r\n            DUE.\r\n";
    EXPECT_EQ(f.devices.printed, copy + copy);
}

TEST(PrintPoem, PollsOnceAfterEachPrintedLine) {
    PrinterFixture f;
    const Poem poem = poemOf({indentedLine(20), indentedLine(30), indentedLine(40)});
    printPoem(f.console, poem, f.printer);
    EXPECT_EQ(f.devices.polls(), 3);
    // " " and its line end, then each line as two spaces, the text and its line end.
    const std::vector<std::size_t> before = {3 + 24, 3 + 24 + 34, 3 + 24 + 34 + 44};
    // These are the bytes already printed at each poll: 27, 61 and 105. They show that a poll
    // comes after the line end and not between the text and its end.
    EXPECT_EQ(f.devices.printedBefore, before);

    // The longest poem has 21 lines. At 41 characters at most none of them breaks, so the line
    // ends are 21 and the one of the opening line.
    PrinterFixture g;
    std::vector<std::string> lines;
    for (int i = 1; i <= 21; ++i) lines.push_back(indentedLine(static_cast<std::size_t>(20 + i)));
    printPoem(g.console, poemOf(lines), g.printer);
    EXPECT_EQ(g.devices.polls(), 21);
    std::size_t lineEnds = 0;
    for (std::size_t at = g.devices.printed.find(kEnd); at != std::string::npos;
         at = g.devices.printed.find(kEnd, at + 1)) {
        ++lineEnds;
    }
    EXPECT_EQ(lineEnds, 22u);
}

// Each poll takes one key and replaces what the poll before it read, so only the last one's result
// comes back. With a, b and c all typed at poll 1, the three polls read them in turn and c is
// returned; a fourth key is never reached.
TEST(PrintPoem, ReturnsWhatTheLastPollRead) {
    struct Case {
        const char* name;
        // Each entry is the number of the poll at which the key is there, and the key's text.
        std::vector<std::pair<long, std::string>> keys;
        std::string returned;
        std::string stillWaiting;
    };
    const Case cases[] = {
        {"no key", {}, "", ""},
        {"a key during the last line", {{3, "X"}}, "X", ""},
        {"lower case stays lower case", {{3, "x"}}, "x", ""},
        {"a two-character key", {{3, std::string("\0;", 2)}}, std::string("\0;", 2), ""},
        {"a key taken by an earlier poll is lost", {{2, "X"}}, "", ""},
        {"two keys during the first line are both lost", {{1, "P"}, {1, "X"}}, "", ""},
        {"the third of three keys comes back", {{1, "a"}, {1, "b"}, {1, "c"}}, "c", ""},
        {"a fourth key stays waiting", {{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}}, "c", "d"},
    };
    for (const Case& c : cases) {
        RecordingDevices devices(keyScript(c.keys, 1000));
        Console console;
        setUpConsole(console, devices);
        Printer printer;
        // Three lines mean three polls, which is why poll 3 is the last one in the table.
        const Poem poem = poemOf({"          UNA.", "          DUE.", "          TRE."});
        EXPECT_EQ(printPoem(console, poem, printer), c.returned) << c.name;
        EXPECT_EQ(devices.polls(), 3) << c.name;
        // Read only after the poll count is checked, since this call takes a key from the same
        // script.
        EXPECT_EQ(readKey(console), c.stillWaiting) << c.name;
    }
}

TEST(PrintPoem, ChangesNoScreenCellNorTheCursor) {
    PrinterFixture f;
    Poem poem = poemOf({"SOTTO IL CIELO LA LUNA.", "NEL MARE UN PESCE."});
    setColour(f.console, 7);
    showPoemHeader(f.console, 1);
    for (int n = 1; n <= 2; ++n) showPoemLine(f.console, poem, n, kOn);
    // The cursor is put away from the last shown line, so that a print command which moved it
    // would be noticed.
    setCursor(f.console, 1, 29);
    const Grid grid = f.console.grid;
    // The copy is taken after the lines are shown, so the comparison below covers the printing
    // alone.
    const Poem shown = poem;
    printPoem(f.console, poem, f.printer);
    EXPECT_EQ(f.console.grid, grid);
    EXPECT_EQ(f.console.row, 1);
    EXPECT_EQ(f.console.column, 29);
    EXPECT_EQ(f.console.foreground, 11);  // line 2's gradient colour, left as it was
    EXPECT_EQ(poem.lineText, shown.lineText);
    EXPECT_EQ(f.devices.printed,
              " \r\n            SOTTO IL CIELO LA LUNA.\r\n            NEL MARE UN PESCE.\r\n");
}

// Row 24 of the screen as text, and its colours as the replay's report writes them.
std::string rowText(const Console& console, int row) {
    std::string text;
    for (const Cell& cell : console.grid[static_cast<std::size_t>(row - 1)]) {
        // The cell's byte is taken as it is, without conversion to UTF-8, which suits the plain
        // ASCII texts compared here.
        text += static_cast<char>(cell.character);
    }
    return text;
}

// A space gives '.' whatever its colour, since its colour can't be seen. Other cells give one
// hexadecimal digit: colour 12 is 'c'.
std::string rowColours(const Console& console, int row) {
    std::string colours;
    for (const Cell& cell : console.grid[static_cast<std::size_t>(row - 1)]) {
        colours += cell.character == ' ' ? '.' : "0123456789abcdef"[cell.colour & 15];
    }
    return colours;
}

// A text at a column of an otherwise blank 80-column row.
std::string rowWith(int column, const std::string& text, char blank = ' ') {
    std::string row(static_cast<std::size_t>(column - 1), blank);
    row += text;
    // Pads a short row and would cut a long one, so the result is 80 characters in either case.
    row.resize(80, blank);
    return row;
}

TEST(PrintPoem, AFailureEndsTheCommandWithItsNoticeOnRow24) {
    struct Case {
        PrinterFailure failure;
        std::string notice;
    };
    const Case cases[] = {
        {PrinterFailure::unavailable, "STAMPA NON RIUSCITA: STAMPANTE NON DISPONIBILE"},
        {PrinterFailure::timeout, "STAMPA NON RIUSCITA: LA STAMPANTE NON RISPONDE"},
        {PrinterFailure::outOfPaper, "STAMPA NON RIUSCITA: CARTA ESAURITA"},
        {PrinterFailure::fault, "STAMPA NON RIUSCITA: GUASTO DELLA STAMPANTE"},
        {PrinterFailure::permission, "STAMPA NON RIUSCITA: STAMPA NON PERMESSA"},
        {PrinterFailure::ioError, "STAMPA NON RIUSCITA: ERRORE DI STAMPA"},
        {PrinterFailure::cancelled, "STAMPA NON RIUSCITA: STAMPA ANNULLATA"},
    };
    for (const Case& c : cases) {
        const std::string name(printerFailureName(c.failure));
        PrinterFixture f;
        // The lambda holds c by reference; the fixture is rebuilt in each turn of the loop and
        // does not outlive it.
        f.devices.printerFailure = [&](long) { return c.failure; };
        setColour(f.console, 7);
        // Colour and cursor are set to known values so that the checks below can tell whether the
        // notice put them back.
        setCursor(f.console, 2, 1);
        const Poem poem = poemOf({"          UNA.", "          DUE."});
        EXPECT_EQ(printPoem(f.console, poem, f.printer), "") << name;
        EXPECT_EQ(f.devices.sends, 1) << name;  // nothing more is sent
        // The command stops before its first poll, so a key typed meanwhile is still there for the
        // menu.
        EXPECT_EQ(f.devices.polls(), 0) << name;
        EXPECT_EQ(f.devices.bells(), 1) << name;
        EXPECT_EQ(f.devices.releases, 1) << name;
        EXPECT_EQ(f.devices.printed, "") << name;
        EXPECT_EQ(rowText(f.console, 24), rowWith(11, c.notice)) << name;
        std::string colours;  // colour 12 wherever the notice is not a space
        for (char c2 : c.notice) colours += c2 == ' ' ? '.' : 'c';
        EXPECT_EQ(rowColours(f.console, 24), rowWith(11, colours, '.')) << name;
        EXPECT_EQ(f.console.row, 2) << name;
        EXPECT_EQ(f.console.column, 1) << name;
        EXPECT_EQ(f.console.foreground, 7) << name;
        // This flag is what later tells clearPrintNotice that row 24 has something to blank.
        EXPECT_TRUE(f.printer.noticeShown) << name;
    }
}

// The list holds the number of bytes printed at each release. Its single entry, equal to the whole
// length, shows one release that comes after the last line end.
TEST(PrintPoem, FinishesItsJobWithItsLastLine) {
    PrinterFixture f;
    const Poem poem = poemOf({"          UNA.", "          DUE."});
    printPoem(f.console, poem, f.printer);
    const std::string whole = " \r\n            UNA.\r\n            DUE.\r\n";
    EXPECT_EQ(f.devices.printed, whole);
    EXPECT_EQ(f.devices.printedAtRelease, std::vector<std::size_t>{whole.size()});
    EXPECT_FALSE(f.printer.noticeShown);
}

// The failure comes only when the job is released, after both lines were sent and polled, and must
// still give the notice, the bell and the restored cursor.
TEST(PrintPoem, AJobThatCannotBeFinishedGivesTheNotice) {
    PrinterFixture f;
    f.devices.releaseFailure = PrinterFailure::timeout;
    setCursor(f.console, 2, 1);
    const Poem poem = poemOf({"          UNA.", "          DUE."});
    EXPECT_EQ(printPoem(f.console, poem, f.printer), "");
    EXPECT_EQ(f.devices.polls(), 2);
    EXPECT_EQ(f.devices.bells(), 1);
    EXPECT_EQ(rowText(f.console, 24), rowWith(11, "STAMPA NON RIUSCITA: LA STAMPANTE NON RISPONDE"));
    EXPECT_EQ(f.console.row, 2);
    EXPECT_EQ(f.console.column, 1);
    EXPECT_EQ(f.printer.column, 0);
    EXPECT_TRUE(f.printer.noticeShown);
}

TEST(PrintPoem, WhatWasSentBeforeTheFailureStaysAndTheNextPrintStartsAtColumn0) {
    // Sends 1 to 3: " " and its line end, the two spaces, the first line; the fourth, the two
    // spaces of the second line, fails.
    PrinterFixture f;
    // Only the fourth send fails. The count runs on into the second print command, whose sends
    // therefore succeed.
    f.devices.printerFailure = [](long send) {
        return send == 4 ? PrinterFailure::fault : PrinterFailure::none;
    };
    setCursor(f.console, 1, 29);
    // From column 29, 52 characters fill the row to column 80 and leave the cursor at 29 + 52 =
    // 81. The notice must bring back this value too, not a cursor wrapped to the next row.
    printText(f.console, std::string(52, '-'));  // the cursor in the pending wrap
    const Poem poem = poemOf({"          UNA.", "          DUE.", "          TRE."});
    EXPECT_EQ(printPoem(f.console, poem, f.printer), "");
    EXPECT_EQ(f.devices.printed, " \r\n            UNA.\r\n");
    // The one poll is the one after the first line; the failed line gets none.
    EXPECT_EQ(f.devices.polls(), 1);
    EXPECT_EQ(f.devices.releases, 1);
    EXPECT_EQ(f.console.row, 1);
    EXPECT_EQ(f.console.column, 81);
    EXPECT_EQ(f.printer.column, 0);
    // The next print command opens the printer anew and prints the whole poem.
    EXPECT_EQ(printPoem(f.console, poem, f.printer), "");
    EXPECT_EQ(f.devices.printed,
              " \r\n            UNA.\r\n"
              " \r\n            UNA.\r\n            DUE.\r\n            TRE.\r\n");
}

// printerText reports the failure and leaves the column at the 3 of "abc". Going back to column 0
// belongs to the print command, as the tests above check after printPoem.
TEST(PrintPoem, AFailureInTheMiddleOfALineLeavesTheColumnForTheRelease) {
    PrinterFixture f;
    printerText(f.printer, f.devices, "abc");
    f.devices.printerFailure = [](long) { return PrinterFailure::ioError; };
    EXPECT_EQ(printerText(f.printer, f.devices, "def"), PrinterFailure::ioError);
    EXPECT_EQ(f.printer.column, 3);  // only what was taken counts
}

// The notice is removed by writing over columns 1 to 79, so the Z in column 80 must survive. The
// cursor has to return to where it stood.
TEST(PrintNotice, TheNextPoemCycleBlanksItWith79Spaces) {
    PrinterFixture f;
    f.devices.printerFailure = [](long) { return PrinterFailure::unavailable; };
    printPoem(f.console, poemOf({"          UNA."}), f.printer);
    setCursor(f.console, 24, 80);
    printText(f.console, "Z");  // column 80 is not the notice's
    clearPrintNotice(f.console, f.printer);
    EXPECT_EQ(rowText(f.console, 24), rowWith(80, "Z"));
    EXPECT_EQ(f.console.row, 24);
    EXPECT_EQ(f.console.column, 80);
    EXPECT_FALSE(f.printer.noticeShown);
    // Without a notice, nothing is written.
    setCursor(f.console, 5, 5);
    clearPrintNotice(f.console, f.printer);
    EXPECT_EQ(f.console.row, 5);
    EXPECT_EQ(f.console.column, 5);
}

TEST(PrintPoem, TheReplaysPrinterWithoutAFileIsUnavailable) {
    PrinterFixture f;
    // No failure is scripted here, so with the capture off the refusal must come from the devices'
    // own answer to the first send.
    f.devices.capturePrinter = false;
    printPoem(f.console, poemOf({"          UNA."}), f.printer);
    EXPECT_EQ(rowText(f.console, 24),
              rowWith(11, "STAMPA NON RIUSCITA: STAMPANTE NON DISPONIBILE"));
}

TEST(PrintCommand, KeysTakenWhilePrintingReachTheMenu) {
    // S is read at poll 10; the three lines print with the polls 11, 12 and 13, which do not
    // move the menu on; the menu's own polls go on from 14.
    struct Case {
        const char* name;
        std::vector<std::pair<long, std::string>> keys;
        // The bell of S counts here as well, so 1 means that the key typed while printing sounded
        // none.
        long bells;
        // In the order professional, auto and colour mode.
        ModeFlags modes;
        // Each pair is a menu item and the number of polls it was shown for, in order.
        Runs runs;  // items shown after polls 1 to 110
        bool ended;
    };
    // Item 0 stays for 103 polls: 100 of the menu's own and the 3 of the print command, which do
    // not count towards the change. The 7 left of the 110 show item 1.
    const Runs goesOn = {{0, 103}, {1, 7}};
    // Only the key returned by poll 13 is looked at when printing ends, and only for some letters,
    // in capitals. In the last row poll 13 returns X, which switches auto mode on, and the menu's
    // poll 14 reads the 2 and ends the run: 13 polls of item 0, 1 of item 4, and bells for S, X
    // and 2.
    const Case cases[] = {
        {"no key: the menu goes on", {{10, "S"}}, 1, {kOff, kOff, kOff}, goesOn, false},
        {"capital X on the last line toggles auto mode",
         {{10, "S"}, {13, "X"}},
         2,
         {kOff, kOn, kOff},
         {{0, 13}, {4, 97}},
         false},
        {"lower-case x on the last line does nothing",
         {{10, "S"}, {13, "x"}},
         1,
         {kOff, kOff, kOff},
         goesOn,
         false},
        {"capital P toggles professional mode",
         {{10, "S"}, {13, "P"}},
         2,
         {kOn, kOff, kOff},
         {{0, 13}, {3, 97}},
         false},
        {"capital C toggles colour mode",
         {{10, "S"}, {13, "C"}},
         2,
         {kOff, kOff, kOn},
         {{0, 13}, {5, 97}},
         false},
        {"capital A sounds its bell", {{10, "S"}, {13, "A"}}, 2, {kOff, kOff, kOff}, goesOn, false},
        {"L is not tested again", {{10, "S"}, {13, "L"}}, 1, {kOff, kOff, kOff}, goesOn, false},
        {"S is not tested again", {{10, "S"}, {13, "S"}}, 1, {kOff, kOff, kOff}, goesOn, false},
        {"1 is not tested again", {{10, "S"}, {13, "1"}}, 1, {kOff, kOff, kOff}, goesOn, false},
        {"2 is not tested again", {{10, "S"}, {13, "2"}}, 1, {kOff, kOff, kOff}, goesOn, false},
        {"X during an earlier line is lost",
         {{10, "S"}, {12, "X"}},
         1,
         {kOff, kOff, kOff},
         goesOn,
         false},
        {"two keys during the first line are both lost",
         {{10, "S"}, {11, "P"}, {11, "X"}},
         1,
         {kOff, kOff, kOff},
         goesOn,
         false},
        {"a key behind the last poll's waits for the menu",
         {{10, "S"}, {13, "X"}, {13, "2"}},
         3,
         {kOff, kOn, kOff},
         {{0, 13}, {4, 1}},
         true},
    };
    const std::string copy = " \r\n            UNA.\r\n            DUE.\r\n            TRE.\r\n";
    for (const Case& c : cases) {
        MenuRun run(keyScript(c.keys, 110));
        run.poem = poemOf({"          UNA.", "          DUE.", "          TRE."});
        run.run();
        EXPECT_EQ(run.outcome.has_value(), c.ended) << c.name;
        EXPECT_EQ(run.devices.bells(), c.bells) << c.name;
        EXPECT_EQ(run.modes.professionalMode, c.modes.professionalMode) << c.name;
        EXPECT_EQ(run.modes.autoMode, c.modes.autoMode) << c.name;
        EXPECT_EQ(run.modes.colourMode, c.modes.colourMode) << c.name;
        // The print is the same in each row: no key typed during the printing interrupts it or
        // starts a second copy.
        EXPECT_EQ(run.devices.printed, copy) << c.name;
        // A run that ended has fewer polls than the script allows, so its own count is used: 14 in
        // the last row.
        const long last = c.ended ? run.devices.polls() : 110;
        EXPECT_EQ(itemRuns(run, last), c.runs) << c.name;
    }
}

TEST(PrintCommand, AfterAFailureTheMenuGoesOnAndTheNextSPrintsAnew) {
    // The S at poll 10 fails at its first send and polls nothing; the one at poll 30 prints the
    // poem with the polls 31 to 33.
    MenuRun run(keyScript({{10, "S"}, {30, "S"}}, 110));
    // Sends are counted over the whole run, so only the first command fails; the second begins
    // with send 2.
    run.devices.printerFailure = [](long send) {
        return send == 1 ? PrinterFailure::permission : PrinterFailure::none;
    };
    run.poem = poemOf({"          UNA.", "          DUE.", "          TRE."});
    run.run();
    EXPECT_FALSE(run.outcome.has_value());
    EXPECT_EQ(run.devices.bells(), 3);  // S, the failure, S
    EXPECT_EQ(run.devices.releases, 2);  // the failed command's, and the end of the second
    EXPECT_EQ(run.devices.printed,
              " \r\n            UNA.\r\n            DUE.\r\n            TRE.\r\n");
    // The failed command used no polls and the second used 3, so the menu's timing is the same as
    // with one successful print.
    EXPECT_EQ(itemRuns(run, 110), (Runs{{0, 103}, {1, 7}}));
    // A later successful print does not remove the notice; clearPrintNotice does that.
    EXPECT_EQ(rowText(run.console, 24), rowWith(11, "STAMPA NON RIUSCITA: STAMPA NON PERMESSA"));
}

// The whole program in the replay runner, in a folder of its own with a small vocabulary.
class PrintThroughReplay : public ::testing::Test {
protected:
    void SetUp() override {
        // Short phrases and words keep every indented line within the 70 shown columns.
        const char* const phrases[] = {
            "SOTTO IL CIELO",  "NEL SILENZIO",   "PIANO PIANO",       "DOPO LA PIOGGIA",
            "SENZA PAROLE",    "TRA LE FOGLIE",  "IN FONDO AL CUORE", "OLTRE IL MARE",
            "COME SEMPRE",     "PER UN ISTANTE", "LUNGO IL FIUME",    "SU PER IL MONTE",
            "ALLA FINESTRA",   "DENTRO LA SERA", "CON DOLCEZZA",      "NEL VENTO",
            "FRA LE STELLE",   "A MEZZANOTTE",   "SUL SENTIERO",      "NELLA NEBBIA",
            "VICINO AL FUOCO", "ALL'ALBA",       "DI NASCOSTO",       "IN SOGNO",
            "PER SEMPRE"};
        std::string frasi;
        for (const char* phrase : phrases) frasi += std::string(phrase) + kEnd;
        // The asterisk line closes the phrase list. The words differ: their list has no such line
        // in its first file, and the second file holds nothing else.
        dir_.write("DATI/Frasi", frasi + "*" + kEnd);
        // 1000 different words of two syllables and one of four endings.
        const std::string consonants = "BCDFGLMNPRSTV", vowels = "AEIOU";
        const char* const endings[] = {"ARE", "ONE", "ATA", "INO"};
        std::string parole;
        for (std::size_t i = 0; i < 1000; ++i) {
            // 13 consonants and 5 vowels make 65 syllables, and i is split into a pair of them. No
            // pair repeats below 65 * 65 = 4225, so the 1000 words differ.
            const std::size_t first = i % 65, second = i / 65;
            // For i = 66 both numbers are 1, giving BE and CE, and 66 % 4 = 2 picks ATA: BECEATA.
            // Each ending gets 250 words, enough for rhymes.
            parole += std::string(1, consonants[first / 5]) + vowels[first % 5] +
                      consonants[second % 13] + vowels[second % 5] + endings[i % 4] + kEnd;
        }
        dir_.write("DATI/Parole", parole);
        dir_.write("DATI/Parole2", "*" + kEnd);
    }

    // Opened as binary so that the line ends come back byte for byte. A file that can't be opened
    // reads as an empty string.
    std::string readFile(const std::string& name) const {
        std::ifstream in(dir_.path() / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Runs the replay runner in the folder, without a shell, and returns its report.
    std::string replay(const std::vector<std::string>& options) const {
        int out[2];
        if (pipe(out) != 0) return "";
        const pid_t child = fork();
        if (child == 0) {
            // The runner's standard output goes into the pipe. The two original ends are closed
            // afterwards, since the copy is all the child needs.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            // The runner finds DATI and the printer file by relative paths, so the folder is
            // changed first. _exit leaves the child without running the test program's own exit
            // handlers.
            if (chdir(dir_.path().c_str()) != 0) _exit(127);
            std::vector<char*> argv;
            // The folder has already changed and execv searches no PATH, so this path must be
            // valid from the test's folder.
            std::string program = VM_REPLAY_BIN;
            argv.push_back(program.data());
            // argv needs writable characters, so the options are copied. The copies must not move
            // or end before execv, because argv points into them.
            std::vector<std::string> args = options;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only when execv failed; 127 then shows up as a bad status in the parent.
            _exit(127);
        }
        // The parent must close its writing end, or the read loop would never see the end of the
        // output.
        close(out[1]);
        std::string report;
        char buffer[4096];
        // The output is read to its end before the wait. In the other order a report larger than
        // the pipe's buffer would block the child, and the parent would wait forever.
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
            report.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "runner status " << status;
        return report;
    }

    test::TempDir dir_;
};

struct Report {
    std::vector<std::string> head;    // exit, polls, bells, cursor
    std::vector<std::string> screen;  // rows 1 to 25
};

// The lines before "screen" are the head and up to 25 lines after it are the rows. A short or
// empty report gives fewer rows without an error, so the tests check the sizes before they index.
Report parseReport(const std::string& text) {
    Report report;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && line != "screen") report.head.push_back(line);
    for (int r = 0; r < 25 && std::getline(in, line); ++r) report.screen.push_back(line);
    return report;
}

// What the printer receives for the poem on the screen. A poem row shows the indented line and
// blanks after it, all within 70 columns here; the line ends in its end mark, which is a space
// when the row ends in a word's letter. Rows after the poem are blank.
std::string printedPoemOf(const Report& report) {
    std::string printed = " \r\n";
    // Index 2 is row 3, where the poem starts, and index 22 is row 23: room for 21 lines. The
    // first blank row ends the poem.
    for (std::size_t r = 2; r < 23 && r < report.screen.size(); ++r) {
        std::string row = report.screen[r];
        const std::size_t last = row.find_last_not_of(' ');
        if (last == std::string::npos) break;
        EXPECT_LT(last, 70u) << "row " << r + 1;
        row.resize(last + 1);
        // A row ending in a letter had a space as its end mark, which can't be seen on the screen
        // but is printed, so it is put back before the line end.
        if (std::string(";.,:!?").find(row.back()) == std::string::npos) row += ' ';
        printed += "  " + row + kEnd;
    }
    return printed;
}

TEST_F(PrintThroughReplay, PrinterFileHoldsTheExactBytesOfEveryCopy) {
    // The countdown ends near poll 500, so the menu is running by poll 1000. This clock gives a
    // poem of several lines, some of them ended by a space.
    const Report report =
        parseReport(replay({"--clock", "09:30:02.00", "--key", "1000:S", "--key", "1050:s", "--key",
                            "1100:2", "--printer", "printed.prn"}));
    ASSERT_EQ(report.screen.size(), 25u);
    // The bells are those of S, s and 2. The small s prints as well, which the two copies in the
    // file confirm.
    const std::vector<std::string> head = {"exit 0", "polls 1100", "bells 3", "cursor 2 1"};
    EXPECT_EQ(report.head, head);
    const std::string copy = printedPoemOf(report);
    // Guards the substr below, whose start would wrap round for a shorter text.
    ASSERT_GT(copy.size(), 3u);
    EXPECT_EQ(copy.substr(copy.size() - 3), "." + kEnd);  // the last line ends with a full stop
    // Makes sure that this clock's poem really has a line ending in a space; without one the test
    // would not cover that end mark.
    EXPECT_TRUE(std::regex_search(copy, std::regex("[A-Z] \r\n"))) << copy;
    EXPECT_EQ(readFile("printed.prn"), copy + copy);
}

TEST_F(PrintThroughReplay, WithoutAPrinterSShowsTheNoticeAndTheMenuGoesOn) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> head;
        bool noticeStays;
    };
    const Case cases[] = {
        // The bells: S, the failure's, and key 2's. The menu line left the cursor on row 2.
        {"key 2 later: the notice is on the last screen",
         {"--key", "1000:S", "--key", "1200:2"},
         {"exit 0", "polls 1200", "bells 3", "cursor 2 1"},
         true},
        {"a printer file that cannot be opened is unavailable",
         {"--key", "1000:S", "--key", "1200:2", "--printer", "no/such/folder/printed.prn"},
         {"exit 0", "polls 1200", "bells 3", "cursor 2 1"},
         true},
        {"key 1 later: the next poem blanks it",
         {"--key", "1000:S", "--key", "1100:1", "--key", "1300:2"},
         {"exit 0", "polls 1300", "bells 4", "cursor 2 1"},
         false},
    };
    const std::string notice = "STAMPA NON RIUSCITA: STAMPANTE NON DISPONIBILE";
    for (const Case& c : cases) {
        const std::string text = replay(c.options);
        const Report report = parseReport(text);
        ASSERT_EQ(report.screen.size(), 25u) << c.name;
        EXPECT_EQ(report.head, c.head) << c.name;
        // Index 23 is row 24. Where the next poem has started, the whole row must be blank.
        EXPECT_EQ(report.screen[23], c.noticeStays ? rowWith(11, notice) : std::string(80, ' '))
            << c.name;
        // The colours follow the screen rows in the report: colour 12 on the notice's letters.
        std::string colours;
        for (char ch : notice) colours += ch == ' ' ? '.' : 'c';
        const std::size_t at = text.find("colours\n");
        ASSERT_NE(at, std::string::npos) << c.name;
        // Skips the 8 characters of the heading and 23 rows of 80 characters, each with its line
        // feed, to reach row 24.
        const std::string row24 = text.substr(at + 8 + 23 * 81, 80);
        EXPECT_EQ(row24, c.noticeStays ? rowWith(11, colours, '.') : std::string(80, '.'))
            << c.name;
        // "Hit any key" belongs to the screen of a fatal stop, so its absence shows that a missing
        // printer did not end the program.
        EXPECT_TRUE(std::none_of(
            report.screen.begin(), report.screen.end(),
            [](const std::string& row) { return row.find("Hit any key") != std::string::npos; }))
            << c.name;
    }
}

// The printer is opened only by the first bytes sent, so naming a file in the options must not
// create it.
TEST_F(PrintThroughReplay, NothingPrintedCreatesNoPrinterFile) {
    const Report report = parseReport(replay({"--key", "1000:2", "--printer", "printed.prn"}));
    // Checked first because the next line reads the first entry, which an empty report would not
    // have.
    ASSERT_FALSE(report.head.empty());
    EXPECT_EQ(report.head[0], "exit 0");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "printed.prn"));
}

}  // namespace
}  // namespace vm
