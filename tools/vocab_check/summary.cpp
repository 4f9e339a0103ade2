// The summary: the vocabulary's figures, each beside the target it is held to.
#include "tools/vocab_check/summary.h"

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

#include "tools/vocab_check/targets.h"
#include "ui/poem_screen.h"

namespace vm {

namespace {

void printWorstGroups(const TrueRhyme& figure) {
    for (const RhymeGroup& g : figure.worst) {
        std::cout << "      -" << g.ending << "  " << g.size << " words, p " << decimal(g.p) << ":";
        std::vector<std::pair<std::size_t, std::string>> keys;
        for (const auto& [key, k] : g.keys) keys.push_back({k, key});
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [k, key] : keys) std::cout << ' ' << key << ' ' << k;
        std::cout << '\n';
    }
}

void printOffMetre(const char* title, const std::vector<OffMetre>& entries) {
    std::cout << "  " << title << entries.size() << '\n';
    for (std::size_t i = 0; i < entries.size() && i < kOffMetreShown; ++i) {
        const OffMetre& e = entries[i];
        std::cout << "      " << e.label << ':' << e.line << ' ' << shown(e.text) << ": "
                  << describe(e.reading) << (e.overridden ? " (as the lists read it)" : "") << "; "
                  << e.off << " of its " << e.lines << " lines off\n";
    }
    if (entries.size() > kOffMetreShown) {
        std::cout << "      and " << entries.size() - kOffMetreShown << " more\n";
    }
}

void printMetre(const MetreFigures& f) {
    if (!f.counted) return;
    std::cout << "  metre              " << decimal(f.verse) << " of " << f.lines
              << " lines stress the " << ordinal(kVerseStress) << " syllable last, at least "
              << decimal(kMinVerse, "%.2f") << '\n'
              << "  classical accent   " << decimal(f.classical)
              << " of the lines also stress the 4th or the 6th, at least "
              << decimal(kMinClassical, "%.2f") << '\n'
              << "  last stress        ";
    bool first = true;
    for (const auto& [position, lines] : f.lastStress) {
        std::cout << (first ? "" : ", ") << ordinal(position) << ' '
                  << decimal(static_cast<double>(lines) / static_cast<double>(f.lines));
        first = false;
    }
    std::cout << '\n';
    printOffMetre("phrases off metre  ", f.phrases);
    printOffMetre("words off metre    ", f.words);
}

}  // namespace

void printSummary(const std::string& folder, const VocabularyCheck& f) {
    std::cout << "vocabulary " << folder << '\n'
              << "  phrases            " << f.phrases << '\n'
              << "  words              " << f.words.words.size() << " (" << f.words.inFirst
              << " in Parole, " << f.words.inSecond << " in Parole2)\n"
              << "  distinct words     " << f.distinct << '\n'
              << "  true rhymes, 2     " << decimal(f.rhymes.true2.figure) << " over "
              << f.rhymes.true2.groups << " groups of " << kLeastRhymes + 1 << " or more, at least "
              << decimal(kMinTrueRhymeAt2, "%.2f") << '\n';
    printWorstGroups(f.rhymes.true2);
    std::cout << "  true rhymes, 3     " << decimal(f.rhymes.true3.figure) << " over "
              << f.rhymes.true3.groups << " groups of " << kLeastRhymes + 1 << " or more, at least "
              << decimal(kMinTrueRhymeAt3, "%.2f") << '\n';
    printWorstGroups(f.rhymes.true3);
    std::cout << "  families, 2        " << f.families.families
              << " endings of 2 letters, the largest -" << f.families.largestEnding << " with "
              << f.families.largestFamily << " words ("
              << percent(f.words.words.empty()
                             ? 0.0
                             : 100.0 * static_cast<double>(f.families.largestFamily) /
                                   static_cast<double>(f.words.words.size()))
              << ")\n"
              << "  similes            " << f.similes << " of " << f.phrases << " phrases\n";
    std::cout << "  rhymes, 2 letters  " << percent(f.rhymes.at2.percent) << " of the words have "
              << kLeastRhymes << " or more\n"
              << "  rhymes, 3 letters  " << percent(f.rhymes.at3.percent) << " of the words have "
              << kLeastRhymes << " or more\n"
              << "  vowel or H first   " << f.wordFigures.vowelBeginnings << '\n'
              << "  plurals            " << f.wordFigures.plurals << '\n'
              << "  longest line       " << f.longest.columns << " columns of " << kPoemColumns;
    if (f.longest.phrase != nullptr && f.longest.word != nullptr) {
        std::cout << " (phrase " << f.longest.phrase->text.size() << " characters, line "
                  << f.longest.phrase->line << "; word " << shown(f.longest.word->text) << ")";
    }
    std::cout << '\n'
              << "  spelling           " << f.spelling.checked << " distinct words checked, "
              << f.spelling.excepted << " accepted as exceptions\n";
    printMetre(f.metre);
}

}  // namespace vm
