// The files' format: the raw bytes (CR LF line ends, printable ASCII, capitals, commas only
// inside double quotes), the items as the program's own reader gives them, one item per line,
// and the counts and terminators.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/vocab_check/report.h"

namespace vm {

inline bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

inline bool isVowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// One entry of a vocabulary file and the line it stands on.
struct Entry {
    std::string text;
    int line = 0;
};

struct VocabFile {
    std::string name;   // "Frasi", "Parole" or "Parole2"
    std::string label;  // the path shown in reports
    bool present = false;
    std::vector<std::string> lines;  // raw lines without their line ends
    std::vector<std::string>
        items;  // every item the project's reader gives, to the end of the file
};

// Raw bytes: CR LF line ends, printable ASCII, capitals, commas only inside double quotes.
// False when the file's items cannot be told apart (line feeds alone end its lines).
bool checkRawBytes(VocabFile& file, const std::string& bytes, Report& report);

// The project's own item reader, to the end of the file.

void readWithItemReader(VocabFile& file, const std::string& path, Report& report);

std::string unquoted(const std::string& line);

// One item per line: the reader's items must be the lines themselves, so that line numbers hold.
void checkOneItemPerLine(const VocabFile& file, Report& report);

// Counts and terminators.

std::vector<Entry> entriesBeforeTerminator(const VocabFile& file, int minimum, int maximum,
                                           const std::string& what, Report& report);

std::vector<Entry> firstFileWords(const VocabFile& file, Report& report);

// The three files of FOLDER (Frasi, Parole, Parole2), each read as bytes, by the program's reader,
// and line by line, with every rule of their format checked.
std::array<VocabFile, 3> readFiles(const std::string& folder, Report& report);

}  // namespace vm
