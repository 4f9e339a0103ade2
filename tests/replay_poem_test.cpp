// Whole runs of the program on the replay devices with a small vocabulary of its own: the screen
// of a first poem, and a second poem written over it, each of its rows cleared through column 70.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/program.h"
#include "replay/replay_devices.h"
#include "temp_dir.h"

namespace vm {
namespace {

using test::InDirectory;
using test::TempDir;

constexpr const char* kMenuFirstItem = "1 - Nuova Poesia  2 - Termina   L - Legge   ";

// Phrase n is "F" and n in two digits, then a run of dashes whose length varies from 0 to 36, so
// that lines of very different lengths meet on the same rows, and no line is longer than 60.
std::string phraseText(int n) {
    std::string text = n < 10 ? "F0" + std::to_string(n) : "F" + std::to_string(n);
    return text + std::string(static_cast<std::size_t>(n * 11 % 37), '-');
}
constexpr int kPhrases = 30;

// Every word starts with a consonant and a vowel and ends in E or O: class 1, "IL" or "UN".
const char* const kStems[] = {"BA", "CE", "DI", "FO", "GU", "LA", "ME",
                              "NI", "PO", "RU", "SA", "TE", "VI", "ZO"};
const char* const kEndings[] = {"RE",  "NE",  "TO",  "LO", "SCO", "RINO",
                                "LLO", "NTE", "RTO", "MO", "GNO"};
const char* const kSecondFile[] = {"BARE", "CERE", "DIRE"};

std::string firstFileWord(int i) { return std::string(kStems[i % 14]) + kEndings[(i / 14) % 11]; }

void writeVocabulary(const TempDir& dir) {
    std::string phrases;
    for (int n = 1; n <= kPhrases; ++n) phrases += phraseText(n) + "\r\n";
    dir.write("DATI/Frasi", phrases + "*\r\n");
    std::string first;
    for (int i = 1; i <= 1000; ++i) first += firstFileWord(i) + "\r\n";
    dir.write("DATI/Parole", first);
    std::string second;
    for (const char* word : kSecondFile) second += std::string(word) + "\r\n";
    dir.write("DATI/Parole2", second + "*\r\n");
}

std::set<std::string> vocabularyWords() {
    std::set<std::string> words(std::begin(kSecondFile), std::end(kSecondFile));
    for (int i = 1; i <= 1000; ++i) words.insert(firstFileWord(i));
    return words;
}

struct WholeRun {
    std::vector<std::string> header;   // exit, polls, bells, cursor
    std::vector<std::string> screen;   // 25 rows
    std::vector<std::string> colours;  // 25 rows
    std::unique_ptr<Program> program;
};

// The title countdown takes polls 1 to 500 on a clock that moves one hundredth per reading, so
// the menu's polls start at 501.
WholeRun runWithKeys(const std::multimap<long, std::string>& keys) {
    TempDir dir;
    writeVocabulary(dir);
    InDirectory inside(dir.path());
    ReplayScript script;
    script.keys = keys;
    script.maxPolls = 5000;
    ReplayDevices devices(script);
    WholeRun run;
    run.program = std::make_unique<Program>();
    int status = -1;
    try {
        status = runProgram(*run.program, devices);
    } catch (const PowerOff&) {
        status = 3;
    }
    std::istringstream report(replayReport(run.program->console, devices, status));
    std::string line;
    for (int i = 0; i < 4 && std::getline(report, line); ++i) run.header.push_back(line);
    std::getline(report, line);  // "screen"
    for (int r = 0; r < 25 && std::getline(report, line); ++r) run.screen.push_back(line);
    std::getline(report, line);  // "colours"
    for (int r = 0; r < 25 && std::getline(report, line); ++r) run.colours.push_back(line);
    return run;
}

bool blank(const std::string& row) { return row.find_first_not_of(' ') == std::string::npos; }

// The poem's lines as they stand in the poem rows: rows 3 onwards up to the first blank one.
int poemRows(const WholeRun& run) {
    int lines = 0;
    while (lines < 21 && !blank(run.screen[static_cast<std::size_t>(lines + 2)])) ++lines;
    return lines;
}

// A shown line: 10 spaces, a phrase of the file, "IL" or "UN", a word of the files, the end mark.
void expectPoemLine(const std::string& indented, bool last, std::set<int>& phrasesUsed,
                    const std::string& where) {
    static const std::regex shape("^ {10}(F(\\d\\d)-*) (IL|UN) ([A-Z]+)([;.,:!?]| )$");
    static const std::set<std::string> words = vocabularyWords();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(indented, m, shape)) << where << ": [" << indented << "]";
    const int phrase = std::stoi(m[2].str());
    EXPECT_EQ(m[1].str(), phraseText(phrase)) << where;
    EXPECT_TRUE(phrasesUsed.insert(phrase).second) << where << ": phrase " << phrase << " again";
    EXPECT_EQ(words.count(m[4].str()), 1u) << where << ": " << m[4].str();
    if (last) {
        EXPECT_EQ(m[5].str(), ".") << where;
    }
}

std::string statusPattern() { return "^ ([2-6]) / \\1   Tempo:    0\\.[0-9] sec $"; }

TEST(ReplayPoem, FirstPoemScreen) {
    const WholeRun run = runWithKeys({{600, "2"}});
    ASSERT_EQ(run.header.size(), 4u);
    EXPECT_EQ(run.header[0], "exit 0");
    EXPECT_EQ(run.header[1], "polls 600");
    EXPECT_EQ(run.header[2], "bells 1");
    EXPECT_EQ(run.header[3], "cursor 2 1");  // the menu line ends row 1
    ASSERT_EQ(run.screen.size(), 25u);
    ASSERT_EQ(run.colours.size(), 25u);

    const Program& program = *run.program;
    const int lines = static_cast<int>(program.poem.lineCount);
    ASSERT_GE(lines, 1);
    ASSERT_LE(lines, 21);

    // Row 1: the final form, then from column 29 the menu's first text over the banner, whose
    // last character (column 73) the 44-character text does not reach.
    const std::string& top = run.screen[0];
    EXPECT_TRUE(std::regex_match(top.substr(0, 27), std::regex(statusPattern()))) << top;
    EXPECT_EQ(top.substr(1, 1), std::to_string(static_cast<int>(program.shape.filledStanzas) + 1));
    EXPECT_EQ(top.substr(27), " " + std::string(kMenuFirstItem) + "*" + std::string(7, ' '));
    EXPECT_TRUE(blank(run.screen[1]));

    EXPECT_EQ(poemRows(run), lines);
    std::set<int> phrasesUsed;
    for (int n = 1; n <= lines; ++n) {
        const std::string& row = run.screen[static_cast<std::size_t>(n + 1)];
        const std::string& stored = program.poem.lineText[static_cast<std::size_t>(n)];
        ASSERT_LE(stored.size(), 60u) << "line " << n;  // the fixture's lines are never cut
        EXPECT_EQ(row, stored + std::string(80 - stored.size(), ' ')) << "line " << n;
        expectPoemLine(stored, n == lines, phrasesUsed, "line " + std::to_string(n));
        const std::string& colours = run.colours[static_cast<std::size_t>(n + 1)];
        for (std::size_t c = 0; c < 80; ++c) {
            EXPECT_EQ(colours[c], row[c] == ' ' ? '.' : '7') << "line " << n << " column " << c;
        }
    }
    for (int r = lines + 3; r <= 25; ++r) {
        EXPECT_TRUE(blank(run.screen[static_cast<std::size_t>(r - 1)])) << "row " << r;
    }
    for (std::size_t c = 0; c < 80; ++c) {
        EXPECT_EQ(run.colours[0][c], top[c] == ' ' ? '.' : '7') << "row 1 column " << c;
    }
}

TEST(ReplayPoem, SecondPoemClearsEachPoemRowThroughColumn70) {
    const WholeRun first = runWithKeys({{600, "2"}});
    // The same clock and keys up to poll 600 give the same first poem; key 1 asks for another.
    const WholeRun second = runWithKeys({{600, "1"}, {700, "2"}});
    ASSERT_EQ(second.header.size(), 4u);
    EXPECT_EQ(second.header[0], "exit 0");
    EXPECT_EQ(second.header[1], "polls 700");
    EXPECT_EQ(second.header[2], "bells 2");
    ASSERT_EQ(second.screen.size(), 25u);

    const Program& program = *second.program;
    const int lines = static_cast<int>(program.poem.lineCount);
    ASSERT_GE(lines, 1);

    const std::string& top = second.screen[0];
    EXPECT_TRUE(std::regex_match(top.substr(0, 27), std::regex(statusPattern()))) << top;
    EXPECT_EQ(top.substr(1, 1), std::to_string(static_cast<int>(program.shape.filledStanzas) + 1));
    EXPECT_EQ(top.substr(27), " " + std::string(kMenuFirstItem) + "*" + std::string(7, ' '));

    // Each poem row: the new text, then spaces through column 70 (70 spaces below the new poem),
    // then whatever the first poem had further right. No row keeps a character of the first
    // poem in columns 1 to 70.
    int rowsOverLongerOldLines = 0;
    std::set<int> phrasesUsed;
    for (int n = 1; n <= 21; ++n) {
        const std::size_t r = static_cast<std::size_t>(n + 1);
        std::string written(70, ' ');
        std::size_t text = 0;
        if (n <= lines) {
            const std::string& stored = program.poem.lineText[static_cast<std::size_t>(n)];
            ASSERT_LE(stored.size(), 60u) << "line " << n;
            expectPoemLine(stored, n == lines, phrasesUsed, "line " + std::to_string(n));
            written.replace(0, stored.size(), stored);
            text = stored.size();
        }
        const std::string& old = first.screen[r];
        EXPECT_EQ(second.screen[r], written + old.substr(70)) << "line " << n;
        // An old line that reached past the new text and the 10 spaces behind it.
        if (text + 10 < 70 && !blank(old.substr(text + 10, 70 - (text + 10))))
            ++rowsOverLongerOldLines;
    }
    // The fixture's phrases differ enough in length for an old line to stick out somewhere.
    EXPECT_GT(rowsOverLongerOldLines, 0);
    EXPECT_NE(first.screen, second.screen);
}

// Every visible character of poem line n's row in the colour |11 - n| + 2.
void expectGradient(const WholeRun& run, const std::string& where) {
    for (int n = 1; n <= 21; ++n) {
        const std::size_t r = static_cast<std::size_t>(n + 1);
        const char colour = "0123456789abcdef"[n < 11 ? 13 - n : n - 9];
        for (std::size_t c = 0; c < 80; ++c) {
            EXPECT_EQ(run.colours[r][c], run.screen[r][c] == ' ' ? '.' : colour)
                << where << " line " << n << " column " << c;
        }
    }
}

TEST(ReplayPoem, ColourCommandRedrawsInTheGradientAndLaterPoemsKeepIt) {
    const WholeRun plain = runWithKeys({{600, "2"}});
    const WholeRun redrawn = runWithKeys({{600, "C"}, {700, "2"}});
    ASSERT_EQ(redrawn.screen.size(), 25u);
    EXPECT_EQ(redrawn.header[0], "exit 0");
    // The redraw writes the same texts again and only the colours change; with fewer than 21
    // lines nothing scrolls, so the status line stays.
    ASSERT_LT(plain.program->poem.lineCount, 21);
    EXPECT_EQ(redrawn.screen[0].substr(0, 27), plain.screen[0].substr(0, 27));
    for (std::size_t r = 1; r < 25; ++r) EXPECT_EQ(redrawn.screen[r], plain.screen[r]) << r;
    expectGradient(redrawn, "redraw");

    const WholeRun next = runWithKeys({{600, "C"}, {700, "1"}, {800, "2"}});
    ASSERT_EQ(next.screen.size(), 25u);
    EXPECT_EQ(next.header[0], "exit 0");
    EXPECT_TRUE(std::regex_match(next.screen[0].substr(0, 27), std::regex(statusPattern())));
    // Old and new characters of a row were both written in that row's colour.
    expectGradient(next, "second poem");
}

}  // namespace
}  // namespace vm
