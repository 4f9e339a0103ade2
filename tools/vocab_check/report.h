// How vocab-check reports: every finding goes through one Report, which keeps it with its kind
// and counts it, and every text from a file is shown in a form safe for the terminal. The texts
// are Italian, in UTF-8; they reach the terminal in the locale's characters.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vm {

// What a finding means for the one who wrote the vocabulary.
enum class Finding {
    // The program cannot use the vocabulary as it is: it stops with a fatal stop, or reads the
    // file otherwise than its lines say, or shows an entry wrongly on the poem screen.
    fault,
    // The program runs, but its poems read worse: a line that is not good Italian, off the metre,
    // a rhyme that does not rhyme by ear, a word few know, too little variety.
    warning,
    // About the hand-kept lists, not the vocabulary: an entry that no word needs any more.
    note,
    // A part of the check could not be made: a dictionary program that does not answer, a lists
    // file that cannot be read as the checker reads it.
    checkFailed,
};

struct ReportLine {
    Finding kind;
    std::string where;  // the file, as given on the command line, or the part of the check
    int line = 0;       // the line of the file, from 1; 0 for the file as a whole
    std::string rule;   // the rule's name, a word or two
    std::string what;   // what is wrong, with the entry shown and the likely remedy
};

// A line of a file that has a fault is told once: its first fault hides whatever the later
// checks find on it, which would only follow from the fault or could not be judged before it is
// mended.
struct Report {
    std::vector<ReportLine> lines;
    std::set<std::pair<std::string, int>> faultyLines;  // (file, line) of every fault told
    int faults = 0;
    int warnings = 0;
    int notes = 0;
    int checksFailed = 0;

    void fault(const std::string& where, int line, const std::string& rule,
               const std::string& what) {
        add({Finding::fault, where, line, rule, what});
    }
    void warning(const std::string& where, int line, const std::string& rule,
                 const std::string& what) {
        add({Finding::warning, where, line, rule, what});
    }
    void note(const std::string& where, int line, const std::string& rule,
              const std::string& what) {
        add({Finding::note, where, line, rule, what});
    }
    void checkFailed(const std::string& where, int line, const std::string& rule,
                     const std::string& what) {
        add({Finding::checkFailed, where, line, rule, what});
    }
    void add(ReportLine line);
};

// One finding as the report prints it: "DATI/Parole:12: avviso: genere: ...".
std::string reportLineText(const ReportLine& line);

// The findings in sections, the faults first, each section under a line that says what its kind
// means; nothing for a report without findings.
void printFindings(const Report& report, std::ostream& out);

// The last line: how many of each, and whether the program can use the vocabulary.
std::string verdictLine(const std::string& checker, const Report& report);

// A text from a file made safe for the terminal, in double quotes: bytes outside printable ASCII
// are shown as \xNN.
std::string shown(const std::string& text);

// A number with a decimal comma: decimal(0.4, 3) is "0,400".
std::string decimal(double value, int places = 3);
// A share of 100 as a percentage with a decimal comma: percent(17.04) is "17,0%".
std::string percent(double value, int places = 1);

// A figure and the limit it is held to, with as many decimals as it takes for a figure that
// differs from its limit to read differently from it (0,1704 against 0,17 is "17,04%", not
// "17,0%" beside "17,0%").
struct FigureAndLimit {
    std::string figure;
    std::string limit;
};
FigureAndLimit againstLimit(double figure, double limit, int places = 3);
FigureAndLimit percentAgainstLimit(double figure, double limit, int places = 1);

// "1 frase", "2 frasi": the count and the singular or plural.
std::string counted(long long n, const char* one, const char* many);

}  // namespace vm
