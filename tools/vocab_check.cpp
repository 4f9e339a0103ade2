// vocab-check: reads the three vocabulary files the way the program reads them and fails, naming
// file, line and entry, on every break of the rules that make the composer's lines good Italian:
// the file format, the counts and terminators, the characters, the lengths that keep a line
// inside the poem screen, the phrase endings, the endings and beginnings that give a noun its
// right article, the hand-kept lists of words that are no nouns, have the other gender, are in
// poor taste, misspelt, rare or abstract, and of phrase endings that want a plural or turn grim
// before a person, the rhymes (by their letters and by their sound, from espeak-ng's
// Italian phonemes) and the spelling (hunspell's Italian dictionary). Prints the figures of the
// vocabulary.
//
//   vocab-check [FOLDER] [--lists FILE]
//
// FOLDER holds Frasi, Parole and Parole2 (default "DATI"). Exit status 0 when every rule holds,
// 1 when some rule is broken, 2 for a wrong command line.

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

#include "composer/composer.h"
#include "console/fatal.h"
#include "child_process.h"
#include "rhyme_key.h"
#include "ui/poem_screen.h"
#include "vocabulary/text_file.h"
#include "vocabulary/vocabulary.h"

#ifndef VM_VOCAB_LISTS
#define VM_VOCAB_LISTS "tools/vocab_lists.txt"
#endif

namespace {

// What the composer needs of the files, and what makes its poems read well.
constexpr int kMinPhrases = 180;
constexpr int kMaxPhrases = vm::kPhraseCapacity;
constexpr int kFirstFileWords = vm::kFirstFileWords;  // the loader reads exactly this many from Parole
constexpr int kMinSecondWords = 500;
constexpr int kMaxSecondWords = vm::kWordCapacity - vm::kFirstFileWords;
constexpr int kMinDistinctWords = 1400;
constexpr std::size_t kMaxPhraseLength = 40;
constexpr std::size_t kMaxWordLength = 16;
constexpr int kMinRhymes = 4;               // a rhyme set needs the seed and 4 rhymes
constexpr double kMinCoverageAt3 = 95.0;    // percent of words with enough 3-letter rhymes
// The chance that two words of a rhyme set truly rhyme, at the shortest ending of normal mode
// (2 letters) and of professional mode (3 letters).
constexpr double kMinTrueRhymeAt2 = 0.95;
constexpr double kMinTrueRhymeAt3 = 0.98;
constexpr std::size_t kWorstGroupsShown = 5;

const char* const kHunspell = "/usr/bin/hunspell";
const char* const kDictionary = "/usr/share/hunspell/it_IT.dic";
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
// The hand-kept lists: what no rule of letters can tell.

struct ListEntry {
    std::vector<std::string> words;  // one word, or a pair (synonyms, misspelt and right form)
    std::string reason;
    int line = 0;

    std::string because() const { return reason.empty() ? "" : " (" + reason + ")"; }
};

struct Lists {
    std::string path;
    std::map<std::string, std::vector<ListEntry>> sections;

    // The entry of a section that names the word; an entry "*ZIONE" names every word ending so.
    const ListEntry* find(const std::string& section, const std::string& word) const {
        auto it = sections.find(section);
        if (it == sections.end()) return nullptr;
        for (const ListEntry& e : it->second) {
            const std::string& w = e.words.front();
            if (w == word) return &e;
            if (w.size() > 1 && w[0] == '*' && word.size() >= w.size() - 1 &&
                word.compare(word.size() - (w.size() - 1), w.size() - 1, w, 1) == 0) {
                return &e;
            }
        }
        return nullptr;
    }
};

// The sections the checker reads, each with the number of words an entry names.
const std::map<std::string, std::size_t>& listSections() {
    static const std::map<std::string, std::size_t> sections = {
        {"not a noun", 1},          {"masculine in A", 1},     {"feminine not in A", 1},
        {"noun in ARE ERE IRE", 1}, {"taste", 1},              {"synonyms", 2},
        {"misspelt", 2},            {"plural phrase ending", 1}, {"rhyme key", 2},
        {"rare", 1},                {"abstract", 1},           {"grim phrase ending", 1},
        {"spelling", 1},
    };
    return sections;
}

// Reads the lists file: "= SECTION" starts a section; every other line is an entry, its words
// separated by spaces, then a tab and the reason; "#" starts a comment line.
Lists readLists(const std::string& path, Report& report) {
    Lists lists;
    lists.path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report.fail(path, 0, "lists", "the hand-kept word lists cannot be read");
        return lists;
    }
    std::string section;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("= ", 0) == 0) {
            section = line.substr(2);
            if (listSections().count(section) == 0) {
                report.fail(path, number, "lists", "unknown section " + shown(section));
            }
            continue;
        }
        auto kind = listSections().find(section);
        if (kind == listSections().end()) {
            report.fail(path, number, "lists", "an entry before the first known section");
            continue;
        }
        ListEntry entry;
        entry.line = number;
        std::size_t tab = line.find('\t');
        std::istringstream fields(line.substr(0, tab));
        for (std::string w; fields >> w;) entry.words.push_back(w);
        if (tab != std::string::npos) entry.reason = line.substr(line.find_first_not_of('\t', tab) == std::string::npos ? line.size() : line.find_first_not_of('\t', tab));
        if (entry.words.size() != kind->second) {
            report.fail(path, number, "lists",
                        "an entry of \"" + section + "\" names " + std::to_string(kind->second) + " word(s)");
            continue;
        }
        if ((section == "rhyme key" || section == "spelling") && entry.reason.empty()) {
            report.fail(path, number, "lists",
                        "the " + section + " of " + shown(entry.words[0]) + " has no reason after a tab");
        }
        lists.sections[section].push_back(entry);
    }
    return lists;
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

void checkPhrases(const VocabFile& file, const std::vector<Entry>& phrases, const Lists& lists, Report& report) {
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
        } else if (const ListEntry* plural = lists.find("plural phrase ending", words.back())) {
            report.fail(file.label, phrase.line, "phrase ending",
                        shown(text) + " ends in " + words.back() + ", which wants a plural after it" +
                            plural->because());
        } else if (const ListEntry* grim = lists.find("grim phrase ending", words.back())) {
            report.fail(file.label, phrase.line, "phrase ending",
                        shown(text) + " ends in " + words.back() +
                            ", which turns grim when the word after it is a person" + grim->because());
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

// The longer of the two articles the composer can put before a word, as the line shows it.
std::size_t longestArticle(const vm::ArticleTable& articles, const std::string& word) {
    auto articleClass = static_cast<std::size_t>(vm::articleClassOf(word));
    return std::max(articles.text[articleClass].size(), articles.text[articleClass + 7].size());
}

// Masculine beginnings that take LO/UNO although a vowel follows the first letter, or that the
// vocabulary keeps out: the composer, which looks only at the first two letters, would give
// most of them IL/UN.
bool needsLo(const std::string& word) {
    if (word.empty()) return false;
    std::string start = word.substr(0, 2);
    return word[0] == 'Z' || word[0] == 'X' || word[0] == 'Y' || start == "GN" || start == "PS" || start == "PN";
}

struct WordFigures {
    int plurals = 0;          // words the composer gives GLI/I
    int vowelBeginnings = 0;  // words the composer gives an elided article
};

// The rules of one word that its letters and the composer's article rules decide.
void checkWord(const Word& word, const vm::ArticleTable& articles, WordFigures& figures, Report& report) {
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
    double articleClass = vm::articleClassOf(text);
    if (articleClass == 6) {
        ++figures.plurals;
        report.fail(word.label, word.line, "plural",
                    shown(text) + " ends in I: the composer gives it GLI or I, and a plural reads wrong after the phrases");
        return;
    }
    if (articleClass == 3 || articleClass == 4) {
        ++figures.vowelBeginnings;
        report.fail(word.label, word.line, "beginning",
                    shown(text) + " begins with a vowel or H: the line would show the elided article, " +
                        articles.text[static_cast<std::size_t>(articleClass)] + ", followed by a space");
        return;
    }
    char last = letters.back();
    if (last != 'A' && last != 'O' && last != 'E' && !accent) {
        report.fail(word.label, word.line, "ending",
                    shown(text) + ": a noun ends in A or A' (feminine), O, E or an accented vowel (masculine)");
        return;
    }
    if (vm::genderCodeOf(text) != "1") return;  // feminine: LA/UNA before any consonant
    if (needsLo(text)) {
        report.fail(word.label, word.line, "masculine beginning",
                    shown(text) + " takes LO/UNO, but the composer gives it " + articles.text[1] + "/" +
                        articles.text[8] + " or the line looks wrong; such words stay out");
    } else if (articleClass == 2 && text[0] != 'S') {
        report.fail(word.label, word.line, "masculine beginning",
                    shown(text) + " begins with two consonants: the composer gives it " + articles.text[2] + "/" +
                        articles.text[9] + ", but it takes IL/UN");
    }
}

// The rules of the hand-kept lists and of the dictionary's plural flag.
void checkWordLists(const Word& word, const Lists& lists, const std::map<std::string, std::string>& dictionaryFlags,
                    Report& report) {
    const std::string& text = word.text;
    if (const ListEntry* e = lists.find("not a noun", text)) {
        report.fail(word.label, word.line, "not a noun",
                    shown(text) + " is no singular noun that takes both IL/LA and UN/UNA" + e->because());
    }
    if (const ListEntry* e = lists.find("taste", text)) {
        report.fail(word.label, word.line, "taste", shown(text) + " can turn a line ugly" + e->because());
    }
    if (const ListEntry* e = lists.find("rare", text)) {
        report.fail(word.label, word.line, "rare", shown(text) + " is a word an ordinary reader does not know" + e->because());
    }
    if (const ListEntry* e = lists.find("abstract", text)) {
        report.fail(word.label, word.line, "abstract",
                    shown(text) + " is a quality, not a thing: it reads as nonsense after most phrases" + e->because());
    }
    for (const ListEntry& e : lists.sections.count("misspelt") ? lists.sections.at("misspelt") : std::vector<ListEntry>{}) {
        if (e.words[0] == text) {
            report.fail(word.label, word.line, "spelling", shown(text) + " is not the noun: it is written " + e.words[1]);
        }
    }
    bool feminine = vm::genderCodeOf(text) == "2";
    if (feminine) {
        if (const ListEntry* e = lists.find("masculine in A", text)) {
            report.fail(word.label, word.line, "gender",
                        shown(text) + " is masculine, but the composer gives it LA/UNA" + e->because());
        } else if (text.back() == 'A') {
            std::string lower;
            for (char c : text) lower += static_cast<char>(c - 'A' + 'a');
            auto flags = dictionaryFlags.find(lower);
            // The dictionary's flag R forms a plural in -I, its flag Q one in -E: R alone marks a
            // masculine noun.
            if (flags != dictionaryFlags.end() && flags->second.find('R') != std::string::npos &&
                flags->second.find('Q') == std::string::npos) {
                report.fail(word.label, word.line, "gender",
                            shown(text) + " has only a plural in -I in the dictionary: a masculine noun gets LA/UNA");
            }
        }
    } else if (const ListEntry* e = lists.find("feminine not in A", text)) {
        report.fail(word.label, word.line, "gender",
                    shown(text) + " is feminine, but the composer gives it IL/UN" + e->because());
    }
    std::string end = text.size() >= 3 ? text.substr(text.size() - 3) : "";
    if ((end == "ARE" || end == "ERE" || end == "IRE") && lists.find("noun in ARE ERE IRE", text) == nullptr) {
        report.fail(word.label, word.line, "not a noun",
                    shown(text) + " ends like an infinitive; a noun in -" + end + " passes only from the list in " +
                        lists.path);
    }
}

void checkSynonyms(const std::vector<Word>& words, const Lists& lists, Report& report) {
    auto pairs = lists.sections.find("synonyms");
    if (pairs == lists.sections.end()) return;
    std::map<std::string, const Word*> at;
    for (const Word& w : words) at.emplace(w.text, &w);
    for (const ListEntry& e : pairs->second) {
        auto a = at.find(e.words[0]);
        auto b = at.find(e.words[1]);
        if (a == at.end() || b == at.end()) continue;
        report.fail(b->second->label, b->second->line, "synonyms",
                    shown(e.words[1]) + " says the same as " + shown(e.words[0]) + " (" + a->second->label + ":" +
                        std::to_string(a->second->line) + "); keep one");
    }
}

// The dictionary's entries that end in A, with their affix flags.
std::map<std::string, std::string> dictionaryFlagsOfA(Report& report) {
    std::map<std::string, std::string> flags;
    std::ifstream in(kDictionary, std::ios::binary);
    if (!in) {
        report.fail(kDictionary, 0, "dictionary", "cannot be read (install hunspell-it)");
        return flags;
    }
    for (std::string line; std::getline(in, line);) {
        std::size_t slash = line.find('/');
        if (slash == std::string::npos || slash == 0 || line[slash - 1] != 'a') continue;
        std::size_t end = line.find_first_of(" \t\r", slash);
        flags[line.substr(0, slash)] = line.substr(slash + 1, end == std::string::npos ? std::string::npos : end - slash - 1);
    }
    return flags;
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
// Rhymes by sound: the chance that two words of a rhyme set truly rhyme.

struct RhymeGroup {
    std::string ending;
    std::size_t size = 0;
    double p = 0;                               // the chance that two of its words share their key
    std::map<std::string, std::size_t> keys;    // rhyme key -> words with it
};

struct TrueRhyme {
    double figure = 0;               // the n-weighted mean of p over the groups
    std::size_t groups = 0;
    std::vector<RhymeGroup> worst;   // the groups with the lowest p
};

// Groups the words by their last m letters, as the composer compares them; a group counts when
// it can give a rhyme set, that is when it holds the seed and kMinRhymes others.
TrueRhyme trueRhyme(const std::vector<Word>& words, const std::map<std::string, std::string>& keys, std::size_t m) {
    std::map<std::string, RhymeGroup> byEnding;
    for (const Word& w : words) {
        if (w.text.size() < m) continue;
        RhymeGroup& g = byEnding[w.text.substr(w.text.size() - m)];
        ++g.size;
        auto key = keys.find(w.text);
        ++g.keys[key == keys.end() ? "?" : key->second];
    }
    TrueRhyme result;
    double weighted = 0;
    double total = 0;
    std::vector<RhymeGroup> counted;
    for (auto& [ending, g] : byEnding) {
        if (g.size < static_cast<std::size_t>(kMinRhymes) + 1) continue;
        g.ending = ending;
        double n = static_cast<double>(g.size);
        double same = 0;
        for (const auto& [key, k] : g.keys) same += static_cast<double>(k) * static_cast<double>(k - 1);
        g.p = same / (n * (n - 1));
        weighted += n * g.p;
        total += n;
        counted.push_back(g);
    }
    result.groups = counted.size();
    result.figure = total > 0 ? weighted / total : 0;
    std::stable_sort(counted.begin(), counted.end(), [](const RhymeGroup& a, const RhymeGroup& b) {
        return a.p != b.p ? a.p < b.p : a.size > b.size;
    });
    counted.resize(std::min(counted.size(), kWorstGroupsShown));
    result.worst = counted;
    return result;
}

std::string decimal(double value, const char* format = "%.3f") {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void printWorstGroups(const TrueRhyme& figure) {
    for (const RhymeGroup& g : figure.worst) {
        std::cout << "      -" << g.ending << "  " << g.size << " words, p " << decimal(g.p) << ":";
        std::vector<std::pair<std::size_t, std::string>> keys;
        for (const auto& [key, k] : g.keys) keys.push_back({k, key});
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [k, key] : keys) std::cout << ' ' << key << ' ' << k;
        std::cout << '\n';
    }
}

// The rhyme keys of the words, espeak-ng's or the list's where the voice stresses a word
// wrongly; an override that espeak-ng has come to agree with is a rule broken, so that the list
// stays short and true.
std::map<std::string, std::string> checkedRhymeKeys(const std::vector<Word>& words, const Lists& lists, Report& report) {
    std::vector<std::string> asked;
    std::set<std::string> seen;
    for (const Word& w : words) {
        if (w.text.empty() || !std::all_of(w.text.begin(), w.text.end(), [](char c) { return isCapital(c) || c == '\''; })) {
            continue;  // only words of capitals reach the voice, so nothing else can become an option
        }
        if (seen.insert(w.text).second) asked.push_back(w.text);
    }
    auto overrides = lists.sections.find("rhyme key");
    if (overrides != lists.sections.end()) {
        for (const ListEntry& e : overrides->second) {
            bool capitals = std::all_of(e.words[0].begin(), e.words[0].end(), [](char c) { return isCapital(c) || c == '\''; });
            if (capitals && seen.insert(e.words[0]).second) asked.push_back(e.words[0]);
        }
    }
    std::string why;
    auto keys = vm::tools::rhymeKeys(asked, why);
    if (!keys) {
        report.fail("rhymes", 0, "pronunciation", why);
        return {};
    }
    if (overrides != lists.sections.end()) {
        for (const ListEntry& e : overrides->second) {
            auto spoken = keys->find(e.words[0]);
            if (spoken != keys->end() && spoken->second == e.words[1]) {
                report.fail(lists.path, e.line, "rhyme key",
                            shown(e.words[0]) + ": espeak-ng now gives the key " + e.words[1] + " itself; remove the entry");
            }
            (*keys)[e.words[0]] = e.words[1];
        }
    }
    return *keys;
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

// Runs hunspell on the spellings, one per line, and returns the ones it does not know.
bool unknownSpellings(const std::set<std::string>& spellings, std::set<std::string>& unknown, std::string& why) {
    std::string input;
    for (const std::string& s : spellings) input += s + "\n";
    vm::tools::ChildResult run = vm::tools::runChild(kHunspell, {"hunspell", "-d", "it_IT", "-i", "utf-8", "-l"}, input);
    if (!run.ran) {
        why = std::string(kHunspell) + " cannot be started (install hunspell and hunspell-it)";
        return false;
    }
    if (run.status != 0) {
        why = "hunspell failed (is the Italian dictionary hunspell-it installed?)";
        return false;
    }
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) unknown.insert(line);
    }
    return true;
}

struct SpellFigures {
    std::size_t checked = 0;
    std::size_t excepted = 0;
};

// The words hunspell does not know fail, unless the lists' "spelling" section accepts them with a
// reason; an accepted word that the vocabulary no longer holds, or that hunspell has come to know,
// is noted.
SpellFigures checkSpelling(const std::vector<std::pair<Entry, std::string>>& items, const Lists& lists,
                           Report& report) {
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
    std::set<std::string> accepted;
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
            if (lists.find("spelling", word) != nullptr) {
                accepted.insert(word);
                continue;
            }
            if (reported.insert(word).second) {
                report.fail(label, entry.line, "spelling",
                            shown(word) + " is not in the Italian dictionary; correct it or add it to the"
                                          " \"spelling\" section of " + lists.path + " with the reason");
            }
        }
    }
    figures.checked = words.size();
    figures.excepted = accepted.size();
    if (auto section = lists.sections.find("spelling"); section != lists.sections.end()) {
        for (const ListEntry& e : section->second) {
            if (accepted.count(e.words.front()) == 0) {
                std::cout << lists.path << ":" << e.line << ": note: " << shown(e.words.front())
                          << " is no longer needed\n";
            }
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
    std::cerr << "usage: vocab-check [FOLDER] [--lists FILE]\n"
                 "Checks the vocabulary files Frasi, Parole and Parole2 in FOLDER (default DATI).\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = "DATI";
    std::string listsPath = VM_VOCAB_LISTS;
    bool folderGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--lists" && i + 1 < argc) {
            listsPath = argv[++i];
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
    Lists lists = readLists(listsPath, report);

    std::vector<Entry> phrases;
    if (frasi.present) phrases = entriesBeforeTerminator(frasi, kMinPhrases, kMaxPhrases, "phrases", report);
    checkPhrases(frasi, phrases, lists, report);

    std::vector<Word> words;
    std::vector<Entry> first = parole.present ? firstFileWords(parole, report) : std::vector<Entry>{};
    std::vector<Entry> second;
    if (parole2.present) {
        second = entriesBeforeTerminator(parole2, kMinSecondWords, kMaxSecondWords, "words", report);
    }
    for (const Entry& e : first) words.push_back({e.text, parole.label, e.line});
    for (const Entry& e : second) words.push_back({e.text, parole2.label, e.line});

    vm::ArticleTable articles;
    vm::fillArticleTable(articles);
    std::map<std::string, std::string> dictionaryFlags = dictionaryFlagsOfA(report);
    WordFigures wordFigures;
    std::map<std::string, const Word*> firstStand;
    for (const Word& word : words) {
        checkWord(word, articles, wordFigures, report);
        checkWordLists(word, lists, dictionaryFlags, report);
        auto [it, fresh] = firstStand.emplace(word.text, &word);
        if (!fresh) {
            report.fail(word.label, word.line, "duplicate",
                        shown(word.text) + " already stands in " + it->second->label + ":" + std::to_string(it->second->line));
        }
    }
    checkSynonyms(words, lists, report);
    if (static_cast<int>(firstStand.size()) < kMinDistinctWords) {
        report.fail(parole2.label, 0, "count",
                    std::to_string(firstStand.size()) + " distinct words in both files, at least " +
                        std::to_string(kMinDistinctWords) + " needed");
    }

    // The longest line the composer can build: the longest phrase with the longest article and
    // word, indented and closed by an end mark, all within the width the poem screen shows.
    const Entry* longestPhrase = nullptr;
    for (const Entry& p : phrases) {
        if (longestPhrase == nullptr || p.text.size() > longestPhrase->text.size()) longestPhrase = &p;
    }
    const Word* longestWord = nullptr;
    std::size_t longestTail = 0;
    for (const Word& w : words) {
        std::size_t tail = longestArticle(articles, w.text) + 1 + w.text.size();
        if (longestWord == nullptr || tail > longestTail) {
            longestWord = &w;
            longestTail = tail;
        }
    }
    const auto indent = static_cast<std::size_t>(vm::kLineIndent);
    const auto columns = static_cast<std::size_t>(vm::kPoemColumns);
    std::size_t longestLine = 0;
    if (longestPhrase != nullptr && longestWord != nullptr) {
        longestLine = indent + longestPhrase->text.size() + 1 + longestTail + 1;
        if (longestLine > columns) {
            report.fail(frasi.label, longestPhrase->line, "line length",
                        "this phrase with " + shown(longestWord->text) + " (" + longestWord->label + ":" +
                            std::to_string(longestWord->line) + ") makes a line of " + std::to_string(longestLine) +
                            " columns, more than the " + std::to_string(columns) + " of the poem screen");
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

    std::map<std::string, std::string> keys = checkedRhymeKeys(words, lists, report);
    TrueRhyme true2 = trueRhyme(words, keys, 2);
    TrueRhyme true3 = trueRhyme(words, keys, 3);
    if (!keys.empty()) {
        const std::array<std::pair<const TrueRhyme*, double>, 2> targets = {{{&true2, kMinTrueRhymeAt2}, {&true3, kMinTrueRhymeAt3}}};
        for (std::size_t m = 0; m < targets.size(); ++m) {
            if (!words.empty() && targets[m].first->figure < targets[m].second) {
                report.fail(parole.label, 0, "true rhymes",
                            "two words of a rhyme set on " + std::to_string(m + 2) + " letters truly rhyme with a chance of " +
                                decimal(targets[m].first->figure) + ", at least " + decimal(targets[m].second, "%.2f") +
                                " needed");
            }
        }
    }

    std::vector<std::pair<Entry, std::string>> spellItems;
    for (const Entry& p : phrases) spellItems.push_back({p, frasi.label});
    for (const Word& w : words) spellItems.push_back({Entry{w.text, w.line}, w.label});
    SpellFigures spelling = checkSpelling(spellItems, lists, report);

    std::cout << "vocabulary " << folder << '\n'
              << "  phrases            " << phrases.size() << '\n'
              << "  words              " << words.size() << " (" << first.size() << " in Parole, " << second.size()
              << " in Parole2)\n"
              << "  distinct words     " << firstStand.size() << '\n'
              << "  true rhymes, 2     " << decimal(true2.figure) << " over " << true2.groups << " groups of "
              << kMinRhymes + 1 << " or more, at least " << decimal(kMinTrueRhymeAt2, "%.2f") << '\n';
    printWorstGroups(true2);
    std::cout << "  true rhymes, 3     " << decimal(true3.figure) << " over " << true3.groups << " groups of "
              << kMinRhymes + 1 << " or more, at least " << decimal(kMinTrueRhymeAt3, "%.2f") << '\n';
    printWorstGroups(true3);
    std::cout << "  rhymes, 2 letters  " << percent(at2.percent) << " of the words have " << kMinRhymes
              << " or more\n"
              << "  rhymes, 3 letters  " << percent(at3.percent) << " of the words have " << kMinRhymes
              << " or more\n"
              << "  vowel or H first   " << wordFigures.vowelBeginnings << '\n'
              << "  plurals            " << wordFigures.plurals << '\n'
              << "  longest line       " << longestLine << " columns of " << columns;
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
