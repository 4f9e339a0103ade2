// The check of the rhymes: by last letters, and by the sound the voice gives.
#include "rhymes.h"
#include "targets.h"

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

#include "rhyme_key.h"
#include "report.h"

namespace vocab {

// Measures how well a word list rhymes, by spelling and by sound. rhymeCoverage counts each ending
// in one pass, then subtracts the word itself in a second: an ending held by 5 words gives each 4
// rhymes, enough for kMinRhymes, while 4 words leave all of them lacking. checkedRhymeKeys yields
// a map from word to sound key, the form trueRhyme takes to judge the groups, and printWorstGroups
// shows the weakest of them. The lacking words are pointers into the caller's vector, which must
// outlive the Coverage and stay unchanged.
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

TrueRhyme trueRhyme(const std::vector<Word>& words, const std::map<std::string, std::string>& keys,
                    std::size_t m) {
    std::map<std::string, RhymeGroup> byEnding;
    for (const Word& w : words) {
        if (w.text.size() < m) continue;
        RhymeGroup& g = byEnding[w.text.substr(w.text.size() - m)];
        ++g.size;
        auto key = keys.find(w.text);
        // Words without a key are counted under "?", so the key counts of a group still add up to
        // its size.
        ++g.keys[key == keys.end() ? "?" : key->second];
    }
    TrueRhyme result;
    double weighted = 0;
    double total = 0;
    std::vector<RhymeGroup> counted;
    for (auto& [ending, g] : byEnding) {
        // At least 5 words are left here, so n * (n - 1) below cannot be zero.
        if (g.size < static_cast<std::size_t>(kMinRhymes) + 1) continue;
        g.ending = ending;
        double n = static_cast<double>(g.size);
        double same = 0;
        for (const auto& [key, k] : g.keys)
            same += static_cast<double>(k) * static_cast<double>(k - 1);
        // Ordered pairs with the same key over all ordered pairs: 5 words with keys split 3 and 2
        // give (6 + 2) / 20 = 0.4.
        g.p = same / (n * (n - 1));
        weighted += n * g.p;
        total += n;
        counted.push_back(g);
    }
    result.groups = counted.size();
    result.figure = total > 0 ? weighted / total : 0;
    // Lowest p first, the larger group first among equals; the count and the figure are already
    // taken, so the cut below changes neither.
    std::stable_sort(counted.begin(), counted.end(), [](const RhymeGroup& a, const RhymeGroup& b) {
        return a.p != b.p ? a.p < b.p : a.size > b.size;
    });
    counted.resize(std::min(counted.size(), kWorstGroupsShown));
    result.worst = counted;
    return result;
}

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
        // Each text is asked once, at its first appearance.
        if (seen.insert(w.text).second) asked.push_back(w.text);
    }
    auto overrides = lists.sections.find("rhyme key");
    if (overrides != lists.sections.end()) {
        for (const ListEntry& e : overrides->second) {
            bool capitals = std::all_of(e.words[0].begin(), e.words[0].end(),
                                        [](char c) { return isCapital(c) || c == '\''; });
            // Overridden words are asked too, even when the vocabulary lacks them, so that an
            // entry the voice now agrees with can be found.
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
            // The voice's key must be compared before the override is written over it, or every
            // entry would seem to agree.
            if (spoken != keys->end() && spoken->second == e.words[1]) {
                report.fail(lists.path, e.line, "rhyme key",
                            shown(e.words[0]) + ": espeak-ng now gives the key " + e.words[1] +
                                " itself; remove the entry");
            }
            (*keys)[e.words[0]] = e.words[1];
        }
    }
    return *keys;
}

}  // namespace vocab
