// The files' format: the raw bytes (CR LF line ends, printable ASCII, capitals, commas only
// inside double quotes), the items as the program's own reader gives them, one item per line,
// and the counts and terminators.
#pragma once

#include <array>
#include <string>
#include <string_view>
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
    std::string path;   // FOLDER/NAME, as the program opens it
    std::string label;  // the path as reports show it, made safe for the terminal
    bool present = false;
    std::vector<std::string> lines;  // raw lines without their line ends
    std::vector<std::string> items;  // every item the program's reader gives, to the file's end
    std::vector<int> itemLines;      // the line on which each item begins
};

// Where an accented letter written in UTF-8 stands in a text, and the form the vocabulary writes
// it in: "\xC3\x88" (È) is written E'.
struct Utf8Letter {
    const char* letter;   // the letter, in UTF-8
    const char* written;  // as the vocabulary writes it
};
// The length of the whole UTF-8 sequence of two bytes or more that begins at i, or 0: a lead
// byte of C2 to F4 and its continuation bytes, all there.
std::size_t utf8SequenceAt(std::string_view text, std::size_t i);
// The accented letters of the text in UTF-8, each once, in the order they first stand.
std::vector<Utf8Letter> utf8LettersOf(const std::string& text);
// Whether the text holds a whole UTF-8 sequence of two bytes or more.
bool hasUtf8(const std::string& text);

// How many lines of the file the program reads: those up to its terminator, or the first
// wordsRead lines of a file without one (0: a file with a terminator).
std::size_t linesRead(const std::vector<std::string>& lines, std::size_t wordsRead);

// Raw bytes: CR LF line ends, printable ASCII, capitals, commas only inside double quotes; each
// line the program reads is told once, at its worst fault. False when the file's items cannot be
// told apart (line feeds alone end its lines).
bool checkRawBytes(VocabFile& file, const std::string& bytes, Report& report);

// The program's own item reader, to the end of the file; false when the program cannot open the
// file, which is then told.
bool readWithItemReader(VocabFile& file, const std::string& path, Report& report);

// One item per line: the reader's items must be the lines themselves, so that line numbers hold.
void checkOneItemPerLine(const VocabFile& file, Report& report);

// The counts and terminators of each file, and its entries as the program reads them.
std::vector<Entry> phraseEntries(const VocabFile& frasi, Report& report);
std::vector<Entry> firstFileWords(const VocabFile& parole, Report& report);
std::vector<Entry> secondFileWords(const VocabFile& parole2, Report& report);

// The three files of FOLDER (Frasi, Parole, Parole2), each read as bytes, by the program's reader,
// and line by line, with every rule of their format checked.
std::array<VocabFile, 3> readFiles(const std::string& folder, Report& report);

}  // namespace vm
