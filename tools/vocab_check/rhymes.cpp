// The check of the rhymes: by last letters, and by the sound the voice gives.
#include "tools/vocab_check/rhymes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/terminal_text.h"
#include "composer/composer.h"
#include "tools/vocab_check/report.h"
#include "tools/vocab_check/rhyme_key.h"
#include "tools/vocab_check/targets.h"

namespace vm {

// Measures how well the words rhyme, by their last letters and by their sound, and reports what
// falls short. checkRhymes leads the main path: it takes the coverage at 2 and at 3 letters,
// fetches the voice's keys once through checkedRhymeKeys, and passes them to trueRhyme for both
// lengths. checkRhymeSetsPossible and countFamilies work from spelling alone and need no voice.
// Throughout, kLeastRhymes counts the other words a word needs, so an ending is large enough from
// kLeastRhymes + 1 words.
Coverage rhymeCoverage(const std::vector<Word>& words, std::size_t n) {
    std::map<std::string, int> endings;
    for (const Word& w : words) {
        if (w.text.size() >= n) ++endings[w.text.substr(w.text.size() - n)];
    }
    Coverage coverage;
    for (const Word& w : words) {
        // The 1 taken off is the word itself: an ending with 3 entries gives each of them 2
        // others. Entries are counted, not distinct texts. A word shorter than n has no others.
        int others = w.text.size() >= n ? endings[w.text.substr(w.text.size() - n)] - 1 : 0;
        if (others < kLeastRhymes) coverage.lacking.push_back(w);
    }
    // An empty list would divide by zero; its percentage keeps the initial value of Coverage.
    if (!words.empty()) {
        coverage.percent = 100.0 * static_cast<double>(words.size() - coverage.lacking.size()) /
                           static_cast<double>(words.size());
    }
    return coverage;
}

// For each ending of m letters, finds the chance that two different entries drawn from its group
// have the same key, then averages these chances over the groups by their size. Groups too small
// to supply a rhyme set are left out of the figure.
TrueRhyme trueRhyme(const std::vector<Word>& words, const std::map<std::string, std::string>& keys,
                    std::size_t m) {
    std::map<std::string, RhymeGroup> byEnding;
    for (const Word& w : words) {
        if (w.text.size() < m) continue;
        RhymeGroup& g = byEnding[w.text.substr(w.text.size() - m)];
        ++g.size;
        auto key = keys.find(w.text);
        // Words without a key are pooled under "?" and so count as rhyming with each other. With
        // no keys at all every group would score 1, so the figures mean something only when the
        // voice has answered.
        ++g.keys[key == keys.end() ? "?" : key->second];
    }
    TrueRhyme result;
    double weighted = 0;
    double total = 0;
    std::vector<RhymeGroup> counted;
    for (auto& [ending, g] : byEnding) {
        if (g.size < static_cast<std::size_t>(kLeastRhymes) + 1) continue;
        g.ending = ending;
        double n = static_cast<double>(g.size);
        double same = 0;
        // Counts ordered pairs with equal keys. In a group of 5 whose keys fall 3 and 2, that is
        // 3*2 + 2*1 = 8 of the 5*4 = 20 pairs, so p is 0.4.
        for (const auto& [key, k] : g.keys)
            same += static_cast<double>(k) * static_cast<double>(k - 1);
        g.p = same / (n * (n - 1));
        weighted += n * g.p;
        total += n;
        counted.push_back(g);
    }
    // Taken before the list is cut down to the worst groups, so it counts all the groups that
    // entered the figure.
    result.groups = counted.size();
    // Large groups weigh more: 10 words at 0.4 and 30 at 0.8 give (4 + 24) / 40 = 0.7. The figure
    // is 0 when no group was large enough.
    result.figure = total > 0 ? weighted / total : 0;
    // The lowest chance comes first, and among equals the larger group. Full ties keep the map's
    // order, by ending, so the report comes out the same at each run.
    std::stable_sort(counted.begin(), counted.end(), [](const RhymeGroup& a, const RhymeGroup& b) {
        return a.p != b.p ? a.p < b.p : a.size > b.size;
    });
    counted.resize(std::min(counted.size(), kWorstGroupsShown));
    result.worst = counted;
    return result;
}

// Asks the voice once for every distinct word, then lays the hand-kept keys of the "rhyme key"
// section over its answers. When the voice fails, the failure is reported and the map comes back
// empty, without even the hand-kept keys, which tells the caller not to judge the sound.
std::map<std::string, std::string> checkedRhymeKeys(const std::vector<Word>& words,
                                                    const Lists& lists, Report& report) {
    std::vector<std::string> asked;
    std::set<std::string> seen;
    for (const Word& w : words) {
        // The empty text needs its own test, since all_of is true for it.
        if (w.text.empty() || !std::all_of(w.text.begin(), w.text.end(),
                                           [](char c) { return isCapital(c) || c == '\''; })) {
            continue;  // only words of capitals reach the voice, so nothing else can become an
                       // option
        }
        if (seen.insert(w.text).second) asked.push_back(w.text);
    }
    auto overrides = lists.sections.find("rhyme key");
    if (overrides != lists.sections.end()) {
        for (const ListEntry& e : overrides->second) {
            bool capitals = std::all_of(e.words[0].begin(), e.words[0].end(),
                                        [](char c) { return isCapital(c) || c == '\''; });
            // Words with a hand-kept key are asked too, even when the vocabulary lacks them, so
            // that the voice's own key is there to compare with the kept one.
            if (capitals && seen.insert(e.words[0]).second) asked.push_back(e.words[0]);
        }
    }
    RhymeKeys spoken = rhymeKeys(asked);
    if (!spoken.failure.empty()) {
        report.checkFailed("rime", 0, "pronuncia", spoken.failure);
        return {};
    }
    std::map<std::string, std::string>& keys = spoken.keys;
    if (overrides != lists.sections.end()) {
        for (const ListEntry& e : overrides->second) {
            auto key = keys.find(e.words[0]);
            // This comparison must come before the assignment below, which replaces the voice's
            // key. Each entry has to hold two words, the word and its key. An entry whose word was
            // not sent to the voice finds no key here and simply adds its own.
            if (key != keys.end() && key->second == e.words[1]) {
                report.note(lists.label, e.line, "chiave di rima",
                            shown(e.words[0]) + ": espeak-ng d\u00e0 ora da s\u00e9 la chiave " +
                                e.words[1] + "; togliere la voce");
            }
            keys[e.words[0]] = e.words[1];
        }
    }
    return keys;
}

RhymeFigures checkRhymes(const std::vector<Word>& words, const Lists& lists,
                         const std::string& label, Report& report) {
    RhymeFigures figures;
    figures.at2 = rhymeCoverage(words, 2);
    // Each such word is warned of at its own line, so Report::add drops the warning where that
    // line already has a fault. The word still counts in the coverage.
    for (const Word& w : figures.at2.lacking) {
        report.warning(w.label, w.line, "rime",
                       shown(w.text) + " non entra mai in una poesia: meno di " +
                           std::to_string(kLeastRhymes) +
                           " altre parole hanno le sue ultime 2 lettere");
    }
    // Words that share 3 last letters also share 2, so this share can never be higher than the one
    // at 2 letters. A low share gives one warning for the whole list instead of one for each word.
    figures.at3 = rhymeCoverage(words, 3);
    if (!words.empty() && figures.at3.percent < kMinCoverageAt3) {
        const auto share = percentAgainstLimit(figures.at3.percent, kMinCoverageAt3);
        report.warning(
            label, 0, "rime",
            "solo il " + share.figure + " delle parole ha " + std::to_string(kLeastRhymes) +
                " altre parole con le stesse ultime 3 lettere, almeno il " + share.limit +
                ": nel modo professionale le altre non entrano mai in "
                "una poesia");
    }
    std::map<std::string, std::string> keys = checkedRhymeKeys(words, lists, report);
    figures.true2 = trueRhyme(words, keys, 2);
    figures.true3 = trueRhyme(words, keys, 3);
    // Leaves before the targets are applied: without keys the two figures say nothing about sound,
    // and checkedRhymeKeys has already reported a voice that failed.
    if (keys.empty() || words.empty()) return figures;
    const std::array<std::pair<const TrueRhyme*, double>, 2> targets = {
        {{&figures.true2, kMinTrueRhymeAt2}, {&figures.true3, kMinTrueRhymeAt3}}};
    // Index 0 holds the figure for 2 letters and index 1 the one for 3, hence m + 2 in the text.
    for (std::size_t m = 0; m < targets.size(); ++m) {
        if (targets[m].first->figure < targets[m].second) {
            const auto chance = againstLimit(targets[m].first->figure, targets[m].second);
            report.warning(label, 0, "rime vere",
                           "due parole di una serie di rime su " + std::to_string(m + 2) +
                               " lettere rimano davvero con probabilit\u00e0 " + chance.figure +
                               ", almeno " + chance.limit);
        }
    }
    return figures;
}

// Reports a fault, not a warning, because here the program would stop. An empty list is passed
// over in silence. A list that fails at 2 letters fails at 3 as well, so only the first of the two
// faults is told.
void checkRhymeSetsPossible(const WordList& list, const std::string& label, Report& report) {
    if (list.wordCount == 0) return;
    if (!rhymeSetPossible(list, 2)) {
        report.fault(label, 0, "rime",
                     "nessuna parola ha " + std::to_string(kLeastRhymes) +
                         " altre parole con le sue ultime 2 lettere: il programma si fermerebbe "
                         "con \"Too few rhymes\"");
    } else if (!rhymeSetPossible(list, 3)) {
        report.fault(label, 0, "rime",
                     "nessuna parola ha " + std::to_string(kLeastRhymes) +
                         " altre parole con le sue ultime 3 lettere: nel modo professionale il "
                         "programma si fermerebbe con \"Too few rhymes\"");
    }
}

bool hasSuffixOfAFamily(const std::string& word) {
    return std::any_of(
        std::begin(kSuffixFamilies), std::end(kSuffixFamilies), [&](std::string_view suffix) {
            // The length is tested first: for a shorter word the unsigned subtraction would wrap
            // round and substr would throw. A word that is nothing but the suffix counts.
            return word.size() >= suffix.size() &&
                   std::string_view(word).substr(word.size() - suffix.size()) == suffix;
        });
}

// Looks for too little variety in the spelling: one ending that closes too many words, too many
// words on the listed suffixes, or too few endings large enough to rhyme. The figures are returned
// whether or not they lead to a warning.
RhymeFamilies countFamilies(const std::vector<Word>& words, const std::string& label,
                            Report& report) {
    RhymeFamilies f;
    std::map<std::string, std::size_t> byEnding;
    for (const Word& w : words) {
        if (w.text.size() >= 2) ++byEnding[w.text.substr(w.text.size() - 2)];
        // A word counts once even if several suffixes fit it, and it still counts in the family of
        // its last 2 letters.
        if (hasSuffixOfAFamily(w.text)) ++f.suffixWords;
    }
    for (const auto& [ending, n] : byEnding) {
        if (n < static_cast<std::size_t>(kLeastRhymes) + 1) continue;
        ++f.families;
        // Strictly greater, so among families of equal size the first in the order of the map is
        // the one named.
        if (n > f.largestFamily) {
            f.largestFamily = n;
            f.largestEnding = ending;
        }
    }
    // An empty list gets no warning here, not even for having too few families, and the shares
    // below never divide by zero.
    if (words.empty()) return f;
    const auto all = static_cast<double>(words.size());
    const std::string ofAll = " delle " + std::to_string(words.size()) + " parole";
    // The most words the limit allows, so that the figure and the limit are both counts.
    const auto allowed = [&](double share) {
        // The small addition makes up for binary rounding: 0.29 * 100 comes out just under 29, and
        // floor alone would give 28.
        return static_cast<long long>(std::floor(share * all + 1e-9));
    };
    // The test uses the exact product, while the text shows whole words. With a limit of 0.17 and
    // 223 words the product is 37.91, so 38 words bring the warning, which names 37 as the most
    // allowed and sets "17,04%" against "17,00%".
    if (static_cast<double>(f.largestFamily) > kMaxFamilyShare * all) {
        const auto share = percentAgainstLimit(100.0 * static_cast<double>(f.largestFamily) / all,
                                               100.0 * kMaxFamilyShare);
        report.warning(label, 0, "famiglie di rima",
                       "la desinenza -" + safeText(f.largestEnding) + " chiude " +
                           std::to_string(f.largestFamily) + ofAll + " (" + share.figure +
                           "), al pi\u00f9 " + std::to_string(allowed(kMaxFamilyShare)) + " (" +
                           share.limit + "): le sue rime tornano troppo spesso");
    }
    if (static_cast<double>(f.suffixWords) > kMaxSuffixShare * all) {
        const auto share = percentAgainstLimit(100.0 * static_cast<double>(f.suffixWords) / all,
                                               100.0 * kMaxSuffixShare);
        report.warning(label, 0, "suffissi",
                       std::to_string(f.suffixWords) + ofAll + " (" + share.figure +
                           ") finiscono in " + suffixFamiliesNamed() + ", al pi\u00f9 " +
                           std::to_string(allowed(kMaxSuffixShare)) + " (" + share.limit +
                           "): tante rime di un suffisso suonano come una sola");
    }
    if (f.families < static_cast<std::size_t>(kMinFamilies)) {
        report.warning(label, 0, "famiglie di rima",
                       std::to_string(f.families) + " desinenze di 2 lettere hanno " +
                           std::to_string(kLeastRhymes + 1) + " parole o pi\u00f9, almeno " +
                           std::to_string(kMinFamilies));
    }
    return f;
}

std::string suffixFamiliesNamed() {
    std::string text;
    for (std::string_view suffix : kSuffixFamilies) {
        // The empty text marks the first suffix, which gets no slash: two suffixes "abc" and "de"
        // would read "-abc/-de".
        text += (text.empty() ? "-" : "/-") + std::string(suffix);
    }
    return text;
}

}  // namespace vm
