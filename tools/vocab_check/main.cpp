// vocab-check: reads the three vocabulary files the way the program reads them and fails, naming
// file, line and entry, on every break of the rules that make the composer's lines good Italian:
// the file format, the counts and terminators, the characters, the lengths that keep a line
// inside the poem screen, the phrase endings, the endings and beginnings that give a noun its
// right article, the hand-kept lists of words that are no nouns, have the other gender, are in
// poor taste, misspelt, rare or abstract, and of phrase endings that want a plural or turn grim
// before a person, the rhymes (by their letters and by their sound, from espeak-ng's
// Italian phonemes), the spelling (hunspell's Italian dictionary) and the metre of every line the
// composer can build (its syllables and stresses, from the same phonemes). Prints the figures of
// the vocabulary.
//
//   vocab-check [FOLDER] [--lists FILE] | --help | --version
//
// FOLDER holds Frasi, Parole and Parole2 (default "DATI"). Exit status 0 when every rule holds,
// 1 when some rule is broken, 2 for a wrong command line. Built twice: as vocab-check, which
// reads the lists of the source tree, and as the installed versimacchinatore-vocab-check, which
// reads the lists installed with it.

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

#include "format.h"
#include "lists.h"
#include "metre.h"
#include "phrases.h"
#include "report.h"
#include "rhymes.h"
#include "spelling.h"
#include "targets.h"
#include "words.h"
#include "runtime/version.h"
#include "ui/poem_screen.h"

#ifndef VM_VOCAB_LISTS
#define VM_VOCAB_LISTS "tools/vocab_check/vocab_lists.txt"
#endif
#ifndef VM_CHECKER_NAME
#define VM_CHECKER_NAME "vocab-check"
#endif

using namespace vocab;

namespace {

const char* const kName = VM_CHECKER_NAME;

void usage(std::ostream& out) {
    out << "Usage: " << kName << " [FOLDER] [--lists FILE]\n"
        << "\n"
           "Reads the vocabulary files Frasi, Parole and Parole2 in FOLDER (default DATI) as\n"
           "versimacchinatore reads them and names the file, line and entry of every rule\n"
           "broken: the format, the counts, the lengths that fit the screen, the articles,\n"
           "the rhymes and their sound (espeak-ng), the spelling (hunspell, hunspell-it).\n"
           "\n"
           "  --lists FILE   the hand-kept word lists to read instead of\n"
           "                 "
        << VM_VOCAB_LISTS
        << "\n"
           "                 (a copy of it, with your own entries added)\n"
           "  -h, --help     show this help and exit\n"
           "  -V, --version  show the version and exit\n"
           "\n"
           "Exit status: 0 when every rule holds, 1 when a rule is broken, 2 for a wrong\n"
           "command line.\n";
}

// A wrong command line: what is wrong, and where the usage is.
int wrongCommandLine(const std::string& what) {
    std::cerr << kName << ": " << what << "\nTry '" << kName << " --help' for the usage.\n";
    return 2;
}

// Where an entry of the lists goes: the file given with --lists, or a copy of the default lists
// given with --lists (the default may well be a file of the system, not to be edited).
std::string whereToAdd(const std::string& listsPath, bool listsGiven) {
    if (listsGiven) return listsPath + " (given with --lists)";
    return "a copy of " + listsPath + ", given with --lists FILE";
}

// The words of both files, each with the file and line it stands on.
struct WordsRead {
    std::vector<Word> words;
    std::size_t inFirst = 0;
    std::size_t inSecond = 0;
};

WordsRead readWords(const VocabFile& parole, const VocabFile& parole2, Report& report) {
    WordsRead read;
    std::vector<Entry> first =
        parole.present ? firstFileWords(parole, report) : std::vector<Entry>{};
    std::vector<Entry> second;
    if (parole2.present) {
        second =
            entriesBeforeTerminator(parole2, kMinSecondWords, kMaxSecondWords, "words", report);
    }
    for (const Entry& e : first) read.words.push_back({e.text, parole.label, e.line});
    for (const Entry& e : second) read.words.push_back({e.text, parole2.label, e.line});
    read.inFirst = first.size();
    read.inSecond = second.size();
    return read;
}

// Every word on its own, then against the others: duplicates, synonyms and the distinct count.
// Returns the number of distinct words.
std::size_t checkWords(const std::vector<Word>& words, const vm::ArticleTable& articles,
                       const Lists& lists, const std::string& countLabel, WordFigures& figures,
                       Report& report) {
    std::map<std::string, std::string> dictionaryFlags = dictionaryFlagsOfA(report);
    std::map<std::string, const Word*> firstStand;
    for (const Word& word : words) {
        checkWord(word, articles, figures, report);
        checkWordLists(word, lists, dictionaryFlags, report);
        auto [it, fresh] = firstStand.emplace(word.text, &word);
        if (!fresh) {
            report.fail(word.label, word.line, "duplicate",
                        shown(word.text) + " already stands in " + it->second->label + ":" +
                            std::to_string(it->second->line));
        }
    }
    checkSynonyms(words, lists, report);
    if (static_cast<int>(firstStand.size()) < kMinDistinctWords) {
        report.fail(countLabel, 0, "count",
                    std::to_string(firstStand.size()) + " distinct words in both files, at least " +
                        std::to_string(kMinDistinctWords) + " needed");
    }
    return firstStand.size();
}

// The longest line the composer can build: the longest phrase with the longest article and word,
// indented and closed by an end mark.
struct LongestLine {
    std::size_t columns = 0;
    const Entry* phrase = nullptr;
    const Word* word = nullptr;
};

// Fails when the longest line does not fit within the width the poem screen shows.
LongestLine checkLineLength(const VocabFile& frasi, const std::vector<Entry>& phrases,
                            const std::vector<Word>& words, const vm::ArticleTable& articles,
                            Report& report) {
    LongestLine longest;
    for (const Entry& p : phrases) {
        if (longest.phrase == nullptr || p.text.size() > longest.phrase->text.size())
            longest.phrase = &p;
    }
    std::size_t longestTail = 0;
    for (const Word& w : words) {
        std::size_t tail = longestArticle(articles, w.text) + 1 + w.text.size();
        if (longest.word == nullptr || tail > longestTail) {
            longest.word = &w;
            longestTail = tail;
        }
    }
    const auto indent = static_cast<std::size_t>(vm::kLineIndent);
    const auto columns = static_cast<std::size_t>(vm::kPoemColumns);
    if (longest.phrase != nullptr && longest.word != nullptr) {
        longest.columns = indent + longest.phrase->text.size() + 1 + longestTail + 1;
        if (longest.columns > columns) {
            report.fail(frasi.label, longest.phrase->line, "line length",
                        "this phrase with " + shown(longest.word->text) + " (" +
                            longest.word->label + ":" + std::to_string(longest.word->line) +
                            ") makes a line of " + std::to_string(longest.columns) +
                            " columns, more than the " + std::to_string(columns) +
                            " of the poem screen");
        }
    }
    return longest;
}

struct RhymeFigures {
    Coverage at2;
    Coverage at3;
    TrueRhyme true2;
    TrueRhyme true3;
};

// Enough rhymes by their letters for every word, and enough true rhymes by their sound.
RhymeFigures checkRhymes(const std::vector<Word>& words, const Lists& lists,
                         const std::string& label, Report& report) {
    RhymeFigures figures;
    figures.at2 = rhymeCoverage(words, 2);
    for (const Word* w : figures.at2.lacking) {
        report.fail(w->label, w->line, "rhymes",
                    shown(w->text) + " has fewer than " + std::to_string(kMinRhymes) +
                        " other words sharing its last 2 letters");
    }
    figures.at3 = rhymeCoverage(words, 3);
    if (!words.empty() && figures.at3.percent < kMinCoverageAt3) {
        report.fail(label, 0, "rhymes",
                    "only " + percent(figures.at3.percent) + " of the words have " +
                        std::to_string(kMinRhymes) +
                        " others sharing their last 3 letters, at least " +
                        percent(kMinCoverageAt3) + " needed");
    }
    std::map<std::string, std::string> keys = checkedRhymeKeys(words, lists, report);
    figures.true2 = trueRhyme(words, keys, 2);
    figures.true3 = trueRhyme(words, keys, 3);
    if (keys.empty() || words.empty()) return figures;
    const std::array<std::pair<const TrueRhyme*, double>, 2> targets = {
        {{&figures.true2, kMinTrueRhymeAt2}, {&figures.true3, kMinTrueRhymeAt3}}};
    for (std::size_t m = 0; m < targets.size(); ++m) {
        if (targets[m].first->figure < targets[m].second) {
            report.fail(label, 0, "true rhymes",
                        "two words of a rhyme set on " + std::to_string(m + 2) +
                            " letters truly rhyme with a chance of " +
                            decimal(targets[m].first->figure) + ", at least " +
                            decimal(targets[m].second, "%.2f") + " needed");
        }
    }
    return figures;
}

SpellFigures checkAllSpelling(const VocabFile& frasi, const std::vector<Entry>& phrases,
                              const std::vector<Word>& words, const Lists& lists, Report& report) {
    std::vector<std::pair<Entry, std::string>> spellItems;
    for (const Entry& p : phrases) spellItems.push_back({p, frasi.label});
    for (const Word& w : words) spellItems.push_back({Entry{w.text, w.line}, w.label});
    return checkSpelling(spellItems, lists, report);
}

struct Figures {
    std::size_t phrases = 0;
    const WordsRead* words = nullptr;
    std::size_t distinct = 0;
    const RhymeFigures* rhymes = nullptr;
    const WordFigures* wordFigures = nullptr;
    const LongestLine* longest = nullptr;
    const SpellFigures* spelling = nullptr;
    const MetreFigures* metre = nullptr;
    std::size_t families = 0;   // endings of 2 letters that words share
    std::string largestEnding;  // and the one most words share
    std::size_t largestFamily = 0;
    std::size_t similes = 0;  // phrases that end in a simile's word
};

// The rhyme families by the last 2 letters, as the composer's shortest ending groups them. Fails
// when one family holds too large a share of the words, so that rhymes come back too often, or
// when too few families of a rhyme set's size or more are there.
void countFamilies(const std::vector<Word>& words, const std::string& label, Figures& f,
                   Report& report) {
    std::map<std::string, std::size_t> byEnding;
    for (const Word& w : words) {
        if (w.text.size() >= 2) ++byEnding[w.text.substr(w.text.size() - 2)];
    }
    for (const auto& [ending, n] : byEnding) {
        if (n < static_cast<std::size_t>(kMinRhymes) + 1) continue;
        ++f.families;
        if (n > f.largestFamily) {
            f.largestFamily = n;
            f.largestEnding = ending;
        }
    }
    if (words.empty()) return;
    const double share = static_cast<double>(f.largestFamily) / static_cast<double>(words.size());
    if (share > kMaxFamilyShare) {
        report.fail(label, 0, "rhyme families",
                    "the ending " + shown(f.largestEnding) + " ends " +
                        std::to_string(f.largestFamily) + " of the " +
                        std::to_string(words.size()) + " words (" + percent(100.0 * share) +
                        "), at most " + percent(100.0 * kMaxFamilyShare));
    }
    if (f.families < static_cast<std::size_t>(kMinFamilies)) {
        report.fail(label, 0, "rhyme families",
                    std::to_string(f.families) + " endings of 2 letters shared by " +
                        std::to_string(kMinRhymes + 1) + " words or more, at least " +
                        std::to_string(kMinFamilies) + " needed");
    }
}

void printFigures(const std::string& folder, const Figures& f) {
    std::cout << "vocabulary " << folder << '\n'
              << "  phrases            " << f.phrases << '\n'
              << "  words              " << f.words->words.size() << " (" << f.words->inFirst
              << " in Parole, " << f.words->inSecond << " in Parole2)\n"
              << "  distinct words     " << f.distinct << '\n'
              << "  true rhymes, 2     " << decimal(f.rhymes->true2.figure) << " over "
              << f.rhymes->true2.groups << " groups of " << kMinRhymes + 1 << " or more, at least "
              << decimal(kMinTrueRhymeAt2, "%.2f") << '\n';
    printWorstGroups(f.rhymes->true2);
    std::cout << "  true rhymes, 3     " << decimal(f.rhymes->true3.figure) << " over "
              << f.rhymes->true3.groups << " groups of " << kMinRhymes + 1 << " or more, at least "
              << decimal(kMinTrueRhymeAt3, "%.2f") << '\n';
    printWorstGroups(f.rhymes->true3);
    std::cout << "  families, 2        " << f.families << " endings of 2 letters, the largest -"
              << f.largestEnding << " with " << f.largestFamily << " words ("
              << percent(f.words->words.empty() ? 0.0
                                                : 100.0 * static_cast<double>(f.largestFamily) /
                                                      static_cast<double>(f.words->words.size()))
              << ")\n"
              << "  similes            " << f.similes << " of " << f.phrases << " phrases\n";
    std::cout << "  rhymes, 2 letters  " << percent(f.rhymes->at2.percent) << " of the words have "
              << kMinRhymes << " or more\n"
              << "  rhymes, 3 letters  " << percent(f.rhymes->at3.percent) << " of the words have "
              << kMinRhymes << " or more\n"
              << "  vowel or H first   " << f.wordFigures->vowelBeginnings << '\n'
              << "  plurals            " << f.wordFigures->plurals << '\n'
              << "  longest line       " << f.longest->columns << " columns of "
              << vm::kPoemColumns;
    if (f.longest->phrase != nullptr && f.longest->word != nullptr) {
        std::cout << " (phrase " << f.longest->phrase->text.size() << " characters, line "
                  << f.longest->phrase->line << "; word " << shown(f.longest->word->text) << ")";
    }
    std::cout << '\n'
              << "  spelling           " << f.spelling->checked << " distinct words checked, "
              << f.spelling->excepted << " accepted as exceptions\n";
    printMetre(*f.metre);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = "DATI";
    std::string listsPath = VM_VOCAB_LISTS;
    bool folderGiven = false;
    bool listsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        if (arg == "--version" || arg == "-V") {
            std::cout << kName << ' ' << vm::programVersion() << '\n';
            return 0;
        }
        if (arg == "--lists") {
            if (i + 1 == argc) return wrongCommandLine("missing file after --lists");
            listsPath = argv[++i];
            listsGiven = true;
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            return wrongCommandLine("unknown option " + shown(arg));
        } else if (folderGiven) {
            return wrongCommandLine("one FOLDER only, and " + shown(folder) + " is given already");
        } else {
            folder = arg;
            folderGiven = true;
        }
    }

    Report report;
    std::array<VocabFile, 3> files = readFiles(folder, report);
    const VocabFile& frasi = files[0];
    const VocabFile& parole = files[1];
    const VocabFile& parole2 = files[2];
    Lists lists = readLists(listsPath, report);
    lists.whereToAdd = whereToAdd(listsPath, listsGiven);
    vm::ArticleTable articles;
    vm::fillArticleTable(articles);

    std::vector<Entry> phrases;
    if (frasi.present)
        phrases = entriesBeforeTerminator(frasi, kMinPhrases, kMaxPhrases, "phrases", report);
    checkPhrases(frasi, phrases, lists, report);

    const WordsRead read = readWords(parole, parole2, report);
    WordFigures wordFigures;
    const std::size_t distinct =
        checkWords(read.words, articles, lists, parole2.label, wordFigures, report);
    const LongestLine longest = checkLineLength(frasi, phrases, read.words, articles, report);
    const RhymeFigures rhymes = checkRhymes(read.words, lists, parole.label, report);
    const SpellFigures spelling = checkAllSpelling(frasi, phrases, read.words, lists, report);
    const MetreFigures metre =
        checkMetre(frasi.label, phrases, read.words, articles, lists, parole.label, report);

    Figures figures;
    figures.phrases = phrases.size();
    figures.words = &read;
    figures.distinct = distinct;
    figures.rhymes = &rhymes;
    figures.wordFigures = &wordFigures;
    figures.longest = &longest;
    figures.spelling = &spelling;
    figures.metre = &metre;
    countFamilies(read.words, parole.label, figures, report);
    for (const Entry& p : phrases) {
        std::vector<std::string> words = wordsOf(p.text);
        if (!words.empty() && lists.find("simile ending", words.back()) != nullptr)
            ++figures.similes;
    }
    printFigures(folder, figures);
    if (report.problems != 0) {
        std::cout << "vocab-check: " << report.problems << " rule(s) broken\n";
        return 1;
    }
    std::cout << "vocab-check: every rule holds\n";
    return 0;
}
