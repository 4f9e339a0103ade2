// The check of the rhymes: by last letters, and by the sound the voice gives.
#include "tools/vocab_check/rhymes.h"
#include "tools/vocab_check/targets.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/vocab_check/rhyme_key.h"
#include "tools/vocab_check/report.h"

namespace vm {

Coverage rhymeCoverage(const std::vector<Word>& words, std::size_t n) {
    std::map<std::string, int> endings;
    for (const Word& w : words) {
        if (w.text.size() >= n) ++endings[w.text.substr(w.text.size() - n)];
    }
    Coverage coverage;
    for (const Word& w : words) {
        int others = w.text.size() >= n ? endings[w.text.substr(w.text.size() - n)] - 1 : 0;
        if (others < kLeastRhymes) coverage.lacking.push_back(&w);
    }
    if (!words.empty()) {
        coverage.percent = 100.0 * static_cast<double>(words.size() - coverage.lacking.size()) /
                           static_cast<double>(words.size());
    }
    return coverage;
}

TrueRhyme trueRhyme(const std::vector<Word>& words, const std::map<std::string, std::string>& keys,
                    std::size_t m) {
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
        if (g.size < static_cast<std::size_t>(kLeastRhymes) + 1) continue;
        g.ending = ending;
        double n = static_cast<double>(g.size);
        double same = 0;
        for (const auto& [key, k] : g.keys)
            same += static_cast<double>(k) * static_cast<double>(k - 1);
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

std::map<std::string, std::string> checkedRhymeKeys(const std::vector<Word>& words,
                                                    const Lists& lists, Report& report) {
    std::vector<std::string> asked;
    std::set<std::string> seen;
    for (const Word& w : words) {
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
            if (capitals && seen.insert(e.words[0]).second) asked.push_back(e.words[0]);
        }
    }
    RhymeKeys spoken = rhymeKeys(asked);
    if (!spoken.failure.empty()) {
        report.fail("rhymes", 0, "pronunciation", spoken.failure);
        return {};
    }
    std::map<std::string, std::string>& keys = spoken.keys;
    if (overrides != lists.sections.end()) {
        for (const ListEntry& e : overrides->second) {
            auto key = keys.find(e.words[0]);
            if (key != keys.end() && key->second == e.words[1]) {
                report.fail(lists.path, e.line, "rhyme key",
                            shown(e.words[0]) + ": espeak-ng now gives the key " + e.words[1] +
                                " itself; remove the entry");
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
    for (const Word* w : figures.at2.lacking) {
        report.fail(w->label, w->line, "rhymes",
                    shown(w->text) + " has fewer than " + std::to_string(kLeastRhymes) +
                        " other words sharing its last 2 letters");
    }
    figures.at3 = rhymeCoverage(words, 3);
    if (!words.empty() && figures.at3.percent < kMinCoverageAt3) {
        report.fail(label, 0, "rhymes",
                    "only " + percent(figures.at3.percent) + " of the words have " +
                        std::to_string(kLeastRhymes) +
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

RhymeFamilies countFamilies(const std::vector<Word>& words, const std::string& label,
                            Report& report) {
    RhymeFamilies f;
    std::map<std::string, std::size_t> byEnding;
    for (const Word& w : words) {
        if (w.text.size() >= 2) ++byEnding[w.text.substr(w.text.size() - 2)];
    }
    for (const auto& [ending, n] : byEnding) {
        if (n < static_cast<std::size_t>(kLeastRhymes) + 1) continue;
        ++f.families;
        if (n > f.largestFamily) {
            f.largestFamily = n;
            f.largestEnding = ending;
        }
    }
    if (words.empty()) return f;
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
                        std::to_string(kLeastRhymes + 1) + " words or more, at least " +
                        std::to_string(kMinFamilies) + " needed");
    }
    return f;
}

}  // namespace vm
