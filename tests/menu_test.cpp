// The command menu: its six texts, the rotation of row 1 poll by poll, and the dispatch of keys.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "recording_devices.h"
#include "ui/poem_screen.h"

namespace vm {
namespace {

using test::itemRuns;
using test::keyScript;
using test::MenuRun;
using test::padded;
using test::shownItem;

using Runs = std::vector<std::pair<int, int>>;

// Thirty-two characters that open the menu texts. With a 12-character entry such as "L - Legge   "
// behind them a text is 44 long.
const std::string kPrefix = "1 - Nuova Poesia  2 - Termina   ";
// Blanks behind items 1 to 5, which bring them to 32 + 12 + 6 = 50 characters. From column 29 they
// reach column 78, while item 0 has no such blanks and stops at column 72.
const std::string kTrail(6, ' ');

// The fields stand in the order professional, auto, colour.
ModeFlags allModes(double flag) { return ModeFlags{flag, flag, flag}; }

// The menu text as row 1 shows it from column 29 on, for a cleared row 1.
std::string menuRow(const std::string& item) { return padded(std::string(28, ' ') + item); }

// An entry names the state its key would bring about, so with a mode off its text says ON. "ON "
// carries a blank to be as long as "OFF", which keeps the text lengths fixed whatever the modes
// are.
TEST(MenuItems, TextsNameTheStateEachToggleSwitchesTo) {
    struct Case {
        const char* name;
        ModeFlags modes;
        const char* pro;
        const char* autoText;
        const char* colour;
    };
    const Case cases[] = {
        {"all modes off", allModes(kOff), "P - Pro  ON ", "X - Auto ON ", "C - Col  ON "},
        {"all modes on", allModes(kOn), "P - Pro  OFF", "X - Auto OFF", "C - Col  OFF"},
        {"only auto on", ModeFlags{kOff, kOn, kOff}, "P - Pro  ON ", "X - Auto OFF",
         "C - Col  ON "},
        // A flag counts as on only at -1.
        {"a flag of 1 is off", ModeFlags{1, 1, 1}, "P - Pro  ON ", "X - Auto ON ", "C - Col  ON "},
    };
    for (const Case& c : cases) {
        MenuItems items;
        buildMenuItems(items, c.modes);
        const std::string expected[6] = {
            kPrefix + "L - Legge   ",          kPrefix + "S - Stampa  " + kTrail,
            kPrefix + "A - Archivia" + kTrail, kPrefix + c.pro + kTrail,
            kPrefix + c.autoText + kTrail,     kPrefix + c.colour + kTrail,
        };
        for (std::size_t slot = 0; slot < 6; ++slot) {
            EXPECT_EQ(items.text[slot], expected[slot]) << c.name << ", slot " << slot;
            EXPECT_EQ(items.text[slot].size(), slot == 0 ? 44u : 50u)
                << c.name << ", slot " << slot;
        }
    }
}

// The script holds no key, so the run ends by using up its 1299 polls and leaves no outcome. The
// first turn shows 5 * 100 + 98 = 598 polls, and poll 599 is back at item 0. From there a turn is
// 101 + 4 * 100 + 98 = 599 polls, so the next one starts at poll 1198 and poll 1299 shows item 1.
TEST(MenuRotation, FromPositionZeroEveryTurnTakes599Polls) {
    MenuRun run(keyScript({}, 1299));
    run.run();
    ASSERT_FALSE(run.outcome.has_value());
    // Pairs of item number and consecutive polls that showed it; the counts add up to 1299.
    const Runs expected = {{0, 100}, {1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 98},  {0, 101},
                           {1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 98},  {0, 101}, {1, 1}};
    EXPECT_EQ(itemRuns(run, 1299), expected);
    EXPECT_EQ(run.rowAfter(1), menuRow(kPrefix + "L - Legge   "));
    // Poll 101 is the first to show item 1: after 100 steps of slightly less than 0.01 the
    // position is still below 1, so poll 100 shows item 0.
    EXPECT_EQ(run.rowAfter(101), menuRow(kPrefix + "S - Stampa  " + kTrail));
    EXPECT_EQ(run.rowAfter(598), menuRow(kPrefix + "C - Col  ON " + kTrail));
    EXPECT_EQ(run.devices.bells(), 0);
    EXPECT_EQ(run.console.row, 2);  // every item ends its row
    EXPECT_EQ(run.console.column, 1);
}

TEST(MenuRotation, BannerStarStaysInColumn73UntilItem1IsShown) {
    MenuRun run(keyScript({}, 600));
    // The header has to be on the screen before the rotation starts. Its banner is 45 characters
    // from column 29, so the closing star stands in column 73, one past the end of item 0.
    showPoemHeader(run.console, 2);
    run.run();
    // Twenty-seven characters; the blank added to it below is column 28, and the menu starts in
    // column 29.
    const std::string status = " 0 / 3   Tempo:    0.0 sec ";
    const std::string item0 = kPrefix + "L - Legge   ";
    EXPECT_EQ(run.rowAfter(1), padded(status + " " + item0 + "*"));
    EXPECT_EQ(run.rowAfter(100), padded(status + " " + item0 + "*"));
    // Item 1 covers columns 29 to 78, so its trailing blanks wipe out the star.
    EXPECT_EQ(run.rowAfter(101), padded(status + " " + kPrefix + "S - Stampa  " + kTrail));
    // Item 5's trailing spaces have blanked column 73 by the next turn.
    EXPECT_EQ(run.rowAfter(599), padded(status + " " + item0));
}

// The key is read at poll 50, which still shows item 0. It then moves the position to the toggle's
// own item, 3 for P, 4 for X and 5 for C, and the rotation goes on from there. After P, polls 51
// to 150 show item 3, and the runs add up to 50 + 100 + 100 + 98 + 101 + 1 = 450.
TEST(MenuToggles, ResetThePositionAndShowTheNewTextAtTheNextPoll) {
    struct Case {
        const char* name;
        const char* key;
        ModeFlags before;
        ModeFlags after;
        const char* nextItem;  // the toggle's item as the poll after the key shows it
        Runs runs;             // items shown after polls 1 to 450
    };
    const Case cases[] = {
        {"P switches professional mode on",
         "P",
         allModes(kOff),
         ModeFlags{kOn, kOff, kOff},
         "P - Pro  OFF",
         {{0, 50}, {3, 100}, {4, 100}, {5, 98}, {0, 101}, {1, 1}}},
        {"p switches professional mode off",
         "p",
         allModes(kOn),
         ModeFlags{kOff, kOn, kOn},
         "P - Pro  ON ",
         {{0, 50}, {3, 100}, {4, 100}, {5, 98}, {0, 101}, {1, 1}}},
        {"X switches auto mode on",
         "X",
         allModes(kOff),
         ModeFlags{kOff, kOn, kOff},
         "X - Auto OFF",
         {{0, 50}, {4, 100}, {5, 98}, {0, 101}, {1, 100}, {2, 1}}},
        {"x switches auto mode off",
         "x",
         allModes(kOn),
         ModeFlags{kOn, kOff, kOn},
         "X - Auto ON ",
         {{0, 50}, {4, 100}, {5, 98}, {0, 101}, {1, 100}, {2, 1}}},
        {"C switches colour mode on",
         "C",
         allModes(kOff),
         ModeFlags{kOff, kOff, kOn},
         "C - Col  OFF",
         {{0, 50}, {5, 98}, {0, 101}, {1, 100}, {2, 100}, {3, 1}}},
        {"c switches colour mode off",
         "c",
         allModes(kOn),
         ModeFlags{kOn, kOn, kOff},
         "C - Col  ON ",
         {{0, 50}, {5, 98}, {0, 101}, {1, 100}, {2, 100}, {3, 1}}},
    };
    for (const Case& c : cases) {
        MenuRun run(keyScript({{50, c.key}}, 450));
        // Set before run(), since the key flips what the flags hold when it is read.
        run.modes = c.before;
        run.run();
        EXPECT_FALSE(run.outcome.has_value()) << c.name;
        EXPECT_EQ(itemRuns(run, 450), c.runs) << c.name;
        // Poll 51 is the first after the key and must already show the rebuilt text, OFF once P
        // has switched the mode on.
        EXPECT_EQ(run.rowAfter(51), menuRow(kPrefix + c.nextItem + kTrail)) << c.name;
        // A key flips its own flag and leaves the other two as they were.
        EXPECT_EQ(run.modes.professionalMode, c.after.professionalMode) << c.name;
        EXPECT_EQ(run.modes.autoMode, c.after.autoMode) << c.name;
        EXPECT_EQ(run.modes.colourMode, c.after.colourMode) << c.name;
        EXPECT_EQ(run.devices.bells(), 1) << c.name;
    }
}

// Item 2 has no toggle of its own and is not on show in these 30 polls. Its text, spoiled before
// poll 10, comes back after the X at poll 20, so a toggle builds the other entries anew as well as
// its own.
TEST(MenuToggles, ToggleRebuildsTheTexts) {
    MenuRun run(keyScript({{20, "X"}}, 30));
    run.devices.beforePoll = [&run](long poll) {
        if (poll == 10) run.items.text[2] = "stale";
    };
    run.run();
    EXPECT_EQ(run.items.text[2], kPrefix + "A - Archivia" + kTrail);
}

TEST(MenuToggles, ColourCommandRedrawsThePoem) {
    MenuRun run(keyScript({{5, "C"}, {10, "c"}}, 12));
    // Stored without an indent: showPoemLine puts the ten spaces in front and writes the result
    // back to lineText.
    run.poem.lineText[1] = "SOTTO IL CIELO LA LUNA.";
    run.poem.lineText[2] = "NEL MARE UN PESCE.";
    run.poem.lineCount = 2;
    setColour(run.console, 7);
    setCursor(run.console, 3, 1);
    showPoemLine(run.console, run.poem, 1, kOff);
    showPoemLine(run.console, run.poem, 2, kOff);

    // Colours of the first 40 cells of rows 3 and 4 before the first key, and right after each
    // key has been acted on.
    std::vector<std::string> coloursAtPoll;
    // The hook sees the screen before a poll, thus the effect of the poll before it: 5 gives the
    // untouched poem, 6 follows the C of poll 5 and 11 the c of poll 10.
    run.devices.beforePoll = [&](long poll) {
        if (poll != 5 && poll != 6 && poll != 11) return;
        std::string colours;
        // Grid indices count from 0, so 2 and 3 are screen rows 3 and 4.
        for (int r = 2; r <= 3; ++r) {
            for (int col = 0; col < 40; ++col) {
                const Cell& cell = run.console.grid[r][col];
                // A blank shows no foreground colour, so it becomes a dot whatever its cell holds.
                // Other cells give their colour as one hex digit, 12 being c.
                colours += cell.character == ' ' ? '.' : "0123456789abcdef"[cell.colour];
            }
            colours += '|';
        }
        coloursAtPoll.push_back(colours);
    };
    run.run();

    // Builds the expected snapshot of one row in one colour, filled with dots to the 40 cells the
    // hook records. Row 3 has 10 + 23 = 33 characters and so gets 7 more dots at its end.
    auto colourOf = [](const std::string& text, char colour) {
        std::string out;
        for (char ch : text) out += ch == ' ' ? '.' : colour;
        out.resize(40, '.');
        return out;
    };
    const std::string row3 = "          SOTTO IL CIELO LA LUNA.";
    const std::string row4 = "          NEL MARE UN PESCE.";
    // This has to stop the test on failure, as the lines below index three snapshots.
    ASSERT_EQ(coloursAtPoll.size(), 3u);
    EXPECT_EQ(coloursAtPoll[0], colourOf(row3, '7') + "|" + colourOf(row4, '7') + "|");
    // Colour mode on: the gradient gives line 1 colour 12 and line 2 colour 11.
    EXPECT_EQ(coloursAtPoll[1], colourOf(row3, 'c') + "|" + colourOf(row4, 'b') + "|");
    // Colour mode off again: the redraw writes every line in colour 1.
    EXPECT_EQ(coloursAtPoll[2], colourOf(row3, '1') + "|" + colourOf(row4, '1') + "|");
    // The redraw writes in gradient colours or in colour 1 but hands the console back in 7, so
    // text written later does not take on the poem's colour.
    EXPECT_EQ(run.console.foreground, 7);
    EXPECT_EQ(run.devices.bells(), 2);
    EXPECT_EQ(run.modes.colourMode, kOff);
    // The redraw does not indent the stored lines again.
    EXPECT_EQ(run.poem.lineText[1], "          SOTTO IL CIELO LA LUNA.");
}

// A run with no key at all, for comparing what a key changed.
struct Baseline {
    // Row 1 by poll number: entry k is compared with rowAfter(k) below.
    std::vector<std::string> rows;
    Grid grid;
};

// Polls and modes must equal those of the run compared with: the modes decide the menu texts, and
// the poll count decides how many rows are recorded.
Baseline baselineRun(long polls, const ModeFlags& modes) {
    MenuRun run(keyScript({}, polls));
    run.modes = modes;
    run.run();
    return {run.devices.rowOne, run.console.grid};
}

// The key comes at poll 300 and must not disturb the rotation. Text 2 is spoiled at poll 200 and
// has to stay spoiled, which tells a key that is ignored or just rings from one that rebuilds the
// texts.
TEST(MenuKeys, BellOnlyAndUnknownKeysLeaveEverythingAsItIs) {
    struct Case {
        const char* name;
        // A std::string and not a C string, because the texts of function and cursor keys start
        // with a zero character. A command is a text of exactly one character, so "1x" does not
        // act as 1.
        std::string key;
        long bells;
    };
    const Case cases[] = {
        {"L reads nothing", "L", 1},
        {"l like L", "l", 1},
        {"A archives nothing", "A", 1},
        {"a like A", "a", 1},
        {"unknown letter", "Q", 0},
        {"digit 3", "3", 0},
        {"space", " ", 0},
        {"Enter", "\r", 0},
        {"function key F1, two characters", std::string("\0;", 2), 0},
        {"cursor up, two characters", std::string("\0H", 2), 0},
        {"two characters starting with 1", "1x", 0},
    };
    const ModeFlags modes{kOff, kOn, kOff};
    const Baseline quiet = baselineRun(700, modes);
    for (const Case& c : cases) {
        MenuRun run(keyScript({{300, c.key}}, 700));
        run.modes = modes;
        run.devices.beforePoll = [&run](long poll) {
            if (poll == 200) run.items.text[2] = "stale";  // a rebuild would replace it
        };
        run.run();
        EXPECT_FALSE(run.outcome.has_value()) << c.name;
        EXPECT_EQ(run.devices.bells(), c.bells) << c.name;
        EXPECT_EQ(run.items.text[2], "stale") << c.name;
        EXPECT_EQ(run.modes.professionalMode, kOff) << c.name;
        EXPECT_EQ(run.modes.autoMode, kOn) << c.name;
        EXPECT_EQ(run.modes.colourMode, kOff) << c.name;
        EXPECT_TRUE(run.devices.printed.empty()) << c.name;
        // The position went on as without the key. Polls 201 to 300 showed the tampered item 2,
        // and poll 300 read the key.
        ASSERT_EQ(run.devices.rowOne.size(), quiet.rows.size()) << c.name;
        for (long k = 1; k <= 700; ++k) {
            if (k >= 201 && k <= 300) continue;
            ASSERT_EQ(run.rowAfter(k), quiet.rows[static_cast<std::size_t>(k)])
                << c.name << ", poll " << k;
        }
        // Index 0, which is row 1, is left out because the loop above compared it poll by poll.
        for (std::size_t r = 1; r < kRows; ++r) {
            EXPECT_EQ(run.console.grid[r], quiet.grid[r]) << c.name << ", row " << r + 1;
        }
    }
}

TEST(MenuKeys, NewPoemAndEndReturnAfterOneBell) {
    struct Case {
        const char* name;
        std::vector<std::pair<long, std::string>> keys;
        MenuOutcome outcome;
        // The poll at which the menu returned; the script would go on to poll 1000. One poll takes
        // one waiting key: in the last case poll 5 takes q, which rings no bell, poll 6 takes 2
        // and ends the menu, and the 1 stays unread.
        long polls;
        long bells;
    };
    const Case cases[] = {
        {"1 asks for a new poem", {{40, "1"}}, MenuOutcome::newPoem, 40, 1},
        {"2 ends the program", {{40, "2"}}, MenuOutcome::end, 40, 1},
        {"a key waiting before the first poll", {{1, "2"}}, MenuOutcome::end, 1, 1},
        {"after L and a toggle", {{10, "L"}, {20, "P"}, {30, "1"}}, MenuOutcome::newPoem, 30, 3},
        {"two waiting keys: the first is taken first",
         {{5, "q"}, {5, "2"}, {5, "1"}},
         MenuOutcome::end,
         6,
         1},
    };
    for (const Case& c : cases) {
        MenuRun run(keyScript(c.keys, 1000));
        run.run();
        // Checked first, because the next line dereferences the outcome.
        ASSERT_TRUE(run.outcome.has_value()) << c.name;
        EXPECT_EQ(*run.outcome, c.outcome) << c.name;
        EXPECT_EQ(run.devices.polls(), c.polls) << c.name;
        EXPECT_EQ(run.devices.bells(), c.bells) << c.name;
    }
}

TEST(MenuKeys, TheKeyPollShowsTheNextItemBeforeTheKeyActs) {
    // Poll 101 reads the 2, yet moves the position on and shows item 1 before ending the menu.
    MenuRun run(keyScript({{101, "2"}}, 1000));
    run.run();
    ASSERT_TRUE(run.outcome.has_value());
    EXPECT_EQ(run.devices.polls(), 101);
    EXPECT_EQ(shownItem(run.rowAfter(100)), 0);
    EXPECT_EQ(shownItem(run.rowAfter(101)), 1);
    // 101 steps of the single-precision 0.01, each just under 0.01: the position the menu hands
    // back is where its rotation stopped.
    EXPECT_NEAR(run.position, 101 * 0.009999999776482582, 1e-12);
    // The position falls short of 1.01 by about 2.3e-8. That is far more than the tolerance of
    // 1e-12 above, so a double-precision step of 0.01 would fail there.
    EXPECT_LT(run.position, 1.01);
}

TEST(MenuKeys, LowerCaseCommandsActLikeTheirCapitals) {
    // What a run leaves behind, gathered so that the two spellings of a command can be compared
    // piece by piece.
    struct Record {
        std::vector<std::string> rows;
        long bells;
        ModeFlags modes;
        std::string printed;
        Grid grid;
    };
    auto runWith = [](const std::string& key) {
        MenuRun run(keyScript({{30, key}}, 200));
        // The lines carry their ten spaces already, as showPoemLine would store them, so commands
        // that work on the poem have one to work on.
        run.poem = test::poemOf({"          UNA RIGA.", "          UN'ALTRA."});
        run.run();
        return Record{run.devices.rowOne, run.devices.bells(), run.modes, run.devices.printed,
                      run.console.grid};
    };
    for (const char* letter : {"L", "S", "A", "P", "X", "C"}) {
        std::string lower = letter;
        // This holds for capitals: 'L' is 'A' + 11 and becomes 'a' + 11.
        lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
        const Record upper = runWith(letter);
        const Record low = runWith(lower);
        EXPECT_EQ(low.rows, upper.rows) << lower;
        // Compared with 1 on either side, as two equal counts could also both be 0.
        EXPECT_EQ(low.bells, 1) << lower;
        EXPECT_EQ(upper.bells, 1) << letter;
        EXPECT_EQ(low.modes.professionalMode, upper.modes.professionalMode) << lower;
        EXPECT_EQ(low.modes.autoMode, upper.modes.autoMode) << lower;
        EXPECT_EQ(low.modes.colourMode, upper.modes.colourMode) << lower;
        EXPECT_EQ(low.printed, upper.printed) << lower;
        EXPECT_EQ(low.grid, upper.grid) << lower;
    }
}

}  // namespace
}  // namespace vm
