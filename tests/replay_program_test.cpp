// The whole program through the replay runner: the title screen and its countdown, the fatal
// report of every vocabulary failure, and the runner's own options. Every expected screen is
// built here from the texts the program is meant to show.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace vm {
namespace {

using test::numberedLines;
using test::TempDir;

struct RunResult {
    int status = -1;  // the runner's own exit status
    std::string out;
    std::string err;
};

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where the runner's standard output goes: a file read back, a device that takes nothing
// (a full disk), or nowhere (closed).
enum class StandardOutput { file, full, closed };

// Runs the replay runner with the arguments in a folder of its own (where its DATI is), without
// a shell in between.
RunResult runReplay(const std::filesystem::path& folder, const std::vector<std::string>& args,
                    StandardOutput output = StandardOutput::file) {
    const std::filesystem::path outFile = folder / "runner.out";
    const std::filesystem::path errFile = folder / "runner.err";
    std::vector<char*> argv;
    std::string program = VM_REPLAY_BIN;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const char* outPath = output == StandardOutput::full ? "/dev/full" : outFile.c_str();
        const int out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || ::chdir(folder.c_str()) != 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        if (output == StandardOutput::closed) ::close(1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    RunResult result;
    int waitStatus = 0;
    if (child > 0 && ::waitpid(child, &waitStatus, 0) == child && WIFEXITED(waitStatus)) {
        result.status = WEXITSTATUS(waitStatus);
    }
    result.out = slurp(outFile);
    result.err = slurp(errFile);
    return result;
}

// The fatal report's address is any stable number; only its shape is fixed.
std::string withAddressMasked(const std::string& report) {
    static const std::regex address(" at address [0-9A-Fa-f]{4}:[0-9A-Fa-f]{4}");
    return std::regex_replace(report, address, " at address XXXX:XXXX");
}

// An expected screen: 25 rows of 80 characters with the colour of each.
class Screen {
public:
    Screen() {
        text_.fill(std::string(80, ' '));
        colours_.fill(std::string(80, '.'));
    }

    // Writes the text from the given row and column in one colour; a space shows no colour.
    Screen& put(int row, int column, const std::string& text, int colour) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::size_t r = static_cast<std::size_t>(row - 1);
            const std::size_t c = static_cast<std::size_t>(column - 1) + i;
            text_[r][c] = text[i];
            colours_[r][c] = text[i] == ' ' ? '.' : "0123456789abcdef"[colour];
        }
        return *this;
    }

    std::string report(int exit, long polls, long bells, int row, int column) const {
        std::string out = "exit " + std::to_string(exit) + "\npolls " + std::to_string(polls) +
                          "\nbells " + std::to_string(bells) + "\ncursor " + std::to_string(row) +
                          " " + std::to_string(column) + "\nscreen\n";
        for (const std::string& line : text_) out += line + "\n";
        out += "colours\n";
        for (const std::string& line : colours_) out += line + "\n";
        return out;
    }

private:
    std::array<std::string, 25> text_;
    std::array<std::string, 25> colours_;
};

constexpr int kLightGreen = 10, kGreen = 2, kRed = 4, kLightRed = 12, kLightGrey = 7;

const std::string kTitleLine = std::string(19, ' ') + "*" + " " +
                               "V E R S I M A C C H I N A T O R E" + " " + "*" + "  " + "v. 2.1";
const std::string kCreditLine = std::string(27, ' ') + "POESIE SU MISURA 2026";
const std::string kPromptFirst =
    "         Premere un tasto per inserire il modo professionale prima che";
const std::string kPromptSecond = "         scada il tempo!";

// Rows 1 to 9 as they stand before the first pass of the countdown.
Screen titleScreen() {
    Screen s;
    s.put(2, 1, kTitleLine, kLightGreen);
    s.put(4, 1, kCreditLine, kGreen);
    s.put(8, 1, kPromptFirst, kRed);
    s.put(9, 1, kPromptSecond, kRed);
    return s;
}

// The title screen once the countdown is over: the prompt rows blanked, and the confirmation
// when a key came in time. The cursor is then on row 10, or row 13 after the confirmation.
Screen titleScreenEnded(bool professional) {
    Screen s;
    s.put(2, 1, kTitleLine, kLightGreen);
    s.put(4, 1, kCreditLine, kGreen);
    if (professional) {
        s.put(11, 1, std::string(25, ' ') + "PROFESSIONAL MODE INSERITO!", kLightRed);
    }
    return s;
}

// The fatal report written from the row below the cursor's row: message with its location,
// an empty row, the closing line; the cursor ends on the row after that.
Screen& withFatalReport(Screen& s, int cursorRow, const std::string& message, int colour) {
    s.put(cursorRow + 1, 1, message + " in module VOCABULA at address XXXX:XXXX", colour);
    s.put(cursorRow + 3, 1, "Hit any key to return to system", colour);
    return s;
}

// Row r (1 to 25) of the screen in a runner's report.
std::string reportRow(const std::string& report, int r) {
    std::istringstream lines(report.substr(report.find("screen\n") + 7));
    std::string line;
    for (int k = 0; k < r; ++k) std::getline(lines, line);
    return line;
}

TEST(TitleScreenTexts, EndAtTheirStatedLengths) {
    // The title line is 64 characters, the credit line 48, the prompt lines 70 and 24; each
    // begins at column 1, so its last character is in the column of its length.
    struct Case {
        int row;
        std::size_t length;
    };
    const Case cases[] = {{2, 64}, {4, 48}, {8, 70}, {9, 24}};
    TempDir dir;
    const RunResult run = runReplay(dir.path(), {"--max-polls", "0"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const Case& c : cases) {
        const std::string row = reportRow(run.out, c.row);
        EXPECT_EQ(row.find_last_not_of(' ') + 1, c.length) << "row " << c.row;
    }
}

// The k-th clock reading (k = 0 at startTime) is taken after the k-th poll. With the default
// tick of a hundredth at 12:00:00.00 a reading is 43200 + k/100 rounded to single precision,
// where the step is 1/256 s; pass p shows what pass p - 1 computed.
TEST(TitleCountdown, ShowsTheRemainingTimeOfThePassBefore) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        long polls;
        std::string shown;  // at row 9, column 29; "" when nothing was shown yet
    };
    const Case cases[] = {
        {"stopped before the first poll", {"--max-polls", "0"}, 0, ""},
        {"the first pass shows 10.0", {"--max-polls", "1"}, 1, "10.0 sec."},
        {"the second drops to 5 minus a hundredth", {"--max-polls", "2"}, 2, " 5.0 sec."},
        {"third pass", {"--max-polls", "3"}, 3, " 5.0 sec."},
        // 43200.15 is read as 43200 + 38/256, so 4.8515625 remains; a clock kept in double
        // would leave 4.8499999... and show 4.8.
        {"single-precision clock", {"--max-polls", "16"}, 16, " 4.9 sec."},
        {"half way", {"--max-polls", "250"}, 250, " 2.5 sec."},
        {"the last value above 0 shows as 0.0", {"--max-polls", "499"}, 499, " 0.0 sec."},
        {"a frozen clock never counts down", {"--tick", "0", "--max-polls", "50"}, 50, " 5.0 sec."},
        {"one-second ticks", {"--tick", "100", "--max-polls", "4"}, 4, " 2.0 sec."},
        {"counted across midnight",
         {"--clock", "23:59:58.00", "--tick", "100", "--max-polls", "3"},
         3,
         " 3.0 sec."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const RunResult run = runReplay(dir.path(), c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        Screen expected = titleScreen();
        if (!c.shown.empty()) expected.put(9, 29, c.shown, kLightRed);
        EXPECT_EQ(run.out, expected.report(3, c.polls, 0, 10, 1));
    }
}

// Without a DATI folder the run ends at the first open, after the title screen: its report
// shows how many passes the countdown made and whether a key turned professional mode on.
TEST(TitleCountdown, EndsAfterFiveSecondsOrAKey) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        long polls;
        bool professional;
    };
    const Case cases[] = {
        // Reading 500 is the first at 43205.00: the remaining time reaches 0 in pass 500.
        {"five seconds in hundredths", {}, 500, false},
        {"five seconds in one-second ticks", {"--tick", "100"}, 5, false},
        {"across midnight", {"--clock", "23:59:58.00", "--tick", "100"}, 5, false},
        {"a key at the first poll", {"--key", "1:x"}, 1, true},
        {"a key in the last pass still counts", {"--key", "500:x"}, 500, true},
        {"a key after the countdown is never read", {"--key", "501:x"}, 500, false},
        {"Enter", {"--key", "1:\\r"}, 1, true},
        {"Escape", {"--key", "3:\\e"}, 3, true},
        {"Backspace", {"--key", "2:\\b"}, 2, true},
        {"tab", {"--key", "1:\\t"}, 1, true},
        {"a key without a character", {"--key", "1:\\0;"}, 1, true},
        {"a key of code 0 and 0", {"--key", "1:\\0\\0"}, 1, true},
        {"backslash", {"--key", "1:\\\\"}, 1, true},
        {"a byte in hex", {"--key", "1:\\x41"}, 1, true},
        {"a digit", {"--key", "7:2"}, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const RunResult run = runReplay(dir.path(), c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        const int cursorRow = c.professional ? 13 : 10;
        Screen expected = titleScreenEnded(c.professional);
        withFatalReport(expected, cursorRow, "Path not found", kLightRed);
        EXPECT_EQ(withAddressMasked(run.out), expected.report(1, c.polls, 0, cursorRow + 4, 1));
    }
}

struct VocabularyFiles {
    std::optional<std::string> frasi;
    std::optional<std::string> parole;
    std::optional<std::string> parole2;
};

void writeVocabulary(const TempDir& dir, const VocabularyFiles& files) {
    std::filesystem::create_directory(dir.path() / "DATI");
    if (files.frasi) dir.write("DATI/Frasi", *files.frasi);
    if (files.parole) dir.write("DATI/Parole", *files.parole);
    if (files.parole2) dir.write("DATI/Parole2", *files.parole2);
}

// 1000 capitalised words in five rhyme groups of 200, each ending shared by words that differ.
std::string rhymingWords() {
    static const char* const endings[] = {"ORE", "ATO", "INA", "ELLO", "ANTE"};
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += static_cast<char>('B' + i % 20);
        text += static_cast<char>('A' + (i / 20) % 26);
        text += static_cast<char>('A' + i / 520);
        text += std::string(endings[i % 5]) + "\r\n";
    }
    return text;
}

const std::string kPhrases = numberedLines("LA FRASE NUMERO ", 25) + "*\r\n";

TEST(VocabularyFailures, ReportOnTheTitleScreenWithTheirMessages) {
    const std::string words = rhymingWords();
    struct Case {
        const char* name;
        VocabularyFiles files;
        bool folderForPhrases;  // DATI/Frasi made a folder
        const char* message;
        int colour;  // the report keeps the colour of the moment: 12 from the title, 7 later
    };
    const Case cases[] = {
        {"no phrase file", {std::nullopt, words, "*\r\n"}, false, "File not found", kLightRed},
        {"phrase file is a folder",
         {std::nullopt, words, "*\r\n"},
         true,
         "Path/File access error",
         kLightRed},
        {"phrase file without terminator",
         {"UNA\r\nDUE\r\n", words, "*\r\n"},
         false,
         "Input past end of file",
         kLightRed},
        {"201 phrases",
         {numberedLines("F", 201) + "*\r\n", words, "*\r\n"},
         false,
         "Subscript out of range",
         kLightRed},
        {"no first word file",
         {kPhrases, std::nullopt, "*\r\n"},
         false,
         "File not found",
         kLightGrey},
        {"first word file of 999 words",
         {kPhrases, numberedLines("P", 999), "*\r\n"},
         false,
         "Input past end of file",
         kLightGrey},
        {"no second word file",
         {kPhrases, words, std::nullopt},
         false,
         "File not found",
         kLightGrey},
        {"second word file without terminator",
         {kPhrases, words, "ALFA\r\n"},
         false,
         "Input past end of file",
         kLightGrey},
        {"1001 words in the second file",
         {kPhrases, words, numberedLines("S", 1001) + "*\r\n"},
         false,
         "Subscript out of range",
         kLightGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeVocabulary(dir, c.files);
        if (c.folderForPhrases) std::filesystem::create_directory(dir.path() / "DATI" / "Frasi");
        const RunResult run = runReplay(dir.path(), {});
        ASSERT_EQ(run.status, 0) << run.err;
        Screen expected = titleScreenEnded(false);
        withFatalReport(expected, 10, c.message, c.colour);
        EXPECT_EQ(withAddressMasked(run.out), expected.report(1, 500, 0, 14, 1));
    }
}

TEST(VocabularyFailures, StandardErrorTellsTheFileTheItemAndTheCause) {
    const std::string words = rhymingWords();
    // The first 999 lines of the 1000.
    const std::string fewer = words.substr(0, words.rfind("\r\n", words.size() - 3) + 2);
    ASSERT_EQ(std::count(fewer.begin(), fewer.end(), '\n'), 999);
    TempDir dir;
    writeVocabulary(dir, {kPhrases, fewer, "*\r\n"});
    const RunResult run = runReplay(dir.path(), {"--key", "1:x"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("exit 1\n", 0), 0u);
    // The runner of the build tree names the checker built beside it, by its whole path from a
    // folder outside the build tree.
    const std::string checker =
        (std::filesystem::path(VM_REPLAY_BIN).parent_path() / "vocab-check").string();
    EXPECT_EQ(run.err,
              "versimacchinatore: DATI/Parole, fine del file dopo la riga 999, elemento 1000: il "
              "file finisce prima del previsto (Input past end of file); Parole ha 999 parole, ne "
              "servono 1000\n"
              "Per un controllo completo: " +
                  checker + " DATI\n");
}

TEST(VocabularyFailures, TheLocationNamesTheVocabularyModuleAndAHexAddress) {
    TempDir dir;
    const RunResult run = runReplay(dir.path(), {});
    const std::regex row(
        "\nPath not found in module VOCABULA at address [0-9A-F]{4}:[0-9A-F]{4} {26}\n");
    EXPECT_TRUE(std::regex_search(run.out, row)) << run.out;
}

// Only the exit, polls and bells lines are compared once a poem is on the screen: the poem is the
// composer's.
std::string headOf(const std::string& report) {
    std::istringstream in(report);
    std::string head, line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) head += line + "\n";
    return head;
}

TEST(ProgramRun, KeyTwoEndsItAtTheFirstPollOfTheMenu) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* head;
    };
    const Case cases[] = {
        // 500 polls of the countdown, then the menu's first poll reads the 2 and sounds the bell.
        {"a 2 after the countdown", {"--key", "501:2"}, "exit 0\npolls 501\nbells 1\n"},
        // The countdown takes the x; the 2 behind it waits in the queue for the menu.
        {"a 2 typed behind the countdown's key",
         {"--key", "1:x", "--key", "1:2"},
         "exit 0\npolls 2\nbells 1\n"},
        {"two keys at the third poll: the countdown takes one",
         {"--key", "3:x", "--key", "3:2"},
         "exit 0\npolls 4\nbells 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeVocabulary(dir, {kPhrases, rhymingWords(), "*\r\n"});
        const RunResult run = runReplay(dir.path(), c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(headOf(run.out), c.head) << run.out;
    }
}

TEST(ProgramRun, NoPollOfTheMenuBeforeThePoemIsShown) {
    // Stopped just before the menu's first poll: the title screen is gone, the poem stands.
    TempDir dir;
    writeVocabulary(dir, {kPhrases, rhymingWords(), "*\r\n"});
    const RunResult run = runReplay(dir.path(), {"--max-polls", "500"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(headOf(run.out), "exit 3\npolls 500\nbells 0\n");
    EXPECT_EQ(run.out.find("V E R S I M A C C H I N A T O R E"), std::string::npos);
    EXPECT_NE(run.out.find("LA FRASE NUMERO "), std::string::npos);
}

TEST(ReplayOptions, BadOptionsExitWithStatusOneAndAMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"unknown option", {"--speed", "1"}},
        {"an argument that is no option", {"DATI"}},
        {"option without its value", {"--tick"}},
        {"negative tick", {"--tick", "-1"}},
        {"tick not a number", {"--tick", "uno"}},
        {"clock without hundredths", {"--clock", "12:00:00"}},
        {"clock hour 24", {"--clock", "24:00:00.00"}},
        {"clock minute 60", {"--clock", "12:60:00.00"}},
        {"clock with a sign", {"--clock", "+2:00:00.00"}},
        {"clock with a space", {"--clock", "12:00: 0.00"}},
        {"clock with dashes", {"--clock", "12-00-00.00"}},
        {"clock with a comma before the hundredths", {"--clock", "12:00:00,00"}},
        {"clock with a letter for a digit", {"--clock", "12:00:0O.00"}},
        {"key without poll number", {"--key", "x"}},
        {"key at poll 0", {"--key", "0:x"}},
        {"key with an empty text", {"--key", "1:"}},
        {"key of three characters", {"--key", "1:abc"}},
        {"two characters not starting with code 0", {"--key", "1:ab"}},
        {"unknown escape", {"--key", "1:\\q"}},
        {"short hex escape", {"--key", "1:\\x4"}},
        {"lone backslash", {"--key", "1:\\"}},
        {"negative max polls", {"--max-polls", "-3"}},
        {"max polls not a number", {"--max-polls", "many"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const RunResult run = runReplay(dir.path(), c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err, "");
    }
}

TEST(ReplayOptions, APrinterFileThatIsNoRegularFileIsRefusedAtOnce) {
    struct Case {
        const char* name;
        const char* printer;  // made in the run's folder by the case
        bool fifo;
    };
    const Case cases[] = {
        // Opening it for writing would wait for a reader for ever.
        {"a FIFO without a reader", "printer.fifo", true},
        {"a folder", "DATI", false},
        {"a device", "/dev/null", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.path() / "DATI");
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((dir.path() / c.printer).c_str(), 0600), 0);
        }
        const RunResult run = runReplay(dir.path(), {"--printer", c.printer});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("--printer wants a regular file"), std::string::npos) << run.err;
    }
}

TEST(ReplayOptions, HelpIsAUsageOnStandardOutput) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--tick", "0", "--help"}}) {
        SCOPED_TRACE(args.back());
        TempDir dir;
        const RunResult run = runReplay(dir.path(), args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Usage: versimacchinatore-replay", 0), 0u) << run.out;
        for (const char* option : {"--clock", "--tick", "--key", "--max-polls", "--printer"})
            EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

TEST(ReplayOptions, AnAnswerThatStandardOutputDoesNotTakeIsAFailure) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        StandardOutput output;
        const char* err;
    };
    const char* const report = "versimacchinatore-replay: cannot write the report\n";
    const char* const help = "versimacchinatore-replay: cannot write the help\n";
    const Case cases[] = {
        {"the report into a full disk", {"--max-polls", "0"}, StandardOutput::full, report},
        {"the report into a closed output", {"--max-polls", "0"}, StandardOutput::closed, report},
        {"the help into a full disk", {"--help"}, StandardOutput::full, help},
        {"the help into a closed output", {"--help"}, StandardOutput::closed, help},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const RunResult run = runReplay(dir.path(), c.args, c.output);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace
}  // namespace vm
