// vocab-check: reads the three vocabulary files the way the program reads them and fails, naming
// file, line and rule, on every break of the rules that make the composer's lines good Italian:
// the file format, the counts and terminators, the characters, the lengths that keep a line
// inside the 70 columns of the poem screen, the phrase endings, the endings and beginnings that
// give a noun its right article, the rhymes, and the spelling (checked with hunspell's Italian
// dictionary). Prints the figures of the vocabulary.
//
//   vocab-check [FOLDER] [--exceptions FILE]
//
// FOLDER holds Frasi, Parole and Parole2 (default "DATI"). Exit status 0 when every rule holds,
// 1 when some rule is broken, 2 for a wrong command line.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/fatal.h"
#include "vocabulary/text_file.h"

#ifndef VM_VOCAB_EXCEPTIONS
#define VM_VOCAB_EXCEPTIONS "tools/vocab_exceptions.txt"
#endif

namespace {

// What the composer needs of the files.
constexpr int kMinPhrases = 150;
constexpr int kMaxPhrases = 200;          // the phrase table's slots
constexpr int kFirstFileWords = 1000;     // the loader reads exactly this many from Parole
constexpr int kMinSecondWords = 500;
constexpr int kMaxSecondWords = 1000;     // the word table's slots left after Parole
constexpr int kMinDistinctWords = 1400;
constexpr int kMaxPlurals = 40;           // a word ending in I gets GLI or I by a coin toss
constexpr std::size_t kMaxPhraseLength = 40;
constexpr std::size_t kMaxWordLength = 16;
constexpr std::size_t kIndent = 10;       // the poem screen's indent before every line
constexpr std::size_t kPoemColumns = 70;  // the poem screen cuts every line here
constexpr int kMinRhymes = 4;             // a rhyme set needs the seed and 4 rhymes
constexpr double kMinCoverageAt3 = 90.0;  // percent of words with enough 3-letter rhymes

const char* const kHunspell = "/usr/bin/hunspell";
// A made-up word the dictionary must reject: proves that the spelling check really checks.
const char* const kSentinel = "zqxvbrtu";

// Every rule break goes through here, so that the summary can count them.
struct Report {
    int problems = 0;

    void fail(const std::string& where, int line, const std::string& rule, const std::string& what) {
        ++problems;
        std::cout << where;
        if (line > 0) std::cout << ':' << line;
        std::cout << ": " << rule << ": " << what << '\n';
    }
};

// A text from a file made safe for the terminal: bytes outside printable ASCII are shown as \xNN.
std::string shown(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool isVowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }
// The composer's vowel test for articles: H counts as a vowel there.
bool isArticleVowel(char c) { return isVowel(c) || c == 'H'; }

// One entry of a vocabulary file and the line it stands on.
struct Entry {
    std::string text;
    int line = 0;
};

struct VocabFile {
    std::string name;                // "Frasi", "Parole" or "Parole2"
    std::string label;               // the path shown in reports
    bool present = false;
    std::vector<std::string> lines;  // raw lines without their line ends
    std::vector<std::string> items;  // every item the project's reader gives, to the end of the file
};

// ---------------------------------------------------------------------------------------------
// Raw bytes: CR LF line ends, printable ASCII, capitals, commas only inside double quotes.

void checkRawBytes(VocabFile& file, const std::string& bytes, Report& report) {
    if (bytes.empty()) {
        report.fail(file.label, 0, "format", "the file is empty");
        return;
    }
    std::string line;
    int lineNumber = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            } else {
                report.fail(file.label, lineNumber, "line end", "carriage return without line feed");
            }
            file.lines.push_back(line);
            line.clear();
            ++lineNumber;
        } else if (c == '\n') {
            report.fail(file.label, lineNumber, "line end", "line feed without carriage return");
            file.lines.push_back(line);
            line.clear();
            ++lineNumber;
        } else {
            if (c < 32 || c > 126) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%02X", c);
                report.fail(file.label, lineNumber, "characters",
                            std::string("byte ") + hex + " is not printable ASCII");
            }
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) {
        report.fail(file.label, lineNumber, "line end", "the last line has no carriage return and line feed");
        file.lines.push_back(line);
    }

    for (std::size_t n = 0; n < file.lines.size(); ++n) {
        const std::string& text = file.lines[n];
        int number = static_cast<int>(n) + 1;
        bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
        if (text.empty()) {
            report.fail(file.label, number, "format", "empty line");
            continue;
        }
        if (text.front() == ' ' || text.back() == ' ') {
            report.fail(file.label, number, "format", "spaces around the entry");
        }
        std::size_t quotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
        if (quotes != 0 && !(quoted && quotes == 2)) {
            report.fail(file.label, number, "format", "a double quote may only enclose the whole line");
        }
        if (text.find(',') != std::string::npos && !quoted) {
            report.fail(file.label, number, "commas", "comma outside double quotes splits the line into two items");
        }
        if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
            report.fail(file.label, number, "capitals", "lower-case letter in " + shown(text));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The project's own item reader, to the end of the file.

void readWithItemReader(VocabFile& file, const std::string& path, Report& report) {
    vm::TextFile text;
    try {
        text = vm::openForReading(path);
    } catch (const vm::FatalStop& stop) {
        report.fail(file.label, 0, "open", stop.message);
        return;
    }
    for (;;) {
        try {
            file.items.push_back(vm::readItem(text));
        } catch (const vm::FatalStop& stop) {
            if (stop.message != "Input past end of file") report.fail(file.label, 0, "read", stop.message);
            break;
        }
    }
    vm::closeFile(text);
}

std::string unquoted(const std::string& line) {
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') return line.substr(1, line.size() - 2);
    return line;
}

// One item per line: the reader's items must be the lines themselves, so that line numbers hold.
void checkOneItemPerLine(const VocabFile& file, Report& report) {
    std::size_t n = std::min(file.items.size(), file.lines.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (file.items[i] != unquoted(file.lines[i])) {
            report.fail(file.label, static_cast<int>(i) + 1, "one item per line",
                        "the item reader reads " + shown(file.items[i]) + " here");
            return;
        }
    }
    if (file.items.size() != file.lines.size()) {
        report.fail(file.label, static_cast<int>(n) + 1, "one item per line",
                    "the item reader finds " + std::to_string(file.items.size()) + " items in " +
                        std::to_string(file.lines.size()) + " lines");
    }
}

// ---------------------------------------------------------------------------------------------
// Counts and terminators.

std::vector<Entry> entriesBeforeTerminator(const VocabFile& file, int minimum, int maximum,
                                           const std::string& what, Report& report) {
    std::vector<Entry> entries;
    auto end = std::find_if(file.items.begin(), file.items.end(), vm::isTerminator);
    if (end == file.items.end()) {
        report.fail(file.label, static_cast<int>(file.items.size()), "terminator",
                    "no line holding the terminator \"*\"; the program would stop with \"Input past end of file\"");
    } else if (std::next(end) != file.items.end()) {
        report.fail(file.label, static_cast<int>(end - file.items.begin()) + 2, "terminator",
                    "lines after the terminator are never read");
    }
    for (auto it = file.items.begin(); it != end; ++it) {
        entries.push_back({*it, static_cast<int>(it - file.items.begin()) + 1});
    }
    int count = static_cast<int>(entries.size());
    if (count < minimum || count > maximum) {
        report.fail(file.label, 0, "count",
                    std::to_string(count) + " " + what + ", " + std::to_string(minimum) + " to " +
                        std::to_string(maximum) + " needed");
    }
    return entries;
}

std::vector<Entry> firstFileWords(const VocabFile& file, Report& report) {
    std::vector<Entry> entries;
    int count = static_cast<int>(file.items.size());
    if (count < kFirstFileWords) {
        report.fail(file.label, 0, "count",
                    std::to_string(count) + " words; exactly " + std::to_string(kFirstFileWords) +
                        " are read, so the program would stop with \"Input past end of file\"");
    } else if (count > kFirstFileWords) {
        report.fail(file.label, kFirstFileWords + 1, "count",
                    "lines after the " + std::to_string(kFirstFileWords) + "th word are never read");
    }
    for (int i = 0; i < std::min(count, kFirstFileWords); ++i) {
        if (vm::isTerminator(file.items[i])) {
            report.fail(file.label, i + 1, "terminator",
                        "this file has no terminator: \"*\" would be read as a word");
        }
        entries.push_back({file.items[i], i + 1});
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------
// Phrases.

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == ',') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Endings that need a joined article (DEL, AL, NEL...) or that are an article or a joined form
// themselves: an article and a noun cannot follow them.
const std::set<std::string>& forbiddenEndings() {
    static const std::set<std::string> endings = {
        "DI", "A", "DA", "IN", "SU",
        "IL", "LO", "LA", "I", "GLI", "LE", "UN", "UNO", "UNA",
        "DEL", "DELLO", "DELLA", "DEI", "DEGLI", "DELLE",
        "AL", "ALLO", "ALLA", "AI", "AGLI", "ALLE",
        "DAL", "DALLO", "DALLA", "DAI", "DAGLI", "DALLE",
        "NEL", "NELLO", "NELLA", "NEI", "NEGLI", "NELLE",
        "SUL", "SULLO", "SULLA", "SUI", "SUGLI", "SULLE",
        "COL", "COI"};
    return endings;
}

// An apostrophe stands after a letter: before a letter it marks an elision (L'ALBA), elsewhere it
// is an accent and must follow a vowel (CITTA').
bool apostrophesAreSound(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\'') continue;
        if (i == 0 || !isCapital(text[i - 1])) return false;
        bool elision = i + 1 < text.size() && isCapital(text[i + 1]);
        if (!elision && !isVowel(text[i - 1])) return false;
    }
    return true;
}

void checkPhrases(const VocabFile& file, const std::vector<Entry>& phrases, Report& report) {
    std::map<std::string, int> firstLine;
    for (const Entry& phrase : phrases) {
        const std::string& text = phrase.text;
        auto [it, fresh] = firstLine.emplace(text, phrase.line);
        if (!fresh) {
            report.fail(file.label, phrase.line, "duplicate", "the same phrase stands on line " + std::to_string(it->second));
        }
        if (text.size() > kMaxPhraseLength) {
            report.fail(file.label, phrase.line, "length",
                        std::to_string(text.size()) + " characters, at most " + std::to_string(kMaxPhraseLength));
        }
        bool charactersOk = std::all_of(text.begin(), text.end(), [](char c) {
            return isCapital(c) || c == ' ' || c == '\'' || c == ',';
        });
        if (!charactersOk || text.empty() || !apostrophesAreSound(text)) {
            report.fail(file.label, phrase.line, "characters",
                        shown(text) + ": only capitals, single spaces, commas and apostrophes after a letter");
            continue;
        }
        if (text.find("  ") != std::string::npos || text.front() == ' ' || text.back() == ' ') {
            report.fail(file.label, phrase.line, "characters", shown(text) + ": spaces must be single, between words");
        }
        char last = text.back();
        std::vector<std::string> words = wordsOf(text);
        if (last == ',' || words.empty()) {
            report.fail(file.label, phrase.line, "phrase ending", shown(text) + " cannot be followed by an article");
        } else if (forbiddenEndings().count(words.back()) != 0) {
            report.fail(file.label, phrase.line, "phrase ending",
                        shown(text) + " ends in " + words.back() + ", which needs a joined article or is one");
        } else if (last == '\'' && !isVowel(text[text.size() - 2])) {
            report.fail(file.label, phrase.line, "phrase ending", shown(text) + " ends in an elision");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Words.

struct Word {
    std::string text;
    std::string label;  // the file it stands in
    int line = 0;
};

// The article class the composer gives a word: 1 IL/UN, 2 LO/UNO, 3 L'/UN, 4 L'/UN', 5 LA/UNA,
// 6 GLI/I.
int articleClassOf(const std::string& word) {
    if (word.empty()) return 2;
    char last = word.back();
    char genderLetter = last;
    if (last == '\'' && word.size() >= 2) genderLetter = word[word.size() - 2];
    bool feminine = genderLetter == 'A';
    bool firstVowel = isArticleVowel(word[0]);
    bool secondVowel = word.size() >= 2 && isArticleVowel(word[1]);
    int articleClass = feminine ? (firstVowel ? 4 : 5) : (firstVowel ? 3 : (secondVowel ? 1 : 2));
    if (last == 'I') articleClass = 6;
    return articleClass;
}

// The longer of the two articles of a class, as the line shows it.
std::size_t longestArticle(int articleClass) {
    static const std::array<std::size_t, 7> kLongest = {0, 2, 3, 2, 3, 3, 3};
    return kLongest[static_cast<std::size_t>(articleClass)];
}

void checkWord(const Word& word, int& plurals, Report& report) {
    const std::string& text = word.text;
    bool accent = !text.empty() && text.back() == '\'';
    std::string letters = accent ? text.substr(0, text.size() - 1) : text;
    bool lettersOk = !letters.empty() && std::all_of(letters.begin(), letters.end(), isCapital);
    if (!lettersOk || (accent && !isVowel(letters.back()))) {
        report.fail(word.label, word.line, "characters",
                    shown(text) + ": a word is capitals only, with an accent apostrophe after a final vowel");
        return;
    }
    if (text.size() > kMaxWordLength) {
        report.fail(word.label, word.line, "length",
                    std::to_string(text.size()) + " characters, at most " + std::to_string(kMaxWordLength));
    }
    char last = letters.back();
    if (last == 'I' && !accent) {
        ++plurals;
        return;
    }
    if (last == 'A') return;  // feminine: LA/UNA, or L'/UN' before a vowel, whatever the consonants
    if (last != 'O' && last != 'E' && !accent) {
        report.fail(word.label, word.line, "ending",
                    shown(text) + ": a noun ends in A or A' (feminine), O, E or an accented vowel (masculine)");
        return;
    }
    char first = text[0];
    if (isArticleVowel(first)) return;  // L'/UN
    std::string start = text.substr(0, 2);
    if (first == 'Z' || first == 'X' || first == 'Y' || start == "GN" || start == "PS" || start == "PN") {
        report.fail(word.label, word.line, "masculine beginning",
                    shown(text) + " needs LO/UNO, but a consonant and a vowel give it IL/UN");
    } else if (text.size() >= 2 && !isArticleVowel(text[1]) && first != 'S') {
        report.fail(word.label, word.line, "masculine beginning",
                    shown(text) + " begins with two consonants and would get LO/UNO instead of IL/UN");
    }
}

// ---------------------------------------------------------------------------------------------
// Rhymes: how many other words of the list share a word's last n characters.

struct Coverage {
    double percent = 0;
    std::vector<const Word*> lacking;  // the words with fewer than kMinRhymes rhymes
};

Coverage rhymeCoverage(const std::vector<Word>& words, std::size_t n) {
    std::map<std::string, int> endings;
    for (const Word& w : words) {
        if (w.text.size() >= n) ++endings[w.text.substr(w.text.size() - n)];
    }
    Coverage coverage;
    for (const Word& w : words) {
        int others = w.text.size() >= n ? endings[w.text.substr(w.text.size() - n)] - 1 : 0;
        if (others < kMinRhymes) coverage.lacking.push_back(&w);
    }
    if (!words.empty()) {
        coverage.percent = 100.0 * static_cast<double>(words.size() - coverage.lacking.size()) /
                           static_cast<double>(words.size());
    }
    return coverage;
}

// ---------------------------------------------------------------------------------------------
// Spelling, with hunspell's Italian dictionary.

// A capital word as the dictionary writes it: lower case, the accent apostrophe turned back into
// the accented letter. E' may be grave (CAFFE') or acute (PERCHE'), so it gives two spellings.
std::vector<std::string> spellingsOf(const std::string& word) {
    std::string lower;
    for (char c : word) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower.size() < 2 || lower.back() != '\'') return {lower};
    std::string stem = lower.substr(0, lower.size() - 2);
    switch (lower[lower.size() - 2]) {
        case 'a': return {stem + "\xC3\xA0"};
        case 'e': return {stem + "\xC3\xA8", stem + "\xC3\xA9"};
        case 'i': return {stem + "\xC3\xAC"};
        case 'o': return {stem + "\xC3\xB2"};
        case 'u': return {stem + "\xC3\xB9"};
        default: return {lower};
    }
}

// A word of an item split for the dictionary. An elided word (L', DELL', QUEST') is known when
// one vowel put back gives a word (LA, DELLA, QUESTO).
std::vector<std::vector<std::string>> dictionaryPartsOf(const std::string& word) {
    std::vector<std::vector<std::string>> parts;
    std::string rest = word;
    for (std::size_t cut = rest.find('\''); cut != std::string::npos && cut + 1 < rest.size();
         cut = rest.find('\'')) {
        std::vector<std::string> restored;
        for (const char* vowel : {"A", "E", "I", "O", "U"}) {
            restored.push_back(spellingsOf(rest.substr(0, cut) + vowel)[0]);
        }
        parts.push_back(restored);
        rest = rest.substr(cut + 1);
    }
    parts.push_back(spellingsOf(rest));
    return parts;
}

struct Exceptions {
    std::set<std::string> words;
    std::set<std::string> used;
};

Exceptions readExceptions(const std::string& path, Report& report) {
    Exceptions exceptions;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.fail(path, 0, "exceptions", "the list of accepted exceptions cannot be read");
        return exceptions;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::size_t cut = line.find_first_of("\t#");
        std::string word = line.substr(0, cut);
        while (!word.empty() && word.back() == ' ') word.pop_back();
        std::string reason = cut == std::string::npos ? "" : line.substr(cut + 1);
        if (reason.find_first_not_of(" \t#") == std::string::npos) {
            report.fail(path, number, "exceptions", shown(word) + " has no reason after a tab or #");
        }
        exceptions.words.insert(word);
    }
    return exceptions;
}

// Runs hunspell on the spellings, one per line, and returns the ones it does not know. The
// spellings go in through a temporary file, so that the answer can never block the question.
bool unknownSpellings(const std::set<std::string>& spellings, std::set<std::string>& unknown, std::string& why) {
    std::FILE* input = std::tmpfile();
    if (input == nullptr) {
        why = "no temporary file for the words";
        return false;
    }
    for (const std::string& s : spellings) std::fprintf(input, "%s\n", s.c_str());
    std::fflush(input);
    std::rewind(input);

    int output[2];
    if (::pipe(output) != 0) {
        std::fclose(input);
        why = "no pipe to hunspell";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(input), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::array<std::string, 6> args = {"hunspell", "-d", "it_IT", "-i", "utf-8", "-l"};
    std::array<char*, 7> argv{};  // the arguments and the closing null pointer
    for (std::size_t i = 0; i < args.size(); ++i) argv[i] = args[i].data();
    char* envp[] = {nullptr};

    pid_t child = 0;
    int spawned = posix_spawn(&child, kHunspell, &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::fclose(input);
    if (spawned != 0) {
        ::close(output[0]);
        why = std::string(kHunspell) + " cannot be started (install hunspell and hunspell-it)";
        return false;
    }

    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "hunspell failed (is the Italian dictionary hunspell-it installed?)";
        return false;
    }
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) unknown.insert(line);
    }
    return true;
}

struct SpellFigures {
    std::size_t checked = 0;
    std::size_t excepted = 0;
};

SpellFigures checkSpelling(const std::vector<std::pair<Entry, std::string>>& items, Exceptions& exceptions,
                           const std::string& exceptionsPath, Report& report) {
    SpellFigures figures;
    std::set<std::string> spellings = {kSentinel};
    for (const auto& [entry, label] : items) {
        for (const std::string& word : wordsOf(entry.text)) {
            for (const auto& part : dictionaryPartsOf(word)) spellings.insert(part.begin(), part.end());
        }
    }
    std::set<std::string> unknown;
    std::string why;
    if (!unknownSpellings(spellings, unknown, why)) {
        report.fail("spelling", 0, "dictionary", why);
        return figures;
    }
    if (unknown.count(kSentinel) == 0) {
        report.fail("spelling", 0, "dictionary", "hunspell accepts the made-up word \"" + std::string(kSentinel) + "\"");
        return figures;
    }

    std::set<std::string> reported;
    std::set<std::string> words;
    for (const auto& [entry, label] : items) {
        for (const std::string& word : wordsOf(entry.text)) {
            words.insert(word);
            bool known = true;
            for (const auto& part : dictionaryPartsOf(word)) {
                known = known && std::any_of(part.begin(), part.end(),
                                             [&](const std::string& s) { return unknown.count(s) == 0; });
            }
            if (known) continue;
            if (exceptions.words.count(word) != 0) {
                exceptions.used.insert(word);
                continue;
            }
            if (reported.insert(word).second) {
                report.fail(label, entry.line, "spelling",
                            shown(word) + " is not in the Italian dictionary; correct it or add it to " +
                                exceptionsPath + " with the reason");
            }
        }
    }
    figures.checked = words.size();
    figures.excepted = exceptions.used.size();
    for (const std::string& word : exceptions.words) {
        if (exceptions.used.count(word) == 0) {
            std::cout << exceptionsPath << ": note: " << shown(word) << " is no longer needed\n";
        }
    }
    return figures;
}

std::string percent(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", value);
    return text;
}

int usage() {
    std::cerr << "usage: vocab-check [FOLDER] [--exceptions FILE]\n"
                 "Checks the vocabulary files Frasi, Parole and Parole2 in FOLDER (default DATI).\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = "DATI";
    std::string exceptionsPath = VM_VOCAB_EXCEPTIONS;
    bool folderGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--exceptions" && i + 1 < argc) {
            exceptionsPath = argv[++i];
        } else if (arg == "--help" || arg == "-h" || arg.rfind("-", 0) == 0 || folderGiven) {
            return usage();
        } else {
            folder = arg;
            folderGiven = true;
        }
    }

    Report report;
    std::array<VocabFile, 3> files;
    const std::array<const char*, 3> names = {"Frasi", "Parole", "Parole2"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        VocabFile& file = files[i];
        file.name = names[i];
        file.label = folder + "/" + file.name;
        std::ifstream in(file.label, std::ios::binary);
        if (!in) {
            report.fail(file.label, 0, "missing", "the file cannot be opened");
            continue;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        file.present = true;
        checkRawBytes(file, bytes, report);
        readWithItemReader(file, file.label, report);
        checkOneItemPerLine(file, report);
    }
    VocabFile& frasi = files[0];
    VocabFile& parole = files[1];
    VocabFile& parole2 = files[2];

    std::vector<Entry> phrases;
    if (frasi.present) phrases = entriesBeforeTerminator(frasi, kMinPhrases, kMaxPhrases, "phrases", report);
    checkPhrases(frasi, phrases, report);

    std::vector<Word> words;
    std::vector<Entry> first = parole.present ? firstFileWords(parole, report) : std::vector<Entry>{};
    std::vector<Entry> second;
    if (parole2.present) {
        second = entriesBeforeTerminator(parole2, kMinSecondWords, kMaxSecondWords, "words", report);
    }
    for (const Entry& e : first) words.push_back({e.text, parole.label, e.line});
    for (const Entry& e : second) words.push_back({e.text, parole2.label, e.line});

    int plurals = 0;
    std::map<std::string, const Word*> firstStand;
    for (const Word& word : words) {
        checkWord(word, plurals, report);
        auto [it, fresh] = firstStand.emplace(word.text, &word);
        if (!fresh) {
            report.fail(word.label, word.line, "duplicate",
                        shown(word.text) + " already stands in " + it->second->label + ":" + std::to_string(it->second->line));
        }
    }
    if (plurals > kMaxPlurals) {
        report.fail(parole.label, 0, "plurals",
                    std::to_string(plurals) + " words end in I, at most " + std::to_string(kMaxPlurals));
    }
    if (static_cast<int>(firstStand.size()) < kMinDistinctWords) {
        report.fail(parole2.label, 0, "count",
                    std::to_string(firstStand.size()) + " distinct words in both files, at least " +
                        std::to_string(kMinDistinctWords) + " needed");
    }

    // The longest line the composer can build: the longest phrase with the longest article and
    // word, indented and closed by an end mark.
    const Entry* longestPhrase = nullptr;
    for (const Entry& p : phrases) {
        if (longestPhrase == nullptr || p.text.size() > longestPhrase->text.size()) longestPhrase = &p;
    }
    const Word* longestWord = nullptr;
    std::size_t longestTail = 0;
    for (const Word& w : words) {
        std::size_t tail = longestArticle(articleClassOf(w.text)) + 1 + w.text.size();
        if (longestWord == nullptr || tail > longestTail) {
            longestWord = &w;
            longestTail = tail;
        }
    }
    std::size_t longestLine = 0;
    if (longestPhrase != nullptr && longestWord != nullptr) {
        longestLine = kIndent + longestPhrase->text.size() + 1 + longestTail + 1;
        if (longestLine > kPoemColumns) {
            report.fail(frasi.label, longestPhrase->line, "line length",
                        "this phrase with " + shown(longestWord->text) + " (" + longestWord->label + ":" +
                            std::to_string(longestWord->line) + ") makes a line of " + std::to_string(longestLine) +
                            " columns, more than the " + std::to_string(kPoemColumns) + " of the poem screen");
        }
    }

    Coverage at2 = rhymeCoverage(words, 2);
    for (const Word* w : at2.lacking) {
        report.fail(w->label, w->line, "rhymes",
                    shown(w->text) + " has fewer than " + std::to_string(kMinRhymes) +
                        " other words sharing its last 2 letters");
    }
    Coverage at3 = rhymeCoverage(words, 3);
    if (!words.empty() && at3.percent < kMinCoverageAt3) {
        report.fail(parole.label, 0, "rhymes",
                    "only " + percent(at3.percent) + " of the words have " + std::to_string(kMinRhymes) +
                        " others sharing their last 3 letters, at least " + percent(kMinCoverageAt3) + " needed");
    }

    Exceptions exceptions = readExceptions(exceptionsPath, report);
    std::vector<std::pair<Entry, std::string>> spellItems;
    for (const Entry& p : phrases) spellItems.push_back({p, frasi.label});
    for (const Word& w : words) spellItems.push_back({Entry{w.text, w.line}, w.label});
    SpellFigures spelling = checkSpelling(spellItems, exceptions, exceptionsPath, report);

    std::cout << "vocabulary " << folder << '\n'
              << "  phrases            " << phrases.size() << '\n'
              << "  words              " << words.size() << " (" << first.size() << " in Parole, " << second.size()
              << " in Parole2)\n"
              << "  distinct words     " << firstStand.size() << '\n'
              << "  plurals            " << plurals << '\n'
              << "  rhymes, 2 letters  " << percent(at2.percent) << " of the words have " << kMinRhymes
              << " or more\n"
              << "  rhymes, 3 letters  " << percent(at3.percent) << " of the words have " << kMinRhymes
              << " or more\n"
              << "  longest line       " << longestLine << " columns of " << kPoemColumns;
    if (longestPhrase != nullptr && longestWord != nullptr) {
        std::cout << " (phrase " << longestPhrase->text.size() << " characters, line " << longestPhrase->line
                  << "; word " << shown(longestWord->text) << ")";
    }
    std::cout << '\n'
              << "  spelling           " << spelling.checked << " distinct words checked, " << spelling.excepted
              << " accepted as exceptions\n";
    if (report.problems != 0) {
        std::cout << "vocab-check: " << report.problems << " rule(s) broken\n";
        return 1;
    }
    std::cout << "vocab-check: every rule holds\n";
    return 0;
}
