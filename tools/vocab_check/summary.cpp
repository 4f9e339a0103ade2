// The summary: the vocabulary's figures, each beside the target it is held to.
#include "tools/vocab_check/summary.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "charset/terminal_text.h"
#include "tools/vocab_check/targets.h"
#include "ui/poem_screen.h"

namespace vm {

namespace {

// A share of the whole as a percentage; 0 of nothing.
double percentOf(double part, double whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

// Prints one line for each of the worst groups: its ending, size and chance p, then its rhyme keys
// with their word counts, the commonest first.
void printGroups(std::ostream& out, const TrueRhyme& figure) {
    for (const RhymeGroup& g : figure.worst) {
        out << "      -" << safeText(g.ending) << "  "
            << counted(static_cast<long long>(g.size), "parola", "parole") << ", p " << decimal(g.p)
            << ":";
        // The map is ordered by key, so the pairs are copied out with the count in front and
        // sorted by it. The stable sort keeps equal counts in key order: counts of 2, 5 and 2 for
        // keys a, b and c come out as b 5, a 2, c 2.
        std::vector<std::pair<std::size_t, std::string>> keys;
        for (const auto& [key, k] : g.keys) keys.push_back({k, key});
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [k, key] : keys) out << ' ' << key << ' ' << k;
        out << '\n';
    }
}

// The figure and the limit are both taken from one againstLimit call, so they are printed as a
// pair. A group's least size is written as kLeastRhymes + 1 because the seed word counts along
// with its rhymes.
void printTrueRhymes(std::ostream& out, const char* title, const TrueRhyme& figure, double least) {
    const auto chance = againstLimit(figure.figure, least);
    out << title << chance.figure << " su "
        << counted(static_cast<long long>(figure.groups), "gruppo", "gruppi") << " di "
        << kLeastRhymes + 1 << " parole o pi\u00f9, almeno " << chance.limit << '\n';
    printGroups(out, figure);
}

// The title line gives the full number of entries, but at most kOffMetreShown are listed by name.
// With 23 entries and a limit of 20, twenty are listed and the last line says that 3 more remain.
void printOffMetre(std::ostream& out, const char* title, const std::vector<OffMetre>& entries) {
    out << title << entries.size() << '\n';
    for (std::size_t i = 0; i < entries.size() && i < kOffMetreShown; ++i) {
        const OffMetre& e = entries[i];
        out << "      " << e.label << ':' << e.line << ' ' << shown(e.text) << ": "
            << describe(e.reading) << (e.overridden ? " (come la legge l'elenco)" : "") << "; "
            << e.off << " dei suoi " << e.lines << " versi fuori metro\n";
    }
    // The size is unsigned, so the subtraction is made only where it cannot fall below zero.
    if (entries.size() > kOffMetreShown) {
        out << "      e altre " << entries.size() - kOffMetreShown << '\n';
    }
}

// Leaves the whole metre section out when the lines were not counted, since the figures would then
// say nothing about the vocabulary.
void printMetre(std::ostream& out, const MetreFigures& f) {
    if (!f.counted) return;
    const auto verse = againstLimit(f.verse, kMinVerse);
    const auto classical = againstLimit(f.classical, kMinClassical);
    out << "  metro                " << verse.figure << " dei " << f.lines
        << " versi ha l'ultimo accento sulla " << ordinal(kVerseStress) << " sillaba, almeno "
        << verse.limit << '\n'
        << "  accento classico     " << classical.figure
        << " dei versi ha un accento anche sulla 4\u00aa o sulla 6\u00aa, almeno "
        << classical.limit << '\n'
        << "  ultimo accento       ";
    bool first = true;
    for (const auto& [position, lines] : f.lastStress) {
        // The counts are cast before the division because whole-number division would turn every
        // share below 1 into 0. A position that ends 30 of 40 lines is passed on as 0.75.
        out << (first ? "" : ", ") << ordinal(position) << ' '
            << decimal(static_cast<double>(lines) / static_cast<double>(f.lines));
        first = false;
    }
    out << '\n';
    printOffMetre(out, "  frasi fuori metro    ", f.phrases);
    printOffMetre(out, "  parole fuori metro   ", f.words);
}

// Says why there are no figures when the poems were not composed; checkVocabulary composes them
// only when the report holds no fault.
void printPoems(std::ostream& out, const PoemFigures& f) {
    if (!f.composed) {
        out << "  poesie               non composte: il vocabolario ha errori\n";
        return;
    }
    out << "  poesie               " << kPoemsPerMode
        << " per modo, dalle stesse letture dell'orologio a ogni controllo\n";
    // The modes are held by pointer, so nothing is copied and the loops can tell normal mode by
    // its address. That comparison picks the separator, the limit and whether the row's title is
    // printed.
    const std::pair<const char*, const ModePoems*> modes[] = {{"normale", &f.normal},
                                                              {"professionale", &f.professional}};
    out << "  suoni di rima        ";
    for (const auto& [name, poems] : modes) {
        const auto sounds = againstLimit(poems->rhymeSounds, kMinRhymeSounds, 1);
        out << name << ' ' << sounds.figure << (poems == &f.normal ? ", " : "");
    }
    out << "; almeno " << decimal(kMinRhymeSounds, 1) << '\n';
    for (const auto& [name, poems] : modes) {
        // Each mode has its own limit, 0.16 or 0.22, stored as a share and multiplied by 100 to
        // stand beside a percentage. 40 of 250 long poems are 16 percent, just at the limit of
        // normal mode. Without long poems percentOf gives 0.
        const double most =
            poems == &f.normal ? kMaxOneEndingPoemsNormal : kMaxOneEndingPoemsProfessional;
        const auto share =
            percentAgainstLimit(percentOf(poems->oneEndingPoems, poems->longPoems), 100.0 * most);
        out << (poems == &f.normal ? "  una sola desinenza   " : "                       ") << name
            << ' ' << share.figure << " delle " << poems->longPoems << " poesie di "
            << kLongPoemLines << " versi o pi\u00f9, al pi\u00f9 " << share.limit << '\n';
    }
}

}  // namespace

// Works out the figures that have a limit first, because figure and limit are printed at different
// points of the same line, and then writes the sections from top to bottom. It judges nothing
// itself: the warnings were made during the check, and this only shows the numbers behind them. A
// new row should keep the column width of the titles, which are padded by hand.
void printSummary(std::ostream& out, const std::string& folder, const VocabularyCheck& f) {
    const auto words = static_cast<double>(f.words.words.size());
    // The limits for families, suffixes and similes are shares, so they are multiplied by 100,
    // while kMinCoverageAt3 is already a percentage and is passed as it stands. A family of 150
    // among 1200 words gives 12.5 against 12. An empty vocabulary gives 0 instead of a division by
    // zero.
    const auto largest = percentAgainstLimit(
        percentOf(static_cast<double>(f.families.largestFamily), words), 100.0 * kMaxFamilyShare);
    const auto suffixes = percentAgainstLimit(
        percentOf(static_cast<double>(f.families.suffixWords), words), 100.0 * kMaxSuffixShare);
    const auto similes = percentAgainstLimit(
        percentOf(static_cast<double>(f.similes), static_cast<double>(f.phrases)),
        100.0 * kMaxSimileShare);
    const auto at3 = percentAgainstLimit(f.rhymes.at3.percent, kMinCoverageAt3);
    out << "vocabolario " << safeText(folder) << '\n'
        << "  frasi                " << f.phrases << " (il programma ne vuole da " << kMostLines
        << " a " << kPhraseCapacity << "; almeno " << kMinPhrases << " per la variet\u00e0)\n"
        << "  parole               " << f.words.words.size() << " (" << f.words.inFirst
        << " in Parole, " << f.words.inSecond << " in Parole2)\n"
        << "  parole distinte      " << f.distinct << ", almeno " << kMinDistinctWords << '\n';
    printTrueRhymes(out, "  rime vere, 2         ", f.rhymes.true2, kMinTrueRhymeAt2);
    printTrueRhymes(out, "  rime vere, 3         ", f.rhymes.true3, kMinTrueRhymeAt3);
    out << "  famiglie, 2          "
        << counted(static_cast<long long>(f.families.families), "desinenza", "desinenze")
        << " di 2 lettere con " << kLeastRhymes + 1 << " parole o pi\u00f9, almeno " << kMinFamilies
        << '\n';
    // Without a largest family there is no ending to name, so the line is left out.
    if (f.families.largestFamily > 0) {
        out << "                       la pi\u00f9 grande -" << safeText(f.families.largestEnding)
            << " con " << f.families.largestFamily << " parole (" << largest.figure
            << "), al pi\u00f9 " << largest.limit << '\n';
    }
    out << "  suffissi             "
        << counted(static_cast<long long>(f.families.suffixWords), "parola", "parole") << " ("
        << suffixes.figure << ") in " << suffixFamiliesNamed() << ", al pi\u00f9 " << suffixes.limit
        << '\n'
        << "  similitudini         " << f.similes << " delle " << f.phrases << " frasi ("
        << similes.figure << "), al pi\u00f9 " << similes.limit << '\n'
        << "  rime, 2 lettere      " << percent(f.rhymes.at2.percent) << " delle parole ne ha "
        << kLeastRhymes << " o pi\u00f9\n"
        << "  rime, 3 lettere      " << at3.figure << " delle parole ne ha " << kLeastRhymes
        << " o pi\u00f9, almeno " << at3.limit << '\n'
        << "  dagli elenchi        rare " << f.wordFigures.rare << ", tecniche "
        << f.wordFigures.technical << ", regionali " << f.wordFigures.regional << ", sgradevoli "
        << f.wordFigures.unpleasant << '\n'
        << "  vocale o H iniziale  "
        << counted(f.wordFigures.masculineVowelFirst, "maschile", "maschili") << ", al pi\u00f9 "
        << kMaxMasculineVowelFirst << "; "
        << counted(f.wordFigures.feminineVowelFirst, "femminile", "femminili") << '\n'
        << "  plurali              " << f.wordFigures.plurals << '\n'
        << "  verso pi\u00f9 lungo      " << f.longest.columns << " colonne di " << kPoemColumns;
    // A length of 0 columns means that no phrase and word were paired, so there is no example to
    // show.
    if (f.longest.columns > 0) {
        out << " (frase di " << f.longest.phrase.text.size() << " caratteri, riga "
            << f.longest.phrase.line << "; parola " << shown(f.longest.word.text) << ")";
    }
    out << '\n'
        << "  ortografia           " << f.spelling.checked << " parole distinte controllate, "
        << f.spelling.excepted << " accettate come eccezioni\n";
    // The metre section may print nothing, but the poems always print at least the line that says
    // they were not composed.
    printMetre(out, f.metre);
    printPoems(out, f.poems);
}

}  // namespace vm
